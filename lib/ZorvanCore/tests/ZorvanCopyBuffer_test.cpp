/*
 * Checks that the copy buffer moves channel and module values within the core memory. Each test
 * writes values by path, copies from one channel, pastes, exchanges or resets on another, and
 * reads the memory back. The number given to copy selects the content, such as 1 for a whole
 * channel, 3 for its name or 6 for its gate, and getContent returns the same number until the
 * buffer is emptied or refilled. In these tests 0x80000001 means that the source lacks the
 * content, 0x80000002 that the target cannot take it, and 0x80000006 that the user has no
 * permission. The buffer exists once per process, so the fixture creates and destroys it around
 * each test.
 */
#include "ZorvanCopyBuffer.h"

#include "ZorvanInitialValue.h"
#include "ZorvanLinkSupport.h"
#include "ZorvanUserLevel.h"

#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "zorvancore_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zctest::CoreMemory;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanCopyBuffer;
using ZORVAN::ZorvanProductInfo;

// Field numbers passed first to num and set; each path is looked up within its field.
constexpr std::uint32_t kMixing = 0;
constexpr std::uint32_t kProcessing = 1;
constexpr std::uint32_t kFX = 2;

// Fails the running test when the model has no such channel, so a bad table entry is reported with
// its kind and index. EXPECT is needed here because the fatal ASSERT macros do not compile in a
// function that returns a value.
ZorvanChInfo zcbtChannel(std::int32_t kind, std::int32_t index) {
  ZorvanChInfo channel(kind, index);
  EXPECT_TRUE(channel.isValid()) << kind << "/" << index;
  return channel;
}

// A QZ6 memory and a fresh buffer for each test.
class ZorvanCopyBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(memory.result, 0u);
    ASSERT_EQ(ZorvanCopyBuffer::create(), 0u);
  }
  void TearDown() override { (void)ZorvanCopyBuffer::destroy(); }

  // The indexes follow the levels of the path. For "InputChannel/ToMix/Level", {0, 2, 0} means
  // input 0 and its send to mix 2.
  std::int64_t num(std::uint32_t field, const char* path, std::initializer_list<std::uint32_t> at) {
    return memory.num(field, path, at);
  }
  // A failed ASSERT leaves only this helper, so the calling test runs on and the failure is
  // reported with the path.
  void set(std::uint32_t field, const char* path, const HVariant& value, std::initializer_list<std::uint32_t> at) {
    ASSERT_EQ(memory.set(field, path, value, at), 0u) << path;
  }
  CoreMemory memory{"QZ6", ZorvanProductInfo::kModelQZ6};
};

TEST_F(ZorvanCopyBufferTest, LifeOfTheBuffer) {
  EXPECT_EQ(ZorvanCopyBuffer::create(), 0x80000000u);  // one per process
  ASSERT_EQ(ZorvanCopyBuffer::destroy(), 0u);
  EXPECT_EQ(ZorvanCopyBuffer::destroy(), 0x80000000u);
  // Without a buffer, copy and paste fail, while the two queries simply answer as for an empty
  // one.
  EXPECT_EQ(ZorvanCopyBuffer::copy(1, zcbtChannel(ZorvanChInfo::kInput, 0)), 0x80000000u);
  EXPECT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(ZorvanChInfo::kInput, 1)), 0x80000000u);
  EXPECT_EQ(ZorvanCopyBuffer::getContent(), 0);
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteTo(zcbtChannel(ZorvanChInfo::kInput, 1)));
  // Created again so that TearDown finds a buffer, as it does after the other tests.
  ASSERT_EQ(ZorvanCopyBuffer::create(), 0u);
}

