#pragma once

#include "View_AbstractSetting.h"

#include "gui_PATable.h"

#include <QString>

#include <cstdint>

namespace UIWidgets {
class PALabel;
}

// The console's user level screen: the permissions of one user account,
// with a context menu that copies a whole user level into the copy buffer,
// pastes it into the account and applies one of three permission templates.
// The editor registers no such screen; what exists are its menu handlers,
// the menu refresh and three paint delegates. Its owner sets accountIndex
// and accountName. Qt main thread only.
namespace ZORVAN {

class View_SettingUserLevel : public View_AbstractSetting {
    Q_OBJECT
public:
    static constexpr int kMenuCopy = 0;
    static constexpr int kMenuPaste = 1;
    static constexpr int kMenuTemplate1 = 2;
    static constexpr int kAccountCount = 5;

    View_SettingUserLevel(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingUserLevel() override;

    // Copy and the three templates on; Paste only while the copy buffer
    // holds a user level and the account is 0..4; then the menu is shown
    // again. 0, or the menu refresh's failure.
    HResult refreshUserLevelMenu();

    // The picture of an account's icon (0..4); empty for another index.
    static QString accountIcon(std::int32_t account);
    // The account name as the label shows it: elided to the label's width
    // in its font with "..".
    QString shownName(const UIWidgets::PALabel& label) const;

    std::int32_t accountIndex = 0;
    QString accountName;

public Q_SLOTS:
    void paintContentsArea(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintUserIcon(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintUserName(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void menuCopy();
    void menuPaste();
    void menuTemp1();
    void menuTemp2();
    void menuTemp3();

private:
    void applyTemplate(std::int32_t templateIndex);
};

// A cell of the user level screen: a general-function permission or a
// channel's permissions, on its background picture. pressedCell carries
// the cell's button that was pressed (how it changes a permission is the
// screen's).
class Widget_UserLevelCell : public UIWidgets::PATableCell {
    Q_OBJECT
public:
    explicit Widget_UserLevelCell(QWidget* parent = nullptr, bool general = false);
    bool isGeneral() const { return m_general; }
    // The cell's background picture.
    QString basePicture() const;

Q_SIGNALS:
    void pressedCell(UIWidgets::PAButton* pButton);

public Q_SLOTS:
    void paintBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    bool m_general;
};

}  // namespace ZORVAN
