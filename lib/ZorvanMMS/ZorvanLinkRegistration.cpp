/*
 * Builds the link nodes that stand around a field's stereo link, then starts or refreshes the cue
 * stack from the stored cue mode. zvRegAdd shows a new node to the plug-in and then hands it to
 * the shared owner list, so the plug-in works with a raw pointer. The build context carries the
 * cue stack from field 6 to field 3, so field 6 has to be handled first for the cue-mode node to
 * get its observer. The cue functions at the end read the mode through the field list and pass it
 * to the cue stack.
 */
#include "ZorvanLinkRegistration.h"

#include "ZorvanLinkCue.h"
#include "ZorvanLinkDelayGEQ.h"
#include "ZorvanLinkMute.h"
#include "ZorvanLinkOneKnobComp.h"
#include "ZorvanLinkOneKnobEQ.h"
#include "ZorvanLinkPanSendPoint.h"
#include "ZorvanLinkStereoSub.h"
#include "ZorvanMMSLinkPlugin.h"
#include "ZorvanStLink.h"

#include "mmsf_FieldCollection.h"

#include "mms_Field.h"

#include <cstring>

namespace ZORVAN {

namespace {

template <typename T>
T* zvRegAdd(ZorvanLinkBuildContext& ctx, ZorvanMMSLinkPlugin* plugin, std::unique_ptr<T> node)
{
    // The pointer stays valid after the move below: moving a unique_ptr, also when the owner list
    // grows, leaves the node itself in place.
    T* raw = node.get();
    (void)plugin->addNode(raw);
    ctx.owner->push_back(std::move(node));
    return raw;
}

}  // namespace

HResult zorvanAddLinkNodes(ZorvanLinkBuildContext& ctx, std::uint32_t fieldIndex, ZorvanLinkPlace place,
                           ZorvanMMSLinkPlugin* plugin, MMS::IField* field)
{
    if (plugin == nullptr || ctx.owner == nullptr) {
        return kZvLinksFail;
    }
    const bool before = place == ZorvanLinkPlace::BeforeStereoLink;
    switch (fieldIndex) {
    case 0:  // "Mixing": after the stereo link, in this order.
        if (!before) {
            (void)zvRegAdd(ctx, plugin, std::make_unique<ZorvanGEQLink>());
            (void)zvRegAdd(ctx, plugin, std::make_unique<ZorvanPanLink>());
            (void)zvRegAdd(ctx, plugin, std::make_unique<ZorvanOneKnobEQ>());
            (void)zvRegAdd(ctx, plugin, std::make_unique<ZorvanOneKnobComp>());
            (void)zvRegAdd(ctx, plugin, std::make_unique<ZorvanStereoSubLink>(ctx.fields));
            (void)zvRegAdd(ctx, plugin, std::make_unique<ZorvanDelayLink>());
            (void)zvRegAdd(ctx, plugin, std::make_unique<ZorvanSendPointLink>(ctx.fields));
            (void)zvRegAdd(ctx, plugin, std::make_unique<ZorvanMuteLinkMixing>(ctx.fields));
        }
        return 0;
    case 6:  // "Volatile": the cue stack before the field's stereo link.
        if (before) {
            // The one case that uses `field`; the others accept null.
            if (field == nullptr) {
                return kZvLinksFail;
            }
            ctx.cueStack = zvRegAdd(ctx, plugin, std::make_unique<ZorvanCueStack>(field, ctx.pairs));
            // Without a stereo link the cue stack is still built, but it is not registered as an
            // observer here.
            if (ctx.stereoLink != nullptr) {
                (void)ctx.stereoLink->addObserver(ctx.cueStack);
            }
        }
        return 0;
    case 3:  // "Setup": the cue-mode node before, the mute link after the stereo link.
        if (before) {
            ZorvanCueMode* mode = zvRegAdd(ctx, plugin, std::make_unique<ZorvanCueMode>());
            if (ctx.cueStack != nullptr) {
                (void)mode->observers().addObserver(ctx.cueStack);
            }
        } else {
            (void)zvRegAdd(ctx, plugin, std::make_unique<ZorvanMuteLinkSetup>(ctx.fields));
        }
        return 0;
    case 5:  // "Security": the user-account link after the stereo link.
        if (!before) {
            (void)zvRegAdd(ctx, plugin, std::make_unique<ZorvanUserAccountLink>(ctx.fields));
        }
        return 0;
    default:
        return 0;
    }
}

HResult zorvanReadCueMode(MMSFUNC::FieldCollection* fields, HVariant* out)
{
    if (out == nullptr) {
        return kZvLinksFail;
    }
    MMS::Field* setup = fields != nullptr ? fields->getField(3) : nullptr;
    const std::uint32_t indices[MMS::MAX_LEVELS] = {};
    const char* path = "Cue/Mode";
    if (setup == nullptr ||
        hlib_failed(setup->getValueByPath(out, nullptr, "Setup", path, static_cast<std::uint32_t>(std::strlen(path)),
                                          indices, MMS::MAX_LEVELS, false, 0))) {
        *out = HVariant(static_cast<std::int32_t>(0x80000000u));
        return kZvLinksFail;
    }
    return 0;
}

HResult zorvanNotifyCueMode(MMSFUNC::FieldCollection* fields, ZorvanCueStack* cueStack)
{
    if (cueStack == nullptr) {
        return kZvLinksFail;
    }
    // A failed read still leaves a value in mode, the 0x80000000 marker, so the cue stack is told
    // about it and its answer decides the result.
    HVariant mode;
    (void)zorvanReadCueMode(fields, &mode);
    // 8 is the length of "Cue/Mode". The mask keeps just the failure bit: an answer of 3 becomes
    // 0, and 0x80000005 becomes 0x80000000.
    return cueStack->onNodeNotify(mode, "Cue/Mode", 8, nullptr) & kZvLinksFail;
}

HResult zorvanResynchronizeCues(MMSFUNC::FieldCollection* fields, ZorvanCueStack* cueStack)
{
    // A missing cue stack counts as success here, whereas zorvanNotifyCueMode reports a failure.
    if (cueStack == nullptr) {
        return 0;
    }
    HVariant mode;
    (void)zorvanReadCueMode(fields, &mode);
    return hlib_failed(cueStack->applyCueMode(mode)) ? kZvLinksFail : 0;
}

HResult zorvanStartCueLinks(const ZorvanLinkBuildContext& ctx)
{
    // This call also fails when there is no cue stack, so past the check below the pointer is not
    // null.
    const HResult r = zorvanNotifyCueMode(ctx.fields, ctx.cueStack);
    if (hlib_failed(r)) {
        return r;
    }
    (void)ctx.cueStack->clearAllCues();
    return 0;
}

}  // namespace ZORVAN
