#pragma once

#include "hlib_result.h"

#include <cstdint>

// Result codes, status values and task event bits of the thread system.
namespace TMS {

// Result codes. The same numbers carry a meaning per operation (see the
// operation's comment); these names cover the common ones.
constexpr HResult TMS_OK = 0;
constexpr HResult TMS_E_FAIL = 0x80000000u;          // not set up / refused / not allowed now
constexpr HResult TMS_E_ARGUMENT = 0x80000002u;      // null name, bad bit, bad status, ...
constexpr HResult TMS_E_TIMEOUT = 0x80000003u;       // a bounded wait gave up; also "not found"
constexpr HResult TMS_E_MUTEX = 0x80000004u;         // invalid mutex, or an OS event could not be set
constexpr HResult TMS_E_NOT_OWNER = 0x80000005u;     // unlock by a task that does not hold the mutex
constexpr HResult TMS_E_CLASS = 0x80000006u;         // message of an unknown class
constexpr HResult TMS_E_EMPTY = 0x80000007u;         // queue empty / index beyond the ring
constexpr HResult TMS_E_BUSY = 0x80000008u;          // queue full
constexpr HResult TMS_E_NO_TIMER = 0x80000009u;      // no timer / item with this id or name
constexpr HResult TMS_MORE_MESSAGES = 10;             // pop: further messages wait
constexpr HResult TMS_ALREADY_INITIALIZED = 1;        // initialize / prepare on a prepared object

// Status of a worker thread (AbstractThread::getStatusName gives the text).
enum ThreadStatus : std::int32_t {
  STATUS_UNINITIALIZED = 0,
  STATUS_OPENING = 1,
  STATUS_STOP = 2,
  STATUS_RUN = 3,
  STATUS_PAUSE = 4,
  STATUS_CLOSING = 5,
  STATUS_CLOSED = 6,
  STATUS_DESTROY = 7,
};

// Bits of a thread's own task event flag.
constexpr std::uint32_t EVENT_TERMINATE = 0x10000;
constexpr std::uint32_t EVENT_YIELD = 0x20000;
constexpr std::uint32_t EVENT_USER = 0x40000;
constexpr std::uint32_t EVENT_MESSAGE = 0x80000;
constexpr std::uint32_t EVENT_SYSTEM_INFO = 0x100000;
constexpr std::uint32_t EVENT_TIMER = 0x200000;
constexpr std::uint32_t EVENT_CHILD_STATUS = 0x400000;
constexpr std::uint32_t EVENT_LOOP_MASK = 0x7E0000;

// Message classes and the commands of system messages.
constexpr std::int32_t MESSAGE_CLASS_NONE = 0;
constexpr std::int32_t MESSAGE_CLASS_SYSTEM = 1;
constexpr std::int32_t MESSAGE_CLASS_APPLICATION = 2;

constexpr std::int32_t SYSTEM_COMMAND_START = 0;
constexpr std::int32_t SYSTEM_COMMAND_STOP = 1;
constexpr std::int32_t SYSTEM_COMMAND_PAUSE = 2;
constexpr std::int32_t SYSTEM_COMMAND_RELEASE = 3;

// The application's settings for every thread.
constexpr std::uint32_t DEFAULT_STACK_SIZE = 20000;
constexpr std::uint32_t DEFAULT_HEAP_SIZE = 20000;
constexpr std::uint32_t DEFAULT_LOG_LINES = 100;
constexpr std::uint32_t DEFAULT_TICK_PERIOD_MS = 100;

// Upper bound of every wait for another thread's status (start, stop, pause,
// release and the system thread's release of its children), unless a thread
// is given another one with AbstractThread::setStatusWaitLimit.
constexpr std::uint32_t DEFAULT_STATUS_WAIT_LIMIT_MS = 30000;

} // namespace TMS
