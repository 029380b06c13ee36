#pragma once

// OS support layer: a small kernel interface of plain functions in the manner
// of a uITRON 4.0 kernel: tasks (threads with a table id, a name and an event
// flag of their own), event flags, counting semaphores, time-out records, a
// millisecond tick and a sleep.
//
// Objects live in fixed tables indexed by a 16-bit id and are guarded by one
// process-wide layer lock that every function takes and releases itself; the
// lock is released while a function waits (semaphore, event flag, end of a
// thread), so a wait never blocks the rest of the layer.
//
// Tables (id 0 is never valid):
//   tasks        ids 1..50,  creation hands out the highest free id 50..10
//   event flags  ids 1..100, creation hands out the highest free id 100..20
//   semaphores   ids 1..100, creation hands out the highest free id 100..20
// Ids below the automatic range are accepted by every operation but never
// hold an object.
//
// `os_init` must run before anything else of the layer (the tick and the sleep
// excepted) and `os_exit` at the very end of the program.
//
// Time-outs are milliseconds; OS_TIMEOUT_FOREVER (-1) waits without a limit,
// 0 does not wait.

#include "hlib_result.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// Result codes of the layer
// ---------------------------------------------------------------------------
constexpr HResult OS_OK = 0;
// Success class: the calling thread is neither a task nor could it be
// registered as a foreign thread; the id written is 0.
constexpr HResult OS_W_NO_TASK_ID = 9;
// Success class: the time-out record has expired.
constexpr HResult OS_W_TIMEOUT_EXPIRED = 12;
// Null pointer argument, or id outside the valid range.
constexpr HResult OS_E_PARAM = 0x80000005u;
// No event flag or task with this id.
constexpr HResult OS_E_NOEXS = 0x80000007u;
// Wrong state: no semaphore with this id; entry already in use; task already
// started, dormant or closed; layer already / not initialised; time-out
// record in the wrong state.
constexpr HResult OS_E_OBJ = 0x80000008u;
// The event flag's condition is not met (poll), or the wait timed out.
constexpr HResult OS_E_TMOUT = 0x8000000Cu;
// Creation found no free id.
constexpr HResult OS_E_NOID = 0x80000010u;
// A task's wait ended because its termination was requested.
constexpr HResult OS_E_TERMINATED = 0x80000011u;
// A system call failed.
constexpr HResult OS_E_SYS = 0x80000013u;

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------
constexpr uint16_t OS_TASK_ID_MAX = 50;
constexpr uint16_t OS_TASK_ID_AUTO_MIN = 10;
constexpr uint16_t OS_FLAG_ID_MAX = 100;
constexpr uint16_t OS_FLAG_ID_AUTO_MIN = 20;
constexpr uint16_t OS_SEM_ID_MAX = 100;
constexpr uint16_t OS_SEM_ID_AUTO_MIN = 20;
constexpr uint32_t OS_FOREIGN_SLOT_COUNT = 100;
// Bit 15 of a task id marks a foreign thread (0x8000 + slot number).
constexpr uint16_t OS_FOREIGN_ID_BASE = 0x8000;

// Longest object name; names are cut to this many characters.
constexpr uint32_t OS_NAME_MAX = 16;

// Event flag attribute: the whole pattern is cleared when a wait or poll
// succeeds (uITRON TA_CLR).
constexpr uint32_t OS_TA_CLR = 4;
// Wait modes: every bit of the wait bits (AND) or any of them (OR).
constexpr uint32_t OS_TWF_ANDW = 0;
constexpr uint32_t OS_TWF_ORW = 1;

// Task states.
constexpr uint32_t OS_TTS_NONE = 0;  // deleted
constexpr uint32_t OS_TTS_RUN = 1;   // started
constexpr uint32_t OS_TTS_DMT = 16;  // dormant: created, or ended itself

