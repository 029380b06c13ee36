// Benchmarks of the copy buffer on the QZ6's real definitions: copying and
// pasting a whole input channel, and copying and pasting the sends into a
// mix (every input, stereo input, return and bus that sends to it). Each
// first checks that the copy and paste work and prints product_ns, floor_ns
// and ratio (product / floor); the floor is a memcpy of the bytes the buffer
// holds, once for the copy and once for the paste, measured in the same run.
#include "ZorvanChInfo.h"
#include "ZorvanCopyBuffer.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanProductInfo.h"

#include "ThreadRepository.h"
#include "devctrl_MMSMutex.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_ChLibraryContentsImplForQZ.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "zv_source_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The nineteen fields of the QZ6, published in the field list, and the copy
// buffer.
class BenchLinkMemory {
public:
    BenchLinkMemory()
    {
        ok = m_os.result() == 0;
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        const std::string dir = zvDescriptorDir("QZ6");
        MMS::Field* table[18] = {};
        for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
            const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
            fields[i] = std::make_unique<MMS::Field>(nullptr, &m_lock);
            const auto n = static_cast<std::uint32_t>(std::strlen(row->name) + 1);
            const char* file = row->items[0].definitionFile;
            ok = ok && !hlib_failed(MMS::loadDefinitionFile(
                           fields[i].get(), row->name, n, row->name, n, dir.c_str(),
                           static_cast<std::uint32_t>(dir.size() + 1), file,
                           static_cast<std::uint32_t>(std::strlen(file) + 1), MMS::LOAD_START));
            if (i < 18) {
                table[i] = fields[i].get();
            }
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
        ok = ok && ZORVAN::ZorvanCopyBuffer::create() == 0;
    }
    ~BenchLinkMemory()
    {
        (void)ZORVAN::ZorvanCopyBuffer::destroy();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    }
    BenchLinkMemory(const BenchLinkMemory&) = delete;
    BenchLinkMemory& operator=(const BenchLinkMemory&) = delete;

    bool ok = false;
    std::unique_ptr<MMS::Field> fields[ZORVAN::kMMSFieldCount];

private:
    TMS::TMSInitializer m_os;
    DeviceControl::MMSMutex m_lock;
};

std::int32_t benchRead(const char* path, std::int32_t i0, std::int32_t i1)
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress address(&fields, 0, nullptr, path);
    (void)address.setIndexList(nullptr, 0);
    (void)address.setIndex(0, i0);
    (void)address.setIndex(1, i1);
    HVariant value;
    return hlib_failed(address.getValue(&value)) ? 0x7FFFFFFF : value.toInt();
}

bool benchWrite(const char* path, std::int32_t i0, std::int32_t i1, const HVariant& value)
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress address(&fields, 0, nullptr, path);
    (void)address.setIndexList(nullptr, 0);
    (void)address.setIndex(0, i0);
    (void)address.setIndex(1, i1);
    return !hlib_failed(address.setValue(value));
}

using BenchClock = std::chrono::steady_clock;

// The bytes the buffer holds after a copy: the channel's field images, or
// one 32-bit value per element of the module's parameters.
std::size_t benchHeldBytes()
{
    const ZORVAN::ZorvanCopyBufferChannelPart* channel = nullptr;
    const ZORVAN::ZorvanCopyBufferModulePart* module = nullptr;
    (void)ZORVAN::ZorvanCopyBuffer::getContent(&channel, &module);
    std::size_t bytes = 0;
    if (channel != nullptr && channel->store != nullptr) {
        for (const auto& entry : channel->store->entries()) {
            for (std::uint32_t k = 0; k < MMSFUNC::ChLibraryContentsImplForQZ::kSnapshotCount; ++k) {
                bytes += entry.present[k] ? entry.data[k].getSize() : 0;
            }
        }
    }
    if (module != nullptr) {
        for (const auto& row : module->store) {
            bytes += row.second.size() * sizeof(std::int32_t);
        }
    }
    return bytes;
}

// The floor: passes memcpys of the held bytes, in ns (the fastest of five
// rounds).
double benchCopyFloorNs(std::size_t bytes, int passes)
{
    std::vector<std::uint8_t> live(bytes, 1);
    std::vector<std::uint8_t> held(bytes, 0);
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = BenchClock::now();
        for (int i = 0; i < 100; ++i) {
            for (int p = 0; p < passes; ++p) {
                std::memcpy(p % 2 == 0 ? held.data() : live.data(), p % 2 == 0 ? live.data() : held.data(), bytes);
            }
            benchmark::DoNotOptimize(live.data());
            benchmark::DoNotOptimize(held.data());
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(BenchClock::now() - t0).count() / 100);
    }
    return best;
}

