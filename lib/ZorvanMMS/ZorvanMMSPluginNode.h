#pragma once

#include "ZorvanMMSLinkPlugin.h"

#include "mms_IField.h"
#include "mms_plugin.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// The link framework behind the console's link plug-in: link nodes, address
// sets, the stereo pair table and the link constants. Nodes run inside the
// write that changed a parameter of their field, on the writing thread, with
// the memory lock held (recursive per thread).
namespace ZORVAN {

// A path record: path text relative to the link access's collection, filled
// with node identifiers and depth by resolution.
using ZorvanPathRecord = MMS::LinkTableEntry;

// The written parameter: node identifiers and element indices (the channel
// index first), depth at most five.
struct ZorvanMMSChange {
    const std::uint32_t* ids;
    const std::uint32_t* indices;
    std::uint32_t depth;
};

// Link constants (created once, never changed). Index 15 or more: an empty
// value, which equals nothing.
enum ZorvanLinkConstant : std::uint32_t {
    kLinkRelationLeft = 0,   // unsigned 128: partner is the next channel
    kLinkRelationRight = 1,  // unsigned 1: partner is the previous channel
    kLinkRelationNone = 2,   // unsigned 0
    kLinkZero = 3,           // signed 0
    kLinkPanLeft = 4,        // signed -63
    kLinkPanRight = 5,       // signed 63
    kLinkZero2 = 6,          // signed 0
    kLinkSwitchOn = 7,       // unsigned 1
    kLinkSwitchOff = 8,      // unsigned 0
    kLinkFlatGain = 9,       // signed 0
};
const HVariant& getLinkConstant(std::uint32_t index);

// The recursive lock of the pair table ("MMSLink"). Misuse (unlock by a
// thread that does not own it) is reported as a debug break and answered
// with 0x80000000.
class ZorvanMMSLinkMutex {
public:
    ZorvanMMSLinkMutex() = default;
    ~ZorvanMMSLinkMutex();
    ZorvanMMSLinkMutex(const ZorvanMMSLinkMutex&) = delete;
    ZorvanMMSLinkMutex& operator=(const ZorvanMMSLinkMutex&) = delete;
    HResult lock();
    HResult unlock();

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    std::uint32_t m_count = 0;
};

// Pair-table kinds.
enum ZorvanPairKind : std::uint32_t {
    kPairInput = 0,
    kPairStIn = 1,
    kPairFxRtn = 2,
    kPairGroup = 3,
    kPairMix = 4,
    kPairStMix = 5,
    kPairStereo = 6,
    kPairMono = 7,
    kPairMatrix = 8,
    kPairNone = 9,
};

// Sides: 0 not paired, 1 left (partner next), 2 right (partner previous).
// Kept for input channels 0-39, mixes 0-7 and matrices 0-3; the fixed kinds
// answer by parity. Every operation takes "MMSLink" for its own duration.
class ZorvanMMSStLinkInfo {
public:
    static constexpr std::uint32_t kInputEntries = 40;
    static constexpr std::uint32_t kMixEntries = 8;
    static constexpr std::uint32_t kMatrixEntries = 4;

    std::uint32_t getPartner(std::uint32_t kind, std::uint32_t index);
    std::uint32_t getSide(std::uint32_t kind, std::uint32_t index);
    bool isPaired(std::uint32_t kind, std::uint32_t index);
    // 0, or 0x80000000 for a kind or index the table does not keep.
    HResult setSide(std::uint32_t kind, std::uint32_t index, std::uint32_t side);

private:
    std::uint32_t* slot(std::uint32_t kind, std::uint32_t index);
    std::uint32_t sideLocked(std::uint32_t kind, std::uint32_t index);

    ZorvanMMSLinkMutex m_lock;
    std::uint32_t m_input[kInputEntries] = {};
    std::uint32_t m_mix[kMixEntries] = {};
    std::uint32_t m_matrix[kMatrixEntries] = {};
};

// Items (numbered path records) and member sets (ordered by depth, then node
// identifiers) of one link's kind. Each set owns its records: resolution
// writes into them, so two sets never share resolution state.
class ZorvanMMSPluginAddressSet {
public:
    struct RecordOrder {
        bool operator()(const ZorvanPathRecord* a, const ZorvanPathRecord* b) const;
    };
    using MemberSet = std::set<const ZorvanPathRecord*, RecordOrder>;

