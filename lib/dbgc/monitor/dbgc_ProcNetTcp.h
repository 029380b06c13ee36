#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

// The kernel's TCP connection tables (/proc/net/tcp and /proc/net/tcp6) as
// the debug console's TCP channel reads them to learn who owns a loopback
// client's socket. Pure parsing, except findTcpSocketOwner, which asks the
// kernel (dbgc_SockDiag.h) and reads the two tables only when it cannot.
// Any thread.
namespace DBGC {

// One end of a TCP connection: the address in its IPv6 form (an IPv4
// address as ::ffff:a.b.c.d) and the port.
struct TcpEndpoint {
  std::array<std::uint8_t, 16> address{};
  std::uint16_t port = 0;

  // a.b.c.d (bytes in network order) as ::ffff:a.b.c.d.
  [[nodiscard]] static TcpEndpoint fromIPv4(const std::uint8_t* bytes, std::uint16_t port);
  [[nodiscard]] bool operator==(const TcpEndpoint& other) const {
    return port == other.port && address == other.address;
  }
};

// Socket states as the kernel's TCP tables print them.
constexpr std::uint8_t kTcpStateEstablished = 0x01;
constexpr std::uint8_t kTcpStateTimeWait = 0x06;

// One socket line of /proc/net/tcp or /proc/net/tcp6.
struct ProcNetTcpEntry {
  TcpEndpoint local;
  TcpEndpoint remote;
  std::uint8_t state = 0;
  std::uint32_t uid = 0;
};

// Reads one line of /proc/net/tcp ("sl local_address rem_address st ...
// uid ...", addresses as 8 hexadecimal digits, the 32-bit value in the
// machine's byte order, then ":" and the port in 4, the state in 2 digits)
// or of /proc/net/tcp6 (32 address digits: four such values). False for the
// heading and for any line that does not have this form; *entry is then
// unchanged.
[[nodiscard]] bool parseProcNetTcpLine(const std::string& line, ProcNetTcpEntry* entry);

// The user owning the established TCP socket whose own end is `local` and
// whose peer is `remote`, among the lines of one kernel table (the text of
// /proc/net/tcp or tcp6). Rows in other states are passed over: a
// connection with the same ends that closed a moment ago leaves a TIME_WAIT
// row, which shows uid 0 and belongs to no process. False when no such row.
[[nodiscard]] bool findEstablishedTcpSocketOwner(std::istream& table, const TcpEndpoint& local,
                                                 const TcpEndpoint& remote, std::uint32_t* uid);

// The owner of the established TCP socket with these ends: asked of the
// kernel for this one socket (querySockDiagTcpSocket), else found in
// /proc/net/tcp and /proc/net/tcp6 as above when the kernel cannot be
// asked. False when no established socket has these ends (gone already,
// closing, or in another network namespace).
[[nodiscard]] bool findTcpSocketOwner(const TcpEndpoint& local, const TcpEndpoint& remote, std::uint32_t* uid);

}  // namespace DBGC
