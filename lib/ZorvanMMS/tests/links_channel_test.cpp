/*
 * Writes single parameters into a started memory and reads back what the links changed elsewhere.
 * The helper mix writes when given a value and reads when not; set, get and value also take a
 * field number, for parameters kept outside the mixing field. The tests cover delay and graphic
 * EQ, pan and send point, mute flags, the mono level that follows stereo, and the mirrored account
 * password. Order matters in most of them, because a link takes its offset or its copy from the
 * values present when it is switched on.
 */
#include "links_test_support.h"

#include "ZorvanLinkStereoSub.h"
#include "ZorvanLinkSupport.h"

#include "dbgc_DataLogger.h"

namespace {

class ChannelLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The steps are checked in the order load, attach, start, build, so the first failure
        // names the step that broke.
        ASSERT_EQ(0u, mem.loadResult);
        ASSERT_EQ(0u, mem.attachResult);
        ASSERT_EQ(0u, mem.startResult);
        ASSERT_EQ(0u, mem.buildResult);
    }
    void ok(HResult r) { ASSERT_FALSE(hlib_failed(r)); }
    linkstest::Memory mem;
};

// --- delay and graphic EQ --------------------------------------------------

TEST_F(ChannelLinkTest, MatrixDelayLinkKeepsTheTimeOffset)
{
    ok(mem.mix("Matrix/Signal/Relation", HVariant(std::uint8_t{128}), {0}));
    // The times are set before the link is switched on, because switching it on records their
    // difference: 100 - 60 = 40 on matrix 0 and 60 - 100 = -40 on matrix 1.
    ok(mem.mix("Matrix/Delay/Time", HVariant(std::uint32_t{100}), {0}));
    ok(mem.mix("Matrix/Delay/Time", HVariant(std::uint32_t{60}), {1}));
    ok(mem.mix("Matrix/Delay/LRLink", HVariant(std::uint8_t{1}), {0}));
    EXPECT_EQ(40, mem.mix("Matrix/Delay/TimeOffset", {0}));
    EXPECT_EQ(-40, mem.mix("Matrix/Delay/TimeOffset", {1}));
    EXPECT_EQ(1, mem.mix("Matrix/Delay/LRLink", {1}));
    // The partner keeps its distance: 120 - 40 = 80.
    ok(mem.mix("Matrix/Delay/Time", HVariant(std::uint32_t{120}), {0}));
    EXPECT_EQ(80, mem.mix("Matrix/Delay/Time", {1}));

    // Written on the right side this time, to show that the link works in both directions.
    ok(mem.mix("Matrix/Delay/On", HVariant(std::uint8_t{1}), {1}));
    EXPECT_EQ(1, mem.mix("Matrix/Delay/On", {0}));

    // Re-pairing switches the link off on both and zeroes the offsets.
    ok(mem.mix("Matrix/Signal/Relation", HVariant(std::uint8_t{0}), {0}));
    EXPECT_EQ(0, mem.mix("Matrix/Delay/LRLink", {0}));
    EXPECT_EQ(0, mem.mix("Matrix/Delay/LRLink", {1}));
    EXPECT_EQ(0, mem.mix("Matrix/Delay/TimeOffset", {0}));
    EXPECT_EQ(0, mem.mix("Matrix/Delay/TimeOffset", {1}));
    // With the link off, matrix 1 stays at the 80 it had before.
    ok(mem.mix("Matrix/Delay/Time", HVariant(std::uint32_t{200}), {0}));
    EXPECT_EQ(80, mem.mix("Matrix/Delay/Time", {1}));
}

TEST_F(ChannelLinkTest, GraphicEqAllowsTwelveBandsOffFlat)
{
    for (std::uint32_t b = 0; b < 12; ++b) {
        ok(mem.mix("Mix/GEQ/Band/Gain", HVariant(std::int16_t{300}), {5, 0, b}));
    }
    // The thirteenth band is not refused with an error: the write succeeds, and the link leaves
    // the band at 0.
    ok(mem.mix("Mix/GEQ/Band/Gain", HVariant(std::int16_t{300}), {5, 0, 12}));
    EXPECT_EQ(0, mem.mix("Mix/GEQ/Band/Gain", {5, 0, 12}));
    // Band 3 is already off flat, so a new gain there uses up no further band and is kept.
    ok(mem.mix("Mix/GEQ/Band/Gain", HVariant(std::int16_t{-600}), {5, 0, 3}));
    EXPECT_EQ(-600, mem.mix("Mix/GEQ/Band/Gain", {5, 0, 3}));
}

