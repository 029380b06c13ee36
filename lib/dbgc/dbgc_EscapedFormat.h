#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>

// The debug console's answers are formatted by the C library's printf rules
// (its callers pass widths as '*' arguments, precisions, length modifiers
// and floating-point values, which the log formatter hlib_vsnprintfLogLine
// does not take), with the escaping of a log line: the text of every %s and
// %c argument shows its control characters escaped as hlib_escapeText
// writes them, so that a name from outside (a scene's title or comment, a
// file name, a console's name from the network) can neither clear, move or
// colour the client's terminal nor start a line of its own. As in a log
// line, the format's own characters (its line feeds and tabs) stand, and a
// %s that ends the format keeps the line feeds its text ends with: a line
// made elsewhere and passed through "%s" still ends its line. A width counts
// the escaped text; a precision counts the argument's bytes. %n writes
// nothing. Any thread.
//
// Appends the text to *out. False for a conversion the C library does not
// know or an incomplete one at the end of the format; what came before it is
// appended.
[[nodiscard]] bool dbgc_vformatEscaped(std::string* out, const char* format, va_list args);

// The arguments of a format, handed over one at a time in the type the C
// library's rules read for each conversion ('*' widths and precisions, and
// the values of %c, %hhd and %hd, as int; %zd and %td as std::ptrdiff_t,
// %zu, %zx, %tu... as std::size_t; %p and %n as a pointer, which %n never
// writes through). dbgc_vformatEscaped takes them from its va_list.
class DbgcFormatArguments {
 public:
  virtual ~DbgcFormatArguments() = default;
  virtual int takeInt() = 0;
  virtual unsigned takeUnsigned() = 0;
  virtual long takeLong() = 0;
  virtual unsigned long takeUnsignedLong() = 0;
  virtual long long takeLongLong() = 0;
  virtual unsigned long long takeUnsignedLongLong() = 0;
  virtual std::intmax_t takeIntMax() = 0;
  virtual std::uintmax_t takeUintMax() = 0;
  virtual std::ptrdiff_t takePtrdiff() = 0;
  virtual std::size_t takeSize() = 0;
  virtual double takeDouble() = 0;
  virtual long double takeLongDouble() = 0;
  virtual void* takePointer() = 0;
  // %s: a text ended by its NUL byte (null: "(null)" is shown).
  virtual const char* takeText() = 0;
  // %ls (null: "(null)" is shown) and %lc.
  virtual const wchar_t* takeWideText() = 0;
  virtual std::wint_t takeWideChar() = 0;
};

// dbgc_vformatEscaped with the arguments taken from args.
[[nodiscard]] bool dbgc_formatEscaped(std::string* out, const char* format, DbgcFormatArguments& args);
