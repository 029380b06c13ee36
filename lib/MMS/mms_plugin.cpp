/*
 * Connects a plug-in to a collection of a parameter tree and gives it read and write access to
 * that collection's elements. A plug-in is attached first, which resolves its table of paths into
 * handles; handles then name nodes below the linked collection, and ids with indices name single
 * elements. Calls about the changed element start from the position in the MMS_PLUGIN_STRUCT
 * context, and others locate a position through the Root; both then shift offsets by whole array
 * elements. Plain integers are read straight from the data image, while other types go through
 * HVariant and Root. Successful stores add their result bits to the context, which the calls of
 * one write share.
 */
#include "mms_plugin.h"

#include "mms_path.h"
#include "mms_Root.h"

#include <cstring>

namespace MMS {

// The base answers MMS_E_INTERNAL without looking at its arguments, so the failure means that
// nothing was handled here.
HResult BasedPlugin::onChangeLinkedValue(const HVariant& /*newValue*/, const HVariant& /*previousValue*/,
                                         std::uint32_t /*elementIndex*/, const std::uint32_t* /*ids*/,
                                         const std::uint32_t* /*indices*/, std::uint32_t /*count*/,
                                         ILinkReason* /*reason*/, MMS_PLUGIN_STRUCT* /*context*/)
{
    return MMS_E_INTERNAL;
}

HResult BasedPlugin::onLinkEvent(std::uint32_t /*event*/, const HVariant* /*argument*/)
{
    return MMS_E_INTERNAL;
}

// Leaves table and count as the caller set them. attach starts them at null and 0, so with this
// base answer no entry is resolved and the attach does not hold.
HResult BasedPlugin::getLinkTable(LinkTableEntry** /*table*/, std::uint32_t* /*count*/)
{
    return MMS_E_INTERNAL;
}

// Binds the plug-in to one wrapper and resolves the link table in place: handle, depth and
// resolved are written into the entries that getLinkTable hands out. Attaching twice without a
// detach between gives MMS_E_STATE and keeps the first wrapper.
HResult BasedPlugin::attach(CollectionWrapper* wrapper)
{
    if (wrapper == nullptr) {
        return MMS_E_ARGUMENT;
    }
    if (m_wrapper != nullptr) {
        return MMS_E_STATE;
    }
    // The wrapper is already stored while getLinkTable runs; it is taken back below when no path
    // resolves.
    m_wrapper = wrapper;
    LinkTableEntry* table = nullptr;
    std::uint32_t count = 0;
    const HResult r = getLinkTable(&table, &count);
    // Stays a failure until one entry resolves, so a missing table, a count of 0 and a table with
    // no resolvable path end alike. With three entries of which one resolves, the attach succeeds
    // and the other two just carry resolved = false.
    HResult result = MMS_E_NOMEMORY;
    if (hlib_succeeded(r) && table != nullptr && count > 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
            LinkTableEntry& e = table[i];
            e.depth = 0;
            // At most 120 bytes of a path are looked at, so a longer one is cut there. A null path
            // is passed on with length 0.
            const std::uint32_t len = e.path != nullptr ? static_cast<std::uint32_t>(strnlen(e.path, 120)) : 0;
            const HResult rr = wrapper->resolvePath(e.handle, &e.depth, MAX_LEVELS, e.path, len);
            e.resolved = hlib_succeeded(rr);
            if (e.resolved) {
                result = rr;
            }
        }
    }
    if (hlib_failed(result)) {
        m_wrapper = nullptr;
    }
    return result;
}

HResult BasedPlugin::detach()
{
    m_wrapper = nullptr;
    return MMS_OK;
}

