#include "ZorvanEditorExtractProjectFile.h"

#include "ZorvanEditorExtractionInstall.h"
#include "ZorvanEditorFileUtility.h"
#include "ZorvanEditorLibraryFileModel.h"
#include "ZorvanEditorSceneFileModel.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDFFileBlock.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "mmsf_ExtractionRecord.h"
#include "mmsf_ExtractionRecovery.h"
#include "mmsf_ProjectFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MMSFUNC {

namespace {

constexpr HResult kZepfFail = 0x80000000u;
constexpr HResult kZepfBadArgument = 0x80000001u;
constexpr HResult kZepfBadBlock = 0x80000003u;
constexpr HResult kZepfAccess = 0x80000004u;
constexpr HResult kZepfInvalid = 0x80000005u;
constexpr HResult kZepfWrongType = 0x80000009u;
constexpr HResult kZepfCannotLoad = 0x8000000bu;

bool zepfAborted(const FILECACHE::AbortFlag* flag)
{
    return flag != nullptr && flag->load() != 0;
}

// Makes the folders of path below the run's private folder root (mode
// 0700), while root is still the run's private folder: a private folder
// that went during the run fails it, and is never made again.
bool zepfMakeInside(const QString& root, const QString& path)
{
    if (!Extraction::isPrivateFolder(root)) {
        H_LOG("[E] ZorvanEditorProjectFile::extractFiles - the private folder [%s] is gone\n",
              Extraction::nameOf(root).constData());
        return false;
    }
    QString at = root;
    for (const QString& part : Extraction::plainPartsBelow(path, root, 8)) {
        at = QDir(at).filePath(part);
        struct stat st {};
        if (Extraction::lstatOf(at, &st)) {
            if (!S_ISDIR(st.st_mode)) {
                return false;
            }
            continue;
        }
        if (hlib_failed(fsw_makeDir(Extraction::nameOf(at).constData(), FSW_TEMPORARY_DIR_MODE))) {
            return false;
        }
    }
    return true;
}

bool zepfIsLibraryKey(const std::string& key) { return key == "Library:A" || key == "Library:B"; }
bool zepfIsSceneKey(const std::string& key) { return key == "Scene:A" || key == "Scene:B"; }

// The run's private folder, its mark and its record: all go when the run
// ends (the private folder first, the mark once the record says the run is
// settled), unless the run must be taken up again at the next start (keep),
// or something cannot be removed (the record leads the next start to it).
// The record's lock goes with the record.
class ZepfRunGuard {
public:
    ZepfRunGuard(Extraction::RecordFile& file, Extraction::Record& record) : m_file(file), m_record(record) {}
    ~ZepfRunGuard()
    {
        if (m_keep) {
            // What the journal did stays as the record says, for the next start.
            m_record.journal.forget();
            H_LOG("[E] ZorvanEditorProjectFile::extractFiles - the extraction is taken up again at the next start "
                  "(record [%s])\n",
                  Extraction::nameOf(m_file.path()).constData());
            return;
        }
        struct stat st {};
        if (!m_root.isEmpty() && !Extraction::lstatOf(m_root, &st)) {
            m_root.clear();  // (gone already: the run failed for it)
        }
        if (!m_root.isEmpty() && hlib_failed(fsw_removeOwnTree(Extraction::nameOf(m_root).constData()))) {
            H_LOG("[W] ZorvanEditorProjectFile::extractFiles - the private folder stays as [%s]\n",
                  Extraction::nameOf(m_root).constData());
            return;
        }
        if (!m_root.isEmpty()) {
            (void)fsw_flushDirOf(Extraction::nameOf(m_root).constData());
        }
        if (m_marked && (!m_file.close() || !Extraction::removeMark(m_record))) {
            H_LOG("[W] ZorvanEditorProjectFile::extractFiles - the run's mark stays as [%s]\n",
                  Extraction::nameOf(m_record.mark).constData());
            return;
        }
        (void)m_file.remove();
    }
    ZepfRunGuard(const ZepfRunGuard&) = delete;
    ZepfRunGuard& operator=(const ZepfRunGuard&) = delete;

    void setRoot(const QString& root) { m_root = root; }
    void marked() { m_marked = true; }
    void keep() { m_keep = true; }

private:
    Extraction::RecordFile& m_file;
    Extraction::Record& m_record;
    QString m_root;
    bool m_marked = false;
    bool m_keep = false;
};

}  // namespace

