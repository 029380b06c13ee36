/*
 * Carries changes across paired channels in the fields that surround "Mixing": Setup, Security,
 * Volatile, SceneInfo and Processing. The first four share one table-driven node, which writes a
 * changed parameter to both channels of a pair and copies values from one channel to the other
 * when a pair forms. Processing handles head amp gains instead: it keeps a stored offset between
 * the two sides, so that the partner moves by the same distance rather than to the same value.
 * Both kinds of node look pairs up in the shared pair table and do not alter it. A node from
 * createStLinkOtherField must be attached first, because nothing is carried over without resolved
 * addresses.
 */
#include "ZorvanStLinkOtherFields.h"

#include "ZorvanProductInfo.h"
#include "ZorvanStLink.h"

#include "mmsf_FieldCollection.h"

#include "mms_Field.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace ZORVAN {

namespace {

// The change handlers return either this value or the number of successful writes, so callers have
// to test the result with hlib_failed and not compare it with zero.
constexpr HResult kZvOtherFail = 0x80000000u;
// Result bit of a memory write: the value was limited to the parameter's range.
constexpr HResult kZvWriteLimited = 0x200u;

// Stereo-link channel kind -> pair-table kind.
std::uint32_t zvPairKindOf(std::uint32_t kind)
{
    // The entries follow the order of ZorvanStLinkKind. The array size comes from
    // kStLinkKindCount, so a new kind without an entry here would compile and silently map to
    // value 0.
    static const std::uint32_t kMap[kStLinkKindCount] = {kPairInput, kPairStIn,   kPairFxRtn,  kPairGroup, kPairMix,
                                                         kPairStMix, kPairMatrix, kPairStereo, kPairMono};
    // Kind 9, used by the port rows of the Processing table, is out of range and gives kPairNone.
    return kind < kStLinkKindCount ? kMap[kind] : kPairNone;
}

// A row holds a path below the field's root, the channel kind, and the path level whose index
// selects the channel. In "RecallSafe/QZ/Mix/SafeOn" the levels are RecallSafe 0, QZ 1, Mix 2, so
// the position is 2 and the channel is read from indices[2]. A wrong position would make the node
// replace some other index.
const ZorvanStLinkOtherItem kZvSetupItems[] = {
    {"MuteSafe/InputChannel/On", 0, 1},
    {"MuteSafe/StInChannel/On", 1, 1},
    {"MuteSafe/FxRtnChannel/On", 2, 1},
    {"RecallSafe/QZ/InputChannel/SafeOn", 0, 2},
    {"RecallSafe/QZ/InputChannel/Target", 0, 2},
    {"RecallSafe/QZ/StInChannel/SafeOn", 1, 2},
    {"RecallSafe/QZ/StInChannel/Target", 1, 2},
    {"RecallSafe/QZ/FxRtnChannel/SafeOn", 2, 2},
    {"RecallSafe/QZ/FxRtnChannel/Target", 2, 2},
    {"RecallSafe/QZ/FxRtnChannel/WithSend", 2, 2},
    {"RecallSafe/QZ/Group/SafeOn", 3, 2},
    {"RecallSafe/QZ/Group/Target", 3, 2},
    {"RecallSafe/QZ/Mix/SafeOn", 4, 2},
    {"RecallSafe/QZ/Mix/Target", 4, 2},
    {"RecallSafe/QZ/Mix/WithSend", 4, 2},
    {"RecallSafe/QZ/StMix/SafeOn", 5, 2},
    {"RecallSafe/QZ/StMix/Target", 5, 2},
    {"RecallSafe/QZ/StMix/WithSend", 5, 2},
    {"RecallSafe/QZ/Matrix/SafeOn", 6, 2},
    {"RecallSafe/QZ/Matrix/Target", 6, 2},
    {"RecallSafe/QZ/Matrix/WithSend", 6, 2},
    {"RecallSafe/QZ/Stereo/SafeOn", 7, 2},
    {"RecallSafe/QZ/Stereo/Target", 7, 2},
};

// Row numbers matter here: the constructor starts following at row 9 and copiedItems lists rows by
// number. A row inserted anywhere but at the end requires both to be adjusted.
const ZorvanStLinkOtherItem kZvVolatileItems[] = {
    {"Cue/InputChannel/On", 0, 1},
    {"Cue/InputChannel/KeyIn/On", 0, 1},
    {"Cue/StInChannel/On", 1, 1},
    {"Cue/FxRtnChannel/On", 2, 1},
    {"Cue/Group/On", 3, 1},
    {"Cue/Mix/On", 4, 1},
    {"Cue/StMix/On", 5, 1},
    {"Cue/Matrix/On", 6, 1},
    {"Cue/Stereo/On", 7, 1},
    {"MuteTemporaryOff/InputChannel/On", 0, 1},
    {"MuteTemporaryOff/StInChannel/On", 1, 1},
    {"MuteTemporaryOff/FxRtnChannel/On", 2, 1},
    {"InputChannel/GainUnlink", 0, 0},
    {"StInChannel/GainUnlink", 1, 0},
};

// These paths have one more level in front of the channel than the recall-safe rows of Setup,
// hence position 3.
const ZorvanStLinkOtherItem kZvSecurityItems[] = {
    {"UserAccount/QZ/UserLevel/InputChannel/Target", 0, 3},
    {"UserAccount/QZ/UserLevel/StInChannel/Target", 1, 3},
    {"UserAccount/QZ/UserLevel/FxRtnChannel/Target", 2, 3},
    {"UserAccount/QZ/UserLevel/FxRtnChannel/WithSend", 2, 3},
    {"UserAccount/QZ/UserLevel/Group/Target", 3, 3},
    {"UserAccount/QZ/UserLevel/Mix/Target", 4, 3},
    {"UserAccount/QZ/UserLevel/Mix/WithSend", 4, 3},
    {"UserAccount/QZ/UserLevel/StMix/Target", 5, 3},
    {"UserAccount/QZ/UserLevel/StMix/WithSend", 5, 3},
    {"UserAccount/QZ/UserLevel/Matrix/Target", 6, 3},
    {"UserAccount/QZ/UserLevel/Matrix/WithSend", 6, 3},
    {"UserAccount/QZ/UserLevel/Stereo/Target", 7, 3},
};

// Kinds 0 to 7 have one row each. Mono (8) has none, and since this field treats a kind without
// rows as an error, onPairFormed fails for it.
const ZorvanStLinkOtherItem kZvSceneInfoItems[] = {
    {"Fading/InputChannel/On", 0, 1}, {"Fading/StInChannel/On", 1, 1}, {"Fading/FxRtnChannel/On", 2, 1},
    {"Fading/Group/On", 3, 1},        {"Fading/Mix/On", 4, 1},         {"Fading/StMix/On", 5, 1},
    {"Fading/Matrix/On", 6, 1},       {"Fading/Stereo/On", 7, 1},
};

// Kind 9 stands for "a port, not a channel".
const ZorvanStLinkOtherItem kZvProcessingItems[] = {
    {"BuiltIn/InputPort/HeadAmp/Gain", 9, 1},
    {"Slot/InputPort/HeadAmp/Gain", 9, 1},
};

// Takes the row count from the array type, so a table can grow without a separate number to
// maintain. A plain pointer does not compile here.
template <std::size_t N>
constexpr std::uint32_t zvCount(const ZorvanStLinkOtherItem (&)[N])
{
    return static_cast<std::uint32_t>(N);
}

}  // namespace

