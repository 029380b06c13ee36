/*
 * Encodes and decodes the packets of the console link, from single big-endian integers up to whole
 * event, file and directory messages. A builder starts with cnpMakeHeader, appends parameters one
 * after another and ends with cnpSetSize, because the length is known only then. A parser starts
 * with cnpOpen, which checks the header and sets the cursor, then takes the parameters in the
 * order the builder wrote them. Progress is held only in the caller's length or cnpParseState,
 * which each successful step moves forward. The first failing step ends a build or parse and its
 * code goes to the caller.
 */
#include "comctrl_ConsoleNetworkProtocol.h"

#include "hlib_debug.h"
#include "hlib_variant.h"

#include <cstring>

namespace ComControl {

namespace {

// Types that pass have a low nibble of 1, 2 or 4, so later code can use type & 0x0F as an element
// width without checking it again. Strings are left out although their width is 1, because they
// are never converted as numbers.
bool cnpIsNumericType(std::uint8_t type)
{
  switch (type) {
    case CNP_U8: case CNP_U16: case CNP_U32: case CNP_S8: case CNP_S16: case CNP_S32:
      return true;
    default:
      return false;
  }
}

// Looks at the high nibble alone, so 0x21, 0x22 and 0x24 are signed but an undefined type such as
// 0x28 would pass too. Call it only for a type that cnpIsNumericType has accepted.
bool cnpIsSignedType(std::uint8_t type) { return (type & 0xF0) == 0x20; }

}  // namespace

HResult cnpPutBE(std::uint8_t* dst, int width, std::uint32_t value)
{
  if (dst == nullptr || width <= 0 || width > 4) {
    return 0x80000000u;
  }
  // Fills from the last byte backwards, taking the low eight bits each time. Bits that do not fit
  // the width are dropped: 0x123456 with width 2 is stored as 34 56.
  for (int i = width - 1; i >= 0; --i) {
    dst[i] = static_cast<std::uint8_t>(value & 0xFF);
    value >>= 8;
  }
  return 0;
}

// Returns 0 for a bad argument as well as for a stored zero, so the caller must have checked
// pointer and width beforehand.
std::uint32_t cnpGetBE(const std::uint8_t* src, int width)
{
  if (src == nullptr || width <= 0 || width > 4) {
    return 0;
  }
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) {
    v = (v << 8) | src[i];
  }
  return v;
}

std::int32_t cnpGetBESigned(const std::uint8_t* src, int width)
{
  if (src == nullptr || width <= 0 || width > 4) {
    return 0;
  }
  std::uint32_t v = cnpGetBE(src, width);
  // Extends the sign by setting the bits above the value: FF 80 with width 2 reads as 0x0000FF80,
  // is joined with 0xFFFF0000 and gives -128. Width 4 has to stay out of this branch, as it needs
  // no extension and shifting a 32-bit 1 by 32 is undefined.
  if (width < 4 && (src[0] & 0x80) != 0) {
    v |= ~((1u << (8 * width)) - 1u);
  }
  return static_cast<std::int32_t>(v);
}

// Adds in 64 bits so that a large n cannot wrap around and appear to fit. It follows length
// unchecked, so callers test that pointer first.
static HResult cnpCheckRoom(std::uint32_t capacity, const std::uint32_t* length, std::uint64_t n)
{
  return (static_cast<std::uint64_t>(*length) + n > capacity) ? CNP_E_SPACE : 0;
}

HResult cnpPutBytes(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length, const void* data,
                    std::uint32_t n)
{
  // An empty write succeeds before the pointers are looked at, so null data with n 0 is accepted.
  if (n == 0) {
    return 0;
  }
  if (buf == nullptr || length == nullptr || data == nullptr) {
    return CNP_E_ARGUMENT;
  }
  if (cnpCheckRoom(capacity, length, n) != 0) {
    return CNP_E_SPACE;
  }
  std::memcpy(buf + *length, data, n);
  *length += n;
  return 0;
}

