/*
 * Builds a message, holds its named values and hands it to a receiving thread. setCommand comes
 * first: it removes old values and sets the class, and while the class is 0 the setters refuse and
 * the readers show empty objects. Sending looks the receiver up by name and passes the message to
 * it; a failed lookup yields the null thread, not a null pointer. System messages are filled by
 * their constructor instead, without setCommand.
 */
#include "ThreadMessage.h"

#include "AbstractThread.h"
#include "TMSDefs.h"
#include "ThreadRepository.h"

namespace TMS {

namespace {

const char* const kTmsDummySender = "Dummy";

} // namespace

AbstractMessage::AbstractMessage()
    : m_SenderName(kTmsDummySender), m_MessageClass(MESSAGE_CLASS_NONE), m_CommandId(0) {}

AbstractMessage::AbstractMessage(const AbstractMessage& other)
    : m_SenderName(other.m_SenderName),
      m_MessageClass(other.m_MessageClass),
      m_CommandId(other.m_CommandId),
      m_Parameters(other.m_Parameters) {}

AbstractMessage& AbstractMessage::operator=(const AbstractMessage& other) {
  if (this != &other) {
    m_SenderName = other.m_SenderName;
    m_MessageClass = other.m_MessageClass;
    m_CommandId = other.m_CommandId;
    m_Parameters = other.m_Parameters;
  }
  return *this;
}

AbstractMessage::~AbstractMessage() = default;

const MessageParameterMap& AbstractMessage::getEmptyParameterMap() {
  static const MessageParameterMap empty;
  return empty;
}

const HVariant& AbstractMessage::getEmptyParameter() {
  static const HVariant empty;
  return empty;
}

HResult AbstractMessage::setCommand(std::int32_t messageClass, std::int32_t commandId) {
  // Cleared before the range check, so a refused command leaves no old values behind either.
  m_Parameters.clear();
  if (messageClass < 0 || messageClass > MESSAGE_CLASS_APPLICATION) {
    m_SenderName = kTmsDummySender;
    m_MessageClass = MESSAGE_CLASS_NONE;
    m_CommandId = 0;
    return TMS_E_FAIL;
  }
  // The lookup answers an object even outside the thread system, so only the name can be null. The
  // name is kept as a pointer and must outlive the message and its copies.
  const char* sender = getCurrentThread()->getName();
  m_SenderName = sender != nullptr ? sender : "NullThread";
  m_MessageClass = messageClass;
  m_CommandId = commandId;
  return TMS_OK;
}

HResult AbstractMessage::setString(const char* name, const char* text) {
  if (m_MessageClass == MESSAGE_CLASS_NONE) return TMS_E_FAIL;
  if (name == nullptr) return TMS_E_ARGUMENT;
  HVariant value;
  (void)value.setString(text, 1024);
  // For a name already present the map keeps its first key pointer and replaces only the value, so
  // the pointer passed first is the one that must stay valid.
  m_Parameters[name] = value;
  return TMS_OK;
}

HResult AbstractMessage::setInt32(const char* name, std::int32_t value) {
  if (m_MessageClass == MESSAGE_CLASS_NONE) return TMS_E_FAIL;
  if (name == nullptr) return TMS_E_ARGUMENT;
  m_Parameters[name] = HVariant(value);
  return TMS_OK;
}

HResult AbstractMessage::setUInt32(const char* name, std::uint32_t value) {
  if (m_MessageClass == MESSAGE_CLASS_NONE) return TMS_E_FAIL;
  if (name == nullptr) return TMS_E_ARGUMENT;
  m_Parameters[name] = HVariant(value);
  return TMS_OK;
}

HResult AbstractMessage::setBinary(const char* name, const void* data, std::uint32_t size) {
  if (m_MessageClass == MESSAGE_CLASS_NONE) return TMS_E_FAIL;
  if (name == nullptr || data == nullptr || size == 0) return TMS_E_ARGUMENT;
  HVariant value;
  (void)value.setBinary(data, size);
  m_Parameters[name] = value;
  return TMS_OK;
}

// A reference to a stored value lasts only until the next setCommand, an assignment to the message
// or its destruction.
const HVariant& AbstractMessage::getParameter(const char* name) const {
  if (m_MessageClass == MESSAGE_CLASS_NONE || name == nullptr) return getEmptyParameter();
  auto it = m_Parameters.find(name);
  return it != m_Parameters.end() ? it->second : getEmptyParameter();
}

const MessageParameterMap& AbstractMessage::getParameters() const {
  return m_MessageClass == MESSAGE_CLASS_NONE ? getEmptyParameterMap() : m_Parameters;
}

HResult AbstractMessage::send(const char* threadName) const { return findThread(threadName)->sendMessage(*this); }

HResult AbstractMessage::sendWithWaiting(const char* threadName) const {
  return findThread(threadName)->sendMessageWithWaiting(*this);
}

HResult AbstractMessage::sendWithWaitingTo(AbstractThread* thread) const {
  if (thread == nullptr) thread = getNullThread();
  return thread->sendMessageWithWaiting(*this);
}

SystemMessage::SystemMessage(std::int32_t command, const MessageParameterMap& parameters) {
  // Returning here leaves what the base constructor set: the dummy sender, class 0 and no values.
  if (command < SYSTEM_COMMAND_START || command > SYSTEM_COMMAND_RELEASE) return;
  m_MessageClass = MESSAGE_CLASS_SYSTEM;
  m_CommandId = command;
  if (&parameters != &m_Parameters) m_Parameters = parameters;
}

} // namespace TMS
