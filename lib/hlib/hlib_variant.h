#pragma once

#include "hlib_result.h"

#include <cstdint>

// HVariant: the one value type of the system (message parameters, system
// information, widget properties, parameter values, definition-file defaults,
// warning arguments). It holds a signed or unsigned 32-bit integer, a 32-bit
// float, an owned text of at most 1024 bytes (1023 characters and the NUL),
// an owned byte block, or nothing.
//
// Ownership: text and byte blocks come from heap 0 (hlib_malloc) and are
// owned by exactly one value; every setter, assignment, clear() and the
// destructor frees the owned block first, and copies never share a block.
// A binary block is the length as 4 bytes, most significant byte first,
// followed by the bytes.
//
// Threads: no locks. A value belongs to one thread at a time and crosses
// threads as a copy.

// Result codes of the variant functions. Success is 0x10000: callers test
// the sign (hlib_failed), never equality with 0.
constexpr HResult HLIB_VARIANT_OK = 0x00010000u;
constexpr HResult HLIB_VARIANT_E_ARGUMENT = 0x80010001u;  // null, zero length, too long, wrong type, index
constexpr HResult HLIB_VARIANT_E_MEMORY = 0x80010002u;    // heap 0 refused the block

// Results of hlib_textToVariant.
constexpr HResult HLIB_LITERAL_OK_NUL = 0;                 // the literal ended at a NUL within the length
constexpr HResult HLIB_LITERAL_OK_LENGTH = 1;              // the literal ran to the length without a NUL
constexpr HResult HLIB_LITERAL_E_ARGUMENT = 0x80000001u;   // null out, kind or text, or a zero length
constexpr HResult HLIB_LITERAL_E_MALFORMED = 0x80000002u;  // not a literal, or its value does not fit

// Kinds written by hlib_textToVariant.
constexpr int HLIB_LITERAL_UNSIGNED = 0;  // stored as UInt32
constexpr int HLIB_LITERAL_NEGATIVE = 1;  // stored as Int32
constexpr int HLIB_LITERAL_REAL = 2;      // stored as Float

// Largest text block: the text and its terminating NUL.
constexpr std::uint32_t HLIB_VARIANT_MAX_STRING = 1024;
// Largest binary length (the 4-byte prefix must still fit in 32 bits).
constexpr std::uint32_t HLIB_VARIANT_MAX_BINARY = 0xFFFFFFFBu;
// Element count limit of an HVariantArray.
constexpr std::uint32_t HLIB_VARIANT_ARRAY_MAX_COUNT = 1024;

class HVariant
{
public:
  enum Type : std::int32_t
  {
    Int32 = 0,
    UInt32 = 1,
    String = 2,
    Float = 3,
    Binary = 4,
    Empty = 5,
  };

  HVariant() noexcept;
  HVariant(std::int8_t value) noexcept;
  HVariant(std::int16_t value) noexcept;
  HVariant(std::int32_t value) noexcept;
  HVariant(std::uint8_t value) noexcept;
  HVariant(std::uint16_t value) noexcept;
  HVariant(std::uint32_t value) noexcept;
  // setString(text, maxLength); any failure (also an over-long text) leaves
  // the value Empty.
  HVariant(const char* text, int maxLength) noexcept;
  // setBinary(bytes, length); a failure leaves the value Empty.
  HVariant(const std::uint8_t* bytes, std::uint32_t length) noexcept;
  HVariant(const HVariant& other) noexcept;

  virtual ~HVariant();

  virtual HVariant& operator=(float value);
  virtual HVariant& operator=(std::uint8_t value);
  virtual HVariant& operator=(std::uint16_t value);
  virtual HVariant& operator=(std::uint32_t value);
  virtual HVariant& operator=(unsigned long value);  // low 32 bits, as UInt32
  virtual HVariant& operator=(std::int8_t value);
  virtual HVariant& operator=(std::int16_t value);
  virtual HVariant& operator=(std::int32_t value);
  virtual HVariant& operator=(long value);  // low 32 bits, as Int32
  // Deep copy. Self-assignment keeps the value. When the copy's block cannot
  // be allocated the value is left Empty.
  virtual HVariant& operator=(const HVariant& other);
  virtual bool operator==(const HVariant& other) const;
  virtual bool operator!=(const HVariant& other) const;

  // Setters: each frees an owned block first.
  [[nodiscard]] HResult setInt32(std::int32_t value);
  [[nodiscard]] HResult setUInt32(std::uint32_t value);
  [[nodiscard]] HResult setFloat(float value);
  // Copies at most maxLength characters of text (stops at its NUL; no NUL
  // among the first maxLength characters cuts the copy silently). A null text
  // stores the empty string. More than 1023 characters store "ERROR:" and
  // answer HLIB_VARIANT_E_ARGUMENT; a failed allocation answers
  // HLIB_VARIANT_E_MEMORY and leaves the value Empty.
  [[nodiscard]] HResult setString(const char* text, int maxLength);
  // Copies length bytes. Null bytes, length 0 or above HLIB_VARIANT_MAX_BINARY:
  // HLIB_VARIANT_E_ARGUMENT; heap refusal (heap 0 blocks are at most
  // 0xFFFFFF bytes): HLIB_VARIANT_E_MEMORY; the value then stays Empty.
  [[nodiscard]] HResult setBinary(const void* bytes, std::uint32_t length);
  // Makes the value Empty; answers 0.
  HResult clear();

