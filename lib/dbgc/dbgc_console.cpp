#include "dbgc_console.h"

#include "hlib_string.h"
#include "os_support.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::atomic<bool> s_dbgcEnabled{false};
std::atomic<DBGC::TerminalEcho> s_dbgcEcho{DBGC::TerminalEcho::kEverything};
thread_local DBGC::LineKind t_dbgcLineKind = DBGC::LineKind::kFromText;

// Whether standard output shows text under the present echo.
bool dbgcEchoes(const char* text) {
  if (s_dbgcEcho.load() == DBGC::TerminalEcho::kEverything) {
    return true;
  }
  switch (t_dbgcLineKind) {
    case DBGC::LineKind::kInformation:
      return false;
    case DBGC::LineKind::kWarning:
      return true;
    case DBGC::LineKind::kSourceLocation:
      return false;
    case DBGC::LineKind::kFromText:
      break;
  }
  return std::strncmp(text, "[W]", 3) == 0 || std::strncmp(text, "[E]", 3) == 0 ||
         std::strncmp(text, "****** ", 7) == 0;
}

// Formats one text as a log line (hlib_vsnprintfLogLine: the text of its
// arguments escaped) and writes it (dbgcWriteText); the caller holds the
// lock.
HResult dbgcWriteFormatted(const char* terminalText, const char* format, va_list args);
// Writes text to every channel and, under the echo, to standard output
// (terminalText there instead, when given, while the echo is narrowed); the
// caller holds the lock.
HResult dbgcWriteText(const char* terminalText, const char* text);

// Registered channels; read and changed only under the console output lock.
DBGC::IOutputChannel* s_dbgcChannels[DBGC_MAX_OUTPUT_CHANNELS] = {};
std::uint32_t s_dbgcChannelCount = 0;
// Console channels (the debug-console thread's window and TCP channels);
// read and changed only under the output lock.
DBGC::IDebugConsoleLowIO* s_dbgcLowIO[DBGC_MAX_LOWIO_CHANNELS] = {};
std::uint32_t s_dbgcLowIOCount = 0;

// How often the calling thread holds the output lock (0: not at all), and
// whether it is inside a channel's write right now.
thread_local std::uint32_t t_dbgcHeld = 0;
thread_local bool t_dbgcWriting = false;

// The output semaphore's id, with the OS layer's generation it was made in
// above it: (generation << 16) | id. An id of an earlier life of the layer
// may name someone else's object and is never used.
std::atomic<std::uint64_t> s_dbgcOutputSemaphore{0};

std::uint16_t dbgcCurrentOutputId(std::uint64_t packed) {
  const std::uint16_t id = static_cast<std::uint16_t>(packed & 0xFFFFu);
  return (id != 0 && (packed >> 16) == os_getGeneration()) ? id : 0;
}

// The output semaphore is made on first use in each life of the OS layer. A
// failed creation (the OS layer not up yet) is tried again at the next call.
std::uint16_t dbgcOutputSemaphore() {
  std::uint16_t id = dbgcCurrentOutputId(s_dbgcOutputSemaphore.load());
  if (id != 0) {
    return id;
  }
  static std::mutex creation;
  std::lock_guard<std::mutex> guard(creation);
  id = dbgcCurrentOutputId(s_dbgcOutputSemaphore.load());
  if (id == 0) {
    const std::uint32_t generation = os_getGeneration();
    os_semaphoreAttr_t record {};
    record.initialCount = 1;
    record.name = "DBGC";
    std::uint16_t created = 0;
    if (!hlib_failed(os_createSemaphore(&created, &record)) && created != 0) {
      s_dbgcOutputSemaphore.store((static_cast<std::uint64_t>(generation) << 16) | created);
      id = created;
    }
  }
  return id;
}

}  // namespace

HResult dbgc_lockOutput() {
  if (t_dbgcHeld != 0) {
    ++t_dbgcHeld;
    return H_OK;
  }
  const std::uint16_t id = dbgcOutputSemaphore();
  if (id == 0) {
    return 0x80000000u;
  }
  const HResult r = os_waitSemaphoreTimeout(id, static_cast<std::int32_t>(DBGC_OUTPUT_LOCK_WAIT_MS));
  if (!hlib_failed(r)) {
    t_dbgcHeld = 1;
  }
  return r;
}

HResult dbgc_unlockOutput() {
  if (t_dbgcHeld == 0) {
    return 0x80000000u;
  }
  if (--t_dbgcHeld != 0) {
    return H_OK;
  }
  const std::uint16_t id = dbgcOutputSemaphore();
  if (id == 0) {
    return 0x80000000u;
  }
  return os_signalSemaphore(id);
}

HResult dbgc_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HResult r = dbgc_vprintf(format, args);
  va_end(args);
  return r;
}

HResult dbgc_vprintf(const char* format, va_list args) {
  if (!s_dbgcEnabled.load()) {
    return H_OK;
  }
  const HResult locked = dbgc_lockOutput();
  if (hlib_failed(locked)) {
    return locked;
  }
  const HResult r = dbgc_vprintfUnlocked(format, args);
  (void)dbgc_unlockOutput();
  return r;
}

HResult dbgc_printfUnlocked(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HResult r = dbgc_vprintfUnlocked(format, args);
  va_end(args);
  return r;
}

HResult dbgc_vprintfUnlocked(const char* format, va_list args) {
  return dbgcWriteFormatted(nullptr, format, args);
}

HResult dbgc_putsUnlocked(const char* text) {
  if (!s_dbgcEnabled.load()) {
    return H_OK;
  }
  if (text == nullptr) {
    return 0x80000000u;
  }
  return dbgcWriteText(nullptr, text);
}

