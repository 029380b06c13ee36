#include "ZorvanEditorAbstractFileModel.h"

#include "ZorvanEditorItemDelegates.h"
#include "ZorvanEditorFileManagerMimeData.h"
#include "ZorvanEditorFileUtility.h"
#include "ZorvanEditorSortFilterModel.h"

#include "ZorvanProductInfo.h"
#include "fcache_MBDFAbstractBlock.h"
#include "fsw.h"
#include "fsw_failure.h"
#include "hlib_variant.h"
#include "os_support.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace ZORVAN {

namespace {

QFontMetrics* g_zafmColumnMetrics = nullptr;

void zafmDropColumnMetrics()
{
    delete g_zafmColumnMetrics;
    g_zafmColumnMetrics = nullptr;
}

// path made absolute and clean, its existing part with links resolved: the
// canonical form of its longest existing folder followed by the rest as
// written.
QString zafmResolved(const QString& path)
{
    QString rest;
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        if (info.fileName().isEmpty()) {
            return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        }
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + QLatin1Char('/') + rest;
        existing = info.absolutePath();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return rest.isEmpty() ? canonical : QDir(canonical).filePath(rest);
}

// The row a drop names: row, else (a bare view's drop onto a row) the
// parent's row; -1 for none.
int zafmTargetRow(int row, const QModelIndex& parent, const QAbstractItemModel* model)
{
    if (row >= 0) {
        return row;
    }
    return parent.isValid() && parent.model() == model ? parent.row() : -1;
}

// The action a drop carries out, or none.
enum class ZafmAction { Refused, Copy, Move };

struct ZafmDrop {
    const ZorvanEditorFileManagerMimeData* payload = nullptr;
    QString target;  // the target folder, clean and absolute
    ZafmAction action = ZafmAction::Refused;
};

// Makes the calling thread give way to the process's other threads when
// both want the processor: its nice value (this thread's alone) goes
// kZafmReadingNice steps up, to 19 at most. The header reading only fills
// cells in; where the processors are busy it must not take the time the Qt
// main thread needs to open, draw and answer (the system shares a
// session's processor time among its threads by weight: a reading thread
// of the main thread's weight halves the main thread's share, ten steps
// down it takes a tenth), and it still reads on (a thread at the idle
// policy would wait for as long as the machine stays busy). Where a
// processor is free it reads as fast as before. Nothing changes where the
// system refuses.
constexpr int kZafmReadingNice = 10;
std::atomic<int> g_zafmReadingNice{kZafmReadingNice};

void zafmYieldToOtherThreads()
{
    (void)os_lowerThreadPriority(g_zafmReadingNice.load());
}

// The event that tells a model a batch of headers waits for it.
QEvent::Type zafmBatchEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The event that tells a model the folder watch's listing is done.
QEvent::Type zafmRelistEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The prefix of the rows of a listing of folder: the folder made absolute
// and clean, with its "/".
QString zafmListingPrefix(const QString& folder);

// The file at path as it is now, for a header read now (its size and
// modification time as the system keeps them: no conversion to local
// time, which looks at the zone file at every call); none (-1) when it
// cannot be looked at.
ZorvanEditorAbstractFileModel::FileStamp zafmStampOf(const QString& path)
{
    ZorvanEditorAbstractFileModel::FileStamp stamp;
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (!name.isEmpty() && ::stat(name.constData(), &st) == 0) {
        stamp.size = static_cast<qint64>(st.st_size);
        stamp.modifiedMs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    }
    return stamp;
}

// Whether name's suffix (after its last ".") is suffix, a lower-case
// text, once lowered (QFileInfo::suffix().toLower()).
bool zafmHasSuffix(const QString& name, const QString& suffix)
{
    if (suffix.isEmpty()) {
        return false;
    }
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return false;
    }
    const QStringRef tail = name.midRef(dot + 1);
    // Lowering never makes a text shorter: a longer tail never becomes it.
    return tail.size() <= suffix.size() && tail.toString().toLower() == suffix;
}

}  // namespace

// The reading thread of a model's headers and what it shares with the Qt
// main thread. The main thread hands it a listing's rows (start: the
// listing's folder and the rows' names, each with whether its item file's
// header is to be read; every row is looked at for whether it may be
// written), rows the folder watch added (add: read after the rest), takes
// what was read (take) and drops the rest (stop); it also lists the folder
// for the watch (relist: before the next header, the answer taken with
// takeRelist on an event of its own, made on the main thread as the
// batches' are); the
// thread, ten nice steps below the main thread (zafmYieldToOtherThreads),
// sorts a listing's rows by name (case aside: the order the pane shows
// first), reads one after the other with the model's reader, and posts a
// batch event to the model when kBatchFiles were read since the last one,
// when kBatchMs have passed since the first of them was read, or when the
// listing is through; the next event is posted only once the model has
// taken the batch. Each batch event is made on the main thread (at the
// start, then when a batch is taken) and only handed to Qt's queue by the
// reading thread: the main thread alone writes the event it later reads.
// The thread waits, costing nothing, while there is
// nothing to read; it ends with this object, whose destructor (on the main
// thread, while the model still is a QObject) waits for the read under way.
// Everything below the lock is shared; the rest is fixed at construction.
class ZorvanEditorAbstractFileModel::HeaderReading {
public:
    static constexpr std::size_t kBatchFiles = 64;
    static constexpr auto kBatchMs = std::chrono::milliseconds(25);

