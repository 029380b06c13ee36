#pragma once

#include "hlib_result.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A named lock, recursive per thread: the owning thread may lock again
// without blocking; every lock needs its unlock. One lock per list service
// ("SceneList", "LibraryList", "FileList", "DCAChList") and one for the
// user-level data ("UserLevelFilter"), created and owned by the
// device-control side and shared by all lists of that kind.
//
// A wait is bounded: after kLockTimeoutMs the lock is refused (logged) and
// lock answers 0x80000000 without owning anything.
namespace MMSFUNC {

class RecursiveMutex {
public:
    static constexpr int kLockTimeoutMs = 60000;

    // A null name gives "MMSFUNC".
    explicit RecursiveMutex(const char* name = nullptr);
    virtual ~RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    // 0; 0x80000000 when the wait timed out.
    [[nodiscard]] virtual HResult lock();
    // 0; 0x80000008 (debug break, nothing changes) when the caller does not
    // hold the lock.
    [[nodiscard]] virtual HResult unlock();
    [[nodiscard]] const std::string& getName() const { return m_name; }
    // True when the calling thread holds the lock.
    [[nodiscard]] bool isHeldByCaller() const;

private:
    std::string m_name;
    mutable std::mutex m_state;
    std::condition_variable m_free;
    std::thread::id m_owner;
    std::uint32_t m_count = 0;  // recursion levels beyond the first
    bool m_held = false;
};

}  // namespace MMSFUNC
