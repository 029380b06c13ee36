/*
 * Turns the textual paths of link nodes into node-identifier addresses, tests changes against
 * them, and copies values between the elements of linked parameters. An address set takes its
 * paths through setItems and setMembers, and nothing matches until resolveAll has filled in the
 * addresses; each resolve also renews the link address generation, so that plug-ins ask for
 * watched addresses again. A change enters a node through onChangeLinkedValue, which checks it and
 * passes it on as a ZorvanMMSChange. Nodes can then use apply to copy a whole parameter through
 * the link access, or notify to reach observers. The pair table, guarded by its own re-entrant
 * lock, tells which index is the partner of another.
 */
#include "ZorvanMMSPluginNode.h"

#include "hlib_debug.h"

#include <algorithm>
#include <cstring>

namespace ZORVAN {

namespace {

constexpr HResult kZvLinkFail = 0x80000000u;
// Longest path length handed to resolvePath, in characters; a longer path is cut there.
constexpr std::uint32_t kZvPathLimit = 120;

std::uint32_t zvPathLength(const char* path)
{
    // A null path counts as empty. The scan stops at the limit, so at most 120 characters are read
    // even without a terminator.
    if (path == nullptr) {
        return 0;
    }
    std::uint32_t n = 0;
    while (n < kZvPathLimit && path[n] != '\0') {
        ++n;
    }
    return n;
}

// Resolves each record through resolve(record) unless skip(record); returns
// the last success code, or kZvLinkFail when no record resolved. A record
// that fails or is skipped is left unresolved with depth 0.
template <class Skip, class Resolve>
HResult zvResolvePathRecords(ZorvanPathRecord* records, std::uint32_t count, Skip skip, Resolve resolve)
{
    HResult last = kZvLinkFail;
    bool any = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        ZorvanPathRecord& r = records[i];
        // Cleared before the skip test, so that a skipped record does not keep the address of an
        // earlier resolve.
        r.depth = 0;
        r.resolved = false;
        if (skip(r)) {
            continue;
        }
        const HResult res = resolve(r);
        if (!hlib_failed(res)) {
            r.resolved = true;
            last = res;
            any = true;
        } else {
            // resolve writes straight into r.depth, so a failed call may have left a value there;
            // readers take depth 0 as unresolved.
            r.depth = 0;
        }
    }
    return any ? last : kZvLinkFail;
}

}  // namespace

// The index is a position in the pool, so removing or moving an entry changes the meaning of every
// later index, even where values repeat. The type counts too: index 2 is an unsigned 0, index 3 a
// signed 0. The text lengths include the terminator ("Vocal" is 5 + 1 = 6). An index of 15 or more
// gives the empty value.
const HVariant& getLinkConstant(std::uint32_t index)
{
    // Built once, thread-safe by the language's static initialisation.
    static const HVariant kPool[] = {
        HVariant(std::uint32_t{128}), HVariant(std::uint32_t{1}),  HVariant(std::uint32_t{0}),
        HVariant(std::int32_t{0}),    HVariant(std::int32_t{-63}), HVariant(std::int32_t{63}),
        HVariant(std::int32_t{0}),    HVariant(std::uint32_t{1}),  HVariant(std::uint32_t{0}),
        HVariant(std::int32_t{0}),    HVariant("Intensity", 10),   HVariant("Vocal", 6),
        HVariant("Loudness", 9),      HVariant(std::uint32_t{2}),  HVariant(std::uint32_t{2}),
    };
    static const HVariant kEmpty;
    return index < sizeof(kPool) / sizeof(kPool[0]) ? kPool[index] : kEmpty;
}

// Works on a copy, so the caller's context keeps its writerId. The context must not be null: it is
// dereferenced unchecked.
MMS::MMS_PLUGIN_STRUCT zorvanClearedContext(const MMS::MMS_PLUGIN_STRUCT* context)
{
    MMS::MMS_PLUGIN_STRUCT copy = *context;
    copy.writerId = 0;
    return copy;
}

// --- lock ------------------------------------------------------------------

ZorvanMMSLinkMutex::~ZorvanMMSLinkMutex()
{
    // A default-constructed thread id stands for "no owner"; destroying the lock while a thread
    // holds it triggers the debug break.
    if (m_owner.load() != std::thread::id()) {
        (void)H_DBGBRK();
    }
}

HResult ZorvanMMSLinkMutex::lock()
{
    const std::thread::id me = std::this_thread::get_id();
    // Only the calling thread can have stored its own id here, so a match proves that it already
    // holds the mutex and may change m_count without further locking. Two locks give a count of 2
    // and need two unlocks.
    if (m_owner.load() == me) {
        ++m_count;
        return 0;
    }
    m_mutex.lock();
    m_owner.store(me);
    m_count = 1;
    return 0;
}

