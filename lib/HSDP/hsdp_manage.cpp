/*
 * Runs the life of the discovery engine and its public calls: building and freeing it, registering
 * services, listing discovered hosts and adding observers. hsdp_init publishes the engine and
 * starts its task; a registration then attaches a service to a network (one local address and port
 * with one socket record), builds its datagram once and wakes the task. Records move between the
 * engine's fixed pools and active lists, so registering allocates nothing. Registering, listing
 * and observer calls take the lifetime lock first and the main lock inside it. The clock,
 * discovery port and tick counters live outside the engine and outlast it.
 */
#include "hsdp_manage.h"
#include "hsdp_manager_p.h"

#include "hlib_debug.h"
#include "os_support.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace HSDP {

namespace {

// Outside the manager: the usage count of hsdp_init (not locked: one
// caller thread), the engine and its clock.
int g_hsdpUsage = 0;
// Null means there is no engine. hsdp_init and hsdp_deinit change it only under g_hsdpEngineMutex,
// so a function holding that mutex can rely on the pointer until it lets go.
std::atomic<HsdpManager*> g_hsdpManager{nullptr};
std::atomic<HsdpClock> g_hsdpClock{nullptr};
// Read only when a registration gives port 0, so a change leaves networks that already exist on
// their old port.
std::atomic<std::uint16_t> g_hsdpDiscoveryPort{HSDP_PORT};

// The engine's lifetime lock: every function that reads the engine holds it
// from fetching the engine until it is done (taking the main lock inside
// it), and hsdp_deinit holds it while it takes the engine out of service and
// frees it with its locks. So no caller can hold or wait for a lock that is
// being deleted. The engine's task never takes it (hsdp_deinit ends the
// task before taking it).
std::mutex g_hsdpEngineMutex;

// Tick cycles of the task and the start report, for hsdp_init and tests.
std::mutex g_hsdpTickMutex;
std::condition_variable g_hsdpTickChanged;
// This counter and g_hsdpWakeups are not reset by hsdp_init, so waiters compute their target from
// the value they find, not from zero.
std::uint64_t g_hsdpTicks = 0;
std::uint64_t g_hsdpWakeups = 0;
bool g_hsdpStarted = false;

constexpr std::uint32_t kHsdpStartWaitMs = 5000;

bool hsdpZeroAddress(const VSockIpAddress& a)
{
    if (a.family != 0 || a.scopeId != 0) {
        return false;
    }
    for (std::uint8_t b : a.address) {
        if (b != 0) {
            return false;
        }
    }
    return true;
}

// Compares exact bytes, so case matters. The length test comes first and keeps memcmp from running
// over names of different length.
bool hsdpSameName(const HsdpService& s, const char* name, std::uint32_t length)
{
    return s.nameLength == length && std::memcmp(s.name, name, length) == 0;
}

// Holds the main lock for a scope.
class HsdpMainLock {
public:
    // A null engine gives id 0, for which hsdpLock and hsdpUnlock do nothing. The id is copied, so
    // the destructor does not read the engine, but the semaphore itself must still exist when the
    // scope ends.
    explicit HsdpMainLock(HsdpManager* m) : m_id(m != nullptr ? m->mainLock : 0) { (void)hsdpLock(m_id); }
    ~HsdpMainLock() { (void)hsdpUnlock(m_id); }
    HsdpMainLock(const HsdpMainLock&) = delete;
    HsdpMainLock& operator=(const HsdpMainLock&) = delete;

private:
    std::uint16_t m_id;
};

// Holds the lifetime lock for a scope and fetches the engine under it (null
// while there is none).
class HsdpEngineUse {
public:
    // The initializers run in the order the members are declared: the mutex must be held before
    // the pointer is loaded, so m_lock has to stay declared above m_manager. Callers declare this
    // object before their HsdpMainLock, so the main lock is released first.
    HsdpEngineUse() : m_lock(g_hsdpEngineMutex), m_manager(g_hsdpManager.load()) {}
    [[nodiscard]] HsdpManager* manager() const { return m_manager; }

private:
    std::lock_guard<std::mutex> m_lock;
    HsdpManager* m_manager;
};

// An id of 0 means no semaphore, which lets hsdp_init call this after only one of the two could be
// created. The caller must make sure that nobody holds or waits for either lock.
void hsdpDeleteLocks(HsdpManager* m)
{
    if (m->mainLock != 0) {
        (void)os_deleteSemaphore(m->mainLock);
        m->mainLock = 0;
    }
    if (m->socketLock != 0) {
        (void)os_deleteSemaphore(m->socketLock);
        m->socketLock = 0;
    }
}

}  // namespace

