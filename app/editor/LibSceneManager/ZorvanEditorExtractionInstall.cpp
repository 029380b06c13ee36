/*
 * Gives an extraction run its private folder and mark, then brings the extracted files from that
 * folder into the destination. The shared state is the Record: makeStaging fills in its anchor,
 * staging and mark and has it written before the folder is made, while Install reads the
 * destination and staging from it and adds to its journal. plan only looks and fills the journal,
 * so it comes before run; undo takes a run back, and finish clears away the replaced entries.
 */
#include "ZorvanEditorExtractionInstall.h"

#include "fsw.h"
#include "hlib_debug.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace MMSFUNC {
namespace Extraction {

namespace {

// A fresh name for a run's private folder in place: the stem, then
// FSW_TEMPORARY_RANDOM_LENGTH characters of the system's random source
// (the form fsw_isTemporaryName knows). Empty when that source fails.
QString zxiFreshStagingName(const QString& place, const QString& stem)
{
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    unsigned char id[16];
    if (hlib_failed(os_generateUniqueId(id, static_cast<int>(sizeof id)))) {
        return QString();
    }
    QString name = stem;
    for (std::size_t i = 0; i < FSW_TEMPORARY_RANDOM_LENGTH; ++i) {
        // sizeof counts the closing NUL, so the divisor is 62: a byte of 100 gives index 38, the
        // letter c. Each character uses up one byte, so FSW_TEMPORARY_RANDOM_LENGTH must not pass
        // the 16 bytes of id.
        name += QLatin1Char(kAlphabet[id[i] % (sizeof kAlphabet - 1)]);
    }
    return QDir(place).filePath(name);
}

// Makes the private folder path of one run: mode 0700 (less the umask)
// from its creation, owned by this user and empty. False when it cannot be
// made so.
bool zxiMakePrivateFolder(const QString& path)
{
    const QByteArray name = nameOf(path);
    if (hlib_failed(fsw_makeDir(name.constData(), FSW_TEMPORARY_DIR_MODE))) {
        return false;
    }
    // Looks at what now stands at the path: it must be a folder and no link, owned by this user
    // and closed to group and others.
    if (!isPrivateFolder(path)) {
        (void)fsw_removeEmptyDir(name.constData());
        return false;
    }
    if (!QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
        H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] is not empty; it is not used\n", name.constData());
        return false;
    }
    return true;
}

// Turns the journal's file name bytes back into a QString, the reverse of
// nameOf(path).toStdString().
QString zxiText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

QString runDestination(const QString& destination)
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
    if (lstatOf(info.filePath(), &st)) {
        return info.filePath();  // a link to nothing: refused by the plan
    }
    // The destination does not exist, so its parent is resolved instead: with /home/a/link leading
    // to /data, /home/a/link/out becomes /data/out. When the parent is missing too, the cleaned
    // path is returned with its links unresolved.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? info.filePath() : QDir(parent).filePath(info.fileName());
}

QString makeStaging(const QString& destination, RecordFile& file, Record& record)
{
    struct stat st {};
    // The folder that stood before the run: the destination itself, or its parent when the run has
    // yet to make it.
    const QString anchor = lstatOf(destination, &st) ? destination : QFileInfo(destination).absolutePath();
    struct stat target {};
    const bool known = ::stat(nameOf(anchor).constData(), &target) == 0;
    record.anchor = anchor;
    record.anchorWasMountRoot = known && isMountRoot(anchor);
    const QString stem = stagingStem(destination);
    const QStringList places = stagingPlaces(destination);
    // The first pass takes only places on the anchor's file system, the second any folder. When
    // the anchor's device is unknown, the first pass skips every place.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& place : places) {
            if (::stat(nameOf(place).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                (pass == 0 && (!known || st.st_dev != target.st_dev))) {
                continue;
            }
            const QString path = zxiFreshStagingName(place, stem);
            if (path.isEmpty()) {
                return QString();
            }
            // Set and written anew for each try, so the record on disk names the folder that is
            // about to be made and not one that failed before.
            record.staging = path;
            record.mark = markPathOf(anchor, path);
            if (!file.write(record)) {
                return QString();
            }
            if (zxiMakePrivateFolder(path)) {
                return path;
            }
        }
    }
    return QString();
}

bool placeMark(const Record& record)
{
    fsw_handle handle = FSW_NO_FILE;
    const QByteArray mark = nameOf(record.mark);
    return !mark.isEmpty() && hlib_succeeded(fsw_open(&handle, mark.constData(), FSW_OPEN_WRITE | FSW_OPEN_ALWAYS)) &&
           hlib_succeeded(fsw_close(&handle)) && hlib_succeeded(fsw_flushDirOf(mark.constData()));
}

