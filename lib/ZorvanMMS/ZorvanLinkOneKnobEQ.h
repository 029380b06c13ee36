#pragma once

#include "ZorvanLinkOneKnobComp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The one-knob EQ of the "Mixing" field: modes "Intensity" (scales the band
// gains of a backup copy), "Loudness" and "Vocal" (morph the EQ along fixed
// curves). The mode objects, their curve stores and the band map are
// process-wide, built once on first use and read-only afterwards.
namespace ZORVAN {

enum ZorvanOneKnobEQItem : std::uint32_t {
    kOkeRoot = 0,
    kOkeRelation = 1,
    kOkePeqOn = 2,
    kOkeBankType = 3,
    kOkeOn = 4,
    kOkeMode = 5,
    kOkeDepth = 6,
    kOkeHpfOn = 7,
    kOkeHpfFrequency = 8,
    kOkeLowType = 9,
    kOkeHighType = 18,
    kOkeFirstBackup = 23,
    kOkeItemCount = 39,
};

// One row of the band map: element count, band (0 HPF, 1 low, 2 middle,
// 3 high), parameter (0 type, 1 on / HPF-on, 2 LPF-on, 3 frequency, 4 gain,
// 5 Q), bank item, backup item.
struct ZorvanOneKnobEQBandRow {
    std::uint32_t elements;
    std::uint32_t band;
    std::uint32_t parameter;
    std::uint32_t bankItem;
    std::uint32_t backupItem;
};

class ZorvanOneKnobEQCalcStrategy {
public:
    ZorvanOneKnobEQCalcStrategy() = default;
    virtual ~ZorvanOneKnobEQCalcStrategy() = default;
    ZorvanOneKnobEQCalcStrategy(const ZorvanOneKnobEQCalcStrategy&) = delete;
    ZorvanOneKnobEQCalcStrategy& operator=(const ZorvanOneKnobEQCalcStrategy&) = delete;
    // The base yields an empty value.
    virtual void calculate(HVariant* result, const HVariant& backup, std::uint32_t depth) const;
};

// backup x depth / 50, signed 32-bit, truncated toward zero.
class ZorvanOneKnobEQCalcStrategyIntensity : public ZorvanOneKnobEQCalcStrategy {
public:
    void calculate(HVariant* result, const HVariant& backup, std::uint32_t depth) const override;
};

// Curve classes 0/1 (type, switches: step), 2 (frequency), 3 (gain), 4 (Q):
// linear, truncated toward zero, no step rounding.
class ZorvanOneKnobEQMorphing : public ZorvanOneKnobMorphing {
public:
    bool interpolate(HVariant* target, std::uint32_t parameterClass, const ZorvanOneKnobCurve& curve,
                     std::uint32_t depth) const override;
};

// Plain EQ mode: does nothing. Owns nothing per channel.
class ZorvanOneKnobEQMode : public ZorvanOneKnobMode {
public:
    ZorvanOneKnobEQMode();
    // The band map (16 rows).
    static const std::vector<ZorvanOneKnobEQBandRow>& bandMap();
    // Curve key of a row element: band key, parameter class.
    static std::uint32_t bandKey(const ZorvanOneKnobEQBandRow& row, std::uint32_t element);
    static std::uint32_t parameterClass(const ZorvanOneKnobEQBandRow& row);
    // Indices (channel, 0, 0, element, 0).
    static void rowIndices(std::uint32_t* out, std::uint32_t channel, std::uint32_t element);

    static ZorvanOneKnobEQMode& plain();
};

class ZorvanOneKnobEQModeIntensity : public ZorvanOneKnobEQMode {
public:
    HResult onModeChanged(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    HResult start(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    HResult stop(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    HResult onParameterWritten(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    static ZorvanOneKnobEQModeIntensity& instance();

private:
    void recompute(const ZorvanOneKnobCall& call, std::uint32_t depth, std::uint32_t* counter) const;
    ZorvanOneKnobEQCalcStrategyIntensity m_calc;
};

class ZorvanOneKnobEQModeMorphingBase : public ZorvanOneKnobEQMode {
public:
    HResult onModeChanged(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    HResult start(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    HResult stop(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    HResult onParameterWritten(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    virtual HResult applyDepth(std::uint32_t depth, const ZorvanOneKnobCall& call, std::uint32_t* counter);

protected:
    ZorvanOneKnobEQMorphing m_curves;
};

class ZorvanOneKnobEQModeLoudness : public ZorvanOneKnobEQModeMorphingBase {
public:
    ZorvanOneKnobEQModeLoudness();
    static ZorvanOneKnobEQModeLoudness& instance();
};

class ZorvanOneKnobEQModeVocal : public ZorvanOneKnobEQModeMorphingBase {
public:
    ZorvanOneKnobEQModeVocal();
    HResult onParameterWritten(const ZorvanOneKnobCall& call, std::uint32_t* counter) override;
    static ZorvanOneKnobEQModeVocal& instance();
};

class ZorvanOneKnobEQAddressSet : public ZorvanLinkTableAddressSet {
public:
    ZorvanOneKnobEQAddressSet(std::uint32_t kind, std::vector<std::string> paths);
};

class ZorvanOneKnobEQAddressSetFactory {
public:
    // Kinds 0 to 7; null above.
    static std::unique_ptr<ZorvanOneKnobEQAddressSet> create(std::uint32_t kind);
};

class ZorvanOneKnobEQ : public ZorvanLinkNode {
public:
    ZorvanOneKnobEQ() = default;
    HResult attach() override;
    // The number of writes made: a channel whose mode text is not a mode it
    // offers takes the write with no one-knob action and 0 (a positive answer
    // would tell the memory that links took the write over).
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    // The changes it acts on: the items of its address sets, exactly.
    bool declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const override;

    // The mode object for the text on that channel of the kind, or null.
    static ZorvanOneKnobEQMode* selectMode(const char* text, std::uint32_t kind, std::uint32_t channel);

private:
    void dispatch(const ZorvanOneKnobCall& call, std::uint32_t* counter);

    ZorvanLinkSetTable m_sets;
};

}  // namespace ZORVAN
