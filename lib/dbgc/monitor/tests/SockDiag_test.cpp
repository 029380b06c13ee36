// The owner of a loopback client's socket asked of the kernel for that one
// socket: the reply's reading (byte arrays in, answer out), the question on
// real connections, and its cost, which does not grow with the kernel's
// tables (what other users hold open).

#include "dbgc_ProcNetTcp.h"
#include "dbgc_SockDiag.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::uint8_t kSdLoopback[4] = {127, 0, 0, 1};

// One netlink message: header and payload, padded to the alignment.
std::vector<std::uint8_t> sdMessage(std::uint16_t type, std::uint32_t sequence, const void* payload, std::size_t size) {
  nlmsghdr header{};
  header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(size));
  header.nlmsg_type = type;
  header.nlmsg_seq = sequence;
  std::vector<std::uint8_t> bytes(NLMSG_SPACE(size), 0);
  std::memcpy(bytes.data(), &header, sizeof(header));
  std::memcpy(bytes.data() + NLMSG_HDRLEN, payload, size);
  return bytes;
}

std::vector<std::uint8_t> sdError(std::uint32_t sequence, int error) {
  nlmsgerr e{};
  e.error = error;
  return sdMessage(NLMSG_ERROR, sequence, &e, sizeof(e));
}

// The kernel's message for an IPv4 socket 127.0.0.1:localPort ->
// 127.0.0.1:remotePort (an IPv6 socket connected to the mapped address when
// mapped).
std::vector<std::uint8_t> sdSocket(std::uint32_t sequence, std::uint16_t localPort, std::uint16_t remotePort,
                                   std::uint8_t state, std::uint32_t uid, bool mapped = false) {
  inet_diag_msg m{};
  m.idiag_state = state;
  m.idiag_uid = uid;
  m.id.idiag_sport = htons(localPort);
  m.id.idiag_dport = htons(remotePort);
  if (mapped) {
    m.idiag_family = AF_INET6;
    const std::uint8_t v6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
    std::memcpy(m.id.idiag_src, v6, 16);
    std::memcpy(m.id.idiag_dst, v6, 16);
  } else {
    m.idiag_family = AF_INET;
    std::memcpy(m.id.idiag_src, kSdLoopback, 4);
    std::memcpy(m.id.idiag_dst, kSdLoopback, 4);
  }
  return sdMessage(SOCK_DIAG_BY_FAMILY, sequence, &m, sizeof(m));
}