    // A row to look at: whether it may be written, and with header set
    // its item file's header and stamp.
    struct Job {
        int row;
        std::uint32_t serial;
        QString name;
        bool header;
    };
    struct Read {
        int row;
        std::uint32_t serial;
        QString name;
        bool header;
        bool writable;
        ItemHeader itemHeader;
        FileStamp stamp;
    };
    // A row as a listing for the folder watch compares it: its name, its
    // kind and, for an item file whose header is in, the stamp it was read
    // at (size -1: not compared).
    struct Known {
        QString name;
        bool folder;
        FileStamp stamp;
    };
    // The folder watch's listing: what the Qt main thread asks (the rows
    // as they were, known, and the generation they had) and, once the
    // thread has listed the folder, the differences.
    struct Relist {
        std::uint64_t generation = 0;
        QString folder;  // the folder listed
        QString prefix;  // the rows' folder with its "/"
        QStringList nameFilters;
        std::vector<Known> known;
        std::vector<int> removed;  // rows of known whose entry went, ascending
        std::vector<int> changed;  // rows of known whose item file changed, ascending
        QVector<ZorvanEditorFileUtility::ListedEntry> added;  // entries known lacks, in the folder's order
    };

    HeaderReading(HeaderReader reader, QObject* receiver)
        : m_reader(reader),
          m_receiver(receiver),
          m_event(std::make_unique<QEvent>(zafmBatchEvent())),
          m_relistEvent(std::make_unique<QEvent>(zafmRelistEvent()))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~HeaderReading()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_end = true;
            ++m_generation;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    HeaderReading(const HeaderReading&) = delete;
    HeaderReading& operator=(const HeaderReading&) = delete;

    // A new listing's files, each named within prefix (a folder with its
    // "/"): what waited and what was read and not taken yet go.
    void start(const QString& prefix, std::vector<Job> jobs)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            ++m_generation;
            m_prefix = prefix;
            m_jobs = std::move(jobs);
            m_next = 0;
            m_unsorted = true;
            m_read.clear();
        }
        m_wake.notify_all();
    }
    // Rows added to the listing: read after those still waiting.
    void add(std::vector<Job> jobs)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_next >= m_jobs.size()) {
                m_jobs.clear();
                m_next = 0;
            }
            m_jobs.insert(m_jobs.end(), std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
        }
        m_wake.notify_all();
    }
    // Lists the folder for the watch before the next header is read; the
    // model is told by an event (one listing at a time: the model asks the
    // next only once it has taken this one).
    void relist(std::unique_ptr<Relist> request)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_relistAsked = std::move(request);
            if (m_relistEvent == nullptr) {
                m_relistEvent = std::make_unique<QEvent>(zafmRelistEvent());
            }
        }
        m_wake.notify_all();
    }
    // The listing done, or null.
    std::unique_ptr<Relist> takeRelist()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::move(m_relistDone);
    }
    void stop()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_generation;
        m_jobs.clear();
        m_next = 0;
        m_unsorted = false;
        m_read.clear();
    }
    // The headers read since the last take, of the current listing.
    std::vector<Read> take()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_posted = false;
        if (m_event == nullptr) {
            m_event = std::make_unique<QEvent>(zafmBatchEvent());
        }
        return std::exchange(m_read, std::vector<Read>());
    }
    bool busy() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_busy || m_unsorted || m_next < m_jobs.size() || m_relistAsked != nullptr;
    }

