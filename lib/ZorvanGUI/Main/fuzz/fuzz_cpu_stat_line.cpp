// libFuzzer target: two first lines of the process statistics file in a row,
// as the tool bar's CPU load sampler reads them. The first byte says where
// the input splits into the two samples. Any bytes parse without fault; a
// load is no load (-1) or 0 to 100, and a sample that parses has five
// counters from a line that starts with the label "cpu".

#include "ZorvanCpuLoadSampler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t split = 1 + (size > 1 ? data[0] % (size - 1) : 0);
    const char* text = reinterpret_cast<const char*>(data);
    ZORVAN::CpuStatSample previous;
    ZORVAN::CpuStatSample next;
    const bool a = ZORVAN::parseCpuStatLine(text + 1, split - 1, &previous);
    const bool b = ZORVAN::parseCpuStatLine(text + split, size - split, &next);
    if (a != previous.valid || b != next.valid) {
        std::abort();
    }
    const int load = ZORVAN::cpuLoadBetween(previous, next);
    if (load < -1 || load > 100) {
        std::abort();
    }
    if ((!a || !b) && load != -1) {
        std::abort();
    }
    // Counters that went backwards never give a load.
    for (std::size_t i = 0; a && b && i < next.times.size(); ++i) {
        if (next.times[i] < previous.times[i] && load != -1) {
            std::abort();
        }
    }
    return 0;
}
