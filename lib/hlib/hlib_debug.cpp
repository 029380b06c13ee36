#include "hlib_debug.h"
#include "hlib_refusal.h"

#include "dbgc_DataLogger.h"
#include "dbgc_console.h"
#include "hlib_string.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Between hlib_logLocation and hlib_logPrintf the calling thread holds the
// console output lock. The remembered location is kept per thread: it then
// stays right even when the lock wait ran out (the text is still recorded in
// the data logger, only the console output is dropped) or when a thread calls
// hlib_logPrintf without hlib_logLocation.
struct HlibLogState {
  bool lockHeld = false;
  bool located = false;
  char file[256] = {};
  int line = 0;
};

thread_local HlibLogState t_hlibLogState;

// Data-logger ring and levels of the log lines and debug breaks.
constexpr std::int32_t kHlibLogRing = 1;
constexpr std::int32_t kHlibLevelError = 3;
constexpr std::int32_t kHlibLevelWarning = 2;
constexpr std::int32_t kHlibLevelInfo = 1;
constexpr std::int32_t kHlibLevelDebugBreak = 5;

// The part of a source path after its last '\' (Windows build paths) or '/'
// (our own): the console shows the base name only.
const char* hlibBaseName(const char* file) {
  if (file == nullptr) return "";
  const char* base = file;
  for (const char* p = file; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  return base;
}

// Room a formatted line is written into: more than the log keeps of a
// line, beyond the longest escape or character the formatter stops before,
// so that a line it had to cut fills it past DBGC_LOG_TEXT_MAX.
constexpr std::size_t kHlibLineRoom = DBGC::DBGC_LOG_TEXT_MAX + 17;

// Whether byte is a UTF-8 continuation byte (10xxxxxx).
bool hlibIsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

// A line longer than the log keeps (written characters of text) is never cut
// silently: it keeps what fits, whole characters, and ends in "..." (and
// the line feed its format ends with).
void hlibMarkCut(char* text, int written, const char* format) {
  if (written <= static_cast<int>(DBGC::DBGC_LOG_TEXT_MAX)) {
    return;
  }
  std::size_t keep = DBGC::DBGC_LOG_TEXT_MAX - 4;
  while (keep > 0 && hlibIsContinuation(text[keep])) {
    --keep;
  }
  const std::size_t length = std::strlen(format);
  const bool lineFeed = length > 0 && format[length - 1] == '\n';
  std::memcpy(text + keep, lineFeed ? "...\n" : "...", lineFeed ? 5 : 4);
}

std::int32_t hlibLogLevel(const char* format) {
  if (format[0] == '[' && format[1] != '\0' && format[2] == ']') {
    if (format[1] == 'E') return kHlibLevelError;
    if (format[1] == 'W') return kHlibLevelWarning;
  }
  return kHlibLevelInfo;
}

// Records a finished line (userText may be null) and, while state holds the
// console lock, prints it: the location, then the text. A terminal of
// warnings and errors shows the text alone, and only for a warning or an
// error: a source file and line say nothing to the user there.
void hlibWriteLine(const HlibLogState& state, std::int32_t ring, std::int32_t level, const char* text,
                   const char* userText) {
  (void)DBGC::DataLogger::instance().logText(ring, level, state.located ? state.file : nullptr,
                                             state.located ? state.line : 0, text, userText);
  if (!state.lockHeld) {
    return;
  }
  if (state.located) {
    dbgc_setLineKind(DBGC::LineKind::kSourceLocation);
    (void)dbgc_printfUnlocked("%-23s\t[%5d]:\t", state.file, state.line);
  }
  dbgc_setLineKind(level >= kHlibLevelWarning ? DBGC::LineKind::kWarning : DBGC::LineKind::kInformation);
  (void)dbgc_putsUnlocked(text);
  dbgc_setLineKind(DBGC::LineKind::kFromText);
}

}  // namespace

HResult hlib_dbgbrk(const char* file, int line) {
  const char* text = file != nullptr ? file : "";
  (void)DBGC::DataLogger::instance().log(kHlibLogRing, kHlibLevelDebugBreak, file, line, "H_DBGBRK %s:[%d]", text,
                                         line);
  // A debug break raised inside a log statement (the lock is ours already)
  // must not wait for the non-recursive console lock. The console line names
  // the file and line; a terminal of warnings and errors shows the break
  // without them (the log keeps them).
  if (!dbgc_isEnabled()) {
    return H_OK;
  }
  const bool locked = t_hlibLogState.lockHeld || !hlib_failed(dbgc_lockOutput());
  if (!locked) {
    return H_OK;
  }
  (void)dbgc_printfUnlockedShowing("****** H_DBGBRK\n", "****** H_DBGBRK %s:[%d]\n", text, line);
  if (!t_hlibLogState.lockHeld) {
    (void)dbgc_unlockOutput();
  }
  return H_OK;
}

