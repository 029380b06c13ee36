// Changes over a synchronised link, the whole editor against the stand-in
// console on 127.0.0.1: a change written into the editor's memory leaves on
// the wake-up it raises in the "Sync" thread, one change takes the same
// bytes on the wire as it always did, twenty thousand changes each way
// amid recall-sized bursts all arrive, none overtaking an earlier one, and
// both sides writing the same inputs at once end holding one value.

#include "editor_console_memory.h"
#include "editor_link_fixture.h"
#include "editor_loopback_relay.h"

#include "ZorvanClientLinkRules.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "comctrl_MmsFieldFacade.h"
#include "devctrl_Broker.h"

#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<ZORVAN::ZorvanClientSyncThread::Adapter> elcLoopbackOnly() { return {{"lo", "127.0.0.1"}}; }

// A TCP relay on 127.0.0.1 between the editor and the console: it passes
// every byte of the first connection on and keeps those the editor sends.
class ElcRelay {
public:
    explicit ElcRelay(unsigned short consolePort) : m_relay(consolePort, 1)
    {
        m_relay.start([this] { run(); });
    }
    ~ElcRelay() { m_relay.stop(); }
    ElcRelay(const ElcRelay&) = delete;
    ElcRelay& operator=(const ElcRelay&) = delete;

    unsigned short port() const { return m_relay.port(); }
    // The bytes the editor sent so far.
    std::vector<std::uint8_t> sent()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sent;
    }

private:
    void run()
    {
        pollfd wait[2] = {{m_relay.listener(), POLLIN, 0}, {m_relay.wake(), POLLIN, 0}};
        if (::poll(wait, 2, -1) <= 0 || m_relay.stopping()) {
            return;
        }
        int editor = ::accept4(m_relay.listener(), nullptr, nullptr, SOCK_CLOEXEC);
        int console = editor >= 0 ? m_relay.connectConsole() : -1;
        if (console >= 0) {
            pass(editor, console);
        }
        EdTest::LoopbackRelay::closeFd(editor);
        EdTest::LoopbackRelay::closeFd(console);
    }
    void pass(int editor, int console)
    {
        std::vector<std::uint8_t> buffer(1 << 16);
        for (;;) {
            pollfd p[3] = {{editor, POLLIN, 0}, {console, POLLIN, 0}, {m_relay.wake(), POLLIN, 0}};
            if (::poll(p, 3, -1) <= 0 || m_relay.stopping()) {
                return;
            }
            for (int side = 0; side < 2; ++side) {
                if ((p[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                    continue;
                }
                const ssize_t n = ::recv(p[side].fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    return;
                }
                if (side == 0) {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_sent.insert(m_sent.end(), buffer.begin(), buffer.begin() + n);
                }
                if (!EdTest::LoopbackRelay::sendAll(p[1 - side].fd, buffer.data(), static_cast<std::size_t>(n))) {
                    return;
                }
            }
        }
    }

    std::mutex m_lock;
    std::vector<std::uint8_t> m_sent;  // under m_lock
    EdTest::LoopbackRelay m_relay;     // last: its thread uses the members above
};

// The frames of a stretch of the link's byte stream (4-character tag,
// payload length most significant byte first, payload) whose tag is tag;
// false when the stretch does not end at a frame's end.
bool elcFramesOf(const std::vector<std::uint8_t>& bytes, std::size_t from, const std::string& tag,
                 std::vector<std::vector<std::uint8_t>>* frames)
{
    std::size_t at = from;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t n = (std::uint32_t{bytes[at + 4]} << 24) | (std::uint32_t{bytes[at + 5]} << 16) |
                                (std::uint32_t{bytes[at + 6]} << 8) | bytes[at + 7];
        if (at + 8 + n > bytes.size()) {
            return false;
        }
        if (std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)) == tag) {
            frames->emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + n));
        }
        at += 8 + n;
    }
    return at == bytes.size();
}

