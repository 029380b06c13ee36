/*
 * Hands value changes in the linked fields to the links that watch them. The manager registers one
 * plug-in at the root of each linked field, then build creates the link nodes, adds them to the
 * plug-ins and attaches them. On a change, a plug-in looks up a 64-bit mask in which bit i stands
 * for the link at position i, and calls those links in order. The lookup tables are tied to a
 * process-wide generation counter and are rebuilt at the next change after it moved or a link was
 * added or removed. Plug-ins hold plain pointers; the manager owns nodes and plug-ins.
 */
#include "ZorvanMMSLinkPlugin.h"

#include "ZorvanLinkRegistration.h"
#include "ZorvanMMSPluginNode.h"
#include "ZorvanStLink.h"
#include "ZorvanStLinkOtherFields.h"

#include "mmsf_FieldCollection.h"
#include "mms_Field.h"
#include "mms_result.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace ZORVAN {

namespace {

// These names have to agree with zvLinkedRootOf below. A root missing here makes registerRoot
// answer 1, which attachToField turns into 0, so the field would stay without a plug-in and no
// error would show.
const char* const kLinkedRoots[] = {"Mixing", "Processing", "Setup", "Security", "Volatile", "SceneInfo"};

}  // namespace

void zorvanRenewLinkAddresses()
{
    // Nothing is rebuilt here. Each plug-in compares its own generation with this counter when a
    // change arrives and builds its tables then.
    g_zorvanLinkAddressGeneration.fetch_add(1, std::memory_order_acq_rel);
}

ZorvanMMSLinkPlugin::ZorvanMMSLinkPlugin()
{
    m_table[0] = MMS::LinkTableEntry{"", {0, 0, 0, 0, 0}, 0, false};
}

ZorvanMMSLinkPlugin::~ZorvanMMSLinkPlugin() = default;

HResult ZorvanMMSLinkPlugin::getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count)
{
    // Either output may be null when the caller wants just the other one. The table handed out
    // belongs to the plug-in, and its single entry is the one filled in the constructor.
    if (table != nullptr) {
        *table = m_table;
    }
    if (count != nullptr) {
        *count = 1;
    }
    return 0;
}

HResult ZorvanMMSLinkPlugin::attach(MMS::CollectionWrapper* wrapper)
{
    // Zero marks the tables as not built. That works as long as the process-wide counter itself is
    // not zero when changes arrive.
    m_dispatchGeneration = 0;
    return BasedPlugin::attach(wrapper);
}

HResult ZorvanMMSLinkPlugin::detach()
{
    m_dispatchGeneration = 0;
    return BasedPlugin::detach();
}

std::uint32_t ZorvanMMSLinkPlugin::exactHash(const std::uint32_t* ids, std::uint32_t depth)
{
    // The depth goes into the start value, so that an address and a longer one beginning with the
    // same ids start differently. Building and lookup must both use this function, or stored
    // addresses are no longer found.
    std::uint32_t h = depth * 0x9E3779B1u;
    for (std::uint32_t l = 0; l < depth; ++l) {
        h = (h ^ ids[l]) * 0x9E3779B1u;
    }
    // Callers keep just the low bits as the slot number; the shift brings high bits down into
    // them.
    return h ^ (h >> 15);
}

