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

// The name every private folder of a run into destination begins with (a
// long name is cut: the folder's own name must stay a legal one).
QString zepfStagingStem(const QString& destination)
{
    return QStringLiteral(".") + QFileInfo(destination).fileName().left(40) + QStringLiteral(".extract-");
}

// The folders a run's private folder for destination (a clean absolute
// path without links) may be made in, the first choice first: beside the
// destination, then the system's temporary folder.
QStringList zepfStagingPlaces(const QString& destination)
{
    QStringList places;
    const QString beside = QFileInfo(destination).absolutePath();
    if (!beside.isEmpty() && beside != destination) {
        places << beside;
    }
    const QString temporary = QFileInfo(QDir::tempPath()).canonicalFilePath();
    if (!temporary.isEmpty()) {
        places << temporary;
    }
    places.removeDuplicates();
    return places;
}

// A fresh name for a run's private folder in place: the stem, then
// FSW_TEMPORARY_RANDOM_LENGTH characters of the system's random source
// (the form fsw_isTemporaryName knows). Empty when that source fails.
QString zepfFreshStagingName(const QString& place, const QString& stem)
{
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    unsigned char id[16];
    if (hlib_failed(os_generateUniqueId(id, static_cast<int>(sizeof id)))) {
        return QString();
    }
    QString name = stem;
    for (std::size_t i = 0; i < FSW_TEMPORARY_RANDOM_LENGTH; ++i) {
        name += QLatin1Char(kAlphabet[id[i] % (sizeof kAlphabet - 1)]);
    }
    return QDir(place).filePath(name);
}

// Makes the private folder path of one run: mode 0700, owned by this user
// and empty (anything planted in it before its mode was narrowed makes it
// unusable). False when it cannot be made so.
bool zepfMakePrivateFolder(const QString& path)
{
    const QByteArray name = zepfName(path);
    if (hlib_failed(fsw_makeDir(name.constData()))) {
        return false;
    }
    struct stat st {};
    if (::chmod(name.constData(), 0700) != 0 || !zepfLstat(path, &st) || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        (void)fsw_removeEmptyDir(name.constData());
        return false;
    }
    if (!QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
        H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] is not empty; it is not used\n", name.constData());
        return false;
    }
    return true;
}

// Whether path is one of this user's private folders (a real folder, not a
// link, mode 0700 or narrower).
bool zepfIsPrivateFolder(const QString& path)
{
    struct stat st {};
    return zepfLstat(path, &st) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Where extractions keep their records while they run, so that the next
// start finds a run that a crash cut short (empty: nowhere).
QString& zepfRecordFolder()
{
    static QString folder;
    return folder;
}

// Record names in the record folder: "<12 random characters>" and a suffix
// that says how far the run came; one being written is hidden.
const char kZepfRecordSuffix[] = ".extract";    // not complete
const char kZepfCompleteSuffix[] = ".complete";  // every file in place
const char kZepfWritingStem[] = ".";
const char kZepfWritingSuffix[] = ".writing";
const char kZepfRecordHeader[] = "zorvan-project-extraction 2";
constexpr qint64 kZepfRecordMaxSize = 16 * 1024 * 1024;

// One file system entry, as a rename keeps it.
struct ZepfFileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const ZepfFileId& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const ZepfFileId& other) const { return !(*this == other); }
};

// The entry at path itself (a link is not followed); false when none.
bool zepfIdOf(const QString& path, ZepfFileId* id, mode_t* mode = nullptr)
{
    struct stat st {};
    if (!zepfLstat(path, &st)) {
        return false;
    }
    id->device = static_cast<quint64>(st.st_dev);
    id->inode = static_cast<quint64>(st.st_ino);
    if (mode != nullptr) {
        *mode = st.st_mode;
    }
    return true;
}

// Whether the regular files a and b hold the same bytes.
bool zepfSameContent(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size()) {
        return false;
    }
    while (!first.atEnd()) {
        const QByteArray x = first.read(64 * 1024);
        if (x.isEmpty() || second.read(x.size()) != x) {
            return false;
        }
    }
    return true;
}

// Writes bytes to a new file open as handle, flushes and closes it.
bool zepfWriteNewFile(fsw_handle handle, const QByteArray& bytes)
{
    std::uint32_t written = 0;
    bool ok = hlib_succeeded(fsw_write(bytes.constData(), &written, static_cast<std::uint32_t>(bytes.size()), &handle)) &&
              written == static_cast<std::uint32_t>(bytes.size()) && hlib_succeeded(fsw_flush(&handle));
    ok = hlib_succeeded(fsw_close(&handle)) && ok;
    return ok;
}

