/*
 * Sends events over one channel, executes those that arrive, and holds stateless functions for
 * escaped "key:value" text. sendEvent copies a single event into the pending fields and asks for a
 * send; onSendPoll later builds the request frame from them and frees the slot through reset.
 * onReceive works apart from that slot: it runs a request through the executor and answers with
 * the same id, name and arguments. The eventFormat functions write one pair into a caller's
 * buffer, eventParse finds a pair within a text, and eventUnescape restores its value.
 */
#include "comctrl_EventMessenger.h"

#include "comctrl_ConsoleNetworkProtocol.h"

#include <cstring>

namespace ComControl {

void EventMessenger::init(bool serverSide, IUnitComponentObserver* unit)
{
  m_ServerSide = serverSide;
  m_pUnit = unit;
}

HResult EventMessenger::setup(const char* name, IEventExecutor* executor, std::uint32_t executorId)
{
  // At most 23 characters pass; strnlen stops at 24, so a longer name is refused without being
  // read further.
  if (name == nullptr || ::strnlen(name, 24) >= 24) {
    return 0x80000001u;
  }
  (void)setBufferSize(EVENT_BUFFER_SIZE);
  std::memset(m_Name, 0, sizeof m_Name);
  std::strncpy(m_Name, name, EVENT_MAX_NAME);
  m_pExecutor = executor;
  m_ExecutorId = executorId;
  return 0;
}

HResult EventMessenger::sendEvent(const char* eventName, const char* argumentText)
{
  if (eventName == nullptr || argumentText == nullptr) {
    return 0x80000001u;
  }
  // One event waits at a time: a second is refused until onSendPoll has built the first or reset
  // has dropped it.
  if (!isAttached() || m_Pending) {
    return 0x80000005u;
  }
  // Scanning one past each limit tells a text of exactly the maximum length from one that is too
  // long.
  const std::size_t nameLength = ::strnlen(eventName, EVENT_MAX_NAME + 1);
  const std::size_t textLength = ::strnlen(argumentText, EVENT_MAX_TEXT + 1);
  // An empty argument text (KeepAlive) is a valid event and is queued.
  if (nameLength == 0 || nameLength > EVENT_MAX_NAME || textLength > EVENT_MAX_TEXT) {
    return 0x80000002u;
  }
  m_PendingName.assign(eventName, nameLength);
  m_PendingText.assign(argumentText, textLength);
  // Set before requestSend, because a poll made from within that call would otherwise find nothing
  // to send.
  m_Pending = true;
  (void)requestSend();
  // Either written into the send queue now, or waiting for the next poll.
  return 0;
}

HResult EventMessenger::reset()
{
  m_Pending = false;
  m_PendingName.clear();
  m_PendingText.clear();
  return 0;
}

HResult EventMessenger::onSendPoll(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more)
{
  if (length == nullptr) {
    return 0x80000001u;
  }
  *length = 0;
  if (more != nullptr) {
    *more = false;
  }
  if (!m_Pending) {
    return 0;
  }
  std::uint32_t len = 0;
  const HResult r = cnpBuildEvent(area, capacity, &len, CNP_EVENT_REQ, 0, 0, m_PendingName.c_str(),
                                  m_PendingText.c_str());
  // The slot is freed only after the frame is complete in the area, since the build reads the
  // pending strings.
  if (r == 0) {
    *length = len;
    (void)reset();
    return 0;
  }
  // Too small an area: busy, the event stays pending.
  return (r & 0xFFFFu) == 3 ? 0x80000003u : 0;
}

HResult EventMessenger::onReceive(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                  const std::uint8_t* input, std::uint32_t inputLength, std::uint8_t* flags)
{
  if (length == nullptr || flags == nullptr) {
    return 0x80000001u;
  }
  *length = 0;
  std::uint32_t command = 0;
  // Input that is not understood returns 0 with no reply, so it counts as consumed instead of
  // being offered again.
  if (hlib_failed(cnpGetCommand(input, inputLength, CNP_VERSION, &command, nullptr))) {
    return 0;
  }
  if (command == CNP_EVENT_RES) {
    cnpEventMsg ignored;
    (void)cnpParseEvent(input, inputLength, CNP_EVENT_RES, &ignored);
    return 0;
  }
  if (command != CNP_EVENT_REQ) {
    return 0;
  }
  cnpEventMsg msg;
  if (hlib_failed(cnpParseEvent(input, inputLength, CNP_EVENT_REQ, &msg))) {
    return 0;
  }
  // The event is executed only once its response can be written.
  const std::uint64_t needed = 37 + std::strlen(msg.name) + 1 + std::strlen(msg.args) + 1;
  // Name "Ab" with arguments "x:1" needs 37 + 3 + 4 = 44 bytes. Checking this after execute would
  // run the event twice when the frame is offered again.
  if (area == nullptr || capacity < needed) {
    return 0x80000003u;
  }
  if (m_pExecutor == nullptr) {
    return 0;
  }
  // A failed execution sends no response; the length stays 0.
  if (hlib_failed(m_pExecutor->execute(m_ExecutorId, msg.name, msg.args))) {
    return 0;
  }
  std::uint32_t len = 0;
  if (cnpBuildEvent(area, capacity, &len, CNP_EVENT_RES, 0, msg.id, msg.name, msg.args) == 0) {
    *length = len;
  }
  return 0;
}

// ---- text functions -------------------------------------------------------------

static bool eventIsBlank(char c) { return c == ' ' || c == '\t'; }

// Keys are written unescaped, so a colon, blank or backslash in one would mislead eventParse. An
// empty key passes.
HResult eventCheckName(const char* key)
{
  if (key == nullptr) {
    return 0x80000001u;
  }
  for (const char* p = key; *p != '\0'; ++p) {
    const char c = *p;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      return 0x80000004u;
    }
  }
  return 0;
}

