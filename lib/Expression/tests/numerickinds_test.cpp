/*
 * Pins down how the numeric expression kinds turn stored integers into text, positions and steps,
 * and back. The value tables come first, because many kinds snap and step along them. A test then
 * builds one expression with an attribute record of range, step and scaling and runs rows through
 * the shared helpers; with scaling 100, for instance, -2000 reads -20.00. The frame delay kind
 * keeps its frame rate in static state, so its test uses a fixture that resets the rate
 * afterwards.
 */
#include "expr_NumericKinds.h"
#include "expr_Tables.h"
#include "expr_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Expression;
using ExprTest::attrs;
using ExprTest::expectParses;
using ExprTest::expectTexts;
using ExprTest::value;

// A minus sign and the three UTF-8 bytes of the infinity sign, so toText must report a length of 5
// with the terminator.
const char* const kMinusInfinity = "-\xE2\x88\x9E";

// ------------------------------------------------------------------ tables

template <typename T, std::size_t N>
void expectAscending(const std::array<T, N>& table, const char* name)
{
  SCOPED_TRACE(name);
  // A repeated entry fails as well as a falling one, since a step between two equal neighbours
  // would change nothing. ASSERT leaves only this helper, so the caller still checks its remaining
  // tables.
  for (std::size_t i = 1; i < N; ++i)
    ASSERT_LT(table[i - 1], table[i]) << "at " << i;
}

// Result i is the step from entry i to entry i + 1, so there is one fewer than there are entries.
// Widening to signed 64 bits before subtracting keeps unsigned tables from wrapping.
template <typename T, std::size_t N>
std::vector<long long> stepsOf(const std::array<T, N>& table)
{
  std::vector<long long> steps;
  for (std::size_t i = 1; i < N; ++i)
    steps.push_back(static_cast<long long>(table[i]) - table[i - 1]);
  return steps;
}

TEST(ExpressionTables, FixedTablesAsListed)
{
  expectAscending(kLevelCoarseTable, "level coarse");
  expectAscending(kLevelFineTable, "level fine");
  expectAscending(kGainTable, "gain");
  expectAscending(kInputLevelCoarseTable, "input level");
  expectAscending(kHeadAmpGainTable, "head amp");
  expectAscending(kWeightTable, "weight");
  expectAscending(kRangeTable, "range");
  expectAscending(kRatioPMTable, "ratio PM");
  expectAscending(kRatioCoarseTable, "ratio coarse");
  expectAscending(kRatioFineTable, "ratio fine");
  expectAscending(kDeEsserQTable, "de-esser Q");
  expectAscending(kEqualiserQTable, "equaliser Q");
  expectAscending(kPanCoarseTable, "pan coarse");
  expectAscending(kPanFineTable, "pan fine");
  expectAscending(kFrequencyTable, "frequency");
  expectAscending(kFrames30Table, "frames 30");
  expectAscending(kFrames2997Table, "frames 29.97");
  expectAscending(kFrames25Table, "frames 25");
  expectAscending(kFrames24Table, "frames 24");

  // Entries are picked at the ends and around changes of step, where a shifted table would show.
  // In level fine the listed entries fit steps of 300, 100, 20, 10 and 5: from -1995 at entry 424,
  // 599 steps of 5 reach 1000 at entry 1023.
  const struct {
    const char* name;
    // One wide signed type for all the tables, so that comparing an unsigned entry with a negative
    // number cannot go wrong.
    long long actual, expected;
  } rows[] = {
      {"level coarse 0", kLevelCoarseTable[0], -32768},   {"level coarse 12", kLevelCoarseTable[12], -3000},
      {"level coarse 13", kLevelCoarseTable[13], -2800},  {"level coarse 22", kLevelCoarseTable[22], -1000},
      {"level coarse 23", kLevelCoarseTable[23], -900},   {"level coarse 32", kLevelCoarseTable[32], 0},
      {"level coarse 42", kLevelCoarseTable[42], 1000},   {"level fine 0", kLevelFineTable[0], -32768},
      {"level fine 1", kLevelFineTable[1], -13800},       {"level fine 15", kLevelFineTable[15], -9600},
      {"level fine 16", kLevelFineTable[16], -9500},      {"level fine 33", kLevelFineTable[33], -7800},
      {"level fine 34", kLevelFineTable[34], -7780},      {"level fine 223", kLevelFineTable[223], -4000},
      {"level fine 224", kLevelFineTable[224], -3990},    {"level fine 423", kLevelFineTable[423], -2000},
      {"level fine 424", kLevelFineTable[424], -1995},    {"level fine 1023", kLevelFineTable[1023], 1000},
      {"gain 0", kGainTable[0], -9600},                   {"gain 120", kGainTable[120], 2400},
      {"input 1", kInputLevelCoarseTable[1], -9500},      {"input 2", kInputLevelCoarseTable[2], -9000},
      {"input 20", kInputLevelCoarseTable[20], 0},        {"input 21", kInputLevelCoarseTable[21], 100},
      {"input 26", kInputLevelCoarseTable[26], 2400},     {"head amp 0", kHeadAmpGainTable[0], -600},
      {"head amp 72", kHeadAmpGainTable[72], 6600},       {"weight 0", kWeightTable[0], -10000},
      {"weight 1", kWeightTable[1], -2950},               {"weight 90", kWeightTable[90], 1500},
      {"range 0", kRangeTable[0], -32768},                {"range 1", kRangeTable[1], -7200},
      {"range 73", kRangeTable[73], 0},                   {"ratio PM 2", kRatioPMTable[2], 13},
      {"ratio PM 15", kRatioPMTable[15], 255},            {"ratio coarse 30", kRatioCoarseTable[30], 400},
      {"ratio coarse 31", kRatioCoarseTable[31], 420},    {"ratio coarse 36", kRatioCoarseTable[36], 540},
      {"ratio coarse 41", kRatioCoarseTable[41], 800},    {"ratio coarse 44", kRatioCoarseTable[44], 1200},
      {"ratio coarse 49", kRatioCoarseTable[49], 2400},   {"ratio coarse 54", kRatioCoarseTable[54], 5000},
      {"ratio coarse 59", kRatioCoarseTable[59], 30000},  {"ratio coarse 60", kRatioCoarseTable[60], 65535},
      {"ratio fine 60", kRatioFineTable[60], 400},        {"ratio fine 61", kRatioFineTable[61], 410},
      {"ratio fine 71", kRatioFineTable[71], 520},        {"ratio fine 81", kRatioFineTable[81], 750},
      {"ratio fine 87", kRatioFineTable[87], 1100},       {"ratio fine 97", kRatioFineTable[97], 2300},
      {"ratio fine 98", kRatioFineTable[98], 2400},       {"ratio fine 107", kRatioFineTable[107], 4500},
      {"ratio fine 113", kRatioFineTable[113], 8000},     {"ratio fine 120", kRatioFineTable[120], 65535},
      {"de-esser Q 0", kDeEsserQTable[0], 50},            {"de-esser Q 34", kDeEsserQTable[34], 2500},
      {"equaliser Q 0", kEqualiserQTable[0], 100},        {"equaliser Q 44", kEqualiserQTable[44], 16000},
      {"slope 3", kSlopeTable[3], 24},                    {"patch 13", kPatchPointTable[13], 140},
      {"pan coarse 1", kPanCoarseTable[1], -60},          {"pan coarse 2", kPanCoarseTable[2], -55},
      {"pan coarse 25", kPanCoarseTable[25], 60},         {"pan coarse 26", kPanCoarseTable[26], 63},
      {"pan fine 0", kPanFineTable[0], -63},              {"pan fine 126", kPanFineTable[126], 63},
      {"frequency 0", kFrequencyTable[0], 200},           {"frequency 1", kFrequencyTable[1], 212},
      {"frequency 28", kFrequencyTable[28], 1000},        {"frequency 68", kFrequencyTable[68], 10000},
      {"frequency 119", kFrequencyTable[119], 190000},    {"frequency 120", kFrequencyTable[120], 200000},
      {"frames 30 1", kFrames30Table[1], 33340},          {"frames 30 2", kFrames30Table[2], 66660},
      {"frames 30 29", kFrames30Table[29], 966660},       {"frames 30 30", kFrames30Table[30], 1000000},
      {"frames 29.97 4", kFrames2997Table[4], 133460},    {"frames 29.97 29", kFrames2997Table[29], 967640},
      {"frames 25 1", kFrames25Table[1], 40000},          {"frames 25 25", kFrames25Table[25], 1000000},
      {"frames 24 1", kFrames24Table[1], 41660},          {"frames 24 23", kFrames24Table[23], 958340},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.expected, row.actual) << row.name;
}

