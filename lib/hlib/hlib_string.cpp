#include "hlib_string.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// One character of a text as an escaped log line shows it: the bytes it
// takes from the text and what it writes (the bytes themselves, or an
// escape).
struct HlibEscUnit {
  std::size_t taken = 1;
  bool escaped = false;
  char escape[8] = {};
  std::size_t escapeLength = 0;
};

void hlibEscByte(HlibEscUnit& unit, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  unit.escaped = true;
  unit.escape[0] = '\\';
  char named = 0;
  switch (c) {
    case 0x07: named = 'a'; break;
    case 0x08: named = 'b'; break;
    case 0x09: named = 't'; break;
    case 0x0A: named = 'n'; break;
    case 0x0B: named = 'v'; break;
    case 0x0C: named = 'f'; break;
    case 0x0D: named = 'r'; break;
    default: break;
  }
  if (named != 0) {
    unit.escape[1] = named;
    unit.escapeLength = 2;
    return;
  }
  unit.escape[1] = 'x';
  unit.escape[2] = kHex[c >> 4];
  unit.escape[3] = kHex[c & 0xF];
  unit.escapeLength = 4;
}

// Characters that change how the rest of a line reads without being seen:
// C1 controls, line and paragraph separators, marks and overrides of the
// writing direction.
bool hlibEscCodePoint(std::uint32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F || cp == 0x2028 ||
         cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// The character at s (avail bytes left, at least 1). Well-formed UTF-8 only: no overlong
// forms, surrogates or code points above U+10FFFF; a byte that starts no
// such sequence is one unit of its own.
HlibEscUnit hlibEscNext(const unsigned char* s, std::size_t avail) {
  HlibEscUnit unit;
  const unsigned char c = s[0];
  if (c < 0x20 || c == 0x7F) {
    hlibEscByte(unit, c);
    return unit;
  }
  if (c < 0x80) {
    return unit;
  }
  std::size_t length = 0;
  std::uint32_t cp = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    cp = c & 0x0Fu;
    if (c == 0xE0) low = 0xA0;   // overlong
    if (c == 0xED) high = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    cp = c & 0x07u;
    if (c == 0xF0) low = 0x90;   // overlong
    if (c == 0xF4) high = 0x8F;  // above U+10FFFF
  }
  bool wellFormed = length != 0 && avail >= length;
  for (std::size_t k = 1; wellFormed && k < length; ++k) {
    const unsigned char b = s[k];
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) {
      wellFormed = false;
    } else {
      cp = (cp << 6) | (b & 0x3Fu);
    }
  }
  if (!wellFormed) {
    hlibEscByte(unit, c);
    return unit;
  }
  unit.taken = length;
  if (hlibEscCodePoint(cp)) {
    static const char kHex[] = "0123456789abcdef";
    unit.escaped = true;
    unit.escape[0] = '\\';
    unit.escape[1] = 'u';
    unit.escape[2] = kHex[(cp >> 12) & 0xF];
    unit.escape[3] = kHex[(cp >> 8) & 0xF];
    unit.escape[4] = kHex[(cp >> 4) & 0xF];
    unit.escape[5] = kHex[cp & 0xF];
    unit.escapeLength = 6;
  }
  return unit;
}

std::size_t hlibEscLength(const HlibEscUnit& unit) { return unit.escaped ? unit.escapeLength : unit.taken; }

// Writes length bytes of s escaped, unit by unit; stops before a unit that
// does not fit whole. Answers false when it stopped early.
bool hlibEscWrite(HlibFmtOut& out, const char* s, std::size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  std::size_t i = 0;
  while (i < length) {
    const HlibEscUnit unit = hlibEscNext(p + i, length - i);
    if (out.limit - out.count < hlibEscLength(unit)) {
      return false;
    }
    if (unit.escaped) {
      out.text(unit.escape, unit.escapeLength);
    } else {
      out.text(s + i, unit.taken);
    }
    i += unit.taken;
  }
  return true;
}

// Escaped length of length bytes of s, counted until it reaches limit.
std::uint64_t hlibEscMeasure(const char* s, std::size_t length, std::uint64_t limit) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  std::uint64_t n = 0;
  std::size_t i = 0;
  while (i < length && n < limit) {
    const HlibEscUnit unit = hlibEscNext(p + i, length - i);
    n += hlibEscLength(unit);
    i += unit.taken;
  }
  return n;
}

