/*
 * Turns the bytes of one channel into edited lines, the lines into words and the words into calls
 * of a command module. onInputAvailable collects and echoes bytes; a finished line goes to
 * execute, which handles the built-in words and leaves the rest to dispatch. Printed text passes
 * through vprint, which cuts it into pieces in the shared m_output, and writeAll, which continues
 * partial writes. A command may unbind the channel, so code that runs after a handler checks
 * m_channel again.
 */
#include "dbgc_DebugConsole.h"

#include "dbgc_EscapedFormat.h"
#include "dbgc_console.h"
#include "hlib_debug.h"
#include "hlib_string.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr char kDbgcBackspace = 8;
constexpr char kDbgcDelete = 127;
constexpr char kDbgcReturn = 13;
constexpr char kDbgcLineFeed = 10;

// A null name matches nothing, not even another null. Comparing "log" with "logs" sets the
// terminator against 's' and fails there, so neither text is read past its end.
bool dbgcSameName(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) {
    return false;
  }
  for (;; ++a, ++b) {
    if (hlib_toUpper(static_cast<unsigned char>(*a)) != hlib_toUpper(static_cast<unsigned char>(*b))) {
      return false;
    }
    if (*a == '\0') {
      return true;
    }
  }
}

}  // namespace

namespace DBGC {

bool StringElement::equals(const char* text, bool caseSensitive) const {
  if (m_text == nullptr || text == nullptr) {
    return false;
  }
  if (!caseSensitive) {
    return dbgcSameName(m_text, text);
  }
  return std::strcmp(m_text, text) == 0;
}

std::uint32_t StringElement::length() const {
  return m_text == nullptr ? 0u : static_cast<std::uint32_t>(std::strlen(m_text));
}

std::uint32_t StringElement::toUInt() const {
  std::uint32_t value = 0;
  if (m_text == nullptr) {
    return 0;
  }
  (void)hlib_strtoul(&value, m_text, nullptr, 10, std::strlen(m_text));
  return value;
}

HResult StringElement::toNumber(int base, std::uint32_t* value) const {
  if (m_text == nullptr || value == nullptr || m_text[0] == '\0') {
    return 0x80000000u;
  }
  const char* end = nullptr;
  std::uint32_t parsed = 0;
  const HResult r = hlib_strtoul(&parsed, m_text, &end, base, std::strlen(m_text));
  // Reaching the terminator is not enough: the last character must be a letter or hexadecimal
  // digit, so text ending in a blank or sign is refused. On failure *value is left alone.
  if (hlib_failed(r) || end == nullptr || end == m_text || *end != '\0' ||
      !(hlib_isXDigit(static_cast<unsigned char>(end[-1])) || hlib_isAlpha(static_cast<unsigned char>(end[-1])))) {
    return 0x80000000u;
  }
  *value = parsed;
  return 0;
}

HResult DebugConsole::initialize(IDebugConsoleCallback* callback, IDebugConsoleLowIO* channel,
                                 const CommandModule* modules, std::uint32_t moduleCount) {
  if (m_channel != nullptr || modules == nullptr || moduleCount == 0) {
    return 0x80000000u;
  }
  // Set before the channel starts, because it may call onConnected from inside its initialize and
  // the banner is printed through m_channel. A null channel leaves the console unbound.
  m_callback = callback;
  m_channel = channel;
  m_modules = modules;
  m_moduleCount = moduleCount;
  if (channel == nullptr || hlib_failed(channel->initialize(this))) {
    (void)H_LOG("[E] DebugConsole::initialize - Cannot initialize 'Low-level I/O'!\n");
    return 0x80000000u;
  }
  return 0;
}

HResult DebugConsole::finalize() {
  if (m_channel == nullptr) {
    return 0x80000000u;
  }
  (void)m_channel->finalize();
  m_channel = nullptr;
  m_currentModule = 0;
  resetLines();
  return 0;
}

HResult DebugConsole::process() {
  if (m_channel == nullptr) {
    return 0x80000000u;
  }
  return m_channel->process() & 0x80000000u;
}

HResult DebugConsole::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HResult r = vprint(format, args);
  va_end(args);
  return r;
}

HResult DebugConsole::vprint(const char* format, va_list args) {
  if (m_channel == nullptr || format == nullptr) {
    return 0x80000000u;
  }
  // Names from outside in the arguments (titles, file names, a console's
  // name from the network) reach the client escaped, as in a log line.
  std::string text;
  if (!dbgc_vformatEscaped(&text, format, args)) {
    m_output[0] = '\0';
    return 0x80000000u;
  }
  // Written out through the output buffer, one piece at a time.
  HResult r = 0;
  // A 600-character text goes out as 255, 255 and 90 characters. The first failed piece ends the
  // loop; an empty text writes nothing and succeeds.
  for (std::size_t at = 0; at < text.size() && !hlib_failed(r);) {
    const std::size_t piece = std::min<std::size_t>(sizeof(m_output) - 1, text.size() - at);
    std::memcpy(m_output, text.data() + at, piece);
    m_output[piece] = '\0';
    r |= writeAll(m_output, static_cast<std::uint32_t>(piece));
    at += piece;
  }
  return r;
}