HResult ZorvanMMSLinkMutex::unlock()
{
    // A thread that is not the owner gets a failure, and neither the count nor the mutex is
    // touched.
    if (m_owner.load() != std::this_thread::get_id()) {
        (void)H_DBGBRK();
        return kZvLinkFail;
    }
    if (--m_count == 0) {
        // The owner is cleared while the mutex is still held. Done after the release, it could
        // wipe out the id that the next owner has just stored.
        m_owner.store(std::thread::id());
        m_mutex.unlock();
    }
    return 0;
}

// --- pair table ------------------------------------------------------------

std::uint32_t* ZorvanMMSStLinkInfo::slot(std::uint32_t kind, std::uint32_t index)
{
    // Only these three kinds have stored entries. Any other kind, or an index past the end of its
    // table, gives null, which callers must test.
    if (kind == kPairInput && index < kInputEntries) {
        return &m_input[index];
    }
    if (kind == kPairMix && index < kMixEntries) {
        return &m_mix[index];
    }
    if (kind == kPairMatrix && index < kMatrixEntries) {
        return &m_matrix[index];
    }
    return nullptr;
}

// The caller holds m_lock. 0 means unpaired, 1 the first and 2 the second of a pair. Kinds without
// a table, other than mono and none, are fixed pairs by parity: index 6 is side 1, index 7 is side
// 2.
std::uint32_t ZorvanMMSStLinkInfo::sideLocked(std::uint32_t kind, std::uint32_t index)
{
    if (kind == kPairInput || kind == kPairMix || kind == kPairMatrix) {
        const std::uint32_t* s = slot(kind, index);
        return s != nullptr ? *s : 0;
    }
    if (kind == kPairMono || kind == kPairNone) {
        return 0;
    }
    return (index & 1u) != 0 ? 2 : 1;
}

std::uint32_t ZorvanMMSStLinkInfo::getPartner(std::uint32_t kind, std::uint32_t index)
{
    (void)m_lock.lock();
    // An index without a partner is answered with itself.
    std::uint32_t partner = index;
    // Inputs follow the stored side, not parity, so a pair may start at an odd index: side 1 at
    // index 3 gives 4, and side 2 at index 4 gives 3.
    if (kind == kPairInput) {
        const std::uint32_t side = sideLocked(kind, index);
        partner = side == 1 ? index + 1 : side == 2 ? index - 1 : index;
    } else if (kind == kPairMix || kind == kPairMatrix) {
        // Here the stored side only says whether there is a pair; parity picks the partner, so 6
        // and 7 answer each other.
        if (sideLocked(kind, index) != 0) {
            partner = (index & 1u) != 0 ? index - 1 : index + 1;
        }
    } else if (kind != kPairMono && kind != kPairNone) {
        partner = (index & 1u) != 0 ? index - 1 : index + 1;
    }
    (void)m_lock.unlock();
    return partner;
}

std::uint32_t ZorvanMMSStLinkInfo::getSide(std::uint32_t kind, std::uint32_t index)
{
    (void)m_lock.lock();
    const std::uint32_t side = sideLocked(kind, index);
    (void)m_lock.unlock();
    return side;
}

bool ZorvanMMSStLinkInfo::isPaired(std::uint32_t kind, std::uint32_t index)
{
    return getSide(kind, index) != 0;
}

// Changes this one entry only; the partner's side needs its own call. Fails for a kind without a
// table or an index out of range.
HResult ZorvanMMSStLinkInfo::setSide(std::uint32_t kind, std::uint32_t index, std::uint32_t side)
{
    (void)m_lock.lock();
    std::uint32_t* s = slot(kind, index);
    if (s != nullptr) {
        *s = side;
    }
    (void)m_lock.unlock();
    return s != nullptr ? 0 : kZvLinkFail;
}

// --- address sets ----------------------------------------------------------

bool ZorvanMMSPluginAddressSet::RecordOrder::operator()(const ZorvanPathRecord* a, const ZorvanPathRecord* b) const
{
    // Shorter addresses come first, whatever their identifiers: {9, 9} sorts before {1, 1, 1}.
    // Paths of equal depth are compared level by level, and two records with the same address
    // count as equivalent.
    if (a->depth != b->depth) {
        return a->depth < b->depth;
    }
    for (std::uint32_t l = 0; l < a->depth && l < MMS::MAX_LEVELS; ++l) {
        if (a->handle[l] != b->handle[l]) {
            return a->handle[l] < b->handle[l];
        }
    }
    return false;
}