std::vector<std::uint8_t> sdJoin(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SockDiag, RepliesAreReadForTheSocketAskedForOnly) {
  const auto local = DBGC::TcpEndpoint::fromIPv4(kSdLoopback, 40000);
  const auto remote = DBGC::TcpEndpoint::fromIPv4(kSdLoopback, 50002);
  constexpr std::uint32_t kSeq = 7;
  const auto found = sdSocket(kSeq, 40000, 50002, DBGC::kTcpStateEstablished, 1000);
  std::vector<std::uint8_t> cut = found;
  cut.resize(cut.size() - 8);
  std::vector<std::uint8_t> shortPayload = sdMessage(SOCK_DIAG_BY_FAMILY, kSeq, found.data() + NLMSG_HDRLEN, 20);
  std::vector<std::uint8_t> lengthBeyond = found;
  lengthBeyond[0] = static_cast<std::uint8_t>(lengthBeyond[0] + 64);
  std::vector<std::uint8_t> lengthTooSmall = found;
  std::memset(lengthTooSmall.data(), 0, 4);
  lengthTooSmall[0] = 4;

  const struct {
    const char* name;
    std::vector<std::uint8_t> reply;
    DBGC::SockDiagAnswer answer;
    std::uint8_t state;
    std::uint32_t uid;
  } cases[] = {
      {"the socket", found, DBGC::SockDiagAnswer::kFound, DBGC::kTcpStateEstablished, 1000},
      {"an IPv6 socket connected to the mapped address", sdSocket(kSeq, 40000, 50002, 1, 1001, true),
       DBGC::SockDiagAnswer::kFound, 1, 1001},
      {"in TIME_WAIT", sdSocket(kSeq, 40000, 50002, DBGC::kTcpStateTimeWait, 0), DBGC::SockDiagAnswer::kFound,
       DBGC::kTcpStateTimeWait, 0},
      {"after an acknowledgement", sdJoin(sdError(kSeq, 0), found), DBGC::SockDiagAnswer::kFound, 1, 1000},
      {"after an answer to another request", sdJoin(sdError(kSeq - 1, -ENOENT), found), DBGC::SockDiagAnswer::kFound,
       1, 1000},
      {"no such socket", sdError(kSeq, -ENOENT), DBGC::SockDiagAnswer::kNoSuchSocket, 0, 0},
      {"another error", sdError(kSeq, -EINVAL), DBGC::SockDiagAnswer::kUnavailable, 0, 0},
      {"another request's socket", sdSocket(kSeq + 1, 40000, 50002, 1, 1000), DBGC::SockDiagAnswer::kUnavailable, 0, 0},
      {"other ends (the listener)", sdSocket(kSeq, 50002, 0, 10, 1000), DBGC::SockDiagAnswer::kUnavailable, 0, 0},
      {"ends swapped (the server's own end)", sdSocket(kSeq, 50002, 40000, 1, 1000),
       DBGC::SockDiagAnswer::kUnavailable, 0, 0},
      {"cut short", cut, DBGC::SockDiagAnswer::kUnavailable, 0, 0},
      {"length beyond the reply", lengthBeyond, DBGC::SockDiagAnswer::kUnavailable, 0, 0},
      {"length below a header", lengthTooSmall, DBGC::SockDiagAnswer::kUnavailable, 0, 0},
      {"payload shorter than a socket", shortPayload, DBGC::SockDiagAnswer::kUnavailable, 0, 0},
      {"error without its number", sdMessage(NLMSG_ERROR, kSeq, "\0\0", 2), DBGC::SockDiagAnswer::kUnavailable, 0, 0},
      {"nothing", {}, DBGC::SockDiagAnswer::kUnavailable, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DBGC::SockDiagSocket socket;
    socket.state = 0xEE;
    socket.uid = 0xDEAD;
    EXPECT_EQ(DBGC::parseSockDiagReply(c.reply.data(), c.reply.size(), kSeq, local, remote, &socket), c.answer);
    if (c.answer == DBGC::SockDiagAnswer::kFound) {
      EXPECT_EQ(socket.state, c.state);
      EXPECT_EQ(socket.uid, c.uid);
    } else {
      EXPECT_EQ(socket.uid, 0xDEADu);  // untouched
    }
  }
}

// A listener on 127.0.0.1 with a free port.
class SdListener {
 public:
  SdListener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(at);
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 && ::listen(m_fd, 64) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &length) == 0) {
      port = ntohs(at.sin_port);
    }
  }
  ~SdListener() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  SdListener(const SdListener&) = delete;
  SdListener& operator=(const SdListener&) = delete;
  // A connected client (its own port in *clientPort) and the accepted end.
  bool connect(int* client, int* accepted, std::uint16_t* clientPort) const {
    *client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (*client < 0 || ::connect(*client, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
      return false;
    }
    sockaddr_in own{};
    socklen_t length = sizeof(own);
    (void)::getsockname(*client, reinterpret_cast<sockaddr*>(&own), &length);
    *clientPort = ntohs(own.sin_port);
    *accepted = ::accept(m_fd, nullptr, nullptr);
    return *accepted >= 0;
  }
  std::uint16_t port = 0;

 private:
  int m_fd = -1;
};

// One loopback connection to a listener of its own, with both its ends;
// closed when the test ends, unless it closed it.
class SdConnection {
 public:
  SdConnection() {
    std::uint16_t clientPort = 0;
    connected = listener.port != 0 && listener.connect(&client, &accepted, &clientPort);
    clientEnd = DBGC::TcpEndpoint::fromIPv4(kSdLoopback, clientPort);
    serverEnd = DBGC::TcpEndpoint::fromIPv4(kSdLoopback, listener.port);
  }
  ~SdConnection() { close(); }
  SdConnection(const SdConnection&) = delete;
  SdConnection& operator=(const SdConnection&) = delete;
  // The client first: its end stays in TIME_WAIT.
  void close() {
    for (int* fd : {&client, &accepted}) {
      if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
      }
    }
  }
  // True when the kernel answers socket diagnostics for it.
  bool diagnosable() const {
    DBGC::SockDiagSocket socket;
    return DBGC::querySockDiagTcpSocket(clientEnd, serverEnd, &socket) == DBGC::SockDiagAnswer::kFound;
  }

  SdListener listener;
  int client = -1;
  int accepted = -1;
  bool connected = false;
  DBGC::TcpEndpoint clientEnd;
  DBGC::TcpEndpoint serverEnd;
};

