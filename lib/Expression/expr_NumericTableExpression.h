#pragma once

#include "expr_DefaultExpression.h"

#include <cstdint>

namespace Expression {

// A numeric expression whose values land on a table of raw values: a coarse
// table for normal steps and a fine table for fine control (either may be
// absent; the other one then serves both). Positions, stops and texts use the
// fine table when present. With both tables absent every operation is the
// DefaultExpression one. T is the parameter's element type: std::int16_t,
// std::uint16_t, std::int32_t or std::uint32_t; the tables are ascending
// constants owned by the kind.
template <typename T>
class NumericTableExpressionT : public DefaultExpression
{
public:
  // A null table stores count 0, a count of 0 stores a null table.
  NumericTableExpressionT(unsigned positionLow, unsigned positionHigh, const T* coarseTable, unsigned coarseCount,
                          const T* fineTable, unsigned fineCount);
  ~NumericTableExpressionT() override;

  // The nearest entry of the table that tableMode selects (the value first
  // limited to T's range); the attributes' range is not applied. EXPR_OK.
  [[nodiscard]] HResult adjustValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                    int tableMode) const override;
  // delta (times the acceleration) table entries from the nearest entry,
  // limited to the table and then to minimum..maximum.
  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  // The element type's fixed-point printer; range not checked, no unit.
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  // A number with an optional SI prefix letter, times the scaling, then the
  // nearest fine-table entry. EXPR_E_VALUE for a text that is not a number.
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
  // Stops spread over the table entries between minimum and maximum; a value
  // above the maximum gives the last stop.
  [[nodiscard]] HResult valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                     const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult indexToValue(HVariant& out, const unsigned* index, unsigned count,
                                     const ParameterAttributes& attrs) const override;
  // Entries of the selected table.
  unsigned getStepCount(const ParameterAttributes& attrs, int tableMode) const override;

  bool hasTables() const { return m_CoarseCount != 0 || m_FineCount != 0; }
  // Index of the entry nearest to v in the display table (fine when present);
  // an exact midpoint goes to the lower entry. 0 without tables.
  unsigned nearestDisplayIndex(std::int64_t v) const;
  // Entry i of the display table (i limited to the table); 0 without tables.
  T displayEntry(unsigned i) const;
  unsigned displayCount() const;

protected:
  struct Table
  {
    const T* values;
    unsigned count;
  };

  // tableMode 1: fine, else coarse; an absent table is replaced by the other.
  Table selectTable(int tableMode) const;
  Table displayTable() const;
  // The value as the element type sees it, limited to T's range.
  static std::int64_t readValue(const HVariant& value);
  static std::int64_t limitToType(std::int64_t v);
  static void writeValue(HVariant& out, std::int64_t v);
  static unsigned nearestIndex(const Table& table, std::int64_t v);
  static double fractionalIndex(const Table& table, std::int64_t v);

  const T* m_CoarseTable;
  unsigned m_CoarseCount;
  const T* m_FineTable;
  unsigned m_FineCount;
};

extern template class NumericTableExpressionT<std::int16_t>;
extern template class NumericTableExpressionT<std::uint16_t>;
extern template class NumericTableExpressionT<std::int32_t>;
extern template class NumericTableExpressionT<std::uint32_t>;

} // namespace Expression
