// Child program of the editor's power-cut test (editor_power_cut_test.cpp)
// and of scripts/fault/power-cut-driver.sh: runs one file-changing
// operation of the editor above its core in a folder, with the editor's own
// start before it and after a cut. Its modes are those of
// fsw_power_cut_driver.h:
//
//   editor_power_cut_child <operation> <folder> prepare
//   editor_power_cut_child <operation> <folder> run [record <store>]
//   editor_power_cut_child <operation> <folder> recover-each <store>
//   editor_power_cut_child <operation> <folder> state detail [run]
//
// Operations: settings-save (the settings file "ZOVezari.ini" that the
// editor's start opened, saved with other values, as the editor saves it
// at its end), project-extraction (the library and scene manager's
// extraction of a project's scenes and library items into a folder of the
// user's that holds files of its own, one of which the project replaces),
// and the library and scene manager's operations on the user's files,
// through the manager's own window, pages and models (kEpcManagerOperations
// below): copy and paste of a file and of a folder tree (the Scene page's
// paste of a copy), their move (a drop with the move action onto a folder
// row of the PC pane), the paste of a cut, the drop of a PC scene onto the
// console's scene bank (with the move action also one whose lists' backup
// cannot be written, so that the move becomes a copy), a console library
// item's move to a PC folder (the paste of its cut, its drag with the move
// action onto a folder row), delete and new folder, into a folder of the same
// drive ("home/Takes") and into one that stands for a second file system
// ("home/Stick", the fault plan's stand-in for a mount point, so that a
// rename across it answers as across two file systems).
//
// The drops onto the scene bank run in the whole editor, started with the
// QZ6 as a user starts it: its core's device control writes the lists'
// backup that a move waits for (the device control's "Backup" with
// "Target" "List").
//
// The folder holds the user's documents and projects ("home"), the data
// root ("data"), the settings file and the temporary folder ("tmp"). The
// state is the settings the editor's start reads (runEditor up to its start
// dialog, closed there) and every file of the home, the data root and the
// settings file; for the drops onto the scene bank the editor's whole start
// (its core restores the lists' slots from their backup and sweeps the
// banks), the scenes the slots then name (by number and bytes), and every
// file but the core's backups. Exit status 0 on success, 1 when the operation failed, 2 on
// bad use.

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSelectMixerTypeDlg.h"
#include "ZorvanEditorSetting.h"

#include "LibSceneManager/SceneListBackupRequest.h"
#include "LibSceneManager/ZorvanEditorChangeRecords.h"
#include "LibSceneManager/ZorvanEditorExtractProjectFile.h"
#include "LibSceneManager/ZorvanEditorFileClipboard.h"
#include "LibSceneManager/ZorvanEditorFileManagerMimeData.h"
#include "LibSceneManager/ZorvanEditorFileManagerScenePage.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerDesign.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "editor_scene_support.h"
#include "libscene_test_support.h"
#include "project_file_support.h"

#include "Service/SceneItemCacheList.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanProductInfo.h"
#include "ZorvanResources.h"
#include "ZorvanSceneListFacade.h"
#include "fsw_power_cut.h"
#include "fsw_power_cut_driver.h"
#include "mmsf_StartRecoveryForQZ.h"

#include <QCryptographicHash>
#include <QDir>
#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct EpcFolder {
    QString root;
    QString home() const { return QDir(root).filePath(QStringLiteral("home")); }
    QString data() const { return QDir(root).filePath(QStringLiteral("data")); }
    QString settings() const { return QDir(root).filePath(QLatin1String(ZORVAN::ZorvanEditorSetting::kFileName)); }
    QString destination() const { return QDir(home()).filePath(QStringLiteral("Extracted")); }
};

