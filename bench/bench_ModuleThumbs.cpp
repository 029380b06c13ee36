// Benchmarks of the module thumbnails in the 69 channel bars of a QZ6
// overview, every thumbnail class registered: repainting every thumbnail
// after a scene recall (each EQ thumbnail computes its response), alone and
// with its bar; one EQ response computation alone; the sends-to-AUX
// thumbnail's parameter reads per redraw of its picture; and the meter
// refresh of all bars on the 30 ms meter tick, alone and with meter data as
// the console sends it. Each first checks that the timed call does its work,
// then prints the product's time, the floor's and their ratio.
#include "bench_overview.h"

#include "SelChModule/Widget_ModuleThumbAUX.h"
#include "SelChModule/Widget_ModuleThumbEQ.h"
#include "SelChModule/Widget_ModuleThumbFader.h"
#include "SelChModule/Widget_ModuleThumbInput.h"
#include "SelChModule/ZorvanModuleThumbs.h"
#include "SelChModule/ZorvanPEQResponse.h"
#include "ZorvanMeterPool.h"

#include <QCoreApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace ZORVAN;

constexpr int kBars = 69;

// The overview's bars side by side, from input 1, made at once.
class ThumbBarsBench : public OverviewBench {
public:
    ThumbBarsBench() : OverviewBench(kBars)
    {
        if (!ready) {
            return;
        }
        ZorvanChInfo c(ZorvanChInfo::kInput, 0);
        int x = 0;
        for (int i = 0; i < kBars && c.isValid(); ++i) {
            (void)addBar(c, x);
            (void)c.moveNext();
        }
        QCoreApplication::processEvents();
        ready = bars.size() == static_cast<std::size_t>(kBars);
    }
    std::vector<Widget_ModuleThumbEQ*> eqThumbs() const
    {
        std::vector<Widget_ModuleThumbEQ*> out;
        for (const auto& b : bars) {
            if (auto* eq = qobject_cast<Widget_ModuleThumbEQ*>(b->thumbOfModule(kModuleEQ))) {
                out.push_back(eq);
            }
        }
        return out;
    }
    // What the overview does after a recall: every thumbnail re-reads and
    // drops its picture; then every thumbnail is painted once.
    int recallAndRepaint(QPixmap& target)
    {
        int painted = 0;
        for (const auto& b : bars) {
            (void)b->refreshModuleThumbs();
            for (Widget_AbstractModuleThumb* t : b->thumbs()) {
                if (t->width() > 0 && t->height() > 0) {
                    t->render(&target);
                    ++painted;
                }
            }
        }
        return painted;
    }
};

void BM_RepaintOverviewThumbsAfterRecall(benchmark::State& state)
{
    ThumbBarsBench b;
    if (!b.ready) {
        state.SkipWithError("overview not built");
        return;
    }
    // A recall changes the EQs of every input.
    for (int ch = 0; ch < 32; ++ch) {
        const QString base = QStringLiteral("/Mixing/InputChannel:%1/PEQ:0").arg(ch);
        (void)b.gui->writeParameter((base + QStringLiteral("/On:0")).toLatin1().constData(), HVariant(std::int32_t(1)));
        (void)b.gui->writeParameter((base + QStringLiteral("/Bank:0/Band:0/Gain:0")).toLatin1().constData(),
                                    HVariant(std::int32_t(-600 + 40 * ch)));
    }
    (void)b.gui->onMemoryChangedEvent();
    const std::vector<Widget_ModuleThumbEQ*> eqs = b.eqThumbs();
    QPixmap target(97, 420);
    std::vector<std::uint32_t> before;
    for (Widget_ModuleThumbEQ* eq : eqs) {
        before.push_back(eq->computeCount());
    }
    const int painted = b.recallAndRepaint(target);
    bool allComputed = !eqs.empty();
    for (std::size_t i = 0; i < eqs.size(); ++i) {
        allComputed = allComputed && eqs[i]->computeCount() > before[i];
    }
    if (painted == 0 || !allComputed) {
        state.SkipWithError("the EQ thumbnails did not recompute their responses");
        return;
    }
    // Floor: as many plain widgets of the thumbnails' sizes painted into the
    // same picture.
    std::vector<std::unique_ptr<QWidget>> plain;
    for (const auto& bar : b.bars) {
        for (Widget_AbstractModuleThumb* t : bar->thumbs()) {
            if (t->width() > 0 && t->height() > 0) {
                plain.push_back(plainWidget(b.window->rootWidget(), t->size()));
            }
        }
    }
    const double floorMs = benchFloorMs(
        [&] {
            for (const auto& w : plain) {
                w->render(&target);
            }
        },
        3);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.recallAndRepaint(target));
    }
    benchReport(state, t0, floorMs);
    state.counters["thumbnails"] = painted;
    state.counters["eq"] = static_cast<double>(eqs.size());
}
BENCHMARK(BM_RepaintOverviewThumbsAfterRecall)->Unit(benchmark::kMillisecond);