// Converts native 16-bit values to big-endian. Room for the whole array is tested before the first
// element, so on CNP_E_SPACE neither the buffer nor the length has changed.
HResult cnpPutWords(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                    const std::uint16_t* data, std::uint32_t n)
{
  if (buf == nullptr || length == nullptr || (data == nullptr && n > 0)) {
    return CNP_E_ARGUMENT;
  }
  if (cnpCheckRoom(capacity, length, std::uint64_t{n} * 2) != 0) {
    return CNP_E_SPACE;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    (void)cnpPutBE(buf + *length, 2, data[i]);
    *length += 2;
  }
  return 0;
}

HResult cnpPutDwords(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                     const std::uint32_t* data, std::uint32_t n)
{
  if (buf == nullptr || length == nullptr || (data == nullptr && n > 0)) {
    return CNP_E_ARGUMENT;
  }
  // n is widened before the multiplication: 0x40000000 elements need 0x100000000 bytes, which
  // would be 0 in 32 bits and pass the check.
  if (cnpCheckRoom(capacity, length, std::uint64_t{n} * 4) != 0) {
    return CNP_E_SPACE;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    (void)cnpPutBE(buf + *length, 4, data[i]);
    *length += 4;
  }
  return 0;
}

// Starts a new packet at buf[0] and sets the length to 9, whatever it was before. paramCount must
// equal the number of parameters added afterwards, since the reader refuses to go past it.
HResult cnpMakeHeader(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length, std::uint32_t command,
                      std::uint8_t paramCount)
{
  if (buf == nullptr || length == nullptr) {
    return CNP_E_ARGUMENT;
  }
  if (capacity < CNP_HEADER_SIZE) {
    return CNP_E_SPACE;
  }
  buf[0] = CNP_VERSION;
  // The length field stays 0 until cnpSetSize fills it. A packet sent without that step is
  // rejected by cnpGetCommand, because 0 + 5 can never equal a size of 9 or more.
  std::memset(buf + 1, 0, 4);
  (void)cnpPutBE(buf + 5, 3, command);
  buf[8] = paramCount;
  *length = CNP_HEADER_SIZE;
  return 0;
}

// Appends type, element count and elements as three separate writes. When a later one fails, the
// length already covers the earlier ones, so the packet must be dropped and not continued.
HResult cnpAddData(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length, std::uint8_t type,
                   const void* data, std::uint32_t count)
{
  if (buf == nullptr || length == nullptr || (!cnpIsNumericType(type) && type != CNP_STRING)) {
    return CNP_E_ARGUMENT;
  }
  HResult r = 0;
  r |= cnpPutBytes(buf, capacity, length, &type, 1);
  std::uint8_t countBytes[4];
  (void)cnpPutBE(countBytes, 4, count);
  if (!hlib_failed(r)) {
    r |= cnpPutBytes(buf, capacity, length, countBytes, 4);
  }
  if (!hlib_failed(r) && count > 0) {
    // The element width picks the writer. The type was checked on entry, so the default case can
    // only be width 4. For widths 2 and 4 data is read as native integers and must be aligned for
    // them; the writers do the byte swapping.
    switch (type & 0x0F) {
      case 1:
        r |= cnpPutBytes(buf, capacity, length, data, count);
        break;
      case 2:
        r |= cnpPutWords(buf, capacity, length, static_cast<const std::uint16_t*>(data), count);
        break;
      default:
        r |= cnpPutDwords(buf, capacity, length, static_cast<const std::uint32_t*>(data), count);
        break;
    }
  }
  return r;
}

HResult cnpSetSize(std::uint8_t* buf, const std::uint32_t* length)
{
  if (buf == nullptr || length == nullptr || *length < 5) {
    return CNP_E_ARGUMENT;
  }
  // The five bytes not counted are the version byte and the length field itself. A packet of 9
  // bytes therefore stores 4.
  return cnpPutBE(buf + 1, 4, *length - 5) == 0 ? 0 : CNP_E_ARGUMENT;
}