// An escaped %s: padded to the width by its escaped length; with
// endsFormat the line feeds that end s are written as they are, after the
// rest escaped. Answers false when the output was cut inside the text.
bool hlibFormatEscaped(HlibFmtOut& out, const HlibFmtSpec& spec, const char* s, bool endsFormat) {
  std::size_t length = s != nullptr ? std::strlen(s) : 0;
  std::size_t feeds = 0;
  if (endsFormat) {
    while (feeds < length && s[length - 1 - feeds] == '\n') ++feeds;
    length -= feeds;
  }
  std::uint64_t shown = feeds;
  if (spec.width != 0 && s != nullptr) {
    // Only whether it reaches the width matters.
    shown += hlibEscMeasure(s, length, spec.width);
  }
  const std::uint64_t pad = spec.width > shown ? spec.width - shown : 0;
  if (!spec.left) out.repeat(' ', pad);
  if (length != 0 && !hlibEscWrite(out, s, length)) {
    return false;
  }
  out.repeat('\n', feeds);
  if (spec.left) out.repeat(' ', pad);
  return true;
}

HResult hlibFormat(char* buffer, std::size_t size, int* written, const char* format, va_list args, bool escape);

}  // namespace

HResult hlib_vsnprintf(char* buffer, std::size_t size, int* written, const char* format, va_list args) {
  return hlibFormat(buffer, size, written, format, args, false);
}

HResult hlib_vsnprintfLogLine(char* buffer, std::size_t size, int* written, const char* format, va_list args) {
  return hlibFormat(buffer, size, written, format, args, true);
}

HResult hlib_snprintfLogLine(char* buffer, std::size_t size, int* written, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HResult r = hlib_vsnprintfLogLine(buffer, size, written, format, args);
  va_end(args);
  return r;
}

HResult hlib_escapeText(char* buffer, std::size_t size, int* written, const char* text, std::size_t length) {
  if (buffer == nullptr || size == 0 || (text == nullptr && length != 0)) {
    if (written != nullptr) *written = 0;
    return HLIB_E_FORMAT_ARGS;
  }
  const std::size_t maxLimit = 0x7FFFFFFFu;
  HlibFmtOut out{buffer, size - 1 < maxLimit ? size - 1 : maxLimit, 0};
  const bool whole = length == 0 || hlibEscWrite(out, text, length);
  buffer[out.count] = '\0';
  if (written != nullptr) *written = static_cast<int>(out.count);
  return whole ? H_OK : HLIB_E_TRUNCATED;
}

std::string hlib_escapedShortened(const char* text, std::size_t length, std::size_t maxLength,
                                  std::size_t keepFirst) {
  std::string result;
  if (text == nullptr) {
    return result;
  }
  // The escaped form of each character, in order.
  std::vector<std::string> units;
  std::size_t total = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < length;) {
    const HlibEscUnit unit = hlibEscNext(p + i, length - i);
    units.emplace_back(unit.escaped ? std::string(unit.escape, unit.escapeLength) : std::string(text + i, unit.taken));
    total += units.back().size();
    i += unit.taken;
  }
  if (total <= maxLength) {
    for (const std::string& u : units) result += u;
    return result;
  }
  const std::size_t room = maxLength > 3 ? maxLength - 3 : 0;
  const std::size_t headRoom = keepFirst < room ? keepFirst : room;
  std::size_t head = 0;
  std::size_t headBytes = 0;
  while (head < units.size() && headBytes + units[head].size() <= headRoom) {
    headBytes += units[head++].size();
  }
  std::size_t tail = units.size();
  std::size_t tailBytes = 0;
  while (tail > head && headBytes + tailBytes + units[tail - 1].size() <= room) {
    tailBytes += units[--tail].size();
  }
  for (std::size_t i = 0; i < head; ++i) result += units[i];
  result += "...";
  for (std::size_t i = tail; i < units.size(); ++i) result += units[i];
  return result;
}

namespace {

HResult hlibFormat(char* buffer, std::size_t size, int* written, const char* format, va_list args, bool escape) {
  if (buffer == nullptr || format == nullptr || size == 0) {
    if (written != nullptr) *written = 0;
    return HLIB_E_FORMAT_ARGS;
  }
  // The written count is an int: never store more than INT_MAX characters.
  const std::size_t maxLimit = 0x7FFFFFFFu;
  HlibFmtOut out{buffer, size - 1 < maxLimit ? size - 1 : maxLimit, 0};

  const char* p = format;
  // Set when an escaped argument stopped before a unit that did not fit:
  // the output ends there.
  bool cut = false;
  while (*p != '\0' && !out.full() && !cut) {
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
        if (escape) {
          cut = !hlibFormatEscaped(out, spec, s, p[1] == '\0');
          ++p;
          break;
        }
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
      case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        if (escape) {
          cut = !hlibEscWrite(out, &c, 1);
        } else {
          out.put(c);
        }
        ++p;
        break;
      }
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

}  // namespace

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
