#pragma once

#include "gui_View.h"

#include "hlib_result.h"

#include <QPointer>

namespace UIWidgets {
class PABase;
class PAButton;
class PALineEdit;
}  // namespace UIWidgets

namespace ZORVAN {

// The touch edit pop-up of the text boxes: a 228 x 62 panel with COPY, CUT
// and PASTE, standing above the point where the user released a box after
// holding it (no selection: COPY and CUT disabled) or after dragging a
// selection. A press on the transparent overlay outside the panel hides it.
// The pop-up is a child of the view; the text box that opened it keeps it
// until it opens the next one. Qt main thread only.
class Widget_PopupEditMenu : public UIWidgets::LocalPopup {
    Q_OBJECT
public:
    // x, y: the touch point in the view's coordinates.
    Widget_PopupEditMenu(UIWidgets::View* view, int x, int y, UIWidgets::PALineEdit* lineEdit, bool hold);
    ~Widget_PopupEditMenu() override;

    UIWidgets::PABase* base() const { return m_base; }
    // 1, 2 or 3: the button under which the pointer is drawn.
    int pointerButton() const { return m_pointerButton; }
    UIWidgets::PAButton* button(int tag) const;

    // Opens the pop-up of a text box (box: the text box, a direct child of
    // a view; lineEdit: the line edit released inside it; x, y: the release
    // point in the line edit). The previous pop-up in *kept is deleted, the
    // new one is kept there. 0x80000000 for a null line edit or when the
    // box's parent is not a PAWidget; 0 with nothing shown when the parent
    // is no view.
    static HResult openFor(QWidget* box, UIWidgets::PALineEdit* lineEdit, int x, int y, bool hold,
                           QPointer<Widget_PopupEditMenu>* kept);

public Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* button);
    void menuMouseEvent(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed);
    void menuPaintEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    UIWidgets::PABase* m_base = nullptr;
    int m_pointerButton = 2;
    QPointer<UIWidgets::PALineEdit> m_lineEdit;
};

}  // namespace ZORVAN
