/*
 * Checks a fifteen-item load selection, first on its own and then as it crosses from one selector
 * to another inside a message. The first test changes items singly and all together and reads the
 * flags back. The second writes one selector into a message, rebuilds another from it and then
 * offers that one a message of the wrong size.
 */
#include "mmsf_LoadItemSelectorForQZ.h"

#include "ThreadMessage.h"

#include <gtest/gtest.h>

namespace {

using MMSFUNC::LoadItemSelectorForQZ;

TEST(LoadItemSelectorForQZTest, StartsEmptyAndSetAllSwitchesEveryItem)
{
    LoadItemSelectorForQZ selector;
    ASSERT_TRUE(selector.hasSelection());
    EXPECT_EQ(selector.getLength(), 15u);
    EXPECT_TRUE(selector.getOverrides());
    for (std::uint32_t i = 0; i < 15; ++i) {
        EXPECT_FALSE(selector.isItemSelected(i)) << i;
    }
    ASSERT_EQ(selector.setAll(true), 0u);
    for (std::uint32_t i = 0; i < 15; ++i) {
        EXPECT_TRUE(selector.isItemSelected(i)) << i;
    }
    // Index 15 is one past the last item: reading it gives false even while everything is
    // selected, and writing it is refused.
    EXPECT_FALSE(selector.isItemSelected(15));
    EXPECT_EQ(selector.setItem(15, 1), 0x80000000u);
    ASSERT_EQ(selector.setItem(LoadItemSelectorForQZ::kRecallSafe, 0), 0u);
    EXPECT_FALSE(selector.isItemSelected(11));
    ASSERT_EQ(selector.setAll(false), 0u);
    for (std::uint32_t i = 0; i < 15; ++i) {
        EXPECT_FALSE(selector.isItemSelected(i)) << i;
    }
}

TEST(LoadItemSelectorForQZTest, TravelsToTheLoaderThroughAMessage)
{
    LoadItemSelectorForQZ picked;
    ASSERT_EQ(picked.setItem(LoadItemSelectorForQZ::kLibraryBankB, 1), 0u);
    ASSERT_EQ(picked.setItem(LoadItemSelectorForQZ::kUserAccounts, 1), 0u);
    ASSERT_EQ(picked.setOverrides(0), 0u);
    TMS::AbstractMessage message;
    ASSERT_EQ(message.setCommand(2, 0), 0u);
    ASSERT_EQ(picked.writeToMessage(message), 0u);

    // The device-control side rebuilds the console's selector from it.
    LoadItemSelectorForQZ received;
    // Selecting everything first makes leftovers visible: an item that the read failed to clear
    // would still be true below.
    ASSERT_EQ(received.setAll(true), 0u);
    ASSERT_EQ(received.readFromMessage(message), 0u);
    EXPECT_FALSE(received.getOverrides());
    for (std::uint32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(received.isItemSelected(i), i == 3 || i == 13) << i;
    }

    // A selection of another size is refused and changes nothing.
    MMSFUNC::LoadItemSelector shorter(4);
    for (std::uint32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(shorter.setItem(i, i == 0 ? 1 : 0), 0u);
    }
    TMS::AbstractMessage other;
    ASSERT_EQ(other.setCommand(2, 0), 0u);
    ASSERT_EQ(shorter.writeToMessage(other), 0u);
    // Item 0 is set in the short selection and item 3 is not, the reverse of the receiver, so even
    // a partly applied read would show.
    EXPECT_EQ(received.readFromMessage(other), 0x80000000u);
    EXPECT_TRUE(received.isItemSelected(3));
    EXPECT_FALSE(received.isItemSelected(0));
}

}  // namespace
