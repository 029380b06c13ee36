/*
 * Holds the fixed rows of the enumerated parameter kinds and the constructors that hand them to
 * StringTableExpression. A row's place in its array is the entry number that values carry, so
 * inserting, removing or reordering rows changes the meaning of numeric values. The base class
 * does the stepping, text and position work from the rows alone. Only ChannelColorExpression adds
 * behaviour: its getExtraInfo looks up a colour in a second array that runs parallel to its rows.
 */
#include "expr_TextTableKinds.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace Expression {

namespace {

// Null texts fall back to the name, so entry 0 reads "A" in every text style.
constexpr StringTableEntry kABSelectRows[] = {{"A", nullptr, nullptr}, {"B", nullptr, nullptr}};

constexpr StringTableEntry kBusTypeRows[] = {{"VARI", nullptr, nullptr}, {"FIXED", nullptr, nullptr}};

// Every alternative text here is null, so stepValue and positionToValue deliver the name itself,
// which is what getExtraInfo compares with. An alternative that differed from its name would no
// longer find its colour there.
constexpr StringTableEntry kChannelColorRows[] = {
    {"Blue", nullptr, nullptr},   {"Green", nullptr, nullptr},   {"Orange", nullptr, nullptr},
    {"Pink", nullptr, nullptr},   {"Purple", nullptr, nullptr},  {"Red", nullptr, nullptr},
    {"SkyBlue", nullptr, nullptr}, {"Yellow", nullptr, nullptr}, {"", nullptr, nullptr},
};

// 0, red, green, blue per row of kChannelColorRows.
constexpr std::uint8_t kChannelColorBytes[][4] = {
    {0, 0, 0, 255}, {0, 0, 255, 0},   {0, 255, 127, 0},  {0, 255, 0, 255}, {0, 63, 0, 255},
    {0, 255, 0, 0}, {0, 0, 255, 255}, {0, 255, 255, 15}, {0, 0, 0, 0},
};

// getExtraInfo uses one index for both arrays. This check covers their lengths only; a row
// inserted in the middle needs its colour at the same place in the other array.
static_assert(std::size(kChannelColorRows) == std::size(kChannelColorBytes));

// Only the short style of entry 1 differs: it gives "HSLF", while the alternative style falls back
// to "HIGH SHELF".
constexpr StringTableEntry kDeEsserFilterTypeRows[] = {{"BELL", nullptr, nullptr}, {"HIGH SHELF", nullptr, "HSLF"}};

// The alternatives are more than upper-case copies: entry 3 is "Ch Pre Dynamics1" by name and "CH
// PRE DYNA" by alternative. Both texts name the entry, and stepping delivers the second one.
constexpr StringTableEntry kKeyinSourceRows[] = {
    {"Self Pre EQ", "SELF PRE EQ", nullptr},
    {"Self Post EQ", "SELF POST EQ", nullptr},
    {"Ch Pre EQ", "CH PRE EQ", nullptr},
    {"Ch Pre Dynamics1", "CH PRE DYNA", nullptr},
    {"Ch Post Dynamics2", "CH POST DYNA", nullptr},
    {"Mix Pre EQ", "MIX PRE EQ", nullptr},
    {"Mix Pre Dynamics1", "MIX PRE DYNA", nullptr},
    {"Mix Post Dynamics2", "MIX POST DYNA", nullptr},
    {"Matrix Pre EQ", "MTX PRE EQ", nullptr},
    {"Matrix Pre Dynamics1", "MTX PRE DYNA", nullptr},
    {"Matrix Post Dynamics2", "MT POST DYNA", nullptr},
    {"Stereo Pre EQ", "ST PRE EQ", nullptr},
    {"Stereo Pre Dynamics1", "ST PRE DYNA", nullptr},
    {"Stereo Post Dynamics2", "ST POST DYNA", nullptr},
};

// These names look like numbers but are matched as texts: the text "5" names entry 1, while the
// numeric value 5 lies beyond the four rows.
constexpr StringTableEntry kKeyinSurroundLinkRows[] = {
    {"5.1", nullptr, nullptr}, {"5", nullptr, nullptr}, {"3+2", nullptr, nullptr}, {"2+2", nullptr, nullptr}};

// All three texts are given, and any of them names the row, so a text must not occur in two rows:
// "Soft-1", "SOFT-1" and "S-1" all mean entry 1.
constexpr StringTableEntry kKneeRows[] = {
    {"Hard", "HARD", "Hrd"},       {"Soft-1", "SOFT-1", "S-1"}, {"Soft-2", "SOFT-2", "S-2"},
    {"Soft-3", "SOFT-3", "S-3"}, {"Soft-4", "SOFT-4", "S-4"}, {"Soft-5", "SOFT-5", "S-5"},
};

constexpr StringTableEntry kDynamicsTypeRows[] = {
    {"PM Comp", "PM COMP", nullptr}, {"Classic Comp", "CLASSIC COMP", nullptr}, {"EXPANDER", "EXPANDER", nullptr},
    {"GATE", "GATE", nullptr},       {"DUCKING", "DUCKING", nullptr},           {"DE-ESSER", "DE-ESSER", nullptr},
};

// The effect parameter tables are found by these names, so changing a spelling here also affects
// that lookup and not just the displayed text.
constexpr StringTableEntry kEffectTypeRows[] = {
    {"ReverbHall", nullptr, nullptr},    {"ReverbRoom", nullptr, nullptr},    {"ReverbStage", nullptr, nullptr},
    {"ReverbPlate", nullptr, nullptr},   {"EarlyRef", nullptr, nullptr},      {"GateReverb", nullptr, nullptr},
    {"ReverseGate", nullptr, nullptr},   {"MonoDelay", nullptr, nullptr},     {"StereoDelay", nullptr, nullptr},
    {"SingleDelay", nullptr, nullptr},   {"DelayLCR", nullptr, nullptr},      {"Echo", nullptr, nullptr},
    {"PingPongDelay", nullptr, nullptr}, {"Chorus", nullptr, nullptr},        {"Flange", nullptr, nullptr},
    {"Symphonic", nullptr, nullptr},     {"Phaser", nullptr, nullptr},        {"MultiBandComp", nullptr, nullptr},
    {"Delay->Reverb", nullptr, nullptr}, {"DualPitch", nullptr, nullptr},
};

// The name and the displayed text differ in wording: entry 1 is called "Mono", but its alternative
// and short texts are both "LCR", and that is what stepping delivers.
constexpr StringTableEntry kPanModeRows[] = {{"Stereo/Mono", "ST/M", "ST/M"}, {"Mono", "LCR", "LCR"}};

constexpr StringTableEntry kPEQTypeRows[] = {
    {"Normal", "NORMAL", nullptr}, {"Shelving EQ", "SHELF", nullptr}, {"Untitled", "BOLD", nullptr}};

constexpr StringTableEntry kSignalStereoInputTypeRows[] = {
    {"Stereo", nullptr, nullptr},  {"L Mono", nullptr, nullptr},    {"R Mono", nullptr, nullptr},
    {"LR Mono", nullptr, nullptr}, {"LR Invert", "LR Inv", nullptr},
};

constexpr StringTableEntry kSignalTypeRows[] = {
    {"Mono", nullptr, nullptr}, {"Stereo", nullptr, nullptr}, {"5.1", nullptr, nullptr}};

// 56 rows, entries 0 ("Kick") to 55 ("Blank"). New icons belong at the end if the existing numbers
// are to keep their meaning.
constexpr StringTableEntry kIconNameRows[] = {
    {"Kick", nullptr, nullptr},        {"Snare", nullptr, nullptr},        {"Hi-Hat", nullptr, nullptr},
    {"TomTom", nullptr, nullptr},      {"FloorTom", nullptr, nullptr},     {"Cymbal", nullptr, nullptr},
    {"DrumKit", nullptr, nullptr},     {"Perc.", nullptr, nullptr},        {"Mallets", nullptr, nullptr},
    {"A.Bass", nullptr, nullptr},      {"E.Bass", nullptr, nullptr},       {"BassAmp", nullptr, nullptr},
    {"A.Guitar", nullptr, nullptr},    {"E.Guitar", nullptr, nullptr},     {"GuitarAmp", nullptr, nullptr},
    {"Trumpet", nullptr, nullptr},     {"Trombone", nullptr, nullptr},     {"Saxophone", nullptr, nullptr},
    {"Flute", nullptr, nullptr},       {"Strings", nullptr, nullptr},      {"Piano", nullptr, nullptr},
    {"Organ", nullptr, nullptr},       {"Keyboard", nullptr, nullptr},     {"Male", nullptr, nullptr},
    {"Female", nullptr, nullptr},      {"Choir", nullptr, nullptr},        {"DynamicMic", nullptr, nullptr},
    {"CondenserMic", nullptr, nullptr}, {"InstMic", nullptr, nullptr},     {"WirelessMic", nullptr, nullptr},
    {"Headset", nullptr, nullptr},     {"SpeechMic", nullptr, nullptr},    {"DirectBox", nullptr, nullptr},
    {"Foh", nullptr, nullptr},         {"Speaker", nullptr, nullptr},      {"Subwoofer", nullptr, nullptr},
    {"Wedge", nullptr, nullptr},       {"In-Ear", nullptr, nullptr},       {"Monitor", nullptr, nullptr},
    {"Effector", nullptr, nullptr},    {"Processor", nullptr, nullptr},    {"Media1", nullptr, nullptr},
    {"Media2", nullptr, nullptr},      {"Media3", nullptr, nullptr},       {"Video", nullptr, nullptr},
    {"Mixer", nullptr, nullptr},       {"PC", nullptr, nullptr},           {"Audience", nullptr, nullptr},
    {"ArrowLeft", nullptr, nullptr},   {"ArrowRight", nullptr, nullptr},   {"Exclamation", nullptr, nullptr},
    {"Smile", nullptr, nullptr},       {"Money", nullptr, nullptr},        {"Star1", nullptr, nullptr},
    {"Star2", nullptr, nullptr},       {"Blank", nullptr, nullptr},
};

// Fixes the lengths of the three longest tables, so a row lost or added by accident stops the
// build. A changed order passes unnoticed.
static_assert(std::size(kIconNameRows) == 56);
static_assert(std::size(kEffectTypeRows) == 20);
static_assert(std::size(kKeyinSourceRows) == 14);

// Takes the array by reference so that N is deduced from the rows themselves. A plain pointer does
// not match, which rules out a count that disagrees with its table.
template <std::size_t N>
constexpr unsigned textTableCount(const StringTableEntry (&)[N])
{
  return static_cast<unsigned>(N);
}

} // namespace

