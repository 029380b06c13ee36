/*
 * Keeps a text record of one extraction run: its stage, its destination, its private staging
 * folder and a journal of the changes made. toText and fromText are counterparts, and fromText
 * accepts a text only once isSound has tied every path in it back to the destination or the
 * staging folder. RecordFile puts that text on disk: open picks a run id and takes its lock, write
 * replaces the whole record, complete and close change the file's suffix, and remove deletes it
 * and lets the lock go. open has to succeed before the others are called. With an empty record
 * folder these steps succeed without touching the disk.
 */
#include "mmsf_ExtractionRecord.h"

#include "fcache_FileAccessor.h"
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

// The suffix carries the run's state: a record is first written as id.extract, then renamed to
// .complete or .closing, while .writing marks a text not yet moved into place.
const char kRecordSuffix[] = ".extract";
const char kCompleteSuffix[] = ".complete";
const char kClosingSuffix[] = ".closing";
const char kWritingSuffix[] = ".writing";
const char kAwaySuffix[] = ".away";

namespace {

// Format 3 added the anchor line and format 4 the mark line; toText and fromText must agree on
// which lines belong to which heading.
const char kMxrHeader2[] = "zorvan-project-extraction 2";
const char kMxrHeader3[] = "zorvan-project-extraction 3";
const char kMxrHeader4[] = "zorvan-project-extraction 4";
const char kMxrMarkSuffix[] = ".here";
constexpr qint64 kMxrMaxSize = 16 * 1024 * 1024;
// Counts folder levels below the destination. Files get one part more for their own name, so
// a/b/c/d/file passes with five parts and a sixth is refused.
constexpr int kMxrMaxDepth = 4;

// The encoded field must hold no space or newline, because fromText splits lines on both.
QByteArray mxrField(const QString& path)
{
    return QByteArray::fromStdString(FILECACHE::encodeRecordPath(nameOf(path).toStdString()));
}

// Leaves path untouched when the field can't be decoded.
bool mxrPath(const QByteArray& field, QString* path)
{
    std::string bytes;
    if (!FILECACHE::decodeRecordPath(field.toStdString(), &bytes)) {
        return false;
    }
    *path = QFile::decodeName(QByteArray::fromStdString(bytes));
    return true;
}

QString mxrDecoded(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Writes bytes to a new file open as handle, flushes and closes it.
bool mxrWriteNewFile(fsw_handle handle, const QByteArray& bytes)
{
    std::uint32_t written = 0;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // A short write counts as a failure even if the call succeeded.
    bool ok = hlib_succeeded(fsw_write(bytes.constData(), &written, size, &handle)) && written == size &&
              hlib_succeeded(fsw_flush(&handle));
    // The close stands left of the && so that it runs after a failed write too; otherwise the
    // handle would leak.
    ok = hlib_succeeded(fsw_close(&handle)) && ok;
    return ok;
}

// Works on the text alone and resolves no links: "/a//b/../c" gives a, c, and the root gives an
// empty list.
QStringList mxrComponents(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

}  // namespace

// --- Paths ------------------------------------------------------------------------

QByteArray nameOf(const QString& path) { return QFile::encodeName(path); }

// Does not follow a link in the last component, so callers that test for a folder or regular file
// refuse links there.
bool lstatOf(const QString& path, struct stat* st)
{
    const QByteArray name = nameOf(path);
    return !name.isEmpty() && ::lstat(name.constData(), st) == 0;
}

// Accepts exactly one path component. Backslash and control characters are refused along with the
// slash, so a name can't turn into a path or break a line.
bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        return false;
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return FILECACHE::isValidFileName(name.toUtf8().constData());
}

// Empty parts fail isPlainName, so "", "/a", "a/" and "a//b" are all refused.
bool isPlainFolder(const QString& relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (!isPlainName(part)) {
            return false;
        }
    }
    return true;
}

// The size test excludes the root, and comparing with cleanPath refuses trailing or doubled
// slashes. The separate search for ".." covers one that cleanPath may leave directly below the
// root.
bool isCleanFolderPath(const QString& path)
{
    return path.size() > 1 && QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && !path.contains(QChar(0)) &&
           !path.split(QLatin1Char('/')).mid(1).contains(QStringLiteral(".."));
}

