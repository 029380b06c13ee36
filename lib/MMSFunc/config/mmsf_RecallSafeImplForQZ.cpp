/*
 * Turns the console's recall safe settings into marks on the parameters they protect. attach comes
 * first: it binds the setting addresses and one live address per rule row. reset then clears the
 * masks, walks the setting types and their channels, and hands each safe one to markCategory as a
 * type, a category and a channel. markCategory picks the matching rows, puts the channel into a
 * copy of their addresses and marks these in the mask of the row's field. markInputPorts adds the
 * ports that belong to an input.
 */
#include "mmsf_RecallSafeImplForQZ.h"

#include "ZorvanAddressSupport.h"

#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_FieldCollection.h"

#include <cstring>

namespace MMSFUNC {

namespace {

// The same code stands for a second attach, a wrong data format and an address that cannot be
// marked, so callers cannot tell these apart.
constexpr HResult kRecallSafeFail = 0x80000000u;

// Setting paths of one channel type. A null path leaves its address unbound, and reset takes depth
// 0 as "no such setting".
struct RecallSafeSettingRow {
    // Must equal the row's position in the table, because the type is used as the index.
    std::uint32_t type;
    const char* safeOn;
    const char* target;
    const char* withSend;
};

// Types 0, 10 and 11 have no switch, so reset passes over them. Type 12 has no target and
// therefore marks category 0; type 13 goes straight to category 10.
const RecallSafeSettingRow kRecallSafeSettings[RecallSafeImplForQZ::kTypeCount] = {
    {0, nullptr, nullptr, nullptr},
    {1, "RecallSafe/QZ/InputChannel/SafeOn", "RecallSafe/QZ/InputChannel/Target", nullptr},
    {2, "RecallSafe/QZ/StInChannel/SafeOn", "RecallSafe/QZ/StInChannel/Target", nullptr},
    {3, "RecallSafe/QZ/FxRtnChannel/SafeOn", "RecallSafe/QZ/FxRtnChannel/Target", "RecallSafe/QZ/FxRtnChannel/WithSend"},
    {4, "RecallSafe/QZ/Group/SafeOn", "RecallSafe/QZ/Group/Target", nullptr},
    {5, "RecallSafe/QZ/Mix/SafeOn", "RecallSafe/QZ/Mix/Target", "RecallSafe/QZ/Mix/WithSend"},
    {6, "RecallSafe/QZ/StMix/SafeOn", "RecallSafe/QZ/StMix/Target", "RecallSafe/QZ/StMix/WithSend"},
    {7, "RecallSafe/QZ/Stereo/SafeOn", "RecallSafe/QZ/Stereo/Target", nullptr},
    {8, "RecallSafe/QZ/Mono/SafeOn", "RecallSafe/QZ/Mono/Target", "RecallSafe/QZ/Mono/WithSend"},
    {9, "RecallSafe/QZ/DCA/SafeOn", "RecallSafe/QZ/DCA/Target", nullptr},
    {10, nullptr, nullptr, nullptr},
    {11, nullptr, nullptr, nullptr},
    {12, "RecallSafe/QZ/OutputPort/Patch/SafeOn", nullptr, nullptr},
    {13, "HAControl/On", nullptr, nullptr},
    {14, "RecallSafe/QZ/Matrix/SafeOn", "RecallSafe/QZ/Matrix/Target", "RecallSafe/QZ/Matrix/WithSend"},
};

// Target bit -> category, in the order the categories are marked.
struct RecallSafeTargetBit {
    // Several bits may be set at once. For example 0x021 on input channel 4 gives categories 1 and
    // 6: the label of channel 4 and its sends to every bus.
    std::uint32_t bit;
    std::uint32_t category;
};
// Categories 0, 9 and 10 have no bit: 0 stands for an empty target, 9 comes from WithSend and 10
// from the head-amp switch. Bit 0x040 has no row and marks nothing.
const RecallSafeTargetBit kRecallSafeTargetBits[] = {
    {0x001, 1}, {0x002, 2}, {0x004, 3}, {0x008, 4}, {0x010, 5}, {0x020, 6}, {0x080, 8}, {0x100, 11}, {0x200, 12},
};

// Index modes applied to the channel index i: 1 level 0 = i; 2 level 0 =
// i / 2; 3 level 0 = i and level 1 all; 4 level 0 all and level 1 = i (i / 2
// for FX return channels); 5 level 1 = i.
struct RecallSafeRule {
    std::uint32_t type;
    std::uint32_t category;
    // Selects both the field the path is bound in and the mask that is marked, so it must stay
    // below kMaskCount.
    std::uint32_t field;
    const char* path;
    std::uint32_t mode;
};

// Every row that matches type and category applies. Category 0 covers the channel as a whole,
// category 9 what other channels send to it: for mix 5 that is element 5 of ToMix in all input,
// stereo input, FX return channels and groups.
const RecallSafeRule kRecallSafeRules[] = {
    // InputChannel
    {1, 0, 0, "InputChannel", 1},
    {1, 1, 0, "InputChannel/Label", 1},
    {1, 2, 0, "InputChannel/Input", 1},
    {1, 3, 0, "InputChannel/Patch", 1},
    {1, 5, 0, "InputChannel/PEQ", 1},
    {1, 5, 0, "InputChannel/Gate", 1},
    {1, 5, 0, "InputChannel/Comp", 1},
    {1, 5, 0, "InputChannel/AutoMixer", 1},
    {1, 6, 0, "InputChannel/ToMix/Level", 3},
    {1, 6, 0, "InputChannel/ToMix/On", 3},
    {1, 6, 0, "InputChannel/ToMix/Pre", 3},
    {1, 6, 0, "InputChannel/ToStMix/Level", 3},
    {1, 6, 0, "InputChannel/ToStMix/On", 3},
    {1, 6, 0, "InputChannel/ToStMix/Pre", 3},
    {1, 6, 0, "InputChannel/ToFX", 3},
    {1, 6, 0, "InputChannel/ToMono", 3},
    {1, 11, 0, "InputChannel/Fader/Level", 1},
    {1, 12, 0, "InputChannel/Fader/On", 1},
    // StInChannel
    {2, 0, 0, "StInChannel", 1},
    {2, 1, 0, "StInChannel/Label", 1},
    {2, 2, 0, "StInChannel/Input", 1},
    {2, 3, 0, "StInChannel/Patch", 1},
    {2, 5, 0, "StInChannel/PEQ", 1},
    {2, 5, 0, "StInChannel/Delay", 1},
    {2, 5, 0, "StInChannel/Leveler", 1},
    {2, 5, 0, "StInChannel/Ducker", 1},
    {2, 6, 0, "StInChannel/ToMix/Level", 3},
    {2, 6, 0, "StInChannel/ToMix/On", 3},
    {2, 6, 0, "StInChannel/ToMix/Pre", 3},
    {2, 6, 0, "StInChannel/ToStMix/Level", 3},
    {2, 6, 0, "StInChannel/ToStMix/On", 3},
    {2, 6, 0, "StInChannel/ToStMix/Pre", 3},
    {2, 6, 0, "StInChannel/ToFX", 3},
    {2, 6, 0, "StInChannel/ToMono", 3},
    {2, 11, 0, "StInChannel/Fader/Level", 1},
    {2, 12, 0, "StInChannel/Fader/On", 1},
    // FxRtnChannel
    {3, 9, 0, "InputChannel/ToFX", 4},
    {3, 9, 0, "StInChannel/ToFX", 4},
    {3, 9, 0, "Group/ToFX", 4},
    {3, 0, 0, "FxRtnChannel", 1},
    {3, 0, 2, "FX", 2},
    {3, 1, 0, "FxRtnChannel/Label", 1},
    {3, 4, 2, "FX", 2},
    {3, 5, 0, "FxRtnChannel/PEQ", 1},
    {3, 6, 0, "FxRtnChannel/ToMix/Level", 3},
    {3, 6, 0, "FxRtnChannel/ToMix/On", 3},
    {3, 6, 0, "FxRtnChannel/ToMix/Pre", 3},
    {3, 6, 0, "FxRtnChannel/ToStMix/Level", 3},
    {3, 6, 0, "FxRtnChannel/ToStMix/On", 3},
    {3, 6, 0, "FxRtnChannel/ToStMix/Pre", 3},
    {3, 6, 0, "FxRtnChannel/ToMono", 3},
    {3, 11, 0, "FxRtnChannel/Fader/Level", 1},
    {3, 12, 0, "FxRtnChannel/Fader/On", 1},
    // Group
    {4, 0, 0, "Group", 1},
    {4, 0, 2, "InsFX", 2},
    {4, 1, 0, "Group/Label", 1},
    {4, 4, 2, "InsFX", 2},
    {4, 5, 0, "Group/PEQ", 1},
    {4, 5, 0, "Group/Comp", 1},
    {4, 6, 0, "Group/ToMix", 3},
    {4, 6, 0, "Group/ToFX", 3},
    {4, 11, 0, "Group/Fader/Level", 1},
    {4, 12, 0, "Group/Fader/On", 1},
    // Mix
    {5, 9, 0, "InputChannel/ToMix", 4},
    {5, 9, 0, "StInChannel/ToMix", 4},
    {5, 9, 0, "FxRtnChannel/ToMix", 4},
    {5, 9, 0, "Group/ToMix", 4},
    {5, 0, 0, "Mix/Signal", 1},
    {5, 0, 0, "Mix/SendPoint", 1},
    {5, 0, 0, "Mix/Label", 1},
    {5, 0, 0, "Mix/PEQ", 1},
    {5, 0, 0, "Mix/GEQ", 1},
    {5, 0, 0, "Mix/Comp", 1},
    {5, 0, 0, "Mix/Fader", 1},
    {5, 0, 0, "Mix/Output", 1},
    {5, 1, 0, "Mix/Label", 1},
    {5, 4, 0, "Mix/GEQ", 1},
    {5, 5, 0, "Mix/PEQ", 1},
    {5, 5, 0, "Mix/Comp", 1},
    {5, 8, 0, "Mix/Output/Phase", 1},
    {5, 8, 0, "Mix/Output/Gain", 1},
    {5, 11, 0, "Mix/Fader/Level", 1},
    {5, 12, 0, "Mix/Fader/On", 1},
    // StMix
    {6, 9, 0, "InputChannel/ToStMix", 4},
    {6, 9, 0, "StInChannel/ToStMix", 4},
    {6, 9, 0, "FxRtnChannel/ToStMix", 4},
    {6, 0, 0, "StMix/Signal", 1},
    {6, 0, 0, "StMix/SendPoint", 1},
    {6, 0, 0, "StMix/Label", 1},
    {6, 0, 0, "StMix/PEQ", 1},
    {6, 0, 0, "StMix/Comp", 1},
    {6, 0, 0, "StMix/ToMono", 1},
    {6, 0, 0, "StMix/ToStereo", 1},
    {6, 0, 0, "StMix/Fader", 1},
    {6, 0, 0, "StMix/Output", 1},
    {6, 0, 2, "InsFX", 2},
    {6, 1, 0, "StMix/Label", 1},
    {6, 4, 2, "InsFX", 2},
    {6, 5, 0, "StMix/PEQ", 1},
    {6, 5, 0, "StMix/Comp", 1},
    {6, 8, 0, "StMix/Output/Phase", 1},
    {6, 8, 0, "StMix/Output/Gain", 1},
    {6, 11, 0, "StMix/Fader/Level", 1},
    {6, 12, 0, "StMix/Fader/On", 1},
    // Stereo
    {7, 0, 0, "Stereo/Label", 1},
    {7, 0, 0, "Stereo/PEQ", 1},
    {7, 0, 0, "Stereo/GEQ", 1},
    {7, 0, 0, "Stereo/Comp", 1},
    {7, 0, 0, "Stereo/Fader", 1},
    {7, 0, 0, "Stereo/Output", 1},
    {7, 1, 0, "Stereo/Label", 1},
    {7, 4, 0, "Stereo/GEQ", 1},
    {7, 5, 0, "Stereo/PEQ", 1},
    {7, 5, 0, "Stereo/Comp", 1},
    {7, 8, 0, "Stereo/Output/Phase", 1},
    {7, 8, 0, "Stereo/Output/Gain", 1},
    {7, 11, 0, "Stereo/Fader/Level", 1},
    {7, 12, 0, "Stereo/Fader/On", 1},
    // Mono
    {8, 9, 0, "InputChannel/ToMono", 4},
    {8, 9, 0, "StInChannel/ToMono", 4},
    {8, 9, 0, "FxRtnChannel/ToMono", 4},
    {8, 9, 0, "StMix/ToMono", 4},
    {8, 0, 0, "Mono/Label", 1},
    {8, 0, 0, "Mono/PEQ", 1},
    {8, 0, 0, "Mono/Comp", 1},
    {8, 0, 0, "Mono/Fader", 1},
    {8, 0, 0, "Mono/Output", 1},
    {8, 1, 0, "Mono/Label", 1},
    {8, 5, 0, "Mono/PEQ", 1},
    {8, 5, 0, "Mono/Comp", 1},
    {8, 8, 0, "Mono/Output", 1},
    {8, 11, 0, "Mono/Fader/LevelLinkWithSt", 1},
    {8, 11, 0, "Mono/Fader/Level", 1},
    {8, 11, 0, "Mono/Fader/LevelOffset", 1},
    {8, 12, 0, "Mono/Fader/On", 1},
    // DCA
    {9, 0, 0, "InputChannel/DCAGroup", 4},
    {9, 0, 0, "StInChannel/DCAGroup", 4},
    {9, 0, 0, "FxRtnChannel/DCAGroup", 4},
    {9, 0, 0, "DCA", 1},
    {9, 1, 0, "DCA/Label", 1},
    {9, 11, 0, "DCA/Fader/Level", 1},
    {9, 12, 0, "DCA/Fader/On", 1},
    // Output ports, slot head-amp control
    {12, 0, 1, "BuiltIn/OutputPort", 5},
    {13, 10, 1, "Slot/InputPort", 5},
    // Matrix
    {14, 9, 0, "Mix/ToMatrix", 4},
    {14, 9, 0, "StMix/ToMatrix", 4},
    {14, 9, 0, "Stereo/ToMatrix", 4},
    {14, 9, 0, "Mono/ToMatrix", 4},
    {14, 0, 0, "Matrix", 1},
    {14, 1, 0, "Matrix/Label", 1},
    {14, 5, 0, "Matrix/PEQ", 1},
    {14, 5, 0, "Matrix/Delay", 1},
    {14, 8, 0, "Matrix/Output/Phase", 1},
    {14, 8, 0, "Matrix/Output/Gain", 1},
    {14, 11, 0, "Matrix/Fader/Level", 1},
    {14, 12, 0, "Matrix/Fader/On", 1},
};

// Also sizes m_ruleAddresses, so that row i and address i belong together.
constexpr std::size_t kRecallSafeRuleCount = sizeof(kRecallSafeRules) / sizeof(kRecallSafeRules[0]);

// The expansion-slot port that patch select 2 gives a channel (type 1: slot
// d; type 2: stereo inputs 2 and 3 take slots 62 and 63); -1 for none.
std::int32_t recallSafeSlotPort(std::uint32_t type, std::uint32_t channel)
{
    // There is no upper limit here; markInputPorts compares the result with the highest slot port.
    if (type == 1) {
        return static_cast<std::int32_t>(channel);
    }
    if (type == 2 && (channel == 2 || channel == 3)) {
        // Channel 2 gives 60 + 2 = 62 and channel 3 gives 63.
        return static_cast<std::int32_t>(60 + channel);
    }
    return -1;
}

}  // namespace

RecallSafeImplForQZ::RecallSafeImplForQZ() = default;
RecallSafeImplForQZ::~RecallSafeImplForQZ() = default;

// Works once per object: the attached flag is set before the format check, so a second call fails
// even after a first one that failed there. The fields are kept by pointer and must stay alive as
// long as reset is used. A single path that cannot be bound does not fail the call.
HResult RecallSafeImplForQZ::attach(const FieldCollection* fields, std::int32_t, MMS::Field* settingsField)
{
    if (m_attached || fields == nullptr) {
        return kRecallSafeFail;
    }
    m_attached = true;
    m_fields = fields;
    m_settings = settingsField != nullptr ? settingsField : fields->getField(3);

    MMSAddress format;
    HVariant text;
    // The order matters: the text is compared only once it was read and is known not to be null,
    // which strcmp must not get. Another format ends here with m_resolved still false.
    if (hlib_failed(sceneBind(&format, m_settings, "RecallSafe/DataFormat")) ||
        hlib_failed(sceneReadValue(format, &text)) || text.toString() == nullptr ||
        std::strcmp(text.toString(), "QZ") != 0) {
        return kRecallSafeFail;
    }
    for (std::uint32_t type = 0; type < kTypeCount; ++type) {
        const RecallSafeSettingRow& row = kRecallSafeSettings[type];
        // A misplaced row would file its paths under another type, so it is left unbound.
        if (row.type != type) {
            (void)hlib_dbgbrk(sourceFile(), __LINE__);
            continue;
        }
        const char* const paths[3] = {row.safeOn, row.target, row.withSend};
        for (std::uint32_t k = 0; k < 3; ++k) {
            // Column k is what reset reads later: 0 the switch, 1 the target, 2 the send switch.
            if (paths[k] != nullptr) {
                (void)sceneBind(&m_settingAddresses[type][k], m_settings, paths[k]);
            }
        }
    }
    // Every row starts with an empty address, so a row skipped below makes markCategory report a
    // failure rather than mark something.
    m_ruleAddresses.assign(kRecallSafeRuleCount, MMSAddress());
    for (std::size_t i = 0; i < kRecallSafeRuleCount; ++i) {
        const RecallSafeRule& rule = kRecallSafeRules[i];
        if (rule.type >= kTypeCount || rule.field >= kMaskCount) {
            (void)hlib_dbgbrk(sourceFile(), __LINE__);
            continue;
        }
        (void)bindLive(&m_ruleAddresses[i], rule.field, rule.path);
    }
    (void)bindLive(&m_patchSelect[0], 0, "InputChannel/Patch/Select");
    (void)bindLive(&m_patchSelect[1], 0, "StInChannel/Patch/Select");
    (void)bindLive(&m_builtInPort, 1, "BuiltIn/InputPort");
    (void)bindLive(&m_slotPort, 1, "Slot/InputPort");
    (void)setupMasks(false);
    // Set last, when addresses and masks are in place, because reset marks nothing without it.
    m_resolved = true;
    return 0;
}

// Rebuilds the marks from the current settings. The old marks go first, so a channel no longer
// safe drops out. Results of markCategory are not passed on, so a channel this model has not does
// not stop the rest.
HResult RecallSafeImplForQZ::reset(std::int32_t)
{
    if (!m_attached) {
        return kRecallSafeFail;
    }
    clearMasks();
    // Attached but not resolved: the masks stay cleared, and that counts as success.
    if (!m_resolved) {
        return 0;
    }
    for (std::uint32_t type = 0; type < kTypeCount; ++type) {
        // These are copies, since the loop below moves their channel index.
        MMSAddress safeOn = m_settingAddresses[type][0];
        if (safeOn.depth() == 0) {
            continue;
        }
        MMSAddress target = m_settingAddresses[type][1];
        MMSAddress withSend = m_settingAddresses[type][2];
        // The channel level is the third; the head-amp switch of the slot
        // ports is one value for every port when it has no such level.
        const bool perChannel = safeOn.depth() > 2;
        // Other types without a channel level are read once, as index 0. Type 13 goes by the port
        // count instead: with 16 ports and a single switch, that switch is read 16 times and
        // decides for ports 0 to 15.
        const std::uint32_t count =
            type == 13 ? static_cast<std::uint32_t>(ZORVAN::ZorvanChInfo::getSlotInputPortCount())
                       : (perChannel ? sceneLevelSize(safeOn, 2) : 1u);
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto index = static_cast<std::int32_t>(i);
            if (perChannel) {
                (void)safeOn.setIndex(2, index);
            }
            // Tested apart from the switch, because a type may have no target or send setting.
            if (target.depth() > 2) {
                (void)target.setIndex(2, index);
            }
            if (withSend.depth() > 2) {
                (void)withSend.setIndex(2, index);
            }
            if (type == 13) {
                // This switch works the other way round from the rest: 0 marks the port.
                if (sceneReadInt(safeOn, 1) == 0) {
                    (void)markCategory(13, 10, i);
                    m_active = true;
                }
                continue;
            }
            if (sceneReadInt(safeOn, 0) == 0) {
                continue;
            }
            // A missing target counts as 0, which means the whole channel, not nothing.
            const auto bits = static_cast<std::uint32_t>(target.depth() > 0 ? sceneReadInt(target, 0) : 0);
            if (bits == 0) {
                (void)markCategory(type, 0, i);
            } else {
                // The bits add up: 0x300 marks categories 11 and 12, the fader's level and its on
                // switch.
                for (const RecallSafeTargetBit& entry : kRecallSafeTargetBits) {
                    if ((bits & entry.bit) != 0) {
                        (void)markCategory(type, entry.category, i);
                    }
                }
            }
            // Comes on top of the target: mix 5 with target 0x100 and this switch on marks its
            // fader level and the sends into it.
            if (withSend.depth() > 0 && sceneReadInt(withSend, 0) != 0) {
                (void)markCategory(type, 9, i);
            }
            // Set for each safe channel, whether or not its target led to a mark.
            m_active = true;
        }
    }
    return 0;
}

