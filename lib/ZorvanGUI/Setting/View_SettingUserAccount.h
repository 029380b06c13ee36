#pragma once

#include "UserAccountWidgets.h"
#include "View_AbstractSetting.h"

#include <QPoint>
#include <QTime>

#include <array>
#include <cstdint>

namespace UIWidgets {
class PATable;
}

// The console's user account screen (the account list, the selected
// account's name, password, comment and access permission with their edit
// controls) and its time screen (an analog clock of the local time). The
// editor registers neither; what exists are their handlers. The account
// screen's owner sets table (cells are Widget_UserAccountListCell, rows
// without an account carry -1) and currentAccount. The account screen never
// reads a password: it only opens the keyboard that edits it. Qt main thread
// only.
namespace ZORVAN {

class View_SettingUserAccount : public View_AbstractSetting {
    Q_OBJECT
public:
    // The rows of accounts 0..4 are rows 1..5 of the list.
    static constexpr int kFirstAccountRow = 1;
    static constexpr int kLastAccountRow = 5;

    View_SettingUserAccount(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingUserAccount() override;

    std::int32_t currentAccount = 0;
    UIWidgets::PATable* table = nullptr;

public Q_SLOTS:
    void paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void selectedCell(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void changeSelected();
    void releasedUserLevel(UIWidgets::PAButton* pButton);
    void releasedPassword(UIWidgets::PAButton* pButton);
    void releasedUserName(ZORVAN::Widget_StaticableLabel* pLabel);
    void releasedComment(ZORVAN::Widget_StaticableLabel* pLabel);

protected:
    // Shows the current account again (repaints the screen).
    virtual void refreshAccount();

private:
    void openEditor(const char* view, const char* editMode);
};

class View_SettingTime : public View_AbstractSetting {
    Q_OBJECT
public:
    struct Hand {
        double degrees;  // clockwise from twelve o'clock
        QPoint end;
    };
    // Hour, minute and second hands of a clock centred at centre.
    static std::array<Hand, 3> hands(int hour, int minute, int second, const QPoint& centre);

    View_SettingTime(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingTime() override;

public Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* pButton);
    void paintClock(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    // The local time the clock shows.
    virtual QTime localTime() const;
};

}  // namespace ZORVAN
