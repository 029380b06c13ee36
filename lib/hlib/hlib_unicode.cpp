/*
 * Converts single characters between bytes, ASCII, UTF-8, UTF-16 and code page 932. The HUnicode
 * setters decode input into m_code, and the const converters encode that value without changing
 * it, so one setter followed by one converter translates a character. Failed decoding leaves
 * kReplacement in m_code, so a later conversion still has a value to write. The code page 932
 * lookup is separate from the class: it expands the generated runs into a table on first use and
 * then only indexes it.
 */
#include "hlib_unicode.h"

#include <array>

// Generated runs of the code page 932 table (hlib_cp932_table.cpp).
extern const std::uint16_t hlib_cp932Runs[][3];
extern const std::uint32_t hlib_cp932RunCount;

namespace HLIB {

HResult HUnicode::setChar(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  if (b >= 0x80) {
    m_code = kReplacement;
    return HLIB_E_NULL;  // 0x80000003
  }
  m_code = b;
  return H_OK;
}

// Differs from setChar only in the code it answers for bytes from 0x80 up.
HResult HUnicode::setAscii(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  if (b >= 0x80) {
    m_code = kReplacement;
    return HLIB_E_RANGE;
  }
  m_code = b;
  return H_OK;
}

HResult HUnicode::setUtf8(const char* bytes, std::size_t length, int* consumed) {
  int used = 0;
  HResult r = H_OK;
  // Set before any check, so every failing path below leaves the replacement in place.
  m_code = kReplacement;
  if (bytes == nullptr) {
    r = HLIB_E_BAD_ARGUMENT;
  } else if (length == 0) {
    r = HLIB_E_NOT_FOUND;
  } else {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t n = 0;
    std::uint32_t value = 0;
    if (lead < 0x80) {
      n = 1;
      value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      n = 2;
      value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      n = 3;
      value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
      n = 4;
      value = lead & 0x07u;
    } else if (lead >= 0xF8 && lead <= 0xFB) {
      n = 5;
      value = lead & 0x03u;
    } else if (lead >= 0xFC && lead <= 0xFD) {
      n = 6;
      value = lead & 0x01u;
    }
    // Bytes 0x80 to 0xC1, 0xFE and 0xFF match no branch and leave n at 0. Reporting one used byte
    // lets a decoding loop move past them.
    if (n == 0) {
      used = 1;
      r = HLIB_E_TRUNCATED;  // invalid lead byte
    } else if (n > length) {
      // used stays 0 here, so a loop that advances by consumed must stop or supply more bytes.
      r = HLIB_E_NOT_FOUND;  // incomplete
    } else {
      bool nul = false;
      for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0) {
          nul = true;
          break;
        }
        // Each following byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
        value = (value << 6) | (b & 0x3Fu);  // at most 31 bits: no overflow
      }
      if (nul) {
        used = 1;
        r = HLIB_E_TRUNCATED;
      } else {
        // The whole sequence counts as consumed even when its value is out of range.
        used = static_cast<int>(n);
        if (value < kLimit) {
          m_code = value;
        } else {
          r = HLIB_E_RANGE;
        }
      }
    }
  }
  if (consumed != nullptr) *consumed = used;
  return r;
}

HResult HUnicode::setUtf16(std::uint16_t high, std::uint16_t low, int* used) {
  if (high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    m_code = 0x10000u + (static_cast<std::uint32_t>(high - 0xD800) << 10) + (low - 0xDC00u);
    if (used != nullptr) *used = 2;
    return HLIB_S_SURROGATE_PAIR;
  }
  // An unpaired surrogate is stored unchanged; low is ignored and not counted as used.
  m_code = high;
  if (used != nullptr) *used = 1;
  return H_OK;
}

HResult HUnicode::toUtf8(char* buffer, std::size_t size, int* count) const {
  if (count != nullptr) *count = 0;
  if (buffer == nullptr) return HLIB_E_NULL;
  std::size_t n;
  unsigned lead;
  if (m_code < 0x80) {
    n = 1;
    lead = 0;
  } else if (m_code < 0x800) {
    n = 2;
    lead = 0xC0;
  } else if (m_code < 0x10000) {
    n = 3;
    lead = 0xE0;
  } else if (m_code < 0x200000) {
    n = 4;
    lead = 0xF0;
  } else if (m_code < 0x4000000) {  // unreachable under the range limit
    n = 5;
    lead = 0xF8;
  } else {
    n = 6;
    lead = 0xFC;
  }
  // Checked before the first write, so a short buffer stays untouched. No terminator is added on
  // success.
  if (size < n) return HLIB_E_OVERFLOW;
  std::uint32_t v = m_code;
  // Fills from the last byte backwards; the bits left over join the lead mark. 0x20AC gives AC,
  // then 82, then E2.
  for (std::size_t i = n - 1; i > 0; --i) {
    buffer[i] = static_cast<char>(0x80u | (v & 0x3Fu));
    v >>= 6;
  }
  buffer[0] = static_cast<char>(lead | v);
  if (count != nullptr) *count = static_cast<int>(n);
  return H_OK;
}

HResult HUnicode::toUtf16(std::uint16_t* high, std::uint16_t* low, int* count) const {
  if (high == nullptr || low == nullptr) {
    if (count != nullptr) *count = 0;
    return HLIB_E_NULL;
  }
  if (m_code < 0x10000) {
    *high = static_cast<std::uint16_t>(m_code);
    *low = 0;
    if (count != nullptr) *count = 1;
    return H_OK;
  }
  const std::uint32_t v = m_code - 0x10000u;
  *high = static_cast<std::uint16_t>(0xD800u + (v >> 10));
  *low = static_cast<std::uint16_t>(0xDC00u + (v & 0x3FFu));
  if (count != nullptr) *count = 2;
  return HLIB_S_SURROGATE_PAIR;
}

// The replacement is written even though the result is an error code.
HResult HUnicode::toAscii(char* out, char replacement) const {
  if (out == nullptr) return HLIB_E_NULL;
  if (m_code < 0x80) {
    *out = static_cast<char>(m_code);
    return H_OK;
  }
  *out = replacement;
  return HLIB_E_NULL;
}

HResult HUnicode::toLower() {
  m_code = toLowerValue();
  return H_OK;
}

std::uint32_t HUnicode::toLowerValue() const {
  return (m_code >= 'A' && m_code <= 'Z') ? m_code + ('a' - 'A') : m_code;
}

}  // namespace HLIB

namespace {

using HlibCp932Table = std::array<std::uint16_t, 0x10000>;

HlibCp932Table hlibBuildCp932Table() {
  // Zero initialisation makes code points outside every run answer 0.
  HlibCp932Table table{};
  for (std::uint32_t i = 0; i < hlib_cp932RunCount; ++i) {
    const std::uint32_t first = hlib_cp932Runs[i][0];
    const std::uint32_t count = hlib_cp932Runs[i][1];
    const std::uint32_t code = hlib_cp932Runs[i][2];
    // A run maps count consecutive code points to consecutive codes; the second condition keeps it
    // inside the table.
    for (std::uint32_t k = 0; k < count && first + k < table.size(); ++k) {
      table[first + k] = static_cast<std::uint16_t>(code + k);
    }
  }
  return table;
}

}  // namespace

std::uint16_t hlib_unicodeToCp932(std::uint32_t codePoint) {
  static const HlibCp932Table table = hlibBuildCp932Table();  // built once, thread-safe
  if (codePoint > 0xFFFF) return 0;
  return table[codePoint];
}