// Bit that `os_terminateTask` sets in the task's event flag; every task wait
// includes it.
constexpr uint32_t OS_TASK_EVENT_TERMINATE = 0x10000;

constexpr int32_t OS_TIMEOUT_FOREVER = -1;
constexpr int32_t OS_TIMEOUT_POLL = 0;

// Time-out record states.
constexpr uint8_t OS_TIMEOUT_STOPPED = 0;
constexpr uint8_t OS_TIMEOUT_RUNNING = 2;
constexpr uint8_t OS_TIMEOUT_EXPIRED = 3;

// ---------------------------------------------------------------------------
// Creation records (read only during the creating call)
// ---------------------------------------------------------------------------

// Entry function of a task: takes the parameter of `os_startTask` and returns
// the thread's exit value (ignored).
using os_taskEntry_t = uint32_t (*)(void* param);

struct os_eventFlagAttr_t {
    uint32_t reserved;        // ignored, callers pass 0
    uint32_t attributes;      // OS_TA_CLR or 0
    uint32_t initialPattern;
    const char* name;         // copied, at most OS_NAME_MAX characters; may be null
};

struct os_semaphoreAttr_t {
    uint32_t reserved1;       // ignored, callers pass 0
    uint32_t reserved2;       // ignored, callers pass 0
    uint32_t initialCount;    // at most 0x7FFFFFFF (the maximum count)
    const char* name;         // copied, at most OS_NAME_MAX characters; may be null
};

struct os_taskAttr_t {
    uint32_t attributes;      // ignored, 0
    uint32_t extendedInfo;    // ignored, 0
    os_taskEntry_t entry;     // must not be null
    uint16_t priority;        // initial priority; no effect on scheduling
    uint16_t reserved;        // ignored, 0
    uint32_t stackSize;       // bytes; 0 or anything below the platform
                              // default gives the platform default
    uint32_t stackPointer;    // ignored, 0
    const char* name;         // copied, at most OS_NAME_MAX characters; may be null
};

// Time-out record, owned by the caller. Start with `os_startTimeout`.
struct os_timeout_t {
    uint8_t state;            // OS_TIMEOUT_STOPPED / _RUNNING / _EXPIRED
    uint32_t start;           // tick at the start (ms)
    uint32_t duration;        // ms
};

// ---------------------------------------------------------------------------
// Layer
// ---------------------------------------------------------------------------

// Creates the layer lock and clears every table. OS_E_OBJ when already
// initialised.
[[nodiscard]] HResult os_init();

// Terminates and deletes every created task (ids 10..50 ascending, then
// 49..1), closes every remaining semaphore and event flag and clears the
// tables. OS_E_OBJ when not initialised. Must not be called from a task.
[[nodiscard]] HResult os_exit();

// Number of the layer's current life: it grows at every successful os_init.
// Ids are handed out afresh in each life, so whoever keeps an id across an
// os_exit/os_init pair compares the generation it was created in before
// using it again. 0 before the first os_init.
[[nodiscard]] std::uint32_t os_getGeneration();

// ---------------------------------------------------------------------------
// Event flags (any thread)
// ---------------------------------------------------------------------------

// OS_E_PARAM for a null argument, OS_E_NOID when no id is free. Writes the
// id (0 on failure).
[[nodiscard]] HResult os_createEventFlag(uint16_t* id, const os_eventFlagAttr_t* attr);
// Threads waiting on the flag wake with OS_E_NOEXS. OS_E_NOEXS when no flag
// exists.
[[nodiscard]] HResult os_deleteEventFlag(uint16_t id);
// pattern |= bits, then wakes the waiters. OS_E_NOEXS when no flag exists.
[[nodiscard]] HResult os_setEventFlag(uint16_t id, uint32_t bits);
// Tests without waiting. Success: writes the pattern as it was and, with
// OS_TA_CLR, clears it. Failure: writes 0 and answers OS_E_TMOUT. The pattern
// pointer may be null. Mode OS_TWF_ANDW: every wait bit must be set (0 always
// satisfies); OS_TWF_ORW: any (0 never satisfies).
[[nodiscard]] HResult os_pollEventFlag(uint32_t* pattern, uint16_t id, uint32_t waitBits,
                                       uint32_t mode);
