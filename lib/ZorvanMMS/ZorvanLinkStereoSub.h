#pragma once

#include "ZorvanLinkSupport.h"
#include "ZorvanRecPlayFacade.h"

#include <cstdint>
#include <memory>

// Two small pieces of the link layer: the mono bus level and on switch
// following the stereo bus ("Mixing") and the first account's password
// mirrored into the unit password of "Property" ("Security"). The recorder
// facade, which users reach through this header, has its own.
namespace ZORVAN {

class ZorvanStereoSubLinkAddressSet : public ZorvanLinkTableAddressSet {
public:
    ZorvanStereoSubLinkAddressSet();
};

class ZorvanStereoSubLink : public ZorvanLinkNode {
public:
    explicit ZorvanStereoSubLink(MMSFUNC::FieldCollection* fields) : m_fields(fields) {}
    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    // The changes it acts on: the items of its address sets, exactly.
    bool declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const override;

private:
    // Writes (mono level) - (stereo level) to the offset: 1 or 0.
    std::uint32_t setOffset(MMS::MMS_PLUGIN_STRUCT* context);

    MMSFUNC::FieldCollection* m_fields;
    std::unique_ptr<ZorvanStereoSubLinkAddressSet> m_set;
    ZorvanLinkFieldAddress m_levelUnlink;
};

// The password travels to the unit password because the console protocol
// reads it there. It is never logged or printed: this node writes nothing to
// any log, whatever the outcome.
class ZorvanUserAccountLink : public ZorvanLinkNode {
public:
    explicit ZorvanUserAccountLink(MMSFUNC::FieldCollection* fields) : m_fields(fields) {}
    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;

private:
    MMSFUNC::FieldCollection* m_fields;
    ZorvanLinkFieldAddress m_accountPassword;
    ZorvanLinkFieldAddress m_unitPassword;
};

}  // namespace ZORVAN
