// Benchmarks of the FX type chooser: opening it and letting it slide in
// until fully shown, then choosing a type (name written, effect reset to the
// type's defaults), against a bare widget shown in the same window; and the
// choice alone on an open chooser. Each first checks that a choice writes
// the plug-in name into the memory, then prints the product's time, a plain
// floor's measured in the same run and their ratio.

#include "../lib/ZorvanGUI/Popup/tests/popup_test_support.h"

#include "bench_broker_memory.h"
#include "ZorvanResources.h"

#include "gui_PAButton.h"

#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace ZORVAN;
using Console = PopupTest::Console<BrokerQZ6Memory>;

const char* const kZpbPlugin = "/FX/FX:0/Param:0/PluginName:0";

using ZpbClock = std::chrono::steady_clock;

double zpbSince(ZpbClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(ZpbClock::now() - t0).count();
}

// The fastest of five rounds of count calls, in ms per call.
double zpbFloorMs(const std::function<void()>& call, int count)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = ZpbClock::now();
        for (int i = 0; i < count; ++i) {
            call();
        }
        best = std::min(best, zpbSince(t0) / count);
    }
    return best;
}

// Prints the product's ms per iteration (timedMs in all), the floor's and
// their ratio.
void zpbReport(benchmark::State& state, double timedMs, double floorMs)
{
    const double ms = timedMs / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}

// A bare widget over the console's view area, shown and its events run.
void zpbShowBareWidget(QWidget* root)
{
    QWidget widget(root);
    widget.setGeometry(0, 46, 800, 434);
    widget.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(widget.isVisible());
}

QVariantMap zpbArgs()
{
    return {{QStringLiteral("_FxKind"), QVariant::fromValue(EffectType::kRackFx1)},
            {QStringLiteral("_FxId"), QVariant(0u)},
            {QStringLiteral("_ChInfo"), QVariant::fromValue(ZorvanChInfo(ZorvanChInfo::kMix, 0))}};
}

