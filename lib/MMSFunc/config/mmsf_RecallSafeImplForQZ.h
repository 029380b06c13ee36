#pragma once

#include "mmsf_SceneFilterImplForQZ.h"

#include <cstdint>
#include <vector>

// The console's recall-safe rules: per channel, the whole channel or chosen
// parameter groups (the Target bits of the Setup field's "RecallSafe/QZ"
// settings) are protected from a scene recall. reset turns the settings into
// the three masks.
namespace MMSFUNC {

class RecallSafeImplForQZ final : public SceneFilterImplBaseForQZ {
public:
    static constexpr std::uint32_t kTypeCount = 15;

    RecallSafeImplForQZ();
    ~RecallSafeImplForQZ() override;

    // 0x80000000 when attached before, and when the settings field's
    // "RecallSafe/DataFormat" is not "QZ" (the implementation then counts as
    // attached but resolves nothing). settingsField null: field 3 (Setup).
    [[nodiscard]] HResult attach(const FieldCollection* fields, std::int32_t unused,
                                 MMS::Field* settingsField) override;
    [[nodiscard]] HResult reset(std::int32_t unused) override;

protected:
    [[nodiscard]] const char* sourceFile() const override { return "lib/MMSFunc/config/mmsf_RecallSafeImplForQZ"; }

private:
    [[nodiscard]] HResult markCategory(std::uint32_t type, std::uint32_t category, std::uint32_t channel);
    void markInputPorts(std::uint32_t type, std::uint32_t channel);

    bool m_attached = false;
    bool m_resolved = false;
    // [type][0 SafeOn, 1 Target, 2 WithSend]
    MMSAddress m_settingAddresses[kTypeCount][3];
    // One per row of the rule table, in table order.
    std::vector<MMSAddress> m_ruleAddresses;
    MMSAddress m_patchSelect[2];
    MMSAddress m_builtInPort;
    MMSAddress m_slotPort;
};

}  // namespace MMSFUNC