// Builds a complete packet without parameters. CNP_MMS_LIST_END becomes 11 00 00 00 04 01 04 01
// 00, nine bytes in all.
HResult cnpMakeCommand(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length, std::uint32_t command)
{
  HResult r = cnpMakeHeader(buf, capacity, length, command, 0);
  if (hlib_failed(r)) {
    return r;
  }
  return cnpSetSize(buf, length);
}

// Takes nine bytes of the buffer: the value 1 is written as 14 00 00 00 01 00 00 00 01, where the
// first 1 is the element count.
HResult cnpAddU32(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length, std::uint32_t value)
{
  return cnpAddData(buf, capacity, length, CNP_U32, &value, 1);
}

HResult cnpAddString(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length, const char* text)
{
  if (text == nullptr) {
    text = "";
  }
  // The count includes the terminator, so "ab" is sent with count 3 and an empty text with count
  // 1. The reader relies on this and checks that the last element is 0.
  const std::size_t n = std::strlen(text) + 1;
  if (n > 0xFFFFFFFFu) {
    return CNP_E_ARGUMENT;
  }
  return cnpAddData(buf, capacity, length, CNP_STRING, text, static_cast<std::uint32_t>(n));
}

// ---- reader ----------------------------------------------------------------

HResult cnpGetCommand(const std::uint8_t* packet, std::uint32_t size, std::uint8_t expectedVersion,
                      std::uint32_t* command, std::uint8_t* version)
{
  if (packet == nullptr || command == nullptr) {
    return CNP_E_ARGUMENT;
  }
  if (size < 1) {
    H_LOG("[E] cnpGetCommand (Error:size)\n");
    return CNP_E_MALFORMED;
  }
  // Stored before the comparison, so a caller learns the packet's version even when it is refused.
  if (version != nullptr) {
    *version = packet[0];
  }
  if (packet[0] != expectedVersion) {
    H_LOG("[E] cnpGetCommand (Error:command version)\n");
    return CNP_E_MALFORMED;
  }
  // The header must be present before the length field can be trusted.
  if (size < CNP_HEADER_SIZE ||
      std::uint64_t{cnpGetBE(packet + 1, 4)} + 5 != std::uint64_t{size}) {
    H_LOG("[E] cnpGetCommand (Error:size)\n");
    return CNP_E_MALFORMED;
  }
  *command = cnpGetBE(packet + 5, 3);
  return 0;
}

HResult cnpBeginParse(const std::uint8_t* packet, cnpParseState* state)
{
  if (packet == nullptr || state == nullptr) {
    return CNP_E_ARGUMENT;
  }
  state->index = 0;
  state->count = packet[8];
  state->position = CNP_HEADER_SIZE;
  // Computed in 64 bits and then limited to 32, since a length field of 0xFFFFFFFF plus 5 would
  // wrap to 4. Nothing here compares it with the real buffer; cnpOpen gets that from
  // cnpGetCommand.
  const std::uint64_t size = std::uint64_t{cnpGetBE(packet + 1, 4)} + 5;
  state->size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
  return 0;
}

