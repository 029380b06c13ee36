#pragma once
// Every synchronised field of a QZ6 console (its definitions from the source
// tree), each with its facade, in the order of the editor's memory channels:
// the memory a stand-in console peer offers in the link tests and benchmarks.

#include "ZorvanClientSyncThread.h"
#include "ZorvanMMSFieldDescriptor.h"

#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_source_dir.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace EdTest {

class ConsoleMemory {
public:
    // trigger: told of every change of every field (not owned; none by
    // default).
    explicit ConsoleMemory(MMS::IEventFlagTrigger* trigger = nullptr)
    {
        const std::string folder = zvDescriptorDir("QZ6");
        for (std::uint32_t i = 0; i < ZORVAN::ZorvanClientSyncThread::kFieldCount; ++i) {
            const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
            if (row == nullptr || row->tag == nullptr || row->syncKind < 1 || row->syncKind > 3) {
                continue;
            }
            auto field = std::make_unique<MMS::Field>(trigger, nullptr);
            const auto n = static_cast<std::uint32_t>(std::strlen(row->name) + 1);
            for (std::uint32_t k = 0; k < row->itemCount; ++k) {
                const ZORVAN::MMSFieldItem& item = row->items[k];
                const auto rn = static_cast<std::uint32_t>(std::strlen(item.rootName) + 1);
                const auto fn = static_cast<std::uint32_t>(std::strlen(item.definitionFile) + 1);
                loadResult |= MMS::loadDefinitionFile(field.get(), row->name, n, item.rootName, rn, folder.c_str(),
                                                      static_cast<std::uint32_t>(folder.size() + 1),
                                                      item.definitionFile, fn, MMS::LOAD_START);
            }
            auto facade = std::make_unique<ComControl::MmsFieldFacade>(field.get(), 0x30u);
            loadResult |= facade->attach();
            config.push_back({row->name, row->tag, facade.get()});
            indices.push_back(i);
            fields.push_back(std::move(field));
            facades.push_back(std::move(facade));
        }
    }
    ConsoleMemory(const ConsoleMemory&) = delete;
    ConsoleMemory& operator=(const ConsoleMemory&) = delete;

    // The facade of the field named name, or null.
    ComControl::MmsFieldFacade* facadeOf(const char* name) const
    {
        for (std::size_t i = 0; i < config.size(); ++i) {
            if (config[i].fieldName == name) {
                return facades[i].get();
            }
        }
        return nullptr;
    }
    // The fields as the console lists them to its peer: "Property" first.
    std::vector<ComControl::ConsolePeerField> peerFields() const
    {
        std::vector<ComControl::ConsolePeerField> out;
        for (const ComControl::ConsolePeerField& f : config) {
            if (f.fieldName == "Property") {
                out.insert(out.begin(), f);
            } else {
                out.push_back(f);
            }
        }
        return out;
    }

    std::vector<std::unique_ptr<MMS::Field>> fields;
    std::vector<std::unique_ptr<ComControl::MmsFieldFacade>> facades;
    std::vector<ComControl::ConsolePeerField> config;  // in memory order
    std::vector<std::uint32_t> indices;
    HResult loadResult = 0;
};

}  // namespace EdTest
