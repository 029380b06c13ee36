#pragma once

#include "Service/FileItemCache.h"
#include "Service/FileItemCacheList.h"

#include "View_AbstractSetting.h"
#include "ZorvanTable.h"

#include "ZorvanStorageOperator.h"

#include <QList>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <string>

namespace UIWidgets {
class PAButton;
class PALabel;
class HUIButtonEvent;
}

// The console's save and load screen: a browser over a folder of the
// storage that saves, loads, renames, copies, pastes and deletes project
// files and folders, makes folders and formats the storage, each through a
// soft keyboard or confirmation opened by name. The editor registers no such
// screen; what exists are its handlers, its file row and the routines they
// call. The owner builds the widget table (SaveLoadSlotLooks), sets files
// and the storage operator, calls bindWidgets() and attachTable(), and sets
// the screen idle (setBusy(false)) after every refresh that follows a
// keyboard, confirmation or folder change. Qt main thread only.
namespace ZORVAN {

class Widget_Label;

// The rows of the storage folder, sortable by kind (1), name (2), comment
// (3), date (4) and protection (5); folders go before files when the names
// tie, and names break ties in the other columns.
class SaveLoadFileList : public FileItemCacheList {
public:
    SaveLoadFileList() : FileItemCacheList(0, 2, 0) {}
    std::int32_t sortableColumnCount() override { return 5; }
    std::int32_t compare(std::int32_t column, bool descending, const FileItemCache& a, const FileItemCache& b,
                         bool primary) override;
};

// One row of the file list: the kind icon, the name and comment (scrolling
// labels), the time stamp. It reads its row (a FileItemCache of the
// screen's list, not owned) when it paints.
class Widget_FileListCell : public ZorvanTableCell {
    Q_OBJECT
public:
    static constexpr int kWidth = 710;
    static constexpr int kHeight = 46;

    explicit Widget_FileListCell(QWidget* parent = nullptr);
    ~Widget_FileListCell() override;

