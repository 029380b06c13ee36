/*
 * Expands a printf-style format into a string in which text arguments are escaped while the
 * format's own literal text is copied as it stands. The va_list entry point wraps its arguments in
 * an adapter and hands over to the parser, which reads one conversion at a time into a spec and
 * takes the matching argument. Numbers and pointers are rendered by snprintf from the rebuilt
 * spec; text and characters are escaped and padded here. Arguments can be taken once and in order,
 * so a star width comes first, then a star precision, then the value. Output is appended, and what
 * was added before a failure stays.
 */
#include "dbgc_EscapedFormat.h"

#include "hlib_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

enum class DbgcFmtLength { kNone, kChar, kShort, kLong, kLongLong, kMax, kSize, kDiff, kLongDouble };

// One conversion as the caller wrote it, with '*' widths and precisions
// already taken from the arguments.
struct DbgcFmtSpec {
  std::string flags;
  int width = -1;      // none
  int precision = -1;  // none
  DbgcFmtLength length = DbgcFmtLength::kNone;
  // Kept as written so that the C library narrows as usual: 300 under %hhd is taken as int and
  // printed as 44.
  std::string lengthText;
  char conversion = 0;

  // The conversion alone, for the C library.
  std::string text(bool withWidth) const {
    // Flags "-", width 8, precision 3, length "l" and conversion d give "%-8.3ld".
    std::string s = "%" + flags;
    if (withWidth && width >= 0) {
      s += std::to_string(width);
    }
    if (precision >= 0) {
      s += "." + std::to_string(precision);
    }
    return s + lengthText + conversion;
  }
};

// Appends what the C library makes of one conversion and its value.
template <class T>
bool dbgcFmtAppend(std::string* out, const std::string& spec, T value) {
  char small[128];
  // The type of value must be the one the spec names, since snprintf cannot check it. The answer
  // is the full length without the terminator, even when the text was cut.
  const int n = std::snprintf(small, sizeof(small), spec.c_str(), value);
  if (n < 0) {
    return false;
  }
  // A length of exactly 128 does not fit, because the terminator needs a byte too.
  if (static_cast<std::size_t>(n) < sizeof(small)) {
    out->append(small, static_cast<std::size_t>(n));
    return true;
  }
  std::string whole(static_cast<std::size_t>(n) + 1, '\0');
  (void)std::snprintf(&whole[0], whole.size(), spec.c_str(), value);
  out->append(whole.data(), static_cast<std::size_t>(n));
  return true;
}

// length bytes of text escaped, padded to the width by their escaped length;
// keepFeeds: the line feeds that end the text stand after the rest.
void dbgcFmtAppendEscaped(std::string* out, const DbgcFmtSpec& spec, const char* text, std::size_t length,
                          bool keepFeeds) {
  // Counts line feeds at the very end only; one further inside goes to the escaper with the rest.
  std::size_t feeds = 0;
  if (keepFeeds) {
    while (feeds < length && text[length - 1 - feeds] == '\n') {
      ++feeds;
    }
  }
  std::string shown = hlib_escapedShortened(text, length - feeds, hlib_escapedSize(length - feeds), 0);
  shown.append(feeds, '\n');
  // Width is measured after escaping and includes kept line feeds: "ab\n" with width 6 gets three
  // spaces. Padding is spaces even with a 0 flag. Precision is not looked at here; the callers
  // have applied it already.
  const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
  const std::size_t pad = width > shown.size() ? width - shown.size() : 0;
  const bool left = spec.flags.find('-') != std::string::npos;
  if (!left) {
    out->append(pad, ' ');
  }
  *out += shown;
  if (left) {
    out->append(pad, ' ');
  }
}

// A wide %ls or %lc: made by the C library without its width, then escaped.
template <class T>
bool dbgcFmtAppendWide(std::string* out, const DbgcFmtSpec& spec, T value, bool keepFeeds) {
  std::string made;
  // Without the width, since padding made now would be counted before escaping lengthens the text.
  // The precision stays in and is applied by the C library. This fails for a wide character the
  // current locale cannot convert.
  if (!dbgcFmtAppend(&made, spec.text(false), value)) {
    return false;
  }
  dbgcFmtAppendEscaped(out, spec, made.data(), made.size(), keepFeeds);
  return true;
}

