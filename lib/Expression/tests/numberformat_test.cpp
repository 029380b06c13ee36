/*
 * Checks number printing, parsing and small text helpers against tables of input and expected
 * outcome. The printers return the bytes written, terminator included, or 0 when they refuse. The
 * parser returns the number and reports failure through an int set to 0x80000000. Its tests also
 * feed unterminated heap copies, since it must work from the length alone.
 */
#include "expr_NumberFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace Expression;

// One signature for signed and unsigned printers lets a single loop run them all, at the price of
// an int value that the unsigned ones must convert.
struct PrintCase {
    const char* name;
    unsigned (*printer)(char*, unsigned, int, unsigned);
    unsigned size;
    int value;
    unsigned decimals;
    const char* text;   // nullptr: nothing written
};

// Converts the signed table value and gives the unsigned printer the signature that
// PrintCase::printer needs.
unsigned printU16(char* b, unsigned s, int v, unsigned d) { return formatUnsigned16(b, s, static_cast<unsigned>(v), d); }
unsigned printU32(char* b, unsigned s, int v, unsigned d) { return formatUnsigned32(b, s, static_cast<unsigned>(v), d); }

// The room demanded does not depend on the value: 5 needs two bytes, yet the signed 16-bit printer
// refuses 7. A type's extreme values read as infinity whatever the decimals. Values are cut to 16
// bits first, so 65536 + 12 prints as 12.
TEST(NumberFormat, FixedPointPrinters)
{
    const std::string inf = kInfinityText;
    const PrintCase cases[] = {
        {"s16 minus infinity", formatSigned16, 8, -32768, 1, "-\xE2\x88\x9E"},
        {"s16 infinity", formatSigned16, 8, 32767, 0, "\xE2\x88\x9E"},
        {"s16 buffer too small", formatSigned16, 7, 5, 0, nullptr},
        {"s16 too many decimals", formatSigned16, 8, 5, 5, nullptr},
        {"s16 wraps to 16 bits", formatSigned16, 8, 65536 + 12, 0, "12"},
        {"s16 two decimals", formatSigned16, 8, -1234, 2, "-12.34"},
        {"s32 plain", formatSigned32, 13, -2000000, 0, "-2000000"},
        {"s32 three decimals", formatSigned32, 13, 12345, 3, "12.345"},
        {"s32 minimum", formatSigned32, 13, INT32_MIN, 2, "-\xE2\x88\x9E"},
        {"u16 infinity", printU16, 7, 65535, 2, "\xE2\x88\x9E"},
        {"u16 one decimal", printU16, 7, 125, 1, "12.5"},
        {"u32 two decimals", printU32, 12, 123456, 2, "1234.56"},
        {"u32 too small", printU32, 11, 1, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[32] = "untouched";
        const unsigned n = c.printer(buffer, c.size, c.value, c.decimals);
        if (c.text == nullptr) {
            EXPECT_EQ(0u, n);
            // A refusal must leave the buffer as it was, not merely return 0.
            EXPECT_STREQ("untouched", buffer);
        } else {
            EXPECT_STREQ(c.text, buffer);
            EXPECT_EQ(std::string(c.text).size() + 1, n);
        }
    }
    EXPECT_EQ(0u, formatSigned16(nullptr, 8, 1, 0));
}

// Texts carry three significant digits. The prefix is settled before rounding, so 999.7 gets none
// and then rounds to 1000 instead of becoming 1.00k. Tiny values fall to 0.00 and huge ones to the
// infinity sign.
TEST(NumberFormat, SIPrefixed)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1500, "1.50k"}, {0.0123, "12.3m"}, {999.7, "1000"}, {-250000, "-250k"},
        {1e-30, "0.00"}, {0, "0.00"}, {20, "20.0"}, {20000, "20.0k"}, {1e30, "\xE2\x88\x9E"},
        {2e6, "2.00M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        char buffer[16];
        const unsigned n = formatSIPrefixed(buffer, sizeof buffer, c.value);
        EXPECT_STREQ(c.text, buffer);
        EXPECT_EQ(std::string(c.text).size() + 1, n);
    }
    // By the pattern above 1.0 reads 1.00 and needs five bytes, so refusing six shows a fixed
    // minimum size.
    char small[6];
    EXPECT_EQ(0u, formatSIPrefixed(small, sizeof small, 1.0));
}

