// Benchmark of the DCA member list: one rebuild of the members of all eight
// DCAs from the assign parameters of the QZ6's "Mixing" field. It first
// checks that the rebuild finds the members, then prints the product's time,
// the floor's and their ratio.
#include "faderbank_DCAChList.h"

#include "ZorvanProductInfo.h"

#include "ThreadRepository.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "zv_source_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
    // Floor: the eight member lists built from the same assign flags held in
    // a plain table (one byte per channel and DCA over the channels the
    // rebuild reads).
    using ZORVAN::ZorvanChInfo;
    const std::size_t channels = static_cast<std::size_t>(
        ZorvanChInfo::getInputChannelCount() + ZorvanChInfo::getInputChannel2Count() +
        ZorvanChInfo::getStInChannelCount() / 2 + ZorvanChInfo::getFxRtnChannelCount() / 2);
    std::vector<std::uint8_t> assigned(channels * 8, 0);
    for (std::uint32_t dca = 0; dca < 8; ++dca) {
        list.getMembers(&members, dca);
        for (const ZorvanChInfo& m : members) {
            const auto ch = static_cast<std::size_t>(m.getIndex());
            if (ch < channels) {
                assigned[ch * 8 + dca] = 1;
            }
        }
    }
    std::vector<std::vector<ZorvanChInfo>> plain(8);
    using Clock = std::chrono::steady_clock;
    double floorNs = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto f0 = Clock::now();
        for (int rep = 0; rep < 100; ++rep) {
            for (std::size_t dca = 0; dca < plain.size(); ++dca) {
                plain[dca].clear();
                for (std::size_t ch = 0; ch < channels; ++ch) {
                    if (assigned[ch * 8 + dca] != 0) {
                        plain[dca].emplace_back(ZorvanChInfo::kInput, static_cast<std::int32_t>(ch));
                    }
                }
            }
            benchmark::DoNotOptimize(plain.data());
        }
        floorNs = std::min(floorNs, std::chrono::duration<double, std::nano>(Clock::now() - f0).count() / 100);
    }
    const auto t0 = Clock::now();
    for (auto _ : state) {
        (void)list.setDirty();
        benchmark::DoNotOptimize(list.update());
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ns"] = ns;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = ns / floorNs;
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
}
BENCHMARK(BM_DCAMemberRebuild);

}  // namespace

BENCHMARK_MAIN();
