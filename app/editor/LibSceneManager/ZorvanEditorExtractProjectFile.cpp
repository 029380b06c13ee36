#include "ZorvanEditorExtractProjectFile.h"

#include "ZorvanEditorFileUtility.h"
#include "ZorvanEditorLibraryFileModel.h"
#include "ZorvanEditorSceneFileModel.h"

#include "ZorvanEditorSeams.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDFFileBlock.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_ProjectFolders.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QUuid>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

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

bool zepfIsLibraryKey(const std::string& key) { return key == "Library:A" || key == "Library:B"; }
bool zepfIsSceneKey(const std::string& key) { return key == "Scene:A" || key == "Scene:B"; }

QByteArray zepfName(const QString& path) { return QFile::encodeName(path); }

// A relative folder of plain names ("Scene/BankA").
bool zepfIsPlainFolder(const QString& relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (!ZORVAN::ZorvanEditorFileUtility::isPlainName(part)) {
            return false;
        }
    }
    return true;
}

bool zepfLstat(const QString& path, struct stat* st)
{
    const QByteArray name = zepfName(path);
    return !name.isEmpty() && ::lstat(name.constData(), st) == 0;
}

// Makes the private folder of one run (mode 0700): beside the destination
// on the destination's file system where possible, so that each file is
// put into place by a rename; else beside it or in the system's temporary
// folder, from where the files are copied. Empty when none can be made.
QString zepfMakeStaging(const QString& destination)
{
    const QFileInfo info(destination);
    // The folder the files go to, through a link; while it does not exist
    // yet, the folder it will be made in.
    QString anchor = info.canonicalFilePath();
    QString beside = anchor.isEmpty() ? QFileInfo(info.absolutePath()).canonicalFilePath()
                                      : QFileInfo(anchor).absolutePath();
    if (anchor.isEmpty()) {
        anchor = beside;
    }
    struct stat target {};
    const bool known = !anchor.isEmpty() && ::stat(zepfName(anchor).constData(), &target) == 0;
    QStringList candidates;
    if (!beside.isEmpty()) {
        candidates << beside;
    }
    candidates << QDir::tempPath();
    // (a long name is cut: the folder's own name must stay a legal one)
    const QString stemName = QStringLiteral(".") + info.fileName().left(40) + QStringLiteral(".extract-");
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& candidate : candidates) {
            struct stat st {};
            if (::stat(zepfName(candidate).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                (pass == 0 && (!known || st.st_dev != target.st_dev))) {
                continue;
            }
            std::string made;
            const QByteArray stem = zepfName(QDir(candidate).filePath(stemName));
            if (hlib_failed(fsw_createTemporaryDir(&made, stem.constData(), ""))) {
                continue;
            }
            if (::chmod(made.c_str(), 0700) == 0) {
                return QFile::decodeName(made.c_str());
            }
            (void)fsw_removeEmptyDir(made.c_str());
        }
    }
    return QString();
}

// Removes the private folder of the run when the run ends, whatever it held.
class ZepfStagingGuard {
public:
    explicit ZepfStagingGuard(QString path) : m_path(std::move(path)) {}
    ~ZepfStagingGuard()
    {
        if (hlib_failed(fsw_removeOwnTree(zepfName(m_path).constData()))) {
            H_LOG("[W] ZorvanEditorProjectFile::extractFiles - the private folder stays as [%s]\n",
                  zepfName(m_path).constData());
        }
    }
    ZepfStagingGuard(const ZepfStagingGuard&) = delete;
    ZepfStagingGuard& operator=(const ZepfStagingGuard&) = delete;

private:
    QString m_path;
};

// Flushes the data of the files below folder before they are put into
// place: one by one for a few, the whole file system at once for many.
bool zepfFlushFiles(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths << it.next();
    }
    constexpr int kFlushOneByOne = 32;
    if (paths.size() > kFlushOneByOne) {
        return hlib_succeeded(fsw_flushFileSystem(zepfName(folder).constData()));
    }
    for (const QString& path : paths) {
        if (hlib_failed(fsw_flushFile(zepfName(path).constData()))) {
            return false;
        }
    }
    return true;
}

