// What the running editor costs while nobody uses it: the editor started
// offscreen (or on the platform QT_QPA_PLATFORM names, an X server's say)
// with the QZ6 from its start dialog, in a temporary home, left alone for
// 30 s beside a floor over the same 30 s. Every process is a child of this
// program (this same program with an argument); CPU time is the sum of
// every thread's time on a CPU from /proc/<pid>/task/<tid>/schedstat (in
// ns; /proc/<pid>/stat's utime + stime in clock ticks where it is missing),
// wake-ups are the voluntary context switches of every thread from
// /proc/<pid>/task/<tid>/status. Checked first: every child says it is
// ready (an editor once its working screens are open and its memory is
// built from the system data whose settings lie beside this program, a
// connected one once its link is synchronised and at rest: the folders
// mirrored, the memory it brought backed up, the "Connected." notice gone
// and its strip slid away) and is still running at the end.
//
// BM_EditorIdleBesideQtWindow: the editor offline beside a minimal Qt
// window (a QWidget shown and its event loop). Goal: <= 0.3 % of a core and
// <= 20 wake-ups per second.
// BM_EditorIdleBesideThumbnailWindow: the same editor beside a window that
// repaints a thumbnail-sized area ten times a second (what the blinking
// thumbnail of the channel view costs at the least). Goal under a real X
// server: within 1.2 times the floor.
// BM_EditorIdleConnectedBesideOffline: the editor synchronised with the
// stand-in console (run by this program) beside the same editor offline.
// Goal: <= 0.5 % of a core and <= 30 wake-ups per second, within 1.2 times
// the offline editor's CPU, and no thread but the GUI thread (which carries
// the console's blink) waking more than once a second.
// The label lists the threads of the product and then of the floor, the
// busiest first.
//
// Counters: product_cpu_pct and floor_cpu_pct (per cent of one core),
// product_wakeups_s and floor_wakeups_s (per second), and their ratios;
// product_worst_thread_wakeups_s and floor_worst_thread_wakeups_s, the
// wake-ups per second of the thread that woke most often, and
// product_worst_worker_wakeups_s and floor_worst_worker_wakeups_s, the same
// without the GUI thread (the process's main thread, which draws the
// blink), the goal's figure (its thread is named in the label);
// product_blinking_thumbs, the module thumbnails blinking on the editor's
// screen (the marked one of the channel view, whose blink steps are most of
// what the idle editor draws).
// Pin it like the other benchmarks (taskset -c 0,1); the children inherit
// the pinning. Under an X server (QT_QPA_PLATFORM=xcb xvfb-run -a ...) the
// children show their windows there. ZV_BENCH_IDLE_SECONDS changes the 30 s
// measured (to profile a child meanwhile); ZV_BENCH_IDLE_TIMERS lists what
// wakes an idle editor's GUI thread (see idleListTimers), and
// ZV_BENCH_IDLE_EVENTS counts and times what that thread delivers (see
// IdleEventCensus).
#include "bench_editor_loopback.h"

#include "../app/editor/tests/editor_console_memory.h"

#include "Widget_AbstractModuleThumb.h"
#include "ZorvanCanvasProxy.h"
#include "ZorvanEditorWindow.h"

#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "comctrl_ConsolePeer.h"
#include "dbgc_DebugConsoleThread.h"
#include "View_SystemMessage.h"
#include "vsock.h"
#include "wmsg_WarningManager.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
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
constexpr const char* kConnectedEditorArg = "--connected-editor";
constexpr const char* kIdleWindowArg = "--idle-window";
constexpr const char* kThumbnailWindowArg = "--thumbnail-window";
constexpr int kIdleSeconds = 30;  // ZV_BENCH_IDLE_SECONDS overrides it (to profile)
constexpr int kIdleSettleMs = 3000;
constexpr int kIdleReadyLimitMs = 90000;

// --- children ------------------------------------------------------------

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

void idleEditorStarted(ZORVAN::ZorvanClientGUI& gui, ZORVAN::ZorvanClientSystemThread& system,
                       unsigned short consolePort);

