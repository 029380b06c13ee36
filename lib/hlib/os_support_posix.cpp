#include "os_support.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// POSIX implementation of the OS support layer.
//
// The layer lock is one std::mutex. Event flags and semaphores are a counter
// or a pattern under that lock plus a condition variable on it, so a wait
// releases the layer lock exactly while it sleeps. Every table entry carries
// a generation number that changes whenever the entry is freed; a waiter that
// finds another generation after waking knows that its object was deleted
// (or the layer shut down) and answers the "no object" code.
//
// Tasks run on pthreads started through osTaskThreadMain. The thread records
// its own kernel thread id under the layer lock before it calls the task's
// entry function, and marks its entry "ended" (under the lock) as the very
// last thing it does, also when it leaves through os_exitTask (which unwinds
// the thread with pthread_exit). Waiting for the end of a task is a wait for
// that mark; the pthread is joined afterwards with the layer lock released.

namespace {

constexpr uint32_t kOsSemaphoreMax = 0x7FFFFFFF;
constexpr uint32_t kOsDeleteWaitMs = 5000;

struct OsFlag {
    bool used = false;
    uint32_t pattern = 0;
    uint32_t attributes = 0;
    char name[OS_NAME_MAX + 1] = {};
    uint64_t signals = 0;      // incremented by every set; wakes the waiters
    uint32_t generation = 0;   // changes when the flag is freed
    std::condition_variable cv;
};

struct OsSemaphore {
    bool used = false;
    uint32_t count = 0;
    char name[OS_NAME_MAX + 1] = {};
    uint32_t generation = 0;
    std::condition_variable cv;
};

enum class OsThreadHandle { None, Open, Closed };

struct OsTask {
    bool created = false;
    bool terminationRequested = false;
    os_taskAttr_t attr = {};
    char name[OS_NAME_MAX + 1] = {};
    uint16_t priority = 0;
    uint32_t state = OS_TTS_NONE;
    OsFlag event;                       // the task's own flag, attribute OS_TA_CLR
    pid_t threadId = 0;                 // kernel thread id while the task's thread runs
    OsThreadHandle handle = OsThreadHandle::None;
    pthread_t thread = {};
    bool threadEnded = false;           // the thread has left the task code
    bool freeWhenEnded = false;         // deleted while its thread still ran
    uint32_t generation = 0;            // changes when the entry is freed
    std::condition_variable endedCv;    // signalled when threadEnded is set
};

struct OsLayerState {
    std::mutex lock;
    bool initialised = false;
    OsTask tasks[OS_TASK_ID_MAX + 1];
    OsFlag flags[OS_FLAG_ID_MAX + 1];
    OsSemaphore semaphores[OS_SEM_ID_MAX + 1];
};

// Never destroyed: threads that outlive a shut-down (detached tasks, thread
// exit hooks running after main) may still touch it.
OsLayerState& osLayer()
{
    static OsLayerState* state = new OsLayerState();
    return *state;
}

// Foreign-thread slots: claimed lock-free by compare-and-swap, released by
// the claiming thread's thread_local holder when the thread ends.
struct OsForeignSlot {
    std::atomic<uint32_t> inUse{0};
    std::atomic<pid_t> threadId{0};
};

OsForeignSlot g_osForeignSlots[OS_FOREIGN_SLOT_COUNT];

struct OsForeignSlotHolder {
    int32_t slot = -1;
    ~OsForeignSlotHolder()
    {
        if (slot >= 0) {
            g_osForeignSlots[slot].threadId.store(0, std::memory_order_relaxed);
            g_osForeignSlots[slot].inUse.store(0, std::memory_order_release);
        }
    }
};

thread_local OsForeignSlotHolder t_osForeignSlot;

pid_t osKernelThreadId()
{
    thread_local const pid_t tid = static_cast<pid_t>(::gettid());
    return tid;
}

void osCopyName(char (&dst)[OS_NAME_MAX + 1], const char* src)
{
    std::memset(dst, 0, sizeof(dst));
    if (src != nullptr) {
        std::strncpy(dst, src, OS_NAME_MAX);
    }
}

void osFlagOpen(OsFlag& flag, uint32_t attributes, uint32_t pattern, const char* name)
{
    flag.used = true;
    flag.attributes = attributes;
    flag.pattern = pattern;
    flag.signals = 0;
    osCopyName(flag.name, name);
}

void osFlagClose(OsFlag& flag)
{
    flag.used = false;
    flag.pattern = 0;
    flag.attributes = 0;
    std::memset(flag.name, 0, sizeof(flag.name));
    ++flag.generation;
    flag.cv.notify_all();
}

void osSemaphoreClose(OsSemaphore& sem)
{
    sem.used = false;
    sem.count = 0;
    std::memset(sem.name, 0, sizeof(sem.name));
    ++sem.generation;
    sem.cv.notify_all();
}

// Waits on cv until ready() holds, without limit for a negative time-out.
// False when the time ran out first.
template <typename Ready>
bool osWaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lk, int32_t timeoutMs, Ready ready)
{
    // Ready already (an uncontended semaphore, a flag already set): no
    // deadline to work out, which would read the clock at every call.
    if (ready()) {
        return true;
    }
    if (timeoutMs < 0) {
        cv.wait(lk, ready);
        return true;
    }
    return cv.wait_for(lk, std::chrono::milliseconds(timeoutMs), ready);
}

