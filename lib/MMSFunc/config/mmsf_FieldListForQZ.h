#pragma once

#include "mmsf_FieldList.h"

#include "hlib_result.h"

namespace MMS {
class Field;
}

// Fills the console's field list (MMSFUNC::FieldCollectionForQZ) from the
// device-control broker and hands the fields back at the end.
//
// There is one table of held fields in the process: the one behind
// registerFieldList/unregisterFieldList. registerFields and unregisterFields
// only run those over BrokerFieldRegistryForQZ, so the generic functions and
// these see (and publish) the same fields.
namespace MMSFUNC {

// IFieldRegistry over DeviceControl::Broker::getInstance(). Stateless; any
// number may exist. Every call holds the broker's own lock for its duration.
class BrokerFieldRegistryForQZ : public IFieldRegistry {
public:
    // False until the broker is initialised.
    [[nodiscard]] bool isAvailable() override;
    // The field registered under name with one more broker user, or null (no
    // such open item, no field, user limit reached, or a field that is not an
    // MMS::Field; no user is kept then).
    [[nodiscard]] MMS::Field* acquireField(const char* name) override;
    // Gives one broker user back. The field while other users remain; null
    // once the last has gone, or when the broker refuses the release (the
    // field's state is unknown then and must not stay published).
    [[nodiscard]] MMS::Field* releaseField(MMS::Field* field, const char* name) override;
};

// Called by the device-control thread once every memory field is built and
// registered with the broker: asks the broker for each of the list's 18
// fields by name (one user each, a field already held is not taken again;
// null when a field is not registered) and publishes them. 0, or 0x80000000
// when the broker is not initialised.
[[nodiscard]] HResult registerFields();

// Called when the device-control thread finishes: gives every held field back
// to the broker and publishes what the broker leaves (null once a field's last
// user is gone). 0, or 0x80000000 when the broker is not initialised or the
// fields were never registered.
[[nodiscard]] HResult unregisterFields();

}  // namespace MMSFUNC
