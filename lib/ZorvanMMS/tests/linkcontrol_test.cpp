/*
 * Drives the link control on a linked memory and checks both its return codes and the relation
 * values it leaves behind. In those values 128 marks the left channel of a pair, 1 the right one
 * and 0 a channel that is not paired. The fixture builds the memory, installs the recording
 * permissions and then initialises the control, so each test starts with its own set of all three.
 * The last two tests need no memory: they check the pair table, the link constants and how the
 * plug-in manager answers without a field.
 */
#include "zorvanmms_test_support.h"

#include "ZorvanMMSLinkControl.h"
#include "ZorvanMMSPluginNode.h"

#include <functional>

namespace {

// Counts the denials instead of raising the warning; the rest permitted
// unless switched off.
class ZvRecordingPermissions : public ZORVAN::IZorvanLinkPermissions {
public:
    // Refuses exactly one item number. The default 0xFFFF leaves the other items permitted until a
    // test puts a different number in.
    bool isFunctionPermitted(std::uint32_t item, std::uint32_t) override { return item != deniedItem; }
    bool isChannelOperationPermitted(const ZORVAN::ZorvanChInfo&, std::uint32_t) override { return true; }
    void notifyPermissionDenied() override { ++denials; }
    std::uint32_t deniedItem = 0xFFFF;
    int denials = 0;
};

class LinkControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the control is never
        // initialised from a memory that did not build.
        ASSERT_EQ(0u, mem.buildResult);
        ZORVAN::ZorvanMMSLinkControl::setPermissions(&permissions);
        ASSERT_EQ(0u, control.init(mem.list()));
    }
    // The permissions are set for the class and not for one control, while the object belongs to
    // the fixture. The pointer must be taken back before the fixture is destroyed.
    void TearDown() override { ZORVAN::ZorvanMMSLinkControl::setPermissions(nullptr); }

    static ZORVAN::ZorvanChInfo ch(std::int32_t kind, std::int32_t index) { return ZORVAN::ZorvanChInfo(kind, index); }

    // Members are destroyed in reverse order, so the control goes before the permissions and the
    // memory it was initialised from.
    zvtest::LinkedMemory mem;
    ZvRecordingPermissions permissions;
    ZORVAN::ZorvanMMSLinkControl control;
};

using K = ZORVAN::ZorvanChInfo;

TEST_F(LinkControlTest, PairingRulesByKind)
{
    // Mixes pair only as even and following odd: 1 with 2 is refused. 3 with 2 is accepted
    // although given in reverse, and 3 still becomes the right side.
    EXPECT_EQ(0x80000000u, control.pair(ch(K::kMix, 1), ch(K::kMix, 2)));
    EXPECT_EQ(0, mem.mix("Mix/Signal/Relation", {1}));
    EXPECT_FALSE(hlib_failed(control.pair(ch(K::kMix, 3), ch(K::kMix, 2))));
    EXPECT_EQ(1, mem.mix("Mix/Signal/Relation", {3}));
    EXPECT_TRUE(control.isPaired(ch(K::kMix, 2)));

    // Inputs are not bound to that parity, so 1 and 2 form a pair, with the lower index on the
    // left.
    EXPECT_FALSE(hlib_failed(control.pair(ch(K::kInput, 1), ch(K::kInput, 2))));
    EXPECT_EQ(128, mem.mix("InputChannel/Signal/Relation", {1}));
    EXPECT_EQ(1, mem.mix("InputChannel/Signal/Relation", {2}));
    ZORVAN::ZorvanChInfo partner;
    ASSERT_EQ(0u, control.getPartnerChannel(ch(K::kInput, 2), &partner));
    EXPECT_EQ(ch(K::kInput, 1), partner);

    // Pairing 2 with 3 first frees 2's old partner.
    EXPECT_FALSE(hlib_failed(control.pair(ch(K::kInput, 2), ch(K::kInput, 3))));
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {1}));
    // Channel 2 changes sides: it was the right of 1 (value 1) and is now the left of 3 (value
    // 128).
    EXPECT_EQ(128, mem.mix("InputChannel/Signal/Relation", {2}));
    EXPECT_EQ(1, mem.mix("InputChannel/Signal/Relation", {3}));

    // Kinds that are not paired by the user.
    EXPECT_EQ(0x80000000u, control.pair(ch(K::kInput, 4), ch(K::kMix, 5)));
    // A monitor counts as paired, yet asking for its partner fails and yields no usable channel.
    // Being paired therefore does not promise a partner.
    EXPECT_TRUE(control.isPaired(ch(K::kMonitor, 0)));
    EXPECT_EQ(0x80000000u, control.getPartnerChannel(ch(K::kMonitor, 0), &partner));
    EXPECT_FALSE(partner.isValid() && partner.getKind() != K::kNone);
    ASSERT_EQ(0u, control.getPartnerChannel(ch(K::kMix, 5), &partner));  // mono mix 5 still names 4
    EXPECT_EQ(ch(K::kMix, 4), partner);
}

