/*
 * Turns writes to a channel's one-knob EQ items into writes to its EQ bank. attach() builds an
 * address set for each channel kind, with item numbers that mean the same thing in all of them.
 * onParameterChanged() resolves a change to a set, item and channel, and dispatch() picks the mode
 * object from the channel's mode text and calls it, once for the channel and once for its partner
 * if there is one. Intensity scales gains saved in backup items, while Loudness and Vocal look up
 * depth curves. The mode objects are shared between channels, so per-call data travels in
 * ZorvanOneKnobCall and one counter runs through the writes.
 */
#include "ZorvanLinkOneKnobEQ.h"

#include <cmath>
#include <cstring>

namespace ZORVAN {

namespace {

// Indexed by kind, so the order is fixed: the availability tables below and the literal kind
// numbers in zvOkeHasItem() rely on it (0 input, 4 mix, 6 matrix).
const char* const kZvOkeRoots[] = {"InputChannel", "StInChannel", "FxRtnChannel", "Group",
                                   "Mix",          "StMix",       "Matrix",       "Stereo"};
// Must equal the length of kZvOkeRoots. create() and selectMode() test against it before they
// index a table by kind.
constexpr std::uint32_t kZvOkeKindCount = 8;

// Position matters: entry i becomes bank item 9 + i and backup item 25 + i, the numbers used in
// the band map. Each path must start with "PEQ/Bank", because create() cuts that prefix off to
// form the backup path.
const char* const kZvOkeBankPaths[] = {
    "PEQ/Bank/BandL/Type",  "PEQ/Bank/BandL/HPFOn", "PEQ/Bank/BandL/Frequency", "PEQ/Bank/BandL/Gain",
    "PEQ/Bank/BandL/Q",     "PEQ/Bank/Band/Type",   "PEQ/Bank/Band/Frequency",  "PEQ/Bank/Band/Gain",
    "PEQ/Bank/Band/Q",      "PEQ/Bank/BandH/Type",  "PEQ/Bank/BandH/LPFOn",     "PEQ/Bank/BandH/Frequency",
    "PEQ/Bank/BandH/Gain",  "PEQ/Bank/BandH/Q",
};

// Mode availability by kind: "Intensity", "Vocal", "Loudness".
const std::uint32_t kZvOkeIntensityCount[kZvOkeKindCount] = {40, 4, 4, 8, 8, 12, 4, 2};
// A mode is offered to channels below the count, so 32 admits input channels 0 to 31 and a zero
// shuts the mode off for that kind.
const std::uint32_t kZvOkeVocalCount[kZvOkeKindCount] = {32, 0, 0, 0, 0, 0, 0, 0};
// The first three kinds have no Loudness, just as the last seven have no Vocal, so no kind offers
// both morphing modes.
const std::uint32_t kZvOkeLoudnessCount[kZvOkeKindCount] = {0, 0, 0, 8, 8, 12, 4, 2};

// Whether kind has item i.
bool zvOkeHasItem(std::uint32_t kind, std::uint32_t i)
{
    if (i == kOkeRelation) {
        return kind == 0 || kind == 4 || kind == 6;
    }
    // The separate HPF switch and frequency, with their backups, exist on input channels alone.
    if (i == 7 || i == 8 || i == 23 || i == 24) {
        return kind == 0;
    }
    // The HPF switch inside the low band, and its backup, is the counterpart for the other kinds.
    // An input channel uses item 7 instead.
    if (i == 10 || i == 26) {
        return kind != 0;
    }
    // Middle-band type, frequency, gain and Q with their backups; kinds 1 and 2 have no middle
    // bands.
    if ((i >= 14 && i <= 17) || (i >= 30 && i <= 33)) {
        return kind != 1 && kind != 2;
    }
    return true;
}

// Curves (depth: raw value).
using ZvOkePoint = ZorvanOneKnobPoint;
// Points are listed by rising depth and span 0 to 100. Two points with the same value make a
// constant, which still gets written at each depth change and so holds the parameter in place.
const ZvOkePoint kZvLdLowType[] = {{0, 0}, {100, 0}};
const ZvOkePoint kZvLdLowHpf[] = {{0, 0}, {100, 0}};
const ZvOkePoint kZvLdLowFreq[] = {{0, 900}, {100, 900}};
// A straight ramp: depth 25 gives 2000 / 100 * 25 = 500.
const ZvOkePoint kZvLdLowGain[] = {{0, 0}, {100, 2000}};
const ZvOkePoint kZvLdLowQ[] = {{0, 560}, {100, 560}};
const ZvOkePoint kZvLdMidType[] = {{0, 0}, {100, 0}};
const ZvOkePoint kZvLdMid1Freq[] = {{0, 4000}, {100, 4000}};
const ZvOkePoint kZvLdMid1Gain[] = {{0, 0}, {100, -2000}};
const ZvOkePoint kZvLdMidQ[] = {{0, 1000}, {100, 1000}};
const ZvOkePoint kZvLdMid2Freq[] = {{0, 20000}, {100, 20000}};
const ZvOkePoint kZvLdMid2Gain[] = {{0, 0}, {100, 200}};
const ZvOkePoint kZvLdHighType[] = {{0, 1}, {100, 1}};
const ZvOkePoint kZvLdHighLpf[] = {{0, 0}, {100, 0}};
const ZvOkePoint kZvLdHighFreq[] = {{0, 60000}, {100, 60000}};
const ZvOkePoint kZvLdHighGain[] = {{0, 0}, {100, 1000}};
const ZvOkePoint kZvLdHighQ[] = {{0, 1000}, {100, 1000}};

// Between breakpoints the value still slides: depth 2 lies between {1, 800} and {4, 850} and gives
// 816.67, stored as 816.
const ZvOkePoint kZvVcHpfFreq[] = {{0, 800},   {1, 800},   {4, 850},   {7, 900},   {10, 950},  {13, 1000}, {34, 1060},
                          {37, 1120}, {40, 1180}, {43, 1250}, {93, 1320}, {97, 1400}, {100, 1400}};
// Read as a step, not a ramp: off at depth 0 and on from depth 1. Vocal's onParameterWritten() may
// then replace the result.
const ZvOkePoint kZvVcHpfOn[] = {{0, 0}, {1, 1}, {100, 1}};
const ZvOkePoint kZvVcType[] = {{0, 0}, {100, 0}};
const ZvOkePoint kZvVcLowFreq[] = {{0, 3350}, {100, 3350}};
const ZvOkePoint kZvVcQ[] = {{0, 700}, {100, 700}};
const ZvOkePoint kZvVcLowGain[] = {{0, 0},     {16, -50},  {19, -100}, {22, -150}, {25, -200}, {28, -250}, {31, -300},
                          {46, -350}, {49, -400}, {52, -450}, {55, -500}, {58, -550}, {61, -600}, {100, -600}};
const ZvOkePoint kZvVcMid1Freq[] = {{0, 10000}, {100, 10000}};
// Shared by parameters of different classes, the first middle gain and the high band's LPF switch.
// The class given at lookup decides the stored type, so one table can serve both.
const ZvOkePoint kZvVcZero[] = {{0, 0}, {100, 0}};
const ZvOkePoint kZvVcMid2Freq[] = {{0, 30000}, {100, 30000}};
const ZvOkePoint kZvVcMid2Gain[] = {{0, 0}, {81, 50}, {85, 100}, {89, 150}, {93, 200}, {100, 200}};
const ZvOkePoint kZvVcHighFreq[] = {{0, 80000}, {100, 80000}};
// Not monotonic: the gain climbs to 200 at depth 77 and falls back to 0 at 93. Depth 79 gives 200
// - 50 / 4 * 2 = 175.
const ZvOkePoint kZvVcHighGain[] = {{0, 0},    {65, 50},  {69, 100}, {73, 150}, {77, 200},
                           {81, 150}, {85, 100}, {89, 50},  {93, 0},   {100, 0}};

// Takes the point count from the array type, so points can be added to a table without a separate
// count to keep in step.
template <std::size_t N>
constexpr std::uint32_t zvOkeN(const ZvOkePoint (&)[N])
{
    return static_cast<std::uint32_t>(N);
}

}  // namespace

// --- calculation -----------------------------------------------------------

void ZorvanOneKnobEQCalcStrategy::calculate(HVariant* result, const HVariant&, std::uint32_t) const
{
    if (result != nullptr) {
        *result = HVariant();
    }
}

void ZorvanOneKnobEQCalcStrategyIntensity::calculate(HVariant* result, const HVariant& backup,
                                                     std::uint32_t depth) const
{
    if (result != nullptr) {
        // The product is formed in 64 bits before the division, so it cannot overflow on the way
        // and no precision is lost early. Depth 50 returns the backup unchanged and 100 doubles
        // it; a backup of -350 at depth 75 gives -26250 / 50 = -525.
        const std::int64_t v = static_cast<std::int64_t>(backup.toInt()) * static_cast<std::int64_t>(depth) / 50;
        *result = HVariant(static_cast<std::int32_t>(v));
    }
}

bool ZorvanOneKnobEQMorphing::interpolate(HVariant* target, std::uint32_t parameterClass,
                                          const ZorvanOneKnobCurve& curve, std::uint32_t depth) const
{
    // The index names the left point of the segment. A negative one means no segment was found:
    // target stays untouched and the caller gets false.
    const std::int32_t s = findSegment(curve, depth);
    if (s < 0 || target == nullptr) {
        return false;
    }
    const ZvOkePoint& p0 = curve.points[s];
    const ZvOkePoint& p1 = curve.points[s + 1];
    // Needs p0.depth <= depth and two different depths, or the division has no meaning. On Vocal's
    // low gain at depth 17, the points {16, -50} and {19, -100} give -66.67, which is stored as
    // -66.
    const double y =
        double(p0.value) + (double(p1.value) - double(p0.value)) / double(p1.depth - p0.depth) * double(depth - p0.depth);
    // The class also fixes the stored integer type: 8-bit for types and switches, unsigned 32-bit
    // for frequency, signed 16-bit for gain, unsigned 16-bit for Q. Switches hold the left value
    // until the right point's depth is reached, so they never take an in-between value.
    switch (parameterClass) {
    case 0:
    case 1:
        *target = HVariant(static_cast<std::uint8_t>(depth < p1.depth ? p0.value : p1.value));
        return true;
    case 2:
        *target = HVariant(static_cast<std::uint32_t>(std::trunc(y)));
        return true;
    case 3:
        *target = HVariant(static_cast<std::int16_t>(std::trunc(y)));
        return true;
    case 4:
        *target = HVariant(static_cast<std::uint16_t>(std::trunc(y)));
        return true;
    default:
        return false;
    }
}

// --- band map and plain mode -----------------------------------------------

ZorvanOneKnobEQMode::ZorvanOneKnobEQMode()
{
    (void)bandMap();
}

// The modes walk this table in order, so row order is also write order. The middle rows have two
// elements because both middle bands share one item path and differ in the element index alone. In
// each row the backup item is the bank item plus 16, matching the layout built in create().
const std::vector<ZorvanOneKnobEQBandRow>& ZorvanOneKnobEQMode::bandMap()
{
    static const std::vector<ZorvanOneKnobEQBandRow> kMap = {
        {1, 0, 1, 7, 23},  {1, 0, 3, 8, 24},  {1, 1, 0, 9, 25},  {1, 1, 1, 10, 26},
        {1, 1, 3, 11, 27}, {1, 1, 4, 12, 28}, {1, 1, 5, 13, 29}, {2, 2, 0, 14, 30},
        {2, 2, 3, 15, 31}, {2, 2, 4, 16, 32}, {2, 2, 5, 17, 33}, {1, 3, 0, 18, 34},
        {1, 3, 2, 19, 35}, {1, 3, 3, 20, 36}, {1, 3, 4, 21, 37}, {1, 3, 5, 22, 38},
    };
    return kMap;
}

// Splits the middle band into one key per element, as its two elements follow different curves.
// The keys are 0 HPF, 1 low, 2 and 3 middle, 4 high; a middle row with element 1 gives 3.
// addCurve() calls must use the same numbers.
std::uint32_t ZorvanOneKnobEQMode::bandKey(const ZorvanOneKnobEQBandRow& row, std::uint32_t element)
{
    switch (row.band) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2 + (element != 0 ? 1 : 0);
    default:
        return 4;
    }
}

