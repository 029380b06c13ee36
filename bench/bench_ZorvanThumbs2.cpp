// Benchmarks of the module thumbnails in the 69 channel bars of a QZ6
// overview: repainting every thumbnail after a scene recall (each EQ
// thumbnail computes its response), the sends-to-AUX thumbnail's parameter
// reads per redraw of its picture, and one meter refresh of all bars (the
// console GUI refreshes meters every 30 ms). Each first checks that the
// timed call works.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "SelChModule/Widget_ModuleThumbAUX.h"
#include "SelChModule/Widget_ModuleThumbFader.h"
#include "SelChModule/ZorvanModuleThumbs.h"
#include "SelChModule/ZorvanModuleThumbs2.h"
#include "Widget_ChBar.h"
#include "ZorvanGUISystem.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"
#include "bench_broker_memory.h"

#include "ZorvanChInfo.h"
#include "faderbank_DCAChList.h"

#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace ZORVAN;

constexpr int kThumbBars = 69;

// The QZ6 memory with the broker, the console GUI system with its model, an
// overview-sized screen and every thumbnail class registered.
class ThumbsBench {
public:
    ThumbsBench() : m_appReady(&GuiTest::app() != nullptr)
    {
        result |= m_memory.result;
        if (hlib_failed(result)) {
            return;
        }
        (void)registerResources();
        registerModuleThumbMakers();
        registerModuleThumbMakers2();
        gui = std::make_unique<ZorvanGUISystem>();
        if (hlib_failed(gui->attachModel(nullptr, nullptr)) || hlib_failed(gui->onMMSStateChanged(1))) {
            return;
        }
        window = std::make_unique<UIWidgets::Window>(kThumbBars * 98, 480, gui.get());
        window->show();
        ready = gui->core(0) != nullptr;
    }
    ~ThumbsBench()
    {
        bars.clear();
        window.reset();
        gui.reset();
        for (int t = 0; t < 26; ++t) {
            (void)registerModuleThumbMaker(static_cast<ModuleType>(t), nullptr);
        }
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        DeviceControl::Broker::getInstance().reset();
    }
    // The overview's bars side by side, from input 1; answers the number of
    // thumbnails made.
    int buildBars()
    {
        bars.clear();
        int thumbs = 0;
        int x = 0;
        ZorvanChInfo c(ZorvanChInfo::kInput, 0);
        for (int i = 0; i < kThumbBars && c.isValid(); ++i) {
            auto bar = std::make_unique<Widget_ChBar>(window->rootWidget(), c, 2);
            bar->setFactor(static_cast<std::uint8_t>('a' + (i % 48)));
            (void)bar->placeFaderThumb();
            bar->move(x, 0);
            bar->show();
            x += bar->width() + 1;
            thumbs += bar->thumbs().size();
            bars.push_back(std::move(bar));
            (void)c.moveNext();
        }
        return thumbs;
    }
    // Every level bank filled as by one block of the console's meter data.
    static void feedMeters(std::uint8_t phase)
    {
        ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
        std::uint32_t rows = 0;
        const ZorvanMeterPool::BankRow* table = ZorvanMeterPool::bankTable(&rows);
        std::vector<std::uint8_t> values;
        for (std::uint32_t r = 0; r < rows; ++r) {
            const bool gr = pool.isKind3Block(table[r].id);
            if (!gr && !pool.isLevelBlock(table[r].id)) {
                continue;
            }
            values.assign(table[r].channels, 0);
            for (std::uint32_t i = 0; i < values.size(); ++i) {
                values[i] = static_cast<std::uint8_t>(70 + (i * 13 + phase) % 57);
            }
            const std::uint8_t header[8] = {static_cast<std::uint8_t>(gr ? 2 : 0), static_cast<std::uint8_t>(table[r].id),
                                            0, 0, 0, 0, static_cast<std::uint8_t>(values.size() >> 8),
                                            static_cast<std::uint8_t>(values.size() & 0xFF)};
            (void)pool.writeMeterBlock(header, values.data(), static_cast<std::uint32_t>(values.size()));
        }
    }

    HResult result = 0;
    bool ready = false;
    std::unique_ptr<ZorvanGUISystem> gui;
    std::unique_ptr<UIWidgets::Window> window;
    std::vector<std::unique_ptr<Widget_ChBar>> bars;

private:
    bool m_appReady;
    BrokerQZ6Memory m_memory;
};

// After a recall every bar re-reads its thumbnails and redraws them: the
// cached pictures are drawn again (the EQ thumbnails compute their curves).
void BM_RepaintAllThumbnailsAfterRecall(benchmark::State& state)
{
    ThumbsBench b;
    if (!b.ready) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    const int thumbs = b.buildBars();
    if (static_cast<int>(b.bars.size()) != kThumbBars || thumbs < kThumbBars * 3) {
        state.SkipWithError("the overview's thumbnails were not made");
        return;
    }
    QPixmap target(98, Widget_ChBar::kHeight);
    auto recallAndPaint = [&]() {
        for (const auto& bar : b.bars) {
            (void)bar->refreshModuleThumbs();
            bar->render(&target);
        }
    };
    recallAndPaint();
    for (auto _ : state) {
        recallAndPaint();
    }
    state.counters["bars"] = kThumbBars;
    state.counters["thumbnails"] = thumbs;
}
BENCHMARK(BM_RepaintAllThumbnailsAfterRecall)->Unit(benchmark::kMillisecond);

// One redraw of the sends-to-AUX picture: how many parameter reads it takes
// and how long.
void BM_AuxReadsPerRepaint(benchmark::State& state)
{
    ThumbsBench b;
    if (!b.ready) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    Widget_ModuleThumbAUX aux(b.window->rootWidget());
    if (aux.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0)) != 0 || !aux.entriesBound()) {
        state.SkipWithError("entries not bound");
        return;
    }
    QPixmap target(aux.size());
    aux.clearReadCount();
    (void)aux.invalidateBackground();
    aux.render(&target);
    const std::uint64_t reads = aux.readCount();
    if (reads == 0) {
        state.SkipWithError("the picture read nothing");
        return;
    }
    for (auto _ : state) {
        (void)aux.invalidateBackground();
        aux.render(&target);
    }
    state.counters["reads_per_repaint"] = static_cast<double>(reads);
    state.counters["send_bars"] = static_cast<double>(aux.sendBars().size());
}
BENCHMARK(BM_AuxReadsPerRepaint)->Unit(benchmark::kMicrosecond);

// One meter tick over every bar: the meter regions are invalidated and the
// event loop repaints only them. The tick comes every 30 ms.
void BM_MeterRefreshAllBars(benchmark::State& state)
{
    ThumbsBench b;
    if (!b.ready) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    if (b.buildBars() <= 0) {
        state.SkipWithError("no thumbnails");
        return;
    }
    QCoreApplication::processEvents();
    ThumbsBench::feedMeters(0);
    int metered = 0;
    for (const auto& bar : b.bars) {
        auto* fader = qobject_cast<Widget_ModuleThumbFader*>(bar->thumbOfModule(kModuleFader));
        metered += fader != nullptr && !fader->meterRegion().isEmpty() ? 1 : 0;
    }
    if (metered == 0) {
        state.SkipWithError("no fader meters bound");
        return;
    }
    std::uint8_t phase = 0;
    for (auto _ : state) {
        ThumbsBench::feedMeters(phase++);
        for (const auto& bar : b.bars) {
            (void)bar->updateThumbMeters();
        }
        QCoreApplication::processEvents();
    }
    state.counters["metered_faders"] = metered;
}
BENCHMARK(BM_MeterRefreshAllBars)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
