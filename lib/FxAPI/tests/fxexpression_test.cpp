/*
 * Checks the effect value expressions: showing a raw integer as text, parsing text back, stepping,
 * and the refusals of each. Tables of cases pick an expression by its kind through getFxExpression
 * and pass the parameter's range with fxAttrs. The quick parser is held against
 * fromTextExhaustive, which serves as the reference result. Output variables are mostly preset to
 * odd values, so that a call which should clear them, or leave them alone, is caught when it does
 * otherwise.
 */
#include "fxapi_FxExpression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Expression::ParameterAttributes;
using FXAPI::FxExpression;

// The nominal and default values simply repeat the minimum; the cases here vary the range and the
// step.
ParameterAttributes fxAttrs(std::int32_t minimum, std::int32_t maximum, std::int32_t step = 1)
{
    ParameterAttributes a;
    a.minimum = minimum;
    a.maximum = maximum;
    a.nominal = minimum;
    a.defaultValue = minimum;
    a.step = step;
    return a;
}

std::string fxShow(const FxExpression& e, std::int32_t value, HResult* result = nullptr)
{
    char text[64];
    // The preset 99 exposes a toText that leaves the length unset. The buffer is not initialised
    // either, so the comparison below also requires a refused value to produce a terminated, empty
    // text.
    unsigned length = 99;
    // The range passed is 0 to 0 although larger values are shown: toText goes by the kind's own
    // rule or table and does not apply the parameter's range.
    const HResult r = e.toText(text, &length, sizeof(text), HVariant(value), fxAttrs(0, 0), 0);
    if (result != nullptr) {
        *result = r;
    }
    EXPECT_EQ(length, std::strlen(text));
    return text;
}

struct KindCase {
    unsigned kind;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t raw;
    const char* text;
};

class FxExpressionKinds : public ::testing::TestWithParam<KindCase> {};

// Shows raw as text and parses text back to raw within the range.
TEST_P(FxExpressionKinds, ShowsAndParses)
{
    const KindCase& c = GetParam();
    const FxExpression* e = FXAPI::getFxExpression(c.kind);
    ASSERT_NE(e, nullptr);
    // Preset to a value that is not success, so the 0 expected below has to come from toText.
    HResult r = 1;
    EXPECT_EQ(fxShow(*e, c.raw, &r), c.text);
    EXPECT_EQ(r, 0u);
    HVariant out;
    // The same text must lead back to the same raw value, and an empty variant must come out as
    // Int32.
    EXPECT_EQ(e->fromText(out, c.text, static_cast<unsigned>(std::strlen(c.text)), fxAttrs(c.minimum, c.maximum)), 0u);
    EXPECT_EQ(out.getType(), HVariant::Int32);
    EXPECT_EQ(out.toInt(), c.raw);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FxExpressionKinds,
    ::testing::Values(
        // 0: whole numbers
        KindCase{0, -99, 99, -99, "-99"}, KindCase{0, -99, 99, 0, "0"}, KindCase{0, -99, 99, 99, "99"},
        // 1: tenths
        KindCase{1, -120, 120, -120, "-12.0"}, KindCase{1, -120, 120, 120, "12.0"}, KindCase{1, 1, 10, 2, "0.2"},
        // 2: hundredths
        KindCase{2, 0, 100, 5, "0.05"}, KindCase{2, 0, 100, 100, "1.00"},
        // 3: modulation frequency
        KindCase{3, 0, 199, 0, "0.05Hz"}, KindCase{3, 0, 199, 41, "2.10Hz"}, KindCase{3, 0, 199, 199, "10.00Hz"},
        // 4: phase in 5 degree steps
        KindCase{4, 0, 71, 0, "0"}, KindCase{4, 0, 71, 71, "355"},
        // 5: reverb times, every change of grid
        KindCase{5, 0, 83, 0, "0.3s"}, KindCase{5, 0, 83, 47, "5.0s"}, KindCase{5, 0, 83, 48, "5.5s"},
        KindCase{5, 0, 83, 57, "10.0s"}, KindCase{5, 0, 83, 58, "11.0s"}, KindCase{5, 0, 83, 67, "20.0s"},
        KindCase{5, 0, 83, 68, "25.0s"}, KindCase{5, 0, 83, 82, "95.0s"}, KindCase{5, 0, 83, 83, "99.0s"},
        // 6: filter frequencies; "Thru" at both ends, the first in range wins
        KindCase{6, 0, 104, 0, "Thru"}, KindCase{6, 16, 117, 117, "Thru"}, KindCase{6, 0, 117, 1, "21.2Hz"},
        KindCase{6, 16, 117, 16, "50.0Hz"}, KindCase{6, 0, 117, 67, "950Hz"}, KindCase{6, 0, 117, 68, "1.00kHz"},
        KindCase{6, 0, 117, 116, "16.0kHz"},
        // 7, 8: reflection types
        KindCase{7, 0, 5, 0, "S-Hall"}, KindCase{7, 0, 5, 5, "Spring"}, KindCase{8, 0, 1, 1, "Type-B"},
        // 9: notes
        KindCase{9, 0, 14, 0, "----"}, KindCase{9, 0, 14, 9, "4"}, KindCase{9, 2, 14, 14, "1+1"},
        // 10: ratios
        KindCase{10, 0, 16, 0, "1:1"}, KindCase{10, 0, 16, 4, "1.5:1"}, KindCase{10, 0, 16, 16, "\xE2\x88\x9E:1"},
        // 11: release times, ms below 1 s, s from 1 s
        KindCase{11, 0, 168, 0, "3.34ms"}, KindCase{11, 0, 168, 101, "983ms"}, KindCase{11, 0, 168, 102, "1.04s"},
        KindCase{11, 0, 168, 168, "42.7s"},
        // 12, 13: switch and stages
        KindCase{12, 0, 1, 0, "OFF"}, KindCase{12, 0, 1, 1, "ON"}, KindCase{13, 0, 7, 0, "2"}, KindCase{13, 0, 7, 7, "16"},
        // 14: pan
        KindCase{14, 0, 126, 0, "L63"}, KindCase{14, 0, 126, 62, "L01"}, KindCase{14, 0, 126, 63, "Center"},
        KindCase{14, 0, 126, 64, "R01"}, KindCase{14, 0, 126, 126, "R63"},
        // 15: delay in 0.1 ms
        KindCase{15, 10, 5000, 10, "1.0ms"}, KindCase{15, 10, 5000, 1120, "112.0ms"},
        KindCase{15, 10, 27000, 27000, "2700.0ms"},
        // 16: single delay in us
        KindCase{16, 1000, 1000000, 1000, "1000"}, KindCase{16, 1000, 1000000, 1000000, "1000000"},
        KindCase{16, 1000, 1000000, 998020, "998020"}));

