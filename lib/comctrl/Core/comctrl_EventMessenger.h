#pragma once

// Events: short named notifications between the editor and the console,
// carried by the Event command on the messenger's channel (EEVT), plus the
// text functions of an event's argument text (KEY:VALUE items separated by
// blanks or tabs; in a VALUE a colon, blank and backslash are preceded by a
// backslash, tab, line feed and carriage return written as \t, \n, \r).
//
// Threads: all on the unit's thread; the executor is called on that thread,
// inside the receive path of the multiplexer.

#include "comctrl_UnitComponent.h"

#include "hlib_result.h"

#include <cstdint>
#include <string>

namespace ComControl {

class IEventExecutor {
public:
  // A negative result means the event was not executed (no response).
  [[nodiscard]] virtual HResult execute(std::uint32_t executorId, const char* eventName,
                                        const char* argumentText) = 0;
  virtual ~IEventExecutor() = default;
};

constexpr std::uint32_t EVENT_MAX_NAME = 23;
constexpr std::uint32_t EVENT_MAX_TEXT = 1023;
// The largest Event packet: header 9, two u32 parameters 9 each, name 5 + 24,
// argument text 5 + 1024.
constexpr std::uint32_t EVENT_BUFFER_SIZE = 1085;

class EventMessenger : public UnitComponent {
public:
  void init(bool serverSide, IUnitComponentObserver* unit);
  // 0x80000001 when name does not end within 24 characters.
  [[nodiscard]] HResult setup(const char* name, IEventExecutor* executor, std::uint32_t executorId);
  // 0 sent or queued; 0x80000001 null texts; 0x80000005 not attached or an
  // event pending; 0x80000002 a name of 0 or more than 23 characters or a
  // text of more than 1023 characters (an empty text is queued).
  [[nodiscard]] HResult sendEvent(const char* eventName, const char* argumentText);
  [[nodiscard]] IEventExecutor* getExecutor() const { return m_pExecutor; }
  [[nodiscard]] const char* getName() const { return m_Name; }
  [[nodiscard]] bool hasPendingEvent() const { return m_Pending; }
  [[nodiscard]] bool hasPendingOutput() const override { return m_Pending; }

  HResult reset() override;
  [[nodiscard]] HResult onSendPoll(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                   bool* more) override;
  [[nodiscard]] HResult onReceive(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                  const std::uint8_t* input, std::uint32_t inputLength,
                                  std::uint8_t* flags) override;

private:
  IUnitComponentObserver* m_pUnit = nullptr;
  bool m_ServerSide = false;
  IEventExecutor* m_pExecutor = nullptr;
  std::uint32_t m_ExecutorId = 0;
  char m_Name[EVENT_MAX_NAME + 1] = {};
  bool m_Pending = false;
  std::string m_PendingName;
  std::string m_PendingText;
};

// Text functions: 0 on success; 0x80000001 for null pointers or a zero size.
[[nodiscard]] HResult eventCheckName(const char* key);
[[nodiscard]] HResult eventEscape(char* buffer, std::uint32_t size, const char* text, std::uint32_t textLength,
                                  std::uint32_t* written);
[[nodiscard]] HResult eventFormatName(char* buffer, std::uint32_t size, const char* key, std::uint32_t* used);
[[nodiscard]] HResult eventFormat(char* buffer, std::uint32_t size, const char* key, const char* value,
                                  std::uint32_t* used);
[[nodiscard]] HResult eventFormatN(char* buffer, std::uint32_t size, const char* key, const char* value,
                                   std::uint32_t valueLength, std::uint32_t* used);
[[nodiscard]] HResult eventParse(const char** key, std::uint32_t* keyLength, const char** value,
                                 std::uint32_t* valueLength, const char* text, std::uint32_t maxLength,
                                 std::uint32_t* consumed);
[[nodiscard]] HResult eventUnescape(char* buffer, std::uint32_t size, const char* value,
                                    std::uint32_t valueLength, std::uint32_t* written);

}  // namespace ComControl
