// Benchmarks of the module thumbnails in the 69 channel bars of a QZ6
// overview: repainting every thumbnail after a scene recall (each EQ
// thumbnail computes its response), the sends-to-AUX thumbnail's parameter
// reads per redraw of its picture, and one meter refresh of all bars (the
// console GUI refreshes meters every 30 ms). Each first checks that the
// timed call works.

#include "bench_overview.h"

#include "SelChModule/Widget_ModuleThumbAUX.h"
#include "SelChModule/Widget_ModuleThumbFader.h"
#include "SelChModule/ZorvanModuleThumbs.h"
#include "SelChModule/ZorvanModuleThumbs2.h"
#include "ZorvanMeterPool.h"

#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace ZORVAN;

constexpr int kThumbBars = 69;

// The QZ6 memory with the broker, the console GUI system with its model, an
// overview-sized screen and every thumbnail class registered.
class ThumbsBench : public OverviewBench {
public:
    ThumbsBench() : OverviewBench(kThumbBars, &registerThumbnails) {}
    ~ThumbsBench() override
    {
        releaseScreen();
        for (int t = 0; t < 26; ++t) {
            (void)registerModuleThumbMaker(static_cast<ModuleType>(t), nullptr);
        }
    }
    static void registerThumbnails()
    {
        registerModuleThumbMakers();
        registerModuleThumbMakers2();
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
            thumbs += addBar(c, x)->thumbs().size();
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
            const std::uint8_t header[8] = {static_cast<std::uint8_t>(gr ? 2 : 0),
                                            static_cast<std::uint8_t>(table[r].id),
                                            0,
                                            0,
                                            0,
                                            0,
                                            static_cast<std::uint8_t>(values.size() >> 8),
                                            static_cast<std::uint8_t>(values.size() & 0xFF)};
            (void)pool.writeMeterBlock(header, values.data(), static_cast<std::uint32_t>(values.size()));
        }
    }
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
