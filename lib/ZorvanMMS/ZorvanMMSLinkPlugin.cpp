#include "ZorvanMMSLinkPlugin.h"

#include "ZorvanLinkRegistration.h"
#include "ZorvanMMSPluginNode.h"
#include "ZorvanStLink.h"
#include "ZorvanStLinkOtherFields.h"

#include "mmsf_FieldCollection.h"
#include "mms_Field.h"
#include "mms_result.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ZORVAN {

namespace {

const char* const kLinkedRoots[] = {"Mixing", "Processing", "Setup", "Security", "Volatile", "SceneInfo"};

}  // namespace

ZorvanMMSLinkPlugin::ZorvanMMSLinkPlugin()
{
    m_table[0] = MMS::LinkTableEntry{"", {0, 0, 0, 0, 0}, 0, false};
}

ZorvanMMSLinkPlugin::~ZorvanMMSLinkPlugin() = default;

HResult ZorvanMMSLinkPlugin::getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count)
{
    if (table != nullptr) {
        *table = m_table;
    }
    if (count != nullptr) {
        *count = 1;
    }
    return 0;
}

HResult ZorvanMMSLinkPlugin::onChangeLinkedValue(const HVariant& newValue, const HVariant& previousValue,
                                                 std::uint32_t elementIndex, const std::uint32_t* ids,
                                                 const std::uint32_t* indices, std::uint32_t count,
                                                 MMS::ILinkReason* reason, MMS::MMS_PLUGIN_STRUCT* context)
{
    HResult sum = 0;
    for (IZorvanLink* link : m_links) {
        const HResult r =
            link->onChangeLinkedValue(newValue, previousValue, elementIndex, ids, indices, count, reason, context);
        if (hlib_failed(r)) {
            sum |= 0x80000000u;
        } else {
            sum += r;
        }
    }
    return sum;
}

void ZorvanMMSLinkPlugin::addLink(IZorvanLink* link)
{
    if (link == nullptr || std::find(m_links.begin(), m_links.end(), link) != m_links.end()) {
        return;
    }
    m_links.push_back(link);
}

void ZorvanMMSLinkPlugin::removeLink(IZorvanLink* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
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
        node->setLinkAccess(getField());
        (void)node->attach();
    }
    m_nodesAttached = true;
    return 0;
}

ZorvanMMSLinkPluginManager::ZorvanMMSLinkPluginManager() : m_pairs(std::make_unique<ZorvanMMSStLinkInfo>()) {}

// The plug-ins are not unregistered here: a field detaches its plug-ins when
// it is deleted, so the fields go first and the manager after them (call
// releaseAll before to take the plug-ins out of fields that stay).
ZorvanMMSLinkPluginManager::~ZorvanMMSLinkPluginManager()
{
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
    ZorvanMMSLinkPlugin* mixing = findPlugin(0);
    if (mixing == nullptr) {
        return 0x80000000u;
    }
    m_fields = fields;
    auto stereo = std::make_unique<ZorvanStLink>(fields, m_pairs.get());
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
    for (std::uint32_t index : order) {
        ZorvanMMSLinkPlugin* plugin = findPlugin(index);
        MMS::Field* field = fields->getField(index);
        if (plugin == nullptr || field == nullptr) {
            return 0x80000000u;
        }
        (void)zorvanAddLinkNodes(context, index, ZorvanLinkPlace::BeforeStereoLink, plugin, field);
        std::unique_ptr<ZorvanStLinkOtherField> node(createStLinkOtherField(index, fields, field, m_pairs.get()));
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
    if (m_stereoLink == nullptr || hlib_failed(m_stereoLink->reloadPairs())) {
        return 0x80000000u;
    }
    return zorvanNotifyCueMode(m_fields, m_cueStack);
}

HResult ZorvanMMSLinkPluginManager::resynchronizeLinks()
{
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
        return 1;
    }
    auto plugin = std::make_unique<ZorvanMMSLinkPlugin>();
    const std::string path = std::string("/") + name;
    const HResult r =
        field->registerLinkByPath(plugin.get(), name, path.c_str(), static_cast<std::uint32_t>(path.size()));
    if (hlib_failed(r)) {
        return r;
    }
    Entry entry{field, {}, std::move(plugin)};
    std::memcpy(entry.rootName, name, sizeof(name));
    m_entries.push_back(std::move(entry));
    return r;
}

void ZorvanMMSLinkPluginManager::releaseAll()
{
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
    m_entries.clear();
}

ZorvanMMSLinkPlugin* ZorvanMMSLinkPluginManager::getPlugin(const char* rootName) const
{
    if (rootName == nullptr) {
        return nullptr;
    }
    for (const Entry& entry : m_entries) {
        if (std::strcmp(entry.rootName, rootName) == 0) {
            return entry.plugin.get();
        }
    }
    return nullptr;
}

}  // namespace ZORVAN
