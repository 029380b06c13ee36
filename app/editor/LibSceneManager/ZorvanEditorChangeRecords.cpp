#include "ZorvanEditorChangeRecords.h"

#include "ZorvanEditorFileSteps.h"

#include "fcache_AsideJournal.h"
#include "fcache_FileAccessor.h"
#include "fcache_RecordKind.h"
#include "fcache_RunRecord.h"
#include "fsw.h"
#include "fsw_path.h"
#include "hlib_debug.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace ZORVAN {

namespace ZecrSteps = EditorFileSteps;
using ZecrChange = ZorvanEditorChangeRecords::Change;
using ZecrRecord = ZorvanEditorChangeRecords::Record;

namespace {

constexpr char kZecrRecordSuffix[] = ".manager";
constexpr char kZecrRecordHeading[] = "zorvan-manager-change 1";
constexpr qint64 kZecrRecordMaxSize = 64 * 1024;

constexpr ZecrChange kZecrChanges[] = {ZecrChange::CopyFile, ZecrChange::CopyTree,   ZecrChange::MoveFile,
                                   ZecrChange::MoveTree, ZecrChange::RemoveTree, ZecrChange::MoveConsoleItem};

const char* zecrChangeName(ZecrChange change)
{
    switch (change) {
    case ZecrChange::CopyFile:
        return "copy-file";
    case ZecrChange::CopyTree:
        return "copy-tree";
    case ZecrChange::MoveFile:
        return "move-file";
    case ZecrChange::MoveTree:
        return "move-tree";
    case ZecrChange::MoveConsoleItem:
        return "move-console-item";
    case ZecrChange::RemoveTree:
        break;
    }
    return "remove-tree";
}

bool zecrIsTree(ZecrChange change)
{
    return change == ZecrChange::CopyTree || change == ZecrChange::MoveTree || change == ZecrChange::RemoveTree;
}

bool zecrIsMove(ZecrChange change)
{
    return change == ZecrChange::MoveFile || change == ZecrChange::MoveTree || change == ZecrChange::MoveConsoleItem;
}

// ---------------------------------------------------------------------------
// What a settle looks at while it runs: whether it is to stop, and what it
// does (for the dialog that tells it). Set up by the thread that waits;
// asked on the thread that settles.

class ZecrWatch {
public:
    [[nodiscard]] bool stopped() const { return stop.load(); }
    void doing(const QString& what) const
    {
        if (onDoing) {
            onDoing(what);
        }
    }

    std::atomic<bool> stop{false};
    std::function<void(const QString&)> onDoing;
};

QString zecrShown(const QString& path) { return QDir::toNativeSeparators(path); }

// What a settle tells it does (the dialog's second line).
QString zecrComparing(const QString& path)
{
    return QStringLiteral("comparing \"%1\" with its copy").arg(zecrShown(path));
}

// Whether the files at a and b hold the same bytes (links: the same text).
enum class ZecrSame { Yes, No, Stopped };

ZecrSame zecrSameContent(const QString& a, const QString& b, const ZecrWatch& watch)
{
    struct stat sa {};
    struct stat sb {};
    if (!ZecrSteps::statOf(a, &sa) || !ZecrSteps::statOf(b, &sb) || (sa.st_mode & S_IFMT) != (sb.st_mode & S_IFMT)) {
        return ZecrSame::No;
    }
    if (S_ISLNK(sa.st_mode)) {
        const auto text = [](const QString& link) {
            QByteArray target(4096, '\0');
            const ssize_t n =
                ::readlink(ZecrSteps::nameOf(link).constData(), target.data(), static_cast<size_t>(target.size()));
            target.truncate(n > 0 && n < target.size() ? static_cast<int>(n) : 0);
            return target;
        };
        const QByteArray target = text(a);
        return !target.isEmpty() && target == text(b) ? ZecrSame::Yes : ZecrSame::No;
    }
    if (!S_ISREG(sa.st_mode) || sa.st_size != sb.st_size) {
        return ZecrSame::No;
    }
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) {
        return ZecrSame::No;
    }
    for (;;) {
        if (watch.stopped()) {
            return ZecrSame::Stopped;
        }
        const QByteArray chunk = fa.read(1 << 16);
        if (chunk.isEmpty()) {
            return fa.atEnd() && fb.read(1).isEmpty() ? ZecrSame::Yes : ZecrSame::No;
        }
        if (fb.read(chunk.size()) != chunk) {
            return ZecrSame::No;
        }
    }
}

// Whether every entry below the folder part is one that the folder whole
// holds as well, of the same kind and with the same bytes (a folder in
// either that is a link counts as no folder).
ZecrSame zecrHoldsAll(const QString& whole, const QString& part, const ZecrWatch& watch, int depth = 0)
{
    if (depth > 256) {
        return ZecrSame::No;
    }
    const QFileInfoList list =
        QDir(part).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : list) {
        const QString there = ZecrSteps::join(whole, entry.fileName());
        const QFileInfo other(there);
        ZecrSame same = ZecrSame::No;
        if (entry.isDir() && !entry.isSymLink()) {
            if (other.isDir() && !other.isSymLink()) {
                same = zecrHoldsAll(there, entry.absoluteFilePath(), watch, depth + 1);
            }
        } else {
            watch.doing(zecrComparing(entry.absoluteFilePath()));
            same = zecrSameContent(entry.absoluteFilePath(), there, watch);
        }
        if (same != ZecrSame::Yes) {
            return same;
        }
    }
    return watch.stopped() ? ZecrSame::Stopped : ZecrSame::Yes;
}

