/*
 * Keeps the two channels of a stereo pair equal, and the two mixes or matrices a send feeds.
 * attach resolves one address set per channel kind, indexes the sets by root identifier and fills
 * the pair table from the relations in memory. After that, each change of a parameter enters
 * through onParameterChanged, or onChangeLinkedWhole for whole numbers; roleOf classifies it by
 * its identifiers, and the role decides between forming or breaking a pair, spreading a send,
 * linking gain and copying to the partner. Relations in memory decide who is paired during a
 * write, while the pair table serves breakPair, gainLink and the observers. The handlers return
 * the number of writes made, or a result with bit 31 set.
 */
#include "ZorvanStLink.h"

#include "mmsf_FieldCollection.h"

#include "mms_Field.h"
#include "mms_Root.h"

#include <algorithm>
#include <cstring>

namespace ZORVAN {

namespace {

// Bit 31 marks a failure, so this value can't be mistaken for the write counts that the handlers
// return through the same type.
constexpr HResult kZvStFail = 0x80000000u;
// These two are positions in the FieldCollection, not identifiers; the names "Mixing" and
// "Volatile" are passed separately with each call on the field.
constexpr std::uint32_t kZvMixingIndex = 0;
constexpr std::uint32_t kZvVolatileIndex = 6;

// Indexed by link kind, in step with kZvStPairKinds below and with the kind labels used in the
// lists. A new kind needs an entry at the same position in both tables.
const char* const kZvStRoots[kStLinkKindCount] = {"InputChannel", "StInChannel", "FxRtnChannel", "Group", "Mix",
                                                   "StMix",        "Matrix",      "Stereo",       "Mono"};
// Translates a link kind to a pair-table kind. The two numberings differ: the pair table has
// stereo 6, mono 7 and matrix 8, while here the matrix stands before stereo and mono, so a link
// kind must not be handed to m_pairs directly.
const std::uint32_t kZvStPairKinds[kStLinkKindCount] = {kPairInput, kPairStIn,   kPairFxRtn,  kPairGroup, kPairMix,
                                                        kPairStMix, kPairMatrix, kPairStereo, kPairMono};

using ZvPathList = std::vector<std::string>;

void zvAdd(ZvPathList& to, std::initializer_list<const char*> paths)
{
    for (const char* p : paths) {
        to.emplace_back(p);
    }
}

// Joins with one slash: prefix "PEQ/Bank/BandL" and name "Type" give "PEQ/Bank/BandL/Type". The
// prefix must therefore not end in a slash.
void zvAddUnder(ZvPathList& to, const char* prefix, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        to.push_back(std::string(prefix) + "/" + n);
    }
}

// withName is false for inputs, mixes and matrices. Those kinds have "Label/Name" in
// zvNotLinkedList instead, so the two channels of such a pair keep their own names.
void zvLabel(ZvPathList& to, bool withName)
{
    zvAdd(to, {"Label/Category"});
    if (withName) {
        zvAdd(to, {"Label/Name"});
    }
    zvAdd(to, {"Label/Color", "Label/Icon"});
}

// fourBand adds the "Band" level between the low and the high band; without it only BandL and
// BandH are listed.
void zvPeq(ZvPathList& to, bool fourBand)
{
    zvAdd(to, {"PEQ/On", "PEQ/Bank/Type", "PEQ/Bank/OneKnob/On", "PEQ/Bank/OneKnob/Mode", "PEQ/Bank/OneKnob/Depth"});
    // The backup bank is listed with the same bands as the live one, so that both channels of a
    // new pair also hold the same backup.
    for (const char* base : {"PEQ/Bank", "PEQ/OneKnobBackup"}) {
        const std::string b(base);
        zvAddUnder(to, (b + "/BandL").c_str(), {"Type", "HPFOn", "Frequency", "Gain", "Q"});
        if (fourBand) {
            zvAddUnder(to, (b + "/Band").c_str(), {"Type", "Frequency", "Gain", "Q"});
        }
        zvAddUnder(to, (b + "/BandH").c_str(), {"Type", "LPFOn", "Frequency", "Gain", "Q"});
    }
}

// Inputs need their own list because their high-pass filter is a separate block with On, Frequency
// and Slope, where the other kinds have an HPFOn switch inside BandL.
void zvPeqInput(ZvPathList& to)
{
    zvAdd(to, {"PEQ/On", "PEQ/Bank/Type", "PEQ/Bank/OneKnob/On", "PEQ/Bank/OneKnob/Mode", "PEQ/Bank/OneKnob/Depth",
               "PEQ/Bank/HPF/On", "PEQ/Bank/HPF/Frequency", "PEQ/Bank/HPF/Slope"});
    zvAddUnder(to, "PEQ/Bank/BandL", {"Type", "Frequency", "Gain", "Q"});
    zvAddUnder(to, "PEQ/Bank/Band", {"Type", "Frequency", "Gain", "Q"});
    zvAddUnder(to, "PEQ/Bank/BandH", {"Type", "LPFOn", "Frequency", "Gain", "Q"});
    zvAddUnder(to, "PEQ/OneKnobBackup/BandL", {"Type", "Frequency", "Gain", "Q"});
    zvAddUnder(to, "PEQ/OneKnobBackup/Band", {"Type", "Frequency", "Gain", "Q"});
    zvAddUnder(to, "PEQ/OneKnobBackup/HPF", {"On", "Frequency", "Slope"});
    zvAddUnder(to, "PEQ/OneKnobBackup/BandH", {"Type", "LPFOn", "Frequency", "Gain", "Q"});
}

void zvComp(ZvPathList& to)
{
    zvAdd(to, {"Comp/On", "Comp/Bank/Type", "Comp/Bank/OneKnob/On", "Comp/Bank/OneKnob/Depth",
               "Comp/Bank/Compressor/Threshold", "Comp/Bank/Compressor/Attack", "Comp/Bank/Compressor/Release",
               "Comp/Bank/Compressor/Ratio", "Comp/Bank/Compressor/Knee", "Comp/Bank/Compressor/Gain"});
}

// Paths, relative to the kind's root, that formPair copies from one channel to the other when a
// pair is made. Later changes don't consult this list: they follow on the partner unless
// zvNotLinkedList names them. A parameter that should be equal from the moment of pairing has to
// be added here. A kind without a case, such as mono, gets an empty list.
ZvPathList zvCopyList(std::uint32_t kind)
{
    ZvPathList l;
    switch (kind) {
    case kStLinkInput:
        zvLabel(l, false);
        zvAdd(l, {"Patch/Select", "Input/Gain", "DirectOut/On", "DirectOut/Level", "DirectOut/Point"});
        zvPeqInput(l);
        zvAdd(l, {"Gate/On", "Gate/Bank/Type", "Gate/Bank/Gate/Threshold", "Gate/Bank/Gate/Attack",
                  "Gate/Bank/Gate/Range", "Gate/Bank/Gate/Hold", "Gate/Bank/Gate/Decay"});
        zvComp(l);
        zvAdd(l, {"Comp/Bank/DeEsser/Threshold", "Comp/Bank/DeEsser/Frequency", "Comp/Bank/DeEsser/Q",
                  "Comp/Bank/DeEsser/Type", "ToMix/Level", "ToMix/On", "ToMix/Pre", "ToStMix/Level", "ToStMix/On",
                  "ToStMix/Pre", "ToFX/Level", "ToFX/On", "ToFX/Pre", "ToMono/On", "ToMono/Level",
                  "ToStereo/Assign", "SubGroup/Assign", "DCAGroup/Assign", "MuteGroup/Assign", "Fader/Level",
                  "Fader/On", "Library/LastRecallPreset/Title"});
        break;
    case kStLinkStIn:
        zvLabel(l, true);
        zvAdd(l, {"Patch/Select", "Input/Gain"});
        zvPeq(l, false);
        zvAdd(l, {"Leveler/On", "Leveler/Threshold", "Leveler/Gain", "Ducker/On", "Ducker/Threshold", "Ducker/Range",
                  "Ducker/Release", "Ducker/KeyIn_QZ/Source", "ToMix/Level", "ToMix/On", "ToMix/Pre",
                  "ToStMix/Level", "ToStMix/On", "ToStMix/Pre", "ToFX/Level", "ToFX/On", "ToFX/Pre", "ToStereo/Pan",
                  "ToStereo/Assign", "DCAGroup/Assign", "MuteGroup/Assign", "Fader/Level", "Fader/On",
                  "Library/LastRecallPreset/Title"});
        break;
    case kStLinkFxRtn:
        zvLabel(l, true);
        zvPeq(l, false);
        zvAdd(l, {"ToMix/Level", "ToMix/On", "ToMix/Pre", "ToStMix/Level", "ToStMix/On", "ToStMix/Pre",
                  "ToStereo/Pan", "ToStereo/Assign", "DCAGroup/Assign", "MuteGroup/Assign", "Fader/Level",
                  "Fader/On", "Library/LastRecallPreset/Title"});
        break;
    case kStLinkGroup:
        zvLabel(l, true);
        zvPeq(l, true);
        zvComp(l);
        zvAdd(l, {"ToMix/Level", "ToMix/On", "ToMix/Pre", "ToFX/Level", "ToFX/On", "ToFX/Pre", "ToStereo/Pan",
                  "ToStereo/Assign", "Fader/Level", "Fader/On"});
        break;
    case kStLinkMix:
        zvAdd(l, {"Signal/PanLink"});
        zvLabel(l, false);
        zvPeq(l, true);
        zvComp(l);
        zvAdd(l, {"Fader/Level", "Fader/On", "Output/Balance", "Library/LastRecallPreset/Title"});
        break;
    case kStLinkStMix:
        zvAdd(l, {"Signal/PanLink"});
        zvLabel(l, true);
        zvPeq(l, true);
        zvComp(l);
        zvAdd(l, {"ToStereo/Assign", "Fader/Level", "Fader/On", "Output/Balance", "Library/LastRecallPreset/Title"});
        break;
    case kStLinkMatrix:
        zvAdd(l, {"Signal/PanLink"});
        zvLabel(l, false);
        zvPeq(l, true);
        zvAdd(l, {"Fader/Level", "Fader/On", "Output/Balance", "Library/LastRecallPreset/Title"});
        break;
    case kStLinkStereo:
        zvLabel(l, true);
        zvPeq(l, true);
        zvComp(l);
        zvAdd(l, {"Fader/Level", "Fader/On", "Output/Balance", "Library/LastRecallPreset/Title"});
        break;
    default:
        break;
    }
    return l;
}

// Paths that step 8 of onParameterChanged leaves alone on the partner. This is a list of
// exceptions: a parameter below a kind's root that is named in neither list still follows a
// change. Some of these paths, such as the relation, the gain offsets and the sends to a matrix,
// are written by the special steps instead.
ZvPathList zvNotLinkedList(std::uint32_t kind)
{
    ZvPathList l;
    switch (kind) {
    case kStLinkInput:
        zvAdd(l, {"Label/Name", "Signal/Relation", "Input/Phase", "ToMix/Pan", "ToStMix/Pan", "ToStereo/Pan",
                  "Input/GainOffset", "BuiltIn/InputPort/GainOffset", "Slot/InputPort/GainOffset", "AutoMixer/On",
                  "AutoMixer/Group", "AutoMixer/Weight"});
        break;
    case kStLinkStIn:
        zvAdd(l, {"Delay/On", "Delay/Time", "Delay/TimeOffset", "Delay/LRLink", "ToMix/Pan", "ToStMix/Pan",
                  "Input/Phase", "Input/GainOffset", "Slot/InputPort/GainOffset"});
        break;
    case kStLinkFxRtn:
        zvAdd(l, {"ToMix/Pan", "ToStMix/Pan"});
        break;
    case kStLinkGroup:
        zvAdd(l, {"ToMix/Pan"});
        break;
    case kStLinkMix:
        zvAdd(l, {"Label/Name", "Signal/Relation", "SendPoint/Pre", "GEQ/On", "GEQ/LRLink", "GEQ/Band/Gain",
                  "ToMatrix/Level", "ToMatrix/Pan", "ToMatrix/On", "Output/Phase", "Output/Gain"});
        break;
    case kStLinkStMix:
        zvAdd(l, {"SendPoint/Pre", "ToMatrix/Level", "ToMatrix/Pan", "ToMatrix/On", "Output/Phase", "Output/Gain"});
        break;
    case kStLinkMatrix:
        zvAdd(l, {"Label/Name", "Signal/Relation", "Delay/On", "Delay/Time", "Delay/TimeOffset", "Delay/LRLink",
                  "Output/Phase", "Output/Gain"});
        break;
    case kStLinkStereo:
        zvAdd(l, {"GEQ/On", "GEQ/LRLink", "GEQ/Band/Gain", "ToMatrix/Level", "ToMatrix/Pan", "ToMatrix/On",
                  "Output/Phase", "Output/Gain"});
        break;
    default:
        break;
    }
    return l;
}

// Which items a kind has (bit per item).
std::uint32_t zvItemMask(std::uint32_t kind)
{
    // Builds the mask from positions in kZvItemPaths; the root's bit is set without being listed.
    // For example, {4, 6} gives 1 + 16 + 64 = 81. One 32-bit word holds the mask, so item numbers
    // must stay below 32.
    auto bits = [](std::initializer_list<std::uint32_t> items) {
        std::uint32_t m = 1u;  // the root
        for (std::uint32_t i : items) {
            m |= 1u << i;
        }
        return m;
    };
    // Item 4, the relation, is given only to inputs, mixes and matrices. The kinds paired by
    // parity don't have it, and the partner lookups rely on that split.
    switch (kind) {
    case kStLinkInput:
        return bits({1, 2, 4, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19});
    case kStLinkStIn:
        return bits({1, 2, 7, 8, 9, 10, 11, 12, 16, 17, 19});
    case kStLinkFxRtn:
        return bits({1, 2, 7, 8, 9, 10, 11, 12});
    case kStLinkGroup:
        return bits({1, 7, 8, 9, 10, 12});
    case kStLinkMix:
        return bits({3, 4, 5, 6, 13, 14, 15});
    case kStLinkStMix:
        return bits({3, 5, 13, 14, 15});
    case kStLinkMatrix:
        return bits({4, 6});
    case kStLinkStereo:
    case kStLinkMono:
        return bits({3, 13, 14, 15});
    default:
        return 0;
    }
}

// Item paths below the root, at the positions that zvItemMask and the item constants use;
// reordering them means changing all three. Entry 0 is empty because the address set uses the root
// name alone there. Entry 8 of an input becomes "InputChannel/ToMix/Pan".
const char* const kZvItemPaths[kStItemCount] = {
    "",           "ToMix",        "ToStMix",     "ToMatrix",        "Signal/Relation", "Signal/PanLink",
    "Output/Balance", "ToMix/Level", "ToMix/Pan", "ToMix/On",        "ToMix/Pre",       "ToStMix/Pan",
    "ToStereo/Pan", "ToMatrix/Level", "ToMatrix/Pan", "ToMatrix/On", "Input/Gain",      "Input/GainOffset",
    "BuiltIn/InputPort/GainOffset", "Slot/InputPort/GainOffset"};

// 128 names the next channel as partner and 1 the previous one. Both 0 and the -1 that relationOf
// returns for a failed read count as not paired.
bool zvIsRelationValue(std::int32_t v)
{
    return v == 128 || v == 1;
}

}  // namespace