bool removeMark(const Record& record)
{
    struct stat st {};
    // A mark that is not there counts as removed. Below, only a regular file is deleted; a link or
    // a folder at that path stays and gives false.
    if (record.mark.isEmpty() || !lstatOf(record.mark, &st)) {
        return true;
    }
    if (!S_ISREG(st.st_mode) || hlib_failed(fsw_deleteFile(nameOf(record.mark).constData()))) {
        return false;
    }
    (void)fsw_flushDirOf(nameOf(record.mark).constData());
    return true;
}

bool flushStagedFiles(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths << it.next();
    }
    constexpr int kFlushOneByOne = 32;
    // 32 files are flushed one at a time, 33 or more by a single flush of the file system. No
    // files at all gives true without a flush.
    if (paths.size() > kFlushOneByOne) {
        return hlib_succeeded(fsw_flushFileSystem(nameOf(folder).constData()));
    }
    for (const QString& path : paths) {
        if (hlib_failed(fsw_flushFile(nameOf(path).constData()))) {
            return false;
        }
    }
    return true;
}

// record.staging must be set by now, as m_files is derived from it once. The record is held by
// reference and must outlive the Install.
Install::Install(Record& record) : m_files(QDir(record.staging).filePath(QStringLiteral("files"))), m_record(record)
{
}

bool Install::plan(const QStringList& folders)
{
    const QString& destination = m_record.destination;
    FILECACHE::AsideJournal& journal = m_record.journal;
    struct stat st {};
    if (destination.isEmpty()) {
        return false;
    }
    QStringList made;
    if (::stat(nameOf(destination).constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            return false;
        }
    } else if (lstatOf(destination, &st)) {
        return false;  // a link to nothing
    } else {
        made << destination;
    }
    for (const QString& folder : folders) {
        QString path = destination;
        for (const QString& part : folder.split(QLatin1Char('/'))) {
            if (!isPlainName(part)) {
                return false;
            }
            path = QDir(path).filePath(part);
            // A folder already noted is not looked up again: for a/b and a/c with a missing, a is
            // listed once. Parts are walked from the outside in, so a parent stands before its
            // children in the journal.
            if (made.contains(path)) {
                continue;
            }
            if (!lstatOf(path, &st)) {
                made << path;
            } else if (!S_ISDIR(st.st_mode)) {
                H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] is no folder\n", nameOf(path).constData());
                return false;
            }
        }
    }
    // Reached once all folders have passed. A false further down leaves entries in the journal,
    // though nothing in the destination has changed.
    for (const QString& folder : qAsConst(made)) {
        journal.addFolder(nameOf(folder).toStdString());
    }
    for (const QString& folder : folders) {
        const QDir from(QDir(m_files).filePath(folder));
        // Takes the folder's own files and none from deeper down, so each subfolder with files
        // needs its own entry in folders.
        const QStringList names =
            from.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
        for (const QString& name : names) {
            const QString target = QDir(destination).filePath(folder + QLatin1Char('/') + name);
            // A link standing here, even one to a folder, passes as an entry that can be replaced.
            if (lstatOf(target, &st) && S_ISDIR(st.st_mode)) {
                H_LOG("[E] ZorvanEditorProjectFile::extractFiles - a folder stands at [%s]\n",
                      nameOf(target).constData());
                return false;
            }
            if (hlib_failed(journal.addFile(nameOf(target).toStdString(), nameOf(from.filePath(name)).toStdString()))) {
                return false;
            }
        }
    }
    return true;
}

bool Install::run()
{
    FILECACHE::AsideJournal::RunOptions options;
    options.keep = FILECACHE::AsideJournal::Keep::ByRename;
    options.takeTargetMode = true;
    if (m_record.journal.run(options)) {
        return true;
    }
    // The journal has already tried to take back its own steps, so undo is not called here; the
    // log tells only of a destination that is not as before.
    if (!m_record.journal.undoWasWhole()) {
        H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] could not be put back whole\n",
              nameOf(m_record.destination).constData());
    }
    return false;
}

void Install::undo()
{
    m_record.journal.undo();
    if (!m_record.journal.undoWasWhole()) {
        H_LOG("[E] ZorvanEditorProjectFile::extractFiles - [%s] could not be put back whole\n",
              nameOf(m_record.destination).constData());
    }
}

bool Install::undoWasWhole() const { return m_record.journal.undoWasWhole(); }

bool Install::finish()
{
    if (m_record.journal.finish()) {
        return true;
    }
    // Names each replaced entry that still stands on disk. The new files stay in place, so false
    // here does not mean that the run was undone.
    for (const FILECACHE::AsideJournal::File& file : m_record.journal.files()) {
        struct stat st {};
        if (file.replaces && lstatOf(zxiText(file.kept), &st)) {
            H_LOG("[W] ZorvanEditorProjectFile::extractFiles - the replaced file stays as [%s]\n", file.kept.c_str());
        }
    }
    return false;
}

}  // namespace Extraction
}  // namespace MMSFUNC
