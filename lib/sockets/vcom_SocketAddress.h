#pragma once

#include "hlib_result.h"
#include "vsock.h"

#include <cstdint>

namespace VCOM {

// An IP address value of the socket classes: one IP address record of the
// socket service; zeroed (family 0) by default.
class VComSocketAddress {
public:
  VComSocketAddress() = default;
  explicit VComSocketAddress(const VSockIpAddress& record) : m_Address(record) {}

  // family 4 or 6 and the address text (vsock_textToAddress). 0, or
  // 0x80000000 (the value is then unchanged).
  [[nodiscard]] HResult setAddress(std::int32_t family, const char* text);
  // The text of the address (vsock_addressToText); family (may be null)
  // receives 4 or 6. 0, or 0x80000000.
  [[nodiscard]] HResult toText(std::int32_t* family, char* buffer, std::uint32_t size) const;
  // Zeroes buffer, then copies the 4 (IPv4, size >= 4) or 16 (IPv6,
  // size >= 16) address bytes. 0, or 0x80000000.
  [[nodiscard]] HResult getBytes(std::uint8_t* buffer, std::uint32_t size) const;

  void setRecord(const VSockIpAddress& record) { m_Address = record; }
  void getRecord(VSockIpAddress* out) const
  {
    if (out != nullptr) {
      *out = m_Address;
    }
  }
  [[nodiscard]] const VSockIpAddress& record() const { return m_Address; }
  [[nodiscard]] std::int32_t family() const { return m_Address.family; }
  void clear() { m_Address = VSockIpAddress(); }

private:
  VSockIpAddress m_Address;
};

}  // namespace VCOM