// One channel's PEQ response: block to records, coefficients and both sets.
void BM_PEQResponseOfOneChannel(benchmark::State& state)
{
    ZorvanPEQCurve curve(48000, 4);
    PEQRawParameters raw;
    raw.setWord(PEQRawParameters::kOn, 1);
    raw.setWord(PEQRawParameters::kHpfOn, 1);
    raw.setWord(PEQRawParameters::kHpfSlope, 12);
    raw.setWord(PEQRawParameters::kHpfFrequency, 1000);
    raw.setWord(PEQRawParameters::kHpfFrequencyScaling, 10);
    for (int k = 0; k < 4; ++k) {
        raw.setBand(k, 0, 0, 1000 * (k + 1) * (k + 1), 300 * (k - 2), 1400, 10, 100, 1000);
    }
    PEQResponseSet filters(2);
    PEQResponseSet bands(4);
    if (hlib_failed(filters.setPointCount(81, 48000)) || hlib_failed(bands.setPointCount(81, 48000)) ||
        hlib_failed(computePEQResponses(curve, 3, raw, filters, bands)) || bands.total()[40] == 0.0) {
        state.SkipWithError("no response computed");
        return;
    }
    // Floor: the six sections' responses at the same 81 points as plain
    // biquad arithmetic.
    PlainBiquadResponses plainEQ(81);
    const double floorMs = benchFloorMs(
        [&] {
            plainEQ.run(6);
        },
        200);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(computePEQResponses(curve, 3, raw, filters, bands));
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_PEQResponseOfOneChannel)->Unit(benchmark::kMicrosecond);

// The 30 ms meter tick over all bars: each thumbnail with meters asks for
// its meter region alone, and the pending paints run.
void BM_MeterRegionRefreshAllBars(benchmark::State& state)
{
    ThumbBarsBench b;
    if (!b.ready) {
        state.SkipWithError("overview not built");
        return;
    }
    auto* in = qobject_cast<Widget_ModuleThumbInput*>(b.bars.front()->thumbOfModule(kModuleInput));
    if (in == nullptr || in->meter() == nullptr) {
        state.SkipWithError("no input meter");
        return;
    }
    auto tick = [&] {
        for (const auto& bar : b.bars) {
            (void)bar->updateThumbMeters();
        }
        QCoreApplication::processEvents();
    };
    const std::uint32_t before = in->meter()->paintCount();
    tick();
    if (in->meter()->paintCount() == before || in->isBackgroundDirty()) {
        state.SkipWithError("the meter tick did not repaint the meter alone");
        return;
    }
    // Floor: a plain widget of each input thumbnail's size painted over the
    // same meter region.
    std::vector<std::pair<std::unique_ptr<QWidget>, QRegion>> plain;
    for (const auto& bar : b.bars) {
        if (auto* t = qobject_cast<Widget_ModuleThumbInput*>(bar->thumbOfModule(kModuleInput))) {
            plain.emplace_back(plainWidget(b.window->rootWidget(), t->size()), t->meterRegion());
        }
    }
    QPixmap target(97, 420);
    const double floorMs = benchFloorMs(
        [&] {
            for (const auto& w : plain) {
                w.first->render(&target, QPoint(), w.second);
            }
        },
        20);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        tick();
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_MeterRegionRefreshAllBars)->Unit(benchmark::kMicrosecond);

