#include "ZorvanEditorFileUtility.h"

#include "ZorvanEditorChangeRecords.h"
#include "ZorvanEditorFileSteps.h"

#include "fcache_AsideJournal.h"
#include "fcache_FileAccessor.h"
#include "fcache_RunRecord.h"
#include "fsw.h"
#include "mmsf_ExtractionRecord.h"
#include "mmsf_StartRecovery.h"
#include "ZorvanProductInfo.h"
#include "hlib_debug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace ZORVAN {

namespace {

using ZefuRun = ZorvanEditorChangeRecords::Run;
using ZefuChange = ZorvanEditorChangeRecords::Change;

QByteArray zefuName(const QString& path) { return EditorFileSteps::nameOf(path); }
bool zefuStat(const QString& path, struct stat* st) { return EditorFileSteps::statOf(path, st); }
bool zefuExists(const QString& path) { return EditorFileSteps::exists(path); }
QString zefuJoin(const QString& folder, const QString& name) { return EditorFileSteps::join(folder, name); }
template <class Step>
HResult zefuWithOwnerWrite(const QString& path, Step step)
{
    return EditorFileSteps::withOwnerWrite(path, step);
}
bool zefuFlushFolderOf(const QString& path) { return EditorFileSteps::flushFolderOf(path); }
bool zefuFlushFolder(const QString& folder) { return EditorFileSteps::flushFolder(folder); }
bool zefuRemoveFile(const QString& path) { return EditorFileSteps::removeFile(path); }
bool zefuRemoveTree(const QString& folder) { return EditorFileSteps::removeTree(folder); }

// Whether the entry at path is another one than before (a new name, or a
// new entry under it): the identity of the entry that stood there, if any.
struct ZefuEntryId {
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;
};

ZefuEntryId zefuEntryIdOf(const QString& path)
{
    struct stat st {};
    ZefuEntryId id;
    id.there = zefuStat(path, &st);
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
}

bool zefuChanged(const ZefuEntryId& before, const ZefuEntryId& now)
{
    return now.there && (!before.there || before.device != now.device || before.inode != now.inode);
}

// Copies one file over destination (replacing a file, never a folder), and
// its folder is flushed: the copy is on the disk when this answers true.
// false: the destination is as it was (a new copy whose folder cannot be
// flushed goes again); a replaced file whose folder cannot be flushed
// stays replaced (logged), as it cannot come back.
bool zefuCopyFile(const QString& source, const QString& destination)
{
    struct stat to {};
    if (zefuStat(destination, &to) && S_ISDIR(to.st_mode)) {
        return false;
    }
    const ZefuEntryId before = zefuEntryIdOf(destination);
    const QByteArray from = zefuName(source);
    const QByteArray target = zefuName(destination);
    (void)zefuWithOwnerWrite(destination, [&] { return fsw_copyFile(from.constData(), target.constData()); });
    // Whether the copy took the destination's name is looked at, not taken
    // from the answer: a copy whose folder's flush failed may answer either
    // way. One that took it had its data flushed before; its folder's flush
    // here puts it on the disk.
    if (!zefuChanged(before, zefuEntryIdOf(destination))) {
        return false;
    }
    if (zefuFlushFolderOf(destination)) {
        return true;
    }
    if (!before.there) {
        (void)zefuRemoveFile(destination);
        (void)fsw_flushDirOf(target.constData());
        return false;
    }
    H_LOG("[W] ZorvanEditorFileUtility - [%s] is replaced, and may not be on the disk yet\n", target.constData());
    return true;
}

// A copy of one file into a folder the copy made itself and has not put in
// place yet (a staging tree): written, then its data flushed; the folder is
// flushed once for all its entries.
bool zefuCopyStagedFile(const QString& source, const QString& destination)
{
    const QByteArray from = zefuName(source);
    const QByteArray target = zefuName(destination);
    return hlib_succeeded(fsw_copyFileUnflushed(from.constData(), target.constData())) &&
           hlib_succeeded(fsw_flushFile(target.constData()));
}

// A second link of the text the link at source holds, at destination
// (which must name no entry).
bool zefuCopyLink(const QString& source, const QString& destination)
{
    const QByteArray from = zefuName(source);
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(from.constData(), target.data(), static_cast<size_t>(target.size()));
    if (n <= 0 || n >= target.size()) {
        return false;
    }
    target.truncate(static_cast<int>(n));
    return ::symlink(target.constData(), zefuName(destination).constData()) == 0;
}

// Whether the tree at folder can be removed whole by this user: every
// folder in it (itself included) readable, writable and searchable, every
// read-only file this user's (it gets its owner's write permission for its
// deletion), nothing else in the way. Looked at before a move or a removal
// changes anything, so that neither stops half-way for want of a right.
bool zefuCanRemoveTree(const QString& folder, int depth = 0)
{
    const QByteArray name = zefuName(folder);
    if (depth > 256 || ::access(name.constData(), R_OK | W_OK | X_OK) != 0) {
        return false;
    }
    DIR* dir = ::opendir(name.constData());
    if (dir == nullptr) {
        return false;
    }
    bool ok = true;
    while (ok) {
        const struct dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
        } else if (S_ISDIR(st.st_mode)) {
            ok = zefuCanRemoveTree(zefuJoin(folder, QFile::decodeName(entry->d_name)), depth + 1);
        } else if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
            ok = st.st_uid == ::geteuid();
        }
    }
    (void)::closedir(dir);
    return ok;
}

