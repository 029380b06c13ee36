// The first opening of each console screen in a fresh editor: for every
// screen the editor registers on a console layer, a child of this program
// starts the editor (the QZ6 from its start dialog, offline, in a temporary
// home; not timed), opens the screen through the GUI system as a user's
// action does and paints it (rendered into an image of its size, with every
// widget it shows), then closes it and opens and paints it again. The floor
// is as many plain widgets as the screen holds, built in a widget of its
// size, shown and painted the same way, in the same child. The scene
// screen opens on a bank of 100 scenes and the library screen on a bank of
// 500 items, stored before the timing. Checked first:
// the opening answers success and the screen is shown.
//
// One benchmark per screen, named after it. Counters: product_ms (the
// first opening), again_ms (the second), widgets, floor_ms and ratio
// (product / floor). Goal: the first opening within one delivery period
// (30 ms) in a Release build. A screen the editor's start opens already
// says so in its label; its figures are those of opening it once more.
// Pin it like the other benchmarks (taskset -c 0,1); the children inherit
// the pinning.
#include "bench_editor_child.h"

#include "ZorvanClientViewRegistry.h"

#include "LibraryItemCacheList.h"
#include "Service/SceneItemCacheList.h"

#include "gui_View.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using ScreenClock = std::chrono::steady_clock;

constexpr const char* kOpenScreenArg = "--open-screen";
constexpr int kScreenReadyLimitMs = 120000;

// The arguments a user's action opens the screen with.
QVariantMap screenArgs(const QString& view)
{
    QVariantMap args;
    (void)view;
    return args;
}

// What the screen lists when a user opens it: the scene screen a bank of
// 100 scenes, the library screen a bank of 500 items. False when it could
// not be stored.
bool screenPrepare(const QString& view)
{
    if (view == QLatin1String("View_ServiceScene")) {
        for (int i = 0; i < 100; ++i) {
            char number[16];
            char title[32];
            (void)std::snprintf(number, sizeof number, "A%02d", i);
            (void)std::snprintf(title, sizeof title, "Scene %d", i);
            if (hlib_failed(ZORVAN::SceneItemCacheList::store(0, number, title, "comment"))) {
                return false;
            }
        }
    }
    if (view == QLatin1String("View_ServiceLibrary")) {
        const std::int32_t ch = ZORVAN::LibraryItemCacheList::channelTypeKey("CH");
        for (int i = 0; i < 500; ++i) {
            const std::string title = "Item " + std::to_string(i);
            if (hlib_failed(ZORVAN::LibraryItemCacheList::storeNewItem(ZORVAN::LibraryItemCacheList::BankA, ch,
                                                                       static_cast<std::uint32_t>(i % 40),
                                                                       title.c_str(), "comment", "Vocal"))) {
                return false;
            }
        }
    }
    return true;
}

double screenMs(ScreenClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(ScreenClock::now() - t0).count();
}

