/*
 * Keeps the tree of collections and parameters that describes one root, works out where each
 * node's data, change flags, import flags and ordinals lie, and answers look-ups on that tree. The
 * state drives the order of calls: define, then the add calls, then finishDefinition, which
 * computes the layout and allocates the storage, then links, then start, after which most queries
 * answer. A node is addressed by one id per level, where parameters are numbered first and
 * sub-collections follow. The path variants turn text into such ids and call the id form. Offsets
 * in a node are relative to one element of its parent, so an absolute position is the sum along
 * the path.
 */
#include "mms_Root.h"

#include "mms_path.h"

#include <atomic>
#include <cstring>
#include <new>

namespace MMS {

namespace {

// Bounds the text that getPathTextSize can measure, terminator included; a longer path makes
// buildPathText fail there.
constexpr std::uint32_t kMmsPathBuffer = 256;

// Running totals shared by the whole recursion. Tags and items are counted in 64 bits so that
// passing the 32-bit limit shows up in mmsFits32 instead of wrapping to a small number.
struct MmsLayoutContext {
    std::uint64_t tag = 0;
    std::uint64_t item = 0;
    std::uint32_t link = 0;
    // The deepest nesting met so far, not the current one. The root alone gives 1.
    std::uint32_t depth = 0;
    std::uint32_t collections = 0;
};

bool mmsFits32(std::uint64_t v)
{
    return v <= 0xFFFFFFFFu;
}

// Lays out one element of c (and, recursively, its sub-collections).
HResult mmsLayoutCollection(CollectionNode* c, MmsLayoutContext& ctx, std::uint32_t level)
{
    if (level + 1 > ctx.depth) {
        ctx.depth = level + 1;
    }
    ++ctx.collections;
    // Slot, item number and tag offset are handed out on entry, before the children get theirs. A
    // collection is thus followed by its parameters and then by its sub-collections with
    // everything in them, one unbroken range that findByItemNumber relies on.
    c->linkSlot = ctx.link++;
    c->itemNumber = static_cast<std::uint32_t>(ctx.item++);
    c->tagOffset = static_cast<std::uint32_t>(ctx.tag);
    ctx.tag += COLLECTION_TAG_SIZE;
    std::uint64_t data = 0;
    // Flag 0 and import flag 0 of an element belong to the collection itself, so the first
    // parameter's flags start at 1. Ordinals count parameter elements only and therefore start at
    // 0.
    std::uint64_t flags = 1;
    std::uint64_t imports = 1;
    std::uint64_t ordinals = 0;
    std::uint32_t bitPos = 0;
    for (std::uint32_t i = 0; i < c->parameters.count; ++i) {
        ParameterNode* p = parameterAt(c, i);
        p->itemNumber = static_cast<std::uint32_t>(ctx.item++);
        p->tagOffset = static_cast<std::uint32_t>(ctx.tag);
        p->tagSize = PARAMETER_TAG_SIZE;
        ctx.tag += PARAMETER_TAG_SIZE;
        // Neighbouring bit parameters share bytes. With data and bitPos at 0, an array of 10 bits
        // advances data to 1 and bitPos to 2; a following array of 3 bits then gets dataOffset 1
        // and firstBit 2, and leaves bitPos at 5.
        if (p->type == TYPE_BIT) {
            p->dataOffset = static_cast<std::uint32_t>(data);
            p->firstBit = static_cast<std::uint8_t>(bitPos);
            const std::uint64_t total = std::uint64_t(bitPos) + p->arraySize;
            data += total / 8;
            bitPos = static_cast<std::uint32_t>(total % 8);
        } else {
            // A value that is not a bit starts on a whole byte, so a partly used byte is closed
            // first. No other alignment is applied: a 4-byte value may begin at any byte offset
            // and has to be read accordingly.
            if (bitPos != 0) {
                ++data;
                bitPos = 0;
            }
            p->dataOffset = static_cast<std::uint32_t>(data);
            p->firstBit = 0;
            data += std::uint64_t(p->elementSize) * p->arraySize;
        }
        p->firstFlag = static_cast<std::uint32_t>(flags);
        flags += p->arraySize;
        p->firstOrdinal = static_cast<std::uint32_t>(ordinals);
        ordinals += p->arraySize;
        // Checked after each parameter, so the totals cast to 32 bits for the next one are known
        // to fit.
        if (!mmsFits32(data) || !mmsFits32(flags) || !mmsFits32(ordinals)) {
            return MMS_E_ARGUMENT;
        }
    }
    // The last bits of the parameter block still occupy a byte, which must be counted before the
    // first sub-collection is placed.
    if (bitPos != 0) {
        ++data;
    }
    for (std::uint32_t i = 0; i < c->subCollections.count; ++i) {
        CollectionNode* s = subCollectionAt(c, i);
        // The child is laid out first because its own element size and flag counts are needed to
        // reserve space for its array. With data at 10, an element size of 6 and 3 elements, the
        // child gets dataOffset 10 and data moves on to 28.
        const HResult r = mmsLayoutCollection(s, ctx, level + 1);
        if (hlib_failed(r)) {
            return r;
        }
        s->dataOffset = static_cast<std::uint32_t>(data);
        data += std::uint64_t(s->elementSize) * s->arraySize;
        s->firstFlag = static_cast<std::uint32_t>(flags);
        flags += std::uint64_t(s->flagsPerElement) * s->arraySize;
        s->firstImportFlag = static_cast<std::uint32_t>(imports);
        imports += std::uint64_t(s->importFlagsPerElement) * s->arraySize;
        s->firstOrdinal = static_cast<std::uint32_t>(ordinals);
        ordinals += std::uint64_t(s->ordinalsPerElement) * s->arraySize;
        if (!mmsFits32(data) || !mmsFits32(flags) || !mmsFits32(imports) || !mmsFits32(ordinals)) {
            return MMS_E_ARGUMENT;
        }
    }
    // These are totals for one element of c. The caller multiplies them by the array size and sets
    // c's own offsets, which this function leaves alone.
    c->elementSize = static_cast<std::uint32_t>(data);
    c->flagsPerElement = static_cast<std::uint32_t>(flags);
    c->importFlagsPerElement = static_cast<std::uint32_t>(imports);
    c->ordinalsPerElement = static_cast<std::uint32_t>(ordinals);
    c->tagSize = static_cast<std::uint32_t>(ctx.tag - c->tagOffset);
    c->itemCount = static_cast<std::uint32_t>(ctx.item - c->itemNumber);
    // The tag and item totals are tested once per collection. A failure discards the whole layout,
    // so numbers truncated before this point are not used.
    if (!mmsFits32(ctx.tag) || !mmsFits32(ctx.item)) {
        return MMS_E_ARGUMENT;
    }
    return MMS_OK;
}

// Writes the tags in the places that mmsLayoutCollection chose, so the layout must have run and
// tags must hold the root's tagSize bytes. The recursion follows the same order: collection, its
// parameters, then each sub-collection.
HResult mmsWriteTagBlock(std::uint8_t* tags, const CollectionNode* c, bool top)
{
    // The collection tag stores the size of its parameter tags and, apart from it, the size of
    // everything below its sub-collections. The second is what remains of tagSize after this tag
    // and the parameter tags are taken off.
    const std::uint32_t pts = PARAMETER_TAG_SIZE * c->parameters.count;
    HResult r = writeCollectionTag(tags + c->tagOffset, c->name, pts, c->tagSize - COLLECTION_TAG_SIZE - pts,
                                   top ? 0 : c->dataOffset, c->elementSize, c->arraySize);
    if (hlib_failed(r)) {
        return r;
    }
    for (std::uint32_t i = 0; i < c->parameters.count; ++i) {
        const ParameterNode* p = parameterAt(c, i);
        r = writeParameterTag(tags + p->tagOffset, p->name, p->elementSize, p->arraySize, p->type);
        if (hlib_failed(r)) {
            return r;
        }
    }
    for (std::uint32_t i = 0; i < c->subCollections.count; ++i) {
        r = mmsWriteTagBlock(tags, subCollectionAt(c, i), false);
        if (hlib_failed(r)) {
            return r;
        }
    }
    return MMS_OK;
}

}  // namespace

// Puts the position on the root's single element. The running offsets start at 0, matching
// layout(), which gives the root offsets of 0; locateFrom then adds one level at a time. A null
// parameter means that the position stands on a collection.
void initRootPosition(ElementPosition* pos, CollectionNode* root)
{
    // Only what is read before it is written: the levels below the root are
    // filled as a path is followed (every write path sets a level before it
    // counts it), so the arrays need no clearing on every access.
    pos->collections[0] = root;
    pos->collectionFlags[0] = 0;
    pos->collectionImportFlags[0] = 0;
    pos->collectionData[0] = 0;
    pos->collectionOrdinals[0] = 0;
    pos->collectionIndex[0] = 0;
    pos->collectionCount = 1;
    pos->parameter = nullptr;
    pos->parameterIndex = 0;
    pos->dataPosition = 0;
    pos->bit = 0;
    pos->flagPosition = 0;
    pos->ordinal = 0;
    pos->extraCount = 0;
}

namespace {

// Layout stamps of every root and field come from one counter, so that a
// place kept for a root that has gone never matches a root made later at
// the same address.
std::atomic<std::uint64_t> g_mmsLayoutStamps{0};

}  // namespace

std::uint64_t newLayoutStamp()
{
    // fetch_add returns the old value, so the first stamp is 1 and 0 can serve as "no stamp".
    // Relaxed order is enough because only uniqueness matters; no other data is published through
    // the counter.
    return g_mmsLayoutStamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Must be called whenever nodes, offsets or storage change, since positions kept under the old
// stamp may point into a layout that is gone. The kept link marks are switched off directly as
// well.
void Root::renewLayoutStamp()
{
    m_layoutStamp = newLayoutStamp();
    for (KeptPositions& kept : m_keptLinkMarks.sets) {
        kept.marking.valid = false;
    }
}

// The three memories are kept as plain pointers. They must outlive the root, because the
// destructor returns storage to them.
Root::Root(SharedMemWrapper* nodeMemory, SharedMemWrapper* dataMemory, SharedMemWrapper* taskMemory)
    : m_nodeMemory(nodeMemory), m_dataMemory(dataMemory), m_taskMemory(taskMemory)
{
    renewLayoutStamp();
}

Root::~Root()
{
    freeStorage();
}

// Gives back what this root owns and merely forgets what m_ownership marks as borrowed. Links go
// first, while the collections their wrappers refer to still exist, and the node pool goes last.
void Root::freeStorage()
{
    renewLayoutStamp();
    dropImportLayout();
    if (m_links != nullptr) {
        if ((m_ownership & OWN_LINKS_BORROWED) == 0) {
            for (std::uint32_t i = 0; i < m_linkSlots; ++i) {
                if (m_links[i] != nullptr) {
                    // The wrapper is fetched before detach because m_links keeps only the plugin:
                    // afterwards there may be no way left to reach it. It is deleted after detach
                    // so that the plugin does not hold a freed object while still attached.
                    CollectionWrapper* wrapper = m_links[i]->getField();
                    (void)m_links[i]->detach();
                    delete wrapper;
                    m_links[i] = nullptr;
                }
            }
            m_nodeMemory->free(m_links);
        }
        m_links = nullptr;
    }
    if (m_data != nullptr && (m_ownership & OWN_DATA_BORROWED) == 0) {
        m_dataMemory->free(m_data);
    }
    m_data = nullptr;
    if (m_writers != nullptr && (m_ownership & OWN_WRITERS_BORROWED) == 0) {
        m_taskMemory->free(m_writers);
    }
    m_writers = nullptr;
    (void)m_tasks.releaseList(m_taskMemory);
    m_tagInfo.releaseTags(m_nodeMemory);
    m_strings.releaseArea(m_nodeMemory);
    // There are three cases. Nodes allocated singly are freed here with the root node; pooled
    // nodes are left to releasePool; for borrowed nodes only the child lists can be ours, and only
    // when OWN_LISTS_OWNED is set.
    if (m_rootNode != nullptr) {
        if ((m_ownership & OWN_NODES_BORROWED) == 0) {
            freeTree(m_nodeMemory, m_rootNode, (m_ownership & OWN_POOLED) == 0);
            if ((m_ownership & OWN_POOLED) == 0) {
                m_nodeMemory->free(m_rootNode);
            }
        } else if (m_ownership & OWN_LISTS_OWNED) {
            freeChildLists(m_nodeMemory, m_rootNode);
        }
        m_rootNode = nullptr;
    }
    // Comes after the tree is walked, because pooled nodes live in this memory and freeTree still
    // reads them.
    m_pool.releasePool(m_nodeMemory);
}

// Prepares the task list, node pool and string area, then creates the root node. It is accepted
// only in state 0, before anything has been defined.
HResult Root::define(const char* functionName, std::uint32_t collections, std::uint32_t parameters,
                     std::uint32_t stringSize)
{
    if (m_state != 0) {
        return MMS_E_STATE;
    }
    renewLayoutStamp();
    HResult r = m_tasks.initList(m_taskMemory);
    if (hlib_failed(r)) {
        return r;
    }
    bool pooled = false;
    r = m_pool.initPool(&pooled, m_nodeMemory, collections, parameters);
    if (hlib_failed(r)) {
        return r;
    }
    // Remembered for freeStorage, which must not free pooled nodes one by one. getNodeMemoryInfo
    // also requires it.
    if (pooled) {
        m_ownership |= OWN_POOLED;
    }
    r = m_strings.createArea(m_nodeMemory, stringSize);
    if (hlib_failed(r)) {
        return r;
    }
    // A name needs at least one character and must be shorter than NAME_SIZE, which leaves room
    // for the terminator.
    const std::uint32_t len = nameLength(functionName);
    if (len == 0 || len >= NAME_SIZE) {
        return MMS_E_ARGUMENT;
    }
    dropImportLayout();  // a new definition: nothing matched before holds
    m_rootNode = m_pool.newCollection(m_nodeMemory, functionName, 1);
    if (m_rootNode == nullptr) {
        return MMS_E_NOMEMORY;
    }
    // Set last, so the add calls keep refusing until a root node exists.
    m_state = ROOT_DEFINING;
    return MMS_OK;
}

HResult Root::getState(std::uint8_t* out) const
{
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *out = m_state;
    return MMS_OK;
}

// Computes the positions of the whole tree and copies the root's totals into members. It allocates
// nothing; finishDefinition sizes its buffers from these totals.
HResult Root::layout()
{
    MmsLayoutContext ctx;
    HResult r = mmsLayoutCollection(m_rootNode, ctx, 0);
    if (hlib_failed(r)) {
        return r;
    }
    // A collection's offsets are normally set by its parent. The root has none, so they are set
    // here.
    m_rootNode->dataOffset = 0;
    m_rootNode->firstFlag = 0;
    m_rootNode->firstImportFlag = 0;
    m_rootNode->firstOrdinal = 0;
    m_depth = ctx.depth;
    // One link slot per collection node, not per array element: a link covers all elements of its
    // collection.
    m_linkSlots = ctx.collections;
    m_dataSize = m_rootNode->elementSize;
    m_flagBits = m_rootNode->flagsPerElement;
    m_importBits = m_rootNode->importFlagsPerElement;
    // There is one writer byte for each change flag, so a flag position also serves as an index
    // into m_writers.
    m_writerCount = m_flagBits;
    return MMS_OK;
}

// The root's tagSize spans the whole tree, so a single block holds all the tags. The hash is taken
// last, once the block is filled.
HResult Root::buildTags()
{
    const std::uint32_t size = m_rootNode->tagSize;
    HResult r = m_tagInfo.allocateTags(m_nodeMemory, size);
    if (hlib_failed(r)) {
        return r;
    }
    r = mmsWriteTagBlock(m_tagInfo.getTags(), m_rootNode, true);
    if (hlib_failed(r)) {
        return r;
    }
    m_tagInfo.updateTagHash();
    return MMS_OK;
}

// Fixes the tree and allocates everything whose size depends on it. A call on a root that is
// already defined succeeds without doing anything, and writeDefaults is ignored then.
HResult Root::finishDefinition(bool writeDefaults)
{
    if (m_state == ROOT_DEFINED) {
        return MMS_OK;
    }
    if (m_state != ROOT_DEFINING) {
        return MMS_E_STATE;
    }
    renewLayoutStamp();
    m_childNames.clear();  // the tree is complete
    if (hlib_failed(layout())) {
        return MMS_E_INTERNAL;
    }
    // Rounded up to whole bytes: 8 flags need 1 byte and 9 flags need 2.
    const std::uint32_t flagBytes = (m_flagBits + 7) / 8;
    const std::uint32_t importBytes = (m_importBits + 7) / 8;
    // A root may have no data at all. Asking for one byte then keeps a null pointer meaning
    // "allocation failed" and nothing else.
    m_data = static_cast<std::uint8_t*>(m_dataMemory->allocate(m_dataSize == 0 ? 1 : m_dataSize));
    m_writers = static_cast<std::uint8_t*>(m_taskMemory->allocate(m_writerCount == 0 ? 1 : m_writerCount));
    m_links = static_cast<ILinkPlugin**>(m_nodeMemory->allocate(sizeof(ILinkPlugin*) * m_linkSlots));
    // The chain stops at the first failure, and the three buffers and the tags are given back
    // together. The state remains ROOT_DEFINING, so the root does not look usable.
    if (m_data == nullptr || m_writers == nullptr || m_links == nullptr ||
        hlib_failed(m_tasks.setBitmapSize(flagBytes)) || hlib_failed(m_tasks.setImportBitmapSize(importBytes)) ||
        hlib_failed(buildTags())) {
        m_dataMemory->free(m_data);
        m_taskMemory->free(m_writers);
        m_nodeMemory->free(m_links);
        m_data = nullptr;
        m_writers = nullptr;
        m_links = nullptr;
        m_tagInfo.releaseTags(m_nodeMemory);
        return MMS_E_INTERNAL;
    }
    // The state changes before the defaults are written. If writing them fails, the root stays
    // defined and the caller still gets the failure; start() depends on this.
    m_state = ROOT_DEFINED;
    if (writeDefaults) {
        return this->writeDefaults(nullptr, 0);
    }
    return MMS_OK;
}

// Brings a root to ROOT_RUNNING, finishing the definition first if that has not been done.
// writeDefaults takes effect only in that case. Starting a running root changes nothing and
// returns MMS_R_FOUND.
HResult Root::start(bool writeDefaults)
{
    if (m_state == ROOT_RUNNING) {
        return MMS_R_FOUND;
    }
    renewLayoutStamp();
    HResult result = MMS_OK;
    if (m_state == ROOT_DEFINING) {
        result = finishDefinition(writeDefaults);
        // A failure whose low byte is 5 does not stop the start, provided the root has reached
        // ROOT_DEFINED; it is returned once the root is running. The caller must therefore look at
        // the state, not just the result, to know whether the start took place.
        if (hlib_failed(result) && (result & 0xFF) != 5) {
            return result;
        }
    }
    if (m_state != ROOT_DEFINED) {
        return MMS_E_STATE;
    }
    m_state = ROOT_RUNNING;
    return result;
}

HResult Root::setOrderNotifier(ISetOrderNotify* target)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    return hlib_failed(m_orderNotifier.setTarget(target)) ? 2 : MMS_OK;
}

// Can be set only during definition, while getFieldName answers only once the root runs. The
// version pair below follows the same rule.
HResult Root::setFieldName(const char* name)
{
    if (m_state != ROOT_DEFINING) {
        return MMS_E_STATE;
    }
    m_tagInfo.setName(name);
    return MMS_OK;
}

HResult Root::getFieldName(char* out24) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    return m_tagInfo.getName(out24);
}

