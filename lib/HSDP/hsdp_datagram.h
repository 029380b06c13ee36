#pragma once

#include "hlib_result.h"
#include "vsock.h"

#include <cstdint>

// The discovery datagram: one UDP datagram per announced service, magic
// "HSDP", multi-byte numbers big-endian, 33 + n + d bytes:
//
//   0  4  "HSDP"
//   4  2  L = 27 + n + d (bytes after this field)
//   6  1  flags: bit 7 responder (reply only); bits 4-6 and 0-3 passed through
//   7  1  address family 4 or 6 (anything but 6 reads as IPv4)
//   8 16  the sender's address for the service (IPv4: 4 bytes, then zeros)
//  24  6  the sender's MAC
//  30  1  name length n, 1..255
//  31  n  service name, no terminator
//  31+n 2 data length d, 0..1024
//  33+n d data
//
// The data block of this system's services holds texts, each a length byte
// and that many characters: manufacturer, model and device name.
//
// Every function here is pure and works on the caller's buffers; nothing is
// read past the length it is given.
namespace HSDP {

constexpr std::uint16_t HSDP_PORT = 54330;
constexpr std::uint32_t HSDP_MAX_DATAGRAM = 1480;   // buffer size; longer datagrams are refused
constexpr std::uint32_t HSDP_MIN_DATAGRAM = 34;
constexpr std::uint32_t HSDP_MAX_NAME = 255;
constexpr std::uint32_t HSDP_MAX_DATA = 1024;
constexpr std::uint32_t HSDP_MIN_L = 28;
constexpr std::uint32_t HSDP_MAX_L = 1306;
constexpr std::uint8_t HSDP_FLAG_RESPONDER = 0x80;

// Type of a discovered service: from a responder's reply or from a periodic
// sender (seeker or peer).
constexpr std::uint8_t HSDP_TYPE_RESPONDER = 1;
constexpr std::uint8_t HSDP_TYPE_PERIODIC = 2;

constexpr HResult HSDP_E_INVALID = 0x80000000u;  // not a valid datagram
constexpr HResult HSDP_E_ARGUMENT = 0x80000002u; // missing or oversized input

// What a datagram says about one service, as the engine keeps it.
struct HsdpServiceDescription {
    std::uint8_t type = 0;        // HSDP_TYPE_*
    std::uint8_t flagsHigh = 0;   // flags bits 4-6
    std::uint8_t flagsLow = 0;    // flags bits 0-3
    VSockIpAddress address;       // announced address
    std::uint8_t mac[6] = {};
    std::uint8_t nameLength = 0;
    char name[HSDP_MAX_NAME] = {};
    std::uint16_t dataLength = 0;
    std::uint8_t data[HSDP_MAX_DATA] = {};
    VSockIpAddress receivingAddress;  // local address of the network that received it
    VSockIpAddress sourceAddress;     // the datagram's source
    std::uint8_t magic[4] = {};
    std::uint8_t rawFlags = 0;
    std::uint8_t rawFamily = 0;
};

// Builds a datagram into buffer (capacity bytes) and writes its length.
// HSDP_E_ARGUMENT for a null pointer, a name of length 0, data longer than
// 1024 bytes or a datagram that does not fit the capacity or 1480 bytes.
// The family byte is 4 for a family-4 address and 6 otherwise.
[[nodiscard]] HResult buildDatagram(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* length,
                                    std::uint8_t flags, const VSockIpAddress& local, const std::uint8_t mac[6],
                                    const char* name, std::uint32_t nameLength, const std::uint8_t* data,
                                    std::uint32_t dataLength);

// 0 when the size bytes at data hold a valid datagram, else HSDP_E_INVALID.
// Bytes after the first L + 6 are ignored.
[[nodiscard]] HResult validateDatagram(const std::uint8_t* data, std::uint32_t size);

// Validates, then decodes into out with the receiving and source addresses.
// HSDP_E_INVALID (out untouched) when the datagram is not valid.
[[nodiscard]] HResult decodeDatagram(const std::uint8_t* data, std::uint32_t size,
                                     const VSockIpAddress& receiving, const VSockIpAddress& source,
                                     HsdpServiceDescription* out);

// One text of a data block: points into the block.
struct HsdpText {
    const std::uint8_t* chars = nullptr;
    std::uint32_t length = 0;
};

// Splits a data block into its complete texts (a text cut off by the end of
// the block is dropped), writing at most max of them; answers how many
// complete texts the block holds, counting those beyond max.
std::uint32_t splitDataTexts(const std::uint8_t* data, std::uint32_t size, HsdpText* out, std::uint32_t max);

// Appends one text (length byte, at most 255 characters) at *offset of a
// block of capacity bytes; false when it does not fit (nothing written).
bool appendDataText(std::uint8_t* block, std::uint32_t capacity, std::uint32_t* offset, const char* text);

// Address records are equal when the families are equal and, for family
// 4, the 4 address bytes; for family 6, the 16 bytes and the scope; for any
// other family, every byte after the family.
bool sameAddress(const VSockIpAddress& a, const VSockIpAddress& b);

// The IPv4 directed broadcast address of a subnet: the local address with
// every bit set that the netmask clears.
VSockIpAddress directedBroadcast(const VSockIpAddress& local, const VSockIpAddress& netmask);

}  // namespace HSDP