// Puts the extracted files into the destination folder, which itself is
// never moved, copied or replaced: its inode, mode, owner and every entry
// the project does not bring stay as they are, links included (none is
// followed below the destination). Each file goes to its place by a rename
// from the private folder; a file of equal name is replaced (a read-only one
// too), after it was renamed aside into the private folder. Across file
// systems the aside is a hidden name beside it and the new file is copied.
// Missing folders are made. When any step fails, everything done so far is
// taken back in reverse order, so the destination is as before.
class ZepfInstall {
public:
    ZepfInstall(const QString& files, const QString& previous, const QString& destination)
        : m_files(files),
          m_previous(previous),
          m_destination(destination.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(destination).absoluteFilePath()))
    {
    }

    // folders: the folders below the private folder's "files" (and the
    // destination) that hold files, relative, with "/".
    bool run(const QStringList& folders)
    {
        if (m_destination.isEmpty() || !openDestination()) {
            undo();
            return false;
        }
        for (const QString& folder : folders) {
            if (!makeFolder(folder)) {
                undo();
                return false;
            }
        }
        for (const QString& folder : folders) {
            const QDir from(QDir(m_files).filePath(folder));
            const QStringList names =
                from.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
            for (const QString& name : names) {
                if (!place(from.filePath(name), QDir(m_destination).filePath(folder + QLatin1Char('/') + name))) {
                    undo();
                    return false;
                }
            }
        }
        if (!flush()) {
            undo();
            return false;
        }
        finish();
        return true;
    }