// How a tree is copied.
struct ZefuCopyRules {
    // A link is copied as a link holding the same text (a move), else as the
    // file it names, and a link to a folder is refused.
    bool linksAsLinks = false;
    // Entries already at the destination stay as they are (a restore puts
    // back only what is missing), else files of equal names are replaced.
    bool keepExisting = false;
    // Folders made by the copy get the mode of the folder they copy.
    bool folderModes = false;
    // The copy goes into a staging tree of its own that nothing reaches
    // before it is renamed into place: each file is flushed once complete
    // (fsw_copyFileUnflushed, fsw_flushFile) rather than put in place
    // flushed with its folder.
    bool staged = false;
};

constexpr ZefuCopyRules kZefuPlainCopy{};
constexpr ZefuCopyRules kZefuMoveCopy{true, false, true};
constexpr ZefuCopyRules kZefuRestoreCopy{true, true, true};

ZefuCopyRules zefuStaged(ZefuCopyRules rules)
{
    rules.staged = true;
    return rules;
}

bool zefuCopyTree(const QString& source, const QString& destination, const ZefuCopyRules& rules);

// A folder made by the copy: its entries (flushed with it), then its mode
// when the rules keep modes (last, so that a read-only folder still takes
// its entries; before its parent's flush, which takes its name and mode to
// the disk).
bool zefuFillNewFolder(const QString& source, const QString& folder, const ZefuCopyRules& rules)
{
    if (!zefuCopyTree(source, folder, rules)) {
        return false;
    }
    struct stat st {};
    return !rules.folderModes ||
           (zefuStat(source, &st) && hlib_succeeded(fsw_giveMode(zefuName(folder).constData(), st.st_mode & 07777)));
}

// Copies the entries of source into the existing folder destination, then
// flushes destination: every entry it made there (a new folder after its
// own entries) is on the disk when this answers true.
bool zefuCopyTree(const QString& source, const QString& destination, const ZefuCopyRules& rules)
{
    const QFileInfoList list =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : list) {
        const QString from = entry.absoluteFilePath();
        const QString to = zefuJoin(destination, entry.fileName());
        struct stat st {};
        const bool present = zefuStat(to, &st);
        const auto copyFile = [&] {
            return rules.staged && !present ? zefuCopyStagedFile(from, to) : zefuCopyFile(from, to);
        };
        bool ok = false;
        if (entry.isSymLink()) {
            if (rules.linksAsLinks) {
                ok = (present && rules.keepExisting) || (!present && zefuCopyLink(from, to));
            } else {
                // A link is copied as the file it names; a link to a folder
                // could lead the copy round in circles.
                ok = entry.isFile() && copyFile();
            }
        } else if (entry.isDir()) {
            if (!present) {
                ok = hlib_succeeded(fsw_makeDir(zefuName(to).constData())) && zefuFillNewFolder(from, to, rules);
            } else {
                ok = S_ISDIR(st.st_mode) && zefuCopyTree(from, to, rules);
            }
        } else if (entry.isFile()) {
            ok = (present && rules.keepExisting) || copyFile();
        }
        if (!ok) {
            return false;
        }
    }
    return zefuFlushFolder(destination);
}

