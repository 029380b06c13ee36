#include "ZorvanEditorSceneImport.h"

#include "SceneListBackupRequest.h"
#include "ZorvanEditorQZModelScene.h"
#include "ZorvanEditorSeams.h"

#include "DragDrop/ZorvanEditorDragDrop.h"

#include "Service/SceneItemCacheList.h"

#include "fsw.h"
#include "fsw_failure.h"
#include "hlib_debug.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_SceneList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace ZORVAN {

namespace {

QString zsiCleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

ZorvanEditorConsoleScene ZorvanEditorConsoleScene::of(const QString& path)
{
    ZorvanEditorConsoleScene scene;
    const QString file = zsiCleanAbsolute(path);
    for (int bank = 0; bank < 2; ++bank) {
        MMSFUNC::ISceneList* list = SceneItemCacheList::listOfBank(bank);
        if (list == nullptr) {
            continue;
        }
        std::string folder;
        list->getPath(folder);
        if (QFileInfo(file).absolutePath() != QDir::cleanPath(QString::fromStdString(folder))) {
            continue;
        }
        scene.bank = bank;
        for (std::uint32_t i = 0; i < list->getSlotCount(); ++i) {
            MMSFUNC::ListItemHandle h;
            if (hlib_failed(list->getHandleByIndex(&h, static_cast<std::int32_t>(i))) || !h.isValid()) {
                continue;
            }
            std::string name;
            list->getFileName(name, h);
            if (QString::fromStdString(name) == QFileInfo(file).fileName()) {
                std::string label;
                list->getItemName(label, h);
                scene.handle = h;
                scene.number = label.size() == 3 ? std::atoi(label.c_str() + 1) : -1;
                break;
            }
        }
        return scene;
    }
    return scene;
}

// ---------------------------------------------------------------------------

struct ZorvanEditorSceneImport::Row {
    int proxyRow = -1;
    int modelRow = -1;  // -1: no row of the model
    bool empty = true;
    bool ready = false;   // staged
    bool placed = false;  // its copy stands in the bank folder
    bool stored = false;  // its number's entry names that copy
    QString source;
    QString staged;
    QString target;  // where its copy goes in the bank folder
    ZorvanEditorConsoleScene scene;  // the console scene it is, if any
    // A PC file's move onto the bank: one recorded change.
    std::unique_ptr<ZorvanEditorFileUtility::MoveRecord> move;
};

ZorvanEditorSceneImport::ZorvanEditorSceneImport(ZorvanEditorQZModelScene* model,
                                                 const QList<ZorvanEditorFileClipboard::Item>& pairs,
                                                 const QVector<int>& proxyRows, const QVector<int>& modelRows,
                                                 bool deleteSources, QObject* parent)
    : QObject(parent), m_model(model), m_deleteSources(deleteSources)
{
    const int count = std::min({pairs.size(), proxyRows.size(), modelRows.size()});
    for (int i = 0; i < count; ++i) {
        auto row = std::make_unique<Row>();
        row->proxyRow = proxyRows.at(i);
        row->modelRow = modelRows.at(i);
        row->empty = pairs.at(i).first.isEmpty();
        row->source = pairs.at(i).first;
        m_rows.push_back(std::move(row));
    }
    if (model != nullptr) {
        m_bankFolder = QDir::cleanPath(model->folderPath());
    }
}

ZorvanEditorSceneImport::~ZorvanEditorSceneImport()
{
    if (m_request != nullptr) {
        // (the manager closed meanwhile: the moves became copies)
        H_LOG("[W] ZorvanEditorSortFilterModelQZScene::importScenes - the lists' backup was not written: "
              "the moved scenes were copied\n");
    }
    endMoves();
    if (!m_staging.isEmpty()) {
        (void)QDir(m_staging).removeRecursively();
    }
}

bool ZorvanEditorSceneImport::run()
{
    if (m_model.isNull() || !stage()) {
        m_result = 0x80000000u;
        return false;
    }
    place();
    if (!m_toRemove.empty()) {
        // (the stored scenes show while the import waits)
        rescanLists();
        waitForBackup();
        return true;
    }
    end();
    return false;
}

bool ZorvanEditorSceneImport::stage()
{
    // A fresh folder of this run, made owner-only by QTemporaryDir; it goes
    // once the copies into the bank are made (place).
    QTemporaryDir staging(QDir(QDir::tempPath()).filePath(QStringLiteral("qz-editor-scenes-XXXXXX")));
    if (!staging.isValid()) {
        return false;
    }
    staging.setAutoRemove(false);
    m_staging = staging.path();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = *m_rows[i];
        if (row.empty) {
            continue;
        }
        row.scene = ZorvanEditorConsoleScene::of(row.source);
        row.staged = QDir(m_staging).filePath(QStringLiteral("%1.qzs").arg(i));
        const QByteArray from = QFile::encodeName(row.source);
        const QByteArray to = QFile::encodeName(row.staged);
        // The folder goes: the copy need not reach the disk.
        fsw_clearLastFailure();
        const HResult copied = fsw_copyFileUnflushed(from.constData(), to.constData());
        row.ready = !hlib_failed(copied);
        if (!row.ready) {
            notStored(row, QString::fromStdString(fsw_failureReason(to.constData(), copied)));
        }
    }
    return true;
}

