/*
 * Drives scene banks through store, recall, remove, copy and their undos, and checks that the
 * files in the bank folder, the slot fields in memory and the list's items still agree. The
 * fixture gives one SceneMemory and one temporary folder to all lists of a test, and open() ties a
 * list to one bank's subfolder. Slot fields are addressed as {bank, slot, ...} with BankA as 0:
 * field 10 holds the slot's file name, field 11 its title, data type and fade values. An undo call
 * with true asks whether an undo is possible; with false it carries it out.
 */
#include "scenes_test_support.h"

#include "mmsf_SceneListImplForQZ.h"

#include "mmsf_SceneList.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <thread>

namespace {

using scenetest::SceneMemory;

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> listFileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

QStringList sceneFiles(const std::string& folder)
{
    return QDir(QString::fromStdString(folder)).entryList(QDir::Files);
}

TEST(SceneListRulesTest, NamesNumbersAndBanks)
{
    MMSFUNC::SceneListImplForQZ rules;
    std::int32_t bank = -1;
    ASSERT_EQ(0u, rules.getBankIndex(&bank, "BankA"));
    EXPECT_EQ(0, bank);
    // Whatever is not exactly "BankA" falls to bank 1 and still reports success, even a wrong
    // case, an empty name or null.
    for (const char* other : {"BankB", "banka", "", static_cast<const char*>(nullptr)}) {
        ASSERT_EQ(0u, rules.getBankIndex(&bank, other));
        EXPECT_EQ(1, bank);
    }
    EXPECT_EQ(0x80000000u, rules.getBankIndex(nullptr, "BankA"));
    std::string name;
    // The bank gives the letter and the number is padded to at least two digits: 7 in bank 1 is
    // "B07", while 100 in bank 0 keeps all three as "A100".
    EXPECT_EQ("B07", *rules.makeItemName(&name, 7, 1));
    EXPECT_EQ("A00", *rules.makeItemName(&name, 0, 0));
    EXPECT_EQ("A100", *rules.makeItemName(&name, 100, 0));
    // Every digit counts: "A100" is never scene 10.
    EXPECT_EQ(100u, rules.getItemNumber("A100"));
    EXPECT_EQ(5u, rules.getItemNumber("A05"));
    EXPECT_EQ(12u, rules.getItemNumber("B12"));
    // After the bank letter, blanks and then one plus sign are accepted before the digits.
    // Anything else there ends the parse at 0, so "A  +12" is 12 but "A++3" and "A-3" are 0, and
    // so is a name without digits.
    EXPECT_EQ(0u, rules.getItemNumber("A"));
    EXPECT_EQ(9u, rules.getItemNumber("B 9"));
    EXPECT_EQ(7u, rules.getItemNumber("B+7"));
    EXPECT_EQ(12u, rules.getItemNumber("A  +12"));
    EXPECT_EQ(0u, rules.getItemNumber("A++3"));
    EXPECT_EQ(0u, rules.getItemNumber("A-3"));
    EXPECT_EQ(0x80000000u, rules.getItemNumber(""));
}

class SceneListTest : public ::testing::Test {
protected:
    // Only paths are built here; the bank folders come into being through the lists. A failed
    // check in SetUp keeps gtest from running the test body.
    void SetUp() override
    {
        ASSERT_EQ(0u, mem.loadResult);
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString() + "/SceneList";
        folderA = root + "/BankA";
        folderB = root + "/BankB";
    }
    // The folder must match folderA or folderB, which the tests read directly. The capacity is how
    // many scenes the bank takes. A failed ASSERT here leaves just this helper, not the calling
    // test.
    void open(MMSFUNC::SceneList& list, const char* bank, std::uint32_t capacity = 100)
    {
        ASSERT_EQ(0u, list.initialize(bank, &mem, 0, nullptr, (root + "/" + bank).c_str(), capacity, nullptr));
    }
    // The result code is dropped because callers test the handle: a name that is not in the list
    // leaves it invalid.
    MMSFUNC::ListItemHandle find(MMSFUNC::SceneList& list, const char* name)
    {
        MMSFUNC::ListItemHandle handle;
        (void)list.findItem(&handle, name);
        return handle;
    }
    std::string itemTitle(MMSFUNC::SceneList& list, const char* name)
    {
        HVariant v;
        if (hlib_failed(list.getValue(find(list, name), "Info/Title", nullptr, 0, v, 0)) || v.toString() == nullptr) {
            return "<none>";
        }
        return v.toString();
    }
    std::int32_t fader(std::uint32_t ch) { return mem.get(0, "InputChannel/Fader/Level", {ch, 0, 0}); }
    void setFader(std::uint32_t ch, std::int32_t v)
    {
        ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(v), {ch, 0, 0}));
    }

    // Being a fixture member, it outlives the lists, which are locals of the tests and work on it
    // through the pointer given in open().
    SceneMemory mem;
    QTemporaryDir dir;
    std::string root;
    std::string folderA;
    std::string folderB;
};

