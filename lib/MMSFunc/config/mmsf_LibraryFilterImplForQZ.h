#pragma once

#include "mmsf_SceneFilterImplForQZ.h"

#include <cstdint>

// The protection of a channel-library recall: what a library never carries
// over (sends, assignments, faders, the channel's library data) and the
// groups switched off in the library settings of the Setup field.
namespace MMSFUNC {

class LibraryFilterImplForQZ final : public SceneFilterImplBaseForQZ {
public:
    static constexpr std::uint32_t kSettingCount = 7;

    // 0x80000000 when attached before. settingsField null: field 3 (Setup).
    [[nodiscard]] HResult attach(const FieldCollection* fields, std::int32_t unused,
                                 MMS::Field* settingsField) override;
    [[nodiscard]] HResult reset(std::int32_t unused) override;

protected:
    [[nodiscard]] const char* sourceFile() const override { return "lib/MMSFunc/config/mmsf_LibraryFilterImplForQZ"; }

private:
    MMSAddress m_settingAddresses[kSettingCount];
};

// The console's scene rules for the generic scene functions: installs the
// makers of the recall-safe and library filters, of the scene items and of
// the scene-list rules. Called once at start-up (again: no effect).
void installSceneRulesForQZ();

}  // namespace MMSFUNC