// --- address set -----------------------------------------------------------

ZorvanStLinkOtherAddressSet::ZorvanStLinkOtherAddressSet(std::uint32_t kind, const ZorvanStLinkOtherItem* table,
                                                         std::uint32_t count)
    : ZorvanMMSPluginAddressSet(kind), m_table(table)
{
    // Only the pointers are gathered; the texts are literals of the static tables, which m_table
    // keeps pointing to.
    std::vector<const char*> paths(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        paths[i] = table[i].path;
    }
    setItems(paths.data(), count);
}

HResult ZorvanStLinkOtherAddressSet::resolve(MMS::CollectionWrapper* access)
{
    return resolveAll(access, nullptr, nullptr);
}

// Resolves against a single field and its root name instead of a collection wrapper. Both node
// types use this route in attach.
HResult ZorvanStLinkOtherAddressSet::resolveInField(MMS::IField* field, const char* rootName)
{
    return resolveAll(nullptr, field, rootName);
}

// --- table nodes -----------------------------------------------------------

ZorvanStLinkTableNode::ZorvanStLinkTableNode(MMS::IField* field, ZorvanMMSStLinkInfo* pairs, const char* rootName,
                                             const ZorvanStLinkOtherItem* table, std::uint32_t count, Order order,
                                             std::uint32_t firstLinkedItem, bool emptyKindIsFailure)
    : ZorvanStLinkOtherField(field, pairs),
      m_rootName(rootName),
      m_table(table),
      m_count(count),
      m_order(order),
      m_firstLinkedItem(firstLinkedItem),
      m_emptyKindIsFailure(emptyKindIsFailure)
{
}

