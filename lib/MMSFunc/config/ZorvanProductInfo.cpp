#include "ZorvanProductInfo.h"

#include <atomic>

namespace ZORVAN {

namespace {
std::atomic<std::uint32_t> g_zvCurrentModel{ZorvanProductInfo::kModelUnknown};
}

ZorvanProductInfo& ZorvanProductInfo::getInstance()
{
    static ZorvanProductInfo info;
    return info;
}

std::uint32_t ZorvanProductInfo::getModel(std::uint32_t which) const
{
    if (which == 0) {
        return g_zvCurrentModel.load();
    }
    return which <= kModelQZRack ? which : kModelUnknown;
}

const char* ZorvanProductInfo::getModelName(std::uint32_t which) const
{
    static const char* const kNames[] = {"", "QZ6", "QZ4", "QZ2", "QZ-RACK"};
    return kNames[getModel(which)];
}

std::uint32_t ZorvanProductInfo::setModel(std::uint32_t model)
{
    if (model > kModelQZRack) {
        return 0x80000000u;
    }
    g_zvCurrentModel.store(model);
    return 0;
}

}  // namespace ZORVAN
