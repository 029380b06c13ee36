/*
 * Exercises a per-item selection that travels in a message as an "overrides" integer and a binary
 * entry with one byte per item. A selector is sized by a count or built from a message, filled
 * item by item, written to a message and read back from it. A read that is refused must leave the
 * items and the flag as they were, so the last test fills its selector with the opposite of what
 * the refused messages carry.
 */
#include "scenes_test_support.h"

#include "mmsf_LoadItemSelector.h"

#include "ThreadMessage.h"
#include "hlib_variant.h"

#include <gtest/gtest.h>

namespace {

// Leaves an entry out altogether when its flag is false, which gives the tests their incomplete
// messages. The check on setCommand is an EXPECT because an ASSERT cannot stand in a function that
// returns a value.
TMS::AbstractMessage messageWith(bool overrides, std::int32_t overridesValue, bool selectors,
                                 std::vector<std::uint8_t> bytes)
{
    TMS::AbstractMessage message;
    EXPECT_EQ(0u, message.setCommand(2, 0));
    if (overrides) {
        (void)message.setInt32("overrides", overridesValue);
    }
    if (selectors) {
        (void)message.setBinary(scenestest::kSelectorsKey, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    return message;
}

TEST(LoadItemSelectorTest, ItemsAndBounds)
{
    MMSFUNC::LoadItemSelector selector(4);
    ASSERT_TRUE(selector.hasSelection());
    EXPECT_TRUE(selector.getOverrides());
    for (std::uint32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(0u, selector.setItem(i, 0));
    }
    EXPECT_EQ(0u, selector.setItem(3, 1));
    // Index 4 is one past the last of four items: writing it is refused, reading it answers false.
    EXPECT_EQ(0x80000000u, selector.setItem(4, 1));
    EXPECT_TRUE(selector.isItemSelected(3));
    EXPECT_FALSE(selector.isItemSelected(2));
    EXPECT_FALSE(selector.isItemSelected(4));

    MMSFUNC::LoadItemSelector none(0u);
    EXPECT_FALSE(none.hasSelection());
    // Without a selection setItem reports success yet nothing becomes selected, while writing to a
    // message is an error.
    EXPECT_EQ(0u, none.setItem(0, 1));
    EXPECT_FALSE(none.isItemSelected(0));
    TMS::AbstractMessage message;
    ASSERT_EQ(0u, message.setCommand(2, 0));
    EXPECT_EQ(0x80000000u, none.writeToMessage(message));
}

TEST(LoadItemSelectorTest, MessageRoundTrip)
{
    MMSFUNC::LoadItemSelector selector(3);
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(0u, selector.setItem(i, i == 1 ? 1 : 0));
    }
    ASSERT_EQ(0u, selector.setOverrides(0));
    TMS::AbstractMessage message;
    ASSERT_EQ(0u, message.setCommand(2, 0));
    ASSERT_EQ(0u, selector.writeToMessage(message));
    EXPECT_EQ(0, message.getParameter("overrides").toInt());

    MMSFUNC::LoadItemSelector copy(message);
    ASSERT_TRUE(copy.hasSelection());
    EXPECT_EQ(3u, copy.getLength());
    EXPECT_FALSE(copy.getOverrides());
    EXPECT_TRUE(copy.isItemSelected(1));
    EXPECT_FALSE(copy.isItemSelected(0));

    // "overrides" 5 reads as set.
    MMSFUNC::LoadItemSelector five(messageWith(true, 5, true, {0, 0, 1}));
    EXPECT_TRUE(five.getOverrides());
    EXPECT_TRUE(five.isItemSelected(2));
}

TEST(LoadItemSelectorTest, RefusedMessagesChangeNothing)
{
    MMSFUNC::LoadItemSelector missing(messageWith(true, 1, false, {}));
    EXPECT_FALSE(missing.hasSelection());
    EXPECT_FALSE(missing.isItemSelected(0));

    MMSFUNC::LoadItemSelector selector(2);
    ASSERT_EQ(0u, selector.setItem(0, 1));
    ASSERT_EQ(0u, selector.setItem(1, 0));
    ASSERT_EQ(0u, selector.setOverrides(0));
    // The message is complete but holds three items for a selector of two; only the constructor
    // takes its length from the message.
    EXPECT_EQ(0x80000000u, selector.readFromMessage(messageWith(true, 1, true, {0, 1, 1})));
    EXPECT_EQ(0x80000000u, selector.readFromMessage(messageWith(false, 1, true, {0, 1})));
    TMS::AbstractMessage textOverrides = messageWith(false, 0, true, {0, 1});
    // The text "1" does not pass for the integer 1.
    ASSERT_EQ(0u, textOverrides.setString("overrides", "1"));
    EXPECT_EQ(0x80000000u, selector.readFromMessage(textOverrides));
    EXPECT_TRUE(selector.isItemSelected(0));
    EXPECT_FALSE(selector.isItemSelected(1));
    EXPECT_FALSE(selector.getOverrides());
}

}  // namespace
