/*
 * Builds a confirmation dialog from static widget tables and turns its two buttons into a plain
 * close or a request to end the link. The constructor creates the widgets and finds them by object
 * name, onOpen writes the question, and resizeEvent keeps the box centred. Both buttons arrive in
 * releaseButton, which tells them apart by object name, so the names in the tables and in the code
 * must agree to the letter.
 */
#include "Connect/View_EditorPopupDisconnect.h"

#include "Connect/ZorvanEditorConnectLink.h"
#include "Views/view_EditorFace.h"
#include "ZorvanClientGUI.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "hlib_debug.h"

#include <QMouseEvent>
#include <QResizeEvent>

namespace ZORVAN {

namespace {

const UIWidgets::FaceProperty kEpdBase = {HVariant(std::int32_t(0)), 2, ":/Common/Confirmation/cfm_bg"};
const UIWidgets::ButtonStateProperty kEpdDisconnect = {
    2,
    false,
    "Disconnect",
    132,
    1,
    {{HVariant(std::int32_t(0)), 7, "#dadada", nullptr, nullptr, 3, ":/Common/Confirmation/cfm_bt",
      ":/Common/Confirmation/cfm_bt_handled"},
     {}},
    0};
const UIWidgets::ButtonStateProperty kEpdCancel = {
    2,
    false,
    "Cancel",
    132,
    1,
    {{HVariant(std::int32_t(0)), 6, "#dadada", nullptr, nullptr, 3, ":/Common/Confirmation/cfm_bt",
      ":/Common/Confirmation/cfm_bt_handled"},
     {}},
    0};
const UIWidgets::LabelProperty kEpdMessage = {false, 12, "#dadada", 132, "", HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::LabelProperty kEpdTitle = {false, 0, "white", 132, "", HVariant(std::int32_t(0)), 0, nullptr};

// The numbers after the 0 are x, y, width and height inside the 432 by 211 base. Cancel spans 82
// to 202 and the other button 230 to 350, which leaves 82 on either side. The descriptor that
// points here gives no count, so the kZwEnd row must stay last.
const ZorvanWidgetDescriptor kEpdChildren[] = {
    {kZwButton, "DisonnectButton", 0, 230, 137, 120, 50, nullptr, nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kEpdDisconnect, nullptr},
    {kZwButton, "Cancel", 0, 82, 137, 120, 50, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kEpdCancel, nullptr},
    {kZwLabel, "MessageLabel", 0, 16, 69, 400, 54, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kEpdMessage, nullptr},
    {kZwLabel, "TitleLabel", 0, 197, 23, 39, 39, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kEpdTitle, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
};
const ZorvanWidgetDescriptor kEpdTable[] = {
    {kZwBase, "Base", 0, 0, 0, 432, 211, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr, &kEpdBase,
     kEpdChildren},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

View_EditorPopupDisconnect::View_EditorPopupDisconnect(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_EditorAbstractPopup(info, parent)
{
    // An empty layer rectangle gives a provisional 1280 by 700; onOpen replaces the size with the
    // window's own when that can be read.
    const QRect layer = EditorViewSupport::layerRect(*this);
    setGeometry(QRect(QPoint(0, 0), layer.isEmpty() ? QSize(1280, 700) : layer.size()));
    setObjectName(QStringLiteral("View_EditorPopupDisconnect"));
    (void)setOpaque(false);
    (void)EditorViewSupport::buildTable(this, kEpdTable);
    m_base = findChild<UIWidgets::PABase*>(QStringLiteral("Base"));
    // Each lookup runs only if the one before it succeeded, so the single test of disconnect below
    // covers the base, both labels and both buttons. If it fails, neither button is connected and
    // the members may be null, hence the null tests in later methods.
    auto* title = m_base != nullptr ? m_base->findChild<UIWidgets::PALabel*>(QStringLiteral("TitleLabel")) : nullptr;
    m_message = title != nullptr ? m_base->findChild<UIWidgets::PALabel*>(QStringLiteral("MessageLabel")) : nullptr;
    auto* cancel =
        m_message != nullptr ? m_base->findChild<UIWidgets::PAButton*>(QStringLiteral("Cancel")) : nullptr;
    auto* disconnect =
        cancel != nullptr ? m_base->findChild<UIWidgets::PAButton*>(QStringLiteral("DisonnectButton")) : nullptr;
    if (disconnect == nullptr) {
        (void)hlib_dbgbrk(__FILE__, __LINE__);
        return;
    }
    (void)title->setText(QStringLiteral(":/Common/Confirmation/cfm_icon_warn"));
    (void)connect(cancel, &UIWidgets::PAButton::released, this, &View_EditorPopupDisconnect::releaseButton);
    (void)connect(disconnect, &UIWidgets::PAButton::released, this, &View_EditorPopupDisconnect::releaseButton);
}

View_EditorPopupDisconnect::~View_EditorPopupDisconnect() = default;

HResult View_EditorPopupDisconnect::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_EditorAbstractPopup::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    if (ZorvanClientGUI* gui = EditorViewSupport::clientGUI()) {
        int w = width();
        int h = height();
        if (!hlib_failed(gui->getWindowSize(&w, &h))) {
            setGeometry(0, 0, w, h);
        }
    }
    // Without _MixerName the message stays empty but is still written, so that no text from an
    // earlier opening can remain.
    QString message;
    const QVariant name = args.value(QStringLiteral("_MixerName"));
    if (name.isValid()) {
        message = QStringLiteral("Disconnect %1?").arg(name.toString());
    }
    if (m_message != nullptr) {
        (void)m_message->setText(message);
    }
    return 0;
}

HResult View_EditorPopupDisconnect::onRefresh() { return View_EditorAbstractPopup::onRefresh(); }

void View_EditorPopupDisconnect::resizeEvent(QResizeEvent* event)
{
    const QSize s = event->size();
    setGeometry(0, 0, s.width(), s.height());
    if (m_base != nullptr) {
        // 216 is half of 432 and 105 is half of 211 rounded down: in a 1280 by 700 view the base
        // lands at x 424, y 245.
        m_base->setGeometry(s.width() / 2 - 216, s.height() / 2 - 105, 432, 211);
    }
}

// Accepting the press keeps Qt from passing it on to the parent widget.
void View_EditorPopupDisconnect::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Both buttons end here, so canceled() also follows a confirmed disconnect; it is emitted even
// when guiSystem() gives null.
void View_EditorPopupDisconnect::closePopup()
{
    if (UIWidgets::IGUISystem* gui = guiSystem()) {
        (void)gui->closeView(QStringLiteral("LayerEditorPopup"), QString(), true);
    }
    Q_EMIT canceled();
}

void View_EditorPopupDisconnect::releaseButton(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    if (button->objectName() == QLatin1String("Cancel")) {
        closePopup();
    } else if (button->objectName() == QLatin1String("DisonnectButton")) {
        // The panel is notified before the command goes out, so it already knows the user's intent
        // when the link ends. The command does not depend on the GUI system being there, and its
        // result is dropped: the pop-up closes either way.
        if (UIWidgets::IGUISystem* gui = guiSystem()) {
            const QVariantMap args{{QStringLiteral("_Disconnect"), QStringLiteral("Disconnect")}};
            (void)gui->notifyView(args, QStringLiteral("LayerEditorConnect"), QStringLiteral("View_EditorConnect"),
                                  true);
        }
        (void)EditorConnectLink::send("Disconnect");
        closePopup();
    }
}

}  // namespace ZORVAN
