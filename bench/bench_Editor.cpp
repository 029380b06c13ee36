// Benchmarks of the editor shell: from nothing to the shown main window
// (the editor GUI system with its canvas, courses, layers, view registry
// and opening splash) against an empty Qt main window, with the resident
// memory the editor's window adds; and a whole QZ6 synchronisation of the
// running editor from the stand-in console on 127.0.0.1 ("Connect" to
// "EditorState" 6, the memories' part of it against plain TCP of the same
// image bytes over an open connection, one MD5 and a copy); the start of
// the editor on each model up to its main screens against the empty Qt main
// window; and the way from the overview to each setup screen and back
// against plain widgets shown and hidden. Each first checks that the timed
// call works.

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientWindow.h"

#include "Connect/View_EditorPopupConnect.h"
#include "ZorvanClientSyncThread.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanProductInfo.h"
#include "Setting/SettingMenuLooks.h"
#include "Setting/View_SettingMenu.h"
#include "gui_PAButton.h"
#include "gui_View.h"

#include "../lib/ZorvanCore/tests/devctrl_test_support.h"
#include "../lib/comctrl/Core/tests/comctrl_test_mms.h"
#include "../app/editor/tests/editor_console_memory.h"
#include "../app/editor/tests/editor_end.h"
#include "ThreadRepository.h"
#include "ZorvanResources.h"
#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "devctrl_Broker.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "vsock.h"

#include "bench_floor.h"
#include "bench_qt_events.h"
#include "zv_sync_message.h"
#include "bench_sync_floor.h"

#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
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

// An empty Qt main window of the editor's size shown and gone again:
// whether it showed; the resident memory it added while shown into added
// (when given).
bool benchEmptyMainWindow(long* added)
{
    const long before = residentKb();
    auto w = std::make_unique<QMainWindow>();
    w->resize(1280, 700);
    w->show();
    QCoreApplication::processEvents();
    if (added != nullptr) {
        *added = residentKb() - before;
    }
    const bool shown = w->isVisible();
    w.reset();
    QCoreApplication::processEvents();
    return shown;
}

void BM_EmptyQtMainWindow(benchmark::State& state)
{
    (void)benchApp();
    long added = 0;
    for (auto _ : state) {
        if (!benchEmptyMainWindow(&added)) {
            state.SkipWithError("the window did not show");
            return;
        }
    }
    state.counters["rss_added_kb"] = static_cast<double>(added);
}
BENCHMARK(BM_EmptyQtMainWindow)->Unit(benchmark::kMillisecond);


// ---------------------------------------------------------------------------
// Whole synchronisation from the stand-in console

// Runs the Qt event loop until the condition holds or ms pass. The loop
// sleeps as the editor's own does between events; the condition is looked at
// every millisecond, so that the wait takes no more of the GUI thread than
// the editor's own event handling leaves (the times measured are taken by
// the link's own thread, not here).
bool benchWaitFor(const std::function<bool()>& condition, int ms)
{
    if (condition()) {
        return true;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool met = false;
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        met = condition();
        if (met || std::chrono::steady_clock::now() > end) {
            loop.quit();
        }
    });
    look.start();
    loop.exec();
    return met;
}

double benchMedianSeconds(std::vector<double> v)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<std::uint8_t> benchFieldImage(MMS::IField& field)
{
    std::uint32_t size = 0;
    if (hlib_failed(field.getFieldImageSize(&size)) || size == 0) {
        return {};
    }
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    if (hlib_failed(field.exportFieldImage(image.data(), size, &written, MMS::BYTE_ORDER_LITTLE)) || written > size) {
        return {};
    }
    image.resize(written);
    return image;
}

