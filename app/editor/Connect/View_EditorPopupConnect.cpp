/*
 * Lets the user pick a console found on the network or type an IP address, and starts a connection
 * with a password and a sync direction. In list mode a timer rebuilds the rows from the discovery
 * listener and keeps the selection on the same console. connectToSelected sends the command while
 * setConnecting locks the inputs and starts the reply timer. The result comes through onNotify,
 * which closes the pop-up once the state passes 5 or hands the cause to tellFailure. m_connecting
 * and m_failureTold tie these steps together, so that one attempt reports its failure once.
 */
#include "Connect/View_EditorPopupConnect.h"

#include "Connect/ZorvanEditorConnectLink.h"
#include "Views/view_EditorFace.h"
#include "Views/widget_EditorProgressIndicator.h"
#include "ZorvanClientGUI.h"
#include "ZorvanEditorSetting.h"

#include "Common/Widget_Label.h"
#include "Common/Widget_ScrollBar.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_LineEditIPAddress.h"
#include "ZorvanHSDPListener.h"
#include "ZorvanProductInfo.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PALineEdit.h"
#include "hlib_debug.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRegExpValidator>
#include <QResizeEvent>
#include <QTimerEvent>

#include <algorithm>
#include <cstdio>

namespace ZORVAN {

namespace {

constexpr std::int32_t kEpcNinePatch = 3;
constexpr std::int32_t kEpcPixmap = 2;

// Without a picture here, since paintBase draws the pop-up's background.
const UIWidgets::FaceProperty kEpcPopupBase = {HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::FaceProperty kEpcButtonBase = {HVariant(std::int32_t(0)), kEpcPixmap,
                                                ":/Editor/SelectQZ/selectqz_btn_bg"};
const UIWidgets::FaceProperty kEpcListArea = {HVariant(std::int32_t(0)), 1, "lightgray"};
const UIWidgets::FaceProperty kEpcTitle = {HVariant(std::int32_t(0)), kEpcPixmap, ":/Editor/SelectQZ/selectqz_title"};
// Used for the mixer icon, whose picture depends on the model and is drawn by paintMixerIcon.
const UIWidgets::FaceProperty kEpcNone = {HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::FaceProperty kEpcPCIcon = {HVariant(std::int32_t(0)), kEpcPixmap, ":/Editor/SelectQZ/icon_PC"};

const UIWidgets::ButtonStateProperty kEpcConnect = {
    2, false, "Connect", 132, 1,
    {{HVariant(std::int32_t(0)), 7, "#dadada", nullptr, nullptr, kEpcNinePatch, ":/Editor/Mute/mute_bt_off",
      ":/Editor/Mute/mute_bt_off_handled"},
     {}},
    0};
const UIWidgets::ButtonStateProperty kEpcCancel = {
    2, false, "Cancel", 132, 1,
    {{HVariant(std::int32_t(0)), 6, "#dadada", nullptr, nullptr, kEpcNinePatch, ":/Editor/Mute/mute_bt_off",
      ":/Editor/Mute/mute_bt_off_handled"},
     {}},
    0};
// Both direction buttons are bound to kDirectionAddress. The lit state holds 0 here and 1 in
// kEpcPCToConsole, and connectToSelected turns 0 into "ServerToClient" and 1 into
// "ClientToServer".
const UIWidgets::ButtonStateProperty kEpcConsoleToPC = {
    3, true, "", 132, 2,
    {{HVariant(std::int32_t(-1)), 0, "white", nullptr, nullptr, kEpcPixmap,
      ":/Editor/SelectQZ/selectqz_radio_right_off", ":/Editor/SelectQZ/selectqz_radio_right_off"},
     {HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, kEpcPixmap, ":/Editor/SelectQZ/selectqz_radio_right_on",
      ":/Editor/SelectQZ/selectqz_radio_right_on"}},
    0};
const UIWidgets::ButtonStateProperty kEpcPCToConsole = {
    3, true, "", 132, 2,
    {{HVariant(std::int32_t(-1)), 0, "white", nullptr, nullptr, kEpcPixmap, ":/Editor/SelectQZ/selectqz_radio_left_off",
      ":/Editor/SelectQZ/selectqz_radio_left_off"},
     {HVariant(std::int32_t(1)), 0, "white", nullptr, nullptr, kEpcPixmap, ":/Editor/SelectQZ/selectqz_radio_left_on",
      ":/Editor/SelectQZ/selectqz_radio_left_on"}},
    0};
// State 0 is list mode and state 1 direct entry; onOpen sets it from m_directIP and
// releasedDirectIPButton reads it back.
const UIWidgets::ButtonStateProperty kEpcDirectIP = {
    0, false, "Direct IP", 132, 2,
    {{HVariant(std::int32_t(0)), 6, "#dadada", nullptr, nullptr, kEpcNinePatch, ":/Common/Button/bt_off",
      ":/Common/Button/bt_off_handled"},
     {HVariant(std::int32_t(1)), 6, "#181818", nullptr, nullptr, kEpcNinePatch, ":/Common/Button/bt_on",
      ":/Common/Button/bt_on_handled"}},
    0};

const UIWidgets::LabelProperty kEpcDataSync = {false, 8, "#bebebe", 132, "Data Sync", HVariant(std::int32_t(0)), 0,
                                               nullptr};
const UIWidgets::LabelProperty kEpcIFTitle = {false, 8, "#bebebe", 132, "Network Interface", HVariant(std::int32_t(0)),
                                              0, nullptr};
const UIWidgets::LabelProperty kEpcPassword = {false, 6, "#bebebe", 132, "Administrator Password",
                                               HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::LabelProperty kEpcPC = {false, 6, "#bebebe", 132, "PC", HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::LabelProperty kEpcIFName = {false, 8, "white", 129, "", HVariant(std::int32_t(0)), 0, nullptr};

const ScrollBarProperty kEpcScrollBar = {
    nullptr, 2, {HVariant(std::int32_t(0)), 1, "transparent"}, {HVariant(std::int32_t(0)), 1, "#2a2a2a"},
    -1, 0, true, 1.0f,
    {HVariant(std::int32_t(0)), 0, "#8a8a8a", nullptr, nullptr, 1, "#8a8a8a", nullptr}, 0};

// Fills the descriptor columns that are the same in all these rows, so a row shows only what
// differs. It is undefined again after the tables.
#define EPC_ROW(type, name, x, y, w, h, address, clickable, opaque, props)                                       \
    {type, name, 0, x, y, w, h, address, nullptr, nullptr, clickable, false, opaque, nullptr, nullptr, props, nullptr}

// These become descendants of PopupBase, through which the constructor searches for them by name.
// They move with it when placeBase centres it.
const ZorvanWidgetDescriptor kEpcChildren[] = {
    EPC_ROW(kZwBase, "BaseConnectButton", 340, 490, 99, 36, nullptr, false, false, &kEpcButtonBase),
    EPC_ROW(kZwButton, "Connect", 342, 490, 95, 36, nullptr, true, false, &kEpcConnect),
    EPC_ROW(kZwButton, "Cancel", 150, 490, 92, 36, nullptr, true, false, &kEpcCancel),
    EPC_ROW(kZwButton, "Button_Console_PC", 243, 374, 101, 35, View_EditorPopupConnect::kDirectionAddress, true,
            false, &kEpcConsoleToPC),
    EPC_ROW(kZwButton, "Button_PC_Console", 243, 427, 101, 35, View_EditorPopupConnect::kDirectionAddress, true,
            false, &kEpcPCToConsole),
    EPC_ROW(kZwBase, "ConsoleListAreaBase", 80, 126, 420, 140, nullptr, true, false, &kEpcListArea),
    EPC_ROW(kZwScrollBar, "ConsoleScrollBar", 502, 126, 22, 140, nullptr, true, false, &kEpcScrollBar),
    // Painted over the pop-up's own background: a title picture with
    // transparent parts must not show stale pixels of the screens beneath.
    EPC_ROW(kZwBase, "BaseTitle", 50, 30, 487, 25, nullptr, false, false, &kEpcTitle),
    EPC_ROW(kZwLabel, "LabelDataSyc", 243, 347, 101, 21, nullptr, false, false, &kEpcDataSync),
    EPC_ROW(kZwLabel, "LabelNetworkIFTitle", 75, 85, 147, 26, nullptr, false, false, &kEpcIFTitle),
    EPC_ROW(kZwBase, "MixerIcon", 113, 383, 120, 74, nullptr, false, false, &kEpcNone),
    EPC_ROW(kZwBase, "PCIcon", 353, 383, 120, 50, nullptr, false, false, &kEpcPCIcon),
    EPC_ROW(kZwLabel, "LabelDataSyc", 132, 287, 185, 20, nullptr, false, false, &kEpcPassword),
    EPC_ROW(kZwLabel, "LabelPC", 353, 435, 120, 21, nullptr, false, false, &kEpcPC),
    EPC_ROW(kZwConsoleLabel, "LabelNetworkIFName", 230, 83, 150, 30, nullptr, false, false, &kEpcIFName),
    EPC_ROW(kZwButton, "Direct IP", 396, 79, 98, 38, nullptr, true, false, &kEpcDirectIP),
    EPC_ROW(kZwEnd, nullptr, 0, 0, 0, 0, nullptr, false, false, nullptr),
};
// The size 586 x 550 is repeated in placeBase, with its halves 293 and 275; a change here must be
// made there as well.
const ZorvanWidgetDescriptor kEpcTable[] = {
    {kZwBase, "PopupBase", 0, 0, 0, 586, 550, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kEpcPopupBase, kEpcChildren},
    EPC_ROW(kZwEnd, nullptr, 0, 0, 0, 0, nullptr, false, false, nullptr),
};

#undef EPC_ROW

void epcDefaultWarning(const QString& title, const QString& text)
{
    (void)QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

// Failure messages go through this pointer, so setWarningBox can replace the modal box. A null
// there brings the default back, which keeps the pointer callable.
View_EditorPopupConnect::WarningBox g_epcWarning = &epcDefaultWarning;

QString epcMacText(const std::array<std::uint8_t, 6>& mac)
{
    // Six pairs of digits and five colons make 17 characters, plus the closing NUL.
    char text[18];
    (void)std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                        mac[5]);
    return QString::fromLatin1(text);
}

// Six hexadecimal bytes separated by ":"; false for anything else.
bool epcParseMac(const QString& text, std::array<std::uint8_t, 6>* mac)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    // split keeps empty parts, so a text with a doubled colon can reach six parts; its empty one
    // then fails the number conversion below.
    if (parts.size() != 6) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint v = parts.at(i).toUInt(&ok, 16);
        // The length test refuses "001", whose value alone would pass. The bytes before a bad part
        // have been written by then, so the caller must not use the array after false;
        // rebuildConsoleList guards it with haveKey.
        if (!ok || parts.at(i).size() > 2 || v > 0xFF) {
            return false;
        }
        (*mac)[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    return true;
}

bool epcSameEntry(const EditorConsoleEntry& a, const EditorConsoleEntry& b)
{
    // Compares all the fields makeEntry fills. A field added to the entry belongs here too, or a
    // change in it alone would not refresh the cells.
    return a.name == b.name && a.ipAddress == b.ipAddress && a.macAddress == b.macAddress &&
           a.sameModel == b.sameModel && a.full == b.full && a.modelName == b.modelName;
}

}  // namespace

void View_EditorPopupConnect::setWarningBox(WarningBox box) { g_epcWarning = box != nullptr ? box : &epcDefaultWarning; }

View_EditorPopupConnect::View_EditorPopupConnect(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_EditorAbstractPopup(info, parent)
{
    // A first size only; onOpen and resizeEvent replace it with that of the window.
    setGeometry(0, 0, 1280, 700);
    setObjectName(QStringLiteral("View_EditorPopupConnect"));
    (void)setOpaque(false);
    (void)setParameterName(QLatin1String(kDirectionAddress), 0, false);
    (void)setParameterName(QLatin1String(kAdapterAddress), 1, false);
    (void)EditorViewSupport::buildTable(this, kEpcTable);

    // A child missing from the table ends the constructor through this debug hook and leaves the
    // later members unset, which is why the other methods test their pointers before use.
    auto fail = [] { (void)hlib_dbgbrk(__FILE__, __LINE__); };
    m_base = findChild<UIWidgets::PABase*>(QStringLiteral("PopupBase"));
    if (m_base == nullptr) {
        fail();
        return;
    }
    (void)connect(m_base, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_EditorPopupConnect::paintBase);
    auto* cancel = m_base->findChild<UIWidgets::PAButton*>(QStringLiteral("Cancel"));
    if (cancel == nullptr) {
        fail();
        return;
    }
    (void)connect(cancel, &UIWidgets::PAButton::released, this, &View_EditorPopupConnect::releaseButton);
    m_connect = m_base->findChild<UIWidgets::PAButton*>(QStringLiteral("Connect"));
    if (m_connect == nullptr) {
        fail();
        return;
    }
    (void)connect(m_connect, &UIWidgets::PAButton::released, this, &View_EditorPopupConnect::releaseButton);
    m_listArea = m_base->findChild<UIWidgets::PABase*>(QStringLiteral("ConsoleListAreaBase"));
    if (m_listArea == nullptr) {
        fail();
        return;
    }
    // The last argument makes this view the supplier of the rows: the table calls createCell,
    // updateCell and destroyCell on it.
    m_list = new UIWidgets::PATable(m_listArea, 2, 0, this);
    m_list->setGeometry(m_listArea->rect());
    m_list->setFocusPolicy(Qt::StrongFocus);
    (void)m_list->setStepSize(kRowHeight);
    (void)connect(m_list, &UIWidgets::PATable::changeSelected, this, &View_EditorPopupConnect::changeSelectedEvent);
    (void)connect(m_list, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_EditorPopupConnect::paintBaseList);
    m_scrollBar = m_base->findChild<Widget_ScrollBar*>(QStringLiteral("ConsoleScrollBar"));
    // The scroll bar is optional: without it the list still works, so its absence does not end the
    // constructor.
    if (m_scrollBar != nullptr) {
        (void)m_scrollBar->setBuddy(m_list);
    }
    auto* mixerIcon = m_base->findChild<UIWidgets::PABase*>(QStringLiteral("MixerIcon"));
    if (mixerIcon == nullptr) {
        fail();
        return;
    }
    (void)connect(mixerIcon, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_EditorPopupConnect::paintMixerIcon);
    m_consoleToPC = m_base->findChild<UIWidgets::PAButton*>(QStringLiteral("Button_Console_PC"));
    // The second button is looked up only when the first was found, so the one test below covers
    // both.
    m_pcToConsole = m_consoleToPC != nullptr ? m_base->findChild<UIWidgets::PAButton*>(QStringLiteral("Button_PC_Console"))
                                             : nullptr;
    if (m_pcToConsole == nullptr) {
        fail();
        return;
    }
    m_progress = new Widget_EditorProgressIndicator(m_base);
    m_progress->move(480, 426);
    m_password = new Widget_LineEdit(m_base, QRect(320, 273, 180, 48), 13, true);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEditMenuEnabled(false);
    (void)m_password->setMaxLength(8);
    (void)m_password->setEchoMode(QLineEdit::Password);
    // A shorter text that fits the pattern so far is only intermediate for the validator, so the
    // password can be typed letter by letter, while a character outside letters and digits is
    // refused.
    m_passwordValidator = new QRegExpValidator(QRegExp(QStringLiteral("[a-zA-Z0-9]{8}")), this);
    (void)m_password->setValidator(m_passwordValidator);
    m_interfaceLabel = m_base->findChild<Widget_Label*>(QStringLiteral("LabelNetworkIFName"));
    if (m_interfaceLabel == nullptr) {
        fail();
        return;
    }
    m_directIPButton = m_base->findChild<UIWidgets::PAButton*>(QStringLiteral("Direct IP"));
    if (m_directIPButton == nullptr) {
        fail();
        return;
    }
    (void)connect(m_directIPButton, &UIWidgets::PAButton::released, this,
                  &View_EditorPopupConnect::releasedDirectIPButton);
    // Filled with the address that onNotify stored after the last successful direct connection.
    // textChanged is connected after the text is set, so this first value does not call the
    // handler.
    m_ipEntry = new Widget_LineEditIPAddress(m_base, QRect(250, 170, 250, 48), 13, true);
    (void)m_ipEntry->setText(ZorvanEditorSetting::instance().lastDirectIPAddress);
    (void)m_ipEntry->setSelection(0, 0);
    (void)connect(m_ipEntry, &Widget_LineEditIPAddress::textChanged, this,
                  &View_EditorPopupConnect::textIPAddressChanged);
    // A press on an empty box, wherever it lands, puts the typing into the
    // address's first part: typed from the middle, an address would start
    // in its second part and never be whole. The press comes after the
    // clicked part took the focus and before it places its cursor.
    (void)connect(m_ipEntry, &Widget_LineEditIPAddress::pressed, this, [this](Widget_LineEditIPAddress* box) {
        if (box == nullptr || box->octet(0) == nullptr) {
            return;
        }
        // One part with text is enough to leave the cursor where the user clicked, so a filled
        // address can be corrected in any place.
        for (int i = 0; i < Widget_LineEditIPAddress::kOctetCount; ++i) {
            if (box->octet(i) != nullptr && !box->octet(i)->text().isEmpty()) {
                return;
            }
        }
        (void)box->octet(0)->focusEditor();
    });
    // Stays hidden until applyInputMode shows it for direct entry.
    m_ipEntry->hide();
}

View_EditorPopupConnect::~View_EditorPopupConnect()
{
    // The table's cells call back into this view while they go.
    delete m_list;
    // Left to its parent widget, the table would be deleted in QWidget's destructor, when this
    // class and its cell methods are already gone. With the pointer cleared, a method reached from
    // here on skips the table.
    m_list = nullptr;
}

void View_EditorPopupConnect::placeBase()
{
    setGeometry(0, 0, m_windowSize.width(), m_windowSize.height());
    if (m_base != nullptr) {
        // Centres the base: in a window of 1280 x 700 it goes to x = 640 - 293 = 347 and y = 350 -
        // 275 = 75.
        m_base->setGeometry(m_windowSize.width() / 2 - 293, m_windowSize.height() / 2 - 275, 586, 550);
    }
}

QString View_EditorPopupConnect::interfaceNameText() const
{
    ZorvanClientGUI* gui = EditorViewSupport::clientGUI();
    if (gui == nullptr) {
        return QStringLiteral("----");
    }
    const QString name = gui->interfaceDisplayName(gui->networkInterfaceName());
    // An interface without a display name looks the same as a missing client GUI, so the label is
    // not left blank.
    return name.isEmpty() ? QStringLiteral("----") : name;
}

HResult View_EditorPopupConnect::onOpen(const QRect& /*rect*/, QVariantMap& args)
{
    if (ZorvanClientGUI* gui = EditorViewSupport::clientGUI()) {
        int w = m_windowSize.width();
        int h = m_windowSize.height();
        // When the size cannot be read, the last known one stays in use.
        if (!hlib_failed(gui->getWindowSize(&w, &h))) {
            m_windowSize = QSize(w, h);
        }
        // The widget that had the focus in the window gets it back in onClose.
        m_guiFocus = gui->focusWidget();
    }
    placeBase();
    if (m_interfaceLabel != nullptr) {
        (void)m_interfaceLabel->setText(interfaceNameText());
    }
    // The view keeps its input mode between openings, so the button is set to match m_directIP and
    // not the other way round.
    if (m_directIPButton != nullptr) {
        (void)m_directIPButton->setState(m_directIP ? 1 : 0, true);
    }
    // The whole window, whatever the layer was given.
    return View_EditorAbstractPopup::onOpen(QRect(0, 0, m_windowSize.width(), m_windowSize.height()), args);
}

HResult View_EditorPopupConnect::onOpened()
{
    const HResult r = View_EditorAbstractPopup::onOpened();
    if (m_password != nullptr) {
        m_password->setFocus(Qt::OtherFocusReason);
    }
    // Shows the fields of the current mode, and in list mode fills the list and starts its timer.
    // setConnecting comes after it, because it enables all inputs and then sets the Connect button
    // by the final selection.
    applyInputMode();
    setConnecting(false);
    return r;
}

HResult View_EditorPopupConnect::onRefresh()
{
    const HResult r = View_EditorAbstractPopup::onRefresh();
    if (hlib_failed(r)) {
        return r;
    }
    updateConnectButton();
    return 0;
}

HResult View_EditorPopupConnect::onClose()
{
    const HResult r = View_EditorAbstractPopup::onClose();
    if (hlib_failed(r)) {
        return r;
    }
    // A closed pop-up must not go on rebuilding its list, nor report a missing answer;
    // setConnecting(false) ends the reply timer as well.
    stopRefreshTimer();
    setConnecting(false);
    // Cleared after setConnecting, which may have used it, so the next opening does not return the
    // focus to an input of an earlier attempt. The window's own focus is restored last and
    // therefore wins.
    m_connectFocus = nullptr;
    if (m_guiFocus != nullptr) {
        m_guiFocus->setFocus();
    }
    return r;
}

HResult View_EditorPopupConnect::onNotify(QVariantMap& args)
{
    const HResult r = View_EditorAbstractPopup::onNotify(args);
    if (!isVisible()) {
        return r;  // closed: nothing waits for the link
    }
    const QString cause = args.value(QStringLiteral("_ConnectFailure")).toString();
    const QVariant state = args.value(QStringLiteral("_EditorState"));
    if (state.isValid()) {
        const int s = state.toInt();
        if (s == 0) {
            // After a timeout the failure has been told and m_connecting is false, so the state 0
            // that follows the Disconnect command shows no second box. States 1 to 5 are steps of
            // the attempt and need no action here.
            if (m_connecting || !m_failureTold) {
                tellFailure(cause);
            }
        } else if (s > 5) {
            // Stored only once the link is up, so an address that never answered does not replace
            // the last good one.
            if (m_directIP && m_ipEntry != nullptr) {
                ZorvanEditorSetting::instance().lastDirectIPAddress = m_ipEntry->text();
            }
            closePopup();
        }
    }
    if (!state.isValid() && !cause.isEmpty() && m_connecting) {
        tellFailure(cause);  // refused before the attempt started
    }
    const QVariant reason = args.value(QStringLiteral("_DisconnectedReason"));
    // The reason can come after the state change that already reported the failure; m_failureTold
    // then keeps it silent.
    if (reason.isValid() && !m_failureTold) {
        const QString text = reason.toString();
        // The console's word for this is translated into the cause that failureText knows.
        if (text == QLatin1String("OtherEditorConnected")) {
            tellFailure(QStringLiteral("ConsoleFull"));
        } else if (text == QLatin1String("WrongPassword")) {
            tellFailure(QStringLiteral("WrongPassword"));
        } else {
            showError(3);
        }
    }
    return r;
}

HResult View_EditorPopupConnect::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = View_EditorAbstractPopup::modelValueChangedEvent(slot, data);
    // The slot numbers are those given to setParameterName in the constructor: 0 for the direction
    // and 1 for the network adapter.
    if (slot == 0) {
        (void)refreshView();
    } else if (slot == 1 && m_interfaceLabel != nullptr) {
        (void)m_interfaceLabel->setText(interfaceNameText());
    }
    return r;
}

void View_EditorPopupConnect::resizeEvent(QResizeEvent* event)
{
    m_windowSize = event->size();
    // placeBase sets the geometry to the size just received, so it causes no further resize event.
    placeBase();
}

// An accepted press goes no further, so a click beside the pop-up's base does not reach the parent
// widget.
void View_EditorPopupConnect::mousePressEvent(QMouseEvent* event) { event->accept(); }

void View_EditorPopupConnect::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_refreshTimer && m_refreshTimer != 0) {
        // The rows and the selection stay as they are while an attempt runs; the timer itself
        // keeps going and picks up again afterwards.
        if (!m_connecting) {
            (void)rebuildConsoleList();
        }
        return;
    }
    if (event->timerId() == m_answerTimer && m_answerTimer != 0) {
        endUnansweredConnect();
        return;
    }
    if (event->timerId() == m_connectDelayTimer && m_connectDelayTimer != 0) {
        // Qt timers repeat, so this one is ended at its first tick. The indicator starts only
        // after this delay, and an attempt answered sooner shows none.
        killTimer(m_connectDelayTimer);
        m_connectDelayTimer = 0;
        if (m_progress != nullptr) {
            (void)m_progress->start();
        }
        return;
    }
    View_EditorAbstractPopup::timerEvent(event);
}

bool View_EditorPopupConnect::focusNextPrevChild(bool)
{
    // Tab moves between two stops only, so the direction does not matter and the argument is not
    // used.
    if (m_ipEntry == nullptr || m_password == nullptr) {
        return false;
    }
    if (hasFocusWithin(m_ipEntry)) {
        m_password->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (hasFocusWithin(m_password)) {
        // With the address field hidden the password is the only stop. True is returned all the
        // same, so the focus stays there.
        if (m_ipEntry->isVisible()) {
            m_ipEntry->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    return false;
}

void View_EditorPopupConnect::stopRefreshTimer()
{
    if (m_refreshTimer != 0) {
        killTimer(m_refreshTimer);
        m_refreshTimer = 0;
    }
}

void View_EditorPopupConnect::updateConnectButton()
{
    if (m_connect == nullptr) {
        return;
    }
    bool enabled = false;
    if (m_directIP) {
        enabled = m_ipEntry != nullptr && m_ipEntry->isComplete();
    } else {
        // The index is -1 without a selection. Rows of another model are kept from being selected
        // by cellPressed and rebuildConsoleList, so an index is enough here.
        enabled = m_list != nullptr && m_list->selectedIndex() >= 0;
    }
    // A changed selection or text calls this during an attempt too; the second condition keeps a
    // further Connect from being started.
    m_connect->setEnabled(enabled && !m_connecting);
}

void View_EditorPopupConnect::applyInputMode()
{
    const bool d = m_directIP;
    if (m_listArea != nullptr) {
        m_listArea->setVisible(!d);
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->setVisible(!d);
    }
    // Visibility is set before the focus below, because a hidden widget cannot take it at once.
    if (m_ipEntry != nullptr) {
        m_ipEntry->setVisible(d);
    }
    if (d) {
        // Nothing needs the list while it is hidden; going back rebuilds it at once and does not
        // wait for the first tick.
        stopRefreshTimer();
        if (m_ipEntry != nullptr) {
            m_ipEntry->setFocus(Qt::OtherFocusReason);
        }
    } else {
        if (m_list != nullptr) {
            m_list->setFocus(Qt::OtherFocusReason);
        }
        (void)rebuildConsoleList();
        // Also called when the pop-up opens, so a timer that runs already is kept and not started
        // twice.
        if (m_refreshTimer == 0) {
            m_refreshTimer = startTimer(kRefreshMs, Qt::CoarseTimer);
        }
    }
    // The "IP Address" caption is painted by paintBase and not by a widget, so a change of mode
    // has to repaint the base.
    if (m_base != nullptr) {
        m_base->update();
    }
    updateConnectButton();
}

void View_EditorPopupConnect::setConnecting(bool on)
{
    m_connecting = on;
    // Ended on both paths: an attempt that is over must not time out later, and a new one counts
    // its full time from the start.
    if (m_answerTimer != 0) {
        killTimer(m_answerTimer);
        m_answerTimer = 0;
    }
    if (on) {
        // Each attempt may report one failure; this opens it again for the new one.
        m_failureTold = false;
        m_answerTimer = startTimer(static_cast<int>(EditorConnectLink::answerTimeoutMs()), Qt::PreciseTimer);
        if (m_connectDelayTimer == 0) {
            m_connectDelayTimer = startTimer(kConnectDelayMs, Qt::CoarseTimer);
        }
        // Remembered before the loop below disables the inputs, since Qt takes the focus away from
        // a widget that is disabled.
        m_connectFocus = QApplication::focusWidget();
        setFocus(Qt::OtherFocusReason);
    } else {
        if (m_connectDelayTimer != 0) {
            // An answer that came before the delay had passed ends the timer here, so the
            // indicator never appears.
            killTimer(m_connectDelayTimer);
            m_connectDelayTimer = 0;
        }
        if (m_progress != nullptr) {
            (void)m_progress->stop();
        }
    }
    // Cancel is left out on purpose of the lock: it must stay usable to give up a running attempt.
    // Entries may be null when the constructor ended early.
    for (QWidget* w : std::initializer_list<QWidget*>{m_connect, m_consoleToPC, m_pcToConsole, m_password, m_list,
                                                      m_directIPButton, m_ipEntry}) {
        if (w != nullptr) {
            w->setEnabled(!on);
        }
    }
    if (!on) {
        // The loop has just enabled Connect without looking at the input; this sets it by the
        // selection or the address. The focus goes back last, when the inputs can take it again.
        updateConnectButton();
        if (m_connectFocus != nullptr) {
            m_connectFocus->setFocus(Qt::OtherFocusReason);
        }
    }
}

void View_EditorPopupConnect::endUnansweredConnect()
{
    if (!m_connecting) {
        return;
    }
    // "Sync" drops the attempt and reports state 0 (or has never left it);
    // the user is told now, once.
    (void)EditorConnectLink::send("Disconnect");
    // Sets m_failureTold, so the state 0 that answers the Disconnect command is not reported
    // again.
    tellFailure(QStringLiteral("NoAnswer"));
}

void View_EditorPopupConnect::tellFailure(const QString& cause)
{
    // Runs even when the failure has been told, so the inputs are unlocked in either case.
    setConnecting(false);
    if (m_failureTold) {
        return;
    }
    // Set before the box opens. A modal box runs its own event loop, in which more notifications
    // can arrive, and they must find the failure already told.
    m_failureTold = true;
    g_epcWarning(QApplication::applicationName(), failureText(cause));
    Q_EMIT connectFailed();
}

QString View_EditorPopupConnect::failureText(const QString& cause) const
{
    QString why;
    // The causes are compared as whole texts. An unknown or empty one leaves the explanation
    // empty, and the message then holds just the headline and, when known, the address.
    if (cause == QLatin1String("Refused")) {
        why = tr("Connection Refused. No console takes connections at this address.");
    } else if (cause == QLatin1String("NoInterface")) {
        why = tr("No Network Interface in Use. Choose one under Setup > Network Interface.");
    } else if (cause == QLatin1String("InterfaceDown")) {
        why = tr("Network Interface %1 is not up or has no IPv4 address. Connect its cable, or choose another "
                 "one under Setup > Network Interface.")
                  .arg(EditorConnectLink::chosenInterface());
    } else if (cause == QLatin1String("LinkSetup")) {
        why = tr("The link could not be set up on Network Interface %1.").arg(EditorConnectLink::chosenInterface());
    } else if (cause == QLatin1String("NoRoute")) {
        why = tr("No Route to this Address. Check the network and the address.");
    } else if (cause == QLatin1String("NoAnswer")) {
        // Rounds up to whole seconds: 1000 ms gives 1999 / 1000 = 1, and 1500 ms gives 2499 / 1000
        // = 2.
        const std::uint32_t seconds = (EditorConnectLink::answerTimeoutMs() + 999) / 1000;
        why = seconds == 1 ? tr("No Answer within 1 Second.") : tr("No Answer within %1 Seconds.").arg(seconds);
    } else if (cause == QLatin1String("Lost")) {
        why = tr("Connection Lost. The console ended the connection before the link was up.");
    } else if (cause == QLatin1String("WrongPassword")) {
        why = tr("Wrong Password!");
    } else if (cause == QLatin1String("ConsoleFull")) {
        why = tr("The selected mixer has already reached the maximum number of connected devices.");
    }
    QString text = tr("Connection Failed!");
    // With an address and the cause "Lost" the text is the headline, a line break, the address, a
    // colon and the explanation. Without an address the explanation follows the break directly.
    if (!m_connectAddress.isEmpty()) {
        text += QStringLiteral("<br>") + m_connectAddress;
        if (!why.isEmpty()) {
            text += QStringLiteral(": ") + why;
        }
    } else if (!why.isEmpty()) {
        text += QStringLiteral("<br>") + why;
    }
    return text;
}

void View_EditorPopupConnect::showError(int reason)
{
    // Unlike tellFailure, this neither ends a running attempt nor marks its failure as told.
    QString text;
    switch (reason) {
    case 0:
        text = tr("Connection Refused.") + QStringLiteral("<br>") +
               tr("The selected mixer has already reached the maximum number of connected devices.");
        break;
    case 1:
        text = tr("Wrong Password!");
        break;
    case 2:
        text = tr("Connection Failed!");
        break;
    case 3:
        text = tr("The password holds a character that cannot be sent.");
        break;
    default:
        // A number outside 0 to 3 opens no box at all.
        return;
    }
    g_epcWarning(QApplication::applicationName(), text);
}

void View_EditorPopupConnect::closePopup()
{
    if (UIWidgets::IGUISystem* gui = guiSystem()) {
        (void)gui->closeView(QStringLiteral("LayerEditorPopup"), QString(), true);
    }
    // Goes out for each close made here, after Cancel as well as after a link that came up, so a
    // receiver cannot take it as proof that the user gave up.
    Q_EMIT canceled();
}

EditorConsoleEntry View_EditorPopupConnect::makeEntry(const ZorvanHSDPDeviceInfo& device, const QString& editedModel)
{
    EditorConsoleEntry e;
    e.name = QString::fromStdString(device.deviceName);
    e.ipAddress = QString::fromStdString(device.address);
    // Copies exactly six bytes, the size of the array that epcMacText and the key comparison work
    // with.
    std::copy(device.mac, device.mac + 6, e.macAddress.begin());
    e.modelName = QString::fromStdString(device.model);
    // The whole model text: "QZ" or an empty text is no model of ours.
    e.sameModel = !e.modelName.isEmpty() && e.modelName == editedModel;
    // Only the lowest bit counts: flags of 3 mean full, flags of 2 do not.
    e.full = (device.flags & 0x01u) != 0;
    return e;
}

HResult View_EditorPopupConnect::rebuildConsoleList()
{
    std::vector<ZorvanHSDPDeviceInfo> found;
    if (hlib_failed(ZorvanHSDPListener::getInstance().getServiceList(&found, ZorvanHSDPListener::kServiceName))) {
        // When the listener cannot answer, the old rows are dropped rather than left for the user
        // to pick. The entries are cleared first, so they never outnumber the table's cells.
        m_entries.clear();
        if (m_list != nullptr) {
            (void)m_list->setCellCount(0);
        }
        (void)hlib_dbgbrk(__FILE__, __LINE__);
        return 0x80000000u;
    }
    return rebuildConsoleList(found);
}

HResult View_EditorPopupConnect::rebuildConsoleList(const std::vector<ZorvanHSDPDeviceInfo>& found)
{
    if (m_list == nullptr) {
        return 0x80000000u;
    }
    // The key: the selected console (MAC, name and address), else the one
    // last connected to (its stored MAC, and its name when this session
    // connected to it). A MAC alone is no proof: any sender may announce it.
    bool haveKey = false;
    std::array<std::uint8_t, 6> key{};
    QString keyName;
    QString keyAddress;
    // Read before the entries are replaced, because the index belongs to the old list. The bounds
    // test covers a table whose row count differs from it.
    const int selected = m_list->selectedIndex();
    if (selected >= 0 && selected < m_entries.size()) {
        key = m_entries.at(selected).macAddress;
        keyName = m_entries.at(selected).name;
        keyAddress = m_entries.at(selected).ipAddress;
        haveKey = true;
    } else {
        HVariant stored;
        if (!hlib_failed(valueOf(stored, QLatin1String(kLastMacAddress)))) {
            // connectToSelected stored this text when a console was last picked from the list. A
            // text that does not parse leaves haveKey false, and the key is then ignored.
            const char* text = stored.toString();
            haveKey = text != nullptr && epcParseMac(QString::fromLatin1(text), &key);
        }
        if (ZorvanClientGUI* gui = EditorViewSupport::clientGUI()) {
            // "---" is the client GUI's name before any connection.
            const QString name = gui->deviceName();
            if (name != QLatin1String("---")) {
                keyName = name;
            }
        }
    }
    // The scroll position stays unless a known console is found again below.
    int offset = m_list->offsetValue();

    const QString edited = QString::fromLatin1(ZorvanProductInfo::getInstance().getModelName(0));
    QList<EditorConsoleEntry> entries;
    entries.reserve(static_cast<int>(found.size()));
    for (const ZorvanHSDPDeviceInfo& d : found) {
        entries.append(makeEntry(d, edited));
    }
    // A fixed order keeps the rows from jumping when the listener reports the consoles in another
    // one. Names compare byte by byte, so "QZ10" comes before "QZ2"; equal names are ordered by
    // the text of their address.
    std::stable_sort(entries.begin(), entries.end(), [](const EditorConsoleEntry& a, const EditorConsoleEntry& b) {
        const QByteArray an = a.name.toUtf8();
        const QByteArray bn = b.name.toUtf8();
        if (an != bn) {
            return an < bn;
        }
        return a.ipAddress.toUtf8() < b.ipAddress.toUtf8();
    });
    // Why no console can be found, while none is: said in the list.
    const QString note = EditorConnectLink::discoveryNote();
    // The note is painted by paintBaseList and not by a cell, so a change in it needs its own
    // repaint.
    if (note != m_discoveryNote) {
        m_discoveryNote = note;
        m_list->update();
    }
    // The cells change only when the consoles did: the list is refreshed
    // every half second while nothing on the network moves.
    const bool changed = entries.size() != m_entries.size() || entries.size() != m_list->cellCount() ||
                         !std::equal(entries.begin(), entries.end(), m_entries.begin(), &epcSameEntry);
    // Replaced after the comparison, which needs the old entries, and before setCellCount, since
    // createCell reads the new ones.
    m_entries = entries;
    if (changed) {
        const int before = m_list->cellCount();
        (void)m_list->setCellCount(m_entries.size());
        // New cells were enabled by the table after they took their entry.
        for (int i = before; i < m_list->cellCount(); ++i) {
            (void)updateCell(m_list, i, m_list->cell(i));
        }
    }
    // The row of the key's MAC and name (and address, when known, among
    // several); a MAC alone only when one row has it. A MAC that several rows
    // announce and nothing else decides leaves the choice to the user.
    int fallback = -1;
    int macRow = -1;
    int macRows = 0;
    int nameRow = -1;
    int exactRow = -1;
    for (int row = 0; row < m_entries.size(); ++row) {
        const EditorConsoleEntry& e = m_entries.at(row);
        // Consoles of another model are listed but cannot be chosen, neither by the key nor as the
        // fallback.
        if (!e.sameModel) {
            continue;
        }
        // The first row of the right model is noted before the key is tested, so it is known even
        // when no row matches.
        if (fallback < 0) {
            fallback = row;
        }
        if (!haveKey || e.macAddress != key) {
            continue;
        }
        ++macRows;
        macRow = macRow < 0 ? row : macRow;
        if (!keyName.isEmpty() && e.name == keyName) {
            nameRow = nameRow < 0 ? row : nameRow;
            if (!keyAddress.isEmpty() && e.ipAddress == keyAddress && exactRow < 0) {
                exactRow = row;
            }
        }
    }
    // Say rows 0 and 2 announce the key's MAC. If only row 2 has the key's name, nameRow and
    // chosen are 2. If neither has it, chosen stays -1 with macRows at 2, and the selection is
    // cleared. If no row has the MAC, macRows is 0 and the fallback is taken.
    int chosen = exactRow >= 0 ? exactRow : nameRow;
    if (chosen < 0 && macRows == 1) {
        chosen = macRow;
    }
    if (chosen >= 0) {
        // Brings a recognised console into view: row 2 gives an offset of two row heights. A
        // fallback row leaves the scrolling alone.
        offset = chosen * kRowHeight;
    }
    const int row = chosen >= 0 ? chosen : (macRows > 1 ? -1 : fallback);
    if (row >= 0) {
        if (m_list->selectedIndex() != row) {
            (void)m_list->setSelected(row, false);
        }
    } else if (m_list->selectedIndex() >= 0) {
        (void)m_list->deselectAll();
    }
    m_list->setOffsetValue(offset);
    updateConnectButton();
    return 0;
}

UIWidgets::PATableCell* View_EditorPopupConnect::createCell(UIWidgets::PATable*, int index, QWidget* parent)
{
    auto* cell = new Widget_EditorPopupConnectCell(QSize(kRowWidth, kRowHeight), parent);
    cell->setTag(static_cast<std::uint32_t>(index));
    // An index without an entry yields an empty cell instead of a read past the list.
    if (index >= 0 && index < m_entries.size()) {
        (void)cell->setEntry(m_entries.at(index));
    }
    (void)connect(cell, &Widget_EditorPopupConnectCell::pressed, this, &View_EditorPopupConnect::cellPressed);
    return cell;
}

HResult View_EditorPopupConnect::updateCell(UIWidgets::PATable*, int index, UIWidgets::PATableCell* cell)
{
    // The cast gives null for a null or foreign cell, which is then left as it is.
    auto* c = qobject_cast<Widget_EditorPopupConnectCell*>(cell);
    if (c != nullptr && index >= 0 && index < m_entries.size()) {
        (void)c->setEntry(m_entries.at(index));
    }
    return 0;
}

HResult View_EditorPopupConnect::destroyCell(UIWidgets::PATable*, int, UIWidgets::PATableCell* cell)
{
    // The view makes the cells in createCell and frees them here; nothing else in this class
    // deletes one.
    delete cell;
    return 0;
}

int View_EditorPopupConnect::cellExtent(UIWidgets::PATable*, int) { return kRowHeight; }

// The view keeps no selection of its own and asks the table's selectedIndex where it needs one, so
// this method and the next give fixed answers.
HResult View_EditorPopupConnect::setRowSelected(UIWidgets::PATable*, int, bool) { return 0; }

bool View_EditorPopupConnect::isRowSelected(UIWidgets::PATable*, int) { return false; }

void View_EditorPopupConnect::cellPressed(uint32_t row)
{
    const int r = static_cast<int>(row);
    // The bounds test has to come before the entry is read. A press on a console of another model
    // is ignored, and the earlier selection stays.
    if (m_list == nullptr || r >= m_entries.size() || !m_entries.at(r).sameModel) {
        return;
    }
    (void)m_list->deselectAll();
    (void)m_list->setSelected(r, false);
}

void View_EditorPopupConnect::changeSelectedEvent() { updateConnectButton(); }

void View_EditorPopupConnect::textIPAddressChanged(const QString&) { updateConnectButton(); }

void View_EditorPopupConnect::releasedDirectIPButton(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    // Takes the mode from the button, so the two cannot drift apart.
    m_directIP = button->isOn();
    applyInputMode();
}

void View_EditorPopupConnect::releaseButton(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    if (button->objectName() == QLatin1String("Cancel")) {
        // The order matters: the attempt is dropped first, then the panel is told. The
        // "_Disconnect" key makes View_EditorConnect expect the state 0 that follows; otherwise it
        // would open this pop-up again right after the user cancelled.
        if (m_connecting) {
            (void)EditorConnectLink::send("Disconnect");
            if (UIWidgets::IGUISystem* gui = guiSystem()) {
                const QVariantMap args{{QStringLiteral("_Disconnect"), QStringLiteral("Disconnect")}};
                (void)gui->notifyView(args, QStringLiteral("LayerEditorConnect"),
                                      QStringLiteral("View_EditorConnect"), true);
            }
        }
        closePopup();
    } else if (button->objectName() == QLatin1String("Connect")) {
        connectToSelected();
    }
}

void View_EditorPopupConnect::connectToSelected()
{
    const int directionValue = intValue(0);
    // The direction is a shared parameter and may hold another value, such as the -1 of an unlit
    // button; nothing is sent then.
    if (directionValue != 0 && directionValue != 1) {
        return;
    }
    const QByteArray direction(directionValue == 0 ? "ServerToClient" : "ClientToServer");
    QString target;
    QString name;
    QByteArray lastMac;
    if (m_directIP) {
        // Checked again although the Connect button follows the same rule, because this method
        // cannot tell what state the button was in.
        if (m_ipEntry == nullptr || !m_ipEntry->isComplete()) {
            return;
        }
        target = m_ipEntry->text();
        name = target;
    } else {
        const int row = m_list != nullptr ? m_list->selectedIndex() : -1;
        auto* cell = row >= 0 ? qobject_cast<Widget_EditorPopupConnectCell*>(m_list->cell(row)) : nullptr;
        // Covers a missing selection, a row without a cell and a console of another model in one
        // test.
        if (cell == nullptr || !cell->entry().sameModel) {
            return;
        }
        const EditorConsoleEntry entry = cell->entry();
        // A console that announces itself as full is refused here, before any command goes out or
        // a wait begins.
        if (entry.full) {
            showError(0);
            return;
        }
        target = entry.ipAddress;
        lastMac = epcMacText(entry.macAddress).toLatin1();
        name = entry.name;
    }
    // The password leaves the pop-up only as its digest; one that cannot be
    // sent is refused before anything changes.
    QByteArray digest;
    if (hlib_failed(EditorConnectLink::passwordDigest(m_password != nullptr ? m_password->text() : QString(),
                                                      &digest))) {
        showError(3);
        return;
    }
    // The length counts the closing NUL, 17 + 1 = 18, because rebuildConsoleList reads the value
    // back as a C string. Direct entry knows no MAC and leaves the stored one untouched.
    if (!lastMac.isEmpty()) {
        (void)setValueOf(QLatin1String(kLastMacAddress), HVariant(lastMac.constData(), lastMac.size() + 1));
    }
    if (ZorvanClientGUI* gui = EditorViewSupport::clientGUI()) {
        (void)gui->setDeviceName(name);
    }
    // Set before anything can fail, since failureText puts it into the message.
    m_connectAddress = target;
    // Comes before the send, so an answer or refusal that arrives during the call already finds an
    // attempt running.
    setConnecting(true);
    const EditorConnectLink::Fields fields = {
        {"TargetIP", target.toLatin1()},
        {"Direction", direction},
        {"Password", digest},
    };
    if (hlib_failed(EditorConnectLink::send("Connect", fields))) {
        // "Sync" never heard of it: no state change will end the wait.
        tellFailure(QString());
    }
}

void View_EditorPopupConnect::paintBase(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    QPainter p(&widget);
    (void)UIWidgets::drawNinePatch(p, widget.rect(), QStringLiteral(":/Editor/SelectQZ/selectqz_bg"), 30, 30, 50, 50);
    // The caption stands just left of the address field, which begins at x = 250, and is drawn
    // only while that field is shown.
    if (m_directIP) {
        (void)UIWidgets::drawText(p, QRect(160, 182, 90, 24), QStringLiteral("IP Address"), 8,
                                  QColor(QStringLiteral("#bebebe")), Qt::AlignCenter);
    }
}

void View_EditorPopupConnect::paintBaseList(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    QPainter p(&widget);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), QStringLiteral(":/Editor/SelectQZ/selectqz_list_bg"));
    // The explanation appears only in an empty list; with the first console found, its row takes
    // this place.
    if (m_entries.isEmpty() && !m_discoveryNote.isEmpty()) {
        (void)UIWidgets::drawText(p, widget.rect().adjusted(16, 8, -16, -8), m_discoveryNote, 6,
                                  QColor(QStringLiteral("#bebebe")), Qt::AlignCenter | Qt::TextWordWrap);
    }
}

void View_EditorPopupConnect::paintMixerIcon(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    const ZorvanProductInfo& info = ZorvanProductInfo::getInstance();
    // Stays in use for a model number the switch does not know, so a picture name is always
    // formed.
    const char* icon = "icon_None";
    switch (info.getModel(0)) {
    case 1: icon = "icon_QZ6"; break;
    case 2: icon = "icon_QZ4"; break;
    case 3: icon = "icon_QZ2"; break;
    case 4: icon = "icon_QZRack"; break;
    default: break;
    }
    // The name goes below the picture: from y = 50 in a widget 74 high, a strip of 24 remains for
    // it.
    QPainter p(&widget);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), QStringLiteral(":/Editor/SelectQZ/") + QLatin1String(icon));
    (void)UIWidgets::drawText(p, QRect(0, 50, widget.width(), widget.height() - 50),
                              QString::fromLatin1(info.getModelName(0)), 6, QColor(QStringLiteral("#bebebe")),
                              Qt::AlignCenter);
}

}  // namespace ZORVAN
