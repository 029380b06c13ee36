/*
 * Drives the key functions that act directly on console parameters, such as channel on, channel
 * select, automixer, EQ, monitor, mute, cue and effect keys. Each test prepares Parameter2 and the
 * affected parameters in a simulated memory, makes the key, calls its button methods and reads the
 * parameters back. Writes by a key show in the memory at once, whereas lamps that mirror a
 * parameter follow only when deliver() passes the change on, so the order of press, deliver and
 * lamp check matters.
 */
#include "keys_test_support.h"

#include "ZorvanKeyFunctions.h"

namespace {

using keystest::KeyMemory;
using keystest::kConsoleSetup;
using keystest::kConsoleStatus;
using keystest::kFX;
using keystest::kMixing;
using keystest::kSetup;
using keystest::makeKey;

// Fixes the argument to a signed 32-bit value, so that a plain 0 or 1 in a test always picks the
// same HVariant constructor.
HVariant on(std::int32_t v) { return HVariant(v); }

class KeyFunctionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(memory.loadResult, 0u);
        keystest::resetWarnings();
    }
    // Has to run before makeKey, since channel keys look at Parameter2 while they are being
    // created.
    void setChannel(std::int32_t kind, std::int32_t index)
    {
        ASSERT_EQ(memory.setKey(0, "Parameter2", keystest::channelCode(kind, index).c_str()), 0u);
    }
    void select(std::int32_t kind, std::int32_t index)
    {
        ASSERT_EQ(memory.set(kConsoleSetup, "Common/SelectedCH", HVariant(ZORVAN::ZorvanChInfo(kind, index).encode()),
                             {0, 0}),
                  0u);
        // Passes the new selection on to the keys already built, so a lamp that depends on it is
        // up to date when the helper returns.
        memory.deliver();
    }
    // Reads the memory directly, so it shows a key's write without a deliver() in between.
    std::int32_t fader(std::uint32_t input) { return memory.get(kMixing, "InputChannel/Fader/On", {input, 0, 0}); }
    KeyMemory memory;
};

// The key decides at the press whether the coming release has to switch off. Starting at 0, a
// press gives 1 and the release keeps it; starting at 1, the press and the hold keep it and the
// release gives 0. A release judged only by the current value would undo the press that had just
// switched the channel on.
TEST_F(KeyFunctionTest, ChOnLatchesOnPressAndSwitchesOffOnRelease)
{
    setChannel(3, 5);
    auto key = makeKey(memory, 0, "CH ON", "SPECIFIC CH");
    ASSERT_NE(key, nullptr);
    // Off channel: on at the press, stays on at the release.
    ASSERT_EQ(memory.set(kMixing, "InputChannel/Fader/On", on(0), {5, 0, 0}), 0u);
    memory.deliver();
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(fader(5), 1);
    EXPECT_EQ(key->release(), 0u);
    EXPECT_EQ(fader(5), 1);
    memory.deliver();
    EXPECT_EQ(memory.led(0), 1);
    // On channel: the press changes nothing, the release switches it off.
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(fader(5), 1);
    EXPECT_EQ(key->hold(), 0u);
    EXPECT_EQ(fader(5), 1);
    EXPECT_EQ(key->release(), 0u);
    EXPECT_EQ(fader(5), 0);
    // The channel is already off here, but the lamp follows the delivered change and not the
    // button, so it stays lit until deliver() runs.
    EXPECT_EQ(memory.led(0), 1);
    memory.deliver();
    EXPECT_EQ(memory.led(0), 0);
}

TEST_F(KeyFunctionTest, ChSelectSpecificWritesTheChannelAndLightsWhenSelected)
{
    setChannel(9, 2);
    auto key = makeKey(memory, 0, "CH SELECT", "SPECIFIC CH");
    ASSERT_NE(key, nullptr);
    // Selecting another channel first proves that the lamp starts dark and that the press is what
    // lights it.
    select(3, 0);
    EXPECT_EQ(memory.led(0), 0);
    EXPECT_EQ(key->press(), 0u);
    memory.deliver();
    EXPECT_EQ(static_cast<std::uint32_t>(memory.get(kConsoleSetup, "Common/SelectedCH", {0, 0})),
              ZORVAN::ZorvanChInfo(9, 2).encode());
    EXPECT_EQ(memory.led(0), 1);
}

