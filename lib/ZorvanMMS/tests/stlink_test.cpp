#include "zorvanmms_test_support.h"

#include "ZorvanMMSLinkControl.h"
#include "ZorvanMMSPluginNode.h"
#include "ZorvanStLink.h"

#include "mms_IField.h"

#include <atomic>
#include <chrono>
#include <future>

namespace {

constexpr auto kZvWait = std::chrono::seconds(30);
const HVariant kRelLeft(std::uint32_t{128});
const HVariant kRelRight(std::uint32_t{1});
const HVariant kRelNone(std::uint32_t{0});

class StereoLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, mem.loadResult);
        ASSERT_EQ(0u, mem.attachResult);
        ASSERT_EQ(0u, mem.startResult);
        ASSERT_EQ(0u, mem.buildResult);
        ASSERT_NE(nullptr, mem.manager.getStereoLink());
    }
    zvtest::LinkedMemory mem;
};

TEST_F(StereoLinkTest, PairingInputFiveWithSixOnTheRealDefinitions)
{
    // Channel 5's settings, and offsets on both that pairing must clear.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/PEQ/Bank/BandL/Gain", HVariant(std::int32_t{450}), {5})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/PEQ/On", HVariant(std::uint32_t{1}), {5})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Threshold", HVariant(std::int32_t{-2000}), {5})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Gate/On", HVariant(std::uint32_t{1}), {5})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/ToMix/Level", HVariant(std::int32_t{-1200}), {5, 3})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/ToStMix/On", HVariant(std::uint32_t{1}), {5, 7})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Fader/Level", HVariant(std::int32_t{-600}), {5})));
    for (std::uint32_t ch : {5u, 6u}) {
        ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Input/GainOffset", HVariant(std::int32_t{300}), {ch})));
        ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/BuiltIn/InputPort/GainOffset", HVariant(std::int32_t{200}), {ch})));
        ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Slot/InputPort/GainOffset", HVariant(std::int32_t{100}), {ch})));
    }
    // Settings of the other fields that follow a new pair.
    ASSERT_FALSE(hlib_failed(mem.set(3, "MuteSafe/InputChannel/On", HVariant(std::uint32_t{1}), {0, 5})));
    ASSERT_FALSE(hlib_failed(mem.set(3, "RecallSafe/QZ/InputChannel/Target", HVariant(std::uint32_t{0x55}), {0, 0, 5})));
    // Only the channel cue: a key-in cue is of a higher cue class and would
    // cancel it (the key-in cue's copy has its own test below).
    ASSERT_FALSE(hlib_failed(mem.set(6, "Cue/InputChannel/On", HVariant(std::uint32_t{1}), {0, 5})));
    ASSERT_FALSE(hlib_failed(mem.set(6, "MuteTemporaryOff/InputChannel/On", HVariant(std::uint32_t{1}), {0, 5})));
    ASSERT_FALSE(hlib_failed(mem.set(12, "Fading/InputChannel/On", HVariant(std::uint32_t{1}), {0, 5})));
    ASSERT_FALSE(hlib_failed(mem.set(5, "UserAccount/QZ/UserLevel/InputChannel/Target", HVariant(std::uint32_t{7}), {0, 0, 0, 5})));
    ASSERT_FALSE(hlib_failed(mem.set(5, "UserAccount/QZ/UserLevel/InputChannel/Target", HVariant(std::uint32_t{9}), {0, 0, 1, 5})));
    const std::int32_t account1Target6 = mem.get(5, "UserAccount/QZ/UserLevel/InputChannel/Target", {0, 0, 1, 6});

    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Signal/Relation", kRelLeft, {5})));

    EXPECT_EQ(1, mem.mix("InputChannel/Signal/Relation", {6}));
    ZORVAN::ZorvanMMSStLinkInfo* pairs = mem.manager.getPairTable();
    EXPECT_EQ(1u, pairs->getSide(ZORVAN::kPairInput, 5));
    EXPECT_EQ(2u, pairs->getSide(ZORVAN::kPairInput, 6));
    for (std::uint32_t s = 0; s < 12; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(-63, mem.mix("InputChannel/ToStMix/Pan", {5, s}));
        EXPECT_EQ(63, mem.mix("InputChannel/ToStMix/Pan", {6, s}));
    }
    EXPECT_EQ(-63, mem.mix("InputChannel/ToStereo/Pan", {5}));
    EXPECT_EQ(63, mem.mix("InputChannel/ToStereo/Pan", {6}));
    for (std::uint32_t ch : {5u, 6u}) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(0, mem.mix("InputChannel/Input/GainOffset", {ch}));
        EXPECT_EQ(0, mem.mix("InputChannel/BuiltIn/InputPort/GainOffset", {ch}));
        EXPECT_EQ(0, mem.mix("InputChannel/Slot/InputPort/GainOffset", {ch}));
    }
    EXPECT_EQ(450, mem.mix("InputChannel/PEQ/Bank/BandL/Gain", {6}));
    EXPECT_EQ(1, mem.mix("InputChannel/PEQ/On", {6}));
    EXPECT_EQ(-2000, mem.mix("InputChannel/Comp/Bank/Compressor/Threshold", {6}));
    EXPECT_EQ(1, mem.mix("InputChannel/Gate/On", {6}));
    EXPECT_EQ(-1200, mem.mix("InputChannel/ToMix/Level", {6, 3}));
    EXPECT_EQ(1, mem.mix("InputChannel/ToStMix/On", {6, 7}));
    EXPECT_EQ(-600, mem.mix("InputChannel/Fader/Level", {6}));

    EXPECT_EQ(1, mem.get(3, "MuteSafe/InputChannel/On", {0, 6}));
    EXPECT_EQ(0x55, mem.get(3, "RecallSafe/QZ/InputChannel/Target", {0, 0, 6}));
    EXPECT_EQ(1, mem.get(6, "Cue/InputChannel/On", {0, 6}));
    EXPECT_EQ(1, mem.get(6, "MuteTemporaryOff/InputChannel/On", {0, 6}));
    EXPECT_EQ(1, mem.get(12, "Fading/InputChannel/On", {0, 6}));
    EXPECT_EQ(7, mem.get(5, "UserAccount/QZ/UserLevel/InputChannel/Target", {0, 0, 0, 6}));
    EXPECT_EQ(account1Target6, mem.get(5, "UserAccount/QZ/UserLevel/InputChannel/Target", {0, 0, 1, 6}));

    // While paired: a fader follows, a pan does not; the recall-safe target
    // follows from either side. The cue switch is not mirrored by the
    // "Volatile" stereo link but by the cue stack, which keeps the two
    // channels of a pair cued together: switching 6 off switches 5 off.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Fader/Level", HVariant(std::int32_t{-300}), {6})));
    EXPECT_EQ(-300, mem.mix("InputChannel/Fader/Level", {5}));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/ToStereo/Pan", HVariant(std::int32_t{10}), {6})));
    EXPECT_EQ(-63, mem.mix("InputChannel/ToStereo/Pan", {5}));
    ASSERT_FALSE(hlib_failed(mem.set(3, "RecallSafe/QZ/InputChannel/Target", HVariant(std::uint32_t{0x3}), {0, 0, 6})));
    EXPECT_EQ(0x3, mem.get(3, "RecallSafe/QZ/InputChannel/Target", {0, 0, 5}));
    ASSERT_FALSE(hlib_failed(mem.set(6, "Cue/InputChannel/On", HVariant(std::uint32_t{0}), {0, 6})));
    EXPECT_EQ(0, mem.get(6, "Cue/InputChannel/On", {0, 5}));
    EXPECT_EQ(0, mem.get(6, "Cue/ActiveCategory", {}));

    // Unpairing both sides leaves both channels as they are.
    ZORVAN::ZorvanMMSLinkControl control;
    ASSERT_EQ(0u, control.init(mem.list()));
    ASSERT_EQ(0u, control.unpair(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kInput, 5)));
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {5}));
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {6}));
    EXPECT_EQ(0u, pairs->getSide(ZORVAN::kPairInput, 5));
    EXPECT_EQ(0u, pairs->getSide(ZORVAN::kPairInput, 6));
    EXPECT_EQ(-300, mem.mix("InputChannel/Fader/Level", {5}));
    EXPECT_EQ(-300, mem.mix("InputChannel/Fader/Level", {6}));
    EXPECT_EQ(450, mem.mix("InputChannel/PEQ/Bank/BandL/Gain", {6}));
    EXPECT_EQ(63, mem.mix("InputChannel/ToStMix/Pan", {6, 0}));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Fader/Level", HVariant(std::int32_t{-100}), {5})));
    EXPECT_EQ(-300, mem.mix("InputChannel/Fader/Level", {6}));
}