ZorvanEditorProjectFile::ZorvanEditorProjectFile()
{
    (void)addFolderMapping("Scene:A", "Scene/BankA");
    (void)addFolderMapping("Scene:B", "Scene/BankB");
    (void)addFolderMapping("Library:A", "Library/BankA");
    (void)addFolderMapping("Library:B", "Library/BankB");
}

ZorvanEditorProjectFile::~ZorvanEditorProjectFile() = default;

HResult ZorvanEditorProjectFile::setup(const FieldCollection* fields, const char* folder)
{
    const HResult r = initialize(fields, folder);
    if (!hlib_failed(r)) {
        m_baseFolder = folder != nullptr ? folder : "";
        m_setUp = true;
    }
    return r;
}

HResult ZorvanEditorProjectFile::addFolderMapping(const std::string& key, const std::string& folder)
{
    if (key.empty()) {
        return kZepfFail;
    }
    (void)m_folderMap.emplace(key, folder);
    return 0;
}

HResult ZorvanEditorProjectFile::readLibraryTitle(const QString& path, QString& title)
{
    const ZORVAN::ZorvanEditorAbstractFileModel::ItemHeader header =
        ZORVAN::ZorvanEditorLibraryFileModel::readLibraryHeader(QFileInfo(path));
    if (!header.loaded || header.title.userType() != QMetaType::QString) {
        return kZepfFail;
    }
    title = header.title.toString();
    return 0;
}

HResult ZorvanEditorProjectFile::readSceneTitle(const QString& path, QString& title)
{
    const ZORVAN::ZorvanEditorAbstractFileModel::ItemHeader header =
        ZORVAN::ZorvanEditorSceneFileModel::readSceneHeader(QFileInfo(path));
    if (!header.loaded || header.title.userType() != QMetaType::QString) {
        return kZepfFail;
    }
    title = header.title.toString();
    return 0;
}

HResult ZorvanEditorProjectFile::renameToItemTitle(const std::string& key, const QString& source,
                                                   const QString& folder, QString& newPath)
{
    newPath.clear();
    QString title;
    HResult read = 0;
    if (zepfIsLibraryKey(key)) {
        read = readLibraryTitle(source, title);
    } else if (zepfIsSceneKey(key)) {
        read = readSceneTitle(source, title);
    } else {
        return 0;
    }
    const QFileInfo info(source);
    QString name = hlib_failed(read) ? info.fileName() : ZORVAN::extractNameForTitle(title, info.suffix());
    if (!Extraction::isPlainName(name) || !ZORVAN::makeUniqueExtractName(folder, name)) {
        return kZepfFail;
    }
    const QString target = QDir(folder).absoluteFilePath(name);
    if (!ZORVAN::ZorvanEditorFileUtility::movePath(source, target, ZORVAN::ZorvanEditorFileUtility::Flush::ByCaller)) {
        return kZepfFail;
    }
    if (!hlib_failed(read)) {
        newPath = target;
    }
    return read;
}

HResult ZorvanEditorProjectFile::extractFiles(const char* fileName, const char* destinationFolder,
                                              const FILECACHE::AbortFlag* abortFlag,
                                              FILECACHE::IMBDFObserver* observer)
{
    FILECACHE::DummyMBDFObserver none;
    FILECACHE::IMBDFObserver* obs = observer != nullptr ? observer : &none;
    if (!m_setUp || !isInitialized()) {
        return kZepfBadArgument;
    }
    if (fileName == nullptr || fileName[0] == '\0' || destinationFolder == nullptr) {
        return kZepfBadArgument;
    }
    const QString target = Extraction::runDestination(QFile::decodeName(destinationFolder));
    // A run into this folder that a crash cut short is taken up first: a
    // new run over its half would lose the files it keeps aside.
    if (!target.isEmpty() && !recoverExtractionsInto(target)) {
        obs->onError(0, destinationFolder, kZepfFail);
        return kZepfFail;
    }
    // The run gets a record (when there is a record folder) and a fresh
    // private folder of its own, both removed when it ends: the blocks are
    // written to "blocks", named after their titles in "files".
    Extraction::RecordFile recordFile;
    if (!recordFile.open()) {
        return kZepfAccess;
    }
    Extraction::Record record;
    record.destination = target;
    ZepfRunGuard run(recordFile, record);
    const QString rootPath = target.isEmpty() || !Extraction::isCleanFolderPath(target)
                                 ? QString()
                                 : Extraction::makeStaging(target, recordFile, record);
    if (rootPath.isEmpty()) {
        return kZepfAccess;
    }
    run.setRoot(rootPath);
    const QString files = QDir(rootPath).filePath(QStringLiteral("files"));
    QStringList folders;
    const HResult extracted = extractBlocks(fileName, rootPath, abortFlag, obs, &folders);
    if (extracted != 0 || zepfAborted(abortFlag)) {
        return extracted;
    }
    // The files' data is on the disk before any of them takes its place.
    if (!Extraction::flushStagedFiles(files)) {
        return kZepfFail;
    }
    Extraction::Install install(record);
    if (!install.plan(folders)) {
        return kZepfFail;
    }
    // The mark, then the plan, are on the disk before the first change
    // below the destination: a crash from here on is taken back or finished
    // by the next start, in the folder the mark is found in.
    if (!recordFile.path().isEmpty()) {
        run.marked();
        if (!Extraction::placeMark(record)) {
            return kZepfFail;
        }
    }
    record.installing = true;
    if (!recordFile.write(record)) {
        return kZepfFail;
    }
    if (!install.run()) {
        if (!install.undoWasWhole()) {
            run.keep();
        }
        return kZepfFail;
    }
    if (!recordFile.complete()) {
        install.undo();
        if (!install.undoWasWhole()) {
            run.keep();
        }
        return kZepfFail;
    }
    if (!install.finish()) {
        run.keep();  // the replaced files that stay go at the next start
    }
    return 0;
}

