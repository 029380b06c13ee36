#pragma once

// Records of the discovery engine, shared by the C functions
// (hsdp_manage.cpp) and the engine's task (hsdp_task.cpp). Not part of the
// library's interface.

#include "hsdp_list.h"
#include "hsdp_manage.h"

#include <cstdint>

namespace HSDP {

constexpr std::uint32_t kHsdpNetworkCount = 2;
constexpr std::uint32_t kHsdpServiceCount = 4;
constexpr std::uint32_t kHsdpCommCount = 2;
constexpr std::uint32_t kHsdpHostCount = 32;
constexpr std::uint32_t kHsdpObserverCount = 5;
constexpr std::uint32_t kHsdpTxQueueSize = kHsdpServiceCount + kHsdpHostCount;
// Receive buffer: as large as the socket service's longest datagram, so a
// datagram never stays queued for being too long.
constexpr std::uint32_t kHsdpReceiveBuffer = VSOCK_UDP_BUFFER_SIZE;
// A socket that could not be opened (its address not up yet, its port
// taken) is tried again after HSDP_TICK_MS, then after twice as long for
// each failure in a row, up to this wait.
constexpr std::uint32_t kHsdpOpenRetryMaxMs = 2000;

// Manager states.
constexpr std::uint8_t kHsdpStateNone = 0;
constexpr std::uint8_t kHsdpStateBuilt = 1;
constexpr std::uint8_t kHsdpStateStarted = 2;
constexpr std::uint8_t kHsdpStateRegistering = 3;
constexpr std::uint8_t kHsdpStateServing = 5;

// Event bits of the task.
constexpr std::uint32_t kHsdpBitTransmit = 0x02000000u;  // 25
constexpr std::uint32_t kHsdpBitReceive = 0x04000000u;   // 26
constexpr std::uint32_t kHsdpBitSocket = 0x08000000u;    // 27
constexpr std::uint32_t kHsdpBitOther = 0x10000000u;     // 28
constexpr std::uint32_t kHsdpBitNotify = 0x20000000u;    // 29
constexpr std::uint32_t kHsdpBitRegistered = 0x40000000u;// 30
constexpr std::uint32_t kHsdpBitTick = 0x80000000u;      // 31
constexpr std::uint32_t kHsdpWaitBits = 0xFE000000u;

// Transmit states of a socket.
constexpr int kHsdpTxIdle = 0;
constexpr int kHsdpTxReady = 1;
constexpr int kHsdpTxSending = 2;
constexpr int kHsdpTxCompleted = 3;

// A time-out on the engine's clock.
struct HsdpTimer {
    bool running = false;
    std::uint32_t start = 0;
    std::uint32_t duration = 0;
};

struct HsdpTxData {
    std::int32_t state = 0;  // 0 idle, 1 queued
    VSockSocketAddress destination;
    const std::uint8_t* datagram = nullptr;
    std::uint32_t length = 0;
};

struct HsdpService {
    std::int32_t handle = -1;
    std::uint8_t kind = 0;
    std::uint8_t flagsHigh = 0;
    std::uint8_t flagsLow = 0;
    std::uint8_t destinationGiven = 0;
    VSockIpAddress destination;
    std::uint8_t nameLength = 0;
    char name[HSDP_MAX_NAME] = {};
    std::uint16_t dataLength = 0;
    std::uint8_t data[HSDP_MAX_DATA] = {};
    std::uint8_t datagram[HSDP_MAX_DATAGRAM] = {};
    std::uint32_t datagramLength = 0;
    HsdpTxData tx;
    std::uint32_t interval = 0;
    HsdpTimer timer;
};

// Values the socket-event handler reports: the live part is written by the
// socket service's thread under the socket lock, the snapshot is read by
// the task under the main lock.
struct HsdpSocketValues {
    std::int32_t socketId = -1;
    std::uint32_t flags = 0;  // bit 0 datagram arrived, bit 1 send completed
    std::int32_t sendResult = 0;
    std::int32_t receiveError = 0;
    std::uint32_t arrived = 0;
};

struct HsdpSocketStatus {
    HsdpSocketValues snapshot;
    HsdpSocketValues live;
};

struct HsdpComm {
    HsdpComm() : txQueue(kHsdpTxQueueSize) {}
    std::int32_t socketId = -1;
    HsdpSocketStatus* status = nullptr;
    std::uint16_t index = 0;
    VSockIpAddress local;
    std::uint32_t pending = 0;
    std::uint8_t buffer[kHsdpReceiveBuffer] = {};
    int txState = kHsdpTxIdle;
    std::int32_t txResult = 0;
    HsdpTxData* inFlight = nullptr;  // the element handed to the socket service
    HsdpList<HsdpTxData> txQueue;
    // No socket: the next try to open one waits for openRetry (not running:
    // at once). openBackoffMs is the last wait, kept until the socket has
    // carried a datagram, so a socket that fails as soon as it opens is not
    // opened again ever faster.
    HsdpTimer openRetry;
    std::uint32_t openBackoffMs = 0;
};

struct HsdpNetwork {
    HsdpNetwork() : services(kHsdpServiceCount) {}
    VSockIpAddress local;
    std::uint16_t port = 0;
    HsdpComm* comm = nullptr;
    HsdpList<HsdpService> services;
};

struct HsdpLocalHost {
    HsdpServiceDescription description;
    HsdpTimer expiry;
    std::uint8_t changed = 0;
    std::uint8_t alive = 0;
    HsdpTxData tx;
};

struct HsdpObserver {
    std::uint16_t key = 0;
    HsdpObserverCallback callback = nullptr;
};

// The whole engine, allocated by the first hsdp_init and freed by the last
// hsdp_deinit.
struct HsdpManager {
    HsdpManager();