TEST(FxExpression, TableSizes)
{
    struct Size {
        unsigned kind;
        std::int32_t rows;
    };
    // For each table the last row must show a text, while the row after it and -1 are refused with
    // an empty text. Kind 5 has 84 rows, so 83 is shown and 84 is not.
    for (const Size s : {Size{5, 84}, Size{6, 118}, Size{7, 6}, Size{8, 2}, Size{9, 15}, Size{10, 17}, Size{11, 169},
                         Size{12, 2}, Size{13, 8}, Size{14, 127}}) {
        SCOPED_TRACE(s.kind);
        const FxExpression* e = FXAPI::getFxExpression(s.kind);
        HResult r = 0;
        EXPECT_FALSE(fxShow(*e, s.rows - 1, &r).empty());
        EXPECT_EQ(r, 0u);
        EXPECT_EQ(fxShow(*e, s.rows, &r), "");
        EXPECT_EQ(r, Expression::EXPR_E_RANGE);
        EXPECT_EQ(fxShow(*e, -1, &r), "");
        EXPECT_EQ(r, Expression::EXPR_E_RANGE);
    }
}

// The length is given apart from the text, so a case can hand over only the front of a longer
// string.
struct RefusalCase {
    unsigned kind;
    std::int32_t minimum;
    std::int32_t maximum;
    const char* text;
    unsigned textLength;
};

class FxExpressionRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FxExpressionRefusals, UnknownTextIsABadValue)
{
    const RefusalCase& c = GetParam();
    // The preset 1234 must survive: a refused text leaves the caller's value as it was.
    HVariant out(static_cast<std::int32_t>(1234));
    EXPECT_EQ(FXAPI::getFxExpression(c.kind)->fromText(out, c.text, c.textLength, fxAttrs(c.minimum, c.maximum)),
              Expression::EXPR_E_VALUE);
    EXPECT_EQ(out.toInt(), 1234);
}

