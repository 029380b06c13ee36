#pragma once

#include "ZorvanLinkSupport.h"

#include <cstdint>
#include <memory>

// Mute links: when a DCA or a mute group starts muting an input channel,
// stereo input or FX return, the channel's temporary-off flag ("Volatile") is
// cleared; when the last mute source of a channel with the flag set lets go,
// the flag is cleared and the channel switched on again. Reads and writes go
// through the fields' public operations (the links of the written field run);
// inside writes of "Mixing" or "Setup" under the memory lock.
namespace ZORVAN {

class ZorvanMuteLinkAbstract : public ZorvanLinkNode {
public:
    static constexpr std::uint32_t kGroups = 3;
    static constexpr std::uint32_t kRoles = 7;
    static constexpr std::uint32_t kDCAs = 8;
    static constexpr std::uint32_t kMasters = 6;

    explicit ZorvanMuteLinkAbstract(MMSFUNC::FieldCollection* fields) : m_fields(fields) {}

    static std::uint32_t channelCount(std::uint32_t group);

    HResult clearTemporaryOff(std::uint32_t group, std::uint32_t channel);
    bool isMutedByDCA(std::uint32_t group, std::uint32_t channel, std::uint32_t overrideKind,
                      std::uint32_t overrideNumber, const HVariant& value);
    bool isMutedByMuteGroup(std::uint32_t group, std::uint32_t channel, std::uint32_t overrideKind,
                            std::uint32_t overrideNumber, const HVariant& value);
    HResult restoreIfUnmuted(std::uint32_t group, std::uint32_t channel, std::uint32_t overrideKind,
                             std::uint32_t overrideNumber, const HVariant& value);
    bool isAnyMasterEngaged(std::uint32_t group, std::uint32_t channel);
    bool isRelevantMuteGroupAssign(std::uint32_t group, std::uint32_t channel, std::uint32_t muteGroup);
    bool isDCAOff(std::uint32_t group, std::uint32_t dca);

protected:
    // Binds the 21 addresses (results ignored, as unbound ones fail their reads).
    void bindAddresses();
    // Role value (0/1 from any nonzero) or -1 when the read fails. a and b are
    // the role's first two element indices.
    std::int32_t readRole(std::uint32_t role, std::uint32_t group, std::uint32_t a, std::uint32_t b);
    HResult writeRole(std::uint32_t role, std::uint32_t group, std::uint32_t a, std::uint32_t b, std::int32_t v);
    HResult checkChange(std::uint32_t parent, const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) const;

    MMSFUNC::FieldCollection* m_fields;
    ZorvanLinkFieldAddress m_addresses[kRoles][kGroups];
};

class ZorvanMuteLinkMixing : public ZorvanMuteLinkAbstract {
public:
    explicit ZorvanMuteLinkMixing(MMSFUNC::FieldCollection* fields) : ZorvanMuteLinkAbstract(fields) {}
    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    // The changes it acts on: the items of its address sets, exactly.
    bool declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const override;

private:
    std::unique_ptr<ZorvanLinkTableAddressSet> m_channelSets[kGroups];
    std::unique_ptr<ZorvanLinkTableAddressSet> m_dcaSet;
};

class ZorvanMuteLinkSetup : public ZorvanMuteLinkAbstract {
public:
    explicit ZorvanMuteLinkSetup(MMSFUNC::FieldCollection* fields) : ZorvanMuteLinkAbstract(fields) {}
    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;

private:
    std::unique_ptr<ZorvanLinkTableAddressSet> m_masterSet;
    std::unique_ptr<ZorvanLinkTableAddressSet> m_safeSet;
};

}  // namespace ZORVAN
