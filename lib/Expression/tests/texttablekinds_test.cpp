/*
 * Checks the concrete text tables against literal lists of their rows, so a changed, moved or
 * dropped row shows up as a failure. The main test walks a list of kinds and, for each row and
 * style, formats the row number, parses the text back and compares it with findEntry. The
 * remaining tests cover matching details, the larger effect and icon tables through samples, and
 * the colour bytes that go with a channel colour's name. Row numbers serve as parameter values
 * throughout, so the order of the rows is part of what is tested.
 */
#include "expr_TextTableKinds.h"
#include "expr_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Expression;
using ExprTest::attrs;
using ExprTest::value;

struct KindRows
{
  const char* name;
  // Borrowed, not owned: it points to a local object of the test, which has to outlive the list.
  const StringTableExpression* expression;
  std::vector<std::vector<const char*>> rows;  // name, alternative, short per entry
};

// Every row of every kind in all three styles, and back from each text.
TEST(TextTableKinds, RowsInEveryStyle)
{
  const ABSelectExpression abSelect;
  const BusTypeExpression busType;
  const DynamicsDeEsserFilterTypeExpression filterType;
  const DynamicsKeyinSurroundLinkExpression surroundLink;
  const DynamicsKneeExpression knee;
  const DynamicsTypeExpression dynamicsType;
  const PanModeExpression panMode;
  const PEQTypeExpression peqType;
  const SignalStereoInputTypeExpression stereoInput;
  const SignalTypeExpression signalType;
  const DynamicsKeyinSourceExpression keyin;
  // The lists hold the texts as toText delivers them. A repeated name may therefore come from the
  // fallback for a row that has no text of its own in that style.
  const KindRows kinds[] = {
      {"ABSelect", &abSelect, {{"A", "A", "A"}, {"B", "B", "B"}}},
      {"BusType", &busType, {{"VARI", "VARI", "VARI"}, {"FIXED", "FIXED", "FIXED"}}},
      {"DeEsserFilterType", &filterType, {{"BELL", "BELL", "BELL"}, {"HIGH SHELF", "HIGH SHELF", "HSLF"}}},
      {"KeyinSurroundLink", &surroundLink, {{"5.1", "5.1", "5.1"}, {"5", "5", "5"}, {"3+2", "3+2", "3+2"}, {"2+2", "2+2", "2+2"}}},
      {"Knee",
       &knee,
       {{"Hard", "HARD", "Hrd"},
        {"Soft-1", "SOFT-1", "S-1"},
        {"Soft-2", "SOFT-2", "S-2"},
        {"Soft-3", "SOFT-3", "S-3"},
        {"Soft-4", "SOFT-4", "S-4"},
        {"Soft-5", "SOFT-5", "S-5"}}},
      {"DynamicsType",
       &dynamicsType,
       {{"PM Comp", "PM COMP", "PM Comp"},
        {"Classic Comp", "CLASSIC COMP", "Classic Comp"},
        {"EXPANDER", "EXPANDER", "EXPANDER"},
        {"GATE", "GATE", "GATE"},
        {"DUCKING", "DUCKING", "DUCKING"},
        {"DE-ESSER", "DE-ESSER", "DE-ESSER"}}},
      {"PanMode", &panMode, {{"Stereo/Mono", "ST/M", "ST/M"}, {"Mono", "LCR", "LCR"}}},
      {"PEQType", &peqType, {{"Normal", "NORMAL", "Normal"}, {"Shelving EQ", "SHELF", "Shelving EQ"}, {"Untitled", "BOLD", "Untitled"}}},
      {"SignalStereoInputType",
       &stereoInput,
       {{"Stereo", "Stereo", "Stereo"},
        {"L Mono", "L Mono", "L Mono"},
        {"R Mono", "R Mono", "R Mono"},
        {"LR Mono", "LR Mono", "LR Mono"},
        {"LR Invert", "LR Inv", "LR Invert"}}},
      {"SignalType", &signalType, {{"Mono", "Mono", "Mono"}, {"Stereo", "Stereo", "Stereo"}, {"5.1", "5.1", "5.1"}}},
      {"KeyinSource",
       &keyin,
       {{"Self Pre EQ", "SELF PRE EQ", "Self Pre EQ"},
        {"Self Post EQ", "SELF POST EQ", "Self Post EQ"},
        {"Ch Pre EQ", "CH PRE EQ", "Ch Pre EQ"},
        {"Ch Pre Dynamics1", "CH PRE DYNA", "Ch Pre Dynamics1"},
        {"Ch Post Dynamics2", "CH POST DYNA", "Ch Post Dynamics2"},
        {"Mix Pre EQ", "MIX PRE EQ", "Mix Pre EQ"},
        {"Mix Pre Dynamics1", "MIX PRE DYNA", "Mix Pre Dynamics1"},
        {"Mix Post Dynamics2", "MIX POST DYNA", "Mix Post Dynamics2"},
        {"Matrix Pre EQ", "MTX PRE EQ", "Matrix Pre EQ"},
        {"Matrix Pre Dynamics1", "MTX PRE DYNA", "Matrix Pre Dynamics1"},
        {"Matrix Post Dynamics2", "MT POST DYNA", "Matrix Post Dynamics2"},
        {"Stereo Pre EQ", "ST PRE EQ", "Stereo Pre EQ"},
        {"Stereo Pre Dynamics1", "ST PRE DYNA", "Stereo Pre Dynamics1"},
        {"Stereo Post Dynamics2", "ST POST DYNA", "Stereo Post Dynamics2"}}},
  };
  // The order must match the columns of KindRows::rows, because the same index s picks both the
  // style and the expected text.
  const int styles[] = {EXPR_STYLE_NAME, EXPR_STYLE_ALTERNATIVE, EXPR_STYLE_SHORT};
  for (const KindRows& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const auto count = static_cast<unsigned>(kind.rows.size());
    // Stops the test on a mismatch, since the range and the loops below are derived from the
    // listed rows. A surplus row in the table would otherwise go untested.
    ASSERT_EQ(count, kind.expression->getEntryCount());
    // The maximum is the last row, not the count: the six knee rows give the range 0 to 5.
    const auto a = attrs(0, static_cast<std::int32_t>(count - 1));
    for (unsigned entry = 0; entry < count; ++entry) {
      for (int s = 0; s < 3; ++s) {
        const char* expected = kind.rows[entry][s];
        SCOPED_TRACE(std::string(expected) + " style " + std::to_string(styles[s]));
        char buffer[64];
        unsigned length = 0;
        // Must be an ASSERT, because the buffer is uninitialised and is read as a string right
        // afterwards. The longest listed text has 21 characters, so 64 bytes leave ample room.
        ASSERT_EQ(EXPR_OK, kind.expression->toText(buffer, &length, sizeof buffer, value(entry), a, styles[s]));
        EXPECT_STREQ(expected, buffer);
        // The reported length does not include the terminator.
        EXPECT_EQ(std::string(expected).size(), length);
        HVariant out;
        ASSERT_EQ(EXPR_OK, kind.expression->fromText(out, expected, static_cast<unsigned>(std::string(expected).size()), a));
        // A text shared by two rows names the first of them.
        unsigned first = 0;
        ASSERT_EQ(EXPR_OK, kind.expression->findEntry(&first, expected));
        EXPECT_EQ(static_cast<std::int32_t>(first), out.toInt());
        // A row matches its own text, so the first match can be that row or an earlier one, but
        // not a later one.
        EXPECT_LE(first, entry);
      }
    }
    char buffer[64];
    unsigned length = 0;
    // The count itself is the first number past the table, for example 6 for the knee with its
    // rows 0 to 5. It fails with EXPR_E_RANGE, while an unknown text fails with EXPR_E_VALUE.
    EXPECT_EQ(EXPR_E_RANGE, kind.expression->toText(buffer, &length, sizeof buffer, value(count), a, 1));
    HVariant out;
    EXPECT_EQ(EXPR_E_VALUE, kind.expression->fromText(out, "no such row", 11, a));
  }
}