void ZorvanEditorSceneImport::place()
{
    // Every scene is checked against the same live layouts: each is
    // described once for the whole store.
    const MMSFUNC::LiveLayoutBatch layouts;
    // The copies into the bank are one batch: each copy's data, then their
    // names and one flush of the bank folder, all on the disk before any
    // number's entry names its file. The staged copies stand for the
    // sources meanwhile, so a scene moved inside the bank is copied before
    // any entry or file of the bank changes.
    ZorvanEditorBankCopyBatch batch(m_bankFolder);
    const bool movesFiles = m_deleteSources && std::any_of(m_rows.cbegin(), m_rows.cend(), [](const auto& r) {
                                return r->ready && r->scene.bank < 0;
                            });
    if (movesFiles) {
        (void)ZorvanEditorFileUtility::settleCutShortChanges();
    }
    for (const auto& row : m_rows) {
        addToBatch(*row, batch);
    }
    // Every staged copy has served (each one added stands beside its place
    // now): they go before the batch's flush, which then never writes their
    // data out only to have it removed.
    (void)QDir(m_staging).removeRecursively();
    m_staging.clear();
    if (hlib_failed(batch.commit())) {
        for (const QString& name : batch.notPlaced()) {
            for (const auto& row : m_rows) {
                if (!row->target.isEmpty() && QFileInfo(row->target).fileName() == name) {
                    notStored(*row, batch.reason());
                }
            }
        }
        m_result = 0x80000000u;
    }
    // Deletions of placed copies whose entry failed reach the disk with one
    // more flush of the folder.
    bool deletedPlaced = false;
    for (const auto& row : m_rows) {
        enter(*row, deletedPlaced);
    }
    if (deletedPlaced) {
        (void)fsw_flushDir(QFile::encodeName(m_bankFolder).constData());
    }
    // A move not stored is over: its copy is gone, its source stays.
    for (const auto& row : m_rows) {
        if (row->move && !row->stored) {
            row->move->end();
            row->move.reset();
        }
    }
    if (!m_notStored.isEmpty()) {
        const QString text = m_notStored.join(QLatin1Char('\n'));
        QTimer::singleShot(0, QCoreApplication::instance(), [text] {
            ZorvanEditorSeams::instance().message(nullptr, QCoreApplication::applicationName(), text);
        });
    }
}

void ZorvanEditorSceneImport::addToBatch(Row& row, ZorvanEditorBankCopyBatch& batch)
{
    if (row.empty || !row.ready || m_bankFolder.isEmpty() || row.modelRow < 0 || m_model.isNull() ||
        m_model->isProtected(m_model->index(row.modelRow, ZorvanEditorQZModelScene::kColumnState)) ||
        !m_model->acceptsSceneFile(row.modelRow, row.staged, row.source)) {
        return;
    }
    const QString name = m_model->newSceneFileName();
    if (name.isEmpty()) {
        return;
    }
    row.target = QDir(m_bankFolder).filePath(name);
    if (m_deleteSources && row.scene.bank < 0) {
        row.move = std::make_unique<ZorvanEditorFileUtility::MoveRecord>();
        if (!row.move->begin(QFileInfo(row.source).absoluteFilePath(), row.target)) {
            H_LOG("[W] ZorvanEditorSortFilterModelQZScene::importScenes - a move cannot keep its record: "
                  "not moved\n");
            row.move.reset();
            row.target.clear();
            m_result = 0x80000000u;
            return;
        }
    }
    Row* placed = &row;
    if (hlib_failed(batch.add(row.staged, name, [placed] { placed->placed = true; }))) {
        notStored(row, batch.reason());
        if (row.move) {
            row.move->end();
            row.move.reset();
        }
        row.target.clear();
    }
}

void ZorvanEditorSceneImport::enter(Row& row, bool& deletedPlaced)
{
    if (m_model.isNull() || row.modelRow < 0 ||
        m_model->isProtected(m_model->index(row.modelRow, ZorvanEditorQZModelScene::kColumnState))) {
        return;
    }
    if (row.empty) {
        if (m_model->removeItem(row.modelRow) == 0) {
            m_storedRows << static_cast<std::uint32_t>(row.proxyRow);
        }
        return;
    }
    if (row.placed) {
        row.stored = !hlib_failed(m_model->importSceneFile(row.modelRow, row.target, row.source,
                                                           SceneItemCacheListForManager::ImportPlacement::Placed));
        if (!row.stored) {
            deletedPlaced = true;
            if (QFileInfo::exists(row.target)) {
                (void)fsw_deleteFile(QFile::encodeName(row.target).constData());
            }
        }
    }
    if (!row.stored) {
        return;
    }
    m_storedRows << static_cast<std::uint32_t>(row.proxyRow);
    m_received.insert(row.modelRow);
    if (m_deleteSources) {
        m_toRemove.push_back(&row);
    }
}

