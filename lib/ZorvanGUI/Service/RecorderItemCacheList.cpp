/*
 * Keeps the rows of the recorder's current folder and drives its transport. Requests arrive as
 * queued signals or direct calls, are checked against the recorder's state, and end in runCommand
 * or changeDirectory, which start an operation and set busy. The outcome comes later as a recorder
 * event: notifyRecPlayEvent clears busy and passes it on, and onTransportChanged uses lastCommand
 * and playContinue to choose the follow-up. Row flags are written back to the recorder so that
 * they outlive a new listing. State changes are also published through m_statusManager when there
 * is one.
 */
#include "Service/RecorderItemCacheList.h"

#include "Service/RecorderEntryIntake.h"
#include "Service/RecorderStatusManager.h"

#include "ZorvanProductInfo.h"

#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "wmsg_WarningManager.h"

#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kRilSetupField = 3;
constexpr std::uint32_t kRilStatusField = 7;
constexpr HResult kRilFail = 0x80000000u;

// The playback-mode parameter, bound afresh at each use: the list outlives
// the memory fields of a test, and binding is cheap next to a recorder call.
MMSFUNC::MMSAddress rilPlaybackModeAddress()
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress address;
    MMS::Field* field = fields.getField(kRilSetupField);
    // A missing field or a failed bind gives back an unbound address; playbackMode notices it by
    // the failed read, cyclePlaybackMode by isBound.
    if (field != nullptr) {
        (void)address.setAddress(field, nullptr, "Recorder/Playback/Mode");
    }
    return address;
}

// The sample rate for a new recording, as the word clock reports it. A missing field, a failed
// bind and a failed read all answer 0, which startRecording passes on as the format's rate.
std::uint32_t rilLockFs()
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMS::Field* field = fields.getField(kRilStatusField);
    if (field == nullptr) {
        return 0;
    }
    MMSFUNC::MMSAddress address;
    if (hlib_failed(address.setAddress(field, nullptr, "WordClock/LockFs"))) {
        return 0;
    }
    HVariant v;
    if (hlib_failed(address.getValue(&v))) {
        return 0;
    }
    return static_cast<std::uint32_t>(v.toInt());
}

// Recorder names are bytes while Qt's signals carry QString; this and rilText convert with the
// local 8-bit encoding. Bytes invalid in that encoding do not survive the round trip, so rows keep
// the original bytes.
std::string rilBytes(const QString& text)
{
    const QByteArray b = text.toLocal8Bit();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

QString rilText(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<int>(bytes.size()));
}

// One shared row stands for "no row" where a reference must be returned. It is reset at every
// call, so whatever a caller wrote into it is gone the next time.
RecorderItemCache& rilNullRow()
{
    static NullRecorderItemCache row;
    row = NullRecorderItemCache();
    return row;
}

// Answers 1 when a sorts before b, the sign convention of compare. Bytes count as unsigned, and a
// prefix comes first: "ab" against "abc" gives 1.
std::int32_t rilCompareBytes(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n > 0 ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) {
        return c < 0 ? 1 : -1;
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? 1 : -1;
}

}  // namespace

// ---- Rows -------------------------------------------------------------------

RecorderItemCache::~RecorderItemCache() = default;

void RecorderItemCache::setTransportState(std::int32_t state)
{
    // State 4 means paused here, unlike the transport's 4 (unavailable). It adds a bit and keeps
    // the state below it, so a paused row still tells playing from recording; other values replace
    // the bits under kStateMask.
    if (state == 4) {
        flags |= kPausedBit;
    } else {
        flags = (flags & ~kStateMask) | (static_cast<std::uint32_t>(state) & kStateMask);
    }
    // The recorder keeps its own copy of the flags, which a later listing reads back. A row
    // without such an owner changes only itself.
    if (auto* list = dynamic_cast<RecorderItemCacheListCore*>(owner)) {
        list->storeEntryFlags(*this);
    }
}

void RecorderItemCache::setMark(bool on)
{
    flags = on ? (flags | kMarkBit) : (flags & ~kMarkBit);
    if (auto* list = dynamic_cast<RecorderItemCacheListCore*>(owner)) {
        list->storeEntryFlags(*this);
    }
}

std::int32_t RecorderItemCacheListCore::compare(std::int32_t column, bool descending, const RecorderItemCache& a,
                                                const RecorderItemCache& b, bool /*primary*/)
{
    // As in the log list, a positive result puts a first, and descending swaps the operands so
    // that ties stay ties.
    const RecorderItemCache& x = descending ? b : a;
    const RecorderItemCache& y = descending ? a : b;
    switch (column) {
    // Ascending puts unmarked rows first: x unmarked and y marked gives 1 - 0 = 1. The folder
    // column works alike, so folders lead only when descending is set.
    case 0:
        return static_cast<std::int32_t>(y.isMarked()) - static_cast<std::int32_t>(x.isMarked());
    case 1:
        return static_cast<std::int32_t>(y.isFolder()) - static_cast<std::int32_t>(x.isFolder());
    case 2:
        return rilCompareBytes(x.fileName, y.fileName);
    case 3: {
        const int c = x.artistName.compare(y.artistName);
        return c < 0 ? 1 : (c > 0 ? -1 : 0);
    }
    case 4: {
        // Compared as unsigned, so a negative play time such as -1 becomes 4294967295 and sorts as
        // the longest.
        const auto tx = static_cast<std::uint32_t>(x.playTime());
        const auto ty = static_cast<std::uint32_t>(y.playTime());
        return tx < ty ? 1 : (tx > ty ? -1 : 0);
    }
    default:
        return 0;
    }
}

// ---- Construction -------------------------------------------------------------

