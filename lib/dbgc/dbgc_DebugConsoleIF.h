#pragma once

#include "hlib_result.h"

#include <cstdint>

// The interfaces between a debug console, its byte channel and the console's
// owner thread. The console itself (DBGC::DebugConsole) and the two channels
// of the debug-console thread live in dbgc_monitor; the process-wide debug
// output (dbgc_console.h) writes to registered channels through this same
// interface.
namespace DBGC {

class IDebugConsoleLowIO;

// Implemented by a console. onWakeup may be called from any thread (it only
// asks the owner to run process); the others run in the owner's thread.
class IDebugConsoleLowIOCallback {
 public:
  virtual ~IDebugConsoleLowIOCallback() = default;
  virtual HResult onWakeup(IDebugConsoleLowIO* channel) = 0;
  virtual HResult onConnected(IDebugConsoleLowIO* channel) = 0;
  virtual HResult onInputAvailable(IDebugConsoleLowIO* channel) = 0;
};

// A byte channel of a console (the console window, a TCP server).
class IDebugConsoleLowIO {
 public:
  virtual ~IDebugConsoleLowIO() = default;
  // Binds the channel to the console and opens it.
  [[nodiscard]] virtual HResult initialize(IDebugConsoleLowIOCallback* console) = 0;
  // Closes the channel.
  virtual HResult finalize() = 0;
  // Both channels answer 0; the console never asks.
  virtual HResult query() = 0;
  // Copies up to size received bytes; received tells how many.
  [[nodiscard]] virtual HResult read(char* buffer, std::uint32_t size, std::uint32_t* received) = 0;
  // Sends bytes; may take fewer than given (written tells how many). Called
  // by the process-wide debug output with its lock held: it must not print.
  [[nodiscard]] virtual HResult write(const char* data, std::uint32_t size, std::uint32_t* written) = 0;
  virtual HResult flush() = 0;
  // In the owner's thread: delivers pending connections and input.
  virtual HResult process() = 0;
};

class DebugConsole;

// Implemented by a console's owner: run process on the console in the
// owner's thread soon. Called from any thread; must not block.
class IDebugConsoleCallback {
 public:
  virtual ~IDebugConsoleCallback() = default;
  virtual HResult onConsoleWakeup(DebugConsole* console) = 0;
};

}  // namespace DBGC