// Resolves the table's paths and groups the row numbers by channel kind for copiedItems. On
// failure the set is dropped, and the null m_set is what makes the later handlers refuse.
HResult ZorvanStLinkTableNode::attach()
{
    m_set = std::make_unique<ZorvanStLinkOtherAddressSet>(0, m_table, m_count);
    if (m_field == nullptr || hlib_failed(m_set->resolveInField(m_field, m_rootName))) {
        m_set.reset();
        return kZvOtherFail;
    }
    // Cleared first so that a repeated attach does not list rows twice.
    m_byKind.clear();
    for (std::uint32_t i = 0; i < m_count; ++i) {
        m_byKind[m_table[i].kind].push_back(i);
    }
    return 0;
}

// Gives the rows to copy when a pair of this kind forms, by default every row of the kind in table
// order. An unknown kind gives an empty list, which onPairFormed then judges by
// m_emptyKindIsFailure.
std::vector<std::uint32_t> ZorvanStLinkTableNode::copiedItems(std::uint32_t kind) const
{
    const auto it = m_byKind.find(kind);
    return it != m_byKind.end() ? it->second : std::vector<std::uint32_t>();
}

// Finds the first linked row that matches the change and writes the new value to both channels of
// the pair, including the one that was changed. Unpaired channels and parameters outside the
// linked rows return 0 without a write.
HResult ZorvanStLinkTableNode::onParameterChanged(const HVariant& newValue, const HVariant& /*previousValue*/,
                                                  std::uint32_t /*parent*/, const ZorvanMMSChange* change,
                                                  MMS::MMS_PLUGIN_STRUCT* context)
{
    if (!m_set || m_pairs == nullptr || m_access == nullptr || change == nullptr || context == nullptr) {
        return kZvOtherFail;
    }
    // Rows before m_firstLinkedItem are left out here but may still be copied on pairing, as the
    // cue rows of Volatile are.
    for (std::uint32_t i = m_firstLinkedItem; i < m_count; ++i) {
        if (!m_set->isItem(i, change->ids, change->depth)) {
            continue;
        }
        const ZorvanStLinkOtherItem& row = m_table[i];
        // Guards the read of indices below: a change that ends above the channel level names no
        // channel.
        if (row.position >= change->depth) {
            return 0;
        }
        const std::uint32_t channel = change->indices[row.position];
        const std::uint32_t pairKind = zvPairKindOf(row.kind);
        if (!m_pairs->isPaired(pairKind, channel)) {
            return 0;
        }
        // The remaining indices are taken over unchanged, so the partner is written at the same
        // sub-position as the changed channel.
        std::uint32_t idx[MMS::MAX_LEVELS] = {};
        (void)copyIndices(idx, change->depth, change->indices);
        std::uint32_t count = 0;
        // The write order differs per field: Volatile writes the changed channel first, the other
        // table nodes write the partner first.
        const std::uint32_t order[2] = {m_order == Order::PartnerFirst ? m_pairs->getPartner(pairKind, channel) : channel,
                                        m_order == Order::PartnerFirst ? channel : m_pairs->getPartner(pairKind, channel)};
        for (std::uint32_t ch : order) {
            idx[row.position] = ch;
            if (!hlib_failed(writeAt(newValue, change->ids, idx, change->depth, context))) {
                ++count;
            }
        }
        return count;
    }
    return 0;
}

// Copies the values of channel a onto channel b, row by row. A row that is unresolved or cannot be
// read or written is skipped without failing the call, so the counter, which is increased and not
// reset, is the only sign of how much was copied.
HResult ZorvanStLinkTableNode::onPairFormed(std::uint32_t kind, std::uint32_t a, std::uint32_t b,
                                            std::uint32_t* counter)
{
    if (!m_set || m_field == nullptr || counter == nullptr) {
        return kZvOtherFail;
    }
    const std::vector<std::uint32_t> items = copiedItems(kind);
    if (items.empty()) {
        return m_emptyKindIsFailure ? kZvOtherFail : 0;
    }
    for (std::uint32_t i : items) {
        const ZorvanPathRecord* rec = m_set->getItem(i);
        if (rec == nullptr || !rec->resolved) {
            continue;
        }
        std::uint32_t idx[MMS::MAX_LEVELS] = {};
        // Levels other than the channel's stay at index 0 for both the read and the write.
        idx[m_table[i].position] = a;
        HVariant v;
        if (hlib_failed(m_field->getValue(&v, nullptr, m_rootName, rec->handle, idx, rec->depth, false, 0))) {
            continue;
        }
        idx[m_table[i].position] = b;
        if (!hlib_failed(m_field->setValue(v, m_rootName, rec->handle, idx, rec->depth, 0, false, 0, 0, nullptr))) {
            ++*counter;
        }
    }
    return 0;
}