// Hands out the next parameter in place, without converting it; elements wider than a byte are
// still big-endian. All checks come before the cursor moves, so after a failure the same parameter
// can be read again. Without stringOnly the caller gets no word of the type and has to look at it
// itself.
HResult cnpGetDataPtr(const std::uint8_t* packet, cnpParseState* state, bool stringOnly,
                      const std::uint8_t** pointer, std::uint32_t* count)
{
  if (packet == nullptr || state == nullptr || pointer == nullptr) {
    return CNP_E_ARGUMENT;
  }
  if (state->index >= state->count) {
    H_LOG("[E] cnpGetDataPtr (Error:parse 0)\n");
    return CNP_E_MALFORMED;
  }
  if (std::uint64_t{state->position} + CNP_PARAM_HEADER_SIZE > state->size) {
    H_LOG("[E] cnpGetDataPtr (Error:parse 1)\n");
    return CNP_E_MALFORMED;
  }
  const std::uint8_t type = packet[state->position];
  const std::uint32_t n = cnpGetBE(packet + state->position + 1, 4);
  // The product is formed in 64 bits so that a huge count cannot wrap past the bounds check. Three
  // U16 elements at position 9 end at 9 + 5 + 6 = 20, which passes for a packet of 20 bytes and
  // fails for 19.
  const std::uint64_t bytes = std::uint64_t{n} * (type & 0x0F);
  const std::uint64_t end = std::uint64_t{state->position} + CNP_PARAM_HEADER_SIZE + bytes;
  if (end > state->size) {
    H_LOG("[E] cnpGetDataPtr (Error:parse 2)\n");
    return CNP_E_MALFORMED;
  }
  const std::uint8_t* elements = packet + state->position + CNP_PARAM_HEADER_SIZE;
  // Guarantees that a non-empty string ends inside the packet, so callers can use it as a C string
  // without copying. An earlier NUL is allowed and simply shortens the text they see.
  if (type == CNP_STRING && n > 0 && elements[n - 1] != 0) {
    H_LOG("[E] cnpGetDataPtr (Error:parse 3)\n");
    return CNP_E_MALFORMED;
  }
  if (stringOnly && type != CNP_STRING) {
    H_LOG("[E] cnpGetDataPtr (Error:parse 4)\n");
    return CNP_E_MALFORMED;
  }
  *pointer = n == 0 ? nullptr : elements;
  if (count != nullptr) {
    *count = n;
  }
  state->position = static_cast<std::uint32_t>(end);
  state->index++;
  return 0;
}

// Converts n big-endian elements to native integers of another width. The buffer must hold n times
// the target width in bytes. Both types are checked even when n is 0.
HResult cnpGetValue(const std::uint8_t* elements, std::uint8_t fromType, std::uint8_t toType, void* buffer,
                    std::uint32_t n)
{
  if (fromType == CNP_STRING) {
    H_LOG("[E] cnpGetValue (Error:Parameter FromType String)!!!!!!!!!!\n");
    return CNP_E_MALFORMED;
  }
  if (!cnpIsNumericType(fromType)) {
    H_LOG("[E] cnpGetValue (Error:Parameter FromType Unknown)!!!!!!!!!!\n");
    return CNP_E_MALFORMED;
  }
  if (toType == CNP_STRING) {
    H_LOG("[E] cnpGetValue (Error:Parameter ToType String)!!!!!!!!!!\n");
    return CNP_E_MALFORMED;
  }
  if (!cnpIsNumericType(toType)) {
    H_LOG("[E] cnpGetValue (Error:Parameter ToType Unknown)!!!!!!!!!!\n");
    return CNP_E_MALFORMED;
  }
  if (n == 0) {
    return 0;
  }
  if (elements == nullptr || buffer == nullptr) {
    return CNP_E_ARGUMENT;
  }
  const int fromSize = fromType & 0x0F;
  const int toSize = toType & 0x0F;
  const bool fromSigned = cnpIsSignedType(fromType);
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* src = elements + std::size_t{i} * fromSize;
    // Each value goes through 32 bits, with the sign extended for signed sources. An S8 of FF
    // becomes 0xFFFFFFFF and is stored as FFFF in a 16-bit target, still -1. Narrowing keeps the
    // low bits without an error: 0x12345 becomes 0x2345. Whether the target type is signed makes
    // no difference to the bits.
    const std::uint32_t v = fromSigned ? static_cast<std::uint32_t>(cnpGetBESigned(src, fromSize))
                                       : cnpGetBE(src, fromSize);
    switch (toSize) {
      case 1: {
        const auto b = static_cast<std::uint8_t>(v);
        // Copied bytewise because the caller's buffer arrives as void* and may not be aligned for
        // the target type.
        std::memcpy(out + i, &b, 1);
        break;
      }
      case 2: {
        const auto w = static_cast<std::uint16_t>(v);
        std::memcpy(out + std::size_t{i} * 2, &w, 2);
        break;
      }
      default:
        std::memcpy(out + std::size_t{i} * 4, &v, 4);
        break;
    }
  }
  return 0;
}

