/*
 * Builds fader layers for several console models over a test memory and compares what their strips
 * show, written as one comma-separated line of labels. The group and custom layers also depend on
 * shared state: the members of a DCA come from the DCAChList singleton, and the DCA itself comes
 * from the bank's remembered selection in memory. Their tests therefore write assignments and
 * selection first and build the layer afterwards, or call reloadChannels when the selection
 * changes under an existing layer.
 */
#include "ZorvanHUIFaderBank.h"

#include "zorvancore_test_support.h"

#include "faderbank_DCAChList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using zctest::CoreMemory;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;

std::vector<ZorvanChInfo> zhtStrips(FaderBank::AbstractFaderBank& bank)
{
    std::vector<ZorvanChInfo> out;
    for (std::uint32_t i = 0; i < bank.getCount(); ++i) {
        // Constructed anew for each strip: the result of getChannel is dropped, so a failed read
        // must not show the previous strip's channel again.
        ZorvanChInfo channel;
        (void)bank.getChannel(&channel, i);
        out.push_back(channel);
    }
    return out;
}

// Label texts of the strips ("-" for a strip without a channel).
std::string zhtLabels(FaderBank::AbstractFaderBank& bank)
{
    std::string text;
    for (const ZorvanChInfo& channel : zhtStrips(bank)) {
        if (!text.empty()) {
            text += ",";
        }
        // Empty strips and roll-out placeholders both become "-" instead of being left out, so the
        // position in the line still equals the strip number.
        text += channel.isValid() && channel.getKind() > ZorvanChInfo::kRollOut ? channel.getText(5) : "-";
    }
    return text;
}

// Both ends are included. CH numbers are padded to two places, so 1 gives "CH 1" and 17 gives
// "CH17"; other prefixes are not padded, so DCA 1 gives "DCA1".
std::string zhtRange(const char* prefix, int first, int last)
{
    std::string text;
    for (int i = first; i <= last; ++i) {
        if (!text.empty()) {
            text += ",";
        }
        char buffer[16];
        (void)std::snprintf(buffer, sizeof(buffer), std::strcmp(prefix, "CH") == 0 ? "%s%2d" : "%s%d", prefix, i);
        text += buffer;
    }
    return text;
}

// There is no comma at either end, so callers add their own when joining: 3 gives "-,-,-" and 0
// gives an empty text.
std::string zhtNones(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "-" : ",-";
    }
    return text;
}

class SurfaceBankTest : public ::testing::Test {
protected:
    // DCAChList is one object for the whole process; without the reset, members assigned in one
    // test would still be there in the next.
    void SetUp() override { FaderBank::DCAChList::getInstance().resetForTest(); }
    void TearDown() override { FaderBank::DCAChList::getInstance().resetForTest(); }
    // DCA dca gets the given first-block inputs; the list is rebuilt.
    static void assign(CoreMemory& memory, std::uint32_t dca, std::initializer_list<std::uint32_t> inputs)
    {
        // The list is rebuilt once, after the last write, so that it sees all the inputs. A
        // failing ASSERT leaves only this helper, and the calling test goes on.
        for (std::uint32_t input : inputs) {
            ASSERT_EQ(0u, memory.set(0, "InputChannel/DCAGroup/Assign", HVariant(std::uint32_t{1}), {input, dca, 0}));
        }
        (void)FaderBank::DCAChList::getInstance().setDirty();
        (void)FaderBank::DCAChList::getInstance().update();
    }
    // With MemorizeSel on, the bank's selected channel is its remembered one.
    static void remember(CoreMemory& memory, std::uint32_t bank, const ZorvanChInfo& channel)
    {
        ASSERT_EQ(0u, memory.set(15, "Preference/FaderBank/MemorizeSel", HVariant(std::uint32_t{1}), {0, 0, 0}));
        ASSERT_EQ(0u, memory.set(15, "FaderBank/Bank/SelectedCH", HVariant(channel.encode()), {0, bank, 0}));
    }
};

