/*
 * Checks, by plain function calls without widgets, how a channel given as kind and index maps to
 * its built-in, slot and USB input port, and how levels are summed. The built-in mapping runs
 * through a table of cases with an explicit model code, while the others are called directly. A
 * result of -1 means that the channel has no such port, which includes negative indexes.
 */
#include "SelChModule/ZorvanModuleThumbs.h"
#include "SelChModule/ZorvanPortMapping.h"

#include "ZorvanProductInfo.h"

#include <gtest/gtest.h>

namespace ZORVAN {
namespace {

struct PortCase {
    const char* name;
    std::uint32_t model;
    std::int32_t kind;
    std::int32_t index;
    std::int32_t expected;
};

TEST(ThumbsPortMapping, BuiltInPortsFollowTheModelRow)
{
    const std::uint32_t qz6 = ZorvanProductInfo::kModelQZ6;
    const std::uint32_t qz4 = ZorvanProductInfo::kModelQZ4;
    const std::uint32_t qz2 = ZorvanProductInfo::kModelQZ2;
    const std::uint32_t rack = ZorvanProductInfo::kModelQZRack;
    // Indexes count from 0 and kind 4 follows the 32 channels of kind 3, so channel 40 is kind 4,
    // index 7. On the QZ4 channel 25 takes port 0, hence channel 40 takes 39 - 24 = 15.
    const PortCase cases[] = {
        {"qz2 ch17 shares port 0", qz2, 3, 16, 0},
        {"qz2 second block none", qz2, 4, 0, -1},
        {"rack ch17", rack, 3, 16, 0},
        {"rack ch32", rack, 3, 31, 15},
        {"rack second block none", rack, 4, 7, -1},
        {"qz6 second block", qz6, 4, 0, 0},
        {"qz6 ch32", qz6, 3, 31, 31},
        {"qz4 ch25", qz4, 3, 24, 0},
        {"qz4 ch40", qz4, 4, 7, 15},
        {"no model is qz6", 0, 4, 0, 0},
        {"unknown code is qz6", 9, 3, 31, 31},
        {"stereo in", qz2, 5, 3, 3},
        {"stereo beyond table", qz6, 5, 4, -1},
        {"mix has none", qz6, 9, 0, -1},
        {"negative index", qz6, 3, -1, -1},
        {"beyond the table", qz6, 4, 8, -1},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(builtInInputPortOfChannelFor(c.model, c.kind, c.index), c.expected);
    }
}

TEST(ThumbsPortMapping, SlotAndUsbPortsAndNegativeIndexes)
{
    EXPECT_EQ(slotInputPortOfChannel(3, 5), 5);
    EXPECT_EQ(slotInputPortOfChannel(4, 0), 32);
    EXPECT_EQ(slotInputPortOfChannel(5, 3), 63);
    EXPECT_EQ(slotInputPortOfChannel(9, 0), -1);
    EXPECT_EQ(usbInputPortOfChannel(3, 31), 31);
    // Unlike the slot ports, which run on to 32 for kind 4, the USB ports start again at 0.
    EXPECT_EQ(usbInputPortOfChannel(4, 0), 0);
    EXPECT_EQ(usbInputPortOfChannel(4, 7), 7);
    EXPECT_EQ(usbInputPortOfChannel(5, 0), 0);
    EXPECT_EQ(usbInputPortOfChannel(5, 1), 0);
    EXPECT_EQ(usbInputPortOfChannel(5, 2), 32);
    EXPECT_EQ(usbInputPortOfChannel(5, 3), 33);
    EXPECT_EQ(usbInputPortOfChannel(6, 0), -1);
    for (std::int32_t kind = 0; kind < 16; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(builtInInputPortOfChannel(kind, -1), -1);
        EXPECT_EQ(slotInputPortOfChannel(kind, -3), -1);
        EXPECT_EQ(usbInputPortOfChannel(kind, -2), -1);
    }
}

TEST(ThumbsLevels, AnyMinusInfinityTermSilencesTheSum)
{
    bool silent = false;
    EXPECT_EQ(sumLevels({-32768, 1000}, &silent), kLevelMinusInfinity);
    EXPECT_TRUE(silent);
    EXPECT_EQ(sumLevels({1000, -500, -32768}), kLevelMinusInfinity);
    EXPECT_EQ(sumLevels({1000, -500, 200}, &silent), 700);
    // The flag was left true by the first call, so the function must also clear it.
    EXPECT_FALSE(silent);
    // Finite terms never add up to the minus-infinity code.
    EXPECT_GT(sumLevels({-20000, -20000}), kLevelMinusInfinity);
    // An empty sum is 0, not silence, and the null pointer is allowed with a count of 0.
    EXPECT_EQ(sumLevels(nullptr, 0), 0);
}

}  // namespace
}  // namespace ZORVAN
