#include "mms_Root.h"

#include "mms_path.h"

#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// Root images of a root (export and import), memory descriptors, copies, and
// roots built over another root's storage.
namespace MMS {

namespace {

struct MmsChangedElement {
    std::uint32_t ids[MAX_LEVELS];
    std::uint32_t indices[MAX_LEVELS];
    std::uint32_t count;
    HVariant previous;
};

struct MmsImportJob {
    ImportLayout* layout = nullptr;
    const std::uint8_t* tags = nullptr;
    std::uint32_t tagSize = 0;
    const std::uint8_t* data = nullptr;
    std::uint64_t dataSize = 0;
    const std::uint8_t* filter = nullptr;
    std::uint8_t writer = 0;
    IDirtyFlagHolder* holder = nullptr;
    bool changed = false;
    bool collect = false;
    std::vector<MmsChangedElement> changedList;
    // Handle of the collection element being imported (below the root).
    std::uint32_t ids[MAX_LEVELS] = {};
    std::uint32_t indices[MAX_LEVELS] = {};
    std::uint32_t depth = 0;
    // The collection element last marked at each level: the enclosing
    // elements of the elements of one array are marked once, not per element.
    std::uint64_t dirtyMarked[MAX_LEVELS + 1];
    std::uint64_t importMarked[MAX_LEVELS + 1];
    // The position of the collection element being imported; importInto
    // is handed this very position and writes only the levels below its
    // own, so a descent copies nothing.
    ElementPosition pos;
    bool notifyOrder = false;  // the root's order notifier has a target
    // Set by a caller that found the element's bytes differing already:
    // importInto need not compare them again.
    bool elementDiffers = false;
    // Dirty flags still to be set. A run long enough goes to the holder at
    // once as a range (whole bytes of each task's bitmap at a time); single
    // positions and shorter runs are handed over in batches: one walk over
    // the tasks per batch instead of one per element. The import hands over
    // what is left before it returns.
    std::uint64_t marks[512];
    std::uint32_t marked = 0;
    // Collection elements whose import flags are still to be set, handed
    // over in batches as the dirty flags are.
    std::uint64_t imports[256];
    std::uint32_t imported = 0;
    // From this length on a run is marked as a range (one masked byte at each
    // end, whole bytes between): below it, setting the run's positions one by
    // one in each bitmap costs about the same (measured over five tasks:
    // ranges win from runs of 8, equal at 4).
    static constexpr std::uint32_t kRangeFrom = 8;

    MmsImportJob()
    {
        for (std::uint32_t l = 0; l <= MAX_LEVELS; ++l) {
            dirtyMarked[l] = ~std::uint64_t{0};
            importMarked[l] = ~std::uint64_t{0};
        }
    }
    // The flags of an import go through these three: markDirty (count
    // consecutive positions from first), markImported (a collection
    // element's import and searcher flags) and takeFlags.
    void markDirty(std::uint64_t first, std::uint32_t count = 1)
    {
        if (holder == nullptr) {
            return;
        }
        if (count == 1) {
            marks[marked++] = first;
            if (marked == sizeof marks / sizeof marks[0]) {
                takeFlags();
            }
            return;
        }
        if (count >= kRangeFrom) {
            (void)holder->setDirtyFlagRange(first, count);
            return;
        }
        while (count > 0) {
            const std::uint32_t room = static_cast<std::uint32_t>(sizeof marks / sizeof marks[0]) - marked;
            const std::uint32_t take = count < room ? count : room;
            for (std::uint32_t i = 0; i < take; ++i) {
                marks[marked + i] = first + i;
            }
            marked += take;
            first += take;
            count -= take;
            if (marked == sizeof marks / sizeof marks[0]) {
                takeFlags();
            }
        }
    }
    void markImported(std::uint64_t position)
    {
        if (holder == nullptr) {
            return;
        }
        imports[imported++] = position;
        if (imported == sizeof imports / sizeof imports[0]) {
            (void)holder->setImportFlags(imports, imported);
            imported = 0;
        }
    }
    void takeFlags()
    {
        if (marked > 0 && holder != nullptr) {
            (void)holder->setDirtyFlags(marks, marked);
        }
        marked = 0;
        if (imported > 0 && holder != nullptr) {
            (void)holder->setImportFlags(imports, imported);
        }
        imported = 0;
    }
};

// Equal bytes; the usual element sizes compared in place.
[[gnu::always_inline]] inline bool mmsSameBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t size)
{
    switch (size) {
        case 1:
            return a[0] == b[0];
        case 2:
            return a[0] == b[0] && a[1] == b[1];
        case 4: {
            std::uint32_t x = 0;
            std::uint32_t y = 0;
            std::memcpy(&x, a, 4);
            std::memcpy(&y, b, 4);
            return x == y;
        }
        default:
            break;
    }
    if (size > 64) {
        return std::memcmp(a, b, size) == 0;
    }
    if (size < 8) {
        // 3, 5, 6 or 7 bytes (0 is equal): two loads of 2 or 4 bytes that
        // overlap in the middle.
        if (size < 4) {
            return size == 0 || (a[0] == b[0] && a[size - 2] == b[size - 2] && a[size - 1] == b[size - 1]);
        }
        std::uint32_t x0 = 0;
        std::uint32_t y0 = 0;
        std::uint32_t x1 = 0;
        std::uint32_t y1 = 0;
        std::memcpy(&x0, a, 4);
        std::memcpy(&y0, b, 4);
        std::memcpy(&x1, a + size - 4, 4);
        std::memcpy(&y1, b + size - 4, 4);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    // Short ranges (most collection elements and parameter arrays) word by
    // word, without a call; the last word ends with the range (it may
    // overlap the one before).
    std::uint64_t diff = 0;
    std::uint32_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        diff |= x ^ y;
    }
    if (i < size) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + size - 8, 8);
        std::memcpy(&y, b + size - 8, 8);
        diff |= x ^ y;
    }
    return diff == 0;
}

// Equal bits [first, first + count) of a and b, at the same bit places in
// both (bit i is 1 << (i % 8) of byte i / 8).
bool mmsSameBits(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t first, std::uint32_t count)
{
    a += first / 8;
    b += first / 8;
    const std::uint32_t lo = first % 8;
    const std::uint32_t end = lo + count;  // bit places from a[0]
    for (std::uint32_t i = 0; 8 * i < end; ++i) {
        const std::uint32_t from = i == 0 ? lo : 0;
        const std::uint32_t to = end - 8 * i < 8 ? end - 8 * i : 8;
        const auto mask = static_cast<std::uint8_t>(((1u << to) - 1u) & ~((1u << from) - 1u));
        if (((a[i] ^ b[i]) & mask) != 0) {
            return false;
        }
    }
    return true;
}

bool mmsFiltered(const std::uint8_t* filter, std::uint64_t position, std::uint32_t size, std::uint32_t bit,
                 bool isBit)
{
    if (filter == nullptr) {
        return false;
    }
    if (isBit) {
        return (filter[position] & (1u << bit)) != 0;
    }
    for (std::uint32_t i = 0; i < size; ++i) {
        if (filter[position + i] != 0) {
            return true;
        }
    }
    return false;
}

// Stores the image's word at from over the one at to, whether or not they
// differ (an equal one leaves the same bytes); whether they did.
template <typename Word>
bool mmsTakeWord(std::uint8_t* to, const std::uint8_t* from)
{
    Word now = 0;
    Word next = 0;
    std::memcpy(&now, to, sizeof(Word));
    std::memcpy(&next, from, sizeof(Word));
    std::memcpy(to, &next, sizeof(Word));
    return now != next;
}

}  // namespace