// The pools start full, with node i pointing at record i of the matching array, and the active
// lists start empty with the same capacity. The records are part of the engine, so pointers to
// them stay valid until it is deleted.
HsdpManager::HsdpManager()
    : networkPool(kHsdpNetworkCount, networks),
      activeNetworks(kHsdpNetworkCount),
      servicePool(kHsdpServiceCount, services),
      commPool(kHsdpCommCount, comms),
      activeComms(kHsdpCommCount),
      hostPool(kHsdpHostCount, hosts),
      activeHosts(kHsdpHostCount),
      observerPool(kHsdpObserverCount, observers),
      activeObservers(kHsdpObserverCount)
{
    for (std::uint32_t i = 0; i < kHsdpServiceCount; ++i) {
        // The handle is the record's index and stays with the record. Freed records join the end
        // of the pool, so a handle is given out again only after the records already waiting there
        // have been used.
        services[i].handle = static_cast<std::int32_t>(i);
    }
    for (std::uint32_t i = 0; i < kHsdpCommCount; ++i) {
        comms[i].socketId = -1;
        comms[i].index = static_cast<std::uint16_t>(i);
    }
}

HsdpManager* hsdpManager()
{
    return g_hsdpManager.load();
}

// Answers 4 without calling the system when id is 0, 0 once the semaphore is taken, and
// HSDP_E_FAIL when the wait fails.
HResult hsdpLock(std::uint16_t id)
{
    if (id == 0) {
        return 4;
    }
    return hlib_failed(os_waitSemaphore(id)) ? HSDP_E_FAIL : 0;
}

HResult hsdpUnlock(std::uint16_t id)
{
    if (id == 0) {
        return 4;
    }
    return hlib_failed(os_signalSemaphore(id)) ? HSDP_E_FAIL : 0;
}

// An installed clock replaces the system tick for all timer arithmetic in this file. The value is
// 32 bits wide and wraps, so compare times by their difference.
std::uint32_t hsdpNow()
{
    const HsdpClock clock = g_hsdpClock.load();
    if (clock != nullptr) {
        return clock();
    }
    std::uint32_t ms = 0;
    (void)os_getTickCount(&ms);
    return ms;
}

bool hsdpOwnClock() { return g_hsdpClock.load() != nullptr; }

void hsdpTimerStart(HsdpTimer* timer, std::uint32_t durationMs)
{
    timer->running = true;
    timer->start = hsdpNow();
    timer->duration = durationMs;
}

// A timer that is not running does not expire, and a duration of 0 expires at once. Example across
// the wrap: start 0xFFFFFFF0 and now 0x00000010 differ by 0x20, so a 32 ms timer has just expired.
bool hsdpTimerExpired(const HsdpTimer& timer)
{
    // Unsigned difference: correct across the wrap of the 32-bit tick.
    return timer.running && hsdpNow() - timer.start >= timer.duration;
}

// Turns the type into one event bit for the task: 0 notify, 1 registered, 2 socket, anything else
// the general bit. Without an engine or a task id the event is dropped, not stored for later.
void hsdpNotify(int type)
{
    HsdpManager* m = hsdpManager();
    if (m == nullptr || m->taskId == 0) {
        return;
    }
    std::uint32_t bit = kHsdpBitOther;
    switch (type) {
    case 0:
        bit = kHsdpBitNotify;
        break;
    case 1:
        bit = kHsdpBitRegistered;
        break;
    case 2:
        bit = kHsdpBitSocket;
        break;
    default:
        break;
    }
    (void)os_setTaskEvent(m->taskId, bit);
}

