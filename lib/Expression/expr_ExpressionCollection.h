#pragma once

#include "expr_IExpression.h"

#include <cstdint>
#include <map>

namespace Expression {

// Expressions by id. A collection never owns its expressions: removing or
// clearing only forgets the pointers. Filled once at start-up in the GUI
// thread.
class IExpressionCollection
{
public:
  virtual ~IExpressionCollection();
  // EXPR_OK, or EXPR_E_FAIL when the id is already present (the first
  // registration stays) or the expression is null.
  [[nodiscard]] virtual HResult addExpression(std::uint32_t id, IExpression* expression) = 0;
  virtual HResult clear() = 0;
  // The expression registered under id, or null.
  virtual IExpression* findExpression(std::uint32_t id) const = 0;
  virtual unsigned getCount() const = 0;
};

class ExpressionCollection : public IExpressionCollection
{
public:
  ExpressionCollection();
  ~ExpressionCollection() override;

  ExpressionCollection(const ExpressionCollection&) = delete;
  ExpressionCollection& operator=(const ExpressionCollection&) = delete;

  [[nodiscard]] HResult addExpression(std::uint32_t id, IExpression* expression) override;
  HResult clear() override;
  IExpression* findExpression(std::uint32_t id) const override;
  unsigned getCount() const override;

private:
  std::map<std::uint32_t, IExpression*> m_Expressions;
};

} // namespace Expression
