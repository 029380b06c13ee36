/*
 * Exercises the public watcher against a real temporary folder. Each test registers a Recorder,
 * changes the folder through ordinary file calls, polls, and compares the recorded calls with what
 * was done. Because delivery happens inside pollChanges, the tests need no waiting or locking, but
 * each file must be closed, and so written out, before the poll.
 */
#include "fw_FileWatcher.h"

#include "zv_temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps copies of the strings, since the listener receives them only by reference.
struct Call {
    FW::WatchID id;
    std::string directory;
    std::string name;
    FW::Action action;
};

class Recorder : public FW::FileWatchListener {
public:
    void onFileAction(FW::WatchID watchId, const std::string& directory, const std::string& fileName,
                      FW::Action action) override {
        calls.push_back(Call{watchId, directory, fileName, action});
    }
    std::vector<Call> calls;
};

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = zvMakeTempDir("fwtest");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        const std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // The stream closes on return, so the change is complete before the next poll. With an empty
    // text nothing is written, which leaves the creation of a new file as the change to report.
    void touch(const std::string& name, const std::string& text = std::string()) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << text;
    }
    std::string dir;
};

TEST_F(FileWatcherTest, ReportsAddRemoveAndRenameInOrder) {
    FW::FileWatcher watcher;
    Recorder rec;
    const FW::WatchID id = watcher.watchDirectory(dir, &rec);
    EXPECT_EQ(id, 1u);

    touch("a.txt");
    watcher.pollChanges();
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(rec.calls[0].name, "a.txt");
    EXPECT_EQ(rec.calls[0].action, FW::FileAdded);
    EXPECT_EQ(rec.calls[0].directory, dir);
    EXPECT_EQ(rec.calls[0].id, id);

    rec.calls.clear();
    ASSERT_EQ(std::rename((dir + "/a.txt").c_str(), (dir + "/b.txt").c_str()), 0);
    watcher.pollChanges();
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].name, "a.txt");
    EXPECT_EQ(rec.calls[0].action, FW::FileRemoved);
    EXPECT_EQ(rec.calls[1].name, "b.txt");
    EXPECT_EQ(rec.calls[1].action, FW::FileAdded);

    rec.calls.clear();
    ASSERT_EQ(std::remove((dir + "/b.txt").c_str()), 0);
    watcher.pollChanges();
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].action, FW::FileRemoved);

    rec.calls.clear();
    // With nothing changed since, a further poll must stay silent: events are consumed by the poll
    // that reads them.
    watcher.pollChanges();
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(FileWatcherTest, ModificationIsReported) {
    // Made before the watch starts, so its creation cannot appear among the calls.
    touch("m.txt");
    FW::FileWatcher watcher;
    Recorder rec;
    watcher.watchDirectory(dir, &rec);
    {
        // Append mode avoids truncating the file, and the enclosing block closes the stream before
        // the poll.
        std::ofstream out(dir + "/m.txt", std::ios::binary | std::ios::app);
        out << "more";
    }
    watcher.pollChanges();
    // The number of calls is left open, as one change to a file may raise several events; each
    // must still be a modification.
    ASSERT_FALSE(rec.calls.empty());
    for (const auto& c : rec.calls) {
        EXPECT_EQ(c.name, "m.txt");
        EXPECT_EQ(c.action, FW::FileModified);
    }
}

TEST_F(FileWatcherTest, SubfolderContentsAreNotReported) {
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0755), 0);
    FW::FileWatcher watcher;
    Recorder rec;
    watcher.watchDirectory(dir, &rec);
    touch("sub/inner.txt");
    watcher.pollChanges();
    // Calls about "sub" itself would pass; what is ruled out is the inner file, under its bare
    // name or with its folder.
    for (const auto& c : rec.calls) {
        EXPECT_NE(c.name, "inner.txt");
        EXPECT_NE(c.name, "sub/inner.txt");
    }
}

TEST_F(FileWatcherTest, MissingFolderThrowsWithItsText) {
    FW::FileWatcher watcher;
    Recorder rec;
    const std::string missing = dir + "/nope";
    try {
        watcher.watchDirectory(missing, &rec);
        FAIL() << "no exception";
    } catch (const FW::FileNotFoundException& e) {
        EXPECT_EQ(std::string(e.what()), "File not found (" + missing + ")");
    }
    // The id was used up; the next watch gets 2.
    EXPECT_EQ(watcher.watchDirectory(dir, &rec), 2u);

    // Starts at a value no call here hands out, so the 0 expected below proves that the failing
    // call wrote to it.
    FW::WatchID id = 77;
    EXPECT_EQ(watcher.tryWatchDirectory(missing, &rec, &id), 0x80000000u);
    EXPECT_EQ(id, 0u);
    // The byte 0xFF cannot begin a UTF-8 sequence, so this text is refused before inotify is
    // asked.
    EXPECT_EQ(watcher.tryWatchDirectory(std::string("\xff\xfe", 2), &rec, &id), 0x80000000u);
}

// Two watches on one folder must not share their fate: after the first is removed, the second
// still reports. Removing a watch twice, or an id that was not given out, has no effect.
TEST_F(FileWatcherTest, UnwatchIsIdempotentAndWatchesAreIndependent) {
    FW::FileWatcher watcher;
    Recorder first;
    Recorder second;
    const FW::WatchID a = watcher.watchDirectory(dir, &first);
    const FW::WatchID b = watcher.watchDirectory(dir, &second);
    watcher.unwatchDirectory(a);
    watcher.unwatchDirectory(a);
    watcher.unwatchDirectory(999);
    touch("x");
    watcher.pollChanges();
    EXPECT_TRUE(first.calls.empty());
    ASSERT_FALSE(second.calls.empty());
    EXPECT_EQ(second.calls[0].id, b);

    second.calls.clear();
    // The first watch is already gone, so the search by path finds the second one.
    watcher.unwatchDirectoryByPath(dir);
    touch("y");
    watcher.pollChanges();
    EXPECT_TRUE(second.calls.empty());
}

TEST_F(FileWatcherTest, BurstBeyondTheChangeBufferGivesOneChangesLost) {
    FW::FileWatcher watcher;
    Recorder rec;
    watcher.watchDirectory(dir, &rec);
    // 1200 records of 12 + 2 * 20 bytes do not fit into 32768 bytes.
    for (int i = 0; i < 1200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file_with_a_name%04d", i);
        touch(name);
    }
    // Each record takes 52 bytes: 630 of them make 32760 and fit, the 631st makes 32812 and marks
    // the batch as lost. The 630 gathered earlier must not be delivered either, hence exactly one
    // call.
    watcher.pollChanges();
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].action, FW::ChangesLost);
    EXPECT_TRUE(rec.calls[0].name.empty());

    rec.calls.clear();
    // The loss ends with its poll: the byte count starts from zero each time, so the watch reports
    // normally again.
    touch("after");
    watcher.pollChanges();
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].name, "after");
}

}  // namespace