// Brings the record back to an unused state so that it can return to the pool. Callers here hold
// the main lock, and the socket lock is taken inside it for the live values; keep that order.
void hsdpCloseComm(HsdpManager* m, HsdpComm* comm)
{
    if (comm->socketId >= 0) {
        (void)vsock_close(comm->socketId);
    }
    comm->socketId = -1;
    if (comm->status != nullptr) {
        comm->status->snapshot = HsdpSocketValues();
        (void)hsdpLock(m->socketLock);
        comm->status->live = HsdpSocketValues();
        (void)hsdpUnlock(m->socketLock);
    }
    comm->pending = 0;
    comm->txState = kHsdpTxIdle;
    comm->txResult = 0;
    comm->inFlight = nullptr;
    // Queued datagrams belong to services that may go on existing. Clearing their state marks them
    // as no longer queued, which hsdp_unregisterService relies on when it decides whether to
    // search the queue.
    while (HsdpTxData* tx = comm->txQueue.removeFirst()) {
        tx->state = 0;
    }
}

// The counter changes under the mutex, so a waiter cannot miss the change between testing its
// condition and going to sleep. Notifying after the unlock spares the woken thread a wait for the
// mutex.
void hsdpCountTick()
{
    {
        std::lock_guard<std::mutex> lock(g_hsdpTickMutex);
        ++g_hsdpTicks;
    }
    g_hsdpTickChanged.notify_all();
}

void hsdpCountWakeup()
{
    {
        std::lock_guard<std::mutex> lock(g_hsdpTickMutex);
        ++g_hsdpWakeups;
    }
    g_hsdpTickChanged.notify_all();
}

void hsdpReportStarted()
{
    {
        std::lock_guard<std::mutex> lock(g_hsdpTickMutex);
        g_hsdpStarted = true;
    }
    g_hsdpTickChanged.notify_all();
}

}  // namespace HSDP

using namespace HSDP;

HResult hsdp_init()
{
    // A repeated call answers HSDP_E_CONFLICT but is still counted, so it needs its own
    // hsdp_deinit. After two calls, the first hsdp_deinit answers HSDP_R_IN_USE and the second
    // ends the engine.
    if (g_hsdpUsage > 0) {
        ++g_hsdpUsage;
        return HSDP_E_CONFLICT;
    }
    auto* m = new (std::nothrow) HsdpManager;
    if (m == nullptr) {
        return HSDP_E_FAIL;
    }
    os_semaphoreAttr_t lockAttr{0, 0, 1, "HSDPMAIN"};
    if (hlib_failed(os_createSemaphore(&m->mainLock, &lockAttr))) {
        // The id is forced to 0 on failure so that the check below and hsdpDeleteLocks see that
        // there is no semaphore.
        m->mainLock = 0;
    }
    lockAttr.name = "HSDPVSOCK";
    if (hlib_failed(os_createSemaphore(&m->socketLock, &lockAttr))) {
        m->socketLock = 0;
    }
    if (m->mainLock == 0 || m->socketLock == 0) {
        H_LOG("[E] hsdp_init - cannot create the engine's locks\n");
        hsdpDeleteLocks(m);
        delete m;
        return HSDP_E_FAIL;
    }
    m->state = kHsdpStateBuilt;
    {
        std::lock_guard<std::mutex> lock(g_hsdpTickMutex);
        // Cleared before the task exists. A report left from an earlier engine would end the wait
        // below at once, and clearing it later could wipe out the new task's report.
        g_hsdpStarted = false;
    }
    {
        std::lock_guard<std::mutex> lifetime(g_hsdpEngineMutex);
        // The task is started with a null argument, so the engine has to be published before the
        // task can run.
        g_hsdpManager.store(m);
    }

    os_taskAttr_t taskAttr{0, 0, hsdpTaskMain, 10, 0, 4096, 0, "HSDPSVC"};
    std::uint16_t taskId = 0;
    if (hlib_failed(os_createTask(&taskId, &taskAttr))) {
        std::lock_guard<std::mutex> lifetime(g_hsdpEngineMutex);
        g_hsdpManager.store(nullptr);
        hsdpDeleteLocks(m);
        delete m;
        return HSDP_E_FAIL;
    }
    if (hlib_failed(os_startTask(taskId, nullptr))) {
        (void)os_deleteTask(taskId);
        // The task that was created but not started is deleted first; then the engine is withdrawn
        // under the lifetime lock and freed.
        std::lock_guard<std::mutex> lifetime(g_hsdpEngineMutex);
        g_hsdpManager.store(nullptr);
        hsdpDeleteLocks(m);
        delete m;
        return HSDP_E_FAIL;
    }
    // Registrations need the task's notify function: wait (bounded) until
    // the task has taken the engine into service.
    {
        std::unique_lock<std::mutex> lock(g_hsdpTickMutex);
        // The predicate also covers a task that reported before this wait began. A timeout is only
        // logged: the engine stays, hsdp_init still answers 0, and registrations answer
        // HSDP_E_BUSY until the task is ready.
        if (!g_hsdpTickChanged.wait_for(lock, std::chrono::milliseconds(kHsdpStartWaitMs),
                                        [] { return g_hsdpStarted; })) {
            H_LOG("[E] hsdp_init - the task did not start the engine in time\n");
        }
    }
    g_hsdpUsage = 1;
    return 0;
}

