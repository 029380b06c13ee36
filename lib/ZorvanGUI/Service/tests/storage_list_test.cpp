// The storage folder list: rows and hidden rows of a folder, the new entry
// after a change, protect and project look-up through the project file list
// over a temporary folder, and the path and name helpers.
#include "Service/FileItemCacheList.h"

#include "ZorvanFileListFacade.h"
#include "ZorvanProductInfo.h"

#include "mmsf_Exclusive.h"
#include "mmsf_FileList.h"
#include "zorvancore_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using ZORVAN::FileItemCache;
using ZORVAN::FileItemCacheList;

std::string stlText(const HVariant& v) { return v.toString() != nullptr ? v.toString() : "<none>"; }

TEST(StoragePaths, NormalizePathDropsEmptyAndCurrentPartsAndKeepsParents)
{
    // A leading slash survives however many there are, so "///" becomes "/", while "./." has
    // nothing left and becomes empty. Parent parts are kept and not resolved: "a/../b" does not
    // shrink to "b".
    const std::pair<const char*, const char*> cases[] = {
        {"//x/./y//", "/x/y"}, {"./a", "a"},   {"a/..", "a/.."},  {"/a//./b/", "/a/b"},
        {"a/./b", "a/b"},      {"a/../b", "a/../b"}, {"", ""},    {"/", "/"},
        {"./.", ""},           {"///", "/"},   {"..", ".."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(FileItemCacheList::normalizePath(c.first), c.second);
    }
}

TEST(StoragePaths, StripExtensionCutsAtTheLastDot)
{
    // Only the last dot counts, so "show.v2.qzf" keeps ".v2". In ".cfg" the last dot is also the
    // first character and nothing remains; a name without a dot comes back whole.
    const std::pair<const char*, const char*> cases[] = {
        {"show.v2.qzf", "show.v2"}, {"Show.qzf", "Show"}, {"README", "README"}, {".cfg", ""}, {"a.", "a"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(FileItemCacheList::stripExtension(c.first), c.second);
    }
}

// A project file list answering from a table of entries.
class TableFileList : public MMSFUNC::IFileList {
public:
    struct Entry {
        std::string name;
        int kind;
        bool readOnly;
        bool hidden;
    };
    // An entry's position here is the index its handle carries. Appending keeps earlier handles
    // good; inserting or reordering would make find refuse them.
    std::vector<Entry> entries;
    // Each name passed to getHandleByName, in order, so a test can see whether the list added the
    // extension before it asked.
    std::vector<std::string> asked;

    std::string getFolder() override { return "/storage/Shows"; }
    // Answers success without doing anything, as do the other calls the tests do not follow up.
    // When changeDirectory fails in a test, the refusal therefore comes from the list under test
    // and not from this table.
    HResult changeDir(const char*, bool) override { return 0; }
    HResult makeDir(const char*) override { return 0; }
    HResult removeByName(const char*, bool) override { return 0; }
    HResult saveProjectTo(const char*, const char*, int) override { return 0; }
    HResult storeProject(MMSFUNC::ListItemHandle*, const MMSFUNC::ListItemHandle*, const char*, int) override
    {
        return 0;
    }
    HResult loadProjectFrom(const char*, const char*, int) override { return 0; }
    HResult loadProject(const MMSFUNC::ListItemHandle&, int) override { return 0; }
    HResult lockProject(const MMSFUNC::ListItemHandle&) override { return 0; }
    HResult flushProject(const MMSFUNC::ListItemHandle&, const char*) override { return 0; }
    // Writes into the table entry, which lets a test read the new protection straight from
    // entries.
    HResult setItemAttributes(const MMSFUNC::ListItemHandle& h, bool readOnly, bool hidden) override
    {
        Entry* e = find(h);
        if (e == nullptr) {
            return 0x80000000u;
        }
        e->readOnly = readOnly;
        e->hidden = hidden;
        return 0;
    }
    HResult getItemAttributes(const MMSFUNC::ListItemHandle& h, bool* readOnly, bool* hidden) override
    {
        Entry* e = find(h);
        if (e == nullptr) {
            return 0x80000000u;
        }
        *readOnly = e->readOnly;
        *hidden = e->hidden;
        return 0;
    }
    HResult copyFileFrom(const char*, const char*, MMSFUNC::ListItemHandle*, bool) override { return 0; }
    HResult renameItem(const MMSFUNC::ListItemHandle&, const char*, MMSFUNC::ListItemHandle*) override { return 0; }
    HResult removeItem(const MMSFUNC::ListItemHandle&) override { return 0; }
    // A handle that fits no entry counts as kEntryOther, not as an error.
    int getItemKind(const MMSFUNC::ListItemHandle& h) override
    {
        Entry* e = find(h);
        return e != nullptr ? e->kind : MMSFUNC::kEntryOther;
    }
    std::string getItemPath(const MMSFUNC::ListItemHandle&) override { return std::string(); }
    // Gives the same moment for any handle. The single-digit hour and second show the padding in
    // the row's time text: 9 stays "9", 5 becomes "05".
    HResult getItemTimeStamp(const MMSFUNC::ListItemHandle&, fsw_dateTime* out, bool) override
    {
        *out = fsw_dateTime{2026, 12, 13, 9, 30, 5};
        return 0;
    }
    bool isProjectModified(const MMSFUNC::ListItemHandle&, bool) override { return false; }
    bool isItemOpenable(const MMSFUNC::ListItemHandle&) override { return true; }
    // Compares whole names, including case and extension: "SHOW" does not find "SHOW.qzf". No
    // match gives an invalid handle, and the question is recorded either way.
    MMSFUNC::ListItemHandle getHandleByName(const char* name) override
    {
        asked.push_back(name);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name == name) {
                return MMSFUNC::ListItemHandle(static_cast<std::int32_t>(i), name);
            }
        }
        return MMSFUNC::ListItemHandle();
    }
    // An index below zero or past the table gives an invalid handle, so walking the slots never
    // reads outside entries.
    MMSFUNC::ListItemHandle getHandleByIndex(std::int32_t index) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
            return MMSFUNC::ListItemHandle();
        }
        return MMSFUNC::ListItemHandle(index, entries[static_cast<std::size_t>(index)].name);
    }
    std::uint32_t getSlotCount() override { return static_cast<std::uint32_t>(entries.size()); }
    MMSFUNC::ListItemHandle getCurrentHandle() override { return MMSFUNC::ListItemHandle(); }
    HResult rescan() override { return 0; }
    HResult checkModification() override { return 0; }

