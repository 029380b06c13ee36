#include "hsdp_manage.h"

#include "hsdp_test_support.h"
#include "os_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using hsdptest::datagram;
using hsdptest::HsdpTestPort;
using hsdptest::testAddress;
using hsdptest::texts;
using hsdptest::UdpPeer;

constexpr int kWaitMs = 30000;
const std::string kName = "_hpax-qz";

std::atomic<std::uint32_t> g_now{1000};
std::uint32_t fakeClock()
{
    return g_now.load();
}

// What the engine told its observer.
struct ObserverLog {
    std::mutex mutex;
    std::condition_variable changed;
    int aliveCalls = 0;
    int expiredCalls = 0;
    std::vector<std::string> sources;
    std::vector<std::string> expiredSources;

    static ObserverLog& instance()
    {
        static ObserverLog log;
        return log;
    }
    static void callback(const HSDP::HsdpServiceDescription* service, int alive)
    {
        ObserverLog& log = instance();
        {
            std::lock_guard<std::mutex> lock(log.mutex);
            if (alive != 0) {
                ++log.aliveCalls;
                log.sources.push_back(hsdptest::text(service->sourceAddress));
            } else {
                ++log.expiredCalls;
                log.expiredSources.push_back(hsdptest::text(service->sourceAddress));
            }
        }
        log.changed.notify_all();
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        aliveCalls = 0;
        expiredCalls = 0;
        sources.clear();
        expiredSources.clear();
    }
    bool waitFor(int alive, int expired)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                [&] { return aliveCalls >= alive && expiredCalls >= expired; });
    }
};

std::uint32_t serviceCount()
{
    std::uint32_t n = 0;
    (void)hsdp_getServiceCount(&n);
    return n;
}

// Whether a present service's datagram came from the address.
bool listedFrom(const VSockIpAddress& source)
{
    const std::uint32_t n = serviceCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        HSDP::HsdpServiceDescription d;
        if (hsdp_getService(i, &d) == 0 && HSDP::sameAddress(d.sourceAddress, source)) {
            return true;
        }
    }
    return false;
}

class HsdpEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(testPort.port, 0);
        ASSERT_EQ(os_init(), OS_OK);
        ObserverLog::instance().reset();
        ASSERT_EQ(vsock_startup(), VSOCK_OK);
        hsdp_setClock(fakeClock);
        ASSERT_EQ(hsdp_init(), 0u);
        started = true;
    }
    void TearDown() override
    {
        if (started) {
            for (std::int32_t h : handles) {
                (void)hsdp_unregisterService(h);
            }
            EXPECT_EQ(hsdp_deinit(), 0u);
        }
        hsdp_setClock(nullptr);
        // The socket service and the OS layer are process-wide: brought up
        // by this test, taken down by it.
        vsock_cleanup();
        (void)os_exit();
    }

    // port 0: the discovery's.
    HResult registerService(std::uint8_t kind, const VSockIpAddress& local, const std::string& name,
                            std::uint16_t port = 0,
                            const std::vector<std::uint8_t>& data = texts({"Maker", "Editor", "Desk"}))
    {
        HSDP::HsdpServiceRegistration reg;
        reg.kind = kind;
        reg.local = local;
        reg.netmask = hsdptest::ipv4(255, 255, 255, 0);
        reg.port = port;
        reg.nameLength = static_cast<std::uint8_t>(name.size());
        reg.name = name.c_str();
        reg.interval = 5000;
        reg.dataLength = static_cast<std::uint16_t>(data.size());
        reg.data = data.data();
        std::int32_t handle = -1;
        const HResult r = hsdp_registerService(&handle, &reg);
        if (r == 0) {
            handles.push_back(handle);
        }
        return r;
    }

    // A console's answer: a responder's datagram of the name.
    static std::vector<std::uint8_t> answer(const std::string& model = "QZ6")
    {
        return datagram(0x80, 4, kName, texts({"Maker", model, "Console"}));
    }

    HsdpTestPort testPort;
    bool started = false;
    std::vector<std::int32_t> handles;
};

