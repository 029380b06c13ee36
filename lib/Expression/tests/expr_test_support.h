/*
 * Runs an expression's conversions over rows of expected outcomes and reports mismatches as gtest
 * failures. attrs and value build the two arguments the conversions share; the two expect
 * functions loop over rows, while the three wrappers at the end return a plain number for a test
 * to compare. Text, length, parse result and position start from a marker, so an output that the
 * expression left unwritten shows up.
 */
#pragma once

// Helpers shared by the expression tests: attribute records and tables of
// value -> text and text -> value rows.

#include "expr_IExpression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace ExprTest {

inline Expression::ParameterAttributes attrs(std::int32_t minimum, std::int32_t maximum, std::int32_t step = 1,
                                             std::uint32_t scaling = 1)
{
  Expression::ParameterAttributes a;
  a.minimum = minimum;
  a.maximum = maximum;
  a.step = step;
  a.scaling = scaling;
  return a;
}

// Narrows to 32 bits, so a row's value must fit std::int32_t; a larger one would be changed before
// the expression sees it.
inline HVariant value(std::int64_t v)
{
  return HVariant(static_cast<std::int32_t>(v));
}

struct TextRow
{
  std::int64_t value;
  const char* text;  // nullptr: no text
  HResult result;
};

// toText of each row with a 64-byte buffer; a text row also checks the
// reported length (characters plus one, or characters for text tables).
inline void expectTexts(const Expression::IExpression& e, const Expression::ParameterAttributes& a,
                        std::initializer_list<TextRow> rows, int flags = 0, bool lengthCountsTerminator = true)
{
  for (const TextRow& row : rows) {
    SCOPED_TRACE("value " + std::to_string(row.value));
    char buffer[64] = "untouched";
    // Starts away from 0, so the zero expected for a row without text must have been written by
    // toText.
    unsigned length = 99;
    const HResult r = e.toText(buffer, &length, sizeof buffer, value(row.value), a, flags);
    EXPECT_EQ(row.result, r);
    if (row.text != nullptr) {
      EXPECT_STREQ(row.text, buffer);
      EXPECT_EQ(std::strlen(row.text) + (lengthCountsTerminator ? 1 : 0), length);
    } else {
      EXPECT_EQ(0u, length);
    }
  }
}

struct ParseRow
{
  const char* text;
  std::int64_t value;  // checked unless the result is a refusal (EXPR_E_VALUE)
  HResult result;
};

inline void expectParses(const Expression::IExpression& e, const Expression::ParameterAttributes& a,
                         std::initializer_list<ParseRow> rows)
{
  for (const ParseRow& row : rows) {
    SCOPED_TRACE(std::string("text \"") + row.text + "\"");
    // The marker must survive a text refused with EXPR_E_VALUE. Other results, EXPR_E_RANGE
    // included, must deliver a number, such as the limit 1000000 for "2000" in a millisecond
    // delay.
    HVariant out(static_cast<std::int32_t>(-777777));
    const HResult r = e.fromText(out, row.text, static_cast<unsigned>(std::strlen(row.text)), a);
    EXPECT_EQ(row.result, r);
    if (row.result != Expression::EXPR_E_VALUE) {
      EXPECT_EQ(row.value, static_cast<std::int64_t>(out.toInt()));
    } else {
      EXPECT_EQ(-777777, out.toInt());
    }
  }
}

inline std::int64_t positionToValue(const Expression::IExpression& e, unsigned position,
                                    const Expression::ParameterAttributes& a, HResult* result = nullptr)
{
  HVariant out;
  const HResult r = e.positionToValue(out, &position, a);
  if (result != nullptr)
    *result = r;
  return out.toInt();
}

// A failing conversion is reported here and not to the caller, who gets whatever position then
// holds, 12345 if it was not written.
inline unsigned valueToPosition(const Expression::IExpression& e, std::int64_t v,
                                const Expression::ParameterAttributes& a)
{
  unsigned position = 12345;
  EXPECT_EQ(Expression::EXPR_OK, e.valueToPosition(&position, value(v), a));
  return position;
}

// Takes tableMode before speed, the reverse of stepValue, so that speed can default to 1.
inline std::int64_t step(const Expression::IExpression& e, std::int64_t v, const Expression::ParameterAttributes& a,
                         int delta, int tableMode, int speed = 1, HResult* result = nullptr)
{
  HVariant out;
  const HResult r = e.stepValue(out, value(v), a, delta, speed, tableMode);
  if (result != nullptr)
    *result = r;
  return out.toInt();
}

} // namespace ExprTest
