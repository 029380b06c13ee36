#pragma once

#include "ZorvanLinkSupport.h"

#include <cstdint>
#include <memory>

// The pan link (input pans to pan-linked mix and stereo-mix pairs follow the
// pan to the stereo bus) and the send-point link (the pre/post send point of
// a mix or stereo mix is equal on both channels of its parity pair). Nodes
// of the "Mixing" field, inside its writes.
namespace ZORVAN {

class ZorvanPanLinkAddressSet : public ZorvanLinkTableAddressSet {
public:
    ZorvanPanLinkAddressSet(std::uint32_t kind, std::vector<std::string> paths);
};

class ZorvanPanLinkAddressSetInput : public ZorvanPanLinkAddressSet {
public:
    explicit ZorvanPanLinkAddressSetInput(std::uint32_t kind);
};

class ZorvanPanLinkAddressSetOutput : public ZorvanPanLinkAddressSet {
public:
    explicit ZorvanPanLinkAddressSetOutput(std::uint32_t kind);
};

class ZorvanPanLinkAddressSetFactory {
public:
    // Input sets for kinds 0 to 3 (only kind 0 resolves), output sets for
    // kinds 4 and 5, null above.
    static std::unique_ptr<ZorvanPanLinkAddressSet> create(std::uint32_t kind);
};

class ZorvanPanLink : public ZorvanLinkNode {
public:
    ZorvanPanLink() = default;
    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    // The changes it acts on: the items of its address sets, exactly.
    bool declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const override;

private:
    std::int32_t busPartner(const ZorvanLinkTableAddressSet* set, std::uint32_t bus, MMS::MMS_PLUGIN_STRUCT* context);
    bool isPanLinked(const ZorvanLinkTableAddressSet* set, std::uint32_t bus, MMS::MMS_PLUGIN_STRUCT* context);

    ZorvanLinkSetTable m_sets;
};

class ZorvanSendPointLink : public ZorvanLinkNode {
public:
    explicit ZorvanSendPointLink(MMSFUNC::FieldCollection* fields) : m_fields(fields) {}
    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    // The changes it acts on: the items of its address sets, exactly.
    bool declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const override;

private:
    MMSFUNC::FieldCollection* m_fields;
    ZorvanLinkFieldAddress m_mixPre;
    ZorvanLinkFieldAddress m_stMixPre;
};

}  // namespace ZORVAN
