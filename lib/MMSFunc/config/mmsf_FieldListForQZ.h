#pragma once

#include "hlib_result.h"

// Fills the console's field list (MMSFUNC::FieldCollectionForQZ) from the
// memory broker and hands the fields back at the end.
namespace MMSFUNC {

// Called by the device-control thread once every memory field is built and
// registered with the broker: asks the broker for each of the list's 18
// fields by name (one user each; null when a field is not registered) and
// publishes them. 0, or 0x80000000 when the broker is not initialised.
[[nodiscard]] HResult registerFields();

// Called when the device-control thread finishes: gives every published
// field back to the broker and publishes what the broker leaves (null once a
// field's last user is gone). 0, or 0x80000000 when the broker is not
// initialised or the fields were never registered.
[[nodiscard]] HResult unregisterFields();

}  // namespace MMSFUNC
