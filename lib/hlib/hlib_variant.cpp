/*
 * Stores tagged values, moves them in and out of typed arrays, and parses numeric literals into
 * them. An HVariant is a union plus a type tag, and the tag decides which member is read, so the
 * two change together: freeBlock releases the old block and resets both, then a setter stores the
 * new member and tags it. Copies of text and bytes run through those same setters, which gives
 * each copy its own block. HVariantArray converts element widths on raw memory and exchanges
 * values through the HVariant setters and queries. The literal parser settles the end, base and
 * suffix before the digits, and fills a local result that reaches the caller's value only after
 * full success.
 */
#include "hlib_variant.h"

#include "hlib_heap.h"
#include "hlib_hex.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kVariantStringTag = "HVariant::m_Value.m_pString";
constexpr const char* kVariantBinaryTag = "HVariant::m_Value.m_pBinary";
constexpr const char* kVariantArrayTag = "HVariantArray::m_pMemory";
// An array rather than a pointer, so that sizeof gives the text length plus its NUL: 7 here, of
// which setString copies 6 characters and adds the NUL itself.
constexpr const char kVariantErrorText[] = "ERROR:";

// Length of text counted within limit characters (no NUL among them: limit).
std::uint32_t variantBoundedLength(const char* text, std::uint32_t limit)
{
  return static_cast<std::uint32_t>(strnlen(text, limit));
}

