// The floor of a memory synchronisation, shared by the sync benchmarks: the
// same bytes over a loopback connection opened once beforehand, read whole by
// the other end, then one MD5 over them and one copy into place. Run beside
// each timed synchronisation, so that both meet the machine in the same
// state.
#pragma once

#include "hlib_md5.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

// Plain TCP on loopback over a connection opened once: the sender writes a
// length and that many bytes, the receiver's thread reads them all and
// answers one byte. The time of send() covers the transfer up to that answer.
class RawTcpLink {
public:
  RawTcpLink()
  {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      if (listener >= 0) ::close(listener);
      return;
    }
    m_Client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_Client >= 0 && ::connect(m_Client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      m_Server = ::accept(listener, nullptr, nullptr);
    }
    ::close(listener);
    const int one = 1;
    if (m_Client >= 0) (void)::setsockopt(m_Client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (m_Server >= 0) (void)::setsockopt(m_Server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (m_Server >= 0) m_Receiver = std::thread([this] { receive(); });
  }
  ~RawTcpLink()
  {
    if (m_Client >= 0) ::shutdown(m_Client, SHUT_RDWR);
    if (m_Receiver.joinable()) m_Receiver.join();
    if (m_Client >= 0) ::close(m_Client);
    if (m_Server >= 0) ::close(m_Server);
  }
  RawTcpLink(const RawTcpLink&) = delete;
  RawTcpLink& operator=(const RawTcpLink&) = delete;

  [[nodiscard]] bool ok() const { return m_Client >= 0 && m_Server >= 0; }
  // Sends data and waits for the receiver's answer; true when every byte
  // arrived.
  bool send(const std::vector<std::uint8_t>& data)
  {
    const std::uint64_t n = data.size();
    if (!writeAll(m_Client, &n, sizeof n) || !writeAll(m_Client, data.data(), data.size())) return false;
    char answer = 0;
    return ::recv(m_Client, &answer, 1, MSG_WAITALL) == 1 && answer == 1;
  }
  [[nodiscard]] std::uint64_t received() const { return m_Received.load(); }

private:
  static bool writeAll(int fd, const void* data, std::size_t n)
  {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      p += w;
      n -= static_cast<std::size_t>(w);
    }
    return true;
  }
  void receive()
  {
    std::vector<char> in(256 * 1024);
    for (;;) {
      std::uint64_t want = 0;
      if (::recv(m_Server, &want, sizeof want, MSG_WAITALL) != static_cast<ssize_t>(sizeof want)) return;
      std::uint64_t got = 0;
      while (got < want) {
        const ssize_t r = ::recv(m_Server, in.data(), static_cast<std::size_t>(std::min<std::uint64_t>(
                                                           want - got, in.size())), 0);
        if (r <= 0) return;
        got += static_cast<std::uint64_t>(r);
      }
      m_Received += got;
      const char answer = 1;
      if (!writeAll(m_Server, &answer, 1)) return;
    }
  }

  int m_Client = -1;
  int m_Server = -1;
  std::thread m_Receiver;
  std::atomic<std::uint64_t> m_Received{0};
};

// One run of the floor of a synchronisation: a transfer of data
// over an open connection, followed by one MD5 of the bytes and a copy of
// them into place; seconds (0 when the link fails).
inline double benchSyncFloorSeconds(RawTcpLink& link, const std::vector<std::uint8_t>& data,
                                    std::vector<std::uint8_t>& place)
{
  place.resize(data.size(), 1);
  const auto t0 = std::chrono::steady_clock::now();
  if (!link.send(data)) return 0;
  HMD5Context ctx;
  std::uint8_t digest[16];
  hlib_md5Init(&ctx);
  hlib_md5Update(&ctx, data.data(), static_cast<std::uint32_t>(data.size()));
  hlib_md5Final(digest, &ctx);
  std::memcpy(place.data(), data.data(), data.size());
  benchmark::DoNotOptimize(digest);
  benchmark::DoNotOptimize(place.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
