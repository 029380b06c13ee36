#include "mms_path.h"

#include "hlib_heap.h"

#include <cmath>
#include <cstring>

namespace MMS {

void* mmsAlloc(std::size_t size)
{
    if (size == 0 || size > HLIB_HEAP_MAX_SIZE) {
        return nullptr;
    }
    return hlib_malloc(0, "MMS Wrap", static_cast<std::uint32_t>(size));
}

void mmsFree(void* block)
{
    if (block != nullptr) {
        (void)hlib_free(block);
    }
}

const TaskKeyRecord* nextTaskKey(NotifyInfo* notice)
{
    if (notice == nullptr || notice->base == nullptr || notice->offset == 0) {
        return nullptr;
    }
    const auto* record = reinterpret_cast<const TaskKeyRecord*>(static_cast<const std::uint8_t*>(notice->base) +
                                                                 notice->offset);
    notice->offset = record->next;
    return record;
}

HResult splitRootFromPath(const char* path, std::uint32_t maxLen, const char** rootName, std::uint32_t* rootLen,
                          const char** rest, std::uint32_t* restLen)
{
    if (rootName == nullptr || rootLen == nullptr || rest == nullptr || restLen == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *rootName = nullptr;
    *rootLen = 0;
    *rest = nullptr;
    *restLen = 0;
    if (maxLen == 0) {
        return MMS_OK;
    }
    if (path == nullptr) {
        return MMS_E_NOTFOUND;
    }
    std::uint32_t len = 0;
    while (len < maxLen && path[len] != '\0') {
        ++len;
    }
    if (len == 0) {
        return MMS_OK;
    }
    if (path[0] != '/') {
        *rest = path;
        *restLen = len;
        return MMS_OK;
    }
    std::uint32_t pos = 0;
    while (pos < len && path[pos] == '/') {
        ++pos;
    }
    const std::uint32_t nameStart = pos;
    while (pos < len && path[pos] != '/') {
        ++pos;
    }
    if (pos > nameStart) {
        *rootName = path + nameStart;
        *rootLen = pos - nameStart;
    }
    while (pos < len && path[pos] == '/') {
        ++pos;
    }
    if (pos < len) {
        *rest = path + pos;
        *restLen = len - pos;
    }
    return MMS_OK;
}

HResult splitPathElement(const char* text, std::uint32_t len, std::uint32_t* elementLen, std::uint32_t* consumed)
{
    if (text == nullptr || elementLen == nullptr || consumed == nullptr || len == 0) {
        return MMS_E_ARGUMENT;
    }
    std::uint32_t pos = 0;
    while (pos < len && text[pos] != '/' && text[pos] != '\0') {
        ++pos;
    }
    *elementLen = pos;
    if (pos < len && text[pos] == '/') {
        while (pos < len && text[pos] == '/') {
            ++pos;
        }
        *consumed = pos;
    } else {
        *consumed = len;
    }
    return MMS_OK;
}

std::uint32_t nameLength(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    std::uint32_t n = 0;
    while (n < NAME_SIZE && name[n] != '\0') {
        ++n;
    }
    return n;
}

bool nameEquals(const char* stored24, const char* element, std::uint32_t elementLen)
{
    if (stored24 == nullptr || element == nullptr) {
        return false;
    }
    if (elementLen == 0 || elementLen >= NAME_SIZE) {
        return elementLen == 0 && stored24[0] == '\0';
    }
    // Same bytes over the element's length and the stored name ends there.
    return stored24[0] == element[0] && stored24[elementLen] == '\0' &&
           std::memcmp(stored24, element, elementLen) == 0;
}

HResult appendPathElement(char* buffer, std::uint32_t bufferSize, const char* name, bool leadingSlash)
{
    if (buffer == nullptr || name == nullptr || bufferSize == 0) {
        return MMS_E_ARGUMENT;
    }
    const std::uint32_t current = static_cast<std::uint32_t>(strnlen(buffer, bufferSize));
    const std::uint32_t nameLen = nameLength(name);
    const bool slash = current != 0 || leadingSlash;
    const std::uint64_t needed = std::uint64_t(current) + (slash ? 1 : 0) + nameLen + 1;
    if (needed > bufferSize) {
        return MMS_E_ARGUMENT;
    }
    std::uint32_t pos = current;
    if (slash) {
        buffer[pos++] = '/';
    }
    std::memcpy(buffer + pos, name, nameLen);
    return MMS_OK;
}

std::uint32_t addPathElementLength(std::uint32_t length, const char* name, bool leadingSlash)
{
    const std::uint32_t nameLen = nameLength(name);
    if (length != 0) {
        return length + 1 + nameLen;
    }
    return (leadingSlash ? 1 : 0) + nameLen;
}

HResult copyName(char* destination24, const char* name)
{
    if (destination24 == nullptr || name == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const std::uint32_t n = nameLength(name);
    if (n == 0 || n >= NAME_SIZE) {
        return MMS_E_ARGUMENT;
    }
    std::memset(destination24, 0, NAME_SIZE);
    std::memcpy(destination24, name, n);
    return MMS_OK;
}

std::uint32_t countLeadingSeparators(const char* text, std::uint32_t len)
{
    if (text == nullptr) {
        return len;
    }
    std::uint32_t n = 0;
    while (n < len && text[n] == '/') {
        ++n;
    }
    if (n < len && text[n] == '\0') {
        return len;
    }
    return n;
}

HResult nextIndexInRange(std::uint32_t* current, const std::uint32_t* lower, const std::uint32_t* upper,
                         std::uint32_t count)
{
    if (current == nullptr || lower == nullptr || upper == nullptr || count == 0) {
        return MMS_E_ARGUMENT;
    }
    for (std::uint32_t i = count; i-- > 0;) {
        if (upper[i] < lower[i]) {
            return MMS_E_ARGUMENT;
        }
        if (current[i] < lower[i] || current[i] > upper[i]) {
            return MMS_E_NOTFOUND;
        }
        if (current[i] < upper[i]) {
            ++current[i];
            return MMS_OK;
        }
        current[i] = lower[i];
    }
    return MMS_R_WALKED;
}

HResult setFlagBit(std::uint8_t* bitmap, std::uint64_t position, bool value)
{
    if (bitmap == nullptr) {
        return 0;
    }
    std::uint8_t& byte = bitmap[position / 8];
    const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (position % 8));
    if (value) {
        byte = static_cast<std::uint8_t>(byte | mask);
        return MMS_R_CHANGED;
    }
    const bool was = (byte & mask) != 0;
    byte = static_cast<std::uint8_t>(byte & ~mask);
    return was ? MMS_R_CHANGED : 0;
}

HResult setFlagBits(std::uint8_t* bitmap, std::uint64_t first, std::uint64_t count, bool value)
{
    if (bitmap == nullptr) {
        return 0;
    }
    if (count == 0) {
        return MMS_R_CHANGED;
    }
    // Whole bytes at once; the byte the run starts in and the one it ends in
    // with one mask each (bit 7 is the lowest position of a byte).
    const std::uint64_t last = first + count - 1;
    const std::uint64_t firstByte = first / 8;
    const std::uint64_t lastByte = last / 8;
    const auto head = static_cast<std::uint8_t>(0xFFu >> (first % 8));
    const auto tail = static_cast<std::uint8_t>(0xFFu << (7 - last % 8));
    const auto apply = [bitmap, value](std::uint64_t byte, std::uint8_t mask) {
        bitmap[byte] = static_cast<std::uint8_t>(value ? (bitmap[byte] | mask) : (bitmap[byte] & ~mask));
    };
    if (firstByte == lastByte) {
        apply(firstByte, static_cast<std::uint8_t>(head & tail));
        return MMS_R_CHANGED;
    }
    apply(firstByte, head);
    if (lastByte > firstByte + 1) {
        std::memset(bitmap + firstByte + 1, value ? 0xFF : 0x00, static_cast<std::size_t>(lastByte - firstByte - 1));
    }
    apply(lastByte, tail);
    return MMS_R_CHANGED;
}

bool testFlagBit(const std::uint8_t* bitmap, std::uint64_t position)
{
    if (bitmap == nullptr) {
        return false;
    }
    return (bitmap[position / 8] & (0x80u >> (position % 8))) != 0;
}

std::uint64_t findNextFlag(const std::uint8_t* bitmap, std::uint64_t position, std::uint64_t end)
{
    if (bitmap == nullptr) {
        return end;
    }
    std::uint64_t pos = position;
    // The bits before the next byte boundary one by one, then eight bytes at
    // a time (a walk over a root's cleared flags is the common case), then
    // the last bytes.
    for (; pos < end && (pos % 8) != 0; ++pos) {
        if (testFlagBit(bitmap, pos)) {
            return pos;
        }
    }
    for (; pos + 64 <= end; pos += 64) {
        std::uint64_t word = 0;
        std::memcpy(&word, bitmap + pos / 8, sizeof word);
        if (word != 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            word = __builtin_bswap64(word);
#endif
            return pos + static_cast<std::uint64_t>(__builtin_clzll(word));
        }
    }
    for (; pos < end; pos += 8) {
        const unsigned byte = bitmap[pos / 8];
        if (byte != 0) {
            const std::uint64_t found = pos + static_cast<std::uint64_t>(__builtin_clz(byte) - 24);
            return found < end ? found : end;
        }
    }
    return end;
}

bool testFlagRange(const std::uint8_t* bitmap, std::uint64_t first, std::uint64_t count)
{
    return findNextFlag(bitmap, first, first + count) < first + count;
}

HResult swapBytes(void* bytes, std::uint32_t width)
{
    if (bytes == nullptr || (width != 2 && width != 4 && width != 8)) {
        return 0;
    }
    auto* b = static_cast<std::uint8_t*>(bytes);
    for (std::uint32_t i = 0; i < width / 2; ++i) {
        const std::uint8_t t = b[i];
        b[i] = b[width - 1 - i];
        b[width - 1 - i] = t;
    }
    return 0;
}

std::uint32_t typeFromClass(std::uint32_t cls, std::uint32_t size)
{
    switch (cls) {
    case 0:
        return TYPE_STRING;
    case 1:
        return size == 1 ? TYPE_INT8 : size == 2 ? TYPE_INT16 : size == 4 ? TYPE_INT32 : TYPE_NONE;
    case 2:
        return size == 0 ? TYPE_BIT : size == 2 ? TYPE_UINT16 : size == 4 ? TYPE_UINT32 : TYPE_UINT8;
    case 3:
        return size == 4 ? TYPE_REAL : TYPE_NONE;
    default:
        return TYPE_NONE;
    }
}

std::uint8_t classFromType(std::uint32_t type)
{
    switch (type) {
    case TYPE_INT8:
    case TYPE_INT16:
    case TYPE_INT32:
        return 1;
    case TYPE_UINT8:
    case TYPE_UINT16:
    case TYPE_UINT32:
    case TYPE_BIT:
        return 2;
    case TYPE_REAL:
        return 3;
    default:
        return 0;
    }
}

bool isKnownType(std::uint32_t type)
{
    switch (type) {
    case TYPE_INT8:
    case TYPE_INT16:
    case TYPE_INT32:
    case TYPE_UINT8:
    case TYPE_UINT16:
    case TYPE_UINT32:
    case TYPE_BIT:
    case TYPE_STRING:
    case TYPE_REAL:
        return true;
    default:
        return false;
    }
}

HResult readValue(HVariant* value, const std::uint8_t* bytes, std::uint32_t bitOffset, std::uint32_t type,
                  std::uint32_t size)
{
    if (value == nullptr || bytes == nullptr) {
        return MMS_E_ARGUMENT;
    }
    HResult r = HLIB_VARIANT_OK;
    switch (type) {
    case TYPE_INT8:
        r = value->setInt32(static_cast<std::int8_t>(bytes[0]));
        break;
    case TYPE_INT16: {
        std::int16_t v;
        std::memcpy(&v, bytes, 2);
        r = value->setInt32(v);
        break;
    }
    case TYPE_INT32: {
        std::int32_t v;
        std::memcpy(&v, bytes, 4);
        r = value->setInt32(v);
        break;
    }
    case TYPE_UINT8:
        if (size == 1) {
            r = value->setUInt32(bytes[0]);
        } else {
            r = value->setBinary(bytes, size);
        }
        break;
    case TYPE_UINT16: {
        std::uint16_t v;
        std::memcpy(&v, bytes, 2);
        r = value->setUInt32(v);
        break;
    }
    case TYPE_UINT32: {
        std::uint32_t v;
        std::memcpy(&v, bytes, 4);
        r = value->setUInt32(v);
        break;
    }
    case TYPE_STRING:
        r = value->setString(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
        break;
    case TYPE_REAL: {
        float v;
        std::memcpy(&v, bytes, 4);
        r = value->setFloat(v);
        break;
    }
    case TYPE_BIT:
        value->clear();
        r = value->setInt32((bytes[0] & (1u << (bitOffset & 7))) != 0 ? 1 : 0);
        break;
    default:
        return MMS_E_INTERNAL;
    }
    return hlib_failed(r) ? MMS_E_INTERNAL : MMS_OK;
}

HResult writeValue(std::uint8_t* bytes, std::uint32_t bitOffset, const HVariant& value, std::uint32_t type,
                   std::uint32_t size, std::uint32_t mode)
{
    if (bytes == nullptr || mode > 2) {
        return MMS_E_ARGUMENT;
    }
    if (size > 0 && mode != 0) {
        const std::uint8_t fill = mode == 1 ? static_cast<std::uint8_t>(value.toInt()) : (value.toInt() != 0 ? 0xFF : 0);
        std::memset(bytes, fill, size);
        return MMS_OK;
    }
    if (size == 0 && type == TYPE_BIT) {
        if (mode == 1) {
            return MMS_E_ARGUMENT;
        }
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << (bitOffset & 7));
        if (value.toInt() != 0) {
            bytes[0] = static_cast<std::uint8_t>(bytes[0] | mask);
        } else {
            bytes[0] = static_cast<std::uint8_t>(bytes[0] & ~mask);
        }
        return MMS_OK;
    }
    if ((type == TYPE_UINT8 && (size != 1 || value.getType() == HVariant::Binary))) {
        bool ok = false;
        const std::uint8_t* bin = value.toBinary(&ok);
        const std::uint32_t n = value.getBinarySize();
        if (!ok || bin == nullptr || n > size) {
            return MMS_E_INTERNAL;
        }
        std::memcpy(bytes, bin, n);
        return MMS_OK;
    }
    switch (type) {
    case TYPE_INT8:
    case TYPE_UINT8:
        bytes[0] = static_cast<std::uint8_t>(value.toInt());
        return MMS_OK;
    case TYPE_INT16:
    case TYPE_UINT16: {
        const auto v = static_cast<std::uint16_t>(value.toInt());
        std::memcpy(bytes, &v, 2);
        return MMS_OK;
    }
    case TYPE_INT32:
    case TYPE_UINT32: {
        const auto v = static_cast<std::uint32_t>(value.toInt());
        std::memcpy(bytes, &v, 4);
        return MMS_OK;
    }
    case TYPE_STRING: {
        bool ok = false;
        const char* text = value.toString(&ok);
        const std::uint32_t n = value.getStringSize();
        if (!ok || text == nullptr || n > size) {
            return MMS_E_INTERNAL;
        }
        std::memcpy(bytes, text, n);
        return MMS_OK;
    }
    case TYPE_REAL: {
        const float v = value.toFloat();
        std::memcpy(bytes, &v, 4);
        return MMS_OK;
    }
    default:
        return MMS_E_INTERNAL;
    }
}

float floatRemainder(float a, float b)
{
    return a - std::trunc(a / b) * b;
}

}  // namespace MMS