std::string elcHex(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    char two[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// The editor's "Mixing" field through a facade of its own (task key 0x31),
// as any writer of the memory other than the link reaches it; any thread.
class ElcEditorMixing {
public:
    ElcEditorMixing()
    {
        DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
        if (hlib_failed(broker.getField(&m_field, "Mixing")) || m_field == nullptr) {
            m_field = nullptr;
            return;
        }
        m_facade = std::make_unique<ComControl::MmsFieldFacade>(m_field, 0x31u);
        ok = !hlib_failed(m_facade->attach()) && !hlib_failed(m_facade->getDefaultRootName(m_root));
    }
    ~ElcEditorMixing()
    {
        if (m_facade != nullptr) {
            m_facade->detach();
            m_facade.reset();
        }
        if (m_field != nullptr) {
            (void)DeviceControl::Broker::getInstance().releaseField(m_field, "Mixing");
        }
    }
    ElcEditorMixing(const ElcEditorMixing&) = delete;
    ElcEditorMixing& operator=(const ElcEditorMixing&) = delete;

    bool address(const char* path, std::uint32_t channel, ComControl::MmsAddress* out)
    {
        if (hlib_failed(m_facade->resolveAddressText(m_root, path, out))) {
            return false;
        }
        out->indices[0] = channel;
        return true;
    }
    HResult set(const ComControl::MmsAddress& a, std::int32_t value)
    {
        return m_facade->setValue(m_root, a, HVariant(value), ComControl::MmsWriteOrigin{1, 0, 0, 1});
    }
    std::int32_t get(const ComControl::MmsAddress& a)
    {
        HVariant v;
        std::uint8_t origin = 0;
        return hlib_failed(m_facade->getValue(m_root, a, &v, &origin)) ? -1 : v.toInt();
    }
    std::vector<std::uint8_t> image()
    {
        std::vector<std::uint8_t> out;
        std::uint32_t size = 0;
        if (!hlib_failed(m_field->getFieldImageSize(&size)) && size > 0) {
            out.resize(size);
            std::uint32_t written = 0;
            if (hlib_failed(m_field->exportFieldImage(out.data(), size, &written, MMS::BYTE_ORDER_LITTLE)) ||
                written > size) {
                written = 0;
            }
            out.resize(written);
        }
        return out;
    }

    bool ok = false;

private:
    MMS::IField* m_field = nullptr;
    std::unique_ptr<ComControl::MmsFieldFacade> m_facade;
    char m_root[64] = {};
};

// The console's "Mixing" field; reads and writes run on the stand-in's own
// thread.
class ElcConsoleMixing {
public:
    ElcConsoleMixing(EdTest::ConsoleMemory& memory, ComControl::ConsolePeer& peer) : m_peer(peer)
    {
        m_facade = memory.facadeOf("Mixing");
        for (std::size_t i = 0; i < memory.config.size(); ++i) {
            if (memory.config[i].fieldName == "Mixing") {
                m_field = memory.fields[i].get();
            }
        }
        ok = m_facade != nullptr && m_field != nullptr && !hlib_failed(m_facade->getDefaultRootName(m_root));
    }
    bool address(const char* path, std::uint32_t channel, ComControl::MmsAddress* out)
    {
        if (hlib_failed(m_facade->resolveAddressText(m_root, path, out))) {
            return false;
        }
        out->indices[0] = channel;
        return true;
    }
    // The values at the addresses, read in one visit (-1 for a failed read).
    std::vector<std::int32_t> get(const std::vector<ComControl::MmsAddress>& at)
    {
        std::vector<std::int32_t> out(at.size(), -1);
        (void)m_peer.invoke([&](ComControl::ConsoleUnit&) {
            for (std::size_t i = 0; i < at.size(); ++i) {
                HVariant v;
                std::uint8_t origin = 0;
                if (!hlib_failed(m_facade->getValue(m_root, at[i], &v, &origin))) {
                    out[i] = v.toInt();
                }
            }
        });
        return out;
    }
    // Writes the values in one visit, as the console's own surface would.
    bool set(const std::vector<std::pair<ComControl::MmsAddress, std::int32_t>>& writes)
    {
        bool ok = true;
        const bool ran = m_peer.invoke([&](ComControl::ConsoleUnit&) {
            for (const auto& w : writes) {
                ok = ok && !hlib_failed(m_facade->setValue(m_root, w.first, HVariant(w.second),
                                                           ComControl::MmsWriteOrigin{1, 0, 0, 1}));
            }
        });
        return ran && ok;
    }
    std::vector<std::uint8_t> image()
    {
        std::vector<std::uint8_t> out;
        (void)m_peer.invoke([&](ComControl::ConsoleUnit&) {
            std::uint32_t size = 0;
            if (!hlib_failed(m_field->getFieldImageSize(&size)) && size > 0) {
                out.resize(size);
                std::uint32_t written = 0;
                if (hlib_failed(m_field->exportFieldImage(out.data(), size, &written, MMS::BYTE_ORDER_LITTLE)) ||
                    written > size) {
                    written = 0;
                }
                out.resize(written);
            }
        });
        return out;
    }

    bool ok = false;

private:
    ComControl::ConsolePeer& m_peer;
    ComControl::MmsFieldFacade* m_facade = nullptr;
    MMS::Field* m_field = nullptr;
    char m_root[64] = {};
};

class EditorLinkChanges : public EdTest::LinkFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startEditor(&elcLoopbackOnly)); }
    void TearDown() override
    {
        ZORVAN::ZorvanClientSyncThread::setTickSendsChanges(true);
        EdTest::LinkFixture::TearDown();
    }
    // The stand-in console with the whole QZ6 memory.
    void startConsole(EdTest::ConsoleMemory& console)
    {
        ComControl::ConsolePeerConfig config;
        config.fields = console.peerFields();
        config.originId = 240;
        ASSERT_EQ(peer.start(config), 0u);
    }
    // The editor connects on port (the console's own when 0) and takes the
    // console's memory.
    void connectEditor(unsigned short port = 0)
    {
        ZORVAN::ZorvanClientSyncThread::setConsolePort(port != 0 ? port : peer.getPort());
        ASSERT_EQ(send({{"CommandName", "SetInterface"}, {"Interface", "lo"}}), 0u);
        ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().hasUnit(); }));
        ASSERT_EQ(send({{"CommandName", "Connect"},
                        {"Direction", "ServerToClient"},
                        {"TargetIP", "127.0.0.1"},
                        {"Password", ""}}),
                  0u);
        ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 60000));
    }
    void disconnect()
    {
        ASSERT_EQ(send({{"CommandName", "Disconnect"}}), 0u);
        EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000));
        // The console's memory goes with the test: the stand-in stops first.
        peer.stop();
    }
};

}  // namespace