// What an import works out about an image's tag layout against this root:
// for each image collection and the root collection it goes into, where each
// parameter of the image lies, which image parameter each root parameter
// takes (by name) and which image collection each sub-collection takes (by
// name). Kept with the root for the next image of the same tag block, so
// that a synchronisation of an unchanged layout matches nothing again; a
// root whose definition changes drops it with its storage.
struct ImportLayout {
    struct Param {
        std::uint32_t tagOffset;  // of the parameter's tag in the image's tag block
        std::uint64_t position;   // byte offset within the image collection element
        std::uint32_t bit;
    };
    struct Collection {
        std::uint32_t tagOffset = 0;
        const CollectionNode* node = nullptr;
        bool ready = false;
        std::vector<Param> params;
        std::vector<std::int32_t> match;  // per root parameter: index into params, -1 none
        struct Sub {
            std::uint32_t index;      // of the sub-collection in the root collection
            std::uint32_t tagOffset;  // of the image collection it takes
            Collection* child;
        };
        // What the import of one element needs of a matched sub-collection.
        struct SubStep {
            CollectionNode* node;
            Collection* child;
            std::uint32_t index;  // of the sub-collection in the root collection
            std::uint32_t count;  // elements taken: the shorter of the two arrays
            // The node's layout, read here rather than from the node.
            std::uint32_t dataOffset;
            std::uint32_t elementSize;
            std::uint32_t firstFlag;
            std::uint32_t flagsPerElement;
            std::uint32_t firstImportFlag;
            std::uint32_t importFlagsPerElement;
            std::uint32_t firstOrdinal;
            std::uint32_t ordinalsPerElement;
            std::uint32_t imageOffset;  // of the image array within the image element
            std::uint32_t imageElementSize;
            bool sameArray;  // laid out as the root's array: equal bytes, nothing to take
        };
        std::vector<SubStep> subSteps;
        std::vector<Sub> subs;  // matched sub-collections, in the root's order
        // How a matched root parameter takes its image parameter: bytes
        // copied as they stand (same element size), bits compared and
        // copied one by one (both sides bits, no range to keep), or values
        // converted and stored one by one.
        enum class Take : std::uint8_t { Bytes, Bits, Values };
        // What the import of one element needs of a parameter, kept
        // together so that the nodes and tags need not be read again.
        struct Step {
            const ParameterNode* node;
            std::uint32_t index;          // of the parameter in the root collection
            std::uint32_t tagOffset;      // of the image parameter's tag
            std::uint32_t imagePosition;  // within the image element (validated below 4 GiB)
            std::uint32_t dataOffset;     // the root parameter's, within its element
            std::uint32_t elementSize;
            std::uint32_t firstFlag;
            std::uint32_t firstOrdinal;
            std::uint32_t count;  // elements taken: the shorter of the two arrays
            std::uint8_t imageBit;
            std::uint8_t firstBit;
            Take take;
            // One element of 1, 2 or 4 bytes, or one bit, taken as it
            // stands: compared, copied and marked without a branch on
            // whether it differs (about half the elements of a changed
            // collection element do, in no order a branch could learn).
            bool single;
        };
        std::vector<Step> steps;  // matched parameters, in the root's order
        // The image element is laid out as the root's own element (same
        // size; every matched parameter and sub-collection at its own place,
        // taken as bytes or bits): an element whose bytes are equal has
        // nothing to take.
        bool sameElement = false;
        // No matched sub-collection and every step single: an array of
        // such elements is taken in one loop of its parent's import.
        bool singleLeaf = false;
        // The root collection's element size and parameter count, read here
        // rather than from the node.
        std::uint32_t elementSize = 0;
        std::uint32_t parameterCount = 0;
    };
    const CollectionNode* rootNode = nullptr;
    std::vector<std::uint8_t> tags;
    std::uint64_t checkedDataSize = 0;  // the data size the tags passed the image checks with
    // By image tag offset and root collection; std::map keeps the entries
    // where they are, so the children's pointers stay valid.
    std::map<std::pair<std::uint32_t, const CollectionNode*>, Collection> collections;

    Collection* collection(std::uint32_t tagOffset, const CollectionNode* node)
    {
        Collection& c = collections[std::make_pair(tagOffset, node)];
        c.tagOffset = tagOffset;
        c.node = node;
        return &c;
    }
};

ImportLayout* Root::importLayoutFor(const std::uint8_t* tags, std::uint32_t tagSize)
{
    if (m_importLayout == nullptr) {
        m_importLayout = new ImportLayout();
    }
    ImportLayout& layout = *m_importLayout;
    if (layout.rootNode != m_rootNode || layout.tags.size() != tagSize ||
        std::memcmp(layout.tags.data(), tags, tagSize) != 0) {
        layout.collections.clear();
        layout.tags.assign(tags, tags + tagSize);
        layout.rootNode = m_rootNode;
    }
    return &layout;
}

void Root::dropImportLayout()
{
    delete m_importLayout;
    m_importLayout = nullptr;
}

HResult Root::getImageSize(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count, bool wholeArray) const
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
    if (c == nullptr) {
        return MMS_E_NOTFOUND;
    }
    const std::uint64_t size = std::uint64_t(IMAGE_HEADER_SIZE) + c->tagSize +
                               std::uint64_t(c->elementSize) * (wholeArray ? c->arraySize : 1);
    if (size > 0xFFFFFFFFu) {
        return MMS_E_RANGE;
    }
    *out = static_cast<std::uint32_t>(size);
    return MMS_OK;
}

HResult Root::getImageSizeByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen, bool wholeArray) const
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen);
    if (hlib_failed(r)) {
        return r;
    }
    return getImageSize(out, resolved.ids, resolved.count, wholeArray);
}