private:
    // The folder's entries compared with the rows of request (any thread:
    // it touches nothing else).
    static void compare(Relist& request)
    {
        const QVector<ZorvanEditorFileUtility::ListedEntry> listed =
            ZorvanEditorFileUtility::listFolder(request.folder, request.nameFilters);
        const int rows = static_cast<int>(request.known.size());
        QHash<QString, int> rowOf;
        rowOf.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            rowOf.insert(request.known[static_cast<std::size_t>(row)].name, row);
        }
        std::vector<char> seen(request.known.size(), 0);
        for (const ZorvanEditorFileUtility::ListedEntry& item : listed) {
            const auto at = rowOf.constFind(item.name);
            if (at != rowOf.constEnd() && seen[static_cast<std::size_t>(*at)] == 0 &&
                request.known[static_cast<std::size_t>(*at)].folder == item.folder) {
                seen[static_cast<std::size_t>(*at)] = 1;
                const Known& known = request.known[static_cast<std::size_t>(*at)];
                if (known.stamp.size >= 0 && !(zafmStampOf(request.prefix + item.name) == known.stamp)) {
                    request.changed.push_back(*at);
                }
                continue;
            }
            // New, or of another kind than the row of its name (that row
            // goes).
            request.added.push_back(item);
        }
        for (int row = 0; row < rows; ++row) {
            if (seen[static_cast<std::size_t>(row)] == 0) {
                request.removed.push_back(row);
            }
        }
        std::sort(request.changed.begin(), request.changed.end());
    }

    void run()
    {
        zafmYieldToOtherThreads();
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] {
                return m_end || m_relistAsked != nullptr || m_unsorted || m_next < m_jobs.size();
            });
            if (m_end) {
                return;
            }
            if (m_relistAsked != nullptr) {
                std::unique_ptr<Relist> request = std::move(m_relistAsked);
                m_busy = true;
                lock.unlock();
                compare(*request);
                lock.lock();
                m_busy = false;
                m_relistDone = std::move(request);
                if (m_relistEvent != nullptr) {
                    // The receiver lives until this thread has ended.
                    QCoreApplication::postEvent(m_receiver, m_relistEvent.release());
                }
                continue;
            }
            const std::uint64_t generation = m_generation;
            if (m_unsorted) {
                std::vector<Job> jobs = std::move(m_jobs);
                m_jobs.clear();
                m_unsorted = false;
                m_busy = true;
                lock.unlock();
                std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
                    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
                });
                lock.lock();
                m_busy = false;
                if (generation == m_generation) {
                    // Rows added meanwhile follow the sorted ones.
                    jobs.insert(jobs.end(), std::make_move_iterator(m_jobs.begin()),
                                std::make_move_iterator(m_jobs.end()));
                    m_jobs = std::move(jobs);
                    m_next = 0;
                }
                continue;
            }
            const Job job = m_jobs[m_next++];
            const QString prefix = m_prefix;
            m_busy = true;
            lock.unlock();
            Read read{job.row, job.serial, job.name, job.header, false, ItemHeader(), FileStamp()};
            {
                const QFileInfo file(prefix + job.name);
                read.writable = file.isWritable();
                if (job.header && m_reader != nullptr) {
                    read.stamp = zafmStampOf(prefix + job.name);
                    read.itemHeader = m_reader(file);
                }
            }
            const auto now = std::chrono::steady_clock::now();
            lock.lock();
            m_busy = false;
            if (generation != m_generation) {
                continue;  // a new listing, or the reading stopped
            }
            if (m_read.empty()) {
                m_batchSince = now;
            }
            m_read.push_back(std::move(read));
            const bool last = m_next >= m_jobs.size();
            if (last) {
                m_jobs.clear();
                m_next = 0;
            }
            if (!m_posted && m_event != nullptr &&
                (last || m_read.size() >= kBatchFiles || now - m_batchSince >= kBatchMs)) {
                m_posted = true;
                // The receiver lives until this thread has ended.
                QCoreApplication::postEvent(m_receiver, m_event.release());
            }
        }
    }

    const HeaderReader m_reader;
    QObject* const m_receiver;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    QString m_prefix;               // the folder of m_jobs' names, with its "/"
    std::vector<Job> m_jobs;
    std::size_t m_next = 0;         // the next job to read
    bool m_unsorted = false;        // m_jobs came with start and are not sorted yet
    std::vector<Read> m_read;       // read, not taken yet
    std::chrono::steady_clock::time_point m_batchSince;  // the first of m_read was read
    std::uint64_t m_generation = 0;  // counts starts and stops: a read of an older one is dropped
    bool m_posted = false;          // a batch event is on its way
    std::unique_ptr<QEvent> m_event;  // the next batch event (made on the main thread); null while one is posted
    std::unique_ptr<Relist> m_relistAsked;  // the folder watch's listing to make
    std::unique_ptr<Relist> m_relistDone;   // made, not taken yet
    std::unique_ptr<QEvent> m_relistEvent;  // made on the main thread; null while posted
    bool m_busy = false;            // the thread reads, sorts or lists outside the lock
    bool m_end = false;
    std::thread m_thread;           // started last, joined by the destructor
};

void ZorvanEditorAbstractFileModel::setReadingPriorityDrop(int steps)
{
    g_zafmReadingNice.store(steps);
}

ZorvanEditorAbstractFileModel::ZorvanEditorAbstractFileModel(QObject* parent)
    : QAbstractTableModel(parent), m_currentPath(documentsFolder()), m_iconProvider(new QFileIconProvider)
{
}

ZorvanEditorAbstractFileModel::~ZorvanEditorAbstractFileModel()
{
    // The reading thread ends before anything of the model goes.
    m_reading.reset();
}

int ZorvanEditorAbstractFileModel::rowCount(const QModelIndex&) const { return m_entries.size(); }

int ZorvanEditorAbstractFileModel::columnCount(const QModelIndex&) const { return m_headerTexts.size(); }

QVariant ZorvanEditorAbstractFileModel::data(const QModelIndex&, int) const { return QVariant(); }

QVariant ZorvanEditorAbstractFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return m_headerTexts.at(section);
    }
    // A header cut in a narrow table tells its whole text.
    if (role == Qt::ToolTipRole && !m_headerTexts.at(section).isEmpty()) {
        return m_headerTexts.at(section);
    }
    if (role == Qt::BackgroundRole && section == m_protectColumn) {
        // Loaded once: the header asks at every measure and paint.
        return ZorvanEditorItemDelegate::picture(QStringLiteral(":/Service/Scene/scn_title_lock"));
    }
    return QVariant();
}

Qt::ItemFlags ZorvanEditorAbstractFileModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return QAbstractTableModel::flags(index);
}

QStringList ZorvanEditorAbstractFileModel::mimeTypes() const { return QStringList(); }

Qt::DropActions ZorvanEditorAbstractFileModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions ZorvanEditorAbstractFileModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

QMimeData* ZorvanEditorAbstractFileModel::mimeData(const QModelIndexList& indexes) const
{
    QList<FileManagerDragItem> items;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.model() != this || index.column() != m_dragColumn) {
            continue;
        }
        const QString path = data(index, kFilePathRole).toString();
        const QString name = QFileInfo(path).fileName();
        if (path.isEmpty() || name.isEmpty()) {
            continue;  // a drive root is not dragged
        }
        FileManagerDragItem item;
        item.path = path;
        item.name = name;
        item.isProtected = false;
        items << item;
    }
    if (items.isEmpty()) {
        return nullptr;
    }
    auto* payload = new (std::nothrow) ZorvanEditorFileManagerMimeData;
    if (payload != nullptr) {
        (void)payload->setItems(ZorvanEditorFileManagerMimeData::kKindPC, items);
    }
    return payload;
}