// ---------------------------------------------------------------------------
// The settle's rules
//
// What a change of each kind leaves when a crash or a power cut stops it, by
// the order of its steps (ZorvanEditorFileUtility):
// - a copy (file or tree) makes its new entry under a name of its own (a
//   file: fsw_copyFile's temporary beside the destination; a tree: the
//   staging tree ".<name>.copy-<hex>" beside the destination), every file
//   flushed and every folder flushed after its entries, then renames it
//   into place and flushes the destination's folder: the destination's
//   name only ever leads to a whole copy;
// - a move across file systems is such a copy, then the removal of the
//   source, then the flush of the source's folder;
// - a console item's move to the PC is a file's copy, then the item's
//   removal through its list, then the flush of the bank folder;
// - the removal of a tree renames it to ".<name>.remove-<hex>" beside it
//   first (its folder flushed), then removes that.
//
// The settle looks at what stands and takes the first row of the table
// whose change is the record's and whose finding holds.

// What the settle finds.
enum class ZecrFound {
    Anything,           // (holds always: the row for what is left)
    Staging,            // the change's hidden staging tree stands, a real folder
    StagingNoFolder,    // something other than a folder stands under the staging name
    NoCopy,             // nothing stands at the destination
    NoSource,           // nothing stands at the source
    NotTwo,             // a move's source and destination are no two entries: the same one (device and
                        // inode), one inside the other, or a tree's source or destination no real folder
    SourceDiffers,      // the source holds what its copy does not (other bytes, an entry the copy lacks)
    CopyInConsoleBank,  // the destination lies in a console bank folder
};

// What the settle then does.
enum class ZecrDoes {
    DropCopyTemporaries,  // fsw_copyFile's temporaries beside the destination go (all old)
    DropStaging,          // the staging tree goes; the source was never touched (all old)
    FlushFolders,         // nothing is left to finish or take back: the change's folders are flushed
    DropCopy,             // the copy goes, the source stays (all old)
    DropSource,           // the source file goes (all new)
    DropSourceTree,       // the rest of the source tree goes (all new)
    DropSourceFromList,   // the console item leaves its bank (through its list while the manager runs; all new)
    FinishRemoval,        // the tree renamed aside goes; what cannot go takes its name back (all new or all old)
    BothStay,             // nothing is touched and the record goes: both stay, told
    LeaveAlone,           // nothing is touched and the record stays, told (and shown at the start)
};

struct ZecrRule {
    ZecrChange change;
    ZecrFound found;
    ZecrDoes does;
};

// clang-format off
constexpr ZecrRule kZecrSettleRules[] = {
    // change                      the settle finds              it does
    {ZecrChange::CopyFile,         ZecrFound::Anything,          ZecrDoes::DropCopyTemporaries},

    {ZecrChange::CopyTree,         ZecrFound::StagingNoFolder,   ZecrDoes::LeaveAlone},
    {ZecrChange::CopyTree,         ZecrFound::Staging,           ZecrDoes::DropStaging},
    {ZecrChange::CopyTree,         ZecrFound::Anything,          ZecrDoes::FlushFolders},

    {ZecrChange::MoveFile,         ZecrFound::NoCopy,            ZecrDoes::DropCopyTemporaries},
    {ZecrChange::MoveFile,         ZecrFound::NoSource,          ZecrDoes::FlushFolders},
    {ZecrChange::MoveFile,         ZecrFound::NotTwo,            ZecrDoes::LeaveAlone},
    {ZecrChange::MoveFile,         ZecrFound::SourceDiffers,     ZecrDoes::BothStay},
    {ZecrChange::MoveFile,         ZecrFound::CopyInConsoleBank, ZecrDoes::DropCopy},
    {ZecrChange::MoveFile,         ZecrFound::Anything,          ZecrDoes::DropSource},

    {ZecrChange::MoveConsoleItem,  ZecrFound::NoCopy,            ZecrDoes::DropCopyTemporaries},
    {ZecrChange::MoveConsoleItem,  ZecrFound::NoSource,          ZecrDoes::FlushFolders},
    {ZecrChange::MoveConsoleItem,  ZecrFound::NotTwo,            ZecrDoes::LeaveAlone},
    {ZecrChange::MoveConsoleItem,  ZecrFound::SourceDiffers,     ZecrDoes::BothStay},
    {ZecrChange::MoveConsoleItem,  ZecrFound::Anything,          ZecrDoes::DropSourceFromList},

    {ZecrChange::MoveTree,         ZecrFound::StagingNoFolder,   ZecrDoes::LeaveAlone},
    {ZecrChange::MoveTree,         ZecrFound::Staging,           ZecrDoes::DropStaging},
    {ZecrChange::MoveTree,         ZecrFound::NoCopy,            ZecrDoes::FlushFolders},
    {ZecrChange::MoveTree,         ZecrFound::NoSource,          ZecrDoes::FlushFolders},
    {ZecrChange::MoveTree,         ZecrFound::NotTwo,            ZecrDoes::LeaveAlone},
    {ZecrChange::MoveTree,         ZecrFound::SourceDiffers,     ZecrDoes::BothStay},
    {ZecrChange::MoveTree,         ZecrFound::Anything,          ZecrDoes::DropSourceTree},

    {ZecrChange::RemoveTree,       ZecrFound::StagingNoFolder,   ZecrDoes::LeaveAlone},
    {ZecrChange::RemoveTree,       ZecrFound::Staging,           ZecrDoes::FinishRemoval},
    {ZecrChange::RemoveTree,       ZecrFound::Anything,          ZecrDoes::FlushFolders},
};
// clang-format on

