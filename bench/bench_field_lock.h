#pragma once

#include "mms_types.h"

#include <mutex>

// The lock of a benchmark's memory field: every level on one recursive
// mutex, as a single thread takes them.
class BenchRecursiveFieldLock : public MMS::IMutex {
public:
    HResult lockShared() override { m_mutex.lock(); return 0; }
    HResult unlockShared() override { m_mutex.unlock(); return 0; }
    HResult reservedShared() override { return 0; }
    HResult lockExclusive() override { m_mutex.lock(); return 0; }
    HResult unlockExclusive() override { m_mutex.unlock(); return 0; }
    HResult reservedExclusive() override { return 0; }
    HResult lockControl() override { m_mutex.lock(); return 0; }
    HResult unlockControl() override { m_mutex.unlock(); return 0; }
    HResult reservedControl() override { return 0; }

private:
    std::recursive_mutex m_mutex;
};