namespace {

// The target folder and the action of a drop onto model (see
// canDropMimeData); targetFolder: the path of the target row when the
// listing found it a folder, else empty.
ZafmDrop zafmPlanDrop(const QMimeData* data, Qt::DropAction action, const QString& shown,
                      const QString& targetFolder)
{
    ZafmDrop drop;
    drop.payload = qobject_cast<const ZorvanEditorFileManagerMimeData*>(data);
    if (drop.payload == nullptr) {
        return drop;
    }
    const bool onFolder = !targetFolder.isEmpty();
    const QString folder = onFolder ? targetFolder : shown;
    if (folder.isEmpty()) {
        return drop;
    }
    drop.target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const bool fromPC = drop.payload->kind == ZorvanEditorFileManagerMimeData::kKindPC;
    switch (action) {
    case Qt::CopyAction:
        drop.action = ZafmAction::Copy;
        break;
    case Qt::MoveAction:
        drop.action = !fromPC || onFolder ? ZafmAction::Move : ZafmAction::Refused;
        break;
    case Qt::LinkAction:
        drop.action = fromPC ? (onFolder ? ZafmAction::Move : ZafmAction::Refused) : ZafmAction::Copy;
        break;
    default:
        drop.action = ZafmAction::Refused;
        break;
    }
    return drop;
}

QString zafmClean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

QString zafmListingPrefix(const QString& folder)
{
    QString prefix = zafmClean(folder);
    if (!prefix.endsWith(QLatin1Char('/'))) {
        prefix += QLatin1Char('/');
    }
    return prefix;
}

bool zafmEntryExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

bool ZorvanEditorAbstractFileModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                                    const QModelIndex& parent) const
{
    const FileEntry* targetEntry = entryAt(zafmTargetRow(row, parent, this));
    const ZafmDrop drop =
        zafmPlanDrop(data, action, m_currentPath,
                     targetEntry != nullptr && targetEntry->folder ? pathOf(*targetEntry) : QString());
    if (drop.action == ZafmAction::Refused) {
        return false;
    }
    const bool fromPC = drop.payload->kind == ZorvanEditorFileManagerMimeData::kKindPC;
    bool acceptable = false;
    for (const FileManagerDragItem& item : drop.payload->items()) {
        if (item.isProtected && drop.action == ZafmAction::Move) {
            return false;
        }
        if (item.path.isEmpty() || !zafmEntryExists(item.path)) {
            continue;
        }
        if (fromPC && zafmClean(item.path) == drop.target) {
            return false;
        }
        acceptable = true;
    }
    return acceptable;
}

bool ZorvanEditorAbstractFileModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                                 const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent)) {
        return false;
    }
    const FileEntry* targetEntry = entryAt(zafmTargetRow(row, parent, this));
    const ZafmDrop drop =
        zafmPlanDrop(data, action, m_currentPath,
                     targetEntry != nullptr && targetEntry->folder ? pathOf(*targetEntry) : QString());
    const bool move = drop.action == ZafmAction::Move;
    const bool fromPC = drop.payload->kind == ZorvanEditorFileManagerMimeData::kKindPC;
    QStringList created;
    bool failed = false;
    for (const FileManagerDragItem& item : drop.payload->items()) {
        if (item.path.isEmpty()) {
            continue;
        }
        const QFileInfo source(item.path);
        if (!zafmEntryExists(item.path)) {
            continue;  // gone since the drag began: nothing to do
        }
        // The name comes with the payload: a plain name only, so that
        // nothing lands outside the target folder.
        QString name = item.name;
        if (!ZorvanEditorFileUtility::isPlainName(name)) {
            failed = true;
            continue;
        }
        if (move && source.isDir() && QDir(drop.target).filePath(name) == zafmClean(item.path)) {
            return false;  // a folder onto its own place: the drop ends here
        }
        if (!ZorvanEditorFileUtility::makeUniqueFileName(drop.target, name)) {
            failed = true;
            continue;
        }
        const QString destination = QDir(drop.target).filePath(name);
        bool done = false;
        fsw_clearLastFailure();
        if (move && !fromPC) {
            // A console item leaves its bank through its list, so that its
            // entry goes with it (the list refuses while the folders are
            // being synchronised), as one change kept in a record: copied
            // first, the copy taken back when the item stays.
            done = ZorvanEditorFileUtility::moveOutOfConsoleBank(item.path, destination,
                                                                &ZorvanEditorSortFilterModel::removeMovedSource);
        } else {
            done = move ? ZorvanEditorFileUtility::movePath(item.path, destination)
                        : ZorvanEditorFileUtility::copyPathRecursively(item.path, destination);
        }
        if (done) {
            created << destination;
        } else {
            FSW_LOG_FAILURE("ZorvanEditorAbstractFileModel::dropMimeData", move ? "cannot move to" : "cannot copy to",
                            QFile::encodeName(destination).constData(), 0x80000000u);
            failed = true;
        }
    }
    Q_EMIT droppedFile(created);
    return !failed;
}

int ZorvanEditorAbstractFileModel::toggleProtect(const QModelIndex&) { return 0; }

