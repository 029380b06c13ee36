#pragma once

#include "hlib_result.h"
#include "mms_types.h"

#include <cstdint>
#include <string>

class HVariant;

namespace MMS {
class IField;
}

// A resolved parameter address: field, root name, depth (0 to 5 levels below
// the root collection), node id and element index per level. Index -1 means
// every element of that level. Value type; used by one thread at a time.
namespace MMSFUNC {

class MMSAddress {
public:
    static constexpr std::int32_t kAllElements = -1;

    MMSAddress() = default;
    virtual ~MMSAddress() = default;
    MMSAddress(const MMSAddress&) = default;
    MMSAddress& operator=(const MMSAddress&) = default;

    void clear();
    [[nodiscard]] std::uint32_t depth() const { return m_depth; }
    [[nodiscard]] MMS::IField* getField() const { return m_field; }
    // Null for the field's first root.
    [[nodiscard]] const char* getRootName() const { return m_rootName.empty() ? nullptr : m_rootName.c_str(); }
    [[nodiscard]] const std::uint32_t* getIds() const { return m_ids; }
    [[nodiscard]] const std::int32_t* getIndices() const { return m_indices; }
    [[nodiscard]] bool bypassesPermission() const { return m_bypass; }
    void setBypassPermission(bool bypass) { m_bypass = bypass; }

    // Resolves a relative "/"-separated path of names below the root (an
    // empty path gives depth 0). Indices start at 0. 0 or 0x80000000; a
    // failure leaves the address cleared.
    [[nodiscard]] HResult setAddress(MMS::IField* field, const char* rootName, const char* path);
    // Builds the address from node ids directly.
    [[nodiscard]] HResult setIds(MMS::IField* field, const char* rootName, const std::uint32_t* ids,
                                 std::uint32_t count);
    [[nodiscard]] HResult setIndex(std::uint32_t level, std::int32_t index);
    [[nodiscard]] HResult setIndices(const std::int32_t* indices, std::uint32_t count);
    // Index range of a level: lowest 0, highest array size - 1 (-1 when unknown).
    [[nodiscard]] std::int32_t getLowestIndex(std::uint32_t level) const;
    [[nodiscard]] std::int32_t getHighestIndex(std::uint32_t level) const;
    // Default value of the addressed parameter; *result (may be null) gets
    // the field's answer. Answers the value.
    HVariant getDefault(HVariant* out, HResult* result) const;

private:
    MMS::IField* m_field = nullptr;
    std::string m_rootName;
    std::uint32_t m_depth = 0;
    std::uint32_t m_ids[MMS::MAX_LEVELS] = {};
    std::int32_t m_indices[MMS::MAX_LEVELS] = {};
    bool m_bypass = false;
};

}  // namespace MMSFUNC
