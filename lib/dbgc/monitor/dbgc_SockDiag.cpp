/*
 * Asks the kernel over netlink for one TCP socket, named by its two ends, and reduces the reply to
 * found, no such socket or no usable answer. querySockDiagTcpSocket builds the request, sends it
 * on a descriptor opened for that call alone, waits for one datagram and passes it to
 * parseSockDiagReply, which believes only messages carrying the request's sequence number.
 * Failures on the way end as kUnavailable, on which findTcpSocketOwner falls back to the /proc
 * tables. Calls share nothing but the atomic sequence counter.
 */
#include "dbgc_SockDiag.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace DBGC {

namespace {

// How long the reply may take: the kernel answers while the request is
// sent, so this bounds only the unforeseen.
constexpr int kSockDiagReplyWaitMs = 1000;

bool sockDiagIsMappedIPv4(const TcpEndpoint& end) {
  static const std::uint8_t kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  return std::equal(kPrefix, kPrefix + 12, end.address.begin());
}

// The end the kernel names in a reply (its words as they are in memory,
// each in network order) for a socket of `family`.
bool sockDiagEndOf(std::uint8_t family, const __be32* words, __be16 port, TcpEndpoint* out) {
  std::uint8_t bytes[16];
  // The address field is four words in either family, so 16 bytes can be copied before the family
  // is known; IPv4 uses the first 4.
  std::memcpy(bytes, words, sizeof(bytes));
  if (family == AF_INET) {
    *out = TcpEndpoint::fromIPv4(bytes, ntohs(port));
    return true;
  }
  if (family == AF_INET6) {
    std::copy(bytes, bytes + 16, out->address.begin());
    out->port = ntohs(port);
    return true;
  }
  return false;
}

std::atomic<std::uint32_t> s_sockDiagSequence{0};

}  // namespace

SockDiagAnswer parseSockDiagReply(const std::uint8_t* data, std::size_t size, std::uint32_t sequence,
                                  const TcpEndpoint& local, const TcpEndpoint& remote, SockDiagSocket* out) {
  std::size_t at = 0;
  // at never passes size, so the unsigned subtraction cannot wrap.
  while (data != nullptr && size - at >= sizeof(nlmsghdr)) {
    nlmsghdr header;
    std::memcpy(&header, data + at, sizeof(header));
    const std::size_t length = header.nlmsg_len;
    // A length below the header's, such as 0, could leave at where it is and loop forever; one
    // beyond the rest would read past the buffer.
    if (length < sizeof(nlmsghdr) || length > size - at) {
      return SockDiagAnswer::kUnavailable;  // cut short
    }
    const std::uint8_t* payload = data + at + NLMSG_HDRLEN;
    const std::size_t payloadSize = length >= NLMSG_HDRLEN ? length - NLMSG_HDRLEN : 0;
    if (header.nlmsg_seq == sequence) {
      if (header.nlmsg_type == NLMSG_ERROR) {
        nlmsgerr error;
        // Only the leading error code is needed, so a message without the echoed request header
        // still counts.
        if (payloadSize < sizeof(error.error)) {
          return SockDiagAnswer::kUnavailable;
        }
        std::memcpy(&error.error, payload, sizeof(error.error));
        if (error.error == -ENOENT) {
          return SockDiagAnswer::kNoSuchSocket;
        }
        if (error.error != 0) {
          return SockDiagAnswer::kUnavailable;
        }
        // 0: an acknowledgement; the answer is another message.
      } else if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY) {
        inet_diag_msg message;
        if (payloadSize < sizeof(message)) {
          return SockDiagAnswer::kUnavailable;
        }
        std::memcpy(&message, payload, sizeof(message));
        TcpEndpoint own;
        TcpEndpoint peer;
        if (!sockDiagEndOf(message.idiag_family, message.id.idiag_src, message.id.idiag_sport, &own) ||
            !sockDiagEndOf(message.idiag_family, message.id.idiag_dst, message.id.idiag_dport, &peer) ||
            !(own == local) || !(peer == remote)) {
          // Not the socket asked for (a listener of the same address, say).
          return SockDiagAnswer::kUnavailable;
        }
        if (out != nullptr) {
          out->state = message.idiag_state;
          out->uid = message.idiag_uid;
        }
        return SockDiagAnswer::kFound;
      }
    }
    // Messages start on 4-byte boundaries, but the last may lack its padding: with 21 bytes left
    // and length 21, the aligned step of 24 is cut to 21 and the loop ends.
    at += std::min<std::size_t>(NLMSG_ALIGN(length), size - at);
  }
  return SockDiagAnswer::kUnavailable;
}

SockDiagAnswer querySockDiagTcpSocket(const TcpEndpoint& local, const TcpEndpoint& remote, SockDiagSocket* out) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  // Both ends must be mapped; a mixed pair is asked as IPv6 with all 16 bytes.
  const bool ipv4 = sockDiagIsMappedIPv4(local) && sockDiagIsMappedIPv4(remote);
  const std::uint32_t sequence = ++s_sockDiagSequence;
  message.header.nlmsg_len = sizeof(message);
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;  // one socket: its ends, no dump
  message.header.nlmsg_seq = sequence;
  message.request.sdiag_family = ipv4 ? AF_INET : AF_INET6;
  message.request.sdiag_protocol = IPPROTO_TCP;
  // No state is excluded here; findTcpSocketOwner checks the state of what is found.
  message.request.idiag_states = ~0u;
  message.request.id.idiag_sport = htons(local.port);
  message.request.id.idiag_dport = htons(remote.port);
  if (ipv4) {
    // The bytes are already in network order, so they are copied unswapped; the other three words
    // stay zero.
    std::memcpy(message.request.id.idiag_src, local.address.data() + 12, 4);
    std::memcpy(message.request.id.idiag_dst, remote.address.data() + 12, 4);
  } else {
    std::memcpy(message.request.id.idiag_src, local.address.data(), 16);
    std::memcpy(message.request.id.idiag_dst, remote.address.data(), 16);
  }
  // Without a cookie the socket is matched by its ends alone.
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) {
    return SockDiagAnswer::kUnavailable;
  }
  // Port id 0, left by the zero initialisation, addresses the kernel.
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  SockDiagAnswer answer = SockDiagAnswer::kUnavailable;
  if (::sendto(fd, &message, sizeof(message), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) ==
      static_cast<ssize_t>(sizeof(message))) {
    // Room for the socket's message with every attribute the kernel adds
    // unasked; a longer one is cut (MSG_TRUNC) and not used.
    alignas(nlmsghdr) std::uint8_t reply[8192];
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, kSockDiagReplyWaitMs) == 1) {
      // MSG_TRUNC returns the datagram's full length: one of 9000 bytes gives n = 9000, above the
      // 8192 held, and is dropped.
      const ssize_t n = ::recv(fd, reply, sizeof(reply), MSG_DONTWAIT | MSG_TRUNC);
      if (n > 0 && static_cast<std::size_t>(n) <= sizeof(reply)) {
        answer = parseSockDiagReply(reply, static_cast<std::size_t>(n), sequence, local, remote, out);
      }
    }
  }
  ::close(fd);
  return answer;
}

}  // namespace DBGC