// The overview's bars made by each benchmark, and meter data fed as the
// console sends it. The thumbnail classes are unregistered at the end.
class ThumbMetersBench : public OverviewBench {
public:
    ThumbMetersBench() : OverviewBench(kBars) {}
    ~ThumbMetersBench() override
    {
        releaseScreen();
        for (int t = 0; t < 26; ++t) {
            (void)registerModuleThumbMaker(static_cast<ModuleType>(t), nullptr);
        }
    }
    // The overview's bars side by side, from input 1; answers the number of
    // thumbnails made.
    int buildBars()
    {
        bars.clear();
        int thumbs = 0;
        int x = 0;
        ZorvanChInfo c(ZorvanChInfo::kInput, 0);
        for (int i = 0; i < kBars && c.isValid(); ++i) {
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
    ThumbMetersBench b;
    if (!b.ready) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    const int thumbs = b.buildBars();
    if (static_cast<int>(b.bars.size()) != kBars || thumbs < kBars * 3) {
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
    // Floor: as many plain widgets of the bars' sizes painted into the same
    // picture.
    std::vector<std::unique_ptr<QWidget>> plain;
    for (const auto& bar : b.bars) {
        plain.push_back(plainWidget(b.window->rootWidget(), bar->size()));
    }
    const double floorMs = benchFloorMs(
        [&] {
            for (const auto& w : plain) {
                w->render(&target);
            }
        },
        3);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        recallAndPaint();
    }
    benchReport(state, t0, floorMs);
    state.counters["bars"] = kBars;
    state.counters["thumbnails"] = thumbs;
}
BENCHMARK(BM_RepaintAllThumbnailsAfterRecall)->Unit(benchmark::kMillisecond);

// One redraw of the sends-to-AUX picture: how many parameter reads it takes
// and how long.
void BM_AuxReadsPerRepaint(benchmark::State& state)
{
    ThumbMetersBench b;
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
    // Floor: as many plain std::map lookups as the picture's parameter reads,
    // and a plain widget of the thumbnail's size painted.
    std::map<int, int> values;
    for (int i = 0; i < 256; ++i) {
        values[i * 3] = i;
    }
    const std::unique_ptr<QWidget> plain = plainWidget(b.window->rootWidget(), aux.size());
    const double floorMs = benchFloorMs(
        [&] {
            int sum = 0;
            for (std::uint64_t r = 0; r < reads; ++r) {
                sum += values.find(static_cast<int>((r * 3) % 768))->second;
            }
            benchmark::DoNotOptimize(sum);
            plain->render(&target);
        },
        100);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        (void)aux.invalidateBackground();
        aux.render(&target);
    }
    benchReport(state, t0, floorMs);
    state.counters["reads_per_repaint"] = static_cast<double>(reads);
    state.counters["send_bars"] = static_cast<double>(aux.sendBars().size());
}
BENCHMARK(BM_AuxReadsPerRepaint)->Unit(benchmark::kMicrosecond);

// One meter tick over every bar: the meter regions are invalidated and the
// event loop repaints only them. The tick comes every 30 ms.
void BM_MeterRefreshAllBars(benchmark::State& state)
{
    ThumbMetersBench b;
    if (!b.ready) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    if (b.buildBars() <= 0) {
        state.SkipWithError("no thumbnails");
        return;
    }
    QCoreApplication::processEvents();
    ThumbMetersBench::feedMeters(0);
    int metered = 0;
    for (const auto& bar : b.bars) {
        auto* fader = qobject_cast<Widget_ModuleThumbFader*>(bar->thumbOfModule(kModuleFader));
        metered += fader != nullptr && !fader->meterRegion().isEmpty() ? 1 : 0;
    }
    if (metered == 0) {
        state.SkipWithError("no fader meters bound");
        return;
    }
    // Floor: the meter data copied as plain bytes, and a plain widget of each
    // fader thumbnail's size painted over the same meter region.
    std::uint32_t rows = 0;
    const ZorvanMeterPool::BankRow* table = ZorvanMeterPool::bankTable(&rows);
    std::size_t bytes = 0;
    for (std::uint32_t r = 0; r < rows; ++r) {
        bytes += table[r].channels;
    }
    std::vector<std::uint8_t> from(bytes, 90);
    std::vector<std::uint8_t> to(bytes);
    std::vector<std::pair<std::unique_ptr<QWidget>, QRegion>> plain;
    for (const auto& bar : b.bars) {
        auto* fader = qobject_cast<Widget_ModuleThumbFader*>(bar->thumbOfModule(kModuleFader));
        if (fader != nullptr && !fader->meterRegion().isEmpty()) {
            plain.emplace_back(plainWidget(b.window->rootWidget(), fader->size()), fader->meterRegion());
        }
    }
    QPixmap target(98, Widget_ChBar::kHeight);
    const double floorMs = benchFloorMs(
        [&] {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            for (const auto& w : plain) {
                w.first->render(&target, QPoint(), w.second);
            }
        },
        20);
    std::uint8_t phase = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        ThumbMetersBench::feedMeters(phase++);
        for (const auto& bar : b.bars) {
            (void)bar->updateThumbMeters();
        }
        QCoreApplication::processEvents();
    }
    benchReport(state, t0, floorMs);
    state.counters["metered_faders"] = metered;
}
BENCHMARK(BM_MeterRefreshAllBars)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