TEST(ExpressionTables, DerivedTablesKeepTheirRules)
{
  expectAscending(kAttackClassicTable, "attack");
  expectAscending(kReleaseClassicTable, "release");
  expectAscending(kDecayTable, "decay");
  expectAscending(kHoldTable, "hold");
  expectAscending(kDeEsserFrequencyTable, "de-esser frequency");
  expectAscending(kFeetTable, "feet");
  expectAscending(kMetreTable, "metre");

  // Attack and release: bounds, first and last step, steps never shrink.
  for (const auto& [name, steps, first, last, firstStep, lastStep] :
       {std::make_tuple("attack", stepsOf(kAttackClassicTable), (long long)kAttackClassicTable.front(),
                        (long long)kAttackClassicTable.back(), 1LL, 2360LL),
        std::make_tuple("release", stepsOf(kReleaseClassicTable), (long long)kReleaseClassicTable.front(),
                        (long long)kReleaseClassicTable.back(), 1LL, 168LL)}) {
    SCOPED_TRACE(name);
    // Attack starts 10, 11 and ends 77640, 80000, so its steps grow from 1 to 2360; release starts
    // 62, 63 and ends 9822, 9990.
    EXPECT_EQ(firstStep, steps.front());
    EXPECT_EQ(lastStep, steps.back());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    (void)first;
    (void)last;
  }
  EXPECT_EQ(10u, kAttackClassicTable.front());
  EXPECT_EQ(80000u, kAttackClassicTable.back());
  EXPECT_EQ(62u, kReleaseClassicTable.front());
  EXPECT_EQ(9990u, kReleaseClassicTable.back());
  EXPECT_EQ(3340u, kDecayTable.front());
  EXPECT_EQ(42700000u, kDecayTable.back());
  EXPECT_EQ(20u, kHoldTable.front());
  EXPECT_EQ(1960000u, kHoldTable.back());

  // The first steps are uneven (180, 320, 160, 340), so these entries are compared one by one
  // instead of by a rule.
  const std::uint32_t deEsserStart[] = {8000, 8180, 8500, 8660, 9000, 9170, 9500, 9720, 10000};
  EXPECT_TRUE(std::equal(std::begin(deEsserStart), std::end(deEsserStart), kDeEsserFrequencyTable.begin()));
  EXPECT_EQ(160000u, kDeEsserFrequencyTable.back());

  // Feet: steps of 4420 or 4440 (5 feet of sound travel), the last 2020.
  const auto feet = stepsOf(kFeetTable);
  EXPECT_EQ(0u, kFeetTable.front());
  EXPECT_EQ(1000000u, kFeetTable.back());
  EXPECT_EQ(2020, feet.back());
  // The bound i + 1 leaves out the last step, which is shorter so that the table ends exactly at
  // 1000000.
  for (std::size_t i = 0; i + 1 < feet.size(); ++i)
    EXPECT_TRUE(feet[i] == 4420 || feet[i] == 4440) << i << ": " << feet[i];

  // Metre: steps of 5820, every 22nd or 23rd 5840, the last 4640.
  const auto metre = stepsOf(kMetreTable);
  EXPECT_EQ(1000000u, kMetreTable.back());
  EXPECT_EQ(4640, metre.back());
  // The pattern comes from rounding: 100 metres parse as 291044 further down, so 2 metres take
  // 5820.88, while the entries are multiples of 20. The 0.88 lost per step adds up to 20 after
  // about 22.7 steps, hence a longer step every 22 or 23.
  std::vector<std::size_t> longSteps;
  for (std::size_t i = 0; i + 1 < metre.size(); ++i) {
    EXPECT_TRUE(metre[i] == 5820 || metre[i] == 5840) << i;
    if (metre[i] == 5840)
      longSteps.push_back(i);
  }
  // With fewer than two long steps the gap loop below would check nothing and pass.
  ASSERT_GE(longSteps.size(), 2u);
  for (std::size_t i = 1; i < longSteps.size(); ++i) {
    const std::size_t gap = longSteps[i] - longSteps[i - 1];
    EXPECT_TRUE(gap == 22 || gap == 23) << gap;
  }
}

// ------------------------------------------------------------------ levels and gains