bool epcWrite(const QString& path, const QByteArray& bytes)
{
    (void)QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The values a settings save changes: the old ones, or the new.
void epcSetValues(ZORVAN::ZorvanEditorSetting& settings, const EpcFolder& folder, bool changed)
{
    settings.scaleIndex = changed ? 2 : 1;
    settings.windowSize = changed ? QSize(1600, 900) : QSize(1280, 800);
    settings.modelCode = changed ? 2 : 1;
    settings.projectFolder = changed ? folder.home() : folder.data();
    settings.lastDirectIPAddress = changed ? QStringLiteral("10.0.0.2") : QStringLiteral("10.0.0.1");
}

// --- The library and scene manager's operations on the user's files -----------

// How an operation of the manager runs: the Scene page's paste of the
// clipboard (a copy, or a cut), a drop with the move action onto a folder
// row of a PC pane, a drop of a PC scene onto the scene bank (with the copy
// or the move action; a move whose lists' backup fails is a copy), the paste
// of a cut console library item into a PC folder and its drag with the move
// action onto a folder row of a PC pane, the page's delete of a selected
// row, its new folder.
enum class EpcManagerKind {
    Paste,
    PasteCut,
    DropMove,
    BankDrop,
    BankDropMove,
    BankDropMoveCopied,
    ConsolePasteCut,
    ConsoleDropMove,
    Delete,
    NewFolder
};

struct EpcManagerOperation {
    const char* name;
    EpcManagerKind kind;
    const char* item;    // below home (a console item: below the library's bank A): what the operation takes
                         // ("" for a new folder)
    const char* folder;  // below home: the PC folder it works in, or the folder row a move drops onto
};

// A file and a folder tree, into a folder of the same drive ("Takes") and
// into one of another file system ("Stick").
const EpcManagerOperation kEpcManagerOperations[] = {
    {"copy-file", EpcManagerKind::Paste, "Shows/Band.qzs", "Takes"},
    {"copy-file-across", EpcManagerKind::Paste, "Shows/Band.qzs", "Stick"},
    {"copy-tree", EpcManagerKind::Paste, "Shows/Set", "Takes"},
    {"copy-tree-across", EpcManagerKind::Paste, "Shows/Set", "Stick"},
    {"move-file", EpcManagerKind::DropMove, "Shows/Band.qzs", "Takes"},
    {"move-file-across", EpcManagerKind::DropMove, "Shows/Band.qzs", "Stick"},
    {"move-tree", EpcManagerKind::DropMove, "Shows/Set", "Takes"},
    {"move-tree-across", EpcManagerKind::DropMove, "Shows/Set", "Stick"},
    {"paste-cut-file", EpcManagerKind::PasteCut, "Shows/Band.qzs", "Takes"},
    {"paste-cut-file-across", EpcManagerKind::PasteCut, "Shows/Band.qzs", "Stick"},
    {"paste-cut-tree", EpcManagerKind::PasteCut, "Shows/Set", "Takes"},
    {"paste-cut-tree-across", EpcManagerKind::PasteCut, "Shows/Set", "Stick"},
    {"bank-drop", EpcManagerKind::BankDrop, "Shows/Band.qzs", "Shows"},
    {"bank-drop-move", EpcManagerKind::BankDropMove, "Shows/Band.qzs", "Shows"},
    {"bank-drop-move-copied", EpcManagerKind::BankDropMoveCopied, "Shows/Band.qzs", "Shows"},
    {"paste-cut-console-item", EpcManagerKind::ConsolePasteCut, "Lead.qzp", "Takes"},
    {"paste-cut-console-item-across", EpcManagerKind::ConsolePasteCut, "Lead.qzp", "Stick"},
    {"drop-move-console-item", EpcManagerKind::ConsoleDropMove, "Lead.qzp", "Takes"},
    {"delete-file", EpcManagerKind::Delete, "Shows/Band.qzs", "Shows"},
    {"delete-tree", EpcManagerKind::Delete, "Shows/Set", "Shows"},
    {"new-folder", EpcManagerKind::NewFolder, "", "Shows"},
};

// The scene bank's row a PC scene is dropped onto (A03).
constexpr int kEpcBankRow = 3;

// The operations that run in the whole editor, and whose states are judged
// after its whole start: a PC scene dropped onto the scene bank, whose move
// waits for the lists' backup that the core's device control writes, and
// whose start restores the lists' slots from that backup and sweeps the
// bank files no slot names.
bool epcWholeEditor(const EpcManagerOperation* operation)
{
    return operation != nullptr &&
           (operation->kind == EpcManagerKind::BankDrop || operation->kind == EpcManagerKind::BankDropMove);
}

const EpcManagerOperation* epcManagerOperation(const std::string& name)
{
    for (const EpcManagerOperation& operation : kEpcManagerOperations) {
        if (name == operation.name) {
            return &operation;
        }
    }
    return nullptr;
}

QString epcHomePath(const EpcFolder& folder, const char* relative)
{
    return QDir(folder.home()).filePath(QString::fromUtf8(relative));
}

// The folder that stands for a second file system (the fault plan's
// mount point).
QString epcStick(const EpcFolder& folder) { return epcHomePath(folder, "Stick"); }

// The scene bank A of the data root.
QString epcSceneBank()
{
    const std::string lists = ZORVAN::ZorvanProductInfo::getInstance().getDataDirectory(
        ZORVAN::ZorvanProductInfo::kDirSceneList, false);
    return QDir(QFile::decodeName(QByteArray::fromStdString(lists))).filePath(QStringLiteral("BankA"));
}

// The library's bank A of the data root.
QString epcLibraryBank()
{
    const std::string libraries = ZORVAN::ZorvanProductInfo::getInstance().getDataDirectory(
        ZORVAN::ZorvanProductInfo::kDirLibrary, false);
    return QDir(QFile::decodeName(QByteArray::fromStdString(libraries))).filePath(QStringLiteral("BankA"));
}

bool epcConsoleItem(EpcManagerKind kind)
{
    return kind == EpcManagerKind::ConsolePasteCut || kind == EpcManagerKind::ConsoleDropMove;
}

// The payload of a drag of the file or folder at path from a PC pane (or a
// console library item's from the console pane).
std::unique_ptr<QMimeData> epcPayload(const QString& path, int kind = ZORVAN::ZorvanEditorFileManagerMimeData::kKindPC)
{
    auto payload = std::make_unique<ZORVAN::ZorvanEditorFileManagerMimeData>();
    ZORVAN::FileManagerDragItem dragged;
    dragged.path = path;
    dragged.name = QFileInfo(path).fileName();
    (void)payload->setItems(kind, {dragged});
    return payload;
}

// What the manager's operations run in: the console's lists on the data
// root's banks and the manager window on its Scene tab, its PC pane in
// the operation's folder (the memory its item files are read with is made
// before the start's recovery: it names a data root of its own, which the
// recovery names again).
class EpcManager {
public:
    ~EpcManager() { close(); }

    // With core set the editor's core runs and holds the lists, and its
    // device control writes the lists' backup a move onto a bank waits
    // for; else the lists are opened here and a stand-in answers for it.
    bool open(const EpcManagerOperation& operation, const EpcFolder& folder, bool core = false)
    {
        ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
        const std::string libraries = product.getDataDirectory(ZORVAN::ZorvanProductInfo::kDirLibrary, false);
        const std::string scenes = product.getDataDirectory(ZORVAN::ZorvanProductInfo::kDirSceneList, false);
        if (!core && (ZORVAN::openLibraryLists(libraries.c_str(), nullptr) != 0 ||
                      ZORVAN::openSceneLists(scenes.c_str(), nullptr) != 0)) {
            return false;
        }
        m_lists = !core;
        ZORVAN::registerSceneMetaTypes();
        if (!QFile::exists(QStringLiteral(":/Service/Scene/scn_title_lock"))) {
            m_resources = ZORVAN::registerResources() == 0;
        }
        // Every question (a delete's) answered yes.
        ZORVAN::ZorvanEditorSeams::instance().question = [](QWidget*, const QString&, const QString&,
                                                             const QStringList&, int) { return 0; };
        // (what the manager tells after a drop is not shown here)
        ZORVAN::ZorvanEditorSeams::instance().message = [](QWidget*, const QString&, const QString&) {};
        if (!core) {
            // No device control runs here: the lists' backup that a move
            // onto the bank waits for before its source goes answers
            // written (the state judged holds no backup of the lists; the
            // move's record stands until the source is gone), or, for the
            // move that becomes a copy, fails.
            const bool backupFails = operation.kind == EpcManagerKind::BankDropMoveCopied;
            ZORVAN::SceneListBackupRequest::setStandIn(
                [backupFails](ZORVAN::SceneListBackupRequest& request) { request.answer(!backupFails); });
        }
        if (operation.kind == EpcManagerKind::DropMove || operation.kind == EpcManagerKind::ConsoleDropMove) {
            // The PC pane's model by itself, in home: its rows are the
            // folders the drop goes onto.
            m_pc = std::make_unique<ZORVAN::ZorvanEditorSceneFileModel>();
            return m_pc->setCurrentPath(folder.home()) && LibSceneTest::refreshAndRead(*m_pc);
        }
        ZORVAN::ZorvanEditorSetting& settings = ZORVAN::ZorvanEditorSetting::instance();
        settings.managerLibraryFolder = epcHomePath(folder, operation.folder);
        settings.managerSceneFolder = settings.managerLibraryFolder;
        m_window = std::make_unique<ZORVAN::ZorvanEditorLibrarySceneManagerWnd>();
        m_window->show();
        m_window->form().tabLibraryScene->setCurrentIndex(1);
        QApplication::processEvents();
        return scenePage() != nullptr && LibSceneTest::waitForHeaders(scenePage()->fileTable()->model()) &&
               scenePage()->currentPCFolder() == QFileInfo(settings.managerSceneFolder).absoluteFilePath();
    }
    void close()
    {
        m_window.reset();
        m_pc.reset();
        ZORVAN::ZorvanEditorFileClipboard::instance().set({}, false, 0, 0);
        ZORVAN::SceneListBackupRequest::setStandIn(nullptr);
        if (m_lists) {
            (void)ZORVAN::closeSceneLists();
            (void)ZORVAN::closeLibraryLists();
            m_lists = false;
        }
        if (m_resources) {
            ZORVAN::unregisterResources();
            m_resources = false;
        }
    }

    // The operation, as the manager runs it.
    bool run(const EpcManagerOperation& operation, const EpcFolder& folder)
    {
        const QString item = epcConsoleItem(operation.kind)
                                 ? QDir(epcLibraryBank()).filePath(QString::fromUtf8(operation.item))
                                 : epcHomePath(folder, operation.item);
        const QString target = epcHomePath(folder, operation.folder);
        const QString name = QFileInfo(item).fileName();
        switch (operation.kind) {
        case EpcManagerKind::Paste:
        case EpcManagerKind::PasteCut: {
            const bool cut = operation.kind == EpcManagerKind::PasteCut;
            ZORVAN::ZorvanEditorFileClipboard::instance().set({{item, name}}, cut,
                                                              ZORVAN::ZorvanEditorFileClipboard::kSourcePC, 0);
            return scenePage()->pastePCFiles() == 0 && QFileInfo::exists(QDir(target).filePath(name)) &&
                   QFileInfo::exists(item) != cut;
        }
        case EpcManagerKind::DropMove: {
            const std::unique_ptr<QMimeData> payload = epcPayload(item);
            const int row = LibSceneTest::rowOf(*m_pc, QString::fromUtf8(operation.folder));
            return row >= 0 && m_pc->dropMimeData(payload.get(), Qt::MoveAction, row, 0, QModelIndex()) &&
                   QFileInfo::exists(QDir(target).filePath(name)) && !QFileInfo::exists(item);
        }
        case EpcManagerKind::ConsolePasteCut:
            ZORVAN::ZorvanEditorFileClipboard::instance().set(
                {{item, name}}, true, ZORVAN::ZorvanEditorFileClipboard::kSourceConsoleLibrary, 0);
            return scenePage()->pastePCFiles() == 0 && QFileInfo::exists(QDir(target).filePath(name)) &&
                   !QFileInfo::exists(item);
        case EpcManagerKind::ConsoleDropMove: {
            const std::unique_ptr<QMimeData> payload =
                epcPayload(item, ZORVAN::ZorvanEditorFileManagerMimeData::kKindConsoleLibrary);
            const int row = LibSceneTest::rowOf(*m_pc, QString::fromUtf8(operation.folder));
            return row >= 0 && m_pc->dropMimeData(payload.get(), Qt::MoveAction, row, 0, QModelIndex()) &&
                   QFileInfo::exists(QDir(target).filePath(name)) && !QFileInfo::exists(item);
        }
        case EpcManagerKind::BankDropMoveCopied: {
            // The lists' backup fails: the manager says the scene was copied,
            // and both stay.
            const std::unique_ptr<QMimeData> payload = epcPayload(item);
            const int before = epcScenesInBank();
            ZORVAN::ZorvanEditorSortFilterModelQZScene* bank = scenePage()->qzModel();
            QSignalSpy finished(bank, &ZORVAN::ZorvanEditorSortFilterModelQZScene::importFinished);
            (void)bank->dropMimeData(payload.get(), Qt::MoveAction, kEpcBankRow, 0, QModelIndex());
            if (bank->isImportWaiting() && !finished.wait(60000)) {
                return false;
            }
            return epcScenesInBank() == before + 1 && QFileInfo::exists(item);
        }
        case EpcManagerKind::BankDrop:
        case EpcManagerKind::BankDropMove: {
            const bool move = operation.kind == EpcManagerKind::BankDropMove;
            const std::unique_ptr<QMimeData> payload = epcPayload(item);
            const int before = epcScenesInBank();
            ZORVAN::ZorvanEditorSortFilterModelQZScene* bank = scenePage()->qzModel();
            QSignalSpy finished(bank, &ZORVAN::ZorvanEditorSortFilterModelQZScene::importFinished);
            const bool dropped = bank->dropMimeData(payload.get(), move ? Qt::MoveAction : Qt::CopyAction,
                                                    kEpcBankRow, 0, QModelIndex());
            // (a move's source goes once the lists' backup answered)
            if (dropped && bank->isImportWaiting() && !finished.wait(60000)) {
                return false;
            }
            return dropped && epcScenesInBank() == before + 1 && QFileInfo::exists(item) != move;
        }
        case EpcManagerKind::Delete: {
            ZORVAN::ZorvanEditorTableView* table = scenePage()->fileTable();
            const int row = LibSceneTest::rowOf(*table->model(), name);
            if (row < 0) {
                return false;
            }
            table->selectionModel()->select(table->model()->index(row, 1),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return scenePage()->deletePCFiles() == 0 && !QFileInfo::exists(item);
        }
        case EpcManagerKind::NewFolder:
            scenePage()->onMenuNewFolder();
            return QFileInfo(QDir(target).filePath(QStringLiteral("New Folder"))).isDir();
        }
        return false;
    }

private:
    ZORVAN::ZorvanEditorFileManagerScenePage* scenePage() const
    {
        return m_window ? static_cast<ZORVAN::ZorvanEditorFileManagerScenePage*>(m_window->scenePage()) : nullptr;
    }
    static int epcScenesInBank()
    {
        return QDir(epcSceneBank()).entryList({QStringLiteral("*.qzs")}, QDir::Files).size();
    }

    std::unique_ptr<ZORVAN::ZorvanEditorLibrarySceneManagerWnd> m_window;
    std::unique_ptr<ZORVAN::ZorvanEditorSceneFileModel> m_pc;
    bool m_lists = false;
    bool m_resources = false;
};

// The user's shows: a scene, and a set of scenes, a library item, a hidden
// note and an empty folder (a read-only scene among them); a folder of the
// same drive with a scene of its own, and the second file system's with
// one.
bool epcPrepareManager(const EpcFolder& folder)
{
    const auto scene = [&folder](const char* relative, const char* title) {
        const QString path = epcHomePath(folder, relative);
        return QDir().mkpath(QFileInfo(path).path()) &&
               LibSceneTest::ItemFolders::writeSceneFile(path, QString::fromUtf8(title));
    };
    return scene("Shows/Band.qzs", "Band") && scene("Shows/Set/Opener.qzs", "Opener") &&
           scene("Shows/Set/Encore.qzs", "Encore") &&
           ::chmod(QFile::encodeName(epcHomePath(folder, "Shows/Set/Encore.qzs")).constData(), 0444) == 0 &&
           QDir().mkpath(epcHomePath(folder, "Shows/Set/Lib")) &&
           LibSceneTest::ItemFolders::writeLibraryFile(epcHomePath(folder, "Shows/Set/Lib/Lead.qzp"), "CH",
                                                       QStringLiteral("Lead")) &&
           epcWrite(epcHomePath(folder, "Shows/Set/.notes"), "the set's notes") &&
           QDir().mkpath(epcHomePath(folder, "Shows/Set/Empty")) && scene("Takes/Old.qzs", "Old") &&
           scene("Stick/Other.qzs", "Other");
}

// The editor's start as far as the files go: the product's folders, then
// its one recovery (which also names the folder of the extractions'
// records), then the settling of the manager's changes that a crash cut
// short, as runEditor's start does.
void epcRecover(const EpcFolder& folder)
{
    ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
    product.setUserDataRoot(QFile::encodeName(folder.data()).toStdString());
    product.setStoragePath(QFile::encodeName(folder.home()).toStdString());
    (void)MMSFUNC::recoverAtStartForQZ();
    (void)ZORVAN::ZorvanEditorChangeRecords::settleAll();
}

bool epcPrepare(const std::string& operation, const EpcFolder& folder)
{
    for (const QString& path : {folder.home(), folder.data(), QDir(folder.root).filePath(QStringLiteral("tmp"))}) {
        (void)QDir().mkpath(path);
    }
    if (operation == "settings-save") {
        ZORVAN::ZorvanEditorSetting settings(folder.settings(), folder.home());
        epcSetValues(settings, folder, false);
        return settings.save() == 0;
    }
    if (const EpcManagerOperation* managed = epcManagerOperation(operation)) {
        // The items (the real QZ6 memory writes them), then the lists and the
        // window opened and closed once, so that what they make stands from
        // the start.
        LibSceneTest::ItemFolders items;
        if (items.result != 0 || !epcPrepareManager(folder)) {
            return false;
        }
        epcRecover(folder);
        // A console item moved to the PC: a library item in the library's
        // bank A.
        if (epcConsoleItem(managed->kind) &&
            (!QDir().mkpath(epcLibraryBank()) ||
             !LibSceneTest::ItemFolders::writeLibraryFile(QDir(epcLibraryBank()).filePath(QStringLiteral("Lead.qzp")),
                                                          "CH", QStringLiteral("Lead")))) {
            return false;
        }
        (void)ZORVAN::ZorvanEditorSetting::open(folder.settings(), folder.home());
        EpcManager manager;
        const bool opened = manager.open(*managed, folder);
        manager.close();
        ZORVAN::ZorvanEditorSetting::close();
        return opened;
    }
    // A project of three items (the real QZ6 memory writes them), and the
    // user's folder with a scene the project replaces and one it keeps.
    LibSceneTest::ItemFolders items;
    const QString source = QDir(items.root()).filePath(QStringLiteral("source"));
    (void)QDir().mkpath(source);
    if (items.result != 0 ||
        !LibSceneTest::ItemFolders::writeSceneFile(QDir(source).filePath(QStringLiteral("1.qzs")), QStringLiteral("One")) ||
        !LibSceneTest::ItemFolders::writeLibraryFile(QDir(source).filePath(QStringLiteral("2.qzp")), "CH",
                                                     QStringLiteral("Two")) ||
        !LibSceneTest::ItemFolders::writeSceneFile(QDir(source).filePath(QStringLiteral("3.qzs")),
                                                   QStringLiteral("Three")) ||
        !LibSceneTest::writeProjectFile(QDir(folder.home()).filePath(QStringLiteral("Show.qzf")),
                                        {{"Scene:A", QStringLiteral("1.qzs"), source},
                                         {"Library:A", QStringLiteral("2.qzp"), source},
                                         {"Scene:B", QStringLiteral("3.qzs"), source}})) {
        return false;
    }
    return epcWrite(QDir(folder.destination()).filePath(QStringLiteral("Scene/BankA/One.qzs")), "the user's One") &&
           epcWrite(QDir(folder.destination()).filePath(QStringLiteral("Scene/BankA/Other.qzs")), "the user's Other");
}

// The operation itself; the steps recorded lie in here.
bool epcOperation(const std::string& operation, const EpcFolder& folder, EpcManager* manager)
{
    if (operation == "settings-save") {
        ZORVAN::ZorvanEditorSetting& settings = ZORVAN::ZorvanEditorSetting::instance();
        epcSetValues(settings, folder, true);
        return settings.save() == 0;
    }
    if (const EpcManagerOperation* managed = epcManagerOperation(operation)) {
        return manager->run(*managed, folder);
    }
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::ZorvanEditorProjectFile reader;
    return reader.setup(&fields, QFile::encodeName(folder.home()).constData()) == 0 &&
           reader.extractFiles("Show.qzf", QFile::encodeName(folder.destination()).constData(), nullptr, nullptr) ==
               0;
}

std::string epcHash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

std::string epcValue(const QString& text) { return QUrl::toPercentEncoding(text).toStdString(); }

// The editor's run options in the folder.
ZORVAN::EditorRunOptions epcRunOptions(const EpcFolder& folder)
{
    ZORVAN::EditorRunOptions options;
    options.debugConsolePort = 0;
    static QByteArray instance;
    instance = QFile::encodeName(folder.root + QStringLiteral(".instance"));
    options.instanceName = instance.constData();
    options.homeFolder = folder.home();
    options.dataRoot = folder.data();
    options.settingsPath = folder.settings();
    return options;
}

// The settings the editor's start read, one line each.
void epcSettingLines(std::vector<std::string>& lines)
{
    const ZORVAN::ZorvanEditorSetting& s = ZORVAN::ZorvanEditorSetting::instance();
    lines.push_back("setting scaleIndex " + std::to_string(s.scaleIndex));
    lines.push_back("setting windowSize " + std::to_string(s.windowSize.width()) + "x" +
                    std::to_string(s.windowSize.height()));
    lines.push_back("setting modelCode " + std::to_string(s.modelCode));
    lines.push_back("setting projectFolder " + epcValue(s.projectFolder));
    lines.push_back("setting lastDirectIPAddress " + epcValue(s.lastDirectIPAddress));
}

// The editor started whole as a user starts it, the QZ6 chosen in its
// start dialog (its one recovery and the settling of the manager's
// changes, the settings, then the core: the device control restores the
// lists' slots from their backup and sweeps the banks), offline; work runs
// once its working screens are up, then the editor closes. settingLines
// (when given) receives what the start read. True when the screens came
// up and work answered true.
bool epcRunWholeEditor(const EpcFolder& folder, std::vector<std::string>* settingLines,
                       const std::function<bool()>& work)
{
    ZORVAN::EditorRunOptions options = epcRunOptions(folder);
    options.runStartDialog = [settingLines](ZORVAN::ZorvanEditorSelectMixerTypeDlg& dialog) {
        if (settingLines != nullptr) {
            epcSettingLines(*settingLines);
        }
        QAbstractButton* qz6 = dialog.modelButton(1);
        if (qz6 == nullptr) {
            return false;
        }
        qz6->click();
        dialog.startButtonClicked();
        return true;
    };
    bool ran = false;
    bool ok = false;
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
            return QVector<ZORVAN::EditorNetworkInterface>();
        };
        ZORVAN::ZorvanEditorSeams::instance().message = [](QWidget*, const QString&, const QString& text) {
            std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        };
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            ran = true;
            ok = ready && work();
            // Closed without saving the memory as a project.
            ZORVAN::ZorvanEditorSeams::instance().question = [](QWidget*, const QString&, const QString&,
                                                                const QStringList&, int) { return 1; };
            if (gui.mainWindow() != nullptr) {
                (void)gui.mainWindow()->close();
            }
            QTimer::singleShot(0, [] { QApplication::quit(); });
        });
    };
    (void)EditorScene::runAs("editor_power_cut_child", options);
    return ran && ok;
}