// HPF-on and LPF-on both fold into class 1. That stays unambiguous because no band has rows for
// both. From there the class is one below the parameter number, so gain, parameter 4, is class 3.
std::uint32_t ZorvanOneKnobEQMode::parameterClass(const ZorvanOneKnobEQBandRow& row)
{
    static const std::uint32_t kClass[] = {0, 1, 1, 2, 3, 4};
    return row.parameter < 6 ? kClass[row.parameter] : 0;
}

// Fills five entries, so out must have room for at least that many.
void ZorvanOneKnobEQMode::rowIndices(std::uint32_t* out, std::uint32_t channel, std::uint32_t element)
{
    out[0] = channel;
    out[1] = 0;
    out[2] = 0;
    out[3] = element;
    out[4] = 0;
}

ZorvanOneKnobEQMode& ZorvanOneKnobEQMode::plain()
{
    static ZorvanOneKnobEQMode instance;
    return instance;
}

// --- "Intensity" -----------------------------------------------------------

ZorvanOneKnobEQModeIntensity& ZorvanOneKnobEQModeIntensity::instance()
{
    static ZorvanOneKnobEQModeIntensity mode;
    return mode;
}

// Takes the current EQ as the new reference by copying bank values into the backup items, then
// centres the knob. Since depth 50 scales by exactly 1, starting the mode does not alter the
// sound.
HResult ZorvanOneKnobEQModeIntensity::start(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    for (const ZorvanOneKnobEQBandRow& row : bandMap()) {
        // Both ends of the copy must exist for this kind, so rows it lacks are passed over.
        if (!call.set->hasItem(row.bankItem) || !call.set->hasItem(row.backupItem)) {
            continue;
        }
        for (std::uint32_t e = 0; e < row.elements; ++e) {
            std::uint32_t at[MMS::MAX_LEVELS];
            rowIndices(at, call.channel(), e);
            HVariant v;
            // A bank value that cannot be read leaves the old backup for that element, and the
            // copy goes on with the next one.
            if (!hlib_failed(call.read(row.bankItem, &v, at))) {
                (void)call.write(row.backupItem, v, counter, at);
            }
        }
    }
    (void)call.write(kOkeDepth, HVariant(std::uint8_t{50}), counter);
    return 0;
}

