#pragma once

#include "hlib_result.h"

#include <cstdarg>
#include <cstdint>

// Output of the debug console.
//
// The console writes every text to each of its registered I/O channels (the
// TCP clients of the console server, a local terminal). While the console is
// disabled (the default, and always until the console server runs) the
// printf functions write nothing and answer 0.
//
// The console output lock is one OS semaphore, made on first use, not
// recursive: a thread that holds it (dbgc_lockOutput) must write with the
// Unlocked forms only. Waits for it are bounded (DBGC_OUTPUT_LOCK_WAIT_MS);
// a wait that runs out answers the semaphore layer's time-out code and the
// text is dropped.

namespace DBGC {

// One output channel of the debug console. write() is called with the
// console output lock held, from the thread that prints; it must not print
// to the console itself. Answers 0 or a failure code.
class IOutputChannel {
 public:
  virtual ~IOutputChannel() = default;
  virtual HResult write(const char* text, std::uint32_t length) = 0;
};

}  // namespace DBGC

constexpr std::uint32_t DBGC_PRINTF_BUFFER_SIZE = 400;  // longest text is 399 bytes
constexpr std::uint32_t DBGC_MAX_OUTPUT_CHANNELS = 8;
constexpr std::uint32_t DBGC_OUTPUT_LOCK_WAIT_MS = 5000;

constexpr HResult DBGC_E_LOCK_TIMEOUT = 0x8000000Cu;  // same value as the OS layer's time-out

// Takes the console output lock; answers the semaphore result.
[[nodiscard]] HResult dbgc_lockOutput();
// Releases the console output lock; answers the semaphore result.
HResult dbgc_unlockOutput();

// When the console is enabled: takes the output lock, formats into a
// 400-byte buffer with hlib_vsnprintf, writes the text to every channel and
// releases the lock; answers the OR of the channel results. 0 when disabled.
HResult dbgc_printf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
HResult dbgc_vprintf(const char* format, va_list args);

// As dbgc_printf, without taking the lock: the caller holds it.
HResult dbgc_printfUnlocked(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
HResult dbgc_vprintfUnlocked(const char* format, va_list args);

// Console switch and channel registration, for the debug console server.
void dbgc_setEnabled(bool enabled);
[[nodiscard]] bool dbgc_isEnabled();

// Registers a channel (not owned; it must outlive its registration).
// 0x80000000 for null, a channel already registered or a full table.
// Takes the output lock: do not call while holding it.
[[nodiscard]] HResult dbgc_addOutputChannel(DBGC::IOutputChannel* channel);
// 0x80000000 when the channel is not registered. Takes the output lock.
[[nodiscard]] HResult dbgc_removeOutputChannel(DBGC::IOutputChannel* channel);
