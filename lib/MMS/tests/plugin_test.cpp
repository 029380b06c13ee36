/*
 * Checks how a link plug-in takes part in a write. The field stores the value and calls the
 * plug-in with the new and the previous one; the plug-in writes the partner channel through the
 * context it was handed and answers 1 to take the change over or 0 to leave it. A counting lock
 * and a recording trigger show what happens around that pass. The last test sends the same writes
 * to two fields, one plug-in taking value objects and the other whole numbers, and expects them to
 * agree. Plug-ins have to be registered before the field starts.
 */
#include "mms_ElementHandle.h"
#include "mms_test_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using MmsTest::i32;

// The tests address elements by their place in this text: InCh is id 0, and within it Fader is 0
// and Solo is 1. A new parameter put before them would shift the ids.
const char* const kPairXml =
    "<function name=\"Mixing\"><collections>"
    "<collection name=\"InCh\" arraysize=\"2\">"
    "<parameter name=\"Fader\" type=\"int16_t\"><minimum>-100</minimum><maximum>10</maximum><default>0</default>"
    "</parameter>"
    "<parameter name=\"Solo\" type=\"bit\"><default>0</default></parameter>"
    "</collection>"
    "</collections></function>";

// Counts lock levels per thread so a plug-in can see what its caller holds.
class CountingMutex : public MMS::IMutex {
public:
    // The comma operator lets each method count and still return 0. Nothing blocks and the
    // counters are plain ints, so a test with this lock has to stay on one thread.
    HResult lockShared() override { return ++shared, 0; }
    HResult unlockShared() override { return --shared, 0; }
    HResult reservedShared() override { return 0; }
    HResult lockExclusive() override { return ++exclusive, ++exclusiveTaken, 0; }
    HResult unlockExclusive() override { return --exclusive, 0; }
    HResult reservedExclusive() override { return 0; }
    HResult lockControl() override { return ++control, 0; }
    HResult unlockControl() override { return --control, 0; }
    HResult reservedControl() override { return 0; }
    int shared = 0;
    int exclusive = 0;
    int control = 0;
    // Only ever goes up, so it tells how often the exclusive level was taken, while exclusive
    // tells how deep it is held now.
    int exclusiveTaken = 0;
};

// Stereo pair: a change of Fader in one element is copied into the other.
class PairPlugin : public MMS::BasedPlugin {
public:
    explicit PairPlugin(CountingMutex* lock) : m_lock(lock) {}
    // The field works on the plug-in's own table and writes resolved and depth into it, so the
    // table has to live as long as the plug-in is attached, and the count has to match its size.
    HResult getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count) override
    {
        *table = m_table;
        *count = 3;
        return 0;
    }
    HResult onChangeLinkedValue(const HVariant& newValue, const HVariant& previousValue, std::uint32_t elementIndex,
                                const std::uint32_t* ids, const std::uint32_t* /*indices*/, std::uint32_t count,
                                MMS::ILinkReason* reason, MMS::MMS_PLUGIN_STRUCT* context) override
    {
        // Counted before the check for the fader, so that a write to Solo shows up as a call too.
        ++calls;
        // Looks at the lock from inside the call; after the write has returned the level is back
        // at 0 and would tell nothing.
        exclusiveHeld = m_lock != nullptr && m_lock->exclusive > 0;
        lastNew = newValue.toInt();
        lastPrevious = previousValue.toInt();
        newType = newValue.getType();
        previousType = previousValue.getType();
        hadReason = reason != nullptr;
        // The ids start below the collection the plug-in is registered at, so one level with id 0
        // is the Fader. The link table does not keep other parameters away: a change of Solo
        // arrives here with id 1.
        if (count != 1 || ids[0] != 0) {
            return 0;  // only the fader is linked
        }
        // Fader is not an array, so its own index is 0; the channel is given apart from it as the
        // element index.
        const std::uint32_t partnerIndex[1] = {0};
        // elementIndex ^ 1 swaps 0 and 1. Handing on the context makes this store part of the
        // running write, and its result is then found in context->result.
        const HResult r = getField()->setValue(newValue, elementIndex ^ 1u, ids, partnerIndex, 1, context);
        partnerResult = context->result;
        // A failure goes back as it is; 1 says that the plug-in took the change over, which adds
        // 0x800 to the result of the write.
        return hlib_failed(r) ? r : 1;
    }
    int calls = 0;
    bool exclusiveHeld = false;
    bool hadReason = false;
    std::int32_t lastNew = 0;
    std::int32_t lastPrevious = 0;
    HVariant::Type newType = HVariant::Empty;
    HVariant::Type previousType = HVariant::Empty;
    HResult partnerResult = 0;
    // Only "Fader" exists below InCh. The other two entries stay unresolved, and one that resolves
    // is enough for the registration.
    MMS::LinkTableEntry m_table[3] = {
        {"Nope", {}, 0, false}, {"Fader", {}, 0, false}, {"Missing/Fader", {}, 0, false}};