// One file a run puts into place.
struct ZepfPlannedFile {
    QString staged;  // in the private folder's "files"
    QString target;  // in a folder below the destination
    ZepfFileId stagedId;
    bool replaces = false;  // an entry (never a folder) stood at target
    ZepfFileId originalId;
    QString aside;   // where that entry waits: in the private folder ("previous/<n>") ...
    QString beside;  // ... or, across file systems, beside target (a "*.replaced" name)
};

// The relative path of path below folder split into its parts, each a
// plain name (at most maxParts, at least one); empty when path is not so.
QStringList zepfPlainPartsBelow(const QString& path, const QString& folder, int maxParts)
{
    const QString head = folder + QLatin1Char('/');
    if (!path.startsWith(head)) {
        return QStringList();
    }
    const QStringList parts = path.mid(head.size()).split(QLatin1Char('/'));
    if (parts.size() > maxParts) {
        return QStringList();
    }
    for (const QString& part : parts) {
        if (!ZORVAN::ZorvanEditorFileUtility::isPlainName(part)) {
            return QStringList();
        }
    }
    return parts;
}

// A clean absolute path of a folder other than the root: no empty, "." or
// ".." part, no NUL.
bool zepfIsCleanFolderPath(const QString& path)
{
    return path.size() > 1 && QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && !path.contains(QChar(0)) &&
           !path.split(QLatin1Char('/')).mid(1).contains(QStringLiteral(".."));
}

// What a run does below its destination, kept in the record folder (one
// file per run) from before the run makes its private folder until nothing
// of it is left: at first only the destination and the private folder
// (stage "extracting": nothing below the destination changes yet); written
// again with the whole plan (stage "installing") before the first change
// below the destination; renamed from "<id>.extract" to "<id>.complete"
// once every file is in place. Each version is written under a hidden name,
// flushed and renamed over the last, so a crash leaves one whole version.
//
// Text: a heading line, "stage", "destination", "staging", then "folder"
// (one per folder the run makes, in order) and "file" lines (staged,
// target, the staged file's device and inode, 1 when it replaces an entry,
// that entry's device and inode, its place in the private folder and beside
// target, "-" for none), then "end". Paths are percent-encoded bytes.
struct ZepfRecord {
    bool installing = false;
    QString destination;
    QString staging;
    QStringList folders;
    std::vector<ZepfPlannedFile> files;

    static QByteArray field(const QString& path)
    {
        return path.isEmpty() ? QByteArray("-") : QFile::encodeName(path).toPercentEncoding();
    }
    static QString path(const QByteArray& text)
    {
        return text == "-" ? QString() : QFile::decodeName(QByteArray::fromPercentEncoding(text));
    }
    static QByteArray number(quint64 value) { return QByteArray::number(value); }

    QByteArray toText() const
    {
        QByteArray text = QByteArray(kZepfRecordHeader) + '\n';
        text += QByteArray("stage ") + (installing ? "installing" : "extracting") + '\n';
        text += "destination " + field(destination) + '\n';
        text += "staging " + field(staging) + '\n';
        for (const QString& folder : folders) {
            text += "folder " + field(folder) + '\n';
        }
        for (const ZepfPlannedFile& f : files) {
            text += "file " + field(f.staged) + ' ' + field(f.target) + ' ' + number(f.stagedId.device) + ' ' +
                    number(f.stagedId.inode) + ' ' + (f.replaces ? "1 " : "0 ") + number(f.originalId.device) + ' ' +
                    number(f.originalId.inode) + ' ' + field(f.aside) + ' ' + field(f.beside) + '\n';
        }
        text += "end\n";
        return text;
    }

    // Reads a whole record; false for anything else (a reason in *why).
    bool fromText(const QByteArray& text, const char** why)
    {
        const QList<QByteArray> lines = text.split('\n');
        if (lines.size() < 6 || lines.first() != kZepfRecordHeader || lines.last() != "" ||
            lines.at(lines.size() - 2) != "end" || text.contains('\0')) {
            *why = "not a whole record";
            return false;
        }
        int stages = 0;
        int destinations = 0;
        int stagings = 0;
        for (int i = 1; i < lines.size() - 2; ++i) {
            const QList<QByteArray> f = lines.at(i).split(' ');
            bool ok = true;
            const auto numberAt = [&](int at) {
                bool good = false;
                const quint64 value = f.at(at).toULongLong(&good);
                ok = ok && good;
                return value;
            };
            if (f.size() == 2 && f.at(0) == "stage" && (f.at(1) == "extracting" || f.at(1) == "installing")) {
                installing = f.at(1) == "installing";
                ++stages;
            } else if (f.size() == 2 && f.at(0) == "destination") {
                destination = path(f.at(1));
                ++destinations;
            } else if (f.size() == 2 && f.at(0) == "staging") {
                staging = path(f.at(1));
                ++stagings;
            } else if (f.size() == 2 && f.at(0) == "folder") {
                folders << path(f.at(1));
            } else if (f.size() == 10 && f.at(0) == "file") {
                ZepfPlannedFile file;
                file.staged = path(f.at(1));
                file.target = path(f.at(2));
                file.stagedId = {numberAt(3), numberAt(4)};
                file.replaces = f.at(5) == "1";
                ok = ok && (f.at(5) == "0" || f.at(5) == "1");
                file.originalId = {numberAt(6), numberAt(7)};
                file.aside = path(f.at(8));
                file.beside = path(f.at(9));
                if (!ok) {
                    *why = "a bad number";
                    return false;
                }
                files.push_back(file);
            } else {
                *why = "an unknown line";
                return false;
            }
        }
        if (stages != 1 || destinations != 1 || stagings != 1) {
            *why = "a missing or repeated line";
            return false;
        }
        return isSound(why);
    }