// --- address sets ----------------------------------------------------------

ZorvanStLinkAddressSet::ZorvanStLinkAddressSet(std::uint32_t kind) : ZorvanMMSPluginAddressSet(kind)
{
    // kind is used as an index without a check, so it must be below kStLinkKindCount; the factory
    // makes sure of that.
    const std::string root = kZvStRoots[kind];
    const std::uint32_t mask = zvItemMask(kind);
    const ZvPathList copy = zvCopyList(kind);
    const ZvPathList notLinked = zvNotLinkedList(kind);
    // All texts first, so that the records' pointers stay valid.
    m_paths.reserve(kStItemCount + copy.size() + notLinked.size());
    // m_paths holds three blocks in a row: the items, the copy list, then the not-linked list. A
    // short std::string can keep its characters inside the object itself, so growing past the
    // reserved size would move the texts that the records point to.
    for (std::uint32_t i = 0; i < kStItemCount; ++i) {
        m_paths.push_back(i == 0 ? root : root + "/" + kZvItemPaths[i]);
    }
    for (const std::string& p : copy) {
        m_paths.push_back(root + "/" + p);
    }
    for (const std::string& p : notLinked) {
        m_paths.push_back(root + "/" + p);
    }
    // An item that the kind doesn't have stays null, so hasItem answers false for it and reads and
    // writes of it do nothing.
    std::vector<const char*> items(kStItemCount, nullptr);
    for (std::uint32_t i = 0; i < kStItemCount; ++i) {
        if ((mask & (1u << i)) != 0) {
            items[i] = m_paths[i].c_str();
        }
    }
    setItems(items.data(), kStItemCount);
    std::vector<const char*> list;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        // The copy block starts right behind the items, and the not-linked block further down
        // starts behind both. These offsets must match the order in which m_paths was filled.
        list.push_back(m_paths[kStItemCount + i].c_str());
    }
    setMembers(kStListPairCopy, list.data(), static_cast<std::uint32_t>(list.size()));
    list.clear();
    for (std::size_t i = 0; i < notLinked.size(); ++i) {
        list.push_back(m_paths[kStItemCount + copy.size() + i].c_str());
    }
    setMembers(kStListNotLinked, list.data(), static_cast<std::uint32_t>(list.size()));
}

HResult ZorvanStLinkAddressSet::resolve(MMS::CollectionWrapper* access)
{
    (void)resolveAll(access, nullptr, nullptr);
    // The root alone decides. A single parameter that the collection doesn't know leaves the set
    // usable, which is why users of an item ask hasItem first.
    return hasItem(kStItemRoot) ? 0 : kZvStFail;
}

const char* ZorvanStLinkAddressSet::getRootName() const
{
    return kZvStRoots[getKind()];
}

std::uint32_t ZorvanStLinkAddressSet::getPairKind() const
{
    return kZvStPairKinds[getKind()];
}

