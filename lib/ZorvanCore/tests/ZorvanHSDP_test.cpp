/*
 * Exercises device discovery with real UDP datagrams on loopback, where peers on other 127.a.b
 * addresses play the consoles. A listener is started with its texts, given addresses and services,
 * and registered; from then on it announces itself, and incoming answers raise the change callback
 * and appear in getServiceList. Shutdown goes the other way, unregisterServices before stop. The
 * engine, the OS layer and the socket service are shared by the whole process, so what one object
 * registers can be seen through the global hsdp functions.
 */
#include "ZorvanHSDPListener.h"

#include "hsdp_test_support.h"
#include "os_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using hsdptest::datagram;
using hsdptest::testAddress;
using hsdptest::texts;
using hsdptest::UdpPeer;
using ZORVAN::ZorvanHSDPAbstract;
using ZORVAN::ZorvanHSDPDeviceInfo;
using ZORVAN::ZorvanHSDPListener;

// An upper bound, not a delay: a wait ends as soon as its condition holds.
constexpr int kWaitMs = 30000;

// Counts change callbacks, so a test can wait until its datagrams have been taken in before it
// reads the device list.
class ChangeCounter : public ZORVAN::IZorvanHSDPCallback {
public:
    void onHsdpChanged() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
    }
    // The count runs from construction, so changes that arrive before the wait starts are included
    // and cannot be missed.
    bool waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

class ZorvanHSDP : public ::testing::Test {
protected:
    // The OS layer and the socket service are process-wide: brought up by
    // each test and taken down again.
    void SetUp() override
    {
        // The OS layer comes up before the socket service, and TearDown undoes them in reverse
        // order.
        ASSERT_EQ(os_init(), OS_OK);
        ASSERT_EQ(vsock_startup(), VSOCK_OK);
        ASSERT_NE(testPort.port, 0u);
    }
    void TearDown() override
    {
        vsock_cleanup();
        (void)os_exit();
    }
    const hsdptest::HsdpTestPort testPort;

    // The listener on this process's own loopback subnet 127.a.b.0/24.
    void announceOnLoopback(ZorvanHSDPListener* listener)
    {
        // Eight bytes are handed over, but a MAC has six; the announcement test finds A0 and A5 as
        // its first and last.
        const std::uint8_t mac[8] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xFF, 0xFF};
        listener->setMacAddress(mac, 8);
        // With this mask the subnet's broadcast address is 127.a.b.255, the address the
        // announcement test listens on.
        listener->setAddresses(hsdptest::text(testAddress(1)).c_str(), "255.255.255.0");
        ASSERT_EQ(listener->addService(ZorvanHSDPListener::kServiceName, "lo"), 0u);
    }
};

// Registration functions of the engine's observer that answer from a script.
int g_addCalls = 0;
std::vector<HResult> g_addAnswers;
// Stands in for the engine's registration function. It is passed as a plain function pointer, so
// the script and the call count have to be globals.
HResult scriptedAdd(HSDP::HsdpObserverCallback)
{
    const std::size_t i = static_cast<std::size_t>(g_addCalls++);
    // Past the end of the script the last answer repeats, so a single entry can refuse for ever.
    // The script must not be empty, since back() would then be undefined.
    return i < g_addAnswers.size() ? g_addAnswers[i] : g_addAnswers.back();
}