// A value written into the editor's memory while synchronised leaves on the
// wake-up its write raises in the "Sync" thread: with the thread's tick
// sending nothing, each value still reaches the console.
TEST_F(EditorLinkChanges, AChangeLeavesOnTheWakeUpItsWriteRaises)
{
    EdTest::ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    ASSERT_NO_FATAL_FAILURE(startConsole(console));
    ASSERT_NO_FATAL_FAILURE(connectEditor());
    ElcConsoleMixing consoleMixing(console, peer);
    ASSERT_TRUE(consoleMixing.ok);
    ComControl::MmsAddress delay;
    ASSERT_TRUE(consoleMixing.address("InputChannel/Delay/Time", 3, &delay));
    ZORVAN::ZorvanClientSyncThread::setTickSendsChanges(false);
    for (std::int32_t value : {1230, 40, 999990}) {
        SCOPED_TRACE(value);
        ASSERT_FALSE(hlib_failed(gui->writeParameter("/Mixing/InputChannel:3/Delay:0/Time:0", HVariant(value))));
        EXPECT_TRUE(EdTest::waitFor([&] { return consoleMixing.get({delay}).at(0) == value; }, 20000))
            << consoleMixing.get({delay}).at(0);
    }
    ASSERT_NO_FATAL_FAILURE(disconnect());
}