// A textLength of 0 means up to the terminator. No terminator is written to the buffer.
HResult eventEscape(char* buffer, std::uint32_t size, const char* text, std::uint32_t textLength,
                    std::uint32_t* written)
{
  if (buffer == nullptr || size == 0 || text == nullptr || written == nullptr) {
    return 0x80000001u;
  }
  const std::size_t n = textLength == 0 ? std::strlen(text) : textLength;
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char pair[2];
    std::uint32_t k = 2;
    switch (text[i]) {
      case ':': case ' ': case '\\': pair[0] = '\\'; pair[1] = text[i]; break;
      case '\t': pair[0] = '\\'; pair[1] = 't'; break;
      case '\n': pair[0] = '\\'; pair[1] = 'n'; break;
      case '\r': pair[0] = '\\'; pair[1] = 'r'; break;
      default: pair[0] = text[i]; k = 1; break;
    }
    // One byte always stays free, and an escape pair is never split: "a b" becomes 4 bytes and
    // needs a size of 5. With size 4 it stops with 3 written.
    if (std::uint64_t{w} + k >= size) {
      *written = w;
      return 0x80000003u;
    }
    std::memcpy(buffer + w, pair, k);
    w += k;
  }
  *written = w;
  return 0;
}

HResult eventFormatName(char* buffer, std::uint32_t size, const char* key, std::uint32_t* used)
{
  if (buffer == nullptr || size == 0 || key == nullptr || used == nullptr) {
    return 0x80000001u;
  }
  const HResult r = eventCheckName(key);
  if (r != 0) {
    return r;
  }
  const std::size_t n = std::strlen(key);
  if (n + 1 > size) {
    return 0x80000003u;
  }
  std::memcpy(buffer, key, n);
  buffer[n] = ':';
  *used = static_cast<std::uint32_t>(n + 1);
  return 0;
}

HResult eventFormat(char* buffer, std::uint32_t size, const char* key, const char* value, std::uint32_t* used)
{
  return eventFormatN(buffer, size, key, value, 0, used);
}