TEST_F(KeyFunctionTest, ChSelectDecStepsAcrossKinds)
{
    auto key = makeKey(memory, 0, "CH SELECT", "DEC");
    ASSERT_NE(key, nullptr);
    select(5, 0);  // first stereo input: the previous channel is the last second-block input
    EXPECT_EQ(key->press(), 0u);
    const ZORVAN::ZorvanChInfo now(static_cast<std::uint32_t>(memory.get(kConsoleSetup, "Common/SelectedCH", {0, 0})));
    EXPECT_EQ(now.getKind(), 4);
    // The number of second-block inputs depends on the model, so the expected index is computed:
    // with eight of them it is 7.
    EXPECT_EQ(now.getIndex(), ZORVAN::ZorvanChInfo::getInputChannel2Count() - 1);
    EXPECT_EQ(key->release(), 0u);
}

TEST_F(KeyFunctionTest, AutomixerBypassTogglesTheMasterNamedByParameter2)
{
    struct Row {
        const char* text;
        std::uint32_t master;
    };
    for (const Row& row : {Row{"Group a", 0}, Row{"Group b", 1}, Row{"", 1}}) {
        SCOPED_TRACE(row.text);
        ASSERT_EQ(memory.setKey(0, "Parameter2", row.text), 0u);
        auto key = makeKey(memory, 0, "AUTOMIXER", "BYPASS");
        ASSERT_NE(key, nullptr);
        // The starting value is read and not assumed, because more than one row works on master 1.
        // Two presses must then lead back to it, for example 0, 1, 0.
        const std::int32_t before = memory.get(kSetup, "Automixer/Master/Bypass", {0, row.master, 0});
        EXPECT_EQ(key->press(), 0u);
        EXPECT_EQ(memory.get(kSetup, "Automixer/Master/Bypass", {0, row.master, 0}), before == 0 ? 1 : 0);
        EXPECT_EQ(key->press(), 0u);
        EXPECT_EQ(memory.get(kSetup, "Automixer/Master/Bypass", {0, row.master, 0}), before);
    }
}

TEST_F(KeyFunctionTest, AutomixerSpecificChannelOutsideTheFirstEightBindsNothing)
{
    // Index 8 is the ninth input, the first one past the range 0 to 7.
    setChannel(3, 8);
    auto key = makeKey(memory, 0, "AUTOMIXER", "SPECIFIC CH");
    ASSERT_NE(key, nullptr);
    // The key object is still created, unlike a CH ON key on a channel that does not exist; it has
    // no parameter, and its press succeeds without effect.
    EXPECT_EQ(key->getBoundParameter(), nullptr);
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(memory.led(0), 0);
}

TEST_F(KeyFunctionTest, EqBandSelectFollowsKindAndOneKnob)
{
    ASSERT_EQ(memory.setKey(0, "Parameter2", "LPF"), 0u);
    auto lpf = makeKey(memory, 0, "EQ", "BAND SELECT");
    ASSERT_NE(lpf, nullptr);
    select(3, 0);
    // The same key object is pressed under two selections, which shows that it checks the selected
    // channel at each press and not at its creation. The refusal shows up as a warning only; the
    // result stays 0.
    EXPECT_EQ(lpf->press(), 0u);
    EXPECT_TRUE(keystest::warnings().raised("WMID_UNAVAILABLE_KNOB"));
    select(12, 0);  // mono
    // Drops the knob warning of the first press, which would otherwise make the check for an empty
    // record fail.
    keystest::resetWarnings();
    EXPECT_EQ(lpf->press(), 0u);
    EXPECT_TRUE(keystest::warnings().ids.empty());
    EXPECT_EQ(memory.get(kConsoleStatus, "GUI/PEQ/EQBandSelect", {0, 0, 12}), 1);
    memory.deliver();
    EXPECT_EQ(memory.led(0), 1);
}

