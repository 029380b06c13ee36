// The repaints a user drives on the screens the editor builds ahead: the
// channel view and the EQ page repainted after each of a run of value
// changes (the selected channel's fader, pan, gain and thresholds; the EQ
// bands' gains and frequencies), and the meter screen at its update rate
// (the level of every meter changed, then its meters repainted as its 50 ms
// ticker repaints them). A child of this program starts the editor (the
// QZ6 from its start dialog, offline, in a temporary home; not timed),
// waits until it has built its screens and decoded their pictures ahead,
// opens the screen as a user's action does and lets it paint, then makes
// the changes one by one, each time waiting until the window has painted
// what changed. Timed: the repaint of each change (the update requests the
// editor's windows handle for it: what changed painted into the main
// window's backing store). The changes come in a cycle of twelve, made
// twelve times over: each change's figure is the least of its twelve (what
// it costs when nothing else took the CPU from it), the run's the mean of
// the twelve changes' figures.
//
// The floor is the same run in the same editor with every picture a 32-bit
// pixmap: before anything is built, it reads every picture of the
// program's resources into the picture cache as a paint does, so that the
// screens it builds ahead, and their paints, take each as a 32-bit pixmap.
// The two differ only in the form the pictures the screens show waited in.
//
// The product's and the floor's editors run side by side, each on one of
// the CPUs the benchmark was given (on the same one when it was given
// one), and begin their runs together: a busy machine weighs on both
// alike. Four such pairs, the CPUs swapped from one to the next. Counters:
// product_us and floor_us (a repaint, in the GUI thread's CPU time: on a
// busy machine its wall time also holds the waits for a CPU; the medians
// over the pairs), ratio (product / floor: the geometric mean of the
// pairs' ratios, in which the two CPUs' speeds cancel out);
// product_wall_us, floor_wall_us and wall_ratio (the same in wall time);
// product_change_cpu_us and floor_change_cpu_us (the GUI thread's CPU time
// a whole change costs, its delivery included); changes.
// Checked first: each change reaches the memory and repaints the window.
// Goal: ratio within 1.1. Pin it like the other benchmarks (taskset -c
// 0,1); the children inherit the pinning.
#include "bench_editor_child.h"
#include "bench_editor_home.h"

#include "Service/View_ServiceMeter.h"
#include "ZorvanClientWindow.h"
#include "ZorvanMeterPool.h"

#include "gui_Painting.h"
#include "gui_View.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using RepaintClock = std::chrono::steady_clock;

constexpr const char* kRepaintArg = "--repaint";
constexpr int kRepaintReadyLimitMs = 120000;
// Changes in a run; each waits for its repaint at most this long (a
// change is delivered at the next 30 ms tick of the GUI system).
constexpr int kRepaintChanges = 144;
// The changes repeat after this many (each address one step up, then back).
constexpr int kRepaintCycle = 12;
constexpr int kRepaintWaitMs = 5000;
// Pairs of editors (the product's and the floor's side by side).
constexpr int kRepaintPairs = 4;