// ---------------------------------------------------------------------------
// The changes of several steps (a copy, a move across file systems, the
// removal of a folder tree) keep a record while they run
// (ZorvanEditorChangeRecords, which also settles what a crash left of
// one); the order of their steps here is what its rules rely on.

// A free hidden name beside path: ".<its name>.<what>-<8 hex digits>";
// empty when none was found.
QString zefuHiddenNameBeside(const QString& path, const char* what)
{
    const QFileInfo target(path);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate =
            zefuJoin(target.absolutePath(), QStringLiteral(".%1.%2-%3")
                                                .arg(target.fileName(), QLatin1String(what))
                                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (!zefuExists(candidate)) {
            return candidate;
        }
    }
    return QString();
}

// Takes a tree that was renamed into place at destination back to its
// staging name, and removes it there (a copy that is not to stay).
bool zefuTakeBackNewTree(const QString& destination, const QString& staging)
{
    if (hlib_succeeded(fsw_moveNoReplace(zefuName(destination).constData(), zefuName(staging).constData()))) {
        (void)zefuFlushFolderOf(staging);
        if (hlib_succeeded(fsw_removeOwnTree(zefuName(staging).constData()))) {
            (void)zefuFlushFolderOf(staging);
            return true;
        }
    }
    H_LOG("[W] ZorvanEditorFileUtility - the copy [%s] stays\n", zefuName(destination).constData());
    return false;
}

// A new folder tree: built under the hidden name run's record names beside
// destination (another one when that was taken meanwhile), every file and
// folder of it flushed, renamed into place, and destination's folder
// flushed. false: nothing of it is left.
bool zefuCopyNewTree(const QString& source, const QString& destination, const ZefuCopyRules& rules,
                     ZefuRun* run)
{
    QString staging = run->record().staging;
    for (int attempt = 0;; ++attempt) {
        const HResult made = fsw_makeDir(zefuName(staging).constData());
        if (hlib_succeeded(made)) {
            break;
        }
        if (made != FSW_E_EXISTS || attempt == 4) {
            return false;
        }
        staging = zefuHiddenNameBeside(destination, "copy");
        if (staging.isEmpty() || !run->setStaging(staging)) {
            return false;
        }
    }
    if (!zefuFillNewFolder(source, staging, zefuStaged(rules)) ||
        hlib_failed(fsw_moveNoReplace(zefuName(staging).constData(), zefuName(destination).constData()))) {
        (void)fsw_removeOwnTree(zefuName(staging).constData());
        return false;
    }
    if (!zefuFlushFolderOf(destination)) {
        (void)zefuTakeBackNewTree(destination, staging);
        return false;
    }
    return true;
}

// Whether copying the folder source to destination would copy it into
// itself (which would never end).
bool zefuCopiesIntoItself(const QString& source, const QString& destination)
{
    const QString canonicalSource = QFileInfo(source).canonicalFilePath();
    const QFileInfo to(destination);
    const QString canonicalParent = QFileInfo(to.absolutePath()).canonicalFilePath();
    return canonicalSource.isEmpty() || canonicalParent.isEmpty() ||
           ZorvanEditorFileUtility::isSameOrInside(QDir(canonicalParent).filePath(to.fileName()), canonicalSource);
}

