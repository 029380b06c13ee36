/*
 * Keeps the written record of an extraction run and the path checks that guard it. A Record turns
 * into lines of text and back; fromText accepts only a whole text and ends in isSound, which ties
 * each path to the places a run uses. RecordFile puts that text on disk: open comes first and sets
 * the folder, write makes or replaces the file, complete renames it and remove deletes it. With an
 * empty recordFolder these calls succeed without touching the disk.
 */
#include "ZorvanEditorExtractionRecord.h"

#include "ZorvanEditorFileUtility.h"

#include "fsw.h"
#include "hlib_debug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace MMSFUNC {
namespace Extraction {

// Arrays and not pointers, because RecordFile takes the lengths of the stem and the record suffix
// with sizeof, which counts the closing NUL too.
const char kRecordSuffix[] = ".extract";
const char kCompleteSuffix[] = ".complete";
const char kWritingStem[] = ".";
const char kWritingSuffix[] = ".writing";
const char kAwaySuffix[] = ".away";

namespace {

// Both versions are read, but only version 3 is written. Version 2 has no anchor line, so
// folderBefore works that folder out from the journal.
const char kZxrHeader2[] = "zorvan-project-extraction 2";
const char kZxrHeader3[] = "zorvan-project-extraction 3";
constexpr qint64 kZxrMaxSize = 16 * 1024 * 1024;
// Folder parts allowed below the destination. A file may have one part more, its own name, so its
// path has at most 5.
constexpr int kZxrMaxDepth = 4;

// The encoded path must hold no space and no newline, since fromText splits lines at the one and
// fields at the other.
QByteArray zxrField(const QString& path)
{
    return QByteArray::fromStdString(FILECACHE::encodeRecordPath(nameOf(path).toStdString()));
}

bool zxrPath(const QByteArray& field, QString* path)
{
    std::string bytes;
    if (!FILECACHE::decodeRecordPath(field.toStdString(), &bytes)) {
        return false;
    }
    *path = QFile::decodeName(QByteArray::fromStdString(bytes));
    return true;
}

QString zxrDecoded(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Writes bytes to a new file open as handle, flushes and closes it.
bool zxrWriteNewFile(fsw_handle handle, const QByteArray& bytes)
{
    std::uint32_t written = 0;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // A short write fails too: written must equal the full size before the flush is tried.
    bool ok = hlib_succeeded(fsw_write(bytes.constData(), &written, size, &handle)) && written == size &&
              hlib_succeeded(fsw_flush(&handle));
    // The close stands first in the condition, so the handle is closed even after a failed write
    // or flush.
    ok = hlib_succeeded(fsw_close(&handle)) && ok;
    return ok;
}

}  // namespace

// --- Paths ------------------------------------------------------------------------

QByteArray nameOf(const QString& path) { return QFile::encodeName(path); }

// Looks at the entry itself and follows no link at its end. An empty path gives false, and after
// false *st is not to be used.
bool lstatOf(const QString& path, struct stat* st)
{
    const QByteArray name = nameOf(path);
    return !name.isEmpty() && ::lstat(name.constData(), st) == 0;
}

bool isPlainFolder(const QString& relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (!ZORVAN::ZorvanEditorFileUtility::isPlainName(part)) {
            return false;
        }
    }
    return true;
}

bool isCleanFolderPath(const QString& path)
{
    // The size test refuses the root, and the comparison with cleanPath refuses /a/, /a//b and
    // /a/./b. The last test catches a part .. that cleanPath may keep at the root, as in /../a;
    // mid(1) drops the empty piece before the first slash.
    return path.size() > 1 && QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && !path.contains(QChar(0)) &&
           !path.split(QLatin1Char('/')).mid(1).contains(QStringLiteral(".."));
}

// Splits the rest of path below folder: /data/out/a/b below /data/out gives a and b. The result is
// empty when path is folder itself or lies elsewhere, when there are more than maxParts parts, or
// when one is not plain, so callers take empty as a refusal.
QStringList plainPartsBelow(const QString& path, const QString& folder, int maxParts)
{
    // With the slash added, /data/out2 does not pass as lying below /data/out.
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

bool hasNoLinksBelow(const QString& destination, const QString& folder)
{
    // The destination must equal its own resolved path, so no link lies on the way to it; a
    // missing one gives an empty string and fails.
    if (QFileInfo(destination).canonicalFilePath() != destination) {
        return false;
    }
    QString path = destination;
    const QStringList parts = folder == destination ? QStringList() : plainPartsBelow(folder, destination, 8);
    if (folder != destination && parts.isEmpty()) {
        return false;
    }
    // Looks at the destination and then at each part below it, the last included: two parts take
    // three looks, and folder equal to destination takes one.
    for (int i = 0;; ++i) {
        struct stat st {};
        if (!lstatOf(path, &st) || !S_ISDIR(st.st_mode)) {
            return false;
        }
        if (i == parts.size()) {
            return true;
        }
        path = QDir(path).filePath(parts.at(i));
    }
}

bool isPrivateFolder(const QString& path)
{
    struct stat st {};
    // The mask 077 covers the bits of group and others: 0700 passes, while 0750 leaves 050 and
    // fails. A link fails as well, since lstatOf does not follow it.
    return lstatOf(path, &st) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// --- The run's private folder -------------------------------------------------------

QString stagingStem(const QString& destination)
{
    // /data/Show gives .Show.extract- as the stem. isSound builds the stem again to check a
    // record's folder name, so a change here makes records written before it unsound.
    return QStringLiteral(".") + QFileInfo(destination).fileName().left(40) + QStringLiteral(".extract-");
}

// The order counts, as makeStaging tries the places from first to last. isSound asks for them
// again when a record is read, so a private folder in the temporary folder is accepted only while
// tempPath still leads there.
QStringList stagingPlaces(const QString& destination)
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

// --- The record -----------------------------------------------------------------------

QByteArray Record::toText() const
{
    QByteArray text = QByteArray(kZxrHeader3) + '\n';
    text += QByteArray("stage ") + (installing ? "installing" : "extracting") + '\n';
    text += "destination " + zxrField(destination) + '\n';
    text += "anchor " + zxrField(anchor) + (anchorWasMountRoot ? " 1\n" : " 0\n");
    text += "staging " + zxrField(staging) + '\n';
    std::string lines;
    journal.appendText(&lines);
    text += QByteArray::fromStdString(lines);
    text += "end\n";
    return text;
}

bool Record::fromText(const QByteArray& text, const char** why)
{
    const QList<QByteArray> lines = text.split('\n');
    // A whole text ends in "end" and a newline, so the split gives an empty last piece. Six is the
    // least for version 2: header, stage, destination, staging, end and that empty piece.
    if (lines.size() < 6 || (lines.first() != kZxrHeader3 && lines.first() != kZxrHeader2) || lines.last() != "" ||
        lines.at(lines.size() - 2) != "end" || text.contains('\0')) {
        *why = "not a whole record";
        return false;
    }
    version = lines.first() == kZxrHeader3 ? 3 : 2;
    int stages = 0;
    int destinations = 0;
    int anchors = 0;
    int stagings = 0;
    // Runs between the header and "end". Fields are set as their lines are read, so after a false
    // the record may be half filled and must not be used.
    for (int i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> f = lines.at(i).split(' ');
        bool ok = true;
        if (f.size() == 2 && f.at(0) == "stage" && (f.at(1) == "extracting" || f.at(1) == "installing")) {
            installing = f.at(1) == "installing";
            ++stages;
        } else if (f.size() == 2 && f.at(0) == "destination") {
            ok = zxrPath(f.at(1), &destination);
            ++destinations;
        } else if (f.size() == 3 && f.at(0) == "anchor" && version == 3 && (f.at(2) == "0" || f.at(2) == "1")) {
            ok = zxrPath(f.at(1), &anchor);
            anchorWasMountRoot = f.at(2) == "1";
            ++anchors;
        } else if (f.size() == 2 && f.at(0) == "staging") {
            ok = zxrPath(f.at(1), &staging);
            ++stagings;
        } else {
            // What matches no line above goes to the journal, including an anchor line in a
            // version 2 text.
            const FILECACHE::AsideJournal::Line line = journal.readLine(lines.at(i).toStdString());
            if (line == FILECACHE::AsideJournal::Line::Foreign) {
                *why = "an unknown line";
                return false;
            }
            if (line == FILECACHE::AsideJournal::Line::Damaged) {
                *why = "a bad number";
                return false;
            }
        }
        if (!ok) {
            *why = "a bad field";
            return false;
        }
    }
    // Counting refuses a repeated line as well as a missing one, so a second destination cannot
    // quietly take the place of the first.
    if (stages != 1 || destinations != 1 || stagings != 1 || anchors != (version == 3 ? 1 : 0)) {
        *why = "a missing or repeated line";
        return false;
    }
    return isSound(why);
}

bool Record::isSound(const char** why) const
{
    if (!isCleanFolderPath(destination)) {
        *why = "a destination that is no clean absolute folder path";
        return false;
    }
    // The same two choices makeStaging has for the anchor. Version 2 records carry none and skip
    // this.
    if (version == 3 && anchor != destination && anchor != QFileInfo(destination).absolutePath()) {
        *why = "an anchor that is neither the destination nor its folder";
        return false;
    }
    const QFileInfo stagingInfo(staging);
    // The private folder must lie in one of the run's places and bear the stem made from this very
    // destination, so a record cannot point at some other folder.
    if (!isCleanFolderPath(staging) || !stagingPlaces(destination).contains(stagingInfo.absolutePath()) ||
        !fsw_isTemporaryName(nameOf(stagingInfo.fileName()).constData(), nameOf(stagingStem(destination)).constData(),
                             "")) {
        *why = "a private folder that is not the run's own";
        return false;
    }
    if (!installing && !journal.empty()) {
        *why = "changes before the installing stage";
        return false;
    }
    for (const std::string& made : journal.folders()) {
        const QString folder = zxrDecoded(made);
        if (folder != destination && plainPartsBelow(folder, destination, kZxrMaxDepth).isEmpty()) {
            *why = "a folder outside the destination";
            return false;
        }
    }
    const QString stagedFiles = QDir(staging).filePath(QStringLiteral("files"));
    const QString previous = QDir(staging).filePath(QStringLiteral("previous"));
    for (const FILECACHE::AsideJournal::File& file : journal.files()) {
        const QString target = zxrDecoded(file.target);
        const QString folder = QFileInfo(target).absolutePath();
        const QString leaf = QFileInfo(target).fileName();
        // Both ends are checked: the target below the destination and the staged file below the
        // private folder's "files".
        if (plainPartsBelow(target, destination, kZxrMaxDepth + 1).isEmpty() ||
            plainPartsBelow(zxrDecoded(file.staged), stagedFiles, kZxrMaxDepth + 1).isEmpty()) {
            *why = "a file outside the destination or the private folder";
            return false;
        }
        if (!file.replaces) {
            continue;
        }
        const QString kept = zxrDecoded(file.kept);
        QString original;
        // The kept entry must lie in the target's own folder, and the name read back from its
        // aside name must be the target's.
        if (QFileInfo(kept).absolutePath() != folder ||
            !ZORVAN::ZorvanEditorFileUtility::isReplacedLeftoverName(QFileInfo(kept).fileName(), &original) ||
            original != leaf) {
            *why = "a replaced entry kept outside its places";
            return false;
        }
        if (!file.legacyKept.empty()) {
            const QStringList parts = plainPartsBelow(zxrDecoded(file.legacyKept), previous, 1);
            // Stays false when parts is empty, so one test covers both cases: previous/12 passes,
            // previous/x and a path elsewhere do not.
            bool number = false;
            (void)(parts.isEmpty() ? 0u : parts.first().toUInt(&number));
            if (!number) {
                *why = "a replaced entry kept outside its places";
                return false;
            }
        }
    }
    return true;
}

QString Record::folderBefore() const
{
    if (version == 3) {
        return anchor;
    }
    // In version 2, a destination listed among the folders to make did not exist before the run,
    // so its parent is the folder that did.
    for (const std::string& made : journal.folders()) {
        if (zxrDecoded(made) == destination) {
            return QFileInfo(destination).absolutePath();
        }
    }
    return destination;
}

bool isMountRoot(const QString& folder)
{
    struct stat self {};
    struct stat parent {};
    // A mount root lies on another device than its parent. The root folder is its own parent, so
    // there the device is equal and the inode decides.
    return ::stat(nameOf(folder).constData(), &self) == 0 &&
           ::stat(nameOf(QFileInfo(folder).absolutePath()).constData(), &parent) == 0 &&
           (self.st_dev != parent.st_dev || self.st_ino == parent.st_ino);
}

bool Record::folderBeforeIsThere() const
{
    const QString folder = folderBefore();
    struct stat st {};
    if (::stat(nameOf(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    // A mount point can remain as a plain folder after its drive is gone. If /media/usb was a
    // mount root and now shares the device of /media, the folder is there but the drive is not,
    // and the answer is false.
    return version != 3 || !anchorWasMountRoot || isMountRoot(folder);
}

bool readRecord(const QString& path, Record* record, const char** why)
{
    struct stat st {};
    if (!lstatOf(path, &st) || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size > kZxrMaxSize) {
        *why = "not a file of this user's";
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = "unreadable";
        return false;
    }
    // Reads at most one byte beyond the limit, which bounds the read even if the file has grown
    // since its size was taken.
    return record->fromText(file.read(kZxrMaxSize + 1), why);
}

// Returns a reference, so a caller sets the folder by assigning to it. RecordFile::open copies the
// value, and a later change does not reach a RecordFile already open.
QString& recordFolder()
{
    static QString folder;
    return folder;
}

// --- The record's file ------------------------------------------------------------------

bool RecordFile::open()
{
    m_folder = recordFolder();
    if (m_folder.isEmpty()) {
        return true;
    }
    struct stat st {};
    // Missing parents are made with the usual mode; only the last folder gets the private one. One
    // that already stands is not changed, just checked below.
    if (!lstatOf(m_folder, &st) &&
        (!QDir().mkpath(QFileInfo(m_folder).absolutePath()) ||
         hlib_failed(fsw_makeDir(nameOf(m_folder).constData(), FSW_TEMPORARY_DIR_MODE)))) {
        return false;
    }
    if (!isPrivateFolder(m_folder)) {
        H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] is no private folder\n", nameOf(m_folder).constData());
        return false;
    }
    return true;
}

// The text goes to a new file, is flushed, and only then takes the record's name by a rename, so a
// failure before that leaves the earlier record untouched. The first write picks the name and may
// not replace anything; later writes replace the file at m_path.
bool RecordFile::write(const Record& record)
{
    if (m_folder.isEmpty()) {
        return true;
    }
    fsw_handle handle = FSW_NO_FILE;
    std::string made;
    const QByteArray stem = nameOf(QDir(m_folder).filePath(QString::fromLatin1(kWritingStem)));
    if (hlib_failed(fsw_createTemporary(&handle, &made, stem.constData(), kWritingSuffix))) {
        return false;
    }
    const QString written = QFile::decodeName(made.c_str());
    QString path = m_path;
    if (path.isEmpty()) {
        // "<folder>/.<id>.writing" becomes "<folder>/<id>.extract".
        QString id = QFileInfo(written).fileName();
        // sizeof kWritingStem is 2 with its NUL, so this skips one character, the leading dot, and
        // takes the random part as the id.
        id = id.mid(int(sizeof kWritingStem) - 1, int(FSW_TEMPORARY_RANDOM_LENGTH));
        path = QDir(m_folder).filePath(id + QString::fromLatin1(kRecordSuffix));
    }
    const QByteArray to = nameOf(path);
    const bool ok = zxrWriteNewFile(handle, record.toText()) &&
                    hlib_succeeded(m_path.isEmpty() ? fsw_moveNoReplace(made.c_str(), to.constData())
                                                    : fsw_move(made.c_str(), to.constData()));
    if (!ok) {
        (void)fsw_deleteFile(made.c_str());
        return false;
    }
    // Set before the folder is flushed, so that after a failed flush complete and remove still
    // know the file.
    m_path = path;
    return hlib_succeeded(fsw_flushDir(nameOf(m_folder).constData()));
}

bool RecordFile::complete()
{
    if (m_path.isEmpty()) {
        return true;
    }
    // sizeof kRecordSuffix is 9 with its NUL, so 8 characters are cut: /r/Ab12.extract becomes
    // /r/Ab12.complete. m_path must still end in .extract, so this can be done once for a record.
    const QString done =
        m_path.left(m_path.size() - int(sizeof kRecordSuffix) + 1) + QString::fromLatin1(kCompleteSuffix);
    if (hlib_failed(fsw_moveNoReplace(nameOf(m_path).constData(), nameOf(done).constData()))) {
        return false;
    }
    m_path = done;
    return hlib_succeeded(fsw_flushDir(nameOf(m_folder).constData()));
}

bool RecordFile::remove()
{
    if (m_path.isEmpty()) {
        return true;
    }
    const bool ok = hlib_succeeded(fsw_deleteFile(nameOf(m_path).constData()));
    (void)fsw_flushDir(nameOf(m_folder).constData());
    // Forgotten even when the deletion failed; a later write then starts a record under a new
    // name.
    m_path.clear();
    return ok;
}

}  // namespace Extraction
}  // namespace MMSFUNC
