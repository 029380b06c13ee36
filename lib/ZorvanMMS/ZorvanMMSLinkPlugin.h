#pragma once

#include "mms_IField.h"
#include "mms_plugin.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The console's link plug-in: attached to the root collection of each linked
// memory root, it hands every linked change to the link objects it holds
// (stereo, pan, mute, delay ... links). It runs inside the write that made
// the change, under the field's exclusive lock, on the writing thread.
namespace MMSFUNC {
class FieldCollection;
}

namespace ZORVAN {

class ZorvanMMSPluginNode;
class ZorvanMMSStLinkInfo;
class ZorvanStLink;
class ZorvanCueStack;

// A node-identifier path below the collection of a link's plug-in. A change
// is inside it when its identifiers begin with these (exact: when they are
// these, no more and no fewer).
struct ZorvanWatchedAddress {
    std::uint32_t ids[MMS::MAX_LEVELS];
    std::uint32_t depth;
    bool exact;
};

// Renewed whenever link addresses are resolved or bound anew (a field's
// definition changed, links attached again): plug-ins then ask their links
// for their addresses again before the next change.
// Inline: every linked write asks it.
inline std::atomic<std::uint64_t> g_zorvanLinkAddressGeneration{1};  // 0 means "not built"
inline std::uint64_t zorvanLinkAddressGeneration()
{
    return g_zorvanLinkAddressGeneration.load(std::memory_order_acquire);
}
void zorvanRenewLinkAddresses();

// One link object of the plug-in. Answers like a link plug-in: 0 nothing
// done, a positive value the bits of what it changed, a negative value a
// failure.
class IZorvanLink {
public:
    virtual ~IZorvanLink() = default;
    // The addresses this link acts on: the plug-in hands it only the changes
    // inside one of them, and the link promises to answer 0 to every other
    // change. False (the default) declares nothing: the link is handed every
    // change.
    virtual bool declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const
    {
        (void)out;
        return false;
    }
    virtual HResult onChangeLinkedValue(const HVariant& newValue, const HVariant& previousValue,
                                        std::uint32_t elementIndex, const std::uint32_t* ids,
                                        const std::uint32_t* indices, std::uint32_t count, MMS::ILinkReason* reason,
                                        MMS::MMS_PLUGIN_STRUCT* context) = 0;
    // A change of a whole-number element (values as
    // MMS::ILinkPlugin::onChangeLinkedWhole has them), answered as
    // onChangeLinkedValue with their value objects would answer it. The
    // default makes the value objects and calls onChangeLinkedValue.
    virtual HResult onChangeLinkedWhole(std::int64_t newValue, std::int64_t previousValue, bool isSigned,
                                        std::uint32_t elementIndex, const std::uint32_t* ids,
                                        const std::uint32_t* indices, std::uint32_t count, MMS::ILinkReason* reason,
                                        MMS::MMS_PLUGIN_STRUCT* context);
};

// The value object of a whole number as MMS::ILinkPlugin::onChangeLinkedWhole
// hands it over.
HVariant zorvanWholeValueObject(std::int64_t value, bool isSigned);

class ZorvanMMSLinkPlugin : public MMS::BasedPlugin {
public:
    ZorvanMMSLinkPlugin();
    ~ZorvanMMSLinkPlugin() override;

    // Sum of the non-negative results of the link objects that watch the
    // change (in the order they were added); a negative result sets bit 31
    // of the sum.
    HResult onChangeLinkedValue(const HVariant& newValue, const HVariant& previousValue, std::uint32_t elementIndex,
                                const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                MMS::ILinkReason* reason, MMS::MMS_PLUGIN_STRUCT* context) override;
    // The same for a whole-number element, handed to the links as whole
    // numbers; false (nothing called) where onChangeLinkedValue would not
    // hand the change out by the watched addresses.
    bool onChangeLinkedWhole(std::int64_t newValue, std::int64_t previousValue, bool isSigned,
                             std::uint32_t elementIndex, const std::uint32_t* ids, const std::uint32_t* indices,
                             std::uint32_t count, MMS::ILinkReason* reason, MMS::MMS_PLUGIN_STRUCT* context,
                             HResult* answer) override;
    // One entry: the attached collection itself (the empty path). 0.
    HResult getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count) override;

    // Link objects are not owned; add them while the field is stopped or
    // under its exclusive lock. A null or repeated link is ignored.
    void addLink(IZorvanLink* link);
    void removeLink(IZorvanLink* link);
    [[nodiscard]] std::uint32_t getLinkCount() const { return static_cast<std::uint32_t>(m_links.size()); }

    // Link nodes: appended in the order in which they see every change (0,
    // or 0x80000000 for null). attachNodes gives every node the plug-in's
    // link access and calls its attach, once; later calls do nothing. A node
    // whose attach fails stays in the list.
    HResult addNode(ZorvanMMSPluginNode* node);
    HResult attachNodes();