// The move of a folder to another file system (its record: see above): a
// copy of the whole tree put in place, then the removal of the source and
// the flush of its folder. A source that cannot be removed whole is not
// moved. When the removal fails part-way all the same, what it took is
// copied back from the copy, which then goes: the source is whole again and
// nothing else remains. Should even that fail, the copy stays, with its
// record: the next start finishes the move.
bool zefuMoveTreeAcross(const QString& source, const QString& destination)
{
    if (zefuCopiesIntoItself(source, destination) || !zefuCanRemoveTree(source)) {
        return false;
    }
    ZefuRun run;
    const QString staging = zefuHiddenNameBeside(destination, "copy");
    if (staging.isEmpty() || !run.begin({ZefuChange::MoveTree, source, destination, staging})) {
        return false;
    }
    if (!zefuCopyNewTree(source, destination, kZefuMoveCopy, &run)) {
        run.end();
        return false;
    }
    if (zefuRemoveTree(source)) {
        // (should the flush fail, the record stays for the next start)
        if (zefuFlushFolderOf(source)) {
            run.end();
        }
        return true;
    }
    const bool restored = zefuExists(source) ? zefuCopyTree(destination, source, kZefuRestoreCopy)
                                             : (hlib_succeeded(fsw_makeDir(zefuName(source).constData())) &&
                                                zefuFillNewFolder(destination, source, kZefuRestoreCopy));
    if (restored && zefuFlushFolderOf(source) && zefuTakeBackNewTree(destination, run.record().staging)) {
        run.end();
    } else {
        H_LOG("[W] ZorvanEditorFileUtility::movePath - the copy of [%s] stays as [%s]\n",
              zefuName(source).constData(), zefuName(destination).constData());
    }
    return false;
}

// The move of a file or a link to another file system: a copy put in place
// and flushed, then the deletion of the source, flushed; when that fails,
// the copy goes again.
bool zefuMoveEntryAcross(const QString& source, const QString& destination, const struct stat& from)
{
    if (!S_ISLNK(from.st_mode) && !S_ISREG(from.st_mode)) {
        return false;
    }
    ZefuRun run;
    if (!run.begin({ZefuChange::MoveFile, source, destination, QString()})) {
        return false;
    }
    bool copied = false;
    if (S_ISLNK(from.st_mode)) {
        copied = zefuCopyLink(source, destination);
        if (copied && !zefuFlushFolderOf(destination)) {
            (void)fsw_deleteFile(zefuName(destination).constData());
            copied = false;
        }
    } else {
        copied = zefuCopyFile(source, destination);
    }
    if (!copied) {
        run.end();
        return false;
    }
    if (zefuRemoveFile(source)) {
        if (zefuFlushFolderOf(source)) {
            run.end();
        }
        return true;
    }
    if (!zefuRemoveFile(destination) || !zefuFlushFolderOf(destination)) {
        H_LOG("[W] ZorvanEditorFileUtility::movePath - the copy of [%s] stays as [%s]\n",
              zefuName(source).constData(), zefuName(destination).constData());
    }
    run.end();
    return false;
}

// The removal of a folder tree: renamed to a hidden name beside it (its
// folder flushed), removed there, the folder flushed again. A tree that
// this user cannot remove whole is not touched; when the removal fails
// part-way all the same, what is left takes its name back.
bool zefuRemoveTreeWhole(const QString& folder)
{
    if (!zefuCanRemoveTree(folder)) {
        return false;
    }
    ZefuRun run;
    const QString aside = zefuHiddenNameBeside(folder, "remove");
    if (aside.isEmpty() || !run.begin({ZefuChange::RemoveTree, folder, QString(), aside})) {
        return false;
    }
    const QByteArray from = zefuName(folder);
    const QByteArray to = zefuName(aside);
    if (hlib_failed(fsw_moveNoReplace(from.constData(), to.constData()))) {
        run.end();
        return false;
    }
    if (!zefuFlushFolderOf(folder) || !zefuRemoveTree(aside)) {
        if (zefuExists(aside) && hlib_succeeded(fsw_moveNoReplace(to.constData(), from.constData()))) {
            (void)zefuFlushFolderOf(folder);
            run.end();
        }
        return false;
    }
    if (zefuFlushFolderOf(folder)) {
        run.end();
    }
    return true;
}