// The key-in cue of the left channel is copied when the pair forms, and the
// cue stack keeps it on for both channels (one key-in cue at a time).
TEST_F(StereoLinkTest, PairingCarriesTheKeyInCue)
{
    ASSERT_FALSE(hlib_failed(mem.set(6, "Cue/InputChannel/KeyIn/On", HVariant(std::uint32_t{1}), {0, 5})));
    ASSERT_EQ(1, mem.get(6, "Cue/ActiveCategory", {}));

    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Signal/Relation", kRelLeft, {5})));

    EXPECT_EQ(1, mem.get(6, "Cue/InputChannel/KeyIn/On", {0, 5}));
    EXPECT_EQ(1, mem.get(6, "Cue/InputChannel/KeyIn/On", {0, 6}));
    EXPECT_EQ(0, mem.get(6, "Cue/InputChannel/On", {0, 6}));
    EXPECT_EQ(1, mem.get(6, "Cue/ActiveCategory", {}));
}

// Pairing matrices copies the pan-link switch with the other left-hand
// settings.
TEST_F(StereoLinkTest, PairingMatricesCopiesThePanLink)
{
    ASSERT_FALSE(hlib_failed(mem.mix("Matrix/Signal/PanLink", HVariant(std::uint32_t{1}), {2})));
    ASSERT_EQ(0, mem.mix("Matrix/Signal/PanLink", {3}));
    ASSERT_FALSE(hlib_failed(mem.mix("Matrix/Signal/Relation", kRelLeft, {2})));
    EXPECT_EQ(1, mem.mix("Matrix/Signal/Relation", {3}));
    EXPECT_EQ(1, mem.mix("Matrix/Signal/PanLink", {3}));
}