    // Binds the row and shows its name and comment.
    HResult setItem(ItemCache* item) override;
    // The row, or null when the item is not a storage row.
    FileItemCache* fileRow() const;
    // The scroll progress of "Name" and "Comment" (0 for a missing label);
    // the list's first value goes to "Name", the second to "Comment".
    QList<double> scrollProgresses() const;
    void setScrollProgresses(const QList<double>& progress);
    // Copies of the row's comment and time stamp text; empty without a row.
    HVariant commentValue() const;
    HVariant timestampValue() const;
    // The icon of the row's kind ("_selected" when selected); empty for
    // other kinds or without a row.
    QString iconPicture() const;

Q_SIGNALS:
    void pressed(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void released(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void toggledLock(UIWidgets::PAButton& button, UIWidgets::hsize32_t index);

public Q_SLOTS:
    void paintIcon(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintTimestamp(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void releasedLock(UIWidgets::PAButton* pButton);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Widget_Label* m_name = nullptr;
    Widget_Label* m_comment = nullptr;
};

class View_SettingSaveLoad : public View_AbstractUserSetting, public UIWidgets::PATable::ICallBack {
    Q_OBJECT
public:
    static constexpr int kRowPitch = 46;
    static constexpr int kCellWidth = 710;
    // Context menu entries.
    enum MenuEntry : int { kMenuCopy = 0, kMenuPaste = 1, kMenuMakeDir = 2, kMenuDelete = 3, kMenuFormat = 4 };
    // The user-level function that loading needs.
    static constexpr std::uint32_t kFileLoadFunction = 21;

    // Where a row stands and how far its labels scrolled.
    struct RowLocation {
        int top = 0;
        int index = -1;
        HVariant comment;
        QList<double> progress{0.0, 0.0};
    };

    View_SettingSaveLoad(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingSaveLoad() override;

    // Finds the buttons and labels of the widget table and connects the
    // buttons, the headers and their painting to the handlers.
    void bindWidgets();
    // Makes the file table on "BaseFilesList" with this screen as its
    // callback; the table's selection changes run changeSeleted.
    ZorvanTable* attachTable();
    // The operator's onFinished reaches onStorageOperateFinished.
    void setStorageOperator(ZorvanStorageOperator* storageOperator);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    bool isListReady() const;
    void updateButtons();
    void updateMenu();
    bool canDeleteSelected();
    // Enters the folder of the row: 0, or 0x80000000 while busy, outside the
    // rows or for a row that is not a folder.
    HResult enterFolder(int index);
    // The current folder without the storage root ("" at the root).
    std::string relativeCurrentFolder() const;
    // At most 11 characters of the operator's label without trailing blanks;
    // empty without a valid label or a ready list.
    QString volumeLabel() const;
    HResult updateVolumeLabel();
    // Keeps the selection and scroll position across a list change;
    // reloadFromStorage reads the folder again first.
    void reloadList(bool reloadFromStorage);
    HResult locateRow(const QString& name, RowLocation& out) const;
    HResult scrollToRow(int offset, const QString& name);
    // The sort column (1..5, else 2) and whether the list sorts descending.
    std::int32_t currentSortColumn() const;
    // Where a header draws its sort mark and which column it stands for:
    // false for a tag that is not a header.
    static bool headerMark(std::int32_t tag, int textWidth, int* markX, std::int32_t* column);
    // The sort mark picture of the direction.
    static QString sortMarkPicture(bool descending, bool handled);

    // Set by the owner.
    FileItemCacheList* files = nullptr;
    ZorvanTable* table = nullptr;
    StorageEntry storageReference;
    StorageInfo targetStorage;
    std::uint32_t formatCondition = 0;
    bool formatFlag = false;

    // PATable::ICallBack
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override;
    HResult updateCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    int cellExtent(UIWidgets::PATable* table, int index) override;
    HResult setRowSelected(UIWidgets::PATable* table, int row, bool selected) override;
    bool isRowSelected(UIWidgets::PATable* table, int row) override;

    bool labelKnown() const { return m_labelKnown; }
    const std::string& rememberedFolder() const { return m_rememberedFolder; }

public Q_SLOTS:
    void changeSeleted();
    void panelButtonEvent(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool& returnConsumed);
    void paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void releaseListHeaderButton(UIWidgets::PAButton* pButton);
    void selectedCell(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void releasedCell(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void toggledLock(UIWidgets::PAButton& button, UIWidgets::hsize32_t index);
    void menuCopy();
    void menuPaste();
    void menuDelete();
    void menuMakeDir();
    void menuDiskFormat();
    void releaseButtonUpDir(UIWidgets::PAButton* pButton);
    void releaseButtonSaveAs(UIWidgets::PAButton* pButton);
    void releaseButtonSave(UIWidgets::PAButton* pButton);
    void releaseButtonLoad(UIWidgets::PAButton* pButton);
    void releaseButtonEdit(UIWidgets::PAButton* pButton);
    void onStorageOperateFinished(int id, int exitCode, QProcess::ExitStatus exitStatus);

protected:
    // Asks the storage to change folder ("/" relative to the storage root,
    // or ".."); the list follows on the next refresh.
    virtual HResult changeFolder(const std::string& folder);

private:
    // Opens a view by name (posted): a failure raises "WMID_OPERATION_FAILED",
    // a success makes the screen busy.
    void openOrFail(const char* view, const QVariantMap& args);
    FileItemCache* selectedRow(int* index = nullptr) const;
    // Whether pasting the copied entry here would meet an entry of its
    // name; protectedEntry tells whether that entry is protected.
    bool hasPasteConflict(bool* protectedEntry) const;
    bool isCopySourceFolder() const;
    void refreshList(QString name, int offset, bool found, bool reloadFromStorage, const QList<double>& progress);
    void selectRowByName(const QString& name, const QList<double>& progress);
    Widget_FileListCell* findCellByName(const QString& name) const;
    std::string currentFolder() const;
    void enableButton(UIWidgets::PAButton* button, bool on);

    UIWidgets::PAButton* m_upDir = nullptr;
    UIWidgets::PAButton* m_saveAs = nullptr;
    UIWidgets::PAButton* m_save = nullptr;
    UIWidgets::PAButton* m_load = nullptr;
    UIWidgets::PAButton* m_edit = nullptr;
    UIWidgets::PALabel* m_volumeLabel = nullptr;
    ZorvanStorageOperator* m_operator = nullptr;
    bool m_busy = false;
    bool m_labelKnown = false;
    std::string m_rememberedFolder;
    bool m_folderChange = false;
    std::string m_copySourceFolder;
    std::string m_copiedTitle;
    std::string m_copiedEntry;
};

}  // namespace ZORVAN
