/*
 * Takes one registry user for each named row whose field exists, publishes the resulting pointers,
 * and gives those users back on request. The three functions that change the list share one static
 * table and its lock: registering fills it, unregistering releases it row by row, and resetting
 * drops it without a release. A run that passes its checks ends by publishing through
 * FieldCollectionForQZ, after all rows are settled.
 */
#include "mmsf_FieldList.h"

#include "hlib_debug.h"

#include <cstring>
#include <mutex>

namespace MMSFUNC {

namespace {

// The fields this list took from the registry, by row. held: the list still
// owns its user of the field (a released field may stay published while
// other users remain, and must not be released twice).
struct MmsflHeldFields {
    std::mutex lock;
    bool created = false;
    MMS::Field* fields[FieldCollectionForQZ::kFieldCount] = {};
    bool held[FieldCollectionForQZ::kFieldCount] = {};
};

MmsflHeldFields& mmsflHeldFields()
{
    static MmsflHeldFields table;
    return table;
}

}  // namespace

HResult registerFieldList(IFieldRegistry* registry)
{
    if (registry == nullptr || !registry->isAvailable()) {
        return 0x80000000u;
    }
    MmsflHeldFields& table = mmsflHeldFields();
    std::lock_guard<std::mutex> guard(table.lock);
    // Set before any field is taken, so a registration that finds no field at all can still be
    // unregistered.
    table.created = true;
    const FieldCollectionForQZ list;
    for (std::uint32_t i = 0; i < list.getCount(); ++i) {
        const FieldInfo* row = list.getFieldInfo(i);
        // Fields are stored by position, so rows must stand in index order; a mismatch only trips
        // the debug break and the row is still taken.
        if (row->index != static_cast<std::int32_t>(i)) {
            (void)H_DBGBRK();
        }
        if (table.held[i] || row->name == nullptr) {
            continue;
        }
        table.fields[i] = registry->acquireField(row->name);
        // A row whose field is missing stays unheld, so a later registration tries it again.
        table.held[i] = table.fields[i] != nullptr;
    }
    FieldCollectionForQZ::registerFields(table.fields, FieldCollectionForQZ::kFieldCount);
    return 0;
}

HResult unregisterFieldList(IFieldRegistry* registry)
{
    if (registry == nullptr || !registry->isAvailable()) {
        return 0x80000000u;
    }
    MmsflHeldFields& table = mmsflHeldFields();
    std::lock_guard<std::mutex> guard(table.lock);
    if (!table.created) {
        return 0x80000000u;
    }
    const FieldCollectionForQZ list;
    for (std::uint32_t i = 0; i < list.getCount(); ++i) {
        if (table.held[i] && table.fields[i] != nullptr) {
            // The answer may still be a live field, so it is held, not a null pointer, that stops
            // a second release.
            table.fields[i] = registry->releaseField(table.fields[i], list.getFieldInfo(i)->name);
            table.held[i] = false;
        }
    }
    FieldCollectionForQZ::registerFields(table.fields, FieldCollectionForQZ::kFieldCount);
    return 0;
}

void resetFieldList()
{
    MmsflHeldFields& table = mmsflHeldFields();
    std::lock_guard<std::mutex> guard(table.lock);
    table.created = false;
    for (std::uint32_t i = 0; i < FieldCollectionForQZ::kFieldCount; ++i) {
        table.fields[i] = nullptr;
        table.held[i] = false;
    }
    FieldCollectionForQZ::registerFields(nullptr, 0);
}

std::int32_t findFieldIndex(const FieldCollection* fields, const char* name)
{
    if (fields == nullptr || name == nullptr) {
        return -1;
    }
    for (std::uint32_t i = 0; i < fields->getCount(); ++i) {
        const FieldInfo* row = fields->getFieldInfo(i);
        if (row != nullptr && row->name != nullptr && std::strcmp(row->name, name) == 0) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

}  // namespace MMSFUNC
