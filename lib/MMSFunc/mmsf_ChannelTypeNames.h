#pragma once

#include <cstdint>

namespace MMSFUNC {

// The short names of the console's channel types, by type code: 1 "CH"
// up to 14 "MTX"; code 0 names no type. Library items, the copy buffer,
// channel ids and the console screens' tables all read this one array, so
// that a channel kind is named alike in files, logs and on screen.
inline constexpr std::uint32_t kChannelTypeCodeCount = 15;
inline constexpr const char* kChannelTypeShortNames[kChannelTypeCodeCount] = {
    "", "CH", "STIN", "FXRN", "GRP", "MX", "MXst", "ST", "MONO", "DCA", "FX", "InFX", "OUTP", "SLTI", "MTX"};

}  // namespace MMSFUNC