HResult hsdp_deinit()
{
    if (g_hsdpUsage <= 0) {
        return HSDP_E_CONFLICT;
    }
    --g_hsdpUsage;
    if (g_hsdpUsage > 0) {
        return HSDP_R_IN_USE;
    }
    HsdpManager* m = hsdpManager();
    if (m == nullptr) {
        return 0;
    }
    // The task ends first (bounded wait): it holds the main lock in every
    // pass and never takes the lifetime lock.
    const std::uint16_t taskId = m->taskId != 0 ? m->taskId : 0;
    if (taskId != 0) {
        (void)os_terminateTask(taskId);
        (void)os_deleteTask(taskId);
    }
    // Then, with the lifetime lock that the listing functions hold, the
    // engine leaves service: callers that come later find none, callers that
    // came earlier have finished. Closing the sockets ends their events.
    std::lock_guard<std::mutex> lifetime(g_hsdpEngineMutex);
    {
        // This lock needs its own inner scope: its destructor signals the main semaphore, so it
        // must run before hsdpDeleteLocks.
        HsdpMainLock lock(m);
        m->state = kHsdpStateNone;
        // Walks the whole record array and not the active list, so every open socket is closed
        // whichever list its record is in.
        for (HsdpComm& comm : m->comms) {
            if (comm.socketId >= 0) {
                hsdpCloseComm(m, &comm);
            }
        }
    }
    g_hsdpManager.store(nullptr);
    hsdpDeleteLocks(m);
    delete m;
    return 0;
}