private:
    // A handle must fit by index and by name. One made for "Show.qzf" at 0 is refused once entry 0
    // has another name, so an outdated handle cannot change the wrong entry.
    Entry* find(const MMSFUNC::ListItemHandle& h)
    {
        if (!h.isValid() || static_cast<std::size_t>(h.getIndex()) >= entries.size()) {
            return nullptr;
        }
        Entry& e = entries[static_cast<std::size_t>(h.getIndex())];
        return e.name == h.getName() ? &e : nullptr;
    }
};

// Puts the table in place of the project file list by overriding fileList, so the list's own logic
// runs on known entries without a disk.
class TableStorageList : public FileItemCacheList {
public:
    explicit TableStorageList(TableFileList* list) : FileItemCacheList(0, 2, 0), m_list(list) {}

protected:
    MMSFUNC::IFileList* fileList() override { return m_list; }

private:
    // Borrowed, not owned: the table must outlive the list. The tests declare the table first, so
    // it is destroyed last.
    TableFileList* m_list;
};

TEST(StorageList, RowsTakeKindsNamesAndAttributesAndHiddenEntriesGoApart)
{
    TableFileList files;
    // Seven entries, each for one case: a protected project, a folder, another file, a dot name
    // without the hidden attribute, a hidden project, and the two folder links.
    files.entries = {{"Show.qzf", MMSFUNC::kEntryProject, true, false},
                     {"Sub", MMSFUNC::kEntryFolder, false, false},
                     {"notes.txt", MMSFUNC::kEntryOther, false, false},
                     {".cfg", MMSFUNC::kEntryOther, false, false},
                     {"secret.qzf", MMSFUNC::kEntryProject, false, true},
                     {".", MMSFUNC::kEntryFolder, false, false},
                     {"..", MMSFUNC::kEntryFolder, false, false}};
    TableStorageList list(&files);
    MMSFUNC::ListItemHandle fresh;
    // Without the storage nothing is listed.
    EXPECT_EQ(list.update(&fresh), 0x80000000u);
    EXPECT_TRUE(list.rows.empty());

    list.storageReady = true;
    ASSERT_EQ(list.update(&fresh), 0u);
    // Show.qzf, Sub and notes.txt are listed. Together with the two hidden rows below that makes
    // five of the seven; "." and ".." appear in neither list.
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(stlText(list.rows[0].displayName), "Show");
    EXPECT_EQ(stlText(list.rows[0].fileName), "Show.qzf");
    EXPECT_EQ(list.rows[0].kind, FileItemCache::kFile);
    // The first entry is the only protected one in the table.
    EXPECT_EQ(list.rows[0].flag, 1);
    EXPECT_EQ(stlText(list.rows[0].timeText), "2026/12/13\n9:30:05");
    // Listed rows point back to their list, whereas the hidden row checked below has no owner.
    EXPECT_EQ(list.rows[0].owner, &list);
    EXPECT_EQ(list.rows[1].kind, FileItemCache::kFolder);
    EXPECT_EQ(stlText(list.rows[1].displayName), "Sub");
    EXPECT_EQ(list.rows[2].kind, FileItemCache::kOther);
    ASSERT_EQ(list.hiddenRows.size(), 2u);
    // Hidden for its leading dot alone, since its table entry has hidden set to false; secret.qzf
    // follows because of its attribute.
    EXPECT_EQ(stlText(list.hiddenRows[0].fileName), ".cfg");
    EXPECT_EQ(list.hiddenRows[0].owner, nullptr);
    EXPECT_EQ(list.hiddenRows[1].attribute, 1);
    // Everything was new to an empty list: the first entry is named.
    EXPECT_EQ(fresh.getName(), "Show.qzf");

    // An entry that appears is named by the next update.
    files.entries.push_back({"Encore.qzf", MMSFUNC::kEntryProject, false, false});
    ASSERT_EQ(list.update(&fresh), 0u);
    EXPECT_EQ(fresh.getName(), "Encore.qzf");
    // Nothing changed since the last update, so the handle that still named Encore.qzf has to be
    // made invalid and not left as it was.
    ASSERT_EQ(list.update(&fresh), 0u);
    EXPECT_FALSE(fresh.isValid());
}