TEST_F(HsdpEngine, RegistrationRules)
{
    // Nothing may reach the addresses of this test: without the socket
    // service no socket opens.
    vsock_cleanup();
    const VSockIpAddress a = hsdptest::ipv4(192, 168, 0, 10);
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, a, kName), 0u);
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, a, kName), HSDP::HSDP_E_CONFLICT);
    std::uint32_t count = 7;
    // The failed registration leaves the engine not serving.
    EXPECT_EQ(hsdp_getServiceCount(&count), HSDP::HSDP_E_STATE);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_RESPONDER, a, kName), 0u);  // one of each kind shares a name
    EXPECT_EQ(hsdp_getServiceCount(&count), 0u);
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_PEER, a, kName), HSDP::HSDP_E_CONFLICT);  // a third
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_PEER, a, "_peer"), 0u);
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_RESPONDER, a, "_peer"), HSDP::HSDP_E_CONFLICT);  // after a peer
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, a, "_other"), 0u);
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, a, "_fifth"), HSDP::HSDP_E_NORECORD);

    // The directed broadcast address of 192.168.0.10/24 on the discovery's
    // port (this test's own), which a registration without a port takes.
    VSockSocketAddress destination;
    ASSERT_EQ(hsdp_getServiceDestination(handles[0], &destination), 0u);
    EXPECT_EQ(hsdptest::text(destination.ip), "192.168.0.255");
    EXPECT_EQ(destination.port, testPort.port);
    EXPECT_EQ(hsdp_discoveryPort(), testPort.port);

    ASSERT_EQ(hsdp_unregisterService(handles.back()), 0u);
    handles.pop_back();
    EXPECT_EQ(hsdp_unregisterService(3), HSDP::HSDP_E_PARAM);
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, hsdptest::ipv4(10, 0, 0, 1), "_b"), 0u);
    ASSERT_EQ(hsdp_unregisterService(handles.back()), 0u);
    handles.pop_back();
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, a, "_b", 1000), 0u);  // a second network
    EXPECT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, hsdptest::ipv4(10, 0, 0, 1), "_c"), HSDP::HSDP_E_NORECORD);

    struct Row {
        const char* name;
        std::uint8_t kind;
        VSockIpAddress local;
        std::string service;
    };
    HSDP::HsdpServiceRegistration zeroInterval;
    const std::vector<Row> refused = {{"empty name", HSDP::HSDP_KIND_RESPONDER, a, ""},
                                      {"zero local address", HSDP::HSDP_KIND_RESPONDER, VSockIpAddress(), "_z"}};
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(registerService(row.kind, row.local, row.service), HSDP::HSDP_E_PARAM);
    }
    std::int32_t handle = 0;
    zeroInterval.kind = HSDP::HSDP_KIND_SEEKER;
    zeroInterval.local = a;
    zeroInterval.port = 1000;
    zeroInterval.nameLength = 2;
    zeroInterval.name = "_i";
    zeroInterval.interval = 0;
    EXPECT_EQ(hsdp_registerService(&handle, &zeroInterval), HSDP::HSDP_E_PARAM);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(hsdp_registerService(nullptr, &zeroInterval), HSDP::HSDP_E_PARAM);
    HSDP::HsdpServiceDescription d;
    EXPECT_EQ(hsdp_getService(0, &d), HSDP::HSDP_E_STATE);
}

// The program's discovery port is the fixed one until another is chosen,
// and again once the choice is taken back.
TEST(HsdpDiscoveryPort, TheFixedPortUnlessAnotherIsChosen)
{
    EXPECT_EQ(hsdp_discoveryPort(), HSDP::HSDP_PORT);
    hsdp_setDiscoveryPort(40123);
    EXPECT_EQ(hsdp_discoveryPort(), 40123);
    hsdp_setDiscoveryPort(0);
    EXPECT_EQ(hsdp_discoveryPort(), HSDP::HSDP_PORT);
}