// Takes the next parameter as numbers of the caller's type, whatever integer type was sent.
// maxCount is the room in the buffer, counted in elements; fewer are accepted, and the buffer
// elements beyond them stay untouched.
HResult cnpGetDataValue(const std::uint8_t* packet, cnpParseState* state, std::uint8_t toType, void* buffer,
                        std::uint32_t maxCount)
{
  if (toType == CNP_STRING) {
    return CNP_E_ARGUMENT;
  }
  if (packet == nullptr || state == nullptr) {
    return CNP_E_ARGUMENT;
  }
  if (state->index >= state->count) {
    H_LOG("[E] cnpGetDataValue -> Parse Error "
          "\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x90\x94(%d) "
          "\x8c\xbb\x8d\xdd\x82\xcc\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x88\xca\x92\x75(%d)\n",
          static_cast<int>(state->count), static_cast<int>(state->index));
    return CNP_E_MALFORMED;
  }
  if (std::uint64_t{state->position} + CNP_PARAM_HEADER_SIZE > state->size) {
    H_LOG("[E] cnpGetDataValue -> Parse Error "
          "\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe9\x82\xc6\x8e\x76\x82\xed\x82\xea\x82\xe9\x88\xca\x92\x75(%d) "
          "\x83\x6f\x83\x62\x83\x74\x83\x40\x83\x54\x83\x43\x83\x59(%d)\n",
          static_cast<int>(state->position + CNP_PARAM_HEADER_SIZE), static_cast<int>(state->size));
    return CNP_E_MALFORMED;
  }
  const std::uint8_t type = packet[state->position];
  const std::uint32_t n = cnpGetBE(packet + state->position + 1, 4);
  const std::uint64_t end =
      std::uint64_t{state->position} + CNP_PARAM_HEADER_SIZE + std::uint64_t{n} * (type & 0x0F);
  if (end > state->size) {
    H_LOG("[E] cnpGetDataValue (Error:\x91\x7a\x92\xe8\x83\x54\x83\x43\x83\x59(%d),"
          "\x8e\xc0\x83\x54\x83\x43\x83\x59(%d))\n",
          static_cast<int>(end > 0x7FFFFFFF ? 0x7FFFFFFF : end), static_cast<int>(state->size));
    return CNP_E_MALFORMED;
  }
  // Tested before anything is copied, as this is what keeps the conversion inside the caller's
  // buffer. The cursor has not moved yet.
  if (n > maxCount) {
    H_LOG("[E] cnpGetDataValue (Parse Error 3)\n");
    return CNP_E_MALFORMED;
  }
  const std::uint8_t* elements = packet + state->position + CNP_PARAM_HEADER_SIZE;
  // The cursor moves before the conversion, so a parameter refused for its type has been consumed,
  // unlike one refused by the checks above. The cast loses nothing, because end is at most the
  // 32-bit size.
  state->position = static_cast<std::uint32_t>(end);
  state->index++;
  // An empty parameter succeeds without touching the buffer and without a check of its type, so
  // callers should preset their variables.
  if (n == 0) {
    return 0;
  }
  return cnpGetValue(elements, type, toType, buffer, n);
}

