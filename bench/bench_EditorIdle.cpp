// What the running editor costs while nobody uses it: the editor started
// offscreen with the QZ6 from its start dialog, offline, in a temporary home,
// left alone for 30 s beside a minimal Qt window (a QWidget shown and its
// event loop) over the same 30 s. Both run as child processes of this
// program (this same program with an argument); CPU time is the sum of
// every thread's time on a CPU from /proc/<pid>/task/<tid>/schedstat (in
// ns; /proc/<pid>/stat's utime + stime in clock ticks where it is missing),
// wake-ups are the voluntary context switches of every thread from
// /proc/<pid>/task/<tid>/status. Checked first:
// both children say they are ready (the editor once its working screens are
// open and its memory is built from the system data whose settings lie
// beside this program) and are still running at the end.
//
// Counters: product_cpu_pct and floor_cpu_pct (per cent of one core),
// product_wakeups_s and floor_wakeups_s (per second), and their ratios;
// product_blinking_thumbs, the module thumbnails blinking on the editor's
// screen (the marked one of the channel view, whose blink steps are most of
// what the idle editor draws).
// Goal: the editor at <= 0.3 % of a core and <= 20 wake-ups per second.
// Pin it like the other benchmarks (taskset -c 0,1); the children inherit
// the pinning.
#include "../app/editor/tests/editor_scene_support.h"

#include "Widget_AbstractModuleThumb.h"
#include "ZorvanEditorWindow.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr const char* kIdleEditorArg = "--idle-editor";
constexpr const char* kIdleWindowArg = "--idle-window";
constexpr int kIdleSeconds = 30;
constexpr int kIdleSettleMs = 3000;
constexpr int kIdleReadyLimitMs = 90000;

// --- children ------------------------------------------------------------

void idleSayReady(bool ready)
{
    std::printf("%s\n", ready ? "ready" : "not-ready");
    std::fflush(stdout);
}

// The module thumbnails of the editor's canvas that blink on screen (the
// marked one of the channel view): the idle figure includes their blink.
int idleBlinkingThumbs(ZORVAN::ZorvanClientGUI& gui)
{
    ZORVAN::ZorvanClientWindow* window = gui.mainWindow();
    if (window == nullptr || window->canvas() == nullptr) {
        return 0;
    }
    int blinking = 0;
    for (ZORVAN::Widget_AbstractModuleThumb* thumb :
         window->canvas()->findChildren<ZORVAN::Widget_AbstractModuleThumb*>()) {
        blinking += thumb->isBlinking() && thumb->isShownOnScreen() ? 1 : 0;
    }
    return blinking;
}

// The editor in home: QZ6 picked in the start dialog, offline, no questions.
int runIdleEditor(const char* home)
{
    const QString dir = QString::fromLocal8Bit(home);
    (void)QDir(dir).mkpath(QStringLiteral("Documents"));
    const QByteArray instance = QFile::encodeName(QDir(dir).filePath(QStringLiteral("ZOVezariMutexName")));
    ZORVAN::EditorRunOptions options;
    options.debugConsolePort = 0;
    options.instanceName = instance.constData();
    options.homeFolder = QDir(dir).filePath(QStringLiteral("Documents"));
    options.dataRoot = QDir(dir).filePath(QStringLiteral("data"));
    options.settingsPath = QDir(dir).filePath(QLatin1String(ZORVAN::ZorvanEditorSetting::kFileName));
    options.runStartDialog = [](ZORVAN::ZorvanEditorSelectMixerTypeDlg& dlg) {
        dlg.modelButton(1)->click();
        dlg.startButtonClicked();
        return true;
    };
    options.started = [](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                         ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        // Ready only with its memory built from the system data beside the
        // program: an editor without it idles in another state.
        EditorScene::whenStarted(gui, system, [&gui](bool ready) {
            std::printf("blinking %d\n", idleBlinkingThumbs(gui));
            idleSayReady(ready && gui.mmsState() == 1);
        });
    };
    static char name[] = "qz-editor";
    char* argv[] = {name, nullptr};
    return ZORVAN::runEditor(1, argv, options);
}

// The floor: the least a Qt program with a shown window does.
int runIdleWindow()
{
    static int argc = 1;
    static char name[] = "qt-window";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 200);
    window.show();
    QTimer::singleShot(0, [] { idleSayReady(true); });
    return QApplication::exec();
}

// --- measuring -----------------------------------------------------------

struct IdleSample {
    double cpuSeconds = 0;
    std::uint64_t wakeups = 0;
    bool ok = false;
};

