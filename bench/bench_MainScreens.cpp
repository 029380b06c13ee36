// Benchmarks of the main screens over the QZ6 memory on the editor's console
// layers:
//   - building the overview's bars of a QZ6 (the view with its cache of a bar
//     per channel and the table of the first bank) against building as many
//     plain widgets as the overview makes;
//   - a bank switch in place (the other bank has as many strips) and one to a
//     bank of another strip count, each against giving one plain label per
//     bar the switch shows the channel's name and its place;
//   - one selected-channel change with every kept main page instantiated
//     (tool bar, overview, channel view, navigation strip, empty page)
//     against storing the selection in a plain map and painting five plain
//     labels that show the channel's name;
//   - the tool bar's 50 ms meter-bridge paint against drawing the same bars
//     as plain rectangles.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "bench_main_layers.h"

#include "Main/View_ChView.h"
#include "Main/View_Overview.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_ToolBar.h"
#include "Widget_ChBar.h"
#include "ZorvanChInfo.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanMeterPool.h"

#include "faderbank_AbstractFaderBank.h"
#include "gui_PAButton.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <map>
#include <string>

namespace {

using namespace ZORVAN;

// A fader bank whose strips the benchmark sets.
class MsbBank : public FaderBank::AbstractChStripCollection {
public:
    HResult getChannel(ZorvanChInfo* out, std::uint32_t strip) override
    {
        if (out == nullptr) {
            return 0x80000000u;
        }
        *out = strip < channels.size() ? channels[strip] : ZorvanChInfo();
        return 0;
    }
    std::uint32_t getCount() override { return static_cast<std::uint32_t>(channels.size()); }
    HResult reloadChannels() override { return 0; }

