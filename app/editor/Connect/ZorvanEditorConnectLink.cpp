#include "Connect/ZorvanEditorConnectLink.h"

#include "ThreadMessage.h"

#include <QCryptographicHash>
#include <QString>

namespace ZORVAN {
namespace EditorConnectLink {

namespace {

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

}  // namespace

void setSender(Sender sender) { g_eclSender = sender != nullptr ? sender : &eclSendToSync; }

HResult send(const char* command, const Fields& fields)
{
    Fields all;
    all.reserve(fields.size() + 1);
    all.append(QPair<const char*, QByteArray>("CommandName", QByteArray(command)));
    all.append(fields);
    return g_eclSender(all);
}

QByteArray passwordDigest(const QString& password)
{
    if (password.isEmpty()) {
        return QByteArray();
    }
    return QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toBase64();
}

}  // namespace EditorConnectLink
}  // namespace ZORVAN
