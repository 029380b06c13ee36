#pragma once

#include "hlib_result.h"

#include <cstdint>

namespace ZORVAN {

// The pages into which the 31 bands are put on a console's faders (GEQ on
// fader), for the GEQ page's panel and the selected-channel GEQ panel.
struct ZorvanGEQFaderPage {
    std::uint32_t startBand;
    double lo;
    double hi;
    double barX;
};
struct ZorvanGEQFaderPageTable {
    std::uint32_t pageCount;
    const char* barImage;
    std::uint32_t fadersPerPage;
    const ZorvanGEQFaderPage* pages;
};

// The page that follows the visible band range [lo, hi] of a band strip:
// from page current (0 when beyond the table), one page down while lo lies
// below the page's range, one page up while hi lies above it (at most one
// step per page of the table). moved (when given) tells whether a step was
// made; the page may then still be current.
std::uint32_t followGEQFaderPage(const ZorvanGEQFaderPageTable& table, std::uint32_t current, double lo, double hi,
                                 bool* moved);

// Writes startBand as the GEQ-on-fader start band of every Mix and every
// Stereo channel ("Common/GEQOnFader/Mix/StartBand" and
// "Common/GEQOnFader/Stereo/StartBand" of ConsoleSetup). 0, or 0x80000000
// when an address cannot be bound (the other is still written).
HResult writeGEQOnFaderStartBand(std::uint32_t startBand);

}  // namespace ZORVAN