void osFlagSet(OsFlag& flag, uint32_t bits)
{
    flag.pattern |= bits;
    ++flag.signals;
    flag.cv.notify_all();
}

// Sets bits of a flag under the held lock and wakes its waiters once the
// lock is released: a waiter woken while the setter still held the layer's
// lock would at once block on it and need a second wake-up (on a shared
// core, a hand-off in two steps). The flag's condition variable outlives
// the call (the layer's records are never destroyed), and a waiter always
// tests the pattern under the lock, so a late notification is harmless.
void osFlagSetThenUnlock(std::unique_lock<std::mutex>& lk, OsFlag& flag, uint32_t bits)
{
    flag.pattern |= bits;
    ++flag.signals;
    lk.unlock();
    flag.cv.notify_all();
}

bool osTestFlagPattern(uint32_t pattern, uint32_t waitBits, uint32_t mode)
{
    if ((mode & OS_TWF_ORW) != 0) {
        return (pattern & waitBits) != 0;
    }
    return (pattern & waitBits) == waitBits;
}

// Test, and with OS_TA_CLR consume, the pattern. The caller holds the lock.
bool osFlagTake(OsFlag& flag, uint32_t waitBits, uint32_t mode, uint32_t* pattern)
{
    if (!osTestFlagPattern(flag.pattern, waitBits, mode)) {
        return false;
    }
    if (pattern != nullptr) {
        *pattern = flag.pattern;
    }
    if ((flag.attributes & OS_TA_CLR) != 0) {
        flag.pattern = 0;
    }
    return true;
}

// The event-flag wait: test before every wait; each setting of the flag that
// does not satisfy the wait starts the time-out afresh.
HResult osFlagWait(std::unique_lock<std::mutex>& lk, OsFlag& flag, uint32_t waitBits,
                   uint32_t mode, int32_t timeoutMs, uint32_t* pattern)
{
    const uint32_t generation = flag.generation;
    if (pattern != nullptr) {
        *pattern = 0;
    }
    for (;;) {
        if (!flag.used || flag.generation != generation) {
            return OS_E_NOEXS;
        }
        if (osFlagTake(flag, waitBits, mode, pattern)) {
            return OS_OK;
        }
        if (timeoutMs == 0) {
            return OS_E_TMOUT;
        }
        const uint64_t seen = flag.signals;
        auto changed = [&flag, seen, generation] {
            return flag.signals != seen || !flag.used || flag.generation != generation;
        };
        if (!osWaitUntil(flag.cv, lk, timeoutMs, changed)) {
            return OS_E_TMOUT;
        }
    }
}

// Task of the calling thread (its kernel thread id), or 0. Lock held.
uint16_t osFindCallerTask(OsLayerState& os)
{
    const pid_t me = osKernelThreadId();
    for (uint16_t id = 1; id <= OS_TASK_ID_MAX; ++id) {
        const OsTask& task = os.tasks[id];
        if (task.created && task.threadId == me) {
            return id;
        }
    }
    return 0;
}