// One record's settle as it goes.
struct ZecrLook {
    const ZecrRecord& record;
    const ZecrWatch& watch;
    bool stopped = false;  // the watch stopped a comparison: nothing was done
    QByteArray leftAlone;  // why the record was left alone
};

// Whether source and destination are one entry, or one lies in the other.
bool zecrOneEntry(const ZecrRecord& r, const struct stat& from, const struct stat& to)
{
    if (from.st_dev == to.st_dev && from.st_ino == to.st_ino) {
        return true;
    }
    if (!S_ISDIR(from.st_mode) || !S_ISDIR(to.st_mode)) {
        return false;
    }
    const QString a = QFileInfo(r.source).canonicalFilePath();
    const QString b = QFileInfo(r.destination).canonicalFilePath();
    const auto inside = [](const QString& inner, const QString& outer) {
        return inner == outer || inner.startsWith(outer + QLatin1Char('/'));
    };
    return a.isEmpty() || b.isEmpty() || inside(a, b) || inside(b, a);
}

bool zecrFinds(ZecrFound found, ZecrLook& look)
{
    const ZecrRecord& r = look.record;
    struct stat st {};
    switch (found) {
    case ZecrFound::Anything:
        return true;
    case ZecrFound::Staging:
        return ZecrSteps::statOf(r.staging, &st) && S_ISDIR(st.st_mode);
    case ZecrFound::StagingNoFolder:
        if (ZecrSteps::statOf(r.staging, &st) && !S_ISDIR(st.st_mode)) {
            look.leftAlone = "[" + ZecrSteps::nameOf(r.staging) + "] is no folder";
            return true;
        }
        return false;
    case ZecrFound::NoCopy:
        return !ZecrSteps::exists(r.destination);
    case ZecrFound::NoSource:
        return !ZecrSteps::exists(r.source);
    case ZecrFound::NotTwo: {
        struct stat from {};
        struct stat to {};
        if (!ZecrSteps::statOf(r.source, &from) || !ZecrSteps::statOf(r.destination, &to)) {
            return false;
        }
        if (zecrIsTree(r.change) && (!S_ISDIR(from.st_mode) || !S_ISDIR(to.st_mode))) {
            const bool destinationOff = !S_ISDIR(to.st_mode);
            const mode_t mode = destinationOff ? to.st_mode : from.st_mode;
            look.leftAlone = "[" + ZecrSteps::nameOf(destinationOff ? r.destination : r.source) +
                             (S_ISLNK(mode) ? "] is a link" : "] is no folder");
            return true;
        }
        if (zecrOneEntry(r, from, to)) {
            look.leftAlone = "[" + ZecrSteps::nameOf(r.destination) + "] and [" + ZecrSteps::nameOf(r.source) +
                             (zecrIsTree(r.change) ? "] are one folder, or one lies in the other" : "] are one file");
            return true;
        }
        return false;
    }
    case ZecrFound::SourceDiffers: {
        look.watch.doing(zecrComparing(r.source));
        const ZecrSame same = zecrIsTree(r.change) ? zecrHoldsAll(r.destination, r.source, look.watch)
                                                   : zecrSameContent(r.source, r.destination, look.watch);
        look.stopped = same == ZecrSame::Stopped;
        return same == ZecrSame::No;
    }
    case ZecrFound::CopyInConsoleBank:
        return ZecrSteps::isInConsoleBank(r.destination);
    }
    return false;
}

// How a console item leaves its bank in a settle (setConsoleItemRemover).
std::mutex g_zecrRemoverLock;
std::function<bool(const QString&)> g_zecrRemover;

bool zecrRemoveConsoleItem(const QString& path)
{
    std::function<bool(const QString&)> remover;
    {
        const std::lock_guard<std::mutex> guard(g_zecrRemoverLock);
        remover = g_zecrRemover;
    }
    bool removed = false;
    if (!remover) {
        removed = ZecrSteps::removeFile(path);
    } else if (QCoreApplication::instance() != nullptr &&
               QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // (the lists belong to the main thread, which waits in its event
        // loop for this settle)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { removed = remover(path); }, Qt::BlockingQueuedConnection);
    } else {
        removed = remover(path);
    }
    // (a list's removal is not flushed: the bank folder is, before the
    // record goes)
    return removed && !ZecrSteps::exists(path) && ZecrSteps::flushFolderOf(path);
}

// The folders a change's names lie in, flushed: what it left there is on
// the disk.
bool zecrFlushFolders(const ZecrRecord& r)
{
    switch (r.change) {
    case ZecrChange::CopyFile:
    case ZecrChange::CopyTree:
        return ZecrSteps::flushFolderOf(r.destination);
    case ZecrChange::MoveFile:
    case ZecrChange::MoveConsoleItem:
        return ZecrSteps::flushFolderOf(r.destination) && ZecrSteps::flushFolderOf(r.source);
    case ZecrChange::MoveTree:
    case ZecrChange::RemoveTree:
        break;
    }
    return ZecrSteps::flushFolderOf(r.source);
}

