// The debug console's answers: the C library's printf rules, with every
// %s and %c argument escaped as in a log line.

#include "dbgc_EscapedFormat.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The attribute lets the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it in this place on a definition.
std::string efFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string efFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out;
  const bool ok = dbgc_vformatEscaped(&out, format, args);
  va_end(args);
  // The mark in front makes a refused format differ from the expected text even when the output up
  // to the refusal is right.
  return ok ? out : "<refused> " + out;
}

// What the C library makes of it, for the conversions that take no text.
std::string efLibrary(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Gives the expected text for conversions whose result is the library's own business, such as "%p"
// of a null pointer. Output beyond 511 characters would be cut, so the rows that use it have to
// stay short.
std::string efLibrary(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  (void)std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// Terminal sequences that clear the screen and switch to red; shown raw, they would act on the
// terminal instead of being read.
const char kEfEsc[] = "\x1b[2J\x1b[31m";
const char kEfRlo[] = "\xE2\x80\xAE";  // U+202E, right-to-left override

TEST(EscapedFormat, NamesFromOutsideShowTheirControlCharactersEscaped) {
  // Each row's text is formatted while the table is built and compared in the loop below. A
  // backslash is left alone, so the four plain characters \x1b pass unchanged and escaping a text
  // twice does no harm. Line feeds at the end of an argument survive only where %s ends the
  // format: "a\nb\n\n" keeps its last two, while the one between a and b is escaped.
  const struct {
    const char* name;
    std::string got;
    std::string expected;
  } cases[] = {
      {"ESC sequences", efFormat("[%s]\n", kEfEsc), "[\\x1b[2J\\x1b[31m]\n"},
      {"CR LF inside a name", efFormat("%s (%s)\n", "two\r\nlines", "x"), "two\\r\\nlines (x)\n"},
      {"BEL", efFormat("%s\n", "ring\a"), "ring\\a\n"},
      {"direction override", efFormat("%s.qzs\n", kEfRlo), "\\u202e.qzs\n"},
      {"a byte of no UTF-8 sequence", efFormat("%s\n", "\xff"), "\\xff\n"},
      {"UTF-8 text stands", efFormat("%s\n", "\xE3\x83\x89\xE3\x83\xA9\xE3\x83\xA0"),
       "\xE3\x83\x89\xE3\x83\xA9\xE3\x83\xA0\n"},
      {"a backslash stands", efFormat("%s\n", "a\\b"), "a\\b\n"},
      {"escaped twice is escaped once", efFormat("%s\n", "\\x1b"), "\\x1b\n"},
      {"%c", efFormat("[%c%c]", '\x1b', 'k'), "[\\x1bk]"},
      {"the format's own line feeds and tabs", efFormat("a\tb\n%s\n\n", "c"), "a\tb\nc\n\n"},
      {"a %s ending the format keeps its text's final line feeds", efFormat("%02d)%s", 3, "line\n"), "03)line\n"},
      {"... but only there", efFormat("%s|", "line\n"), "line\\n|"},
      {"... and only the final ones", efFormat("%s", "a\nb\n\n"), "a\\nb\n\n"},
      {"null", efFormat("%s", static_cast<const char*>(nullptr)), "(null)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(EscapedFormat, WidthsPrecisionsAndNumbersFollowTheCLibrary) {
  // Width and precision count different things. The width applies to the escaped text: one ESC
  // byte becomes the 4 characters \x1b, so %-8s adds 4 spaces. The precision applies to the
  // argument before escaping: a precision of 2 on three ESC bytes takes two of them and shows 8
  // characters. A negative width taken from the arguments means left-aligned, so -10 pads
  // "UserName" with 2 spaces on the right.
  const struct {
    const char* name;
    std::string got;
    std::string expected;
  } cases[] = {
      {"a width counts the escaped text", efFormat("[%-8s][%8s]", "\x1b", "\a"), "[\\x1b    ][      \\a]"},
      {"an escaped text longer than the width", efFormat("[%3s]", "\x1b\x1b"), "[\\x1b\\x1b]"},
      {"a width taken from the arguments", efFormat("%*s: %s\n", -10, "UserName", "bob\x1b[31m"),
       "UserName  : bob\\x1b[31m\n"},
      {"... and a right-aligned one", efFormat("[%*s]", 6, "ab"), "[    ab]"},
      {"%*c", efFormat("[%*c][%*c]", -4, '1', 3, '-'), "[1   ][  -]"},
      {"a precision counts the argument's bytes", efFormat("[%.3s][%.*s]", "abcdef", 2, "\x1b\x1b\x1b"),
       "[abc][\\x1b\\x1b]"},
      {"%%", efFormat("100%% %s", "x"), "100% x"},
      {"integers", efFormat("%d %3d %-4d| %02X:%02X %08X %u %i", -5, 7, 8, 0xA, 0xB, 0xBEEF, 4000000000u, 42),
       "-5   7 8   | 0A:0B 0000BEEF 4000000000 42"},
      {"lengths", efFormat("%ld %lld %llu %zu %hd %hhu %jd", -1L, -2LL, 3ULL, std::size_t{4}, static_cast<short>(-5),
                           static_cast<unsigned char>(250), std::intmax_t{6}),
       efLibrary("%ld %lld %llu %zu %hd %hhu %jd", -1L, -2LL, 3ULL, std::size_t{4}, static_cast<short>(-5),
                 static_cast<unsigned char>(250), std::intmax_t{6})},
      {"floating point", efFormat("%f %.2f %8.3e %g %Lf", 1.5, 2.345, 12345.678, 0.0001, 2.5L),
       efLibrary("%f %.2f %8.3e %g %Lf", 1.5, 2.345, 12345.678, 0.0001, 2.5L)},
      {"flags", efFormat("%+d %#x %#o % d %-+5d|", 3, 255, 8, 4, 2), efLibrary("%+d %#x %#o % d %-+5d|", 3, 255, 8, 4, 2)},
      {"a pointer", efFormat("%p", static_cast<void*>(nullptr)), efLibrary("%p", static_cast<void*>(nullptr))},
      {"a wide text, escaped", efFormat("[%ls]", L"a\x1b"), "[a\\x1b]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

// Has no format attribute, because its callers pass malformed formats that the compiler would
// otherwise complain about. The prefix reports the answer, and the text written before a refusal
// stays visible after it.
std::string efUnchecked(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out;
  const bool ok = dbgc_vformatEscaped(&out, format, args);
  va_end(args);
  return (ok ? "ok " : "refused ") + out;
}

TEST(EscapedFormat, AConversionTheCLibraryDoesNotKnowEndsTheText) {
  // Text and arguments ahead of the bad conversion are already in the output and stay there; the
  // conversion itself and the rest of the format are left out.
  EXPECT_EQ(efUnchecked("a %s %y b", "x"), "refused a x ");
  EXPECT_EQ(efUnchecked("ends in %"), "refused ends in ");
  // A width and precision with no conversion letter after them are refused as well, and no part of
  // them is shown.
  EXPECT_EQ(efUnchecked("%5.2"), "refused ");
  EXPECT_EQ(efUnchecked(""), "ok ");
  std::string out;
  va_list none{};
  // A null output or a null format is answered with false; the va_list was never started, so
  // neither call may read from it.
  EXPECT_FALSE(dbgc_vformatEscaped(nullptr, "x", none));
  EXPECT_FALSE(dbgc_vformatEscaped(&out, nullptr, none));
}

// Arguments that record which type each conversion asked for.
class EfRecordedArguments final : public DbgcFormatArguments {
 public:
  // Type names in the order they were requested, separated by commas, so a test can compare the
  // whole sequence with one string.
  std::string asked;
  // The integer methods all answer 3, so a row's shown text depends on the conversion alone; %c
  // turns it into the control character \x03, which comes out escaped.
  int takeInt() override { return note("int", 3); }
  unsigned takeUnsigned() override { return note("unsigned", 3u); }
  long takeLong() override { return note("long", 3L); }
  unsigned long takeUnsignedLong() override { return note("unsigned long", 3UL); }
  long long takeLongLong() override { return note("long long", 3LL); }
  unsigned long long takeUnsignedLongLong() override { return note("unsigned long long", 3ULL); }
  std::intmax_t takeIntMax() override { return note("intmax", static_cast<std::intmax_t>(3)); }
  std::uintmax_t takeUintMax() override { return note("uintmax", static_cast<std::uintmax_t>(3)); }
  std::ptrdiff_t takePtrdiff() override { return note("ptrdiff", static_cast<std::ptrdiff_t>(3)); }
  std::size_t takeSize() override { return note("size", static_cast<std::size_t>(3)); }
  double takeDouble() override { return note("double", 0.5); }
  long double takeLongDouble() override { return note("long double", 0.5L); }
  // Serves both %p and %n. Being null, it gives %n no place to store a count, and that conversion
  // has to cope with it and show nothing.
  void* takePointer() override { return note("pointer", static_cast<void*>(nullptr)); }
  // Carries an ESC byte so that a row also proves that text from this source is escaped.
  const char* takeText() override { return note("text", "a\x1b"); }
  const wchar_t* takeWideText() override { return note("wide text", L"w"); }
  std::wint_t takeWideChar() override { return note("wide char", static_cast<std::wint_t>(L'c')); }

 private:
  // T follows from the value passed in, so the suffixes and casts in the callers make the returned
  // type match the method being overridden.
  template <class T>
  T note(const char* type, T value) {
    // The first name goes in without a separator: "int" first, then "int, int".
    asked += asked.empty() ? type : std::string(", ") + type;
    return value;
  }
};

// The arguments can come from any source: each conversion asks for the type
// the C library's rules read for it, and shows what it was given as the
// va_list form does.
TEST(EscapedFormat, EachConversionTakesTheTypeTheCLibraryReads) {
  // Arguments narrower than int are promoted when passed through "...", which is why %c, %hhd and
  // %hd ask for int and %hhu and %ho for unsigned. In "%*.*s" the width and the precision are
  // taken as two ints before the text; both are 3 here, which covers the 2 bytes of the argument,
  // and its 5 escaped characters exceed the width, so no padding appears.
  const struct {
    const char* format;
    const char* asked;
    const char* shown;
  } cases[] = {
      {"%d %i %c %hhd %hd", "int, int, int, int, int", "3 3 \\x03 3 3"},
      {"%u %x %hhu %ho", "unsigned, unsigned, unsigned, unsigned", "3 3 3 3"},
      {"%ld %lu %lld %llu %qd", "long, unsigned long, long long, unsigned long long, long long", "3 3 3 3 3"},
      {"%jd %ju %zd %zu %td %tu", "intmax, uintmax, ptrdiff, size, ptrdiff, size", "3 3 3 3 3 3"},
      {"%.1f %Lg %p %n.", "double, long double, pointer, pointer", "0.5 0.5 (nil) ."},
      {"%*.*s|%s", "int, int, text, text", "a\\x1b|a\\x1b"},
      {"%ls %lc", "wide text, wide char", "w c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // A new object for each row, since the list of requested types only grows.
    EfRecordedArguments args;
    std::string out;
    EXPECT_TRUE(dbgc_formatEscaped(&out, c.format, args));
    EXPECT_EQ(args.asked, c.asked);
    EXPECT_EQ(out, c.shown);
  }
  EfRecordedArguments args;
  std::string out;
  // Formatting stops at %y, so the %s behind it does not ask for its text and the list ends with
  // the one int.
  EXPECT_FALSE(dbgc_formatEscaped(&out, "%d %y %s", args));
  EXPECT_EQ(args.asked, "int");
  EXPECT_EQ(out, "3 ");
}

}  // namespace
