#pragma once

#include "ZorvanEditorFileManagerAbstractPage.h"

namespace ZORVAN {

class ZorvanEditorLibrarySceneManagerDesign;
class ZorvanEditorSortFilterModelQZLib;

// The manager's Library tab: library (".qzp") and project (".qzf") files of
// a PC folder beside the library items of bank A or B of the console;
// copies, moves, deletes and protects console items and keeps the marks
// with the selection. Qt main thread only.
class ZorvanEditorFileManagerLibraryPage : public ZorvanEditorFileManagerAbstractPage {
    Q_OBJECT
public:
    ZorvanEditorFileManagerLibraryPage(QObject* parent, ZorvanEditorLibrarySceneManagerDesign& form);
    ~ZorvanEditorFileManagerLibraryPage() override;

    HResult refreshQZList() override;
    HResult savePCFolder() override;
    // Exactly the console rows whose file is listed become marked and
    // selected; the first of them current and in view.
    HResult markQZItems(const QStringList& paths);
    ZorvanEditorSortFilterModelQZLib* qzModel() const { return m_qzModel; }
    ZorvanEditorTableView* fileTable() const { return m_fileTableView; }
    ZorvanEditorTableViewQZ* qzTable() const { return m_qzTableView; }

protected Q_SLOTS:
    void onTableViewQZPressed(const QModelIndex& index) override;
    void onTableViewFilePressed(const QModelIndex& index) override;
    void onDropQZLibFile(const QStringList& paths);

protected:
    HResult changeBank() override;
    HResult deleteQZItems() override;
    HResult copyQZItems(bool cut) override;
    HResult pasteQZItems() override;
    bool canPasteQZ(const QModelIndexList& selectedRows) override;
    bool canCopyQZ(const QModelIndexList& selectedRows) override;
    bool canCutQZ(const QModelIndexList& selectedRows) override;
    bool canPaste(bool toQZ) override;

private:
    ZorvanEditorSortFilterModelQZLib* m_qzModel = nullptr;
};

}  // namespace ZORVAN
