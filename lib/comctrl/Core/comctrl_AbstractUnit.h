#pragma once

// A unit is one console connection together with the protocol components
// that share it: event messengers, memory synchronizers, file transferers
// and directory synchronizers (each with its own transferer), on the
// channels of one multiplexer. Channel order: events, memory, files, then
// per directory synchronizer the synchronizer (even) and its transferer
// (odd, tag 'd' + "%02X%01X" of (i, 0)).
//
// Threads: the unit has no lock. All its operations, the socket callbacks
// (through the owner's dispatch), the multiplexer and every component run
// on the owner's thread; observers are called inside the unit's call stack.

#include "comctrl_DirectorySynchronizer.h"
#include "comctrl_ESP.h"
#include "comctrl_EventMessenger.h"
#include "comctrl_FileTransferer.h"
#include "comctrl_MmsSynchronizer.h"
#include "comctrl_UnitComponent.h"

#include "hlib_result.h"
#include "vcom_Interfaces.h"
#include "vcom_SocketAddress.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ComControl {

struct FileProgress {
  std::string fileName;
  int direction = 1;  // 2 while data flows from server to client
  std::uint32_t bytesDone = 0;
  std::uint32_t size = 0;
};

// The multiplexer's byte stream over a connected socket of the socket
// classes.
class EspVComSocket : public IEspSocket {
public:
  explicit EspVComSocket(VCOM::IVCom* socket) : m_pSocket(socket) {}
  HResult read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override;
  HResult write(const std::uint8_t* data, std::uint32_t count, std::uint32_t* written) override;
  HResult writeTwo(const std::uint8_t* first, std::uint32_t firstCount, const std::uint8_t* second,
                   std::uint32_t secondCount, std::uint32_t* written) override;
  std::uint32_t getSendSpace() override;
  void close() override;
  bool requestSendEvent() override;

private:
  VCOM::IVCom* m_pSocket;
};

class AbstractUnit : public IUnitComponentObserver {
public:
  AbstractUnit() = default;
  ~AbstractUnit() override;
  AbstractUnit(const AbstractUnit&) = delete;
  AbstractUnit& operator=(const AbstractUnit&) = delete;

  void onComponentFinished(UnitComponent* component) override;

  [[nodiscard]] virtual bool isServerUnit() const = 0;
  [[nodiscard]] virtual HResult disconnect() = 0;
  // Lets every memory channel send its pending changes; their frames leave
  // together in one write at once. 0x80000003 before initialise.
  [[nodiscard]] HResult sendMmsChanges();
  [[nodiscard]] HResult process(std::uint32_t elapsedMs);
  // Brackets calls that send (events, changes) one after another outside
  // the socket's events: their frames leave in one write as the bracket
  // closes, without waiting for a send event. Brackets nest. closeBurst: 0,
  // or 0x80000000 when the write failed (the connection is then closed).
  void openBurst();
  [[nodiscard]] HResult closeBurst();
  // Within a bracket (or a socket event's pass): the frames queued so far
  // leave now. 0, or 0x80000000 when the write failed.
  [[nodiscard]] HResult sendQueued();
  // The changes a synchronisation's phases apply reach the fields' tasks
  // once no memory channel is in a phase: one wake-up per root for the
  // whole synchronisation. By default the unit raises them as the last phase
  // ends; an owner that raises them itself (raiseHeldNotices, after it has
  // acted on the end of the synchronisation) says so here, and the unit's
  // tick raises any it left. raiseHeldNotices does nothing while a channel
  // is in a phase.
  void setOwnerRaisesNotices(bool owner) { m_OwnerRaisesNotices = owner; }
  void raiseHeldNotices();
  [[nodiscard]] const VCOM::VComSocketAddress& getAddress() const { return m_PeerAddress; }

  [[nodiscard]] HResult setEventChannelName(std::uint32_t i, const char* name);
  [[nodiscard]] HResult setupEventMessenger(std::uint32_t i, const char* name, IEventExecutor* executor,
                                            std::uint32_t executorId);
  [[nodiscard]] IEventExecutor* getEventExecutor(std::uint32_t i) const;
  [[nodiscard]] HResult sendEvent(std::uint32_t i, int ignored, const char* name, const char* args);

  [[nodiscard]] HResult setMmsChannelName(std::uint32_t i, const char* name);
  [[nodiscard]] HResult setupMmsSynchronizer(std::uint32_t i, const char* fieldName, IMmsFacade* facade,
                                             const std::uint8_t* filterImage, std::uint32_t filterImageSize,
                                             std::uint8_t originId);
  [[nodiscard]] IMmsFacade* getMmsFacade(std::uint32_t i) const;
  [[nodiscard]] HResult startMmsSync(std::uint32_t i, int direction);
  [[nodiscard]] HResult goMmsOnline(std::uint32_t i);
  [[nodiscard]] HResult stopMmsSync(std::uint32_t i);
  [[nodiscard]] HResult startMmsCompare(std::uint32_t i);
  [[nodiscard]] HResult pushMmsAll(std::uint32_t i);
  [[nodiscard]] bool isMmsOnline(std::uint32_t i) const;
  [[nodiscard]] HResult getMmsState(std::uint32_t i, int* state) const;
  [[nodiscard]] bool isMmsIdentical(std::uint32_t i) const;