// Returns a new object that the caller owns, or null for a kind out of range; attach puts it
// straight into a unique_ptr.
ZorvanStLinkAddressSet* ZorvanStLinkAddressSetFactory::create(std::uint32_t kind)
{
    return kind < kStLinkKindCount ? new ZorvanStLinkAddressSet(kind) : nullptr;
}

// --- stereo link -----------------------------------------------------------

ZorvanStLink::ZorvanStLink(MMSFUNC::FieldCollection* fields, ZorvanMMSStLinkInfo* pairs)
    : m_fields(fields), m_pairs(pairs)
{
}

ZorvanStLink::~ZorvanStLink() = default;

// Null both for a kind out of range and for one whose root did not resolve in attach, so callers
// need just one test.
const ZorvanStLinkAddressSet* ZorvanStLink::getAddressSet(std::uint32_t kind) const
{
    return kind < kStLinkKindCount ? m_sets[kind].get() : nullptr;
}

std::uint32_t ZorvanStLink::getChannelCount(std::uint32_t kind) const
{
    return kind < kStLinkKindCount ? m_channels[kind] : 0;
}

// The pointer is kept without ownership, so the observer must outlive the link's use of it. One
// added twice is called twice for each pair.
HResult ZorvanStLink::addObserver(ZorvanStLinkOtherField* observer)
{
    if (observer == nullptr) {
        return kZvStFail;
    }
    m_observers.push_back(observer);
    return 0;
}

// Needs the link access and the fields to be set beforehand. The order matters: the sets and
// channel counts come first because reloadPairs uses both, and the gain-unlink addresses come
// last. It can be called again and then replaces the earlier sets. If a gain-unlink path doesn't
// resolve it returns a failure, with the sets and pairs already in place.
HResult ZorvanStLink::attach()
{
    if (m_access == nullptr || m_fields == nullptr) {
        return kZvStFail;
    }
    MMS::IField* mixing = m_fields->getField(kZvMixingIndex);
    // Cleared before the loop because it holds plain pointers to the sets, which the loop destroys
    // and replaces.
    m_byRootId.clear();
    for (std::uint32_t kind = 0; kind < kStLinkKindCount; ++kind) {
        std::unique_ptr<ZorvanStLinkAddressSet> set(ZorvanStLinkAddressSetFactory::create(kind));
        m_hasRelation[kind] = false;
        // A kind that doesn't resolve is not an error for the whole link: it is noted as having no
        // set and no channels, and the loop goes on with the next kind.
        if (!set || hlib_failed(set->resolve(m_access))) {
            m_sets[kind].reset();
            m_channels[kind] = 0;
            continue;
        }
        // Held as a flag so that relationOf and pairedPartnerOf, which run on linked writes, don't
        // have to ask the set again.
        m_hasRelation[kind] = set->hasItem(kStItemRelation);
        const ZorvanPathRecord* root = set->getItem(kStItemRoot);
        m_channels[kind] = 0;
        if (mixing != nullptr) {
            std::uint32_t n = 0;
            // Asks for the array size at depth 1, that is, the number of channels under the root.
            // If the size can't be read the count stays 0, and then the partner lookups find no
            // partner for this kind.
            if (!hlib_failed(mixing->getArraySize(&n, "Mixing", root->handle, 1))) {
                m_channels[kind] = n;
            }
        }
        const std::uint32_t id = root->handle[0];
        const auto held = std::find_if(m_byRootId.begin(), m_byRootId.end(),
                                       [id](const std::pair<std::uint32_t, ZorvanStLinkAddressSet*>& e) {
                                           return e.first == id;
                                       });
        // One entry per root identifier. Should two kinds resolve to the same identifier, the
        // later one takes the entry over and receives the changes.
        if (held != m_byRootId.end()) {
            held->second = set.get();
        } else {
            m_byRootId.emplace_back(id, set.get());
        }
        // Moving the unique_ptr leaves the object where it is, so the plain pointer stored in
        // m_byRootId stays valid.
        m_sets[kind] = std::move(set);
    }
    (void)reloadPairs();
    MMS::IField* vol = m_fields->getField(kZvVolatileIndex);
    // Position 0 is for inputs and 1 for stereo inputs; gainLink picks its entry by the same
    // numbers.
    const char* const unlink[2] = {"InputChannel/GainUnlink", "StInChannel/GainUnlink"};
    for (int i = 0; i < 2; ++i) {
        // Depth 0 means no address. gainLink tests for it and then treats the gains as linked.
        m_gainUnlinkDepth[i] = 0;
        if (vol == nullptr || hlib_failed(vol->resolvePath(m_gainUnlinkIds[i], &m_gainUnlinkDepth[i], MMS::MAX_LEVELS,
                                                           "Volatile", unlink[i],
                                                           static_cast<std::uint32_t>(std::strlen(unlink[i]))))) {
            // The call was given a pointer to the depth, so it is set back to 0 in case something
            // was written there before the failure.
            m_gainUnlinkDepth[i] = 0;
            return kZvStFail;
        }
    }
    return 0;
}

// Brings the pair table in line with the relations in the mixing field. It reads nothing but
// relations and changes no parameter, so no pans or copies result from it.
HResult ZorvanStLink::reloadPairs()
{
    if (m_fields == nullptr || m_pairs == nullptr) {
        return kZvStFail;
    }
    MMS::IField* mixing = m_fields->getField(kZvMixingIndex);
    if (mixing == nullptr) {
        return kZvStFail;
    }
    const std::uint32_t kinds[3] = {kStLinkInput, kStLinkMix, kStLinkMatrix};
    // Upper bounds per kind for the scan. The table itself keeps 40 inputs, 8 mixes and 4
    // matrices; setSide refuses an index beyond that, and the refusal is ignored here.
    const std::uint32_t limits[3] = {40, 12, 8};
    for (int k = 0; k < 3; ++k) {
        const ZorvanStLinkAddressSet* set = m_sets[kinds[k]].get();
        // Without a relation address there is nothing to read, and the table's sides for that kind
        // stay as they were.
        if (set == nullptr || !set->hasItem(kStItemRelation)) {
            continue;
        }
        const ZorvanPathRecord* rel = set->getItem(kStItemRelation);
        for (std::uint32_t c = 0; c < limits[k] && c < m_channels[kinds[k]]; ++c) {
            const std::uint32_t idx[MMS::MAX_LEVELS] = {c, 0, 0, 0, 0};
            HVariant v;
            // A channel whose relation can't be read keeps its earlier side in the table.
            if (hlib_failed(mixing->getValue(&v, nullptr, "Mixing", rel->handle, idx, rel->depth, false, 0))) {
                continue;
            }
            // Relation 128 (partner next) becomes side 1, relation 1 (partner previous) becomes
            // side 2, and anything else side 0. With channel 4 at 128 and channel 5 at 1, the
            // table holds 1 and 2.
            const std::int32_t r = v.toInt();
            (void)m_pairs->setSide(set->getPairKind(), c, r == 128 ? 1 : r == 1 ? 2 : 0);
        }
    }
    return 0;
}

// Only the first identifier counts, because it names the kind's root. The search is linear over at
// most one entry per kind; null means that the parameter belongs to none of them.
ZorvanStLinkAddressSet* ZorvanStLink::findAddressSet(const ZorvanMMSChange* change) const
{
    if (change == nullptr || change->ids == nullptr || change->depth == 0) {
        return nullptr;
    }
    const std::uint32_t id = change->ids[0];
    for (const auto& e : m_byRootId) {
        if (e.first == id) {
            return e.second;
        }
    }
    return nullptr;
}

// second is the mix or matrix index of a send. Callers pass 0 for items that have no such level.
HResult ZorvanStLink::read(HVariant* out, std::uint32_t kind, std::uint32_t item, std::uint32_t channel,
                           std::uint32_t second, MMS::MMS_PLUGIN_STRUCT* context)
{
    const ZorvanStLinkAddressSet* set = getAddressSet(kind);
    if (set == nullptr || !set->hasItem(item)) {
        return kZvStFail;
    }
    const ZorvanPathRecord* r = set->getItem(item);
    const std::uint32_t idx[MMS::MAX_LEVELS] = {channel, second, 0, 0, 0};
    return readAt(out, r->handle, idx, r->depth, context);
}

// Fails quietly with false when the kind lacks the item, so callers can write an item for several
// kinds without testing each. The counter goes up only for a write that succeeded, and it must not
// be null.
bool ZorvanStLink::write(const HVariant& value, std::uint32_t kind, std::uint32_t item, std::uint32_t channel,
                         std::uint32_t second, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter)
{
    const ZorvanStLinkAddressSet* set = getAddressSet(kind);
    if (set == nullptr || !set->hasItem(item)) {
        return false;
    }
    const ZorvanPathRecord* r = set->getItem(item);
    const std::uint32_t idx[MMS::MAX_LEVELS] = {channel, second, 0, 0, 0};
    if (hlib_failed(writeAt(value, r->handle, idx, r->depth, context))) {
        return false;
    }
    ++*counter;
    return true;
}

