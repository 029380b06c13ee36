/*
 * Turns a channel given as kind and index into a 0-based port number by arithmetic and small
 * tables, with -1 for none. Both input kinds share one running number, the second block continuing
 * after the channel count of the first, so one rule serves both; stereo inputs have their own
 * tables or offset. The built-in lookup also chooses its rule by console model.
 */
#include "ZorvanPortMapping.h"

#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"

#include <array>

namespace ZORVAN {

namespace {

constexpr int kPortMapChannels = 40;

// Built-in port of input channel n (1-based) on a model row.
std::int32_t zpmBuiltInOfNumber(int row, int n)
{
    if (n < 1 || n > kPortMapChannels) {
        return -1;
    }
    // Channels beyond the first run of ports wrap back to port 0: channel 33 does so on row 0,
    // channel 25 on row 1 and channel 17 on rows 2 and 3, where channels past 32 have no port.
    switch (row) {
    case 0: return n <= 32 ? n - 1 : n - 33;
    case 1: return n <= 24 ? n - 1 : n - 25;
    default:
        if (n <= 16) {
            return n - 1;
        }
        return n <= 32 ? n - 17 : -1;
    }
}

int zpmModelRow(std::uint32_t model)
{
    switch (model) {
    case ZorvanProductInfo::kModelQZ4: return 1;
    case ZorvanProductInfo::kModelQZ2: return 2;
    case ZorvanProductInfo::kModelQZRack: return 3;
    default: return 0;
    }
}

constexpr std::array<std::int32_t, 4> kStereoBuiltIn = {0, 1, 2, 3};
constexpr std::array<std::int32_t, 4> kStereoUsb = {0, 0, 32, 33};

std::int32_t zpmFirstBlock() { return ZorvanChInfo::getInputChannelCount(); }

}  // namespace

std::int32_t builtInInputPortOfChannelFor(std::uint32_t model, std::int32_t kind, std::int32_t index)
{
    if (index < 0) {
        return -1;
    }
    const int row = zpmModelRow(model);
    switch (kind) {
    case ZorvanChInfo::kInput: return zpmBuiltInOfNumber(row, index + 1);
    case ZorvanChInfo::kInput2: return zpmBuiltInOfNumber(row, zpmFirstBlock() + index + 1);
    case ZorvanChInfo::kStIn:
        return index < static_cast<std::int32_t>(kStereoBuiltIn.size()) ? kStereoBuiltIn[static_cast<std::size_t>(index)]
                                                                          : -1;
    default: return -1;
    }
}

std::int32_t builtInInputPortOfChannel(std::int32_t kind, std::int32_t index)
{
    return builtInInputPortOfChannelFor(ZorvanProductInfo::getInstance().getModel(0), kind, index);
}

std::int32_t slotInputPortOfChannel(std::int32_t kind, std::int32_t index)
{
    if (index < 0) {
        return -1;
    }
    const std::int32_t ports = ZorvanChInfo::getSlotInputPortCount();
    std::int32_t port = -1;
    switch (kind) {
    case ZorvanChInfo::kInput: port = index; break;
    case ZorvanChInfo::kInput2: port = zpmFirstBlock() + index; break;
    case ZorvanChInfo::kStIn: port = index + 60; break;
    default: return -1;
    }
    // A port count of 0 or less sets no limit, and the computed port is returned as it is.
    return ports > 0 && port >= ports ? -1 : port;
}

std::int32_t usbInputPortOfChannel(std::int32_t kind, std::int32_t index)
{
    if (index < 0) {
        return -1;
    }
    switch (kind) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2: {
        // A 1-based number over both blocks: with 32 channels in the first, index 1 of the second
        // is n = 34 and gives port 1.
        const int n = (kind == ZorvanChInfo::kInput ? index : zpmFirstBlock() + index) + 1;
        if (n > kPortMapChannels) {
            return -1;
        }
        return n <= 32 ? n - 1 : n - 33;
    }
    case ZorvanChInfo::kStIn:
        return index < static_cast<std::int32_t>(kStereoUsb.size()) ? kStereoUsb[static_cast<std::size_t>(index)] : -1;
    default: return -1;
    }
}

}  // namespace ZORVAN