// Needs a bound channel, which vprint has checked. If the channel takes 100 of 255 bytes, the next
// write starts at offset 100 with 155 left. A write that takes 0 bytes ends the loop, which could
// otherwise spin on a stalled channel.
HResult DebugConsole::writeAll(const char* text, std::uint32_t length) {
  std::uint32_t written = 0;
  HResult r = m_channel->write(text, length, &written);
  r |= m_channel->flush();
  std::uint32_t sent = written;
  while (!hlib_failed(r) && sent < length && written != 0) {
    written = 0;
    r |= m_channel->write(text + sent, length - sent, &written);
    r |= m_channel->flush();
    sent += written;
  }
  if (!hlib_failed(r) && sent < length) {
    r |= 0x80000000u;  // the channel took nothing more
  }
  return r;
}

HResult DebugConsole::lockOutput() { return dbgc_lockOutput(); }

HResult DebugConsole::unlockOutput() { return dbgc_unlockOutput(); }

const char* DebugConsole::getCurrentModuleName() const {
  if (m_modules == nullptr || m_currentModule >= m_moduleCount) {
    return "";
  }
  return m_modules[m_currentModule].name != nullptr ? m_modules[m_currentModule].name : "";
}

HResult DebugConsole::onWakeup(IDebugConsoleLowIO* channel) {
  (void)channel;
  if (m_callback != nullptr) {
    (void)m_callback->onConsoleWakeup(this);
  }
  return 0;
}

HResult DebugConsole::onConnected(IDebugConsoleLowIO* channel) {
  (void)channel;
  const auto orDash = [](const char* text, const char* dash) { return text[0] != '\0' ? text : dash; };
  // The banner is printed even without the lock; the result is kept so that unlockOutput only
  // follows a lock that was obtained.
  const bool locked = !hlib_failed(lockOutput());
  (void)print("\n");
  (void)print("== HALVEX %s Debug Monitor\n", orDash(m_banner.model, "---"));
  (void)print("==\n");
  (void)print("== Boot Loader Version : %s\n", orDash(m_banner.bootVersion, "------"));
  (void)print("== Kernel Version      : %s\n", orDash(m_banner.kernelVersion, "------"));
  (void)print("== Program Version     : %s\n", orDash(m_banner.programVersion, "------"));
  (void)print("==\n");
  (void)print("== [?]  Help Display\n");
  (void)print("\n");
  // The prompt belongs to the banner: other threads' output comes before
  // or after both.
  printPrompt();
  if (locked) {
    (void)unlockOutput();
  }
  return 0;
}

void DebugConsole::printPrompt() { (void)print("%s>", getCurrentModuleName()); }

void DebugConsole::resetLines() {
  std::memset(m_editLine, 0, sizeof(m_editLine));
  std::memset(m_lastLine, 0, sizeof(m_lastLine));
  std::memset(m_output, 0, sizeof(m_output));
  m_editLength = 0;
  m_lastLength = 0;
}

HResult DebugConsole::echo(const char* bytes, std::uint32_t length) {
  std::uint32_t written = 0;
  HResult r = m_channel->write(bytes, length, &written);
  r |= m_channel->flush();
  return r;
}

HResult DebugConsole::onInputAvailable(IDebugConsoleLowIO* channel) {
  (void)channel;
  if (m_channel == nullptr) {
    return 0x80000000u;
  }
  for (;;) {
    char byte = 0;
    std::uint32_t received = 0;
    // Bytes are taken singly, so those after a line end stay in the channel until the command has
    // run. A failed read and an empty channel both end the pass with 0.
    if (hlib_failed(m_channel->read(&byte, 1, &received)) || received == 0) {
      return 0;
    }
    // Echo.
    if (byte == kDbgcBackspace || byte == kDbgcDelete) {
      // With nothing typed the erase is not echoed, or it would wipe the prompt's last character.
      if (m_editLength != 0) {
        (void)echo("\b \b", 3);
      }
    } else if (byte == kDbgcReturn) {
      byte = kDbgcLineFeed;
      (void)echo("\r\n", 2);
    } else {
      (void)echo(&byte, 1);
    }
    // Editing.
    if (byte >= 32 && byte <= 126) {
      if (m_editLength < kLineLength) {
        m_editLine[m_editLength++] = byte;
        m_editLine[m_editLength] = '\0';
      }
      continue;
    }
    if (byte == kDbgcBackspace || byte == kDbgcDelete) {
      if (m_editLength != 0) {
        m_editLine[--m_editLength] = '\0';
      }
      continue;
    }
    if (byte != kDbgcLineFeed) {
      continue;
    }
    // End of line.
    m_editLine[m_editLength] = '\0';
    if (m_editLength == 0) {
      printPrompt();
      m_editLength = 0;
      return 0;
    }
    // The recalled line is shown after a fresh prompt but not run, so it can be edited and needs
    // its own Return. "!!" itself does not enter the history.
    if (std::strcmp(m_editLine, "!!") == 0) {
      std::memcpy(m_editLine, m_lastLine, sizeof(m_editLine));
      m_editLength = m_lastLength;
      printPrompt();
      (void)print("%s", m_editLine);
      return 0;
    }
    std::memcpy(m_lastLine, m_editLine, sizeof(m_lastLine));
    m_lastLength = m_editLength;
    execute(m_editLine);
    printPrompt();
    m_editLength = 0;
    m_editLine[0] = '\0';
    if (m_channel == nullptr) {
      return 0;  // a command unbound the console
    }
  }
}

