#pragma once

// Moves single files between the editor and the console over one channel:
// sends a local file, fetches a file from the peer, deletes a file at the
// peer, and serves the same requests from the peer. A received file is
// written to a temporary file ("TMP" + unit id "%03d" + channel tag),
// readable by the user alone, and flushed and renamed to its name when
// complete (taking then the mode and group of the file it replaces, or a new
// file's: the accessor's move), before the last block is
// acknowledged (a failure is answered to the sender and reported); the file
// of that name is never truncated or written in place. A move that fails
// because the target is busy parks the file as <temporary>_<name> and a
// later tick retries it.
//
// File names from the peer are accepted only as plain names (no separator,
// no "..", at most 255 characters); offsets and sizes from the peer are
// checked against the transfer. One transfer at a time, stop-and-wait with
// one 2048-byte block in flight.
//
// What the peer sends is outside input and is taken in only within bounds:
// an announced size above FT_MAX_RECEIVED_BYTES is refused at the request
// (FT_E_FILE, nothing stored); a block that would run past the announced
// size cuts the transfer (FT_E_FILE, the temporary file removed); and a
// complete file must pass the owner's content check (IReceivedFileCheck)
// before it replaces or joins anything, else it is removed and refused. The
// temporary file is made new under "TMP" + unit id + tag + "_" +
// unforeseeable characters (fsw_createTemporary: exclusive, never through a
// link), so it still reads as a temporary name. Each refusal reaches the
// observer's onRefused with its reason.
//
// Threads: all on the unit's thread.

#include "comctrl_ConsoleNetworkProtocol.h"
#include "comctrl_FileAccessor.h"
#include "comctrl_UnitComponent.h"

#include "fcache_MBDFAbstractBlock.h"
#include "hlib_result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ComControl {

// Why a file the peer sent was not taken in.
enum class ReceiveRefusal {
  TooLarge = 1,    // announced above FT_MAX_RECEIVED_BYTES
  Overrun = 2,     // sent more bytes than it announced
  NotItsKind = 3,  // complete, but refused by the content check
};

// kind: 1 sending, 2 receiving, 3 deleting.
class IProgressMonitor {
public:
  virtual void onStart(const char* fileName, int kind, std::uint32_t size) = 0;
  virtual void onProgress(const char* fileName, int kind, std::uint32_t bytes, bool last) = 0;
  virtual void onFinished(const char* fileName, int kind, HResult result) = 0;
  virtual ~IProgressMonitor() = default;
  // A file the peer sent was refused (nothing of it was kept); called before
  // the transfer's onFinished, when it has one.
  virtual void onRefused(const char* fileName, ReceiveRefusal reason)
  {
    (void)fileName;
    (void)reason;
  }
};

// What a complete received file must be before it takes its name in the
// folder; the owner implements it (the editor opens the file as the scene,
// library or project file its name claims). Called on the unit's thread.
class IReceivedFileCheck {
public:
  virtual ~IReceivedFileCheck() = default;
  // temporaryName: the complete file under its temporary name, relative to
  // the accessor's folder; fileName: the name the peer gave it. False
  // refuses it: it is removed and never put in place.
  [[nodiscard]] virtual bool accepts(const char* temporaryName, const char* fileName) = 0;
};

constexpr std::uint32_t FT_BLOCK_SIZE = 2048;
constexpr std::uint32_t FT_BUFFER_SIZE = 2388;  // a FileData request with a full block
constexpr std::uint32_t FT_MAX_FILE_NAME = 255;
constexpr std::uint32_t FT_MAX_NAME = 23;
constexpr std::uint32_t FT_TIMEOUT_MS = 5000;
// The largest file taken from the peer: the most the console's container
// reader takes in one block, the bound a file dropped onto the editor gets.
constexpr std::uint64_t FT_MAX_RECEIVED_BYTES = FILECACHE::kBlockReadLimit;

// Response result codes.
constexpr HResult FT_E_BUSY = 0x80000002u;
constexpr HResult FT_E_MISMATCH = 0x80000003u;
constexpr HResult FT_E_BOTH_SENDING = 0x80000005u;
constexpr HResult FT_E_FILE = 0x80002000u;
constexpr HResult FT_E_SHORT_WRITE = 0x80002009u;

class FileTransferer : public UnitComponent {
public:
  enum State { Idle = 0, SendRequested = 1, ReceiveRequested = 2, Sending = 3, Receiving = 4, Deleting = 5 };

  void init(bool serverSide, IUnitComponentObserver* unit, int unitId);
  // 0x80000001 when name does not end within 24 characters.
  [[nodiscard]] HResult setup(const char* name, IFileAccessor* accessor, std::uint32_t originId);
  void setObserver(IProgressMonitor* observer) { m_pObserver = observer; }
  // The content check of received files (not owned; null: none).
  void setReceivedFileCheck(IReceivedFileCheck* check) { m_pIntake = check; }
  [[nodiscard]] IFileAccessor* getAccessor() const { return m_pAccessor; }

