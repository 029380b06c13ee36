/*
 * Holds the steps that several command handlers have in common: printing help, checking a word
 * before it is used, and packing words into a message. The functions keep no state and report bad
 * input through their result, so a caller must test it before using the output.
 */
#include "dbgc_ModuleSupport.h"

#include "TMSDefs.h"
#include "ThreadMessage.h"

#include <cstring>

namespace DBGC {

HResult printHelpLines(DebugConsole* console, const char* const* lines, std::size_t count, bool underLock) {
  if (console == nullptr || lines == nullptr) {
    return 0x80000000u;
  }
  // A failed lock does not stop the printing; it only means there is nothing to unlock afterwards.
  const bool locked = underLock && !hlib_failed(console->lockOutput());
  for (std::size_t i = 0; i < count; ++i) {
    (void)console->print("%s", lines[i]);
  }
  if (locked) {
    (void)console->unlockOutput();
  }
  return 0;
}

HResult parseDecimal(const StringElement& word, std::uint32_t* value) {
  const char* text = word.c_str();
  if (text == nullptr || value == nullptr || text[0] == '\0') {
    return 0x80000000u;
  }
  std::uint64_t parsed = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') {
      return 0x80000000u;
    }
    parsed = parsed * 10u + static_cast<std::uint64_t>(*p - '0');
    // Tested after each digit, so the 64-bit value stays below 43 billion and cannot wrap:
    // "4294967295" passes, "4294967296" fails.
    if (parsed > 0xFFFFFFFFull) {
      return 0x80000000u;
    }
  }
  *value = static_cast<std::uint32_t>(parsed);
  return 0;
}

bool isPlainName(const char* name) {
  if (name == nullptr || name[0] == '\0') {
    return false;
  }
  const std::size_t length = std::strlen(name);
  if (length > 255 || std::strstr(name, "..") != nullptr || std::strcmp(name, ".") == 0) {
    return false;
  }
  for (const char* p = name; *p != '\0'; ++p) {
    // Without the unsigned cast, bytes from 0x80 up (UTF-8 names) could be negative and fail the
    // test for control characters.
    const auto c = static_cast<unsigned char>(*p);
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') {
      return false;
    }
  }
  return true;
}

HResult makeWordsMessage(TMS::AbstractMessage* message, std::int32_t commandId, int argc,
                         const StringElement* argv, bool emptyForMissing) {
  if (message == nullptr || argc <= 0 || argv == nullptr || argv[0].c_str() == nullptr) {
    return 0x80000000u;
  }
  static const char* const kNames[3] = {"Parameter1", "Parameter2", "Parameter3"};
  // Results are collected with OR and judged once at the end, so a failed value does not stop the
  // later ones from being set.
  HResult r = message->setCommand(TMS::MESSAGE_CLASS_APPLICATION, commandId);
  r |= message->setString("CommandName", argv[0].c_str());
  for (int i = 0; i < 3; ++i) {
    const bool present = i + 1 < argc && argv[i + 1].c_str() != nullptr;
    if (!present && !emptyForMissing) {
      break;
    }
    r |= message->setString(kNames[i], present ? argv[i + 1].c_str() : "");
  }
  return hlib_failed(r) ? 0x80000000u : 0;
}

}  // namespace DBGC
