#pragma once

#include "gui_PALineEdit.h"

#include <QPointer>

class QMenu;

namespace ZORVAN {

// The editing core of every text box: a parameter-bound line edit with a
// transparent background and, in the editor, the desktop edit menu on a
// right click (the main window opens it through showEditMenu; the line edit
// itself swallows right presses, and key presses while the menu shows).
// Qt main thread only.
class Widget_ZorvanLineEdit : public UIWidgets::PALineEdit {
    Q_OBJECT
public:
    explicit Widget_ZorvanLineEdit(QWidget* parent = nullptr);
    ~Widget_ZorvanLineEdit() override;

    // A new "qt_edit_menu" with Undo, Redo, Cut, Copy, Paste, Delete and
    // Select All as the line edit's state allows; the caller owns it.
    QMenu* createEditMenu(QWidget* parent);
    // Runs the edit menu modally at the global point. Always true.
    bool showEditMenu(const QPoint& globalPos, QWidget* parent);
    bool isEditMenuVisible() const;

    // Test seam: runs a built menu instead of QMenu::exec (answers the
    // action chosen or null).
    using MenuRunner = QAction* (*)(QMenu* menu, const QPoint& globalPos);
    static void setMenuRunner(MenuRunner runner);

public Q_SLOTS:
    void deleteSelectedText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QMenu> m_editMenu;
};

}  // namespace ZORVAN