// Prints the product's ns per iteration since t0, the floor's and their ratio.
void benchReport(benchmark::State& state, BenchClock::time_point t0, double floorNs, std::size_t bytes)
{
    const double ns = std::chrono::duration<double, std::nano>(BenchClock::now() - t0).count() /
                      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["held_bytes"] = static_cast<double>(bytes);
    state.counters["product_ns"] = ns;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = ns / floorNs;
}

// Copy input 1 and paste it into input 2: every parameter of one channel.
void BM_WholeChannelPaste(benchmark::State& state)
{
    BenchLinkMemory memory;
    const ZORVAN::ZorvanChInfo source(ZORVAN::ZorvanChInfo::kInput, 0);
    const ZORVAN::ZorvanChInfo target(ZORVAN::ZorvanChInfo::kInput, 1);
    if (!memory.ok || !benchWrite("InputChannel/Fader/Level", 0, 0, HVariant(std::int32_t{-1234})) ||
        ZORVAN::ZorvanCopyBuffer::copy(1, source) != 0 || ZORVAN::ZorvanCopyBuffer::paste(target) != 0 ||
        benchRead("InputChannel/Fader/Level", 1, 0) != -1234) {
        state.SkipWithError("whole-channel copy and paste do not work");
        return;
    }
    const std::size_t bytes = benchHeldBytes();
    const double floor = benchCopyFloorNs(bytes, 2);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        HResult r = ZORVAN::ZorvanCopyBuffer::copy(1, source);
        r |= ZORVAN::ZorvanCopyBuffer::paste(target);
        benchmark::DoNotOptimize(r);
    }
    benchReport(state, t0, floor, bytes);
}
BENCHMARK(BM_WholeChannelPaste)->Unit(benchmark::kMillisecond);

// The paste alone, the copy made once.
void BM_WholeChannelPasteOnly(benchmark::State& state)
{
    BenchLinkMemory memory;
    const ZORVAN::ZorvanChInfo source(ZORVAN::ZorvanChInfo::kInput, 0);
    const ZORVAN::ZorvanChInfo target(ZORVAN::ZorvanChInfo::kInput, 1);
    if (!memory.ok || ZORVAN::ZorvanCopyBuffer::copy(1, source) != 0 || ZORVAN::ZorvanCopyBuffer::paste(target) != 0) {
        state.SkipWithError("whole-channel paste does not work");
        return;
    }
    const std::size_t bytes = benchHeldBytes();
    const double floor = benchCopyFloorNs(bytes, 1);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZORVAN::ZorvanCopyBuffer::paste(target));
    }
    benchReport(state, t0, floor, bytes);
}
BENCHMARK(BM_WholeChannelPasteOnly)->Unit(benchmark::kMillisecond);

// Copy the sends into mix 3 and paste them as the sends into mix 6.
void BM_SendsIntoBusPaste(benchmark::State& state)
{
    BenchLinkMemory memory;
    const ZORVAN::ZorvanChInfo source(ZORVAN::ZorvanChInfo::kMix, 2);
    const ZORVAN::ZorvanChInfo target(ZORVAN::ZorvanChInfo::kMix, 5);
    if (!memory.ok || !benchWrite("InputChannel/ToMix/Level", 7, 2, HVariant(std::int32_t{-600})) ||
        ZORVAN::ZorvanCopyBuffer::copy(13, source) != 0 || ZORVAN::ZorvanCopyBuffer::paste(target) != 0 ||
        benchRead("InputChannel/ToMix/Level", 7, 5) != -600) {
        state.SkipWithError("sends-into-the-bus copy and paste do not work");
        return;
    }
    const std::size_t bytes = benchHeldBytes();
    const double floor = benchCopyFloorNs(bytes, 2);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        HResult r = ZORVAN::ZorvanCopyBuffer::copy(13, source);
        r |= ZORVAN::ZorvanCopyBuffer::paste(target);
        benchmark::DoNotOptimize(r);
    }
    benchReport(state, t0, floor, bytes);
}
BENCHMARK(BM_SendsIntoBusPaste)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