    // Whether every path the record names lies where a run puts it, by its
    // text: the destination a clean absolute folder path; the private folder
    // one of its name beside the destination or in the system's temporary
    // folder; the folders made the destination or folders below it; each
    // target a plain name in such a folder (at most four plain names deep);
    // each staged file in the private folder's "files"; each replaced
    // entry's place "previous/<n>" in the private folder or its "*.replaced"
    // name beside target. The links on the way are checked when the record
    // is acted on (zepfHasNoLinksBelow).
    bool isSound(const char** why) const
    {
        constexpr int kMaxDepth = 4;
        if (!zepfIsCleanFolderPath(destination)) {
            *why = "a destination that is no clean absolute folder path";
            return false;
        }
        const QFileInfo stagingInfo(staging);
        if (!zepfIsCleanFolderPath(staging) || !zepfStagingPlaces(destination).contains(stagingInfo.absolutePath()) ||
            !fsw_isTemporaryName(zepfName(stagingInfo.fileName()).constData(),
                                 zepfName(zepfStagingStem(destination)).constData(), "")) {
            *why = "a private folder that is not the run's own";
            return false;
        }
        if (!installing && (!folders.isEmpty() || !files.empty())) {
            *why = "changes before the installing stage";
            return false;
        }
        for (const QString& folder : folders) {
            if (folder != destination && zepfPlainPartsBelow(folder, destination, kMaxDepth).isEmpty()) {
                *why = "a folder outside the destination";
                return false;
            }
        }
        const QString stagedFiles = QDir(staging).filePath(QStringLiteral("files"));
        const QString previous = QDir(staging).filePath(QStringLiteral("previous"));
        for (const ZepfPlannedFile& file : files) {
            const QString folder = QFileInfo(file.target).absolutePath();
            const QString leaf = QFileInfo(file.target).fileName();
            if (zepfPlainPartsBelow(file.target, destination, kMaxDepth + 1).isEmpty() ||
                zepfPlainPartsBelow(file.staged, stagedFiles, kMaxDepth + 1).isEmpty()) {
                *why = "a file outside the destination or the private folder";
                return false;
            }
            QString original;
            if (file.replaces) {
                const QStringList asideParts = zepfPlainPartsBelow(file.aside, previous, 1);
                bool number = false;
                (void)(asideParts.isEmpty() ? 0u : asideParts.first().toUInt(&number));
                if (!number || QFileInfo(file.beside).absolutePath() != folder ||
                    !ZORVAN::ZorvanEditorFileUtility::isReplacedLeftoverName(QFileInfo(file.beside).fileName(),
                                                                             &original) ||
                    original != leaf) {
                    *why = "a replaced entry kept outside its places";
                    return false;
                }
            } else if (!file.aside.isEmpty() || !file.beside.isEmpty()) {
                *why = "a kept entry for a file that replaces none";
                return false;
            }
        }
        return true;
    }
};

// Whether every part of folder from the destination down is a real folder
// (never a link): what a record names below its destination is acted on
// only then. The destination itself must be a folder whose path holds no
// link (its canonical path).
bool zepfHasNoLinksBelow(const QString& destination, const QString& folder)
{
    if (QFileInfo(destination).canonicalFilePath() != destination) {
        return false;
    }
    QString path = destination;
    const QStringList parts = folder == destination ? QStringList() : zepfPlainPartsBelow(folder, destination, 8);
    if (folder != destination && parts.isEmpty()) {
        return false;
    }
    for (int i = 0;; ++i) {
        struct stat st {};
        if (!zepfLstat(path, &st) || !S_ISDIR(st.st_mode)) {
            return false;
        }
        if (i == parts.size()) {
            return true;
        }
        path = QDir(path).filePath(parts.at(i));
    }
}

