/*
 * Registers expressions under numeric ids in an ordered map and hands the stored pointers back on
 * request.
 */
#include "expr_ExpressionCollection.h"

namespace Expression {

IExpressionCollection::~IExpressionCollection() = default;

ExpressionCollection::ExpressionCollection() = default;

ExpressionCollection::~ExpressionCollection()
{
  m_Expressions.clear();
}

HResult ExpressionCollection::addExpression(std::uint32_t id, IExpression* expression)
{
  if (expression == nullptr)
    return EXPR_E_FAIL;
  if (m_Expressions.find(id) != m_Expressions.end())
    return EXPR_E_FAIL;
  // Both refusals above leave the map untouched, so an id keeps its first pointer until clear()
  // empties the map; the pointed-to expression must outlive that entry.
  m_Expressions.emplace(id, expression);
  return EXPR_OK;
}

HResult ExpressionCollection::clear()
{
  m_Expressions.clear();
  return EXPR_OK;
}

IExpression* ExpressionCollection::findExpression(std::uint32_t id) const
{
  const auto it = m_Expressions.find(id);
  return it == m_Expressions.end() ? nullptr : it->second;
}

unsigned ExpressionCollection::getCount() const
{
  return static_cast<unsigned>(m_Expressions.size());
}

} // namespace Expression
