/*
 * Pins down the exact results of hlib's formatting, memory, string, character-class and
 * number-parsing functions. Larger cases are tables walked by a loop, with SCOPED_TRACE naming the
 * row that fails; the formatter tables go through formatRow, which makes the variadic call and
 * watches guard bytes behind the buffer. Output variables are usually preset to a value the call
 * has to replace, so an output left untouched is noticed. Status codes are written as plain
 * numbers and have to be read per function: 0x80000003 is a refused argument for hlib_memcpy but
 * negative overflow for hlib_strtol.
 */
#include "hlib_string.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One formatter case: a format with at most one argument of the given kind.
enum class FmtArg { None, Int, Uint, Str };

// Only the field that kind selects is read: number for Int and Uint, text for Str, neither for
// None. number is a long long so that one field can hold both INT_MIN and 4294967295 before it is
// cast to the argument's real type.
struct FmtRow {
  const char* name;
  const char* format;
  FmtArg kind;
  long long number;
  const char* text;
  const char* expected;
};

// Formats into a block of size + 8 bytes prefilled with '#', while telling the formatter only
// about size, so the last eight bytes reveal an overrun. The returned string ends at the first
// NUL, so size has to be at least 1 and the call has to terminate its output; refused calls are
// therefore tested directly and not through this helper.
std::string formatRow(const FmtRow& row, std::size_t size, int* written, HResult* result) {
  std::vector<char> buffer(size + 8, '#');
  char* b = buffer.data();
  // The type of a variadic argument is fixed at compile time, so each kind needs its own call. The
  // casts matter: passing the long long itself where the format reads an int or unsigned would be
  // undefined behaviour.
  switch (row.kind) {
    case FmtArg::None:
      *result = hlib_snprintf(b, size, written, row.format);
      break;
    case FmtArg::Int:
      *result = hlib_snprintf(b, size, written, row.format, static_cast<int>(row.number));
      break;
    case FmtArg::Uint:
      *result = hlib_snprintf(b, size, written, row.format, static_cast<unsigned>(row.number));
      break;
    case FmtArg::Str:
      *result = hlib_snprintf(b, size, written, row.format, row.text);
      break;
  }
  // Nothing may be written past the buffer's size.
  for (std::size_t i = size; i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], '#') << "byte " << i << " written past the end";
  }
  return std::string(b);
}

