/*
 * Reads and switches the stereo pairing and the left/right links of mixer channels, which are all
 * values in the "Mixing" field. init resolves a fixed list of parameter paths into id addresses
 * once. After that, a channel's kind and the link type select an address, memoryIndex selects the
 * element, and read or write does the access. The link setters ask the permission object first,
 * then check that the channel has such a link and is paired, and only then write. Until init has
 * succeeded, reads give a default-constructed value and writes fail. The permission object is
 * shared by all instances.
 */
#include "ZorvanMMSLinkControl.h"

#include "ZorvanMMSPluginNode.h"

#include "mmsf_FieldCollection.h"
#include "wmsg_WarningManager.h"

#include "mms_Field.h"

#include <atomic>
#include <cstring>

namespace ZORVAN {

namespace {

constexpr HResult kZvLcFail = 0x80000000u;
constexpr HResult kZvLcDenied = 0x8000000eu;

// The position in this list is the value of the Address enum in the header: entry 4,
// "Mix/GEQ/LRLink", is kMixGEQLink. A path inserted or moved here needs the same change in the
// enum, in kNoAddress, and in the array sizes and loop bound of 11.
const char* const kZvLcPaths[11] = {
    "InputChannel/Signal/Relation", "StInChannel/Delay/LRLink", "Mix/Signal/Relation", "Mix/Signal/PanLink",
    "Mix/GEQ/LRLink",               "Mix/GEQ/Band/Gain",        "StMix/Signal/PanLink", "Stereo/GEQ/LRLink",
    "Stereo/GEQ/Band/Gain",         "Matrix/Signal/Relation",   "Matrix/Delay/LRLink"};

class ZvDefaultLinkPermissions : public IZorvanLinkPermissions {
public:
    bool isFunctionPermitted(std::uint32_t, std::uint32_t) override { return true; }
    bool isChannelOperationPermitted(const ZorvanChInfo&, std::uint32_t) override { return true; }
    void notifyPermissionDenied() override { (void)WMSG::showWarning("WMID_PERMISSION_DENIED"); }
};

// Only the pointer is kept, never ownership: an installed object has to outlive its use here or be
// replaced through setPermissions first. Null selects the fallback in zvPermissions.
std::atomic<IZorvanLinkPermissions*> g_zvLinkPermissions{nullptr};

IZorvanLinkPermissions& zvPermissions()
{
    static ZvDefaultLinkPermissions fallback;
    IZorvanLinkPermissions* p = g_zvLinkPermissions.load();
    return p != nullptr ? *p : fallback;
}

bool zvIsInput(std::int32_t kind)
{
    return kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2;
}

// Whether the user may switch this link of the channel: the delay link of
// ST IN and matrix channels and the GEQ link of mixes are rights of their own.
bool zvLcSwitchPermitted(const ZorvanChInfo& channel, std::uint32_t linkType)
{
    const std::int32_t kind = channel.getKind();
    // Bit 4 is asked for the delay link and bit 3 for the mix GEQ link. Whatever is not named here
    // passes, and a combination that has no link at all is turned down later by linkAddress.
    if ((kind == ZorvanChInfo::kStIn || kind == ZorvanChInfo::kMatrix) &&
        linkType == ZorvanMMSLinkControl::kLinkTypeDelay) {
        return zvPermissions().isChannelOperationPermitted(channel, 4);
    }
    if (kind == ZorvanChInfo::kMix && linkType == ZorvanMMSLinkControl::kLinkTypeGEQ) {
        return zvPermissions().isChannelOperationPermitted(channel, 3);
    }
    return true;
}

}  // namespace

void ZorvanMMSLinkControl::setPermissions(IZorvanLinkPermissions* permissions)
{
    g_zvLinkPermissions.store(permissions);
}

HResult ZorvanMMSLinkControl::init(MMSFUNC::FieldCollection* fields)
{
    // The control is unbound before anything is resolved and bound again only after the last path
    // succeeded. A repeated init that stops halfway therefore leaves no mix of old and new
    // addresses in use.
    m_bound = false;
    m_fields = nullptr;
    m_mixing = fields != nullptr ? fields->getField(0) : nullptr;
    if (m_mixing == nullptr) {
        return kZvLcFail;
    }
    for (std::uint32_t i = 0; i < 11; ++i) {
        // Cleared first, so that a resolution which reports success but yields no levels is caught
        // by the depth test below.
        m_addresses[i].depth = 0;
        if (hlib_failed(m_mixing->resolvePath(m_addresses[i].ids, &m_addresses[i].depth, 5, "Mixing", kZvLcPaths[i],
                                              static_cast<std::uint32_t>(std::strlen(kZvLcPaths[i])))) ||
            m_addresses[i].depth == 0) {
            m_mixing = nullptr;
            return kZvLcFail;
        }
    }
    m_fields = fields;
    m_bound = true;
    return 0;
}

HVariant ZorvanMMSLinkControl::read(std::uint32_t address, std::uint32_t channelIndex, std::uint32_t second,
                                    std::uint32_t third)
{
    HVariant v;
    // kNoAddress is also the number of resolved addresses, so this one comparison catches both "no
    // such link" and an index beyond the table.
    if (!m_bound || address >= kNoAddress) {
        return v;
    }
    const Resolved& a = m_addresses[address];
    // Five slots match the largest depth init allows. Link and relation values need just the
    // channel index; the GEQ gains also use the third slot for the band.
    const std::uint32_t idx[5] = {channelIndex, second, third, 0, 0};
    if (hlib_failed(m_mixing->getValue(&v, nullptr, "Mixing", a.ids, idx, a.depth, false, 0))) {
        return HVariant();
    }
    return v;
}

HResult ZorvanMMSLinkControl::write(std::uint32_t address, std::uint32_t channelIndex, const HVariant& value)
{
    if (!m_bound || address >= kNoAddress) {
        return kZvLcFail;
    }
    const Resolved& a = m_addresses[address];
    // Writes address an element by channel alone, so the band gains, which need a third index, can
    // be read through this class but not written.
    const std::uint32_t idx[5] = {channelIndex, 0, 0, 0, 0};
    return m_mixing->setValue(value, "Mixing", a.ids, idx, a.depth, 0, true, 0, 0, nullptr);
}

std::uint32_t ZorvanMMSLinkControl::linkAddress(std::int32_t kind, std::uint32_t linkType)
{
    if (kind == ZorvanChInfo::kStIn && linkType == kLinkTypeDelay) {
        return kStInDelayLink;
    }
    if (kind == ZorvanChInfo::kMix && linkType == kLinkTypeGEQ) {
        return kMixGEQLink;
    }
    if (kind == ZorvanChInfo::kStereo && linkType == kLinkTypeGEQ) {
        return kStereoGEQLink;
    }
    if (kind == ZorvanChInfo::kMatrix && linkType == kLinkTypeDelay) {
        return kMatrixDelayLink;
    }
    return kNoAddress;
}

std::uint32_t ZorvanMMSLinkControl::relationAddress(std::int32_t kind)
{
    if (zvIsInput(kind)) {
        return kInputRelation;
    }
    if (kind == ZorvanChInfo::kMix) {
        return kMixRelation;
    }
    if (kind == ZorvanChInfo::kMatrix) {
        return kMatrixRelation;
    }
    return kNoAddress;
}

// The memory holds both input blocks in one array, the second behind the first. If the first block
// had 32 channels, channel 0 of kInput2 would be element 32. For other kinds the index is used as
// it is.
std::uint32_t ZorvanMMSLinkControl::memoryIndex(const ZorvanChInfo& channel)
{
    const std::int32_t index = channel.getIndex();
    if (channel.getKind() == ZorvanChInfo::kInput2) {
        return static_cast<std::uint32_t>(index + ZorvanChInfo::getInputChannelCount());
    }
    return static_cast<std::uint32_t>(index);
}

// Raises the notification before answering, so callers just return this result and must not notify
// a second time.
HResult ZorvanMMSLinkControl::denied()
{
    zvPermissions().notifyPermissionDenied();
    return kZvLcDenied;
}

bool ZorvanMMSLinkControl::isPaired(const ZorvanChInfo& channel)
{
    const std::int32_t kind = channel.getKind();
    const std::uint32_t rel = relationAddress(kind);
    // Kinds with a stored relation count as paired while it says left or right. A failed read
    // arrives here as a default-constructed value and is compared like any other.
    if (rel != kNoAddress) {
        const HVariant v = read(rel, memoryIndex(channel));
        return v == getLinkConstant(kLinkRelationLeft) || v == getLinkConstant(kLinkRelationRight);
    }
    if (kind == ZorvanChInfo::kDCA || kind == ZorvanChInfo::kMono) {
        return false;
    }
    // The remaining kinds in this range have no relation to look up and are treated as permanently
    // paired. The test depends on the order of the kind constants, so a kind added between kInput
    // and kMatrix is taken as paired too.
    return kind >= ZorvanChInfo::kInput && kind <= ZorvanChInfo::kMatrix;
}

HResult ZorvanMMSLinkControl::getPartnerChannel(const ZorvanChInfo& channel, ZorvanChInfo* partner)
{
    if (partner == nullptr) {
        return kZvLcFail;
    }
    // Reset before any lookup, so a caller never finds a stale partner after a failure.
    partner->reset();
    const std::int32_t kind = channel.getKind();
    const std::int32_t index = channel.getIndex();
    std::int32_t p = -1;
    if (zvIsInput(kind)) {
        // The stereo link pairs input channels by memory index, across the
        // boundary of the two blocks as well (the last channel of the first
        // block with the first of the second): the partner is named in the
        // block that holds its memory index.
        const std::int64_t mem = memoryIndex(channel);
        const HVariant v = read(kInputRelation, static_cast<std::uint32_t>(mem));
        // Signed and wider than the memory index, so that "no partner" and a step below the first
        // channel can both show as -1. With 32 channels in the first block, element 31 marked left
        // gives 32, which is channel 0 of the second block.
        std::int64_t pm = -1;
        if (v == getLinkConstant(kLinkRelationLeft)) {
            pm = mem + 1;
        } else if (v == getLinkConstant(kLinkRelationRight)) {
            pm = mem - 1;
        }
        const std::int64_t first = ZorvanChInfo::getInputChannelCount();
        const std::int64_t all = first + ZorvanChInfo::getInputChannel2Count();
        // Catches an unpaired channel as well as a relation that points past either end of the two
        // blocks.
        if (pm < 0 || pm >= all) {
            return kZvLcFail;
        }
        *partner = pm < first ? ZorvanChInfo(ZorvanChInfo::kInput, static_cast<std::int32_t>(pm))
                              : ZorvanChInfo(ZorvanChInfo::kInput2, static_cast<std::int32_t>(pm - first));
        return 0;
    } else if (kind == ZorvanChInfo::kStIn || kind == ZorvanChInfo::kFxRtn || kind == ZorvanChInfo::kGroup ||
               kind == ZorvanChInfo::kMix || kind == ZorvanChInfo::kStMix || kind == ZorvanChInfo::kStereo ||
               kind == ZorvanChInfo::kMatrix) {
        // Even and odd neighbours belong together: 4 gives 5, and 5 gives 4. This names the fixed
        // partner even for a mix or matrix that is not paired at present; callers who care ask
        // isPaired.
        p = (index & 1) != 0 ? index - 1 : index + 1;
    }
    if (p < 0) {
        return kZvLcFail;
    }
    *partner = ZorvanChInfo(kind, p);
    return 0;
}

bool ZorvanMMSLinkControl::isLinkOn(const ZorvanChInfo& channel, std::uint32_t linkType)
{
    const std::uint32_t a = linkAddress(channel.getKind(), linkType);
    return a != kNoAddress && isPaired(channel) && read(a, memoryIndex(channel)) == getLinkConstant(kLinkSwitchOn);
}

HResult ZorvanMMSLinkControl::setLinkOn(const ZorvanChInfo& channel, std::uint32_t linkType)
{
    if (!zvLcSwitchPermitted(channel, linkType)) {
        return denied();
    }
    const std::uint32_t a = linkAddress(channel.getKind(), linkType);
    // The address test comes first because isPaired alone would accept kinds that have no link of
    // this type.
    if (a == kNoAddress || !isPaired(channel)) {
        return kZvLcFail;
    }
    const HResult r = write(a, memoryIndex(channel), getLinkConstant(kLinkSwitchOn));
    return hlib_failed(r) ? r : 0;
}

HResult ZorvanMMSLinkControl::setLinkOff(const ZorvanChInfo& channel, std::uint32_t linkType)
{
    if (!zvLcSwitchPermitted(channel, linkType)) {
        return denied();
    }
    const std::uint32_t a = linkAddress(channel.getKind(), linkType);
    // Switching off a link that is already off is a failure, whereas setLinkOn writes again
    // without looking at the present state.
    if (a == kNoAddress || !isPaired(channel) || !isLinkOn(channel, linkType)) {
        return kZvLcFail;
    }
    const HResult r = write(a, memoryIndex(channel), getLinkConstant(kLinkSwitchOff));
    return hlib_failed(r) ? r : 0;
}

bool ZorvanMMSLinkControl::isPanLinkOn(const ZorvanChInfo& channel)
{
    const std::int32_t kind = channel.getKind();
    // Only mixes and stereo mixes have a pan link. The same choice is repeated in the two setters
    // below, so a further kind has to be entered in all three.
    const std::uint32_t a = kind == ZorvanChInfo::kMix     ? kMixPanLink
                            : kind == ZorvanChInfo::kStMix ? kStMixPanLink
                                                           : kNoAddress;
    return a != kNoAddress && isPaired(channel) && read(a, memoryIndex(channel)) == getLinkConstant(kLinkSwitchOn);
}

HResult ZorvanMMSLinkControl::setPanLinkOn(const ZorvanChInfo& channel)
{
    if (!zvPermissions().isFunctionPermitted(11, 0)) {
        return denied();
    }
    const std::int32_t kind = channel.getKind();
    const std::uint32_t a = kind == ZorvanChInfo::kMix     ? kMixPanLink
                            : kind == ZorvanChInfo::kStMix ? kStMixPanLink
                                                           : kNoAddress;
    if (a == kNoAddress || !isPaired(channel)) {
        return kZvLcFail;
    }
    const HResult r = write(a, memoryIndex(channel), getLinkConstant(kLinkSwitchOn));
    return hlib_failed(r) ? r : 0;
}

HResult ZorvanMMSLinkControl::setPanLinkOff(const ZorvanChInfo& channel)
{
    if (!zvPermissions().isFunctionPermitted(11, 0)) {
        return denied();
    }
    const std::int32_t kind = channel.getKind();
    const std::uint32_t a = kind == ZorvanChInfo::kMix     ? kMixPanLink
                            : kind == ZorvanChInfo::kStMix ? kStMixPanLink
                                                           : kNoAddress;
    if (a == kNoAddress || !isPaired(channel) || !isPanLinkOn(channel)) {
        return kZvLcFail;
    }
    const HResult r = write(a, memoryIndex(channel), getLinkConstant(kLinkSwitchOff));
    return hlib_failed(r) ? r : 0;
}

bool ZorvanMMSLinkControl::canPair(const ZorvanChInfo& channel)
{
    const std::int32_t kind = channel.getKind();
    if (zvIsInput(kind)) {
        return zvPermissions().isFunctionPermitted(5, 0);
    }
    if (kind == ZorvanChInfo::kMix || kind == ZorvanChInfo::kMatrix) {
        return zvPermissions().isFunctionPermitted(11, 0);
    }
    return false;
}

HResult ZorvanMMSLinkControl::unpair(const ZorvanChInfo& channel)
{
    if (!canPair(channel)) {
        return denied();
    }
    if (!isPaired(channel)) {
        return kZvLcFail;
    }
    const std::uint32_t rel = relationAddress(channel.getKind());
    ZorvanChInfo partner;
    // The partner is looked up before the first write. For inputs it is derived from this
    // channel's own relation, and once that is set to none the partner could no longer be found.
    const bool hasPartner = !hlib_failed(getPartnerChannel(channel, &partner));
    const HResult r = write(rel, memoryIndex(channel), getLinkConstant(kLinkRelationNone));
    if (hlib_failed(r)) {
        return r;
    }
    if (hasPartner) {
        // If this second write fails, the first one stays in effect and the caller gets the error.
        const HResult r2 = write(rel, memoryIndex(partner), getLinkConstant(kLinkRelationNone));
        if (hlib_failed(r2)) {
            return r2;
        }
    }
    return 0;
}

HResult ZorvanMMSLinkControl::pair(const ZorvanChInfo& a, const ZorvanChInfo& b)
{
    if (!canPair(a)) {
        return denied();
    }
    const std::int32_t kind = a.getKind();
    if (b.getKind() != kind || !a.isAvailable() || !b.isAvailable()) {
        return kZvLcFail;
    }
    const std::uint32_t ma = memoryIndex(a);
    const std::uint32_t mb = memoryIndex(b);
    std::uint32_t rel = kNoAddress;
    if (zvIsInput(kind)) {
        // Inputs may pair with either neighbour, so 3 with 4 is as valid as 2 with 3. The sums
        // avoid a subtraction that would wrap at element 0.
        if (!(ma + 1 == mb || mb + 1 == ma)) {
            return kZvLcFail;
        }
        rel = kInputRelation;
    } else if (kind == ZorvanChInfo::kMix || kind == ZorvanChInfo::kMatrix) {
        const std::int32_t ia = a.getIndex();
        // Buses have fixed pairs: 2 goes with 3 only, and 3 with 4 is refused.
        if (b.getIndex() != ((ia & 1) != 0 ? ia - 1 : ia + 1)) {
            return kZvLcFail;
        }
        rel = relationAddress(kind);
    } else {
        return kZvLcFail;
    }
    // Former partners are released first. If inputs 2 and 3 are a pair and 3 is now to join 4,
    // element 2 is set to none here, otherwise it would still claim 3. Failures of these writes do
    // not stop the new pairing.
    for (const ZorvanChInfo* c : {&a, &b}) {
        ZorvanChInfo old;
        if (!hlib_failed(getPartnerChannel(*c, &old)) && old.isValid() &&
            (!zvIsInput(kind) || isPaired(*c))) {
            (void)write(rel, memoryIndex(old), getLinkConstant(kLinkRelationNone));
        }
    }
    // Only the first channel's relation is written, with the side taken from the order in memory:
    // pairing 5 with 4 marks 5 as right, pairing 4 with 5 marks 4 as left.
    return write(rel, ma, getLinkConstant(ma >= mb ? kLinkRelationRight : kLinkRelationLeft));
}

HResult ZorvanMMSLinkControl::getAvailableGEQBandCount(const ZorvanChInfo& channel, std::int32_t* count)
{
    const std::int32_t kind = channel.getKind();
    const std::uint32_t a = kind == ZorvanChInfo::kMix      ? kMixGEQGain
                            : kind == ZorvanChInfo::kStereo ? kStereoGEQGain
                                                            : kNoAddress;
    // The bound flag is tested here because the array size is asked directly from the field,
    // without the check in read.
    if (a == kNoAddress || count == nullptr || !m_bound) {
        return kZvLcFail;
    }
    const Resolved& r = m_addresses[a];
    std::uint32_t bands = 0;
    // The band array is the third level of the address. A shorter address or a failed query leaves
    // zero bands, and the answer is then the full 12.
    if (r.depth >= 3 && hlib_failed(m_mixing->getArraySize(&bands, "Mixing", r.ids, 3))) {
        bands = 0;
    }
    std::int32_t away = 0;
    for (std::uint32_t band = 0; band < bands; ++band) {
        // Each band whose gain differs from the flat value uses up one of the 12. With 5 such
        // bands the answer is 7; with 14 it is held at 0.
        if (read(a, memoryIndex(channel), 0, band) != getLinkConstant(kLinkFlatGain)) {
            ++away;
        }
    }
    *count = bands == 0 ? 12 : (12 - away < 0 ? 0 : 12 - away);
    return 0;
}

}  // namespace ZORVAN