// Writes the parameter named by the change itself, at another channel and second index. write
// above takes an item number instead.
bool ZorvanStLink::writeIds(const HVariant& value, const ZorvanMMSChange* change, std::uint32_t channel,
                            std::uint32_t second, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter)
{
    if (context->changed != nullptr) {
        // The same element of another channel (and mix or matrix) as the
        // change handed out, reached from its place. MMS_E_NOTFOUND: the
        // second level is no collection (an element index of a parameter
        // array), nothing written; that write goes by identifiers.
        const std::uint32_t at[2] = {channel, second};
        const HResult r = m_access->setChangedValueAtIndices(value, at, change->depth > 1 ? 2 : 1, context);
        // Any answer but MMS_E_NOTFOUND is final: a success is counted, and another failure is not
        // tried again by identifiers.
        if (r != MMS::MMS_E_NOTFOUND) {
            if (hlib_failed(r)) {
                return false;
            }
            ++*counter;
            return true;
        }
    }
    // The change's own indices are copied first, then the first two are replaced, so that levels
    // behind the second still name the element that was written.
    std::uint32_t idx[MMS::MAX_LEVELS] = {};
    (void)copyIndices(idx, change->depth, change->indices);
    idx[0] = channel;
    if (change->depth > 1) {
        idx[1] = second;
    }
    if (hlib_failed(writeAt(value, change->ids, idx, change->depth, context))) {
        return false;
    }
    ++*counter;
    return true;
}

// The whole-number form of writeIds. The writer's tag is an argument here, so a caller can mix
// writes with tag 0 and writes with its own tag without preparing a second context.
bool ZorvanStLink::writeWholeIds(std::int64_t value, bool isSigned, const ZorvanMMSChange* change,
                                 std::uint32_t channel, std::uint32_t second, std::uint8_t writer,
                                 MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter)
{
    if (context->changed != nullptr) {
        // As writeIds: reached from the changed element's place, by
        // identifiers where its second level is no collection.
        const std::uint32_t at[2] = {channel, second};
        const HResult r =
            m_access->setChangedWholeAtIndices(value, isSigned, at, change->depth > 1 ? 2 : 1, writer, context);
        if (r != MMS::MMS_E_NOTFOUND) {
            if (hlib_failed(r)) {
                return false;
            }
            ++*counter;
            return true;
        }
    }
    // The slow way needs the tag inside a context. It goes into a copy, so the caller's context
    // keeps its own tag.
    MMS::MMS_PLUGIN_STRUCT other = *context;
    other.writerId = writer;
    std::uint32_t idx[MMS::MAX_LEVELS] = {};
    (void)copyIndices(idx, change->depth, change->indices);
    idx[0] = channel;
    if (change->depth > 1) {
        idx[1] = second;
    }
    const HResult r = writeAt(zorvanWholeValueObject(value, isSigned), change->ids, idx, change->depth, &other);
    // The result bits were collected in the copy and have to be brought back, even when the write
    // failed.
    context->result |= other.result;
    if (hlib_failed(r)) {
        return false;
    }
    ++*counter;
    return true;
}

// Kinds whose channels are paired by number: 0 with 1, 2 with 3 and so on. Inputs, mixes and
// matrices are paired by their relation, and mono not at all.
bool ZorvanStLink::isFixedKind(std::uint32_t kind)
{
    return kind == kStLinkStIn || kind == kStLinkFxRtn || kind == kStLinkGroup || kind == kStLinkStMix ||
           kind == kStLinkStereo;
}

// Inline: every linked write of a channel asks it.
[[gnu::always_inline]] inline std::int32_t ZorvanStLink::relationOf(std::uint32_t kind, std::uint32_t channel,
                                                                    MMS::MMS_PLUGIN_STRUCT* context)
{
    // The place found before, while the layout and the addresses stay: one
    // read of the channel's word.
    if (kind < kStLinkKindCount && m_hasRelation[kind] && m_access != nullptr && context != nullptr &&
        context->ancestorCount == 0) {
        // The cached place is per kind, not per channel; the channel is applied as an index when
        // the word is read.
        const RelationPlace& place = m_relationPlaces[kind];
        // Stamp 0 means that no place has been found. Both values must still match: a new layout
        // could move the word, and newly resolved addresses could make the place belong to another
        // parameter.
        if (place.layoutStamp != 0 && place.layoutStamp == m_access->layoutStamp() &&
            place.addressGeneration == zorvanLinkAddressGeneration()) {
            std::int32_t v = 0;
            return hlib_failed(m_access->readIndexedInt(&v, place.word, channel)) ? -1 : v;
        }
    }
    // First use, an outdated place or a context that the short way doesn't accept. relationLocated
    // then refreshes the place for later calls where it can.
    return relationLocated(kind, channel, context);
}

// Finds and stores the place that relationOf reads from, then answers the relation. Returns -1
// when it can't be read, which the callers treat as not paired.
std::int32_t ZorvanStLink::relationLocated(std::uint32_t kind, std::uint32_t channel,
                                           MMS::MMS_PLUGIN_STRUCT* context)
{
    if (kind < kStLinkKindCount && m_hasRelation[kind] && m_access != nullptr && context != nullptr &&
        context->ancestorCount == 0) {
        RelationPlace& place = m_relationPlaces[kind];
        const std::uint64_t stamp = m_access->layoutStamp();
        const std::uint64_t generation = zorvanLinkAddressGeneration();
        if (place.layoutStamp != stamp || place.addressGeneration != generation) {
            const ZorvanPathRecord* r = getAddressSet(kind)->getItem(kStItemRelation);
            const std::uint32_t first[MMS::MAX_LEVELS] = {};
            // Marked as not found before the search, and given its stamp only after both steps
            // succeed. A failed search thus never leaves an old stamp beside a half-written place.
            place.layoutStamp = 0;
            MMS::ElementPosition position;
            // The place is located for channel 0 (all indices zero) and turned into an indexed
            // word, from which any channel can then be read.
            if (r->depth > 1 &&
                hlib_succeeded(m_access->locate(&position, 0, r->handle, first, r->depth, context)) &&
                hlib_succeeded(m_access->indexedWordOf(&place.word, position, 0))) {
                place.layoutStamp = stamp;
                place.addressGeneration = generation;
            }
        }
        if (place.layoutStamp != 0) {
            std::int32_t v = 0;
            if (hlib_failed(m_access->readIndexedInt(&v, place.word, channel))) {
                return -1;
            }
            return v;
        }
    }
    // Without a usable place the relation is read through the link access by its identifiers, with
    // the same -1 on failure.
    HVariant v;
    if (hlib_failed(read(&v, kind, kStItemRelation, channel, 0, context))) {
        return -1;
    }
    return v.toInt();
}

// The partner by relation or by parity, or -1 when there is none. It doesn't check whether the
// partner's own relation points back.
std::int32_t ZorvanStLink::partnerOf(std::uint32_t kind, std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context)
{
    // 64 bits and signed, so that channel 0 with relation 1 gives -1 instead of wrapping to a huge
    // index.
    std::int64_t p = -1;
    const ZorvanStLinkAddressSet* set = getAddressSet(kind);
    if (set == nullptr) {
        return -1;
    }
    if (set->hasItem(kStItemRelation)) {
        const std::int32_t r = relationOf(kind, channel, context);
        p = r == 1 ? std::int64_t(channel) - 1 : r == 128 ? std::int64_t(channel) + 1 : -1;
    } else if (isFixedKind(kind)) {
        p = (channel & 1u) != 0 ? std::int64_t(channel) - 1 : std::int64_t(channel) + 1;
    }
    // Rejects a partner outside the kind's channels. With 5 channels, number 4 of a fixed kind
    // would get 5, which doesn't exist, and so has no partner.
    return (p >= 0 && p < std::int64_t(m_channels[kind])) ? static_cast<std::int32_t>(p) : -1;
}

std::int32_t ZorvanStLink::pairedPartnerOf(std::uint32_t kind, std::uint32_t channel,
                                           MMS::MMS_PLUGIN_STRUCT* context)
{
    // partnerOf and isPairedChannel together, with one read of the relation.
    if (kind >= kStLinkKindCount || !m_sets[kind]) {
        return -1;
    }
    std::int64_t p = -1;
    bool paired = isFixedKind(kind);
    // No fixed kind has the relation item, so a kind takes one of the two branches. Mono takes
    // neither: paired stays false and the answer is -1.
    if (m_hasRelation[kind]) {
        const std::int32_t r = relationOf(kind, channel, context);
        p = r == 1 ? std::int64_t(channel) - 1 : r == 128 ? std::int64_t(channel) + 1 : -1;
        paired = paired || zvIsRelationValue(r);
    } else if (isFixedKind(kind)) {
        p = (channel & 1u) != 0 ? std::int64_t(channel) - 1 : std::int64_t(channel) + 1;
    }
    return paired && p >= 0 && p < std::int64_t(m_channels[kind]) ? static_cast<std::int32_t>(p) : -1;
}

// For a fixed kind this is true without looking at the channel count, even for a last channel that
// has no partner. A caller that needs the partner's number asks partnerOf or pairedPartnerOf.
bool ZorvanStLink::isPairedChannel(std::uint32_t kind, std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (isFixedKind(kind)) {
        return true;
    }
    const ZorvanStLinkAddressSet* set = getAddressSet(kind);
    return set != nullptr && set->hasItem(kStItemRelation) && zvIsRelationValue(relationOf(kind, channel, context));
}

