#pragma once

#include "expr_StringTableExpression.h"

// The enumerated parameter kinds: text tables over fixed rows (name,
// alternative text, short text), positions 30..330.

namespace Expression {

#define EXPR_DECLARE_TEXT_TABLE_KIND(Name)                                                                             \
  class Name : public StringTableExpression                                                                            \
  {                                                                                                                    \
  public:                                                                                                              \
    Name();                                                                                                            \
  };

EXPR_DECLARE_TEXT_TABLE_KIND(ABSelectExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(BusTypeExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(DynamicsDeEsserFilterTypeExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(DynamicsKeyinSourceExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(DynamicsKeyinSurroundLinkExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(DynamicsKneeExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(DynamicsTypeExpression)
// Also the plug-in names by which the effect parameter tables are found.
EXPR_DECLARE_TEXT_TABLE_KIND(EffectTypeExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(PanModeExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(PEQTypeExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(SignalStereoInputTypeExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(SignalTypeExpression)
EXPR_DECLARE_TEXT_TABLE_KIND(IconNameExpression)

#undef EXPR_DECLARE_TEXT_TABLE_KIND

// Channel colour ("Blue" ... "Yellow" and an empty ninth row).
class ChannelColorExpression : public StringTableExpression
{
public:
  ChannelColorExpression();
  // info receives four bytes: 0, red, green, blue. A text value equal byte
  // for byte to a row name gives that row's colour; anything else (also a
  // row number) gives 0, 0, 0, 0. Always EXPR_OK (a null info writes nothing).
  [[nodiscard]] HResult getExtraInfo(void* info, const HVariant& value) const override;
};

} // namespace Expression
