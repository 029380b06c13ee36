#pragma once

// The console's hardware diagnostic commands: names and ids, and the thread
// messages that carry a command, a log line or a reply to the thread "Diag"
// (delivered to the null thread when no such thread exists).
//
// Threads: any thread; no shared state besides the constant tables.

#include "hlib_result.h"

#include <cstdint>

namespace DeviceControl {

constexpr std::int32_t DIAG_INIT = 0x7FFFFFFF;
constexpr std::int32_t DIAG_START = 0x7FFFFFFE;
constexpr std::int32_t DIAG_ABORT = 0x7FFFFFFD;
constexpr std::int32_t DIAG_END = 0x7FFFFFFB;

constexpr std::int32_t DIAG_MSG_COMMAND = 0x10000000;
constexpr std::int32_t DIAG_MSG_LOG = 0x10000001;
constexpr std::int32_t DIAG_MSG_REPLY = 0x10000002;

constexpr std::int32_t DIAG_COMMAND_COUNT = 136;

struct DiagCommand {
  std::int32_t id;      // the row's position; -1 ends the table
  std::int32_t group;   // 0 to 22
  const char* name;     // null in the end row
  const char* threads[5];  // the threads that carry out the command, null-terminated
};

// The 136 rows and the end row.
[[nodiscard]] const DiagCommand* diagGetCommandTable();
// -1 for a null or unknown name; letter case is ignored.
[[nodiscard]] std::int32_t diagGetCommandId(const char* name);
// Null for a negative id, an id past the table, or an unknown control id.
[[nodiscard]] const char* diagGetCommandName(std::int32_t id);
[[nodiscard]] HResult diagSendCommand(const char* name);
[[nodiscard]] HResult diagSendMessage(const char* text);
[[nodiscard]] HResult diagSendReply(std::int32_t id, std::uint32_t sequenceNo, std::int32_t result,
                                    const char* message);
[[nodiscard]] HResult diagSendResult(std::int32_t id, std::int32_t result, const char* message);

}  // namespace DeviceControl