HResult Root::setVersion(const char* version)
{
    if (m_state != ROOT_DEFINING) {
        return MMS_E_STATE;
    }
    m_tagInfo.setVersion(version);
    return MMS_OK;
}

HResult Root::getVersion(char* out12) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    return m_tagInfo.getVersion(out12);
}

HResult Root::addTaskItem(std::uint32_t mask, std::uint32_t key, std::uint32_t ringCount)
{
    return m_tasks.addTaskItem(m_taskMemory, mask, key, ringCount);
}

HResult Root::removeTaskItem(std::uint32_t key)
{
    return m_tasks.removeTaskItem(m_taskMemory, key);
}

// Follows ids down from the root and sets exactly one of coll and param on success. With 2
// parameters and 3 sub-collections, ids 0 and 1 are the parameters and 2 to 4 the sub-collections.
// A count of 0 yields the root. The state is not checked, so callers have to do that.
HResult Root::nodeAt(const std::uint32_t* ids, std::uint32_t count, CollectionNode** coll,
                     ParameterNode** param) const
{
    *coll = nullptr;
    *param = nullptr;
    if (m_rootNode == nullptr) {
        return MMS_E_INTERNAL;
    }
    if (count > MAX_LEVELS || (count > 0 && ids == nullptr)) {
        return MMS_E_NOTFOUND;
    }
    CollectionNode* c = m_rootNode;
    for (std::uint32_t l = 0; l < count; ++l) {
        const std::uint32_t id = ids[l];
        const std::uint32_t pc = c->parameters.count;
        if (id < pc) {
            // A parameter has no children, so it can only be the last level.
            if (l + 1 != count) {
                return MMS_E_NOTFOUND;
            }
            *param = parameterAt(c, id);
            return MMS_OK;
        }
        // id is at least pc at this point, so the unsigned subtraction cannot wrap.
        if (id - pc >= c->subCollections.count) {
            return MMS_E_NOTFOUND;
        }
        c = subCollectionAt(c, id - pc);
    }
    *coll = c;
    return MMS_OK;
}