TEST_F(ZorvanCopyBufferTest, WholeChannelPastesOnlyToItsOwnKind) {
  const ZorvanChInfo ch1 = zcbtChannel(ZorvanChInfo::kInput, 0);
  const ZorvanChInfo ch2 = zcbtChannel(ZorvanChInfo::kInput, 1);
  set(kMixing, "InputChannel/Fader/Level", HVariant(std::int32_t{-1500}), {0, 0, 0});
  set(kMixing, "InputChannel/Label/Name", HVariant("Kick", 64), {0, 0, 0});
  set(kMixing, "InputChannel/Fader/Level", HVariant(std::int32_t{0}), {1, 0, 0});

  ASSERT_EQ(ZorvanCopyBuffer::copy(1, ch1), 0u);
  const ZORVAN::ZorvanCopyBufferChannelPart* part = nullptr;
  EXPECT_EQ(ZorvanCopyBuffer::getContent(&part), 1);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->source, ch1);
  EXPECT_TRUE(ZorvanCopyBuffer::canPasteTo(ch2));
  // Input 1 was set to 0 beforehand, so the -1500 read from it can only come from this paste.
  ASSERT_EQ(ZorvanCopyBuffer::paste(ch2), 0u);
  EXPECT_EQ(num(kMixing, "InputChannel/Fader/Level", {1, 0, 0}), -1500);
  EXPECT_EQ(memory.text(kMixing, "InputChannel/Label/Name", {1, 0, 0}), "Kick");

  // Another kind (a second-block input, a stereo input, the monitor) does
  // not take a first-block channel.
  if (ZorvanChInfo::getInputChannel2Count() > 0) {
    // Built only if the model has a second input block, since zcbtChannel would otherwise report a
    // failure.
    const ZorvanChInfo second = zcbtChannel(ZorvanChInfo::kInput2, 0);
    EXPECT_FALSE(ZorvanCopyBuffer::canPasteTo(second));
    EXPECT_EQ(ZorvanCopyBuffer::paste(second), 0x80000002u);
  }
  EXPECT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(ZorvanChInfo::kStIn, 0)), 0x80000002u);
  const ZorvanChInfo monitor(ZorvanChInfo::kMonitor, 0);
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteTo(monitor));
  EXPECT_EQ(ZorvanCopyBuffer::paste(monitor), 0x80000002u);
  // The buffer keeps its content.
  EXPECT_EQ(ZorvanCopyBuffer::getContent(), 1);
  // Nothing is copied from the monitor; a failed copy leaves the buffer empty.
  EXPECT_EQ(ZorvanCopyBuffer::copy(1, monitor), 0x80000001u);
  // The earlier whole channel is gone as well: a refused copy clears the buffer and does not
  // restore what it held.
  EXPECT_EQ(ZorvanCopyBuffer::getContent(), 0);
}

