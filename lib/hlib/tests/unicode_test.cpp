/*
 * Tests the HUnicode code point class against UTF-8, UTF-16 and ASCII, and the table behind
 * hlib_unicodeToCp932. Decoding is checked with fixed byte sequences, then encoding and decoding
 * are run against each other at the points where the encoded length changes. Failed decodes leave
 * the replacement value 0xFFFD in the object, and the consumed count tells a caller how far to
 * move on. The CP932 table is compared with a few known codes and then, where the platform offers
 * the converter, swept in full through iconv.
 */
#include "hlib_unicode.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>

namespace {

using HLIB::HUnicode;

// bytes is a std::string so that it can hold a NUL; such rows pass an explicit size to its
// constructor. length is separate because one row offers the decoder fewer bytes than the sequence
// has.
struct Utf8Row {
  const char* name;
  std::string bytes;
  std::size_t length;
  std::uint32_t code;
  HResult result;
  int consumed;
};

TEST(HlibUnicode, DecodesOneUtf8Sequence) {
  // consumed depends on the kind of failure. A malformed sequence gives 1, so decoding can resume
  // at the next byte; an incomplete one gives 0, so it can be retried with more input; a complete
  // one above the range gives its full length. F4 90 80 80 decodes to 0x110000, one past the
  // highest code point.
  const Utf8Row rows[] = {
      {"ascii", "A", 1, 0x41, 0, 1},
      {"hiragana a", "\xE3\x81\x82", 3, 0x3042, 0, 3},
      {"two bytes", "\xC3\xA9", 2, 0xE9, 0, 2},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600, 0, 4},
      {"highest code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF, 0, 4},
      {"overlong lead C0", std::string("\xC0\x80", 2), 2, 0xFFFD, 0x80000005u, 1},
      {"continuation as lead", "\x80", 1, 0xFFFD, 0x80000005u, 1},
      {"lead FE", "\xFE", 1, 0xFFFD, 0x80000005u, 1},
      {"incomplete", "\xE3\x81", 2, 0xFFFD, 0x80000004u, 0},
      {"length shorter than sequence", "\xE3\x81\x82", 2, 0xFFFD, 0x80000004u, 0},
      {"NUL inside", std::string("\xE3\x00\x82", 3), 3, 0xFFFD, 0x80000005u, 1},
      {"above range", "\xF4\x90\x80\x80", 4, 0xFFFD, 0x80000007u, 4},
      {"six bytes above range", "\xFD\xBF\xBF\xBF\xBF\xBF", 6, 0xFFFD, 0x80000007u, 6},
      {"length 0", "A", 0, 0xFFFD, 0x80000004u, 0},
  };
  for (const Utf8Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts as a space, so a failed decode has to store 0xFFFD actively.
    HUnicode u(0x20u);
    int consumed = -1;
    EXPECT_EQ(u.setUtf8(row.bytes.data(), row.length, &consumed), row.result);
    EXPECT_EQ(u.code(), row.code);
    EXPECT_EQ(consumed, row.consumed);
  }
  HUnicode u;
  int consumed = -1;
  EXPECT_EQ(u.setUtf8(nullptr, 3, &consumed), 0x80000001u);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(u.code(), 0xFFFDu);
}

TEST(HlibUnicode, Utf8AndUtf16RoundTrip) {
  // Pairs on both sides of each length change: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and 0x10000.
  const std::uint32_t codes[] = {0, 0x41, 0x7F, 0x80, 0x7FF, 0x800, 0x3042, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  for (std::uint32_t code : codes) {
    SCOPED_TRACE(code);
    const HUnicode u(code);
    char buffer[8];
    int count = 0;
    ASSERT_EQ(u.toUtf8(buffer, sizeof(buffer), &count), 0u);
    const int expectedCount = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    EXPECT_EQ(count, expectedCount);
    HUnicode back;
    int consumed = 0;
    if (code != 0) {  // a NUL byte decodes as the code point 0 as well
      EXPECT_EQ(back.setUtf8(buffer, static_cast<std::size_t>(count), &consumed), 0u);
      EXPECT_EQ(back, u);
      EXPECT_EQ(consumed, count);
    }
    // Too small a buffer: nothing written, count 0.
    EXPECT_EQ(u.toUtf8(buffer, static_cast<std::size_t>(count - 1), &count), 0x80000002u);
    // The call overwrites count, so the round trip above, which needs the real length, has to come
    // first.
    EXPECT_EQ(count, 0);

    // Preset to 1 because a single unit must set low to 0, which a zero preset could not show.
    std::uint16_t high = 1;
    std::uint16_t low = 1;
    int units = 0;
    const HResult r = u.toUtf16(&high, &low, &units);
    int used = 0;
    if (code < 0x10000) {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(units, 1);
      EXPECT_EQ(low, 0u);
      EXPECT_EQ(high, code);
    } else {
      // 6 is the success answer for a surrogate pair, so testing a UTF-16 result for equality with
      // 0 would miss it.
      EXPECT_EQ(r, 6u);
      EXPECT_EQ(units, 2);
      EXPECT_EQ(back.setUtf16(high, low, &used), 6u);
      EXPECT_EQ(used, 2);
      EXPECT_EQ(back, u);
    }
  }
}

TEST(HlibUnicode, Utf8ByteLayout) {
  // Four bytes are enough for the longest sequence because no terminator is needed; the strings
  // below are built from count.
  char buffer[4];
  int count = 0;
  ASSERT_EQ(HUnicode(0x3042u).toUtf8(buffer, sizeof(buffer), &count), 0u);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "\xE3\x81\x82");
  ASSERT_EQ(HUnicode(0x1F600u).toUtf8(buffer, sizeof(buffer), &count), 0u);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "\xF0\x9F\x98\x80");
  EXPECT_EQ(HUnicode(0x41u).toUtf8(nullptr, 4, &count), 0x80000003u);
}