// Adds to nodeAt a state check and the demand that the ids end on a parameter; a collection is
// answered with MMS_E_NOTFOUND.
HResult Root::parameterNodeAt(const std::uint32_t* ids, std::uint32_t count, ParameterNode** param,
                              std::uint8_t needState) const
{
    if (m_state != needState) {
        return MMS_E_STATE;
    }
    CollectionNode* c = nullptr;
    const HResult r = nodeAt(ids, count, &c, param);
    if (hlib_failed(r)) {
        return r;
    }
    return *param != nullptr ? MMS_OK : MMS_E_NOTFOUND;
}

// Extends pos from the last collection it holds, so pos must first have gone through
// initRootPosition or an earlier call. Ids relative to an inner collection work the same way. An
// index beyond the array returns the caller's indexError. A failure can leave levels already
// added, so pos must not be used again without being set up anew.
HResult Root::locateFrom(ElementPosition* pos, const std::uint32_t* ids, const std::uint32_t* indices,
                         std::uint32_t count, HResult indexError) const
{
    if (count > 0 && ids == nullptr) {
        return MMS_E_NOTFOUND;
    }
    pos->parameter = nullptr;
    for (std::uint32_t l = 0; l < count; ++l) {
        const std::uint32_t k = pos->collectionCount - 1;
        CollectionNode* c = pos->collections[k];
        const std::uint32_t id = ids[l];
        // Without indices, element 0 is taken at every level.
        const std::uint32_t idx = indices != nullptr ? indices[l] : 0;
        const std::uint32_t pc = c->parameters.count;
        if (id < pc) {
            if (l + 1 != count) {
                return MMS_E_NOTFOUND;
            }
            ParameterNode* p = parameterAt(c, id);
            if (idx >= p->arraySize) {
                return indexError;
            }
            pos->parameter = p;
            pos->parameterIndex = idx;
            // Bits are counted from firstBit and may run into later bytes: with firstBit 6 and idx
            // 3, bit is 9, which is byte 1 after dataOffset and bit 1 within it.
            if (p->type == TYPE_BIT) {
                const std::uint32_t bit = p->firstBit + idx;
                pos->dataPosition = pos->collectionData[k] + p->dataOffset + bit / 8;
                pos->bit = bit % 8;
            } else {
                pos->dataPosition = pos->collectionData[k] + p->dataOffset + std::uint64_t(idx) * p->elementSize;
                pos->bit = 0;
            }
            // Flag and ordinal are absolute within the root, because the collection totals at
            // level k already include the levels above.
            pos->flagPosition = pos->collectionFlags[k] + p->firstFlag + idx;
            pos->ordinal = pos->collectionOrdinals[k] + p->firstOrdinal + idx;
            return MMS_OK;
        }
        if (id - pc >= c->subCollections.count) {
            return MMS_E_NOTFOUND;
        }
        // The root occupies entry 0 without using up an id, so the collection arrays need
        // MAX_LEVELS + 1 entries. This check keeps the next one within them.
        if (pos->collectionCount > MAX_LEVELS) {
            return MMS_E_NOTFOUND;
        }
        CollectionNode* s = subCollectionAt(c, id - pc);
        if (idx >= s->arraySize) {
            return indexError;
        }
        // The new level's base is the parent's base plus the child's offset plus whole elements.
        // With a parent at 100, dataOffset 4, idx 2 and elementSize 10, collectionData becomes
        // 124.
        const std::uint32_t n = pos->collectionCount++;
        pos->collections[n] = s;
        pos->collectionIndex[n] = idx;
        pos->collectionData[n] = pos->collectionData[k] + s->dataOffset + std::uint64_t(idx) * s->elementSize;
        pos->collectionFlags[n] = pos->collectionFlags[k] + s->firstFlag + std::uint64_t(idx) * s->flagsPerElement;
        pos->collectionImportFlags[n] =
            pos->collectionImportFlags[k] + s->firstImportFlag + std::uint64_t(idx) * s->importFlagsPerElement;
        pos->collectionOrdinals[n] =
            pos->collectionOrdinals[k] + s->firstOrdinal + std::uint64_t(idx) * s->ordinalsPerElement;
    }
    return MMS_OK;
}

