#pragma once

// One test's use of the process-wide warning manager: the table given and
// the recorder registered while it lives; at its end (an early return of a
// failed assertion included) the recorder is removed and the manager
// released, so that the next test starts without either. Made and gone on a
// running OS layer (the manager's lock is an OS semaphore).

#include "wmsg_WarningManager.h"
#include "wmsg_WarningMessageTable.h"

namespace zctest {

class WarningSession {
public:
    WarningSession(const WMSG::IWarningMessageTable* table, WMSG::IWarningMessageCallback* recorder)
        : m_recorder(recorder)
    {
        WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
        result = manager.setTable(table);
        if (!hlib_failed(result)) {
            result = manager.addCallback(recorder);
        }
    }
    ~WarningSession()
    {
        WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
        (void)manager.removeCallback(m_recorder);
        (void)manager.release();
    }
    WarningSession(const WarningSession&) = delete;
    WarningSession& operator=(const WarningSession&) = delete;

    HResult result = 0;

private:
    WMSG::IWarningMessageCallback* m_recorder;
};

}  // namespace zctest