private:
    struct Placed {
        QString target;
        QString staged;      // where the new file came from; empty once copied
        QString aside;       // where the replaced entry waits; empty when none
        bool asideBeside = false;  // the aside is a hidden name beside target
        bool placed = false;
    };

    bool openDestination()
    {
        struct stat st {};
        if (::stat(zepfName(m_destination).constData(), &st) == 0) {
            return S_ISDIR(st.st_mode);
        }
        if (zepfLstat(m_destination, &st)) {
            return false;  // a link to nothing
        }
        return made(m_destination);
    }

    bool made(const QString& folder)
    {
        if (hlib_failed(fsw_makeDir(zepfName(folder).constData()))) {
            return false;
        }
        m_made << folder;
        m_folders << QFileInfo(folder).absolutePath();
        return true;
    }

    // Makes the folders along relative below the destination; an entry in
    // the way that is no folder (a link to one included) fails the run.
    bool makeFolder(const QString& relative)
    {
        QString path = m_destination;
        for (const QString& part : relative.split(QLatin1Char('/'))) {
            if (!ZORVAN::ZorvanEditorFileUtility::isPlainName(part)) {
                return false;
            }
            path = QDir(path).filePath(part);
            struct stat st {};
            if (!zepfLstat(path, &st)) {
                if (!made(path)) {
                    return false;
                }
            } else if (!S_ISDIR(st.st_mode)) {
                H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] is no folder\n", zepfName(path).constData());
                return false;
            }
        }
        return true;
    }

    // The group a file made in folder gets.
    static gid_t groupFor(const QString& folder)
    {
        struct stat st {};
        if (::stat(zepfName(folder).constData(), &st) == 0 && (st.st_mode & S_ISGID) != 0) {
            return st.st_gid;
        }
        return ::getegid();
    }

    bool place(const QString& staged, const QString& target)
    {
        const QString folder = QFileInfo(target).absolutePath();
        Placed entry;
        entry.target = target;
        struct stat st {};
        if (zepfLstat(target, &st)) {
            if (S_ISDIR(st.st_mode)) {
                H_LOG("[E] ZorvanEditorProjectFile::extractFiles - a folder stands at [%s]\n",
                      zepfName(target).constData());
                return false;
            }
            entry.aside = QDir(m_previous).filePath(QString::number(m_placed.size()));
            HResult r = fsw_moveNoReplace(zepfName(target).constData(), zepfName(entry.aside).constData());
            if (r == FSW_E_NOT_SAME_DEVICE) {
                entry.asideBeside = true;
                entry.aside = QDir(folder).filePath(QStringLiteral(".") + QFileInfo(target).fileName() +
                                                    QStringLiteral(".previous-") +
                                                    QUuid::createUuid().toString(QUuid::Id128));
                r = fsw_moveNoReplace(zepfName(target).constData(), zepfName(entry.aside).constData());
            }
            if (hlib_failed(r)) {
                return false;
            }
        }
        m_placed.push_back(entry);
        Placed& placed = m_placed.back();
        // A rename keeps the file's group: it gets the one a file made in its
        // folder gets (a shared folder's group), or else is copied there.
        struct stat file {};
        const gid_t group = groupFor(folder);
        bool rename = zepfLstat(staged, &file) &&
                      (file.st_gid == group || ::lchown(zepfName(staged).constData(), static_cast<uid_t>(-1), group) == 0);
        if (rename) {
            const HResult r = fsw_moveNoReplace(zepfName(staged).constData(), zepfName(target).constData());
            if (hlib_succeeded(r)) {
                placed.staged = staged;
                placed.placed = true;
            } else if (r != FSW_E_NOT_SAME_DEVICE) {
                return false;
            }
        }
        if (!placed.placed) {
            if (hlib_failed(fsw_copyFile(zepfName(staged).constData(), zepfName(target).constData()))) {
                return false;
            }
            placed.placed = true;
            m_copies << target;
        }
        m_folders << folder;
        return true;
    }

    // Flushes the copied files and the folders whose entries changed.
    bool flush()
    {
        for (const QString& copy : qAsConst(m_copies)) {
            if (hlib_failed(fsw_flushFile(zepfName(copy).constData()))) {
                return false;
            }
        }
        m_folders.removeDuplicates();
        for (const QString& folder : qAsConst(m_folders)) {
            if (hlib_failed(fsw_flushDir(zepfName(folder).constData()))) {
                return false;
            }
        }
        return true;
    }

    void undo()
    {
        bool whole = true;
        for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it) {
            const QByteArray target = zepfName(it->target);
            if (it->placed) {
                whole = (!it->staged.isEmpty()
                             ? hlib_succeeded(fsw_moveNoReplace(target.constData(), zepfName(it->staged).constData()))
                             : ZORVAN::ZorvanEditorFileUtility::removePath(it->target)) &&
                        whole;
            }
            if (!it->aside.isEmpty()) {
                whole = hlib_succeeded(fsw_moveNoReplace(zepfName(it->aside).constData(), target.constData())) && whole;
            }
        }
        for (auto it = m_made.crbegin(); it != m_made.crend(); ++it) {
            whole = hlib_succeeded(fsw_removeEmptyDir(zepfName(*it).constData())) && whole;
        }
        if (!whole) {
            H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] could not be put back whole\n",
                  zepfName(m_destination).constData());
        }
        m_folders.removeDuplicates();
        for (const QString& folder : qAsConst(m_folders)) {
            (void)fsw_flushDir(zepfName(folder).constData());
        }
        m_placed.clear();
        m_made.clear();
    }

    // The replaced entries that wait beside their successors go; those in
    // the private folder go with it.
    void finish()
    {
        for (const Placed& placed : m_placed) {
            if (placed.asideBeside && !ZORVAN::ZorvanEditorFileUtility::removePath(placed.aside)) {
                H_LOG("[W] ZorvanEditorProjectFile::extractFiles - the replaced file stays as [%s]\n",
                      zepfName(placed.aside).constData());
            }
        }
    }

    QString m_files;
    QString m_previous;
    QString m_destination;
    std::vector<Placed> m_placed;
    QStringList m_made;     // folders made, in order
    QStringList m_folders;  // folders whose entries changed
    QStringList m_copies;   // files copied into place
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
    if (!ZORVAN::ZorvanEditorFileUtility::isPlainName(name) || !ZORVAN::makeUniqueExtractName(folder, name)) {
        return kZepfFail;
    }
    const QString target = QDir(folder).absoluteFilePath(name);
    if (!ZORVAN::ZorvanEditorFileUtility::movePath(source, target)) {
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
    // A fresh private folder for this run alone, removed when it ends: the
    // blocks are written to "blocks", named after their titles in "files"
    // and the entries they replace wait in "previous".
    const QString destination = QFile::decodeName(destinationFolder);
    const QString rootPath = zepfMakeStaging(destination);
    if (rootPath.isEmpty()) {
        return kZepfAccess;
    }
    const ZepfStagingGuard removeRoot(rootPath);
    const QString staging = QDir(rootPath).filePath(QStringLiteral("blocks"));
    const QString files = QDir(rootPath).filePath(QStringLiteral("files"));
    QStringList folders;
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
            zepfIsPlainFolder(relative)) {
            r = QDir().mkpath(folder) && QDir().mkpath(staging) ? 0u : kZepfAccess;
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
        if (!folders.contains(relative)) {
            folders << relative;
        }
        const QByteArray shown = QFile::encodeName(QFileInfo(newPath).fileName());
        obs->onProgress(0, count, total, shown.constData(), "Extracting files...", false);
    }
    (void)accessor.close();
    obs->onProgress(0, count, total, path.c_str(), "Finshed.", true);
    if (failed) {
        return kZepfFail;
    }
    // The files' data is on the disk before any of them takes its place.
    if (!zepfFlushFiles(files)) {
        return kZepfFail;
    }
    ZepfInstall install(files, QDir(rootPath).filePath(QStringLiteral("previous")), destination);
    return QDir().mkpath(QDir(rootPath).filePath(QStringLiteral("previous"))) && install.run(folders) ? 0u : kZepfFail;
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

