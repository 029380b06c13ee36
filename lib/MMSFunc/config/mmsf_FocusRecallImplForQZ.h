#pragma once

#include "mmsf_SceneFilterImplForQZ.h"

#include <cstdint>

// The focus of a scene: the parameter groups its recall restores. The masks
// protect everything outside the focus ("Focus/QZ/Target" of the scene's own
// information field).
namespace MMSFUNC {

class FocusRecallImplForQZ final : public SceneFilterImplBaseForQZ {
public:
    // 0x80000000 without scene field, when attached before, or when the
    // scene's "Focus/DataFormat" is not "QZ" (debug break; nothing resolved).
    [[nodiscard]] HResult attach(const FieldCollection* fields, std::int32_t unused,
                                 MMS::Field* sceneField) override;
    [[nodiscard]] HResult reset(std::int32_t unused) override;

protected:
    [[nodiscard]] const char* sourceFile() const override { return "lib/MMSFunc/config/mmsf_FocusRecallImplForQZ"; }

private:
    enum LiveAddress : std::uint32_t {
        kInputChannel,
        kStInChannel,
        kFxRtnChannel,
        kGroup,
        kDCA,
        kMix,
        kStMix,
        kStereo,
        kMono,
        kFirstSend,
        kSendCount = 12,
        kFX = kFirstSend + kSendCount,
        kInsFX,
        kBuiltInInputPort,
        kBuiltInOutputPort,
        kSlotInputPort,
        kLiveCount
    };
    void mark(LiveAddress which, bool set);

    bool m_attached = false;
    bool m_resolved = false;
    MMSAddress m_target;
    MMSAddress m_withSend;
    MMSAddress m_live[kLiveCount];
    std::uint32_t m_liveField[kLiveCount] = {};
};

}  // namespace MMSFUNC
