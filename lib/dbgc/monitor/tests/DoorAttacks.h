#pragma once

// Clients that try to keep the owner out of the debug console's TCP door,
// and the owner's own tries to get in: shared by the channel's tests (is
// the owner served, within a bound?) and the door's benchmark (how long
// does it take?). Raw POSIX sockets, loopback only.
//
// - doorCrowdConnections keeps connections open to the door from a range of
//   loopback addresses and opens each again as soon as the door closes it:
//   silent ones (clients waiting for their key), half-closed ones (the
//   client's end shut for writing at once), or guessers (each sends a wrong
//   key line at once). It uses only calls that are safe in a child forked
//   from a threaded process: no allocation, no lock. doorHoldConnections
//   keeps a number of them from each address.
// - DoorSquatters runs it in a thread of this process (this user).
// - DoorFlood runs it in a child process under another user id: another
//   local account. Changing the user id needs root; start says why when it
//   cannot.
// - doorOwnerTry is one connection of the owner, from connect to the prompt
//   (doorOwnerTryAt from and to any IPv4 address of this machine).

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>

namespace dbgctest {

// The most connections doorHoldConnections keeps at once.
constexpr int kDoorMaxHeld = 2048;

// What each connection of doorHoldConnections does once it is up.
enum class DoorClientAct {
  StaySilent,
  HalfClose,     // shuts its end for writing
  SendWrongKey,  // sends kDoorWrongKeyLine
};
// A key line no door's key equals (shorter than the shortest key).
constexpr char kDoorWrongKeyLine[] = "not the key\r";

// 127.0.0.<n> as an address in network order.
inline std::uint32_t doorLoopback(int n) { return htonl(0x7F000000u | static_cast<std::uint32_t>(n & 0xFF)); }

// True when 127.0.0.2 can be bound: the whole 127.0.0.0/8 block is local.
inline bool doorLoopbackBlockUsable() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = doorLoopback(2);
  const bool bindable = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0;
  if (probe >= 0) {
    ::close(probe);
  }
  return bindable;
}

// Connections kept to the door: how many at once, and the loopback
// addresses 127.0.0.<first> to 127.0.0.<first + addresses - 1> they come
// from. Connection i comes from the address i (of the range, counted
// round), and each time it is made again from the address `connections`
// further on: with addresses times n connections each address keeps n of
// them; with fewer connections than addresses they go round every address.
struct DoorCrowd {
  int connections = 1;
  int first = 2;
  int addresses = 1;
};

// What a crowd has done so far: connections up now (handshake done; the
// door may not have taken them from its listen queue yet), and made in all.
struct DoorCrowdTally {
  std::atomic<int> up{0};
  std::atomic<long> made{0};
};