// The last channel of the first input block and the first of the second are
// neighbours in memory (31 and 32) but not within one block: the user cannot
// pair them.
TEST_F(LinkControlTest, PairAcrossTheInputBlocksIsRefused)
{
    // The indices 31 and 32 below lie on the block boundary only while the first block holds 32
    // inputs.
    ASSERT_EQ(32, K::getInputChannelCount());
    // A second-block input without index is no channel at all (-1/-1/-1): refused.
    EXPECT_TRUE(hlib_failed(control.pair(ch(K::kInput2, -1), ch(K::kInput2, 0))));
    EXPECT_EQ(0x80000000u, control.pair(ch(K::kInput, 31), ch(K::kInput, 32)));
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {31}));
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {32}));
}

// A pair across the boundary still forms from a memory write (a loaded scene,
// the console): the link control names the real partner in the other block,
// and unpairing either side, or pairing one side elsewhere, frees both, so
// that the former partner no longer follows.
TEST_F(LinkControlTest, PairAcrossTheInputBlocksFromMemoryNamesAndFreesBothSides)
{
    const K first(K::kInput, 31);
    // Index 0 of the second block is the channel that memory holds at index 32.
    const K second(K::kInput2, 0);
    // Writes only the left relation and expects the link to set the right one to 1. It runs again
    // before each way of breaking the pair, since each of them leaves both sides at 0.
    const auto formAcross = [&]() {
        ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Signal/Relation", HVariant(std::uint32_t{128}), {31})));
        ASSERT_EQ(1, mem.mix("InputChannel/Signal/Relation", {32}));
        // The pair is live: a level written to 32 moves 31.
        ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Fader/Level", HVariant(std::int32_t{-500}), {32})));
        ASSERT_EQ(-500, mem.mix("InputChannel/Fader/Level", {31}));
    };
    const auto partnerOf = [&](const K& c) {
        K partner;
        EXPECT_EQ(0u, control.getPartnerChannel(c, &partner));
        return partner;
    };
    // Reads the other channel before the write and expects it unchanged after. In the rows below
    // both start at -500: writing -700 to 32 must leave 31 at -500, then -800 to 31 must leave 32
    // at -700.
    const auto onlyOneMoves = [&](std::uint32_t moved, std::uint32_t other, std::int32_t level) {
        const std::int32_t before = mem.mix("InputChannel/Fader/Level", {other});
        ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Fader/Level", HVariant(level), {moved})));
        EXPECT_EQ(level, mem.mix("InputChannel/Fader/Level", {moved}));
        EXPECT_EQ(before, mem.mix("InputChannel/Fader/Level", {other}));
    };

    formAcross();
    EXPECT_TRUE(control.isPaired(first));
    EXPECT_TRUE(control.isPaired(second));
    EXPECT_EQ(second, partnerOf(first));
    EXPECT_EQ(first, partnerOf(second));

    struct Row {
        const char* name;
        // Each lambda has a type of its own; std::function lets them share one table.
        std::function<HResult()> act;
    };
    const Row rows[] = {
        {"unpair the first block's side", [&] { return control.unpair(first); }},
        {"unpair the second block's side", [&] { return control.unpair(second); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        formAcross();
        EXPECT_EQ(0u, row.act());
        EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {31}));
        EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {32}));
        EXPECT_FALSE(control.isPaired(first));
        EXPECT_FALSE(control.isPaired(second));
        onlyOneMoves(32, 31, -700);
        onlyOneMoves(31, 32, -800);
    }

    // Pairing 30 with 31 first frees 31's partner in the second block.
    formAcross();
    EXPECT_FALSE(hlib_failed(control.pair(ch(K::kInput, 30), first)));
    EXPECT_EQ(128, mem.mix("InputChannel/Signal/Relation", {30}));
    // Channel 31 turns from left (128) into right (1), and 32, which it no longer leads, falls
    // back to 0.
    EXPECT_EQ(1, mem.mix("InputChannel/Signal/Relation", {31}));
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {32}));
    EXPECT_EQ(ch(K::kInput, 30), partnerOf(first));
    K none;
    EXPECT_EQ(0x80000000u, control.getPartnerChannel(second, &none));
    onlyOneMoves(32, 31, -900);

}