  // receive = false sends the local file, true fetches the peer's file.
  // 0x80000005 not attached, no accessor, or (fetch) a negative unit id;
  // 0x80000006 not idle or a packet pending; 0x80000001 an empty, over-long
  // or unsafe name; a file error when the local file cannot be opened.
  [[nodiscard]] HResult sendFile(bool receive, const char* fileName);
  [[nodiscard]] HResult deleteRemote(const char* fileName);
  [[nodiscard]] HResult cancel();
  // 0 idle, 1 sending, 2 receiving, 3 deleting, 4 other.
  [[nodiscard]] int getActivity() const;
  [[nodiscard]] bool getProgress(bool* receiving, std::uint32_t* bytesDone, std::uint32_t* size) const;
  [[nodiscard]] const char* getFileName() const { return m_FileName.c_str(); }
  [[nodiscard]] bool hasFileInHand() const { return m_State != Idle || m_Sender != Sender::None; }
  [[nodiscard]] int getState() const { return m_State; }
  [[nodiscard]] const std::vector<std::string>& getIncompleteFiles() const { return m_Incomplete; }
  void checkTimeout(std::uint32_t elapsedMs);
  [[nodiscard]] bool hasPendingOutput() const override { return m_Sender != Sender::None; }

  // "TMP", three digits, then an end of text or '_' before any '.' among
  // the next five characters.
  [[nodiscard]] static bool isTemporaryName(const char* name);
  // The file error code of an accessor result.
  [[nodiscard]] static HResult toFileError(HResult accessorResult);

  HResult reset() override;
  [[nodiscard]] HResult onSendPoll(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                   bool* more) override;
  [[nodiscard]] HResult onReceive(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                  const std::uint8_t* input, std::uint32_t inputLength,
                                  std::uint8_t* flags) override;

private:
  enum class Sender {
    None, SendFileReq, RequestFileReq, FileDataReq, CancelReq, DeleteReq,
    SendFileRes, RequestFileRes, FileDataRes, CancelRes, DeleteRes
  };
  struct Info {
    std::uint32_t bytes = 0;
    bool last = false;
    HResult result = 0;
  };
  enum class Finish { Sent = 0, Received = 1, Abort = 2, Reset = 3 };

  [[nodiscard]] static bool isResponse(Sender s) { return s >= Sender::SendFileRes; }
  [[nodiscard]] HResult build(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length);
  [[nodiscard]] HResult buildBlock(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length);
  void install(Sender s, HResult result = 0, std::uint32_t origin = 0, const char* name = nullptr,
               const char* file = nullptr, std::uint32_t offset = 0, std::uint32_t written = 0);
  // Builds the installed sender into the area; it stays installed when it
  // does not fit (busy).
  [[nodiscard]] HResult flushInto(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length);
  [[nodiscard]] HResult respond(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, Sender s,
                                HResult result, const cnpFileMsg& in, bool matched, std::uint32_t written = 0);
  void finish(Finish type, const Info& info, bool notify = true);
  [[nodiscard]] bool nameMatches(const char* name) const;
  [[nodiscard]] bool isUsableFileName(const char* file) const;
  [[nodiscard]] HResult makeTemporaryName();
  [[nodiscard]] HResult openForSending(const char* file);
  // Makes and opens the new temporary file of an incoming file (its name
  // into m_CurrentPath).
  [[nodiscard]] HResult openForReceiving();
  // Flushes and closes the complete temporary file, has it checked and
  // renames it to the file's name (parked when the target is busy). On
  // failure the temporary file is deleted and the file error answered; a
  // file the check refuses answers FT_E_FILE.
  [[nodiscard]] HResult commitReceived();
  void reportRefusal(const char* file, ReceiveRefusal reason);

  [[nodiscard]] HResult onSendFileRequest(std::uint8_t*, std::uint32_t, std::uint32_t*, const cnpFileMsg&);
  [[nodiscard]] HResult onRequestFileRequest(std::uint8_t*, std::uint32_t, std::uint32_t*, const cnpFileMsg&);
  [[nodiscard]] HResult onFileDataRequest(std::uint8_t*, std::uint32_t, std::uint32_t*, const cnpFileMsg&);
  [[nodiscard]] HResult onCancelRequest(std::uint8_t*, std::uint32_t, std::uint32_t*, const cnpFileMsg&);
  [[nodiscard]] HResult onDeleteRequest(std::uint8_t*, std::uint32_t, std::uint32_t*, const cnpFileMsg&);

  IUnitComponentObserver* m_pUnit = nullptr;
  int m_UnitId = -1;
  bool m_ServerSide = false;
  IFileAccessor* m_pAccessor = nullptr;
  IProgressMonitor* m_pObserver = nullptr;
  IReceivedFileCheck* m_pIntake = nullptr;
  char m_Name[FT_MAX_NAME + 1] = {};
  std::uint32_t m_OriginId = 0;

  State m_State = Idle;
  std::string m_TempName;     // "TMP" + unit id + tag: the stem of the temporary and parked names
  std::string m_CurrentPath;
  bool m_TemporaryMade = false;  // m_CurrentPath is a temporary file this side made
  bool m_StaleSwept = false;     // temporary files of an earlier run looked for
  std::string m_FileName;
  std::uint32_t m_FileSize = 0;
  std::uint32_t m_BytesDone = 0;
  std::uint32_t m_IdleTime = 0;
  std::vector<std::string> m_Incomplete;
  bool m_Parked = false;  // the last received file was parked

  Sender m_Sender = Sender::None;
  HResult m_SendResult = 0;
  std::uint32_t m_SendOrigin = 0;
  std::string m_SendName;
  std::string m_SendFile;
  std::uint32_t m_SendOffset = 0;
  std::uint32_t m_SendWritten = 0;
  std::uint32_t m_SentBlock = 0;  // bytes of the block in flight
  std::uint8_t m_Block[FT_BLOCK_SIZE] = {};
};

}  // namespace ComControl