// Every synchronised field of a QZ6 console, each with its facade, in the
// order of the editor's memory channels ("Property" first for the peer).
struct BenchConsole : EdTest::ConsoleMemory {
    BenchConsole()
    {
        result = loadResult;
        peerConfig.fields = peerFields();
        peerConfig.originId = 240;
        for (const ComControl::ConsolePeerField& f : config) {
            names.push_back(f.fieldName);
        }
    }
    // The whole-field images: the bytes a synchronisation of every root
    // carries at least.
    std::vector<std::uint8_t> images()
    {
        std::vector<std::uint8_t> all;
        for (auto& f : fields) {
            const std::vector<std::uint8_t> one = benchFieldImage(*f);
            all.insert(all.end(), one.begin(), one.end());
        }
        return all;
    }
    std::vector<std::string> names;
    ComControl::ConsolePeerConfig peerConfig;  // "Property" first
    HResult result = 0;
};

// The application, the socket service and seams that no dialog can stop a
// round with offscreen: no network adapters, questions take their escape
// answer, messages are dropped.
static void benchQuietEditorSeams()
{
    (void)benchApp();
    (void)vsock_startService();
    ZORVAN::ZorvanEditorSeams::reset();
    ZORVAN::ZorvanEditorSeams& seams = ZORVAN::ZorvanEditorSeams::instance();
    seams.networkInterfaces = [] { return QVector<ZORVAN::EditorNetworkInterface>(); };
    seams.question = [](QWidget*, const QString&, const QString&, const QStringList&, int escape) {
        return escape;
    };
    seams.message = [](QWidget*, const QString&, const QString&) {};
}

// The running editor in a temporary product set-up: GUI system and the
// "System" thread with its workers ("Sync" on the loopback adapter).
struct BenchEditor {
    static std::vector<ZORVAN::ZorvanClientSyncThread::Adapter> loopback() { return {{"lo", "127.0.0.1"}}; }
    BenchEditor()
    {
        benchQuietEditorSeams();
        // The connect popup's warnings are dropped as well.
        ZORVAN::View_EditorPopupConnect::setWarningBox([](const QString&, const QString&) {});
        ZORVAN::ZorvanClientSyncThread::setAdapterLister(&loopback);
        setup = std::make_unique<dctest::ProductSetup>(true);
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        system = std::make_unique<ZORVAN::ZorvanClientSystemThread>(0);
        HResult r = setup->loadResult;
        r |= system->initialize("System", 0, 0, 20000, 20000, 100, 100, TMS::AbstractMessage::getEmptyParameterMap());
        r |= gui->attachModel(system.get(), system.get());
        ready = r == 0 && benchWaitFor([&] { return gui->productState() == 1 && gui->mmsState() == 1; }, 60000) &&
                send({{"CommandName", "SetInterface"}, {"Interface", "lo"}}) == 0 &&
                benchWaitFor([&] { return system->sync().hasUnit(); }, 10000);
    }
    ~BenchEditor()
    {
        gui->onCloseLastWindow();
        system.reset();
        gui.reset();
        setup.reset();
        ZORVAN::ZorvanClientSyncThread::setAdapterLister(nullptr);
        ZORVAN::ZorvanClientSyncThread::setConsolePort(0);
        ZORVAN::View_EditorPopupConnect::setWarningBox(nullptr);
        ZORVAN::ZorvanEditorSeams::reset();
    }
    BenchEditor(const BenchEditor&) = delete;
    BenchEditor& operator=(const BenchEditor&) = delete;
    static HResult send(const std::vector<std::pair<const char*, const char*>>& texts)
    {
        return zvSendToSync(texts);
    }
    // Whether each named field of the editor is the console's byte for byte.
    static bool sameAs(BenchConsole& console, bool tell = true)
    {
        DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
        for (std::size_t i = 0; i < console.fields.size(); ++i) {
            MMS::IField* mine = nullptr;
            if (hlib_failed(broker.getField(&mine, console.names[i].c_str())) || mine == nullptr) {
                return false;
            }
            const std::vector<std::uint8_t> a = benchFieldImage(*mine);
            (void)broker.releaseField(mine, console.names[i].c_str());
            if (a.empty() || a != benchFieldImage(*console.fields[i])) {
                if (tell) {
                    std::fprintf(stderr, "field %s differs\n", console.names[i].c_str());
                }
                return false;
            }
        }
        return true;
    }
    std::unique_ptr<dctest::ProductSetup> setup;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanClientSystemThread> system;
    bool ready = false;
};