    std::vector<ZorvanChInfo> channels;
};

constexpr int kBanks = 4;

// Input channels first..first+count-1 (past the 32 inputs into the second
// input kind).
std::vector<ZorvanChInfo> msbInputs(int first, int count)
{
    std::vector<ZorvanChInfo> out;
    ZorvanChInfo c(ZorvanChInfo::kInput, 0);
    for (int i = 0; i < first + count && c.isValid(); ++i) {
        if (i >= first) {
            out.push_back(c);
        }
        (void)c.moveNext();
    }
    return out;
}

// The console GUI system whose channel-strip collection holds the four
// benchmark banks: 0 the inputs 1-16, 1 the inputs 17-32 (as many strips),
// 2 the inputs 17-33 (one more), 3 the inputs 1-40 of the QZ6.
class MsbGUI : public ZorvanGUISystem {
public:
    FaderBank::IChStripCollection* createChStripCollection() override
    {
        auto* collection = new ZorvanChStripCollection();
        const std::vector<ZorvanChInfo> rows[kBanks] = {msbInputs(0, 16), msbInputs(16, 16), msbInputs(16, 17),
                                                        msbInputs(0, 40)};
        for (int id = 0; id < kBanks; ++id) {
            auto* bank = new MsbBank();
            bank->channels = rows[id];
            banks[id] = bank;
            (void)collection->addBank(id, bank);
        }
        return collection;
    }
    MsbBank* banks[kBanks] = {};
};

// The QZ6 memory, the GUI system and the editor's console layers at their
// rectangles in "MainCourse", with the main screens registered (kept) and
// shown.
class MainScreensBench : public MainLayersBench<MsbGUI> {
public:
    MainScreensBench()
    {
        if (ready() && gui->getChStripCollection() == nullptr) {
            result |= 0x80000000u;
        }
        add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        addHolder<View_Overview::ViewHolder_Overview>("LayerMain", "View_Overview");
        add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        add<View_ChView>("LayerChView", "View_ChView");
        add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        show();
    }
    // Feeds every meter bank: a falling shape across the positions.
    static void feedMeters() { MainLayersBench::feedMeters(127, 7, 3, 60); }
};

// The floor of a bank switch: one plain label per bar shown, given its
// channel's name and moved to its bar's place.
void msbShowPlainLabels(std::vector<std::unique_ptr<QLabel>>& labels, const std::vector<ZorvanChInfo>& channels)
{
    for (std::size_t i = 0; i < channels.size() && i < labels.size(); ++i) {
        labels[i]->setText(QStringLiteral("%1 %2").arg(channels[i].getKind()).arg(channels[i].getIndex() + 1));
        labels[i]->move(static_cast<int>(i) * 99, 46);
    }
}

// The overview made from nothing: a bar per channel of the first kinds into
// its cache, then the table of bank 3 (the 40 inputs), taken from the cache.
void BM_OverviewBuildBars(benchmark::State& state)
{
    MainScreensBench b;
    if (!b.ready()) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    (void)b.gui->getChStripCollection()->selectBank(3);
    UIWidgets::ViewHolder* holder = b.gui->viewHolder(QStringLiteral("View_Overview"));
    QWidget* parent = b.window->rootWidget();
    int built = 0;
    auto build = [&] {
        std::unique_ptr<UIWidgets::View> v(holder->createInstance(parent));
        auto* overview = static_cast<View_Overview*>(v.get());
        built = overview->cachedCellCount();
        (void)overview->onFaderBankChanged(3);
        benchmark::DoNotOptimize(overview->bars().size());
        return overview->bars().size();
    };
    if (holder == nullptr || build() != 40 || built < 40) {
        state.SkipWithError("the overview did not build the bars of the 40 inputs");
        return;
    }
    // Floor: as many plain widgets built (and destroyed) as one overview
    // build makes.
    const int widgetsBefore = QApplication::allWidgets().size();
    std::unique_ptr<UIWidgets::View> counted(holder->createInstance(parent));
    (void)static_cast<View_Overview*>(counted.get())->onFaderBankChanged(3);
    const int widgets = QApplication::allWidgets().size() - widgetsBefore;
    counted.reset();
    const double floorMs = benchFloorMs(
        [&] {
            QWidget root;
            for (int i = 0; i < widgets; ++i) {
                (void)new QWidget(&root);
            }
        },
        3);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(build());
    }
    benchReport(state, t0, floorMs);
    state.counters["bars"] = built;
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_OverviewBuildBars)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bank 0 and back from the bank `other`: the overview open, the selected
// channel on input 1.
void msbBankSwitch(benchmark::State& state, std::int32_t other)
{
    MainScreensBench b;
    if (!b.ready()) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    (void)b.gui->getChStripCollection()->selectBank(0);
    b.select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    if (hlib_failed(b.open("View_Overview"))) {
        state.SkipWithError("the overview did not open");
        return;
    }
    QCoreApplication::processEvents();
    auto* v = b.view<View_Overview>("View_Overview");
    MsbBank* to = b.gui->banks[other];
    MsbBank* from = b.gui->banks[0];
    auto shows = [&](const MsbBank& bank) {
        if (v->bars().size() != static_cast<int>(bank.channels.size())) {
            return false;
        }
        for (std::size_t i = 0; i < bank.channels.size(); ++i) {
            if (!v->bars().at(static_cast<int>(i))->chInfo().isSameChannel(bank.channels[i])) {
                return false;
            }
        }
        return true;
    };
    if (v == nullptr || !shows(*from) || hlib_failed(v->onFaderBankChanged(other)) || !shows(*to) ||
        hlib_failed(v->onFaderBankChanged(0)) || !shows(*from)) {
        state.SkipWithError("the bank switch did not show the bank's channels");
        return;
    }
    std::vector<ZorvanChInfo> both = from->channels;
    both.insert(both.end(), to->channels.begin(), to->channels.end());
    // Floor: both banks' channels shown on plain labels, one per bar.
    QWidget plainRoot;
    std::vector<std::unique_ptr<QLabel>> labels;
    for (std::size_t i = 0; i < std::max(from->channels.size(), to->channels.size()); ++i) {
        labels.push_back(std::make_unique<QLabel>(&plainRoot));
    }
    const double floorMs = benchFloorMs(
        [&] {
            msbShowPlainLabels(labels, to->channels);
            msbShowPlainLabels(labels, from->channels);
        },
        50);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(v->onFaderBankChanged(other));
        benchmark::DoNotOptimize(v->onFaderBankChanged(0));
    }
    benchReport(state, t0, floorMs);
    state.counters["bars"] = static_cast<double>(both.size());
}

