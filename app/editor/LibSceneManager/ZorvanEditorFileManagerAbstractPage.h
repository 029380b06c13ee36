#pragma once

#include "ZorvanEditorFileClipboard.h"

#include "hlib_result.h"

#include <QItemSelection>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <initializer_list>

class QAction;
class QButtonGroup;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;

namespace ZORVAN {

class ZorvanEditorSearchLineEdit;
class ZorvanEditorSortFilterModelPCFile;
class ZorvanEditorTableView;
class ZorvanEditorTableViewQZ;

// The folders the PC pane of a manager page has shown, with a current
// position: back and forward move it, a new folder drops what lies ahead.
class ZorvanEditorPathHistory {
public:
    // Nothing when path is the current entry; else drops the entries after
    // the current one and appends path as the new current one. 0.
    HResult push(const QString& path);
    void clear();
    // The current entry; empty when there is none.
    QString current() const;
    void back();
    void forward();
    bool canBack() const;
    bool canForward() const;
    int index() const { return m_index; }
    // Puts the position back (a back or forward whose folder could not be
    // entered); ignored outside the list.
    void setIndex(int index);

private:
    QStringList m_paths;
    int m_index = -1;
};

// The widgets of one tab a page drives, handed over once by the page.
struct ZorvanEditorFileManagerPageWidgets {
    QAction* newFolderAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* selectAllAction = nullptr;
    QAction* extractAction = nullptr;
    QAction* deleteAction = nullptr;
    QPushButton* dirUpButton = nullptr;
    QPushButton* dirBackButton = nullptr;
    QPushButton* dirForwardButton = nullptr;
    ZorvanEditorSearchLineEdit* fileSearchEdit = nullptr;
    QLineEdit* pathLineEdit = nullptr;
    ZorvanEditorTableView* fileTableView = nullptr;
    ZorvanEditorSearchLineEdit* qzSearchEdit = nullptr;
    QPushButton* bankAButton = nullptr;
    QPushButton* bankBButton = nullptr;
    ZorvanEditorTableViewQZ* qzTableView = nullptr;
};

// The common part of the manager's Library and Scene pages: one tab's PC
// pane (folder history, up, path line, search, marks that follow the
// selection), the PC file operations (new folder, copy, cut, paste,
// delete) over the manager's clipboard, the routing of the window's
// actions to the pane whose table has the focus, the enabling of the seven
// shared actions and the bank buttons. What a console row is and how it is
// copied, pasted and deleted is the subclass's. A page is no widget; the
// widgets belong to the window's form. Qt main thread only.
class ZorvanEditorFileManagerAbstractPage : public QObject {
    Q_OBJECT
public:
    explicit ZorvanEditorFileManagerAbstractPage(QObject* parent = nullptr);
    ~ZorvanEditorFileManagerAbstractPage() override;

    HResult setupWidgets(const ZorvanEditorFileManagerPageWidgets& widgets);
    HResult resetSplitter();

    virtual HResult setActive(bool active);
    virtual HResult refreshQZList();
    virtual HResult refreshPCFolder();
    virtual HResult savePCFolder();
    virtual HResult updateMenus();

    void setCurrentPCFolder(const QString& path);
    QString currentPCFolder() const { return m_history.current(); }
    HResult clearPCFilter();
    static bool isWritableFolder(const QString& path);
    // The folder the PC pane opens in: stored when it names a folder, else
    // the documents folder, else the home folder (never the list of roots).
    static QString startFolder(const QString& stored);
    // Window closing: the folder is stored, the page deactivated, its
    // context menu closed.
    void closePage();

    // The PC file operations.
    virtual HResult deletePCFiles();
    virtual HResult copyPCFiles(bool cut);
    virtual HResult pastePCFiles();
    virtual HResult paste();
    bool canPasteHere() const;
    virtual HResult markPCFiles(const QStringList& paths);

    // The file utilities and the one title-to-name rule, for the pages.
    static HResult makeUniqueFolderName(const QString& folder, QString& name);
    static bool makeUniqueFileName(const QString& folder, QString& name);
    static bool copyPathRecursively(const QString& source, const QString& destination);
    // A console title as a file name: \ / : * ? " < > | become "_", then
    // "." and suffix.
    static QString titleFileName(const QString& title, const QString& suffix);

