// The definition the located-link tests load: four channels, each with a
// level, an on switch and three sends, so a change can be moved to another
// channel and to another send.
#pragma once

#include "mms_Field.h"
#include "mms_loader.h"

#include <cstdint>
#include <cstring>
#include <memory>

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

// A memory of the definition above with a link plug-in at its root and two
// tasks; the plug-in is made from one flag (which way it writes).
template <typename Plugin>
struct LocatedLinkField {
    explicit LocatedLinkField(bool variant) : plugin(variant)
    {
        ok = (load() | field->addTask(0, 1, 1, false) | field->addTask(1, 2, 1, false)) == 0;
    }
    ~LocatedLinkField() { field.reset(); }
    LocatedLinkField(const LocatedLinkField&) = delete;
    LocatedLinkField& operator=(const LocatedLinkField&) = delete;
    // The memory and its link (the field's tasks stay with the field).
    HResult load()
    {
        return MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kLocatedLinkXml,
                                       static_cast<std::uint32_t>(std::strlen(kLocatedLinkXml) + 1),
                                       MMS::LOAD_FINISH) |
               field->registerLinkByPath(&plugin, "Mixing", "/Mixing", 7) | field->start(true);
    }
    Plugin plugin;
    std::unique_ptr<MMS::Field> field{new MMS::Field(nullptr, nullptr)};
    bool ok = false;
};