// A synchronised link with nothing to do rests: its tick falls only when
// the keep-alive or the silence limit is due. A change is sent all the same
// and the link rests again after it; without a link the tick stops.
TEST_F(EditorLinkChanges, ALinkWithNothingToDoRests)
{
    EdTest::ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    ASSERT_NO_FATAL_FAILURE(startConsole(console));
    ASSERT_NO_FATAL_FAILURE(connectEditor());
    ElcConsoleMixing consoleMixing(console, peer);
    ASSERT_TRUE(consoleMixing.ok);
    ComControl::MmsAddress delay;
    ASSERT_TRUE(consoleMixing.address("InputChannel/Delay/Time", 7, &delay));
    ZORVAN::ZorvanClientSyncThread& sync = system->sync();
    EXPECT_TRUE(EdTest::waitFor([&] { return sync.tickPeriod() > ZORVAN::LinkRules::kTickMs; }, 20000))
        << sync.tickPeriod();
    ASSERT_FALSE(
        hlib_failed(gui->writeParameter("/Mixing/InputChannel:7/Delay:0/Time:0", HVariant(std::int32_t{5550}))));
    EXPECT_TRUE(EdTest::waitFor([&] { return consoleMixing.get({delay}).at(0) == 5550; }, 20000));
    EXPECT_TRUE(EdTest::waitFor([&] { return sync.tickPeriod() > ZORVAN::LinkRules::kTickMs; }, 20000))
        << sync.tickPeriod();
    EXPECT_EQ(sync.editorState(), 6);
    EXPECT_TRUE(peer.isConnected());
    ASSERT_NO_FATAL_FAILURE(disconnect());
    EXPECT_TRUE(EdTest::waitFor([&] { return sync.tickPeriod() == 0; }));
}

// A resting link's keep-alives are sent on its resting tick, which stays
// resting: a keep-alive does not bring back the short tick (and with it a
// timer wake-up) until the socket reports it sent. Either side may send the
// keep-alive of a second (the other answers it): both are counted.
TEST_F(EditorLinkChanges, KeepAlivesOfALinkAtRestKeepItsTick)
{
    EdTest::ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    ASSERT_NO_FATAL_FAILURE(startConsole(console));
    ASSERT_NO_FATAL_FAILURE(connectEditor());
    ZORVAN::ZorvanClientSyncThread& sync = system->sync();
    ASSERT_TRUE(EdTest::waitFor([&] { return sync.tickPeriod() > ZORVAN::LinkRules::kTickMs; }, 20000))
        << sync.tickPeriod();
    auto keepAlives = [&] {
        int n = static_cast<int>(peer.sentKeepAlives());
        for (const ComControl::ConsolePeerEvent& e : peer.receivedEvents()) {
            n += e.name == "KeepAlive" ? 1 : 0;
        }
        return n;
    };
    // Past a keep-alive under way, then four more: each one used to set the
    // short tick; other work of the editor's threads (a value written while
    // the test runs on a busy machine) may set it once.
    const int first = keepAlives() + 1;
    ASSERT_TRUE(EdTest::waitFor([&] { return keepAlives() >= first; }, 20000));
    const std::uint32_t shortPlans = sync.shortTickPlans();
    ASSERT_TRUE(EdTest::waitFor([&] { return keepAlives() >= first + 4; }, 30000));
    EXPECT_LE(sync.shortTickPlans() - shortPlans, 1u);
    EXPECT_EQ(sync.editorState(), 6);
    ASSERT_NO_FATAL_FAILURE(disconnect());
}