TEST(LevelExpression, TextsPositionsAndValues)
{
  const LevelExpression e;
  const auto a = attrs(-32768, 1000, 5, 100);
  // From -10000 downward one decimal replaces two: -9999 reads -99.99, but -10000 reads -100.0.
  expectTexts(e, a,
              {{-32768, kMinusInfinity, EXPR_OK},
               {-9999, "-99.99", EXPR_OK},
               {-10000, "-100.0", EXPR_OK},
               {-13800, "-138.0", EXPR_OK},
               {-2000, "-20.00", EXPR_OK},
               {0, "0.00", EXPR_OK},
               {1000, "10.00", EXPR_OK}});
  // The scale is uneven: 0 to 1000 takes 60 positions, but -6000 to -4000 only 40 for twice the
  // span. Position 30 holds minus infinity and very low values, and 5000 is held at the top, 330.
  const struct {
    int v;
    unsigned position;
  } positions[] = {{-32768, 30}, {-20000, 30}, {-14100, 31}, {-6000, 50}, {-4000, 90},
                   {-3000, 120}, {-2000, 150}, {0, 270},     {1000, 330}, {5000, 330}};
  for (const auto& row : positions) {
    SCOPED_TRACE(row.v);
    EXPECT_EQ(row.position, ExprTest::valueToPosition(e, row.v, a));
  }
  // The interpolated value snaps to the fine table. Position 151 is one of the 120 positions
  // between -2000 and 0, so it gives -2000 + 16.7 = -1983.3, and the nearest entry is -1985. The
  // way back is not exact: -14100 maps to 31, but 31 gives -13800.
  const struct {
    unsigned position;
    int v;
  } values[] = {{0, -32768}, {30, -32768}, {31, -13800}, {50, -6000}, {90, -4000},
                {150, -2000}, {151, -1985}, {330, 1000}, {400, 1000}};
  for (const auto& row : values) {
    SCOPED_TRACE(row.position);
    EXPECT_EQ(row.v, ExprTest::positionToValue(e, row.position, a));
  }
  // Fine entries lie 300 apart near -10000, so "-100" falls between -10200 and -9900 and takes the
  // nearer. The infinity sign can be printed but is refused as input.
  expectParses(e, a,
               {{"-20", -2000, EXPR_OK},
                {"5.5", 550, EXPR_OK},
                {"-100", -9900, EXPR_OK},  // nearest entry of the fine table
                {"-\xE2\x88\x9E", 0, EXPR_E_VALUE},
                {"loud", 0, EXPR_E_VALUE}});
}

TEST(LevelExpression, Segments)
{
  const LevelExpression e;
  // Returns how many leading segments are lit (-1) and fails if one after them is not 0, so a bar
  // with gaps is caught. The fill value 7 is neither, which exposes segments left unwritten.
  const auto lit = [&e](int v, unsigned count) {
    std::vector<int> segments(count, 7);
    EXPECT_EQ(EXPR_OK, e.valueToSegments(segments.data(), count, value(v)));
    unsigned n = 0;
    while (n < count && segments[n] == -1)
      ++n;
    for (unsigned i = n; i < count; ++i)
      EXPECT_EQ(0, segments[i]);
    return n;
  };
  // With 43 segments there is one per coarse entry. Level 0 is entry 32 and lights entries 0 to
  // 32, hence 33; minus infinity still lights entry 0.
  EXPECT_EQ(33u, lit(0, 43));
  EXPECT_EQ(34u, lit(50, 43));  // above 0 dB lights one more
  EXPECT_EQ(43u, lit(1000, 43));
  EXPECT_EQ(1u, lit(-32768, 43));
  // Ten segments share the 43 entries, and the additional segment above 0 appears here too: 8 for
  // level 0, 9 for 100.
  EXPECT_EQ(8u, lit(0, 10));
  EXPECT_EQ(9u, lit(100, 10));
  EXPECT_EQ(43u, lit(1000, 60));  // more segments than entries: one entry each
}

TEST(GainExpressions, ChannelGainInputLevelAndHeadAmp)
{
  const ChannelGainExpression channel;
  const auto a = attrs(-9600, 2400, 100, 100);
  // The fraction is cut toward zero, so -150 reads -1 and not -2.
  expectTexts(channel, a, {{-9600, "-96", EXPR_OK}, {2400, "24", EXPR_OK}, {0, "0", EXPR_OK}, {-150, "-1", EXPR_OK}});
  // The span of 12000 covers 300 positions, 40 units each: -4800 lies 4800 above the minimum, so
  // it maps to 30 + 120 = 150.
  for (const auto& [v, p] : {std::pair{-9600, 30u}, {0, 270u}, {2400, 330u}, {-4800, 150u}, {1200, 300u}})
    EXPECT_EQ(p, ExprTest::valueToPosition(channel, v, a)) << v;
  for (const auto& [p, v] : {std::pair{270u, 0}, {330u, 2400}, {150u, -4800}, {0u, -9600}, {999u, 2400}})
    EXPECT_EQ(v, ExprTest::positionToValue(channel, p, a)) << p;
  // 12.4 is 1240 and snaps to 1200, as the gain entries lie 100 apart.
  expectParses(channel, a, {{"12", 1200, EXPR_OK}, {"12.4", 1200, EXPR_OK}, {"x", 0, EXPR_E_VALUE}});

  const PEQInputLevelExpression input;
  const auto b = attrs(-9600, 2400, 1, 100);
  // A value above the maximum is refused a text, whereas the positions below are limited to the
  // range.
  expectTexts(input, b,
              {{2400, "+24.0", EXPR_OK}, {-9600, "-96.0", EXPR_OK}, {0, "0.0", EXPR_OK}, {2500, nullptr, EXPR_E_VALUE}});
  // Below the position range counts as its low end (not as the largest gain).
  EXPECT_EQ(-9600, ExprTest::positionToValue(input, 0, b));
  EXPECT_EQ(0, ExprTest::positionToValue(input, 270, b));
  // -95.4 is -9540, and the nearest entry is -9500.
  expectParses(input, b, {{"-95.4", -9500, EXPR_OK}, {"6", 600, EXPR_OK}});

  const AnalogInputGainExpression headAmp;
  const auto c = attrs(-600, 6600, 100, 100);
  expectTexts(headAmp, c, {{6600, "+66", EXPR_OK}, {-600, "-6", EXPR_OK}, {0, "0", EXPR_OK}});
  // With a scaling of 0 there is no quotient to print, so the call must refuse instead of
  // dividing.
  expectTexts(headAmp, attrs(-600, 6600, 100, 0), {{100, nullptr, EXPR_E_VALUE}});
  EXPECT_EQ(30u, ExprTest::valueToPosition(headAmp, -600, c));
  EXPECT_EQ(330u, ExprTest::valueToPosition(headAmp, 6600, c));
  EXPECT_EQ(3000, ExprTest::positionToValue(headAmp, 180, c));

  const AutoMixerWeightExpression weight;
  // The scaling here is the default 1, yet -2950 reads -29.5, so this kind applies the factor 100
  // by itself.
  expectTexts(weight, attrs(-10000, 1500), {{-10000, "-100.0", EXPR_OK}, {-2950, "-29.5", EXPR_OK}, {1500, "15.0", EXPR_OK}});
  // The maximum maps to 300 on this scale, not to 330 as for the gains above.
  EXPECT_EQ(300u, ExprTest::valueToPosition(weight, 1500, attrs(-10000, 1500)));
}