// The editor in home: QZ6 picked in the start dialog, no questions; offline,
// or, with a console port, synchronised from the console listening on
// 127.0.0.1 at that port (ready once the link reached state 6).
int runIdleEditor(const char* home, unsigned short consolePort)
{
    ZORVAN::EditorRunOptions options = benchEditorOptions(home);
    if (consolePort != 0) {
        ZORVAN::ZorvanClientSyncThread::setAdapterLister(&benchLoopbackAdapters);
        ZORVAN::ZorvanClientSyncThread::setConsolePort(consolePort);
    }
    options.started = [consolePort](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                                    ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        // Ready only with its memory built from the system data beside the
        // program: an editor without it idles in another state.
        EditorScene::whenStarted(gui, system, [&gui, &system, consolePort](bool ready) {
            ready = ready && gui.mmsState() == 1;
            if (ready && gui.isBuildingAhead()) {
                // Idle once the screens it builds ahead are built.
                (void)QObject::connect(&gui, &ZORVAN::ZorvanGUISystem::viewsBuiltAhead, &gui,
                                       [&gui, &system, consolePort] { idleEditorStarted(gui, system, consolePort); });
                return;
            }
            if (!ready) {
                benchSayReady(false);
                return;
            }
            idleEditorStarted(gui, system, consolePort);
        });
    };
    static char name[] = "qz-editor";
    char* argv[] = {name, nullptr};
    return ZORVAN::runEditor(1, argv, options);
}

// With ZV_BENCH_IDLE_TIMERS=<seconds>, the idle editor lists on its
// standard error, that many seconds after it said it is ready, every Qt
// timer of the GUI thread's objects that runs then (what wakes the GUI
// thread besides the blink), with its interval and its object's class and
// name, and how the blink steps reached the screen.
void idleListTimers()
{
    const char* after = std::getenv("ZV_BENCH_IDLE_TIMERS");
    if (after == nullptr) {
        return;
    }
    QTimer::singleShot(std::max(1, std::atoi(after)) * 1000, [] {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        std::vector<QObject*> objects;
        std::vector<QObject*> todo{QCoreApplication::instance()};
        for (QWidget* w : QApplication::topLevelWidgets()) {
            todo.push_back(w);
        }
        while (!todo.empty()) {
            QObject* o = todo.back();
            todo.pop_back();
            objects.push_back(o);
            for (QObject* c : o->children()) {
                todo.push_back(c);
            }
        }
        for (QObject* o : objects) {
            if (o->thread() != QThread::currentThread()) {
                continue;
            }
            for (const QAbstractEventDispatcher::TimerInfo& t : dispatcher->registeredTimers(o)) {
                std::fprintf(stderr, "timer %d ms %s \"%s\"\n", t.interval, o->metaObject()->className(),
                             o->objectName().toUtf8().constData());
            }
        }
        // How the blink steps reached the screen: as pictures put straight
        // into the window, or as repaints of the thumbnail.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (ZORVAN::Widget_AbstractModuleThumb* thumb : top->findChildren<ZORVAN::Widget_AbstractModuleThumb*>()) {
                if (!thumb->isBlinking()) {
                    continue;
                }
                auto* proxy = qobject_cast<ZORVAN::ZorvanCanvasProxy*>(thumb->window()->graphicsProxyWidget());
                std::fprintf(stderr, "blink repaints %d, picture shows %d (pictures made %d)\n",
                             thumb->blinkRepaints(), proxy != nullptr ? proxy->pictureShows() : -1,
                             proxy != nullptr ? proxy->picturesMade() : -1);
            }
        }
        std::fflush(stderr);
    });
}

