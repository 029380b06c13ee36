/*
 * Fills, copies, packs and XORs byte runs in buffers the caller owns, keeping no state between
 * calls. Arguments are checked before the first byte is touched, so a refused call leaves the
 * destination as it was. The copying functions differ in how they treat text that is too long and
 * in what they put after it. Integers are assembled byte by byte, so neither the machine's byte
 * order nor the pointer's alignment matters.
 */
#include "fcache_BinaryAccessor.h"

#include "hlib_debug.h"

#include <cstring>

namespace FILECACHE {

HResult fillBytes(void* buffer, std::size_t n, std::uint8_t value) {
    if (buffer == nullptr || n == 0) {
        return FCACHE_E_FAIL;
    }
    std::memset(buffer, value, n);
    return FCACHE_OK;
}

HResult copyText(char* dst, std::size_t dstSize, const char* src, std::size_t srcLength) {
    if (dst == nullptr || dstSize == 0 || src == nullptr || srcLength == 0) {
        return FCACHE_E_FAIL;
    }
    // Room for the zero byte is set aside first: with dstSize 4 and ten source bytes, three are
    // copied and dst[3] ends the text.
    const std::size_t n = srcLength < dstSize - 1 ? srcLength : dstSize - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    return FCACHE_OK;
}

HResult copyBytes(void* dst, std::size_t dstSize, const void* src, std::size_t srcLength) {
    if (dst == nullptr || dstSize == 0 || src == nullptr || srcLength == 0 || srcLength > dstSize) {
        return FCACHE_E_FAIL;
    }
    std::memcpy(dst, src, srcLength);
    std::memset(static_cast<std::uint8_t*>(dst) + srcLength, 0, dstSize - srcLength);
    return FCACHE_OK;
}

HResult setStringField(char* dst, std::size_t count, const char* text) {
    if (dst == nullptr || count == 0) {
        return FCACHE_E_FAIL;
    }
    std::size_t n = 0;
    if (text != nullptr) {
        // The bound is tested before the character, so a text without a terminator is read for at
        // most count bytes.
        while (n < count && text[n] != '\0') {
            ++n;
        }
        std::memcpy(dst, text, n);
    }
    std::memset(dst + n, 0, count - n);
    return FCACHE_OK;
}

std::uint32_t readValue(const void* pointer, int width, bool bigEndian) {
    if (pointer == nullptr) {
        return 0;
    }
    if (width != 1 && width != 2 && width != 4) {
        H_DBGBRK();
        return 0;
    }
    const auto* p = static_cast<const std::uint8_t*>(pointer);
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        // The most significant byte is taken first in either order: bytes 12 34 (hex) give 0x1234
        // big-endian and 0x3412 little-endian.
        const std::uint8_t byte = bigEndian ? p[i] : p[width - 1 - i];
        value = (value << 8) | byte;
    }
    return value;
}

HResult writeValue(void* pointer, int width, std::uint32_t value, bool bigEndian) {
    if (pointer == nullptr) {
        return FCACHE_E_FAIL;
    }
    if (width != 1 && width != 2 && width != 4) {
        H_DBGBRK();
        return FCACHE_OK;
    }
    auto* p = static_cast<std::uint8_t*>(pointer);
    for (int i = 0; i < width; ++i) {
        const auto byte = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
        p[bigEndian ? i : width - 1 - i] = byte;
    }
    return FCACHE_OK;
}

HResult xorBytes(void* buffer, std::size_t n, std::uint8_t value) {
    if (buffer == nullptr || n == 0) {
        return FCACHE_E_FAIL;
    }
    if (value == 0) {
        return FCACHE_OK;
    }
    auto* p = static_cast<std::uint8_t*>(buffer);
    // 32 bytes at a time (as eight 32-bit words), then byte by byte.
    const std::uint32_t word = value * 0x01010101u;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (std::size_t k = 0; k < 32; k += 4) {
            std::uint32_t w;
            // Going through memcpy allows a buffer at any alignment; word repeats value in all
            // four bytes, so byte order plays no part.
            std::memcpy(&w, p + i + k, 4);
            w ^= word;
            std::memcpy(p + i + k, &w, 4);
        }
    }
    for (; i < n; ++i) {
        p[i] = static_cast<std::uint8_t>(p[i] ^ value);
    }
    return FCACHE_OK;
}

}  // namespace FILECACHE
