/*
 * Pins down how a value is mapped between a parameter's range, a table of entries, a control
 * position and a text. The numeric tests build an expression from a coarse and a fine table and
 * let the mode argument choose between them; with no tables, the results are held against
 * DefaultExpression. The string tests share kRows, where the row number is the parameter value.
 * The range from attrs applies on top of the table, so some cases use a table that reaches beyond
 * the range. Each test builds its own const expressions, so the tests can run in any order.
 */
#include "expr_DefaultExpression.h"
#include "expr_NumericTableExpression.h"
#include "expr_StringTableExpression.h"
#include "expr_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace Expression;
using ExprTest::attrs;
using ExprTest::value;

const std::int16_t kCoarse[] = {-100, 0, 100};
// The gaps are uneven on purpose of the cases below: 40 between -50 and -10, but 10 between -10
// and 0. That separates results counted in entries from results counted in value units.
const std::int16_t kFine[] = {-100, -50, -10, 0, 10, 50, 100};

TEST(NumericTableExpression, AdjustTakesNearestEntryOfSelectedTable)
{
  const NumericTableExpressionT<std::int16_t> e(30, 330, kCoarse, 3, kFine, 7);
  const auto a = attrs(-100, 100);
  // Ties go to the numerically lower entry, not towards zero: 30 lies 20 from both 10 and 50 and
  // gives 10, while -30 lies 20 from both -50 and -10 and gives -50. In mode 7 the input 10 gives
  // 0; the fine table would have given 10.
  const struct {
    int in, mode, out;
  } rows[] = {
      {40, EXPR_TABLE_NORMAL, 0},   {60, EXPR_TABLE_NORMAL, 100}, {50, EXPR_TABLE_NORMAL, 0},  // midpoint: lower
      {40, EXPR_TABLE_FINE, 50},    {30, EXPR_TABLE_FINE, 10},    {-30, EXPR_TABLE_FINE, -50},
      {-1000, EXPR_TABLE_FINE, -100}, {70000, EXPR_TABLE_FINE, 100},  // limited to 16 bits, then the table
      {10, 7, 0},                                                     // another mode counts as normal
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.in) + " mode " + std::to_string(row.mode));
    HVariant out;
    EXPECT_EQ(EXPR_OK, e.adjustValue(out, value(row.in), a, row.mode));
    EXPECT_EQ(row.out, out.toInt());
  }
  EXPECT_EQ(3u, e.getStepCount(a, EXPR_TABLE_NORMAL));
  EXPECT_EQ(7u, e.getStepCount(a, EXPR_TABLE_FINE));
}

TEST(NumericTableExpression, FineModeWithoutFineTableUsesCoarse)
{
  // The fine count of 7 goes with a null pointer, so it must not be used. Input 40 gives 0 from
  // the coarse table, where the fine table would give 50, and the step count is 3.
  const NumericTableExpressionT<std::int16_t> e(30, 330, kCoarse, 3, nullptr, 7);
  HVariant out;
  EXPECT_EQ(EXPR_OK, e.adjustValue(out, value(40), attrs(-100, 100), EXPR_TABLE_FINE));
  EXPECT_EQ(0, out.toInt());
  EXPECT_EQ(3u, e.getStepCount(attrs(-100, 100), EXPR_TABLE_FINE));
}