TEST(StorageList, ProjectLookUpAddsTheExtensionWhenAskedAndReadsTheProtection)
{
    TableFileList files;
    files.entries = {{"SHOW.qzf", MMSFUNC::kEntryProject, true, false}};
    TableStorageList list(&files);
    MMSFUNC::ListItemHandle h;
    // Starts as true so that the false below proves the look-up writes the flag even when it
    // fails.
    bool readOnly = true;
    EXPECT_FALSE(list.findProjectFile("SHOW", true, &h, &readOnly));  // no storage yet
    EXPECT_FALSE(readOnly);
    list.storageReady = true;
    EXPECT_TRUE(list.findProjectFile("SHOW", true, &h, &readOnly));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(files.asked.back(), "SHOW.qzf");
    // Without the added extension the name matches no entry, and the true left by the look-up
    // before must go back to false.
    EXPECT_FALSE(list.findProjectFile("SHOW", false, &h, &readOnly));
    EXPECT_EQ(files.asked.back(), "SHOW");
    EXPECT_FALSE(readOnly);
    // The protection is optional: a null pointer is accepted and the project is still found.
    EXPECT_TRUE(list.findProjectFile("SHOW.qzf", false, &h, nullptr));
}

TEST(StorageList, ProtectAndFolderEntriesNeedTheStorageAndARealRow)
{
    TableFileList files;
    files.entries = {{"Show.qzf", MMSFUNC::kEntryProject, false, false}};
    TableStorageList list(&files);
    // Before the storage is ready even ".." is not taken for a folder entry.
    EXPECT_FALSE(list.isParentFolderEntry(".."));
    EXPECT_FALSE(list.isAtRoot());
    list.storageReady = true;
    // The same path that the table's getFolder returns, so after refreshPath the current folder
    // and the root agree.
    list.rootPath = "/storage/Shows";
    ASSERT_EQ(list.refreshPath(), 0u);
    EXPECT_TRUE(list.isAtRoot());
    EXPECT_TRUE(list.isParentFolderEntry(".."));
    EXPECT_TRUE(list.isCurrentFolderEntry("."));
    EXPECT_FALSE(list.isCurrentFolderEntry(".."));
    // Fills the rows that setReadOnly picks by index. There is one entry, so 0 is the only valid
    // index and both 1 and -1 must fail.
    ASSERT_EQ(list.update(nullptr), 0u);
    EXPECT_EQ(list.setReadOnly(1, true), 0x80000000u);
    EXPECT_EQ(list.setReadOnly(-1, true), 0x80000000u);
    ASSERT_EQ(list.setReadOnly(0, true), 0u);
    EXPECT_TRUE(files.entries[0].readOnly);
    // A default row carries no valid handle and so names no project to load.
    EXPECT_EQ(list.loadProject(FileItemCache(), nullptr), 0x80000000u);
    list.storageReady = false;
    // Row 0 was accepted just above, so this refusal can only come from the missing storage.
    EXPECT_EQ(list.setReadOnly(0, false), 0x80000000u);
    EXPECT_EQ(list.changeDirectory("Sub"), 0x80000000u);
}

