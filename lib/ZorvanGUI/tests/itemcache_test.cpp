// The list rows and the list-model template: selection, the sort-key queue,
// stable multi-key sorting, the date and time texts; and the service
// screens' image widget.
#include "ZorvanImageWidget.h"
#include "zorvangui_app.h"
#include "ZorvanItemCache.h"

#include "zorvangui_test_support.h"

#include "gui_PALabel.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ZORVAN;

// A row with a name and a number; valid when it has a name.
class IcTestRow : public ItemCache {
public:
    IcTestRow() = default;
    IcTestRow(const char* name, int number, int tag) : number(number), tag(tag)
    {
        setDisplayValue(HVariant(name, 64));
    }
    bool isValid() const override { return m_displayValue.isValid(); }
    int number = 0;
    int tag = 0;  // the row's original position, to see the stable order
};

// Column 0 the name (text), column 1 the number, column 2 a primary-only
// column (the number again); two sortable columns.
class IcTestModel : public ItemCacheListT<IcTestRow> {
public:
    // Starts with no rows, since the first base argument is the number of rows to make. add()
    // fills the model one row at a time.
    IcTestModel() : ItemCacheListT<IcTestRow>(0, 0, 0) {}
    std::int32_t sortableColumnCount() override { return 2; }
    // Compares two rows for one column. A positive result puts a before b: ascending on column 1
    // with numbers 1 and 2 gives 2 - 1 = 1, so the smaller number comes first. Zero means equal
    // and leaves the choice to an older key or to the present order.
    std::int32_t compare(std::int32_t column, bool descending, const IcTestRow& a, const IcTestRow& b,
                         bool primary) override
    {
        // Swapping the operands turns the order round, so each case below is written once, for
        // ascending.
        const IcTestRow& x = descending ? b : a;
        const IcTestRow& y = descending ? a : b;
        switch (column) {
        case 0:
            return compareItemTexts(const_cast<IcTestRow&>(x).displayValue(),
                                    const_cast<IcTestRow&>(y).displayValue());
        case 1:
            return y.number - x.number;
        case 2:
            // As a tie-breaker this column calls all rows equal, so it can decide the order only
            // while it is the primary key.
            return primary ? y.number - x.number : 0;
        default:
            return 0;
        }
    }
    void add(const char* name, int number)
    {
        // The tag is the row count before the push, so the first row gets 0 and the next 1.
        IcTestRow row(name, number, static_cast<int>(rows.size()));
        // The owner is set before the row is copied into the vector, so the stored copy carries
        // it. sort() leaves rows without an owner where they are.
        row.owner = this;
        rows.push_back(row);
    }
    // Reads the tags in the present row order: after two calls of add(), {1, 0} means that the
    // rows have changed places.
    std::vector<int> order() const
    {
        std::vector<int> tags;
        for (const IcTestRow& r : rows)
            tags.push_back(r.tag);
        return tags;
    }
};

TEST(ItemCacheList, EmptyModelAnswersTheDefaultRow)
{
    IcTestModel model;
    // Starts at 7, a value the call must overwrite, so that the -1 below proves selected() wrote
    // it.
    std::int32_t index = 7;
    IcTestRow& row = model.selected(&index);
    EXPECT_EQ(index, -1);
    // The addresses are compared: the answer is the shared default row itself and not an equal
    // copy.
    EXPECT_EQ(&row, &IcTestModel::defaultRow());
    EXPECT_FALSE(row.isValid());
    EXPECT_EQ(row.owner, nullptr);
    // With no rows and no keys sort() still succeeds, and the sort column and direction read as 0
    // and ascending.
    EXPECT_EQ(model.sort(), 0u);
    EXPECT_EQ(model.sortColumn(), 0);
    EXPECT_FALSE(model.sortDirection());
}

TEST(ItemCacheList, ConstructorMakesDefaultRows)
{
    // Uses the template directly, because IcTestModel passes zeros to the base and could not ask
    // for three rows.
    ItemCacheListT<IcTestRow> model(3, 1, 1);
    ASSERT_EQ(model.rows.size(), 3u);
    for (const IcTestRow& r : model.rows) {
        // Rows made by the constructor have no owner, unlike those that go through
        // IcTestModel::add().
        EXPECT_EQ(r.owner, nullptr);
        EXPECT_FALSE(r.isSelected);
        EXPECT_EQ(r.timestamp.year, 2000);
        EXPECT_EQ(r.timestamp.month, 1);
        EXPECT_EQ(r.timestamp.day, 1);
    }
    EXPECT_FALSE(model.rows[0].hasDisplayValue());
}