// A relation that names a channel that does not exist is refused: the write
// fails and the memory keeps the previous relation.
TEST_F(StereoLinkTest, ImpossibleRelationIsRefused)
{
    struct Row {
        const char* name;
        const char* path;
        std::uint32_t channel;
        HVariant relation;
    };
    const Row rows[] = {
        {"first input, right", "InputChannel/Signal/Relation", 0, kRelRight},
        {"last input, left", "InputChannel/Signal/Relation", 39, kRelLeft},
        {"first mix, right", "Mix/Signal/Relation", 0, kRelRight},
        {"last matrix, left", "Matrix/Signal/Relation", 3, kRelLeft},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(hlib_failed(mem.mix(row.path, row.relation, {row.channel})));
        EXPECT_EQ(0, mem.mix(row.path, {row.channel}));
    }
    EXPECT_FALSE(mem.manager.getPairTable()->isPaired(ZORVAN::kPairInput, 0));
    EXPECT_FALSE(mem.manager.getPairTable()->isPaired(ZORVAN::kPairInput, 39));
}

TEST_F(StereoLinkTest, SendsToAMixPairLandOnBothMixes)
{
    ZORVAN::ZorvanMMSLinkControl control;
    ASSERT_EQ(0u, control.init(mem.list()));
    const ZORVAN::ZorvanChInfo mix2(ZORVAN::ZorvanChInfo::kMix, 2);
    const ZORVAN::ZorvanChInfo mix3(ZORVAN::ZorvanChInfo::kMix, 3);
    ASSERT_FALSE(hlib_failed(control.pair(mix3, mix2)));
    EXPECT_EQ(1, mem.mix("Mix/Signal/Relation", {3}));
    EXPECT_EQ(128, mem.mix("Mix/Signal/Relation", {2}));
    EXPECT_EQ(1, mem.mix("Mix/Signal/PanLink", {2}));

    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/ToMix/Level", HVariant(std::int32_t{-900}), {10, 3})));
    EXPECT_EQ(-900, mem.mix("InputChannel/ToMix/Level", {10, 2}));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/ToMix/Level", HVariant(std::int32_t{-800}), {10, 5})));
    EXPECT_NE(-800, mem.mix("InputChannel/ToMix/Level", {10, 4}));
}

