/*
 * Translates between compact {type, index} channel references and ZorvanChInfo, and answers
 * questions about a channel's partner, group members and default input port. Validity rests on one
 * table of per-type counts, which the constructor, the setter and the validity test share. Partner
 * lookup converts a reference to ZorvanChInfo, asks the link control, and converts the answer
 * back. Group membership and patch selects are read from the "Mixing" field through one common
 * reader. Functions that fill an output reset it before checking the channel, so a failure leaves
 * it empty.
 */
#include "ZorvanAddressSupport.h"

#include "ZorvanMMSLinkControl.h"
#include "ZorvanProductInfo.h"
#include "mmsf_ChannelTypeNames.h"
#include "mmsf_FieldCollection.h"

#include "hlib_debug.h"
#include "mms_Field.h"

#include <cstring>

namespace MMSFUNC {
namespace ZorvanAddressSupport {

namespace {

using ZvKind = ZORVAN::ZorvanChInfo;

// Type 1 covers two kinds of input in one index range, so its count is a sum. An unknown type
// counts 0, which makes every index fail the bounds test.
std::uint32_t zvasTypeCount(std::uint32_t type)
{
    switch (type) {
    case 1:
        return static_cast<std::uint32_t>(ZvKind::getInputChannelCount() + ZvKind::getInputChannel2Count());
    case 2:
        return static_cast<std::uint32_t>(ZvKind::getStInChannelCount());
    case 3:
        return static_cast<std::uint32_t>(ZvKind::getFxRtnChannelCount());
    case 4:
        return static_cast<std::uint32_t>(ZvKind::getGroupCount());
    case 5:
        return static_cast<std::uint32_t>(ZvKind::getMixCount());
    case 6:
        return static_cast<std::uint32_t>(ZvKind::getStMixCount());
    case 7:
        return static_cast<std::uint32_t>(ZvKind::getStereoCount());
    case 8:
        return static_cast<std::uint32_t>(ZvKind::getMonoCount());
    case 9:
        return static_cast<std::uint32_t>(ZvKind::getDCACount());
    case 10:
        return static_cast<std::uint32_t>(ZvKind::getFxRtnChannelCount(true));
    case 11:
        return static_cast<std::uint32_t>(ZvKind::getStMixCount(true));
    case 12:
        return static_cast<std::uint32_t>(ZvKind::getOutputCount());
    case 13:
        return static_cast<std::uint32_t>(ZvKind::getSlotInputPortCount());
    case 14:
        return static_cast<std::uint32_t>(ZvKind::getMatrixCount());
    default:
        return 0;
    }
}

// Reads one integer of "Mixing" by path at [i0, i1].
bool zvasReadMixing(FieldCollection* fields, const char* path, std::uint32_t i0, std::uint32_t i1, std::int32_t* out)
{
    // Element 0 of the collection is the field searched. On failure *out keeps its old value, so
    // callers initialise it first.
    MMS::Field* mixing = fields != nullptr ? fields->getField(0) : nullptr;
    if (mixing == nullptr) {
        return false;
    }
    const std::uint32_t idx[5] = {i0, i1, 0, 0, 0};
    HVariant v;
    if (hlib_failed(mixing->getValueByPath(&v, nullptr, "Mixing", path, static_cast<std::uint32_t>(std::strlen(path)),
                                           idx, 5, false, 0))) {
        return false;
    }
    *out = v.toInt();
    return true;
}

}  // namespace

ChannelId::ChannelId(std::uint32_t type, std::uint32_t index)
{
    if (type != 0 && isValidType(type, index)) {
        m_type = type;
        m_index = index;
    }
}

HResult ChannelId::set(std::uint32_t type, std::uint32_t index)
{
    if (type == 0) {
        clear();
        return 0;
    }
    // Checked before either member is written, so a rejected pair leaves the former reference
    // intact.
    if (!isValidType(type, index)) {
        return 0x80000000u;
    }
    m_type = type;
    m_index = index;
    return 0;
}

bool ChannelId::isValidType(std::uint32_t type, std::uint32_t index)
{
    return type >= 1 && type <= 14 && index < zvasTypeCount(type);
}

const char* ChannelId::typeName(std::uint32_t type)
{
    if (type >= kChannelTypeCodeCount) {
        (void)H_DBGBRK();
        return nullptr;
    }
    return kChannelTypeShortNames[type];
}

ChannelId ChannelId::fromChInfo(const ZORVAN::ZorvanChInfo& info, HResult* result)
{
    ChannelId id;
    HResult r = 0;
    // An invalid or negative identity skips the switch with result 0, and an index beyond the
    // type's count is emptied by the constructor, also with result 0. Callers must therefore test
    // the returned id, not just the result.
    if (info.isValid() && info.getIndex() >= 0) {
        const auto index = static_cast<std::uint32_t>(info.getIndex());
        switch (info.getKind()) {
        case ZvKind::kInput:
            id = ChannelId(1, index);
            break;
        case ZvKind::kInput2:
            // Second-kind inputs follow the first kind: with 32 first-kind inputs, index 3 becomes
            // {1, 35}, and toChInfo() turns it back by subtracting 32.
            id = ChannelId(1, index + static_cast<std::uint32_t>(ZvKind::getInputChannelCount()));
            break;
        case ZvKind::kStIn:
            id = ChannelId(2, index);
            break;
        case ZvKind::kFxRtn:
            id = ChannelId(3, index);
            break;
        case ZvKind::kGroup:
            id = ChannelId(4, index);
            break;
        case ZvKind::kMix:
            id = ChannelId(5, index);
            break;
        case ZvKind::kStMix:
            id = ChannelId(6, index);
            break;
        case ZvKind::kStereo:
            id = ChannelId(7, index);
            break;
        case ZvKind::kMono:
            id = ChannelId(8, index);
            break;
        case ZvKind::kDCA:
            id = ChannelId(9, index);
            break;
        case ZvKind::kMatrix:
            id = ChannelId(14, index);
            break;
        default:
            r = 0x80000000u;
            break;
        }
    }
    if (result != nullptr) {
        *result = r;
    }
    return id;
}

ZORVAN::ZorvanChInfo ChannelId::toChInfo() const
{
    const auto index = static_cast<std::int32_t>(m_index);
    switch (m_type) {
    case 1: {
        const std::int32_t first = ZvKind::getInputChannelCount();
        return index < first ? ZvKind(ZvKind::kInput, index) : ZvKind(ZvKind::kInput2, index - first);
    }
    case 2:
        return ZvKind(ZvKind::kStIn, index);
    case 3:
        return ZvKind(ZvKind::kFxRtn, index);
    case 4:
        return ZvKind(ZvKind::kGroup, index);
    case 5:
        return ZvKind(ZvKind::kMix, index);
    case 6:
        return ZvKind(ZvKind::kStMix, index);
    case 7:
        return ZvKind(ZvKind::kStereo, index);
    case 8:
        return ZvKind(ZvKind::kMono, index);
    case 9:
        return ZvKind(ZvKind::kDCA, index);
    case 14:
        return ZvKind(ZvKind::kMatrix, index);
    // Types 10 to 13 have no single channel kind here, so they yield kNone just as the empty
    // reference does.
    default:
        return ZvKind(ZvKind::kNone, -1);
    }
}

HResult getPairPartner(FieldCollection* fields, ChannelId* partner, const ChannelId& channel)
{
    if (partner == nullptr) {
        return 0x80000000u;
    }
    // Clearing comes before channel is read, so partner and channel must be different objects.
    partner->clear();
    if (!channel.isValid()) {
        return 0x80000000u;
    }
    ZORVAN::ZorvanMMSLinkControl control;
    // A link control that cannot start counts as "no partner": the result is 0 and the partner
    // stays empty. Callers must look at the partner's type as well as the result.
    if (hlib_failed(control.init(fields))) {
        return 0;
    }
    const ZORVAN::ZorvanChInfo info = channel.toChInfo();
    ZORVAN::ZorvanChInfo other;
    if (control.isPaired(info) && !hlib_failed(control.getPartnerChannel(info, &other)) && other.isValid()) {
        const ChannelId id = ChannelId::fromChInfo(other);
        if (id.isValid()) {
            *partner = id;
        }
    }
    return 0;
}

HResult collectChannels(FieldCollection* fields, std::vector<ChannelId>* out, const ChannelId& channel)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    // channel must not refer to an element of *out, since this clear would destroy it before it is
    // read.
    out->clear();
    if (!channel.isValid()) {
        return 0x80000000u;
    }
    out->push_back(channel);
    ChannelId partner;
    if (!hlib_failed(getPairPartner(fields, &partner, channel)) && partner.getType() != 0) {
        out->push_back(partner);
    }
    // Only the requested group's inputs are gathered, not those of its partner group. The path
    // takes the input first and the group second, so group {4, 2} reads [i, 2] for each input. An
    // input whose value cannot be read is skipped without failing the call.
    if (channel.getType() == 4) {
        const std::uint32_t inputs = zvasTypeCount(1);
        for (std::uint32_t i = 0; i < inputs; ++i) {
            std::int32_t assigned = 0;
            if (zvasReadMixing(fields, "InputChannel/SubGroup/Assign", i, channel.getIndex(), &assigned) &&
                assigned != 0) {
                const ChannelId input(1, i);
                if (input.isValid()) {
                    out->push_back(input);
                }
            }
        }
    }
    return out->empty() ? 0x80000000u : 0;
}

// Result 0 with kind 0 means the channel has no default port for its select; 0x80000000 means a
// null port, an unsuitable channel or an unreadable select.
HResult getDefaultInputPort(FieldCollection* fields, InputPort* port, const ChannelId& channel)
{
    if (port == nullptr) {
        return 0x80000000u;
    }
    *port = InputPort{};
    if (!channel.isValid() || (channel.getType() != 1 && channel.getType() != 2)) {
        return 0x80000000u;
    }
    const std::uint32_t d = channel.getIndex();
    std::int32_t select = 0;
    if (!zvasReadMixing(fields, channel.getType() == 1 ? "InputChannel/Patch/Select" : "StInChannel/Patch/Select", d,
                        0, &select)) {
        return 0x80000000u;
    }
    const std::uint32_t model = ZORVAN::ZorvanProductInfo::getInstance().getModel(0);
    const bool small = model == ZORVAN::ZorvanProductInfo::kModelQZ2 || model == ZORVAN::ZorvanProductInfo::kModelQZRack;
    if (channel.getType() == 1) {
        if (d >= 40) {
            return 0;
        }
        if (select == 0) {
            // Channels past the first block wrap onto it: channel 30 gives {1, 6} with a step of
            // 24, and channel 35 gives {1, 3} with 32. One subtraction is enough because d is
            // below 40, and for the step of 16 indexes from 32 up are turned away first.
            const std::uint32_t step = model == ZORVAN::ZorvanProductInfo::kModelQZ4 ? 24 : small ? 16 : 32;
            if (small && d >= 32) {
                return 0;
            }
            *port = InputPort{1, d < step ? d : d - step};
        } else if (select == 1) {
            *port = InputPort{3, d < 32 ? d : d - 32};
        } else if (select == 2) {
            *port = InputPort{5, d};
        }
        return 0;
    }
    // Also keeps d within the two four-entry tables below.
    if (d >= 4) {
        return 0;
    }
    if (select == 0) {
        // The rack model folds four channels onto two ports, so index 3 gives {2, 1} there and {2,
        // 3} elsewhere.
        const std::uint32_t rack[4] = {0, 1, 0, 1};
        *port = InputPort{2, model == ZORVAN::ZorvanProductInfo::kModelQZRack ? rack[d] : d};
    } else if (select == 1) {
        // The last two entries continue kind 3 after indexes 0 to 31, which input channels use for
        // the same select. With select 2, channels 2 and 3 take {5, 62} and {5, 63}, while 0 and 1
        // keep the empty port.
        const InputPort table[4] = {{4, 0}, {4, 1}, {3, 32}, {3, 33}};
        *port = table[d];
    } else if (select == 2 && d >= 2) {
        *port = InputPort{5, 60 + d};
    }
    return 0;
}

}  // namespace ZorvanAddressSupport
}  // namespace MMSFUNC