// Takes one parameter into a variant and lets the packet's type choose the kind: text, signed or
// unsigned 32-bit. Numbers of 8 and 16 bits are widened, so an S8 of FE arrives as -2 and a U8 of
// FE as 254.
HResult cnpGetDataValueForSetPrm(const std::uint8_t* packet, cnpParseState* state, HVariant* variant)
{
  if (packet == nullptr || state == nullptr || variant == nullptr) {
    return CNP_E_ARGUMENT;
  }
  if (state->index >= state->count) {
    H_LOG("[E] cnpGetDataValueForSetPrm (Error:parse 0)\n");
    return CNP_E_MALFORMED;
  }
  if (std::uint64_t{state->position} + CNP_PARAM_HEADER_SIZE > state->size) {
    H_LOG("[E] cnpGetDataValueForSetPrm (Error:parse 1)\n");
    return CNP_E_MALFORMED;
  }
  const std::uint8_t type = packet[state->position];
  if (type == CNP_STRING) {
    const std::uint8_t* p = nullptr;
    std::uint32_t n = 0;
    // cnpGetDataPtr does the bounds and terminator checks and moves the cursor, so a failure of
    // setString afterwards leaves the string consumed.
    HResult r = cnpGetDataPtr(packet, state, true, &p, &n);
    if (hlib_failed(r)) {
      return r;
    }
    // The limit passed on is the element count, terminator included, cut to what an int can hold.
    const int maxLength = n > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(n);
    if (hlib_failed(variant->setString(p == nullptr ? "" : reinterpret_cast<const char*>(p), maxLength))) {
      return 0x80000000u;
    }
    return 0;
  }
  const std::uint32_t n = cnpGetBE(packet + state->position + 1, 4);
  // A variant holds a single number, so arrays and empty numeric parameters are refused here, with
  // the cursor still in front of them.
  if (n != 1) {
    H_LOG("[E] cnpGetDataValueForSetPrm (Error:parse 2)\n");
    return CNP_E_MALFORMED;
  }
  const std::uint64_t end = std::uint64_t{state->position} + CNP_PARAM_HEADER_SIZE + (type & 0x0F);
  if (end > state->size) {
    H_LOG("[E] cnpGetDataValueForSetPrm (Error:parse 3)\n");
    return CNP_E_MALFORMED;
  }
  const std::uint8_t* element = packet + state->position + CNP_PARAM_HEADER_SIZE;
  state->position = static_cast<std::uint32_t>(end);
  state->index++;
  if (!cnpIsNumericType(type)) {
    H_LOG("[E] cnpGetDataValueForSetPrm (Error:parse 4)\n");
    return CNP_E_MALFORMED;
  }
  HResult r;
  if (cnpIsSignedType(type)) {
    r = variant->setInt32(cnpGetBESigned(element, type & 0x0F));
  } else {
    r = variant->setUInt32(cnpGetBE(element, type & 0x0F));
  }
  return hlib_failed(r) ? 0x80000000u : 0;
}

// The text points into the packet. A null text pointer skips the parameter while still checking
// that it is a string.
HResult cnpGetString(const std::uint8_t* packet, cnpParseState* state, const char** text)
{
  const std::uint8_t* p = nullptr;
  HResult r = cnpGetDataPtr(packet, state, true, &p, nullptr);
  if (hlib_failed(r)) {
    return r;
  }
  if (text != nullptr) {
    *text = p == nullptr ? "" : reinterpret_cast<const char*>(p);
  }
  return 0;
}

HResult cnpGetU32(const std::uint8_t* packet, cnpParseState* state, std::uint32_t* value)
{
  // Preset because an empty parameter succeeds without writing, in which case the caller receives
  // 0.
  std::uint32_t v = 0;
  HResult r = cnpGetDataValue(packet, state, CNP_U32, &v, 1);
  if (hlib_failed(r)) {
    return r;
  }
  if (value != nullptr) {
    *value = v;
  }
  return 0;
}

HResult cnpOpen(const std::uint8_t* packet, std::uint32_t size, std::uint32_t command, cnpParseState* state)
{
  std::uint32_t cmd = 0;
  HResult r = cnpGetCommand(packet, size, CNP_VERSION, &cmd, nullptr);
  if (hlib_failed(r)) {
    return r;
  }
  // A different command has its own code, so a caller can tell a sound packet meant for another
  // parser from a damaged one.
  if (cmd != command) {
    return CNP_E_COMMAND;
  }
  r = cnpBeginParse(packet, state);
  if (hlib_failed(r)) {
    return r;
  }
  if (state->size > size) {
    return CNP_E_MALFORMED;
  }
  return 0;
}