// Frees a task entry whose thread handle is already closed or detached (or
// was never opened). Lock held.
void osTaskFree(OsTask& task)
{
    osFlagClose(task.event);
    task.created = false;
    task.terminationRequested = false;
    task.attr = {};
    std::memset(task.name, 0, sizeof(task.name));
    task.priority = 0;
    task.state = OS_TTS_NONE;
    task.threadId = 0;
    task.handle = OsThreadHandle::None;
    task.thread = {};
    task.threadEnded = false;
    task.freeWhenEnded = false;
    ++task.generation;
    task.endedCv.notify_all();
}

// Frees every task entry, event flag and semaphore (waiters wake to find
// their object gone). Lock held.
void osFreeAllLocked(OsLayerState& os)
{
    for (OsTask& task : os.tasks) {
        if (task.created) {
            osTaskFree(task);
        }
    }
    for (OsFlag& flag : os.flags) {
        if (flag.used) {
            osFlagClose(flag);
        }
    }
    for (OsSemaphore& sem : os.semaphores) {
        if (sem.used) {
            osSemaphoreClose(sem);
        }
    }
}

// Joins a task thread that has left (or is leaving) the task code, with the
// layer lock released. Only the caller that moved the handle to Closed joins.
void osJoinUnlocked(std::unique_lock<std::mutex>& lk, pthread_t thread)
{
    lk.unlock();
    (void)pthread_join(thread, nullptr);
    lk.lock();
}

struct OsTaskStart {
    uint16_t id;
    uint32_t generation;
    os_taskEntry_t entry;
    void* param;
    char name[OS_NAME_MAX + 1];
};

// Marks the task's thread ended when the thread leaves the task code, whether
// by returning or by os_exitTask's unwinding.
struct OsTaskEndMark {
    uint16_t id;
    uint32_t generation;
    ~OsTaskEndMark()
    {
        OsLayerState& os = osLayer();
        std::lock_guard<std::mutex> guard(os.lock);
        OsTask& task = os.tasks[id];
        if (task.generation != generation || !task.created) {
            return;
        }
        task.threadEnded = true;
        task.threadId = 0;
        if (task.freeWhenEnded) {
            osTaskFree(task);
        } else {
            task.endedCv.notify_all();
        }
    }
};

void* osTaskThreadMain(void* arg)
{
    OsTaskStart start = *static_cast<OsTaskStart*>(arg);
    delete static_cast<OsTaskStart*>(arg);
    // The kernel keeps at most 15 characters of a thread name (pthread
    // refuses longer ones), so the task name is cut there on purpose.
    char shortName[16];
    const std::size_t shortLen = ::strnlen(start.name, sizeof(shortName) - 1);
    std::memcpy(shortName, start.name, shortLen);
    shortName[shortLen] = '\0';
    if (shortName[0] != '\0') {
        (void)pthread_setname_np(pthread_self(), shortName);
    }
    {
        OsLayerState& os = osLayer();
        std::lock_guard<std::mutex> guard(os.lock);
        OsTask& task = os.tasks[start.id];
        if (task.generation != start.generation || !task.created) {
            return nullptr;  // deleted before the thread got going
        }
        task.threadId = osKernelThreadId();
    }
    OsTaskEndMark endMark{start.id, start.generation};
    (void)start.entry(start.param);
    return nullptr;
}

bool osTaskIdValid(uint16_t id) { return id >= 1 && id <= OS_TASK_ID_MAX; }
bool osFlagIdValid(uint16_t id) { return id >= 1 && id <= OS_FLAG_ID_MAX; }
bool osSemIdValid(uint16_t id) { return id >= 1 && id <= OS_SEM_ID_MAX; }

std::size_t osDefaultStackSize()
{
    pthread_attr_t attr;
    std::size_t size = 0;
    if (pthread_attr_init(&attr) == 0) {
        (void)pthread_attr_getstacksize(&attr, &size);
        (void)pthread_attr_destroy(&attr);
    }
    return size;
}

