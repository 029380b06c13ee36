#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

// A TCP client on the loopback address with a bounded connect and bounded
// reads, for the tests of the debug console's TCP channel.
namespace linktest {

class LoopbackClient {
 public:
  static constexpr int kWaitMs = 30000;
  // A listener whose accept queue is full drops the handshake, and the
  // kernel then retries for minutes: such a connect counts as failed.
  static constexpr int kConnectMs = 3000;

  explicit LoopbackClient(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (m_fd < 0) {
      return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0) {
      m_connected = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{m_fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof(error);
      m_connected = ::poll(&p, 1, kConnectMs) == 1 &&
                    ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    // Reads and writes below wait through poll.
    const int flags = ::fcntl(m_fd, F_GETFL, 0);
    if (flags >= 0) {
      (void)::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    }
  }
  ~LoopbackClient() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  bool connected() const { return m_connected; }
  bool send(const std::string& text) {
    return ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // Reads until the received text holds tail (other debug output may come
  // in between); false when the peer closed or the time ran out first.
  bool readUntil(const std::string& tail) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (received.find(tail) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || readSome(static_cast<int>(left.count())) <= 0) {
        return false;
      }
    }
    return true;
  }
  // True when the peer closes the connection in time.
  bool closedByPeer() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < end) {
      const int n = readSome(100);
      if (n == 0) {
        return true;
      }
    }
    return false;
  }
  std::string received;

 private:
  // >0 bytes read, 0 closed, -1 nothing within ms.
  int readSome(int ms) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) {
      return -1;
    }
    char b[1024];
    const ssize_t n = ::recv(m_fd, b, sizeof(b), 0);
    if (n <= 0) {
      return 0;
    }
    received.append(b, static_cast<std::size_t>(n));
    return static_cast<int>(n);
  }
  int m_fd = -1;
  bool m_connected = false;
};

}  // namespace linktest