TEST(ZorvanHSDPObserver, RegistrationRetriesAreBounded)
{
    struct Row {
        const char* name;
        std::vector<HResult> answers;
        HResult result;
        int calls;
    };
    // A conflict ends the loop as success after one call, two failures and then 0 take three
    // calls, and endless refusal stops after ten.
    const Row rows[] = {
        {"accepted", {0}, 0, 1},
        {"already registered counts as done", {HSDP::HSDP_E_CONFLICT}, 0, 1},
        {"accepted on the third try", {HSDP::HSDP_E_STATE, HSDP::HSDP_E_FAIL, 0}, 0, 3},
        {"refused for ever", {HSDP::HSDP_E_STATE}, 0x80000000u, 10},
        {"no free observer", {HSDP::HSDP_E_NORECORD}, 0x80000000u, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_addCalls = 0;
        g_addAnswers = row.answers;
        EXPECT_EQ(ZorvanHSDPAbstract::addObserverWithRetries(&scriptedAdd, ZorvanHSDPAbstract::kObserverAttempts, 0),
                  row.result);
        EXPECT_EQ(g_addCalls, row.calls);
    }
    // A null function is reported as a failure and not called.
    EXPECT_EQ(ZorvanHSDPAbstract::addObserverWithRetries(nullptr, 3, 0), 0x80000000u);
}

TEST_F(ZorvanHSDP, StartAndStop)
{
    ChangeCounter changes;
    ZorvanHSDPListener a;
    ZorvanHSDPAbstract b;  // a responder
    EXPECT_EQ(b.getServiceKind(), HSDP::HSDP_KIND_RESPONDER);
    EXPECT_EQ(a.getServiceKind(), HSDP::HSDP_KIND_SEEKER);
    // A null manufacturer or model is refused and leaves the listener stopped, as the failing
    // stop() below confirms.
    EXPECT_EQ(a.start(nullptr, "QZ6", &changes), 0x80000000u);
    EXPECT_EQ(a.start("Maker", nullptr, &changes), 0x80000000u);
    EXPECT_EQ(a.stop(), 0x80000000u);  // not started
    ASSERT_EQ(a.start("Maker", "QZ6", &changes), 0u);
    EXPECT_EQ(a.start("Maker", "QZ6", &changes), 0x80000000u);  // model text set
    ASSERT_EQ(b.start("Maker", "QZ4", &changes), 0u);  // the engine runs already
    // Stopping one object does not stop the other: a.stop() still succeeds afterwards.
    EXPECT_EQ(b.stop(), 0u);
    EXPECT_EQ(a.stop(), 0u);
    EXPECT_EQ(a.stop(), 0x80000000u);
    // After stop the texts are free again.
    ASSERT_EQ(a.start("Maker", "QZ2", &changes), 0u);
    EXPECT_EQ(a.stop(), 0u);
    EXPECT_EQ(&ZorvanHSDPListener::getInstance(), &ZorvanHSDPListener::getInstance());
}

TEST_F(ZorvanHSDP, AnnouncementCutsTextsTo255Characters)
{
    // Opened before the services are registered, because a UDP datagram sent while nobody listens
    // is lost.
    UdpPeer subnet(testAddress(255), hsdp_discoveryPort());
    ASSERT_TRUE(subnet.ok());
    ChangeCounter changes;
    ZorvanHSDPListener listener;
    const std::string model(300, 'M');
    ASSERT_EQ(listener.start("", model.c_str(), &changes), 0u);
    // A null device name is announced as an empty text.
    listener.setDeviceName(nullptr);
    announceOnLoopback(&listener);
    ASSERT_EQ(listener.registerServices(), 0u);

    const std::vector<std::uint8_t> bytes = subnet.receive(kWaitMs);
    ASSERT_FALSE(bytes.empty());
    HSDP::HsdpServiceDescription d;
    const VSockIpAddress local = testAddress(1);
    ASSERT_EQ(HSDP::decodeDatagram(bytes.data(), static_cast<std::uint32_t>(bytes.size()), local, local, &d), 0u);
    EXPECT_EQ(d.type, HSDP::HSDP_TYPE_PERIODIC);
    EXPECT_EQ(std::string(d.name, d.nameLength), "_hpax-qz");
    EXPECT_TRUE(HSDP::sameAddress(d.address, local));
    EXPECT_EQ(d.mac[0], 0xA0);
    EXPECT_EQ(d.mac[5], 0xA5);
    // Each text is a length byte followed by its characters: 1 for the empty manufacturer, 1 + 255
    // for the cut model and 1 for the empty device name, 258 in all.
    ASSERT_EQ(d.dataLength, 1u + 256u + 1u);
    EXPECT_EQ(d.data[0], 0);    // empty manufacturer
    EXPECT_EQ(d.data[1], 255);  // the model's first 255 characters
    // The model's characters fill bytes 2 to 256, so this is its last one and byte 257 is the
    // length of the next text.
    EXPECT_EQ(d.data[256], 'M');
    EXPECT_EQ(d.data[257], 0);  // empty device name

    EXPECT_EQ(listener.unregisterServices(), 0u);
    EXPECT_EQ(listener.stop(), 0u);
}

TEST_F(ZorvanHSDP, ListsTheDevicesWithThreeTexts)
{
    ChangeCounter changes;
    ZorvanHSDPListener listener;
    ASSERT_EQ(listener.start("Maker", "QZ6", &changes), 0u);
    announceOnLoopback(&listener);
    // A second service, so that choosing by name has something to leave out.
    ASSERT_EQ(listener.addService("_other", "lo"), 0u);
    ASSERT_EQ(listener.registerServices(), 0u);
    ASSERT_TRUE(hsdp_waitForTicks(2, kWaitMs));  // the socket is open

    const VSockIpAddress local = testAddress(1);
    // Port 0 lets the system choose a free sending port. Each peer has its own address, which
    // identifies its entry in the list.
    UdpPeer full(testAddress(2), 0);
    UdpPeer twoTexts(testAddress(3), 0);
    UdpPeer other(testAddress(4), 0);
    UdpPeer four(testAddress(5), 0);
    ASSERT_TRUE(full.sendTo(datagram(0x85, 4, "_hpax-qz", texts({"Maker", "QZ6", "FOH"})), local, hsdp_discoveryPort()));
    // Two texts are not enough for an entry, yet the datagram still counts as one of the four
    // changes awaited below.
    ASSERT_TRUE(twoTexts.sendTo(datagram(0x80, 4, "_hpax-qz", texts({"Maker", "QZ4"})), local, hsdp_discoveryPort()));
    ASSERT_TRUE(other.sendTo(datagram(0x80, 4, "_other", texts({"Other", "X", "Y"})), local, hsdp_discoveryPort()));
    // A fourth text does no harm: the device is listed by its first three.
    ASSERT_TRUE(
        four.sendTo(datagram(0x80, 4, "_hpax-qz", texts({"Maker", "QZ2", "MON", "extra"})), local, hsdp_discoveryPort()));
    ASSERT_TRUE(changes.waitFor(4));

    std::vector<ZorvanHSDPDeviceInfo> list(3);  // emptied first
    ASSERT_EQ(listener.getServiceList(&list, ZorvanHSDPListener::kServiceName), 0u);
    ASSERT_EQ(list.size(), 2u);
    // The order of the list is not relied on; sorting by model downwards puts QZ6 before QZ2.
    std::sort(list.begin(), list.end(),
              [](const ZorvanHSDPDeviceInfo& x, const ZorvanHSDPDeviceInfo& y) { return x.model > y.model; });
    EXPECT_EQ(list[0].serviceName, "_hpax-qz");
    // Where the answer came from, not the address written inside it.
    EXPECT_EQ(list[0].address, hsdptest::text(testAddress(2)));
    EXPECT_EQ(list[0].manufacturer, "Maker");
    EXPECT_EQ(list[0].model, "QZ6");
    EXPECT_EQ(list[0].deviceName, "FOH");
    // The flags come without the top bit: 0x85 gives 5, and the 0x80 of the other peer gives 0.
    EXPECT_EQ(list[0].flags, 5);
    EXPECT_EQ(list[0].mac[1], 0x11);
    EXPECT_EQ(list[1].model, "QZ2");
    EXPECT_EQ(list[1].deviceName, "MON");
    EXPECT_EQ(list[1].flags, 0);

    // A null name asks for every service: the two consoles and the "_other" device. The one with
    // two texts is missing here too.
    ASSERT_EQ(listener.getServiceList(&list, nullptr), 0u);
    EXPECT_EQ(list.size(), 3u);
    // One letter short of the real name, so it would match if only the beginning were compared.
    ASSERT_EQ(listener.getServiceList(&list, "_hpax-q"), 0u);
    EXPECT_TRUE(list.empty());

    EXPECT_EQ(listener.unregisterServices(), 0u);
    EXPECT_EQ(listener.stop(), 0u);
    ASSERT_EQ(listener.getServiceList(&list, nullptr), 0u);  // no engine: no devices, no failure
    EXPECT_TRUE(list.empty());
}

// A console's answer as it comes from a sender: the address and MAC written
// inside it given.
std::vector<std::uint8_t> answerClaiming(const VSockIpAddress& address, const std::uint8_t (&mac)[6],
                                         const std::string& name)
{
    std::vector<std::uint8_t> d = datagram(0x80, 4, "_hpax-qz", texts({"Maker", "QZ6", name}));
    // Overwrites in place the address at byte 8 and the MAC at byte 24; the length of the datagram
    // stays the same.
    std::copy(address.address, address.address + 4, d.begin() + 8);
    std::copy(mac, mac + 6, d.begin() + 24);
    return d;
}

// A second sender announcing the real console's MAC and name with another
// address, or with the real console's own address, is listed by the address
// its answer came from; the real console by its own. No entry points at an
// address that a sender only claims.
TEST_F(ZorvanHSDP, ForgedAnswersAreListedByTheirSenderNotTheAddressTheyClaim)
{
    ChangeCounter changes;
    ZorvanHSDPListener listener;
    ASSERT_EQ(listener.start("Maker", "QZ6", &changes), 0u);
    announceOnLoopback(&listener);
    ASSERT_EQ(listener.registerServices(), 0u);
    ASSERT_TRUE(hsdp_waitForTicks(2, kWaitMs));  // the socket is open

    const VSockIpAddress local = testAddress(1);
    const VSockIpAddress realAddress = testAddress(2);
    // Belongs to a range reserved for documentation, so no peer of this test sends from it.
    const VSockIpAddress elsewhere = hsdptest::ipv4(192, 0, 2, 7);
    const std::uint8_t mac[6] = {0x02, 0x00, 0x5E, 0x10, 0x00, 0x42};
    UdpPeer real(realAddress, 0);
    UdpPeer forger(testAddress(3), 0);
    ASSERT_TRUE(real.ok() && forger.ok());
    ASSERT_TRUE(real.sendTo(answerClaiming(realAddress, mac, "FOH"), local, hsdp_discoveryPort()));
    ASSERT_TRUE(forger.sendTo(answerClaiming(elsewhere, mac, "FOH"), local, hsdp_discoveryPort()));
    ASSERT_TRUE(forger.sendTo(answerClaiming(realAddress, mac, "FOH"), local, hsdp_discoveryPort()));
    // Each of the three datagrams must have been taken in before the list is read.
    ASSERT_TRUE(changes.waitFor(3));

    std::vector<ZorvanHSDPDeviceInfo> list;
    ASSERT_EQ(listener.getServiceList(&list, ZorvanHSDPListener::kServiceName), 0u);
    // MAC and name are the same in all three answers, so neither may be used to merge entries. The
    // two from the second sender differ only in the address they claim and stay separate.
    ASSERT_EQ(list.size(), 3u);
    int fromReal = 0;
    int fromForger = 0;
    for (const ZorvanHSDPDeviceInfo& d : list) {
        SCOPED_TRACE(d.address);
        EXPECT_EQ(d.deviceName, "FOH");
        EXPECT_EQ(d.mac[5], 0x42);
        // The address that was only claimed must not appear in any entry.
        EXPECT_NE(d.address, hsdptest::text(elsewhere));
        fromReal += d.address == hsdptest::text(realAddress) ? 1 : 0;
        fromForger += d.address == hsdptest::text(testAddress(3)) ? 1 : 0;
    }
    EXPECT_EQ(fromReal, 1);
    EXPECT_EQ(fromForger, 2);

    EXPECT_EQ(listener.unregisterServices(), 0u);
    EXPECT_EQ(listener.stop(), 0u);
}

TEST_F(ZorvanHSDP, ServiceEntriesAndNullAddresses)
{
    // Nothing may reach the limited broadcast address: without the socket
    // service no socket opens.
    vsock_cleanup();
    ChangeCounter changes;
    ZorvanHSDPListener listener;
    ASSERT_EQ(listener.start("Maker", "QZ6", &changes), 0u);
    EXPECT_EQ(listener.addService(nullptr, "lo"), 0x80000000u);
    EXPECT_EQ(listener.addService("_hpax-qz", nullptr), 0x80000000u);
    EXPECT_EQ(listener.removeService(nullptr, nullptr), 0x80000000u);
    // Without an address and mask no subnet broadcast can be worked out, so the destination
    // checked below is the limited broadcast address.
    listener.setAddresses(nullptr, nullptr);
    ASSERT_EQ(listener.addService("_hpax-qz", "eth0"), 0u);
    ASSERT_EQ(listener.addService("_hpax-qz", "eth0"), 0u);  // the same entry: one registration
    ASSERT_EQ(listener.registerServices(), 0u);
    VSockSocketAddress destination;
    ASSERT_EQ(hsdp_getServiceDestination(0, &destination), 0u);
    EXPECT_EQ(hsdptest::text(destination.ip), "255.255.255.255");
    EXPECT_EQ(destination.port, hsdp_discoveryPort());
    EXPECT_EQ(listener.unregisterServices(), 0u);
    // Handle 0 was valid above; after unregistering, the engine no longer knows it.
    EXPECT_EQ(hsdp_getServiceDestination(0, &destination), HSDP::HSDP_E_PARAM);

    // A second type of the name conflicts (one seeker per name and address).
    ASSERT_EQ(listener.addService("_hpax-qz", "eth1"), 0u);
    EXPECT_EQ(listener.registerServices(), 0x80000000u);
    // Unregistering also succeeds after a registration that failed.
    EXPECT_EQ(listener.unregisterServices(), 0u);
    // A null type removes every entry of the name.
    EXPECT_EQ(listener.removeService("_hpax-qz", nullptr), 0u);
    // With no entries left there is nothing to register, and that is a success.
    EXPECT_EQ(listener.registerServices(), 0u);
    // No handle may be in use, which also shows that the failed registration left nothing behind.
    for (std::int32_t handle = 0; handle < 4; ++handle) {
        EXPECT_EQ(hsdp_getServiceDestination(handle, &destination), HSDP::HSDP_E_PARAM) << handle;
    }
    // A name the datagram cannot carry is refused.
    const std::string tooLong(256, 'n');
    // addService accepts the 256-character name; the refusal comes only when registerServices
    // hands it to the engine.
    ASSERT_EQ(listener.addService(tooLong.c_str(), "eth0"), 0u);
    EXPECT_EQ(listener.registerServices(), 0x80000000u);
    EXPECT_EQ(listener.stop(), 0u);
}

}  // namespace
