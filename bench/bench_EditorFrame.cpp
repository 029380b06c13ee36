// Benchmarks of the editor frame on the QZ6 memory: building the strip
// cache of all three strip units (time and resident memory), a bank switch
// of 40 strips updated in place against a rebuild, and the meter refresh of
// 40 visible strips (one 50 ms tick) with changing meter data. Each first
// checks that the timed call works.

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

#include <benchmark/benchmark.h>

#include <cstdio>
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
    for (auto _ : state) {
        const long before = residentKb();
        auto main = std::make_unique<ZORVAN::Widget_EditorChStripUnit>(f.host.get(), true);
        auto dca = std::make_unique<ZORVAN::Widget_EditorChStripUnit>(f.host.get(), false);
        auto master = std::make_unique<ZORVAN::Widget_EditorChStripUnit>(f.host.get(), false);
        added = residentKb() - before;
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
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(unit.setStrips(flip ? b : a));
        flip = !flip;
    }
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
        unit.refreshVisibleMeters();
        QCoreApplication::processEvents();
    }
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
