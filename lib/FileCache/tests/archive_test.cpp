#include "fcache_ArchiveFile.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDFFileBlock.h"
#include "fcache_test_util.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstring>
#include <unistd.h>

using namespace FILECACHE;
using namespace fcache_test;

namespace {

class ArchiveTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(ArchiveTest, EmptyFolderGivesA108ByteArchiveAndExtractsNothing) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("empty"))));
    ArchiveFile a;
    ASSERT_EQ(a.reset(path("empty").c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    EXPECT_EQ(a.getItemCount(), 0u);
    ASSERT_EQ(a.save(path("").c_str(), "e.arc", "QZ", 0x56010000u, 6, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(readAll(path("e.arc")).size(), 108u);

    ArchiveFile b;
    ASSERT_EQ(b.reset(nullptr), 0u);
    ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "e.arc", "QZ", 0), 0u);
    RecordingObserver obs;
    ASSERT_EQ(b.extract(path("out").c_str(), nullptr, &obs), 0u);
    EXPECT_FALSE(exists(path("out").c_str()));
    ASSERT_EQ(obs.progress.size(), 1u);
    EXPECT_EQ(obs.progress[0].text, "Finshed.");
    EXPECT_EQ(obs.progress[0].current, 0u);
    EXPECT_EQ(obs.progress[0].total, 0u);
}

TEST_F(ArchiveTest, PackAndUnpackATree) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/sub/deeper")));
    writeText(src + "/sub/a.txt", "alpha");
    writeText(src + "/sub/deeper/b.txt", std::string(3000, 'b'));
    writeText(src + "/top.txt", "top");

    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    ASSERT_EQ(a.addItem("sub/a.txt", 0), 0u);  // listed already: nothing added
    ASSERT_EQ(a.addItem("..", 0), 0u);
    EXPECT_EQ(a.getItemCount(), 5u);
    // A folder comes right before its contents.
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (it->path == "sub/a.txt") {
            EXPECT_NE(a.findItem("sub"), a.end());
            EXPECT_LT(a.findItem("sub") - a.begin(), it - a.begin());
        }
    }
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "t.arc", "QZ", 0x56010000u, 6, 0x33, nullptr, nullptr), 0u);

    ArchiveFile b;
    ASSERT_EQ(b.reset(nullptr), 0u);
    ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "t.arc", "QZ", 0x56010000u), 0u);
    EXPECT_EQ(b.getItemCount(), 5u);
    RecordingObserver obs;
    ASSERT_EQ(b.extract(path("dst").c_str(), nullptr, &obs), 0u);
    EXPECT_EQ(readText(path("dst/sub/a.txt")), "alpha");
    EXPECT_EQ(readText(path("dst/sub/deeper/b.txt")), std::string(3000, 'b'));
    EXPECT_EQ(readText(path("dst/top.txt")), "top");
    EXPECT_EQ(obs.progress.back().text, "Finshed.");
    EXPECT_EQ(obs.progress.front().text, "Extracting files...");

    // Family and version checks.
    ArchiveFile c;
    EXPECT_EQ(c.load(dir.path().toStdString().c_str(), "t.arc", "XX", 0), 0x80000000u);
    EXPECT_FALSE(c.getContainer().isValid());
    EXPECT_EQ(c.load(dir.path().toStdString().c_str(), "t.arc", "QZ", 0x56020000u), 0x80000000u);
    EXPECT_EQ(c.load(dir.path().toStdString().c_str(), "t.arc", nullptr, 0x56020000u), 0u);
}

TEST_F(ArchiveTest, OtherContainerTypesAreRefused) {
    MBDF m;
    ASSERT_EQ(m.create("Backup", "QZ", 1, testId(), 16), 0u);
    ASSERT_EQ(m.save(path("x.bup").c_str(), nullptr, nullptr), 0u);
    ArchiveFile a;
    EXPECT_EQ(a.load(dir.path().toStdString().c_str(), "x.bup", nullptr, 0), 0x80000000u);
}

