#pragma once

#include "ZorvanLinkSupport.h"

#include <cstdint>
#include <memory>

// L/R links of two processing blocks of the "Mixing" field: the output delay
// of stereo inputs and matrices (the partner's time follows with a stored
// offset) and the graphic EQ of mixes and the stereo bus (copied on linking,
// mirrored afterwards; at most twelve bands away from flat, linked or not).
// Inside "Mixing" writes; nothing is logged.
namespace ZORVAN {

class ZorvanDelayLinkAddressSet : public ZorvanLinkTableAddressSet {
public:
    ZorvanDelayLinkAddressSet(std::uint32_t kind, std::vector<std::string> paths);
};

class ZorvanDelayLinkAddressSetFactory {
public:
    // Kinds 1 (stereo inputs) and 6 (matrices); null otherwise.
    static std::unique_ptr<ZorvanDelayLinkAddressSet> create(std::uint32_t kind);
};

class ZorvanDelayLink : public ZorvanLinkNode {
public:
    ZorvanDelayLink() = default;
    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    // The changes it acts on: the items of its address sets, exactly.
    bool declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const override;

private:
    ZorvanLinkSetTable m_sets;
};

class ZorvanGEQLinkAddressSet : public ZorvanLinkTableAddressSet {
public:
    ZorvanGEQLinkAddressSet(std::uint32_t kind, std::vector<std::string> paths);
};

class ZorvanGEQLinkAddressSetFactory {
public:
    // Kinds 4 (mixes) and 7 (stereo bus); null otherwise.
    static std::unique_ptr<ZorvanGEQLinkAddressSet> create(std::uint32_t kind);
};

class ZorvanGEQLink : public ZorvanLinkNode {
public:
    static constexpr std::uint32_t kMaxBandsOffFlat = 12;

    ZorvanGEQLink() = default;
    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    // The changes it acts on: the items of its address sets, exactly.
    bool declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const override;

private:
    // Bounded parity partner, or -1.
    std::int32_t partnerOf(const ZorvanLinkTableAddressSet* set, std::uint32_t channel,
                           MMS::MMS_PLUGIN_STRUCT* context);
    bool isPaired(const ZorvanLinkTableAddressSet* set, std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context);

    ZorvanLinkSetTable m_sets;
};

}  // namespace ZORVAN