// True for a parameter exactly one level under the item. "InputChannel/ToMix/Level" is directly
// below "InputChannel/ToMix"; the item itself isn't. This recognises the sends without listing
// each of them.
bool ZorvanStLink::isDirectlyBelow(std::uint32_t kind, std::uint32_t item, const ZorvanMMSChange* change) const
{
    const ZorvanStLinkAddressSet* set = getAddressSet(kind);
    if (set == nullptr || !set->hasItem(item)) {
        return false;
    }
    const ZorvanPathRecord* r = set->getItem(item);
    if (change->depth != r->depth + 1) {
        return false;
    }
    for (std::uint32_t l = 0; l < r->depth; ++l) {
        if (change->ids[l] != r->handle[l]) {
            return false;
        }
    }
    return true;
}

// Remembers the last classification, since one parameter is often written many times in a row.
// Indices are not part of the key, because the role depends on the identifiers alone. The
// reference points to m_lastRole and changes with the next call for another parameter.
const ZorvanStLink::ChangeRole& ZorvanStLink::roleOf(const ZorvanMMSChange* change)
{
    const std::uint64_t generation = zorvanLinkAddressGeneration();
    // The depth test comes before the loop, and a false result stops the loop at once, so the
    // identifier array is not read past its end.
    bool same = m_lastRole.depth == change->depth && m_lastRole.addressGeneration == generation &&
                change->depth <= MMS::MAX_LEVELS;
    for (std::uint32_t l = 0; l < change->depth && same; ++l) {
        same = m_lastRole.ids[l] == change->ids[l];
    }
    if (same) {
        return m_lastRole;
    }
    ChangeRole role;
    role.set = findAddressSet(change);
    if (role.set != nullptr) {
        const std::uint32_t kind = role.set->getKind();
        role.relation = role.set->isItem(kStItemRelation, change->ids, change->depth);
        role.belowToMix = isDirectlyBelow(kind, kStItemToMix, change);
        role.belowToStMix = !role.belowToMix && isDirectlyBelow(kind, kStItemToStMix, change);
        for (std::uint32_t item : {kStItemToMatrixLevel, kStItemToMatrixPan, kStItemToMatrixOn}) {
            if (role.set->isItem(item, change->ids, change->depth)) {
                // 0 can stand for "no matrix item" because item 0 is the root.
                role.matrixItem = item;
                break;
            }
        }
        role.gain = role.set->isItem(kStItemGain, change->ids, change->depth);
        role.notLinked = role.set->isMember(kStListNotLinked, change->ids, change->depth);
        // The common case: an ordinary parameter that is simply repeated on the partner. A new
        // special role has to be added to this condition too, or the short way in both handlers
        // will skip it.
        role.followsOnly = !role.relation && !role.belowToMix && !role.belowToStMix && role.matrixItem == 0 &&
                           !role.gain && !role.notLinked;
    }
    // The key is stored only for a depth that fits the array. A role without a set is kept as
    // well, so that repeated writes of a foreign parameter are recognised without a new search.
    if (change->depth > 0 && change->depth <= MMS::MAX_LEVELS) {
        std::copy(change->ids, change->ids + change->depth, role.ids);
        role.depth = change->depth;
        role.addressGeneration = generation;
    }
    m_lastRole = role;
    return m_lastRole;
}

// Returns the number of writes, 0 when nothing follows, or a failure. The steps run from the
// special to the general, and a step that did something ends the call, so that no later step
// writes the same elements again.
HResult ZorvanStLink::onParameterChanged(const HVariant& newValue, const HVariant& previousValue,
                                         std::uint32_t parent, const ZorvanMMSChange* change,
                                         MMS::MMS_PLUGIN_STRUCT* context)
{
    if (parent != 0 || change == nullptr || change->ids == nullptr || change->indices == nullptr ||
        context == nullptr || m_access == nullptr || m_pairs == nullptr) {
        return kZvStFail;
    }
    const std::uint32_t channel = change->indices[0];
    const ChangeRole& held = roleOf(change);
    if (held.set == nullptr) {
        return 0;
    }
    if (held.followsOnly) {
        // Steps 3 to 5 and 7 do not apply, and nothing below looks at
        // another parameter's role.
        const std::int32_t partner = pairedPartnerOf(held.set->getKind(), channel, context);
        return partner < 0 ? 0
                           : followOnPartner(newValue, channel, static_cast<std::uint32_t>(partner), change, context);
    }
    // Copied: a write below may look at another parameter.
    const ChangeRole role = held;
    ZorvanStLinkAddressSet* set = role.set;
    const std::uint32_t kind = set->getKind();

    // 3. Relation writes form and break pairs.
    if (role.relation) {
        // A value other than 0, 1 or 128 passes on to the later steps. It ends at step 8 at the
        // latest, since the relation is in the not-linked list of the kinds that have one.
        const std::int32_t v = newValue.toInt();
        if (zvIsRelationValue(v)) {
            return formPair(kind, channel, newValue, previousValue, context);
        }
        if (v == 0) {
            return breakPair(kind, channel, context);
        }
    }
    // 4. Sends to a mix pair.
    if (role.belowToMix) {
        const HResult r = sendsToMix(newValue, kind, channel, false, change, context);
        // A non-zero answer means that the receiving mix is paired; the sends of the channel's
        // partner were then handled there too. With 0 the send goes on to steps 6 to 8 like any
        // other parameter.
        if (r != 0) {
            return r;
        }
    } else if (role.belowToStMix) {
        const HResult r = sendsToMix(newValue, kind, channel, true, change, context);
        if (r != 0) {
            return r;
        }
    }
    // 5. Sends to a matrix.
    if (role.matrixItem != 0) {
        const HResult r = sendsToMatrix(newValue, kind, channel, role.matrixItem, change, context);
        // A level or pan to an unpaired matrix comes back with 0. It then ends at step 8, because
        // the matrix sends are not linked, so the two channels keep separate values.
        if (r != 0) {
            return r;
        }
    }
    // 6. Nothing more for a channel without a partner.
    const std::int32_t partner = pairedPartnerOf(kind, channel, context);
    if (partner < 0) {
        return 0;
    }
    // 7. The gain link.
    if ((kind == kStLinkInput || kind == kStLinkStIn) && role.gain) {
        return gainLink(newValue, kind, channel, static_cast<std::uint32_t>(partner), change, context);
    }
    // 8. Everything else not in the not-linked list follows on the partner.
    if (role.notLinked) {
        return 0;
    }
    return followOnPartner(newValue, channel, static_cast<std::uint32_t>(partner), change, context);
}

// The same decisions as onParameterChanged, made without building value objects on the two most
// frequent ways. Any change to the steps has to be made in both functions.
HResult ZorvanStLink::onChangeLinkedWhole(std::int64_t newValue, std::int64_t previousValue, bool isSigned,
                                          std::uint32_t elementIndex, const std::uint32_t* ids,
                                          const std::uint32_t* indices, std::uint32_t count,
                                          MMS::ILinkReason* reason, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (ids == nullptr || indices == nullptr || count == 0 || count > MMS::MAX_LEVELS) {
        return 0;
    }
    const ZorvanMMSChange change{ids, indices, count};
    // Handed on so that these cases get their answer in one place; onParameterChanged refuses each
    // of them with a failure.
    if (elementIndex != 0 || context == nullptr || m_access == nullptr || m_pairs == nullptr) {
        return onParameterChanged(zorvanWholeValueObject(newValue, isSigned),
                                  zorvanWholeValueObject(previousValue, isSigned), elementIndex, &change, context);
    }
    const std::uint32_t channel = change.indices[0];
    const ChangeRole& held = roleOf(&change);
    if (held.set == nullptr) {
        return 0;
    }
    if (held.followsOnly) {
        const std::int32_t partner = pairedPartnerOf(held.set->getKind(), channel, context);
        return partner < 0 ? 0
                           : followOnPartnerWhole(newValue, isSigned, channel, static_cast<std::uint32_t>(partner),
                                                  &change, context);
    }
    // Excludes the roles that need steps 3, 5 or 7, which exist only for value objects.
    if ((held.belowToMix || held.belowToStMix) && !held.relation && held.matrixItem == 0 && !held.gain) {
        // Steps 4, 6 and 8 of onParameterChanged for a send (the role is
        // copied: the writes below may look at another parameter).
        const std::uint32_t kind = held.set->getKind();
        // These have to be taken out of held before sendsToMixWhole runs, as do kind above and
        // notLinked below.
        const bool stereoMix = !held.belowToMix;
        const bool notLinked = held.notLinked;
        const HResult r = sendsToMixWhole(newValue, isSigned, kind, channel, stereoMix, notLinked, &change, context);
        if (r != 0) {
            return r;
        }
        const std::int32_t partner = pairedPartnerOf(kind, channel, context);
        if (partner < 0 || notLinked) {
            return 0;
        }
        return followOnPartnerWhole(newValue, isSigned, channel, static_cast<std::uint32_t>(partner), &change,
                                    context);
    }
    (void)reason;
    // Relations, matrix sends, gains and the remaining not-linked parameters take the way with
    // value objects.
    return onParameterChanged(zorvanWholeValueObject(newValue, isSigned),
                              zorvanWholeValueObject(previousValue, isSigned), elementIndex, &change, context);
}