TEST(FloorLevelExpressions, DimmerLevel)
{
  const DimmerLevelExpression e;
  const auto a = attrs(-32768, 0, 100, 100);
  expectTexts(e, a, {{-32768, kMinusInfinity, EXPR_OK}, {-9600, "-96.0", EXPR_OK}, {0, "0.0", EXPR_OK},
                     {100, nullptr, EXPR_E_VALUE}});
  // Positions below 35 mean minus infinity, and 35 to 330 spans -9600 to 0. Position 182 gives
  // -9600 + 147 * 32.54 = -4816, which snaps to -4800. A value under the floor, such as -9700,
  // counts as minus infinity.
  for (const auto& [v, p] : {std::pair{-32768, 30u}, {-9700, 30u}, {-9600, 35u}, {0, 330u}})
    EXPECT_EQ(p, ExprTest::valueToPosition(e, v, a)) << v;
  for (const auto& [p, v] : {std::pair{30u, -32768}, {34u, -32768}, {35u, -9600}, {182u, -4800}, {330u, 0}})
    EXPECT_EQ(v, ExprTest::positionToValue(e, p, a)) << p;
  // One step up from minus infinity lands on the floor; one below the floor
  // is minus infinity.
  EXPECT_EQ(-9600, ExprTest::step(e, -32768, a, 1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(-32768, ExprTest::step(e, -9600, a, -1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(-32768, ExprTest::step(e, -32768, a, -1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(-9500, ExprTest::step(e, -9600, a, 1, EXPR_TABLE_NORMAL));
  // A number above the range still delivers the limit 0, along with EXPR_E_RANGE; empty text
  // delivers nothing.
  expectParses(e, a, {{"-48", -4800, EXPR_OK}, {"-48.04", -4800, EXPR_OK}, {"5", 0, EXPR_E_RANGE}, {"", 0, EXPR_E_VALUE}});
}

TEST(FloorLevelExpressions, DynamicsRange)
{
  // The second argument returns below as the step count 74, which matches entries 0 to 73 of the
  // range table. The floor -7200 is entry 1, the first above minus infinity.
  const DynamicsRangeExpression e(0, 74);
  EXPECT_EQ(-7200, e.getFloorValue());
  const auto a = attrs(-32768, 0, 1, 100);
  expectTexts(e, a, {{-32768, kMinusInfinity, EXPR_OK}, {0, "0", EXPR_OK}, {-7200, "-72", EXPR_OK},
                     {-150, "-1", EXPR_OK}, {1, nullptr, EXPR_E_VALUE}});
  EXPECT_EQ(-7200, ExprTest::step(e, -32768, a, 1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(-32768, ExprTest::step(e, -7200, a, -1, EXPR_TABLE_NORMAL));
  // Two steps in one call move two entries of 100 each, from -7200 to -7000.
  EXPECT_EQ(-7000, ExprTest::step(e, -7200, a, 2, EXPR_TABLE_NORMAL));
  EXPECT_EQ(35u, ExprTest::valueToPosition(e, -7200, a));
  EXPECT_EQ(-32768, ExprTest::positionToValue(e, 31, a));
  expectParses(e, a, {{"-30", -3000, EXPR_OK}, {"-30.4", -3000, EXPR_OK}});
  EXPECT_EQ(74u, e.getStepCount(a, EXPR_TABLE_NORMAL));
}

TEST(FloorLevelExpressions, MSDecodeSideGain)
{
  const MSDecodeSideGainExpression e;
  const auto a = attrs(-32768, 1000, 1, 100);
  // Only the values -32768, 0 and 1000 have names; a number in between is printed with one
  // decimal, and with a plus sign when positive.
  expectTexts(e, a, {{-32768, "MONO", EXPR_OK}, {0, "STEREO", EXPR_OK}, {1000, "EXP.ST", EXPR_OK},
                     {-4500, "-45.0", EXPR_OK}, {500, "+5.0", EXPR_OK}, {1001, nullptr, EXPR_E_VALUE}});
  expectParses(e, a, {{"mono", -32768, EXPR_OK}, {"Stereo", 0, EXPR_OK}, {"exp.st", 1000, EXPR_OK},
                      {"-45", -4500, EXPR_OK}, {"wide", 0, EXPR_E_VALUE}});
  // Position 200 lies between 35 (-9000) and 270 (0), so only these bounds are checked and not the
  // rounding.
  const std::int64_t middle = ExprTest::positionToValue(e, 200, a);
  EXPECT_GT(middle, -9000);
  EXPECT_LT(middle, 0);
  EXPECT_EQ(-32768, ExprTest::positionToValue(e, 34, a));
  EXPECT_EQ(-9000, ExprTest::positionToValue(e, 35, a));
  EXPECT_EQ(0, ExprTest::positionToValue(e, 270, a));
  EXPECT_EQ(1000, ExprTest::positionToValue(e, 330, a));
  // -4500 is halfway between 35 and 270, at 152.5, and the fraction is dropped. Above 0 a second
  // stretch, 270 to 330, covers the span up to 1000.
  for (const auto& [v, p] : {std::pair{-32768, 30u}, {-9000, 35u}, {-4500, 152u}, {0, 270u}, {1000, 330u}})
    EXPECT_EQ(p, ExprTest::valueToPosition(e, v, a)) << v;
  EXPECT_EQ(-9000, ExprTest::step(e, -32768, a, 1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(-32768, ExprTest::step(e, -9000, a, -1, EXPR_TABLE_NORMAL));
}

// ------------------------------------------------------------------ dynamics

TEST(DynamicsExpressions, ThresholdGainAndAttack)
{
  const DynamicsThresholdExpression threshold;
  const auto t = attrs(-5400, 0, 1, 100);
  expectTexts(threshold, t, {{-5400, "-54", EXPR_OK}, {0, "0", EXPR_OK}, {100, nullptr, EXPR_E_VALUE}});
  // The span of 5400 over 300 positions is 18 units each, so 180 gives -5400 + 150 * 18 = -2700.
  // Positions outside 30 to 330 take the nearer end.
  for (const auto& [p, v] : {std::pair{0u, -5400}, {30u, -5400}, {180u, -2700}, {330u, 0}, {400u, 0}})
    EXPECT_EQ(v, ExprTest::positionToValue(threshold, p, t)) << p;
  expectParses(threshold, t, {{"-20", -2000, EXPR_OK}, {"-99", -5400, EXPR_E_RANGE}});

  const DynamicsGainExpression gain;
  const auto g = attrs(0, 1800, 10, 100);
  // The sign follows the value and not the printed digits: 5 is 0.05, which is cut to 0.0 but
  // keeps its plus.
  expectTexts(gain, g, {{1800, "+18.0", EXPR_OK}, {0, "0.0", EXPR_OK}, {5, "+0.0", EXPR_OK}, {-1, nullptr, EXPR_E_VALUE}});
  EXPECT_EQ(1300, ExprTest::step(gain, 1234, g, 1, EXPR_TABLE_NORMAL));  // whole dB
  EXPECT_EQ(1200, ExprTest::step(gain, 1234, g, -1, EXPR_TABLE_NORMAL));
  // Fine mode uses the attribute step of 10 and lands on a multiple of it, 1240, instead of adding
  // 10 to get 1244.
  EXPECT_EQ(1240, ExprTest::step(gain, 1234, g, 1, EXPR_TABLE_FINE));
  // Starts as a failure, so the EXPR_OK checked below must come from the call.
  HResult r = EXPR_E_FAIL;
  EXPECT_EQ(1800, ExprTest::step(gain, 1800, g, 1, EXPR_TABLE_NORMAL, 1, &r));
  EXPECT_EQ(EXPR_OK, r);  // a clamped step is not reported
  EXPECT_EQ(900, ExprTest::positionToValue(gain, 180, g));
  expectParses(gain, g, {{"6.5", 650, EXPR_OK}});

  const DynamicsPMCompAttackExpression attack;
  const auto k = attrs(1, 120);
  expectTexts(attack, k, {{5, "5ms", EXPR_OK}, {120, "120ms", EXPR_OK}, {0, nullptr, EXPR_E_VALUE}});
  // Without an m or ms ending the number is in seconds: 0.012 gives 12, and 1 would be 1000, above
  // the maximum of 120, so it is limited and reported as EXPR_E_RANGE.
  expectParses(attack, k, {{"5ms", 5, EXPR_OK}, {"5m", 5, EXPR_OK}, {"0.012", 12, EXPR_OK}, {"0.012 s", 12, EXPR_OK},
                          {"1", 120, EXPR_E_RANGE}, {"5mss", 0, EXPR_E_VALUE}});
}

TEST(DynamicsExpressions, Ratios)
{
  const DynamicsPMCompRatioExpression pm;
  const auto a = attrs(10, 255, 1, 10);
  // The top value 255 reads as infinity to one, not 25.5:1.
  expectTexts(pm, a, {{15, "1.5:1", EXPR_OK}, {10, "1.0:1", EXPR_OK}, {255, "\xE2\x88\x9E:1", EXPR_OK},
                      {9, nullptr, EXPR_E_VALUE}});
  // The number before the colon decides, and the rest may be left out. 4.1 is 41 and snaps to 40.
  // Without a number in front, as in ":1", the text is refused.
  expectParses(pm, a, {{"2.5:1", 25, EXPR_OK}, {" 3", 30, EXPR_OK}, {"3:", 30, EXPR_OK}, {"4.1:1", 40, EXPR_OK},
                       {"   ", 0, EXPR_E_VALUE}, {":1", 0, EXPR_E_VALUE}, {"two", 0, EXPR_E_VALUE}});

  const DynamicsClassicCompRatioExpression classic;
  const auto b = attrs(100, 65535, 1, 100);
  // Decimals shrink as the ratio grows: two for 1.50, one for 4.5, none for 10.
  expectTexts(classic, b, {{150, "1.50:1", EXPR_OK}, {450, "4.5:1", EXPR_OK}, {1000, "10:1", EXPR_OK},
                           {2000, "20:1", EXPR_OK}, {65535, "\xE2\x88\x9E:1", EXPR_OK}, {99, nullptr, EXPR_E_VALUE}});
  expectParses(classic, b, {{"3.5", 350, EXPR_OK}, {"20:1", 2000, EXPR_OK}, {"1.52:1", 150, EXPR_OK}});
  // The counts match the last indexes 60 and 120 of the coarse and fine ratio tables, so the table
  // mode selects the table.
  EXPECT_EQ(61u, classic.getStepCount(b, EXPR_TABLE_NORMAL));
  EXPECT_EQ(121u, classic.getStepCount(b, EXPR_TABLE_FINE));
}

TEST(DynamicsExpressions, Times)
{
  const DynamicsClassicCompAttackExpression attack;
  const auto a = attrs(10, 80000, 1, 100);
  expectTexts(attack, a, {{10, "0.10ms", EXPR_OK}, {80000, "800.00ms", EXPR_OK}, {9, nullptr, EXPR_E_VALUE}});
  // Values are hundredths of a millisecond: 0.1m is 10, and the bare 0.8 is seconds, 800 ms or
  // 80000. A unit without a number is refused.
  expectParses(attack, a, {{"0.1m", 10, EXPR_OK}, {"0.10ms", 10, EXPR_OK}, {"0.8", 80000, EXPR_OK},
                          {"fast", 0, EXPR_E_VALUE}, {"s", 0, EXPR_E_VALUE}});
  EXPECT_EQ(30u, ExprTest::valueToPosition(attack, 10, a));
  EXPECT_EQ(300u, ExprTest::valueToPosition(attack, 80000, a));

  const DynamicsDecayExpression decay;
  const auto d = attrs(3340, 42700000, 1, 1000);
  // Here a value is in microseconds, and long times change to seconds: 3340 reads 3.34ms and
  // 42700000 reads 42.7s.
  expectTexts(decay, d, {{3340, "3.34ms", EXPR_OK}, {42700000, "42.7s", EXPR_OK}, {3339, nullptr, EXPR_E_VALUE}});
  expectParses(decay, d, {{"3.34m", 3340, EXPR_OK}, {"3.34ms", 3340, EXPR_OK}, {"42.7", 42700000, EXPR_OK},
                         {"42.7s", 42700000, EXPR_OK}});
  const DynamicsPMCompReleaseExpression release;
  expectTexts(release, d, {{3340, "3.34ms", EXPR_OK}});

  const DynamicsHoldExpression hold;
  const auto h = attrs(20, 1960000, 1, 100);
  // Decimals drop as the time grows, to keep the text short. 999999 is 9999.99 ms, still takes the
  // millisecond form and rounds up to 10000ms, while 1960000 is given in seconds.
  expectTexts(hold, h,
              {{20, "0.20ms", EXPR_OK},
               {9999, "99.99ms", EXPR_OK},
               {10000, "100.0ms", EXPR_OK},
               {100000, "1000ms", EXPR_OK},  // rounded whole milliseconds
               {999999, "10000ms", EXPR_OK},
               {1960000, "19.60s", EXPR_OK},
               {19, nullptr, EXPR_E_VALUE}});
  expectParses(hold, h, {{"0.2m", 20, EXPR_OK}, {"0.20ms", 20, EXPR_OK}, {"19.6", 1960000, EXPR_OK},
                       {"19.60s", 1960000, EXPR_OK}});

  const DynamicsClassicCompReleaseExpression classicRelease;
  const auto r = attrs(62, 9990);
  EXPECT_EQ(30u, ExprTest::valueToPosition(classicRelease, 62, r));
  EXPECT_EQ(300u, ExprTest::valueToPosition(classicRelease, 9990, r));
  expectParses(classicRelease, r, {{"9990", 9990, EXPR_OK}});

  const GateAttackExpression gate;
  expectTexts(gate, attrs(0, 120), {{5, "5ms", EXPR_OK}, {120, "120ms", EXPR_OK}});
  // A bare number is already in milliseconds here, unlike in the compressor attack above, where 1
  // means a whole second.
  expectParses(gate, attrs(0, 120), {{"7", 7, EXPR_OK}, {"7ms", 7, EXPR_OK}, {"7 ms", 7, EXPR_OK}});
}

TEST(DynamicsExpressions, DeEsser)
{
  const DynamicsDeEsserFrequencyExpression frequency;
  const auto f = attrs(8000, 160000, 1, 10);
  // The value is divided by the scaling of 10 before the prefix is chosen: 10000 is 1000 and reads
  // 1.00k.
  expectTexts(frequency, f, {{8000, "800", EXPR_OK}, {10000, "1.00k", EXPR_OK}, {160000, "16.0k", EXPR_OK},
                             {7999, nullptr, EXPR_E_VALUE}});
  expectParses(frequency, f, {{"818", 8180, EXPR_OK}, {"16k", 160000, EXPR_OK}, {"1k", 10000, EXPR_OK}});

  const DynamicsDeEsserQFExpression q;
  const auto a = attrs(50, 2500, 1, 100);
  // Trailing zeros turn into blanks, and so does a point left with no digits after it, so the
  // length stays that of the two-decimal text: 1.00 becomes 1 and three blanks. The blanks are
  // part of the expected text.
  expectTexts(q, a, {{100, "1   ", EXPR_OK}, {250, "2.5 ", EXPR_OK}, {56, "0.56", EXPR_OK}, {2500, "25   ", EXPR_OK},
                     {49, nullptr, EXPR_E_VALUE}});
  expectParses(q, a, {{"0.56", 56, EXPR_OK}, {"2.4", 250, EXPR_OK}});
}

// ------------------------------------------------------------------ equaliser, slope, patch, relation

TEST(EqualiserExpressions, QGainAndSlope)
{
  const PEQQExpression q;
  // As in the de-esser Q, zeros become blanks, but the point stays: 1.00 becomes "1." and two
  // blanks.
  expectTexts(q, attrs(100, 16000, 1, 100),
              {{100, "1.  ", EXPR_OK}, {250, "2.5 ", EXPR_OK}, {125, "1.25", EXPR_OK}, {16000, "160.  ", EXPR_OK}});

  const PEQGainExpression gain;
  const auto g = attrs(-1800, 1800, 50, 100);
  expectTexts(gain, g, {{1500, "+15.0", EXPR_OK}, {-50, "-0.5", EXPR_OK}, {0, "0.0", EXPR_OK}});
  // Decimal text, limited to the range, not snapped.
  expectParses(gain, g, {{"2.5", 250, EXPR_OK}, {"-2.5", -250, EXPR_OK}, {"1.23", 123, EXPR_OK}, {"99", 1800, EXPR_OK},
                         {"-99", -1800, EXPR_OK}});
  for (const auto& [v, p] : {std::pair{0, 180u}, {-1800, 30u}, {1800, 330u}, {900, 255u}, {-900, 105u}})
    EXPECT_EQ(p, ExprTest::valueToPosition(gain, v, g)) << v;
  // A position is worth 12 units, so 106 gives -1800 + 76 * 12 = -888, which snaps to -900 on the
  // step of 50.
  for (const auto& [p, v] : {std::pair{180u, 0}, {30u, -1800}, {330u, 1800}, {255u, 900}, {106u, -900}})
    EXPECT_EQ(v, ExprTest::positionToValue(gain, p, g)) << p;
  EXPECT_EQ(1300, ExprTest::step(gain, 1234, g, 1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(1200, ExprTest::step(gain, 1234, g, -1, EXPR_TABLE_NORMAL));
  // The result fits snapping 1234 to the nearest multiple of 50, which is 1250, and then adding
  // one step of 50.
  EXPECT_EQ(1300, ExprTest::step(gain, 1234, g, 1, EXPR_TABLE_FINE));

  const SlopeExpression slope(0, 4);
  const auto s = attrs(6, 24);
  // The slope is stored as a positive number and printed with a minus sign.
  expectTexts(slope, s, {{12, "-12", EXPR_OK}, {6, "-6", EXPR_OK}, {25, nullptr, EXPR_E_VALUE}});
  // The sign of the input is dropped, so -12 and 12 mean the same. 13 is in range and is kept
  // although no step leads to it, while 30 is refused outright instead of being limited. The
  // smallest 64-bit number has no positive counterpart, so dropping its sign must not overflow.
  expectParses(slope, s, {{"-12", 12, EXPR_OK}, {"18", 18, EXPR_OK}, {" 24", 24, EXPR_OK}, {"13", 13, EXPR_OK},
                          {"30", 0, EXPR_E_VALUE}, {"", 0, EXPR_E_VALUE},
                          // Beyond 64 bits, and the smallest 64-bit number: out of range.
                          {"-99999999999999999999", 0, EXPR_E_VALUE}, {"99999999999999999999", 0, EXPR_E_VALUE},
                          {"-9223372036854775808", 0, EXPR_E_VALUE}, {"-9223372036854775807", 0, EXPR_E_VALUE}});
  // Positions go by table index and not by value: four entries lie 100 positions apart from 30 to
  // 330, so 12, the second, sits at 130.
  for (const auto& [p, v] : {std::pair{30u, 6}, {130u, 12}, {330u, 24}, {0u, 6}})
    EXPECT_EQ(v, ExprTest::positionToValue(slope, p, s)) << p;
  EXPECT_EQ(130u, ExprTest::valueToPosition(slope, 12, s));
}

TEST(MiscExpressions, PatchPointAndRelation)
{
  const PatchPointExpression patch;
  const auto a = attrs(10, 140);
  // A value between two entries takes the lower one's text, so 15 reads like 10. 110 and 120 share
  // the text "Post ON".
  expectTexts(patch, a, {{10, "Pre HA", EXPR_OK}, {60, "Pre Dynamics 1", EXPR_OK}, {110, "Post ON", EXPR_OK},
                         {120, "Post ON", EXPR_OK}, {140, "Post Pan R", EXPR_OK}, {15, "Pre HA", EXPR_OK},
                         {150, nullptr, EXPR_E_VALUE}});
  // Since two entries read "Post ON", parsing returns the first, 110. Case and leading blanks are
  // ignored, but the name must be complete.
  expectParses(patch, a, {{"pre eq", 50, EXPR_OK}, {"Post ON", 110, EXPR_OK}, {"  Pre DCA", 90, EXPR_OK},
                          {"Pre", 0, EXPR_E_VALUE}});

  const RelationExpression relation;
  const auto r = attrs(0, 255);
  // Only 255 is Left; any other value in range, such as 7, is Right.
  expectTexts(relation, r, {{255, "Left", EXPR_OK}, {0, "Right", EXPR_OK}, {7, "Right", EXPR_OK},
                            {256, nullptr, EXPR_E_VALUE}});
  expectParses(relation, r, {{"left", 255, EXPR_OK}, {"255", 255, EXPR_OK}, {"RIGHT", 0, EXPR_OK}, {"0", 0, EXPR_OK},
                             {"centre", 0, EXPR_E_VALUE}});
  EXPECT_EQ(30u, ExprTest::valueToPosition(relation, 0, r));
  EXPECT_EQ(330u, ExprTest::valueToPosition(relation, 255, r));
  // The position is not rounded to the nearer side: 329 still gives 0, and 255 needs the full 330.
  EXPECT_EQ(0, ExprTest::positionToValue(relation, 329, r));
  EXPECT_EQ(255, ExprTest::positionToValue(relation, 330, r));
  EXPECT_EQ(0, ExprTest::step(relation, 255, r, -1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(255, ExprTest::step(relation, 0, r, 1, EXPR_TABLE_NORMAL));
}

TEST(PanExpression, TextsInputsAndCentreDetent)
{
  const PanExpression e;
  const auto a = attrs(-63, 63);
  // Out of range is reported as EXPR_E_RANGE here, where the level and dynamics kinds above report
  // EXPR_E_VALUE.
  expectTexts(e, a, {{0, "C", EXPR_OK}, {-10, "L10", EXPR_OK}, {5, "R5", EXPR_OK}, {63, "R63", EXPR_OK},
                     {64, nullptr, EXPR_E_RANGE}, {-64, nullptr, EXPR_E_RANGE}});
  // The side can be a letter in either case or a sign, and blanks may follow the letter. R99 is
  // limited to 63 and still returns EXPR_OK, but a letter without a number is refused.
  expectParses(e, a,
               {{"L10", -10, EXPR_OK}, {"l10", -10, EXPR_OK}, {"-10", -10, EXPR_OK}, {"R5", 5, EXPR_OK},
                {"+5", 5, EXPR_OK},    {"5", 5, EXPR_OK},      {"r 7", 7, EXPR_OK},   {"C", 0, EXPR_OK},
                {"center", 0, EXPR_OK}, {"0", 0, EXPR_OK},     {"  R63", 63, EXPR_OK}, {"R99", 63, EXPR_OK},
                {"X3", 0, EXPR_E_VALUE}, {"L", 0, EXPR_E_VALUE}, {"", 0, EXPR_E_VALUE}});
  for (const auto& [v, p] : {std::pair{0, 180u}, {-63, 30u}, {63, 330u}, {21, 230u}})
    EXPECT_EQ(p, ExprTest::valueToPosition(e, v, a)) << v;
  // Halves round away from the centre on both sides: 75 positions are worth 31.5, so 255 gives 32
  // and 105 gives -32.
  for (const auto& [p, v] : {std::pair{180u, 0}, {30u, -63}, {330u, 63}, {255u, 32}, {105u, -32}})
    EXPECT_EQ(v, ExprTest::positionToValue(e, p, a)) << p;
  // One step from the centre moves 5 in the coarse table and 1 in the fine one.
  EXPECT_EQ(5, ExprTest::step(e, 0, a, 1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(1, ExprTest::step(e, 0, a, 1, EXPR_TABLE_FINE));
}

TEST(FrequencyExpression, SIPrefixedText)
{
  const FrequencyExpression e(0, 121);
  const auto a = attrs(200, 200000, 1, 10);
  // The text is not checked against the range: 250000 lies above the maximum of 200000 and still
  // prints.
  expectTexts(e, a, {{200, "20.0", EXPR_OK}, {10000, "1.00k", EXPR_OK}, {200000, "20.0k", EXPR_OK},
                     {250000, "25.0k", EXPR_OK}});
  // 1.05k is 10500, which is not an entry, so the parse returns the entry 10600.
  expectParses(e, a, {{"1k", 10000, EXPR_OK}, {"1.05k", 10600, EXPR_OK}, {"20", 200, EXPR_OK}, {"1kHz", 0, EXPR_E_VALUE}});
  EXPECT_EQ(121u, e.getStepCount(a, EXPR_TABLE_NORMAL));
  // Without a table the grid is the plain one; the text stays the kind's.
  const FrequencyExpression none(0, 0);
  expectTexts(none, attrs(0, 100), {{5, "5.00", EXPR_OK}});
  HVariant out;
  // Fine adjustment snaps to the attribute step of 5, and the multiple nearest to 17 is 15.
  EXPECT_EQ(EXPR_OK, none.adjustValue(out, value(17), attrs(0, 100, 5), EXPR_TABLE_FINE));
  EXPECT_EQ(15, out.toInt());
}

// ------------------------------------------------------------------ delay times

TEST(DelayTimeExpressions, Milliseconds)
{
  const DelayTimeExpression e;
  const auto a = attrs(0, 1000000, 1, 1000);
  expectTexts(e, a, {{1000000, "1000.00", EXPR_OK}, {7300, "7.30", EXPR_OK}, {0, "0.00", EXPR_OK}});
  // Normal steps go to the next multiple of 5000 in the given direction, so 7300 moves to 5000 or
  // 10000 and not by a full 5000.
  EXPECT_EQ(5000, ExprTest::step(e, 7300, a, -1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(10000, ExprTest::step(e, 7300, a, 1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(5000, ExprTest::step(e, 5000, a, 0, EXPR_TABLE_NORMAL));
  EXPECT_EQ(7301, ExprTest::step(e, 7300, a, 1, EXPR_TABLE_FINE));
  // The result is a multiple of the attribute step: 7280 is 364 * 20, while 7310 - 20 would be off
  // the grid.
  EXPECT_EQ(7280, ExprTest::step(e, 7310, attrs(0, 1000000, 20, 1000), -1, EXPR_TABLE_FINE));
  // Input is in milliseconds and stored in microseconds, rounded: 1.2345 is 1234.5 and becomes
  // 1235. Numbers beyond either end deliver the limit together with EXPR_E_RANGE.
  expectParses(e, a, {{"10", 10000, EXPR_OK}, {"1.2345", 1235, EXPR_OK}, {"2000", 1000000, EXPR_E_RANGE},
                      {"-1", 0, EXPR_E_RANGE}, {"soon", 0, EXPR_E_VALUE}});
  for (const auto& [p, v] : {std::pair{30u, 0}, {330u, 1000000}, {180u, 500000}, {0u, 0}})
    EXPECT_EQ(v, ExprTest::positionToValue(e, p, a)) << p;
}

TEST(DelayTimeExpressions, FeetAndMetres)
{
  const DelayTimeFeetExpression feet;
  const auto a = attrs(0, 1000000, 20);
  expectTexts(feet, a, {{0, "0.0", EXPR_OK}, {4420, "5.0", EXPR_OK}, {1000000, "1127.3", EXPR_OK}});
  // Parsing does not snap to the table: 1000000 is 1127.3 feet, so 5 feet give 4435, although the
  // table entry that reads 5.0 is 4420.
  expectParses(feet, a, {{"5", 4435, EXPR_OK}, {"2000", 1000000, EXPR_E_RANGE}, {"-1", 0, EXPR_E_RANGE},
                         {"abc", 0, EXPR_E_VALUE}, {"", 0, EXPR_E_VALUE}});
  EXPECT_EQ(8860, ExprTest::step(feet, 4435, a, 1, EXPR_TABLE_NORMAL));  // from the lower neighbour
  EXPECT_EQ(4420, ExprTest::step(feet, 4435, a, -1, EXPR_TABLE_NORMAL));  // from the upper neighbour
  EXPECT_EQ(8860, ExprTest::step(feet, 4420, a, 1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(0, ExprTest::step(feet, 0, a, -1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(1000000, ExprTest::step(feet, 999990, a, 3, EXPR_TABLE_NORMAL));
  // A tenth of a foot is 88.7, or 80 in whole steps of 20, hence 4420 + 80 = 4500.
  EXPECT_EQ(4500, ExprTest::step(feet, 4420, a, 1, EXPR_TABLE_FINE));  // 0.1 foot in whole steps of 20
  EXPECT_EQ(0, ExprTest::step(feet, 40, a, -1, EXPR_TABLE_FINE));
  EXPECT_EQ(227u, feet.getStepCount(a, EXPR_TABLE_NORMAL));

  const DelayTimeMeterExpression metre;
  expectTexts(metre, a, {{5820, "2.0", EXPR_OK}, {1000000, "343.6", EXPR_OK}});
  expectParses(metre, a, {{"2", 5820, EXPR_OK}, {"100", 291044, EXPR_OK}});
  EXPECT_EQ(5820, ExprTest::step(metre, 0, a, 1, EXPR_TABLE_NORMAL));
  // A tenth of a metre is 291, cut down to 280, the multiple of 20 below it, although 300 is
  // nearer.
  EXPECT_EQ(280, ExprTest::step(metre, 0, a, 1, EXPR_TABLE_FINE));
  // The midpoint 500000 fits a scale from 30 to 300, which has 165 in its middle.
  EXPECT_EQ(500580, ExprTest::positionToValue(metre, 165, a));  // 500000, then the nearest entry
}

// Resets the frame rate after each test. The rate belongs to the class and not to an object, so a
// rate left behind would change the results of later tests in the same process. Code 0 selects 30
// frames, the rate that the test below expects to find at its start.
class DelayTimeFrame : public ::testing::Test
{
protected:
  void TearDown() override { EXPECT_EQ(EXPR_OK, DelayTimeFrameExpression::setFrameRate(value(0))); }
};

TEST_F(DelayTimeFrame, FollowsTheFrameRate)
{
  const DelayTimeFrameExpression e;
  const auto a = attrs(0, 1000000, 20);
  EXPECT_EQ(30.0, DelayTimeFrameExpression::current().getFrameRate());
  // Code 4 selects 25 frames per second, so one frame lasts 1000000 / 25 = 40000. The expression
  // object above was built earlier and must still follow the change.
  ASSERT_EQ(EXPR_OK, DelayTimeFrameExpression::setFrameRate(value(4)));
  expectTexts(e, a, {{40000, "1.00", EXPR_OK}, {0, "0.00", EXPR_OK}, {1000000, "25.00", EXPR_OK}});
  // Thirty frames at this rate would last 1200000, above the maximum, so the limit is delivered
  // with EXPR_E_RANGE.
  expectParses(e, a, {{"1", 40000, EXPR_OK}, {"0.5", 20000, EXPR_OK}, {"30", 1000000, EXPR_E_RANGE},
                      {"x", 0, EXPR_E_VALUE}});
  EXPECT_EQ(40000, ExprTest::step(e, 0, a, 1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(80000, ExprTest::step(e, 40000, a, 1, EXPR_TABLE_NORMAL));
  EXPECT_EQ(40400, ExprTest::step(e, 40000, a, 1, EXPR_TABLE_FINE));  // one hundredth of a frame
  // No step count or acceleration is reported for this kind, although normal steps do move by
  // whole frames.
  EXPECT_EQ(0u, e.getStepCount(a, EXPR_TABLE_NORMAL));
  EXPECT_EQ(0u, e.getAccelerationFactor(a, 5, EXPR_TABLE_NORMAL));

  // Unknown codes keep the selection.
  EXPECT_EQ(EXPR_E_FAIL, DelayTimeFrameExpression::setFrameRate(value(9)));
  // A rate code passed as text is refused even when its digit is a known code; the check below
  // shows that the rate stayed at 25.
  EXPECT_EQ(EXPR_E_FAIL, DelayTimeFrameExpression::setFrameRate(HVariant("4", 1)));
  EXPECT_EQ(25.0, DelayTimeFrameExpression::current().getFrameRate());

  // Codes 0 and 1 share one rate, and so do 2 and 3, so the code cannot be recovered from the
  // rate.
  const struct {
    int code;
    double rate;
  } codes[] = {{0, 30.0}, {1, 30.0}, {2, 29.97}, {3, 29.97}, {4, 25.0}, {5, 24.0}};
  for (const auto& row : codes) {
    EXPECT_EQ(EXPR_OK, DelayTimeFrameExpression::setFrameRate(value(row.code)));
    EXPECT_EQ(row.rate, DelayTimeFrameExpression::current().getFrameRate()) << row.code;
  }
  ASSERT_EQ(EXPR_OK, DelayTimeFrameExpression::setFrameRate(value(0)));
  // A thirtieth of a second is 33333.3, and the nearest multiple of 20 is 33340.
  expectTexts(e, a, {{33340, "1.00", EXPR_OK}});
  EXPECT_EQ(33340, ExprTest::step(e, 0, a, 1, EXPR_TABLE_NORMAL));
}

// ------------------------------------------------------------------ fade time, on/off

TEST(MiscExpressions, FadeTimeAndOnOff)
{
  const FadeTimeExpression fade;
  // Milliseconds are shown as seconds with one decimal: 12345 reads 12.3.
  expectTexts(fade, attrs(0, 100000), {{1000, "1.0", EXPR_OK}, {12345, "12.3", EXPR_OK}});

  const OnOffExpression onOff;
  expectTexts(onOff, attrs(0, 1), {{0, "OFF", EXPR_OK}, {1, "ON", EXPR_OK}});
  // 5 lies within the attribute range of 0 to 127 but is neither state, so there is no text for
  // it.
  expectTexts(onOff, attrs(0, 127), {{5, nullptr, EXPR_E_RANGE}});
  // "OFF" needs four bytes with its terminator. With three the call must refuse and set the length
  // to 0, which is why length starts at 7.
  char small[3];
  unsigned length = 7;
  EXPECT_EQ(EXPR_E_UNSUPPORTED, onOff.toText(small, &length, sizeof small, value(0), attrs(0, 1), 0));
  EXPECT_EQ(0u, length);
  expectParses(onOff, attrs(0, 1), {{"on", 1, EXPR_OK}, {"OFF", 0, EXPR_OK}, {"", 0, EXPR_E_VALUE},
                                    {"maybe", 0, EXPR_E_VALUE}});
}

} // namespace
