// Benchmarks of the GUI framework: refreshing a large view, meters on their
// own timers against one shared timer, a factory build and a full-screen
// nine-patch. Each first checks that the timed call works.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAMeter.h"
#include "gui_PAWidgetFactory.h"
#include "gui_Painting.h"

#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace UIWidgets;

// Shared by the benchmarks, so the parameter memory is loaded once. The first call comes from
// main, after the application object exists and before any benchmark runs.
GuiTest::Memory& memory()
{
    static GuiTest::Memory m;
    return m;
}

// A view that fills "#CH" with its channel.
class ChannelRoot : public PAWidget {
public:
    // Edits the address in place and returns true only when it replaced something. With channel 3,
    // "/Mixing/#CH/Fader:0/On:0" becomes "/Mixing/InputChannel:3/Fader:0/On:0".
    bool expandAddress(QObject* /*origin*/, QString& address) override
    {
        if (address.contains(QLatin1String("#CH"))) {
            address.replace(QLatin1String("#CH"), QStringLiteral("InputChannel:%1").arg(channel));
            return true;
        }
        return false;
    }
    // Assigning this changes no binding by itself; refreshParameters has to follow before the
    // leaves resolve to the new channel.
    int channel = 0;
};

// 500 bound widgets under 5 x 5 x 4 containers (four levels).
std::unique_ptr<ChannelRoot> buildDeepView(int* bound)
{
    // The caller owns the root, and Qt's parent links own everything below it, so the raw pointers
    // created here need no delete. The models are set before the leaves receive their addresses.
    auto root = std::make_unique<ChannelRoot>();
    (void)root->setModels(&memory().models, &memory().expressions);
    const char* leaves[] = {"/Mixing/#CH/Fader:0/Level:0", "/Mixing/#CH/Fader:0/On:0", "/Mixing/#CH/ToMix:%1/Pan:0",
                            "/Mixing/#CH/ToMix:%1/Level:0", "/Mixing/#CH/Input:0/Gain:0"};
    *bound = 0;
    for (int a = 0; a < 5; ++a) {
        auto* l1 = new PAWidget(root.get());
        for (int b = 0; b < 5; ++b) {
            auto* l2 = new PAWidget(l1);
            for (int c = 0; c < 4; ++c) {
                auto* l3 = new PAWidget(l2);
                for (int d = 0; d < 5; ++d) {
                    auto* leaf = new PAWidget(l3);
                    // Only the mix number, 0 to 3, is filled in here; "#CH" stays for the root to
                    // expand. A plain replace leaves addresses without "%1" unchanged, where
                    // QString::arg would print a warning.
                    const QString address = QString::fromUtf8(leaves[d]).replace(QLatin1String("%1"),
                                                                                   QString::number(c));
                    (void)leaf->setParameterName(address, 0, false);
                    // Counts only leaves that really got model data. A full result is 5 x 5 x 4 x
                    // 5 = 500, which the callers require.
                    if (leaf->modelData(0) != nullptr) {
                        ++*bound;
                    }
                }
            }
        }
    }
    return root;
}

void BM_RefreshParametersUnchanged(benchmark::State& state)
{
    int bound = 0;
    auto root = buildDeepView(&bound);
    if (bound != 500 || root->refreshParameters(false) != 0) {
        state.SkipWithError("the deep view did not bind 500 widgets");
        return;
    }
    for (auto _ : state) {
        // Nothing changes between passes, so this is the cost of walking the tree and finding
        // nothing to rebind.
        benchmark::DoNotOptimize(root->refreshParameters(false));
    }
    state.counters["widgets"] = bound;
}
BENCHMARK(BM_RefreshParametersUnchanged);

