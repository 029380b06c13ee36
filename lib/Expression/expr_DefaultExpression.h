#pragma once

#include "expr_IExpression.h"

#include <cstdint>

namespace Expression {

// The plain numeric expression: a linear control over minimum..maximum, a
// grid of the parameter's step anchored at 0, fixed-point text with the
// decimals of the scaling. Base of every numeric kind.
class DefaultExpression : public IExpression
{
public:
  // The position range is stored in ascending order whatever the order given.
  DefaultExpression(unsigned positionLow = 30, unsigned positionHigh = 330);
  ~DefaultExpression() override;

  unsigned getPositionLow() const { return m_PositionLow; }
  unsigned getPositionHigh() const { return m_PositionHigh; }

  [[nodiscard]] HResult adjustValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                    int tableMode) const override;
  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  // toText into a 256-byte scratch buffer (dstSize 255).
  [[nodiscard]] HResult getTextLength(unsigned* length, const HVariant& value, const ParameterAttributes& attrs,
                                      int flags) const override;
  // length: characters written plus one. EXPR_E_RANGE outside minimum..maximum
  // and for binary values; EXPR_E_BUFFER without room for text and unit.
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  // A decimal number ("-2.5"; leading blanks, anything after the number is
  // ignored, no number reads 0) times the scaling, rounded to the nearest
  // integer, then adjustValue with the fine table.
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                     const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult indexToValue(HVariant& out, const unsigned* index, unsigned count,
                                     const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToSegments(int* segments, unsigned count, const HVariant& value) const override;
  [[nodiscard]] HResult getExtraInfo(void* info, const HVariant& value) const override;
  // No table: outputs set to 0, EXPR_E_UNSUPPORTED.
  [[nodiscard]] HResult getTableSize(unsigned* entries, unsigned* longestText, int textStyle) const override;
  [[nodiscard]] HResult getTableText(char* dst, unsigned* length, unsigned dstSize, unsigned entry,
                                     int textStyle) const override;
  [[nodiscard]] HResult tableIndexToValue(HVariant& out, unsigned entry,
                                          const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToTableIndex(unsigned* entry, const HVariant& value,
                                          const ParameterAttributes& attrs) const override;
  unsigned getStepCount(const ParameterAttributes& attrs, int tableMode) const override;
  unsigned getAccelerationFactor(const ParameterAttributes& attrs, int speed, int tableMode) const override;

protected:
  unsigned m_PositionLow;
  unsigned m_PositionHigh;
};

// Shared arithmetic of the expressions.

// Nearest multiple of step (|step|, 0 counting as 1) to v, the grid anchored
// at 0, a tie going to the upper neighbour; the neighbours are kept within
// low..high. v must already lie within low..high.
std::int32_t exprSnapToGrid(std::int64_t v, std::int64_t step, std::int64_t low, std::int64_t high);

// Nearest integer, halves away from zero, limited to low..high (NaN gives 0
// limited to the range).
std::int64_t exprRoundLimited(double x, std::int64_t low, std::int64_t high);

// Double to unsigned (positions, indices) without undefined conversions:
// NaN and values up to 0 give 0, values from UINT32_MAX up give UINT32_MAX,
// others are truncated.
unsigned exprToUnsigned(double x);

// Reads "[white space][sign]digits[.digits]" from at most length characters
// of text (stopping at a NUL); anything after the number is ignored and no
// digits read 0.
double exprParseDecimal(const char* text, unsigned length);

// Copies at most textLength characters of text, stopping at its NUL, into
// buffer (size bytes, NUL-terminated). False when the text does not fit.
bool exprCopyText(char* buffer, unsigned size, const char* text, unsigned textLength);

// Appends the parameter's unit to the text of length characters (plus
// terminator, as the printers count) in dst when flags ask for it.
[[nodiscard]] HResult exprAppendUnit(char* dst, unsigned* length, unsigned dstSize, unsigned textChars,
                                     const ParameterAttributes& attrs, int flags);

} // namespace Expression