TEST(HlibSnprintf, FormatsConversionsFlagsAndWidths) {
  // Several rows differ from the standard printf and must stay that way: '+' leaves a zero value
  // as "0", '0' wins over '-', %c ignores its width, and a null string prints as empty text,
  // padded to the width. An unknown letter prints itself and consumes no argument, so "%-5q%d"
  // with 9 gives "q9". A format that ends inside a conversion drops the unfinished part.
  const FmtRow rows[] = {
      {"plain", "abc", FmtArg::None, 0, nullptr, "abc"},
      {"d", "%d", FmtArg::Int, 12345, nullptr, "12345"},
      {"d negative", "%d", FmtArg::Int, -7, nullptr, "-7"},
      {"d minimum", "%d", FmtArg::Int, INT_MIN, nullptr, "-2147483648"},
      {"d width", "%5d", FmtArg::Int, -42, nullptr, "  -42"},
      {"d zero", "%05d", FmtArg::Int, -42, nullptr, "-0042"},
      {"d left", "%-5d|", FmtArg::Int, -42, nullptr, "-42  |"},
      {"d plus zero value", "%+d", FmtArg::Int, 0, nullptr, "0"},
      {"d plus", "%+d", FmtArg::Int, 42, nullptr, "+42"},
      {"d plus width", "%+5d", FmtArg::Int, 42, nullptr, "  +42"},
      {"d plus zero pad", "%+05d", FmtArg::Int, 42, nullptr, "+0042"},
      {"d zero wins over left", "%-05d", FmtArg::Int, 7, nullptr, "00007"},
      {"d flags any order", "%0-5d", FmtArg::Int, 7, nullptr, "00007"},
      {"d wider than width", "%2d", FmtArg::Int, 12345, nullptr, "12345"},
      {"u max", "%u", FmtArg::Uint, 4294967295LL, nullptr, "4294967295"},
      {"u plus ignored", "%+u", FmtArg::Uint, 5, nullptr, "5"},
      {"x", "%x", FmtArg::Uint, 0xdeadbeefLL, nullptr, "deadbeef"},
      {"x zero", "%x", FmtArg::Uint, 0, nullptr, "0"},
      {"X zero pad", "%08X", FmtArg::Uint, 0xBEEF, nullptr, "0000BEEF"},
      {"X left", "%-6X|", FmtArg::Uint, 0xAB, nullptr, "AB    |"},
      {"s", "<%s>", FmtArg::Str, 0, "text", "<text>"},
      {"s width", "%6s", FmtArg::Str, 0, "ab", "    ab"},
      {"s left", "%-6s|", FmtArg::Str, 0, "ab", "ab    |"},
      {"s zero flag ignored", "%05s", FmtArg::Str, 0, "ab", "   ab"},
      {"s longer than width", "%3s", FmtArg::Str, 0, "abcdef", "abcdef"},
      {"s null with width", "[%5s]", FmtArg::Str, 0, nullptr, "[     ]"},
      {"s null", "[%s]", FmtArg::Str, 0, nullptr, "[]"},
      {"c", "%c", FmtArg::Int, 'A', nullptr, "A"},
      {"c width ignored", "%5c|", FmtArg::Int, 'A', nullptr, "A|"},
      {"percent", "100%%", FmtArg::None, 0, nullptr, "100%"},
      {"unknown letter prints itself", "%ld", FmtArg::None, 0, nullptr, "ld"},
      {"unknown letter keeps argument", "%-5q%d", FmtArg::Int, 9, nullptr, "q9"},
      {"percent at end", "abc%", FmtArg::None, 0, nullptr, "abc"},
      {"flags at end", "abc%-05", FmtArg::None, 0, nullptr, "abc"},
      {"precision is not supported", "%.2d", FmtArg::Int, 5, nullptr, ".2d"},
  };
  for (const FmtRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Neither preset is an expected outcome: written can't be negative for these rows, and success
    // is 0.
    int written = -1;
    HResult result = 1;
    // 64 bytes hold the longest expected text with room to spare, so truncation plays no part in
    // this table.
    const std::string out = formatRow(row, 64, &written, &result);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(out, row.expected);
    EXPECT_EQ(written, static_cast<int>(std::strlen(row.expected)));
  }
}