// The record at path (a regular file of this user, of a record's size at
// most); false (with a reason) for anything else.
bool zepfReadRecord(const QString& path, ZepfRecord* record, const char** why)
{
    struct stat st {};
    if (!zepfLstat(path, &st) || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size > kZepfRecordMaxSize) {
        *why = "not a file of this user's";
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = "unreadable";
        return false;
    }
    return record->fromText(file.read(kZepfRecordMaxSize + 1), why);
}

// What a copy into folder left when it stopped half-way.
void zepfRemoveCopyLeftovers(const QString& folder)
{
    const QByteArray stem = zepfName(QDir(folder).filePath(QString::fromLatin1(FSW_COPY_TEMPORARY_STEM)));
    (void)fsw_removeTemporaries(stem.constData(), "");
}

// Takes back what the run of record did below its destination, newest
// first: a file it put in place (renamed in: the staged file's entry;
// copied: a file other than the one replaced, with the staged bytes) goes,
// the entry it replaced comes back from where it waits, the folders it made
// go while empty. Nothing is done in a folder reached through a link. True
// when the destination is as before the run.
bool zepfRollBack(const ZepfRecord& record)
{
    using ZORVAN::ZorvanEditorFileUtility;
    const bool staged = zepfIsPrivateFolder(record.staging);
    bool whole = true;
    QStringList touched;
    for (auto it = record.files.rbegin(); it != record.files.rend(); ++it) {
        const ZepfPlannedFile& file = *it;
        const QString folder = QFileInfo(file.target).absolutePath();
        if (!zepfHasNoLinksBelow(record.destination, folder)) {
            struct stat st {};
            if (zepfLstat(folder, &st)) {
                H_LOG("[E] ZorvanEditorProjectFile - [%s] is no folder of the extraction's\n",
                      zepfName(folder).constData());
                whole = false;
            }
            continue;  // (a folder that is gone holds nothing of the run)
        }
        zepfRemoveCopyLeftovers(folder);
        ZepfFileId now;
        mode_t mode = 0;
        if (zepfIdOf(file.target, &now, &mode) && S_ISREG(mode)) {
            const bool renamedIn = now == file.stagedId;
            const bool copiedIn = staged && !renamedIn && !(file.replaces && now == file.originalId) &&
                                  zepfSameContent(file.target, file.staged);
            if (renamedIn || copiedIn) {
                if (!ZorvanEditorFileUtility::removePath(file.target)) {
                    whole = false;
                    continue;
                }
                touched << folder;
            }
        }
        if (!file.replaces || zepfIdOf(file.target, &now)) {
            continue;
        }
        bool back = false;
        for (const QString& aside : {staged ? file.aside : QString(), file.beside}) {
            ZepfFileId kept;
            if (!aside.isEmpty() && zepfIdOf(aside, &kept, &mode) && S_ISREG(mode) && kept == file.originalId) {
                back = hlib_succeeded(fsw_moveNoReplace(zepfName(aside).constData(), zepfName(file.target).constData()));
                break;
            }
        }
        if (!back) {
            H_LOG("[E] ZorvanEditorProjectFile - [%s] could not be put back\n", zepfName(file.target).constData());
            whole = false;
        }
        touched << folder;
    }
    for (auto it = record.folders.crbegin(); it != record.folders.crend(); ++it) {
        // A folder the run made goes while it holds nothing; one that holds
        // something else since stays for that.
        if (!zepfHasNoLinksBelow(record.destination, *it) ||
            !QDir(*it).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
            continue;
        }
        if (hlib_failed(fsw_removeEmptyDir(zepfName(*it).constData()))) {
            whole = false;
        }
        touched << QFileInfo(*it).absolutePath();
    }
    touched.removeDuplicates();
    for (const QString& folder : qAsConst(touched)) {
        (void)fsw_flushDir(zepfName(folder).constData());
    }
    return whole;
}

// Finishes the complete run of record: the entries it replaced that wait
// beside their successors go (or come back where the successor is gone).
bool zepfRollForward(const ZepfRecord& record)
{
    bool whole = true;
    for (const ZepfPlannedFile& file : record.files) {
        const QString folder = QFileInfo(file.target).absolutePath();
        if (!zepfHasNoLinksBelow(record.destination, folder)) {
            continue;
        }
        zepfRemoveCopyLeftovers(folder);
        ZepfFileId kept;
        mode_t mode = 0;
        if (file.replaces && zepfIdOf(file.beside, &kept, &mode) && S_ISREG(mode) && kept == file.originalId) {
            whole = ZORVAN::ZorvanEditorFileUtility::resolveReplacedLeftover(file.beside) && whole;
        }
    }
    return whole;
}