[[gnu::always_inline]] inline HResult ZorvanStLink::followOnPartnerWhole(std::int64_t newValue, bool isSigned,
                                                                         std::uint32_t channel, std::uint32_t partner,
                                                                         const ZorvanMMSChange* change,
                                                                         MMS::MMS_PLUGIN_STRUCT* context)
{
    // Without the changed element at hand, or for a parameter at depth 1, there is nothing to
    // repeat from, so the general version does the work.
    if (context->changed == nullptr || change->depth <= 1) {
        return followOnPartner(zorvanWholeValueObject(newValue, isSigned), channel, partner, change, context);
    }
    // As followOnPartner with the changed element at hand: the partner
    // written with writer 0, the channel stored again unless it holds the
    // value, in one call.
    std::uint32_t count = 0;
    (void)m_access->repeatChangedWholeAt(newValue, isSigned, 0, partner, 0, channel, context, &count);
    // The call's own result is dropped; the count tells how many of the two stores were made.
    return count;
}

// Stores the new value on the partner and again on the channel itself. Returns 0 to 2, since a
// failed store isn't counted and doesn't prevent the other one.
HResult ZorvanStLink::followOnPartner(const HVariant& newValue, std::uint32_t channel, std::uint32_t partner,
                                      const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    std::uint32_t count = 0;
    if (context->changed != nullptr && change->depth > 1) {
        // The changed element is at hand: the partner's is the same element
        // of the other channel, written as with a cleared context (writer
        // 0, its results added to this write's) without copying the
        // context.
        const std::uint8_t writer = context->writerId;
        context->writerId = 0;
        if (!hlib_failed(m_access->setChangedValueAt(newValue, 0, partner, context))) {
            ++count;
        }
        // Put back before the channel's own store, which has to carry the original writer, and
        // before returning to the caller.
        context->writerId = writer;
        // The channel itself is stored again in the link class; while it
        // still holds the value (the write just put it there) that store
        // succeeds without a change, and is counted without being made.
        bool holds = false;
        if (hlib_succeeded(m_access->changedValueEquals(&holds, newValue, 0, channel, context)) && holds) {
            ++count;
        } else if (!hlib_failed(m_access->setChangedValueAt(newValue, 0, channel, context))) {
            ++count;
        }
        return count;
    }
    // Without the changed element both writes go by identifiers. The partner's uses the cleared
    // copy of the context and the channel's the original one.
    MMS::MMS_PLUGIN_STRUCT other = zorvanClearedContext(context);
    std::uint32_t idx[MMS::MAX_LEVELS] = {};
    (void)copyIndices(idx, change->depth, change->indices);
    idx[0] = partner;
    if (!hlib_failed(writeAt(newValue, change->ids, idx, change->depth, &other))) {
        ++count;
    }
    // The partner's result bits exist only in the copy until they are added here.
    context->result |= other.result;
    // The same index array serves both writes; only the channel in front changes.
    idx[0] = channel;
    if (!hlib_failed(writeAt(newValue, change->ids, idx, change->depth, context))) {
        ++count;
    }
    return count;
}

// --- pairs -------------------------------------------------------------------

HResult ZorvanStLink::formPair(std::uint32_t kind, std::uint32_t a, const HVariant& relation,
                               const HVariant& previous, MMS::MMS_PLUGIN_STRUCT* context)
{
    // a is the channel whose relation was written. Relation 128 on channel 4 gives partner 5, and
    // relation 1 on channel 5 gives partner 4. On channel 0 relation 1 gives -1, which the signed
    // 64-bit type keeps visible.
    const std::int32_t r = relation.toInt();
    const std::int64_t partner = r == 128 ? std::int64_t(a) + 1 : std::int64_t(a) - 1;
    if (partner < 0 || partner >= std::int64_t(m_channels[kind]) || isFixedKind(kind) || kind == kStLinkMono) {
        // No channel on that side (1 on the first channel, 128 on the last):
        // the relation would name a partner that does not exist. Put the
        // previous value back so that memory never holds an impossible pair,
        // and fail the write.
        std::uint32_t ignored = 0;
        (void)write(previous, kind, kStItemRelation, a, 0, context, &ignored);
        return kZvStFail;
    }
    // From here on b takes over a's settings. Its relation is written below as the counterpart of
    // a's: 1 when b is the higher channel, else 128. Writes through the link access run no link
    // again, so this doesn't start a second formPair for b.
    const std::uint32_t b = static_cast<std::uint32_t>(partner);
    std::uint32_t count = 0;
    if (kind == kStLinkInput) {
        inputPans(a, b, context, &count);
    } else if (kind == kStLinkMix) {
        mixPairPans(a, b, context, &count);
        mixMatrixSends(a, b, true, context, &count);
    } else if (kind == kStLinkMatrix) {
        matrixPairSends(a, b, context, &count);
    }
    (void)write(getLinkConstant(b > a ? kLinkRelationRight : kLinkRelationLeft), kind, kStItemRelation, b, 0, context,
                &count);
    const ZorvanStLinkAddressSet* set = getAddressSet(kind);
    // Copies from a to b, so the channel on which the pairing was made wins. Writing 1 on channel
    // 5 puts the settings of 5 onto 4, while writing 128 on channel 4 does the opposite.
    for (const ZorvanPathRecord* rec : set->getMemberSet(kStListPairCopy)) {
        (void)apply(a, b, rec->handle, rec->depth, context, &count);
    }
    const std::uint32_t pairKind = set->getPairKind();
    // Inputs take their side from the order of the two channels: with 4 and 5, channel 4 gets side
    // 1 and channel 5 side 2. The other kinds take it from the channel number, even for 1 and odd
    // for 2.
    if (kind == kStLinkInput) {
        (void)m_pairs->setSide(pairKind, a, b < a ? 2 : 1);
        (void)m_pairs->setSide(pairKind, b, b < a ? 1 : 2);
        // The copy above has made both gains equal, so the offsets that gainLink applies between
        // the two start at zero.
        for (std::uint32_t item : {kStItemGainOffset, kStItemBuiltInOffset, kStItemSlotOffset}) {
            (void)write(getLinkConstant(kLinkZero), kind, item, a, 0, context, &count);
            (void)write(getLinkConstant(kLinkZero), kind, item, b, 0, context, &count);
        }
    } else {
        (void)m_pairs->setSide(pairKind, a, (a & 1u) != 0 ? 2 : 1);
        (void)m_pairs->setSide(pairKind, b, (b & 1u) != 0 ? 2 : 1);
    }
    // Called last, when the relation, the copied settings and the pair table all describe the new
    // pair. Their writes go into the same count.
    for (ZorvanStLinkOtherField* o : m_observers) {
        (void)o->onPairFormed(kind, a, b, &count);
    }
    return count;
}

// Runs on a write of 0 to the relation of a. It clears the side of a alone; the relation and side
// of b are not touched here.
HResult ZorvanStLink::breakPair(std::uint32_t kind, std::uint32_t a, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (kind != kStLinkInput && kind != kStLinkMix && kind != kStLinkMatrix) {
        return kZvStFail;
    }
    const std::uint32_t pairKind = getAddressSet(kind)->getPairKind();
    // The partner has to come from the pair table: the relation of a in memory is already 0 and no
    // longer says which side it was on.
    const std::uint32_t b = m_pairs->getPartner(pairKind, a);
    // A partner equal to the channel means that the table doesn't hold it as paired, so there is
    // no pair to break.
    if (b == a) {
        return kZvStFail;
    }
    std::uint32_t count = 0;
    // Only mixes and matrices get pans or balance set back. An input keeps its pans when its pair
    // is broken.
    if (kind == kStLinkMix) {
        mixUnpairPans(a, context, &count);
        mixMatrixSends(a, b, false, context, &count);
    } else if (kind == kStLinkMatrix) {
        (void)write(getLinkConstant(kLinkZero), kind, kStItemBalance, a, 0, context, &count);
    }
    (void)write(getLinkConstant(kLinkRelationNone), kind, kStItemRelation, a, 0, context, &count);
    (void)m_pairs->setSide(pairKind, a, 0);
    for (ZorvanStLinkOtherField* o : m_observers) {
        (void)o->onPairBroken(kind, a, &count);
    }
    return count;
}

void ZorvanStLink::inputPans(std::uint32_t a, std::uint32_t b, MMS::MMS_PLUGIN_STRUCT* context,
                             std::uint32_t* counter)
{
    // The lower channel is panned to -63 and the higher to 63, whichever of the two started the
    // pairing.
    const std::uint32_t lower = a < b ? a : b;
    for (std::uint32_t ch : {a, b}) {
        const HVariant& pan = getLinkConstant(ch == lower ? kLinkPanLeft : kLinkPanRight);
        for (std::uint32_t m = 0; m < m_channels[kStLinkMix] && m < 8; ++m) {
            // A hard pan makes sense only towards two paired mixes; towards a single mix the pan
            // is set to 0. Stereo mixes are pairs by their kind, so the next loop needs no such
            // test.
            const bool mixPaired = isPairedChannel(kStLinkMix, m, context);
            (void)write(mixPaired ? pan : getLinkConstant(kLinkZero), kStLinkInput, kStItemToMixPan, ch, m, context,
                        counter);
        }
        for (std::uint32_t s = 0; s < m_channels[kStLinkStMix] && s < 12; ++s) {
            (void)write(pan, kStLinkInput, kStItemToStMixPan, ch, s, context, counter);
        }
        (void)write(pan, kStLinkInput, kStItemToStereoPan, ch, 0, context, counter);
    }
}