HResult ZorvanEditorProjectFile::extractBlocks(const char* fileName, const QString& rootPath,
                                               const FILECACHE::AbortFlag* abortFlag,
                                               FILECACHE::IMBDFObserver* obs, QStringList* folders)
{
    const QString staging = QDir(rootPath).filePath(QStringLiteral("blocks"));
    const QString files = QDir(rootPath).filePath(QStringLiteral("files"));
    const std::string path = FILECACHE::joinPath(m_baseFolder.c_str(), fileName);

    (void)FILECACHE::MBDFFileBlock::registerFactory();
    FILECACHE::MBDF container;
    if (hlib_failed(container.load(path.c_str(), false, nullptr, nullptr))) {
        obs->onError(0, path.c_str(), kZepfAccess);
        return kZepfCannotLoad;
    }
    FILECACHE::FileAccessor accessor;
    if (hlib_failed(accessor.open(path.c_str(), FILECACHE::kModeReadOnly))) {
        obs->onError(0, path.c_str(), kZepfAccess);
        return kZepfCannotLoad;
    }
    if (!container.isType("ProjectFile") || !container.isFamily(ProjectFolders::getProductFamily())) {
        obs->onError(0, path.c_str(), kZepfBadBlock);
        container.clear();
        return kZepfWrongType;
    }
    if (!container.isValid()) {
        obs->onError(0, path.c_str(), kZepfBadBlock);
        container.clear();
        return kZepfInvalid;
    }

    const auto total = static_cast<std::uint32_t>(container.getBlockCount());
    std::uint32_t count = 0;
    bool failed = false;
    for (auto it = container.begin(); it != container.end(); ++it, ++count) {
        FILECACHE::MBDFFileBlock* block = FILECACHE::toFileBlock(container, it);
        if (block == nullptr) {
            continue;
        }
        const std::string key = block->getSubName();
        const auto mapped = m_folderMap.find(key);
        if (mapped == m_folderMap.end()) {
            continue;
        }
        const QString relative = QString::fromStdString(mapped->second);
        const QString folder = QDir(files).filePath(relative);
        if (zepfAborted(abortFlag)) {
            obs->onProgress(0, count, total, "", "Aborted.", true);
            return 0;
        }
        // The stored name of a bank file is a plain name ...
        const QString stored = QString::fromStdString(block->getRelativePath());
        HResult r = kZepfBadBlock;
        // ... of a file of the bank's kind (a project holds no other there).
        const QString kind = zepfIsSceneKey(key) ? QStringLiteral("qzs") : QStringLiteral("qzp");
        if (!block->isDirectory() && ZORVAN::ZorvanEditorFileUtility::isPlainName(stored) &&
            stored.toStdString() == block->getRelativePath() && QFileInfo(stored).suffix().toLower() == kind &&
            Extraction::isPlainFolder(relative)) {
            r = zepfMakeInside(rootPath, folder) && zepfMakeInside(rootPath, staging) ? 0u : kZepfAccess;
            if (!hlib_failed(r)) {
                r = container.seekTo(&accessor, it);
            }
            if (!hlib_failed(r)) {
                r = block->extract(QFile::encodeName(staging).constData(), &accessor,
                                   FILECACHE::MBDFFileBlock::FolderFlush::FileAndFolderByCaller);
            }
            if (hlib_failed(r)) {
                (void)accessor.close();  // the next block opens it afresh
            }
        } else {
            H_LOG("[E] ZorvanEditorProjectFile::extractFiles - refused stored path in [%s]\n", key.c_str());
        }
        if (hlib_failed(r)) {
            if (!QFileInfo::exists(QString::fromStdString(path))) {
                obs->onError(0, path.c_str(), kZepfAccess);
                return kZepfCannotLoad;
            }
            obs->onError(0, path.c_str(), r);
            failed = true;
            continue;
        }
        QString newPath;
        const HResult renamed = renameToItemTitle(key, QDir(staging).filePath(stored), folder, newPath);
        if (hlib_failed(renamed)) {
            obs->onError(0, path.c_str(), renamed);
            failed = true;
            continue;
        }
        if (!folders->contains(relative)) {
            *folders << relative;
        }
        const QByteArray shown = QFile::encodeName(QFileInfo(newPath).fileName());
        obs->onProgress(0, count, total, shown.constData(), "Extracting files...", false);
    }
    (void)accessor.close();
    obs->onProgress(0, count, total, path.c_str(), "Finshed.", true);
    return failed ? kZepfFail : 0;
}

