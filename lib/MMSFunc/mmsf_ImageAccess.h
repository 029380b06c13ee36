#pragma once

#include "hlib_result.h"
#include "mms_image.h"

#include <cstdint>

class HVariant;

// Free operations on root images and field images ("MDF" header and "MDR"
// records) held in byte blocks, without a live root: find a root, walk its
// tags to one node, read a value, set or clear flags, OR filters together.
// They read the tags only and never need the memory tree.
//
// Results: 0 success; 0x80000002 bad argument, malformed image or a root name
// that does not match; 0x80000006 no such node or index out of range;
// 0x80000007 no such root in the block; 0x80000008 a record or a node runs past
// the end of the block. A failure before writing leaves the block unchanged; a
// write touches only the addressed element (or bit).
//
// Every offset taken from a block is checked against the block's length in
// 64-bit arithmetic, so damaged images are refused, never read out of bounds.
namespace MMS {

// The node reached by findNode / findNodeByHandle.
struct ImageNode {
    std::uint32_t kind = 0;  // 0 collection, 1 parameter
    CollectionTag collection{};
    ParameterTag parameter{};
};

[[nodiscard]] HResult getRootImage(std::uint8_t** image, std::uint32_t* size, const char** name, void* block,
                                   std::uint32_t length, std::uint32_t rootNumber);
[[nodiscard]] HResult findRootImage(std::uint8_t** image, std::uint32_t* size, void* block, std::uint32_t length,
                                    const char* rootName);
// The data area of the named root and a host-order copy of its top collection
// tag; *dataSize receives the data area's length.
[[nodiscard]] HResult locateRootData(std::uint8_t** data, std::uint32_t* dataSize, CollectionTag* top,
                                     void* block, std::uint32_t length, const char* rootName);

// Walks the tags below the top collection. tags points at the top collection
// tag, tagSize is the whole tag area. position receives the byte offset of the
// element in the data area, bitOffset the bit (LSB first) of a bit parameter.
[[nodiscard]] HResult findNode(std::uint32_t* position, std::uint32_t* bitOffset, ImageNode* node,
                               const std::uint8_t* tags, std::uint32_t tagSize, const char* path,
                               std::uint32_t pathLen, const std::uint32_t* indices, std::uint32_t indexCount,
                               bool convert);
[[nodiscard]] HResult findNodeByHandle(std::uint32_t* position, std::uint32_t* bitOffset, ImageNode* node,
                                       const std::uint8_t* tags, std::uint32_t tagSize, const std::uint32_t* ids,
                                       const std::uint32_t* indices, std::uint32_t count, bool convert);

[[nodiscard]] HResult imageGetValue(HVariant* value, const void* block, std::uint32_t length, const char* rootName,
                                    const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count);
[[nodiscard]] HResult imageSetValue(const HVariant& value, void* block, std::uint32_t length, const char* rootName,
                                    const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                    std::uint32_t mode);
[[nodiscard]] HResult imageSetValueByPath(const HVariant& value, void* block, std::uint32_t length,
                                          const char* rootName, const char* path, std::uint32_t pathLen,
                                          const std::uint32_t* indices, std::uint32_t indexCount,
                                          std::uint32_t mode);
[[nodiscard]] HResult imageClearAll(void* block, std::uint32_t length, const char* rootName);
[[nodiscard]] HResult imageSetAll(void* block, std::uint32_t length, const char* rootName);
[[nodiscard]] HResult imageClearAt(void* block, std::uint32_t length, const char* path, std::uint32_t pathLen,
                                   const std::uint32_t* indices, std::uint32_t indexCount, const char* rootName);
[[nodiscard]] HResult imageSetAt(void* block, std::uint32_t length, const char* path, std::uint32_t pathLen,
                                 const std::uint32_t* indices, std::uint32_t indexCount, const char* rootName);
[[nodiscard]] HResult imageClearAtHandle(void* block, std::uint32_t length, const std::uint32_t* ids,
                                         const std::uint32_t* indices, std::uint32_t count, const char* rootName);
[[nodiscard]] HResult imageSetAtHandle(void* block, std::uint32_t length, const std::uint32_t* ids,
                                       const std::uint32_t* indices, std::uint32_t count, const char* rootName);

// Sets (set) or clears every element that ids address at their last level
// (a collection's bytes or a parameter's value, as imageSetAtHandle and
// imageClearAtHandle do one by one), under every element of each level
// above whose highs entry is not negative (0..highs[level]); a level whose
// highs entry is negative stays at its indices entry. The places come from
// one locating walk per stepping level instead of one per element.
// highs[count - 1] must not be negative. 0x80000002 when the elements or
// the steps of the levels are not laid out regularly (nothing is written;
// mark them one by one then); other failures as imageSetAtHandle, a failed
// write of a parameter's value leaving the elements before it written.
[[nodiscard]] HResult imageFillEveryAtHandle(void* block, std::uint32_t length, const std::uint32_t* ids,
                                             const std::uint32_t* indices, const std::int32_t* highs,
                                             std::uint32_t count, bool set, const char* rootName);

// Merges two filter bytes blocks of equal size.
class IFilterMergeCommand {
public:
    virtual ~IFilterMergeCommand() = default;
    virtual void merge(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t size) = 0;
};

class FilterDataModifier {
public:
    static constexpr HResult kLayoutDiffers = 0x100;
    static constexpr HResult kRootMissing = 0x200;
    // ORs every root of the source into the same-named root of the
    // destination. Answers a flag word: 0x100 a root's layout differs,
    // 0x200 a destination root has no counterpart in the source.
    [[nodiscard]] static HResult orFilters(void* destination, std::uint32_t destinationLength, const void* source,
                                           std::uint32_t sourceLength);
};

}  // namespace MMS