TEST(NumericTableExpression, WithoutTablesBehavesAsDefault)
{
  // The unsigned element type must not matter without tables: negative inputs have to come out as
  // DefaultExpression delivers them.
  const NumericTableExpressionT<std::uint32_t> table(30, 330, nullptr, 0, nullptr, 0);
  const DefaultExpression plain(30, 330);
  const auto a = attrs(-500, 500, 10, 10);
  // No expected numbers are written here; both objects get the same call, and return code and
  // result must agree. The inputs include values just outside the limits of -500 and 500.
  for (int v : {-501, -15, -16, 0, 14, 15, 499, 501}) {
    SCOPED_TRACE(v);
    HVariant x, y;
    EXPECT_EQ(plain.adjustValue(x, value(v), a, 1), table.adjustValue(y, value(v), a, 1));
    EXPECT_EQ(x.toInt(), y.toInt());
    EXPECT_EQ(plain.stepValue(x, value(v), a, 3, 5, 2), table.stepValue(y, value(v), a, 3, 5, 2));
    EXPECT_EQ(x.toInt(), y.toInt());
    char t1[32], t2[32];
    unsigned l1 = 0, l2 = 0;
    EXPECT_EQ(plain.toText(t1, &l1, sizeof t1, value(v), a, 0), table.toText(t2, &l2, sizeof t2, value(v), a, 0));
    EXPECT_EQ(l1, l2);
    // The buffers start uninitialised, so they are compared as strings only when a length was
    // reported. A case that yields no text is still covered by the comparisons of return code and
    // length.
    if (l1 != 0) {
      EXPECT_STREQ(t1, t2);
    }
    unsigned p1 = 0, p2 = 0;
    EXPECT_EQ(plain.valueToPosition(&p1, value(v), a), table.valueToPosition(&p2, value(v), a));
    EXPECT_EQ(p1, p2);
  }
  HVariant x, y;
  EXPECT_EQ(plain.fromText(x, "2.5", 3, a), table.fromText(y, "2.5", 3, a));
  EXPECT_EQ(x.toInt(), y.toInt());
  EXPECT_EQ(plain.getStepCount(a, 1), table.getStepCount(a, 1));
}

TEST(NumericTableExpression, StepMovesByEntriesWithinRange)
{
  // The range ends at 50 while both tables run to 100, which shows that the entry is chosen first
  // and the range limit applied afterwards.
  const NumericTableExpressionT<std::int16_t> e(30, 330, kCoarse, 3, kFine, 7);
  const auto a = attrs(-100, 50);
  EXPECT_EQ(10, ExprTest::step(e, 0, a, 1, EXPR_TABLE_FINE));
  EXPECT_EQ(-50, ExprTest::step(e, 0, a, -2, EXPR_TABLE_FINE, 0));  // speed 0 counts as 1
  EXPECT_EQ(50, ExprTest::step(e, 0, a, 1000, EXPR_TABLE_FINE));    // table end 100, then the maximum 50
  // 50 is not an entry of kCoarse, so a step can end on a value outside the table when the limit
  // cuts it off.
  EXPECT_EQ(50, ExprTest::step(e, -100, a, 2, EXPR_TABLE_NORMAL));  // entry 100, limited
  // The start value 3 is no entry. It counts as the nearest one, 0, and one entry down from there
  // is -100.
  EXPECT_EQ(-100, ExprTest::step(e, 3, a, -1, EXPR_TABLE_NORMAL));
}