HResult Root::exportImage(void* buffer, std::uint32_t* outSize, std::uint8_t* outWriter, std::uint32_t bufferSize,
                          const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                          bool wholeArray, bool clearDirty, bool clearImport, std::uint32_t byteOrder,
                          std::uint32_t key)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (buffer == nullptr || bufferSize <= IMAGE_HEADER_SIZE) {
        return MMS_E_ARGUMENT;
    }
    ElementPosition pos;
    initRootPosition(&pos, m_rootNode);
    HResult r = locateFrom(&pos, ids, indices, count, MMS_E_NOTFOUND);
    if (hlib_failed(r)) {
        return r;
    }
    if (pos.parameter != nullptr) {
        return MMS_E_NOTFOUND;
    }
    const std::uint32_t last = pos.collectionCount - 1;
    const CollectionNode* c = pos.collections[last];
    const std::uint32_t idx = pos.collectionIndex[last];
    const std::uint32_t elements = wholeArray ? c->arraySize : 1;
    const std::uint64_t dataStart = pos.collectionData[last] - (wholeArray ? std::uint64_t(idx) * c->elementSize : 0);
    const std::uint64_t dataSize = std::uint64_t(c->elementSize) * elements;
    const std::uint64_t total = std::uint64_t(IMAGE_HEADER_SIZE) + c->tagSize + dataSize;
    if (total > bufferSize) {
        return MMS_E_ARGUMENT;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint8_t* tags = out + IMAGE_HEADER_SIZE;
    std::uint8_t* data = tags + c->tagSize;
    const auto* ownTop = reinterpret_cast<const CollectionTag*>(m_tagInfo.getTags() + c->tagOffset);
    // The root's whole tag block, left as it is below: its identity is the root's.
    const bool ownTags = c->tagOffset == 0 && c->tagSize == m_tagInfo.getTagsSize() && ownTop->dataOffset == 0 &&
                         (wholeArray || ownTop->arraySize == 1);
    std::memcpy(tags, m_tagInfo.getTags() + c->tagOffset, c->tagSize);
    auto* top = reinterpret_cast<CollectionTag*>(tags);
    top->dataOffset = 0;
    if (!wholeArray) {
        top->arraySize = 1;
    }
    std::memcpy(data, m_data + dataStart, static_cast<std::size_t>(dataSize));
    r = convertImageToForeign(tags, c->tagSize, data, static_cast<std::uint32_t>(dataSize), byteOrder);
    if (hlib_failed(r)) {
        return r;
    }
    r = m_tagInfo.writeImageHeader(out, c->tagSize, static_cast<std::uint32_t>(dataSize), byteOrder, ownTags);
    if (hlib_failed(r)) {
        return r;
    }
    if (outWriter != nullptr) {
        *outWriter = m_writers[pos.collectionFlags[last]];
    }
    const std::uint64_t flagStart = pos.collectionFlags[last] - (wholeArray ? std::uint64_t(idx) * c->flagsPerElement : 0);
    if (clearDirty) {
        std::uint8_t* bitmap = m_tasks.getTaskDirtyMem(key);
        if (bitmap != nullptr) {
            (void)setFlagBits(bitmap, flagStart, std::uint64_t(c->flagsPerElement) * elements, false);
            clearAncestors(bitmap, pos, last);
        }
    }
    if (clearImport) {
        const std::uint64_t importStart =
            pos.collectionImportFlags[last] - (wholeArray ? std::uint64_t(idx) * c->importFlagsPerElement : 0);
        const std::uint64_t importCount = std::uint64_t(c->importFlagsPerElement) * elements;
        (void)setFlagBits(m_tasks.getImportFlagMem(key), importStart, importCount, false);
        (void)setFlagBits(m_tasks.getImportSearcherMem(key), importStart, importCount, false);
    }
    if (outSize != nullptr) {
        *outSize = static_cast<std::uint32_t>(total);
    }
    return MMS_OK;
}

HResult Root::exportImageByPath(void* buffer, std::uint32_t* outSize, std::uint8_t* outWriter,
                                std::uint32_t bufferSize, const char* path, std::uint32_t pathLen,
                                const std::uint32_t* indices, std::uint32_t indexCount, bool wholeArray,
                                bool clearDirty, bool clearImport, std::uint32_t byteOrder, std::uint32_t key)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen, indices != nullptr, indexCount);
    if (hlib_failed(r)) {
        return r;
    }
    return exportImage(buffer, outSize, outWriter, bufferSize, resolved.ids, indices, resolved.count, wholeArray,
                       clearDirty, clearImport, byteOrder, key);
}

// Works out, once per layout, the image parameters and sub-collections that
// the root collection's parameters and sub-collections take (by name).
void Root::prepareImportMatches(void* jobPtr, void* collectionPtr) const
{
    auto* job = static_cast<MmsImportJob*>(jobPtr);
    auto* m = static_cast<ImportLayout::Collection*>(collectionPtr);
    const CollectionNode* c = m->node;
    const auto* col = reinterpret_cast<const CollectionTag*>(job->tags + m->tagOffset);
    const std::uint32_t paramEnd = m->tagOffset + COLLECTION_TAG_SIZE + col->parameterTagSize;
    // Parameter positions inside one element of the image collection.
    m->params.clear();
    m->params.reserve(col->parameterTagSize / PARAMETER_TAG_SIZE);
    std::uint64_t pos = 0;
    std::uint32_t bitPos = 0;
    for (std::uint32_t t = m->tagOffset + COLLECTION_TAG_SIZE; t < paramEnd; t += PARAMETER_TAG_SIZE) {
        const auto* pt = reinterpret_cast<const ParameterTag*>(job->tags + t);
        if (pt->elementSize == 0) {
            m->params.push_back(ImportLayout::Param{t, pos, bitPos});
            const std::uint32_t total = bitPos + pt->arraySize;
            pos += total / 8;
            bitPos = total % 8;
            continue;
        }
        if (bitPos != 0) {
            ++pos;
            bitPos = 0;
        }
        m->params.push_back(ImportLayout::Param{t, pos, 0});
        pos += std::uint64_t(pt->elementSize) * pt->arraySize;
    }
    // The first image parameter of each name; a stored name without its end
    // inside the name field matches nothing.
    std::unordered_map<std::string, std::int32_t> byName;
    byName.reserve(m->params.size());
    for (std::size_t k = 0; k < m->params.size(); ++k) {
        const char* stored = reinterpret_cast<const ParameterTag*>(job->tags + m->params[k].tagOffset)->name;
        const std::uint32_t n = nameLength(stored);
        if (n < NAME_SIZE) {
            (void)byName.emplace(std::string(stored, n), static_cast<std::int32_t>(k));
        }
    }
    m->match.assign(c->parameters.count, -1);
    for (std::uint32_t i = 0; i < c->parameters.count; ++i) {
        const ParameterNode* p = parameterAt(c, i);
        const std::uint32_t nameLen = nameLength(p->name);
        if (nameLen >= NAME_SIZE) {
            continue;
        }
        const auto found = byName.find(std::string(p->name, nameLen));
        if (found != byName.end()) {
            m->match[i] = found->second;
        }
    }
    // Sub-collections by name: the first image collection of the name.
    m->subs.clear();
    const std::uint32_t end = paramEnd + col->subCollectionTagSize;
    for (std::uint32_t j = 0; j < c->subCollections.count; ++j) {
        const CollectionNode* sub = subCollectionAt(c, j);
        const std::uint32_t nameLen = nameLength(sub->name);
        for (std::uint32_t at = paramEnd; at < end;) {
            const auto* st = reinterpret_cast<const CollectionTag*>(job->tags + at);
            if (nameEquals(st->name, sub->name, nameLen)) {
                m->subs.push_back(ImportLayout::Collection::Sub{j, at, job->layout->collection(at, sub)});
                break;
            }
            at += COLLECTION_TAG_SIZE + st->parameterTagSize + st->subCollectionTagSize;
        }
    }
    using Take = ImportLayout::Collection::Take;
    m->steps.clear();
    bool sameElement = col->elementSize == c->elementSize;
    for (std::uint32_t i = 0; i < c->parameters.count; ++i) {
        if (m->match[i] < 0) {
            continue;
        }
        const ParameterNode* p = parameterAt(c, i);
        const ImportLayout::Param* from = &m->params[static_cast<std::size_t>(m->match[i])];
        const auto* tag = reinterpret_cast<const ParameterTag*>(job->tags + from->tagOffset);
        const bool rootBit = p->type == TYPE_BIT;
        const bool imageBit = tag->elementSize == 0;
        const bool direct = rootBit == imageBit && tag->elementSize == p->elementSize;
        Take take = Take::Values;
        if (direct && !rootBit) {
            take = Take::Bytes;
        } else if (direct && ((p->attributes & ATTR_MIN) == 0 || p->minimum == 0) &&
                   ((p->attributes & ATTR_MAX) == 0 || p->maximum != 0)) {
            take = Take::Bits;  // both values within range: a store keeps the image's bit as it stands
        }
        const std::uint32_t n = p->arraySize < tag->arraySize ? p->arraySize : tag->arraySize;
        const bool single = n == 1 && (take == Take::Bits || (take == Take::Bytes && (p->elementSize == 1 ||
                                                                                     p->elementSize == 2 ||
                                                                                     p->elementSize == 4)));
        m->steps.push_back(ImportLayout::Collection::Step{
            p, i, from->tagOffset, static_cast<std::uint32_t>(from->position), p->dataOffset, p->elementSize,
            p->firstFlag, p->firstOrdinal, n, static_cast<std::uint8_t>(from->bit), p->firstBit, take, single});
        sameElement = sameElement && take != Take::Values && from->position == p->dataOffset &&
                      (!rootBit || from->bit == p->firstBit);
    }
    m->ready = true;
    m->subSteps.clear();
    for (const ImportLayout::Collection::Sub& sub : m->subs) {
        if (!sub.child->ready) {
            prepareImportMatches(job, sub.child);
        }
        CollectionNode* s = subCollectionAt(c, sub.index);
        const auto* st = reinterpret_cast<const CollectionTag*>(job->tags + sub.tagOffset);
        const bool sameArray =
            sub.child->sameElement && st->dataOffset == s->dataOffset && st->elementSize == s->elementSize;
        const std::uint32_t n = s->arraySize < st->arraySize ? s->arraySize : st->arraySize;
        m->subSteps.push_back(ImportLayout::Collection::SubStep{
            s, sub.child, sub.index, n, s->dataOffset, s->elementSize, s->firstFlag, s->flagsPerElement,
            s->firstImportFlag, s->importFlagsPerElement, s->firstOrdinal, s->ordinalsPerElement, st->dataOffset,
            st->elementSize, sameArray});
        sameElement = sameElement && sameArray;
    }
    m->sameElement = sameElement;
    bool allSingle = m->subSteps.empty();
    for (const ImportLayout::Collection::Step& step : m->steps) {
        allSingle = allSingle && step.single;
    }
    m->singleLeaf = allSingle;
    m->elementSize = c->elementSize;
    m->parameterCount = c->parameters.count;
}