// One change written while the link rests leaves as one memory frame of
// exactly the bytes it always took.
TEST_F(EditorLinkChanges, OneChangeTakesItsBytesOnTheWire)
{
    EdTest::ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    ASSERT_NO_FATAL_FAILURE(startConsole(console));
    ElcRelay relay(peer.getPort());
    ASSERT_NE(relay.port(), 0);
    ASSERT_NO_FATAL_FAILURE(connectEditor(relay.port()));
    ElcConsoleMixing consoleMixing(console, peer);
    ASSERT_TRUE(consoleMixing.ok);
    ComControl::MmsAddress delay;
    ASSERT_TRUE(consoleMixing.address("InputChannel/Delay/Time", 3, &delay));
    std::string tag;
    for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
        const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
        if (row != nullptr && row->tag != nullptr && std::strcmp(row->name, "Mixing") == 0) {
            tag = std::string("M") + row->tag;
        }
    }
    ASSERT_EQ(tag.size(), 4u);
    // Whatever the synchronisation left to send has passed the relay once
    // the console has an event that the editor sent after it (the stream
    // keeps its order; on a busy machine the relay may still be reading the
    // synchronisation's last frames when state 6 is seen). The editor's
    // stream then ends at a frame's end, and no memory frame follows.
    ASSERT_EQ(send({{"CommandName", "Scene"}, {"Operation", "Recall"}, {"Status", "Start"}, {"NumberString", "A01"}}),
              0u);
    ASSERT_TRUE(EdTest::waitFor(
        [&] {
            for (const ComControl::ConsolePeerEvent& e : peer.receivedEvents()) {
                if (e.name == "RecallScene") {
                    return true;
                }
            }
            return false;
        },
        20000));
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint8_t> before = relay.sent();
    ASSERT_TRUE(EdTest::waitFor([&] {
        before = relay.sent();
        frames.clear();
        return elcFramesOf(before, 0, tag, &frames);
    }));
    ASSERT_FALSE(
        hlib_failed(gui->writeParameter("/Mixing/InputChannel:3/Delay:0/Time:0", HVariant(std::int32_t{123450}))));
    ASSERT_TRUE(EdTest::waitFor([&] { return consoleMixing.get({delay}).at(0) == 123450; }, 20000));
    frames.clear();
    std::vector<std::uint8_t> after;
    ASSERT_TRUE(EdTest::waitFor([&] {
        after = relay.sent();
        frames.clear();
        return elcFramesOf(after, before.size(), tag, &frames);
    }));
    ASSERT_EQ(frames.size(), 1u) << [&] {
        std::string all;
        for (const auto& f : frames) {
            all += elcHex(f) + "\n";
        }
        return all;
    }();
    EXPECT_EQ(elcHex(frames.front()),
              "4d4d495800000062110000005d0111010811000000010031000000074d6978696e670031000000074d6978696e6700"
              "12000000010003140000000300000000000000080000000114000000030000000300000000000000001400000001"
              "000000a014000000010001e23a")
        << "the frame of one change";
    ASSERT_NO_FATAL_FAILURE(disconnect());
}