TEST_F(LinkControlTest, PermissionDeniedRaisesOnceAndWritesNothing)
{
    // No item is switched off yet, but unpairing a stereo input is denied all the same, and
    // notified.
    EXPECT_EQ(0x8000000eu, control.unpair(ch(K::kStIn, 0)));
    EXPECT_EQ(1, permissions.denials);
    // Denying item 5 is enough to stop the pairing of inputs. The count goes from 1 to 2, so the
    // refused call notifies exactly once, and the relation stays 0.
    permissions.deniedItem = 5;
    EXPECT_EQ(0x8000000eu, control.pair(ch(K::kInput, 6), ch(K::kInput, 7)));
    EXPECT_EQ(2, permissions.denials);
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {6}));
}

TEST_F(LinkControlTest, LinkSwitchesAndGeqBands)
{
    const ZORVAN::ZorvanChInfo mix4 = ch(K::kMix, 4);
    EXPECT_EQ(0x80000000u, control.setLinkOn(mix4, ZORVAN::ZorvanMMSLinkControl::kLinkTypeGEQ));  // not paired
    ASSERT_FALSE(hlib_failed(control.pair(mix4, ch(K::kMix, 5))));
    // Pairing mixes leaves the delay link off, unlike the graphic-EQ and pan links checked below.
    EXPECT_FALSE(control.isLinkOn(mix4, ZORVAN::ZorvanMMSLinkControl::kLinkTypeDelay));
    // Pairing two mixes switches their graphic-EQ link on (the graphic-EQ
    // link reacts to the relation write).
    EXPECT_TRUE(control.isLinkOn(mix4, ZORVAN::ZorvanMMSLinkControl::kLinkTypeGEQ));
    EXPECT_TRUE(control.isLinkOn(ch(K::kMix, 5), ZORVAN::ZorvanMMSLinkControl::kLinkTypeGEQ));
    EXPECT_EQ(0u, control.setLinkOff(mix4, ZORVAN::ZorvanMMSLinkControl::kLinkTypeGEQ));
    EXPECT_FALSE(control.isLinkOn(ch(K::kMix, 5), ZORVAN::ZorvanMMSLinkControl::kLinkTypeGEQ));  // unlinked both
    EXPECT_EQ(0x80000000u, control.setLinkOff(mix4, ZORVAN::ZorvanMMSLinkControl::kLinkTypeGEQ));  // already off
    EXPECT_EQ(0u, control.setLinkOn(mix4, ZORVAN::ZorvanMMSLinkControl::kLinkTypeGEQ));
    EXPECT_TRUE(control.isLinkOn(mix4, ZORVAN::ZorvanMMSLinkControl::kLinkTypeGEQ));
    EXPECT_TRUE(control.isPanLinkOn(mix4));  // switched on by the pairing
    EXPECT_EQ(0u, control.setPanLinkOff(mix4));
    EXPECT_FALSE(control.isPanLinkOn(mix4));

    // Starts at a value that is no band count, so that a call which wrote nothing would show.
    std::int32_t count = -1;
    ASSERT_EQ(0u, control.getAvailableGEQBandCount(ch(K::kMix, 0), &count));
    EXPECT_EQ(12, count);
    for (std::uint32_t band = 0; band < 3; ++band) {
        // The last index is the band. Three bands leave flat, and 12 - 3 = 9 remain available.
        ASSERT_FALSE(hlib_failed(mem.mix("Mix/GEQ/Band/Gain", HVariant(std::int32_t{100}), {0, 0, band})));
    }
    ASSERT_EQ(0u, control.getAvailableGEQBandCount(ch(K::kMix, 0), &count));
    EXPECT_EQ(9, count);
    EXPECT_EQ(0x80000000u, control.getAvailableGEQBandCount(ch(K::kInput, 0), &count));
}

