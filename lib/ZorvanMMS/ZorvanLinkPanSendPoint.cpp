/*
 * Keeps pans and send-point settings in step across pairs. ZorvanPanLink works in two directions:
 * switching a bus's pan link copies the switch to the neighbouring bus and, when turned on, sets
 * both buses' pans from each input's stereo pan. A later pan move on an input is spread to its
 * stereo pan and its linked buses. ZorvanSendPointLink repeats a Pre write at the partner index.
 * attach() has to run first, as it fills the address sets and binds the addresses that changes are
 * matched against.
 */
#include "ZorvanLinkPanSendPoint.h"

namespace ZORVAN {

namespace {

// Positions in the path lists of both set classes. An empty path holds the place of an item a kind
// does not have, so these numbers hold for inputs and buses alike.
enum : std::uint32_t { kZvPanRoot = 0, kZvPanLink = 1, kZvPanToMix = 2, kZvPanToStMix = 3, kZvPanToStereo = 4 };

}  // namespace

ZorvanPanLinkAddressSet::ZorvanPanLinkAddressSet(std::uint32_t kind, std::vector<std::string> paths)
    : ZorvanLinkTableAddressSet(kind, std::move(paths), {})
{
}

// Only kind 0 gets real paths; another kind gets five empty ones, which keeps the list length the
// same.
ZorvanPanLinkAddressSetInput::ZorvanPanLinkAddressSetInput(std::uint32_t kind)
    : ZorvanPanLinkAddressSet(kind, kind == 0 ? std::vector<std::string>{"InputChannel", "", "InputChannel/ToMix/Pan",
                                                                         "InputChannel/ToStMix/Pan",
                                                                         "InputChannel/ToStereo/Pan"}
                                              : std::vector<std::string>(5))
{
}

// Any kind other than 4 is built as StMix, so the caller must pass 4 or 5, as the factory does.
ZorvanPanLinkAddressSetOutput::ZorvanPanLinkAddressSetOutput(std::uint32_t kind)
    : ZorvanPanLinkAddressSet(kind, kind == 4 ? std::vector<std::string>{"Mix", "Mix/Signal/PanLink", "", "", ""}
                                              : std::vector<std::string>{"StMix", "StMix/Signal/PanLink", "", "", ""})
{
}

std::unique_ptr<ZorvanPanLinkAddressSet> ZorvanPanLinkAddressSetFactory::create(std::uint32_t kind)
{
    if (kind <= 3) {
        return std::make_unique<ZorvanPanLinkAddressSetInput>(kind);
    }
    if (kind <= 5) {
        return std::make_unique<ZorvanPanLinkAddressSetOutput>(kind);
    }
    return nullptr;
}

HResult ZorvanPanLink::attach()
{
    if (m_access == nullptr) {
        return kZvLinksFail;
    }
    m_sets.clear();
    // The kinds with paths: inputs, mixes and stereo mixes. onParameterChanged() fetches them
    // again by these numbers.
    for (std::uint32_t kind : {0u, 4u, 5u}) {
        (void)m_sets.add(ZorvanPanLinkAddressSetFactory::create(kind), m_access);
    }
    return 0;
}

// Buses pair as even and next odd, so 4 goes with 5 and 5 with 4. Both must exist: with five
// buses, bus 4 has no partner and the result is -1.
std::int32_t ZorvanPanLink::busPartner(const ZorvanLinkTableAddressSet* set, std::uint32_t bus,
                                       MMS::MMS_PLUGIN_STRUCT* context)
{
    const std::uint32_t n = itemCount(set, kZvPanRoot, context);
    const std::uint32_t p = (bus & 1u) != 0 ? bus - 1 : bus + 1;
    return bus < n && p < n ? static_cast<std::int32_t>(p) : -1;
}

// A missing set or a failed read counts as not linked.
bool ZorvanPanLink::isPanLinked(const ZorvanLinkTableAddressSet* set, std::uint32_t bus,
                                MMS::MMS_PLUGIN_STRUCT* context)
{
    HVariant on;
    return set != nullptr && !hlib_failed(readItemAt(&on, set, kZvPanLink, bus, context)) &&
           on == getLinkConstant(kLinkSwitchOn);
}

HResult ZorvanPanLink::onParameterChanged(const HVariant& newValue, const HVariant&, std::uint32_t parent,
                                          const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (parent != 0 || change == nullptr || change->indices == nullptr || context == nullptr) {
        return kZvLinksFail;
    }
    const ZorvanLinkTableAddressSet* set = m_sets.find(change);
    if (set == nullptr || m_access == nullptr) {
        return 0;
    }
    const std::int32_t item = set->findItem(change);
    // The first index is a bus when the change is on a mix or stereo mix, and an input channel
    // when it is on kind 0.
    const std::uint32_t ch = change->indices[0];
    const ZorvanLinkTableAddressSet* input = m_sets.byKind(0);
    std::uint32_t count = 0;
    if (set->getKind() != 0) {
        if (item != static_cast<std::int32_t>(kZvPanLink)) {
            return 0;
        }
        const bool on = newValue == getLinkConstant(kLinkSwitchOn);
        // A value that is neither the on nor the off constant is ignored, not taken as off.
        if (!on && newValue != getLinkConstant(kLinkSwitchOff)) {
            return 0;
        }
        const std::int32_t partner = busPartner(set, ch, context);
        if (partner < 0) {
            return 0;
        }
        // Only switching on copies pans. Switching off changes the two switches and leaves the
        // pans where they are.
        if (on && input != nullptr) {
            const std::uint32_t busItem = set->getKind() == 4 ? kZvPanToMix : kZvPanToStMix;
            const std::uint32_t inputs = itemCount(input, kZvPanRoot, context);
            for (std::uint32_t i = 0; i < inputs; ++i) {
                HVariant pan;
                // An input whose stereo pan cannot be read keeps its bus pans; the remaining
                // inputs are still handled.
                if (hlib_failed(readItemAt(&pan, input, kZvPanToStereo, i, context))) {
                    continue;
                }
                for (std::uint32_t bus : {ch, static_cast<std::uint32_t>(partner)}) {
                    const std::uint32_t at[MMS::MAX_LEVELS] = {i, bus, 0, 0, 0};
                    (void)writeItem(pan, input, busItem, at, context, &count);
                }
            }
        }
        (void)writeItemAt(getLinkConstant(on ? kLinkSwitchOn : kLinkSwitchOff), set, kZvPanLink, ch, context, &count);
        (void)writeItemAt(getLinkConstant(on ? kLinkSwitchOn : kLinkSwitchOff), set, kZvPanLink,
                          static_cast<std::uint32_t>(partner), context, &count);
        return count;
    }
    const ZorvanLinkTableAddressSet* mixes = m_sets.byKind(4);
    const ZorvanLinkTableAddressSet* stMixes = m_sets.byKind(5);
    if (item == static_cast<std::int32_t>(kZvPanToMix) || item == static_cast<std::int32_t>(kZvPanToStMix)) {
        const ZorvanLinkTableAddressSet* buses = item == static_cast<std::int32_t>(kZvPanToMix) ? mixes : stMixes;
        // The bus is the second index, so the depth must be checked before it is read. A pan
        // towards an unlinked bus stays independent and causes no writes.
        if (change->depth < 2 || !isPanLinked(buses, change->indices[1], context)) {
            return 0;
        }
    } else if (item != static_cast<std::int32_t>(kZvPanToStereo)) {
        return 0;
    }
    // Reached from a stereo pan or from a linked bus pan. Both bus kinds are covered, so moving
    // one linked pan also moves this input's pan on the other linked pairs.
    for (const ZorvanLinkTableAddressSet* buses : {mixes, stMixes}) {
        if (buses == nullptr) {
            continue;
        }
        const std::uint32_t busItem = buses == mixes ? kZvPanToMix : kZvPanToStMix;
        const std::uint32_t n = itemCount(buses, kZvPanRoot, context);
        // Steps from pair to pair and reads the even bus's switch for both. With five buses it
        // visits 0/1 and 2/3, and the unpaired bus 4 is skipped.
        for (std::uint32_t i = 0; i + 1 < n; i += 2) {
            if (!isPanLinked(buses, i, context)) {
                continue;
            }
            for (std::uint32_t bus : {i, i + 1}) {
                const std::uint32_t at[MMS::MAX_LEVELS] = {ch, bus, 0, 0, 0};
                (void)writeItem(newValue, set, busItem, at, context, &count);
            }
        }
    }
    (void)writeItemAt(newValue, set, kZvPanToStereo, ch, context, &count);
    return count;
}

HResult ZorvanSendPointLink::attach()
{
    if (m_fields == nullptr) {
        return kZvLinksFail;
    }
    // Both binds are tried before either result is checked, so a failure of the first does not
    // leave the second unbound.
    const HResult a = m_mixPre.bind(m_fields, 0, "Mix/SendPoint/Pre");
    const HResult b = m_stMixPre.bind(m_fields, 0, "StMix/SendPoint/Pre");
    return hlib_failed(a) || hlib_failed(b) ? kZvLinksFail : 0;
}

HResult ZorvanSendPointLink::onParameterChanged(const HVariant& newValue, const HVariant&, std::uint32_t parent,
                                                const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (parent != 0 || change == nullptr || change->indices == nullptr || context == nullptr) {
        return kZvLinksFail;
    }
    if (!m_mixPre.matches(change) && !m_stMixPre.matches(change)) {
        return 0;
    }
    // Only the first index changes. The ids and depth come from the incoming change, so the same
    // parameter is written on the partner.
    std::uint32_t at[MMS::MAX_LEVELS] = {partner(change->indices[0]), 0, 0, 0, 0};
    // The answer is the number of writes made, so a failed write gives 0 and not an error.
    return hlib_failed(writeAt(newValue, change->ids, at, change->depth, context)) ? 0 : 1;
}

bool ZorvanPanLink::declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    // The list comes from the sets, so before attach() nothing is added.
    m_sets.appendItemAddresses(out);
    return true;
}

bool ZorvanSendPointLink::declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    // These two addresses are the ones onParameterChanged() matches; it answers 0 to other
    // changes.
    m_mixPre.appendAddress(out);
    m_stMixPre.appendAddress(out);
    return true;
}

}  // namespace ZORVAN
