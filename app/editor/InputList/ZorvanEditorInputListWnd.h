#pragma once

#include "InputList/PeelParameterFacade.h"
#include "InputList/ZorvanEditorInputListSupport.h"

#include "hlib_result.h"

#include <QByteArray>
#include <QMainWindow>
#include <QMessageBox>
#include <QRect>
#include <QVector>

class QAction;
class QTabWidget;
class QToolBar;

namespace ZORVAN {

class ZorvanEditorInputListPage;

// The consent box: modal, no title, OK (default) and Cancel.
class ZorvanEditorInputListDialog : public QMessageBox {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListDialog(QWidget* parent = nullptr);
};

// A window geometry as QWidget::saveGeometry writes it, read without
// QWidget's own correction against the screens.
struct InputListSavedGeometry {
    QRect frame;
    QRect normal;
    int screen = 0;
    bool maximized = false;
    bool fullScreen = false;
};
// 0, or 0x80000000 for bytes that are no saved geometry (wrong magic or
// version, cut short, an empty or negative rectangle).
HResult readInputListSavedGeometry(const QByteArray& bytes, InputListSavedGeometry& out);

// The editor's "Input List" window: tabs "Input", "Output" and "DCA" (one
// input-list page each) under a tool bar with Copy, Paste, Default and the
// switch "Enable confirmation". Routes the tool bar to the current page, asks
// the user's consent for the pages' announced changes while the switch is
// on, keeps its place, screen and switch in the editor settings (group
// "InputList") and follows the memory: its tables take no input from the
// memory's release until it is ready again. Created once by the main
// window's File menu, hidden (not destroyed) on close. Qt main thread only.
class ZorvanEditorInputListWnd : public QMainWindow, public PEEL::IFacadeStateListener {
    Q_OBJECT
public:
    enum WindowAction : int {
        kCopy = 0,
        kPaste,
        kDefault,
        kConfirm,
        kSelectChannel,
        kLinkPrevious,
        kLinkNext,
        kActionCount
    };

    explicit ZorvanEditorInputListWnd(QWidget* parent = nullptr);
    ~ZorvanEditorInputListWnd() override;
    ZorvanEditorInputListWnd(const ZorvanEditorInputListWnd&) = delete;
    ZorvanEditorInputListWnd& operator=(const ZorvanEditorInputListWnd&) = delete;

    // The saved geometry, screen and switch: 0, or 0x80000000 when nothing
    // (or nothing readable) was saved.
    Q_INVOKABLE HResult restoreWindowSettings();

    QTabWidget* tabs() const { return m_tabs; }
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* windowAction(WindowAction which) const;
    ZorvanEditorInputListPage* page(int index) const;

    // For the main window's File menu hook: a new window without parent.
    static QWidget* make();

    // Showing keeps the window within the available area of its screen
    // (ZorvanEditorWindowPlacement).
    void setVisible(bool visible) override;

Q_SIGNALS:
    HResult windowClosed();

public Q_SLOTS:
    void updateView();
    void updateToolBarIconState(int index);
    void updatePageSize(int index);
    void showConfirmation(bool& checked, const QString& message);
    void setCopyAction();
    void setPasteAction();
    void setDefaultAction();
    void setChSelected();
    void setToolBarIconState(InputList::ToolBarActionState state);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // PEEL::IFacadeStateListener
    void onFacadeStopping() override;
    void onFacadeStarted() override;

private:
    HResult createActions();
    HResult createTabs();
    ZorvanEditorInputListPage* currentPage() const;
    QVector<QRect> screens() const;
    QRect desktop() const;
    int screenAt(const QPoint& point) const;

    ZorvanEditorInputListPage* m_pages[3] = {nullptr, nullptr, nullptr};
    QTabWidget* m_tabs = nullptr;
    QToolBar* m_toolBar = nullptr;
    QWidget* m_spacer = nullptr;
    QVector<QAction*> m_actions;
    bool m_memoryGone = false;
};

}  // namespace ZORVAN
