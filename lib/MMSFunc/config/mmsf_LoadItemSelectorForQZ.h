#pragma once

#include "mmsf_LoadItemSelector.h"

#include <cstdint>

// The console's selection of a selective project load: 15 load items, none
// selected at construction. The selective loader gives each index its
// meaning: 0/1 scene bank A/B, 2/3 library bank A/B, 10 user-defined
// controls, 11 recall safe, 12 custom fader banks, 13 user accounts, 14 the
// whole project (opening a project file selects it alone); the rest are kept
// for the console's other load items. The load-filter setting keeps its
// switches below "/ConsoleStatus/GUI:0/View_SettingLoadFilter:0/On:0/"
// ("Scene:0", "Scene:1", "Library:0", "Library:1", "UserDefinedControl:0",
// "RecallSafe:0", "CustomFaderBank:0", "UserAccount:0").
//
// Used by one thread at a time, like its base.
namespace MMSFUNC {

class LoadItemSelectorForQZ : public LoadItemSelector {
public:
    static constexpr std::uint32_t kItemCount = 15;
    enum : std::uint32_t {
        kSceneBankA = 0,
        kSceneBankB = 1,
        kLibraryBankA = 2,
        kLibraryBankB = 3,
        kUserDefinedControls = 10,
        kRecallSafe = 11,
        kCustomFaderBanks = 12,
        kUserAccounts = 13,
        kWholeProject = 14,
    };

    // 15 items, all deselected; overrides set (the base's start).
    LoadItemSelectorForQZ();
    ~LoadItemSelectorForQZ() override = default;

    // Every item's flag to selected; 0 (also without a selection, which
    // only a failed allocation leaves).
    HResult setAll(bool selected);
};

}  // namespace MMSFUNC
