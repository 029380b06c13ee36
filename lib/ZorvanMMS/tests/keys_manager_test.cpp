/*
 * Checks how the manager turns the settings in the memory into key objects, replaces them when a
 * setting changes and routes panel events to them. A test writes settings, constructs a manager on
 * the memory's models and then either changes a setting and calls deliver(), which triggers the
 * rebuild, or sends button events with a panel id. Whether a slot was rebuilt is judged by
 * comparing key pointers, and whether an event arrived by the parameter or lamp the key changes.
 */
#include "keys_test_support.h"

#include "ZorvanKeyFunctions.h"
#include "ZorvanUserDefinedKeyManager.h"

namespace {

using keystest::KeyMemory;
using keystest::kConsoleSetup;
using keystest::kSetup;

// Managers are locals of the test bodies and are therefore destroyed before this memory, whose
// models they observe; a manager kept as a member would have to be declared after it.
class KeyManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(memory.loadResult, 0u);
        keystest::resetWarnings();
    }
    KeyMemory memory;
};

TEST_F(KeyManagerTest, BuildsEverySlotFromTheMemoryAndIgnoresUnknownAssignments)
{
    ASSERT_EQ(memory.setKey(0, "Function", "HELP"), 0u);
    ASSERT_EQ(memory.setKey(1, "Function", "METER"), 0u);
    ASSERT_EQ(memory.setKey(1, "Parameter1", "PEAK HOLD ON"), 0u);
    ASSERT_EQ(memory.setKey(2, "Function", "TELEPORT"), 0u);
    ASSERT_EQ(memory.setKey(6, "Function", "SCENE"), 0u);
    ASSERT_EQ(memory.setKey(6, "Parameter1", "INC"), 0u);
    ZORVAN::ZorvanUDKeyManager manager(&memory.models);
    EXPECT_NE(manager.getKey(0), nullptr);
    EXPECT_NE(manager.getKey(1), nullptr);
    // Slot 2 holds a function without a table row and slot 3 has no assignment; both end up
    // without a key.
    EXPECT_EQ(manager.getKey(2), nullptr);
    EXPECT_EQ(manager.getKey(3), nullptr);
    EXPECT_NE(manager.getKey(6), nullptr);
    EXPECT_EQ(manager.getKey(7), nullptr);
    EXPECT_EQ(manager.rebuildKey(7), 0x80000000u);
    // Slots without a key do not count as errors: the result is 0 although slots 2 and 3 are
    // empty.
    EXPECT_EQ(manager.rebuildAllKeys(), 0u);
}

TEST_F(KeyManagerTest, WithoutCollectionTheManagerStaysEmpty)
{
    ZORVAN::ZorvanUDKeyManager manager(nullptr);
    EXPECT_EQ(manager.initialize(nullptr), 0x80000000u);
    EXPECT_EQ(manager.rebuildKey(0), 0x80000000u);
    // The slots' results are combined by OR, so the test asks only for a value other than 0.
    EXPECT_NE(manager.rebuildAllKeys(), 0u);
    // An event for a slot without a key is dropped and still reported as success.
    EXPECT_EQ(manager.onButtonPress(ZORVAN::KeyPanelId::make(11, 0)), 0u);
}

TEST_F(KeyManagerTest, AFunctionWithoutRowDeletesTheKeyAndItsLamp)
{
    // With peak hold already on, the new key has to light its lamp while it is being built; the
    // check below runs before any deliver().
    ASSERT_EQ(memory.set(kSetup, "Meter/PeakHold/On", HVariant(static_cast<std::int32_t>(1)), {0, 0, 0}), 0u);
    ASSERT_EQ(memory.setKey(4, "Function", "METER"), 0u);
    ASSERT_EQ(memory.setKey(4, "Parameter1", "PEAK HOLD ON"), 0u);
    ZORVAN::ZorvanUDKeyManager manager(&memory.models);
    ASSERT_NE(manager.getKey(4), nullptr);
    EXPECT_EQ(memory.led(4), 1);
    // Uses up the pending changes from the setup, so that the next deliver() carries only the new
    // Function.
    memory.deliver();
    ASSERT_EQ(memory.setKey(4, "Function", "METERS"), 0u);
    memory.deliver();
    EXPECT_EQ(manager.getKey(4), nullptr);
    // The lamp goes dark because the key is deleted, which switches its lamp off; no other key has
    // taken over the slot.
    EXPECT_EQ(memory.led(4), 0);
}

