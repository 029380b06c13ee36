#pragma once

#include "hlib_result.h"

#include <cstdint>

namespace MMS {
class Field;
}

// Scene fade preparation: when a recall starts, the fader levels before it
// are captured as the fade's start levels; when the recall has written the
// new scene, the "Fading" field gets the fade time, the channels to fade,
// their start levels and their targets, which the console's fade engine
// reads. Whole channel kinds are handled through one table.
//
// Fields: Mixing (the faders), ConsoleStatus (the running fade's state),
// Fading (the fade engine's input) and SceneInfo (the recalled scene's fade
// settings). Each read and write locks its field for its own duration.
//
// Threads: the device-control thread (never in the editor).
namespace ZORVAN {

struct FadingChannelRow {
    // The most channels of the kind any model has; the Mixing field's array
    // gives the running model's count.
    std::uint32_t channels;
    const char* onPath;
    const char* levelPath;
    const char* targetPath;
    const char* faderPath;
};

constexpr std::uint32_t kFadingChannelRowCount = 11;
extern const FadingChannelRow g_fadingChannelTable[kFadingChannelRowCount];

// The channels of a row on the current memory: the table's count, cut to the
// Mixing field's fader array (the 32-input models have fewer inputs); 0 when
// the fader path cannot be read.
[[nodiscard]] std::uint32_t getFadingChannelCount(MMS::Field* mixing, std::uint32_t row);

// 0, or 0x80000000 for a missing field or an unreadable ConsoleStatus
// "Fading/On".
[[nodiscard]] HResult prepareSceneFading(MMS::Field* mixing, MMS::Field* consoleStatus, MMS::Field* fading);
// 0, or 0x80000000 for a missing field, an unreadable SceneInfo "Fading/On"
// or "Fading/FadeTime", or a failed write of ConsoleStatus "Fading/On".
[[nodiscard]] HResult applySceneFading(MMS::Field* mixing, MMS::Field* consoleStatus, MMS::Field* fading,
                                       MMS::Field* sceneInfo);

}  // namespace ZORVAN
