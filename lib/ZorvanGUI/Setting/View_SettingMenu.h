#pragma once

#include "View_AbstractSetting.h"

#include <QString>

#include <cstdint>

class QMouseEvent;
class QPaintEvent;

namespace UIWidgets {
class PAButton;
}

namespace ZORVAN {

// The setup menu ("View_SettingMenu", "LayerService", titled "SETUP"): the
// sixteen tiles of SettingMenuLooks. Releasing a tile opens its screen,
// posted, with "_LeftButton" = "View_SettingMenu"; the menu paints every
// tile itself (icon, its "_handled" form while touched, label, 0.2 opacity
// while disabled). "+48V Master" never switches itself: its release asks the
// user level for the phantom-power right and opens "View_ConfirmPhantomMaster",
// or raises "WMID_PERMISSION_DENIED". In the editor the tiles of
// SettingMenuLooks::editorDisabledNames() are disabled when the menu opens
// and "Time" never follows the current user. Qt main thread only.
class View_SettingMenu : public View_AbstractSetting {
    Q_OBJECT
public:
    // User-level function items: +48V Master, setting the time.
    static constexpr std::uint32_t kPhantomMasterFunction = 10;
    static constexpr std::uint32_t kTimeFunction = 17;
    // Where the tile's icon and label start.
    static constexpr int kIconTop = 10;

    View_SettingMenu(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingMenu() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    // Re-evaluates "Time" only; 0.
    HResult onRefresh() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;

    // Outside the editor "Time" is enabled exactly when the current user
    // may set the time; the editor leaves it as it is.
    void updateTimeButton();
    // The tile with the widget tag, or null.
    UIWidgets::PAButton* tile(std::int32_t tag) const;

public Q_SLOTS:
    void pressButton(UIWidgets::PAButton* button);
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void mousePhantomMaster(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& handled);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The per-user setup menu ("View_UserSettingMenu"): its nine tiles from
// SettingMenuLooks::userMenuTable() and its two handlers. No course of the
// editor registers it. Qt main thread only.
class View_UserSettingMenu : public View_AbstractUserSetting {
    Q_OBJECT
public:
    View_UserSettingMenu(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_UserSettingMenu() override;

    // The view a tile opens, with "_LeftButton" = "View_UserSettingMenu"
    // (empty for "Switch User"); empty for tags without one.
    static QString viewOfTag(std::int32_t tag);
    // The icon of a tile; empty for tags without one.
    static QString iconOfTag(std::int32_t tag);

public Q_SLOTS:
    // Opens the tile's view, posted; tag 7 also leaves no service tab
    // selected, tag 15 puts the GUI bridge's "RunMode" to 1 (when the thread
    // runs), tag 16 sends the diagnostic command "DIAG_START".
    void pressButton(UIWidgets::PAButton* button);
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
};

}  // namespace ZORVAN
