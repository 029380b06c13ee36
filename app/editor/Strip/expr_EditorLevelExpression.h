#pragma once

#include "expr_NumericKinds.h"

// The level expression of the strips' typed entry: the lowest level shows as
// -140.0 instead of minus infinity, so that every level can be shown and
// typed as a plain number. Stepping, positions and tables are the level
// expression's. One shared instance (instance()), read-only after it is
// built; any thread may use it.
namespace Expression {

class EditorLevelExpression : public LevelExpression {
public:
    static constexpr int kShownMinimum = -14000;
    static constexpr int kMinimumThreshold = -13800;

    // 0x80000007 without buffer or size. A buffer below 8 bytes gets an
    // empty text and length 0 (result 0). Length includes the final zero.
    [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                 const ParameterAttributes& attrs, int flags) const override;
    // 0x80000003 (value untouched) for a text that is no number. Below
    // -138.00 dB the minimum; clamped to the range; truncated, not snapped.
    [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                   const ParameterAttributes& attrs) const override;

    static EditorLevelExpression& instance();
};

}  // namespace Expression
