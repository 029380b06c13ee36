/*
 * Holds one IP address record and converts it from text, to text and to raw bytes, leaving parsing
 * and formatting to the socket service.
 */
#include "vcom_SocketAddress.h"

#include <cstring>

namespace VCOM {

HResult VComSocketAddress::setAddress(std::int32_t family, const char* text)
{
  VSockIpAddress parsed;
  if (vsock_textToAddress(family, text, &parsed) != VSOCK_OK) {
    return 0x80000000u;
  }
  m_Address = parsed;
  return 0;
}

HResult VComSocketAddress::toText(std::int32_t* family, char* buffer, std::uint32_t size) const
{
  if (family != nullptr) {
    *family = m_Address.family;
  }
  return vsock_addressToText(&m_Address, buffer, size) == VSOCK_OK ? 0 : 0x80000000u;
}

HResult VComSocketAddress::getBytes(std::uint8_t* buffer, std::uint32_t size) const
{
  if (buffer == nullptr) {
    return 0x80000000u;
  }
  std::memset(buffer, 0, size);
  // An IPv4 address in a 16-byte buffer fills bytes 0 to 3 and leaves 4 to 15 zero; family 0 or
  // too small a size fails with the buffer already zeroed.
  if (m_Address.family == 4 && size >= 4) {
    std::memcpy(buffer, m_Address.address, 4);
    return 0;
  }
  if (m_Address.family == 6 && size >= 16) {
    std::memcpy(buffer, m_Address.address, 16);
    return 0;
  }
  return 0x80000000u;
}

}  // namespace VCOM
