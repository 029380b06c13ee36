// How fast a change made in the editor reaches a synchronised console: the
// whole editor (a child of this program, started with the QZ6 from its
// start dialog in a temporary home) synchronised from the stand-in console
// on 127.0.0.1 in the same child; a value is written into the editor's
// "Mixing" memory as any writer there does, and the time runs until the
// console's memory holds it (noted on the console's thread as the value is
// stored). The floor is a round trip of 16 bytes over a TCP connection on
// the same loopback, taken between every two changes (interleaved), so that
// both meet the same machine. Checked first: the link reached state 6 and
// every value arrived.
//
// Counters: product_median_us, product_p95_us (write to stored), floor_us
// (median round trip), floor_p95_us, and ratio_median and ratio_p95 (the
// product's median and 95th percentile in median round trips). Goal: a
// median of at most 10 round trips, a 95th percentile of at most 50.
// Pin it like the other benchmarks (taskset -c 0,1); the child inherits the
// pinning.
#include "bench_editor_loopback.h"
#include "bench_editor_home.h"

#include "../app/editor/tests/editor_console_memory.h"

#include "ThreadMessage.h"
#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "devctrl_Broker.h"
#include "mms_types.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using LinkClock = std::chrono::steady_clock;

constexpr const char* kLatencyEditorArg = "--change-latency";
constexpr int kLinkReadyLimitMs = 120000;
constexpr int kLinkSamples = 1000;
constexpr int kLinkWarmUp = 50;

// Told of every change of the console's memory, on the console's thread:
// when the watched parameter holds the value awaited, notes the time and
// wakes the waiter.
class LinkArrivalWatch : public MMS::IEventFlagTrigger {
public:
    void watch(ComControl::MmsFieldFacade* facade, const char* root, const ComControl::MmsAddress& address)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::snprintf(m_root, sizeof m_root, "%s", root);
        m_address = address;
        m_facade = facade;
    }
    HResult raise(bool, std::uint32_t, const MMS::NotifyInfo&) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_facade == nullptr || !m_armed) {
            return 0;
        }
        HVariant value;
        std::uint8_t origin = 0;
        if (!hlib_failed(m_facade->getValue(m_root, m_address, &value, &origin)) && value.toInt() == m_expected) {
            m_at = LinkClock::now();
            m_armed = false;
            m_arrived.notify_all();
        }
        return 0;
    }
    void expect(std::int32_t value)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_expected = value;
        m_armed = true;
    }
    // When the value awaited was stored; false when it did not come in time.
    bool wait(int limitMs, LinkClock::time_point* at)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_arrived.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return !m_armed; })) {
            m_armed = false;
            return false;
        }
        *at = m_at;
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    ComControl::MmsFieldFacade* m_facade = nullptr;
    char m_root[64] = {};
    ComControl::MmsAddress m_address;
    std::int32_t m_expected = 0;
    bool m_armed = false;
    LinkClock::time_point m_at;
};

