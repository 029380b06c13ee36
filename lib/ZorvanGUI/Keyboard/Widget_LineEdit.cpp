/*
 * Wraps one inner line edit in a painted frame, with an optional clear button and a touch pop-up,
 * and supplies focus, repaint and shift helpers that other widgets share. Signals of the inner
 * edit arrive at slots that mostly send them on with the box as the sender, so owners deal with
 * the box and not with its parts. Focus that reaches the frame or the clear button is handed to
 * the inner editor. The lit frame is worked out at paint time from the current focus, so the focus
 * slots have to request a repaint.
 */
#include "Widget_LineEdit.h"

#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "Widget_PopupEditMenu.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGraphicsProxyWidget>
#include <QPainter>

namespace ZORVAN {

namespace {

const UIWidgets::ButtonStateProperty kZleClearRecord = {
    2,
    false,
    "",
    132,
    1,
    {{HVariant(static_cast<std::int32_t>(0)), 0, "#cfcfcf", nullptr, nullptr, 3, ":/Common/TextBox/textbox_bt_clear",
      ":/Common/TextBox/textbox_bt_clear_handled"},
     {}},
    0};

}  // namespace

bool hasFocusWithin(const QWidget* widget)
{
    if (widget == nullptr) {
        return false;
    }
    // A window embedded in a graphics scene (the editor's canvas) keeps its
    // own focus widget; the application's is the graphics view then.
    const QWidget* top = widget->window();
    const QWidget* focus =
        top != nullptr && top->graphicsProxyWidget() != nullptr ? top->focusWidget() : QApplication::focusWidget();
    // isAncestorOf is false for the widget itself, hence the separate comparison. It also stays
    // within one window, so focus in a separate top-level pop-up does not count.
    return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

void repaintParentPAWidget(QWidget* w)
{
    if (w == nullptr) {
        return;
    }
    // Looks one level up and no further; a parent of another class is left alone.
    if (auto* parent = qobject_cast<UIWidgets::PAWidget*>(w->parentWidget())) {
        parent->update();
    }
}

void setLineEditsShift(QWidget* view, bool on)
{
    if (view == nullptr) {
        return;
    }
    // findChildren searches all depths, so boxes inside nested containers are switched too.
    // Widget_LineEditIPAddress is a different class and is not reached.
    for (Widget_LineEdit* box : view->findChildren<Widget_LineEdit*>()) {
        if (box->lineEdit() != nullptr) {
            box->lineEdit()->selectionMode = on;
        }
    }
}

// The parent must not be null, as its children are searched after the build.
UIWidgets::PAButton* createTextBoxClearButton(QWidget* parent, std::int32_t tag)
{
    const ZorvanWidgetDescriptor table[] = {
        {kZwButton, "CLEAR", tag, 0, 0, 28, 32, nullptr, nullptr, nullptr, true, true, false, nullptr, nullptr,
         &kZleClearRecord, nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    ZorvanWidgetFactory factory;
    (void)factory.create(parent, table);
    // The new button is found again by name and tag among the direct children, so a clear button
    // deeper in the tree, belonging to another box, cannot be picked up by mistake.
    for (UIWidgets::PAButton* b :
         parent->findChildren<UIWidgets::PAButton*>(QStringLiteral("CLEAR"), Qt::FindDirectChildrenOnly)) {
        if (static_cast<std::int32_t>(b->tag()) == tag) {
            return b;
        }
    }
    return nullptr;
}

Widget_LineEdit::Widget_LineEdit(QWidget* parent, const QRect& rect, int fontId, bool withClear)
    : UIWidgets::PAWidget(parent)
{
    setObjectName(QStringLiteral("Widget_LineEdit"));
    (void)setOpaque(false);
    setFocusPolicy(Qt::StrongFocus);
    setClickable(true);
    setGeometry(rect);
    const int w = rect.width();
    const int h = rect.height();
    int clearWidth = 0;
    if (withClear) {
        // The button comes before the line edit because its width decides how much room the text
        // gets.
        m_clearButton = createTextBoxClearButton(this, 102);
        if (m_clearButton != nullptr) {
            clearWidth = m_clearButton->width();
            // Leaves 9 pixels at the right edge and centres the button vertically: in a box of 420
            // by 48, a 28 by 32 button goes to x 383, y 7.
            m_clearButton->move(w - clearWidth - 9, (h - 1) / 2 - m_clearButton->height() / 2);
            m_clearButton->setFocusPolicy(Qt::StrongFocus);
            (void)connect(m_clearButton, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_LineEdit::focusEvent);
            (void)connect(m_clearButton, &UIWidgets::PAButton::released, this, &Widget_LineEdit::releaseButtonClear);
        }
    }
    m_lineEdit = new Widget_ZorvanLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("LINE_EDIT"));
    m_lineEdit->setTag(101);
    (void)m_lineEdit->setOpaque(false);
    // Tests the button and not withClear, so the text gets the space back if the button could not
    // be made. A 420 wide box with a 28 wide button gives 354, so the text ends at 374, 9 pixels
    // before the button; without one it gives 390.
    const int innerWidth = m_clearButton != nullptr ? w - clearWidth - 38 : w - 30;
    m_lineEdit->setGeometry(20, 10, innerWidth, h - 20);
    m_lineEdit->setFocusPolicy(Qt::StrongFocus);
    m_lineEdit->setClickable(true);
    (void)connect(m_lineEdit, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_LineEdit::focusEvent);
    (void)connect(m_lineEdit, &UIWidgets::PALineEdit::pressed, this, &Widget_LineEdit::pressedEvent);
    (void)connect(m_lineEdit, &UIWidgets::PALineEdit::released, this, &Widget_LineEdit::releasedEvent);
    (void)connect(m_lineEdit, &UIWidgets::PALineEdit::holdReleased, this, &Widget_LineEdit::holdReleasedEvent);
    (void)connect(m_lineEdit, &UIWidgets::PALineEdit::dragReleased, this, &Widget_LineEdit::dragReleasedEvent);
    (void)connect(m_lineEdit, &UIWidgets::PALineEdit::keyPress, this, &Widget_LineEdit::keyPressLineEditEvent);
    (void)connect(m_lineEdit, &UIWidgets::PALineEdit::textChanged, this, &Widget_LineEdit::textChangedEvent);
    (void)connect(m_lineEdit, &UIWidgets::PALineEdit::focusIn, this, &Widget_LineEdit::focusInLineEdit);
    (void)connect(m_lineEdit, &UIWidgets::PALineEdit::focusOut, this, &Widget_LineEdit::focusOutLineEdit);
    (void)connect(this, &UIWidgets::PAWidget::delegateFocusEvent, this, &Widget_LineEdit::focusEvent);
    m_lineEdit->editor()->setFont(UIWidgets::GUIResourceCache::instance().font(fontId));
    (void)setTextColor(Qt::white);
}

// The pop-up is held by a QPointer, which turns null if it was destroyed earlier, so the delete
// then does nothing.
Widget_LineEdit::~Widget_LineEdit() { delete m_popup.data(); }

HResult Widget_LineEdit::setText(const QString& text)
{
    if (m_lineEdit != nullptr) {
        (void)m_lineEdit->setText(text);
    }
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

// The validator has to outlive its use by the line edit, since the box keeps no ownership of it.
HResult Widget_LineEdit::setValidator(const QValidator* validator)
{
    if (m_lineEdit != nullptr) {
        m_lineEdit->setValidator(validator);
    }
    return 0;
}

HResult Widget_LineEdit::setTextColor(const QColor& color)
{
    if (m_lineEdit != nullptr) {
        // Changes a copy of the editor's palette, so its other colours stay, and sets the text
        // colour for the active, inactive and disabled groups alike.
        QPalette palette = m_lineEdit->editor()->palette();
        palette.setColor(QPalette::All, QPalette::Text, color);
        m_lineEdit->editor()->setPalette(palette);
    }
    return 0;
}

bool Widget_LineEdit::isFocused() const
{
    if (hasFocusWithin(this)) {
        return true;
    }
    // The edit menu counts as focus so that the frame stays lit while the menu is open, even if
    // the focus has moved to it.
    return m_lineEdit != nullptr && (m_lineEdit->editor()->hasFocus() || m_lineEdit->isEditMenuVisible());
}

// The order of the checks matters to callers: with the edit menu off the answer is 0 even when
// pop-ups are also disallowed.
HResult Widget_LineEdit::showEditPopup(UIWidgets::PALineEdit* lineEdit, int x, int y, bool hold)
{
    if (!m_editMenuEnabled) {
        return 0;
    }
    if (!m_editPopupAllowed || lineEdit == nullptr) {
        return 0x80000000u;
    }
    (void)y;
    // The touch height is dropped and 0 is passed for y. The address of m_popup goes along so that
    // the pop-up can be recorded there for popup() and the destructor.
    return Widget_PopupEditMenu::openFor(this, lineEdit, x, 0, hold, &m_popup);
}

// Serves the frame, the clear button and the inner edit. Gaining focus moves it into the editor;
// losing it just repaints, so the focus can leave the box freely.
void Widget_LineEdit::focusEvent(UIWidgets::PAWidget&, QFocusEvent& event, bool&)
{
    if (event.type() == QEvent::FocusIn) {
        if (m_lineEdit != nullptr) {
            (void)m_lineEdit->focusEditor();
        }
    } else if (event.type() == QEvent::FocusOut && m_lineEdit != nullptr) {
        m_lineEdit->update();
    }
    repaintParentPAWidget(this);
}

void Widget_LineEdit::releaseButtonClear(UIWidgets::PAButton*)
{
    if (m_lineEdit == nullptr) {
        return;
    }
    (void)m_lineEdit->setText(QString());
    // Drops any selection, then returns the focus to the editor so typing can go on straight after
    // clearing.
    m_lineEdit->setSelection(0, 0);
    (void)m_lineEdit->focusEditor();
}

void Widget_LineEdit::pressedLineEdit(UIWidgets::PALineEdit* lineEdit)
{
    if (lineEdit != nullptr) {
        (void)lineEdit->focusEditor();
    }
    repaintParentPAWidget(this);
}

// Hold and drag take the same path and differ in the flag handed to the pop-up.
void Widget_LineEdit::holdReleasedEvent(UIWidgets::PALineEdit* lineEdit, QPoint point)
{
    (void)showEditPopup(lineEdit, point.x(), point.y(), true);
}

void Widget_LineEdit::dragReleasedEvent(UIWidgets::PALineEdit* lineEdit, QPoint point)
{
    (void)showEditPopup(lineEdit, point.x(), point.y(), false);
}

void Widget_LineEdit::pressedEvent(UIWidgets::PALineEdit*)
{
    Q_EMIT pressed(this);
    repaintParentPAWidget(this);
}

void Widget_LineEdit::releasedEvent(UIWidgets::PALineEdit*) { Q_EMIT released(this); }

// The event pointer is passed on unchanged, which lets an owner look for keys such as Return.
void Widget_LineEdit::keyPressLineEditEvent(UIWidgets::PALineEdit*, QKeyEvent* event) { Q_EMIT keyPress(this, event); }

void Widget_LineEdit::textChangedEvent(const QString& text) { Q_EMIT textChanged(text); }

void Widget_LineEdit::focusInLineEdit(UIWidgets::PALineEdit*)
{
    Q_EMIT focusIn(this);
    update();
}

// There is no matching signal for owners here; the repaint alone is needed to put out the frame.
void Widget_LineEdit::focusOutLineEdit(UIWidgets::PALineEdit*) { update(); }

// Asks isFocused() afresh on each paint instead of keeping a flag, so the frame cannot disagree
// with the focus once it is repainted.
void Widget_LineEdit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    (void)UIWidgets::drawBackground(p, rect(), 3,
                                    isFocused() ? QStringLiteral(":/Common/TextBox/textbox_bg_selected")
                                                : QStringLiteral(":/Common/TextBox/textbox_bg"));
}

}  // namespace ZORVAN