// Passes the rows by pointer. They are namespace-scope constants and live as long as the program,
// so an object of any kind can keep using them.
#define EXPR_DEFINE_TEXT_TABLE_KIND(Name, Rows)                                                                        \
  Name::Name() : StringTableExpression(Rows, textTableCount(Rows), 30, 330) {}

// Each line needs the matching declaration in the header. ChannelColorExpression is written out
// below because its class also declares getExtraInfo, which the macro does not provide for.
EXPR_DEFINE_TEXT_TABLE_KIND(ABSelectExpression, kABSelectRows)
EXPR_DEFINE_TEXT_TABLE_KIND(BusTypeExpression, kBusTypeRows)
EXPR_DEFINE_TEXT_TABLE_KIND(DynamicsDeEsserFilterTypeExpression, kDeEsserFilterTypeRows)
EXPR_DEFINE_TEXT_TABLE_KIND(DynamicsKeyinSourceExpression, kKeyinSourceRows)
EXPR_DEFINE_TEXT_TABLE_KIND(DynamicsKeyinSurroundLinkExpression, kKeyinSurroundLinkRows)
EXPR_DEFINE_TEXT_TABLE_KIND(DynamicsKneeExpression, kKneeRows)
EXPR_DEFINE_TEXT_TABLE_KIND(DynamicsTypeExpression, kDynamicsTypeRows)
EXPR_DEFINE_TEXT_TABLE_KIND(EffectTypeExpression, kEffectTypeRows)
EXPR_DEFINE_TEXT_TABLE_KIND(PanModeExpression, kPanModeRows)
EXPR_DEFINE_TEXT_TABLE_KIND(PEQTypeExpression, kPEQTypeRows)
EXPR_DEFINE_TEXT_TABLE_KIND(SignalStereoInputTypeExpression, kSignalStereoInputTypeRows)
EXPR_DEFINE_TEXT_TABLE_KIND(SignalTypeExpression, kSignalTypeRows)
EXPR_DEFINE_TEXT_TABLE_KIND(IconNameExpression, kIconNameRows)