TEST_F(ZorvanCopyBufferTest, ModuleClassesDecideWhereAModuleGoes) {
  // Expected results of copying kind from source and then pasting to target. When the copy is
  // refused the loop stops there, so pasted has no meaning in such a row.
  struct Row {
    const char* what;
    std::int32_t kind;
    ZorvanChInfo source;
    ZorvanChInfo target;
    HResult copied;
    HResult pasted;
  };
  // The two uses of 3 differ: as the second entry it selects the name module, while in
  // zcbtChannel(3, 2) it is the channel kind of an input.
  const std::vector<Row> rows = {
      {"name from an input to a DCA", 3, zcbtChannel(3, 2), zcbtChannel(ZorvanChInfo::kDCA, 1), 0, 0},
      {"name from an input to a group", 3, zcbtChannel(3, 2), zcbtChannel(ZorvanChInfo::kGroup, 0), 0,
       0x80000002u},
      {"EQ from a stereo input to an effect return", 5, zcbtChannel(ZorvanChInfo::kStIn, 0),
       zcbtChannel(ZorvanChInfo::kFxRtn, 2), 0, 0},
      {"EQ from an input to a mix", 5, zcbtChannel(3, 0), zcbtChannel(ZorvanChInfo::kMix, 0), 0, 0x80000002u},
      {"compressor from a matrix", 7, zcbtChannel(ZorvanChInfo::kMatrix, 0), zcbtChannel(3, 0), 0x80000001u, 0},
      {"gate from an input to an input", 6, zcbtChannel(3, 0), zcbtChannel(3, 5), 0, 0},
      {"sends from a mix to a stereo mix", 12, zcbtChannel(ZorvanChInfo::kMix, 0),
       zcbtChannel(ZorvanChInfo::kStMix, 0), 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(ZorvanCopyBuffer::copy(row.kind, row.source), row.copied);
    if (row.copied != 0) {
      EXPECT_EQ(ZorvanCopyBuffer::getContent(), 0);
      continue;
    }
    // Passing null for the channel part asks only for the module part, which is the one filled for
    // these kinds.
    const ZORVAN::ZorvanCopyBufferModulePart* module = nullptr;
    EXPECT_EQ(ZorvanCopyBuffer::getContent(nullptr, &module), row.kind);
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(module->store.empty());
    // The check and the paste have to agree, so both are compared with the same column.
    EXPECT_EQ(ZorvanCopyBuffer::canPasteTo(row.target), row.pasted == 0);
    EXPECT_EQ(ZorvanCopyBuffer::paste(row.target), row.pasted);
  }
}

TEST_F(ZorvanCopyBufferTest, NameAndGateValuesTravel) {
  set(kMixing, "InputChannel/Label/Name", HVariant("Vox", 64), {2, 0, 0});
  ASSERT_EQ(ZorvanCopyBuffer::copy(3, zcbtChannel(3, 2)), 0u);
  // Name paths differ between inputs and DCAs, so the value is carried over to the matching
  // element of the target kind.
  ASSERT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(ZorvanChInfo::kDCA, 1)), 0u);
  EXPECT_EQ(memory.text(kMixing, "DCA/Label/Name", {1, 0, 0}), "Vox");

  set(kMixing, "InputChannel/Gate/On", HVariant(std::uint32_t{1}), {0, 0, 0});
  set(kMixing, "InputChannel/Gate/Bank/Gate/Threshold", HVariant(std::int32_t{-3000}), {0, 0, 0, 0, 0});
  ASSERT_EQ(ZorvanCopyBuffer::copy(6, zcbtChannel(3, 0)), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(3, 5)), 0u);
  EXPECT_EQ(num(kMixing, "InputChannel/Gate/On", {5, 0, 0}), 1);
  EXPECT_EQ(num(kMixing, "InputChannel/Gate/Bank/Gate/Threshold", {5, 0, 0, 0, 0}), -3000);
}

TEST_F(ZorvanCopyBufferTest, EffectOfAReturnGoesToTheInsertEffectOfAStereoMix) {
  // Effect return 3 is the right side of effect unit FX:1; stereo mix 4 uses
  // insert effect InsFX:2.
  set(kFX, "FX/MixBalance", HVariant(std::uint32_t{37}), {1, 0});
  set(kFX, "FX/Bypass", HVariant(std::uint32_t{1}), {1, 0});
  set(kFX, "InsFX/MixBalance", HVariant(std::uint32_t{100}), {2, 0});
  set(kFX, "InsFX/MixBalance", HVariant(std::uint32_t{100}), {1, 0});
  ASSERT_EQ(ZorvanCopyBuffer::copy(10, zcbtChannel(ZorvanChInfo::kFxRtn, 3)), 0u);
  // Insert effects 1 and 2 both start at 100, so 37 in unit 2 and an unchanged 100 in unit 1 show
  // that just the one unit was written.
  ASSERT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(ZorvanChInfo::kStMix, 4)), 0u);
  EXPECT_EQ(num(kFX, "InsFX/MixBalance", {2, 0}), 37);
  EXPECT_EQ(num(kFX, "InsFX/Bypass", {2, 0}), 1);
  EXPECT_EQ(num(kFX, "InsFX/MixBalance", {1, 0}), 100);  // other units untouched
  // A mix has no effect of its own.
  EXPECT_EQ(ZorvanCopyBuffer::copy(10, zcbtChannel(ZorvanChInfo::kMix, 0)), 0x80000001u);
}