TEST_F(ChannelLinkTest, PairingMixesLinksAndCopiesTheGraphicEq)
{
    // Mix 2 gets its settings before the pairing, so that there is something to copy from left to
    // right.
    ok(mem.mix("Mix/GEQ/On", HVariant(std::uint8_t{1}), {2}));
    ok(mem.mix("Mix/GEQ/Band/Gain", HVariant(std::int16_t{450}), {2, 0, 7}));
    ok(mem.mix("Mix/Signal/Relation", HVariant(std::uint8_t{128}), {2}));
    EXPECT_EQ(1, mem.mix("Mix/GEQ/LRLink", {2}));
    EXPECT_EQ(1, mem.mix("Mix/GEQ/LRLink", {3}));
    EXPECT_EQ(1, mem.mix("Mix/GEQ/On", {3}));
    EXPECT_EQ(450, mem.mix("Mix/GEQ/Band/Gain", {3, 0, 7}));
    // Once linked, a band written on the right mix reaches the left one as well.
    ok(mem.mix("Mix/GEQ/Band/Gain", HVariant(std::int16_t{-300}), {3, 0, 1}));
    EXPECT_EQ(-300, mem.mix("Mix/GEQ/Band/Gain", {2, 0, 1}));
}

// --- pan and send point ----------------------------------------------------

TEST_F(ChannelLinkTest, PanLinkFollowsTheStereoPan)
{
    // This pan is set first, since switching the pan link on copies it into the sends of input 7
    // to both mixes of the pair.
    ok(mem.mix("InputChannel/ToStereo/Pan", HVariant(std::int8_t{-20}), {7}));
    ok(mem.mix("Mix/Signal/PanLink", HVariant(std::uint8_t{1}), {1}));
    EXPECT_EQ(1, mem.mix("Mix/Signal/PanLink", {0}));
    EXPECT_EQ(-20, mem.mix("InputChannel/ToMix/Pan", {7, 0}));
    EXPECT_EQ(-20, mem.mix("InputChannel/ToMix/Pan", {7, 1}));
    // With the link on, one send pan moves the other send and also the stereo pan it was taken
    // from.
    ok(mem.mix("InputChannel/ToMix/Pan", HVariant(std::int8_t{30}), {7, 0}));
    EXPECT_EQ(30, mem.mix("InputChannel/ToMix/Pan", {7, 1}));
    EXPECT_EQ(30, mem.mix("InputChannel/ToStereo/Pan", {7}));
    // A pan to a mix without pan link changes nothing else.
    ok(mem.mix("InputChannel/ToMix/Pan", HVariant(std::int8_t{10}), {7, 4}));
    EXPECT_EQ(30, mem.mix("InputChannel/ToStereo/Pan", {7}));
    EXPECT_EQ(0, mem.mix("InputChannel/ToMix/Pan", {7, 5}));
}

TEST_F(ChannelLinkTest, SendPointFollowsTheParityPartner)
{
    // 50 pre EQ, 100 pre fader.
    ok(mem.mix("Mix/SendPoint/Pre", HVariant(std::uint8_t{50}), {5}));
    EXPECT_EQ(50, mem.mix("Mix/SendPoint/Pre", {4}));
    ok(mem.mix("Mix/SendPoint/Pre", HVariant(std::uint8_t{100}), {5}));
    EXPECT_EQ(100, mem.mix("Mix/SendPoint/Pre", {4}));
    ok(mem.mix("StMix/SendPoint/Pre", HVariant(std::uint8_t{50}), {2}));
    EXPECT_EQ(50, mem.mix("StMix/SendPoint/Pre", {3}));
}

// --- mute ------------------------------------------------------------------

