/*
 * Turns a short run of hexadecimal digits into a 32-bit number, storing the result only once every
 * character has proved valid.
 */
#include "hlib_hex.h"

int hlib_hexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

bool hlib_parseHexDigits(const char* begin, const char* end, std::uint32_t* value) {
  if (begin == nullptr || end == nullptr || value == nullptr || end <= begin || end - begin > 8) {
    return false;
  }
  std::uint32_t parsed = 0;
  for (const char* p = begin; p != end; ++p) {
    const int digit = hlib_hexDigitValue(*p);
    if (digit < 0) {
      return false;
    }
    // Each digit moves the earlier ones up four bits: "1F" gives 1, then 0x1F.
    parsed = (parsed << 4) | static_cast<std::uint32_t>(digit);
  }
  *value = parsed;
  return true;
}
