#pragma once

#include "ZorvanEditorLibrarySceneManagerDesign.h"

#include "hlib_result.h"

#include <QMainWindow>
#include <QTimer>

namespace ZORVAN {

class ZorvanEditorFileManagerAbstractPage;

// The editor's "Manage Library/Scene" window: a Library and a Scene tab,
// each with a PC folder beside the console's banks A and B, and a tool bar
// of file actions. The window holds no file logic: every action goes to the
// page of the current tab, which decides by the focused table which pane is
// meant. Application-modal; closing hides it (windowClosed).
//
// The console table of the tab shown holds what its bank holds: it reads
// the bank at every showing of the window and every change of tab (keeping
// the selected items selected), and at every notice of its bank's list
// (onLibraryListChanged, onSceneListChanged) while it is shown; a notice
// for a hidden tab or window needs nothing, as that table reads its bank
// when it shows. A notice that comes while the left mouse button is held
// (a press or a drag over the tables) is served once the button is up.
// Qt main thread only.
class ZorvanEditorLibrarySceneManagerWnd : public QMainWindow {
    Q_OBJECT
public:
    explicit ZorvanEditorLibrarySceneManagerWnd(QWidget* parent = nullptr);
    ~ZorvanEditorLibrarySceneManagerWnd() override;

    // The main window's maker (ZorvanClientWindow::hooks().makeManager).
    static QWidget* make(QWidget* parent);

    const ZorvanEditorLibrarySceneManagerDesign& form() const { return m_form; }
    ZorvanEditorFileManagerAbstractPage* libraryPage() const { return m_libraryPage; }
    ZorvanEditorFileManagerAbstractPage* scenePage() const { return m_scenePage; }

    // Showing places the window: the first time centred over its parent
    // (the editor's window), then where it was; always within the screen's
    // available area (ZorvanEditorWindowPlacement).
    void setVisible(bool visible) override;

Q_SIGNALS:
    void windowClosed();

public Q_SLOTS:
    void onLibraryListChanged();
    void onSceneListChanged();
    void onPageChanged(int index);
    void onUpdateMenus();
    void onMenuNewFolder();
    void onMenuExtractQZF();
    void onMenuDelete();
    void onMenuCut();
    void onMenuCopy();
    void onMenuPaste();
    void onMenuSelectAll();
    void onMenuFind();
    void onMenuDirup();
    void onMenuDirDown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    HResult createLibraryPage();
    HResult createScenePage();
    ZorvanEditorFileManagerAbstractPage* currentPage() const;
    // A notice that the bank of tab (0 Library, 1 Scene) changed.
    void readBankOnNotice(int tab);
    // The notices that waited for the mouse button.
    void readWaitingBanks();

    ZorvanEditorLibrarySceneManagerDesign m_form;
    ZorvanEditorFileManagerAbstractPage* m_libraryPage = nullptr;
    ZorvanEditorFileManagerAbstractPage* m_scenePage = nullptr;
    bool m_splitsHalved = false;
    bool m_placed = false;
    bool m_noticeWaiting[2] = {false, false};  // by tab: a notice waits for the mouse button
    QTimer m_noticeRetry;                      // single shot: looks at the button again
};

}  // namespace ZORVAN