  // Queries. ok (may be null) receives whether the value had a usable type.
  Type getType() const { return static_cast<Type>(m_Type); }
  bool isValid() const { return m_Type != Empty; }
  // Int32 and UInt32: the raw word (UInt32 above 0x7FFFFFFF reads negative).
  // Floats are not converted: 0 and ok false.
  std::int32_t toInt(bool* ok = nullptr) const;
  float toFloat(bool* ok = nullptr) const;
  double toDouble(bool* ok = nullptr) const;
  // The owned text of a String; null otherwise. Numbers are not formatted.
  const char* toString(bool* ok = nullptr) const;
  // The bytes behind the length prefix of a Binary; null otherwise.
  const std::uint8_t* toBinary(bool* ok = nullptr) const;
  // String: text length + 1; Binary: its length; numbers: 4; Empty: 0.
  std::uint32_t getSize() const;
  std::uint32_t getStringSize(bool* ok = nullptr) const;
  std::uint32_t getBinarySize(bool* ok = nullptr) const;
  // Compares by this value's own type (not symmetric): integers match either
  // integer type by their 32-bit word; a Float matches anything toFloat
  // converts to an equal float; String and Binary need the same type, size
  // and bytes; Empty matches nothing, not even another Empty.
  bool isEqual(const HVariant& other) const;

private:
  void freeBlock() noexcept;
  void copyFrom(const HVariant& other) noexcept;

  union Value
  {
    std::int32_t m_Int32;
    std::uint32_t m_UInt32;
    float m_Float;
    char* m_pString;
    std::uint8_t* m_pBinary;
  };

  Value m_Value;
  std::int32_t m_Type;
};

// 0x10000 when type and elementSize form a valid array element:
// Int32/UInt32 with 1, 2 or 4 bytes, Float with 4, String with 1 to 1024,
// Binary with 1 to 0xFFFFFFFB; otherwise HLIB_VARIANT_E_ARGUMENT.
[[nodiscard]] HResult hlib_checkVariantType(std::int32_t type, std::uint32_t elementSize);

// A typed array of count elements of elementSize bytes back to back, for bulk
// reads and writes of array parameters. An array built from an invalid type,
// size or count (1 to 1024), or whose allocation fails, is invalid: type
// Empty, sizes 0, no memory. Not copyable: it may own its memory.
class HVariantArray
{
public:
  // Allocates zero-filled storage from heap 0 and owns it.
  HVariantArray(std::int32_t type, std::uint32_t elementSize, std::uint32_t count);
  // Works on the caller's buffer (at least elementSize * count bytes) and
  // never frees it. A null buffer makes the array invalid.
  HVariantArray(void* buffer, std::int32_t type, std::uint32_t elementSize, std::uint32_t count);
  virtual ~HVariantArray();

  HVariantArray(const HVariantArray&) = delete;
  HVariantArray& operator=(const HVariantArray&) = delete;

  std::uint32_t getCount() const { return m_Count; }
  std::int32_t getType() const { return m_Type; }
  std::uint32_t getElementSize() const { return m_ElementSize; }
  bool isValid() const { return m_Count != 0; }
  const void* getMemory() const { return m_pMemory; }

  // Reads element index into out: integers sign- or zero-extended by the
  // array's type, a String element up to its first NUL (at most elementSize
  // characters), a Binary element whole. HLIB_VARIANT_E_ARGUMENT for a null
  // out or an index not below the count; a failure of out's setter is
  // answered as it is.
  [[nodiscard]] HResult getAt(HVariant* out, std::uint32_t index) const;
  // Stores value into element index. Int32 arrays take Int32 or UInt32
  // values (their low bits), UInt32 arrays UInt32, Float arrays Float,
  // String arrays String (cut to the element, zero-padded), Binary arrays
  // Binary (element zeroed, then the first bytes copied). A value of another
  // type or an index not below the count stores nothing and answers
  // HLIB_VARIANT_E_ARGUMENT.
  [[nodiscard]] HResult setAt(std::uint32_t index, const HVariant& value);

private:
  void init(void* buffer, std::int32_t type, std::uint32_t elementSize, std::uint32_t count);
  std::uint8_t* element(std::uint32_t index) const;

  void* m_pMemory = nullptr;
  std::int32_t m_Type = HVariant::Empty;
  std::uint32_t m_ElementSize = 0;
  std::uint32_t m_Count = 0;
  bool m_Owned = false;
};

// Parses the numeric literal of length characters at text (it stops early at
// a NUL) and assigns it to out: kind 0 as UInt32, 1 (negative integer) as
// Int32, 2 (real) as Float; the kind is written through kind.
// Literals: decimal with optional sign, point and exponent ("-12", "1.5e2",
// "1.5f"); hexadecimal "0x1F" or "x1f"; octal "017"; suffixes "u", "l", "ul".
// Integers must fit 32 bits (negative ones down to -2147483648) and reals
// the float range; anything else is HLIB_LITERAL_E_MALFORMED and leaves out
// and kind unchanged.
[[nodiscard]] HResult hlib_textToVariant(HVariant* out, int* kind, const char* text, std::uint32_t length);