bool dbgcFmtSigned(std::string* out, const DbgcFmtSpec& spec, DbgcFormatArguments& args) {
  const std::string s = spec.text(true);
  switch (spec.length) {
    case DbgcFmtLength::kLong:
      return dbgcFmtAppend(out, s, args.takeLong());
    case DbgcFmtLength::kLongLong:
      return dbgcFmtAppend(out, s, args.takeLongLong());
    case DbgcFmtLength::kMax:
      return dbgcFmtAppend(out, s, args.takeIntMax());
    // A signed conversion with z needs a signed type of the size's width; ptrdiff_t serves for it.
    case DbgcFmtLength::kSize:
      return dbgcFmtAppend(out, s, args.takePtrdiff());
    case DbgcFmtLength::kDiff:
      return dbgcFmtAppend(out, s, args.takePtrdiff());
    default:
      return dbgcFmtAppend(out, s, args.takeInt());  // char and short come promoted
  }
}

bool dbgcFmtUnsigned(std::string* out, const DbgcFmtSpec& spec, DbgcFormatArguments& args) {
  const std::string s = spec.text(true);
  switch (spec.length) {
    case DbgcFmtLength::kLong:
      return dbgcFmtAppend(out, s, args.takeUnsignedLong());
    case DbgcFmtLength::kLongLong:
      return dbgcFmtAppend(out, s, args.takeUnsignedLongLong());
    case DbgcFmtLength::kMax:
      return dbgcFmtAppend(out, s, args.takeUintMax());
    case DbgcFmtLength::kSize:
      return dbgcFmtAppend(out, s, args.takeSize());
    // The reverse case: t with an unsigned conversion is read as a size.
    case DbgcFmtLength::kDiff:
      return dbgcFmtAppend(out, s, args.takeSize());
    default:
      return dbgcFmtAppend(out, s, args.takeUnsigned());
  }
}

// The arguments of a va_list, in the types asked for.
class DbgcFmtVaList final : public DbgcFormatArguments {
 public:
  // Works on a copy, so the caller's list is not advanced and the caller still has to end it. Each
  // take moves the copy on by one argument, and asking for a wrong type is undefined behaviour.
  explicit DbgcFmtVaList(va_list args) { va_copy(m_args, args); }
  ~DbgcFmtVaList() override { va_end(m_args); }
  DbgcFmtVaList(const DbgcFmtVaList&) = delete;
  DbgcFmtVaList& operator=(const DbgcFmtVaList&) = delete;
  int takeInt() override { return va_arg(m_args, int); }
  unsigned takeUnsigned() override { return va_arg(m_args, unsigned); }
  long takeLong() override { return va_arg(m_args, long); }
  unsigned long takeUnsignedLong() override { return va_arg(m_args, unsigned long); }
  long long takeLongLong() override { return va_arg(m_args, long long); }
  unsigned long long takeUnsignedLongLong() override { return va_arg(m_args, unsigned long long); }
  std::intmax_t takeIntMax() override { return va_arg(m_args, std::intmax_t); }
  std::uintmax_t takeUintMax() override { return va_arg(m_args, std::uintmax_t); }
  std::ptrdiff_t takePtrdiff() override { return va_arg(m_args, std::ptrdiff_t); }
  std::size_t takeSize() override { return va_arg(m_args, std::size_t); }
  double takeDouble() override { return va_arg(m_args, double); }
  long double takeLongDouble() override { return va_arg(m_args, long double); }
  void* takePointer() override { return va_arg(m_args, void*); }
  const char* takeText() override { return va_arg(m_args, const char*); }
  const wchar_t* takeWideText() override { return va_arg(m_args, const wchar_t*); }
  std::wint_t takeWideChar() override { return static_cast<std::wint_t>(va_arg(m_args, std::wint_t)); }

 private:
  va_list m_args;
};

// Reads a decimal number (saturated far above any sensible width).
int dbgcFmtNumber(const char** p) {
  // Without digits the result is 0, which makes "%.f" mean precision 0.
  int n = 0;
  while (**p >= '0' && **p <= '9') {
    // The largest value let through is 99999999, which grows to at most 999999999 and so stays
    // within int. Further digits are skipped but still consumed, so parsing goes on after the
    // number.
    if (n < 100000000) {
      n = n * 10 + (**p - '0');
    }
    ++*p;
  }
  return n;
}

}  // namespace

bool dbgc_vformatEscaped(std::string* out, const char* format, va_list args) {
  // The null checks are left to the parser; the copied list is ended when this object goes out of
  // scope.
  DbgcFmtVaList taken(args);
  return dbgc_formatEscaped(out, format, taken);
}