// One prefix letter may scale the number but must end the text: " 10 m" is 10 / 1000 = 0.01, while
// 1.5kHz fails on what follows the k. A failed parse returns 0, and so do blanks alone, but those
// without an error.
TEST(NumberFormat, ParseNumber)
{
    const struct {
        const char* text;
        double value;
        bool fails;
    } cases[] = {
        {"1.5k", 1500, false}, {" 10 m", 0.01, false}, {"1.5kHz", 0, true}, {"12d", 0, true},
        {"1e3", 1000, false}, {"   ", 0, false}, {"x", 0, true}, {"-2.5", -2.5, false},
        {"3M", 3e6, false}, {"4u", 4e-6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int error = 0;
        const double v = parseNumber(c.text, static_cast<unsigned>(std::string(c.text).size()), &error);
        EXPECT_DOUBLE_EQ(c.value, v);
        EXPECT_EQ(c.fails ? static_cast<int>(0x80000000u) : 0, error);
    }
    // A null text gives 0 without an error even with length 3, whereas a real text of length 0 is
    // an error.
    int error = 0;
    EXPECT_EQ(0.0, parseNumber(nullptr, 3, &error));
    EXPECT_EQ(0, error);
    EXPECT_EQ(0.0, parseNumber("5", 0, &error));
    EXPECT_NE(0, error);
    // Only the first `length` non-blank characters count.
    error = 0;
    EXPECT_DOUBLE_EQ(12.0, parseNumber("12345", 2, &error));
}

// The parser reads the given length and no further, blanks counted, so a
// text need not be terminated; numbers beyond a double are refused.
TEST(NumberFormat, ParseNumberStaysWithinLengthAndRange)
{
    // In the first row the four characters " 1 2" give 12: blanks between digits are dropped yet
    // use up length, and the 999 behind must not be read. 1e300 fits a double, but Y multiplies it
    // by 1e24, so the range matters after scaling too. The C library's strtod accepts inf and nan;
    // this parser must not.
    const struct {
        const char* name;
        const char* text;  // the first `length` characters are the text
        unsigned length;
        double value;
        bool fails;
    } cases[] = {
        {"blanks inside, digits after the end", " 1 2999", 4, 12, false},
        {"tabs before, prefix after the end", "\t\t5k", 3, 5, false},
        {"only blanks, digits after the end", "    7", 4, 0, false},
        {"prefix inside", " 2 k99", 4, 2000, false},
        {"beyond a double", "1e999", 5, 0, true},
        {"below a double", "-1e999", 6, 0, true},
        {"prefix takes it beyond", "1e300Y", 6, 0, true},
        {"infinity", "inf", 3, 0, true},
        {"not a number", "nan", 3, 0, true},
        {"largest double", "1.7e308", 7, 1.7e308, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A heap copy of exactly `length` bytes: a read past it is caught by
        // the address checker as well.
        std::unique_ptr<char[]> text(new char[c.length]);
        std::memcpy(text.get(), c.text, c.length);
        int error = 0;
        const double v = parseNumber(text.get(), c.length, &error);
        EXPECT_DOUBLE_EQ(c.value, v);
        EXPECT_EQ(c.fails ? static_cast<int>(0x80000000u) : 0, error);
    }
}

TEST(NumberFormat, TextHelpers)
{
    EXPECT_EQ(0, compareTextNoCase("Stereo", "STEREO"));
    EXPECT_NE(0, compareTextNoCase("Stereo", "STEREOX"));
    // Null is a defined input here and compares as 1, that is, unequal.
    EXPECT_EQ(1, compareTextNoCase(nullptr, "a"));
    const char text[] = " \t\nabc";
    EXPECT_EQ(text + 3, skipWhiteSpace(text, sizeof text - 1));
    // Null means that no character other than a blank was found, so callers must test the result
    // before reading from it.
    EXPECT_EQ(nullptr, skipWhiteSpace("   ", 3));
    EXPECT_EQ(nullptr, skipWhiteSpace(text, 0));
    EXPECT_EQ(0u, decimalsOfScaling(1));
    EXPECT_EQ(1u, decimalsOfScaling(10));
    // Counts the powers of ten: 1000 gives 3 decimals. A scaling of 0 gives none.
    EXPECT_EQ(3u, decimalsOfScaling(1000));
    EXPECT_EQ(0u, decimalsOfScaling(0));
}

} // namespace
