/*
 * Runs VDir against real folders and files in a temporary folder: it sets a root, moves below it,
 * makes, renames, sorts and finds entries, and watches for changes. The listings checked here come
 * after a successful setRoot, and a refused call is expected to return 0x80000000 and leave the
 * state as it was. Root is a subfolder of the temporary folder, so an entry that escaped from it
 * would land beside it, where the tests look. Changes made behind the listing's back reach the
 * recording callback through checkModification, or through onFileAction called directly.
 */
#include "fcache_VDir.h"

#include "fcache_test_util.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace FILECACHE;
using namespace fcache_test;

namespace {

// Records each report in order of arrival, with the name copied into a string so that it can be
// compared after the call has returned. A null name is stored as "<null>", which keeps it apart
// from an empty one.
class Callback : public IVDirTreeCallback {
public:
    void onTreeChanged(int kind, const char* name) override {
        calls.emplace_back(kind, name != nullptr ? std::string(name) : std::string("<null>"));
    }
    std::vector<std::pair<int, std::string>> calls;
};

class VDirTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    // Returns the names in the listing's own order, dot entries included, so a caller that doesn't
    // care about order has to sort or search.
    std::vector<std::string> names(const VDir& v) const {
        std::vector<std::string> out;
        for (auto it = v.begin(); it != v.end(); ++it) {
            out.push_back((*it)->getName());
        }
        return out;
    }
    QTemporaryDir dir;
};

}  // namespace

// Normalizing drops empty and "." segments and a trailing slash but keeps "..", so a normalized
// path can still climb. In a pattern, "?" takes exactly one character, "*" may take none, and case
// counts; a null name doesn't match even "*".
TEST(VDirPaths, NormalizeAndMatch) {
    EXPECT_EQ(VDir::normalizePath("a//./b/"), "a/b");
    EXPECT_EQ(VDir::normalizePath("/x/../y"), "/x/../y");
    EXPECT_EQ(VDir::normalizePath(""), "");
    EXPECT_TRUE(matchName("scene1.qzs", "*.qzs"));
    EXPECT_TRUE(matchName("abc", "a?c"));
    EXPECT_FALSE(matchName("ac", "a?c"));
    EXPECT_FALSE(matchName("ABC", "a?c"));
    EXPECT_TRUE(matchName("", "*"));
    EXPECT_FALSE(matchName(nullptr, "*"));
}

TEST_F(VDirTest, RootLimitAndRefresh) {
    const std::string root = path("root");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root)));
    // 33 files are one more than the 32 entries the listing ends up holding for a requested limit
    // of 30. setRoot still succeeds with the shortened listing, while refresh reports failure and
    // keeps the 32.
    for (int i = 0; i < 33; ++i) {
        writeText(root + "/f" + std::to_string(i) + ".txt", "x");
    }
    VDir v(false);
    EXPECT_EQ(v.setRoot(root.c_str(), 0), 0x80000000u);
    ASSERT_EQ(v.setRoot(root.c_str(), 30), 0u);
    EXPECT_EQ(v.getCount(), 32u);
    EXPECT_EQ(v.refresh(), 0x80000000u);
    EXPECT_EQ(v.getCount(), 32u);
}

TEST_F(VDirTest, DotEntriesAndChangeDirStayBelowRoot) {
    const std::string root = path("root");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/sub/inner")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("outside"))));
    VDir v(true);
    ASSERT_EQ(v.setRoot(root.c_str(), 10), 0u);
    const auto listed = names(v);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "."), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), ".."), listed.end());
    EXPECT_EQ(v.changeDir("..", false), 0x80000000u);
    ASSERT_EQ(v.changeDir("sub", false), 0u);
    EXPECT_EQ(v.getPath(), root + "/sub");
    ASSERT_EQ(v.changeDir("/", false), 0u);
    EXPECT_EQ(v.getPath(), root);
    ASSERT_EQ(v.changeDir("sub/inner", false), 0u);
    ASSERT_EQ(v.changeDir("..", false), 0u);
    EXPECT_EQ(v.getPath(), root + "/sub");
    // The working folder is root/sub here. "../../outside" leads to the folder made beside root,
    // so a missing target can't be the reason for its refusal; "inner/../../.." climbs from
    // root/sub/inner to the parent of root. After each refusal the path must be unchanged.
    for (const char* escape : {"../outside", "../../outside", "sub/../../outside", "/../outside", "inner/../../.."}) {
        SCOPED_TRACE(escape);
        EXPECT_EQ(v.changeDir(escape, false), 0x80000000u);
        EXPECT_EQ(v.getPath(), root + "/sub");
    }
    ASSERT_EQ(v.changeDir("inner/..", false), 0u);
    EXPECT_EQ(v.getPath(), root + "/sub");
    // Dot entries are never removed.
    EXPECT_EQ(v.removeAll(true), 0u);
    // From root/sub, the ".." entry stands for root and "." for root/sub itself, so a removal that
    // followed them would delete the folders checked here.
    EXPECT_TRUE(exists(root.c_str()));
    EXPECT_EQ(v.remove("..", true), 0x80000000u);
    EXPECT_TRUE(exists((root + "/sub").c_str()));
}