// Writes the records of runs: each version under a hidden name, flushed,
// then renamed over the last one. Without a record folder it writes
// nothing.
class ZepfRecordFile {
public:
    // The record folder (made 0700 when missing); false when it cannot be
    // made or is no private folder of this user.
    bool open()
    {
        m_folder = zepfRecordFolder();
        if (m_folder.isEmpty()) {
            return true;
        }
        struct stat st {};
        if (!zepfLstat(m_folder, &st) &&
            (!QDir().mkpath(QFileInfo(m_folder).absolutePath()) || ::mkdir(zepfName(m_folder).constData(), 0700) != 0)) {
            return false;
        }
        if (!zepfIsPrivateFolder(m_folder)) {
            H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] is no private folder\n",
                  zepfName(m_folder).constData());
            return false;
        }
        return true;
    }

    bool write(const ZepfRecord& record)
    {
        if (m_folder.isEmpty()) {
            return true;
        }
        fsw_handle handle = FSW_NO_FILE;
        std::string made;
        const QByteArray stem = zepfName(QDir(m_folder).filePath(QString::fromLatin1(kZepfWritingStem)));
        if (hlib_failed(fsw_createTemporary(&handle, &made, stem.constData(), kZepfWritingSuffix))) {
            return false;
        }
        const QString written = QFile::decodeName(made.c_str());
        QString path = m_path;
        if (path.isEmpty()) {
            // "<folder>/.<id>.writing" becomes "<folder>/<id>.extract".
            QString id = QFileInfo(written).fileName();
            id = id.mid(int(sizeof kZepfWritingStem) - 1, int(FSW_TEMPORARY_RANDOM_LENGTH));
            path = QDir(m_folder).filePath(id + QString::fromLatin1(kZepfRecordSuffix));
        }
        const QByteArray to = zepfName(path);
        const bool ok = zepfWriteNewFile(handle, record.toText()) &&
                        hlib_succeeded(m_path.isEmpty() ? fsw_moveNoReplace(made.c_str(), to.constData())
                                                        : fsw_move(made.c_str(), to.constData()));
        if (!ok) {
            (void)fsw_deleteFile(made.c_str());
            return false;
        }
        m_path = path;
        return hlib_succeeded(fsw_flushDir(zepfName(m_folder).constData()));
    }

    // Marks the run complete ("<id>.complete").
    bool complete()
    {
        if (m_path.isEmpty()) {
            return true;
        }
        const QString done = m_path.left(m_path.size() - int(sizeof kZepfRecordSuffix) + 1) +
                             QString::fromLatin1(kZepfCompleteSuffix);
        if (hlib_failed(fsw_moveNoReplace(zepfName(m_path).constData(), zepfName(done).constData()))) {
            return false;
        }
        m_path = done;
        return hlib_succeeded(fsw_flushDir(zepfName(m_folder).constData()));
    }

    // The record goes: nothing of the run is left.
    bool remove()
    {
        if (m_path.isEmpty()) {
            return true;
        }
        const bool ok = hlib_succeeded(fsw_deleteFile(zepfName(m_path).constData()));
        (void)fsw_flushDir(zepfName(m_folder).constData());
        m_path.clear();
        return ok;
    }

    const QString& path() const { return m_path; }

private:
    QString m_folder;
    QString m_path;
};

// The run's private folder and its record: both go when the run ends (the
// folder first), unless the run must be taken up again at the next start
// (keep), or the folder cannot be removed (the record leads the next start
// to it).
class ZepfRunGuard {
public:
    explicit ZepfRunGuard(ZepfRecordFile& record) : m_record(record) {}
    ~ZepfRunGuard()
    {
        if (m_keep) {
            H_LOG("[E] ZorvanEditorProjectFile::extractFiles - the extraction is taken up again at the next start "
                  "(record [%s])\n",
                  zepfName(m_record.path()).constData());
            return;
        }
        if (!m_root.isEmpty() && hlib_failed(fsw_removeOwnTree(zepfName(m_root).constData()))) {
            H_LOG("[W] ZorvanEditorProjectFile::extractFiles - the private folder stays as [%s]\n",
                  zepfName(m_root).constData());
            return;
        }
        if (!m_root.isEmpty()) {
            (void)fsw_flushDirOf(zepfName(m_root).constData());
        }
        (void)m_record.remove();
    }
    ZepfRunGuard(const ZepfRunGuard&) = delete;
    ZepfRunGuard& operator=(const ZepfRunGuard&) = delete;

    void setRoot(const QString& root) { m_root = root; }
    void keep() { m_keep = true; }

private:
    ZepfRecordFile& m_record;
    QString m_root;
    bool m_keep = false;
};

