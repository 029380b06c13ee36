#pragma once

#include <QByteArray>

// The password digest of the console's user accounts and of its link: empty
// for no bytes, else the Base64 text (24 characters) of the MD5 digest of
// the given bytes (a password's UTF-8 bytes). The stored form is the
// console's (unsalted); the digest and the bytes are never logged or shown.
// Any thread.
namespace ZORVAN {

[[nodiscard]] QByteArray passwordDigestOfBytes(const QByteArray& bytes);

}  // namespace ZORVAN