void BM_OverviewBankSwitchInPlace(benchmark::State& state) { msbBankSwitch(state, 1); }
BENCHMARK(BM_OverviewBankSwitchInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OverviewBankSwitchOtherCount(benchmark::State& state) { msbBankSwitch(state, 2); }
BENCHMARK(BM_OverviewBankSwitchOtherCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// One selected-channel change, delivered, with the posted requests run; the
// tool bar, the overview, the empty page, the navigation strip and the
// channel view all made and kept. Argument 0: the overview is the current
// page (the channel view closed again); 1: the channel view stays open over
// it and follows the channel.
void BM_SelectedChannelChangeAllMainPages(benchmark::State& state)
{
    MainScreensBench b;
    if (!b.ready()) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    const bool chViewOpen = state.range(0) != 0;
    (void)b.gui->getChStripCollection()->selectBank(3);
    b.select(ZorvanChInfo(ZorvanChInfo::kMonitor, 0));
    const char* order[] = {"View_ToolBar", "View_SelChEmpty", "View_ChView", "View_Overview"};
    for (const char* name : order) {
        if (hlib_failed(b.open(name))) {
            state.SkipWithError("a main page did not open");
            return;
        }
        QCoreApplication::processEvents();
    }
    if (!chViewOpen) {
        (void)b.gui->closeView(QStringLiteral("LayerChView"), QString(), false);
    }
    b.select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    QCoreApplication::processEvents();
    auto* overview = b.view<View_Overview>("View_Overview");
    auto* chView = b.view<View_ChView>("View_ChView");
    if (b.view<View_ToolBar>("View_ToolBar") == nullptr || overview == nullptr || chView == nullptr ||
        b.view<View_SelChEmpty>("View_SelChEmpty") == nullptr ||
        b.view<View_SelChNavigation>("View_SelChNavigation") == nullptr ||
        (b.gui->layer(QStringLiteral("LayerChView"))->currentView() == QLatin1String("View_ChView")) != chViewOpen) {
        state.SkipWithError("a main page was not made");
        return;
    }
    const std::vector<ZorvanChInfo> channels = msbInputs(0, 40);
    std::size_t next = 17;
    auto step = [&] {
        b.select(channels[next]);
        QCoreApplication::processEvents();
        next = (next + 9) % channels.size();
    };
    step();
    const bool followed = chViewOpen ? chView->leftChannel().isSameChannel(channels[17])
                                     : overview->selectedStripIndex() == 17 && overview->bars().at(17)->isSelected();
    if (b.selected() != channels[17].encode() || !followed) {
        state.SkipWithError("the current page did not follow the selected channel");
        return;
    }
    // Floor: the selection stored in a plain map and one plain label per kept
    // page given the channel's name and painted.
    std::map<std::string, std::uint32_t> plainMemory;
    std::vector<std::unique_ptr<QLabel>> labels;
    for (int i = 0; i < 5; ++i) {
        labels.push_back(std::make_unique<QLabel>());
        labels.back()->resize(120, 30);
    }
    QPixmap labelTarget(120, 30);
    std::size_t floorNext = 17;
    const double floorMs = benchFloorMs(
        [&] {
            const ZorvanChInfo& c = channels[floorNext];
            plainMemory["/ConsoleSetup/Common:0/SelectedCH:0"] = c.encode();
            for (const auto& label : labels) {
                label->setText(QStringLiteral("CH%1").arg(c.getIndex() + 1));
                label->render(&labelTarget);
            }
            floorNext = (floorNext + 9) % channels.size();
        },
        200);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        step();
    }
    benchReport(state, t0, floorMs);
    state.counters["period_ms"] = ZorvanGUISystem::kEventPeriodMs;
    state.counters["pages"] = 5;
    state.SetLabel(chViewOpen ? "channel view open" : "overview current");
}
BENCHMARK(BM_SelectedChannelChangeAllMainPages)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The meter bridge's paint (the meter tab with its bars of the output
// buses), as the tool bar's 50 ms timer asks, against the same bars filled
// as plain rectangles.
void BM_ToolBarMeterBridgePaint(benchmark::State& state)
{
    MainScreensBench b;
    if (!b.ready() || hlib_failed(b.open("View_ToolBar"))) {
        state.SkipWithError("the tool bar did not open");
        return;
    }
    QCoreApplication::processEvents();
    auto* bar = b.view<View_ToolBar>("View_ToolBar");
    UIWidgets::PAButton* meter = bar != nullptr ? bar->tabButton(2) : nullptr;
    if (meter == nullptr) {
        state.SkipWithError("no meter tab");
        return;
    }
    QImage silent(meter->size(), QImage::Format_ARGB32_Premultiplied);
    silent.fill(Qt::transparent);
    (void)ZorvanMeterPool::getInstance().reset();
    meter->render(&silent);
    MainScreensBench::feedMeters();
    QImage fed(meter->size(), QImage::Format_ARGB32_Premultiplied);
    fed.fill(Qt::transparent);
    meter->render(&fed);
    int bars = 0;
    for (int g = 0; g < View_ToolBar::kGroupCount; ++g) {
        bars += bar->barPositions(static_cast<View_ToolBar::MeterGroup>(g)).size();
    }
    if (bars == 0 || fed == silent) {
        state.SkipWithError("the meter bridge drew no bars");
        return;
    }
    // The floor: every bar at its place and height as a plain rectangle.
    QImage plain(meter->size(), QImage::Format_ARGB32_Premultiplied);
    auto drawPlain = [&] {
        plain.fill(Qt::transparent);
        QPainter painter(&plain);
        const ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
        for (int g = 0; g < View_ToolBar::kGroupCount; ++g) {
            const auto group = static_cast<View_ToolBar::MeterGroup>(g);
            const int id = bar->meterId(group);
            const auto bankId = static_cast<std::uint32_t>(id);
            const METERPOOL::MeterBank* bank = id >= 0 && bankId < pool.getBankCount() ? pool.getBank(bankId) : nullptr;
            if (bank == nullptr || bank->levels() == nullptr) {
                continue;
            }
            const bool stereo = group == View_ToolBar::kGroupStMix || group == View_ToolBar::kGroupStereo ||
                                group == View_ToolBar::kGroupMonitor;
            const int width = stereo ? 4 : 5;
            const QVector<int>& xs = bar->barPositions(group);
            for (int i = 0; i < xs.size(); ++i) {
                const int level = bank->levelAt(static_cast<std::uint32_t>(i));
                const int h = View_ToolBar::barHeight(level, stereo);
                painter.fillRect(QRect(xs.at(i), 44 - h, width, h), Qt::yellow);
                if (View_ToolBar::isOverLevel(level)) {
                    painter.fillRect(QRect(xs.at(i), 5, width, 4), Qt::magenta);
                }
            }
        }
    };
    const double floorMs = benchFloorMs(drawPlain, 200);
    QImage target(meter->size(), QImage::Format_ARGB32_Premultiplied);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        meter->render(&target);
    }
    benchReport(state, t0, floorMs);
    state.counters["bars"] = bars;
}
BENCHMARK(BM_ToolBarMeterBridgePaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
