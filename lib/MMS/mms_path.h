#pragma once

#include "mms_types.h"

#include <cstdint>

// Name paths, index vectors, flag bitmaps, byte swapping and the conversion of
// one parameter element between raw bytes and HVariant.
namespace MMS {

// Splits "/Root//rest" into the root name and the rest. maxLen 0 gives four
// empty results and 0; a null path with maxLen > 0 gives 0x80000006.
[[nodiscard]] HResult splitRootFromPath(const char* path, std::uint32_t maxLen, const char** rootName,
                                        std::uint32_t* rootLen, const char** rest, std::uint32_t* restLen);

// The first element of text: its length and the offset of the next element.
[[nodiscard]] HResult splitPathElement(const char* text, std::uint32_t len, std::uint32_t* elementLen,
                                       std::uint32_t* consumed);

// Appends one name to the text in a zero-filled buffer (no terminator written).
[[nodiscard]] HResult appendPathElement(char* buffer, std::uint32_t bufferSize, const char* name, bool leadingSlash);
[[nodiscard]] std::uint32_t addPathElementLength(std::uint32_t length, const char* name, bool leadingSlash);

// Copies a name of 1..23 bytes and a NUL into a 24-byte field.
[[nodiscard]] HResult copyName(char* destination24, const char* name);

// Length of a name within 24 bytes; names compare over their whole length.
[[nodiscard]] std::uint32_t nameLength(const char* name);
[[nodiscard]] bool nameEquals(const char* stored24, const char* element, std::uint32_t elementLen);

[[nodiscard]] std::uint32_t countLeadingSeparators(const char* text, std::uint32_t len);

// Steps current through the box lower..upper (inclusive), last position fastest.
// 0 stepped; 8 walked completely (current back at lower); 0x80000002 upper < lower;
// 0x80000006 current outside the box.
[[nodiscard]] HResult nextIndexInRange(std::uint32_t* current, const std::uint32_t* lower,
                                       const std::uint32_t* upper, std::uint32_t count);

// Flag bitmaps, most significant bit first.
HResult setFlagBit(std::uint8_t* bitmap, std::uint64_t position, bool value);
HResult setFlagBits(std::uint8_t* bitmap, std::uint64_t first, std::uint64_t count, bool value);
[[nodiscard]] bool testFlagBit(const std::uint8_t* bitmap, std::uint64_t position);
// True when some flag in [first, first + count) is set.
[[nodiscard]] bool testFlagRange(const std::uint8_t* bitmap, std::uint64_t first, std::uint64_t count);
// Next set flag at or after position, below end; end when none.
[[nodiscard]] std::uint64_t findNextFlag(const std::uint8_t* bitmap, std::uint64_t position, std::uint64_t end);

HResult swapBytes(void* bytes, std::uint32_t width);

// Type code from an image tag's (class, size); 0 when there is none.
[[nodiscard]] std::uint32_t typeFromClass(std::uint32_t cls, std::uint32_t size);
// Image class byte of a type code.
[[nodiscard]] std::uint8_t classFromType(std::uint32_t type);
// Element size of a type code (0 for bits; strings: their own size).
[[nodiscard]] bool isKnownType(std::uint32_t type);

// One element between raw bytes and HVariant. writeValue modes: 0 value,
// 1 fill every byte with the value's low byte, 2 fill with 0xFF / 0x00.
[[nodiscard]] HResult readValue(HVariant* value, const std::uint8_t* bytes, std::uint32_t bitOffset,
                                std::uint32_t type, std::uint32_t size);
[[nodiscard]] HResult writeValue(std::uint8_t* bytes, std::uint32_t bitOffset, const HVariant& value,
                                 std::uint32_t type, std::uint32_t size, std::uint32_t mode);

// a - trunc(a / b) * b
[[nodiscard]] float floatRemainder(float a, float b);

}  // namespace MMS
