/*
 * Builds, grows and frees a tree of collection and parameter nodes whose links are offsets
 * relative to where they are stored, not pointers. Nodes are first filled and checked by the fill
 * functions, then placed by TreeNodeCollector either in one pool block or in single allocations,
 * and hung under a parent with appendChild. The arrays of the child lists are allocated apart from
 * the nodes, even for pooled ones. Teardown therefore has two parts: freeTree or freeChildLists
 * releases the arrays while the nodes are still readable, and only then may releasePool drop the
 * block the nodes lie in.
 */
#include "mms_tree.h"

#include "mms_path.h"

#include <cmath>
#include <cstring>

namespace MMS {

namespace {

// Rounded up to a multiple of 8 so that nodes of both kinds can follow each other in one block and
// each still starts at a multiple of 8 from its beginning; a 61-byte node would take 64 bytes.
constexpr std::size_t kMmsCollectionStride = (sizeof(CollectionNode) + 7) & ~std::size_t(7);
constexpr std::size_t kMmsParameterStride = (sizeof(ParameterNode) + 7) & ~std::size_t(7);

// The offset counts from the address of the list itself, so a list is only usable in place: a
// ChildList copied elsewhere on its own would point to the wrong memory. Null stands for an empty
// list.
std::int64_t* mmsListArray(const ChildList* list)
{
    if (list->count == 0 || list->arrayOffset == 0) {
        return nullptr;
    }
    return reinterpret_cast<std::int64_t*>(reinterpret_cast<std::uintptr_t>(list) + list->arrayOffset);
}

bool mmsIsSigned(std::uint32_t type)
{
    return type == TYPE_INT8 || type == TYPE_INT16 || type == TYPE_INT32;
}

// A bit counts as unsigned, so it is compared and its step checked like the other unsigned whole
// numbers.
bool mmsIsUnsigned(std::uint32_t type)
{
    return type == TYPE_UINT8 || type == TYPE_UINT16 || type == TYPE_UINT32 || type == TYPE_BIT;
}

// The value as the parameter's 32-bit representation, or false when it does
// not fit the type.
bool mmsTreeToRaw(const HVariant& v, std::uint32_t type, std::uint32_t* raw)
{
    const HVariant::Type vt = v.getType();
    if (type == TYPE_REAL) {
        if (vt != HVariant::Int32 && vt != HVariant::UInt32 && vt != HVariant::Float) {
            return false;
        }
        // The range is checked on the double, before narrowing: infinities, NaN and magnitudes
        // beyond a float are refused instead of being stored.
        const double d = vt == HVariant::Float ? double(v.toFloat()) : v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 3.4028235e38) {
            return false;
        }
        const float f = static_cast<float>(d);
        std::memcpy(raw, &f, 4);
        return true;
    }
    if (vt != HVariant::Int32 && vt != HVariant::UInt32) {
        return false;
    }
    // Both kinds are widened to 64 bits so that one range check serves all types. For UInt32 the
    // bits are taken as unsigned: a toInt() result of -1 counts as 4294967295, which fits
    // TYPE_UINT32 but is refused for TYPE_INT32.
    const std::int64_t value = vt == HVariant::Int32 ? std::int64_t(v.toInt())
                                                     : std::int64_t(static_cast<std::uint32_t>(v.toInt()));
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    switch (type) {
    case TYPE_INT8: lo = -128; hi = 127; break;
    case TYPE_INT16: lo = -32768; hi = 32767; break;
    case TYPE_INT32: lo = INT32_MIN; hi = INT32_MAX; break;
    case TYPE_UINT8: lo = 0; hi = 255; break;
    case TYPE_UINT16: lo = 0; hi = 65535; break;
    case TYPE_UINT32: lo = 0; hi = UINT32_MAX; break;
    case TYPE_BIT: lo = 0; hi = 1; break;
    default: return false;
    }
    // A value out of range is refused, not clamped: 300 for TYPE_UINT8 gives false and leaves *raw
    // untouched.
    if (value < lo || value > hi) {
        return false;
    }
    *raw = static_cast<std::uint32_t>(value);
    return true;
}

// Compares two raw values of a type: <0, 0, >0.
int mmsTreeCompare(std::uint32_t type, std::uint32_t a, std::uint32_t b)
{
    // Raw values of the narrow signed types are kept sign-extended to 32 bits (-5 as 0xFFFFFFFB),
    // so one 32-bit signed comparison is right for all three. Compared as unsigned, -5 would come
    // out above 1.
    if (mmsIsSigned(type)) {
        const auto x = static_cast<std::int32_t>(a);
        const auto y = static_cast<std::int32_t>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (type == TYPE_REAL) {
        float x;
        float y;
        std::memcpy(&x, &a, 4);
        std::memcpy(&y, &b, 4);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

std::uint32_t childCount(const CollectionNode* node)
{
    return node != nullptr ? node->parameters.count + node->subCollections.count : 0;
}

namespace {

// Entries a child list of count entries has room for: none for an empty
// list, else count rounded up to a power of two, at least four.
std::uint32_t mmsListCapacity(std::uint32_t count)
{
    if (count == 0) {
        return 0;
    }
    // Counts 1 to 4 give 4, 5 to 8 give 8, 9 to 16 give 16.
    std::uint32_t capacity = 4;
    while (capacity < count) {
        capacity *= 2;
    }
    return capacity;
}

}  // namespace

// The capacity is not stored but derived from the count, so an array attached to a list by other
// means must have room for mmsListCapacity(count) entries, or the fast path below writes past its
// end. The node is linked, not copied, and must stay at its address. When memory runs out the list
// is left as it was.
HResult appendChild(SharedMemWrapper* wrapper, ChildList* list, const void* node)
{
    if (wrapper == nullptr || list == nullptr || node == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // The array holds mmsListCapacity(count) entries: it grows by doubling,
    // so that n appends move O(n) entries in all.
    if (list->count < mmsListCapacity(list->count)) {
        std::int64_t* array = mmsListArray(list);
        // Each entry is the distance from its own slot to the node, which is why it can't be moved
        // to another slot unchanged.
        array[list->count] = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(node) -
                                                       reinterpret_cast<std::uintptr_t>(&array[list->count]));
        ++list->count;
        return MMS_OK;
    }
    std::int64_t* old = mmsListArray(list);
    // Reached when the count is 0 or exactly fills the array. With 4 entries, mmsListCapacity(5)
    // is 8, so 64 bytes are asked for; the first append gets 4 entries, 32 bytes.
    const std::size_t freshSize = std::size_t(mmsListCapacity(list->count + 1)) * sizeof(std::int64_t);
    // Entries are relative to their own place: rebuild them in the new array.
    auto* fresh = static_cast<std::int64_t*>(wrapper->allocate(freshSize));
    if (fresh == nullptr) {
        return MMS_E_NOMEMORY;
    }
    for (std::uint32_t i = 0; i < list->count; ++i) {
        // Turn the old entry back into an absolute address, then measure it again from the new
        // slot.
        const std::uintptr_t target = reinterpret_cast<std::uintptr_t>(&old[i]) + old[i];
        fresh[i] = static_cast<std::int64_t>(target - reinterpret_cast<std::uintptr_t>(&fresh[i]));
    }
    fresh[list->count] = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(node) -
                                                   reinterpret_cast<std::uintptr_t>(&fresh[list->count]));
    // The old array goes only after all entries have been read from it and the new one is
    // complete.
    wrapper->free(old);
    list->arrayOffset = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(fresh) -
                                                  reinterpret_cast<std::uintptr_t>(list));
    ++list->count;
    return MMS_OK;
}

// Releases the child arrays of the whole subtree but none of the nodes. It descends first, because
// the subcollections are found through the very arrays that are freed afterwards.
void freeChildLists(SharedMemWrapper* wrapper, CollectionNode* node)
{
    if (node == nullptr || wrapper == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < node->subCollections.count; ++i) {
        freeChildLists(wrapper, subCollectionAt(node, i));
    }
    wrapper->free(mmsListArray(&node->parameters));
    wrapper->free(mmsListArray(&node->subCollections));
    node->parameters = ChildList{0, 0};
    node->subCollections = ChildList{0, 0};
}

// With nodesFromHeap, every node below the given one is freed too; the given node itself is left
// to the caller, with empty lists. Pass false for pooled nodes, as they are parts of one block and
// were not allocated singly.
void freeTree(SharedMemWrapper* wrapper, CollectionNode* node, bool nodesFromHeap)
{
    if (node == nullptr || wrapper == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < node->subCollections.count; ++i) {
        freeTree(wrapper, subCollectionAt(node, i), nodesFromHeap);
    }
    // The children's own contents are gone by now, so the nodes can be freed, but this node's
    // arrays must outlast these loops since they hold the way to the children.
    if (nodesFromHeap) {
        for (std::uint32_t i = 0; i < node->parameters.count; ++i) {
            wrapper->free(parameterAt(node, i));
        }
        for (std::uint32_t i = 0; i < node->subCollections.count; ++i) {
            wrapper->free(subCollectionAt(node, i));
        }
    }
    wrapper->free(mmsListArray(&node->parameters));
    wrapper->free(mmsListArray(&node->subCollections));
    node->parameters = ChildList{0, 0};
    node->subCollections = ChildList{0, 0};
}

// The low byte of a type code is its size in bytes. Bits and strings answer 0: a bit has no byte
// size of its own, and a string's size comes from its maximum in fillParameterNode.
std::uint32_t typeElementSize(std::uint32_t type)
{
    return type == TYPE_BIT || type == TYPE_STRING ? 0 : (type & 0xFF);
}

HResult fillCollectionNode(CollectionNode* node, const char* name, std::uint32_t arraySize)
{
    if (node == nullptr || arraySize < 1 || arraySize > MAX_ARRAY) {
        return MMS_E_ARGUMENT;
    }
    // Zeroing also makes both child lists empty, which appendChild relies on for a new node.
    std::memset(node, 0, sizeof(*node));
    if (hlib_failed(copyName(node->name, name))) {
        return MMS_E_ARGUMENT;
    }
    node->arraySize = arraySize;
    return MMS_OK;
}

// Only a bad name, array size, type or string length makes this fail. A minimum, maximum, default,
// step or nominal value that doesn't suit is left out without an error, and its attribute bit
// stays clear; that bit is what tells a missing value from a stored 0.
HResult fillParameterNode(ParameterNode* node, const char* name, std::uint32_t arraySize, std::uint32_t type,
                          const ParameterValues& values, std::uint32_t scaling, std::uint32_t kind)
{
    if (node == nullptr || arraySize < 1 || arraySize > MAX_ARRAY || !isKnownType(type)) {
        return MMS_E_ARGUMENT;
    }
    std::memset(node, 0, sizeof(*node));
    if (hlib_failed(copyName(node->name, name))) {
        return MMS_E_ARGUMENT;
    }
    node->arraySize = arraySize;
    node->type = type;
    // A scaling of 0 is stored as 1.
    node->scaling = scaling == 0 ? 1 : scaling;
    node->kind = kind;
    node->elementSize = typeElementSize(type);
    if (type == TYPE_STRING) {
        // The maximum is the text size; texts are stored by the root.
        if (values.maximum == nullptr) {
            return MMS_E_ARGUMENT;
        }
        bool ok = false;
        const std::int32_t len = values.maximum->toInt(&ok);
        if (!ok || len < 1 || len > static_cast<std::int32_t>(MAX_ARRAY)) {
            return MMS_E_ARGUMENT;
        }
        node->maximum = static_cast<std::uint32_t>(len);
        node->elementSize = static_cast<std::uint32_t>(len);
        node->attributes = ATTR_MAX;
        return MMS_OK;
    }
    // The order matters, as each value is checked against those already accepted. For TYPE_UINT8
    // with minimum 10, maximum 5 and default 200, the maximum is dropped for lying below the
    // minimum, and the default is then kept because no maximum is left to exceed.
    std::uint32_t raw = 0;
    if (values.minimum != nullptr && mmsTreeToRaw(*values.minimum, type, &raw)) {
        node->minimum = raw;
        node->attributes |= ATTR_MIN;
    }
    if (values.maximum != nullptr && mmsTreeToRaw(*values.maximum, type, &raw) &&
        !((node->attributes & ATTR_MIN) && mmsTreeCompare(type, raw, node->minimum) < 0)) {
        node->maximum = raw;
        node->attributes |= ATTR_MAX;
    }
    if (values.defaultValue != nullptr && mmsTreeToRaw(*values.defaultValue, type, &raw) &&
        !((node->attributes & ATTR_MIN) && mmsTreeCompare(type, raw, node->minimum) < 0) &&
        !((node->attributes & ATTR_MAX) && mmsTreeCompare(type, raw, node->maximum) > 0)) {
        node->defaultValue = raw;
        node->attributes |= ATTR_DEFAULT;
    }
    if (values.step != nullptr && mmsTreeToRaw(*values.step, type, &raw)) {
        bool good = false;
        if (type == TYPE_REAL) {
            float f;
            std::memcpy(&f, &raw, 4);
            good = f > 0.0f;
        } else if (mmsIsSigned(type)) {
            // A negative step would turn the grid upside down: refused.
            good = static_cast<std::int32_t>(raw) > 0;
        } else if (mmsIsUnsigned(type)) {
            good = raw != 0;
        }
        if (good) {
            node->step = raw;
            node->attributes |= ATTR_STEP;
        }
    }
    // Unlike the default, the nominal value only has to fit the type; it is not held against
    // minimum or maximum.
    if (values.nominal != nullptr && mmsTreeToRaw(*values.nominal, type, &raw)) {
        node->nominal = raw;
        node->attributes |= ATTR_NOMINAL;
    }
    return MMS_OK;
}

// Reserves room for exactly the given numbers of nodes. With both 0 it succeeds without a pool,
// *pooled stays false and the new functions allocate each node singly.
HResult TreeNodeCollector::initPool(bool* pooled, SharedMemWrapper* provider, std::uint32_t collections,
                                    std::uint32_t parameters)
{
    if (pooled == nullptr || provider == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *pooled = false;
    if (m_block != nullptr) {
        return MMS_E_EXISTS;
    }
    if (collections == 0 && parameters == 0) {
        return MMS_OK;
    }
    // Computed in 64 bits so that large counts can't wrap; the limit below keeps the size within
    // the 32 bits getPoolSize returns.
    const std::uint64_t size = std::uint64_t(collections) * kMmsCollectionStride +
                               std::uint64_t(parameters) * kMmsParameterStride;
    if (size > 0xFFFFFFFFu) {
        return MMS_E_NOMEMORY;
    }
    m_block = static_cast<std::uint8_t*>(provider->allocate(static_cast<std::size_t>(size)));
    if (m_block == nullptr) {
        return MMS_E_NOMEMORY;
    }
    m_owning = true;
    m_collections = collections;
    m_parameters = parameters;
    m_collectionsOut = 0;
    m_parametersOut = 0;
    *pooled = true;
    return MMS_OK;
}

// Collections and parameters share the block in order of creation: after 2 collections and 3
// parameters the next node starts 2 collection strides and 3 parameter strides in. Limiting each
// kind to its reserved number keeps the sum within the block. A borrowed block gives out no
// places.
std::uint8_t* TreeNodeCollector::placeFor(int kind) const
{
    if (m_block == nullptr || !m_owning) {
        return nullptr;
    }
    if ((kind == 0 && m_collectionsOut >= m_collections) || (kind == 1 && m_parametersOut >= m_parameters)) {
        return nullptr;
    }
    return m_block + std::size_t(m_collectionsOut) * kMmsCollectionStride +
           std::size_t(m_parametersOut) * kMmsParameterStride;
}

CollectionNode* TreeNodeCollector::newCollection(SharedMemWrapper* provider, const char* name, std::uint32_t arraySize)
{
    // Filled on the stack first, so that bad arguments use up neither a pool place nor an
    // allocation.
    CollectionNode node;
    if (hlib_failed(fillCollectionNode(&node, name, arraySize))) {
        return nullptr;
    }
    void* place = nullptr;
    if (m_block != nullptr) {
        place = placeFor(0);
        // A full pool is a failure; there is no fallback to a single allocation, so a tree never
        // mixes the two kinds and one nodesFromHeap value fits all of it.
        if (place == nullptr) {
            return nullptr;
        }
        ++m_collectionsOut;
        m_lastPooled = true;
    } else {
        place = provider != nullptr ? provider->allocate(sizeof(CollectionNode)) : nullptr;
        if (place == nullptr) {
            return nullptr;
        }
        m_lastPooled = false;
    }
    std::memcpy(place, &node, sizeof(node));
    m_last = place;
    m_lastKind = 0;
    return static_cast<CollectionNode*>(place);
}

ParameterNode* TreeNodeCollector::newParameter(SharedMemWrapper* provider, const char* name, std::uint32_t arraySize,
                                               std::uint32_t type, const ParameterValues& values,
                                               std::uint32_t scaling, std::uint32_t kind)
{
    ParameterNode node;
    if (hlib_failed(fillParameterNode(&node, name, arraySize, type, values, scaling, kind))) {
        return nullptr;
    }
    void* place = nullptr;
    if (m_block != nullptr) {
        place = placeFor(1);
        if (place == nullptr) {
            return nullptr;
        }
        ++m_parametersOut;
        m_lastPooled = true;
    } else {
        place = provider != nullptr ? provider->allocate(sizeof(ParameterNode)) : nullptr;
        if (place == nullptr) {
            return nullptr;
        }
        m_lastPooled = false;
    }
    std::memcpy(place, &node, sizeof(node));
    m_last = place;
    m_lastKind = 1;
    return static_cast<ParameterNode*>(place);
}

// Undoes one creation only: a second call in a row gives MMS_E_ARGUMENT. A failed newCollection or
// newParameter leaves m_last on the node before it, so call this only after a successful one. The
// node must not be linked to a parent any more, as its place is given out again.
HResult TreeNodeCollector::takeBackLast()
{
    if (m_last == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // A singly allocated node is not freed here; MMS_R_FOUND tells the caller that it still has
    // the node to release.
    if (!m_lastPooled) {
        m_last = nullptr;
        return MMS_R_FOUND;
    }
    if (m_lastKind == 0) {
        std::memset(m_last, 0, sizeof(CollectionNode));
        // The last node lies at the end of the used part, so lowering its count makes placeFor
        // return the same place next.
        --m_collectionsOut;
    } else {
        std::memset(m_last, 0, sizeof(ParameterNode));
        --m_parametersOut;
    }
    m_last = nullptr;
    return MMS_OK;
}

// The block stays the property of the caller and must outlive its use here; releasePool merely
// forgets it.
void TreeNodeCollector::borrowPool(void* rootNode, std::uint32_t size)
{
    m_block = static_cast<std::uint8_t*>(rootNode);
    m_borrowedSize = size;
    m_owning = false;
}

// The bytes are copied as they are, so relative links stay right only where both the link and its
// target lie within the copied range.
HResult TreeNodeCollector::copyPool(SharedMemWrapper* provider, const void* rootNode, std::uint32_t size)
{
    if (provider == nullptr || rootNode == nullptr || size == 0) {
        return MMS_E_ARGUMENT;
    }
    if (m_block != nullptr) {
        return MMS_E_EXISTS;
    }
    m_block = static_cast<std::uint8_t*>(provider->allocate(size));
    if (m_block == nullptr) {
        return MMS_E_NOMEMORY;
    }
    std::memcpy(m_block, rootNode, size);
    m_owning = true;
    m_borrowedSize = size;
    return MMS_OK;
}

std::uint32_t TreeNodeCollector::getPoolSize() const
{
    if (m_block == nullptr) {
        return 0;
    }
    // A borrowed or copied block reports the size it was given; a block from initPool reports its
    // full reserved size, however many nodes have been handed out.
    if (!m_owning || m_borrowedSize != 0) {
        return m_borrowedSize;
    }
    return static_cast<std::uint32_t>(std::size_t(m_collections) * kMmsCollectionStride +
                                      std::size_t(m_parameters) * kMmsParameterStride);
}

// Every node placed in an owned block ends here, so their child arrays must have been freed
// before. Afterwards the collector can take a new pool.
void TreeNodeCollector::releasePool(SharedMemWrapper* provider)
{
    if (m_block != nullptr && m_owning && provider != nullptr) {
        provider->free(m_block);
    }
    m_block = nullptr;
    m_owning = false;
    m_borrowedSize = 0;
    m_collections = m_parameters = m_collectionsOut = m_parametersOut = 0;
    m_last = nullptr;
}

}  // namespace MMS