double repaintThreadCpuUs()
{
    timespec t{};
    (void)clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double repaintMedian(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The parameters a user turns on each screen (the first input channel is
// the one selected).
std::vector<const char*> repaintAddresses(const std::string& view)
{
    if (view == "View_SelChView") {
        return {"/Mixing/InputChannel:0/Fader:0/Level:0",
                "/Mixing/InputChannel:0/ToStereo:0/Pan:0",
                "/Mixing/InputChannel:0/Input:0/Gain:0",
                "/Mixing/InputChannel:0/Gate:0/Bank:0/Gate:0/Threshold:0",
                "/Mixing/InputChannel:0/Comp:0/Bank:0/Compressor:0/Threshold:0",
                "/Mixing/InputChannel:0/PEQ:0/Bank:0/Band:0/Gain:0"};
    }
    if (view == "View_SelChEQ") {
        return {"/Mixing/InputChannel:0/PEQ:0/Bank:0/BandL:0/Gain:0",
                "/Mixing/InputChannel:0/PEQ:0/Bank:0/Band:0/Gain:0",
                "/Mixing/InputChannel:0/PEQ:0/Bank:0/Band:1/Gain:0",
                "/Mixing/InputChannel:0/PEQ:0/Bank:0/BandH:0/Gain:0",
                "/Mixing/InputChannel:0/PEQ:0/Bank:0/Band:0/Frequency:0",
                "/Mixing/InputChannel:0/PEQ:0/Bank:0/Band:1/Frequency:0"};
    }
    return {};
}

QVariantMap repaintArgs(const std::string& view)
{
    if (view == "View_SelChView") {
        return {{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}};
    }
    return {};
}

// Times the repaints: every update request a window of the editor handles
// (the console canvas, a window of its own shown through the main window's
// graphics view, hands what changed to the view; the main window then
// paints it into its backing store and flushes it), in us. A change is
// painted once the main window has handled one.
class RepaintTimer : public QObject {
public:
    explicit RepaintTimer(QWidget* mainWindow) : m_mainWindow(mainWindow) { qApp->installEventFilter(this); }
    ~RepaintTimer() override { qApp->removeEventFilter(this); }
    int repaints = 0;  // of the main window
    double us = 0;     // of every window
    double cpuUs = 0;  // the same in the GUI thread's CPU time
    QEventLoop* waiting = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest || m_inside || !watched->isWidgetType()) {
            return false;
        }
        m_inside = true;
        const double cpu0 = repaintThreadCpuUs();
        const auto t0 = RepaintClock::now();
        (void)watched->event(event);
        us += std::chrono::duration<double, std::micro>(RepaintClock::now() - t0).count();
        cpuUs += repaintThreadCpuUs() - cpu0;
        m_inside = false;
        if (watched == m_mainWindow) {
            ++repaints;
            if (waiting != nullptr) {
                waiting->quit();
            }
        }
        return true;
    }

private:
    QWidget* m_mainWindow;
    bool m_inside = false;
};

// Waits (bounded) until the window has repainted at least once since the
// timer's count was reset.
bool repaintWait(RepaintTimer& timer)
{
    if (timer.repaints > 0) {
        return true;
    }
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(kRepaintWaitMs);
    timer.waiting = &loop;
    (void)loop.exec();
    timer.waiting = nullptr;
    return timer.repaints > 0;
}

// One change of the run: the next parameter alternately one step up and back
// (a step down where it stands at its top); for the meter screen every
// meter's level moved and the meters repainted as the ticker does. False
// when the change did not reach the memory.
bool repaintChange(ZORVAN::ZorvanClientGUI& gui, const std::string& view, UIWidgets::View& shown, int i)
{
    if (view == "View_ServiceMeter") {
        auto* meter = dynamic_cast<ZORVAN::View_ServiceMeter*>(&shown);
        if (meter == nullptr) {
            return false;
        }
        ZORVAN::ZorvanMeterPool& pool = ZORVAN::ZorvanMeterPool::getInstance();
        std::uint8_t values[256];
        for (std::uint32_t bank = 0; bank < pool.getBankCount(); ++bank) {
            const METERPOOL::MeterBank* b = pool.getBank(bank);
            if (b == nullptr || b->type() != 1) {
                continue;
            }
            const std::uint32_t count = std::min<std::uint32_t>(b->count(), sizeof values);
            for (std::uint32_t p = 0; p < count; ++p) {
                values[p] = static_cast<std::uint8_t>(20 + (p * 7 + static_cast<std::uint32_t>(i) * 29) % 100);
            }
            (void)pool.setLevelValues(bank, 0, values, count, false);
        }
        meter->updateMeters();
        return true;
    }
    const std::vector<const char*> addresses = repaintAddresses(view);
    if (addresses.empty()) {
        return false;
    }
    const char* address = addresses[static_cast<std::size_t>(i) % addresses.size()];
    const HVariant before = gui.readParameter(address);
    if (!before.isValid()) {
        return false;
    }
    const std::int32_t now = before.toInt();
    for (const std::int32_t step : {(i / static_cast<int>(addresses.size())) % 2 == 0 ? 10 : -10, 10, -10}) {
        if (!hlib_failed(gui.writeParameter(address, HVariant(now + step))) &&
            gui.readParameter(address).toInt() != now) {
            return true;
        }
    }
    return false;
}

// Says "waiting" and waits (bounded, in the event loop) until the file go
// is there: the other editor of the pair is ready to run as well.
bool repaintWaitForGo(const QString& go)
{
    std::printf("waiting\n");
    std::fflush(stdout);
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&loop, &go] {
        if (QFileInfo::exists(go)) {
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start(5);
    limit.start(kRepaintReadyLimitMs);
    (void)loop.exec();
    return QFileInfo::exists(go);
}

// Binds the process (and the threads it makes from now on) to the cpu-th
// of the CPUs it may run on (counted round).
void repaintPinTo(int cpu)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) == 0) {
        return;
    }
    int wanted = cpu % CPU_COUNT(&allowed);
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &allowed) && wanted-- == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(c, &one);
            (void)sched_setaffinity(0, sizeof one, &one);
            return;
        }
    }
}