TEST_F(ZorvanCopyBufferTest, SendsIntoTheBusFollowTheBus) {
  // Input 0 and stereo input 1 send to mix 2; mix 5 gets the same sends.
  set(kMixing, "InputChannel/ToMix/Level", HVariant(std::int32_t{-600}), {0, 2, 0});
  set(kMixing, "InputChannel/ToMix/On", HVariant(std::uint32_t{1}), {0, 2, 0});
  set(kMixing, "StInChannel/ToMix/Level", HVariant(std::int32_t{-1200}), {1, 2, 0});
  // The values of a bus's incoming sends are stored with the sending channels. Copying from mix 2
  // therefore gathers index 2 of their ToMix elements, and pasting to mix 5 writes index 5 of the
  // same channels.
  ASSERT_EQ(ZorvanCopyBuffer::copy(13, zcbtChannel(ZorvanChInfo::kMix, 2)), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(ZorvanChInfo::kMix, 5)), 0u);
  EXPECT_EQ(num(kMixing, "InputChannel/ToMix/Level", {0, 5, 0}), -600);
  EXPECT_EQ(num(kMixing, "InputChannel/ToMix/On", {0, 5, 0}), 1);
  EXPECT_EQ(num(kMixing, "StInChannel/ToMix/Level", {1, 5, 0}), -1200);
  // A matrix is another class of bus.
  EXPECT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(ZorvanChInfo::kMatrix, 0)), 0x80000002u);

  // The whole bus with its sends.
  set(kMixing, "Mix/Fader/Level", HVariant(std::int32_t{-700}), {2, 0, 0});
  // Content 2 adds the bus's own values to the sends, so both the fader and the input's send
  // arrive at mix 7.
  ASSERT_EQ(ZorvanCopyBuffer::copy(2, zcbtChannel(ZorvanChInfo::kMix, 2)), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(ZorvanChInfo::kMix, 7)), 0u);
  EXPECT_EQ(num(kMixing, "Mix/Fader/Level", {7, 0, 0}), -700);
  EXPECT_EQ(num(kMixing, "InputChannel/ToMix/Level", {0, 7, 0}), -600);
  // An input is no bus and has no sends coming in, so this content cannot be copied from it.
  EXPECT_EQ(ZorvanCopyBuffer::copy(2, zcbtChannel(3, 0)), 0x80000001u);
}

TEST_F(ZorvanCopyBufferTest, ExchangeSwapsAndDefaultLeavesTheBufferAlone) {
  set(kMixing, "InputChannel/Gate/Bank/Gate/Threshold", HVariant(std::int32_t{-1000}), {0, 0, 0, 0, 0});
  set(kMixing, "InputChannel/Gate/Bank/Gate/Threshold", HVariant(std::int32_t{-2000}), {1, 0, 0, 0, 0});
  ASSERT_EQ(ZorvanCopyBuffer::copy(6, zcbtChannel(3, 0)), 0u);
  // Before the exchange the buffer holds -1000 and input 1 holds -2000; afterwards they have
  // changed places.
  ASSERT_EQ(ZorvanCopyBuffer::exchange(zcbtChannel(3, 1)), 0u);
  EXPECT_EQ(num(kMixing, "InputChannel/Gate/Bank/Gate/Threshold", {1, 0, 0, 0, 0}), -1000);
  // The buffer now holds channel 1's former gate: pasting it to 2 writes -2000.
  const ZORVAN::ZorvanCopyBufferModulePart* module = nullptr;
  ASSERT_EQ(ZorvanCopyBuffer::getContent(nullptr, &module), 6);
  // The recorded source changes with the values and now names the channel they were taken from.
  EXPECT_EQ(module->source, zcbtChannel(3, 1));
  ASSERT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(3, 2)), 0u);
  EXPECT_EQ(num(kMixing, "InputChannel/Gate/Bank/Gate/Threshold", {2, 0, 0, 0, 0}), -2000);

  HVariant initial;
  // The expected value is asked from the element itself, so the test does not depend on a fixed
  // default number.
  MMSFUNC::MMSAddress threshold =
      zctest::elementAddress(kMixing, "InputChannel/Gate/Bank/Gate/Threshold", {2, 0, 0, 0, 0});
  ASSERT_EQ(threshold.getDefault(&initial), 0u);
  // If the default were also -2000, the check after the reset could not tell a reset from no
  // change.
  ASSERT_NE(initial.toInt(), -2000);
  ASSERT_EQ(ZorvanCopyBuffer::setDefault(6, zcbtChannel(3, 2)), 0u);
  EXPECT_EQ(num(kMixing, "InputChannel/Gate/Bank/Gate/Threshold", {2, 0, 0, 0, 0}), initial.toInt());
  // Content and source are as the exchange left them, because setDefault writes to the channel
  // without passing through the buffer.
  ASSERT_EQ(ZorvanCopyBuffer::getContent(nullptr, &module), 6);
  EXPECT_EQ(module->source, zcbtChannel(3, 1));
  // Refused because a mix has no gate to reset.
  EXPECT_EQ(ZorvanCopyBuffer::setDefault(6, zcbtChannel(ZorvanChInfo::kMix, 0)), 0x80000001u);
  // The module's effect-default rules held for that operation only: the
  // thread's later initial values follow the channel-default rules again
  // (an insert's factory plug-in, not the one in use).
  HVariant plugin;
  ASSERT_EQ(ZORVAN::getInitialValue(&plugin, zctest::elementAddress(2, "InsFX/Param/PluginName", {1, 0, 0})), 0u);
  ASSERT_NE(plugin.toString(), nullptr);
  EXPECT_STREQ(plugin.toString(), "ReverbStage");
}

