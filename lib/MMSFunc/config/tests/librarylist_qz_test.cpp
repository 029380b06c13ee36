/*
 * Runs library lists over a bank folder with real QZ6 fields: channels are stored as preset files,
 * found again by a second list, and recalled whole or by module, while an observer logs the steps.
 * The fixture installs the scene and library rules before a list is opened, because items get
 * their console behaviour from an installed maker. Values pass from one channel's fields through
 * the stored preset into another channel's fields, where the tests read them back. A whole-channel
 * recall also goes through the library filter, whose settings are fields in the same memory.
 */
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "project_config_test_support.h"

#include "ZorvanProductInfo.h"
#include "fcache_MBDF.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

// The library lists over the console's channel presets, on the real QZ6
// definitions: what the device-control thread's banks do.
namespace {

// These numbers select the field that memory.set and memory.get work on; channel values are in 0,
// head amp gains in 1 and filter settings in 3.
constexpr std::uint32_t kMixing = 0;
constexpr std::uint32_t kProcessing = 1;
constexpr std::uint32_t kSetup = 3;

// Records library actions in the order they are reported and answers each with 0. Scene and file
// actions are accepted but not recorded.
class LibraryActionLog : public MMSFUNC::ILibraryListObserver {
public:
    HResult onSceneAction(MMSFUNC::ISceneList*, const MMSFUNC::ListItemHandle&, int, int) override { return 0; }
    HResult onLibraryAction(MMSFUNC::ILibraryList*, const MMSFUNC::ListItemHandle& handle, int action,
                            int) override
    {
        actions.push_back(action);
        handles.push_back(handle);
        return 0;
    }
    HResult onFileAction(MMSFUNC::IFileList*, const MMSFUNC::ListItemHandle&, int, int) override { return 0; }
    // Grows in step with handles, one element each per action. A test that clears only this vector
    // breaks the pairing, so after that just the last handle can be matched with the last action.
    std::vector<int> actions;
    std::vector<MMSFUNC::ListItemHandle> handles;
};

class ConsoleLibraryListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(memory.ok);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
        // Both rule sets must be in place before a test creates a list or an item; without the
        // maker an item falls back on whole fields.
        MMSFUNC::installSceneRulesForQZ();
        MMSFUNC::installLibraryRulesForQZ();
        // Only the path is built here. No folder is created, so the bank has to come into being
        // through the list.
        bankA = dir.path().toStdString() + "/Library/BankA";
    }
    void TearDown() override
    {
        // The maker is set through a free function and outlives the fixture, so it is cleared for
        // the tests that follow.
        MMSFUNC::setLibraryItemImplMaker(nullptr);
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    }
    HResult open(MMSFUNC::LibraryList& list)
    {
        // The list reports to the fixture's log. Lists are locals of the test bodies, so the log
        // outlives them.
        return list.initialize("BankA", &memory, bankA.c_str(), 1000, &log);
    }
    void setInput(const char* path, std::int32_t channel, const HVariant& value)
    {
        // Four indices suit the longest path used here,
        // "InputChannel/Library/LastRecallPreset/Title"; the shorter paths are given the same
        // list.
        ASSERT_FALSE(hlib_failed(memory.set(kMixing, path, {channel, 0, 0, 0}, value))) << path << " " << channel;
    }
    std::int32_t inputInt(const char* path, std::int32_t channel)
    {
        return memory.get(kMixing, path, {channel, 0, 0, 0}).toInt();
    }
    std::string inputText(const char* path, std::int32_t channel)
    {
        const HVariant value = memory.get(kMixing, path, {channel, 0, 0, 0});
        return value.toString() != nullptr ? value.toString() : "<none>";
    }
    void setFilterSetting(const char* path, std::uint32_t value)
    {
        ASSERT_FALSE(hlib_failed(memory.set(kSetup, path, {0, 0, 0}, HVariant(value)))) << path;
    }

    QTemporaryDir dir;
    ProjectConfigTest::RealMemory memory;
    LibraryActionLog log;
    std::string bankA;
};

