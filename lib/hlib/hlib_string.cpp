#include "hlib_string.h"

#include <cstdint>
#include <cstring>

namespace {

// Output cursor of the formatter: stores while room remains, never past
// size - 1 characters, so the terminator always fits.
struct HlibFmtOut {
  char* buffer;
  std::size_t limit;  // size - 1
  std::size_t count;

  bool full() const { return count >= limit; }
  void put(char c) {
    if (count < limit) {
      buffer[count++] = c;
    }
  }
  void repeat(char c, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n && !full(); ++i) {
      put(c);
    }
  }
  void text(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n && !full(); ++i) {
      put(s[i]);
    }
  }
};

struct HlibFmtSpec {
  bool plus = false;
  bool left = false;
  bool zero = false;
  std::uint64_t width = 0;
};

// Writes the digits of value in base 10 or 16 backwards into digits (at least
// 10 bytes); answers the number of digits.
std::size_t hlibFmtDigits(std::uint32_t value, unsigned base, bool upper, char* digits) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[16];
  std::size_t n = 0;
  do {
    reversed[n++] = set[value % base];
    value /= base;
  } while (value != 0);
  for (std::size_t i = 0; i < n; ++i) {
    digits[i] = reversed[n - 1 - i];
  }
  return n;
}

void hlibFmtNumber(HlibFmtOut& out, const HlibFmtSpec& spec, char sign, const char* digits, std::size_t nDigits) {
  const std::uint64_t len = nDigits + (sign != 0 ? 1u : 0u);
  const std::uint64_t pad = spec.width > len ? spec.width - len : 0;
  if (spec.zero) {
    // '0' wins over '-': sign first, then the zeros, then the digits.
    if (sign != 0) out.put(sign);
    out.repeat('0', pad);
    out.text(digits, nDigits);
  } else if (spec.left) {
    if (sign != 0) out.put(sign);
    out.text(digits, nDigits);
    out.repeat(' ', pad);
  } else {
    out.repeat(' ', pad);
    if (sign != 0) out.put(sign);
    out.text(digits, nDigits);
  }
}

}  // namespace

HResult hlib_vsnprintf(char* buffer, std::size_t size, int* written, const char* format, va_list args) {
  if (buffer == nullptr || format == nullptr || size == 0) {
    if (written != nullptr) *written = 0;
    return HLIB_E_FORMAT_ARGS;
  }
  // The written count is an int: never store more than INT_MAX characters.
  const std::size_t maxLimit = 0x7FFFFFFFu;
  HlibFmtOut out{buffer, size - 1 < maxLimit ? size - 1 : maxLimit, 0};

  const char* p = format;
  while (*p != '\0' && !out.full()) {
    if (*p != '%') {
      out.put(*p++);
      continue;
    }
    ++p;
    HlibFmtSpec spec;
    for (;; ++p) {
      if (*p == '+') spec.plus = true;
      else if (*p == '-') spec.left = true;
      else if (*p == '0') spec.zero = true;
      else break;
    }
    while (*p >= '0' && *p <= '9') {
      // Saturate: a width beyond any buffer only means "pad to the end".
      if (spec.width < 0xFFFFFFFFull) {
        spec.width = spec.width * 10 + static_cast<unsigned>(*p - '0');
      }
      ++p;
    }
    char digits[16];
    switch (*p) {
      case 'd': {
        const std::int32_t v = va_arg(args, std::int32_t);
        char sign = 0;
        std::uint32_t magnitude = static_cast<std::uint32_t>(v);
        if (v < 0) {
          sign = '-';
          magnitude = 0u - magnitude;  // exact also for -2147483648
        } else if (spec.plus && v > 0) {
          sign = '+';
        }
        hlibFmtNumber(out, spec, sign, digits, hlibFmtDigits(magnitude, 10, false, digits));
        ++p;
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        const std::uint32_t v = va_arg(args, std::uint32_t);
        const unsigned base = *p == 'u' ? 10u : 16u;
        hlibFmtNumber(out, spec, 0, digits, hlibFmtDigits(v, base, *p == 'X', digits));
        ++p;
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        // The length matters only up to the room left or the width, whichever
        // is larger: the padding depends on the text's whole length.
        std::uint64_t n = 0;
        if (s != nullptr) {
          const std::uint64_t room = out.limit - out.count;
          const std::uint64_t scan = room > spec.width ? room : spec.width;
          while (n < scan && s[n] != '\0') ++n;
        }
        const std::uint64_t pad = spec.width > n ? spec.width - n : 0;
        if (spec.left) {
          if (n != 0) out.text(s, static_cast<std::size_t>(n));
          out.repeat(' ', pad);
        } else {
          out.repeat(' ', pad);
          if (n != 0) out.text(s, static_cast<std::size_t>(n));
        }
        ++p;
        break;
      }
      case 'c':
        out.put(static_cast<char>(va_arg(args, int)));
        ++p;
        break;
      case '%':
        out.put('%');
        ++p;
        break;
      default:
        // Unknown letter or end of format: '%', flags and width print nothing;
        // the letter is printed as plain text by the loop.
        break;
    }
  }
  buffer[out.count] = '\0';
  if (written != nullptr) *written = static_cast<int>(out.count);
  return H_OK;
}

