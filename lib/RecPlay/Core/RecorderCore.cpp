/*
 * Turns a request of the recorder core into one framed packet and hands it to the transport.
 * RecorderCore takes the lock, resolves a file key to its name where one is needed, and calls
 * RequestSender, which has the encoder write the payload straight behind the header, escapes the
 * packet into the frame buffer and writes it. After a successful write the sender refuses further
 * requests until clearPending is called.
 */
#include "RecorderCore.h"

#include "os_support.h"

#include <cstring>

namespace RecPlay {

const RecPayload& recEmptyPayload()
{
  static const RecPayload empty;
  return empty;
}

HResult RecItemBytesEncoder::encode(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* length,
                                    const RecPayload& payload) const
{
  if (buffer == nullptr || length == nullptr) return 0x80000000u;
  // Summed in 64 bits and checked before the first copy, so a payload that is too long leaves the
  // buffer untouched.
  std::uint64_t n = 0;
  for (const std::string& item : payload.items) n += item.size();
  if (n > capacity) return 0x80000000u;
  std::uint32_t at = 0;
  for (const std::string& item : payload.items) {
    std::memcpy(buffer + at, item.data(), item.size());
    at += static_cast<std::uint32_t>(item.size());
  }
  *length = at;
  return 0;
}

HResult RequestSender::send(std::uint8_t code, const RecPayload& payload)
{
  if (m_pTransport == nullptr || m_State == REC_STATE_CLOSED || m_State == REC_STATE_OPENING ||
      m_State == REC_STATE_CLOSING || m_Pending) {
    return 0x80000000u;
  }
  const auto it = m_Encoders.find(code);
  if (it == m_Encoders.end() || it->second == nullptr) return 0x80000000u;
  std::uint32_t length = 0;
  if (hlib_failed(it->second->encode(m_Request + REC_HEADER_SIZE, REC_PAYLOAD_CAPACITY, &length, payload)) ||
      length > REC_PAYLOAD_CAPACITY) {
    return 0x80000000u;
  }
  m_Request[0] = 0x52;
  m_Request[1] = 0x50;
  m_Request[2] = 1;
  m_Request[3] = 1;
  m_Request[4] = code;
  m_Request[5] = 0;
  m_Request[6] = static_cast<std::uint8_t>(length >> 8);
  m_Request[7] = static_cast<std::uint8_t>(length & 0xFF);
  // The frame must fit whole: start, end and one more byte per escape.
  const std::uint32_t packet = length + REC_HEADER_SIZE;
  // A payload of the single byte 0xC0 makes a packet of 9 bytes and needs 2 + 9 + 1 = 12.
  std::uint32_t needed = 2 + packet;
  for (std::uint32_t i = 0; i < packet; ++i) {
    const std::uint8_t b = m_Request[i];
    if (b == 0xC0 || b == 0xC1 || b == 0xDB) ++needed;
  }
  if (needed > REC_BUFFER_SIZE) return 0x80000000u;
  std::uint32_t at = 0;
  m_Frame[at++] = 0xC0;
  for (std::uint32_t i = 0; i < packet; ++i) {
    const std::uint8_t b = m_Request[i];
    if (b == 0xC0 || b == 0xC1 || b == 0xDB) {
      m_Frame[at++] = 0xDB;
      m_Frame[at++] = b == 0xC0 ? 0xDC : b == 0xC1 ? 0xDD : 0xDE;
    } else {
      m_Frame[at++] = b;
    }
  }
  m_Frame[at++] = 0xC1;
  m_FrameLength = at;
  std::uint32_t written = 0;
  if (hlib_failed(m_pTransport->write(m_Frame, at, &written))) return 0x80000000u;
  // Set only after the write succeeded: a refused request leaves the sender free for the next one.
  m_Pending = true;
  std::uint32_t now = 0;
  (void)os_getTickCount(&now);
  m_SendTime = now;
  return 0;
}

HResult RequestSender::lookupFileName(std::string* name, std::uint32_t key) const
{
  if (name == nullptr || key == 0 || m_pFileList == nullptr) return 0x80000000u;
  return hlib_failed(m_pFileList->fileName(key, name)) ? 0x80000000u : 0;
}

HResult RecorderCore::request(std::uint8_t code, const RecPayload& payload)
{
  const RecPlayLockGuard guard(m_pLock);
  // A core built without a lock passes this test and runs unserialised; only a lock that was given
  // and could not be taken refuses.
  if (guard.failed(m_pLock)) return 0x80000000u;
  return hlib_failed(m_Sender.send(code, payload)) ? 0x80000000u : 0;
}

HResult RecorderCore::requestFile(std::uint8_t code, std::uint32_t fileKey)
{
  const RecPlayLockGuard guard(m_pLock);
  if (guard.failed(m_pLock)) return 0x80000000u;
  std::string name;
  if (hlib_failed(m_Sender.lookupFileName(&name, fileKey))) return 0x80000000u;
  RecPayload payload;
  payload.items.push_back(name);
  return hlib_failed(m_Sender.send(code, payload)) ? 0x80000000u : 0;
}

}  // namespace RecPlay