TEST_F(ArchiveTest, AbortBeforeExtractReportsAndFails) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src)));
    writeText(src + "/f.txt", "f");
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "a.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);
    const Bytes saved = readAll(path("a.arc"));

    AbortFlag abort{1};
    EXPECT_EQ(a.save(dir.path().toStdString().c_str(), "a.arc", "QZ", 1, 6, 0, &abort, nullptr), 0x80000000u);
    EXPECT_EQ(readAll(path("a.arc")).size(), saved.size());

    ArchiveFile b;
    ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "a.arc", "QZ", 0), 0u);
    RecordingObserver obs;
    EXPECT_EQ(b.extract(path("dst").c_str(), &abort, &obs), 0x80000000u);
    ASSERT_EQ(obs.progress.size(), 1u);
    EXPECT_EQ(obs.progress[0].text, "Aborted.");
    EXPECT_EQ(obs.progress[0].current, 0u);
    EXPECT_FALSE(exists(path("dst/f.txt").c_str()));
}

TEST_F(ArchiveTest, ArchivesWithEscapingPathsAreRefused) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src)));
    writeText(src + "/aaaaaaaaa.txt", "evil");
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "e.arc", "QZ", 1, 0, 0, nullptr, nullptr), 0u);
    // Same length paths written over the stored one.
    for (const char* evil : {"../../x.txt", "/tmp/x.txtt", "a/../../x.t"}) {
        SCOPED_TRACE(evil);
        Bytes file = readAll(path("e.arc"));
        const std::size_t at = 72 + 36 + 8;
        ASSERT_EQ(std::memcmp(file.data() + at, "aaaaaaaaa.txt", 13), 0);
        std::memcpy(file.data() + at, evil, std::strlen(evil));
        const std::uint16_t n = static_cast<std::uint16_t>(std::strlen(evil));
        file[72 + 36] = static_cast<std::uint8_t>(n >> 8);
        file[72 + 37] = static_cast<std::uint8_t>(n);
        writeAll(path("evil.arc"), file);
        ArchiveFile b;
        EXPECT_EQ(b.load(dir.path().toStdString().c_str(), "evil.arc", "QZ", 0), 0x80000000u);
        EXPECT_EQ(b.getItemCount(), 0u);
        EXPECT_EQ(b.extract(path("dst").c_str(), nullptr, nullptr), 0x80000000u);
        EXPECT_FALSE(exists(path("x.txt").c_str()));
    }
}

TEST_F(ArchiveTest, DamagedEntryKeepsTheExistingFile) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src)));
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    writeText(src + "/aaaaaaaaa.txt", text);
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "d.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);
    Bytes file = readAll(path("d.arc"));
    const std::size_t bodyStart = 72 + 36 + 24;
    const std::uint32_t size2 = be32(file, 72 + 28);
    ASSERT_GT(size2, 64u);
    for (std::size_t i = bodyStart + size2 / 2; i < bodyStart + size2 / 2 + 16; ++i) {
        file[i] ^= 0x5A;
    }
    writeAll(path("d.arc"), file);

    const std::string dst = path("dst");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dst)));
    writeText(dst + "/aaaaaaaaa.txt", "precious");
    ArchiveFile b;
    ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "d.arc", "QZ", 0), 0u);
    EXPECT_EQ(b.extract(dst.c_str(), nullptr, nullptr), 0x80000000u);
    EXPECT_EQ(readText(dst + "/aaaaaaaaa.txt"), "precious");
    EXPECT_TRUE(namesEndingWith(dst, ".extracting").empty());
}

TEST_F(ArchiveTest, EntriesUnderALinkedFolderAreRefused) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/sub")));
    writeText(src + "/sub/a.txt", "alpha");
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addItem("sub/a.txt", 0), 0u);  // the file alone, without its folder entry
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "s.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);  // folder entry first, then the file
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "t.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);

    const std::string outside = path("outside");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(outside)));
    for (const char* name : {"s.arc", "t.arc"}) {
        SCOPED_TRACE(name);
        const std::string dst = path(std::string("dst_") + name);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dst)));
        ASSERT_EQ(::symlink(outside.c_str(), (dst + "/sub").c_str()), 0);
        ArchiveFile b;
        ASSERT_EQ(b.load(dir.path().toStdString().c_str(), name, "QZ", 0), 0u);
        RecordingObserver obs;
        EXPECT_EQ(b.extract(dst.c_str(), nullptr, &obs), 0x80000000u);
        EXPECT_FALSE(exists((outside + "/a.txt").c_str()));
        ASSERT_EQ(obs.errors.size(), 1u);
    }
}