// An element of an array buffer (any alignment).
template <typename T>
T variantLoad(const std::uint8_t* p)
{
  // Copying the bytes avoids dereferencing a misaligned pointer, which a caller's buffer could
  // otherwise cause. T must be trivially copyable.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::uint32_t variantReadBigEndian32(const std::uint8_t* p)
{
  // Each byte is widened to 32 bits unsigned before the shift; as a promoted int, a first byte of
  // 0x80 or more would be shifted into the sign bit. The result does not depend on the byte order
  // of the machine.
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

}  // namespace

// ---------------------------------------------------------------------------
// HVariant

HVariant::HVariant() noexcept : m_Type(Empty)
{
  m_Value.m_pString = nullptr;
}

HVariant::HVariant(std::int8_t value) noexcept : HVariant(static_cast<std::int32_t>(value)) {}

HVariant::HVariant(std::int16_t value) noexcept : HVariant(static_cast<std::int32_t>(value)) {}

// The default constructor runs first in this and the other delegating constructors, so the tag is
// already Empty before anything looks at it.
HVariant::HVariant(std::int32_t value) noexcept : HVariant()
{
  m_Value.m_Int32 = value;
  m_Type = Int32;
}

HVariant::HVariant(std::uint8_t value) noexcept : HVariant(static_cast<std::uint32_t>(value)) {}

HVariant::HVariant(std::uint16_t value) noexcept : HVariant(static_cast<std::uint32_t>(value)) {}

HVariant::HVariant(std::uint32_t value) noexcept : HVariant()
{
  m_Value.m_UInt32 = value;
  m_Type = UInt32;
}

HVariant::HVariant(const char* text, int maxLength) noexcept : HVariant()
{
  // For an over-long text setString reports failure but still stores its error text, so the block
  // has to be released here to end up Empty.
  if (hlib_failed(setString(text, maxLength)))
    freeBlock();
}

HVariant::HVariant(const std::uint8_t* bytes, std::uint32_t length) noexcept : HVariant()
{
  (void)setBinary(bytes, length);  // a failure leaves the value Empty
}

// Delegating first matters here: the setters reached through copyFrom call freeBlock, which would
// otherwise read an uninitialized tag and pointer.
HVariant::HVariant(const HVariant& other) noexcept : HVariant()
{
  copyFrom(other);
}

HVariant::~HVariant()
{
  freeBlock();
}

// Leaves the value Empty with a null pointer, so calling it again does nothing. Setters that fail
// after this call therefore leave an Empty value without further work.
void HVariant::freeBlock() noexcept
{
  if (m_Type == String && m_Value.m_pString)
    (void)hlib_free(m_Value.m_pString);
  else if (m_Type == Binary && m_Value.m_pBinary)
    (void)hlib_free(m_Value.m_pBinary);
  m_Value.m_pString = nullptr;
  m_Type = Empty;
}

void HVariant::copyFrom(const HVariant& other) noexcept
{
  // The caller has freed this value's block; this and other differ.
  switch (other.m_Type) {
  // Both integer types share the same 32-bit word, so one copy serves them and only the tag tells
  // them apart.
  case Int32:
  case UInt32:
    m_Value.m_UInt32 = other.m_Value.m_UInt32;
    m_Type = other.m_Type;
    break;
  case Float:
    m_Value.m_Float = other.m_Value.m_Float;
    m_Type = Float;
    break;
  case String:
    // getSize counts the NUL, so the limit passed is one more than the text length. The longest
    // text, 1023 characters, gives a limit of 1024; the NUL is found within it and the copy is
    // accepted.
    if (hlib_failed(setString(other.m_Value.m_pString, static_cast<int>(other.getSize()))))
      freeBlock();
    break;
  case Binary:
    if (hlib_failed(setBinary(other.toBinary(), other.getSize())))
      freeBlock();
    break;
  // An Empty source needs no work, because this value is already Empty on entry.
  default:
    break;
  }
}

HVariant& HVariant::operator=(float value)
{
  (void)setFloat(value);
  return *this;
}

HVariant& HVariant::operator=(std::uint8_t value)
{
  (void)setUInt32(value);
  return *this;
}

HVariant& HVariant::operator=(std::uint16_t value)
{
  (void)setUInt32(value);
  return *this;
}

HVariant& HVariant::operator=(std::uint32_t value)
{
  (void)setUInt32(value);
  return *this;
}

HVariant& HVariant::operator=(unsigned long value)
{
  (void)setUInt32(static_cast<std::uint32_t>(value));
  return *this;
}

HVariant& HVariant::operator=(std::int8_t value)
{
  (void)setInt32(value);
  return *this;
}

HVariant& HVariant::operator=(std::int16_t value)
{
  (void)setInt32(value);
  return *this;
}

HVariant& HVariant::operator=(std::int32_t value)
{
  (void)setInt32(value);
  return *this;
}

HVariant& HVariant::operator=(long value)
{
  // Keeps the low 32 bits, as a 32-bit long would.
  (void)setInt32(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
  return *this;
}

HVariant& HVariant::operator=(const HVariant& other)
{
  // Without this test freeBlock would release the very block that copyFrom is about to read.
  if (this != &other) {
    freeBlock();
    copyFrom(other);
  }
  return *this;
}

bool HVariant::operator==(const HVariant& other) const
{
  return isEqual(other);
}

bool HVariant::operator!=(const HVariant& other) const
{
  return !isEqual(other);
}

HResult HVariant::setInt32(std::int32_t value)
{
  // The old block must go before the union is written, as storing the number would overwrite the
  // only pointer to it. The other setters keep the same order.
  freeBlock();
  m_Value.m_Int32 = value;
  m_Type = Int32;
  return HLIB_VARIANT_OK;
}

HResult HVariant::setUInt32(std::uint32_t value)
{
  freeBlock();
  m_Value.m_UInt32 = value;
  m_Type = UInt32;
  return HLIB_VARIANT_OK;
}

HResult HVariant::setFloat(float value)
{
  freeBlock();
  m_Value.m_Float = value;
  m_Type = Float;
  return HLIB_VARIANT_OK;
}

HResult HVariant::setString(const char* text, int maxLength)
{
  // The old block is released before text is read, so text must not point into this value's own
  // block.
  freeBlock();
  HResult result = HLIB_VARIANT_OK;
  std::uint32_t n = 0;
  if (text) {
    // A zero or negative maxLength counts as 0 and stores the empty string when text is not null.
    const std::uint32_t limit = maxLength > 0 ? static_cast<std::uint32_t>(maxLength) : 0u;
    // Counting stops one past the largest storable text, so an unterminated
    // text with a huge limit is never read beyond what decides the answer.
    const std::uint32_t probe = limit < HLIB_VARIANT_MAX_STRING ? limit : HLIB_VARIANT_MAX_STRING;
    n = variantBoundedLength(text, probe);
    // True only when the first 1024 characters hold no NUL and maxLength is at least 1024. With
    // maxLength 5000, a text of 1023 characters gives n = 1023 and is stored; one of 1024 gives n
    // = 1024 and is replaced by the error text.
    if (n + 1 > HLIB_VARIANT_MAX_STRING) {
      text = kVariantErrorText;
      n = sizeof(kVariantErrorText) - 1;
      result = HLIB_VARIANT_E_ARGUMENT;
    }
  }
  // One byte more than the text, for the NUL. A null text arrives here with n = 0 and gets a block
  // holding just the NUL, so a String made here has a non-null pointer.
  char* block = static_cast<char*>(hlib_malloc(0, kVariantStringTag, n + 1));
  if (!block)
    return HLIB_VARIANT_E_MEMORY;
  if (n)
    std::memcpy(block, text, n);
  block[n] = '\0';
  // Pointer and tag are set only once the block is complete; the failed allocation above returns
  // with the value still Empty.
  m_Value.m_pString = block;
  m_Type = String;
  return result;
}

HResult HVariant::setBinary(const void* bytes, std::uint32_t length)
{
  // Released before the arguments are checked, so a refused call also loses the previous value,
  // and bytes must not point into this value's own block.
  freeBlock();
  if (!bytes || length == 0 || length > HLIB_VARIANT_MAX_BINARY)
    return HLIB_VARIANT_E_ARGUMENT;
  // The sum cannot wrap: the largest accepted length, 0xFFFFFFFB, plus 4 is 0xFFFFFFFF.
  std::uint8_t* block = static_cast<std::uint8_t*>(hlib_malloc(0, kVariantBinaryTag, length + 4));
  if (!block)
    return HLIB_VARIANT_E_MEMORY;
  // Written byte by byte so that getSize reads it back the same way on any machine: a length of
  // 258 (0x102) is stored as 00 00 01 02.
  block[0] = static_cast<std::uint8_t>(length >> 24);
  block[1] = static_cast<std::uint8_t>(length >> 16);
  block[2] = static_cast<std::uint8_t>(length >> 8);
  block[3] = static_cast<std::uint8_t>(length);
  std::memcpy(block + 4, bytes, length);
  m_Value.m_pBinary = block;
  m_Type = Binary;
  return HLIB_VARIANT_OK;
}

HResult HVariant::clear()
{
  freeBlock();
  return 0;
}

std::int32_t HVariant::toInt(bool* ok) const
{
  const bool usable = m_Type == Int32 || m_Type == UInt32;
  if (ok)
    *ok = usable;
  return usable ? m_Value.m_Int32 : 0;
}

float HVariant::toFloat(bool* ok) const
{
  // Integers pass exactly through double and are rounded once to float: 16777217 becomes 16777216.
  return static_cast<float>(toDouble(ok));
}

double HVariant::toDouble(bool* ok) const
{
  if (ok)
    *ok = m_Type == Int32 || m_Type == UInt32 || m_Type == Float;
  switch (m_Type) {
  case Int32:
    return static_cast<double>(m_Value.m_Int32);
  case UInt32:
    return static_cast<double>(m_Value.m_UInt32);
  case Float:
    return static_cast<double>(m_Value.m_Float);
  default:
    return 0.0;
  }
}

const char* HVariant::toString(bool* ok) const
{
  const bool usable = m_Type == String;
  if (ok)
    *ok = usable;
  return usable ? m_Value.m_pString : nullptr;
}

const std::uint8_t* HVariant::toBinary(bool* ok) const
{
  const bool usable = m_Type == Binary && m_Value.m_pBinary;
  if (ok)
    *ok = usable;
  // Skips the 4-byte length prefix. The pointer belongs to this value and is valid until the next
  // setter, assignment or clear().
  return usable ? m_Value.m_pBinary + 4 : nullptr;
}

std::uint32_t HVariant::getSize() const
{
  switch (m_Type) {
  case Int32:
  case UInt32:
  case Float:
    return 4;
  case String:
    // Includes the NUL, so an empty text has size 1, not 0. The count is bounded by the largest
    // block setString allocates.
    return m_Value.m_pString ? variantBoundedLength(m_Value.m_pString, HLIB_VARIANT_MAX_STRING) + 1 : 0;
  case Binary: {
    if (!m_Value.m_pBinary)
      return 0;
    const std::uint32_t length = variantReadBigEndian32(m_Value.m_pBinary);
    // Lengths from 0xFFFFFFFC up are ones setBinary refuses, because adding the prefix would
    // exceed 32 bits; they read as 0.
    return length >= 0xFFFFFFFCu ? 0 : length;
  }
  default:
    return 0;
  }
}

std::uint32_t HVariant::getStringSize(bool* ok) const
{
  if (ok)
    *ok = m_Type == String;
  return m_Type == String ? getSize() : 0;
}

std::uint32_t HVariant::getBinarySize(bool* ok) const
{
  if (ok)
    *ok = m_Type == Binary;
  return m_Type == Binary ? getSize() : 0;
}

bool HVariant::isEqual(const HVariant& other) const
{
  switch (m_Type) {
  case Int32:
  case UInt32:
    // Compares bit patterns, not numeric values: Int32 -1 equals UInt32 0xFFFFFFFF.
    return (other.m_Type == Int32 || other.m_Type == UInt32) && m_Value.m_UInt32 == other.m_Value.m_UInt32;
  case Float: {
    bool ok = false;
    // The other value is converted, so Float 5.0 equals Int32 5, while the same comparison started
    // from the Int32 is false. Rounding in the conversion can make a large integer match, and a
    // NaN matches nothing, itself included.
    const float value = other.toFloat(&ok);
    return ok && value == m_Value.m_Float;
  }
  case String: {
    if (other.m_Type != String)
      return false;
    const std::uint32_t size = getSize();
    // The size takes in the NUL, so equal sizes mean equal lengths and memcmp stays inside both
    // blocks.
    return size == other.getSize() && (size == 0 || std::memcmp(m_Value.m_pString, other.m_Value.m_pString, size) == 0);
  }
  case Binary: {
    if (other.m_Type != Binary)
      return false;
    const std::uint32_t size = getSize();
    if (size != other.getSize())
      return false;
    return size == 0 || std::memcmp(toBinary(), other.toBinary(), size) == 0;
  }
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------
// HVariantArray

HResult hlib_checkVariantType(std::int32_t type, std::uint32_t elementSize)
{
  // getAt and setAt rely on these limits: they treat an integer element that is not 1 or 2 bytes
  // wide as 4 bytes, and copy 4 bytes for a Float without looking at the element size.
  switch (type) {
  case HVariant::Int32:
  case HVariant::UInt32:
    return (elementSize == 1 || elementSize == 2 || elementSize == 4) ? HLIB_VARIANT_OK : HLIB_VARIANT_E_ARGUMENT;
  case HVariant::Float:
    return elementSize == 4 ? HLIB_VARIANT_OK : HLIB_VARIANT_E_ARGUMENT;
  case HVariant::String:
    return (elementSize >= 1 && elementSize <= HLIB_VARIANT_MAX_STRING) ? HLIB_VARIANT_OK : HLIB_VARIANT_E_ARGUMENT;
  case HVariant::Binary:
    return (elementSize >= 1 && elementSize <= HLIB_VARIANT_MAX_BINARY) ? HLIB_VARIANT_OK : HLIB_VARIANT_E_ARGUMENT;
  default:
    return HLIB_VARIANT_E_ARGUMENT;
  }
}

HVariantArray::HVariantArray(std::int32_t type, std::uint32_t elementSize, std::uint32_t count)
{
  // Returning early keeps the member initializers from the class, with a count of 0, which is what
  // makes the array invalid.
  if (hlib_failed(hlib_checkVariantType(type, elementSize)) || count == 0 || count > HLIB_VARIANT_ARRAY_MAX_COUNT)
    return;
  // Multiplied in 64 bits, as a large element size times up to 1024 elements would wrap in 32 bits
  // and yield a block that is too small.
  const std::uint64_t bytes = std::uint64_t(elementSize) * count;
  if (bytes > 0xFFFFFFFFu)
    return;  // beyond any heap-0 block
  void* memory = hlib_malloc(0, kVariantArrayTag, static_cast<std::uint32_t>(bytes));
  if (!memory)
    return;
  init(memory, type, elementSize, count);
  // Set only for memory allocated here; the destructor frees nothing unless this flag is set.
  m_Owned = true;
}

HVariantArray::HVariantArray(void* buffer, std::int32_t type, std::uint32_t elementSize, std::uint32_t count)
{
  if (!buffer || hlib_failed(hlib_checkVariantType(type, elementSize)) || count == 0 ||
      count > HLIB_VARIANT_ARRAY_MAX_COUNT)
    return;
  init(buffer, type, elementSize, count);
}

HVariantArray::~HVariantArray()
{
  if (m_Owned && m_pMemory)
    (void)hlib_free(m_pMemory);
}

void HVariantArray::init(void* buffer, std::int32_t type, std::uint32_t elementSize, std::uint32_t count)
{
  m_pMemory = buffer;
  m_Type = type;
  m_ElementSize = elementSize;
  m_Count = count;
}

// Does not check index; callers compare it with m_Count first. An invalid array has count 0, so
// every index is refused before its null memory is used. The offset is computed in size_t to avoid
// a 32-bit product.
std::uint8_t* HVariantArray::element(std::uint32_t index) const
{
  return static_cast<std::uint8_t*>(m_pMemory) + std::size_t(index) * m_ElementSize;
}

HResult HVariantArray::getAt(HVariant* out, std::uint32_t index) const
{
  if (!out || index >= m_Count)
    return HLIB_VARIANT_E_ARGUMENT;
  const std::uint8_t* p = element(index);
  // The type loaded selects the assignment operator and with it the extension: the byte 0xFF reads
  // as -1 from an Int32 array and as 255 from a UInt32 array.
  switch (m_Type) {
  case HVariant::Int32:
    if (m_ElementSize == 1)
      *out = variantLoad<std::int8_t>(p);
    else if (m_ElementSize == 2)
      *out = variantLoad<std::int16_t>(p);
    else
      *out = variantLoad<std::int32_t>(p);
    return HLIB_VARIANT_OK;
  case HVariant::UInt32:
    if (m_ElementSize == 1)
      *out = variantLoad<std::uint8_t>(p);
    else if (m_ElementSize == 2)
      *out = variantLoad<std::uint16_t>(p);
    else
      *out = variantLoad<std::uint32_t>(p);
    return HLIB_VARIANT_OK;
  case HVariant::Float:
    *out = variantLoad<float>(p);
    return HLIB_VARIANT_OK;
  case HVariant::String:
    // The element size serves as the length limit, so an element filled to its last byte without a
    // NUL is still read within its bounds. A 1024-byte element without a NUL is over-long for
    // setString, which then stores its error text and fails.
    return out->setString(reinterpret_cast<const char*>(p), static_cast<int>(m_ElementSize));
  case HVariant::Binary:
    // The full element size becomes the length, so zero padding added by setAt for a shorter value
    // comes back as part of the data.
    return out->setBinary(p, m_ElementSize);
  default:
    return HLIB_VARIANT_E_ARGUMENT;
  }
}

HResult HVariantArray::setAt(std::uint32_t index, const HVariant& value)
{
  if (index >= m_Count)
    return HLIB_VARIANT_E_ARGUMENT;
  std::uint8_t* p = element(index);
  switch (m_Type) {
  case HVariant::Int32:
  case HVariant::UInt32: {
    const HVariant::Type t = value.getType();
    // An Int32 array takes either integer type, but a UInt32 array refuses Int32 even when the
    // number is not negative.
    const bool accepted = t == HVariant::UInt32 || (m_Type == HVariant::Int32 && t == HVariant::Int32);
    if (!accepted)
      return HLIB_VARIANT_E_ARGUMENT;
    // toInt hands over the raw word for both integer types, and the cast back to unsigned keeps
    // its bits. Narrow elements take the low part without a range check: 300 (0x12C) in a 1-byte
    // element is stored as 0x2C, which is 44.
    const std::uint32_t word = static_cast<std::uint32_t>(value.toInt());
    if (m_ElementSize == 1) {
      p[0] = static_cast<std::uint8_t>(word);
    } else if (m_ElementSize == 2) {
      const std::uint16_t v = static_cast<std::uint16_t>(word);
      std::memcpy(p, &v, 2);
    } else {
      std::memcpy(p, &word, 4);
    }
    return HLIB_VARIANT_OK;
  }
  case HVariant::Float: {
    if (value.getType() != HVariant::Float)
      return HLIB_VARIANT_E_ARGUMENT;
    const float v = value.toFloat();
    std::memcpy(p, &v, 4);
    return HLIB_VARIANT_OK;
  }
  case HVariant::String: {
    // toString answers null for every type but String, so this also serves as the type check.
    const char* text = value.toString();
    if (!text)
      return HLIB_VARIANT_E_ARGUMENT;
    const std::uint32_t size = value.getSize();  // length + NUL
    // With 8-byte elements, "abc" has size 4: 4 bytes are copied and 4 zeroed. A text of 7
    // characters has size 8 and just fits with its NUL; one of 8 or more keeps its first 8
    // characters and no NUL.
    if (size < m_ElementSize) {
      std::memcpy(p, text, size);
      std::memset(p + size, 0, m_ElementSize - size);
    } else {
      std::memcpy(p, text, m_ElementSize);  // fills the element, possibly without a NUL
    }
    return HLIB_VARIANT_OK;
  }
  case HVariant::Binary: {
    if (value.getType() != HVariant::Binary)
      return HLIB_VARIANT_E_ARGUMENT;
    const std::uint8_t* bytes = value.toBinary();
    const std::uint32_t length = value.getSize();
    // Zeroing the whole element first clears what a longer earlier value left behind the new
    // bytes. The length itself is not recorded in the array.
    std::memset(p, 0, m_ElementSize);
    if (bytes && length)
      std::memcpy(p, bytes, length < m_ElementSize ? length : m_ElementSize);
    return HLIB_VARIANT_OK;
  }
  default:
    return HLIB_VARIANT_E_ARGUMENT;
  }
}

// ---------------------------------------------------------------------------
// Numeric literals of the definition files

namespace {

// Intermediate result of the parser; kind tells which of the two value fields is meaningful.
struct VariantLiteral
{
  int kind = HLIB_LITERAL_UNSIGNED;
  std::uint32_t integer = 0;  // kinds 0 and 1 (kind 1 holds the two's complement)
  float real = 0.0f;          // kind 2
};

bool variantIsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Digits of an octal or hexadecimal literal in [begin, end); refuses an
// empty digit run, foreign characters and values beyond 32 bits.
HResult variantParseRadixDigits(const char* begin, const char* end, unsigned radix, VariantLiteral* out)
{
  // Reached by a bare "x" or "0x", and by "0xu" once its suffix is removed.
  if (begin == end)
    return HLIB_LITERAL_E_MALFORMED;
  std::uint64_t value = 0;
  for (const char* p = begin; p != end; ++p) {
    const int digit = hlib_hexDigitValue(*p);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix)
      return HLIB_LITERAL_E_MALFORMED;
    value = value * radix + static_cast<unsigned>(digit);
    // Checking after each digit keeps value within 32 bits, so the next multiplication by at most
    // 16 cannot overflow the 64-bit variable.
    if (value > 0xFFFFFFFFu)
      return HLIB_LITERAL_E_MALFORMED;
  }
  out->kind = HLIB_LITERAL_UNSIGNED;
  out->integer = static_cast<std::uint32_t>(value);
  return 0;
}

// Exponent after 'e': optional sign, then at least one decimal digit.
HResult variantParseExponent(const char* begin, const char* end, long* exponent)
{
  const char* p = begin;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p == end)
    return HLIB_LITERAL_E_MALFORMED;
  long value = 0;
  for (; p != end; ++p) {
    if (!variantIsDigit(*p))
      return HLIB_LITERAL_E_MALFORMED;
    // A value of at most 99999 grows to at most 999999, which fits a 32-bit long. Later digits are
    // still checked but no longer counted: "123456789" stops at 123456.
    if (value < 100000)  // far beyond any float; saturating keeps it finite
      value = value * 10 + (*p - '0');
  }
  *exponent = negative ? -value : value;
  return 0;
}

// Decimal literal: [sign] digits [. digits] [e [sign] digits], or with the
// point first. Integers are checked against 32 bits; reals are formed in
// double precision and must fit a float.
HResult variantParseDecimal(const char* begin, const char* end, VariantLiteral* out)
{
  // The state controls what may follow: a sign is taken only in Start, and a point in any state
  // but Fraction, so "1-2" and "1.2.3" are refused.
  enum class State { Start, Signed, Integer, Fraction };
  State state = State::Start;
  bool negative = false;
  bool anyDigit = false;
  bool integerOverflow = false;
  std::uint64_t integer = 0;
  double mantissa = 0.0;
  long fractionDigits = 0;
  long exponent = 0;

  const char* p = begin;
  for (; p != end; ++p) {
    const char c = *p;
    if ((c == '+' || c == '-') && state == State::Start) {
      negative = c == '-';
      state = State::Signed;
    } else if (c == '.' && state != State::Fraction) {
      state = State::Fraction;
    } else if (variantIsDigit(c)) {
      if (state != State::Fraction)
        state = State::Integer;
      else
        ++fractionDigits;
      anyDigit = true;
      const unsigned digit = static_cast<unsigned>(c - '0');
      // Digits on both sides of the point go into one mantissa, and fractionDigits remembers how
      // far to shift it back: "1.5e2" gives mantissa 15, one fraction digit and exponent 2, hence
      // 15 * 10^1 = 150.
      mantissa = mantissa * 10.0 + digit;
      // The exact integer is kept beside the double and stops growing once it exceeds 32 bits.
      // That is not yet an error, because "4294967296.5" is still a valid real.
      if (!integerOverflow) {
        integer = integer * 10 + digit;
        integerOverflow = integer > 0xFFFFFFFFu;
      }
    } else if ((c == 'e' || c == 'E') && (state == State::Integer || state == State::Fraction) && p + 1 != end) {
      const HResult r = variantParseExponent(p + 1, end, &exponent);
      if (hlib_failed(r))
        return r;
      // The exponent parser has consumed everything up to end, so no characters are left for the
      // loop.
      break;
    } else {
      return HLIB_LITERAL_E_MALFORMED;
    }
  }
  // Refuses what the loop lets through without a digit: an empty text, a lone sign, "." and ".e5".
  if (state == State::Start || state == State::Signed || !anyDigit)
    return HLIB_LITERAL_E_MALFORMED;

  // Fraction digits or a nonzero exponent make a real, not the point itself: "5." and "5e0" are
  // stored as integers, "5.0" as a real.
  if (fractionDigits == 0 && exponent == 0) {
    if (integerOverflow)
      return HLIB_LITERAL_E_MALFORMED;
    if (negative) {
      // The magnitude may be one larger than for positive Int32 values, which admits -2147483648.
      if (integer > 0x80000000u)
        return HLIB_LITERAL_E_MALFORMED;
      out->kind = HLIB_LITERAL_NEGATIVE;
      // Unsigned subtraction forms the two's complement without signed overflow: "-12" becomes
      // 0xFFFFFFF4.
      out->integer = static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(integer));
    } else {
      out->kind = HLIB_LITERAL_UNSIGNED;
      out->integer = static_cast<std::uint32_t>(integer);
    }
    return 0;
  }

  double value = mantissa;
  const long power = exponent - fractionDigits;
  // A zero mantissa skips the scaling, because for "0e999" the power is infinite and 0 times
  // infinity is NaN, which the next test would refuse.
  if (value != 0.0 && power != 0)
    value *= std::pow(10.0, static_cast<double>(power));
  // Tested on the magnitude before the sign is applied, so one limit covers both signs. It must
  // precede the cast, as converting a double beyond the float range is undefined.
  if (!std::isfinite(value) || value > static_cast<double>(FLT_MAX))
    return HLIB_LITERAL_E_MALFORMED;
  out->kind = HLIB_LITERAL_REAL;
  out->real = static_cast<float>(negative ? -value : value);
  return 0;
}

// Parses [text, text + length) up to a NUL; answers 0 (ended at a NUL),
// 1 (ran to the length) or HLIB_LITERAL_E_MALFORMED.
HResult variantParseLiteral(const char* text, std::uint32_t length, VariantLiteral* out)
{
  // The search is bounded by length, so text needs no terminator. "12" with length 2 answers 1;
  // with length 3 and a NUL after it, 0.
  const char* nul = static_cast<const char*>(std::memchr(text, 0, length));
  const HResult endResult = nul ? HLIB_LITERAL_OK_NUL : HLIB_LITERAL_OK_LENGTH;
  const char* begin = text;
  const char* end = nul ? nul : text + length;

  // Base.
  unsigned radix = 10;
  const char* digits = begin;
  // Only an unsigned literal can select another base. After a sign the radix stays 10, so "-017"
  // is decimal -17 and "-0x10" is refused.
  if (begin != end && (*begin == 'x' || *begin == 'X')) {
    radix = 16;
    digits = begin + 1;
  } else if (begin != end && *begin == '0') {
    const char* p = begin;
    while (p != end && *p == '0')
      ++p;
    if (p != end && (*p == 'x' || *p == 'X')) {
      radix = 16;
      // Digits start behind the x, whatever number of zeros stood before it.
      digits = p + 1;
    } else if (p != end && *p >= '1' && *p <= '9') {
      // Leading zeros followed by a digit mean octal: "017" gives 1 * 8 + 7 = 15. The digits 8 and
      // 9 also lead here, so that "08" is refused by the radix check instead of being read as
      // decimal. A plain "0" or "0.5" stays decimal.
      radix = 8;
      digits = p;
    }
  }

  // Suffix on the last character: 'f' (decimal only), 'l' with an optional
  // 'u' before it, or a lone 'u'.
  if (end != digits) {
    const char last = end[-1];
    // In base 16 a final f is a digit, so "0x1f" keeps it and gives 31. In base 10 it is dropped
    // and does not itself make the literal a real.
    if ((last == 'f' || last == 'F') && radix == 10) {
      --end;
    } else if (last == 'l' || last == 'L') {
      --end;
      if (end != digits && (end[-1] == 'u' || end[-1] == 'U'))
        --end;
    } else if (last == 'u' || last == 'U') {
      --end;
    }
  }

  const HResult r = radix == 10 ? variantParseDecimal(digits, end, out) : variantParseRadixDigits(digits, end, radix, out);
  // Both end results count as success for hlib_failed; they only tell the caller how the text
  // ended.
  return hlib_failed(r) ? r : endResult;
}

}  // namespace

HResult hlib_textToVariant(HVariant* out, int* kind, const char* text, std::uint32_t length)
{
  if (!out || !kind || !text || length == 0)
    return HLIB_LITERAL_E_ARGUMENT;
  // Parsing into a local value is what leaves out and kind untouched when the literal is refused.
  VariantLiteral literal;
  const HResult r = variantParseLiteral(text, length, &literal);
  if (hlib_failed(r))
    return r;
  switch (literal.kind) {
  // The casts in these cases pick the assignment operator, which sets the stored type: unsigned
  // long stores UInt32, long stores Int32.
  case HLIB_LITERAL_UNSIGNED:
    *out = static_cast<unsigned long>(literal.integer);
    break;
  // Going through int32_t first restores the sign from the two's complement word, so that a wider
  // long holds the negative number too.
  case HLIB_LITERAL_NEGATIVE:
    *out = static_cast<long>(static_cast<std::int32_t>(literal.integer));
    break;
  default:
    *out = literal.real;
    break;
  }
  *kind = literal.kind;
  return r;
}
