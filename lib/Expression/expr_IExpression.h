#pragma once

#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>

// Value expressions turn a parameter's raw value into display text, control
// positions, stops and segments, and back; they snap values to the
// parameter's grid and move them by encoder or key steps.
//
// An expression holds no parameter: every call receives the value and the
// parameter's attribute record. Expressions are immutable after construction
// and are shared by every widget of the same kind; they are used from the GUI
// thread only. Callers never own them.

namespace Expression {

// Result codes of every expression operation.
constexpr HResult EXPR_OK = 0;
constexpr HResult EXPR_E_FAIL = 0x80000000u;         // general failure, duplicate id
constexpr HResult EXPR_E_VALUE = 0x80000003u;        // bad value, bad text or empty range
constexpr HResult EXPR_E_NO_TABLE = 0x80000004u;     // the text table is empty
// Value outside the parameter's range. For the adjusting operations
// (adjustValue, stepValue, fromText) this is informational: the clamped value
// has been delivered and callers write it.
constexpr HResult EXPR_E_RANGE = 0x80000005u;
constexpr HResult EXPR_E_BUFFER = 0x80000006u;       // no output buffer, or too small
constexpr HResult EXPR_E_UNSUPPORTED = 0x80000007u;  // not supported by this kind, or bad argument

// tableMode of adjustValue, stepValue and getStepCount.
constexpr int EXPR_TABLE_FINE = 1;    // fine control (keyboard with Shift held)
constexpr int EXPR_TABLE_NORMAL = 2;

// flags of toText / getTextLength.
constexpr int EXPR_TEXT_APPEND_UNIT = 0x100;
constexpr int EXPR_TEXT_STYLE_MASK = 0xFF;  // text style of text tables
constexpr int EXPR_STYLE_NAME = 1;
constexpr int EXPR_STYLE_ALTERNATIVE = 2;
constexpr int EXPR_STYLE_SHORT = 4;

// Attributes of one bound parameter, filled by the widget layer from the
// model parameter (its fallback range, nominal and default 0, step 1 and
// scaling 1 without one). Owned by the caller; read-only to expressions.
struct ParameterAttributes
{
  HVariant minimum;       // smallest raw value (integer)
  HVariant maximum;       // largest raw value (integer)
  HVariant nominal;
  HVariant defaultValue;  // value restored by a reset
  HVariant step;          // grid step of the raw value; 0 counts as 1
  std::uint32_t unitLength = 0;  // valid bytes of unit (0: no unit)
  char unit[28] = {};            // not NUL-terminated
  // Raw units per displayed unit (1, 10, 100 ...); the number of decimals
  // shown is its number of decimal digits minus one.
  std::uint32_t scaling = 1;
};

// The operations in interface order. "out" receives the resulting value;
// "value" is the parameter's current (raw) value. Texts handed in are read
// up to their NUL or textLength characters, whichever comes first.
class IExpression
{
public:
  virtual ~IExpression();

  // Snaps value to the grid and range of the parameter.
  [[nodiscard]] virtual HResult adjustValue(HVariant& out, const HVariant& value,
                                            const ParameterAttributes& attrs, int tableMode) const = 0;
  // value moved by delta steps, with the acceleration of an encoder speed.
  [[nodiscard]] virtual HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                          int delta, int speed, int tableMode) const = 0;
  // The length that toText would report.
  [[nodiscard]] virtual HResult getTextLength(unsigned* length, const HVariant& value,
                                              const ParameterAttributes& attrs, int flags) const = 0;
  // Display text into dst (dstSize bytes, always NUL-terminated on success).
  [[nodiscard]] virtual HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                       const ParameterAttributes& attrs, int flags) const = 0;
  // Value parsed from a typed text.
  [[nodiscard]] virtual HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                         const ParameterAttributes& attrs) const = 0;
  // Control position (dial angle, slider pixel) of a value, and back.
  [[nodiscard]] virtual HResult valueToPosition(unsigned* position, const HVariant& value,
                                                const ParameterAttributes& attrs) const = 0;
  [[nodiscard]] virtual HResult positionToValue(HVariant& out, const unsigned* position,
                                                const ParameterAttributes& attrs) const = 0;
  // Index 0..count-1 of count evenly spaced control stops, and back.
  [[nodiscard]] virtual HResult valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                             const ParameterAttributes& attrs) const = 0;
  [[nodiscard]] virtual HResult indexToValue(HVariant& out, const unsigned* index, unsigned count,
                                             const ParameterAttributes& attrs) const = 0;
  // Fills count segment flags (-1 lit, 0 dark).
  [[nodiscard]] virtual HResult valueToSegments(int* segments, unsigned count, const HVariant& value) const = 0;
  // Kind-specific extra data (the four colour bytes of a channel colour).
  [[nodiscard]] virtual HResult getExtraInfo(void* info, const HVariant& value) const = 0;
  // Text tables: entry count and longest text, one entry's text, and the
  // mapping between entries and values.
  [[nodiscard]] virtual HResult getTableSize(unsigned* entries, unsigned* longestText, int textStyle) const = 0;
  [[nodiscard]] virtual HResult getTableText(char* dst, unsigned* length, unsigned dstSize, unsigned entry,
                                             int textStyle) const = 0;
  [[nodiscard]] virtual HResult tableIndexToValue(HVariant& out, unsigned entry,
                                                  const ParameterAttributes& attrs) const = 0;
  [[nodiscard]] virtual HResult valueToTableIndex(unsigned* entry, const HVariant& value,
                                                  const ParameterAttributes& attrs) const = 0;
  // Number of steps across the range.
  virtual unsigned getStepCount(const ParameterAttributes& attrs, int tableMode) const = 0;
  // Step multiplier for an encoder speed (1..10).
  virtual unsigned getAccelerationFactor(const ParameterAttributes& attrs, int speed, int tableMode) const = 0;
};

} // namespace Expression