// Starts at row 0, so each row of the table also follows on a write. The final true makes a kind
// without rows a failure; the table covers kinds 0 to 7, which leaves Mono.
ZorvanStLinkSetup::ZorvanStLinkSetup(MMS::IField* field, ZorvanMMSStLinkInfo* pairs)
    : ZorvanStLinkTableNode(field, pairs, "Setup", kZvSetupItems, zvCount(kZvSetupItems), Order::PartnerFirst, 0,
                            true)
{
}

// Cue switches are kept by the cue links, not here: only the temporary
// mute-off and gain-unlink switches follow the partner on a write.
ZorvanStLinkVolatile::ZorvanStLinkVolatile(MMS::IField* field, ZorvanMMSStLinkInfo* pairs)
    : ZorvanStLinkTableNode(field, pairs, "Volatile", kZvVolatileItems, zvCount(kZvVolatileItems),
                            Order::ChannelFirst, 9, false)
{
}

// Differs from the default grouping by leaving out rows 12 and 13: the gain-unlink switches follow
// later writes but are not copied when a pair forms.
std::vector<std::uint32_t> ZorvanStLinkVolatile::copiedItems(std::uint32_t kind) const
{
    switch (kind) {
    case 0:
        return {0, 1, 9};
    case 1:
        return {2, 10};
    case 2:
        return {3, 11};
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        // The cue rows of kinds 3 to 7 sit one place after their kind number, because InputChannel
        // takes two rows: Group (3) is row 4 and Stereo (7) is row 8.
        return {kind + 1};
    default:
        return {};
    }
}

ZorvanStLinkSecurity::ZorvanStLinkSecurity(MMS::IField* field, ZorvanMMSStLinkInfo* pairs)
    : ZorvanStLinkTableNode(field, pairs, "Security", kZvSecurityItems, zvCount(kZvSecurityItems),
                            Order::PartnerFirst, 0, true)
{
}

ZorvanStLinkSceneInfo::ZorvanStLinkSceneInfo(MMS::IField* field, ZorvanMMSStLinkInfo* pairs)
    : ZorvanStLinkTableNode(field, pairs, "SceneInfo", kZvSceneInfoItems, zvCount(kZvSceneInfoItems),
                            Order::PartnerFirst, 0, true)
{
}

// --- processing ------------------------------------------------------------

ZorvanStLinkProcessing::ZorvanStLinkProcessing(MMSFUNC::FieldCollection* fields, MMS::IField* field,
                                               ZorvanMMSStLinkInfo* pairs)
    : ZorvanStLinkOtherField(field, pairs), m_fields(fields)
{
}

// Resolves a path in another field to identifiers once, so that later reads and writes need only
// an index. The root pointer is kept as given and has to outlive the address; the callers pass
// literals. The return value is false when the field is missing or the path has no levels.
bool ZorvanStLinkProcessing::bind(Address* a, std::uint32_t fieldIndex, const char* root, const char* path)
{
    a->field = m_fields != nullptr ? m_fields->getField(fieldIndex) : nullptr;
    a->root = root;
    a->depth = 0;
    return a->field != nullptr &&
           !hlib_failed(a->field->resolvePath(a->ids, &a->depth, MMS::MAX_LEVELS, root, path,
                                              static_cast<std::uint32_t>(std::strlen(path)))) &&
           a->depth > 0;
}

// The index goes to the first level, which is the channel in the bound Mixing and Volatile paths.
// For the single HAControl switch the callers pass 0.
HResult ZorvanStLinkProcessing::readAddr(const Address& a, std::uint32_t index, HVariant* out)
{
    if (a.field == nullptr || a.depth == 0) {
        return kZvOtherFail;
    }
    const std::uint32_t idx[MMS::MAX_LEVELS] = {index, 0, 0, 0, 0};
    return a.field->getValue(out, nullptr, a.root, a.ids, idx, a.depth, false, 0);
}

HResult ZorvanStLinkProcessing::writeAddr(const Address& a, std::uint32_t index, const HVariant& value)
{
    if (a.field == nullptr || a.depth == 0) {
        return kZvOtherFail;
    }
    const std::uint32_t idx[MMS::MAX_LEVELS] = {index, 0, 0, 0, 0};
    // The gain offsets are the link's own bookkeeping: written without the
    // user-level check, as an ordinary write.
    return a.field->setValue(value, a.root, a.ids, idx, a.depth, 0, false, 0, 0, nullptr);
}