// Stopping keeps what is heard: the scaled bank becomes the new backup and the knob returns to 50.
// A backup gain of 300 raised to 600 at depth 100 is then stored as 600, with depth 50 standing
// for it.
HResult ZorvanOneKnobEQModeIntensity::stop(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    return start(call, counter);
}

HResult ZorvanOneKnobEQModeIntensity::onModeChanged(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    HVariant on;
    // With the one-knob switch off or unreadable, neither backup nor depth is touched.
    if (!hlib_failed(call.read(kOkeOn, &on)) && on.toInt() != 0) {
        return start(call, counter);
    }
    return 0;
}

// Works from the backup each time, not from the current bank gain, so repeated knob moves do not
// add up: 300 becomes 600 at depth 100 and is 300 again at depth 50.
void ZorvanOneKnobEQModeIntensity::recompute(const ZorvanOneKnobCall& call, std::uint32_t depth,
                                             std::uint32_t* counter) const
{
    HVariant lowType;
    HVariant highType;
    // A failed read counts as "not 2", so the band's gain is still scaled.
    const bool lowShelf = !hlib_failed(call.read(kOkeLowType, &lowType)) && lowType.toInt() == 2;
    const bool highShelf = !hlib_failed(call.read(kOkeHighType, &highType)) && highType.toInt() == 2;
    for (const ZorvanOneKnobEQBandRow& row : bandMap()) {
        // Only gain rows are scaled. The low or high gain is also left alone when that band's type
        // reads 2.
        if (row.parameter != 4 || (row.band == 1 && lowShelf) || (row.band == 3 && highShelf)) {
            continue;
        }
        for (std::uint32_t e = 0; e < row.elements; ++e) {
            std::uint32_t at[MMS::MAX_LEVELS];
            rowIndices(at, call.channel(), e);
            HVariant g;
            // Without a readable backup there is nothing to scale, so the bank gain keeps its
            // value.
            if (hlib_failed(call.read(row.backupItem, &g, at))) {
                continue;
            }
            HVariant v;
            m_calc.calculate(&v, g, depth);
            (void)call.write(row.bankItem, v, counter, at);
        }
    }
}

