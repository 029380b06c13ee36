// Benchmarks of the discovery engine.
//
// BM_ThirtyTwoConsolesAnswer: 32 consoles (plain UDP sockets on the loopback
// subnet 127.77.x.0/24) answer the editor's seeker at once; time until the
// engine has read every answer, entered it in its table and told its
// observer. Each round the answers carry another model text, so every
// answer is a change that the observer hears of.
// BM_ValidateAndDecode: one console answer through the validator and the
// decoder, without sockets.

#include "hsdp_manage.h"

#include "hlib_result.h"
#include "os_support.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kBenchConsoles = 32;
const std::string kBenchName = "_hpax-qz";

// Guards the call count, which the observer raises and the benchmark loop reads. The count is
// never set back to zero, so a round works with a target relative to its current value.
std::mutex g_hsdpBenchLock;
std::condition_variable g_hsdpBenchChanged;
long g_hsdpBenchCalls = 0;

// Counts calls without looking at the arguments, so a round waits for a number of calls and not
// for particular consoles.
void hsdpBenchObserver(const HSDP::HsdpServiceDescription*, int)
{
    {
        std::lock_guard<std::mutex> lock(g_hsdpBenchLock);
        ++g_hsdpBenchCalls;
    }
    // The lock is released before this, so a woken waiter can take it at once.
    g_hsdpBenchChanged.notify_all();
}

// The third byte is the low byte of the process id, so two runs at the same time normally bind
// different addresses. With pid 0x1234 the subnet is 127.77.52.0. Host 1 is the seeker and hosts 2
// to 33 are the consoles.
VSockIpAddress hsdpBenchAddress(std::uint8_t host)
{
    VSockIpAddress a;
    a.family = 4;
    a.address[0] = 127;
    a.address[1] = 77;
    a.address[2] = static_cast<std::uint8_t>(::getpid() & 0xFF);
    a.address[3] = host;
    return a;
}

// The payload is three texts, each after one length byte, so a text may have at most 255
// characters. The model "QZ6" takes 4 bytes. If the datagram cannot be built the result is empty,
// which a caller has to check.
std::vector<std::uint8_t> hsdpBenchAnswer(const std::string& model)
{
    std::vector<std::uint8_t> data;
    for (const std::string& t : {std::string("Halvex Corporation"), model, std::string("Console")}) {
        data.push_back(static_cast<std::uint8_t>(t.size()));
        data.insert(data.end(), t.begin(), t.end());
    }
    const std::uint8_t mac[6] = {0, 1, 2, 3, 4, 5};
    std::vector<std::uint8_t> d(HSDP::HSDP_MAX_DATAGRAM);
    std::uint32_t length = 0;
    // Every console announces this one address, so the datagrams of a round are byte for byte the
    // same and differ only in the socket they are sent from.
    VSockIpAddress announced = hsdpBenchAddress(200);
    if (hlib_failed(HSDP::buildDatagram(d.data(), static_cast<std::uint32_t>(d.size()), &length,
                                        HSDP::HSDP_FLAG_RESPONDER, announced, mac, kBenchName.c_str(),
                                        static_cast<std::uint32_t>(kBenchName.size()), data.data(),
                                        static_cast<std::uint32_t>(data.size())))) {
        return {};
    }
    d.resize(length);
    return d;
}