TEST_F(HsdpEngine, UsageCountAndObservers)
{
    EXPECT_EQ(hsdp_init(), HSDP::HSDP_E_CONFLICT);
    EXPECT_EQ(hsdp_deinit(), HSDP::HSDP_R_IN_USE);
    EXPECT_EQ(hsdp_addObserver(nullptr), HSDP::HSDP_E_PARAM);
    EXPECT_EQ(hsdp_addObserver(&ObserverLog::callback), 0u);
    EXPECT_EQ(hsdp_addObserver(&ObserverLog::callback), HSDP::HSDP_E_CONFLICT);
    EXPECT_EQ(hsdp_deinit(), 0u);
    EXPECT_EQ(hsdp_deinit(), HSDP::HSDP_E_CONFLICT);
    started = false;
    // A fresh start has a fresh observer table.
    ASSERT_EQ(hsdp_init(), 0u);
    started = true;
    EXPECT_EQ(hsdp_addObserver(&ObserverLog::callback), 0u);
}

TEST_F(HsdpEngine, SeekerBroadcastsAtOnceThenEveryInterval)
{
    const VSockIpAddress local = testAddress(1);
    UdpPeer subnet(testAddress(255), hsdp_discoveryPort());  // the directed broadcast address
    ASSERT_TRUE(subnet.ok());
    g_now = 50000;
    ASSERT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, local, kName), 0u);
    sockaddr_in from{};
    std::vector<std::uint8_t> first = subnet.receive(kWaitMs, &from);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(ntohs(from.sin_port), hsdp_discoveryPort());
    HSDP::HsdpServiceDescription d;
    ASSERT_EQ(HSDP::decodeDatagram(first.data(), static_cast<std::uint32_t>(first.size()), local, local, &d), 0u);
    EXPECT_EQ(d.type, HSDP::HSDP_TYPE_PERIODIC);
    EXPECT_EQ(std::string(d.name, d.nameLength), kName);
    EXPECT_TRUE(HSDP::sameAddress(d.address, local));

    g_now = 54999;
    ASSERT_TRUE(hsdp_waitForTicks(2, kWaitMs));
    EXPECT_TRUE(subnet.receive(200).empty());
    g_now = 55000;
    EXPECT_FALSE(subnet.receive(kWaitMs).empty());
}

TEST_F(HsdpEngine, ConsolesAreListedUntilTheyFallSilent)
{
    const VSockIpAddress local = testAddress(1);
    ASSERT_EQ(hsdp_addObserver(&ObserverLog::callback), 0u);
    g_now = 1000;
    ASSERT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, local, kName), 0u);
    ASSERT_TRUE(hsdp_waitForTicks(2, kWaitMs));  // the socket is open

    UdpPeer console(testAddress(2), 0);
    UdpPeer self(local, 0);  // the engine's own address
    ASSERT_TRUE(console.ok() && self.ok());
    std::vector<std::uint8_t> bad = answer();
    bad[5] ^= 1;
    // Dropped: the own address, a bad datagram, a periodic datagram (a seeker
    // records only responders), another name. Then the console's answer.
    ASSERT_TRUE(self.sendTo(answer(), local, hsdp_discoveryPort()));
    ASSERT_TRUE(console.sendTo(bad, local, hsdp_discoveryPort()));
    ASSERT_TRUE(console.sendTo(datagram(0x00, 4, kName, texts({"a", "b", "c"})), local, hsdp_discoveryPort()));
    ASSERT_TRUE(console.sendTo(datagram(0x80, 4, "_other", texts({"a", "b", "c"})), local, hsdp_discoveryPort()));
    ASSERT_TRUE(console.sendTo(answer(), local, hsdp_discoveryPort()));
    ObserverLog& log = ObserverLog::instance();
    ASSERT_TRUE(log.waitFor(1, 0));
    EXPECT_EQ(serviceCount(), 1u);
    HSDP::HsdpServiceDescription d;
    ASSERT_EQ(hsdp_getService(0, &d), 0u);
    EXPECT_EQ(hsdptest::text(d.sourceAddress), hsdptest::text(testAddress(2)));
    EXPECT_TRUE(HSDP::sameAddress(d.receivingAddress, local));
    EXPECT_EQ(hsdp_getService(1, &d), HSDP::HSDP_E_PARAM);

    // The same answer again only restarts the expiry; a changed one is told.
    g_now = 3000;
    ASSERT_TRUE(console.sendTo(answer(), local, hsdp_discoveryPort()));
    ASSERT_TRUE(console.sendTo(answer("QZ4"), local, hsdp_discoveryPort()));
    ASSERT_TRUE(log.waitFor(2, 0));
    EXPECT_EQ(log.aliveCalls, 2);
    EXPECT_EQ(serviceCount(), 1u);

    // A new observer hears of the present service at once.
    std::atomic<int> lateCalls{0};
    static std::atomic<int>* s_late = nullptr;
    s_late = &lateCalls;
    std::thread other([] {
        (void)hsdp_addObserver([](const HSDP::HsdpServiceDescription*, int alive) {
            if (alive != 0) {
                ++*s_late;
            }
        });
    });
    other.join();
    EXPECT_EQ(lateCalls.load(), 1);

    g_now = 3000 + 6999;
    ASSERT_TRUE(hsdp_waitForTicks(2, kWaitMs));
    EXPECT_EQ(log.expiredCalls, 0);
    EXPECT_EQ(serviceCount(), 1u);
    g_now = 3000 + 7000;
    ASSERT_TRUE(log.waitFor(2, 1));
    EXPECT_EQ(serviceCount(), 0u);
    EXPECT_EQ(hsdp_getService(0, &d), HSDP::HSDP_E_PARAM);
}

