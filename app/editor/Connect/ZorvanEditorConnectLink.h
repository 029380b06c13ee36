#pragma once

#include "hlib_result.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

#include <cstdint>

// How the connection panel and its pop-ups reach the "Sync" thread: one
// application message (class 2) of text fields, sent with waiting. The
// fields may hold the password digest: nothing here logs or keeps them.
// Qt main thread only.
namespace ZORVAN {
namespace EditorConnectLink {

// Field names are kept by the message as pointers: static texts only.
using Fields = QVector<QPair<const char*, QByteArray>>;
// Replaces the sending (tests record the messages instead); null restores it.
using Sender = HResult (*)(const Fields& fields);
void setSender(Sender sender);
// Sends {"CommandName": command} plus fields to "Sync".
HResult send(const char* command, const Fields& fields = Fields());

// The network interface "Sync" was last told to use (whether or not it
// could); empty while none was chosen or where no "Sync" thread runs.
QString chosenInterface();

// Why consoles cannot be found on the network interface in use, for the
// console list ("" while the discovery runs, or where no "Sync" thread
// runs): another program holds the discovery's port there, or the
// discovery did not start.
QString discoveryNote();

// How long a "Connect" may wait for the console's answer before the wait
// ends with "Connection Failed!": the link's own silence limit (10000 ms),
// unless set here (0 restores it). Tests shorten it.
std::uint32_t answerTimeoutMs();
void setAnswerTimeoutMs(std::uint32_t ms);

// The "Password" field of "Connect" as the console compares it: empty for an
// empty password, else the Base64 text of the MD5 digest of its UTF-8 bytes
// (the bytes the console hashes). 0, or 0x80000000 (digest emptied) for a
// password that UTF-8 cannot carry (a surrogate without its partner).
[[nodiscard]] HResult passwordDigest(const QString& password, QByteArray* digest);

}  // namespace EditorConnectLink
}  // namespace ZORVAN
