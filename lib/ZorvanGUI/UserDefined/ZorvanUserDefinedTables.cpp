// The assignment tables of the foot switch, the user-defined keys and the
// user-defined knobs, and the operations of the three table objects.

#include "ZorvanUserDefined.h"
#include "ZorvanUserDefinedDetail.h"

#include "ZorvanKeyServices.h"
#include "ZorvanProductInfo.h"

namespace ZORVAN {

namespace {

// ---- shared static lists ----

QStringList& zvUdFootSwitchFunctionList()
{
    // The list lives as long as the program, so a returned reference stays valid, but its texts
    // are replaced by the next fill. Each kind has its own function and parameter-1 lists, so
    // asking for the key names does not disturb those of the knobs.
    static QStringList list;
    return list;
}
QStringList& zvUdKeyFunctionList()
{
    static QStringList list;
    return list;
}
QStringList& zvUdKnobFunctionList()
{
    static QStringList list;
    return list;
}
QStringList& zvUdFootSwitchParameter1List()
{
    static QStringList list;
    return list;
}
QStringList& zvUdKeyParameter1List()
{
    static QStringList list;
    return list;
}
QStringList& zvUdKnobParameter1List()
{
    static QStringList list;
    return list;
}
QStringList& zvUdKnobEmptyList()
{
    // Separate from parameter2List(), so a knob row without options leaves the texts of the last
    // parameter-2 provider in place.
    static QStringList list;
    return list;
}

// The absent parameter: one option with an empty key and name.
const UserDefinedNameEntry kZvUdNoEntry = {};

// ---- parameter-2 providers of the fixed lists ----

const QStringList& zvUdNoOption(int)
{
    QStringList& list = UserDefinedDetail::parameter2List();
    list.clear();
    // One empty text, not an empty list: isValidParameter2() compares the position with the list
    // size, so without it position 0 would be refused and functions such as Help or No Assign
    // could not be stored.
    list.append(QString());
    return list;
}

const QStringList& zvUdKnobNoOption(int)
{
    QStringList& list = zvUdKnobEmptyList();
    list.clear();
    list.append(QString());
    return list;
}

// The fixed lists are made once; a provider hands out a shared copy in the
// shared parameter-2 list (no per-call string building).
QStringList zvUdMakeEffectUnits()
{
    QStringList list;
    // Positions 0 and 1 become FX 1 and FX 2, positions 2 to 7 become INS FX 1 to INS FX 6, which
    // makes eight texts.
    for (int n = 1; n <= 2; ++n) {
        list.append(QStringLiteral("FX %1").arg(n));
    }
    for (int n = 1; n <= 6; ++n) {
        list.append(QStringLiteral("INS FX %1").arg(n));
    }
    return list;
}

// "A00" to "A99", then "B00" to "B99": the scene texts the scene keys read.
QStringList zvUdMakeSceneNumbers()
{
    QStringList list;
    list.reserve(200);
    // The position is bank * 100 + number, so position 105 is bank 1, number 5, the text "B05".
    for (int bank = 0; bank < 2; ++bank) {
        for (int number = 0; number < 100; ++number) {
            list.append(QString::fromLatin1(composeSceneText(bank, number).c_str()));
        }
    }
    return list;
}

const QStringList& zvUdHandOut(const QStringList& fixed)
{
    QStringList& list = UserDefinedDetail::parameter2List();
    // QStringList shares its data implicitly, so this copies no strings. When a later provider
    // clears or appends to the shared list, that list detaches and the fixed one keeps its texts.
    list = fixed;
    return list;
}

const QStringList& zvUdAutomixerGroups(int)
{
    // These rows have storesKey 0, so the text shown is also the text stored as Parameter2.
    // Changing a spelling here changes what goes into the memory, not only what the drum shows.
    static const QStringList fixed = {QStringLiteral("Group a"), QStringLiteral("Group b")};
    return zvUdHandOut(fixed);
}

const QStringList& zvUdEffectUnits(int)
{
    static const QStringList fixed = zvUdMakeEffectUnits();
    return zvUdHandOut(fixed);
}

const QStringList& zvUdEqBands(int)
{
    // The order sets the option positions, and the number of texts has to agree with the count of
    // 6 in g_zvUdP2Eq.
    static const QStringList fixed = {QStringLiteral("HPF"),     QStringLiteral("LPF"),      QStringLiteral("Low"),
                                      QStringLiteral("Low-Mid"), QStringLiteral("High-Mid"), QStringLiteral("High")};
    return zvUdHandOut(fixed);
}

// The model is read on every call.
const QStringList& zvUdMonitorSources(int)
{
    // The rack has a single ST IN, so the later positions shift: Playback is position 4 here and 5
    // in the other list. A position taken under one model therefore means something else under the
    // other.
    static const QStringList rack = {QStringLiteral("STEREO"), QStringLiteral("SUB"), QStringLiteral("ST IN"),
                                     QStringLiteral("USB 33/34"), QStringLiteral("Playback")};
    static const QStringList others = {QStringLiteral("STEREO"),  QStringLiteral("SUB"),
                                       QStringLiteral("ST IN 1"), QStringLiteral("ST IN 2"),
                                       QStringLiteral("USB 33/34"), QStringLiteral("Playback")};
    return zvUdHandOut(UserDefinedDetail::isRackModel() ? rack : others);
}

const QStringList& zvUdRecorderTransport(int)
{
    // Seven texts for the count of 7 in g_zvUdP2Recorder. A text added without raising that count
    // would show in the drum but be refused by isValidParameter2().
    static const QStringList fixed = {QStringLiteral("Play/Pause"), QStringLiteral("Stop"),
                                      QStringLiteral("Next"),       QStringLiteral("Previous"),
                                      QStringLiteral("Rec"),        QStringLiteral("Auto Rec"),
                                      QStringLiteral("Rec & Start")};
    return zvUdHandOut(fixed);
}

const QStringList& zvUdSceneNumbers(int)
{
    static const QStringList fixed = zvUdMakeSceneNumbers();
    return zvUdHandOut(fixed);
}

// ---- option entries (key / name) ----

const UserDefinedNameEntry kZvUdAutomixer1[] = {{"BYPASS", "Bypass"}, {"SPECIFIC CH", "Specific CH"}};
// The first text of an entry is the key that is stored, the second the name shown in the drum. The
// knobs have a brightness list of their own.
const UserDefinedNameEntry kZvUdBrightness1[] = {{"BANK CHANGE", "Bank Change"}};
const UserDefinedNameEntry kZvUdSpecificCh1[] = {{"SPECIFIC CH", "Specific CH"}};
// The positions pick the parameter-2 description in g_chSelectP2: Inc and Dec lead to a blank one,
// Specific CH at position 2 to the channel list. Reordering one array means reordering the other.
const UserDefinedNameEntry kZvUdChSelect1[] = {{"INC", "Inc"}, {"DEC", "Dec"}, {"SPECIFIC CH", "Specific CH"}};
const UserDefinedNameEntry kZvUdClearCue1[] = {{"CLEAR CUE", "Clear CUE"}};
const UserDefinedNameEntry kZvUdEffect1[] = {{"BYPASS", "Bypass"}};
const UserDefinedNameEntry kZvUdEq1[] = {{"BAND SELECT", "Band Select"}};
const UserDefinedNameEntry kZvUdMeter1[] = {{"PEAK HOLD ON", "Peak Hold ON"}};
// Output at position 0 has no parameter 2, Source Select at position 1 leads to the source list in
// g_monitorP2[1].
const UserDefinedNameEntry kZvUdMonitor1[] = {{"OUTPUT", "Output"}, {"SOURCE SELECT", "Source Select"}};
// The keys offer the last four (groups 3 to 6).
const UserDefinedNameEntry kZvUdMuteMaster1[] = {
    {"INPUT", "MUTE 1 (INPUT)"}, {"FX", "MUTE 2 (FX)"},       {"GROUP 3", "MUTE GROUP 3"},
    {"GROUP 4", "MUTE GROUP 4"}, {"GROUP 5", "MUTE GROUP 5"}, {"GROUP 6", "MUTE GROUP 6"},
};
// Specific CH has to stay at position 1, where g_oscillatorP2 holds its channel list.
const UserDefinedNameEntry kZvUdOscillator1[] = {{"OSCILLATOR ON", "Oscillator ON"},
                                                 {"SPECIFIC CH", "Specific CH"}};
// zvUdIsBookmarkWithSel() compares with the text "BOOKMARK SEL", so this key and that test have to
// change together.
const UserDefinedNameEntry kZvUdPageChange1[] = {
    {"BOOKMARK", "Bookmark"}, {"BOOKMARK SEL", "Bookmark with \"SEL\""}, {"CLOSE POPUP", "Close Popup"}};
const UserDefinedNameEntry kZvUdRecorder1[] = {{"TRANSPORT", "Transport"}};
// Seven entries for the seven descriptions of g_zvUdP2Scene. Only the last one, Direct
// Recall/Store at position 6, takes a scene number.
const UserDefinedNameEntry kZvUdScene1[] = {
    {"INC", "Inc"},
    {"DEC", "Dec"},
    {"STORE", "Store"},
    {"RECALL", "Recall"},
    {"INC RECALL", "Inc Recall"},
    {"DEC RECALL", "Dec Recall"},
    {"D RECALL STORE", "Direct Recall/Store"},
};

// Screen and Panel have to stay first: when the count in g_knobP1[1] is 2, the list is cut after
// them and CH Name and CH Color are no longer offered.
const UserDefinedNameEntry kZvUdKnobBrightness1[] = {
    {"SCREEN", "Screen"}, {"PANEL", "Panel"}, {"CH NAME", "CH Name"}, {"CH COLOR", "CH Color"}};
const UserDefinedNameEntry kZvUdKnobChSelect1[] = {{"INC/DEC", "Inc/Dec"}};
// Thirteen entries, one for each description in g_knobSelectedChP2. Send Level has to stay at
// position 10, because that is where the send list sits; the other twelve have no parameter 2.
const UserDefinedNameEntry kZvUdKnobSelectedCh1[] = {
    {"CH LEVEL", "CH Level"},
    {"COMP 1-KNOB/THR", "Comp 1-knob/Thr"},
    {"DIGITAL GAIN", "Digital Gain"},
    {"EQ 1-KNOB/GAIN", "EQ 1-knob/Gain"},
    {"EQ BAND SELECT", "EQ Band Select"},
    {"EQ FREQUENCY", "EQ Frequency"},
    {"EQ Q", "EQ Q"},
    {"GATE THRESHOLD", "Gate Threshold"},
    {"HPF", "HPF"},
    {"INPUT GAIN", "Input Gain"},
    {"SEND LEVEL", "Send Level"},
    {"PAN", "Pan/BAL"},
    {"AUTOMIXER WEIGHT", "Automixer Weight"},
};
constexpr int kZvUdKnobSendLevelOption = 10;

// Takes the array by reference so that its length is deduced. A plain pointer does not compile
// here, so a count cannot silently come from something that is not an array.
template <std::size_t N>
constexpr int zvUdCount(const UserDefinedNameEntry (&)[N])
{
    return static_cast<int>(N);
}

// ---- function tables ----

const UserDefinedNameEntry kZvUdFootSwitchFunctions[Util_userDefinedFootSwitch::kFunctionCount] = {
    {"", "No Assign"},
    {"AUTOMIXER", "Automixer"},
    {"BRIGHTNESS", "Brightness"},
    {"CH ON", "CH ON"},
    {"CH SELECT", "CH Select"},
    {"CLEAR CUE", "Clear CUE"},
    {"CUE", "CUE"},
    {"EFFECT", "Effect"},
    {"EQ", "EQ"},
    {"HELP", "Help"},
    {"METER", "Meter"},
    {"MONITOR", "Monitor"},
    {"MUTE MASTER", "Mute Master"},
    {"OSCILLATOR", "Oscillator"},
    {"PAGE CHANGE", "Page Change"},
    {"RECORDER", "Recorder"},
    {"SCENE", "Scene"},
    {"TAP TEMPO", "Tap Tempo"},
};

// Lacks the foot switch's Clear CUE and Tap Tempo, so the positions part ways after CH Select: CUE
// is 5 here and 6 there. A function position therefore only has a meaning together with the tables
// of its own kind.
const UserDefinedNameEntry kZvUdKeyFunctions[Util_userDefinedKey::kFunctionCount] = {
    {"", "No Assign"},
    {"AUTOMIXER", "Automixer"},
    {"BRIGHTNESS", "Brightness"},
    {"CH ON", "CH ON"},
    {"CH SELECT", "CH Select"},
    {"CUE", "CUE"},
    {"EFFECT", "Effect"},
    {"EQ", "EQ"},
    {"HELP", "Help"},
    {"METER", "Meter"},
    {"MONITOR", "Monitor"},
    {"MUTE MASTER", "Mute Master"},
    {"OSCILLATOR", "Oscillator"},
    {"PAGE CHANGE", "Page Change"},
    {"RECORDER", "Recorder"},
    {"SCENE", "Scene"},
};

// The position in this table also indexes g_knobP1 and kZvUdKnobP2, so a new function needs a row
// at the same place in all of them.
const UserDefinedNameEntry kZvUdKnobFunctions[Util_userDefinedKnob::kFunctionCount] = {
    {"", "No Assign"},
    {"BRIGHTNESS", "Brightness"},
    {"CH LEVEL", "CH Level"},
    {"CH SELECT", "CH Select"},
    {"MONITOR LEVEL", "Monitor Level"},
    {"SELECTED CH", "Selected CH"},
    {"RTA OFFSET", "RTA Offset"},
};

// ---- parameter-1 providers ----

const QStringList& zvUdFillParameter1(QStringList& list, const UserDefinedTableSet& tables, int function)
{
    // Cleared before the checks, so an unknown function yields an empty list and not the texts of
    // the call before.
    list.clear();
    if (function < 0 || function >= tables.functionCount) {
        return list;
    }
    const UserDefinedParamInfo* info = tables.parameter1[function];
    if (info->entries == nullptr) {
        return list;
    }
    // Reads the count as it stands now, so a lowered count shortens the list on the next call. A
    // row made from kZvUdNoEntry adds one empty text.
    for (int i = 0; i < info->count; ++i) {
        list.append(QString::fromLatin1(info->entries[i].name));
    }
    return list;
}

const QStringList& zvUdFootSwitchParameter1(int function)
{
    // A provider receives only the function position, so each kind needs its own to supply the
    // list and the tables. Going through instance() lets it read rows that are defined further
    // down and that in turn name this provider.
    return zvUdFillParameter1(zvUdFootSwitchParameter1List(), Util_userDefinedFootSwitch::instance().tables(),
                              function);
}
const QStringList& zvUdKeyParameter1(int function)
{
    return zvUdFillParameter1(zvUdKeyParameter1List(), Util_userDefinedKey::instance().tables(), function);
}
const QStringList& zvUdKnobParameter1(int function)
{
    return zvUdFillParameter1(zvUdKnobParameter1List(), Util_userDefinedKnob::instance().tables(), function);
}

// ---- parameter-1 descriptions, per kind (they differ in the provider) ----

#define ZV_UD_P1(provider, entries) {provider, zvUdCount(entries), entries, 0}
// A count of 1 with the blank entry keeps position 0 valid, so a function without parameter 1,
// such as Help, still passes isValidParameter1() and can be stored.
#define ZV_UD_P1_NONE(provider) {provider, 1, &kZvUdNoEntry, 0}

// Row n describes function n of kZvUdFootSwitchFunctions, for example Clear CUE at 5 in both.
// Nothing compares the two orders, so a misplaced row would offer the options of another function.
UserDefinedParamInfo g_zvUdFsP1[Util_userDefinedFootSwitch::kFunctionCount] = {
    ZV_UD_P1_NONE(zvUdFootSwitchParameter1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdAutomixer1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdBrightness1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdSpecificCh1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdChSelect1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdClearCue1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdSpecificCh1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdEffect1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdEq1),
    ZV_UD_P1_NONE(zvUdFootSwitchParameter1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdMeter1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdMonitor1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdMuteMaster1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdOscillator1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdPageChange1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdRecorder1),
    ZV_UD_P1(zvUdFootSwitchParameter1, kZvUdScene1),
    ZV_UD_P1_NONE(zvUdFootSwitchParameter1),
};

// Follows the order of kZvUdKeyFunctions. The Mute Master row starts at the third entry and counts
// four, so position 0 means "GROUP 3" on a key but "INPUT" on the foot switch.
UserDefinedParamInfo g_zvUdKeyP1[Util_userDefinedKey::kFunctionCount] = {
    ZV_UD_P1_NONE(zvUdKeyParameter1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdAutomixer1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdBrightness1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdSpecificCh1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdChSelect1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdSpecificCh1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdEffect1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdEq1),
    ZV_UD_P1_NONE(zvUdKeyParameter1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdMeter1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdMonitor1),
    {zvUdKeyParameter1, 4, &kZvUdMuteMaster1[2], 0},
    ZV_UD_P1(zvUdKeyParameter1, kZvUdOscillator1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdPageChange1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdRecorder1),
    ZV_UD_P1(zvUdKeyParameter1, kZvUdScene1),
};

#undef ZV_UD_P1
#undef ZV_UD_P1_NONE

// ---- parameter-2 descriptions ----

#define ZV_UD_NONE {zvUdNoOption, 1, &kZvUdNoEntry, 0}
#define ZV_UD_KNOB_NONE {zvUdKnobNoOption, 1, &kZvUdNoEntry, 0}

// A row is indexed by the parameter-1 position, and parameter2Info() does not know its length. It
// must hold at least as many descriptions as the longest parameter-1 list that uses it, here the
// six options of the foot switch's Mute Master.
UserDefinedParamInfo g_zvUdP2None[7] = {ZV_UD_NONE, ZV_UD_NONE, ZV_UD_NONE, ZV_UD_NONE,
                                        ZV_UD_NONE, ZV_UD_NONE, ZV_UD_NONE};
// Ten options declared, eight texts: the two without text never validate.
UserDefinedParamInfo g_zvUdP2Effect[1] = {{zvUdEffectUnits, 10, &kZvUdNoEntry, 0}};
// With storesKey 0 the entry is not read, but it must not be null: parameter2Key() returns an
// empty text for a row without entries.
UserDefinedParamInfo g_zvUdP2Eq[1] = {{zvUdEqBands, 6, &kZvUdNoEntry, 0}};
UserDefinedParamInfo g_zvUdP2Recorder[1] = {{zvUdRecorderTransport, 7, &kZvUdNoEntry, 0}};
// Only position 6 has the 200 scene texts. Its option 105, for example, is stored as "B05".
UserDefinedParamInfo g_zvUdP2Scene[7] = {ZV_UD_NONE, ZV_UD_NONE, ZV_UD_NONE, ZV_UD_NONE,
                                         ZV_UD_NONE, ZV_UD_NONE, {zvUdSceneNumbers, 200, &kZvUdNoEntry, 0}};
// Blank descriptions with the knobs' own provider. The longest parameter-1 list that uses this row
// is Brightness with up to four options.
UserDefinedParamInfo g_zvUdKnobP2None[13] = {ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE,
                                             ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE,
                                             ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE,
                                             ZV_UD_KNOB_NONE};

}  // namespace

// The rows that change at run time: channel lists and model-dependent counts.
namespace UserDefinedDetail {

// Row 1 starts with count 0 and no entries, so isValidParameter2() refuses every position until
// both are filled in. Its storesKey of 1 means that the key of the chosen entry is stored and not
// the name shown.
UserDefinedParamInfo g_automixerP2[2] = {{zvUdAutomixerGroups, 2, &kZvUdNoEntry, 0},
                                         {automixerChannelNames, 0, nullptr, 1}};
// Both the CH ON function and the knob function CH Level point at this row, so a change to its
// count or entries reaches all three control kinds.
UserDefinedParamInfo g_chOnP2[1] = {{channelPairNames, 0, nullptr, 1}};
// Uses the same provider as g_chOnP2 but is a row of its own, so its count and entries have to be
// filled separately.
UserDefinedParamInfo g_cueP2[1] = {{channelPairNames, 0, nullptr, 1}};
UserDefinedParamInfo g_chSelectP2[3] = {ZV_UD_NONE, ZV_UD_NONE, {channelSelectNames, 0, nullptr, 1}};
UserDefinedParamInfo g_oscillatorP2[2] = {ZV_UD_NONE, {oscillatorChannelNames, 0, nullptr, 1}};
// Six is the count for the models with two ST IN sources. Should it still be 6 on the rack,
// position 5 is refused all the same, because the provider then returns only five texts.
UserDefinedParamInfo g_monitorP2[2] = {ZV_UD_NONE, {zvUdMonitorSources, 6, &kZvUdNoEntry, 0}};
// Indexed by the positions of kZvUdKnobSelectedCh1, with the send list at 10. Until that row is
// filled, Send Level can be picked as parameter 1 but validates with no parameter 2.
UserDefinedParamInfo g_knobSelectedChP2[13] = {
    ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE,
    ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE,
    {sendLevelNames, 0, nullptr, 1}, ZV_UD_KNOB_NONE, ZV_UD_KNOB_NONE};
// One description for each knob function. It is not const, since the brightness count in row 1 can
// change while the program runs.
UserDefinedParamInfo g_knobP1[Util_userDefinedKnob::kFunctionCount] = {
    {zvUdKnobParameter1, 1, &kZvUdNoEntry, 0},
    {zvUdKnobParameter1, zvUdCount(kZvUdKnobBrightness1), kZvUdKnobBrightness1, 0},
    {zvUdKnobParameter1, zvUdCount(kZvUdSpecificCh1), kZvUdSpecificCh1, 0},
    {zvUdKnobParameter1, zvUdCount(kZvUdKnobChSelect1), kZvUdKnobChSelect1, 0},
    {zvUdKnobParameter1, 1, &kZvUdNoEntry, 0},
    {zvUdKnobParameter1, zvUdCount(kZvUdKnobSelectedCh1), kZvUdKnobSelectedCh1, 0},
    {zvUdKnobParameter1, 1, &kZvUdNoEntry, 0},
};

QStringList& parameter2List()
{
    // Being local to the function, the list is built on first use, whichever file asks first. A
    // caller that keeps the reference sees its texts replaced by the next provider call, so texts
    // needed longer have to be copied.
    static QStringList list;
    return list;
}

bool isRackModel()
{
    return ZorvanProductInfo::getInstance().getModel(0) == ZorvanProductInfo::kModelQZRack;
}

}  // namespace UserDefinedDetail

#undef ZV_UD_NONE
#undef ZV_UD_KNOB_NONE

namespace {

// Per function, the first description of its parameter-2 row.
UserDefinedParamInfo* const kZvUdFsP2[Util_userDefinedFootSwitch::kFunctionCount] = {
    g_zvUdP2None,     // No Assign
    UserDefinedDetail::g_automixerP2,    // Automixer
    g_zvUdP2None,     // Brightness
    UserDefinedDetail::g_chOnP2,         // CH ON
    UserDefinedDetail::g_chSelectP2,     // CH Select
    g_zvUdP2None,     // Clear CUE
    UserDefinedDetail::g_cueP2,          // CUE
    g_zvUdP2Effect,   // Effect
    g_zvUdP2Eq,       // EQ
    g_zvUdP2None,     // Help
    g_zvUdP2None,     // Meter
    UserDefinedDetail::g_monitorP2,      // Monitor
    g_zvUdP2None,     // Mute Master (six)
    UserDefinedDetail::g_oscillatorP2,   // Oscillator
    g_zvUdP2None,     // Page Change
    g_zvUdP2Recorder, // Recorder
    g_zvUdP2Scene,    // Scene
    g_zvUdP2None,     // Tap Tempo
};

// Follows the order of kZvUdKeyFunctions. The rows are the same objects the foot switch uses, so a
// channel list filled once serves both kinds.
UserDefinedParamInfo* const kZvUdKeyP2[Util_userDefinedKey::kFunctionCount] = {
    g_zvUdP2None,     // No Assign
    UserDefinedDetail::g_automixerP2,    // Automixer
    g_zvUdP2None,     // Brightness
    UserDefinedDetail::g_chOnP2,         // CH ON
    UserDefinedDetail::g_chSelectP2,     // CH Select
    UserDefinedDetail::g_cueP2,          // CUE
    g_zvUdP2Effect,   // Effect
    g_zvUdP2Eq,       // EQ
    g_zvUdP2None,     // Help
    g_zvUdP2None,     // Meter
    UserDefinedDetail::g_monitorP2,      // Monitor
    g_zvUdP2None,     // Mute Master (four)
    UserDefinedDetail::g_oscillatorP2,   // Oscillator
    g_zvUdP2None,     // Page Change
    g_zvUdP2Recorder, // Recorder
    g_zvUdP2Scene,    // Scene
};

// Functions without parameter 2 use the knobs' blank row, while CH Level borrows the row of the
// keys and the foot switch.
UserDefinedParamInfo* const kZvUdKnobP2[Util_userDefinedKnob::kFunctionCount] = {
    g_zvUdKnobP2None,      // No Assign
    g_zvUdKnobP2None,      // Brightness
    UserDefinedDetail::g_chOnP2,              // CH Level: the description of CH ON
    g_zvUdKnobP2None,      // CH Select
    g_zvUdKnobP2None,      // Monitor Level
    UserDefinedDetail::g_knobSelectedChP2,    // Selected CH
    g_zvUdKnobP2None,      // RTA Offset
};

// There is one parameter-1 description per function, so each pointer names a single object. The
// pointers in kZvUdFsP2 name the first of several, which are then counted by the parameter-1
// position.
UserDefinedParamInfo* const kZvUdFsP1Rows[Util_userDefinedFootSwitch::kFunctionCount] = {
    &g_zvUdFsP1[0],  &g_zvUdFsP1[1],  &g_zvUdFsP1[2],  &g_zvUdFsP1[3],  &g_zvUdFsP1[4],  &g_zvUdFsP1[5],
    &g_zvUdFsP1[6],  &g_zvUdFsP1[7],  &g_zvUdFsP1[8],  &g_zvUdFsP1[9],  &g_zvUdFsP1[10], &g_zvUdFsP1[11],
    &g_zvUdFsP1[12], &g_zvUdFsP1[13], &g_zvUdFsP1[14], &g_zvUdFsP1[15], &g_zvUdFsP1[16], &g_zvUdFsP1[17],
};
UserDefinedParamInfo* const kZvUdKeyP1Rows[Util_userDefinedKey::kFunctionCount] = {
    &g_zvUdKeyP1[0],  &g_zvUdKeyP1[1],  &g_zvUdKeyP1[2],  &g_zvUdKeyP1[3],  &g_zvUdKeyP1[4],  &g_zvUdKeyP1[5],
    &g_zvUdKeyP1[6],  &g_zvUdKeyP1[7],  &g_zvUdKeyP1[8],  &g_zvUdKeyP1[9],  &g_zvUdKeyP1[10], &g_zvUdKeyP1[11],
    &g_zvUdKeyP1[12], &g_zvUdKeyP1[13], &g_zvUdKeyP1[14], &g_zvUdKeyP1[15],
};
// Points at the rows in UserDefinedDetail, so a brightness count changed there is seen here at
// once.
UserDefinedParamInfo* const kZvUdKnobP1Rows[Util_userDefinedKnob::kFunctionCount] = {
    &UserDefinedDetail::g_knobP1[0], &UserDefinedDetail::g_knobP1[1], &UserDefinedDetail::g_knobP1[2],
    &UserDefinedDetail::g_knobP1[3], &UserDefinedDetail::g_knobP1[4], &UserDefinedDetail::g_knobP1[5],
    &UserDefinedDetail::g_knobP1[6],
};

// Ties together arrays that must all run in the same function order. The one function count bounds
// every one of them.
const UserDefinedTableSet kZvUdFsTables = {kZvUdFootSwitchFunctions, Util_userDefinedFootSwitch::kFunctionCount,
                                           kZvUdFsP1Rows, kZvUdFsP2, zvUdFootSwitchFunctionList};
const UserDefinedTableSet kZvUdKeyTables = {kZvUdKeyFunctions, Util_userDefinedKey::kFunctionCount, kZvUdKeyP1Rows,
                                            kZvUdKeyP2, zvUdKeyFunctionList};
const UserDefinedTableSet kZvUdKnobTables = {kZvUdKnobFunctions, Util_userDefinedKnob::kFunctionCount,
                                             kZvUdKnobP1Rows, kZvUdKnobP2, zvUdKnobFunctionList};

bool zvUdIsBookmarkWithSel(const QString& functionKey, const QString& parameter1Key)
{
    // Compares the stored keys, with case, and not the drum names: "Page Change" would not match.
    return functionKey == QLatin1String("PAGE CHANGE") && parameter1Key == QLatin1String("BOOKMARK SEL");
}

}  // namespace

// ---- Util_userDefinedCore ----

const QStringList& Util_userDefinedCore::functionNames() const
{
    const UserDefinedTableSet& t = tables();
    // Each kind returns its own list, refilled on every call. Holding the reference is fine as
    // long as nobody changes the list, as the same names are put back.
    QStringList& list = t.functionNameList();
    list.clear();
    for (int i = 0; i < t.functionCount; ++i) {
        list.append(QString::fromLatin1(t.functions[i].name));
    }
    return list;
}

UserDefinedListProvider Util_userDefinedCore::parameter1Provider(int function) const
{
    // Null for an unknown function, so the caller has to test the result before calling it.
    return isValidFunction(function) ? tables().parameter1[function]->provider : nullptr;
}

UserDefinedListProvider Util_userDefinedCore::parameter2Provider(int function, int parameter1) const
{
    const UserDefinedParamInfo* info = parameter2Info(function, parameter1);
    return info != nullptr ? info->provider : nullptr;
}

bool Util_userDefinedCore::isValidFunction(int function) const
{
    // The cast turns a negative position into a very large one, so a single comparison covers both
    // ends. With the 16 key functions, -1 becomes 4294967295 and fails just as 16 does.
    return static_cast<unsigned>(function) < static_cast<unsigned>(tables().functionCount);
}

bool Util_userDefinedCore::isValidParameter1(int function, int parameter1) const
{
    // The function test has to come first, because it guards the array access in the last part.
    return isValidFunction(function) && parameter1 >= 0 && parameter1 < tables().parameter1[function]->count;
}

bool Util_userDefinedCore::isValidParameter2(int function, int parameter1, int parameter2) const
{
    const UserDefinedParamInfo* info = parameter2Info(function, parameter1);
    // The null test stands first, since parameter2Info() gives null when the function or parameter
    // 1 is out of range.
    if (info == nullptr || info->provider == nullptr || parameter2 < 0 || parameter2 >= info->count) {
        return false;
    }
    // Rows that store a key need only their entries. The others are measured by the provider's
    // list: Effect declares ten options but has eight texts, so 7 passes and 8 fails. That call
    // refills the shared list, so validating can replace texts a caller still holds by reference.
    if (info->storesKey != 0) {
        return info->entries != nullptr;
    }
    // A declared option without a text would store an empty Parameter2.
    return parameter2 < info->provider(parameter2).size();
}

QString Util_userDefinedCore::functionKey(int function) const
{
    // An unknown function gives the same empty text as No Assign, so a caller that must tell them
    // apart has to validate first.
    return isValidFunction(function) ? QString::fromLatin1(tables().functions[function].key) : QString();
}

QString Util_userDefinedCore::parameter1Key(int function, int parameter1) const
{
    if (!isValidParameter1(function, parameter1)) {
        return QString();
    }
    const UserDefinedParamInfo* info = tables().parameter1[function];
    return info->entries != nullptr ? QString::fromLatin1(info->entries[parameter1].key) : QString();
}

QString Util_userDefinedCore::parameter2Key(int function, int parameter1, int parameter2) const
{
    const UserDefinedParamInfo* info = parameter2Info(function, parameter1);
    if (info == nullptr || info->entries == nullptr || parameter2 < 0 || parameter2 >= info->count) {
        return QString();
    }
    // Channel rows store the entry's key, the fixed lists store the text shown. For the keys' EQ
    // function (7) with Band Select (0) and option 3, the provider's list is used and "Low-Mid"
    // comes back.
    if (info->storesKey != 0) {
        return QString::fromLatin1(info->entries[parameter2].key);
    }
    if (info->provider == nullptr) {
        return QString();
    }
    const QStringList& list = info->provider(parameter2);
    // The count may be larger than the list, as with Effect options 8 and 9, so the size is tested
    // before the access. The text is returned by value and survives the next refill.
    return parameter2 < list.size() ? list.at(parameter2) : QString();
}

const UserDefinedParamInfo* Util_userDefinedCore::parameter2Info(int function, int parameter1) const
{
    // This is the only bound on the row index below, so each parameter-2 row must be at least as
    // long as its function's parameter-1 count.
    if (!isValidParameter1(function, parameter1)) {
        return nullptr;
    }
    // Steps from the first description of the row: foot-switch Scene (16) with Direct Recall/Store
    // (6) reaches the seventh one, the scene numbers.
    return &tables().parameter2[function][parameter1];
}

int Util_userDefinedCore::parameter1Count(int function) const
{
    // Zero for an unknown function, while a function without parameter 1 counts one blank option.
    return isValidFunction(function) ? tables().parameter1[function]->count : 0;
}

// ---- the three kinds ----

const Util_userDefinedFootSwitch& Util_userDefinedFootSwitch::instance()
{
    // One object serves all callers of this kind. It picks its data through tables(), on which the
    // shared operations above are built.
    static const Util_userDefinedFootSwitch object;
    return object;
}
bool Util_userDefinedFootSwitch::isBookmarkWithSel(const QString& functionKey, const QString& parameter1Key) const
{
    return zvUdIsBookmarkWithSel(functionKey, parameter1Key);
}
const UserDefinedTableSet& Util_userDefinedFootSwitch::tables() const { return kZvUdFsTables; }

const Util_userDefinedKey& Util_userDefinedKey::instance()
{
    static const Util_userDefinedKey object;
    return object;
}
bool Util_userDefinedKey::isBookmarkWithSel(const QString& functionKey, const QString& parameter1Key) const
{
    return zvUdIsBookmarkWithSel(functionKey, parameter1Key);
}
const UserDefinedTableSet& Util_userDefinedKey::tables() const { return kZvUdKeyTables; }

const Util_userDefinedKnob& Util_userDefinedKnob::instance()
{
    static const Util_userDefinedKnob object;
    return object;
}
// The knobs have no Page Change function, so there is no such bookmark to recognise and parameter
// 2 is looked up normally.
bool Util_userDefinedKnob::isBookmarkWithSel(const QString&, const QString&) const { return false; }
const UserDefinedTableSet& Util_userDefinedKnob::tables() const { return kZvUdKnobTables; }

}  // namespace ZORVAN
