/*
 * Checks the one-knob functions of the compressor and the EQ, where a single depth value drives
 * several parameters. Most tests write the switch, mode or depth through the mixing field of a
 * Memory and read back what the links wrote to the other parameters; two tests call the curve
 * classes directly, without a Memory. Order matters in the Memory tests: the switch resets depth
 * and may change the mode, so depth is written after both.
 */
#include "links_test_support.h"

#include "ZorvanLinkOneKnobComp.h"
#include "ZorvanLinkOneKnobEQ.h"

#include <cstring>

namespace {

// Ends in a slash because compValue() appends the bare parameter name.
const char* const kComp = "InputChannel/Comp/Bank/Compressor/";

std::int32_t compValue(linkstest::Memory& mem, const char* name, std::uint32_t ch)
{
    return mem.mix((std::string(kComp) + name).c_str(), {ch});
}

class OneKnobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, mem.loadResult);
        ASSERT_EQ(0u, mem.attachResult);
        ASSERT_EQ(0u, mem.startResult);
        ASSERT_EQ(0u, mem.buildResult);
    }
    linkstest::Memory mem;
};

// --- compressor ------------------------------------------------------------

TEST_F(OneKnobTest, CompressorSwitchOnInputThreeWritesTheStartValues)
{
    // Threshold, attack, release and depth first get values that differ from the start values, so
    // the checks after the switch prove that the switch wrote them.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Threshold", HVariant(std::int16_t{-2000}), {3})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Attack", HVariant(std::int16_t{60}), {3})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Release", HVariant(std::uint32_t{5000}), {3})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/OneKnob/Depth", HVariant(std::uint8_t{40}), {3})));

    // The result is kept because a successful write can still carry the flag 0x800, tested next.
    const HResult r = mem.mix("InputChannel/Comp/Bank/OneKnob/On", HVariant(std::uint8_t{1}), {3});
    ASSERT_FALSE(hlib_failed(r));
    EXPECT_NE(0u, r & 0x800u);  // links took the write over

    // Switching on also clears the depth, so the 40 written above is gone and threshold, ratio and
    // gain stand at the depth 0 end of their curves.
    EXPECT_EQ(0, mem.mix("InputChannel/Comp/Bank/OneKnob/Depth", {3}));
    EXPECT_EQ(0, compValue(mem, "Threshold", 3));
    EXPECT_EQ(10, compValue(mem, "Ratio", 3));
    EXPECT_EQ(0, compValue(mem, "Gain", 3));
    EXPECT_EQ(25, compValue(mem, "Attack", 3));
    EXPECT_EQ(296000, compValue(mem, "Release", 3));

    // Depth 100 is the upper end of the curves; the same three numbers appear in the last row of
    // the curve test below.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/OneKnob/Depth", HVariant(std::uint8_t{100}), {3})));
    EXPECT_EQ(-5400, compValue(mem, "Threshold", 3));
    EXPECT_EQ(60, compValue(mem, "Ratio", 3));
    EXPECT_EQ(1260, compValue(mem, "Gain", 3));

    // Held values come back; a hand-set threshold ends the function.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Attack", HVariant(std::int16_t{40}), {3})));
    EXPECT_EQ(25, compValue(mem, "Attack", 3));
    // Threshold is driven by the depth, unlike attack, which is held at a fixed value. Writing it
    // by hand therefore keeps the new -1000 and clears both switch and depth, where the attack
    // write above was undone.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Threshold", HVariant(std::int16_t{-1000}), {3})));
    EXPECT_EQ(-1000, compValue(mem, "Threshold", 3));
    EXPECT_EQ(0, mem.mix("InputChannel/Comp/Bank/OneKnob/On", {3}));
    EXPECT_EQ(0, mem.mix("InputChannel/Comp/Bank/OneKnob/Depth", {3}));
    // Off: a depth write changes nothing else.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/OneKnob/Depth", HVariant(std::uint8_t{50}), {3})));
    EXPECT_EQ(-1000, compValue(mem, "Threshold", 3));
}