// A TCP connection on 127.0.0.1 whose far end sends back every 16 bytes it
// gets: the floor's round trip.
class LinkPingPong {
public:
    LinkPingPong()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            if (listener >= 0) {
                ::close(listener);
            }
            return;
        }
        m_near = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_near >= 0 && ::connect(m_near, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            m_far = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
        ::close(listener);
        const int one = 1;
        for (int fd : {m_near, m_far}) {
            if (fd >= 0) {
                (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            }
        }
        if (m_far >= 0) {
            m_echo = std::thread([this] {
                std::uint8_t b[16];
                while (::recv(m_far, b, sizeof b, MSG_WAITALL) == static_cast<ssize_t>(sizeof b) &&
                       ::send(m_far, b, sizeof b, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof b)) {
                }
            });
        }
    }
    ~LinkPingPong()
    {
        if (m_near >= 0) {
            ::shutdown(m_near, SHUT_RDWR);
        }
        if (m_echo.joinable()) {
            m_echo.join();
        }
        for (int fd : {m_near, m_far}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    LinkPingPong(const LinkPingPong&) = delete;
    LinkPingPong& operator=(const LinkPingPong&) = delete;

    bool ok() const { return m_near >= 0 && m_far >= 0; }
    // One round trip in µs; negative when it failed.
    double roundTripUs()
    {
        std::uint8_t b[16] = {1, 2, 3};
        const auto t0 = LinkClock::now();
        if (::send(m_near, b, sizeof b, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof b) ||
            ::recv(m_near, b, sizeof b, MSG_WAITALL) != static_cast<ssize_t>(sizeof b)) {
            return -1;
        }
        return std::chrono::duration<double, std::micro>(LinkClock::now() - t0).count();
    }

private:
    int m_near = -1;
    int m_far = -1;
    std::thread m_echo;
};

double linkPercentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

// The child's console, made once the editor runs its socket service.
struct LinkConsole {
    LinkArrivalWatch watch;
    std::unique_ptr<EdTest::ConsoleMemory> memory;
    ComControl::ConsolePeer peer;
};

// The measurement, on a thread of its own once the link is synchronised:
// prints "latency <product median> <product p95> <floor median> <floor p95>"
// in µs and "done", or "not-ready".
void linkMeasure(LinkConsole& console)
{
    // The editor's "Mixing" memory, written as any writer there does.
    MMS::IField* field = nullptr;
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    if (hlib_failed(broker.getField(&field, "Mixing")) || field == nullptr) {
        benchSayReady(false);
        return;
    }
    ComControl::MmsFieldFacade editor(field, 0x31u);
    char editorRoot[64] = {};
    char consoleRoot[64] = {};
    ComControl::MmsAddress editorAddress;
    ComControl::MmsAddress consoleAddress;
    ComControl::MmsFieldFacade* consoleMixing = console.memory->facadeOf("Mixing");
    bool ok = consoleMixing != nullptr && !hlib_failed(editor.attach()) &&
              !hlib_failed(editor.getDefaultRootName(editorRoot)) &&
              !hlib_failed(editor.resolveAddressText(editorRoot, "InputChannel/Delay/Time", &editorAddress)) &&
              !hlib_failed(consoleMixing->getDefaultRootName(consoleRoot)) &&
              !hlib_failed(consoleMixing->resolveAddressText(consoleRoot, "InputChannel/Delay/Time", &consoleAddress));
    editorAddress.indices[0] = 5;
    consoleAddress.indices[0] = 5;
    LinkPingPong pingPong;
    ok = ok && pingPong.ok();
    if (ok) {
        (void)console.peer.invoke(
            [&](ComControl::ConsoleUnit&) { console.watch.watch(consoleMixing, consoleRoot, consoleAddress); });
    }
    std::vector<double> product;
    std::vector<double> floor;
    for (int i = 0; ok && i < kLinkWarmUp + kLinkSamples; ++i) {
        const std::int32_t value = 10 * (1 + i % 90000);
        console.watch.expect(value);
        const auto t0 = LinkClock::now();
        ok = !hlib_failed(editor.setValue(editorRoot, editorAddress, HVariant(value),
                                          ComControl::MmsWriteOrigin{1, 0, 0, 1}));
        LinkClock::time_point stored;
        ok = ok && console.watch.wait(5000, &stored);
        const double roundTrip = pingPong.roundTripUs();
        ok = ok && roundTrip > 0;
        if (i >= kLinkWarmUp) {
            product.push_back(std::chrono::duration<double, std::micro>(stored - t0).count());
            floor.push_back(roundTrip);
        }
    }
    editor.detach();
    (void)broker.releaseField(field, "Mixing");
    if (!ok) {
        benchSayReady(false);
        return;
    }
    std::printf("latency %.3f %.3f %.3f %.3f\ndone\n", linkPercentile(product, 0.5),
                linkPercentile(product, 0.95), linkPercentile(floor, 0.5), linkPercentile(floor, 0.95));
    std::fflush(stdout);
}

// The editor in home synchronised from the console in this process, then
// measured.
int runLatencyEditor(const char* home)
{
    static LinkConsole console;
    ZORVAN::EditorRunOptions options = benchEditorOptions(home);
    ZORVAN::ZorvanClientSyncThread::setAdapterLister(&benchLoopbackAdapters);
    options.started = [](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                         ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        EditorScene::whenStarted(gui, system, [&gui, &system](bool ready) {
            console.memory = std::make_unique<EdTest::ConsoleMemory>(&console.watch);
            ComControl::ConsolePeerConfig config;
            config.fields = console.memory->peerFields();
            config.originId = 240;
            if (!ready || gui.mmsState() != 1 || console.memory->loadResult != 0 || console.peer.start(config) != 0) {
                benchSayReady(false);
                return;
            }
            ZORVAN::ZorvanClientSyncThread::setConsolePort(console.peer.getPort());
            benchConnectOverLoopback(gui, system, kLinkReadyLimitMs, [](bool synced) {
                if (!synced) {
                    benchSayReady(false);
                    return;
                }
                std::thread([] { linkMeasure(console); }).detach();
            });
        });
    };
    static char name[] = "qz-editor";
    char* argv[] = {name, nullptr};
    return ZORVAN::runEditor(1, argv, options);
}

void BM_ChangeToConsole(benchmark::State& state)
{
    QTemporaryDir home;
    if (!benchUseChildHome(home, state)) {
        return;
    }
    double productMedian = 0;
    double productP95 = 0;
    double floorMedian = 0;
    double floorP95 = 0;
    for (auto _ : state) {
        BenchChild editor;
        const auto t0 = LinkClock::now();
        if (!editor.start({kLatencyEditorArg, home.path().toStdString()}) ||
            !editor.waitFor(2 * kLinkReadyLimitMs, "done")) {
            state.SkipWithError("the editor did not synchronise, or a change did not reach the console");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(LinkClock::now() - t0).count());
        const std::size_t at = editor.said.find("latency ");
        if (at == std::string::npos ||
            std::sscanf(editor.said.c_str() + at, "latency %lf %lf %lf %lf", &productMedian, &productP95,
                        &floorMedian, &floorP95) != 4 ||
            floorMedian <= 0) {
            state.SkipWithError("no figures from the editor");
            return;
        }
    }
    state.counters["samples"] = kLinkSamples;
    state.counters["product_median_us"] = productMedian;
    state.counters["product_p95_us"] = productP95;
    state.counters["floor_us"] = floorMedian;
    state.counters["floor_p95_us"] = floorP95;
    state.counters["ratio_median"] = productMedian / floorMedian;
    state.counters["ratio_p95"] = productP95 / floorMedian;
}
BENCHMARK(BM_ChangeToConsole)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kLatencyEditorArg) == 0) {
        return runLatencyEditor(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
