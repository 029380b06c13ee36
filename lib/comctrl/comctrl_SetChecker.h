#pragma once

#include "mms_types.h"

#include <cstdint>

namespace ComControl {

// The set checker that the console link hands to the memory's value writes:
// a write whose writer id equals the element's last-writer byte leaves the
// element unchanged (the console does not get its own value echoed back).
class SetChecker : public MMS::ISetChecker {
public:
    bool check(std::uint8_t lastWriter, std::uint8_t writerId) override { return lastWriter == writerId; }
};

}  // namespace ComControl
