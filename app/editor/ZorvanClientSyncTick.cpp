#include "ZorvanClientSyncThread.h"

#include "hlib_debug.h"
#include "os_support.h"

#include <algorithm>

// The link's tick: the periodic pass over the unit (supervision,
// keep-alive, the changes' safety net, the folders' step) and the plan of
// its period.

namespace ZORVAN {

namespace {

std::atomic<std::uint32_t> g_zstCleanupWaitMs{ZorvanClientSyncThread::kSceneCleanupWaitMs};
std::atomic<bool> g_zstTickSendsChanges{true};
std::atomic<std::uint32_t> g_zstSilenceLimitMs{LinkRules::kSilenceLimitMs};
std::atomic<std::uint32_t> g_zstStageLimitMs{LinkRules::kStageLimitMs};

// The later of two ticks on the wrapping counter (the one less long ago).
std::uint32_t zstLater(std::uint32_t now, std::uint32_t a, std::uint32_t b) { return now - a <= now - b ? a : b; }

}  // namespace

void ZorvanClientSyncThread::setSilenceLimit(std::uint32_t ms)
{
    g_zstSilenceLimitMs.store(ms != 0 ? ms : LinkRules::kSilenceLimitMs);
}

void ZorvanClientSyncThread::setStageLimit(std::uint32_t ms)
{
    g_zstStageLimitMs.store(ms != 0 ? ms : LinkRules::kStageLimitMs);
}

void ZorvanClientSyncThread::setTickSendsChanges(bool on) { g_zstTickSendsChanges.store(on); }

void ZorvanClientSyncThread::setSceneCleanupWait(std::uint32_t ms)
{
    g_zstCleanupWaitMs.store(ms != 0 ? ms : kSceneCleanupWaitMs);
}

HResult ZorvanClientSyncThread::onTimer(std::int32_t timerId, std::uint32_t count)
{
    const HResult base = TMS::AbstractThread::onTimer(timerId, count);
    if (timerId != kTimerId || m_unit == nullptr) {
        return base;
    }
    std::uint32_t now = 0;
    (void)os_getTickCount(&now);
    // The time since the last tick, whatever its period was.
    (void)m_unit->process(std::max<std::uint32_t>(1u, now - m_lastProcess));
    m_lastProcess = now;
    m_changesFlowing = false;
    // What the tick sends (changes, a keep-alive, counters) leaves in one
    // write as it ends.
    ComControl::ServerUnit* unit = m_unit.get();
    unit->openBurst();
    if (m_unit != nullptr && m_unit->isConnected()) {
        // Changes made on this side since the last tick go out, the
        // selected channel as its own event.
        if (m_editorState.load() == 6) {
            checkSelectedChannel();
        }
        if (g_zstTickSendsChanges.load()) {
            (void)m_unit->sendMmsChanges();
        }
        (void)os_getTickCount(&now);
        const std::uint32_t silence = g_zstSilenceLimitMs.load();
        LinkRules::Supervision verdict = LinkRules::supervise(now, true, m_unit->getLastReceiveTime(), true,
                                                              m_unit->getLastSendTime(), silence);
        if (verdict == LinkRules::Supervision::Disconnect) {
            // This thread may have been busy while the console spoke: what
            // waits at the socket is read before the console is judged silent.
            (void)m_unit->processSocketEvents();
            (void)os_getTickCount(&now);
            verdict = m_unit != nullptr && m_unit->isConnected()
                          ? LinkRules::supervise(now, true, m_unit->getLastReceiveTime(), true,
                                                 m_unit->getLastSendTime(), silence)
                          : LinkRules::Supervision::None;
        }
        switch (verdict) {
        case LinkRules::Supervision::Disconnect: {
            (void)log("[E] ZorvanClientSyncThread::onTimer - the console is silent for %u ms: disconnected!\n",
                      static_cast<unsigned>(now - m_unit->getLastReceiveTime()));
            // An attempt not yet up is told that the console stopped
            // answering; a link that was up, the end of the link.
            const std::int32_t state = m_editorState.load();
            if (state >= 2 && state <= 5) {
                tellConnectFailed(ConnectFailure::NoAnswer);
            }
            (void)disconnect();
            break;
        }
        case LinkRules::Supervision::KeepAlive: (void)sendEvent("KeepAlive", ""); break;
        default: break;
        }
        // The scene banks' clearing is awaited within a bound: without an
        // answer the attempt ends rather than mirror stray files.
        if (m_unit != nullptr && m_cleanupPending && m_editorState.load() == 5 &&
            now - m_cleanupSince >= g_zstCleanupWaitMs.load()) {
            (void)log("[E] ZorvanClientSyncThread::onTimer - the scene banks were not cleared in time!\n");
            (void)disconnect();
        }
    }
    if (m_unit != nullptr && m_unit->isConnected()) {
        for (std::uint32_t i = 0; i < kDirCount; ++i) {
            int dirState = 0;
            if (m_dirStartPending[i] && !hlib_failed(m_unit->getDirSyncState(&dirState, i)) && dirState == 0) {
                m_dirStartPending[i] = false;
                (void)m_unit->startDirSync(i, m_direction.load());
            }
        }
    }
    if (m_unit != nullptr) {
        superviseAttempt();
    }
    if (m_unit != nullptr) {
        (void)updateDirSyncStatus();
    }
    (void)unit->closeBurst();
    return base;
}

void ZorvanClientSyncThread::superviseAttempt()
{
    LinkRules::LinkWatch watch;
    watch.state = m_editorState.load();
    if (watch.state == 0) {
        return;
    }
    watch.connected = m_unit->isConnected();
    watch.connecting = m_unit->isConnecting();
    (void)os_getTickCount(&watch.now);
    watch.stateSince = m_stateSince;
    // What came from the console moves the link on as well: a state's
    // silence counts from its entry or from the console's last frame,
    // whichever came later (also before anything came at all). The close
    // this side asked for (state 1) waits for nothing from the console.
    watch.lastProgress = watch.state != 1 && m_unit->hasReceived() && watch.connected
                             ? zstLater(watch.now, m_stateSince, m_unit->getLastReceiveTime())
                             : m_stateSince;
    watch.silenceLimitMs = g_zstSilenceLimitMs.load();
    watch.stageLimitMs = g_zstStageLimitMs.load();
    switch (LinkRules::backstop(watch)) {
    case LinkRules::Backstop::Lost:
        (void)log("[E] ZorvanClientSyncThread::onTimer - the connection to the console is gone (state %d): "
                  "disconnected!\n",
                  watch.state);
        endLink(ConnectFailure::Lost);
        break;
    case LinkRules::Backstop::Stalled:
        (void)log("[E] ZorvanClientSyncThread::onTimer - state %d without progress for %u ms (entered %u ms "
                  "ago): disconnected!\n",
                  watch.state, static_cast<unsigned>(watch.now - watch.lastProgress),
                  static_cast<unsigned>(watch.now - watch.stateSince));
        endLink(ConnectFailure::NoAnswer);
        break;
    default: break;
    }
}

void ZorvanClientSyncThread::endLink(ConnectFailure cause)
{
    const std::int32_t state = m_editorState.load();
    // A console whose property memory is in and whose check refuses it is
    // told the refusal (onDisconnected); any other attempt the cause.
    const bool refused = state == 3 && m_propertiesIn &&
                         LinkRules::checkConsole(readConsoleProperties(), m_password) !=
                             LinkRules::ConsoleCheck::Accept;
    if (state >= 2 && state <= 5 && !refused) {
        tellConnectFailed(cause);
    }
    (void)m_unit->dropConnection();
    onDisconnected(0);
}


HResult ZorvanClientSyncThread::onEventsDone()
{
    const HResult r = TMS::AbstractThread::onEventsDone();
    // At rest the tick's work (the supervision, the folders' step and
    // counters, the refused files told, the changes' safety net) rides on
    // the pass a frame of the console woke once a keep-alive period has gone
    // by since the last tick: a console whose keep-alives come before this
    // side's falls due is answered, and the rest tick's own deadline then
    // never comes.
    if (m_unit != nullptr && m_tickPeriod.load() > LinkRules::kTickMs && m_unit->isConnected()) {
        std::uint32_t now = 0;
        (void)os_getTickCount(&now);
        if (now - m_lastProcess >= LinkRules::kKeepAliveMs) {
            (void)onTimer(kTimerId, 0);
        }
    }
    planTick();
    return r;
}

bool ZorvanClientSyncThread::linkWorking()
{
    if (m_unit == nullptr || m_editorState.load() != 6 || !m_unit->isConnected() || m_changesFlowing ||
        m_cleanupPending) {
        return true;
    }
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        const ComControl::MmsSynchronizer* channel = m_unit->getMmsSynchronizer(i);
        if (channel != nullptr && (channel->isInPhase() || channel->hasPendingOutput())) {
            return true;
        }
    }
    return foldersWorking();
}