    std::uint8_t state = kHsdpStateNone;
    std::uint16_t taskId = 0;
    bool notifyReady = false;
    std::uint16_t mainLock = 0;
    std::uint16_t socketLock = 0;

    // Receive scratch.
    VSockSocketAddress scratchSource;
    HsdpServiceDescription scratch;

    HsdpNetwork networks[kHsdpNetworkCount];
    HsdpService services[kHsdpServiceCount];
    HsdpComm comms[kHsdpCommCount];
    HsdpLocalHost hosts[kHsdpHostCount];
    HsdpObserver observers[kHsdpObserverCount];
    HsdpSocketStatus socketStatus[kHsdpCommCount];

    HsdpList<HsdpNetwork> networkPool;
    HsdpList<HsdpNetwork> activeNetworks;
    HsdpList<HsdpService> servicePool;
    HsdpList<HsdpComm> commPool;
    HsdpList<HsdpComm> activeComms;
    HsdpList<HsdpLocalHost> hostPool;
    HsdpList<HsdpLocalHost> activeHosts;
    HsdpList<HsdpObserver> observerPool;
    HsdpList<HsdpObserver> activeObservers;
};

// The engine while it exists (null otherwise).
HsdpManager* hsdpManager();

// Main and socket lock: 4 and nothing locked without a lock id.
HResult hsdpLock(std::uint16_t id);
HResult hsdpUnlock(std::uint16_t id);

// The engine's clock.
std::uint32_t hsdpNow();
void hsdpTimerStart(HsdpTimer* timer, std::uint32_t durationMs);
bool hsdpTimerExpired(const HsdpTimer& timer);
// Whether the engine runs on a clock of the caller's (hsdp_setClock).
bool hsdpOwnClock();

// The notify function: sets the task's event bit of a notify type (0 notify
// pass, 1 registration, 2 socket event, else bit 28).
void hsdpNotify(int type);

// Closes a comm's socket and drops its receive and transmit state (main
// lock held).
void hsdpCloseComm(HsdpManager* m, HsdpComm* comm);

// Task entry (hsdp_task.cpp).
std::uint32_t hsdpTaskMain(void* param);
// Reports one completed tick cycle to hsdp_waitForTicks.
void hsdpCountTick();
// Reports that the task woke from its wait, to hsdp_waitForWakeups.
void hsdpCountWakeup();
// How long the task would sleep now before its next tick pass, in ms (0
// when the engine is not built).
std::uint32_t hsdpPlannedSleepMs();
// Tells hsdp_init that the task has started the manager (or could not).
void hsdpReportStarted();

}  // namespace HSDP