// Takes up the run of the record at path (complete: "*.complete"): one
// that was extracting changed nothing below its destination, one that was
// installing is taken back, a complete one finished; then its private
// folder and the record go. A damaged or foreign record is refused
// (logged) and nothing is done for it. only: a run into that destination
// alone (others, and records that cannot be read, answer true untouched).
// True when nothing of the run is left.
bool zepfRecoverRecord(const QString& path, bool complete, const QString& only)
{
    ZepfRecord record;
    const char* why = "";
    if (!zepfReadRecord(path, &record, &why) || (complete && !record.installing)) {
        if (!only.isEmpty()) {
            return true;  // (no run into only: the start logs it)
        }
        H_LOG("[E] ZorvanEditorProjectFile - the extraction record [%s] is refused (%s); nothing is done for it\n",
              zepfName(path).constData(), complete && *why == '\0' ? "complete before installing" : why);
        return false;
    }
    if (!only.isEmpty() && record.destination != only) {
        return true;
    }
    struct stat st {};
    const bool stagingThere = zepfLstat(record.staging, &st);
    if (stagingThere && !zepfIsPrivateFolder(record.staging)) {
        H_LOG("[E] ZorvanEditorProjectFile - the extraction record [%s] is refused ([%s] is no private folder of the "
              "run); nothing is done for it\n",
              zepfName(path).constData(), zepfName(record.staging).constData());
        return false;
    }
    bool whole = true;
    if (record.installing) {
        whole = complete ? zepfRollForward(record) : zepfRollBack(record);
        H_LOG("[W] ZorvanEditorProjectFile - an extraction into [%s] that was cut short %s\n",
              zepfName(record.destination).constData(),
              whole ? (complete ? "is finished" : "is taken back") : "could not be made whole");
    }
    if (!whole) {
        return false;
    }
    if (stagingThere && hlib_failed(fsw_removeOwnTree(zepfName(record.staging).constData()))) {
        H_LOG("[W] ZorvanEditorProjectFile - the private folder stays as [%s]\n", zepfName(record.staging).constData());
        return false;
    }
    if (stagingThere) {
        (void)fsw_flushDirOf(zepfName(record.staging).constData());
    }
    if (hlib_failed(fsw_deleteFile(zepfName(path).constData()))) {
        return false;
    }
    (void)fsw_flushDirOf(zepfName(path).constData());
    return true;
}

// Takes up the record of every run in the record folder (into only, when
// given). True when nothing of any is left.
bool zepfRecoverRecords(const QString& folder, const QString& only)
{
    if (folder.isEmpty()) {
        return true;
    }
    struct stat st {};
    if (!zepfLstat(folder, &st)) {
        return true;
    }
    if (!zepfIsPrivateFolder(folder)) {
        H_LOG("[E] ZorvanEditorProjectFile - [%s] is no private folder; its records are not read\n",
              zepfName(folder).constData());
        return false;
    }
    // A record half written was never acted on.
    (void)fsw_removeTemporaries(zepfName(QDir(folder).filePath(QString::fromLatin1(kZepfWritingStem))).constData(),
                                kZepfWritingSuffix);
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    bool whole = true;
    for (const QString& name : names) {
        const QByteArray raw = zepfName(name);
        const bool complete = fsw_isTemporaryName(raw.constData(), "", kZepfCompleteSuffix);
        if (complete || fsw_isTemporaryName(raw.constData(), "", kZepfRecordSuffix)) {
            whole = zepfRecoverRecord(QDir(folder).filePath(name), complete, only) && whole;
        }
    }
    return whole;
}

// The path a run into destination works on: the folder it names, without
// links (through a link the folder it names; while it does not exist yet,
// under the folder it will be made in). Empty when there is none.
QString zepfRunDestination(const QString& destination)
{
    if (destination.isEmpty()) {
        return QString();
    }
    const QFileInfo info(QDir::cleanPath(QFileInfo(destination).absoluteFilePath()));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) {
        return canonical;
    }
    struct stat st {};
    if (zepfLstat(info.filePath(), &st)) {
        return info.filePath();  // a link to nothing: refused by the plan
    }
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? info.filePath() : QDir(parent).filePath(info.fileName());
}