HResult dbgc_printfUnlockedShowing(const char* terminalText, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HResult r = dbgcWriteFormatted(terminalText != nullptr ? terminalText : "", format, args);
  va_end(args);
  return r;
}

namespace {

HResult dbgcWriteFormatted(const char* terminalText, const char* format, va_list args) {
  if (!s_dbgcEnabled.load()) {
    return H_OK;
  }
  if (format == nullptr) {
    return 0x80000000u;
  }
  char text[DBGC_PRINTF_BUFFER_SIZE];
  text[0] = '\0';
  (void)hlib_vsnprintfLogLine(text, sizeof(text), nullptr, format, args);
  text[sizeof(text) - 1] = '\0';
  return dbgcWriteText(terminalText, text);
}

HResult dbgcWriteText(const char* terminalText, const char* text) {
  const auto length = static_cast<std::uint32_t>(std::strlen(text));
  HResult result = H_OK;
  // A channel that prints from inside its own write (a debug break in a
  // socket layer, say) reaches standard output only: writing it to the
  // channels again would recurse.
  if (!t_dbgcWriting) {
    t_dbgcWriting = true;
    for (std::uint32_t i = 0; i < s_dbgcChannelCount; ++i) {
      result |= s_dbgcChannels[i]->write(text, length);
    }
    for (std::uint32_t i = 0; i < s_dbgcLowIOCount; ++i) {
      DBGC::IDebugConsoleLowIO* channel = s_dbgcLowIO[i];
      std::uint32_t sent = 0;
      while (sent < length) {
        std::uint32_t written = 0;
        const HResult w = channel->write(text + sent, length - sent, &written);
        const HResult f = channel->flush();
        if (hlib_failed(w) || hlib_failed(f) || written == 0 || written > length - sent) {
          break;  // this channel is skipped
        }
        sent += written;
      }
    }
    t_dbgcWriting = false;
  }
  if (dbgcEchoes(text)) {
    const bool narrowed = s_dbgcEcho.load() != DBGC::TerminalEcho::kEverything;
    const char* shown = narrowed && terminalText != nullptr ? terminalText : text;
    std::fputs(shown, stdout);
    // Standard output redirected to a file or a pipe is fully buffered:
    // a line left in the buffer would be lost with a crash. Each line goes
    // out as it ends (a terminal's line buffer does the same).
    const std::size_t shownLength = std::strlen(shown);
    if (shownLength != 0 && shown[shownLength - 1] == '\n') {
      (void)std::fflush(stdout);
    }
  }
  return result;
}

}  // namespace

void dbgc_setEnabled(bool enabled) { s_dbgcEnabled.store(enabled); }

void dbgc_setTerminalEcho(DBGC::TerminalEcho echo) { s_dbgcEcho.store(echo); }

DBGC::TerminalEcho dbgc_getTerminalEcho() { return s_dbgcEcho.load(); }

void dbgc_setLineKind(DBGC::LineKind kind) { t_dbgcLineKind = kind; }

bool dbgc_isEnabled() { return s_dbgcEnabled.load(); }

namespace {

// Adds channel to a fixed table of output slots under the output lock:
// 0x80000000 for none, a channel already there or a full table.
template <typename Channel, std::size_t N>
HResult dbgcAddSlot(Channel* (&slots)[N], std::uint32_t& count, Channel* channel) {
  if (channel == nullptr) {
    return 0x80000000u;
  }
  const HResult locked = dbgc_lockOutput();
  if (hlib_failed(locked)) {
    return locked;
  }
  HResult r = H_OK;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (slots[i] == channel) {
      r = 0x80000000u;
    }
  }
  if (r == H_OK) {
    if (count == N) {
      r = 0x80000000u;
    } else {
      slots[count++] = channel;
    }
  }
  (void)dbgc_unlockOutput();
  return r;
}

// Removes channel from the table, keeping the others in order: 0x80000000
// when it was not there.
template <typename Channel, std::size_t N>
HResult dbgcRemoveSlot(Channel* (&slots)[N], std::uint32_t& count, Channel* channel) {
  const HResult locked = dbgc_lockOutput();
  if (hlib_failed(locked)) {
    return locked;
  }
  HResult r = 0x80000000u;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (slots[i] == channel) {
      for (std::uint32_t j = i + 1; j < count; ++j) {
        slots[j - 1] = slots[j];
      }
      slots[--count] = nullptr;
      r = H_OK;
      break;
    }
  }
  (void)dbgc_unlockOutput();
  return r;
}

}  // namespace

HResult dbgc_addOutputChannel(DBGC::IOutputChannel* channel) {
  return dbgcAddSlot(s_dbgcChannels, s_dbgcChannelCount, channel);
}

HResult dbgc_removeOutputChannel(DBGC::IOutputChannel* channel) {
  return dbgcRemoveSlot(s_dbgcChannels, s_dbgcChannelCount, channel);
}

HResult dbgc_addLowIO(DBGC::IDebugConsoleLowIO* channel) {
  if (!s_dbgcEnabled.load()) {
    return H_OK;
  }
  return dbgcAddSlot(s_dbgcLowIO, s_dbgcLowIOCount, channel);
}

HResult dbgc_removeLowIO(DBGC::IDebugConsoleLowIO* channel) {
  return dbgcRemoveSlot(s_dbgcLowIO, s_dbgcLowIOCount, channel);
}

HResult dbgc_finalize() {
  const HResult locked = dbgc_lockOutput();
  if (hlib_failed(locked)) {
    return 0x80000000u;
  }
  for (std::uint32_t i = 0; i < s_dbgcLowIOCount; ++i) {
    s_dbgcLowIO[i] = nullptr;
  }
  s_dbgcLowIOCount = 0;
  s_dbgcEnabled.store(false);
  (void)dbgc_unlockOutput();
  return H_OK;
}