// The scenes of both banks as the lists' slots name them after the start:
// each slot whose file stands, by its number and its file's bytes (its
// name is the store's own); a slot whose file is gone shows an empty
// place.
void epcSceneSlotLines(std::vector<std::string>& lines)
{
    for (int bank = 0; bank < 2; ++bank) {
        MMSFUNC::ISceneList* list = ZORVAN::SceneItemCacheList::listOfBank(bank);
        if (list == nullptr) {
            lines.push_back("memory scene-bank-" + std::to_string(bank) + " <no list>");
            continue;
        }
        std::string folder;
        list->getPath(folder);
        for (std::uint32_t i = 0; i < list->getSlotCount(); ++i) {
            MMSFUNC::ListItemHandle h;
            if (hlib_failed(list->getHandleByIndex(&h, static_cast<std::int32_t>(i))) || !h.isValid()) {
                continue;
            }
            std::string name;
            std::string label;
            list->getFileName(name, h);
            list->getItemName(label, h);
            QFile file(QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name)));
            if (!name.empty() && file.open(QIODevice::ReadOnly)) {
                lines.push_back("memory scene-" + label + " " + epcHash(file.readAll()));
            }
        }
    }
}

// A scene dropped onto the bank in the whole editor, its steps recorded
// into store (when given) from the drop on through the editor's end (its
// last backup of the lists among them): a power cut may come at any step
// after the drop began.
bool epcRunInWholeEditor(const EpcManagerOperation& operation, const EpcFolder& folder, const char* store)
{
    fsw_faultPlan plan;
    plan.pathPrefix = QFile::encodeName(folder.root).toStdString();
    PowerCutRecorder recorder(QFile::encodeName(folder.root).toStdString());
    bool recording = store == nullptr;
    const bool ran = epcRunWholeEditor(folder, nullptr, [&] {
        EpcManager manager;
        bool ok = manager.open(operation, folder, true);
        if (store != nullptr) {
            recorder.attach(&plan);
            recording = ok && recorder.begin();
        }
        (void)fsw_installFaultPlan(&plan);
        ok = ok && recording && manager.run(operation, folder);
        manager.close();
        return ok;
    });
    (void)fsw_installFaultPlan(nullptr);
    if (store == nullptr) {
        return ran;
    }
    return recording && recorder.end() && savePowerCutRecording(recorder, store) && ran;
}

