#pragma once

#include "vsock.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

// Conversions between the service's address records and the OS socket
// addresses; used inside the sockets library only.

// IPv4 gives sockaddr_in, IPv6 sockaddr_in6 (scope id byte-swapped from the
// record's most-significant-first form); the port goes to network order.
// VSOCK_E_PARAM for a null argument or another family.
[[nodiscard]] VSockResult vsock_toOsAddress(const VSockSocketAddress* in, sockaddr_storage* out, socklen_t* length);
// The reverse; VSOCK_E_PARAM for a family other than AF_INET / AF_INET6.
[[nodiscard]] VSockResult vsock_fromOsAddress(const sockaddr* in, socklen_t length, VSockSocketAddress* out);

// Strict dotted IPv4: exactly four decimal octets 0..255 separated by '.',
// nothing before, between or after them. leadingZeros allows "010" (read as
// decimal 10); without it an octet that starts with '0' must be "0".
// Answers 0 with value = first << 24 | ... | fourth; VSOCK_E_TEXT otherwise,
// VSOCK_E_FAIL for characters after a last octet "0" (without leadingZeros).
enum class VSockIpv4LeadingZeros { Refuse, Accept };
[[nodiscard]] VSockResult vsock_parseIpv4(const char* text, VSockIpv4LeadingZeros leadingZeros,
                                          std::uint32_t* value);
