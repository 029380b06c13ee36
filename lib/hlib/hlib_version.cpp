/*
 * Packs version fields into one 32-bit number, splits it back and renders it as text. Rendering
 * goes through the parser, so a number the parser rejects yields only the placeholder text.
 */
#include "hlib_version.h"

#include "hlib_debug.h"
#include "hlib_string.h"

HResult hlib_makeVersion(std::uint32_t* out, int kind, int major, int minor, int sub, char letter) {
  if (out == nullptr) {
    H_DBGBRK();
    return HLIB_E_VERSION;
  }
  *out = 0;
  const int lower = hlib_toLower(static_cast<unsigned char>(letter));
  // Range checks come before packing because an oversized or negative value would spill into the
  // neighbouring bit fields.
  if ((kind != 0 && kind != 1) || major < 0 || major > 255 || minor < 0 || minor > 9 || sub < 0 || sub > 9 ||
      lower < 'a' || lower > 'z') {
    return HLIB_E_VERSION;
  }
  // Kind 0, major 1, minor 2, sub 3, letter 'c' gives 0x52011702: the third byte is 23 (0x17), the
  // last is 2.
  const std::uint32_t kindByte = kind == 1 ? 0x56u : 0x52u;
  *out = (kindByte << 24) | (static_cast<std::uint32_t>(major) << 16) |
         (static_cast<std::uint32_t>(minor * 10 + sub) << 8) | static_cast<std::uint32_t>(lower - 'a');
  return H_OK;
}

HResult hlib_parseVersion(bool* isV, int* major, int* minor, int* sub, char* letter, std::uint32_t packed) {
  const std::uint32_t kindByte = packed >> 24;
  const std::uint32_t middle = (packed >> 8) & 0xFFu;
  const std::uint32_t index = packed & 0xFFu;
  // Major needs no check, since its eight bits span exactly 0..255.
  if ((kindByte != 0x56u && kindByte != 0x52u) || middle > 99 || index > 25) {
    return HLIB_E_VERSION;
  }
  if (isV != nullptr) *isV = kindByte == 0x56u;
  if (major != nullptr) *major = static_cast<int>((packed >> 16) & 0xFFu);
  // A middle byte of 23 splits into minor 2 and sub 3.
  if (minor != nullptr) *minor = static_cast<int>(middle / 10);
  if (sub != nullptr) *sub = static_cast<int>(middle % 10);
  if (letter != nullptr) *letter = static_cast<char>('a' + index);
  return H_OK;
}

HResult hlib_versionToText(char* buffer, std::size_t size, std::uint32_t packed) {
  if (buffer == nullptr || size == 0) return HLIB_E_VERSION;
  bool isV = false;
  int major = 0;
  int minor = 0;
  int sub = 0;
  char letter = 'a';
  if (hlib_failed(hlib_parseVersion(&isV, &major, &minor, &sub, &letter, packed))) {
    (void)hlib_strlcpy(buffer, size, "V?.???");
    return HLIB_E_VERSION;
  }
  // Letter 'a' is left out: 0x56020A00 reads "V2.10", 0x56020A01 reads "V2.10b".
  if (letter == 'a') {
    (void)hlib_snprintf(buffer, size, nullptr, isV ? "V%d.%d%d" : "R%d.%d%d", major, minor, sub);
  } else {
    (void)hlib_snprintf(buffer, size, nullptr, isV ? "V%d.%d%d%c" : "R%d.%d%d%c", major, minor, sub, letter);
  }
  return H_OK;
}
