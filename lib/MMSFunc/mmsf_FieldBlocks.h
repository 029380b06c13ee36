#pragma once

#include "fcache_MBDFAbstractBlock.h"

#include <cstdint>

namespace MMS {
class IField;
}

// Container blocks that carry parameter memory: "#MMS FIELD" holds the binary
// image of one root of a memory field, "#MMS FILTER" the bytes of a filter
// mask. Kind area 12 bytes, sub-name (the field's short name, cut to 12
// bytes) in the remaining 12; no header data. Valid when the kind area holds
// exactly the kind name and the body size is not 0.
//
// Results of the init operations: 0; 0x80000001 when a step fails (also an
// empty image or mask); 0x80000005 when the export buffer cannot be had.
namespace MMSFUNC {

class AbstractFilter;
class FieldData;

constexpr const char* kFieldBlockKind = "#MMS FIELD";
constexpr const char* kFilterBlockKind = "#MMS FILTER";

class MBDFMMSFieldBlock : public FILECACHE::MBDFAbstractBlock {
public:
    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] int getKindLength() const override { return 12; }

    // Exports the whole root (null: the first root) into the body.
    [[nodiscard]] HResult initFromField(const char* subName, MMS::IField* field, const char* rootName);
    // Copies bytes as the body.
    [[nodiscard]] HResult initFromData(const char* subName, const void* data, std::uint32_t size);
    // Copies a snapshot's image as the body; an empty snapshot leaves the
    // body empty (such a block is not valid and is never saved).
    [[nodiscard]] HResult initFromSnapshot(const char* subName, const FieldData& snapshot);
};

class MBDFMMSFilterBlock : public FILECACHE::MBDFAbstractBlock {
public:
    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] int getKindLength() const override { return 12; }

    [[nodiscard]] HResult initFromFilter(const char* subName, const AbstractFilter& filter);
};

// True when the block's kind text is exactly "#MMS FIELD".
[[nodiscard]] bool isFieldBlock(const FILECACHE::MBDFAbstractBlock& block);

// Register the block factories with the container's registry (once per
// process; later calls do nothing). Answer 0. Any thread.
HResult registerFieldBlockFactory();
HResult registerFilterBlockFactory();

}  // namespace MMSFUNC
