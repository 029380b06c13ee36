// The PC pane reads an item file's header (title, comment, protect, date)
// only from a regular file looked at when it is read: never through a link
// (which may lead anywhere), never a pipe (which would hold the pane), never
// a file grown past the container's bound since it was listed.

#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "libscene_test_support.h"

#include "fcache_MBDFAbstractBlock.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

using LibSceneTest::ItemFolders;
using ZORVAN::ZorvanEditorAbstractFileModel;

class ItemHeaderReads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(folders.result, 0u); }
    ItemFolders folders;
};

TEST_F(ItemHeaderReads, OnlyRegularFilesAsTheyAreNowAreRead)
{
    enum class Kind { Scene, Library };
    const struct {
        const char* name;
        Kind kind;
        // Makes what stands at path (an item of its kind is at item) and
        // answers the record of it a listing made.
        std::function<QFileInfo(const QString& path, const QString& item)> make;
        bool loaded;
    } cases[] = {
        {"a scene file", Kind::Scene, [](const QString& path, const QString& item) {
             return QFile::rename(item, path) ? QFileInfo(path) : QFileInfo();
         }, true},
        {"a link to a scene file", Kind::Scene, [](const QString& path, const QString& item) {
             return QFile::link(item, path) ? QFileInfo(path) : QFileInfo();
         }, false},
        {"a pipe named like a scene file", Kind::Scene, [](const QString& path, const QString&) {
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? QFileInfo(path) : QFileInfo();
         }, false},
        {"a scene file grown past the bound since it was listed", Kind::Scene,
         [](const QString& path, const QString& item) {
             if (!QFile::rename(item, path)) {
                 return QFileInfo();
             }
             QFileInfo listed(path);
             (void)listed.size();  // (what the listing read)
             const bool grown =
                 ::truncate(QFile::encodeName(path).constData(), static_cast<off_t>(FILECACHE::kBlockReadLimit) + 1) == 0;
             return grown ? listed : QFileInfo();
         }, false},
        {"a library file", Kind::Library, [](const QString& path, const QString& item) {
             return QFile::rename(item, path) ? QFileInfo(path) : QFileInfo();
         }, true},
        {"a link to a library file", Kind::Library, [](const QString& path, const QString& item) {
             return QFile::link(item, path) ? QFileInfo(path) : QFileInfo();
         }, false},
        {"a pipe named like a library file", Kind::Library, [](const QString& path, const QString&) {
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? QFileInfo(path) : QFileInfo();
         }, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool scene = c.kind == Kind::Scene;
        const QString suffix = scene ? QStringLiteral(".qzs") : QStringLiteral(".qzp");
        const QString item = folders.pcPath(QStringLiteral("item%1").arg(n) + suffix);
        const QString path = folders.pcPath(QStringLiteral("listed%1").arg(n++) + suffix);
        ASSERT_TRUE(scene ? ItemFolders::writeSceneFile(item, QStringLiteral("Title"))
                          : ItemFolders::writeLibraryFile(item, "CH", QStringLiteral("Title")));
        const QFileInfo listed = c.make(path, item);
        ASSERT_FALSE(listed.filePath().isEmpty());
        const ZorvanEditorAbstractFileModel::ItemHeader header =
            scene ? ZORVAN::ZorvanEditorSceneFileModel::readSceneHeader(listed)
                  : ZORVAN::ZorvanEditorLibraryFileModel::readLibraryHeader(listed);
        EXPECT_EQ(header.loaded, c.loaded);
        if (c.loaded) {
            EXPECT_EQ(header.title.toString(), QStringLiteral("Title"));
        }
    }
}

}  // namespace