TEST_F(OneKnobTest, CompressorCurvesCutTowardZeroAndRatioSteps)
{
    // Evaluated without a Memory, so the numbers are the curve results themselves, before any link
    // or field has handled them.
    ZORVAN::ZorvanOneKnobCompMorphing curves;
    struct Row {
        std::uint32_t depth;
        std::int32_t threshold, ratio, gain;
    };
    // The threshold rows fit a line of -54 per depth step, cut to hundreds toward zero: 9 * -54 =
    // -486 gives -400, where rounding would give -500. Gain fits 12.6 per step cut to tens: 33 *
    // 12.6 = 415.8 gives 410. The ratio doesn't follow a straight line; it is still 10 at depth 8
    // and becomes 11 at depth 9.
    const Row rows[] = {{0, 0, 10, 0},      {8, -400, 10, 100},   {9, -400, 11, 110},
                        {33, -1700, 15, 410}, {50, -2700, 20, 630}, {100, -5400, 60, 1260}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.depth);
        HVariant v;
        // The third argument picks the curve: 0 is threshold, 1 ratio and 2 gain.
        ASSERT_TRUE(curves.evaluate(&v, 0, 0, row.depth));
        EXPECT_EQ(row.threshold, v.toInt());
        ASSERT_TRUE(curves.evaluate(&v, 0, 1, row.depth));
        EXPECT_EQ(row.ratio, v.toInt());
        ASSERT_TRUE(curves.evaluate(&v, 0, 2, row.depth));
        EXPECT_EQ(row.gain, v.toInt());
    }
    HVariant v;
    // Depth ends at 100, and a second argument of 1 has no curve here; both calls must report
    // false instead of delivering a value.
    EXPECT_FALSE(curves.evaluate(&v, 0, 0, 101));
    EXPECT_FALSE(curves.evaluate(&v, 1, 0, 50));
}

TEST_F(OneKnobTest, CompressorFollowsPairsAndIgnoresChannelsWithoutTheFunction)
{
    // Writing 128 to input 3 pairs it with input 4. The switch is then written on 3 alone, so the
    // values checked on 4 can have come only through the pair.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Signal/Relation", HVariant(std::uint8_t{128}), {3})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Threshold", HVariant(std::int16_t{-3000}), {4})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/OneKnob/On", HVariant(std::uint8_t{1}), {3})));
    EXPECT_EQ(0, compValue(mem, "Threshold", 4));
    EXPECT_EQ(10, compValue(mem, "Ratio", 4));
    EXPECT_EQ(296000, compValue(mem, "Release", 4));

    // Channel 31 paired with 32: 32 starts with it, a write on 32 alone is ignored.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Signal/Relation", HVariant(std::uint8_t{128}), {31})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Attack", HVariant(std::int16_t{70}), {32})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/OneKnob/On", HVariant(std::uint8_t{1}), {31})));
    EXPECT_EQ(25, compValue(mem, "Attack", 32));
    // On input 3 a hand-set attack went back to 25 while the function was on. Here 90 stays, which
    // shows that a write on 32 doesn't trigger the hold even though its partner is switched on.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Attack", HVariant(std::int16_t{90}), {32})));
    EXPECT_EQ(90, compValue(mem, "Attack", 32));

    // Input 35 is beyond the function's channels.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Attack", HVariant(std::int16_t{70}), {35})));
    // The switch write itself succeeds; the untouched attack of 70 is the sign that no start
    // values were written.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/OneKnob/On", HVariant(std::uint8_t{1}), {35})));
    EXPECT_EQ(70, compValue(mem, "Attack", 35));
}

// The knee is held at the text "SOFT-2" (the definitions' knee is a text
// that starts at "HARD"); a hand-set knee comes back while the function is on.
TEST_F(OneKnobTest, SwitchOnHoldsTheKneeText)
{
    EXPECT_STREQ("HARD", mem.value(0, "InputChannel/Comp/Bank/Compressor/Knee", {3}).toString());
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/OneKnob/On", HVariant(std::uint8_t{1}), {3})));
    const HVariant knee = mem.value(0, "InputChannel/Comp/Bank/Compressor/Knee", {3});
    ASSERT_NE(nullptr, knee.toString());
    EXPECT_STREQ("SOFT-2", knee.toString());
    EXPECT_EQ(25, mem.mix("InputChannel/Comp/Bank/Compressor/Attack", {3}));
    EXPECT_EQ(296000, mem.mix("InputChannel/Comp/Bank/Compressor/Release", {3}));
    // The length given with a text counts its terminating zero, so "HARD" is passed as 5. The mode
    // texts below follow the same rule: "Loudness" is 9 and "Vocal" is 6.
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Comp/Bank/Compressor/Knee", HVariant("HARD", 5), {3})));
    EXPECT_STREQ("SOFT-2", mem.value(0, "InputChannel/Comp/Bank/Compressor/Knee", {3}).toString());
    // The same on the bus kinds that have the function.
    ASSERT_FALSE(hlib_failed(mem.mix("Mono/Comp/Bank/OneKnob/On", HVariant(std::uint8_t{1}), {0})));
    EXPECT_STREQ("SOFT-2", mem.value(0, "Mono/Comp/Bank/Compressor/Knee", {0}).toString());
}

