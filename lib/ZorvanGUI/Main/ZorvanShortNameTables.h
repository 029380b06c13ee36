#pragma once

#include <cstdint>

// The constant short-name tables of the console screens: the channel
// categories and modules that the operation log shows and parses, and the
// fade-setting table through which the scene operations copy a scene's fade
// setting between the working parameters of the scene screen (memory field
// ConsoleStatus) and a scene's information (field SceneInfo). The category
// names are those of the shared channel-type names of the console
// configuration (ChannelId::typeName), so the log, the copy buffer and the
// library items name a channel kind alike; each table keeps its own
// numbering. Built on first use; read from any thread.
namespace ZORVAN {

struct ShortNameRow {
    std::int32_t value;
    const char* name;
};

// 12 rows, in the log's order: CH 0, STIN 1, FXRN 8, GRP 3, MX 4, MXst 5,
// ST 6, MONO 7, DCA 2, FX 9, InFX 10, MTX 11.
const ShortNameRow* channelCategoryShortNames(std::uint32_t* count);
// 9 rows: ALL 0, EQ 1, GATE 2, COMP 3, LEVELER 4, DUCKER 5, GEQ 6, FX 7,
// DELAY 8.
const ShortNameRow* moduleShortNames(std::uint32_t* count);

// The short name of the first row with the value; "" for any other value.
const char* channelCategoryName(std::int32_t value);
// The value of the first row whose name equals text exactly
// (case-sensitive); kNoChannelCategory for any other text, null included.
constexpr std::int32_t kNoChannelCategory = 13;
std::int32_t channelCategoryValue(const char* text);
// The module's short name; "" for any other value.
const char* moduleShortName(std::int32_t value);

// One row of the fade-setting table. Element j of a row is the scene path
// with index j at indexLevel (0 at the levels before it) and the GUI path
// with index j at indexLevel + 2 ("GUI" and "View_ServiceScene" come first);
// the GUI value is the scene value times scale (the fade time: tenths of a
// second in the scene, milliseconds on the screen).
struct SceneFadeRow {
    const char* scenePath;  // below the field SceneInfo
    const char* guiPath;    // below the field ConsoleStatus
    const char* itemPath;   // the same key in a stored scene
    std::int32_t indexLevel;
    std::int32_t scale;
    std::int32_t count;
};

constexpr std::uint32_t kSceneFadeRowCount = 13;
// The 13 rows: fade time, fade on, and the fade-on flags of input
// channels (40), stereo inputs (4), FX returns (4), groups (16), Mixes (8),
// StMixes (12), matrices (4), FX buses (4), Stereo (2), Mono (1) and DCAs
// (8).
const SceneFadeRow* sceneFadeTable();

}  // namespace ZORVAN
