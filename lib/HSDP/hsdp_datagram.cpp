/*
 * Builds, checks and decodes discovery datagrams, and packs and splits the length-prefixed texts
 * of their data block. A datagram has 30 fixed bytes, a name length byte, the name, a two-byte
 * data length and the data, with numbers big-endian. decodeDatagram() reads nothing until
 * validateDatagram() has accepted the lengths, and what buildDatagram() writes follows the same
 * layout. The functions keep no state; callers own the buffers.
 */
#include "hsdp_datagram.h"

#include <cstring>

namespace HSDP {

namespace {

constexpr std::uint8_t kHsdpMagic[4] = {'H', 'S', 'D', 'P'};

std::uint32_t hsdpRead16(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 8) | p[1];
}

}  // namespace

HResult buildDatagram(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* length, std::uint8_t flags,
                      const VSockIpAddress& local, const std::uint8_t mac[6], const char* name,
                      std::uint32_t nameLength, const std::uint8_t* data, std::uint32_t dataLength)
{
    if (buffer == nullptr || length == nullptr || mac == nullptr || name == nullptr || nameLength == 0 ||
        nameLength > HSDP_MAX_NAME || dataLength > HSDP_MAX_DATA || (dataLength > 0 && data == nullptr)) {
        return HSDP_E_ARGUMENT;
    }
    // 33 is the 31 bytes ahead of the name plus the two data length bytes. A 4-byte name with 10
    // data bytes gives 47.
    const std::uint32_t total = 33 + nameLength + dataLength;
    if (total > capacity || total > HSDP_MAX_DATAGRAM) {
        return HSDP_E_ARGUMENT;
    }
    // Clears the address bytes 12 to 23 that an IPv4 address leaves unused, so no old buffer
    // content is sent.
    std::memset(buffer, 0, total);
    std::memcpy(buffer, kHsdpMagic, 4);
    // L counts what follows its own field, which ends at byte 6: 47 bytes in total give 41.
    const std::uint32_t l = nameLength + dataLength + 27;
    buffer[4] = static_cast<std::uint8_t>(l >> 8);
    buffer[5] = static_cast<std::uint8_t>(l);
    buffer[6] = flags;
    const bool v4 = local.family == 4;
    buffer[7] = v4 ? 4 : 6;
    std::memcpy(buffer + 8, local.address, v4 ? 4 : 16);
    std::memcpy(buffer + 24, mac, 6);
    buffer[30] = static_cast<std::uint8_t>(nameLength);
    std::memcpy(buffer + 31, name, nameLength);
    buffer[31 + nameLength] = static_cast<std::uint8_t>(dataLength >> 8);
    buffer[32 + nameLength] = static_cast<std::uint8_t>(dataLength);
    if (dataLength > 0) {
        std::memcpy(buffer + 33 + nameLength, data, dataLength);
    }
    *length = total;
    return 0;
}

// The order matters: each check bounds the bytes that the next one reads.
HResult validateDatagram(const std::uint8_t* data, std::uint32_t size)
{
    if (data == nullptr || size < HSDP_MIN_DATAGRAM) {
        return HSDP_E_INVALID;
    }
    if (std::memcmp(data, kHsdpMagic, 4) != 0) {
        return HSDP_E_INVALID;
    }
    const std::uint32_t l = hsdpRead16(data + 4);
    if (l < HSDP_MIN_L || l > HSDP_MAX_L) {
        return HSDP_E_INVALID;
    }
    // Only too few bytes are refused; bytes beyond L + 6 are tolerated and not looked at.
    if (size < l + 6) {
        return HSDP_E_INVALID;
    }
    const std::uint32_t n = data[30];
    if (n == 0) {
        return HSDP_E_INVALID;
    }
    if (n + 33 > l + 6) {
        return HSDP_E_INVALID;
    }
    // n + 33 <= l + 6 <= size, so both length bytes lie inside the datagram.
    const std::uint32_t d = hsdpRead16(data + 31 + n);
    if (d > HSDP_MAX_DATA) {
        return HSDP_E_INVALID;
    }
    // The lengths must add up exactly. With L = 41 and a 4-byte name, only a data length of 10
    // passes.
    if (n + d + 33 != l + 6) {
        return HSDP_E_INVALID;
    }
    return 0;
}

