/*
 * Checks DefaultExpression operation by operation, then the ExpressionCollection registry and the
 * standard set of 46 expressions. The expected numbers pin down the arithmetic: snapping to the
 * step grid, acceleration, decimal scaling, and the mapping between values, positions and stops.
 * Many outputs are filled with a nonzero value before a call, so that a failing call is also shown
 * to reset them. The tests share no state; the helpers in ExprTest build values and attributes and
 * run the tables of expected results.
 */
#include "expr_DefaultExpression.h"
#include "expr_ExpressionCollection.h"
#include "expr_StandardSet.h"
#include "expr_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace Expression;
using ExprTest::attrs;
using ExprTest::value;

// The grid consists of multiples of the step counted from 0, not from the minimum. The result code
// depends on the input alone: 9 in the range 1..9 with step 10 has 10 as its nearest grid value,
// is held at 9 and still gives EXPR_OK.
TEST(DefaultExpression, AdjustSnapsToGridAnchoredAtZero)
{
  const DefaultExpression e;
  const struct {
    int minimum, maximum, step, in, out;
    HResult result;
  } rows[] = {
      {-1000, 1000, 10, -15, -10, EXPR_OK},  // a tie goes to the upper neighbour
      {-1000, 1000, 10, -16, -20, EXPR_OK},
      {-1000, 1000, 10, 14, 10, EXPR_OK},
      {-1000, 1000, 10, 15, 20, EXPR_OK},
      {-1000, 1000, 10, -20, -20, EXPR_OK},
      {-1000, 1000, -10, 26, 30, EXPR_OK},  // the step's sign does not matter
      {-1000, 1000, 0, 7, 7, EXPR_OK},      // step 0 counts as 1
      {3, 100, 10, 4, 3, EXPR_OK},          // the lower neighbour 0 is replaced by the minimum
      {3, 100, 10, 97, 100, EXPR_OK},
      {-1000, 1000, 10, -1001, -1000, EXPR_E_RANGE},  // range ends: clamped and still delivered
      {-1000, 1000, 10, 5000, 1000, EXPR_E_RANGE},
      {-1000, 1000, 10, -1000, -1000, EXPR_OK},
      {-1000, 1000, 10, 1000, 1000, EXPR_OK},
      {1, 9, 10, 9, 9, EXPR_OK},  // a range narrower than a step never leaves it
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.in) + " step " + std::to_string(row.step));
    HVariant out;
    // out is compared in the failing rows too, because an input outside the range still delivers
    // the nearest end.
    EXPECT_EQ(row.result, e.adjustValue(out, value(row.in), attrs(row.minimum, row.maximum, row.step), EXPR_TABLE_NORMAL));
    EXPECT_EQ(row.out, out.toInt());
  }
}

// The factor depends on the number of steps in the range as well as on the speed. Speeds below 1
// act like 1 and speeds above 10 like 10.
TEST(DefaultExpression, AccelerationTable)
{
  const DefaultExpression e;
  const auto thousand = attrs(0, 1000);
  EXPECT_EQ(1000u, e.getStepCount(thousand, EXPR_TABLE_NORMAL));
  const struct {
    int speed;
    unsigned factor;
  } rows[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {5, 4}, {10, 83}, {99, 83}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.speed);
    EXPECT_EQ(row.factor, e.getAccelerationFactor(thousand, row.speed, EXPR_TABLE_NORMAL));
  }
  // 0..100 with step 10 has only 10 steps, and such a short range is not accelerated at any speed.
  for (int speed = 1; speed <= 10; ++speed)
    EXPECT_EQ(1u, e.getAccelerationFactor(attrs(0, 100, 10), speed, EXPR_TABLE_NORMAL));
  // Step counts: a negative count is made positive, 0 counts as 1.
  EXPECT_EQ(100u, e.getStepCount(attrs(0, 1000, -10), EXPR_TABLE_NORMAL));
  EXPECT_EQ(1u, e.getStepCount(attrs(5, 5), EXPR_TABLE_NORMAL));
}

