/*
 * Keeps two neighbouring channels in step by reacting to a change on one of them and writing to
 * the other. Both link classes work alike: attach() builds one address set per channel kind, the
 * change handler looks up which set and item a change hits, then branches on that item. The delay
 * side stores a signed time offset per channel when the link goes on and adds it to later times;
 * the equalizer side copies its member items on linking and repeats later changes on the partner.
 * attach() has to run first, since it fills the tables the handlers search.
 */
#include "ZorvanLinkDelayGEQ.h"

namespace ZORVAN {

namespace {

// These numbers are positions in the path list that the factory below hands to the address set, so
// both orders have to change together.
enum : std::uint32_t { kZvDlRoot = 0, kZvDlRelation = 1, kZvDlOn = 2, kZvDlTime = 3, kZvDlOffset = 4, kZvDlLink = 5 };
// Same rule as above; items 3 and 5, On and Gain, also form the member set copied on linking.
enum : std::uint32_t { kZvGqRoot = 0, kZvGqBand = 1, kZvGqRelation = 2, kZvGqOn = 3, kZvGqLink = 4, kZvGqGain = 5 };

// Pairs an even channel with the odd one after it: 0 with 1, 2 with 3. The channel count is not
// consulted.
std::uint32_t zvDlParity(std::uint32_t channel)
{
    return (channel & 1u) != 0 ? channel - 1 : channel + 1;
}

}  // namespace

// --- delay link ------------------------------------------------------------

ZorvanDelayLinkAddressSet::ZorvanDelayLinkAddressSet(std::uint32_t kind, std::vector<std::string> paths)
    : ZorvanLinkTableAddressSet(kind, std::move(paths), {{1, 2, 3, 4, 5}})
{
}

std::unique_ptr<ZorvanDelayLinkAddressSet> ZorvanDelayLinkAddressSetFactory::create(std::uint32_t kind)
{
    if (kind != 1 && kind != 6) {
        return nullptr;
    }
    const std::string root = kind == 1 ? "StInChannel" : "Matrix";
    // Stereo inputs have no relation path; its slot stays in the list so that the later paths keep
    // their item numbers.
    return std::make_unique<ZorvanDelayLinkAddressSet>(
        kind, std::vector<std::string>{root, kind == 6 ? root + "/Signal/Relation" : std::string(),
                                       root + "/Delay/On", root + "/Delay/Time", root + "/Delay/TimeOffset",
                                       root + "/Delay/LRLink"});
}

HResult ZorvanDelayLink::attach()
{
    if (m_access == nullptr) {
        return kZvLinksFail;
    }
    // Starting from an empty table lets attach() run again without leaving two sets for one kind.
    // A set that cannot be added does not change the result.
    m_sets.clear();
    for (std::uint32_t kind : {1u, 6u}) {
        (void)m_sets.add(ZorvanDelayLinkAddressSetFactory::create(kind), m_access);
    }
    return 0;
}

HResult ZorvanDelayLink::onParameterChanged(const HVariant& newValue, const HVariant&, std::uint32_t parent,
                                            const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (parent != 0 || change == nullptr || change->indices == nullptr || context == nullptr || m_access == nullptr) {
        return kZvLinksFail;
    }
    const ZorvanLinkTableAddressSet* set = m_sets.find(change);
    if (set == nullptr) {
        return 0;
    }
    const std::int32_t item = set->findItem(change);
    const std::uint32_t ch = change->indices[0];
    const std::uint32_t partner = zvDlParity(ch);
    std::uint32_t count = 0;
    // A changed relation unlinks both channels whatever its new value is, and zeroes both offsets
    // so that none from the old pairing is applied later.
    if (item == static_cast<std::int32_t>(kZvDlRelation)) {
        if (!set->hasItem(kZvDlLink)) {
            return 0;
        }
        (void)writeItemAt(getLinkConstant(kLinkSwitchOff), set, kZvDlLink, ch, context, &count);
        (void)writeItemAt(getLinkConstant(kLinkSwitchOff), set, kZvDlLink, partner, context, &count);
        if (!set->hasItem(kZvDlOffset)) {
            return 0;
        }
        (void)writeItemAt(HVariant(std::int32_t{0}), set, kZvDlOffset, ch, context, &count);
        (void)writeItemAt(HVariant(std::int32_t{0}), set, kZvDlOffset, partner, context, &count);
        return count;
    }
    if (item == static_cast<std::int32_t>(kZvDlLink)) {
        // Linking needs the times to compute from and the offsets to store into; without either
        // item nothing is written, not even the partner's link.
        if (!set->hasItem(kZvDlOffset) || !set->hasItem(kZvDlTime)) {
            return 0;
        }
        if (newValue == getLinkConstant(kLinkSwitchOn)) {
            HVariant mine;
            HVariant theirs;
            if (!hlib_failed(readItemAt(&mine, set, kZvDlTime, ch, context)) &&
                !hlib_failed(readItemAt(&theirs, set, kZvDlTime, partner, context))) {
                // Each channel stores its own time minus the other's. With 100 here and 130 on the
                // partner, diff is -30: this channel gets -30, the partner 30. The 64-bit type
                // keeps the subtraction itself from overflowing.
                const std::int64_t diff = static_cast<std::int64_t>(mine.toInt()) - theirs.toInt();
                (void)writeItemAt(HVariant(static_cast<std::int32_t>(diff)), set, kZvDlOffset, ch, context, &count);
                (void)writeItemAt(HVariant(static_cast<std::int32_t>(-diff)), set, kZvDlOffset, partner, context,
                                  &count);
            }
        } else {
            (void)writeItemAt(HVariant(std::int32_t{0}), set, kZvDlOffset, ch, context, &count);
            (void)writeItemAt(HVariant(std::int32_t{0}), set, kZvDlOffset, partner, context, &count);
        }
        // Reached for linking and unlinking alike: the partner first takes over this channel's On
        // state, then the new link value.
        HVariant on;
        if (!set->hasItem(kZvDlOn) || hlib_failed(readItemAt(&on, set, kZvDlOn, ch, context))) {
            return 0;
        }
        (void)writeItemAt(on, set, kZvDlOn, partner, context, &count);
        (void)writeItemAt(newValue, set, kZvDlLink, partner, context, &count);
        return count;
    }
    if (item == static_cast<std::int32_t>(kZvDlOn)) {
        HVariant link;
        // A link switch that cannot be read counts as off, so the partner is left alone.
        if (hlib_failed(readItemAt(&link, set, kZvDlLink, ch, context)) || link == getLinkConstant(kLinkSwitchOff)) {
            return 0;
        }
        return writeItemAt(newValue, set, kZvDlOn, partner, context, nullptr) ? 1 : 0;
    }
    if (item == static_cast<std::int32_t>(kZvDlTime)) {
        // A matrix must also have a relation before its time is passed on; for stereo inputs the
        // link switch alone decides.
        if (set->getKind() == 6) {
            HVariant relation;
            if (hlib_failed(readItemAt(&relation, set, kZvDlRelation, ch, context)) ||
                relation == getLinkConstant(kLinkRelationNone)) {
                return 0;
            }
        }
        HVariant link;
        HVariant offset;
        // The partner's offset is read, not this channel's, because it already has the sign needed
        // for the sum below.
        if (hlib_failed(readItemAt(&link, set, kZvDlLink, ch, context)) || link == getLinkConstant(kLinkSwitchOff) ||
            hlib_failed(readItemAt(&offset, set, kZvDlOffset, partner, context))) {
            return 0;
        }
        // Continuing the example: this channel moves from 100 to 110 and the partner's offset is
        // 30, so the partner goes to 140 and stays 30 ahead.
        const std::int64_t time = static_cast<std::int64_t>(newValue.toInt()) + offset.toInt();
        // The partner's time is written with a separate context derived from the caller's. Its
        // result bits are merged back below, otherwise the caller would miss what that write
        // reported.
        MMS::MMS_PLUGIN_STRUCT cleared = zorvanClearedContext(context);
        const bool ok = writeItemAt(HVariant(static_cast<std::int32_t>(time)), set, kZvDlTime, partner, &cleared,
                                    nullptr);
        context->result |= cleared.result;
        return ok ? 1 : 0;
    }
    return 0;
}

// --- graphic EQ link -------------------------------------------------------

ZorvanGEQLinkAddressSet::ZorvanGEQLinkAddressSet(std::uint32_t kind, std::vector<std::string> paths)
    : ZorvanLinkTableAddressSet(kind, std::move(paths), {{3, 5}})
{
}

std::unique_ptr<ZorvanGEQLinkAddressSet> ZorvanGEQLinkAddressSetFactory::create(std::uint32_t kind)
{
    if (kind != 4 && kind != 7) {
        return nullptr;
    }
    const std::string root = kind == 4 ? "Mix" : "Stereo";
    // The stereo bus has no relation path; the unused slot keeps On, LRLink and Gain at items 3, 4
    // and 5.
    return std::make_unique<ZorvanGEQLinkAddressSet>(
        kind, std::vector<std::string>{root, root + "/GEQ/Band", kind == 4 ? root + "/Signal/Relation" : std::string(),
                                       root + "/GEQ/On", root + "/GEQ/LRLink", root + "/GEQ/Band/Gain"});
}

HResult ZorvanGEQLink::attach()
{
    if (m_access == nullptr) {
        return kZvLinksFail;
    }
    m_sets.clear();
    for (std::uint32_t kind : {4u, 7u}) {
        (void)m_sets.add(ZorvanGEQLinkAddressSetFactory::create(kind), m_access);
    }
    return 0;
}

// Unlike the delay's pairing, this one is limited by the channel count. With three channels,
// channel 2 is capped to itself and so has no partner. A count of 0 leaves at the first test,
// before n - 1 could wrap around.
std::int32_t ZorvanGEQLink::partnerOf(const ZorvanLinkTableAddressSet* set, std::uint32_t channel,
                                      MMS::MMS_PLUGIN_STRUCT* context)
{
    const std::uint32_t n = itemCount(set, kZvGqRoot, context);
    if (channel >= n) {
        return -1;
    }
    const std::uint32_t p = (channel & 1u) != 0 ? channel - 1 : std::min(channel + 1, n - 1);
    return p == channel ? -1 : static_cast<std::int32_t>(p);
}

// The stereo bus counts as paired without a read, as it has no relation item. For mixes an
// unreadable relation means not paired.
bool ZorvanGEQLink::isPaired(const ZorvanLinkTableAddressSet* set, std::uint32_t channel,
                             MMS::MMS_PLUGIN_STRUCT* context)
{
    if (set->getKind() == 7) {
        return true;
    }
    HVariant relation;
    return !hlib_failed(readItemAt(&relation, set, kZvGqRelation, channel, context)) &&
           relation != getLinkConstant(kLinkRelationNone);
}

HResult ZorvanGEQLink::onParameterChanged(const HVariant& newValue, const HVariant&, std::uint32_t parent,
                                          const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (parent != 0 || change == nullptr || change->indices == nullptr || context == nullptr || m_access == nullptr) {
        return kZvLinksFail;
    }
    const ZorvanLinkTableAddressSet* set = m_sets.find(change);
    if (set == nullptr) {
        return 0;
    }
    const std::int32_t item = set->findItem(change);
    const std::uint32_t ch = change->indices[0];
    // 1 link, 2 unlink, 0 neither.
    int action = 0;
    // A left or right relation links by itself, and losing the relation unlinks. The link switch
    // is obeyed only for a paired channel; otherwise action stays 0 and the change ends without a
    // write.
    if (item == static_cast<std::int32_t>(kZvGqRelation)) {
        if (newValue == getLinkConstant(kLinkRelationLeft) || newValue == getLinkConstant(kLinkRelationRight)) {
            action = 1;
        } else if (newValue == getLinkConstant(kLinkRelationNone)) {
            action = 2;
        }
    } else if (item == static_cast<std::int32_t>(kZvGqLink) && isPaired(set, ch, context)) {
        action = newValue == getLinkConstant(kLinkSwitchOn) ? 1 : newValue == getLinkConstant(kLinkSwitchOff) ? 2 : 0;
    }
    std::uint32_t count = 0;
    if (action != 0) {
        const std::int32_t partner = partnerOf(set, ch, context);
        if (partner < 0) {
            return 0;
        }
        const auto p = static_cast<std::uint32_t>(partner);
        const HVariant& link = getLinkConstant(action == 1 ? kLinkSwitchOn : kLinkSwitchOff);
        (void)writeItemAt(link, set, kZvGqLink, p, context, &count);
        (void)writeItemAt(link, set, kZvGqLink, ch, context, &count);
        // Linking hands over the On state and the gains, with the changed channel as the source.
        // Unlinking leaves both channels' settings as they are.
        if (action == 1) {
            for (const ZorvanPathRecord* member : set->getMemberSet(0)) {
                (void)apply(ch, p, member->handle, member->depth, context, &count);
            }
        }
        return count;
    }
    const bool isGain = item == static_cast<std::int32_t>(kZvGqGain);
    // The band limit comes before the link test, so it holds for unlinked channels too.
    if (isGain) {
        const std::uint32_t bands = itemCount(set, kZvGqBand, context);
        const ZorvanPathRecord* gain = set->getItem(kZvGqGain);
        std::uint32_t offFlat = 0;
        for (std::uint32_t b = 0; b < bands; ++b) {
            std::uint32_t at[MMS::MAX_LEVELS] = {};
            (void)copyIndices(at, change->depth, change->indices);
            // The band is the level just above the gain itself, hence the second to last index;
            // the other indices stay those of the changed channel.
            at[gain->depth - 2] = b;
            HVariant g;
            if (!hlib_failed(readAt(&g, gain->handle, at, gain->depth, context)) &&
                g != getLinkConstant(kLinkFlatGain)) {
                ++offFlat;
            }
        }
        // Twelve bands off flat pass; at a count of thirteen the band just changed is set to flat
        // and the partner is not written from here.
        if (offFlat > kMaxBandsOffFlat) {
            return hlib_failed(writeAt(getLinkConstant(kLinkFlatGain), change->ids, change->indices, change->depth,
                                       context))
                       ? 0
                       : 1;
        }
    }
    if (!isGain && item != static_cast<std::int32_t>(kZvGqOn)) {
        return 0;
    }
    HVariant link;
    if (hlib_failed(readItemAt(&link, set, kZvGqLink, ch, context)) || link != getLinkConstant(kLinkSwitchOn) ||
        !isPaired(set, ch, context)) {
        return 0;
    }
    const std::int32_t partner = partnerOf(set, ch, context);
    if (partner < 0) {
        return 0;
    }
    std::uint32_t at[MMS::MAX_LEVELS] = {};
    (void)copyIndices(at, change->depth, change->indices);
    // Only the channel index is swapped, so the same band, or the On switch, is addressed on the
    // partner.
    at[0] = static_cast<std::uint32_t>(partner);
    if (!hlib_failed(writeAt(newValue, change->ids, at, change->depth, context))) {
        ++count;
    }
    // The changed address itself is written as well, so a fully mirrored change returns 2.
    if (!hlib_failed(writeAt(newValue, change->ids, change->indices, change->depth, context))) {
        ++count;
    }
    return count;
}

bool ZorvanDelayLink::declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    if (m_access == nullptr) {
        return false;  // every change fails here: let it see them all
    }
    // The list is taken from the sets that attach() added, so it has to be requested after
    // attach().
    m_sets.appendItemAddresses(out);
    return true;
}

bool ZorvanGEQLink::declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    if (m_access == nullptr) {
        return false;  // every change fails here: let it see them all
    }
    m_sets.appendItemAddresses(out);
    return true;
}

}  // namespace ZORVAN
