// Benchmarks of the copy buffer on the QZ6's real definitions: copying and
// pasting a whole input channel, and copying and pasting the sends into a
// mix (every input, stereo input, return and bus that sends to it).
#include "ZorvanChInfo.h"
#include "ZorvanCopyBuffer.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanProductInfo.h"

#include "ThreadRepository.h"
#include "devctrl_MMSMutex.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "zv_source_dir.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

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
    for (auto _ : state) {
        HResult r = ZORVAN::ZorvanCopyBuffer::copy(1, source);
        r |= ZORVAN::ZorvanCopyBuffer::paste(target);
        benchmark::DoNotOptimize(r);
    }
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
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZORVAN::ZorvanCopyBuffer::paste(target));
    }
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
    for (auto _ : state) {
        HResult r = ZORVAN::ZorvanCopyBuffer::copy(13, source);
        r |= ZORVAN::ZorvanCopyBuffer::paste(target);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_SendsIntoBusPaste)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