    explicit ZorvanMMSPluginAddressSet(std::uint32_t kind) : m_kind(kind) {}
    virtual ~ZorvanMMSPluginAddressSet() = default;
    ZorvanMMSPluginAddressSet(const ZorvanMMSPluginAddressSet&) = delete;
    ZorvanMMSPluginAddressSet& operator=(const ZorvanMMSPluginAddressSet&) = delete;

    virtual HResult resolveInField(MMS::IField* field, const char* rootName);
    virtual HResult resolve(MMS::CollectionWrapper* access) = 0;

    // Resolves every record: the last success when at least one resolved,
    // else 0x80000000. Paths are measured up to 120 characters.
    static HResult resolveItems(MMS::CollectionWrapper* access, ZorvanPathRecord* records, std::uint32_t count);
    static HResult resolveItemsInField(MMS::IField* field, const char* rootName, ZorvanPathRecord* records,
                                       std::uint32_t count);

    [[nodiscard]] std::uint32_t getKind() const { return m_kind; }
    // Inline: the link nodes ask these on every linked write.
    [[nodiscard]] const ZorvanPathRecord* getItem(std::uint32_t i) const
    {
        return i < m_items.size() ? &m_items[i] : nullptr;
    }
    // Item i exists, is resolved, and has exactly these node identifiers.
    [[nodiscard]] bool isItem(std::uint32_t i, const std::uint32_t* ids, std::uint32_t depth) const
    {
        if (!hasItem(i) || ids == nullptr || m_items[i].depth != depth || depth == 0) {
            return false;
        }
        const std::uint32_t* handle = m_items[i].handle;
        for (std::uint32_t l = 0; l < depth; ++l) {
            if (handle[l] != ids[l]) {
                return false;
            }
        }
        return true;
    }
    [[nodiscard]] bool hasItem(std::uint32_t i) const
    {
        return i < m_items.size() && m_items[i].resolved && m_items[i].path != nullptr;
    }
    [[nodiscard]] const MemberSet& getMemberSet(std::uint32_t k) const;
    [[nodiscard]] bool isMember(std::uint32_t k, const std::uint32_t* ids, std::uint32_t depth) const;
    [[nodiscard]] std::uint32_t getItemCount() const { return static_cast<std::uint32_t>(m_items.size()); }
    // Appends every resolved item as an exact watched address.
    void appendItemAddresses(std::vector<ZorvanWatchedAddress>* out) const;
    // Every record of member set k, resolved or not (for diagnostics).
    [[nodiscard]] const std::vector<ZorvanPathRecord>& getMemberRecords(std::uint32_t k) const;

protected:
    // Storage set-up by the subclass: item paths (null: no such item) and
    // member-set paths. Member paths given again after resolveAll take effect
    // at the next resolveAll; until then that set is empty.
    void setItems(const char* const* paths, std::uint32_t count);
    void setMembers(std::uint32_t k, const char* const* paths, std::uint32_t count);
    HResult resolveAll(MMS::CollectionWrapper* access, MMS::IField* field, const char* rootName);