private:
    // Not owned, and null for plug-ins that do not look at the lock.
    CountingMutex* m_lock;
};

class MmsPluginTest : public ::testing::Test {
protected:
    // The order matters: the link is registered between loading and starting, because a running
    // field refuses it. The length 10000 is more than the text has, so the terminator ends it.
    void SetUp() override
    {
        field.reset(new MMS::Field(&trigger, &lock));
        ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kPairXml, 10000, MMS::LOAD_FINISH));
        ASSERT_EQ(0u, field->registerLinkByPath(&plugin, nullptr, "/Mixing/InCh", 12));
        ASSERT_EQ(0u, field->start(false));
        // The first argument decides about link-pass changes: with 0 a task is told of them, with
        // 1 it is not.
        ASSERT_EQ(0u, field->addTask(0, 7, 1, false));
        ASSERT_EQ(0u, field->addTask(1, 8, 1, false));  // refuses link-pass changes
    }
    CountingMutex lock;
    MmsTest::RecordingTrigger trigger;
    PairPlugin plugin{&lock};
    // Declared last so that it is destroyed first, while the plug-in, trigger and lock it points
    // to still exist.
    std::unique_ptr<MMS::Field> field;
};

TEST_F(MmsPluginTest, RegistrationRules)
{
    EXPECT_TRUE(plugin.m_table[1].resolved);
    EXPECT_FALSE(plugin.m_table[0].resolved);
    EXPECT_FALSE(plugin.m_table[2].resolved);
    // The depth counts levels below the registered collection, so "Fader" under InCh has 1.
    EXPECT_EQ(1u, plugin.m_table[1].depth);
    bool has = false;
    ASSERT_EQ(0u, field->hasLinkByPath(&has, nullptr, "InCh", 4));
    EXPECT_TRUE(has);
    PairPlugin other(nullptr);
    EXPECT_EQ(0x80000004u, field->registerLinkByPath(&other, nullptr, "InCh", 4));  // running field
    // Stopping the field is not enough, as its root still runs and refuses the link with the same
    // code.
    ASSERT_EQ(0u, field->stop());
    EXPECT_EQ(0x80000004u, field->registerLinkByPath(&other, nullptr, "InCh", 4));  // running root
    EXPECT_EQ(0x80000004u, plugin.attach(plugin.getField()));  // already attached

    MMS::Field defined(nullptr, nullptr);
    ASSERT_EQ(0u, MMS::loadDefinitionText(&defined, "F", 2, "Mixing", 7, kPairXml, 10000, MMS::LOAD_FINISH));
    // The refusals above left this plug-in unattached, so it can still be registered at another
    // field.
    ASSERT_EQ(0u, defined.registerLinkByPath(&other, nullptr, "InCh", 4));
    PairPlugin second(nullptr);
    // An element has room for one link, and a second plug-in is refused with a code of its own.
    EXPECT_EQ(0x80000009u, defined.registerLinkByPath(&second, nullptr, "InCh", 4));
    PairPlugin nothingResolves(nullptr);
    // With this change no entry of the table leads anywhere from /Mixing. The registration fails,
    // and the plug-in has to come out of it without a field.
    nothingResolves.m_table[1].path = "Nope2";
    EXPECT_EQ(0x80000002u, defined.registerLinkByPath(&nothingResolves, nullptr, "/Mixing", 7));
    EXPECT_EQ(nullptr, nothingResolves.getField());
    // Unregistering detaches the plug-in as well, and doing it again on the empty slot is no
    // error.
    EXPECT_EQ(0u, defined.unregisterLinkByPath(nullptr, "InCh", 4));
    EXPECT_EQ(nullptr, other.getField());
    EXPECT_EQ(0u, defined.unregisterLinkByPath(nullptr, "InCh", 4));  // empty slot
}

