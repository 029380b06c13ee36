// Benchmarks of the editor frame on the QZ6 memory: building the strip
// cache of all three strip units (time and resident memory), a bank switch
// of 40 strips updated in place against a rebuild, and the meter refresh of
// 40 visible strips (one 50 ms tick) with changing meter data. Each first
// checks that the timed call works, then prints the product's time, the
// floor's and their ratio.

#include "ZorvanClientGUI.h"

#include "Strip/widget_EditorChStrip.h"
#include "Strip/widget_EditorChStripUnit.h"
#include "bench_broker_memory.h"

#include "SystemInfo.h"
#include "ZorvanChInfo.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanGUIBridgeThread.h"
#include "ZorvanMeterPool.h"
#include "faderbank_DCAChList.h"
#include "gui_PALabel.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using ZORVAN::ZorvanChInfo;

QApplication& frameApp()
{
    static int argc = 1;
    static char name[] = "bench_EditorFrame";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (app == nullptr) {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = new QApplication(argc, argv);
    }
    return *app;
}

long residentKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * 4;
}

using FrameClock = std::chrono::steady_clock;

double msSince(FrameClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(FrameClock::now() - t0).count();
}

// The fastest of five rounds of count calls, in ms per call.
double floorMs(const std::function<void()>& call, int count)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = FrameClock::now();
        for (int i = 0; i < count; ++i) {
            call();
        }
        best = std::min(best, msSince(t0) / count);
    }
    return best;
}

void report(benchmark::State& state, double productMs, double floor)
{
    state.counters["product_ms"] = productMs;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = productMs / floor;
}

