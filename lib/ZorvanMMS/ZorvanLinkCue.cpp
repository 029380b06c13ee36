/*
 * Keeps the cue switches consistent: which cues are lit, which return when the present one ends,
 * and which stereo partner follows. ZorvanCueMode passes changes of Cue/Mode to its observers;
 * ZorvanCueStack takes the mode in onNodeNotify and switch changes in onParameterChanged, which
 * hands them to lastCue or mixCue. Last-cue mode works with m_current and m_history, mix mode with
 * m_active and m_saved. Switch changes have no effect until attach has succeeded and a mode is
 * known. Writes through the public field run with m_busy set, so that onParameterChanged ignores
 * them.
 */
#include "ZorvanLinkCue.h"

#include <algorithm>
#include <cstring>

namespace ZORVAN {

namespace {

// The position in this table is the item number. categoryOf and priorityOf index their own tables
// with the same number, so the three tables and the item constants must stay in step.
const char* const kZvCuePaths[] = {
    "Cue",           "Cue/ActiveCategory", "Cue/InputChannel/On", "Cue/InputChannel/KeyIn/On",
    "Cue/StInChannel/On", "Cue/FxRtnChannel/On", "Cue/Group/On",   "Cue/Mix/On",
    "Cue/StMix/On",  "Cue/Matrix/On",      "Cue/Stereo/On",       "Cue/Mono/On",
    "Cue/DCA/On",    "Cue/FX/On",          "Cue/InsFX/On",        "Cue/Recorder/Record/On",
    "Cue/Recorder/Playback/On",
};

bool zvCueHas(const std::vector<std::uint32_t>& list, std::uint32_t ch)
{
    return std::find(list.begin(), list.end(), ch) != list.end();
}

void zvCueRemove(std::vector<std::uint32_t>* list, std::uint32_t ch)
{
    list->erase(std::remove(list->begin(), list->end(), ch), list->end());
}

// Items that fit a stereo-link channel kind in pair notifications.
bool zvCueItemFitsKind(std::uint32_t item, std::uint32_t kind)
{
    // Key-in cues share the pairs of the input channels, so two items fit kind 0. onPairBroken
    // uses this to leave history records of other items alone.
    return (kind == 0 && (item == kCueInput || item == kCueKeyIn)) || (kind == 4 && item == kCueMix) ||
           (kind == 6 && item == kCueMatrix);
}

}  // namespace

// --- cue-mode node ---------------------------------------------------------

HResult ZorvanCueMode::attach()
{
    // Cue/Mode stands at position 1 here, the item number onParameterChanged asks for.
    m_set = std::make_unique<ZorvanLinkTableAddressSet>(12, std::vector<std::string>{"Cue", "Cue/Mode"},
                                                        std::vector<std::vector<std::uint32_t>>{});
    if (m_access == nullptr || hlib_failed(m_set->resolve(m_access))) {
        // Dropping the set makes onParameterChanged ignore later changes instead of matching them
        // against unresolved paths.
        m_set.reset();
        return kZvLinksFail;
    }
    return 0;
}

HResult ZorvanCueMode::onParameterChanged(const HVariant& newValue, const HVariant&, std::uint32_t parent,
                                          const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (parent != 0 || change == nullptr || context == nullptr) {
        return kZvLinksFail;
    }
    if (m_set && m_set->isItem(1, change->ids, change->depth)) {
        // This text and its length 8 are exactly what ZorvanCueStack::onNodeNotify compares, so
        // both places must change together.
        return m_observers.notify(newValue, "Cue/Mode", 8, change);
    }
    return 0;
}

// --- cue stack -------------------------------------------------------------

ZorvanCueStack::ZorvanCueStack(MMS::IField* volatileField, ZorvanMMSStLinkInfo* pairs)
    : ZorvanStLinkOtherField(volatileField, pairs)
{
}

HResult ZorvanCueStack::attach()
{
    std::vector<std::string> paths(std::begin(kZvCuePaths), std::end(kZvCuePaths));
    std::vector<std::uint32_t> switches;
    // These items form group 0, which onParameterChanged tests with isMemberChange. The "Cue" node
    // and the active category stay out, because they are not switches.
    for (std::uint32_t i = kCueInput; i <= kCuePlayback; ++i) {
        switches.push_back(i);
    }
    m_set = std::make_unique<ZorvanLinkTableAddressSet>(14, std::move(paths),
                                                        std::vector<std::vector<std::uint32_t>>{switches});
    if (m_access == nullptr || hlib_failed(m_set->resolve(m_access))) {
        m_set.reset();
        return kZvLinksFail;
    }
    return 0;
}

// Gives the number written to Cue/ActiveCategory. It must agree with the scan table in
// applyCueMode, which goes the other way from category to items. Items beyond the table give 0,
// the value for no cue.
std::uint32_t ZorvanCueStack::categoryOf(std::uint32_t item)
{
    static const std::uint32_t kCategory[] = {0, 0, 6, 1, 6, 6, 7, 9, 9, 9, 9, 9, 8, 2, 3, 4, 5};
    return item < sizeof(kCategory) / sizeof(kCategory[0]) ? kCategory[item] : 0;
}

// A cue of higher priority suspends a lower one, which can return later; a lower one replaces a
// higher one for good. Below 0x8000, items of equal priority also share a category, for example
// 0x4000 with 9, so the first record of a mix list can supply the category for the whole list.
std::uint32_t ZorvanCueStack::priorityOf(std::uint32_t item)
{
    static const std::uint32_t kPriority[] = {0,      0,      0x7000, 0x8000, 0x7000, 0x7000, 0x6000, 0x4000, 0x4000,
                                              0x4000, 0x4000, 0x4000, 0x5000, 0x8000, 0x8000, 0x8000, 0x8000};
    return item < sizeof(kPriority) / sizeof(kPriority[0]) ? kPriority[item] : 0;
}

// Answers -1 when there is no partner. Input, key-in, mix and matrix cues have one only while
// their pair is linked.
std::int32_t ZorvanCueStack::partnerOf(std::uint32_t item, std::uint32_t channel) const
{
    if (m_pairs == nullptr) {
        return -1;
    }
    std::uint32_t kind = kPairNone;
    switch (item) {
    case kCueInput:
    case kCueKeyIn:
        kind = kPairInput;
        break;
    case kCueMix:
        kind = kPairMix;
        break;
    case kCueMatrix:
        kind = kPairMatrix;
        break;
    case kCueStIn:
    case kCueFxRtn:
    case kCueGroup:
    case kCueStMix:
    case kCueStereo:
        // These items skip the isPaired test and take the partner as given. The cast turns an
        // answer of 0xFFFFFFFF into -1.
        return static_cast<std::int32_t>(m_pairs->getPartner(kPairStereo, channel));
    default:
        return -1;
    }
    if (!m_pairs->isPaired(kind, channel)) {
        return -1;
    }
    return static_cast<std::int32_t>(m_pairs->getPartner(kind, channel));
}

ZorvanCueStack::Record ZorvanCueStack::makeRecord(std::uint32_t item, std::uint32_t channel) const
{
    Record r;
    r.item = item;
    r.channels.push_back(channel);
    const std::int32_t p = partnerOf(item, channel);
    // A channel that is its own partner must not be entered twice, since the size of the list
    // tells single records from pairs.
    if (p >= 0 && static_cast<std::uint32_t>(p) != channel) {
        r.channels.push_back(static_cast<std::uint32_t>(p));
    }
    r.category = categoryOf(item);
    r.priority = priorityOf(item);
    return r;
}

// Writes through m_access with the plug-in context of the change being handled, so it is usable
// only inside onParameterChanged. The counter goes up only for a write that succeeded.
bool ZorvanCueStack::linkWrite(std::uint32_t item, std::uint32_t channel, bool on, MMS::MMS_PLUGIN_STRUCT* context,
                               std::uint32_t* counter)
{
    if (!m_set || !m_set->hasItem(item) || m_access == nullptr) {
        return false;
    }
    const ZorvanPathRecord* r = m_set->getItem(item);
    const std::uint32_t at[MMS::MAX_LEVELS] = {0, channel, 0, 0, 0};
    if (hlib_failed(m_access->setValue(getLinkConstant(on ? kLinkSwitchOn : kLinkSwitchOff), 0, r->handle, at,
                                       r->depth, context))) {
        return false;
    }
    if (counter != nullptr) {
        ++*counter;
    }
    return true;
}

// Needs no plug-in context because it writes through the field itself. Callers set m_busy first,
// so that the stack does not take the write for a key press.
bool ZorvanCueStack::publicWrite(std::uint32_t item, std::uint32_t channel, bool on, std::uint32_t* counter)
{
    if (!m_set || !m_set->hasItem(item) || m_field == nullptr) {
        return false;
    }
    const ZorvanPathRecord* r = m_set->getItem(item);
    const std::uint32_t at[MMS::MAX_LEVELS] = {0, channel, 0, 0, 0};
    if (hlib_failed(m_field->setValue(getLinkConstant(on ? kLinkSwitchOn : kLinkSwitchOff), "Volatile", r->handle,
                                      at, r->depth, 0, true, 0, 0, nullptr))) {
        return false;
    }
    if (counter != nullptr) {
        ++*counter;
    }
    return true;
}

bool ZorvanCueStack::quietWrite(std::uint32_t item, std::uint32_t channel, bool on, std::uint32_t* counter)
{
    // The former state is put back rather than false, so a call made while m_busy is already set
    // does not end that protection early.
    const bool wasBusy = m_busy;
    m_busy = true;
    const bool ok = publicWrite(item, channel, on, counter);
    m_busy = wasBusy;
    return ok;
}

bool ZorvanCueStack::writeCategory(std::uint32_t category, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (!m_set || !m_set->hasItem(kCueActiveCategory) || m_access == nullptr) {
        return false;
    }
    const ZorvanPathRecord* r = m_set->getItem(kCueActiveCategory);
    const std::uint32_t at[MMS::MAX_LEVELS] = {};
    return !hlib_failed(
        m_access->setValue(HVariant(static_cast<std::int32_t>(category)), 0, r->handle, at, r->depth, context));
}

// Forgets the records only; the switches in memory keep their values. Callers either turn them off
// first or rebuild the records from memory.
void ZorvanCueStack::resetRecords()
{
    m_current = Record();
    m_history.clear();
    m_active.clear();
    m_saved.clear();
}

HResult ZorvanCueStack::onParameterChanged(const HVariant& newValue, const HVariant&, std::uint32_t parent,
                                           const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (parent != 0 || change == nullptr || context == nullptr) {
        return kZvLinksFail;
    }
    // While m_busy is set the change comes from the stack's own public write, and handling it
    // would alter the records during that operation.
    if (!m_set || !m_hasMode || m_busy) {
        return 0;
    }
    if (m_set->isItem(kCueActiveCategory, change->ids, change->depth)) {
        // Writing category 0 asks for all cues to be cleared. Other values are ignored, since the
        // category follows from the records and does not select a cue.
        return newValue.toInt() == 0 ? clearAllCues() : 0;
    }
    const std::int32_t item = m_set->findItem(change);
    // The depth test protects the read of indices[1], which holds the channel.
    if (item < static_cast<std::int32_t>(kCueInput) || !m_set->isMemberChange(0, change) || change->depth < 2) {
        return 0;
    }
    const bool on = newValue.toInt() != 0;
    const std::uint32_t channel = change->indices[1];
    return m_lastCue ? lastCue(on, channel, static_cast<std::uint32_t>(item), context)
                     : mixCue(on, channel, static_cast<std::uint32_t>(item), context);
}

// Only one cue, with its partner, is lit at a time. m_history holds suspended cues in rising
// priority, all below m_current, so its last record is the one to bring back.
HResult ZorvanCueStack::lastCue(bool on, std::uint32_t channel, std::uint32_t item, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (m_busy || m_access == nullptr) {
        return 0;
    }
    std::uint32_t count = 0;
    const bool hadCurrent = !m_current.channels.empty();
    // Done for an off change as well: the released channel is already off, but its partner still
    // has to follow.
    for (std::uint32_t ch : m_current.channels) {
        (void)linkWrite(m_current.item, ch, false, context, &count);
    }
    if (on) {
        const std::uint32_t priority = priorityOf(item);
        // Mix (0x4000), then Group (0x6000), then Input (0x7000) leaves Mix and Group in the
        // history. A DCA cue (0x5000) then drops Group and the current Input, and Mix returns when
        // DCA is released. A cue of equal priority simply replaces the current one.
        if (hadCurrent && m_current.priority != priority) {
            if (m_current.priority < priority) {
                m_history.push_back(m_current);
            } else {
                m_history.erase(std::remove_if(m_history.begin(), m_history.end(),
                                               [priority](const Record& r) { return r.priority >= priority; }),
                                m_history.end());
            }
        }
        m_current = makeRecord(item, channel);
        for (std::uint32_t ch : m_current.channels) {
            (void)linkWrite(item, ch, true, context, &count);
        }
    } else if (m_history.empty()) {
        m_current = Record();
    } else {
        // The suspended record still names its channels, so they can be switched on again without
        // a search in memory.
        m_current = m_history.back();
        m_history.pop_back();
        for (std::uint32_t ch : m_current.channels) {
            (void)linkWrite(m_current.item, ch, true, context, &count);
        }
    }
    if (writeCategory(m_current.channels.empty() ? 0 : m_current.category, context)) {
        ++count;
    }
    // A result of zero or more is the number of successful writes, not an error code.
    return count;
}

// Several cues may be lit together as long as they share one priority. m_active holds one record
// per item; m_saved holds suspended lists in rising priority, all below the active one.
HResult ZorvanCueStack::mixCue(bool on, std::uint32_t channel, std::uint32_t item, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (m_busy || m_access == nullptr) {
        return 0;
    }
    std::uint32_t count = 0;
    // Built for an off change too, so that the partner is released together with the channel.
    const Record fresh = makeRecord(item, channel);
    auto allOff = [&]() {
        for (const Record& r : m_active) {
            for (std::uint32_t ch : r.channels) {
                (void)linkWrite(r.item, ch, false, context, &count);
            }
        }
    };
    if (on) {
        if (m_active.empty()) {
            m_active.push_back(fresh);
        } else {
            // The first record speaks for the whole list, because records of another priority are
            // never added to it.
            const std::uint32_t first = m_active.front().priority;
            if (fresh.priority > first) {
                allOff();
                // The list is saved whole, so that all its cues return together once the higher
                // cue ends.
                m_saved.push_back(m_active);
                m_active = {fresh};
            } else if (fresh.priority < first) {
                allOff();
                // Lists at or above the new priority must go, or releasing this cue would bring
                // back a higher one. With saved lists of 0x4000 and 0x6000, a DCA cue of 0x5000
                // keeps only the first.
                m_saved.erase(std::remove_if(m_saved.begin(), m_saved.end(),
                                             [&fresh](const List& l) {
                                                 return !l.empty() && l.front().priority >= fresh.priority;
                                             }),
                              m_saved.end());
                m_active = {fresh};
            } else if (fresh.priority == 0x8000) {
                // At the top priority cues do not add up: a second key-in or effect cue replaces
                // the first, even for the same item.
                allOff();
                m_active = {fresh};
            } else {
                // Equal priority adds to what is lit: Input 3 and then Input 5 share one record,
                // while a stereo input gets its own record beside it.
                auto it = std::find_if(m_active.begin(), m_active.end(),
                                       [item](const Record& r) { return r.item == item; });
                if (it == m_active.end()) {
                    m_active.push_back(fresh);
                } else {
                    for (std::uint32_t ch : fresh.channels) {
                        if (!zvCueHas(it->channels, ch)) {
                            it->channels.push_back(ch);
                        }
                    }
                }
            }
        }
    } else {
        auto it = std::find_if(m_active.begin(), m_active.end(), [item](const Record& r) { return r.item == item; });
        if (it == m_active.end()) {
            // The switch was not part of the active mix, so its release changes neither the other
            // switches nor the category.
            return 0;
        }
        for (std::uint32_t ch : fresh.channels) {
            zvCueRemove(&it->channels, ch);
        }
        if (it->channels.empty()) {
            m_active.erase(it);
        }
        // Saved cues return only when the last active channel is gone. Releasing one of two input
        // cues leaves the other lit and the saved lists waiting.
        if (m_active.empty() && !m_saved.empty()) {
            m_active = m_saved.back();
            m_saved.pop_back();
            for (const Record& r : m_active) {
                for (std::uint32_t ch : r.channels) {
                    (void)linkWrite(r.item, ch, true, context, &count);
                }
            }
        }
    }
    // This must follow allOff, which may just have turned off the same switch when a cue of
    // priority 0x8000 is pressed again. It also carries the change to the partner.
    for (std::uint32_t ch : fresh.channels) {
        (void)linkWrite(item, ch, on, context, &count);
    }
    if (writeCategory(m_active.empty() ? 0 : m_active.front().category, context)) {
        ++count;
    }
    return count;
}

HResult ZorvanCueStack::clearAllCues()
{
    std::uint32_t count = 0;
    // Held over all the writes below, because onParameterChanged would otherwise see category 0
    // and call this method again.
    m_busy = true;
    for (std::uint32_t ch : m_current.channels) {
        (void)publicWrite(m_current.item, ch, false, &count);
    }
    for (const Record& r : m_active) {
        for (std::uint32_t ch : r.channels) {
            (void)publicWrite(r.item, ch, false, &count);
        }
    }
    if (m_set && m_set->hasItem(kCueActiveCategory) && m_field != nullptr) {
        const ZorvanPathRecord* r = m_set->getItem(kCueActiveCategory);
        const std::uint32_t at[MMS::MAX_LEVELS] = {};
        if (!hlib_failed(m_field->setValue(HVariant(std::int32_t{0}), "Volatile", r->handle, at, r->depth, 0, true, 0,
                                           0, nullptr))) {
            ++count;
        }
    }
    // The records are dropped last, since the loops above read the channels from them. Suspended
    // cues need no write, as they were turned off when they were suspended.
    resetRecords();
    m_busy = false;
    return count;
}

// Rebuilds the records from the switches already in memory and writes nothing. The mode is stored
// before the category is read, so it stays known even if that read fails.
HResult ZorvanCueStack::applyCueMode(const HVariant& mode)
{
    if (m_field == nullptr || m_pairs == nullptr || !m_set) {
        return kZvLinksFail;
    }
    m_hasMode = true;
    m_lastCue = mode.toInt() == 1;
    resetRecords();
    HVariant category;
    const ZorvanPathRecord* cat = m_set->getItem(kCueActiveCategory);
    const std::uint32_t zero[MMS::MAX_LEVELS] = {};
    if (!m_set->hasItem(kCueActiveCategory) ||
        hlib_failed(m_field->getValue(&category, nullptr, "Volatile", cat->handle, zero, cat->depth, false, 0))) {
        return kZvLinksFail;
    }
    // Items scanned for each cue category, in scan order; a category not in
    // the table scans nothing.
    struct Scan {
        std::int32_t category;
        std::uint32_t item;
        std::uint32_t count;
    };
    // The counts bound the channel index for each item. Category 9 tests 8 mix, 12 stereo mix, 4
    // matrix, 2 stereo and 1 mono switch, in that order.
    static constexpr Scan kScans[] = {
        {1, kCueKeyIn, 40},
        {2, kCueFX, 2},
        {3, kCueInsFX, 8},
        {4, kCueRecord, 1},
        {5, kCuePlayback, 1},
        {6, kCueInput, 40},  {6, kCueStIn, 4},    {6, kCueFxRtn, 4},
        {7, kCueGroup, 16},
        {8, kCueDCA, 8},
        {9, kCueMix, 8},     {9, kCueStMix, 12},  {9, kCueMatrix, 4}, {9, kCueStereo, 2}, {9, kCueMono, 1},
    };
    const std::int32_t wanted = category.toInt();
    for (const Scan& s : kScans) {
        if (s.category != wanted || !m_set->hasItem(s.item)) {
            continue;
        }
        const ZorvanPathRecord* r = m_set->getItem(s.item);
        for (std::uint32_t ch = 0; ch < s.count; ++ch) {
            const std::uint32_t at[MMS::MAX_LEVELS] = {0, ch, 0, 0, 0};
            HVariant v;
            if (hlib_failed(m_field->getValue(&v, nullptr, "Volatile", r->handle, at, r->depth, false, 0)) ||
                v.toInt() == 0) {
                continue;
            }
            // Last-cue mode has a single current cue, so the first lit switch in scan order is
            // taken. With Mix 3 and Matrix 1 lit under category 9, Mix 3 becomes current.
            if (m_lastCue) {
                m_current = makeRecord(s.item, ch);
                return 0;
            }
            auto it = std::find_if(m_active.begin(), m_active.end(),
                                   [&s](const Record& rec) { return rec.item == s.item; });
            if (it == m_active.end()) {
                Record rec = makeRecord(s.item, ch);
                // The partner added by makeRecord is taken out again, because in mix mode it
                // enters the list only if its own switch is found on.
                rec.channels = {ch};
                m_active.push_back(rec);
            } else if (!zvCueHas(it->channels, ch)) {
                it->channels.push_back(ch);
            }
        }
    }
    return 0;
}

void ZorvanCueStack::addPartners(Record* record, std::vector<std::uint32_t>* added) const
{
    // A copy is walked because appending to the record's own list would invalidate the loop's
    // iterators. Partners added here therefore are not searched for partners of their own.
    const std::vector<std::uint32_t> channels = record->channels;
    for (std::uint32_t ch : channels) {
        const std::int32_t p = partnerOf(record->item, ch);
        if (p >= 0 && !zvCueHas(record->channels, static_cast<std::uint32_t>(p))) {
            record->channels.push_back(static_cast<std::uint32_t>(p));
            if (added != nullptr) {
                added->push_back(static_cast<std::uint32_t>(p));
            }
        }
    }
    std::sort(record->channels.begin(), record->channels.end());
}

HResult ZorvanCueStack::onNodeNotify(const HVariant& value, const char* text, std::uint32_t length,
                                     const ZorvanMMSChange*)
{
    if (text == nullptr || length != 8 || std::strncmp(text, "Cue/Mode", 8) != 0) {
        return 0;
    }
    const bool hadMode = m_hasMode;
    const bool wasLast = m_lastCue;
    m_hasMode = true;
    m_lastCue = value.toInt() == 1;
    // The first notification only makes the mode known. There are no cues to convert yet, since
    // switch changes were ignored until now.
    if (!hadMode) {
        return 0;
    }
    std::uint32_t count = 0;
    // From last-cue to mix mode the lit cue stays lit. It becomes the one active record, and each
    // history record becomes a saved list of its own; the order is kept, so the highest priority
    // still returns first.
    if (wasLast && !m_lastCue) {
        m_active.clear();
        m_saved.clear();
        for (Record& r : m_history) {
            if (r.channels.size() == 1) {
                addPartners(&r, nullptr);
            }
            m_saved.push_back(List{r});
        }
        m_history.clear();
        if (!m_current.channels.empty()) {
            m_active.push_back(m_current);
            const std::int32_t p = partnerOf(m_current.item, m_current.channels.front());
            if (p >= 0 && !zvCueHas(m_current.channels, static_cast<std::uint32_t>(p))) {
                // The partner is entered and switched on together, so that the record and the
                // memory agree.
                m_active.front().channels.push_back(static_cast<std::uint32_t>(p));
                (void)quietWrite(m_current.item, static_cast<std::uint32_t>(p), true, &count);
            }
        }
        m_current = Record();
        return count;
    }
    // The same mode again serves to fit the records to the present pairs. A single channel that
    // now has a partner gains it.
    if (wasLast && m_lastCue) {
        if (m_current.channels.size() == 1) {
            const std::int32_t p = partnerOf(m_current.item, m_current.channels.front());
            if (p >= 0 && static_cast<std::uint32_t>(p) != m_current.channels.front()) {
                m_current.channels.push_back(static_cast<std::uint32_t>(p));
                (void)quietWrite(m_current.item, static_cast<std::uint32_t>(p), true, &count);
            }
        } else if (m_current.channels.size() == 2 && partnerOf(m_current.item, m_current.channels.front()) < 0) {
            // When the pair no longer exists the lower channel stays: a record of 6 and 7 keeps 6,
            // and 7 is switched off.
            const std::uint32_t higher = std::max(m_current.channels[0], m_current.channels[1]);
            zvCueRemove(&m_current.channels, higher);
            (void)quietWrite(m_current.item, higher, false, &count);
        }
        for (Record& r : m_history) {
            if (r.channels.size() == 1) {
                addPartners(&r, nullptr);
            } else if (r.channels.size() == 2 && partnerOf(r.item, r.channels.front()) < 0) {
                // Only the record is shortened, because the switches of a suspended cue are
                // already off.
                zvCueRemove(&r.channels, std::max(r.channels[0], r.channels[1]));
            }
        }
        return count;
    }
    // A mix of several cues has no single last cue to keep, so everything is turned off.
    if (!wasLast && m_lastCue) {
        return clearAllCues();
    }
    // Mix mode again: newly found partners of lit channels are switched on, while channels already
    // in the records are not written again.
    for (Record& r : m_active) {
        std::vector<std::uint32_t> added;
        addPartners(&r, &added);
        for (std::uint32_t ch : added) {
            (void)quietWrite(r.item, ch, true, nullptr);
        }
    }
    // Saved lists take on partners without a write; mixCue switches them on when the list returns.
    for (List& l : m_saved) {
        for (Record& r : l) {
            addPartners(&r, nullptr);
        }
    }
    return 0;
}

// Adjusts suspended records only and writes no switch. Kinds other than input, mix and matrix are
// ignored.
HResult ZorvanCueStack::onPairFormed(std::uint32_t kind, std::uint32_t a, std::uint32_t b, std::uint32_t*)
{
    const std::uint32_t item = kind == 0 ? kCueInput : kind == 4 ? kCueMix : kind == 6 ? kCueMatrix : kCueNone;
    if (item == kCueNone) {
        return 0;
    }
    // Channel b follows a. For a = 4 and b = 5, a record of 4 becomes 4 and 5, while a record of
    // only 5 becomes empty and is removed by the code below.
    auto update = [&](Record* r) {
        if (zvCueHas(r->channels, a)) {
            if (!zvCueHas(r->channels, b)) {
                r->channels.push_back(b);
            }
        } else {
            zvCueRemove(&r->channels, b);
        }
    };
    // The history is filled in last-cue mode and the saved lists in mix mode, so an empty history
    // means that the saved lists are searched.
    if (m_history.empty()) {
        for (auto l = m_saved.begin(); l != m_saved.end(); ++l) {
            auto r = std::find_if(l->begin(), l->end(), [item](const Record& x) { return x.item == item; });
            if (r == l->end()) {
                continue;
            }
            update(&*r);
            if (r->channels.empty()) {
                // An empty record or list must not remain: mixCue takes the front of a restored
                // list, and a restored empty record would light nothing.
                l->erase(r);
                if (l->empty()) {
                    m_saved.erase(l);
                }
            }
            // Leaving after the first match is also what makes the erase calls valid, since they
            // invalidate the iterators of this loop.
            break;
        }
    } else {
        auto r = std::find_if(m_history.begin(), m_history.end(), [item](const Record& x) { return x.item == item; });
        if (r != m_history.end()) {
            update(&*r);
            if (r->channels.empty()) {
                m_history.erase(r);
            }
        }
    }
    return 0;
}

HResult ZorvanCueStack::onPairBroken(std::uint32_t kind, std::uint32_t channel, std::uint32_t*)
{
    // Suspended pairs shrink to the reported channel without a write, as their switches are off.
    for (Record& r : m_history) {
        if (r.channels.size() == 2 && zvCueItemFitsKind(r.item, kind) && zvCueHas(r.channels, channel)) {
            r.channels = {channel};
        }
    }
    if (m_current.channels.size() == 2 && zvCueHas(m_current.channels, channel)) {
        // The other channel is noted before the list is overwritten, because its switch is still
        // on and has to be turned off.
        const std::uint32_t other = m_current.channels[0] == channel ? m_current.channels[1] : m_current.channels[0];
        m_current.channels = {channel};
        (void)quietWrite(m_current.item, other, false, nullptr);
    }
    return 0;
}

}  // namespace ZORVAN