TEST_F(MmsPluginTest, LinkRunsInsideTheWriteUnderTheLock)
{
    const std::uint32_t ids[2] = {0, 0};
    const std::uint32_t idx[2] = {1, 0};
    // Drops what the setup may have raised, so that the count below belongs to this write alone.
    trigger.raises.clear();
    // Writes the Fader of channel 1 as writer 3 and from task 7; the plug-in then has to copy -20
    // to channel 0.
    const HResult r = field->setValue(i32(-20), nullptr, ids, idx, 2, 3, false, 0, 7, nullptr);
    EXPECT_EQ(0x900u, r);  // changed, and a link took the change over
    EXPECT_EQ(1, plugin.calls);
    EXPECT_TRUE(plugin.exclusiveHeld);
    EXPECT_TRUE(plugin.hadReason);
    EXPECT_EQ(-20, plugin.lastNew);
    EXPECT_EQ(0, plugin.lastPrevious);
    // Only the bit for a change is looked at, since the result of the partner's store may carry
    // others.
    EXPECT_EQ(0x100u, plugin.partnerResult & 0x100u);
    HVariant v;
    const std::uint32_t partner[2] = {0, 0};
    std::uint8_t writer = 0;
    ASSERT_EQ(0u, field->getValue(&v, &writer, nullptr, ids, partner, 2, false, 0));
    EXPECT_EQ(-20, v.toInt());
    // The partner gets the writer of the original write although the plug-in never names one; it
    // comes with the context.
    EXPECT_EQ(3, writer);
    // The wake-up comes after the link pass, once, still inside the lock.
    EXPECT_EQ(1u, trigger.raises.size());
    // Back at 0, so each exclusive lock was matched by an unlock.
    EXPECT_EQ(0, lock.exclusive);
    // Task 8 refuses link-pass changes: it sees the written element only.
    bool dirty = false;
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 8));
    EXPECT_TRUE(dirty);
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, partner, 2, false, 8));
    EXPECT_FALSE(dirty);
    // A plug-in that is not interested lets the write finish normally.
    const std::uint32_t solo[2] = {0, 1};
    // The plug-in answers 0 for Solo, so 0x800 is missing from the result, but the call still
    // counts.
    EXPECT_EQ(0x100u, field->setValue(i32(1), nullptr, solo, idx, 2, 3, false, 0, 7, nullptr));
    EXPECT_EQ(2, plugin.calls);
}

// A write through a located element takes the field lock once, at the
// exclusive level, for the store, the link pass and the partner's store;
// the plug-in gets the new and previous values as reads give them.
TEST_F(MmsPluginTest, AWriteTakesTheLockOnceForItsLinks)
{
    const std::uint32_t ids[2] = {0, 0};
    const std::uint32_t idx[2] = {0, 0};
    MMS::ElementHandle fader;
    ASSERT_EQ(0u, field->resolveElement(&fader, nullptr, ids, idx, 2));
    // A first write moves the value away from its default, so that -20 is a previous value that
    // can be told from 0 below.
    ASSERT_EQ(0x900u, field->setValueAt(&fader, i32(-20), 3, false, 0, 7, nullptr));
    lock.exclusiveTaken = 0;
    EXPECT_EQ(0x900u, field->setValueAt(&fader, i32(-30), 3, false, 0, 7, nullptr));
    // The plug-in stores into the partner during the same call, so a count of 1 shows that the
    // nested store does not take the lock again.
    EXPECT_EQ(1, lock.exclusiveTaken);
    EXPECT_EQ(0, lock.exclusive);
    EXPECT_EQ(0, lock.shared);
    EXPECT_EQ(0, lock.control);
    EXPECT_EQ(-30, plugin.lastNew);
    EXPECT_EQ(-20, plugin.lastPrevious);
    // The int16_t parameter is handed over as Int32, the type a read gives.
    EXPECT_EQ(HVariant::Int32, plugin.newType);
    EXPECT_EQ(HVariant::Int32, plugin.previousType);
    // Clamped to the maximum, unsigned input: the plug-in sees the stored value.
    EXPECT_EQ(0xB00u, field->setValueAt(&fader, HVariant(std::uint32_t(40000)), 3, false, 0, 7, nullptr));
    EXPECT_EQ(10, plugin.lastNew);
    EXPECT_EQ(-30, plugin.lastPrevious);
    HVariant partner;
    const std::uint32_t partnerIdx[2] = {1, 0};
    ASSERT_EQ(0u, field->getValue(&partner, nullptr, nullptr, ids, partnerIdx, 2, false, 0));
    // The plug-in copies the value it was handed, so the partner gets the clamped 10 and not the
    // 40000 of the caller.
    EXPECT_EQ(10, partner.toInt());
}

