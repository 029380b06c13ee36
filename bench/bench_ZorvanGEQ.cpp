// Benchmarks of the graphic EQ's curve: designing the 31 band sections, and
// the overview's full response (541 points x 31 bands) with its polygon, the
// work behind one window move when the gains changed. At 60 moves a second a
// move has about 16 ms. Each first checks that the timed call works, then
// prints the product's time, a plain floor's measured in the same run and
// their ratio.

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
#include "bench_floor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

// The textbook peaking section of every band (one cos, sin and pow each,
// a third of an octave wide) straight into out.
void geqPlainDesign(ZORVAN::ZorvanBiquad* out, const ZORVAN::ZorvanGEQBandSet& set, double rate)
{
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < 31; ++i) {
        const double a = std::pow(10.0, set.bands[i].gain / 40.0);
        const double w = 2.0 * kPi * set.bands[i].frequency / rate;
        const double alpha = std::sin(w) / (2.0 * 4.318);
        const double cw = std::cos(w);
        const double a0 = 1.0 + alpha / a;
        out[i].b0 = static_cast<float>((1.0 + alpha * a) / a0);
        out[i].b1 = static_cast<float>(-2.0 * cw / a0);
        out[i].b2 = static_cast<float>((1.0 - alpha * a) / a0);
        out[i].c1 = static_cast<float>(2.0 * cw / a0);
        out[i].c2 = static_cast<float>(-(1.0 - alpha / a) / a0);
    }
}

// The summed response in dB of the bands at 541 log-spaced points from
// 20 Hz to 20 kHz (one magnitude and one log per band and point), and its
// polygon.
void geqPlainCurve(const ZORVAN::ZorvanBiquad* coeff, std::vector<double>* total, QPolygonF* polygon)
{
    constexpr double kPi = 3.14159265358979323846;
    total->assign(541, 0.0);
    polygon->resize(541);
    for (int k = 0; k < 541; ++k) {
        const double w = 2.0 * kPi * 20.0 * std::pow(1000.0, k / 540.0) / 48000.0;
        const double c1 = std::cos(w);
        const double c2 = std::cos(2.0 * w);
        double sum = 0.0;
        for (int i = 0; i < 31; ++i) {
            const ZORVAN::ZorvanBiquad& q = coeff[i];
            const double a1 = -q.c1;
            const double a2 = -q.c2;
            const double num = q.b0 * q.b0 + q.b1 * q.b1 + q.b2 * q.b2 + 2.0 * (q.b0 * q.b1 + q.b1 * q.b2) * c1 +
                               2.0 * q.b0 * q.b2 * c2;
            const double den = 1.0 + a1 * a1 + a2 * a2 + 2.0 * (a1 + a1 * a2) * c1 + 2.0 * a2 * c2;
            sum += 10.0 * std::log10(num / den);
        }
        (*total)[static_cast<std::size_t>(k)] = sum;
        (*polygon)[k] = QPointF(k + 18, 57.0 - (sum / 24.0 * 28.5 + 28.5));
    }
}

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
    // Floor: the 31 textbook peaking sections designed plainly.
    ZORVAN::ZorvanBiquad plain[31];
    const double floorNs = benchFloorNs(
        [&] {
            geqPlainDesign(plain, set, 48000.0);
            benchmark::DoNotOptimize(plain);
        },
        2000);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        (void)geq.computeFilters(out, set);
        benchmark::DoNotOptimize(out);
    }
    benchReportNs(state, t0, floorNs);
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
    ZORVAN::buildCurvePolygon(&polygon, data.drawCountFor(48000), data.total, 57);
    if (polygon.size() < 500) {
        state.SkipWithError("curve polygon too short");
        return;
    }
    // Floor: the plain design, then 541 x 31 biquad magnitudes in dB summed
    // plainly and the 541-point polygon.
    ZORVAN::ZorvanBiquad plain[31];
    std::vector<double> plainTotal;
    QPolygonF plainPolygon;
    const double floorNs = benchFloorNs(
        [&] {
            geqPlainDesign(plain, set, 48000.0);
            geqPlainCurve(plain, &plainTotal, &plainPolygon);
            benchmark::DoNotOptimize(plainPolygon.data());
        },
        20);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        (void)geq.computeFilters(coeff, set);
        (void)data.compute(set, coeff, 31, 48000);
        ZORVAN::buildCurvePolygon(&polygon, data.drawCountFor(48000), data.total, 57);
        benchmark::DoNotOptimize(polygon.data());
    }
    benchReportNs(state, t0, floorNs);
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
    // Floor: a plain QPainter fill of the graph's area and a polyline of the
    // same curve, into a pixmap of the same size.
    QPixmap plainTarget(575, 57);
    const QPolygonF curve = bench.panel->curvePolygon();
    const double floorNs = benchFloorNs(
        [&] {
            QPainter p(&plainTarget);
            p.fillRect(plainTarget.rect(), QColor(0x20, 0x24, 0x2a));
            p.setPen(QColor(0xe0, 0xe0, 0xe0));
            p.drawPolyline(curve);
        },
        50);
    const bool changeGain = state.range(0) != 0;
    int x = 100;
    std::int32_t g = 100;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        if (changeGain) {
            g = g == 100 ? 200 : 100;
            (void)bench.gui->writeParameter("/Mixing/Mix:0/GEQ:0/Band:8/Gain:0", HVariant(g));
            (void)bench.gui->onMemoryChangedEvent();
        }
        x = x >= 480 ? 100 : x + 7;
        bench.moveTo(x);
    }
    benchReportNs(state, t0, floorNs);
    state.counters["curves"] = bench.panel->curveComputations();
}
BENCHMARK(BM_GEQPanelWindowMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