namespace {

// Starts a position at element elementIndex of the linked collection.
HResult mmsWrapperBase(ElementPosition* pos, CollectionNode* c, std::uint32_t elementIndex,
                       const MMS_PLUGIN_STRUCT* ctx)
{
    // Without byElement the context stands for a single element, so index 0 is the one index
    // accepted.
    if (!ctx->byElement && elementIndex != 0) {
        return MMS_E_NOTFOUND;
    }
    if (elementIndex >= c->arraySize) {
        return MMS_E_ARGUMENT;
    }
    // Entry 0 of the position is the linked collection itself, and deeper collections follow from
    // entry 1. That is why the level arguments in this code are turned into level + 1.
    initRootPosition(pos, c);
    pos->collectionIndex[0] = elementIndex;
    // The context holds the place of element 0, and the index steps from there. With dataPosition
    // 100, elementSize 12 and index 2 the element starts at 124. The 64-bit cast keeps the product
    // from wrapping at 32 bits.
    pos->collectionData[0] = ctx->dataPosition + std::uint64_t(elementIndex) * c->elementSize;
    pos->collectionFlags[0] = ctx->flagPosition + std::uint64_t(elementIndex) * c->flagsPerElement;
    pos->collectionImportFlags[0] = ctx->importFlagPosition + std::uint64_t(elementIndex) * c->importFlagsPerElement;
    pos->collectionOrdinals[0] = ctx->ordinalPosition + std::uint64_t(elementIndex) * c->ordinalsPerElement;
    pos->extraCount = ctx->ancestorCount;
    // The second condition limits the copy to MAX_LEVELS + 1 ancestor flags, whatever count the
    // context carries.
    for (std::uint32_t i = 0; i < ctx->ancestorCount && i <= MAX_LEVELS; ++i) {
        pos->extraFlags[i] = ctx->ancestorFlags[i];
    }
    return MMS_OK;
}

// The node a handle names below the collection (depth 0: the collection).
HResult mmsWrapperNode(const CollectionNode* c, const std::uint32_t* handle, std::uint32_t depth,
                       const CollectionNode** coll, const ParameterNode** param)
{
    *coll = c;
    *param = nullptr;
    // Depth 0 needs no handle and yields the collection itself, so a null handle is refused just
    // for a greater depth.
    if (depth > MAX_LEVELS || (depth > 0 && handle == nullptr)) {
        return MMS_E_NOTFOUND;
    }
    for (std::uint32_t l = 0; l < depth; ++l) {
        const std::uint32_t pc = (*coll)->parameters.count;
        // A handle number counts the parameters first and the sub-collections after them. With 3
        // parameters and 2 sub-collections, 0 to 2 name parameters, 3 and 4 name sub-collections,
        // and 5 names nothing. A parameter is accepted at the last step alone, since nothing lies
        // below it.
        if (handle[l] < pc && l + 1 == depth) {
            *param = parameterAt(*coll, handle[l]);
            *coll = nullptr;
            return MMS_OK;
        }
        // The first test catches a parameter number with steps still to go. It also has to come
        // first because handle[l] - pc is unsigned and would wrap to a huge number for it.
        if (handle[l] < pc || handle[l] - pc >= (*coll)->subCollections.count) {
            return MMS_E_NOTFOUND;
        }
        *coll = subCollectionAt(*coll, handle[l] - pc);
    }
    return MMS_OK;
}

// The parameter a handle names below the collection; MMS_E_NOTFOUND where it
// names a collection.
HResult mmsWrapperParameter(const CollectionNode* c, const std::uint32_t* handle, std::uint32_t depth,
                            const ParameterNode** param)
{
    const CollectionNode* coll = nullptr;
    const HResult r = mmsWrapperNode(c, handle, depth, &coll, param);
    if (hlib_failed(r)) {
        return r;
    }
    return *param == nullptr ? MMS_E_NOTFOUND : MMS_OK;
}

// One 32-bit field of the parameter a handle names below the collection;
// the shared body of the wrapper's plain parameter-field getters.
HResult mmsWrapperParameterField(std::uint32_t* out, const CollectionNode* c, const std::uint32_t* handle,
                                 std::uint32_t depth, const MMS_PLUGIN_STRUCT* context,
                                 std::uint32_t ParameterNode::*field)
{
    // A wrapper without a collection is reported as MMS_E_STATE before the arguments are judged;
    // the wrapper methods keep the same order of checks.
    if (c == nullptr) {
        return MMS_E_STATE;
    }
    if (context == nullptr || out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const ParameterNode* p = nullptr;
    const HResult r = mmsWrapperParameter(c, handle, depth, &p);
    if (hlib_failed(r)) {
        return r;
    }
    *out = p->*field;
    return MMS_OK;
}

// The parameter element that ids and indices name below element elementIndex
// of the linked collection.
HResult mmsWrapperLocate(ElementPosition* pos, Root* root, CollectionNode* c, std::uint32_t elementIndex,
                         const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                         const MMS_PLUGIN_STRUCT* ctx)
{
    HResult r = mmsWrapperBase(pos, c, elementIndex, ctx);
    if (hlib_failed(r)) {
        return r;
    }
    // locateFrom continues from the prepared base position down to what ids and indices name.
    r = root->locateFrom(pos, ids, indices, count, MMS_E_ARGUMENT);
    if (hlib_failed(r)) {
        return r;
    }
    // The path may end at a collection, which has no value to read or store, so that counts as not
    // found.
    return pos->parameter == nullptr ? MMS_E_NOTFOUND : MMS_OK;
}

// Moves a wrapper position (collections[0] = the linked collection) to
// element `index` of the collection at change level `level`, with everything
// below it.
HResult mmsMoveToIndex(ElementPosition* pos, std::uint32_t level, std::uint32_t index)
{
    // Level 0 is the first collection below the linked one, hence entry 1. The last valid level is
    // collectionCount - 2.
    const std::uint32_t n = level + 1;
    if (n >= pos->collectionCount || n > MAX_LEVELS) {
        return MMS_E_NOTFOUND;
    }
    const CollectionNode* c = pos->collections[n];
    if (index >= c->arraySize) {
        return MMS_E_ARGUMENT;
    }
    // The distance is signed because the move can go backwards. From index 5 to 2 with elementSize
    // 8 the delta is -3 and data becomes -24 as an unsigned number; adding that modulo 2^64
    // subtracts 24.
    const std::int64_t delta = std::int64_t(index) - std::int64_t(pos->collectionIndex[n]);
    if (delta == 0) {
        return MMS_OK;
    }
    const auto data = static_cast<std::uint64_t>(delta * std::int64_t(c->elementSize));
    const auto flags = static_cast<std::uint64_t>(delta * std::int64_t(c->flagsPerElement));
    const auto importFlags = static_cast<std::uint64_t>(delta * std::int64_t(c->importFlagsPerElement));
    const auto ordinals = static_cast<std::uint64_t>(delta * std::int64_t(c->ordinalsPerElement));
    pos->collectionIndex[n] = index;
    // Entries above n do not depend on this index and stay. Entry n and those below it lie inside
    // the moved element, so they shift by the same amounts while keeping their own indices.
    for (std::uint32_t k = n; k < pos->collectionCount; ++k) {
        pos->collectionData[k] += data;
        pos->collectionFlags[k] += flags;
        pos->collectionImportFlags[k] += importFlags;
        pos->collectionOrdinals[k] += ordinals;
    }
    // The parameter lies inside the moved element too. Its bit number stays, because the distance
    // is a whole number of collection elements.
    pos->dataPosition += data;
    pos->flagPosition += flags;
    pos->ordinal += ordinals;
    return MMS_OK;
}

// The changed element of the link pass as the wrapper of the linked
// collection would locate it: its collections from the linked one down, the
// flags of the collections above as ancestors. Only the levels in use are
// copied.
HResult mmsWrapperChanged(ElementPosition* out, const MMS_PLUGIN_STRUCT* ctx)
{
    if (ctx == nullptr || ctx->changed == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const ElementPosition& from = *ctx->changed;
    const std::uint32_t l = ctx->changedLevel;
    // The changed level must be an entry of the path. This also keeps the subtraction below from
    // wrapping and leaves at least one collection in the result.
    if (l >= from.collectionCount || from.collectionCount > MAX_LEVELS + 1 || from.parameter == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // With 4 collections and changedLevel 1 the result has 3 entries: entry 0 comes from entry 1,
    // entry 2 from entry 3. Offsets are copied unchanged, since they are places in the whole image
    // and not relative to the linked collection.
    out->collectionCount = from.collectionCount - l;
    for (std::uint32_t k = 0; k < out->collectionCount; ++k) {
        out->collections[k] = from.collections[k + l];
        out->collectionFlags[k] = from.collectionFlags[k + l];
        out->collectionImportFlags[k] = from.collectionImportFlags[k + l];
        out->collectionData[k] = from.collectionData[k + l];
        out->collectionOrdinals[k] = from.collectionOrdinals[k + l];
        out->collectionIndex[k] = from.collectionIndex[k + l];
    }
    out->parameter = from.parameter;
    out->parameterIndex = from.parameterIndex;
    out->dataPosition = from.dataPosition;
    out->bit = from.bit;
    out->flagPosition = from.flagPosition;
    out->ordinal = from.ordinal;
    out->extraCount = ctx->ancestorCount;
    for (std::uint32_t i = 0; i < ctx->ancestorCount && i <= MAX_LEVELS; ++i) {
        out->extraFlags[i] = ctx->ancestorFlags[i];
    }
    return MMS_OK;
}

// mmsWrapperChanged followed by mmsMoveToIndex(level, index) in one pass:
// the level is checked first, then each entry is copied with the move
// already added, so that no entry is stored and read back (a wide read of
// entries just stored one by one waits for the stores).
HResult mmsWrapperChangedMoved(ElementPosition* out, const MMS_PLUGIN_STRUCT* ctx, std::uint32_t level,
                               std::uint32_t index)
{
    if (ctx == nullptr || ctx->changed == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const ElementPosition& from = *ctx->changed;
    const std::uint32_t l = ctx->changedLevel;
    if (l >= from.collectionCount || from.collectionCount > MAX_LEVELS + 1 || from.parameter == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const std::uint32_t count = from.collectionCount - l;
    // Here n counts from the linked collection, whereas n + l is the same level in the full path
    // of the changed element. With changedLevel 1 and level 0, n is 1 and the moved collection is
    // entry 2 of that path.
    const std::uint32_t n = level + 1;
    if (n >= count || n > MAX_LEVELS) {
        return MMS_E_NOTFOUND;
    }
    const CollectionNode* moved = from.collections[n + l];
    if (index >= moved->arraySize) {
        return MMS_E_ARGUMENT;
    }
    // The checks are done by now, so a failure leaves out untouched. The distance is signed and
    // wraps when added, as in mmsMoveToIndex.
    const std::int64_t delta = std::int64_t(index) - std::int64_t(from.collectionIndex[n + l]);
    const auto data = static_cast<std::uint64_t>(delta * std::int64_t(moved->elementSize));
    const auto flags = static_cast<std::uint64_t>(delta * std::int64_t(moved->flagsPerElement));
    const auto importFlags = static_cast<std::uint64_t>(delta * std::int64_t(moved->importFlagsPerElement));
    const auto ordinals = static_cast<std::uint64_t>(delta * std::int64_t(moved->ordinalsPerElement));
    out->collectionCount = count;
    for (std::uint32_t k = 0; k < count; ++k) {
        // True for the moved collection and what lies under it; entries above get 0 added, which
        // leaves them as they were.
        const bool below = k >= n;
        out->collections[k] = from.collections[k + l];
        out->collectionFlags[k] = from.collectionFlags[k + l] + (below ? flags : 0);
        out->collectionImportFlags[k] = from.collectionImportFlags[k + l] + (below ? importFlags : 0);
        out->collectionData[k] = from.collectionData[k + l] + (below ? data : 0);
        out->collectionOrdinals[k] = from.collectionOrdinals[k + l] + (below ? ordinals : 0);
        out->collectionIndex[k] = k == n ? index : from.collectionIndex[k + l];
    }
    out->parameter = from.parameter;
    out->parameterIndex = from.parameterIndex;
    out->dataPosition = from.dataPosition + data;
    out->bit = from.bit;
    out->flagPosition = from.flagPosition + flags;
    out->ordinal = from.ordinal + ordinals;
    out->extraCount = ctx->ancestorCount;
    for (std::uint32_t i = 0; i < ctx->ancestorCount && i <= MAX_LEVELS; ++i) {
        out->extraFlags[i] = ctx->ancestorFlags[i];
    }
    return MMS_OK;
}

// The value object of a whole number handed to onChangeLinkedWhole.
HVariant mmsWholeValueObject(std::int64_t value, bool isSigned)
{
    // The low 32 bits decide. The value 4294967295 becomes -1 when signed and stays 4294967295
    // when unsigned.
    return isSigned ? HVariant(static_cast<std::int32_t>(value)) : HVariant(static_cast<std::uint32_t>(value));
}

// Stores value at pos for a link's write: the writer, adjustment, checker,
// flags and order notice of the write under way; a success is added to the
// write's result.
HResult mmsStoreForContext(Root* root, const ElementPosition& pos, const HVariant& value, MMS_PLUGIN_STRUCT* context)
{
    const HResult r = root->storeAt(pos, value, context->writerId, context->adjustFlags, context->setChecker,
                                    context->flagHolder, context->orderNotifier != nullptr, nullptr);
    // Success codes can carry bits, so they are joined with OR and one write with several stores
    // keeps the bits of them all. A failure goes back to the caller and leaves the joined result
    // alone.
    if (hlib_succeeded(r)) {
        context->result |= r;
    }
    return r;
}

// Reads the element at index of level n's array with the other levels as at
// pos: a read needs the parameter and its data place only.
HResult mmsReadAtLevel(Root* root, const ElementPosition& pos, std::uint32_t n, std::uint32_t index, HVariant* value)
{
    // Here n is an entry number in pos itself. Callers add 1 for a position that starts at the
    // linked collection, or changedLevel + 1 for the changed element's full path.
    if (n >= pos.collectionCount || n > MAX_LEVELS) {
        return MMS_E_NOTFOUND;
    }
    const CollectionNode* c = pos.collections[n];
    if (index >= c->arraySize) {
        return MMS_E_ARGUMENT;
    }
    // Flags, ordinals and collection entries are left out, so this position serves for reading; a
    // store needs one that was moved completely.
    ElementPosition at;
    at.parameter = pos.parameter;
    at.bit = pos.bit;
    at.dataPosition = pos.dataPosition +
                      static_cast<std::uint64_t>((std::int64_t(index) - std::int64_t(pos.collectionIndex[n])) *
                                                 std::int64_t(c->elementSize));
    return root->readAt(at, value);
}

// The word HVariant would hold after reading a plain integer element (Int32
// sign-extended, UInt32 zero-extended); false for the other types, which
// take the value-object path.
[[gnu::always_inline]] inline bool mmsPlainWord(const ParameterNode* p, const std::uint8_t* bytes,
                                                std::uint32_t* word)
{
    // The type decides how the bytes widen to 32 bits: an Int8 byte 0xFE becomes 0xFFFFFFFE, a
    // UInt8 byte 0xFE becomes 0x000000FE. Signed and unsigned 32-bit types share a case because
    // the full word needs no extension.
    switch (p->type) {
    case TYPE_INT8:
        *word = static_cast<std::uint32_t>(std::int32_t(static_cast<std::int8_t>(bytes[0])));
        return true;
    case TYPE_INT16: {
        // memcpy is used because an offset in the image need not be aligned for a 16-bit or 32-bit
        // load.
        std::int16_t v;
        std::memcpy(&v, bytes, 2);
        *word = static_cast<std::uint32_t>(std::int32_t(v));
        return true;
    }
    case TYPE_INT32:
    case TYPE_UINT32:
        std::memcpy(word, bytes, 4);
        return true;
    case TYPE_UINT8:
        // A TYPE_UINT8 parameter with another element size is not a single number, so it is left
        // to the value-object path.
        if (p->elementSize != 1) {
            return false;
        }
        *word = bytes[0];
        return true;
    case TYPE_UINT16: {
        std::uint16_t v;
        std::memcpy(&v, bytes, 2);
        *word = v;
        return true;
    }
    default:
        return false;
    }
}

// The data offset of the element at index of level n's array with the other
// levels as at pos.
[[gnu::always_inline]] inline bool mmsOffsetAtLevel(const ElementPosition& pos, std::uint32_t n, std::uint32_t index,
                                                    std::uint64_t* offset, HResult* failure)
{
    if (n >= pos.collectionCount || n > MAX_LEVELS) {
        *failure = MMS_E_NOTFOUND;
        return false;
    }
    const CollectionNode* c = pos.collections[n];
    if (index >= c->arraySize) {
        *failure = MMS_E_ARGUMENT;
        return false;
    }
    // The offset moves by whole elements from where pos stands. At offset 200 with index 4 and
    // elementSize 16, index 1 gives 200 - 48 = 152.
    const std::int64_t delta = std::int64_t(index) - std::int64_t(pos.collectionIndex[n]);
    *offset = pos.dataPosition + static_cast<std::uint64_t>(delta * std::int64_t(c->elementSize));
    return true;
}

// The checks of every call about the changed element: the wrapper attached,
// a place for the answer, and a change handed with its parameter at a level
// of its path. MMS_OK, or the failure to answer.
inline HResult mmsCheckChanged(bool attached, bool hasOut, const MMS_PLUGIN_STRUCT* context)
{
    // The callers work out attached and hasOut beforehand, so this check needs no access to the
    // wrapper or to the type of the output.
    if (!attached) {
        return MMS_E_STATE;
    }
    if (!hasOut || context == nullptr || context->changed == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const ElementPosition& from = *context->changed;
    if (from.parameter == nullptr || context->changedLevel >= from.collectionCount) {
        return MMS_E_ARGUMENT;
    }
    return MMS_OK;
}

// The word of the element at index of the level-th array below the changed
// element's plug-in level, with *plain false where the element is not a
// plain integer (its value then takes the value-object path). MMS_OK, or the
// failure to answer.
[[gnu::always_inline]] inline HResult mmsChangedWord(const Root* root, bool attached, bool hasOut, const MMS_PLUGIN_STRUCT* context,
                              std::uint32_t level, std::uint32_t index, std::uint32_t* word, bool* plain)
{
    const HResult unfit = mmsCheckChanged(attached, hasOut, context);
    if (unfit != MMS_OK) {
        return unfit;
    }
    const ElementPosition& from = *context->changed;
    std::uint64_t offset = 0;
    HResult failure = MMS_OK;
    // The changed element's path starts at the top of its tree, so the plug-in's own level is
    // added before counting down from it.
    if (!mmsOffsetAtLevel(from, context->changedLevel + level + 1, index, &offset, &failure)) {
        return failure;
    }
    *plain = mmsPlainWord(from.parameter, root->dataImage() + offset, word);
    return MMS_OK;
}

}  // namespace

// Finds the data offset for a position that starts at the linked collection, as locate returns it.
// The shared checks sit here so that readLocatedInt and indexedWordOf give the same answers. The
// offset is written on success alone.
inline HResult CollectionWrapper::locatedOffset(std::uint64_t* offset, bool haveOut, const ElementPosition& pos,
                                                std::uint32_t level, std::uint32_t index) const
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    if (!haveOut || pos.parameter == nullptr) {
        return MMS_E_ARGUMENT;
    }
    HResult failure = MMS_OK;
    return mmsOffsetAtLevel(pos, level + 1, index, offset, &failure) ? MMS_OK : failure;
}

// Reads one element as a 32-bit integer without moving pos, so a single located position serves a
// whole array. A plain UInt32 above 2147483647 comes out negative, because its word is kept as it
// is.
HResult CollectionWrapper::readLocatedInt(std::int32_t* value, const ElementPosition& pos, std::uint32_t level,
                                          std::uint32_t index)
{
    std::uint64_t offset = 0;
    const HResult located = locatedOffset(&offset, value != nullptr, pos, level, index);
    if (located != MMS_OK) {
        return located;
    }
    std::uint32_t word = 0;
    if (mmsPlainWord(pos.parameter, m_root->dataImage() + offset, &word)) {
        *value = static_cast<std::int32_t>(word);
        return MMS_OK;
    }
    // Types that are not plain integers are read into a value object and converted by toInt; after
    // a failed read, value stays as it was.
    HVariant v;
    const HResult r = mmsReadAtLevel(m_root, pos, level + 1, index, &v);
    if (hlib_succeeded(r)) {
        *value = v.toInt();
    }
    return r;
}

// Compares the element at index with a value object. For a plain element the 32-bit words count
// and not the signedness, so an Int32 value of -1 equals a UInt32 element holding 0xFFFFFFFF.
// Equal is set on success alone.
HResult CollectionWrapper::changedValueEquals(bool* equal, const HVariant& value, std::uint32_t level,
                                              std::uint32_t index, MMS_PLUGIN_STRUCT* context)
{
    std::uint32_t word = 0;
    bool plain = false;
    const HResult r0 = mmsChangedWord(m_root, m_collection != nullptr && m_root != nullptr, equal != nullptr, context,
                                      level, index, &word, &plain);
    if (r0 != MMS_OK) {
        return r0;
    }
    if (plain) {
        // An integer value object equals only an integer of the same word.
        const HVariant::Type type = value.getType();
        *equal = (type == HVariant::Int32 || type == HVariant::UInt32) &&
                 static_cast<std::uint32_t>(value.toInt()) == word;
        return MMS_OK;
    }
    // mmsChangedWord has checked context and context->changed, so both can be used here without
    // another test.
    HVariant current;
    const HResult r = mmsReadAtLevel(m_root, *context->changed, context->changedLevel + level + 1, index, &current);
    if (hlib_succeeded(r)) {
        *equal = current == value;
    }
    return r;
}

// Stores at the changed element's place with one array index replaced. The whole position is
// moved, not just the data offset, because the store also works with flags and ordinals.
HResult CollectionWrapper::setChangedValueAt(const HVariant& value, std::uint32_t level, std::uint32_t index,
                                             MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    ElementPosition pos;
    HResult r = mmsWrapperChanged(&pos, context);
    if (hlib_succeeded(r)) {
        r = mmsMoveToIndex(&pos, level, index);
    }
    if (hlib_failed(r)) {
        return r;
    }
    return mmsStoreForContext(m_root, pos, value, context);
}

namespace {

// setChangedWholeAt of an attached wrapper with the given writer (inline:
// the partner of every paired write is stored through it).
[[gnu::always_inline]] inline HResult mmsStoreChangedWhole(Root* root, std::int64_t value, bool isSigned, std::uint32_t level, std::uint32_t index,
                             std::uint8_t writer, MMS_PLUGIN_STRUCT* context)
{
    // This path covers elements that are not whole numbers and also missing contexts:
    // mmsWrapperChangedMoved refuses a null context or change, so the code returns before context
    // is used below.
    if (context == nullptr || context->changed == nullptr || !Root::isWholeElement(context->changed->parameter)) {
        ElementPosition pos;
        const HResult r = mmsWrapperChangedMoved(&pos, context, level, index);
        if (hlib_failed(r)) {
            return r;
        }
        // mmsStoreForContext takes the writer from the context, so the given one is put in for
        // this store. The old one goes back whether or not the store succeeds; otherwise later
        // stores of the same write would carry the wrong writer.
        const std::uint8_t own = context->writerId;
        context->writerId = writer;
        const HResult stored = mmsStoreForContext(root, pos, mmsWholeValueObject(value, isSigned), context);
        context->writerId = own;
        return stored;
    }
    // The changed element moved and stored in one step, as a copy of its
    // position from the linked level down moved to index would store it.
    const ElementPosition& from = *context->changed;
    const std::uint32_t l = context->changedLevel;
    if (l >= from.collectionCount || from.collectionCount > MAX_LEVELS + 1) {
        return MMS_E_ARGUMENT;
    }
    // The first test also keeps level + 1 from wrapping. The subtraction cannot wrap, since l was
    // found to be below collectionCount just before.
    if (level >= MAX_LEVELS || level + 1 >= from.collectionCount - l) {
        return MMS_E_NOTFOUND;
    }
    // As storeAt takes the value object: its word, sign- or zero-extended.
    const std::int64_t x = isSigned ? std::int64_t(static_cast<std::int32_t>(value))
                                    : std::int64_t(static_cast<std::uint32_t>(value));
    // The position goes in unmoved; the entry of the linked collection, the entry to move and the
    // new index go in beside it. The writer is passed directly, so the context's own stays
    // untouched on this path.
    const HResult r = root->storeWholeMovedAt(from, l, l + level + 1, index, context->ancestorFlags,
                                              context->ancestorCount, x, writer, context->adjustFlags,
                                              context->setChecker, context->flagHolder,
                                              context->orderNotifier != nullptr);
    // storeWholeMovedAt does not see the context, so its success bits are joined here as
    // mmsStoreForContext does it.
    if (hlib_succeeded(r)) {
        context->result |= r;
    }
    return r;
}

}  // namespace

// Stores a whole number with the context's own writer, the counterpart of setChangedValueAt
// without a value object where the element is a whole number.
HResult CollectionWrapper::setChangedWholeAt(std::int64_t value, bool isSigned, std::uint32_t level,
                                             std::uint32_t index, MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    // For a null context writer 0 is just a filler: the callee rejects such a context before it
    // stores.
    return mmsStoreChangedWhole(m_root, value, isSigned, level, index, context != nullptr ? context->writerId : 0,
                                context);
}

// Tests whether the element already holds the number. For a plain element the low 32 bits are
// compared and isSigned plays no part, so -1 and 4294967295 both match the word 0xFFFFFFFF.
HResult CollectionWrapper::changedWholeEquals(bool* equal, std::int64_t value, bool isSigned, std::uint32_t level,
                                              std::uint32_t index, MMS_PLUGIN_STRUCT* context)
{
    std::uint32_t word = 0;
    bool plain = false;
    const HResult r0 = mmsChangedWord(m_root, m_collection != nullptr && m_root != nullptr, equal != nullptr, context,
                                      level, index, &word, &plain);
    if (r0 != MMS_OK) {
        return r0;
    }
    if (plain) {
        *equal = static_cast<std::uint32_t>(value) == word;
        return MMS_OK;
    }
    // Other types need the value object, and here isSigned decides its type. The call repeats the
    // checks but gives the same answer to them.
    return changedValueEquals(equal, mmsWholeValueObject(value, isSigned), level, index, context);
}

// Keeps a pair of elements equal: the value is stored at otherIndex under otherWriter, then at
// ownIndex under the context's writer unless it is there already. Writes counts the sides that now
// hold the value, stored or found. With value 7 and 7 already at ownIndex, one store is made and
// writes is 2; with 5 there, both are stored.
HResult CollectionWrapper::repeatChangedWholeAt(std::int64_t value, bool isSigned, std::uint32_t level,
                                                std::uint32_t otherIndex, std::uint8_t otherWriter,
                                                std::uint32_t ownIndex, MMS_PLUGIN_STRUCT* context,
                                                std::uint32_t* writes)
{
    if (writes == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *writes = 0;
    // Tested here because changedLevel is read from the context below, before the callees make
    // their own checks.
    if (context == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // The changed element's own word, read first where it is a plain integer
    // at another element than the one written (that store cannot reach it),
    // so that the read does not wait for the store.
    const ElementPosition* from = context->changed;
    const std::uint32_t n = context->changedLevel + level + 1;
    bool readFirst = false;
    std::uint32_t word = 0;
    // These tests guard the direct read. Where one fails, nothing is reported here; the read is
    // skipped and the calls below give the matching failure. level < MAX_LEVELS also rules out a
    // level so large that n would have wrapped.
    if (from != nullptr && m_root != nullptr && m_collection != nullptr && from->parameter != nullptr &&
        level < MAX_LEVELS && n < from->collectionCount && n <= MAX_LEVELS && otherIndex != ownIndex) {
        std::uint64_t offset = 0;
        HResult failure = MMS_OK;
        readFirst = mmsOffsetAtLevel(*from, n, ownIndex, &offset, &failure) &&
                    from->collections[n]->elementSize != 0 &&
                    mmsPlainWord(from->parameter, m_root->dataImage() + offset, &word);
    }
    const HResult other = m_collection == nullptr || m_root == nullptr
                              ? MMS_E_STATE
                              : mmsStoreChangedWhole(m_root, value, isSigned, level, otherIndex, otherWriter, context);
    // A failure on the other side does not stop the own side; it is remembered in kept and
    // returned after that side is done.
    if (!hlib_failed(other)) {
        ++*writes;
    }
    // Success bits of the other store are dropped from the return value, as they have already been
    // joined into context->result.
    const HResult kept = hlib_failed(other) ? other : MMS_OK;
    if (readFirst && word == static_cast<std::uint32_t>(value)) {
        ++*writes;
        return kept;
    }
    // A plain word read first that differs answers as changedWholeEquals
    // would (not held); anything else is asked.
    bool holds = false;
    // Asked after the other store, so where both indices are equal the comparison sees the value
    // just written. A comparison that fails counts as not held, and the store below then reports
    // the reason.
    if (!readFirst && hlib_succeeded(changedWholeEquals(&holds, value, isSigned, level, ownIndex, context)) &&
        holds) {
        ++*writes;
        return kept;
    }
    // The context's own writer applies here, since the other store has put it back or never
    // replaced it.
    const HResult own = setChangedWholeAt(value, isSigned, level, ownIndex, context);
    if (!hlib_failed(own)) {
        ++*writes;
        return kept;
    }
    // A failure of the own store outranks one of the other side, which then shows just in writes
    // being 0 instead of 1.
    return own;
}

// Builds the changed element's position and replaces the first levels array indices below the
// linked collection. Indices {2, 0} move entry 1 to element 2 and entry 2 to element 0; deeper
// levels keep the changed element's indices.
HResult CollectionWrapper::changedMovedTo(ElementPosition* pos, const std::uint32_t* indices, std::uint32_t levels,
                                          MMS_PLUGIN_STRUCT* context) const
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    if (indices == nullptr || levels == 0 || levels > MAX_LEVELS) {
        return MMS_E_ARGUMENT;
    }
    HResult r = mmsWrapperChanged(pos, context);
    // The moves add up because each shifts by the distance at its own level. The loop ends at the
    // first failure, and pos is then moved only in part and not to be used.
    for (std::uint32_t level = 0; level < levels && hlib_succeeded(r); ++level) {
        r = mmsMoveToIndex(pos, level, indices[level]);
    }
    return r;
}

// The form of setChangedValueAt for several array levels at once; nothing is stored unless each
// index fits its array.
HResult CollectionWrapper::setChangedValueAtIndices(const HVariant& value, const std::uint32_t* indices,
                                                    std::uint32_t levels, MMS_PLUGIN_STRUCT* context)
{
    ElementPosition pos;
    HResult r = changedMovedTo(&pos, indices, levels, context);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsStoreForContext(m_root, pos, value, context);
}

// The form of setChangedWholeAt for several array levels, with the writer chosen by the caller. It
// moves a full copy of the position first and then stores it without a value object where the
// element is a whole number.
HResult CollectionWrapper::setChangedWholeAtIndices(std::int64_t value, bool isSigned, const std::uint32_t* indices,
                                                    std::uint32_t levels, std::uint8_t writer,
                                                    MMS_PLUGIN_STRUCT* context)
{
    ElementPosition pos;
    HResult r = changedMovedTo(&pos, indices, levels, context);
    if (hlib_failed(r)) {
        return r;
    }
    // A null context has been refused by changedMovedTo, so it can be used from here on. From this
    // point the code runs through to the restore at the end with no return between.
    const std::uint8_t own = context->writerId;
    context->writerId = writer;
    if (!Root::isWholeElement(pos.parameter)) {
        r = mmsStoreForContext(m_root, pos, mmsWholeValueObject(value, isSigned), context);
    } else {
        // As storeAt takes the value object: its word, sign- or zero-extended.
        const std::int64_t x = isSigned ? std::int64_t(static_cast<std::int32_t>(value))
                                        : std::int64_t(static_cast<std::uint32_t>(value));
        // Stores directly from the number; the success bits are joined by hand because
        // mmsStoreForContext is not involved.
        r = m_root->storeWholeAt(pos, x, writer, context->adjustFlags, context->setChecker, context->flagHolder,
                                 context->orderNotifier != nullptr, nullptr);
        if (hlib_succeeded(r)) {
            context->result |= r;
        }
    }
    context->writerId = own;
    return r;
}

// Reads the partner of the changed element in the array at the given level as a value object,
// whatever its type. The changed position itself is not moved.
HResult CollectionWrapper::getChangedValueAt(HVariant* value, std::uint32_t level, std::uint32_t index,
                                             MMS_PLUGIN_STRUCT* context)
{
    const HResult unfit = mmsCheckChanged(m_collection != nullptr && m_root != nullptr, value != nullptr, context);
    if (unfit != MMS_OK) {
        return unfit;
    }
    const ElementPosition& from = *context->changed;
    const std::uint32_t n = context->changedLevel + level + 1;
    return mmsReadAtLevel(m_root, from, n, index, value);
}

// Gives a position that readLocated, writeLocated, readLocatedInt and indexedWordOf accept, so
// that a loop over an array needs to resolve ids and indices once. It starts at the linked
// collection and includes the context's offsets and ancestor flags.
HResult CollectionWrapper::locate(ElementPosition* pos, std::uint32_t elementIndex, const std::uint32_t* ids,
                                  const std::uint32_t* indices, std::uint32_t count, const MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    if (context == nullptr || pos == nullptr) {
        return MMS_E_ARGUMENT;
    }
    return mmsWrapperLocate(pos, m_root, m_collection, elementIndex, ids, indices, count, context);
}

// Reads at another index of one array level. No copy of pos is made, since a read needs just the
// shifted data offset.
HResult CollectionWrapper::readLocated(HVariant* value, const ElementPosition& pos, std::uint32_t level,
                                       std::uint32_t index)
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    if (value == nullptr || pos.parameter == nullptr) {
        return MMS_E_ARGUMENT;
    }
    return mmsReadAtLevel(m_root, pos, level + 1, index, value);
}

HResult CollectionWrapper::writeLocated(const HVariant& value, const ElementPosition& pos, std::uint32_t level,
                                        std::uint32_t index, MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    if (context == nullptr || pos.parameter == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // Works on a copy so that the caller's position stays usable for the next index. A write needs
    // the flags and ordinals moved as well, which mmsReadAtLevel does not do.
    ElementPosition at = pos;
    HResult r = mmsMoveToIndex(&at, level, index);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsStoreForContext(m_root, at, value, context);
}

// A null root is accepted and leaves m_layoutStamp null too; calls that go through the root then
// answer MMS_E_STATE.
CollectionWrapper::CollectionWrapper(Root* root, CollectionNode* collection)
    : m_root(root),
      m_collection(collection),
      m_layoutStamp(root != nullptr ? root->layoutStampPlace() : nullptr)
{
}

// Describes one array level once, so that element i is found at first + i * stride without going
// through the position again. The description is taken at index 0, and an empty array therefore
// fails with MMS_E_ARGUMENT.
HResult CollectionWrapper::indexedWordOf(IndexedWord* out, const ElementPosition& pos, std::uint32_t level) const
{
    std::uint64_t offset = 0;
    const HResult located = locatedOffset(&offset, out != nullptr, pos, level, 0);
    if (located != MMS_OK) {
        return located;
    }
    // This index was checked by locatedOffset through mmsOffsetAtLevel.
    const CollectionNode* c = pos.collections[level + 1];
    out->parameter = pos.parameter;
    out->base = m_root->dataImage() + offset;
    out->first = offset;
    out->stride = c->elementSize;
    out->count = c->arraySize;
    out->bit = pos.bit;
    // The plain words mmsPlainWord reads.
    out->width = 0;
    out->isSigned = false;
    const ParameterNode* p = pos.parameter;
    switch (p->type) {
    case TYPE_INT8:
        out->width = 1;
        out->isSigned = true;
        break;
    case TYPE_INT16:
        out->width = 2;
        out->isSigned = true;
        break;
    case TYPE_INT32:
    case TYPE_UINT32:
        out->width = 4;
        // isSigned stays false for Int32 as well: a full 32-bit word has no upper bits left to
        // fill.
        break;
    case TYPE_UINT8:
        out->width = p->elementSize == 1 ? 1 : 0;
        break;
    case TYPE_UINT16:
        out->width = 2;
        break;
    default:
        break;
    }
    return MMS_OK;
}

// Reads element index of a described array as a 32-bit integer, with the same two paths as
// readLocatedInt.
HResult CollectionWrapper::readIndexedValue(std::int32_t* value, const IndexedWord& place, std::uint32_t index) const
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    if (value == nullptr || place.parameter == nullptr) {
        return MMS_E_ARGUMENT;
    }
    if (index >= place.count) {
        return MMS_E_ARGUMENT;
    }
    // The address is formed from the offset and the root's present image, not from place.base. The
    // 64-bit product matters for large arrays: index 70000 with stride 70000 is 4900000000, beyond
    // 32 bits.
    const std::uint64_t offset = place.first + std::uint64_t(index) * place.stride;
    std::uint32_t word = 0;
    if (mmsPlainWord(place.parameter, m_root->dataImage() + offset, &word)) {
        *value = static_cast<std::int32_t>(word);
        return MMS_OK;
    }
    // Parameter, bit and data place are what a read needs, so the missing path in this position
    // does no harm.
    ElementPosition at;
    at.parameter = place.parameter;
    at.bit = place.bit;
    at.dataPosition = offset;
    HVariant v;
    const HResult r = m_root->readAt(at, &v);
    if (hlib_succeeded(r)) {
        *value = v.toInt();
    }
    return r;
}

// Locates the element anew on each call and stores it with the writer and settings of the context.
// For many indices of one array, locate with writeLocated avoids the repeated search.
HResult CollectionWrapper::setValue(const HVariant& value, std::uint32_t elementIndex, const std::uint32_t* ids,
                                    const std::uint32_t* indices, std::uint32_t count, MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    if (context == nullptr) {
        return MMS_E_ARGUMENT;
    }
    ElementPosition pos;
    HResult r = mmsWrapperLocate(&pos, m_root, m_collection, elementIndex, ids, indices, count, context);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsStoreForContext(m_root, pos, value, context);
}

// Writes a run of values into the box lower..upper, last index fastest. With lower {0, 1} and
// upper {1, 2} the order is {0,1}, {0,2}, {1,1}, {1,2}.
HResult CollectionWrapper::setValues(const HVariantArray& values, std::uint32_t elementIndex,
                                     const std::uint32_t* ids, const std::uint32_t* lower,
                                     const std::uint32_t* upper, std::uint32_t count, MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr) {
        return MMS_E_STATE;
    }
    if (context == nullptr || lower == nullptr || upper == nullptr || count == 0 || count > MAX_LEVELS) {
        return MMS_E_ARGUMENT;
    }
    std::uint32_t current[MAX_LEVELS];
    std::memcpy(current, lower, count * sizeof(std::uint32_t));
    HResult result = MMS_OK;
    // The shorter of the two ends the loop: six values for a box of four leave two unused, and
    // three values leave the last element unwritten. No values at all give MMS_OK.
    for (std::uint32_t n = 0; n < values.getCount(); ++n) {
        HVariant v;
        if (hlib_failed(values.getAt(&v, n))) {
            return MMS_E_ARGUMENT;
        }
        const HResult r = setValue(v, elementIndex, ids, current, count, context);
        // Elements stored before a failure keep their new values; nothing is rolled back.
        if (hlib_failed(r)) {
            return r;
        }
        result |= r;
        if (nextIndexInRange(current, lower, upper, count) != MMS_OK) {
            break;
        }
    }
    return result;
}

HResult CollectionWrapper::getValue(HVariant* value, std::uint32_t elementIndex, const std::uint32_t* ids,
                                    const std::uint32_t* indices, std::uint32_t count, MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    if (context == nullptr || value == nullptr) {
        return MMS_E_ARGUMENT;
    }
    ElementPosition pos;
    const HResult r = mmsWrapperLocate(&pos, m_root, m_collection, elementIndex, ids, indices, count, context);
    if (hlib_failed(r)) {
        return r;
    }
    return m_root->readAt(pos, value);
}

// The reading counterpart of setValues. The array must already have the wanted size, because its
// count sets how many elements are read; entries beyond the end of the box keep their content.
HResult CollectionWrapper::getValues(HVariantArray* values, std::uint32_t elementIndex, const std::uint32_t* ids,
                                     const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count,
                                     MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr) {
        return MMS_E_STATE;
    }
    if (context == nullptr || values == nullptr || lower == nullptr || upper == nullptr || count == 0 ||
        count > MAX_LEVELS) {
        return MMS_E_ARGUMENT;
    }
    std::uint32_t current[MAX_LEVELS];
    std::memcpy(current, lower, count * sizeof(std::uint32_t));
    for (std::uint32_t n = 0; n < values->getCount(); ++n) {
        HVariant v;
        // Each element is located on its own. After a failure the entries filled so far stay in
        // the array.
        const HResult r = getValue(&v, elementIndex, ids, current, count, context);
        if (hlib_failed(r)) {
            return r;
        }
        if (hlib_failed(values->setAt(n, v))) {
            return MMS_E_ARGUMENT;
        }
        if (nextIndexInRange(current, lower, upper, count) != MMS_OK) {
            break;
        }
    }
    return MMS_OK;
}

// Turns a path relative to the linked collection into a handle for the getters below; attach uses
// it for the link table.
HResult CollectionWrapper::resolvePath(std::uint32_t* handle, std::uint32_t* depth, std::uint32_t maxDepth,
                                       const char* path, std::uint32_t length)
{
    if (m_collection == nullptr || m_root == nullptr) {
        return MMS_E_STATE;
    }
    return m_root->resolveRelative(m_collection, handle, depth, maxDepth, path, length);
}

// Writes the names along a handle into the buffer. The linked collection's own name appears for
// depth 0 alone; a deeper handle starts with the first name below it. After a failure the buffer
// may hold the first part of the text.
HResult CollectionWrapper::buildPathText(char* buffer, std::uint32_t size, const std::uint32_t* handle,
                                         std::uint32_t depth, MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr) {
        return MMS_E_STATE;
    }
    if (context == nullptr || buffer == nullptr || size == 0) {
        return MMS_E_ARGUMENT;
    }
    // appendPathElement relies on a zero-filled buffer and writes no terminator, so this step also
    // ends the text.
    std::memset(buffer, 0, size);
    if (depth == 0) {
        return appendPathElement(buffer, size, m_collection->name, false);
    }
    const CollectionNode* c = m_collection;
    for (std::uint32_t l = 0; l < depth; ++l) {
        const CollectionNode* coll = nullptr;
        const ParameterNode* param = nullptr;
        // Resolves a single step from the current collection, so that each name on the way is seen
        // and not just the last node. A null handle is refused here in the first round.
        const HResult r = mmsWrapperNode(c, handle + l, 1, &coll, &param);
        if (hlib_failed(r)) {
            return r;
        }
        if (hlib_failed(appendPathElement(buffer, size, param != nullptr ? param->name : coll->name, false))) {
            return MMS_E_ARGUMENT;
        }
        // A parameter ends the path. Going on would also pass a null collection to the next step,
        // because coll is null whenever param is set.
        if (param != nullptr && l + 1 != depth) {
            return MMS_E_NOTFOUND;
        }
        c = coll;
    }
    return MMS_OK;
}

// Gives the name of the parameter or collection a handle names; depth 0 gives the linked
// collection's name.
HResult CollectionWrapper::getName(char* out24, const std::uint32_t* handle, std::uint32_t depth,
                                   MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr) {
        return MMS_E_STATE;
    }
    if (context == nullptr || out24 == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const CollectionNode* c = nullptr;
    const ParameterNode* p = nullptr;
    const HResult r = mmsWrapperNode(m_collection, handle, depth, &c, &p);
    if (hlib_failed(r)) {
        return r;
    }
    // The whole field of NAME_SIZE bytes is copied, so out24 needs that much room even for a short
    // name.
    std::memcpy(out24, p != nullptr ? p->name : c->name, NAME_SIZE);
    return MMS_OK;
}

// Works for parameters and collections alike; exactly one of p and c is set after a successful
// mmsWrapperNode.
HResult CollectionWrapper::getArraySize(std::uint32_t* out, const std::uint32_t* handle, std::uint32_t depth,
                                        MMS_PLUGIN_STRUCT* context)
{
    if (m_collection == nullptr) {
        return MMS_E_STATE;
    }
    if (context == nullptr || out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const CollectionNode* c = nullptr;
    const ParameterNode* p = nullptr;
    const HResult r = mmsWrapperNode(m_collection, handle, depth, &c, &p);
    if (hlib_failed(r)) {
        return r;
    }
    *out = p != nullptr ? p->arraySize : c->arraySize;
    return MMS_OK;
}

// Body of the getters for optional parameter attributes, which differ in the attribute bit alone.
// A handle that names a collection gives MMS_E_NOTFOUND. out is not tested here but handed to
// attributeOf as it is.
#define MMS_WRAPPER_ATTRIBUTE(method, bit)                                                                         \
    HResult CollectionWrapper::method(HVariant* out, const std::uint32_t* handle, std::uint32_t depth,             \
                                      MMS_PLUGIN_STRUCT* context)                                                  \
    {                                                                                                              \
        if (m_collection == nullptr || m_root == nullptr) {                                                        \
            return MMS_E_STATE;                                                                                    \
        }                                                                                                          \
        if (context == nullptr) {                                                                                  \
            return MMS_E_ARGUMENT;                                                                                 \
        }                                                                                                          \
        const ParameterNode* p = nullptr;                                                                          \
        const HResult r = mmsWrapperParameter(m_collection, handle, depth, &p);                                    \
        if (hlib_failed(r)) {                                                                                      \
            return r;                                                                                              \
        }                                                                                                          \
        return m_root->attributeOf(out, p, bit);                                                                   \
    }

MMS_WRAPPER_ATTRIBUTE(getPrmDefault, ATTR_DEFAULT)
MMS_WRAPPER_ATTRIBUTE(getPrmNominal, ATTR_NOMINAL)
MMS_WRAPPER_ATTRIBUTE(getPrmMin, ATTR_MIN)
MMS_WRAPPER_ATTRIBUTE(getPrmMax, ATTR_MAX)
MMS_WRAPPER_ATTRIBUTE(getPrmStep, ATTR_STEP)
#undef MMS_WRAPPER_ATTRIBUTE

HResult CollectionWrapper::getPrmScaling(std::uint32_t* out, const std::uint32_t* handle, std::uint32_t depth,
                                         MMS_PLUGIN_STRUCT* context)
{
    // The member pointer selects the field, so the checks and the handle search stay in one place
    // for these getters.
    return mmsWrapperParameterField(out, m_collection, handle, depth, context, &ParameterNode::scaling);
}

HResult CollectionWrapper::getPrmKind(std::uint32_t* out, const std::uint32_t* handle, std::uint32_t depth,
                                      MMS_PLUGIN_STRUCT* context)
{
    return mmsWrapperParameterField(out, m_collection, handle, depth, context, &ParameterNode::kind);
}

}  // namespace MMS