// One synchronisation from the console per iteration over a new
// connection to the same stand-in console, timed from "Connect" to every field of the editor equal to the
// console's (the checks of the console's properties and the device
// control's preparation, with its second's pause, included): "EditorState"
// 6, or, where a field is still settling then, when it is equal
// (late_rounds counts those rounds). Before each round every root of the
// console but its "Property" field (what the editor checks) gets other
// values, so every root's image travels. The memories' own synchronisation
// is the part from "EditorState" 5 (the request to synchronise them) to
// every field equal: memory_sync_ms, against the floor of the same image
// bytes over a connection opened once (read whole, one MD5, one copy into
// place; run after each round), with their ratio. The counters are medians.
void BM_EditorSyncQZ6FromConsole(benchmark::State& state)
{
    BenchEditor editor;
    if (!editor.ready) {
        state.SkipWithError("the editor did not come up");
        return;
    }
    BenchConsole console;
    if (console.result != 0) {
        state.SkipWithError("the QZ6 console memory cannot be built");
        return;
    }
    const std::vector<std::uint8_t> bytes = console.images();
    RawTcpLink floorLink;
    std::vector<std::uint8_t> floorPlace;
    if (!floorLink.ok() || benchSyncFloorSeconds(floorLink, bytes, floorPlace) <= 0) {
        state.SkipWithError("the raw TCP floor failed");
        return;
    }
    ZORVAN::ZorvanClientSyncThread& sync = editor.system->sync();
    // The console runs on between connections, as a console does: one peer
    // serves every round, so its buffers are not made (and faulted in) anew
    // inside the timing of each round.
    ComControl::ConsolePeer peer;
    if (peer.start(console.peerConfig) != 0) {
        state.SkipWithError("the stand-in console did not start");
        return;
    }
    ZORVAN::ZorvanClientSyncThread::setConsolePort(peer.getPort());
    // One whole round: Connect to state 6, then back to 0.
    std::uint32_t round = 0;
    double stageSeen[7] = {};
    double stageTotal[7] = {};
    int lateRounds = 0;
    auto once = [&]() -> double {
        ++round;
        std::fill(std::begin(stageSeen), std::end(stageSeen), 0.0);
        for (std::size_t i = 0; i < console.fields.size(); ++i) {
            if (console.names[i] == "Property") {
                continue;
            }
            std::uint32_t roots = 0;
            (void)console.fields[i]->getRootCount(&roots);
            for (std::uint32_t k = 0; k < roots; ++k) {
                char root[ComControl::MMS_ROOT_NAME_SIZE] = {};
                if (!hlib_failed(console.fields[i]->getRootName(root, k))) {
                    (void)comCoreScramble(*console.fields[i], root, round % 5, 3, 7);
                }
            }
        }
        const auto t0 = std::chrono::steady_clock::now();
        const auto t0Us = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(t0.time_since_epoch()).count());
        if (BenchEditor::send({{"CommandName", "Connect"},
                               {"Direction", "ServerToClient"},
                               {"TargetIP", "127.0.0.1"},
                               {"Password", ""}}) != 0 ||
            !benchWaitFor([&] { return sync.editorState() == 6; }, 120000)) {
            return -2;
        }
        // When the link entered each stage, from "Connect", as its own
        // thread noted it.
        for (int k = 3; k <= 6; ++k) {
            const std::uint64_t at = sync.stateEnteredUs(k);
            stageSeen[k] = at > t0Us ? static_cast<double>(at - t0Us) * 1e-6 : 0.0;
        }
        // The round ends when every field is equal: as a rule at state 6; a
        // field still settling then is waited for (counted in late_rounds).
        double s = stageSeen[6];
        bool same = BenchEditor::sameAs(console, false);
        if (!same) {
            same = benchWaitFor([&] { return BenchEditor::sameAs(console, false); }, 5000);
            s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            stageSeen[6] = s;
            ++lateRounds;
            if (!same) {
                (void)BenchEditor::sameAs(console);
            }
        }
        (void)BenchEditor::send({{"CommandName", "Disconnect"}});
        const bool idle = benchWaitFor([&] { return sync.editorState() == 0 && !peer.isConnected(); }, 20000);
        return !idle ? -3 : same ? s : -4;
    };
    std::vector<double> products;
    std::vector<double> memorySyncs;
    std::vector<double> floors;
    for (auto _ : state) {
        const double s = once();
        if (s < 0) {
            state.SkipWithError(s == -2 ? "the synchronisation did not reach state 6"
                                : s == -3 ? "the editor did not return to state 0"
                                          : "the editor's memory differs from the console's after the sync");
            return;
        }
        state.SetIterationTime(s);
        products.push_back(s);
        memorySyncs.push_back(stageSeen[6] - stageSeen[5]);
        for (int k = 3; k <= 6; ++k) {
            stageTotal[k] += stageSeen[k];
        }
        const double f = benchSyncFloorSeconds(floorLink, bytes, floorPlace);
        if (f <= 0) {
            state.SkipWithError("the raw TCP floor failed");
            return;
        }
        floors.push_back(f);
    }
    const double floor = benchMedianSeconds(floors);
    const double memorySync = benchMedianSeconds(memorySyncs);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["image_bytes"] = static_cast<double>(bytes.size());
    state.counters["product_ms"] = benchMedianSeconds(products) * 1000.0;
    state.counters["memory_sync_ms"] = memorySync * 1000.0;
    state.counters["floor_ms"] = floor * 1000.0;
    state.counters["ratio"] = memorySync / floor;
    state.counters["late_rounds"] = static_cast<double>(lateRounds);
    // Where the time goes: "EditorState" 3 (connected), 4 (console checked,
    // memory prepared), 5 (client type accepted), 6 (memories synchronised).
    const auto n = static_cast<double>(state.iterations());
    for (int k = 3; k <= 6; ++k) {
        state.counters["state" + std::to_string(k) + "_ms"] = stageTotal[k] / n * 1000.0;
    }
}
BENCHMARK(BM_EditorSyncQZ6FromConsole)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---------------------------------------------------------------------------
// Cold start to the main screens, per model