HResult hsdp_registerService(std::int32_t* handle, const HsdpServiceRegistration* reg)
{
    if (handle == nullptr || reg == nullptr) {
        return HSDP_E_PARAM;
    }
    const HsdpEngineUse use;
    HsdpManager* m = use.manager();
    if (m == nullptr || m->state == kHsdpStateNone) {
        return HSDP_E_STATE;
    }
    HsdpMainLock lock(m);
    // Refused until the task has taken the engine into service and its notify function is ready.
    // The caller may try again later.
    if (m->state == kHsdpStateBuilt || m->state == kHsdpStateRegistering || m->state == 4 || !m->notifyReady) {
        return HSDP_E_BUSY;
    }
    m->state = kHsdpStateRegistering;
    *handle = -1;

    HResult result = 0;
    HsdpService* service = nullptr;
    const std::uint16_t port = reg->port != 0 ? reg->port : g_hsdpDiscoveryPort.load();
    // The loop runs once; break gives each refusal a common exit below, where the state leaves
    // kHsdpStateRegistering. A direct return from inside would leave that state set, and every
    // later registration would answer HSDP_E_BUSY.
    do {
        if (reg->dataLength > HSDP_MAX_DATA || (reg->dataLength > 0 && reg->data == nullptr) ||
            hsdpZeroAddress(reg->local) || reg->nameLength == 0 || reg->name == nullptr) {
            result = HSDP_E_PARAM;
            break;
        }
        HsdpNetwork* network = nullptr;
        for (HsdpNetwork* n : m->activeNetworks) {
            if (sameAddress(n->local, reg->local) && n->port == port) {
                network = n;
                break;
            }
        }
        if (network == nullptr) {
            // Both pools are checked before anything is taken, so running out of one leaves no
            // record of the other to put back.
            if (m->networkPool.count() == 0 || m->commPool.count() == 0) {
                result = HSDP_E_NORECORD;
                break;
            }
            network = m->networkPool.removeFirst();
            HsdpComm* comm = m->commPool.removeFirst();
            // A spare network must have no socket record; hsdp_unregisterService clears the
            // pointer before it returns the network to the pool.
            if (network->comm != nullptr) {
                H_DBGBRK();
            }
            comm->openRetry = HsdpTimer();  // a new network opens its socket at once
            comm->openBackoffMs = 0;
            network->comm = comm;
            network->local = reg->local;
            network->port = port;
            (void)m->activeComms.append(comm);
            (void)m->activeNetworks.append(network);
        }
        // Any kind other than seeker or peer is registered as a responder.
        const std::uint8_t kind =
            (reg->kind == HSDP_KIND_SEEKER || reg->kind == HSDP_KIND_PEER) ? reg->kind : HSDP_KIND_RESPONDER;
        int sameName = 0;
        bool clash = false;
        for (HsdpService* s : network->services) {
            if (hsdpSameName(*s, reg->name, reg->nameLength)) {
                ++sameName;
                if (s->kind == kind || s->kind == HSDP_KIND_PEER) {
                    clash = true;
                }
            }
        }
        // A responder and a seeker may share a name on one network. A second service of the same
        // kind, any service whose name a peer already holds, and a third of the same name are
        // refused.
        if (sameName >= 2 || clash) {
            result = HSDP_E_CONFLICT;
            break;
        }
        // Seekers and peers send periodically and so need an interval; a responder's interval is
        // ignored and stored as 0.
        if (kind != HSDP_KIND_RESPONDER && reg->interval == 0) {
            result = HSDP_E_PARAM;
            break;
        }
        if (m->servicePool.count() == 0) {
            result = HSDP_E_NORECORD;
            break;
        }
        service = m->servicePool.removeFirst();
        (void)network->services.append(service);

        service->kind = kind;
        service->flagsHigh = 0;
        service->flagsLow = 0;
        service->nameLength = reg->nameLength;
        std::memset(service->name, 0, sizeof(service->name));
        std::memcpy(service->name, reg->name, reg->nameLength);
        service->dataLength = reg->dataLength;
        std::memset(service->data, 0, sizeof(service->data));
        if (reg->dataLength > 0) {
            std::memcpy(service->data, reg->data, reg->dataLength);
        }
        service->destinationGiven = hsdpZeroAddress(reg->destination) ? 0 : 1;
        service->destination =
            service->destinationGiven != 0 ? reg->destination : directedBroadcast(reg->local, reg->netmask);
        service->interval = kind != HSDP_KIND_RESPONDER ? reg->interval : 0;
        service->timer = HsdpTimer();
        const std::uint8_t flags = static_cast<std::uint8_t>(
            (kind == HSDP_KIND_RESPONDER ? HSDP_FLAG_RESPONDER : 0) | (service->flagsHigh << 4) | service->flagsLow);
        // The datagram is built once and kept in the service. Both flag fields are 0 here, so the
        // flags byte is 0x80 for a responder and 0 for the other kinds.
        result = buildDatagram(service->datagram, sizeof(service->datagram), &service->datagramLength, flags,
                               reg->local, reg->mac, service->name, service->nameLength, service->data,
                               service->dataLength);
        // The service was already attached to the network, so it is taken out again and returned
        // to the pool; otherwise its slot would be lost. The builder's own code is replaced by
        // HSDP_E_PARAM.
        if (hlib_failed(result)) {
            (void)network->services.remove(service);
            (void)m->servicePool.append(service);
            result = HSDP_E_PARAM;
            break;
        }
        service->tx = HsdpTxData();
        service->tx.destination.port = port;
        service->tx.destination.ip = service->destination;
        // Points into the service record itself. The record must therefore stay in place and its
        // datagram unchanged while tx is queued or in flight.
        service->tx.datagram = service->datagram;
        service->tx.length = service->datagramLength;
        *handle = service->handle;
    } while (false);

    if (hlib_failed(result)) {
        m->state = kHsdpStateStarted;
        return result;
    }
    m->state = kHsdpStateServing;
    // Called with the main lock still held; it only sets an event, so it does not wait for the
    // task.
    hsdpNotify(1);
    return 0;
}

