/*
 * Decides what happens to a channel's temporary-off flag when something that mutes the channel
 * changes. A mute that newly takes hold clears the flag; when a mute ends and no other one holds,
 * the flag is cleared and a channel that is off is switched on again. The base class reads and
 * writes all values through one address table indexed by role and group, and the two derived
 * classes translate changes of their field into those two actions. attach() binds that table, so
 * it must run before changes are handled.
 */
#include "ZorvanLinkMute.h"

namespace ZORVAN {

namespace {

// The position is the group number used throughout: 0, 1 and 2. The names also serve as the second
// level of the MuteSafe and MuteTemporaryOff paths.
const char* const kZvMuteRoots[] = {"InputChannel", "StInChannel", "FxRtnChannel"};

// Values 1 to 5 double as the overrideKind of the mute tests below, where they name the value that
// is just changing; 0 there means no override. Renumbering them would break the literal numbers
// used in those tests.
enum : std::uint32_t {
    kZvMuteOn = 0,
    kZvMuteAssign = 1,
    kZvMuteDCAAssign = 2,
    kZvMuteDCAOn = 3,
    kZvMuteSafe = 4,
    kZvMuteRoleMaster = 5,
    kZvMuteTempOff = 6,
};

// Field index and path of a role for a group.
struct ZvMuteRole {
    std::uint32_t field;
    std::string path;
};

// The DCA and MuteMaster paths do not depend on the group, so each group's table entry leads to
// the same switch. An unlisted role falls through to the temporary-off path.
ZvMuteRole zvMuteRole(std::uint32_t role, std::uint32_t group)
{
    const std::string root = kZvMuteRoots[group];
    switch (role) {
    case kZvMuteOn:
        return {0, root + "/Fader/On"};
    case kZvMuteAssign:
        return {0, root + "/MuteGroup/Assign"};
    case kZvMuteDCAAssign:
        return {0, root + "/DCAGroup/Assign"};
    case kZvMuteDCAOn:
        return {0, "DCA/Fader/On"};
    case kZvMuteSafe:
        return {3, "MuteSafe/" + root + "/On"};
    case kZvMuteRoleMaster:
        return {3, "MuteMaster/On"};
    default:
        return {6, "MuteTemporaryOff/" + root + "/On"};
    }
}

// Compares the root id only; the caller still has to find the exact item with isItem().
bool zvMuteHit(const ZorvanLinkTableAddressSet* set, const ZorvanMMSChange* change)
{
    return set != nullptr && set->hasItem(0) && change->depth > 0 && change->ids[0] == set->rootId();
}

}  // namespace

// Group 0 has 40 channels, the other valid groups 4. An invalid group gives 0, so loops over its
// channels do nothing.
std::uint32_t ZorvanMuteLinkAbstract::channelCount(std::uint32_t group)
{
    return group == 0 ? 40 : group < kGroups ? 4 : 0;
}

void ZorvanMuteLinkAbstract::bindAddresses()
{
    for (std::uint32_t role = 0; role < kRoles; ++role) {
        for (std::uint32_t group = 0; group < kGroups; ++group) {
            const ZvMuteRole r = zvMuteRole(role, group);
            (void)m_addresses[role][group].bind(m_fields, r.field, r.path.c_str());
        }
    }
}

// Returns 1 or 0 for the switch and -1 when it cannot be read, so callers must compare with 0 or 1
// and not treat the result as a bool. Where a and b go depends on the path: channel and assign
// number for the assign roles, but 0 and channel for MuteSafe and MuteTemporaryOff, whose channel
// sits on the second level.
std::int32_t ZorvanMuteLinkAbstract::readRole(std::uint32_t role, std::uint32_t group, std::uint32_t a,
                                              std::uint32_t b)
{
    if (group >= kGroups) {
        return -1;
    }
    const std::uint32_t at[MMS::MAX_LEVELS] = {a, b, 0, 0, 0};
    HVariant v;
    if (hlib_failed(m_addresses[role][group].read(&v, at))) {
        return -1;
    }
    return v.toInt() != 0 ? 1 : 0;
}

HResult ZorvanMuteLinkAbstract::writeRole(std::uint32_t role, std::uint32_t group, std::uint32_t a, std::uint32_t b,
                                          std::int32_t v)
{
    if (group >= kGroups) {
        return kZvLinksFail;
    }
    const std::uint32_t at[MMS::MAX_LEVELS] = {a, b, 0, 0, 0};
    return hlib_failed(m_addresses[role][group].write(HVariant(v), at, 0)) ? kZvLinksFail : 0;
}

HResult ZorvanMuteLinkAbstract::checkChange(std::uint32_t parent, const ZorvanMMSChange* change,
                                            MMS::MMS_PLUGIN_STRUCT* context) const
{
    return parent != 0 || change == nullptr || change->ids == nullptr || change->indices == nullptr ||
                   context == nullptr || m_access == nullptr
               ? kZvLinksFail
               : 0;
}

// Writes only if the flag is set, which avoids needless changes. A flag that cannot be read is
// treated as not set and is no failure.
HResult ZorvanMuteLinkAbstract::clearTemporaryOff(std::uint32_t group, std::uint32_t channel)
{
    if (group >= kGroups) {
        return kZvLinksFail;
    }
    if (readRole(kZvMuteTempOff, group, 0, channel) != 1) {
        return 0;
    }
    return writeRole(kZvMuteTempOff, group, 0, channel, 0);
}

// True if the channel is assigned to at least one DCA that is off. The override puts the incoming
// value in place of the one read, so the answer fits the change being handled: if DCA 0 is
// switched on (kind 3, number 0, value 1), it no longer counts as muting, while an assigned DCA 1
// that is off still does. A failed read ends the search with false.
bool ZorvanMuteLinkAbstract::isMutedByDCA(std::uint32_t group, std::uint32_t channel, std::uint32_t overrideKind,
                                          std::uint32_t overrideNumber, const HVariant& value)
{
    const std::int32_t given = value.toInt() != 0 ? 1 : 0;
    for (std::uint32_t d = 0; d < kDCAs; ++d) {
        std::int32_t on = readRole(kZvMuteDCAOn, group, d, 0);
        std::int32_t assigned = readRole(kZvMuteDCAAssign, group, channel, d);
        if (on < 0 || assigned < 0) {
            return false;
        }
        if (overrideKind == 2 && d == overrideNumber) {
            assigned = given;
        }
        if (overrideKind == 3 && d == overrideNumber) {
            on = given;
        }
        if (assigned == 1 && on == 0) {
            return true;
        }
    }
    return false;
}

// Same override scheme as isMutedByDCA(), here for an assignment (1), the safe switch (4) or a
// master (5).
bool ZorvanMuteLinkAbstract::isMutedByMuteGroup(std::uint32_t group, std::uint32_t channel,
                                                std::uint32_t overrideKind, std::uint32_t overrideNumber,
                                                const HVariant& value)
{
    const std::int32_t given = value.toInt() != 0 ? 1 : 0;
    const std::int32_t safe = overrideKind == 4 ? given : readRole(kZvMuteSafe, group, 0, channel);
    // A safe channel is not muted by any master, so the search is skipped. The unreadable value -1
    // leaves here too.
    if (safe != 0) {
        return false;
    }
    for (std::uint32_t m = 0; m < kMasters; ++m) {
        std::int32_t engaged = readRole(kZvMuteRoleMaster, group, m, 0);
        if (engaged < 0) {
            return false;
        }
        if (overrideKind == 5 && m == overrideNumber) {
            engaged = given;
        }
        std::int32_t assigned = 0;
        // Masters 0 and 1 have fixed members: 0 covers groups 0 and 1, 1 covers group 2. From 2 on
        // a master belongs to mute group m - 2, and the channel's own assignment decides.
        if (m == 0) {
            assigned = group <= 1 ? 1 : 0;
        } else if (m == 1) {
            assigned = group == 2 ? 1 : 0;
        } else {
            assigned = readRole(kZvMuteAssign, group, channel, m - 2);
            if (assigned < 0) {
                return false;
            }
            if (overrideKind == 1 && m - 2 == overrideNumber) {
                assigned = given;
            }
        }
        if (assigned == 1 && engaged == 1) {
            return true;
        }
    }
    return false;
}

// Acts only when the flag is set and neither mute test still holds with the override applied.
// Example: flag 1, channel off, the last muting DCA is switched on; the flag becomes 0 and the
// channel goes on. If another mute remains, flag and channel stay as they are for a later call.
HResult ZorvanMuteLinkAbstract::restoreIfUnmuted(std::uint32_t group, std::uint32_t channel,
                                                 std::uint32_t overrideKind, std::uint32_t overrideNumber,
                                                 const HVariant& value)
{
    if (group >= kGroups) {
        return kZvLinksFail;
    }
    if (readRole(kZvMuteTempOff, group, 0, channel) != 1 ||
        isMutedByMuteGroup(group, channel, overrideKind, overrideNumber, value) ||
        isMutedByDCA(group, channel, overrideKind, overrideNumber, value)) {
        return 0;
    }
    // The flag goes first: if clearing it fails, the channel is not switched on.
    if (hlib_failed(writeRole(kZvMuteTempOff, group, 0, channel, 0))) {
        return kZvLinksFail;
    }
    // A channel that is already on, or cannot be read, is not written.
    if (readRole(kZvMuteOn, group, channel, 0) == 0) {
        return writeRole(kZvMuteOn, group, channel, 0, 1);
    }
    return 0;
}

// Like isMutedByMuteGroup(), but it ignores the safe switch on purpose: it is asked when that very
// switch changes.
bool ZorvanMuteLinkAbstract::isAnyMasterEngaged(std::uint32_t group, std::uint32_t channel)
{
    for (std::uint32_t m = 0; m < kMasters; ++m) {
        const std::int32_t engaged = readRole(kZvMuteRoleMaster, group, m, 0);
        if (engaged < 0) {
            return false;
        }
        std::int32_t assigned = 0;
        if (m == 0) {
            assigned = group <= 1 ? 1 : 0;
        } else if (m == 1) {
            assigned = group == 2 ? 1 : 0;
        } else {
            assigned = readRole(kZvMuteAssign, group, channel, m - 2);
        }
        if (assigned == 1 && engaged == 1) {
            return true;
        }
    }
    return false;
}

// An assignment has an effect only if the channel is not safe and the group's master is engaged.
// Mute groups 0 to 3 map to masters 2 to 5; higher numbers give false.
bool ZorvanMuteLinkAbstract::isRelevantMuteGroupAssign(std::uint32_t group, std::uint32_t channel,
                                                       std::uint32_t muteGroup)
{
    return group < kGroups && readRole(kZvMuteSafe, group, 0, channel) == 0 && muteGroup + 2 <= 5 &&
           readRole(kZvMuteRoleMaster, group, muteGroup + 2, 0) == 1;
}

bool ZorvanMuteLinkAbstract::isDCAOff(std::uint32_t group, std::uint32_t dca)
{
    return group < kGroups && readRole(kZvMuteDCAOn, group, dca, 0) == 0;
}

// --- "Mixing" --------------------------------------------------------------

HResult ZorvanMuteLinkMixing::attach()
{
    if (m_access == nullptr || m_fields == nullptr) {
        return kZvLinksFail;
    }
    bindAddresses();
    HResult r = 0;
    // Items of these sets: 0 the root, 1 the mute group assignment, 2 the DCA assignment. One
    // failing set does not stop the others from being resolved, but the failure is returned.
    for (std::uint32_t g = 0; g < kGroups; ++g) {
        const std::string root = kZvMuteRoots[g];
        m_channelSets[g] = std::make_unique<ZorvanLinkTableAddressSet>(
            g, std::vector<std::string>{root, root + "/MuteGroup/Assign", root + "/DCAGroup/Assign"},
            std::vector<std::vector<std::uint32_t>>{});
        if (hlib_failed(m_channelSets[g]->resolve(m_access))) {
            r = kZvLinksFail;
        }
    }
    m_dcaSet = std::make_unique<ZorvanLinkTableAddressSet>(9, std::vector<std::string>{"DCA", "DCA/Fader/On"},
                                                           std::vector<std::vector<std::uint32_t>>{});
    if (hlib_failed(m_dcaSet->resolve(m_access))) {
        r = kZvLinksFail;
    }
    return r;
}

HResult ZorvanMuteLinkMixing::onParameterChanged(const HVariant& newValue, const HVariant&, std::uint32_t parent,
                                                 const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (hlib_failed(checkChange(parent, change, context))) {
        return kZvLinksFail;
    }
    if (zvMuteHit(m_dcaSet.get(), change)) {
        if (!m_dcaSet->isItem(1, change->ids, change->depth)) {
            return 0;
        }
        const std::uint32_t d = change->indices[0];
        // One DCA can control channels of each group, so all are searched for an assignment to it.
        // The first failure ends the loop; channels handled before it keep their new state.
        for (std::uint32_t g = 0; g < kGroups; ++g) {
            for (std::uint32_t c = 0; c < channelCount(g); ++c) {
                const std::int32_t assigned = readRole(kZvMuteDCAAssign, g, c, d);
                if (assigned < 0) {
                    return kZvLinksFail;
                }
                if (assigned == 0) {
                    continue;
                }
                // Switching the DCA on may end a mute, switching it off starts one. After a start
                // the flag is gone, so switching the DCA on again later does not turn the channel
                // on.
                const HResult r = newValue.toInt() != 0 ? restoreIfUnmuted(g, c, 3, d, newValue)
                                                        : clearTemporaryOff(g, c);
                if (hlib_failed(r)) {
                    return kZvLinksFail;
                }
            }
        }
        return 0;
    }
    for (std::uint32_t g = 0; g < kGroups; ++g) {
        const ZorvanLinkTableAddressSet* set = m_channelSets[g].get();
        // Both assignments need a channel and an assign number, so a shallower change has no
        // second index to use.
        if (!zvMuteHit(set, change) || change->depth < 2) {
            continue;
        }
        const std::uint32_t c = change->indices[0];
        const std::uint32_t n = change->indices[1];
        std::uint32_t overrideKind = 0;
        if (set->isItem(1, change->ids, change->depth)) {
            // With the master not engaged, or the channel safe, the assignment changes nothing
            // about the mute.
            if (!isRelevantMuteGroupAssign(g, c, n)) {
                return 0;
            }
            overrideKind = 1;
        } else if (set->isItem(2, change->ids, change->depth)) {
            // A DCA that is on does not mute, so joining or leaving it has no effect here.
            if (!isDCAOff(g, n)) {
                return 0;
            }
            overrideKind = 2;
        } else {
            return 0;
        }
        // The direction is opposite to that of a DCA switch: a new assignment starts a mute, a
        // removed one may end it. The override makes the mute tests see the removed assignment as
        // 0.
        const HResult r = newValue.toInt() != 0 ? clearTemporaryOff(g, c) : restoreIfUnmuted(g, c, overrideKind, n, newValue);
        return hlib_failed(r) ? kZvLinksFail : 0;
    }
    return 0;
}

// --- "Setup" ---------------------------------------------------------------

HResult ZorvanMuteLinkSetup::attach()
{
    if (m_access == nullptr || m_fields == nullptr) {
        return kZvLinksFail;
    }
    bindAddresses();
    m_masterSet = std::make_unique<ZorvanLinkTableAddressSet>(
        22, std::vector<std::string>{"MuteMaster", "MuteMaster/On"}, std::vector<std::vector<std::uint32_t>>{});
    // Items 1 to 3 follow the group order, so item i stands for group i - 1; onParameterChanged()
    // relies on this.
    m_safeSet = std::make_unique<ZorvanLinkTableAddressSet>(
        21,
        std::vector<std::string>{"MuteSafe", "MuteSafe/InputChannel/On", "MuteSafe/StInChannel/On",
                                 "MuteSafe/FxRtnChannel/On"},
        std::vector<std::vector<std::uint32_t>>{});
    const bool ok = !hlib_failed(m_masterSet->resolve(m_access)) && !hlib_failed(m_safeSet->resolve(m_access));
    return ok ? 0 : kZvLinksFail;
}

HResult ZorvanMuteLinkSetup::onParameterChanged(const HVariant& newValue, const HVariant&, std::uint32_t parent,
                                                const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (hlib_failed(checkChange(parent, change, context))) {
        return kZvLinksFail;
    }
    const bool on = newValue.toInt() != 0;
    if (zvMuteHit(m_masterSet.get(), change)) {
        if (!m_masterSet->isItem(1, change->ids, change->depth)) {
            return 0;
        }
        const std::uint32_t m = change->indices[0];
        for (std::uint32_t g = 0; g < kGroups; ++g) {
            for (std::uint32_t c = 0; c < channelCount(g); ++c) {
                bool affected = false;
                // Masters 2 to 5 reach the channels assigned to mute group m - 2, so master 3
                // looks at assignment 1. The fixed masters follow in the other branch, where a
                // number above 5 affects nobody.
                if (m >= 2 && m <= 5) {
                    const std::int32_t a = readRole(kZvMuteAssign, g, c, m - 2);
                    if (a < 0) {
                        return kZvLinksFail;
                    }
                    affected = a == 1;
                } else {
                    affected = (m == 0 && g <= 1) || (m == 1 && g == 2);
                }
                if (!affected) {
                    continue;
                }
                const std::int32_t safe = readRole(kZvMuteSafe, g, 0, c);
                if (safe < 0) {
                    return kZvLinksFail;
                }
                // A safe channel ignores masters, so neither engaging nor releasing one may touch
                // its flag.
                if (safe == 1) {
                    continue;
                }
                // An engaged master starts a mute, a released one may end it; kind 5 makes the
                // test use the master's new value.
                const HResult r = on ? clearTemporaryOff(g, c) : restoreIfUnmuted(g, c, 5, m, newValue);
                if (hlib_failed(r)) {
                    return kZvLinksFail;
                }
            }
        }
        return 0;
    }
    if (zvMuteHit(m_safeSet.get(), change)) {
        std::int32_t group = -1;
        for (std::uint32_t i = 1; i <= 3; ++i) {
            if (m_safeSet->isItem(i, change->ids, change->depth)) {
                group = static_cast<std::int32_t>(i - 1);
            }
        }
        if (group < 0 || change->depth < 2) {
            return 0;
        }
        const auto g = static_cast<std::uint32_t>(group);
        // The first index belongs to the MuteSafe level, the channel is the second one.
        const std::uint32_t c = change->indices[1];
        // Without an engaged master reaching this channel, being safe or not makes no difference.
        if (!isAnyMasterEngaged(g, c)) {
            return 0;
        }
        // Turning safe on lifts the masters' mute, though a DCA may still hold the channel off;
        // turning it off lets the mute take hold.
        const HResult r = on ? restoreIfUnmuted(g, c, 4, 0, newValue) : clearTemporaryOff(g, c);
        return hlib_failed(r) ? kZvLinksFail : 0;
    }
    return 0;
}

bool ZorvanMuteLinkMixing::declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    if (m_access == nullptr) {
        return false;  // every change fails here: let it see them all
    }
    // The sets are created in attach(), so before that the null checks leave the list unchanged.
    for (const auto& set : m_channelSets) {
        if (set) {
            set->appendItemAddresses(out);
        }
    }
    if (m_dcaSet) {
        m_dcaSet->appendItemAddresses(out);
    }
    return true;
}

}  // namespace ZORVAN