IdleSample idleSample(pid_t pid)
{
    IdleSample s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name in parentheses: state is field 3,
    // utime 14, stime 15.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return s;
    }
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> f;
    std::string word;
    while (fields >> word) {
        f.push_back(word);
    }
    if (f.size() < 13) {
        return s;
    }
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    s.cpuSeconds = (std::stod(f[11]) + std::stod(f[12])) / tick;
    // The scheduler's own count of each thread's time on a CPU, in ns: the
    // clock ticks above are 10 ms each, a third of the goal over 30 s.
    double runNs = 0;
    bool allRun = true;
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream sched(tasks.filePath(tid).toStdString() + "/schedstat");
        double ns = 0;
        if (sched >> ns) {
            runNs += ns;
        } else {
            allRun = false;
        }
        std::ifstream status(tasks.filePath(tid).toStdString() + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                s.wakeups += std::stoull(line.substr(std::strlen("voluntary_ctxt_switches:")));
            }
        }
    }
    if (allRun && runNs > 0) {
        s.cpuSeconds = runNs / 1e9;
    }
    s.ok = true;
    return s;
}

// A child of this program with one argument, its standard output on a pipe.
struct IdleChild {
    pid_t pid = -1;
    int out = -1;
    std::string said;

    bool start(const std::vector<std::string>& args)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        pid = ::fork();
        if (pid < 0) {
            return false;
        }
        if (pid == 0) {
            (void)::dup2(fds[1], 1);
            std::vector<char*> argv;
            static char self[] = "/proc/self/exe";
            argv.push_back(self);
            for (const std::string& a : args) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(self, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out = fds[0];
        return true;
    }
    // Waits (bounded) for the child's "ready" line; what it said up to it
    // is kept in said.
    bool waitReady(int limitMs)
    {
        std::string& got = said;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{out, POLLIN, 0};
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (::poll(&p, 1, left > 0 ? left : 0) <= 0) {
                continue;
            }
            char buffer[256];
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            got.append(buffer, static_cast<std::size_t>(n));
            if (got.find("not-ready") != std::string::npos) {
                return false;
            }
            if (got.find("ready\n") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    bool running() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
    void stop()
    {
        if (pid > 0) {
            (void)::kill(pid, SIGKILL);
            (void)::waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (out >= 0) {
            ::close(out);
            out = -1;
        }
    }
    ~IdleChild() { stop(); }
};

void BM_EditorIdleBesideQtWindow(benchmark::State& state)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        state.SkipWithError("no temporary home");
        return;
    }
    (void)::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    (void)::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    IdleChild editor;
    IdleChild window;
    if (!editor.start({kIdleEditorArg, home.path().toStdString()}) || !window.start({kIdleWindowArg}) ||
        !editor.waitReady(kIdleReadyLimitMs) || !window.waitReady(kIdleReadyLimitMs)) {
        state.SkipWithError("the editor or the Qt window did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSettleMs));
    IdleSample e0;
    IdleSample w0;
    IdleSample e1;
    IdleSample w1;
    for (auto _ : state) {
        e0 = idleSample(editor.pid);
        w0 = idleSample(window.pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        e1 = idleSample(editor.pid);
        w1 = idleSample(window.pid);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (!e0.ok || !e1.ok || !w0.ok || !w1.ok || !editor.running() || !window.running()) {
        state.SkipWithError("the editor or the Qt window ended while measured");
        return;
    }
    const double seconds = kIdleSeconds;
    const double productCpu = 100.0 * (e1.cpuSeconds - e0.cpuSeconds) / seconds;
    const double floorCpu = 100.0 * (w1.cpuSeconds - w0.cpuSeconds) / seconds;
    const double productWakeups = static_cast<double>(e1.wakeups - e0.wakeups) / seconds;
    const double floorWakeups = static_cast<double>(w1.wakeups - w0.wakeups) / seconds;
    const double inf = std::numeric_limits<double>::infinity();
    // How many thumbnails blinked on the editor's screen while measured.
    const std::size_t blinking = editor.said.find("blinking ");
    state.counters["product_blinking_thumbs"] =
        blinking != std::string::npos ? std::atoi(editor.said.c_str() + blinking + 9) : 0;
    state.counters["product_cpu_pct"] = productCpu;
    state.counters["floor_cpu_pct"] = floorCpu;
    state.counters["ratio_cpu"] = floorCpu > 0 ? productCpu / floorCpu : (productCpu > 0 ? inf : 1.0);
    state.counters["product_wakeups_s"] = productWakeups;
    state.counters["floor_wakeups_s"] = floorWakeups;
    state.counters["ratio_wakeups"] =
        floorWakeups > 0 ? productWakeups / floorWakeups : (productWakeups > 0 ? inf : 1.0);
}
BENCHMARK(BM_EditorIdleBesideQtWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kIdleEditorArg) == 0) {
        return runIdleEditor(argv[2]);
    }
    if (argc == 2 && std::strcmp(argv[1], kIdleWindowArg) == 0) {
        return runIdleWindow();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
