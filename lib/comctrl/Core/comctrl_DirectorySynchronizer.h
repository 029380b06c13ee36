#pragma once

// Mirrors one local folder (a scene or library bank) with the same folder of
// the peer while connected. The side that receives the SyncStart response
// pushes its whole folder; both sides then forward their local additions,
// changes and deletions, each filtered by the owner's exclusion strategy.
// Files that arrived from the peer are remembered (received-items
// strategy) so that the watcher's notices about them do not bounce back.
// A file whose send fails (locally, or refused by the peer as busy) is
// retried a bounded number of times after a short back-off that grows with
// each try, then given up and reported (getFailedNames,
// onComponentFinished). A folder entry that cannot be read (a dangling link,
// say) is skipped and reported (getSkippedNames); the rest is mirrored. A
// received file that cannot be put in place is reported as given up too.
// A file the peer sends is taken in only within the transferer's bounds and
// after the owner's content check (DirSyncOptions::intake); each refused
// file is kept with its reason for the owner (takeRefusals) to tell the
// user.
//
// Time is the sum of the elapsed times handed to process.
//
// Threads: all on the unit's thread; the folder's change notices are
// delivered inside the step (process), not on the watcher's thread.

#include "comctrl_ConsoleNetworkProtocol.h"
#include "comctrl_FileTransferer.h"
#include "comctrl_UnitComponent.h"

#include "fcache_VDir.h"
#include "fsw.h"
#include "hlib_result.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ComControl {

class IDirSyncStrategy {
public:
  virtual ~IDirSyncStrategy() = default;
  // True keeps the name out of the synchronisation.
  [[nodiscard]] virtual bool isExcluded(const char* fileName) = 0;
};

class IFileObserver {
public:
  virtual ~IFileObserver() = default;
  virtual void onFileDone(const char* fileName, int kind) = 0;
  virtual void onFileFailed(const char* fileName, int kind, HResult result) = 0;
  // A file the peer sent was refused (nothing of it kept).
  virtual void onFileRefused(const char* fileName, ReceiveRefusal reason)
  {
    (void)fileName;
    (void)reason;
  }
};

class IReceivedItemStrategy {
public:
  virtual ~IReceivedItemStrategy() = default;
  virtual void add(const char* fileName) = 0;
  [[nodiscard]] virtual bool contains(const char* fileName) = 0;
  [[nodiscard]] virtual bool clearsEachStep() const = 0;
  virtual void clear() = 0;
};

class ReceivedListStrategy : public IReceivedItemStrategy {
public:
  void add(const char* fileName) override;
  [[nodiscard]] bool contains(const char* fileName) override;
  [[nodiscard]] bool clearsEachStep() const override { return true; }
  void clear() override { m_Names.clear(); }

private:
  std::vector<std::string> m_Names;
};

// Name -> last-write time (local time) of the received file; a later local
// write makes the name pushable again.
class ReceivedMapStrategy : public IReceivedItemStrategy {
public:
  explicit ReceivedMapStrategy(const FILECACHE::VDir* folder) : m_pFolder(folder) {}
  void add(const char* fileName) override;
  [[nodiscard]] bool contains(const char* fileName) override;
  [[nodiscard]] bool clearsEachStep() const override { return false; }
  void clear() override { m_Times.clear(); }

private:
  [[nodiscard]] fsw_dateTime timeOf(const char* fileName) const;
  const FILECACHE::VDir* m_pFolder;
  std::map<std::string, fsw_dateTime> m_Times;
};

struct DirSyncOptions {
  bool useReceivedMap = true;              // name-to-time received-items strategy
  IDirSyncStrategy* exclusion = nullptr;   // not owned, may be none
  IReceivedFileCheck* intake = nullptr;    // not owned; none: complete files are taken as they are
};

// A file the peer sent that was not taken in, and why.
struct ReceivedFileRefusal {
  std::string fileName;
  ReceiveRefusal reason;
};

constexpr std::uint32_t DIRSYNC_MAX_RETRIES = 3;
// Back-off before retry n (1, 2, 3): n x this; the server side waits half
// of it longer, so that two sides pushing at the same moment fall apart.
constexpr std::uint32_t DIRSYNC_RETRY_BACKOFF_MS = 200;

class DirectorySynchronizer : public FILECACHE::IVDirTreeCallback, public UnitComponent, public IFileObserver {
public:
  enum State { Idle = 0, Preparing = 1, Syncing = 2, Ending = 3 };

  DirectorySynchronizer();
  ~DirectorySynchronizer() override;