void ZorvanMMSLinkPlugin::buildDispatch()
{
    // Read first: a resolution during the build makes the next change build
    // again.
    const std::uint64_t generation = zorvanLinkAddressGeneration();
    m_everyChange = 0;
    m_prefixes.clear();
    m_exact.clear();
    // No change with zero levels reaches the comparison with the remembered address, so this makes
    // the next one look its links up afresh.
    m_lastCount = 0;
    std::vector<ZorvanWatchedAddress> exact;
    std::vector<std::uint64_t> exactLinks;
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        if (i >= 64) {
            break;  // not dispatched by mask (see onChangeLinkedValue)
        }
        // The bit is the link's position in the list, which is why a removal, which moves later
        // links down, has to drop the tables.
        const std::uint64_t bit = std::uint64_t(1) << i;
        std::vector<ZorvanWatchedAddress> declared;
        // A link that does not declare its addresses, or declares one with an unusable depth,
        // hears every change. Calling it too often is preferred to missing a change it needs.
        bool all = !m_links[i]->declareWatchedAddresses(&declared);
        for (const ZorvanWatchedAddress& a : declared) {
            all = all || a.depth == 0 || a.depth > MMS::MAX_LEVELS;
        }
        if (all) {
            m_everyChange |= bit;
            continue;
        }
        for (const ZorvanWatchedAddress& a : declared) {
            if (!a.exact) {
                m_prefixes.push_back(PrefixWatch{a, bit});
                continue;
            }
            exact.push_back(a);
            exactLinks.push_back(bit);
        }
    }
    std::size_t slots = 16;
    // The size stays a power of two, so that masking with size minus one works, and at least twice
    // the number of addresses, so that a free slot remains to end each search. With 20 addresses
    // it goes from 16 to 32 to 64.
    while (slots < 2 * exact.size()) {
        slots *= 2;
    }
    m_exact.assign(slots, ExactKey{{0, 0, 0, 0, 0}, 0, 0});
    for (std::size_t k = 0; k < exact.size(); ++k) {
        const ZorvanWatchedAddress& a = exact[k];
        std::size_t at = exactHash(a.ids, a.depth) & (slots - 1);
        for (;;) {
            ExactKey& slot = m_exact[at];
            // Depth 0 means a free slot. No real entry can look like one, because links with a
            // zero depth were sorted out above.
            if (slot.depth == 0) {
                slot.depth = a.depth;
                std::copy(a.ids, a.ids + a.depth, slot.ids);
                slot.links = exactLinks[k];
                break;
            }
            // Several links may watch the same address; they share one slot and their bits are
            // combined.
            if (slot.depth == a.depth && std::equal(a.ids, a.ids + a.depth, slot.ids)) {
                slot.links |= exactLinks[k];
                break;
            }
            at = (at + 1) & (slots - 1);
        }
    }
    // Stored last, and with the value read at the start. If the counter moved during the build,
    // the two differ and the tables are built again.
    m_dispatchGeneration = generation;
}

std::uint64_t ZorvanMMSLinkPlugin::linksFor(const std::uint32_t* ids, std::uint32_t count) const
{
    const auto same = [ids](const std::uint32_t* watched, std::uint32_t depth) {
        for (std::uint32_t l = 0; l < depth; ++l) {
            if (watched[l] != ids[l]) {
                return false;
            }
        }
        return true;
    };
    std::uint64_t links = m_everyChange;
    for (const PrefixWatch& p : m_prefixes) {
        // The depth is compared first, so the id comparison never runs past the end of a shorter
        // changed address. A watched address of two levels matches changes at that level and at
        // any level below it.
        if (p.address.depth <= count && same(p.address.ids, p.address.depth)) {
            links |= p.link;
        }
    }
    // An empty table would turn the mask below into all ones, so it is skipped. Addresses deeper
    // than MAX_LEVELS cannot be in the table.
    if (count <= MMS::MAX_LEVELS && !m_exact.empty()) {
        const std::size_t mask = m_exact.size() - 1;
        for (std::size_t at = exactHash(ids, count) & mask;; at = (at + 1) & mask) {
            const ExactKey& slot = m_exact[at];
            // The search follows the same steps as the insertion in buildDispatch, so a free slot
            // proves that the address is not stored.
            if (slot.depth == 0) {
                break;
            }
            if (slot.depth == count && same(slot.ids, count)) {
                links |= slot.links;
                break;
            }
        }
    }
    return links;
}