// Does what the rule says; true when nothing of the change stays (the
// record may go).
bool zecrDo(ZecrDoes does, ZecrLook& look)
{
    const ZecrRecord& r = look.record;
    switch (does) {
    case ZecrDoes::DropCopyTemporaries:
        return ZecrSteps::removeCopyTemporaries(r.destination) && ZecrSteps::flushFolderOf(r.destination);
    case ZecrDoes::DropStaging:
        return hlib_succeeded(fsw_removeOwnTree(ZecrSteps::nameOf(r.staging).constData())) &&
               ZecrSteps::flushFolderOf(r.staging);
    case ZecrDoes::FlushFolders:
        return zecrFlushFolders(r);
    case ZecrDoes::DropCopy:
        // A scene moved onto a console bank: its source goes only once a
        // backup of the lists' slots written after the store names the
        // copy; a record that stands with its source there may have no such
        // backup, and a start that restores an older one sweeps the copy as
        // a file no slot names. So the source stays and the copy goes (all
        // old); a slot that names it shows an empty place.
        return ZecrSteps::removeFile(r.destination) && ZecrSteps::flushFolderOf(r.destination);
    case ZecrDoes::DropSource:
        return ZecrSteps::removeFile(r.source) && zecrFlushFolders(r);
    case ZecrDoes::DropSourceTree:
        look.watch.doing(QStringLiteral("removing \"%1\", whose copy stands whole").arg(zecrShown(r.source)));
        if (!ZecrSteps::removeTree(r.source, [&look] { return look.watch.stopped(); })) {
            look.stopped = look.watch.stopped();
            return false;
        }
        return ZecrSteps::flushFolderOf(r.source);
    case ZecrDoes::DropSourceFromList:
        return zecrRemoveConsoleItem(r.source) && ZecrSteps::flushFolderOf(r.destination);
    case ZecrDoes::FinishRemoval:
        if (!ZecrSteps::removeTree(r.staging)) {
            // What cannot go takes its name back, as after a removal that
            // failed part-way.
            return !ZecrSteps::exists(r.source) &&
                   hlib_succeeded(fsw_moveNoReplace(ZecrSteps::nameOf(r.staging).constData(),
                                                    ZecrSteps::nameOf(r.source).constData())) &&
                   ZecrSteps::flushFolderOf(r.source);
        }
        return ZecrSteps::flushFolderOf(r.source);
    case ZecrDoes::BothStay:
        if (r.change == ZecrChange::MoveTree) {
            H_LOG("[E] ZorvanEditorFileUtility - [%s] holds what its copy [%s] does not: both stay\n",
                  ZecrSteps::nameOf(r.source).constData(), ZecrSteps::nameOf(r.destination).constData());
        } else {
            H_LOG("[E] ZorvanEditorFileUtility - [%s] differs from its copy [%s]: both stay\n",
                  ZecrSteps::nameOf(r.source).constData(), ZecrSteps::nameOf(r.destination).constData());
        }
        return true;
    case ZecrDoes::LeaveAlone:
        return false;
    }
    return false;
}

// Settles the record r (see the table): true when nothing of it stays.
bool zecrSettle(ZecrLook& look)
{
    for (const ZecrRule& rule : kZecrSettleRules) {
        if (rule.change != look.record.change) {
            continue;
        }
        const bool found = zecrFinds(rule.found, look);
        if (look.stopped) {
            return false;
        }
        if (found) {
            return zecrDo(rule.does, look);
        }
    }
    return false;
}

// Whether the folders a record acts in are there (a drive away: it waits).
bool zecrFoldersThere(const ZecrRecord& r)
{
    const auto folderOf = [](const QString& path) { return QFileInfo(QFileInfo(path).path()).isDir(); };
    return folderOf(r.source) && (r.destination.isEmpty() || folderOf(r.destination));
}

bool zecrReadRecord(const std::string& path, ZecrRecord* record)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_size > kZecrRecordMaxSize) {
        return false;
    }
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    return file.open(QIODevice::ReadOnly) && record->fromText(file.read(kZecrRecordMaxSize + 1));
}

// ---------------------------------------------------------------------------
// The looks of this session: what came of each record when last looked at,
// so that a change settles before it begins only what needs it, and each
// record is told once.

// A record file's identity: a record written anew (always under a new
// inode, by its rename) is another record.
struct ZecrFileId {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modified = 0;
    bool operator==(const ZecrFileId& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified == o.modified;
    }
};