TEST(NumericTableExpression, PositionsIndicesAndText)
{
  const NumericTableExpressionT<std::int16_t> e(30, 330, kCoarse, 3, kFine, 7);
  const auto a = attrs(-100, 100, 1, 10);
  // Seven entries leave six equal gaps over the 300 units from 30 to 330, so 50 units each. Entry
  // 3, the value 0, sits at 30 + 3 * 50 = 180, and -5 sits at 30 + 2.5 * 50 = 155. A scale linear
  // in the value would put -5 at 172.5.
  EXPECT_EQ(30u, ExprTest::valueToPosition(e, -100, a));
  EXPECT_EQ(180u, ExprTest::valueToPosition(e, 0, a));
  EXPECT_EQ(330u, ExprTest::valueToPosition(e, 100, a));
  EXPECT_EQ(155u, ExprTest::valueToPosition(e, -5, a));  // between entries 2 and 3: 2.5 / 6 of the way
  EXPECT_EQ(330u, ExprTest::valueToPosition(e, 500, a));
  // Positions 0 and 400 lie outside 30 to 330 and are taken as the nearer end.
  EXPECT_EQ(-100, ExprTest::positionToValue(e, 0, a));
  EXPECT_EQ(0, ExprTest::positionToValue(e, 180, a));
  EXPECT_EQ(100, ExprTest::positionToValue(e, 400, a));

  // Stops spread over the entries between minimum and maximum.
  const auto inner = attrs(-50, 50);
  unsigned index = 0;
  // Five fine entries lie within -50 to 50: -50, -10, 0, 10 and 50. With five stops each stop
  // falls on one entry, so 0 is stop 2 and stop 1 is -10.
  EXPECT_EQ(EXPR_OK, e.valueToIndex(&index, 5, value(0), inner));
  EXPECT_EQ(2u, index);
  EXPECT_EQ(EXPR_OK, e.valueToIndex(&index, 5, value(100), inner));
  EXPECT_EQ(4u, index);  // above the maximum: the last stop, never the count
  EXPECT_EQ(EXPR_OK, e.valueToIndex(&index, 5, value(-100), inner));
  EXPECT_EQ(0u, index);
  HVariant out;
  index = 1;
  EXPECT_EQ(EXPR_OK, e.indexToValue(out, &index, 5, inner));
  EXPECT_EQ(-10, out.toInt());
  EXPECT_EQ(EXPR_E_VALUE, e.indexToValue(out, &index, 1, inner));

  // Formatting neither limits nor snaps: 1000 is beyond the maximum and the table but still reads
  // "100.0". 32767, the largest 16-bit value, has its own text instead of a number.
  ExprTest::expectTexts(e, a, {{-50, "-5.0", EXPR_OK}, {32767, "\xE2\x88\x9E", EXPR_OK}, {1000, "100.0", EXPR_OK}});
  // Parsing scales by 10 and then snaps to the fine table: "4" becomes 40 and gives 50, "0.7"
  // becomes 7 and gives 10. "1k" without its suffix would give 10, so the 100 shows that the
  // suffix counts. Trailing characters such as the x are refused.
  ExprTest::expectParses(e, a, {{"4", 50, EXPR_OK}, {"0.7", 10, EXPR_OK}, {"1k", 100, EXPR_OK}, {"4x", 0, EXPR_E_VALUE}});
}

TEST(NumericTableExpression, UnsignedTypesReadWholeWordAndRefuseNegatives)
{
  const std::uint32_t big[] = {0, 3000000000u, 4000000000u};
  const NumericTableExpressionT<std::uint32_t> e(30, 330, big, 3, nullptr, 0);
  HVariant out;
  // The maximum of -1 has to be read as the unsigned 4294967295, or no entry would fit. 3900000000
  // is 100000000 away from the last entry and 900000000 from the middle one. The result is cast
  // back because toInt is signed.
  EXPECT_EQ(EXPR_OK, e.adjustValue(out, HVariant(static_cast<std::uint32_t>(3900000000u)), attrs(0, -1), 1));
  EXPECT_EQ(4000000000u, static_cast<std::uint32_t>(out.toInt()));
  EXPECT_EQ(HVariant::UInt32, out.getType());
  const std::uint16_t small[] = {5, 10};
  const NumericTableExpressionT<std::uint16_t> u(30, 330, small, 2, small, 2);
  // A negative text gives the lowest entry. Wrapped to 16 bits, -7 would be 65529 and would give
  // 10 instead.
  ExprTest::expectParses(u, attrs(0, 100), {{"-7", 5, EXPR_OK}});
}

// Columns are name, alternative and short text. The two null pointers are there to exercise the
// fallback to the name.
const StringTableEntry kRows[] = {
    {"Blue", "BLU", "B"},
    {"Green", nullptr, "G"},
    {"Red", "RED-ALT", nullptr},
};