// Runs the event loop until the slide has stopped (at most 2 s).
bool zpbWaitStopped(View_FxSelectType* view)
{
    QElapsedTimer clock;
    clock.start();
    while (view->slideAnimation().state() != QAbstractAnimation::Stopped) {
        if (clock.elapsed() > 2000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A press and release at the middle of the widget.
void zpbClick(QWidget* widget)
{
    const QPointF at(widget->width() / 2, widget->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at.toPoint()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    (void)QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at.toPoint()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    (void)QApplication::sendEvent(widget, &release);
}

// Opens the chooser fully and picks the type; the view is closed again.
// True when the plug-in name of the effect became the type's.
bool zpbOpenAndChoose(Console& console, int type)
{
    if (hlib_failed(console.gui->openView(QStringLiteral("View_FxSelectType"), zpbArgs(), false))) {
        return false;
    }
    View_FxSelectType* view = console.chooser();
    if (view == nullptr || !zpbWaitStopped(view)) {
        return false;
    }
    UIWidgets::PAButton* button = view->typeButton(type);
    if (button == nullptr) {
        return false;
    }
    zpbClick(button);
    const std::string written = console.readText(kZpbPlugin);
    return written == EffectType::pluginName(static_cast<unsigned>(type)).toStdString();
}

void zpbClose(Console& console)
{
    View_FxSelectType* view = console.chooser();
    (void)console.gui->closeView(QStringLiteral("LayerIncoming"), QString(), false);
    if (view != nullptr) {
        (void)zpbWaitStopped(view);
    }
    QCoreApplication::processEvents();
}

void BM_OpenSlideAndChoose(benchmark::State& state)
{
    (void)GuiTest::app();
    (void)registerResources();
    BrokerQZ6Memory memory;
    Console console(memory);
    if (hlib_failed(console.result)) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    if (!zpbOpenAndChoose(console, EffectType::kSingleDelay)) {
        state.SkipWithError("choosing OUTPUT DELAY did not write \"SingleDelay\"");
        return;
    }
    zpbClose(console);
    // Floor: a bare widget shown over the same area of the same window.
    QWidget* root = console.window->rootWidget();
    const double floorMs = zpbFloorMs([root] { zpbShowBareWidget(root); }, 20);
    int n = 0;
    double timedMs = 0.0;
    for (auto _ : state) {
        const int type = (n++ % 2) == 0 ? EffectType::kChorus : EffectType::kEcho;
        const auto t0 = ZpbClock::now();
        if (!zpbOpenAndChoose(console, type)) {
            state.SkipWithError("a choice was not written");
            break;
        }
        timedMs += zpbSince(t0);
        state.PauseTiming();
        zpbClose(console);
        state.ResumeTiming();
    }
    zpbReport(state, timedMs, floorMs);
}
BENCHMARK(BM_OpenSlideAndChoose)->Unit(benchmark::kMillisecond)->Iterations(20);

// The choice alone: press and release a type button of the open chooser.
void BM_ChooseType(benchmark::State& state)
{
    (void)GuiTest::app();
    (void)registerResources();
    BrokerQZ6Memory memory;
    Console console(memory);
    if (hlib_failed(console.result) ||
        hlib_failed(console.gui->openView(QStringLiteral("View_FxSelectType"), zpbArgs(), false)) ||
        console.chooser() == nullptr || !zpbWaitStopped(console.chooser())) {
        state.SkipWithError("chooser not open");
        return;
    }
    View_FxSelectType* view = console.chooser();
    UIWidgets::PAButton* buttons[2] = {view->typeButton(EffectType::kChorus), view->typeButton(EffectType::kEcho)};
    if (buttons[0] == nullptr || buttons[1] == nullptr) {
        state.SkipWithError("no type buttons");
        return;
    }
    zpbClick(buttons[0]);
    if (console.readText(kZpbPlugin) != "Chorus") {
        state.SkipWithError("the choice was not written");
        return;
    }
    // Floor: the type's plug-in name written straight through the GUI
    // system and delivered (without the press, the release and the reset
    // of the effect to the type's defaults).
    int plainN = 0;
    bool plainWritten = true;
    const double floorMs = zpbFloorMs(
        [&] {
            // Ends on "Echo", so that the choice of Chorus below is a change.
            const char* name = (plainN++ % 2) == 0 ? "Chorus" : "Echo";
            const HVariant value(name, static_cast<int>(std::strlen(name) + 1));
            plainWritten = !hlib_failed(console.write(kZpbPlugin, value)) && plainWritten;
        },
        50);
    const bool plainLast = console.readText(kZpbPlugin) == "Echo";
    (void)view->setTypeButtonsClickable(true);
    zpbClick(buttons[0]);
    if (!plainWritten || !plainLast || console.readText(kZpbPlugin) != "Chorus") {
        state.SkipWithError("the plain write or the choice after it was not written");
        return;
    }
    int n = 1;
    const auto t0 = ZpbClock::now();
    for (auto _ : state) {
        (void)view->setTypeButtonsClickable(true);
        zpbClick(buttons[n++ % 2]);
    }
    const double timedMs = zpbSince(t0);
    if (console.readText(kZpbPlugin) != ((n % 2) == 0 ? "Echo" : "Chorus")) {
        state.SkipWithError("the last choice was not written");
        return;
    }
    zpbReport(state, timedMs, floorMs);
}
BENCHMARK(BM_ChooseType)->Unit(benchmark::kMicrosecond);

// The reference: a bare widget shown in the console window. It is itself
// the floor of the chooser's opening and has no plainer floor of its own, so
// it prints its product only.
void BM_BareWidgetShow(benchmark::State& state)
{
    (void)GuiTest::app();
    BrokerQZ6Memory memory;
    Console console(memory);
    if (hlib_failed(console.result)) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    {
        QWidget widget(console.window->rootWidget());
        widget.show();
        QCoreApplication::processEvents();
        if (!widget.isVisible()) {
            state.SkipWithError("the bare widget is not shown");
            return;
        }
    }
    QWidget* root = console.window->rootWidget();
    const auto t0 = ZpbClock::now();
    for (auto _ : state) {
        zpbShowBareWidget(root);
    }
    state.counters["product_ms"] = zpbSince(t0) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_BareWidgetShow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