void ZorvanClientSyncThread::planTick()
{
    std::uint32_t period = 0;
    if (m_unit != nullptr && (m_unit->isConnected() || m_editorState.load() != 0)) {
        LinkRules::TickNeeds needs;
        (void)os_getTickCount(&needs.now);
        needs.working = linkWorking();
        needs.received = true;
        needs.lastReceived = m_unit->getLastReceiveTime();
        needs.sent = true;
        needs.lastSent = m_unit->getLastSendTime();
        needs.silenceLimitMs = g_zstSilenceLimitMs.load();
        // An event sent in this pass (the keep-alive of the tick) is not yet
        // known to the unit: without it the link would plan a short tick
        // right after every keep-alive.
        if (m_ownSendSeen && needs.now - m_lastOwnSend < LinkRules::kKeepAliveMs &&
            static_cast<std::int32_t>(m_lastOwnSend - needs.lastSent) > 0) {
            needs.lastSent = m_lastOwnSend;
        }
        period = LinkRules::tickPeriod(needs);
    }
    const std::uint32_t running = m_tickPeriod.load();
    if (period == running && (period == 0 || period == LinkRules::kTickMs)) {
        return;  // a running 50 ms tick keeps its phase
    }
    if (period == LinkRules::kTickMs && running != LinkRules::kTickMs) {
        m_shortTickPlans.fetch_add(1);
    }
    if (running == 0 && period != 0) {
        (void)os_getTickCount(&m_lastProcess);
    }
    if (period == LinkRules::kTickMs) {
        clearWaitDeadline();
        (void)getTimers().createTimer(kTimerId, period, 0, this);
        (void)getTimers().getTimer(kTimerId).start();
    } else {
        // At rest (or without a link) the object timer stops: the rest tick
        // is this thread's own wait deadline, planned anew after every pass
        // (each send moves the keep-alive), which wakes no other thread. It
        // falls where the last 50 ms tick that could find the keep-alive or
        // the silence limit due would fall: a console whose own keep-alive
        // comes within that time is answered, and the answer counts as this
        // side's send, so a resting link carries one keep-alive a second and
        // this thread wakes once for it, not for a keep-alive of its own
        // crossing the console's as well.
        (void)getTimers().getTimer(kTimerId).stop();
        if (period == 0) {
            clearWaitDeadline();
        } else {
            std::uint32_t now = 0;
            (void)os_getTickCount(&now);
            setWaitDeadline(now + period + (LinkRules::kTickMs - 1));
        }
    }
    m_tickPeriod.store(period);
}

HResult ZorvanClientSyncThread::onWaitDeadline()
{
    // The rest tick: the same pass as the short tick's.
    return onTimer(kTimerId, 0);
}


}  // namespace ZORVAN
