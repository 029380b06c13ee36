// Benchmarks of the console views: building the 69 channel bars of a QZ6
// overview (against the floor of the same widget tree made of plain Qt
// widgets, printing product, floor and ratio), one selected-channel change
// with every bar present, and the key filter's cost per event. Each first
// checks that the timed call works.

#include "bench_overview.h"

#include "Widget_ChNamePlate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRect>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZORVAN;

constexpr int kOverviewBars = 69;
constexpr const char* kSelected = "/ConsoleSetup/Common:0/SelectedCH:0";

// The QZ6 memory registered with the broker, the console GUI system with
// its model and an overview-sized screen.
class ViewsBench : public OverviewBench {
public:
    ViewsBench() : OverviewBench(kOverviewBars) {}
    // The first 69 channels in the console's order, from input 1.
    static std::vector<ZorvanChInfo> overviewChannels()
    {
        std::vector<ZorvanChInfo> out;
        ZorvanChInfo c(ZorvanChInfo::kInput, 0);
        for (int i = 0; i < kOverviewBars && c.isValid(); ++i) {
            out.push_back(c);
            (void)c.moveNext();
        }
        return out;
    }
    // Builds the overview's bars side by side; answers how many got their
    // name plate.
    int buildBars()
    {
        bars.clear();
        int plates = 0;
        int x = 0;
        for (const ZorvanChInfo& c : overviewChannels()) {
            plates += addBar(c, x)->namePlate() != nullptr ? 1 : 0;
        }
        return plates;
    }
};

// The shape of a widget tree: each widget's parent (an index, -1 for a
// root) and geometry, parents before their children.
struct WidgetTreeShape {
    std::vector<int> parent;
    std::vector<QRect> geometry;
};

WidgetTreeShape shapeOf(const std::vector<std::unique_ptr<Widget_ChBar>>& roots)
{
    WidgetTreeShape shape;
    std::vector<const QWidget*> order;
    for (const auto& r : roots) {
        order.push_back(r.get());
        shape.parent.push_back(-1);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const QObject* child : order[i]->children()) {
            if (const auto* w = qobject_cast<const QWidget*>(child)) {
                order.push_back(w);
                shape.parent.push_back(static_cast<int>(i));
            }
        }
    }
    for (const QWidget* w : order) {
        shape.geometry.push_back(w->geometry());
    }
    return shape;
}

// The floor of a build: the previous tree destroyed and the same tree made
// again of plain widgets and shown, with the posted events delivered in
// between as the benchmark does. The fastest of five rounds of ten, in ms.
double plainTreeFloorMs(QWidget* screen, const WidgetTreeShape& shape)
{
    using Clock = std::chrono::steady_clock;
    std::vector<std::unique_ptr<QWidget>> roots;
    auto build = [&] {
        roots.clear();
        std::vector<QWidget*> made(shape.parent.size(), nullptr);
        for (std::size_t i = 0; i < shape.parent.size(); ++i) {
            const int p = shape.parent[i];
            if (p < 0) {
                roots.push_back(std::make_unique<QWidget>(screen));
                made[i] = roots.back().get();
            } else {
                made[i] = new QWidget(made[static_cast<std::size_t>(p)]);
            }
            made[i]->setGeometry(shape.geometry[i]);
        }
        for (const auto& r : roots) {
            r->show();
        }
    };
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        Clock::duration spent{};
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::sendPostedEvents();
            const auto t0 = Clock::now();
            build();
            spent += Clock::now() - t0;
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(spent).count() / 10.0);
    }
    roots.clear();
    QCoreApplication::sendPostedEvents();
    return best;
}

void BM_BuildOverviewBars(benchmark::State& state)
{
    ViewsBench b;
    if (!b.ready) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    const int expected = static_cast<int>(ViewsBench::overviewChannels().size());
    if (expected != kOverviewBars || b.buildBars() != kOverviewBars) {
        state.SkipWithError("the overview's bars were not built");
        return;
    }
    const WidgetTreeShape shape = shapeOf(b.bars);
    const double floorMs = plainTreeFloorMs(b.window->rootWidget(), shape);
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    for (auto _ : state) {
        // What the event loop does between two builds of the overview: the
        // events the last build posted (a polish request for every widget
        // made) are delivered. Left queued they pile up over the iterations
        // and every widget destroyed searches the whole queue for its own,
        // a cost that grows with the number of iterations and that the
        // overview never meets.
        state.PauseTiming();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(b.buildBars());
        spent += Clock::now() - t0;
    }
    const double ms = std::chrono::duration<double, std::milli>(spent).count() /
                      static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["bars"] = kOverviewBars;
    state.counters["widgets"] = static_cast<double>(shape.parent.size());
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}
BENCHMARK(BM_BuildOverviewBars)->Unit(benchmark::kMillisecond);

// What the overview does when the selected channel moves: the memory write
// delivered, the old strip deselected and the new one selected.
void BM_SelectedChannelChange(benchmark::State& state)
{
    ViewsBench b;
    if (!b.ready || b.buildBars() != kOverviewBars) {
        state.SkipWithError("overview not built");
        return;
    }
    std::size_t current = 0;
    auto step = [&] {
        const std::size_t next = (current + 1) % b.bars.size();
        (void)b.gui->writeParameter(kSelected, HVariant(b.bars[next]->chInfo().encode()));
        (void)b.gui->onMemoryChangedEvent();
        (void)b.bars[current]->setSelected(false);
        (void)b.bars[next]->setSelected(true);
        current = next;
    };
    step();
    if (!b.bars[current]->isSelected() ||
        static_cast<std::uint32_t>(b.gui->readParameter(kSelected).toInt()) != b.bars[current]->chInfo().encode()) {
        state.SkipWithError("selection did not move");
        return;
    }
    for (auto _ : state) {
        step();
    }
}
BENCHMARK(BM_SelectedChannelChange)->Unit(benchmark::kMicrosecond);

// The application filter's classification of events it lets pass: a key
// outside the table and a mouse move.
void BM_KeyFilterPerEvent(benchmark::State& state)
{
    ViewsBench b;
    if (!b.ready) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    QWidget* target = b.window->rootWidget();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    if (b.gui->classifyInputEvent(target, &key) || b.gui->classifyInputEvent(target, &move) ||
        b.gui->classifyInputEvent(target, &copy)) {
        state.SkipWithError("an unconsumed event was consumed");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    QEvent* e = which == 0 ? static_cast<QEvent*>(&key) : which == 1 ? static_cast<QEvent*>(&move) : &copy;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.gui->classifyInputEvent(target, e));
    }
    state.SetLabel(which == 0 ? "key Q" : which == 1 ? "mouse move" : "Ctrl+C");
}
BENCHMARK(BM_KeyFilterPerEvent)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
