// Benchmarks of the effect editor page: building the page of each of the
// twenty effect types on the effect memory, with the effect-parameter model
// of its plug-in installed by a host view (the selected-channel effect view
// builds a new page whenever the effect type changes). Each first checks
// that the page it times binds its controls, and prints product_ns, floor_ns
// and ratio (product / floor); the floor is building and deleting the same
// number of plain QWidgets under one parent as the page has widgets.

#include "../lib/ZorvanGUI/FX/tests/fx_test_support.h"

#include "Widget_Slider.h"
#include "ZorvanResources.h"

#include "gui_PAScrollArea.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace ZORVAN;

// Builds the page in the host: the parameter bindings of every control and
// the page tabs, as the host does on a type change (the model stays).
void BM_BuildEffectPage(benchmark::State& state)
{
    (void)GuiTest::app();
    (void)registerResources();
    const int type = static_cast<int>(state.range(0));
    FxTest::Host host;
    if (hlib_failed(host.memory.loadResult) || hlib_failed(host.build(type))) {
        state.SkipWithError("effect memory or model not ready");
        return;
    }
    const QList<Widget_Slider*> sliders = host.page->contentArea() != nullptr
                                              ? host.page->contentArea()->content()->findChildren<Widget_Slider*>()
                                              : QList<Widget_Slider*>();
    if (sliders.isEmpty()) {
        state.SkipWithError("the page has no controls");
        return;
    }
    for (Widget_Slider* s : sliders) {
        if (s->modelData(0) == nullptr) {
            state.SkipWithError("a control of the page is not bound");
            return;
        }
    }
    const auto widgets = static_cast<int>(host.page->findChildren<QWidget*>().size()) + 1;
    host.page.reset();
    // The floor: as many plain QWidgets built under one parent and deleted
    // with it (ns per page, the fastest of five rounds).
    double floor = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto f0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i) {
            auto parent = std::make_unique<QWidget>(&host.view);
            for (int w = 1; w < widgets; ++w) {
                benchmark::DoNotOptimize(new QWidget(parent.get()));
            }
        }
        floor = std::min(floor, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - f0).count() /
                                    20);
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto page = std::make_unique<Widget_Fx>(&host.view, type, 100, 10, 528, 420, EffectType::kRackFx1, 0u,
                                                ZorvanChInfo());
        benchmark::DoNotOptimize(page->pageCount());
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["widgets"] = widgets;
    state.counters["product_ns"] = ns;
    state.counters["floor_ns"] = floor;
    state.counters["ratio"] = ns / floor;
    state.SetLabel(EffectType::pluginName(static_cast<unsigned>(type)).toStdString());
}
BENCHMARK(BM_BuildEffectPage)->DenseRange(0, 19)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