bool epcRun(const std::string& operation, const EpcFolder& folder, const char* store)
{
    // The memory the extraction's and the manager's item files are read
    // with (its own folder lies in the temporary folder, which is no part
    // of the state).
    std::unique_ptr<LibSceneTest::ItemFolders> items;
    const EpcManagerOperation* managed = epcManagerOperation(operation);
    if (epcWholeEditor(managed)) {
        return epcRunInWholeEditor(*managed, folder, store);
    }
    if (operation == "project-extraction" || managed != nullptr) {
        items = std::make_unique<LibSceneTest::ItemFolders>();
    }
    epcRecover(folder);
    (void)ZORVAN::ZorvanEditorSetting::open(folder.settings(), folder.home());
    bool ok = !items || items->result == 0;
    EpcManager manager;
    if (managed != nullptr) {
        ok = ok && manager.open(*managed, folder);
    }
    fsw_faultPlan plan;
    plan.pathPrefix = QFile::encodeName(folder.root).toStdString();
    if (managed != nullptr) {
        plan.mountPoint = QFile::encodeName(epcStick(folder)).toStdString();
    }
    PowerCutRecorder recorder(QFile::encodeName(folder.root).toStdString());
    if (store != nullptr) {
        recorder.attach(&plan);
        ok = ok && recorder.begin();
    }
    (void)fsw_installFaultPlan(&plan);
    ok = ok && epcOperation(operation, folder, &manager);
    (void)fsw_installFaultPlan(nullptr);
    if (store != nullptr) {
        ok = recorder.end() && savePowerCutRecording(recorder, store) && ok;
    }
    manager.close();
    ZORVAN::ZorvanEditorSetting::close();
    return ok;
}