TEST(StringTableExpression, TextsAndEntries)
{
  const StringTableExpression e(kRows, 3);
  const auto a = attrs(0, 2);
  ExprTest::expectTexts(e, a, {{0, "Blue", EXPR_OK}, {2, "Red", EXPR_OK}, {3, nullptr, EXPR_E_RANGE}},
                        EXPR_STYLE_NAME, false);
  ExprTest::expectTexts(e, a, {{1, "Green", EXPR_OK}, {2, "RED-ALT", EXPR_OK}}, EXPR_STYLE_ALTERNATIVE, false);
  ExprTest::expectTexts(e, a, {{0, "B", EXPR_OK}, {2, "Red", EXPR_OK}}, EXPR_STYLE_SHORT, false);
  ExprTest::expectTexts(e, a, {{0, nullptr, EXPR_E_UNSUPPORTED}}, 3, false);

  // A value given as a text in another case names its entry.
  char buffer[16];
  unsigned length = 0;
  EXPECT_EQ(EXPR_OK, e.toText(buffer, &length, sizeof buffer, HVariant("blue", 4), a, EXPR_STYLE_SHORT));
  EXPECT_STREQ("B", buffer);
  // An unknown text is reported as EXPR_E_VALUE, whereas the number 3 above, past the last row,
  // gives EXPR_E_RANGE.
  EXPECT_EQ(EXPR_E_VALUE, e.toText(buffer, &length, sizeof buffer, HVariant("Purple", 6), a, 1));
  EXPECT_EQ(EXPR_E_BUFFER, e.toText(buffer, &length, 5, value(1), a, 1));  // "Green" needs 6 bytes
  EXPECT_EQ(EXPR_E_BUFFER, e.toText(nullptr, &length, 5, value(1), a, 1));

  // A text is looked up in all three columns without regard to case, but it must match completely:
  // the prefix "Gree" is refused.
  ExprTest::expectParses(e, a,
                         {{"GREEN", 1, EXPR_OK}, {"red-alt", 2, EXPR_OK}, {"b", 0, EXPR_OK}, {"Gree", 0, EXPR_E_VALUE},
                          {"", 0, EXPR_E_VALUE}});
  HVariant out;
  EXPECT_EQ(EXPR_E_VALUE, e.fromText(out, nullptr, 3, a));
}

TEST(StringTableExpression, StepAndPositionDeliverAlternativeText)
{
  const StringTableExpression e(kRows, 3);
  const auto a = attrs(0, 2);
  HVariant out;
  // The speed of 10 does not multiply the step; otherwise the result would be the last row and not
  // row 1.
  EXPECT_EQ(EXPR_OK, e.stepValue(out, value(0), a, 1, 10, EXPR_TABLE_NORMAL));
  ASSERT_EQ(HVariant::String, out.getType());
  EXPECT_STREQ("Green", out.toString());  // no alternative: the name
  // Stepping also accepts a text as its start. Row 1 plus 5 stops at the last row, and 2 minus 9
  // below stops at row 0; there is no wrapping round.
  EXPECT_EQ(EXPR_OK, e.stepValue(out, HVariant("green", 5), a, 5, 1, EXPR_TABLE_NORMAL));
  EXPECT_STREQ("RED-ALT", out.toString());
  EXPECT_EQ(EXPR_OK, e.stepValue(out, value(2), a, -9, 1, EXPR_TABLE_NORMAL));
  EXPECT_STREQ("BLU", out.toString());

  EXPECT_EQ(30u, ExprTest::valueToPosition(e, 0, a));
  EXPECT_EQ(180u, ExprTest::valueToPosition(e, 1, a));
  EXPECT_EQ(330u, ExprTest::valueToPosition(e, 2, a));
  EXPECT_EQ(330u, ExprTest::valueToPosition(e, 9, a));
  unsigned position = 200;
  // Three rows leave two gaps of 150 units. Position 200 is (200 - 30) / 150 = 1.13 rows from the
  // start and is rounded to row 1.
  EXPECT_EQ(EXPR_OK, e.positionToValue(out, &position, a));
  EXPECT_STREQ("Green", out.toString());
  position = 5;
  EXPECT_EQ(EXPR_OK, e.positionToValue(out, &position, a));
  EXPECT_STREQ("BLU", out.toString());

  unsigned index = 0;
  // Five stops have four gaps over two row steps, so row 1 is stop 1 * 4 / 2 = 2. Backwards, stop
  // 3 is 3 * 2 / 4 = 1.5. Unlike stepping and positions, indexToValue is read here as a number.
  EXPECT_EQ(EXPR_OK, e.valueToIndex(&index, 5, value(1), a));
  EXPECT_EQ(2u, index);
  EXPECT_EQ(EXPR_OK, e.valueToIndex(&index, 5, value(7), a));
  EXPECT_EQ(4u, index);
  index = 3;
  EXPECT_EQ(EXPR_OK, e.indexToValue(out, &index, 5, a));
  EXPECT_EQ(2, out.toInt());  // 1.5 rounds up
  EXPECT_EQ(EXPR_E_VALUE, e.indexToValue(out, &index, 1, a));
  EXPECT_EQ(3u, e.getStepCount(a, EXPR_TABLE_FINE));
}

