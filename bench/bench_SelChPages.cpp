// Benchmarks of the selected-channel pages over the QZ6 memory on the
// editor's console layers:
//   - the EQ page's curve redraw (drawCurves: 599 points x 6 sections, the
//     curve picture of 643 x 368) while a band handle is dragged, against
//     the 150 ms cap of the curve timer and against the response
//     calculators alone on the same grid;
//   - one selected-channel change with the EQ page in front (the page
//     rebinds and rebuilds itself) against the console GUI system's 30 ms
//     delivery period;
//   - the selected-channel overview's periodic refresh of its panels and
//     thumbnails (input 1: input, EQ, gate and compressor panels with the
//     automixer and library thumbnails; meters fed) against its 50 ms
//     period.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "bench_main_layers.h"

#include "Main/View_SelChEQ.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_SelChView.h"
#include "SelChModule/ZorvanPEQResponse.h"
#include "ZorvanChInfo.h"
#include "ZorvanMeterPool.h"

#include "gui_PAButton.h"

#include <QPainter>
#include <QPixmap>

namespace {

using namespace ZORVAN;

// The QZ6 memory, the console GUI system and the editor's console layers at
// their rectangles in "MainCourse", with the selected-channel pages kept.
class SelChPagesBench : public MainLayersBench<> {
public:
    SelChPagesBench()
    {
        add<View_SelChEQ>("LayerMain", "View_SelChEQ");
        add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        addHolder<View_SelChView::ViewHolder_SelChView>("LayerMain", "View_SelChView");
        show();
    }