HResult ZorvanOneKnobEQModeIntensity::onParameterWritten(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    HVariant on;
    // While the switch is off the handler makes no writes at all, and the original write stands by
    // itself.
    if (hlib_failed(call.read(kOkeOn, &on)) || on.toInt() == 0) {
        return 0;
    }
    // Written before recompute() because a changed backup gain is read back there; the other way
    // round, the old gain would be scaled. It uses call.indices, so the call made for a partner
    // channel puts the same value there.
    const auto item = static_cast<std::uint32_t>(call.item);
    (void)call.write(item, call.value, counter, call.indices);
    if (item == kOkeDepth) {
        recompute(call, static_cast<std::uint32_t>(call.value.toInt()), counter);
    } else if (item >= kOkeFirstBackup && item < kOkeItemCount) {
        // A backup write carries a gain, not a depth, so the current depth has to be read first. A
        // write to a bank item matches neither branch and goes no further than the write above.
        HVariant depth;
        if (!hlib_failed(call.read(kOkeDepth, &depth))) {
            recompute(call, static_cast<std::uint32_t>(depth.toInt()), counter);
        }
    }
    return 0;
}

// --- morphing modes --------------------------------------------------------

HResult ZorvanOneKnobEQModeMorphingBase::start(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    (void)call.write(kOkeDepth, HVariant(std::uint8_t{0}), counter);
    // Moves the bank to the curves' depth-0 values at once. No backup is taken here, so the
    // previous bank values are replaced.
    return applyDepth(0, call, counter);
}