TEST_F(SurfaceBankTest, InputAndOutputLayoutsPerModel)
{
    {
        // The inner block ends this memory before the next model's memory is created.
        CoreMemory memory("QZ2", ZorvanProductInfo::kModelQZ2);
        ASSERT_EQ(0u, memory.result);
        ZORVAN::ZorvanHUIFaderBankInput2 input2;
        EXPECT_EQ(zhtRange("CH", 17, 32) + ",ST L", zhtLabels(input2));
        ZORVAN::ZorvanHUIFaderBankInput1 input1;
        EXPECT_EQ(zhtRange("CH", 1, 16) + ",ST L", zhtLabels(input1));
    }
    {
        CoreMemory memory("QZ-RACK", ZorvanProductInfo::kModelQZRack);
        ASSERT_EQ(0u, memory.result);
        ZORVAN::ZorvanHUIFaderBankInput2 input2;
        EXPECT_EQ(8u, input2.getCount());
        // The rack's second input layer is all empty: 8 strips, without even the stereo master
        // that ends the other layers.
        EXPECT_EQ(zhtNones(8), zhtLabels(input2));
        ZORVAN::ZorvanHUIFaderBankOutput output;
        EXPECT_EQ(17u, output.getCount());
        EXPECT_EQ("ST L", zhtStrips(output).back().getText(5));
    }
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    ZORVAN::ZorvanHUIFaderBankOutput output;
    ASSERT_EQ(33u, output.getCount());
    // 8 empty strips, 14 AUX strips, MONI L, SUB, 4 matrices, 4 empty strips and the master add up
    // to 33. From AUX 9 on the numbers step by 2, because one strip stands for a stereo pair.
    EXPECT_EQ(zhtNones(8) + ",AUX 1,AUX 2,AUX 3,AUX 4,AUX 5,AUX 6,AUX 7,AUX 8,AUX 9,AUX11,AUX13,AUX15,AUX17,AUX19,"
                            "MONI L,SUB,MTRX1,MTRX2,MTRX3,MTRX4," +
                  zhtNones(4) + ",ST L",
              zhtLabels(output));
    ZORVAN::ZorvanHUIFaderBankInput2 input2;
    EXPECT_EQ("CH33,CH34,CH35,CH36,CH37,CH38,CH39,CH40,STIN1L,STIN2L,FX1L,FX2L," + zhtNones(20) + ",ST L",
              zhtLabels(input2));
    // The surface master strip ignores the sends-on-fader target.
    EXPECT_EQ(0u, input2.onSendsOnFaderTargetBusChanged(3));
    EXPECT_EQ("ST L", zhtStrips(input2).back().getText(5));
}