bool ZorvanEditorAbstractFileModel::refresh() { return loadEntries(m_currentPath.isEmpty()); }

bool ZorvanEditorAbstractFileModel::loadEntries(bool) { return true; }

bool ZorvanEditorAbstractFileModel::isProtected(const QModelIndex&) const { return false; }

bool ZorvanEditorAbstractFileModel::setCurrentPath(const QString& path)
{
    if (!m_currentPath.isEmpty() && !path.isEmpty() && !QFileInfo(path).isDir()) {
        return false;
    }
    if (!path.isEmpty() && isInDataDirectory(path)) {
        return false;
    }
    m_currentPath = path.isEmpty() ? QString() : QDir::toNativeSeparators(zafmClean(path));
    (void)startWatching(true);
    return true;
}

bool ZorvanEditorAbstractFileModel::adjustPath(QString& path) const
{
    if (path.isEmpty()) {
        return false;
    }
    const QChar separator = QDir::separator();
    QStringList parts = QDir::toNativeSeparators(path).split(separator);
    bool dropped = false;
    while (!parts.isEmpty()) {
        const QString candidate = parts.size() == 1 ? parts.first() + separator : parts.join(separator);
        if (QFileInfo(candidate).isDir() && !isInDataDirectory(candidate)) {
            path = candidate;
            return dropped;
        }
        parts.removeLast();
        dropped = true;
    }
    path = documentsFolder();
    return true;
}

bool ZorvanEditorAbstractFileModel::cdUp()
{
    if (m_currentPath.isEmpty()) {
        return false;
    }
    if (QDir(m_currentPath).isRoot()) {
        return refresh();
    }
    return setCurrentPath(QFileInfo(m_currentPath).absolutePath());
}

bool ZorvanEditorAbstractFileModel::startWatching(bool notify)
{
    (void)stopWatching();
    if (!m_currentPath.isEmpty()) {
        if (m_watcher == nullptr) {
            m_watcher = new (std::nothrow) QFileSystemWatcher(this);
            if (m_watcher == nullptr) {
                return false;
            }
            connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
                    &ZorvanEditorAbstractFileModel::onDirectoryUpdated);
        }
        // A folder that is gone is not watched; its listing is empty.
        (void)m_watcher->addPath(m_currentPath);
        m_watchedPath = m_currentPath;
    }
    if (notify) {
        Q_EMIT tableDataChanged();
    }
    return true;
}

bool ZorvanEditorAbstractFileModel::stopWatching()
{
    if (m_watchedPath.isEmpty()) {
        return false;
    }
    m_watchedPath.clear();
    cancelRelist();
    // The watcher stays: deleting it closes its kernel queue, and that close
    // waits until the kernel has let go of every watch the queue ever held
    // (milliseconds, on the GUI thread, at every page switch). Removing the
    // path does not wait; a notice of the old path still on its way is
    // dropped by onDirectoryUpdated.
    const QStringList watched = m_watcher->directories();
    if (!watched.isEmpty()) {
        (void)m_watcher->removePaths(watched);
    }
    return true;
}

void ZorvanEditorAbstractFileModel::onDirectoryUpdated(const QString& path)
{
    // Only the folder watched now: nothing while the watch is stopped (the
    // next startWatching reloads what changed meanwhile, when asked to).
    if (m_watchedPath.isEmpty() || path != m_watchedPath) {
        return;
    }
    m_relistWanted = true;
    scheduleRelist();
}

void ZorvanEditorAbstractFileModel::scheduleRelist()
{
    if (!m_relistWanted || m_relistRunning || (m_relistTimer != nullptr && m_relistTimer->isActive())) {
        return;  // the listing under way or the gap's end asks again
    }
    startRelist();
}

void ZorvanEditorAbstractFileModel::startRelist()
{
    if (m_watchedPath.isEmpty()) {
        m_relistWanted = false;
        return;
    }
    if (m_listedPrefix.isEmpty() || m_listedPrefix != zafmListingPrefix(m_watchedPath)) {
        // The rows are not this folder's yet: the owner lists it whole.
        m_relistWanted = false;
        Q_EMIT tableDataChanged();
        return;
    }
    auto request = std::make_unique<HeaderReading::Relist>();
    request->generation = m_rowsGeneration;
    request->folder = m_watchedPath;
    request->prefix = m_listedPrefix;
    request->nameFilters = m_nameFilters;
    request->known.reserve(static_cast<std::size_t>(m_entries.size()));
    for (const FileEntry& entry : m_entries) {
        // As a new listing compares them: an item file whose header is in.
        const bool compared = entry.headerRead && entry.header != nullptr && entry.stamp.size >= 0;
        request->known.push_back({entry.name, entry.folder, compared ? entry.stamp : FileStamp()});
    }
    if (m_reading == nullptr) {
        m_reading = std::make_unique<HeaderReading>(m_headerReader, this);
    }
    m_relistWanted = false;
    m_relistRunning = true;
    m_reading->relist(std::move(request));
}

void ZorvanEditorAbstractFileModel::cancelRelist()
{
    m_relistWanted = false;
    if (m_relistTimer != nullptr) {
        m_relistTimer->stop();
    }
}

void ZorvanEditorAbstractFileModel::emitChangedRuns(const std::vector<int>& rows)
{
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1) {
            ++j;
        }
        Q_EMIT dataChanged(index(rows[i], 0), index(rows[j - 1], columnCount() - 1));
        i = j;
    }
}