ZecrFileId zecrFileIdOf(const std::string& path)
{
    struct stat st {};
    ZecrFileId id;
    if (::lstat(path.c_str(), &st) == 0) {
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return id;
}

struct ZecrLooked {
    FILECACHE::RunTaken taken = FILECACHE::RunTaken::Gone;
    ZecrFileId id;
};

std::mutex g_zecrLooksLock;
std::map<std::string, ZecrLooked> g_zecrLooks;
// The records told of as waiting or staying (each told once in a session).
std::vector<std::string> g_zecrTold;
// A settle runs (a change that the settle itself makes asks for none).
std::atomic<int> g_zecrSettling{0};

bool zecrTellOnce(const std::string& path)
{
    const std::lock_guard<std::mutex> guard(g_zecrLooksLock);
    if (std::find(g_zecrTold.begin(), g_zecrTold.end(), path) != g_zecrTold.end()) {
        return false;
    }
    g_zecrTold.push_back(path);
    return true;
}

// What one settle of a record came to.
struct ZecrTaken {
    FILECACHE::RunTaken taken = FILECACHE::RunTaken::Gone;
    QByteArray what;  // the record's change, described
    bool stopped = false;
};

// Settles the record at path in folder (the record folder), tells what came
// of it, and notes the look.
ZecrTaken zecrSettleRecord(const std::string& folder, const std::string& path, const ZecrWatch& watch)
{
    ZecrTaken out;
    std::string id;
    if (!FILECACHE::isRunRecordName(fsw_leafOf(path), kZecrRecordSuffix, &id)) {
        out.taken = FILECACHE::RunTaken::NotThisLook;
        return out;
    }
    ZecrRecord record;
    ZecrLook look{record, watch, false, QByteArray()};
    FILECACHE::RunTakeUpSteps steps;
    steps.read = [&] { return zecrReadRecord(path, &record); };
    steps.folderIsThere = [&] { return zecrFoldersThere(record); };
    steps.settle = [&] { return zecrSettle(look) && hlib_succeeded(fsw_deleteFile(path.c_str())); };
    out.taken = FILECACHE::takeUpRun(folder, id, path, steps, false);
    out.what = record.describe();
    out.stopped = look.stopped;
    switch (out.taken) {
    case FILECACHE::RunTaken::Settled:
        H_LOG("[W] ZorvanEditorFileUtility::settleCutShortChanges - the %s cut short is settled\n",
              out.what.constData());
        break;
    case FILECACHE::RunTaken::Gone:
    case FILECACHE::RunTaken::NotThisLook:
    case FILECACHE::RunTaken::Live:
    case FILECACHE::RunTaken::LiveUnread:
        break;
    case FILECACHE::RunTaken::Unreadable:
        if (zecrTellOnce(path)) {
            H_LOG("[E] ZorvanEditorFileUtility::settleCutShortChanges - the record [%s] cannot be read; it stays\n",
                  path.c_str());
        }
        break;
    case FILECACHE::RunTaken::Away:
    case FILECACHE::RunTaken::NewlyAway:
        if (zecrTellOnce(path)) {
            H_LOG("[W] ZorvanEditorFileUtility::settleCutShortChanges - the %s cut short waits for its folder\n",
                  out.what.constData());
        }
        break;
    case FILECACHE::RunTaken::Failed:
        if (out.stopped) {
            H_LOG("[W] ZorvanEditorFileUtility::settleCutShortChanges - the settle of the %s cut short is put "
                  "off: it is settled before the manager's next change or at the next start\n",
                  out.what.constData());
        } else if (zecrTellOnce(path)) {
            if (!look.leftAlone.isEmpty()) {
                H_LOG("[E] ZorvanEditorFileUtility::settleCutShortChanges - the %s cut short is left alone: %s; "
                      "it stays\n",
                      out.what.constData(), look.leftAlone.constData());
            } else {
                H_LOG("[E] ZorvanEditorFileUtility::settleCutShortChanges - the %s cut short cannot be settled; "
                      "it stays\n",
                      out.what.constData());
            }
        }
        break;
    }
    const std::lock_guard<std::mutex> guard(g_zecrLooksLock);
    if (out.taken == FILECACHE::RunTaken::Settled || out.taken == FILECACHE::RunTaken::Gone || out.stopped) {
        // (a settle put off is looked at again by the next change)
        g_zecrLooks.erase(path);
    } else {
        g_zecrLooks[path] = ZecrLooked{out.taken, zecrFileIdOf(path)};
    }
    return out;
}

// The records of the record folder: "<id>.manager", in the order of their
// names.
std::vector<std::string> zecrRecordsIn(const std::string& folder)
{
    std::vector<std::string> paths;
    const QStringList names =
        QDir(QFile::decodeName(QByteArray::fromStdString(folder)))
            .entryList({QLatin1String("*") + QLatin1String(kZecrRecordSuffix)},
                       QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const std::string leaf = QFile::encodeName(name).toStdString();
        if (FILECACHE::isRunRecordName(leaf, kZecrRecordSuffix)) {
            paths.push_back(folder + "/" + leaf);
        }
    }
    return paths;
}

// Whether a record stays that no settle of paths takes up now.
bool zecrAddOutcome(const ZecrTaken& t, ZorvanEditorChangeRecords::Outcome* out)
{
    const QString what = QString::fromUtf8(t.what);
    switch (t.taken) {
    case FILECACHE::RunTaken::Settled:
    case FILECACHE::RunTaken::Gone:
    case FILECACHE::RunTaken::NotThisLook:
    case FILECACHE::RunTaken::Live:
    case FILECACHE::RunTaken::LiveUnread:
        return false;
    case FILECACHE::RunTaken::Away:
    case FILECACHE::RunTaken::NewlyAway:
        out->waiting << what;
        break;
    case FILECACHE::RunTaken::Unreadable:
    case FILECACHE::RunTaken::Failed:
        if (t.stopped) {
            out->putOff = true;
        } else {
            out->stays << what;
        }
        break;
    }
    out->whole = false;
    return true;
}

// ---------------------------------------------------------------------------
// The wait of the Qt main thread while a settle runs on a thread of its own
// (see the class comment).

constexpr int kZecrQuietWaitMs = 500;

QString zecrDialogText(const QString& doing)
{
    const QString head = QStringLiteral("Finishing a change of your files that a crash cut short");
    if (doing.isEmpty()) {
        return head + QStringLiteral("...");
    }
    return head + QStringLiteral(":\n") + doing + QStringLiteral("...");
}

void zecrRun(ZorvanEditorChangeRecords::Wait wait, const std::function<void(const ZecrWatch&)>& work)
{
    auto* const app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ZecrWatch watch;
    ++g_zecrSettling;
    if (wait == ZorvanEditorChangeRecords::Wait::Here || app == nullptr || QThread::currentThread() != app->thread()) {
        work(watch);
        --g_zecrSettling;
        return;
    }
    QEventLoop loop;
    std::atomic<bool> done{false};
    // What the settle does, as it last told (the dialog shows it).
    std::mutex doingLock;
    QString doing;
    std::atomic<bool> posted{false};
    std::unique_ptr<QProgressDialog> dialog;
    const auto show = [&] {
        posted = false;
        QString text;
        {
            const std::lock_guard<std::mutex> guard(doingLock);
            text = doing;
        }
        if (dialog && !watch.stopped()) {
            dialog->setLabelText(zecrDialogText(text));
        }
    };
    watch.onDoing = [&](const QString& what) {
        {
            const std::lock_guard<std::mutex> guard(doingLock);
            doing = what;
        }
        // (one update waits at a time: a tree's many files coalesce)
        if (!posted.exchange(true)) {
            QMetaObject::invokeMethod(&loop, show, Qt::QueuedConnection);
        }
    };
    std::thread worker([&] {
        work(watch);
        done = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // The first half second lets no input through (it waits, and comes once
    // the settle is through), so that nothing else begins meanwhile; then the
    // dialog, modal, says what the settle does and can put it off.
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(kZecrQuietWaitMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        dialog = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Later"), 0, 0, app->activeWindow());
        dialog->setWindowTitle(QCoreApplication::applicationName());
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(std::numeric_limits<int>::max());
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        show();
        QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop, [&] {
            watch.stop = true;
            dialog->setLabelText(QStringLiteral("Stopping: the change is finished at the next start..."));
        });
        dialog->show();
        // (ends when the settle does: at its next file once put off)
        if (!done) {
            loop.exec();
        }
    }
    worker.join();
    dialog.reset();
    --g_zecrSettling;
}

// Settles the records at paths of folder; adds what came of each to out.
void zecrSettlePaths(const std::string& folder, const std::vector<std::string>& paths,
                     ZorvanEditorChangeRecords::Wait wait, ZorvanEditorChangeRecords::Outcome* out)
{
    zecrRun(wait, [&](const ZecrWatch& watch) {
        for (const std::string& path : paths) {
            if (watch.stopped()) {
                out->putOff = true;
                out->whole = false;
                continue;
            }
            (void)zecrAddOutcome(zecrSettleRecord(folder, path, watch), out);
        }
    });
}

// The kind of the manager's records (FILECACHE::RecordKind), made and
// registered at its first use (ZorvanEditorChangeRecords::recordKind).
class ZecrRecordKind final : public FILECACHE::RecordKind {
public:
    ZecrRecordKind() { FILECACHE::registerRecordKind(this); }
    ~ZecrRecordKind() override { FILECACHE::unregisterRecordKind(this); }
    ZecrRecordKind(const ZecrRecordKind&) = delete;
    ZecrRecordKind& operator=(const ZecrRecordKind&) = delete;

    const char* name() const override { return "library and scene manager change"; }
    bool owns(const std::string& recordPath) const override
    {
        const std::string folder = FILECACHE::runRecordFolder();
        return !folder.empty() && fsw_folderOf(recordPath) == folder &&
               FILECACHE::isRunRecordName(fsw_leafOf(recordPath), kZecrRecordSuffix);
    }
    FILECACHE::RecordPaths keptPaths(const std::string& recordPath) const override
    {
        FILECACHE::RecordPaths out;
        ZecrRecord record;
        out.readable = zecrReadRecord(recordPath, &record);
        if (out.readable) {
            for (const QString* path : {&record.source, &record.destination, &record.staging}) {
                if (!path->isEmpty()) {
                    out.paths.push_back(ZecrSteps::nameOf(*path).toStdString());
                }
            }
        }
        return out;
    }
    std::string lockPath(const std::string& recordPath) const override
    {
        std::string id;
        return FILECACHE::isRunRecordName(fsw_leafOf(recordPath), kZecrRecordSuffix, &id)
                   ? FILECACHE::runLockPath(fsw_folderOf(recordPath), id)
                   : std::string();
    }
    FILECACHE::RunTaken settle(const std::string& recordPath) override
    {
        ZecrWatch watch;
        ++g_zecrSettling;
        const FILECACHE::RunTaken taken = zecrSettleRecord(fsw_folderOf(recordPath), recordPath, watch).taken;
        --g_zecrSettling;
        return taken;
    }
};

}  // namespace

// ---------------------------------------------------------------------------

QByteArray ZorvanEditorChangeRecords::Record::toText() const
{
    const auto field = [](const QString& path) {
        return QByteArray::fromStdString(FILECACHE::encodeRecordPath(ZecrSteps::nameOf(path).toStdString()));
    };
    return QByteArray(kZecrRecordHeading) + "\nchange " + zecrChangeName(change) + "\nsource " + field(source) +
           "\ndestination " + field(destination) + "\nstaging " + field(staging) + "\nend\n";
}

bool ZorvanEditorChangeRecords::Record::fromText(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() != 7 || lines.at(0) != kZecrRecordHeading || lines.at(5) != "end" || !lines.at(6).isEmpty()) {
        return false;
    }
    QByteArray fields[4];
    const char* const keys[4] = {"change ", "source ", "destination ", "staging "};
    for (int i = 0; i < 4; ++i) {
        if (!lines.at(i + 1).startsWith(keys[i])) {
            return false;
        }
        fields[i] = lines.at(i + 1).mid(static_cast<int>(std::strlen(keys[i])));
    }
    bool known = false;
    for (const ZecrChange c : kZecrChanges) {
        if (fields[0] == zecrChangeName(c)) {
            change = c;
            known = true;
        }
    }
    QString* const into[3] = {&source, &destination, &staging};
    for (int i = 0; i < 3; ++i) {
        std::string path;
        if (!FILECACHE::decodeRecordPath(fields[i + 1].toStdString(), &path)) {
            return false;
        }
        *into[i] = QFile::decodeName(QByteArray::fromStdString(path));
        if (!into[i]->isEmpty() && (!into[i]->startsWith(QLatin1Char('/')) ||
                                    QDir::cleanPath(*into[i]) != *into[i] || *into[i] == QLatin1String("/"))) {
            return false;
        }
    }
    const bool removal = change == ZecrChange::RemoveTree;
    const bool tree = zecrIsTree(change);
    // A staging tree lies beside what it stands for (the destination; the
    // source for a removal), under a hidden name.
    const QString& beside = removal ? source : destination;
    return known && !source.isEmpty() && removal == destination.isEmpty() && tree == !staging.isEmpty() &&
           (!tree || (QFileInfo(staging).path() == QFileInfo(beside).path() &&
                      QFileInfo(staging).fileName().startsWith(QLatin1Char('.'))));
}