TEST(ItemCacheList, SelectionIsSingleAndOutsideIndexClearsIt)
{
    IcTestModel model;
    model.add("a", 1);
    model.add("b", 2);
    model.add("c", 3);
    EXPECT_EQ(model.select(1), 0u);
    std::int32_t index = -1;
    // The address shows that the caller gets the row inside the vector, so changes made through it
    // reach the model.
    EXPECT_EQ(&model.selected(&index), &model.rows[1]);
    EXPECT_EQ(index, 1);
    (void)model.select(2);
    EXPECT_FALSE(model.rows[1].isSelected);
    EXPECT_TRUE(model.rows[2].isSelected);
    // With rows 0 to 2, the values -1 and 3 lie just outside either end. Row 2 is selected again
    // in each round, so the -1 read afterwards comes from this round's outside index and not from
    // the round before.
    for (std::int32_t outside : {-1, 3, 1000}) {
        SCOPED_TRACE(outside);
        (void)model.select(2);
        (void)model.select(outside);
        (void)model.selected(&index);
        EXPECT_EQ(index, -1);
    }
}

TEST(ItemCacheList, SortKeyQueueMovesRepeatedColumnsAndDropsTheOldest)
{
    // The queue holds as many keys as sortableColumnCount() gives, here 2, with the newest at the
    // back, where sortColumn() reads it. The columns in it go {0}, {0, 1}, {1, 0} and at last {0,
    // 5}.
    IcTestModel model;
    (void)model.pushSortKey(0, false);
    (void)model.pushSortKey(1, true);
    EXPECT_EQ(model.sortColumn(), 1);
    EXPECT_TRUE(model.sortDirection());
    // Column 0 again: moved to the back with the new direction, same length.
    (void)model.pushSortKey(0, true);
    ASSERT_EQ(model.sortKeys().size(), 2u);
    EXPECT_EQ(model.sortKeys().front().column, 1);
    EXPECT_EQ(model.sortKeys().back().column, 0);
    EXPECT_TRUE(model.sortKeys().back().descending);
    // A new column with a full queue drops the oldest (column 1).
    (void)model.pushSortKey(5, false);
    ASSERT_EQ(model.sortKeys().size(), 2u);
    EXPECT_EQ(model.sortKeys().front().column, 0);
    EXPECT_EQ(model.sortKeys().back().column, 5);
}

TEST(ItemCacheList, SortIsStableWithOlderKeysBreakingTies)
{
    IcTestModel model;
    model.add("b", 2);  // 0
    model.add("a", 2);  // 1
    model.add("b", 1);  // 2
    model.add("a", 1);  // 3
    model.add("B", 1);  // 4
    // Name ascending only: byte order (upper case first), ties keep order.
    (void)model.pushSortKey(0, false);
    (void)model.sort();
    // "B" sorts before "a", which sorts before "b". That gives tag 4, then the two "a" rows 1 and
    // 3, then the two "b" rows 0 and 2, each pair in its old order.
    EXPECT_EQ(model.order(), (std::vector<int>{4, 1, 3, 0, 2}));
    // Then number descending as the primary key, the name breaking ties.
    (void)model.pushSortKey(1, true);
    (void)model.sort();
    // Number 2 comes first with tags 1 ("a") and 0 ("b"), then number 1 with tags 4 ("B"), 3 ("a")
    // and 2 ("b"). The name key pushed earlier still orders the rows within each number.
    EXPECT_EQ(model.order(), (std::vector<int>{1, 0, 4, 3, 2}));
    const std::vector<int> once = model.order();
    (void)model.sort();
    // Sorting again with the same keys must not move a row.
    EXPECT_EQ(model.order(), once);
}

TEST(ItemCacheList, PrimaryOnlyColumnDoesNotBreakTies)
{
    IcTestModel model;
    model.add("c", 1);  // 0
    model.add("a", 1);  // 1
    model.add("b", 2);  // 2
    (void)model.pushSortKey(2, false);
    (void)model.pushSortKey(0, false);
    (void)model.sort();
    // Name is primary and all differ: column 2 never consulted.
    EXPECT_EQ(model.order(), (std::vector<int>{1, 2, 0}));
}

