#pragma once

// A TCP relay on 127.0.0.1 between the editor's unit and the stand-in
// console, for tests that cross packets on the link. Each direction can be
// held: what arrives meanwhile is kept in order and passed on when the
// direction is released. The frames that reach the relay (held or passed)
// are counted per direction and channel tag, so that a test can wait until
// a side has sent what it holds back.
//
// Threads: one relay thread moves the bytes; hold, release, frames and
// waitFrames may be called from any thread.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP listener on 127.0.0.1 at a port of the system's choice (*port),
// with the given receive buffer for the connections it accepts (0: the
// system's); -1 when it cannot be made.
inline int comCoreLoopbackListener(int backlog, unsigned short* port, int receiveBuffer = 0)
{
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  // Set before listening: the accepted connections take it, and their
  // window scale is chosen from it.
  if (fd < 0 ||
      (receiveBuffer > 0 && ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0) ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

// A connection to 127.0.0.1:port (blocking), with the given receive buffer
// (0: the system's); -1 when it cannot be made.
inline int comCoreConnectLoopback(unsigned short port, int receiveBuffer = 0)
{
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (fd >= 0 &&
      ((receiveBuffer > 0 && ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0) ||
       ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

class ComCoreGatedRelay {
public:
  enum Direction { kToConsole = 0, kToEditor = 1 };

  explicit ComCoreGatedRelay(unsigned short consolePort) : m_ConsolePort(consolePort)
  {
    unsigned short port = 0;
    m_Listener = comCoreLoopbackListener(1, &port);
    if (m_Listener < 0 || ::pipe2(m_Wake, O_CLOEXEC | O_NONBLOCK) != 0) {
      return;
    }
    m_Port = port;
    m_Thread = std::thread([this] { run(); });
  }
  ~ComCoreGatedRelay()
  {
    if (m_Thread.joinable()) {
      {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
      }
      poke();
      m_Thread.join();
    }
    for (int fd : {m_Listener, m_Wake[0], m_Wake[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  ComCoreGatedRelay(const ComCoreGatedRelay&) = delete;
  ComCoreGatedRelay& operator=(const ComCoreGatedRelay&) = delete;

  // 0 when the relay could not be set up.
  unsigned short port() const { return m_Port; }

  void hold(Direction d)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pipes[d].held = true;
  }
  void release(Direction d)
  {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Pipes[d].held = false;
    }
    poke();
  }
  // Frames of channel tag that reached the relay from the side sending in
  // direction d since the connection began.
  std::uint32_t frames(Direction d, const std::string& tag)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_Pipes[d].frames.find(tag);
    return it == m_Pipes[d].frames.end() ? 0 : it->second;
  }
  // Waits until at least count such frames reached the relay (bounded).
  bool waitFrames(Direction d, const std::string& tag, std::uint32_t count, int timeoutMs = 20000)
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      const auto it = m_Pipes[d].frames.find(tag);
      return it != m_Pipes[d].frames.end() && it->second >= count;
    });
  }

private:
  struct Pipe {
    bool held = false;
    std::vector<std::uint8_t> pending;  // arrived, not yet passed on
    std::vector<std::uint8_t> parse;    // the start of a frame not yet whole
    std::map<std::string, std::uint32_t> frames;
  };

  void poke()
  {
    const char one = 1;
    (void)!::write(m_Wake[1], &one, 1);
  }
  void run()
  {
    pollfd wait[2] = {{m_Listener, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
    for (;;) {
      if (::poll(wait, 2, -1) < 0 || stopping()) return;
      if ((wait[0].revents & POLLIN) != 0) break;
      drainWake();
    }
    const int editor = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int console = editor >= 0 ? comCoreConnectLoopback(m_ConsolePort) : -1;
    if (console >= 0) {
      pass(editor, console);
    }
    for (int fd : {editor, console}) {
      if (fd >= 0) ::close(fd);
    }
  }
  bool stopping()
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stop;
  }
  void drainWake()
  {
    char buffer[64];
    while (::read(m_Wake[0], buffer, sizeof buffer) > 0) {
    }
  }
  // Counts the whole frames that bytes complete in direction d.
  void count(Direction d, const std::uint8_t* bytes, std::size_t n)
  {
    Pipe& p = m_Pipes[d];
    p.parse.insert(p.parse.end(), bytes, bytes + n);
    std::size_t at = 0;
    while (p.parse.size() - at >= 8) {
      const std::uint64_t payload = (std::uint64_t{p.parse[at + 4]} << 24) | (std::uint64_t{p.parse[at + 5]} << 16) |
                                    (std::uint64_t{p.parse[at + 6]} << 8) | p.parse[at + 7];
      if (p.parse.size() - at < 8 + payload) break;
      ++p.frames[std::string(p.parse.begin() + static_cast<std::ptrdiff_t>(at),
                             p.parse.begin() + static_cast<std::ptrdiff_t>(at + 4))];
      at += 8 + static_cast<std::size_t>(payload);
    }
    p.parse.erase(p.parse.begin(), p.parse.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Passes on what a released direction holds; false when the far end is gone.
  bool flush(Direction d, int to)
  {
    std::vector<std::uint8_t> out;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (m_Pipes[d].held) return true;
      out.swap(m_Pipes[d].pending);
    }
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t w = ::send(to, out.data() + done, out.size() - done, MSG_NOSIGNAL);
      if (w <= 0) return false;
      done += static_cast<std::size_t>(w);
    }
    return true;
  }
  void pass(int editor, int console)
  {
    std::vector<std::uint8_t> buffer(1 << 16);
    const int from[2] = {editor, console};  // indexed by direction
    const int to[2] = {console, editor};
    for (;;) {
      pollfd p[3] = {{editor, POLLIN, 0}, {console, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
      if (::poll(p, 3, -1) < 0 || stopping()) return;
      if ((p[2].revents & POLLIN) != 0) drainWake();
      for (int d = 0; d < 2; ++d) {
        if ((p[d].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
          const ssize_t n = ::recv(from[d], buffer.data(), buffer.size(), 0);
          if (n <= 0) return;
          std::lock_guard<std::mutex> lock(m_Mutex);
          Pipe& pipe = m_Pipes[d];
          pipe.pending.insert(pipe.pending.end(), buffer.begin(), buffer.begin() + n);
          count(static_cast<Direction>(d), buffer.data(), static_cast<std::size_t>(n));
          m_Arrived.notify_all();
        }
        if (!flush(static_cast<Direction>(d), to[d])) return;
      }
    }
  }

  unsigned short m_ConsolePort;
  int m_Listener = -1;
  int m_Wake[2] = {-1, -1};
  unsigned short m_Port = 0;
  std::thread m_Thread;
  std::mutex m_Mutex;
  std::condition_variable m_Arrived;
  Pipe m_Pipes[2];
  bool m_Stop = false;
};
