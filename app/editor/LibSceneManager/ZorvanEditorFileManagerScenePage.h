#pragma once

#include "ZorvanEditorFileManagerAbstractPage.h"

#include <QList>

#include <cstdint>

namespace ZORVAN {

class ZorvanEditorLibrarySceneManagerDesign;
class ZorvanEditorSortFilterModelQZScene;

// The manager's Scene tab: scene (".qzs") and project (".qzf") files of a
// PC folder beside the scene numbers of bank A or B of the console. A scene
// keeps its number: copies keep empty numbers as gaps, pastes fill
// consecutive numbers from the first selected row, a reload keeps the
// selected row numbers. Qt main thread only.
class ZorvanEditorFileManagerScenePage : public ZorvanEditorFileManagerAbstractPage {
    Q_OBJECT
public:
    ZorvanEditorFileManagerScenePage(QObject* parent, ZorvanEditorLibrarySceneManagerDesign& form);
    ~ZorvanEditorFileManagerScenePage() override;

    HResult refreshQZList() override;
    // Exactly the listed console rows become marked and selected.
    HResult markQZScenes(const QList<std::uint32_t>& rows);
    ZorvanEditorSortFilterModelQZScene* qzModel() const { return m_qzModel; }
    ZorvanEditorTableView* fileTable() const { return m_fileTableView; }
    ZorvanEditorTableViewQZ* qzTable() const { return m_qzTableView; }

protected Q_SLOTS:
    void onTableViewQZPressed(const QModelIndex& index) override;
    void onTableViewFilePressed(const QModelIndex& index) override;
    void onDropQZSceneFile(const QList<std::uint32_t>& rows);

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
    // Whether the bank table's row (of the sort model) holds a file that
    // cannot be read.
    bool isDamagedQZRow(const QModelIndex& row) const;

    ZorvanEditorSortFilterModelQZScene* m_qzModel = nullptr;
};

}  // namespace ZORVAN