// The run on view in the editor that runs: prints "repaint <repaint CPU
// us> <repaint us> <change CPU us> <changes> <repaints>" (each the mean over
// the cycle of the changes of the least of each change's repetitions) and
// "done", or "not-ready".
void repaintMeasure(ZORVAN::ZorvanClientGUI& gui, const std::string& view, const QString& go)
{
    const QString name = QString::fromStdString(view);
    UIWidgets::ViewHolder* holder = gui.viewHolder(name);
    if (holder == nullptr || hlib_failed(gui.openView(name, repaintArgs(view), false)) || holder->view() == nullptr ||
        !holder->view()->isVisible()) {
        benchSayReady(false);
        return;
    }
    UIWidgets::View& shown = *holder->view();
    if (gui.mainWindow() == nullptr) {
        benchSayReady(false);
        return;
    }
    RepaintTimer timer(gui.mainWindow()->window());
    // The opening's own paint, what it set in motion and one cycle of the
    // changes before the run.
    if (!repaintWait(timer)) {
        benchSayReady(false);
        return;
    }
    for (int change = 0; change < kRepaintCycle; ++change) {
        timer.repaints = 0;
        (void)repaintChange(gui, view, shown, change);
        (void)repaintWait(timer);
    }
    if (!repaintWaitForGo(go)) {
        benchSayReady(false);
        return;
    }
    // Each change of the cycle, made again and again: the least of its
    // repaints' times (what it costs when nothing else took the CPU).
    std::vector<double> leastCpu(kRepaintCycle, 1e300);
    std::vector<double> leastWall(kRepaintCycle, 1e300);
    std::vector<double> leastChange(kRepaintCycle, 1e300);
    int repaints = 0;
    for (int i = 0; i < kRepaintChanges; ++i) {
        timer.repaints = 0;
        timer.us = 0;
        timer.cpuUs = 0;
        const double cpu0 = repaintThreadCpuUs();
        const int change = i % kRepaintCycle;
        if (!repaintChange(gui, view, shown, change) || !repaintWait(timer)) {
            std::printf("change %d did not reach the memory or the window\n", i);
            benchSayReady(false);
            return;
        }
        // Whatever else the change set in motion within the tick.
        QCoreApplication::processEvents();
        const auto slot = static_cast<std::size_t>(change);
        leastChange[slot] = std::min(leastChange[slot], repaintThreadCpuUs() - cpu0);
        leastWall[slot] = std::min(leastWall[slot], timer.us);
        leastCpu[slot] = std::min(leastCpu[slot], timer.cpuUs);
        repaints += timer.repaints;
    }
    const auto mean = [](const std::vector<double>& values) {
        double sum = 0;
        for (const double v : values) {
            sum += v;
        }
        return sum / static_cast<double>(values.size());
    };
    std::printf("repaint %.3f %.3f %.3f %d %d\ndone\n", mean(leastCpu), mean(leastWall), mean(leastChange),
                kRepaintChanges, repaints);
    std::fflush(stdout);
    std::_Exit(0);
}

// Every picture of the program's resources read into the cache as the
// cache reads one for a paint, before anything is built: from then on the
// cache holds each as a 32-bit pixmap, whoever asks for it. The pictures
// read.
int repaintReadEveryPicture()
{
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    int read = 0;
    QDirIterator files(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!QImageReader(path).canRead()) {
            continue;
        }
        QPixmap scratch;
        read += cache.pixmap(scratch, path).depth() == 32 ? 1 : 0;
    }
    return read;
}

// The editor of the run: with floor, every picture read into a 32-bit
// pixmap before anything is built.
int runRepaintEditor(const char* home, const char* view, bool floor, const char* goFile)
{
    static std::string name;
    static bool thirtyTwoBits = false;
    static QString go;
    name = view;
    thirtyTwoBits = floor;
    go = QString::fromLocal8Bit(goFile);
    ZORVAN::EditorRunOptions options = benchEditorOptions(home);
    options.started = [](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                         ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        // (The program has over a thousand pictures.)
        if (thirtyTwoBits && repaintReadEveryPicture() < 1000) {
            benchSayReady(false);
            return;
        }
        EditorScene::whenStarted(gui, system, [&gui](bool ready) {
            if (!ready || gui.mmsState() != 1) {
                benchSayReady(false);
                return;
            }
            if (!gui.isBuildingAhead()) {
                repaintMeasure(gui, name, go);
                return;
            }
            (void)QObject::connect(&gui, &ZORVAN::ZorvanGUISystem::viewsBuiltAhead, &gui,
                                   [&gui] { repaintMeasure(gui, name, go); });
        });
    };
    static char program[] = "qz-editor";
    char* argv[] = {program, nullptr};
    return ZORVAN::runEditor(1, argv, options);
}

struct RepaintFigures {
    double us = 0;      // the repaint's CPU time
    double wallUs = 0;  // its wall time
    double cpuUs = 0;   // the change's CPU time, its delivery included
    int changes = 0;
    int repaints = 0;
};