// Finds the service by handle, detaches it from any sending in progress and returns it to the
// pool. When it was the network's last one, the socket is closed and both the network and its
// socket record become spare again.
HResult hsdp_unregisterService(std::int32_t handle)
{
    const HsdpEngineUse use;
    HsdpManager* m = use.manager();
    if (m == nullptr) {
        return HSDP_E_PARAM;
    }
    HsdpMainLock lock(m);
    for (HsdpNetwork* network : m->activeNetworks) {
        for (HsdpService* service : network->services) {
            if (service->handle != handle) {
                continue;
            }
            (void)network->services.remove(service);
            // A queued periodic datagram must not outlive its service; one in
            // flight completes without taking another element with it.
            if (service->tx.state != 0 && network->comm != nullptr) {
                (void)network->comm->txQueue.remove(&service->tx);
                if (network->comm->inFlight == &service->tx) {
                    network->comm->inFlight = nullptr;
                }
            }
            // Reset only after the queue was searched, because the state tested above is what
            // tells that the datagram may still be there.
            service->tx = HsdpTxData();
            service->timer = HsdpTimer();
            (void)m->servicePool.append(service);
            if (network->services.count() == 0) {
                HsdpComm* comm = network->comm;
                network->comm = nullptr;
                if (comm != nullptr) {
                    (void)m->activeComms.remove(comm);
                    hsdpCloseComm(m, comm);
                    (void)m->commPool.append(comm);
                }
                // A network missing from the active list is not put into the pool, where it might
                // then appear twice. The service itself is already gone, so the answer is still 0.
                if (hlib_failed(m->activeNetworks.remove(network))) {
                    H_DBGBRK();
                    return 0;
                }
                network->local = VSockIpAddress();
                network->port = 0;
                (void)m->networkPool.append(network);
            }
            return 0;
        }
    }
    return HSDP_E_PARAM;
}

// Counts the discovered hosts that are alive, not the services registered here. The count is set
// to 0 before the engine is looked up, so it is defined on a state error too.
HResult hsdp_getServiceCount(std::uint32_t* count)
{
    if (count == nullptr) {
        return HSDP_E_PARAM;
    }
    *count = 0;
    const HsdpEngineUse use;
    HsdpManager* m = use.manager();
    if (m == nullptr) {
        return HSDP_E_STATE;
    }
    HsdpMainLock lock(m);
    if (m->state != kHsdpStateServing) {
        return HSDP_E_STATE;
    }
    std::uint32_t n = 0;
    for (HsdpLocalHost* host : m->activeHosts) {
        if (host->alive != 0) {
            ++n;
        }
    }
    *count = n;
    return 0;
}

// The index counts living entries only: with entries alive, dead, alive, index 1 is the third. The
// table may change between calls, so a caller walking it must accept HSDP_E_PARAM before reaching
// the count it read earlier. The description is copied out under the lock.
HResult hsdp_getService(std::uint32_t index, HsdpServiceDescription* service)
{
    if (service == nullptr || index > 0xFFFF) {
        return HSDP_E_PARAM;
    }
    const HsdpEngineUse use;
    HsdpManager* m = use.manager();
    if (m == nullptr) {
        return HSDP_E_STATE;
    }
    HsdpMainLock lock(m);
    if (m->state != kHsdpStateServing) {
        return HSDP_E_STATE;
    }
    std::uint32_t n = 0;
    for (HsdpLocalHost* host : m->activeHosts) {
        if (host->alive == 0) {
            continue;
        }
        if (n == index) {
            *service = host->description;
            return 0;
        }
        ++n;
    }
    return HSDP_E_PARAM;
}

