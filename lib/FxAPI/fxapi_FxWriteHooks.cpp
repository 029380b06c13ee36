/*
 * Works out the values that depend on an effect value about to be stored and writes them ahead of
 * it. A hook receives the caller's value, limits it with fxHookLimit where a dependent value
 * follows from it, reads the partner rows and writes the results through fxHookWrite. Returning
 * true lets the caller's own write go on; false drops it. State lives in the bank: the two hooks
 * for the link switches save the offsets there, and the hooks of the linked thresholds and delays
 * use them later, so a link must be switched on through its hook to keep current offsets.
 */
#include "fxapi_FxWriteHooks.h"

#include "fxapi_FxModelAccess.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace FXAPI {

namespace {

// Which rows of a tempo-synced effect take part: SyncOn, Tempo and the note
// rows with the row each one sets.
struct FxSyncPair {
    int note;
    int target;
};
struct FxSyncDescriptor {
    const char* effect;
    int syncOn;
    int tempo;
    FxSyncPair pairs[4];
    int pairCount;
    int mode;  // 0 delay time, 1 modulation frequency
};

// The numbers are row numbers of the named effect: for MonoDelay, SyncOn is row 5, Tempo row 7,
// and the note in row 6 sets row 0. Entries of pairs beyond pairCount are zero and would read as
// "row 0 sets row 0", so loops must stop at pairCount.
const FxSyncDescriptor kFxSyncDescriptors[] = {
    {"MonoDelay", 5, 7, {{6, 0}}, 1, 0},
    {"PingPongDelay", 5, 7, {{6, 0}}, 1, 0},
    {"StereoDelay", 7, 10, {{8, 0}, {9, 1}}, 2, 0},
    {"DelayLCR", 11, 16, {{12, 0}, {13, 1}, {14, 2}, {15, 3}}, 4, 0},
    {"Echo", 10, 15, {{11, 0}, {12, 1}, {13, 2}, {14, 3}}, 4, 0},
    {"Delay->Reverb", 10, 12, {{11, 0}}, 1, 0},
    {"DualPitch", 13, 16, {{14, 8}, {15, 9}}, 2, 0},
    {"Chorus", 7, 9, {{8, 0}}, 1, 1},
    {"Flange", 7, 9, {{8, 0}}, 1, 1},
    {"Symphonic", 6, 8, {{7, 0}}, 1, 1},
    {"Phaser", 8, 10, {{9, 0}}, 1, 1},
};

const FxSyncDescriptor* fxSyncDescriptorOf(const FxModelAccess* access)
{
    const FxEffectType* type = getFxEffectType(access->getEffectType());
    if (type == nullptr) {
        return nullptr;
    }
    for (const FxSyncDescriptor& d : kFxSyncDescriptors) {
        if (std::strcmp(d.effect, type->name) == 0) {
            return &d;
        }
    }
    return nullptr;
}

// Reads row n as an integer; false when the read fails.
bool fxHookRead(FxModelAccess* access, int n, unsigned flags, int* out)
{
    HVariant v;
    if (hlib_failed(access->getValue(static_cast<std::uint32_t>(n), &v, flags))) {
        return false;
    }
    *out = v.toInt();
    return true;
}

bool fxHookWrite(FxModelAccess* access, int n, std::int64_t value, unsigned flags)
{
    // Callers add and subtract in 64 bits. Limiting before the cast makes a sum of 2147483648 the
    // largest int32 instead of a negative number.
    if (value < std::numeric_limits<std::int32_t>::min()) {
        value = std::numeric_limits<std::int32_t>::min();
    } else if (value > std::numeric_limits<std::int32_t>::max()) {
        value = std::numeric_limits<std::int32_t>::max();
    }
    const HVariant v(static_cast<std::int32_t>(value));
    // The write runs without hooks. With them, a linked threshold would set its neighbour, whose
    // hook would set the first one again, without end.
    return hlib_succeeded(access->setValue(static_cast<std::uint32_t>(n), v, flags, false));
}

// The value the write will store: the hooks compute their dependent values
// from it, not from the caller's unlimited value.
int fxHookLimit(const FxModelAccess* access, int n, int value)
{
    const FxParamInfo* row = access->getParamInfo(n);
    if (row == nullptr) {
        return value;
    }
    if (value < row->minimum) {
        return row->minimum;
    }
    if (value > row->maximum) {
        return row->maximum;
    }
    return value;
}

// Fractions of a whole note of notes 1..14, as numerator/denominator.
const int kFxNoteFractions[14][2] = {{1, 48}, {1, 24}, {1, 16}, {1, 12}, {3, 32}, {1, 8}, {1, 6},
                                     {3, 16}, {1, 4},  {3, 8},  {1, 2},  {3, 4},  {1, 1}, {2, 1}};

// The three thresholds of the multiband compressor and their backup rows.
constexpr int kFxThresholdRows[3] = {8, 14, 20};
constexpr int kFxBackupRows[3] = {27, 28, 29};
constexpr int kFxLinkRow = 26;
constexpr int kFxLowMidXOverRow = 4;
constexpr int kFxMidHighXOverRow = 5;

// SingleDelay rows.
constexpr int kFxDelayLRow = 0;
constexpr int kFxDelayRRow = 1;
constexpr int kFxLRLinkRow = 2;
constexpr int kFxLRDiffRow = 3;
constexpr std::int64_t kFxSingleDelayMin = 1000;
constexpr std::int64_t kFxSingleDelayMax = 1000000;

}  // namespace

