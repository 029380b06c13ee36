/*
 * Gives the link nodes their common tools: recognising the parameter a change names, reading and
 * writing related parameters, and adding fader levels. A table address set turns paths into
 * records; once they are resolved, ZorvanLinkSetTable picks the set by the change's first
 * identifier and findItem picks the item in it. The node base moves values through the link
 * access, while ZorvanLinkFieldAddress goes through another field directly. Resolving or binding
 * has to come before matching, reading and writing. The level functions at the end work on a fixed
 * table of 1024 entries.
 */
#include "ZorvanLinkSupport.h"

#include "mmsf_FieldCollection.h"

#include "mms_Field.h"

#include <algorithm>
#include <cstring>

namespace ZORVAN {

// --- table address set -----------------------------------------------------

ZorvanLinkTableAddressSet::ZorvanLinkTableAddressSet(std::uint32_t kind, std::vector<std::string> paths,
                                                     const std::vector<std::vector<std::uint32_t>>& members)
    : ZorvanMMSPluginAddressSet(kind), m_paths(std::move(paths))
{
    std::vector<const char*> texts;
    texts.reserve(m_paths.size());
    for (const std::string& p : m_paths) {
        // An empty path becomes a null text instead of being left out, so the numbers of the items
        // after it do not shift.
        texts.push_back(p.empty() ? nullptr : p.c_str());
    }
    setItems(texts.data(), static_cast<std::uint32_t>(texts.size()));
    m_memberPaths.resize(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        for (std::uint32_t item : members[k]) {
            // Numbers outside the table and empty items are dropped: {2, 3} with an empty path 3
            // gives a set with one member.
            if (item < m_paths.size() && !m_paths[item].empty()) {
                m_memberPaths[k].push_back(m_paths[item]);
            }
        }
        // Collected once the strings are complete, because a push_back on m_memberPaths[k] can
        // move them and leave earlier c_str() pointers dangling.
        std::vector<const char*> memberTexts;
        for (const std::string& p : m_memberPaths[k]) {
            memberTexts.push_back(p.c_str());
        }
        setMembers(static_cast<std::uint32_t>(k), memberTexts.data(), static_cast<std::uint32_t>(memberTexts.size()));
    }
}

HResult ZorvanLinkTableAddressSet::resolve(MMS::CollectionWrapper* access)
{
    if (access == nullptr) {
        return kZvLinksFail;
    }
    return resolveAll(access, nullptr, nullptr);
}

HResult ZorvanLinkTableAddressSet::resolveInField(MMS::IField* field, const char* rootName)
{
    if (field == nullptr) {
        return kZvLinksFail;
    }
    return resolveAll(nullptr, field, rootName);
}

std::int32_t ZorvanLinkTableAddressSet::findItem(const ZorvanMMSChange* change) const
{
    if (change == nullptr || change->ids == nullptr) {
        return -1;
    }
    // The first match wins, so of two items with the same path the lower number is reported.
    for (std::uint32_t i = 0; i < getItemCount(); ++i) {
        if (isItem(i, change->ids, change->depth)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

bool ZorvanLinkTableAddressSet::isMemberChange(std::uint32_t k, const ZorvanMMSChange* change) const
{
    return change != nullptr && isMember(k, change->ids, change->depth);
}

std::uint32_t ZorvanLinkTableAddressSet::rootId() const
{
    const ZorvanPathRecord* root = getItem(0);
    return root != nullptr && root->depth > 0 ? root->handle[0] : 0xFFFFFFFFu;
}

// --- set table -------------------------------------------------------------

void ZorvanLinkSetTable::appendItemAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    for (const auto& set : m_sets) {
        set->appendItemAddresses(out);
    }
}

bool ZorvanLinkSetTable::add(std::unique_ptr<ZorvanLinkTableAddressSet> set, MMS::CollectionWrapper* access)
{
    // Item 0 has to be present because its first identifier becomes the lookup key.
    if (!set || hlib_failed(set->resolve(access)) || !set->hasItem(0)) {
        return false;
    }
    const std::uint32_t id = set->rootId();
    const auto held = std::find_if(m_byRoot.begin(), m_byRoot.end(),
                                   [id](const std::pair<std::uint32_t, ZorvanLinkTableAddressSet*>& e) {
                                       return e.first == id;
                                   });
    // A later set with the same root takes over the lookup by change. The earlier one stays in
    // m_sets, so appendItemAddresses still lists it and byKind can still find it.
    if (held != m_byRoot.end()) {
        held->second = set.get();
    } else {
        m_byRoot.emplace_back(id, set.get());
    }
    m_sets.push_back(std::move(set));
    return true;
}

ZorvanLinkTableAddressSet* ZorvanLinkSetTable::find(const ZorvanMMSChange* change) const
{
    if (change == nullptr || change->ids == nullptr || change->depth == 0) {
        return nullptr;
    }
    // Compares the root alone, so a hit does not mean that the set has an item for the change;
    // findItem answers that.
    const std::uint32_t id = change->ids[0];
    for (const auto& e : m_byRoot) {
        if (e.first == id) {
            return e.second;
        }
    }
    return nullptr;
}

ZorvanLinkTableAddressSet* ZorvanLinkSetTable::byKind(std::uint32_t kind) const
{
    for (const auto& set : m_sets) {
        if (set->getKind() == kind) {
            return set.get();
        }
    }
    return nullptr;
}

void ZorvanLinkSetTable::clear()
{
    // Both lists go together, as the entries of m_byRoot point to sets owned by m_sets.
    m_byRoot.clear();
    m_sets.clear();
}

// --- node base -------------------------------------------------------------

HResult ZorvanLinkNode::readItem(HVariant* out, const ZorvanLinkTableAddressSet* set, std::uint32_t item,
                                 const std::uint32_t* indices, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (set == nullptr || !set->hasItem(item) || out == nullptr) {
        return kZvLinksFail;
    }
    const ZorvanPathRecord* r = set->getItem(item);
    // The record's depth tells how many identifiers and indices count, so the caller's index array
    // needs at least that many entries.
    return readAt(out, r->handle, indices, r->depth, context);
}

HResult ZorvanLinkNode::readItemAt(HVariant* out, const ZorvanLinkTableAddressSet* set, std::uint32_t item,
                                   std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context)
{
    // The channel selects the element at the first path level, and deeper levels use element 0.
    // For "Stereo/Fader/Level", channel 1 means the second Stereo element.
    const std::uint32_t indices[MMS::MAX_LEVELS] = {channel, 0, 0, 0, 0};
    return readItem(out, set, item, indices, context);
}

bool ZorvanLinkNode::writeItem(const HVariant& value, const ZorvanLinkTableAddressSet* set, std::uint32_t item,
                               const std::uint32_t* indices, MMS::MMS_PLUGIN_STRUCT* context,
                               std::uint32_t* counter)
{
    if (set == nullptr || !set->hasItem(item)) {
        return false;
    }
    const ZorvanPathRecord* r = set->getItem(item);
    if (hlib_failed(writeAt(value, r->handle, indices, r->depth, context))) {
        return false;
    }
    // A failed write leaves the counter as it is, so one counter passed to a row of writes ends up
    // with the number that succeeded.
    if (counter != nullptr) {
        ++*counter;
    }
    return true;
}

bool ZorvanLinkNode::writeItemAt(const HVariant& value, const ZorvanLinkTableAddressSet* set, std::uint32_t item,
                                 std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter)
{
    const std::uint32_t indices[MMS::MAX_LEVELS] = {channel, 0, 0, 0, 0};
    return writeItem(value, set, item, indices, context, counter);
}

std::uint32_t ZorvanLinkNode::itemCount(const ZorvanLinkTableAddressSet* set, std::uint32_t item,
                                        MMS::MMS_PLUGIN_STRUCT* context)
{
    if (set == nullptr || !set->hasItem(item) || m_access == nullptr) {
        return 0;
    }
    const ZorvanPathRecord* r = set->getItem(item);
    std::uint32_t n = 0;
    MMS::MMS_PLUGIN_STRUCT local;
    // When the caller has no context, a local one serves for this call and is then dropped.
    if (hlib_failed(m_access->getArraySize(&n, r->handle, r->depth, context != nullptr ? context : &local))) {
        return 0;
    }
    return n;
}

// --- field address ---------------------------------------------------------

HResult ZorvanLinkFieldAddress::bind(MMSFUNC::FieldCollection* fields, std::uint32_t fieldIndex, const char* path)
{
    zorvanRenewLinkAddresses();
    // Cleared before the checks, so that a failed bind leaves no earlier address behind and
    // isBound answers false.
    m_address.clear();
    m_root.clear();
    if (fields == nullptr || path == nullptr) {
        return kZvLinksFail;
    }
    MMS::Field* field = fields->getField(fieldIndex);
    const char* root = fields->getFieldInfo(fieldIndex)->name;
    if (field == nullptr || root == nullptr) {
        return kZvLinksFail;
    }
    m_root = root;
    if (hlib_failed(m_address.setAddress(field, root, path)) || m_address.depth() == 0) {
        m_address.clear();
        return kZvLinksFail;
    }
    return 0;
}

bool ZorvanLinkFieldAddress::matches(const ZorvanMMSChange* change) const
{
    // Equal depth is required first: it keeps the loop within both identifier lists and rules out
    // parents and children of the parameter. Element indices are not compared, so a caller that
    // cares about one element has to check them itself.
    if (!isBound() || change == nullptr || change->ids == nullptr || change->depth != m_address.depth()) {
        return false;
    }
    const std::uint32_t* ids = m_address.getIds();
    for (std::uint32_t l = 0; l < change->depth; ++l) {
        if (change->ids[l] != ids[l]) {
            return false;
        }
    }
    return true;
}

void ZorvanLinkFieldAddress::appendAddress(std::vector<ZorvanWatchedAddress>* out) const
{
    // A deeper address would not fit the fixed ids array of the watched address.
    if (!isBound() || m_address.depth() > MMS::MAX_LEVELS) {
        return;
    }
    ZorvanWatchedAddress a{{0, 0, 0, 0, 0}, m_address.depth(), true};
    for (std::uint32_t l = 0; l < a.depth; ++l) {
        a.ids[l] = m_address.getIds()[l];
    }
    out->push_back(a);
}

HResult ZorvanLinkFieldAddress::read(HVariant* out, const std::uint32_t* indices) const
{
    if (!isBound() || out == nullptr || indices == nullptr) {
        return kZvLinksFail;
    }
    return m_address.getField()->getValue(out, nullptr, m_root.c_str(), m_address.getIds(), indices,
                                          m_address.depth(), false, 0);
}

HResult ZorvanLinkFieldAddress::readElement(HVariant* out, std::uint32_t level, std::uint32_t index) const
{
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    // A level outside the array is ignored, and the element with all indices 0 is read.
    if (level < MMS::MAX_LEVELS) {
        indices[level] = index;
    }
    return read(out, indices);
}

HResult ZorvanLinkFieldAddress::write(const HVariant& value, const std::uint32_t* indices, std::uint8_t writer) const
{
    if (!isBound() || indices == nullptr) {
        return kZvLinksFail;
    }
    return m_address.getField()->setValue(value, m_root.c_str(), m_address.getIds(), indices, m_address.depth(),
                                          writer, true, 0, 0, nullptr);
}

HResult ZorvanLinkFieldAddress::writeElement(const HVariant& value, std::uint32_t level, std::uint32_t index,
                                             std::uint8_t writer) const
{
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    if (level < MMS::MAX_LEVELS) {
        indices[level] = index;
    }
    return write(value, indices, writer);
}

// --- fader level table -----------------------------------------------------

std::int32_t zorvanFaderLevelEntry(std::uint32_t i)
{
    // Segments: (last entry of the segment, step), starting at entry 1 = -13800.
    struct Segment {
        std::uint32_t last;
        std::int32_t step;
    };
    static const Segment kSegments[] = {{15, 300}, {33, 100}, {223, 20}, {423, 10}, {1023, 5}};
    if (i == 0) {
        return kZvLevelMinusInf;
    }
    if (i > 1023) {
        return 0;
    }
    // Worked up from entry 1 through the segments. Entry 15 is -13800 + 14 * 300 = -9600, entry 16
    // adds one step of 100 and is -9500, and the last entry, 1023, is 1000.
    std::int32_t value = -13800;
    std::uint32_t at = 1;
    for (const Segment& s : kSegments) {
        while (at < i && at < s.last) {
            value += s.step;
            ++at;
        }
    }
    return value;
}

std::int32_t zorvanFaderLevelLookup(std::int32_t value)
{
    // Built on the first call and then kept. The entries rise from minus infinity at index 0 to
    // 1000 at the end, and the search below depends on that order.
    static const std::vector<std::int32_t> kTable = [] {
        std::vector<std::int32_t> t(1024);
        for (std::uint32_t i = 0; i < t.size(); ++i) {
            t[i] = zorvanFaderLevelEntry(i);
        }
        return t;
    }();
    if (value <= kTable.front()) {
        return kTable.front();
    }
    if (value >= kTable.back()) {
        return kTable.back();
    }
    std::size_t hi = 1;
    // Stops within the table, because values at or above the last entry have already returned.
    while (kTable[hi] < value) {
        ++hi;
    }
    if (kTable[hi] == value) {
        return value;
    }
    const std::int32_t lo = kTable[hi - 1];
    const std::int64_t below = static_cast<std::int64_t>(value) - lo;
    const std::int64_t above = static_cast<std::int64_t>(kTable[hi]) - value;
    // Between -9600 and -9500, the value -9560 gives -9600 and -9540 gives -9500; -9550 is in the
    // exact middle and gives -9600.
    return above < below ? kTable[hi] : lo;
}

std::int32_t addLevelOffset(std::int32_t level, std::int32_t offset)
{
    // The 64-bit sum cannot overflow. From minus infinity, an offset of 500 gives -13900 and so
    // minus infinity again, while 1000 gives -13400, which goes to the nearest entry, -13500.
    const std::int64_t sum =
        static_cast<std::int64_t>(offset) + (level == kZvLevelMinusInf ? kZvLevelFloor : level);
    if (sum < -13800) {
        return kZvLevelMinusInf;
    }
    // The upper end alone needs clamping before the cast, as the return above has dealt with low
    // sums.
    return zorvanFaderLevelLookup(sum > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(sum));
}

}  // namespace ZORVAN
