#pragma once

#include "mmsf_SceneList.h"

#include <cstdint>
#include <string>
#include <vector>

// The console's scene-list rules: banks A and B ("BankA" is bank 0), the
// bank's summary in the "SceneList" and "SceneStatus" fields (collection
// "Bank": level 0 the bank, level 1 the scene number), and item names "A05".
namespace MMSFUNC {

class SceneListImplForQZ final : public ISceneListImpl {
public:
    [[nodiscard]] HResult getBankIndex(std::int32_t* out, const char* folderName) override;
    HResult bindFileNameAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindDataTypeAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindProtectAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindTitleAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindCommentAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindYearAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindMonthAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindDayAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindHourAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindMinuteAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindSecondAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list) override;
    HResult bindFadingAddresses(std::int32_t bank, const FieldCollection* list) override;
    // Every decimal digit after the bank letter ("A100" is 100, never an
    // alias of scene 10); "A" gives 0; 0x80000000 for an empty name or a
    // number that does not fit.
    [[nodiscard]] std::uint32_t getItemNumber(const std::string& itemName) override;
    std::string* makeItemName(std::string* out, std::int32_t number, std::int32_t bank) override;
    HResult updateFading(std::uint32_t count, const std::vector<SceneItem*>& items) override;

    [[nodiscard]] const MMSAddress& fadeOnAddress() const { return m_fadeOn; }
    [[nodiscard]] const MMSAddress& fadeTimeAddress() const { return m_fadeTime; }

private:
    MMSAddress m_fadeOn;
    MMSAddress m_fadeTime;
};

}  // namespace MMSFUNC