void BM_RefreshParametersChannelChange(benchmark::State& state)
{
    int bound = 0;
    auto root = buildDeepView(&bound);
    // The view was built with channel 0, so finding "InputChannel:1" in the last leaf shows that
    // the change reached the bottom of the tree.
    root->channel = 1;
    (void)root->refreshParameters(false);
    auto* leaf = root->findChildren<PAWidget*>().last();
    if (bound != 500 || leaf->slot(0)->resolvedAddress().indexOf(QLatin1String("InputChannel:1")) < 0) {
        state.SkipWithError("a channel change did not rebind");
        return;
    }
    int channel = 1;
    for (auto _ : state) {
        // Starting from 1, the sequence is 2, 3 and so on to 7, then 0 and 1 again. Every pass
        // therefore differs from the one before, and none falls back to the unchanged case.
        root->channel = (channel = (channel + 1) % 8);
        benchmark::DoNotOptimize(root->refreshParameters(false));
    }
}
BENCHMARK(BM_RefreshParametersChannelChange);

// Constant readings keep the meter workload the same in both timer variants.
class SteadyLevel : public PAMeter::IPAMeterAccessor {
public:
    std::uint32_t getLevel() override { return 80; }
    std::uint32_t getRawLevel() override { return 80; }
    std::uint32_t getPeakLevel() override { return 100; }
};

// 100 shown meters repainting every 30 ms for 300 ms of event loop; paints
// counts what was drawn, the CPU time what it cost.
void runMeters(benchmark::State& state, bool shared)
{
    // Declared before the window, so it outlives the meters, which are the window's children and
    // hold its address.
    SteadyLevel level;
    PAWidget window;
    window.resize(800, 480);
    window.setDebuggable(false);
    std::vector<PAMeter*> meters;
    for (int i = 0; i < 100; ++i) {
        auto* m = new PAMeter(&window);
        // Two rows of 50. Meter 73 lands in column 23 of row 1, at x = 368 and y = 240. The last
        // column ends at 796 and the second row at 470, so all meters lie inside the 800 x 480
        // window.
        m->setGeometry((i % 50) * 16, (i / 50) * 240, 12, 230);
        (void)m->setLevelFace(1, "#58D68D");
        (void)m->setBackgroundFace(1, "#0B3D20");
        m->setAccessor(&level);
        // The only setting that differs between the two meter benchmarks.
        m->setSharedTimer(shared);
        meters.push_back(m);
    }
    window.show();
    // Lets the pending show events be handled before the timer check and before counting starts.
    QCoreApplication::processEvents();
    if (!meters.front()->isTimerRunning()) {
        state.SkipWithError("the meters run no timer");
        return;
    }
    std::uint64_t paints = 0;
    for (auto _ : state) {
        // Paint counts are cumulative, so each iteration takes the difference of two sums. This
        // leaves out paints made during setup.
        std::uint64_t before = 0;
        for (PAMeter* m : meters) {
            before += m->paintCount();
        }
        // Sleep in the event loop so that the CPU time is the meters' own.
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        (void)loop.exec();
        std::uint64_t after = 0;
        for (PAMeter* m : meters) {
            after += m->paintCount();
        }
        paints += after - before;
    }
    // Averaged over the iterations. At one paint per 30 ms, 100 meters would give about 100 x 10 =
    // 1000; a lower figure means that repaints were merged or delayed.
    state.counters["paints_per_300ms"] =
        benchmark::Counter(static_cast<double>(paints), benchmark::Counter::kAvgIterations);
}

void BM_MetersOwnTimers(benchmark::State& state)
{
    runMeters(state, false);
}
// The count is fixed because an iteration mostly sleeps. Left to itself, the library chooses the
// count from CPU time and would run far more of these 300 ms waits.
BENCHMARK(BM_MetersOwnTimers)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_MetersSharedTimer(benchmark::State& state)
{
    runMeters(state, true);
}
BENCHMARK(BM_MetersSharedTimer)->Iterations(5)->Unit(benchmark::kMillisecond);