// Only the knob goes back to 0. applyDepth() is not called, so the bank keeps the EQ it was last
// morphed to.
HResult ZorvanOneKnobEQModeMorphingBase::stop(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    (void)call.write(kOkeDepth, HVariant(std::uint8_t{0}), counter);
    return 0;
}

// Entering the mode while one-knob is on restarts the morph from depth 0, whatever the depth was
// before.
HResult ZorvanOneKnobEQModeMorphingBase::onModeChanged(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    HVariant on;
    if (!hlib_failed(call.read(kOkeOn, &on)) && on.toInt() != 0) {
        return start(call, counter);
    }
    return 0;
}

HResult ZorvanOneKnobEQModeMorphingBase::onParameterWritten(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    HVariant on;
    if (hlib_failed(call.read(kOkeOn, &on)) || on.toInt() == 0) {
        return 0;
    }
    const auto item = static_cast<std::uint32_t>(call.item);
    (void)call.write(item, call.value, counter, call.indices);
    // Depth alone moves the curves. Other items are just passed on, so a manual bank edit lasts
    // until the next depth change.
    if (item == kOkeDepth) {
        return applyDepth(static_cast<std::uint32_t>(call.value.toInt()), call, counter);
    }
    return 0;
}

// Writes the curve value for each row element at this depth. In Loudness at depth 50 the middle
// gain item gets -1000 for element 0 and 100 for element 1.
HResult ZorvanOneKnobEQModeMorphingBase::applyDepth(std::uint32_t depth, const ZorvanOneKnobCall& call,
                                                    std::uint32_t* counter)
{
    for (const ZorvanOneKnobEQBandRow& row : bandMap()) {
        if (!call.set->hasItem(row.bankItem)) {
            continue;
        }
        for (std::uint32_t e = 0; e < row.elements; ++e) {
            HVariant v;
            // No value from the curves means the item is left as it is, not reset.
            if (!m_curves.evaluate(&v, bandKey(row, e), parameterClass(row), depth)) {
                continue;
            }
            std::uint32_t at[MMS::MAX_LEVELS];
            rowIndices(at, call.channel(), e);
            (void)call.write(row.bankItem, v, counter, at);
        }
    }
    return 0;
}