// A full table gives the record heard from longest ago to a new console; its
// observers hear that the old one expired.
TEST_F(HsdpEngine, AFullTableGivesTheEntryHeardFromLongestAgoToANewConsole)
{
    const VSockIpAddress local = testAddress(1);
    ASSERT_EQ(hsdp_addObserver(&ObserverLog::callback), 0u);
    g_now = 1000;
    ASSERT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, local, kName), 0u);
    ASSERT_TRUE(hsdp_waitForTicks(2, kWaitMs));  // the socket is open
    std::vector<std::unique_ptr<UdpPeer>> consoles;
    for (int i = 0; i < 33; ++i) {
        consoles.push_back(std::make_unique<UdpPeer>(testAddress(static_cast<std::uint8_t>(2 + i)), 0));
        ASSERT_TRUE(consoles.back()->ok());
    }
    for (int i = 0; i < 32; ++i) {
        ASSERT_TRUE(consoles[static_cast<std::size_t>(i)]->sendTo(answer(), local, hsdp_discoveryPort()));
    }
    ObserverLog& log = ObserverLog::instance();
    ASSERT_TRUE(log.waitFor(32, 0));
    EXPECT_EQ(serviceCount(), 32u);
    // The first console is heard again (a change, so that its reading is
    // told); the second is now the one heard from longest ago.
    g_now = 2000;
    ASSERT_TRUE(consoles[0]->sendTo(answer("QZ2"), local, hsdp_discoveryPort()));
    ASSERT_TRUE(log.waitFor(33, 0));
    g_now = 3000;
    ASSERT_TRUE(consoles[32]->sendTo(answer(), local, hsdp_discoveryPort()));
    ASSERT_TRUE(log.waitFor(34, 1));
    EXPECT_EQ(serviceCount(), 32u);
    EXPECT_TRUE(listedFrom(testAddress(34)));
    EXPECT_FALSE(listedFrom(testAddress(3)));
    EXPECT_TRUE(listedFrom(testAddress(2)));
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_EQ(log.expiredSources, std::vector<std::string>{hsdptest::text(testAddress(3))});
    }
    // The rest expire as before.
    g_now = 3000 + 7000;
    ASSERT_TRUE(log.waitFor(34, 33));
    EXPECT_EQ(serviceCount(), 0u);
}