// Terminate-and-wait of os_terminateTask. Lock held on entry and exit.
HResult osTerminateLocked(std::unique_lock<std::mutex>& lk, OsLayerState& os, uint16_t id)
{
    OsTask& task = os.tasks[id];
    if (!task.created || task.freeWhenEnded) {
        return OS_E_NOEXS;
    }
    if (task.state == OS_TTS_DMT || task.handle != OsThreadHandle::Open) {
        return OS_E_OBJ;
    }
    if (task.threadId != 0 && task.threadId == osKernelThreadId()) {
        return OS_E_OBJ;  // a task waiting for its own end would never return
    }
    const uint32_t generation = task.generation;
    task.terminationRequested = true;
    osFlagSet(task.event, OS_TASK_EVENT_TERMINATE);
    task.endedCv.wait(lk, [&task, generation] {
        return task.generation != generation || task.threadEnded;
    });
    if (task.generation != generation) {
        return OS_OK;  // deleted meanwhile by someone else
    }
    if (task.handle == OsThreadHandle::Open) {
        task.handle = OsThreadHandle::Closed;
        osJoinUnlocked(lk, task.thread);
    }
    if (task.generation == generation) {
        task.threadId = 0;
        task.state = OS_TTS_DMT;
    }
    return OS_OK;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layer
// ---------------------------------------------------------------------------

static std::atomic<std::uint32_t>& osGenerationCounter()
{
    static std::atomic<std::uint32_t> generation{0};
    return generation;
}

HResult os_init()
{
    OsLayerState& os = osLayer();
    std::lock_guard<std::mutex> guard(os.lock);
    if (os.initialised) {
        return OS_E_OBJ;
    }
    osFreeAllLocked(os);
    os.initialised = true;
    osGenerationCounter().fetch_add(1);
    return OS_OK;
}

std::uint32_t os_getGeneration()
{
    return osGenerationCounter().load();
}

HResult os_exit()
{
    OsLayerState& os = osLayer();
    std::unique_lock<std::mutex> lk(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    lk.unlock();
    // Ids 10..50 first, then the rest from 49 down (only reachable ids below
    // the automatic range are never created, but a sweep costs nothing).
    for (uint16_t id = OS_TASK_ID_AUTO_MIN; id <= OS_TASK_ID_MAX; ++id) {
        (void)os_terminateTask(id);
        (void)os_deleteTask(id);
    }
    for (uint16_t id = OS_TASK_ID_MAX - 1; id >= 1; --id) {
        (void)os_terminateTask(id);
        (void)os_deleteTask(id);
    }
    lk.lock();
    // Only task entries whose thread outlived os_deleteTask's wait remain;
    // their handles are detached, their threads no longer find them.
    osFreeAllLocked(os);
    os.initialised = false;
    return OS_OK;
}

// ---------------------------------------------------------------------------
// Event flags
// ---------------------------------------------------------------------------

HResult os_createEventFlag(uint16_t* id, const os_eventFlagAttr_t* attr)
{
    if (id == nullptr || attr == nullptr) {
        return OS_E_PARAM;
    }
    *id = 0;
    OsLayerState& os = osLayer();
    std::lock_guard<std::mutex> guard(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    for (uint16_t i = OS_FLAG_ID_MAX; i >= OS_FLAG_ID_AUTO_MIN; --i) {
        OsFlag& flag = os.flags[i];
        if (!flag.used) {
            osFlagOpen(flag, attr->attributes, attr->initialPattern, attr->name);
            *id = i;
            return OS_OK;
        }
    }
    return OS_E_NOID;
}

HResult os_deleteEventFlag(uint16_t id)
{
    if (!osFlagIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::lock_guard<std::mutex> guard(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    if (!os.flags[id].used) {
        return OS_E_NOEXS;
    }
    osFlagClose(os.flags[id]);
    return OS_OK;
}

HResult os_setEventFlag(uint16_t id, uint32_t bits)
{
    if (!osFlagIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::unique_lock<std::mutex> lk(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    if (!os.flags[id].used) {
        return OS_E_NOEXS;
    }
    osFlagSetThenUnlock(lk, os.flags[id], bits);
    return OS_OK;
}

HResult os_pollEventFlag(uint32_t* pattern, uint16_t id, uint32_t waitBits, uint32_t mode)
{
    if (pattern != nullptr) {
        *pattern = 0;
    }
    if (!osFlagIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::lock_guard<std::mutex> guard(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    if (!os.flags[id].used) {
        return OS_E_NOEXS;
    }
    return osFlagTake(os.flags[id], waitBits, mode, pattern) ? OS_OK : OS_E_TMOUT;
}

HResult os_waitEventFlag(uint32_t* pattern, uint16_t id, uint32_t waitBits, uint32_t mode,
                         int32_t timeoutMs)
{
    if (pattern != nullptr) {
        *pattern = 0;
    }
    if (!osFlagIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::unique_lock<std::mutex> lk(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    return osFlagWait(lk, os.flags[id], waitBits, mode, timeoutMs, pattern);
}

// ---------------------------------------------------------------------------
// Semaphores
// ---------------------------------------------------------------------------

HResult os_createSemaphore(uint16_t* id, const os_semaphoreAttr_t* attr)
{
    if (id == nullptr || attr == nullptr) {
        return OS_E_PARAM;
    }
    *id = 0;
    if (attr->initialCount > kOsSemaphoreMax) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::lock_guard<std::mutex> guard(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    for (uint16_t i = OS_SEM_ID_MAX; i >= OS_SEM_ID_AUTO_MIN; --i) {
        OsSemaphore& sem = os.semaphores[i];
        if (!sem.used) {
            sem.used = true;
            sem.count = attr->initialCount;
            osCopyName(sem.name, attr->name);
            *id = i;
            return OS_OK;
        }
    }
    return OS_E_NOID;
}

HResult os_deleteSemaphore(uint16_t id)
{
    if (!osSemIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::lock_guard<std::mutex> guard(os.lock);
    if (!os.initialised || !os.semaphores[id].used) {
        return OS_E_OBJ;
    }
    osSemaphoreClose(os.semaphores[id]);
    return OS_OK;
}

HResult os_signalSemaphore(uint16_t id)
{
    if (!osSemIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::unique_lock<std::mutex> lk(os.lock);
    if (!os.initialised || !os.semaphores[id].used) {
        return OS_E_OBJ;
    }
    OsSemaphore& sem = os.semaphores[id];
    if (sem.count >= kOsSemaphoreMax) {
        return OS_E_SYS;
    }
    ++sem.count;
    // Woken once the lock is free (see osFlagSetThenUnlock).
    lk.unlock();
    sem.cv.notify_one();
    return OS_OK;
}

HResult os_waitSemaphore(uint16_t id)
{
    return os_waitSemaphoreTimeout(id, OS_TIMEOUT_FOREVER);
}

HResult os_waitSemaphoreTimeout(uint16_t id, int32_t timeoutMs)
{
    if (!osSemIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::unique_lock<std::mutex> lk(os.lock);
    if (!os.initialised || !os.semaphores[id].used) {
        return OS_E_OBJ;
    }
    OsSemaphore& sem = os.semaphores[id];
    const uint32_t generation = sem.generation;
    auto ready = [&sem, generation] { return sem.generation != generation || sem.count > 0; };
    if (!osWaitUntil(sem.cv, lk, timeoutMs, ready)) {
        return OS_E_TMOUT;
    }
    if (sem.generation != generation) {
        return OS_E_OBJ;  // deleted while waiting
    }
    --sem.count;
    if (sem.count > 0) {
        sem.cv.notify_one();  // a unit may be left for another waiter
    }
    return OS_OK;
}

// ---------------------------------------------------------------------------
// Tasks
// ---------------------------------------------------------------------------

HResult os_createTask(uint16_t* id, const os_taskAttr_t* attr)
{
    if (id == nullptr || attr == nullptr) {
        return OS_E_PARAM;
    }
    *id = 0;
    if (attr->entry == nullptr) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::lock_guard<std::mutex> guard(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    for (uint16_t i = OS_TASK_ID_MAX; i >= OS_TASK_ID_AUTO_MIN; --i) {
        OsTask& task = os.tasks[i];
        if (!task.created) {
            task.created = true;
            task.terminationRequested = false;
            task.attr = *attr;
            osCopyName(task.name, attr->name);
            task.attr.name = task.name;
            task.priority = 0;
            task.state = OS_TTS_DMT;
            osFlagOpen(task.event, OS_TA_CLR, 0, nullptr);
            task.threadId = 0;
            task.handle = OsThreadHandle::None;
            task.threadEnded = false;
            task.freeWhenEnded = false;
            *id = i;
            return OS_OK;
        }
    }
    return OS_E_NOID;
}

HResult os_startTask(uint16_t id, void* param)
{
    if (!osTaskIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::lock_guard<std::mutex> guard(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    OsTask& task = os.tasks[id];
    if (!task.created || task.freeWhenEnded) {
        return OS_E_NOEXS;
    }
    if (task.handle != OsThreadHandle::None) {
        return OS_E_OBJ;
    }
    auto* start = new OsTaskStart{id, task.generation, task.attr.entry, param, {}};
    std::memcpy(start->name, task.name, sizeof(start->name));

    pthread_attr_t threadAttr;
    if (pthread_attr_init(&threadAttr) != 0) {
        delete start;
        return OS_E_SYS;
    }
    // The requested size is a minimum: sizes below the platform default (the
    // callers ask for small stacks sized for another platform) keep the
    // default.
    static const std::size_t defaultStack = osDefaultStackSize();
    if (task.attr.stackSize > defaultStack) {
        (void)pthread_attr_setstacksize(&threadAttr, task.attr.stackSize);
    }
    pthread_t thread;
    const int rc = pthread_create(&thread, &threadAttr, &osTaskThreadMain, start);
    (void)pthread_attr_destroy(&threadAttr);
    if (rc != 0) {
        delete start;
        return OS_E_SYS;
    }
    task.thread = thread;
    task.handle = OsThreadHandle::Open;
    task.threadEnded = false;
    task.state = OS_TTS_RUN;
    task.priority = task.attr.priority;
    return OS_OK;
}

HResult os_setTaskEvent(uint16_t id, uint32_t bits)
{
    if (!osTaskIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::unique_lock<std::mutex> lk(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    OsTask& task = os.tasks[id];
    if (!task.created || task.freeWhenEnded) {
        return OS_E_NOEXS;
    }
    osFlagSetThenUnlock(lk, task.event, bits);
    return OS_OK;
}

HResult os_waitTaskEvent(uint32_t* bits, uint32_t waitBits, int32_t timeoutMs)
{
    if (bits != nullptr) {
        *bits = 0;
    }
    OsLayerState& os = osLayer();
    std::unique_lock<std::mutex> lk(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    const uint16_t id = osFindCallerTask(os);
    if (id == 0) {
        return OS_E_NOEXS;
    }
    uint32_t pattern = 0;
    const HResult rc = osFlagWait(lk, os.tasks[id].event, waitBits | OS_TASK_EVENT_TERMINATE,
                                  OS_TWF_ORW, timeoutMs, &pattern);
    if (hlib_failed(rc)) {
        return rc;
    }
    HResult result = OS_OK;
    if ((pattern & OS_TASK_EVENT_TERMINATE) != 0) {
        pattern &= ~OS_TASK_EVENT_TERMINATE;
        result = OS_E_TERMINATED;
    }
    if (bits != nullptr) {
        *bits = pattern;
    }
    return result;
}

HResult os_terminateTask(uint16_t id)
{
    if (!osTaskIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::unique_lock<std::mutex> lk(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    return osTerminateLocked(lk, os, id);
}

HResult os_exitTask()
{
    OsLayerState& os = osLayer();
    {
        std::lock_guard<std::mutex> guard(os.lock);
        if (!os.initialised) {
            return OS_E_OBJ;
        }
        const uint16_t id = osFindCallerTask(os);
        if (id == 0) {
            return OS_E_NOEXS;
        }
        OsTask& task = os.tasks[id];
        task.threadId = 0;
        task.event.pattern = 0;
        task.state = OS_TTS_DMT;
        task.terminationRequested = false;
    }
    // Unwinds the task's stack (destructors run) up to osTaskThreadMain,
    // whose end mark tells waiters that the thread has left the task code.
    pthread_exit(nullptr);
}

HResult os_deleteTask(uint16_t id)
{
    if (!osTaskIdValid(id)) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::unique_lock<std::mutex> lk(os.lock);
    if (!os.initialised) {
        return OS_E_OBJ;
    }
    OsTask& task = os.tasks[id];
    if (!task.created || task.freeWhenEnded) {
        return OS_E_NOEXS;
    }
    const uint32_t generation = task.generation;
    if (task.handle == OsThreadHandle::Open && !task.threadEnded) {
        if (task.threadId != 0 && task.threadId == osKernelThreadId()) {
            // The task deletes itself: the entry goes when its thread ends.
            (void)pthread_detach(task.thread);
            task.handle = OsThreadHandle::Closed;
            task.freeWhenEnded = true;
            task.state = OS_TTS_NONE;
            return OS_OK;
        }
        if (task.state != OS_TTS_DMT) {
            (void)task.endedCv.wait_for(lk, std::chrono::milliseconds(kOsDeleteWaitMs),
                                        [&task, generation] {
                                            return task.generation != generation ||
                                                   task.threadEnded;
                                        });
            if (task.generation != generation) {
                return OS_OK;  // freed meanwhile by someone else
            }
        }
    }
    if (task.handle == OsThreadHandle::Open) {
        task.handle = OsThreadHandle::Closed;
        if (task.threadEnded) {
            osJoinUnlocked(lk, task.thread);
            if (task.generation != generation) {
                return OS_OK;
            }
        } else if (task.state == OS_TTS_DMT) {
            // Ended itself with os_exitTask and is unwinding: it no longer
            // uses its entry (its end mark checks the generation).
            (void)pthread_detach(task.thread);
        } else {
            // Still running after the wait: keep the id out of use until the
            // thread ends, so no new task shares it.
            (void)pthread_detach(task.thread);
            task.freeWhenEnded = true;
            task.state = OS_TTS_NONE;
            return OS_E_TMOUT;
        }
    }
    osTaskFree(task);
    return OS_OK;
}

HResult os_getCurrentTaskId(uint16_t* id)
{
    if (id == nullptr) {
        return OS_E_PARAM;
    }
    OsLayerState& os = osLayer();
    std::lock_guard<std::mutex> guard(os.lock);
    if (!os.initialised) {
        *id = 0;
        return OS_E_OBJ;
    }
    const uint16_t task = osFindCallerTask(os);
    if (task != 0) {
        *id = task;
        return OS_OK;
    }
    if (t_osForeignSlot.slot >= 0) {
        *id = static_cast<uint16_t>(OS_FOREIGN_ID_BASE + t_osForeignSlot.slot);
        return OS_OK;
    }
    const pid_t me = osKernelThreadId();
    for (uint32_t slot = 0; slot < OS_FOREIGN_SLOT_COUNT; ++slot) {
        OsForeignSlot& s = g_osForeignSlots[slot];
        uint32_t expected = 0;
        if (s.inUse.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
            s.threadId.store(me, std::memory_order_relaxed);
            t_osForeignSlot.slot = static_cast<int32_t>(slot);
            *id = static_cast<uint16_t>(OS_FOREIGN_ID_BASE + slot);
            return OS_OK;
        }
    }
    *id = 0;
    return OS_W_NO_TASK_ID;
}

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------

HResult os_getTickCount(uint32_t* ms)
{
    if (ms == nullptr) {
        return OS_E_PARAM;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto count = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    *ms = static_cast<uint32_t>(static_cast<uint64_t>(count));
    return OS_OK;
}

HResult os_sleep(uint32_t ms)
{
    if (ms == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return OS_OK;
}

HResult os_startTimeout(os_timeout_t* timeout, uint32_t durationMs)
{
    if (timeout == nullptr) {
        return OS_E_PARAM;
    }
    uint32_t now = 0;
    if (hlib_failed(os_getTickCount(&now))) {
        return OS_E_SYS;
    }
    timeout->start = now;
    timeout->duration = durationMs;
    timeout->state = OS_TIMEOUT_RUNNING;
    return OS_OK;
}

HResult os_checkTimeout(os_timeout_t* timeout)
{
    if (timeout == nullptr) {
        return OS_E_PARAM;
    }
    if (timeout->state == OS_TIMEOUT_EXPIRED) {
        return OS_W_TIMEOUT_EXPIRED;
    }
    if (timeout->state != OS_TIMEOUT_RUNNING) {
        return OS_E_OBJ;
    }
    uint32_t now = 0;
    (void)os_getTickCount(&now);
    uint32_t elapsed = now - timeout->start;
    if (timeout->start > now && elapsed < timeout->duration) {
        // The tick wrapped since the start: re-base on now.
        timeout->start = now;
        timeout->duration -= elapsed;
        elapsed = 0;
    }
    if (elapsed < timeout->duration) {
        return OS_OK;
    }
    timeout->state = OS_TIMEOUT_EXPIRED;
    return OS_W_TIMEOUT_EXPIRED;
}

HResult os_isTimeoutActive(const os_timeout_t* timeout)
{
    if (timeout == nullptr) {
        return OS_E_PARAM;
    }
    return timeout->state != OS_TIMEOUT_STOPPED ? OS_OK : OS_E_OBJ;
}

HResult os_stopTimeout(os_timeout_t* timeout)
{
    if (timeout == nullptr) {
        return OS_E_PARAM;
    }
    timeout->state = OS_TIMEOUT_STOPPED;
    return OS_OK;
}

// ---------------------------------------------------------------------------
// Scheduling
// ---------------------------------------------------------------------------
namespace {

// The record of the sched_getattr/sched_setattr system calls as
// sched_setattr(2) gives it (the kernel's header clashes with the C
// library's, and glibc before 2.41 has no wrapper of the calls).
struct OsSchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;  // a fair thread's own slice (Linux 6.12 on)
    std::uint64_t deadline;
    std::uint64_t period;
    std::uint32_t utilMin;
    std::uint32_t utilMax;
};

// The calling thread's scheduling attributes.
bool osReadSchedAttr(OsSchedAttr* attr)
{
    std::memset(attr, 0, sizeof *attr);
    return syscall(SYS_sched_getattr, 0, attr, static_cast<unsigned>(sizeof *attr), 0u) == 0;
}

}  // namespace

HResult os_requestShortSlices(uint32_t sliceUs)
{
    if (sliceUs < 100) {
        return OS_E_PARAM;
    }
    OsSchedAttr attr;
    if (!osReadSchedAttr(&attr)) {
        return OS_E_SYS;
    }
    if (attr.policy != SCHED_OTHER && attr.policy != SCHED_BATCH) {
        return OS_OK;  // a real-time or idle thread has no fair slice to shorten
    }
    // The slice of a fair thread is its runtime; flags, policy and nice value
    // are written back as read.
    attr.size = sizeof attr;
    attr.runtime = std::uint64_t{sliceUs} * 1000u;
    attr.deadline = 0;
    attr.period = 0;
    return syscall(SYS_sched_setattr, 0, &attr, 0u) == 0 ? OS_OK : OS_E_SYS;
}

HResult os_getTimeSlice(uint32_t* sliceUs)
{
    if (sliceUs == nullptr) {
        return OS_E_PARAM;
    }
    *sliceUs = 0;
    OsSchedAttr attr;
    if (!osReadSchedAttr(&attr)) {
        return OS_E_SYS;
    }
    if (attr.policy == SCHED_OTHER || attr.policy == SCHED_BATCH) {
        *sliceUs = static_cast<uint32_t>(attr.runtime / 1000u);
    }
    return OS_OK;
}

HResult os_lowerThreadPriority(int steps)
{
    if (steps < 0) {
        return OS_E_PARAM;
    }
    // On Linux the nice value belongs to each thread: the "process" given by
    // a thread id is that thread alone. -1 is a nice value as well as the
    // failure answer: errno tells them apart.
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (now == -1 && errno != 0) {
        return OS_E_SYS;
    }
    if (steps == 0) {
        return OS_OK;
    }
    const int lowered = std::min(19, now + std::min(steps, 40));
    if (lowered == now) {
        return OS_OK;
    }
    return setpriority(PRIO_PROCESS, self, lowered) == 0 ? OS_OK : OS_E_SYS;
}