HResult hlib_logLocation(const char* file, int line) {
  HlibLogState& state = t_hlibLogState;
  (void)hlib_strlcpy(state.file, sizeof(state.file), hlibBaseName(file));
  state.line = line;
  state.located = true;
  if (!state.lockHeld) {
    state.lockHeld = !hlib_failed(dbgc_lockOutput());
  }
  // The location is printed with the text (hlib_logPrintf), which alone
  // tells whether the line is a warning.
  return H_OK;
}

HResult hlib_logPrintf(const char* format, ...) {
  HlibLogState& state = t_hlibLogState;
  if (format != nullptr) {
    // On the heap: a line may be as long as the log keeps
    // (DBGC_LOG_TEXT_MAX), on a thread with a small stack.
    std::unique_ptr<char[]> text(new (std::nothrow) char[kHlibLineRoom]);
    if (text) {
      va_list args;
      va_start(args, format);
      int written = 0;
      (void)hlib_vsnprintfLogLine(text.get(), kHlibLineRoom, &written, format, args);
      va_end(args);
      text[kHlibLineRoom - 1] = '\0';
      hlibMarkCut(text.get(), written, format);
      hlibWriteLine(state, kHlibLogRing, hlibLogLevel(format), text.get(), nullptr);
    }
  }
  state.located = false;
  if (state.lockHeld) {
    state.lockHeld = false;
    (void)dbgc_unlockOutput();
  }
  return H_OK;
}

HResult hlib_logLineAt(const char* file, int line, std::int32_t ring, const char* text, const char* userText) {
  if (text == nullptr) {
    return 0x80000000u;
  }
  // A state of its own: the line may be written while this thread is
  // between the two halves of an H_LOG (the output lock counts per thread).
  HlibLogState state;
  (void)hlib_strlcpy(state.file, sizeof(state.file), hlibBaseName(file));
  state.line = line;
  state.located = true;
  state.lockHeld = !hlib_failed(dbgc_lockOutput());
  hlibWriteLine(state, ring, hlibLogLevel(text), text, userText);
  if (state.lockHeld) {
    (void)dbgc_unlockOutput();
  }
  return H_OK;
}

std::string hlib_rowName(const std::string& escapedName) {
  return HLIB_ROW_NAME_BEGIN + escapedName + HLIB_ROW_NAME_END;
}

std::string hlib_userTextShown(const std::string& userText) {
  std::string shown;
  shown.reserve(userText.size());
  for (const char c : userText) {
    if (c != HLIB_ROW_NAME_BEGIN && c != HLIB_ROW_NAME_END) {
      shown += c;
    }
  }
  return shown;
}

namespace {

std::string hlibEscaped(const std::string& text) {
  return hlib_escapedShortened(text.data(), text.size(), hlib_escapedSize(text.size()), 0);
}

}  // namespace

HResult hlib_logNamedLine(const char* file, int line, std::int32_t ring, const HlibNamedLine& named) {
  const std::string lead = named.lead != nullptr ? named.lead : "";
  std::string userLead = lead;
  if (!userLead.empty() && userLead[0] >= 'a' && userLead[0] <= 'z') {
    userLead[0] = static_cast<char>(userLead[0] - 'a' + 'A');
  }
  const std::string about = hlibEscaped(named.subject);
  const std::string name = hlibEscaped(named.name);
  const std::string tail = ": " + hlibEscaped(named.tail);
  std::string text = std::string(named.mark != nullptr ? named.mark : "[E]") + " " +
                     (named.place != nullptr ? named.place : "") + " -";
  std::string userText = userLead;
  for (const std::string* part : {&lead, &about}) {
    if (!part->empty()) {
      text += " " + *part;
    }
  }
  if (!about.empty()) {
    userText += (userText.empty() ? "" : " ") + about;
  }
  if (!name.empty()) {
    text += " \"" + name + "\"";
    userText += (userText.empty() ? "\"" : " \"") + hlib_rowName(name) + "\"";
  }
  if (!named.source.empty()) {
    // The log keeps DBGC_LOG_TEXT_MAX characters of a line, which holds any
    // path whole; a longer one (escaped) gives up its middle, never its
    // beginning, its last name or the tail.
    const std::size_t around = text.size() + tail.size() + 9;
    const std::size_t room = DBGC::DBGC_LOG_TEXT_MAX > around + 3 ? DBGC::DBGC_LOG_TEXT_MAX - around : 3;
    text += " from \"" + hlib_escapedShortened(named.source.data(), named.source.size(), room, room / 2) + "\"";
  }
  text += tail + "\n";
  userText += tail;
  return hlib_logLineAt(file, line, ring, text.c_str(), userText.c_str());
}

HResult hlib_logRefusal(const char* file, int line, std::int32_t ring, const HlibRefusal& refusal) {
  const std::string lead = std::string("cannot ") + (refusal.verb != nullptr ? refusal.verb : "");
  HlibNamedLine named;
  named.mark = "[E]";
  named.place = refusal.place;
  named.lead = lead.c_str();
  named.subject = refusal.subject;
  named.name = refusal.name;
  named.source = refusal.source;
  named.tail = refusal.reason;
  return hlib_logNamedLine(file, line, ring, named);
}
