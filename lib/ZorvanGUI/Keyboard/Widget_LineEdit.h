#pragma once

#include "Keyboard/Widget_PopupEditMenu.h"
#include "gui_PAWidget.h"

#include "hlib_result.h"

#include <QLineEdit>
#include <QPointer>
#include <QRect>

class QValidator;

namespace UIWidgets {
class PAButton;
class PALineEdit;
}  // namespace UIWidgets

namespace ZORVAN {


class Widget_ZorvanLineEdit;

// True when the widget or any widget below it has the keyboard focus.
[[nodiscard]] bool hasFocusWithin(const QWidget* widget);

// The text box of the keyboard screens and of the editor's connection
// dialog: a nine-patch frame that lights while the box holds the focus, one
// inner Widget_ZorvanLineEdit ("LINE_EDIT", tag 101), an optional "CLEAR"
// button and the touch edit pop-up (hold or drag, then release). The
// forwarding operations answer 0 and do nothing when the inner line edit
// could not be made. Qt main thread only.
class Widget_LineEdit : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    Widget_LineEdit(QWidget* parent, const QRect& rect, int fontId, bool withClear);
    ~Widget_LineEdit() override;

    HResult setText(const QString& text);
    QString text() const;
    HResult setMaxLength(int length);
    HResult setEchoMode(QLineEdit::EchoMode mode);
    // The validator is not owned by the box.
    HResult setValidator(const QValidator* validator);
    HResult setTextColor(const QColor& color);
    // The box, a widget below it or the inner line edit has the focus, or
    // the inner line edit shows its edit menu.
    bool isFocused() const;

    // Holding or dragging opens no pop-up while this is off (password boxes).
    void setEditMenuEnabled(bool on) { m_editMenuEnabled = on; }
    bool editMenuEnabled() const { return m_editMenuEnabled; }
    // Off: showEditPopup refuses with 0x80000000.
    void setEditPopupAllowed(bool on) { m_editPopupAllowed = on; }
    bool editPopupAllowed() const { return m_editPopupAllowed; }
    // 0 with nothing shown while the edit menu is off; 0x80000000 while
    // pop-ups are not allowed, for a null line edit or a parent that is not
    // a PAWidget; 0 without pop-up when the parent is no view.
    HResult showEditPopup(UIWidgets::PALineEdit* lineEdit, int x, int y, bool hold);

    Widget_ZorvanLineEdit* lineEdit() const { return m_lineEdit; }
    UIWidgets::PAButton* clearButton() const { return m_clearButton; }
    Widget_PopupEditMenu* popup() const { return m_popup; }

Q_SIGNALS:
    void pressed(Widget_LineEdit* box);
    void released(Widget_LineEdit* box);
    void keyPress(Widget_LineEdit* box, QKeyEvent* event);
    void textChanged(const QString& text);
    void focusIn(Widget_LineEdit* box);

public Q_SLOTS:
    void focusEvent(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed);
    void releaseButtonClear(UIWidgets::PAButton* button);
    void pressedLineEdit(UIWidgets::PALineEdit* lineEdit);
    void holdReleasedEvent(UIWidgets::PALineEdit* lineEdit, QPoint point);
    void dragReleasedEvent(UIWidgets::PALineEdit* lineEdit, QPoint point);
    void pressedEvent(UIWidgets::PALineEdit* lineEdit);
    void releasedEvent(UIWidgets::PALineEdit* lineEdit);
    void keyPressLineEditEvent(UIWidgets::PALineEdit* lineEdit, QKeyEvent* event);
    void textChangedEvent(const QString& text);
    void focusInLineEdit(UIWidgets::PALineEdit* lineEdit);
    void focusOutLineEdit(UIWidgets::PALineEdit* lineEdit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Widget_ZorvanLineEdit* m_lineEdit = nullptr;
    UIWidgets::PAButton* m_clearButton = nullptr;
    QPointer<Widget_PopupEditMenu> m_popup;
    bool m_editMenuEnabled = true;
    bool m_editPopupAllowed = true;
};

// Builds the "CLEAR" push button of a text box from its one-row table (tag:
// 102 for the text box, 105 for the address entry) inside parent; null when
// it could not be made. Shared by the text boxes.
UIWidgets::PAButton* createTextBoxClearButton(QWidget* parent, std::int32_t tag);

// Repaints w's parent when it is a PAWidget.
void repaintParentPAWidget(QWidget* w);

// The keyboard views' shift slot: every text box below view (with an inner
// line edit) turns a panel encoder step into a Left or Right key press with
// the Shift modifier while on is true, extending the selection, and into a
// plain cursor step again when the on-screen Shift is released. A null view
// changes nothing.
void setLineEditsShift(QWidget* view, bool on);

}  // namespace ZORVAN