RecorderItemCacheList::RecorderItemCacheList(bool publishStatus, std::int32_t rowCount, std::int32_t dateFormat,
                                             std::int32_t timeFormat, QObject* parent)
    : QObject(parent), RecorderItemCacheListCore(0, dateFormat, timeFormat)
{
    (void)rowCount;  // rows come from the recorder only
    // The recorder is looked up once, here. One published later is not picked up by this list, so
    // it must be in the key services before the list is built.
    m_keyRecorder = getKeyServices().recorder;
    m_device = dynamic_cast<IRecorderDevice*>(m_keyRecorder);
    if (m_device != nullptr) {
        m_device->addCallback(this);
        m_status = dynamic_cast<IRecorderStatus*>(m_device->getStatus());
    }
    // Created before updateDeviceState, which already publishes through it.
    if (publishStatus) {
        m_statusManager = std::make_unique<RecorderStatusManager>();
    }
    // Lists under the empty folder name; the call after it uses the current path. With device kind
    // 1 that path is "/", a different name, so the rows are built again from scratch. Otherwise
    // both names are empty and only entries not yet listed are added.
    updateDeviceState();
    (void)refreshDirectory(currentPath());
    // Recorder callbacks may come from any thread. The automatic connection queues an event
    // emitted from another thread to this object's thread, so the rows, busy and recordPhase are
    // handled there without a lock.
    connect(this, &RecorderItemCacheList::notifyRecPlay, this, &RecorderItemCacheList::notifyRecPlayEvent,
            Qt::AutoConnection);
    // The requests are queued: they run from the event loop after the emitter has returned, so the
    // rows do not change while the emitting code still uses them.
    connect(this, &RecorderItemCacheList::reqTransportCommand, this,
            qOverload<int, QString, int>(&RecorderItemCacheList::execTransportCommandWithIndex),
            Qt::QueuedConnection);
    connect(this, &RecorderItemCacheList::reqSetPlayListMark, this, &RecorderItemCacheList::setPlayListMark,
            Qt::QueuedConnection);
    connect(this, &RecorderItemCacheList::reqSort, this, &RecorderItemCacheList::execSort, Qt::QueuedConnection);
    connect(this, &RecorderItemCacheList::reqChangeDirectory, this, &RecorderItemCacheList::execChangeDirectory,
            Qt::QueuedConnection);
}

RecorderItemCacheList::~RecorderItemCacheList()
{
    // The pointer is used only while the same recorder is still published, the same test as in
    // device().
    if (m_device != nullptr && getKeyServices().recorder == m_keyRecorder) {
        m_device->removeCallback(this);
    }
}

// Built at the first call, without a status manager, so this list publishes nothing to the Status
// field.
RecorderItemCacheList& RecorderItemCacheList::instance()
{
    static RecorderItemCacheList list(false, 0, 0, 0);
    return list;
}

void installRecorderKeyList()
{
    // Reads the whole set, changes one member and writes it back, so the other services stay as
    // they were. The first instance() call also builds the list, so the recorder has to be
    // published by then.
    KeyServices services = getKeyServices();
    services.recorderList = &RecorderItemCacheList::instance();
    setKeyServices(services);
}

IRecorderDevice* RecorderItemCacheList::device() const
{
    // A recorder withdrawn from the key services may be gone.
    return m_device != nullptr && getKeyServices().recorder == m_keyRecorder ? m_device : nullptr;
}

// Null when the recorder was withdrawn, and also when its status does not implement the full
// interface; callers handle both as "no recorder".
IRecorderStatus* RecorderItemCacheList::status() const { return device() != nullptr ? m_status : nullptr; }

void RecorderItemCacheList::storeEntryFlags(const RecorderItemCache& row)
{
    if (IRecorderDevice* d = device()) {
        (void)d->setEntryFlags(row.fileName, row.flags);
    }
}

// ---- Queries --------------------------------------------------------------------

QString RecorderItemCacheList::currentPath() const
{
    // Only device kind 1 has folders. The stack {"A", "B"} gives "/A/B" and an empty stack gives
    // "/", which never equals the empty path of the other kinds.
    if (deviceKind != 1) {
        return QString();
    }
    return QStringLiteral("/") + folderStack.join(QLatin1Char('/'));
}

std::int32_t RecorderItemCacheList::indexOf(const std::string& name) const
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].fileName == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// An exact name wins over the index, since rows may have moved after the request was queued. The
// index counts only when its row's name begins with the given text: "Son" with index 4 finds
// "Song.wav" in row 4. An empty name therefore accepts any valid index.
std::int32_t RecorderItemCacheList::indexOfResolved(const std::string& name, std::int32_t index) const
{
    const std::int32_t found = indexOf(name);
    if (found >= 0) {
        return found;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < rows.size() &&
        rows[static_cast<std::size_t>(index)].fileName.compare(0, name.size(), name) == 0) {
        return index;
    }
    return -1;
}

// Hands back the row's own bytes rather than the caller's text, so the recorder gets the name it
// reported even when the request carried a shortened one. ".." has no row and passes only where a
// folder is expected.
bool RecorderItemCacheList::resolveName(const std::string& name, std::int32_t index, bool allowParent,
                                        std::string* out) const
{
    if (allowParent && name == "..") {
        *out = name;
        return true;
    }
    const std::int32_t i = indexOfResolved(name, index);
    if (i < 0) {
        return false;
    }
    *out = rows[static_cast<std::size_t>(i)].fileName;
    return true;
}

// Answers a copy, so changes to it do not reach the list; an index outside the rows, such as the
// -1 of a failed search, gives a null row.
RecorderItemCache RecorderItemCacheList::rowAt(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
        return NullRecorderItemCache();
    }
    return rows[static_cast<std::size_t>(index)];
}

RecorderItemCache RecorderItemCacheList::currentFileRow(std::int32_t* index) const
{
    const std::int32_t i = currentFile.isEmpty() ? -1 : indexOf(rilBytes(currentFile));
    if (index != nullptr) {
        *index = i;
    }
    return rowAt(i);
}

// The reference points into rows and ends with the next change of the list. Without a current row
// it is the shared null row, so a caller must check isValid or the index -1.
RecorderItemCache& RecorderItemCacheList::selected(std::int32_t* index)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].isCurrent()) {
            if (index != nullptr) {
                *index = static_cast<std::int32_t>(i);
            }
            return rows[i];
        }
    }
    if (index != nullptr) {
        *index = -1;
    }
    return rilNullRow();
}

RecorderItemCache RecorderItemCacheList::currentRow() { return selected(nullptr); }

std::int32_t RecorderItemCacheList::transportState() const
{
    IRecorderStatus* s = status();
    return s != nullptr ? s->getTransportState() : 4;
}

bool RecorderItemCacheList::isListReady() const
{
    IRecorderStatus* s = status();
    return s == nullptr || s->isListReady();
}

