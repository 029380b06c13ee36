/*
 * Runs fader banks and the DCA member list against real memory fields loaded from the descriptor
 * files. BankMemory builds the fields, the GUI-side models and the joined collection. A test
 * writes a parameter through it, calls deliver so that the observers get their notices, and then
 * looks at strips, memory values or callback counts. The DCA list needs an update after the
 * delivery, because notices only mark it dirty. The list and the product model belong to the whole
 * process, so each test has to leave both as the next one expects them.
 */
#include "faderbank_AbstractFaderBank.h"
#include "faderbank_DCAChList.h"

#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"

#include "ModelCore.h"
#include "ModelCoreCollection.h"
#include "ThreadRepository.h"
#include "devctrl_MMSMutex.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "zv_source_dir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using FaderBank::AbstractFaderBank;
using FaderBank::DCAChList;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;

// The "Mixing" and "ConsoleSetup" fields of one model, published in the
// field list, with GUI-side models over both joined in one collection.
class BankMemory {
public:
    // The model text picks the descriptor folder and code sets the process-wide product model, so
    // both must name the same model. A constructor returns nothing, so the codes of the steps
    // after setModel are OR-ed into result, which the caller has to check before using the object.
    BankMemory(const char* model, std::uint32_t code)
    {
        (void)ZorvanProductInfo::getInstance().setModel(code);
        result |= m_os.result();
        const std::string dir = zvDescriptorDir(model);
        // Positions in the field list, used again as slots of m_fields and of the table registered
        // below: 0 is Mixing and 15 is ConsoleSetup.
        const std::uint32_t indices[2] = {0, 15};
        for (std::uint32_t index : indices) {
            const char* name = MMSFUNC::FieldCollectionForQZ().getFieldInfo(index)->name;
            const std::string file = std::string("mms_") + name + ".xml";
            // Both fields share one lock. m_lock is declared before m_fields, so it still exists
            // while the fields are destroyed.
            m_fields[index] = std::make_unique<MMS::Field>(nullptr, &m_lock);
            // The lengths given to the loader count the terminating zero: "Mixing" gives 7, and
            // the file name "mms_Mixing.xml" gives 14 + 1 = 15.
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            result |= MMS::loadDefinitionFile(m_fields[index].get(), name, n, name, n, dir.c_str(),
                                              static_cast<std::uint32_t>(dir.size() + 1), file.c_str(),
                                              static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START);
        }
        // The slot number is the field's position in the list, so the sixteen fields that are not
        // loaded stay null instead of the two loaded ones moving together.
        MMS::Field* table[18] = {};
        table[0] = m_fields[0].get();
        table[15] = m_fields[15].get();
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
        // The GUI models' task: its change marks feed processChanges.
        result |= m_fields[0]->addTask(0, 0x40000001u, 1, false);
        // Both fields need the task under the same id that the two models below are constructed
        // with.
        result |= m_fields[15]->addTask(0, 0x40000001u, 1, false);
        mixing = std::make_unique<ModelFramework::ModelCore>(m_fields[0].get(), true, "Mixing", 0x40000001u);
        setup = std::make_unique<ModelFramework::ModelCore>(m_fields[15].get(), true, "ConsoleSetup", 0x40000001u);
        // A path is added before the model that is attached under it.
        result |= collection.addPath("/Mixing");
        result |= collection.addPath("/ConsoleSetup");
        result |= collection.addCore(mixing.get(), "/Mixing");
        result |= collection.addCore(setup.get(), "/ConsoleSetup");
    }
    // Undoes the constructor in reverse: the models leave the collection before they are
    // destroyed, and they are destroyed before the fields they were built on. The last step sets
    // the process-wide model back to QZ6 for whichever test comes next.
    ~BankMemory()
    {
        (void)collection.removeCore(setup.get());
        (void)collection.removeCore(mixing.get());
        setup.reset();
        mixing.reset();
        // The table handed over holds raw pointers to the fields. They are freed after this body,
        // with the members, so the registration is withdrawn first.
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6);
    }
    BankMemory(const BankMemory&) = delete;
    BankMemory& operator=(const BankMemory&) = delete;

    // An address that cannot be parsed is returned as an error before anything is written. The
    // writer number travels with the change; the default 0 stands for a user's action in these
    // tests, and the console link uses numbers from 224 up.
    HResult write(const char* address, const HVariant& value, unsigned writer = 0)
    {
        std::uint32_t indices[16] = {};
        HResult r = collection.parseAddress(indices, 16, address, static_cast<unsigned>(std::strlen(address)));
        if (hlib_failed(r)) {
            return r;
        }
        r = collection.setValue(indices, 16, value, writer);
        // Any code that is not a failure becomes 0, so that the tests can compare with exactly 0.
        return hlib_failed(r) ? r : 0;
    }
    // Neither the parse result nor err is passed on, so this is for addresses known to exist, such
    // as those written before.
    std::uint32_t read(const char* address)
    {
        std::uint32_t indices[16] = {};
        (void)collection.parseAddress(indices, 16, address, static_cast<unsigned>(std::strlen(address)));
        HResult err = 0;
        return static_cast<std::uint32_t>(collection.getValue(indices, 16, false, nullptr, &err).toInt());
    }
    // Delivers the changes to the observers, as the GUI's timer does.
    void deliver()
    {
        mixing->processChanges();
        setup->processChanges();
    }

    // Collects the bits of every construction step, so a single step with a nonzero code leaves it
    // nonzero.
    HResult result = 0;
    ModelFramework::ModelCoreCollection collection;
    std::unique_ptr<ModelFramework::ModelCore> mixing;
    std::unique_ptr<ModelFramework::ModelCore> setup;

