#pragma once

#include "mms_memory.h"
#include "mms_types.h"

#include <cstdint>

// The memory tree: collection and parameter nodes. Nodes refer to their child
// lists, and child lists to their nodes, by byte offsets relative to the
// referring field itself, never by pointers, so a whole tree can be used at
// another address.
namespace MMS {

// A self-relative child list: count and the offset (from this struct) of an
// array of self-relative node offsets.
struct ChildList {
    std::uint32_t count;
    std::int64_t arrayOffset;
};

struct CollectionNode {
    char name[NAME_SIZE];
    std::uint32_t arraySize;
    std::uint32_t dataOffset;  // within one element of the parent
    std::uint32_t elementSize;
    std::uint32_t firstOrdinal;
    std::uint32_t ordinalsPerElement;
    std::uint32_t firstFlag;  // the element's own flag; relative to the parent element
    std::uint32_t flagsPerElement;
    std::uint32_t firstImportFlag;
    std::uint32_t importFlagsPerElement;
    std::uint32_t tagOffset;  // absolute in the tag area
    std::uint32_t tagSize;
    std::uint32_t linkSlot;
    std::uint32_t itemNumber;  // absolute, pre-order
    std::uint32_t itemCount;
    ChildList subCollections;
    ChildList parameters;
};

// Attribute mask bits of a parameter node.
constexpr std::uint8_t ATTR_MIN = 0x01;
constexpr std::uint8_t ATTR_MAX = 0x02;
constexpr std::uint8_t ATTR_DEFAULT = 0x04;
constexpr std::uint8_t ATTR_STEP = 0x08;
constexpr std::uint8_t ATTR_NOMINAL = 0x10;

struct ParameterNode {
    char name[NAME_SIZE];
    std::uint32_t arraySize;
    std::uint32_t type;
    // Values in the parameter's own representation (signed, unsigned or the
    // bits of a float). Strings: maximum = maximum length; default and nominal
    // = offsets of their texts in the string area.
    std::uint32_t minimum;
    std::uint32_t maximum;
    std::uint32_t defaultValue;
    std::uint32_t step;
    std::uint32_t nominal;
    std::uint32_t unitOffset;
    std::uint32_t unitLength;  // stored size with its NUL; 0 = no unit
    std::uint32_t scaling;
    std::uint32_t kind;
    std::uint8_t attributes;
    std::uint8_t firstBit;
    std::uint32_t dataOffset;  // within one element of the collection
    std::uint32_t elementSize;
    std::uint32_t firstOrdinal;
    std::uint32_t firstFlag;
    std::uint32_t tagOffset;
    std::uint32_t tagSize;
    std::uint32_t itemNumber;
};

// Entry index of a child list (null when out of range or the list is empty).
// Inline: every located write follows one per level.
[[nodiscard]] inline void* mmsListEntry(const ChildList* list, std::uint32_t index)
{
    if (index >= list->count || list->arrayOffset == 0) {
        return nullptr;
    }
    const auto* array =
        reinterpret_cast<const std::int64_t*>(reinterpret_cast<std::uintptr_t>(list) + list->arrayOffset);
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(&array[index]) + array[index]);
}

// Child access by node id: ids 0..P-1 parameters, P..P+C-1 sub-collections.
[[nodiscard]] inline CollectionNode* subCollectionAt(const CollectionNode* node, std::uint32_t index)
{
    return node != nullptr ? static_cast<CollectionNode*>(mmsListEntry(&node->subCollections, index)) : nullptr;
}
[[nodiscard]] inline ParameterNode* parameterAt(const CollectionNode* node, std::uint32_t index)
{
    return node != nullptr ? static_cast<ParameterNode*>(mmsListEntry(&node->parameters, index)) : nullptr;
}
[[nodiscard]] std::uint32_t childCount(const CollectionNode* node);
// Appends a node to a child list (grows the array by one entry).
[[nodiscard]] HResult appendChild(SharedMemWrapper* wrapper, ChildList* list, const void* node);
// Frees the child-list arrays of the subtree (nodes themselves are not freed).
void freeChildLists(SharedMemWrapper* wrapper, CollectionNode* node);
// Frees heap nodes of the subtree one by one, then the lists.
void freeTree(SharedMemWrapper* wrapper, CollectionNode* node, bool nodesFromHeap);

// Value attributes handed to addParameter (null: not given).
struct ParameterValues {
    const HVariant* minimum = nullptr;
    const HVariant* maximum = nullptr;
    const HVariant* defaultValue = nullptr;
    const HVariant* step = nullptr;
    const HVariant* nominal = nullptr;
};

// Fills a parameter node's type and value attributes by the rules of the
// tree (range per type, min/max/default relations, step sign). The texts of
// string parameters are stored by the caller.
[[nodiscard]] HResult fillParameterNode(ParameterNode* node, const char* name, std::uint32_t arraySize,
                                        std::uint32_t type, const ParameterValues& values, std::uint32_t scaling,
                                        std::uint32_t kind);
[[nodiscard]] HResult fillCollectionNode(CollectionNode* node, const char* name, std::uint32_t arraySize);
[[nodiscard]] std::uint32_t typeElementSize(std::uint32_t type);

// The node pool of one root.
class TreeNodeCollector {
public:
    TreeNodeCollector() = default;
    virtual ~TreeNodeCollector() = default;
    TreeNodeCollector(const TreeNodeCollector&) = delete;
    TreeNodeCollector& operator=(const TreeNodeCollector&) = delete;

    [[nodiscard]] HResult initPool(bool* pooled, SharedMemWrapper* provider, std::uint32_t collections,
                                   std::uint32_t parameters);
    [[nodiscard]] CollectionNode* newCollection(SharedMemWrapper* provider, const char* name, std::uint32_t arraySize);
    [[nodiscard]] ParameterNode* newParameter(SharedMemWrapper* provider, const char* name, std::uint32_t arraySize,
                                              std::uint32_t type, const ParameterValues& values,
                                              std::uint32_t scaling, std::uint32_t kind);
    // After a failed link-in: a pooled last node is cleared and its place
    // reused (0); 0x8000 when the caller must free a heap node itself.
    [[nodiscard]] HResult takeBackLast();
    void borrowPool(void* rootNode, std::uint32_t size);
    [[nodiscard]] HResult copyPool(SharedMemWrapper* provider, const void* rootNode, std::uint32_t size);
    [[nodiscard]] std::uint32_t getPoolSize() const;
    void releasePool(SharedMemWrapper* provider);
    [[nodiscard]] bool hasPool() const { return m_block != nullptr; }
    [[nodiscard]] void* block() const { return m_block; }

private:
    [[nodiscard]] std::uint8_t* placeFor(int kind) const;

    bool m_owning = false;
    std::uint32_t m_collections = 0;
    std::uint32_t m_parameters = 0;
    std::uint32_t m_collectionsOut = 0;
    std::uint32_t m_parametersOut = 0;
    void* m_last = nullptr;
    int m_lastKind = 0;
    bool m_lastPooled = false;
    std::uint8_t* m_block = nullptr;
    std::uint32_t m_borrowedSize = 0;
};

}  // namespace MMS
