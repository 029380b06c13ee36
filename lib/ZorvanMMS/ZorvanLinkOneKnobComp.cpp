/*
 * Ties a channel's compressor settings to a single depth value while the one-knob switch is on,
 * and repeats each reaction on the stereo partner. attach builds an address set per channel kind.
 * onParameterChanged then looks up the set and item of a change, packs them into a call object and
 * hands it to the compressor strategy as a start, a stop or a plain write. The strategy turns
 * depth into threshold, ratio and gain through stored curves and writes them through the call,
 * whose count of successful writes becomes the node's result.
 */
#include "ZorvanLinkOneKnobComp.h"

#include <cmath>

namespace ZORVAN {

namespace {

// Indexed by kind, in step with kZvOkcChannels. A null root makes create() return no set, and such
// a kind has 0 channels.
const char* const kZvOkcRoots[] = {"InputChannel", nullptr, nullptr, "Group", "Mix", "StMix", nullptr, "Stereo", "Mono"};
const std::uint32_t kZvOkcChannels[] = {32, 0, 0, 8, 8, 12, 0, 2, 1};

// The order must follow the item enum, because items are used as indices here. The empty first
// entry holds the place of the root, which create() takes without a suffix.
const char* const kZvOkcPaths[kOkcItemCount] = {
    "",
    "Signal/Relation",
    "Comp/Bank/Type",
    "Comp/Bank/OneKnob/On",
    "Comp/Bank/OneKnob/Depth",
    "Comp/Bank/Compressor/Threshold",
    "Comp/Bank/Compressor/Ratio",
    "Comp/Bank/Compressor/Gain",
    "Comp/Bank/Compressor/Attack",
    "Comp/Bank/Compressor/Release",
    "Comp/Bank/Compressor/Knee",
};

// Points in these tables must rise in depth, since findSegment compares neighbours in order. They
// span 0 to 100; a depth outside that range yields no value.
const ZorvanOneKnobPoint kZvOkcThreshold[] = {{0, 0}, {100, -5400}};
const ZorvanOneKnobPoint kZvOkcRatio[] = {{0, 10},  {8, 11},  {16, 13}, {25, 15}, {33, 17}, {41, 20}, {50, 25},
                                          {58, 30}, {66, 35}, {75, 40}, {83, 50}, {91, 60}, {100, 255}};
const ZorvanOneKnobPoint kZvOkcGain[] = {{0, 0}, {100, 1260}};

constexpr std::uint32_t kZvOkcKinds[] = {0, 3, 4, 5, 7, 8};

}  // namespace

// --- call context ----------------------------------------------------------

HResult ZorvanOneKnobCall::read(std::uint32_t i, HVariant* out, const std::uint32_t* at) const
{
    if (access == nullptr || set == nullptr || !set->hasItem(i) || out == nullptr) {
        return kZvLinksFail;
    }
    const std::uint32_t plain[MMS::MAX_LEVELS] = {channel(), 0, 0, 0, 0};
    const ZorvanPathRecord* r = set->getItem(i);
    return access->getValue(out, 0, r->handle, at != nullptr ? at : plain, r->depth, context);
}

bool ZorvanOneKnobCall::write(std::uint32_t i, const HVariant& v, std::uint32_t* counter, const std::uint32_t* at) const
{
    if (access == nullptr || set == nullptr || !set->hasItem(i)) {
        return false;
    }
    const std::uint32_t plain[MMS::MAX_LEVELS] = {channel(), 0, 0, 0, 0};
    const ZorvanPathRecord* r = set->getItem(i);
    // The record's own depth goes with the indices, so the unused trailing zeros do no harm. A
    // failed write returns before the counter is touched.
    if (hlib_failed(access->setValue(v, 0, r->handle, at != nullptr ? at : plain, r->depth, context))) {
        return false;
    }
    if (counter != nullptr) {
        ++*counter;
    }
    return true;
}

// --- strategy base ---------------------------------------------------------

HResult ZorvanOneKnobMode::onModeChanged(const ZorvanOneKnobCall&, std::uint32_t*)
{
    // Answering 0 lets a strategy override just the events it reacts to; the compressor strategy
    // keeps this default for mode changes.
    return 0;
}

HResult ZorvanOneKnobMode::start(const ZorvanOneKnobCall&, std::uint32_t*)
{
    return 0;
}

HResult ZorvanOneKnobMode::stop(const ZorvanOneKnobCall&, std::uint32_t*)
{
    return 0;
}

HResult ZorvanOneKnobMode::onParameterWritten(const ZorvanOneKnobCall&, std::uint32_t*)
{
    return 0;
}

// --- curve store -----------------------------------------------------------

void ZorvanOneKnobMorphing::addCurve(std::uint32_t band, std::uint32_t parameterClass,
                                     const ZorvanOneKnobPoint* points, std::uint32_t count)
{
    // Stores the pointer, not a copy of the points, so the table must outlive this object. Adding
    // the same key again replaces the earlier curve.
    m_curves[{band, parameterClass}] = ZorvanOneKnobCurve{points, count};
}

const ZorvanOneKnobCurve* ZorvanOneKnobMorphing::findCurve(std::uint32_t band, std::uint32_t parameterClass) const
{
    const auto it = m_curves.find({band, parameterClass});
    return it != m_curves.end() ? &it->second : nullptr;
}

bool ZorvanOneKnobMorphing::evaluate(HVariant* target, std::uint32_t band, std::uint32_t parameterClass,
                                     std::uint32_t depth) const
{
    const ZorvanOneKnobCurve* curve = findCurve(band, parameterClass);
    return curve != nullptr && interpolate(target, parameterClass, *curve, depth);
}

std::int32_t ZorvanOneKnobMorphing::findSegment(const ZorvanOneKnobCurve& curve, std::uint32_t depth)
{
    if (curve.points == nullptr) {
        return -1;
    }
    // Writing the bound as i + 1 < count avoids unsigned wraparound for an empty curve; with zero
    // or one point the loop does not run.
    for (std::uint32_t i = 0; i + 1 < curve.count; ++i) {
        const std::uint32_t x0 = curve.points[i].depth;
        const std::uint32_t x1 = curve.points[i + 1].depth;
        if (x0 <= depth && depth <= x1) {
            // A segment of zero width is refused because interpolate divides by the width. A depth
            // on a shared point belongs to the segment that ends there: on the ratio curve, depth
            // 8 gives index 0.
            return x0 == x1 ? -1 : static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

ZorvanOneKnobCompMorphing::ZorvanOneKnobCompMorphing()
{
    addCurve(0, 0, kZvOkcThreshold, 2);
    addCurve(0, 1, kZvOkcRatio, sizeof(kZvOkcRatio) / sizeof(kZvOkcRatio[0]));
    addCurve(0, 2, kZvOkcGain, 2);
}

bool ZorvanOneKnobCompMorphing::interpolate(HVariant* target, std::uint32_t parameterClass,
                                            const ZorvanOneKnobCurve& curve, std::uint32_t depth) const
{
    const std::int32_t s = findSegment(curve, depth);
    if (s < 0 || target == nullptr) {
        return false;
    }
    const ZorvanOneKnobPoint& p0 = curve.points[s];
    const ZorvanOneKnobPoint& p1 = curve.points[s + 1];
    // Depth 20 lies between the points at 16 and 25, so the ratio is 13. The cast to 8 bits
    // requires ratio points within 0 to 255.
    if (parameterClass == 1) {
        *target = HVariant(static_cast<std::uint8_t>(p0.value));
        return true;
    }
    if (parameterClass != 0 && parameterClass != 2) {
        return false;
    }
    // The subtractions on depth are unsigned but cannot wrap, as findSegment guarantees p0.depth
    // <= depth <= p1.depth with p0.depth below p1.depth.
    const double y = double(p0.value) + (double(p1.value) - double(p0.value)) / double(p1.depth - p0.depth) *
                                            double(depth - p0.depth);
    const auto v = static_cast<std::int16_t>(std::trunc(y));
    // Both roundings go towards zero. Depth 33 gives threshold -1782, remainder -82, result -1700;
    // the gain is 415.8, cut to 415 and then to 410.
    const std::int32_t m = parameterClass == 0 ? 100 : 10;
    *target = HVariant(static_cast<std::int16_t>(v - v % m));
    return true;
}

// --- compressor strategy ---------------------------------------------------

HVariant ZorvanOneKnobCompMode::heldValue(std::uint32_t item)
{
    switch (item) {
    case kOkcAttack:
        return HVariant(std::int32_t{25});
    case kOkcRelease:
        return HVariant(std::int32_t{296000});
    case kOkcKnee:
        // The length 7 equals the six characters plus the terminating zero.
        return HVariant("SOFT-2", 7);
    default:
        return HVariant();
    }
}

void ZorvanOneKnobCompMode::writeCurves(const ZorvanOneKnobCall& call, std::uint32_t depth,
                                        std::uint32_t* counter) const
{
    // Relies on threshold, ratio and gain being consecutive items in the order of classes 0, 1 and
    // 2. When a curve gives no value, for example at depth 101, that parameter is left as it is.
    for (std::uint32_t cls = 0; cls < 3; ++cls) {
        HVariant v;
        if (m_curves.evaluate(&v, 0, cls, depth)) {
            (void)call.write(kOkcThreshold + cls, v, counter);
        }
    }
}

HResult ZorvanOneKnobCompMode::start(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    (void)call.write(kOkcDepth, HVariant(std::uint8_t{0}), counter);
    // Depth was just set to 0, so the curves are written for 0 as well: threshold 0, ratio 10,
    // gain 0. With the held values below, a full start counts seven writes.
    writeCurves(call, 0, counter);
    for (std::uint32_t item : {kOkcAttack, kOkcRelease, kOkcKnee}) {
        (void)call.write(item, heldValue(item), counter);
    }
    return 0;
}

HResult ZorvanOneKnobCompMode::stop(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    (void)call.write(kOkcDepth, HVariant(std::uint8_t{0}), counter);
    // Just the knob is reset; threshold, ratio, gain and the held parameters keep their last
    // values.
    return 0;
}

HResult ZorvanOneKnobCompMode::onParameterWritten(const ZorvanOneKnobCall& call, std::uint32_t* counter)
{
    HVariant on;
    // Reads the switch of the call's own channel, so in the partner's run the partner's switch
    // decides. A failed read counts as off.
    if (hlib_failed(call.read(kOkcOn, &on)) || on.toInt() == 0) {
        return 0;
    }
    const auto item = static_cast<std::uint32_t>(call.item);
    // These three are pinned while the function is on, so the held value is written over whatever
    // was just set.
    if (item == kOkcAttack || item == kOkcRelease || item == kOkcKnee) {
        (void)call.write(item, heldValue(item), counter, call.indices);
        return 0;
    }
    (void)call.write(item, call.value, counter, call.indices);
    // The written value has already been stored at the call's indices, which in the partner's run
    // copies it across. A new depth then moves the three curve parameters, while a direct write to
    // one of those keeps its value and switches the function off with depth 0.
    if (item == kOkcDepth) {
        writeCurves(call, static_cast<std::uint32_t>(call.value.toInt()), counter);
    } else if (item == kOkcThreshold || item == kOkcRatio || item == kOkcGain) {
        (void)call.write(kOkcOn, HVariant(std::uint8_t{0}), counter);
        (void)call.write(kOkcDepth, HVariant(std::uint8_t{0}), counter);
    }
    return 0;
}

// --- address sets ----------------------------------------------------------

ZorvanOneKnobCompAddressSet::ZorvanOneKnobCompAddressSet(std::uint32_t kind, std::vector<std::string> paths)
    : ZorvanLinkTableAddressSet(kind, std::move(paths), {{2, 3, 4, 5, 6, 7, 8, 9, 10}, {5, 6, 7}})
{
}

// The result is owned by the caller and is null for a kind without a root, so callers must allow
// for null.
std::unique_ptr<ZorvanOneKnobCompAddressSet> ZorvanOneKnobCompAddressSetFactory::create(std::uint32_t kind)
{
    if (kind >= sizeof(kZvOkcRoots) / sizeof(kZvOkcRoots[0]) || kZvOkcRoots[kind] == nullptr) {
        return nullptr;
    }
    const std::string root = kZvOkcRoots[kind];
    std::vector<std::string> paths;
    for (std::uint32_t i = 0; i < kOkcItemCount; ++i) {
        if (i == kOkcRoot) {
            paths.push_back(root);
        } else if (i == kOkcRelation && kind != 0 && kind != 4) {
            // The empty path keeps later items at their enum positions. Relation exists here for
            // kinds 0 and 4; the partner lookup uses parity for the other kinds built here.
            paths.emplace_back();
        } else {
            paths.push_back(root + "/" + kZvOkcPaths[i]);
        }
    }
    return std::make_unique<ZorvanOneKnobCompAddressSet>(kind, std::move(paths));
}

std::uint32_t ZorvanOneKnobCompAddressSetFactory::functionChannels(std::uint32_t kind)
{
    return kind < sizeof(kZvOkcChannels) / sizeof(kZvOkcChannels[0]) ? kZvOkcChannels[kind] : 0;
}

// --- partner ---------------------------------------------------------------

std::int32_t zorvanOneKnobPartner(MMS::CollectionWrapper* access, const ZorvanLinkTableAddressSet* set,
                                  std::uint32_t kind, std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (access == nullptr || set == nullptr || !set->hasItem(0) || kind == 8) {
        return -1;
    }
    std::int64_t partner = -1;
    // These kinds can be linked or unlinked at run time, so the relation is read from the channel;
    // an unreadable or different relation means no partner.
    if (kind == 0 || kind == 4 || kind == 6) {
        if (!set->hasItem(1)) {
            return -1;
        }
        const ZorvanPathRecord* r = set->getItem(1);
        const std::uint32_t at[MMS::MAX_LEVELS] = {channel, 0, 0, 0, 0};
        HVariant relation;
        if (hlib_failed(access->getValue(&relation, 0, r->handle, at, r->depth, context))) {
            return -1;
        }
        if (relation == getLinkConstant(kLinkRelationRight)) {
            // Signed 64-bit arithmetic turns channel 0 minus 1 into -1, which the range check
            // below rejects, instead of a huge unsigned index.
            partner = static_cast<std::int64_t>(channel) - 1;
        } else if (relation == getLinkConstant(kLinkRelationLeft)) {
            partner = static_cast<std::int64_t>(channel) + 1;
        } else {
            return -1;
        }
    } else {
        // Even channels pair with the next one and odd ones with the previous: 4 gives 5, and 5
        // gives 4.
        partner = (channel & 1u) != 0 ? static_cast<std::int64_t>(channel) - 1 : static_cast<std::int64_t>(channel) + 1;
    }
    std::uint32_t count = 0;
    const ZorvanPathRecord* root = set->getItem(0);
    // The order matters: count is compared only after the size query has succeeded.
    if (partner < 0 || hlib_failed(access->getArraySize(&count, root->handle, 1, context)) || partner >= count) {
        return -1;
    }
    return static_cast<std::int32_t>(partner);
}

// --- node ------------------------------------------------------------------

HResult ZorvanOneKnobComp::attach()
{
    if (m_access == nullptr) {
        return kZvLinksFail;
    }
    // Clearing first keeps a repeated attach from piling up sets. Results of the single adds are
    // ignored, so attach still answers 0 if one kind cannot be added.
    m_sets.clear();
    for (std::uint32_t kind : kZvOkcKinds) {
        (void)m_sets.add(ZorvanOneKnobCompAddressSetFactory::create(kind), m_access);
    }
    return 0;
}

HResult ZorvanOneKnobComp::onParameterChanged(const HVariant& newValue, const HVariant& /*previousValue*/,
                                              std::uint32_t parent, const ZorvanMMSChange* change,
                                              MMS::MMS_PLUGIN_STRUCT* context)
{
    if (parent != 0 || change == nullptr || change->ids == nullptr || change->indices == nullptr ||
        context == nullptr || m_access == nullptr) {
        return kZvLinksFail;
    }
    const ZorvanLinkTableAddressSet* set = m_sets.find(change);
    if (set == nullptr || !set->isMemberChange(0, change)) {
        return 0;
    }
    const std::uint32_t kind = set->getKind();
    // An unlisted kind has 0 channels, so each of its changes ends here with 0.
    if (change->indices[0] >= ZorvanOneKnobCompAddressSetFactory::functionChannels(kind)) {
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
    // 0 start, 1 stop, 2 any other watched parameter.
    const int action = call.item == static_cast<std::int32_t>(kOkcOn) ? (newValue.toInt() == 1 ? 0 : 1) : 2;
    std::uint32_t counter = 0;
    // The action is chosen once from the changed item and the new value, so both channels get the
    // same one. The shared counter adds up the writes of both runs.
    auto run = [&](const ZorvanOneKnobCall& c) {
        if (action == 0) {
            (void)m_mode.start(c, &counter);
        } else if (action == 1) {
            (void)m_mode.stop(c, &counter);
        } else {
            (void)m_mode.onParameterWritten(c, &counter);
        }
    };
    run(call);
    const std::int32_t partner = zorvanOneKnobPartner(m_access, set, kind, call.channel(), context);
    if (partner >= 0) {
        // The copy keeps value, item and deeper indices and replaces just the channel, so the
        // partner is handled at the same position.
        ZorvanOneKnobCall other = call;
        other.indices[0] = static_cast<std::uint32_t>(partner);
        run(other);
    }
    return counter;
}

bool ZorvanOneKnobComp::declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    if (m_access == nullptr) {
        return false;  // every change fails here: let it see them all
    }
    // The addresses come from the sets built by attach, so before attach there are none to append.
    m_sets.appendItemAddresses(out);
    return true;
}

}  // namespace ZORVAN