// Makes the private folder of one run (mode 0700): beside the destination
// on the destination's file system where possible, so that each file is put
// into place by a rename; else beside it or in the system's temporary
// folder, from where the files are copied. Its name is in the run's record
// (stage "extracting") before it is made, so that a crash never leaves it
// unknown. Empty when none can be made or the record cannot be written.
QString zepfMakeStaging(const QString& destination, ZepfRecordFile& file, ZepfRecord& record)
{
    struct stat st {};
    const QString anchor = zepfLstat(destination, &st) ? destination : QFileInfo(destination).absolutePath();
    struct stat target {};
    const bool known = ::stat(zepfName(anchor).constData(), &target) == 0;
    const QString stem = zepfStagingStem(destination);
    const QStringList places = zepfStagingPlaces(destination);
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& place : places) {
            if (::stat(zepfName(place).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                (pass == 0 && (!known || st.st_dev != target.st_dev))) {
                continue;
            }
            const QString path = zepfFreshStagingName(place, stem);
            if (path.isEmpty()) {
                return QString();
            }
            record.staging = path;
            if (!file.write(record)) {
                return QString();
            }
            if (zepfMakePrivateFolder(path)) {
                return path;
            }
        }
    }
    return QString();
}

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
// followed below the destination). The run is planned first (plan: which
// folders it makes, which file goes where, which entries it replaces and
// where they wait meanwhile), and the plan is written down (the run's
// record) before anything changes. Each file goes to its place by a rename from the
// private folder; a file of equal name is replaced (a read-only one too),
// after it was renamed aside into the private folder. Across file systems
// the aside is a "*.replaced" name beside it and the new file is copied.
// When any step fails, everything done so far is taken back in reverse
// order, so the destination is as before.
class ZepfInstall {
public:
    // record: the run's record (its destination and private folder set);
    // plan adds the folders and files to it.
    explicit ZepfInstall(ZepfRecord& record)
        : m_files(QDir(record.staging).filePath(QStringLiteral("files"))),
          m_previous(QDir(record.staging).filePath(QStringLiteral("previous"))),
          m_record(record)
    {
    }

    // folders: the folders below the private folder's "files" (and the
    // destination) that hold files, relative, with "/". False (nothing
    // changed) when the destination cannot take the files: it is no folder,
    // an entry that is no folder (a link to one included) stands where a
    // folder belongs, or a folder where a file belongs.
    bool plan(const QStringList& folders)
    {
        const QString& destination = m_record.destination;
        struct stat st {};
        if (destination.isEmpty()) {
            return false;
        }
        if (::stat(zepfName(destination).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                return false;
            }
        } else if (zepfLstat(destination, &st)) {
            return false;  // a link to nothing
        } else {
            m_record.folders << destination;
        }
        for (const QString& folder : folders) {
            QString path = destination;
            for (const QString& part : folder.split(QLatin1Char('/'))) {
                if (!ZORVAN::ZorvanEditorFileUtility::isPlainName(part)) {
                    return false;
                }
                path = QDir(path).filePath(part);
                if (m_record.folders.contains(path)) {
                    continue;
                }
                if (!zepfLstat(path, &st)) {
                    m_record.folders << path;
                } else if (!S_ISDIR(st.st_mode)) {
                    H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] is no folder\n", zepfName(path).constData());
                    return false;
                }
            }
        }
        for (const QString& folder : folders) {
            const QDir from(QDir(m_files).filePath(folder));
            const QStringList names =
                from.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
            for (const QString& name : names) {
                ZepfPlannedFile file;
                file.staged = from.filePath(name);
                file.target = QDir(destination).filePath(folder + QLatin1Char('/') + name);
                mode_t mode = 0;
                if (!zepfIdOf(file.staged, &file.stagedId, &mode) || !S_ISREG(mode)) {
                    return false;
                }
                if (zepfIdOf(file.target, &file.originalId, &mode)) {
                    if (S_ISDIR(mode)) {
                        H_LOG("[E] ZorvanEditorProjectFile::extractFiles - a folder stands at [%s]\n",
                              zepfName(file.target).constData());
                        return false;
                    }
                    file.replaces = true;
                    file.aside = QDir(m_previous).filePath(QString::number(m_record.files.size()));
                    const QString kept =
                        ZORVAN::ZorvanEditorFileUtility::makeReplacedLeftoverName(QFileInfo(file.target).fileName());
                    if (kept.isEmpty()) {
                        return false;
                    }
                    file.beside = QDir(QFileInfo(file.target).absolutePath()).filePath(kept);
                }
                m_record.files.push_back(file);
            }
        }
        return true;
    }

    // Makes the planned folders, puts each file in place and flushes what
    // changed. False when any step fails; what was done is then taken back
    // (undo).
    bool run()
    {
        for (const QString& folder : qAsConst(m_record.folders)) {
            if (!made(folder)) {
                undo();
                return false;
            }
        }
        for (const ZepfPlannedFile& file : m_record.files) {
            if (!place(file)) {
                undo();
                return false;
            }
        }
        if (!flush()) {
            undo();
            return false;
        }
        return true;
    }

    // Takes back what run did, newest first; undoWasWhole tells whether the
    // destination is as before.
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
                  zepfName(m_record.destination).constData());
        }
        m_folders.removeDuplicates();
        for (const QString& folder : qAsConst(m_folders)) {
            (void)fsw_flushDir(zepfName(folder).constData());
        }
        m_placed.clear();
        m_made.clear();
        m_undoWhole = whole;
    }

    bool undoWasWhole() const { return m_undoWhole; }

    // After the run was committed: the replaced entries that wait beside
    // their successors go; those in the private folder go with it. False
    // when any stays (logged).
    bool finish()
    {
        bool whole = true;
        for (const Placed& placed : m_placed) {
            if (placed.asideBeside && !ZORVAN::ZorvanEditorFileUtility::removePath(placed.aside)) {
                H_LOG("[W] ZorvanEditorProjectFile::extractFiles - the replaced file stays as [%s]\n",
                      zepfName(placed.aside).constData());
                whole = false;
            }
        }
        return whole;
    }

