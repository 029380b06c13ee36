/*
 * Keeps the mono level and on switch in step with the stereo ones while their link switch is on,
 * and copies a changed account password into another field. The bus link works from a table of
 * eight paths: attach resolves it, onParameterChanged finds the changed item in it and writes the
 * opposite one. The stored offset, mono minus stereo, holds the two levels apart, so it is added
 * on the way to mono and subtracted on the way back. Both nodes need attach first; with unresolved
 * addresses their change handlers write nothing.
 */
#include "ZorvanLinkStereoSub.h"

#include <cstring>

namespace ZORVAN {

namespace {

// The values are positions in the path list of the address set below and must keep its order.
enum : std::uint32_t {
    kZvSsStereo = 0,
    kZvSsMono = 1,
    kZvSsStLevel = 2,
    kZvSsStOn = 3,
    kZvSsLink = 4,
    kZvSsMonoLevel = 5,
    kZvSsMonoOn = 6,
    kZvSsOffset = 7,
};

// Minus infinity counts as -14400 in differences: mono at minus infinity and stereo at -1000 give
// an offset of -13400, not -31768.
std::int64_t zvSsLevel(const HVariant& v)
{
    const std::int32_t level = v.toInt();
    return level == kZvLevelMinusInf ? kZvLevelFloor : level;
}

}  // namespace

ZorvanStereoSubLinkAddressSet::ZorvanStereoSubLinkAddressSet()
    : ZorvanLinkTableAddressSet(17,
                                {"Stereo", "Mono", "Stereo/Fader/Level", "Stereo/Fader/On",
                                 "Mono/Fader/LevelLinkWithSt", "Mono/Fader/Level", "Mono/Fader/On",
                                 "Mono/Fader/LevelOffset"},
                                {{2, 3, 4, 5, 6, 7}})
{
}

HResult ZorvanStereoSubLink::attach()
{
    if (m_access == nullptr || m_fields == nullptr) {
        return kZvLinksFail;
    }
    m_set = std::make_unique<ZorvanStereoSubLinkAddressSet>();
    if (hlib_failed(m_set->resolve(m_access))) {
        m_set.reset();
        return kZvLinksFail;
    }
    // If this bind fails the set stays resolved; reads of the unlink switch then fail, and level
    // changes are followed.
    return hlib_failed(m_levelUnlink.bind(m_fields, 6, "Mono/LevelUnlink")) ? kZvLinksFail : 0;
}

std::uint32_t ZorvanStereoSubLink::setOffset(MMS::MMS_PLUGIN_STRUCT* context)
{
    HVariant stereo;
    HVariant mono;
    // The stereo level is taken from channel 0. If either level cannot be read, the old offset
    // stays.
    if (hlib_failed(readItemAt(&stereo, m_set.get(), kZvSsStLevel, 0, context)) ||
        hlib_failed(readItemAt(&mono, m_set.get(), kZvSsMonoLevel, 0, context))) {
        return 0;
    }
    const auto offset = static_cast<std::int32_t>(zvSsLevel(mono) - zvSsLevel(stereo));
    return writeItemAt(HVariant(offset), m_set.get(), kZvSsOffset, 0, context, nullptr) ? 1 : 0;
}

HResult ZorvanStereoSubLink::onParameterChanged(const HVariant& newValue, const HVariant&, std::uint32_t parent,
                                                const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (parent != 0 || change == nullptr || change->indices == nullptr || context == nullptr || m_access == nullptr) {
        return kZvLinksFail;
    }
    // Not attached (the definitions lack the buses): not concerned. A failure
    // here would fail every write of the field.
    if (!m_set || !m_set->isMemberChange(0, change)) {
        return 0;
    }
    HVariant link;
    if (hlib_failed(readItemAt(&link, m_set.get(), kZvSsLink, 0, context)) ||
        link == getLinkConstant(kLinkSwitchOff)) {
        return 0;
    }
    const std::int32_t item = m_set->findItem(change);
    // Switching the link on copies the stereo on switch but moves no level: the offset is taken
    // from the present distance, so mono does not jump.
    if (item == static_cast<std::int32_t>(kZvSsLink)) {
        std::uint32_t count = 0;
        HVariant on;
        if (!hlib_failed(readItemAt(&on, m_set.get(), kZvSsStOn, 0, context))) {
            (void)writeItemAt(on, m_set.get(), kZvSsMonoOn, 0, context, &count);
        }
        return count + setOffset(context);
    }
    std::uint32_t target = 0;
    std::uint32_t elements = 1;
    bool level = false;
    bool toMono = false;
    switch (item) {
    case kZvSsStLevel:
        target = kZvSsMonoLevel;
        level = toMono = true;
        break;
    case kZvSsStOn:
        target = kZvSsMonoOn;
        break;
    case kZvSsMonoLevel:
        target = kZvSsStLevel;
        elements = 2;
        level = true;
        break;
    case kZvSsMonoOn:
        target = kZvSsStOn;
        elements = 2;
        break;
    // Reached by a change of the offset itself, which is in the member set but drives no other
    // item.
    default:
        return 0;
    }
    // With the unlink switch on, the levels may move apart and the new distance becomes the
    // offset. Changes of the on switches skip this test and stay linked.
    if (level) {
        HVariant unlink;
        if (!hlib_failed(m_levelUnlink.readElement(&unlink, 0, 0)) && unlink == getLinkConstant(kLinkSwitchOn)) {
            return setOffset(context);
        }
    }
    HVariant value = newValue;
    if (level) {
        HVariant offset;
        if (hlib_failed(readItemAt(&offset, m_set.get(), kZvSsOffset, 0, context)) || !newValue.isValid()) {
            return 0;
        }
        // With an offset of -300, stereo at -1000 puts mono at -1300, and mono at -1300 puts
        // stereo back at -1000.
        value = HVariant(addLevelOffset(newValue.toInt(), toMono ? offset.toInt() : -offset.toInt()));
    }
    // The writes report into a context of their own; ORing its result in afterwards keeps the bits
    // the caller's context already has.
    MMS::MMS_PLUGIN_STRUCT cleared = zorvanClearedContext(context);
    std::uint32_t count = 0;
    for (std::uint32_t e = 0; e < elements; ++e) {
        (void)writeItemAt(value, m_set.get(), target, e, &cleared, &count);
    }
    context->result |= cleared.result;
    return count;
}

HResult ZorvanUserAccountLink::attach()
{
    const HResult a = m_accountPassword.bind(m_fields, 5, "UserAccount/QZ/Account/Password");
    const HResult b = m_unitPassword.bind(m_fields, 9, "UserAccount/Unit/Password");
    return hlib_failed(a) || hlib_failed(b) ? kZvLinksFail : 0;
}

HResult ZorvanUserAccountLink::onParameterChanged(const HVariant& newValue, const HVariant&, std::uint32_t parent,
                                                  const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context)
{
    if (parent != 0 || change == nullptr || change->indices == nullptr || context == nullptr) {
        return kZvLinksFail;
    }
    // Unbound addresses: not concerned (a failure would fail every write of
    // the field).
    if (!m_accountPassword.isBound() || !m_unitPassword.isBound() || !m_accountPassword.matches(change)) {
        return 0;
    }
    // matches compares identifiers and depth but not elements, so the indices are compared here; a
    // change of another element of the same parameter is left alone.
    for (std::uint32_t l = 0; l < change->depth; ++l) {
        if (change->indices[l] != static_cast<std::uint32_t>(m_accountPassword.address().getIndices()[l])) {
            return 0;
        }
    }
    const std::uint32_t at[MMS::MAX_LEVELS] = {};
    return hlib_failed(m_unitPassword.write(newValue, at, 0)) ? kZvLinksFail : 1;
}

bool ZorvanStereoSubLink::declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const
{
    if (m_access == nullptr) {
        return false;  // every change fails here: let it see them all
    }
    // Without a set nothing is appended and the answer is still true, in line with
    // onParameterChanged, which ignores changes in that state.
    if (m_set) {
        m_set->appendItemAddresses(out);
    }
    return true;
}

}  // namespace ZORVAN
