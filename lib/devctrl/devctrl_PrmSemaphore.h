#pragma once

#include "mms_types.h"

#include "hlib_HFastLock.h"

#include <atomic>
#include <cstdint>

namespace DeviceControl {

// The three levels of the process-wide memory lock:
//   shared (level 0)    the shared mode of an HFastLock; not counted here,
//   exclusive (level 1) the exclusive mode of the same HFastLock, recursive
//                       for its owning thread,
//   control (level 2)   the OS semaphore "MMSCtrl", waited for once per owning
//                       thread and counted on re-entry.
// Callers needing several levels take control, then exclusive, then shared
// and release in reverse order. An unlock of level 1 or 2 by a thread that is
// not its owner answers 0x80000000 and changes nothing. The owner and depth of
// a level are written only by the thread that holds (or acquires) it.
class PrmSemaphore : public MMS::IMutex {
public:
    // The ids of the OS semaphores "MMSPrm" and "MMSCtrl" (0: none). The object
    // does not delete them.
    PrmSemaphore(std::uint16_t prmSemaphore, std::uint16_t ctrlSemaphore);
    ~PrmSemaphore() override = default;
    PrmSemaphore(const PrmSemaphore&) = delete;
    PrmSemaphore& operator=(const PrmSemaphore&) = delete;

    HResult lockShared() override;
    HResult unlockShared() override;
    HResult reservedShared() override { return 0; }
    HResult lockExclusive() override;
    HResult unlockExclusive() override;
    HResult reservedExclusive() override { return 0; }
    HResult lockControl() override;
    HResult unlockControl() override;
    HResult reservedControl() override { return 0; }

    // Owner of a level: thread id, -1 none, -2 a thread without readable id.
    // The shared level (0), held by many threads at once, has none: -1.
    [[nodiscard]] std::int32_t owner(int level) const;
    [[nodiscard]] std::uint16_t depth(int level) const;

private:
    HResult lockLevel(int level);
    HResult unlockLevel(int level);

    std::uint16_t m_prmSemaphore;
    std::uint16_t m_ctrlSemaphore;
    // Read by every caller to ask "is it me?", written only by the thread
    // that holds or acquires the level: atomic, relaxed order suffices
    // (a thread can only ever find its own id there when it wrote it).
    std::atomic<std::int32_t> m_owner[3] = {{-1}, {-1}, {-1}};
    std::uint16_t m_depth[3] = {0, 0, 0};
    HFastLock m_fastLock;
};

}  // namespace DeviceControl