// Parameters of every whole-number type, for plug-ins that repeat a change on
// the other channel of a pair.
const char* const kWholeXml =
    "<function name=\"Mixing\"><collections>"
    "<collection name=\"InCh\" arraysize=\"2\">"
    "<parameter name=\"Fader\" type=\"int16_t\"><minimum>-100</minimum><maximum>10</maximum><default>0</default>"
    "</parameter>"
    "<parameter name=\"Gain\" type=\"int8_t\"><default>0</default></parameter>"
    "<parameter name=\"Big\" type=\"uint32_t\"><default>0</default></parameter>"
    "<parameter name=\"Solo\" type=\"bit\"><default>0</default></parameter>"
    "<parameter name=\"Level\" type=\"uint16_t\"><default>0</default></parameter>"
    "<parameter name=\"Byte\" type=\"uint8_t\"><default>0</default></parameter>"
    "</collection>"
    "</collections></function>";

// Repeats every change of a channel on the other channel of its pair, either
// with the value objects it is handed or, when it takes whole numbers, with
// the numbers; it takes the change over when takeOver is set.
class RepeatingPlugin : public MMS::BasedPlugin {
public:
    // Decides which callback does the work: with false the whole-number callback declines and the
    // field comes back with value objects.
    explicit RepeatingPlugin(bool whole) : m_whole(whole) {}
    HResult getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count) override
    {
        *table = m_table;
        *count = 1;
        return 0;
    }
    HResult onChangeLinkedValue(const HVariant& newValue, const HVariant& previousValue, std::uint32_t /*element*/,
                                const std::uint32_t* /*ids*/, const std::uint32_t* indices, std::uint32_t /*count*/,
                                MMS::ILinkReason* /*reason*/, MMS::MMS_PLUGIN_STRUCT* context) override
    {
        ++valueCalls;
        seenNew = newValue.toInt();
        seenPrevious = previousValue.toInt();
        seenSigned = newValue.getType() == HVariant::Int32;
        signedAlike = newValue.getType() == previousValue.getType();
        (void)getField()->changedValueEquals(&partnerHeld, newValue, 0, indices[0] ^ 1u, context);
        (void)getField()->changedValueEquals(&channelHeld, newValue, 0, indices[0], context);
        // Channel 2 does not exist in an array of two, so this store has to fail. It and the next
        // one come before the real store and only leave their codes for the comparison.
        beyondArray = getField()->setChangedValueAt(newValue, 0, 2, context);
        beyondPath = getField()->setChangedValueAt(newValue, 1, 0, context);
        // Comes after the question whether the partner already holds the value; asked later, the
        // answer would always reflect this store.
        partnerResult = getField()->setChangedValueAt(newValue, 0, indices[0] ^ 1u, context);
        return takeOver ? 1 : 0;
    }
    // Returns whether the plug-in takes whole numbers at all; what it did with the change goes
    // into answer, which only counts when this is true.
    bool onChangeLinkedWhole(std::int64_t newValue, std::int64_t previousValue, bool isSigned,
                             std::uint32_t /*element*/, const std::uint32_t* /*ids*/, const std::uint32_t* indices,
                             std::uint32_t /*count*/, MMS::ILinkReason* /*reason*/, MMS::MMS_PLUGIN_STRUCT* context,
                             HResult* answer) override
    {
        // Declines before anything is counted or stored, so the value callback that follows does
        // the whole work once.
        if (!m_whole) {
            return false;
        }
        ++wholeCalls;
        // Narrowed to 32 bits to compare with toInt() of the value objects; whether the number is
        // signed is kept apart in seenSigned.
        seenNew = static_cast<std::int32_t>(newValue);
        seenPrevious = static_cast<std::int32_t>(previousValue);
        seenSigned = isSigned;
        // One flag covers both numbers here, so they cannot differ in sign type as two value
        // objects could.
        signedAlike = true;
        (void)getField()->changedWholeEquals(&partnerHeld, newValue, isSigned, 0, indices[0] ^ 1u, context);
        (void)getField()->changedWholeEquals(&channelHeld, newValue, isSigned, 0, indices[0], context);
        beyondArray = getField()->setChangedWholeAt(newValue, isSigned, 0, 2, context);
        beyondPath = getField()->setChangedWholeAt(newValue, isSigned, 1, 0, context);
        partnerResult = getField()->setChangedWholeAt(newValue, isSigned, 0, indices[0] ^ 1u, context);
        *answer = takeOver ? 1 : 0;
        return true;
    }
    int valueCalls = 0;
    int wholeCalls = 0;
    std::int32_t seenNew = 0;
    std::int32_t seenPrevious = 0;
    bool seenSigned = false;
    bool signedAlike = false;
    bool partnerHeld = false;
    bool channelHeld = false;
    HResult partnerResult = 0;
    HResult beyondArray = 0;  // an index beyond the channels
    HResult beyondPath = 0;   // a level below the parameter
    bool takeOver = true;
    // Links the whole collection, so a change of each parameter in a channel reaches the plug-in,
    // with the channel as indices[0].
    MMS::LinkTableEntry m_table[1] = {{"InCh", {}, 0, false}};