TEST_F(StereoLinkTest, MatrixPairAndMixUnpair)
{
    ZORVAN::ZorvanMMSLinkControl control;
    ASSERT_EQ(0u, control.init(mem.list()));
    // Mix 0 sends to matrix 0 and 1; pairing the matrices makes mix 0's
    // level to matrix 0 land on matrix 1 and centres the balance.
    ASSERT_FALSE(hlib_failed(mem.mix("Mix/ToMatrix/Level", HVariant(std::int32_t{-700}), {0, 0})));
    ASSERT_FALSE(hlib_failed(mem.mix("Matrix/Output/Balance", HVariant(std::int32_t{20}), {1})));
    ASSERT_FALSE(hlib_failed(control.pair(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMatrix, 0),
                                          ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMatrix, 1))));
    EXPECT_EQ(1, mem.mix("Matrix/Signal/Relation", {1}));
    EXPECT_EQ(0, mem.mix("Matrix/Output/Balance", {1}));
    EXPECT_EQ(-700, mem.mix("Mix/ToMatrix/Level", {0, 1}));

    // Mixes 6 and 7 paired, then unpaired: each side keeps its settings, the
    // pan link of the unpaired side is off and its sends are centred.
    const ZORVAN::ZorvanChInfo mix6(ZORVAN::ZorvanChInfo::kMix, 6);
    ASSERT_FALSE(hlib_failed(control.pair(mix6, ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, 7))));
    EXPECT_EQ(1, mem.mix("Mix/Signal/PanLink", {7}));
    ASSERT_EQ(0u, control.unpair(mix6));
    EXPECT_EQ(0, mem.mix("Mix/Signal/Relation", {6}));
    EXPECT_EQ(0, mem.mix("Mix/Signal/Relation", {7}));
    EXPECT_EQ(0, mem.mix("Mix/Signal/PanLink", {6}));
    EXPECT_EQ(0, mem.mix("InputChannel/ToMix/Pan", {3, 6}));
    EXPECT_FALSE(mem.manager.getPairTable()->isPaired(ZORVAN::kPairMix, 6));
}

