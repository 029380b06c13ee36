#pragma once

#include "AbstractThread.h"
#include "ThreadMessage.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>

Q_DECLARE_METATYPE(TMS::AbstractMessage)

namespace ZORVAN {

class ZorvanGUISystem;

// The worker thread "GUIBridge" that stands in for the console GUI among the
// worker threads. What other threads send it is carried into the Qt main
// thread: application messages as notifyMessageReceived (a copy per
// message), a change of its system information as notifySystemInfoChanged,
// and each raised user-event bit as a pending event of the GUI system
// (markEventPending, handled by the GUI system's 30 ms timer). Diagnostic
// command messages (command id 0x10000000) are answered here or turned into
// the opening of a diagnostic view.
//
// The QObject part lives in the Qt main thread; the thread part runs in its
// own task. Build the console GUI system first: the bridge finds it by its
// object name "GUISystem" when constructed and connects to it then.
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
    HResult handleDiagCommand(const TMS::AbstractMessage& message);

    // Read by the task; the GUI system must outlive the running task (the
    // System thread is released at the GUI's shutdown).
    ZorvanGUISystem* m_guiSystem = nullptr;
    QPointer<ZorvanGUISystem> m_guiGuard;
};

}  // namespace ZORVAN
