#pragma once

#include <ctime>

// The wall clock that stamps scenes, library items and projects. Tests that
// compare whole folders byte for byte fix it, so that two runs of one
// operation write the same files.
namespace MMSFUNC {

// The current time (UTC seconds), or the fixed time while one is set.
std::time_t mmsfNow();
// Fixes the clock at seconds (0 returns to the real clock). Any thread.
void mmsfSetFixedNow(std::time_t seconds);

}  // namespace MMSFUNC