QByteArray ZorvanEditorChangeRecords::Record::describe() const
{
    return QByteArray(zecrChangeName(change)) + " of [" + ZecrSteps::nameOf(source) + "]" +
           (destination.isEmpty() ? QByteArray() : " to [" + ZecrSteps::nameOf(destination) + "]");
}

// ---------------------------------------------------------------------------

struct ZorvanEditorChangeRecords::Run::State {
    ZecrRecord record;
    std::string folder;
    std::string id;
    std::string path;
    FILECACHE::RunLock lock;

    bool write()
    {
        fsw_handle handle = FSW_NO_FILE;
        std::string made;
        const std::string stem = FILECACHE::runWritingStem(folder, id);
        if (hlib_failed(fsw_createTemporary(&handle, &made, stem.c_str(), FILECACHE::kRunWritingSuffix))) {
            return false;
        }
        const QByteArray text = record.toText();
        std::uint32_t written = 0;
        bool ok = hlib_succeeded(fsw_write(text.constData(), &written, static_cast<std::uint32_t>(text.size()),
                                           &handle)) &&
                  written == static_cast<std::uint32_t>(text.size()) && hlib_succeeded(fsw_flush(&handle));
        ok = hlib_succeeded(fsw_close(&handle)) && ok;
        const std::string to = folder + "/" + id + kZecrRecordSuffix;
        ok = ok && hlib_succeeded(path.empty() ? fsw_moveNoReplace(made.c_str(), to.c_str())
                                               : fsw_move(made.c_str(), to.c_str()));
        if (!ok) {
            (void)fsw_deleteFile(made.c_str());
            return false;
        }
        path = to;
        return hlib_succeeded(fsw_flushDir(folder.c_str()));
    }
};