void ZorvanEditorAbstractFileModel::takeRelist()
{
    std::unique_ptr<HeaderReading::Relist> done = m_reading != nullptr ? m_reading->takeRelist() : nullptr;
    m_relistRunning = false;
    if (done == nullptr || m_watchedPath.isEmpty()) {
        return;
    }
    if (done->generation != m_rowsGeneration || done->prefix != m_listedPrefix) {
        // The rows changed otherwise meanwhile: what this listing saw may
        // still be missing from them.
        m_relistWanted = true;
        scheduleRelist();
        return;
    }
    const int pendingBefore = m_headersPending;
    std::vector<HeaderReading::Job> jobs;
    // Item files changed in place: read again, their cells empty until then.
    std::vector<int> changed;
    for (const int row : done->changed) {
        FileEntry& entry = m_entries[row];
        if (!entry.headerRead) {
            continue;
        }
        entry.header.reset();
        entry.protect = 0;
        entry.headerRead = false;
        entry.looked = false;
        entry.info.reset();
        ++m_headersPending;
        jobs.push_back({row, entry.serial, entry.name, true});
        changed.push_back(row);
    }
    emitChangedRuns(changed);
    // Gone: each run of neighbouring rows at once, the last run first so
    // that the rows before it keep their numbers.
    const std::vector<int>& removed = done->removed;
    for (std::size_t i = removed.size(); i > 0;) {
        const int last = removed[i - 1];
        int first = last;
        --i;
        while (i > 0 && removed[i - 1] == first - 1) {
            --i;
            --first;
        }
        beginRemoveRows(QModelIndex(), first, last);
        for (int row = first; row <= last; ++row) {
            if (!m_entries[row].headerRead) {
                --m_headersPending;
            }
        }
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
        endRemoveRows();
    }
    // Come: appended, read as a listing's rows are.
    if (!done->added.isEmpty()) {
        const int first = m_entries.size();
        beginInsertRows(QModelIndex(), first, first + done->added.size() - 1);
        m_entries.reserve(first + done->added.size());
        for (const ZorvanEditorFileUtility::ListedEntry& item : done->added) {
            FileEntry entry;
            entry.folder = item.folder;
            entry.name = item.name;
            entry.serial = ++m_lastSerial;
            bool header = false;
            if (m_headerReader != nullptr && !item.folder && zafmHasSuffix(item.name, m_itemSuffix)) {
                entry.headerRead = false;
                header = true;
                ++m_headersPending;
            }
            jobs.push_back({m_entries.size(), entry.serial, item.name, header});
            m_entries.push_back(std::move(entry));
        }
        endInsertRows();
    }
    if (!jobs.empty()) {
        m_reading->add(std::move(jobs));
    }
    if (pendingBefore > 0 && m_headersPending == 0) {
        // The last rows waiting for their headers went.
        Q_EMIT headersArrived(true);
    }
    if (m_relistTimer == nullptr) {
        m_relistTimer = new QTimer(this);
        m_relistTimer->setSingleShot(true);
        m_relistTimer->setInterval(kRelistGapMs);
        connect(m_relistTimer, &QTimer::timeout, this, &ZorvanEditorAbstractFileModel::scheduleRelist);
    }
    m_relistTimer->start();
}

bool ZorvanEditorAbstractFileModel::renameFile(int row, const QString& newName, const QStringList& suffixes)
{
    FileEntry* entry = entryAt(row);
    if (entry == nullptr || infoOf(*entry).fileName().isEmpty() || !ZorvanEditorFileUtility::isPlainName(newName)) {
        return false;
    }
    (void)stopWatching();
    const QString from = pathOf(*entry);
    const QString to = m_listedPrefix + newName;
    bool renamed = newName == entry->name;
    if (!renamed) {
        renamed = hlib_succeeded(
            fsw_moveNoReplace(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()));
    }
    bool reload = false;
    if (renamed) {
        ++m_rowsGeneration;
        entry->name = newName;
        entry->info.reset();
        rereadHeader(row);
        reload = infoOf(*entry).isFile() && !suffixes.contains(infoOf(*entry).suffix().toLower());
    }
    (void)startWatching(reload);
    return renamed;
}

bool ZorvanEditorAbstractFileModel::removePath(const QString& path)
{
    return ZorvanEditorFileUtility::removePath(path);
}

bool ZorvanEditorAbstractFileModel::isInDataDirectory(const QString& path)
{
    const QString root = QFile::decodeName(
        ZorvanProductInfo::getInstance().getDataDirectory(ZorvanProductInfo::kDirRoot, false).c_str());
    if (root.isEmpty() || path.isEmpty()) {
        return false;
    }
    return ZorvanEditorFileUtility::isSameOrInside(zafmResolved(path), zafmResolved(root), Qt::CaseInsensitive);
}

QFontMetrics ZorvanEditorAbstractFileModel::columnFontMetrics()
{
    if (g_zafmColumnMetrics == nullptr) {
        QFont font = QGuiApplication::font();
        font.setPointSize(10);
        g_zafmColumnMetrics = new QFontMetrics(font);
        // Font data must go before the application does.
        qAddPostRoutine(&zafmDropColumnMetrics);
    }
    return *g_zafmColumnMetrics;
}

int ZorvanEditorAbstractFileModel::templateColumnWidth(int column, int markColumn, int protectColumn,
                                                      const char* const* templates, int lastColumn)
{
    if (column == markColumn) {
        return 45;
    }
    if (column == protectColumn) {
        return 60;
    }
    if (column < 0 || column > lastColumn || templates[column] == nullptr) {
        return 0;
    }
    return columnFontMetrics().horizontalAdvance(QLatin1String(templates[column]));
}

