#pragma once

#include "ZorvanMMSPluginNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace MMSFUNC {
class FieldCollection;
}

// Creation of the parameter links other than the stereo links, for the plug-in
// manager's build: per linked field, the nodes that stand before and after
// that field's stereo-link node, in the order in which they see every change.
// Device-control thread, while the links are built.
namespace ZORVAN {

class ZorvanCueStack;
class ZorvanMMSLinkPlugin;
class ZorvanStLink;

enum class ZorvanLinkPlace : std::uint32_t {
    BeforeStereoLink,  // "Volatile": the cue stack; "Setup": the cue-mode node
    AfterStereoLink,   // "Mixing": the eight links after the stereo link; "Setup": the
                       // mute link; "Security": the user-account link
};

// What the build shares between the fields. The nodes go to `owner`.
struct ZorvanLinkBuildContext {
    MMSFUNC::FieldCollection* fields = nullptr;
    ZorvanMMSStLinkInfo* pairs = nullptr;
    ZorvanStLink* stereoLink = nullptr;  // observers are registered with it
    std::vector<std::unique_ptr<ZorvanMMSPluginNode>>* owner = nullptr;
    ZorvanCueStack* cueStack = nullptr;  // set when the "Volatile" nodes are made
};

// Creates the nodes of field `fieldIndex` (field list index) for the place,
// adds them to the plug-in in order and hands them to ctx.owner. 0, or
// 0x80000000 without plug-in, owner or field where the field needs one.
// Fields without such nodes answer 0.
HResult zorvanAddLinkNodes(ZorvanLinkBuildContext& ctx, std::uint32_t fieldIndex, ZorvanLinkPlace place,
                           ZorvanMMSLinkPlugin* plugin, MMS::IField* field);

// After the "Setup" plug-in's attachNodes: passes the cue mode to the cue
// stack and clears all cues. 0 or 0x80000000 (no cue stack, unreadable mode).
HResult zorvanStartCueLinks(const ZorvanLinkBuildContext& ctx);

// "Cue/Mode" of "Setup" (element indices 0); a signed 0x80000000 value when
// the field is missing or the read fails.
HResult zorvanReadCueMode(MMSFUNC::FieldCollection* fields, HVariant* out);
// The manager's refresh: tells the cue stack the mode again.
HResult zorvanNotifyCueMode(MMSFUNC::FieldCollection* fields, ZorvanCueStack* cueStack);
// The manager's resynchronisation: the cue stack rebuilds its records from memory.
HResult zorvanResynchronizeCues(MMSFUNC::FieldCollection* fields, ZorvanCueStack* cueStack);

}  // namespace ZORVAN
