#pragma once

#include <QString>

class QAction;
class QGridLayout;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTabWidget;
class QToolBar;
class QWidget;

namespace ZORVAN {

class ZorvanEditorSplitter;

// The form of the library and scene manager window: its actions, tool bar,
// tab widget and, per tab, the PC pane (folder buttons, path line, the grid
// the page puts its search field and table into) and the console pane (bank
// buttons, the grid for its search field and table). Built in code; the
// widgets belong to the window.
class ZorvanEditorLibrarySceneManagerDesign {
public:
    struct Tab {
        QWidget* page = nullptr;
        ZorvanEditorSplitter* splitter = nullptr;
        QGridLayout* pcGrid = nullptr;
        QGridLayout* consoleGrid = nullptr;
        QWidget* pcPane = nullptr;
        QWidget* consolePane = nullptr;
        QPushButton* dirBack = nullptr;
        QPushButton* dirForward = nullptr;
        QPushButton* dirUp = nullptr;
        QLineEdit* path = nullptr;
        QPushButton* bankA = nullptr;
        QPushButton* bankB = nullptr;
    };

    void setupUi(QMainWindow* window);

    QAction* actionNewFolder = nullptr;
    QAction* actionExtract_qzf = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionDelete = nullptr;
    QAction* actionSelect_All = nullptr;
    QAction* actionFind = nullptr;
    QAction* actionDirUp = nullptr;
    QAction* actionDirDown = nullptr;
    QToolBar* toolBar = nullptr;
    QTabWidget* tabLibraryScene = nullptr;
    Tab library;
    Tab scene;

private:
    static Tab buildTab(QTabWidget* parent, bool library);
};

}  // namespace ZORVAN
