#pragma once

#include "hlib_result.h"

#include <cstdint>

class HVariant;
namespace MMSFUNC {
class MMSAddress;
}

// The console's initial values: one table of 80 rows (field, path, value
// rule) for the parameters whose default depends on the channel, the element
// index or the console model (channel names, stereo pans, default patches,
// custom fader banks, factory users, effect plug-ins); every other parameter
// takes its definition default. Answers the default requests of the memory
// addresses and initialises the memory.
namespace ZORVAN {

struct InitialValueRow;

// The initial value of one parameter element: the row's rule when the
// address has a row, else the field's definition default (0 or 0x80000000;
// without a field the value stays empty and 0x80000000). Any thread; the
// lookup map is built on the first call (and again when other fields are
// registered), under a lock.
[[nodiscard]] HResult getInitialValue(HVariant* out, const MMSFUNC::MMSAddress& address);

// Resets the memory: class-1 fields (all but "Security" unless full) and,
// with full, "SceneList" to their definition defaults, then (full) the listed
// "StaticSetup" parameters, two "Volatile" parameters, and every row's
// parameters (the "StaticSetup" rows never, the "Security" rows only with
// full) to their initial values. Device-control thread; 0.
HResult initializeMemory(bool full);
// Resets the class-4 field ("Calibration"); 0.
HResult resetCalibrationMemory();
// Writes the initial value of every element below level of the address (a
// copy is walked; element indices from the lowest to the highest of each
// level). row may be null: definition defaults. Writes are unrestricted. 0.
HResult writeInitialValues(const MMSFUNC::MMSAddress& address, std::uint32_t level, const InitialValueRow* row);

// Makes getInitialValue the memory addresses' default source.
void installInitialValueSource();

// The table, for tools and tests.
std::uint32_t getInitialValueRowCount();
const InitialValueRow* getInitialValueRow(std::uint32_t index);

using InitialValueRule = HResult (*)(HVariant* out, const MMSFUNC::MMSAddress& address);

struct InitialValueRow {
    std::uint32_t fieldIndex;
    const char* path;
    InitialValueRule rule;
};

}  // namespace ZORVAN
