/*
 * Chooses the fader page that fits a visible band range and stores a start band for the Mix and
 * Stereo channels. The two functions share no state; a caller passes the page table in and gets an
 * index back.
 */
#include "ZorvanGEQFaderPages.h"

#include "ZorvanChInfo.h"
#include "ZorvanKeyServices.h"
#include "hlib_variant.h"
#include "mmsf_MMSAddress.h"

namespace ZORVAN {

namespace {

constexpr std::uint32_t kGfpConsoleSetupField = 15;

}  // namespace

std::uint32_t followGEQFaderPage(const ZorvanGEQFaderPageTable& table, std::uint32_t current, double lo, double hi,
                                 bool* moved)
{
    std::uint32_t i = current < table.pageCount ? current : 0;
    bool stepped = false;
    // The bound matters when the visible range is wider than a page: lo then asks for a step down
    // and hi for a step up, and the index would swing for ever. An empty table runs no pass and
    // gives 0.
    for (std::uint32_t n = 0; n < table.pageCount; ++n) {
        if (lo < table.pages[i].lo) {
            if (i == 0) {
                break;
            }
            --i;
        } else if (hi > table.pages[i].hi && i + 1 < table.pageCount) {
            ++i;
        } else {
            break;
        }
        stepped = true;
    }
    if (moved != nullptr) {
        *moved = stepped;
    }
    return i;
}

HResult writeGEQOnFaderStartBand(std::uint32_t startBand)
{
    const struct {
        const char* path;
        std::int32_t count;
    } kinds[2] = {{"Common/GEQOnFader/Mix/StartBand", ZorvanChInfo::getMixCount()},
                  {"Common/GEQOnFader/Stereo/StartBand", ZorvanChInfo::getStereoCount(false)}};
    HResult result = 0;
    for (const auto& k : kinds) {
        MMSFUNC::MMSAddress address;
        if (hlib_failed(keyBindAddress(address, kGfpConsoleSetupField, k.path))) {
            result = 0x80000000u;
            // Only a failed bind changes the result; a channel whose index is refused is skipped.
            continue;
        }
        for (std::int32_t i = 0; i < k.count; ++i) {
            if (hlib_succeeded(address.setIndex(2, i))) {
                (void)address.setValue(HVariant(startBand), 0);
            }
        }
    }
    return result;
}

}  // namespace ZORVAN
