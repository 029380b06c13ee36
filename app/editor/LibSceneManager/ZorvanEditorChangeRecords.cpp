#include "ZorvanEditorChangeRecords.h"

#include "ZorvanEditorChangeRecordFormat.h"
#include "ZorvanEditorChangeSettleRules.h"
#include "ZorvanEditorFileSteps.h"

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

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace ZORVAN {

namespace ZecrSteps = EditorFileSteps;
namespace ZecrFormat = EditorChangeRecordFormat;
namespace ZecrRules = EditorChangeSettle;
using ZecrChange = ZorvanEditorChangeRecords::Change;
using ZecrRecord = ZorvanEditorChangeRecords::Record;

namespace {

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
ZecrTaken zecrSettleRecord(const std::string& folder, const std::string& path, const ZecrRules::Watch& watch)
{
    ZecrTaken out;
    std::string id;
    if (!FILECACHE::isRunRecordName(fsw_leafOf(path), ZecrFormat::kRecordSuffix, &id)) {
        out.taken = FILECACHE::RunTaken::NotThisLook;
        return out;
    }
    ZecrRecord record;
    ZecrRules::Look look{record, watch, false, QByteArray()};
    FILECACHE::RunTakeUpSteps steps;
    steps.read = [&] { return ZecrFormat::readRecord(path, &record); };
    steps.folderIsThere = [&] { return ZecrRules::foldersThere(record); };
    steps.settle = [&] { return ZecrRules::settle(look) && hlib_succeeded(fsw_deleteFile(path.c_str())); };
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
            .entryList({QLatin1String("*") + QLatin1String(ZecrFormat::kRecordSuffix)},
                       QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const std::string leaf = QFile::encodeName(name).toStdString();
        if (FILECACHE::isRunRecordName(leaf, ZecrFormat::kRecordSuffix)) {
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

void zecrRun(ZorvanEditorChangeRecords::Wait wait, const std::function<void(const ZecrRules::Watch&)>& work)
{
    auto* const app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ZecrRules::Watch watch;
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
    zecrRun(wait, [&](const ZecrRules::Watch& watch) {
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
               FILECACHE::isRunRecordName(fsw_leafOf(recordPath), ZecrFormat::kRecordSuffix);
    }
    FILECACHE::RecordPaths keptPaths(const std::string& recordPath) const override
    {
        FILECACHE::RecordPaths out;
        ZecrRecord record;
        out.readable = ZecrFormat::readRecord(recordPath, &record);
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
        return FILECACHE::isRunRecordName(fsw_leafOf(recordPath), ZecrFormat::kRecordSuffix, &id)
                   ? FILECACHE::runLockPath(fsw_folderOf(recordPath), id)
                   : std::string();
    }
    FILECACHE::RunTaken settle(const std::string& recordPath) override
    {
        ZecrRules::Watch watch;
        ++g_zecrSettling;
        const FILECACHE::RunTaken taken = zecrSettleRecord(fsw_folderOf(recordPath), recordPath, watch).taken;
        --g_zecrSettling;
        return taken;
    }
};

}  // namespace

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
        const std::string to = folder + "/" + id + ZecrFormat::kRecordSuffix;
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
              m->folder.c_str(), ZecrFormat::changeName(record.change), ZecrSteps::nameOf(record.source).constData());
        m->folder.clear();
        return true;
    }
    for (int attempt = 0; attempt < 4 && m->id.empty(); ++attempt) {
        const std::string id = FILECACHE::makeRunId();
        if (id.empty()) {
            return false;
        }
        if (::lstat((m->folder + "/" + id + ZecrFormat::kRecordSuffix).c_str(), &st) == 0) {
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
    const bool becameCopy = ZecrFormat::isMove(r.change) && ZecrSteps::exists(r.source) && ZecrSteps::exists(r.destination);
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
            if (ZecrFormat::readRecord(path, &record) && ZecrRules::foldersThere(record)) {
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

FILECACHE::RecordKind& ZorvanEditorChangeRecords::recordKind()
{
    // (for the life of the process: the kinds' table points at it)
    static ZecrRecordKind kind;
    return kind;
}

}  // namespace ZORVAN
