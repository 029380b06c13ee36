#pragma once

#include "mms_types.h"

#include <cstdint>

namespace DeviceControl {

class PrmSemaphore;

// The lock object that every memory field and the memory broker see: one
// shared object for the whole memory. Forwards every operation to its
// PrmSemaphore (owned) and answers 0x80000000 when there is none. Creates the
// OS semaphores "MMSPrm" and "MMSCtrl" (count 1) unless other names are given
// and deletes them at destruction. The OS layer must be initialised first.
class MMSMutex : public MMS::IMutex {
public:
    explicit MMSMutex(const char* prmName = nullptr, const char* ctrlName = nullptr);
    ~MMSMutex() override;
    MMSMutex(const MMSMutex&) = delete;
    MMSMutex& operator=(const MMSMutex&) = delete;

    HResult lockShared() override;
    HResult unlockShared() override;
    HResult reservedShared() override;
    HResult lockExclusive() override;
    HResult unlockExclusive() override;
    HResult reservedExclusive() override;
    HResult lockControl() override;
    HResult unlockControl() override;
    HResult reservedControl() override;

    [[nodiscard]] bool isValid() const { return m_semaphore != nullptr; }
    [[nodiscard]] PrmSemaphore* semaphore() const { return m_semaphore; }

private:
    std::uint16_t m_prmId = 0;
    std::uint16_t m_ctrlId = 0;
    PrmSemaphore* m_semaphore = nullptr;
};

}  // namespace DeviceControl