TEST_F(KeyFunctionTest, MonitorSourceSelectOnEachModel)
{
    ASSERT_EQ(memory.setKey(0, "Parameter2", "ST IN 2"), 0u);
    auto key = makeKey(memory, 0, "MONITOR", "SOURCE SELECT");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(memory.get(kSetup, "Monitor/Source/Select", {0, 0, 0}), 4);
    EXPECT_EQ(key->release(), 0u);
    // Pressing the key of a source that is already selected deselects it, so the value goes from 4
    // back to 0.
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(memory.get(kSetup, "Monitor/Source/Select", {0, 0, 0}), 0);
    for (const char* name : {"ST IN", "ST IN 1"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(memory.setKey(0, "Parameter2", name), 0u);
        auto st = makeKey(memory, 0, "MONITOR", "SOURCE SELECT");
        ASSERT_NE(st, nullptr);
        // Both names stand for source 3 and a second press deselects. Without this reset the pass
        // for "ST IN 1" would start at the 3 left by "ST IN" and end at 0.
        ASSERT_EQ(memory.set(kSetup, "Monitor/Source/Select", HVariant(static_cast<std::uint32_t>(0)), {0, 0, 0}), 0u);
        EXPECT_EQ(st->press(), 0u);
        EXPECT_EQ(memory.get(kSetup, "Monitor/Source/Select", {0, 0, 0}), 3);
    }
    ASSERT_EQ(memory.setKey(0, "Parameter2", "AUX"), 0u);
    EXPECT_EQ(makeKey(memory, 0, "MONITOR", "SOURCE SELECT"), nullptr);
}

// Uses no fixture because it needs a memory loaded for another model. ZorvanProductInfo is one
// shared instance that outlives the test, hence the last statement, which sets the model to QZ6
// for the tests that run afterwards.
TEST(KeyFunctionRack, StIn2IsNotCreatedOnQzRack)
{
    keystest::resetWarnings();
    KeyMemory rack("QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack);
    ASSERT_EQ(rack.loadResult, 0u);
    ASSERT_EQ(rack.setKey(0, "Parameter2", "ST IN 2"), 0u);
    EXPECT_EQ(makeKey(rack, 0, "MONITOR", "SOURCE SELECT"), nullptr);
    ASSERT_EQ(rack.setKey(0, "Parameter2", "ST IN 1"), 0u);
    EXPECT_NE(makeKey(rack, 0, "MONITOR", "SOURCE SELECT"), nullptr);
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
}

TEST_F(KeyFunctionTest, AllMuteSwitchesAllSixAndLightsOnlyWhenAllAreOn)
{
    for (std::uint32_t i = 0; i < 6; ++i) {
        // Masters 0 to 4 are on and only master 5 is off, the closest state to "all on" in which
        // the lamp must still be dark.
        ASSERT_EQ(memory.set(kSetup, "MuteMaster/On", on(i < 5 ? 1 : 0), {i, 0}), 0u);
    }
    auto key = makeKey(memory, 0, "MUTE MASTER", "ALL MUTE");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(memory.led(0), 0);
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(key->release(), 0u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(memory.get(kSetup, "MuteMaster/On", {i, 0}), 1) << i;
    }
    memory.deliver();
    EXPECT_EQ(memory.led(0), 1);
}

TEST_F(KeyFunctionTest, CueWithAutoSelectSelectsTheChannelWhenSwitchingOn)
{
    setChannel(9, 1);
    select(3, 0);
    ASSERT_EQ(memory.set(kConsoleSetup, "Preference/AutoSelect/Cue", on(1), {0, 0, 0}), 0u);
    auto key = makeKey(memory, 0, "CUE", "SPECIFIC CH");
    ASSERT_NE(key, nullptr);
    // The first press and release pair switches the cue on, the second one switches it off; the
    // selection is moved away in between, so that an unwanted write would be noticed.
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(key->release(), 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(memory.get(kConsoleSetup, "Common/SelectedCH", {0, 0})),
              ZORVAN::ZorvanChInfo(9, 1).encode());
    // Switching off leaves the selection alone.
    select(3, 0);
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(key->release(), 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(memory.get(kConsoleSetup, "Common/SelectedCH", {0, 0})),
              ZORVAN::ZorvanChInfo(3, 0).encode());
}

TEST_F(KeyFunctionTest, EffectBypassByName)
{
    ASSERT_EQ(memory.setKey(0, "Parameter2", "FX 2"), 0u);
    auto key = makeKey(memory, 0, "EFFECT", "BYPASS");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->getBoundParameter(), nullptr);
    EXPECT_EQ(key->press(), 0u);
    // Names count from 1 and indexes from 0, so "FX 2" is entry 1.
    EXPECT_EQ(memory.get(kFX, "FX/Bypass", {1, 0}), 1);
    ASSERT_EQ(memory.setKey(0, "Parameter2", "INS FX 7"), 0u);
    auto seventh = makeKey(memory, 0, "EFFECT", "BYPASS");
    ASSERT_NE(seventh, nullptr);
    // A name without a matching effect still yields a key, but one with nothing bound; attach() is
    // where that is reported as a failure.
    EXPECT_EQ(seventh->getBoundParameter(), nullptr);
    EXPECT_EQ(seventh->attach(), 0x80000000u);
}

}  // namespace