// Twenty thousand changes each way (the delay times of sixteen input
// channels written upwards on each side, 1,250 times each) amid bursts the
// size of a scene recall on both sides (every input channel's gain at once):
// the far side never sees a value go backwards, every last value arrives,
// and the two memories end equal.
TEST_F(EditorLinkChanges, TwentyThousandChangesEachWayAmidRecallSizedBurstsArriveInOrder)
{
    constexpr std::uint32_t kChannels = 16;
    constexpr std::int32_t kRounds = 1250;
    constexpr std::int32_t kStep = 10;  // the delay time's step
    EdTest::ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    ASSERT_NO_FATAL_FAILURE(startConsole(console));
    ASSERT_NO_FATAL_FAILURE(connectEditor());
    ElcConsoleMixing consoleMixing(console, peer);
    ElcEditorMixing editorMixing;
    ASSERT_TRUE(consoleMixing.ok);
    ASSERT_TRUE(editorMixing.ok);
    // Channels 0-15 are written in the editor, 16-31 on the console; each
    // side reads the other's through its own tree.
    std::vector<ComControl::MmsAddress> toConsoleThere(kChannels);
    std::vector<ComControl::MmsAddress> toConsoleHere(kChannels);
    std::vector<ComControl::MmsAddress> toEditorThere(kChannels);
    std::vector<ComControl::MmsAddress> toEditorHere(kChannels);
    std::vector<ComControl::MmsAddress> gainsHere(40);
    std::vector<ComControl::MmsAddress> gainsThere(40);
    for (std::uint32_t c = 0; c < kChannels; ++c) {
        ASSERT_TRUE(editorMixing.address("InputChannel/Delay/Time", c, &toConsoleHere[c]));
        ASSERT_TRUE(consoleMixing.address("InputChannel/Delay/Time", c, &toConsoleThere[c]));
        ASSERT_TRUE(consoleMixing.address("InputChannel/Delay/Time", kChannels + c, &toEditorThere[c]));
        ASSERT_TRUE(editorMixing.address("InputChannel/Delay/Time", kChannels + c, &toEditorHere[c]));
    }
    for (std::uint32_t c = 0; c < 40; ++c) {
        ASSERT_TRUE(editorMixing.address("InputChannel/Input/Gain", c, &gainsHere[c]));
        ASSERT_TRUE(consoleMixing.address("InputChannel/Input/Gain", c, &gainsThere[c]));
    }
    std::atomic<bool> editorFailed{false};
    std::thread editorWriter([&] {
        for (std::int32_t round = 1; round <= kRounds; ++round) {
            for (std::uint32_t c = 0; c < kChannels; ++c) {
                editorFailed = editorFailed || hlib_failed(editorMixing.set(toConsoleHere[c], round * kStep));
            }
            if (round % 100 == 50) {
                for (std::uint32_t c = 0; c < 40; ++c) {
                    editorFailed = editorFailed || hlib_failed(editorMixing.set(gainsHere[c], -100 * (round % 90)));
                }
            }
        }
    });
    std::atomic<bool> consoleFailed{false};
    std::thread consoleWriter([&] {
        for (std::int32_t round = 1; round <= kRounds; round += 25) {
            std::vector<std::pair<ComControl::MmsAddress, std::int32_t>> writes;
            for (std::int32_t r = round; r < round + 25; ++r) {
                for (std::uint32_t c = 0; c < kChannels; ++c) {
                    writes.emplace_back(toEditorThere[c], r * kStep);
                }
            }
            if (round % 100 == 1) {
                for (std::uint32_t c = 0; c < 40; ++c) {
                    writes.emplace_back(gainsThere[c], -200 * (round % 40));
                }
            }
            consoleFailed = consoleFailed || !consoleMixing.set(writes);
        }
    });
    // Both far sides looked at while the changes flow: each value only ever
    // goes up.
    std::vector<std::int32_t> seenThere(kChannels, 0);
    std::vector<std::int32_t> seenHere(kChannels, 0);
    const std::int32_t last = kRounds * kStep;
    auto look = [&] {
        const std::vector<std::int32_t> there = consoleMixing.get(toConsoleThere);
        bool done = true;
        for (std::uint32_t c = 0; c < kChannels; ++c) {
            EXPECT_GE(there[c], seenThere[c]) << "editor to console, channel " << c;
            seenThere[c] = there[c];
            const std::int32_t here = editorMixing.get(toEditorHere[c]);
            EXPECT_GE(here, seenHere[c]) << "console to editor, channel " << c;
            seenHere[c] = here;
            done = done && there[c] == last && here == last;
        }
        return done;
    };
    const bool arrived = EdTest::waitFor(look, 120000);
    editorWriter.join();
    consoleWriter.join();
    EXPECT_FALSE(editorFailed.load());
    EXPECT_FALSE(consoleFailed.load());
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(EdTest::waitFor([&] { return editorMixing.image() == consoleMixing.image(); }, 60000))
        << "the two memories differ";
    ASSERT_NO_FATAL_FAILURE(disconnect());
}

