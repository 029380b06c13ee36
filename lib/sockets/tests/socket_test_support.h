#pragma once

#include "vsock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

// Helpers of the socket tests: loopback addresses, free ports, and a log of
// the service's completion events with bounded waits.
namespace sockettest {

constexpr auto kWaitLimit = std::chrono::seconds(10);

inline VSockSocketAddress loopback(std::uint16_t port)
{
  VSockSocketAddress address;
  address.port = port;
  address.ip.family = 4;
  address.ip.address[0] = 127;
  address.ip.address[3] = 1;
  return address;
}

// A port of 127.0.0.1 that was free a moment ago (for UDP sockets, which the
// service binds only when a port is given).
inline std::uint16_t freeUdpPort()
{
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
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

}  // namespace sockettest
