/*
 * Builds one shared set of expression objects and hands out pointers to them, by id, as a whole
 * table or through a getter for those without an id. All access goes through
 * exprStandardObjects(), whose first call constructs the whole set. Callers receive pointers into
 * that static storage and must not delete them. Collections are filled from the same table, so
 * each of them refers to the same objects.
 */
#include "expr_StandardSet.h"

#include "expr_DefaultExpression.h"
#include "expr_NumericKinds.h"
#include "expr_StringTableExpression.h"
#include "expr_TextTableKinds.h"

#include <array>

namespace Expression {

namespace {

// Every object of the set, built on first use (thread-safe static
// initialisation) and kept until the program ends.
struct ExprStandardObjects
{
  DefaultExpression plain{30, 330};
  ABSelectExpression abSelect;
  AnalogInputGainExpression analogInputGain;
  BusTypeExpression busType;
  ChannelColorExpression channelColor;
  ChannelGainExpression channelGain;
  DelayTimeExpression delayTime;
  DimmerLevelExpression dimmerLevel;
  DynamicsPMCompAttackExpression pmCompAttack;
  DynamicsDecayExpression decay;
  DynamicsDeEsserFilterTypeExpression deEsserFilterType;
  FrequencyExpression frequency{0, 121};
  DynamicsGainExpression dynamicsGain;
  DynamicsHoldExpression hold;
  DynamicsKeyinSourceExpression keyinSource;
  DynamicsKeyinSurroundLinkExpression keyinSurroundLink;
  DynamicsKneeExpression knee;
  PEQQExpression peqQ;
  DynamicsRangeExpression range{0, 74};
  DynamicsPMCompRatioExpression pmCompRatio;
  DynamicsPMCompReleaseExpression pmCompRelease;
  DynamicsThresholdExpression threshold;
  DynamicsTypeExpression dynamicsType;
  GateAttackExpression gateAttack;
  SlopeExpression slope{0, 4};
  IconNameExpression iconName;
  LevelExpression level;
  MSDecodeSideGainExpression msDecodeSideGain;
  OnOffExpression onOff;
  PanExpression pan;
  PanModeExpression panMode;
  PatchPointExpression patchPoint;
  PEQGainExpression peqGain;
  PEQInputLevelExpression peqInputLevel;
  PEQTypeExpression peqType;
  RelationExpression relation;
  SignalStereoInputTypeExpression signalStereoInputType;
  SignalTypeExpression signalType;
  // With no rows, its stepping, position and index conversions fall through to DefaultExpression,
  // using positions 30 to 330.
  StringTableExpression noTable{nullptr, 0, 30, 330};
  AutoMixerWeightExpression autoMixerWeight;
  FadeTimeExpression fadeTime;

  // Without ids.
  DynamicsClassicCompAttackExpression classicCompAttack;
  DynamicsClassicCompRatioExpression classicCompRatio;
  DynamicsClassicCompReleaseExpression classicCompRelease;
  DynamicsDeEsserFrequencyExpression deEsserFrequency;
  DynamicsDeEsserQFExpression deEsserQF;

  // Entry i must carry id i, because getStandardExpression indexes the array directly. The array
  // stays below the objects: members are initialised in declaration order, so the objects exist
  // before their addresses are converted to IExpression pointers. The entries point into this same
  // struct, so a copy of it would still refer to the original's objects.
  std::array<StandardExpression, EXPR_STANDARD_COUNT> set{{
      {0, &plain},
      {1, &abSelect},
      {2, &analogInputGain},
      {3, &busType},
      {4, &channelColor},
      {5, &channelGain},
      {6, &delayTime},
      {7, &dimmerLevel},
      {8, &pmCompAttack},
      {9, &decay},
      {10, &deEsserFilterType},
      {11, &frequency},
      {12, &dynamicsGain},
      {13, &hold},
      {14, &keyinSource},
      {15, &keyinSurroundLink},
      {16, &knee},
      {17, &peqQ},
      {18, &range},
      {19, &pmCompRatio},
      {20, &pmCompRelease},
      {21, &threshold},
      {22, &dynamicsType},
      {23, &gateAttack},
      {24, &frequency},
      {25, &slope},
      {26, &iconName},
      {27, &level},
      {28, &frequency},
      {29, &slope},
      {30, &msDecodeSideGain},
      {31, &onOff},
      {32, &pan},
      {33, &panMode},
      {34, &patchPoint},
      {35, &frequency},
      {36, &peqGain},
      {37, &peqInputLevel},
      {38, &peqQ},
      {39, &peqType},
      {40, &relation},
      {41, &signalStereoInputType},
      {42, &signalType},
      {43, &noTable},
      {44, &autoMixerWeight},
      {45, &fadeTime},
  }};
};

ExprStandardObjects& exprStandardObjects()
{
  // A concurrent first call waits until construction has finished, so no caller sees a partly
  // filled table.
  static ExprStandardObjects objects;
  return objects;
}

} // namespace

// The returned array belongs to the static set; count may be null when the caller relies on
// EXPR_STANDARD_COUNT.
const StandardExpression* getStandardExpressions(unsigned* count)
{
  if (count != nullptr)
    *count = EXPR_STANDARD_COUNT;
  return exprStandardObjects().set.data();
}

IExpression* getStandardExpression(std::uint32_t id)
{
  // Keeps the direct array access in range; id 45 is the last one accepted.
  if (id >= EXPR_STANDARD_COUNT)
    return nullptr;
  return exprStandardObjects().set[id].expression;
}

HResult addStandardExpressions(IExpressionCollection& collection)
{
  HResult first = EXPR_OK;
  for (const StandardExpression& entry : exprStandardObjects().set) {
    if (entry.expression == nullptr)
      continue;
    const HResult r = collection.addExpression(entry.id, entry.expression);
    // Only the earliest failure is kept. If ids 3 and 7 both fail, the result for 3 is returned
    // and the entries after each of them are still tried.
    if (hlib_failed(r) && !hlib_failed(first))
      first = r;
  }
  return first;
}

// These five objects are not in the id table, so addStandardExpressions does not register them.
// Calling one of these getters first still builds the complete set.
IExpression* getClassicCompAttackExpression() { return &exprStandardObjects().classicCompAttack; }
IExpression* getClassicCompRatioExpression() { return &exprStandardObjects().classicCompRatio; }
IExpression* getClassicCompReleaseExpression() { return &exprStandardObjects().classicCompRelease; }
IExpression* getDeEsserFrequencyExpression() { return &exprStandardObjects().deEsserFrequency; }
IExpression* getDeEsserQFExpression() { return &exprStandardObjects().deEsserQF; }

} // namespace Expression