HResult ZorvanMMSPluginAddressSet::resolveInField(MMS::IField*, const char*)
{
    return kZvLinkFail;
}

HResult ZorvanMMSPluginAddressSet::resolveItems(MMS::CollectionWrapper* access, ZorvanPathRecord* records,
                                                std::uint32_t count)
{
    // Renewed even if no record resolves, because the old addresses are dropped in either case.
    zorvanRenewLinkAddresses();
    return zvResolvePathRecords(
        records, count, [access](const ZorvanPathRecord&) { return access == nullptr; },
        [access](ZorvanPathRecord& r) {
            // A null path is resolved as the empty path here; resolveAll afterwards marks such
            // items as absent.
            return access->resolvePath(r.handle, &r.depth, MMS::MAX_LEVELS, r.path != nullptr ? r.path : "",
                                       zvPathLength(r.path));
        });
}

HResult ZorvanMMSPluginAddressSet::resolveItemsInField(MMS::IField* field, const char* rootName,
                                                       ZorvanPathRecord* records, std::uint32_t count)
{
    zorvanRenewLinkAddresses();
    // Unlike resolveItems, this skips null and empty paths, and without a field every record ends
    // up unresolved.
    return zvResolvePathRecords(
        records, count,
        [field](const ZorvanPathRecord& r) { return field == nullptr || r.path == nullptr || r.path[0] == '\0'; },
        [field, rootName](ZorvanPathRecord& r) {
            return field->resolvePath(r.handle, &r.depth, MMS::MAX_LEVELS, rootName, r.path, zvPathLength(r.path));
        });
}

void ZorvanMMSPluginAddressSet::appendItemAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    for (std::uint32_t i = 0; i < getItemCount(); ++i) {
        // Absent and unresolved items declare nothing. The upper bound on the depth also keeps the
        // copy below within ids.
        if (!hasItem(i) || m_items[i].depth == 0 || m_items[i].depth > MMS::MAX_LEVELS) {
            continue;
        }
        // Exact, so the link is handed changes of the parameter itself but not of anything below
        // it.
        ZorvanWatchedAddress a{{0, 0, 0, 0, 0}, m_items[i].depth, true};
        for (std::uint32_t l = 0; l < a.depth; ++l) {
            a.ids[l] = m_items[i].handle[l];
        }
        out->push_back(a);
    }
}

// Keeps the path pointers, not copies of the text, so the strings must outlive their use here.
// Earlier addresses are lost until the next resolveAll.
void ZorvanMMSPluginAddressSet::setItems(const char* const* paths, std::uint32_t count)
{
    m_items.assign(count, ZorvanPathRecord{nullptr, {0, 0, 0, 0, 0}, 0, false});
    for (std::uint32_t i = 0; i < count; ++i) {
        m_items[i].path = paths[i];
    }
}

void ZorvanMMSPluginAddressSet::setMembers(std::uint32_t k, const char* const* paths, std::uint32_t count)
{
    if (m_memberRecords.size() <= k) {
        // Growing the outer vector moves the inner ones along with their buffers, so the record
        // pointers held by the other sets stay valid.
        m_memberRecords.resize(k + 1);
        m_memberSets.resize(k + 1);
    }
    // The resolved set and its keys point into the records replaced here:
    // the set stays empty until the next resolveAll.
    m_memberSets[k].clear();
    // Keys and filters are sized together by resolveAll, so one bound check covers both; before
    // the first resolve there is nothing to clear.
    if (k < m_memberKeys.size()) {
        m_memberKeys[k].clear();
        m_memberFilters[k] = MemberFilter{};
    }
    m_memberRecords[k].assign(count, ZorvanPathRecord{nullptr, {0, 0, 0, 0, 0}, 0, false});
    for (std::uint32_t i = 0; i < count; ++i) {
        m_memberRecords[k][i].path = paths[i];
    }
}