  [[nodiscard]] HResult setFileChannelName(std::uint32_t i, const char* name);
  [[nodiscard]] HResult setupFileTransferer(std::uint32_t i, const char* name, IFileAccessor* accessor,
                                            std::uint32_t originId);
  [[nodiscard]] IFileAccessor* getFileAccessor(std::uint32_t i) const;
  [[nodiscard]] HResult setFileObserver(std::uint32_t i, IProgressMonitor* observer);
  [[nodiscard]] HResult sendFile(std::uint32_t i, const char* fileName, int direction);
  [[nodiscard]] HResult getFileState(int* state, std::uint32_t i) const;
  [[nodiscard]] HResult getFileProgress(FileProgress* progress, std::uint32_t i) const;
  [[nodiscard]] HResult cancelFile(std::uint32_t i);

  [[nodiscard]] HResult setDirSyncChannelName(std::uint32_t i, const char* name);
  [[nodiscard]] HResult setupDirSync(std::uint32_t i, const char* folderName, const char* path,
                                     std::uint32_t maxEntries, IFileAccessor* accessor, std::uint32_t originId,
                                     const DirSyncOptions& options);
  [[nodiscard]] HResult startDirSync(std::uint32_t i, int direction);
  [[nodiscard]] HResult getDirSyncState(int* state, std::uint32_t i) const;
  [[nodiscard]] HResult getDirSyncCounts(std::uint32_t* remaining, std::uint32_t* pending, std::uint32_t i) const;
  [[nodiscard]] HResult getDirSyncProgress(FileProgress* progress, std::uint32_t i) const;
  [[nodiscard]] HResult endDirSync(std::uint32_t i);

  // Access for owners and tests (none when out of range).
  [[nodiscard]] DirectorySynchronizer* getDirSync(std::uint32_t i) const;
  [[nodiscard]] MmsSynchronizer* getMmsSynchronizer(std::uint32_t i) const;
  [[nodiscard]] std::uint32_t getChannelCount() const { return m_ChannelCount; }
  [[nodiscard]] UnitComponent* getChannelComponent(std::uint32_t index) const;
  [[nodiscard]] ESP* getMultiplexer() const { return m_pEsp.get(); }
  [[nodiscard]] int getUnitId() const { return m_UnitId; }
  // Something has been received on the current connection (the tick at
  // which it last was: getLastReceiveTime of the concrete unit).
  [[nodiscard]] bool hasReceived() const { return m_ReceiveSeen; }
  [[nodiscard]] bool isInitialised() const { return m_Initialised; }

  // Maps a component result for the unit's callers.
  [[nodiscard]] static HResult mapComponentResult(HResult r);
  // Maps a socket result.
  [[nodiscard]] static HResult mapSocketResult(HResult r);

protected:
  // Creates the multiplexer and the components (the concrete unit's
  // initialize calls it after setting up its socket). 1 (nothing changed)
  // when already initialised; 0x80000002 for unitId < 0; 0x80000005 when an
  // allocation fails.
  [[nodiscard]] HResult initializeUnit(int unitId, std::uint32_t nEvent, std::uint32_t nMms, std::uint32_t nFile,
                                       std::uint32_t nDirSync, IUnitConnectObserver* observer,
                                       std::uint32_t bufferSize);
  // Connection came up on socket: attaches it and registers every channel.
  // 0x80000006 when a registration fails; the concrete unit then closes the
  // connection and tells its observer a failed connect. Virtual so that a
  // test's unit can refuse it.
  [[nodiscard]] virtual HResult connectChannels(IEspSocket* socket);
  // Unregisters every channel and detaches the multiplexer.
  [[nodiscard]] HResult disconnectChannels();
  // The data path after the socket's receive and send events.
  void onDataReceived();
  void onDataSent();
  // Once no memory channel is in a phase: the digests of whole roots
  // received are computed from the held bytes, so that the next summary
  // finds them. Called on a periodic tick and on disconnection, never in
  // the pass that completes a synchronisation (its waiter runs then).
  void settleDigests();
  [[nodiscard]] bool anyMmsInPhase() const;
  [[nodiscard]] bool directionReceives(int direction) const
  {
    return isServerUnit() ? direction == 2 : direction == 1;
  }
  [[nodiscard]] std::uint32_t currentTick() const;

  bool m_Initialised = false;
  bool m_OwnerRaisesNotices = false;
  int m_UnitId = -1;
  VCOM::VComSocketAddress m_PeerAddress;
  IUnitConnectObserver* m_pObserver = nullptr;
  std::unique_ptr<ESP> m_pEsp;
  bool m_ReceiveSeen = false;
  std::uint32_t m_LastReceive = 0;
  bool m_SendSeen = false;
  std::uint32_t m_LastSend = 0;
  std::vector<std::unique_ptr<EventMessenger>> m_Events;
  std::vector<std::unique_ptr<MmsSynchronizer>> m_Mms;
  std::vector<std::unique_ptr<FileTransferer>> m_Files;
  std::vector<std::unique_ptr<DirectorySynchronizer>> m_DirSyncs;
  std::uint32_t m_ChannelCount = 0;
};

}  // namespace ComControl