// The first two arguments must match what bandKey() and parameterClass() return, or applyDepth()
// will not find the curve. Keys 2 and 3 share type and Q tables and differ in frequency and gain.
// They need no class 1 curve, as the band map has no switch row for the middle band.
ZorvanOneKnobEQModeLoudness::ZorvanOneKnobEQModeLoudness()
{
    m_curves.addCurve(1, 0, kZvLdLowType, zvOkeN(kZvLdLowType));
    m_curves.addCurve(1, 1, kZvLdLowHpf, zvOkeN(kZvLdLowHpf));
    m_curves.addCurve(1, 2, kZvLdLowFreq, zvOkeN(kZvLdLowFreq));
    m_curves.addCurve(1, 3, kZvLdLowGain, zvOkeN(kZvLdLowGain));
    m_curves.addCurve(1, 4, kZvLdLowQ, zvOkeN(kZvLdLowQ));
    m_curves.addCurve(2, 0, kZvLdMidType, zvOkeN(kZvLdMidType));
    m_curves.addCurve(2, 2, kZvLdMid1Freq, zvOkeN(kZvLdMid1Freq));
    m_curves.addCurve(2, 3, kZvLdMid1Gain, zvOkeN(kZvLdMid1Gain));
    m_curves.addCurve(2, 4, kZvLdMidQ, zvOkeN(kZvLdMidQ));
    m_curves.addCurve(3, 0, kZvLdMidType, zvOkeN(kZvLdMidType));
    m_curves.addCurve(3, 2, kZvLdMid2Freq, zvOkeN(kZvLdMid2Freq));
    m_curves.addCurve(3, 3, kZvLdMid2Gain, zvOkeN(kZvLdMid2Gain));
    m_curves.addCurve(3, 4, kZvLdMidQ, zvOkeN(kZvLdMidQ));
    m_curves.addCurve(4, 0, kZvLdHighType, zvOkeN(kZvLdHighType));
    m_curves.addCurve(4, 1, kZvLdHighLpf, zvOkeN(kZvLdHighLpf));
    m_curves.addCurve(4, 2, kZvLdHighFreq, zvOkeN(kZvLdHighFreq));
    m_curves.addCurve(4, 3, kZvLdHighGain, zvOkeN(kZvLdHighGain));
    m_curves.addCurve(4, 4, kZvLdHighQ, zvOkeN(kZvLdHighQ));
}

ZorvanOneKnobEQModeLoudness& ZorvanOneKnobEQModeLoudness::instance()
{
    static ZorvanOneKnobEQModeLoudness mode;
    return mode;
}

// Key 0 drives the separate HPF of input channels. The low band has no class 1 curve here: its HPF
// switch, item 10, does not exist on input channels, the one kind that offers Vocal.
ZorvanOneKnobEQModeVocal::ZorvanOneKnobEQModeVocal()
{
    m_curves.addCurve(0, 2, kZvVcHpfFreq, zvOkeN(kZvVcHpfFreq));
    m_curves.addCurve(0, 1, kZvVcHpfOn, zvOkeN(kZvVcHpfOn));
    m_curves.addCurve(1, 0, kZvVcType, zvOkeN(kZvVcType));
    m_curves.addCurve(1, 2, kZvVcLowFreq, zvOkeN(kZvVcLowFreq));
    m_curves.addCurve(1, 3, kZvVcLowGain, zvOkeN(kZvVcLowGain));
    m_curves.addCurve(1, 4, kZvVcQ, zvOkeN(kZvVcQ));
    m_curves.addCurve(2, 0, kZvVcType, zvOkeN(kZvVcType));
    m_curves.addCurve(2, 2, kZvVcMid1Freq, zvOkeN(kZvVcMid1Freq));
    m_curves.addCurve(2, 3, kZvVcZero, zvOkeN(kZvVcZero));
    m_curves.addCurve(2, 4, kZvVcQ, zvOkeN(kZvVcQ));
    m_curves.addCurve(3, 0, kZvVcType, zvOkeN(kZvVcType));
    m_curves.addCurve(3, 2, kZvVcMid2Freq, zvOkeN(kZvVcMid2Freq));
    m_curves.addCurve(3, 3, kZvVcMid2Gain, zvOkeN(kZvVcMid2Gain));
    m_curves.addCurve(3, 4, kZvVcQ, zvOkeN(kZvVcQ));
    m_curves.addCurve(4, 0, kZvVcType, zvOkeN(kZvVcType));
    m_curves.addCurve(4, 1, kZvVcZero, zvOkeN(kZvVcZero));
    m_curves.addCurve(4, 2, kZvVcHighFreq, zvOkeN(kZvVcHighFreq));
    m_curves.addCurve(4, 3, kZvVcHighGain, zvOkeN(kZvVcHighGain));
    m_curves.addCurve(4, 4, kZvVcQ, zvOkeN(kZvVcQ));
}

