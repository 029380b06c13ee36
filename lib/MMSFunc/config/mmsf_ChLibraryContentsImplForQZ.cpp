/*
 * Takes snapshots of a channel's settings and puts them back, whole or one module at a time, on
 * the same or another channel. capture stores one entry per collected channel, with a data set for
 * each snapshot field that has a part for it. recall picks the entries that suit the target,
 * chooses a mode from the pairing and the number of matches, and lets recallEntry build the result
 * in a temporary field before the live one is written. resolveModule serves both directions: it
 * turns channel, module and mode into an address and a list of parts to leave alone.
 */
#include "mmsf_ChLibraryContentsImplForQZ.h"

#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_Filter.h"
#include "mmsf_LibraryItem.h"

#include <cstring>
#include <functional>
#include <string>

namespace MMSFUNC {

namespace {

using ZorvanAddressSupport::ChannelId;

// Only the top bit is set. recall joins its partial results with |=, so one failure survives any
// zeros that follow.
constexpr HResult kChlcFail = 0x80000000u;

const char* const kChlcModules[] = {"ALL", "EQ", "GATE", "COMP", "LEVELER", "DUCKER", "GEQ", "FX", "DELAY"};

// Compares the text exactly: "EQ" passes, "eq" and null do not.
bool chlcIsModule(const char* module)
{
    if (module == nullptr) {
        return false;
    }
    for (const char* name : kChlcModules) {
        if (std::strcmp(name, module) == 0) {
            return true;
        }
    }
    return false;
}

bool chlcIs(const char* module, const char* name)
{
    return module != nullptr && std::strcmp(module, name) == 0;
}

// Gives the name that starts the paths of this channel type in the Mixing field. It is null for a
// type without a row, so callers test it before they build a std::string from it.
const char* chlcCollection(std::uint32_t type)
{
    const LibraryChannelKind* row = findLibraryChannelKind(static_cast<std::int32_t>(type));
    return row != nullptr ? row->name : nullptr;
}

// Binds path with index0 on level 0 and every element below. False (address
// cleared) when the path does not resolve.
bool chlcBind(MMSAddress& address, MMS::IField* field, const std::string& path, std::int32_t index0)
{
    // Depth 0 counts as unresolved, because the callers need at least the channel level to put
    // their index in.
    if (field == nullptr || hlib_failed(address.setAddress(field, nullptr, path.c_str())) || address.depth() == 0) {
        address.clear();
        return false;
    }
    (void)address.setIndex(0, index0);
    // Runs over all possible levels and drops the results, so one loop serves paths of any depth.
    for (std::uint32_t level = 1; level < MMS::MAX_LEVELS; ++level) {
        (void)address.setIndex(level, MMSAddress::kAllElements);
    }
    return true;
}

// Appends the leaf parameters below address (itself when it has no
// children), each covering every element of its deeper levels.
void chlcExpandLeaves(const MMSAddress& address, std::vector<MMSAddress>* out)
{
    MMS::IField* field = address.getField();
    std::uint32_t children = 0;
    // The depth test comes first because a child's id is stored at ids[depth], which must stay
    // inside the array.
    if (address.depth() >= MMS::MAX_LEVELS ||
        hlib_failed(field->getChildCount(&children, nullptr, address.getIds(), address.depth())) || children == 0) {
        out->push_back(address);
        return;
    }
    for (std::uint32_t child = 0; child < children; ++child) {
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::memcpy(ids, address.getIds(), sizeof(ids));
        ids[address.depth()] = child;
        MMSAddress next;
        if (hlib_failed(next.setIds(field, nullptr, ids, address.depth() + 1))) {
            // A child that cannot be addressed is left out, and its siblings are still listed.
            continue;
        }
        (void)next.setIndices(address.getIndices(), address.depth());
        (void)next.setIndex(address.depth(), MMSAddress::kAllElements);
        chlcExpandLeaves(next, out);
    }
}

// Calls fn with the element indices of every element the address covers
// (index -1 walks the level's array).
bool chlcForEachElement(const MMSAddress& address, MMS::IField* field,
                        const std::function<void(const std::uint32_t*)>& fn)
{
    const std::uint32_t depth = address.depth();
    if (field == nullptr || depth == 0) {
        return false;
    }
    std::uint32_t sizes[MMS::MAX_LEVELS] = {};
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    // A level with a fixed index counts as size 1, so the walk below never moves it. An open level
    // takes its size from the field, and an empty array ends the call before fn has run once.
    for (std::uint32_t level = 0; level < depth; ++level) {
        const std::int32_t fixed = address.getIndices()[level];
        if (fixed >= 0) {
            sizes[level] = 1;
            indices[level] = static_cast<std::uint32_t>(fixed);
        } else if (hlib_failed(field->getArraySize(&sizes[level], nullptr, address.getIds(), level + 1)) ||
                   sizes[level] == 0) {
            return false;
        }
    }
    std::uint32_t counter[MMS::MAX_LEVELS] = {};
    for (;;) {
        std::uint32_t current[MMS::MAX_LEVELS] = {};
        for (std::uint32_t level = 0; level < depth; ++level) {
            current[level] = address.getIndices()[level] >= 0 ? indices[level] : counter[level];
        }
        fn(current);
        // Counts like an odometer with the last level fastest. With level 0 fixed at 5 and sizes 2
        // and 3 below it, fn gets 5,0,0 then 5,0,1 then 5,0,2 then 5,1,0 and so on, six calls in
        // all. A level that reaches its size returns to 0 and carries to the level before it; a
        // carry out of level 0 ends the walk.
        std::uint32_t level = depth;
        while (level > 0) {
            --level;
            if (++counter[level] < sizes[level]) {
                break;
            }
            counter[level] = 0;
            if (level == 0) {
                return true;
            }
        }
        if (depth == 0) {
            return true;
        }
    }
}

// Writes value into every element the path covers below the channel.
void chlcWriteAll(MMS::IField* field, const std::string& path, std::int32_t index, const HVariant& value,
                  std::uint8_t source)
{
    // A path that the field does not have is passed over without an error, which lets repairPair
    // try several pan paths on any collection.
    MMSAddress address;
    if (!chlcBind(address, field, path, index)) {
        return;
    }
    (void)chlcForEachElement(address, field, [&](const std::uint32_t* indices) {
        (void)field->setValue(value, nullptr, address.getIds(), indices, address.depth(), source, true, 0, 0,
                              nullptr);
    });
}

// Reads the element at the channel index and at 0 on all deeper levels. Test the return value
// before using out, since out is also written when the conversion to a number fails.
bool chlcReadInt(MMS::IField* field, const std::string& path, std::int32_t index, std::int32_t* out)
{
    MMSAddress address;
    if (!chlcBind(address, field, path, index)) {
        return false;
    }
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    indices[0] = static_cast<std::uint32_t>(index);
    HVariant value;
    if (hlib_failed(
            field->getValue(&value, nullptr, nullptr, address.getIds(), indices, address.depth(), false, 0))) {
        return false;
    }
    bool ok = false;
    *out = value.toInt(&ok);
    return ok;
}

// The live collection with another Mixing field in row 0, so that the
// address support reads the patch of a temporary copy.
class ChlcMixingOverlay : public FieldCollection {
public:
    // Holds a reference and a bare pointer and owns neither, so it must not outlive the base
    // collection or the temporary field.
    ChlcMixingOverlay(const FieldCollection& base, MMS::Field* mixing) : m_base(base), m_mixing(mixing) {}
    MMS::Field* getField(std::uint32_t index) const override
    {
        return index == 0 ? m_mixing : m_base.getField(index);
    }
    const FieldInfo* getFieldInfo(std::uint32_t index) const override { return m_base.getFieldInfo(index); }
    std::uint32_t getCount() const override { return m_base.getCount(); }

private:
    const FieldCollection& m_base;
    MMS::Field* m_mixing;
};

// The effect unit of the channel: {"FX" or "InsFX", unit}; null path when
// the channel has none.
const char* chlcEffectUnit(const ChannelId& channel, std::int32_t* unit)
{
    // Types 3, 4 and 6 share one unit between two neighbouring channels: indices 4 and 5 both give
    // unit 2. Types 10 and 11 use their index as the unit. For other types unit is not written, so
    // the path has to be tested first.
    const auto index = static_cast<std::int32_t>(channel.getIndex());
    switch (channel.getType()) {
    case 3:
        *unit = index / 2;
        return "FX";
    case 4:
    case 6:
        *unit = index / 2;
        return "InsFX";
    case 10:
        *unit = index;
        return "FX";
    case 11:
        *unit = index;
        return "InsFX";
    default:
        return nullptr;
    }
}

// One allowed combination of target type and entry type, with the modules that may travel between
// them. Slots without a name are null and end the list for chlcListed.
struct ChlcCompatRow {
    std::uint32_t target;
    std::uint32_t entry;
    const char* modules[4];
};

// Each combination appears once, and its direction matters. If a target type has rows but none for
// the entry's type, nothing may travel: an entry of type 8 can give its COMP to type 5 but nothing
// to type 14.
const ChlcCompatRow kChlcCompat[] = {
    {2, 2, {"ALL", "EQ"}},
    {2, 3, {"EQ"}},
    {3, 3, {"ALL", "EQ", "FX"}},
    {3, 2, {"EQ"}},
    {3, 6, {"FX"}},
    {5, 5, {"ALL", "EQ", "GEQ", "COMP"}},
    {5, 6, {"EQ", "COMP"}},
    {5, 7, {"EQ", "GEQ", "COMP"}},
    {5, 8, {"COMP"}},
    {5, 14, {"EQ"}},
    {6, 3, {"FX"}},
    {6, 5, {"EQ", "COMP"}},
    {6, 6, {"ALL", "EQ", "COMP", "FX"}},
    {6, 7, {"EQ", "COMP"}},
    {6, 8, {"COMP"}},
    {6, 14, {"EQ"}},
    {7, 5, {"EQ", "GEQ", "COMP"}},
    {7, 6, {"EQ", "COMP"}},
    {7, 7, {"ALL", "EQ", "GEQ", "COMP"}},
    {7, 8, {"COMP"}},
    {7, 14, {"EQ"}},
    {8, 5, {"COMP"}},
    {8, 6, {"COMP"}},
    {8, 7, {"COMP"}},
    {8, 8, {"ALL", "EQ", "COMP"}},
    {14, 5, {"EQ"}},
    {14, 6, {"EQ"}},
    {14, 7, {"EQ"}},
    {14, 14, {"ALL", "EQ", "DELAY"}},
};

bool chlcListed(const char* const* modules, std::size_t count, const char* module)
{
    for (std::size_t i = 0; i < count && modules[i] != nullptr; ++i) {
        if (std::strcmp(modules[i], module) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Drops the stored data of every field together with its flag; the channel itself is kept.
void ChLibraryContentsImplForQZ::Entry::reset()
{
    for (std::uint32_t i = 0; i < kSnapshotCount; ++i) {
        (void)data[i].clear();
        present[i] = false;
    }
}

// Type 1 is judged by index range, the other types by kChlcCompat. An unknown module name is
// refused wherever a list is consulted.
bool ChLibraryContentsImplForQZ::isCompatible(const ChannelId& target, const ChannelId& entry, const char* module)
{
    if (module == nullptr) {
        return false;
    }
    const std::uint32_t t = target.getType();
    const std::uint32_t e = entry.getType();
    if (t == 1) {
        if (e != 1) {
            return false;
        }
        // Indices 0 to 31 and 32 to 39 form two groups that do not mix. COMP may go from 20 to 5,
        // but not from 35 to 33, where only ALL and EQ are listed, and nothing goes from 33 to 5.
        const bool lowT = target.getIndex() <= 31;
        const bool lowE = entry.getIndex() <= 31;
        static const char* const kLow[] = {"ALL", "EQ", "GATE", "COMP"};
        static const char* const kHigh[] = {"ALL", "EQ"};
        if (lowT && lowE) {
            return chlcListed(kLow, 4, module);
        }
        if (!lowT && !lowE && target.getIndex() <= 39 && entry.getIndex() <= 39) {
            return chlcListed(kHigh, 2, module);
        }
        return false;
    }
    bool typeListed = false;
    for (const ChlcCompatRow& row : kChlcCompat) {
        if (row.target != t) {
            continue;
        }
        typeListed = true;
        if (row.entry == e) {
            return chlcListed(row.modules, 4, module);
        }
    }
    // A target type without any row, such as 4, accepts entries of its own type with whatever
    // module is asked for.
    return !typeListed && t == e;
}

// Success with a cleared address means that there is nothing to move in this field, and the
// callers then skip it. mode tells what the address is for: 0 for a capture or a whole channel
// element, 1 for one entry to one channel, 2 and 3 for one entry to both channels of a pair, 4 for
// the first of two entries to an unpaired channel, 5 and 6 for two entries to a pair, and 7 for
// the inputs of a type 4 target.
HResult ChLibraryContentsImplForQZ::resolveModule(std::uint32_t fieldIndex, MMS::Field* field, const ChannelId& target,
                                                  const ChannelId& source, const char* module, int mode,
                                                  MMSAddress* address, std::vector<MMSAddress>* exclusions,
                                                  const FieldData* sourceMixing) const
{
    if (address == nullptr || exclusions == nullptr) {
        return kChlcFail;
    }
    address->clear();
    exclusions->clear();
    if (m_fields == nullptr || fieldIndex >= m_fields->getCount() || !chlcIsModule(module)) {
        return kChlcFail;
    }
    const auto index = static_cast<std::int32_t>(target.getIndex());
    if (fieldIndex == kFieldMixing) {
        const char* suffix = nullptr;
        if (chlcIs(module, "ALL")) {
            suffix = "";
        } else if (chlcIs(module, "EQ")) {
            suffix = "/PEQ";
        } else if (chlcIs(module, "GATE")) {
            suffix = "/Gate";
        } else if (chlcIs(module, "COMP")) {
            suffix = "/Comp";
        } else if (chlcIs(module, "LEVELER")) {
            suffix = "/Leveler";
        } else if (chlcIs(module, "DUCKER")) {
            suffix = "/Ducker";
        } else if (chlcIs(module, "GEQ")) {
            suffix = "/GEQ";
        } else if (chlcIs(module, "FX")) {
            // The effect settings are not in the Mixing field. The address stays clear here, and
            // the kFieldFX branch further down supplies it.
            return 0;
        } else {
            return kChlcFail;
        }
        const char* collection = chlcCollection(target.getType());
        if (collection == nullptr || !chlcBind(*address, field, std::string(collection) + suffix, index)) {
            address->clear();
            return 0;
        }
        // Collects the parts that keep the target's live values. Signal/Relation is among them, so
        // an entry does not bring its own; where recall needs another value, repairPair writes it
        // afterwards.
        std::vector<std::string> paths;
        paths.emplace_back("/Signal/Relation");
        if (target.getType() == 8) {
            paths.emplace_back("/Fader/LevelLinkWithSt");
            paths.emplace_back("/Fader/LevelOffset");
        }
        paths.emplace_back("/SendPoint/Pre");
        // In modes 1 to 4 the target keeps its link settings. In modes 5 to 7 they come from the
        // entry.
        if (mode >= 1 && mode <= 4) {
            paths.emplace_back("/GEQ/LRLink");
            paths.emplace_back("/Delay/LRLink");
        }
        // An entry whose OneKnob mode reads "Vocal" does not bring its EQ to an index above 31.
        // With "/PEQ" excluded, recalling EQ from such an entry to index 33 leaves the live EQ
        // values as they were.
        if (mode != 0 && (chlcIs(module, "ALL") || chlcIs(module, "EQ")) && index > 31 && sourceMixing != nullptr &&
            sourceMixing->hasData()) {
            MMSAddress oneKnob;
            if (chlcBind(oneKnob, field, "InputChannel/PEQ/Bank/OneKnob/Mode", index)) {
                MMSAddress atSource = oneKnob;
                (void)atSource.setIndex(0, static_cast<std::int32_t>(source.getIndex()));
                // The bind left the deeper levels open; index 0 on each makes the address name a
                // single value in the entry's data.
                for (std::uint32_t level = 1; level < atSource.depth(); ++level) {
                    (void)atSource.setIndex(level, 0);
                }
                HResult r = kChlcFail;
                const HVariant value = sourceMixing->getValue(nullptr, atSource, &r);
                if (hlib_succeeded(r) && value.toString() != nullptr && std::strcmp(value.toString(), "Vocal") == 0) {
                    paths.emplace_back("/PEQ");
                }
            }
        }
        if (mode != 0 && chlcIs(module, "ALL") && source.isValid()) {
            // For type 2 the patch travels only within indices 0 and 1 or within those from 2 up:
            // 3 to 5 copies it, 3 to 0 keeps the target's own.
            if (target.getType() == 2 && source.getType() == 2 &&
                ((target.getIndex() <= 1) != (source.getIndex() <= 1))) {
                paths.emplace_back("/Patch/Select");
            }
            // The AutoMixer part travels only when both indices are below 8: 2 to 7 copies it, 9
            // to 2 does not.
            if (target.getType() == 1 && !(source.getIndex() < 8 && target.getIndex() < 8)) {
                paths.emplace_back("/AutoMixer");
            }
        }
        // The list is common to all collections, so a path that this one lacks is simply skipped.
        // Branches are broken down into leaves because recallEntry reads and writes the excluded
        // parts value by value.
        for (const std::string& path : paths) {
            MMSAddress excluded;
            if (chlcBind(excluded, field, std::string(collection) + path, index)) {
                chlcExpandLeaves(excluded, exclusions);
            }
        }
        return exclusions->empty() ? 0 : kHasExclusions;
    }
    if (fieldIndex == kFieldProcessing) {
        if (chlcIs(module, "ALL")) {
            // The port is looked up in m_fields, not in field, so the address follows the patch
            // that is live at this moment, even when field is a temporary copy. Port kinds other
            // than 1 and 5 have no path here and leave the address clear.
            ZorvanAddressSupport::InputPort port;
            if (chlcCollection(target.getType()) == nullptr ||
                hlib_failed(ZorvanAddressSupport::getDefaultInputPort(const_cast<FieldCollection*>(m_fields), &port,
                                                                      target))) {
                return 0;
            }
            const char* path = port.kind == 1 ? "BuiltIn/InputPort" : port.kind == 5 ? "Slot/InputPort" : nullptr;
            if (path == nullptr || !chlcBind(*address, field, path, 0)) {
                address->clear();
                return 0;
            }
            (void)address->setIndex(1, static_cast<std::int32_t>(port.index));
            // With level 0 at 0, level 1 at the port and the rest at 0, no level stays open and
            // the address covers this one port alone.
            for (std::uint32_t level = 2; level < MMS::MAX_LEVELS; ++level) {
                (void)address->setIndex(level, 0);
            }
            return 0;
        }
        return 0;
    }
    if (fieldIndex == kFieldFX) {
        if (chlcIs(module, "ALL") || chlcIs(module, "FX")) {
            std::int32_t unit = 0;
            const char* path = chlcEffectUnit(target, &unit);
            if (path == nullptr || !chlcBind(*address, field, path, unit)) {
                address->clear();
            }
        }
        return 0;
    }
    return 0;
}

// A missing title, a channel without an effect unit and a field without the parameter all answer
// 0, so naming is optional for the callers. The null test on path must stay ahead of the
// std::string built from it.
HResult ChLibraryContentsImplForQZ::writeLibraryName(MMS::Field* fx, const ChannelId& target, const char* title) const
{
    std::int32_t unit = 0;
    const char* path = chlcEffectUnit(target, &unit);
    MMSAddress address;
    if (title == nullptr || path == nullptr ||
        !chlcBind(address, fx, std::string(path) + "/Param/LibraryName", unit)) {
        return 0;
    }
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    indices[0] = static_cast<std::uint32_t>(unit);
    return fx->setValue(HVariant(title, 24), nullptr, address.getIds(), indices, address.depth(), 0, true, 0, 0,
                        nullptr);
}

// Replaces the stored entries with a new snapshot of the target and the channels collected with
// it. A failure inside the loop leaves the entries partly filled, so use them only after success.
HResult ChLibraryContentsImplForQZ::capture(const char* title, const char* kind, std::uint32_t index,
                                            bool withDefaults)
{
    const LibraryChannelKind* row = kind != nullptr ? findLibraryChannelKind(kind) : nullptr;
    if (m_fields == nullptr || row == nullptr) {
        return kChlcFail;
    }
    const ChannelId target(static_cast<std::uint32_t>(row->kindId), index);
    if (!target.isValid() ||
        hlib_failed(ZorvanAddressSupport::collectChannels(const_cast<FieldCollection*>(m_fields), &m_channels,
                                                          target))) {
        return kChlcFail;
    }
    // Clearing before the resize makes every entry a fresh one; resize alone would keep old data
    // in those that remain.
    m_entries.clear();
    m_entries.resize(m_channels.size());
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        Entry& entry = m_entries[i];
        entry.channel = m_channels[i];
        for (std::uint32_t f = 0; f < kSnapshotCount; ++f) {
            MMS::Field* field = m_fields->getField(f);
            if (field == nullptr) {
                return kChlcFail;
            }
            MMSAddress address;
            std::vector<MMSAddress> exclusions;
            // The exclusions are not used here. Everything is stored, because what has to stay
            // behind depends on the channel that is the target of a later recall.
            if (hlib_failed(resolveModule(f, field, entry.channel, ChannelId(), "ALL", 0, &address, &exclusions))) {
                return kChlcFail;
            }
            if (address.getField() == nullptr) {
                (void)entry.data[f].clear();
                entry.present[f] = false;
                continue;
            }
            if (hlib_failed(entry.data[f].capture(field, nullptr, address, false, withDefaults))) {
                return kChlcFail;
            }
            entry.present[f] = true;
        }
    }
    // The title goes into the live field after the snapshot was taken, so the stored data still
    // holds the earlier name. Its result is dropped: a name that cannot be written does not spoil
    // the capture.
    if (!withDefaults && title != nullptr) {
        (void)writeLibraryName(m_fields->getField(kFieldFX), target, title);
    }
    return 0;
}

// Adds up the counts of the stored fields, each checked against the live field of the same index.
// Without m_fields nothing is added.
FittedValues ChLibraryContentsImplForQZ::valuesOutOfRange() const
{
    FittedValues count;
    for (const Entry& entry : m_entries) {
        for (std::uint32_t f = 0; f < kSnapshotCount && m_fields != nullptr; ++f) {
            if (entry.present[f]) {
                count += entry.data[f].valuesOutOfRange(m_fields->getField(f));
            }
        }
    }
    return count;
}

// Works on one field at a time: the entry's whole channel goes into a temporary field at the
// target's place, the excluded parts get their live values back, patch and name are adjusted, and
// only then is the module's part moved to the live field. The detour lets an entry of one channel
// land on another, and keeps a failed preparation away from the live data. Once made, the
// temporary field is released whether or not the steps succeed.
HResult ChLibraryContentsImplForQZ::recallEntry(const Entry& entry, const ChannelId& target, const char* module,
                                                int mode, RecallSafe* protection, const char* title,
                                                std::uint8_t source)
{
    HResult result = 0;
    // The order matters: Mixing, in row 0, is live again before the Processing part looks up the
    // target's port through the live patch.
    for (std::uint32_t f = 0; f < kSnapshotCount; ++f) {
        if (!entry.present[f]) {
            continue;
        }
        MMS::Field* live = m_fields->getField(f);
        // Without an active protection the mask is null and apply gets no filter.
        const AbstractFilter* mask =
            protection != nullptr && protection->isActive() ? protection->getFilter(f) : nullptr;
        MMSAddress a;
        std::vector<MMSAddress> exclusions;
        if (live == nullptr || hlib_failed(resolveModule(f, live, target, entry.channel, module, mode, &a,
                                                         &exclusions, &entry.data[kFieldMixing]))) {
            result = kChlcFail;
            continue;
        }
        if (a.getField() == nullptr) {
            continue;
        }
        FieldFactory factory(live);
        MMS::Field* copy = factory.createField(m_fields->getFieldInfo(f)->name, nullptr, false);
        if (copy == nullptr) {
            result = kChlcFail;
            continue;
        }
        // Kept per field, so that a failure here does not stop the remaining fields; result
        // carries it to the caller.
        HResult r = 0;
        // The entry's channel element goes into the target's element of the
        // copy; the module address then takes the part that travels.
        MMSAddress whole;
        std::vector<MMSAddress> unused;
        (void)resolveModule(f, copy, target, entry.channel, "ALL", 0, &whole, &unused);
        // A copy of the data keeps the entry as it was, since recall may use the same entry for
        // both channels of a pair.
        FieldData snapshot(entry.data[f]);
        if (whole.getField() != nullptr &&
            hlib_failed(snapshot.apply(copy, nullptr, whole, nullptr, source, false, false, false))) {
            r = kChlcFail;
        }
        // Puts the live values of the excluded leaves over those of the entry, so the transfer at
        // the end writes back what is already there. The addresses belong to the live field and
        // are rebuilt on the copy from the same ids and indices.
        for (const MMSAddress& excluded : exclusions) {
            MMSAddress inCopy;
            if (hlib_failed(inCopy.setIds(copy, nullptr, excluded.getIds(), excluded.depth())) ||
                hlib_failed(inCopy.setIndices(excluded.getIndices(), excluded.depth()))) {
                continue;
            }
            (void)chlcForEachElement(excluded, live, [&](const std::uint32_t* indices) {
                HVariant value;
                if (hlib_succeeded(live->getValue(&value, nullptr, nullptr, excluded.getIds(), indices,
                                                  excluded.depth(), false, 0))) {
                    (void)copy->setValue(value, nullptr, inCopy.getIds(), indices, inCopy.depth(), source, true, 0,
                                         0, nullptr);
                }
            });
        }
        // The recalled patch may select something that gives no usable port for this target. The
        // overlay shows the copy as the Mixing field, so the lookup judges the new patch before it
        // goes live. If it fails or the kind is outside 1 to 5, Patch/Select returns to its
        // default.
        if (f == kFieldMixing && (target.getType() == 1 || target.getType() == 2)) {
            const char* collection = chlcCollection(target.getType());
            MMSAddress select;
            if (chlcBind(select, copy, std::string(collection) + "/Patch/Select", static_cast<std::int32_t>(
                                                                                        target.getIndex()))) {
                const ChlcMixingOverlay overlay(*m_fields, copy);
                ZorvanAddressSupport::InputPort port;
                if (hlib_failed(ZorvanAddressSupport::getDefaultInputPort(const_cast<ChlcMixingOverlay*>(&overlay),
                                                                          &port, target)) ||
                    port.kind < 1 || port.kind > 5) {
                    std::uint32_t indices[MMS::MAX_LEVELS] = {};
                    indices[0] = target.getIndex();
                    HVariant def;
                    if (hlib_succeeded(copy->getDefault(&def, nullptr, select.getIds(), select.depth()))) {
                        (void)copy->setValue(def, nullptr, select.getIds(), indices, select.depth(), source, true,
                                             0, 0, nullptr);
                    }
                }
            }
        }
        // The name must be in the copy before the capture below, so that it travels with the
        // effect data and through the same mask.
        if (f == kFieldFX && title != nullptr) {
            (void)writeLibraryName(copy, target, title);
        }
        // This is the only step that changes the live field. If an earlier step failed, the tests
        // stop before apply and the field stays as it was.
        FieldData moved;
        if (hlib_failed(r) || hlib_failed(moved.capture(copy, nullptr, a, false, false)) ||
            hlib_failed(moved.apply(live, nullptr, a, mask, source, true, false, true))) {
            r = kChlcFail;
        }
        (void)factory.releaseField(&copy);
        if (hlib_failed(r)) {
            result = kChlcFail;
        }
    }
    return result;
}

// Brings pan and relation in line after a recall whose entry count did not fit the target. With
// splitPans it treats low and high as a pair; without it only low is written, and recall then
// passes the same channel twice.
void ChLibraryContentsImplForQZ::repairPair(const ChannelId& low, const ChannelId& high, std::uint8_t source,
                                            bool splitPans)
{
    MMS::Field* mixing = m_fields->getField(kFieldMixing);
    const char* collection = chlcCollection(low.getType());
    if (mixing == nullptr || collection == nullptr) {
        return;
    }
    const std::string base(collection);
    const auto lowIndex = static_cast<std::int32_t>(low.getIndex());
    // A pair is spread to -63 on low and 63 on high, a single channel is set to 0. Each path
    // covers every element below the channel.
    for (const char* pan : {"/ToMix/Pan", "/ToStMix/Pan", "/ToStereo/Pan"}) {
        chlcWriteAll(mixing, base + pan, lowIndex, HVariant(std::int32_t{splitPans ? -63 : 0}), source);
        if (splitPans) {
            chlcWriteAll(mixing, base + pan, static_cast<std::int32_t>(high.getIndex()), HVariant(std::int32_t{63}),
                         source);
        }
    }
    // recallEntry left the relation at its live value, so it is set here: 128 on low and 1 on high
    // for a pair, 0 for a single channel.
    chlcWriteAll(mixing, base + "/Signal/Relation", lowIndex, HVariant(std::uint32_t{splitPans ? 128u : 0u}),
                 source);
    if (splitPans) {
        chlcWriteAll(mixing, base + "/Signal/Relation", static_cast<std::int32_t>(high.getIndex()),
                     HVariant(std::uint32_t{1}), source);
        // Type 14 also has a time offset per channel, and both channels of the pair are set to 0.
        if (low.getType() == 14) {
            chlcWriteAll(mixing, "Matrix/Delay/TimeOffset", lowIndex, HVariant(std::int32_t{0}), source);
            chlcWriteAll(mixing, "Matrix/Delay/TimeOffset", static_cast<std::int32_t>(high.getIndex()),
                         HVariant(std::int32_t{0}), source);
        }
    }
}

// Works out how many stored entries fit the target and whether the target has a partner, and picks
// the modes for recallEntry from that. Only one or two matches can be placed; none, or more than
// two, is a failure before anything is written. After a later failure, parts already recalled stay
// in the live fields.
HResult ChLibraryContentsImplForQZ::recall(const char* title, const char* kind, std::uint32_t index,
                                           const char* module, RecallSafe* protection, std::uint8_t source)
{
    const LibraryChannelKind* row = kind != nullptr ? findLibraryChannelKind(kind) : nullptr;
    if (m_fields == nullptr || row == nullptr) {
        return kChlcFail;
    }
    const ChannelId target(static_cast<std::uint32_t>(row->kindId), index);
    if (!target.isValid()) {
        return kChlcFail;
    }
    // Protection counts for whole recalls only; a single module is written without a mask. A null
    // module passes here too, but isCompatible refuses it for every entry, so the call fails for
    // want of a match.
    if (!chlcIs(module, "ALL")) {
        protection = nullptr;
    }
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].isEmpty() && isCompatible(target, m_entries[i].channel, module)) {
            matches.push_back(i);
        }
    }
    auto* fields = const_cast<FieldCollection*>(m_fields);
    ChannelId partner;
    (void)ZorvanAddressSupport::getPairPartner(fields, &partner, target);
    HResult result = 0;
    // The result of the partner lookup is dropped; a partner type of 0 is what marks the target as
    // unpaired.
    if (partner.getType() != 0) {
        const ChannelId& low = partner.getIndex() < target.getIndex() ? partner : target;
        const ChannelId& high = partner.getIndex() < target.getIndex() ? target : partner;
        if (matches.size() == 1) {
            const Entry& entry = m_entries[matches[0]];
            // With GEQ and a link of 0 the two sides are independent, and only the target gets the
            // entry. A link that cannot be read falls into the else branch like a link of 1, and
            // both sides get it.
            std::int32_t lrLink = 1;
            const char* collection = chlcCollection(target.getType());
            if (chlcIs(module, "GEQ") && collection != nullptr &&
                chlcReadInt(m_fields->getField(kFieldMixing), std::string(collection) + "/GEQ/LRLink",
                            static_cast<std::int32_t>(target.getIndex()), &lrLink) &&
                lrLink == 0) {
                result |= recallEntry(entry, target, module, 1, protection, title, source);
            } else {
                result |= recallEntry(entry, low, module, 2, protection, title, source);
                result |= recallEntry(entry, high, module, 3, protection, title, source);
                // Has to follow the two recalls, which can give both sides the same pan from the
                // one entry and would overwrite a spread made earlier.
                repairPair(low, high, source, true);
            }
        } else if (matches.size() == 2) {
            const Entry& first = m_entries[matches[0]];
            const Entry& second = m_entries[matches[1]];
            // Entries need not be stored in index order. Entries of channels 7 and 6 recalled to
            // the pair 2 and 3 put 6 on 2 and 7 on 3.
            const bool firstLower = first.channel.getIndex() <= second.channel.getIndex();
            result |= recallEntry(firstLower ? first : second, low, module, 5, protection, title, source);
            result |= recallEntry(firstLower ? second : first, high, module, 6, protection, title, source);
        } else {
            return kChlcFail;
        }
    } else if (matches.size() == 1) {
        result |= recallEntry(m_entries[matches[0]], target, module, 1, protection, title, source);
    } else if (matches.size() == 2) {
        // An unpaired target takes only the first of the two entries. As that entry can carry the
        // pan of one side of a pair, the repair sets it to 0.
        result |= recallEntry(m_entries[matches[0]], target, module, 4, protection, title, source);
        repairPair(target, target, source, false);
    } else {
        return kChlcFail;
    }
    // A type 4 target also takes along the type 1 channels collected with it. They are looked up
    // again now, after the target's own recall, so the list reflects the live state.
    if (!hlib_failed(result) && target.getType() == 4) {
        std::vector<ChannelId> channels;
        (void)ZorvanAddressSupport::collectChannels(fields, &channels, target);
        std::vector<ChannelId> inputs;
        for (const ChannelId& channel : channels) {
            if (channel.getType() == 1) {
                inputs.push_back(channel);
            }
        }
        std::vector<const Entry*> inputEntries;
        for (const Entry& entry : m_entries) {
            if (entry.channel.getType() == 1) {
                inputEntries.push_back(&entry);
            }
        }
        // Entries and inputs are matched by position, so unequal numbers cannot be placed. The
        // target itself has already been recalled at this point.
        if (inputs.size() != inputEntries.size()) {
            return kChlcFail;
        }
        // If the inputs are now 3 and 9 and the entries came from 12 and 13, then 12 goes to 3 and
        // 13 to 9. isCompatible is not asked for these.
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            result |= recallEntry(*inputEntries[k], inputs[k], module, 7, protection, title, source);
        }
    }
    return hlib_failed(result) ? kChlcFail : 0;
}

}  // namespace MMSFUNC
