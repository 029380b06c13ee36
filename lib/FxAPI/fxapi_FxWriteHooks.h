#pragma once

#include "fxapi_FxParamInfo.h"

// The write hooks of the effect rows (FxWriteHook). Each reads and writes
// through the access's getValue and setValue without hooks, with the
// caller's writer code.
namespace FXAPI {

// Delay and modulation effects: Tempo and Note rows set the synced delay
// time or modulation rate while SyncOn is on.
bool fxHookTempoSync(FxModelAccess* access, int n, int value, unsigned flags);
// MultiBandComp: thresholds move together while Link is on.
bool fxHookLinkedThreshold(FxModelAccess* access, int n, int value, unsigned flags);
// MultiBandComp: the low/mid crossover never lies above the mid/high one.
bool fxHookCrossover(FxModelAccess* access, int n, int value, unsigned flags);
// MultiBandComp: switching Link on keeps the thresholds' offsets.
bool fxHookThresholdLink(FxModelAccess* access, int n, int value, unsigned flags);
// SingleDelay: DelayL and DelayR keep their difference while LRLink is on.
bool fxHookDelayLink(FxModelAccess* access, int n, int value, unsigned flags);
// SingleDelay: switching LRLink on keeps the current difference.
bool fxHookLRLink(FxModelAccess* access, int n, int value, unsigned flags);

// Raw value of a note (0..14) at tempo (milliseconds per quarter note):
// mode 0 the delay time in 0.1 ms, mode 1 the modulation frequency's raw
// value. False for a note outside 0..14, a mode above 1, or a modulation
// rate of a zero-length note.
bool fxNoteValue(int note, int tempo, int mode, int* out);

}  // namespace FXAPI