HResult Root::importInto(void* jobPtr, void* collectionPtr, std::uint64_t imageBase, const ElementPosition& base)
{
    using Take = ImportLayout::Collection::Take;
    auto* job = static_cast<MmsImportJob*>(jobPtr);
    auto* matches = static_cast<ImportLayout::Collection*>(collectionPtr);
    const std::uint32_t last = base.collectionCount - 1;
    if (!matches->ready) {
        prepareImportMatches(job, matches);
    }
    const std::uint64_t elementData = base.collectionData[last];
    const bool compared = job->elementDiffers;
    job->elementDiffers = false;
    if (!compared && matches->sameElement &&
        mmsSameBytes(m_data + elementData, job->data + imageBase, matches->elementSize)) {
        return MMS_OK;  // equal bytes in the same places: nothing to take, here or below
    }
    const std::uint64_t elementFlags = base.collectionFlags[last];
    const std::uint64_t elementOrdinals = base.collectionOrdinals[last];
    const bool notifyOrder = job->notifyOrder;
    const bool plain = job->filter == nullptr && !job->collect;
    // A single step of the element at elementData (image element at
    // imageElement): the image's element is stored whether it differs or
    // not (an equal one leaves the same bytes); the writer, the dirty mark
    // and the order notice are taken only by one that differed, and an
    // equal one returns at once (most values of an element that changed are
    // the same). True when it differed.
    // The places written through byte pointers are read into locals once:
    // a byte store may alias any member, so members would be read again
    // after every store.
    std::uint8_t* const rootData = m_data;
    std::uint8_t* const writers = m_writers;
    const std::uint8_t* const imageBytes = job->data;
    const std::uint8_t writer = job->writer;
    const auto takeSingle = [this, job, notifyOrder, rootData, writers, imageBytes, writer](
                                const ImportLayout::Collection::Step& step, std::uint64_t elementAt,
                                std::uint64_t imageElement, std::uint64_t flagsAt, std::uint64_t ordinalsAt) {
        std::uint8_t* to = rootData + elementAt + step.dataOffset;
        const std::uint8_t* from = imageBytes + imageElement + step.imagePosition;
        bool differs = false;
        if (step.take == Take::Bits) {
            const auto mask = static_cast<std::uint8_t>(1u << (step.firstBit % 8));
            const auto want = static_cast<std::uint8_t>(((from[step.imageBit / 8] >> (step.imageBit % 8)) & 1u)
                                                        << (step.firstBit % 8));
            std::uint8_t& byte = to[step.firstBit / 8];
            differs = ((byte & mask) ^ want) != 0;
            byte = static_cast<std::uint8_t>((byte & ~mask) | want);
        } else if (step.elementSize == 4) {
            differs = mmsTakeWord<std::uint32_t>(to, from);
        } else if (step.elementSize == 2) {
            differs = mmsTakeWord<std::uint16_t>(to, from);
        } else {
            differs = to[0] != from[0];
            to[0] = from[0];
        }
        if (!differs) {
            return false;
        }
        const std::uint64_t flag = flagsAt + step.firstFlag;
        writers[flag] = writer;
        job->markDirty(flag);
        if (notifyOrder) {
            (void)m_orderNotifier.notify(static_cast<std::uint32_t>(ordinalsAt + step.firstOrdinal));
        }
        job->changed = true;
        return true;
    };
    bool ancestorsWritten = false;  // a value was copied directly: ancestors dirty, writers set
    bool elementChanged = false;    // any value changed: ancestors' import flags set
    for (const ImportLayout::Collection::Step& step : matches->steps) {
        const std::uint32_t n = step.count;
        const std::uint64_t rootStart = elementData + step.dataOffset;
        const std::uint64_t imageStart = imageBase + step.imagePosition;
        if (step.single && plain) {
            const bool differs = takeSingle(step, elementData, imageBase, elementFlags, elementOrdinals);
            ancestorsWritten |= differs;
            elementChanged |= differs;
            continue;
        }
        if (step.take == Take::Bytes && job->filter == nullptr &&
            mmsSameBytes(m_data + rootStart, job->data + imageStart, step.elementSize * n)) {
            continue;  // nothing to take from this parameter
        }
        if (step.take == Take::Bytes && !job->collect) {
            // Same element size and no previous values wanted: the array is
            // taken by runs of changed elements, each copied at once
            // and its flags marked in one batch.
            const std::uint32_t size = step.elementSize;
            const std::uint64_t firstFlag = elementFlags + step.firstFlag;
            const std::uint64_t firstOrdinal = elementOrdinals + step.firstOrdinal;
            if (n == 1 && job->filter == nullptr) {
                // One element, known to differ: no run to look for.
                std::uint8_t* to = m_data + rootStart;
                const std::uint8_t* from = job->data + imageStart;
                for (std::uint32_t b = 0; b < size; ++b) {
                    to[b] = from[b];
                }
                m_writers[firstFlag] = job->writer;
                job->markDirty(firstFlag);
                if (notifyOrder) {
                    (void)m_orderNotifier.notify(static_cast<std::uint32_t>(firstOrdinal));
                }
                ancestorsWritten = true;
                elementChanged = true;
                job->changed = true;
                continue;
            }
            std::uint32_t k = 0;
            while (k < n) {
                const std::uint64_t dataPosition = rootStart + std::uint64_t(k) * size;
                if ((job->filter != nullptr && mmsFiltered(job->filter, dataPosition, size, 0, false)) ||
                    mmsSameBytes(m_data + dataPosition, job->data + imageStart + std::uint64_t(k) * size, size)) {
                    ++k;
                    continue;
                }
                // A run of changed (and unfiltered) elements from k.
                std::uint32_t runEnd = k + 1;
                if (job->filter == nullptr && size == 4) {
                    // The usual 32-bit values without a filter: one load per side.
                    const std::uint8_t* root = m_data + rootStart;
                    const std::uint8_t* from = job->data + imageStart;
                    for (; runEnd < n; ++runEnd) {
                        std::uint32_t x = 0;
                        std::uint32_t y = 0;
                        std::memcpy(&x, root + std::uint64_t(runEnd) * 4, 4);
                        std::memcpy(&y, from + std::uint64_t(runEnd) * 4, 4);
                        if (x == y) {
                            break;
                        }
                    }
                }
                while (runEnd < n) {
                    const std::uint64_t at = rootStart + std::uint64_t(runEnd) * size;
                    if ((job->filter != nullptr && mmsFiltered(job->filter, at, size, 0, false)) ||
                        mmsSameBytes(m_data + at, job->data + imageStart + std::uint64_t(runEnd) * size, size)) {
                        break;
                    }
                    ++runEnd;
                }
                std::memcpy(m_data + dataPosition, job->data + imageStart + std::uint64_t(k) * size,
                            std::size_t(runEnd - k) * size);
                std::memset(m_writers + firstFlag + k, job->writer, runEnd - k);
                job->markDirty(firstFlag + k, runEnd - k);
                if (notifyOrder) {
                    for (std::uint32_t e = k; e < runEnd; ++e) {
                        (void)m_orderNotifier.notify(static_cast<std::uint32_t>(firstOrdinal + e));
                    }
                }
                ancestorsWritten = true;
                elementChanged = true;
                job->changed = true;
                k = runEnd;
            }
            continue;
        }
        if (step.take == Take::Bits && step.firstBit == step.imageBit &&
            mmsSameBits(m_data + rootStart, job->data + imageStart, step.firstBit, n)) {
            continue;  // the same bits in the same places: nothing to take
        }
        if (step.take == Take::Bits && !job->collect) {
            // Bit by bit: a bit that differs (and is not filtered) is set as
            // the image has it, as a store of that bit would.
            const std::uint64_t firstFlag = elementFlags + step.firstFlag;
            const std::uint64_t firstOrdinal = elementOrdinals + step.firstOrdinal;
            for (std::uint32_t k = 0; k < n; ++k) {
                const std::uint32_t rootBitIndex = step.firstBit + k;
                const std::uint32_t imageBitIndex = step.imageBit + k;
                const std::uint64_t at = rootStart + rootBitIndex / 8;
                const auto mask = static_cast<std::uint8_t>(1u << (rootBitIndex % 8));
                const bool want = (job->data[imageStart + imageBitIndex / 8] & (1u << (imageBitIndex % 8))) != 0;
                if (((m_data[at] & mask) != 0) == want || (job->filter != nullptr && (job->filter[at] & mask) != 0)) {
                    continue;
                }
                m_data[at] = static_cast<std::uint8_t>(want ? (m_data[at] | mask) : (m_data[at] & ~mask));
                m_writers[firstFlag + k] = job->writer;
                job->markDirty(firstFlag + k);
                if (notifyOrder) {
                    (void)m_orderNotifier.notify(static_cast<std::uint32_t>(firstOrdinal + k));
                }
                ancestorsWritten = true;
                elementChanged = true;
                job->changed = true;
            }
            continue;
        }
        const ParameterNode* p = step.node;
        const bool rootBit = p->type == TYPE_BIT;
        const auto* tag = reinterpret_cast<const ParameterTag*>(job->tags + step.tagOffset);
        const bool imageBit = tag->elementSize == 0;
        const std::uint32_t imageType = typeFromClass(tag->typeClass, tag->elementSize);
        // One position for the parameter; each element sets its own fields.
        ElementPosition ep = base;
        ep.parameter = const_cast<ParameterNode*>(p);
        for (std::uint32_t k = 0; k < n; ++k) {
            ep.parameterIndex = k;
            if (rootBit) {
                const std::uint32_t bit = p->firstBit + k;
                ep.dataPosition = rootStart + bit / 8;
                ep.bit = bit % 8;
            } else {
                ep.dataPosition = rootStart + std::uint64_t(k) * p->elementSize;
                ep.bit = 0;
            }
            ep.flagPosition = elementFlags + p->firstFlag + k;
            ep.ordinal = elementOrdinals + p->firstOrdinal + k;
            if (mmsFiltered(job->filter, ep.dataPosition, p->elementSize, ep.bit, rootBit)) {
                continue;
            }
            std::uint64_t ipos = imageStart;
            std::uint32_t ibit = 0;
            if (imageBit) {
                const std::uint32_t bit = step.imageBit + k;
                ipos += bit / 8;
                ibit = bit % 8;
            } else {
                ipos += std::uint64_t(k) * tag->elementSize;
            }
            HVariant previous;
            if (job->collect) {
                (void)readAt(ep, &previous);
            }
            bool changed = false;
            if (step.take == Take::Bytes) {
                std::uint8_t* at = m_data + ep.dataPosition;
                if (std::memcmp(at, job->data + ipos, p->elementSize) != 0) {
                    std::memcpy(at, job->data + ipos, p->elementSize);
                    changed = true;
                    ancestorsWritten = true;
                    job->markDirty(ep.flagPosition);
                    (void)m_orderNotifier.notify(static_cast<std::uint32_t>(ep.ordinal));
                    m_writers[ep.flagPosition] = job->writer;
                }
            } else {
                HVariant v;
                if (hlib_failed(readValue(&v, job->data + ipos, ibit, imageType, tag->elementSize))) {
                    continue;
                }
                if (imageBit) {
                    (void)v.setUInt32(v.toInt() != 0 ? 1u : 0u);
                }
                if (p->type == TYPE_STRING && v.getType() == HVariant::String &&
                    std::strlen(v.toString()) > p->elementSize) {
                    HVariant cut;
                    (void)cut.setString(v.toString(), static_cast<int>(p->elementSize));
                    v = cut;
                }
                const HResult r = storeAt(ep, v, job->writer, 0, nullptr, job->holder, true, nullptr);
                changed = hlib_succeeded(r) && (r & MMS_R_CHANGED) != 0;
            }
            if (changed) {
                job->changed = true;
                elementChanged = true;
                if (job->collect && job->depth < MAX_LEVELS) {
                    MmsChangedElement ce;
                    std::memcpy(ce.ids, job->ids, sizeof(ce.ids));
                    std::memcpy(ce.indices, job->indices, sizeof(ce.indices));
                    ce.ids[job->depth] = step.index;
                    ce.indices[job->depth] = k;
                    ce.count = job->depth + 1;
                    ce.previous = previous;
                    job->changedList.push_back(ce);
                }
            }
        }
    }
    // The enclosing collection elements are the same for every parameter of
    // this element (and for its siblings above this level): their flags and
    // writers are set once.
    if (ancestorsWritten) {
        for (std::uint32_t a = 0; a < base.collectionCount; ++a) {
            if (job->dirtyMarked[a] != base.collectionFlags[a]) {
                job->markDirty(base.collectionFlags[a]);
                job->dirtyMarked[a] = base.collectionFlags[a];
            }
            m_writers[base.collectionFlags[a]] = job->writer;
        }
    }
    if (elementChanged && job->holder != nullptr) {
        for (std::uint32_t a = 0; a < base.collectionCount; ++a) {
            if (job->importMarked[a] != base.collectionImportFlags[a]) {
                job->markImported(base.collectionImportFlags[a]);
                job->importMarked[a] = base.collectionImportFlags[a];
            }
        }
    }
    // Sub-collections, element by element: positions stepped from the
    // element's own (as locateFrom works them out).
    if (job->depth >= MAX_LEVELS || base.collectionCount > MAX_LEVELS) {
        return MMS_OK;
    }
    // The descent writes the next level of the job's position (which base
    // is) in place.
    ElementPosition& ep = job->pos;
    const std::uint32_t level = base.collectionCount;
    const std::uint32_t parentId = matches->parameterCount;
    bool simpleChanged = false;  // an element of an array taken in one loop changed
    const auto markAboveSimple = [&]() {
        if (!simpleChanged) {
            return;
        }
        for (std::uint32_t a = 0; a < level; ++a) {
            if (job->dirtyMarked[a] != base.collectionFlags[a]) {
                job->markDirty(base.collectionFlags[a]);
                job->dirtyMarked[a] = base.collectionFlags[a];
            }
            writers[base.collectionFlags[a]] = writer;
            if (job->holder != nullptr && job->importMarked[a] != base.collectionImportFlags[a]) {
                job->markImported(base.collectionImportFlags[a]);
                job->importMarked[a] = base.collectionImportFlags[a];
            }
        }
    };
    for (const ImportLayout::Collection::SubStep& sub : matches->subSteps) {
        const std::uint32_t n = sub.count;
        const std::uint64_t data = elementData + sub.dataOffset;
        const std::uint64_t imageData = imageBase + sub.imageOffset;
        if (sub.sameArray && mmsSameBytes(m_data + data, job->data + imageData, sub.elementSize * n)) {
            continue;  // the whole array is equal
        }
        const std::uint64_t flags = elementFlags + sub.firstFlag;
        const std::uint64_t importFlags = base.collectionImportFlags[last] + sub.firstImportFlag;
        const std::uint64_t ordinals = elementOrdinals + sub.firstOrdinal;
        if (plain && sub.sameArray && sub.child->singleLeaf) {
            // Elements without sub-collections whose every parameter is one
            // element: taken here, as importInto would take each, without a
            // descent. The levels above them (this element and its
            // ancestors) are marked once, after the last sub-collection, as
            // importInto marks the ancestors an element shares with its
            // siblings.
            const ImportLayout::Collection::Step* const steps = sub.child->steps.data();
            const std::size_t stepCount = sub.child->steps.size();
            bool arrayChanged = false;
            for (std::uint32_t e = 0; e < n; ++e) {
                const std::uint64_t imageElement = imageData + std::uint64_t(e) * sub.imageElementSize;
                const std::uint64_t elementAt = data + std::uint64_t(e) * sub.elementSize;
                if (mmsSameBytes(rootData + elementAt, imageBytes + imageElement, sub.elementSize)) {
                    continue;
                }
                const std::uint64_t elementFlag = flags + std::uint64_t(e) * sub.flagsPerElement;
                const std::uint64_t elementOrdinal = ordinals + std::uint64_t(e) * sub.ordinalsPerElement;
                bool differs = false;
                for (std::size_t k = 0; k < stepCount; ++k) {
                    differs |= takeSingle(steps[k], elementAt, imageElement, elementFlag, elementOrdinal);
                }
                if (!differs) {
                    continue;  // only bytes that no parameter takes differ
                }
                arrayChanged = true;
                job->markDirty(elementFlag);
                job->dirtyMarked[level] = elementFlag;
                writers[elementFlag] = writer;
                if (job->holder != nullptr) {
                    const std::uint64_t elementImportFlag = importFlags + std::uint64_t(e) * sub.importFlagsPerElement;
                    job->markImported(elementImportFlag);
                    job->importMarked[level] = elementImportFlag;
                }
            }
            simpleChanged |= arrayChanged;
            continue;
        }
        job->ids[job->depth] = parentId + sub.index;
        ++job->depth;
        for (std::uint32_t e = 0; e < n; ++e) {
            const std::uint64_t imageElement = imageData + std::uint64_t(e) * sub.imageElementSize;
            const std::uint64_t elementAt = data + std::uint64_t(e) * sub.elementSize;
            if (sub.sameArray && mmsSameBytes(m_data + elementAt, job->data + imageElement, sub.elementSize)) {
                continue;  // an equal element: nothing to take
            }
            ep.collections[level] = sub.node;
            ep.collectionIndex[level] = e;
            ep.collectionData[level] = elementAt;
            ep.collectionFlags[level] = flags + std::uint64_t(e) * sub.flagsPerElement;
            ep.collectionImportFlags[level] = importFlags + std::uint64_t(e) * sub.importFlagsPerElement;
            ep.collectionOrdinals[level] = ordinals + std::uint64_t(e) * sub.ordinalsPerElement;
            ep.collectionCount = level + 1;
            job->indices[job->depth - 1] = e;
            job->elementDiffers = sub.sameArray;
            const HResult r = importInto(job, sub.child, imageElement, ep);
            ep.collectionCount = level;
            if (hlib_failed(r)) {
                --job->depth;
                markAboveSimple();
                return r;
            }
        }
        --job->depth;
    }
    markAboveSimple();
    return MMS_OK;
}