ZorvanEditorExtractProjectFileDlg::ZorvanEditorExtractProjectFileDlg(QWidget* parent, const QString& projectFilePath)
    : QDialog(parent), m_projectFilePath(QFileInfo(projectFilePath).absoluteFilePath())
{
    setObjectName(QStringLiteral("ZorvanEditorExtractProjectFile"));
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    resize(454, 126);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::NoContextMenu);
    setSizeGripEnabled(false);
    QFont font = this->font();
    font.setPointSize(12);
    setFont(font);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    verticalLayout->addLayout(gridLayout);

    m_buttonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    m_buttonCancel->setAutoDefault(false);
    gridLayout->addWidget(m_buttonCancel, 2, 6, 2, 1);

    m_label = new QLabel(QStringLiteral("Extract Scene and Library files to this folder."), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(m_label, 0, 1, 1, 6);
    gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);

    m_buttonExtract = new QPushButton(QStringLiteral("Extract"), this);
    m_buttonExtract->setObjectName(QStringLiteral("buttonExtract"));
    m_buttonExtract->setDefault(true);
    m_buttonExtract->setContextMenuPolicy(Qt::NoContextMenu);
    gridLayout->addWidget(m_buttonExtract, 2, 5, 2, 1);

    m_labelProgress = new QLabel(this);
    m_labelProgress->setObjectName(QStringLiteral("labelProgress"));
    QFont progressFont = font;
    progressFont.setPointSize(14);
    m_labelProgress->setFont(progressFont);
    m_labelProgress->setAlignment(Qt::AlignCenter);
    m_labelProgress->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(m_labelProgress, 2, 1, 2, 4);

    m_lineEditExportDirectory = new QLineEdit(this);
    m_lineEditExportDirectory->setObjectName(QStringLiteral("lineEditExportDirectory"));
    gridLayout->addWidget(m_lineEditExportDirectory, 1, 1, 1, 5);
    gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 7);

    m_buttonSelectExportDir = new QPushButton(QStringLiteral("..."), this);
    m_buttonSelectExportDir->setObjectName(QStringLiteral("buttonSelectExportDir"));
    m_buttonSelectExportDir->setMinimumSize(32, 32);
    m_buttonSelectExportDir->setMaximumHeight(32);
    m_buttonSelectExportDir->setFixedWidth(32);
    // A plain bordered face (the text on the button is its only sign).
    m_buttonSelectExportDir->setStyleSheet(QStringLiteral(
        "QPushButton#buttonSelectExportDir { border: 1px solid #a0a0a0; border-radius: 3px; background: #f6f6f6; }"
        "QPushButton#buttonSelectExportDir:pressed { background: #dcdcdc; }"));
    gridLayout->addWidget(m_buttonSelectExportDir, 1, 6);

    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(QApplication::applicationName());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(m_buttonSelectExportDir, &QPushButton::clicked, this, &ZorvanEditorExtractProjectFileDlg::onSelectDir);
    connect(m_buttonExtract, &QPushButton::clicked, this, &ZorvanEditorExtractProjectFileDlg::onExecExtract);
    connect(this, &ZorvanEditorExtractProjectFileDlg::setProgressText, this,
            &ZorvanEditorExtractProjectFileDlg::onSetProgressText);

    const QFileInfo project(m_projectFilePath);
    const QString baseName = project.fileName().section(QLatin1Char('.'), 0, 0);
    m_lineEditExportDirectory->setText(QDir::toNativeSeparators(project.absolutePath() + QLatin1Char('/') + baseName));
    m_labelProgress->clear();
}

