/*
 * Turns multiplexer calls into a component's receive or send step, maps the result to busy or
 * connection failure, and passes send requests and the buffer size to the attached port.
 */
#include "comctrl_UnitComponent.h"

#include <cstring>

namespace ComControl {

HResult UnitComponent::onPort(std::uint8_t* replyArea, std::uint32_t replyCapacity, std::uint32_t* replyLength,
                              const std::uint8_t* input, std::uint32_t inputLength, std::uint8_t* flags)
{
  if (flags == nullptr) {
    return 0x80000003u;
  }
  *flags = 0;
  HResult r;
  if (input != nullptr) {
    r = onReceive(replyArea, replyCapacity, replyLength, input, inputLength, flags);
  } else if (replyArea != nullptr) {
    bool more = false;
    r = onSendPoll(replyArea, replyCapacity, replyLength, &more);
    if (more) {
      *flags |= ESP_FLAG_MORE;
    }
  } else {
    // No reply area offered: the send queue is full. Busy, so that the
    // component's output waits for the next request.
    return 0x80000001u;
  }
  if (!hlib_failed(r)) {
    return 0;
  }
  // The codes cross over: a component's 0x80000003 (low bits 3) leaves as busy 0x80000001, while
  // its 0x80000001 leaves as connection failure 0x80000003.
  return (r & 0xFFFFu) == 3 ? 0x80000001u : 0x80000003u;
}

// The default leaves length and more untouched, so the caller's own initial values stand.
HResult UnitComponent::onSendPoll(std::uint8_t*, std::uint32_t, std::uint32_t*, bool*) { return 0; }

HResult UnitComponent::onReceive(std::uint8_t*, std::uint32_t, std::uint32_t*, const std::uint8_t*, std::uint32_t,
                                 std::uint8_t*)
{
  return 0;
}

HResult UnitComponent::setTag(const char* tag)
{
  if (tag == nullptr) {
    return 0x80000001u;
  }
  std::memset(m_Tag, 0, sizeof m_Tag);
  // Copies at most 4 characters, so the zeroed fifth byte still ends the text.
  std::strncpy(m_Tag, tag, 4);
  return 0;
}

HResult UnitComponent::setBufferSize(std::uint32_t size)
{
  m_BufferSize = size;
  // The size is already stored, so it survives a refusal and the next attach offers it again.
  if (m_pPort != nullptr && hlib_failed(m_pPort->setBufferSize(size))) {
    return 0x80000002u;
  }
  return 0;
}

HResult UnitComponent::attach(IPort* port)
{
  // Detached before the reset, so a requestSend made from an overriding reset fails instead of
  // reaching the old port.
  m_pPort = nullptr;
  (void)reset();
  m_pPort = port;
  if (m_pPort != nullptr) {
    (void)m_pPort->setBufferSize(m_BufferSize);
  }
  return 0;
}

HResult UnitComponent::requestSend()
{
  if (m_pPort == nullptr) {
    return 0x80000000u;
  }
  (void)m_pPort->writeRequest(m_Tag);
  return 0;
}

}  // namespace ComControl