// Besides the two gain paths of its own field, this needs addresses in Mixing, Setup and Volatile.
// One missing address makes the whole node unusable, since following a gain without its offset or
// unlink switch would give wrong values.
HResult ZorvanStLinkProcessing::attach()
{
    m_set = std::make_unique<ZorvanStLinkOtherAddressSet>(0, kZvProcessingItems, zvCount(kZvProcessingItems));
    if (m_field == nullptr || hlib_failed(m_set->resolveInField(m_field, "Processing"))) {
        m_set.reset();
        return kZvOtherFail;
    }
    const std::uint32_t model = ZorvanProductInfo::getInstance().getModel(0);
    // m_step is the number of built-in ports before channels start sharing them: channel c and
    // channel c + m_step use the same port.
    m_step = model == ZorvanProductInfo::kModelQZ4 ? 24
             : (model == ZorvanProductInfo::kModelQZ2 || model == ZorvanProductInfo::kModelQZRack) ? 16
                                                                                                   : 32;
    // Upper bound for input channel numbers. It must not exceed twice m_step, because builtInPort
    // subtracts the step just once; the pairs chosen here are 24 with 40, 16 with 32 and 32 with
    // 40.
    m_limit = (model == ZorvanProductInfo::kModelQZ2 || model == ZorvanProductInfo::kModelQZRack) ? 32 : 40;
    const bool ok = bind(&m_inputUnlink, 6, "Volatile", "InputChannel/GainUnlink") &&
                    bind(&m_stInUnlink, 6, "Volatile", "StInChannel/GainUnlink") &&
                    bind(&m_builtInOffset, 0, "Mixing", "InputChannel/BuiltIn/InputPort/GainOffset") &&
                    bind(&m_slotOffset, 0, "Mixing", "InputChannel/Slot/InputPort/GainOffset") &&
                    bind(&m_stInSlotOffset, 0, "Mixing", "StInChannel/Slot/InputPort/GainOffset") &&
                    bind(&m_patchSelect, 0, "Mixing", "InputChannel/Patch/Select") &&
                    bind(&m_haControl, 3, "Setup", "HAControl/On");
    if (!ok) {
        m_set.reset();
        return kZvOtherFail;
    }
    return 0;
}

// With a step of 24, channels 6 and 30 both give port 6. The channel must be below m_limit.
std::uint32_t ZorvanStLinkProcessing::builtInPort(std::uint32_t channel) const
{
    return channel < m_step ? channel : channel - m_step;
}

// Gathers the paired channels that hang together through pairs and shared ports. With a step of 24
// and the pairs 0/1 and 24/25, starting at 0 adds 0 and its partner 1, then from 1 the channel 25
// on the same port and its partner 24. The result is 0, 1, 25, 24, so callers that need an order
// must sort it.
void ZorvanStLinkProcessing::collect(std::uint32_t x, std::vector<std::uint32_t>* out)
{
    const std::uint32_t p = builtInPort(x);
    for (std::uint32_t c : {p, p + m_step}) {
        if (c >= m_limit || !m_pairs->isPaired(kPairInput, c)) {
            continue;
        }
        if (std::find(out->begin(), out->end(), c) == out->end()) {
            out->push_back(c);
        }
        const std::uint32_t q = m_pairs->getPartner(kPairInput, c);
        // Recursion happens only for a partner that was not in the list yet, and it is added
        // beforehand. This is what ends the walk when pairs and ports form a circle.
        if (std::find(out->begin(), out->end(), q) == out->end()) {
            out->push_back(q);
            if (q != x) {
                collect(q, out);
            }
        }
    }
}

// With a context the read belongs to the write in progress and goes through the node's access.
// onPairFormed has no context and passes null, which reads through the field directly. The port is
// the index of level 1, in line with the table's position.
HResult ZorvanStLinkProcessing::readGain(std::uint32_t item, std::uint32_t port, HVariant* out,
                                         MMS::MMS_PLUGIN_STRUCT* context)
{
    const ZorvanPathRecord* rec = m_set->getItem(item);
    if (rec == nullptr || !rec->resolved) {
        return kZvOtherFail;
    }
    const std::uint32_t idx[MMS::MAX_LEVELS] = {0, port, 0, 0, 0};
    if (context != nullptr && m_access != nullptr) {
        return readAt(out, rec->handle, idx, rec->depth, context);
    }
    return m_field->getValue(out, nullptr, "Processing", rec->handle, idx, rec->depth, false, 0);
}