// Common check for adding a child: the root is still being defined, the ids lead to a collection,
// and the name is valid and not yet taken by a parameter or sub-collection of that parent. It adds
// nothing to the tree itself, but may build the name index.
HResult Root::collectionForAdd(const std::uint32_t* ids, std::uint32_t count, CollectionNode** parent,
                               const char* name) const
{
    if (m_state != ROOT_DEFINING) {
        return MMS_E_STATE;
    }
    // One level is kept free for the child, which would otherwise lie deeper than an id list can
    // reach.
    if (count > MAX_LEVELS - 1) {
        return MMS_E_RANGE;
    }
    ParameterNode* p = nullptr;
    const HResult r = nodeAt(ids, count, parent, &p);
    if (hlib_failed(r)) {
        return r;
    }
    if (*parent == nullptr) {
        return MMS_E_NOTFOUND;
    }
    const std::uint32_t len = nameLength(name);
    if (len == 0 || len >= NAME_SIZE) {
        return MMS_E_ARGUMENT;
    }
    // A few children are compared one by one; from kIndexedChildren on, the
    // names are kept in an index while the root is defined, so that each
    // added name is checked in constant time.
    constexpr std::uint32_t kIndexedChildren = 16;
    // The comparison is used only while no index exists and the parent has fewer than 16 children.
    // Once built, the index is always used.
    auto found = m_childNames.find(*parent);
    if (found == m_childNames.end() &&
        (*parent)->parameters.count + (*parent)->subCollections.count < kIndexedChildren) {
        for (std::uint32_t i = 0; i < (*parent)->parameters.count; ++i) {
            if (nameEquals(parameterAt(*parent, i)->name, name, len)) {
                return MMS_E_EXISTS;
            }
        }
        for (std::uint32_t i = 0; i < (*parent)->subCollections.count; ++i) {
            if (nameEquals(subCollectionAt(*parent, i)->name, name, len)) {
                return MMS_E_EXISTS;
            }
        }
        return MMS_OK;
    }
    // Built once per parent from the children present so far. From then on noteChildName has to
    // report additions, or a duplicate would slip through.
    if (found == m_childNames.end()) {
        std::unordered_set<std::string>& names = m_childNames[*parent];
        for (std::uint32_t i = 0; i < (*parent)->parameters.count; ++i) {
            const char* n = parameterAt(*parent, i)->name;
            names.emplace(n, nameLength(n));
        }
        for (std::uint32_t i = 0; i < (*parent)->subCollections.count; ++i) {
            const char* n = subCollectionAt(*parent, i)->name;
            names.emplace(n, nameLength(n));
        }
        found = m_childNames.find(*parent);
    }
    if (found->second.count(std::string(name, len)) != 0) {
        return MMS_E_EXISTS;
    }
    return MMS_OK;
}

// To be called after a child has really been appended. For a parent without an index it does
// nothing, since the names are then read from the nodes.
void Root::noteChildName(const CollectionNode* parent, const char* name)
{
    const auto found = m_childNames.find(parent);
    if (found != m_childNames.end()) {
        found->second.emplace(name, nameLength(name));
    }
}

HResult Root::addCollection(std::uint32_t* outId, const std::uint32_t* ids, std::uint32_t count, const char* name,
                            std::uint32_t arraySize)
{
    CollectionNode* parent = nullptr;
    HResult r = collectionForAdd(ids, count, &parent, name);
    if (hlib_failed(r)) {
        return r;
    }
    if (arraySize < 1 || arraySize > MAX_ARRAY) {
        return MMS_E_ARGUMENT;
    }
    CollectionNode* node = m_pool.newCollection(m_nodeMemory, name, arraySize);
    if (node == nullptr) {
        return MMS_E_NOMEMORY;
    }
    // If the node cannot be appended, it is handed back to the pool. MMS_R_FOUND from takeBackLast
    // means that the node did not come from the pool and has to be freed singly.
    r = appendChild(m_nodeMemory, &parent->subCollections, node);
    if (hlib_failed(r)) {
        if (m_pool.takeBackLast() == MMS_R_FOUND) {
            m_nodeMemory->free(node);
        }
        return r;
    }
    noteChildName(parent, node->name);
    // The id counts the parent's parameters first. It moves up when a parameter is added to the
    // same parent later: with 2 parameters the first sub-collection has id 2, and after a third
    // parameter it has id 3. Ids kept during definition are therefore provisional; parameter ids
    // do not move.
    if (outId != nullptr) {
        *outId = parent->parameters.count + parent->subCollections.count - 1;
    }
    return MMS_OK;
}

// The order is check, store texts, create the node, append it. minimum, maximum, defaultValue,
// step and nominal are gathered into one ParameterValues for the node code.
HResult Root::addParameter(std::uint32_t* outId, const std::uint32_t* ids, std::uint32_t count, const char* name,
                           std::uint32_t arraySize, std::uint32_t type, const HVariant* minimum,
                           const HVariant* maximum, const HVariant* defaultValue, const HVariant* step,
                           const HVariant* nominal, const char* unit, std::uint32_t unitSize, std::uint32_t scaling,
                           std::uint32_t kind)
{
    CollectionNode* parent = nullptr;
    HResult r = collectionForAdd(ids, count, &parent, name);
    if (hlib_failed(r)) {
        return r;
    }
    ParameterValues values;
    values.minimum = minimum;
    values.maximum = maximum;
    values.defaultValue = defaultValue;
    values.step = step;
    values.nominal = nominal;
    // Check the node first so that a refused parameter takes no string space.
    ParameterNode probe;
    r = fillParameterNode(&probe, name, arraySize, type, values, scaling, kind);
    if (hlib_failed(r)) {
        return r;
    }
    std::uint32_t unitOffset = 0;
    std::uint32_t unitLength = 0;
    // A null, zero-sized or empty unit is not stored and leaves unitLength at 0, which getUnit
    // reads as "no unit". Longer units are limited to NAME_SIZE.
    if (unit != nullptr && unitSize > 0 && unit[0] != '\0') {
        if (hlib_failed(m_strings.storeText(&unitOffset, &unitLength, unit, unitSize < NAME_SIZE ? unitSize : NAME_SIZE,
                                            true))) {
            return MMS_E_NOMEMORY;
        }
    }
    std::uint32_t defOffset = 0;
    std::uint32_t nomOffset = 0;
    std::uint8_t textAttributes = 0;
    // A string's default and nominal do not fit the node's 32-bit fields, so the text goes to the
    // string area. probe.maximum, the string's maximum size, limits what is stored. A value that
    // is not a string is left out, and its attribute bit is not set here.
    if (type == TYPE_STRING) {
        std::uint32_t len = 0;
        if (defaultValue != nullptr && defaultValue->getType() == HVariant::String) {
            if (hlib_failed(m_strings.storeText(&defOffset, &len, defaultValue->toString(), probe.maximum, false))) {
                return MMS_E_ARGUMENT;
            }
            textAttributes |= ATTR_DEFAULT;
        }
        if (nominal != nullptr && nominal->getType() == HVariant::String) {
            if (hlib_failed(m_strings.storeText(&nomOffset, &len, nominal->toString(), probe.maximum, false))) {
                return MMS_E_ARGUMENT;
            }
            textAttributes |= ATTR_NOMINAL;
        }
    }
    ParameterNode* node = m_pool.newParameter(m_nodeMemory, name, arraySize, type, values, scaling, kind);
    if (node == nullptr) {
        return MMS_E_NOMEMORY;
    }
    node->unitOffset = unitOffset;
    node->unitLength = unitLength;
    // For strings these two fields hold offsets into the string area instead of values.
    // attributeOf makes the same distinction by type when reading them back.
    if (type == TYPE_STRING) {
        node->defaultValue = defOffset;
        node->nominal = nomOffset;
        node->attributes |= textAttributes;
    }
    r = appendChild(m_nodeMemory, &parent->parameters, node);
    if (hlib_failed(r)) {
        if (m_pool.takeBackLast() == MMS_R_FOUND) {
            m_nodeMemory->free(node);
        }
        return r;
    }
    noteChildName(parent, node->name);
    // Parameters are numbered before sub-collections, so the position in the parameter list is the
    // id.
    if (outId != nullptr) {
        *outId = parent->parameters.count - 1;
    }
    return MMS_OK;
}

