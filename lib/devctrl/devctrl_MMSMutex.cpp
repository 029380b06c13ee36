/*
 * Ties two OS semaphores to one heap-allocated PrmSemaphore and passes the lock calls through to
 * it. Construction creates the semaphores first, because the PrmSemaphore is built from their ids;
 * destruction runs the other way round. If the allocation fails, the object stays callable but
 * empty, and its operations answer the failure code.
 */
#include "devctrl_MMSMutex.h"

#include "devctrl_PrmSemaphore.h"

#include "hlib_debug.h"
#include "os_support.h"

#include <new>

namespace DeviceControl {

namespace {
constexpr HResult kDevctrlNoSemaphore = 0x80000000u;
}

MMSMutex::MMSMutex(const char* prmName, const char* ctrlName)
{
    os_semaphoreAttr_t prm{0, 0, 1, prmName != nullptr ? prmName : "MMSPrm"};
    os_semaphoreAttr_t ctrl{0, 0, 1, ctrlName != nullptr ? ctrlName : "MMSCtrl"};
    const HResult a = os_createSemaphore(&m_prmId, &prm);
    const HResult b = os_createSemaphore(&m_ctrlId, &ctrl);
    if (hlib_failed(a) || hlib_failed(b)) {
        (void)H_DBGBRK();
    }
    m_semaphore = new (std::nothrow) PrmSemaphore(m_prmId, m_ctrlId);
    if (m_semaphore == nullptr) {
        (void)H_DBGBRK();
        if (m_prmId != 0) {
            (void)os_deleteSemaphore(m_prmId);
        }
        if (m_ctrlId != 0) {
            (void)os_deleteSemaphore(m_ctrlId);
        }
        // Zeroed ids keep the destructor from deleting the same semaphores a second time.
        m_prmId = 0;
        m_ctrlId = 0;
    }
}

MMSMutex::~MMSMutex()
{
    // The PrmSemaphore still refers to both ids, so it goes before the semaphores do.
    delete m_semaphore;
    m_semaphore = nullptr;
    if (m_prmId != 0) {
        (void)os_deleteSemaphore(m_prmId);
    }
    if (m_ctrlId != 0) {
        (void)os_deleteSemaphore(m_ctrlId);
    }
}

// Defines one member per name; op must therefore be spelled alike in MMSMutex and PrmSemaphore.
#define DEVCTRL_FORWARD(op)                                                                                        \
    HResult MMSMutex::op()                                                                                         \
    {                                                                                                              \
        return m_semaphore != nullptr ? m_semaphore->op() : kDevctrlNoSemaphore;                                   \
    }
DEVCTRL_FORWARD(lockShared)
DEVCTRL_FORWARD(unlockShared)
DEVCTRL_FORWARD(reservedShared)
DEVCTRL_FORWARD(lockExclusive)
DEVCTRL_FORWARD(unlockExclusive)
DEVCTRL_FORWARD(reservedExclusive)
DEVCTRL_FORWARD(lockControl)
DEVCTRL_FORWARD(unlockControl)
DEVCTRL_FORWARD(reservedControl)
#undef DEVCTRL_FORWARD

}  // namespace DeviceControl