HResult ZorvanMMSLinkPlugin::onChangeLinkedValue(const HVariant& newValue, const HVariant& previousValue,
                                                 std::uint32_t elementIndex, const std::uint32_t* ids,
                                                 const std::uint32_t* indices, std::uint32_t count,
                                                 MMS::ILinkReason* reason, MMS::MMS_PLUGIN_STRUCT* context)
{
    HResult sum = 0;
    // Results are collected rather than ending the round: a failing link sets the top bit and the
    // links after it are still called. Other results are added up.
    const auto add = [&sum](HResult r) {
        if (hlib_failed(r)) {
            sum |= 0x80000000u;
        } else {
            sum += r;
        }
    };
    if (ids == nullptr || count == 0) {
        // A change of the collection itself: every link hears it.
        for (IZorvanLink* link : m_links) {
            add(link->onChangeLinkedValue(newValue, previousValue, elementIndex, ids, indices, count, reason,
                                          context));
        }
        return sum;
    }
    const std::uint64_t current = zorvanLinkAddressGeneration();
    // Tables are left alone while a walk is under way further up the call stack, since that walk
    // relies on its bits matching the present positions.
    if (m_dispatchGeneration != current && m_walking == 0) {
        buildDispatch();
    }
    if (m_dispatchGeneration != current || m_links.size() > 64) {
        // Addresses changed during a change this plug-in is still handing
        // out (a link wrote to its own field), or more links than the mask
        // holds: this one goes to every link.
        for (IZorvanLink* link : m_links) {
            add(link->onChangeLinkedValue(newValue, previousValue, elementIndex, ids, indices, count, reason,
                                          context));
        }
        return sum;
    }
    // The mask is not rebuilt while a walk runs; a link added or removed
    // meanwhile ends the walk.
    ++m_walking;
    // Successive changes often concern the same parameter with other indices. Only the ids decide
    // which links are concerned, so the last mask can then be used without a lookup.
    bool again = count == m_lastCount;
    for (std::uint32_t l = 0; l < count && again; ++l) {
        again = ids[l] == m_lastIds[l];
    }
    if (!again && count <= MMS::MAX_LEVELS) {
        rememberLinksFor(ids, count);
    }
    // A copy is taken because a link may write another value during the walk; the nested change
    // then overwrites m_lastLinks. Addresses too deep to be remembered are looked up each time.
    const std::uint64_t found = again || count <= MMS::MAX_LEVELS ? m_lastLinks : linksFor(ids, count);
    // Clearing the lowest set bit each time calls the links in the order they were added: mask 18
    // (binary 10010) calls link 1, then link 4. Adding or removing a link sets the plug-in's
    // generation to zero and ends the loop, whereas a moved global counter alone does not.
    for (std::uint64_t links = found; links != 0 && m_dispatchGeneration == current;
         links &= links - 1) {
        const auto i = static_cast<std::size_t>(__builtin_ctzll(links));
        if (i >= m_links.size()) {
            break;
        }
        add(m_links[i]->onChangeLinkedValue(newValue, previousValue, elementIndex, ids, indices, count, reason,
                                            context));
    }
    --m_walking;
    return sum;
}

void ZorvanMMSLinkPlugin::rememberLinksFor(const std::uint32_t* ids, std::uint32_t count)
{
    // The caller must have checked the count against MAX_LEVELS, because the ids are copied
    // without a further test.
    m_lastLinks = linksFor(ids, count);
    std::copy(ids, ids + count, m_lastIds);
    m_lastCount = count;
}

bool ZorvanMMSLinkPlugin::onChangeLinkedWhole(std::int64_t newValue, std::int64_t previousValue, bool isSigned,
                                              std::uint32_t elementIndex, const std::uint32_t* ids,
                                              const std::uint32_t* indices, std::uint32_t count,
                                              MMS::ILinkReason* reason, MMS::MMS_PLUGIN_STRUCT* context,
                                              HResult* answer)
{
    // False means that no link has been called and the answer is untouched. True means that the
    // change was handed out and the answer holds the collected results, even if a link failed.
    if (ids == nullptr || count == 0 || count > MMS::MAX_LEVELS || answer == nullptr) {
        return false;
    }
    const std::uint64_t current = zorvanLinkAddressGeneration();
    if (m_dispatchGeneration != current && m_walking == 0) {
        buildDispatch();
    }
    if (m_dispatchGeneration != current || m_links.size() > 64) {
        return false;
    }
    bool again = count == m_lastCount;
    for (std::uint32_t l = 0; l < count && again; ++l) {
        again = ids[l] == m_lastIds[l];
    }
    if (!again) {
        rememberLinksFor(ids, count);
    }
    // As onChangeLinkedValue hands the change out.
    HResult sum = 0;
    ++m_walking;
    for (std::uint64_t links = m_lastLinks; links != 0 && m_dispatchGeneration == current; links &= links - 1) {
        const auto i = static_cast<std::size_t>(__builtin_ctzll(links));
        if (i >= m_links.size()) {
            break;
        }
        const HResult r = m_links[i]->onChangeLinkedWhole(newValue, previousValue, isSigned, elementIndex, ids,
                                                          indices, count, reason, context);
        if (hlib_failed(r)) {
            sum |= 0x80000000u;
        } else {
            sum += r;
        }
    }
    --m_walking;
    *answer = sum;
    return true;
}