// The movement is delta times the acceleration factor times the step: -2 at speed 10 over 1000
// steps moves by 2 * 83 = 166, from 500 to 334.
TEST(DefaultExpression, StepValueUsesAccelerationAndClamps)
{
  const DefaultExpression e;
  const auto a = attrs(0, 1000);
  EXPECT_EQ(501, ExprTest::step(e, 500, a, 1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(500 - 2 * 83, ExprTest::step(e, 500, a, -2, EXPR_TABLE_NORMAL, 10));
  HResult r = EXPR_OK;
  // 990 + 5 * 83 = 1405 lies above the maximum, so the step ends at 1000 and reports EXPR_E_RANGE.
  EXPECT_EQ(1000, ExprTest::step(e, 990, a, 5, EXPR_TABLE_NORMAL, 10, &r));
  EXPECT_EQ(EXPR_E_RANGE, r);
  EXPECT_EQ(0, ExprTest::step(e, 10, attrs(0, 1000, 10), -1, EXPR_TABLE_NORMAL));
}

TEST(DefaultExpression, ToText)
{
  const DefaultExpression e;
  // The scaling sets the decimals: 100 gives two, 1000 gives three and 1 gives none. A value
  // outside the range is refused here, not clamped as in adjustValue.
  ExprTest::expectTexts(e, attrs(-5000, 5000, 1, 100),
                        {{-1234, "-12.34", EXPR_OK}, {0, "0.00", EXPR_OK}, {5000, "50.00", EXPR_OK},
                         {5001, nullptr, EXPR_E_RANGE}, {-5001, nullptr, EXPR_E_RANGE}});
  ExprTest::expectTexts(e, attrs(-100, 100, 1, 1), {{-7, "-7", EXPR_OK}});
  ExprTest::expectTexts(e, attrs(0, 100000, 1, 1000), {{1500, "1.500", EXPR_OK}});

  auto withUnit = attrs(-100, 100, 1, 10);
  // The unit is copied without a terminator; unitLength tells how many characters count.
  std::memcpy(withUnit.unit, "dB", 2);
  withUnit.unitLength = 2;
  ExprTest::expectTexts(e, withUnit, {{25, "2.5dB", EXPR_OK}}, EXPR_TEXT_APPEND_UNIT);
  ExprTest::expectTexts(e, withUnit, {{25, "2.5", EXPR_OK}});

  // Text and unit must fit together.
  auto longUnit = withUnit;
  std::memcpy(longUnit.unit, "abcdefghijkl", 12);
  longUnit.unitLength = 12;
  char small[17];
  unsigned length = 0;
  // "-9.9" and the unit take 4 + 12 characters and the terminator one more, so 16 bytes are one
  // too few and 17 just suffice.
  EXPECT_EQ(EXPR_E_BUFFER, e.toText(small, &length, 16, value(-99), longUnit, EXPR_TEXT_APPEND_UNIT));
  EXPECT_EQ(EXPR_OK, e.toText(small, &length, sizeof small, value(-99), longUnit, EXPR_TEXT_APPEND_UNIT));
  EXPECT_STREQ("-9.9abcdefghijkl", small);
  // The length reported here includes the terminator, unlike the one StringTableExpression::toText
  // reports.
  EXPECT_EQ(17u, length);
  EXPECT_EQ(EXPR_E_BUFFER, e.toText(nullptr, &length, 20, value(1), withUnit, 0));

  // A text value is copied; a binary value is refused.
  char buffer[32];
  // The range -1..1 plays no part for a text value.
  EXPECT_EQ(EXPR_OK, e.toText(buffer, &length, sizeof buffer, HVariant("hello", 5), attrs(-1, 1), 0));
  EXPECT_STREQ("hello", buffer);
  const std::uint8_t bytes[] = {1, 2};
  EXPECT_EQ(EXPR_E_RANGE, e.toText(buffer, &length, sizeof buffer, HVariant(bytes, 2u), attrs(-1, 1), 0));

  unsigned textLength = 0;
  EXPECT_EQ(EXPR_OK, e.getTextLength(&textLength, value(-1234), attrs(-5000, 5000, 1, 100), 0));
  // Six characters of "-12.34" and the terminator.
  EXPECT_EQ(7u, textLength);
}

// The text is a decimal number: "2.5" with scaling 10 is 25, not 2 * 10.
TEST(DefaultExpression, FromTextReadsDecimalsAndRounds)
{
  const DefaultExpression e;
  // The number is multiplied by the scaling, rounded and then limited to the range: "500" becomes
  // 5000, which is delivered as 1000 with EXPR_E_RANGE.
  ExprTest::expectParses(e, attrs(-1000, 1000, 1, 10),
                         {{"2.5", 25, EXPR_OK},
                          {"-2.5", -25, EXPR_OK},
                          {"  +3.25", 33, EXPR_OK},  // 32.5 rounds away from zero
                          {"-0.04", 0, EXPR_OK},
                          {"12abc", 120, EXPR_OK},  // anything after the number is ignored
                          {"abc", 0, EXPR_OK},      // no digits read 0
                          {"500", 1000, EXPR_E_RANGE}});
  // With step 10 the scaled number is also snapped: 14 goes down to 10, and 15 is a tie and goes
  // up to 20.
  ExprTest::expectParses(e, attrs(-1000, 1000, 10, 10), {{"1.4", 10, EXPR_OK}, {"1.5", 20, EXPR_OK}});
  HVariant out;
  EXPECT_EQ(EXPR_E_VALUE, e.fromText(out, nullptr, 3, attrs(0, 10)));
  // At most textLength characters are read.
  EXPECT_EQ(EXPR_OK, e.fromText(out, "123", 2, attrs(0, 1000)));
  EXPECT_EQ(12, out.toInt());
}

// Positions run linearly from 30 to 330 over the value range, so 50 of 0..100 lies at 30 + 300 / 2
// = 180.
TEST(DefaultExpression, PositionsAndStops)
{
  const DefaultExpression e(330, 30);  // stored in ascending order
  EXPECT_EQ(30u, e.getPositionLow());
  const auto a = attrs(0, 100);
  EXPECT_EQ(180u, ExprTest::valueToPosition(e, 50, a));
  EXPECT_EQ(30u, ExprTest::valueToPosition(e, 0, a));
  EXPECT_EQ(330u, ExprTest::valueToPosition(e, 100, a));
  unsigned position = 0;
  // Minimum and maximum are equal, which leaves no span to divide by.
  EXPECT_EQ(EXPR_E_VALUE, e.valueToPosition(&position, value(1), attrs(5, 5)));

  // Positions outside 30..330 count as the nearer end.
  EXPECT_EQ(0, ExprTest::positionToValue(e, 29, a));
  EXPECT_EQ(100, ExprTest::positionToValue(e, 331, a));
  EXPECT_EQ(50, ExprTest::positionToValue(e, 180, a));
  EXPECT_EQ(33, ExprTest::positionToValue(e, 130, a));  // truncated, not rounded

  unsigned index = 9;
  // Five stops leave four intervals, so the middle of the range falls on stop 2.
  EXPECT_EQ(EXPR_OK, e.valueToIndex(&index, 5, value(50), a));
  EXPECT_EQ(2u, index);
  EXPECT_EQ(EXPR_E_VALUE, e.valueToIndex(&index, 0, value(50), a));
  EXPECT_EQ(0u, index);
  HVariant out(static_cast<std::int32_t>(7));
  index = 0;
  // A single stop has no interval to spread the range over. The 7 stored beforehand shows that the
  // failing call resets out.
  EXPECT_EQ(EXPR_E_VALUE, e.indexToValue(out, &index, 1, a));
  EXPECT_EQ(0, out.toInt());
  index = 1;
  // Stop 1 of 3 is the middle of -5..0.
  EXPECT_EQ(EXPR_OK, e.indexToValue(out, &index, 3, attrs(-5, 0)));
  EXPECT_EQ(-3, out.toInt());  // -2.5 rounds away from zero
  index = 7;
  // An index beyond the last stop, here 2, is taken as the last one and is not an error.
  EXPECT_EQ(EXPR_OK, e.indexToValue(out, &index, 3, a));
  EXPECT_EQ(100, out.toInt());
}

// Without a table the four table operations fail but still reset their outputs to 0. Segments and
// extra info, in contrast, succeed and deliver zeros.
TEST(DefaultExpression, TableOperationsAreNotSupported)
{
  const DefaultExpression e;
  unsigned entries = 5, longest = 5, entry = 5, length = 5;
  EXPECT_EQ(EXPR_E_UNSUPPORTED, e.getTableSize(&entries, &longest, 1));
  EXPECT_EQ(0u, entries);
  EXPECT_EQ(0u, longest);
  char text[8];
  EXPECT_EQ(EXPR_E_UNSUPPORTED, e.getTableText(text, &length, sizeof text, 0, 1));
  EXPECT_EQ(0u, length);
  HVariant out(static_cast<std::int32_t>(3));
  EXPECT_EQ(EXPR_E_UNSUPPORTED, e.tableIndexToValue(out, 0, attrs(0, 1)));
  EXPECT_EQ(0, out.toInt());
  EXPECT_EQ(EXPR_E_UNSUPPORTED, e.valueToTableIndex(&entry, value(0), attrs(0, 1)));
  EXPECT_EQ(0u, entry);
  int segments[3] = {5, 5, 5};
  EXPECT_EQ(EXPR_OK, e.valueToSegments(segments, 3, value(1)));
  // The combined bits are 0 only if each of the three segments is 0.
  EXPECT_EQ(0, segments[0] | segments[1] | segments[2]);
  std::uint32_t info = 99;
  EXPECT_EQ(EXPR_OK, e.getExtraInfo(&info, value(1)));
  EXPECT_EQ(0u, info);
}

// A refused registration leaves the collection as it was: id 7 still finds the first object, and
// id 8 stays unknown after the null pointer. The expressions are declared before the collection
// and so outlive it.
TEST(ExpressionCollection, FirstRegistrationStays)
{
  DefaultExpression first;
  DefaultExpression second;
  ExpressionCollection c;
  EXPECT_EQ(EXPR_OK, c.addExpression(7, &first));
  EXPECT_EQ(EXPR_E_FAIL, c.addExpression(7, &second));
  EXPECT_EQ(EXPR_E_FAIL, c.addExpression(8, nullptr));
  EXPECT_EQ(&first, c.findExpression(7));
  EXPECT_EQ(nullptr, c.findExpression(8));
  EXPECT_EQ(1u, c.getCount());
  EXPECT_EQ(EXPR_OK, c.clear());
  EXPECT_EQ(0u, c.getCount());
  EXPECT_EQ(nullptr, c.findExpression(7));
}

// The set is indexed by id, 0 to 45. Several ids may share one object, which the comparisons of
// findExpression results establish by address.
TEST(StandardSet, RegistersIdsWithSharedObjects)
{
  ExpressionCollection c;
  ASSERT_EQ(EXPR_OK, addStandardExpressions(c));
  EXPECT_EQ(46u, c.getCount());
  unsigned count = 0;
  const StandardExpression* set = getStandardExpressions(&count);
  ASSERT_EQ(46u, count);
  for (unsigned i = 0; i < count; ++i) {
    EXPECT_EQ(i, set[i].id);
    EXPECT_EQ(set[i].expression, c.findExpression(i));
    EXPECT_NE(nullptr, set[i].expression);
  }
  EXPECT_EQ(c.findExpression(11), c.findExpression(24));
  EXPECT_EQ(c.findExpression(11), c.findExpression(28));
  EXPECT_EQ(c.findExpression(11), c.findExpression(35));
  EXPECT_EQ(c.findExpression(17), c.findExpression(38));
  EXPECT_EQ(c.findExpression(25), c.findExpression(29));
  // Ids 0 and 43 are separate objects, although 43 behaves like the plain expression, as the
  // checks further down show.
  EXPECT_NE(c.findExpression(0), c.findExpression(43));
  EXPECT_EQ(nullptr, getStandardExpression(46));
  // A second registration into the same collection is refused id by id.
  EXPECT_EQ(EXPR_E_FAIL, addStandardExpressions(c));

  // Id 43, a text table without a table, behaves as the plain expression.
  const auto a = attrs(-100, 100, 1, 10);
  ExprTest::expectTexts(*c.findExpression(43), a, {{-15, "-1.5", EXPR_OK}});
  ExprTest::expectParses(*c.findExpression(43), a, {{"2.5", 25, EXPR_OK}});
  // 200 is the span from -100 to 100 in steps of 1; a text table with rows would have its entries
  // to count instead.
  EXPECT_EQ(200u, c.findExpression(43)->getStepCount(a, EXPR_TABLE_NORMAL));

  // These five expressions are fetched through functions of their own; only their existence is
  // checked here.
  for (IExpression* e : {getClassicCompAttackExpression(), getClassicCompRatioExpression(),
                         getClassicCompReleaseExpression(), getDeEsserFrequencyExpression(), getDeEsserQFExpression()})
    EXPECT_NE(nullptr, e);
}

} // namespace
