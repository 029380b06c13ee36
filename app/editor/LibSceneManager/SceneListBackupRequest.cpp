#include "SceneListBackupRequest.h"

#include "ThreadRepository.h"
#include "ZorvanDeviceControlSenders.h"
#include "ZorvanGUIBridgeThread.h"
#include "hlib_debug.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ZORVAN {

namespace {

SceneListBackupRequest::StandIn& slbrStandIn()
{
    static SceneListBackupRequest::StandIn standIn;
    return standIn;
}

// A missing or null thread counts as uninitialized. The test relies on the order of the status
// values, and STATUS_STOP itself passes.
bool slbrThreadRuns(const char* name)
{
    TMS::AbstractThread* thread = TMS::findThread(name);
    const std::int32_t status = thread != nullptr && !thread->isNull() ? thread->getStatus() : TMS::STATUS_UNINITIALIZED;
    return status >= TMS::STATUS_STOP && status <= TMS::STATUS_PAUSE;
}

}  // namespace

SceneListBackupRequest::SceneListBackupRequest(QObject* parent) : QObject(parent)
{
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        if (m_waiting) {
            H_LOG("[W] SceneItemCacheListForManager::writeListBackup - no answer in time\n");
            answer(false);
        }
    });
}

SceneListBackupRequest::~SceneListBackupRequest() { disconnect(m_bridge); }

void SceneListBackupRequest::setStandIn(StandIn standIn) { slbrStandIn() = std::move(standIn); }

void SceneListBackupRequest::start(std::chrono::milliseconds bound)
{
    if (m_started) {
        return;
    }
    m_started = true;
    // Set before the first check that can fail, because answer() ignores calls while nothing waits
    // and the failure would never be signalled.
    m_waiting = true;
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        answer(false);
        return;
    }
    if (slbrStandIn()) {
        // (a copy: the stand-in may be replaced while it runs)
        const StandIn standIn = slbrStandIn();
        standIn(*this);
        return;
    }
    auto* bridge = dynamic_cast<ZorvanGUIBridgeThread*>(TMS::findThread("GUIBridge"));
    if (bridge == nullptr || !slbrThreadRuns("GUIBridge") || !slbrThreadRuns("DeviceControl")) {
        H_LOG("[W] SceneItemCacheListForManager::writeListBackup - no device control runs\n");
        answer(false);
        return;
    }
    // Each request's own reason, so that only its answer ends its wait.
    static std::uint32_t requests = 0;
    // The counter runs across all requests of the process: "MovedScenes1", then "MovedScenes2".
    m_reason = "MovedScenes" + QByteArray::number(++requests);
    // (the bridge emits on the Qt thread: a direct call into this object)
    m_bridge = connect(bridge, &ZorvanGUIBridgeThread::notifyMessageReceived, this,
                       &SceneListBackupRequest::onBridgeMessage);
    // Posted only after the connection is made, so that even an immediate reply is heard.
    if (hlib_failed(sendBackupList(m_reason.constData()))) {
        H_LOG("[W] SceneItemCacheListForManager::writeListBackup - the request cannot be posted\n");
        answer(false);
        return;
    }
    // A negative bound becomes 0 and times out at the next turn of the event loop.
    m_bound.start(static_cast<int>(std::max<std::int64_t>(0, bound.count())));
}

void SceneListBackupRequest::onBridgeMessage(const TMS::AbstractMessage& message)
{
    const char* name = message.getParameter("CommandName").toString();
    const char* target = message.getParameter("Target").toString();
    const char* said = message.getParameter("Reason").toString();
    // The null checks come first because strcmp() must not be given a null pointer.
    if (!m_waiting || name == nullptr || target == nullptr || said == nullptr ||
        std::strcmp(name, "Re:Backup") != 0 || std::strcmp(target, "List") != 0 || m_reason != said) {
        return;
    }
    answer(!hlib_failed(static_cast<HResult>(message.getParameter("Result").toInt())));
}

void SceneListBackupRequest::answer(bool written)
{
    if (!m_waiting) {
        return;
    }
    m_waiting = false;
    // Harmless where the timer was never started or the bridge never connected, as after an early
    // failure.
    m_bound.stop();
    disconnect(m_bridge);
    // From the event loop: the step after the wait never runs inside the
    // call that began it.
    QMetaObject::invokeMethod(this, [this, written] { Q_EMIT answered(written); }, Qt::QueuedConnection);
}

}  // namespace ZORVAN