// With ZV_BENCH_IDLE_EVENTS=<seconds>, the idle editor counts, from the
// moment it said it is ready and for that many seconds, every event its
// GUI thread delivers, by receiver class and event type, with the time
// spent in each (less the events delivered inside it; a paint by its
// widget's name and area), and how often the thread woke; then lists them
// on its standard error under its process id, the costliest first
// (what the GUI thread of an editor at rest does besides its blink). What
// the editor logs meanwhile goes to the standard error as it comes.
class IdleEventCensus : public QObject {
public:
    explicit IdleEventCensus(int seconds)
    {
        QCoreApplication::instance()->installEventFilter(this);
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        (void)QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { ++m_awake; });
        // What the editor logs meanwhile, as its debug console shows it.
        if (auto* console = dynamic_cast<DBGC::DebugConsoleThread*>(TMS::findThread("DebugConsole"))) {
            (void)QObject::connect(console->getGuiChannel(), &DBGC::LowIOQtGUI::sendString, this,
                                   [this](const QByteArray& bytes) {
                                       if (!m_done) {
                                           std::fprintf(stderr, "logged: %s", bytes.constData());
                                       }
                                   });
        }
        m_clock.start();
        QTimer::singleShot(seconds * 1000, this, [this] { report(); });
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (m_delivering.contains(event) || m_done) {
            return false;
        }
        // Deliver it here, timed: the application's filters run again and
        // let it through to its receiver.
        m_delivering.insert(event);
        const std::string key = std::string(receiver->metaObject()->className()) + " " + eventName(receiver, event);
        const qint64 start = m_clock.nsecsElapsed();
        const qint64 nestedBefore = m_nested;
        const bool handled = QCoreApplication::instance()->notify(receiver, event);
        const qint64 spent = m_clock.nsecsElapsed() - start;
        const qint64 nested = m_nested - nestedBefore;
        m_nested = nestedBefore + spent;
        m_delivering.remove(event);
        Row& row = m_rows[key];
        ++row.count;
        row.ns += spent - nested;
        // Handled here: the receiver had it; its answer is the event's own
        // accepted flag, which stays as the receiver set it.
        (void)handled;
        return true;
    }

private:
    struct Row {
        qint64 count = 0;
        qint64 ns = 0;
    };

    static std::string eventName(QObject* receiver, QEvent* event)
    {
        if (event->type() == QEvent::Timer) {
            const int id = static_cast<QTimerEvent*>(event)->timerId();
            for (const QAbstractEventDispatcher::TimerInfo& t :
                 QAbstractEventDispatcher::instance()->registeredTimers(receiver)) {
                if (t.timerId == id) {
                    return "Timer(" + std::to_string(t.interval) + " ms)";
                }
            }
            return "Timer(?)";
        }
        if (event->type() == QEvent::MetaCall) {
            return "MetaCall";
        }
        if (event->type() == QEvent::Paint) {
            // Which area: a repaint of a whole window and a blink step read
            // alike by their receivers' classes alone.
            const QRect r = static_cast<QPaintEvent*>(event)->rect();
            return "Paint \"" + receiver->objectName().toStdString() + "\" " + std::to_string(r.width()) + "x" +
                   std::to_string(r.height());
        }
        return "type " + std::to_string(static_cast<int>(event->type()));
    }

    void report()
    {
        m_done = true;
        QCoreApplication::instance()->removeEventFilter(this);
        const double seconds = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
        std::vector<std::pair<std::string, Row>> rows(m_rows.begin(), m_rows.end());
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.ns > b.second.ns; });
        std::fprintf(stderr, "events of %lld over %.1f s, GUI thread awake %.2f/s\n",
                     static_cast<long long>(QCoreApplication::applicationPid()), seconds,
                     static_cast<double>(m_awake) / seconds);
        for (const auto& [key, row] : rows) {
            std::fprintf(stderr, "  %8.2f/s %8.4f%% %s\n", static_cast<double>(row.count) / seconds,
                         100.0 * static_cast<double>(row.ns) / 1e9 / seconds, key.c_str());
        }
        std::fflush(stderr);
    }

    QElapsedTimer m_clock;
    QSet<QEvent*> m_delivering;
    std::map<std::string, Row> m_rows;
    qint64 m_nested = 0;
    qint64 m_awake = 0;
    bool m_done = false;
};

void idleCountEvents()
{
    const char* seconds = std::getenv("ZV_BENCH_IDLE_EVENTS");
    if (seconds != nullptr) {
        new IdleEventCensus(std::max(1, std::atoi(seconds)));
    }
}

