#pragma once

#include <cstdint>

// Which physical input port feeds an input channel, for each of the three
// places a channel takes its signal from: the console's built-in inputs, the
// expansion slot and the USB audio interface. Channels are given as (kind,
// index) of ZorvanChInfo: 3 first input block, 4 second input block, 5 stereo
// inputs (index 0/1 the first pair). Results are 0-based port numbers, -1 when
// the channel has no such port (another kind, a negative index or an index
// beyond the tables). The built-in answer follows the current console model;
// none of them reads the parameter memory. Any thread.
namespace ZORVAN {

std::int32_t builtInInputPortOfChannel(std::int32_t kind, std::int32_t index);
std::int32_t slotInputPortOfChannel(std::int32_t kind, std::int32_t index);
std::int32_t usbInputPortOfChannel(std::int32_t kind, std::int32_t index);

// The same built-in answer for a given model code (0 none, 1 QZ6, 2 QZ4,
// 3 QZ2, 4 QZ-RACK; others count as QZ6).
std::int32_t builtInInputPortOfChannelFor(std::uint32_t model, std::int32_t kind, std::int32_t index);

}  // namespace ZORVAN
