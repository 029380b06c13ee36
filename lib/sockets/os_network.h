#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <string>
#include <vector>

// Network interfaces, IPv4 address values and the clock, as the rest of the
// system asks the host for them. Interface data come from Qt's interface
// enumeration; any thread may call these functions.

namespace OSSUPPORT {

// An IPv4 address: the first dotted part in the most significant byte; 0 is
// "no address".
class IPAddress {
public:
  IPAddress() = default;
  explicit IPAddress(std::uint32_t value) : m_Value(value) {}
  // Value 0, then parse(text).
  explicit IPAddress(const char* text);

  // Dotted decimal text: exactly four decimal numbers 0..255 separated by
  // '.', nothing else before, between or after them (leading zeros are read
  // as decimal). 0 on success; 0x80000000 for a null or malformed text, the
  // value then stays 0.
  [[nodiscard]] HResult parse(const char* text);
  // "%d.%d.%d.%d", most significant byte first.
  [[nodiscard]] std::string toString() const;

  HResult clear()
  {
    m_Value = 0;
    return 0;
  }
  HResult setValue(std::uint32_t value)
  {
    m_Value = value;
    return 0;
  }
  [[nodiscard]] std::uint32_t getValue() const { return m_Value; }
  [[nodiscard]] bool isValid() const { return m_Value != 0; }

private:
  std::uint32_t m_Value = 0;
};

// Observer of address changes; never called in this system.
class IIPAddressWatcherObserver {
public:
  virtual void onChangeIPAddress() = 0;
  virtual ~IIPAddressWatcherObserver() = default;
};

// Performs no watching in this system.
class IPAddressWatcher {
public:
  IPAddressWatcher() = default;
  virtual ~IPAddressWatcher() = default;

private:
  std::uint32_t m_Reserved = 0;
};

// One entry of os_getNetworkInterfaces: the system name and the
// human-readable name, both UTF-8.
struct NetworkInterface {
  std::string name;
  std::string humanReadableName;
};

}  // namespace OSSUPPORT

// Appends one entry per interface that is up, running, multicast-capable, not
// loopback and has at least one IPv4 address, in the order Qt reports them.
// 0; 0x80000000 for a null list.
[[nodiscard]] HResult os_getNetworkInterfaces(std::vector<OSSUPPORT::NetworkInterface>* list);

// Clears *automatic and the three addresses, then stores the interface's first
// IPv4 address and first IPv4 netmask. The gateway stays 0 and the flag false
// (neither is determined). Null output pointers are skipped. 0x80000000 for a
// null name; an unknown interface leaves everything 0 and answers 0.
[[nodiscard]] HResult os_getInterfaceAddress(const char* interfaceName, bool* automatic,
                                             OSSUPPORT::IPAddress* address, OSSUPPORT::IPAddress* netmask,
                                             OSSUPPORT::IPAddress* gateway, void* unused = nullptr);

// The interface's hardware address bytes into out[0..n-1]; positions beyond
// the address are 0. 0x80000000 for a null name or buffer, n 0 or an unknown
// interface.
[[nodiscard]] HResult os_getMacAddress(const char* interfaceName, unsigned char* out, int n);

// The current local / UTC time: year in full, month 1..12, day 1..31, weekday
// 0 (Sunday)..6, hour, minute, second (60 for a leap second). Every pointer
// may be null and is then skipped. Answers 0.
HResult os_getLocalTime(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second);
HResult os_getUtcTime(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second);
