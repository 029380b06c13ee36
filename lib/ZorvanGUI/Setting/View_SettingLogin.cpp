/*
 * Handles the buttons of the login screen: it switches the current user account, or sends the
 * operator to the password keyboard first. Slot 0 holds the current account index and slot 1 that
 * user's password, while an account button carries its own password in its own slot 0. A released
 * account button ends in one of three ways: the screen closes, "View_KeyboardAuthorization" opens,
 * or the account is written to slot 0 and the console lock released. The public startUpLogin flag
 * changes these paths, so it has to be set before a button is handled.
 */
#include "View_SettingLogin.h"

#include "ZorvanUserLevel.h"
#include "gui_GUISystem.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"

#include <QPainter>

namespace ZORVAN {

View_SettingLogin::View_SettingLogin(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingLogin"));
}

View_SettingLogin::~View_SettingLogin() = default;

// The unbound value is the smallest 32-bit integer. Account buttons yield 0 to 0x7FFFFFFF, so it
// never compares equal to one of them.
std::int32_t View_SettingLogin::currentAccount() const
{
    return modelData(0) != nullptr ? intValue(0) : static_cast<std::int32_t>(0x80000000u);
}

bool View_SettingLogin::hasPassword(const UIWidgets::PAWidget* widget, std::uint32_t slot)
{
    // Only the emptiness is looked at: the text itself is not copied out.
    HVariant v;
    // A null widget, an unbound slot and a failed read all answer false.
    if (widget == nullptr || widget->modelData(slot) == nullptr || hlib_failed(widget->value(v, slot))) {
        return false;
    }
    const char* text = v.toString();
    return text != nullptr && text[0] != '\0';
}

bool View_SettingLogin::currentUserHasPassword() const { return hasPassword(this, 1); }

// The callers pass mode 0 for the start-up login, 1 for switching to another account and 2 for the
// console lock.
void View_SettingLogin::openAuthorization(std::int32_t account, std::int32_t mode)
{
    QVariantMap args;
    args.insert(QStringLiteral("_UserAccountIndex"), account);
    args.insert(QStringLiteral("_Mode"), mode);
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardAuthorization"), args, true);
}

void View_SettingLogin::pressButton(UIWidgets::PAButton* pButton)
{
    // A null button becomes tag 0, which matches neither branch below.
    const std::uint32_t tag = pButton != nullptr ? pButton->tag() : 0;
    if (tag == kTagConsoleLock) {
        if (currentUserHasPassword()) {
            openAuthorization(currentAccount(), 2);
        } else {
            (void)guiSystem()->openView(QStringLiteral("View_Lock"), QVariantMap(), true);
        }
    } else if (tag == kTagUserAccount) {
        QVariantMap args;
        args.insert(QStringLiteral("_UserAccountIndex"), currentAccount());
        (void)guiSystem()->openView(QStringLiteral("View_SettingUserAccount"), args, true);
    }
}

void View_SettingLogin::onReleasedUserButton(UIWidgets::PAButton* pButton)
{
    // A tag below the first account's names no account.
    if (pButton == nullptr || pButton->tag() < kTagFirstUser || pButton->tag() - kTagFirstUser > 0x7FFFFFFFu) {
        return;
    }
    const auto account = static_cast<std::int32_t>(pButton->tag() - kTagFirstUser);
    // Choosing the account already in use just closes the screen. During the start-up login the
    // same choice goes on to the password check instead.
    if (account == currentAccount() && !startUpLogin) {
        (void)guiSystem()->closeView(QStringLiteral("LayerService"), QString(), true);
        return;
    }
    // With a password the account is not written here; the keyboard view receives its index and
    // the mode, and this screen stays open.
    if (hasPassword(pButton, 0)) {
        openAuthorization(account, startUpLogin ? 0 : 1);
        return;
    }
    ModelFramework::IModelData* current = modelData(0);
    if (current == nullptr) {
        return;
    }
    // An index past the accounts would be clamped onto another account.
    HResult err = 0;
    const HVariant maximum = current->getMaximum(&err);
    if (!hlib_failed(err) && maximum.isValid() && account > maximum.toInt()) {
        return;
    }
    (void)setValue(HVariant(account), 0);
    (void)ZorvanUserLevel::releaseConsoleLock();
    (void)guiSystem()->closeView(QStringLiteral("LayerService"), QString(), true);
}

// At start-up the screen does not close: it asks for the current account's authorization instead.
void View_SettingLogin::close(UIWidgets::PAButton* pButton)
{
    (void)pButton;
    if (startUpLogin) {
        openAuthorization(currentAccount(), 0);
        return;
    }
    (void)guiSystem()->closeView(viewInfo() != nullptr ? viewInfo()->layerName() : QString(), QString(), true);
}

void View_SettingLogin::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed)
{
    (void)event;
    (void)returnConsumed;
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    // Account buttons leave here unpainted; the handler draws just the two function buttons.
    if (button == nullptr || (button->tag() != kTagConsoleLock && button->tag() != kTagUserAccount)) {
        return;
    }
    QString icon = button->tag() == kTagConsoleLock ? QStringLiteral(":/Setting/Login/icon_consolelock")
                                                    : QStringLiteral(":/Setting/Login/icon_useraccount");
    if (button->isPressed()) {
        icon += QStringLiteral("_handled");
    }
    QPainter painter(button);
    if (!button->isEnabled()) {
        painter.setOpacity(0.2);
    }
    const QSize size = UIWidgets::pixmapSize(icon);
    (void)UIWidgets::drawPixmap(painter, QPoint((button->width() - size.width()) / 2, 0), icon);
    // The label takes the space below the icon with a gap of one pixel: under an icon 40 high it
    // starts at 41 and is the button's height minus 41 tall.
    const QRect text(0, size.height() + 1, button->width(), button->height() - size.height() - 1);
    (void)UIWidgets::drawText(painter, text, button->text(), 8, QColor(QStringLiteral("#b4b4b4")),
                              Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace ZORVAN
