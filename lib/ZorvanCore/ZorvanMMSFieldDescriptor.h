#pragma once

#include <cstdint>

// The constant table of the nineteen memory fields: index, name, console-link
// tag, sync kind, the roots and definition files each field is built from,
// and the communication filter of the console link. Every walk over all
// memory fields walks over this table. Constant: any thread, no lock.
namespace ZORVAN {

// One root of a field and the XML file (in the descriptor directory) that
// defines it.
struct MMSFieldItem {
    const char* rootName;
    const char* definitionFile;
};

struct MMSFieldDescriptor {
    std::uint32_t index;
    const char* name;
    // Short name of the field's memory-sync channel; null for "Fading".
    const char* tag;
    // 0 not synchronised; 1 during the temporary step, console to editor;
    // 2 in the direction the user chose; 3 always console to editor; 4 always
    // editor to console (no field).
    std::int32_t syncKind;
    const MMSFieldItem* items;
    std::uint32_t itemCount;
    // 0 none; 1 starts empty, each path included; 2 starts full, each path
    // excluded. Built only when filterCount is above 0.
    std::int32_t filterKind;
    const char* const* filterPaths;
    std::uint32_t filterCount;
};

constexpr std::uint32_t kMMSFieldCount = 19;
// Fields 0..17 take part in the console link, facades and filters.
constexpr std::uint32_t kMMSLinkedFieldCount = 18;

// The row of that index; null above 18.
const MMSFieldDescriptor* getMMSFieldDescriptor(std::uint32_t index);

}  // namespace ZORVAN
