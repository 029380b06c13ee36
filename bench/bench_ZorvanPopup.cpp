// Benchmarks of the FX type chooser: opening it and letting it slide in
// until fully shown, then choosing a type (name written, effect reset to the
// type's defaults), against a bare widget shown in the same window; and the
// choice alone on an open chooser. Each first checks that a choice writes
// the plug-in name into the memory.

#include "../lib/ZorvanGUI/Popup/tests/popup_test_support.h"

#include "bench_broker_memory.h"
#include "ZorvanResources.h"

#include "gui_PAButton.h"

#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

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
    int n = 0;
    for (auto _ : state) {
        const int type = (n++ % 2) == 0 ? EffectType::kChorus : EffectType::kEcho;
        if (!zpbOpenAndChoose(console, type)) {
            state.SkipWithError("a choice was not written");
            break;
        }
        state.PauseTiming();
        zpbClose(console);
        state.ResumeTiming();
    }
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
    int n = 1;
    for (auto _ : state) {
        (void)view->setTypeButtonsClickable(true);
        zpbClick(buttons[n++ % 2]);
    }
    if (console.readText(kZpbPlugin) != ((n % 2) == 0 ? "Echo" : "Chorus")) {
        state.SkipWithError("the last choice was not written");
    }
}
BENCHMARK(BM_ChooseType)->Unit(benchmark::kMicrosecond);

// The reference: a bare widget shown in the console window.
void BM_BareWidgetShow(benchmark::State& state)
{
    (void)GuiTest::app();
    BrokerQZ6Memory memory;
    Console console(memory);
    if (hlib_failed(console.result)) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    for (auto _ : state) {
        QWidget widget(console.window->rootWidget());
        widget.setGeometry(0, 46, 800, 434);
        widget.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(widget.isVisible());
    }
}
BENCHMARK(BM_BareWidgetShow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