HResult IZorvanLink::onChangeLinkedWhole(std::int64_t newValue, std::int64_t previousValue, bool isSigned,
                                         std::uint32_t elementIndex, const std::uint32_t* ids,
                                         const std::uint32_t* indices, std::uint32_t count, MMS::ILinkReason* reason,
                                         MMS::MMS_PLUGIN_STRUCT* context)
{
    // Links without their own whole-number handling end up here and get the change as value
    // objects through the general method.
    return onChangeLinkedValue(zorvanWholeValueObject(newValue, isSigned),
                               zorvanWholeValueObject(previousValue, isSigned), elementIndex, ids, indices, count,
                               reason, context);
}

HVariant zorvanWholeValueObject(std::int64_t value, bool isSigned)
{
    // The value is narrowed to 32 bits, so it has to fit the signed or unsigned range the flag
    // names. -3 with the signed flag stays -3.
    return isSigned ? HVariant(static_cast<std::int32_t>(value)) : HVariant(static_cast<std::uint32_t>(value));
}

void ZorvanMMSLinkPlugin::addLink(IZorvanLink* link)
{
    // A link entered twice would have two bits and be called twice for one change, so a repeated
    // add does nothing. Only the pointer is stored; the link must be removed before it is
    // destroyed if changes can still arrive.
    if (link == nullptr || std::find(m_links.begin(), m_links.end(), link) != m_links.end()) {
        return;
    }
    m_links.push_back(link);
    m_dispatchGeneration = 0;
}

void ZorvanMMSLinkPlugin::removeLink(IZorvanLink* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
    m_dispatchGeneration = 0;
}

bool isLinkedRoot(const char* rootName)
{
    if (rootName == nullptr) {
        return false;
    }
    for (const char* name : kLinkedRoots) {
        if (std::strcmp(name, rootName) == 0) {
            return true;
        }
    }
    return false;
}

HResult ZorvanMMSLinkPlugin::addNode(ZorvanMMSPluginNode* node)
{
    // The node goes into two lists: m_nodes for attachNodes, and the link list for the
    // distribution of changes. Nodes have to be added before attachNodes runs, because that works
    // only once.
    if (node == nullptr) {
        return 0x80000000u;
    }
    m_nodes.push_back(node);
    addLink(node);
    return 0;
}

HResult ZorvanMMSLinkPlugin::attachNodes()
{
    if (m_nodesAttached) {
        return 0;
    }
    for (ZorvanMMSPluginNode* node : m_nodes) {
        // The field is handed over before the node is attached, so that it is already available
        // during attach.
        node->setLinkAccess(getField());
        (void)node->attach();
    }
    m_nodesAttached = true;
    // Tables built before the nodes were attached are dropped, so that their watched addresses are
    // asked for again.
    m_dispatchGeneration = 0;
    return 0;
}

ZorvanMMSLinkPluginManager::ZorvanMMSLinkPluginManager() : m_pairs(std::make_unique<ZorvanMMSStLinkInfo>()) {}

// The plug-ins are not unregistered here: a field detaches its plug-ins when
// it is deleted, so the fields go first and the manager after them (call
// releaseAll before to take the plug-ins out of fields that stay).
ZorvanMMSLinkPluginManager::~ZorvanMMSLinkPluginManager()
{
    // Plug-ins still hold plain pointers to the nodes at this point, so no change may be handed
    // out from here on.
    m_nodes.clear();
    m_entries.clear();
}