// The path names the parent, not the new collection. Resolving does not check the state;
// addCollection does.
HResult Root::addCollectionByPath(std::uint32_t* outId, const char* path, std::uint32_t pathLen, const char* name,
                                  std::uint32_t arraySize)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen);
    if (hlib_failed(r)) {
        return r;
    }
    return addCollection(outId, resolved.ids, resolved.count, name, arraySize);
}

HResult Root::addParameterByPath(std::uint32_t* outId, const char* path, std::uint32_t pathLen, const char* name,
                                 std::uint32_t arraySize, std::uint32_t type, const HVariant* minimum,
                                 const HVariant* maximum, const HVariant* defaultValue, const HVariant* step,
                                 const HVariant* nominal, const char* unit, std::uint32_t unitSize,
                                 std::uint32_t scaling, std::uint32_t kind)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen);
    if (hlib_failed(r)) {
        return r;
    }
    return addParameter(outId, resolved.ids, resolved.count, name, arraySize, type, minimum, maximum, defaultValue,
                        step, nominal, unit, unitSize, scaling, kind);
}

HResult Root::unsupportedA(const std::uint32_t* ids, std::uint32_t count)
{
    if (ids == nullptr && count > 0) {
        return MMS_E_ARGUMENT;
    }
    return m_state == ROOT_DEFINING ? MMS_E_UNSUPPORTED : MMS_E_STATE;
}

HResult Root::unsupportedB(const std::uint32_t* ids, std::uint32_t count)
{
    return unsupportedA(ids, count);
}

// Matches the text one element at a time against the children of the current collection, starting
// at start, and writes one id per level. Null or empty text resolves to start itself, with a count
// of 0. outCount is set only at the end, so after a failure inside the text it reads 0 even if
// some ids were written.
HResult Root::resolveRelative(const CollectionNode* start, std::uint32_t* outIds, std::uint32_t* outCount,
                              std::uint32_t maxCount, const char* text, std::uint32_t textLen) const
{
    if (outIds == nullptr || outCount == nullptr || start == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *outCount = 0;
    const CollectionNode* c = start;
    std::uint32_t pos = 0;
    std::uint32_t levels = 0;
    if (text == nullptr) {
        return MMS_OK;
    }
    while (pos < textLen && text[pos] != '\0') {
        std::uint32_t elementLen = 0;
        std::uint32_t consumed = 0;
        if (hlib_failed(splitPathElement(text + pos, textLen - pos, &elementLen, &consumed))) {
            return MMS_E_NOTFOUND;
        }
        // Empty elements are skipped. At least one character is consumed, so the loop moves on
        // even if the splitter reports 0.
        if (elementLen == 0) {
            pos += consumed == 0 ? 1 : consumed;
            continue;
        }
        // c is null after a parameter, so a further element is refused. The level limits are
        // tested before outIds is written.
        if (c == nullptr || levels >= maxCount || levels >= MAX_LEVELS) {
            return MMS_E_NOTFOUND;
        }
        const char* element = text + pos;
        bool found = false;
        for (std::uint32_t i = 0; i < c->parameters.count; ++i) {
            if (nameEquals(parameterAt(c, i)->name, element, elementLen)) {
                outIds[levels++] = i;
                found = true;
                break;
            }
        }
        if (found) {
            c = nullptr;  // a parameter ends the path
        }
        for (std::uint32_t i = 0; c != nullptr && i < c->subCollections.count && !found; ++i) {
            const CollectionNode* s = subCollectionAt(c, i);
            if (nameEquals(s->name, element, elementLen)) {
                // Sub-collection ids follow the parameter ids, the numbering that nodeAt expects.
                outIds[levels++] = c->parameters.count + i;
                c = s;
                found = true;
            }
        }
        if (!found) {
            return MMS_E_NOTFOUND;
        }
        pos += consumed;
    }
    *outCount = levels;
    return MMS_OK;
}

// A leading root name is optional, but if present it must be this root's name. What follows is
// resolved from the root node. There is no state check, so the method also serves during
// definition.
HResult Root::resolveInternal(std::uint32_t* outIds, std::uint32_t* outCount, std::uint32_t maxCount,
                              const char* text, std::uint32_t textLen) const
{
    if (m_rootNode == nullptr) {
        return MMS_E_INTERNAL;
    }
    const char* rootName = nullptr;
    std::uint32_t rootLen = 0;
    const char* rest = nullptr;
    std::uint32_t restLen = 0;
    if (hlib_failed(splitRootFromPath(text, textLen, &rootName, &rootLen, &rest, &restLen))) {
        return MMS_E_NOTFOUND;
    }
    if (rootName != nullptr && !nameEquals(m_rootNode->name, rootName, rootLen)) {
        return MMS_E_NOTFOUND;
    }
    return resolveRelative(m_rootNode, outIds, outCount, maxCount, rest, restLen);
}

HResult Root::resolveByPath(ResolvedPath* out, const char* path, std::uint32_t pathLen, bool checkDepth,
                            std::uint32_t indexCount) const
{
    const HResult r = resolveInternal(out->ids, &out->count, MAX_LEVELS, path, pathLen);
    if (hlib_failed(r)) {
        return r;
    }
    // Callers that pass one index per level can ask for this check, so that indices is not read
    // beyond its end when the path is deeper than indexCount.
    if (checkDepth && out->count > indexCount) {
        return MMS_E_NOTFOUND;
    }
    return MMS_OK;
}

HResult Root::resolvePath(std::uint32_t* outIds, std::uint32_t* outCount, std::uint32_t maxCount, const char* text,
                          std::uint32_t textLen) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    return resolveInternal(outIds, outCount, maxCount, text, textLen);
}

// The reverse of resolving: looks up the name at each level and appends it. withRoot puts the root
// name in front. If the text does not fit, the call fails, and the buffer may hold a partial path.
HResult Root::buildPathText(char* buffer, std::uint32_t size, const std::uint32_t* ids, std::uint32_t count,
                            bool withRoot) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (buffer == nullptr || size == 0) {
        return MMS_E_ARGUMENT;
    }
    // Clearing first gives an empty string when nothing is appended, as with a count of 0 and no
    // root name.
    std::memset(buffer, 0, size);
    if (count > MAX_LEVELS || (count > 0 && ids == nullptr)) {
        return MMS_E_NOTFOUND;
    }
    if (withRoot && hlib_failed(appendPathElement(buffer, size, m_rootNode->name, true))) {
        return MMS_E_ARGUMENT;
    }
    const CollectionNode* c = m_rootNode;
    for (std::uint32_t l = 0; l < count; ++l) {
        const std::uint32_t pc = c->parameters.count;
        const char* name = nullptr;
        // A parameter is accepted at the last level only; in the middle of a path it falls through
        // to the failure.
        if (ids[l] < pc && l + 1 == count) {
            name = parameterAt(c, ids[l])->name;
        } else if (ids[l] >= pc && ids[l] - pc < c->subCollections.count) {
            c = subCollectionAt(c, ids[l] - pc);
            name = c->name;
        } else {
            return MMS_E_NOTFOUND;
        }
        if (hlib_failed(appendPathElement(buffer, size, name, false))) {
            return MMS_E_ARGUMENT;
        }
    }
    return MMS_OK;
}

HResult Root::getItemNumber(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    CollectionNode* c = nullptr;
    ParameterNode* p = nullptr;
    const HResult r = nodeAt(ids, count, &c, &p);
    if (hlib_failed(r)) {
        return r;
    }
    *out = p != nullptr ? p->itemNumber : c->itemNumber;
    return MMS_OK;
}