// The size counts the terminator, so size 4 leaves three characters and 12345 becomes "123".
// Cutting is a success here, and written counts the characters stored, where the standard snprintf
// would return the length of the uncut text.
TEST(HlibSnprintf, TruncatesAndStillSucceeds) {
  // The inner FmtRow has an empty name because the trace uses the outer one; its expected field
  // holds the text after cutting.
  struct Row {
    const char* name;
    std::size_t size;
    FmtRow format;
  };
  // Padding and content share the same space. "%7s" with "abcdef" produces one space and six
  // letters, and size 6 keeps five characters of that, giving " abcd". The two huge widths have to
  // behave as very wide fields: the padding fills the buffer and the value is never reached, and a
  // width beyond 32 bits must not wrap to a small one.
  const Row rows[] = {
      {"size 4 with 12345", 4, {"", "%d", FmtArg::Int, 12345, nullptr, "123"}},
      {"size 1 stores only the terminator", 1, {"", "%d", FmtArg::Int, 12345, nullptr, ""}},
      {"text cut", 5, {"", "%s", FmtArg::Str, 0, "abcdefgh", "abcd"}},
      {"padding cut", 4, {"", "%8s", FmtArg::Str, 0, "ab", "   "}},
      {"right-justified text cut after its padding", 6, {"", "%7s", FmtArg::Str, 0, "abcdef", " abcd"}},
      {"left padding cut", 4, {"", "%-6d", FmtArg::Int, 12, nullptr, "12 "}},
      {"zero padding cut", 3, {"", "%08X", FmtArg::Uint, 0xBEEF, nullptr, "00"}},
      {"huge width", 10, {"", "%4294967295d", FmtArg::Int, 1, nullptr, "         "}},
      {"width beyond 32 bits", 6, {"", "%99999999999999999999s", FmtArg::Str, 0, "x", "     "}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int written = -1;
    HResult result = 1;
    const std::string out = formatRow(row.format, row.size, &written, &result);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(out, row.format.expected);
    EXPECT_EQ(written, static_cast<int>(std::strlen(row.format.expected)));
  }
}

// A refusal sets written to 0 when the pointer is given, which is why it is put back to 5 before
// the second call. The text "keep" is the witness that neither the null format nor the size of 0
// changed the buffer.
TEST(HlibSnprintf, RefusesNullBufferNullFormatAndSizeZero) {
  char buffer[8] = "keep";
  int written = 5;
  EXPECT_EQ(hlib_snprintf(nullptr, 8, &written, "%d", 1), 0x80000000u);
  EXPECT_EQ(written, 0);
  written = 5;
  EXPECT_EQ(hlib_snprintf(buffer, 8, &written, nullptr), 0x80000000u);
  EXPECT_EQ(written, 0);
  // Combines a refusal with a null written pointer, so the error path has to check that pointer
  // too before it stores the 0.
  EXPECT_EQ(hlib_snprintf(buffer, 0, nullptr, "%d", 1), 0x80000000u);
  EXPECT_STREQ(buffer, "keep");  // size 0: nothing written
  // A null written pointer is allowed.
  EXPECT_EQ(hlib_snprintf(buffer, sizeof(buffer), nullptr, "%u", 7u), 0u);
  EXPECT_STREQ(buffer, "7");
}

// Turns a variadic call into the va_list that hlib_vsnprintf takes. The result is kept in a
// variable because va_end has to run in this same function before it returns.
HResult callVsnprintf(char* buffer, std::size_t size, int* written, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HResult r = hlib_vsnprintf(buffer, size, written, format, args);
  va_end(args);
  return r;
}

TEST(HlibSnprintf, ArgumentListFormConsumesArgumentsInOrder) {
  char buffer[64];
  int written = 0;
  // Four conversions take four arguments of mixed types, so reading one with the wrong size or out
  // of order would spoil those after it. The closing %% takes none. The ten characters of "a=-1 ff
  // z%" are what written reports.
  EXPECT_EQ(callVsnprintf(buffer, sizeof(buffer), &written, "%s=%d %x %c%%", "a", -1, 255u, 'z'), 0u);
  EXPECT_STREQ(buffer, "a=-1 ff z%");
  EXPECT_EQ(written, 10);
}

// Length 0 is treated differently by each function: hlib_memcpy accepts it as a copy of nothing,
// hlib_memset refuses it, and hlib_memcmp answers equal.
TEST(HlibMemory, CopySetCompare) {
  unsigned char a[4] = {1, 2, 3, 4};
  unsigned char b[4] = {0, 0, 0, 0};
  EXPECT_EQ(hlib_memcpy(b, a, 4), 0u);
  EXPECT_EQ(std::memcmp(a, b, 4), 0);
  EXPECT_EQ(hlib_memcpy(nullptr, a, 4), 0x80000003u);
  EXPECT_EQ(hlib_memcpy(b, nullptr, 4), 0x80000003u);
  EXPECT_EQ(hlib_memcpy(b, a, 0), 0u);

  EXPECT_EQ(hlib_memset(b, 0xAB, 4), 0u);
  EXPECT_EQ(b[3], 0xAB);
  EXPECT_EQ(hlib_memset(b, 0, 0), 0x80000003u);
  EXPECT_EQ(hlib_memset(nullptr, 0, 4), 0x80000003u);

  // The first bytes decide, as the second ones are equal. Read as unsigned, 0x80 is 128 and
  // greater than 1; read as signed it would be -128 and the results 1 and 2 would swap. 1 means
  // the first block is greater, 2 that the second is.
  const unsigned char high[2] = {0x80, 0};
  const unsigned char low[2] = {0x01, 0};
  EXPECT_EQ(hlib_memcmp(a, a, 4), 0u);
  EXPECT_EQ(hlib_memcmp(high, low, 2), 1u);  // bytes are unsigned
  EXPECT_EQ(hlib_memcmp(low, high, 2), 2u);
  EXPECT_EQ(hlib_memcmp(high, low, 0), 0u);
  EXPECT_EQ(hlib_memcmp(nullptr, low, 1), 0x80000003u);
}

// Uses the same answers as hlib_memcmp, 0 for equal, 1 for first greater and 2 for second greater,
// but on signed bytes, so 0x80 sorts below 0x01 here. "ab" comes before "abc" because its
// terminator is compared with 'c'. A limit of 0 is refused, while hlib_memcmp accepts it.
TEST(HlibString, CompareAsSignedBytesUpToNOrTerminator) {
  EXPECT_EQ(hlib_strncmp("abc", "abc", 10), 0u);
  EXPECT_EQ(hlib_strncmp("abd", "abc", 10), 1u);
  EXPECT_EQ(hlib_strncmp("ab", "abc", 10), 2u);
  EXPECT_EQ(hlib_strncmp("abX", "abY", 2), 0u);
  EXPECT_EQ(hlib_strncmp("\x80", "\x01", 1), 2u);  // -128 < 1
  EXPECT_EQ(hlib_strncmp("a", "a", 0), 0x80000003u);
  EXPECT_EQ(hlib_strncmp(nullptr, "a", 1), 0x80000003u);
  EXPECT_EQ(hlib_strncmp("a", nullptr, 1), 0x80000003u);
}

// The two copies count differently. hlib_strlcpy takes the whole buffer size, so 4 means three
// characters and a NUL; hlib_strncpy takes a number of characters and writes the NUL after them,
// so its destination needs n + 1 bytes.
TEST(HlibString, BoundedCopies) {
  char d[8];
  // 0x80000005 reports a cut, yet the buffer still holds a terminated prefix that can be used.
  EXPECT_EQ(hlib_strlcpy(d, 4, "abcdef"), 0x80000005u);
  EXPECT_STREQ(d, "abc");
  EXPECT_EQ(hlib_strlcpy(d, 4, "abc"), 0u);
  EXPECT_STREQ(d, "abc");
  EXPECT_EQ(hlib_strlcpy(d, 1, "abc"), 0x80000005u);
  EXPECT_STREQ(d, "");
  EXPECT_EQ(hlib_strlcpy(d, 0, "abc"), 0x80000003u);
  EXPECT_EQ(hlib_strlcpy(nullptr, 4, "abc"), 0x80000003u);
  EXPECT_EQ(hlib_strlcpy(d, 4, nullptr), 0x80000003u);

  // Filled without a NUL, so the comparison with "abc" succeeds only if the copy itself wrote the
  // terminator into e[3].
  char e[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(hlib_strncpy(e, "abc", 3), 5u);  // exactly n characters: stopped after n
  EXPECT_STREQ(e, "abc");
  // The function can't tell "abc" from "abcdef" when n is 3: in both cases it stops on the count
  // before it meets a NUL and answers 5. Only "ab", whose NUL lies within the first three, gives
  // 0.
  EXPECT_EQ(hlib_strncpy(e, "abcdef", 3), 5u);
  EXPECT_STREQ(e, "abc");
  EXPECT_EQ(hlib_strncpy(e, "ab", 3), 0u);
  EXPECT_STREQ(e, "ab");
  EXPECT_EQ(hlib_strncpy(e, "ab", 0), 0x80000003u);
  EXPECT_EQ(hlib_strncpy(nullptr, "ab", 3), 0x80000003u);
}

// The two length functions differ at the limit. For "abc" with limit 3, hlib_strlen succeeds,
// while hlib_strnlen wants the NUL itself inside the limit and needs 4. When the limit is hit,
// both still store the limit as the length; a null text stores 0.
TEST(HlibString, LengthsAndSearch) {
  std::uint32_t length = 99;
  EXPECT_EQ(hlib_strlen("abc", 3, &length), 0u);  // exactly maxLength counts fully
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(hlib_strlen("abcd", 3, &length), 0x80000004u);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(hlib_strlen(nullptr, 3, &length), 0x80000003u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(hlib_strlen("abc", 3, nullptr), 0x80000003u);

  EXPECT_EQ(hlib_strnlen("abc", 4, &length), 0u);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(hlib_strnlen("abc", 3, &length), 0x80000004u);  // the NUL is not among the first 3
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(hlib_strnlen(nullptr, 3, &length), 0x80000003u);
  EXPECT_EQ(length, 0u);

  // Not terminated within the limit: nothing past maxLength may be read.
  const char unterminated[3] = {'x', 'y', 'z'};
  EXPECT_EQ(hlib_strnlen(unterminated, 3, &length), 0x80000004u);

  const char* text = "a,b";
  const char* pos = text;
  // The terminator counts as a searchable character, so '\0' is found at index 3 when the limit is
  // 4. 'b' sits at index 2 and is out of reach for a limit of 2; a failed search sets pos to null,
  // replacing the earlier hit.
  EXPECT_EQ(hlib_strnchr(text, ',', 3, &pos), 0u);
  EXPECT_EQ(pos, text + 1);
  EXPECT_EQ(hlib_strnchr(text, '\0', 4, &pos), 0u);
  EXPECT_EQ(pos, text + 3);
  EXPECT_EQ(hlib_strnchr(text, 'b', 2, &pos), 0x80000004u);
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(hlib_strnchr(text, 'q', 100, &pos), 0x80000004u);  // stops at the terminator
  EXPECT_EQ(hlib_strnchr(text, 'a', 0, &pos), 0x80000003u);
  EXPECT_EQ(hlib_strnchr(nullptr, 'a', 3, &pos), 0x80000003u);
  EXPECT_EQ(pos, nullptr);
}

TEST(HlibString, CharacterClassesAreAsciiOnly) {
  // Covers the values of a signed char as well as those of an unsigned one, because callers may
  // pass either.
  for (int c = -128; c < 256; ++c) {
    SCOPED_TRACE(c);
    // Tested before the standard function in each expression below, since std::isalpha and its
    // relatives are undefined for negative values other than EOF. Outside ASCII the classes are
    // false and the case conversions return their input.
    const bool ascii = c >= 0 && c < 128;
    EXPECT_EQ(hlib_isAlpha(c), ascii && std::isalpha(c) != 0);
    EXPECT_EQ(hlib_isDigit(c), ascii && std::isdigit(c) != 0);
    EXPECT_EQ(hlib_isLower(c), ascii && std::islower(c) != 0);
    EXPECT_EQ(hlib_isXDigit(c), ascii && std::isxdigit(c) != 0);
    EXPECT_EQ(hlib_isBlank(c), ascii && std::isblank(c) != 0);
    EXPECT_EQ(hlib_isSpace(c), ascii && std::isspace(c) != 0);
    EXPECT_EQ(hlib_toLower(c), ascii ? std::tolower(c) : c);
    EXPECT_EQ(hlib_toUpper(c), ascii ? std::toupper(c) : c);
  }
}

// endOffset is the number of characters consumed from the start of text, including blanks and
// sign; it stays 0 when no digit was found.
struct StrtolRow {
  const char* name;
  const char* text;
  int base;
  std::size_t length;
  std::int32_t value;
  HResult result;
  std::size_t endOffset;
};

TEST(HlibStrtol, ParsesSignsBasesAndSaturates) {
  // Base 0 picks the radix from the prefix: "0x1A" is 1 * 16 + 10 = 26 and "017" is 8 + 7 = 15,
  // while "08" stops after the 0. An explicit base 16 does not skip a prefix, so "0x1A" yields 0
  // and ends at the x. In base 36 "zZ" is 35 * 36 + 35 = 1295. After an overflow the value
  // saturates, but the remaining digits are still consumed, so the end pointer lands on the x
  // after twenty nines.
  const StrtolRow rows[] = {
      {"decimal", "123", 10, 100, 123, 0, 3},
      {"blank then minimum", " -2147483648", 10, 100, INT32_MIN, 0, 12},
      {"maximum", "2147483647", 10, 100, INT32_MAX, 0, 10},
      {"positive overflow", "2147483648", 10, 100, INT32_MAX, 0x80000002u, 10},
      {"negative overflow", "-2147483649", 10, 100, INT32_MIN, 0x80000003u, 11},
      {"long overflow consumes digits", "99999999999999999999x", 10, 100, INT32_MAX, 0x80000002u, 20},
      {"base 0 hex", "0x1A", 0, 100, 26, 0, 4},
      {"base 0 upper hex prefix", "0X1a", 0, 100, 26, 0, 4},
      {"base 0 octal", "017", 0, 100, 15, 0, 3},
      {"base 0 octal stops at 8", "08", 0, 100, 0, 0, 1},
      {"base 0 decimal", "19", 0, 100, 19, 0, 2},
      {"base 0 zero", "0", 0, 100, 0, 0, 1},
      {"explicit base keeps prefix", "0x1A", 16, 100, 0, 0, 1},
      {"base 36", "zZ", 36, 100, 1295, 0, 2},
      {"base 2", "1012", 2, 100, 5, 0, 3},
      {"tabs and plus", "\t +42abc", 10, 100, 42, 0, 5},
      {"length limit", "12345", 10, 3, 123, 0, 3},
      {"no digits", "abc", 10, 100, 0, 0, 0},
      {"empty", "", 10, 100, 0, 0, 0},
      {"length 0", "12", 10, 0, 0, 0, 0},
  };
  for (const StrtolRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Even the rows without digits expect a value of 0 and an end pointer at the start of the
    // text, so 77 and null would show an output that was not written.
    std::int32_t value = 77;
    const char* end = nullptr;
    EXPECT_EQ(hlib_strtol(&value, row.text, &end, row.base, row.length), row.result);
    EXPECT_EQ(value, row.value);
    EXPECT_EQ(end, row.text + row.endOffset);
  }
}

// 1, 37, -1 and 99 lie outside the accepted bases, which are 0 and 2 to 36. A null output or text
// gives the same code as a bad base.
TEST(HlibStrtol, RefusesBadArguments) {
  std::int32_t value = 0;
  std::uint32_t uvalue = 0;
  EXPECT_EQ(hlib_strtol(nullptr, "1", nullptr, 10, 1), 0x80000001u);
  EXPECT_EQ(hlib_strtol(&value, nullptr, nullptr, 10, 1), 0x80000001u);
  EXPECT_EQ(hlib_strtol(&value, "1", nullptr, 1, 1), 0x80000001u);
  EXPECT_EQ(hlib_strtol(&value, "1", nullptr, 37, 1), 0x80000001u);
  EXPECT_EQ(hlib_strtol(&value, "1", nullptr, -1, 1), 0x80000001u);
  EXPECT_EQ(hlib_strtoul(nullptr, "1", nullptr, 10, 1), 0x80000001u);
  EXPECT_EQ(hlib_strtoul(&uvalue, nullptr, nullptr, 10, 1), 0x80000001u);
  EXPECT_EQ(hlib_strtoul(&uvalue, "1", nullptr, 99, 1), 0x80000001u);
}

TEST(HlibStrtoul, ParsesAndSaturates) {
  struct Row {
    const char* text;
    int base;
    std::uint32_t value;
    HResult result;
  };
  // "-1" succeeds with 0xFFFFFFFF because the value is negated modulo 2^32, as the C strtoul does.
  // 4294967296 and 0x100000000 are both one past the maximum, so they saturate and report
  // 0x80000002.
  const Row rows[] = {
      {"4294967295", 10, 0xFFFFFFFFu, 0},
      {"4294967296", 10, 0xFFFFFFFFu, 0x80000002u},
      {"-1", 10, 0xFFFFFFFFu, 0},
      {" +7", 10, 7u, 0},
      {"0xffffffff", 0, 0xFFFFFFFFu, 0},
      {"0x100000000", 0, 0xFFFFFFFFu, 0x80000002u},
      {"0777", 0, 511u, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::uint32_t value = 5;
    EXPECT_EQ(hlib_strtoul(&value, row.text, nullptr, row.base, 100), row.result);
    EXPECT_EQ(value, row.value);
  }
}

TEST(HlibStrtol, SkipBlanksAndSign) {
  const char* p = " \t-5";
  std::size_t left = 4;
  bool negative = false;
  // Pointer and remaining length have to move together: a space, a tab and the sign are consumed,
  // so 4 becomes 1 and p stops on the first digit.
  EXPECT_EQ(hlib_skipBlanksAndSign(&p, &left, &negative), 0u);
  EXPECT_TRUE(negative);
  EXPECT_EQ(*p, '5');
  EXPECT_EQ(left, 1u);
  EXPECT_EQ(hlib_skipBlanksAndSign(nullptr, &left, &negative), 0x80000001u);
}

}  // namespace