ZorvanEditorChangeRecords::Run::Run() : m(std::make_unique<State>()) {}

ZorvanEditorChangeRecords::Run::~Run() { m->lock.release(false); }

bool ZorvanEditorChangeRecords::Run::begin(const Record& record)
{
    (void)recordKind();  // (registered before a record of it is written)
    m->record = record;
    m->folder = FILECACHE::runRecordFolder();
    if (m->folder.empty()) {
        return true;
    }
    struct stat st {};
    if ((::lstat(m->folder.c_str(), &st) != 0 &&
         hlib_failed(fsw_makeDir(m->folder.c_str(), FSW_TEMPORARY_DIR_MODE))) ||
        !FILECACHE::isPrivateFolder(m->folder)) {
        H_LOG("[E] ZorvanEditorFileUtility - [%s] is no private folder of this user's: the %s of [%s] keeps no "
              "record\n",
              m->folder.c_str(), zecrChangeName(record.change), ZecrSteps::nameOf(record.source).constData());
        m->folder.clear();
        return true;
    }
    for (int attempt = 0; attempt < 4 && m->id.empty(); ++attempt) {
        const std::string id = FILECACHE::makeRunId();
        if (id.empty()) {
            return false;
        }
        if (::lstat((m->folder + "/" + id + kZecrRecordSuffix).c_str(), &st) == 0) {
            continue;
        }
        if (m->lock.take(FILECACHE::runLockPath(m->folder, id)) == FILECACHE::RunLock::Outcome::Taken) {
            m->id = id;
        }
    }
    if (m->id.empty()) {
        return false;
    }
    if (!m->write()) {
        m->lock.release(true);
        m->id.clear();
        return false;
    }
    return true;
}