// --- EQ --------------------------------------------------------------------

std::string peq(const char* kind, const char* rest)
{
    return std::string(kind) + "/PEQ/" + rest;
}

TEST_F(OneKnobTest, IntensityBacksUpTheEqAndScalesItsGains)
{
    // Set to "Loudness" beforehand so that finding "Intensity" after the switch shows a real
    // change of mode.
    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/OneKnob/Mode").c_str(), HVariant("Loudness", 9), {2})));
    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/BandL/Gain").c_str(), HVariant(std::int16_t{300}), {2})));
    // The first index is the mix and the last one the middle band, so this is the second of the
    // bands under "Bank/Band".
    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/Band/Gain").c_str(), HVariant(std::int16_t{-400}), {2, 0, 0, 1})));
    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/BandH/Gain").c_str(), HVariant(std::int16_t{200}), {2})));
    // Type 2 exempts the high band from scaling; its gain of 200 must survive each depth in the
    // loop below.
    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/BandH/Type").c_str(), HVariant(std::uint8_t{2}), {2})));

    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/OneKnob/On").c_str(), HVariant(std::uint8_t{1}), {2})));
    EXPECT_STREQ("Intensity", mem.value(0, peq("Mix", "Bank/OneKnob/Mode").c_str(), {2}).toString());
    // Depth 50 is the neutral point of "Intensity": the gains are copied to the backup and the
    // bank still reads 300 afterwards.
    EXPECT_EQ(50, mem.mix(peq("Mix", "Bank/OneKnob/Depth").c_str(), {2}));
    EXPECT_EQ(300, mem.mix(peq("Mix", "OneKnobBackup/BandL/Gain").c_str(), {2}));
    EXPECT_EQ(-400, mem.mix(peq("Mix", "OneKnobBackup/Band/Gain").c_str(), {2, 0, 0, 1}));
    EXPECT_EQ(300, mem.mix(peq("Mix", "Bank/BandL/Gain").c_str(), {2}));

    struct Row {
        std::uint8_t depth;
        std::int32_t low, mid;
    };
    // Each gain is the backup times depth / 50: 300 * 100 / 50 = 600 and -400 * 25 / 50 = -200.
    // Running 100 before 25 shows that the backup is the base, because scaling the current 600
    // would give 300 instead of 150.
    for (const Row& row : {Row{100, 600, -800}, Row{25, 150, -200}, Row{0, 0, 0}}) {
        SCOPED_TRACE(int(row.depth));
        ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/OneKnob/Depth").c_str(), HVariant(row.depth), {2})));
        EXPECT_EQ(row.low, mem.mix(peq("Mix", "Bank/BandL/Gain").c_str(), {2}));
        EXPECT_EQ(row.mid, mem.mix(peq("Mix", "Bank/Band/Gain").c_str(), {2, 0, 0, 1}));
        EXPECT_EQ(200, mem.mix(peq("Mix", "Bank/BandH/Gain").c_str(), {2}));  // type 2 keeps its gain
    }
    // A band gain edited by hand stays, and the function stays on.
    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/BandL/Gain").c_str(), HVariant(std::int16_t{-120}), {2})));
    EXPECT_EQ(-120, mem.mix(peq("Mix", "Bank/BandL/Gain").c_str(), {2}));
    EXPECT_EQ(1, mem.mix(peq("Mix", "Bank/OneKnob/On").c_str(), {2}));
}