// Chooses between the two routes just as readGain does. The result can carry kZvWriteLimited in
// addition to success, which builtInChanged depends on.
HResult ZorvanStLinkProcessing::writeGain(std::uint32_t item, std::uint32_t port, const HVariant& value,
                                          MMS::MMS_PLUGIN_STRUCT* context)
{
    const ZorvanPathRecord* rec = m_set->getItem(item);
    if (rec == nullptr || !rec->resolved) {
        return kZvOtherFail;
    }
    const std::uint32_t idx[MMS::MAX_LEVELS] = {0, port, 0, 0, 0};
    if (context != nullptr && m_access != nullptr) {
        return writeAt(value, rec->handle, idx, rec->depth, context);
    }
    return m_field->setValue(value, "Processing", rec->handle, idx, rec->depth, 0, false, 0, 0, nullptr);
}

// Sorts a gain change to the built-in or the slot handler. The depth has to be at least 2 because
// the port is read from the second level.
HResult ZorvanStLinkProcessing::onParameterChanged(const HVariant& newValue, const HVariant& /*previousValue*/,
                                                   std::uint32_t /*parent*/, const ZorvanMMSChange* change,
                                                   MMS::MMS_PLUGIN_STRUCT* context)
{
    // False while onPairFormed is equalising gains, so that its own writes are not treated as user
    // changes that shift offsets or partners.
    if (!m_reacting) {
        return 0;
    }
    if (!m_set || m_pairs == nullptr || m_access == nullptr || change == nullptr || context == nullptr ||
        change->depth < 2) {
        return kZvOtherFail;
    }
    const std::uint32_t port = change->indices[1];
    if (m_set->isItem(0, change->ids, change->depth)) {
        return builtInChanged(newValue, port, change, context);
    }
    if (m_set->isItem(1, change->ids, change->depth)) {
        return slotChanged(newValue, port, change, context);
    }
    return 0;
}

// Writes the gain, moves the ports linked to it by their stored offsets, then stores the offsets
// again from the resulting gains. When unlinked, the middle step is left out and the last one
// records the new distance.
HResult ZorvanStLinkProcessing::builtInChanged(const HVariant& value, std::uint32_t port,
                                               const ZorvanMMSChange* /*change*/, MMS::MMS_PLUGIN_STRUCT* context)
{
    std::uint32_t count = 0;
    if (!hlib_failed(writeGain(0, port, value, context))) {
        ++count;
    }
    // Read back because the write may have limited the value; the partners must be derived from
    // what was stored, not from what was asked for.
    HVariant stored;
    if (hlib_failed(readGain(0, port, &stored, context))) {
        return kZvOtherFail;
    }
    std::vector<std::uint32_t> linked;
    collect(port, &linked);
    std::sort(linked.begin(), linked.end());
    linked.erase(std::unique(linked.begin(), linked.end()), linked.end());
    // A single unlink switch at 1 among the connected channels stops following for the entire
    // group. A switch that cannot be read counts as not set.
    bool unlinked = false;
    for (std::uint32_t c : linked) {
        HVariant u;
        if (!hlib_failed(readAddr(m_inputUnlink, c, &u)) && u.toInt() == 1) {
            unlinked = true;
        }
    }
    if (!unlinked) {
        // Maps each reached port to its new gain, starting with the changed one. Passes repeat
        // until no port is added; ports already in the map are skipped, so the loop ends and the
        // first value found for a port stands.
        std::map<std::uint32_t, std::int32_t> valued{{port, stored.toInt()}};
        bool grew = true;
        while (grew) {
            grew = false;
            // Iterates over a copy, because the body inserts into the map; ports found now are
            // expanded in the next pass.
            for (const auto& entry : std::map<std::uint32_t, std::int32_t>(valued)) {
                for (std::uint32_t c : {entry.first, entry.first + m_step}) {
                    if (c >= m_limit || !m_pairs->isPaired(kPairInput, c)) {
                        continue;
                    }
                    HVariant select;
                    // A channel whose patch select is not 0 does not pass the gain on, and neither
                    // does one whose select cannot be read.
                    if (hlib_failed(readAddr(m_patchSelect, c, &select)) || select.toInt() != 0) {
                        continue;
                    }
                    const std::uint32_t q = m_pairs->getPartner(kPairInput, c);
                    const std::uint32_t qp = builtInPort(q);
                    if (valued.count(qp) != 0) {
                        continue;
                    }
                    const bool left = m_pairs->getSide(kPairInput, c) == 1;
                    HVariant offset;
                    if (hlib_failed(readAddr(m_builtInOffset, left ? q : c, &offset))) {
                        continue;
                    }
                    // The offset is right minus left and is kept at the right-hand channel. With
                    // an offset of -5, a left gain of 30 puts the right at 25; a right gain of 20
                    // puts the left at 20 - (-5) = 25.
                    valued[qp] = left ? entry.second + offset.toInt() : entry.second - offset.toInt();
                    grew = true;
                }
            }
        }
        for (const auto& entry : valued) {
            if (entry.first == port) {
                continue;
            }
            const HResult r = writeGain(0, entry.first, HVariant(entry.second), context);
            if (hlib_failed(r)) {
                continue;
            }
            ++count;
            // A limited partner ends the work here, before the offsets are stored again. The
            // offset therefore keeps the intended distance instead of the shortened one, and ports
            // later in the map stay unwritten.
            if ((r & kZvWriteLimited) != 0) {
                return count;
            }
        }
    }
    // Both channels on this port may belong to a pair, so each offset is taken anew from the gains
    // now stored: left 30 and right 25 give -5. This also covers a partner that did not follow.
    for (std::uint32_t c : {port, port + m_step}) {
        if (c >= m_limit || !m_pairs->isPaired(kPairInput, c)) {
            continue;
        }
        const std::uint32_t q = m_pairs->getPartner(kPairInput, c);
        const bool left = m_pairs->getSide(kPairInput, c) == 1;
        const std::uint32_t l = left ? c : q;
        const std::uint32_t r = left ? q : c;
        HVariant gl;
        HVariant gr;
        if (!hlib_failed(readGain(0, builtInPort(l), &gl, context)) &&
            !hlib_failed(readGain(0, builtInPort(r), &gr, context)) &&
            !hlib_failed(writeAddr(m_builtInOffset, r, HVariant(std::int32_t(gr.toInt() - gl.toInt()))))) {
            ++count;
        }
    }
    return count;
}

