#pragma once

#include "expr_DefaultExpression.h"
#include "expr_ExpressionCollection.h"

#include <cstdint>

// The value expressions of effect parameters (ids 0..16): each shows a raw
// value through a value-info object (a printf-like step rule or a table of
// texts) and parses text by finding the raw value whose text it is.
//
// All objects are immutable after construction and are built on first use;
// GUI thread only, like every expression.
namespace FXAPI {

// Text and number of one raw value. text: at most 31 characters and the
// terminator.
struct FxValueInfo {
    char text[32];
    double number;
};

// Result codes of the effect expressions beyond those of Expression.
// toText and fromText of an effect expression without value info.
constexpr HResult FXEXPR_E_NO_INFO = 0x80000004u;

class IGetFxValueInfo {
public:
    virtual ~IGetFxValueInfo() = default;
    // Fills out for a raw value: 0, or 0x80000000 with an empty text and
    // number 0.
    [[nodiscard]] virtual HResult getValueInfo(FxValueInfo& out, std::int32_t value) const = 0;
    // The lowest raw value in minimum..maximum whose text equals text (of
    // textLength characters): true and *out, or false. The default scans the
    // whole range (fxFindRawValueExhaustive); kinds with an inverse of their
    // own answer the same faster.
    virtual bool findRawValue(std::int32_t* out, const char* text, unsigned textLength, std::int32_t minimum,
                              std::int32_t maximum) const;
};

// The reference search: every raw value from minimum to maximum formatted in
// turn, the first whose text equals text (textLength characters, stopping at
// a NUL) taken.
bool fxFindRawValueExhaustive(const IGetFxValueInfo& info, std::int32_t* out, const char* text, unsigned textLength,
                              std::int32_t minimum, std::int32_t maximum);

// number = value * factor + offset, printed with format. Only formats of the
// form "%.<digits>f" are understood; any other format, and a factor of 0,
// make every value fail.
// A unit (not owned, a literal) follows the number in the text: "112.0ms".
// A typed text may give it or leave it out.
class GetFxValueInfo_Step : public IGetFxValueInfo {
public:
    GetFxValueInfo_Step(const char* format, double factor, double offset = 0.0, const char* unit = "");

    [[nodiscard]] HResult getValueInfo(FxValueInfo& out, std::int32_t value) const override;
    // Inverts the rule by the number in the text, then confirms candidates
    // around it by their texts; the answer equals the exhaustive search.
    bool findRawValue(std::int32_t* out, const char* text, unsigned textLength, std::int32_t minimum,
                      std::int32_t maximum) const override;

private:
    int m_decimals;  // -1: unusable format
    double m_factor;
    double m_offset;
    const char* m_unit;
};

struct FxValueTableRow {
    const char* text;
    double number;  // the shown quantity in the text's unit
};

// The row at the raw value; a value outside 0..count-1 fails. The rows are
// not owned and must outlive the object.
class GetFxValueInfo_Table : public IGetFxValueInfo {
public:
    GetFxValueInfo_Table(const FxValueTableRow* rows, unsigned count);

    [[nodiscard]] HResult getValueInfo(FxValueInfo& out, std::int32_t value) const override;
    // Scans only the part of minimum..maximum that has rows.
    bool findRawValue(std::int32_t* out, const char* text, unsigned textLength, std::int32_t minimum,
                      std::int32_t maximum) const override;

private:
    const FxValueTableRow* m_rows;
    unsigned m_count;
};

// An effect parameter's expression: text from its value info, positions and
// grid as DefaultExpression. stepMultiplier 0: DefaultExpression's steps;
// otherwise normal steps move by multiplier raw units and fine steps
// (tableMode 1) by the parameter's step, both accelerated.
class FxExpression : public Expression::DefaultExpression {
public:
    FxExpression(const IGetFxValueInfo* valueInfo, int stepMultiplier, unsigned positionLow = 30,
                 unsigned positionHigh = 330);
    ~FxExpression() override;

    [[nodiscard]] const IGetFxValueInfo* getValueInfo() const { return m_valueInfo; }
    [[nodiscard]] int getStepMultiplier() const { return m_stepMultiplier; }

    [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const Expression::ParameterAttributes& attrs,
                                    int delta, int speed, int tableMode) const override;
    // The value info's text, cut to dstSize and always terminated. length
    // (when given) receives the characters copied. 0; EXPR_E_BUFFER when the
    // text was cut (or no buffer); EXPR_E_RANGE (empty text) for a value the
    // value info has no text for; FXEXPR_E_NO_INFO without value info. The
    // parameter's range is not checked and flags are not used.
    [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                                 const Expression::ParameterAttributes& attrs, int flags) const override;
    // The lowest raw value in minimum..maximum whose text is the given text
    // (textLength characters, stopping at a NUL), delivered as signed 32-bit.
    // EXPR_E_VALUE for no match, an empty range or no text; FXEXPR_E_NO_INFO
    // without value info.
    [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                   const Expression::ParameterAttributes& attrs) const override;
    [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                          const Expression::ParameterAttributes& attrs) const override;
    [[nodiscard]] HResult valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                       const Expression::ParameterAttributes& attrs) const override;

    // fromText by the exhaustive search (the reference behaviour; kept for
    // comparison and measurement).
    [[nodiscard]] HResult fromTextExhaustive(HVariant& out, const char* text, unsigned textLength,
                                             const Expression::ParameterAttributes& attrs) const;

protected:
    const IGetFxValueInfo* m_valueInfo;  // not owned
    int m_stepMultiplier;
};

// The single delay's time: fine steps stay on the parameter's step grid,
// normal steps on a grid of 5000 raw units (5 ms).
class FxDelay2Expression : public FxExpression {
public:
    FxDelay2Expression(const IGetFxValueInfo* valueInfo, int stepMultiplier, unsigned positionLow = 30,
                       unsigned positionHigh = 330);
    ~FxDelay2Expression() override;

    [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const Expression::ParameterAttributes& attrs,
                                    int delta, int speed, int tableMode) const override;
};

// Number of effect expression ids (0..16).
constexpr unsigned FX_EXPRESSION_COUNT = 17;

// The process-wide collection of the effect expressions, built on first use.
Expression::ExpressionCollection& getFxExpressionCollection();

// The effect expression of an id, or null.
FxExpression* getFxExpression(std::uint32_t id);

}  // namespace FXAPI
