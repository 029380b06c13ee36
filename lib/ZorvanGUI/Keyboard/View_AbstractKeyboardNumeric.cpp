/*
 * Lets the user edit one numeric parameter, held in a slot chosen by the subclass, with a text box
 * and a soft keypad. A refresh fills the box from the slot. Enter, from the keypad or a keyboard,
 * leads to onDone(), which converts the text, writes it and closes the view; cancelling closes it
 * without writing.
 */
#include "View_AbstractKeyboardNumeric.h"

#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "Keyboard/ZorvanTypedValues.h"

#include "expr_IExpression.h"
#include "gui_PAButton.h"
#include "gui_ValueMapper.h"

#include <QKeyEvent>

namespace ZORVAN {

View_AbstractKeyboardNumeric::View_AbstractKeyboardNumeric(UIWidgets::ViewInfo* info, QWidget* parent,
                                                           const char* titleImage, std::uint32_t editedSlot)
    : View_AbstractIncoming(info, parent), m_editedSlot(editedSlot)
{
    m_keyboard = new Widget_SoftKeyboard(this, Widget_SoftKeyboard::kNumericKeypad);
    // The keypad sits on the bottom edge, whatever the view's height.
    m_keyboard->move(0, height() - m_keyboard->height());
    (void)connect(m_keyboard, &Widget_SoftKeyboard::enter, this, &View_AbstractKeyboardNumeric::softKeyEnter);
    m_lineEdit = new Widget_LineEdit(this, QRect(250, 80, 300, 50), 12, true);
    (void)m_lineEdit->setMaxLength(kMaxTextLength);
    (void)connect(m_lineEdit, &Widget_LineEdit::keyPress, this, &View_AbstractKeyboardNumeric::keyPressLineEdit);
    (void)setTitle(QLatin1String(titleImage));
}

View_AbstractKeyboardNumeric::~View_AbstractKeyboardNumeric() = default;

void View_AbstractKeyboardNumeric::showValue()
{
    if (m_lineEdit == nullptr) {
        return;
    }
    QString text;
    UIWidgets::ValueMapper mapper;
    (void)mapper.text(modelData(m_editedSlot), expression(m_editedSlot), text, 1);
    (void)m_lineEdit->setText(text);
}

HResult View_AbstractKeyboardNumeric::onRefresh()
{
    const HResult r = View_AbstractIncoming::onRefresh();
    // After a failed refresh the box keeps its old text.
    if (hlib_failed(r)) {
        return r;
    }
    showValue();
    return 0;
}

HResult View_AbstractKeyboardNumeric::onOpened()
{
    const HResult r = View_AbstractIncoming::onOpened();
    (void)focusFirstWidget();
    return r;
}

// Needs both the slot's data and its expression, and fails without writing if either is absent.
HResult View_AbstractKeyboardNumeric::writeText(const QString& text)
{
    ModelFramework::IModelData* data = modelData(m_editedSlot);
    Expression::IExpression* expr = expression(m_editedSlot);
    if (data == nullptr || expr == nullptr) {
        return 0x80000000u;
    }
    HVariant value;
    const HResult converted = typedNumericValue(*expr, typedValueAttributes(*data), text, value);
    // A range error doesn't stop the write: the converter's value is still stored, and the range
    // code is returned at the end so the caller can tell.
    if (hlib_failed(converted) && converted != Expression::EXPR_E_RANGE) {
        return converted;
    }
    const HResult written = data->setValue(value, 0);
    if (hlib_failed(written)) {
        return written;
    }
    ++m_writes;
    return converted;
}

// The view closes even when the text can't be converted; the parameter then keeps its value.
HResult View_AbstractKeyboardNumeric::onDone()
{
    if (m_lineEdit == nullptr) {
        return 0x80000000u;
    }
    (void)writeText(m_lineEdit->text());
    return closeSelf();
}

HResult View_AbstractKeyboardNumeric::focusFirstWidget()
{
    // A view that isn't the current one must not pull the focus to itself.
    if (!isCurrentView() || m_lineEdit == nullptr) {
        return 0x80000000u;
    }
    m_lineEdit->setFocus(Qt::OtherFocusReason);
    return 0;
}

// The requested widget is ignored, because typing belongs in the one box.
HResult View_AbstractKeyboardNumeric::setFocusTo(QWidget* /*widget*/)
{
    return focusFirstWidget();
}

void View_AbstractKeyboardNumeric::softKeyCancel()
{
    if (viewInfo() == nullptr) {
        return;
    }
    (void)incomingGUI()->closeView(viewInfo()->layerName(), viewInfo()->viewName(), true);
}

void View_AbstractKeyboardNumeric::softKeyEnter()
{
    (void)onDone();
}

void View_AbstractKeyboardNumeric::keyPressLineEdit(Widget_LineEdit* box, QKeyEvent* event)
{
    if (box == nullptr || event == nullptr) {
        return;
    }
    // Only the two Enter keys confirm; other keys are left to the box.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        return;
    }
    // The keypad's Enter reached OK through enter() already: the key it
    // then sends to the box is the same press, not a second OK.
    if (m_keyboard != nullptr && m_keyboard->isDeliveringKey()) {
        return;
    }
    (void)onDone();
}

}  // namespace ZORVAN
