#pragma once

#include "ZorvanWidgetDescriptor.h"

#include <cstdint>

// What the setting screens' widget tables are written with: a descriptor
// row without parameter links of its own, the table's end, and the looks
// they use most (a picture, a nine-patch picture, a fixed text).
#define SET_W(type, name, tag, x, y, w, h, address, clickable, opaque, look, children)                        \
    ZorvanWidgetDescriptor                                                                                     \
    {                                                                                                          \
        type, name, tag, x, y, w, h, address, nullptr, nullptr, clickable, false, opaque, nullptr, nullptr, look, \
            children                                                                                           \
    }
#define SET_END SET_W(kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, false, false, nullptr, nullptr)

namespace ZORVAN {

inline UIWidgets::FaceProperty settingPicture(const char* picture) { return {HVariant(std::int32_t(0)), 2, picture}; }
inline UIWidgets::FaceProperty settingNinePatch(const char* picture)
{
    return {HVariant(std::int32_t(0)), 3, picture};
}
inline UIWidgets::LabelProperty settingLabel(const char* text, std::int32_t font, const char* colour,
                                             std::int32_t alignment)
{
    return {false, font, colour, alignment, text, HVariant(std::int32_t(0)), 0, nullptr};
}

}  // namespace ZORVAN