// One name filter of a listing. The usual "*.ext" (a "*" and a plain ASCII
// tail) is matched as a case-insensitive ending of the name; any other
// pattern, and any name holding a character that QDir's expression treats
// as a line's end, through the very expression QDir builds for it (its
// "*" does not reach over a line's end).
class ZefuNameFilter {
public:
    explicit ZefuNameFilter(const QString& pattern)
        : m_expression(QRegularExpression::wildcardToRegularExpression(pattern),
                       QRegularExpression::CaseInsensitiveOption)
    {
        if (pattern.startsWith(QLatin1Char('*'))) {
            const QString tail = pattern.mid(1);
            m_plainTail = std::all_of(tail.cbegin(), tail.cend(), [](QChar c) {
                return c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char('*') && c != QLatin1Char('?') &&
                       c != QLatin1Char('[') && c != QLatin1Char(']') && c != QLatin1Char('\\');
            });
            if (m_plainTail) {
                m_tail = tail;
            }
        }
    }
    bool matches(const QString& name) const
    {
        if (m_plainTail && !zefuHasLineEnd(name)) {
            return name.endsWith(m_tail, Qt::CaseInsensitive);
        }
        return m_expression.match(name).hasMatch();
    }

private:
    static bool zefuHasLineEnd(const QString& name)
    {
        return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
            const ushort u = c.unicode();
            return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
        });
    }

    QRegularExpression m_expression;
    QString m_tail;
    bool m_plainTail = false;
};

}  // namespace

HResult ZorvanEditorFileUtility::makeUniqueFolderName(const QString& folder, QString& name)
{
    if (name.isEmpty()) {
        return 0x80000000u;
    }
    if (!zefuExists(zefuJoin(folder, name))) {
        return 0;
    }
    for (int n = 2; n < std::numeric_limits<int>::max(); ++n) {
        const QString candidate = name + QStringLiteral(" (%1)").arg(n);
        if (!zefuExists(zefuJoin(folder, candidate))) {
            name = candidate;
            return 0;
        }
    }
    return 0x80000000u;
}

bool ZorvanEditorFileUtility::makeUniqueFileName(const QString& folder, QString& name)
{
    if (name.isEmpty()) {
        return false;
    }
    struct stat st {};
    if (!zefuStat(zefuJoin(folder, name), &st)) {
        return true;
    }
    const int firstDot = name.indexOf(QLatin1Char('.'));
    const int lastDot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = firstDot < 0 ? name : name.left(firstDot);
    const QString suffix = lastDot < 0 ? QString() : name.mid(lastDot + 1);
    QString found = name;
    for (int n = 2; n < std::numeric_limits<int>::max(); ++n) {
        // The kind of the entry last found decides the form; a link counts
        // as what it names.
        const bool file = S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && QFileInfo(zefuJoin(folder, found)).isFile());
        QString candidate;
        if (file && lastDot >= 0) {
            candidate = base + QStringLiteral(" (%1).").arg(n) + suffix;
        } else {
            candidate = name + QStringLiteral(" (%1)").arg(n);
        }
        if (!zefuStat(zefuJoin(folder, candidate), &st)) {
            name = candidate;
            return true;
        }
        found = candidate;
    }
    return false;
}

bool ZorvanEditorFileUtility::copyPathRecursively(const QString& source, const QString& destination)
{
    const QFileInfo from(source);
    if (source.isEmpty() || destination.isEmpty() || !from.exists()) {
        return false;
    }
    (void)ZorvanEditorChangeRecords::settleBeforeChange();
    if (from.isDir() && zefuCopiesIntoItself(source, destination)) {
        return false;
    }
    struct stat st {};
    const bool present = zefuStat(destination, &st);
    if (from.isDir() && present) {
        return S_ISDIR(st.st_mode) && zefuCopyTree(source, destination, kZefuPlainCopy);
    }
    ZefuRun run;
    const QString to = QFileInfo(destination).absoluteFilePath();
    const QString staging = from.isDir() ? zefuHiddenNameBeside(to, "copy") : QString();
    if ((from.isDir() && staging.isEmpty()) ||
        !run.begin({from.isDir() ? ZefuChange::CopyTree : ZefuChange::CopyFile, from.absoluteFilePath(), to, staging})) {
        return false;
    }
    const bool copied =
        from.isDir() ? zefuCopyNewTree(source, destination, kZefuPlainCopy, &run) : zefuCopyFile(source, destination);
    run.end();
    return copied;
}