TEST(HlibUnicode, SurrogatesAndSingleUnits) {
  HUnicode u;
  int used = 0;
  // For 0x1F600, subtracting 0x10000 leaves 0xF600; its upper ten bits, 0x3D, give 0xD83D and its
  // lower ten, 0x200, give 0xDE00.
  EXPECT_EQ(u.setUtf16(0xD83D, 0xDE00, &used), 6u);
  EXPECT_EQ(u.code(), 0x1F600u);
  EXPECT_EQ(used, 2);
  EXPECT_EQ(u.setUtf16(0xD83D, 0x0041, &used), 0u);  // lone high surrogate
  EXPECT_EQ(u.code(), 0xD83Du);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(u.setUtf16(0x0041, 0xDC00, &used), 0u);
  EXPECT_EQ(u.code(), 0x41u);
  EXPECT_EQ(used, 1);
  u.set(static_cast<std::uint16_t>(0x3042));
  EXPECT_EQ(u, HUnicode(0x3042u));
  EXPECT_EQ(HUnicode(static_cast<std::uint16_t>(0xFFFF)).code(), 0xFFFFu);
  EXPECT_EQ(HUnicode(0x41).code(), 0x41u);  // plain int literals work too
}

TEST(HlibUnicode, RangeLimitAndAsciiConversions) {
  EXPECT_EQ(HUnicode(0x110000u).code(), 0xFFFDu);
  EXPECT_EQ(HUnicode(0xFFFFFFFFu).code(), 0xFFFDu);
  EXPECT_EQ(HUnicode(0x10FFFFu).code(), 0x10FFFFu);
  EXPECT_NE(HUnicode(1u), HUnicode(2u));

  HUnicode u;
  EXPECT_EQ(u.setChar('Z'), 0u);
  EXPECT_EQ(u.code(), 0x5Au);
  // setChar and setAscii refuse a byte above 0x7F with different codes, but both store 0xFFFD.
  EXPECT_EQ(u.setChar('\xE9'), 0x80000003u);
  EXPECT_EQ(u.code(), 0xFFFDu);
  EXPECT_EQ(u.setAscii('\x80'), 0x80000007u);
  EXPECT_EQ(u.code(), 0xFFFDu);
  EXPECT_EQ(u.setAscii('a'), 0u);

  char out = 0;
  EXPECT_EQ(HUnicode(0x41u).toAscii(&out, '?'), 0u);
  EXPECT_EQ(out, 'A');
  // The second argument is the substitute, written to out even though the call reports an error.
  EXPECT_EQ(HUnicode(0xE9u).toAscii(&out, '?'), 0x80000003u);
  EXPECT_EQ(out, '?');

  HUnicode letter(0x47u);
  // toLowerValue returns the converted code, while toLower changes the object and returns a
  // status.
  EXPECT_EQ(letter.toLowerValue(), 0x67u);
  EXPECT_EQ(letter.toLower(), 0u);
  EXPECT_EQ(letter.code(), 0x67u);
  EXPECT_EQ(HUnicode(0xC9u).toLowerValue(), 0xC9u);  // ASCII letters only
}