ZorvanOneKnobEQModeVocal& ZorvanOneKnobEQModeVocal::instance()
{
    static ZorvanOneKnobEQModeVocal mode;
    return mode;
}

HResult ZorvanOneKnobEQModeVocal::onParameterWritten(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    // Must run first: its depth handling writes the HPF switch from the curve, and the write at
    // the end has to come after it to win.
    const HResult r = ZorvanOneKnobEQModeMorphingBase::onParameterWritten(call, counter);
    HVariant on;
    HVariant depth;
    // At depth 0 the curve's "off" for the HPF stands, and the base result is passed on.
    if (hlib_failed(call.read(kOkeOn, &on)) || on.toInt() == 0 || hlib_failed(call.read(kOkeDepth, &depth)) ||
        depth.toInt() == 0) {
        return r;
    }
    HVariant peqOn;
    // Above depth 0 the HPF switch follows PEQ/On instead of the curve, so with the PEQ off the
    // HPF goes off too. This runs after writes to other items as well, not just after depth.
    if (!call.set->hasItem(kOkeHpfOn) || hlib_failed(call.read(kOkePeqOn, &peqOn))) {
        return kZvLinksFail;
    }
    return call.write(kOkeHpfOn, peqOn, counter) ? r : kZvLinksFail;
}

// --- address sets ----------------------------------------------------------

ZorvanOneKnobEQAddressSet::ZorvanOneKnobEQAddressSet(std::uint32_t kind, std::vector<std::string> paths)
    : ZorvanLinkTableAddressSet(kind, std::move(paths), {[] {
                                    std::vector<std::uint32_t> watched;
                                    // Starts at 2 so that the root and the relation stay out of
                                    // the member list. onParameterChanged() ignores changes that
                                    // are not members.
                                    for (std::uint32_t i = 2; i < kOkeItemCount; ++i) {
                                        watched.push_back(i);
                                    }
                                    return watched;
                                }()})
{
}

std::unique_ptr<ZorvanOneKnobEQAddressSet> ZorvanOneKnobEQAddressSetFactory::create(std::uint32_t kind)
{
    if (kind >= kZvOkeKindCount) {
        return nullptr;
    }
    const std::string root = kZvOkeRoots[kind];
    std::vector<std::string> tail(kOkeItemCount);
    tail[1] = "Signal/Relation";
    tail[2] = "PEQ/On";
    tail[3] = "PEQ/Bank/Type";
    tail[4] = "PEQ/Bank/OneKnob/On";
    tail[5] = "PEQ/Bank/OneKnob/Mode";
    tail[6] = "PEQ/Bank/OneKnob/Depth";
    tail[7] = "PEQ/Bank/HPF/On";
    tail[8] = "PEQ/Bank/HPF/Frequency";
    // For i = 3, "PEQ/Bank/BandL/Gain" becomes item 12, and item 28 gets
    // "PEQ/OneKnobBackup/BandL/Gain".
    for (std::uint32_t i = 0; i < 14; ++i) {
        tail[9 + i] = kZvOkeBankPaths[i];
        tail[25 + i] = std::string("PEQ/OneKnobBackup") + (kZvOkeBankPaths[i] + std::strlen("PEQ/Bank"));
    }
    tail[23] = "PEQ/OneKnobBackup/HPF/On";
    tail[24] = "PEQ/OneKnobBackup/HPF/Frequency";
    std::vector<std::string> paths(kOkeItemCount);
    paths[0] = root;
    for (std::uint32_t i = 1; i < kOkeItemCount; ++i) {
        // A lacking item keeps an empty path in its slot instead of being dropped, so item numbers
        // agree across kinds and with the band map.
        if (zvOkeHasItem(kind, i)) {
            paths[i] = root + "/" + tail[i];
        }
    }
    return std::make_unique<ZorvanOneKnobEQAddressSet>(kind, std::move(paths));
}

// --- node ------------------------------------------------------------------

HResult ZorvanOneKnobEQ::attach()
{
    if (m_access == nullptr) {
        return kZvLinksFail;
    }
    // Emptied first so that a second attach() does not add the same sets again.
    m_sets.clear();
    for (std::uint32_t kind = 0; kind < kZvOkeKindCount; ++kind) {
        (void)m_sets.add(ZorvanOneKnobEQAddressSetFactory::create(kind), m_access);
    }
    return 0;
}