void ZorvanEditorSceneImport::waitForBackup()
{
    // A moved scene's source goes only once the lists' backup written now
    // names its copy: a start restores the slots from that backup and
    // sweeps the bank files no slot names, so until then the source is the
    // copy that outlasts a power cut (and a move's record that a cut leaves
    // keeps the source).
    m_request = new SceneListBackupRequest(this);
    connect(m_request, &SceneListBackupRequest::answered, this, &ZorvanEditorSceneImport::onBackupAnswered);
    m_request->start();
}

void ZorvanEditorSceneImport::onBackupAnswered(bool written)
{
    m_request->deleteLater();
    m_request = nullptr;
    if (!written || m_model.isNull()) {
        H_LOG("[W] ZorvanEditorSortFilterModelQZScene::importScenes - the lists' backup was not written: "
              "the moved scenes were copied\n");
        for (const Row* row : m_toRemove) {
            if (m_model.isNull()) {
                continue;
            }
            const QString name =
                row->scene.bank >= 0
                    ? QString::fromLatin1(SceneItemCacheList::sceneLabel(row->scene.bank, row->scene.number).toString())
                    : QFileInfo(row->source).fileName();
            m_model->tellCopiedNotMoved(row->modelRow, name);
        }
        m_toRemove.clear();
        m_result = 0x80000000u;
    } else {
        removeSources();
    }
    end();
    Q_EMIT finished();
}

void ZorvanEditorSceneImport::removeSources()
{
    // (the lists as they stand after whatever the user did meanwhile)
    rescanLists();
    for (const Row* row : m_toRemove) {
        removeSource(*row);
    }
    m_toRemove.clear();
}

void ZorvanEditorSceneImport::removeSource(const Row& row)
{
    // The window took input while the backup was written: the copy must
    // still stand where the backup names it, or the source is the only one.
    const ZorvanEditorConsoleScene copy = ZorvanEditorConsoleScene::of(row.target);
    if (!copy.handle.isValid() || copy.bank != m_model->bank() || copy.number != row.modelRow) {
        H_LOG("[W] ZorvanEditorSortFilterModelQZScene::importScenes - a moved scene stays at its number\n");
        m_result = 0x80000000u;
        return;
    }
    if (row.scene.bank < 0) {
        // A PC file, then its move's record.
        if (!ZorvanEditorFileUtility::removePath(row.source)) {
            // (the move became a copy: both stay)
            m_result = 0x80000000u;
        }
        return;
    }
    // A console scene through its list (its entry goes with it), as it
    // stands now, unless its number has just received a moved scene.
    const ZorvanEditorConsoleScene source = ZorvanEditorConsoleScene::of(row.source);
    if (source.bank < 0 || !source.handle.isValid()) {
        return;  // (gone meanwhile)
    }
    if (source.bank == m_model->bank() && m_received.contains(source.number)) {
        return;
    }
    if (hlib_failed(SceneItemCacheList::clear(source.bank, source.handle))) {
        H_LOG("[W] ZorvanEditorSortFilterModelQZScene::importScenes - a moved scene stays at its number\n");
        m_result = 0x80000000u;
    }
}

void ZorvanEditorSceneImport::end()
{
    endMoves();
    if (!m_staging.isEmpty() && !QDir(m_staging).removeRecursively()) {
        H_LOG("[W] ZorvanEditorSortFilterModelQZScene::importScenes - the staging folder stays\n");
    }
    m_staging.clear();
    if (!m_model.isNull()) {
        rescanLists();
    }
}

void ZorvanEditorSceneImport::rescanLists()
{
    for (int bank = 0; bank < 2; ++bank) {
        if (MMSFUNC::ISceneList* list = SceneItemCacheList::listOfBank(bank)) {
            (void)list->rescan();
        }
    }
}

void ZorvanEditorSceneImport::endMoves()
{
    for (const auto& row : m_rows) {
        if (row->move) {
            row->move->end();
            row->move.reset();
        }
    }
}

QString ZorvanEditorSceneImport::numberOf(int modelRow) const
{
    return m_model.isNull() ? QString()
                            : m_model->index(modelRow, ZorvanEditorQZModelScene::kColumnNumber).data().toString();
}

void ZorvanEditorSceneImport::notStored(const Row& row, const QString& reason)
{
    const QString name = row.scene.bank >= 0 && row.scene.number >= 0
                             ? QString::fromLatin1(
                                   SceneItemCacheList::sceneLabel(row.scene.bank, row.scene.number).toString())
                             : QFileInfo(row.source).fileName();
    m_notStored << QStringLiteral("The scene \"%1\" dropped on %2 was not stored: %3.")
                       .arg(name, numberOf(row.modelRow), reason);
}

}  // namespace ZORVAN