// On failure out is left untouched.
HResult decodeDatagram(const std::uint8_t* data, std::uint32_t size, const VSockIpAddress& receiving,
                       const VSockIpAddress& source, HsdpServiceDescription* out)
{
    if (out == nullptr || hlib_failed(validateDatagram(data, size))) {
        return HSDP_E_INVALID;
    }
    const std::uint8_t flags = data[6];
    out->type = (flags & HSDP_FLAG_RESPONDER) != 0 ? HSDP_TYPE_RESPONDER : HSDP_TYPE_PERIODIC;
    // Flags 0x95 give 1 here and 5 below; bit 7 is in neither, but rawFlags keeps the whole byte.
    out->flagsHigh = static_cast<std::uint8_t>((flags >> 4) & 0x07);
    out->flagsLow = static_cast<std::uint8_t>(flags & 0x0F);
    out->address = VSockIpAddress();
    if (data[7] == 6) {
        out->address.family = 6;
        std::memcpy(out->address.address, data + 8, 16);
    } else {
        // Any family byte other than 6 is taken as IPv4; rawFamily keeps the byte as received.
        out->address.family = 4;
        std::memcpy(out->address.address, data + 8, 4);
    }
    std::memcpy(out->mac, data + 24, 6);
    const std::uint32_t n = data[30];
    out->nameLength = static_cast<std::uint8_t>(n);
    // Wipes what an earlier decode may have left when out is reused.
    std::memset(out->name, 0, sizeof(out->name));
    std::memcpy(out->name, data + 31, n);
    const std::uint32_t d = hsdpRead16(data + 31 + n);
    out->dataLength = static_cast<std::uint16_t>(d);
    std::memset(out->data, 0, sizeof(out->data));
    if (d > 0) {
        std::memcpy(out->data, data + 33 + n, d);
    }
    out->receivingAddress = receiving;
    out->sourceAddress = source;
    std::memcpy(out->magic, data, 4);
    out->rawFlags = flags;
    out->rawFamily = data[7];
    return 0;
}

// Returns the number of complete texts, which can exceed max; a null out just counts. The texts
// point into data and have no terminator. The bytes 2, A, B, 0, 5, C give two texts, AB and an
// empty one; the third is cut off.
std::uint32_t splitDataTexts(const std::uint8_t* data, std::uint32_t size, HsdpText* out, std::uint32_t max)
{
    if (data == nullptr) {
        return 0;
    }
    std::uint32_t count = 0;
    std::uint32_t offset = 0;
    while (offset < size) {
        const std::uint32_t length = data[offset];
        // Summed in 64 bits so that a large offset cannot wrap round and pass.
        if (static_cast<std::uint64_t>(offset) + 1 + length > size) {
            break;  // cut off by the end of the block
        }
        if (out != nullptr && count < max) {
            out[count].chars = data + offset + 1;
            out[count].length = length;
        }
        ++count;
        offset += 1 + length;
    }
    return count;
}

// Adds one text behind its length byte and moves offset past it. A null text is stored as an empty
// one, a long one is cut to 255 bytes. If it does not fit, block and offset stay unchanged.
bool appendDataText(std::uint8_t* block, std::uint32_t capacity, std::uint32_t* offset, const char* text)
{
    if (block == nullptr || offset == nullptr) {
        return false;
    }
    std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > 255) {
        length = 255;
    }
    if (static_cast<std::uint64_t>(*offset) + 1 + length > capacity) {
        return false;
    }
    block[*offset] = static_cast<std::uint8_t>(length);
    if (length > 0) {
        std::memcpy(block + *offset + 1, text, length);
    }
    *offset += static_cast<std::uint32_t>(1 + length);
    return true;
}

bool sameAddress(const VSockIpAddress& a, const VSockIpAddress& b)
{
    if (a.family != b.family) {
        return false;
    }
    // For IPv4 the scope and the remaining address bytes are ignored.
    if (a.family == 4) {
        return std::memcmp(a.address, b.address, 4) == 0;
    }
    if (a.family == 6) {
        return std::memcmp(a.address, b.address, 16) == 0 && a.scopeId == b.scopeId;
    }
    return std::memcmp(a.address, b.address, 16) == 0 && a.scopeId == b.scopeId;
}

VSockIpAddress directedBroadcast(const VSockIpAddress& local, const VSockIpAddress& netmask)
{
    VSockIpAddress result = local;
    for (int i = 0; i < 4; ++i) {
        result.address[i] = static_cast<std::uint8_t>(local.address[i] | ~netmask.address[i]);
    }
    return result;
}

}  // namespace HSDP