// Both sides write the fader levels of inputs 36-39 for five seconds, the
// editor through its memory (the "Sync" thread sends on the wake-up), the
// console on its own thread, with sixteen threads keeping the machine busy.
// Once both stop and the link is quiet (a marker each side writes after the
// inputs in the root's order has reached the other side) the two sides hold
// one value at every input. Run by hand (--gtest_also_run_disabled_tests,
// with --gtest_repeat for many runs).
TEST_F(EditorLinkChanges, DISABLED_BothSidesWritingTheSameInputsUnderLoadEndEqual)
{
    EdTest::ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    ASSERT_NO_FATAL_FAILURE(startConsole(console));
    ASSERT_NO_FATAL_FAILURE(connectEditor());
    ElcConsoleMixing consoleMixing(console, peer);
    ElcEditorMixing editorMixing;
    ASSERT_TRUE(consoleMixing.ok);
    ASSERT_TRUE(editorMixing.ok);
    const std::vector<std::uint32_t> inputs = {36, 37, 38, 39};
    std::vector<ComControl::MmsAddress> here(inputs.size());
    std::vector<ComControl::MmsAddress> there(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ASSERT_TRUE(editorMixing.address("InputChannel/Fader/Level", inputs[i], &here[i]));
        ASSERT_TRUE(consoleMixing.address("InputChannel/Fader/Level", inputs[i], &there[i]));
    }
    ComControl::MmsAddress editorMarkerHere;
    ComControl::MmsAddress editorMarkerThere;
    ComControl::MmsAddress consoleMarkerHere;
    ComControl::MmsAddress consoleMarkerThere;
    ASSERT_TRUE(editorMixing.address("StInChannel/Fader/Level", 0, &editorMarkerHere));
    ASSERT_TRUE(consoleMixing.address("StInChannel/Fader/Level", 0, &editorMarkerThere));
    ASSERT_TRUE(editorMixing.address("StInChannel/Fader/Level", 1, &consoleMarkerHere));
    ASSERT_TRUE(consoleMixing.address("StInChannel/Fader/Level", 1, &consoleMarkerThere));

    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (int i = 0; i < 16; ++i) {
        load.emplace_back([&] {
            std::uint64_t spin = 0;
            while (busy.load(std::memory_order_relaxed)) {
                ++spin;
            }
            (void)spin;
        });
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::atomic<bool> editorFailed{false};
    std::thread editorWriter([&] {
        for (std::int32_t n = 1; std::chrono::steady_clock::now() < end; ++n) {
            for (const ComControl::MmsAddress& a : here) {
                editorFailed = editorFailed || hlib_failed(editorMixing.set(a, -((n * 7) % 9000) - 1));
            }
        }
    });
    bool consoleFailed = false;
    for (std::int32_t n = 1; std::chrono::steady_clock::now() < end; ++n) {
        std::vector<std::pair<ComControl::MmsAddress, std::int32_t>> writes;
        for (const ComControl::MmsAddress& a : there) {
            writes.emplace_back(a, -((n * 11) % 9000) - 10000);
        }
        consoleFailed = consoleFailed || !consoleMixing.set(writes);
    }
    editorWriter.join();
    busy = false;
    for (std::thread& t : load) {
        t.join();
    }
    EXPECT_FALSE(editorFailed.load());
    EXPECT_FALSE(consoleFailed);

    ASSERT_FALSE(hlib_failed(editorMixing.set(editorMarkerHere, -21000)));
    ASSERT_TRUE(EdTest::waitFor([&] { return consoleMixing.get({editorMarkerThere}).at(0) == -21000; }, 20000));
    ASSERT_TRUE(consoleMixing.set({{consoleMarkerThere, -22000}}));
    ASSERT_TRUE(EdTest::waitFor([&] { return editorMixing.get(consoleMarkerHere) == -22000; }, 20000));
    const std::vector<std::int32_t> consoleValues = consoleMixing.get(there);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(editorMixing.get(here[i]), consoleValues[i]) << "input " << inputs[i];
    }
    ASSERT_NO_FATAL_FAILURE(disconnect());
}