HResult hlib_snprintf(char* buffer, std::size_t size, int* written, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HResult r = hlib_vsnprintf(buffer, size, written, format, args);
  va_end(args);
  return r;
}

HResult hlib_memcpy(void* destination, const void* source, std::size_t n) {
  if (destination == nullptr || source == nullptr) return HLIB_E_NULL;
  if (n != 0) std::memcpy(destination, source, n);
  return H_OK;
}

HResult hlib_memset(void* destination, int byte, std::size_t n) {
  if (destination == nullptr || n == 0) return HLIB_E_NULL;
  std::memset(destination, byte, n);
  return H_OK;
}

HResult hlib_memcmp(const void* a, const void* b, std::size_t n) {
  if (a == nullptr || b == nullptr) return HLIB_E_NULL;
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < n; ++i) {
    if (pa[i] != pb[i]) return pa[i] > pb[i] ? 1 : 2;
  }
  return 0;
}

HResult hlib_strncmp(const char* a, const char* b, std::size_t n) {
  if (a == nullptr || b == nullptr || n == 0) return HLIB_E_NULL;
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<signed char>(a[i]);
    const auto cb = static_cast<signed char>(b[i]);
    if (ca != cb) return ca > cb ? 1 : 2;
    if (ca == 0) break;
  }
  return 0;
}

HResult hlib_strlcpy(char* destination, std::size_t size, const char* source) {
  if (destination == nullptr || source == nullptr || size == 0) return HLIB_E_NULL;
  std::size_t i = 0;
  for (; i + 1 < size && source[i] != '\0'; ++i) {
    destination[i] = source[i];
  }
  const bool cut = source[i] != '\0';
  destination[i] = '\0';
  return cut ? HLIB_E_TRUNCATED : H_OK;
}

HResult hlib_strncpy(char* destination, const char* source, std::size_t n) {
  if (destination == nullptr || source == nullptr || n == 0) return HLIB_E_NULL;
  for (std::size_t i = 0; i < n; ++i) {
    destination[i] = source[i];
    if (source[i] == '\0') return H_OK;
  }
  destination[n] = '\0';
  return HLIB_S_TRUNCATED;
}

HResult hlib_strlen(const char* text, std::uint32_t maxLength, std::uint32_t* length) {
  if (length == nullptr) return HLIB_E_NULL;
  *length = 0;
  if (text == nullptr) return HLIB_E_NULL;
  // Looks at maxLength + 1 characters so that a text of exactly maxLength
  // characters counts fully.
  for (std::uint64_t i = 0; i <= maxLength; ++i) {
    if (text[i] == '\0') {
      *length = static_cast<std::uint32_t>(i);
      return H_OK;
    }
  }
  *length = maxLength;
  return HLIB_E_NOT_FOUND;
}

HResult hlib_strnlen(const char* text, std::uint32_t maxLength, std::uint32_t* length) {
  if (length == nullptr) return HLIB_E_NULL;
  *length = 0;
  if (text == nullptr) return HLIB_E_NULL;
  for (std::uint32_t i = 0; i < maxLength; ++i) {
    if (text[i] == '\0') {
      *length = i;
      return H_OK;
    }
  }
  *length = maxLength;
  return HLIB_E_NOT_FOUND;
}

HResult hlib_strnchr(const char* text, char character, std::size_t n, const char** position) {
  if (position == nullptr) return HLIB_E_NULL;
  *position = nullptr;
  if (text == nullptr || n == 0) return HLIB_E_NULL;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == character) {
      *position = text + i;
      return H_OK;
    }
    if (text[i] == '\0') break;  // nothing is read past the terminator
  }
  return HLIB_E_NOT_FOUND;
}