private:
    // Declared ahead of the lock and the fields: it is constructed before them and destroyed after
    // them.
    TMS::TMSInitializer m_os;
    DeviceControl::MMSMutex m_lock;
    std::unique_ptr<MMS::Field> m_fields[18];
};

// A bank with one row per model slot (0 QZ-RACK, 1 QZ6, 2 QZ4, 3 QZ2); rows
// decides how many of them exist.
class TestBank : public AbstractFaderBank {
public:
    // The tables are static, so they outlive every bank built on them.
    static const FaderBank::DefaultChannelTable* tables()
    {
        static const ZorvanChInfo kStrips[] = {
            ZorvanChInfo(ZorvanChInfo::kStIn, 0), ZorvanChInfo(ZorvanChInfo::kInput, 0),
            ZorvanChInfo(ZorvanChInfo::kMix, 0), ZorvanChInfo(ZorvanChInfo::kStereo, 0)};
        // The rows share one strip array and differ only in how much of it they use: QZ-RACK sees
        // StIn and Input, QZ4 also Mix, and QZ6 and QZ2 all four strips.
        static const FaderBank::DefaultChannelTable kRows[4] = {{kStrips, 2}, {kStrips, 4}, {kStrips, 3}, {kStrips, 4}};
        return kRows;
    }
    TestBank(std::int32_t bankId, std::uint32_t rows) : AbstractFaderBank(bankId, tables(), rows, false) {}
    // Asks the bank anew at each call and returns copies, so a result kept from before a change
    // can be compared with a later one.
    std::vector<ZorvanChInfo> strips()
    {
        std::vector<ZorvanChInfo> out;
        for (std::uint32_t i = 0; i < getCount(); ++i) {
            ZorvanChInfo channel;
            (void)getChannel(&channel, i);
            out.push_back(channel);
        }
        return out;
    }
};

// The memory is a member, so it exists before SetUp and until after TearDown. The list therefore
// lets go of the collection while the collection is still alive.
class FaderBankTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, memory.result);
        DCAChList::getInstance().resetForTest();
    }
    // The list outlives the fixture and would otherwise keep pointers to the destroyed collection
    // and to callbacks on a test's stack.
    void TearDown() override { DCAChList::getInstance().resetForTest(); }

    BankMemory memory{"QZ6", ZorvanProductInfo::kModelQZ6};
};