QString ZorvanEditorAbstractFileModel::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

bool ZorvanEditorAbstractFileModel::itemFileWithinReadBound(const QFileInfo& file)
{
    // Looked at now through the file itself (the listing's record may be
    // old), never through a link.
    fsw_handle handle = FSW_NO_FILE;
    std::uint64_t size = 0;
    const QByteArray path = QFile::encodeName(file.absoluteFilePath());
    if (path.isEmpty() || hlib_failed(fsw_openRegular(&handle, path.constData(), FSW_OPEN_NO_LINK, &size))) {
        return false;
    }
    (void)fsw_close(&handle);
    return size <= static_cast<std::uint64_t>(FILECACHE::kBlockReadLimit);
}

void ZorvanEditorAbstractFileModel::rebuildEntries(bool drives)
{
    // The headers of the last listing, by path: a file that has not
    // changed since keeps its header.
    QHash<QString, const FileEntry*> known;
    for (const FileEntry& entry : m_entries) {
        if (entry.headerRead && entry.header != nullptr && entry.stamp.size >= 0) {
            known.insert(pathOf(entry), &entry);
        }
    }
    QVector<FileEntry> rows;
    std::vector<HeaderReading::Job> jobs;
    int headers = 0;
    QString prefix;
    if (drives) {
        const QFileInfoList list = QDir::drives();
        rows.reserve(list.size());
        for (const QFileInfo& info : list) {
            FileEntry entry;
            entry.folder = info.isDir();
            // A drive's name is its path: the rows' prefix stays empty. A
            // drive is never renamed: nothing to look at.
            entry.name = info.absoluteFilePath();
            entry.info = std::make_shared<QFileInfo>(info);
            entry.writable = false;
            entry.looked = true;
            entry.serial = ++m_lastSerial;
            rows.push_back(std::move(entry));
        }
    } else if (!m_currentPath.isEmpty()) {
        // Each row's path is the folder's and its name, as QDir gives it.
        prefix = zafmListingPrefix(m_currentPath);
        const QVector<ZorvanEditorFileUtility::ListedEntry> listed =
            ZorvanEditorFileUtility::listFolder(m_currentPath, m_nameFilters);
        rows.reserve(listed.size());
        for (const ZorvanEditorFileUtility::ListedEntry& item : listed) {
            FileEntry entry;
            entry.folder = item.folder;
            entry.name = item.name;
            entry.serial = ++m_lastSerial;
            bool header = false;
            if (m_headerReader != nullptr && !item.folder && zafmHasSuffix(item.name, m_itemSuffix)) {
                // (a file of an earlier listing is looked at here: whether
                // it changed decides what its row shows at once)
                const auto same = known.isEmpty() ? known.constEnd() : known.constFind(prefix + item.name);
                if (same != known.constEnd() && (*same)->stamp == zafmStampOf(prefix + item.name)) {
                    takeHeader(entry, (*same)->header, (*same)->stamp);
                } else {
                    entry.headerRead = false;
                    header = true;
                    ++headers;
                }
            }
            // Every row is looked at by the reading thread (whether it may
            // be written), the GUI thread takes only what the listing gave.
            jobs.push_back({rows.size(), entry.serial, item.name, header});
            rows.push_back(std::move(entry));
        }
    }
    // This listing holds every change notice heard so far; a listing the
    // watch asked before it is stale.
    ++m_rowsGeneration;
    m_relistWanted = false;
    beginResetModel();
    m_entries.swap(rows);
    m_listedPrefix = prefix;
    m_headersPending = headers;
    endResetModel();
    if (!jobs.empty() && m_reading == nullptr) {
        m_reading = std::make_unique<HeaderReading>(m_headerReader, this);
    }
    if (m_reading != nullptr) {
        if (jobs.empty()) {
            m_reading->stop();
        } else {
            m_reading->start(prefix, std::move(jobs));
        }
    }
}

void ZorvanEditorAbstractFileModel::rereadHeader(int row)
{
    FileEntry* entry = entryAt(row);
    if (entry == nullptr) {
        return;
    }
    if (!entry->headerRead) {
        --m_headersPending;
    }
    // Looked at anew, here: the reading thread's look at the row, if still
    // to come, is dropped.
    entry->info.reset();
    const QFileInfo& info = infoOf(*entry);
    const FileStamp stamp = zafmStampOf(pathOf(*entry));
    entry->writable = info.isWritable();
    entry->looked = true;
    takeHeader(*entry, std::make_shared<const ItemHeader>(m_headerReader != nullptr ? m_headerReader(info) : ItemHeader()),
               stamp);
}

void ZorvanEditorAbstractFileModel::takeHeader(FileEntry& entry, std::shared_ptr<const ItemHeader> header,
                                               const FileStamp& stamp)
{
    entry.protect = header != nullptr ? header->protect : 0;
    entry.header = std::move(header);
    entry.headerRead = true;
    entry.stamp = stamp;
}

void ZorvanEditorAbstractFileModel::stopReadingHeaders()
{
    if (m_reading != nullptr) {
        m_reading->stop();
    }
}

bool ZorvanEditorAbstractFileModel::isReadingHeaders() const
{
    return m_reading != nullptr && m_reading->busy();
}