// The editor's start (runEditor, closed at its start dialog), then what it
// read and what the user's folders hold, one line each.
// With whole set, the editor's whole start (epcRunWholeEditor) and the
// lists' slots after it, and the files without the core's backups (each
// start writes them again; the slots are what they hold).
std::vector<std::string> epcState(const EpcFolder& folder, bool whole)
{
    std::vector<std::string> lines;
    if (whole) {
        // (the settings are no part of these operations: the settings save
        // has its own row)
        if (!epcRunWholeEditor(folder, nullptr, [&lines] {
                epcSceneSlotLines(lines);
                return true;
            })) {
            lines.push_back("setting start never-ended");
        }
    } else {
        ZORVAN::EditorRunOptions options = epcRunOptions(folder);
        bool started = false;
        options.runStartDialog = [&](ZORVAN::ZorvanEditorSelectMixerTypeDlg&) {
            started = true;
            epcSettingLines(lines);
            return false;
        };
        ZORVAN::ZorvanEditorSeams::instance().message = [&lines](QWidget*, const QString&, const QString& text) {
            lines.push_back("setting message " + epcValue(text));
        };
        static char name[] = "editor_power_cut_child";
        char* argv[] = {name, nullptr};
        (void)ZORVAN::runEditor(1, argv, options);
        if (!started) {
            lines.push_back("setting start-dialog never-shown");
        }
    }
    std::vector<std::string> files;
    const QDir root(folder.root);
    for (const QString& top : {folder.home(), folder.data()}) {
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const std::string relative = root.relativeFilePath(path).toStdString();
            // (the core's own: its backups, and the marks of the factory
            // presets it copied)
            if (whole && (path.contains(QLatin1String(".bup")) || it.fileName() == QLatin1String(".keep") ||
                          it.fileName() == QLatin1String("preset_copied"))) {
                continue;
            }
            if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
                files.push_back("folder " + relative);
                continue;
            }
            QFile file(path);
            files.push_back("file " + relative + " " +
                            (file.open(QIODevice::ReadOnly) ? epcHash(file.readAll()) : std::string("<unreadable>")));
        }
    }
    QFile settings(folder.settings());
    if (!whole) {
        files.push_back("file " + std::string(ZORVAN::ZorvanEditorSetting::kFileName) + " " +
                        (settings.open(QIODevice::ReadOnly) ? epcHash(settings.readAll()) : std::string("<none>")));
    }
    std::sort(files.begin(), files.end());
    lines.insert(lines.end(), files.begin(), files.end());
    return lines;
}