namespace {

// Field index -> linked root name, or null.
const char* zvLinkedRootOf(std::uint32_t fieldIndex)
{
    switch (fieldIndex) {
    case 0:
        return "Mixing";
    case 1:
        return "Processing";
    case 3:
        return "Setup";
    case 5:
        return "Security";
    case 6:
        return "Volatile";
    case 12:
        return "SceneInfo";
    default:
        return nullptr;
    }
}

}  // namespace

HResult ZorvanMMSLinkPluginManager::attachToField(MMS::IField* field, std::uint32_t fieldIndex)
{
    const char* root = zvLinkedRootOf(fieldIndex);
    // A field index without a linked root is no error: the call succeeds and registers nothing, so
    // callers can pass every field through here.
    if (root == nullptr) {
        return 0;
    }
    if (field == nullptr) {
        return 0x80000000u;
    }
    return hlib_failed(registerRoot(field, root)) ? 0x80000000u : 0;
}

ZorvanMMSLinkPlugin* ZorvanMMSLinkPluginManager::findPlugin(std::uint32_t fieldIndex) const
{
    const char* root = zvLinkedRootOf(fieldIndex);
    return root != nullptr ? getPlugin(root) : nullptr;
}

HResult ZorvanMMSLinkPluginManager::build(MMSFUNC::FieldCollection* fields)
{
    if (fields == nullptr) {
        return 0x80000000u;
    }
    // attachToField must have run for fields 0, 1, 3, 5, 6 and 12 before, otherwise the build
    // fails at the first plug-in it misses. It is meant to run once per manager, since nodes added
    // by a second run would not be attached.
    ZorvanMMSLinkPlugin* mixing = findPlugin(0);
    if (mixing == nullptr) {
        return 0x80000000u;
    }
    m_fields = fields;
    auto stereo = std::make_unique<ZorvanStLink>(fields, m_pairs.get());
    // The plain pointer stays valid after the move below, because moving the owner does not move
    // the object itself.
    m_stereoLink = stereo.get();
    (void)mixing->addNode(stereo.get());
    m_nodes.push_back(std::move(stereo));

    // The other links of a field run in a fixed place around its stereo link
    // (before or after it), so that a pair's partner sees finished values.
    ZorvanLinkBuildContext context;
    context.fields = fields;
    context.pairs = m_pairs.get();
    context.stereoLink = m_stereoLink;
    context.owner = &m_nodes;
    (void)zorvanAddLinkNodes(context, 0, ZorvanLinkPlace::AfterStereoLink, mixing, fields->getField(0));
    (void)mixing->attachNodes();

    // The companions on the other fields, in the order the device-control
    // thread builds them; each watches its own field and hears of pairs.
    const std::uint32_t order[] = {1, 6, 3, 5, 12};
    // A failure stops the loop and leaves what was built so far in place. If the cue links cannot
    // start after field 3, fields 1, 6 and 3 are attached, while 5 and 12 have no nodes yet.
    for (std::uint32_t index : order) {
        ZorvanMMSLinkPlugin* plugin = findPlugin(index);
        MMS::Field* field = fields->getField(index);
        if (plugin == nullptr || field == nullptr) {
            return 0x80000000u;
        }
        (void)zorvanAddLinkNodes(context, index, ZorvanLinkPlace::BeforeStereoLink, plugin, field);
        std::unique_ptr<ZorvanStLinkOtherField> node(createStLinkOtherField(index, fields, field, m_pairs.get()));
        // A field may have no companion of its own; its other links are added all the same. A
        // companion is both an observer of the stereo link and a node of its own field's plug-in.
        if (node) {
            (void)m_stereoLink->addObserver(node.get());
            (void)plugin->addNode(node.get());
            m_nodes.push_back(std::move(node));
        }
        (void)zorvanAddLinkNodes(context, index, ZorvanLinkPlace::AfterStereoLink, plugin, field);
        (void)plugin->attachNodes();
        // Known as soon as it runs, so that refresh and resynchronisation
        // reach it even when a later field stops the build.
        m_cueStack = context.cueStack;
        if (index == 3) {
            // "Setup" holds the cue mode: the cue links start from it.
            const HResult r = zorvanStartCueLinks(context);
            if (hlib_failed(r)) {
                return r;
            }
        }
    }
    return 0;
}

