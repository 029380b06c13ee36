/*
 * Builds small command messages and posts them to a control thread by name. The public senders
 * only choose thread, command and target; one shared helper fills the message, and postCommand
 * picks the delivery by the calling thread.
 */
#include "ZorvanDeviceControlSenders.h"

#include "AbstractThread.h"
#include "ThreadMessage.h"
#include "ThreadRepository.h"

#include <QCoreApplication>
#include <QThread>

namespace ZORVAN {

namespace {

HResult zdsSendCommand(const char* thread, const char* command, const char* target, const char* reason = nullptr)
{
    TMS::AbstractMessage message;
    HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= message.setString("CommandName", command);
    r |= message.setString("Target", target);
    if (reason != nullptr) {
        r |= message.setString("Reason", reason);
    }
    // The codes are ORed, so one failed step is enough to keep a half-filled message from being
    // posted; the returned value may mix several codes.
    if (hlib_failed(r)) {
        return r;
    }
    return postCommand(message, thread);
}

}  // namespace

bool isQtMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the answer is false, and postCommand then takes the waiting
    // path.
    return app != nullptr && QThread::currentThread() == app->thread();
}

HResult postCommand(const TMS::AbstractMessage& message, const char* threadName)
{
    if (isQtMainThread()) {
        return TMS::findThread(threadName)->sendMessage(message);
    }
    return message.sendWithWaiting(threadName);
}

HResult sendInitializeAll() { return zdsSendCommand("DeviceControl", "Initialize", "All"); }
HResult sendInitializeCurrent() { return zdsSendCommand("DeviceControl", "Initialize", "Current"); }
HResult sendInitializeSystem() { return zdsSendCommand("DeviceControl", "Initialize", "System"); }
HResult sendInitializeSlotCard() { return zdsSendCommand("SlotControl", "Initialize", "QB48-K"); }
HResult sendBackupSystem(const char* reason)
{
    // Null becomes an empty string here, because the helper leaves "Reason" out on null, as for
    // the Initialize commands.
    return zdsSendCommand("DeviceControl", "Backup", "System", reason != nullptr ? reason : "");
}

HResult sendBackupList(const char* reason)
{
    return zdsSendCommand("DeviceControl", "Backup", "List", reason != nullptr ? reason : "");
}

}  // namespace ZORVAN
