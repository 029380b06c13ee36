// Benchmarks of the gate and compressor module panels: one step of a
// threshold drag (the threshold written from the handle's position, the
// change delivered, the curve recomputed, the handle placed and the panel
// painted) and the 50 ms meter tick of both panels with the compressor on
// a stereo channel (two level sources). A drag step should stay well under
// one 16 ms frame. Each first checks that the timed call does its work, then
// prints the product's time, the floor's and their ratio.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "SelChModule/Widget_SelChModuleComp.h"
#include "SelChModule/Widget_SelChModuleGate.h"
#include "Widget_AbstractCurve.h"
#include "ZorvanGUISystem.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"
#include "bench_overview.h"

#include "ZorvanChInfo.h"
#include "devctrl_Broker.h"
#include "faderbank_DCAChList.h"
#include "gui_PAButton.h"

#include <QCoreApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>


namespace {

using namespace ZORVAN;

class PanelsBench : public ConsoleGUIBench {
public:
    PanelsBench() : ConsoleGUIBench(800)
    {
        if (!ready) {
            return;
        }
        gate = new Widget_SelChModuleGate(window->rootWidget());
        gate->setGeometry(Widget_SelChModuleAbstract::panelRect(6));
        comp = new Widget_SelChModuleComp(window->rootWidget());
        comp->setGeometry(Widget_SelChModuleAbstract::panelRect(7));
        window->show();
        (void)gui->writeParameter("/Mixing/InputChannel:0/Gate:0/On:0", HVariant(std::int32_t(1)));
        (void)gate->setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0));
        (void)comp->setChInfo(ZorvanChInfo(ZorvanChInfo::kStereo, 0));
        QCoreApplication::processEvents();
        ready = gate->curve() != nullptr && comp->levelSource2() != nullptr;
    }
    ~PanelsBench() override
    {
        delete gate;
        delete comp;
    }
    std::int32_t gateThreshold() { return gui->readParameter("/Mixing/InputChannel:0/Gate:0/Bank:0/Gate:0/Threshold:0").toInt(); }

    Widget_SelChModuleGate* gate = nullptr;
    Widget_SelChModuleComp* comp = nullptr;
};

void BM_GateThresholdDragStep(benchmark::State& state)
{
    PanelsBench bench;
    if (!bench.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    Widget_SelChModuleGate* gate = bench.gate;
    UIWidgets::PAButton* handle = gate->thresholdHandle();
    QPixmap target(gate->size());
    const QPoint left(30, 80);
    const QPoint right(110, 80);
    // One step to the right must move the threshold.
    const std::int32_t before = bench.gateThreshold();
    if (hlib_failed(gate->setThresholdFromPoint(handle, right)) || bench.gateThreshold() == before) {
        state.SkipWithError("the threshold did not move");
        return;
    }
    // Floor: the same threshold values stored straight into the memory, and
    // a plain widget of the panel's size painted into the same picture.
    const std::int32_t moved = bench.gateThreshold();
    const std::unique_ptr<QWidget> plain = plainWidget(bench.window->rootWidget(), gate->size());
    bool floorLeft = true;
    const double floorMs = benchFloorMs(
        [&] {
            (void)bench.gui->writeParameter("/Mixing/InputChannel:0/Gate:0/Bank:0/Gate:0/Threshold:0",
                                            HVariant(floorLeft ? before : moved));
            plain->render(&target);
            floorLeft = !floorLeft;
        },
        50);
    bool toLeft = true;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        (void)gate->setThresholdFromPoint(handle, toLeft ? left : right);
        (void)bench.gui->onMemoryChangedEvent();
        (void)gate->updateCurve();
        (void)gate->placeThresholdHandle(handle);
        gate->render(&target);
        toLeft = !toLeft;
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_GateThresholdDragStep)->Unit(benchmark::kMicrosecond);

void BM_GateCompMeterTick(benchmark::State& state)
{
    PanelsBench bench;
    if (!bench.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    Widget_Meter::ZorvanMeterAccessor* source = bench.comp->levelSource();
    if (hlib_failed(pool.setLevelValue(source->bank, source->element, 126 - 10, false)) ||
        hlib_failed(bench.comp->updateMeters()) || bench.comp->curve()->level() != -10) {
        state.SkipWithError("the level mark did not follow the meter");
        return;
    }
    QPixmap target(bench.comp->size());
    // Floor: the same level stored, and a plain widget of the compressor
    // panel's size painted over the same meter region.
    const std::unique_ptr<QWidget> plain = plainWidget(bench.window->rootWidget(), bench.comp->size());
    const QRegion meter(bench.comp->meterRect());
    std::uint8_t floorLevel = 60;
    const double floorMs = benchFloorMs(
        [&] {
            (void)pool.setLevelValue(source->bank, source->element, floorLevel, false);
            plain->render(&target, QPoint(), meter);
            floorLevel = static_cast<std::uint8_t>(60 + (floorLevel + 7) % 60);
        },
        200);
    std::uint8_t level = 60;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        (void)pool.setLevelValue(source->bank, source->element, level, false);
        (void)bench.gate->updateMeters();
        (void)bench.comp->updateMeters();
        bench.comp->render(&target, QPoint(), QRegion(bench.comp->meterRect()));
        level = static_cast<std::uint8_t>(60 + (level + 7) % 60);
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_GateCompMeterTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
