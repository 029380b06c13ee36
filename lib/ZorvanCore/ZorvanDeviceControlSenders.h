#pragma once

#include "hlib_result.h"

namespace TMS {
class AbstractMessage;
}

// The command senders of the device-control thread: small functions that
// build a command message and post it. Views, menus and the debug console
// use them instead of running memory-wide operations themselves.
//
// Threads: any. From a worker thread a post to a full queue is retried (up to
// 100 times 100 ms); from the Qt main thread it is posted once and a full
// queue answers busy (0x80000008) at once, so the GUI never stalls.
namespace ZORVAN {

// Posts the message to the thread of that name as described above. A name no
// thread bears reaches the null thread (0, nothing delivered).
[[nodiscard]] HResult postCommand(const TMS::AbstractMessage& message, const char* threadName);
// True on the Qt application's main thread.
[[nodiscard]] bool isQtMainThread();

// "Initialize" with "Target" "All", "Current" or "System" to "DeviceControl".
[[nodiscard]] HResult sendInitializeAll();
[[nodiscard]] HResult sendInitializeCurrent();
[[nodiscard]] HResult sendInitializeSystem();
// "Initialize" with "Target" "QB48-K" to "SlotControl".
[[nodiscard]] HResult sendInitializeSlotCard();
// "Backup" with "Target" "System" and the reason to "DeviceControl".
[[nodiscard]] HResult sendBackupSystem(const char* reason);
// "Backup" with "Target" "List" (the backup of the lists' memory, their
// slots among it, written at once whether or not it changed) and the reason to
// "DeviceControl"; its "Re:Backup" to "GUIBridge" carries both and the
// result (0, or 0x80000000 when the file could not be written now).
[[nodiscard]] HResult sendBackupList(const char* reason);

}  // namespace ZORVAN