// Translates result codes from one numbering to another, in which the same digits mean something
// else. Apply it once only: 0x80000004 becomes 0x80000001, and a second pass would turn that into
// 0x80000000.
HResult cnpToComponentResult(HResult result)
{
  if (!hlib_failed(result)) {
    return 0;
  }
  // Codes with any of bits 12 to 15 set keep their low 16 bits and lose the upper ones except the
  // failure bit: 0x8003F010 becomes 0x8000F010.
  if ((result & 0xF000u) != 0) {
    return (result & 0xFFFFu) | 0x80000000u;
  }
  // Of the codes defined for packets, lack of space (3) becomes 4, malformed (4) becomes 1 and a
  // foreign command (5) becomes 2. A bad argument (1) falls to the general failure.
  switch (result & 0xFFFFu) {
    case 2: case 3: return 0x80000004u;
    case 4: return 0x80000001u;
    case 5: return 0x80000002u;
    case 6: return 0x80000003u;
    default: return 0x80000000u;
  }
}

// ---- messages ----------------------------------------------------------------

HResult cnpBuildEvent(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length, std::uint32_t command,
                      std::uint32_t result, std::uint32_t id, const char* name, const char* args)
{
  HResult r = cnpMakeHeader(buf, capacity, length, command, 4);
  if (hlib_failed(r)) return r;
  if (hlib_failed(r = cnpAddU32(buf, capacity, length, result))) return r;
  if (hlib_failed(r = cnpAddU32(buf, capacity, length, id))) return r;
  if (hlib_failed(r = cnpAddString(buf, capacity, length, name))) return r;
  if (hlib_failed(r = cnpAddString(buf, capacity, length, args))) return r;
  return cnpSetSize(buf, length);
}

// The fields of out are filled as they are read, so after a failure it may be partly overwritten.
// Name and args point into the packet and must not outlive it.
HResult cnpParseEvent(const std::uint8_t* packet, std::uint32_t size, std::uint32_t command, cnpEventMsg* out)
{
  if (out == nullptr) return CNP_E_ARGUMENT;
  cnpParseState st;
  HResult r = cnpOpen(packet, size, command, &st);
  if (hlib_failed(r)) return r;
  if (hlib_failed(r = cnpGetU32(packet, &st, &out->result))) return r;
  if (hlib_failed(r = cnpGetU32(packet, &st, &out->id))) return r;
  if (hlib_failed(r = cnpGetString(packet, &st, &out->name))) return r;
  return cnpGetString(packet, &st, &out->args);
}

// Four parameters are common to all file messages; the others are the extras that cnpBuildFileMsg
// adds for the command. Adding a parameter there means raising the count here, otherwise the
// reader stops before it.
static std::uint8_t cnpFileParamCount(std::uint32_t command)
{
  switch (command) {
    case CNP_SEND_FILE_REQ: return 5;
    case CNP_FILE_DATA_REQ: return 7;
    case CNP_FILE_DATA_RES: return 6;
    default: return 4;
  }
}

HResult cnpBuildFileMsg(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length, std::uint32_t command,
                        const cnpFileMsg& msg)
{
  HResult r = cnpMakeHeader(buf, capacity, length, command, cnpFileParamCount(command));
  if (hlib_failed(r)) return r;
  if (hlib_failed(r = cnpAddU32(buf, capacity, length, msg.result))) return r;
  if (hlib_failed(r = cnpAddU32(buf, capacity, length, msg.origin))) return r;
  if (hlib_failed(r = cnpAddString(buf, capacity, length, msg.name))) return r;
  if (hlib_failed(r = cnpAddString(buf, capacity, length, msg.file))) return r;
  // The order of the extras must match cnpParseFileMsg, since parameters carry a type but no name.
  // Commands not listed here end after the four common ones.
  if (command == CNP_SEND_FILE_REQ) {
    if (hlib_failed(r = cnpAddU32(buf, capacity, length, msg.size))) return r;
  } else if (command == CNP_FILE_DATA_REQ) {
    if (hlib_failed(r = cnpAddU32(buf, capacity, length, msg.offset))) return r;
    // An empty block is sent with count 0, in which case block may be null.
    if (hlib_failed(r = cnpAddData(buf, capacity, length, CNP_U8, msg.block, msg.blockSize))) return r;
    if (hlib_failed(r = cnpAddData(buf, capacity, length, CNP_U16, &msg.last, 1))) return r;
  } else if (command == CNP_FILE_DATA_RES) {
    if (hlib_failed(r = cnpAddU32(buf, capacity, length, msg.offset))) return r;
    if (hlib_failed(r = cnpAddU32(buf, capacity, length, msg.written))) return r;
  }
  return cnpSetSize(buf, length);
}