TEST_F(SurfaceBankTest, GroupLayerShowsTheMembersOfTheLastSelectedDCA)
{
    CoreMemory memory("QZ2", ZorvanProductInfo::kModelQZ2);
    ASSERT_EQ(0u, memory.result);
    {
        // No DCA selected yet: empty member strips.
        ZORVAN::ZorvanHUIFaderBankGroup group;
        // -1 means that no DCA was selected; 0 could not serve, since DCA numbers count from 0.
        EXPECT_EQ(-1, group.getMemberDCA());
        EXPECT_EQ(zhtNones(8) + "," + zhtRange("DCA", 1, 8) + ",ST L", zhtLabels(group));
    }
    assign(memory, 2, {4, 6});
    remember(memory, 3, ZorvanChInfo(ZorvanChInfo::kDCA, 2));
    ZORVAN::ZorvanHUIFaderBankGroup group;
    EXPECT_EQ(2, group.getMemberDCA());
    // Inputs count from 0, so 4 and 6 appear as CH 5 and CH 7. They close up at the left, and the
    // remaining 6 of the 8 member strips stay empty.
    EXPECT_EQ("CH 5,CH 7," + zhtNones(6) + "," + zhtRange("DCA", 1, 8) + ",ST L", zhtLabels(group));
    // Strips 0 to 7 are dynamic even where the DCA has too few members to fill them; strip 8 holds
    // a fixed DCA.
    EXPECT_TRUE(group.isDynamicStrip(0));
    EXPECT_TRUE(group.isDynamicStrip(7));
    EXPECT_FALSE(group.isDynamicStrip(8));
    // A channel that is no DCA keeps the last DCA's members on the strips.
    remember(memory, 3, ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_EQ(0u, group.reloadChannels());
    EXPECT_EQ(2, group.getMemberDCA());
    EXPECT_EQ("CH 5", zhtStrips(group)[0].getText(5));
    // A group selects the DCA of its number.
    remember(memory, 3, ZorvanChInfo(ZorvanChInfo::kGroup, 5));
    ASSERT_EQ(0u, group.reloadChannels());
    EXPECT_EQ(5, group.getMemberDCA());
    // DCA 5 has no inputs assigned, so the first strip goes from CH 5 to empty. The first
    // character is enough to tell the two apart.
    EXPECT_EQ("-", zhtLabels(group).substr(0, 1));
}

TEST_F(SurfaceBankTest, CustomLayerFillsPlaceholdersWithMembers)
{
    CoreMemory memory("QZ2", ZorvanProductInfo::kModelQZ2);
    ASSERT_EQ(0u, memory.result);
    assign(memory, 2, {4, 6});
    remember(memory, 4, ZorvanChInfo(ZorvanChInfo::kDCA, 2));
    const std::uint32_t placeholder = ZorvanChInfo(ZorvanChInfo::kRollOut, -1).encode();
    // Strip 1 is left out of the placeholders so that a fixed channel sits between two of them.
    for (std::uint32_t strip : {0u, 2u, 5u}) {
        ASSERT_EQ(0u, memory.set(15, "FaderBank/CustomBankQZ2/ChStrip/Source", HVariant(placeholder), {0, 0, strip, 0}));
    }
    ASSERT_EQ(0u, memory.set(15, "FaderBank/CustomBankQZ2/ChStrip/Source",
                             HVariant(ZorvanChInfo(ZorvanChInfo::kMix, 1).encode()), {0, 0, 1, 0}));
    ZORVAN::ZorvanHUIFaderBankCustom custom;
    ASSERT_EQ(17u, custom.getCount());
    const std::vector<ZorvanChInfo> strips = zhtStrips(custom);
    EXPECT_EQ("CH 5", strips[0].getText(5));
    EXPECT_EQ("AUX 2", strips[1].getText(5));
    EXPECT_EQ("CH 7", strips[2].getText(5));
    // Placeholders take the members in strip order and skip fixed strips: the first goes to strip
    // 0, the second to strip 2. Strip 5 finds no third member and ends up with no channel, not
    // with the placeholder itself.
    EXPECT_EQ(ZorvanChInfo::kNone, strips[5].getKind());
    EXPECT_EQ("ST L", strips[16].getText(5));
    EXPECT_TRUE(custom.isDynamicStrip(0));
    EXPECT_FALSE(custom.isDynamicStrip(1));
    EXPECT_FALSE(custom.isDynamicStrip(16));
}

TEST_F(SurfaceBankTest, UnknownModelUsesTheQZ6ListsAndCustomPath)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelUnknown);
    ASSERT_EQ(0u, memory.result);
    // The memory has QZ6 parameters but reports model 0, so the results below come from the
    // fallback and not from a recognised QZ6.
    ASSERT_EQ(0u, ZorvanProductInfo::getInstance().getModel(0));
    ASSERT_EQ(0u, memory.set(15, "FaderBank/CustomBankQZ6/ChStrip/Source",
                             HVariant(ZorvanChInfo(ZorvanChInfo::kMatrix, 3).encode()), {0, 0, 0, 0}));
    ZORVAN::ZorvanHUIFaderBankCustom custom;
    EXPECT_EQ(33u, custom.getCount());
    // Matrix 3 counts from 0 and reads MTRX4, which shows that the layer took its source from the
    // QZ6 custom path written above.
    EXPECT_EQ("MTRX4", zhtStrips(custom)[0].getText(5));
    ZORVAN::ZorvanHUIFaderBankInput1 input1;
    EXPECT_EQ(33u, input1.getCount());
    // A layer number without a layer gives a null pointer, so callers have to check before use.
    EXPECT_EQ(nullptr, ZORVAN::createHUIFaderBank(5));
}

}  // namespace