TEST_F(ZorvanCopyBufferTest, GraphicEqGoesToTheLinkedPartnerToo) {
  set(kMixing, "Mix/GEQ/On", HVariant(std::uint32_t{1}), {0, 0, 0});
  set(kMixing, "Mix/GEQ/Band/Gain", HVariant(std::int32_t{-300}), {0, 0, 4, 0});
  ASSERT_EQ(ZorvanCopyBuffer::copy(11, zcbtChannel(ZorvanChInfo::kMix, 0)), 0u);

  // Mixes 2 and 3 are a pair; the link is on.
  set(kMixing, "Mix/Signal/Relation", HVariant(std::uint32_t{128}), {2, 0, 0});
  set(kMixing, "Mix/Signal/Relation", HVariant(std::uint32_t{1}), {3, 0, 0});
  set(kMixing, "Mix/GEQ/Band/Gain", HVariant(std::int32_t{200}), {3, 0, 4, 0});
  set(kMixing, "Mix/GEQ/LRLink", HVariant(std::uint32_t{0}), {2, 0, 0});
  // The link of mix 2 is off for this paste, so mix 3 keeps its own 200 in band 4.
  ASSERT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(ZorvanChInfo::kMix, 2)), 0u);
  EXPECT_EQ(num(kMixing, "Mix/GEQ/Band/Gain", {3, 0, 4, 0}), 200);  // not linked: partner untouched
  set(kMixing, "Mix/GEQ/LRLink", HVariant(std::uint32_t{1}), {2, 0, 0});
  const std::int64_t partnerBefore = num(kMixing, "Mix/GEQ/Band/Gain", {3, 0, 4, 0});
  // The same content is pasted again, so the link switched on in between is the only difference,
  // and it takes mix 3 from 200 to -300.
  ASSERT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(ZorvanChInfo::kMix, 2)), 0u);
  EXPECT_EQ(num(kMixing, "Mix/GEQ/On", {2, 0, 0}), 1);
  EXPECT_EQ(num(kMixing, "Mix/GEQ/Band/Gain", {2, 0, 4, 0}), -300);
  EXPECT_EQ(num(kMixing, "Mix/GEQ/LRLink", {2, 0, 0}), 1);  // the target keeps its own link
  const std::int64_t partnerAfter = num(kMixing, "Mix/GEQ/Band/Gain", {3, 0, 4, 0});
  EXPECT_EQ(partnerAfter, -300) << "before " << partnerBefore;
}