// The row is looked up with the current model, not the one at construction: threeRows is built
// under QZ2, has no strips there, and shows two once the model is QZ-RACK.
TEST_F(FaderBankTest, DefaultTableRowFollowsTheModel)
{
    TestBank bank(0, 4);
    EXPECT_EQ(4u, bank.getCount());
    ZorvanChInfo beyond;
    // An index past the last strip is no error: the call succeeds and the channel has kind kNone.
    EXPECT_EQ(0u, bank.getChannel(&beyond, 9));
    EXPECT_EQ(ZorvanChInfo::kNone, beyond.getKind());
    {
        ASSERT_EQ(0u, ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ2));
        TestBank threeRows(0, 3);
        // QZ2 uses slot 3, but with three rows only slots 0 to 2 exist, so the bank is empty.
        EXPECT_EQ(0u, threeRows.getCount());
        EXPECT_TRUE(threeRows.strips().empty());
        ASSERT_EQ(0u, ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZRack));
        EXPECT_EQ(2u, threeRows.getCount());
        ASSERT_EQ(0u, ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6));
    }
    // Values that name no bank fall back to bank 0: 5 is kept, while 6 and -1 give 0.
    EXPECT_EQ(0, FaderBank::bankFromValue(6));
    EXPECT_EQ(5, FaderBank::bankFromValue(5));
    EXPECT_EQ(0, FaderBank::bankFromValue(-1));
}

// A stereo pair shares one strip. Selecting the other side swaps the channel shown on that strip,
// here StIn on strip 0 and Stereo on strip 3.
TEST_F(FaderBankTest, StereoSideFollowsTheSelectedChannel)
{
    TestBank bank(0, 4);
    EXPECT_TRUE(bank.selectChannel(ZorvanChInfo(ZorvanChInfo::kStIn, 1)));
    EXPECT_TRUE(bank.strips()[0] == ZorvanChInfo(ZorvanChInfo::kStIn, 1));
    // The only Input strip holds index 0, so Input 5 has no place in this bank and the answer is
    // false.
    EXPECT_FALSE(bank.selectChannel(ZorvanChInfo(ZorvanChInfo::kInput, 5)));
    EXPECT_TRUE(bank.selectChannel(ZorvanChInfo(ZorvanChInfo::kStIn, 0)));
    EXPECT_TRUE(bank.strips()[0] == ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    EXPECT_TRUE(bank.selectChannel(ZorvanChInfo(ZorvanChInfo::kStereo, 1)));
    EXPECT_TRUE(bank.strips()[3] == ZorvanChInfo(ZorvanChInfo::kStereo, 1));
}

TEST_F(FaderBankTest, TargetBusPutsItsChannelOnTheLastStrip)
{
    TestBank bank(0, 4);
    struct Row {
        std::int32_t bus;
        std::int32_t kind;
        std::int32_t index;
    };
    // Buses 1 to 8 give kind 9 with index bus - 1, so 8 gives 7. Buses 9 to 14 give kind 10 with
    // index (bus - 9) * 2, so 10 gives 2 and 14 gives 10. Bus 0 has a kind of its own, and 15 and
    // 16 lie past the end and give kind 0 with index -1.
    for (const Row& row : {Row{0, 13, 0}, Row{1, 9, 0}, Row{8, 9, 7}, Row{9, 10, 0}, Row{10, 10, 2}, Row{14, 10, 10},
                           Row{15, 0, -1}, Row{16, 0, -1}}) {
        SCOPED_TRACE(row.bus);
        EXPECT_EQ(0u, bank.onSendsOnFaderTargetBusChanged(row.bus));
        // The table puts Stereo 0 on this strip; the target bus replaces it.
        EXPECT_TRUE(bank.strips().back() == ZorvanChInfo(row.kind, row.index));
    }
    // Through the memory: the selected bank reacts to the target bus.
    ASSERT_EQ(0u, bank.setModelDataCollection(&memory.collection));
    ASSERT_EQ(0u, memory.write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(std::uint32_t{10})));
    memory.deliver();
    EXPECT_TRUE(bank.strips().back() == ZorvanChInfo(ZorvanChInfo::kStMix, 2));
    // The getter returns the bus number as written, 10, and not the channel index 2 derived from
    // it.
    EXPECT_EQ(10, bank.getSendsOnFaderTargetBus());
}

