#pragma once

#include "expr_ExpressionCollection.h"
#include "expr_IExpression.h"

#include <cstdint>

// The standard expression set: the numbered expression objects that every
// view module shares (ids 0..45). The objects are built once per program, on
// first use, and live until it ends; several ids share one object (11, 24,
// 28 and 35: Frequency; 17 and 38: PEQQ; 25 and 29: Slope).

namespace Expression {

struct StandardExpression
{
  std::uint32_t id;
  IExpression* expression;
};

constexpr unsigned EXPR_STANDARD_COUNT = 46;

// The (id, object) pairs in id order; *count (when given) receives 46.
const StandardExpression* getStandardExpressions(unsigned* count);

// The object of a standard id, or null for an unknown id.
IExpression* getStandardExpression(std::uint32_t id);

// Adds every pair whose object is not null. EXPR_OK, or the first failure of
// addExpression (an id already present); the other pairs are still added.
[[nodiscard]] HResult addStandardExpressions(IExpressionCollection& collection);

// Objects of the same set without ids, used by the views directly.
IExpression* getClassicCompAttackExpression();
IExpression* getClassicCompRatioExpression();
IExpression* getClassicCompReleaseExpression();
IExpression* getDeEsserFrequencyExpression();
IExpression* getDeEsserQFExpression();

} // namespace Expression
