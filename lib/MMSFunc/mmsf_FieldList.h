#pragma once

#include "mmsf_FieldCollection.h"

#include "hlib_result.h"

#include <cstdint>

namespace MMS {
class Field;
}

// Filling the console's field list (FieldCollectionForQZ) from the registry
// that owns the memory fields, and handing the fields back at the end.
//
// The registry is the device-control broker in the editor; it stays behind
// IFieldRegistry here so that the list does not depend on the broker. Both
// functions run on the device-control thread; readers on any thread see the
// table through FieldCollectionForQZ::getField, which takes the table's lock.
namespace MMSFUNC {

class IFieldRegistry {
public:
    virtual ~IFieldRegistry() = default;
    // Whether the registry is set up at all.
    [[nodiscard]] virtual bool isAvailable() = 0;
    // The field registered under name with one more user, or null.
    [[nodiscard]] virtual MMS::Field* acquireField(const char* name) = 0;
    // Gives one user of the field back. Answers what stays registered under
    // the name: the field while other users remain, null once the last has
    // gone.
    [[nodiscard]] virtual MMS::Field* releaseField(MMS::Field* field, const char* name) = 0;
};

// Called once every memory field is built and registered: for each row of the
// list, in index order, takes the field registered under the row's name (one
// user each, null when there is none) and publishes the table. A field this
// list already holds is not taken twice. 0, or 0x80000000 for a null or
// unavailable registry.
[[nodiscard]] HResult registerFieldList(IFieldRegistry* registry);

// Gives every field the list holds back to the registry and publishes what
// the registry leaves (null once a field's last user is gone). 0, or
// 0x80000000 for a null or unavailable registry or when the list was never
// registered.
[[nodiscard]] HResult unregisterFieldList(IFieldRegistry* registry);

// Forgets every field the list holds without handing any back and publishes
// an empty list: the state before the first registration (unregister then
// answers 0x80000000 again). For the end of a program or a test whose
// registry is gone; no other thread may use the list meanwhile.
void resetFieldList();

// The index of the row named name (exact match), or -1; -1 for a null list
// or name.
[[nodiscard]] std::int32_t findFieldIndex(const FieldCollection* fields, const char* name);

}  // namespace MMSFUNC