bool ZorvanEditorFileUtility::removePath(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || !zefuStat(path, &st)) {
        return false;
    }
    (void)ZorvanEditorChangeRecords::settleBeforeChange();
    if (S_ISDIR(st.st_mode)) {
        return zefuRemoveTreeWhole(QFileInfo(path).absoluteFilePath());
    }
    const bool removed = S_ISLNK(st.st_mode) ? hlib_succeeded(fsw_deleteFile(zefuName(path).constData()))
                                             : zefuRemoveFile(path);
    // (a removal cannot be taken back: one whose flush fails stays, told)
    if (removed) {
        (void)zefuFlushFolderOf(path);
    }
    return removed;
}

bool ZorvanEditorFileUtility::movePath(const QString& source, const QString& destination, Flush flush)
{
    struct stat from {};
    if (source.isEmpty() || destination.isEmpty() || !zefuStat(source, &from) || zefuExists(destination)) {
        return false;
    }
    (void)ZorvanEditorChangeRecords::settleBeforeChange();
    const QByteArray to = zefuName(destination);
    const QByteArray at = zefuName(source);
    const HResult moved = fsw_moveNoReplace(at.constData(), to.constData());
    if (hlib_succeeded(moved)) {
        // The new name and the old name's going reach the disk with either
        // folder's flush; both are flushed. One that fails moves it back.
        if (flush == Flush::ByCaller || (zefuFlushFolderOf(destination) && zefuFlushFolderOf(source))) {
            return true;
        }
        if (hlib_succeeded(fsw_moveNoReplace(to.constData(), at.constData()))) {
            (void)zefuFlushFolderOf(source);
        }
        return false;
    }
    // Only another file system is a reason to copy.
    if (moved != FSW_E_NOT_SAME_DEVICE) {
        return false;
    }
    const QString absoluteSource = QFileInfo(source).absoluteFilePath();
    const QString absoluteDestination = QFileInfo(destination).absoluteFilePath();
    return S_ISDIR(from.st_mode) ? zefuMoveTreeAcross(absoluteSource, absoluteDestination)
                                 : zefuMoveEntryAcross(absoluteSource, absoluteDestination, from);
}

bool ZorvanEditorFileUtility::moveOutOfConsoleBank(const QString& source, const QString& destination,
                                                   const std::function<bool(const QString&)>& removeThroughList)
{
    struct stat from {};
    if (source.isEmpty() || destination.isEmpty() || !zefuStat(source, &from) || !S_ISREG(from.st_mode) ||
        zefuExists(destination)) {
        return false;
    }
    (void)ZorvanEditorChangeRecords::settleBeforeChange();
    ZefuRun run;
    if (!run.begin({ZefuChange::MoveConsoleItem, QDir::cleanPath(QFileInfo(source).absoluteFilePath()),
                    QDir::cleanPath(QFileInfo(destination).absoluteFilePath()), QString()})) {
        return false;
    }
    if (!zefuCopyFile(source, destination)) {
        run.end();
        return false;
    }
    if (!removeThroughList(source)) {
        // The item stays: its copy goes again.
        if (!zefuRemoveFile(destination) || !zefuFlushFolderOf(destination)) {
            H_LOG("[W] ZorvanEditorFileUtility::moveOutOfConsoleBank - the copy of [%s] stays as [%s]\n",
                  zefuName(source).constData(), zefuName(destination).constData());
        }
        run.end();
        return false;
    }
    // The item's going reaches the disk before its record goes (should the
    // flush fail, the record stays for the next start).
    if (zefuFlushFolderOf(source)) {
        run.end();
    }
    return true;
}