// Without a recorder, or with its transport unavailable, nothing is running that could be
// disturbed. Otherwise the transport must be stopped, no recording be prepared or under way, and
// no further file be due to play.
bool RecorderItemCacheList::canOperate() const
{
    IRecorderStatus* s = status();
    if (s == nullptr) {
        return true;
    }
    const std::int32_t t = s->getTransportState();
    return t == 4 || (t == 0 && recordPhase == kIdle && !playContinue);
}

// Compares the folder's audio files with the product's limit: below gives 0, equal 1, above 2.
// With a limit of 100, 99 files give 0, 100 give 1 and 101 give 2. execTransportCommand refuses
// new recordings at 1 and every command at 2.
std::int32_t RecorderItemCacheList::fileCountLevel() const
{
    IRecorderStatus* s = status();
    const std::int64_t count = s != nullptr ? s->getFileCount() : 0;
    const std::int64_t limit = ZorvanProductInfo::getInstance().getMaxPlayListCount();
    return count < limit ? 0 : (count == limit ? 1 : 2);
}

HResult RecorderItemCacheList::getPlayPosition(std::uint32_t* position, std::uint32_t* time) const
{
    IRecorderStatus* s = status();
    if (s == nullptr || position == nullptr || time == nullptr) {
        return kRilFail;
    }
    return hlib_failed(s->getPlayPosition(position, time)) ? kRilFail : 0u;
}

std::uint64_t RecorderItemCacheList::getStorageSpace(std::uint64_t* used) const
{
    std::uint64_t capacity = 0;
    std::uint64_t inUse = 0;
    IRecorderStatus* s = status();
    if (s == nullptr || hlib_failed(s->getStorageSpace(&capacity, &inUse))) {
        // A failed call may have filled one of the two, so both go back to 0 and never appear as a
        // mismatched pair.
        capacity = 0;
        inUse = 0;
    }
    if (used != nullptr) {
        *used = inUse;
    }
    return capacity;
}

QString RecorderItemCacheList::getDeviceName() const
{
    IRecorderStatus* s = status();
    std::string name;
    if (s == nullptr || hlib_failed(s->getDeviceName(&name))) {
        return QString();
    }
    name = RecorderStatusManager::fitToSlot(name, 33, nullptr);
    return rilText(name);
}

std::int32_t RecorderItemCacheList::playbackMode() const
{
    HVariant v;
    if (hlib_failed(rilPlaybackModeAddress().getValue(&v))) {
        return 0;
    }
    // findPlayable gives the values their meaning: 0 stops after the file, 1 repeats it, 2 runs to
    // the end of the list, 3 goes round. An unreadable or unknown mode counts as 0.
    const std::int32_t mode = v.toInt();
    return mode >= 0 && mode <= 3 ? mode : 0;
}

std::int32_t RecorderItemCacheList::sortColumnOrDefault()
{
    const std::int32_t c = sortColumn();
    return c >= 0 && c < 5 ? c : 1;
}

// ---- Folder listing ---------------------------------------------------------------

bool RecorderItemCacheList::entryAccepted(const RecorderEntry& entry) const
{
    return isListableRecorderName(entry.kind, entry.fileName);
}

HResult RecorderItemCacheList::refreshDirectory(const QString& folder)
{
    IRecorderStatus* s = status();
    if (s == nullptr) {
        return kRilFail;
    }
    // While the recorder still builds its listing, or without media, the list is empty and that
    // counts as success. currentFolder is left as it was.
    if (!s->isListReady() || s->getSecondState() == 1) {
        rows.clear();
        return 0;
    }
    // A new folder name starts from no rows; the same name keeps the rows and only adds entries,
    // so the present order, marks and selection survive a refresh.
    const bool fresh = folder != currentFolder;
    if (fresh) {
        rows.clear();
    }
    currentFolder = folder;
    std::unordered_set<std::string> listed;
    for (const RecorderItemCache& r : rows) {
        listed.insert(r.fileName);
    }
    const std::int32_t count = s->getEntryCount();
    // Room for what a folder normally holds; a recorder that reports more
    // entries than that makes the rows grow as they come.
    if (count > 0) {
        rows.reserve(rows.size() + static_cast<std::size_t>(std::min<std::int32_t>(count, 1024)));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        RecorderEntry entry;
        if (hlib_failed(s->getEntry(i, &entry)) || !entryAccepted(entry)) {
            continue;
        }
        // The listed bit was stored with the recorder when the entry became a row. In the same
        // folder it means the row is already here; in a fresh listing it may date from an earlier
        // visit and is ignored.
        if ((entry.flags & RecorderItemCache::kListedBit) != 0 && !fresh) {
            continue;
        }
        // A re-listing of a new folder takes entries marked as listed before;
        // the same name must not appear twice.
        if (!listed.insert(entry.fileName).second) {
            continue;
        }
        RecorderItemCache row(this);
        row.kind = entry.kind;
        row.fileName = std::move(entry.fileName);
        row.extraText1 = std::move(entry.extraText1);
        std::memcpy(row.entryValues, entry.entryValues, sizeof(row.entryValues));
        row.artistName = std::move(entry.artistName);
        row.extraText2 = std::move(entry.extraText2);
        row.flags = entry.flags | RecorderItemCache::kListedBit;
        // Every audio file taken in starts marked for the play list, even when its stored flags
        // had the mark cleared.
        if (row.isAudioFile()) {
            row.flags |= RecorderItemCache::kMarkBit;
        }
        // The length includes the terminating NUL.
        row.setDisplayValue(HVariant(row.fileName.c_str(), static_cast<int>(row.fileName.size()) + 1));
        rows.push_back(std::move(row));
        // Writes the listed bit back to the recorder; without it the next refresh would have only
        // the name set to tell old entries from new ones.
        storeEntryFlags(rows.back());
    }
    return 0;
}