// Parsing wants exactly the text that toText would give. Case, a trailing space, a plus sign and a
// missing "s" in kind 5 all matter, and "112" is no delay because 1120 shows as 112.0. A
// well-formed text is refused too when its value lies outside the range: 0.9 would be raw 9, below
// the minimum of 10, and 100 lies above 99.
INSTANTIATE_TEST_SUITE_P(
    Table, FxExpressionRefusals,
    ::testing::Values(RefusalCase{5, 0, 67, "5.55s", 5}, RefusalCase{5, 0, 67, "5.5", 3},
                      RefusalCase{5, 0, 67, "5.5s", 3},          // cut by its length
                      RefusalCase{5, 0, 67, "25.0s", 5},         // beyond the parameter's range
                      RefusalCase{6, 0, 117, "thru", 4}, RefusalCase{6, 0, 117, "Thru ", 5},
                      RefusalCase{15, 10, 5000, "112", 3}, RefusalCase{15, 10, 5000, "0.9", 3},
                      RefusalCase{0, -99, 99, "100", 3}, RefusalCase{0, -99, 99, "+5", 2},
                      RefusalCase{0, -99, 99, " 5", 2}, RefusalCase{0, -99, 99, "0x10", 4},
                      RefusalCase{0, -99, 99, "", 0}, RefusalCase{0, -99, 99, "inf", 3},
                      RefusalCase{0, 5, 4, "5", 1},              // empty range
                      RefusalCase{16, 1000, 1000000, "999", 3}, RefusalCase{16, 1000, 1000000, "1000.0", 6}));

TEST(FxExpression, TextLengthCountsAndNulStops)
{
    const FxExpression* e = FXAPI::getFxExpression(5);
    HVariant out;
    // Only four characters count, so this reads "5.5s", which is raw 48.
    EXPECT_EQ(e->fromText(out, "5.5sXYZ", 4, fxAttrs(0, 67)), 0u);
    EXPECT_EQ(out.toInt(), 48);
    // A NUL before textLength ends the text.
    EXPECT_EQ(e->fromText(out, "0.3s\0zz", 7, fxAttrs(0, 67)), 0u);
    EXPECT_EQ(out.toInt(), 0);
    // A null text is refused even though the length claims four characters.
    EXPECT_EQ(e->fromText(out, nullptr, 4, fxAttrs(0, 67)), Expression::EXPR_E_VALUE);
}

// The fast inverse gives what the exhaustive search gives, for every value
// of a kind's range and for texts that are no value's text.
TEST(FxExpression, FromTextEqualsTheExhaustiveSearch)
{
    struct Range {
        unsigned kind;
        std::int32_t minimum;
        std::int32_t maximum;
    };
    const char* const strangers[] = {"-0", "+5", " 5", "5.", "1e3", "0x10", "nan", "", "10.00", "-0.0", "5.0s"};
    // Every value is parsed by searching the range, so the work grows with the square of its size;
    // the two delay kinds are therefore run over a part of their values.
    for (const Range r : {Range{0, -120, 120}, Range{1, -120, 120}, Range{2, -50, 150}, Range{3, 0, 199},
                          Range{4, 0, 71}, Range{5, 0, 83}, Range{6, 16, 117}, Range{9, 2, 14}, Range{10, 0, 16},
                          Range{11, 0, 168}, Range{14, 0, 126}, Range{15, 10, 1200}, Range{16, 1000, 2000}}) {
        SCOPED_TRACE(r.kind);
        const FxExpression* e = FXAPI::getFxExpression(r.kind);
        const ParameterAttributes a = fxAttrs(r.minimum, r.maximum);
        for (std::int32_t v = r.minimum; v <= r.maximum; ++v) {
            const std::string text = fxShow(*e, v);
            HVariant fast;
            HVariant slow;
            const HResult rf = e->fromText(fast, text.c_str(), static_cast<unsigned>(text.size()), a);
            const HResult rs = e->fromTextExhaustive(slow, text.c_str(), static_cast<unsigned>(text.size()), a);
            // The two searches are compared with each other, not with v: where several raw values
            // share a text, both must give the lowest one.
            ASSERT_EQ(rf, rs) << text;
            ASSERT_EQ(fast.toInt(), slow.toInt()) << text;
        }
        // A kind whose texts carry a unit reads a number typed without it
        // as the text with it.
        const std::string unit = r.kind == 3 ? "Hz" : r.kind == 15 ? "ms" : "";
        for (const char* text : strangers) {
            // The exhaustive search knows only complete texts, so it gets the unit added. For kind
            // 3, "10.00" typed alone must give what "10.00Hz" gives, raw 199. For kinds without an
            // entry above, the text stays as it is, and "5.0s" is a real text of kind 5.
            const std::string printed = std::string(text) + unit;
            // Both start from the same value, so a refusal that changes only one of them shows up.
            HVariant fast(static_cast<std::int32_t>(-7));
            HVariant slow(static_cast<std::int32_t>(-7));
            EXPECT_EQ(e->fromText(fast, text, static_cast<unsigned>(std::strlen(text)), a),
                      e->fromTextExhaustive(slow, printed.c_str(), static_cast<unsigned>(printed.size()), a))
                << text;
            EXPECT_EQ(fast.toInt(), slow.toInt()) << text;
        }
    }
}