TEST(ItemCacheList, RowsWithoutOwnerAreNotReordered)
{
    IcTestModel model;
    model.add("b", 1);
    model.add("a", 2);
    for (IcTestRow& r : model.rows)
        r.owner = nullptr;
    (void)model.pushSortKey(0, false);
    (void)model.sort();
    // By name the order would be {1, 0}; the untouched {0, 1} shows that the missing owner stopped
    // the sort.
    EXPECT_EQ(model.order(), (std::vector<int>{0, 1}));
}

TEST(ItemCacheList, DateAndTimeTexts)
{
    IcTestModel model;
    const ItemDateTime eve{2024, 12, 31, 9, 5, 7};
    const ItemDateTime early{999, 3, 4, 0, 5, 9};
    const struct {
        std::int32_t format;
        ItemDateTime t;
        // Format 1 puts the day first, 2 the year first, and the other values tried, 0 and 7, the
        // month first. Day and month are filled with zeros to two places, but the year with blanks
        // to four, so 999 starts with a space.
        const char* text;
    } dates[] = {
        {1, eve, "31/12/2024"}, {2, eve, "2024/12/31"}, {0, eve, "12/31/2024"},
        {7, eve, "12/31/2024"}, {2, early, " 999/03/04"},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.text);
        (void)model.setDateFormat(d.format);
        EXPECT_EQ(model.formatDate(d.t), d.text);
    }
    // Format 1 is the twelve-hour clock, where hour 0 reads 12 AM, 12 reads 12 PM and 13 reads 1
    // PM. In the last row each field wraps by itself: 25 becomes 1, 61 becomes 1 and 75 becomes
    // 15. Carrying over would give 2:02:15 instead.
    const struct {
        std::int32_t format;
        ItemDateTime t;
        const char* text;
    } times[] = {
        {0, eve, "9:05:07"},
        {1, early, "12:05:09 AM"},
        {1, ItemDateTime{2024, 1, 1, 12, 30, 0}, "12:30:00 PM"},
        {1, ItemDateTime{2024, 1, 1, 13, 0, 0}, "1:00:00 PM"},
        {0, ItemDateTime{2024, 1, 1, 25, 61, 75}, "1:01:15"},
    };
    for (const auto& t : times) {
        SCOPED_TRACE(t.text);
        (void)model.setTimeFormat(t.format);
        EXPECT_EQ(model.formatTime(t.t), t.text);
    }
    (void)model.setDateFormat(2);
    (void)model.setTimeFormat(0);
    // The date and time formats set on the model just above decide the two halves, which a line
    // break joins.
    const HVariant stamp = model.formatTimestamp(eve);
    ASSERT_NE(stamp.toString(), nullptr);
    EXPECT_STREQ(stamp.toString(), "2024/12/31\n9:05:07");
}

TEST(ItemCacheList, RowsCopyDeeply)
{
    IcTestRow a("first", 1, 0);
    // The copy is taken before the first row changes; if the two shared one text, b would read
    // "changed" below.
    IcTestRow b = a;
    a.setDisplayValue(HVariant("changed", 64));
    EXPECT_STREQ(b.displayValue().toString(), "first");
    EXPECT_TRUE(b.hasDisplayValue());
}

TEST(ServiceImageWidget, MakesAMouseTransparentPicture)
{
    (void)ZgTest::consoleApp();
    QWidget parent;
    UIWidgets::PABase* image = nullptr;
    QString path = QStringLiteral(":/Service/Library/lib_title_bg");
    ASSERT_EQ(createImageWidget(&parent, QRect(0, 87, 800, 41), path, &image), 0u);
    path.clear();  // the widget keeps its own copy
    ASSERT_NE(image, nullptr);
    // The widget is a child of the parent on the stack, which deletes it at the end of the test.
    EXPECT_EQ(image->parentWidget(), &parent);
    EXPECT_EQ(image->geometry(), QRect(0, 87, 800, 41));
    EXPECT_TRUE(image->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(image->clickable());
    EXPECT_FALSE(image->debuggable());
    EXPECT_FALSE(image->isOpaque());
    EXPECT_EQ(image->face().face.backgroundType, 2);
    EXPECT_STREQ(image->face().face.background, ":/Service/Library/lib_title_bg");
    EXPECT_EQ(image->face().value.toInt(), 0);
    // Without a parent the call fails and also clears the out pointer. It still held the first
    // widget, so the null below proves that it was written.
    EXPECT_EQ(createImageWidget(nullptr, QRect(), QStringLiteral("x"), &image), 0x80000000u);
    EXPECT_EQ(image, nullptr);
}

}  // namespace
