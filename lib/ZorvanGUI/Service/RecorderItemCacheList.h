#pragma once

#include "Service/RecorderDevice.h"

#include "ZorvanItemCache.h"
#include "ZorvanKeyServices.h"

#include "hlib_result.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The recorder's current folder as list rows (folders and audio files), its
// play list and current file, and the transport of the recorder screen, the
// recorder list cell and the recorder key turned into recorder calls: play,
// pause, stop, skip, repeat and record in sequence.
//
// Without a recorder (the editor's case) the list is empty, its device kind
// is 0, its transport state 4, and every transport command answers
// 0x80000000. The recorder is the one of the key services at construction
// (see RecorderDevice.h); once the key services publish another recorder the
// list treats its own as gone.
//
// Threads: the Qt main thread, except onRecPlayEvent (any thread; it only
// emits notifyRecPlay, which reaches the main thread queued) and the request
// signals, which other threads may emit (queued to their slots).
namespace ZORVAN {

class RecorderStatusManager;

// One directory entry of the recorder.
class RecorderItemCache : public ItemCache {
public:
    // Bits of flags.
    static constexpr std::uint32_t kStateMask = 0xFFu;
    static constexpr std::uint32_t kPausedBit = 0x4u;
    static constexpr std::uint32_t kMarkBit = 0x4000000u;
    static constexpr std::uint32_t kCurrentBit = 0x8000000u;
    static constexpr std::uint32_t kListedBit = 0x80000000u;
    enum Kind : std::int32_t { kFolder = 2, kWave = 4, kCompressed = 5 };

    explicit RecorderItemCache(ItemCacheListBase* rowOwner = nullptr) { owner = rowOwner; }
    RecorderItemCache(const RecorderItemCache&) = default;
    RecorderItemCache& operator=(const RecorderItemCache&) = default;
    RecorderItemCache(RecorderItemCache&&) = default;
    RecorderItemCache& operator=(RecorderItemCache&&) = default;
    ~RecorderItemCache() override;

    bool isValid() const override { return !m_null; }

    [[nodiscard]] bool isFolder() const { return kind == kFolder; }
    [[nodiscard]] bool isAudioFile() const { return kind == kWave || kind == kCompressed; }
    [[nodiscard]] bool isMarked() const { return (flags & kMarkBit) != 0; }
    [[nodiscard]] bool isCurrent() const { return (flags & kCurrentBit) != 0; }
    [[nodiscard]] std::uint32_t transportState() const { return flags & kStateMask; }
    // Seconds; the sixth entry value.
    [[nodiscard]] std::int32_t playTime() const { return entryValues[5]; }

    // State 4 sets the paused bit; any other value replaces bits 0 to 7.
    // Both store the flags back in the recorder (through the owning list).
    void setTransportState(std::int32_t state);
    void setMark(bool on);