    HResult attach(MMS::CollectionWrapper* wrapper) override;
    HResult detach() override;

private:
    // Which links a change goes to, as a mask over m_links (bit i = link i,
    // so that the links run in the order they were added): the links that
    // take every change, those watching a path the change lies below, and
    // those watching exactly the changed parameter (found in an open hash
    // table of node-identifier keys). With more than 64 links every link
    // takes every change and the mask is not used.
    struct ExactKey {
        std::uint32_t ids[MMS::MAX_LEVELS];
        std::uint32_t depth;  // 0: an empty slot
        std::uint64_t links;
    };
    struct PrefixWatch {
        ZorvanWatchedAddress address;
        std::uint64_t link;
    };
    void buildDispatch();
    [[nodiscard]] std::uint64_t linksFor(const std::uint32_t* ids, std::uint32_t count) const;
    // Keeps the links of a change (count at most MMS::MAX_LEVELS) for the
    // next changes of the same parameter.
    void rememberLinksFor(const std::uint32_t* ids, std::uint32_t count);
    static std::uint32_t exactHash(const std::uint32_t* ids, std::uint32_t depth);

    MMS::LinkTableEntry m_table[1];
    std::vector<IZorvanLink*> m_links;
    std::uint64_t m_everyChange = 0;
    std::vector<PrefixWatch> m_prefixes;
    std::vector<ExactKey> m_exact;  // size a power of two, at most half full
    // The last change's identifiers and links (a fader moved writes the same
    // parameter again and again); cleared with every build.
    std::uint32_t m_lastIds[MMS::MAX_LEVELS] = {};
    std::uint32_t m_lastCount = 0;  // 0: none kept
    std::uint64_t m_lastLinks = 0;
    std::uint64_t m_dispatchGeneration = 0;  // the address generation it was built for; 0 = to build
    std::uint32_t m_walking = 0;              // changes being handed out (nested writes of the same field)
    std::vector<ZorvanMMSPluginNode*> m_nodes;
    bool m_nodesAttached = false;
};

// Whether the console links the root of this name ("Mixing", "Processing",
// "Setup", "Security", "Volatile", "SceneInfo").
bool isLinkedRoot(const char* rootName);

// Creates and owns one plug-in per linked root and registers it with the
// field at "/" + root name. Threads: the device-control thread, at start-up.
// Destroy it after the fields it registered with (they detach its plug-ins).
class ZorvanMMSLinkPluginManager {
public:
    ZorvanMMSLinkPluginManager();
    ~ZorvanMMSLinkPluginManager();
    ZorvanMMSLinkPluginManager(const ZorvanMMSLinkPluginManager&) = delete;
    ZorvanMMSLinkPluginManager& operator=(const ZorvanMMSLinkPluginManager&) = delete;

    // Registers a plug-in for the root (null: the field's first root) when it
    // is a linked root: the field's result, 0x80000002 for a null field, or 1
    // (nothing done) for a root that is not linked. On failure the plug-in is
    // dropped.
    HResult registerRoot(MMS::IField* field, const char* rootName);
    // Unregisters and deletes every plug-in (fields must still live).
    void releaseAll();

    // The plug-in registered for the root name, or null.
    [[nodiscard]] ZorvanMMSLinkPlugin* getPlugin(const char* rootName) const;

    // By field index of the field list: registers a plug-in at the root of
    // fields 0 "Mixing", 1 "Processing", 3 "Setup", 5 "Security", 6 "Volatile"
    // and 12 "SceneInfo"; any other index answers 0 and does nothing. A null
    // field or a failed registration answers 0x80000000.
    HResult attachToField(MMS::IField* field, std::uint32_t fieldIndex);
    [[nodiscard]] ZorvanMMSLinkPlugin* findPlugin(std::uint32_t fieldIndex) const;
    // Creates every link node (the stereo link and the other links on
    // "Mixing", their companions and the cue, mute and user-account links on
    // the other fields) and attaches them; then passes the cue mode to the
    // cue stack and clears all cues. 0 or 0x80000000 (a linked field or its
    // plug-in is missing, the cue mode is unreadable; the nodes made so far
    // stay).
    HResult build(MMSFUNC::FieldCollection* fields);
    // The stereo link reloads its pair table from memory (after the Mixing
    // memory has been replaced) and the cue stack is told the cue mode
    // again. 0 or 0x80000000.
    HResult refreshLinks();
    // As refreshLinks, but the cue stack rebuilds its records from the cue
    // switches in memory (after a synchronisation). 0 or 0x80000000.
    HResult resynchronizeLinks();

    [[nodiscard]] ZorvanStLink* getStereoLink() const { return m_stereoLink; }
    [[nodiscard]] ZorvanMMSStLinkInfo* getPairTable() const { return m_pairs.get(); }

private:
    struct Entry {
        MMS::IField* field;
        char rootName[MMS::NAME_SIZE];
        std::unique_ptr<ZorvanMMSLinkPlugin> plugin;
    };
    std::vector<Entry> m_entries;
    std::unique_ptr<ZorvanMMSStLinkInfo> m_pairs;
    std::vector<std::unique_ptr<ZorvanMMSPluginNode>> m_nodes;
    // Plug-ins that a running root kept at release; freed with the manager
    // (before the nodes).
    std::vector<std::unique_ptr<ZorvanMMSLinkPlugin>> m_retained;
    ZorvanStLink* m_stereoLink = nullptr;
    MMSFUNC::FieldCollection* m_fields = nullptr;
    ZorvanCueStack* m_cueStack = nullptr;
};

}  // namespace ZORVAN