// Whether a synchronised editor has come to rest: its link ticks only for
// the keep-alive (the folders mirrored, no change under way), the memory
// the link brought is in its backups (written at the device control's next
// 10 s tick), no warning stands (the "Connected." notice of the link lasts
// three seconds) and the strip that showed one has slid away. The backup,
// the notice and its slide belong to connecting, not to an editor at rest.
bool idleLinkResting(ZORVAN::ZorvanClientSystemThread& system)
{
    if (system.sync().tickPeriod() == ZORVAN::LinkRules::kTickMs ||
        WMSG::WarningManager::getInstance().hasActiveWarnings()) {
        return false;
    }
    for (std::uint32_t backup = ZORVAN::ZorvanDeviceControlThread::kBackupCurrent;
         backup <= ZORVAN::ZorvanDeviceControlThread::kBackupSystem; ++backup) {
        if (system.deviceControl().isBackupChanged(backup)) {
            return false;
        }
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (ZORVAN::View_SystemMessage* strip : top->findChildren<ZORVAN::View_SystemMessage*>()) {
            if (strip->animation().state() == QAbstractAnimation::Running) {
                return false;
            }
        }
    }
    return true;
}

// Calls done(true) once idleLinkResting holds (looked at every 100 ms),
// done(false) when kIdleReadyLimitMs pass first.
void idleWhenLinkRests(ZORVAN::ZorvanClientSystemThread& system, std::function<void(bool)> done)
{
    auto* poll = new QTimer(QCoreApplication::instance());
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [&system, poll, waited, done = std::move(done)] {
        *waited += 100;
        const bool resting = idleLinkResting(system);
        if (!resting && *waited < kIdleReadyLimitMs) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        done(resting);
    });
    poll->start(100);
}

// The editor has started (its memory ready, the screens it builds ahead
// built): offline it is ready; with a console port it connects and is ready
// once synchronised.
void idleEditorStarted(ZORVAN::ZorvanClientGUI& gui, ZORVAN::ZorvanClientSystemThread& system,
                       unsigned short consolePort)
{
    std::printf("blinking %d\n", idleBlinkingThumbs(gui));
    idleListTimers();
    if (consolePort == 0) {
        idleCountEvents();
        benchSayReady(true);
        return;
    }
    benchConnectOverLoopback(gui, system, kIdleReadyLimitMs, [&system](bool synced) {
        if (!synced) {
            benchSayReady(false);
            return;
        }
        idleWhenLinkRests(system, [](bool resting) {
            if (resting) {
                idleCountEvents();
            }
            benchSayReady(resting);
        });
    });
}

// A window that repaints a thumbnail-sized area (the marked thumbnail's
// frame) ten times a second.
class IdleThumbnailWindow : public QWidget {
public:
    IdleThumbnailWindow()
    {
        resize(320, 200);
        m_timer.setTimerType(Qt::CoarseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_on = !m_on;
            update(QRect(20, 20, 76, 60));
        });
        m_timer.start(100);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(20, 20, 76, 60), m_on ? QColor(255, 160, 0) : QColor(40, 40, 40));
    }

private:
    QTimer m_timer;
    bool m_on = false;
};

// A floor: the least a Qt program with a shown window does; with thumbnail,
// the window repaints a thumbnail-sized area ten times a second.
int runIdleWindow(bool thumbnail)
{
    static int argc = 1;
    static char name[] = "qt-window";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (thumbnail) {
        window = std::make_unique<IdleThumbnailWindow>();
    } else {
        window = std::make_unique<QWidget>();
        window->resize(320, 200);
    }
    window->show();
    QTimer::singleShot(0, [] { benchSayReady(true); });
    return QApplication::exec();
}

// --- measuring -----------------------------------------------------------

// The platform of the children: the caller's (an X server's under
// xvfb-run, say), offscreen when none is named.
void idleChoosePlatform()
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        (void)::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}

// The stand-in console with the whole QZ6 memory, in this process, for a
// connected editor.
struct IdleConsole {
    IdleConsole()
    {
        ok = runtime.result() == 0 && vsock_startService() == VSOCK_OK && memory.loadResult == 0;
        ComControl::ConsolePeerConfig config;
        config.fields = memory.peerFields();
        config.originId = 240;
        ok = ok && peer.start(config) == 0;
    }
    ~IdleConsole() { peer.stop(); }
    IdleConsole(const IdleConsole&) = delete;
    IdleConsole& operator=(const IdleConsole&) = delete;

    TMS::TMSInitializer runtime;
    EdTest::ConsoleMemory memory;
    ComControl::ConsolePeer peer;
    bool ok = false;
};

