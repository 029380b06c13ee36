/*
 * Paints the user icon, name and comment for the account buttons and account list rows, and ties
 * their children to one account. Each button or row keeps the account number given at construction
 * and puts it in place of "#ACCOUNT" whenever an address is expanded. The paint slots receive the
 * child widget to draw on, pick picture or text from the current state at each paint, and keep no
 * copy of either. A separate label reports a mouse release that ends inside it.
 */
#include "UserAccountWidgets.h"

#include "gui_Painting.h"

#include "IModelData.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

namespace ZORVAN {

namespace {

// No range check: 3 gives "Account:3", and a row without an account (-1) gives "Account:-1".
QString uawAccountMacro(std::int32_t account) { return QStringLiteral("Account:%1").arg(account); }

}  // namespace

Widget_UserAccountButton::Widget_UserAccountButton(QWidget* parent, std::int32_t account, std::int32_t icon)
    : UIWidgets::PAButton(parent), m_account(account), m_icon(icon)
{
}

QString Widget_UserAccountButton::iconPicture(std::int32_t icon, bool handled)
{
    // Numbers 0 and 1 share a picture, so the suffix runs one behind the number: 2 gives
    // "icon_user1", 4 gives "icon_user3".
    static const char* const kIcons[kIconCount] = {":/Setting/Login/icon_user", ":/Setting/Login/icon_user",
                                                    ":/Setting/Login/icon_user1", ":/Setting/Login/icon_user2",
                                                    ":/Setting/Login/icon_user3"};
    // Guards the array index; paintUserIcon takes the empty path as "draw nothing".
    if (icon < 0 || icon >= kIconCount) {
        return QString();
    }
    QString path = QLatin1String(kIcons[icon]);
    if (handled) {
        path += QStringLiteral("_handled");
    }
    return path;
}

QString Widget_UserAccountButton::commentText(const UIWidgets::PALabel& label)
{
    ModelFramework::IModelData* data = label.modelData(0);
    if (data == nullptr) {
        return QString();
    }
    const HVariant value = data->getValue();
    // A null text and an empty one both become an empty QString here, so both show as "---".
    const QString text = value.toString() != nullptr ? QString::fromUtf8(value.toString()) : QString();
    return text.isEmpty() ? QCoreApplication::translate("ZORVAN::Widget_UserAccountButton", "---") : text;
}

bool Widget_UserAccountButton::hasBoundText() const
{
    ModelFramework::IModelData* data = modelData(0);
    if (data == nullptr) {
        return false;
    }
    const HVariant value = data->getValue();
    const char* text = value.toString();
    return text != nullptr && text[0] != '\0';
}

bool Widget_UserAccountButton::expandAddress(QObject* origin, QString& address)
{
    // Replace the macro before calling the base class, which would otherwise receive the address
    // with "#ACCOUNT" still in it.
    address.replace(QLatin1String("#ACCOUNT"), uawAccountMacro(m_account));
    return UIWidgets::PAButton::expandAddress(origin, address);
}

void Widget_UserAccountButton::paintUserIcon(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    const QString icon = iconPicture(m_icon, isHandled());
    if (icon.isEmpty()) {
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), icon);
}

void Widget_UserAccountButton::paintUserComment(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    // Another kind of widget, or a label without bound data, is left alone and the flag keeps the
    // value it came with.
    auto* label = qobject_cast<UIWidgets::PALabel*>(&widget);
    if (label == nullptr || label->modelData(0) == nullptr) {
        return;
    }
    QPainter painter(label);
    (void)UIWidgets::drawText(painter, painter.viewport(), commentText(*label), label->fontId(), label->textColor(),
                              label->alignment());
}

Widget_UserAccountListCell::Widget_UserAccountListCell(QWidget* parent, std::int32_t account)
    : UIWidgets::PATableCell(parent), m_account(account)
{
}

QString Widget_UserAccountListCell::iconPicture() const
{
    static const char* const kIcons[Widget_UserAccountButton::kIconCount] = {
        "list_icon_user", "list_icon_user", "list_icon_user1", "list_icon_user2", "list_icon_user3"};
    // The account number itself serves as icon index here, unlike the button, which has a separate
    // icon number. A selected row of account 2 gives ":/Setting/UserAccount/list_icon_user1_sel".
    if (m_account < 0 || m_account >= Widget_UserAccountButton::kIconCount) {
        return QString();
    }
    QString path = QStringLiteral(":/Setting/UserAccount/") + QLatin1String(kIcons[m_account]);
    if (isSelected()) {
        path += QStringLiteral("_sel");
    }
    return path;
}

bool Widget_UserAccountListCell::expandAddress(QObject* origin, QString& address)
{
    address.replace(QLatin1String("#ACCOUNT"), uawAccountMacro(m_account));
    return UIWidgets::PATableCell::expandAddress(origin, address);
}

void Widget_UserAccountListCell::paintIconUser(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    const QString icon = iconPicture();
    if (icon.isEmpty()) {
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), icon);
}

void Widget_UserAccountListCell::paintUserName(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    if (auto* label = qobject_cast<UIWidgets::PALabel*>(&widget)) {
        const bool selected = isSelected();
        (void)label->setFontId(selected ? 11 : 10);
        (void)label->setTextColor(QColor(selected ? QStringLiteral("#FFFFFF") : QStringLiteral("#808080")));
    }
    // This slot only sets font and colour and draws no text itself, so it must not report the
    // painting as done.
    returnConsumed = false;
}

Widget_StaticableLabel::Widget_StaticableLabel(QWidget* parent) : UIWidgets::PALabel(parent)
{
    // Qt needs the pointer type registered before released can travel through a queued connection.
    registerStaticableLabelMetaType();
}

void Widget_StaticableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    UIWidgets::PALabel::mouseReleaseEvent(event);
    // Qt sends the release to the widget that took the press, even when the pointer has left it;
    // such a release emits nothing. The signal comes last, so no member is touched after the slots
    // have run.
    if (rect().contains(event->pos())) {
        Q_EMIT released(this);
    }
}

void registerStaticableLabelMetaType()
{
    // The static local makes the registration run on the first call only.
    static const int id = qRegisterMetaType<ZORVAN::Widget_StaticableLabel*>("ZORVAN::Widget_StaticableLabel*");
    (void)id;
}

}  // namespace ZORVAN
