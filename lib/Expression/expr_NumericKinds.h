#pragma once

#include "expr_DefaultExpression.h"
#include "expr_NumericTableExpression.h"

#include <atomic>
#include <cstdint>

// The console's numeric parameter kinds. Every kind is an immutable constant
// built once and shared; every operation not declared here is the one of its
// base. Texts are NUL-terminated; the reported length is the characters plus
// one. Unless a kind says otherwise: a null buffer or zero size answers
// EXPR_E_UNSUPPORTED, a buffer too small EXPR_E_BUFFER, and "refuses values
// out of range" means a value outside minimum..maximum answers EXPR_E_VALUE.
// fromText answers EXPR_E_VALUE for a text that is not a number and goes
// through adjustValue with the fine table unless said otherwise.

namespace Expression {

using Int16TableExpression = NumericTableExpressionT<std::int16_t>;
using UInt16TableExpression = NumericTableExpressionT<std::uint16_t>;
using Int32TableExpression = NumericTableExpressionT<std::int32_t>;
using UInt32TableExpression = NumericTableExpressionT<std::uint32_t>;

// Fader level in 0.01 dB, -32768 for minus infinity. Coarse and fine level
// tables; "-∞", 2 decimals from -99.99 up, 1 decimal below; a piecewise dial
// curve (-∞ at 30, -60 dB at 50, -40 dB at 90, -20 dB at 150, +10 dB at 330).
class LevelExpression : public Int16TableExpression
{
public:
  LevelExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
  // Lights the meter-style segments up to the value (0 dB and above light one
  // more).
  [[nodiscard]] HResult valueToSegments(int* segments, unsigned count, const HVariant& value) const override;
};

// Gain with a knee at position 270 for 0 dB: minimum..0 over 30..270,
// 0..maximum over 270..330. Positions outside the range count as its ends.
class KneeGainExpression : public Int16TableExpression
{
public:
  KneeGainExpression(const std::int16_t* coarse, unsigned coarseCount, const std::int16_t* fine, unsigned fineCount);
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
};

// Channel gain: "%d" of whole dB.
class ChannelGainExpression : public KneeGainExpression
{
public:
  ChannelGainExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

// Equaliser input level: refuses values out of range; "+24.0".
class PEQInputLevelExpression : public KneeGainExpression
{
public:
  PEQInputLevelExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
};

// Head-amp gain: "+" and whole displayed units; linear positions.
class AnalogInputGainExpression : public Int16TableExpression
{
public:
  AnalogInputGainExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
};

// Auto-mixer weight: value / 10 with 1 decimal; positions 30..300.
class AutoMixerWeightExpression : public Int16TableExpression
{
public:
  AutoMixerWeightExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

// A level with a floor: positions below the knee position mean minus
// infinity (the minimum), the floor value sits at the knee and the range
// above it is linear. One step up from minus infinity lands on the floor.
class FloorLevelExpression : public Int16TableExpression
{
public:
  FloorLevelExpression(const std::int16_t* table, unsigned count, std::int32_t floorValue, unsigned kneePosition);
  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  // number * scaling, rounded, as signed 16-bit, then adjustValue.
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
  std::int32_t getFloorValue() const { return m_Floor; }

protected:
  std::int32_t m_Floor;
  unsigned m_Knee;
};

// Dimmer level: floor -96 dB at position 35; refuses values out of range;
// "-∞" or value / 10 with 1 decimal.
class DimmerLevelExpression : public FloorLevelExpression
{
public:
  DimmerLevelExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

// Dynamics range over (first, count) of the range table; floor = the table's
// second entry (-72 dB); refuses values out of range; "-∞", "0" or whole dB.
class DynamicsRangeExpression : public FloorLevelExpression
{
public:
  DynamicsRangeExpression(unsigned first, unsigned count);
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

// M/S decode side gain: "MONO" (minimum), "STEREO" (0), "EXP.ST" (maximum),
// else "+" and value / 10 with 1 decimal; floor -90 dB at 35, 0 at 270.
class MSDecodeSideGainExpression : public FloorLevelExpression
{
public:
  MSDecodeSideGainExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
};

// Dynamics threshold: refuses values out of range; whole dB; linear positions.
class DynamicsThresholdExpression : public Int16TableExpression
{
public:
  DynamicsThresholdExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
};

// Dynamics gain: refuses values out of range; "+" from 1 up, value / 10 with
// 1 decimal; normal steps move by whole displayed units.
class DynamicsGainExpression : public Int16TableExpression
{
public:
  DynamicsGainExpression();
  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
};

// PM compressor attack: refuses values out of range; "%dms"; the text is read
// in seconds (number * 1000), its unit "s" optional.
class DynamicsPMCompAttackExpression : public Int16TableExpression
{
public:
  DynamicsPMCompAttackExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
};

// Compressor ratios "3.5:1"; the maximum shows "∞:1". fromText reads the
// number before a ":".
class RatioExpression : public UInt16TableExpression
{
public:
  RatioExpression(const std::uint16_t* coarse, unsigned coarseCount, const std::uint16_t* fine, unsigned fineCount);
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
};

class DynamicsPMCompRatioExpression : public RatioExpression
{
public:
  DynamicsPMCompRatioExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

class DynamicsClassicCompRatioExpression : public RatioExpression
{
public:
  DynamicsClassicCompRatioExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

// Classic compressor release: the release table, positions 30..300.
class DynamicsClassicCompReleaseExpression : public UInt16TableExpression
{
public:
  DynamicsClassicCompReleaseExpression();
};

// Gate attack: plain numeric behaviour in whole milliseconds, the text with
// its unit ("5ms"); a typed text may leave the unit out.
class GateAttackExpression : public UInt16TableExpression
{
public:
  GateAttackExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
};

// Q of the equaliser and the de-esser: fixed point with trailing zeros
// blanked (keeping the width).
class DynamicsDeEsserQFExpression : public UInt16TableExpression
{
public:
  DynamicsDeEsserQFExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
};

class PEQQExpression : public UInt16TableExpression
{
public:
  PEQQExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

// Filter slope over (first, count) of the slope table: "-12"; fromText takes
// the magnitude of an integer and delivers it unadjusted.
class SlopeExpression : public UInt16TableExpression
{
public:
  SlopeExpression(unsigned first, unsigned count);
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
};

// Patch point: the names of kPatchPointNames.
class PatchPointExpression : public UInt16TableExpression
{
public:
  PatchPointExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
};

// Two states: the maximum is "Left", anything else "Right".
class RelationExpression : public UInt16TableExpression
{
public:
  RelationExpression();
  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
};

// Pan: "L10", "C", "R5"; a value out of range answers EXPR_E_RANGE with
// length 0. Centre detent at position 180.
class PanExpression : public Int32TableExpression
{
public:
  PanExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
};

// Frequency over (first, count) of the R40 table: SI-prefixed text of
// value / scaling ("1.00k"), no range check.
class FrequencyExpression : public UInt32TableExpression
{
public:
  FrequencyExpression(unsigned first, unsigned count);
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

// Dynamics times whose text is in seconds, its unit "s" after the number
// and its SI prefix ("296ms", "1.20s"); a typed text may leave the unit out
// (an SI prefix such as "m" scales it): number * scaling * 1000.
class DynamicsTimeExpression : public UInt32TableExpression
{
public:
  DynamicsTimeExpression(const std::uint32_t* table, unsigned count, unsigned positionLow, unsigned positionHigh);
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
};

// Classic compressor attack: refuses values out of range; fixed point with
// the decimals of the scaling and "ms".
class DynamicsClassicCompAttackExpression : public DynamicsTimeExpression
{
public:
  DynamicsClassicCompAttackExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

// Decay (and PM compressor release): refuses values out of range;
// SI-prefixed seconds ("296ms").
class DynamicsDecayExpression : public DynamicsTimeExpression
{
public:
  DynamicsDecayExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

class DynamicsPMCompReleaseExpression : public DynamicsDecayExpression
{
public:
  DynamicsPMCompReleaseExpression();
};

// Hold: refuses values out of range; "%4.2fms", "%4.1fms", "%dms" and
// seconds ("19.60s").
class DynamicsHoldExpression : public DynamicsTimeExpression
{
public:
  DynamicsHoldExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

// De-esser frequency: refuses values out of range; SI-prefixed value / scaling.
class DynamicsDeEsserFrequencyExpression : public UInt32TableExpression
{
public:
  DynamicsDeEsserFrequencyExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
};

// Delay time in microseconds shown in milliseconds ("1000.00"); normal steps
// move by 5 ms; linear positions.
class DelayTimeExpression : public UInt32TableExpression
{
public:
  DelayTimeExpression();
  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  // Outside the range: the limit is delivered with EXPR_E_RANGE.
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;

protected:
  DelayTimeExpression(const std::uint32_t* table, unsigned count, unsigned positionLow, unsigned positionHigh);
};

// Delay time shown as the distance sound travels (feet or metres, "%.1f").
// fromText delivers the limit with EXPR_E_RANGE outside the range and does
// not snap; fine steps move by 0.1 foot or 0.1 metre, normal steps by table
// entries.
class DelayTimeDistanceExpression : public DelayTimeExpression
{
public:
  enum class Unit
  {
    Feet,
    Metre
  };
  explicit DelayTimeDistanceExpression(Unit unit);
  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;

private:
  Unit m_Unit;
};

class DelayTimeFeetExpression : public DelayTimeDistanceExpression
{
public:
  DelayTimeFeetExpression();
};

class DelayTimeMeterExpression : public DelayTimeDistanceExpression
{
public:
  DelayTimeMeterExpression();
};

// Delay time in frames of a frame rate ("%.2f"); the table holds the frame
// positions of one second.
class DelayTimeFrameTableExpression : public DelayTimeExpression
{
public:
  DelayTimeFrameTableExpression(const std::uint32_t* table, unsigned count, double frameRate);
  double getFrameRate() const { return m_FrameRate; }
  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  // Limited to the range (EXPR_E_RANGE when limited) and snapped to the step.
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;

private:
  double m_FrameRate;
};

// Delay time in frames of the console's current frame rate: forwards every
// operation to the frame-table expression that setFrameRate selected
// (process-wide; 30 frames per second at start). getStepCount and
// getAccelerationFactor answer 0.
class DelayTimeFrameExpression : public IExpression
{
public:
  DelayTimeFrameExpression();
  ~DelayTimeFrameExpression() override;

