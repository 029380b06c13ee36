/*
 * Tests the conversion of numeric literals into an HVariant, the variant's own storage and
 * queries, and HVariantArray, which keeps equally sized elements in its own or a caller's memory.
 * Literals run as a parameterised test, one per row, and must leave their outputs alone when
 * refused. The variant tests cover size limits, type changes and ownership of the text and binary
 * blocks. The array tests move values through setAt and getAt and look at the raw bytes in
 * between, where cutting, padding and sign extension become visible.
 */
#include "hlib_variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// --- Numeric literals ----------------------------------------------------------

struct LiteralRow
{
  // Becomes the last part of the test's name through the generator below, so it has to be unique
  // and free of spaces and punctuation.
  const char* name;
  const char* text;
  HResult result;
  int kind;             // expected kind when the result succeeds
  HVariant::Type type;  // expected type when the result succeeds
  double value;         // expected value (integers compared exactly)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LiteralRow. It makes a failure show the name and literal instead of the raw bytes of the struct.
void PrintTo(const LiteralRow& row, std::ostream* os)
{
  *os << row.name << " \"" << row.text << "\"";
}

class LiteralTest : public ::testing::TestWithParam<LiteralRow>
{
};

TEST_P(LiteralTest, ParsesOrRefuses)
{
  const LiteralRow& row = GetParam();
  // 777 and 99 are values that no row expects, which lets the failure branch prove that neither
  // output was touched.
  HVariant out(std::int32_t(777));
  int kind = 99;
  // The length includes the NUL, so parsing ends at the terminator and success is 0. It also means
  // the empty literal arrives with length 1 and is refused as malformed, not as a bad argument.
  const HResult r = hlib_textToVariant(&out, &kind, row.text, static_cast<std::uint32_t>(std::strlen(row.text) + 1));
  ASSERT_EQ(r, row.result);
  if (hlib_failed(r)) {
    // A refused literal leaves both outputs as they were.
    EXPECT_EQ(kind, 99);
    EXPECT_EQ(out.getType(), HVariant::Int32);
    EXPECT_EQ(out.toInt(), 777);
    return;
  }
  EXPECT_EQ(kind, row.kind);
  // Stops the test on a wrong type, because the switch below chooses the accessor by the expected
  // type.
  ASSERT_EQ(out.getType(), row.type);
  // A double holds any 32-bit integer exactly, so integer rows lose nothing in value. toInt
  // returns a signed number, so 4294967295 comes back as -1 and is cast to unsigned before
  // comparing. Floats are compared after rounding the expected value to float, since 0.1 has no
  // exact form.
  switch (row.type) {
  case HVariant::UInt32:
    EXPECT_EQ(static_cast<std::uint32_t>(out.toInt()), static_cast<std::uint32_t>(row.value));
    break;
  case HVariant::Int32:
    EXPECT_EQ(out.toInt(), static_cast<std::int32_t>(row.value));
    break;
  default:
    EXPECT_FLOAT_EQ(out.toFloat(), static_cast<float>(row.value));
    break;
  }
}

constexpr HResult kMalformed = HLIB_LITERAL_E_MALFORMED;
// Short names for the type column. In rows that expect a refusal, kind, type and value are fillers
// and are not read.
constexpr HVariant::Type U = HVariant::UInt32;
constexpr HVariant::Type I = HVariant::Int32;
constexpr HVariant::Type F = HVariant::Float;

// Kind 0 goes with UInt32, 1 with Int32 for integers with a minus sign, even "-0", and 2 with
// Float. A point or a nonzero exponent makes a literal real, so "2e3" is Float while "5e0" stays
// an integer. The f in "0xfF" is a digit, not a suffix, and UL is accepted where LU is not.
// Integer limits are exact: 037777777777 is 2^32 - 1 and fits, 040000000000 is 2^32 and is
// refused.
const LiteralRow kLiteralRows[] = {
    {"Decimal", "12", 0, 0, U, 12},
    {"Negative", "-12", 0, 1, I, -12},
    {"PlusSign", "+7", 0, 0, U, 7},
    {"Zero", "0", 0, 0, U, 0},
    {"NegativeZero", "-0", 0, 1, I, 0},
    {"Hex", "0x1F", 0, 0, U, 31},
    {"HexWithoutZero", "x1f", 0, 0, U, 31},
    {"HexEndsInF", "0xfF", 0, 0, U, 255},
    {"Octal", "017", 0, 0, U, 15},
    {"OctalLeadingZeros", "0007", 0, 0, U, 7},
    {"SuffixUL", "10UL", 0, 0, U, 10},
    {"SuffixU", "10u", 0, 0, U, 10},
    {"SuffixL", "10l", 0, 0, U, 10},
    {"HexSuffixU", "0x1Fu", 0, 0, U, 31},
    {"RealWithExponent", "1.5e2", 0, 2, F, 150.0},
    {"RealWithF", "1.5f", 0, 2, F, 1.5},
    {"IntegerExponent", "2e3", 0, 2, F, 2000.0},
    {"NegativeExponent", "25e-2", 0, 2, F, 0.25},
    {"ZeroExponentStaysInteger", "5e0", 0, 0, U, 5},
    {"NegativeReal", "-0.5", 0, 2, F, -0.5},
    {"PointFirst", ".25", 0, 2, F, 0.25},
    {"OneTenth", "0.1", 0, 2, F, 0.1},
    {"UInt32Max", "4294967295", 0, 0, U, 4294967295.0},
    {"Int32Min", "-2147483648", 0, 1, I, -2147483648.0},
    {"HexMax", "0xFFFFFFFF", 0, 0, U, 4294967295.0},
    {"OctalMax", "037777777777", 0, 0, U, 4294967295.0},
    {"FloatNearMax", "3.4e38", 0, 2, F, 3.4e38},
    // Reals are formed in floating point: neither the power of ten nor the
    // digits wrap at 32 bits.
    {"PowerAboveNine", "1e10", 0, 2, F, 1e10},
    {"ManyDigitsReal", "12345678901.5", 0, 2, F, 12345678901.5},
    {"LongFraction", "3.14159265358979323846", 0, 2, F, 3.14159265358979323846},
    {"TinyUnderflowsToZero", "1e-60", 0, 2, F, 0.0},
    {"OctalDigitEight", "08", kMalformed, 0, U, 0},
    {"TwoPoints", "1.2.3", kMalformed, 0, U, 0},
    {"Empty", "", kMalformed, 0, U, 0},
    {"SignOnly", "-", kMalformed, 0, U, 0},
    {"PointOnly", ".", kMalformed, 0, U, 0},
    {"SignedPointOnly", "-.", kMalformed, 0, U, 0},
    {"TrailingExponent", "1e", kMalformed, 0, U, 0},
    {"ExponentSignOnly", "1e+", kMalformed, 0, U, 0},
    {"ExponentGarbage", "1e5x", kMalformed, 0, U, 0},
    {"HexWithoutDigits", "0x", kMalformed, 0, U, 0},
    {"HexBadDigit", "0x1G", kMalformed, 0, U, 0},
    {"SignedHex", "-0x1F", kMalformed, 0, U, 0},
    {"Letters", "abc", kMalformed, 0, U, 0},
    {"InnerSpace", "1 2", kMalformed, 0, U, 0},
    {"TwoSigns", "+-1", kMalformed, 0, U, 0},
    {"SuffixLU", "10LU", kMalformed, 0, U, 0},
    // 32-bit overflow is refused instead of wrapping.
    {"DecimalOverflow", "4294967296", kMalformed, 0, U, 0},
    {"HugeDecimal", "99999999999999999999999", kMalformed, 0, U, 0},
    {"NegativeOverflow", "-2147483649", kMalformed, 0, U, 0},
    {"HexOverflow", "0x100000000", kMalformed, 0, U, 0},
    {"OctalOverflow", "040000000000", kMalformed, 0, U, 0},
    {"FloatOverflow", "1e39", kMalformed, 0, U, 0},
    {"HugeExponent", "1e999999999999", kMalformed, 0, U, 0},
};

INSTANTIATE_TEST_SUITE_P(Variant, LiteralTest, ::testing::ValuesIn(kLiteralRows),
                         [](const ::testing::TestParamInfo<LiteralRow>& row) { return std::string(row.param.name); });

TEST(VariantLiteral, EndsAtNulOrAtLength)
{
  HVariant out;
  int kind = -1;
  const char unterminated[3] = {'1', '2', '3'};  // no NUL: the length ends it
  // There are two success codes, telling whether the length or a NUL ended the literal, so callers
  // should test with hlib_failed and not for one of them.
  EXPECT_EQ(hlib_textToVariant(&out, &kind, unterminated, 3), HLIB_LITERAL_OK_LENGTH);
  EXPECT_EQ(out.toInt(), 123);

  EXPECT_EQ(hlib_textToVariant(&out, &kind, "4567", 2), HLIB_LITERAL_OK_LENGTH);
  EXPECT_EQ(out.toInt(), 45);

  EXPECT_EQ(hlib_textToVariant(&out, &kind, "89\0ignored", 10), HLIB_LITERAL_OK_NUL);
  EXPECT_EQ(out.toInt(), 89);

  // The suffix ends exactly at the length, so the parser has to accept UL without looking for a
  // character after it.
  const char suffixAtLength[4] = {'1', '0', 'U', 'L'};
  EXPECT_EQ(hlib_textToVariant(&out, &kind, suffixAtLength, 4), HLIB_LITERAL_OK_LENGTH);
  EXPECT_EQ(out.getType(), HVariant::UInt32);
  EXPECT_EQ(out.toInt(), 10);
}

TEST(VariantLiteral, BadArgumentsAreRefused)
{
  HVariant out;
  int kind = 0;
  EXPECT_EQ(hlib_textToVariant(nullptr, &kind, "1", 2), HLIB_LITERAL_E_ARGUMENT);
  EXPECT_EQ(hlib_textToVariant(&out, nullptr, "1", 2), HLIB_LITERAL_E_ARGUMENT);
  EXPECT_EQ(hlib_textToVariant(&out, &kind, nullptr, 2), HLIB_LITERAL_E_ARGUMENT);
  // Length 0 is a bad argument, unlike an empty text with its NUL, which is malformed.
  EXPECT_EQ(hlib_textToVariant(&out, &kind, "1", 0), HLIB_LITERAL_E_ARGUMENT);
  EXPECT_FALSE(out.isValid());
}

// --- HVariant values -------------------------------------------------------------

TEST(Variant, TextLimits)
{
  // The longest text a variant holds is 1023 characters, which with the NUL makes 1024 bytes.
  const std::string fits(1023, 'a');
  const std::string tooLong(1024, 'b');
  HVariant v;

  EXPECT_EQ(v.setString(fits.c_str(), 1024), HLIB_VARIANT_OK);
  EXPECT_EQ(v.getType(), HVariant::String);
  // getSize counts the terminator for strings.
  EXPECT_EQ(v.getSize(), 1024u);
  EXPECT_EQ(std::string(v.toString()), fits);

  // With 1024 characters and a limit that does not cut them below the maximum, the call fails and
  // the variant holds the text "ERROR:" instead of the input. The largest int is included because
  // adding one for the terminator would overflow it.
  for (int limit : {1024, 2000, std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(v.setString(tooLong.c_str(), limit), HLIB_VARIANT_E_ARGUMENT);
    EXPECT_STREQ(v.toString(), "ERROR:");
  }

  // A limit below the text's length cuts the copy without an error.
  EXPECT_EQ(v.setString("abcdef", 3), HLIB_VARIANT_OK);
  EXPECT_STREQ(v.toString(), "abc");
  EXPECT_EQ(v.getSize(), 4u);

  // A null text is the empty string, not Empty; a limit of 0 or below too.
  EXPECT_EQ(v.setString(nullptr, 10), HLIB_VARIANT_OK);
  EXPECT_EQ(v.getType(), HVariant::String);
  EXPECT_EQ(v.getSize(), 1u);
  // A negative limit acts as 0, so it must not be turned into a huge unsigned length.
  EXPECT_EQ(v.setString("abc", -5), HLIB_VARIANT_OK);
  EXPECT_STREQ(v.toString(), "");
}

TEST(Variant, UnterminatedTextIsNeverReadPastItsLimit)
{
  // Exactly sized heap buffers without a NUL: AddressSanitizer reports any
  // read beyond them.
  std::vector<char> ten(10, 'x');
  HVariant v;
  EXPECT_EQ(v.setString(ten.data(), 10), HLIB_VARIANT_OK);
  EXPECT_EQ(std::string(v.toString()), std::string(10, 'x'));

  std::vector<char> big(1500, 'y');
  // The limit given is far larger than the block, so only the variant's own maximum can end the
  // read within the 1500 bytes.
  EXPECT_EQ(v.setString(big.data(), std::numeric_limits<int>::max()), HLIB_VARIANT_E_ARGUMENT);
  EXPECT_STREQ(v.toString(), "ERROR:");

  std::vector<char> exact(1024, 'z');
  // The same block fails or fits by one character: 1024 would need 1025 bytes with the NUL, while
  // a limit of 1023 cuts it to exactly 1024.
  EXPECT_EQ(v.setString(exact.data(), 1024), HLIB_VARIANT_E_ARGUMENT);
  EXPECT_EQ(v.setString(exact.data(), 1023), HLIB_VARIANT_OK);
  EXPECT_EQ(v.getSize(), 1024u);
}

TEST(Variant, BinaryBlocks)
{
  // The zero in the middle shows that the length, and not a NUL, decides how much is copied.
  const std::uint8_t bytes[5] = {1, 2, 0, 4, 5};
  HVariant v;
  EXPECT_EQ(v.setBinary(bytes, 5), HLIB_VARIANT_OK);
  EXPECT_EQ(v.getType(), HVariant::Binary);
  EXPECT_EQ(v.getSize(), 5u);
  bool ok = false;
  ASSERT_NE(v.toBinary(&ok), nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::memcmp(v.toBinary(), bytes, 5), 0);

  struct Bad
  {
    const char* name;
    const void* bytes;
    std::uint32_t length;
    HResult result;
  };
  // bytes points to only five bytes, so the two huge lengths have to be refused before anything is
  // read. 0xFFFFFFFC is the first length above the limit, as the hlib_checkVariantType calls
  // further down show; 16777212 passes that check and fails on allocation, hence the different
  // code.
  const Bad bad[] = {
      {"null bytes", nullptr, 5, HLIB_VARIANT_E_ARGUMENT},
      {"zero length", bytes, 0, HLIB_VARIANT_E_ARGUMENT},
      {"above prefix limit", bytes, 0xFFFFFFFCu, HLIB_VARIANT_E_ARGUMENT},
      // Beyond heap 0's largest block: refused by the allocator before any copy.
      {"above heap block", bytes, 16777212u, HLIB_VARIANT_E_MEMORY},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // Begins as an Int32 to show that a failed setBinary also drops the old value and leaves
    // Empty. A failed setString differs: it leaves a String.
    HVariant w(std::int32_t(3));
    EXPECT_EQ(w.setBinary(b.bytes, b.length), b.result);
    EXPECT_EQ(w.getType(), HVariant::Empty);
    EXPECT_EQ(w.getSize(), 0u);
  }
}

TEST(Variant, FailedConstructorsLeaveEmpty)
{
  const std::string tooLong(1024, 'q');
  // The same oversized text that makes setString store "ERROR:" leaves a constructed variant
  // Empty. A constructor returns no status, so the type is what tells the caller.
  EXPECT_EQ(HVariant(tooLong.c_str(), 1024).getType(), HVariant::Empty);
  // The cast selects the binary constructor; a bare nullptr would not say which pointer type is
  // meant.
  EXPECT_EQ(HVariant(static_cast<const std::uint8_t*>(nullptr), 4).getType(), HVariant::Empty);
  EXPECT_EQ(HVariant("ok", 10).getType(), HVariant::String);
  const std::uint8_t b[2] = {9, 8};
  EXPECT_EQ(HVariant(b, 2).getSize(), 2u);
}

TEST(Variant, NarrowIntegersExtendByTheirSign)
{
  // Narrow values are widened to 32 bits and the type records their signedness: int8_t -1 stays
  // -1, while uint8_t 0xFF becomes 255. The assignments below follow the same rule.
  EXPECT_EQ(HVariant(std::int8_t(-1)).getType(), HVariant::Int32);
  EXPECT_EQ(HVariant(std::int8_t(-1)).toInt(), -1);
  EXPECT_EQ(HVariant(std::int16_t(-2)).toInt(), -2);
  EXPECT_EQ(HVariant(std::uint8_t(0xFF)).getType(), HVariant::UInt32);
  EXPECT_EQ(HVariant(std::uint8_t(0xFF)).toInt(), 255);
  EXPECT_EQ(HVariant(std::uint16_t(0xFFFF)).toInt(), 65535);

  HVariant v;
  v = std::int8_t(-128);
  EXPECT_EQ(v.getType(), HVariant::Int32);
  EXPECT_EQ(v.toInt(), -128);
  v = std::uint16_t(40000);
  EXPECT_EQ(v.getType(), HVariant::UInt32);
  EXPECT_EQ(v.toInt(), 40000);
  v = -5L;
  EXPECT_EQ(v.getType(), HVariant::Int32);
  EXPECT_EQ(v.toInt(), -5);
  v = 7UL;
  EXPECT_EQ(v.getType(), HVariant::UInt32);
  EXPECT_EQ(v.toInt(), 7);
}

TEST(Variant, QueriesAnswerOnlyForUsableTypes)
{
  // Starts as true, so the first refused query has to write false.
  bool ok = true;
  HVariant f;
  f = 2.5f;
  EXPECT_EQ(f.toInt(&ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_FLOAT_EQ(f.toFloat(&ok), 2.5f);
  EXPECT_TRUE(ok);

  // Text is not parsed by the numeric queries: "12" gives 0 and false, and hlib_textToVariant is
  // the way to get a number from it. Its string size is 3 because the NUL is counted.
  HVariant s("12", 10);
  EXPECT_EQ(s.toFloat(&ok), 0.0f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(s.toInt(&ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(s.getBinarySize(&ok), 0u);
  EXPECT_FALSE(ok);
  EXPECT_EQ(s.getStringSize(&ok), 3u);
  EXPECT_TRUE(ok);

  HVariant u(std::uint32_t(0xFFFFFFFFu));
  EXPECT_EQ(u.toInt(&ok), -1);
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(u.toDouble(), 4294967295.0);
  EXPECT_EQ(u.toString(&ok), nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(u.toBinary(&ok), nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(u.getSize(), 4u);

  HVariant e;
  EXPECT_FALSE(e.isValid());
  EXPECT_EQ(e.getSize(), 0u);
  EXPECT_EQ(e.toDouble(&ok), 0.0);
  EXPECT_FALSE(ok);
}

TEST(Variant, EqualityFollowsTheLeftType)
{
  HVariant floatTwo;
  floatTwo = 2.0f;
  HVariant floatOne;
  floatOne = 1.0f;
  HVariant nan;
  nan = std::numeric_limits<float>::quiet_NaN();
  const std::uint8_t abc[3] = {'a', 'b', 'c'};
  const std::uint8_t abd[3] = {'a', 'b', 'd'};

  // The variants are held by value, so building the table also copies strings and binary blocks.
  struct Row
  {
    const char* name;
    HVariant left;
    HVariant right;
    bool equal;
  };
  // Comparison is not symmetric. A Float on the left converts an integer on the right, so 2.0
  // equals 2, but an integer on the left refuses a Float. The two integer types compare by their
  // 32 bits, which makes -1 equal to 0xFFFFFFFF in either order. Empty equals nothing, not even
  // Empty, so == can't be used to test for it.
  const Row rows[] = {
      {"Int32 -1 vs UInt32 max", HVariant(std::int32_t(-1)), HVariant(std::uint32_t(0xFFFFFFFFu)), true},
      {"UInt32 max vs Int32 -1", HVariant(std::uint32_t(0xFFFFFFFFu)), HVariant(std::int32_t(-1)), true},
      {"Float 2 vs UInt32 2", floatTwo, HVariant(std::uint32_t(2)), true},
      {"UInt32 2 vs Float 2", HVariant(std::uint32_t(2)), floatTwo, false},
      {"Float 1 vs Int32 1", floatOne, HVariant(std::int32_t(1)), true},
      {"Int32 1 vs Float 1", HVariant(std::int32_t(1)), floatOne, false},
      {"Float vs String", floatOne, HVariant("1", 5), false},
      {"NaN vs NaN", nan, nan, false},
      {"Empty vs Empty", HVariant(), HVariant(), false},
      {"Int32 vs Empty", HVariant(std::int32_t(0)), HVariant(), false},
      {"same strings", HVariant("ab", 10), HVariant("ab", 10), true},
      {"prefix string", HVariant("ab", 10), HVariant("abc", 10), false},
      {"String vs Binary", HVariant("abc", 3), HVariant(abc, 3), false},
      {"same binaries", HVariant(abc, 3), HVariant(abc, 3), true},
      {"different bytes", HVariant(abc, 3), HVariant(abd, 3), false},
      {"different lengths", HVariant(abc, 3), HVariant(abc, 2), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.left == row.right, row.equal);
    // != has to be the exact opposite of ==, also for NaN and Empty, where both sides look the
    // same and still differ.
    EXPECT_EQ(row.left != row.right, !row.equal);
  }
}

TEST(Variant, CopiesOwnTheirBlocks)
{
  HVariant text("hello", 100);
  HVariant copy(text);
  // The addresses have to differ: each variant frees its own block, and a shared one would be
  // freed twice.
  EXPECT_NE(copy.toString(), text.toString());
  EXPECT_TRUE(copy == text);

  const std::uint8_t bytes[4] = {0, 1, 2, 3};
  HVariant bin(bytes, 4);
  HVariant assigned;
  assigned = bin;
  EXPECT_NE(assigned.toBinary(), bin.toBinary());
  EXPECT_TRUE(assigned == bin);

  // Reassigning frees the previous block (the leak checker watches), and a
  // value assigned to itself keeps its contents.
  assigned = text;
  assigned = std::int32_t(4);
  EXPECT_EQ(assigned.getType(), HVariant::Int32);
  // Through the reference, text is both source and target. An assignment that freed the old block
  // before copying would read released memory.
  HVariant& alias = text;
  text = alias;
  EXPECT_STREQ(text.toString(), "hello");

  EXPECT_EQ(text.clear(), 0u);
  EXPECT_EQ(text.getType(), HVariant::Empty);
  // Clearing the source must not affect the copy made from it.
  EXPECT_STREQ(copy.toString(), "hello");
}

// --- HVariantArray -----------------------------------------------------------------

TEST(VariantArray, InvalidShapesMakeAnInvalidArray)
{
  // type is a plain integer so that values outside the enumeration, such as 9 and -1, can be
  // passed.
  struct Row
  {
    const char* name;
    std::int32_t type;
    std::uint32_t size;
    std::uint32_t count;
  };
  // The refused neighbours of the limits: a count has to be 1 to 1024, a String element 1 to 1024
  // bytes, and Float must not be 2 bytes nor Int32 3 bytes wide.
  const Row rows[] = {
      {"count 0", HVariant::Int32, 4, 0},
      {"count 1025", HVariant::Int32, 4, 1025},
      {"Float of 2 bytes", HVariant::Float, 2, 4},
      {"Int32 of 3 bytes", HVariant::Int32, 3, 4},
      {"String of 0 bytes", HVariant::String, 0, 4},
      {"String of 1025 bytes", HVariant::String, 1025, 4},
      {"Empty type", HVariant::Empty, 4, 4},
      {"unknown type", 9, 4, 4},
      {"negative type", -1, 4, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HVariantArray owned(row.type, row.size, row.count);
    EXPECT_EQ(owned.getCount(), 0u);
    EXPECT_EQ(owned.getType(), HVariant::Empty);
    std::uint8_t buffer[64] = {};
    // This constructor works on the caller's memory. The 64 bytes are fewer than 1025 elements
    // need, so a bad shape has to be refused before the buffer is used.
    HVariantArray borrowed(buffer, row.type, row.size, row.count);
    EXPECT_EQ(borrowed.getCount(), 0u);
    HVariant out;
    // An invalid array has count 0, so even index 0 is out of range for reading and writing.
    EXPECT_EQ(owned.getAt(&out, 0), HLIB_VARIANT_E_ARGUMENT);
    EXPECT_EQ(owned.setAt(0, HVariant(std::int32_t(1))), HLIB_VARIANT_E_ARGUMENT);
  }
  HVariantArray nullBuffer(nullptr, HVariant::Int32, 4, 4);
  EXPECT_FALSE(nullBuffer.isValid());

  // 0xFFFFFFFB is the largest size accepted for a binary element, and one more is refused.
  EXPECT_EQ(hlib_checkVariantType(HVariant::Binary, 0xFFFFFFFBu), HLIB_VARIANT_OK);
  EXPECT_EQ(hlib_checkVariantType(HVariant::Binary, 0xFFFFFFFCu), HLIB_VARIANT_E_ARGUMENT);
  EXPECT_EQ(hlib_checkVariantType(HVariant::String, 1024), HLIB_VARIANT_OK);
  EXPECT_EQ(hlib_checkVariantType(HVariant::UInt32, 2), HLIB_VARIANT_OK);
}

TEST(VariantArray, IntegersExtendByTheArrayType)
{
  // Both arrays view the same two bytes, so the array's type alone decides the reading: 0xFF is -1
  // as Int32 and 255 as UInt32.
  std::uint8_t bytes[2] = {0xFF, 0x80};
  HVariantArray signedBytes(bytes, HVariant::Int32, 1, 2);
  HVariantArray unsignedBytes(bytes, HVariant::UInt32, 1, 2);
  HVariant out;
  ASSERT_EQ(signedBytes.getAt(&out, 0), HLIB_VARIANT_OK);
  EXPECT_EQ(out.getType(), HVariant::Int32);
  EXPECT_EQ(out.toInt(), -1);
  ASSERT_EQ(unsignedBytes.getAt(&out, 0), HLIB_VARIANT_OK);
  EXPECT_EQ(out.getType(), HVariant::UInt32);
  EXPECT_EQ(out.toInt(), 255);
  ASSERT_EQ(signedBytes.getAt(&out, 1), HLIB_VARIANT_OK);
  EXPECT_EQ(out.toInt(), -128);

  // The low bits of a wider value are stored, in the caller's buffer.
  HVariantArray shorts(HVariant::Int32, 2, 3);
  // An Int32 array also takes a UInt32 value. Two bytes keep the low half, 0x8765, which is
  // sign-extended on reading: 34661 - 65536 = -30875.
  ASSERT_EQ(shorts.setAt(2, HVariant(std::uint32_t(0x12348765u))), HLIB_VARIANT_OK);
  ASSERT_EQ(shorts.getAt(&out, 2), HLIB_VARIANT_OK);
  EXPECT_EQ(out.toInt(), std::int16_t(0x8765));
  // Of 0x17F only 0x7F fits into one byte; the write shows up directly in the caller's array.
  EXPECT_EQ(signedBytes.setAt(1, HVariant(std::int32_t(0x17F))), HLIB_VARIANT_OK);
  EXPECT_EQ(bytes[1], 0x7F);

  HVariantArray floats(HVariant::Float, 4, 2);
  HVariant f;
  f = 0.75f;
  ASSERT_EQ(floats.setAt(1, f), HLIB_VARIANT_OK);
  ASSERT_EQ(floats.getAt(&out, 1), HLIB_VARIANT_OK);
  EXPECT_EQ(out.getType(), HVariant::Float);
  EXPECT_FLOAT_EQ(out.toFloat(), 0.75f);

  EXPECT_EQ(floats.getAt(nullptr, 0), HLIB_VARIANT_E_ARGUMENT);
  // Indexes start at 0, so the count itself is the first one refused.
  EXPECT_EQ(floats.getAt(&out, 2), HLIB_VARIANT_E_ARGUMENT);
  EXPECT_EQ(floats.setAt(2, f), HLIB_VARIANT_E_ARGUMENT);
}

TEST(VariantArray, WrongTypedValueIsRefusedAndNothingStored)
{
  HVariant floatValue;
  floatValue = 1.0f;
  const std::uint8_t b[1] = {1};
  struct Row
  {
    const char* name;
    std::int32_t type;
    std::uint32_t size;
    HVariant value;
  };
  // setAt converts neither between numbers and text nor between integers and floats. The integer
  // types are not interchangeable either: UInt32 refuses an Int32 value, although Int32 accepts a
  // UInt32 one.
  const Row rows[] = {
      {"Float into Int32", HVariant::Int32, 4, floatValue},
      {"String into Int32", HVariant::Int32, 4, HVariant("5", 2)},
      {"Int32 into UInt32", HVariant::UInt32, 4, HVariant(std::int32_t(5))},
      {"Float into UInt32", HVariant::UInt32, 2, floatValue},
      {"Int32 into Float", HVariant::Float, 4, HVariant(std::int32_t(5))},
      {"Int32 into String", HVariant::String, 8, HVariant(std::int32_t(5))},
      {"String into Binary", HVariant::Binary, 8, HVariant("x", 2)},
      {"Binary into String", HVariant::String, 8, HVariant(b, 1)},
      {"Empty into Int32", HVariant::Int32, 1, HVariant()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Room for two elements, filled with a pattern. Comparing the whole block afterwards shows
    // that the refused write changed neither its target nor its neighbour.
    std::vector<std::uint8_t> memory(row.size * 2, 0xAB);
    HVariantArray array(memory.data(), row.type, row.size, 2);
    // An invalid array would answer setAt with the same error code, and the row would then pass
    // for the wrong reason.
    ASSERT_TRUE(array.isValid());
    EXPECT_EQ(array.setAt(1, row.value), HLIB_VARIANT_E_ARGUMENT);
    EXPECT_EQ(memory, std::vector<std::uint8_t>(row.size * 2, 0xAB));
  }
}

TEST(VariantArray, TextElementsAreCutAndPadded)
{
  char memory[8];
  // The filler makes the padding visible: the two bytes after "ab" have to become zero.
  std::memset(memory, '#', sizeof memory);
  HVariantArray texts(memory, HVariant::String, 4, 2);
  ASSERT_EQ(texts.setAt(0, HVariant("ab", 10)), HLIB_VARIANT_OK);
  EXPECT_EQ(std::memcmp(memory, "ab\0\0", 4), 0);
  ASSERT_EQ(texts.setAt(1, HVariant("abcdef", 10)), HLIB_VARIANT_OK);
  EXPECT_EQ(std::memcmp(memory + 4, "abcd", 4), 0);  // fills the element, no NUL

  HVariant out;
  ASSERT_EQ(texts.getAt(&out, 1), HLIB_VARIANT_OK);  // read stops at the element's end
  EXPECT_STREQ(out.toString(), "abcd");
  ASSERT_EQ(texts.getAt(&out, 0), HLIB_VARIANT_OK);
  EXPECT_STREQ(out.toString(), "ab");

  // A full 1024-byte element without a NUL cannot be a text of the variant:
  // the read says so instead of answering success.
  HVariantArray big(HVariant::String, 1024, 1);
  // 1023 characters and the NUL fill the element exactly, which is the longest text that can be
  // read back.
  ASSERT_EQ(big.setAt(0, HVariant(std::string(1023, 'w').c_str(), 1024)), HLIB_VARIANT_OK);
  ASSERT_EQ(big.getAt(&out, 0), HLIB_VARIANT_OK);
  EXPECT_EQ(out.getSize(), 1024u);
  std::vector<char> full(1024, 'v');
  HVariantArray fullArray(full.data(), HVariant::String, 1024, 1);
  EXPECT_EQ(fullArray.getAt(&out, 0), HLIB_VARIANT_E_ARGUMENT);
  // The failed read replaces the earlier contents of out, as a failed setString does.
  EXPECT_STREQ(out.toString(), "ERROR:");
}

TEST(VariantArray, BinaryElementsAreZeroFilledThenCopied)
{
  std::uint8_t memory[6];
  // A nonzero filler, so that the 0 expected after 7 and 8 has to come from setAt.
  std::memset(memory, 0xEE, sizeof memory);
  HVariantArray blocks(memory, HVariant::Binary, 3, 2);
  const std::uint8_t two[2] = {7, 8};
  const std::uint8_t five[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(blocks.setAt(0, HVariant(two, 2)), HLIB_VARIANT_OK);
  ASSERT_EQ(blocks.setAt(1, HVariant(five, 5)), HLIB_VARIANT_OK);
  // Two bytes in a three-byte element are completed with a zero, and five are cut to the first
  // three. Neither case reports an error.
  const std::uint8_t expected[6] = {7, 8, 0, 1, 2, 3};
  EXPECT_EQ(std::memcmp(memory, expected, 6), 0);

  HVariant out;
  ASSERT_EQ(blocks.getAt(&out, 0), HLIB_VARIANT_OK);
  EXPECT_EQ(out.getType(), HVariant::Binary);
  // The element does not remember that only two bytes were stored, so reading returns three, with
  // the added zero at the end.
  EXPECT_EQ(out.getSize(), 3u);  // the whole element
  EXPECT_EQ(std::memcmp(out.toBinary(), expected, 3), 0);
}

}  // namespace
