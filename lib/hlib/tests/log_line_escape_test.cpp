// The formatter of log lines and the escaping of names from outside: a file
// or folder name, a console's text printed into a log line shows its control
// characters as escapes, so it can neither drive the terminal (clear it,
// colour it, ring it) nor start a line of its own; the format's own line
// feeds and tabs stand.
#include "hlib_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A folder name as an attacker would choose it: clears the screen, turns the
// text red, ends the line and forges an information line, rings the bell.
const char kHleForgingName[] = "\x1b[2J\x1b[31mevil\r\n[i] Scene A01 stored\a";
const char kHleForgingNameShown[] = "\\x1b[2J\\x1b[31mevil\\r\\n[i] Scene A01 stored\\a";

std::string hleLogLine(std::size_t size, const char* format, const char* text) {
  std::vector<char> buffer(size + 8, '#');
  int written = -1;
  EXPECT_EQ(hlib_snprintfLogLine(buffer.data(), size, &written, format, text), 0u);
  for (std::size_t i = size; i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], '#') << "byte " << i << " written past the end";
  }
  EXPECT_EQ(written, static_cast<int>(std::strlen(buffer.data())));
  return std::string(buffer.data());
}

TEST(HlibLogLine, ArgumentsShowTheirControlCharactersEscapedTheFormatsOwnStand) {
  const struct {
    const char* name;
    const char* format;
    const char* text;
    std::string expected;
  } rows[] = {
      {"the forging folder", "[E] cannot save \"%s/Show.qzf\": Read-only file system\n", kHleForgingName,
       std::string("[E] cannot save \"") + kHleForgingNameShown + "/Show.qzf\": Read-only file system\n"},
      {"named C0 controls", "%s", "\a\b\t\n\v\f\r.", "\\a\\b\\t\\n\\v\\f\\r."},
      {"other C0 controls and DEL", "<%s>", "\x01\x1b\x1f\x7f", "<\\x01\\x1b\\x1f\\x7f>"},
      {"C1 controls (CSI, NEL)", "%s", "a\xc2\x9b" "1m\xc2\x85", "a\\u009b1m\\u0085"},
      {"a lone byte of the C1 range", "%s", "a\x9b" "2J", "a\\x9b2J"},
      {"direction overrides and marks", "%s", "\xe2\x80\xae" "fdp.exe\xe2\x80\x8f\xd8\x9c\xe2\x81\xa6",
       "\\u202efdp.exe\\u200f\\u061c\\u2066"},
      {"line and paragraph separators", "%s", "a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\u2028b\\u2029"},
      {"overlong, surrogate and beyond U+10FFFF", "%s", "\xc0\x80|\xed\xa0\x80|\xf4\x90\x80\x80",
       "\\xc0\\x80|\\xed\\xa0\\x80|\\xf4\\x90\\x80\\x80"},
      {"a sequence cut short", "%s.", "ab\xe3\x82", "ab\\xe3\\x82."},
      {"names in other scripts stand", "%s", "シーン Ré 🎚 \\x1b", "シーン Ré 🎚 \\x1b"},
      {"the format's tab and line feed", "a\t%s\n", "b", "a\tb\n"},
      {"line feeds ending the format's last %s", "[E]%s", " Reader - cannot read\n\n",
       "[E] Reader - cannot read\n\n"},
      {"a line feed inside that %s", "[E]%s", " a\nb\n", "[E] a\\nb\n"},
      {"a line feed before more format", "%s|", "a\n", "a\\n|"},
      {"a carriage return before the last line feed", "%s", "a\r\n", "a\\r\n"},
      {"a width counts the escapes", "%7s|", "\x1b", "   \\x1b|"},
      {"a left width counts the escapes", "%-7s|", "é\x1b", "é\\x1b |"},
      {"null", "[%4s]", nullptr, "[    ]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(hleLogLine(400, row.format, row.text), row.expected);
  }
  char c[16];
  EXPECT_EQ(hlib_snprintfLogLine(c, sizeof(c), nullptr, "%c%c%c", 'A', 0x1b, 0xe9), 0u);
  EXPECT_STREQ(c, "A\\x1b\\xe9");
  // The general formatter (paths, file contents, settings) writes text as
  // it is.
  EXPECT_EQ(hlib_snprintf(c, sizeof(c), nullptr, "%s", "a\x1b\n"), 0u);
  EXPECT_STREQ(c, "a\x1b\n");
}

// A line cut to its buffer never ends in half of an escape or of a UTF-8
// sequence, and nothing of the format after the cut is written.
TEST(HlibLogLine, ACutLineEndsBetweenWholeCharacters) {
  const struct {
    const char* name;
    std::size_t size;
    const char* format;
    const char* text;
    const char* expected;
  } rows[] = {
      {"an escape that does not fit", 7, "ab%sZ", "c\x1b", "abc"},
      {"an escape that just fits", 8, "ab%sZ", "c\x1b", "abc\\x1b"},
      {"a sequence that does not fit", 5, "a%s!", "bシ", "ab"},
      {"a cut line keeps what fits of its line feeds", 5, "%s", "abc\n\n", "abc\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(hleLogLine(row.size, row.format, row.text), row.expected);
  }
}

TEST(HlibEscapeText, EscapesEveryByteGivenAndCutsBetweenWholeEscapes) {
  // A NUL among the bytes given, and an escaped text escaped again.
  const char raw[] = "a\0b\x1b";
  char out[hlib_escapedSize(sizeof(raw) - 1)];
  int written = -1;
  EXPECT_EQ(hlib_escapeText(out, sizeof(out), &written, raw, sizeof(raw) - 1), 0u);
  EXPECT_STREQ(out, "a\\x00b\\x1b");
  EXPECT_EQ(written, 10);
  char again[64];
  EXPECT_EQ(hlib_escapeText(again, sizeof(again), nullptr, out, std::strlen(out)), 0u);
  EXPECT_STREQ(again, out);
  // The worst case fits the room it asks for.
  const std::string worst(16, '\x9b');
  std::vector<char> room(hlib_escapedSize(worst.size()));
  EXPECT_EQ(hlib_escapeText(room.data(), room.size(), &written, worst.data(), worst.size()), 0u);
  EXPECT_EQ(written, 64);
  // Cut: before the escape that does not fit whole.
  char small[7];
  EXPECT_EQ(hlib_escapeText(small, sizeof(small), &written, raw, sizeof(raw) - 1), HLIB_E_TRUNCATED);
  EXPECT_STREQ(small, "a\\x00b");
  EXPECT_EQ(written, 6);
  // Refusals.
  EXPECT_EQ(hlib_escapeText(nullptr, 8, &written, "a", 1), HLIB_E_FORMAT_ARGS);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(hlib_escapeText(small, 0, nullptr, "a", 1), HLIB_E_FORMAT_ARGS);
  EXPECT_EQ(hlib_escapeText(small, sizeof(small), nullptr, nullptr, 1), HLIB_E_FORMAT_ARGS);
  EXPECT_EQ(hlib_escapeText(small, sizeof(small), nullptr, nullptr, 0), 0u);
  EXPECT_STREQ(small, "");
}

TEST(HlibEscapeText, AShortenedNameKeepsWholeCharactersAroundItsDots) {
  const struct {
    const char* name;
    std::string text;
    std::size_t maxLength;
    std::size_t keepFirst;
    std::string expected;
  } rows[] = {
      {"fits", "Show\x1b.qzf", 12, 0, "Show\\x1b.qzf"},
      {"the end of a long path", "/home/user/shows/2024/Show.qzf", 16, 0, "...2024/Show.qzf"},
      {"the middle of a long name", "SoundcheckRackFestival2024.qzf", 16, 8, "Soundche...4.qzf"},
      {"an escape is kept whole or left out", "ab\x1b" "cdef\x1b" "gh", 12, 5, "ab...f\\x1bgh"},
      {"a character of three bytes too", "シーンシーン", 14, 7, "シー...ン"},
      {"null", std::string(), 8, 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string shown = hlib_escapedShortened(row.text.empty() ? nullptr : row.text.data(), row.text.size(),
                                                    row.maxLength, row.keepFirst);
    EXPECT_EQ(shown, row.expected);
    EXPECT_LE(shown.size(), row.maxLength);
  }
}

}  // namespace