TEST(TextTableKinds, PartsEdgeCases)
{
  const DynamicsKneeExpression knee;
  const auto k = attrs(0, 5);
  // Row 2 matches the digit in "S-2" because "Hard" occupies row 0 and the soft knees start at row
  // 1.
  ExprTest::expectTexts(knee, k, {{2, "S-2", EXPR_OK}}, EXPR_STYLE_SHORT, false);
  ExprTest::expectTexts(knee, k, {{2, "SOFT-2", EXPR_OK}}, EXPR_STYLE_ALTERNATIVE, false);
  ExprTest::expectTexts(knee, k, {{2, "Soft-2", EXPR_OK}}, EXPR_STYLE_NAME, false);

  const DynamicsDeEsserFilterTypeExpression filter;
  ExprTest::expectTexts(filter, attrs(0, 1), {{0, "BELL", EXPR_OK}}, EXPR_STYLE_SHORT, false);

  const PanModeExpression panMode;
  // The name of row 0 is "Stereo/Mono", yet "mono" finds row 1, because whole texts are compared
  // and not parts. "lcr" reaches the same row through its alternative text.
  ExprTest::expectParses(panMode, attrs(0, 1), {{"lcr", 1, EXPR_OK}, {"ST/M", 0, EXPR_OK}, {"mono", 1, EXPR_OK}});

  // Stepping delivers the alternative text of the next row.
  HVariant out;
  // The result is "LCR" and not the name "Mono", so a caller that displays the stepped value shows
  // the alternative column.
  EXPECT_EQ(EXPR_OK, panMode.stepValue(out, value(0), attrs(0, 1), 1, 1, EXPR_TABLE_NORMAL));
  EXPECT_STREQ("LCR", out.toString());
}