// Recall undo is a swap and can be repeated: fader 3 is stored at -1000, moved to -200, recalled
// to -1000, then undone to -200 and undone again back to -1000.
TEST_F(SceneListTest, StoreRecallAndUndoRecallTwice)
{
    MMSFUNC::SceneList list;
    open(list, "BankA");
    EXPECT_EQ(0, list.getBank());
    setFader(3, -1000);
    ASSERT_EQ(0u, list.store("A01", "First", "c", "o", 0, 0, 0, 0));
    // The last action reads 2 after a store and 1 after a recall.
    EXPECT_EQ(2, list.getLastRecallOrStore());
    const MMSFUNC::ListItemHandle handle = find(list, "A01");
    ASSERT_TRUE(handle.isValid());
    // The slot memory names the file and shows the title.
    EXPECT_EQ(handle.getName(), mem.text(10, "Bank/Info/FileName", {0, 1, 0}));
    EXPECT_EQ("First", mem.text(11, "Bank/Info/Title", {0, 1, 0}));
    // 1 marks a slot in use; the neighbouring slot was never stored and stays 0.
    EXPECT_EQ(1, mem.get(11, "Bank/Info/DataType", {0, 1, 0}));
    EXPECT_EQ(0, mem.get(11, "Bank/Info/DataType", {0, 2, 0}));

    EXPECT_EQ(0x80000000u, list.undoRecall(true, 0));
    setFader(3, -200);
    ASSERT_EQ(0u, list.recall(handle, 0, 0, 0));
    EXPECT_EQ(-1000, fader(3));
    EXPECT_EQ(1, list.getLastRecallOrStore());
    EXPECT_EQ(0u, list.undoRecall(true, 0));
    ASSERT_EQ(0u, list.undoRecall(false, 0));
    EXPECT_EQ(-200, fader(3));
    ASSERT_EQ(0u, list.undoRecall(false, 0));
    EXPECT_EQ(-1000, fader(3));
    EXPECT_EQ(0x8000000au, list.recall(MMSFUNC::ListItemHandle(7, "none.qzs"), 0, 0, 0));
}

// With a capacity of 2, A00 and A01 fill the bank. The refusal of A02 must come without leaving a
// new file behind, hence the listing taken before it.
TEST_F(SceneListTest, FullBankRefusesWithoutAFile)
{
    MMSFUNC::SceneList list;
    open(list, "BankA", 2);
    ASSERT_EQ(0u, list.store("A00", "a", "", "", 0, 0, 0, 0));
    ASSERT_EQ(0u, list.store("A01", "b", "", "", 0, 0, 0, 0));
    const QStringList before = sceneFiles(folderA);
    EXPECT_EQ(0x80000001u, list.store("A02", "c", "", "", 0, 0, 0, 0));
    EXPECT_EQ(before, sceneFiles(folderA));
    // Replacing a scene of a full bank is still possible.
    EXPECT_EQ(0u, list.store("A01", "b2", "", "", 0, 0, 0, 0));
    EXPECT_EQ("b2", itemTitle(list, "A01"));
}

TEST_F(SceneListTest, StoreOverAScene_UndoStoreBringsItBack)
{
    MMSFUNC::SceneList list;
    open(list, "BankA");
    setFader(2, -500);
    ASSERT_EQ(0u, list.store("A04", "Old", "", "", 0, 0, 0, 0));
    const std::string oldFile = find(list, "A04").getName();
    const std::vector<std::uint8_t> oldBytes = listFileBytes(folderA + "/" + oldFile);
    setFader(2, -100);
    // A store that cannot write its new file leaves the old scene in place.
    mem.setPresent(2, false);
    // With field 2 absent, getField() gives null and the store fails.
    EXPECT_EQ(0x80000000u, list.store("A04", "Lost", "", "", 0, 0, 0, 0));
    mem.setPresent(2, true);
    EXPECT_EQ("Old", itemTitle(list, "A04"));
    EXPECT_EQ(oldBytes, listFileBytes(folderA + "/" + oldFile));
    EXPECT_EQ(1, sceneFiles(folderA).size());
    ASSERT_EQ(0u, list.store("A04", "New", "", "", 0, 0, 0, 0));
    EXPECT_EQ("New", itemTitle(list, "A04"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folderA + "/" + oldFile)));
    EXPECT_EQ(oldBytes, listFileBytes(root + "/storeUndo.BankA"));

    ASSERT_EQ(0u, list.undoStore(true, 0));
    ASSERT_EQ(0u, list.undoStore(false, 0));
    EXPECT_EQ("Old", itemTitle(list, "A04"));
    // Looked up again, since the test does not assume that the restored scene gets its old file
    // name.
    const MMSFUNC::ListItemHandle back = find(list, "A04");
    EXPECT_EQ(oldBytes, listFileBytes(folderA + "/" + back.getName()));
    EXPECT_EQ(back.getName(), mem.text(10, "Bank/Info/FileName", {0, 4, 0}));
    EXPECT_EQ("Old", mem.text(11, "Bank/Info/Title", {0, 4, 0}));
    EXPECT_EQ(1, sceneFiles(folderA).size());
    ASSERT_EQ(0u, list.recall(back, 0, 0, 0));
    EXPECT_EQ(-500, fader(2));
    EXPECT_EQ(0x80000000u, list.undoStore(true, 0));
}