// The editor started on a model in a fresh product set-up of its own (the
// model's descriptors, factory presets, empty user data) and offline: the
// GUI system and the "System" thread, as the program's start builds them.
struct BenchModelEditor {
    BenchModelEditor(const char* model, std::uint32_t code)
    {
        benchQuietEditorSeams();
        setup = std::make_unique<dctest::ProductSetup>(true, model, code);
    }
    ~BenchModelEditor() { EdTest::endEditor(gui, system, setup); }
    BenchModelEditor(const BenchModelEditor&) = delete;
    BenchModelEditor& operator=(const BenchModelEditor&) = delete;

    // The name of the view on top of layer, empty for none.
    QString top(const char* layer) const
    {
        UIWidgets::View* v = gui->currentViewOfLayer(QLatin1String(layer));
        return v != nullptr ? v->objectName() : QString();
    }
    // The main screens are up: "ProductState" 1, the memory ready, the
    // login layer gone and the overview on the main layer with nothing over
    // it.
    bool onMainScreens() const
    {
        return gui->productState() == 1 && gui->mmsState() == 1 && system->info("ProductState") == 1 &&
               top("LayerLogin").isEmpty() && top("LayerService").isEmpty() &&
               top("LayerMain") == QLatin1String("View_Overview") && gui->mainWindow() != nullptr &&
               gui->mainWindow()->isVisible();
    }
    // Builds and starts the editor; whether it reached its main screens
    // within ms.
    bool start(int ms)
    {
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        system = std::make_unique<ZORVAN::ZorvanClientSystemThread>(0);
        HResult r = setup->loadResult;
        r |= system->initialize("System", 0, 0, 20000, 20000, 100, 100, TMS::AbstractMessage::getEmptyParameterMap());
        r |= gui->attachModel(system.get(), system.get());
        return r == 0 && benchRunEventsUntil([&] { return onMainScreens(); }, ms);
    }

