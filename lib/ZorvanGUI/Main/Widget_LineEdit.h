#pragma once

#include "gui_PAWidget.h"
#include "gui_View.h"

#include <QLineEdit>
#include <QPointer>

class QValidator;

namespace UIWidgets {
class PABase;
class PAButton;
class PALineEdit;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_ZorvanLineEdit;
class Widget_PopupEditMenu;

// The text box of the keyboard views: a nine-patch frame that lights up
// while it has the focus, one inner Widget_ZorvanLineEdit, an optional
// "CLEAR" button and the touch edit pop-up (COPY, CUT, PASTE) opened above
// the box when the user releases it after holding it or after dragging a
// selection. The forwarding operations answer 0, and do nothing without an
// inner line edit. Qt main thread only.
class Widget_LineEdit : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static constexpr std::int32_t kLineEditTag = 101;
    static constexpr std::int32_t kClearTag = 102;

    Widget_LineEdit(QWidget* parent, const QRect& rect, std::int32_t fontId, bool withClear);
    ~Widget_LineEdit() override;

    HResult setText(const QString& text);
    QString text() const;
    HResult setMaxLength(int length);
    HResult setEchoMode(QLineEdit::EchoMode mode);
    // The validator stays the caller's.
    HResult setValidator(const QValidator* validator);
    HResult setTextColor(const QColor& color);
    // The box or a widget below it has the keyboard focus, or the inner line
    // edit shows its edit menu.
    bool isFocused() const;

    // Opens the pop-up above the line edit at (x, y) of the line edit; hold:
    // opened by holding (nothing to copy or cut). 0 when the pop-up is
    // switched off or the box is not in a view (nothing shown), 0x80000000
    // when it is not allowed here, without a line edit or outside a widget.
    HResult showEditPopup(UIWidgets::PALineEdit* lineEdit, int x, int y, bool hold);

    Widget_ZorvanLineEdit* lineEdit() const { return m_lineEdit; }
    UIWidgets::PAButton* clearButton() const { return m_clear; }
    Widget_PopupEditMenu* popup() const { return m_popup; }
    // Password fields clear it: holding or dragging then opens nothing.
    bool editMenuEnabled = true;
    // Views that offer the pop-up only in some modes switch it here.
    bool editPopupAllowed = true;

Q_SIGNALS:
    void pressed(ZORVAN::Widget_LineEdit* box);
    void released(ZORVAN::Widget_LineEdit* box);
    void keyPress(ZORVAN::Widget_LineEdit* box, QKeyEvent* event);
    void textChanged(const QString& text);
    void focusIn(ZORVAN::Widget_LineEdit* box);

public Q_SLOTS:
    void focusEvent(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed);
    void releaseButtonClear(UIWidgets::PAButton* button);
    void pressedLineEdit(UIWidgets::PALineEdit* edit);
    void holdReleasedEvent(UIWidgets::PALineEdit* edit, QPoint point);
    void dragReleasedEvent(UIWidgets::PALineEdit* edit, QPoint point);
    void pressedEvent(UIWidgets::PALineEdit* edit);
    void releasedEvent(UIWidgets::PALineEdit* edit);
    void keyPressLineEditEvent(UIWidgets::PALineEdit* edit, QKeyEvent* event);
    void textChangedEvent(const QString& text);
    void focusInLineEdit(UIWidgets::PALineEdit* edit);
    void focusOutLineEdit(UIWidgets::PALineEdit* edit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void repaintParent();

    Widget_ZorvanLineEdit* m_lineEdit = nullptr;
    UIWidgets::PAButton* m_clear = nullptr;
    QPointer<Widget_PopupEditMenu> m_popup;
};

// The touch edit pop-up: a 228 x 62 panel with COPY, CUT and PASTE and a
// pointer under one of them, standing above the touch point inside the view.
// A press outside the panel hides it; a button acts on the line edit and
// hides it. Qt main thread only.
class Widget_PopupEditMenu : public UIWidgets::LocalPopup {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 228;
    static constexpr int kPanelHeight = 62;

    // (x, y): the touch point in the view's coordinates.
    Widget_PopupEditMenu(QWidget* view, int x, int y, UIWidgets::PALineEdit* lineEdit, bool hold);
    ~Widget_PopupEditMenu() override;

    UIWidgets::PABase* base() const { return m_base; }
    // 1 COPY, 2 CUT, 3 PASTE: the button the pointer stands under.
    int pointerButton() const { return m_pointerButton; }
    UIWidgets::PAButton* button(int tag) const;

public Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* button);
    void menuMouseEvent(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed);
    void menuPaintEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    UIWidgets::PABase* m_base = nullptr;
    int m_pointerButton = 2;
    QPointer<UIWidgets::PALineEdit> m_lineEdit;
};

// The keyboard views' shift key: every text box below the view extends its
// selection on encoder turns while on.
void setLineEditsShift(QWidget* view, bool on);

}  // namespace ZORVAN