TEST_F(SceneListTest, RemoveAndUndoRemovePerBank)
{
    MMSFUNC::SceneList a;
    MMSFUNC::SceneList b;
    open(a, "BankA");
    open(b, "BankB");
    ASSERT_EQ(0u, a.store("A06", "In A", "", "", 0, 0, 0, 0));
    ASSERT_EQ(0u, b.store("B06", "In B", "", "", 0, 0, 0, 0));
    const std::string fileA = find(a, "A06").getName();
    const std::vector<std::uint8_t> bytesA = listFileBytes(folderA + "/" + fileA);
    // Both removals are made before either undo, so a single undo store shared by the banks would
    // bring back the wrong scene.
    ASSERT_EQ(0u, a.remove(find(a, "A06")));
    ASSERT_EQ(0u, b.remove(find(b, "B06")));
    EXPECT_EQ(1, a.getLastEdit());
    EXPECT_FALSE(find(a, "A06").isValid());
    EXPECT_EQ("", mem.text(10, "Bank/Info/FileName", {0, 6, 0}));
    EXPECT_EQ(0, mem.get(11, "Bank/Info/DataType", {0, 6, 0}));

    // Each bank undoes its own removal.
    ASSERT_EQ(0u, a.undoRemove(false, 0));
    ASSERT_EQ(0u, b.undoRemove(false, 0));
    EXPECT_EQ("In A", itemTitle(a, "A06"));
    EXPECT_EQ("In B", itemTitle(b, "B06"));
    EXPECT_EQ(bytesA, listFileBytes(folderA + "/" + find(a, "A06").getName()));
    EXPECT_EQ(find(a, "A06").getName(), mem.text(10, "Bank/Info/FileName", {0, 6, 0}));
    EXPECT_EQ(0x80000000u, a.undoRemove(true, 0));
}

TEST_F(SceneListTest, CopyBetweenBanksAndUndoCopy)
{
    MMSFUNC::SceneList a;
    MMSFUNC::SceneList b;
    open(a, "BankA");
    open(b, "BankB");
    ASSERT_EQ(0u, a.store("A01", "Source", "", "", 0, 0, 0, 0));
    ASSERT_EQ(0u, b.store("B05", "Target", "", "", 0, 0, 0, 0));
    const std::vector<std::uint8_t> targetBytes = listFileBytes(folderB + "/" + find(b, "B05").getName());
    // copyFrom() is called on the target list. The last argument chooses a move (true) or a copy
    // (false). The target B05 is taken, so its old scene is kept for undoCopy().
    ASSERT_EQ(0u, b.copyFrom(&a, "A01", "B05", false));
    EXPECT_EQ(2, b.getLastEdit());
    EXPECT_EQ("Source", itemTitle(b, "B05"));
    EXPECT_EQ("Source", itemTitle(a, "A01"));
    EXPECT_EQ(1, sceneFiles(folderB).size());

    ASSERT_EQ(0u, b.undoCopy(false, 0));
    EXPECT_EQ("Target", itemTitle(b, "B05"));
    EXPECT_EQ(targetBytes, listFileBytes(folderB + "/" + find(b, "B05").getName()));
    EXPECT_EQ("Target", mem.text(11, "Bank/Info/Title", {1, 5, 0}));

    // Moving takes the source away.
    ASSERT_EQ(0u, b.copyFrom(&a, "A01", "B09", true));
    EXPECT_FALSE(find(a, "A01").isValid());
    EXPECT_EQ("Source", itemTitle(b, "B09"));
    EXPECT_EQ(0x80000000u, b.copyFrom(&a, "A77", "B01", false));
}