HResult Root::importImageInPlace(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                 const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                 std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                                 std::uint32_t originKey)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (image == nullptr || size == 0) {
        return MMS_E_ARGUMENT;
    }
    ElementPosition base;
    initRootPosition(&base, m_rootNode);
    HResult r = locateFrom(&base, ids, indices, count, MMS_E_NOTFOUND);
    if (hlib_failed(r)) {
        return r;
    }
    if (base.parameter != nullptr || count > MAX_LEVELS) {
        return MMS_E_NOTFOUND;
    }
    const std::uint8_t* filterData = nullptr;
    if (filter != nullptr) {
        std::uint32_t filterDataSize = 0;
        r = m_tagInfo.checkFilterImage(filter, filterSize, &filterData, &filterDataSize);
        if (hlib_failed(r)) {
            return r;
        }
        if (filterDataSize != m_dataSize) {
            return MMS_E_ARGUMENT;
        }
    }
    CollectionTagInfo::CheckedImage chk;
    // The tags of the last whole-root image passed the checks with its data
    // size: the same tags need not be walked again.
    const ImportLayout* known =
        count == 0 && m_importLayout != nullptr && m_importLayout->rootNode == m_rootNode ? m_importLayout : nullptr;
    r = known != nullptr ? m_tagInfo.checkImage(image, size, &chk, known->tags.data(),
                                                static_cast<std::uint32_t>(known->tags.size()), known->checkedDataSize)
                         : m_tagInfo.checkImage(image, size, &chk);
    if (hlib_failed(r)) {
        return r;
    }
    if (count == 0 && chk.sameLayout && chk.dataSize != m_dataSize) {
        return MMS_E_ARGUMENT;
    }
    const std::uint32_t changeClass = (flags & IMPORT_AS_IMPORT_CLASS) ? CHANGE_IMPORT : CHANGE_WRITE;
    DirtyFlagHolder holder(&m_tasks, changeClass, includeOrigin, originKey);
    holder.setAlsoGlobal(true);
    // A whole root's image keeps its layout's matching with the root; a
    // range works its (smaller) matching out for this import alone.
    ImportLayout rangeLayout;
    MmsImportJob job;
    // Tags found byte for byte those of the kept layout need no second compare.
    job.layout = count > 0 ? &rangeLayout : chk.knownTags ? m_importLayout : importLayoutFor(chk.tags, chk.tagSize);
    job.layout->checkedDataSize = chk.dataSize;
    if (count > 0) {
        rangeLayout.rootNode = m_rootNode;
    }
    job.tags = chk.tags;
    job.tagSize = chk.tagSize;
    job.data = chk.data;
    job.dataSize = chk.dataSize;
    job.filter = filterData;
    job.writer = writer;
    job.holder = &holder;
    job.collect = (flags & IMPORT_LINK_PASS) != 0 && m_linkCount > 0;
    job.notifyOrder = m_orderNotifier.hasTarget();
    for (std::uint32_t l = 0; l < count; ++l) {
        job.ids[l] = ids[l];
        job.indices[l] = indices != nullptr ? indices[l] : 0;
    }
    job.depth = count;
    const auto* top = reinterpret_cast<const CollectionTag*>(chk.tags);
    const std::uint32_t last = base.collectionCount - 1;
    const CollectionNode* c = base.collections[last];
    ImportLayout::Collection* topMatches = job.layout->collection(0, c);
    if (top->arraySize <= 1 || c->arraySize == 1 || count == 0) {
        job.pos = base;
        r = importInto(&job, topMatches, 0, job.pos);
    } else {
        // An image of the whole array: element e of the image into element e.
        const std::uint32_t idx = base.collectionIndex[last];
        const std::uint32_t n = c->arraySize < top->arraySize ? c->arraySize : top->arraySize;
        for (std::uint32_t e = 0; e < n && hlib_succeeded(r); ++e) {
            ElementPosition ep = base;
            ep.collectionIndex[last] = e;
            ep.collectionData[last] = base.collectionData[last] - std::uint64_t(idx) * c->elementSize +
                                      std::uint64_t(e) * c->elementSize;
            ep.collectionFlags[last] = base.collectionFlags[last] - std::uint64_t(idx) * c->flagsPerElement +
                                       std::uint64_t(e) * c->flagsPerElement;
            ep.collectionImportFlags[last] = base.collectionImportFlags[last] -
                                             std::uint64_t(idx) * c->importFlagsPerElement +
                                             std::uint64_t(e) * c->importFlagsPerElement;
            ep.collectionOrdinals[last] = base.collectionOrdinals[last] -
                                          std::uint64_t(idx) * c->ordinalsPerElement +
                                          std::uint64_t(e) * c->ordinalsPerElement;
            job.indices[count - 1] = e;
            job.pos = ep;
            r = importInto(&job, topMatches, std::uint64_t(e) * top->elementSize, job.pos);
        }
    }
    job.takeFlags();  // what was taken is marked, also when the import stopped midway
    if (hlib_failed(r)) {
        return r;
    }
    HResult result = job.changed ? MMS_R_CHANGED : MMS_OK;
    if (job.collect) {
        const std::uint32_t linkClass = changeClass == CHANGE_IMPORT ? CHANGE_IMPORT_LINK : CHANGE_LINK;
        for (const MmsChangedElement& ce : job.changedList) {
            ElementPosition ep;
            initRootPosition(&ep, m_rootNode);
            if (hlib_failed(locateFrom(&ep, ce.ids, ce.indices, ce.count, MMS_E_NOTFOUND)) || !pathHasLink(ep)) {
                continue;
            }
            HVariant stored;
            (void)readAt(ep, &stored);
            const HResult link = runLinkPass(ep, stored, ce.previous, ce.ids, ce.indices, ce.count, writer,
                                             linkClass, includeOrigin, originKey, 0, nullptr);
            if (hlib_failed(link)) {
                return link;
            }
            result |= link & MMS_R_LINKED;
        }
    }
    return result;
}

