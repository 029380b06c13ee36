/*
 * Drives a network screen whose buttons are recognised by tag and whose settings come through an
 * exchangeable INetworkSettingsAccess. The DHCP flag is cached in m_isDHCP by the constructor and
 * refresh(); painting and unlocking use that copy, so a change of settings shows only after
 * refresh(). Address texts are not cached but read again for each paint and each keyboard opening.
 * The two mode buttons go through confirmStateChange(), the tagged function buttons through
 * releaseButton(), which locks them for a moment afterwards. Both check the user's permission
 * before they act.
 */
#include "View_SettingNetwork.h"

#include "ZorvanNetworkSettings.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "gui_GUISystem.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace ZORVAN {

namespace {

// The network settings of the interface the product information names.
class SnwProductNetworkSettings : public INetworkSettingsAccess {
public:
    // The three texts are written even when the read fails, so a caller has to look at the result
    // before using them.
    HResult readSettings(bool& isDHCP, QString& address, QString& mask, QString& gateway) override
    {
        OSSUPPORT::IPAddress a;
        OSSUPPORT::IPAddress m;
        OSSUPPORT::IPAddress g;
        // Held in a local so that the pointer from c_str() stays valid for the whole getSettings()
        // call.
        const std::string port = ZorvanProductInfo::getInstance().getEtherPort();
        const HResult result =
            ZorvanNetworkSettings::getInstance().getSettings(port.c_str(), nullptr, &isDHCP, &a, &m, &g);
        address = QString::fromStdString(a.toString());
        mask = QString::fromStdString(m.toString());
        gateway = QString::fromStdString(g.toString());
        return result;
    }
    HResult setDHCP() override
    {
        return ZorvanNetworkSettings::getInstance().configNetwork(
            ZorvanProductInfo::getInstance().getEtherPort().c_str());
    }
    // A request is handed to the "Sync" thread at once or refused at once:
    // none stays pending here.
    bool isBusy() override { return false; }
};

// Built on first use and kept until the program ends, so the reference settings() hands out does
// not dangle.
SnwProductNetworkSettings& snwProductSettings()
{
    static SnwProductNetworkSettings settings;
    return settings;
}

// Relies on the address, mask and gateway tags being consecutive, 0x8002 to 0x8004.
// releaseButton() relies on the same order for its index.
bool snwIsAddressTag(std::uint32_t tag)
{
    return tag >= View_SettingNetwork::kTagIPAddress && tag <= View_SettingNetwork::kTagGateway;
}

}  // namespace

// Only the flag is fetched here, because the owner has not set the button pointers yet. A failed
// read counts as DHCP off.
View_SettingNetwork::View_SettingNetwork(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingNetwork"));
    bool dhcp = false;
    QString a;
    QString m;
    QString g;
    m_isDHCP = !hlib_failed(settings().readSettings(dhcp, a, m, g)) && dhcp;
}

View_SettingNetwork::~View_SettingNetwork() = default;

// The object must outlive its use here, as only the pointer is kept. The refresh brings the cached
// flag in line with the new source at once.
void View_SettingNetwork::setNetworkSettings(INetworkSettingsAccess* settings)
{
    m_settings = settings;
    refresh();
}

INetworkSettingsAccess& View_SettingNetwork::settings()
{
    return m_settings != nullptr ? *m_settings : snwProductSettings();
}

// Any of the three owner-set widgets may be missing and is then skipped. The mode buttons get
// opposite states from one flag, and both are disabled while a request is pending.
void View_SettingNetwork::refresh()
{
    bool dhcp = false;
    QString a;
    QString m;
    QString g;
    m_isDHCP = !hlib_failed(settings().readSettings(dhcp, a, m, g)) && dhcp;
    const bool busy = settings().isBusy();
    if (fixedAddressButton != nullptr) {
        (void)fixedAddressButton->setState(m_isDHCP ? 0 : 1, false);
        fixedAddressButton->setEnabled(!busy);
        fixedAddressButton->update();
    }
    if (dhcpButton != nullptr) {
        (void)dhcpButton->setState(m_isDHCP ? 1 : 0, false);
        dhcpButton->setEnabled(!busy);
        dhcpButton->update();
    }
    // Address boxes can be pressed only with a fixed address; buttons with other tags keep their
    // state.
    for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>()) {
        if (snwIsAddressTag(b->tag())) {
            b->setClickable(!m_isDHCP);
            b->update();
        }
    }
    if (dhcpOnlyWidget != nullptr) {
        dhcpOnlyWidget->setVisible(m_isDHCP);
    }
}

void View_SettingNetwork::releaseButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    ZorvanUserLevelFacade userLevel;
    if (!userLevel.isFunctionPermitted(13, 0)) {
        (void)userLevel.notifyPermissionDenied();
        return;
    }
    // Tags outside 0x8000 to 0x8007 end here without a lock. 0x8000 and 0x8001 pass the test and
    // open nothing, but still lock.
    const std::uint32_t tag = pButton->tag();
    if (tag < kTagFunction || tag > kTagRequestDHCP) {
        return;
    }
    if (snwIsAddressTag(tag)) {
        // The tag difference is the field index: the subnet mask gives 0x8003 - 0x8002 = 1.
        openNetworkKeyboard(static_cast<int>(tag - kTagIPAddress), false);
    } else if (tag == kTagUnitName) {
        (void)guiSystem()->openView(QStringLiteral("View_KeyboardUnitname"), QVariantMap(), true);
    } else if (tag == kTagPIN) {
        (void)guiSystem()->openView(QStringLiteral("View_KeyboardPIN"), QVariantMap(), true);
    } else if (tag == kTagRequestDHCP) {
        (void)settings().setDHCP();
        refresh();
    }
    // Has to follow refresh(), which makes the address boxes clickable again when DHCP is off and
    // would undo the lock.
    lockButtons();
}

