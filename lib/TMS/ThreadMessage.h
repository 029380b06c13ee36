#pragma once

#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>
#include <cstring>
#include <map>

// Thread messages: a sender name, a message class, a command id and named
// HVariant values. Class 1 (system) carries the life-cycle commands of a
// thread (start, stop, pause, release), class 2 (application) whatever the
// exchanging threads agree on. Messages travel as copies: the sender may
// destroy its message as soon as a send returns.
//
// Parameter names are stored as the pointers the caller passes (string
// literals throughout): they must outlive the message and every copy of it.
namespace TMS {

class AbstractThread;

// Byte-wise order of NUL-terminated names; a null name compares as "".
struct MessageNameLess {
  bool operator()(const char* a, const char* b) const {
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") < 0;
  }
};

using MessageParameterMap = std::map<const char*, HVariant, MessageNameLess>;

class AbstractMessage {
public:
  AbstractMessage();
  AbstractMessage(const AbstractMessage& other);
  AbstractMessage& operator=(const AbstractMessage& other);
  virtual ~AbstractMessage();

  // Starts the message afresh (every parameter removed). Class 0 to 2: the
  // sender becomes the calling thread's name ("NullThread" outside the thread
  // system); 0. Class above 2: reset to "Dummy", class 0; 0x80000000.
  [[nodiscard]] HResult setCommand(std::int32_t messageClass, std::int32_t commandId);

  // Insert or replace a named value; 0. 0x80000000 while the class is 0,
  // 0x80000002 for a null name (setBinary also for null data or size 0).
  // A refused call changes nothing.
  HResult setString(const char* name, const char* text);
  HResult setInt32(const char* name, std::int32_t value);
  HResult setUInt32(const char* name, std::uint32_t value);
  HResult setBinary(const char* name, const void* data, std::uint32_t size);

  // The stored value, or the empty HVariant (class 0, null or absent name).
  const HVariant& getParameter(const char* name) const;
  const MessageParameterMap& getParameters() const;

  std::int32_t getMessageClass() const { return m_MessageClass; }
  std::int32_t getCommandId() const { return m_CommandId; }
  const char* getSenderName() const { return m_SenderName; }

  // Send to the thread of that name (a name no thread bears reaches the null
  // thread: 0, nothing delivered), or to the given thread.
  [[nodiscard]] HResult send(const char* threadName) const;
  [[nodiscard]] HResult sendWithWaiting(const char* threadName) const;
  [[nodiscard]] HResult sendWithWaitingTo(AbstractThread* thread) const;

  // Process-wide empty objects, created on first use, never changed.
  static const MessageParameterMap& getEmptyParameterMap();
  static const HVariant& getEmptyParameter();

protected:
  const char* m_SenderName;
  std::int32_t m_MessageClass;
  std::int32_t m_CommandId;
  MessageParameterMap m_Parameters;
};

class SystemMessage : public AbstractMessage {
public:
  // Command 0 to 3 (start, stop, pause, release): class 1 with a copy of the
  // map. The sender stays "Dummy". Above 3: class 0.
  SystemMessage(std::int32_t command, const MessageParameterMap& parameters);
};

} // namespace TMS
