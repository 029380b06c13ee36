// The definition the located-link tests load: four channels, each with a
// level, an on switch and three sends, so a change can be moved to another
// channel and to another send.
#pragma once

#include <cstdint>

inline const char* const kLocatedLinkXml =
    "<function name=\"Mixing\"><collections>"
    "<collection name=\"Ch\" arraysize=\"4\">"
    "<parameter name=\"Level\" type=\"int16_t\"><minimum>-1000</minimum><maximum>100</maximum><default>0</default>"
    "</parameter>"
    "<parameter name=\"On\" type=\"bit\"><default>1</default></parameter>"
    "<collection name=\"Send\" arraysize=\"3\">"
    "<parameter name=\"Gain\" type=\"int16_t\"><minimum>-1000</minimum><maximum>100</maximum><default>0</default>"
    "</parameter></collection>"
    "</collection>"
    "</collections></function>";

// One write of the located-link tests: a path of the definition above, the
// indices of its levels, the value and the writer.
struct LocatedLinkWrite {
    const char* path;
    std::uint32_t indices[3];
    std::int32_t value;
    std::uint8_t writer;
};