void RecorderItemCacheList::updateDeviceState()
{
    IRecorderStatus* s = status();
    if (s == nullptr) {
        return;
    }
    std::int32_t kind = 0;
    // Kind 1 needs media state 2 and the first media check, kind 2 needs media state 3 and the
    // second check answering 2. A device that is not ready, or fails its check, is kind 0.
    if (s->getFirstState() == 2) {
        const std::int32_t media = s->getSecondState();
        if (media == 2 && s->isAvailable()) {
            kind = 1;
        } else if (media == 3 && s->getSecondMediaCheck() == 2) {
            kind = 2;
        }
    }
    // Whatever refers to the previous medium is dropped: waiting edits, current file, follow-up
    // command, folder stack and recording phase. The pushed sort key, column 1 descending, puts
    // folders first. When the kind is unchanged all of this stays, so a repeated event does not
    // disturb playback.
    if (kind != deviceKind) {
        pendingFolder.clear();
        currentFile.clear();
        playContinue = false;
        pendingDeleteIndex = -1;
        pendingRenameIndex = -1;
        pendingSelect = false;
        lastCommand = 0;
        busy = kNotBusy;
        folderStack.clear();
        (void)pushSortKey(1, true);
        recordPhase = kIdle;
        setBlink(false);
    }
    deviceKind = kind;
    (void)refreshDirectory(QString());
    if (m_statusManager) {
        (void)m_statusManager->publishState(*this);
        (void)m_statusManager->publishDeviceKind(*this);
        (void)m_statusManager->publishDirPath(*this);
        (void)m_statusManager->publishPlayList(*this);
        (void)m_statusManager->publishTransport(*this);
    }
    Q_EMIT changeConnectDevice();
}

// Only starts the change. The folder stack stays as it is until event 7 runs completeFolderChange
// with the name kept in pendingFolder; until then busy turns other operations away.
HResult RecorderItemCacheList::changeDirectory(const std::string& name)
{
    IRecorderDevice* d = device();
    if (busy != kNotBusy || d == nullptr || !canOperate()) {
        return kRilFail;
    }
    // The name becomes one element of the folder stack, joined with "/", so it must not be empty
    // or hold a separator or NUL. ".." is the one special name.
    if (name != ".." && (name.empty() || name.find('/') != std::string::npos ||
                         name.find('\0') != std::string::npos)) {
        return kRilFail;
    }
    if (hlib_failed(d->changeDirectory(name))) {
        return kRilFail;
    }
    pendingFolder = rilText(name);
    busy = kBusyFolder;
    return 0;
}

void RecorderItemCacheList::completeFolderChange()
{
    // ".." at the top folder leaves the empty stack alone, and an event without a waiting name
    // changes no path. The rows are not read again here; applyPendingEdits does that at the next
    // event 8, 10 or 11, with the new path.
    if (pendingFolder == QLatin1String("..")) {
        if (!folderStack.isEmpty()) {
            folderStack.removeLast();
        }
    } else if (!pendingFolder.isEmpty()) {
        folderStack.append(pendingFolder);
    }
    pendingFolder.clear();
    currentFile.clear();
    folderChanged = true;
    if (m_statusManager) {
        (void)m_statusManager->publishState(*this);
        (void)m_statusManager->publishDirPath(*this);
    }
    Q_EMIT changeCurDir();
}

// ---- Rows operations ------------------------------------------------------------------

HResult RecorderItemCacheList::setCurrentIndex(std::int32_t index)
{
    // At most one row carries the current bit: it is set on the given row and cleared on all
    // others. An index outside the rows, such as -1, clears the selection. Every row is written
    // back, so the recorder holds no stale current bit either.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool on = index >= 0 && static_cast<std::size_t>(index) == i;
        rows[i].flags = on ? (rows[i].flags | RecorderItemCache::kCurrentBit)
                           : (rows[i].flags & ~RecorderItemCache::kCurrentBit);
        storeEntryFlags(rows[i]);
    }
    return 0;
}

HResult RecorderItemCacheList::setMarkAt(std::int32_t index, bool on)
{
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
        return kRilFail;
    }
    RecorderItemCache& row = rows[static_cast<std::size_t>(index)];
    // Folders are never marked through this path; the request counts as done so that a caller need
    // not check the row's kind.
    if (row.isFolder()) {
        return 0;
    }
    row.setMark(on);
    if (m_statusManager) {
        (void)m_statusManager->publishCheckMark(*this, index);
    }
    return 0;
}

HResult RecorderItemCacheList::toggleMarkAt(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
        return kRilFail;
    }
    return setMarkAt(index, !rows[static_cast<std::size_t>(index)].isMarked());
}

HResult RecorderItemCacheList::cyclePlaybackMode()
{
    const std::int32_t mode = playbackMode();
    MMSFUNC::MMSAddress address = rilPlaybackModeAddress();
    // playbackMode also answers 0 when it cannot read, so the binding is checked on its own before
    // writing. The modes go 0, 1, 2, 3 and back to 0.
    if (!address.isBound()) {
        return kRilFail;
    }
    const HVariant next(static_cast<std::int32_t>(mode >= 3 ? 0 : mode + 1));
    return hlib_failed(address.setValue(next)) ? kRilFail : 0u;
}

HResult RecorderItemCacheList::sortRows()
{
    (void)sort();
    // The play list is published after the sort, because the rows' order has changed.
    if (m_statusManager) {
        (void)m_statusManager->publishPlayList(*this);
    }
    return 0;
}

// Finds the row to play after or before a file. Take four rows with 0 and 2 marked, starting at 2,
// forward: row 3 is unmarked, then mode 2 ends with -1 while mode 3 wraps to row 0 and answers 0.
// An empty name starts at the current row; an unknown name gives -1.
std::int32_t RecorderItemCacheList::findPlayable(const std::string& name, std::int32_t mode, bool forward) const
{
    if (mode == 0 || rows.empty()) {
        return -1;
    }
    std::int32_t start = -1;
    if (name.empty()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].isCurrent()) {
                start = static_cast<std::int32_t>(i);
                break;
            }
        }
    } else {
        start = indexOf(name);
    }
    if (start < 0) {
        return -1;
    }
    // Repeating one file asks for no play-list mark.
    if (mode == 1) {
        return start;
    }
    const auto size = static_cast<std::int32_t>(rows.size());
    std::int32_t i = start;
    for (std::int32_t steps = 0; steps <= size; ++steps) {
        i += forward ? 1 : -1;
        if (i >= size || i < 0) {
            if (mode != 3) {
                return -1;
            }
            i = i < 0 ? size - 1 : 0;
        }
        // Back at the start after a full round: the file follows itself only when it is marked, as
        // with a single marked row in mode 3.
        if (i == start) {
            return rows[static_cast<std::size_t>(start)].isMarked() ? start : -1;
        }
        if (rows[static_cast<std::size_t>(i)].isMarked()) {
            return i;
        }
    }
    return -1;
}

