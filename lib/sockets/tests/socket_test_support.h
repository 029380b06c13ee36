#pragma once

#include "vsock.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Helpers of the socket tests: loopback addresses, free ports, and a log of
// the service's completion events with bounded waits.
namespace sockettest {

constexpr auto kWaitLimit = std::chrono::seconds(30);

inline VSockSocketAddress loopback(std::uint16_t port)
{
  VSockSocketAddress address;
  address.port = port;
  address.ip.family = 4;
  address.ip.address[0] = 127;
  address.ip.address[3] = 1;
  return address;
}

// A port of 127.0.0.1 that was free for sockets of `type` (SOCK_DGRAM,
// SOCK_STREAM) a moment ago. A TCP port must be looked for as one: a port
// free for UDP may still be held by a TCP connection (one in TIME-WAIT among
// them), which a listener cannot share.
inline std::uint16_t freePort(int type)
{
  const int fd = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(a);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    if (fd >= 0) {
      ::close(fd);
    }
    return 0;
  }
  ::close(fd);
  return ntohs(a.sin_port);
}

// A free UDP port (for UDP sockets, which the service binds only when a
// port is given).
inline std::uint16_t freeUdpPort() { return freePort(SOCK_DGRAM); }

struct Event {
  int id;
  int kind;
  int value;
};

class EventLog {
public:
  static EventLog& instance()
  {
    static EventLog log;
    return log;
  }

  void add(int id, int kind, int value)
  {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_Events.push_back(Event{id, kind, value});
    }
    m_Changed.notify_all();
  }

  // Waits (bounded) for an event of id and kind, takes it out of the log.
  bool waitFor(int id, int kind, Event* out)
  {
    std::unique_lock<std::mutex> lock(m_Lock);
    const bool found = m_Changed.wait_for(lock, kWaitLimit, [&] { return findLocked(id, kind) >= 0; });
    if (!found) {
      return false;
    }
    const int index = findLocked(id, kind);
    if (out != nullptr) {
      *out = m_Events[static_cast<std::size_t>(index)];
    }
    m_Events.erase(m_Events.begin() + index);
    return true;
  }

  // Takes an event of id and kind that is already there, without waiting.
  bool take(int id, int kind, Event* out)
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    const int index = findLocked(id, kind);
    if (index < 0) {
      return false;
    }
    if (out != nullptr) {
      *out = m_Events[static_cast<std::size_t>(index)];
    }
    m_Events.erase(m_Events.begin() + index);
    return true;
  }

  void clear()
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Events.clear();
  }

  static void callback(int id, const int event[2]) { instance().add(id, event[0], event[1]); }

private:
  int findLocked(int id, int kind) const
  {
    for (std::size_t i = 0; i < m_Events.size(); ++i) {
      if (m_Events[i].id == id && m_Events[i].kind == kind) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  std::mutex m_Lock;
  std::condition_variable m_Changed;
  std::vector<Event> m_Events;
};

inline VSockOptions logOptions()
{
  VSockOptions options;
  options.flags = VSOCK_FLAG_CALLBACK;
  options.callback = &EventLog::callback;
  return options;
}

// Opens a socket with the event log as callback.
inline VSockResult openSocket(std::int32_t kind, const VSockSocketAddress& local)
{
  VSockCreateRequest request;
  request.kind = kind;
  request.local = local;
  const VSockOptions options = logOptions();
  return vsock_open(&request, &options);
}

// Closes the ids it holds, accepted connections and clients before listeners.
class SocketCloser {
public:
  ~SocketCloser()
  {
    for (auto it = m_Ids.rbegin(); it != m_Ids.rend(); ++it) {
      (void)vsock_close(*it);
    }
  }
  int keep(int id)
  {
    if (id >= 0) {
      m_Ids.push_back(id);
    }
    return id;
  }

private:
  std::vector<int> m_Ids;
};

// The sockets this process holds open, as their "socket:[inode]" names
// (/proc/self/fd): a closed socket leaves the set, and its inode is not
// handed to a new socket soon after.
inline std::set<std::string> openSocketNames()
{
  std::set<std::string> names;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string path = std::string("/proc/self/fd/") + entry->d_name;
    char target[128] = {};
    const ssize_t n = ::readlink(path.c_str(), target, sizeof(target) - 1);
    if (n > 0 && std::strncmp(target, "socket:", 7) == 0) {
      names.insert(std::string(target, static_cast<std::size_t>(n)));
    }
  }
  ::closedir(dir);
  return names;
}

// The names of `after` that `before` does not hold.
inline std::set<std::string> addedNames(const std::set<std::string>& before, const std::set<std::string>& after)
{
  std::set<std::string> added;
  for (const std::string& name : after) {
    if (before.count(name) == 0) {
      added.insert(name);
    }
  }
  return added;
}

// A plain loopback listener on a free port. With a backlog of 0 and one
// filler connection that it never accepts, its accept queue is full: the
// system drops the opening packets of any further connect to it, which so
// stays under way until it is given up.
class RawListener {
public:
  explicit RawListener(int backlog)
  {
    m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    if (m_Fd >= 0 && ::bind(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 && ::listen(m_Fd, backlog) == 0 &&
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
      m_Port = ntohs(a.sin_port);
    }
  }
  ~RawListener()
  {
    for (int fd : m_Others) {
      ::close(fd);
    }
    if (m_Fd >= 0) {
      ::close(m_Fd);
    }
  }
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;

  std::uint16_t port() const { return m_Port; }

  // Connects one blocking filler client (kept open, never accepted here):
  // true once it is connected.
  bool fill()
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      return false;
    }
    m_Others.push_back(fd);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(m_Port);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }

  // Accepts one waiting connection (bounded wait): its descriptor, kept
  // and closed by the listener, or -1.
  int acceptOne()
  {
    pollfd p{m_Fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kWaitLimit).count())) != 1) {
      return -1;
    }
    const int fd = ::accept4(m_Fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      m_Others.push_back(fd);
    }
    return fd;
  }

  // Reads from an accepted connection (bounded wait): the count, 0 at the
  // end of the stream, -1 on a failure or when nothing came in time.
  static int readSome(int fd, char* buffer, std::size_t size)
  {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kWaitLimit).count())) != 1) {
      return -1;
    }
    return static_cast<int>(::recv(fd, buffer, size, 0));
  }

private:
  int m_Fd = -1;
  std::uint16_t m_Port = 0;
  std::vector<int> m_Others;
};

}  // namespace sockettest