// A flood of 64 forged consoles from as many senders pushes the real console
// out of the full table, but its next answer (within one expiry period of the
// flood) lists it again.
TEST_F(HsdpEngine, AFloodOfAnswersKeepsAConsoleOffTheListOnlyUntilItsNextAnswer)
{
    const VSockIpAddress local = testAddress(1);
    ASSERT_EQ(hsdp_addObserver(&ObserverLog::callback), 0u);
    g_now = 1000;
    ASSERT_EQ(registerService(HSDP::HSDP_KIND_SEEKER, local, kName), 0u);
    ASSERT_TRUE(hsdp_waitForTicks(2, kWaitMs));  // the socket is open
    UdpPeer real(testAddress(2), 0);
    ASSERT_TRUE(real.ok());
    ASSERT_TRUE(real.sendTo(answer(), local, hsdp_discoveryPort()));
    ObserverLog& log = ObserverLog::instance();
    ASSERT_TRUE(log.waitFor(1, 0));
    ASSERT_TRUE(listedFrom(testAddress(2)));

    const std::uint32_t floodStart = 2000;
    g_now = floodStart;
    std::vector<std::unique_ptr<UdpPeer>> forged;
    for (int i = 0; i < 64; ++i) {
        forged.push_back(std::make_unique<UdpPeer>(testAddress(static_cast<std::uint8_t>(10 + i)), 0));
        ASSERT_TRUE(forged.back()->ok());
        ASSERT_TRUE(forged.back()->sendTo(answer(), local, hsdp_discoveryPort()));
    }
    ASSERT_TRUE(log.waitFor(65, 33));
    EXPECT_EQ(serviceCount(), 32u);
    EXPECT_FALSE(listedFrom(testAddress(2)));

    // The console's next answer, one answer period after the first.
    g_now = 1000 + 5000;
    ASSERT_LT(g_now.load() - floodStart, HSDP::HSDP_EXPIRY_MS);
    ASSERT_TRUE(real.sendTo(answer(), local, hsdp_discoveryPort()));
    ASSERT_TRUE(log.waitFor(66, 34));
    EXPECT_TRUE(listedFrom(testAddress(2)));
    EXPECT_EQ(serviceCount(), 32u);
}

// Another thread lists the devices without pause while the engine is
// stopped and started again with a device in its table: every call answers
// from a whole engine or from none (and ThreadSanitizer sees each stop
// ordered after the listing calls it overlaps).
TEST(HsdpEngineLifetime, DevicesAreListedFromAnotherThreadWhileTheEngineStops)
{
    const HsdpTestPort testPort;
    ASSERT_NE(testPort.port, 0);
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(vsock_startup(), VSOCK_OK);
    hsdp_setClock(nullptr);
    // The socket service and the OS layer are process-wide: taken down again
    // however the test ends, so that later tests can bring them up.
    struct ProcessServices {
        ~ProcessServices()
        {
            vsock_cleanup();
            (void)os_exit();
        }
    } services;
    const VSockIpAddress local = testAddress(1);
    UdpPeer console(testAddress(2), 0);
    ASSERT_TRUE(console.ok());

    std::atomic<bool> stop{false};
    std::atomic<int> listed{0};
    std::atomic<int> badAnswers{0};
    std::thread lister([&] {
        while (!stop.load()) {
            std::uint32_t count = 0;
            const HResult r = hsdp_getServiceCount(&count);
            if (r != 0 && r != HSDP::HSDP_E_STATE) {
                ++badAnswers;
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                HSDP::HsdpServiceDescription d;
                const HResult got = hsdp_getService(i, &d);
                if (got == 0) {
                    listed += d.nameLength == kName.size() ? 1 : 0;
                } else if (got != HSDP::HSDP_E_PARAM && got != HSDP::HSDP_E_STATE) {
                    ++badAnswers;
                }
            }
        }
    });
    for (int cycle = 0; cycle < 8; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(hsdp_init(), 0u);
        HSDP::HsdpServiceRegistration reg;
        reg.kind = HSDP::HSDP_KIND_SEEKER;
        reg.local = local;
        reg.netmask = hsdptest::ipv4(255, 255, 255, 0);
        reg.nameLength = static_cast<std::uint8_t>(kName.size());
        reg.name = kName.c_str();
        reg.interval = 5000;
        std::int32_t handle = -1;
        EXPECT_EQ(hsdp_registerService(&handle, &reg), 0u);
        EXPECT_TRUE(hsdp_waitForTicks(2, kWaitMs));  // the socket is open
        const int before = listed.load();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (listed.load() == before && std::chrono::steady_clock::now() < end) {
            (void)console.sendTo(datagram(0x80, 4, kName, texts({"Maker", "QZ6", "FOH"})), local,
                                 hsdp_discoveryPort());
            (void)hsdp_waitForTicks(1, kWaitMs);
        }
        EXPECT_GT(listed.load(), before) << "the other thread never listed the device";
        // Stopped with its registration and its device in place, while the
        // other thread goes on listing.
        EXPECT_EQ(hsdp_deinit(), 0u);
        std::uint32_t count = 7;
        EXPECT_EQ(hsdp_getServiceCount(&count), HSDP::HSDP_E_STATE);
        EXPECT_EQ(count, 0u);
    }
    stop = true;
    lister.join();
    EXPECT_EQ(badAnswers.load(), 0);
}