HResult RecorderItemCacheList::makeUniqueFileName(const std::string& base, const std::string& extension,
                                                  std::string* out) const
{
    // Tries "a.wav", then "a(2).wav", "a(3).wav" and so on up to "a(9999).wav", and fails when
    // that one is taken too. Names are checked against the rows, so the listing should be up to
    // date.
    std::string name = base + "." + extension;
    for (std::int32_t counter = 2; indexOf(name) >= 0; ++counter) {
        if (counter > 9999) {
            return kRilFail;
        }
        name = base + "(" + std::to_string(counter) + ")." + extension;
    }
    *out = name;
    return 0;
}

void RecorderItemCacheList::setBlink(bool on) { Q_EMIT blinkRecPrepare(on); }

// A skip has to move even when the mode is 0 or 1, so it uses 2 and stops at the ends of the list.
// It wraps only in mode 3 while playing or paused.
std::int32_t RecorderItemCacheList::skipMode() const
{
    const std::int32_t t = transportState();
    return playbackMode() == 3 && (t == 1 || t == 3) ? 3 : 2;
}

void RecorderItemCacheList::selectFileByName(const std::string& name)
{
    const std::int32_t index = indexOf(name);
    if (index < 0) {
        return;
    }
    // The flag is read right after the emit, so a receiver that makes the selection itself must
    // say so during the signal. Otherwise the row is selected here.
    bool isSetSelected = false;
    Q_EMIT changeSelectedFile(index, isSetSelected);
    if (!isSetSelected) {
        (void)setCurrentIndex(index);
    }
}

// ---- Transport ----------------------------------------------------------------------------

std::int32_t RecorderItemCacheList::requestTransport(std::int32_t command, const QString& argument)
{
    if (status() == nullptr || deviceKind != 1) {
        return static_cast<std::int32_t>(kRilFail);
    }
    // An answer of 0 means the command was queued, not that it ran; it is checked again against
    // the recorder's state when it executes.
    Q_EMIT reqTransportCommand(command, argument, -1);
    return 0;
}

HResult RecorderItemCacheList::playCurrent()
{
    const RecorderItemCache row = currentRow();
    // Without a current audio file there is nothing to play; that is no error.
    if (!row.isValid() || !row.isAudioFile()) {
        return 0;
    }
    return runCommand(2, row.fileName);
}

void RecorderItemCacheList::openRecordConfirmation(std::int32_t command)
{
    IConsoleGUISystem* gui = getKeyServices().gui;
    if (gui == nullptr) {
        return;
    }
    KeyViewArguments args;
    args.insert(QStringLiteral("_Mode"), QStringLiteral("warningEditMakingList"));
    args.insert(QStringLiteral("_EditMode"), QStringLiteral("recording"));
    args.insert(QStringLiteral("_RecCommand"), command);
    (void)gui->openView(QStringLiteral("View_ConfirmRecorder"), args, true);
}

HResult RecorderItemCacheList::execTransportCommand(int command) { return execTransportCommand(command, QString()); }

// Translates a key or screen command into a command of runCommand. The two number sets differ: 2
// here means stop, while runCommand's 2 plays a file. Past the first checks the answer is 0 even
// when the started command fails or does not fit the present state.
HResult RecorderItemCacheList::execTransportCommand(int command, QString fileName)
{
    IRecorderStatus* s = status();
    if (deviceKind != 1 || s == nullptr || !isListReady()) {
        return kRilFail;
    }
    const std::int32_t level = fileCountLevel();
    if (level == 2 || (level == 1 && (command == 5 || command == 10 || command == 11))) {
        return kRilFail;
    }
    const std::int32_t t = s->getTransportState();
    if (t == 4) {
        return kRilFail;
    }
    const bool ready = isListReady();
    switch (command) {
    case 1:
    case 8:
        // Pause and resume depend on the transport: playing gives 5, recording 7, and paused gives
        // 8 when a recording is paused, else 6. From stop only command 1 goes on, starting the
        // prepared recording or the current file; 8 does nothing there.
        if (t == 1) {
            (void)runCommand(5, std::string());
        } else if (t == 2) {
            (void)runCommand(7, std::string());
        } else if (t == 3) {
            (void)runCommand(recordPhase != kIdle ? 8 : 6, std::string());
        } else if (command == 1) {
            if (recordPhase == kStandby) {
                (void)runCommand(10, std::string());
            } else if (recordPhase == kIdle) {
                (void)playCurrent();
            }
        }
        break;
    case 2:
        if (t != 0) {
            (void)runCommand(1, std::string());
        } else {
            // With the transport already stopped the recorder is not asked; this only leaves the
            // recording standby and its blinking.
            recordPhase = kIdle;
            setBlink(false);
        }
        break;
    case 3:
        if (recordPhase == kIdle) {
            (void)runCommand(15, std::string());
        }
        break;
    case 4:
        if (recordPhase == kIdle) {
            (void)runCommand(13, std::string());
        }
        break;
    case 5:
        // Only prepares a recording: runCommand's 9 enters standby, and a later command 1 or 6
        // starts it.
        if (t == 0 && recordPhase == kIdle) {
            if (ready) {
                (void)runCommand(9, std::string());
            } else {
                openRecordConfirmation(command);
            }
        }
        break;
    case 6:
        if (t == 0) {
            if (recordPhase == kStandby) {
                (void)runCommand(10, std::string());
            } else if (recordPhase == kIdle) {
                (void)playCurrent();
            }
        }
        break;
    case 7:
        (void)runCommand(3, rilBytes(fileName));
        break;
    case 9:
        if (t != 0) {
            (void)runCommand(12, std::string());
        } else {
            (void)playCurrent();
        }
        break;
    case 10:
        if (!ready) {
            openRecordConfirmation(command);
        } else if (t == 2) {
            if (!hlib_failed(runCommand(1, std::string()))) {
                // Replaces the 1 that runCommand has just stored, so it must come after the call.
                // When the stop is reported, onTransportChanged sees 11 and starts a new recording
                // instead of clearing the current file.
                lastCommand = 11;
            }
        } else if (t == 0 && recordPhase == kIdle) {
            (void)runCommand(10, std::string());
        }
        break;
    case 11:
        if (t == 0 && recordPhase == kIdle) {
            if (ready) {
                (void)runCommand(10, std::string());
            } else {
                openRecordConfirmation(command);
            }
        }
        break;
    default:
        break;
    }
    return 0;
}

