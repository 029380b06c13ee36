#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

// A blocking TCP client on the loopback address with bounded reads, for the
// tests of the debug console's TCP channel.
namespace linktest {

class LoopbackClient {
 public:
  static constexpr int kWaitMs = 10000;

  explicit LoopbackClient(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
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
