/*
 * Tests the channel helpers of ZorvanAddressSupport against a real Mixing field built from a
 * model's descriptor file. Each test calls load, which selects the model, builds the field and
 * publishes it in the static field list, then changes parameters with write and asks again. Model
 * and field list are shared by the whole process, so TearDown resets both.
 */
#include "ZorvanAddressSupport.h"
#include "ZorvanProductInfo.h"

#include "mmsf_FieldCollection.h"

#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_source_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using MMSFUNC::ZorvanAddressSupport::ChannelId;
using MMSFUNC::ZorvanAddressSupport::InputPort;
using ZORVAN::ZorvanProductInfo;

// A "Mixing" field of one model (without links), published in the list.
class MixingOnly : public ::testing::Test {
protected:
    void load(const char* model, std::uint32_t code)
    {
        (void)ZorvanProductInfo::getInstance().setModel(code);
        const std::string dir = zvDescriptorDir(model);
        mixing = std::make_unique<MMS::Field>(nullptr, nullptr);
        // The name lengths include the terminating null: "Mixing" has 6 characters and is passed
        // as 7, the file name 14 and is passed as 15, hence also size() + 1 for the folder.
        ASSERT_EQ(0u, MMS::loadDefinitionFile(mixing.get(), "Mixing", 7, "Mixing", 7, dir.c_str(),
                                              static_cast<std::uint32_t>(dir.size() + 1), "mms_Mixing.xml", 15,
                                              MMS::LOAD_START));
        // Only row 0 holds a field; the other 17 are null.
        MMS::Field* table[18] = {mixing.get()};
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    }
    void TearDown() override
    {
        // Withdraws the list before the fixture destroys the field, or the list would keep a
        // dangling pointer.
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6);
    }
    // i0 and i1 are the indices of the first two levels; the remaining three stay 0.
    void write(const char* path, std::uint32_t value, std::uint32_t i0, std::uint32_t i1 = 0)
    {
        const std::uint32_t idx[5] = {i0, i1, 0, 0, 0};
        ASSERT_FALSE(hlib_failed(mixing->setValueByPath(HVariant(value), "Mixing", path,
                                                        static_cast<std::uint32_t>(std::strlen(path)), idx, 5, 0,
                                                        false, 0, 0, nullptr)));
    }
    std::unique_ptr<MMS::Field> mixing;
    MMSFUNC::FieldCollectionForQZ list;
};

TEST_F(MixingOnly, DefaultInputPorts)
{
    load("QZ2", ZorvanProductInfo::kModelQZ2);
    InputPort port;
    // {1, 35} is no channel on a QZ2 at all.
    EXPECT_EQ(0x80000000u, MMSFUNC::ZorvanAddressSupport::getDefaultInputPort(&list, &port, ChannelId(1, 35)));
    ASSERT_EQ(0u, MMSFUNC::ZorvanAddressSupport::getDefaultInputPort(&list, &port, ChannelId(1, 20)));
    EXPECT_EQ(1u, port.kind);
    EXPECT_EQ(4u, port.index);
    // Changing the patch of input 20 moves its default port from kind 1, index 4 to kind 5, index
    // 20.
    write("InputChannel/Patch/Select", 2, 20);
    ASSERT_EQ(0u, MMSFUNC::ZorvanAddressSupport::getDefaultInputPort(&list, &port, ChannelId(1, 20)));
    EXPECT_EQ(5u, port.kind);
    EXPECT_EQ(20u, port.index);

    // Called by hand because the next load replaces the field while the list still points to it.
    // The framework's own call at the end just repeats the reset.
    TearDown();
    load("QZ-RACK", ZorvanProductInfo::kModelQZRack);
    ASSERT_EQ(0u, MMSFUNC::ZorvanAddressSupport::getDefaultInputPort(&list, &port, ChannelId(2, 3)));
    EXPECT_EQ(2u, port.kind);
    EXPECT_EQ(1u, port.index);
}

TEST_F(MixingOnly, GroupsCollectTheirInputsAndPartners)
{
    load("QZ6", ZorvanProductInfo::kModelQZ6);
    std::vector<ChannelId> out;
    ASSERT_EQ(0u, MMSFUNC::ZorvanAddressSupport::collectChannels(&list, &out, ChannelId(4, 3)));
    ASSERT_EQ(2u, out.size());  // the group and its fixed partner
    EXPECT_TRUE(out[1] == ChannelId(4, 2));
    // Assigns input 7 to group 3, so {1, 7} joins behind the group and its partner.
    write("InputChannel/SubGroup/Assign", 1, 7, 3);
    ASSERT_EQ(0u, MMSFUNC::ZorvanAddressSupport::collectChannels(&list, &out, ChannelId(4, 3)));
    ASSERT_EQ(3u, out.size());
    EXPECT_TRUE(out[2] == ChannelId(1, 7));

    ChannelId partner;
    ASSERT_EQ(0u, MMSFUNC::ZorvanAddressSupport::getPairPartner(&list, &partner, ChannelId(1, 36)));
    // No partner is a success with type 0, not an error.
    EXPECT_EQ(0u, partner.getType());
    write("InputChannel/Signal/Relation", 128, 36);
    ASSERT_EQ(0u, MMSFUNC::ZorvanAddressSupport::getPairPartner(&list, &partner, ChannelId(1, 36)));
    EXPECT_TRUE(partner == ChannelId(1, 37));
}

}  // namespace