TEST(LinkFramework, PairTableAndConstants)
{
    ZORVAN::ZorvanMMSStLinkInfo pairs;
    // Side 2 is the right one, so the partner of 39 is 39 - 1 = 38. Input 40 has no side set and
    // is its own partner, as mix 3 is until its side is set.
    ASSERT_EQ(0u, pairs.setSide(ZORVAN::kPairInput, 39, 2));
    EXPECT_EQ(38u, pairs.getPartner(ZORVAN::kPairInput, 39));
    EXPECT_EQ(40u, pairs.getPartner(ZORVAN::kPairInput, 40));
    EXPECT_EQ(3u, pairs.getPartner(ZORVAN::kPairMix, 3));
    ASSERT_EQ(0u, pairs.setSide(ZORVAN::kPairMix, 3, 2));
    EXPECT_EQ(2u, pairs.getPartner(ZORVAN::kPairMix, 3));
    // Stereo kinds need no setSide: parity decides, so 5 belongs to 4, and odd indices are side 2,
    // even ones side 1.
    EXPECT_EQ(4u, pairs.getPartner(ZORVAN::kPairStereo, 5));
    EXPECT_EQ(0u, pairs.getPartner(ZORVAN::kPairMono, 0));
    EXPECT_EQ(2u, pairs.getSide(ZORVAN::kPairStMix, 3));
    EXPECT_EQ(1u, pairs.getSide(ZORVAN::kPairStMix, 2));
    EXPECT_EQ(0x80000000u, pairs.setSide(ZORVAN::kPairMix, 8, 1));
    EXPECT_FALSE(pairs.isPaired(ZORVAN::kPairMatrix, 4));

    // Index 15 gives the empty value, and none of the constants 0 to 14 may compare equal to it.
    const HVariant& empty = ZORVAN::getLinkConstant(15);
    EXPECT_FALSE(empty.isValid());
    for (std::uint32_t i = 0; i < 15; ++i) {
        EXPECT_FALSE(empty == ZORVAN::getLinkConstant(i)) << i;
    }
    EXPECT_TRUE(ZORVAN::getLinkConstant(ZORVAN::kLinkRelationLeft) == HVariant(std::int32_t{128}));
}

TEST(LinkFramework, AttachToFieldRegistersOnlyLinkedFields)
{
    ZORVAN::ZorvanMMSLinkPluginManager manager;
    // Field 2 succeeds without needing the field, so null is accepted, and no plug-in is
    // registered. Field 0 has links and fails without a field.
    EXPECT_EQ(0u, manager.attachToField(nullptr, 2));  // FX: nothing to do
    EXPECT_EQ(nullptr, manager.findPlugin(2));
    EXPECT_EQ(0x80000000u, manager.attachToField(nullptr, 0));
    EXPECT_EQ(0x80000000u, manager.refreshLinks());  // nothing built
}

}  // namespace