HResult eventFormatN(char* buffer, std::uint32_t size, const char* key, const char* value,
                     std::uint32_t valueLength, std::uint32_t* used)
{
  if (buffer == nullptr || size == 0 || key == nullptr || value == nullptr || used == nullptr) {
    return 0x80000001u;
  }
  std::uint32_t keyUsed = 0;
  HResult r = eventFormatName(buffer, size, key, &keyUsed);
  if (r != 0) {
    return r;
  }
  std::uint32_t valueUsed = 0;
  if (std::strlen(value) == 0 && valueLength == 0) {
    valueUsed = 0;
  } else {
    r = eventEscape(buffer + keyUsed, size - keyUsed, value, valueLength, &valueUsed);
    if (r != 0) {
      return r;
    }
  }
  *used = keyUsed + valueUsed;
  // Room stays for a terminator that the caller writes.
  return *used < size - 1 ? 0 : 0x80000003u;
}

HResult eventParse(const char** key, std::uint32_t* keyLength, const char** value, std::uint32_t* valueLength,
                   const char* text, std::uint32_t maxLength, std::uint32_t* consumed)
{
  if (key == nullptr || keyLength == nullptr || value == nullptr || valueLength == nullptr || text == nullptr ||
      consumed == nullptr) {
    return 0x80000001u;
  }
  const std::uint64_t limit = maxLength == 0 ? ~std::uint64_t{0} : maxLength;
  std::uint64_t p = 0;
  auto atEnd = [&](std::uint64_t i) { return i >= limit || text[i] == '\0'; };
  while (!atEnd(p) && eventIsBlank(text[p])) ++p;
  // Only blanks up to a given maxLength answer 0x80000003; blanks that end at a terminator fail
  // below as a missing colon.
  if (maxLength != 0 && p >= limit) {
    *consumed = static_cast<std::uint32_t>(p);
    return 0x80000003u;
  }
  const std::uint64_t keyStart = p;
  // The scan goes on to the colon after a blank, so "a b:1" is refused with consumed at 3.
  bool blankInKey = false;
  while (!atEnd(p) && text[p] != ':') {
    if (eventIsBlank(text[p])) blankInKey = true;
    ++p;
  }
  if (atEnd(p) || blankInKey) {
    *consumed = static_cast<std::uint32_t>(p);
    return 0x80000002u;
  }
  *key = text + keyStart;
  *keyLength = static_cast<std::uint32_t>(p - keyStart);
  ++p;  // the colon
  if (maxLength != 0 && p > limit) {
    *consumed = static_cast<std::uint32_t>(p);
    return 0x80000002u;
  }
  const std::uint64_t valueStart = p;
  while (!atEnd(p) && !eventIsBlank(text[p])) {
    // A backslash takes the next character with it, so an escaped blank does not end the value.
    if (text[p] == '\\') {
      ++p;
      if (atEnd(p)) {
        *consumed = static_cast<std::uint32_t>(p);
        return 0x80000004u;
      }
    }
    ++p;
  }
  *value = text + valueStart;
  *valueLength = static_cast<std::uint32_t>(p - valueStart);
  while (!atEnd(p) && eventIsBlank(text[p])) ++p;
  *consumed = static_cast<std::uint32_t>(p);
  return 0;
}

// Reverses eventEscape, also without writing a terminator; a valueLength of 0 reads up to the
// value's own.
HResult eventUnescape(char* buffer, std::uint32_t size, const char* value, std::uint32_t valueLength,
                      std::uint32_t* written)
{
  if (buffer == nullptr || size == 0 || value == nullptr || written == nullptr) {
    return 0x80000001u;
  }
  const std::size_t n = valueLength == 0 ? std::strlen(value) : valueLength;
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char c = value[i];
    if (c == '\\') {
      if (i + 1 >= n) {
        break;  // a trailing single backslash is dropped
      }
      // Any character other than t, n or r stands for itself after a backslash, which restores
      // colons, blanks and backslashes.
      c = value[++i];
      if (c == 't') c = '\t';
      else if (c == 'n') c = '\n';
      else if (c == 'r') c = '\r';
    }
    if (w + 1 >= size) {
      *written = w;
      return 0x80000003u;
    }
    buffer[w++] = c;
  }
  *written = w;
  return 0;
}

}  // namespace ComControl