void BM_ThirtyTwoConsolesAnswer(benchmark::State& state)
{
    (void)os_init();
    // The steps depend on each other and stop at the first that fails: sockets, then the engine,
    // then its observer.
    if (vsock_startup() != VSOCK_OK || hsdp_init() != 0 || hsdp_addObserver(&hsdpBenchObserver) != 0) {
        state.SkipWithError("the discovery engine does not start");
        return;
    }
    HSDP::HsdpServiceRegistration reg;
    reg.kind = HSDP::HSDP_KIND_SEEKER;
    reg.local = hsdpBenchAddress(1);
    reg.netmask.family = 4;
    // Three bytes of 255 make the /24 mask that holds the seeker and all the consoles.
    std::memset(reg.netmask.address, 0xFF, 3);
    reg.nameLength = static_cast<std::uint8_t>(kBenchName.size());
    // Only a pointer is handed over; the constant it points into lives as long as the process.
    reg.name = kBenchName.c_str();
    reg.interval = 5000;
    std::int32_t handle = -1;
    if (hsdp_registerService(&handle, &reg) != 0 || !hsdp_waitForTicks(2, 5000)) {
        state.SkipWithError("the seeker cannot be registered");
        (void)hsdp_deinit();
        return;
    }

    std::vector<int> consoles;
    for (int i = 0; i < kBenchConsoles; ++i) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Hosts start at 2 because 1 is the seeker's. The port stays 0, so the system picks a free
        // one.
        const VSockIpAddress address = hsdpBenchAddress(static_cast<std::uint8_t>(2 + i));
        // The address bytes are already in network order and are copied without htonl.
        std::memcpy(&a.sin_addr, address.address, 4);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            state.SkipWithError("no console socket");
            return;
        }
        consoles.push_back(fd);
    }
    sockaddr_in editor{};
    editor.sin_family = AF_INET;
    editor.sin_port = htons(HSDP::HSDP_PORT);
    std::memcpy(&editor.sin_addr, reg.local.address, 4);
    // The two answers differ only in the model text. Sending them in turn makes each round a
    // change against the one before; a repeated answer would bring no change to report.
    const std::vector<std::uint8_t> answers[2] = {hsdpBenchAnswer("QZ6"), hsdpBenchAnswer("QZ4")};

    long round = 0;
    bool listed = false;
    for (auto _ : state) {
        const std::vector<std::uint8_t>& answer = answers[round % 2];
        long target = 0;
        {
            // The target is fixed before the first send because the observer may already run while
            // the loop below is sending. If 5 calls had come in before the count was read, the
            // target would be 5 too high and the wait would time out.
            std::lock_guard<std::mutex> lock(g_hsdpBenchLock);
            target = g_hsdpBenchCalls + kBenchConsoles;
        }
        for (int fd : consoles) {
            (void)::sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&editor),
                           sizeof(editor));
        }
        std::unique_lock<std::mutex> lock(g_hsdpBenchLock);
        // The predicate is tested before sleeping, so calls that came in during the sends are not
        // missed.
        if (!g_hsdpBenchChanged.wait_for(lock, std::chrono::seconds(10),
                                         [target] { return g_hsdpBenchCalls >= target; })) {
            state.SkipWithError("the answers were not all told");
            break;
        }
        ++round;
        if (!listed) {
            // The observer takes this lock too, so it is not held while calling into the engine.
            // The table is checked after the first round only.
            lock.unlock();
            std::uint32_t count = 0;
            listed = hsdp_getServiceCount(&count) == 0 && count == kBenchConsoles;
            if (!listed) {
                state.SkipWithError("the table does not list 32 consoles");
                break;
            }
        }
    }
    state.counters["answers/s"] =
        benchmark::Counter(static_cast<double>(round * kBenchConsoles), benchmark::Counter::kIsRate);
    // A break out of the loop also comes through here, so sockets, registration and engine are
    // released after a failed round as well.
    for (int fd : consoles) {
        ::close(fd);
    }
    (void)hsdp_unregisterService(handle);
    (void)hsdp_deinit();
}
// Real time is used because the benchmark thread mostly sleeps while it waits; its CPU time would
// leave that out.
BENCHMARK(BM_ThirtyTwoConsolesAnswer)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ValidateAndDecode(benchmark::State& state)
{
    const std::vector<std::uint8_t> answer = hsdpBenchAnswer("QZ6");
    VSockIpAddress local = hsdpBenchAddress(1);
    HSDP::HsdpServiceDescription d;
    // One decode is checked first, so the loop does not time an early refusal.
    if (answer.empty() ||
        HSDP::decodeDatagram(answer.data(), static_cast<std::uint32_t>(answer.size()), local, local, &d) != 0) {
        state.SkipWithError("the answer does not decode");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            HSDP::decodeDatagram(answer.data(), static_cast<std::uint32_t>(answer.size()), local, local, &d));
        benchmark::DoNotOptimize(d.nameLength);
    }
}
BENCHMARK(BM_ValidateAndDecode);

}  // namespace

BENCHMARK_MAIN();
