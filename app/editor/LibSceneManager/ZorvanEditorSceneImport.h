#pragma once

#include "ZorvanEditorFileClipboard.h"
#include "ZorvanEditorFileUtility.h"

#include "hlib_result.h"
#include "mmsf_ListItemHandle.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

namespace ZORVAN {

class SceneListBackupRequest;
class ZorvanEditorBankCopyBatch;
class ZorvanEditorQZModelScene;

// A scene of a console bank's list: its bank, its number and the list's
// handle of it.
struct ZorvanEditorConsoleScene {
    int bank = -1;  // -1: no scene of a console bank
    int number = -1;
    MMSFUNC::ListItemHandle handle;

    // The scene whose file path names in either bank's folder (bank set,
    // number and handle only while a slot names the file); bank -1 for a
    // file outside the banks.
    static ZorvanEditorConsoleScene of(const QString& path);
};

// One store of scenes into the rows of a console scene bank (a drop or a
// paste onto the manager's scene table), in the steps it takes:
//
//   check        (the constructor: the rows and the sources)
//   stage        every source copied into a fresh owner-only folder of this
//                run, so that scenes moved inside one bank cannot overwrite
//                each other (unflushed: the folder goes after place)
//   place        the staged copies into the bank as one batch
//                (ZorvanEditorBankCopyBatch), then each number's
//                "Bank/Info/FileName" entry names its file
//                (ImportPlacement::Placed); an empty pair clears its row
//   wait         for the lists' backup (SceneListBackupRequest), only when a
//                moved scene's source is to go: the window goes on, and
//                waitingForBackup() says so
//   remove       the moved sources, once that backup answered written
//                (else every move became a copy and the user is told)
//
// run() takes the steps up to the wait; the step after the wait runs from
// the backup's answer, and finished() then comes. What a step could not
// store is told to the user once the event that started the store is over,
// each scene by its name, its number and the reason. A PC file moved keeps
// its move in a record (ZorvanEditorFileUtility::MoveRecord) from before its
// copy takes its name until the source is gone, so that a crash or a power
// cut leaves the scene in one place; destroyed while it waits, the import
// ends those records and every source stays (the moves became copies).
// Qt main thread only.
class ZorvanEditorSceneImport : public QObject {
    Q_OBJECT
public:
    // pair i goes to the row proxyRows[i] of the table, which is row
    // modelRows[i] of model (-1: none).
    ZorvanEditorSceneImport(ZorvanEditorQZModelScene* model, const QList<ZorvanEditorFileClipboard::Item>& pairs,
                            const QVector<int>& proxyRows, const QVector<int>& modelRows, bool deleteSources,
                            QObject* parent = nullptr);
    ~ZorvanEditorSceneImport() override;
    ZorvanEditorSceneImport(const ZorvanEditorSceneImport&) = delete;
    ZorvanEditorSceneImport& operator=(const ZorvanEditorSceneImport&) = delete;

    // Stages and places; true when the import now waits for the lists'
    // backup (finished() comes later), false when it has ended (no
    // finished()).
    bool run();
    bool waitingForBackup() const { return m_request != nullptr; }
    // 0, or 0x80000000 when a pair could not be stored, a move's record
    // could not be written or a moved source stays (set until the end).
    HResult result() const { return m_result; }
    // The table's rows stored or cleared, in order.
    QList<std::uint32_t> storedRows() const { return m_storedRows; }

Q_SIGNALS:
    void finished();

private:
    struct Row;

    bool stage();
    void place();
    void addToBatch(Row& row, ZorvanEditorBankCopyBatch& batch);
    void enter(Row& row, bool& deletedPlaced);
    void waitForBackup();
    void onBackupAnswered(bool written);
    void removeSources();
    void removeSource(const Row& row);
    void end();
    void endMoves();
    static void rescanLists();
    void notStored(const Row& row, const QString& reason);
    QString numberOf(int modelRow) const;

    QPointer<ZorvanEditorQZModelScene> m_model;
    std::vector<std::unique_ptr<Row>> m_rows;
    bool m_deleteSources = false;
    QString m_staging;
    QString m_bankFolder;
    HResult m_result = 0;
    QList<std::uint32_t> m_storedRows;
    // The model rows that received a scene of this import.
    QSet<int> m_received;
    // The rows whose sources go once the backup names their copies.
    std::vector<Row*> m_toRemove;
    QStringList m_notStored;
    SceneListBackupRequest* m_request = nullptr;  // child, while the wait runs
};

}  // namespace ZORVAN