TEST_F(OneKnobTest, LoudnessMorphsAMixAtDepthFifty)
{
    // The switch first (it selects "Intensity"), then the mode.
    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/OneKnob/Mode").c_str(), HVariant("Loudness", 9), {4})));
    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/OneKnob/On").c_str(), HVariant(std::uint8_t{1}), {4})));
    // The switch has just replaced "Loudness" with "Intensity", so the mode must be written a
    // second time to reach the curves under test.
    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/OneKnob/Mode").c_str(), HVariant("Loudness", 9), {4})));
    // Entering "Loudness" starts at depth 0, in contrast to the 50 that switching on in
    // "Intensity" gives.
    EXPECT_EQ(0, mem.mix(peq("Mix", "Bank/OneKnob/Depth").c_str(), {4}));
    ASSERT_FALSE(hlib_failed(mem.mix(peq("Mix", "Bank/OneKnob/Depth").c_str(), HVariant(std::uint8_t{50}), {4})));
    // Depth 50 is written once and every value below follows from it: gains of all four bands, the
    // type of the high band, and the frequencies. None of these parameters was set by the test
    // itself.
    EXPECT_EQ(1000, mem.mix(peq("Mix", "Bank/BandL/Gain").c_str(), {4}));
    EXPECT_EQ(-1000, mem.mix(peq("Mix", "Bank/Band/Gain").c_str(), {4, 0, 0, 0}));
    EXPECT_EQ(100, mem.mix(peq("Mix", "Bank/Band/Gain").c_str(), {4, 0, 0, 1}));
    EXPECT_EQ(500, mem.mix(peq("Mix", "Bank/BandH/Gain").c_str(), {4}));
    EXPECT_EQ(1, mem.mix(peq("Mix", "Bank/BandH/Type").c_str(), {4}));
    EXPECT_EQ(900, mem.mix(peq("Mix", "Bank/BandL/Frequency").c_str(), {4}));
    EXPECT_EQ(560, mem.mix(peq("Mix", "Bank/BandL/Q").c_str(), {4}));
    EXPECT_EQ(4000, mem.mix(peq("Mix", "Bank/Band/Frequency").c_str(), {4, 0, 0, 0}));
    EXPECT_EQ(20000, mem.mix(peq("Mix", "Bank/Band/Frequency").c_str(), {4, 0, 0, 1}));
    EXPECT_EQ(60000, mem.mix(peq("Mix", "Bank/BandH/Frequency").c_str(), {4}));
}

TEST_F(OneKnobTest, VocalMorphsAnInputChannel)
{
    // Input channels start in "Vocal"; the mode write starts it while the switch is on.
    ASSERT_FALSE(hlib_failed(mem.mix(peq("InputChannel", "On").c_str(), HVariant(std::uint8_t{1}), {6})));
    ASSERT_FALSE(hlib_failed(mem.mix(peq("InputChannel", "Bank/OneKnob/On").c_str(), HVariant(std::uint8_t{1}), {6})));
    ASSERT_FALSE(hlib_failed(mem.mix(peq("InputChannel", "Bank/OneKnob/Mode").c_str(), HVariant("Vocal", 6), {6})));
    // At depth 0 the filter is off but already has its start frequency of 800; the first depth
    // write checked, 5, turns it on and moves it to 866.
    EXPECT_EQ(0, mem.mix(peq("InputChannel", "Bank/HPF/On").c_str(), {6}));
    EXPECT_EQ(800, mem.mix(peq("InputChannel", "Bank/HPF/Frequency").c_str(), {6}));
    ASSERT_FALSE(hlib_failed(mem.mix(peq("InputChannel", "Bank/OneKnob/Depth").c_str(), HVariant(std::uint8_t{5}), {6})));
    EXPECT_EQ(866, mem.mix(peq("InputChannel", "Bank/HPF/Frequency").c_str(), {6}));
    EXPECT_EQ(1, mem.mix(peq("InputChannel", "Bank/HPF/On").c_str(), {6}));

    struct Row {
        std::uint8_t depth;
        std::int32_t hpfFrequency, lowGain, highGain;
    };
    // (Depth 5's gains are not multiples of the definitions' gain step.)
    for (const Row& row : {Row{40, 1180, -330, 30}, Row{100, 1400, -600, 0}}) {
        SCOPED_TRACE(int(row.depth));
        ASSERT_FALSE(hlib_failed(mem.mix(peq("InputChannel", "Bank/OneKnob/Depth").c_str(), HVariant(row.depth), {6})));
        EXPECT_EQ(row.hpfFrequency, mem.mix(peq("InputChannel", "Bank/HPF/Frequency").c_str(), {6}));
        EXPECT_EQ(1, mem.mix(peq("InputChannel", "Bank/HPF/On").c_str(), {6}));
        EXPECT_EQ(row.lowGain, mem.mix(peq("InputChannel", "Bank/BandL/Gain").c_str(), {6}));
        EXPECT_EQ(row.highGain, mem.mix(peq("InputChannel", "Bank/BandH/Gain").c_str(), {6}));
        EXPECT_EQ(3350, mem.mix(peq("InputChannel", "Bank/BandL/Frequency").c_str(), {6}));
    }
}

