/*
 * Holds the constant parameter tables of all effect types and the lookups into them. Small
 * constexpr builders fill in what parameters of one class share, each table lists the rows of one
 * effect in bank order, and kFxEffectTypes joins every table to its plug-in name. A caller turns a
 * name into an index with findFxEffectType and the index into a table with getFxEffectType, or
 * does both for one row with getFxParamInfo. The position of a row is the index of its value in
 * the effect's bank, so reordering rows changes which value a name refers to.
 */
#include "fxapi_FxParamInfo.h"

#include "fxapi_FxWriteHooks.h"

#include <cstring>

namespace FXAPI {

namespace {

// Row builders, one per parameter class: the attributes a parameter name
// carries in every effect, with the effect's own default (and, where the
// range or hook differs per effect, those too).
constexpr FxParamInfo fxRow(int n, const char* name, int type, int lo, int hi, int def, const char* unit, int kind,
                            FxWriteHook hook = nullptr)
{
    // The fixed numbers are a step of 1, no nominal value and a scaling of 1. A row that needs
    // another step or scaling is written out in full, as in kSingleDelay.
    return FxParamInfo{n, name, type, lo, hi, def, 1, 0, 0, 1, unit, kind, hook};
}
constexpr FxParamInfo fxRowNominal(int n, const char* name, int type, int lo, int hi, int def, int nominal,
                                   const char* unit, int kind)
{
    // Sets the flag that lets getNominal succeed, here with a value kept apart from the default:
    // Flange's FeedbackGain defaults to -83 while its nominal value is 0. Such rows carry no write
    // hook.
    return FxParamInfo{n, name, type, lo, hi, def, 1, 1, nominal, 1, unit, kind, nullptr};
}

constexpr FxParamInfo ReverbTime(int n, int def) { return fxRow(n, "ReverbTime", FX_TYPE_UINT8, 0, 67, def, "s", 5); }
constexpr FxParamInfo InitialDelay(int n, int def)
{
    return fxRow(n, "InitialDelay", FX_TYPE_UINT16, 10, 5000, def, "ms", 15);
}
constexpr FxParamInfo ModDelay(int n, int def) { return fxRow(n, "ModDelay", FX_TYPE_UINT16, 10, 5000, def, "ms", 15); }
// Delay times in 0.1 ms; the longest time depends on the effect.
constexpr FxParamInfo DelayTime(int n, const char* name, int hi, int def)
{
    // The lower limit of 10 is 1.0 ms, and a hi of 27000 is 2700.0 ms. No hook is attached, so a
    // direct write of a delay time only gets limited and stored.
    return fxRow(n, name, FX_TYPE_UINT16, 10, hi, def, "ms", 15);
}
constexpr FxParamInfo HighRatio(int n, int def) { return fxRow(n, "HighRatio", FX_TYPE_UINT8, 1, 10, def, nullptr, 1); }
constexpr FxParamInfo Tenths(int n, const char* name, int def)  // Diffusion, Liveness
{
    return fxRow(n, name, FX_TYPE_UINT8, 0, 10, def, nullptr, 0);
}
constexpr FxParamInfo Percent(int n, const char* name, int def)  // Density, Depth, mix balances
{
    return fxRow(n, name, FX_TYPE_UINT8, 0, 100, def, "%", 0);
}
constexpr FxParamInfo Hundred(int n, const char* name, int def)  // AMDepth, PMDepth, Offset
{
    return fxRow(n, name, FX_TYPE_UINT8, 0, 100, def, nullptr, 0);
}
constexpr FxParamInfo HPF(int n, int def) { return fxRow(n, "HPF", FX_TYPE_UINT8, 0, 104, def, "Hz", 6); }
// The range is not that of HPF: it starts at 16 and ends at 117, so the two builders cannot be
// exchanged.
constexpr FxParamInfo LPF(int n, int def) { return fxRow(n, "LPF", FX_TYPE_UINT8, 16, 117, def, "Hz", 6); }
constexpr FxParamInfo XOver(int n, const char* name, int def)
{
    // Each crossover write that asks for hooks passes through fxHookCrossover first. The range
    // starts at 1, not at 0 as for HPF.
    return fxRow(n, name, FX_TYPE_UINT8, 1, 104, def, "Hz", 6, fxHookCrossover);
}
constexpr FxParamInfo Feedback(int n, const char* name, int def)
{
    return fxRowNominal(n, name, FX_TYPE_INT8, -99, 99, def, 0, "%", 0);
}
constexpr FxParamInfo Level(int n, const char* name, int def)
{
    return fxRowNominal(n, name, FX_TYPE_INT8, -100, 100, def, 0, nullptr, 0);
}
constexpr FxParamInfo Pitch(int n, const char* name, int def)
{
    return fxRowNominal(n, name, FX_TYPE_INT8, -24, 24, def, 0, nullptr, 0);
}
constexpr FxParamInfo Fine(int n, const char* name, int def)
{
    return fxRowNominal(n, name, FX_TYPE_INT8, -50, 50, def, 0, nullptr, 0);
}
constexpr FxParamInfo Pan(int n, const char* name, int def)
{
    // The nominal value 63 is the exact middle of 0 to 126, and the upper limit still fits a
    // signed byte. DualPitch puts its two voices at the ends, 0 and 126.
    return fxRowNominal(n, name, FX_TYPE_INT8, 0, 126, def, 63, nullptr, 14);
}
constexpr FxParamInfo BandGain(int n, const char* name, int def)
{
    // The limits of -120 and 120 fit the signed byte of the type. TotalGain has a different range
    // and kind and is therefore built directly with fxRowNominal.
    return fxRowNominal(n, name, FX_TYPE_INT8, -120, 120, def, 0, "dB", 1);
}
// The hook has no default argument, so each row must state its choice: the band thresholds pass
// fxHookLinkedThreshold and the backup rows pass null.
constexpr FxParamInfo Threshold(int n, const char* name, int def, FxWriteHook hook)
{
    return fxRow(n, name, FX_TYPE_INT8, -54, 0, def, "dB", 0, hook);
}
constexpr FxParamInfo Ratio(int n, const char* name, int def)
{
    return fxRow(n, name, FX_TYPE_UINT8, 0, 16, def, nullptr, 10);
}
constexpr FxParamInfo Attack(int n, const char* name, int def)
{
    return fxRow(n, name, FX_TYPE_UINT8, 0, 120, def, "ms", 0);
}
constexpr FxParamInfo Release(int n, const char* name, int def)
{
    return fxRow(n, name, FX_TYPE_UINT8, 0, 168, def, nullptr, 11);
}
// Most switches are plain values; a hook is given only where switching affects other rows, as for
// Link and LRLink.
constexpr FxParamInfo Switch(int n, const char* name, int def, FxWriteHook hook = nullptr)
{
    return fxRow(n, name, FX_TYPE_UINT8, 0, 1, def, nullptr, 0, hook);
}
constexpr FxParamInfo Frequency(int n, int def) { return fxRow(n, "Frequency", FX_TYPE_UINT16, 0, 199, def, "Hz", 3); }
// The default is fixed at 0, while the upper limit and kind vary: EarlyRef allows 0 to 5,
// GateReverb and ReverseGate only 0 and 1.
constexpr FxParamInfo ReflectionType(int n, int hi, int kind)
{
    return fxRow(n, "Type", FX_TYPE_UINT8, 0, hi, 0, nullptr, kind);
}
constexpr FxParamInfo RoomSize(int n, int def) { return fxRow(n, "RoomSize", FX_TYPE_UINT8, 1, 200, def, nullptr, 1); }
constexpr FxParamInfo EarlyRefNum(int n, int def)
{
    return fxRow(n, "EarlyRefNum", FX_TYPE_UINT8, 1, 19, def, nullptr, 0);
}
// Has a kind of its own, 12, and therefore does not use Switch, whose kind is 0. It carries no
// hook; in the synchronised effects the Note and Tempo rows do.
constexpr FxParamInfo SyncOn(int n, int def) { return fxRow(n, "SyncOn", FX_TYPE_UINT8, 0, 1, def, nullptr, 12); }
// Note values; the modulation effects start at note 2.
constexpr FxParamInfo Note(int n, const char* name, int lo, int def)
{
    return fxRow(n, name, FX_TYPE_UINT8, lo, 14, def, nullptr, 9, fxHookTempoSync);
}
// Shares fxHookTempoSync with the Note rows, so a hooked write of either one goes through the same
// function.
constexpr FxParamInfo Tempo(int n, int def)
{
    return fxRow(n, "Tempo", FX_TYPE_UINT16, 100, 2000, def, "ms", 0, fxHookTempoSync);
}

// In units of 0.1 ms these are 2700.0, 1350.0 and 1000.0 ms. All three fit the 16-bit type used by
// DelayTime.
constexpr int kLongDelay = 27000;    // MonoDelay, Delay->Reverb, DelayLCR
constexpr int kMediumDelay = 13500;  // PingPongDelay, StereoDelay, Echo
constexpr int kShortDelay = 10000;   // DualPitch

// The first argument of each row repeats its position, and findIndex refuses a row where the two
// differ. The four plain reverbs have the same seven rows in the same order and differ only in
// their defaults.
const FxParamInfo kReverbHall[] = {
    ReverbTime(0, 31), InitialDelay(1, 1120), HighRatio(2, 2), Tenths(3, "Diffusion", 10),
    Percent(4, "Density", 100), HPF(5, 0), LPF(6, 117),
};
const FxParamInfo kReverbRoom[] = {
    ReverbTime(0, 11), InitialDelay(1, 340), HighRatio(2, 10), Tenths(3, "Diffusion", 10),
    Percent(4, "Density", 100), HPF(5, 0), LPF(6, 114),
};
const FxParamInfo kReverbStage[] = {
    ReverbTime(0, 15), InitialDelay(1, 460), HighRatio(2, 7), Tenths(3, "Diffusion", 6),
    Percent(4, "Density", 65), HPF(5, 0), LPF(6, 109),
};
const FxParamInfo kReverbPlate[] = {
    ReverbTime(0, 23), InitialDelay(1, 100), HighRatio(2, 3), Tenths(3, "Diffusion", 10),
    Percent(4, "Density", 94), HPF(5, 24), LPF(6, 110),
};
// The delay section takes rows 0 to 2, the reverb section 3 to 9 and the tempo rows 10 to 12, so
// ReverbTime is value 3 here but value 0 in the plain reverbs. Code must find a parameter by name
// or by type, not by a number common to all effects.
const FxParamInfo kDelayReverb[] = {
    DelayTime(0, "Delay", kLongDelay, 10000), Feedback(1, "FeedbackGain", 17), Percent(2, "DelayMixBalance", 46),
    ReverbTime(3, 31), HighRatio(4, 2), Tenths(5, "Diffusion", 10), Percent(6, "Density", 100), HPF(7, 0),
    LPF(8, 117), Percent(9, "ReverbMixBalance", 50), SyncOn(10, 0), Note(11, "Note", 0, 9), Tempo(12, 500),
};
// EarlyRef, GateReverb and ReverseGate share this layout of eleven rows; apart from the defaults,
// only the limit and kind of the first row change.
const FxParamInfo kEarlyRef[] = {
    ReflectionType(0, 5, 7), RoomSize(1, 51), Tenths(2, "Liveness", 10), InitialDelay(3, 100),
    Tenths(4, "Diffusion", 10), Percent(5, "Density", 100), EarlyRefNum(6, 19), Feedback(7, "FeedbackGain", 0),
    HighRatio(8, 5), HPF(9, 0), LPF(10, 108),
};
const FxParamInfo kGateReverb[] = {
    ReflectionType(0, 1, 8), RoomSize(1, 12), Tenths(2, "Liveness", 10), InitialDelay(3, 100),
    Tenths(4, "Diffusion", 9), Percent(5, "Density", 80), EarlyRefNum(6, 19), Feedback(7, "FeedbackGain", 0),
    HighRatio(8, 8), HPF(9, 0), LPF(10, 107),
};
const FxParamInfo kReverseGate[] = {
    ReflectionType(0, 1, 8), RoomSize(1, 28), Tenths(2, "Liveness", 10), InitialDelay(3, 350),
    Tenths(4, "Diffusion", 8), Percent(5, "Density", 96), EarlyRefNum(6, 12), Feedback(7, "FeedbackGain", 7),
    HighRatio(8, 8), HPF(9, 0), LPF(10, 112),
};
const FxParamInfo kMonoDelay[] = {
    DelayTime(0, "Delay", kLongDelay, 2700), Feedback(1, "FeedbackGain", 14), HighRatio(2, 4), HPF(3, 0),
    LPF(4, 115), SyncOn(5, 1), Note(6, "Note", 0, 9), Tempo(7, 500),
};
// Both channels have their own delay, feedback and note, but a single Tempo serves them, so NoteL
// at 8 and NoteR at 9 both relate to row 10.
const FxParamInfo kStereoDelay[] = {
    DelayTime(0, "DelayL", kMediumDelay, 2700), DelayTime(1, "DelayR", kMediumDelay, 3750),
    Feedback(2, "FeedbackGainL", 40), Feedback(3, "FeedbackGainR", 25), HighRatio(4, 5), HPF(5, 0), LPF(6, 115),
    SyncOn(7, 1), Note(8, "NoteL", 0, 6), Note(9, "NoteR", 0, 8), Tempo(10, 500),
};
// The notes follow the order of the delays at a distance of 12: DelayL is 0 and NoteL 12,
// DelayFeedback is 3 and NoteFeedback 15. A row inserted between them would break that distance.
const FxParamInfo kDelayLCR[] = {
    DelayTime(0, "DelayL", kLongDelay, 2700), DelayTime(1, "DelayC", kLongDelay, 7500),
    DelayTime(2, "DelayR", kLongDelay, 2500), DelayTime(3, "DelayFeedback", kLongDelay, 7500),
    Feedback(4, "FeedbackGain", 40), HighRatio(5, 6), HPF(6, 0), LPF(7, 115), Level(8, "LevelL", 80),
    Level(9, "LevelC", 80), Level(10, "LevelR", 80), SyncOn(11, 0), Note(12, "NoteL", 0, 6), Note(13, "NoteC", 0, 10),
    Note(14, "NoteR", 0, 9), Note(15, "NoteFeedback", 0, 10), Tempo(16, 500),
};
// The feedback defaults are crossed: DelayFeedbackL starts with the 2460 of DelayR and
// DelayFeedbackR with the 1760 of DelayL. The note defaults 4, 6, 6, 4 mirror this.
const FxParamInfo kEcho[] = {
    DelayTime(0, "DelayL", kMediumDelay, 1760), DelayTime(1, "DelayR", kMediumDelay, 2460),
    DelayTime(2, "DelayFeedbackL", kMediumDelay, 2460), DelayTime(3, "DelayFeedbackR", kMediumDelay, 1760),
    Feedback(4, "FeedbackGainL", 50), Feedback(5, "FeedbackGainR", -50), Feedback(6, "CrossFeedbackGain", 35),
    HighRatio(7, 4), HPF(8, 0), LPF(9, 115), SyncOn(10, 0), Note(11, "NoteL", 0, 4), Note(12, "NoteR", 0, 6),
    Note(13, "NoteFeedbackL", 0, 6), Note(14, "NoteFeedbackR", 0, 4), Tempo(15, 500),
};
// The modulation effects pass 2 as the lowest note, so setValue raises a written 0 or 1 to 2.
const FxParamInfo kChorus[] = {
    Frequency(0, 14), Hundred(1, "AMDepth", 28), Hundred(2, "PMDepth", 28), ModDelay(3, 47), Switch(4, "Wave", 0),
    HPF(5, 0), LPF(6, 117), SyncOn(7, 0), Note(8, "Note", 2, 9), Tempo(9, 500),
};
const FxParamInfo kFlange[] = {
    Frequency(0, 4), Percent(1, "Depth", 60), ModDelay(2, 75), Feedback(3, "FeedbackGain", -83), Switch(4, "Wave", 0),
    HPF(5, 0), LPF(6, 117), SyncOn(7, 0), Note(8, "Note", 2, 9), Tempo(9, 500),
};
const FxParamInfo kSymphonic[] = {
    Frequency(0, 10), Percent(1, "Depth", 75), ModDelay(2, 70), Switch(3, "Wave", 0), HPF(4, 0), LPF(5, 117),
    SyncOn(6, 0), Note(7, "Note", 2, 9), Tempo(8, 500),
};
// Phase and Stage occur in no other effect, so they are built in place instead of through a named
// builder.
const FxParamInfo kPhaser[] = {
    Frequency(0, 10), Percent(1, "Depth", 36), Feedback(2, "FeedbackGain", 78), Hundred(3, "Offset", 58),
    fxRow(4, "Phase", FX_TYPE_UINT8, 0, 71, 0, nullptr, 4), fxRow(5, "Stage", FX_TYPE_UINT8, 0, 7, 2, nullptr, 13),
    HPF(6, 0), LPF(7, 117), SyncOn(8, 0), Note(9, "Note", 2, 9), Tempo(10, 500),
};
// Each band has six consecutive rows, threshold, ratio, attack, release, bypass and solo, starting
// at 8, 14 and 20; MidRelease is thus 14 + 3 = 17. The backup rows 27 to 29 keep the order low,
// mid, high and the range of the thresholds, but have no hook, so writing them sets off no
// linking.
const FxParamInfo kMultiBandComp[] = {
    BandGain(0, "LowGain", 0), BandGain(1, "MidGain", 0), BandGain(2, "HighGain", 0),
    fxRowNominal(3, "TotalGain", FX_TYPE_INT8, -72, 12, 0, 0, "dB", 0), XOver(4, "LowMidXOver", 38),
    XOver(5, "MidHighXOver", 80), fxRow(6, "Knee", FX_TYPE_UINT8, 0, 5, 3, nullptr, 0), Switch(7, "MakeUp", 0),
    Threshold(8, "LowThreshold", 0, fxHookLinkedThreshold), Ratio(9, "LowRatio", 6), Attack(10, "LowAttack", 23),
    Release(11, "LowRelease", 34), Switch(12, "LowBypass", 0), Switch(13, "LowSolo", 0),
    Threshold(14, "MidThreshold", 0, fxHookLinkedThreshold), Ratio(15, "MidRatio", 6), Attack(16, "MidAttack", 23),
    Release(17, "MidRelease", 34), Switch(18, "MidBypass", 0), Switch(19, "MidSolo", 0),
    Threshold(20, "HighThreshold", 0, fxHookLinkedThreshold), Ratio(21, "HighRatio", 6),
    Attack(22, "HighAttack", 23), Release(23, "HighRelease", 34), Switch(24, "HighBypass", 0),
    Switch(25, "HighSolo", 0), Switch(26, "Link", 0, fxHookThresholdLink),
    Threshold(27, "LowThresholdBackup", 0, nullptr), Threshold(28, "MidThresholdBackup", 0, nullptr),
    Threshold(29, "HighThresholdBackup", 0, nullptr),
};
// Parameters of the two voices alternate, so a voice 2 row directly follows its voice 1 row, as
// with Pitch1 at 0 and Pitch2 at 1. Mode starts at 1, which means that a written 0 is raised to 1.
const FxParamInfo kDualPitch[] = {
    Pitch(0, "Pitch1", 0), Pitch(1, "Pitch2", 0), Fine(2, "Fine1", 7), Fine(3, "Fine2", -8), Level(4, "Level1", 100),
    Level(5, "Level2", 100), Pan(6, "Pan1", 0), Pan(7, "Pan2", 126), DelayTime(8, "Delay1", kShortDelay, 100),
    DelayTime(9, "Delay2", kShortDelay, 200), Feedback(10, "FeedbackGain1", 0), Feedback(11, "FeedbackGain2", 0),
    fxRow(12, "Mode", FX_TYPE_UINT8, 1, 10, 3, nullptr, 0), SyncOn(13, 0), Note(14, "Note1", 0, 6),
    Note(15, "Note2", 0, 8), Tempo(16, 500),
};
// Has the same rows as kMonoDelay, but with half the longest delay and a default of 500.0 ms
// instead of 270.0 ms.
const FxParamInfo kPingPongDelay[] = {
    DelayTime(0, "Delay", kMediumDelay, 5000), Feedback(1, "FeedbackGain", 14), HighRatio(2, 4), HPF(3, 0),
    LPF(4, 115), SyncOn(5, 1), Note(6, "Note", 0, 9), Tempo(7, 500),
};
// Times in microseconds on a 20 us grid.
const FxParamInfo kSingleDelay[] = {
    FxParamInfo{0, "DelayL", FX_TYPE_UINT32, 1000, 1000000, 1000, 20, 0, 0, 1000, "ms", 16, fxHookDelayLink},
    FxParamInfo{1, "DelayR", FX_TYPE_UINT32, 1000, 1000000, 1000, 20, 0, 0, 1000, "ms", 16, fxHookDelayLink},
    Switch(2, "LRLink", 1, fxHookLRLink),
    FxParamInfo{3, "LRDiff", FX_TYPE_INT32, -1000000, 1000000, 0, 20, 0, 0, 1000, nullptr, 0, nullptr},
};

// MultiBandComp's HighRatio is the high band's ratio, not the reverbs'
// high-frequency ratio.
static_assert(sizeof(kMultiBandComp) / sizeof(kMultiBandComp[0]) == 30, "MultiBandComp rows");

// N is deduced from the array, so rowCount follows when rows are added or removed. The entry keeps
// a pointer to the rows, which therefore need static storage as the tables above have.
template <std::size_t N>
constexpr FxEffectType fxType(const char* name, const FxParamInfo (&rows)[N])
{
    return FxEffectType{name, rows, static_cast<int>(N)};
}

// The position in this list is the effect type index that findFxEffectType returns, so moving an
// entry renumbers the types. One entry too many does not compile, while one too few leaves an
// empty entry at the end that the search would still visit. Names must not contain a slash,
// because findIndex splits "Type/Parameter" at the first one.
const FxEffectType kFxEffectTypes[FX_TYPE_COUNT] = {
    fxType("ReverbHall", kReverbHall),
    fxType("ReverbRoom", kReverbRoom),
    fxType("ReverbStage", kReverbStage),
    fxType("ReverbPlate", kReverbPlate),
    fxType("Delay->Reverb", kDelayReverb),
    fxType("EarlyRef", kEarlyRef),
    fxType("GateReverb", kGateReverb),
    fxType("ReverseGate", kReverseGate),
    fxType("MonoDelay", kMonoDelay),
    fxType("StereoDelay", kStereoDelay),
    fxType("DelayLCR", kDelayLCR),
    fxType("Echo", kEcho),
    fxType("Chorus", kChorus),
    fxType("Flange", kFlange),
    fxType("Symphonic", kSymphonic),
    fxType("Phaser", kPhaser),
    fxType("MultiBandComp", kMultiBandComp),
    fxType("DualPitch", kDualPitch),
    fxType("PingPongDelay", kPingPongDelay),
    fxType("SingleDelay", kSingleDelay),
};

}  // namespace

// Takes the -1 of a failed findFxEffectType and returns null for it, so the two calls can be
// nested without a check between them. The result points into the constant table and is not to be
// freed.
const FxEffectType* getFxEffectType(int index)
{
    if (index < 0 || index >= FX_TYPE_COUNT) {
        return nullptr;
    }
    return &kFxEffectTypes[index];
}

int findFxEffectType(const char* pluginName)
{
    if (pluginName == nullptr) {
        return -1;
    }
    for (int i = 0; i < FX_TYPE_COUNT; ++i) {
        // The comparison includes the terminator of these short names, so only the whole name
        // matches, with case respected: "Delay" does not find DelayLCR.
        if (std::strncmp(kFxEffectTypes[i].name, pluginName, FX_NAME_LENGTH) == 0) {
            return i;
        }
    }
    return -1;
}

// Needs no open effect, only a plug-in name. An unknown or null name and a row number out of range
// all give null; for example "Echo" with 15 gives its Tempo row, and 16 gives null.
const FxParamInfo* getFxParamInfo(const char* pluginName, int n)
{
    const FxEffectType* type = getFxEffectType(findFxEffectType(pluginName));
    if (type == nullptr || n < 0 || n >= type->rowCount) {
        return nullptr;
    }
    return &type->rows[n];
}

// In the codes the low byte is the size in bytes and 0x100 marks an unsigned type: FX_TYPE_UINT16
// gives 0x102 and FX_TYPE_INT32 gives 0x004. An unknown type gives 0, the same value that getType
// returns when there is no row.
std::uint32_t fxMemoryTypeCode(int type)
{
    switch (type) {
    case FX_TYPE_UINT8:
        return 0x101;
    case FX_TYPE_UINT16:
        return 0x102;
    case FX_TYPE_UINT32:
        return 0x104;
    case FX_TYPE_INT8:
        return 0x001;
    case FX_TYPE_INT16:
        return 0x002;
    case FX_TYPE_INT32:
        return 0x004;
    default:
        return 0;
    }
}

}  // namespace FXAPI