HResult ZorvanMMSLinkPluginManager::refreshLinks()
{
    // Before build has created the stereo link this fails. The pairs are reloaded first, so that
    // the cue side is notified only when they are up to date.
    if (m_stereoLink == nullptr || hlib_failed(m_stereoLink->reloadPairs())) {
        return 0x80000000u;
    }
    return zorvanNotifyCueMode(m_fields, m_cueStack);
}

HResult ZorvanMMSLinkPluginManager::resynchronizeLinks()
{
    // Same conditions as refreshLinks, but followed by a resynchronisation of the cues instead of
    // a notification of the cue mode.
    if (m_stereoLink == nullptr || hlib_failed(m_stereoLink->reloadPairs())) {
        return 0x80000000u;
    }
    return zorvanResynchronizeCues(m_fields, m_cueStack);
}

HResult ZorvanMMSLinkPluginManager::registerRoot(MMS::IField* field, const char* rootName)
{
    if (field == nullptr) {
        return MMS::MMS_E_ARGUMENT;
    }
    // The zeroed buffer and the copy of at most NAME_SIZE - 1 characters keep the name terminated,
    // even when a longer one is cut.
    char name[MMS::NAME_SIZE] = {};
    if (rootName != nullptr) {
        std::strncpy(name, rootName, MMS::NAME_SIZE - 1);
    } else {
        const HResult r = field->getRootName(name, 0);
        if (hlib_failed(r)) {
            return r;
        }
        name[MMS::NAME_SIZE - 1] = '\0';
    }
    if (!isLinkedRoot(name)) {
        // A positive answer, so hlib_failed does not see it as an error; it tells the caller that
        // this root takes no plug-in.
        return 1;
    }
    auto plugin = std::make_unique<ZorvanMMSLinkPlugin>();
    const std::string path = std::string("/") + name;
    const HResult r =
        field->registerLinkByPath(plugin.get(), name, path.c_str(), static_cast<std::uint32_t>(path.size()));
    // On this path the plug-in is destroyed with its local owner and no entry is made.
    if (hlib_failed(r)) {
        return r;
    }
    // The field got the plug-in's address above. Passing ownership to the entry keeps that
    // address, and the entry keeps field and name for taking it out again in releaseAll.
    Entry entry{field, {}, std::move(plugin)};
    std::memcpy(entry.rootName, name, sizeof(name));
    m_entries.push_back(std::move(entry));
    return r;
}

void ZorvanMMSLinkPluginManager::releaseAll()
{
    // The fields must still exist, since each one is called here. Nodes and the stereo link are
    // kept; only the plug-ins are let go.
    for (Entry& entry : m_entries) {
        const std::string path = std::string("/") + entry.rootName;
        const HResult r = entry.field->unregisterLinkByPath(entry.rootName, path.c_str(),
                                                            static_cast<std::uint32_t>(path.size()));
        // A root that keeps the plug-in (it refuses while running) still
        // points at it until the field is deleted: the plug-in lives on
        // until this manager ends.
        if (hlib_failed(r)) {
            m_retained.push_back(std::move(entry.plugin));
        }
    }
    // Destroys the plug-ins that were taken out successfully. From here on getPlugin finds none,
    // not even a retained one.
    m_entries.clear();
}

ZorvanMMSLinkPlugin* ZorvanMMSLinkPluginManager::getPlugin(const char* rootName) const
{
    if (rootName == nullptr) {
        return nullptr;
    }
    // The pointer returned is borrowed and must not be used after releaseAll. If a root was
    // registered twice, the first entry is the one found.
    for (const Entry& entry : m_entries) {
        if (std::strcmp(entry.rootName, rootName) == 0) {
            return entry.plugin.get();
        }
    }
    return nullptr;
}

}  // namespace ZORVAN
