#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace TMS {
class AbstractMessage;
}

namespace ZORVAN {

// One request for the backup of the lists' memory, their
// "Bank/Info/FileName" slots among it, that the device control writes
// ("Backup" with "Target" "List", sendBackupList), answered without a wait
// on the Qt thread: start() posts the request and returns at once, and
// answered() comes once, later, from the Qt thread's event loop, while the
// window goes on repainting and taking input. A start restores the slots
// from that backup and then sweeps the bank files no slot names, so a file
// a slot has just come to name outlasts a power cut only once such a backup
// written after the slot changed has answered written; whatever else holds
// the same scene (a moved scene's source) may go only then.
//
// answered(true) when the device control's "Re:Backup" for this request
// (its own "Reason") reached the Qt thread through "GUIBridge" with result
// 0; answered(false) when it failed, when no device control or bridge runs,
// when the request cannot be posted, or when bound passed first (a later
// answer is then ignored). A request destroyed before it is answered emits
// nothing. A stand-in (setStandIn, a test's) takes the device control's
// place: it is called by start() and answers through answer(), then or
// later. Qt main thread only.
class SceneListBackupRequest : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kBound{10000};

    explicit SceneListBackupRequest(QObject* parent = nullptr);
    ~SceneListBackupRequest() override;
    SceneListBackupRequest(const SceneListBackupRequest&) = delete;
    SceneListBackupRequest& operator=(const SceneListBackupRequest&) = delete;

    // Posts the request (once per object; later calls do nothing).
    void start(std::chrono::milliseconds bound = kBound);
    // Between start() and answered().
    bool isWaiting() const { return m_waiting; }
    // Ends the wait: answered(written) comes from the event loop (never
    // inside this call). Only the first answer of a wait counts.
    void answer(bool written);

    // Puts a stand-in in the place of the device control for every request
    // started from now on; an empty one puts the device control back.
    using StandIn = std::function<void(SceneListBackupRequest& request)>;
    static void setStandIn(StandIn standIn);

Q_SIGNALS:
    void answered(bool written);

private:
    void onBridgeMessage(const TMS::AbstractMessage& message);

    QByteArray m_reason;
    QTimer m_bound;
    QMetaObject::Connection m_bridge;
    bool m_started = false;
    bool m_waiting = false;
};

}  // namespace ZORVAN