TEST(SockDiag, TheKernelTellsTheStateAndOwnerOfARealLoopbackSocket) {
  SdConnection c;
  ASSERT_TRUE(c.connected);
  if (!c.diagnosable()) {
    GTEST_SKIP() << "this kernel answers no socket diagnostics";
  }
  DBGC::SockDiagSocket socket;
  ASSERT_EQ(DBGC::querySockDiagTcpSocket(c.clientEnd, c.serverEnd, &socket), DBGC::SockDiagAnswer::kFound);
  EXPECT_EQ(socket.state, DBGC::kTcpStateEstablished);
  EXPECT_EQ(socket.uid, static_cast<std::uint32_t>(::getuid()));
  // The server's end of the same connection is a socket of its own.
  EXPECT_EQ(DBGC::querySockDiagTcpSocket(c.serverEnd, c.clientEnd, &socket), DBGC::SockDiagAnswer::kFound);
  // No socket has these ends.
  DBGC::TcpEndpoint nobody = c.clientEnd;
  nobody.port ^= 0x4000;
  EXPECT_EQ(DBGC::querySockDiagTcpSocket(nobody, c.serverEnd, &socket), DBGC::SockDiagAnswer::kNoSuchSocket);

  // The client closes first: its end stays in TIME_WAIT, owned by nobody.
  c.close();
  socket = DBGC::SockDiagSocket();
  const DBGC::SockDiagAnswer closed = DBGC::querySockDiagTcpSocket(c.clientEnd, c.serverEnd, &socket);
  EXPECT_TRUE(closed == DBGC::SockDiagAnswer::kNoSuchSocket ||
              (closed == DBGC::SockDiagAnswer::kFound && socket.state != DBGC::kTcpStateEstablished));
  std::uint32_t uid = 0xDEAD;
  EXPECT_FALSE(DBGC::findTcpSocketOwner(c.clientEnd, c.serverEnd, &uid));
  EXPECT_EQ(uid, 0xDEADu);
}

// Bytes this process has read through read() and its kind so far (the
// kernel's count, /proc/self/io "rchar"); -1 when unknown.
long long sdBytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value) {
    if (key == "rchar:") {
      return value;
    }
  }
  return -1;
}

// The owner lookup reads the kernel's answer for one socket, not the
// connection tables: however many connections others hold or closed in the
// last minute (each a row of /proc/net/tcp), a lookup reads the same few
// bytes.
TEST(TcpSocketOwner, ALookupDoesNotReadTheKernelsTables) {
  SdConnection c;
  ASSERT_TRUE(c.connected);
  if (!c.diagnosable()) {
    GTEST_SKIP() << "this kernel answers no socket diagnostics";
  }
  // A long table: connections closed by their clients stay listed for a
  // minute (TIME_WAIT).
  for (int i = 0; i < 1000; ++i) {
    int closing = -1;
    int accepted = -1;
    std::uint16_t port = 0;
    ASSERT_TRUE(c.listener.connect(&closing, &accepted, &port));
    ::close(closing);
    ::close(accepted);
  }
  std::ifstream table("/proc/net/tcp");
  const std::string text((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
  ASSERT_GT(text.size(), 100000u) << "the table is as long as a busy machine's";

  const long long before = sdBytesRead();
  ASSERT_GE(before, 0) << "no /proc/self/io";
  std::uint32_t uid = 0xDEAD;
  ASSERT_TRUE(DBGC::findTcpSocketOwner(c.clientEnd, c.serverEnd, &uid));
  const long long read = sdBytesRead() - before;
  EXPECT_EQ(uid, static_cast<std::uint32_t>(::getuid()));
  // /proc/self/io itself is read to count.
  EXPECT_LT(read, 4096) << "bytes read by the lookup";
}

}  // namespace
