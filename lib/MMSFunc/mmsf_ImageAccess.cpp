/*
 * Addresses single elements inside flat binary images and reads, writes, fills or merges them in
 * place. A block holds either one image or a field header followed by named root records;
 * findRootImage picks one and mmsfSplitRoot cuts it into a tag block, which describes the layout,
 * and a data block. findNode (path) and findNodeByHandle (position numbers) walk the tags through
 * mmsfStep and give a byte and bit position in the data, which mmsfCheckExtent must accept before
 * the data is touched. Nothing is kept between calls: results sit in local MmsfTarget objects
 * whose pointers point into the caller's block, so that block must outlive them.
 */
#include "mmsf_ImageAccess.h"

#include "hlib_variant.h"
#include "mms_path.h"

#include <cstring>

namespace MMS {

namespace {

constexpr HResult kImgBadArgument = 0x80000002u;
// Covers a name or number that matches nothing, an index past an array's end, and a walk that is
// too deep or has indices left over.
constexpr HResult kImgNoNode = 0x80000006u;
constexpr HResult kImgNoRoot = 0x80000007u;
constexpr HResult kImgOverrun = 0x80000008u;

// The parts of one root image, checked against the image's length.
struct MmsfRootParts {
    // Both pointers point into the caller's image and are not owned. The tag block starts with the
    // root's own collection tag.
    const std::uint8_t* tags = nullptr;
    std::uint32_t tagSize = 0;
    std::uint8_t* data = nullptr;
    std::uint32_t dataSize = 0;
    // Set when the header reader reports a non-zero order; it must be handed to each tag reader
    // used on this image.
    bool convert = false;
};

// Expects header, tags and data in that order without gaps. The image may be longer than their sum
// but not shorter, and out is filled only after the checks have passed.
HResult mmsfSplitRoot(std::uint8_t* image, std::uint32_t size, MmsfRootParts* out)
{
    ImageHeader header;
    std::uint32_t order = 0;
    if (hlib_failed(readImageHeader(&header, &order, image, size))) {
        return kImgBadArgument;
    }
    // Summed in 64 bits because both sizes come from the image: a tagSize of 0xFFFFFFF0 plus a
    // dataSize of 0x20 would wrap to 0x10 in 32 bits and pass the length test.
    const std::uint64_t end = std::uint64_t(IMAGE_HEADER_SIZE) + header.tagSize + header.dataSize;
    if (end > size) {
        return kImgOverrun;
    }
    // The root's own tag has to fit, since each walk begins by reading it.
    if (header.tagSize < COLLECTION_TAG_SIZE) {
        return kImgBadArgument;
    }
    out->tags = image + IMAGE_HEADER_SIZE;
    out->tagSize = header.tagSize;
    out->data = image + IMAGE_HEADER_SIZE + header.tagSize;
    out->dataSize = header.dataSize;
    out->convert = order != 0;
    return 0;
}

// Compares the full fixed-width field, so the stored name needs no terminator but must be padded
// with zeros. A wanted name longer than NAME_SIZE is cut and matches on its first NAME_SIZE
// characters.
bool mmsfRecordNameIs(const char* stored24, const char* wanted)
{
    char padded[NAME_SIZE] = {};
    std::size_t n = std::strlen(wanted);
    if (n > NAME_SIZE) {
        n = NAME_SIZE;
    }
    std::memcpy(padded, wanted, n);
    return std::memcmp(stored24, padded, NAME_SIZE) == 0;
}

// One step of a walk: the collection at tagOffset, element base position.
struct MmsfWalkState {
    // Offset of the current collection's tag from the start of the tag block.
    std::uint32_t tagOffset = 0;
    // Byte offset in the data block of the chosen element of the current collection. It is kept in
    // 64 bits so that mmsfFinish can detect a position that does not fit in 32.
    std::uint64_t base = 0;
    CollectionTag tag{};
};

// Selects child `childNumber` (by name when name != null, else by position)
// of the collection in state. On a parameter, fills position/bit and node; on
// a sub-collection, advances state. isLast: the caller has no further level.
HResult mmsfStep(MmsfWalkState* state, const std::uint8_t* tags, std::uint32_t tagSize, const char* name,
                 std::uint32_t nameLen, std::uint32_t childNumber, std::uint32_t index, bool isLast,
                 bool* reachedParameter, std::uint64_t* position, std::uint32_t* bitOffset, ImageNode* node,
                 bool convert)
{
    const CollectionTag& col = state->tag;
    // A collection's tag is followed by its parameter tags and then by its sub-collections, each a
    // complete nested block. Checking blockEnd here keeps the offsets used below within the tag
    // block.
    const std::uint64_t paramStart = std::uint64_t(state->tagOffset) + COLLECTION_TAG_SIZE;
    const std::uint64_t paramEnd = paramStart + col.parameterTagSize;
    const std::uint64_t blockEnd = paramEnd + col.subCollectionTagSize;
    if (blockEnd > tagSize) {
        return kImgOverrun;
    }
    // Parameter tags are not asked for an offset; it is worked out by adding up the sizes of the
    // parameters in front. The next free place is byte pos, bit bits, with bits staying in 0 to 7.
    std::uint64_t pos = 0;
    std::uint32_t bits = 0;
    std::uint32_t number = 0;
    for (std::uint64_t t = paramStart; t + PARAMETER_TAG_SIZE <= paramEnd; t += PARAMETER_TAG_SIZE, ++number) {
        ParameterTag p;
        if (hlib_failed(readParameterTag(&p, tags + t, static_cast<std::uint32_t>(tagSize - t), convert))) {
            return kImgBadArgument;
        }
        const bool match = name != nullptr ? nameEquals(p.name, name, nameLen) : number == childNumber;
        // A parameter has no children, so a match above the last level is passed over. A walk by
        // name can then still find a sub-collection of the same name further down.
        if (match && isLast) {
            if (index >= p.arraySize) {
                return kImgNoNode;
            }
            if (p.elementSize == 0) {
                // An elementSize of 0 marks a bit parameter, whose elements are packed one bit
                // apart: with bits 3 and index 6 the total is 9, giving byte pos + 1, bit 1. In
                // the other branch a byte-sized parameter starts on the next whole byte if bits
                // are pending: pos 4, bits 3, elementSize 2 and index 5 give 4 + 1 + 10 = 15.
                const std::uint64_t total = std::uint64_t(bits) + index;
                *position = state->base + pos + total / 8;
                *bitOffset = static_cast<std::uint32_t>(total % 8);
            } else {
                *position = state->base + pos + (bits != 0 ? 1 : 0) + std::uint64_t(p.elementSize) * index;
                *bitOffset = 0;
            }
            node->kind = 1;
            node->parameter = p;
            *reachedParameter = true;
            return 0;
        }
        // Moves past the whole array of a parameter that was not chosen. Bit arrays that follow
        // each other share bytes: bits 6 plus an arraySize of 5 makes 11, so pos grows by 1 and
        // bits becomes 3.
        if (p.elementSize == 0) {
            const std::uint64_t total = std::uint64_t(bits) + p.arraySize;
            pos += total / 8;
            bits = static_cast<std::uint32_t>(total % 8);
        } else {
            // A partly used byte is closed before byte-sized data. This has to round the same way
            // as the position computed for a match above, or later parameters would be located
            // wrongly.
            if (bits != 0) {
                ++pos;
                bits = 0;
            }
            pos += std::uint64_t(p.elementSize) * p.arraySize;
        }
    }
    // Sub-collections continue the numbering of the parameters: in a collection with 3 parameters,
    // child 3 is the first sub-collection.
    const std::uint32_t parameterCount = col.parameterTagSize / PARAMETER_TAG_SIZE;
    std::uint64_t sub = paramEnd;
    number = parameterCount;
    while (sub < blockEnd) {
        CollectionTag s;
        if (sub + COLLECTION_TAG_SIZE > blockEnd ||
            hlib_failed(readCollectionTag(&s, tags + sub, static_cast<std::uint32_t>(tagSize - sub), convert))) {
            return kImgBadArgument;
        }
        // Includes the tags of everything nested inside, so adding it to sub leads to the next
        // sibling and not to a grandchild.
        const std::uint64_t size = std::uint64_t(COLLECTION_TAG_SIZE) + s.parameterTagSize + s.subCollectionTagSize;
        if (sub + size > blockEnd) {
            return kImgOverrun;
        }
        const bool match = name != nullptr ? nameEquals(s.name, name, nameLen) : number == childNumber;
        if (match) {
            if (index >= s.arraySize) {
                return kImgNoNode;
            }
            // dataOffset counts from the start of the parent's chosen element, so the levels add
            // up: base 100, dataOffset 8, elementSize 20 and index 2 give 148.
            state->base = state->base + s.dataOffset + std::uint64_t(s.elementSize) * index;
            state->tagOffset = static_cast<std::uint32_t>(sub);
            // col refers to state->tag, so this overwrites it too. Nothing after this point may
            // still need the parent's values.
            state->tag = s;
            *reachedParameter = false;
            return 0;
        }
        sub += size;
        ++number;
    }
    return kImgNoNode;
}

// Turns the end of a walk into the caller's results. For a parameter, mmsfStep has already filled
// node; for a collection, node is filled here from the state. A walk with no steps therefore
// yields the root collection at position 0.
HResult mmsfFinish(std::uint32_t* position, std::uint32_t* bitOffset, ImageNode* node, const MmsfWalkState& state,
                   bool reachedParameter, std::uint64_t paramPosition, std::uint32_t paramBit)
{
    if (reachedParameter) {
        // Rejects a position that the narrowing to 32 bits would otherwise cut to a wrong but
        // plausible offset.
        if (paramPosition > 0xFFFFFFFFull) {
            return kImgOverrun;
        }
        *position = static_cast<std::uint32_t>(paramPosition);
        *bitOffset = paramBit;
        return 0;
    }
    if (state.base > 0xFFFFFFFFull) {
        return kImgOverrun;
    }
    node->kind = 0;
    node->collection = state.tag;
    *position = static_cast<std::uint32_t>(state.base);
    *bitOffset = 0;
    return 0;
}

// Puts the walk on the root collection. Its data starts at offset 0 of the data block; a
// dataOffset in the root's own tag is not added.
HResult mmsfStartWalk(MmsfWalkState* state, const std::uint8_t* tags, std::uint32_t tagSize, bool convert)
{
    if (tags == nullptr || tagSize < COLLECTION_TAG_SIZE) {
        return kImgBadArgument;
    }
    if (hlib_failed(readCollectionTag(&state->tag, tags, tagSize, convert))) {
        return kImgBadArgument;
    }
    state->tagOffset = 0;
    state->base = 0;
    return 0;
}

// Locates one element of the named root: data area and the node.
struct MmsfTarget {
    MmsfRootParts parts;
    // Counted in bytes from parts.data. bitOffset is non-zero only for bit parameters that do not
    // start on a byte boundary.
    std::uint32_t position = 0;
    std::uint32_t bitOffset = 0;
    // kind 0 means that node.collection is filled, kind 1 that node.parameter is.
    ImageNode node;
};

// The walk checks only the tags, so this is where a position meets the real size of the data. One
// element must fit completely; a bit parameter needs the one byte that holds its bit.
HResult mmsfCheckExtent(const MmsfTarget& t)
{
    std::uint64_t need = 0;
    if (t.node.kind == 0) {
        need = t.node.collection.elementSize;
    } else {
        need = t.node.parameter.elementSize == 0 ? 1 : t.node.parameter.elementSize;
    }
    if (std::uint64_t(t.position) + need > t.parts.dataSize) {
        return kImgOverrun;
    }
    return 0;
}

// Runs the whole chain from block to checked element. Only after success may parts.data + position
// be used.
HResult mmsfLocateByHandle(MmsfTarget* t, void* block, std::uint32_t length, const char* rootName,
                           const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count)
{
    std::uint8_t* image = nullptr;
    std::uint32_t size = 0;
    HResult r = findRootImage(&image, &size, block, length, rootName);
    if (hlib_failed(r)) {
        return r;
    }
    r = mmsfSplitRoot(image, size, &t->parts);
    if (hlib_failed(r)) {
        return r;
    }
    r = findNodeByHandle(&t->position, &t->bitOffset, &t->node, t->parts.tags, t->parts.tagSize, ids, indices,
                         count, t->parts.convert);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsfCheckExtent(*t);
}

// Same chain as mmsfLocateByHandle, but two names are involved: rootName selects the record in the
// block, while a root name inside path is compared with the name in the root's tag.
HResult mmsfLocateByPath(MmsfTarget* t, void* block, std::uint32_t length, const char* rootName, const char* path,
                         std::uint32_t pathLen, const std::uint32_t* indices, std::uint32_t indexCount)
{
    std::uint8_t* image = nullptr;
    std::uint32_t size = 0;
    HResult r = findRootImage(&image, &size, block, length, rootName);
    if (hlib_failed(r)) {
        return r;
    }
    r = mmsfSplitRoot(image, size, &t->parts);
    if (hlib_failed(r)) {
        return r;
    }
    r = findNode(&t->position, &t->bitOffset, &t->node, t->parts.tags, t->parts.tagSize, path, pathLen, indices,
                 indexCount, t->parts.convert);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsfCheckExtent(*t);
}

// Needs a target that one of the locate functions has filled successfully. A parameter goes to
// writeValue with the mode unchanged; a collection has no value of its own, so its bytes are
// filled instead.
HResult mmsfWriteAt(MmsfTarget* t, const HVariant& value, std::uint32_t mode)
{
    std::uint8_t* at = t->parts.data + t->position;
    if (t->node.kind == 0) {
        // A whole collection can only be written by a mode that asks for filling, so mode 0 leaves
        // it untouched.
        if (mode == 0) {
            return 0x80000001u;
        }
        std::uint8_t fill = 0;
        // Mode 1 repeats the low byte of the value, and other non-zero modes reduce it to all bits
        // on or off: the integer 5 fills with 0x05 in mode 1 and with 0xFF in mode 2.
        if (mode == 1) {
            fill = static_cast<std::uint8_t>(value.toInt());
        } else {
            bool ok = false;
            const std::int32_t i = value.toInt(&ok);
            // When toInt clears ok, the float reading decides instead whether the value counts as
            // zero.
            fill = (ok ? i != 0 : value.toFloat() != 0.0f) ? 0xFF : 0x00;
        }
        // Covers the element's full elementSize, and with it whatever the layout places inside,
        // sub-collections and padding included.
        std::memset(at, fill, t->node.collection.elementSize);
        return 0;
    }
    const ParameterTag& p = t->node.parameter;
    const std::uint32_t type = typeFromClass(p.typeClass, p.elementSize);
    if (type == TYPE_NONE) {
        return kImgBadArgument;
    }
    return writeValue(at, t->bitOffset, value, type, p.elementSize, mode);
}

// With a count of 0 the walk stops at the root collection, so mode 2 fills the root's complete
// element with 0x00 or 0xFF.
HResult mmsfFillTop(void* block, std::uint32_t length, const char* rootName, std::int32_t value)
{
    MmsfTarget t;
    HResult r = mmsfLocateByHandle(&t, block, length, rootName, nullptr, nullptr, 0);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsfWriteAt(&t, HVariant(value), 2);
}

}  // namespace

// Gives root number rootNumber, counted from 0. The results point into block, and name may lack a
// terminator, so it must be handled as a field of NAME_SIZE bytes.
HResult getRootImage(std::uint8_t** image, std::uint32_t* size, const char** name, void* block, std::uint32_t length,
                     std::uint32_t rootNumber)
{
    if (image == nullptr || size == nullptr || name == nullptr || block == nullptr || length == 0) {
        return kImgBadArgument;
    }
    auto* bytes = static_cast<std::uint8_t*>(block);
    FieldImageHeader fh;
    std::uint32_t order = 0;
    // A block without a readable field header is taken as one bare image. It exists only as root 0
    // and reports a null name, which findRootImage accepts for any wanted name.
    if (hlib_failed(readFieldImageHeader(&fh, &order, bytes, length))) {
        if (rootNumber != 0) {
            return kImgNoRoot;
        }
        *image = bytes;
        *size = length;
        *name = nullptr;
        return 0;
    }
    std::uint64_t pos = FIELD_HEADER_SIZE;
    // Records have no index table; each one starts where the one before it ends, so the earlier
    // ones have to be read and checked to reach the wanted one.
    for (std::uint32_t n = 0; n < fh.recordCount; ++n) {
        // Must come before the subtraction below, which would wrap if pos were beyond length.
        if (pos >= length) {
            return kImgNoRoot;
        }
        RootRecordHeader rh;
        if (hlib_failed(readRootRecordHeader(&rh, bytes + pos, static_cast<std::uint32_t>(length - pos), order))) {
            return kImgBadArgument;
        }
        const std::uint64_t end = pos + RECORD_HEADER_SIZE + rh.imageSize;
        if (end > length) {
            return kImgOverrun;
        }
        if (n == rootNumber) {
            *image = bytes + pos + RECORD_HEADER_SIZE;
            *size = rh.imageSize;
            *name = reinterpret_cast<const char*>(bytes + pos + 4);
            return 0;
        }
        pos = end;
    }
    return kImgNoRoot;
}

// Tries the roots in order and returns the first match, so of two records with one name the
// earlier wins. A null rootName takes root 0. The search ends through getRootImage, which fails
// once the records run out; image and size may by then hold a record that did not match.
HResult findRootImage(std::uint8_t** image, std::uint32_t* size, void* block, std::uint32_t length,
                      const char* rootName)
{
    for (std::uint32_t n = 0;; ++n) {
        const char* name = nullptr;
        const HResult r = getRootImage(image, size, &name, block, length, n);
        if (hlib_failed(r)) {
            return r;
        }
        if (rootName == nullptr || name == nullptr || mmsfRecordNameIs(name, rootName)) {
            return 0;
        }
    }
}

// Gives the data block and the root's tag without walking to an element. data and dataSize are set
// last, so a failure leaves them unchanged.
HResult locateRootData(std::uint8_t** data, std::uint32_t* dataSize, CollectionTag* top, void* block,
                       std::uint32_t length, const char* rootName)
{
    if (data == nullptr || dataSize == nullptr || top == nullptr) {
        return kImgBadArgument;
    }
    std::uint8_t* image = nullptr;
    std::uint32_t size = 0;
    HResult r = findRootImage(&image, &size, block, length, rootName);
    if (hlib_failed(r)) {
        return r;
    }
    MmsfRootParts parts;
    r = mmsfSplitRoot(image, size, &parts);
    if (hlib_failed(r)) {
        return r;
    }
    if (hlib_failed(readCollectionTag(top, parts.tags, parts.tagSize, parts.convert))) {
        return kImgBadArgument;
    }
    *data = parts.data;
    *dataSize = parts.dataSize;
    return 0;
}

// Works on tags alone and never looks at data, so the position it returns still has to be compared
// with the data size. A null or empty path selects the root collection, provided no indices are
// given.
HResult findNode(std::uint32_t* position, std::uint32_t* bitOffset, ImageNode* node, const std::uint8_t* tags,
                 std::uint32_t tagSize, const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                 std::uint32_t indexCount, bool convert)
{
    if (position == nullptr || bitOffset == nullptr || node == nullptr || (indexCount > 0 && indices == nullptr)) {
        return kImgBadArgument;
    }
    MmsfWalkState state;
    HResult r = mmsfStartWalk(&state, tags, tagSize, convert);
    if (hlib_failed(r)) {
        return r;
    }
    const char* rest = path;
    std::uint32_t restLen = 0;
    if (path != nullptr && pathLen > 0) {
        const char* rootName = nullptr;
        std::uint32_t rootLen = 0;
        if (hlib_failed(splitRootFromPath(path, pathLen, &rootName, &rootLen, &rest, &restLen))) {
            return kImgBadArgument;
        }
        // A root name in the path is optional, but if present it must match the name in the root's
        // tag.
        if (rootName != nullptr && rootLen > 0 && !nameEquals(state.tag.name, rootName, rootLen)) {
            return kImgBadArgument;
        }
    }
    std::uint32_t used = 0;
    bool reachedParameter = false;
    std::uint64_t paramPosition = 0;
    std::uint32_t paramBit = 0;
    for (std::uint32_t level = 0;; ++level) {
        // Skip separators in front of the next element.
        while (restLen > 0 && *rest == '/') {
            ++rest;
            --restLen;
        }
        if (restLen == 0) {
            // Surplus indices are an error and not ignored: two path elements with three indices
            // end in kImgNoNode.
            if (used < indexCount) {
                return kImgNoNode;
            }
            break;
        }
        if (level >= MAX_LEVELS) {
            return kImgNoNode;
        }
        std::uint32_t elementLen = 0;
        std::uint32_t consumed = 0;
        if (hlib_failed(splitPathElement(rest, restLen, &elementLen, &consumed)) || elementLen == 0) {
            return kImgNoNode;
        }
        const char* element = rest;
        rest += consumed;
        // Clamped so that restLen cannot wrap to a huge length if the splitter reports more than
        // was left.
        restLen = consumed <= restLen ? restLen - consumed : 0;
        // Looks past trailing separators, so that in "A/B/" the element B still counts as the last
        // one and may be a parameter.
        std::uint32_t probe = 0;
        while (probe < restLen && rest[probe] == '/') {
            ++probe;
        }
        const bool lastElement = probe == restLen;
        // Indices are used up one for each path element, and elements without one take index 0.
        const std::uint32_t index = used < indexCount ? indices[used] : 0;
        // A parameter ends the walk, so it is accepted only when at most its own index remains.
        // With two elements and indices {1, 2}, one is left at the second element and a parameter
        // may match there.
        const bool canBeParameter = lastElement && indexCount - (used < indexCount ? used : indexCount) <= 1;
        r = mmsfStep(&state, tags, tagSize, element, elementLen, 0, index, canBeParameter, &reachedParameter,
                     &paramPosition, &paramBit, node, convert);
        if (hlib_failed(r)) {
            return r;
        }
        if (used < indexCount) {
            ++used;
        }
        if (reachedParameter) {
            break;
        }
    }
    return mmsfFinish(position, bitOffset, node, state, reachedParameter, paramPosition, paramBit);
}

// Each level takes one child number and one index. In a root with 3 parameters, ids {3, 0} lead to
// its first sub-collection and then to that collection's child 0. A count of 0 selects the root.
HResult findNodeByHandle(std::uint32_t* position, std::uint32_t* bitOffset, ImageNode* node,
                         const std::uint8_t* tags, std::uint32_t tagSize, const std::uint32_t* ids,
                         const std::uint32_t* indices, std::uint32_t count, bool convert)
{
    if (position == nullptr || bitOffset == nullptr || node == nullptr ||
        (count > 0 && (ids == nullptr || indices == nullptr))) {
        return kImgBadArgument;
    }
    if (count > MAX_LEVELS) {
        return kImgNoNode;
    }
    MmsfWalkState state;
    HResult r = mmsfStartWalk(&state, tags, tagSize, convert);
    if (hlib_failed(r)) {
        return r;
    }
    bool reachedParameter = false;
    std::uint64_t paramPosition = 0;
    std::uint32_t paramBit = 0;
    for (std::uint32_t level = 0; level < count; ++level) {
        const bool last = level + 1 == count;
        r = mmsfStep(&state, tags, tagSize, nullptr, 0, ids[level], indices[level], last, &reachedParameter,
                     &paramPosition, &paramBit, node, convert);
        if (hlib_failed(r)) {
            return r;
        }
        if (reachedParameter && !last) {
            return kImgNoNode;
        }
    }
    return mmsfFinish(position, bitOffset, node, state, reachedParameter, paramPosition, paramBit);
}

HResult imageGetValue(HVariant* value, const void* block, std::uint32_t length, const char* rootName,
                      const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count)
{
    if (value == nullptr) {
        return kImgBadArgument;
    }
    MmsfTarget t;
    // Reading never writes: the cast only shares the locating code.
    HResult r = mmsfLocateByHandle(&t, const_cast<void*>(block), length, rootName, ids, indices, count);
    if (hlib_failed(r)) {
        return r;
    }
    // A collection has no single value to return, so reading one is refused, although
    // imageSetValue can fill one.
    if (t.node.kind != 1) {
        return kImgBadArgument;
    }
    const ParameterTag& p = t.node.parameter;
    const std::uint32_t type = typeFromClass(p.typeClass, p.elementSize);
    if (type == TYPE_NONE) {
        return kImgBadArgument;
    }
    return readValue(value, t.parts.data + t.position, t.bitOffset, type, p.elementSize);
}

// Locating and checking finish before the first byte is written, so a wrong handle leaves the
// block unchanged.
HResult imageSetValue(const HVariant& value, void* block, std::uint32_t length, const char* rootName,
                      const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count, std::uint32_t mode)
{
    MmsfTarget t;
    HResult r = mmsfLocateByHandle(&t, block, length, rootName, ids, indices, count);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsfWriteAt(&t, value, mode);
}

HResult imageSetValueByPath(const HVariant& value, void* block, std::uint32_t length, const char* rootName,
                            const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                            std::uint32_t indexCount, std::uint32_t mode)
{
    MmsfTarget t;
    HResult r = mmsfLocateByPath(&t, block, length, rootName, path, pathLen, indices, indexCount);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsfWriteAt(&t, value, mode);
}

HResult imageClearAll(void* block, std::uint32_t length, const char* rootName)
{
    return mmsfFillTop(block, length, rootName, 0);
}

// Sets each bit of the root's element and not each parameter to 1: a two-byte number in it becomes
// 0xFFFF.
HResult imageSetAll(void* block, std::uint32_t length, const char* rootName)
{
    return mmsfFillTop(block, length, rootName, 1);
}

// Mode 2 lets the same call serve both kinds of node: a collection is filled with 0x00, a
// parameter gets the value 0 through writeValue.
HResult imageClearAt(void* block, std::uint32_t length, const char* path, std::uint32_t pathLen,
                     const std::uint32_t* indices, std::uint32_t indexCount, const char* rootName)
{
    return imageSetValueByPath(HVariant(std::int32_t(0)), block, length, rootName, path, pathLen, indices,
                               indexCount, 2);
}

HResult imageSetAt(void* block, std::uint32_t length, const char* path, std::uint32_t pathLen,
                   const std::uint32_t* indices, std::uint32_t indexCount, const char* rootName)
{
    return imageSetValueByPath(HVariant(std::int32_t(1)), block, length, rootName, path, pathLen, indices,
                               indexCount, 2);
}

HResult imageClearAtHandle(void* block, std::uint32_t length, const std::uint32_t* ids, const std::uint32_t* indices,
                           std::uint32_t count, const char* rootName)
{
    return imageSetValue(HVariant(std::int32_t(0)), block, length, rootName, ids, indices, count, 2);
}

HResult imageSetAtHandle(void* block, std::uint32_t length, const std::uint32_t* ids, const std::uint32_t* indices,
                         std::uint32_t count, const char* rootName)
{
    return imageSetValue(HVariant(std::int32_t(1)), block, length, rootName, ids, indices, count, 2);
}

// A level with highs >= 0 runs from 0 up to and including that value; a negative one stays at
// indices[level]. The last level must be a running one. With highs {2, 3} that makes 3 * 4 = 12
// elements. Walking the tags for each would be slow, so a few walks measure the spacing and the
// rest is arithmetic.
HResult imageFillEveryAtHandle(void* block, std::uint32_t length, const std::uint32_t* ids,
                               const std::uint32_t* indices, const std::int32_t* highs, std::uint32_t count,
                               bool set, const char* rootName)
{
    if (count == 0 || count > MAX_LEVELS || ids == nullptr || indices == nullptr || highs == nullptr ||
        highs[count - 1] < 0) {
        return kImgBadArgument;
    }
    const std::uint32_t last = count - 1;
    std::uint32_t at[MAX_LEVELS] = {};
    for (std::uint32_t level = 0; level < count; ++level) {
        // Starts at the lowest corner, with running levels at 0 and fixed ones at their given
        // index.
        at[level] = highs[level] >= 0 ? 0 : indices[level];
    }
    MmsfTarget base;
    HResult r = mmsfLocateByHandle(&base, block, length, rootName, ids, at, count);
    if (hlib_failed(r)) {
        return r;
    }
    // Places in bits: a bit parameter's elements lie a bit apart.
    const auto bitsOf = [](const MmsfTarget& t) { return std::uint64_t(t.position) * 8 + t.bitOffset; };
    const bool collection = base.node.kind == 0;
    std::uint32_t type = TYPE_NONE;
    if (collection) {
        // An element without bytes leaves nothing to fill and gives no spacing to measure.
        if (base.node.collection.elementSize == 0) {
            return kImgBadArgument;
        }
    } else {
        type = typeFromClass(base.node.parameter.typeClass, base.node.parameter.elementSize);
        if (type == TYPE_NONE) {
            return kImgBadArgument;
        }
    }
    // How far one step of each stepping level moves the element, and where
    // the last element lies if every step is the same; the walk to that
    // element checks it (and its extent).
    std::uint64_t stride[MAX_LEVELS] = {};
    const std::uint64_t first = bitsOf(base);
    std::uint64_t far = first;
    for (std::uint32_t level = 0; level < count; ++level) {
        // Skips fixed levels and those whose only index is 0. Their stride stays 0, so they add
        // nothing to a place.
        if (highs[level] <= 0) {
            continue;
        }
        // Moves this one level to index 1 while the others stay at the start, so the difference in
        // place is this level's stride alone. It is set back to 0 before the next level is
        // measured.
        at[level] = 1;
        MmsfTarget next;
        r = mmsfLocateByHandle(&next, block, length, rootName, ids, at, count);
        at[level] = 0;
        if (hlib_failed(r)) {
            return r;
        }
        // Strides must be positive: the subtraction below is unsigned, and the corner check relies
        // on no element lying beyond the corner.
        if (next.node.kind != base.node.kind || bitsOf(next) <= first) {
            return kImgBadArgument;
        }
        stride[level] = bitsOf(next) - first;
        // With first 80, strides {160, 16} and highs {2, 3}, far becomes 80 + 320 + 48 = 448.
        far += stride[level] * static_cast<std::uint64_t>(highs[level]);
    }
    const std::uint64_t size = collection ? base.node.collection.elementSize : 0;
    if (collection && (base.bitOffset != 0 || (highs[last] > 0 && stride[last] != size * 8))) {
        return kImgBadArgument;  // a collection's elements lie back to back
    }
    for (std::uint32_t level = 0; level < count; ++level) {
        at[level] = highs[level] >= 0 ? static_cast<std::uint32_t>(highs[level]) : indices[level];
    }
    // Walks to the highest index of each running level. As the strides are positive, this is the
    // furthest element, so its extent check covers the nearer ones too, and landing exactly on far
    // confirms the measured strides.
    MmsfTarget corner;
    r = mmsfLocateByHandle(&corner, block, length, rootName, ids, at, count);
    if (hlib_failed(r)) {
        return r;
    }
    if (corner.node.kind != base.node.kind || bitsOf(corner) != far ||
        (collection && corner.node.collection.elementSize != size)) {
        return kImgBadArgument;
    }
    const HVariant value(std::int32_t(set ? 1 : 0));
    // highs is signed and not negative here, so adding 1 after the conversion cannot wrap.
    const auto elements = static_cast<std::uint32_t>(highs[last]) + 1;
    // Counts the levels above the last like an odometer. The last level's entry is not used,
    // because each pass of the loop writes that level's whole row.
    std::uint32_t step[MAX_LEVELS] = {};
    for (;;) {
        std::uint64_t place = first;
        for (std::uint32_t level = 0; level < last; ++level) {
            place += stride[level] * step[level];
        }
        if (collection) {
            // One memset can cover the row because the stride was checked to equal the element
            // size. place is a whole number of bytes here, as collections start at bit 0.
            std::memset(base.parts.data + place / 8, set ? 0xFF : 0x00, static_cast<std::size_t>(elements * size));
        } else {
            for (std::uint32_t i = 0; i < elements; ++i) {
                // For bit parameters the stride may be a single bit: place 83 and i 6 give bit 89,
                // which is byte 11, bit 1.
                const std::uint64_t bit = place + stride[last] * i;
                r = writeValue(base.parts.data + bit / 8, static_cast<std::uint32_t>(bit % 8), value, type,
                               base.node.parameter.elementSize, 2);
                // Stops at the first failure; elements written before it keep their new value.
                if (hlib_failed(r)) {
                    return r;
                }
            }
        }
        // The next element of the deepest stepping level above the last.
        std::uint32_t level = last;
        // Raises the deepest level that has room and resets those below it: with highs {1, 2, 3}
        // the first two run {0,0}, {0,1}, {0,2}, {1,0} and so on. When level 0 has no room either,
        // the last row has been written.
        while (level > 0) {
            --level;
            if (highs[level] > 0 && step[level] < static_cast<std::uint32_t>(highs[level])) {
                ++step[level];
                break;
            }
            step[level] = 0;
            if (level == 0) {
                return 0;
            }
        }
        // With a single level the loop above never runs, and the one row already written was all
        // there is.
        if (last == 0) {
            return 0;
        }
    }
}

namespace {

// ORs source bytes into destination bytes; 32 bytes at a time when the two
// blocks do not overlap.
class OrCommand final : public IFilterMergeCommand {
public:
    void merge(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t size) override
    {
        std::uint32_t i = 0;
        // Blocks that merely touch count as apart. Overlapping ones take the byte loop, where a
        // source byte may already hold an earlier result; loading 32 at once would change that
        // outcome.
        const bool apart = destination + size <= source || source + size <= destination;
        if (apart && size >= 32) {
            for (; i + 32 <= size; i += 32) {
                std::uint64_t d[4];
                std::uint64_t s[4];
                // memcpy allows unaligned addresses, and OR works bit by bit, so the byte order
                // inside the words does not matter. For a size of 70, two rounds handle 64 bytes
                // and the loop below the last 6.
                std::memcpy(d, destination + i, 32);
                std::memcpy(s, source + i, 32);
                for (int k = 0; k < 4; ++k) {
                    d[k] |= s[k];
                }
                std::memcpy(destination + i, d, 32);
            }
        }
        for (; i < size; ++i) {
            destination[i] = static_cast<std::uint8_t>(destination[i] | source[i]);
        }
    }
};

}  // namespace

// ORs the data of each destination root with the source root of the same name. The result is a set
// of flags collected over the roots, not the error of one step. Source roots without a counterpart
// in the destination are ignored.
HResult FilterDataModifier::orFilters(void* destination, std::uint32_t destinationLength, const void* source,
                                      std::uint32_t sourceLength)
{
    HResult flags = 0;
    // The source is only read; the cast shares the locating code.
    void* src = const_cast<void*>(source);
    OrCommand command;
    for (std::uint32_t n = 0;; ++n) {
        std::uint8_t* image = nullptr;
        std::uint32_t size = 0;
        const char* name = nullptr;
        // Ends the loop on any failure, since that is also how getRootImage reports that the roots
        // have run out.
        if (hlib_failed(getRootImage(&image, &size, &name, destination, destinationLength, n))) {
            break;
        }
        // The extra byte guarantees a terminator for the strlen in mmsfRecordNameIs, even when the
        // name fills its whole field.
        char wanted[NAME_SIZE + 1] = {};
        if (name != nullptr) {
            std::memcpy(wanted, name, NAME_SIZE);
        }
        std::uint8_t* srcImage = nullptr;
        std::uint32_t srcSize = 0;
        // An unnamed destination image passes null and is paired with the source's first root.
        if (hlib_failed(findRootImage(&srcImage, &srcSize, src, sourceLength, name != nullptr ? wanted : nullptr))) {
            flags |= kRootMissing;
            continue;
        }
        MmsfRootParts dp;
        MmsfRootParts sp;
        const bool dOk = hlib_succeeded(mmsfSplitRoot(image, size, &dp));
        const bool sOk = hlib_succeeded(mmsfSplitRoot(srcImage, srcSize, &sp));
        CollectionTag dt{};
        CollectionTag st{};
        const bool dRead = dOk && hlib_succeeded(readCollectionTag(&dt, dp.tags, dp.tagSize, dp.convert));
        const bool sRead = sOk && hlib_succeeded(readCollectionTag(&st, sp.tags, sp.tagSize, sp.convert));
        bool agree = dRead && sRead && dt.parameterTagSize == st.parameterTagSize &&
                     dt.subCollectionTagSize == st.subCollectionTagSize && dt.elementSize == st.elementSize;
        if (agree) {
            const std::uint64_t behind = std::uint64_t(dt.parameterTagSize) + dt.subCollectionTagSize;
            // Both bounds are tested before memcmp runs. The tags behind the root's own are
            // compared as stored, without conversion, and the root's name plays no part.
            agree = COLLECTION_TAG_SIZE + behind <= dp.tagSize && COLLECTION_TAG_SIZE + behind <= sp.tagSize &&
                    std::memcmp(dp.tags + COLLECTION_TAG_SIZE, sp.tags + COLLECTION_TAG_SIZE, behind) == 0;
        }
        if (!agree) {
            flags |= kLayoutDiffers;
        }
        // Differing tags alone do not stop the merge: if a parameter was only renamed and both
        // elements have 16 bytes, kLayoutDiffers is set and the 16 bytes are still combined.
        // Unequal sizes, or an element larger than either data block, leave this root unchanged.
        if (dRead && sRead && dt.elementSize == st.elementSize && dt.elementSize <= dp.dataSize &&
            dt.elementSize <= sp.dataSize) {
            command.merge(dp.data, sp.data, dt.elementSize);
        }
    }
    return flags;
}

}  // namespace MMS
