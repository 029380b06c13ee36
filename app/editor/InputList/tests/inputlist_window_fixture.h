#pragma once

// The input-list window opened through the real main window's File menu
// over the memory of a console model, with the screens (also the areas the
// editor's windows are placed in), the consent box and the clipboard
// reached through the input list's seams, and helpers that
// press, type and open context menus on its real table views.

#include "inputlist_test_support.h"

#include "InputList/ZorvanEditorInputListModel.h"
#include "InputList/ZorvanEditorInputListPage.h"
#include "InputList/ZorvanEditorInputListSupport.h"
#include "InputList/ZorvanEditorInputListTableParts.h"
#include "InputList/ZorvanEditorInputListTableView.h"
#include "InputList/ZorvanEditorInputListWnd.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSetting.h"
#include "ZorvanEditorWindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace InputListTest {

class WindowFixture {
public:
    explicit WindowFixture(const ConsoleModel& model = kQZ6)
    {
        InputList::Seams::reset();
        InputList::Seams& seams = InputList::Seams::instance();
        seams.screens = [this] { return screens; };
        seams.confirm = [this](QWidget*, const QString& message) {
            questions << message;
            return answer;
        };
        ZORVAN::ZorvanClientWindow::hooks().makeInputList = &ZORVAN::ZorvanEditorInputListWnd::make;
        // The windows are placed within these screens, not the offscreen
        // platform's one small screen.
        ZORVAN::ZorvanEditorWindowPlacement::setAreasOverride(screens);
        editor = std::make_unique<Editor>(model);
        main = editor->gui->mainWindow();
        if (main != nullptr) {
            main->move(100, 80);
            main->resize(1500, 900);
        }
    }
    ~WindowFixture()
    {
        editor.reset();
        ZORVAN::ZorvanEditorWindowPlacement::setAreasOverride({});
        ZORVAN::ZorvanClientWindow::hooks().makeInputList = nullptr;
        InputList::Seams::reset();
        QApplication::clipboard()->clear();
    }
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // File > Input List; the window or null.
    ZORVAN::ZorvanEditorInputListWnd* open()
    {
        auto* item = main != nullptr ? main->findChild<QAction*>(QStringLiteral("actionInputList")) : nullptr;
        if (item == nullptr) {
            return nullptr;
        }
        ZORVAN::ZorvanEditorWindowPlacement::setAreasOverride(screens);
        item->trigger();
        window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<ZORVAN::ZorvanEditorInputListWnd*>(w)) {
                window = found;
            }
        }
        return window;
    }
    ZORVAN::ZorvanEditorInputListPage* page(int tab)
    {
        if (window == nullptr) {
            return nullptr;
        }
        window->tabs()->setCurrentIndex(tab);
        return window->page(tab);
    }
    // The view that shows the cell: the frozen view for columns 0-2.
    static ZORVAN::ZorvanEditorInputListTableView* viewOf(ZORVAN::ZorvanEditorInputListPage& p, int column)
    {
        return column <= 2 ? p.frozenView() : p.mainView();
    }
    static void press(ZORVAN::ZorvanEditorInputListPage& p, int row, int column,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ZORVAN::ZorvanEditorInputListTableView* view = viewOf(p, column);
        const QModelIndex index = view->model()->index(row, column);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    }
    // The context menu of the row's cell in the view.
    static QMenu* contextMenu(ZORVAN::ZorvanEditorInputListTableView& view, int row, int column)
    {
        const QModelIndex index = view.model()->index(row, column);
        view.scrollTo(index);
        Q_EMIT view.customContextMenuRequested(view.visualRect(index).center());
        return view.contextMenu();
    }
    // The visible entries of a menu, in order.
    static QStringList shown(const QMenu& menu)
    {
        QStringList out;
        for (QAction* a : menu.actions()) {
            if (a->isVisible()) {
                out << a->text();
            }
        }
        return out;
    }
    static void setClipboard(const QMap<QString, QByteArray>& formats)
    {
        auto* mime = new QMimeData();
        for (auto it = formats.begin(); it != formats.end(); ++it) {
            mime->setData(it.key(), it.value());
        }
        QApplication::clipboard()->setMimeData(mime);
    }
    static QStringList clipboardFormats()
    {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        return mime != nullptr ? mime->formats() : QStringList();
    }
    static QByteArray clipboardData(const QString& format)
    {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        return mime != nullptr ? mime->data(format) : QByteArray();
    }

    QVector<QRect> screens{QRect(0, 0, 1920, 1080)};
    bool answer = true;
    QStringList questions;
    std::unique_ptr<Editor> editor;
    ZORVAN::ZorvanClientWindow* main = nullptr;
    ZORVAN::ZorvanEditorInputListWnd* window = nullptr;
};

}  // namespace InputListTest
