#pragma once

#include "Service/FileItemCache.h"
#include "Service/FileItemCacheList.h"

#include "View_AbstractIncoming.h"
#include "ZorvanWidgetDescriptor.h"

#include "mmsf_LoadItemSelectorForQZ.h"

#include <cstdint>

namespace UIWidgets {
class PAButton;
}

// The console's screen for loading a project file with a filter: "All" or
// "Custom" and check boxes for the scene and library banks, setup items and
// user accounts, then "Load". The editor registers no such screen; what
// exists are its widget table, the table that ties each check box to a view
// parameter slot, a load item and a GUI status parameter, and the two
// handlers. Its owner sets fileRow (the project file to load) and
// loadButton, and binds the slots with bindCheckSlots(). Qt main thread
// only.
namespace ZORVAN {

class View_SettingLoadFilter : public View_AbstractIncoming {
    Q_OBJECT
public:
    struct CheckRow {
        std::int32_t tag;
        std::uint32_t viewSlot;
        std::uint32_t loadItem;  // 15: no item
        const char* address;
    };
    static constexpr int kCheckRowCount = 10;
    static constexpr std::int32_t kOverrideTag = 21;
    static constexpr std::int32_t kSelectModeTag = 22;

    View_SettingLoadFilter(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingLoadFilter() override;

    static const ZorvanWidgetDescriptor* widgetTable();
    static const CheckRow* checkRows();
    // Binds every row's address to its view slot; 0 when all bound.
    HResult bindCheckSlots();

    // True unless a check box other than the override box (and the mode) is on.
    bool nothingChecked() const;
    // True when slot 0 is not bound or holds 0 ("All").
    bool allSelected() const;
    // Writes each row's box state (0 or 1) to the row's view slot.
    void storeChecks();
    // Every item off, the overrides on; the boxes set their items (the
    // override box the overrides flag); item 14 = allSelected().
    void buildSelection(MMSFUNC::LoadItemSelectorForQZ& selection) const;

    FileItemCache fileRow;
    UIWidgets::PAButton* loadButton = nullptr;

public Q_SLOTS:
    void releaseButtonCheck(UIWidgets::PAButton* button);
    void releaseButtonLoad(UIWidgets::PAButton* button);

private:
    // The enabled button of the tag, or null.
    UIWidgets::PAButton* checkButton(std::int32_t tag) const;

    FileItemCacheList m_files;
};

}  // namespace ZORVAN
