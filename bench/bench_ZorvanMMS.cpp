// Benchmarks of the parameter links: a fader write on a paired input channel
// (the stereo link repeats it on the partner inside the write) against the
// same write on an unpaired channel, on the QZ6's real "Mixing" definition.
// The fields use no lock here, so the figures show the link pass alone.
#include "ZorvanMMSLinkPlugin.h"
#include "ZorvanProductInfo.h"

#include "mmsf_FieldCollection.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_source_dir.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Mixing, Processing, Setup, Security, Volatile and SceneInfo of the QZ6,
// linked as the device-control thread links them.
class BenchLinkedMemory {
public:
    BenchLinkedMemory()
    {
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        const std::string dir = zvDescriptorDir("QZ6");
        MMSFUNC::FieldCollectionForQZ list;
        MMS::Field* table[18] = {};
        for (std::uint32_t index : {0u, 1u, 3u, 5u, 6u, 12u}) {
            const char* name = list.getFieldInfo(index)->name;
            const std::string file = std::string("mms_") + name + ".xml";
            fields[index] = std::make_unique<MMS::Field>(nullptr, nullptr);
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            ok = ok && !hlib_failed(MMS::loadDefinitionFile(fields[index].get(), name, n, name, n, dir.c_str(),
                                                            static_cast<std::uint32_t>(dir.size() + 1), file.c_str(),
                                                            static_cast<std::uint32_t>(file.size() + 1),
                                                            MMS::LOAD_FINISH));
            ok = ok && !hlib_failed(manager.attachToField(fields[index].get(), index));
            ok = ok && !hlib_failed(fields[index]->start(true));
            table[index] = fields[index].get();
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
        ok = ok && !hlib_failed(manager.build(&list));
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

    bool ok = true;
    ZORVAN::ZorvanMMSLinkPluginManager manager;  // outlives the fields
    std::unique_ptr<MMS::Field> fields[18];
};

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
    std::int32_t level = -1000;
    for (auto _ : state) {
        level = level == -1000 ? -1100 : -1000;  // always a change, so the link pass runs
        benchmark::DoNotOptimize(mem.write("InputChannel/Fader/Level", level, 10));
    }
}

void BM_FaderWritePaired(benchmark::State& state)
{
    benchFaderWrite(state, true);
}
BENCHMARK(BM_FaderWritePaired);

void BM_FaderWriteUnpaired(benchmark::State& state)
{
    benchFaderWrite(state, false);
}
BENCHMARK(BM_FaderWriteUnpaired);

}  // namespace

BENCHMARK_MAIN();