// Turns an item number back into ids by using the number ranges set in layout. No index of items
// is needed: one binary search per level finds the sub-collection containing the number.
HResult Root::findByItemNumber(std::uint32_t* outIds, std::uint32_t* outCount, std::uint32_t maxCount,
                               std::uint32_t item) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (outIds == nullptr || outCount == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const CollectionNode* c = m_rootNode;
    std::uint32_t levels = 0;
    while (true) {
        if (item == c->itemNumber) {
            *outCount = levels;
            return MMS_OK;
        }
        if (levels >= maxCount) {
            return MMS_E_NOTFOUND;
        }
        const std::uint32_t pc = c->parameters.count;
        // The parameters take the numbers directly after their collection's own. For a collection
        // with item number 3 and 4 parameters, item 5 is parameter 1.
        if (item > c->itemNumber && item <= c->itemNumber + pc) {
            outIds[levels++] = item - c->itemNumber - 1;
            *outCount = levels;
            return MMS_OK;
        }
        // Binary search over the sub-collections' item ranges.
        std::uint32_t lo = 0;
        std::uint32_t hi = c->subCollections.count;
        const CollectionNode* next = nullptr;
        while (lo < hi) {
            const std::uint32_t mid = (lo + hi) / 2;
            const CollectionNode* s = subCollectionAt(c, mid);
            if (item < s->itemNumber) {
                hi = mid;
            } else if (item >= s->itemNumber + s->itemCount) {
                // The range ends at itemNumber + itemCount, exclusive. Sub-collections are
                // numbered one after another, so the ranges are in order and do not overlap.
                lo = mid + 1;
            } else {
                outIds[levels++] = pc + mid;
                next = s;
                break;
            }
        }
        if (next == nullptr) {
            return MMS_E_NOTHING;
        }
        c = next;
    }
}

// Finds which parameter element has a given ordinal. Unlike an item number, an ordinal tells array
// elements apart, so an index is returned for each level along with the id.
HResult Root::findByOrdinal(std::uint32_t* outIds, std::uint32_t* outIndices, std::uint32_t* outCount,
                            std::uint32_t maxCount, std::uint32_t ordinal) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (outIds == nullptr || outIndices == nullptr || outCount == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // The root has a single element, so its ordinalsPerElement is the number of ordinals in the
    // whole root.
    if (ordinal >= m_rootNode->ordinalsPerElement) {
        return MMS_E_NOTHING;
    }
    const CollectionNode* c = m_rootNode;
    std::uint64_t base = 0;
    std::uint32_t levels = 0;
    while (true) {
        if (levels >= maxCount || levels >= MAX_LEVELS) {
            return MMS_E_NOTFOUND;
        }
        // rel is the ordinal counted from the start of the current collection element, which is
        // how firstOrdinal is stored.
        const std::uint64_t rel = ordinal - base;
        std::uint32_t lo = 0;
        std::uint32_t hi = c->parameters.count;
        while (lo < hi) {
            const std::uint32_t mid = (lo + hi) / 2;
            const ParameterNode* p = parameterAt(c, mid);
            if (rel < p->firstOrdinal) {
                hi = mid;
            } else if (rel >= std::uint64_t(p->firstOrdinal) + p->arraySize) {
                lo = mid + 1;
            } else {
                outIds[levels] = mid;
                outIndices[levels] = static_cast<std::uint32_t>(rel - p->firstOrdinal);
                *outCount = levels + 1;
                return MMS_OK;
            }
        }
        lo = 0;
        hi = c->subCollections.count;
        const CollectionNode* next = nullptr;
        while (lo < hi) {
            const std::uint32_t mid = (lo + hi) / 2;
            const CollectionNode* s = subCollectionAt(c, mid);
            // The space of all array elements together. A collection without parameters has an
            // extent of 0 and is never chosen.
            const std::uint64_t extent = std::uint64_t(s->ordinalsPerElement) * s->arraySize;
            if (rel < s->firstOrdinal) {
                hi = mid;
            } else if (rel >= s->firstOrdinal + extent) {
                lo = mid + 1;
            } else {
                // Example: with firstOrdinal 3, 4 ordinals per element and rel 12, idx is (12 - 3)
                // / 4 = 2. base grows by 3 + 8 = 11, so the search inside that element goes on
                // with rel 1.
                const std::uint64_t idx = s->ordinalsPerElement != 0 ? (rel - s->firstOrdinal) / s->ordinalsPerElement : 0;
                outIds[levels] = c->parameters.count + mid;
                outIndices[levels] = static_cast<std::uint32_t>(idx);
                ++levels;
                base += s->firstOrdinal + idx * s->ordinalsPerElement;
                next = s;
                break;
            }
        }
        if (next == nullptr) {
            return MMS_E_NOTHING;
        }
        c = next;
    }
}

// Gives names in place of ids; outIndices and outCount come straight from findByOrdinal. The
// indices do not appear in the text.
HResult Root::findPathByOrdinal(char* buffer, std::uint32_t size, std::uint32_t* outIndices, std::uint32_t* outCount,
                                std::uint32_t maxCount, std::uint32_t ordinal, bool withRoot) const
{
    std::uint32_t ids[MAX_LEVELS];
    HResult r = findByOrdinal(ids, outIndices, outCount, maxCount, ordinal);
    if (hlib_failed(r)) {
        return r;
    }
    return buildPathText(buffer, size, ids, *outCount, withRoot);
}

HResult Root::advanceDirtyWrite(std::uint32_t key)
{
    return m_tasks.advanceWriteBitmap(key);
}

HResult Root::advanceDirtyRead(std::uint32_t key)
{
    return m_tasks.advanceReadBitmap(key);
}

// Attaches a plugin to a collection, with at most one per collection. This is possible only
// between finishDefinition and start, so a root that is to have links needs finishDefinition
// called explicitly: start alone passes straight through that state.
HResult Root::registerLink(ILinkPlugin* plugin, const std::uint32_t* ids, std::uint32_t count)
{
    if (m_state != ROOT_DEFINED) {
        return MMS_E_STATE;
    }
    if (plugin == nullptr) {
        return MMS_E_ARGUMENT;
    }
    CollectionNode* c = nullptr;
    ParameterNode* p = nullptr;
    HResult r = nodeAt(ids, count, &c, &p);
    if (hlib_failed(r)) {
        return r;
    }
    // Ids that end on a parameter leave c null and are refused, since only collections have a link
    // slot.
    if (c == nullptr || c->linkSlot >= m_linkSlots) {
        return MMS_E_NOTFOUND;
    }
    if (m_links[c->linkSlot] != nullptr) {
        return MMS_E_EXISTS;
    }
    // The wrapper is owned by this root, although only the plugin points to it. unregisterLink and
    // freeStorage get it back through getField.
    auto* wrapper = new (std::nothrow) CollectionWrapper(this, c);
    if (wrapper == nullptr) {
        return MMS_E_NOMEMORY;
    }
    r = plugin->attach(wrapper);
    if (hlib_failed(r)) {
        delete wrapper;
        // A state failure from attach is reported as "exists", other failures as a bad argument.
        // The slot and the count are untouched in both cases.
        return r == MMS_E_STATE ? MMS_E_EXISTS : MMS_E_ARGUMENT;
    }
    m_links[c->linkSlot] = plugin;
    ++m_linkCount;
    return MMS_OK;
}

HResult Root::registerLinkByPath(ILinkPlugin* plugin, const char* path, std::uint32_t pathLen)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen);
    if (hlib_failed(r)) {
        return r;
    }
    return registerLink(plugin, resolved.ids, resolved.count);
}

// Like registering, allowed only before the root runs. Removing a link that is not there succeeds.
HResult Root::unregisterLink(const std::uint32_t* ids, std::uint32_t count)
{
    if (m_state != ROOT_DEFINED) {
        return MMS_E_STATE;
    }
    CollectionNode* c = nullptr;
    ParameterNode* p = nullptr;
    const HResult r = nodeAt(ids, count, &c, &p);
    if (hlib_failed(r)) {
        return r;
    }
    if (c == nullptr) {
        return MMS_E_NOTFOUND;
    }
    ILinkPlugin* plugin = m_links[c->linkSlot];
    if (plugin == nullptr) {
        return MMS_OK;
    }
    // Read before detach, as the plugin holds the only pointer to the wrapper.
    CollectionWrapper* wrapper = plugin->getField();
    (void)plugin->detach();
    delete wrapper;
    m_links[c->linkSlot] = nullptr;
    --m_linkCount;
    return MMS_OK;
}

HResult Root::unregisterLinkByPath(const char* path, std::uint32_t pathLen)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen);
    if (hlib_failed(r)) {
        return r;
    }
    return unregisterLink(resolved.ids, resolved.count);
}

