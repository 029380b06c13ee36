/*
 * Holds the fixed table of system information items and hands it to the system thread in one call,
 * or to readers as a plain pointer.
 */
#include "ZorvanSystemInfo.h"

#include "SystemInfo.h"
#include "SystemThread.h"

namespace ZORVAN {

namespace {

// The array size is the header's constant: a row too many does not compile, but a missing one
// would leave an empty row at the end. "EditorState" reaches up to "6", the value
// getEditorSyncState takes as synchronised.
const TMS::SystemInfoDefinition kZsiRows[kSystemInfoDefinitionCount] = {
    {"ProductState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "4", "0"},
    {"RunMode", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "2", "0"},
    {"DebugState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "1", "0"},
    {"PanelState/PNCOM", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "3", "0"},
    {"PanelState/PNFD8", 4, 0, TMS::SYSINFO_TYPE_UINT32, "0", "3", "0"},
    {"PanelState/PLCOM", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "3", "0"},
    {"PanelState/IsProper", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "1", "0"},
    {"MMSState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "2", "0"},
    {"DSPState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "2", "0"},
    {"HUIState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "1", "0"},
    {"GUIState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "1", "0"},
    {"EditorState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "6", "0"},
    {"UpdateState/MAIN", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "2", "0"},
    {"UpdateState/PNFDC", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "2", "0"},
    {"UpdateState/PIC", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "2", "0"},
    {"UpdateState/CARD", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "2", "0"},
};

}  // namespace

// The table is constant and lives as long as the program; readers must stop at
// kSystemInfoDefinitionCount, as no end marker follows.
const TMS::SystemInfoDefinition* getSystemInfoDefinitions()
{
    return kZsiRows;
}

HResult defineSystemInfo(TMS::SystemThread* systemThread)
{
    if (systemThread == nullptr) {
        return 0x80000000u;
    }
    // The thread's own result is passed on unchanged.
    return systemThread->defineSystemInfo(kZsiRows, kSystemInfoDefinitionCount);
}

}  // namespace ZORVAN