HResult RecorderItemCacheList::execTransportCommandWithIndex(int command)
{
    return execTransportCommandWithIndex(command, QString(), -1);
}

HResult RecorderItemCacheList::execTransportCommandWithIndex(int command, QString fileName)
{
    return execTransportCommandWithIndex(command, fileName, -1);
}

HResult RecorderItemCacheList::execTransportCommandWithIndex(int command, QString fileName, int index)
{
    // Only 7 and 12 play a named file; the other commands ignore name and index. An empty name
    // falls back to command 1, which plays or pauses.
    if (command != 7 && command != 12) {
        return execTransportCommand(command);
    }
    if (fileName.isEmpty()) {
        return execTransportCommand(1);
    }
    std::string name;
    if (!resolveName(rilBytes(fileName), index, false, &name)) {
        return kRilFail;
    }
    // The named file goes straight to runCommand, past the checks in execTransportCommand, so they
    // are made here.
    if (deviceKind != 1 || !isListReady() || fileCountLevel() > 1 || transportState() == 4) {
        return kRilFail;
    }
    return runCommand(3, name);
}

HResult RecorderItemCacheList::setPlayListMark(bool bMark, QString fileName, int index)
{
    const std::int32_t i = indexOfResolved(rilBytes(fileName), index);
    if (i < 0) {
        return kRilFail;
    }
    return setMarkAt(i, bMark);
}

HResult RecorderItemCacheList::execSort(int sortMode, bool reverse)
{
    (void)pushSortKey(sortMode, reverse);
    return sortRows();
}

HResult RecorderItemCacheList::execChangeDirectory(QString dirName, int index)
{
    std::string name;
    if (!resolveName(rilBytes(dirName), index, true, &name)) {
        return kRilFail;
    }
    return changeDirectory(name);
}

HResult RecorderItemCacheList::startRecording()
{
    // The phase is set before the recorder is asked and goes back to idle when the request fails;
    // playAt ignores rows meanwhile.
    recordPhase = kRequested;
    setBlink(false);
    // The clock is read once, so the file name and the start time given to the recorder agree. 5
    // March 2024, 10:20:30 gives "20240305_102030.wav", or "20240305_102030(2).wav" when that name
    // is listed.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const QString base = QStringLiteral("%1%2%3_%4%5%6")
                             .arg(d.year())
                             .arg(d.month(), 2, 10, QLatin1Char('0'))
                             .arg(d.day(), 2, 10, QLatin1Char('0'))
                             .arg(t.hour(), 2, 10, QLatin1Char('0'))
                             .arg(t.minute(), 2, 10, QLatin1Char('0'))
                             .arg(t.second(), 2, 10, QLatin1Char('0'));
    std::string name;
    HResult r = makeUniqueFileName(rilBytes(base), "wav", &name);
    IRecorderDevice* dev = device();
    if (!hlib_failed(r) && dev != nullptr) {
        RecorderFormat format;
        format.channels = 2;
        format.sampleRate = rilLockFs();
        format.bits = 24;
        format.reserved = 0;
        ItemDateTime started;
        started.year = static_cast<std::uint16_t>(d.year());
        started.month = static_cast<std::uint8_t>(d.month());
        started.day = static_cast<std::uint8_t>(d.day());
        started.hour = static_cast<std::uint8_t>(t.hour());
        started.minute = static_cast<std::uint8_t>(t.minute());
        started.second = static_cast<std::uint8_t>(t.second());
        r = dev->record(name, format, name, std::string(), started);
    } else {
        r = kRilFail;
    }
    if (hlib_failed(r)) {
        recordPhase = kIdle;
        setBlink(false);
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return kRilFail;
    }
    // The file has no row yet. Clearing recordingAnnounced makes onTransportChanged list the
    // folder once the recorder reports that it is recording.
    currentFile = rilText(name);
    recordingAnnounced = false;
    busy = kBusyRecord;
    return 0;
}

HResult RecorderItemCacheList::endCommand(std::int32_t command, HResult result)
{
    // Stored even when the recorder declined the operation; onTransportChanged reads it at the
    // next stop to choose what follows.
    lastCommand = command;
    if (m_statusManager) {
        (void)m_statusManager->publishCurrentSong(*this);
        (void)m_statusManager->publishTransport(*this);
        Q_EMIT transportProcEnd();
    }
    return result;
}