// Returns the components of path under folder, or an empty list if path is not below it, is too
// deep or has a part that isn't plain; callers read empty as refusal. The slash added to folder
// keeps "/a/bc" from counting as below "/a/b", and folder itself also gives an empty list.
QStringList plainPartsBelow(const QString& path, const QString& folder, int maxParts)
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
        if (!isPlainName(part)) {
            return QStringList();
        }
    }
    return parts;
}

// Checks destination and then each level down to folder. canonicalFilePath is empty for a missing
// path and differs where a link is involved, so destination must exist and already be in resolved
// form.
bool hasNoLinksBelow(const QString& destination, const QString& folder)
{
    if (QFileInfo(destination).canonicalFilePath() != destination) {
        return false;
    }
    QString path = destination;
    const QStringList parts = folder == destination ? QStringList() : plainPartsBelow(folder, destination, 8);
    if (folder != destination && parts.isEmpty()) {
        return false;
    }
    for (int i = 0;; ++i) {
        struct stat st {};
        if (!lstatOf(path, &st) || !S_ISDIR(st.st_mode)) {
            return false;
        }
        // With parts x, y the loop checks /d, /d/x and /d/x/y, and returns at i == 2 only after
        // the last of them has passed.
        if (i == parts.size()) {
            return true;
        }
        path = QDir(path).filePath(parts.at(i));
    }
}

bool isPrivateFolder(const QString& path) { return FILECACHE::isPrivateFolder(nameOf(path).toStdString()); }

// A folder on another device than its parent is a mount root; the equal inode covers "/", which is
// its own parent. A failing stat gives false.
bool isMountRoot(const QString& folder)
{
    struct stat self {};
    struct stat parent {};
    return ::stat(nameOf(folder).constData(), &self) == 0 &&
           ::stat(nameOf(QFileInfo(folder).absolutePath()).constData(), &parent) == 0 &&
           (self.st_dev != parent.st_dev || self.st_ino == parent.st_ino);
}

// Compares whole components, so "/a/bc" is not inside "/a/b". If folder is the root, its list is
// empty and any nonempty path counts as inside.
bool isSameOrInside(const QString& path, const QString& folder, Qt::CaseSensitivity cs)
{
    if (path.isEmpty() || folder.isEmpty()) {
        return false;
    }
    const QStringList inner = mxrComponents(path);
    const QStringList outer = mxrComponents(folder);
    if (inner.size() < outer.size()) {
        return false;
    }
    for (int i = 0; i < outer.size(); ++i) {
        if (inner.at(i).compare(outer.at(i), cs) != 0) {
            return false;
        }
    }
    return true;
}

// original may be null and is written only on success. The recovered name must be plain, as it is
// later compared with a real entry's name.
bool isAsideNameOf(const QString& name, QString* original)
{
    std::string leafBytes;
    if (!FILECACHE::isAsideName(nameOf(name).toStdString(), &leafBytes)) {
        return false;
    }
    const QString leaf = QFile::decodeName(QByteArray::fromStdString(leafBytes));
    if (!isPlainName(leaf)) {
        return false;
    }
    if (original != nullptr) {
        *original = leaf;
    }
    return true;
}

// --- The run's private folder -------------------------------------------------------

QString stagingStem(const QString& destination)
{
    // For "/home/u/Mods" this gives ".Mods.extract-". isSound rebuilds the same stem, so a change
    // here makes records already on disk unacceptable.
    return QStringLiteral(".") + QFileInfo(destination).fileName().left(40) + QStringLiteral(".extract-");
}

// Lists the folders that may hold the staging folder. isSound tests records against this list, so
// one whose staging lay in the temporary folder is sound only while that folder resolves to the
// same path.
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

// Staging "/home/u/.Mods.extract-ab" with anchor "/home/u" gives "/home/u/.Mods.extract-ab.here".
QString markPathOf(const QString& anchor, const QString& staging)
{
    return QDir(anchor).filePath(QFileInfo(staging).fileName() + QString::fromLatin1(kMxrMarkSuffix));
}

// --- The record -----------------------------------------------------------------------

