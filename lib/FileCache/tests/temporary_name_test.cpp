// Every file the file layers write and then rename into place (a container
// save, a settings file, an extracted file) is first written under a new
// name nobody can foresee. A link that another account planted in the
// folder at the name such a file had of old, pointing at a file of the
// user's, is never written through nor put in the file's place, and the
// write still succeeds.
#include "fcache_IniFile.h"
#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"
#include "fcache_FileAccessor.h"
#include "fcache_test_util.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>
#include <string>

#include <unistd.h>

using namespace FILECACHE;
using namespace fcache_test;

namespace {

class TemporaryNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
        folder = dir.path().toStdString();
        victim = elsewhere.path().toStdString() + "/settings.ini";
        writeText(victim, "the user's own file");
    }
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    std::string folder;
    std::string victim;
};

}  // namespace

TEST_F(TemporaryNameTest, ALinkAtAnOldTemporaryNameIsNeitherWrittenThroughNorPutInPlace) {
    const std::string payload(3000, 'p');
    writeText(folder + "/source.bin", payload);
    const struct {
        const char* what;
        std::string target;     // the file the write puts in place
        std::string oldTemporary;  // the name its temporary file had of old
        std::function<HResult()> write;
    } cases[] = {
        {"container save", folder + "/c.bin", folder + "/c.bin.saving",
         [&] {
             MBDF m;
             const std::uint8_t id[16] = {7};
             MBDFFileBlock block;
             HResult r = m.create("Test", "QZ", 1, id, sizeof id);
             r |= block.setup(nullptr, false, folder.c_str(), "source.bin", true, 6, 0, 0);
             r |= m.addBlock<MBDFFileBlock>(MBDF::npos, block);
             return r | m.save((folder + "/c.bin").c_str(), nullptr, nullptr);
         }},
        {"settings file", folder + "/s.ini", folder + "/s.ini.tmp",
         [&] {
             IniFile ini;
             HResult r = ini.init(folder.c_str(), 1, "s.ini");
             r |= ini.setValue("A", "k", "v");
             return r | ini.save(false);
         }},
        {"extracted file", folder + "/out/source.bin", folder + "/out/source.bin.extracting",
         [&] {
             MBDFFileBlock block;
             HResult r = block.setup(nullptr, false, folder.c_str(), "source.bin", true, 6, 0, 0);
             return r | block.writeFile((folder + "/out").c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(c.oldTemporary)).path()));
        ASSERT_EQ(::symlink(victim.c_str(), c.oldTemporary.c_str()), 0);
        EXPECT_EQ(c.write(), 0u);
        EXPECT_EQ(readText(victim), "the user's own file");
        EXPECT_FALSE(QFileInfo(QString::fromStdString(c.target)).isSymLink());
        EXPECT_TRUE(exists(c.target.c_str()));
        EXPECT_EQ(QFileInfo(QString::fromStdString(c.oldTemporary)).symLinkTarget().toStdString(), victim);
        ASSERT_EQ(::unlink(c.oldTemporary.c_str()), 0);
    }
    EXPECT_EQ(readText(folder + "/out/source.bin"), payload);
}