HResult Root::importImageInPlaceByPath(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                       const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                                       std::uint32_t indexCount, std::uint8_t writer, bool includeOrigin,
                                       std::uint32_t flags, std::uint32_t originKey)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen, indices != nullptr, indexCount);
    if (hlib_failed(r)) {
        return r;
    }
    return importImageInPlace(image, size, filter, filterSize, resolved.ids, indices, resolved.count, writer,
                              includeOrigin, flags, originKey);
}

HResult Root::importImage(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                          const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                          std::uint8_t writer, bool includeOrigin, std::uint32_t flags, std::uint32_t originKey)
{
    if (image == nullptr || size == 0) {
        return MMS_E_ARGUMENT;
    }
    // An image in this host's byte order is only read by the in-place
    // import (nothing to convert): it needs no copy.
    ImageHeader header;
    std::uint32_t order = 0;
    if (hlib_succeeded(readImageHeader(&header, &order, image, size)) && order == 0) {
        return importImageInPlace(const_cast<void*>(image), size, filter, filterSize, ids, indices, count, writer,
                                  includeOrigin, flags, originKey);
    }
    std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(image),
                                   static_cast<const std::uint8_t*>(image) + size);
    return importImageInPlace(copy.data(), size, filter, filterSize, ids, indices, count, writer, includeOrigin, flags,
                              originKey);
}