TEST_F(KeyManagerTest, Parameter2ChangeReplacesOnlyItsKeyUnlessTaggedByAKey)
{
    for (std::uint32_t slot = 0; slot < 7; ++slot) {
        ASSERT_EQ(memory.setKey(slot, "Function", "HELP"), 0u);
    }
    memory.deliver();  // nobody observes yet: the earlier writes are consumed
    ZORVAN::ZorvanUDKeyManager manager(&memory.models);
    ZORVAN::ZorvanUDKey* before[7] = {};
    for (std::uint32_t slot = 0; slot < 7; ++slot) {
        before[slot] = manager.getKey(slot);
        ASSERT_NE(before[slot], nullptr);
    }
    // Lets anything the construction left pending arrive now, before the pointers are used as a
    // reference.
    memory.deliver();
    // A view writes key 3's Parameter2: only slot 3 is rebuilt.
    ASSERT_EQ(memory.setKey(3, "Parameter2", "X"), 0u);
    memory.deliver();
    for (std::uint32_t slot = 0; slot < 7; ++slot) {
        SCOPED_TRACE(slot);
        if (slot == 3) {
            // Only the presence of a key is checked: the new object may get the address of the
            // deleted one, so different pointers cannot be demanded.
            EXPECT_NE(manager.getKey(slot), nullptr);
        } else {
            EXPECT_EQ(manager.getKey(slot), before[slot]);
        }
    }
    // A key's own write (tag 33) keeps the object.
    ZORVAN::ZorvanUDKey* three = manager.getKey(3);
    // A key that writes its own Parameter2 must not be deleted by the change it caused, possibly
    // in the middle of its own call; the tag lets the manager tell such a write from one made by a
    // view.
    ASSERT_EQ(memory.setKey(3, "Parameter2", "Y", ZORVAN::ZorvanUDKey::kOwnSettingTag), 0u);
    memory.deliver();
    EXPECT_EQ(manager.getKey(3), three);
    // The foot switch's setting reaches slot 6 only.
    ZORVAN::ZorvanUDKey* five = manager.getKey(5);
    ASSERT_EQ(memory.setKey(6, "Function", "NOTHING"), 0u);
    memory.deliver();
    EXPECT_EQ(manager.getKey(6), nullptr);
    EXPECT_EQ(manager.getKey(5), five);
}

TEST_F(KeyManagerTest, ButtonEventsReachOnlyTheSlotTheIdNames)
{
    // Every slot is a MUTE MASTER INPUT key: a press switches master 0 on.
    for (std::uint32_t slot = 0; slot < 7; ++slot) {
        ASSERT_EQ(memory.setKey(slot, "Function", "MUTE MASTER"), 0u);
        ASSERT_EQ(memory.setKey(slot, "Parameter1", "INPUT"), 0u);
    }
    ZORVAN::ZorvanUDKeyManager manager(&memory.models);
    // Near misses of the ids in use: group 11 has numbers 0 to 5 for the keys, and group 15 only
    // number 0 for the foot switch. Number 6 of group 11 is the important case, since 6 is also
    // the foot switch's slot and must not be reachable that way.
    const ZORVAN::KeyPanelId ignored[] = {ZORVAN::KeyPanelId::make(11, 6), ZORVAN::KeyPanelId::make(15, 1),
                                          ZORVAN::KeyPanelId::make(12, 0), ZORVAN::KeyPanelId()};
    for (const auto& id : ignored) {
        SCOPED_TRACE(id.word());
        // An id that names no slot is not an error; it returns 0 and changes nothing.
        EXPECT_EQ(manager.onButtonPress(id), 0u);
        EXPECT_EQ(memory.get(kSetup, "MuteMaster/On", {0, 0}), 0);
    }
    // The foot switch's press reaches slot 6 and lights no lamp.
    EXPECT_EQ(manager.onButtonPress(ZORVAN::KeyPanelId::make(15, 0)), 0u);
    EXPECT_EQ(memory.get(kSetup, "MuteMaster/On", {0, 0}), 1);
    // The six key lamps react to the shared master and not to the button, so they light once the
    // change is delivered.
    memory.deliver();
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(memory.led(i), 1);  // keys 1-6 show the master; the foot switch has no lamp of its own
    }
}

