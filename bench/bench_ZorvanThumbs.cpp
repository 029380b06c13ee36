// Benchmarks of the module thumbnails: repainting every thumbnail of a QZ6
// overview after a scene recall (every EQ thumbnail recomputes its
// response), one EQ response computation alone, and the meter-region
// refresh of all bars on the 30 ms meter tick. Each first checks that the
// timed call does its work.

#include "bench_overview.h"

#include "SelChModule/Widget_ModuleThumbEQ.h"
#include "SelChModule/Widget_ModuleThumbInput.h"
#include "SelChModule/ZorvanPEQResponse.h"
#include "ZorvanMeterPool.h"

#include <QCoreApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace ZORVAN;

constexpr int kBars = 69;

// The overview's bars side by side, from input 1.
class ThumbsBench : public OverviewBench {
public:
    ThumbsBench() : OverviewBench(kBars)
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
    ThumbsBench b;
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
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.recallAndRepaint(target));
    }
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
    for (auto _ : state) {
        benchmark::DoNotOptimize(computePEQResponses(curve, 3, raw, filters, bands));
    }
}
BENCHMARK(BM_PEQResponseOfOneChannel)->Unit(benchmark::kMicrosecond);

// The 30 ms meter tick over all bars: each thumbnail with meters asks for
// its meter region alone, and the pending paints run.
void BM_MeterRegionRefreshAllBars(benchmark::State& state)
{
    ThumbsBench b;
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
    for (auto _ : state) {
        tick();
    }
}
BENCHMARK(BM_MeterRegionRefreshAllBars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