TEST(StringTableExpression, TableAccess)
{
  const StringTableExpression e(kRows, 3);
  unsigned entries = 0, longest = 0;
  EXPECT_EQ(EXPR_OK, e.getTableSize(&entries, &longest, EXPR_STYLE_ALTERNATIVE));
  EXPECT_EQ(3u, entries);
  // The longest length leaves out the terminator and counts the texts after fallback, which is why
  // "Red" decides the short style.
  EXPECT_EQ(7u, longest);  // "RED-ALT"
  EXPECT_EQ(EXPR_OK, e.getTableSize(&entries, &longest, EXPR_STYLE_SHORT));
  EXPECT_EQ(3u, longest);  // "Red"
  EXPECT_EQ(EXPR_E_UNSUPPORTED, e.getTableSize(&entries, &longest, 8));

  // Eight bytes hold "RED-ALT" and its terminator exactly, so a size of 7 must fail.
  char text[8];
  unsigned length = 0;
  EXPECT_EQ(EXPR_OK, e.getTableText(text, &length, sizeof text, 2, EXPR_STYLE_ALTERNATIVE));
  EXPECT_STREQ("RED-ALT", text);
  EXPECT_EQ(7u, length);
  EXPECT_EQ(EXPR_E_BUFFER, e.getTableText(text, &length, 7, 2, EXPR_STYLE_ALTERNATIVE));
  EXPECT_EQ(EXPR_E_RANGE, e.getTableText(text, &length, sizeof text, 3, EXPR_STYLE_NAME));

  // Every row within the parameter's range maps, the last one included.
  const auto a = attrs(0, 2);
  HVariant out;
  for (unsigned entry = 0; entry < 3; ++entry) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(EXPR_OK, e.tableIndexToValue(out, entry, a));
    EXPECT_EQ(static_cast<std::int32_t>(entry), out.toInt());
    // Starts at a number that is no row, so a call that returns EXPR_OK without writing is
    // noticed.
    unsigned back = 9;
    EXPECT_EQ(EXPR_OK, e.valueToTableIndex(&back, value(entry), a));
    EXPECT_EQ(entry, back);
  }
  // Both limits apply: row 3 fits the range 0 to 5 but not the table, and row 0 is in the table
  // but below the minimum of 1.
  EXPECT_EQ(EXPR_E_RANGE, e.tableIndexToValue(out, 3, attrs(0, 5)));
  EXPECT_EQ(EXPR_E_RANGE, e.tableIndexToValue(out, 0, attrs(1, 2)));
  unsigned entry = 0;
  EXPECT_EQ(EXPR_OK, e.valueToTableIndex(&entry, HVariant("red", 3), a));
  EXPECT_EQ(2u, entry);
}

TEST(StringTableExpression, EmptyTable)
{
  // The null pointer decides, not the count of 4. Lookup and size query report the missing table
  // with different codes.
  const StringTableExpression e(nullptr, 4);
  EXPECT_FALSE(e.hasTable());
  unsigned entry = 0;
  EXPECT_EQ(EXPR_E_NO_TABLE, e.findEntry(&entry, "x"));
  unsigned entries = 0;
  EXPECT_EQ(EXPR_E_UNSUPPORTED, e.getTableSize(&entries, nullptr, 1));
}

} // namespace
