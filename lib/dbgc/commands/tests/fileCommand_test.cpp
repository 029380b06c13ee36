/*
 * Runs the archive command as a caller would, through a word array, and judges it by its result
 * code and by what it leaves on disk. Each test gets a fresh temporary tree with a filled input
 * folder, an empty output folder and an empty unpack folder. One test packs and unpacks and
 * compares contents; the other two feed bad words or a bad file and check that nothing was
 * written.
 */
#include "dbgc_fileCommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

HResult runCommand(std::vector<std::string> words)
{
    // The pointers refer to the strings in words, which is this function's own copy and outlives
    // the call.
    std::vector<const char*> argv;
    for (const auto& w : words)
        argv.push_back(w.c_str());
    return dbgc_fileCommand(static_cast<int>(argv.size()), argv.data());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed assertion returns from this helper only; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so a missing file fails the comparison with the
    // non-empty contents expected.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FileCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_input = m_dir.filePath("in");
        m_output = m_dir.filePath("out");
        m_unpacked = m_dir.filePath("unpacked");
        // Makes both levels at once, before the files are written: opening a QFile does not create
        // missing folders.
        ASSERT_TRUE(QDir().mkpath(m_input + "/sub"));
        ASSERT_TRUE(QDir().mkpath(m_output));
        ASSERT_TRUE(QDir().mkpath(m_unpacked));
        writeFile(m_input + "/a.txt", "first file");
        writeFile(m_input + "/sub/b.bin", QByteArray(5000, '\x5a'));
    }

    QTemporaryDir m_dir;
    QString m_input;
    QString m_output;
    QString m_unpacked;
};

TEST_F(FileCommandTest, PackThenUnpackRestoresTheFolder)
{
    for (const char* xorArg : {"", "K"}) {
        SCOPED_TRACE(xorArg);
        std::vector<std::string> pack = {"pack", m_output.toStdString(), "data.arc", m_input.toStdString(), "V210b"};
        if (*xorArg != '\0')
            pack.emplace_back(xorArg);
        ASSERT_EQ(0u, runCommand(pack));
        ASSERT_TRUE(QFile::exists(m_output + "/data.arc"));

        // Each pass unpacks into its own folder, so files left by the first cannot satisfy the
        // checks of the second.
        const QString target = m_unpacked + "/" + (*xorArg ? "x" : "plain");
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_EQ(0u, runCommand({"unpack", m_output.toStdString(), "data.arc", target.toStdString()}));
        EXPECT_EQ(QByteArray("first file"), readFile(target + "/a.txt"));
        EXPECT_EQ(QByteArray(5000, '\x5a'), readFile(target + "/sub/b.bin"));
    }
}

TEST_F(FileCommandTest, RefusalsWriteNothing)
{
    const std::string out = m_output.toStdString();
    const std::string in = m_input.toStdString();
    // Every case but the last names x.arc, so one existence check serves the loop; the last would
    // write to the unpack folder, which is checked afterwards.
    const struct {
        const char* name;
        std::vector<std::string> words;
    } cases[] = {
        {"pack without version", {"pack", out, "x.arc", in}},
        {"version too short", {"pack", out, "x.arc", in, "V21"}},
        {"version of unknown kind", {"pack", out, "x.arc", in, "X210"}},
        {"version with a non-digit", {"pack", out, "x.arc", in, "V2x0"}},
        {"unknown command", {"store", out, "x.arc", in, "V210"}},
        {"unpack without folder", {"unpack", out, "x.arc"}},
        {"unpack of a missing file", {"unpack", out, "missing.arc", m_unpacked.toStdString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(hlib_failed(runCommand(c.words)));
        EXPECT_FALSE(QFile::exists(m_output + "/x.arc"));
    }
    EXPECT_TRUE(QDir(m_unpacked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // No words and a null array must be refused before any word is read.
    EXPECT_TRUE(hlib_failed(dbgc_fileCommand(0, nullptr)));
}

TEST_F(FileCommandTest, ArchiveOfAnotherFamilyIsRefused)
{
    // A plain file that is no archive at all.
    writeFile(m_output + "/fake.arc", QByteArray(200, '\0'));
    EXPECT_TRUE(hlib_failed(
        runCommand({"unpack", m_output.toStdString(), "fake.arc", m_unpacked.toStdString()})));
    EXPECT_TRUE(QDir(m_unpacked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