int idleSeconds()
{
    const char* text = std::getenv("ZV_BENCH_IDLE_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : kIdleSeconds;
}

// CPU seconds and wake-ups of a process between two samples, summed over
// its threads one by one: a thread that ended meanwhile (a pooled thread
// that expired, say) takes its whole count out of the process's sum, which
// must not count as a negative share of the threads that ran.
struct IdleUse {
    double cpuSeconds = 0;
    double wakeups = 0;
};

IdleUse idleUse(const BenchProcessSample& a, const BenchProcessSample& b)
{
    IdleUse use;
    for (const BenchThreadSample& t : b.threads) {
        BenchThreadSample before;
        for (const BenchThreadSample& u : a.threads) {
            if (u.tid == t.tid) {
                before = u;
            }
        }
        use.cpuSeconds += std::max(0.0, t.cpuNs - before.cpuNs) / 1e9;
        use.wakeups += static_cast<double>(t.wakeups >= before.wakeups ? t.wakeups - before.wakeups : 0);
    }
    return use;
}

// The thread of a process that woke most often between two samples: its
// wake-ups per second and its name; without the main thread (the GUI
// thread) when skipMain.
struct IdleWorstThread {
    double wakeupsPerSecond = 0;
    std::string name;
};

IdleWorstThread idleWorstThread(const BenchProcessSample& a, const BenchProcessSample& b, double seconds,
                                pid_t pid, bool skipMain)
{
    IdleWorstThread worst;
    const std::string mainTid = std::to_string(pid);
    for (const BenchThreadSample& t : b.threads) {
        if (skipMain && t.tid == mainTid) {
            continue;
        }
        std::uint64_t before = 0;
        for (const BenchThreadSample& u : a.threads) {
            if (u.tid == t.tid) {
                before = u.wakeups;
            }
        }
        const double rate = static_cast<double>(t.wakeups >= before ? t.wakeups - before : 0) / seconds;
        if (worst.name.empty() || rate > worst.wakeupsPerSecond) {
            worst.wakeupsPerSecond = rate;
            worst.name = t.name + "(" + t.tid + ")";
        }
    }
    return worst;
}

// Samples the product and the floor children over idleSeconds() and sets
// the counters.
void idleMeasure(benchmark::State& state, BenchChild& product, BenchChild& floor)
{
    const int measured = idleSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSettleMs));
    BenchProcessSample p0;
    BenchProcessSample f0;
    BenchProcessSample p1;
    BenchProcessSample f1;
    for (auto _ : state) {
        p0 = benchProcessSample(product.pid);
        f0 = benchProcessSample(floor.pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(measured));
        p1 = benchProcessSample(product.pid);
        f1 = benchProcessSample(floor.pid);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (!p0.ok || !p1.ok || !f0.ok || !f1.ok || !product.running() || !floor.running()) {
        state.SkipWithError("a child ended while measured");
        return;
    }
    const double seconds = measured;
    const IdleUse productUse = idleUse(p0, p1);
    const IdleUse floorUse = idleUse(f0, f1);
    const double productCpu = 100.0 * productUse.cpuSeconds / seconds;
    const double floorCpu = 100.0 * floorUse.cpuSeconds / seconds;
    const double productWakeups = productUse.wakeups / seconds;
    const double floorWakeups = floorUse.wakeups / seconds;
    const double inf = std::numeric_limits<double>::infinity();
    // How many thumbnails blinked on the editor's screen while measured.
    const std::size_t blinking = product.said.find("blinking ");
    state.counters["product_blinking_thumbs"] =
        blinking != std::string::npos ? std::atoi(product.said.c_str() + blinking + 9) : 0;
    state.counters["product_cpu_pct"] = productCpu;
    state.counters["floor_cpu_pct"] = floorCpu;
    state.counters["ratio_cpu"] = floorCpu > 0 ? productCpu / floorCpu : (productCpu > 0 ? inf : 1.0);
    state.counters["product_wakeups_s"] = productWakeups;
    state.counters["floor_wakeups_s"] = floorWakeups;
    state.counters["ratio_wakeups"] =
        floorWakeups > 0 ? productWakeups / floorWakeups : (productWakeups > 0 ? inf : 1.0);
    const IdleWorstThread productWorst = idleWorstThread(p0, p1, seconds, product.pid, false);
    const IdleWorstThread floorWorst = idleWorstThread(f0, f1, seconds, floor.pid, false);
    const IdleWorstThread productWorker = idleWorstThread(p0, p1, seconds, product.pid, true);
    const IdleWorstThread floorWorker = idleWorstThread(f0, f1, seconds, floor.pid, true);
    state.counters["product_worst_thread_wakeups_s"] = productWorst.wakeupsPerSecond;
    state.counters["floor_worst_thread_wakeups_s"] = floorWorst.wakeupsPerSecond;
    state.counters["product_worst_worker_wakeups_s"] = productWorker.wakeupsPerSecond;
    state.counters["floor_worst_worker_wakeups_s"] = floorWorker.wakeupsPerSecond;
    std::printf("worst thread %s %.2f/s, worst besides the GUI thread %s %.2f/s; floor: %s %.2f/s, %s %.2f/s\n",
                productWorst.name.c_str(), productWorst.wakeupsPerSecond,
                productWorker.name.c_str(), productWorker.wakeupsPerSecond, floorWorst.name.c_str(),
                floorWorst.wakeupsPerSecond, floorWorker.name.c_str(), floorWorker.wakeupsPerSecond);
    state.SetLabel(benchThreadBreakdown(p0, p1, seconds) + " | floor: " + benchThreadBreakdown(f0, f1, seconds));
}

