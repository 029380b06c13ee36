// Benchmarks of the graphic EQ's curve: designing the 31 band sections, and
// the overview's full response (541 points x 31 bands) with its polygon, the
// work behind one window move when the gains changed. At 60 moves a second a
// move has about 16 ms. Each first checks that the timed call works.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "GEQ/Widget_GEQ.h"
#include "GEQ/ZorvanEQCurve.h"
#include "GEQ/ZorvanGEQCurveData.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanGUISystem.h"
#include "gui_PALabel.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanResources.h"
#include "bench_broker_memory.h"

#include "ThreadRepository.h"
#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"
#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "faderbank_DCAChList.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"

#include <QMouseEvent>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

ZORVAN::ZorvanGEQBandSet benchGEQBands()
{
    ZORVAN::ZorvanGEQBandSet set;
    for (int i = 0; i < 31; ++i) {
        set.bands[i].frequency = ZORVAN::ZorvanGEQCurve::bandFrequency(i);
        set.bands[i].gain = static_cast<float>((i * 7) % 25) - 12.0f; // every band non-flat but one
    }
    return set;
}

void BM_GEQDesign31Bands(benchmark::State& state)
{
    const ZORVAN::ZorvanGEQCurve geq(48000, 31);
    const ZORVAN::ZorvanGEQBandSet set = benchGEQBands();
    ZORVAN::ZorvanBiquad out[31];
    if (geq.computeFilters(out, set) != 0 || out[1].b0 == 1.0f) {
        state.SkipWithError("design failed");
        return;
    }
    for (auto _ : state) {
        (void)geq.computeFilters(out, set);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GEQDesign31Bands);

void BM_GEQOverviewCurve541x31(benchmark::State& state)
{
    const ZORVAN::ZorvanGEQCurve geq(48000, 31);
    const ZORVAN::ZorvanGEQBandSet set = benchGEQBands();
    ZORVAN::ZorvanBiquad coeff[31];
    ZORVAN::ZorvanGEQCurveData data;
    QPolygonF polygon;
    if (data.setup(541, 48000) != 0 || geq.computeFilters(coeff, set) != 0 ||
        data.compute(set, coeff, 31, 48000) != 0) {
        state.SkipWithError("curve failed");
        return;
    }
    for (auto _ : state) {
        (void)geq.computeFilters(coeff, set);
        (void)data.compute(set, coeff, 31, 48000);
        ZORVAN::buildCurvePolygon(&polygon, data.drawCountFor(48000), data.total, 57);
        benchmark::DoNotOptimize(polygon.data());
    }
}
BENCHMARK(BM_GEQOverviewCurve541x31)->Unit(benchmark::kMicrosecond);

// The QZ6 memory with the console GUI system, and a GEQ panel of Mix 0 with
// eight bands changed, hosted where "#SEL_CH" names Mix 0.
class GEQBenchHost : public UIWidgets::PABase {
public:
    explicit GEQBenchHost(QWidget* parent) : UIWidgets::PABase(parent) {}
    bool expandAddress(QObject* /*origin*/, QString& address) override
    {
        return address.contains(QLatin1String("#SEL_CH")) &&
               (address.replace(QLatin1String("#SEL_CH"), QStringLiteral("/Mixing/Mix:0")), true);
    }
};

class GEQBench {
public:
    GEQBench() : m_appReady(&GuiTest::app() != nullptr)
    {
        if (hlib_failed(m_memory.result))
            return;
        (void)ZORVAN::registerResources();
        ZORVAN::registerConsoleGUI();
        gui = std::make_unique<ZORVAN::ZorvanGUISystem>();
        if (hlib_failed(gui->attachModel(nullptr, nullptr)) || hlib_failed(gui->onMMSStateChanged(1)))
            return;
        window = std::make_unique<UIWidgets::Window>(800, 480, gui.get());
        for (int band : {3, 6, 10, 12, 14, 16, 19, 24}) {
            const QString a = QStringLiteral("/Mixing/Mix:0/GEQ:0/Band:%1/Gain:0").arg(band);
            (void)gui->writeParameter(a.toUtf8().constData(), HVariant(std::int32_t(band % 2 ? 600 : -450)));
        }
        (void)gui->onMemoryChangedEvent();
        host = new GEQBenchHost(window->rootWidget());
        host->setGeometry(0, 0, 800, 480);
        panel = new ZORVAN::Widget_GEQ(host, ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, 0), nullptr);
        panel->setGeometry(0, 0, 700, 440);
        window->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ready = gui->core(0) != nullptr && panel->graphOverview()->isVisible();
    }
    ~GEQBench()
    {
        delete panel;
        window.reset();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        DeviceControl::Broker::getInstance().reset();
    }
    // One move of the overview window to x, then the graph's repaint.
    void moveTo(int x)
    {
        QWidget* graph = panel->graphOverview();
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(x, 20), graph->mapToGlobal(QPoint(x, 20)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(graph, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPoint(x, 20), graph->mapToGlobal(QPoint(x, 20)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(graph, &release);
        // Renders the graph as a paint of the screen would.
        graph->render(&m_target);
    }

    bool ready = false;
    std::unique_ptr<ZORVAN::ZorvanGUISystem> gui;
    std::unique_ptr<UIWidgets::Window> window;
    GEQBenchHost* host = nullptr;
    ZORVAN::Widget_GEQ* panel = nullptr;

private:
    bool m_appReady;
    QPixmap m_target{575, 57};
    BrokerQZ6Memory m_memory;
};

// A window move on the panel: the strip scrolls, the curve layer is redrawn
// from the cached responses (541 points x 31 bands computed only when a gain
// changes). Arg 1 also changes a gain before every move (the uncached case).
void BM_GEQPanelWindowMove(benchmark::State& state)
{
    GEQBench bench;
    if (!bench.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    bench.moveTo(300);
    if (bench.panel->overviewWindow().center().x() < 290 || bench.panel->curvePolygon().size() < 500) {
        state.SkipWithError("window move failed");
        return;
    }
    const bool changeGain = state.range(0) != 0;
    int x = 100;
    std::int32_t g = 100;
    for (auto _ : state) {
        if (changeGain) {
            g = g == 100 ? 200 : 100;
            (void)bench.gui->writeParameter("/Mixing/Mix:0/GEQ:0/Band:8/Gain:0", HVariant(g));
            (void)bench.gui->onMemoryChangedEvent();
        }
        x = x >= 480 ? 100 : x + 7;
        bench.moveTo(x);
    }
    state.counters["curves"] = bench.panel->curveComputations();
}
BENCHMARK(BM_GEQPanelWindowMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