int epcMain(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s settings-save|project-extraction|<manager operation> <folder> "
                             "prepare|run [record <store>]|recover-each <store>|state [detail [run]]\n", argv[0]);
        return 2;
    }
    const std::string operation = argv[1];
    const std::string mode = argv[3];
    if (operation != "settings-save" && operation != "project-extraction" && epcManagerOperation(operation) == nullptr) {
        return 2;
    }
    EpcFolder folder{QDir(QString::fromLocal8Bit(argv[2])).absolutePath()};
    // (the whole editor makes its own application object)
    const bool whole = epcWholeEditor(epcManagerOperation(operation));
    // The extraction's private folder lies beside its destination; what
    // else wants a temporary folder gets the one inside.
    (void)setenv("TMPDIR", QFile::encodeName(QDir(folder.root).filePath(QStringLiteral("tmp"))).constData(), 1);
    if (mode == "state") {
        std::string all;
        for (const std::string& line : epcState(folder, whole)) {
            all += line + "\n";
            std::printf("%s\n", line.c_str());
        }
        std::printf("state %s\n", epcHash(QByteArray::fromStdString(all)).c_str());
        if (argc > 5 && std::string(argv[5]) == "run") {
            // (the power-cut driver's later run, after the start it judged)
            std::fflush(stdout);
            if (!whole) {
                (void)EdTest::app();
            }
            return epcRun(operation, folder, nullptr) ? 0 : 1;
        }
        return 0;
    }
    if (!whole || mode != "run") {
        (void)EdTest::app();
    }
    if (mode == "prepare") {
        QDir(folder.root).removeRecursively();
        return epcPrepare(operation, folder) ? 0 : 1;
    }
    if (mode == "recover-each" && argc > 4) {
        return recoverEachPowerCutTree(argv[4], QFile::encodeName(folder.root).toStdString(),
                                       [&folder] { epcRecover(folder); })
                   ? 0
                   : 1;
    }
    if (mode == "run") {
        const bool record = argc > 5 && std::string(argv[4]) == "record";
        return epcRun(operation, folder, record ? argv[5] : nullptr) ? 0 : 1;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    return epcMain(argc, argv);
}