    std::int32_t kind = 0;
    std::string fileName;
    std::string extraText1;
    std::int32_t entryValues[8] = {};
    std::string artistName;
    std::string extraText2;
    std::uint32_t flags = 0;

protected:
    bool m_null = false;
};

// The row that stands for no row: kind 0, not valid.
class NullRecorderItemCache : public RecorderItemCache {
public:
    NullRecorderItemCache() { m_null = true; }
};

// The rows, their column rules and the flag store of the recorder.
class RecorderItemCacheListCore : public ItemCacheListT<RecorderItemCache> {
public:
    RecorderItemCacheListCore(std::int32_t rowCount, std::int32_t dateFormat, std::int32_t timeFormat)
        : ItemCacheListT<RecorderItemCache>(rowCount, dateFormat, timeFormat)
    {
    }
    std::int32_t sortableColumnCount() override { return 5; }
    // 0 play-list mark (unmarked first), 1 kind (files first), 2 file name
    // (bytes), 3 artist, 4 play time (unsigned, shorter first).
    std::int32_t compare(std::int32_t column, bool descending, const RecorderItemCache& a,
                         const RecorderItemCache& b, bool primary) override;
    // Stores the row's flags in the recorder, keyed by its file name; nothing
    // without a recorder.
    virtual void storeEntryFlags(const RecorderItemCache& row) = 0;
};

class RecorderItemCacheList : public QObject,
                              public RecorderItemCacheListCore,
                              public IKeyRecorderCallback,
                              public IKeyRecorderList {
    Q_OBJECT

public:
    // What is being recorded.
    enum RecordPhase : std::int32_t { kIdle = 0, kStandby = 1, kRequested = 2, kRecording = 3, kRecordPaused = 4 };
    // The awaited recorder answer.
    enum Busy : std::int32_t { kNotBusy = 0, kBusyPlay = 1, kBusyPause = 2, kBusyStop = 3, kBusyRecord = 4,
                               kBusyFolder = 5 };

    // publishStatus: the list keeps a status manager that publishes its state
    // into the Status field.
    RecorderItemCacheList(bool publishStatus, std::int32_t rowCount, std::int32_t dateFormat,
                          std::int32_t timeFormat, QObject* parent = nullptr);
    ~RecorderItemCacheList() override;

    // The program's one list, built on first use without a status manager.
    static RecorderItemCacheList& instance();

    // --- IKeyRecorderCallback / IKeyRecorderList ---------------------------
    // Any thread: emits notifyRecPlay.
    HResult onRecPlayEvent(std::int32_t event) override;
    // The record phase.
    std::int32_t getRecordingStage() override { return recordPhase; }
    // Queues the command (reqTransportCommand) when a recorder is ready;
    // 0x80000000 (nothing queued) without one.
    std::int32_t requestTransport(std::int32_t command, const QString& argument) override;

    // --- Queries -----------------------------------------------------------
    // deviceKind 1: "/" and the folder stack joined with "/"; else "".
    QString currentPath() const;
    std::int32_t indexOf(const std::string& name) const;
    std::int32_t indexOfResolved(const std::string& name, std::int32_t index) const;
    // ".." when allowed; else the stored name of the row found as by
    // indexOfResolved; false when none.
    bool resolveName(const std::string& name, std::int32_t index, bool allowParent, std::string* out) const;
    // A copy of the row, or of the null row when out of range.
    RecorderItemCache rowAt(std::int32_t index) const;
    // The row of currentFile and its position, or the null row and -1.
    RecorderItemCache currentFileRow(std::int32_t* index) const;
    // The first row with the current bit, or the null row and -1.
    RecorderItemCache& selected(std::int32_t* index) override;
    RecorderItemCache currentRow();
    std::int32_t transportState() const;
    bool isListReady() const;
    bool canOperate() const;
    // 0 below the play-list limit (150), 1 at it, 2 above it.
    std::int32_t fileCountLevel() const;
    HResult getPlayPosition(std::uint32_t* position, std::uint32_t* time) const;
    // The capacity; used gets the used space (kilobytes). 0 and 0 without
    // a status.
    std::uint64_t getStorageSpace(std::uint64_t* used) const;
    // At most 32 bytes of the device's text; "" without a status.
    QString getDeviceName() const;
    std::int32_t playbackMode() const;
    std::int32_t sortColumnOrDefault();

    // --- Operations ----------------------------------------------------------
    HResult playAt(std::int32_t index);
    HResult pauseOrResumeAt(std::int32_t index);
    HResult setMarkAt(std::int32_t index, bool on);
    HResult toggleMarkAt(std::int32_t index);
    HResult setCurrentIndex(std::int32_t index);
    HResult cyclePlaybackMode();
    HResult sortRows();
    // The row search of skip and continuous play: mode 0 none, 1 the start
    // itself, 2 stops at either end, 3 wraps; -1 for none.
    std::int32_t findPlayable(const std::string& name, std::int32_t mode, bool forward) const;
    // base.extension, or base(2).extension ... while a row has that name.
    HResult makeUniqueFileName(const std::string& base, const std::string& extension, std::string* out) const;
    HResult refreshDirectory(const QString& folder);
    HResult changeDirectory(const std::string& name);
    void updateDeviceState();

    // Where a new recording takes its date and time from (the local clock
    // unless replaced).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    RecorderStatusManager* statusManager() const { return m_statusManager.get(); }

    void storeEntryFlags(const RecorderItemCache& row) override;

    // State (read by the screen and the status manager).
    QString currentFolder;
    std::int32_t deviceKind = 0;
    std::int32_t recordPhase = kIdle;
    QString currentFile;
    QString queuedFile;
    bool playContinue = false;
    std::int32_t lastCommand = 0;
    std::int32_t busy = kNotBusy;
    bool recordingAnnounced = true;
    QString pendingFolder;
    QStringList folderStack;
    std::int32_t pendingDeleteIndex = -1;
    std::int32_t pendingRenameIndex = -1;
    QString pendingRenameName;
    bool pendingSelect = false;
    QString pendingSelectName;
    bool folderChanged = false;

Q_SIGNALS:
    void changeConnectDevice();
    void changeTransport(RecPlay::TRANSPORT transport);
    void changeCurDir();
    void updateDirEntry(std::int32_t selectedIndex, bool canceldAdjustArea);
    void transportProcEnd();
    void blinkRecPrepare(bool isStartblink);
    void recFileGenerated();
    void changeSelectedFile(std::int32_t index, bool& isSetSelected);
    void notifyRecPlay(int type);
    void reqTransportCommand(int command, QString fileName, int index);
    void reqSetPlayListMark(bool bMark, QString fileName, int index);
    void reqSort(int sortMode, bool reverse);
    void reqChangeDirectory(QString dirName, int index);

public Q_SLOTS:
    HResult execTransportCommand(int command, QString fileName);
    HResult execTransportCommand(int command);
    void notifyRecPlayEvent(int type);
    HResult execTransportCommandWithIndex(int command, QString fileName, int index);
    HResult execTransportCommandWithIndex(int command, QString fileName);
    HResult execTransportCommandWithIndex(int command);
    HResult setPlayListMark(bool bMark, QString fileName, int index);
    HResult execSort(int sortMode, bool reverse);
    HResult execChangeDirectory(QString dirName, int index);

private:
    IRecorderDevice* device() const;
    IRecorderStatus* status() const;
    HResult runCommand(std::int32_t command, const std::string& fileName);
    HResult endCommand(std::int32_t command, HResult result);
    HResult startRecording();
    HResult playCurrent();
    void openRecordConfirmation(std::int32_t command);
    void onTransportChanged();
    bool onRecordingStarted();
    void completeFolderChange();
    void applyPendingEdits();
    void selectFileByName(const std::string& name);
    void setBlink(bool on);
    std::int32_t skipMode() const;
    bool entryAccepted(const RecorderEntry& entry) const;

    IRecorderDevice* m_device = nullptr;
    IKeyRecorder* m_keyRecorder = nullptr;
    IRecorderStatus* m_status = nullptr;
    std::unique_ptr<RecorderStatusManager> m_statusManager;
    std::function<QDateTime()> m_clock;
};

// Publishes the shared list as the recorder key's list (the key services'
// recorderList), keeping the other services. Qt main thread.
void installRecorderKeyList();

}  // namespace ZORVAN