private:
    bool m_whole;
};

// A running field with one repeating plug-in and three tasks. The field comes after trigger and
// plug-in, so it is destroyed before them.
struct RepeatedField {
    explicit RepeatedField(bool whole) : plugin(whole)
    {
        field.reset(new MMS::Field(&trigger, nullptr));
        // The chain stops at the first step that fails, so ok stands for all of them; the link
        // again comes before the start.
        ok = MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kWholeXml, 10000, MMS::LOAD_FINISH) == 0 &&
             field->registerLinkByPath(&plugin, nullptr, "/Mixing", 7) == 0 && field->start(false) == 0 &&
             field->addTask(0, 7, 1, false) == 0 && field->addTask(1, 8, 1, false) == 0 &&
             field->addTask(0, 9, 1, false) == 0;
    }
    // Writes come from task 7; task 8 refuses link-pass changes, task 9
    // takes every change.
    MmsTest::RecordingTrigger trigger;
    RepeatingPlugin plugin;
    std::unique_ptr<MMS::Field> field;
    bool ok = false;
};

// A plug-in that takes whole numbers gets the numbers the value objects hold
// (signed types as Int32, the others as UInt32), and its writes through the
// changed element answer and store as those of a plug-in handed value
// objects: results, partner values, writers and dirty flags alike.
TEST(MmsWholeNumberLinks, AnswerAndStoreAsThePluginHandedValueObjects)
{
    struct Case {
        std::uint32_t parameter;
        HVariant value;
    };
    // The values go to the edges of the types: 50 and -300 are cut to 10 and -100, the second -5
    // repeats the stored value, 0xFFFFFFF0 does not fit a signed 32-bit number, and 40000 and 200
    // need the unsigned types. The order counts, because the fields keep their state from case to
    // case.
    const Case cases[] = {{0, i32(-20)}, {0, i32(50)},  {0, i32(-300)},       {1, i32(-5)},
                          {1, i32(-5)},  {2, MmsTest::u32(0xFFFFFFF0u)}, {3, i32(1)},   {3, i32(0)},
                          {4, i32(40000)}, {5, i32(200)}};
    // Both answers of the plug-in are tried, each with fresh fields, so nothing carries over from
    // one round to the other.
    for (const bool takeOver : {true, false}) {
        RepeatedField objects(false);
        RepeatedField numbers(true);
        ASSERT_TRUE(objects.ok && numbers.ok);
        objects.plugin.takeOver = takeOver;
        numbers.plugin.takeOver = takeOver;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "parameter " << c.parameter << " value " << c.value.toInt()
                                            << (takeOver ? " taken over" : " left to the root"));
            const std::uint32_t ids[2] = {0, c.parameter};
            const std::uint32_t idx[2] = {0, 0};
            const int wholeBefore = numbers.plugin.wholeCalls;
            const HResult a = objects.field->setValue(c.value, nullptr, ids, idx, 2, 3, false, 0, 7, nullptr);
            const HResult b = numbers.field->setValue(c.value, nullptr, ids, idx, 2, 3, false, 0, 7, nullptr);
            EXPECT_EQ(a, b);
            // When the numbers are accepted, the value callback must not be called for the same
            // change as well.
            EXPECT_EQ(0, numbers.plugin.valueCalls);
            // The plug-in runs only for a change. Without one its members still hold the last
            // case, and the count of calls would not rise.
            if ((a & 0x100u) != 0) {
                EXPECT_EQ(wholeBefore + 1, numbers.plugin.wholeCalls);
                EXPECT_EQ(objects.plugin.seenNew, numbers.plugin.seenNew);
                EXPECT_EQ(objects.plugin.seenPrevious, numbers.plugin.seenPrevious);
                EXPECT_EQ(objects.plugin.seenSigned, numbers.plugin.seenSigned);
                EXPECT_TRUE(objects.plugin.signedAlike);
                EXPECT_EQ(objects.plugin.partnerHeld, numbers.plugin.partnerHeld);
                EXPECT_EQ(objects.plugin.channelHeld, numbers.plugin.channelHeld);
                EXPECT_EQ(objects.plugin.partnerResult, numbers.plugin.partnerResult);
                // Checked for failure apart from the comparison, because two stores that wrongly
                // succeed would also be equal.
                EXPECT_TRUE(hlib_failed(objects.plugin.beyondArray));
                EXPECT_EQ(objects.plugin.beyondArray, numbers.plugin.beyondArray);
                EXPECT_TRUE(hlib_failed(objects.plugin.beyondPath));
                EXPECT_EQ(objects.plugin.beyondPath, numbers.plugin.beyondPath);
            }
            for (const std::uint32_t channel : {0u, 1u}) {
                const std::uint32_t at[2] = {channel, 0};
                HVariant va;
                HVariant vb;
                std::uint8_t wa = 0;
                std::uint8_t wb = 0;
                // Both channels are read after each case, so the partner is compared as well as
                // the channel that was written.
                ASSERT_EQ(0u, objects.field->getValue(&va, &wa, nullptr, ids, at, 2, false, 0));
                ASSERT_EQ(0u, numbers.field->getValue(&vb, &wb, nullptr, ids, at, 2, false, 0));
                EXPECT_TRUE(va == vb) << va.toInt() << " / " << vb.toInt();
                EXPECT_EQ(wa, wb);
                // The three tasks see the write differently: 7 is its origin, 8 refuses link-pass
                // changes and 9 takes them.
                for (const std::uint32_t key : {7u, 8u, 9u}) {
                    // The channel's flag (above the parameter), then the
                    // parameter's, cleared for the next case.
                    bool ca = false;
                    bool cb = false;
                    // Depth 1 asks about the channel and leaves its flag alone; it has to come
                    // before the call with true, which clears.
                    const HResult qa = objects.field->testDirty(&ca, nullptr, ids, at, 1, false, key);
                    const HResult qb = numbers.field->testDirty(&cb, nullptr, ids, at, 1, false, key);
                    // Success may come with more than one code, so only failure is ruled out here
                    // and the codes of the two fields are then compared.
                    ASSERT_FALSE(hlib_failed(qa));
                    EXPECT_EQ(qa, qb);
                    EXPECT_EQ(ca, cb) << "channel flag, task " << key << " channel " << channel;
                    bool da = false;
                    bool db = false;
                    const HResult ra = objects.field->testDirty(&da, nullptr, ids, at, 2, true, key);
                    const HResult rb = numbers.field->testDirty(&db, nullptr, ids, at, 2, true, key);
                    ASSERT_FALSE(hlib_failed(ra));
                    EXPECT_EQ(ra, rb);
                    EXPECT_EQ(da, db) << "task " << key << " channel " << channel;
                }
            }
        }
        // Shows that the whole-number path ran at all; if no write had reported a change, the
        // checks inside the condition would have been skipped without a sign.
        EXPECT_GT(numbers.plugin.wholeCalls, 0);
    }
}

}  // namespace