// On the system's clock the task sleeps until its next timer falls due: a
// seeker's periodic datagram still leaves every interval.
TEST(HsdpEngineClock, ASeekerOnTheSystemClockSendsEveryInterval)
{
    const HsdpTestPort testPort;
    ASSERT_NE(testPort.port, 0);
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(vsock_startup(), VSOCK_OK);
    hsdp_setClock(nullptr);
    struct ProcessServices {
        ~ProcessServices()
        {
            vsock_cleanup();
            (void)os_exit();
        }
    } services;
    const VSockIpAddress local = testAddress(1);
    UdpPeer subnet(testAddress(255), hsdp_discoveryPort());  // the directed broadcast address
    ASSERT_TRUE(subnet.ok());
    ASSERT_EQ(hsdp_init(), 0u);
    HSDP::HsdpServiceRegistration reg;
    reg.kind = HSDP::HSDP_KIND_SEEKER;
    reg.local = local;
    reg.netmask = hsdptest::ipv4(255, 255, 255, 0);
    reg.nameLength = static_cast<std::uint8_t>(kName.size());
    reg.name = kName.c_str();
    reg.interval = 300;
    std::int32_t handle = -1;
    EXPECT_EQ(hsdp_registerService(&handle, &reg), 0u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(subnet.receive(kWaitMs).empty());
    }
    EXPECT_EQ(hsdp_unregisterService(handle), 0u);
    EXPECT_EQ(hsdp_deinit(), 0u);
}

// Between two periodic datagrams the task sleeps until the next one falls
// due, however far away it is: no pass in between that finds nothing to do.
TEST(HsdpEngineClock, TheTaskSleepsUntilItsNextTimerFallsDue)
{
    const HsdpTestPort testPort;
    ASSERT_NE(testPort.port, 0);
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(vsock_startup(), VSOCK_OK);
    hsdp_setClock(nullptr);
    struct ProcessServices {
        ~ProcessServices()
        {
            vsock_cleanup();
            (void)os_exit();
        }
    } services;
    const VSockIpAddress local = testAddress(1);
    UdpPeer subnet(testAddress(255), hsdp_discoveryPort());
    ASSERT_TRUE(subnet.ok());
    ASSERT_EQ(hsdp_init(), 0u);
    constexpr std::uint32_t kInterval = 20000;
    HSDP::HsdpServiceRegistration reg;
    reg.kind = HSDP::HSDP_KIND_SEEKER;
    reg.local = local;
    reg.netmask = hsdptest::ipv4(255, 255, 255, 0);
    reg.nameLength = static_cast<std::uint8_t>(kName.size());
    reg.name = kName.c_str();
    reg.interval = kInterval;
    std::int32_t handle = -1;
    EXPECT_EQ(hsdp_registerService(&handle, &reg), 0u);
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_FALSE(subnet.receive(kWaitMs).empty());  // the first datagram, at once
    ASSERT_TRUE(hsdp_waitForTicks(1, kWaitMs));
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    const std::uint32_t planned = hsdp_plannedSleepMs();
    EXPECT_LE(planned, kInterval);
    EXPECT_GE(planned + static_cast<std::uint32_t>(since.count()) + 1000u, kInterval)
        << "the task plans to wake before its next datagram is due";
    EXPECT_EQ(hsdp_unregisterService(handle), 0u);
    EXPECT_EQ(hsdp_deinit(), 0u);
}

