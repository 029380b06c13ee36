// The operations on one library bank over real QZ6 memory and library
// lists in a temporary folder: store, rate, retitle, recall into another
// channel and remove, and the texts and keys they refuse.
#include "Main/tests/main_screens_test_support.h"
#include "Service/tests/library_lists_test_support.h"

#include "LibraryItemCacheList.h"

namespace {

using ZORVAN::LibraryItemCacheList;

class LibraryBankOperations : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        lists = std::make_unique<LibraryTest::LibraryLists>();
        ASSERT_TRUE(lists->ready);
        ZORVAN::registerLibraryMetaTypes();
    }
    void TearDown() override
    {
        lists.reset();
        MainScreenTest::TearDown();
    }
    std::unique_ptr<LibraryTest::LibraryLists> lists;
};

TEST_F(LibraryBankOperations, StoreRateRetitleRecallAndRemove)
{
    const char* eqA = "/Mixing/InputChannel:2/PEQ:0/Bank:0/BandL:0/Gain:0";
    const char* eqB = "/Mixing/InputChannel:7/PEQ:0/Bank:0/BandL:0/Gain:0";
    write(eqA, HVariant(std::int32_t(450)));
    write(eqB, HVariant(std::int32_t(0)));
    ASSERT_EQ(LibraryItemCacheList::storeNewItem(0, 0, 2, "Lead Vox", "warm", "Vocal"), 0u);
    auto items = lists->items(0);
    ASSERT_EQ(items.size(), 1u);
    const MMSFUNC::ListItemHandle h = items[0];
    EXPECT_EQ(lists->text(0, h, "Info/Title"), QStringLiteral("Lead Vox"));
    EXPECT_EQ(lists->text(0, h, "Info/Category"), QStringLiteral("Vocal"));

    EXPECT_EQ(LibraryItemCacheList::setRating(0, h, 2), 0u);
    EXPECT_EQ(lists->value(0, h, "Info/Rating"), 2);
    EXPECT_EQ(LibraryItemCacheList::setRating(0, h, 5), 0u);
    EXPECT_EQ(lists->value(0, h, "Info/Rating"), 0);

    EXPECT_EQ(LibraryItemCacheList::setLibraryItemInfo(0, h, "Lead 2", "bright", "Others"), 0u);
    EXPECT_EQ(lists->text(0, h, "Info/Title"), QStringLiteral("Lead 2"));
    EXPECT_EQ(lists->text(0, h, "Info/Comment"), QStringLiteral("bright"));
    EXPECT_EQ(lists->text(0, h, "Info/Category"), QStringLiteral("Others"));

    EXPECT_EQ(LibraryItemCacheList::recall(0, h, 0, 7, 0), 0u);
    deliver();
    EXPECT_EQ(read(eqB), 450);

    // Replacing the item: one item, the new title, the rating.
    ASSERT_EQ(LibraryItemCacheList::storeItem(0, h, 0, 2, "Lead 3", "", "Vocal", 3), 0u);
    items = lists->items(0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(lists->text(0, items[0], "Info/Title"), QStringLiteral("Lead 3"));
    EXPECT_EQ(lists->value(0, items[0], "Info/Rating"), 3);
    EXPECT_EQ(LibraryItemCacheList::remove(0, items[0]), 0u);
    EXPECT_TRUE(lists->items(0).empty());
}

TEST_F(LibraryBankOperations, TextsKeysAndHandlesItRefuses)
{
    const MMSFUNC::ListItemHandle none;
    struct Row {
        const char* name;
        const char* title;
        const char* comment;
        std::int32_t type;
        HResult expected;
    };
    const Row rows[] = {
        {"null title", nullptr, "", 0, 0x80000001u},
        {"empty title", "", "", 0, 0x80000001u},
        {"invalid UTF-8", "bad\xC3", "", 0, 0x80000001u},
        {"lone continuation", "x\x80y", "", 0, 0x80000001u},
        {"null comment", "t", nullptr, 0, 0x80000001u},
        {"type 12", "t", "", 12, 0x80000001u},
        {"type -1", "t", "", -1, 0x80000001u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(LibraryItemCacheList::storeNewItem(0, r.type, 0, r.title, r.comment, "Vocal"), r.expected);
        EXPECT_EQ(LibraryItemCacheList::storeItem(1, none, r.type, 0, r.title, r.comment, "Vocal", 0), r.expected);
    }
    EXPECT_TRUE(lists->items(0).empty());
    EXPECT_TRUE(lists->items(1).empty());
    // "%" sequences are kept as they are.
    ASSERT_EQ(LibraryItemCacheList::storeNewItem(1, 0, 0, "50%3 Mix", "%1%2", "Vocal"), 0u);
    const auto items = lists->items(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(lists->text(1, items[0], "Info/Title"), QStringLiteral("50%3 Mix"));

    EXPECT_EQ(LibraryItemCacheList::remove(0, none), 0x80000003u);
    EXPECT_EQ(LibraryItemCacheList::recall(0, none, 0, 0, 0), 0x80000003u);
    EXPECT_EQ(LibraryItemCacheList::recall(1, items[0], 0, 0, 9), 0x80000003u);
    EXPECT_EQ(LibraryItemCacheList::setRating(0, none, 1), 0x80000001u);
    EXPECT_EQ(LibraryItemCacheList::setLibraryItemInfo(1, items[0], "ok", nullptr, "Vocal"), 0x80000001u);

    struct Name {
        std::int32_t key;
        const char* name;
        const char* compact;
    };
    const Name names[] = {{0, "All", "All"},      {2, "Drums", "Drums"},   {9, "----", "----"},
                          {11, "Output", "Output"}, {13, "----", "----"}, {15, "FX RTN", "FXRTN"},
                          {16, "----", "----"},   {-4, "----", "----"},    {1000, "----", "----"}};
    for (const Name& n : names) {
        EXPECT_STREQ(LibraryItemCacheList::libraryCategoryName(n.key), n.name) << n.key;
        EXPECT_STREQ(LibraryItemCacheList::libraryCategoryCompactName(n.key), n.compact) << n.key;
    }
}

}  // namespace
