#pragma once

// The request side of the recorder core: request packets to the recorder
// controller, framed for its byte transport, one request pending at a time.
//
// Packet: an 8-byte header ("R" "P" 1, kind 1, the request code, 0, the
// payload length big-endian) and the payload. Frame: 0xC0, the packet with
// 0xC0, 0xC1 and 0xDB sent as 0xDB 0xDC, 0xDB 0xDD and 0xDB 0xDE, then
// 0xC1; a frame has at most 2048 bytes.

#include "RecPlayMutex.h"

#include "hlib_result.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace RecPlay {

constexpr std::uint32_t REC_HEADER_SIZE = 8;
constexpr std::uint32_t REC_BUFFER_SIZE = 2048;
constexpr std::uint32_t REC_PAYLOAD_CAPACITY = REC_BUFFER_SIZE - REC_HEADER_SIZE;

enum RecRequestCode : std::uint8_t {
  REC_VOLUME_NAME = 2,
  REC_STORAGE_INFO = 4,
  REC_FILE_LIST = 16,
  REC_PCM_INFO = 32,
  REC_MP3_INFO = 34,
  REC_FIRMWARE_VERSION = 64,
  REC_MFI_VERSION = 67,
  REC_MAX_PACKET_LENGTH = 81,
};

// A request's payload: a list of byte items (none for most requests).
struct RecPayload {
  std::vector<std::string> items;
};
// The shared empty payload.
const RecPayload& recEmptyPayload();

class IRecTransport {
public:
  virtual ~IRecTransport() = default;
  [[nodiscard]] virtual HResult write(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* written) = 0;
};

class IRecPayloadEncoder {
public:
  virtual ~IRecPayloadEncoder() = default;
  // Writes at most capacity bytes; a failure when the payload does not fit.
  [[nodiscard]] virtual HResult encode(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* length,
                                       const RecPayload& payload) const = 0;
};

// Writes the items' bytes one after the other.
class RecItemBytesEncoder : public IRecPayloadEncoder {
public:
  [[nodiscard]] HResult encode(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* length,
                               const RecPayload& payload) const override;
};

class IRecFileList {
public:
  virtual ~IRecFileList() = default;
  // The name text of the file with key; a failure when there is none.
  [[nodiscard]] virtual HResult fileName(std::uint32_t key, std::string* name) const = 0;
};

// Transport states in which requests are refused.
constexpr std::int32_t REC_STATE_CLOSED = 0;
constexpr std::int32_t REC_STATE_OPENING = 2;
constexpr std::int32_t REC_STATE_CLOSING = 4;

class RequestSender {
public:
  void setTransport(IRecTransport* transport) { m_pTransport = transport; }
  void setState(std::int32_t state) { m_State = state; }
  void setEncoder(std::uint8_t code, const IRecPayloadEncoder* encoder) { m_Encoders[code] = encoder; }
  void setFileList(const IRecFileList* list) { m_pFileList = list; }
  // The answer came in (or timed out): the next request may go.
  void clearPending() { m_Pending = false; }

  // 0x80000000 without transport, in states 0, 2 and 4, while a request is
  // pending, without encoder, when the payload or frame does not fit, or
  // when the transport refuses.
  [[nodiscard]] HResult send(std::uint8_t code, const RecPayload& payload);
  // 0x80000000 for key 0, no file list or no such file.
  [[nodiscard]] HResult lookupFileName(std::string* name, std::uint32_t key) const;

  [[nodiscard]] bool pending() const { return m_Pending; }
  [[nodiscard]] std::uint32_t sendTime() const { return m_SendTime; }
  // The last frame written (for diagnostics).
  [[nodiscard]] std::vector<std::uint8_t> lastFrame() const
  {
    return std::vector<std::uint8_t>(m_Frame, m_Frame + m_FrameLength);
  }

private:
  IRecTransport* m_pTransport = nullptr;
  std::int32_t m_State = REC_STATE_CLOSED;
  bool m_Pending = false;
  std::map<std::uint8_t, const IRecPayloadEncoder*> m_Encoders;
  std::uint32_t m_SendTime = 0;
  const IRecFileList* m_pFileList = nullptr;
  std::uint8_t m_Request[REC_BUFFER_SIZE] = {};
  std::uint8_t m_Frame[REC_BUFFER_SIZE] = {};
  std::uint32_t m_FrameLength = 0;
};

class RecorderCore {
public:
  explicit RecorderCore(RecPlayMutex* lock = nullptr) : m_pLock(lock) {}
  [[nodiscard]] RequestSender& sender() { return m_Sender; }

  // Each answers 0 or 0x80000000, under the core's lock.
  [[nodiscard]] HResult requestVolumeName() { return request(REC_VOLUME_NAME, recEmptyPayload()); }
  [[nodiscard]] HResult requestStorageInfo() { return request(REC_STORAGE_INFO, recEmptyPayload()); }
  [[nodiscard]] HResult requestFileList() { return request(REC_FILE_LIST, recEmptyPayload()); }
  [[nodiscard]] HResult requestPcmInfo(std::uint32_t fileKey) { return requestFile(REC_PCM_INFO, fileKey); }
  [[nodiscard]] HResult requestMp3Info(std::uint32_t fileKey) { return requestFile(REC_MP3_INFO, fileKey); }
  [[nodiscard]] HResult requestFirmwareVersion() { return request(REC_FIRMWARE_VERSION, recEmptyPayload()); }
  [[nodiscard]] HResult requestMfiVersion() { return request(REC_MFI_VERSION, recEmptyPayload()); }
  [[nodiscard]] HResult requestMaxPacketLength() { return request(REC_MAX_PACKET_LENGTH, recEmptyPayload()); }

private:
  [[nodiscard]] HResult request(std::uint8_t code, const RecPayload& payload);
  [[nodiscard]] HResult requestFile(std::uint8_t code, std::uint32_t fileKey);
  RecPlayMutex* m_pLock;
  RequestSender m_Sender;
};

}  // namespace RecPlay
