#include "fsw.h"

#include <QByteArray>
#include <QUuid>

#include <cstring>

HResult os_generateUniqueId(unsigned char* buffer, int n)
{
  if (n <= 0)
    return FSW_OK;
  if (!buffer)
    return FSW_E_BAD_ARGUMENT;
  // Version 4 (random) UUID; toRfc4122 gives the 16 bytes in network order.
  const QByteArray id = QUuid::createUuid().toRfc4122();
  const std::size_t wanted = static_cast<std::size_t>(n);
  const std::size_t taken = wanted < static_cast<std::size_t>(id.size()) ? wanted : static_cast<std::size_t>(id.size());
  std::memcpy(buffer, id.constData(), taken);
  if (wanted > taken)
    std::memset(buffer + taken, 0, wanted - taken);
  return FSW_OK;
}