TEST_F(VDirTest, NamesCannotLeaveTheFolder) {
    const std::string root = path("root");
    VDir v(false);
    // The test doesn't make this folder first: setRoot has to succeed on a path that doesn't exist
    // yet, and makeFile then works in it.
    ASSERT_EQ(v.setRoot(root.c_str(), 10), 0u);
    for (const char* bad : {"../x.txt", "a/b.txt", "..", ".", "", "a\\b"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(v.makeFile(bad), 0x80000000u);
        EXPECT_EQ(v.makeDir(bad), 0x80000000u);
    }
    EXPECT_FALSE(exists(path("x.txt").c_str()));
    ASSERT_EQ(v.makeFile("a.qzf"), 0u);
    // Making a file that already exists succeeds and adds no second entry.
    EXPECT_EQ(v.makeFile("a.qzf"), 0u);
    EXPECT_EQ(v.getCount(), 1u);
    EXPECT_EQ(v.rename("a.qzf", "../b.qzf"), 0x80000000u);
    EXPECT_FALSE(exists(path("b.qzf").c_str()));
    ASSERT_EQ(v.rename("a.qzf", "b.qzf"), 0u);
    EXPECT_TRUE(exists((root + "/b.qzf").c_str()));
}

TEST_F(VDirTest, SortFindAndItemNames) {
    const std::string root = path("root");
    VDir v(false);
    ASSERT_EQ(v.setRoot(root.c_str(), 10), 0u);
    ASSERT_EQ(v.makeFile("a-b.qzf"), 0u);
    ASSERT_EQ(v.makeFile("a.qzf"), 0u);
    ASSERT_EQ(v.makeFile("s1.qzs"), 0u);
    ASSERT_EQ(v.makeDir("dir"), 0u);
    EXPECT_EQ(v.sort(true), 0u);
    const auto sorted = names(v);
    ASSERT_EQ(sorted.size(), 4u);
    // A plain byte comparison would put "a-b.qzf" first, since "-" (0x2D) comes before "." (0x2E).
    // The sort must put "a.qzf" ahead all the same.
    const auto posA = std::find(sorted.begin(), sorted.end(), "a.qzf") - sorted.begin();
    const auto posAB = std::find(sorted.begin(), sorted.end(), "a-b.qzf") - sorted.begin();
    EXPECT_LT(posA, posAB);
    auto it = v.findFirst(1, "*.qzs");
    ASSERT_NE(it, v.end());
    EXPECT_EQ((*it)->getName(), "s1.qzs");
    EXPECT_EQ((*it)->getExtension(), "qzs");
    EXPECT_EQ((*it)->getBaseName(), "s1");
    EXPECT_EQ(v.findNext(1, "*.qzs", it), v.end());
    // The first argument selects the kind of entry: "dir" is a folder, so it is found with 2 but
    // not with 1.
    EXPECT_EQ(v.findFirst(1, "dir"), v.end());
    EXPECT_NE(v.findFirst(2, "dir"), v.end());
}

TEST_F(VDirTest, WatchedRenameIsRemoveThenAdd) {
    const std::string root = path("root");
    VDir v(false);
    ASSERT_EQ(v.setRoot(root.c_str(), 10), 0u);
    ASSERT_EQ(v.makeFile("old.qzf"), 0u);
    Callback cb;
    ASSERT_EQ(v.startWatching(&cb, true), 0u);
    EXPECT_TRUE(v.isWatching());
    // Renames on disk without going through VDir, so the listing learns of it from the watch. The
    // file was made before watching began, so its creation isn't among the reports.
    ASSERT_EQ(std::rename((root + "/old.qzf").c_str(), (root + "/new.qzf").c_str()), 0);
    ASSERT_EQ(v.checkModification(), 0u);
    ASSERT_EQ(cb.calls.size(), 2u);
    EXPECT_EQ(cb.calls[0], std::make_pair(2, std::string("old.qzf")));
    EXPECT_EQ(cb.calls[1], std::make_pair(1, std::string("new.qzf")));
    EXPECT_EQ(names(v), std::vector<std::string>{"new.qzf"});

    // Reports about other folders and empty names are ignored; a lost-track
    // report reads the folder again.
    cb.calls.clear();
    v.onFileAction(1, root + "/elsewhere", "x", FW::FileAdded);
    v.onFileAction(1, root, "", FW::FileAdded);
    EXPECT_TRUE(cb.calls.empty());
    // This file is on disk but not yet in the listing. The lost-track report must bring it in by a
    // fresh read, told as a single call of kind 5 with an empty name instead of an addition, which
    // makes the count 2.
    writeText(root + "/quiet.qzf", "q");
    v.onFileAction(1, root, "", FW::ChangesLost);
    ASSERT_EQ(cb.calls.size(), 1u);
    EXPECT_EQ(cb.calls[0], std::make_pair(5, std::string()));
    EXPECT_EQ(v.getCount(), 2u);
    EXPECT_EQ(v.stopWatching(), 0u);
    EXPECT_EQ(v.stopWatching(), 0x80000000u);
}

TEST_F(VDirTest, ItemInitRefusesNamesOutsideItsFolder) {
    const std::string root = path("root");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/sub")));
    struct Row {
        int kind;
        const char* name;
        const char* mustNotExist;  // relative to the test folder; null: nothing to check
    };
    // A successful init creates the entry on disk, so each refused row also checks that nothing
    // was made. "sub" exists, so a missing parent can't explain the refusal of "sub/inner.txt";
    // for "a/b" the check is that not even "a" was made. A leading "./" is accepted further down,
    // but what follows it must still be a plain name, so "./" alone and "./../escaped2.txt" fail.
    const Row rows[] = {
        {VDirTreeItem::kFile, "../escaped.txt", "escaped.txt"},
        {VDirTreeItem::kDirectory, "../escapedDir", "escapedDir"},
        {VDirTreeItem::kFile, "sub/inner.txt", "root/sub/inner.txt"},
        {VDirTreeItem::kDirectory, "a/b", "root/a"},
        {VDirTreeItem::kFile, "sub\\x.txt", "root/sub\\x.txt"},
        {VDirTreeItem::kDirectory, "..", nullptr},
        {VDirTreeItem::kDirectory, ".", nullptr},
        {VDirTreeItem::kFile, "", nullptr},
        {VDirTreeItem::kFile, nullptr, nullptr},
        {VDirTreeItem::kFile, "./../escaped2.txt", "escaped2.txt"},
        {VDirTreeItem::kFile, "./sub/inner2.txt", "root/sub/inner2.txt"},
        {VDirTreeItem::kFile, "./", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name != nullptr ? row.name : "<null>");
        VDirTreeItem item;
        EXPECT_EQ(item.init(root.c_str(), row.kind, row.name), 0x80000000u);
        EXPECT_EQ(item.getKind(), VDirTreeItem::kNone);
        if (row.mustNotExist != nullptr) {
            EXPECT_FALSE(exists(path(row.mustNotExist).c_str()));
        }
    }
    VDirTreeItem plain;
    EXPECT_EQ(plain.init(root.c_str(), VDirTreeItem::kFile, "plain.txt"), 0u);
    EXPECT_TRUE(exists(path("root/plain.txt").c_str()));
    // The entry of the working folder, written with a leading "./".
    VDirTreeItem dotted;
    EXPECT_EQ(dotted.init(root.c_str(), VDirTreeItem::kFile, "./dotted.txt"), 0u);
    EXPECT_EQ(dotted.getFullPath(), root + "/dotted.txt");
    EXPECT_TRUE(exists(path("root/dotted.txt").c_str()));
}

// A file whose name the console cannot hold (a backslash, a colon) is left
// out of the listing; every other entry of the folder stays, whatever order
// the folder lists them in.
TEST_F(VDirTest, NamesTheConsoleCannotHoldAreSkippedAndTheRestListed) {
    const std::string root = path("bank");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root)));
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        expected.push_back("item" + std::to_string(i) + ".qzp");
        writeText(root + "/" + expected.back(), "x");
    }
    for (const char* odd : {"back\\slash.qzp", "\\", "time 12:00.qzp"}) {
        writeText(root + "/" + odd, "odd");
    }
    // Both lists are sorted before they are compared, because the order in which the folder lists
    // its entries isn't fixed.
    std::sort(expected.begin(), expected.end());
    VDir v(false);
    ASSERT_EQ(v.setRoot(root.c_str(), 100), 0u);
    // Leaving out such names isn't a failure: refresh still returns 0, unlike when the entry limit
    // is exceeded.
    EXPECT_EQ(v.refresh(), 0u);
    std::vector<std::string> listed = names(v);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(v.getSkippedNames().empty());  // nothing unreadable
}
