// The discovery engine's task "HSDPSVC": sleeps on its event bits until its
// next timer falls due (every 100 ms on a clock of the caller's) and runs the
// tick, socket-event, receive, transmit and notify passes, each under the
// main lock.

#include "hsdp_manager_p.h"

#include "hlib_debug.h"
#include "os_support.h"

#include <algorithm>
#include <cstring>

namespace HSDP {

namespace {

constexpr int kHsdpTxTransitionCap = 100;

// Runs on the socket service's thread: records what happened to one of the
// engine's sockets and wakes the task. Takes only the socket lock.
void hsdpSocketEvent(int socketId, const int event[2])
{
    HsdpManager* m = hsdpManager();
    if (m == nullptr || event == nullptr) {
        return;
    }
    const int type = event[0];
    const int value = event[1];
    if (type != VSOCK_EVENT_UDP_SEND && type != VSOCK_EVENT_UDP_RECEIVE) {
        return;
    }
    bool known = false;
    (void)hsdpLock(m->socketLock);
    for (HsdpSocketStatus& status : m->socketStatus) {
        if (status.live.socketId != socketId || socketId < 0) {
            continue;
        }
        known = true;
        if (type == VSOCK_EVENT_UDP_SEND) {
            status.live.flags |= 0x2;
            status.live.sendResult = value;
        } else {
            status.live.flags |= 0x1;
            if (value < 0) {
                status.live.receiveError = value;
            } else {
                ++status.live.arrived;
            }
        }
        break;
    }
    (void)hsdpUnlock(m->socketLock);
    if (known) {
        hsdpNotify(2);
    }
}

bool hsdpQueue(HsdpComm* comm, HsdpTxData* tx)
{
    if (tx->state != 0) {
        return false;
    }
    tx->state = 1;
    if (!comm->txQueue.append(tx)) {
        tx->state = 0;
        return false;
    }
    return true;
}

// A socket could not be opened or has just failed: the next try waits
// HSDP_TICK_MS, twice as long after each failure in a row, at most
// kHsdpOpenRetryMaxMs.
void hsdpOpenLater(HsdpComm* comm)
{
    comm->openBackoffMs =
        comm->openBackoffMs == 0 ? HSDP_TICK_MS : std::min(2 * comm->openBackoffMs, kHsdpOpenRetryMaxMs);
    hsdpTimerStart(&comm->openRetry, comm->openBackoffMs);
}

// The network's socket joins a service's group on the interface that carries
// the local address.
void hsdpJoinGroup(int socketId, const VSockIpAddress& local, const VSockIpAddress& group)
{
    for (int index = 0; index < 64; ++index) {
        VSockAdapterAddress address[1];
        const VSockResult n = vsock_getInterfaceAddresses(index, local.family, address, 1);
        if (n == VSOCK_E_CLOSED || (n < 0 && n != VSOCK_E_PARAM)) {
            return;
        }
        if (n > 0 && address[0].family == local.family &&
            std::memcmp(address[0].address, local.address, local.family == 4 ? 4 : 16) == 0) {
            (void)vsock_joinMulticastGroup(socketId, index, &group);
            return;
        }
    }
}

// Tick pass: opens sockets, queues periodic datagrams, expires services.
std::uint32_t hsdpTickPass(HsdpManager* m)
{
    std::uint32_t request = 0;
    (void)hsdpLock(m->mainLock);
    for (HsdpNetwork* network : m->activeNetworks) {
        HsdpComm* comm = network->comm;
        if (comm == nullptr) {
            continue;
        }
        bool justOpened = false;
        if (comm->socketId < 0 && (!comm->openRetry.running || hsdpTimerExpired(comm->openRetry))) {
            VSockCreateRequest create;
            create.kind = VSOCK_KIND_UDP;
            create.local.port = network->port;
            create.local.ip = network->local;
            VSockOptions options;
            options.flags = VSOCK_FLAG_CALLBACK;
            options.callback = hsdpSocketEvent;
            const VSockResult id = vsock_open(&create, &options);
            if (id >= 0) {
                HsdpSocketValues fresh;
                fresh.socketId = id;
                comm->status->snapshot = fresh;
                (void)hsdpLock(m->socketLock);
                comm->status->live = fresh;
                (void)hsdpUnlock(m->socketLock);
                comm->socketId = id;
                comm->local = network->local;
                comm->pending = 1;  // look for datagrams that came before the record knew the socket
                justOpened = true;
                request |= kHsdpBitReceive;
                comm->openRetry = HsdpTimer();
            } else {
                hsdpOpenLater(comm);
            }
        }
        if (justOpened) {
            for (HsdpService* s : network->services) {
                if ((s->kind == HSDP_KIND_RESPONDER || s->kind == HSDP_KIND_PEER) && s->destinationGiven != 0) {
                    hsdpJoinGroup(comm->socketId, network->local, s->destination);
                }
                if ((s->kind == HSDP_KIND_SEEKER || s->kind == HSDP_KIND_PEER) && hsdpQueue(comm, &s->tx)) {
                    hsdpTimerStart(&s->timer, s->interval);
                    request |= kHsdpBitTransmit;
                }
            }
        }
        if (comm->socketId < 0) {
            continue;
        }
        for (HsdpService* s : network->services) {
            if ((s->kind == HSDP_KIND_SEEKER || s->kind == HSDP_KIND_PEER) && hsdpTimerExpired(s->timer) &&
                hsdpQueue(comm, &s->tx)) {
                hsdpTimerStart(&s->timer, s->interval);
                request |= kHsdpBitTransmit;
            }
        }
    }
    (void)hsdpUnlock(m->mainLock);

    (void)hsdpLock(m->mainLock);
    for (HsdpLocalHost* host : m->activeHosts) {
        if (host->alive != 0 && hsdpTimerExpired(host->expiry)) {
            host->changed = 1;
            host->alive = 0;
            request |= kHsdpBitNotify;
        }
    }
    (void)hsdpUnlock(m->mainLock);
    return request;
}

// Gives back to the pool the records that expired while their reply was in
// flight, once the reply has left (after a transmit pass, whose send
// completion woke the task, and at every tick).
void hsdpReleaseSentHosts(HsdpManager* m)
{
    (void)hsdpLock(m->mainLock);
    for (HsdpLocalHost* host : m->activeHosts) {
        if (host->alive == 0 && host->changed == 0 && host->tx.state == 0) {
            (void)m->activeHosts.remove(host);
            host->expiry = HsdpTimer();
            (void)m->hostPool.append(host);
        }
    }
    (void)hsdpUnlock(m->mainLock);
}

// Socket-event pass: takes over what the socket service reported.
std::uint32_t hsdpSocketPass(HsdpManager* m)
{
    std::uint32_t request = 0;
    (void)hsdpLock(m->mainLock);
    (void)hsdpLock(m->socketLock);
    for (HsdpSocketStatus& status : m->socketStatus) {
        status.snapshot = status.live;
        status.live.flags = 0;
        status.live.sendResult = 0;
        status.live.receiveError = 0;
        status.live.arrived = 0;
    }
    (void)hsdpUnlock(m->socketLock);
    for (HsdpComm* comm : m->activeComms) {
        const HsdpSocketValues& snap = comm->status->snapshot;
        if (comm->socketId < 0 || comm->socketId != snap.socketId) {
            continue;
        }
        comm->pending += snap.arrived;
        if (comm->pending > 0) {
            request |= kHsdpBitReceive;
        }
        // A completion is taken only while a send is in flight: a stale one
        // must not remove a datagram that was never sent.
        if ((snap.flags & 0x2) != 0 && comm->txState == kHsdpTxSending) {
            comm->txState = kHsdpTxCompleted;
            comm->txResult = snap.sendResult;
            request |= kHsdpBitTransmit;
        }
    }
    (void)hsdpUnlock(m->mainLock);
    return request;
}

// Makes room in a full table: the record heard from longest ago (the first
// of equals in table order) whose reply is not queued gives way, and the
// observers are told that it is gone. Answers the free record, or null when
// every record has a reply queued. A flood of answers from ever new senders
// can so keep a service off the table only until its next answer.
HsdpLocalHost* hsdpEvictOldestHost(HsdpManager* m)
{
    const std::uint32_t now = hsdpNow();
    HsdpLocalHost* oldest = nullptr;
    std::uint32_t oldestAge = 0;
    for (HsdpLocalHost* host : m->activeHosts) {
        if (host->tx.state != 0) {
            continue;
        }
        // Unsigned difference: correct across the wrap of the 32-bit tick.
        const std::uint32_t age = now - host->expiry.start;
        if (oldest == nullptr || age > oldestAge) {
            oldest = host;
            oldestAge = age;
        }
    }
    if (oldest == nullptr) {
        return nullptr;
    }
    if (oldest->alive != 0 || oldest->changed != 0) {
        for (HsdpObserver* o : m->activeObservers) {
            o->callback(&oldest->description, 0);
        }
    }
    (void)m->activeHosts.remove(oldest);
    oldest->expiry = HsdpTimer();
    oldest->changed = 0;
    oldest->alive = 0;
    return oldest;
}

// Logs a new record whose announced address is not the address its answer
// came from (the table lists it by the sender).
void hsdpLogAddressMismatch(const HsdpServiceDescription& d)
{
    if (sameAddress(d.address, d.sourceAddress)) {
        return;
    }
    char announced[64] = {};
    char sender[64] = {};
    (void)vsock_addressToText(&d.address, announced, sizeof(announced));
    (void)vsock_addressToText(&d.sourceAddress, sender, sizeof(sender));
    H_LOG("[W] HSDP - a service announces %s but answered from %s: listed by its sender\n", announced, sender);
}

// Enters a description in the discovered-service table; a full table makes
// room by hsdpEvictOldestHost. Answers the record (null when no record could
// be had) and whether the table changed.
HsdpLocalHost* hsdpUpdateHost(HsdpManager* m, const HsdpServiceDescription& d, bool* changed)
{
    *changed = false;
    for (HsdpLocalHost* host : m->activeHosts) {
        const HsdpServiceDescription& s = host->description;
        if (s.type != d.type || !sameAddress(s.address, d.address) || !sameAddress(s.sourceAddress, d.sourceAddress) ||
            !sameAddress(s.receivingAddress, d.receivingAddress) || s.nameLength != d.nameLength ||
            std::memcmp(s.name, d.name, d.nameLength) != 0) {
            continue;
        }
        const bool differs = s.flagsHigh != d.flagsHigh || s.flagsLow != d.flagsLow ||
                             std::memcmp(s.mac, d.mac, 6) != 0 || s.dataLength != d.dataLength ||
                             std::memcmp(s.data, d.data, d.dataLength) != 0;
        if (differs) {
            host->description = d;
            host->changed = 1;
        }
        if (host->alive == 0) {
            host->changed = 1;
            host->alive = 1;
        }
        hsdpTimerStart(&host->expiry, HSDP_EXPIRY_MS);
        *changed = host->changed != 0;
        return host;
    }
    HsdpLocalHost* host = m->hostPool.removeFirst();
    if (host == nullptr) {
        host = hsdpEvictOldestHost(m);
        if (host == nullptr) {
            return nullptr;
        }
    }
    hsdpLogAddressMismatch(d);
    host->description = d;
    host->changed = 1;
    host->alive = 1;
    host->tx = HsdpTxData();
    hsdpTimerStart(&host->expiry, HSDP_EXPIRY_MS);
    (void)m->activeHosts.append(host);
    *changed = true;
    return host;
}

// Receive pass: one datagram per socket. Sets *more when datagrams are
// still pending.
std::uint32_t hsdpReceivePass(HsdpManager* m, bool* more)
{
    std::uint32_t request = 0;
    *more = false;
    (void)hsdpLock(m->mainLock);
    for (HsdpNetwork* network : m->activeNetworks) {
        HsdpComm* comm = network->comm;
        if (comm == nullptr || comm->socketId < 0) {
            continue;
        }
        std::uint32_t length = 0;
        if (comm->pending > 0) {
            const VSockResult r = vsock_receiveFrom(comm->socketId, comm->buffer, sizeof(comm->buffer),
                                                    &m->scratchSource);
            if (r == VSOCK_E_NODATA) {
                comm->pending = 0;
            } else if (r < 0) {
                hsdpCloseComm(m, comm);
                hsdpOpenLater(comm);
                continue;
            } else {
                --comm->pending;
                length = static_cast<std::uint32_t>(r);
                comm->openBackoffMs = 0;  // the socket works
                // A datagram that arrived before the socket's status record
                // knew the socket was never counted: one more read, which
                // answers "nothing queued" when the queue is empty, keeps such
                // a datagram from waiting for the next arrival.
                if (comm->pending == 0) {
                    comm->pending = 1;
                }
            }
        }
        if (comm->pending > 0) {
            *more = true;
        }
        if (length == 0) {
            continue;
        }
        // The engine's own broadcast coming back, and invalid datagrams, are
        // dropped without a trace.
        if (!sameAddress(m->scratchSource.ip, network->local) &&
            !hlib_failed(decodeDatagram(comm->buffer, length, network->local, m->scratchSource.ip, &m->scratch))) {
            const bool periodic = m->scratch.type == HSDP_TYPE_PERIODIC;
            HsdpService* handler = nullptr;
            int seen = 0;
            for (HsdpService* s : network->services) {
                if (s->nameLength != m->scratch.nameLength ||
                    std::memcmp(s->name, m->scratch.name, s->nameLength) != 0) {
                    continue;
                }
                const bool fits = periodic ? (s->kind == HSDP_KIND_RESPONDER || s->kind == HSDP_KIND_PEER)
                                           : (s->kind == HSDP_KIND_SEEKER || s->kind == HSDP_KIND_PEER);
                if (fits && handler == nullptr) {
                    handler = s;
                }
                if (++seen == 2) {
                    break;
                }
            }
            if (handler != nullptr) {
                bool changed = false;
                HsdpLocalHost* host = hsdpUpdateHost(m, m->scratch, &changed);
                if (changed) {
                    request |= kHsdpBitNotify;
                }
                if (host != nullptr && periodic && handler->kind == HSDP_KIND_RESPONDER && host->tx.state == 0) {
                    host->tx.destination = m->scratchSource;
                    host->tx.datagram = handler->datagram;
                    host->tx.length = handler->datagramLength;
                    if (hsdpQueue(comm, &host->tx)) {
                        request |= kHsdpBitTransmit;
                    }
                }
            }
        }
        m->scratchSource = VSockSocketAddress();
    }
    (void)hsdpUnlock(m->mainLock);
    return request;
}

// Transmit pass: at most one datagram in flight per socket. Sets *more when
// a machine reached its transition cap.
void hsdpTransmitPass(HsdpManager* m, bool* more)
{
    *more = false;
    (void)hsdpLock(m->mainLock);
    for (HsdpComm* comm : m->activeComms) {
        if (comm->socketId < 0) {
            continue;
        }
        int steps = 0;
        bool stop = false;
        for (; steps < kHsdpTxTransitionCap && !stop; ++steps) {
            switch (comm->txState) {
            case kHsdpTxIdle:
                if (comm->txQueue.first() != nullptr) {
                    comm->txState = kHsdpTxReady;
                } else {
                    stop = true;
                }
                break;
            case kHsdpTxReady: {
                HsdpTxData* tx = comm->txQueue.first();
                comm->inFlight = tx;
                // Sent at once where the socket takes it: no round through
                // the socket service's worker, which would wake for it.
                VSockResult r = vsock_sendToNow(comm->socketId, tx->datagram, tx->length, &tx->destination);
                if (r == VSOCK_E_PENDING) {
                    r = vsock_sendTo(comm->socketId, tx->datagram, tx->length, &tx->destination, VSOCK_NO_WAIT);
                }
                if (r == VSOCK_E_PENDING) {
                    comm->txState = kHsdpTxSending;
                } else {
                    comm->txState = kHsdpTxCompleted;
                    comm->txResult = r;
                }
                break;
            }
            case kHsdpTxSending:
                stop = true;
                break;
            case kHsdpTxCompleted:
                if (comm->txResult == VSOCK_E_PARAM) {
                    hsdpCloseComm(m, comm);
                    hsdpOpenLater(comm);
                    stop = true;
                    break;
                }
                if (comm->txResult >= 0) {
                    comm->openBackoffMs = 0;  // the socket works
                }
                // The element that was sent leaves the queue (unless its
                // service or host has taken it out meanwhile).
                if (comm->inFlight != nullptr && comm->txQueue.remove(comm->inFlight) == 0) {
                    comm->inFlight->state = 0;
                }
                comm->inFlight = nullptr;
                comm->txState = kHsdpTxIdle;
                break;
            default:
                stop = true;
                break;
            }
        }
        if (!stop && steps >= kHsdpTxTransitionCap) {
            *more = true;
        }
    }
    (void)hsdpUnlock(m->mainLock);
}

// Notify pass: tells the observers of every changed record, then gives the
// records that expired back to the pool.
void hsdpNotifyPass(HsdpManager* m)
{
    (void)hsdpLock(m->mainLock);
    for (HsdpLocalHost* host : m->activeHosts) {
        if (host->changed == 0) {
            continue;
        }
        for (HsdpObserver* o : m->activeObservers) {
            o->callback(&host->description, host->alive);
        }
        host->changed = 0;
        if (host->alive == 0) {
            // A reply still queued for the host leaves the queue with it.
            if (host->tx.state != 0) {
                for (HsdpComm* comm : m->activeComms) {
                    if (comm->inFlight != &host->tx && comm->txQueue.remove(&host->tx) == 0) {
                        host->tx.state = 0;
                    }
                }
            }
            if (host->tx.state == 0) {
                (void)m->activeHosts.remove(host);
                host->expiry = HsdpTimer();
                (void)m->hostPool.append(host);
            }
        }
    }
    (void)hsdpUnlock(m->mainLock);
}

// How long the task may sleep before its next tick pass: until the
// earliest of its timers (a periodic datagram, a host's expiry, the next try
// to open a socket that failed) falls due; no sleep while a socket is to be
// opened at once or an expired host can be released. A host whose reply is
// still in flight waits for the send's completion, an event of the socket.
// Everything else that needs the task (a registration, a socket's event, a
// request) sets its event bits, so with no timer running it sleeps
// kHsdpRestMs, a bound only against a lost event. A clock of the caller's
// moves when the caller says: the task then ticks every HSDP_TICK_MS.
constexpr std::uint32_t kHsdpRestMs = 60000;

std::uint32_t hsdpNextTickMs(HsdpManager* m)
{
    if (hsdpOwnClock()) {
        return HSDP_TICK_MS;
    }
    const std::uint32_t now = hsdpNow();
    std::uint32_t wait = kHsdpRestMs;
    auto until = [now, &wait](const HsdpTimer& t) {
        if (t.running) {
            const std::uint32_t passed = now - t.start;
            wait = std::min(wait, passed >= t.duration ? 0u : t.duration - passed);
        }
    };
    (void)hsdpLock(m->mainLock);
    for (HsdpNetwork* network : m->activeNetworks) {
        HsdpComm* comm = network->comm;
        if (comm != nullptr && comm->socketId < 0) {
            if (comm->openRetry.running) {
                until(comm->openRetry);
            } else {
                wait = 0;
            }
        }
        for (HsdpService* s : network->services) {
            if (s->kind == HSDP_KIND_SEEKER || s->kind == HSDP_KIND_PEER) {
                until(s->timer);
            }
        }
    }
    for (HsdpLocalHost* host : m->activeHosts) {
        if (host->alive != 0) {
            until(host->expiry);
        } else if (host->changed == 0 && host->tx.state == 0) {
            wait = 0;
        }
    }
    (void)hsdpUnlock(m->mainLock);
    return std::max(wait, 1u);
}

}  // namespace

std::uint32_t hsdpPlannedSleepMs()
{
    HsdpManager* m = hsdpManager();
    return m != nullptr ? hsdpNextTickMs(m) : 0;
}

std::uint32_t hsdpTaskMain(void* /*param*/)
{
    HsdpManager* m = hsdpManager();
    std::uint16_t self = 0;
    const bool started = m != nullptr && m->state == kHsdpStateBuilt && !hlib_failed(os_getCurrentTaskId(&self));
    if (started) {
        (void)hsdpLock(m->mainLock);
        m->taskId = self;
        m->notifyReady = true;
        for (std::uint32_t i = 0; i < kHsdpCommCount; ++i) {
            m->comms[i].status = &m->socketStatus[i];
        }
        m->state = kHsdpStateStarted;
        (void)hsdpUnlock(m->mainLock);
    }
    hsdpReportStarted();
    if (!started) {
        // Nothing to serve: wait until asked to end.
        for (;;) {
            if (os_waitTaskEvent(nullptr, 0, OS_TIMEOUT_FOREVER) == OS_E_TERMINATED) {
                return 0;
            }
        }
    }

    std::uint32_t nextTickMs = HSDP_TICK_MS;
    for (;;) {
        std::uint32_t bits = 0;
        const HResult waited = os_waitTaskEvent(&bits, kHsdpWaitBits, static_cast<std::int32_t>(nextTickMs));
        if (waited == OS_E_TERMINATED) {
            break;
        }
        hsdpCountWakeup();
        if (waited == OS_E_TMOUT) {
            bits = kHsdpBitTick;
        } else if (hlib_failed(waited)) {
            bits = kHsdpBitTick;  // cannot wait: behave as a tick
        }

        if ((bits & kHsdpBitRegistered) != 0) {
            bits |= kHsdpBitTick;
        }
        const bool tick = (bits & kHsdpBitTick) != 0;
        if (tick) {
            bits |= hsdpTickPass(m);
        }
        if ((bits & kHsdpBitSocket) != 0) {
            bits |= hsdpSocketPass(m);
        }
        bool morePending = false;
        if ((bits & kHsdpBitReceive) != 0) {
            bits |= hsdpReceivePass(m, &morePending);
        }
        bool moreToSend = false;
        if ((bits & kHsdpBitTransmit) != 0) {
            hsdpTransmitPass(m, &moreToSend);
        }
        if ((bits & (kHsdpBitTick | kHsdpBitTransmit)) != 0) {
            hsdpReleaseSentHosts(m);
        }
        if ((bits & kHsdpBitNotify) != 0) {
            hsdpNotifyPass(m);
        }
        if (tick) {
            hsdpCountTick();
        }
        if (morePending || moreToSend) {
            (void)os_sleep(0);
            (void)os_setTaskEvent(self, (morePending ? kHsdpBitReceive : 0) | (moreToSend ? kHsdpBitTransmit : 0));
        }
        nextTickMs = hsdpNextTickMs(m);
    }
    return 0;
}

}  // namespace HSDP