// A button that is already on is left alone. Otherwise returnConsumed becomes false both when
// permission is missing and when another view takes over the change.
void View_SettingNetwork::confirmStateChange(UIWidgets::PAButton* pButton, bool& returnConsumed)
{
    if (pButton == nullptr || pButton->isOn()) {
        return;
    }
    ZorvanUserLevelFacade userLevel;
    if (!userLevel.isFunctionPermitted(13, 0)) {
        (void)userLevel.notifyPermissionDenied();
        returnConsumed = false;
        return;
    }
    if (pButton == dhcpButton) {
        QVariantMap args;
        args.insert(QStringLiteral("_ConfirmMode"), QStringLiteral("ChangeDHCP"));
        args.insert(QStringLiteral("_ViewName"), objectName());
        (void)guiSystem()->openView(QStringLiteral("View_ConfirmNetwork"), args, true);
        returnConsumed = false;
    } else if (pButton == fixedAddressButton) {
        // Starts at the first field with the default constants, not with the settings now in
        // force.
        openNetworkKeyboard(0, true);
        returnConsumed = false;
    }
}

void View_SettingNetwork::openNetworkKeyboard(int index, bool defaults)
{
    QString address = QLatin1String(kDefaultIPAddress);
    QString mask = QLatin1String(kDefaultSubnetMask);
    QString gateway = QLatin1String(kDefaultGateway);
    // The read goes into separate locals, so a failure leaves the defaults whole.
    if (!defaults) {
        bool dhcp = false;
        QString a;
        QString m;
        QString g;
        if (!hlib_failed(settings().readSettings(dhcp, a, m, g))) {
            address = a;
            mask = m;
            gateway = g;
        }
    }
    QVariantMap args;
    args.insert(QStringLiteral("_ParameterIndex"), index);
    args.insert(QStringLiteral("_ViewName"), objectName());
    args.insert(QStringLiteral("_IPAddress"), address);
    args.insert(QStringLiteral("_SubnetMask"), mask);
    args.insert(QStringLiteral("_GatewayAddress"), gateway);
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardNetwork"), args, true);
}

void View_SettingNetwork::lockButtons()
{
    for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>()) {
        if ((b->tag() & kTagFunction) != 0) {
            b->setClickable(false);
        }
    }
    // With this view as context object, the timer does not call back once the view is destroyed.
    QTimer::singleShot(kButtonLockMs, this, &View_SettingNetwork::timeoutButtonDisable);
}

// Uses the flag as it is when the second is over, so address boxes stay locked if DHCP is on by
// then.
void View_SettingNetwork::timeoutButtonDisable()
{
    for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>()) {
        if ((b->tag() & kTagFunction) != 0) {
            b->setClickable(!(m_isDHCP && snwIsAddressTag(b->tag())));
        }
    }
}

void View_SettingNetwork::paintBoxText(UIWidgets::PAWidget& widget, const QString& background, const QString& text)
{
    QPainter painter(&widget);
    // Set before any drawing, so background and text fade together.
    if (!widget.isEnabled()) {
        painter.setOpacity(0.3);
    }
    (void)UIWidgets::drawBackground(painter, widget.rect(), 3, background);
    if (!text.isEmpty()) {
        (void)UIWidgets::drawText(painter, widget.rect().adjusted(20, 0, -20, 0), text, 13,
                                  QColor(QStringLiteral("#FFFFFF")), Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void View_SettingNetwork::paintButtonIPAddress(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed)
{
    (void)event;
    (void)returnConsumed;
    QString text;
    const std::uint32_t tag = widget.tag();
    if (snwIsAddressTag(tag)) {
        bool dhcp = false;
        QString a;
        QString m;
        QString g;
        // A failed read draws the box empty.
        if (!hlib_failed(settings().readSettings(dhcp, a, m, g))) {
            text = tag == kTagIPAddress ? a : tag == kTagSubnetMask ? m : g;
        }
    }
    paintBoxText(widget,
                 m_isDHCP ? QStringLiteral(":/Common/TextBox/textbox_static")
                          : QStringLiteral(":/Common/TextBox/textbox_bg"),
                 text);
}

void View_SettingNetwork::paintButtonText(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed)
{
    (void)event;
    (void)returnConsumed;
    QString text;
    if (widget.tag() == kTagUnitName && modelData(1) != nullptr) {
        HVariant v;
        if (!hlib_failed(value(v, 1)) && v.toString() != nullptr) {
            text = QString::fromUtf8(v.toString());
        }
    } else if (widget.tag() == kTagPIN && pinIsSet()) {
        text = pinMask();
    }
    paintBoxText(widget, QStringLiteral(":/Common/TextBox/textbox_bg"), text);
}

bool View_SettingNetwork::pinIsSet() const
{
    // Only the emptiness is looked at: the PIN itself is not copied out.
    HVariant v;
    // An unbound slot and a failed read both count as no PIN.
    if (modelData(2) == nullptr || hlib_failed(value(v, 2))) {
        return false;
    }
    const char* text = v.toString();
    return text != nullptr && text[0] != '\0';
}

QString View_SettingNetwork::pinMask() const
{
    // Taken from the widget style, so the box uses the same mask character as password line edits.
    const QChar mask(static_cast<char16_t>(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter)));
    return QString(4, mask);
}

}  // namespace ZORVAN
