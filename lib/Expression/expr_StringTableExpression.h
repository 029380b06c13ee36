#pragma once

#include "expr_DefaultExpression.h"

namespace Expression {

// One row of a text table. alternative and shortText may be null and then
// fall back to name.
struct StringTableEntry
{
  const char* name;
  const char* alternative;
  const char* shortText;
};

// An enumerated parameter shown as the texts of a fixed table. Values are
// entry numbers, or texts naming an entry (any of a row's three texts,
// without regard to case). stepValue and positionToValue deliver the entry's
// alternative text as a string value; fromText delivers the entry number.
// Without a table every operation is the DefaultExpression one.
class StringTableExpression : public DefaultExpression
{
public:
  StringTableExpression(const StringTableEntry* entries, unsigned count, unsigned positionLow = 30,
                        unsigned positionHigh = 330);
  ~StringTableExpression() override;

  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  // Text of the entry in the style of the low byte of flags (1 name,
  // 2 alternative, 4 short); length: its characters (without terminator).
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
  // A value beyond the last entry gives the last stop.
  [[nodiscard]] HResult valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                     const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult indexToValue(HVariant& out, const unsigned* index, unsigned count,
                                     const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToSegments(int* segments, unsigned count, const HVariant& value) const override;
  [[nodiscard]] HResult getExtraInfo(void* info, const HVariant& value) const override;
  [[nodiscard]] HResult getTableSize(unsigned* entries, unsigned* longestText, int textStyle) const override;
  // length: characters of the text (without terminator).
  [[nodiscard]] HResult getTableText(char* dst, unsigned* length, unsigned dstSize, unsigned entry,
                                     int textStyle) const override;
  // An entry is accepted when it is a row of the table and lies within
  // minimum..maximum; otherwise EXPR_E_RANGE.
  [[nodiscard]] HResult tableIndexToValue(HVariant& out, unsigned entry,
                                          const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToTableIndex(unsigned* entry, const HVariant& value,
                                          const ParameterAttributes& attrs) const override;
  unsigned getStepCount(const ParameterAttributes& attrs, int tableMode) const override;

  bool hasTable() const { return m_Count != 0; }
  unsigned getEntryCount() const { return m_Count; }
  // Entry of a text (NUL-terminated): EXPR_E_NO_TABLE, EXPR_E_VALUE for an
  // empty text or no match.
  [[nodiscard]] HResult findEntry(unsigned* entry, const char* text) const;
  // Text of entry in style 1, 2 or 4: EXPR_E_RANGE for an entry beyond the
  // table, EXPR_E_UNSUPPORTED for another style.
  [[nodiscard]] HResult entryText(const char** text, unsigned entry, int textStyle) const;

protected:
  // The entry named by a value: its text, or its number.
  [[nodiscard]] HResult entryOfValue(std::uint64_t* entry, const HVariant& value) const;

  const StringTableEntry* m_Entries;
  unsigned m_Count;
};

} // namespace Expression
