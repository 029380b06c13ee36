// Benchmark of the diagnostic screen over the QZ6 memory: the Main page's
// DEFAULT after TOTAL (every category toggle and every command Target of
// the Total group written, each address resolved as it is written), against
// writing the same values through addresses resolved once. It first checks
// that DEFAULT writes what the group gives, then prints the product's time,
// the floor's and their ratio.

#include "bench_main_layers.h"

#include "Diag/DiagTestTables.h"
#include "Diag/View_Diag.h"

#include "gui_PAButton.h"
#include "IModelData.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ZORVAN;

// The addresses DEFAULT writes for group 0 and the values it writes there.
std::vector<std::pair<std::string, std::uint32_t>> defaultWrites()
{
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (std::uint32_t c = 0; c < kDiagCategoryCount; ++c) {
        const DiagGroupEntry* e = diagGroupCategory(0, c);
        if (c < 15 && e != nullptr && (e->enabled & 0xFFu) != 0) {
            out.emplace_back("/Diagnostics/Control:0/TargetCategory:" + std::to_string(c), e->defaultSelection);
        }
    }
    for (std::uint32_t c = 0; c < kDiagCategoryCount; ++c) {
        const DiagCommandTarget* t = diagCommandTargets(c, 0);
        for (std::uint32_t k = 0; k < diagCategoryCommandCount(c); ++k) {
            if (t[k].offered != 0) {
                out.emplace_back("/Diagnostics/Command:" + std::to_string(diagCommandId(c, k)) + "/Target:0",
                                 t[k].defaultTarget == 2 ? 1u : 0u);
            }
        }
    }
    return out;
}

void BM_MainPageDefaultWritesTheGroupsTargets(benchmark::State& state)
{
    MainLayersBench<> bench;
    bench.add<View_Diag>("LayerConfirmation", "View_Diag");
    bench.show();
    if (!bench.ready() || hlib_failed(bench.open("View_Diag"))) {
        state.SkipWithError("the diagnostic screen does not open");
        return;
    }
    auto* view = bench.view<View_Diag>("View_Diag");
    auto* total = view != nullptr ? qobject_cast<UIWidgets::PAButton*>(view->widgetOf(1, 1)) : nullptr;
    auto* def = view != nullptr ? qobject_cast<UIWidgets::PAButton*>(view->widgetOf(2, 5)) : nullptr;
    if (total == nullptr || def == nullptr) {
        state.SkipWithError("the screen has no TOTAL or DEFAULT button");
        return;
    }
    view->pressBaseStartButton(total);
    const std::vector<std::pair<std::string, std::uint32_t>> writes = defaultWrites();
    // Everything off, then DEFAULT must restore each value.
    for (const auto& w : writes) {
        (void)bench.gui->writeParameter(w.first.c_str(), HVariant(std::uint32_t(w.second == 1 ? 0 : 1)));
    }
    view->pressBaseMainButton(def);
    for (const auto& w : writes) {
        if (static_cast<std::uint32_t>(bench.gui->readParameter(w.first.c_str()).toInt()) != w.second) {
            state.SkipWithError(("DEFAULT left " + w.first + " wrong").c_str());
            return;
        }
    }
    ModelFramework::IModelDataCollection* model = bench.gui->modelCollection();
    std::vector<ModelFramework::IModelData*> resolved;
    for (const auto& w : writes) {
        ModelFramework::IModelData* data = nullptr;
        if (model == nullptr ||
            hlib_failed(model->getModelDataByPath(&data, w.first.c_str(), static_cast<unsigned>(w.first.size()))) ||
            data == nullptr) {
            state.SkipWithError(("cannot resolve " + w.first).c_str());
            for (ModelFramework::IModelData* d : resolved) {
                (void)d->release();
            }
            return;
        }
        resolved.push_back(data);
    }
    const double floorMs = benchFloorMs(
        [&] {
            for (std::size_t i = 0; i < resolved.size(); ++i) {
                (void)resolved[i]->setValue(HVariant(writes[i].second), 0);
            }
        },
        50);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        view->pressBaseMainButton(def);
    }
    benchReport(state, t0, floorMs);
    state.counters["writes"] = static_cast<double>(writes.size());
    for (ModelFramework::IModelData* d : resolved) {
        (void)d->release();
    }
}
BENCHMARK(BM_MainPageDefaultWritesTheGroupsTargets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