    // The EQ page opened on input channel 3 with its EQ, HPF and bands set.
    View_SelChEQ* openEQPage()
    {
        for (const auto& w : {std::pair<const char*, std::int32_t>{"/On:0", 1},
                              {"/Bank:0/HPF:0/On:0", 1},
                              {"/Bank:0/LPF:0/On:0", 1},
                              {"/Bank:0/BandL:0/Type:0", 1},
                              {"/Bank:0/BandL:0/Gain:0", 300},
                              {"/Bank:0/Band:0/Frequency:0", 4000},
                              {"/Bank:0/Band:1/Frequency:0", 25000},
                              {"/Bank:0/Band:1/Gain:0", -450},
                              {"/Bank:0/BandH:0/Type:0", 1},
                              {"/Bank:0/BandH:0/Gain:0", 600}}) {
            const QByteArray address = QByteArray("/Mixing/InputChannel:2/PEQ:0") + QByteArray(w.first);
            write(address.constData(), w.second);
        }
        select(ZorvanChInfo(ZorvanChInfo::kInput, 2));
        if (hlib_failed(open("View_SelChEQ"))) {
            return nullptr;
        }
        QCoreApplication::processEvents();
        return view<View_SelChEQ>("View_SelChEQ");
    }
};

// The EQ page's curve redraw while the low-mid handle is dragged: each
// iteration moves the handle one pixel column and a pixel row (the body
// writes frequency and gain as the mouse does, the change is delivered and
// the handle re-placed), then the curve picture is redrawn as the 150 ms
// tick does. Against the cap and against the responses alone (the same
// block, 600 grid points, HPF, LPF and four bands, no painting).
void BM_EQPageCurveWhileDragging(benchmark::State& state)
{
    SelChPagesBench b;
    View_SelChEQ* page = b.ready() ? b.openEQPage() : nullptr;
    if (page == nullptr) {
        state.SkipWithError("EQ page not opened");
        return;
    }
    ZorvanEQBody& body = page->body();
    UIWidgets::PAButton* lm = body.handleNamed(QStringLiteral("LM"));
    if (lm == nullptr) {
        state.SkipWithError("no handle");
        return;
    }
    const QPoint start = lm->geometry().center();
    int step = 0;
    auto drag = [&] {
        ++step;
        body.applyHandlePosition(lm, start + QPoint(step % 200, -(step % 100)));
        (void)b.gui->onMemoryChangedEvent();
        body.markCurveDirty();
        benchmark::DoNotOptimize(body.redrawCurve());
    };
    drag();
    if (body.isCurveDirty() || body.response().drawnCurves().empty() || body.response().lastCurve().size() != 601) {
        state.SkipWithError("the drag drew no curve");
        return;
    }
    // Floor: the response calculators alone on the page's grid.
    PEQRawParameters raw;
    raw.setWord(PEQRawParameters::kOn, 1);
    raw.setWord(PEQRawParameters::kHpfOn, 1);
    raw.setWord(PEQRawParameters::kHpfSlope, 12);
    raw.setWord(PEQRawParameters::kHpfFrequency, 800);
    raw.setWord(PEQRawParameters::kHpfFrequencyScaling, 10);
    raw.setWord(PEQRawParameters::kLpfOn, 1);
    raw.setWord(PEQRawParameters::kLpfSlope, 12);
    raw.setWord(PEQRawParameters::kLpfFrequency, 150000);
    raw.setWord(PEQRawParameters::kLpfFrequencyScaling, 10);
    raw.setBand(0, 1, 0, 1250, 300, 1000, 10, 100, 1000);
    raw.setBand(2, 0, 0, 25000, -450, 1000, 10, 100, 1000);
    raw.setBand(3, 1, 0, 100000, 600, 1000, 10, 100, 1000);
    ZorvanPEQCurve curve(48000, 4);
    PEQResponseSet filters(2);
    PEQResponseSet bands(4);
    if (hlib_failed(filters.setPointCount(600, 48000)) || hlib_failed(bands.setPointCount(600, 48000))) {
        state.SkipWithError("no grid");
        return;
    }
    int calcStep = 0;
    const double calcMs = benchFloorMs(
        [&] {
            const int k = ++calcStep % 200;
            raw.setBand(1, 0, 0, 2000 + 97 * k, -1500 + 15 * k, 2000, 10, 100, 1000);
            benchmark::DoNotOptimize(computePEQResponses(curve, 3, raw, filters, bands));
        },
        50);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        drag();
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_cap_ms"] = ZorvanEQBody::kCurveTimerMs;
    state.counters["ratio_cap"] = ms / ZorvanEQBody::kCurveTimerMs;
    state.counters["floor_calc_ms"] = calcMs;
    state.counters["ratio_calc"] = ms / calcMs;
}
BENCHMARK(BM_EQPageCurveWhileDragging)->Unit(benchmark::kMillisecond);

// One selected-channel change with the EQ page in front: inputs 3 and 4 by
// turns (the page rebinds its 33 slots, rebuilds its handles, curve and
// meters). Against the 30 ms delivery period.
void BM_SelectedChannelChangeWithEQPage(benchmark::State& state)
{
    SelChPagesBench b;
    View_SelChEQ* page = b.ready() ? b.openEQPage() : nullptr;
    if (page == nullptr) {
        state.SkipWithError("EQ page not opened");
        return;
    }
    const ZorvanChInfo channels[2] = {ZorvanChInfo(ZorvanChInfo::kInput, 3), ZorvanChInfo(ZorvanChInfo::kInput, 2)};
    b.select(channels[0]);
    if (b.selected() != channels[0].encode() || !page->selectedChannel().isSameChannel(channels[0]) ||
        b.gui->layer(QStringLiteral("LayerMain"))->currentView() != QLatin1String("View_SelChEQ")) {
        state.SkipWithError("the page did not follow the channel");
        return;
    }
    int turn = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        b.select(channels[++turn % 2]);
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = 30;
    state.counters["ratio"] = ms / 30.0;
}
BENCHMARK(BM_SelectedChannelChangeWithEQPage)->Unit(benchmark::kMillisecond);

// The selected-channel overview's 50 ms tick on input channel 1 with every
// meter bank fed: each shown panel and thumbnail updates its meters and
// graphs. Against the tick's period.
void BM_SelChViewRefreshOfItsPanels(benchmark::State& state)
{
    SelChPagesBench b;
    if (!b.ready()) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    b.write(View_SelChView::kHomeKeyModeAddress, 3);
    b.select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    if (hlib_failed(b.open("View_SelChView"))) {
        state.SkipWithError("overview not opened");
        return;
    }
    QCoreApplication::processEvents();
    auto* view = b.view<View_SelChView>("View_SelChView");
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    for (std::uint32_t bank = 0; bank < pool.getBankCount(); ++bank) {
        const METERPOOL::MeterBank* m = pool.getBank(bank);
        for (std::uint32_t i = 0; m != nullptr && i < m->count(); ++i) {
            (void)pool.setLevelValue(bank, i, static_cast<std::uint8_t>(127 - (i * 7 + bank * 3) % 60), false);
        }
    }
    if (view == nullptr || view->shownPanels().size() != 4 || !view->isRefreshTimerActive() ||
        hlib_failed(view->refreshPanels())) {
        state.SkipWithError("the overview shows no panels");
        return;
    }
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(view->refreshPanels());
        QCoreApplication::processEvents();
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = View_SelChView::kRefreshMs;
    state.counters["ratio"] = ms / View_SelChView::kRefreshMs;
}
BENCHMARK(BM_SelChViewRefreshOfItsPanels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