private:
    struct Placed {
        QString target;
        QString staged;      // where the new file came from; empty once copied
        QString aside;       // where the replaced entry waits; empty when none
        bool asideBeside = false;  // the aside is a "*.replaced" name beside target
        bool placed = false;
    };

    bool made(const QString& folder)
    {
        if (hlib_failed(fsw_makeDir(zepfName(folder).constData()))) {
            return false;
        }
        m_made << folder;
        m_folders << QFileInfo(folder).absolutePath();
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

    bool place(const ZepfPlannedFile& file)
    {
        const QString& target = file.target;
        const QString folder = QFileInfo(target).absolutePath();
        // What stands at target is still what the plan found there.
        ZepfFileId now;
        const bool present = zepfIdOf(target, &now);
        if (present != file.replaces || (present && now != file.originalId)) {
            H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] changed meanwhile\n", zepfName(target).constData());
            return false;
        }
        Placed entry;
        entry.target = target;
        if (file.replaces) {
            entry.aside = file.aside;
            HResult r = fsw_moveNoReplace(zepfName(target).constData(), zepfName(file.aside).constData());
            if (r == FSW_E_NOT_SAME_DEVICE) {
                entry.asideBeside = true;
                entry.aside = file.beside;
                r = fsw_moveNoReplace(zepfName(target).constData(), zepfName(file.beside).constData());
            }
            if (hlib_failed(r)) {
                return false;
            }
        }
        m_placed.push_back(entry);
        Placed& placed = m_placed.back();
        // A rename keeps the file's group: it gets the one a file made in its
        // folder gets (a shared folder's group), or else is copied there.
        struct stat st {};
        const QString& staged = file.staged;
        const gid_t group = groupFor(folder);
        bool rename = zepfLstat(staged, &st) &&
                      (st.st_gid == group || ::lchown(zepfName(staged).constData(), static_cast<uid_t>(-1), group) == 0);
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

    QString m_files;
    QString m_previous;
    ZepfRecord& m_record;
    std::vector<Placed> m_placed;
    QStringList m_made;     // folders made, in order
    QStringList m_folders;  // folders whose entries changed
    QStringList m_copies;   // files copied into place
    bool m_undoWhole = true;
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
    const QString destination = QFile::decodeName(destinationFolder);
    const QString target = zepfRunDestination(destination);
    // A run into this folder that a crash cut short is taken up first: a
    // new run over its half would lose the files it keeps aside.
    if (!target.isEmpty() && !recoverExtractionsInto(target)) {
        obs->onError(0, destinationFolder, kZepfFail);
        return kZepfFail;
    }
    // The run gets a record (when there is a record folder) and a fresh
    // private folder of its own, both removed when it ends: the blocks are
    // written to "blocks", named after their titles in "files", and the
    // entries they replace wait in "previous".
    ZepfRecordFile recordFile;
    if (!recordFile.open()) {
        return kZepfAccess;
    }
    ZepfRecord record;
    record.destination = target;
    ZepfRunGuard run(recordFile);
    const QString rootPath = target.isEmpty() || !zepfIsCleanFolderPath(target)
                                 ? QString()
                                 : zepfMakeStaging(target, recordFile, record);
    if (rootPath.isEmpty()) {
        return kZepfAccess;
    }
    run.setRoot(rootPath);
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
    ZepfInstall install(record);
    if (!QDir().mkpath(QDir(rootPath).filePath(QStringLiteral("previous"))) || !install.plan(folders)) {
        return kZepfFail;
    }
    // The plan is on the disk before the first change below the
    // destination: a crash from here on is taken back or finished by the
    // next start.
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

void ZorvanEditorProjectFile::setRecordFolder(const QString& folder) { zepfRecordFolder() = folder; }

QString ZorvanEditorProjectFile::recordFolder() { return zepfRecordFolder(); }

bool ZorvanEditorProjectFile::recoverExtractionsInto(const QString& destination)
{
    const QString target = zepfRunDestination(destination);
    if (target.isEmpty()) {
        return true;
    }
    return zepfRecoverRecords(zepfRecordFolder(), target);
}

bool ZorvanEditorProjectFile::recoverInterruptedExtractions(const QString& recordFolder)
{
    setRecordFolder(recordFolder);
    return zepfRecoverRecords(recordFolder, QString());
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
