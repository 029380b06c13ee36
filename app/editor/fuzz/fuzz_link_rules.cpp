// libFuzzer target over what the editor takes from a console: the event
// name and data text of a received event (acceptance, stage change, data
// values) and meter block headers (bank, kind, start).

#include "ZorvanClientLinkRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ZORVAN::LinkRules;
    // The first byte splits the input into an event name and its data.
    if (size == 0) {
        return 0;
    }
    const std::size_t split = size > 1 ? data[0] % size : 0;
    const std::string name(reinterpret_cast<const char*>(data + 1), split > 0 ? split - 1 : 0);
    const char* text = reinterpret_cast<const char*>(data + (split > 0 ? split : 1));
    const std::size_t textSize = size - (split > 0 ? split : 1);
    if (isAcceptedConsoleEvent(name.c_str())) {
        for (std::int32_t state = 0; state <= 6; ++state) {
            const std::int32_t next = stateAfterConsoleEvent(state, name.c_str());
            if (next < 0 || next > 6) {
                __builtin_trap();
            }
        }
    }
    std::string value;
    for (const char* key : {"CHINFO", "TYPE", "SYNCDIR", "SCN0INI", "LIB1REQ"}) {
        if (eventValue(text, textSize, key, &value) && value.size() > textSize) {
            __builtin_trap();
        }
    }
    MeterBlock block;
    if (parseMeterBlock(data, size, &block) == 0 && (block.number >= kMeterBlockLimit || block.kind > 2)) {
        __builtin_trap();
    }
    return 0;
}