TEST_F(ZorvanCopyBufferTest, InputFollowsEachChannelsPatch) {
  // Inputs 0 and 1 take built-in ports 0 and 1 by default.
  set(kProcessing, "BuiltIn/InputPort/HeadAmp/Gain", HVariant(std::int32_t{3000}), {0, 0, 0, 0});
  set(kProcessing, "BuiltIn/InputPort/HeadAmp/Gain", HVariant(std::int32_t{0}), {0, 1, 0, 0});
  set(kMixing, "InputChannel/Input/Phase", HVariant(std::uint32_t{1}), {0, 0, 0});
  // Head amp gain is stored with the port and phase with the channel. The copy follows input 0 to
  // port 0, and the paste follows input 1 to port 1, so the 3000 lands on the port that the target
  // itself uses.
  ASSERT_EQ(ZorvanCopyBuffer::copy(4, zcbtChannel(3, 0)), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(3, 1)), 0u);
  EXPECT_EQ(num(kProcessing, "BuiltIn/InputPort/HeadAmp/Gain", {0, 1, 0, 0}), 3000);
  EXPECT_EQ(num(kMixing, "InputChannel/Input/Phase", {1, 0, 0}), 1);
  // An effect return has no input module of this kind to copy from.
  EXPECT_EQ(ZorvanCopyBuffer::copy(4, zcbtChannel(ZorvanChInfo::kFxRtn, 0)), 0x80000001u);
}

TEST_F(ZorvanCopyBufferTest, DelayOfAStereoInput) {
  set(kMixing, "StInChannel/Delay/On", HVariant(std::uint32_t{1}), {0, 0, 0});
  set(kMixing, "StInChannel/Delay/Time", HVariant(std::uint32_t{480}), {0, 0, 0});
  set(kMixing, "StInChannel/Delay/LRLink", HVariant(std::uint32_t{0}), {2, 0, 0});
  // Remembered because the test never sets stereo input 3 itself; it is the partner that a linked
  // paste to input 2 would also change.
  const std::int64_t otherBefore = num(kMixing, "StInChannel/Delay/Time", {3, 0, 0});
  ASSERT_EQ(ZorvanCopyBuffer::copy(17, zcbtChannel(ZorvanChInfo::kStIn, 0)), 0u);
  // The refused paste leaves the content in place, so the next one can still use it.
  EXPECT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(3, 0)), 0x80000002u);
  ASSERT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(ZorvanChInfo::kStIn, 2)), 0u);
  EXPECT_EQ(num(kMixing, "StInChannel/Delay/On", {2, 0, 0}), 1);
  EXPECT_EQ(num(kMixing, "StInChannel/Delay/Time", {2, 0, 0}), 480);
  EXPECT_EQ(num(kMixing, "StInChannel/Delay/Time", {3, 0, 0}), otherBefore);  // not linked
}

TEST_F(ZorvanCopyBufferTest, StereoFaderFollowsAPastedMonoBus) {
  // Mono is both source and target, so its own values do not change and what is checked is the
  // effect of the paste on the stereo fader.
  const ZorvanChInfo mono = zcbtChannel(ZorvanChInfo::kMono, 0);
  set(kMixing, "Mono/Fader/Level", HVariant(std::int32_t{-1000}), {0, 0, 0});
  set(kMixing, "Mono/Fader/LevelLinkWithSt", HVariant(std::uint32_t{1}), {0, 0, 0});
  set(kMixing, "Mono/Fader/LevelOffset", HVariant(std::int32_t{-500}), {0, 0, 0});
  set(kMixing, "Stereo/Fader/Level", HVariant(std::int32_t{0}), {0, 0, 0});
  ASSERT_EQ(ZorvanCopyBuffer::copy(1, mono), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::paste(mono), 0u);
  // The offset is taken back from the mono level: the stored -500 becomes +500 and is applied to
  // -1000. The expected value goes through addLevelOffset, so it follows that function's handling
  // of levels and not a plain sum.
  EXPECT_EQ(num(kMixing, "Stereo/Fader/Level", {0, 0, 0}), ZORVAN::addLevelOffset(-1000, 500));

  // Link off: the stereo fader stays.
  set(kMixing, "Mono/Fader/LevelLinkWithSt", HVariant(std::uint32_t{0}), {0, 0, 0});
  set(kMixing, "Stereo/Fader/Level", HVariant(std::int32_t{-2000}), {0, 0, 0});
  // Stereo was moved to -2000 first, so a paste that still followed the link would show.
  ASSERT_EQ(ZorvanCopyBuffer::paste(mono), 0u);
  EXPECT_EQ(num(kMixing, "Stereo/Fader/Level", {0, 0, 0}), -2000);
}

