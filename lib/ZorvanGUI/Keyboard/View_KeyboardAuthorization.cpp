/*
 * Asks for one account's password and then runs the action that the mode chose. onOpen takes
 * account and mode from its arguments and binds the slots to that account, and runWithoutPassword
 * goes straight on when no password is stored. Otherwise OK, the soft keyboard's Enter and Return
 * in the box all end in onDone, which has checkPassword compare the digests before it acts and
 * closes the view. m_accountIndex decides which account the slots stand for, so a change of it
 * must be followed by refreshParameters(true) before a slot is read.
 */
#include "View_KeyboardAuthorization.h"

#include "Keyboard/View_AbstractKeyboardNumeric.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Keyboard/ZorvanPasswordDigest.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "TempModelData.h"
#include "ZorvanUserLevel.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QKeyEvent>
#include <QPainter>

#include <limits>

namespace ZORVAN {

namespace {

const UIWidgets::FaceProperty kKauUserIcon = {HVariant(std::int32_t(0)), 2, ":/Setting/UserAccount/icon_username"};
const UIWidgets::FaceProperty kKauPasswordIcon = {HVariant(std::int32_t(0)), 2, ":/Setting/UserAccount/icon_password"};
const UIWidgets::LabelProperty kKauUserLabel = {false, 12, "#BEBEBE", 0x81, "User Name", HVariant(std::int32_t(0)), 0,
                                                nullptr};
const UIWidgets::LabelProperty kKauPasswordLabel = {false, 12, "#BEBEBE", 0x81, "Password",
                                                    HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::LabelProperty kKauUserName = {false, 13, "white", 0x81, "", HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::LabelProperty kKauMessage = {false, 6, "#656565", 0x1084, "", HVariant(std::int32_t(0)), 0, nullptr};

#define KAU_NONE nullptr, nullptr, nullptr
// The rows become child widgets of the view, up to the kZwEnd row that ends the table. The
// constructor finds "UserName" and "LabelMessage" again by these names to attach their painters,
// so a rename here must be made there too.
const ZorvanWidgetDescriptor kKauTable[] = {
    {kZwBase, "IConUserName", 0, 224, 76, 26, 28, KAU_NONE, false, false, false, nullptr, nullptr, &kKauUserIcon,
     nullptr},
    {kZwLabel, "LabelUserName", 0, 254, 76, 96, 28, KAU_NONE, false, false, false, nullptr, nullptr, &kKauUserLabel,
     nullptr},
    {kZwLabel, "UserName", 0, 350, 66, 210, 48, KAU_NONE, false, false, false, nullptr, nullptr, &kKauUserName,
     nullptr},
    {kZwBase, "IconPassword", 0, 224, 130, 26, 28, KAU_NONE, false, false, false, nullptr, nullptr,
     &kKauPasswordIcon, nullptr},
    {kZwLabel, "LabelPassword", 0, 254, 130, 96, 28, KAU_NONE, false, false, false, nullptr, nullptr,
     &kKauPasswordLabel, nullptr},
    {kZwLabel, "LabelMessage", 0, 570, 120, 197, 48, KAU_NONE, false, false, false, nullptr, nullptr, &kKauMessage,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, KAU_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};
#undef KAU_NONE

}  // namespace

// QRegExpValidator counts a text shorter than the eight characters of its pattern as unfinished,
// not as wrong, so typing can pass through it. onDone reads the text as it stands and does not ask
// whether the validator finds it complete.
View_KeyboardAuthorization::View_KeyboardAuthorization(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractIncoming(info, parent), m_validator(std::make_unique<QRegExpValidator>(
                                               QRegExp(QStringLiteral("[a-zA-Z0-9]{8}"))))
{
    setObjectName(QStringLiteral("View_KeyboardAuthorization"));
    (void)setButtonMode(kCancelAndOk);
    // The factory has to run before the findChild calls below, because it makes the labels they
    // look for.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kKauTable);
    m_keyboard = new Widget_SoftKeyboard(this, Widget_SoftKeyboard::kFullKeyboard);
    m_keyboard->move(0, height() - m_keyboard->height());
    (void)m_keyboard->setValidator(QRegExp(QStringLiteral("[a-zA-Z0-9]")));
    (void)connect(m_keyboard, &Widget_SoftKeyboard::enter, this, &View_KeyboardAuthorization::softKeyEnter);
    (void)connect(m_keyboard, qOverload<bool>(&Widget_SoftKeyboard::shiftStateChanged), this,
                  &View_KeyboardAuthorization::shiftStateChanged);
    if (auto* name = findChild<UIWidgets::PAWidget*>(QStringLiteral("UserName"))) {
        (void)connect(name, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_KeyboardAuthorization::paintEventUserName);
    }
    m_passwordEdit = new Widget_LineEdit(this, QRect(350, 120, 210, 48), 13, true);
    m_passwordEdit->setObjectName(QStringLiteral("Password"));
    m_passwordEdit->setEditMenuEnabled(false);
    (void)m_passwordEdit->setMaxLength(8);
    (void)m_passwordEdit->setEchoMode(QLineEdit::Password);
    (void)m_passwordEdit->setValidator(m_validator.get());
    (void)connect(m_passwordEdit, &Widget_LineEdit::keyPress, this, &View_KeyboardAuthorization::keyPressLineEdit);
    if (auto* message = findChild<UIWidgets::PAWidget*>(QStringLiteral("LabelMessage"))) {
        (void)connect(message, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_KeyboardAuthorization::paintLabelMessage);
    }
    (void)setParameterName(QStringLiteral("/Security/UserAccount:0/QZ:0/#ACCOUNT/UserName:0"), kSlotUserName, true);
    (void)setParameterName(QStringLiteral("/Security/UserAccount:0/QZ:0/#ACCOUNT/Password:0"), kSlotPassword, true);
    (void)setParameterName(QStringLiteral("/StaticSetup/UserAccount:0/CurrentUserIndex:0"), kSlotCurrentUser, true);
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_login"));
}

// The validator is a member and dies with this class's part of the object, while the box is a
// child widget that the QWidget base deletes later. Without the reset the box would hold a
// dangling pointer in between.
View_KeyboardAuthorization::~View_KeyboardAuthorization()
{
    // The box keeps a pointer to the validator: it goes first.
    if (m_passwordEdit != nullptr) {
        (void)m_passwordEdit->setValidator(nullptr);
    }
}

// Puts the current account into the slot addresses: with m_accountIndex 2 the password slot reads
// "/Security/UserAccount:0/QZ:0/Account:2/Password:0". The rest of the address is left to the base
// class.
bool View_KeyboardAuthorization::expandAddress(QObject* origin, QString& address)
{
    address.replace(QLatin1String("#ACCOUNT"), QStringLiteral("Account:%1").arg(m_accountIndex));
    return View_AbstractIncoming::expandAddress(origin, address);
}

// Gives an empty string for an unbound slot as well as for an empty value. A caller that must tell
// the two apart has to test modelData itself, as onOpen and checkPassword do.
QString View_KeyboardAuthorization::slotText(std::uint32_t slot) const
{
    ModelFramework::IModelData* data = modelData(slot);
    if (data == nullptr) {
        return QString();
    }
    const HVariant value = data->getValue();
    const char* text = value.toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// True means that the account had no stored password and that onDone was called, so the caller
// must not go on setting up the view. An unbound password slot would read as empty here too, which
// is why onOpen rules that out first.
bool View_KeyboardAuthorization::runWithoutPassword()
{
    if (!slotText(kSlotPassword).isEmpty()) {
        return false;
    }
    if (m_mode == 0) {
        const std::uint32_t current =
            modelData(kSlotCurrentUser) != nullptr ? static_cast<std::uint32_t>(intValue(kSlotCurrentUser))
                                                   : std::numeric_limits<std::uint32_t>::max();
        if (current != m_accountIndex) {
            m_accountIndex = current;
            (void)refreshParameters(true);
        }
    }
    // With the flag cleared onDone skips the comparison. The next onOpen sets it again.
    m_needsPassword = false;
    (void)onDone();
    return true;
}

HResult View_KeyboardAuthorization::onOpen(const QRect& rect, QVariantMap& args)
{
    // A failing base open returns before account, mode or slots are changed.
    const HResult result = View_AbstractIncoming::onOpen(rect, args);
    if (hlib_failed(result)) {
        return result;
    }
    m_needsPassword = true;
    // Kept so that a refused opening can put back the state of the one before.
    const std::uint32_t previousAccount = m_accountIndex;
    const std::uint32_t previousMode = m_mode;
    bool ok = false;
    const uint account = args.value(QStringLiteral("_UserAccountIndex")).toUInt(&ok);
    // A missing or unreadable index leaves ok false, and the account of the previous opening
    // stays.
    if (ok && args.contains(QStringLiteral("_UserAccountIndex"))) {
        m_accountIndex = static_cast<std::uint32_t>(account);
    }
    // A missing "_Mode" keeps the previous mode, but one that is present and bad does not: a value
    // of 4, or a text that is no number, becomes kNoMode and is refused below.
    if (args.contains(QStringLiteral("_Mode"))) {
        const uint mode = args.value(QStringLiteral("_Mode")).toUInt(&ok);
        m_mode = ok && mode <= 3 ? static_cast<std::uint32_t>(mode) : kNoMode;
    }
    (void)refreshParameters(true);
    // An account the memory does not hold, or a mode that is none of the
    // four, keeps the keyboard shut: an unbound password must never read as
    // an account without one.
    if (m_mode == kNoMode || modelData(kSlotPassword) == nullptr) {
        // Both members go back before the second refresh, because the refresh resolves the
        // addresses with m_accountIndex.
        m_accountIndex = previousAccount;
        m_mode = previousMode;
        (void)refreshParameters(true);
        return 0x80000000u;
    }
    // While this is set, a change of the password slot does not start runWithoutPassword from
    // modelValueChangedEvent, so the action cannot run a second time inside this call.
    m_opening = true;
    const bool done = runWithoutPassword();
    m_opening = false;
    if (done) {
        return result;
    }
    (void)setTitle(m_mode == 2 ? QStringLiteral(":/Setting/Background/stt_ttl_consoleLock")
                               : QStringLiteral(":/Setting/Background/stt_ttl_login"));
    // A wrong password leaves its text in the box, so each opening that gets this far starts by
    // emptying it.
    if (m_passwordEdit != nullptr) {
        (void)m_passwordEdit->setText(QString());
    }
    if (m_keyboard != nullptr) {
        (void)m_keyboard->setShift(false);
    }
    return result;
}

// Keeps a shown view in step with the memory. If the account's password becomes empty, the action
// runs without waiting for OK; in start-up mode a change of the current user moves the view to
// that user's account.
HResult View_KeyboardAuthorization::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractIncoming::modelValueChangedEvent(slot, data);
    if (slot == kSlotPassword && isVisible() && !m_opening) {
        (void)runWithoutPassword();
    } else if (slot == kSlotCurrentUser && m_mode == 0) {
        const std::uint32_t current = static_cast<std::uint32_t>(data.getValue().toInt());
        // onDone writes m_accountIndex to this same slot in mode 0. The echo of that write carries
        // an equal index and ends here, without another refresh.
        if (current != m_accountIndex) {
            m_accountIndex = current;
            (void)refreshParameters(true);
        }
    }
    return result;
}

HResult View_KeyboardAuthorization::focusFirstWidget()
{
    if (!isCurrentView() || m_passwordEdit == nullptr) {
        return 0x80000000u;
    }
    m_passwordEdit->setFocus(Qt::OtherFocusReason);
    return 0;
}

// Whichever widget is asked for, the password box gets the focus.
HResult View_KeyboardAuthorization::setFocusTo(QWidget* /*widget*/) { return focusFirstWidget(); }

// Digests the typed text as UTF-8 and compares it with the stored digest, so the stored password
// is never needed in plain form. An unbound password slot fails whatever was typed.
bool View_KeyboardAuthorization::checkPassword(const QString& typed)
{
    const QByteArray digest = passwordDigestOfBytes(typed.toUtf8());
    if (modelData(kSlotPassword) == nullptr) {
        return false;
    }
    const QByteArray stored = slotText(kSlotPassword).toUtf8();
    QByteArray administrator;
    if (m_mode == 3) {
        const std::uint32_t current = modelData(kSlotCurrentUser) != nullptr
                                          ? static_cast<std::uint32_t>(intValue(kSlotCurrentUser))
                                          : std::numeric_limits<std::uint32_t>::max();
        // In mode 3 a current user of 0 or 1 is checked against the account's own password alone;
        // from 2 on the password of account 0 is read as a second choice. It is resolved into a
        // temporary because none of the view's slots is bound to it.
        if (current >= 2) {
            ModelFramework::TempModelData admin;
            if (hlib_succeeded(resolveParameter(admin, QLatin1String(kAdministratorPasswordAddress))) &&
                admin.isValid()) {
                const HVariant v = admin.getValue();
                administrator = QByteArray(v.toString() != nullptr ? v.toString() : "");
            }
        }
    }
    // The test for an empty administrator digest keeps an address that could not be read, or a
    // password that was never set, from counting as a match.
    return digest == stored || (!administrator.isEmpty() && digest == administrator);
}

// Checks first, acts second and closes last. A wrong password returns before the counter, the
// memory or another view is touched, so the user can correct the text and press OK again.
HResult View_KeyboardAuthorization::onDone()
{
    if (m_needsPassword) {
        if (m_passwordEdit == nullptr) {
            return 0x80000000u;
        }
        if (!checkPassword(m_passwordEdit->text())) {
            (void)WMSG::showWarning("WMID_WRONG_PASSWORD");
            return 0x80000000u;
        }
    }
    ++m_actions;
    QString next;
    // Modes 0 and 1 make the account the current user and release the console lock. Mode 2 just
    // notes the view to open, and mode 3 clears the lock value.
    switch (m_mode) {
    case 0:
    case 1:
        (void)setValue(HVariant(m_accountIndex), kSlotCurrentUser);
        (void)ZorvanUserLevel::releaseConsoleLock();
        break;
    case 2: next = QStringLiteral("View_Lock"); break;
    case 3: {
        ModelFramework::TempModelData lock;
        // The lock is written only when it reads 1, so a console that is already unlocked gets no
        // needless write.
        if (hlib_succeeded(resolveParameter(lock, QLatin1String(kConsoleLockAddress))) && lock.isValid() &&
            lock.getValue().toInt() == 1) {
            (void)lock.setValue(HVariant(std::uint32_t(0)), 0);
        }
        break;
    }
    default: break;
    }
    UIWidgets::IGUISystem* gui = incomingGUI();
    (void)gui->closeView(QStringLiteral("LayerService"), QString(), true);
    // The lock view is opened after the service layer was closed and before this view closes
    // itself.
    if (!next.isEmpty()) {
        (void)gui->openView(next, QVariantMap(), true);
    }
    return closeSelf();
}

// Cancelling must not get round a log-in or an unlock: mode 0 goes back to the start-up log-in
// screen and mode 3 to the lock screen. Modes 1 and 2 simply close, with nothing written.
HResult View_KeyboardAuthorization::onCancel()
{
    UIWidgets::IGUISystem* gui = incomingGUI();
    if (m_mode == 0) {
        (void)gui->openView(QStringLiteral("View_SettingLogin"), {{QStringLiteral("_StartUpLogin"), 1u}}, true);
    } else if (m_mode == 3) {
        (void)gui->openView(QStringLiteral("View_Lock"), QVariantMap(), true);
    }
    return closeSelf();
}

void View_KeyboardAuthorization::softKeyEnter() { (void)onDone(); }

void View_KeyboardAuthorization::shiftStateChanged(bool on) { setLineEditsShift(this, on); }

void View_KeyboardAuthorization::keyPressLineEdit(ZORVAN::Widget_LineEdit* lineEdit, QKeyEvent* event)
{
    // Keys other than Return and Enter are left to the box, which has its own handling for them.
    if (lineEdit == nullptr || event == nullptr ||
        (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)) {
        return;
    }
    // The keyboard's Enter reached OK through enter() already: the key it
    // then delivers to the field is the same press, so a wrong password
    // warns once and a right one acts once.
    if (m_keyboard != nullptr && m_keyboard->isDeliveringKey()) {
        return;
    }
    (void)onDone();
}

void View_KeyboardAuthorization::paintEventUserName(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                    bool& handled)
{
    handled = true;
    QPainter painter(&widget);
    // Accounts 0 and 1 show their name as plain text; from account 2 on a text box frame is drawn
    // behind it. The text is inset by 20 pixels on both sides in either case.
    if (m_accountIndex >= 2) {
        (void)UIWidgets::drawBackground(painter, widget.rect(), 3, QStringLiteral(":/Common/TextBox/textbox_static"));
    }
    (void)UIWidgets::drawText(painter, widget.rect().adjusted(20, 0, -20, 0), slotText(kSlotUserName), 13,
                              QColor(QStringLiteral("#FFFFFF")), 0x81, -1, nullptr);
}

void View_KeyboardAuthorization::paintLabelMessage(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                   bool& handled)
{
    handled = true;
    // handled is already true at this point, so outside the unlock case the label stays blank.
    if (!showsUnlockMessage()) {
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawText(painter, widget.rect(), QLatin1String(kUnlockMessage), 6, QColor(QStringLiteral("#656565")),
                              0x1084, -1, nullptr);
}

}  // namespace ZORVAN
