/*
 * Builds a text box from a frame picture, one inner line edit and an optional CLEAR button, and
 * opens a small COPY, CUT and PASTE panel for it. The inner edit's signals arrive in the box's
 * slots, which either send them on with the box as sender or act on them: focus goes to the
 * editor, and releasing after a hold or a drag goes to showEditPopup. The pop-up is built on the
 * view around the box, so the box follows it through a QPointer and deletes it itself. Both
 * classes take their child buttons from descriptor tables and find them again by name or tag, so
 * tables and lookups have to change together.
 */
#include "Widget_LineEdit.h"

#include "Widget_ZorvanLineEdit.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PALineEdit.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ZORVAN {

namespace {

HVariant zleInt(std::int32_t v) { return HVariant(v); }

const UIWidgets::ButtonStateProperty kZleClear = {
    2, false, "", 0x84, 1,
    {{zleInt(0), 10, "#cfcfcf", nullptr, nullptr, 3, ":/Common/TextBox/textbox_bt_clear",
      ":/Common/TextBox/textbox_bt_clear_handled"},
     {zleInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    0};

// The constructor finds this button by the name "CLEAR" and then moves it, so the position 0, 0
// given here is not the final one. The kZwEnd row closes the table.
const ZorvanWidgetDescriptor kZleClearTable[] = {
    {kZwButton, "CLEAR", Widget_LineEdit::kClearTag, 0, 0, 28, 32, nullptr, nullptr, nullptr, true, true, false,
     nullptr, nullptr, &kZleClear, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// The pop-up's buttons draw no background: the panel picture carries them.
#define ZLE_POPUP_BUTTON(text)                                                                  \
    {                                                                                           \
        2, false, text, 0x84, 1,                                                                \
            {{zleInt(0), 10, "white", nullptr, nullptr, 0, nullptr, nullptr},                   \
             {zleInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},                   \
            0                                                                                   \
    }
const UIWidgets::ButtonStateProperty kZleCopy = ZLE_POPUP_BUTTON("COPY");
const UIWidgets::ButtonStateProperty kZleCut = ZLE_POPUP_BUTTON("CUT");
const UIWidgets::ButtonStateProperty kZlePaste = ZLE_POPUP_BUTTON("PASTE");
#undef ZLE_POPUP_BUTTON

const UIWidgets::FaceProperty kZlePanel = {zleInt(0), 0, nullptr};

// The tags 1 to 3 are used in three places: button() looks them up, releaseButton() switches on
// them, and menuPaintEvent() takes tag - 1 as the index of the held panel picture. The three
// buttons stand side by side from x = 10 to 219 in the 228 pixel panel.
const ZorvanWidgetDescriptor kZlePopupButtons[] = {
    {kZwButton, "COPY", 1, 10, 0, 70, 62, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr, &kZleCopy,
     nullptr},
    {kZwButton, "CUT", 2, 80, 0, 70, 62, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr, &kZleCut,
     nullptr},
    {kZwButton, "PASTE", 3, 150, 0, 70, 62, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kZlePaste, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// The panel has tag 0, by which the pop-up's constructor finds it; the buttons are then searched
// below the panel, not below the pop-up.
const ZorvanWidgetDescriptor kZlePopupTable[] = {
    {kZwBase, "BASE", 0, 0, 0, Widget_PopupEditMenu::kPanelWidth, Widget_PopupEditMenu::kPanelHeight, nullptr,
     nullptr, nullptr, true, false, false, nullptr, nullptr, &kZlePanel, kZlePopupButtons},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

}  // namespace

// ---------------------------------------------------------------------------
// Text box

Widget_LineEdit::Widget_LineEdit(QWidget* parent, const QRect& rect, std::int32_t fontId, bool withClear)
    : UIWidgets::PAWidget(parent)
{
    setObjectName(QStringLiteral("Widget_LineEdit"));
    (void)setOpaque(false);
    setFocusPolicy(Qt::StrongFocus);
    setClickable(true);
    setGeometry(rect);
    const int w = rect.width();
    const int h = rect.height();

    // Stays 0 when no CLEAR button is wanted or found; the inner edit's width below tests m_clear
    // for the same reason.
    int clearWidth = 0;
    if (withClear) {
        ZorvanWidgetFactory factory;
        (void)factory.create(this, kZleClearTable);
        m_clear = findChild<UIWidgets::PAButton*>(QStringLiteral("CLEAR"), Qt::FindDirectChildrenOnly);
        if (m_clear != nullptr) {
            clearWidth = m_clear->width();
            // Leaves 9 pixels at the right and centres the button vertically. In a box of 300 x
            // 50, a button of 28 x 32 goes to x = 300 - 28 - 9 = 263 and y = 24 - 16 = 8.
            m_clear->move(w - clearWidth - 9, (h - 1) / 2 - m_clear->height() / 2);
            m_clear->setFocusPolicy(Qt::StrongFocus);
            (void)connect(m_clear, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_LineEdit::focusEvent);
            (void)connect(m_clear, &UIWidgets::PAButton::released, this, &Widget_LineEdit::releaseButtonClear);
        }
    }

    // The allocation may give null instead of throwing, which is why the forwarding methods test
    // m_lineEdit before using it.
    m_lineEdit = new (std::nothrow) Widget_ZorvanLineEdit(this);
    if (m_lineEdit != nullptr) {
        m_lineEdit->setObjectName(QStringLiteral("LINE_EDIT"));
        m_lineEdit->setTag(kLineEditTag);
        (void)m_lineEdit->setOpaque(false);
        // With a 28 pixel CLEAR button in a box 300 wide the edit gets 300 - 28 - 38 = 234 pixels,
        // so it spans 20 to 253 and leaves 9 pixels before the button at 263. Without the button
        // it gets 270 and leaves 10 pixels at the right edge.
        m_lineEdit->setGeometry(20, 10, m_clear != nullptr ? w - clearWidth - 38 : w - 30, h - 20);
        m_lineEdit->setFocusPolicy(Qt::StrongFocus);
        m_lineEdit->setClickable(true);
        Widget_ZorvanLineEdit* e = m_lineEdit;
        (void)connect(e, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_LineEdit::focusEvent);
        (void)connect(e, &UIWidgets::PALineEdit::pressed, this, &Widget_LineEdit::pressedEvent);
        (void)connect(e, &UIWidgets::PALineEdit::released, this, &Widget_LineEdit::releasedEvent);
        (void)connect(e, &UIWidgets::PALineEdit::holdReleased, this, &Widget_LineEdit::holdReleasedEvent);
        (void)connect(e, &UIWidgets::PALineEdit::dragReleased, this, &Widget_LineEdit::dragReleasedEvent);
        (void)connect(e, &UIWidgets::PALineEdit::keyPress, this, &Widget_LineEdit::keyPressLineEditEvent);
        (void)connect(e, &UIWidgets::PALineEdit::textChanged, this, &Widget_LineEdit::textChangedEvent);
        (void)connect(e, &UIWidgets::PALineEdit::focusIn, this, &Widget_LineEdit::focusInLineEdit);
        (void)connect(e, &UIWidgets::PALineEdit::focusOut, this, &Widget_LineEdit::focusOutLineEdit);
    }
    (void)connect(this, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_LineEdit::focusEvent);
    // The font goes to the wrapped QLineEdit, since that is the widget that holds the text; it may
    // be missing even when the wrapper exists.
    if (m_lineEdit != nullptr && m_lineEdit->editor() != nullptr) {
        m_lineEdit->editor()->setFont(UIWidgets::GUIResourceCache::instance().font(fontId));
        (void)setTextColor(QColor(Qt::white));
    }
}

// The pop-up is made on the view, so it would not go away with the box. The QPointer is null when
// the pop-up is already gone, and deleting null does nothing.
Widget_LineEdit::~Widget_LineEdit() { delete m_popup.data(); }

HResult Widget_LineEdit::setText(const QString& text)
{
    if (m_lineEdit == nullptr) {
        return 0;
    }
    (void)m_lineEdit->setText(text);
    return 0;
}

QString Widget_LineEdit::text() const { return m_lineEdit != nullptr ? m_lineEdit->text() : QString(); }

HResult Widget_LineEdit::setMaxLength(int length)
{
    if (m_lineEdit != nullptr) {
        m_lineEdit->setMaxLength(length);
    }
    return 0;
}

HResult Widget_LineEdit::setEchoMode(QLineEdit::EchoMode mode)
{
    if (m_lineEdit != nullptr) {
        m_lineEdit->setEchoMode(mode);
    }
    return 0;
}

HResult Widget_LineEdit::setValidator(const QValidator* validator)
{
    if (m_lineEdit != nullptr) {
        m_lineEdit->setValidator(validator);
    }
    return 0;
}

HResult Widget_LineEdit::setTextColor(const QColor& color)
{
    if (m_lineEdit == nullptr || m_lineEdit->editor() == nullptr) {
        return 0;
    }
    QLineEdit* e = m_lineEdit->editor();
    QPalette palette = e->palette();
    // The colour is set for all three groups, so the text does not change colour when the window
    // loses activation or the field is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, color);
    }
    e->setPalette(palette);
    return 0;
}

// Decides which frame paintEvent draws. Focus on any widget below the box counts, CLEAR included,
// and an open edit menu counts too, so the frame stays lit while the menu is shown even if the
// focus is elsewhere.
bool Widget_LineEdit::isFocused() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && (focus == this || isAncestorOf(focus))) {
        return true;
    }
    if (m_lineEdit != nullptr) {
        const QLineEdit* e = m_lineEdit->editor();
        return (e != nullptr && e->hasFocus()) || m_lineEdit->isEditMenuVisible();
    }
    return false;
}

HResult Widget_LineEdit::showEditPopup(UIWidgets::PALineEdit* lineEdit, int x, int y, bool hold)
{
    (void)y;
    // Tested before everything else, so a box with its menu switched off answers 0 even where the
    // other conditions would give an error.
    if (!editMenuEnabled) {
        return 0;
    }
    if (!editPopupAllowed || lineEdit == nullptr) {
        return 0x80000000u;
    }
    // Only the direct parent is looked at. A parent that is no PAWidget is an error, while a
    // PAWidget that is no View ends below with 0 and no pop-up; a box inside a container within a
    // view therefore shows none.
    if (qobject_cast<UIWidgets::PAWidget*>(parentWidget()) == nullptr) {
        return 0x80000000u;
    }
    auto* view = qobject_cast<UIWidgets::View*>(parentWidget());
    if (view == nullptr) {
        return 0;
    }
    // Turns the touch point into the view's coordinates and holds it within the line edit, since a
    // drag may end outside it. With the box at 100 and the edit at 20 in it, a release at x = -15
    // counts as 0 and gives 120.
    const int px = this->x() + lineEdit->x() + std::max(0, std::min(x, lineEdit->width()));
    // The touch height is ignored: the panel is placed by the top of the box and reaches from 54
    // pixels above it to 7 below.
    const int py = this->y();
    // A box has at most one pop-up, so the former one goes before the next is made. Deleting it
    // also resets the QPointer.
    delete m_popup.data();
    auto* popup = new (std::nothrow) Widget_PopupEditMenu(view, px, py, lineEdit, hold);
    m_popup = popup;
    if (popup == nullptr) {
        return 0x80000000u;
    }
    if (UIWidgets::PABase* panel = popup->base()) {
        // QRect::right() is the last pixel inside, hence the width - 1. The left edge is corrected
        // last, so in a view narrower than the panel the left side stays visible and the right
        // side is cut.
        QRect r = panel->geometry();
        if (r.right() > view->width() - 1) {
            r.moveRight(view->width() - 1);
        }
        if (r.left() < 0) {
            r.moveLeft(0);
        }
        panel->setGeometry(r);
    }
    popup->show();
    popup->raise();
    return 0;
}

void Widget_LineEdit::repaintParent()
{
    if (auto* p = qobject_cast<UIWidgets::PAWidget*>(parentWidget())) {
        p->update();
    }
}

// Serves the box, the CLEAR button and the inner edit alike: whichever of them gets the focus
// passes it on to the editor, so typing goes on after CLEAR is touched. The event is not consumed.
void Widget_LineEdit::focusEvent(UIWidgets::PAWidget&, QFocusEvent& event, bool& returnConsumed)
{
    if (m_lineEdit != nullptr) {
        if (event.type() == QEvent::FocusIn) {
            (void)m_lineEdit->focusEditor();
        } else if (event.type() == QEvent::FocusOut) {
            m_lineEdit->update();
        }
    }
    repaintParent();
    returnConsumed = false;
}

// Empties the text, drops the selection and gives the focus back to the editor, so the user can
// type at once.
void Widget_LineEdit::releaseButtonClear(UIWidgets::PAButton*)
{
    if (m_lineEdit == nullptr) {
        return;
    }
    (void)m_lineEdit->setText(QString());
    m_lineEdit->setSelection(0, 0);
    (void)m_lineEdit->focusEditor();
}

void Widget_LineEdit::pressedLineEdit(UIWidgets::PALineEdit* edit)
{
    if (edit != nullptr) {
        (void)edit->focusEditor();
    }
    repaintParent();
}

// Releasing after a hold opens the pop-up with hold set, which disables COPY and CUT and leaves
// PASTE if the clipboard has text.
void Widget_LineEdit::holdReleasedEvent(UIWidgets::PALineEdit* edit, QPoint point)
{
    (void)showEditPopup(edit, point.x(), point.y(), true);
}

// Releasing after a drag means that text may be selected, so COPY and CUT are enabled.
void Widget_LineEdit::dragReleasedEvent(UIWidgets::PALineEdit* edit, QPoint point)
{
    (void)showEditPopup(edit, point.x(), point.y(), false);
}

// This slot and the ones for release and key presses swap the inner edit for the box in the
// signal, so a receiver with several boxes can tell which one was used.
void Widget_LineEdit::pressedEvent(UIWidgets::PALineEdit*)
{
    Q_EMIT pressed(this);
    repaintParent();
}

void Widget_LineEdit::releasedEvent(UIWidgets::PALineEdit*) { Q_EMIT released(this); }

void Widget_LineEdit::keyPressLineEditEvent(UIWidgets::PALineEdit*, QKeyEvent* event) { Q_EMIT keyPress(this, event); }

void Widget_LineEdit::textChangedEvent(const QString& text) { Q_EMIT textChanged(text); }

void Widget_LineEdit::focusInLineEdit(UIWidgets::PALineEdit*)
{
    Q_EMIT focusIn(this);
    update();
}

// Losing the focus only repaints the frame; no signal goes out, unlike on gaining it.
void Widget_LineEdit::focusOutLineEdit(UIWidgets::PALineEdit*) { update(); }

void Widget_LineEdit::paintEvent(QPaintEvent*)
{
    // The picture is chosen at paint time from isFocused(), so a change of focus shows only after
    // an update().
    QPainter painter(this);
    (void)UIWidgets::drawBackground(painter, rect(), 3,
                                    isFocused() ? QStringLiteral(":/Common/TextBox/textbox_bg_selected")
                                                : QStringLiteral(":/Common/TextBox/textbox_bg"));
}

// ---------------------------------------------------------------------------
// Touch edit pop-up

Widget_PopupEditMenu::Widget_PopupEditMenu(QWidget* view, int x, int y, UIWidgets::PALineEdit* lineEdit, bool hold)
    : UIWidgets::LocalPopup(view, false), m_lineEdit(lineEdit)
{
    setObjectName(QStringLiteral("Widget_PopupEditMenu"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kZlePopupTable);
    // Without the panel the constructor stops here, and button() then answers null for each tag.
    m_base = qobject_cast<UIWidgets::PABase*>(findChildByTag(0, 0xFFFFFFFFu));
    if (m_base == nullptr) {
        return;
    }
    // Centred on the touch point, kept inside the view.
    const int viewRight = width() - 1;
    // Centres the panel on x, then pushes it inside; the pointer moves to the outer button on the
    // side where the panel was stopped. At a width of 800, x = 400 gives left 286 and the pointer
    // under CUT (2), x = 50 gives -64, so left 0 and COPY (1), and x = 750 gives 636, whose last
    // pixel 863 is past 799, so left 571 and PASTE (3).
    int left = x - kPanelWidth / 2;
    m_pointerButton = 2;
    if (left < 0) {
        left = 0;
        m_pointerButton = 1;
    }
    if (left + kPanelWidth - 1 > viewRight) {
        left = viewRight - kPanelWidth;
        m_pointerButton = 3;
    }
    // Above the touch line, over the box's top 8 pixels.
    m_base->setGeometry(QRect(QPoint(left, y - 54), QPoint(left + kPanelWidth - 1, y + 7)));
    (void)connect(m_base, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_PopupEditMenu::menuPaintEvent);

    const QClipboard* clipboard = QApplication::clipboard();
    if (clipboard == nullptr) {
        return;
    }
    for (int tag = 1; tag <= 3; ++tag) {
        UIWidgets::PAButton* b = button(tag);
        if (b == nullptr) {
            continue;
        }
        // Decided once, when the pop-up is made: PASTE needs text on the clipboard, COPY and CUT
        // need a pop-up opened by dragging. A later change of the clipboard does not alter the
        // buttons.
        b->setEnabled(tag == 3 ? !clipboard->text().isEmpty() : !hold);
        (void)connect(b, &UIWidgets::PAButton::released, this, &Widget_PopupEditMenu::releaseButton);
        (void)connect(b, &UIWidgets::PAWidget::delegateMouseEvent, this, &Widget_PopupEditMenu::menuMouseEvent);
    }
}

Widget_PopupEditMenu::~Widget_PopupEditMenu() = default;

UIWidgets::PAButton* Widget_PopupEditMenu::button(int tag) const
{
    if (m_base == nullptr) {
        return nullptr;
    }
    return qobject_cast<UIWidgets::PAButton*>(m_base->findChildByTag(static_cast<std::uint32_t>(tag), 0xFFFFFFFFu));
}

void Widget_PopupEditMenu::releaseButton(UIWidgets::PAButton* b)
{
    // The line edit may be destroyed while the pop-up is open; the QPointer is then null and the
    // pop-up only hides.
    if (b == nullptr || !b->isEnabled() || m_lineEdit == nullptr || m_lineEdit->editor() == nullptr) {
        hide();
        return;
    }
    QLineEdit* e = m_lineEdit->editor();
    switch (b->tag()) {
    case 1: e->copy(); break;
    case 2: e->cut(); break;
    case 3: e->paste(); break;
    default: break;
    }
    if (m_base != nullptr) {
        m_base->setHandled(false);
    }
    // Hiding rather than deleting matters here: the slot runs inside the button's own signal, and
    // deleting the pop-up would destroy that button during the call.
    hide();
}

// The buttons' presses are passed to the panel as its handled flag, because the panel draws the
// pressed look for them. Mouse events on a disabled button are consumed, so they go no further.
void Widget_PopupEditMenu::menuMouseEvent(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed)
{
    if (m_base != nullptr) {
        if (event.type() == QEvent::MouseButtonPress) {
            m_base->setHandled(true);
            m_base->update();
        } else if (event.type() == QEvent::MouseButtonRelease) {
            m_base->setHandled(false);
            m_base->update();
        }
    }
    returnConsumed = !widget.isEnabled();
}

void Widget_PopupEditMenu::menuPaintEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    // Consumed, because this handler draws the whole face of the panel.
    returnConsumed = true;
    QPainter painter(&widget);
    QString panel = QStringLiteral(":/Common/Keyboard/pop_menu");
    UIWidgets::PAButton* held = nullptr;
    if (widget.isHandled()) {
        static const char* const heldPanels[3] = {":/Common/Keyboard/pop_menu_handled_left",
                                                  ":/Common/Keyboard/pop_menu_handled_center",
                                                  ":/Common/Keyboard/pop_menu_handled_right"};
        // The first pressed button in tag order picks the panel picture: CUT, tag 2, takes index
        // 1, the centre one. If the panel is handled but no button is pressed, the plain picture
        // stays.
        for (int tag = 1; tag <= 3 && held == nullptr; ++tag) {
            UIWidgets::PAButton* b = button(tag);
            if (b != nullptr && b->isPressed()) {
                held = b;
                panel = QLatin1String(heldPanels[tag - 1]);
            }
        }
    }
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), panel);
    UIWidgets::PAButton* under = button(m_pointerButton);
    if (under == nullptr) {
        return;
    }
    // The pointer lights up only when the pressed button is the one it stands under. Without a
    // pressed button held is null and never equals under.
    const QString path = under == held ? QStringLiteral(":/Common/Keyboard/pop_menu_nozzle_handled")
                                       : QStringLiteral(":/Common/Keyboard/pop_menu_nozzle");
    QPixmap scratch;
    const QPixmap& pointer = UIWidgets::GUIResourceCache::instance().pixmap(scratch, path);
    const QRect r = under->geometry();
    // Centres the pointer under its button, near the panel's lower edge. For PASTE at 150 to 219
    // the centre is 184, so a pointer of 20 x 10 is drawn at x = 174 and y = 61 - 10 = 51.
    painter.drawPixmap((r.left() + r.right()) / 2 - pointer.width() / 2, r.bottom() - pointer.height(), pointer);
}

// ---------------------------------------------------------------------------

void setLineEditsShift(QWidget* view, bool on)
{
    if (view == nullptr) {
        return;
    }
    // The search goes through all levels below the view. Boxes added afterwards keep their own
    // mode until this is called again.
    for (Widget_LineEdit* box : view->findChildren<Widget_LineEdit*>()) {
        if (box->lineEdit() != nullptr) {
            box->lineEdit()->selectionMode = on;
        }
    }
}

}  // namespace ZORVAN