TEST(HlibCp932, KnownCharacters) {
  struct Row {
    std::uint32_t code;
    std::uint16_t cp932;
  };
  // 0 stands for "no mapping", as for 0xE9 and anything above 0xFFFF, but it is also the correct
  // answer for code point 0.
  const Row rows[] = {
      {0x41, 0x41},      {0x00, 0x00},      {0x7F, 0x7F},    {0x5C, 0x5C},
      {0x3042, 0x82A0},  {0x4E00, 0x88EA},  {0xFF71, 0xB1},  {0x3000, 0x8140},
      {0x00E9, 0},       {0x10000, 0},      {0x1F600, 0},    {0xFFFFFFFF, 0},
      // Characters with two codes take the IBM extension code from 0xFA40.
      {0x2170, 0xFA40},  {0x7E8A, 0xFA5C},  {0x2160, 0xFA4A}, {0xFFE2, 0xFA54},
      // Duplicates without an IBM code keep the JIS X 0208 code.
      {0x2252, 0x81E0},  {0x221A, 0x81E3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(hlib_unicodeToCp932(row.code), row.cp932);
  }
}

// Every entry of the table must decode back to its own code point through
// the platform's CP932 converter, and no code point above ASCII maps into
// the ASCII range.
TEST(HlibCp932, EveryEntryDecodesBackThroughIconv) {
  // Naming the byte order keeps a byte order mark out of the output, so one character gives
  // exactly four bytes.
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    GTEST_SKIP() << "iconv has no CP932 converter here";
  }
  int mapped = 0;
  int mismatches = 0;
  for (std::uint32_t code = 0x80; code <= 0xFFFF; ++code) {
    const std::uint16_t cp = hlib_unicodeToCp932(code);
    if (cp == 0) continue;
    ++mapped;
    char in[2];
    std::size_t inLength = 0;
    // Codes above 0xFF are sent lead byte first, so 0x82A0 becomes 82 A0; the rest, such as 0xB1,
    // are a single byte.
    if (cp > 0xFF) {
      in[0] = static_cast<char>(cp >> 8);
      in[1] = static_cast<char>(cp & 0xFF);
      inLength = 2;
    } else {
      in[0] = static_cast<char>(cp);
      inLength = 1;
    }
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t outLength = sizeof(out);
    // Resets the converter's state, so a failed entry can't influence the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = iconv(cd, &inPtr, &inLength, &outPtr, &outLength);
    // The fourth byte is left out because a code point fits in the lower three.
    const std::uint32_t decoded = static_cast<std::uint32_t>(out[0]) | (static_cast<std::uint32_t>(out[1]) << 8) |
                                  (static_cast<std::uint32_t>(out[2]) << 16);
    if (r == static_cast<std::size_t>(-1) || sizeof(out) - outLength != 4 || decoded != code) {
      // Prints only the first nine mismatches but goes on counting, so the final check sees the
      // total.
      if (++mismatches < 10) ADD_FAILURE() << std::hex << "U+" << code << " -> " << cp << " decodes to " << decoded;
    }
  }
  iconv_close(cd);
  EXPECT_EQ(mismatches, 0);
  // Without a minimum, a table that mapped nothing would pass with zero mismatches.
  EXPECT_GT(mapped, 7000);  // JIS X 0208 alone has more than 6,800 characters
}

}  // namespace
