#include "ZorvanEditorChangeSettleRules.h"

#include "ZorvanEditorChangeRecordFormat.h"
#include "ZorvanEditorFileSteps.h"

#include "fsw.h"
#include "hlib_debug.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace ZORVAN {

namespace ZecrSteps = EditorFileSteps;
namespace ZecrFormat = EditorChangeRecordFormat;
using ZecrChange = ZorvanEditorChangeRecords::Change;
using ZecrRecord = ZorvanEditorChangeRecords::Record;

namespace EditorChangeSettle {

namespace {

QString zecrShown(const QString& path) { return QDir::toNativeSeparators(path); }

// What a settle tells it does (the dialog's second line).
QString zecrComparing(const QString& path)
{
    return QStringLiteral("comparing \"%1\" with its copy").arg(zecrShown(path));
}

// Whether the files at a and b hold the same bytes (links: the same text).
enum class ZecrSame { Yes, No, Stopped };

ZecrSame zecrSameContent(const QString& a, const QString& b, const Watch& watch)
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
ZecrSame zecrHoldsAll(const QString& whole, const QString& part, const Watch& watch, int depth = 0)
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

bool zecrFinds(ZecrFound found, Look& look)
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
        if (ZecrFormat::isTree(r.change) && (!S_ISDIR(from.st_mode) || !S_ISDIR(to.st_mode))) {
            const bool destinationOff = !S_ISDIR(to.st_mode);
            const mode_t mode = destinationOff ? to.st_mode : from.st_mode;
            look.leftAlone = "[" + ZecrSteps::nameOf(destinationOff ? r.destination : r.source) +
                             (S_ISLNK(mode) ? "] is a link" : "] is no folder");
            return true;
        }
        if (zecrOneEntry(r, from, to)) {
            look.leftAlone = "[" + ZecrSteps::nameOf(r.destination) + "] and [" + ZecrSteps::nameOf(r.source) +
                             (ZecrFormat::isTree(r.change) ? "] are one folder, or one lies in the other" : "] are one file");
            return true;
        }
        return false;
    }
    case ZecrFound::SourceDiffers: {
        look.watch.doing(zecrComparing(r.source));
        const ZecrSame same = ZecrFormat::isTree(r.change) ? zecrHoldsAll(r.destination, r.source, look.watch)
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
bool zecrDo(ZecrDoes does, Look& look)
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

}  // namespace

bool settle(Look& look)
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

bool foldersThere(const ZecrRecord& r)
{
    const auto folderOf = [](const QString& path) { return QFileInfo(QFileInfo(path).path()).isDir(); };
    return folderOf(r.source) && (r.destination.isEmpty() || folderOf(r.destination));
}

}  // namespace EditorChangeSettle

void ZorvanEditorChangeRecords::setConsoleItemRemover(std::function<bool(const QString&)> remover)
{
    const std::lock_guard<std::mutex> guard(EditorChangeSettle::g_zecrRemoverLock);
    EditorChangeSettle::g_zecrRemover = std::move(remover);
}

}  // namespace ZORVAN
