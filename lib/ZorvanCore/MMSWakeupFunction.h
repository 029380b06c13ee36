#pragma once

#include "mms_types.h"

#include <cstdint>

// The event trigger that the device-control thread gives to every memory
// field: wakes the threads whose task keys a change notice lists by setting
// their user event 0. Key 0x80000000 is the GUI's task ("GUIBridge"); any
// other key names the thread whose task id is the key's low 16 bits.
//
// Threads: called by the field inside its lock, on the writing thread; it
// only sets event bits and never blocks. Keys that name no thread reach the
// null thread and are ignored.
namespace ZORVAN {

constexpr std::uint32_t GUI_TASK_KEY = 0x80000000u;

class MMSWakeupFunction : public MMS::IEventFlagTrigger {
public:
    // The one object shared by every field.
    static MMSWakeupFunction& instance();

    // Ignores includeOrigin and originKey; answers 0.
    HResult raise(bool includeOrigin, std::uint32_t originKey, const MMS::NotifyInfo& notice) override;
};

}  // namespace ZORVAN