TEST_F(ConsoleLibraryListTest, EqOfInput5GoesIntoInput12ButNotInto36)
{
    // The seeded levels all differ, so a wrong value on channel 12 or 36 also shows where it came
    // from.
    setInput("InputChannel/PEQ/InputLevel", 5, HVariant(std::int32_t{-1200}));
    setInput("InputChannel/PEQ/On", 5, HVariant(std::uint32_t{1}));
    setInput("InputChannel/Fader/Level", 5, HVariant(std::int32_t{-500}));
    setInput("InputChannel/Fader/Level", 12, HVariant(std::int32_t{-3000}));
    setInput("InputChannel/PEQ/InputLevel", 36, HVariant(std::int32_t{300}));
    // This fader is not seeded, so its present value is kept to show later that the refused recall
    // wrote nothing.
    const std::int32_t fader36 = inputInt("InputChannel/Fader/Level", 36);

    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, open(list));
    MMSFUNC::ListItemHandle stored;
    ASSERT_EQ(0u, list.storeChannelItem(&stored, nullptr, "CH", 5, "Vox EQ", "lead", "Vocal", "me", 7));
    ASSERT_TRUE(stored.isValid());
    // A store is reported twice, before and after the work, and both reports come before the call
    // returns.
    EXPECT_EQ(log.actions, (std::vector<int>{MMSFUNC::kActionBeforeStore, MMSFUNC::kActionAfterStore}));
    EXPECT_EQ(log.handles.back(), stored);

    // A real channel library on disk: a "Preset" container named like the item.
    const std::string path = bankA + "/" + stored.getName();
    // The name has 36 characters, not the 6 of "Vox EQ": the title is kept inside the file, and
    // the item's name is what locates it on disk.
    ASSERT_EQ(stored.getName().size(), 36u);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    FILECACHE::MBDF file;
    ASSERT_EQ(0u, file.load(path.c_str(), false, nullptr, nullptr));
    EXPECT_TRUE(file.isType("Preset"));
    HVariant title;
    ASSERT_EQ(0u, list.getItemValue(stored, "Info/Title", nullptr, 0, &title, 0));
    EXPECT_STREQ(title.toString(), "Vox EQ");
    HVariant category;
    ASSERT_EQ(0u, list.getItemValue(stored, "Info/Category", nullptr, 0, &category, 0));
    EXPECT_STREQ(category.toString(), "Vocal");

    // The channel's EQ changes after the store; the library keeps the old one.
    setInput("InputChannel/PEQ/InputLevel", 5, HVariant(std::int32_t{600}));

    // Drops the two store actions, so the comparison below sees the recall alone.
    log.actions.clear();
    ASSERT_EQ(0u, list.recallChannelItem(stored, "CH", 12, "EQ", 7));
    // The stored -1200 arrives, not the 600 that channel 5 holds by now.
    EXPECT_EQ(inputInt("InputChannel/PEQ/InputLevel", 12), -1200);
    EXPECT_EQ(inputInt("InputChannel/PEQ/On", 12), 1);
    // Only the EQ module travelled.
    EXPECT_EQ(inputInt("InputChannel/Fader/Level", 12), -3000);
    EXPECT_EQ(inputInt("InputChannel/PEQ/InputLevel", 5), 600);
    EXPECT_EQ(log.actions, (std::vector<int>{MMSFUNC::kActionBeforeRecall, MMSFUNC::kActionAfterRecall}));
    // A successful recall makes the item the list's current one.
    EXPECT_EQ(list.getCurrentHandle(), stored);

    // Input 36 has another EQ: refused, nothing written, still reported.
    log.actions.clear();
    EXPECT_EQ(0x80000000u, list.recallChannelItem(stored, "CH", 36, "EQ", 7));
    EXPECT_EQ(inputInt("InputChannel/PEQ/InputLevel", 36), 300);
    EXPECT_EQ(inputInt("InputChannel/Fader/Level", 36), fader36);
    EXPECT_EQ(log.actions, (std::vector<int>{MMSFUNC::kActionBeforeRecall, MMSFUNC::kActionAfterRecall}));

    // The short form names no channel: the console's item refuses it.
    EXPECT_EQ(0x80000000u, list.recallItem(stored, "EQ", 0));
    // A missing kind and an unknown one are both refused, and the count below shows that neither
    // attempt left an item behind.
    EXPECT_EQ(0x80000000u, list.storeChannelItem(nullptr, nullptr, nullptr, 5, "t", nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(0x80000000u, list.storeChannelItem(nullptr, nullptr, "XX", 5, "t", nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(1u, list.getCount());
}

TEST_F(ConsoleLibraryListTest, ABankReadBackFromDiskRecallsTheSameChannel)
{
    setInput("InputChannel/PEQ/InputLevel", 5, HVariant(std::int32_t{-900}));
    setInput("InputChannel/Label/Name", 5, HVariant("Kick", 17));
    MMSFUNC::ListItemHandle stored;
    {
        MMSFUNC::LibraryList list;
        ASSERT_EQ(0u, open(list));
        ASSERT_EQ(0u, list.storeChannelItem(&stored, nullptr, "CH", 5, "Kick", nullptr, nullptr, nullptr, 0));
    }
    // Clears the target, so that the -900 checked below can only come from the recall.
    setInput("InputChannel/PEQ/InputLevel", 12, HVariant(std::int32_t{0}));

    MMSFUNC::LibraryList again;
    ASSERT_EQ(0u, open(again));
    ASSERT_EQ(1u, again.getCount());
    const MMSFUNC::ListItemHandle found = again.getHandleByIndex(0);
    EXPECT_EQ(found.getName(), stored.getName());
    // Opening the bank lists the file without opening the item. The value read and the recall that
    // follow work all the same, with no explicit open by the caller.
    EXPECT_FALSE(again.isItemOpen(found));
    HVariant name;
    ASSERT_EQ(0u, again.getItemValue(found, "Info/Name", nullptr, 0, &name, 0));
    EXPECT_STREQ(name.toString(), "Kick");
    ASSERT_EQ(0u, again.recallChannelItem(found, "CH", 12, "EQ", 0));
    EXPECT_EQ(inputInt("InputChannel/PEQ/InputLevel", 12), -900);

    // An unreadable ".qzp" file stays an item under its own name and can go.
    QFile junk(QString::fromStdString(bankA + "/junk.qzp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    // The junk file was written after the bank was opened, so the list learns of it only through a
    // rescan.
    ASSERT_EQ(0u, again.rescan());
    ASSERT_EQ(2u, again.getCount());
    MMSFUNC::ListItemHandle junkHandle;
    // The position of an item is not assumed, so the junk file is looked up by name.
    for (std::int32_t i = 0; i < 2; ++i) {
        if (again.getHandleByIndex(i).getName() == "junk.qzp") {
            junkHandle = again.getHandleByIndex(i);
        }
    }
    ASSERT_TRUE(junkHandle.isValid());
    EXPECT_EQ(0x80000000u, again.recallChannelItem(junkHandle, "CH", 12, "EQ", 0));
    // The failed recall must leave the level from the earlier good recall untouched.
    EXPECT_EQ(inputInt("InputChannel/PEQ/InputLevel", 12), -900);
    ASSERT_EQ(0u, again.removeItem(junkHandle));
    // Removing the item deletes its file as well, even though the content could not be read.
    EXPECT_FALSE(junk.exists());
}

TEST_F(ConsoleLibraryListTest, WholeChannelRecallGoesThroughTheLibraryFilter)
{
    // Set before the list is opened, so that the filter starts out with this setting.
    setFilterSetting("Library/QZ/Filter/Name", 1);
    setInput("InputChannel/Fader/Level", 5, HVariant(std::int32_t{-500}));
    setInput("InputChannel/PEQ/InputLevel", 5, HVariant(std::int32_t{-1500}));
    setInput("InputChannel/Fader/Level", 12, HVariant(std::int32_t{-3000}));

    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, open(list));
    MMSFUNC::ListItemHandle stored;
    ASSERT_EQ(0u, list.storeChannelItem(&stored, nullptr, "CH", 5, "Whole", nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(0u, list.recallChannelItem(stored, "CH", 12, "ALL", 0));
    EXPECT_EQ(inputInt("InputChannel/PEQ/InputLevel", 12), -1500);
    // The library filter keeps the target's fader.
    EXPECT_EQ(inputInt("InputChannel/Fader/Level", 12), -3000);
    // A recall marks the target channel with the title of the stored item.
    EXPECT_EQ(inputText("InputChannel/Library/LastRecallPreset/Title", 12), "Whole");

    // The channel contents alone (no filter) carry the fader over.
    MMSFUNC::ChLibraryContentsImplForQZ contents;
    contents.setFieldCollection(&memory);
    ASSERT_EQ(0u, contents.capture(nullptr, "CH", 5, false));
    // Source, target and module are the same as in the recall through the list. The fader now
    // changes from -3000 to -500, so it was the list's filter that held it back.
    ASSERT_EQ(0u, contents.recall(nullptr, "CH", 12, "ALL", nullptr, 0));
    EXPECT_EQ(inputInt("InputChannel/Fader/Level", 12), -500);
    EXPECT_EQ(0u, list.resetFilter());
}

TEST_F(ConsoleLibraryListTest, WithoutTheMakerTheListFallsBackOnWholeFields)
{
    // The maker has to be cleared before the item is created, since that is when the fallback is
    // chosen.
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    MMSFUNC::LibraryItem item;
    ASSERT_EQ(0u, item.create(&memory, bankA.c_str()));
    HVariant value;
    // The whole-field item has no item information.
    EXPECT_EQ(0x80000000u, item.getValue("Info/Title", nullptr, 0, &value, 0));

    // Installing the rules again brings the item information back for an item created afterwards.
    MMSFUNC::installLibraryRulesForQZ();
    MMSFUNC::LibraryItem console;
    ASSERT_EQ(0u, console.create(&memory, bankA.c_str()));
    EXPECT_EQ(0u, console.getValue("Info/Title", nullptr, 0, &value, 0));
    // An item can be created once; a repeat is refused even with the same arguments.
    EXPECT_EQ(0x80000000u, console.create(&memory, bankA.c_str()));
}

// What a whole-channel recall from the library does with the head amp of
// the target's input port and with its digital gain. The library screen's
// "HA" check box shows its ticked face while "Library/QZ/Filter/HA" is 0:
// ticked, the target keeps its own head amp and digital gain; unticked (1),
// the stored ones come over. "HAControl/On" keeps every expansion-slot head
// amp whatever the check box says. CH Copy and Paste has no such setting.
TEST_F(ConsoleLibraryListTest, HeadAmpTravelsOnlyWhileTheHaBoxIsUnticked)
{
    // Stored and own values are four different numbers, so each check tells which channel, and
    // which of the two gains, a result came from.
    constexpr std::int32_t kStoredGain = 500;  // +5 dB
    constexpr std::int32_t kStoredInput = -300;
    constexpr std::int32_t kOwnGain = -200;
    constexpr std::int32_t kOwnInput = 100;
    struct Row {
        const char* name;
        std::uint32_t haAtOpen;    // "Library/QZ/Filter/HA" when the bank opens
        std::uint32_t haAtRecall;  // ... and at the recall (the filter is reset in between)
        std::uint32_t haControl;   // "HAControl/On"
        std::int32_t patch;        // "InputChannel/Patch/Select": 0 built-in input, 2 slot input
        std::int32_t partner;      // input paired with the target (index 4), -1 none
        bool gainTravels;
        bool inputTravels;
    };
    // Two conditions act on the head amp, but only the box acts on the digital gain. With the box
    // at 1, a slot input and HA control on, the target takes -300 as digital gain but keeps its
    // head amp at -200; with HA control off, the head amp becomes 500 too.
    const Row rows[] = {
        {"unticked: the stored gain comes over", 1, 1, 1, 0, -1, true, true},
        {"ticked: the target keeps its gain", 0, 0, 1, 0, -1, false, false},
        {"unticked after the bank opened", 0, 1, 1, 0, -1, true, true},
        {"ticked after the bank opened", 1, 0, 1, 0, -1, false, false},
        {"unticked into a pair: both channels take it", 1, 1, 1, 0, 5, true, true},
        {"ticked into a pair: both keep theirs", 0, 0, 1, 0, 5, false, false},
        {"unticked, slot input under HA control", 1, 1, 1, 2, -1, false, true},
        {"unticked, slot input without HA control", 1, 1, 0, 2, -1, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from fresh fields, so pairings and gains of the row before cannot leak
        // in. The bank folder is still shared by all rows.
        ProjectConfigTest::RealMemory fresh;
        ASSERT_TRUE(fresh.ok);
        // The gain belongs to the port, not the channel, so its path depends on the kind of input
        // the row patches.
        const char* headAmp = row.patch == 2 ? "Slot/InputPort/HeadAmp/Gain" : "BuiltIn/InputPort/HeadAmp/Gain";
        // ASSERT macros need a void function, and a failure leaves only the lambda, not the row.
        const auto setMixing = [&](const char* path, std::int32_t channel, const HVariant& value) {
            ASSERT_FALSE(hlib_failed(fresh.set(kMixing, path, {channel, 0, 0, 0}, value))) << path;
        };
        const auto setSetup = [&](const char* path, std::uint32_t value) {
            ASSERT_FALSE(hlib_failed(fresh.set(kSetup, path, {0, 0, 0}, HVariant(value)))) << path;
        };
        // Input channel n reads input port n of the row's kind.
        const auto setChannel = [&](std::int32_t channel, std::int32_t gain, std::int32_t input) {
            setMixing("InputChannel/Patch/Select", channel, HVariant(row.patch));
            // The channel number is the second index here, unlike in the channel paths, where it
            // comes first.
            ASSERT_FALSE(hlib_failed(fresh.set(kProcessing, headAmp, {0, channel, 0, 0}, HVariant(gain))));
            setMixing("InputChannel/Input/Gain", channel, HVariant(input));
        };
        const auto gainOf = [&](std::int32_t channel) {
            // Reads the port by channel number, which holds only because setChannel gives both the
            // same number.
            return fresh.get(kProcessing, headAmp, {0, channel, 0, 0}).toInt();
        };
        // CH 4 (index 3) is stored; CH 5 (index 4), with its partner, receives it.
        setChannel(3, kStoredGain, kStoredInput);
        // A control value that no head amp setting holds back: it must arrive in every row,
        // proving that the recall took place even where both gains stay.
        setMixing("InputChannel/PEQ/InputLevel", 3, HVariant(std::int32_t{-1200}));
        std::vector<std::int32_t> targets{4};
        if (row.partner >= 0) {
            // The pair is marked with 128 on the target and 1 on its partner, as in the rows with
            // partner 5.
            setMixing("InputChannel/Signal/Relation", 4, HVariant(std::uint32_t{128}));
            setMixing("InputChannel/Signal/Relation", row.partner, HVariant(std::uint32_t{1}));
            targets.push_back(row.partner);
        }
        for (std::int32_t target : targets) {
            setChannel(target, kOwnGain, kOwnInput);
        }
        setSetup("HAControl/On", row.haControl);
        // Written before the list is initialised, because the filter takes up its settings then
        // and again at resetFilter.
        setSetup("Library/QZ/Filter/HA", row.haAtOpen);

        MMSFUNC::LibraryList list;
        ASSERT_EQ(0u, list.initialize("BankA", &fresh, bankA.c_str(), 1000, &log));
        MMSFUNC::ListItemHandle stored;
        ASSERT_EQ(0u, list.storeChannelItem(&stored, nullptr, "CH", 3, "Gain", nullptr, nullptr, nullptr, 0));
        if (row.haAtRecall != row.haAtOpen) {
            // What the device-control thread does when a library setting changes.
            setSetup("Library/QZ/Filter/HA", row.haAtRecall);
            ASSERT_EQ(0u, list.resetFilter());
        }
        // Only index 4 is named. In the paired rows the recall itself has to reach index 5.
        ASSERT_EQ(0u, list.recallChannelItem(stored, "CH", 4, "ALL", 0));
        for (std::int32_t target : targets) {
            SCOPED_TRACE("target index " + std::to_string(target));
            EXPECT_EQ(fresh.get(kMixing, "InputChannel/PEQ/InputLevel", {target, 0, 0, 0}).toInt(), -1200);
            EXPECT_EQ(gainOf(target), row.gainTravels ? kStoredGain : kOwnGain);
            EXPECT_EQ(fresh.get(kMixing, "InputChannel/Input/Gain", {target, 0, 0, 0}).toInt(),
                      row.inputTravels ? kStoredInput : kOwnInput);
        }
        // The source's own port must keep its gain, whatever the target did.
        EXPECT_EQ(gainOf(3), kStoredGain);
        // Empties the shared bank folder, so the next row's list does not find this row's preset.
        ASSERT_EQ(0u, list.removeItem(stored));
    }
}

}  // namespace