TEST_F(ChannelLinkTest, DcaOnRestoresATemporarilyOffChannel)
{
    // Builds by hand the state of a channel that is off only for the time being: assigned to a DCA
    // that is off, itself off, and with its flag set in field 6. Switching the DCA on then clears
    // the flag and turns the channel on.
    ok(mem.mix("DCA/Fader/On", HVariant(std::uint8_t{0}), {2}));
    ok(mem.mix("InputChannel/DCAGroup/Assign", HVariant(std::uint8_t{1}), {5, 2}));
    ok(mem.mix("InputChannel/Fader/On", HVariant(std::uint8_t{0}), {5}));
    ok(mem.set(6, "MuteTemporaryOff/InputChannel/On", HVariant(std::uint8_t{1}), {0, 5}));
    ok(mem.mix("DCA/Fader/On", HVariant(std::uint8_t{1}), {2}));
    EXPECT_EQ(0, mem.get(6, "MuteTemporaryOff/InputChannel/On", {0, 5}));
    EXPECT_EQ(1, mem.mix("InputChannel/Fader/On", {5}));

    // Still muted by an engaged mute group: nothing changes.
    ok(mem.mix("DCA/Fader/On", HVariant(std::uint8_t{0}), {2}));
    ok(mem.mix("InputChannel/MuteGroup/Assign", HVariant(std::uint8_t{1}), {5, 0}));
    // The master at index 2 is the one that acts on group 0 assigned above; the two indices do not
    // count alike.
    ok(mem.set(3, "MuteMaster/On", HVariant(std::uint8_t{1}), {2}));
    // The channel and its flag are written again, so that the starting state is known whatever the
    // earlier writes did to them.
    ok(mem.mix("InputChannel/Fader/On", HVariant(std::uint8_t{0}), {5}));
    ok(mem.set(6, "MuteTemporaryOff/InputChannel/On", HVariant(std::uint8_t{1}), {0, 5}));
    ok(mem.mix("DCA/Fader/On", HVariant(std::uint8_t{1}), {2}));
    EXPECT_EQ(1, mem.get(6, "MuteTemporaryOff/InputChannel/On", {0, 5}));
    EXPECT_EQ(0, mem.mix("InputChannel/Fader/On", {5}));
    // Releasing the master restores it.
    ok(mem.set(3, "MuteMaster/On", HVariant(std::uint8_t{0}), {2}));
    EXPECT_EQ(0, mem.get(6, "MuteTemporaryOff/InputChannel/On", {0, 5}));
    EXPECT_EQ(1, mem.mix("InputChannel/Fader/On", {5}));
}

TEST_F(ChannelLinkTest, DcaOffClearsTheFlagWithoutTouchingTheChannel)
{
    ok(mem.mix("InputChannel/DCAGroup/Assign", HVariant(std::uint8_t{1}), {9, 3}));
    ok(mem.mix("InputChannel/Fader/On", HVariant(std::uint8_t{0}), {9}));
    ok(mem.set(6, "MuteTemporaryOff/InputChannel/On", HVariant(std::uint8_t{1}), {0, 9}));
    // Switching the DCA off, unlike switching it on, only drops the flag; the channel stays off.
    ok(mem.mix("DCA/Fader/On", HVariant(std::uint8_t{0}), {3}));
    EXPECT_EQ(0, mem.get(6, "MuteTemporaryOff/InputChannel/On", {0, 9}));
    EXPECT_EQ(0, mem.mix("InputChannel/Fader/On", {9}));
}

// --- stereo-sub link -------------------------------------------------------

TEST_F(ChannelLinkTest, MonoFollowsStereoWithTheOffset)
{
    ok(mem.mix("Stereo/Fader/Level", HVariant(std::int16_t{-1000}), {0}));
    ok(mem.mix("Mono/Fader/Level", HVariant(std::int16_t{-1600}), {}));
    ok(mem.mix("Stereo/Fader/On", HVariant(std::uint8_t{0}), {0}));
    // Switching the link on learns the offset as mono minus stereo, -1600 - (-1000) = -600, and
    // mono takes over the stereo on state.
    ok(mem.mix("Mono/Fader/LevelLinkWithSt", HVariant(std::uint8_t{1}), {}));
    EXPECT_EQ(-600, mem.mix("Mono/Fader/LevelOffset", {}));
    EXPECT_EQ(0, mem.mix("Mono/Fader/On", {}));

    ok(mem.mix("Stereo/Fader/Level", HVariant(std::int16_t{0}), {0}));
    EXPECT_EQ(-600, mem.mix("Mono/Fader/Level", {}));
    // In the other direction the offset is taken off again: -1000 - (-600) = -400, on both stereo
    // sides.
    ok(mem.mix("Mono/Fader/Level", HVariant(std::int16_t{-1000}), {}));
    EXPECT_EQ(-400, mem.mix("Stereo/Fader/Level", {0}));
    EXPECT_EQ(-400, mem.mix("Stereo/Fader/Level", {1}));
    ok(mem.mix("Mono/Fader/On", HVariant(std::uint8_t{1}), {}));
    EXPECT_EQ(1, mem.mix("Stereo/Fader/On", {0}));
    EXPECT_EQ(1, mem.mix("Stereo/Fader/On", {1}));

    // Offset 0: below -138 dB gives minus infinity.
    ok(mem.mix("Mono/Fader/LevelOffset", HVariant(std::int16_t{0}), {}));
    ok(mem.mix("Stereo/Fader/Level", HVariant(std::int16_t{-13850}), {0}));
    EXPECT_EQ(-32768, mem.mix("Mono/Fader/Level", {}));

    // Held unlink: the levels move apart and the offset is learnt again.
    ok(mem.set(6, "Mono/LevelUnlink", HVariant(std::uint8_t{1}), {}));
    ok(mem.mix("Stereo/Fader/Level", HVariant(std::int16_t{-2000}), {0}));
    EXPECT_EQ(-32768, mem.mix("Mono/Fader/Level", {}));
    EXPECT_EQ(-14400 - (-2000), mem.mix("Mono/Fader/LevelOffset", {}));
}

