// A console unit that ends while an editor's connection is being accepted
// closes that connection too: the editor hears the end, instead of holding
// a connection that nothing serves (for which it would wait in vain).

#include "comctrl_ConsolePeer.h"

#include "os_support.h"
#include "vsock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

// A UDP socket of the socket service whose first datagram holds the
// service's worker inside its completion until released: completions of the
// same round that come after it (an accept among them: accepts are handed
// to their owners last) wait meanwhile. The callback has no context, so
// the gate in use is known to it by the socket's id.
class CsWorkerGate {
public:
  CsWorkerGate()
  {
    VSockOptions options;
    options.flags = VSOCK_FLAG_CALLBACK;
    options.callback = &CsWorkerGate::callback;
    std::lock_guard<std::mutex> lock(gatesLock());
    // The service binds a UDP socket only to a port given: one found free a
    // moment before (another program may take it meanwhile: a few tries).
    for (int attempt = 0; attempt < 5 && m_Id < 0; ++attempt) {
      VSockCreateRequest request;
      request.kind = VSOCK_KIND_UDP;
      request.local.ip.family = 4;
      request.local.ip.address[0] = 127;
      request.local.ip.address[3] = 1;
      request.local.port = freeUdpPort();
      if (request.local.port == 0) continue;
      m_Id = vsock_open(&request, &options);
      if (m_Id >= 0) m_Port = request.local.port;
    }
    if (m_Id >= 0 && m_Id < kGates) gates()[m_Id] = this;
  }
  ~CsWorkerGate()
  {
    release();
    {
      std::lock_guard<std::mutex> lock(gatesLock());
      if (m_Id >= 0 && m_Id < kGates) gates()[m_Id] = nullptr;
    }
    if (m_Id >= 0) (void)vsock_close(m_Id);
  }
  CsWorkerGate(const CsWorkerGate&) = delete;
  CsWorkerGate& operator=(const CsWorkerGate&) = delete;

  bool ok() const { return m_Id >= 0 && m_Port != 0; }
  // Sends one datagram to the gate from an ordinary socket.
  bool ring() const
  {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(m_Port);
    const char byte = 1;
    const bool sent = fd >= 0 && ::sendto(fd, &byte, 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == 1;
    if (fd >= 0) ::close(fd);
    return sent;
  }
  // Waits (bounded) until the worker is held in the gate.
  bool waitHeld(int ms)
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Held; });
  }
  void release()
  {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Open = true;
    }
    m_Changed.notify_all();
  }

private:
  static constexpr int kGates = 4096;
  static unsigned short freeUdpPort()
  {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    unsigned short port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
      port = ntohs(a.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return port;
  }
  static std::mutex& gatesLock()
  {
    static std::mutex lock;
    return lock;
  }
  static CsWorkerGate** gates()
  {
    static CsWorkerGate* table[kGates] = {};
    return table;
  }
  static void callback(int socketId, const int event[2])
  {
    if (event[0] != VSOCK_EVENT_UDP_RECEIVE || event[1] <= 0 || socketId < 0 || socketId >= kGates) return;
    CsWorkerGate* gate = nullptr;
    {
      std::lock_guard<std::mutex> lock(gatesLock());
      gate = gates()[socketId];
    }
    if (gate != nullptr) gate->hold();
  }
  void hold()
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_Held) return;  // once
    m_Held = true;
    m_Changed.notify_all();
    // Bounded: a test that fails never leaves the worker held.
    (void)m_Changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_Open; });
  }

  int m_Id = -1;
  unsigned short m_Port = 0;
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  bool m_Held = false;
  bool m_Open = false;
};

struct ConsoleStop : ::testing::Test {
  static void SetUpTestSuite()
  {
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(vsock_startService(), VSOCK_OK);
  }
  static void TearDownTestSuite()
  {
    vsock_stopService();
    (void)os_exit();
  }
};

// Whether condition holds within ms (polled; the verdict is the condition).
template <class Condition>
bool csWaitUntil(Condition condition, int ms)
{
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Whether the connection ends (the far side closed or reset it) within ms.
bool csEnds(int fd, int ms)
{
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
  }
}

}  // namespace

// The service's worker takes a connection in the same round as another
// completion that holds it; while the accept has not yet reached the
// console's unit, the console stops. The connection accepted is closed all
// the same once the worker goes on.
TEST_F(ConsoleStop, AConnectionAcceptedAsTheConsoleStopsIsClosed)
{
  ComControl::ConsolePeer peer;
  ComControl::ConsolePeerConfig config;
  ASSERT_EQ(peer.start(config), 0u);
  const unsigned short port = peer.getPort();
  ASSERT_NE(port, 0);

  CsWorkerGate first;
  CsWorkerGate second;
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  // The worker held in a round of its own: the datagram for the second gate
  // and the editor's connection both wait for its next round.
  ASSERT_TRUE(first.ring());
  ASSERT_TRUE(first.waitHeld(20000));
  ASSERT_TRUE(second.ring());
  const int editor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(editor, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  ASSERT_EQ(::connect(editor, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  // Next round: the datagram and the accept; the worker is held in the
  // datagram's completion, the accept's still to come.
  first.release();
  ASSERT_TRUE(second.waitHeld(20000));

  // The console stops meanwhile, on a thread of its own. Its listener holds
  // the connection that the held round accepted and has not yet handed to
  // the console: the service refuses to close the listener until that round
  // ends, and the gate keeps the round going until the refusal has begun.
  // That refusal is the case under test: a stop that does not meet it fails
  // the test instead of passing without it.
  const std::uint64_t refusedBefore = vsock_listenerClosesRefused();
  auto stopped = std::async(std::launch::async, [&peer] { peer.stop(); });
  const bool metTheAccept = csWaitUntil([&] { return vsock_listenerClosesRefused() > refusedBefore; }, 60000);
  second.release();
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  ASSERT_TRUE(metTheAccept) << "the console stopped without meeting the connection its listener had accepted";

  EXPECT_TRUE(csEnds(editor, 20000)) << "the connection accepted as the console stopped is still open";
  ::close(editor);
}
