#pragma once

#include "AbstractThread.h"
#include "ThreadMessage.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <deque>
#include <mutex>

Q_DECLARE_METATYPE(TMS::AbstractMessage)

namespace ZORVAN {

class ZorvanGUISystem;

// The worker thread "GUIBridge" that stands in for the console GUI among the
// worker threads. What other threads send it is carried into the Qt main
// thread: application messages as notifyMessageReceived (a copy per
// message, emitted in the Qt thread), a change of its system information as
// notifySystemInfoChanged, and each raised user-event bit as a pending event
// of the GUI system (markEventPending, handled by the GUI system's 30 ms
// timer). Diagnostic command messages (command id 0x10000000) are answered
// here or turned into the opening of a diagnostic view (in the Qt thread).
//
// The QObject part lives in the Qt main thread; the thread part runs in its
// own task. The task hands messages and view openings over through the
// bridge's own queue, under its own lock, oldest first: each hand-over posts
// one call of deliverHandOver (by name, carrying nothing), which takes the
// oldest entry out in the Qt thread. Nothing of the task's making so travels
// inside a queued Qt call. Called in the Qt thread itself, the bridge
// delivers at once (after whatever was still queued).
//
// Build the console GUI system first: the bridge finds it by its object name
// "GUISystem" when constructed and connects to it then.
class ZorvanGUIBridgeThread : public QObject, public TMS::AbstractThread {
    Q_OBJECT
public:
    static constexpr std::int32_t kDiagCommandId = 0x10000000;

    ZorvanGUIBridgeThread();
    ~ZorvanGUIBridgeThread() override;

    ZorvanGUISystem* guiSystem() const { return m_guiSystem; }

    // Thread side (the bridge's task; public so that a test can play the
    // task's part).
    HResult onTimer(std::int32_t timerId, std::uint32_t count) override;
    HResult onChangeSystemInfo() override;
    HResult onUserEvent(std::uint32_t bit) override;
    HResult onReceiveMessage(const TMS::AbstractMessage& message) override;

Q_SIGNALS:
    void notifyMessageReceived(TMS::AbstractMessage message);
    void notifySystemInfoChanged();

protected:
    // Sends a diagnostic reply (result, no message text) to the diagnostic
    // thread. A virtual step so that a test can watch the replies.
    virtual HResult sendDiagReply(std::int32_t number, std::uint32_t sequenceNo, std::int32_t result);

private:
    // One entry of the hand-over queue: an application message, or (view
    // not empty) a diagnostic view to open with its arguments.
    struct HandOver {
        TMS::AbstractMessage message;
        QString view;
        QVariantMap args;
    };

    HResult handleDiagCommand(const TMS::AbstractMessage& message);
    // Any thread: queues the entry and has it delivered in the Qt thread.
    void handOver(HandOver entry);
    // Qt thread: delivers the oldest queued entry, if any.
    Q_INVOKABLE void deliverHandOver();
    void deliver(const HandOver& entry);

    // Read by the task; the GUI system must outlive the running task (the
    // System thread is released at the GUI's shutdown).
    ZorvanGUISystem* m_guiSystem = nullptr;
    QPointer<ZorvanGUISystem> m_guiGuard;
    // Guards m_handOvers only (a leaf lock: nothing is called under it).
    std::mutex m_handOverLock;
    std::deque<HandOver> m_handOvers;
};

}  // namespace ZORVAN