// The landed project file list over a temporary folder.
TEST(StorageList, AFolderOfTheStorageThroughTheProjectFileList)
{
    zctest::CoreMemory memory("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(memory.result, 0u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("Sub")));
    for (const char* name : {"notes.txt", ".cfg", "Show.qzf"}) {
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("x"), 1);
    }
    ASSERT_EQ(ZORVAN::openProjectFileList(root.toUtf8().constData(), nullptr), 0u);
    {
        // The inner block ends the list's life before closeProjectFileList is called.
        FileItemCacheList list(0, 0, 0);
        list.storageReady = true;
        list.rootPath = root.toStdString();
        ASSERT_EQ(list.refreshPath(), 0u);
        EXPECT_TRUE(list.isAtRoot());
        ASSERT_EQ(list.update(nullptr), 0u);
        std::vector<std::string> names;
        for (const FileItemCache& r : list.rows) {
            names.push_back(stlText(r.fileName) + ":" + std::to_string(r.kind));
        }
        // The order in which a folder is read is not fixed, so the names are sorted before
        // comparing. Capitals sort before small letters, which puts notes.txt last.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Show.qzf:1", "Sub:0", "notes.txt:2"}));
        // The list of this program leaves dot names out altogether.
        EXPECT_TRUE(list.hiddenRows.empty());

        MMSFUNC::ListItemHandle h;
        bool readOnly = true;
        ASSERT_TRUE(list.findProjectFile("Show", true, &h, &readOnly));
        EXPECT_FALSE(readOnly);
        // Looked up by name, because the row number depends on the order of reading. The -1 start
        // lets the assertion below stop the test if the row is absent.
        std::int32_t show = -1;
        for (std::size_t i = 0; i < list.rows.size(); ++i) {
            if (stlText(list.rows[i].fileName) == "Show.qzf") {
                show = static_cast<std::int32_t>(i);
            }
        }
        ASSERT_GE(show, 0);
        ASSERT_EQ(list.setReadOnly(show, true), 0u);
        struct stat st {};
        ASSERT_EQ(::stat((root + QStringLiteral("/Show.qzf")).toUtf8().constData(), &st), 0);
        // 0222 covers the write bits of owner, group and others. A file with mode 0644 would leave
        // 0200 here; a protected one leaves 0.
        EXPECT_EQ(st.st_mode & 0222, 0u);
        // Reads the folder again, so the protection checked next is also seen after a fresh
        // update.
        ASSERT_EQ(list.update(nullptr), 0u);
        ASSERT_TRUE(list.findProjectFile("Show", true, &h, &readOnly));
        EXPECT_TRUE(readOnly);
        (void)::chmod((root + QStringLiteral("/Show.qzf")).toUtf8().constData(), 0644);
    }
    EXPECT_EQ(ZORVAN::closeProjectFileList(), 0u);
}

}  // namespace
