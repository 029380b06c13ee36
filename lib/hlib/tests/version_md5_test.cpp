/*
 * Checks hlib's version number functions and its MD5 functions against fixed expected values. The
 * version tests pack numbers, unpack them again and turn them into text, with 0 expected for
 * success and 0x80000000 for refusal. The MD5 tests feed data in pieces through md5Chunked, which
 * runs Init, Update and Final in that order, and compare the text that md5Hex makes of the digest.
 */
#include "hlib_md5.h"
#include "hlib_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A packed number holds the character V or R, the major number, minor times ten plus sub, and the
// letter counted from a. V2.10b is therefore 0x56, 0x02, 10 = 0x0A and 1, together 0x56020A01.
TEST(HlibVersion, MakeVersionPacksAndRefuses) {
  struct Row {
    const char* name;
    int kind, major, minor, sub;
    char letter;
    std::uint32_t packed;
    HResult result;
  };
  const Row rows[] = {
      {"V2.10 B lower-cased", 1, 2, 1, 0, 'B', 0x56020A01u, 0},
      {"R1.00a", 0, 1, 0, 0, 'a', 0x52010000u, 0},
      {"V255.99z", 1, 255, 9, 9, 'z', 0x56FF6319u, 0},
      {"minor 10", 1, 2, 10, 0, 'b', 0, 0x80000000u},
      {"sub 10", 1, 2, 0, 10, 'b', 0, 0x80000000u},
      {"kind 2", 2, 1, 0, 0, 'a', 0, 0x80000000u},
      {"kind negative", -1, 1, 0, 0, 'a', 0, 0x80000000u},
      {"major 256", 1, 256, 0, 0, 'a', 0, 0x80000000u},
      {"major negative", 1, -1, 0, 0, 'a', 0, 0x80000000u},
      {"minor negative", 1, 1, -1, 0, 'a', 0, 0x80000000u},
      {"letter digit", 1, 1, 0, 0, '1', 0, 0x80000000u},
      {"letter high byte", 1, 1, 0, 0, '\xE1', 0, 0x80000000u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The start value differs from every expected one, so a refused row passes only if the
    // function itself stores 0.
    std::uint32_t out = 0xDEADBEEFu;
    EXPECT_EQ(hlib_makeVersion(&out, row.kind, row.major, row.minor, row.sub, row.letter), row.result);
    EXPECT_EQ(out, row.packed);
  }
}

// The bytes stand in order of weight, so plain integer comparison ranks versions of one kind:
// V1.99z is 0x56016319 and stays below V2.00a, 0x56020000.
TEST(HlibVersion, PackedNumbersOrderByMajorMinorSubLetter) {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
  std::uint32_t d = 0;
  ASSERT_EQ(hlib_makeVersion(&a, 1, 1, 9, 9, 'z'), 0u);
  ASSERT_EQ(hlib_makeVersion(&b, 1, 2, 0, 0, 'a'), 0u);
  ASSERT_EQ(hlib_makeVersion(&c, 1, 2, 0, 1, 'a'), 0u);
  ASSERT_EQ(hlib_makeVersion(&d, 1, 2, 0, 1, 'b'), 0u);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_LT(c, d);
}

TEST(HlibVersion, ParseVersionWritesOnlyValidNumbers) {
  bool isV = false;
  int major = -1;
  int minor = -1;
  int sub = -1;
  char letter = '?';
  EXPECT_EQ(hlib_parseVersion(&isV, &major, &minor, &sub, &letter, 0x56020A01u), 0u);
  EXPECT_TRUE(isV);
  EXPECT_EQ(major, 2);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(sub, 0);
  EXPECT_EQ(letter, 'b');
  // Null outputs are skipped. The byte 0x09 splits into minor 0 and sub 9.
  EXPECT_EQ(hlib_parseVersion(nullptr, nullptr, &minor, nullptr, nullptr, 0x52000914u), 0u);
  EXPECT_EQ(minor, 0);

  const std::uint32_t invalid[] = {0x41000000u, 0x56006400u, 0x5600001Au, 0u};
  for (std::uint32_t packed : invalid) {
    SCOPED_TRACE(packed);
    // Reset before each call, because a refusal must leave these outputs as they were.
    major = -1;
    letter = '?';
    EXPECT_EQ(hlib_parseVersion(&isV, &major, &minor, &sub, &letter, packed), 0x80000000u);
    EXPECT_EQ(major, -1);
    EXPECT_EQ(letter, '?');
  }
}

// Letter index 0 is left out of the text, so 0x52010000 reads R1.00 without a final a.
TEST(HlibVersion, VersionToText) {
  struct Row {
    std::uint32_t packed;
    const char* text;
    HResult result;
  };
  const Row rows[] = {
      {0x52010000u, "R1.00", 0},       {0x56000914u, "V0.09u", 0},     {0x56020A01u, "V2.10b", 0},
      {0x56FF6319u, "V255.99z", 0},    {0x41000000u, "V?.???", 0x80000000u},
      {0x56006400u, "V?.???", 0x80000000u},  // middle byte 100
      {0x5201001Au, "V?.???", 0x80000000u},  // letter index 26
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    char buffer[16];
    // The filler makes a missing terminator show up in the string comparison.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(hlib_versionToText(buffer, sizeof(buffer), row.packed), row.result);
    EXPECT_STREQ(buffer, row.text);
  }
  // Four bytes hold three characters and the terminator; shortened text still counts as success.
  char small[4];
  EXPECT_EQ(hlib_versionToText(small, sizeof(small), 0x56020A01u), 0u);
  EXPECT_STREQ(small, "V2.");
  EXPECT_EQ(hlib_versionToText(small, sizeof(small), 0x41000000u), 0x80000000u);
  EXPECT_STREQ(small, "V?.");
  EXPECT_EQ(hlib_versionToText(nullptr, 16, 0x52010000u), 0x80000000u);
  EXPECT_EQ(hlib_versionToText(small, 0, 0x52010000u), 0x80000000u);
}

std::string md5Hex(const std::uint8_t digest[16]) {
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    s += hex[digest[i] >> 4];
    s += hex[digest[i] & 15];
  }
  return s;
}

