#pragma once

#include "ZorvanClientLinkRules.h"
#include "ZorvanDirSyncStrategy.h"
#include "ZorvanFolderWatch.h"
#include "ZorvanHSDPAbstract.h"
#include "ZorvanReceivedFileCheck.h"
#include "ZorvanLinkServices.h"

#include "AbstractThread.h"
#include "ZorvanFacadeCollection.h"
#include "comctrl_EventMessenger.h"
#include "comctrl_ServerUnit.h"
#include "hmdp_Client.h"
#include "vcom_Interfaces.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ComControl {
class FileAccessor;
class MmsFieldFacade;
}
namespace MMS {
class IField;
}

namespace ZORVAN {

// The console link thread "Sync". On the adapter the GUI system chooses
// ("SetInterface") it sets up the editor's protocol unit (one event channel
// "EVT" and one memory channel per synchronised memory field, each over an
// MmsFieldFacade on the device control's field), connects to a console on
// "Connect", pulls the console's property memory, checks it (protocol
// "1.0", no other editor, the password), asks "DeviceControl" to prepare,
// announces itself ("SetClientType"), synchronises the memory fields and
// keeps the link alive. The stages are published as "EditorState" 0-6.
//
// A change written into a synchronised field wakes the thread (user event
// 0 through its facades' task key), which sends every pending change at
// once: changes written meanwhile leave together, each parameter with its
// latest value. The object timer ticks every 50 ms while anything is under
// way (the stages, folders being mirrored, changes flowing: then it is the
// safety net that sends what a wake-up might have missed); a synchronised
// link at rest ticks only when its keep-alive falls due, or, while the
// console's own keep-alives come first (each answered, which counts as this
// side's send), with the pass of the console's frame once a keep-alive
// period has gone by. Every state from 1 to 5 keeps the 50 ms tick, whose
// backstop (superviseAttempt) ends one that lost its connection unheard or
// stopped moving: every waiting state of the link has an end.
//
// Threads: messages, user events and the object timer run on the thread's
// own task; the unit's observer and event executor are called by the unit
// on this task too (the unit only runs here), the socket wake-up by the
// socket service (it only raises user event 16), the folder watch's ring by
// its own thread (it only raises user event 21).
//
// The class is written in files by concern: the thread, its messages and
// events (ZorvanClientSyncThread.cpp), the adapters
// (ZorvanClientSyncAdapters.cpp), the unit and the connection
// (ZorvanClientSyncConnection.cpp), the discovery
// (ZorvanClientSyncDiscovery.cpp, its port probe in
// ZorvanDiscoveryPortProbe.h), the stages (ZorvanClientSyncStages.cpp), the
// folders (ZorvanClientSyncFolders.cpp), the meters
// (ZorvanClientSyncMeters.cpp) and the tick (ZorvanClientSyncTick.cpp).
class ZorvanClientSyncThread : public TMS::AbstractThread,
                               public ComControl::IUnitConnectObserver,
                               public ComControl::IEventExecutor,
                               public VCOM::IVComWakeupFunction,
                               public HMDP::IHMDPClientCallback,
                               public HMDP::IClientMeterDataAccessor,
                               public IZorvanHSDPCallback {
public:
    static constexpr std::uint32_t kFieldCount = 18;
    // Scene banks A and B, library banks A and B.
    static constexpr std::uint32_t kDirCount = 4;
    static constexpr std::uint8_t kSourceId = 240;
    static constexpr std::int32_t kTimerId = 0;
    static constexpr std::uint32_t kUserSocket = 16;
    static constexpr std::uint32_t kUserDiscovery = 18;
    static constexpr std::uint32_t kUserMeters = 19;
    static constexpr std::uint32_t kUserSyncFinished = 20;
    static constexpr std::uint32_t kUserFolders = 21;
    // The task key of this thread's facades on the memory fields: its task
    // id with bit 16 set, so that a change wakes this thread (user event 0).
    static constexpr std::uint32_t kTaskKeyBit = 0x10000;

    // One adapter: name and IPv4 address text.
    struct Adapter {
        std::string name;
        std::string address;
        std::string netmask = "255.255.255.0";
    };
    using AdapterLister = std::vector<Adapter> (*)();
    // Test seams: the adapter list (default: the system's) and the console
    // port (default 50368).
    static void setAdapterLister(AdapterLister lister);
    // The system's adapters the link can use: up, running, able to
    // multicast, not the loopback, each with its first IPv4 address and
    // netmask.
    static std::vector<Adapter> systemAdapters();
    static void setConsolePort(unsigned short port);
    // How long the link waits in state 5 for "DeviceControl" to answer that
    // the scene banks were cleared before it gives the connection up
    // (default kSceneCleanupWaitMs; 0 restores it). Test seam.
    static constexpr std::uint32_t kSceneCleanupWaitMs = 120000;
    static void setSceneCleanupWait(std::uint32_t ms);
    // How long the console may stay silent before the link ends (default
    // LinkRules::kSilenceLimitMs; 0 restores it): a synchronised link's
    // supervision, and the backstop of a link still on its way (states 1 to
    // 5 without progress). Test seam.
    static void setSilenceLimit(std::uint32_t ms);
    // How long one of the states 1 to 5 may last at all (default
    // LinkRules::kStageLimitMs; 0 restores it). Test seam.
    static void setStageLimit(std::uint32_t ms);
    // Whether the tick sends the changes a wake-up left (default true): a
    // test turns the safety net off to see that a change is sent on its
    // wake-up alone. Test seam.
    static void setTickSendsChanges(bool on);

    ZorvanClientSyncThread();
    ~ZorvanClientSyncThread() override;

    std::string interfaceName() const;
    std::int32_t editorState() const { return m_editorState.load(); }
    // When the link last entered the editor state (0-6), in microseconds of
    // the steady clock; 0 before it ever did. Any thread (tools and
    // benchmarks time the stages by it).
    std::uint64_t stateEnteredUs(std::int32_t state) const
    {
        return state >= 0 && state <= 6 ? m_stateEnteredUs[static_cast<std::size_t>(state)].load() : 0;
    }
    std::int32_t direction() const { return m_direction.load(); }
    // Whether the link has its unit on the chosen adapter, set up whole: once
    // true, the discovery on that adapter has started and discoveryState
    // tells how it went. Any thread.
    bool hasUnit() const { return m_unitReady.load(); }
    // How many "Connect" commands this thread has handled, counted once the
    // command's outcome shows in editorState (2 for an attempt started, the
    // state unchanged for one refused). Any thread.
    std::uint32_t connectCommands() const { return m_connectCommands.load(); }
    // The period of the thread's tick in ms: 0 while it does not run, 50
    // while work is under way, longer while a synchronised link rests (then
    // the tick falls on the keep-alive). Any thread.
    std::uint32_t tickPeriod() const { return m_tickPeriod.load(); }
    // How often the tick was set to its short period from another one
    // (tests and tools: a link at rest sets it only for work). Any thread.
    std::uint32_t shortTickPlans() const { return m_shortTickPlans.load(); }
    // The key of this thread's facades (0 before it runs). Any thread.
    std::uint32_t taskKey() const;
    // True while the memories are synchronised in state 5 and the link waits
    // for "DeviceControl" to answer that the scene banks hold no stray file
    // (sending its memory, the editor mirrors its folders only after that).
    // Any thread.
    bool waitsForSceneCleanup() const { return m_waitingForCleanup.load(); }

    // Why the last "Connect" ended without a link, for the user: its cause
    // is noted before the editor state returns to 0 (or, for an attempt
    // refused at once, before "GUIBridge" hears "ConnectFailed"), and
    // cleared by the next "Connect". Any thread.
    enum class ConnectFailure : std::int32_t {
        None = 0,
        Refused,          // nothing takes connections at the address
        NoRoute,          // the network has no way to the address
        NoAnswer,         // the address did not answer in time
        WrongPassword,    // the console refused the password
        ConsoleFull,      // the console takes no further editor
        Failed,           // another reason of the system's
        NoInterface,      // no network interface for consoles is chosen
        InterfaceDown,    // the chosen interface is not up or has no IPv4 address
        LinkSetup,        // the link could not be set up on the chosen interface
        Lost,             // the console ended the connection before the link was up
    };
    ConnectFailure lastConnectFailure() const { return static_cast<ConnectFailure>(m_connectFailure.load()); }
    // The cause of a connect that the system refused with the error number
    // osError (ECONNREFUSED, EHOSTUNREACH, ...).
    static ConnectFailure connectFailureOf(int osError);
    // The cause's name as the GUI passes it on ("Refused", "NoRoute",
    // "NoAnswer", "WrongPassword", "ConsoleFull", "Failed", "NoInterface",
    // "InterfaceDown", "LinkSetup", "Lost"; "" for None).
    static const char* connectFailureName(ConnectFailure failure);
    // Why the link has no unit to connect with now, the cause a "Connect"
    // is refused with: None while it has one; NoInterface while no
    // interface was chosen; InterfaceDown while the chosen one is not up or
    // has no IPv4 address; LinkSetup when the unit could not be set up on
    // it. A "Connect" tries again to make the unit on the chosen interface
    // first. Any thread.
    ConnectFailure unitFailure() const { return static_cast<ConnectFailure>(m_unitFailure.load()); }
    // The network interface last chosen ("SetInterface"), whether or not the
    // link could use it ("" while none was chosen). Any thread.
    std::string chosenInterface() const;
    // Whether consoles can be looked for on the interface in use. The
    // discovery sends and hears its datagrams on one UDP port of the
    // interface's address; another program (another editor) holding that
    // port, found when the unit is made, keeps every console's answer from
    // this editor: PortHeld with the port. NotStarted: the discovery service
    // did not start. Connecting by address works all the same. Any thread.
    enum class Discovery : std::int32_t { Running = 0, PortHeld, NotStarted };
    struct DiscoveryState {
        Discovery state = Discovery::Running;
        unsigned short port = 0;  // the port held (PortHeld)
    };
    DiscoveryState discoveryState() const;

    // IUnitConnectObserver (the unit, on this task)
    void onConnected(int unitId) override;
    void onConnectFailed(int unitId) override;
    void onDisconnected(int unitId) override;
    void onSyncFinished(int unitId) override;
    // IEventExecutor: the events accepted from a console.
    [[nodiscard]] HResult execute(std::uint32_t executorId, const char* eventName, const char* argumentText) override;
    // IVComWakeupFunction (socket service thread)
    void wakeup(int ownerTaskId, VCOM::IVCom* socket) override;
    // HMDP::IHMDPClientCallback (socket service thread): raises user event 19.
    void onDataReady(HMDP::HMDPClient* client) override;
    // IZorvanHSDPCallback (discovery engine): raises user event 18.
    void onHsdpChanged() override;
    // HMDP::IClientMeterDataAccessor: one meter block into the meter pool
    // (banks below 80, kinds 0-2 matching the pool's bank); 0x80000000 for
    // a dropped block.
    HResult onMeterData(const std::uint8_t* header, const std::uint8_t* values, std::uint32_t size) override;

protected:
    HResult onInitialize(const TMS::MessageParameterMap& parameters) override;
    HResult onChangeSystemInfo() override;
    HResult onUserEvent(std::uint32_t bit) override;
    HResult onReceiveMessage(const TMS::AbstractMessage& message) override;
    HResult onTimer(std::int32_t timerId, std::uint32_t count) override;
    HResult onWaitDeadline() override;
    // After every pass: at rest, runs the tick's work when a keep-alive
    // period has gone by since the last tick; sets the tick for what is
    // under way.
    HResult onEventsDone() override;
    HResult onFinalize() override;

    // Makes the unit on the adapter (the one present when only one is)
    // and starts the discovery on it; notes why when it cannot
    // (unitFailure). The unit is kept when only the discovery fails.
    HResult startClient(const char* adapterName);
    HResult stopClient();
    HResult connect(const char* targetAddress, std::int32_t direction);
    HResult disconnect();
    HResult setEditorState(std::int32_t state);
    // Starts the synchronisation of every memory field of the main group
    // in the given direction, each field's frames sent as it starts.
    HResult startMemorySync(std::int32_t direction);
    HResult advanceSynchronization();
    // Asks "DeviceControl" to clear the scene banks of stray files; the
    // folders are mirrored once it has answered (no wait when that thread
    // does not run).
    HResult requestSceneCleanup();
    bool isGroupSynchronized(bool temporaryGroup);
    // Starts, re-times or stops the tick: none without a link, kTickMs
    // while anything is under way, at rest the time to the keep-alive.
    void planTick();
    // Something the tick drives or bounds is under way on a connected link.
    bool linkWorking();
    // The backstop of the tick: a link under way (states 1 to 6) whose unit
    // is neither connected nor connecting, or one on its way (1 to 5) that
    // made no progress within the silence limit or outlasted the stage
    // limit, ends here, at once, told as any end of an attempt (Lost, or
    // NoAnswer for one that stalled).
    void superviseAttempt();
    // Ends the link at once without a notice of the unit: the connection (or
    // the connect) is dropped and the end reported as the unit would;
    // cause is noted first for an attempt that was not yet up.
    void endLink(ConnectFailure cause);
    // The cause of an attempt that ended (kept when one is noted already),
    // and "ConnectFailed" with it to "GUIBridge", once per attempt.
    void tellConnectFailed(ConnectFailure cause);
    // The console's check failed (cause and log line); its message
    // (tellRefusal) follows once the link is closed.
    void noteRefusal(LinkRules::ConsoleCheck check);
    void tellRefusal(LinkRules::ConsoleCheck check);
    // A folder channel has files to send or under way, or a start held back
    // (what the unit's step serves besides the tick's supervision).
    bool foldersWorking();
    // A folder channel has anything a step of the unit moves on: it works
    // (foldersWorking) or ends. Stages below 6 always do.
    bool foldersStepping();
    // The directory channels' counters to "CommSession/DirSyncTo" and, when
    // they changed since the last report, to the console; then the files the
    // console sent that were refused (tellRefusedFiles).
    HResult updateDirSyncStatus();
    // Gathers the files the folders refused (too large, longer than
    // announced, not a file of the folder's kind) and, once no folder has
    // had a transfer or a refusal for kRefusalQuietMs (or the link ended),
    // tells the user in one message ("ReceivedFilesRefused" to "GUIBridge"):
    // each file once per connection.
    static constexpr std::uint32_t kRefusalQuietMs = 1000;
    void tellRefusedFiles(bool now);

private:
    // The adapter startClient takes for the name: the one of that name, or
    // the only one present; empty when none.
    static Adapter chooseAdapter(const char* adapterName);
    // Announces the editor and looks for consoles on the adapter; notes in
    // the discovery state when that does not work.
    void startDiscovery(const Adapter& chosen);
    // Takes the editor's announcement off the adapter (the discovery keeps
    // running for the next adapter).
    void stopDiscovery();
    // Stops the discovery as the thread ends.
    void endDiscovery();
    // Watches the mirrored folders, so that a change of one rings.
    void watchFolders();
    // The console's meters, from state 6 to the link's end.
    void openMeters();
    void closeMeters();
    // User event 19: the peak-hold flag, then the meter datagrams waiting.
    void receiveMeters();
    HResult bindMemoryChannels();
    void noteStateEntered(std::int32_t state);
    HResult setupDirectoryChannels();
    void resetDirSyncCounters();
    void releaseFieldFacades();
    HResult readPropertyText(const char* path, std::uint32_t element, bool* isText, std::string* text);
    // The value at path of a synchronised field, the last level at *element
    // when given: 0x80000000 for a missing field or address, else the read's
    // answer.
    HResult readFieldValue(std::uint32_t fieldIndex, const char* path, const std::uint32_t* element,
                           HVariant* value, std::uint8_t* origin);
    // A text of a synchronised field (last level at element); isText false
    // for a value that is not text.
    HResult readFieldText(std::uint32_t fieldIndex, const char* path, bool* isText, std::string* text,
                          std::uint32_t element = 0);
    HResult readFieldInt(std::uint32_t fieldIndex, const char* path, std::int32_t* value);
    // "Meter/PeakHold/On" of "Setup" to the meter pool's peak-hold flag.
    HResult applyPeakHold();
    LinkRules::ConsoleProperties readConsoleProperties();
    HResult sendTo(const char* thread, const char* command,
                   const std::vector<std::pair<const char*, std::string>>& texts,
                   const std::vector<std::pair<const char*, std::int32_t>>& numbers = {});
    HResult sendEvent(const char* name, const char* data);
    // "Common/SelectedCH" of "ConsoleSetup" and the origin of its last write.
    HResult readSelectedChannel(std::int32_t* channel, std::uint8_t* origin);
    HResult sendSelectedChannel();
    // In state 6: a selected channel changed on this side goes to the
    // console when the selection is linked towards it.
    void checkSelectedChannel();

    static constexpr std::uint32_t kSetupField = 3;
    static constexpr std::uint32_t kConsoleSetupField = 15;
    static constexpr std::int32_t kNoChannel = -1;
    // Origins of the values written by a link (the console's among them).
    static constexpr std::uint8_t kLinkOrigins = 224;

    std::unique_ptr<ComControl::ServerUnit> m_unit;
    std::atomic<bool> m_unitReady{false};
    ZorvanFacadeCollection m_facades;
    std::array<MMS::IField*, kFieldCount> m_fields{};
    std::array<std::unique_ptr<ComControl::MmsFieldFacade>, kFieldCount> m_fieldFacades;
    mutable std::mutex m_lock;
    std::string m_adapter;
    std::atomic<std::int32_t> m_direction{0};
    std::atomic<std::int32_t> m_editorState{0};
    std::array<std::atomic<std::uint64_t>, 7> m_stateEnteredUs{};
    std::atomic<std::uint32_t> m_connectCommands{0};
    std::atomic<std::int32_t> m_connectFailure{0};
    // The end of the current attempt has been told ("ConnectFailed", a
    // refusal): nothing more is, until the next "Connect".
    bool m_failureTold = false;
    // The console's property memory of this connection is in (stage 3's
    // pull ended), so that a connection lost before the check runs is still
    // told the check's outcome.
    bool m_propertiesIn = false;
    // When the current editor state was entered, on the link's tick.
    std::uint32_t m_stateSince = 0;
    std::atomic<std::int32_t> m_unitFailure{static_cast<std::int32_t>(ConnectFailure::NoInterface)};
    std::string m_chosenAdapter;  // under m_lock
    DiscoveryState m_discovery;   // under m_lock
    std::int32_t m_productState = 0;
    std::int32_t m_runMode = 0;
    std::int32_t m_mmsState = 0;
    LinkRules::ConnectPassword m_password;
    HMDP::HMDPClient m_meters{HMDP::HMDP_GROUP, HMDP::HMDP_PORT};
    bool m_metersOpen = false;
    bool m_discoveryStarted = false;
    std::string m_adapterAddress;
    std::string m_consoleAddress;
    bool m_refusalPending = false;
    std::int32_t m_lastSelectedChannel = kNoChannel;
    std::array<ZorvanDirSyncStrategy, kDirCount> m_dirStrategies;
    std::array<ZorvanReceivedFileCheck, kDirCount> m_dirIntakes;
    std::vector<std::string> m_refusedLines;  // not told yet
    std::set<std::string> m_refusedTold;      // folder and name, told on this connection
    std::uint32_t m_refusedQuietSince = 0;    // tick of the last transfer or refusal seen
    std::array<std::unique_ptr<ComControl::FileAccessor>, kDirCount> m_dirAccessors;
    ZorvanSyncCounters m_lastDirCounters{};
    bool m_dirChannelsReady = false;
    // "LibSync" "On" for a channel that was still ending.
    std::array<bool, kDirCount> m_dirStartPending{};
    // The "ClearGarbageFiles" request of this connection still unanswered
    // (its id; a reply with another id belongs to an earlier connection).
    bool m_cleanupPending = false;
    std::int32_t m_cleanupRequest = 0;
    std::uint32_t m_cleanupSince = 0;  // tick of the request
    std::atomic<bool> m_waitingForCleanup{false};
    // The link came up (state 6) since the last drop to state 0: that drop
    // ends a connection, which the strip tells ("Disconnected."); an attempt
    // that never linked (refused, given up, a wrong password) ends nothing.
    bool m_linked = false;
    std::atomic<std::uint32_t> m_tickPeriod{0};
    // Changes of this side went out since the last tick: the tick keeps its
    // short period as a safety net while they flow.
    bool m_changesFlowing = false;
    std::uint32_t m_lastProcess = 0;  // tick of the last periodic pass
    std::atomic<std::uint32_t> m_shortTickPlans{0};
    // When this thread last sent an event (m_ownSendSeen: it did).
    std::uint32_t m_lastOwnSend = 0;
    bool m_ownSendSeen = false;
    // Rings (user event 21) when an entry of a mirrored folder changes, so
    // that a resting link mirrors it at once.
    ZorvanFolderWatch m_folderWatch;
};

}  // namespace ZORVAN