// A type and category without rows, such as type 1 with category 4, marks nothing and is no
// failure.
HResult RecallSafeImplForQZ::markCategory(std::uint32_t type, std::uint32_t category, std::uint32_t channel)
{
    HResult result = 0;
    const auto i = static_cast<std::int32_t>(channel);
    // The second limit keeps the loop from running before attach has filled the addresses.
    for (std::size_t row = 0; row < kRecallSafeRuleCount && row < m_ruleAddresses.size(); ++row) {
        const RecallSafeRule& rule = kRecallSafeRules[row];
        if (rule.type != type || rule.category != category) {
            continue;
        }
        // A copy, so that this channel's indices do not stay in the address kept for the next
        // call.
        MMSAddress address = m_ruleAddresses[row];
        if (address.depth() == 0) {
            result = kRecallSafeFail;
            continue;
        }
        HResult r = 0;
        switch (rule.mode) {
        case 0:
            break;
        case 1:
            r = address.setIndex(0, i);
            break;
        // Two neighbouring channels share one element: FX return channels 4 and 5 both give 2, so
        // either of them being safe marks FX 2.
        case 2:
            r = address.setIndex(0, i / 2);
            break;
        // Sends of one channel to every bus. A path without a second level is marked by the
        // channel alone.
        case 3:
            r = address.setIndex(0, i) | (address.depth() > 1 ? address.setIndex(1, MMSAddress::kAllElements) : 0);
            break;
        // Sends of every channel into one bus: for FX return channel 5, level 1 is 5 / 2 = 2. A
        // path without a second level must fail, as it would otherwise mark all channels whole.
        case 4:
            r = address.setIndex(0, MMSAddress::kAllElements) |
                (address.depth() > 1 ? address.setIndex(1, type == 3 ? i / 2 : i) : kRecallSafeFail);
            break;
        // The port number sits on level 1; level 0 stays as it was bound.
        case 5:
            r = address.depth() > 1 ? address.setIndex(1, i) : kRecallSafeFail;
            break;
        default:
            r = kRecallSafeFail;
            break;
        }
        // Levels below the rule's own take every element.
        const std::uint32_t fixedLevels = rule.mode == 3 || rule.mode == 4 || rule.mode == 5 ? 2u : 1u;
        // Starts at the first level the mode has not set. In mode 1, a three-level address for
        // channel 7 becomes 7, all, all.
        for (std::uint32_t level = fixedLevels; level < address.depth(); ++level) {
            (void)address.setIndex(level, MMSAddress::kAllElements);
        }
        if (hlib_failed(r)) {
            result = kRecallSafeFail;
            continue;
        }
        // An index beyond the level's elements (a channel that this model's
        // collection does not have) marks nothing.
        bool inRange = true;
        for (std::uint32_t level = 0; level < address.depth(); ++level) {
            const std::int32_t index = address.getIndices()[level];
            // kAllElements is a marker and not an element number, so it is left out of the
            // comparison.
            if (index != MMSAddress::kAllElements && index > address.getHighestIndex(level)) {
                inRange = false;
            }
        }
        result = inRange ? markAddress(rule.field, address, true) : kRecallSafeFail;
    }
    // Protecting the input, alone or with the whole channel, includes the ports behind it. They
    // are left out when the result above is a failure.
    if ((category == 0 || category == 2) && !hlib_failed(result)) {
        markInputPorts(type, channel);
    }
    // For this category the channel argument is a slot port number.
    if (category == 10 && m_slotPort.depth() > 1) {
        MMSAddress port = m_slotPort;
        (void)port.setIndex(0, 0);
        if (!hlib_failed(port.setIndex(1, i)) && i <= port.getHighestIndex(1)) {
            (void)markAddress(1, port, true);
        }
    }
    return result;
}