// Carries out one command on the recorder and remembers it for the event that reports the result.
// busy admits one operation at a time and is set only when the recorder accepted the call. A
// declined stop, play or pause still answers 0; the failures reported are a busy or absent
// recorder and a recording that did not start.
HResult RecorderItemCacheList::runCommand(std::int32_t command, const std::string& fileName)
{
    IRecorderDevice* d = device();
    IRecorderStatus* s = status();
    if (busy != kNotBusy || d == nullptr || s == nullptr) {
        return kRilFail;
    }
    const std::int32_t t = s->getTransportState();
    switch (command) {
    case 1:
    case 12:
        // Cleared first, so that the reported stop does not lead on to the next file. The commands
        // differ afterwards: 1 forgets the current file, 12 plays the row selected by then.
        playContinue = false;
        if (!hlib_failed(d->stop())) {
            recordPhase = kIdle;
            setBlink(false);
            busy = kBusyStop;
        }
        break;
    case 2:
    case 4:
        // Command 2 plays the file, 4 only loads it, which keeps a paused transport quiet after a
        // skip.
        if (!hlib_failed(d->play(fileName, command == 2))) {
            currentFile = rilText(fileName);
            busy = kBusyPlay;
        }
        break;
    case 3:
        // Another file cannot simply replace a running one: it waits in queuedFile, and when the
        // stop is reported onTransportChanged plays it because lastCommand is 3. A refused stop
        // returns before endCommand, so the earlier command stays on record.
        if (t == 1 || t == 3) {
            const HResult r = d->stop();
            if (r == kRilFail) {
                return 0;
            }
            if (!hlib_failed(r)) {
                queuedFile = rilText(fileName);
                busy = kBusyStop;
            }
        } else if (!hlib_failed(d->play(fileName, true))) {
            currentFile = rilText(fileName);
            busy = kBusyPlay;
            // Started at once, so it is recorded as an ordinary play and the end of the file leads
            // on to the next one. As 3 it would play queuedFile instead.
            command = 2;
        }
        break;
    case 5:
    case 7:
        if (!hlib_failed(d->pause())) {
            busy = kBusyPause;
        }
        break;
    case 6:
    case 8:
        if (!hlib_failed(d->play(std::string(), true))) {
            busy = kBusyPlay;
        }
        break;
    case 9:
        playContinue = false;
        // Standby exists only in this list; the recorder is not told, so busy stays clear and no
        // event follows.
        recordPhase = kStandby;
        setBlink(true);
        break;
    case 10:
        return endCommand(command, startRecording());
    case 13: {
        // Checked before stopping, so a skip at the end of the list leaves the file playing. While
        // stopped only the selection moves. Otherwise the stop is sent, and onTransportChanged
        // searches again and plays the file (13) or, from pause, only loads it (14).
        const std::int32_t target = findPlayable(rilBytes(currentFile), skipMode(), true);
        if (target < 0) {
            break;
        }
        if (t == 0) {
            selectFileByName(rows[static_cast<std::size_t>(target)].fileName);
        } else if (t == 1 || t == 3) {
            if (t == 3) {
                command = 14;
            }
            if (!hlib_failed(d->stop())) {
                busy = kBusyStop;
            }
        }
        break;
    }
    case 15: {
        std::uint32_t position = 0;
        std::uint32_t time = 0;
        if (hlib_failed(s->getPlayPosition(&position, &time))) {
            break;
        }
        const std::int32_t target = findPlayable(rilBytes(currentFile), skipMode(), false);
        std::int32_t stopAs = 0;
        if (t == 0) {
            if (target >= 0) {
                selectFileByName(rows[static_cast<std::size_t>(target)].fileName);
            }
        } else if (t == 1) {
            // Past the beginning, a step back restarts the same file; at position 0 it goes to the
            // previous one. Playing at second 12 gives 17, at second 0 it gives 15, or nothing
            // without an earlier marked file. 18 and 16 are the same from pause and only load the
            // file.
            stopAs = position > 0 ? 17 : (target >= 0 ? 15 : 0);
        } else if (t == 3) {
            stopAs = position > 0 ? 18 : (target >= 0 ? 16 : 0);
        }
        if (stopAs != 0) {
            command = stopAs;
            if (!hlib_failed(d->stop())) {
                busy = kBusyStop;
            }
        }
        break;
    }
    default:
        break;
    }
    return endCommand(command, 0);
}

HResult RecorderItemCacheList::playAt(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
        return kRilFail;
    }
    // A folder over the file limit, or a recording being prepared, makes the choice of a row a
    // silent no-op, folders included.
    if (fileCountLevel() == 2 || recordPhase == kStandby || recordPhase == kRequested) {
        return 0;
    }
    const RecorderItemCache row = rows[static_cast<std::size_t>(index)];
    if (row.isFolder()) {
        return changeDirectory(row.fileName);
    }
    std::int32_t current = -1;
    (void)currentFileRow(&current);
    const std::int32_t t = transportState();
    // Another file is current. A recording is not interrupted; running playback is stopped with
    // 12, after which the row selected by then is played. When the row itself is current, or no
    // file is, the call pauses, resumes or starts.
    if (current >= 0 && current != index) {
        if (recordPhase == kRecording || recordPhase == kRecordPaused) {
            return 0;
        }
        if (t == 1 || t == 2 || t == 3) {
            return runCommand(12, std::string());
        }
        return t == 0 ? runCommand(2, row.fileName) : 0u;
    }
    if (t == 3) {
        return runCommand(recordPhase != kIdle ? 8 : 6, std::string());
    }
    if (t == 1 || t == 2) {
        return runCommand(recordPhase != kIdle ? 7 : 5, std::string());
    }
    return t == 0 ? runCommand(2, row.fileName) : 0u;
}

HResult RecorderItemCacheList::pauseOrResumeAt(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
        return kRilFail;
    }
    if (transportState() == 3) {
        return runCommand(recordPhase != kIdle ? 8 : 6, std::string());
    }
    return runCommand(recordPhase != kIdle ? 7 : 5, std::string());
}

// ---- Recorder events ------------------------------------------------------------------------

HResult RecorderItemCacheList::onRecPlayEvent(std::int32_t event)
{
    // May run on the recorder's thread, so it touches no member and only emits; notifyRecPlayEvent
    // does the work in the list's thread.
    Q_EMIT notifyRecPlay(event);
    return 0;
}

// The new file becomes a row only through a fresh look at the folder. If the recorder does not
// list it yet the answer is false, and onTransportChanged tries again at the next event that still
// reports recording.
bool RecorderItemCacheList::onRecordingStarted()
{
    (void)refreshDirectory(currentPath());
    (void)sort();
    const std::int32_t i = indexOf(rilBytes(currentFile));
    if (i < 0) {
        return false;
    }
    rows[static_cast<std::size_t>(i)].setTransportState(2);
    if (m_statusManager) {
        (void)m_statusManager->publishPlayList(*this);
    }
    Q_EMIT recFileGenerated();
    return true;
}