// A socket the engine cannot open yet (another socket holds its port) is
// tried again ever less often, not on every tick: the task, with nothing
// else to do, wakes at most about once a second, and opens the socket once
// the port is free.
TEST(HsdpEngineClock, ASocketThatCannotOpenYetIsTriedAgainAtMostAboutOnceASecond)
{
    const HsdpTestPort testPort;
    ASSERT_NE(testPort.port, 0);
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(vsock_startup(), VSOCK_OK);
    hsdp_setClock(nullptr);
    struct ProcessServices {
        ~ProcessServices()
        {
            vsock_cleanup();
            (void)os_exit();
        }
    } services;
    const VSockIpAddress local = testAddress(1);
    UdpPeer subnet(testAddress(255), hsdp_discoveryPort());
    ASSERT_TRUE(subnet.ok());
    auto portHolder = std::make_unique<UdpPeer>(local, hsdp_discoveryPort());
    ASSERT_TRUE(portHolder->ok());
    ASSERT_EQ(hsdp_init(), 0u);
    HSDP::HsdpServiceRegistration reg;
    reg.kind = HSDP::HSDP_KIND_SEEKER;
    reg.local = local;
    reg.netmask = hsdptest::ipv4(255, 255, 255, 0);
    reg.nameLength = static_cast<std::uint8_t>(kName.size());
    reg.name = kName.c_str();
    reg.interval = 20000;
    std::int32_t handle = -1;
    EXPECT_EQ(hsdp_registerService(&handle, &reg), 0u);
    // The registration and the first quick tries.
    ASSERT_TRUE(hsdp_waitForWakeups(5, kWaitMs));
    // Then, over a few seconds, no more than about one wake-up a second (a
    // retry on every tick wakes ten times a second). A busy machine only
    // makes the task wake less often.
    constexpr std::uint32_t kWindowMs = 4000;
    EXPECT_FALSE(hsdp_waitForWakeups(2 * kWindowMs / 1000, kWindowMs))
        << "the task woke twice a second or more while its socket could not be opened";
    // The port is free: the socket opens at a later try and the first
    // datagram goes out.
    portHolder.reset();
    EXPECT_FALSE(subnet.receive(kWaitMs).empty());
    EXPECT_EQ(hsdp_unregisterService(handle), 0u);
    EXPECT_EQ(hsdp_deinit(), 0u);
}

TEST_F(HsdpEngine, ResponderAnswersPeriodicDatagramsByUnicast)
{
    const VSockIpAddress local = testAddress(1);
    ASSERT_EQ(registerService(HSDP::HSDP_KIND_RESPONDER, local, "_console", hsdp_discoveryPort(),
                              texts({"Maker", "QZ6", "FOH"})),
              0u);
    ASSERT_TRUE(hsdp_waitForTicks(2, kWaitMs));  // the socket is open
    UdpPeer editor(testAddress(9), 0);
    ASSERT_TRUE(editor.ok());
    std::vector<std::uint8_t> query = datagram(0x00, 4, "_console", texts({"Maker", "Editor", "PC"}));
    std::vector<std::uint8_t> bad = query;
    bad[30] = 0;
    ASSERT_TRUE(editor.sendTo(bad, local, hsdp_discoveryPort()));
    ASSERT_TRUE(editor.sendTo(query, local, hsdp_discoveryPort()));
    std::vector<std::uint8_t> reply = editor.receive(kWaitMs);
    ASSERT_FALSE(reply.empty());
    HSDP::HsdpServiceDescription d;
    ASSERT_EQ(HSDP::decodeDatagram(reply.data(), static_cast<std::uint32_t>(reply.size()), local, local, &d), 0u);
    EXPECT_EQ(d.type, HSDP::HSDP_TYPE_RESPONDER);
    EXPECT_EQ(std::string(d.name, d.nameLength), "_console");
    EXPECT_EQ(serviceCount(), 1u);
    // The bad datagram got no answer of its own.
    ASSERT_TRUE(hsdp_waitForTicks(2, kWaitMs));
    EXPECT_TRUE(editor.receive(200).empty());
    // Every query is answered.
    ASSERT_TRUE(editor.sendTo(query, local, hsdp_discoveryPort()));
    EXPECT_FALSE(editor.receive(kWaitMs).empty());
}

}  // namespace
