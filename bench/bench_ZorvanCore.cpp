// Benchmarks of the core services on the QZ6's real definitions: channel
// code and text calls, one initial-value lookup through the lookup map, a
// full memory initialisation against a plain reset to the definition
// defaults, and one permission question.
#include "ZorvanChInfo.h"
#include "ZorvanInitialValue.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"

#include "ThreadRepository.h"
#include "devctrl_MMSMutex.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "zv_source_dir.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The nineteen fields of the QZ6, published in the field list.
class BenchCoreMemory {
public:
    BenchCoreMemory()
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
    }
    ~BenchCoreMemory() { MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0); }
    BenchCoreMemory(const BenchCoreMemory&) = delete;
    BenchCoreMemory& operator=(const BenchCoreMemory&) = delete;

    bool ok = false;
    std::unique_ptr<MMS::Field> fields[ZORVAN::kMMSFieldCount];

private:
    TMS::TMSInitializer m_os;
    DeviceControl::MMSMutex m_lock;
};

void BM_ChannelCodeRoundTrip(benchmark::State& state)
{
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    if (ZORVAN::ZorvanChInfo(0x141F7609u).getIndex() != 1 || ZORVAN::ZorvanChInfo(5, 1).encode() != 0x141F7609u) {
        state.SkipWithError("channel code does not round-trip");
        return;
    }
    std::uint32_t code = 0x0C0316C9u;
    for (auto _ : state) {
        ZORVAN::ZorvanChInfo info(code);
        (void)info.moveNext();
        code = info.encode();
        benchmark::DoNotOptimize(code);
    }
}
BENCHMARK(BM_ChannelCodeRoundTrip);

void BM_ChannelTexts(benchmark::State& state)
{
    const ZORVAN::ZorvanChInfo info(ZORVAN::ZorvanChInfo::kStMix, 3);
    if (info.getText(6) != "AUX11/12") {
        state.SkipWithError("unexpected pair text");
        return;
    }
    for (auto _ : state) {
        std::string a = info.getText(ZORVAN::ZorvanChInfo::kStyleAddress);
        std::string b = info.getText(ZORVAN::ZorvanChInfo::kStyleLabel);
        std::string c = info.getText(ZORVAN::ZorvanChInfo::kStylePairNumber);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_ChannelTexts);

void BM_GetInitialValue(benchmark::State& state)
{
    BenchCoreMemory memory;
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress name(&fields, 0, nullptr, "InputChannel/Label/Name");
    HVariant value;
    if (!memory.ok || hlib_failed(name.setIndex(0, 35)) || hlib_failed(ZORVAN::getInitialValue(&value, name)) ||
        value.toString() == nullptr || std::strcmp(value.toString(), "ch36") != 0) {
        state.SkipWithError("initial value of input 36 is not \"ch36\"");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZORVAN::getInitialValue(&value, name));
    }
}
BENCHMARK(BM_GetInitialValue);

void BM_InitializeMemoryFull(benchmark::State& state)
{
    BenchCoreMemory memory;
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress name(&fields, 0, nullptr, "InputChannel/Label/Name");
    HVariant value;
    if (!memory.ok || hlib_failed(ZORVAN::initializeMemory(true)) || hlib_failed(name.setIndex(0, 35)) ||
        hlib_failed(name.getValue(&value)) || value.toString() == nullptr ||
        std::strcmp(value.toString(), "ch36") != 0) {
        state.SkipWithError("initializeMemory did not write the channel names");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZORVAN::initializeMemory(true));
    }
}
BENCHMARK(BM_InitializeMemoryFull)->Unit(benchmark::kMillisecond);

// The plain reset that initializeMemory starts with: every class-1 and
// class-2 field back to its definition defaults.
void BM_ResetToDefinitionDefaults(benchmark::State& state)
{
    BenchCoreMemory memory;
    static const std::uint32_t kFields[] = {0, 1, 2, 3, 5, 10, 12, 13, 15};
    if (!memory.ok) {
        state.SkipWithError("memory not built");
        return;
    }
    for (std::uint32_t i : kFields) {
        if (hlib_failed(memory.fields[i]->resetToDefaults(ZORVAN::getMMSFieldDescriptor(i)->name, 0, true, 0))) {
            state.SkipWithError("reset refused");
            return;
        }
    }
    for (auto _ : state) {
        for (std::uint32_t i : kFields) {
            benchmark::DoNotOptimize(
                memory.fields[i]->resetToDefaults(ZORVAN::getMMSFieldDescriptor(i)->name, 0, true, 0));
        }
    }
}
BENCHMARK(BM_ResetToDefinitionDefaults)->Unit(benchmark::kMillisecond);

void BM_PermissionQuestion(benchmark::State& state)
{
    BenchCoreMemory memory;
    MMSFUNC::installUserLevelImplsForQZ();
    const ZORVAN::ZorvanChInfo mix(ZORVAN::ZorvanChInfo::kMix, 3);
    ZORVAN::ZorvanUserLevelFacade facade;
    if (!memory.ok || hlib_failed(ZORVAN::ZorvanUserLevel::initialize()) ||
        !facade.isChannelOperationPermitted(mix, 6) || facade.isChannelOperationPermitted(mix, 1)) {
        state.SkipWithError("user level not initialised or the mix mask not applied");
        (void)ZORVAN::ZorvanUserLevel::finalize();
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(facade.isChannelOperationPermitted(mix, 6));
    }
    (void)ZORVAN::ZorvanUserLevel::finalize();
    MMSFUNC::setUserLevelImplMaker(nullptr);
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);
}
BENCHMARK(BM_PermissionQuestion);

}  // namespace

BENCHMARK_MAIN();