// A delay typed without its unit is the delay that shows with it.
TEST(FxExpression, DelayTypedWithOrWithoutItsUnit)
{
    const FxExpression* e = FXAPI::getFxExpression(15);
    const ParameterAttributes a = fxAttrs(10, 5000);
    struct Typed {
        const char* text;
        HResult result;
        std::int32_t value;
    };
    // The unit may be left out but not doubled, replaced by another or given without a number;
    // those texts leave the preset -7 in place.
    for (const Typed t : {Typed{"112.0ms", 0u, 1120}, Typed{"112.0", 0u, 1120}, Typed{"1.0", 0u, 10},
                          Typed{"ms", Expression::EXPR_E_VALUE, -7}, Typed{"112.0msms", Expression::EXPR_E_VALUE, -7},
                          Typed{"112.0s", Expression::EXPR_E_VALUE, -7}}) {
        SCOPED_TRACE(t.text);
        HVariant out(static_cast<std::int32_t>(-7));
        EXPECT_EQ(e->fromText(out, t.text, static_cast<unsigned>(std::strlen(t.text)), a), t.result);
        EXPECT_EQ(out.toInt(), t.value);
    }
}

// Rules under which several raw values share one text: the lowest wins,
// also when it lies below the window the inverse looks at first.
TEST(FxExpression, InverseFindsTheFirstOfEqualTexts)
{
    // With a factor of 0.1 and no decimals, about ten neighbouring raw values show the same whole
    // number. The falling rule starts at 3.0 and drops by 0.5 per raw value, so the search has to
    // cope with texts that decrease as the raw value grows.
    const FXAPI::GetFxValueInfo_Step coarse("%.0f", 0.1);
    const FXAPI::GetFxValueInfo_Step falling("%.1f", -0.5, 3.0);
    const FXAPI::GetFxValueInfo_Step tiny("%.0f", 0.001);  // reach too wide: exhaustive
    for (const FXAPI::GetFxValueInfo_Step* info : {&coarse, &falling, &tiny}) {
        for (std::int32_t v = -40; v <= 40; ++v) {
            FXAPI::FxValueInfo vi{};
            ASSERT_EQ(info->getValueInfo(vi, v), 0u);
            std::int32_t fast = 0;
            std::int32_t slow = 0;
            const unsigned n = static_cast<unsigned>(std::strlen(vi.text));
            ASSERT_TRUE(info->findRawValue(&fast, vi.text, n, -40, 40)) << vi.text;
            ASSERT_TRUE(FXAPI::fxFindRawValueExhaustive(*info, &slow, vi.text, n, -40, 40));
            EXPECT_EQ(fast, slow) << vi.text;
        }
    }
    std::int32_t out = 0;
    ASSERT_TRUE(coarse.findRawValue(&out, "1", 1, -40, 40));
    FXAPI::FxValueInfo below{};
    // The value just below the one found must show another text, which proves that the first of
    // the equal ones was returned.
    ASSERT_EQ(coarse.getValueInfo(below, out - 1), 0u);
    EXPECT_STRNE(below.text, "1");
}

