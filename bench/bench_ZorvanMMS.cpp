// Benchmarks of the parameter links: a fader write on a paired input channel
// (the stereo link repeats it on the partner inside the write) against the
// same write on an unpaired channel, on the QZ6's real "Mixing" definition,
// each field under its own lock and with five tasks, the element located
// once; a send of a paired channel to a paired mix (four sends written); and
// the fader write on fields without link plug-ins, which shows what the link
// pass adds. The floor is one value stored under a bare mutex; the writes
// and the floor are timed in alternating rounds (so that a busy machine
// slows both alike) and product_ns, floor_ns (the medians of the rounds) and
// ratio (product / floor) are printed beside each time. The rounds of both
// last the same short time, so that other work sharing the core cuts into
// either alike. Each
// benchmark first checks that the write succeeds, links as the pairing says
// and allocates nothing.
#include "bench_field_lock.h"
#include "bench_floor.h"
#include "ZorvanMMSLinkPlugin.h"
#include "ZorvanProductInfo.h"

#include "mmsf_FieldCollection.h"
#include "mms_ElementHandle.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_source_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Every allocation of the program is counted, so that a benchmark can check
// that the write it times allocates nothing.
namespace {
std::atomic<std::uint64_t> g_benchAllocations{0};
}  // namespace

// Every plain form is replaced, so that each block is freed by the family
// that made it (the aligned forms stay the library's own).
namespace {
void* benchCountedAllocation(std::size_t size) noexcept
{
    g_benchAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = benchCountedAllocation(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = benchCountedAllocation(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return benchCountedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return benchCountedAllocation(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

// Mixing, Processing, Setup, Security, Volatile and SceneInfo of the QZ6,
// linked as the device-control thread links them.
class BenchLinkedMemory {
public:
    // withLinks false: the same fields and tasks without link plug-ins, the
    // reference that shows what the link pass adds to a write.
    explicit BenchLinkedMemory(bool withLinks = true)
    {
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        const std::string dir = zvDescriptorDir("QZ6");
        MMSFUNC::FieldCollectionForQZ list;
        MMS::Field* table[18] = {};
        for (std::uint32_t index : {0u, 1u, 3u, 5u, 6u, 12u}) {
            const char* name = list.getFieldInfo(index)->name;
            const std::string file = std::string("mms_") + name + ".xml";
            fields[index] = std::make_unique<MMS::Field>(nullptr, &locks[index]);
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            ok = ok && !hlib_failed(MMS::loadDefinitionFile(fields[index].get(), name, n, name, n, dir.c_str(),
                                                            static_cast<std::uint32_t>(dir.size() + 1), file.c_str(),
                                                            static_cast<std::uint32_t>(file.size() + 1),
                                                            MMS::LOAD_FINISH));
            ok = ok && (!withLinks || !hlib_failed(manager.attachToField(fields[index].get(), index)));
            ok = ok && !hlib_failed(fields[index]->start(true));
            table[index] = fields[index].get();
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
        ok = ok && (!withLinks || !hlib_failed(manager.build(&list)));
        for (std::uint32_t key = 1; key <= 5; ++key) {
            ok = ok && !hlib_failed(fields[0]->addTask(0, key, 1, false));
        }
        std::uint32_t depth = 0;
        ok = ok && !hlib_failed(fields[0]->resolvePath(faderIds, &depth, MMS::MAX_LEVELS, "Mixing",
                                                       "InputChannel/Fader/Level", 24)) &&
             depth == 3;
        const std::uint32_t idx[3] = {kChannel, 0, 0};
        ok = ok && !hlib_failed(fields[0]->resolveElement(&fader, "Mixing", faderIds, idx, 3));
        ok = ok && !hlib_failed(fields[0]->resolvePath(sendIds, &depth, MMS::MAX_LEVELS, "Mixing",
                                                       "InputChannel/ToMix/Level", 24)) &&
             depth == 3;
        const std::uint32_t sendIdx[3] = {kChannel, kMix, 0};
        ok = ok && !hlib_failed(fields[0]->resolveElement(&send, "Mixing", sendIds, sendIdx, 3));
    }
    ~BenchLinkedMemory()
    {
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        for (auto& f : fields) {
            f.reset();
        }
    }
    BenchLinkedMemory(const BenchLinkedMemory&) = delete;
    BenchLinkedMemory& operator=(const BenchLinkedMemory&) = delete;

    HResult write(const char* path, std::int32_t value, std::uint32_t channel)
    {
        const std::uint32_t idx[5] = {channel, 0, 0, 0, 0};
        return fields[0]->setValueByPath(HVariant(value), "Mixing", path, static_cast<std::uint32_t>(std::strlen(path)),
                                         idx, 5, 1, false, 0, 0, nullptr);
    }

    // The fader level of channel kChannel, written through the element
    // located once.
    HResult writeFader(std::int32_t value)
    {
        return fields[0]->setValueAt(&fader, HVariant(value), 1, false, 0, 0, nullptr);
    }
    // Channel kChannel's send level to mix kMix, written through the element
    // located once.
    HResult writeSend(std::int32_t value)
    {
        return fields[0]->setValueAt(&send, HVariant(value), 1, false, 0, 0, nullptr);
    }
    std::int32_t readSend(std::uint32_t channel, std::uint32_t mix)
    {
        const std::uint32_t idx[3] = {channel, mix, 0};
        HVariant v;
        if (hlib_failed(fields[0]->getValue(&v, nullptr, "Mixing", sendIds, idx, 3, false, 0))) return -99999;
        return v.toInt();
    }
    std::int32_t readFader(std::uint32_t channel)
    {
        const std::uint32_t idx[3] = {channel, 0, 0};
        HVariant v;
        if (hlib_failed(fields[0]->getValue(&v, nullptr, "Mixing", faderIds, idx, 3, false, 0))) return -99999;
        return v.toInt();
    }

    bool ok = true;
    BenchRecursiveFieldLock locks[18];
    ZORVAN::ZorvanMMSLinkPluginManager manager;  // outlives the fields
    std::unique_ptr<MMS::Field> fields[18];
    std::uint32_t faderIds[MMS::MAX_LEVELS] = {};
    std::uint32_t sendIds[MMS::MAX_LEVELS] = {};
    static constexpr std::uint32_t kChannel = 10;
    static constexpr std::uint32_t kMix = 2;  // paired with mix 3 by the send benchmark
    MMS::ElementHandle fader;
    MMS::ElementHandle send;
};

// The time per call of count calls of call, in ns.
template <class Call>
double benchRoundNs(Call&& call, int count)
{
    const auto t0 = BenchClock::now();
    for (int i = 0; i < count; ++i) {
        call(i);
    }
    return std::chrono::duration<double, std::nano>(BenchClock::now() - t0).count() / count;
}

// A product and its floor timed in alternating rounds that each last about
// kBenchRoundNs, whatever a call of either costs: the medians per call.
// Rounds of equal count would make the product's rounds twenty times as
// long as the floor's; on a core shared with other work a round as long as
// a time slice is cut by that work nearly always, and a round as short as the
// floor's nearly never, so the load would count against the product alone.
// Rounds well below a time slice and of the same length meet other work
// alike, and the medians leave out the rounds it cut.
constexpr double kBenchRoundNs = 50000;

template <class Product, class Floor>
BenchMedians benchEqualRounds(Product&& product, Floor&& floor, int rounds)
{
    // Calls per round from the fastest of a few short trial rounds.
    double productNs = 1e30;
    double floorNs = 1e30;
    for (int trial = 0; trial < 20; ++trial) {
        productNs = std::min(productNs, benchRoundNs(product, 100));
        floorNs = std::min(floorNs, benchRoundNs(floor, 1000));
    }
    const int productCount = std::max(1, static_cast<int>(kBenchRoundNs / productNs));
    const int floorCount = std::max(1, static_cast<int>(kBenchRoundNs / floorNs));
    std::vector<double> p;
    std::vector<double> f;
    p.reserve(static_cast<std::size_t>(rounds));
    f.reserve(static_cast<std::size_t>(rounds));
    for (int round = 0; round < rounds; ++round) {
        p.push_back(benchRoundNs(product, productCount));
        f.push_back(benchRoundNs(floor, floorCount));
    }
    return {benchMedian(std::move(p)), benchMedian(std::move(f))};
}

// Writes of level a and b in turn (always a change, so that the link pass
// runs) and locked stores, in alternating rounds of the same length:
// product_ns, floor_ns and their ratio, the medians of the rounds.
template <class Write>
void benchWriteRounds(benchmark::State& state, std::int32_t a, std::int32_t b, Write&& write)
{
    BenchLockedStore floor;
    std::int32_t level = a;
    BenchMedians ns;
    for (auto _ : state) {
        ns = benchEqualRounds(
            [&](int) {
                level = level == a ? b : a;
                benchmark::DoNotOptimize(write(level));
            },
            [&](int i) { floor.store(i); }, 4001);
        state.SetIterationTime(ns.product * 1e-9);
    }
    state.counters["product_ns"] = ns.product;
    state.counters["floor_ns"] = ns.floor;
    state.counters["ratio"] = ns.product / ns.floor;
}

// Fader writes against locked stores (see benchWriteRounds).
void benchFaderRounds(benchmark::State& state, BenchLinkedMemory& mem)
{
    benchWriteRounds(state, -1000, -1100, [&mem](std::int32_t level) { return mem.writeFader(level); });
}

// Checked first: the write succeeds and changes channel 10's level, and
// channel 11 follows it exactly when the pair is set.
void benchFaderWrite(benchmark::State& state, bool paired)
{
    BenchLinkedMemory mem;
    if (!mem.ok) {
        state.SkipWithError("definitions not loaded (set ZV_SOURCE_DIR)");
        return;
    }
    if (paired && hlib_failed(mem.write("InputChannel/Signal/Relation", 128, 10))) {
        state.SkipWithError("pairing failed");
        return;
    }
    const std::int32_t partnerBefore = mem.readFader(11);
    const HResult first = mem.writeFader(-1234);
    const bool followed = mem.readFader(11) == -1234;
    if (hlib_failed(first) || (first & 0x100u) == 0 || mem.readFader(10) != -1234 || followed != paired ||
        (!paired && mem.readFader(11) != partnerBefore)) {
        state.SkipWithError("the fader write fails, or the link does not act as the pairing says");
        return;
    }
    // A write allocates nothing (no value block, no path text, no notice).
    const std::uint64_t allocationsBefore = g_benchAllocations.load();
    for (int i = 0; i < 100; ++i) {
        (void)mem.writeFader(i % 2 == 0 ? -1000 : -1100);
    }
    if (g_benchAllocations.load() != allocationsBefore) {
        state.SkipWithError("a fader write allocates memory");
        return;
    }
    benchFaderRounds(state, mem);
}

void BM_FaderWritePaired(benchmark::State& state)
{
    benchFaderWrite(state, true);
}
BENCHMARK(BM_FaderWritePaired)->UseManualTime()->Iterations(1);

void BM_FaderWriteUnpaired(benchmark::State& state)
{
    benchFaderWrite(state, false);
}
BENCHMARK(BM_FaderWriteUnpaired)->UseManualTime()->Iterations(1);

// A send level of a paired input channel to a paired mix: the stereo link
// repeats it on the partner mix and on the partner channel's sends to both
// mixes. Checked first: all four sends follow, and the write allocates
// nothing.
void BM_SendWriteToMixPair(benchmark::State& state)
{
    BenchLinkedMemory mem;
    if (!mem.ok) {
        state.SkipWithError("definitions not loaded (set ZV_SOURCE_DIR)");
        return;
    }
    if (hlib_failed(mem.write("InputChannel/Signal/Relation", 128, BenchLinkedMemory::kChannel)) ||
        hlib_failed(mem.write("Mix/Signal/Relation", 128, BenchLinkedMemory::kMix))) {
        state.SkipWithError("pairing failed");
        return;
    }
    const HResult first = mem.writeSend(-345);
    const std::uint32_t ch = BenchLinkedMemory::kChannel;
    const std::uint32_t mix = BenchLinkedMemory::kMix;
    const bool followed = mem.readSend(ch, mix + 1) == -345 && mem.readSend(ch + 1, mix) == -345 &&
                          mem.readSend(ch + 1, mix + 1) == -345;
    if (hlib_failed(first) || (first & 0x100u) == 0 || mem.readSend(ch, mix) != -345 || !followed) {
        state.SkipWithError("the send write fails, or the link does not repeat it on both pairs");
        return;
    }
    const std::uint64_t allocationsBefore = g_benchAllocations.load();
    for (int i = 0; i < 100; ++i) {
        (void)mem.writeSend(i % 2 == 0 ? -300 : -310);
    }
    if (g_benchAllocations.load() != allocationsBefore) {
        state.SkipWithError("a send write allocates memory");
        return;
    }
    benchWriteRounds(state, -300, -310, [&mem](std::int32_t level) { return mem.writeSend(level); });
}
BENCHMARK(BM_SendWriteToMixPair)->UseManualTime()->Iterations(1);

// The same fader write with no link plug-in on the field: the difference to
// BM_FaderWriteUnpaired is the link pass of an unpaired channel.
void BM_FaderWriteWithoutLinks(benchmark::State& state)
{
    BenchLinkedMemory mem(false);
    if (!mem.ok) {
        state.SkipWithError("definitions not loaded (set ZV_SOURCE_DIR)");
        return;
    }
    if (hlib_failed(mem.writeFader(-1234)) || mem.readFader(10) != -1234) {
        state.SkipWithError("the fader write fails");
        return;
    }
    const std::uint64_t allocationsBefore = g_benchAllocations.load();
    for (int i = 0; i < 100; ++i) {
        (void)mem.writeFader(i % 2 == 0 ? -1000 : -1100);
    }
    if (g_benchAllocations.load() != allocationsBefore) {
        state.SkipWithError("a fader write allocates memory");
        return;
    }
    benchFaderRounds(state, mem);
}
BENCHMARK(BM_FaderWriteWithoutLinks)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
