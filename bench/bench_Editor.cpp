// Benchmarks of the editor shell: from nothing to the shown main window
// (the editor GUI system with its canvas, courses, layers, view registry
// and opening splash) against an empty Qt main window, with the resident
// memory the editor's window adds. Each first checks that the timed call
// works.

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientWindow.h"

#include "ThreadRepository.h"
#include "ZorvanResources.h"

#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

ZORVAN::ZorvanApplication& benchApp()
{
    static int argc = 1;
    static char name[] = "bench_Editor";
    static char* argv[] = {name, nullptr};
    static ZORVAN::ZorvanApplication* app = [] {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        auto* a = new ZORVAN::ZorvanApplication(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("QZ Editor"));
        static TMS::TMSInitializer runtime;
        (void)ZORVAN::registerResources();
        return a;
    }();
    return *app;
}

long residentKb()
{
    long pages = 0;
    long resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f != nullptr) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * 4;
}

void BM_ColdStartMainWindow(benchmark::State& state)
{
    (void)benchApp();
    {
        ZORVAN::ZorvanClientGUI check;
        if (check.mainWindow() == nullptr || !check.mainWindow()->isVisible() ||
            check.currentViewOfLayer(QStringLiteral("LayerLogin")) == nullptr) {
            state.SkipWithError("the editor window did not come up");
            return;
        }
    }
    long added = 0;
    for (auto _ : state) {
        const long before = residentKb();
        auto gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        QCoreApplication::processEvents();
        added = residentKb() - before;
        benchmark::DoNotOptimize(gui->mainWindow());
        gui.reset();
        QCoreApplication::processEvents();
    }
    state.counters["rss_added_kb"] = static_cast<double>(added);
}
BENCHMARK(BM_ColdStartMainWindow)->Unit(benchmark::kMillisecond);

void BM_EmptyQtMainWindow(benchmark::State& state)
{
    (void)benchApp();
    long added = 0;
    for (auto _ : state) {
        const long before = residentKb();
        auto w = std::make_unique<QMainWindow>();
        w->resize(1280, 700);
        w->show();
        QCoreApplication::processEvents();
        added = residentKb() - before;
        if (!w->isVisible()) {
            state.SkipWithError("the window did not show");
            return;
        }
        w.reset();
        QCoreApplication::processEvents();
    }
    state.counters["rss_added_kb"] = static_cast<double>(added);
}
BENCHMARK(BM_EmptyQtMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
