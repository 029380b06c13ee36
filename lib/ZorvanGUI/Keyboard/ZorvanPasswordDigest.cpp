/*
 * Hashes and encodes the given bytes in one call, keeping no state.
 */
#include "ZorvanPasswordDigest.h"

#include <QCryptographicHash>

namespace ZORVAN {

QByteArray passwordDigestOfBytes(const QByteArray& bytes)
{
    // MD5 gives 16 bytes even for no input, so without this an empty password would get a
    // non-empty digest.
    if (bytes.isEmpty()) {
        return QByteArray();
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toBase64();
}

}  // namespace ZORVAN