    std::vector<ZorvanPathRecord> m_items;
    std::vector<std::vector<ZorvanPathRecord>> m_memberRecords;
    std::vector<MemberSet> m_memberSets;

private:
    // The resolved members of each set as flat keys in MemberSet order (the
    // identifiers behind the depth are zero), searched by isMember without
    // following tree nodes; rebuilt with the sets in resolveAll.
    struct MemberKey {
        std::uint32_t depth;
        std::uint32_t handle[MMS::MAX_LEVELS];
    };
    // A filter word per set: a key whose bit is clear is no member, so most
    // writes outside a set are refused without the search.
    static constexpr std::uint32_t kFilterWords = 16;
    struct MemberFilter {
        std::uint64_t words[kFilterWords];
    };
    static std::uint32_t keyBit(const MemberKey& key)
    {
        std::uint32_t h = key.depth * 0x9E3779B1u;
        for (std::uint32_t l = 0; l < MMS::MAX_LEVELS; ++l) {
            h = (h ^ key.handle[l]) * 0x9E3779B1u;
        }
        return h >> 22;  // 0 .. 64 * kFilterWords - 1
    }
    static bool keyBefore(const MemberKey& a, const MemberKey& b)
    {
        if (a.depth != b.depth) {
            return a.depth < b.depth;
        }
        for (std::uint32_t l = 0; l < MMS::MAX_LEVELS; ++l) {
            if (a.handle[l] != b.handle[l]) {
                return a.handle[l] < b.handle[l];
            }
        }
        return false;
    }
    std::vector<std::vector<MemberKey>> m_memberKeys;
    std::vector<MemberFilter> m_memberFilters;
    std::uint32_t m_kind;
};

class ZorvanMMSPluginNodeObserver {
public:
    virtual ~ZorvanMMSPluginNodeObserver() = default;
    virtual HResult onNodeNotify(const HVariant& value, const char* text, std::uint32_t length,
                                 const ZorvanMMSChange* change);
};

class ZorvanMMSPluginNodeSubject {
public:
    HResult addObserver(ZorvanMMSPluginNodeObserver* observer);
    HResult notify(const HVariant& value, const char* text, std::uint32_t length, const ZorvanMMSChange* change);

private:
    std::vector<ZorvanMMSPluginNodeObserver*> m_observers;
};

// Base of every link node. The plug-in hands each change of its field to
// onParameterChanged; writes through the link access run no link again.
class ZorvanMMSPluginNode : public IZorvanLink {
public:
    ZorvanMMSPluginNode() = default;
    ~ZorvanMMSPluginNode() override = default;
    ZorvanMMSPluginNode(const ZorvanMMSPluginNode&) = delete;
    ZorvanMMSPluginNode& operator=(const ZorvanMMSPluginNode&) = delete;

    virtual HResult attach() = 0;
    // The number of writes made, or a result with bit 31 set.
    virtual HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue,
                                       std::uint32_t parent, const ZorvanMMSChange* change,
                                       MMS::MMS_PLUGIN_STRUCT* context) = 0;
    virtual HResult copyIndices(std::uint32_t* destination, std::uint32_t count, const std::uint32_t* source);
    // Copies every element of a parameter from channel `from` to `to`.
    virtual HResult apply(std::uint32_t from, std::uint32_t to, const std::uint32_t* ids, std::uint32_t depth,
                          MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter);
    virtual HResult propagate(std::uint32_t from, std::uint32_t to, const std::uint32_t* ids,
                              const std::uint32_t* indices, std::uint32_t depth, std::uint32_t level,
                              MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter);
    virtual std::uint32_t partner(std::uint32_t index) { return (index & 1u) != 0 ? index - 1 : index + 1; }

    // IZorvanLink: the plug-in's call. Without a previous value, node
    // identifiers or indices nothing is called.
    HResult onChangeLinkedValue(const HVariant& newValue, const HVariant& previousValue, std::uint32_t elementIndex,
                                const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                MMS::ILinkReason* reason, MMS::MMS_PLUGIN_STRUCT* context) override;

    void setLinkAccess(MMS::CollectionWrapper* access) { m_access = access; }
    [[nodiscard]] MMS::CollectionWrapper* getLinkAccess() const { return m_access; }

protected:
    // Link-access shorthands (element 0 of the attached collection).
    HResult readAt(HVariant* out, const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t depth,
                   MMS::MMS_PLUGIN_STRUCT* context);
    HResult writeAt(const HVariant& value, const std::uint32_t* ids, const std::uint32_t* indices,
                    std::uint32_t depth, MMS::MMS_PLUGIN_STRUCT* context);

    MMS::CollectionWrapper* m_access = nullptr;
};

// Base of the nodes that keep a second field's per-channel settings of a
// stereo pair equal. Kinds are the stereo link's channel kinds.
class ZorvanStLinkOtherField : public ZorvanMMSPluginNode {
public:
    ZorvanStLinkOtherField(MMS::IField* field, ZorvanMMSStLinkInfo* pairs) : m_field(field), m_pairs(pairs) {}
    virtual HResult onPairFormed(std::uint32_t kind, std::uint32_t a, std::uint32_t b, std::uint32_t* counter) = 0;
    virtual HResult onPairBroken(std::uint32_t kind, std::uint32_t a, std::uint32_t* counter) = 0;

protected:
    MMS::IField* m_field;
    ZorvanMMSStLinkInfo* m_pairs;
};

// Copies a change context for writes to other elements: same context, the
// writer's tag cleared.
MMS::MMS_PLUGIN_STRUCT zorvanClearedContext(const MMS::MMS_PLUGIN_STRUCT* context);

}  // namespace ZORVAN
