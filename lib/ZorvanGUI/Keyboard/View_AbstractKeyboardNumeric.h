#pragma once

#include "View_AbstractIncoming.h"

#include <cstdint>

class QKeyEvent;

namespace ZORVAN {

class Widget_LineEdit;
class Widget_SoftKeyboard;

// The base of the numeric entry views of "LayerIncoming" and
// "LayerLibrarySub": one parameter's value as text in a box (250, 80, 300 x
// 50) over the numeric keypad along the bottom edge. Opening shows the
// current value (the number without its unit); OK, the keypad's Enter or
// Return in the box parse the text through the parameter's expression and
// write it once, limited to the parameter's range, then close the view; a
// text the expression cannot read writes nothing and closes all the same.
// Cancel closes without writing. A derived view names the edited slot and
// binds it. Qt main thread only.
class View_AbstractKeyboardNumeric : public View_AbstractIncoming {
    Q_OBJECT
public:
    // The box keeps at most this many characters (a number and its sign).
    static constexpr int kMaxTextLength = 24;

    View_AbstractKeyboardNumeric(UIWidgets::ViewInfo* info, QWidget* parent, const char* titleImage,
                                 std::uint32_t editedSlot);
    ~View_AbstractKeyboardNumeric() override;

    // The current value of the edited slot as text (empty when unbound).
    HResult onRefresh() override;
    HResult onOpened() override;
    // Writes the typed value (or nothing) and closes; 0x80000000 without a
    // box (the view stays).
    HResult onDone() override;
    // The box takes the focus while the view is the current one.
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;

    // What OK writes for text: the expression's conversion, written when it
    // succeeded (0) or only limited the value to the range (the written
    // range end; 0x80000005); 0x80000000 with nothing written when the slot
    // is unbound or the text cannot be read, or the memory's refusal.
    HResult writeText(const QString& text);

    std::uint32_t editedSlot() const { return m_editedSlot; }
    Widget_LineEdit* lineEdit() const { return m_lineEdit; }
    Widget_SoftKeyboard* keyboard() const { return m_keyboard; }
    // How many times the typed value was written since the view was made.
    std::uint32_t writeCount() const { return m_writes; }

public Q_SLOTS:
    void softKeyCancel();
    void softKeyEnter();
    void keyPressLineEdit(Widget_LineEdit* box, QKeyEvent* event);

protected:
    // Shows the slot's value in the box.
    void showValue();

private:
    Widget_SoftKeyboard* m_keyboard = nullptr;
    Widget_LineEdit* m_lineEdit = nullptr;
    std::uint32_t m_editedSlot = 0;
    std::uint32_t m_writes = 0;
};

}  // namespace ZORVAN