#undef EXPR_DEFINE_TEXT_TABLE_KIND

ChannelColorExpression::ChannelColorExpression()
    : StringTableExpression(kChannelColorRows, textTableCount(kChannelColorRows), 30, 330)
{
}

// Compares the text with the name column only and with regard to case, unlike the entry lookup of
// the base class: "blue" names entry 0 there but gives no colour here.
HResult ChannelColorExpression::getExtraInfo(void* info, const HVariant& value) const
{
  if (info == nullptr)
    return EXPR_OK;
  auto* bytes = static_cast<std::uint8_t*>(info);
  // Cleared before the type is tested, so each return below leaves defined bytes. info must have
  // room for four bytes.
  std::memset(bytes, 0, 4);
  if (value.getType() != HVariant::String)
    return EXPR_OK;
  const char* text = value.toString();
  // The row index found here also selects the colour: "Green" matches at i = 1 and copies 0, 0,
  // 255, 0. Without a match the loop runs out and the cleared bytes stay.
  for (std::size_t i = 0; i < std::size(kChannelColorRows); ++i) {
    if (std::strcmp(kChannelColorRows[i].name, text) == 0) {
      std::memcpy(bytes, kChannelColorBytes[i], 4);
      break;
    }
  }
  return EXPR_OK;
}

} // namespace Expression