  // 0x80000001 for a count of 0; 0x80000005 when already done.
  [[nodiscard]] HResult init(bool serverSide, IUnitComponentObserver* unit, int unitId, std::uint32_t transfererCount);
  [[nodiscard]] HResult setup(const char* folderName, const char* path, std::uint32_t maxEntries,
                              std::uint32_t originId, bool useMap, IDirSyncStrategy* exclusion);
  [[nodiscard]] HResult start(bool receive);
  [[nodiscard]] HResult end();
  HResult process(std::uint32_t elapsedMs);
  // 0 idle; 1 preparing or scanning; 2 syncing with the scan done; 3 ending.
  [[nodiscard]] int getState() const;
  void getCounts(std::uint32_t* remaining, std::uint32_t* pending) const;
  [[nodiscard]] HResult getProgress(std::string* fileName, bool* receiving, std::uint32_t* bytesDone,
                                    std::uint32_t* size) const;
  [[nodiscard]] FileTransferer* getTransferer(std::uint32_t i) const
  {
    return i < m_Transferers.size() ? m_Transferers[i].get() : nullptr;
  }
  [[nodiscard]] std::uint32_t getTransfererCount() const { return static_cast<std::uint32_t>(m_Transferers.size()); }
  // Names given up: sends that failed after the bounded retries, and
  // received files that could not be put in place.
  [[nodiscard]] const std::vector<std::string>& getFailedNames() const { return m_Failed; }
  // Folder entries left out of the scans because they could not be read.
  [[nodiscard]] const std::vector<std::string>& getSkippedNames() const { return m_Skipped; }
  // The files refused since the last call, in the order they came (each
  // refusal once; the list is emptied).
  [[nodiscard]] std::vector<ReceivedFileRefusal> takeRefusals();
  [[nodiscard]] const FILECACHE::VDir& getFolder() const { return m_Folder; }
  [[nodiscard]] bool hasPendingOutput() const override { return m_Sender != Sender::None; }

  // IVDirTreeCallback
  void onTreeChanged(int kind, const char* name) override;
  // IFileObserver
  void onFileDone(const char* fileName, int kind) override;
  void onFileFailed(const char* fileName, int kind, HResult result) override;
  void onFileRefused(const char* fileName, ReceiveRefusal reason) override;

  HResult reset() override;
  [[nodiscard]] HResult onSendPoll(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                   bool* more) override;
  [[nodiscard]] HResult onReceive(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                  const std::uint8_t* input, std::uint32_t inputLength,
                                  std::uint8_t* flags) override;

private:
  enum class Sender { None, StartReq, PrepareReq, EndReq, StartRes, PrepareRes, EndRes };

  class FileMonitor : public IProgressMonitor {
  public:
    explicit FileMonitor(IFileObserver* owner) : m_pOwner(owner) {}
    void onStart(const char*, int, std::uint32_t) override {}
    void onProgress(const char* fileName, int kind, std::uint32_t, bool last) override
    {
      if (last) m_pOwner->onFileDone(fileName, kind);
    }
    void onFinished(const char* fileName, int kind, HResult result) override
    {
      if (result != 0) m_pOwner->onFileFailed(fileName, kind, result);
    }
    void onRefused(const char* fileName, ReceiveRefusal reason) override { m_pOwner->onFileRefused(fileName, reason); }

  private:
    IFileObserver* m_pOwner;
  };

  HResult queue(const char* fileName, bool retry);
  // Counts a failed try of name: queued again after the back-off, or given
  // up and reported once the retries are spent.
  void retryLater(const std::string& name, HResult result);
  void releaseDueRetries();
  [[nodiscard]] bool isDelayed(const std::string& name) const;
  [[nodiscard]] bool folderHolds(const std::string& name) const;
  [[nodiscard]] bool isSyncable(const std::string& name);
  [[nodiscard]] FileTransferer* freeTransferer() const;
  [[nodiscard]] HResult pushName(FileTransferer* t, const std::string& name);
  void startScan();
  void install(Sender s, std::uint32_t value, HResult result);
  [[nodiscard]] HResult respond(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, Sender s,
                                std::uint32_t value, HResult result);
  [[nodiscard]] HResult build(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length);
  void startWatching();

  IUnitComponentObserver* m_pUnit = nullptr;
  bool m_ServerSide = false;
  std::uint32_t m_OriginId = 0;
  std::vector<std::unique_ptr<FileTransferer>> m_Transferers;
  FileMonitor m_Monitor;
  IDirSyncStrategy* m_pExclusion = nullptr;
  FILECACHE::VDir m_Folder;
  bool m_FolderSet = false;
  State m_State = Idle;
  bool m_EndFlag = false;
  std::vector<std::string> m_ScanList;  // snapshot of the folder's files
  std::size_t m_ScanPos = 0;
  std::deque<std::string> m_Pending;
  std::unique_ptr<IReceivedItemStrategy> m_pReceived;
  std::map<std::string, std::uint32_t> m_Retries;
  std::vector<std::pair<std::string, std::uint64_t>> m_Delayed;  // name, due time
  std::uint64_t m_Clock = 0;                                      // ms
  std::vector<std::string> m_Failed;
  std::vector<std::string> m_Skipped;
  std::vector<ReceivedFileRefusal> m_Refused;
  Sender m_Sender = Sender::None;
  std::uint32_t m_SendValue = 0;
  HResult m_SendResult = 0;
};

}  // namespace ComControl
