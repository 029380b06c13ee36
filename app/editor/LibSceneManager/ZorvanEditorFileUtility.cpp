#include "ZorvanEditorFileUtility.h"

#include "fcache_AsideJournal.h"
#include "fcache_FileAccessor.h"
#include "fsw.h"
#include "mmsf_ExtractionRecord.h"
#include "mmsf_StartRecovery.h"
#include "hlib_debug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace ZORVAN {

namespace {

QByteArray zefuName(const QString& path) { return QFile::encodeName(path); }

// The entry at path itself (a link is not followed); false when none.
bool zefuStat(const QString& path, struct stat* st)
{
    const QByteArray name = zefuName(path);
    return !name.isEmpty() && ::lstat(name.constData(), st) == 0;
}

bool zefuExists(const QString& path)
{
    struct stat st {};
    return zefuStat(path, &st);
}

QString zefuJoin(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

// Runs step on a regular file without its owner's write permission (which
// fsw refuses to delete or replace) after giving it that permission alone;
// when the step fails the file gets its exact mode back. Other entries run
// the step as they are.
template <class Step>
HResult zefuWithOwnerWrite(const QString& path, Step step)
{
    struct stat st {};
    if (!zefuStat(path, &st) || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) != 0) {
        return step();
    }
    const QByteArray name = zefuName(path);
    if (hlib_failed(fsw_setAttributes(FSW_ATTR_NORMAL, name.constData()))) {
        return 0x80000000u;
    }
    const HResult r = step();
    if (hlib_failed(r)) {
        (void)fsw_giveMode(name.constData(), st.st_mode & 07777);
    }
    return r;
}

bool zefuRemoveFile(const QString& path)
{
    const QByteArray name = zefuName(path);
    return hlib_succeeded(zefuWithOwnerWrite(path, [&] { return fsw_deleteFile(name.constData()); }));
}

// Copies one file over destination (replacing a file, never a folder).
bool zefuCopyFile(const QString& source, const QString& destination)
{
    struct stat to {};
    if (zefuStat(destination, &to) && S_ISDIR(to.st_mode)) {
        return false;
    }
    const QByteArray from = zefuName(source);
    const QByteArray target = zefuName(destination);
    return hlib_succeeded(
        zefuWithOwnerWrite(destination, [&] { return fsw_copyFile(from.constData(), target.constData()); }));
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

bool zefuRemoveTree(const QString& folder)
{
    const QFileInfoList list =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : list) {
        const QString path = entry.absoluteFilePath();
        bool ok = false;
        if (entry.isSymLink()) {
            ok = hlib_succeeded(fsw_deleteFile(zefuName(path).constData()));  // the link, never its target
        } else if (entry.isDir()) {
            ok = zefuRemoveTree(path);
        } else {
            ok = zefuRemoveFile(path);
        }
        if (!ok) {
            return false;
        }
    }
    return hlib_succeeded(fsw_removeEmptyDir(zefuName(folder).constData()));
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
};

constexpr ZefuCopyRules kZefuPlainCopy{};
constexpr ZefuCopyRules kZefuMoveCopy{true, false, true};
constexpr ZefuCopyRules kZefuRestoreCopy{true, true, true};

bool zefuCopyTree(const QString& source, const QString& destination, const ZefuCopyRules& rules);

// A folder made by the copy: its entries, then its mode when the rules keep
// modes (last, so that a read-only folder still takes its entries).
bool zefuFillNewFolder(const QString& source, const QString& folder, const ZefuCopyRules& rules)
{
    if (!zefuCopyTree(source, folder, rules)) {
        return false;
    }
    struct stat st {};
    return !rules.folderModes ||
           (zefuStat(source, &st) && hlib_succeeded(fsw_giveMode(zefuName(folder).constData(), st.st_mode & 07777)));
}

// Copies the entries of source into the existing folder destination.
bool zefuCopyTree(const QString& source, const QString& destination, const ZefuCopyRules& rules)
{
    const QFileInfoList list =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : list) {
        const QString from = entry.absoluteFilePath();
        const QString to = zefuJoin(destination, entry.fileName());
        struct stat st {};
        const bool present = zefuStat(to, &st);
        bool ok = false;
        if (entry.isSymLink()) {
            if (rules.linksAsLinks) {
                ok = (present && rules.keepExisting) || (!present && zefuCopyLink(from, to));
            } else {
                // A link is copied as the file it names; a link to a folder
                // could lead the copy round in circles.
                ok = entry.isFile() && zefuCopyFile(from, to);
            }
        } else if (entry.isDir()) {
            if (!present) {
                ok = hlib_succeeded(fsw_makeDir(zefuName(to).constData())) && zefuFillNewFolder(from, to, rules);
            } else {
                ok = S_ISDIR(st.st_mode) && zefuCopyTree(from, to, rules);
            }
        } else if (entry.isFile()) {
            ok = (present && rules.keepExisting) || zefuCopyFile(from, to);
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A new folder tree: built under a hidden name beside destination, then
// renamed into place.
bool zefuCopyNewTree(const QString& source, const QString& destination, const ZefuCopyRules& rules)
{
    const QFileInfo target(destination);
    const QString parent = target.absolutePath();
    QString staging;
    for (int attempt = 0; attempt < 16 && staging.isEmpty(); ++attempt) {
        const QString candidate =
            zefuJoin(parent, QStringLiteral(".%1.copy-%2")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const HResult made = fsw_makeDir(zefuName(candidate).constData());
        if (hlib_succeeded(made)) {
            staging = candidate;
        } else if (made != FSW_E_EXISTS) {
            return false;
        }
    }
    if (staging.isEmpty()) {
        return false;
    }
    if (zefuFillNewFolder(source, staging, rules) &&
        hlib_succeeded(fsw_moveNoReplace(zefuName(staging).constData(), zefuName(destination).constData()))) {
        return true;
    }
    (void)fsw_removeOwnTree(zefuName(staging).constData());
    return false;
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

// The move of a folder to another file system: a copy of the whole tree,
// then the removal of the source. When the removal fails part-way, what it
// took is copied back from the copy, which then goes: the source is whole
// again and nothing else remains. Should even that fail, the copy stays
// (it is then the only complete tree).
bool zefuMoveTreeAcross(const QString& source, const QString& destination)
{
    if (zefuCopiesIntoItself(source, destination) || !zefuCopyNewTree(source, destination, kZefuMoveCopy)) {
        return false;
    }
    if (zefuRemoveTree(source)) {
        return true;
    }
    const bool restored = zefuExists(source) ? zefuCopyTree(destination, source, kZefuRestoreCopy)
                                             : zefuCopyNewTree(destination, source, kZefuRestoreCopy);
    if (!restored || hlib_failed(fsw_removeOwnTree(zefuName(destination).constData()))) {
        H_LOG("[W] ZorvanEditorFileUtility::movePath - the copy of [%s] stays as [%s]\n",
              zefuName(source).constData(), zefuName(destination).constData());
    }
    return false;
}

// The move of a file or a link to another file system: a copy, then the
// deletion of the source; when that fails, the copy goes again.
bool zefuMoveEntryAcross(const QString& source, const QString& destination, const struct stat& from)
{
    bool copied = false;
    if (S_ISLNK(from.st_mode)) {
        copied = zefuCopyLink(source, destination);
    } else if (S_ISREG(from.st_mode)) {
        copied = zefuCopyFile(source, destination);
    }
    if (!copied) {
        return false;
    }
    if (zefuRemoveFile(source)) {
        return true;
    }
    if (!zefuRemoveFile(destination)) {
        H_LOG("[W] ZorvanEditorFileUtility::movePath - the copy of [%s] stays as [%s]\n",
              zefuName(source).constData(), zefuName(destination).constData());
    }
    return false;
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
    if (!from.isDir()) {
        return zefuCopyFile(source, destination);
    }
    if (zefuCopiesIntoItself(source, destination)) {
        return false;
    }
    struct stat st {};
    if (!zefuStat(destination, &st)) {
        return zefuCopyNewTree(source, destination, kZefuPlainCopy);
    }
    return S_ISDIR(st.st_mode) && zefuCopyTree(source, destination, kZefuPlainCopy);
}

bool ZorvanEditorFileUtility::removePath(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || !zefuStat(path, &st)) {
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        return hlib_succeeded(fsw_deleteFile(zefuName(path).constData()));
    }
    return S_ISDIR(st.st_mode) ? zefuRemoveTree(path) : zefuRemoveFile(path);
}

bool ZorvanEditorFileUtility::movePath(const QString& source, const QString& destination)
{
    struct stat from {};
    if (source.isEmpty() || destination.isEmpty() || !zefuStat(source, &from) || zefuExists(destination)) {
        return false;
    }
    const HResult moved = fsw_moveNoReplace(zefuName(source).constData(), zefuName(destination).constData());
    if (hlib_succeeded(moved)) {
        return true;
    }
    // Only another file system is a reason to copy.
    if (moved != FSW_E_NOT_SAME_DEVICE) {
        return false;
    }
    return S_ISDIR(from.st_mode) ? zefuMoveTreeAcross(source, destination)
                                 : zefuMoveEntryAcross(source, destination, from);
}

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