bool ZorvanEditorFileUtility::makeFolder(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    (void)ZorvanEditorChangeRecords::settleBeforeChange();
    const QByteArray name = zefuName(path);
    if (hlib_failed(fsw_makeDir(name.constData()))) {
        return false;
    }
    if (zefuFlushFolderOf(path)) {
        return true;
    }
    (void)fsw_removeEmptyDir(name.constData());
    return false;
}

bool ZorvanEditorFileUtility::settleCutShortChanges() { return ZorvanEditorChangeRecords::settleBeforeChange(); }

bool ZorvanEditorFileUtility::isSameOrInside(const QString& path, const QString& folder, Qt::CaseSensitivity cs)
{
    return MMSFUNC::Extraction::isSameOrInside(path, folder, cs);
}

bool ZorvanEditorFileUtility::isReplacedLeftoverName(const QString& name, QString* original)
{
    return MMSFUNC::Extraction::isAsideNameOf(name, original);
}

QString ZorvanEditorFileUtility::makeReplacedLeftoverName(const QString& name)
{
    return QFile::decodeName(QByteArray::fromStdString(FILECACHE::makeAsideName(zefuName(name).toStdString())));
}

bool ZorvanEditorFileUtility::resolveReplacedLeftover(const QString& path)
{
    QString leaf;
    if (!isReplacedLeftoverName(QFileInfo(path).fileName(), &leaf)) {
        return true;  // none of ours: left alone
    }
    const QString original = zefuJoin(QFileInfo(path).path(), leaf);
    switch (FILECACHE::resolveAsideLeftover(zefuName(path).toStdString())) {
    case FILECACHE::AsideLeftover::NotOne:
    case FILECACHE::AsideLeftover::Removed:
        return true;
    case FILECACHE::AsideLeftover::PutBack:
        H_LOG("[W] ZorvanEditorFileUtility::resolveReplacedLeftover - [%s] put back after a replacement cut "
              "short\n",
              zefuName(original).constData());
        return true;
    case FILECACHE::AsideLeftover::Stays:
        break;
    }
    H_LOG("[W] ZorvanEditorFileUtility::resolveReplacedLeftover - [%s] stays\n", zefuName(path).constData());
    return false;
}

bool ZorvanEditorFileUtility::resolveReplacedLeftovers(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.replaced")},
                                                     QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    bool whole = true;
    for (const QString& name : names) {
        if (isReplacedLeftoverName(name)) {
            whole = resolveReplacedLeftover(zefuJoin(folder, name)) && whole;
        }
    }
    return whole;
}

bool ZorvanEditorFileUtility::clearCrashLeftovers(const QString& folder)
{
    return MMSFUNC::clearCrashLeftovers(zefuName(folder).toStdString());
}

bool ZorvanEditorFileUtility::isPlainName(const QString& name) { return MMSFUNC::Extraction::isPlainName(name); }

QVector<ZorvanEditorFileUtility::ListedEntry> ZorvanEditorFileUtility::listFolder(const QString& folder,
                                                                                const QStringList& nameFilters)
{
    QVector<ListedEntry> listed;
    const QByteArray path = zefuName(folder);
    DIR* dir = path.isEmpty() ? nullptr : ::opendir(path.constData());
    if (dir == nullptr) {
        return listed;
    }
    std::vector<ZefuNameFilter> filters;
    filters.reserve(static_cast<std::size_t>(nameFilters.size()));
    for (const QString& pattern : nameFilters) {
        filters.emplace_back(pattern);
    }
    while (const struct dirent* entry = ::readdir(dir)) {
        // Hidden entries, "." and "..".
        if (entry->d_name[0] == '.') {
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;  // gone meanwhile
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        if (type != DT_DIR && type != DT_REG) {
            continue;  // links and special files
        }
        ListedEntry item;
        item.name = QFile::decodeName(entry->d_name);
        item.folder = type == DT_DIR;
        if (!item.folder && !filters.empty() &&
            std::none_of(filters.cbegin(), filters.cend(),
                         [&item](const ZefuNameFilter& filter) { return filter.matches(item.name); })) {
            continue;
        }
        listed.push_back(std::move(item));
    }
    (void)::closedir(dir);
    return listed;
}

}  // namespace ZORVAN