void ZorvanStLink::mixPairPans(std::uint32_t a, std::uint32_t b, MMS::MMS_PLUGIN_STRUCT* context,
                               std::uint32_t* counter)
{
    (void)write(getLinkConstant(kLinkSwitchOn), kStLinkMix, kStItemPanLink, a, 0, context, counter);
    (void)write(getLinkConstant(kLinkSwitchOn), kStLinkMix, kStItemPanLink, b, 0, context, counter);
    // Collected after the pan link of a and b has been switched on, so both are in the list once
    // those writes have succeeded. Other mixes and stereo mixes with the link on are included as
    // well.
    std::vector<std::uint32_t> mixes;
    std::vector<std::uint32_t> stMixes;
    for (std::uint32_t m = 0; m < m_channels[kStLinkMix] && m < 8; ++m) {
        HVariant v;
        if (!hlib_failed(read(&v, kStLinkMix, kStItemPanLink, m, 0, context)) && v.toInt() == 1) {
            mixes.push_back(m);
        }
    }
    for (std::uint32_t s = 0; s < m_channels[kStLinkStMix] && s < 12; ++s) {
        HVariant v;
        if (!hlib_failed(read(&v, kStLinkStMix, kStItemPanLink, s, 0, context)) && v.toInt() == 1) {
            stMixes.push_back(s);
        }
    }
    (void)write(getLinkConstant(kLinkZero), kStLinkMix, kStItemBalance, a, 0, context, counter);
    (void)write(getLinkConstant(kLinkZero), kStLinkMix, kStItemBalance, b, 0, context, counter);
    for (std::uint32_t kind : {kStLinkInput, kStLinkStIn, kStLinkFxRtn, kStLinkGroup}) {
        const ZorvanStLinkAddressSet* set = getAddressSet(kind);
        // A kind without the pan address is left out entirely, and inputs also need ToStereo/Pan,
        // because an unpaired input takes its pan from there.
        if (set == nullptr || !set->hasItem(kStItemToMixPan) ||
            (kind == kStLinkInput && !set->hasItem(kStItemToStereoPan))) {
            continue;
        }
        for (std::uint32_t i = 0; i < m_channels[kind]; ++i) {
            HVariant pan;
            const std::int32_t p = partnerOf(kind, i, context);
            // A paired channel gets -63 or 63 by its position in the pair. An unpaired input uses
            // its present pan to stereo instead, and an unpaired channel of another kind is
            // skipped.
            if (p >= 0 && isPairedChannel(kind, i, context)) {
                pan = getLinkConstant(std::uint32_t(p) > i ? kLinkPanLeft : kLinkPanRight);
            } else if (kind == kStLinkInput) {
                if (hlib_failed(read(&pan, kind, kStItemToStereoPan, i, 0, context))) {
                    continue;
                }
            } else {
                continue;
            }
            for (std::uint32_t m : mixes) {
                (void)write(pan, kind, kStItemToMixPan, i, m, context, counter);
            }
            for (std::uint32_t s : stMixes) {
                (void)write(pan, kind, kStItemToStMixPan, i, s, context, counter);
            }
            if (kind == kStLinkInput) {
                (void)write(pan, kind, kStItemToStereoPan, i, 0, context, counter);
            }
        }
        // For each channel, paired or not, the level, switch and pre setting of its send to a are
        // copied to its send to b, so both mixes of the new pair receive the same signal settings.
        for (std::uint32_t i = 0; i < m_channels[kind]; ++i) {
            for (std::uint32_t item : {kStItemToMixLevel, kStItemToMixOn, kStItemToMixPre}) {
                HVariant v;
                if (!hlib_failed(read(&v, kind, item, i, a, context))) {
                    (void)write(v, kind, item, i, b, context, counter);
                }
            }
        }
    }
}

// Resets mix a alone: pan link off, balance 0, and the pan of each channel's send to it back to 0.
void ZorvanStLink::mixUnpairPans(std::uint32_t a, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter)
{
    (void)write(getLinkConstant(kLinkSwitchOff), kStLinkMix, kStItemPanLink, a, 0, context, counter);
    (void)write(getLinkConstant(kLinkZero), kStLinkMix, kStItemBalance, a, 0, context, counter);
    for (std::uint32_t kind : {kStLinkInput, kStLinkStIn, kStLinkFxRtn, kStLinkGroup}) {
        for (std::uint32_t i = 0; i < m_channels[kind]; ++i) {
            (void)write(getLinkConstant(kLinkZero), kind, kStItemToMixPan, i, a, context, counter);
        }
    }
}

void ZorvanStLink::mixMatrixSends(std::uint32_t a, std::uint32_t b, bool pairing, MMS::MMS_PLUGIN_STRUCT* context,
                                  std::uint32_t* counter)
{
    // At most the first four matrices are handled, which is also the number the pair table keeps.
    const std::uint32_t matrices = m_channels[kStLinkMatrix] < 4 ? m_channels[kStLinkMatrix] : 4;
    // Goes through the matrices in twos: x is 0 and 2 for four of them. With three, x = 2 stands
    // alone, which the inner bound m < matrices takes into account.
    for (std::uint32_t x = 0; x + 1 < matrices + 1 && x < matrices; x += 2) {
        // Both tests are needed: matrix x must be paired, and paired with x + 1, not with the
        // matrix before it.
        const bool paired = isPairedChannel(kStLinkMatrix, x, context) && partnerOf(kStLinkMatrix, x, context) == std::int32_t(x + 1);
        if (!pairing) {
            if (paired) {
                // Two single mixes that feed a paired matrix become its left and right: the lower
                // mix is panned to -63 and the higher to 63, towards both x and x + 1. Unpaired
                // matrices need nothing.
                const std::uint32_t lower = a < b ? a : b;
                for (std::uint32_t mix : {a, b}) {
                    const HVariant& pan = getLinkConstant(mix == lower ? kLinkPanLeft : kLinkPanRight);
                    (void)write(pan, kStLinkMix, kStItemToMatrixPan, mix, x, context, counter);
                    (void)write(pan, kStLinkMix, kStItemToMatrixPan, mix, x + 1, context, counter);
                }
            }
            continue;
        }
        if (paired) {
            // The send of a to x is the source for the other three crossings. For mixes 2 and 3
            // and matrices 0 and 1, the value of (2, 0) goes to (3, 0), (2, 1) and (3, 1).
            for (std::uint32_t item : {kStItemToMatrixLevel, kStItemToMatrixOn}) {
                HVariant v;
                if (!hlib_failed(read(&v, kStLinkMix, item, a, x, context))) {
                    (void)write(v, kStLinkMix, item, b, x, context, counter);
                    (void)write(v, kStLinkMix, item, a, x + 1, context, counter);
                    (void)write(v, kStLinkMix, item, b, x + 1, context, counter);
                }
            }
            for (std::uint32_t mix : {a, b}) {
                (void)write(getLinkConstant(kLinkZero), kStLinkMix, kStItemToMatrixPan, mix, x, context, counter);
                (void)write(getLinkConstant(kLinkZero), kStLinkMix, kStItemToMatrixPan, mix, x + 1, context, counter);
            }
        } else {
            // Towards single matrices only the switch is carried from a to b; levels and pans stay
            // as they are on each mix.
            for (std::uint32_t m = x; m < x + 2 && m < matrices; ++m) {
                HVariant v;
                if (!hlib_failed(read(&v, kStLinkMix, kStItemToMatrixOn, a, m, context))) {
                    (void)write(v, kStLinkMix, kStItemToMatrixOn, b, m, context, counter);
                }
            }
        }
    }
}

void ZorvanStLink::matrixPairSends(std::uint32_t a, std::uint32_t b, MMS::MMS_PLUGIN_STRUCT* context,
                                   std::uint32_t* counter)
{
    (void)write(getLinkConstant(kLinkZero), kStLinkMatrix, kStItemBalance, a, 0, context, counter);
    (void)write(getLinkConstant(kLinkZero), kStLinkMatrix, kStItemBalance, b, 0, context, counter);
    // These are the kinds that can send to a matrix, in other words those with the ToMatrix items
    // in their mask.
    for (std::uint32_t kind : {kStLinkMix, kStLinkStMix, kStLinkStereo, kStLinkMono}) {
        // Mono may report no array size and then still counts as one channel, so its sends at
        // index 0 are included.
        const std::uint32_t n = m_channels[kind] == 0 && kind == kStLinkMono ? 1 : m_channels[kind];
        for (std::uint32_t i = 0; i < n; ++i) {
            // A paired sender goes into the new matrix pair as a stereo signal, so the pans of its
            // sends are centred. Mono and unpaired senders keep theirs.
            if (kind != kStLinkMono && isPairedChannel(kind, i, context)) {
                (void)write(getLinkConstant(kLinkZero), kind, kStItemToMatrixPan, i, a, context, counter);
                (void)write(getLinkConstant(kLinkZero), kind, kStItemToMatrixPan, i, b, context, counter);
            }
        }
        for (std::uint32_t item : {kStItemToMatrixLevel, kStItemToMatrixOn}) {
            for (std::uint32_t i = 0; i < n; ++i) {
                HVariant v;
                // If channel i can't be read its partner is not skipped, and the next turn handles
                // that channel from its own value.
                if (hlib_failed(read(&v, kind, item, i, a, context))) {
                    continue;
                }
                (void)write(v, kind, item, i, b, context, counter);
                const std::int32_t p = kind != kStLinkMono && isPairedChannel(kind, i, context)
                                           ? partnerOf(kind, i, context)
                                           : -1;
                // The lower channel of a sending pair is the source for both. With channels 0 and
                // 1, the value of (0, a) goes to (0, b), (1, a) and (1, b).
                if (p > std::int32_t(i)) {
                    (void)write(v, kind, item, std::uint32_t(p), a, context, counter);
                    (void)write(v, kind, item, std::uint32_t(p), b, context, counter);
                    ++i;  // the partner is done
                }
            }
        }
    }
}

