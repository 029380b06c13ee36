#pragma once

#include "ZorvanChInfo.h"

#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>

namespace MMS {
class IField;
}
namespace MMSFUNC {
class FieldCollection;
}

namespace ZORVAN {

// The user's permissions as link control sees them. The default answers
// "permitted" everywhere and raises "WMID_PERMISSION_DENIED" through the
// warning service; the user-level service installs its own.
class IZorvanLinkPermissions {
public:
    virtual ~IZorvanLinkPermissions() = default;
    // Item 5 the stereo link, 11 the bus setup.
    virtual bool isFunctionPermitted(std::uint32_t item, std::uint32_t subIndex) = 0;
    // Bit 3 "FX/GEQ", 4 "PROC".
    virtual bool isChannelOperationPermitted(const ZorvanChInfo& channel, std::uint32_t bit) = 0;
    virtual void notifyPermissionDenied() = 0;
};

// The view side of the links: pairing, partners and the L/R links of the
// "Mixing" field, read and written through the memory (whose links then
// react). Each user owns its own instance; used in its owner's thread.
// Results: 0, 0x80000000 refused or failed, 0x8000000e permission denied
// (after the warning has been raised).
class ZorvanMMSLinkControl {
public:
    static constexpr std::uint32_t kLinkTypeGEQ = 4;
    static constexpr std::uint32_t kLinkTypeDelay = 18;

    ZorvanMMSLinkControl() = default;

    // Resolves the eleven link parameters in "Mixing" (field index 0); on a
    // failure the control stays unbound and answers 0x80000000.
    [[nodiscard]] HResult init(MMSFUNC::FieldCollection* fields);

    [[nodiscard]] bool isPaired(const ZorvanChInfo& channel);
    [[nodiscard]] HResult getPartnerChannel(const ZorvanChInfo& channel, ZorvanChInfo* partner);
    [[nodiscard]] bool isLinkOn(const ZorvanChInfo& channel, std::uint32_t linkType);
    [[nodiscard]] HResult setLinkOn(const ZorvanChInfo& channel, std::uint32_t linkType);
    [[nodiscard]] HResult setLinkOff(const ZorvanChInfo& channel, std::uint32_t linkType);
    [[nodiscard]] bool isPanLinkOn(const ZorvanChInfo& channel);
    [[nodiscard]] HResult setPanLinkOn(const ZorvanChInfo& channel);
    [[nodiscard]] HResult setPanLinkOff(const ZorvanChInfo& channel);
    [[nodiscard]] bool canPair(const ZorvanChInfo& channel);
    // Input channels: any two neighbours of the same block (a pair across
    // the two input blocks is refused); mixes and matrices: b must be a's
    // even/odd partner. Answers the result of the relation write to a.
    [[nodiscard]] HResult pair(const ZorvanChInfo& a, const ZorvanChInfo& b);
    [[nodiscard]] HResult unpair(const ZorvanChInfo& channel);
    [[nodiscard]] HResult getAvailableGEQBandCount(const ZorvanChInfo& channel, std::int32_t* count);

    // Process-wide permission source (null: the default). Set while no
    // control is in use.
    static void setPermissions(IZorvanLinkPermissions* permissions);

private:
    enum Address : std::uint32_t {
        kInputRelation = 0,
        kStInDelayLink = 1,
        kMixRelation = 2,
        kMixPanLink = 3,
        kMixGEQLink = 4,
        kMixGEQGain = 5,
        kStMixPanLink = 6,
        kStereoGEQLink = 7,
        kStereoGEQGain = 8,
        kMatrixRelation = 9,
        kMatrixDelayLink = 10,
        kNoAddress = 11,
    };
    struct Resolved {
        std::uint32_t ids[5];
        std::uint32_t depth;
    };

    HVariant read(std::uint32_t address, std::uint32_t channelIndex, std::uint32_t second = 0,
                  std::uint32_t third = 0);
    HResult write(std::uint32_t address, std::uint32_t channelIndex, const HVariant& value);
    static std::uint32_t linkAddress(std::int32_t kind, std::uint32_t linkType);
    static std::uint32_t relationAddress(std::int32_t kind);
    static std::uint32_t memoryIndex(const ZorvanChInfo& channel);
    HResult denied();

    MMSFUNC::FieldCollection* m_fields = nullptr;
    MMS::IField* m_mixing = nullptr;
    Resolved m_addresses[11] = {};
    bool m_bound = false;
};

}  // namespace ZORVAN
