/*
 * Builds and runs the edit menu of the inner line edit and filters that line edit's events.
 * showEditMenu gets a fresh menu from createEditMenu, keeps it in m_editMenu while it runs, then
 * either returns the focus to the line edit or emits focusOut. The event filter looks at the same
 * pointer through isEditMenuVisible to decide which key presses and focus losses to swallow, so
 * the pointer has to be set before the menu runs.
 */
#include "Widget_ZorvanLineEdit.h"

#include "ZorvanProductInfo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace ZORVAN {

namespace {

// Shared by all line edits of the process; while it is null, menus run through QMenu::exec.
Widget_ZorvanLineEdit::MenuRunner g_zleMenuRunner = nullptr;

// QMenu shows what follows a tab as the shortcut column, so "&Undo" becomes "&Undo\tCtrl+Z" where
// the platform binds that key. This is text only and registers no shortcut; a platform without a
// binding gets the plain text.
QString zleWithShortcut(const char* text, QKeySequence::StandardKey key)
{
    QString t = QLineEdit::tr(text);
    const QKeySequence seq(key);
    if (!seq.isEmpty()) {
        t += QLatin1Char('\t') + seq.toString(QKeySequence::NativeText);
    }
    return t;
}

}  // namespace

Widget_ZorvanLineEdit::Widget_ZorvanLineEdit(QWidget* parent) : UIWidgets::PALineEdit(parent) {}

// The menu's parent is whatever showEditMenu was given, so the menu need not go with this widget.
// The QPointer reads null once the menu is gone, and deleting null does nothing.
Widget_ZorvanLineEdit::~Widget_ZorvanLineEdit() { delete m_editMenu.data(); }

void Widget_ZorvanLineEdit::setMenuRunner(MenuRunner runner) { g_zleMenuRunner = runner; }

QMenu* Widget_ZorvanLineEdit::createEditMenu(QWidget* parent)
{
    QLineEdit* e = editor();
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    // Without an inner line edit the caller still gets a menu to own, but an empty one.
    if (e == nullptr) {
        return menu;
    }
    const bool readOnly = e->isReadOnly();
    const bool selected = e->hasSelectedText();
    // Cut and Copy need the normal echo mode, so hidden text such as a password cannot reach the
    // clipboard from this menu.
    const bool normal = e->echoMode() == QLineEdit::Normal;
    if (!readOnly) {
        QAction* undo = menu->addAction(zleWithShortcut("&Undo", QKeySequence::Undo), e, &QLineEdit::undo);
        undo->setEnabled(e->isUndoAvailable());
        QAction* redo = menu->addAction(zleWithShortcut("&Redo", QKeySequence::Redo), e, &QLineEdit::redo);
        redo->setEnabled(e->isRedoAvailable());
        (void)menu->addSeparator();
        QAction* cut = menu->addAction(zleWithShortcut("&Cut", QKeySequence::Cut), e, &QLineEdit::cut);
        cut->setEnabled(selected && normal);
    }
    QAction* copy = menu->addAction(zleWithShortcut("&Copy", QKeySequence::Copy), e, &QLineEdit::copy);
    copy->setEnabled(selected && normal);
    copy->setShortcutContext(Qt::ApplicationShortcut);
    if (!readOnly) {
        QAction* paste = menu->addAction(zleWithShortcut("&Paste", QKeySequence::Paste), e, &QLineEdit::paste);
        const QClipboard* clipboard = QApplication::clipboard();
        paste->setEnabled(clipboard != nullptr && !clipboard->text().isEmpty());
        QAction* del = menu->addAction(QLineEdit::tr("Delete"), this, &Widget_ZorvanLineEdit::deleteSelectedText);
        del->setEnabled(!e->text().isEmpty() && selected);
    }
    if (!menu->isEmpty()) {
        (void)menu->addSeparator();
    }
    QAction* all = menu->addAction(zleWithShortcut("Select All", QKeySequence::SelectAll), e, &QLineEdit::selectAll);
    // Disabled on empty text and when the selection already covers the whole text.
    all->setEnabled(!e->text().isEmpty() && e->selectedText() != e->text());
    return menu;
}

bool Widget_ZorvanLineEdit::showEditMenu(const QPoint& globalPos, QWidget* parent)
{
    delete m_editMenu.data();
    QMenu* menu = createEditMenu(parent);
    m_editMenu = menu;
    QAction* chosen = nullptr;
    if (g_zleMenuRunner != nullptr) {
        chosen = g_zleMenuRunner(menu, globalPos);
        if (chosen != nullptr) {
            // QMenu::exec triggers the chosen action itself; a runner only names it, so it is
            // triggered here.
            chosen->trigger();
        }
    } else {
        chosen = menu->exec(globalPos);
    }
    delete menu;
    m_editMenu = nullptr;
    // The actions belonged to the menu and were destroyed with it, so chosen may be compared with
    // null but no longer dereferenced.
    if (chosen != nullptr) {
        if (editor() != nullptr) {
            editor()->setFocus();
        }
    } else {
        // In the editor the event filter held back the focus loss that the menu caused, so a menu
        // dismissed without a choice reports it here.
        Q_EMIT focusOut(this);
    }
    return true;
}

bool Widget_ZorvanLineEdit::isEditMenuVisible() const { return m_editMenu != nullptr && m_editMenu->isVisible(); }

void Widget_ZorvanLineEdit::deleteSelectedText()
{
    if (QLineEdit* e = editor()) {
        // With a selection del() removes just that; without one it would remove the character
        // right of the cursor, which is why the menu enables Delete only on a selection.
        e->del();
        e->deselect();
    }
}

bool Widget_ZorvanLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor() &&
        ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            return true;
        }
        if (event->type() == QEvent::KeyPress && isEditMenuVisible()) {
            return true;
        }
        // Opening the edit menu (or another pop-up) does not end the editing.
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A change of the active window counts as the menu's doing only while the menu shows;
            // at other times it goes on to the base class as a normal focus loss.
            if (reason == Qt::PopupFocusReason ||
                (reason == Qt::ActiveWindowFocusReason && isEditMenuVisible())) {
                return true;
            }
        }
    }
    return UIWidgets::PALineEdit::eventFilter(watched, event);
}

void Widget_ZorvanLineEdit::paintEvent(QPaintEvent*)
{
    // Transparent: only the text and cursor of the inner line edit show.
}

}  // namespace ZORVAN