HResult Root::importImageByPath(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                                std::uint32_t indexCount, std::uint8_t writer, bool includeOrigin,
                                std::uint32_t flags, std::uint32_t originKey)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen, indices != nullptr, indexCount);
    if (hlib_failed(r)) {
        return r;
    }
    return importImage(image, size, filter, filterSize, resolved.ids, indices, resolved.count, writer, includeOrigin,
                       flags, originKey);
}

HResult Root::getMemoryInfo(RootMemoryInfo* out) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *out = RootMemoryInfo();
    out->rootNode = m_rootNode;
    out->poolSize = m_pool.getPoolSize();
    out->stringArea = m_strings.area();
    out->stringAreaSize = m_strings.capacity();
    out->tagArea = m_tagInfo.getTags();
    out->tagAreaSize = m_tagInfo.getTagsSize();
    out->dataImage = m_data;
    out->dataImageSize = m_dataSize;
    out->taskList = m_tasks.head();
    out->taskListSize = 2 * sizeof(std::int64_t);  // the head and the change count
    out->writerBytes = m_writers;
    out->writerByteCount = m_writerCount;
    out->linkTable = m_links;
    (void)m_tagInfo.getName(out->fieldName);
    (void)m_tagInfo.getVersion(out->version);
    out->taskCount = m_tasks.taskCount();
    out->depth = m_depth;
    out->linkSlotCount = m_linkSlots;
    return MMS_OK;
}

