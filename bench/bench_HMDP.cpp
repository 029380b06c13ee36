// Benchmarks of the meter path: the console's meter datagrams through the
// meter-data client into the console's meter pool.
//
// A frame is one reading of every bank of the pool (77 banks, 919 values),
// packed into datagrams of at most 1400 bytes, blocks of type 0 for level
// banks and type 2 for gain-reduction banks. The console sends 30 frames a
// second.
//
// BM_FrameOverLoopback: one frame sent from a console socket on the loopback
// interface, received by the client (woken by the socket service), parsed
// and written into the pool; time until every block of the frame is in the
// pool. The counter "share of 30 Hz" is the part of one second that 30
// frames take.
// BM_FrameParseIntoPool: the same frame's datagrams parsed and written into
// the pool without sockets.

#include "ZorvanMeterPool.h"
#include "hmdp_Client.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

const std::uint8_t kHmdpBenchKey[8] = {127, 78, 0, 2, 0, 0, 0, 0};
constexpr double kHmdpBenchFramesPerSecond = 30.0;

// Writes every block into the pool and counts them.
class HmdpBenchAccessor : public HMDP::IClientMeterDataAccessor {
public:
    explicit HmdpBenchAccessor(ZORVAN::ZorvanMeterPool* pool) : m_pool(pool) {}
    HResult onMeterData(const std::uint8_t* header, const std::uint8_t* values, std::uint32_t size) override
    {
        const HResult r = m_pool->writeMeterBlock(header, values, size);
        ++blocks;
        if (hlib_failed(r)) {
            ++refused;
        }
        return r;
    }
    long blocks = 0;
    long refused = 0;

private:
    ZORVAN::ZorvanMeterPool* m_pool;
};

class HmdpBenchWaker : public HMDP::IHMDPClientCallback {
public:
    void onDataReady(HMDP::HMDPClient*) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++wakeUps;
        }
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    long wakeUps = 0;
};

// The datagrams of one frame of every bank, and the number of blocks.
std::vector<std::vector<std::uint8_t>> hmdpBenchFrame(std::uint8_t level, long* blockCount)
{
    std::vector<std::vector<std::uint8_t>> datagrams;
    std::uint32_t rowCount = 0;
    const ZORVAN::ZorvanMeterPool::BankRow* rows = ZORVAN::ZorvanMeterPool::bankTable(&rowCount);
    std::vector<std::uint8_t> current;
    std::size_t lastBlock = 0;
    *blockCount = 0;
    const auto startDatagram = [&] {
        current = {'H', 'M', 'D', 'P'};
        current.insert(current.end(), kHmdpBenchKey, kHmdpBenchKey + 8);
        current.insert(current.end(), {'Q', 'Z', 0, 0, 0, 0, 0, 0});
    };
    startDatagram();
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        const ZORVAN::ZorvanMeterPool::BankRow& row = rows[i];
        if (current.size() + 8 + row.channels > HMDP::HMDP_BUFFER_SIZE) {
            current[lastBlock] &= 0x7F;  // the last block of its datagram
            datagrams.push_back(current);
            startDatagram();
        }
        lastBlock = current.size();
        const std::uint8_t type = row.type == METERPOOL::BANK_GAIN_REDUCTION ? 2 : 0;
        current.insert(current.end(), {static_cast<std::uint8_t>(0x80 | type), static_cast<std::uint8_t>(row.id), 0,
                                       0, 0, 0, 0, static_cast<std::uint8_t>(row.channels)});
        current.insert(current.end(), row.channels, level);
        ++*blockCount;
    }
    current[lastBlock] &= 0x7F;
    datagrams.push_back(current);
    return datagrams;
}

void BM_FrameOverLoopback(benchmark::State& state)
{
    if (vsock_startup() != VSOCK_OK) {
        state.SkipWithError("no socket service");
        return;
    }
    ZORVAN::ZorvanMeterPool pool;
    HmdpBenchAccessor accessor(&pool);
    HmdpBenchWaker waker;
    // A free port of the client's loopback address.
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F4E0001);  // 127.78.0.1
    socklen_t n = sizeof(local);
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &n) != 0) {
        state.SkipWithError("no free port");
        return;
    }
    ::close(probe);
    HMDP::HMDPClient client(HMDP::HMDP_GROUP, ntohs(local.sin_port));
    if (client.open(&accessor, &waker, "127.78.0.1", kHmdpBenchKey, "QZ") != 0) {
        state.SkipWithError("the client does not open");
        return;
    }
    const int console = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F4E0002);  // 127.78.0.2
    if (console < 0 || ::bind(console, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0) {
        state.SkipWithError("no console socket");
        return;
    }
    long frameBlocks = 0;
    const std::vector<std::vector<std::uint8_t>> frames[2] = {hmdpBenchFrame(100, &frameBlocks),
                                                              hmdpBenchFrame(60, &frameBlocks)};
    long frame = 0;
    long handled = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const long target = accessor.blocks + frameBlocks;
        for (const std::vector<std::uint8_t>& d : frames[frame % 2]) {
            (void)::sendto(console, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&local), sizeof(local));
        }
        bool done = false;
        while (!done) {
            {
                // Wait for a wake-up not yet answered by a receive (bounded).
                std::unique_lock<std::mutex> lock(waker.mutex);
                if (!waker.changed.wait_for(lock, std::chrono::seconds(5),
                                            [&] { return waker.wakeUps != handled; })) {
                    state.SkipWithError("no wake-up");
                    break;
                }
                handled = waker.wakeUps;
            }
            if (hlib_failed(client.receive())) {
                state.SkipWithError("a datagram was refused");
                done = true;
                break;
            }
            done = accessor.blocks >= target;
        }
        if (accessor.refused != 0 || accessor.blocks < target) {
            state.SkipWithError("blocks were lost or refused");
            break;
        }
        ++frame;
    }
    if (frame > 0 && pool.getBank(0)->levelAt(0) == 0) {
        state.SkipWithError("the pool was not written");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.counters["blocks/frame"] = static_cast<double>(frameBlocks);
    if (frame > 0) {
        state.counters["share of 30 Hz"] = seconds / static_cast<double>(frame) * kHmdpBenchFramesPerSecond;
    }
    ::close(console);
    (void)client.close();
}
BENCHMARK(BM_FrameOverLoopback)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FrameParseIntoPool(benchmark::State& state)
{
    ZORVAN::ZorvanMeterPool pool;
    HmdpBenchAccessor accessor(&pool);
    long frameBlocks = 0;
    const std::vector<std::vector<std::uint8_t>> frame = hmdpBenchFrame(100, &frameBlocks);
    for (auto _ : state) {
        for (const std::vector<std::uint8_t>& d : frame) {
            benchmark::DoNotOptimize(HMDP::parseDatagram(d.data(), static_cast<std::uint32_t>(d.size()),
                                                         kHmdpBenchKey, "QZ", &accessor));
        }
    }
    if (accessor.refused != 0 || accessor.blocks != frameBlocks * static_cast<long>(state.iterations())) {
        state.SkipWithError("blocks were refused");
    }
    state.counters["datagrams/frame"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_FrameParseIntoPool)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