bool fxNoteValue(int note, int tempo, int mode, int* out)
{
    if (note < 0 || note > 14 || mode < 0 || mode > 1 || out == nullptr) {
        return false;
    }
    double x = 0.0;
    if (note > 0) {
        // x is the note's length in milliseconds, a whole note being four quarters: note 9 at
        // tempo 500 gives 1/4 * 4 * 500 = 500, stored as 5000 in mode 0.
        x = static_cast<double>(kFxNoteFractions[note - 1][0]) / kFxNoteFractions[note - 1][1] * 4.0 * tempo;
    }
    double result = 0.0;
    if (mode == 0) {
        result = std::trunc(x * 10.0);
    } else {
        // A rate needs a note of some length.
        if (!(x > 0.0)) {
            return false;
        }
        // A quarter at tempo 500 gives 20000 / 500 + 1 = 41. A tempo of 0 was refused above,
        // before it could divide.
        result = std::trunc(20000.0 / x + 1.0);
    }
    // Casting a double outside the int range is undefined, so it is refused first; the negated
    // test also catches NaN.
    if (!(result >= std::numeric_limits<std::int32_t>::min() && result <= std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    *out = static_cast<int>(result);
    return true;
}

bool fxHookTempoSync(FxModelAccess* access, int n, int value, unsigned flags)
{
    const FxSyncDescriptor* d = fxSyncDescriptorOf(access);
    if (d == nullptr) {
        return false;
    }
    int syncOn = 0;
    if (!fxHookRead(access, d->syncOn, flags, &syncOn)) {
        return false;
    }
    if (syncOn == 0) {
        return true;
    }
    if (n == d->tempo) {
        const int tempo = fxHookLimit(access, n, value);
        // The new tempo is not stored yet, so it is passed on from here. A pair whose note cannot
        // be read or has no rate is skipped, and the other pairs still follow.
        for (int i = 0; i < d->pairCount; ++i) {
            int note = 0;
            int target = 0;
            if (fxHookRead(access, d->pairs[i].note, flags, &note) && fxNoteValue(note, tempo, d->mode, &target)) {
                (void)fxHookWrite(access, d->pairs[i].target, target, flags);
            }
        }
        return true;
    }
    for (int i = 0; i < d->pairCount; ++i) {
        if (n != d->pairs[i].note) {
            continue;
        }
        // This tests the caller's value before it is limited; otherwise 15 would silently become
        // 14. Note 0 passes, and a row that starts at note 2 then stores and computes with 2.
        if (value < 0 || value > 14) {
            return false;
        }
        // Modulation effects start at a longer note than 0: the target follows
        // the note that will be stored.
        const int note = fxHookLimit(access, n, value);
        int tempo = 0;
        int target = 0;
        if (!fxHookRead(access, d->tempo, flags, &tempo) || !fxNoteValue(note, tempo, d->mode, &target)) {
            return false;
        }
        return fxHookWrite(access, d->pairs[i].target, target, flags);
    }
    return false;
}

bool fxHookLinkedThreshold(FxModelAccess* access, int n, int value, unsigned flags)
{
    int band = -1;
    for (int i = 0; i < 3; ++i) {
        if (kFxThresholdRows[i] == n) {
            band = i;
        }
    }
    if (band < 0) {
        return false;
    }
    int link = 0;
    if (!fxHookRead(access, kFxLinkRow, flags, &link)) {
        return false;
    }
    if (link == 0) {
        return true;
    }
    int backups[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!fxHookRead(access, kFxBackupRows[i], flags, &backups[i])) {
            return false;
        }
    }
    // Offsets come from the backup rows, not from the current thresholds, so a threshold stopped
    // at its limit does not lose its distance. With backups -10, -20, -30, writing -15 to the low
    // band gives mid -15 + (-20 + 10) = -25 and high -35. The caller writes the band itself
    // afterwards.
    const std::int64_t v = fxHookLimit(access, n, value);
    for (int i = 0; i < 3; ++i) {
        if (i != band) {
            (void)fxHookWrite(access, kFxThresholdRows[i], v + (std::int64_t{backups[i]} - backups[band]), flags);
        }
    }
    return true;
}

bool fxHookCrossover(FxModelAccess* access, int n, int value, unsigned flags)
{
    const int v = fxHookLimit(access, n, value);
    int other = 0;
    if (n == kFxLowMidXOverRow) {
        if (!fxHookRead(access, kFxMidHighXOverRow, flags, &other)) {
            return false;
        }
        // The other crossover is pushed along only when passed: with mid/high at 80, writing 90
        // here moves it to 90, while 60 leaves it alone.
        return other < v ? fxHookWrite(access, kFxMidHighXOverRow, v, flags) : true;
    }
    if (n == kFxMidHighXOverRow) {
        if (!fxHookRead(access, kFxLowMidXOverRow, flags, &other)) {
            return false;
        }
        return other > v ? fxHookWrite(access, kFxLowMidXOverRow, v, flags) : true;
    }
    return false;
}

bool fxHookThresholdLink(FxModelAccess* access, int n, int value, unsigned flags)
{
    if (n != kFxLinkRow) {
        return false;
    }
    if (value == 0) {
        return true;
    }
    // The copy is made before Link itself is stored. If one row fails, false keeps the link from
    // being switched on with incomplete offsets.
    for (int i = 0; i < 3; ++i) {
        int threshold = 0;
        if (!fxHookRead(access, kFxThresholdRows[i], flags, &threshold) ||
            !fxHookWrite(access, kFxBackupRows[i], threshold, flags)) {
            return false;
        }
    }
    return true;
}

bool fxHookDelayLink(FxModelAccess* access, int n, int value, unsigned flags)
{
    if (n != kFxDelayLRow && n != kFxDelayRRow) {
        return false;
    }
    int link = 0;
    if (!fxHookRead(access, kFxLRLinkRow, flags, &link)) {
        return false;
    }
    if (link == 0) {
        return true;
    }
    int diff = 0;
    if (!fxHookRead(access, kFxLRDiffRow, flags, &diff)) {
        return false;
    }
    const std::int64_t v = fxHookLimit(access, n, value);
    // The difference is right minus left, so it is added going right and subtracted going left:
    // 998000 with a difference of 5000 gives 1003000, which is then limited to 1000000.
    std::int64_t other = n == kFxDelayLRow ? v + diff : v - diff;
    other = other < kFxSingleDelayMin ? kFxSingleDelayMin : (other > kFxSingleDelayMax ? kFxSingleDelayMax : other);
    return fxHookWrite(access, n == kFxDelayLRow ? kFxDelayRRow : kFxDelayLRow, other, flags);
}

bool fxHookLRLink(FxModelAccess* access, int n, int value, unsigned flags)
{
    if (n != kFxLRLinkRow) {
        return false;
    }
    if (value == 0) {
        return true;
    }
    int left = 0;
    int right = 0;
    if (!fxHookRead(access, kFxDelayLRow, flags, &left) || !fxHookRead(access, kFxDelayRRow, flags, &right)) {
        return false;
    }
    return fxHookWrite(access, kFxLRDiffRow, std::int64_t{right} - left, flags);
}

}  // namespace FXAPI