TEST(FxExpression, ValueInfoRefusals)
{
    FXAPI::FxValueInfo vi{};
    // A step of zero would give all raw values one text. It is refused, and the text and number
    // are cleared.
    const FXAPI::GetFxValueInfo_Step zero("%.1f", 0.0);
    EXPECT_EQ(zero.getValueInfo(vi, 5), 0x80000000u);
    EXPECT_STREQ(vi.text, "");
    EXPECT_EQ(vi.number, 0.0);
    // The number is a double, which a "%d" format cannot print, so the format is refused before
    // use.
    const FXAPI::GetFxValueInfo_Step odd("%d", 1.0);
    EXPECT_EQ(odd.getValueInfo(vi, 5), 0x80000000u);
    const FXAPI::GetFxValueInfo_Step step("%.2f", 0.05, 0.05);
    ASSERT_EQ(step.getValueInfo(vi, 41), 0u);
    EXPECT_STREQ(vi.text, "2.10");
    EXPECT_DOUBLE_EQ(vi.number, 2.1);
    // The row count says 5 but there is no table; both directions must refuse instead of reading
    // through the null pointer.
    const FXAPI::GetFxValueInfo_Table empty(nullptr, 5);
    EXPECT_EQ(empty.getValueInfo(vi, 0), 0x80000000u);
    std::int32_t out = 0;
    EXPECT_FALSE(empty.findRawValue(&out, "x", 1, 0, 10));
}

TEST(FxExpression, ExpressionWithoutValueInfo)
{
    // An expression may exist without a rule for its values. Each conversion then reports that,
    // and the length and position are set to 0 instead of keeping their presets.
    const FxExpression e(nullptr, 0);
    char text[8] = "x";
    unsigned length = 5;
    EXPECT_EQ(e.toText(text, &length, sizeof(text), HVariant(static_cast<std::int32_t>(1)), fxAttrs(0, 10), 0),
              FXAPI::FXEXPR_E_NO_INFO);
    EXPECT_EQ(length, 0u);
    HVariant out;
    EXPECT_EQ(e.fromText(out, "1", 1, fxAttrs(0, 10)), FXAPI::FXEXPR_E_NO_INFO);
    unsigned position = 77;
    EXPECT_EQ(e.valueToPosition(&position, HVariant(static_cast<std::int32_t>(5)), fxAttrs(0, 10)),
              FXAPI::FXEXPR_E_NO_INFO);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(e.stepValue(out, HVariant(static_cast<std::int32_t>(5)), fxAttrs(0, 10), 1, 1, 2),
              FXAPI::FXEXPR_E_NO_INFO);
}

TEST(FxExpression, CutTextIsTerminatedAndReported)
{
    const FxExpression* e = FXAPI::getFxExpression(14);
    // Filled with x and without a terminator, so a missing NUL cannot be hidden by an old one. Raw
    // 63 is "Center", of which three characters and the NUL fit.
    char text[4] = {'x', 'x', 'x', 'x'};
    unsigned length = 0;
    EXPECT_EQ(e->toText(text, &length, sizeof(text), HVariant(static_cast<std::int32_t>(63)), fxAttrs(0, 126), 0),
              Expression::EXPR_E_BUFFER);
    EXPECT_STREQ(text, "Cen");
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(e->toText(nullptr, &length, 4, HVariant(static_cast<std::int32_t>(63)), fxAttrs(0, 126), 0),
              Expression::EXPR_E_BUFFER);
    // getTextLength reports the full 6 characters where toText reported the 3 it wrote, so a
    // caller can learn from it that 7 bytes are needed.
    unsigned textLength = 0;
    EXPECT_EQ(e->getTextLength(&textLength, HVariant(static_cast<std::int32_t>(63)), fxAttrs(0, 126), 0), 0u);
    EXPECT_EQ(textLength, 6u);
}

// tableMode 1 steps finely and 2 normally. expected is checked on a range error as well, because
// stepValue then still hands back the limit it stopped at.
struct StepCase {
    unsigned kind;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t step;
    std::int32_t value;
    int delta;
    int tableMode;
    std::int32_t expected;
    HResult result;
};

class FxExpressionSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(FxExpressionSteps, MovesByItsGrid)
{
    const StepCase& c = GetParam();
    HVariant out;
    EXPECT_EQ(FXAPI::getFxExpression(c.kind)->stepValue(out, HVariant(c.value), fxAttrs(c.minimum, c.maximum, c.step),
                                                        c.delta, 1, c.tableMode),
              c.result);
    EXPECT_EQ(out.toInt(), c.expected);
}

