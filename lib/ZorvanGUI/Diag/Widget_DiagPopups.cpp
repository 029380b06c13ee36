/*
 * Turns static widget tables into hidden pop-ups that put a question or message on screen and
 * report the button pressed by a signal. One shared builder creates the widgets and connects the
 * base's painting and the button presses to the slots of each class; the owner then sets the id or
 * type and the text before showing the pop-up. A press first sends the signal, with the stored id
 * or type echoed back, then hides the pop-up and asks for the focus to return. Confirming
 * kConfirmInitializeAll is the exception: that pop-up stays on screen with its buttons disabled.
 */
#include "Widget_DiagPopups.h"

#include "ZorvanGUISystem.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "gui_Debug.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPen>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::StateProperty;

// The look and children arguments go into the descriptor as addresses, so the properties and child
// arrays must be static like the tables themselves.
#define DPP_W(type, name, x, y, w, h, look, children)                                                           \
    ZorvanWidgetDescriptor                                                                                     \
    {                                                                                                          \
        type, name, 0, x, y, w, h, nullptr, nullptr, nullptr, true, false, true, nullptr, nullptr, look, children \
    }
#define DPP_END DPP_W(kZwEnd, nullptr, 0, 0, 0, 0, nullptr, nullptr)

// The child positions below are laid out for this size: the paired buttons span x 92 to 171 and
// 227 to 306, which leaves 92 and 93 pixels at the sides, and the single button sits at (400 - 80)
// / 2 = 160.
constexpr int kBaseWidth = 400;
constexpr int kBaseHeight = 200;