TEST(TextTableKinds, EffectTypesAndIcons)
{
  const EffectTypeExpression effects;
  const IconNameExpression icons;
  // The counts fix the ranges used below: 20 effects give 0 to 19 and 56 icons give 0 to 55.
  // Samples at both ends and in between reveal a shifted row without listing the whole table.
  EXPECT_EQ(20u, effects.getEntryCount());
  EXPECT_EQ(56u, icons.getEntryCount());
  const auto e = attrs(0, 19);
  ExprTest::expectTexts(effects, e,
                        {{0, "ReverbHall", EXPR_OK}, {12, "PingPongDelay", EXPR_OK}, {18, "Delay->Reverb", EXPR_OK},
                         {19, "DualPitch", EXPR_OK}},
                        EXPR_STYLE_NAME, false);
  // "Reverb" alone is only the beginning of "ReverbHall", and a partial text names no row.
  ExprTest::expectParses(effects, e, {{"multibandcomp", 17, EXPR_OK}, {"Reverb", 0, EXPR_E_VALUE}});
  const auto i = attrs(0, 55);
  ExprTest::expectTexts(icons, i, {{0, "Kick", EXPR_OK}, {7, "Perc.", EXPR_OK}, {33, "Foh", EXPR_OK}, {55, "Blank", EXPR_OK}},
                        EXPR_STYLE_NAME, false);
  unsigned entries = 0, longest = 0;
  EXPECT_EQ(EXPR_OK, icons.getTableSize(&entries, &longest, EXPR_STYLE_NAME));
  EXPECT_EQ(56u, entries);
  EXPECT_EQ(12u, longest);  // "CondenserMic"
}

TEST(TextTableKinds, ChannelColorBytes)
{
  const ChannelColorExpression e;
  EXPECT_EQ(9u, e.getEntryCount());
  // In the rows for Red, Green and Blue the 255 stands in bytes 1, 2 and 3 respectively; byte 0 is
  // zero in each row listed. Names without a match are expected to give four zeros with EXPR_OK,
  // so the return code does not tell a caller whether a colour was found.
  const struct {
    const char* name;
    std::uint8_t bytes[4];
  } rows[] = {
      {"Blue", {0, 0, 0, 255}},    {"Green", {0, 0, 255, 0}},    {"Orange", {0, 255, 127, 0}},
      {"Pink", {0, 255, 0, 255}},  {"Purple", {0, 63, 0, 255}},  {"Red", {0, 255, 0, 0}},
      {"SkyBlue", {0, 0, 255, 255}}, {"Yellow", {0, 255, 255, 15}}, {"red", {0, 0, 0, 0}},  // compared exactly
      {"Black", {0, 0, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Filled with 9 so that the zeros expected for "red" and "Black" prove that the call wrote all
    // four bytes.
    std::uint8_t info[4] = {9, 9, 9, 9};
    EXPECT_EQ(EXPR_OK, e.getExtraInfo(info, HVariant(row.name, 32)));
    EXPECT_EQ(0, std::memcmp(row.bytes, info, 4));
  }
  std::uint8_t info[4] = {9, 9, 9, 9};
  // Row 5 is within the nine rows, so the zeros come from passing a number and not from a row out
  // of range.
  EXPECT_EQ(EXPR_OK, e.getExtraInfo(info, value(5)));  // a row number gives no colour
  // The combined bits are zero only if each of the four bytes is zero.
  EXPECT_EQ(0, info[0] | info[1] | info[2] | info[3]);
  // A null output is accepted and still reports EXPR_OK, even for a name that has a colour.
  EXPECT_EQ(EXPR_OK, e.getExtraInfo(nullptr, HVariant("Red", 3)));

  // The texts still find rows without regard to case.
  ExprTest::expectParses(e, attrs(0, 8), {{"blue", 0, EXPR_OK}, {"SKYBLUE", 6, EXPR_OK}});
  ExprTest::expectTexts(e, attrs(0, 8), {{8, "", EXPR_OK}}, EXPR_STYLE_NAME, false);
}

} // namespace
