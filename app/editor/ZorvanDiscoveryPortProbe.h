#pragma once

#include <string>

namespace ZORVAN {

// Whether another socket holds the UDP port on the IPv4 address, so that a
// bind as the discovery makes its own (no sharing of the address) is
// refused. False for an address that is not IPv4 text, or when no socket
// can be made to look. Any thread.
bool isUdpPortHeld(const std::string& address, unsigned short port);

}  // namespace ZORVAN