TEST_F(FaderBankTest, MemorizedSelectionIsRestoredAndTheBanksOwnWriteIsNotRememberedAgain)
{
    // The output bank is bank 2, so its remembered channel lives in the slot FaderBank:0/Bank:2
    // used below.
    TestBank output(AbstractFaderBank::kBankOutput, 4);
    ASSERT_EQ(0u, output.setModelDataCollection(&memory.collection));
    ASSERT_EQ(0u, memory.write("/ConsoleSetup/Preference:0/FaderBank:0/MemorizeSel:0", HVariant(std::uint32_t{1})));
    const std::uint32_t mix3 = ZorvanChInfo(ZorvanChInfo::kMix, 3).encode();
    ASSERT_EQ(0u, memory.write("/ConsoleSetup/FaderBank:0/Bank:2/SelectedCH:0", HVariant(mix3)));
    memory.deliver();
    EXPECT_TRUE(output.isMemorizeSelOn());

    ASSERT_EQ(0u, output.selectBank(AbstractFaderBank::kBankOutput));
    EXPECT_EQ(2, output.getSelectedBank());
    memory.deliver();  // the bank writes its remembered channel (reason 17)
    EXPECT_EQ(mix3, memory.read("/ConsoleSetup/Common:0/SelectedCH:0"));
    // Change the remembered slot behind the bank's back: the bank's own write
    // must not overwrite it when its notice arrives.
    const std::uint32_t mix5 = ZorvanChInfo(ZorvanChInfo::kMix, 5).encode();
    ASSERT_EQ(0u, memory.write("/ConsoleSetup/FaderBank:0/Bank:2/SelectedCH:0", HVariant(mix5)));
    // Were the bank's own write of mix 3 remembered, the slot would go back from mix 5 to mix 3
    // here.
    memory.deliver();
    EXPECT_EQ(mix5, memory.read("/ConsoleSetup/FaderBank:0/Bank:2/SelectedCH:0"));
    // A user's selection is remembered.
    const std::uint32_t mix6 = ZorvanChInfo(ZorvanChInfo::kMix, 6).encode();
    ASSERT_EQ(0u, memory.write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(mix6)));
    memory.deliver();
    EXPECT_EQ(mix6, memory.read("/ConsoleSetup/FaderBank:0/Bank:2/SelectedCH:0"));
    // One that came over the console link (its writers from 224 up: a
    // synchronisation writes 240) is the console's to remember: the bank's
    // memory stays as the console sent it.
    const std::uint32_t mix7 = ZorvanChInfo(ZorvanChInfo::kMix, 7).encode();
    // 224 is the lowest number that counts as the console. The two writes carry different
    // channels, mix 7 and then mix 3, so that each one really changes SelectedCH, and neither
    // equals the mix 6 that must stay in the slot.
    for (const unsigned writer : {240u, 224u}) {
        SCOPED_TRACE(writer);
        ASSERT_EQ(0u, memory.write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(writer == 240u ? mix7 : mix3),
                                   writer));
        memory.deliver();
        EXPECT_EQ(mix6, memory.read("/ConsoleSetup/FaderBank:0/Bank:2/SelectedCH:0"));
    }
}