// Pastes ask the current user's permission for the group that the content
// touches: the name needs NAME, the gate PROC, a whole channel every group.
TEST_F(ZorvanCopyBufferTest, PastesNeedThePermissionOfTheirGroup) {
  MMSFUNC::installUserLevelImplsForQZ();
  // Input 5: everything but NAME (bit 0); input 6: everything but PROC (bit 4).
  set(5, "UserAccount/QZ/UserLevel/InputChannel/Target", HVariant(std::uint32_t{0xFFFFFFFEu}), {0, 0, 0, 5, 0});
  set(5, "UserAccount/QZ/UserLevel/InputChannel/Target", HVariant(std::uint32_t{0xFFFFFFEFu}), {0, 0, 0, 6, 0});
  // The masks clear one bit each: 0xFFFFFFFE lacks 1 << 0 and 0xFFFFFFEF lacks 1 << 4. They are in
  // the memory before the user level starts.
  ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);

  ASSERT_EQ(ZorvanCopyBuffer::copy(3, zcbtChannel(3, 2)), 0u);
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteTo(zcbtChannel(3, 5)));
  EXPECT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(3, 5)), 0x80000006u);
  EXPECT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(3, 6)), 0u);
  // Exchange and reset write to the target too, so both are refused for the same missing NAME bit
  // as the paste.
  EXPECT_EQ(ZorvanCopyBuffer::exchange(zcbtChannel(3, 5)), 0x80000006u);
  EXPECT_EQ(ZorvanCopyBuffer::setDefault(3, zcbtChannel(3, 5)), 0x80000006u);

  // With the gate the roles are reversed: input 5 has PROC and accepts it, while input 6 lacks it
  // and refuses.
  ASSERT_EQ(ZorvanCopyBuffer::copy(6, zcbtChannel(3, 2)), 0u);
  EXPECT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(3, 5)), 0u);
  EXPECT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(3, 6)), 0x80000006u);

  ASSERT_EQ(ZorvanCopyBuffer::copy(1, zcbtChannel(3, 2)), 0u);
  // A single missing group is enough to refuse a whole channel, whereas input 7, whose mask was
  // not changed here, takes it.
  EXPECT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(3, 5)), 0x80000006u);
  EXPECT_EQ(ZorvanCopyBuffer::paste(zcbtChannel(3, 7)), 0u);

  // A user account travels as one block of the user-level data.
  ASSERT_EQ(ZorvanCopyBuffer::copyUserAccount(0), 0u);
  HResult result = 1;
  EXPECT_TRUE(ZorvanCopyBuffer::canPasteUserAccount(3, &result));
  EXPECT_EQ(result, 0u);
  // Account 5 is out of range, so both the check and the paste refuse it, and the copied account
  // stays in the buffer.
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteUserAccount(5, &result));
  EXPECT_EQ(ZorvanCopyBuffer::pasteUserAccount(3), 0u);
  EXPECT_EQ(ZorvanCopyBuffer::pasteUserAccount(5), 0x80000000u);
  EXPECT_EQ(ZorvanCopyBuffer::getContent(), 21);

  (void)ZORVAN::ZorvanUserLevel::finalize();
  // The makers are set outside the fixture and would outlast it, so they are removed for the tests
  // that run later in the same process.
  MMSFUNC::setUserLevelImplMaker(nullptr);
  MMSFUNC::setUserLevelFilterImplMaker(nullptr);
}

}  // namespace
