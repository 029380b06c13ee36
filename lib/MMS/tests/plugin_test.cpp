#include "mms_ElementHandle.h"
#include "mms_test_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using MmsTest::i32;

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
    int exclusiveTaken = 0;
};

// Stereo pair: a change of Fader in one element is copied into the other.
class PairPlugin : public MMS::BasedPlugin {
public:
    explicit PairPlugin(CountingMutex* lock) : m_lock(lock) {}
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
        ++calls;
        exclusiveHeld = m_lock != nullptr && m_lock->exclusive > 0;
        lastNew = newValue.toInt();
        lastPrevious = previousValue.toInt();
        newType = newValue.getType();
        previousType = previousValue.getType();
        hadReason = reason != nullptr;
        if (count != 1 || ids[0] != 0) {
            return 0;  // only the fader is linked
        }
        const std::uint32_t partnerIndex[1] = {0};
        const HResult r = getField()->setValue(newValue, elementIndex ^ 1u, ids, partnerIndex, 1, context);
        partnerResult = context->result;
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
    MMS::LinkTableEntry m_table[3] = {
        {"Nope", {}, 0, false}, {"Fader", {}, 0, false}, {"Missing/Fader", {}, 0, false}};

private:
    CountingMutex* m_lock;
};

class MmsPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        field.reset(new MMS::Field(&trigger, &lock));
        ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kPairXml, 10000, MMS::LOAD_FINISH));
        ASSERT_EQ(0u, field->registerLinkByPath(&plugin, nullptr, "/Mixing/InCh", 12));
        ASSERT_EQ(0u, field->start(false));
        ASSERT_EQ(0u, field->addTask(0, 7, 1, false));
        ASSERT_EQ(0u, field->addTask(1, 8, 1, false));  // refuses link-pass changes
    }
    CountingMutex lock;
    MmsTest::RecordingTrigger trigger;
    PairPlugin plugin{&lock};
    std::unique_ptr<MMS::Field> field;
};

TEST_F(MmsPluginTest, RegistrationRules)
{
    EXPECT_TRUE(plugin.m_table[1].resolved);
    EXPECT_FALSE(plugin.m_table[0].resolved);
    EXPECT_FALSE(plugin.m_table[2].resolved);
    EXPECT_EQ(1u, plugin.m_table[1].depth);
    bool has = false;
    ASSERT_EQ(0u, field->hasLinkByPath(&has, nullptr, "InCh", 4));
    EXPECT_TRUE(has);
    PairPlugin other(nullptr);
    EXPECT_EQ(0x80000004u, field->registerLinkByPath(&other, nullptr, "InCh", 4));  // running field
    ASSERT_EQ(0u, field->stop());
    EXPECT_EQ(0x80000004u, field->registerLinkByPath(&other, nullptr, "InCh", 4));  // running root
    EXPECT_EQ(0x80000004u, plugin.attach(plugin.getField()));  // already attached

    MMS::Field defined(nullptr, nullptr);
    ASSERT_EQ(0u, MMS::loadDefinitionText(&defined, "F", 2, "Mixing", 7, kPairXml, 10000, MMS::LOAD_FINISH));
    ASSERT_EQ(0u, defined.registerLinkByPath(&other, nullptr, "InCh", 4));
    PairPlugin second(nullptr);
    EXPECT_EQ(0x80000009u, defined.registerLinkByPath(&second, nullptr, "InCh", 4));
    PairPlugin nothingResolves(nullptr);
    nothingResolves.m_table[1].path = "Nope2";
    EXPECT_EQ(0x80000002u, defined.registerLinkByPath(&nothingResolves, nullptr, "/Mixing", 7));
    EXPECT_EQ(nullptr, nothingResolves.getField());
    EXPECT_EQ(0u, defined.unregisterLinkByPath(nullptr, "InCh", 4));
    EXPECT_EQ(nullptr, other.getField());
    EXPECT_EQ(0u, defined.unregisterLinkByPath(nullptr, "InCh", 4));  // empty slot
}

TEST_F(MmsPluginTest, LinkRunsInsideTheWriteUnderTheLock)
{
    const std::uint32_t ids[2] = {0, 0};
    const std::uint32_t idx[2] = {1, 0};
    trigger.raises.clear();
    const HResult r = field->setValue(i32(-20), nullptr, ids, idx, 2, 3, false, 0, 7, nullptr);
    EXPECT_EQ(0x900u, r);  // changed, and a link took the change over
    EXPECT_EQ(1, plugin.calls);
    EXPECT_TRUE(plugin.exclusiveHeld);
    EXPECT_TRUE(plugin.hadReason);
    EXPECT_EQ(-20, plugin.lastNew);
    EXPECT_EQ(0, plugin.lastPrevious);
    EXPECT_EQ(0x100u, plugin.partnerResult & 0x100u);
    HVariant v;
    const std::uint32_t partner[2] = {0, 0};
    std::uint8_t writer = 0;
    ASSERT_EQ(0u, field->getValue(&v, &writer, nullptr, ids, partner, 2, false, 0));
    EXPECT_EQ(-20, v.toInt());
    EXPECT_EQ(3, writer);
    // The wake-up comes after the link pass, once, still inside the lock.
    EXPECT_EQ(1u, trigger.raises.size());
    EXPECT_EQ(0, lock.exclusive);
    // Task 8 refuses link-pass changes: it sees the written element only.
    bool dirty = false;
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 8));
    EXPECT_TRUE(dirty);
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, partner, 2, false, 8));
    EXPECT_FALSE(dirty);
    // A plug-in that is not interested lets the write finish normally.
    const std::uint32_t solo[2] = {0, 1};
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
    ASSERT_EQ(0x900u, field->setValueAt(&fader, i32(-20), 3, false, 0, 7, nullptr));
    lock.exclusiveTaken = 0;
    EXPECT_EQ(0x900u, field->setValueAt(&fader, i32(-30), 3, false, 0, 7, nullptr));
    EXPECT_EQ(1, lock.exclusiveTaken);
    EXPECT_EQ(0, lock.exclusive);
    EXPECT_EQ(0, lock.shared);
    EXPECT_EQ(0, lock.control);
    EXPECT_EQ(-30, plugin.lastNew);
    EXPECT_EQ(-20, plugin.lastPrevious);
    EXPECT_EQ(HVariant::Int32, plugin.newType);
    EXPECT_EQ(HVariant::Int32, plugin.previousType);
    // Clamped to the maximum, unsigned input: the plug-in sees the stored value.
    EXPECT_EQ(0xB00u, field->setValueAt(&fader, HVariant(std::uint32_t(40000)), 3, false, 0, 7, nullptr));
    EXPECT_EQ(10, plugin.lastNew);
    EXPECT_EQ(-30, plugin.lastPrevious);
    HVariant partner;
    const std::uint32_t partnerIdx[2] = {1, 0};
    ASSERT_EQ(0u, field->getValue(&partner, nullptr, nullptr, ids, partnerIdx, 2, false, 0));
    EXPECT_EQ(10, partner.toInt());
}

}  // namespace