TEST_F(OneKnobTest, VocalCurveValuesBeforeTheMemoryStep)
{
    // The node delivers raw curve values; the definitions' gain step (10)
    // snaps 24 and 62 when they are stored.
    ZORVAN::ZorvanOneKnobEQMorphing none;
    const ZORVAN::ZorvanOneKnobEQBandRow mid{2, 2, 4, 16, 32};
    const ZORVAN::ZorvanOneKnobEQBandRow high{1, 3, 4, 21, 37};
    // The second argument tells the middle bands apart; middle band 1 and the high band must get
    // different keys, here 3 and 4.
    EXPECT_EQ(3u, ZORVAN::ZorvanOneKnobEQMode::bandKey(mid, 1));
    // The class 3 of this gain row is the number handed to interpolate() for the gain curves
    // below, while the on/off curve uses 1.
    EXPECT_EQ(3u, ZORVAN::ZorvanOneKnobEQMode::parameterClass(mid));
    EXPECT_EQ(4u, ZORVAN::ZorvanOneKnobEQMode::bandKey(high, 0));
    // Each point is a depth and the value reached there. Depth 40 lies between {0, 0} and {81,
    // 50}: 40 * 50 / 81 = 24.69, cut to 24.
    const ZORVAN::ZorvanOneKnobPoint mid2[] = {{0, 0}, {81, 50}, {85, 100}, {89, 150}, {93, 200}, {100, 200}};
    const ZORVAN::ZorvanOneKnobPoint highGain[] = {{0, 0}, {65, 50}, {69, 100}, {73, 150}, {77, 200}};
    HVariant v;
    ASSERT_TRUE(none.interpolate(&v, 3, {mid2, 6}, 40));
    EXPECT_EQ(24, v.toInt());
    // Between {65, 50} and {69, 100} this gives 50 + 1 * 50 / 4 = 62.5, and the fraction is
    // dropped again.
    ASSERT_TRUE(none.interpolate(&v, 3, {highGain, 5}, 66));
    EXPECT_EQ(62, v.toInt());
    // A switch written as a curve: 0 at depth 0, and 1 from depth 1 up to 100. It has the same
    // shape as the filter switch seen in the vocal test.
    const ZORVAN::ZorvanOneKnobPoint hpfOn[] = {{0, 0}, {1, 1}, {100, 1}};
    ASSERT_TRUE(none.interpolate(&v, 1, {hpfOn, 3}, 0));
    EXPECT_EQ(0, v.toInt());
    ASSERT_TRUE(none.interpolate(&v, 1, {hpfOn, 3}, 1));
    EXPECT_EQ(1, v.toInt());
}

TEST_F(OneKnobTest, ModeTheChannelDoesNotOfferTakesTheWriteWithoutTakingItOver)
{
    // Input 35 is in "Vocal", which only inputs 0 to 31 offer.
    const HResult r = mem.mix(peq("InputChannel", "Bank/BandL/Gain").c_str(), HVariant(std::int16_t{300}), {35});
    ASSERT_FALSE(hlib_failed(r));
    EXPECT_EQ(0u, r & 0x800u);  // nothing was written by the links: not taken over
    EXPECT_EQ(300, mem.mix(peq("InputChannel", "Bank/BandL/Gain").c_str(), {35}));
    // A stereo input in "Vocal": switching on resets nothing.
    ASSERT_FALSE(hlib_failed(mem.mix(peq("StInChannel", "Bank/OneKnob/On").c_str(), HVariant(std::uint8_t{1}), {1})));
    // The mode is still "Vocal", whereas switching on a mix in the test above changed it to
    // "Intensity".
    EXPECT_STREQ("Vocal", mem.value(0, peq("StInChannel", "Bank/OneKnob/Mode").c_str(), {1}).toString());
    EXPECT_EQ(0, mem.mix(peq("StInChannel", "OneKnobBackup/BandL/Gain").c_str(), {1}));
}

}  // namespace
