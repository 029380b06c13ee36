#pragma once

#include "minilcd_FrameBuff.h"
#include "minilcd_Region.h"
#include "minilcd_result.h"

#include <cstdint>

// The byte-coded commands of the mini-LCD library: each command is an
// opcode and a payload handled against one device that holds the displays
// and LEDs of a panel. Payload fields are read at fixed offsets (two-byte
// values big-endian) and checked against the payload's length; no pointer is
// ever read from a payload. A display or LED index is 0..count-1, or 255 for
// all of them.
//
// The size of what a command makes is bounded before anything is made: a
// display root (0x01) no larger than the family's largest display
// (kMaxDisplayWidth x kMaxDisplayHeight), and the pixels of every display
// root and layer of a device (0x01, 0x11) together within
// kMaxDevicePixelBytes. A command that would go beyond answers 0x80000004
// and makes nothing on any of its displays.
//
// No locks: one thread at a time per device.
namespace MINILCD {

// The pixel memory one device may hold across its displays and layers:
// room for the displays of many panels of the family with several layers
// each, far below what would exhaust the machine.
constexpr std::uint64_t kMaxDevicePixelBytes = 64u << 20;

// A record the caller provides, zero-initialised.
struct MiniLcdDevice {
    bool initialised = false;
    MiniLcdFrameBuff* lcds = nullptr;  // object array of lcdCount display roots
    MiniLcdLed* leds = nullptr;        // object array of ledCount LEDs, or null
    std::uint8_t lcdCount = 0;         // 1..254 once initialised
    std::uint8_t ledCount = 0;
    std::uint8_t auxValue = 0;
};

// Makes lcdCount displays (1..254) and ledCount LEDs: 0x80000006 when
// initialised already, 0x80000001 for a bad count, 0x80000003 no memory.
HResult minilcd_deviceInit(MiniLcdDevice* device, std::uint32_t lcdCount, std::uint32_t ledCount);
// Releases the displays and LEDs and empties the record: 0, or 0x80000001
// for null.
HResult minilcd_deviceRelease(MiniLcdDevice* device);

// A handler: (device, payload, payload length in bytes) -> result code.
using MiniLcdCommandHandler = HResult (*)(MiniLcdDevice* device, const std::uint8_t* payload, std::uint32_t length);

struct MiniLcdCommand {
    std::uint32_t opcode;
    MiniLcdCommandHandler handler;
};

// The command table, ended by an entry without a handler (opcode 0 is itself
// a command).
extern const MiniLcdCommand MiniLcdCommandTable[];

// The handler of an opcode, or null.
[[nodiscard]] MiniLcdCommandHandler minilcd_findCommand(std::uint32_t opcode);
// Runs one command: the handler's result, 0x80000001 for a null device,
// 0x80000004 for an unknown opcode.
HResult minilcd_runCommand(MiniLcdDevice* device, std::uint32_t opcode, const std::uint8_t* payload, std::uint32_t length);

}  // namespace MINILCD
