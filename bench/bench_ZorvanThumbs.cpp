// Benchmarks of the module thumbnails: repainting every thumbnail of a QZ6
// overview after a scene recall (every EQ thumbnail recomputes its
// response), one EQ response computation alone, and the meter-region
// refresh of all bars on the 30 ms meter tick. Each first checks that the
// timed call does its work.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "SelChModule/Widget_ModuleThumbEQ.h"
#include "SelChModule/Widget_ModuleThumbInput.h"
#include "SelChModule/ZorvanPEQResponse.h"
#include "Widget_ChBar.h"
#include "ZorvanGUISystem.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"
#include "bench_broker_memory.h"

#include "ZorvanChInfo.h"
#include "devctrl_Broker.h"
#include "faderbank_DCAChList.h"

#include <QCoreApplication>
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

constexpr int kBars = 69;

class ThumbsBench {
public:
    ThumbsBench() : m_appReady(&GuiTest::app() != nullptr)
    {
        result |= m_memory.result;
        if (hlib_failed(result)) {
            return;
        }
        (void)registerResources();
        gui = std::make_unique<ZorvanGUISystem>();
        if (hlib_failed(gui->attachModel(nullptr, nullptr)) || hlib_failed(gui->onMMSStateChanged(1))) {
            return;
        }
        window = std::make_unique<UIWidgets::Window>(kBars * 98, 480, gui.get());
        window->show();
        ZorvanChInfo c(ZorvanChInfo::kInput, 0);
        int x = 0;
        for (int i = 0; i < kBars && c.isValid(); ++i) {
            auto bar = std::make_unique<Widget_ChBar>(window->rootWidget(), c, 2);
            bar->setFactor(static_cast<std::uint8_t>('a' + (i % 48)));
            (void)bar->placeFaderThumb();
            bar->move(x, 0);
            bar->show();
            x += bar->width() + 1;
            bars.push_back(std::move(bar));
            (void)c.moveNext();
        }
        QCoreApplication::processEvents();
        ready = gui->core(0) != nullptr && bars.size() == static_cast<std::size_t>(kBars);
    }
    ~ThumbsBench()
    {
        bars.clear();
        window.reset();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        DeviceControl::Broker::getInstance().reset();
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

    HResult result = 0;
    bool ready = false;
    std::unique_ptr<ZorvanGUISystem> gui;
    std::unique_ptr<UIWidgets::Window> window;
    std::vector<std::unique_ptr<Widget_ChBar>> bars;

private:
    bool m_appReady;
    BrokerQZ6Memory m_memory;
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