const ZecrRecord& ZorvanEditorChangeRecords::Run::record() const { return m->record; }

bool ZorvanEditorChangeRecords::Run::setStaging(const QString& staging)
{
    m->record.staging = staging;
    return m->path.empty() || m->write();
}

bool ZorvanEditorChangeRecords::Run::end()
{
    if (m->path.empty()) {
        m->lock.release(true);
        return true;
    }
    // A record that came back after a power cut settles to what stands,
    // except a move whose source and copy both stand: its settle would take
    // one of them, so its going reaches the disk now.
    const ZecrRecord& r = m->record;
    const bool becameCopy = zecrIsMove(r.change) && ZecrSteps::exists(r.source) && ZecrSteps::exists(r.destination);
    if (hlib_failed(fsw_deleteFile(m->path.c_str()))) {
        H_LOG("[W] ZorvanEditorFileUtility - the record [%s] stays\n", m->path.c_str());
        m->lock.release(false);
        return false;
    }
    m->path.clear();
    bool flushed = true;
    if (becameCopy && hlib_failed(fsw_flushDir(m->folder.c_str()))) {
        H_LOG("[W] ZorvanEditorFileUtility - the end of the %s may not be on the disk yet\n", r.describe().constData());
        flushed = false;
    }
    m->lock.release(true);
    return flushed;
}

ZorvanEditorChangeRecords::FileMove::FileMove() : m_run(std::make_unique<Run>()) {}

ZorvanEditorChangeRecords::FileMove::~FileMove() = default;

bool ZorvanEditorChangeRecords::FileMove::begin(const QString& source, const QString& destination)
{
    if (m_begun || source.isEmpty() || destination.isEmpty()) {
        return false;
    }
    ZecrRecord record;
    record.change = ZecrChange::MoveFile;
    record.source = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    record.destination = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    m_begun = m_run->begin(record);
    return m_begun;
}

bool ZorvanEditorChangeRecords::FileMove::end()
{
    if (!m_begun) {
        return true;
    }
    m_begun = false;
    return m_run->end();
}

// ---------------------------------------------------------------------------

ZorvanEditorChangeRecords::Outcome ZorvanEditorChangeRecords::settleAll(Wait wait)
{
    (void)recordKind();
    Outcome out;
    const std::string folder = FILECACHE::runRecordFolder();
    struct stat st {};
    if (folder.empty() || ::lstat(folder.c_str(), &st) != 0) {
        return out;
    }
    // (record versions half written were never acted on)
    FILECACHE::removeStaleRunWritings(folder);
    const std::vector<std::string> paths = zecrRecordsIn(folder);
    if (!paths.empty()) {
        zecrSettlePaths(folder, paths, wait, &out);
    }
    return out;
}

bool ZorvanEditorChangeRecords::settleBeforeChange(Wait wait)
{
    (void)recordKind();
    const std::string folder = FILECACHE::runRecordFolder();
    struct stat st {};
    if (g_zecrSettling.load() > 0 || folder.empty() || ::lstat(folder.c_str(), &st) != 0) {
        return true;
    }
    // (record versions half written were never acted on: a readdir and a
    // lock each)
    FILECACHE::removeStaleRunWritings(folder);
    // Only what needs a settle: a record no look saw as it is now, one whose
    // run went on, one whose folder is back.
    Outcome out;
    std::vector<std::string> due;
    for (const std::string& path : zecrRecordsIn(folder)) {
        ZecrLooked looked;
        bool seen = false;
        {
            const std::lock_guard<std::mutex> guard(g_zecrLooksLock);
            const auto it = g_zecrLooks.find(path);
            seen = it != g_zecrLooks.end() && it->second.id == zecrFileIdOf(path);
            if (seen) {
                looked = it->second;
            }
        }
        if (!seen) {
            due.push_back(path);
            continue;
        }
        switch (looked.taken) {
        case FILECACHE::RunTaken::Away:
        case FILECACHE::RunTaken::NewlyAway: {
            ZecrRecord record;
            if (zecrReadRecord(path, &record) && zecrFoldersThere(record)) {
                due.push_back(path);
            } else {
                out.whole = false;
            }
            break;
        }
        case FILECACHE::RunTaken::Unreadable:
        case FILECACHE::RunTaken::Failed:
            out.whole = false;
            break;
        default:
            due.push_back(path);
            break;
        }
    }
    if (!due.empty()) {
        zecrSettlePaths(folder, due, wait, &out);
    }
    return out.whole;
}

void ZorvanEditorChangeRecords::setConsoleItemRemover(std::function<bool(const QString&)> remover)
{
    const std::lock_guard<std::mutex> guard(g_zecrRemoverLock);
    g_zecrRemover = std::move(remover);
}

FILECACHE::RecordKind& ZorvanEditorChangeRecords::recordKind()
{
    // (for the life of the process: the kinds' table points at it)
    static ZecrRecordKind kind;
    return kind;
}

}  // namespace ZORVAN
