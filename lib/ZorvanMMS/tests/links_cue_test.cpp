/*
 * Checks how cue switches push each other out, come back and clear. A test picks the cue mode in
 * field 3, flips "On" switches in field 6, then reads back the switches, the active category and
 * the cue stack. Both fields sit in one Memory per test, whose links react to the writes, so the
 * order of cue calls within a test is what is being tested.
 */
#include "links_test_support.h"

#include "ZorvanLinkCue.h"

#include <string>

namespace {

class CueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, mem.loadResult);
        ASSERT_EQ(0u, mem.attachResult);
        ASSERT_EQ(0u, mem.startResult);
        ASSERT_EQ(0u, mem.buildResult);
        ASSERT_NE(nullptr, mem.cueStack());
    }
    // In these tests 1 selects last cue mode and 0 mix cue mode.
    void mode(std::uint8_t m) { ASSERT_FALSE(hlib_failed(mem.set(3, "Cue/Mode", HVariant(m), {}))); }
    void cue(const char* what, std::uint32_t ch, bool on)
    {
        const std::string path = std::string("Cue/") + what + "/On";
        ASSERT_FALSE(hlib_failed(mem.set(6, path.c_str(), HVariant(std::uint8_t(on ? 1 : 0)), {0, ch})));
    }
    std::int32_t cued(const char* what, std::uint32_t ch)
    {
        return mem.get(6, (std::string("Cue/") + what + "/On").c_str(), {0, ch});
    }
    // The tests expect 6 for input and stereo input cues, 8 for DCA, 9 for Mix, 2 for FX, and 0
    // when nothing is cued.
    std::int32_t category() { return mem.get(6, "Cue/ActiveCategory", {}); }

    linkstest::Memory mem;
};

TEST_F(CueTest, LastCueLowerPriorityForgetsTheInput)
{
    mode(1);
    ASSERT_TRUE(mem.cueStack()->isLastCueMode());
    cue("InputChannel", 3, true);
    EXPECT_EQ(6, category());
    // The mix pushes the input out without saving it, which is why releasing the mix below ends at
    // category 0 and not back at 6.
    cue("Mix", 1, true);
    EXPECT_EQ(0, cued("InputChannel", 3));
    EXPECT_EQ(1, cued("Mix", 1));
    EXPECT_EQ(9, category());
    cue("Mix", 1, false);
    EXPECT_EQ(0, cued("InputChannel", 3));
    EXPECT_EQ(0, cued("Mix", 1));
    EXPECT_EQ(0, category());
}

TEST_F(CueTest, LastCueHigherPriorityRestoresTheMixAfterwards)
{
    mode(1);
    cue("Mix", 1, true);
    cue("InputChannel", 3, true);
    EXPECT_EQ(0, cued("Mix", 1));
    EXPECT_EQ(1, cued("InputChannel", 3));
    EXPECT_EQ(6, category());
    // The displaced mix is the one saved entry; releasing the input uses it up, so the history
    // must be empty at the end.
    ASSERT_EQ(1u, mem.cueStack()->history().size());
    cue("InputChannel", 3, false);
    EXPECT_EQ(1, cued("Mix", 1));
    EXPECT_EQ(9, category());
    EXPECT_TRUE(mem.cueStack()->history().empty());
}

TEST_F(CueTest, MixCueKeepsOneClassTogetherAndRestoresTheSavedMix)
{
    mode(0);
    ASSERT_FALSE(mem.cueStack()->isLastCueMode());
    cue("Mix", 1, true);
    cue("InputChannel", 3, true);
    cue("InputChannel", 5, true);
    // Stereo inputs share category 6 with the inputs, so this cue joins channels 3 and 5 instead
    // of replacing them.
    cue("StInChannel", 0, true);
    EXPECT_EQ(0, cued("Mix", 1));
    EXPECT_EQ(1, cued("InputChannel", 3));
    EXPECT_EQ(1, cued("InputChannel", 5));
    EXPECT_EQ(1, cued("StInChannel", 0));
    EXPECT_EQ(1, cued("StInChannel", 1));  // the other half
    EXPECT_EQ(6, category());
    cue("InputChannel", 3, false);
    cue("InputChannel", 5, false);
    // StInChannel 0 is still cued, so the saved mix has to wait until the last cue of the class is
    // gone.
    EXPECT_EQ(0, cued("Mix", 1));
    cue("StInChannel", 0, false);
    EXPECT_EQ(0, cued("StInChannel", 1));
    EXPECT_EQ(1, cued("Mix", 1));
    EXPECT_EQ(9, category());
}

TEST_F(CueTest, MixCueLowerPriorityDropsAndFxCuesExcludeEachOther)
{
    mode(0);
    cue("InputChannel", 3, true);
    cue("DCA", 2, true);
    EXPECT_EQ(0, cued("InputChannel", 3));
    EXPECT_EQ(8, category());
    cue("DCA", 2, false);
    EXPECT_EQ(0, cued("InputChannel", 3));
    EXPECT_EQ(0, category());

    cue("FX", 0, true);
    // Unlike inputs, a second FX cue replaces the first although both have category 2.
    cue("FX", 1, true);
    EXPECT_EQ(0, cued("FX", 0));
    EXPECT_EQ(1, cued("FX", 1));
    EXPECT_EQ(2, category());
}

TEST_F(CueTest, PairedInputCuesItsPartnerAndCategoryZeroClearsEverything)
{
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Signal/Relation", HVariant(std::uint8_t{128}), {6})));
    mode(1);
    cue("InputChannel", 6, true);
    EXPECT_EQ(1, cued("InputChannel", 7));
    cue("DCA", 4, true);
    EXPECT_EQ(0, cued("InputChannel", 6));
    EXPECT_EQ(0, cued("InputChannel", 7));
    // DCA 5 stays off: the pairing set above belongs to inputs 6 and 7, and a DCA cue brings no
    // neighbour with it.
    EXPECT_EQ(0, cued("DCA", 5));
    ASSERT_FALSE(hlib_failed(mem.set(6, "Cue/ActiveCategory", HVariant(std::uint8_t{0}), {})));
    EXPECT_EQ(0, cued("DCA", 4));
    EXPECT_TRUE(mem.cueStack()->current().channels.empty());
    EXPECT_TRUE(mem.cueStack()->history().empty());
}

TEST_F(CueTest, ModeNotificationsWithOtherTextsDoNothingAndResyncReadsMemory)
{
    mode(1);
    // The value 0 would leave last cue mode if this text, one letter short of "Cue/Mode", were
    // accepted.
    EXPECT_EQ(0u, mem.cueStack()->onNodeNotify(HVariant(std::uint8_t{0}), "Cue/Mod", 7, nullptr));
    EXPECT_TRUE(mem.cueStack()->isLastCueMode());
    cue("Mix", 2, true);
    EXPECT_EQ(0u, ZORVAN::zorvanResynchronizeCues(mem.list(), mem.cueStack()));
    ASSERT_EQ(1u, mem.cueStack()->current().channels.size());
    EXPECT_EQ(ZORVAN::kCueMix, mem.cueStack()->current().item);
    // Last cue to mix cue: the current cue becomes the active list.
    mode(0);
    ASSERT_EQ(1u, mem.cueStack()->active().size());
    EXPECT_EQ(1, cued("Mix", 2));
}

}  // namespace