  // Codes 0 and 1: 30 fps, 2 and 3: 29.97, 4: 25, 5: 24; any other code
  // answers EXPR_E_FAIL and keeps the selection. Set by the console GUI from
  // "/ConsoleSetup/Preference:0/Delay:0/Frame:0".
  [[nodiscard]] static HResult setFrameRate(const HVariant& code);
  static const DelayTimeFrameTableExpression& current();

  [[nodiscard]] HResult adjustValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs,
                                    int tableMode) const override;
  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  [[nodiscard]] HResult getTextLength(unsigned* length, const HVariant& value, const ParameterAttributes& attrs,
                                      int flags) const override;
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToIndex(unsigned* index, unsigned count, const HVariant& value,
                                     const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult indexToValue(HVariant& out, const unsigned* index, unsigned count,
                                     const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToSegments(int* segments, unsigned count, const HVariant& value) const override;
  [[nodiscard]] HResult getExtraInfo(void* info, const HVariant& value) const override;
  [[nodiscard]] HResult getTableSize(unsigned* entries, unsigned* longestText, int textStyle) const override;
  [[nodiscard]] HResult getTableText(char* dst, unsigned* length, unsigned dstSize, unsigned entry,
                                     int textStyle) const override;
  [[nodiscard]] HResult tableIndexToValue(HVariant& out, unsigned entry,
                                          const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToTableIndex(unsigned* entry, const HVariant& value,
                                          const ParameterAttributes& attrs) const override;
  unsigned getStepCount(const ParameterAttributes& attrs, int tableMode) const override;
  unsigned getAccelerationFactor(const ParameterAttributes& attrs, int speed, int tableMode) const override;

private:
  static std::atomic<int> s_Selection;  // index into the four frame-rate expressions
};

// Equaliser gain: "+" and value / (scaling / 10) with 1 decimal; normal
// steps move by whole displayed units; centre detent at position 180.
// fromText limits to the range without snapping.
class PEQGainExpression : public DefaultExpression
{
public:
  PEQGainExpression();
  [[nodiscard]] HResult stepValue(HVariant& out, const HVariant& value, const ParameterAttributes& attrs, int delta,
                                  int speed, int tableMode) const override;
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult valueToPosition(unsigned* position, const HVariant& value,
                                        const ParameterAttributes& attrs) const override;
  [[nodiscard]] HResult positionToValue(HVariant& out, const unsigned* position,
                                        const ParameterAttributes& attrs) const override;
};

// Fade time: value / 100 with 1 decimal.
class FadeTimeExpression : public DefaultExpression
{
public:
  FadeTimeExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
};

// On/off: "OFF" (minimum), "ON" (maximum); a value between answers
// EXPR_E_RANGE with no text.
class OnOffExpression : public DefaultExpression
{
public:
  OnOffExpression();
  [[nodiscard]] HResult toText(char* dst, unsigned* length, unsigned dstSize, const HVariant& value,
                               const ParameterAttributes& attrs, int flags) const override;
  [[nodiscard]] HResult fromText(HVariant& out, const char* text, unsigned textLength,
                                 const ParameterAttributes& attrs) const override;
};

} // namespace Expression
