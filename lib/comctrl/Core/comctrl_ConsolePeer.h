#pragma once

// A stand-in for the console at the far end of the link, built from the same
// layers: a ConsoleUnit driven by its own thread, listening on a TCP port
// (127.0.0.1 in tests). It answers the editor as the console does: memory
// channels per configured field (the editor drives compare, sync and online
// updates; this side answers), the "Property" field holding what the editor
// checks before anything else (protocol version "1.0", the client types of
// the connected clients, the password digest), the event channel "EVT" (answers
// "SetClientType" with "onSetClientType"; executes only the events a console
// accepts), the four directory channels, and a keep-alive after one second
// without sending (its answers to the editor's events count as sends, so a
// link at rest carries one keep-alive a second and its answer, whichever
// side sends it).
//
// Threads: start, stop, invoke and the accessors may be called from any
// thread; the unit itself only runs on the peer's thread (use invoke).

#include "comctrl_ConsoleUnit.h"
#include "comctrl_EventMessenger.h"
#include "comctrl_FileAccessor.h"
#include "comctrl_MmsFacade.h"
#include "comctrl_UnitRunner.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ComControl {

// Executes an event only when its name is in the list; any other is
// refused (0x80000000: not executed, no response).
class FilteredEventExecutor : public IEventExecutor {
public:
  FilteredEventExecutor(IEventExecutor* inner, std::vector<std::string> accepted)
      : m_pInner(inner), m_Accepted(std::move(accepted)) {}
  [[nodiscard]] HResult execute(std::uint32_t executorId, const char* eventName, const char* argumentText) override;

private:
  IEventExecutor* m_pInner;
  std::vector<std::string> m_Accepted;
};

// The events a console accepts from an editor, and those an editor accepts
// from a console.
[[nodiscard]] const std::vector<std::string>& consoleAcceptedEvents();
[[nodiscard]] const std::vector<std::string>& editorAcceptedEvents();

// The password text a console compares with the editor's "Password": empty
// for an empty password, else the Base64 text of the MD5 digest of the
// password's UTF-8 bytes (the console keeps its texts in UTF-8; the editor
// hashes the same bytes). Never logged.
[[nodiscard]] std::string consolePasswordDigest(const char* password);

struct ConsolePeerField {
  std::string fieldName;   // "Mixing", "Property", ...
  std::string shortName;   // 1..3 characters: the channel name
  IMmsFacade* facade = nullptr;  // not owned; used on the peer's thread only
};

struct ConsolePeerFolder {
  std::string channel;     // "S_A", "S_B", "L_A", "L_B"
  std::string folderName;  // "SceneA", ...
  std::string path;
  std::uint32_t maxEntries = 1000;
  // The folder's file access (not owned; used on the peer's thread only).
  // Null: the peer's own accessor on path. Tests give one that misreports
  // what it sends, to play a hostile console.
  IFileAccessor* accessor = nullptr;
};

struct ConsolePeerConfig {
  // List the "Property" field first: the editor pulls it before the others.
  std::vector<ConsolePeerField> fields;
  // The console's password in UTF-8 (empty: none). Only its digest is
  // stored in the Property field; neither is ever logged.
  std::string password;
  // Marks another editor as connected in the client-type list.
  bool otherEditorConnected = false;
  std::vector<ConsolePeerFolder> folders;
  std::uint8_t originId = 1;
  std::uint32_t bufferSize = 0x100000;
  // Called on the peer's thread each time one of its channels ends a
  // synchronisation (none by default). Tests use it to act at a step of the
  // connection, for instance once the "Property" field is served.
  std::function<void(ConsoleUnit&)> onSyncFinished;
};

struct ConsolePeerEvent {
  std::string name;
  std::string args;
};

class ConsolePeer : public IUnitRunnerClient, public IUnitConnectObserver, public IEventExecutor {
public:
  ConsolePeer();
  ~ConsolePeer() override;
  ConsolePeer(const ConsolePeer&) = delete;
  ConsolePeer& operator=(const ConsolePeer&) = delete;

  // Starts the thread and listens on 127.0.0.1:port (0: a free port). The
  // socket service must be running.
  [[nodiscard]] HResult start(const ConsolePeerConfig& config, unsigned short port = 0);
  void stop();
  [[nodiscard]] unsigned short getPort() const { return m_Port; }
  [[nodiscard]] bool isConnected() const { return m_Connected.load(); }
  // Runs task with the unit on the peer's thread (UnitRunner::invoke: a
  // task not begun within timeoutMs is taken back, one under way waited for).
  bool invoke(const std::function<void(ConsoleUnit&)>& task, std::uint32_t timeoutMs = 60000);
  [[nodiscard]] std::vector<ConsolePeerEvent> receivedEvents();
  // The keep-alives this side has sent of its own (answers not counted).
  [[nodiscard]] std::uint32_t sentKeepAlives() const { return m_SentKeepAlives.load(); }

  // IUnitRunnerClient
  void onSocketEvents() override;
  void onTick(std::uint32_t elapsedMs) override;
  // IUnitConnectObserver
  void onConnected(int unitId) override;
  void onConnectFailed(int unitId) override;
  void onDisconnected(int unitId) override;
  void onSyncFinished(int unitId) override;
  // IEventExecutor (behind the accepted-events filter)
  [[nodiscard]] HResult execute(std::uint32_t executorId, const char* eventName, const char* argumentText) override;

  // The Property field's paths the peer fills.
  static constexpr const char* kProtocolVersionPath = "Specification/Unit/ProtocolVersion";
  static constexpr const char* kClientTypePath = "Status/CommSession/ClientType";
  static constexpr const char* kPasswordPath = "UserAccount/Unit/Password";

private:
  // Writes a text into the Property field (last level at element); runs on
  // the peer's thread.
  [[nodiscard]] HResult writeProperty(const char* path, std::uint32_t element, const char* text);
  [[nodiscard]] IMmsFacade* propertyFacade() const;
  // Sends "KeepAlive" once 1000 ms or more passed since this side last sent
  // a frame (its answers too); runs on the peer's thread.
  void sendKeepAliveIfDue();

  ConsolePeerConfig m_Config;
  UnitRunner m_Runner;
  std::unique_ptr<ConsoleUnit> m_pUnit;
  std::vector<std::unique_ptr<FileAccessor>> m_Accessors;
  FilteredEventExecutor m_Filter;
  std::atomic<bool> m_Connected{false};
  unsigned short m_Port = 0;
  std::uint32_t m_SinceSend = 0;
  std::atomic<std::uint32_t> m_SentKeepAlives{0};
  bool m_ReplyClientType = false;
  std::mutex m_EventMutex;
  std::vector<ConsolePeerEvent> m_Events;
};

}  // namespace ComControl