// A collection without a link gives success and a null pointer, so test the pointer as well as the
// result. Once the root runs, links can still be read but not changed.
HResult Root::getLink(ILinkPlugin** out, const std::uint32_t* ids, std::uint32_t count) const
{
    if (m_state != ROOT_DEFINED && m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *out = nullptr;
    CollectionNode* c = nullptr;
    ParameterNode* p = nullptr;
    const HResult r = nodeAt(ids, count, &c, &p);
    if (hlib_failed(r)) {
        return r;
    }
    if (c == nullptr) {
        return MMS_E_NOTFOUND;
    }
    *out = m_links[c->linkSlot];
    return MMS_OK;
}

HResult Root::getLinkByPath(ILinkPlugin** out, const char* path, std::uint32_t pathLen) const
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen);
    if (hlib_failed(r)) {
        return r;
    }
    return getLink(out, resolved.ids, resolved.count);
}

// Looks at the collections along the path, the root included, because a link covers everything
// below its collection. The count is tested first, so roots without links pay almost nothing.
bool Root::pathHasLink(const ElementPosition& pos) const
{
    if (m_linkCount == 0 || m_links == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < pos.collectionCount; ++i) {
        if (m_links[pos.collections[i]->linkSlot] != nullptr) {
            return true;
        }
    }
    return false;
}

// Counts by walking the tag block and not the tree. There is no separator between tags, so each
// step depends on recognising the tag and advancing by exactly its size.
HResult Root::getTagCounts(std::uint32_t* collections, std::uint32_t* parameters) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (collections == nullptr || parameters == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *collections = 0;
    *parameters = 0;
    const std::uint8_t* tags = m_tagInfo.getTags();
    const std::uint32_t size = m_tagInfo.getTagsSize();
    std::uint32_t pos = 0;
    while (pos < size) {
        // The remaining size is compared before a tag is looked at, which keeps the read inside
        // the block. Bytes that are neither kind of tag end the walk with a failure, and the
        // counts so far stay in the outputs.
        if (pos + COLLECTION_TAG_SIZE <= size && collectionTagAt(tags, pos) != nullptr) {
            ++*collections;
            pos += COLLECTION_TAG_SIZE;
        } else if (pos + PARAMETER_TAG_SIZE <= size && parameterTagAt(tags, pos) != nullptr) {
            ++*parameters;
            pos += PARAMETER_TAG_SIZE;
        } else {
            return MMS_E_NOTFOUND;
        }
    }
    return MMS_OK;
}

HResult Root::getDepth(std::uint32_t* out) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *out = m_depth;
    return MMS_OK;
}

HResult Root::getTagHash(char* out36) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    return m_tagInfo.getTagHash(out36);
}

HResult Root::getDataSize(std::uint32_t* out) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *out = m_dataSize;
    return MMS_OK;
}

// Works in any state; the answer reflects the task list as it is at the time of the call.
HResult Root::getNotifyInfo(NotifyInfo* out) const
{
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    out->base = m_tasks.head();
    out->offset = m_tasks.getFirstKeyRecord();
    return MMS_OK;
}

HResult Root::getMaxPathTextSize(std::uint32_t* out, bool withRoot) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *out = m_depth * NAME_SIZE + (withRoot ? NAME_SIZE + 1 : 0);
    return MMS_OK;
}

// Builds the text in a local buffer to measure it. The result includes the terminator, so it can
// be used directly as a buffer size.
HResult Root::getPathTextSize(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count, bool withRoot) const
{
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    char buffer[kMmsPathBuffer];
    const HResult r = buildPathText(buffer, sizeof(buffer), ids, count, withRoot);
    if (hlib_failed(r)) {
        return r;
    }
    *out = static_cast<std::uint32_t>(strnlen(buffer, sizeof(buffer))) + 1;
    return MMS_OK;
}

HResult Root::hasImportFlags(bool* out, std::uint32_t key) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    return m_tasks.hasImportFlags(out, key);
}

HResult Root::markAllDirty(std::uint32_t key)
{
    return m_tasks.markTaskDirty(key);
}

HResult Root::clearAllDirty(std::uint32_t key)
{
    return m_tasks.clearTaskDirty(key);
}

// ---------------------------------------------------------------------------
// Node attributes
// ---------------------------------------------------------------------------

#define MMS_ROOT_BY_PATH(method, OutT)                                                                             \
    HResult Root::method##ByPath(OutT out, const char* path, std::uint32_t pathLen) const                          \
    {                                                                                                              \
        ResolvedPath resolved;                                                                                     \
        const HResult r = resolveByPath(&resolved, path, pathLen);                                                 \
        if (hlib_failed(r)) {                                                                                      \
            return r;                                                                                              \
        }                                                                                                          \
        return method(out, resolved.ids, resolved.count);                                                          \
    }

// A parameter is a valid target and has 0 children.
HResult Root::getChildCount(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    CollectionNode* c = nullptr;
    ParameterNode* p = nullptr;
    const HResult r = nodeAt(ids, count, &c, &p);
    if (hlib_failed(r) || out == nullptr) {
        return hlib_failed(r) ? r : MMS_E_ARGUMENT;
    }
    *out = c != nullptr ? childCount(c) : 0;
    return MMS_OK;
}
// Defines getChildCountByPath: it resolves the path and calls the id form, which checks state and
// output pointer. The later uses of this macro work the same way, so a change to an id form
// carries over to its path form.
MMS_ROOT_BY_PATH(getChildCount, std::uint32_t*)

HResult Root::getName(char* out24, const std::uint32_t* ids, std::uint32_t count) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    CollectionNode* c = nullptr;
    ParameterNode* p = nullptr;
    const HResult r = nodeAt(ids, count, &c, &p);
    if (hlib_failed(r) || out24 == nullptr) {
        return hlib_failed(r) ? r : MMS_E_ARGUMENT;
    }
    // Copies the whole fixed-size name field, so out24 must have room for NAME_SIZE bytes even for
    // a short name.
    std::memcpy(out24, p != nullptr ? p->name : c->name, NAME_SIZE);
    return MMS_OK;
}

HResult Root::getChildName(char* out24, const std::uint32_t* ids, std::uint32_t count, std::uint32_t childId) const
{
    // The child takes one more level, so count must leave room for it in the local array. Whether
    // childId exists is then decided by getName.
    if (count >= MAX_LEVELS) {
        return MMS_E_NOTFOUND;
    }
    std::uint32_t path[MAX_LEVELS];
    for (std::uint32_t i = 0; i < count; ++i) {
        path[i] = ids[i];
    }
    path[count] = childId;
    return getName(out24, path, count + 1);
}

HResult Root::getChildNameByPath(char* out24, const char* path, std::uint32_t pathLen, std::uint32_t childId) const
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen);
    if (hlib_failed(r)) {
        return r;
    }
    return getChildName(out24, resolved.ids, resolved.count, childId);
}

