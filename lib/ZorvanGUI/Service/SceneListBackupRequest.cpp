// The device control's list backup that a move onto a bank waits for:
// asked through the GUI bridge and waited for on the Qt main thread.

#include "SceneItemCacheList.h"

#include "ThreadRepository.h"
#include "ZorvanDeviceControlSenders.h"
#include "ZorvanGUIBridgeThread.h"
#include "hlib_debug.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ZORVAN {

namespace {

// Holds the one writer that setListBackupWriter stores and writeListBackup tries first; it is
// created on the first call and then kept.
SceneItemCacheListForManager::ListBackupWriter& siclListBackupStandIn()
{
    static SceneItemCacheListForManager::ListBackupWriter writer;
    return writer;
}

// A thread that is not found or is null is given STATUS_UNINITIALIZED, so the one range test below
// answers for it too.
bool siclThreadRuns(const char* name)
{
    TMS::AbstractThread* thread = TMS::findThread(name);
    const std::int32_t status = thread != nullptr && !thread->isNull() ? thread->getStatus() : TMS::STATUS_UNINITIALIZED;
    return status >= TMS::STATUS_STOP && status <= TMS::STATUS_PAUSE;
}

}  // namespace

// An empty writer brings the request through the bridge back, because writeListBackup tests the
// stored writer before calling it.
void SceneItemCacheListForManager::setListBackupWriter(ListBackupWriter writer)
{
    siclListBackupStandIn() = std::move(writer);
}

// Posts the request, then runs a nested event loop until the matching answer or the timer ends it.
// Timers and queued calls still run during the wait, so a caller's state may have changed on
// return; user input is held back. Every failure, a failed backup included, comes back as
// 0x80000000.
HResult SceneItemCacheListForManager::writeListBackup(std::chrono::milliseconds bound)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Other threads are turned away before the stored writer and the request counter are touched,
    // so neither needs a lock.
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        return 0x80000000u;
    }
    if (siclListBackupStandIn()) {
        // (a copy: the stand-in may be replaced while it runs)
        const ListBackupWriter writer = siclListBackupStandIn();
        return writer(bound);
    }
    auto* bridge = dynamic_cast<ZorvanGUIBridgeThread*>(TMS::findThread("GUIBridge"));
    if (bridge == nullptr || !siclThreadRuns("GUIBridge") || !siclThreadRuns("DeviceControl")) {
        H_LOG("[W] SceneItemCacheListForManager::writeListBackup - no device control runs\n");
        return 0x80000000u;
    }
    // Each request's own reason, so that only its answer ends the wait.
    static std::uint32_t requests = 0;
    // The first request carries "MovedScenes1" and the next "MovedScenes2", so a late answer to
    // the first does not match the second.
    const QByteArray reason = "MovedScenes" + QByteArray::number(++requests);
    QEventLoop loop;
    bool answered = false;
    HResult result = 0x80000000u;
    (void)QObject::connect(bridge, &ZorvanGUIBridgeThread::notifyMessageReceived, &loop,
                           [&](const TMS::AbstractMessage& message) {
                               const char* name = message.getParameter("CommandName").toString();
                               const char* target = message.getParameter("Target").toString();
                               const char* said = message.getParameter("Reason").toString();
                               // The null tests must come first, since strcmp and the QByteArray
                               // comparison read the texts.
                               if (answered || name == nullptr || target == nullptr || said == nullptr ||
                                   std::strcmp(name, "Re:Backup") != 0 || std::strcmp(target, "List") != 0 ||
                                   reason != said) {
                                   return;
                               }
                               answered = true;
                               result = static_cast<HResult>(message.getParameter("Result").toInt());
                               loop.quit();
                           });
    QTimer timer;
    timer.setSingleShot(true);
    (void)QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Posted only once the handler is connected, so that a quick answer is not missed.
    if (hlib_failed(sendBackupList(reason.constData()))) {
        H_LOG("[W] SceneItemCacheListForManager::writeListBackup - the request cannot be posted\n");
        return 0x80000000u;
    }
    timer.start(static_cast<int>(std::max<std::int64_t>(0, bound.count())));
    // Quitting a loop that has not started has no effect, so an answer that came during posting
    // must skip exec, or the wait would last until the timer.
    if (!answered) {
        (void)loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answered) {
        H_LOG("[W] SceneItemCacheListForManager::writeListBackup - no answer in time\n");
        return 0x80000000u;
    }
    return hlib_failed(result) ? 0x80000000u : 0;
}

}  // namespace ZORVAN