bool dbgc_formatEscaped(std::string* out, const char* format, DbgcFormatArguments& args) {
  if (out == nullptr || format == nullptr) {
    return false;
  }
  const char* p = format;
  bool ok = true;
  while (*p != '\0' && ok) {
    if (*p != '%') {
      // Copies the whole run up to the next percent sign, or to the end if there is none.
      const char* next = std::strchr(p, '%');
      const std::size_t n = next != nullptr ? static_cast<std::size_t>(next - p) : std::strlen(p);
      out->append(p, n);
      p += n;
      continue;
    }
    ++p;
    // Only a directly doubled sign counts; "%-%" reaches the default case below and fails.
    if (*p == '%') {
      out->push_back('%');
      ++p;
      continue;
    }
    DbgcFmtSpec spec;
    // The test for the terminator is needed because strchr also finds the terminating zero, which
    // would carry p past the end of the format.
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) {
      spec.flags.push_back(*p++);
    }
    if (*p == '*') {
      ++p;
      spec.width = args.takeInt();
      // As in printf, a negative star width means left-aligned: -8 becomes the flag "-" and width
      // 8.
      if (spec.width < 0) {
        spec.flags.push_back('-');
        // The smallest int has no positive counterpart, so negating it would overflow; the largest
        // int is used instead.
        spec.width = spec.width == -2147483647 - 1 ? 2147483647 : -spec.width;
      }
    } else if (*p >= '0' && *p <= '9') {
      spec.width = dbgcFmtNumber(&p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        spec.precision = args.takeInt();  // negative: as if none
      } else {
        spec.precision = dbgcFmtNumber(&p);
      }
    }
    // The first match wins, so "hh" must stand before "h" and "ll" before "l"; otherwise "%lld"
    // would be read as length l with conversion l.
    const struct {
      const char* text;
      DbgcFmtLength length;
    } kLengths[] = {{"hh", DbgcFmtLength::kChar}, {"h", DbgcFmtLength::kShort},    {"ll", DbgcFmtLength::kLongLong},
                    {"l", DbgcFmtLength::kLong},  {"j", DbgcFmtLength::kMax},      {"z", DbgcFmtLength::kSize},
                    {"t", DbgcFmtLength::kDiff},  {"L", DbgcFmtLength::kLongDouble}, {"q", DbgcFmtLength::kLongLong}};
    for (const auto& l : kLengths) {
      const std::size_t n = std::strlen(l.text);
      if (std::strncmp(p, l.text, n) == 0) {
        spec.length = l.length;
        spec.lengthText = l.text;
        p += n;
        break;
      }
    }
    spec.conversion = *p;
    // The format ends inside a conversion: "50%" appends "50" and then fails.
    if (spec.conversion == '\0') {
      ok = false;
      break;
    }
    ++p;
    // True only for a conversion that closes the format. With "%s" the line feeds ending the
    // argument stay real, so a finished line can be passed through; with "%s\n" they are escaped
    // like the rest.
    const bool endsFormat = *p == '\0';
    switch (spec.conversion) {
      case 'd':
      case 'i':
        ok = dbgcFmtSigned(out, spec, args);
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        ok = dbgcFmtUnsigned(out, spec, args);
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        // A float argument arrives as double, so only L changes the type taken.
        ok = spec.length == DbgcFmtLength::kLongDouble ? dbgcFmtAppend(out, spec.text(true), args.takeLongDouble())
                                                       : dbgcFmtAppend(out, spec.text(true), args.takeDouble());
        break;
      case 'p':
        ok = dbgcFmtAppend(out, spec.text(true), args.takePointer());
        break;
      // The pointer is still taken, or every later conversion would read the wrong argument.
      case 'n':
        (void)args.takePointer();  // a count written into the caller's memory: not done
        break;
      case 'c':
        if (spec.length == DbgcFmtLength::kLong) {
          ok = dbgcFmtAppendWide(out, spec, args.takeWideChar(), false);
        } else {
          // Passed with length 1, so a zero character is handed to the escaper instead of ending
          // the text.
          const char c = static_cast<char>(args.takeInt());
          dbgcFmtAppendEscaped(out, spec, &c, 1, false);
        }
        break;
      case 's':
        if (spec.length == DbgcFmtLength::kLong) {
          const wchar_t* wide = args.takeWideText();
          // A null wide pointer is replaced before it reaches snprintf, where it would be
          // undefined behaviour.
          ok = dbgcFmtAppendWide(out, spec, wide != nullptr ? wide : L"(null)", endsFormat);
        } else {
          const char* text = args.takeText();
          if (text == nullptr) {
            text = "(null)";
          }
          // With a precision the text need not be terminated, as no more than that many bytes are
          // read. The limit applies before escaping: "%.3s" of "abcdef" escapes "abc", and the
          // escaped form may be longer than the precision.
          const std::size_t length = spec.precision >= 0 ? ::strnlen(text, static_cast<std::size_t>(spec.precision))
                                                         : std::strlen(text);
          dbgcFmtAppendEscaped(out, spec, text, length, endsFormat);
        }
        break;
      default:
        ok = false;  // not the C library's
        break;
    }
  }
  return ok;
}