TEST_F(KeyManagerTest, PressHoldRepeatReleaseArriveInOrder)
{
    // CH SELECT INC on key 2: one step at the press, none at the hold, one per
    // repeat; lamp lit from the press to the release.
    ASSERT_EQ(memory.setKey(1, "Function", "CH SELECT"), 0u);
    ASSERT_EQ(memory.setKey(1, "Parameter1", "INC"), 0u);
    ASSERT_EQ(memory.set(kConsoleSetup, "Common/SelectedCH", HVariant(ZORVAN::ZorvanChInfo(3, 0).encode()), {0, 0}),
              0u);
    ZORVAN::ZorvanUDKeyManager manager(&memory.models);
    std::vector<std::string> events;
    keystest::FakePanelSource::Sink sink;
    // Each handler records the event and then forwards it, so the test can compare the order of
    // events with their effect on the selection.
    sink.press = [&](const ZORVAN::KeyPanelId& id) {
        events.push_back("press");
        (void)manager.onButtonPress(id);
    };
    sink.hold = [&](const ZORVAN::KeyPanelId& id) {
        events.push_back("hold");
        (void)manager.onButtonHold(id);
    };
    sink.repeat = [&](const ZORVAN::KeyPanelId& id) {
        events.push_back("repeat");
        (void)manager.onButtonRepeat(id);
    };
    sink.release = [&](const ZORVAN::KeyPanelId& id) {
        events.push_back("release");
        (void)manager.onButtonRelease(id);
    };
    // The hold comes 500 after the press and the repeats every 100 after that. No real time
    // passes; advance() moves the clock.
    keystest::FakePanelSource panel(sink, 500, 100);
    const auto selected = [&] {
        return ZORVAN::ZorvanChInfo(static_cast<std::uint32_t>(memory.get(kConsoleSetup, "Common/SelectedCH", {0, 0})));
    };

    panel.down(ZORVAN::KeyPanelId::make(11, 1));
    EXPECT_EQ(selected().getIndex(), 1);
    EXPECT_EQ(memory.led(1), 1);
    // Stops one unit short of the hold, so that the next step isolates it.
    panel.advance(499);
    EXPECT_EQ(selected().getIndex(), 1);
    panel.advance(1);  // hold
    EXPECT_EQ(selected().getIndex(), 1);
    panel.advance(250);  // repeats at 600 and 700
    // The clock is at 499 + 1 + 250 = 750, so two repeats have run and the next is due at 800; the
    // press and the two repeats make index 1 + 2 = 3.
    EXPECT_EQ(selected().getIndex(), 3);
    EXPECT_EQ(memory.led(1), 1);
    panel.up();
    // This lamp is switched by the key itself at press and release, so no deliver() is needed
    // before the checks.
    EXPECT_EQ(memory.led(1), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"press", "hold", "repeat", "repeat", "release"}));

    // A short press: press and release only, one step.
    events.clear();
    panel.down(ZORVAN::KeyPanelId::make(11, 1));
    panel.advance(100);
    panel.up();
    EXPECT_EQ(events, (std::vector<std::string>{"press", "release"}));
    // The selection carries on from the 3 of the long press and gains one step.
    EXPECT_EQ(selected().getIndex(), 4);
}

}  // namespace
