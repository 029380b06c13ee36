/*
 * Checks that channel records survive the trip through their numeric code and convert to and from
 * ChannelId, the numbering of ZorvanAddressSupport. Which channels exist depends on the selected
 * model, so the tests put a ModelScope around their checks.
 */
#include "ZorvanAddressSupport.h"
#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"

#include <gtest/gtest.h>

namespace {

using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;
using MMSFUNC::ZorvanAddressSupport::ChannelId;

// Ends by selecting QZ6, whatever model was active before it.
class ModelScope {
public:
    explicit ModelScope(std::uint32_t model) { (void)ZorvanProductInfo::getInstance().setModel(model); }
    ~ModelScope() { (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6); }
};

TEST(ZorvanChInfo, CodesRoundTrip)
{
    ModelScope qz6(ZorvanProductInfo::kModelQZ6);
    struct Row {
        std::int32_t kind;
        std::int32_t index;
        std::uint32_t code;
    };
    const Row rows[] = {
        {ZorvanChInfo::kInput, 0, 0x0C0316C9u},  {ZorvanChInfo::kInput, 31, 0x0DF316C9u},
        {ZorvanChInfo::kInput2, 0, 0x10031609u}, {ZorvanChInfo::kStIn, 0, 0x140F7609u},
        {ZorvanChInfo::kStIn, 1, 0x141F7609u},   {ZorvanChInfo::kFxRtn, 3, 0x183B110Cu},
        {ZorvanChInfo::kDCA, 0, 0x1C020002u},    {ZorvanChInfo::kMix, 7, 0x247280BCu},
        {ZorvanChInfo::kStereo, 1, 0x341A80B8u}, {ZorvanChInfo::kMatrix, 3, 0x3836800Cu},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const ZorvanChInfo info(row.kind, row.index);
        EXPECT_EQ(row.code, info.encode());
        // Uses the constructor that takes a code, so decoding is tested through equality with the
        // built record.
        EXPECT_TRUE(ZorvanChInfo(row.code) == info);
    }
    EXPECT_FALSE(ZorvanChInfo(0x40000000u).isValid() && ZorvanChInfo(0x40000000u).getKind() != 0);
    // The second block starts at memory index 32, so its index 3 reads as 35.
    EXPECT_EQ(std::string("/Mixing/InputChannel:35"), ZorvanChInfo(ZorvanChInfo::kInput2, 3).getText());
    EXPECT_EQ(std::string("/Setup/Monitor:1"), ZorvanChInfo(ZorvanChInfo::kMonitor, 1).getText());
}

TEST(ZorvanAddressSupport, ChannelIdValidityFollowsTheModel)
{
    {
        ModelScope qz2(ZorvanProductInfo::kModelQZ2);
        EXPECT_FALSE(ChannelId::isValidType(1, 35));
        EXPECT_FALSE(ZorvanChInfo(ZorvanChInfo::kInput2, 0).isAvailable());
    }
    ModelScope qz6(ZorvanProductInfo::kModelQZ6);
    // ChannelId numbers the inputs in one run while the record splits them into blocks: 35 becomes
    // kInput2, index 35 - 32 = 3, and converts back to 35.
    const ChannelId ch35(1, 35);
    ASSERT_TRUE(ch35.isValid());
    const ZorvanChInfo info = ch35.toChInfo();
    EXPECT_EQ(ZorvanChInfo::kInput2, info.getKind());
    EXPECT_EQ(3, info.getIndex());
    EXPECT_TRUE(ChannelId::fromChInfo(info) == ch35);
    EXPECT_TRUE(ChannelId::isValidType(10, 1));
    // Type 10 has two indices, 0 and 1.
    EXPECT_FALSE(ChannelId::isValidType(10, 2));
    EXPECT_STREQ("MXst", ChannelId::typeName(6));
    EXPECT_EQ(nullptr, ChannelId::typeName(15));
    HResult r = 0;
    // The monitor has no ChannelId: the result has type 0 and the error arrives through the
    // optional second argument.
    EXPECT_EQ(0u, ChannelId::fromChInfo(ZorvanChInfo(ZorvanChInfo::kMonitor, 0), &r).getType());
    EXPECT_EQ(0x80000000u, r);
    ChannelId id(2, 1);
    // Index 4 is out of range for type 2; the refused set keeps the old index 1.
    EXPECT_EQ(0x80000000u, id.set(2, 4));
    EXPECT_EQ(1u, id.getIndex());
}

}  // namespace

// The none record (kind 0, index -1) counts as available; the placeholder
// kinds take no index, so a record built with index 0 is no channel at all.
TEST(ZorvanChInfoAvailability, PlaceholderKindsTakeNoIndex)
{
    ModelScope qz6(ZorvanProductInfo::kModelQZ6);
    for (const auto kind : {ZorvanChInfo::kNone, ZorvanChInfo::kUnknown, ZorvanChInfo::kRollOut}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(ZorvanChInfo(kind, 0).isAvailable());
        // The constructor refuses index 0 here and leaves kind -1, which is why the record is not
        // available.
        EXPECT_EQ(-1, ZorvanChInfo(kind, 0).getKind());
        EXPECT_TRUE(ZorvanChInfo(kind, -1).isAvailable());
    }
    EXPECT_TRUE(ZorvanChInfo(ZorvanChInfo::kInput, 0).isAvailable());
    EXPECT_TRUE(ZorvanChInfo(ZorvanChInfo::kInput2, 0).isAvailable());
    // Overrides the QZ6 scope that is still alive; both destructors then select QZ6, so their
    // order does not matter.
    ModelScope qz2(ZorvanProductInfo::kModelQZ2);
    EXPECT_FALSE(ZorvanChInfo(ZorvanChInfo::kInput2, 0).isAvailable());
}