// Handles a slot port, which belongs to one channel only, so no search through shared ports is
// needed. An unpaired channel returns 0 before any write.
HResult ZorvanStLinkProcessing::slotChanged(const HVariant& value, std::uint32_t port,
                                            const ZorvanMMSChange* /*change*/, MMS::MMS_PLUGIN_STRUCT* context)
{
    std::uint32_t pairKind = kPairInput;
    std::uint32_t channel = 0;
    // Ports 0 to 39 are the input channels of the same number; 62 and 63 are stereo inputs 2 and
    // 3, hence the 60 that is added back for the partner's port. Other ports fail.
    if (port < 40) {
        channel = port;
    } else if (port == 62 || port == 63) {
        pairKind = kPairStIn;
        channel = port - 60;
    } else {
        return kZvOtherFail;
    }
    if (!m_pairs->isPaired(pairKind, channel)) {
        return 0;
    }
    const std::uint32_t partner = m_pairs->getPartner(pairKind, channel);
    const std::uint32_t partnerPort = pairKind == kPairStIn ? partner + 60 : partner;
    const bool isStIn = pairKind == kPairStIn;
    // Gains from writers 160 and 176 are treated as if the unlink switch were on: the partner
    // stays and the offset takes up the difference.
    bool unlinked = context->writerId == 160 || context->writerId == 176;
    HVariant v;
    if (!hlib_failed(readAddr(isStIn ? m_stInUnlink : m_inputUnlink, channel, &v)) && v.toInt() == 1) {
        unlinked = true;
    }
    // Head amp control switched off also unlinks. If the switch cannot be read, the decision made
    // so far stands.
    if (!hlib_failed(readAddr(m_haControl, 0, &v)) && v.toInt() == 0) {
        unlinked = true;
    }
    std::uint32_t count = 0;
    // Has to come before the unlinked branch, which reads both gains back and needs the new one in
    // place.
    if (!hlib_failed(writeGain(1, port, value, context))) {
        ++count;
    }
    const bool left = m_pairs->getSide(pairKind, channel) == 1;
    const std::uint32_t rightChannel = left ? partner : channel;
    const Address& offsetAddr = isStIn ? m_stInSlotOffset : m_slotOffset;
    if (unlinked) {
        HVariant gl;
        HVariant gr;
        if (!hlib_failed(readGain(1, left ? port : partnerPort, &gl, context)) &&
            !hlib_failed(readGain(1, left ? partnerPort : port, &gr, context)) &&
            !hlib_failed(writeAddr(offsetAddr, rightChannel, HVariant(std::int32_t(gr.toInt() - gl.toInt()))))) {
            ++count;
        }
        return count;
    }
    HVariant offset;
    if (hlib_failed(readAddr(offsetAddr, rightChannel, &offset))) {
        return count;
    }
    // Same sign rule as for the built-in ports: add the offset going from left to right, subtract
    // it going from right to left.
    const std::int32_t g = left ? value.toInt() + offset.toInt() : value.toInt() - offset.toInt();
    if (!hlib_failed(writeGain(1, partnerPort, HVariant(g), context))) {
        ++count;
    }
    return count;
}