void ZorvanEditorProjectFile::setRecordFolder(const QString& folder) { Extraction::setRecordFolder(folder); }

QString ZorvanEditorProjectFile::recordFolder() { return Extraction::recordFolder(); }

namespace {

ZorvanEditorProjectFile::Recovery zepfRecovery(const Extraction::RecoveryOutcome& outcome)
{
    ZorvanEditorProjectFile::Recovery recovery;
    recovery.whole = outcome.whole;
    recovery.failed = outcome.failed;
    recovery.away = outcome.away;
    recovery.newlyAway = outcome.newlyAway;
    recovery.held = outcome.held;
    return recovery;
}

}  // namespace

bool ZorvanEditorProjectFile::recoverExtractionsInto(const QString& destination)
{
    const QString target = Extraction::runDestination(destination);
    if (target.isEmpty()) {
        return true;
    }
    // A run whose folder is away never met this one: it does not hold it.
    // A run that still goes (its record locked) is left to itself: it
    // holds the folder.
    const Extraction::RecoveryOutcome outcome =
        Extraction::takeUpRecords(Extraction::recordFolder(), Extraction::RecoveryScope::Into, target);
    return outcome.failed.isEmpty() && outcome.live.isEmpty();
}

ZorvanEditorProjectFile::Recovery ZorvanEditorProjectFile::takeUpInterruptedExtractions(const QString& recordFolder)
{
    setRecordFolder(recordFolder);
    return zepfRecovery(Extraction::takeUpRecords(recordFolder, Extraction::RecoveryScope::All, QString()));
}

bool ZorvanEditorProjectFile::recoverInterruptedExtractions(const QString& recordFolder)
{
    return takeUpInterruptedExtractions(recordFolder).whole;
}

}  // namespace MMSFUNC

namespace ZORVAN {

QString makeFilePath(const QString& folder, const QString& name)
{
    if (name.isNull()) {
        return QString();
    }
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

QString extractNameForTitle(const QString& title, const QString& suffix)
{
    QString base;
    QByteArray utf8;
    for (const QChar c : title) {
        const ushort u = c.unicode();
        const bool bad = u < 0x20 || u == 0x7F || u == '\\' || u == '/' || u == ':' || u == '*' || u == '?' ||
                         u == '"' || u == '<' || u == '>' || u == '|';
        const QString piece = bad ? QStringLiteral("_") : QString(c);
        if (utf8.size() + piece.toUtf8().size() > 200) {
            break;
        }
        utf8 += piece.toUtf8();
        base += piece;
    }
    // A cut between the halves of a surrogate pair leaves no lone half.
    if (!base.isEmpty() && QChar(base.back()).isHighSurrogate()) {
        base.chop(1);
    }
    QString name = base + QLatin1Char('.') + suffix;
    if (!ZorvanEditorFileUtility::isPlainName(name)) {
        name = QStringLiteral("_.") + suffix;
    }
    return name;
}

bool makeUniqueExtractName(const QString& folder, QString& name)
{
    return ZorvanEditorFileUtility::makeUniqueFileName(folder, name);
}

bool copyRecursively(const QString& source, const QString& target)
{
    return ZorvanEditorFileUtility::copyPathRecursively(source, target);
}

// ---------------------------------------------------------------------------

}  // namespace ZORVAN