HResult ZorvanStLink::sendsToMix(const HVariant& value, std::uint32_t kind, std::uint32_t channel, bool stereoMix,
                                 const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (change->depth < 2) {
        return 0;
    }
    // The second index of a send is the receiving mix or stereo mix.
    const std::uint32_t m = change->indices[1];
    const std::uint32_t receiver = stereoMix ? kStLinkStMix : kStLinkMix;
    const std::int32_t mp = pairedPartnerOf(receiver, m, context);
    // Returning 0 leaves the send to the ordinary steps, which copy it to the channel's partner
    // unless it is not linked.
    if (mp < 0) {
        return 0;
    }
    std::uint32_t count = 0;
    // The first and the last two writes touch other elements and use the cleared copy. The changed
    // element itself is stored again with the caller's context.
    MMS::MMS_PLUGIN_STRUCT other = zorvanClearedContext(context);
    (void)writeIds(value, change, channel, std::uint32_t(mp), &other, &count);
    (void)writeIds(value, change, channel, m, context, &count);
    const ZorvanStLinkAddressSet* set = getAddressSet(kind);
    const std::int32_t p = pairedPartnerOf(kind, channel, context);
    // A send of channel 4 (paired with 5) to mix 2 (paired with 3) ends up in (4, 3), (4, 2), (5,
    // 3) and (5, 2), four writes. A pan is not linked between channels and therefore stops after
    // the first two.
    if (p >= 0 && !set->isMember(kStListNotLinked, change->ids, change->depth)) {
        (void)writeIds(value, change, std::uint32_t(p), std::uint32_t(mp), &other, &count);
        (void)writeIds(value, change, std::uint32_t(p), m, &other, &count);
    }
    context->result |= other.result;
    return count;
}

// notLinked is passed in because the caller has it from the role already; sendsToMix looks it up
// in the set itself.
HResult ZorvanStLink::sendsToMixWhole(std::int64_t value, bool isSigned, std::uint32_t kind, std::uint32_t channel,
                                      bool stereoMix, bool notLinked, const ZorvanMMSChange* change,
                                      MMS::MMS_PLUGIN_STRUCT* context)
{
    if (change->depth < 2) {
        return 0;
    }
    const std::uint32_t m = change->indices[1];
    const std::uint32_t receiver = stereoMix ? kStLinkStMix : kStLinkMix;
    const std::int32_t mp = pairedPartnerOf(receiver, m, context);
    if (mp < 0) {
        return 0;
    }
    // As sendsToMix: the writes of the cleared context with writer 0, their
    // results added to this write's.
    std::uint32_t count = 0;
    // Used for the one write of the changed element itself; the other writes are given tag 0.
    const std::uint8_t writer = context->writerId;
    (void)writeWholeIds(value, isSigned, change, channel, std::uint32_t(mp), 0, context, &count);
    (void)writeWholeIds(value, isSigned, change, channel, m, writer, context, &count);
    const std::int32_t p = pairedPartnerOf(kind, channel, context);
    if (p >= 0 && !notLinked) {
        (void)writeWholeIds(value, isSigned, change, std::uint32_t(p), std::uint32_t(mp), 0, context, &count);
        (void)writeWholeIds(value, isSigned, change, std::uint32_t(p), m, 0, context, &count);
    }
    return count;
}

// Unlike the sends to a mix, this doesn't ask the not-linked list: towards a paired matrix the
// level, pan and switch are all repeated on the channel's partner. Returns 0 when nothing was
// written.
HResult ZorvanStLink::sendsToMatrix(const HVariant& value, std::uint32_t kind, std::uint32_t channel,
                                    std::uint32_t item, const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (change->depth < 2) {
        return 0;
    }
    const std::uint32_t x = change->indices[1];
    const std::int32_t p = pairedPartnerOf(kind, channel, context);
    std::uint32_t count = 0;
    MMS::MMS_PLUGIN_STRUCT other = zorvanClearedContext(context);
    // With a paired matrix the value goes to both matrices, for the channel and then for its
    // partner. With a single matrix only the switch is carried over, and only to the partner.
    const std::int32_t matrixPartner = pairedPartnerOf(kStLinkMatrix, x, context);
    if (matrixPartner >= 0) {
        const auto xp = static_cast<std::uint32_t>(matrixPartner);
        (void)writeIds(value, change, channel, xp, &other, &count);
        (void)writeIds(value, change, channel, x, context, &count);
        if (p >= 0) {
            (void)writeIds(value, change, std::uint32_t(p), xp, &other, &count);
            (void)writeIds(value, change, std::uint32_t(p), x, &other, &count);
        }
    } else if (item == kStItemToMatrixOn && p >= 0) {
        (void)writeIds(value, change, std::uint32_t(p), x, &other, &count);
    }
    context->result |= other.result;
    return count;
}

// Keeps the gains of a pair at a fixed distance, held as an offset on the right channel. While the
// pair is unlinked the offset is measured; while it is linked the offset is applied.
HResult ZorvanStLink::gainLink(const HVariant& value, std::uint32_t kind, std::uint32_t channel,
                               std::uint32_t partner, const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    bool unlinked = false;
    MMS::IField* vol = m_fields != nullptr ? m_fields->getField(kZvVolatileIndex) : nullptr;
    const int u = kind == kStLinkInput ? 0 : 1;
    if (vol != nullptr && m_gainUnlinkDepth[u] > 0) {
        const std::uint32_t idx[MMS::MAX_LEVELS] = {channel, 0, 0, 0, 0};
        HVariant v;
        // A flag that can't be read counts as linked, the same as a value other than 1.
        unlinked = !hlib_failed(vol->getValue(&v, nullptr, "Volatile", m_gainUnlinkIds[u], idx, m_gainUnlinkDepth[u],
                                              false, 0)) &&
                   v.toInt() == 1;
    }
    std::uint32_t count = 0;
    (void)writeIds(value, change, channel, 0, context, &count);
    const std::uint32_t pairKind = getAddressSet(kind)->getPairKind();
    // Stereo inputs are paired by number, so parity tells the side. For inputs the pair table
    // knows which of the two is the left one.
    const bool channelIsLeft = kind == kStLinkStIn ? (channel & 1u) == 0 : m_pairs->getSide(pairKind, channel) == 1;
    const std::uint32_t left = channelIsLeft ? channel : partner;
    const std::uint32_t right = channelIsLeft ? partner : channel;
    // The partner's gain stays untouched here. With left at 20 and right at 26 the offset becomes
    // 6, and linking again later keeps that distance. The gains are read after the channel's own
    // store above, so they include the new value.
    if (unlinked) {
        HVariant gl;
        HVariant gr;
        if (!hlib_failed(read(&gl, kind, kStItemGain, left, 0, context)) &&
            !hlib_failed(read(&gr, kind, kStItemGain, right, 0, context))) {
            (void)write(HVariant(std::int32_t(gr.toInt() - gl.toInt())), kind, kStItemGainOffset, right, 0, context,
                        &count);
        }
        return count;
    }
    HVariant offset;
    if (hlib_failed(read(&offset, kind, kStItemGainOffset, right, 0, context))) {
        return count;
    }
    // With an offset of 6, setting the left to 30 puts the right at 36, and setting the right to
    // 40 puts the left at 34. The sign depends on which side was moved, because the offset is
    // defined as right minus left.
    const std::int32_t g = channelIsLeft ? value.toInt() + offset.toInt() : value.toInt() - offset.toInt();
    (void)write(HVariant(g), kind, kStItemGain, partner, 0, context, &count);
    return count;
}

// Names the parameters whose changes this link needs to see. It relies on m_byRootId and so
// belongs after attach; before that the list would be empty although the answer is true.
bool ZorvanStLink::declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    if (m_access == nullptr || m_pairs == nullptr) {
        return false;  // every change fails here: let it see them all
    }
    // One entry of depth 1 per resolved root: findAddressSet goes by the same first identifier, so
    // a change under another root would be answered with 0 anyway.
    for (const auto& e : m_byRootId) {
        out->push_back(ZorvanWatchedAddress{{e.first, 0, 0, 0, 0}, 1, false});
    }
    return true;
}

}  // namespace ZORVAN