// Paints the widget and every child it shows into an image of its size.
void screenPaint(QWidget& widget)
{
    QImage image(widget.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget.render(&image);
}

// Builds count plain widgets that paint their background in a widget of
// size, shows and paints them: ms.
double screenFloorMs(QSize size, int count)
{
    const auto t0 = ScreenClock::now();
    QWidget holder;
    holder.resize(size);
    const int columns = 16;
    const int w = qMax(1, size.width() / columns);
    const int h = qMax(1, size.height() / qMax(1, (count + columns - 1) / columns));
    for (int i = 0; i < count; ++i) {
        auto* plain = new QWidget(&holder);
        plain->setAutoFillBackground(true);
        plain->setGeometry((i % columns) * w, (i / columns) * h, w, h);
    }
    holder.show();
    screenPaint(holder);
    const double ms = screenMs(t0);
    holder.hide();
    return ms;
}

// The first and a second opening of view in the editor that runs; prints
// "open <first ms> <again ms> <widgets> <floor ms> <built at start>" and
// "done", or "not-ready".
void screenMeasure(ZORVAN::ZorvanClientGUI& gui, const QString& view)
{
    UIWidgets::ViewHolder* holder = gui.viewHolder(view);
    if (holder == nullptr) {
        benchSayReady(false);
        return;
    }
    if (!screenPrepare(view)) {
        benchSayReady(false);
        return;
    }
    // What the stores above set in motion settles before the timing.
    QCoreApplication::processEvents();
    const bool builtAtStart = holder->view() != nullptr;
    const QString layer = holder->info().layerName();
    if (builtAtStart) {
        (void)gui.closeView(layer, view, false);
    }
    auto openAndPaint = [&]() -> double {
        const auto t0 = ScreenClock::now();
        const HResult r = gui.openView(view, screenArgs(view), false);
        UIWidgets::View* shown = holder->view();
        if (hlib_failed(r) || shown == nullptr || !shown->isVisible()) {
            return -1;
        }
        screenPaint(*shown);
        return screenMs(t0);
    };
    const double first = openAndPaint();
    UIWidgets::View* shown = holder->view();
    const int widgets = shown != nullptr ? shown->findChildren<QWidget*>().size() : 0;
    const QSize size = shown != nullptr ? shown->size() : QSize();
    (void)gui.closeView(layer, view, false);
    const double again = first >= 0 ? openAndPaint() : -1;
    if (first < 0 || again < 0) {
        benchSayReady(false);
        return;
    }
    const double floor = screenFloorMs(size, widgets);
    std::printf("open %.3f %.3f %d %.3f %d\ndone\n", first, again, widgets, floor, builtAtStart ? 1 : 0);
    std::fflush(stdout);
}

int runScreenEditor(const char* home, const char* view)
{
    static QString name;
    name = QString::fromUtf8(view);
    ZORVAN::EditorRunOptions options = benchEditorOptions(home);
    options.started = [](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                         ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        EditorScene::whenStarted(gui, system, [&gui](bool ready) {
            if (!ready || gui.mmsState() != 1) {
                benchSayReady(false);
                return;
            }
            screenMeasure(gui, name);
        });
    };
    static char program[] = "qz-editor";
    char* argv[] = {program, nullptr};
    return ZORVAN::runEditor(1, argv, options);
}

void screenBenchmark(benchmark::State& state, const std::string& view)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        state.SkipWithError("no temporary home");
        return;
    }
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        (void)::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    (void)::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    double first = 0;
    double again = 0;
    int widgets = 0;
    double floor = 0;
    int builtAtStart = 0;
    for (auto _ : state) {
        BenchChild editor;
        if (!editor.start({kOpenScreenArg, home.path().toStdString(), view}) ||
            !editor.waitFor(kScreenReadyLimitMs, "done")) {
            state.SkipWithError("the editor did not start, or the screen did not open");
            return;
        }
        const std::size_t at = editor.said.find("open ");
        if (at == std::string::npos || std::sscanf(editor.said.c_str() + at, "open %lf %lf %d %lf %d", &first, &again,
                                                   &widgets, &floor, &builtAtStart) != 5) {
            state.SkipWithError("no figures from the editor");
            return;
        }
        state.SetIterationTime(first / 1000.0);
    }
    state.counters["product_ms"] = first;
    state.counters["again_ms"] = again;
    state.counters["widgets"] = widgets;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? first / floor : 0;
    if (builtAtStart != 0) {
        state.SetLabel("built at the editor's start; opened once more");
    }
}

// The console screens the editor registers (not the editor's own frame).
std::vector<std::string> screenNames()
{
    std::vector<std::string> names;
    std::size_t count = 0;
    const ZORVAN::ZorvanViewRow* rows = ZORVAN::editorViewRows(&count);
    for (std::size_t i = 0; i < count; ++i) {
        if (rows[i].make != nullptr && !rows[i].editorCourse) {
            names.emplace_back(rows[i].view);
        }
    }
    return names;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kOpenScreenArg) == 0) {
        return runScreenEditor(argv[2], argv[3]);
    }
    for (const std::string& view : screenNames()) {
        benchmark::RegisterBenchmark(("BM_FirstOpening/" + view).c_str(),
                                     [view](benchmark::State& state) { screenBenchmark(state, view); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
