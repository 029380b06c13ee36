// Benchmarks of the service-mode screens over the QZ6 memory, each against
// writing the same values through addresses resolved once; each first checks
// that the call it times writes what it must, then prints the product's
// time, the floor's and their ratio:
// - the diagnostic screen's Main page DEFAULT after TOTAL (every category
//   toggle and every command Target of the Total group written, each
//   address resolved as it is written);
// - the maintenance screen's confirmed channel-colour "Reset All" (every
//   light of every strip back to its default, then one backup request).

#include "bench_main_layers.h"

#include "Diag/DiagTestTables.h"
#include "Diag/View_Diag.h"
#include "Diag/View_Maintenance.h"
#include "Diag/Widget_Calibration.h"
#include "Diag/tests/diag_stand_in_thread.h"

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
    // Built from the same tables that describe the screen, so the check and the floor follow a
    // change in them. Toggles come first, then command targets.
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (std::uint32_t c = 0; c < kDiagCategoryCount; ++c) {
        const DiagGroupEntry* e = diagGroupCategory(0, c);
        // Categories from 15 up get no toggle entry, and only the low byte of enabled counts:
        // 0x100 is treated as off. Category 3 with a defaultSelection of 1 yields
        // "/Diagnostics/Control:0/TargetCategory:3" with the value 1.
        if (c < 15 && e != nullptr && (e->enabled & 0xFFu) != 0) {
            out.emplace_back("/Diagnostics/Control:0/TargetCategory:" + std::to_string(c), e->defaultSelection);
        }
    }
    for (std::uint32_t c = 0; c < kDiagCategoryCount; ++c) {
        const DiagCommandTarget* t = diagCommandTargets(c, 0);
        // t is indexed only within the category's command count, so a category without commands
        // never touches the pointer.
        for (std::uint32_t k = 0; k < diagCategoryCommandCount(c); ++k) {
            if (t[k].offered != 0) {
                // The value is 1 only for a defaultTarget of exactly 2 and 0 for anything else.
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
    // A missing view, a missing widget and a widget of another type all end as a null pointer, so
    // the one test below covers them.
    auto* total = view != nullptr ? qobject_cast<UIWidgets::PAButton*>(view->widgetOf(1, 1)) : nullptr;
    auto* def = view != nullptr ? qobject_cast<UIWidgets::PAButton*>(view->widgetOf(2, 5)) : nullptr;
    if (total == nullptr || def == nullptr) {
        state.SkipWithError("the screen has no TOTAL or DEFAULT button");
        return;
    }
    // TOTAL comes before DEFAULT because it selects the group that DEFAULT then writes, and the
    // expected list is made for that group, number 0.
    view->pressBaseStartButton(total);
    // Each address is first given a value other than its default: 1 becomes 0, and anything else
    // becomes 1. A DEFAULT that skipped an address would then fail the comparison.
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
    // Each pointer obtained here has to be released by this function, on the early return as well
    // as at the end. The order matches writes, so index i means the same address in both.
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
    // The floor writes the same values through addresses that are already resolved, so the ratio
    // shows what resolving them and going through the button add.
    const double floorMs = benchFloorMs(
        [&] {
            for (std::size_t i = 0; i < resolved.size(); ++i) {
                (void)resolved[i]->setValue(HVariant(writes[i].second), 0);
            }
        },
        50);
    const auto t0 = BenchClock::now();
    // The memory already holds the defaults here, so every press rewrites equal values. The floor
    // does the same, which keeps the two comparable.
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

void BM_ChannelColourResetAllRestoresEveryLight(benchmark::State& state)
{
    using Colours = Widget_ChColorCalibration;
    MainLayersBench<> bench;
    bench.add<View_Maintenance>("LayerConfirmation", "View_Maintenance");
    bench.show();
    // Started under the name "DeviceControl" before any reset, so that the backup request has a
    // receiver.
    DiagTest::StandInThread deviceControl;  // takes the backup requests
    if (!bench.ready() || !deviceControl.run("DeviceControl")) {
        state.SkipWithError("no memory or no stand-in device control");
        return;
    }
    // Written before the view is opened, so that it comes up on the channel-colour page.
    bench.write(View_Maintenance::kPageAddress, View_Maintenance::kChColorCalibration);
    if (hlib_failed(bench.open("View_Maintenance"))) {
        state.SkipWithError("the maintenance screen does not open");
        return;
    }
    auto* view = bench.view<View_Maintenance>("View_Maintenance");
    auto* colours = view != nullptr ? dynamic_cast<Colours*>(view->pageWidget(View_Maintenance::kChColorCalibration))
                                    : nullptr;
    if (colours == nullptr) {
        state.SkipWithError("the screen has no channel-colour page");
        return;
    }
    // Every light resolved once, with its default, for the check and the
    // floor.
    ModelFramework::IModelDataCollection* model = bench.gui->modelCollection();
    // lights and defaults grow together, so one index serves both. The pointers must go through
    // releaseAll on every way out from here.
    std::vector<ModelFramework::IModelData*> lights;
    std::vector<HVariant> defaults;
    // Captures by reference, so it releases whatever has been collected when it is called,
    // including a partly filled list.
    const auto releaseAll = [&] {
        for (ModelFramework::IModelData* d : lights) {
            (void)d->release();
        }
    };
    for (std::uint32_t strip = 0; strip < Colours::kStripCount; ++strip) {
        for (std::uint32_t c = 0; c < Colours::kColourCount; ++c) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                // Kept in a named variable because constData() points into it while the path is
                // resolved.
                const QByteArray a = Colours::lightAddress(strip, c, k).toLatin1();
                ModelFramework::IModelData* data = nullptr;
                if (model == nullptr ||
                    hlib_failed(model->getModelDataByPath(&data, a.constData(), static_cast<unsigned>(a.size()))) ||
                    data == nullptr) {
                    state.SkipWithError(("cannot resolve " + a.toStdString()).c_str());
                    releaseAll();
                    return;
                }
                lights.push_back(data);
                // The expected value comes from the model itself, so the check needs no table of
                // colours.
                defaults.push_back(data->getDefault());
            }
        }
    }
    for (ModelFramework::IModelData* d : lights) {
        (void)d->setValue(HVariant(std::int32_t(3)), 0);
    }
    // Called directly, so the confirmation step in front of it is neither needed nor timed.
    if (hlib_failed(colours->resetAllLights())) {
        state.SkipWithError("Reset All failed");
        releaseAll();
        return;
    }
    for (std::size_t i = 0; i < lights.size(); ++i) {
        if (lights[i]->getValue().toInt() != defaults[i].toInt()) {
            state.SkipWithError("Reset All left a light off its default");
            releaseAll();
            return;
        }
    }
    // Covers only the light writes. The timed call also sends its backup request, so that cost
    // shows up in the ratio.
    const double floorMs = benchFloorMs(
        [&] {
            for (std::size_t i = 0; i < lights.size(); ++i) {
                (void)lights[i]->setValue(defaults[i], 0);
            }
        },
        50);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        (void)colours->resetAllLights();
    }
    benchReport(state, t0, floorMs);
    state.counters["writes"] = static_cast<double>(lights.size());
    // Comes after the last use of the resolved lights, since the floor wrote through these same
    // pointers.
    releaseAll();
}
BENCHMARK(BM_ChannelColourResetAllRestoresEveryLight)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