// Makes the gains of a new input pair equal to those of channel a and clears the offsets; other
// kinds need nothing here. The pair must already be in the pair table, since collect and the
// grouping below rely on it. A failed gain read is reported at the end, after the remaining steps
// have run.
HResult ZorvanStLinkProcessing::onPairFormed(std::uint32_t kind, std::uint32_t a, std::uint32_t b,
                                             std::uint32_t* counter)
{
    if (kind != kStLinkInput) {
        return 0;
    }
    if (!m_set || counter == nullptr) {
        return kZvOtherFail;
    }
    // No return may be placed between here and the line that sets this back to true, or the node
    // would ignore later gain changes.
    m_reacting = false;
    HResult result = 0;
    std::vector<std::uint32_t> linked;
    collect(a, &linked);
    // An offset of 0 is the right distance for gains that are about to be made equal. Channels
    // connected through shared ports are included because their gains may be overwritten too.
    for (std::uint32_t c : linked) {
        if (!hlib_failed(writeAddr(m_builtInOffset, c, HVariant(std::int32_t{0})))) {
            ++*counter;
        }
    }
    for (std::uint32_t c : {a, b}) {
        if (!hlib_failed(writeAddr(m_slotOffset, c, HVariant(std::int32_t{0})))) {
            ++*counter;
        }
    }
    // Built-in ports joined by pairs that use them (patch select 0 on both).
    std::vector<std::uint32_t> group(m_limit);
    // Each port starts as its own group; joining hangs one root below the other, and findRoot
    // climbs to the entry that points to itself.
    std::iota(group.begin(), group.end(), 0u);
    auto findRoot = [&group](std::uint32_t p) {
        while (group[p] != p) {
            p = group[p];
        }
        return p;
    };
    // Visits each pair once, from its left side, and takes the next channel as the right one.
    // Stopping one short of the limit keeps d + 1 in range.
    for (std::uint32_t d = 0; d + 1 < m_limit; ++d) {
        if (m_pairs->getSide(kPairInput, d) != 1) {
            continue;
        }
        HVariant s0;
        HVariant s1;
        if (hlib_failed(readAddr(m_patchSelect, d, &s0)) || hlib_failed(readAddr(m_patchSelect, d + 1, &s1)) ||
            s0.toInt() != 0 || s1.toInt() != 0) {
            continue;
        }
        const std::uint32_t p0 = findRoot(builtInPort(d));
        const std::uint32_t p1 = findRoot(builtInPort(d + 1));
        if (p0 != p1) {
            group[p1] = p0;
        }
    }
    const std::uint32_t pa = builtInPort(a);
    const std::uint32_t ra = findRoot(pa);
    bool inGroup = false;
    // Looks for another port in the group of a's port. Without one there is nothing to equalise,
    // and the gain is not even read. Built-in ports end at m_step, so higher entries are not
    // considered.
    for (std::uint32_t p = 0; p < m_limit && p < m_step; ++p) {
        inGroup = inGroup || (p != pa && findRoot(p) == ra);
    }
    if (inGroup) {
        HVariant g;
        if (hlib_failed(readGain(0, pa, &g, nullptr))) {
            result = kZvOtherFail;
        } else {
            for (std::uint32_t p = 0; p < m_limit && p < m_step; ++p) {
                if (p != pa && findRoot(p) == ra && !hlib_failed(writeGain(0, p, g, nullptr))) {
                    ++*counter;
                }
            }
        }
    }
    // Slot ports of input channels have the channel's own number, so a and b serve directly as
    // ports.
    HVariant slot;
    if (hlib_failed(readGain(1, a, &slot, nullptr))) {
        result = kZvOtherFail;
    } else if (!hlib_failed(writeGain(1, b, slot, nullptr))) {
        ++*counter;
    }
    m_reacting = true;
    return result;
}

// Creates the node for a field index, or gives null for a field that has no stereo-link part. The
// caller receives a new, still unattached object and has to take ownership of it.
ZorvanStLinkOtherField* createStLinkOtherField(std::uint32_t fieldIndex, MMSFUNC::FieldCollection* fields,
                                               MMS::IField* field, ZorvanMMSStLinkInfo* pairs)
{
    switch (fieldIndex) {
    case 1:
        return new ZorvanStLinkProcessing(fields, field, pairs);
    case 3:
        return new ZorvanStLinkSetup(field, pairs);
    case 5:
        return new ZorvanStLinkSecurity(field, pairs);
    case 6:
        return new ZorvanStLinkVolatile(field, pairs);
    case 12:
        return new ZorvanStLinkSceneInfo(field, pairs);
    default:
        return nullptr;
    }
}

}  // namespace ZORVAN