// Kind 15 has a multiplier of 10, so a normal step from 1120 gives 1130, while from 4995 it would
// reach 5005 and stops at 5000 with a range error. Kind 16 moves to multiples instead of adding:
// finely, 1013 goes up to 1020, the next multiple of 20, and normally 7300 goes up to 10000, the
// next multiple of 5000.
INSTANTIATE_TEST_SUITE_P(
    Table, FxExpressionSteps,
    ::testing::Values(
        // multiplier 0: DefaultExpression's step
        StepCase{0, -99, 99, 1, 50, 1, 2, 51, 0}, StepCase{0, -99, 99, 1, 99, 1, 2, 99, Expression::EXPR_E_RANGE},
        // delay in 0.1 ms: 1 ms normally, the step finely
        StepCase{15, 10, 5000, 1, 1120, 1, 2, 1130, 0}, StepCase{15, 10, 5000, 1, 1120, -1, 1, 1119, 0},
        StepCase{15, 10, 5000, 1, 4995, 1, 2, 5000, Expression::EXPR_E_RANGE},
        // single delay: the 20 us grid finely, a 5 ms grid normally
        StepCase{16, 1000, 1000000, 20, 1000, 1, 1, 1020, 0}, StepCase{16, 1000, 1000000, 20, 1013, 1, 1, 1020, 0},
        StepCase{16, 1000, 1000000, 20, 1000, 1, 2, 5000, 0}, StepCase{16, 1000, 1000000, 20, 7300, 1, 2, 10000, 0},
        StepCase{16, 1000, 1000000, 20, 10000, -1, 2, 5000, 0},
        // off the 5 ms grid, a step down drops below the grid point under it
        StepCase{16, 1000, 1000000, 20, 7300, -1, 2, 1000, Expression::EXPR_E_RANGE},
        StepCase{16, 1000, 1000000, 20, 4000, -1, 2, 1000, Expression::EXPR_E_RANGE}));

TEST(FxExpression, PositionsAndIndicesAreDefaultExpressions)
{
    const FxExpression* e = FXAPI::getFxExpression(0);
    unsigned position = 0;
    // Positions run from 30 to 330, so 50 of 0 to 100 lies halfway: 30 + 150 = 180.
    EXPECT_EQ(e->valueToPosition(&position, HVariant(static_cast<std::int32_t>(50)), fxAttrs(0, 100)), 0u);
    EXPECT_EQ(position, 180u);
    unsigned index = 99;
    EXPECT_EQ(e->valueToIndex(&index, 0, HVariant(static_cast<std::int32_t>(50)), fxAttrs(0, 100)),
              Expression::EXPR_E_VALUE);
    EXPECT_EQ(index, 0u);
    // Eleven entries over 0 to 100 are 10 apart, which puts 50 at index 5. Zero entries were
    // refused above and the index cleared.
    EXPECT_EQ(e->valueToIndex(&index, 11, HVariant(static_cast<std::int32_t>(50)), fxAttrs(0, 100)), 0u);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(e->getPositionLow(), 30u);
    EXPECT_EQ(e->getPositionHigh(), 330u);
}

TEST(FxExpression, Collection)
{
    // Repeated calls must return the same collection, and its entries must be the very objects
    // that getFxExpression returns. Valid ids are 0 to 16; 17 gives null in both.
    Expression::ExpressionCollection& collection = FXAPI::getFxExpressionCollection();
    EXPECT_EQ(&collection, &FXAPI::getFxExpressionCollection());
    EXPECT_EQ(collection.getCount(), 17u);
    for (std::uint32_t id = 0; id < 17; ++id) {
        EXPECT_EQ(collection.findExpression(id), FXAPI::getFxExpression(id));
        EXPECT_NE(FXAPI::getFxExpression(id), nullptr);
    }
    EXPECT_EQ(collection.findExpression(17), nullptr);
    EXPECT_EQ(FXAPI::getFxExpression(17), nullptr);
    EXPECT_NE(dynamic_cast<FXAPI::FxDelay2Expression*>(FXAPI::getFxExpression(16)), nullptr);
    // These multipliers are the normal steps seen in the step cases: 10 raw units for the delay in
    // 0.1 ms and 5000 for the single delay.
    EXPECT_EQ(FXAPI::getFxExpression(15)->getStepMultiplier(), 10);
    EXPECT_EQ(FXAPI::getFxExpression(16)->getStepMultiplier(), 5000);
}

}  // namespace
