#pragma once

// Packet coding of the console link. Every message inside a channel frame is
// one packet:
//   u8 version 0x11 | u32 length (bytes after this field) | u24 command |
//   u8 parameter count | parameters { u8 type, u32 count, elements }.
// All integers are big-endian. The primitives work on caller-owned buffers
// and never allocate. A parser hands out pointers into the packet; they stay
// valid only while the packet buffer does.
//
// Result codes: 0 success; 0x80000001 bad argument or unusable type;
// 0x80000003 buffer too small (writer); 0x80000004 malformed packet (reader);
// 0x80000005 a parser met another command than its own.

#include "hlib_result.h"

#include <cstdint>

class HVariant;

namespace ComControl {

constexpr HResult CNP_E_ARGUMENT = 0x80000001u;
constexpr HResult CNP_E_SPACE = 0x80000003u;
constexpr HResult CNP_E_MALFORMED = 0x80000004u;
constexpr HResult CNP_E_COMMAND = 0x80000005u;

constexpr std::uint8_t CNP_VERSION = 0x11;
constexpr std::uint32_t CNP_HEADER_SIZE = 9;
constexpr std::uint32_t CNP_PARAM_HEADER_SIZE = 5;

// Parameter types; the low four bits are the element size.
constexpr std::uint8_t CNP_U8 = 0x11;
constexpr std::uint8_t CNP_U16 = 0x12;
constexpr std::uint8_t CNP_U32 = 0x14;
constexpr std::uint8_t CNP_S8 = 0x21;
constexpr std::uint8_t CNP_S16 = 0x22;
constexpr std::uint8_t CNP_S32 = 0x24;
constexpr std::uint8_t CNP_STRING = 0x31;

// Commands (0xGGCCDD: group, command, direction 0x01 request / 0x10 response).
constexpr std::uint32_t CNP_MMS_SYNC_START = 0x010101;
constexpr std::uint32_t CNP_MMS_LIST_END = 0x010401;
constexpr std::uint32_t CNP_MMS_LIST_END_ACK = 0x010410;
constexpr std::uint32_t CNP_MMS_SYNC_STOP = 0x010501;
constexpr std::uint32_t CNP_MMS_SYNC_STOP_ACK = 0x010510;
constexpr std::uint32_t CNP_MMS_ROOT_SUMMARY = 0x011001;
constexpr std::uint32_t CNP_MMS_ROOT_SUMMARY_RESULT = 0x011010;
constexpr std::uint32_t CNP_MMS_PARAMETER_VALUE = 0x011101;
constexpr std::uint32_t CNP_MMS_RANGE_IMAGE = 0x011401;
constexpr std::uint32_t CNP_SEND_FILE_REQ = 0x020101;
constexpr std::uint32_t CNP_SEND_FILE_RES = 0x020110;
constexpr std::uint32_t CNP_REQUEST_FILE_REQ = 0x020201;
constexpr std::uint32_t CNP_REQUEST_FILE_RES = 0x020210;
constexpr std::uint32_t CNP_FILE_DATA_REQ = 0x020301;
constexpr std::uint32_t CNP_FILE_DATA_RES = 0x020310;
constexpr std::uint32_t CNP_CANCEL_FILE_REQ = 0x020401;
constexpr std::uint32_t CNP_CANCEL_FILE_RES = 0x020410;
constexpr std::uint32_t CNP_DELETE_FILE_REQ = 0x020501;
constexpr std::uint32_t CNP_DELETE_FILE_RES = 0x020510;
constexpr std::uint32_t CNP_EVENT_REQ = 0x030101;
constexpr std::uint32_t CNP_EVENT_RES = 0x030110;
constexpr std::uint32_t CNP_SYNC_START_REQ = 0x040101;
constexpr std::uint32_t CNP_SYNC_START_RES = 0x040110;
constexpr std::uint32_t CNP_SYNC_PREPARE_REQ = 0x040201;
constexpr std::uint32_t CNP_SYNC_PREPARE_RES = 0x040210;
constexpr std::uint32_t CNP_SYNC_END_REQ = 0x040301;
constexpr std::uint32_t CNP_SYNC_END_RES = 0x040310;

// Reader's cursor over one packet.
struct cnpParseState {
  std::uint8_t index = 0;       // next parameter
  std::uint8_t count = 0;       // parameters in the packet (byte 8)
  std::uint32_t position = 0;   // offset of the next parameter
  std::uint32_t size = 0;       // length field + 5
};

// ---- writer ----------------------------------------------------------------
[[nodiscard]] HResult cnpPutBE(std::uint8_t* dst, int width, std::uint32_t value);
[[nodiscard]] std::uint32_t cnpGetBE(const std::uint8_t* src, int width);
[[nodiscard]] std::int32_t cnpGetBESigned(const std::uint8_t* src, int width);

[[nodiscard]] HResult cnpPutBytes(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                  const void* data, std::uint32_t n);
[[nodiscard]] HResult cnpPutWords(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                  const std::uint16_t* data, std::uint32_t n);
[[nodiscard]] HResult cnpPutDwords(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                   const std::uint32_t* data, std::uint32_t n);

[[nodiscard]] HResult cnpMakeHeader(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                    std::uint32_t command, std::uint8_t paramCount);
// data holds count native elements (bytes for 0x11/0x21/0x31).
[[nodiscard]] HResult cnpAddData(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                 std::uint8_t type, const void* data, std::uint32_t count);
[[nodiscard]] HResult cnpSetSize(std::uint8_t* buf, const std::uint32_t* length);
[[nodiscard]] HResult cnpMakeCommand(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                     std::uint32_t command);

// Convenience writers used by the builders.
[[nodiscard]] HResult cnpAddU32(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                std::uint32_t value);
// A string parameter with its NUL (a null text travels as an empty text).
[[nodiscard]] HResult cnpAddString(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                   const char* text);

// ---- reader ----------------------------------------------------------------
[[nodiscard]] HResult cnpGetCommand(const std::uint8_t* packet, std::uint32_t size,
                                    std::uint8_t expectedVersion, std::uint32_t* command,
                                    std::uint8_t* version);
// The packet must hold at least the 9 header bytes (cnpGetCommand checks it).
[[nodiscard]] HResult cnpBeginParse(const std::uint8_t* packet, cnpParseState* state);
[[nodiscard]] HResult cnpGetDataPtr(const std::uint8_t* packet, cnpParseState* state, bool stringOnly,
                                    const std::uint8_t** pointer, std::uint32_t* count);
[[nodiscard]] HResult cnpGetDataValue(const std::uint8_t* packet, cnpParseState* state,
                                      std::uint8_t toType, void* buffer, std::uint32_t maxCount);
[[nodiscard]] HResult cnpGetValue(const std::uint8_t* elements, std::uint8_t fromType,
                                  std::uint8_t toType, void* buffer, std::uint32_t n);
[[nodiscard]] HResult cnpGetDataValueForSetPrm(const std::uint8_t* packet, cnpParseState* state,
                                               HVariant* variant);

// Takes the next parameter as a text: a string parameter (count 0 gives "").
[[nodiscard]] HResult cnpGetString(const std::uint8_t* packet, cnpParseState* state, const char** text);
// Takes the next parameter as one u32 (any integer type with count 1).
[[nodiscard]] HResult cnpGetU32(const std::uint8_t* packet, cnpParseState* state, std::uint32_t* value);

// cnpGetCommand (0x11) + command check + cnpBeginParse + size check.
[[nodiscard]] HResult cnpOpen(const std::uint8_t* packet, std::uint32_t size, std::uint32_t command,
                              cnpParseState* state);

// Maps a packet code to the component codes (see the implementation).
[[nodiscard]] HResult cnpToComponentResult(HResult result);

// ---- messages of groups 02, 03, 04 -----------------------------------------
// Common shape: u32 result, u32 value, strings (target name first), extras.

// Event request/response: u32 result, u32 id, string name, string args.
[[nodiscard]] HResult cnpBuildEvent(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                    std::uint32_t command, std::uint32_t result, std::uint32_t id,
                                    const char* name, const char* args);
struct cnpEventMsg {
  std::uint32_t result = 0;
  std::uint32_t id = 0;
  const char* name = "";
  const char* args = "";
};
[[nodiscard]] HResult cnpParseEvent(const std::uint8_t* packet, std::uint32_t size, std::uint32_t command,
                                    cnpEventMsg* out);

// File transfer messages. Every one carries result, origin, name, file;
// SendFile request adds u32 size; FileData request adds u32 offset, u8 block,
// u16 last; FileData response adds u32 offset, u32 written.
struct cnpFileMsg {
  std::uint32_t result = 0;
  std::uint32_t origin = 0;
  const char* name = "";
  const char* file = "";
  std::uint32_t size = 0;      // SendFile request
  std::uint32_t offset = 0;    // FileData
  const std::uint8_t* block = nullptr;  // FileData request
  std::uint32_t blockSize = 0;
  std::uint16_t last = 0;
  std::uint32_t written = 0;   // FileData response
};
[[nodiscard]] HResult cnpBuildFileMsg(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                      std::uint32_t command, const cnpFileMsg& msg);
[[nodiscard]] HResult cnpParseFileMsg(const std::uint8_t* packet, std::uint32_t size, std::uint32_t command,
                                      cnpFileMsg* out);

// Directory sync messages: u32 result, u32 value, string folder.
struct cnpDirSyncMsg {
  std::uint32_t result = 0;
  std::uint32_t value = 0;
  const char* folder = "";
};
[[nodiscard]] HResult cnpBuildDirSyncMsg(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                                         std::uint32_t command, const cnpDirSyncMsg& msg);
[[nodiscard]] HResult cnpParseDirSyncMsg(const std::uint8_t* packet, std::uint32_t size,
                                         std::uint32_t command, cnpDirSyncMsg* out);

}  // namespace ComControl