// The calling task's id is the key, so a task can have one observer and a second attempt answers
// HSDP_E_CONFLICT.
HResult hsdp_addObserver(HsdpObserverCallback callback)
{
    std::uint16_t key = 0;
    const HResult idResult = os_getCurrentTaskId(&key);
    if (hlib_failed(idResult) || key == 0) {
        return HSDP_E_FAIL;
    }
    if (callback == nullptr) {
        return HSDP_E_PARAM;
    }
    const HsdpEngineUse use;
    HsdpManager* m = use.manager();
    if (m == nullptr || m->state == kHsdpStateNone) {
        return HSDP_E_STATE;
    }
    HsdpMainLock lock(m);
    for (HsdpObserver* o : m->activeObservers) {
        if (o->key == key) {
            return HSDP_E_CONFLICT;
        }
    }
    HsdpObserver* observer = m->observerPool.removeFirst();
    if (observer == nullptr) {
        return HSDP_E_NORECORD;
    }
    observer->key = key;
    observer->callback = callback;
    (void)m->activeObservers.append(observer);
    // A late observer learns the current table at once.
    for (HsdpLocalHost* host : m->activeHosts) {
        if (host->alive != 0) {
            // Runs on the caller's thread with the lifetime and main locks held. The callback must
            // not call functions that take the lifetime lock, such as hsdp_getService, because
            // that mutex cannot be taken twice by one thread.
            callback(&host->description, 1);
        }
    }
    return 0;
}

// Answers the address and port stored for sending: the given destination or the derived broadcast
// address, with the port of the service's network.
HResult hsdp_getServiceDestination(std::int32_t handle, VSockSocketAddress* destination)
{
    if (destination == nullptr) {
        return HSDP_E_PARAM;
    }
    const HsdpEngineUse use;
    HsdpManager* m = use.manager();
    if (m == nullptr) {
        return HSDP_E_PARAM;
    }
    HsdpMainLock lock(m);
    for (HsdpNetwork* network : m->activeNetworks) {
        for (HsdpService* service : network->services) {
            if (service->handle == handle) {
                *destination = service->tx.destination;
                return 0;
            }
        }
    }
    return HSDP_E_PARAM;
}

std::uint16_t hsdp_discoveryPort() { return g_hsdpDiscoveryPort.load(); }

// Port 0 restores the default, 54330.
void hsdp_setDiscoveryPort(std::uint16_t port) { g_hsdpDiscoveryPort.store(port != 0 ? port : HSDP_PORT); }

// Null returns to the system tick. Running timers keep the start value of the old clock, so set
// the clock before they start: with start 1000 and a new clock at 10, the unsigned difference is
// 4294966306 and the timer counts as expired.
void hsdp_setClock(HsdpClock clock)
{
    g_hsdpClock.store(clock);
}

std::uint32_t hsdp_plannedSleepMs() { return hsdpPlannedSleepMs(); }

bool hsdp_waitForTicks(std::uint32_t count, std::uint32_t timeoutMs)
{
    // The task sleeps until its next timer: each pass waited for is asked
    // of it, one after the other.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t target = 0;
        {
            std::lock_guard<std::mutex> lock(g_hsdpTickMutex);
            // Read before the event is sent, so a pass that ends before the wait below begins
            // still counts.
            target = g_hsdpTicks + 1;
        }
        HsdpManager* m = hsdpManager();
        if (m != nullptr && m->taskId != 0) {
            (void)os_setTaskEvent(m->taskId, kHsdpBitTick);
        }
        std::unique_lock<std::mutex> lock(g_hsdpTickMutex);
        // The deadline is shared by all passes, so timeoutMs limits the whole call and not each
        // pass.
        if (!g_hsdpTickChanged.wait_until(lock, end, [target] { return g_hsdpTicks >= target; })) {
            return false;
        }
    }
    return true;
}

// Only watches and sends the task no event. The target is relative to the call: with 7 wakeups so
// far and a count of 2, it waits for 9.
bool hsdp_waitForWakeups(std::uint32_t count, std::uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(g_hsdpTickMutex);
    const std::uint64_t target = g_hsdpWakeups + count;
    return g_hsdpTickChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [target] { return g_hsdpWakeups >= target; });
}