// The editor's GUI system on the memory with its model built, and a host
// widget bound to its model, as the strip views are.
class FrameBench {
public:
    FrameBench()
    {
        (void)frameApp();
        ok = memory.result == 0;
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        bridge = std::make_unique<ZORVAN::ZorvanGUIBridgeThread>();
        ok = ok && bridge->initialize("GUIBridge", 0, 3, 20000, 20000, 100, 100,
                                      TMS::AbstractMessage::getEmptyParameterMap()) == 0;
        static const TMS::SystemInfoDefinition info[] = {
            {"ProductState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
            {"RunMode", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
            {"DebugState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
            {"MMSState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
        };
        TMS::TMSMutex mutex("FrameBenchInfo");
        TMS::SystemInfo sys;
        ok = ok && sys.attach(&mutex) == 0 && sys.define(info, 4) == 0 && bridge->copySystemInfo(sys) == 0;
        (void)bridge->isSystemInfoChanged("MMSState", 0, true);
        ok = ok && gui->attachModel(nullptr, bridge.get()) == 0;
        std::vector<TMS::SystemInfoChange> changes = {{"MMSState", 0, HVariant(std::uint32_t{1})}};
        ok = ok && bridge->updateSystemInfo(changes) == 0;
        (void)gui->onChangeSystemInfo();
        ok = ok && gui->getChStripCollection() != nullptr;
        host = std::make_unique<UIWidgets::PABase>();
        (void)host->setModels(&gui->models(), &gui->expressions());
        host->resize(900, 220);
        host->show();
    }
    ~FrameBench()
    {
        host.reset();
        gui->onCloseLastWindow();
        gui.reset();
        bridge.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
    }

    BrokerQZ6Memory memory;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanGUIBridgeThread> bridge;
    std::unique_ptr<UIWidgets::PABase> host;
    bool ok = false;
};

FrameBench& frame()
{
    static FrameBench* bench = new FrameBench;
    return *bench;
}

// Entries of the input bank's places 0..39; a custom-bank-like list (the
// eight mixes, then inputs 0..31, so every input moves eight places right);
// and the worst case for an update in place, inputs 31..0 after the mixes
// (every input moves left past its old place, so each move first leaves an
// empty strip behind).
std::vector<ZORVAN::EditorStripEntry> inputPlaces()
{
    std::vector<ZORVAN::EditorStripEntry> list;
    for (int i = 0; i < 40; ++i) {
        list.push_back({i < 32 ? ZorvanChInfo(ZorvanChInfo::kInput, i) : ZorvanChInfo(ZorvanChInfo::kInput2, i - 32),
                        ZORVAN::indexToLetter(static_cast<std::uint32_t>(i))});
    }
    return list;
}

std::vector<ZORVAN::EditorStripEntry> otherPlaces(bool reversed)
{
    std::vector<ZORVAN::EditorStripEntry> list;
    for (int i = 0; i < 8; ++i) {
        list.push_back({ZorvanChInfo(ZorvanChInfo::kMix, i), ZORVAN::indexToLetter(static_cast<std::uint32_t>(i))});
    }
    for (int i = 0; i < 32; ++i) {
        list.push_back({ZorvanChInfo(ZorvanChInfo::kInput, reversed ? 31 - i : i),
                        ZORVAN::indexToLetter(static_cast<std::uint32_t>(8 + i))});
    }
    return list;
}

void BM_StripCacheOfThreeUnits(benchmark::State& state)
{
    FrameBench& f = frame();
    if (!f.ok) {
        state.SkipWithError("the editor GUI system could not be built");
        return;
    }
    long added = 0;
    std::size_t parked = 0;
    int widgets = 0;
    double builtMs = 0.0;
    for (auto _ : state) {
        const int widgetsBefore = QApplication::allWidgets().size();
        const auto t0 = FrameClock::now();
        const long before = residentKb();
        auto main = std::make_unique<ZORVAN::Widget_EditorChStripUnit>(f.host.get(), true);
        auto dca = std::make_unique<ZORVAN::Widget_EditorChStripUnit>(f.host.get(), false);
        auto master = std::make_unique<ZORVAN::Widget_EditorChStripUnit>(f.host.get(), false);
        added = residentKb() - before;
        builtMs += msSince(t0);
        widgets = QApplication::allWidgets().size() - widgetsBefore;
        parked = main->parkedCount() + dca->parkedCount() + master->parkedCount();
        if (parked == 0) {
            state.SkipWithError("no strip was built");
            return;
        }
        state.PauseTiming();
        main.reset();
        dca.reset();
        master.reset();
        state.ResumeTiming();
    }
    // Floor: as many plain widgets built as the three units hold (built
    // only, as the units are). The resident memory has no floor: it is
    // printed alone.
    double floor = 1e30;
    for (int round = 0; round < 3; ++round) {
        QWidget root;
        std::vector<QWidget*> plain;
        plain.reserve(static_cast<std::size_t>(widgets));
        const auto t0 = FrameClock::now();
        for (int i = 0; i < widgets; ++i) {
            plain.push_back(new QWidget(&root));
        }
        floor = std::min(floor, msSince(t0));
    }
    report(state, builtMs / static_cast<double>(std::max<std::int64_t>(1, state.iterations())), floor);
    state.counters["widgets"] = widgets;
    state.counters["strips"] = static_cast<double>(parked);
    state.counters["resident_kB"] = static_cast<double>(added);
}
BENCHMARK(BM_StripCacheOfThreeUnits)->Unit(benchmark::kMillisecond)->Iterations(3);

void bankSwitch(benchmark::State& state, bool inPlace, bool reversed)
{
    FrameBench& f = frame();
    if (!f.ok) {
        state.SkipWithError("the editor GUI system could not be built");
        return;
    }
    ZORVAN::Widget_EditorChStripUnit unit(f.host.get(), true);
    unit.setGeometry(0, 0, 841, 220);
    unit.show();
    const std::vector<ZORVAN::EditorStripEntry> a = inputPlaces();
    std::vector<ZORVAN::EditorStripEntry> b = otherPlaces(reversed);
    if (!inPlace) {
        b.pop_back();  // a list of another length is rebuilt
    }
    if (unit.setStrips(a) != 0 || unit.setStrips(b) != 0 || unit.strips().size() != b.size()) {
        state.SkipWithError("setStrips failed");
        return;
    }
    // Floor: one plain label per place given the channel's name and moved
    // to its strip's place.
    QWidget plainRoot;
    plainRoot.resize(841, 220);
    std::vector<std::unique_ptr<QLabel>> labels;
    for (std::size_t i = 0; i < a.size(); ++i) {
        labels.push_back(std::make_unique<QLabel>(&plainRoot));
    }
    bool floorFlip = false;
    const double floor = floorMs(
        [&] {
            const std::vector<ZORVAN::EditorStripEntry>& list = floorFlip ? b : a;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                const int place = static_cast<int>(i < list.size() ? i : 0);
                const ZorvanChInfo& c = list[static_cast<std::size_t>(place)].channel;
                labels[i]->setText(QStringLiteral("%1 %2").arg(c.getKind()).arg(c.getIndex() + 1));
                labels[i]->move(place * 21 + (floorFlip ? 1 : 0), 0);
            }
            floorFlip = !floorFlip;
        },
        20);
    bool flip = false;
    const auto t0 = FrameClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(unit.setStrips(flip ? b : a));
        flip = !flip;
    }
    report(state, msSince(t0) / static_cast<double>(std::max<std::int64_t>(1, state.iterations())), floor);
}

void BM_BankSwitchInPlace(benchmark::State& state) { bankSwitch(state, true, false); }
void BM_BankSwitchRebuild(benchmark::State& state) { bankSwitch(state, false, false); }
void BM_BankSwitchInPlaceReversed(benchmark::State& state) { bankSwitch(state, true, true); }
BENCHMARK(BM_BankSwitchInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankSwitchRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankSwitchInPlaceReversed)->Unit(benchmark::kMillisecond);

void BM_MeterRefresh40VisibleStrips(benchmark::State& state)
{
    FrameBench& f = frame();
    if (!f.ok) {
        state.SkipWithError("the editor GUI system could not be built");
        return;
    }
    ZORVAN::Widget_EditorChStripUnit unit(f.host.get(), false);
    unit.setGeometry(0, 0, 40 * 52 + 40, 220);
    unit.show();
    if (unit.setStrips(inputPlaces()) != 0) {
        state.SkipWithError("setStrips failed");
        return;
    }
    ZORVAN::ZorvanMeterPool& pool = ZORVAN::ZorvanMeterPool::getInstance();
    std::uint32_t banks = 0;
    const ZORVAN::ZorvanMeterPool::BankRow* rows = ZORVAN::ZorvanMeterPool::bankTable(&banks);
    std::vector<std::uint8_t> levels(128);
    // Floor: a plain widget of each strip fader's size (where its meters
    // are drawn) painted, one per visible strip.
    std::vector<std::unique_ptr<QWidget>> plain;
    QSize largest;
    for (ZORVAN::Widget_EditorChStrip* strip : unit.strips()) {
        if (auto* fader = strip->findChild<QWidget*>(QStringLiteral("ChStripFader"))) {
            plain.push_back(std::make_unique<QWidget>());
            plain.back()->setAutoFillBackground(true);
            plain.back()->resize(fader->size());
            largest = largest.expandedTo(fader->size());
        }
    }
    if (plain.empty()) {
        state.SkipWithError("the strips hold no fader");
        return;
    }
    QPixmap target(largest);
    const double floor = floorMs(
        [&] {
            for (const auto& w : plain) {
                w->render(&target);
            }
        },
        20);
    double refreshMs = 0.0;
    std::uint8_t step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // New meter data every tick: every level moves.
        step = static_cast<std::uint8_t>((step + 7) % 60);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            levels[i] = static_cast<std::uint8_t>(66 + (step + i) % 60);
        }
        for (std::uint32_t b = 0; b < banks; ++b) {
            if (rows[b].channels > 0 && rows[b].channels <= levels.size()) {
                (void)pool.storeBlock(rows[b].id, 0, levels.data(), rows[b].channels, 0);
            }
        }
        state.ResumeTiming();
        const auto t0 = FrameClock::now();
        unit.refreshVisibleMeters();
        QCoreApplication::processEvents();
        refreshMs += msSince(t0);
    }
    report(state, refreshMs / static_cast<double>(std::max<std::int64_t>(1, state.iterations())), floor);
    state.counters["strips"] = static_cast<double>(plain.size());
}
BENCHMARK(BM_MeterRefresh40VisibleStrips)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    (void)frameApp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &frame();
    return 0;
}
