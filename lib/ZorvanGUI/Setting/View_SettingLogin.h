#pragma once

#include "View_AbstractSetting.h"

#include <cstdint>

namespace UIWidgets {
class PAButton;
class PAWidget;
}

// The login screen, present as its slot handlers: the editor builds and
// registers no login screen. Its owner binds view parameter slot 0 to the
// current user account index and slot 1 to the current user's password,
// which is only ever asked whether it is empty (never drawn, logged or put
// into view arguments). Buttons by tag: 1 console lock, 2 user account, 4 +
// n the button of account n, whose first parameter is that account's
// password. Every opening and closing is posted. Qt main thread only.
namespace ZORVAN {

class View_SettingLogin : public View_AbstractSetting {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTagConsoleLock = 1;
    static constexpr std::uint32_t kTagUserAccount = 2;
    static constexpr std::uint32_t kTagFirstUser = 4;

    View_SettingLogin(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingLogin() override;

    // The current account index; 0x80000000 while slot 0 is unbound.
    std::int32_t currentAccount() const;
    // Whether the current user has a password (slot 1 holds a text).
    bool currentUserHasPassword() const;
    // Whether the widget's first parameter holds a text (the button's
    // account has a password).
    static bool hasPassword(const UIWidgets::PAWidget* widget, std::uint32_t slot);

    // Set while the screen serves the login at start-up.
    bool startUpLogin = false;

public Q_SLOTS:
    void onReleasedUserButton(UIWidgets::PAButton* pButton);
    void pressButton(UIWidgets::PAButton* pButton);
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void close(UIWidgets::PAButton* pButton);

private:
    void openAuthorization(std::int32_t account, std::int32_t mode);
};

}  // namespace ZORVAN