HResult Root::copyMemoryFrom(const RootMemoryInfo& info, std::uint32_t flags)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (info.tagArea == nullptr || info.tagAreaSize != m_tagInfo.getTagsSize() ||
        std::memcmp(info.tagArea, m_tagInfo.getTags(), info.tagAreaSize) != 0 || info.dataImage == nullptr ||
        info.dataImageSize != m_dataSize) {
        return MMS_E_ARGUMENT;
    }
    HResult result = MMS_OK;
    if (info.dataImage != m_data) {
        if (flags & 0x1) {
            DirtyFlagHolder holder(&m_tasks, CHANGE_WRITE, true, 0);
            holder.setAlsoGlobal(true);
            ImportLayout layout;
            layout.rootNode = m_rootNode;
            MmsImportJob job;
            job.layout = &layout;
            job.tags = m_tagInfo.getTags();
            job.tagSize = m_tagInfo.getTagsSize();
            job.data = static_cast<const std::uint8_t*>(info.dataImage);
            job.dataSize = info.dataImageSize;
            job.holder = &holder;
            job.notifyOrder = m_orderNotifier.hasTarget();
            initRootPosition(&job.pos, m_rootNode);
            const HResult r = importInto(&job, layout.collection(0, m_rootNode), 0, job.pos);
            job.takeFlags();
            if (hlib_failed(r)) {
                return r;
            }
            result = job.changed ? MMS_R_CHANGED : MMS_OK;
        } else {
            result = std::memcmp(m_data, info.dataImage, m_dataSize) != 0 ? MMS_R_CHANGED : MMS_OK;
            std::memcpy(m_data, info.dataImage, m_dataSize);
        }
    }
    if ((flags & 0x2) && info.writerBytes != nullptr && info.writerByteCount == m_writerCount &&
        info.writerBytes != m_writers) {
        std::memcpy(m_writers, info.writerBytes, m_writerCount);
    }
    return result;
}

HResult Root::attach(const RootMemoryInfo& info)
{
    if (m_state != 0) {
        return MMS_E_STATE;
    }
    if (info.rootNode == nullptr) {
        return MMS_E_INTERNAL;
    }
    if (info.tagArea == nullptr || info.tagAreaSize == 0) {
        return MMS_E_ARGUMENT;
    }
    dropImportLayout();  // another definition: nothing matched before holds
    m_rootNode = static_cast<CollectionNode*>(info.rootNode);
    m_ownership |= OWN_NODES_BORROWED;
    HResult r = m_tasks.initList(m_taskMemory);
    if (hlib_succeeded(r)) {
        r = m_tagInfo.copyTags(m_nodeMemory, info.tagArea, info.tagAreaSize);
    }
    if (hlib_succeeded(r) && info.stringArea != nullptr && info.stringAreaSize > 0) {
        r = m_strings.copyArea(m_nodeMemory, info.stringArea, info.stringAreaSize);
    }
    if (hlib_failed(r)) {
        return r;
    }
    m_tagInfo.setName(info.fieldName);
    m_tagInfo.setVersion(info.version);
    m_depth = info.depth;
    m_linkSlots = info.linkSlotCount;
    m_dataSize = m_rootNode->elementSize;
    m_flagBits = m_rootNode->flagsPerElement;
    m_importBits = m_rootNode->importFlagsPerElement;
    m_writerCount = m_flagBits;
    m_data = static_cast<std::uint8_t*>(m_dataMemory->allocate(m_dataSize == 0 ? 1 : m_dataSize));
    m_writers = static_cast<std::uint8_t*>(m_taskMemory->allocate(m_writerCount == 0 ? 1 : m_writerCount));
    m_links = static_cast<ILinkPlugin**>(m_nodeMemory->allocate(sizeof(ILinkPlugin*) * (m_linkSlots == 0 ? 1 : m_linkSlots)));
    if (m_data == nullptr || m_writers == nullptr || m_links == nullptr) {
        return MMS_E_NOMEMORY;
    }
    if (info.dataImage != nullptr && info.dataImageSize == m_dataSize) {
        std::memcpy(m_data, info.dataImage, m_dataSize);
    }
    r = m_tasks.setBitmapSize((m_flagBits + 7) / 8);
    if (hlib_succeeded(r)) {
        r = m_tasks.setImportBitmapSize((m_importBits + 7) / 8);
    }
    if (hlib_failed(r)) {
        return r;
    }
    m_state = ROOT_DEFINED;
    return MMS_OK;
}

HResult Root::adopt(const RootMemoryInfo& info, std::uint32_t flags, bool owningLists)
{
    if (m_state != 0) {
        return MMS_E_STATE;
    }
    if (info.rootNode == nullptr) {
        return MMS_E_INTERNAL;
    }
    if (info.tagArea == nullptr || info.tagAreaSize == 0) {
        return MMS_E_ARGUMENT;
    }
    dropImportLayout();  // another definition: nothing matched before holds
    m_rootNode = static_cast<CollectionNode*>(info.rootNode);
    m_ownership |= OWN_NODES_BORROWED;
    if (owningLists) {
        m_ownership |= OWN_LISTS_OWNED;
    }
    HResult r = m_tagInfo.attachTags(info.tagArea, info.tagAreaSize);
    if (hlib_succeeded(r) && info.stringArea != nullptr && info.stringAreaSize > 0) {
        r = m_strings.attachArea(info.stringArea, info.stringAreaSize);
    }
    if (hlib_failed(r)) {
        return r;
    }
    m_tagInfo.setName(info.fieldName);
    m_tagInfo.setVersion(info.version);
    m_depth = info.depth;
    m_linkSlots = info.linkSlotCount;
    m_dataSize = m_rootNode->elementSize;
    m_flagBits = m_rootNode->flagsPerElement;
    m_importBits = m_rootNode->importFlagsPerElement;
    m_writerCount = m_flagBits;
    const bool shareAll = (flags & ADOPT_SHARE_ALL) != 0;
    const bool shareData = shareAll || (flags & ADOPT_SHARE_DATA) != 0;
    if (shareData && info.dataImage != nullptr) {
        m_data = static_cast<std::uint8_t*>(info.dataImage);
        m_ownership |= OWN_DATA_BORROWED;
    } else {
        m_data = static_cast<std::uint8_t*>(m_dataMemory->allocate(m_dataSize == 0 ? 1 : m_dataSize));
        if (m_data != nullptr && info.dataImage != nullptr && info.dataImageSize == m_dataSize) {
            std::memcpy(m_data, info.dataImage, m_dataSize);
        }
    }
    if (shareAll && info.writerBytes != nullptr) {
        m_writers = static_cast<std::uint8_t*>(info.writerBytes);
        m_ownership |= OWN_WRITERS_BORROWED;
    } else {
        m_writers = static_cast<std::uint8_t*>(m_taskMemory->allocate(m_writerCount == 0 ? 1 : m_writerCount));
    }
    if (shareAll && info.taskList != nullptr) {
        r = m_tasks.attachList(info.taskList);
        m_ownership |= OWN_TASKS_BORROWED;
    } else {
        r = m_tasks.initList(m_taskMemory);
    }
    if (hlib_failed(r)) {
        return r;
    }
    if ((flags & 0x6) == 0 && info.linkTable != nullptr) {
        m_links = static_cast<ILinkPlugin**>(info.linkTable);
        m_ownership |= OWN_LINKS_BORROWED;
        for (std::uint32_t i = 0; i < m_linkSlots; ++i) {
            m_linkCount += m_links[i] != nullptr ? 1 : 0;
        }
    } else {
        m_links = static_cast<ILinkPlugin**>(
            m_nodeMemory->allocate(sizeof(ILinkPlugin*) * (m_linkSlots == 0 ? 1 : m_linkSlots)));
    }
    if (m_data == nullptr || m_writers == nullptr || m_links == nullptr) {
        return MMS_E_NOMEMORY;
    }
    r = m_tasks.setBitmapSize((m_flagBits + 7) / 8);
    if (hlib_succeeded(r)) {
        r = m_tasks.setImportBitmapSize((m_importBits + 7) / 8);
    }
    if (hlib_failed(r)) {
        return r;
    }
    m_state = ROOT_DEFINED;
    return MMS_OK;
}

}  // namespace MMS
