#pragma once

#include "View_AbstractIncoming.h"

#include <QRegExpValidator>

#include <cstdint>
#include <memory>

class QKeyEvent;
class QPaintEvent;

// "View_KeyboardAuthorization" of "LayerIncoming": the password of one user
// account ("_UserAccountIndex") before the console logs that user in
// ("_Mode" 0 start-up log-in, 1 log-in), locks (2, then "View_Lock") or
// unlocks (3). The typed password (at most eight letters and digits, masked,
// no edit pop-up) is compared by its digest with the account's stored one
// ("/Security/UserAccount:0/QZ:0/Account:<n>/Password:0"); in mode 3 an
// account above 1 also opens with the administrator's (account 0's)
// password. A wrong password shows "WMID_WRONG_PASSWORD" and keeps the text;
// an account without a password runs the action at once. OK, the keyboard's
// Enter or Return in the field run once per press. The typed text and the
// digests are never logged or shown. An account the memory does not hold,
// or a "_Mode" that is none of the four, keeps the keyboard from opening.
// The log-in and lock screens that open it are not part of the editor: it is
// opened by name. Qt main thread only.
namespace ZORVAN {

class Widget_LineEdit;
class Widget_SoftKeyboard;

class View_KeyboardAuthorization : public View_AbstractIncoming {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotUserName = 0;
    static constexpr std::uint32_t kSlotPassword = 1;
    static constexpr std::uint32_t kSlotCurrentUser = 2;
    static constexpr const char* kConsoleLockAddress = "/Volatile/ConsoleLock:0/Lock:0";
    static constexpr const char* kAdministratorPasswordAddress = "/Security/UserAccount:0/QZ:0/Account:0/Password:0";
    // What an opening's "_Mode" that is none of 0 to 3 becomes: refused.
    static constexpr std::uint32_t kNoMode = 0xffffffffu;
    static constexpr const char* kUnlockMessage = "Input user or administrator\npassword to unlock.";

    View_KeyboardAuthorization(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardAuthorization() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    HResult onCancel() override;
    // 0x80000000 (and "WMID_WRONG_PASSWORD") for a wrong password: the view
    // stays open with the text.
    HResult onDone() override;

    // Whether the typed text opens the account (mode 3: or the
    // administrator's password above account 1).
    bool checkPassword(const QString& typed);
    // The unlock message shows: mode 3 on an account above 1.
    bool showsUnlockMessage() const { return m_mode == 3 && m_accountIndex >= 2; }

    std::uint32_t accountIndex() const { return m_accountIndex; }
    std::uint32_t mode() const { return m_mode; }
    bool needsPassword() const { return m_needsPassword; }
    Widget_LineEdit* passwordEdit() const { return m_passwordEdit; }
    Widget_SoftKeyboard* keyboard() const { return m_keyboard; }
    // How many times the mode's action ran since the view was made.
    std::uint32_t actionCount() const { return m_actions; }

public Q_SLOTS:
    void softKeyEnter();
    void shiftStateChanged(bool on);
    void keyPressLineEdit(ZORVAN::Widget_LineEdit* lineEdit, QKeyEvent* event);
    void paintEventUserName(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintLabelMessage(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);

private:
    // The empty-password check: true (and the action done) when the account
    // has no stored password.
    bool runWithoutPassword();
    QString slotText(std::uint32_t slot) const;

    std::uint32_t m_accountIndex = 0;
    std::uint32_t m_mode = 0;
    bool m_needsPassword = true;
    bool m_opening = false;
    std::uint32_t m_actions = 0;
    Widget_LineEdit* m_passwordEdit = nullptr;
    Widget_SoftKeyboard* m_keyboard = nullptr;
    std::unique_ptr<QRegExpValidator> m_validator;
};

}  // namespace ZORVAN