// The link access takes precedence; field and rootName are used only when it is null. The answer
// covers the items alone, and member paths that fail are simply left out of their sets.
HResult ZorvanMMSPluginAddressSet::resolveAll(MMS::CollectionWrapper* access, MMS::IField* field,
                                              const char* rootName)
{
    // An item without a path is absent: it is never resolved.
    const HResult r = access != nullptr ? resolveItems(access, m_items.data(), getItemCount())
                                        : resolveItemsInField(field, rootName, m_items.data(), getItemCount());
    for (ZorvanPathRecord& item : m_items) {
        if (item.path == nullptr && access != nullptr) {
            item.resolved = false;
            item.depth = 0;
        }
    }
    for (std::size_t k = 0; k < m_memberRecords.size(); ++k) {
        std::vector<ZorvanPathRecord>& records = m_memberRecords[k];
        if (access != nullptr) {
            (void)resolveItems(access, records.data(), static_cast<std::uint32_t>(records.size()));
        } else {
            (void)resolveItemsInField(field, rootName, records.data(), static_cast<std::uint32_t>(records.size()));
        }
        // Resolving rewrote the records that the old set points to and is sorted by, so the set is
        // emptied and filled again.
        m_memberSets[k].clear();
        for (const ZorvanPathRecord& rec : records) {
            if (rec.resolved && rec.depth > 0) {
                m_memberSets[k].insert(&rec);
            }
        }
    }
    // Flat copies of the keys are pushed in set order. isMember searches them by bisection, so
    // keyBefore must order them just as RecordOrder does.
    m_memberKeys.assign(m_memberSets.size(), {});
    m_memberFilters.assign(m_memberSets.size(), MemberFilter{});
    for (std::size_t k = 0; k < m_memberSets.size(); ++k) {
        m_memberKeys[k].reserve(m_memberSets[k].size());
        for (const ZorvanPathRecord* rec : m_memberSets[k]) {
            MemberKey key{rec->depth, {0, 0, 0, 0, 0}};
            std::memcpy(key.handle, rec->handle, std::min<std::uint32_t>(rec->depth, MMS::MAX_LEVELS) * 4u);
            m_memberKeys[k].push_back(key);
            // Marks the key in a bit filter: bit 70, for example, would be bit 6 of word 1.
            const std::uint32_t bit = keyBit(key);
            m_memberFilters[k].words[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
    }
    return r;
}

// The set's pointers lead into the member records, so they must not be kept across setMembers or
// resolveAll.
const ZorvanMMSPluginAddressSet::MemberSet& ZorvanMMSPluginAddressSet::getMemberSet(std::uint32_t k) const
{
    static const MemberSet kEmptySet;
    return k < m_memberSets.size() ? m_memberSets[k] : kEmptySet;
}

// Holds the records in the order of the given paths, including those that did not resolve.
const std::vector<ZorvanPathRecord>& ZorvanMMSPluginAddressSet::getMemberRecords(std::uint32_t k) const
{
    static const std::vector<ZorvanPathRecord> kNoRecords;
    return k < m_memberRecords.size() ? m_memberRecords[k] : kNoRecords;
}

bool ZorvanMMSPluginAddressSet::isMember(std::uint32_t k, const std::uint32_t* ids, std::uint32_t depth) const
{
    // The depth is checked before it sets the length of the copy into key.
    if (ids == nullptr || depth == 0 || depth > MMS::MAX_LEVELS) {
        return false;
    }
    if (k >= m_memberKeys.size()) {
        return false;
    }
    MemberKey key{depth, {0, 0, 0, 0, 0}};
    std::memcpy(key.handle, ids, depth * sizeof(std::uint32_t));
    const std::uint32_t bit = keyBit(key);
    // A clear bit proves that no member has this key and spares the search. A set bit may come
    // from another key, so the search still decides.
    if ((m_memberFilters[k].words[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) {
        return false;
    }
    const std::vector<MemberKey>& keys = m_memberKeys[k];
    return std::binary_search(keys.begin(), keys.end(), key,
                              [](const MemberKey& a, const MemberKey& b) { return keyBefore(a, b); });
}

// --- observers -------------------------------------------------------------

HResult ZorvanMMSPluginNodeObserver::onNodeNotify(const HVariant&, const char*, std::uint32_t,
                                                  const ZorvanMMSChange*)
{
    return 0;
}

// Observers are not owned, and one added twice is called twice.
HResult ZorvanMMSPluginNodeSubject::addObserver(ZorvanMMSPluginNodeObserver* observer)
{
    if (observer == nullptr) {
        return kZvLinkFail;
    }
    m_observers.push_back(observer);
    return 0;
}

HResult ZorvanMMSPluginNodeSubject::notify(const HVariant& value, const char* text, std::uint32_t length,
                                           const ZorvanMMSChange* change)
{
    HResult sum = 0;
    // Every observer is called, in the order added, whatever the earlier ones answer. An observer
    // must not add another to this subject meanwhile, since growing the vector would invalidate
    // the loop.
    for (ZorvanMMSPluginNodeObserver* o : m_observers) {
        sum += o->onNodeNotify(value, text, length, change);
    }
    return sum;
}

// --- node ------------------------------------------------------------------

HResult ZorvanMMSPluginNode::onChangeLinkedValue(const HVariant& newValue, const HVariant& previousValue,
                                                 std::uint32_t elementIndex, const std::uint32_t* ids,
                                                 const std::uint32_t* indices, std::uint32_t count,
                                                 MMS::ILinkReason* /*reason*/, MMS::MMS_PLUGIN_STRUCT* context)
{
    // A change without a usable address is answered as "nothing done", not as a failure.
    if (ids == nullptr || indices == nullptr || count == 0 || count > MMS::MAX_LEVELS) {
        return 0;
    }
    // Lives on the stack for this call only; onParameterChanged must not keep its address.
    const ZorvanMMSChange change{ids, indices, count};
    return onParameterChanged(newValue, previousValue, elementIndex, &change, context);
}

HResult ZorvanMMSPluginNode::copyIndices(std::uint32_t* destination, std::uint32_t count,
                                         const std::uint32_t* source)
{
    if (destination == nullptr || source == nullptr) {
        return kZvLinkFail;
    }
    // Stops at MAX_LEVELS and leaves the rest of the destination untouched, which is why propagate
    // zeroes its arrays first.
    for (std::uint32_t i = 0; i < count && i < MMS::MAX_LEVELS; ++i) {
        destination[i] = source[i];
    }
    return 0;
}

// Copies every element of the parameter from top-level index from to index to. It starts at level
// 1 because propagate sets index 0 itself. The counter is added to, not reset.
HResult ZorvanMMSPluginNode::apply(std::uint32_t from, std::uint32_t to, const std::uint32_t* ids,
                                   std::uint32_t depth, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter)
{
    if (ids == nullptr || context == nullptr || counter == nullptr) {
        return kZvLinkFail;
    }
    const std::uint32_t zero[MMS::MAX_LEVELS] = {};
    return propagate(from, to, ids, zero, depth, 1, context, counter);
}

// Walks all index combinations below the top level by recursion and copies one element at each end
// point. With depth 3, 2 entries at level 1 and 3 at level 2, it makes 2 * 3 = 6 copies; with
// depth 1 it copies once, without asking for a size.
HResult ZorvanMMSPluginNode::propagate(std::uint32_t from, std::uint32_t to, const std::uint32_t* ids,
                                       const std::uint32_t* indices, std::uint32_t depth, std::uint32_t level,
                                       MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter)
{
    if (ids == nullptr || indices == nullptr || context == nullptr || counter == nullptr || m_access == nullptr ||
        depth == 0 || depth > MMS::MAX_LEVELS) {
        return kZvLinkFail;
    }
    if (level < depth) {
        std::uint32_t size = 0;
        const HResult r = m_access->getArraySize(&size, ids, level + 1, context);
        if (hlib_failed(r)) {
            return r;
        }
        // Results of the branches are dropped, so one element that fails does not stop the others.
        for (std::uint32_t i = 0; i < size; ++i) {
            std::uint32_t next[MMS::MAX_LEVELS] = {};
            (void)copyIndices(next, level, indices);
            next[level] = i;
            (void)propagate(from, to, ids, next, depth, level + 1, context, counter);
        }
        return 0;
    }
    std::uint32_t at[MMS::MAX_LEVELS] = {};
    (void)copyIndices(at, depth, indices);
    // Read and write use the same lower indices; only the top-level index changes between them.
    at[0] = from;
    HVariant value;
    const HResult r = readAt(&value, ids, at, depth, context);
    if (hlib_failed(r)) {
        return r;
    }
    at[0] = to;
    // Only successful writes are counted. A refused write still answers 0, so the counter is what
    // tells the caller how much was copied.
    if (!hlib_failed(writeAt(value, ids, at, depth, context))) {
        ++*counter;
    }
    return 0;
}

HResult ZorvanMMSPluginNode::readAt(HVariant* out, const std::uint32_t* ids, const std::uint32_t* indices,
                                    std::uint32_t depth, MMS::MMS_PLUGIN_STRUCT* context)
{
    // Fails without link access or with an empty path; out is then left as it was.
    if (m_access == nullptr || depth == 0) {
        return kZvLinkFail;
    }
    return m_access->getValue(out, 0, ids, indices, depth, context);
}

HResult ZorvanMMSPluginNode::writeAt(const HVariant& value, const std::uint32_t* ids, const std::uint32_t* indices,
                                     std::uint32_t depth, MMS::MMS_PLUGIN_STRUCT* context)
{
    // The same conditions as readAt. The caller's context goes along with the write unchanged.
    if (m_access == nullptr || depth == 0) {
        return kZvLinkFail;
    }
    return m_access->setValue(value, 0, ids, indices, depth, context);
}

}  // namespace ZORVAN
