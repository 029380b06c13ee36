#include "mmsf_FieldListForQZ.h"

#include "devctrl_Broker.h"

#include "hlib_debug.h"
#include "mms_Field.h"

#include <cstdint>

namespace MMSFUNC {

bool BrokerFieldRegistryForQZ::isAvailable()
{
    // The empty path names no item: an initialised broker answers "no item",
    // one before init "not initialised".
    std::uint32_t state = 0;
    return DeviceControl::Broker::getInstance().getItemState(&state, "") != DeviceControl::DEVCTRL_E_NOTINIT;
}

MMS::Field* BrokerFieldRegistryForQZ::acquireField(const char* name)
{
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    MMS::IField* item = nullptr;
    if (hlib_failed(broker.getField(&item, name)) || item == nullptr) {
        return nullptr;
    }
    MMS::Field* field = dynamic_cast<MMS::Field*>(item);
    if (field == nullptr) {
        // The list can only publish MMS::Field; give the user straight back
        // so that the broker's count stays right.
        (void)H_DBGBRK();
        (void)broker.releaseField(item, name);
    }
    return field;
}

MMS::Field* BrokerFieldRegistryForQZ::releaseField(MMS::Field* field, const char* name)
{
    if (field == nullptr) {
        return nullptr;
    }
    MMS::IField* item = field;
    if (hlib_failed(DeviceControl::Broker::getInstance().releaseField(item, name))) {
        return nullptr;
    }
    return item == nullptr ? nullptr : field;
}

HResult registerFields()
{
    BrokerFieldRegistryForQZ registry;
    return registerFieldList(&registry);
}

HResult unregisterFields()
{
    BrokerFieldRegistryForQZ registry;
    return unregisterFieldList(&registry);
}

}  // namespace MMSFUNC