// Two banks observe the same collection. The selected bank is not written, and of the two only the
// first input bank follows the selection.
TEST_F(FaderBankTest, OnlyTheSelectedBankReactsAndADCAChangesNothingInTheInputBank)
{
    TestBank input(AbstractFaderBank::kBankInput1, 4);
    TestBank other(AbstractFaderBank::kBankInput2, 4);
    ASSERT_EQ(0u, input.setModelDataCollection(&memory.collection));
    ASSERT_EQ(0u, other.setModelDataCollection(&memory.collection));
    ASSERT_EQ(0u, memory.write("/ConsoleSetup/Common:0/SelectedCH:0",
                               HVariant(ZorvanChInfo(ZorvanChInfo::kStIn, 1).encode())));
    memory.deliver();
    EXPECT_TRUE(input.strips()[0] == ZorvanChInfo(ZorvanChInfo::kStIn, 1));
    EXPECT_TRUE(other.strips()[0] == ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    // These are copies, so the comparison below sees the strips as they were before the DCA was
    // selected.
    const std::vector<ZorvanChInfo> before = input.strips();
    // No strip of this bank can show a DCA, so the strips must stay, yet the selection still has
    // to reach the bank's remembered slot.
    ASSERT_EQ(0u, memory.write("/ConsoleSetup/Common:0/SelectedCH:0",
                               HVariant(ZorvanChInfo(ZorvanChInfo::kDCA, 2).encode())));
    memory.deliver();
    EXPECT_EQ(before.size(), input.strips().size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(before[i] == input.strips()[i]) << i;
    }
    // The remembered channel of bank 0 follows the user's selection.
    EXPECT_EQ(ZorvanChInfo(ZorvanChInfo::kDCA, 2).encode(),
              memory.read("/ConsoleSetup/FaderBank:0/Bank:0/SelectedCH:0"));
}

// A plain counter is enough, because the tests that use it bind and update the list in their own
// thread.
class RecordingDataCallback : public DCAChList::IDataChangeCallback {
public:
    HResult onDCAMembersChanged() override
    {
        ++calls;
        return 0;
    }
    int calls = 0;
};

TEST_F(FaderBankTest, DCAMembersFromTheAssignParameters)
{
    DCAChList& list = DCAChList::getInstance();
    RecordingDataCallback data;
    ASSERT_EQ(0u, list.addDataChangeCallback(&data));
    // A callback can be registered once only. The second try and a null pointer both give
    // 0x80000000 and leave the first registration in place.
    EXPECT_EQ(0x80000000u, list.addDataChangeCallback(&data));
    EXPECT_EQ(0x80000000u, list.addDataChangeCallback(nullptr));
    ASSERT_EQ(0u, list.setModelDataCollection(&memory.collection));
    // Refused even for the same collection: the one set before has to be released first.
    EXPECT_EQ(0x80000000u, list.setModelDataCollection(&memory.collection));
    const int afterBind = data.calls;
    // Binding rebuilds the lists and so calls back at least once. The exact number is left open,
    // and later checks count from afterBind.
    EXPECT_GE(afterBind, 1);

    ASSERT_EQ(0u, memory.write("/Mixing/InputChannel:4/DCAGroup:2/Assign:0", HVariant(std::uint32_t{1})));
    ASSERT_EQ(0u, memory.write("/Mixing/InputChannel:4/DCAGroup:5/Assign:0", HVariant(std::uint32_t{1})));
    // Input channels from 32 up form the second block, so 33 has to appear as Input2 with index 33
    // - 32 = 1.
    ASSERT_EQ(0u, memory.write("/Mixing/InputChannel:33/DCAGroup:2/Assign:0", HVariant(std::uint32_t{1})));
    // StIn 3 is assigned to DCA 0 and must add nothing, while StIn 2, assigned to DCA 1 on the
    // next line, must show up there.
    ASSERT_EQ(0u, memory.write("/Mixing/StInChannel:3/DCAGroup:0/Assign:0", HVariant(std::uint32_t{1})));
    ASSERT_EQ(0u, memory.write("/Mixing/StInChannel:2/DCAGroup:1/Assign:0", HVariant(std::uint32_t{1})));
    ASSERT_EQ(0u, memory.write("/Mixing/FxRtnChannel:0/DCAGroup:2/Assign:0", HVariant(std::uint32_t{1})));
    memory.deliver();  // the node notices mark the list dirty
    // Zero is also a check on the thread: update fails in a thread without a task id, even though
    // it has done the rebuild step by then.
    ASSERT_EQ(0u, list.update());
    // Six assigns give one call, since the notices only set the dirty mark and one update does a
    // single rebuild.
    EXPECT_EQ(afterBind + 1, data.calls);

    std::vector<ZorvanChInfo> members;
    list.getMembers(&members, 2);
    ASSERT_EQ(3u, members.size());
    EXPECT_TRUE(members[0] == ZorvanChInfo(ZorvanChInfo::kInput, 4));
    EXPECT_TRUE(members[1] == ZorvanChInfo(ZorvanChInfo::kInput2, 1));
    EXPECT_TRUE(members[2] == ZorvanChInfo(ZorvanChInfo::kFxRtn, 0));
    list.getMembers(&members, 5);
    // The same vector held three members a moment ago: getMembers replaces the content and does
    // not append.
    ASSERT_EQ(1u, members.size());
    EXPECT_TRUE(members[0] == ZorvanChInfo(ZorvanChInfo::kInput, 4));
    list.getMembers(&members, 0);  // index 3's own assign is not read
    EXPECT_TRUE(members.empty());
    list.getMembers(&members, 1);
    ASSERT_EQ(1u, members.size());
    EXPECT_TRUE(members[0] == ZorvanChInfo(ZorvanChInfo::kStIn, 2));
    // The vector still holds StIn 2 at this point, so the check shows that it is emptied for a DCA
    // that has no list.
    list.getMembers(&members, 8);
    EXPECT_TRUE(members.empty());
    // Without a change nothing is rebuilt.
    ASSERT_EQ(0u, list.update());
    EXPECT_EQ(afterBind + 1, data.calls);
    // The callback lives on this test's stack, so it is taken off the list before the test ends.
    // Removing it again finds nothing and fails.
    EXPECT_EQ(0u, list.removeDataChangeCallback(&data));
    EXPECT_EQ(0x80000000u, list.removeDataChangeCallback(&data));
}

// A GUI system that goes away hands its collection back; the next one sets
// its own, and the old one's changes no longer reach the list.
TEST_F(FaderBankTest, AReleasedCollectionIsNoLongerObservedAndTheNextCanBeSet)
{
    DCAChList& list = DCAChList::getInstance();
    RecordingDataCallback data;
    ASSERT_EQ(0u, list.addDataChangeCallback(&data));
    ASSERT_EQ(0u, list.setModelDataCollection(&memory.collection));
    ASSERT_EQ(0u, list.update());
    // A collection that was never set: releasing it must fail and leave the bound one in place.
    ModelFramework::ModelCoreCollection other;
    EXPECT_EQ(0x80000000u, list.releaseModelDataCollection(&other));
    EXPECT_EQ(0x80000000u, list.releaseModelDataCollection(nullptr));
    ASSERT_EQ(0u, list.releaseModelDataCollection(&memory.collection));
    EXPECT_EQ(0x80000000u, list.releaseModelDataCollection(&memory.collection));

    // Released: dirty once more, then the old collection's notices mark nothing.
    ASSERT_EQ(0u, list.update());
    // Releasing marks the lists dirty, so the update above has already rebuilt once. Counting
    // starts here to leave that call out.
    const int afterRelease = data.calls;
    ASSERT_EQ(0u, memory.write("/Mixing/InputChannel:4/DCAGroup:2/Assign:0", HVariant(std::uint32_t{1})));
    memory.deliver();
    ASSERT_EQ(0u, list.update());
    EXPECT_EQ(afterRelease, data.calls);

    // The next GUI system binds (here the same memory again) and is observed.
    ASSERT_EQ(0u, list.setModelDataCollection(&memory.collection));
    // Channel 4 was assigned while nothing was observed. It is found because binding rebuilds from
    // the current values and does not depend on notices.
    std::vector<ZorvanChInfo> members;
    list.getMembers(&members, 2);
    ASSERT_EQ(1u, members.size());
    EXPECT_TRUE(members[0] == ZorvanChInfo(ZorvanChInfo::kInput, 4));
    ASSERT_EQ(0u, memory.write("/Mixing/InputChannel:5/DCAGroup:2/Assign:0", HVariant(std::uint32_t{1})));
    memory.deliver();
    // Taken after the delivery, so the one further call must come from update itself.
    const int beforeChange = data.calls;
    ASSERT_EQ(0u, list.update());
    EXPECT_EQ(beforeChange + 1, data.calls);
    EXPECT_EQ(0u, list.removeDataChangeCallback(&data));
}

// A plain test without the fixture, because it needs a memory of the QZ2 model. It therefore
// resets the list itself at both ends.
TEST(DCAChListModels, TheSecondInputBlockAddsNothingOnQZ2)
{
    BankMemory memory("QZ2", ZorvanProductInfo::kModelQZ2);
    ASSERT_EQ(0u, memory.result);
    DCAChList& list = DCAChList::getInstance();
    list.resetForTest();
    // The first and the last channel of the first input block, which runs from 0 to 31.
    for (std::uint32_t ch : {0u, 31u}) {
        ASSERT_EQ(0u, memory.write(("/Mixing/InputChannel:" + std::to_string(ch) + "/DCAGroup:3/Assign:0").c_str(),
                                   HVariant(std::uint32_t{1})));
    }
    // No collection is bound in this test, so no notice marks the list; it has to be marked by
    // hand for the rebuild to happen.
    ASSERT_EQ(0u, list.setDirty());
    ASSERT_EQ(0u, list.update());
    std::vector<ZorvanChInfo> members;
    list.getMembers(&members, 3);
    ASSERT_EQ(2u, members.size());
    EXPECT_TRUE(members[1] == ZorvanChInfo(ZorvanChInfo::kInput, 31));
    for (const ZorvanChInfo& member : members) {
        EXPECT_NE(ZorvanChInfo::kInput2, member.getKind());
    }
    list.resetForTest();
}

// Thread A appends to the record while the test's thread asks for the count, hence the lock.
class RecordingBankCallback : public DCAChList::IFaderBankChangedCallback {
public:
    HResult onFaderBankChanged(std::int32_t bank) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        banks.push_back(bank);
        return 0;
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return banks.size();
    }
    // Read directly only after the thread that fills it has been joined; until then count() is the
    // way in.
    std::vector<std::int32_t> banks;

private:
    std::mutex m_lock;
};

