#pragma once

// The console's "Property" field behind the stand-in consoles of the editor
// link tests, with the facade the stand-in serves it through.

#include "comctrl_MmsFieldFacade.h"
#include "hlib_result.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_source_dir.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace EdTest {

// The console's "Property" field (QZ6 definitions) behind the stand-in.
class ConsoleProperty {
public:
    ConsoleProperty() : field(new MMS::Field(nullptr, nullptr))
    {
        const std::string folder = zvDescriptorDir("QZ6");
        const char* name = "Property";
        const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
        const std::string file = "mms_Property.xml";
        loadResult = MMS::loadDefinitionFile(field.get(), name, n, name, n, folder.c_str(),
                                             static_cast<std::uint32_t>(folder.size() + 1), file.c_str(),
                                             static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START);
        facade = std::make_unique<ComControl::MmsFieldFacade>(field.get(), 0x30u);
        if (!hlib_failed(loadResult)) {
            loadResult = facade->attach();
        }
    }
    std::unique_ptr<MMS::Field> field;
    std::unique_ptr<ComControl::MmsFieldFacade> facade;
    HResult loadResult = 1;
};

}  // namespace EdTest
