#include "mmsf_FieldListForQZ.h"

#include "devctrl_Broker.h"
#include "mmsf_FieldCollection.h"

#include "hlib_debug.h"
#include "mms_Field.h"

#include <mutex>

namespace MMSFUNC {

namespace {

// The fields this module took from the broker (one user each), by index.
struct MmsfcBrokerFields {
    std::mutex lock;
    bool registered = false;
    MMS::IField* fields[FieldCollectionForQZ::kFieldCount] = {};
    // Whether this module still holds its user of the field: the broker may
    // leave a released field published while other users remain, and it
    // must not be released twice.
    bool held[FieldCollectionForQZ::kFieldCount] = {};
};

MmsfcBrokerFields& mmsfcBrokerFields()
{
    static MmsfcBrokerFields table;
    return table;
}

void mmsfcPublish(MmsfcBrokerFields& table)
{
    MMS::Field* published[FieldCollectionForQZ::kFieldCount] = {};
    for (std::uint32_t i = 0; i < FieldCollectionForQZ::kFieldCount; ++i) {
        published[i] = dynamic_cast<MMS::Field*>(table.fields[i]);
    }
    FieldCollectionForQZ::registerFields(published, FieldCollectionForQZ::kFieldCount);
}

}  // namespace

HResult registerFields()
{
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    std::uint32_t state = 0;
    if (broker.getItemState(&state, "") == DeviceControl::DEVCTRL_E_NOTINIT) {
        return 0x80000000u;
    }
    MmsfcBrokerFields& table = mmsfcBrokerFields();
    std::lock_guard<std::mutex> guard(table.lock);
    const FieldCollectionForQZ list;
    for (std::uint32_t i = 0; i < list.getCount(); ++i) {
        const FieldInfo* row = list.getFieldInfo(i);
        if (row->index != static_cast<std::int32_t>(i)) {
            (void)H_DBGBRK();
        }
        if (table.held[i]) {
            continue;
        }
        MMS::IField* field = nullptr;
        table.held[i] = !hlib_failed(broker.getField(&field, row->name));
        table.fields[i] = table.held[i] ? field : nullptr;
    }
    table.registered = true;
    mmsfcPublish(table);
    return 0;
}

HResult unregisterFields()
{
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    std::uint32_t state = 0;
    if (broker.getItemState(&state, "") == DeviceControl::DEVCTRL_E_NOTINIT) {
        return 0x80000000u;
    }
    MmsfcBrokerFields& table = mmsfcBrokerFields();
    std::lock_guard<std::mutex> guard(table.lock);
    if (!table.registered) {
        return 0x80000000u;
    }
    const FieldCollectionForQZ list;
    for (std::uint32_t i = 0; i < list.getCount(); ++i) {
        if (table.held[i] && table.fields[i] != nullptr) {
            (void)broker.releaseField(table.fields[i], list.getFieldInfo(i)->name);
            table.held[i] = false;
        }
    }
    mmsfcPublish(table);
    return 0;
}

}  // namespace MMSFUNC