// Each thread's bank callbacks are called only by an update in that thread.
TEST_F(FaderBankTest, ABankCallbackRunsOnlyInTheThreadThatRegisteredIt)
{
    DCAChList& list = DCAChList::getInstance();
    ASSERT_EQ(0u, memory.write("/ConsoleSetup/FaderBank:0/SelectedBank:0", HVariant(std::uint32_t{3})));
    // The promises fix the order: A registers, B marks and updates, then A updates and reports its
    // count.
    RecordingBankCallback inA;
    std::promise<void> registered;
    std::promise<void> markedByB;
    std::promise<std::size_t> callsInA;
    std::thread a([&] {
        if (hlib_failed(list.addFaderBankChangedCallback(&inA))) {
            registered.set_value();
            // 99 can never match the expected 1, so a failed registration fails the test without
            // leaving it to wait for a result.
            callsInA.set_value(99);
            return;
        }
        registered.set_value();
        markedByB.get_future().wait();
        const std::size_t before = inA.count();
        (void)list.update();
        // Packs both counts into one number: 0 before and 1 after give 1, while a call made too
        // early by B's update would give at least 11.
        callsInA.set_value(before * 10 + inA.count());
    });
    // Marking reaches only callbacks registered already, so B must not go on before A has
    // registered.
    registered.get_future().wait();
    EXPECT_EQ(0x80000000u, list.addFaderBankChangedCallback(&inA));  // registered already
    ASSERT_EQ(0u, list.markAllFaderBankChanged());
    ASSERT_EQ(0u, list.update());  // thread B: A's callback stays pending
    EXPECT_EQ(0u, inA.count());
    markedByB.set_value();
    std::future<std::size_t> result = callsInA.get_future();
    ASSERT_EQ(std::future_status::ready, result.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(1u, result.get());  // none before A's update, one after
    a.join();
    ASSERT_EQ(1u, inA.banks.size());
    // SelectedBank was written at the start and never delivered: the callback gets the bank that
    // is in memory when it is called.
    EXPECT_EQ(3, inA.banks[0]);
    // Removal works from another thread than the one that registered, here even after that thread
    // has ended.
    EXPECT_EQ(0u, list.removeFaderBankChangedCallback(&inA));
    EXPECT_EQ(0x80000000u, list.removeFaderBankChangedCallback(&inA));
}

}  // namespace