TEST_F(SceneListTest, FadeSummaryFollowsTheItems)
{
    MMSFUNC::SceneList list;
    open(list, "BankA");
    ASSERT_EQ(0u, list.store("A03", "three", "", "", 0, 0, 0, 0));
    ASSERT_EQ(0u, list.store("A10", "ten", "", "", 0, 0, 0, 0));
    ASSERT_EQ(0u, list.setValue(find(list, "A03"), "Fading/FadeTime", nullptr, 0, HVariant(std::uint32_t{25}), 0));
    ASSERT_EQ(0u, list.setValue(find(list, "A10"), "Fading/On", nullptr, 0, HVariant(std::uint32_t{1}), 0));

    MMSFUNC::SceneListImplForQZ rules;
    ASSERT_EQ(0u, rules.bindFadingAddresses(0, &mem));
    std::vector<MMSFUNC::SceneItem*> items;
    for (std::uint32_t i = 0; i < list.getSlotCount(); ++i) {
        MMSFUNC::ListItemHandle h;
        // Free slots give no handle and are skipped, which leaves the items of A03 and A10.
        if (!hlib_failed(list.getHandleByIndex(&h, static_cast<std::int32_t>(i)))) {
            items.push_back(list.getItem(h));
        }
    }
    // Dirty the summary first, then let the rules write it again.
    ASSERT_EQ(0u, mem.set(11, "Bank/Info/Fading/FadeTime", HVariant(std::uint32_t{9}), {0, 50, 0, 0}));
    // Slot 50 has no item, so its 9 has to go back to 0: the update must clear slots without an
    // item as well as write those with one.
    ASSERT_EQ(0u, rules.updateFading(101, items));
    for (std::uint32_t i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i == 3 ? 25 : 0, mem.get(11, "Bank/Info/Fading/FadeTime", {0, i, 0, 0}));
        EXPECT_EQ(i == 10 ? 1 : 0, mem.get(11, "Bank/Info/Fading/On", {0, i, 0, 0}));
    }
}

TEST_F(SceneListTest, StrayFilesAndUnsafeSlotNames)
{
    {
        // This list is destroyed before the next opens the same folder, as after a restart, so
        // what the second one shows comes from the files and the slot memory.
        MMSFUNC::SceneList list;
        open(list, "BankA");
        ASSERT_EQ(0u, list.store("A00", "kept", "", "", 0, 0, 0, 0));
    }
    // A stray scene file, a folder and a file beside the bank.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folderA + "/sub")));
    QFile stray(QString::fromStdString(folderA + "/stray.qzs"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    QFile outside(QString::fromStdString(root + "/evil.qzs"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // A slot that names a file outside the bank.
    HVariant evil;
    ASSERT_FALSE(hlib_failed(evil.setString("../evil.qzs", 41)));
    ASSERT_EQ(0u, mem.set(10, "Bank/Info/FileName", evil, {0, 7, 0}));

    MMSFUNC::SceneList list;
    open(list, "BankA");
    EXPECT_EQ("kept", itemTitle(list, "A00"));
    EXPECT_FALSE(find(list, "A07").isValid());
    // Opening removed the unnamed file from the bank but left the subfolder and the file outside
    // alone.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folderA + "/stray.qzs")));
    EXPECT_TRUE(QDir(QString::fromStdString(folderA + "/sub")).exists());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(root + "/evil.qzs")));
    ASSERT_EQ(0u, list.reset(false));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(root + "/evil.qzs")));
    EXPECT_EQ(0u, list.getItemCount());
}

TEST_F(SceneListTest, FilesAppearingAndDisappearing)
{
    MMSFUNC::SceneList list;
    open(list, "BankA");
    ASSERT_EQ(0u, list.store("A02", "two", "", "", 0, 0, 0, 0));
    const std::string file = find(list, "A02").getName();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(folderA + "/" + file),
                            QString::fromStdString(folderA + "/copied.qzs")));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(folderA + "/" + file)));
    // The watcher reports on the thread that asks; bounded wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool added = false;
    bool removed = false;
    while (std::chrono::steady_clock::now() < deadline && !(added && removed)) {
        (void)list.checkModification();
        // Both flags are worked out afresh on each pass, so it does not matter whether the changes
        // arrive in one report or in several.
        added = list.getItemCount() > 0 && !find(list, "A02").isValid();
        MMSFUNC::ListItemHandle h;
        removed = !find(list, "A02").isValid();
        for (std::uint32_t i = 0; i < list.getSlotCount(); ++i) {
            // The copied file is looked for by its file name, since it was not stored under a slot
            // name.
            if (!hlib_failed(list.getHandleByIndex(&h, static_cast<std::int32_t>(i))) && h.getName() == "copied.qzs") {
                added = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(removed);
    EXPECT_TRUE(added);
    // Not named by any slot: the garbage collection takes it.
    EXPECT_EQ(0u, list.clearGarbageFiles());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folderA + "/copied.qzs")));
}

}  // namespace