ZorvanEditorExtractProjectFileDlg::~ZorvanEditorExtractProjectFileDlg() = default;

void ZorvanEditorExtractProjectFileDlg::onProgress(int, std::uint32_t, std::uint32_t, const char* path, const char*,
                                                   bool finished)
{
    // The end of the block loop says nothing yet: the run's result decides
    // between "Extract Finish!!" and "Error Occurred!!" (onExecExtract).
    if (!finished) {
        Q_EMIT setProgressText(path != nullptr ? QString::fromUtf8(path) : QString());
    }
}

void ZorvanEditorExtractProjectFileDlg::onError(int, const char*, HResult result)
{
    if (hlib_failed(result)) {
        Q_EMIT setProgressText(QStringLiteral("Error Occurred!!"));
    }
}

void ZorvanEditorExtractProjectFileDlg::onSelectDir()
{
    const QString chosen = ZorvanEditorSeams::instance().chooseFolder(this, QStringLiteral("Choose Extract Directory"),
                                                                     m_lineEditExportDirectory->text());
    if (!chosen.isEmpty()) {
        m_lineEditExportDirectory->setText(QDir::toNativeSeparators(chosen));
    }
    activateWindow();
    raise();
}

void ZorvanEditorExtractProjectFileDlg::onExecExtract()
{
    QString text = m_lineEditExportDirectory->text();
    if (text.isEmpty()) {
        return;
    }
    const QString title = QApplication::applicationName();
    // A folder typed with separators at its end names the same folder.
    while (text.size() > 1 && (text.endsWith(QLatin1Char('/')) || text.endsWith(QDir::separator()))) {
        text.chop(1);
    }
    const QString native = QDir::toNativeSeparators(text);
    const QFileInfo info(text);
    const bool clean = !text.contains(QChar(0)) &&
                       native == QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath())) &&
                       QDir::isAbsolutePath(text);
    if (!clean || (info.exists() && !info.isDir())) {
        ZorvanEditorSeams::instance().message(this, title, QStringLiteral("Cannot find. Check the spelling and try again."));
        return;
    }
    if (info.exists()) {
        const int answer = ZorvanEditorSeams::instance().question(
            this, title, QStringLiteral("Destination folder already exists. Do you want to overwrite it?"),
            {QStringLiteral("Yes"), QStringLiteral("No")}, 1);
        if (answer != 0) {
            return;
        }
    } else if (!QDir().mkpath(text)) {
        ZorvanEditorSeams::instance().message(this, title, QStringLiteral("Operation Failed!"));
        return;
    }
    setEnabled(false);
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::ZorvanEditorProjectFile reader;
    const QFileInfo project(m_projectFilePath);
    HResult result = reader.setup(&fields, QFile::encodeName(project.absolutePath()).constData());
    if (!hlib_failed(result)) {
        result = reader.extractFiles(QFile::encodeName(project.fileName()).constData(),
                                     QFile::encodeName(text).constData(), nullptr, this);
    }
    m_lastResult = result;
    setEnabled(true);
    Q_EMIT setProgressText(result == 0 ? QStringLiteral("Extract Finish!!") : QStringLiteral("Error Occurred!!"));
    if (result == 0) {
        accept();
    }
}

void ZorvanEditorExtractProjectFileDlg::onSetProgressText(const QString& text)
{
    m_labelProgress->setText(text);
    QApplication::processEvents();
}

}  // namespace ZORVAN