// Waits until the pattern satisfies waitBits in the mode, at most timeoutMs
// between two settings of the flag (every setting that does not satisfy the
// wait starts the time-out afresh). Success as `os_pollEventFlag`; on failure
// the pattern written is 0: OS_E_TMOUT (timed out, or not satisfied with a
// time-out of 0), OS_E_NOEXS (no flag, or deleted while waiting). The
// pattern pointer may be null.
[[nodiscard]] HResult os_waitEventFlag(uint32_t* pattern, uint16_t id, uint32_t waitBits,
                                       uint32_t mode, int32_t timeoutMs);

// ---------------------------------------------------------------------------
// Counting semaphores (any thread), maximum count 0x7FFFFFFF
// ---------------------------------------------------------------------------

// OS_E_PARAM for a null argument or an initial count above the maximum,
// OS_E_NOID when no id is free. Writes the id (0 on failure).
[[nodiscard]] HResult os_createSemaphore(uint16_t* id, const os_semaphoreAttr_t* attr);
// Threads waiting on the semaphore wake with OS_E_OBJ. OS_E_OBJ when none
// exists.
[[nodiscard]] HResult os_deleteSemaphore(uint16_t id);
// Releases one unit. OS_E_OBJ when none exists, OS_E_SYS when the count is
// already at the maximum.
[[nodiscard]] HResult os_signalSemaphore(uint16_t id);
// Waits without a time limit for one unit. OS_E_OBJ when none exists (or it
// is deleted while waiting). Not re-entrant: a thread that waits twice needs
// two units.
[[nodiscard]] HResult os_waitSemaphore(uint16_t id);
// The same with a limit: OS_E_TMOUT when no unit came within timeoutMs
// (OS_TIMEOUT_FOREVER: no limit, 0: take a unit only when one is there).
[[nodiscard]] HResult os_waitSemaphoreTimeout(uint16_t id, int32_t timeoutMs);

// ---------------------------------------------------------------------------
// Tasks
// ---------------------------------------------------------------------------

// Creates a dormant task with its own event flag (attribute OS_TA_CLR).
// OS_E_PARAM for a null argument or a null entry, OS_E_NOID when no id is
// free. Writes the id (0 on failure).
[[nodiscard]] HResult os_createTask(uint16_t* id, const os_taskAttr_t* attr);
// Starts the task's thread with the entry function and the parameter.
// OS_E_NOEXS when not created, OS_E_OBJ when already started or closed
// (a task is started once per creation), OS_E_SYS when no thread can be made.
[[nodiscard]] HResult os_startTask(uint16_t id, void* param);
// ORs the bits into the task's event pattern and wakes it. OS_E_NOEXS when
// not created.
[[nodiscard]] HResult os_setTaskEvent(uint16_t id, uint32_t bits);
// Only for the calling task: waits for any of waitBits or
// OS_TASK_EVENT_TERMINATE in its own event flag. Every bit that was set is
// consumed (and reported), also bits outside waitBits. When the termination
// bit was among them it is removed from the report and the answer is
// OS_E_TERMINATED. OS_E_TMOUT on time-out (bits written 0), OS_E_NOEXS when
// the caller is no task. The bits pointer may be null.
[[nodiscard]] HResult os_waitTaskEvent(uint32_t* bits, uint32_t waitBits, int32_t timeoutMs);
// Requests termination (sets OS_TASK_EVENT_TERMINATE) and waits without a
// time limit until the task's thread has ended, then closes its handle.
// OS_E_NOEXS when not created, OS_E_OBJ when dormant or closed. Must not be
// called by the task itself.
[[nodiscard]] HResult os_terminateTask(uint16_t id);
// Ends the calling task's thread: the task becomes dormant. Does not return
// for a task (the thread's stack is unwound, so destructors of the task's
// frames run); answers OS_E_NOEXS when the caller is no task.
[[nodiscard]] HResult os_exitTask();
// Frees the task entry. A running task's thread is given up to 5000 ms to
// end. OS_E_NOEXS when not created. When the thread is still running after
// 5000 ms the entry is not handed out again until the thread has ended (it
// is freed then) and the answer is OS_E_TMOUT; 0 otherwise.
[[nodiscard]] HResult os_deleteTask(uint16_t id);
// Task id of the calling thread: the task id for a task; for any other
// thread 0x8000 + the number of a foreign-thread slot, the same on every call
// while the thread lives (the slot is released when the thread ends). When
// all OS_FOREIGN_SLOT_COUNT slots are held by living threads: id 0 and
// OS_W_NO_TASK_ID (id 0 must never be taken as an owner). OS_E_PARAM for a
// null pointer, OS_E_OBJ when the layer is not initialised.
[[nodiscard]] HResult os_getCurrentTaskId(uint16_t* id);