// Brings the current file's row and the recording phase in line with the transport, and after a
// stop starts whatever lastCommand calls for. Without a row for the current file it ends early,
// with no follow-up, publishing or signal.
void RecorderItemCacheList::onTransportChanged()
{
    IRecorderStatus* s = status();
    const std::int32_t t = s != nullptr ? s->getTransportState() : 4;
    if (t == 2 && !recordingAnnounced) {
        recordingAnnounced = onRecordingStarted();
    }
    const std::int32_t i = currentFile.isEmpty() ? -1 : indexOf(rilBytes(currentFile));
    if (i < 0) {
        return;
    }
    RecorderItemCache& row = rows[static_cast<std::size_t>(i)];
    if (t == 0) {
        row.setTransportState(0);
        recordPhase = kIdle;
        setBlink(false);
        // A copy, because runCommand overwrites currentFile when the next file starts.
        const std::string current = rilBytes(currentFile);
        const bool modeThree = playbackMode() == 3;
        auto playFound = [&](std::int32_t found, std::int32_t as) {
            if (found >= 0) {
                (void)runCommand(as, rows[static_cast<std::size_t>(found)].fileName);
            }
        };
        // The follow-ups call runCommand, which refuses while busy is set; notifyRecPlayEvent has
        // cleared it before coming here. 11, 1 and 12 act whatever playContinue says, since 1 and
        // 12 have cleared it themselves.
        switch (lastCommand) {
        case 11:
            (void)runCommand(10, std::string());
            break;
        case 1:
            currentFile.clear();
            break;
        case 12:
            (void)playCurrent();
            break;
        default:
            if (!playContinue) {
                break;
            }
            switch (lastCommand) {
            case 2:
            case 6: {
                // The file ended by itself after a play or a resume, so the playback mode decides.
                // In mode 0 nothing is found and the run of files ends.
                const std::int32_t found = findPlayable(current, playbackMode(), true);
                if (found < 0) {
                    playContinue = false;
                } else {
                    playFound(found, 2);
                }
                break;
            }
            case 3:
                (void)runCommand(2, rilBytes(queuedFile));
                break;
            case 13:
            case 14:
                // The target is searched again from the file that has just stopped. 13 plays it,
                // 14 came from pause and only loads it; 15 and 16 do the same backwards.
                playFound(findPlayable(current, modeThree ? 3 : 2, true), lastCommand == 13 ? 2 : 4);
                break;
            case 15:
            case 16:
                playFound(findPlayable(current, modeThree ? 3 : 2, false), lastCommand == 15 ? 2 : 4);
                break;
            case 17:
                (void)runCommand(2, current);
                break;
            case 18:
                (void)runCommand(4, current);
                break;
            default:
                break;
            }
            break;
        }
    } else if (t == 1) {
        row.setTransportState(1);
        // From now on a stop that was not asked for counts as the end of the file and may lead on
        // to the next.
        playContinue = true;
    } else if (t == 2) {
        row.setTransportState(2);
        recordPhase = kRecording;
        setBlink(false);
    } else if (t == 3) {
        // The transport's paused state is 3, but the row expects 4 for it.
        row.setTransportState(4);
        if (recordPhase == kRecording) {
            recordPhase = kRecordPaused;
            setBlink(false);
        }
    }
    if (m_statusManager) {
        (void)m_statusManager->publishCurrentSong(*this);
        (void)m_statusManager->publishTransport(*this);
    }
    Q_EMIT changeTransport(static_cast<RecPlay::TRANSPORT>(t));
}

void RecorderItemCacheList::applyPendingEdits()
{
    std::int32_t dropped = -1;
    if (pendingDeleteIndex >= 0 && static_cast<std::size_t>(pendingDeleteIndex) < rows.size()) {
        (void)WMSG::showWarning("WMID_MENU_GENERIC_DELETE");
        dropped = pendingDeleteIndex;
        if (rilText(rows[static_cast<std::size_t>(dropped)].fileName) == currentFile) {
            currentFile.clear();
        }
        rows.erase(rows.begin() + dropped);
        // The selection goes to the row that moved into the gap, or to the new last row: after
        // removing row 4 of five, min(4, 3) selects row 3.
        if (!rows.empty()) {
            (void)setCurrentIndex(std::min<std::int32_t>(dropped, static_cast<std::int32_t>(rows.size()) - 1));
        }
    }
    if (pendingRenameIndex >= 0 && static_cast<std::size_t>(pendingRenameIndex) < rows.size()) {
        (void)WMSG::showWarning("WMID_MENU_GENERIC_DONE");
        // Renamed before the refresh, so the new name is already among the rows and the recorder's
        // entry does not appear a second time.
        rows[static_cast<std::size_t>(pendingRenameIndex)].fileName = rilBytes(pendingRenameName);
    }
    pendingDeleteIndex = -1;
    pendingRenameIndex = -1;
    (void)refreshDirectory(currentPath());
    (void)sort();
    // Looked up by name after refresh and sort, since both can move rows and an earlier index
    // would be out of date.
    if (pendingSelect) {
        const std::int32_t i = indexOf(rilBytes(pendingSelectName));
        if (i >= 0) {
            (void)setCurrentIndex(i);
            (void)WMSG::showWarning("WMID_MENU_GENERIC_DONE");
        }
        pendingSelect = false;
    }
    if (m_statusManager) {
        (void)m_statusManager->publishPlayList(*this);
        (void)m_statusManager->publishState(*this);
    }
    Q_EMIT updateDirEntry(dropped, folderChanged);
}

void RecorderItemCacheList::notifyRecPlayEvent(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 4:
    case 5:
        // A change of device or media ends any operation still waited for, so busy is cleared
        // before the state is read again.
        busy = kNotBusy;
        updateDeviceState();
        break;
    case 3:
        busy = kNotBusy;
        onTransportChanged();
        break;
    case 7:
        busy = kNotBusy;
        completeFolderChange();
        break;
    case 8:
    case 10:
    case 11:
        // A listing event does not answer a play, pause, stop or record request, so busy values
        // from kBusyPlay to kBusyRecord stay until event 3. The test relies on the order of these
        // values.
        if (busy < kBusyPlay || busy > kBusyRecord) {
            busy = kNotBusy;
        }
        if (type == 10) {
            folderChanged = false;
        }
        // While a folder change is under way the stack still names the old folder, so edits and
        // relisting wait until event 7 has cleared pendingFolder.
        if (pendingFolder.isEmpty()) {
            applyPendingEdits();
        }
        break;
    case 12:
        // After a failed operation nothing may follow on from it: waiting edits, the current file
        // and lastCommand are dropped, so a later stop event does not start another file.
        busy = kNotBusy;
        pendingDeleteIndex = -1;
        pendingRenameIndex = -1;
        pendingSelect = false;
        playContinue = false;
        currentFile.clear();
        lastCommand = 0;
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        if (m_statusManager) {
            (void)m_statusManager->publishPlayContinue(*this);
        }
        break;
    default:
        break;
    }
}

}  // namespace ZORVAN