    std::unique_ptr<dctest::ProductSetup> setup;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanClientSystemThread> system;
};

// One editor start per iteration, each in a new product set-up (untimed),
// timed from building the GUI system to the main screens ("ProductState"
// 1, the overview shown). The floor is an empty Qt main window shown and
// gone (BM_EmptyQtMainWindow), timed after each start once the editor has
// gone: product_ms, floor_ms (medians) and their ratio.
void BM_ColdStartMainScreens(benchmark::State& state, const char* model, std::uint32_t code)
{
    std::vector<double> product;
    std::vector<double> floor;
    for (auto _ : state) {
        double s = 0;
        {
            BenchModelEditor editor(model, code);
            const auto t0 = std::chrono::steady_clock::now();
            const bool up = editor.start(120000);
            s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (!up) {
                state.SkipWithError("the editor did not reach its main screens");
                return;
            }
        }
        state.SetIterationTime(s);
        product.push_back(s * 1000.0);
        // The editor has gone (its deferred deletions run) before the floor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const auto f0 = std::chrono::steady_clock::now();
        if (!benchEmptyMainWindow(nullptr)) {
            state.SkipWithError("the empty window did not show");
            return;
        }
        floor.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count());
    }
    benchReportMs(state, benchMedian(product), benchMedian(floor));
}
BENCHMARK_CAPTURE(BM_ColdStartMainScreens, QZ6, "QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ColdStartMainScreens, QZ4, "QZ4", ZORVAN::ZorvanProductInfo::kModelQZ4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ColdStartMainScreens, QZ2, "QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ColdStartMainScreens, QZRACK, "QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// ---------------------------------------------------------------------------
// The tour's page switches: the overview to each setup screen and back

// The setup screens the setup menu's working tiles open.
const char* const kBenchSetupTiles[] = {"Log", "UserDefined", "CustomFaderBank", "Bus",
                                        "OMNI OUT", "Recall Safe", "Mute Group"};

// One screen's way from the overview and back, as a user goes it: the tool
// bar's System tab opens the setup menu (its view opened as the tab opens
// it), the tile opens the screen (the menu's press of it), and the tab again
// closes the service layer, leaving the overview. Whether each step showed
// what it should; the widgets the menu and the screen showed go into
// widgets (when given).
bool benchSetupRound(BenchModelEditor& editor, const ZORVAN::SettingMenuTile& tile, int* widgets)
{
    ZORVAN::ZorvanClientGUI& gui = *editor.gui;
    const QString screen = QLatin1String(tile.opens);
    if (hlib_failed(gui.openView(QStringLiteral("View_SettingMenu"), QVariantMap(), true)) ||
        !benchRunEventsUntil([&] { return editor.top("LayerService") == QLatin1String("View_SettingMenu"); },
                                          10000)) {
        return false;
    }
    auto* menu = qobject_cast<ZORVAN::View_SettingMenu*>(gui.currentViewOfLayer(QStringLiteral("LayerService")));
    UIWidgets::PAButton* button = menu != nullptr ? menu->tile(tile.tag) : nullptr;
    if (button == nullptr || !button->isEnabled()) {
        return false;
    }
    const int menuWidgets = menu->findChildren<QWidget*>().size() + 1;
    menu->pressButton(button);
    if (!benchRunEventsUntil([&] { return editor.top("LayerService") == screen; }, 10000)) {
        return false;
    }
    UIWidgets::View* shown = gui.currentViewOfLayer(QStringLiteral("LayerService"));
    if (shown == nullptr || !shown->isVisible()) {
        return false;
    }
    if (widgets != nullptr) {
        widgets[0] = menuWidgets;
        widgets[1] = shown->findChildren<QWidget*>().size() + 1;
    }
    return !hlib_failed(gui.closeView(QStringLiteral("LayerService"), QString(), true)) &&
           benchRunEventsUntil([&] { return editor.onMainScreens(); }, 10000);
}

// The floor of one round: a panel of as many plain widgets as the menu
// holds shown and painted, then one of as many as the screen holds shown
// and painted in its place, then hidden. No event loop runs: the editor's
// own timers (meters, deliveries) would be counted against the floor.
class BenchPlainPages {
public:
    BenchPlainPages(QWidget* parent, QSize size, const int (&widgets)[2])
    {
        for (int k = 0; k < 2; ++k) {
            m_page[k] = new QWidget(parent);
            m_page[k]->resize(size);
            const int columns = 16;
            const int w = qMax(1, size.width() / columns);
            const int h = qMax(1, size.height() / qMax(1, (widgets[k] + columns - 1) / columns));
            for (int i = 1; i < widgets[k]; ++i) {
                auto* plain = new QWidget(m_page[k]);
                plain->setAutoFillBackground(true);
                plain->setGeometry((i % columns) * w, (i / columns) * h, w, h);
            }
            m_page[k]->hide();
        }
    }
    ~BenchPlainPages()
    {
        delete m_page[0];
        delete m_page[1];
    }
    BenchPlainPages(const BenchPlainPages&) = delete;
    BenchPlainPages& operator=(const BenchPlainPages&) = delete;
    bool round()
    {
        m_page[0]->show();
        m_page[0]->raise();
        m_page[0]->repaint();
        const bool first = m_page[0]->isVisible();
        m_page[0]->hide();
        m_page[1]->show();
        m_page[1]->raise();
        m_page[1]->repaint();
        const bool second = m_page[1]->isVisible();
        m_page[1]->hide();
        return first && second;
    }

private:
    QWidget* m_page[2] = {nullptr, nullptr};
};

// Every round of the seven setup screens per iteration on a started QZ6,
// checked first (each screen shown, the overview back); the floor's round
// of plain pages after each: product_ms and floor_ms (medians per round of
// seven) and their ratio.
void BM_TourSetupPageSwitches(benchmark::State& state)
{
    BenchModelEditor editor("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
    if (!editor.start(120000)) {
        state.SkipWithError("the editor did not reach its main screens");
        return;
    }
    std::vector<const ZORVAN::SettingMenuTile*> tiles;
    std::vector<std::unique_ptr<BenchPlainPages>> floors;
    UIWidgets::View* overview = editor.gui->currentViewOfLayer(QStringLiteral("LayerMain"));
    for (const char* name : kBenchSetupTiles) {
        const ZORVAN::SettingMenuTile* tile = ZORVAN::SettingMenuLooks::tileNamed(name);
        int widgets[2] = {0, 0};
        if (tile == nullptr || tile->opens == nullptr || !benchSetupRound(editor, *tile, widgets)) {
            state.SkipWithError((std::string("the setup screen did not show or close: ") + name).c_str());
            return;
        }
        tiles.push_back(tile);
        floors.push_back(std::make_unique<BenchPlainPages>(overview->parentWidget(), overview->size(), widgets));
        if (!floors.back()->round()) {
            state.SkipWithError("the plain pages did not show");
            return;
        }
    }
    std::vector<double> product;
    std::vector<double> floor;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (const ZORVAN::SettingMenuTile* tile : tiles) {
            if (!benchSetupRound(editor, *tile, nullptr)) {
                state.SkipWithError((std::string("the setup screen did not show or close: ") + tile->name).c_str());
                return;
            }
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        product.push_back(s * 1000.0);
        t0 = std::chrono::steady_clock::now();
        for (auto& pages : floors) {
            (void)pages->round();
        }
        floor.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["screens"] = static_cast<double>(tiles.size());
    benchReportMs(state, benchMedian(product), benchMedian(floor));
}
BENCHMARK(BM_TourSetupPageSwitches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