const FaceProperty kBaseFace = {HVariant(std::int32_t(0)), 0, nullptr};
const LabelProperty kMessage = {false, 8, "black", 0x84, "Title", HVariant(std::int32_t(0)), 1, "white"};
const LabelProperty kProductType = {false, 14, "black", 0x84, "Title", HVariant(std::int32_t(0)), 1, "white"};
// The pop-up buttons share this look and differ only in their caption; the second state entry
// carries no look of its own.
ButtonStateProperty pushButton(const char* text)
{
    return {2,
            false,
            text,
            0x84,
            1,
            {StateProperty{HVariant(std::int32_t(0)), 10, "white", nullptr, nullptr, 1, "gray", "cyan"},
             StateProperty{HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
            0};
}
const ButtonStateProperty kCancel = pushButton("CANCEL");
const ButtonStateProperty kOk = pushButton("OK");
const ButtonStateProperty kFail = pushButton("FAIL");
const ButtonStateProperty kPass = pushButton("PASS");
const ButtonStateProperty kButton1 = pushButton("");

const ZorvanWidgetDescriptor kConfirmChildren[] = {
    DPP_W(kZwLabel, "Message", 0, 30, 400, 50, &kMessage, nullptr),
    DPP_W(kZwButton, "Cancel", 92, 105, 80, 50, &kCancel, nullptr),
    DPP_W(kZwButton, "Ok", 227, 105, 80, 50, &kOk, nullptr),
    DPP_END,
};
const ZorvanWidgetDescriptor kConfirmTable[] = {
    DPP_W(kZwBase, "PopupConfirmBase", 0, 0, kBaseWidth, kBaseHeight, &kBaseFace, kConfirmChildren),
    DPP_END,
};
// Both product-type labels lie inside the question's rectangle, y 20 to 89: "ProductTypeMessage"
// takes y 40 to 69 and "ProductType" y 37 to 72. An owner that shows them has to keep its question
// clear of that area.
const ZorvanWidgetDescriptor kJudgmentChildren[] = {
    DPP_W(kZwLabel, "Message", 0, 20, 400, 70, &kMessage, nullptr),
    DPP_W(kZwButton, "Fail", 92, 105, 80, 50, &kFail, nullptr),
    DPP_W(kZwButton, "Pass", 227, 105, 80, 50, &kPass, nullptr),
    DPP_W(kZwLabel, "ProductTypeMessage", 84, 40, 231, 30, &kMessage, nullptr),
    DPP_W(kZwLabel, "ProductType", 226, 37, 41, 36, &kProductType, nullptr),
    DPP_END,
};
const ZorvanWidgetDescriptor kJudgmentTable[] = {
    DPP_W(kZwBase, "PopupJudgmentBase", 0, 0, kBaseWidth, kBaseHeight, &kBaseFace, kJudgmentChildren),
    DPP_END,
};
const ZorvanWidgetDescriptor kMessageChildren[] = {
    DPP_W(kZwLabel, "Message", 0, 30, 400, 50, &kMessage, nullptr),
    DPP_W(kZwButton, "Button1", 160, 105, 80, 50, &kButton1, nullptr),
    DPP_END,
};
const ZorvanWidgetDescriptor kMessageTable[] = {
    DPP_W(kZwBase, "PopupBase", 0, 0, kBaseWidth, kBaseHeight, &kBaseFace, kMessageChildren),
    DPP_END,
};

#undef DPP_W
#undef DPP_END

// Builds the table, centres its base in the pop-up, connects the base's
// painting and every button's press, and hides the pop-up.
template <class Popup, class Paint, class Press>
void buildPopup(Popup* popup, const ZorvanWidgetDescriptor* table, const char* baseName, Paint paint, Press press)
{
    // className() includes the namespace, so section() keeps what follows the last "::":
    // "ZORVAN::Widget_DiagPopupConfirm" becomes "Widget_DiagPopupConfirm".
    popup->setObjectName(QString::fromLatin1(Popup::staticMetaObject.className()).section(QLatin1String("::"), -1));
    ZorvanWidgetFactory factory;
    (void)factory.create(popup, table);
    // baseName must equal the name of the base entry in the table, otherwise the base is neither
    // centred nor painted by the pop-up.
    if (auto* base = popup->template findChild<UIWidgets::PABase*>(QLatin1String(baseName))) {
        // Uses the pop-up's size at construction: 800 by 480 puts the 400 by 200 base at (200,
        // 140). qMax keeps the top left corner in view when the pop-up is smaller than the base.
        base->move(qMax(0, (popup->width() - base->width()) / 2), qMax(0, (popup->height() - base->height()) / 2));
        (void)QObject::connect(base, &UIWidgets::PAWidget::delegatePaintEvent, popup, paint);
    }
    // The search has to be recursive, because the tables place the buttons under the base and not
    // directly under the pop-up.
    for (UIWidgets::PAButton* button : popup->template findChildren<UIWidgets::PAButton*>()) {
        (void)QObject::connect(button, &UIWidgets::PAButton::pressed, popup, press);
    }
    popup->hide();
}

// The white base with the magenta frame one pixel outside the chosen button.
void paintPopupBase(QWidget* popup, UIWidgets::PAWidget& widget, bool& returnConsumed, const char* framed)
{
    // Any other kind of widget is left undrawn and marked as not consumed; for the base the flag
    // keeps the value it came in with.
    if (qobject_cast<UIWidgets::PABase*>(&widget) == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), Qt::white);
    if (framed == nullptr) {
        return;
    }
    auto* button = popup->findChild<UIWidgets::PAButton*>(QLatin1String(framed));
    if (button == nullptr) {
        return;
    }
    // The geometry is relative to the base, which is also the widget painted here, so no mapping
    // is needed. "Cancel" at (92, 105), 80 by 50, gives a frame from (91, 104) to (172, 155).
    const QRect g = button->geometry();
    painter.setPen(QPen(QBrush(Qt::magenta), 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(g.x() - 1, g.y() - 1), QPointF(g.x() + g.width(), g.y() + g.height())));
}

// Hides the pop-up and hands the focus back to the diagnostic screen.
void closeAndRefocus(QWidget* popup)
{
    // Hiding comes first and does not depend on the GUI system, so the pop-up closes even when the
    // focus request cannot be sent.
    popup->hide();
    QCoreApplication* app = QCoreApplication::instance();
    auto* gui = app != nullptr ? app->findChild<ZorvanGUISystem*>(QStringLiteral("GUISystem")) : nullptr;
    if (gui == nullptr) {
        return;
    }
    (void)gui->notifyView(QVariantMap{{QStringLiteral("_Diag_Event"), QStringLiteral("SET_FOCUS_DIAG_VIEW")}},
                          QStringLiteral("LayerDiag"), QStringLiteral("View_Diag"), true);
}

// file and line serve only the debug report for a missing label; repaint adds an explicit update()
// once the text is set.
HResult setChildLabel(QWidget* popup, const QString& text, bool repaint, const char* file, int line)
{
    auto* label = popup->findChild<UIWidgets::PALabel*>(QStringLiteral("Message"));
    if (label == nullptr) {
        (void)UIWidgets::reportDebugBreak(file, line);
        return 0x80000000u;
    }
    (void)label->setText(text);
    if (repaint) {
        label->update();
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------

Widget_DiagPopupConfirm::Widget_DiagPopupConfirm(QWidget* parent) : UIWidgets::LocalPopup(parent, true)
{
    buildPopup(this, kConfirmTable, "PopupConfirmBase", &Widget_DiagPopupConfirm::paintBase, &Widget_DiagPopupConfirm::pressButton);
}

const ZorvanWidgetDescriptor* Widget_DiagPopupConfirm::widgetTable() { return kConfirmTable; }

// The stored type comes back with the answer, so the owner can tell which question was answered.
// It also decides what "Ok" does, so it must be set before the press.
HResult Widget_DiagPopupConfirm::setConfirmType(std::uint32_t type)
{
    confirmType = type;
    return 0;
}

HResult Widget_DiagPopupConfirm::setButtonsDisabled(bool disabled)
{
    auto* cancel = findChild<UIWidgets::PAButton*>(QStringLiteral("Cancel"));
    auto* ok = findChild<UIWidgets::PAButton*>(QStringLiteral("Ok"));
    // Both buttons are looked up before either is touched, so they cannot end up in different
    // states.
    if (cancel == nullptr || ok == nullptr) {
        return 0x80000000u;
    }
    for (UIWidgets::PAButton* b : {cancel, ok}) {
        b->setDisabled(disabled);
        b->update();
    }
    return 0;
}

// Enabling the buttons undoes the state left by a processing run, so the same pop-up can ask
// again. A missing button does not stop the text; the label alone decides the result.
HResult Widget_DiagPopupConfirm::setMessage(const QString& text)
{
    (void)setButtonsDisabled(false);
    return setChildLabel(this, text, true, "lib/ZorvanGUI/Diag/widget_DiagPopupConfirm", 107);
}

void Widget_DiagPopupConfirm::paintBase(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    // focusButton is read at painting time, so a new value shows only once the base is repainted.
    paintPopupBase(this, widget, returnConsumed, focusButton == 1 ? "Cancel" : focusButton == 2 ? "Ok" : nullptr);
}

void Widget_DiagPopupConfirm::pressButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    const QString name = pButton->objectName();
    if (name == QLatin1String("Cancel")) {
        // With a direct connection the owner's slot runs to its end here while the pop-up is still
        // shown. The hide at the end of this method comes after it and wins over a show() made in
        // the slot.
        Q_EMIT signalPopupConfirm(0, confirmType);
    } else if (name == QLatin1String("Ok")) {
        // setMessage() enables both buttons, so the disabling has to follow it; in the other order
        // "Ok" could be pressed again during processing. The early return also skips the focus
        // request, so the focus is not handed back on this path.
        if (confirmType == kConfirmInitializeAll) {
            // Stays shown, processing, until its owner hides it.
            (void)setMessage(QStringLiteral("Processing..."));
            (void)setButtonsDisabled(true);
            Q_EMIT signalPopupConfirm(1, 1);
            return;
        }
        Q_EMIT signalPopupConfirm(1, confirmType);
    }
    closeAndRefocus(this);
}

// ---------------------------------------------------------------------------

Widget_DiagPopupJudgment::Widget_DiagPopupJudgment(QWidget* parent) : UIWidgets::LocalPopup(parent, true)
{
    buildPopup(this, kJudgmentTable, "PopupJudgmentBase", &Widget_DiagPopupJudgment::paintBase, &Widget_DiagPopupJudgment::pressButton);
    // The product-type labels are there for the owner; they start hidden so
    // that they do not cover the question.
    for (const char* name : {"ProductTypeMessage", "ProductType"}) {
        if (auto* label = findChild<UIWidgets::PALabel*>(QLatin1String(name))) {
            label->hide();
        }
    }
}

const ZorvanWidgetDescriptor* Widget_DiagPopupJudgment::widgetTable() { return kJudgmentTable; }

// Kept only to be echoed with the verdict: for command 7, "Pass" sends (1, 7) and "Fail" sends (0,
// 7).
HResult Widget_DiagPopupJudgment::setCommandId(std::uint32_t id)
{
    commandId = id;
    return 0;
}

HResult Widget_DiagPopupJudgment::setMessage(const QString& text)
{
    return setChildLabel(this, text, true, "lib/ZorvanGUI/Diag/widget_DiagPopupJudgment", 60);
}

void Widget_DiagPopupJudgment::paintBase(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    paintPopupBase(this, widget, returnConsumed, focusButton == 1 ? "Fail" : focusButton == 2 ? "Pass" : nullptr);
}

void Widget_DiagPopupJudgment::pressButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    const QString name = pButton->objectName();
    if (name == QLatin1String("Fail")) {
        Q_EMIT signalPopupResult(0, commandId);
    } else if (name == QLatin1String("Pass")) {
        Q_EMIT signalPopupResult(1, commandId);
    }
    // Reached for a button of any name, so a press closes the pop-up even when it matched neither
    // verdict and sent no signal.
    closeAndRefocus(this);
}

// ---------------------------------------------------------------------------

Widget_DiagPopupMessage::Widget_DiagPopupMessage(QWidget* parent) : UIWidgets::LocalPopup(parent, true)
{
    buildPopup(this, kMessageTable, "PopupBase", &Widget_DiagPopupMessage::paintBase, &Widget_DiagPopupMessage::pressButton);
}

const ZorvanWidgetDescriptor* Widget_DiagPopupMessage::widgetTable() { return kMessageTable; }

HResult Widget_DiagPopupMessage::setCommandId(std::uint32_t id)
{
    commandId = id;
    return 0;
}

HResult Widget_DiagPopupMessage::setMessage(const QString& text)
{
    return setChildLabel(this, text, false, "lib/ZorvanGUI/Diag/widget_DiagPopupMessage", 62);
}

// The caption outlives a change of type, since setPopupType() only shows or hides the button. An
// owner that reuses the pop-up for another purpose must set the text again.
HResult Widget_DiagPopupMessage::setButtonText(const QString& text)
{
    auto* button = findChild<UIWidgets::PAButton*>(QStringLiteral("Button1"));
    if (button == nullptr) {
        (void)UIWidgets::reportDebugBreak("lib/ZorvanGUI/Diag/widget_DiagPopupMessage", 75);
        return 0x80000000u;
    }
    button->setText(text);
    return 0;
}

HResult Widget_DiagPopupMessage::setPopupType(DiagPopupType type)
{
    // The enum is unsigned, so this one comparison rejects every integer cast from outside 0 to 4;
    // a 5 leaves the type and the button as they were.
    if (type > kDiagPopupType4) {
        return 0x80000000u;
    }
    popupType = type;
    // The button is shown explicitly as well as hidden, otherwise it would stay away after a type
    // 3 message was followed by another type.
    if (auto* button = findChild<UIWidgets::PAButton*>(QStringLiteral("Button1"))) {
        button->setVisible(type != kDiagPopupNoButton);
    }
    return 0;
}

void Widget_DiagPopupMessage::paintBase(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    // There is no focusButton here: the only button is framed for every type that shows it.
    paintPopupBase(this, widget, returnConsumed, popupType != kDiagPopupNoButton ? "Button1" : nullptr);
}

// The table has a single button, so its name is not checked and the type tells the owner what the
// press meant. With kDiagPopupNoButton no press can arrive, so the owner has to hide the pop-up
// itself.
void Widget_DiagPopupMessage::pressButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    Q_EMIT signalPopupType(popupType, commandId);
    closeAndRefocus(this);
}

}  // namespace ZORVAN
