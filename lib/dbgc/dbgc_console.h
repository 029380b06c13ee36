#pragma once

#include "dbgc_DebugConsoleIF.h"
#include "hlib_result.h"

#include <cstdarg>
#include <cstdint>

// Process-wide debug output.
//
// Every text goes to each registered output channel (IOutputChannel: test
// captures, log collectors), to each registered console channel
// (dbgc_addLowIO: the console window and the TCP console of the debug-console
// thread, at most two) and to the process's standard output; what standard
// output shows can be narrowed to warnings and errors (dbgc_setTerminalEcho,
// the editor's terminal), the channels still getting everything; such a
// terminal shows a log line without its source location (LineKind). While the
// output is disabled (the default; the debug-console thread switches it on
// and dbgc_finalize off again) the printf functions write nothing and answer
// 0.
//
// The output lock is one OS semaphore named "DBGC", made on first use. A
// thread that holds it may take it again (the lock counts per thread), so a
// debug break or a log line raised while the same thread is printing never
// waits for itself. Text that a channel prints from inside its own write is
// not written to the channels again (standard output only). Waits for the
// lock held by another thread are bounded (DBGC_OUTPUT_LOCK_WAIT_MS); a wait
// that runs out answers the semaphore layer's time-out code and the text is
// dropped.

namespace DBGC {

// One output channel of the debug console. write() is called with the
// console output lock held, from the thread that prints; it must not print
// to the console itself. Answers 0 or a failure code.
class IOutputChannel {
 public:
  virtual ~IOutputChannel() = default;
  virtual HResult write(const char* text, std::uint32_t length) = 0;
};

// What standard output shows of the debug output.
enum class TerminalEcho : std::uint8_t {
  kEverything,         // every text (the default)
  kWarningsAndErrors,  // only the texts of warnings and errors
};

// What a text is, for the terminal echo. kFromText: a text that begins with
// "[W]" or "[E]" (a warning or error line) or with "****** " (a debug break
// or a fatal report) is a warning; any other is information.
// kSourceLocation: the source file and line that a log line begins with: the
// channels take it as every text, standard output only while it shows
// everything; a terminal of warnings and errors shows the line without it.
enum class LineKind : std::uint8_t { kFromText, kInformation, kWarning, kSourceLocation };

}  // namespace DBGC

constexpr std::uint32_t DBGC_PRINTF_BUFFER_SIZE = 400;  // longest text is 399 bytes
constexpr std::uint32_t DBGC_MAX_OUTPUT_CHANNELS = 8;
constexpr std::uint32_t DBGC_MAX_LOWIO_CHANNELS = 2;
constexpr std::uint32_t DBGC_OUTPUT_LOCK_WAIT_MS = 5000;

constexpr HResult DBGC_E_LOCK_TIMEOUT = 0x8000000Cu;  // same value as the OS layer's time-out

// Takes the output lock (again, when this thread holds it already); answers
// the semaphore result.
[[nodiscard]] HResult dbgc_lockOutput();
// Releases one hold of the output lock; 0x80000000 when this thread does
// not hold it.
HResult dbgc_unlockOutput();
// The same two under the debug console's names.
[[nodiscard]] inline HResult dbgc_lock() { return dbgc_lockOutput(); }
inline HResult dbgc_unlock() { return dbgc_unlockOutput(); }

// The printf functions format with hlib_vsnprintfLogLine: the text of
// each %s and %c argument shows its control characters escaped (a name
// from outside cannot drive the terminal or forge a line), the format's
// own line feeds and tabs stand. Standard output is flushed at the end of
// every line written to it, so a crash loses no line also when it is a
// file or a pipe.
//
// When the output is enabled: takes the output lock, formats into a
// 400-byte buffer (at most 399 characters), writes the text to every
// output channel, every console channel and standard output and releases
// the lock; answers the OR of the output-channel results (a
// failing console channel is skipped). 0 when disabled.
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
// Writes text as it stands (no formatting, nothing escaped) as
// dbgc_printfUnlocked writes its formatted text: for a line the caller made
// with hlib_vsnprintfLogLine already (a log line). 0x80000000 for null; 0
// while the output is disabled. The caller holds the lock.
HResult dbgc_putsUnlocked(const char* text);
// As dbgc_printfUnlocked, where standard output, while it shows warnings and
// errors only, shows terminalText instead of the formatted text (a debug
// break's line without its file and line); the channels get the formatted
// text. The caller holds the lock.
HResult dbgc_printfUnlockedShowing(const char* terminalText, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Output switch and channel registration, for the debug-console thread.
void dbgc_setEnabled(bool enabled);
[[nodiscard]] bool dbgc_isEnabled();

// Process-wide: what standard output shows (kEverything until set). Any
// thread; a program sets it once at its start.
void dbgc_setTerminalEcho(DBGC::TerminalEcho echo);
[[nodiscard]] DBGC::TerminalEcho dbgc_getTerminalEcho();
// For the calling thread: the kind of the texts it prints from now on, until
// set back to kFromText. A line printed in parts (a log line's location,
// then its text) is echoed or not as one.
void dbgc_setLineKind(DBGC::LineKind kind);

// Registers a console channel (not owned; it must stay alive until
// dbgc_finalize or its removal). 0 without effect while the output is
// disabled; 0x80000000 for null, a channel already listed or a full list
// (two channels). Takes the output lock.
[[nodiscard]] HResult dbgc_addLowIO(DBGC::IDebugConsoleLowIO* channel);
// 0x80000000 when the channel is not listed. Takes the output lock.
HResult dbgc_removeLowIO(DBGC::IDebugConsoleLowIO* channel);
// Under the output lock empties the console-channel list and switches the
// output off: later printf calls print nothing and answer 0. 0x80000000 when
// the lock cannot be taken.
HResult dbgc_finalize();

// Registers a channel (not owned; it must outlive its registration).
// 0x80000000 for null, a channel already registered or a full table.
// Takes the output lock: do not call while holding it.
[[nodiscard]] HResult dbgc_addOutputChannel(DBGC::IOutputChannel* channel);
// 0x80000000 when the channel is not registered. Takes the output lock.
[[nodiscard]] HResult dbgc_removeOutputChannel(DBGC::IOutputChannel* channel);