// Keeps the crowd's connections to 127.0.0.1:port; a connection the door
// closes (or that fails) is opened again at once; act says what each does
// once it is up (the first line or the half close only, then nothing).
// tally may be null. Returns when stopFd becomes readable or hangs up.
inline void doorCrowdConnections(int port, DoorCrowd crowd, DoorClientAct act, int stopFd,
                                 DoorCrowdTally* tally = nullptr) {
  enum : unsigned char { kNone, kConnecting, kHeld };
  static_assert(kDoorMaxHeld < 4096, "one poll array on the stack");
  int count = crowd.connections;
  if (count > kDoorMaxHeld) {
    count = kDoorMaxHeld;
  }
  const int addresses = crowd.addresses > 0 ? crowd.addresses : 1;
  int fds[kDoorMaxHeld];
  unsigned char states[kDoorMaxHeld];
  int from[kDoorMaxHeld];  // the address of the next connection, within the range
  pollfd polled[kDoorMaxHeld + 1];
  for (int i = 0; i < count; ++i) {
    fds[i] = -1;
    states[i] = kNone;
    from[i] = i % addresses;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = doorLoopback(1);
  const auto drop = [&](int i) {
    if (states[i] == kHeld && tally != nullptr) {
      tally->up.fetch_sub(1);
    }
    ::close(fds[i]);
    fds[i] = -1;
    states[i] = kNone;
  };
  for (;;) {
    for (int i = 0; i < count; ++i) {
      if (states[i] != kNone) {
        continue;
      }
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (fd < 0) {
        continue;  // tried again after the next wait
      }
      const int one = 1;
      // The port is chosen with the peer known: many connections from one
      // address do not run out of ports while their old ones wait in
      // TIME_WAIT.
      (void)::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof(one));
      // Closed with a reset: the door closes first, and the flood's closes
      // would otherwise leave the door's end of each connection in
      // TIME_WAIT for a minute, thousands a second, filling the machine's
      // table of them (which every other program's connections share).
      const linger abort{1, 0};
      (void)::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_addr.s_addr = doorLoopback(crowd.first + from[i]);
      from[i] = (from[i] + count) % addresses;
      if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0 ||
          (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        continue;
      }
      fds[i] = fd;
      states[i] = kConnecting;
      if (tally != nullptr) {
        tally->made.fetch_add(1);
      }
    }
    for (int i = 0; i < count; ++i) {
      polled[i].fd = fds[i];  // a negative fd is passed over
      polled[i].events = states[i] == kConnecting ? POLLOUT : POLLIN;
      polled[i].revents = 0;
    }
    polled[count].fd = stopFd;
    polled[count].events = POLLIN;
    polled[count].revents = 0;
    if (::poll(polled, static_cast<nfds_t>(count + 1), 100) < 0 && errno != EINTR) {
      return;
    }
    if (polled[count].revents != 0) {
      return;
    }
    for (int i = 0; i < count; ++i) {
      if (polled[i].revents == 0 || fds[i] < 0) {
        continue;
      }
      if (states[i] == kConnecting) {
        int error = 0;
        socklen_t length = sizeof(error);
        if (::getsockopt(fds[i], SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0 ||
            (polled[i].revents & (POLLERR | POLLHUP)) != 0) {
          drop(i);
          continue;
        }
        states[i] = kHeld;
        if (tally != nullptr) {
          tally->up.fetch_add(1);
        }
        if (act == DoorClientAct::HalfClose) {
          (void)::shutdown(fds[i], SHUT_WR);
        } else if (act == DoorClientAct::SendWrongKey) {
          (void)::send(fds[i], kDoorWrongKeyLine, sizeof(kDoorWrongKeyLine) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        continue;
      }
      char sink[256];
      const ssize_t n = ::recv(fds[i], sink, sizeof(sink), MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        drop(i);  // the door closed it: back at once
      }
    }
  }
}

// perAddress connections from each of 127.0.0.first to
// 127.0.0.(first + addresses - 1), as doorCrowdConnections keeps them.
inline void doorHoldConnections(int port, int first, int addresses, int perAddress, DoorClientAct act, int stopFd,
                                DoorCrowdTally* tally = nullptr) {
  doorCrowdConnections(port, DoorCrowd{addresses * perAddress, first, addresses}, act, stopFd, tally);
}

// doorCrowdConnections in a thread of this process, until destroyed.
class DoorSquatters {
 public:
  DoorSquatters(int port, int first, int addresses, int perAddress, DoorClientAct act)
      : DoorSquatters(port, DoorCrowd{addresses * perAddress, first, addresses}, act) {}
  DoorSquatters(int port, DoorCrowd crowd, DoorClientAct act) {
    if (::pipe(m_stop) != 0) {
      m_stop[0] = m_stop[1] = -1;
      return;
    }
    const int stopFd = m_stop[0];
    m_thread = std::thread([=] { doorCrowdConnections(port, crowd, act, stopFd, &m_tally); });
  }
  ~DoorSquatters() {
    if (m_stop[1] >= 0) {
      ::close(m_stop[1]);  // hangs up the thread's end
    }
    if (m_thread.joinable()) {
      m_thread.join();
    }
    if (m_stop[0] >= 0) {
      ::close(m_stop[0]);
    }
  }
  DoorSquatters(const DoorSquatters&) = delete;
  DoorSquatters& operator=(const DoorSquatters&) = delete;
  bool running() const { return m_thread.joinable(); }
  // The connections up now (handshake done; the door may not have taken
  // them from its listen queue yet).
  int up() const { return m_tally.up.load(); }
  // The connections made so far.
  long made() const { return m_tally.made.load(); }

 private:
  int m_stop[2] = {-1, -1};
  DoorCrowdTally m_tally;
  std::thread m_thread;
};

// doorCrowdConnections in a child process running as another user (uid and
// gid `account`), until destroyed or stop.
class DoorFlood {
 public:
  DoorFlood() {
    // Shared with the child: what its connections have done.
    void* page = ::mmap(nullptr, sizeof(DoorCrowdTally), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) {
      m_tally = new (page) DoorCrowdTally();
    }
  }
  ~DoorFlood() {
    stop();
    if (m_tally != nullptr) {
      m_tally->~DoorCrowdTally();
      ::munmap(m_tally, sizeof(DoorCrowdTally));
    }
  }
  DoorFlood(const DoorFlood&) = delete;
  DoorFlood& operator=(const DoorFlood&) = delete;

  // False, with the reason, when the child could not take the other user's
  // id (not root, say) or could not be started.
  bool start(int port, int first, int addresses, int perAddress, DoorClientAct act, unsigned account,
             std::string* why) {
    return start(port, DoorCrowd{addresses * perAddress, first, addresses}, act, account, why);
  }
  bool start(int port, DoorCrowd crowd, DoorClientAct act, unsigned account, std::string* why) {
    int ready[2];
    if (m_tally == nullptr || ::pipe(ready) != 0 || ::pipe(m_stop) != 0) {
      *why = "no pipe";
      return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
      *why = "fork failed";
      return false;
    }
    if (pid == 0) {
      // The child: only calls that are safe after a fork of a threaded
      // process.
      (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close(ready[0]);
      ::close(m_stop[1]);
      rlimit files{};
      if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        (void)::setrlimit(RLIMIT_NOFILE, &files);
      }
      const char answer = (::setgroups(0, nullptr) == 0 && ::setgid(account) == 0 && ::setuid(account) == 0 &&
                           ::getuid() == account)
                              ? 'y'
                              : 'n';
      (void)!::write(ready[1], &answer, 1);
      ::close(ready[1]);
      if (answer == 'y') {
        doorCrowdConnections(port, crowd, act, m_stop[0], m_tally);
      }
      ::_exit(0);
    }
    m_pid = pid;
    ::close(ready[1]);
    ::close(m_stop[0]);
    m_stop[0] = -1;
    char answer = 0;
    pollfd p{ready[0], POLLIN, 0};
    const bool answered = ::poll(&p, 1, 10000) == 1 && ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    if (!answered || answer != 'y') {
      *why = answered ? "cannot run as user " + std::to_string(account) + " (root is needed)" : "no answer";
      stop();
      return false;
    }
    return true;
  }
  // The child's connections up now (handshake done), and made so far.
  int up() const { return m_tally != nullptr ? m_tally->up.load() : 0; }
  long made() const { return m_tally != nullptr ? m_tally->made.load() : 0; }
  void stop() {
    if (m_stop[1] >= 0) {
      ::close(m_stop[1]);
      m_stop[1] = -1;
    }
    if (m_pid > 0) {
      // It ends at once when its stop pipe hangs up; the kill is for one
      // that cannot.
      int status = 0;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
          (void)::kill(m_pid, SIGKILL);
          (void)::waitpid(m_pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      m_pid = -1;
    }
  }

 private:
  pid_t m_pid = -1;
  int m_stop[2] = {-1, -1};
  DoorCrowdTally* m_tally = nullptr;
};

// One try of the owner: what came of it.
struct DoorTry {
  bool connected = false;
  // Handshake segments the owner's end sent again: a listen queue that had
  // no room dropped them (the connect then waits a second, three, seven...).
  unsigned retransmissions = 0;
  bool served = false;     // the prompt came
  double ms = 0;           // from the connect to the prompt (or to the end)
  bool closedByDoor = false;
};

// Connects to `to`:port from `from` (IPv4 addresses in network order),
// sends firstLine (the key line; nothing when empty) and waits for the
// console's prompt (promptTail), all within boundMs.
inline DoorTry doorOwnerTryAt(std::uint32_t from, std::uint32_t to, int port, const std::string& firstLine,
                              const std::string& promptTail, int boundMs) {
  DoorTry result;
  const auto t0 = std::chrono::steady_clock::now();
  const auto end = t0 + std::chrono::milliseconds(boundMs);
  const auto left = [&] {
    return static_cast<int>(
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                                      .count()));
  };
  const auto finish = [&] {
    result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    finish();
    return result;
  }
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = from;
  sockaddr_in door{};
  door.sin_family = AF_INET;
  door.sin_port = htons(static_cast<std::uint16_t>(port));
  door.sin_addr.s_addr = to;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0 ||
      (::connect(fd, reinterpret_cast<sockaddr*>(&door), sizeof(door)) != 0 && errno != EINPROGRESS)) {
    ::close(fd);
    finish();
    return result;
  }
  pollfd p{fd, POLLOUT, 0};
  int error = 0;
  socklen_t length = sizeof(error);
  if (::poll(&p, 1, left()) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    ::close(fd);
    finish();
    return result;
  }
  result.connected = true;
  tcp_info info{};
  socklen_t infoLength = sizeof(info);
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoLength) == 0) {
    result.retransmissions = info.tcpi_total_retrans;
  }
  const int on = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  if (!firstLine.empty() &&
      ::send(fd, firstLine.data(), firstLine.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(firstLine.size())) {
    ::close(fd);
    finish();
    return result;
  }
  std::string received;
  while (received.find(promptTail) == std::string::npos) {
    pollfd in{fd, POLLIN, 0};
    const int wait = left();
    if (wait <= 0 || ::poll(&in, 1, wait) != 1) {
      break;
    }
    char buffer[1024];
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) {
      result.closedByDoor = true;
      break;
    }
    received.append(buffer, static_cast<std::size_t>(n));
  }
  result.served = received.find(promptTail) != std::string::npos;
  finish();
  ::close(fd);
  return result;
}

// doorOwnerTryAt from 127.0.0.<fromHost> to 127.0.0.1.
inline DoorTry doorOwnerTry(int port, const std::string& firstLine, const std::string& promptTail, int boundMs,
                            int fromHost = 1) {
  return doorOwnerTryAt(doorLoopback(fromHost), doorLoopback(1), port, firstLine, promptTail, boundMs);
}

}  // namespace dbgctest
