/*
 * Fills the lookup tables of numeric settings (levels, gains, ratios, Q, pan, frequency, frame
 * times) and the patch point names. The expr functions append single values and evenly spaced runs
 * to an ExprTableBuilder during compilation, the kExpr constants keep the finished builders, and
 * the public tables copy their value arrays. In between, static_asserts compare each builder's
 * fill count with its size. The irregular tables written out by hand bypass that check. Changing
 * the length of a built table means changing the builder size, the assert and the public array
 * type together.
 */
#include "expr_Tables.h"

#include <cstddef>

namespace Expression {

namespace {

// Builds a table from runs at compile time; overrunning N does not compile,
// and every table below checks that it is filled exactly.
template <typename T, std::size_t N>
struct ExprTableBuilder
{
  // Zeroed at the start, so slots that were not filled would read as 0; count tells them apart
  // from real zeros.
  std::array<T, N> values{};
  std::size_t count = 0;

  constexpr ExprTableBuilder& add(long long v)
  {
    // The cast does not report a value that T cannot hold, and the count checks would not notice
    // it either. Entries must fit the element type: -32768 is the lowest std::int16_t, 65535 the
    // highest std::uint16_t.
    values[count++] = static_cast<T>(v);
    return *this;
  }
  constexpr ExprTableBuilder& run(long long from, long long to, long long step)
  {
    // The end is included only when it lies a whole number of steps from the start: run(-2800,
    // -1000, 200) adds 10 values, the last being -1000. step must be positive, and from > to adds
    // nothing.
    for (long long v = from; v <= to; v += step)
      add(v);
    return *this;
  }
};

constexpr auto exprLevelCoarse()
{
  ExprTableBuilder<std::int16_t, 43> b;
  for (long long v : {-32768, -13800, -12000, -10500, -9000, -7000, -6000, -5500, -5000, -4500, -4000, -3500, -3000})
    b.add(v);
  // 13 single values, then 10 in steps of 200 and 20 in steps of 100 make the 43 rows.
  b.run(-2800, -1000, 200).run(-900, 1000, 100);
  return b;
}

constexpr auto exprLevelFine()
{
  ExprTableBuilder<std::int16_t, 1024> b;
  // The steps shrink as the level rises: 1 + 15 + 18 + 190 + 200 rows here and 600 in the next
  // statement give 1024. Each run starts one new step after the previous end, so no value appears
  // twice.
  b.add(-32768).run(-13800, -9600, 300).run(-9500, -7800, 100).run(-7780, -4000, 20).run(-3990, -2000, 10);
  b.run(-1995, 1000, 5);
  return b;
}

constexpr auto exprGain()
{
  ExprTableBuilder<std::int16_t, 121> b;
  b.run(-9600, 2400, 100);
  return b;
}

constexpr auto exprInputLevelCoarse()
{
  ExprTableBuilder<std::int16_t, 27> b;
  // 2 single values, 19 from the run and 6 from the list give 27 rows; the run stops at 0 and the
  // list goes on at 100.
  b.add(-9600).add(-9500).run(-9000, 0, 500);
  for (long long v : {100, 500, 1000, 1500, 2000, 2400})
    b.add(v);
  return b;
}

constexpr auto exprHeadAmpGain()
{
  ExprTableBuilder<std::int16_t, 73> b;
  b.run(-600, 6600, 100);
  return b;
}

constexpr auto exprWeight()
{
  ExprTableBuilder<std::int16_t, 91> b;
  // The first row stands apart from the even grid: -10000, then 90 rows from -2950 in steps of 50.
  b.add(-10000).run(-2950, 1500, 50);
  return b;
}

constexpr auto exprRange()
{
  ExprTableBuilder<std::int16_t, 74> b;
  b.add(-32768).run(-7200, 0, 100);
  return b;
}

constexpr auto exprRatioCoarse()
{
  ExprTableBuilder<std::uint16_t, 61> b;
  // 31 + 5 + 5 + 3 rows here, then 5 + 5 from the wider runs and 7 single values, 61 in all.
  b.run(100, 400, 10).run(420, 500, 20).run(540, 700, 40).add(800).add(900).add(1000);
  b.run(1200, 2000, 200).run(2400, 4000, 400);
  for (long long v : {5000, 6000, 7000, 9000, 15000, 30000, 65535})
    b.add(v);
  return b;
}

constexpr auto exprRatioFine()
{
  ExprTableBuilder<std::uint16_t, 121> b;
  // The same ends as the coarse table, 100 and 65535, with smaller steps between them: 98 rows
  // here, 15 from the next two runs and 8 single values.
  b.run(100, 400, 5).run(410, 500, 10).run(520, 700, 20).run(750, 1000, 50).run(1100, 2000, 100).add(2300);
  b.run(2400, 4000, 200).run(4500, 7000, 500);
  for (long long v : {8000, 9000, 10000, 15000, 20000, 30000, 50000, 65535})
    b.add(v);
  return b;
}

constexpr auto exprPatchPoint()
{
  ExprTableBuilder<std::uint16_t, 14> b;
  b.run(10, 140, 10);
  return b;
}

constexpr auto exprPanCoarse()
{
  ExprTableBuilder<std::int32_t, 27> b;
  // The outer stops 60 and 63 on either side do not fit the step of 5, so they are added singly
  // around the 23 rows of the run.
  b.add(-63).add(-60).run(-55, 55, 5).add(60).add(63);
  return b;
}

constexpr auto exprPanFine()
{
  ExprTableBuilder<std::int32_t, 127> b;
  b.run(-63, 63, 1);
  return b;
}

// R40 preferred numbers from 20.0 Hz to 20 kHz in 0.1 Hz.
constexpr auto exprFrequency()
{
  constexpr long long r40[] = {100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180, 190, 200, 212,
                               224, 236, 250, 265, 280, 300, 315, 335, 355, 375, 400, 425, 450, 475,
                               500, 530, 560, 600, 630, 670, 710, 750, 800, 850, 900, 950};
  ExprTableBuilder<std::uint32_t, 121> b;
  for (long long decade = 1; decade <= 1000; decade *= 10) {
    for (long long v : r40) {
      const long long x = v * decade;
      // Cuts the four decades to the range 200..200000: 28 values remain of the first (from 200),
      // 40 each of the next two and 13 of the last (100000 to 200000), together 121.
      if (x >= 200 && x <= 200000)
        b.add(x);
    }
  }
  return b;
}

// Frames of one second: k * period + offsets for each whole period, then one
// second itself.
template <std::size_t N>
constexpr auto exprFrames(long long period, long long periods, long long second, long long third)
{
  // N has to be 3 * periods + 1: three frames per period and the closing second. With 10 periods
  // that is 31, with 8 it is 25.
  ExprTableBuilder<std::uint32_t, N> b;
  for (long long k = 0; k < periods; ++k)
    b.add(k * period).add(k * period + second).add(k * period + third);
  b.add(1000000);
  return b;
}

constexpr auto exprFrames25()
{
  ExprTableBuilder<std::uint32_t, 26> b;
  b.run(0, 1000000, 40000);
  return b;
}

constexpr auto kExprLevelCoarse = exprLevelCoarse();
constexpr auto kExprLevelFine = exprLevelFine();
constexpr auto kExprGain = exprGain();
constexpr auto kExprInputLevelCoarse = exprInputLevelCoarse();
constexpr auto kExprHeadAmpGain = exprHeadAmpGain();
constexpr auto kExprWeight = exprWeight();
constexpr auto kExprRange = exprRange();
constexpr auto kExprRatioCoarse = exprRatioCoarse();
constexpr auto kExprRatioFine = exprRatioFine();
constexpr auto kExprPatchPoint = exprPatchPoint();
constexpr auto kExprPanCoarse = exprPanCoarse();
constexpr auto kExprPanFine = exprPanFine();
constexpr auto kExprFrequency = exprFrequency();
constexpr auto kExprFrames30 = exprFrames<31>(100000, 10, 33340, 66660);
// Ten periods of 100100 would end at 1001000, but the closing row stays at 1000000. The last
// interval therefore runs from 967640 to 1000000 and is shorter than the others.
constexpr auto kExprFrames2997 = exprFrames<31>(100100, 10, 33360, 66740);
constexpr auto kExprFrames24 = exprFrames<25>(125000, 8, 41660, 83340);
constexpr auto kExprFrames25 = exprFrames25();

// Overruns already fail inside add; these checks catch the opposite case, a builder filled too
// short, which would leave trailing zeros in the table. They check the number of rows, not their
// values.
static_assert(kExprLevelCoarse.count == 43 && kExprLevelFine.count == 1024 && kExprGain.count == 121);
static_assert(kExprInputLevelCoarse.count == 27 && kExprHeadAmpGain.count == 73 && kExprWeight.count == 91);
static_assert(kExprRange.count == 74 && kExprRatioCoarse.count == 61 && kExprRatioFine.count == 121);
static_assert(kExprPatchPoint.count == 14 && kExprPanCoarse.count == 27 && kExprPanFine.count == 127);
static_assert(kExprFrequency.count == 121 && kExprFrames30.count == 31 && kExprFrames2997.count == 31);
static_assert(kExprFrames24.count == 25 && kExprFrames25.count == 26);

} // namespace

// The copies come from constexpr objects, so the tables are initialised as constants and can be
// read by constructors of static objects in other source files.
const std::array<std::int16_t, 43> kLevelCoarseTable = kExprLevelCoarse.values;
const std::array<std::int16_t, 1024> kLevelFineTable = kExprLevelFine.values;
const std::array<std::int16_t, 121> kGainTable = kExprGain.values;
const std::array<std::int16_t, 27> kInputLevelCoarseTable = kExprInputLevelCoarse.values;
const std::array<std::int16_t, 73> kHeadAmpGainTable = kExprHeadAmpGain.values;
const std::array<std::int16_t, 91> kWeightTable = kExprWeight.values;
const std::array<std::int16_t, 74> kRangeTable = kExprRange.values;
// Written out by hand, so no count is checked: an initialiser list with too few values still
// compiles and leaves zeros at the end.
const std::array<std::uint16_t, 16> kRatioPMTable = {{10, 11, 13, 15, 17, 20, 25, 30, 35, 40, 50, 60, 80, 100, 200, 255}};
const std::array<std::uint16_t, 61> kRatioCoarseTable = kExprRatioCoarse.values;
const std::array<std::uint16_t, 121> kRatioFineTable = kExprRatioFine.values;
const std::array<std::uint16_t, 35> kDeEsserQTable = {{50,  56,  63,  70,  80,  90,   100,  110,  120,
                                                       140, 160, 180, 200, 220, 250,  280,  320,  350,
                                                       400, 450, 500, 560, 630, 700,  800,  900,  1000,
                                                       1100, 1250, 1400, 1600, 1800, 2000, 2200, 2500}};
const std::array<std::uint16_t, 45> kEqualiserQTable = {
    {100,  110,  125,  140,  160,  180,  200,  220,  250,  280,  320,  350,  400,  450,  500,
     560,  630,  700,  800,  900,  1000, 1100, 1250, 1400, 1600, 1800, 2000, 2200, 2500, 2800,
     3200, 3500, 4000, 4500, 5000, 5600, 6300, 7000, 8000, 9000, 10000, 11000, 12500, 14000, 16000}};
const std::array<std::uint16_t, 4> kSlopeTable = {{6, 12, 18, 24}};
const std::array<std::uint16_t, 14> kPatchPointTable = kExprPatchPoint.values;
const std::array<std::int32_t, 27> kPanCoarseTable = kExprPanCoarse.values;
const std::array<std::int32_t, 127> kPanFineTable = kExprPanFine.values;
const std::array<std::uint32_t, 121> kFrequencyTable = kExprFrequency.values;

const std::array<std::uint32_t, 31> kFrames30Table = kExprFrames30.values;
const std::array<std::uint32_t, 31> kFrames2997Table = kExprFrames2997.values;
const std::array<std::uint32_t, 26> kFrames25Table = kExprFrames25.values;
const std::array<std::uint32_t, 25> kFrames24Table = kExprFrames24.values;

// "Post ON" stands at both index 10 and index 11, so this text alone does not determine an index.
const std::array<const char*, 14> kPatchPointNames = {{"Pre HA", "Pre DG", "Pre HPF", "Pre LPF", "Pre EQ",
                                                       "Pre Dynamics 1", "Pre Dynamics 2", "Pre Delay", "Pre DCA",
                                                       "Pre Fader", "Post ON", "Post ON", "Post Pan L",
                                                       "Post Pan R"}};

#include "expr_DerivedTables.inc"

} // namespace Expression