// What an editor child said of its run.
bool repaintFiguresOf(const BenchChild& editor, RepaintFigures& figures)
{
    const std::size_t at = editor.said.find("repaint ");
    return at != std::string::npos &&
           std::sscanf(editor.said.c_str() + at, "repaint %lf %lf %lf %d %d", &figures.us, &figures.wallUs,
                       &figures.cpuUs, &figures.changes, &figures.repaints) == 5 &&
           figures.us > 0;
}

// One pair: the product's and the floor's editors side by side, each in a
// home of its own, the product's on the productCpu-th CPU given and the
// floor's on the other; their runs begin together. False when one did not
// start or a change did not repaint its screen.
bool repaintPair(const std::string& view, int productCpu, RepaintFigures& product, RepaintFigures& floor)
{
    QTemporaryDir productHome;
    QTemporaryDir floorHome;
    QTemporaryDir gate;
    if (!productHome.isValid() || !floorHome.isValid() || !gate.isValid()) {
        return false;
    }
    const std::string go = gate.filePath(QStringLiteral("go")).toStdString();
    BenchChild productEditor;
    BenchChild floorEditor;
    if (!productEditor.start({kRepaintArg, productHome.path().toStdString(), view, "product",
                              std::to_string(productCpu), go}) ||
        !floorEditor.start({kRepaintArg, floorHome.path().toStdString(), view, "floor",
                            std::to_string(productCpu + 1), go})) {
        return false;
    }
    if (!productEditor.waitFor(kRepaintReadyLimitMs, "waiting") ||
        !floorEditor.waitFor(kRepaintReadyLimitMs, "waiting")) {
        return false;
    }
    QFile started(QString::fromStdString(go));
    if (!started.open(QIODevice::WriteOnly)) {
        return false;
    }
    started.close();
    return productEditor.waitFor(kRepaintReadyLimitMs, "done") && floorEditor.waitFor(kRepaintReadyLimitMs, "done") &&
           repaintFiguresOf(productEditor, product) && repaintFiguresOf(floorEditor, floor);
}

void repaintBenchmark(benchmark::State& state, const std::string& view)
{
    QTemporaryDir home;
    if (!benchUseChildHome(home, state)) {
        return;
    }
    // Pairs of editors side by side: the medians of their figures.
    std::vector<double> productUs;
    std::vector<double> floorUs;
    std::vector<double> productWallUs;
    std::vector<double> floorWallUs;
    std::vector<double> productChangeUs;
    std::vector<double> floorChangeUs;
    double logRatios = 0;
    double logWallRatios = 0;
    int pairs = 0;
    int changes = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < kRepaintPairs; ++pair) {
            RepaintFigures product;
            RepaintFigures floor;
            if (!repaintPair(view, pair, product, floor)) {
                state.SkipWithError("an editor did not start, or a change did not repaint the screen");
                return;
            }
            productUs.push_back(product.us);
            floorUs.push_back(floor.us);
            productWallUs.push_back(product.wallUs);
            floorWallUs.push_back(floor.wallUs);
            productChangeUs.push_back(product.cpuUs);
            floorChangeUs.push_back(floor.cpuUs);
            logRatios += std::log(product.us / floor.us);
            logWallRatios += std::log(product.wallUs / floor.wallUs);
            ++pairs;
            changes += product.changes;
        }
        state.SetIterationTime(repaintMedian(productUs) / 1e6);
    }
    state.counters["product_us"] = repaintMedian(productUs);
    state.counters["floor_us"] = repaintMedian(floorUs);
    state.counters["ratio"] = std::exp(logRatios / pairs);
    state.counters["product_wall_us"] = repaintMedian(productWallUs);
    state.counters["floor_wall_us"] = repaintMedian(floorWallUs);
    state.counters["wall_ratio"] = std::exp(logWallRatios / pairs);
    state.counters["product_change_cpu_us"] = repaintMedian(productChangeUs);
    state.counters["floor_change_cpu_us"] = repaintMedian(floorChangeUs);
    state.counters["changes"] = changes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::strcmp(argv[1], kRepaintArg) == 0) {
        repaintPinTo(std::atoi(argv[5]));
        return runRepaintEditor(argv[2], argv[3], std::strcmp(argv[4], "floor") == 0, argv[6]);
    }
    for (const char* view : {"View_SelChView", "View_SelChEQ", "View_ServiceMeter"}) {
        const std::string name = view;
        benchmark::RegisterBenchmark(("BM_ScreenRepaint/" + name).c_str(),
                                     [name](benchmark::State& state) { repaintBenchmark(state, name); })
            ->Unit(benchmark::kMicrosecond)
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