// ---------------------------------------------------------------------------
// Time (any thread, no initialisation needed)
// ---------------------------------------------------------------------------

// Milliseconds of a monotonic clock; the low 32 bits (wraps after about 49.7
// days). OS_E_PARAM for a null pointer.
[[nodiscard]] HResult os_getTickCount(uint32_t* ms);
// Sleeps for ms milliseconds (0 yields). Answers 0.
[[nodiscard]] HResult os_sleep(uint32_t ms);

// Time-out records: OS_E_PARAM for a null record.
[[nodiscard]] HResult os_startTimeout(os_timeout_t* timeout, uint32_t durationMs);
// 0 while running, OS_W_TIMEOUT_EXPIRED once the duration has elapsed (and on
// every later call), OS_E_OBJ when stopped.
[[nodiscard]] HResult os_checkTimeout(os_timeout_t* timeout);
// 0 when the record is running or expired, OS_E_OBJ when stopped.
[[nodiscard]] HResult os_isTimeoutActive(const os_timeout_t* timeout);
[[nodiscard]] HResult os_stopTimeout(os_timeout_t* timeout);

// ---------------------------------------------------------------------------
// Scheduling (any thread, no initialisation needed)
// ---------------------------------------------------------------------------

// Asks the system to run the calling thread in time slices of about sliceUs
// microseconds (at least 100). A thread that works briefly on each wake-up
// (the socket service's worker) then gets the processor soon after it is
// woken, also on a core where another thread of normal priority computes,
// instead of after that thread's whole slice; its share of the processor
// stays what it was. Policy and nice value are kept. Kernels without slices
// of their own for a thread (before Linux 6.12) ignore the request. Answers
// 0, OS_E_PARAM for a slice under 100 us, OS_E_SYS when the system refused.
[[nodiscard]] HResult os_requestShortSlices(uint32_t sliceUs);
// The time slice the system gives the calling thread in microseconds (the
// one it asked for, or the system's own), 0 where the system does not say
// (before Linux 6.12). OS_E_PARAM for a null pointer, OS_E_SYS when the
// system cannot be asked.
[[nodiscard]] HResult os_getTimeSlice(uint32_t* sliceUs);
// Lowers the calling thread's own priority: its nice value grows by steps,
// to 19 at most (a thread already there stays there); the other threads of
// the process keep theirs, and threads the caller starts afterwards inherit
// the new value. For a thread whose work may wait while the others run (a
// reader that fills a table in the background). Answers 0 (also for 0
// steps, which changes nothing), OS_E_PARAM for negative steps (a thread
// may lower its priority, never raise it), OS_E_SYS when the system could
// not be asked or refused.
[[nodiscard]] HResult os_lowerThreadPriority(int steps);