HResult cnpParseFileMsg(const std::uint8_t* packet, std::uint32_t size, std::uint32_t command, cnpFileMsg* out)
{
  if (out == nullptr) return CNP_E_ARGUMENT;
  cnpParseState st;
  HResult r = cnpOpen(packet, size, command, &st);
  if (hlib_failed(r)) return r;
  if (hlib_failed(r = cnpGetU32(packet, &st, &out->result))) return r;
  if (hlib_failed(r = cnpGetU32(packet, &st, &out->origin))) return r;
  if (hlib_failed(r = cnpGetString(packet, &st, &out->name))) return r;
  if (hlib_failed(r = cnpGetString(packet, &st, &out->file))) return r;
  if (command == CNP_SEND_FILE_REQ) {
    return cnpGetU32(packet, &st, &out->size);
  }
  if (command == CNP_FILE_DATA_REQ) {
    if (hlib_failed(r = cnpGetU32(packet, &st, &out->offset))) return r;
    const std::uint8_t* p = nullptr;
    std::uint32_t n = 0;
    // The pointer is taken without a type restriction, so the type is checked next: it sits five
    // bytes before the first element, at the start of the parameter header. An empty block gives a
    // null pointer, hence the test of n before looking back.
    if (hlib_failed(r = cnpGetDataPtr(packet, &st, false, &p, &n))) return r;
    // The block must be bytes: any other element width is a malformed packet.
    if (n > 0 && (p[-5] & 0x0F) != 1) return CNP_E_MALFORMED;
    out->block = p;
    out->blockSize = n;
    std::uint16_t last = 0;
    if (hlib_failed(r = cnpGetDataValue(packet, &st, CNP_U16, &last, 1))) return r;
    out->last = last;
    return 0;
  }
  if (command == CNP_FILE_DATA_RES) {
    if (hlib_failed(r = cnpGetU32(packet, &st, &out->offset))) return r;
    return cnpGetU32(packet, &st, &out->written);
  }
  return 0;
}

// The count of 3 in the header covers result, value and folder; a fourth parameter would need it
// raised, together with a matching read in cnpParseDirSyncMsg.
HResult cnpBuildDirSyncMsg(std::uint8_t* buf, std::uint32_t capacity, std::uint32_t* length,
                           std::uint32_t command, const cnpDirSyncMsg& msg)
{
  HResult r = cnpMakeHeader(buf, capacity, length, command, 3);
  if (hlib_failed(r)) return r;
  if (hlib_failed(r = cnpAddU32(buf, capacity, length, msg.result))) return r;
  if (hlib_failed(r = cnpAddU32(buf, capacity, length, msg.value))) return r;
  if (hlib_failed(r = cnpAddString(buf, capacity, length, msg.folder))) return r;
  return cnpSetSize(buf, length);
}

// The folder points into the packet, so copy it if it is needed after the packet buffer is reused.
HResult cnpParseDirSyncMsg(const std::uint8_t* packet, std::uint32_t size, std::uint32_t command,
                           cnpDirSyncMsg* out)
{
  if (out == nullptr) return CNP_E_ARGUMENT;
  cnpParseState st;
  HResult r = cnpOpen(packet, size, command, &st);
  if (hlib_failed(r)) return r;
  if (hlib_failed(r = cnpGetU32(packet, &st, &out->result))) return r;
  if (hlib_failed(r = cnpGetU32(packet, &st, &out->value))) return r;
  return cnpGetString(packet, &st, &out->folder);
}

}  // namespace ComControl