TEST(LinkLevelTableTest, AddLevelOffsetSnapsToTheFaderTable)
{
    // Levels are in hundredths of a dB, and the steps grow finer upwards: on average 300 between
    // entries 1 and 15, 100 up to entry 33, 20 up to entry 223, and 5 between 823 and 1023.
    EXPECT_EQ(-32768, ZORVAN::zorvanFaderLevelEntry(0));
    EXPECT_EQ(-13800, ZORVAN::zorvanFaderLevelEntry(1));
    EXPECT_EQ(-9600, ZORVAN::zorvanFaderLevelEntry(15));
    EXPECT_EQ(-7800, ZORVAN::zorvanFaderLevelEntry(33));
    EXPECT_EQ(-4000, ZORVAN::zorvanFaderLevelEntry(223));
    EXPECT_EQ(0, ZORVAN::zorvanFaderLevelEntry(823));
    EXPECT_EQ(1000, ZORVAN::zorvanFaderLevelEntry(1023));
    EXPECT_EQ(-32768, ZORVAN::addLevelOffset(-32768, 0));
    // Sums below the lowest finite entry, -13800, become minus infinity, and sums above the top
    // entry stop at 1000.
    EXPECT_EQ(-32768, ZORVAN::addLevelOffset(0, -13900));
    EXPECT_EQ(-600, ZORVAN::addLevelOffset(0, -600));
    EXPECT_EQ(1000, ZORVAN::addLevelOffset(1000, 500));
    // The neighbours are -9600 and -9900. -9700 is 100 from the first and 200 from the second,
    // while -9750 is 150 from both.
    EXPECT_EQ(-9600, ZORVAN::addLevelOffset(-9700, 0));  // nearer entry
    EXPECT_EQ(-9900, ZORVAN::addLevelOffset(-9750, 0));  // exact middle: the lower one
}

// --- user account and recorder facade --------------------------------------

TEST_F(ChannelLinkTest, AccountPasswordIsMirroredAndNeverLogged)
{
    // The logger has to run before the writes, or its rings would hold nothing to search.
    ASSERT_FALSE(hlib_failed(DBGC::DataLogger::instance().initialize(0, 300, 1000)));
    const char* secret = "Zq7-links-secret";
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ok(mem.set(5, "UserAccount/QZ/Account/Password", HVariant("other-account", 14), {0, 0, 1}));
    // An empty index list means the first account. The length counts the terminating null: 16
    // characters plus 1.
    ok(mem.set(5, "UserAccount/QZ/Account/Password", HVariant(secret, 17), {}));
    // Capturing ends before the first check, so that failure messages reach the console again.
    const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    const HVariant unit = mem.value(9, "UserAccount/Unit/Password", {});
    ASSERT_NE(nullptr, unit.toString());
    EXPECT_STREQ(secret, unit.toString());
    EXPECT_EQ(std::string::npos, out.find(secret));
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    // Both log rings are searched record by record, in addition to the console output.
    for (std::uint32_t ring = 0; ring < 2; ++ring) {
        for (std::uint32_t i = 0; i < logger.getCount(ring); ++i) {
            DBGC::LogRecord record;
            ASSERT_FALSE(hlib_failed(logger.getRecord(ring, i, record)));
            EXPECT_EQ(std::string::npos, record.text.find(secret)) << record.text;
        }
    }
    (void)logger.finalize();
}

TEST_F(ChannelLinkTest, OnlyTheFirstAccountIsMirrored)
{
    ok(mem.set(5, "UserAccount/QZ/Account/Password", HVariant("second", 7), {0, 0, 1}));
    const HVariant unit = mem.value(9, "UserAccount/Unit/Password", {});
    // Needed before the comparison: EXPECT_STRNE also passes on a null pointer, which would hide a
    // missing value.
    ASSERT_NE(nullptr, unit.toString());
    EXPECT_STRNE("second", unit.toString());
}

TEST(RecPlayFacadeTest, AnswersNone)
{
    // With nothing attached the facade answers null for both, so callers have to test what they
    // get.
    ZORVAN::ZorvanRecPlayFacade facade;
    EXPECT_EQ(nullptr, facade.getRecPlay());
    EXPECT_EQ(nullptr, facade.getStatus());
}

}  // namespace
