#pragma once

#include "dbgc_DebugConsoleIF.h"
#include "hlib_result.h"

#include <cstdarg>
#include <cstdint>

// The debug console: a line-oriented command interpreter bound to one byte
// channel. It echoes what the user types, edits one input line (80
// characters, one line of history recalled with "!!"), splits a finished line
// into words and hands them to a command module of its table.
//
// Threads: everything runs in the owner's thread (the debug-console thread)
// except onWakeup, which a channel may call from any thread and which only
// forwards to the owner's onConsoleWakeup.
namespace DBGC {

class DebugConsole;

// One word of a command line: a view of a terminated text, or none.
class StringElement {
 public:
  StringElement() = default;
  explicit StringElement(const char* text) : m_text(text) {}

  // False when the view or text is none; else compares up to and including
  // the terminator, both upper-cased unless caseSensitive.
  [[nodiscard]] bool equals(const char* text, bool caseSensitive = false) const;
  [[nodiscard]] const char* c_str() const { return m_text; }
  [[nodiscard]] std::uint32_t length() const;
  // The text as an unsigned decimal number; 0 for none or a non-number.
  [[nodiscard]] std::uint32_t toUInt() const;
  // 0x80000000 when the view is none or the whole text is not a number of
  // that base; else 0 with *value set.
  [[nodiscard]] HResult toNumber(int base, std::uint32_t* value) const;

 private:
  const char* m_text = nullptr;
};

// A command module's handler: the console, the number of words and the words
// (the first is the module's command; a none view follows the last word).
using CommandHandler = HResult (*)(DebugConsole* console, int argc, const StringElement* argv);

// One row of the command-module table.
struct CommandModule {
  const char* name;
  CommandHandler handler;
  const char* description;
};

// Banner texts; the owner fills them (product information) before the first
// connection. Empty texts print as "---" (model) and "------" (versions).
struct DebugConsoleBanner {
  char model[32] = {};
  char bootVersion[32] = {};
  char kernelVersion[32] = {};
  char programVersion[32] = {};
};

class DebugConsole : public IDebugConsoleLowIOCallback {
 public:
  static constexpr std::uint32_t kOutputSize = 256;
  static constexpr std::uint32_t kLineLength = 80;
  static constexpr int kMaxWords = 20;

  DebugConsole() = default;
  ~DebugConsole() override = default;
  DebugConsole(const DebugConsole&) = delete;
  DebugConsole& operator=(const DebugConsole&) = delete;

  // 0x80000000 when a channel is bound already, the table is none or the
  // count 0. Otherwise stores all four and initialises the channel with this
  // console; when that fails, logs and answers 0x80000000 (the channel stays
  // bound: finalize before the next initialize). Else 0.
  [[nodiscard]] HResult initialize(IDebugConsoleCallback* callback, IDebugConsoleLowIO* channel,
                                   const CommandModule* modules, std::uint32_t moduleCount);
  // 0x80000000 when unbound; else finalises and unbinds the channel and
  // resets the current module, both lines and the output buffer. 0.
  HResult finalize();
  // 0x80000000 when unbound; else the channel's process, reduced to its
  // failure bit.
  HResult process();
  // Formats with printf rules, the text of every %s and %c argument with its
  // control characters escaped as in a log line (dbgc_vformatEscaped: the
  // format's own line feeds stand), and writes the whole text to the
  // channel. A text longer than the 255 characters of the output buffer is
  // written in pieces, never past the buffer. 0x80000000 when unbound, format
  // is null or holds a conversion the C library does not know; else the OR
  // of the write and flush results.
  HResult print(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  HResult vprint(const char* format, va_list args);
  // Process-wide debug-output lock around multi-line answers.
  HResult lockOutput();
  HResult unlockOutput();

  void setBanner(const DebugConsoleBanner& banner) { m_banner = banner; }
  [[nodiscard]] bool isBound() const { return m_channel != nullptr; }
  [[nodiscard]] std::uint32_t getCurrentModule() const { return m_currentModule; }
  [[nodiscard]] const char* getCurrentModuleName() const;

  // IDebugConsoleLowIOCallback
  HResult onWakeup(IDebugConsoleLowIO* channel) override;
  HResult onConnected(IDebugConsoleLowIO* channel) override;
  HResult onInputAvailable(IDebugConsoleLowIO* channel) override;

 private:
  HResult writeAll(const char* text, std::uint32_t length);
  HResult echo(const char* bytes, std::uint32_t length);
  void printPrompt();
  void execute(const char* line);
  void dispatch(const char* moduleName, int argc, const StringElement* argv);
  void resetLines();

  IDebugConsoleCallback* m_callback = nullptr;
  IDebugConsoleLowIO* m_channel = nullptr;
  const CommandModule* m_modules = nullptr;
  std::uint32_t m_moduleCount = 0;
  std::uint32_t m_currentModule = 0;
  char m_output[kOutputSize] = {};
  char m_editLine[kLineLength + 1] = {};
  std::uint32_t m_editLength = 0;
  char m_lastLine[kLineLength + 1] = {};
  std::uint32_t m_lastLength = 0;
  DebugConsoleBanner m_banner;
};

}  // namespace DBGC