// 300 records: labels, buttons and sliders, 100 of each, bound.
const WidgetDescriptor* factoryTable()
{
    // Descriptors hold raw pointers to the address strings and to the label, button and slider
    // records, so all of these are static and live as long as the table.
    static std::vector<WidgetDescriptor> table;
    static std::vector<std::string> addresses;
    static const LabelRecord label{true, 0, "#FFFFFF", Qt::AlignCenter, nullptr, HVariant(), 1, "#000000"};
    static const ButtonRecord button{0, true, "ON", Qt::AlignCenter, 2,
                                     {{HVariant(std::uint32_t{0}), 0, "#FFFFFF", nullptr, nullptr, 1, "#333333", nullptr},
                                      {HVariant(std::uint32_t{1}), 0, "#000000", nullptr, nullptr, 1, "#FFCC00", nullptr}},
                                     0};
    static const SliderRecord slider;
    if (table.empty()) {
        addresses.reserve(300);
        for (int i = 0; i < 100; ++i) {
            // Channels wrap at 40, so several widgets share a parameter: records 0, 40 and 80 all
            // use channel 0.
            const int ch = i % 40;
            addresses.push_back("/Mixing/InputChannel:" + std::to_string(ch) + "/Fader:0/Level:0");
            addresses.push_back("/Mixing/InputChannel:" + std::to_string(ch) + "/Fader:0/On:0");
            addresses.push_back("/Mixing/InputChannel:" + std::to_string(ch) + "/Input:0/Gain:0");
        }
        // This second loop starts only when all addresses are stored, since growing the vector
        // could move the strings and invalidate pointers from c_str().
        for (int i = 0; i < 100; ++i) {
            // Cells of 40 x 90, 20 to a row: i = 47 gives x = 280 and y = 180. Label, button and
            // slider are stacked with heights 20 + 30 + 40, which fill the cell exactly.
            const int x = (i % 20) * 40;
            const int y = (i / 20) * 90;
            table.push_back({2, "Label", x, y, 40, 20, addresses[3 * i].c_str(), nullptr, nullptr, false, nullptr, 0,
                             nullptr, 0, &label, nullptr});
            table.push_back({3, "Button", x, y + 20, 40, 30, addresses[3 * i + 1].c_str(), nullptr, nullptr, true,
                             nullptr, 0, nullptr, 0, &button, nullptr});
            table.push_back({7, "Slider", x, y + 50, 40, 40, addresses[3 * i + 2].c_str(), nullptr, nullptr, true,
                             nullptr, 0, nullptr, 0, &slider, nullptr});
        }
        // The table is passed without a length, so this record with a null name marks its end. It
        // adds no widget: 301 records make 300 children.
        table.push_back({0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, nullptr,
                         nullptr});
    }
    return table.data();
}

void BM_FactoryBuild300(benchmark::State& state)
{
    PAWidgetFactory factory;
    {
        PAWidget parent;
        (void)parent.setModels(&memory().models, &memory().expressions);
        // Checking the last child for model data shows that the build got to the end of the table
        // and bound what it made there.
        if (factory.build(&parent, factoryTable()) != 0 || parent.children().size() != 300 ||
            static_cast<PAWidget*>(parent.children().last())->modelData(0) == nullptr) {
            state.SkipWithError("the factory did not build 300 bound widgets");
            return;
        }
    }
    for (auto _ : state) {
        // A new parent per iteration keeps the widget count at 300. Destroying it with its
        // children is part of the measured time.
        PAWidget parent;
        (void)parent.setModels(&memory().models, &memory().expressions);
        benchmark::DoNotOptimize(factory.build(&parent, factoryTable()));
    }
}
BENCHMARK(BM_FactoryBuild300)->Unit(benchmark::kMillisecond);

void BM_NinePatchFullScreen(benchmark::State& state)
{
    QPixmap picture(60, 60);
    picture.fill(Qt::darkCyan);
    QImage target(800, 480, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    // Borders of 25 leave a 10 x 10 centre in the 60 x 60 picture, which has to cover 750 x 430 of
    // the target.
    if (drawNinePatch(painter, target.rect(), picture, 25, 25, 25, 25) != 0) {
        state.SkipWithError("the nine-patch failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawNinePatch(painter, target.rect(), picture, 25, 25, 25, 25));
    }
}
BENCHMARK(BM_NinePatchFullScreen);

}  // namespace

// A custom main is needed because Qt widgets and pixmaps require the application object first. A
// failed load of the parameter memory ends the program with 1 before any benchmark runs, as the
// bound views depend on it.
int main(int argc, char** argv)
{
    (void)GuiTest::app();
    if (hlib_failed(memory().loadResult)) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