QByteArray Record::toText() const
{
    // Written in the record's own version, so an older record that is read and written again keeps
    // its format.
    QByteArray text = QByteArray(version == 4 ? kMxrHeader4 : version == 3 ? kMxrHeader3 : kMxrHeader2) + '\n';
    text += QByteArray("stage ") + (installing ? "installing" : "extracting") + '\n';
    text += "destination " + mxrField(destination) + '\n';
    if (version >= 3) {
        text += "anchor " + mxrField(anchor) + (anchorWasMountRoot ? " 1\n" : " 0\n");
    }
    text += "staging " + mxrField(staging) + '\n';
    if (version >= 4) {
        text += "mark " + mxrField(mark) + '\n';
    }
    std::string lines;
    journal.appendText(&lines);
    text += QByteArray::fromStdString(lines);
    text += "end\n";
    return text;
}

// Fields are assigned as they are read, so after a failure the record may be half filled and must
// not be used.
bool Record::fromText(const QByteArray& text, const char** why)
{
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray& heading = lines.first();
    // The closing newline makes the last split element empty, with "end" before it; a text cut
    // short fails here. Six is the smallest count: heading, stage, destination, staging, end and
    // the empty element of a version 2 record without a journal.
    if (lines.size() < 6 || (heading != kMxrHeader4 && heading != kMxrHeader3 && heading != kMxrHeader2) ||
        lines.last() != "" || lines.at(lines.size() - 2) != "end" || text.contains('\0')) {
        *why = "not a whole record";
        return false;
    }
    version = heading == kMxrHeader4 ? 4 : heading == kMxrHeader3 ? 3 : 2;
    int stages = 0;
    int destinations = 0;
    int anchors = 0;
    int stagings = 0;
    int marks = 0;
    for (int i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> f = lines.at(i).split(' ');
        bool ok = true;
        if (f.size() == 2 && f.at(0) == "stage" && (f.at(1) == "extracting" || f.at(1) == "installing")) {
            installing = f.at(1) == "installing";
            ++stages;
        } else if (f.size() == 2 && f.at(0) == "destination") {
            ok = mxrPath(f.at(1), &destination);
            ++destinations;
        } else if (f.size() == 3 && f.at(0) == "anchor" && version >= 3 && (f.at(2) == "0" || f.at(2) == "1")) {
            ok = mxrPath(f.at(1), &anchor);
            anchorWasMountRoot = f.at(2) == "1";
            ++anchors;
        } else if (f.size() == 2 && f.at(0) == "staging") {
            ok = mxrPath(f.at(1), &staging);
            ++stagings;
        } else if (f.size() == 2 && f.at(0) == "mark" && version >= 4) {
            ok = mxrPath(f.at(1), &mark);
            ++marks;
        } else {
            // Whatever matched no branch goes to the journal, including a misshapen stage line or
            // an anchor line in a version 2 record; it is refused if the journal doesn't know it.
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
    // Lines may come in any order, so presence and duplicates are checked by count: version 3
    // needs one anchor and no mark, version 2 neither.
    if (stages != 1 || destinations != 1 || stagings != 1 || anchors != (version >= 3 ? 1 : 0) ||
        marks != (version >= 4 ? 1 : 0)) {
        *why = "a missing or repeated line";
        return false;
    }
    return isSound(why);
}

// Ties each recorded path to where a run could have put it, so that a damaged or foreign record
// can't direct work at other folders. On failure why points to a fixed text.
bool Record::isSound(const char** why) const
{
    if (!isCleanFolderPath(destination)) {
        *why = "a destination that is no clean absolute folder path";
        return false;
    }
    // For destination "/home/u/Mods" the anchor is either that folder or "/home/u".
    if (version >= 3 && anchor != destination && anchor != QFileInfo(destination).absolutePath()) {
        *why = "an anchor that is neither the destination nor its folder";
        return false;
    }
    const QFileInfo stagingInfo(staging);
    if (!isCleanFolderPath(staging) || !stagingPlaces(destination).contains(stagingInfo.absolutePath()) ||
        !fsw_isTemporaryName(nameOf(stagingInfo.fileName()).constData(), nameOf(stagingStem(destination)).constData(),
                             "")) {
        *why = "a private folder that is not the run's own";
        return false;
    }
    if (version >= 4 && mark != markPathOf(anchor, staging)) {
        *why = "a mark that is not the run's own";
        return false;
    }
    // A journal is accepted only with the installing stage, so installing must be set before a
    // record with journal entries is written.
    if (!installing && !journal.empty()) {
        *why = "changes before the installing stage";
        return false;
    }
    for (const std::string& made : journal.folders()) {
        const QString folder = mxrDecoded(made);
        if (folder != destination && plainPartsBelow(folder, destination, kMxrMaxDepth).isEmpty()) {
            *why = "a folder outside the destination";
            return false;
        }
    }
    const QString stagedFiles = QDir(staging).filePath(QStringLiteral("files"));
    const QString previous = QDir(staging).filePath(QStringLiteral("previous"));
    for (const FILECACHE::AsideJournal::File& file : journal.files()) {
        const QString target = mxrDecoded(file.target);
        const QString folder = QFileInfo(target).absolutePath();
        const QString leaf = QFileInfo(target).fileName();
        if (plainPartsBelow(target, destination, kMxrMaxDepth + 1).isEmpty() ||
            plainPartsBelow(mxrDecoded(file.staged), stagedFiles, kMxrMaxDepth + 1).isEmpty()) {
            *why = "a file outside the destination or the private folder";
            return false;
        }
        if (!file.replaces) {
            continue;
        }
        const QString kept = mxrDecoded(file.kept);
        QString original;
        // A replaced entry is kept beside its target, under an aside name that decodes to the
        // target's own leaf name.
        if (QFileInfo(kept).absolutePath() != folder || !isAsideNameOf(QFileInfo(kept).fileName(), &original) ||
            original != leaf) {
            *why = "a replaced entry kept outside its places";
            return false;
        }
        // The legacy place is a numbered entry directly in "previous": previous/12 passes,
        // previous/a and previous/1/2 do not.
        if (!file.legacyKept.empty()) {
            const QStringList parts = plainPartsBelow(mxrDecoded(file.legacyKept), previous, 1);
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

// Version 2 has no anchor, so it is inferred: if the journal lists the destination as a folder the
// run made, the parent was there before, otherwise the destination itself.
QString Record::folderBefore() const
{
    if (version >= 3) {
        return anchor;
    }
    for (const std::string& made : journal.folders()) {
        if (mxrDecoded(made) == destination) {
            return QFileInfo(destination).absolutePath();
        }
    }
    return destination;
}

bool Record::folderBeforeIsThere() const
{
    const QString folder = folderBefore();
    struct stat st {};
    if (::stat(nameOf(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    // A folder that was a mount root must still be one; otherwise the bare mount point of an
    // unmounted volume would pass for it.
    return version < 3 || !anchorWasMountRoot || isMountRoot(folder);
}

bool Record::markIsThere() const
{
    struct stat st {};
    return version >= 4 && lstatOf(mark, &st) && S_ISREG(st.st_mode);
}

bool readRecord(const QString& path, Record* record, const char** why)
{
    struct stat st {};
    // lstat makes a link fail the regular-file test, and the size limit is checked before anything
    // is read.
    if (!lstatOf(path, &st) || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size > kMxrMaxSize) {
        *why = "not a file of this user's";
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = "unreadable";
        return false;
    }
    // The read has its own bound, so memory stays limited even if the file grows after the size
    // check.
    return record->fromText(file.read(kMxrMaxSize + 1), why);
}

QString recordFolder() { return QFile::decodeName(QByteArray::fromStdString(FILECACHE::runRecordFolder())); }

void setRecordFolder(const QString& folder) { FILECACHE::setRunRecordFolder(nameOf(folder).toStdString()); }

// --- The record's file ------------------------------------------------------------------

bool RecordFile::open()
{
    m_folder = recordFolder();
    if (m_folder.isEmpty()) {
        return true;
    }
    struct stat st {};
    // mkpath creates only the parents; the record folder itself is made separately with the
    // restricted mode. A folder that already exists skips this but still has to pass
    // isPrivateFolder.
    if (!lstatOf(m_folder, &st) &&
        (!QDir().mkpath(QFileInfo(m_folder).absolutePath()) ||
         hlib_failed(fsw_makeDir(nameOf(m_folder).constData(), FSW_TEMPORARY_DIR_MODE)))) {
        return false;
    }
    if (!isPrivateFolder(m_folder)) {
        H_LOG("[E] Extraction::RecordFile::open - [%s] is no private folder\n", nameOf(m_folder).constData());
        return false;
    }
    // The run's id, and its lock before its first record: a recovery never
    // takes up a run that still goes.
    for (int attempt = 0; attempt < 4 && m_id.isEmpty(); ++attempt) {
        // Up to four ids are tried; one that has a record or whose lock isn't obtained is passed
        // over, while a failure to make an id ends open at once.
        const std::string id = FILECACHE::makeRunId();
        if (id.empty()) {
            return false;
        }
        const QString candidate = QString::fromStdString(id);
        if (lstatOf(QDir(m_folder).filePath(candidate + QString::fromLatin1(kRecordSuffix)), &st)) {
            continue;  // (a record of that id stands)
        }
        if (m_lock.take(FILECACHE::runLockPath(nameOf(m_folder).toStdString(), id)) ==
            FILECACHE::RunLock::Outcome::Taken) {
            m_id = candidate;
        }
    }
    return !m_id.isEmpty();
}

bool RecordFile::write(const Record& record)
{
    if (m_folder.isEmpty()) {
        return true;
    }
    // The text goes to a temporary file in the record folder and is moved over the record only
    // when fully written and flushed, so a failed write leaves the previous record as it was.
    fsw_handle handle = FSW_NO_FILE;
    std::string made;
    const std::string stem = FILECACHE::runWritingStem(nameOf(m_folder).toStdString(), nameOf(m_id).toStdString());
    if (hlib_failed(fsw_createTemporary(&handle, &made, stem.c_str(), kWritingSuffix))) {
        return false;
    }
    // Later writes keep the current name, so a record already renamed keeps its suffix.
    const QString path =
        m_path.isEmpty() ? QDir(m_folder).filePath(m_id + QString::fromLatin1(kRecordSuffix)) : m_path;
    const QByteArray to = nameOf(path);
    // The first write must not replace another run's record, while later ones replace this run's
    // own.
    const bool ok = mxrWriteNewFile(handle, record.toText()) &&
                    hlib_succeeded(m_path.isEmpty() ? fsw_moveNoReplace(made.c_str(), to.constData())
                                                    : fsw_move(made.c_str(), to.constData()));
    if (!ok) {
        (void)fsw_deleteFile(made.c_str());
        return false;
    }
    // Set before the folder flush, so that remove still finds the record if the flush fails and
    // write returns false.
    m_path = path;
    return hlib_succeeded(fsw_flushDir(nameOf(m_folder).constData()));
}

// Changes the state through the file name alone, without rewriting the text. It refuses to replace
// an existing file, and m_path changes only after the move succeeded.
bool RecordFile::rename(const char* suffix)
{
    if (m_path.isEmpty()) {
        return true;
    }
    const QString to = QDir(m_folder).filePath(m_id + QString::fromLatin1(suffix));
    if (hlib_failed(fsw_moveNoReplace(nameOf(m_path).constData(), nameOf(to).constData()))) {
        return false;
    }
    m_path = to;
    return hlib_succeeded(fsw_flushDir(nameOf(m_folder).constData()));
}

bool RecordFile::complete() { return rename(kCompleteSuffix); }

bool RecordFile::close() { return rename(kClosingSuffix); }

// m_path is cleared only after a successful delete, so a failed remove can be called again. The
// result reflects the deletion, not the folder flush.
bool RecordFile::remove()
{
    bool ok = true;
    if (!m_path.isEmpty()) {
        ok = hlib_succeeded(fsw_deleteFile(nameOf(m_path).constData()));
        (void)fsw_flushDir(nameOf(m_folder).constData());
        if (ok) {
            m_path.clear();
        }
    }
    // The lock goes with the record (it stays with a record that stays).
    m_lock.release(ok);
    return ok;
}

}  // namespace Extraction
}  // namespace MMSFUNC