// Matches the exact text and the channel limit together. For kind 0, "Vocal" on channel 31 is
// found but on 32 gives null, although "Intensity" reaches up to channel 39.
ZorvanOneKnobEQMode* ZorvanOneKnobEQ::selectMode(const char* text, std::uint32_t kind, std::uint32_t channel)
{
    if (text == nullptr || kind >= kZvOkeKindCount) {
        return nullptr;
    }
    if (std::strcmp(text, "Intensity") == 0 && channel < kZvOkeIntensityCount[kind]) {
        return &ZorvanOneKnobEQModeIntensity::instance();
    }
    if (std::strcmp(text, "Vocal") == 0 && channel < kZvOkeVocalCount[kind]) {
        return &ZorvanOneKnobEQModeVocal::instance();
    }
    if (std::strcmp(text, "Loudness") == 0 && channel < kZvOkeLoudnessCount[kind]) {
        return &ZorvanOneKnobEQModeLoudness::instance();
    }
    return nullptr;
}

void ZorvanOneKnobEQ::dispatch(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    HVariant text;
    if (hlib_failed(call.read(kOkeMode, &text))) {
        return;
    }
    // The mode is looked up from the channel in this call, so a partner channel runs under its own
    // mode text.
    ZorvanOneKnobEQMode* mode = selectMode(text.toString(), call.set->getKind(), call.channel());
    if (mode == nullptr) {
        return;
    }
    const auto item = static_cast<std::uint32_t>(call.item);
    // A mode change and the on/off switch have their own paths; other items go to
    // onParameterWritten(). Switching on does not use the mode found above: it writes link
    // constant 10 as the mode and starts Intensity. A switch value other than 1 stops the mode
    // that was found.
    if (item == kOkeMode) {
        (void)mode->onModeChanged(call, counter);
    } else if (item == kOkeOn && call.value.toInt() == 1) {
        (void)call.write(kOkeMode, getLinkConstant(10), counter);
        (void)ZorvanOneKnobEQModeIntensity::instance().start(call, counter);
    } else if (item == kOkeOn) {
        (void)mode->stop(call, counter);
    } else {
        (void)mode->onParameterWritten(call, counter);
    }
}

HResult ZorvanOneKnobEQ::onParameterChanged(const HVariant& newValue, const HVariant& /*previousValue*/,
                                            std::uint32_t parent, const ZorvanMMSChange* change,
                                            MMS::MMS_PLUGIN_STRUCT* context)
{
    // Only parent 0 is accepted, and the pointers used below must be set; otherwise the call fails
    // before anything is read.
    if (parent != 0 || change == nullptr || change->ids == nullptr || change->indices == nullptr ||
        context == nullptr || m_access == nullptr) {
        return kZvLinksFail;
    }
    const ZorvanLinkTableAddressSet* set = m_sets.find(change);
    if (set == nullptr || !set->isMemberChange(0, change) || !set->hasItem(kOkeMode)) {
        return 0;
    }
    ZorvanOneKnobCall call;
    call.access = m_access;
    call.set = set;
    call.value = newValue;
    call.item = set->findItem(change);
    call.context = context;
    (void)copyIndices(call.indices, change->depth, change->indices);
    if (call.item < 0) {
        return 0;
    }
    HVariant text;
    if (hlib_failed(call.read(kOkeMode, &text)) ||
        selectMode(text.toString(), set->getKind(), call.channel()) == nullptr) {
        // The write stands without a one-knob action; nothing was written here.
        return 0;
    }
    std::uint32_t counter = 0;
    dispatch(call, &counter);
    // A negative result means the channel has no partner to follow.
    const std::int32_t partner = zorvanOneKnobPartner(m_access, set, set->getKind(), call.channel(), context);
    if (partner >= 0) {
        // Only the channel index differs in the copy. The shared counter makes the return value
        // the total for both channels.
        ZorvanOneKnobCall other = call;
        other.indices[0] = static_cast<std::uint32_t>(partner);
        dispatch(other, &counter);
    }
    return counter;
}

bool ZorvanOneKnobEQ::declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    if (m_access == nullptr) {
        return false;  // every change fails here: let it see them all
    }
    m_sets.appendItemAddresses(out);
    return true;
}

}  // namespace ZORVAN