// Marks ports in field 1. The current patch selection is not consulted, so one channel can mark
// both its default built-in port and its slot port.
void RecallSafeImplForQZ::markInputPorts(std::uint32_t type, std::uint32_t channel)
{
    // markCategory calls this for every type, but only input and stereo input channels have ports
    // here.
    if (type != 1 && type != 2) {
        return;
    }
    ZorvanAddressSupport::InputPort port;
    // The channel list: the address support reads through a non-const list.
    if (!hlib_failed(ZorvanAddressSupport::getDefaultInputPort(const_cast<FieldCollection*>(m_fields), &port,
                                                               ZorvanAddressSupport::ChannelId(type, channel))) &&
        port.kind == 1 && m_builtInPort.depth() > 1) {
        MMSAddress address = m_builtInPort;
        (void)address.setIndex(0, 0);
        // The index must be accepted by the address and also lie within the port level; otherwise
        // the built-in port is not marked.
        if (!hlib_failed(address.setIndex(1, static_cast<std::int32_t>(port.index))) &&
            static_cast<std::int32_t>(port.index) <= address.getHighestIndex(1)) {
            (void)markAddress(1, address, true);
        }
    }
    // Kept signed so that -1 can mean "no slot port"; it must be tested before it serves as an
    // index.
    const std::int32_t slot = recallSafeSlotPort(type, channel);
    if (slot >= 0 && m_slotPort.depth() > 1) {
        MMSAddress address = m_slotPort;
        (void)address.setIndex(0, 0);
        // Input channel 5 marks slot port 5. A number beyond the collection's last slot port marks
        // nothing.
        if (!hlib_failed(address.setIndex(1, slot)) && slot <= address.getHighestIndex(1)) {
            (void)markAddress(1, address, true);
        }
    }
}

}  // namespace MMSFUNC
