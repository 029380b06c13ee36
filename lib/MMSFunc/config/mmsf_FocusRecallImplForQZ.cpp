/*
 * Turns the bit set in "Focus/QZ/Target" into protection masks. attach checks the data format and
 * binds the addresses once; reset reads the current target and rebuilds the masks, so it has to
 * run again after the target changes. reset starts from everything selected and releases the
 * groups whose bits are set, which leaves the rest protected. The two methods share m_live and
 * m_liveField, both indexed by LiveAddress.
 */
#include "mmsf_FocusRecallImplForQZ.h"

#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mms_Field.h"

#include <cstring>

namespace MMSFUNC {

namespace {

constexpr HResult kFocusFail = 0x80000000u;

// The field number goes to bindLive and, through m_liveField, to markAddress, so a path is marked
// in the same field it was bound in.
struct FocusLiveRow {
    std::uint32_t field;
    const char* path;
};

// In the order of FocusRecallImplForQZ::LiveAddress.
const FocusLiveRow kFocusLiveRows[] = {
    {0, "InputChannel"},
    {0, "StInChannel"},
    {0, "FxRtnChannel"},
    {0, "Group"},
    {0, "DCA"},
    {0, "Mix"},
    {0, "StMix"},
    {0, "Stereo"},
    {0, "Mono"},
    {0, "InputChannel/ToMix"},
    {0, "StInChannel/ToMix"},
    {0, "FxRtnChannel/ToMix"},
    {0, "Group/ToMix"},
    {0, "DCA/ToMix"},
    {0, "InputChannel/ToStMix"},
    {0, "StInChannel/ToStMix"},
    {0, "FxRtnChannel/ToStMix"},
    {0, "DCA/ToStMix"},
    {0, "InputChannel/ToFX"},
    {0, "Group/ToFX"},
    {0, "InputChannel/ToMono"},
    {2, "FX"},
    {2, "InsFX"},
    {1, "BuiltIn/InputPort"},
    {1, "BuiltIn/OutputPort"},
    {1, "Slot/InputPort"},
};

}  // namespace

HResult FocusRecallImplForQZ::attach(const FieldCollection* fields, std::int32_t, MMS::Field* sceneField)
{
    if (sceneField == nullptr || m_attached || fields == nullptr) {
        return kFocusFail;
    }
    // Set before the format check: a failed attach uses up the object too, and a second call is
    // refused.
    m_attached = true;
    m_fields = fields;
    m_settings = sceneField;

    MMSAddress format;
    HVariant text;
    if (hlib_failed(sceneBind(&format, m_settings, "Focus/DataFormat")) ||
        hlib_failed(sceneReadValue(format, &text)) || text.toString() == nullptr ||
        std::strcmp(text.toString(), "QZ") != 0) {
        (void)hlib_dbgbrk(sourceFile(), __LINE__);
        return kFocusFail;
    }
    (void)sceneBind(&m_target, m_settings, "Focus/QZ/Target");
    (void)sceneBind(&m_withSend, m_settings, "Focus/QZ/WithSend");
    static_assert(sizeof(kFocusLiveRows) / sizeof(kFocusLiveRows[0]) == kLiveCount, "one row per live address");
    // A row that does not bind is passed over and the loop goes on, so one unknown path does not
    // cost the other groups.
    for (std::uint32_t i = 0; i < kLiveCount; ++i) {
        m_liveField[i] = kFocusLiveRows[i].field;
        if (!hlib_failed(bindLive(&m_live[i], kFocusLiveRows[i].field, kFocusLiveRows[i].path))) {
            // Sends: every element of levels 0 and 1; the others: every
            // element of their collection's level (and of the levels above).
            sceneSetAllLevels(&m_live[i]);
        }
    }
    (void)setupMasks(true);
    // From here on reset reads the target; before this it only clears the masks.
    m_resolved = true;
    return 0;
}

void FocusRecallImplForQZ::mark(LiveAddress which, bool set)
{
    (void)markAddress(m_liveField[which], m_live[which], set);
}

HResult FocusRecallImplForQZ::reset(std::int32_t)
{
    if (!m_attached) {
        return kFocusFail;
    }
    // Attached but refused for its format: no focus applies, so nothing is protected and the call
    // still succeeds.
    if (!m_resolved) {
        clearMasks();
        return 0;
    }
    // Example: 0x21 releases FX and InsFX (bit 0x1) and Mix, StMix, Stereo and Mono (bit 0x20);
    // all else stays marked. An unreadable target counts as 0, which means no focus at all, not an
    // empty one.
    const auto target = static_cast<std::uint32_t>(sceneReadInt(m_target, 0));
    if (target == 0) {
        clearMasks();
        return 0;
    }
    for (AbstractFilter& mask : m_masks) {
        (void)mask.selectAll();
    }
    m_active = true;
    const bool inputs = (target & 0x2u) != 0;
    const bool patch = (target & 0x4u) != 0;
    if ((target & 0x1u) != 0) {
        mark(kFX, false);
        mark(kInsFX, false);
    }
    if (inputs) {
        mark(kInputChannel, false);
        mark(kStInChannel, false);
        mark(kFxRtnChannel, false);
        mark(kBuiltInInputPort, false);
        mark(kSlotInputPort, false);
    }
    if (patch) {
        mark(kInputChannel, false);
        mark(kStInChannel, false);
    }
    // Example: 0x10 alone ends with only Group and DCA released, as the other three are put back.
    // With 0x14 the FX returns are put back, but input and stereo-input channels stay released.
    if ((target & 0x10u) != 0) {
        mark(kInputChannel, false);
        mark(kStInChannel, false);
        mark(kFxRtnChannel, false);
        mark(kGroup, false);
        mark(kDCA, false);
        // Put back only what neither the inputs bit nor the patch bit
        // released: FX returns belong to the inputs bit alone, input and
        // stereo-input channels to either bit.
        if (!inputs) {
            mark(kFxRtnChannel, true);
        }
        if (!inputs && !patch) {
            mark(kInputChannel, true);
            mark(kStInChannel, true);
        }
    }
    if ((target & 0x20u) != 0) {
        mark(kMix, false);
        mark(kStMix, false);
        mark(kStereo, false);
        mark(kMono, false);
    }
    if ((target & 0x8u) != 0) {
        mark(kBuiltInOutputPort, false);
    }
    // The sends are the rows 9 to 20 of the table, between kMono and kFX. Inserting a row there
    // shifts this range, so table and enum have to change together.
    if ((target & 0x80000000u) != 0) {
        for (std::uint32_t i = kFirstSend; i < kFirstSend + kSendCount; ++i) {
            mark(static_cast<LiveAddress>(i), false);
        }
    }
    return 0;
}

}  // namespace MMSFUNC