void DebugConsole::execute(const char* line) {
  // The words are cut out of a copy, so a handler's arguments stay intact when the command resets
  // m_editLine.
  char copy[kLineLength + 1];
  (void)hlib_strlcpy(copy, sizeof(copy), line);
  StringElement words[kMaxWords + 1];
  int count = 0;
  bool quoted = false;
  char* wordStart = nullptr;
  bool comment = false;
  // Closes the open word by writing a terminator at the given place; between two blanks there is
  // none and nothing happens. A word starting with #, ; or : is not stored and stops the scan,
  // making the rest a comment.
  const auto endWord = [&](char* at) {
    if (wordStart == nullptr) {
      return;
    }
    *at = '\0';
    if (wordStart[0] == '#' || wordStart[0] == ';' || wordStart[0] == ':') {
      comment = true;
    } else if (count < kMaxWords) {
      words[count++] = StringElement(wordStart);
    }
    wordStart = nullptr;
  };
  for (char* p = copy; !comment && count < kMaxWords; ++p) {
    const char c = *p;
    if (c == '\0') {
      endWord(p);
      break;
    }
    // A quote also ends the word before it: a"b c" gives the two words a and b c. An empty pair
    // gives no word, and an unclosed quote runs to the line's end.
    if (c == '"') {
      endWord(p);
      quoted = !quoted;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t')) {
      endWord(p);
      continue;
    }
    if (wordStart == nullptr) {
      wordStart = p;
    }
  }
  if (count == 0) {
    return;
  }
  // The scan stops at the 20th word, so 19 words are the most a line can have.
  if (count >= kMaxWords) {
    (void)print("Error: too many parameters\n");
    return;
  }
  // Keeps argv[argc] readable: for "/net" alone dispatch gets argc 0 and argv points at this none
  // view.
  words[count] = StringElement();
  const StringElement& first = words[0];
  if (first.equals("..")) {
    m_currentModule = 0;
    return;
  }
  if (first.equals("restart")) {
    m_currentModule = 0;
    resetLines();
    return;
  }
  if (first.equals("log")) {
    if (count > 1) {
      (void)print("Error: argument\n");
    }
    return;
  }
  // Runs one command in another module without changing the current one: "/net stat 1" calls net
  // with argc 2 and argv[0] "stat", just as "stat 1" does while net is current.
  if (first.c_str()[0] == '/') {
    if (first.c_str()[1] == '\0') {
      return;
    }
    dispatch(first.c_str() + 1, count - 1, words + 1);
    return;
  }
  // A module's name as first word selects that module and drops further words, so a command of the
  // same name reaches a handler only through the slash form.
  for (std::uint32_t i = 0; i < m_moduleCount; ++i) {
    if (first.equals(m_modules[i].name)) {
      m_currentModule = i;
      return;
    }
  }
  dispatch(getCurrentModuleName(), count, words);
}

// Only the first row with a matching name counts; if it has no handler, the command is reported as
// not found. A failure of 0x80000000 is printed as -2147483648(0x80000000).
void DebugConsole::dispatch(const char* moduleName, int argc, const StringElement* argv) {
  for (std::uint32_t i = 0; i < m_moduleCount; ++i) {
    if (dbgcSameName(m_modules[i].name, moduleName)) {
      if (m_modules[i].handler == nullptr) {
        break;
      }
      const HResult r = m_modules[i].handler(this, argc, argv);
      if (hlib_failed(r)) {
        (void)print("Error: Module=%s, ResultCode=%d(0x%08X)\n", moduleName, static_cast<int>(r),
                    static_cast<unsigned>(r));
      }
      return;
    }
  }
  (void)print("Error: command not found!\n");
}

}  // namespace DBGC