// The chunk size must not be 0, or i would never advance. Empty data makes no Update call, so Init
// and Final alone must give the digest of the empty string.
std::string md5Chunked(const std::string& data, std::size_t chunk) {
  HMD5Context context;
  hlib_md5Init(&context);
  for (std::size_t i = 0; i < data.size(); i += chunk) {
    const std::size_t n = data.size() - i < chunk ? data.size() - i : chunk;
    hlib_md5Update(&context, data.data() + i, n);
  }
  std::uint8_t digest[16];
  hlib_md5Final(digest, &context);
  return md5Hex(digest);
}

// The test suite of RFC 1321, appendix A.5.
TEST(HlibMd5, MatchesRfc1321SuiteWhateverTheChunking) {
  struct Row {
    std::string data;
    const char* digest;
  };
  const Row rows[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // MD5 works on 64-byte blocks with the length in the last 8 bytes of the final one, so sizes
  // next to 56 and 64 exercise the buffer's edges.
  const std::size_t chunks[] = {1, 2, 3, 7, 55, 56, 63, 64, 65, 128, 1000};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.data);
    for (std::size_t chunk : chunks) {
      SCOPED_TRACE(chunk);
      EXPECT_EQ(md5Chunked(row.data, chunk), row.digest);
    }
  }
}

TEST(HlibMd5, LargeInputSameDigestForAnySplit) {
  std::string data(100000, '\0');
  // The fixed seed gives the same bytes on every run, and the unsigned multiplication wraps by
  // definition.
  std::uint32_t x = 12345;
  for (char& c : data) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  const std::string whole = md5Chunked(data, data.size());
  for (std::size_t chunk : {1u, 13u, 64u, 4095u, 65536u}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(md5Chunked(data, chunk), whole);
  }
  // A million 'a' (the well-known extra vector).
  EXPECT_EQ(md5Chunked(std::string(1000000, 'a'), 4096), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(HlibMd5, FinalClearsTheContextAndNullsAreIgnored) {
  HMD5Context context;
  hlib_md5Init(&context);
  EXPECT_EQ(context.state[0], 0x67452301u);
  EXPECT_EQ(context.state[3], 0x10325476u);
  hlib_md5Update(&context, "abc", 3);
  hlib_md5Update(&context, nullptr, 10);  // ignored
  hlib_md5Update(nullptr, "abc", 3);      // ignored
  std::uint8_t digest[16];
  hlib_md5Final(digest, &context);
  EXPECT_EQ(md5Hex(digest), "900150983cd24fb0d6963f7d28e17f72");
  const HMD5Context zero{};
  // Comparing the raw bytes catches a leftover in any field of the context.
  EXPECT_EQ(std::memcmp(&context, &zero, sizeof(context)), 0);
  hlib_md5Init(nullptr);
  hlib_md5Final(digest, nullptr);
}

}  // namespace
