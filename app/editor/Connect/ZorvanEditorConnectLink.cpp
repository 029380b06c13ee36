/*
 * Carries text commands from the connection views to the "Sync" thread and reads that thread's
 * state back for display. Commands pass from send through a replaceable sender, by default
 * eclSendToSync, while the queries look the thread up afresh on each call. The sender and the
 * time-out override are plain globals without a lock, which relies on the single calling thread.
 */
#include "Connect/ZorvanEditorConnectLink.h"

#include "Keyboard/ZorvanPasswordDigest.h"
#include "ZorvanClientLinkRules.h"
#include "ZorvanClientSyncThread.h"

#include "ThreadMessage.h"
#include "ThreadRepository.h"

#include <QCoreApplication>
#include <QString>

namespace ZORVAN {
namespace EditorConnectLink {

namespace {

// Results are ORed so that a later success cannot hide an earlier failure, and a message with a
// failed field is not sent. Values go in as C strings without a length, and the caller's fields
// outlive the waiting send.
HResult eclSendToSync(const Fields& fields)
{
    TMS::AbstractMessage message;
    HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    for (const QPair<const char*, QByteArray>& f : fields) {
        r |= message.setString(f.first, f.second.constData());
    }
    if (hlib_failed(r)) {
        return 0x80000000u;
    }
    return message.sendWithWaiting("Sync");
}

Sender g_eclSender = &eclSendToSync;

// Null when no such thread is found or when it is of another class, so callers must test it.
const ZorvanClientSyncThread* eclSync()
{
    return dynamic_cast<const ZorvanClientSyncThread*>(TMS::findThread("Sync"));
}

std::uint32_t g_eclAnswerTimeoutMs = 0;

}  // namespace

QString chosenInterface()
{
    const ZorvanClientSyncThread* sync = eclSync();
    return sync != nullptr ? QString::fromStdString(sync->chosenInterface()) : QString();
}

QString discoveryNote()
{
    const ZorvanClientSyncThread* sync = eclSync();
    if (sync == nullptr || !sync->hasUnit()) {
        return QString();
    }
    const ZorvanClientSyncThread::DiscoveryState state = sync->discoveryState();
    const QString name = QString::fromStdString(sync->interfaceName());
    switch (state.state) {
    case ZorvanClientSyncThread::Discovery::PortHeld:
        // Each arg() fills the lowest marker left, so the port must come before the name: 5000 and
        // "lo" give "UDP port 5000 on Network Interface lo".
        return QCoreApplication::translate("View_EditorPopupConnect",
                                           "No console can be found: another program uses UDP port %1 on "
                                           "Network Interface %2.\nConnect by Direct IP.")
            .arg(state.port)
            .arg(name);
    case ZorvanClientSyncThread::Discovery::NotStarted:
        return QCoreApplication::translate("View_EditorPopupConnect",
                                           "Consoles cannot be looked for on Network Interface %1.\nConnect "
                                           "by Direct IP.")
            .arg(name);
    case ZorvanClientSyncThread::Discovery::Running: break;
    }
    return QString();
}

std::uint32_t answerTimeoutMs()
{
    // Zero means "not set", so a wait of 0 ms cannot be requested.
    return g_eclAnswerTimeoutMs != 0 ? g_eclAnswerTimeoutMs : LinkRules::kSilenceLimitMs;
}

void setAnswerTimeoutMs(std::uint32_t ms) { g_eclAnswerTimeoutMs = ms; }

void setSender(Sender sender) { g_eclSender = sender != nullptr ? sender : &eclSendToSync; }

HResult send(const char* command, const Fields& fields)
{
    Fields all;
    all.reserve(fields.size() + 1);
    all.append(QPair<const char*, QByteArray>("CommandName", QByteArray(command)));
    all.append(fields);
    return g_eclSender(all);
}

HResult passwordDigest(const QString& password, QByteArray* digest)
{
    if (digest == nullptr) {
        return 0x80000000u;
    }
    digest->clear();
    // Every surrogate must come as a pair: toUtf8 would put a substitute in
    // place of a lone one, and two different passwords would hash alike.
    for (int i = 0; i < password.size(); ++i) {
        const QChar c = password.at(i);
        // A valid pair is skipped as one: D83D DE00 passes, while DE00 alone or a final D83D is
        // refused with the digest already cleared.
        if (c.isHighSurrogate() && i + 1 < password.size() && password.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return 0x80000000u;
        }
    }
    *digest = passwordDigestOfBytes(password.toUtf8());
    return 0;
}

}  // namespace EditorConnectLink
}  // namespace ZORVAN