// The editor offline beside a floor window (thumbnail: the repainting one).
void idleBesideWindow(benchmark::State& state, bool thumbnail)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        state.SkipWithError("no temporary home");
        return;
    }
    idleChoosePlatform();
    (void)::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    BenchChild editor;
    BenchChild window;
    if (!editor.start({kIdleEditorArg, home.path().toStdString(), "0"}) ||
        !window.start({thumbnail ? kThumbnailWindowArg : kIdleWindowArg}) || !editor.waitReady(kIdleReadyLimitMs) ||
        !window.waitReady(kIdleReadyLimitMs)) {
        state.SkipWithError("the editor or the Qt window did not start");
        return;
    }
    idleMeasure(state, editor, window);
}

void BM_EditorIdleBesideQtWindow(benchmark::State& state) { idleBesideWindow(state, false); }
BENCHMARK(BM_EditorIdleBesideQtWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_EditorIdleBesideThumbnailWindow(benchmark::State& state) { idleBesideWindow(state, true); }
BENCHMARK(BM_EditorIdleBesideThumbnailWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_EditorIdleConnectedBesideOffline(benchmark::State& state)
{
    QTemporaryDir connectedHome;
    QTemporaryDir offlineHome;
    if (!connectedHome.isValid() || !offlineHome.isValid()) {
        state.SkipWithError("no temporary home");
        return;
    }
    idleChoosePlatform();
    (void)::setenv("HOME", offlineHome.path().toLocal8Bit().constData(), 1);
    IdleConsole console;
    if (!console.ok) {
        state.SkipWithError("the stand-in console did not start");
        return;
    }
    BenchChild connected;
    BenchChild offline;
    if (!connected.start({kConnectedEditorArg, connectedHome.path().toStdString(),
                          std::to_string(console.peer.getPort())}) ||
        !offline.start({kIdleEditorArg, offlineHome.path().toStdString(), "0"}) ||
        !connected.waitReady(kIdleReadyLimitMs) || !offline.waitReady(kIdleReadyLimitMs) ||
        !console.peer.isConnected()) {
        state.SkipWithError("an editor did not start or the connected one did not synchronise");
        return;
    }
    idleMeasure(state, connected, offline);
    if (!console.peer.isConnected()) {
        state.SkipWithError("the link ended while measured");
    }
}
BENCHMARK(BM_EditorIdleConnectedBesideOffline)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && (std::strcmp(argv[1], kIdleEditorArg) == 0 || std::strcmp(argv[1], kConnectedEditorArg) == 0)) {
        return runIdleEditor(argv[2], static_cast<unsigned short>(std::atoi(argv[3])));
    }
    if (argc == 2 && (std::strcmp(argv[1], kIdleWindowArg) == 0 || std::strcmp(argv[1], kThumbnailWindowArg) == 0)) {
        return runIdleWindow(std::strcmp(argv[1], kThumbnailWindowArg) == 0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
