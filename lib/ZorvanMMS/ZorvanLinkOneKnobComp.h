#pragma once

#include "ZorvanLinkSupport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The one-knob compressor of the "Mixing" field and the one-knob pieces it
// shares with the one-knob EQ: the call context, the strategy base and the
// curve store. Runs inside "Mixing" writes (writing thread, memory lock
// held); keeps no state between calls.
namespace ZORVAN {

// One curve point: knob depth and raw parameter value.
struct ZorvanOneKnobPoint {
    std::uint32_t depth;
    std::int32_t value;
};

struct ZorvanOneKnobCurve {
    const ZorvanOneKnobPoint* points = nullptr;
    std::uint32_t count = 0;
};

// What a strategy call works on: the link access, the channel's address set,
// the written value, the changed parameter (element indices, channel first)
// and the change context.
struct ZorvanOneKnobCall {
    MMS::CollectionWrapper* access = nullptr;
    const ZorvanLinkTableAddressSet* set = nullptr;
    HVariant value;
    std::int32_t item = -1;  // the changed item of the set
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    MMS::MMS_PLUGIN_STRUCT* context = nullptr;

    [[nodiscard]] std::uint32_t channel() const { return indices[0]; }
    // Element indices (channel, 0, 0, 0, 0) unless given.
    HResult read(std::uint32_t item, HVariant* out, const std::uint32_t* at = nullptr) const;
    // A successful write adds 1 to *counter. True on success.
    bool write(std::uint32_t item, const HVariant& v, std::uint32_t* counter, const std::uint32_t* at = nullptr) const;
};

// Strategy base: does nothing and answers 0. Each operation adds 1 to the
// counter for every successful write and answers 0 or 0x80000000.
class ZorvanOneKnobMode {
public:
    ZorvanOneKnobMode() = default;
    virtual ~ZorvanOneKnobMode() = default;
    ZorvanOneKnobMode(const ZorvanOneKnobMode&) = delete;
    ZorvanOneKnobMode& operator=(const ZorvanOneKnobMode&) = delete;

    virtual HResult onModeChanged(const ZorvanOneKnobCall& call, std::uint32_t* counter);
    virtual HResult start(const ZorvanOneKnobCall& call, std::uint32_t* counter);
    virtual HResult stop(const ZorvanOneKnobCall& call, std::uint32_t* counter);
    virtual HResult onParameterWritten(const ZorvanOneKnobCall& call, std::uint32_t* counter);
};

// Curve store keyed by (band key, parameter class).
class ZorvanOneKnobMorphing {
public:
    ZorvanOneKnobMorphing() = default;
    virtual ~ZorvanOneKnobMorphing() = default;
    ZorvanOneKnobMorphing(const ZorvanOneKnobMorphing&) = delete;
    ZorvanOneKnobMorphing& operator=(const ZorvanOneKnobMorphing&) = delete;

    // True and *target set when the curve gives a value at depth.
    virtual bool interpolate(HVariant* target, std::uint32_t parameterClass, const ZorvanOneKnobCurve& curve,
                             std::uint32_t depth) const = 0;

    void addCurve(std::uint32_t band, std::uint32_t parameterClass, const ZorvanOneKnobPoint* points,
                  std::uint32_t count);
    // Null when the key has no curve.
    [[nodiscard]] const ZorvanOneKnobCurve* findCurve(std::uint32_t band, std::uint32_t parameterClass) const;
    // findCurve, then interpolate.
    bool evaluate(HVariant* target, std::uint32_t band, std::uint32_t parameterClass, std::uint32_t depth) const;

    // The first segment x0 <= depth <= x1 with x0 != x1 (index of x0), or -1.
    static std::int32_t findSegment(const ZorvanOneKnobCurve& curve, std::uint32_t depth);

private:
    std::map<std::pair<std::uint32_t, std::uint32_t>, ZorvanOneKnobCurve> m_curves;
};

// Compressor curves: class 0 threshold (linear, cut to a multiple of 100),
// class 1 ratio (step: the lower point's value), class 2 gain (linear, cut
// to a multiple of 10). Band key 0.
class ZorvanOneKnobCompMorphing : public ZorvanOneKnobMorphing {
public:
    ZorvanOneKnobCompMorphing();
    bool interpolate(HVariant* target, std::uint32_t parameterClass, const ZorvanOneKnobCurve& curve,
                     std::uint32_t depth) const override;
};

// Items of a one-knob compressor address set.
enum ZorvanOneKnobCompItem : std::uint32_t {
    kOkcRoot = 0,
    kOkcRelation = 1,
    kOkcType = 2,
    kOkcOn = 3,
    kOkcDepth = 4,
    kOkcThreshold = 5,
    kOkcRatio = 6,
    kOkcGain = 7,
    kOkcAttack = 8,
    kOkcRelease = 9,
    kOkcKnee = 10,
    kOkcItemCount = 11,
};

class ZorvanOneKnobCompMode : public ZorvanOneKnobMode {
public:
    ZorvanOneKnobCompMode() = default;
    HResult start(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    HResult stop(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    HResult onParameterWritten(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;

    // The held value of attack, release or knee (empty for other items).
    static HVariant heldValue(std::uint32_t item);

private:
    void writeCurves(const ZorvanOneKnobCall& call, std::uint32_t depth, std::uint32_t* counter) const;

    ZorvanOneKnobCompMorphing m_curves;
};

class ZorvanOneKnobCompAddressSet : public ZorvanLinkTableAddressSet {
public:
    ZorvanOneKnobCompAddressSet(std::uint32_t kind, std::vector<std::string> paths);
};

class ZorvanOneKnobCompAddressSetFactory {
public:
    // Kinds 0, 3, 4, 5, 7 and 8 (stereo-link channel kinds); null for others.
    static std::unique_ptr<ZorvanOneKnobCompAddressSet> create(std::uint32_t kind);
    // Channels of the kind that have the function (0 for other kinds).
    static std::uint32_t functionChannels(std::uint32_t kind);
};

class ZorvanOneKnobComp : public ZorvanLinkNode {
public:
    ZorvanOneKnobComp() = default;
    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    // The changes it acts on: the items of its address sets, exactly.
    bool declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const override;

private:
    ZorvanLinkSetTable m_sets;
    ZorvanOneKnobCompMode m_mode;
};

// Shared by the one-knob nodes: the partner of a channel of a stereo-link
// kind, or -1 (relation 1: previous, 128: next, fixed pairs by parity; a
// partner at or beyond the kind's channel count is none).
std::int32_t zorvanOneKnobPartner(MMS::CollectionWrapper* access, const ZorvanLinkTableAddressSet* set,
                                  std::uint32_t kind, std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context);

}  // namespace ZORVAN
