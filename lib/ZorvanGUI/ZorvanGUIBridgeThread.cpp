/*
 * Carries what worker threads send to the GUI bridge over into the Qt main thread. The task's
 * calls arrive in the on... methods: a changed system information goes out as a signal, a
 * user-event bit is marked on the GUI system, and a message either enters the hand-over queue or
 * is handled as a diagnostic command. The queue is filled under a lock by handOver and emptied in
 * the Qt thread, where deliver emits the message or opens the view.
 */
#include "ZorvanGUIBridgeThread.h"

#include "ZorvanGUISystem.h"

#include "comctrl_DiagCommands.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QVariantMap>

#include <utility>

namespace ZORVAN {

ZorvanGUIBridgeThread::ZorvanGUIBridgeThread() : QObject(nullptr), TMS::AbstractThread(1)
{
    (void)qRegisterMetaType<TMS::AbstractMessage>("TMS::AbstractMessage");
    QObject* app = QCoreApplication::instance();
    QObject* found = app != nullptr ? app->findChild<QObject*>(QStringLiteral("GUISystem")) : nullptr;
    m_guiSystem = qobject_cast<ZorvanGUISystem*>(found);
    // A found object that is not a ZorvanGUISystem still gets both signals, but m_guiSystem stays
    // null, so user-event bits and diagnostic view requests are then dropped.
    if (found != nullptr) {
        // By signature: the editor's GUI system may override the slots.
        (void)connect(this, SIGNAL(notifyMessageReceived(TMS::AbstractMessage)), found,
                      SLOT(onReceiveMessage(TMS::AbstractMessage)));
        (void)connect(this, SIGNAL(notifySystemInfoChanged()), found, SLOT(onChangeSystemInfo()));
    }
    m_guiGuard = m_guiSystem;
    if (m_guiSystem != nullptr) {
        m_guiSystem->setBridgeThread(this);
    }
}

// The thread part is released first, while the queue and its lock still exist for it. The
// QPointer, not the raw pointer, decides whether the GUI system is still there to be told.
ZorvanGUIBridgeThread::~ZorvanGUIBridgeThread()
{
    (void)release();
    if (m_guiGuard != nullptr) {
        m_guiGuard->setBridgeThread(nullptr);
    }
}

HResult ZorvanGUIBridgeThread::onTimer(std::int32_t /*timerId*/, std::uint32_t /*count*/) { return 0; }

// The base class takes in the change before the signal goes out, because the receiving slot reads
// the new values back through the bridge thread.
HResult ZorvanGUIBridgeThread::onChangeSystemInfo()
{
    const HResult r = TMS::AbstractThread::onChangeSystemInfo();
    Q_EMIT notifySystemInfoChanged();
    return r;
}

HResult ZorvanGUIBridgeThread::onUserEvent(std::uint32_t bit)
{
    if (m_guiSystem != nullptr) {
        // Ids 8 and above are refused there and change nothing.
        (void)m_guiSystem->markEventPending(bit);
    }
    return 0;
}

// The base class sees each message first and its result is the one returned; the outcome of a
// diagnostic command is not passed on.
HResult ZorvanGUIBridgeThread::onReceiveMessage(const TMS::AbstractMessage& message)
{
    const HResult r = TMS::AbstractThread::onReceiveMessage(message);
    if (message.getCommandId() != kDiagCommandId) {
        handOver(HandOver{message, QString(), QVariantMap()});
        return r;
    }
    (void)handleDiagCommand(message);
    return r;
}

HResult ZorvanGUIBridgeThread::handleDiagCommand(const TMS::AbstractMessage& message)
{
    const char* name = message.getParameter("CommandName").toString();
    const std::int32_t number = DeviceControl::diagGetCommandId(name);
    const auto sequenceNo = static_cast<std::uint32_t>(message.getParameter("SequenceNo").toInt());
    // These numbers end here without a reply.
    if ((number >= 0 && number <= 7) || number == 9) {
        return 0;
    }
    if (number == 48 || number == 50) {
        if (m_guiSystem == nullptr) {
            return 0;  // dropped without reply: the view would answer
        }
        QVariantMap args;
        args.insert(QStringLiteral("_Diag_CommandId"), static_cast<int>(number));
        args.insert(QStringLiteral("_Diag_SequenceNo"), static_cast<uint>(sequenceNo));
        // Opened in the Qt thread, in turn with the messages before it.
        handOver(HandOver{TMS::AbstractMessage(),
                          number == 48 ? QStringLiteral("View_DiagLcd") : QStringLiteral("View_DiagTouch"),
                          std::move(args)});
        return 0;
    }
    // These five numbers are answered with result 1; a number that reaches the last line gets 0.
    if (number == DeviceControl::DIAG_END || number == 0x7ffffffc || number == DeviceControl::DIAG_ABORT ||
        number == DeviceControl::DIAG_START || number == DeviceControl::DIAG_INIT) {
        return sendDiagReply(number, sequenceNo, 1);
    }
    return sendDiagReply(number, sequenceNo, 0);
}

void ZorvanGUIBridgeThread::handOver(HandOver entry)
{
    {
        std::lock_guard<std::mutex> guard(m_handOverLock);
        m_handOvers.push_back(std::move(entry));
    }
    // The entry is already queued and the lock released here, so the posted call finds it whenever
    // it runs.
    if (QThread::currentThread() != thread()) {
        // One posted delivery per entry: each runs where a queued signal of
        // the entry would have. Dropped with the bridge when it goes first.
        (void)QMetaObject::invokeMethod(this, "deliverHandOver", Qt::QueuedConnection);
        return;
    }
    // Here the entries queued by the task before this one go first.
    for (;;) {
        HandOver next;
        {
            std::lock_guard<std::mutex> guard(m_handOverLock);
            if (m_handOvers.empty()) {
                return;
            }
            next = std::move(m_handOvers.front());
            m_handOvers.pop_front();
        }
        // Delivered outside the lock: a receiver may cause another handOver in this thread, which
        // would block on the non-recursive mutex.
        deliver(next);
    }
}

void ZorvanGUIBridgeThread::deliverHandOver()
{
    // A posted call is not tied to its own entry. If the task queued A and B and the Qt thread
    // then hands over C, that call delivers A, B and C, and the two posted calls find the queue
    // empty.
    HandOver next;
    {
        std::lock_guard<std::mutex> guard(m_handOverLock);
        if (m_handOvers.empty()) {
            return;  // delivered already by a call in this thread
        }
        next = std::move(m_handOvers.front());
        m_handOvers.pop_front();
    }
    deliver(next);
}

void ZorvanGUIBridgeThread::deliver(const HandOver& entry)
{
    // An empty view name marks an application message. A view request is dropped if the GUI system
    // was destroyed while the entry waited.
    if (entry.view.isEmpty()) {
        Q_EMIT notifyMessageReceived(entry.message);
    } else if (m_guiGuard != nullptr) {
        (void)m_guiGuard->openView(entry.view, entry.args, false);
    }
}

HResult ZorvanGUIBridgeThread::sendDiagReply(std::int32_t number, std::uint32_t sequenceNo, std::int32_t result)
{
    return DeviceControl::diagSendReply(number, sequenceNo, result, nullptr);
}

}  // namespace ZORVAN
