// Benchmark of the DCA member list: one rebuild of the members of all eight
// DCAs from the assign parameters of the QZ6's "Mixing" field.
#include "faderbank_DCAChList.h"

#include "ZorvanProductInfo.h"

#include "ThreadRepository.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "zv_source_dir.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void BM_DCAMemberRebuild(benchmark::State& state)
{
    TMS::TMSInitializer os;
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    const std::string dir = zvDescriptorDir("QZ6");
    auto mixing = std::make_unique<MMS::Field>(nullptr, nullptr);  // no lock: the rebuild alone
    bool ok = os.result() == 0 &&
              !hlib_failed(MMS::loadDefinitionFile(mixing.get(), "Mixing", 7, "Mixing", 7, dir.c_str(),
                                                   static_cast<std::uint32_t>(dir.size() + 1), "mms_Mixing.xml", 15,
                                                   MMS::LOAD_START));
    MMS::Field* table[18] = {mixing.get()};
    MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    // Every fourth input channel on every DCA.
    for (std::uint32_t ch = 0; ok && ch < 40; ch += 4) {
        for (std::uint32_t dca = 0; dca < 8; ++dca) {
            const std::uint32_t idx[5] = {ch, dca, 0, 0, 0};
            const char* path = "InputChannel/DCAGroup/Assign";
            ok = !hlib_failed(mixing->setValueByPath(HVariant(std::uint32_t{1}), "Mixing", path,
                                                     static_cast<std::uint32_t>(std::strlen(path)), idx, 5, 1, false,
                                                     0, 0, nullptr));
        }
    }
    FaderBank::DCAChList& list = FaderBank::DCAChList::getInstance();
    std::vector<ZORVAN::ZorvanChInfo> members;
    if (ok) {
        (void)list.setDirty();
        (void)list.update();
        list.getMembers(&members, 7);
    }
    if (!ok || members.size() != 10) {
        state.SkipWithError("the DCA members were not rebuilt from the memory");
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        return;
    }
    for (auto _ : state) {
        (void)list.setDirty();
        benchmark::DoNotOptimize(list.update());
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
}
BENCHMARK(BM_DCAMemberRebuild);

}  // namespace

BENCHMARK_MAIN();