bool hlib_isAlpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool hlib_isDigit(int c) { return c >= '0' && c <= '9'; }
bool hlib_isLower(int c) { return c >= 'a' && c <= 'z'; }
bool hlib_isXDigit(int c) { return hlib_isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool hlib_isBlank(int c) { return c == ' ' || c == '\t'; }
bool hlib_isSpace(int c) { return c == ' ' || (c >= 9 && c <= 13); }
int hlib_toLower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
int hlib_toUpper(int c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

HResult hlib_skipBlanksAndSign(const char** text, std::size_t* remaining, bool* negative) {
  if (text == nullptr || *text == nullptr || remaining == nullptr) return HLIB_E_BAD_ARGUMENT;
  if (negative != nullptr) *negative = false;
  const char* p = *text;
  std::size_t left = *remaining;
  while (left > 0 && hlib_isBlank(*p)) {
    ++p;
    --left;
  }
  if (left > 0 && (*p == '+' || *p == '-')) {
    if (*p == '-' && negative != nullptr) *negative = true;
    ++p;
    --left;
  }
  *text = p;
  *remaining = left;
  return H_OK;
}

namespace {

// Value of one digit character in bases up to 36, or 99 for anything else.
unsigned hlibDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
  return 99;
}

// Common front of the two parsers: blanks, sign and base prefix.
HResult hlibParseFront(const char** p, std::size_t* left, int* base, bool* negative) {
  const HResult r = hlib_skipBlanksAndSign(p, left, negative);
  if (hlib_failed(r)) return r;
  const char* s = *p;
  if (*base == 0) {
    if (*left >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      *base = 16;
      *p += 2;
      *left -= 2;
    } else if (*left >= 2 && s[0] == '0' && hlib_isDigit(s[1])) {
      *base = 8;
    } else {
      *base = 10;
    }
  }
  return H_OK;
}

}  // namespace

HResult hlib_strtol(std::int32_t* value, const char* text, const char** end, int base, std::size_t length) {
  if (value == nullptr || text == nullptr || base < 0 || base == 1 || base > 36) return HLIB_E_BAD_ARGUMENT;
  const char* p = text;
  std::size_t left = length;
  bool negative = false;
  (void)hlibParseFront(&p, &left, &base, &negative);
  // Accumulated negatively so that -2147483648 is exact.
  const std::int64_t limit = negative ? -2147483648LL : -2147483647LL;
  std::int64_t acc = 0;
  bool overflow = false;
  while (left > 0 && *p != '\0') {
    const unsigned d = hlibDigitValue(*p);
    if (d >= static_cast<unsigned>(base)) break;
    if (!overflow) {
      acc = acc * base - static_cast<std::int64_t>(d);
      if (acc < limit) overflow = true;
    }
    ++p;
    --left;
  }
  if (end != nullptr) *end = p;
  if (overflow) {
    *value = negative ? INT32_MIN : INT32_MAX;
    return negative ? HLIB_E_NULL : HLIB_E_OVERFLOW;  // 0x80000003 / 0x80000002
  }
  *value = static_cast<std::int32_t>(negative ? acc : -acc);
  return H_OK;
}

HResult hlib_strtoul(std::uint32_t* value, const char* text, const char** end, int base, std::size_t length) {
  if (value == nullptr || text == nullptr || base < 0 || base == 1 || base > 36) return HLIB_E_BAD_ARGUMENT;
  const char* p = text;
  std::size_t left = length;
  bool negative = false;
  (void)hlibParseFront(&p, &left, &base, &negative);
  std::uint64_t acc = 0;
  bool overflow = false;
  while (left > 0 && *p != '\0') {
    const unsigned d = hlibDigitValue(*p);
    if (d >= static_cast<unsigned>(base)) break;
    if (!overflow) {
      acc = acc * static_cast<unsigned>(base) + d;
      if (acc > 0xFFFFFFFFull) overflow = true;
    }
    ++p;
    --left;
  }
  if (end != nullptr) *end = p;
  if (overflow) {
    *value = 0xFFFFFFFFu;
    return HLIB_E_OVERFLOW;
  }
  const auto v = static_cast<std::uint32_t>(acc);
  *value = negative ? 0u - v : v;
  return H_OK;
}