// Defines a getter for a 32-bit value of either kind of node, along with its path form. collExpr
// and paramExpr are written in terms of the local names c and p. Only the one that applies is
// evaluated, because the other pointer is null.
#define MMS_ROOT_NODE_U32(method, collExpr, paramExpr)                                                             \
    HResult Root::method(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const                  \
    {                                                                                                              \
        if (m_state != ROOT_RUNNING) {                                                                             \
            return MMS_E_STATE;                                                                                    \
        }                                                                                                          \
        CollectionNode* c = nullptr;                                                                               \
        ParameterNode* p = nullptr;                                                                                \
        const HResult r = nodeAt(ids, count, &c, &p);                                                              \
        if (hlib_failed(r) || out == nullptr) {                                                                    \
            return hlib_failed(r) ? r : MMS_E_ARGUMENT;                                                            \
        }                                                                                                          \
        *out = p != nullptr ? (paramExpr) : (collExpr);                                                            \
        return MMS_OK;                                                                                             \
    }                                                                                                              \
    MMS_ROOT_BY_PATH(method, std::uint32_t*)

// An element of a parameter takes exactly one ordinal and one flag in the layout, hence the
// constant 1 below. getNodeKind answers 0 for a collection and 1 for a parameter.
MMS_ROOT_NODE_U32(getArraySize, c->arraySize, p->arraySize)
MMS_ROOT_NODE_U32(getNodeKind, 0u, 1u)
MMS_ROOT_NODE_U32(getOrdinalsPerElement, c->ordinalsPerElement, 1u)
MMS_ROOT_NODE_U32(getFlagsPerElement, c->flagsPerElement, 1u)
MMS_ROOT_NODE_U32(getElementSize, c->elementSize, p->elementSize)

#define MMS_ROOT_PARAM_U32(method, expr, stringRefused)                                                            \
    HResult Root::method(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const                  \
    {                                                                                                              \
        ParameterNode* p = nullptr;                                                                                \
        const HResult r = parameterNodeAt(ids, count, &p, ROOT_RUNNING);                                           \
        if (hlib_failed(r) || out == nullptr) {                                                                    \
            return hlib_failed(r) ? r : MMS_E_ARGUMENT;                                                            \
        }                                                                                                          \
        if ((stringRefused) && p->type == TYPE_STRING) {                                                           \
            return MMS_E_ARGUMENT;                                                                                 \
        }                                                                                                          \
        *out = (expr);                                                                                             \
        return MMS_OK;                                                                                             \
    }                                                                                                              \
    MMS_ROOT_BY_PATH(method, std::uint32_t*)

MMS_ROOT_PARAM_U32(getType, p->type, false)
MMS_ROOT_PARAM_U32(getUnitSize, p->unitLength, true)
MMS_ROOT_PARAM_U32(getScaling, p->scaling, false)
MMS_ROOT_PARAM_U32(getKind, p->kind, false)

HResult Root::attributeOf(HVariant* out, const ParameterNode* p, std::uint8_t bit) const
{
    if (out == nullptr || p == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // Cleared before the checks that follow, so an attribute that is not set leaves an empty value
    // and not an old one. getParameterInfo makes use of this.
    out->clear();
    if (p->type == TYPE_STRING) {
        // A string has no minimum or step. Its maximum is the text size limit and is returned
        // without looking at the attribute bits.
        if (bit == ATTR_MIN || bit == ATTR_STEP) {
            return MMS_E_ARGUMENT;
        }
        if (bit == ATTR_MAX) {
            (void)out->setUInt32(p->maximum);
            return MMS_OK;
        }
        if ((p->attributes & bit) == 0) {
            return MMS_E_NOTSET;
        }
        // For strings the field is an offset into the string area, as stored by addParameter.
        const std::uint32_t offset = bit == ATTR_DEFAULT ? p->defaultValue : p->nominal;
        const char* area = m_strings.area();
        if (area == nullptr || offset >= m_strings.capacity()) {
            return MMS_E_INTERNAL;
        }
        // Keeps the read inside the area. With a capacity of 100, offset 90 and a maximum of 20,
        // at most 10 characters are taken.
        const std::uint32_t room = m_strings.capacity() - offset;
        (void)out->setString(area + offset, static_cast<int>(p->maximum < room ? p->maximum : room));
        return MMS_OK;
    }
    if ((p->attributes & bit) == 0) {
        return MMS_E_NOTSET;
    }
    // Numbers are stored as 32 raw bits whatever their type; the type decides below how they are
    // read.
    std::uint32_t raw = 0;
    switch (bit) {
    case ATTR_MIN: raw = p->minimum; break;
    case ATTR_MAX: raw = p->maximum; break;
    case ATTR_DEFAULT: raw = p->defaultValue; break;
    case ATTR_STEP: raw = p->step; break;
    default: raw = p->nominal; break;
    }
    // A real is copied bit by bit, since a conversion would change the value. The signed types go
    // through int32, so raw 0xFFFFFFFF comes out as -1, while for the remaining types it is
    // 4294967295.
    if (p->type == TYPE_REAL) {
        float f;
        std::memcpy(&f, &raw, 4);
        (void)out->setFloat(f);
    } else if (p->type == TYPE_INT8 || p->type == TYPE_INT16 || p->type == TYPE_INT32) {
        (void)out->setInt32(static_cast<std::int32_t>(raw));
    } else {
        (void)out->setUInt32(raw);
    }
    return MMS_OK;
}

// Defines the id and path forms of a getter for one attribute. The null check on out is left to
// attributeOf, after the node has been found.
#define MMS_ROOT_ATTRIBUTE(method, bit)                                                                            \
    HResult Root::method(HVariant* out, const std::uint32_t* ids, std::uint32_t count) const                       \
    {                                                                                                              \
        ParameterNode* p = nullptr;                                                                                \
        const HResult r = parameterNodeAt(ids, count, &p, ROOT_RUNNING);                                           \
        if (hlib_failed(r)) {                                                                                      \
            return r;                                                                                              \
        }                                                                                                          \
        return attributeOf(out, p, bit);                                                                           \
    }                                                                                                              \
    MMS_ROOT_BY_PATH(method, HVariant*)

MMS_ROOT_ATTRIBUTE(getMinimum, ATTR_MIN)
MMS_ROOT_ATTRIBUTE(getMaximum, ATTR_MAX)
MMS_ROOT_ATTRIBUTE(getDefault, ATTR_DEFAULT)
MMS_ROOT_ATTRIBUTE(getStep, ATTR_STEP)
MMS_ROOT_ATTRIBUTE(getNominal, ATTR_NOMINAL)

HResult Root::getUnit(char* out24, const std::uint32_t* ids, std::uint32_t count) const
{
    ParameterNode* p = nullptr;
    const HResult r = parameterNodeAt(ids, count, &p, ROOT_RUNNING);
    if (hlib_failed(r) || out24 == nullptr) {
        return hlib_failed(r) ? r : MMS_E_ARGUMENT;
    }
    // A parameter without a unit gives success and leaves out24 as it was, so the caller should
    // set the buffer beforehand.
    if (p->unitLength == 0 || m_strings.area() == nullptr) {
        return MMS_OK;
    }
    const std::uint32_t n = p->unitLength < NAME_SIZE ? p->unitLength : NAME_SIZE;
    std::memcpy(out24, m_strings.area() + p->unitOffset, n);
    // The last copied byte is overwritten with the terminator, so the result is a proper string
    // even when the stored text fills all n bytes.
    out24[n - 1] = '\0';
    return MMS_OK;
}
MMS_ROOT_BY_PATH(getUnit, char*)

HResult Root::getParameterInfo(ParameterInfo* out, const std::uint32_t* ids, std::uint32_t count) const
{
    // Collects the attributes of one parameter in a single call. The results of attributeOf are
    // ignored on purpose: a missing attribute just leaves its variant empty.
    ParameterNode* p = nullptr;
    const HResult r = parameterNodeAt(ids, count, &p, ROOT_RUNNING);
    if (hlib_failed(r) || out == nullptr) {
        return hlib_failed(r) ? r : MMS_E_ARGUMENT;
    }
    out->type = p->type;
    (void)attributeOf(&out->minimum, p, ATTR_MIN);
    (void)attributeOf(&out->maximum, p, ATTR_MAX);
    (void)attributeOf(&out->defaultValue, p, ATTR_DEFAULT);
    (void)attributeOf(&out->step, p, ATTR_STEP);
    (void)attributeOf(&out->nominal, p, ATTR_NOMINAL);
    if (p->type == TYPE_STRING) {
        out->minimum.clear();
        out->step.clear();
    }
    out->unitSize = p->type == TYPE_STRING ? 0 : p->unitLength;
    std::memset(out->unit, 0, sizeof(out->unit));
    // Only units of 1 to 3 bytes are copied. For a longer one unitSize still tells the length, but
    // unit stays zero and the text has to come from getUnit.
    if (out->unitSize >= 1 && out->unitSize <= 3 && m_strings.area() != nullptr) {
        std::memcpy(out->unit, m_strings.area() + p->unitOffset, out->unitSize);
    }
    out->scaling = p->scaling;
    out->kind = p->kind;
    return MMS_OK;
}
MMS_ROOT_BY_PATH(getParameterInfo, ParameterInfo*)

HResult Root::getNodeMemoryInfo(RootMemoryInfo* out, const std::uint32_t* ids, std::uint32_t count) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    // Requires pooled nodes; a root whose nodes were allocated singly is refused here.
    if ((m_ownership & OWN_POOLED) == 0) {
        return MMS_E_ARGUMENT;
    }
    // Only the root can be asked for, with count 0 and null ids.
    if (count != 0 || ids != nullptr) {
        // Descriptors of inner subtrees are not offered by this memory.
        return MMS_E_UNSUPPORTED;
    }
    return getMemoryInfo(out);
}
MMS_ROOT_BY_PATH(getNodeMemoryInfo, RootMemoryInfo*)

#undef MMS_ROOT_ATTRIBUTE
#undef MMS_ROOT_PARAM_U32
#undef MMS_ROOT_NODE_U32
#undef MMS_ROOT_BY_PATH

}  // namespace MMS
