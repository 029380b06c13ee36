#pragma once

// Number printers and the text-to-number parser shared by every value
// expression and by the views' own read-outs.
//
// Printers write a NUL-terminated 8-bit text into the caller's buffer and
// return the number of characters written plus one, or 0 when they wrote
// nothing (null buffer, buffer below the printer's minimum size, too many
// decimals). The infinity sign is the UTF-8 text "\xE2\x88\x9E".

namespace Expression {

inline constexpr const char* kInfinityText = "\xE2\x88\x9E";

// value taken as signed 16-bit; buffer at least 8 bytes; decimals 0..4.
// 32767 prints the infinity sign, -32768 a minus sign and the infinity sign.
unsigned formatSigned16(char* buffer, unsigned size, int value, unsigned decimals);
// buffer at least 13 bytes; decimals 0..9; INT32_MAX/INT32_MIN are infinite.
unsigned formatSigned32(char* buffer, unsigned size, int value, unsigned decimals);
// value taken as unsigned 16-bit; buffer at least 7 bytes; decimals 0..4;
// 65535 is infinite.
unsigned formatUnsigned16(char* buffer, unsigned size, unsigned value, unsigned decimals);
// buffer at least 12 bytes; decimals 0..9; UINT32_MAX is infinite.
unsigned formatUnsigned32(char* buffer, unsigned size, unsigned value, unsigned decimals);
// Three significant digits with an SI prefix letter ("1.50k", "12.3m");
// buffer at least 7 bytes.
unsigned formatSIPrefixed(char* buffer, unsigned size, double value);

// Reads a number with an optional SI prefix letter (" 10 m" is 0.01).
// Blanks and tabs are ignored. On failure answers 0.0 and writes 0x80000000
// to *error (when given); on success *error is left untouched, so callers
// clear it first.
double parseNumber(const char* text, unsigned length, int* error);

// 0 when both texts are equal without regard to case (and of equal length);
// 1 when either is null.
int compareTextNoCase(const char* a, const char* b);

// First character within length that is not white space, or null.
const char* skipWhiteSpace(const char* text, unsigned length);

// Number of decimals shown for a scaling (raw units per displayed unit):
// the number of times scaling can be divided by 10 before it becomes 0, less
// one (1 -> 0, 10 -> 1, 100 -> 2).
unsigned decimalsOfScaling(unsigned scaling);

} // namespace Expression
