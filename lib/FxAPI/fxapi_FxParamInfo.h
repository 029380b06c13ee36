#pragma once

#include <cstdint>

// The description tables of the effect types: what each of the 64 anonymous
// integer values of an effect bank means for one plug-in. Constant data,
// shared by every thread.
namespace FXAPI {

class FxModelAccess;

// Called before a value is written with useHook (FxModelAccess::setValue).
// value: the caller's value as integer, not yet limited to the row's range;
// flags: the writer code of the write. False: the write is dropped (the
// caller sees success, nothing is written).
using FxWriteHook = bool (*)(FxModelAccess* access, int n, int value, unsigned flags);

// Parameter storage types of the rows.
constexpr int FX_TYPE_UINT8 = 0;
constexpr int FX_TYPE_UINT16 = 1;
constexpr int FX_TYPE_UINT32 = 2;
constexpr int FX_TYPE_INT8 = 3;
constexpr int FX_TYPE_INT16 = 4;
constexpr int FX_TYPE_INT32 = 5;

// Number of value slots of an effect bank.
constexpr int FX_VALUE_COUNT = 64;
// Number of effect types.
constexpr int FX_TYPE_COUNT = 20;
// Plug-in and parameter names are compared over this many characters.
constexpr unsigned FX_NAME_LENGTH = 32;

// One parameter of an effect type. The row number is the value slot.
struct FxParamInfo {
    int number;            // equals the position in the table
    const char* name;      // "ReverbTime"
    int type;              // FX_TYPE_...
    int minimum;
    int maximum;
    int defaultValue;
    int step;
    int hasNominal;
    int nominal;
    int scaling;           // raw units per displayed unit
    const char* unit;      // "s", "ms", "%", "Hz", "dB" or null
    int kind;              // effect value expression id (0..16)
    FxWriteHook writeHook; // null when the row has none
};

// One effect type: its plug-in name (also the type name) and its rows.
struct FxEffectType {
    const char* name;
    const FxParamInfo* rows;
    int rowCount;
};

// The effect type at index 0..19 (ReverbHall, ReverbRoom, ReverbStage,
// ReverbPlate, Delay->Reverb, EarlyRef, GateReverb, ReverseGate, MonoDelay,
// StereoDelay, DelayLCR, Echo, Chorus, Flange, Symphonic, Phaser,
// MultiBandComp, DualPitch, PingPongDelay, SingleDelay), or null.
const FxEffectType* getFxEffectType(int index);

// Index of the effect type whose plug-in name equals pluginName over its
// first 32 characters; -1 for none or a null name.
int findFxEffectType(const char* pluginName);

// Row n of the effect type named pluginName, or null (unknown name, n out of
// range).
const FxParamInfo* getFxParamInfo(const char* pluginName, int n);

// The memory type code of a row type (0x101 uint8 ... 0x004 int32), 0 for
// an unknown type.
std::uint32_t fxMemoryTypeCode(int type);

}  // namespace FXAPI