void ZorvanEditorAbstractFileModel::customEvent(QEvent* event)
{
    if (event->type() == zafmBatchEvent()) {
        takeReadHeaders();
        return;
    }
    if (event->type() == zafmRelistEvent()) {
        takeRelist();
        return;
    }
    QAbstractTableModel::customEvent(event);
}

void ZorvanEditorAbstractFileModel::takeReadHeaders()
{
    if (m_reading == nullptr) {
        return;
    }
    std::vector<int> rows;
    // The rows by serial, made when a read's row has moved (rows before it
    // went since the read was asked).
    QHash<std::uint32_t, int> rowOfSerial;
    for (HeaderReading::Read& read : m_reading->take()) {
        FileEntry* entry = entryAt(read.row);
        if (entry == nullptr || entry->serial != read.serial) {
            if (rowOfSerial.isEmpty()) {
                rowOfSerial.reserve(m_entries.size());
                for (int row = 0; row < m_entries.size(); ++row) {
                    rowOfSerial.insert(m_entries[row].serial, row);
                }
            }
            read.row = rowOfSerial.value(read.serial, -1);
            entry = entryAt(read.row);
        }
        // A row gone or renamed since is not this read's; one looked at or
        // read since (written, read again here) keeps what it has.
        if (entry == nullptr || entry->name != read.name) {
            continue;
        }
        if (!entry->looked) {
            entry->writable = read.writable;
            entry->looked = true;
        }
        if (!read.header || entry->headerRead) {
            continue;  // only looked at: its cells show the same
        }
        takeHeader(*entry, std::make_shared<const ItemHeader>(std::move(read.itemHeader)), read.stamp);
        --m_headersPending;
        rows.push_back(read.row);
    }
    if (rows.empty()) {
        return;
    }
    // The batch's rows lie all over the listing (read in the order of the
    // names).
    std::sort(rows.begin(), rows.end());
    emitChangedRuns(rows);
    Q_EMIT headersArrived(m_headersPending == 0);
}

const QFileInfo& ZorvanEditorAbstractFileModel::infoOf(const FileEntry& entry) const
{
    if (entry.info == nullptr) {
        entry.info = std::make_shared<QFileInfo>(pathOf(entry));
    }
    return *entry.info;
}

const ZorvanEditorAbstractFileModel::ItemHeader& ZorvanEditorAbstractFileModel::headerOf(const FileEntry& entry)
{
    static const ItemHeader none;
    return entry.header != nullptr ? *entry.header : none;
}

const ZorvanEditorAbstractFileModel::FileEntry* ZorvanEditorAbstractFileModel::entryAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}

ZorvanEditorAbstractFileModel::FileEntry* ZorvanEditorAbstractFileModel::entryAt(int row)
{
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

bool ZorvanEditorAbstractFileModel::isItemRow(const FileEntry& entry) const
{
    return !entry.folder && !m_listedPrefix.isEmpty() && zafmHasSuffix(entry.name, m_itemSuffix);
}

bool ZorvanEditorAbstractFileModel::mayRename(const FileEntry& entry) const
{
    return !m_listedPrefix.isEmpty() && entry.writable;
}

QIcon ZorvanEditorAbstractFileModel::iconOf(const FileEntry& entry) const
{
    const QFileIconProvider::IconType type = m_listedPrefix.isEmpty() ? QFileIconProvider::Drive
                                             : entry.folder           ? QFileIconProvider::Folder
                                                                      : QFileIconProvider::File;
    QIcon& icon = type == QFileIconProvider::Drive    ? m_driveIcon
                  : type == QFileIconProvider::Folder ? m_folderIcon
                                                      : m_fileIcon;
    if (icon.isNull()) {
        icon = m_iconProvider->icon(type);
    }
    return icon;
}

QVariant ZorvanEditorAbstractFileModel::commonData(const QModelIndex& index, int role, bool* handled) const
{
    *handled = true;
    const FileEntry* entry = index.isValid() && index.model() == this ? entryAt(index.row()) : nullptr;
    if (entry == nullptr) {
        return QVariant();
    }
    if (role == kFilePathRole) {
        return pathOf(*entry);
    }
    if (role == kFolderRole) {
        return entry->folder;
    }
    if (index.column() == 0 && role == Qt::CheckStateRole) {
        return entry->marked ? Qt::Checked : Qt::Unchecked;
    }
    if (index.column() == 1) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case kSortRole:
            return entry->name;
        case Qt::DecorationRole:
            return iconOf(*entry);
        default:
            break;
        }
    }
    *handled = false;
    return QVariant();
}

QVariant ZorvanEditorAbstractFileModel::dateData(const QVariant& date, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return date.isValid() ? date.toString() : QString();
    case kSortRole:
        return date.isValid() ? QDateTime::fromString(date.toString(), QStringLiteral("MM/dd/yyyy HH:mm:ss"))
                              : QDateTime();
    default:
        return QVariant();
    }
}

QVariant ZorvanEditorAbstractFileModel::itemText(const HVariant& value)
{
    bool ok = false;
    const char* text = value.toString(&ok);
    if (!ok || text == nullptr) {
        return QVariant();
    }
    // The stored size bounds the text even without its terminating zero.
    const std::uint32_t size = value.getStringSize();
    return QString::fromUtf8(text, static_cast<int>(strnlen(text, size)));
}

QString ZorvanEditorAbstractFileModel::dateText(int year, int month, int day, int hour, int minute, int second)
{
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour, minute, second);
}

}  // namespace ZORVAN