    int bank() const { return m_bank; }
    bool isActive() const { return m_active; }
    const ZorvanEditorPathHistory& history() const { return m_history; }
    QMenu* contextMenu() const { return m_contextMenu; }
    ZorvanEditorSortFilterModelPCFile* pcModel() const { return m_fileModel; }

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void updateTableViewItem();

protected Q_SLOTS:
    virtual void onCustomMenuRequestedEvent(QPoint pos);
    virtual void onCustomMenuRequestedEventQZ(QPoint pos);
    virtual void onSelectItem(const QModelIndex& index);
    virtual void onFindFile();
    virtual void onFindFileQZ();
    virtual void onTableViewFilePressed(const QModelIndex& index);
    virtual void onTableViewQZPressed(const QModelIndex& index);
    virtual void onPressReturnLineEditPath();
    virtual void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    virtual void onSelectionChangedQZ(const QItemSelection& selected, const QItemSelection& deselected);
    virtual void onDropPCFile(const QStringList& droppedFileList);
    // Console items dropped into the PC folder as a move left their bank:
    // the console table shows what the bank holds now.
    virtual void onConsoleItemsMoved();

public Q_SLOTS:
    virtual void onCheckEvent(const QModelIndex& index);
    virtual void onCheckEventQZ(const QModelIndex& index);
    virtual void onDataChangedFileModel();
    virtual void onDataChangedQZModel();
    virtual void onButtonBankGroupClicked(int id);
    virtual void onButtonDirBack();
    virtual void onButtonDirForward();
    virtual void onButtonDirUpPressed();
    virtual void onMenuNewFolder();
    virtual void onMenuExtractQZF();
    virtual void onMenuDelete();
    virtual void onMenuCut();
    virtual void onMenuCopy();
    virtual void onMenuPaste();
    virtual void onMenuSelectAll();
    virtual void onMenuDirDown();
    virtual void onMenuFind();

protected:
    virtual HResult changeBank();
    virtual HResult deleteQZItems();
    virtual HResult copyQZItems(bool cut);
    virtual HResult pasteQZItems();
    virtual bool canPasteQZ(const QModelIndexList& selectedRows);
    virtual bool canCopyQZ(const QModelIndexList& selectedRows);
    virtual bool canCutQZ(const QModelIndexList& selectedRows);
    virtual bool canPaste(bool toQZ);

    // Yes/No through the editor's seams, parent the given widget: true for Yes.
    static bool askYes(QWidget* parent, const QString& text);
    // The question before a delete, naming what goes: the one item's label
    // ("Delete "Vocal EQ"?") or the count ("Delete 3 Items?"); "Delete?"
    // for none.
    static QString deleteQuestion(const QStringList& labels);
    // The label of a selected row: the display texts of columns (of the
    // row's model) that are not empty, joined by a space.
    static QString rowLabel(const QModelIndex& row, std::initializer_list<int> columns);

    // The pane the actions act on: the table that has the keyboard focus;
    // with the focus in a text field of the window, none; with the focus
    // elsewhere (the tool bar, another window, none), the table that had it
    // last, so that the actions keep following its selection (before any
    // table had it: the one with a selection, the bank first).
    enum class ActionPane { None, PC, Console };
    ActionPane actionPane();
    // The mark of a row follows its selection (both tables): sets the
    // column-0 check state of the changed rows; whether one changed.
    bool followSelection(const QItemSelection& selected, const QItemSelection& deselected,
                         QAbstractItemModel* model);
    // Selects or deselects index's row (a source index of the table's
    // proxy) as its mark says.
    void followMark(ZorvanEditorTableView* table, const QModelIndex& sourceIndex);
    // Makes the first selected row current and visible, or clears the
    // current index when none is selected.
    static void showFirstSelected(ZorvanEditorTableView* table);
    QModelIndexList selectedQZRows() const;

    ZorvanEditorSortFilterModelPCFile* m_fileModel = nullptr;
    int m_bank = 0;
    QPushButton* m_dirUpButton = nullptr;
    QPushButton* m_dirBackButton = nullptr;
    QPushButton* m_dirForwardButton = nullptr;
    ZorvanEditorSearchLineEdit* m_fileSearchEdit = nullptr;
    QLineEdit* m_pathLineEdit = nullptr;
    ZorvanEditorTableView* m_fileTableView = nullptr;
    ZorvanEditorSearchLineEdit* m_qzSearchEdit = nullptr;
    QPushButton* m_bankAButton = nullptr;
    QPushButton* m_bankBButton = nullptr;
    ZorvanEditorTableViewQZ* m_qzTableView = nullptr;
    QButtonGroup* m_bankGroup = nullptr;
    QMenu* m_contextMenu = nullptr;
    ZorvanEditorPathHistory m_history;
    QAction* m_newFolderAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    QAction* m_extractAction = nullptr;
    QAction* m_deleteAction = nullptr;
    bool m_active = false;
    bool m_menuUpdatesEnabled = true;
    QSplitter* m_splitter = nullptr;

private:
    void moveInHistory(bool backwards);

    ActionPane m_lastPane = ActionPane::None;
};

}  // namespace ZORVAN