TEST_F(StereoLinkTest, GainLinkKeepsTheStoredOffset)
{
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Signal/Relation", kRelLeft, {8})));
    // With the unlink switch on, moving one gain only stores the offset.
    ASSERT_FALSE(hlib_failed(mem.set(6, "InputChannel/GainUnlink", HVariant(std::uint32_t{1}), {8})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Input/Gain", HVariant(std::int32_t{500}), {9})));
    const std::int32_t left = mem.mix("InputChannel/Input/Gain", {8});
    EXPECT_EQ(500 - left, mem.mix("InputChannel/Input/GainOffset", {9}));
    ASSERT_FALSE(hlib_failed(mem.set(6, "InputChannel/GainUnlink", HVariant(std::uint32_t{0}), {8})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Input/Gain", HVariant(std::int32_t{left + 300}), {8})));
    EXPECT_EQ(800, mem.mix("InputChannel/Input/Gain", {9}));
}

TEST_F(StereoLinkTest, ReloadPairsReadsTheRelationsInMemory)
{
    ZORVAN::ZorvanMMSStLinkInfo* pairs = mem.manager.getPairTable();
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Signal/Relation", kRelLeft, {2})));
    ASSERT_EQ(0u, pairs->setSide(ZORVAN::kPairInput, 2, 0));
    ASSERT_EQ(0u, pairs->setSide(ZORVAN::kPairInput, 3, 0));
    EXPECT_EQ(0u, mem.manager.refreshLinks());
    EXPECT_EQ(1u, pairs->getSide(ZORVAN::kPairInput, 2));
    EXPECT_EQ(2u, pairs->getSide(ZORVAN::kPairInput, 3));
}

// Two threads write the two sides of a pair at once. Every write and its
// link pass run under the memory lock, so a reader under the shared level
// never sees the pair apart, and the last write wins on both sides.
TEST_F(StereoLinkTest, ConcurrentWritesNeverLeaveAPairInconsistent)
{
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Signal/Relation", kRelLeft, {5})));
    std::atomic<bool> stop{false};
    auto writer = [&](std::uint32_t channel, std::int32_t base) {
        for (std::int32_t i = 0; i < 200; ++i) {
            (void)mem.mix("InputChannel/Fader/Level", HVariant(std::int32_t(base - i)), {channel});
        }
        return 0;
    };
    auto reader = std::async(std::launch::async, [&] {
        int apart = 0;
        while (!stop.load()) {
            MMS::MutexLock shared(&mem.lock(), MMS::LOCK_SHARED);
            apart += mem.mix("InputChannel/Fader/Level", {5}) != mem.mix("InputChannel/Fader/Level", {6}) ? 1 : 0;
        }
        return apart;
    });
    auto a = std::async(std::launch::async, writer, 5u, std::int32_t{-100});
    auto b = std::async(std::launch::async, writer, 6u, std::int32_t{-3000});
    ASSERT_EQ(std::future_status::ready, a.wait_for(kZvWait));
    ASSERT_EQ(std::future_status::ready, b.wait_for(kZvWait));
    stop = true;
    ASSERT_EQ(std::future_status::ready, reader.wait_for(kZvWait));
    EXPECT_EQ(0, reader.get());
    EXPECT_EQ(mem.mix("InputChannel/Fader/Level", {5}), mem.mix("InputChannel/Fader/Level", {6}));
}

TEST_F(StereoLinkTest, SlotGainWithHeadAmpControlOffOnlyStoresTheOffset)
{
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Signal/Relation", kRelLeft, {4})));
    ASSERT_FALSE(hlib_failed(mem.set(3, "HAControl/On", HVariant(std::uint32_t{0}), {0})));
    const std::int32_t right = mem.get(1, "Slot/InputPort/HeadAmp/Gain", {0, 5});
    ASSERT_FALSE(hlib_failed(mem.set(1, "Slot/InputPort/HeadAmp/Gain", HVariant(std::int32_t{right + 400}), {0, 4})));
    EXPECT_EQ(right, mem.get(1, "Slot/InputPort/HeadAmp/Gain", {0, 5}));
    EXPECT_EQ(-400, mem.mix("InputChannel/Slot/InputPort/GainOffset", {5}));
    // Head-amp control on: the partner follows by the stored offset.
    ASSERT_FALSE(hlib_failed(mem.set(3, "HAControl/On", HVariant(std::uint32_t{1}), {0})));
    ASSERT_FALSE(hlib_failed(mem.set(1, "Slot/InputPort/HeadAmp/Gain", HVariant(std::int32_t{right + 1000}), {0, 4})));
    EXPECT_EQ(right + 600, mem.get(1, "Slot/InputPort/HeadAmp/Gain", {0, 5}));
    // A slot port that belongs to no channel.
    EXPECT_TRUE(hlib_failed(mem.set(1, "Slot/InputPort/HeadAmp/Gain", HVariant(std::int32_t{right + 500}), {0, 50})));
}

}  // namespace
