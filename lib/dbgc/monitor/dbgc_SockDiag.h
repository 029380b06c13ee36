#pragma once

#include "dbgc_ProcNetTcp.h"

#include <cstddef>
#include <cstdint>

// One TCP socket asked of the kernel by its two ends (socket diagnostics,
// NETLINK_SOCK_DIAG, the exact-match request that ss uses for one socket):
// the kernel finds it in its connection hash, so the answer costs the same
// however many connections the machine holds, and no row is skipped while
// others come and go, as a read of /proc/net/tcp walks the whole table in
// pieces. Linux only; any thread; no lock.
namespace DBGC {

enum class SockDiagAnswer {
  kFound,         // the socket, with its state and owner
  kNoSuchSocket,  // the kernel answered that no socket has these ends
  kUnavailable,   // no answer to go by (no such facility, a damaged reply)
};

struct SockDiagSocket {
  std::uint8_t state = 0;  // as the kernel's TCP tables print it (kTcpStateEstablished, ...)
  std::uint32_t uid = 0;
};

// Asks for the TCP socket whose own end is `local` and whose peer is
// `remote` (IPv4 ends as ::ffff:a.b.c.d; a connection between two such ends
// is asked as IPv4, which finds an IPv6 socket connected to a mapped
// address as well). The kernel answers "no such socket" also when it has no
// socket diagnostics for TCP at all: the caller tells the two apart.
[[nodiscard]] SockDiagAnswer querySockDiagTcpSocket(const TcpEndpoint& local, const TcpEndpoint& remote,
                                                    SockDiagSocket* out);

// Reads the kernel's reply (size bytes of netlink messages) to the request
// with sequence number `sequence` for these ends: kFound with *out set for a
// socket message of exactly these ends, kNoSuchSocket for an error message
// of ENOENT, kUnavailable for anything else (another error, a message cut
// short or of other ends or another request).
[[nodiscard]] SockDiagAnswer parseSockDiagReply(const std::uint8_t* data, std::size_t size, std::uint32_t sequence,
                                                const TcpEndpoint& local, const TcpEndpoint& remote,
                                                SockDiagSocket* out);

}  // namespace DBGC
