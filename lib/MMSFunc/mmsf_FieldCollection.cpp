/*
 * Answers a field index with a constant row of names and backup data, or with a live pointer from
 * one process-wide table. The rows need no lock; the pointers stay null until registerFields
 * publishes them. Collection objects hold no state, so each instance sees the same table.
 */
#include "mmsf_FieldCollection.h"

#include "hlib_debug.h"

#include <mutex>

namespace MMSFUNC {

const FieldInfo kEmptyFieldInfo = {-1, nullptr, nullptr, 0, 0};

namespace {

// Rows are picked by position, so the first column must equal the row's place in the array;
// getFieldInfo checks this on each lookup.
const FieldInfo kQzFieldInfo[FieldCollectionForQZ::kFieldCount] = {
    {0, "Mixing", "Mixing", 1, 1},
    {1, "Processing", "Process", 1, 1},
    {2, "FX", "FX", 1, 1},
    {3, "Setup", "Setup", 0, 1},
    {4, "StaticSetup", "Static", 0, 3},
    {5, "Security", "Security", 0, 1},
    {6, "Volatile", "Volatile", 0, 0},
    {7, "Status", "Status", 0, 0},
    {8, "Calibration", "Calib", 0, 4},
    {9, "Property", "Property", 0, 0},
    {10, "SceneList", "SceneList", 0, 2},
    {11, "SceneStatus", "SceneStatus", 0, 0},
    {12, "SceneInfo", "Scene", 0, 1},
    {13, "PresetInfo", "Preset", 0, 1},
    {14, "ProjectInfo", "Project", 0, 0},
    {15, "ConsoleSetup", "CnsSetup", 0, 1},
    {16, "Diagnostics", "Diag", 0, 0},
    {17, "ConsoleStatus", "CnsStatus", 0, 0},
};

// The process-wide field table and its lock.
struct MmsfFieldTable {
    std::mutex lock;
    bool registered = false;
    MMS::Field* fields[FieldCollectionForQZ::kFieldCount] = {};
};

MmsfFieldTable& mmsfFieldTable()
{
    static MmsfFieldTable table;
    return table;
}

}  // namespace

MMS::Field* FieldCollectionForQZ::getField(std::uint32_t index) const
{
    if (index >= kFieldCount) {
        return nullptr;
    }
    MmsfFieldTable& table = mmsfFieldTable();
    // The lock covers the lookup only. Callers use the pointer after it is released, so a
    // published field must outlive its readers.
    std::lock_guard<std::mutex> guard(table.lock);
    return table.registered ? table.fields[index] : nullptr;
}

const FieldInfo* FieldCollectionForQZ::getFieldInfo(std::uint32_t index) const
{
    if (index >= kFieldCount) {
        return &kEmptyFieldInfo;
    }
    const FieldInfo* row = &kQzFieldInfo[index];
    if (row->index != static_cast<std::int32_t>(index)) {
        (void)H_DBGBRK();
    }
    return row;
}

void FieldCollectionForQZ::registerFields(MMS::Field* const* fields, std::uint32_t count)
{
    MmsfFieldTable& table = mmsfFieldTable();
    std::lock_guard<std::mutex> guard(table.lock);
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        // Each call rewrites the whole table: with count 3, slots 3 to 17 become null; with count
        // 20, the last two entries are ignored.
        table.fields[i] = (fields != nullptr && i < count) ? fields[i] : nullptr;
    }
    table.registered = fields != nullptr;
}

}  // namespace MMSFUNC
