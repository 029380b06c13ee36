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
// The editor builds the screens a user opens, hidden, in the idle time after
// its memory is ready: BM_FirstOpening/<screen> opens the screen once that
// is done (as a user does, who opens a screen seconds after the start), and
// ahead_ms says what its build cost in that idle time.
// BM_FirstOpeningNotBuiltAhead/<screen> opens the most used screens in an
// editor that builds nothing ahead: what the first opening costs in full.
// BM_FirstOpeningEarly/<screen> opens the screens a user opens first with
// a press at once after the console screen shows, while the editor still
// builds screens ahead and decodes their pictures: the press is due at the
// end of the main window's first paint after the login layer closed, and
// waits in the event loop for what runs then (a step of the building
// ahead, say) as a press from the window system does (it is a timer due
// then: the timers due before it are handled first). product_ms runs from
// the moment the press was due to the painted screen. The floor is the
// same press in an editor that builds nothing ahead (floor_ms: the least
// work that opens the screen then). building_at_press says whether
// building ahead still ran when the press came: with the memory ready
// before the console screen shows, the editor builds every listed screen
// before it shows, so a press then finds them built and building ahead
// over. Counters: product_ms, floor_ms, ratio,
// product_cpu_ms and floor_cpu_ms (the editor thread's CPU time in them),
// waited_ms (the press's wait before its handling), built_ahead (the
// screen was built when the press was handled), decoding_ahead (pictures
// were still decoded at the press), ready_ms (the console screen's paint
// after the editor's window was made, the start dialog's choice taken) and
// memory_ms (the memory ready, building ahead begun, after the window was
// made). Goal: product_ms within 30 ms.
// Both say how the opening's paints got the pictures the cache did not
// hold yet: pictures_laid_out_ahead (waiting laid out, as the pictures of a
// screen built ahead should), pictures_laid_out_at_paint (laid out from
// their tables by the paint), pictures_read_at_paint (read from their
// files by the paint).
//
// One benchmark per screen, named after it. Counters: product_ms (the
// first opening), product_cpu_ms (the editor's thread's CPU time in it:
// on a busy machine the wall time also holds the waits for a CPU),
// again_ms (the second opening), widgets, floor_ms and ratio (product /
// floor), ahead_ms. Goal: the first opening within one delivery period
// (30 ms) in a Release build. A screen the editor's start opens already
// says so in its label; its figures are those of opening it once more.
// BM_EditorResidentBuildingAhead: what building ahead costs in memory. The
// product is the resident memory of an editor that has built its screens
// and decoded their pictures ahead, the floor that of an editor that builds
// nothing ahead, both once started and at rest (product_kb, floor_kb,
// ratio, added_kb); then both open and close the screens built ahead, as a
// user does, and say their resident memory again (product_opened_kb,
// floor_opened_kb, opened_added_kb): what is built ahead is what the
// openings would build anyway. The resident memory added is also told
// apart (added_anon_kb: memory of the program's own making; added_file_kb:
// pages of mapped files, the program's pictures and the fonts, which vary
// from run to run with what the kernel maps around a read). Also the peak resident memory up to the
// measure (product_peak_kb, floor_peak_kb, peak_added_kb) and the bytes of
// the pictures held once started (product_pictures_kb, floor_pictures_kb:
// those the cache holds; product_ahead_kb: those decoded ahead that wait
// to be painted), and the same once the screens were opened
// (product_opened_pictures_kb, floor_opened_pictures_kb,
// product_opened_ahead_kb). Checked first: both editors start, and every
// screen opens.
// Pin it like the other benchmarks (taskset -c 0,1); the children inherit
// the pinning.
#include "bench_editor_child.h"
#include "bench_editor_home.h"

#include "ZorvanClientViewRegistry.h"

#include "LibraryItemCacheList.h"
#include "FX/ZorvanEffectType.h"
#include "Service/SceneItemCacheList.h"
#include "ZorvanChInfo.h"

#include "gui_Painting.h"
#include "gui_View.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using ScreenClock = std::chrono::steady_clock;

constexpr const char* kOpenScreenArg = "--open-screen";
constexpr const char* kOpenScreenColdArg = "--open-screen-cold";
constexpr const char* kOpenScreenEarlyArg = "--open-screen-early";
constexpr const char* kResidentArg = "--resident";
constexpr int kResidentSettleMs = 3000;
constexpr int kScreenReadyLimitMs = 120000;

// The arguments a user's action opens the screen with (as the screens that
// open them pass them).
QVariantMap screenArgs(const QString& view)
{
    using ZORVAN::ZorvanChInfo;
    const auto is = [&view](const char* name) { return view == QLatin1String(name); };
    if (is("View_SelChView")) {
        return {{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}};
    }
    if (is("View_SelChFx")) {
        return {{QStringLiteral("_SelectedChannel"), ZorvanChInfo(ZorvanChInfo::kFxRtn, 0).encode()},
                {QStringLiteral("_Factor"), 35},
                {QStringLiteral("_FxKind"), 3u},
                {QStringLiteral("_Reason"), QStringLiteral("Bookmark")}};
    }
    if (is("View_FxSelectType")) {
        return {{QStringLiteral("_FxKind"), QVariant::fromValue(ZORVAN::EffectType::kRackFx)},
                {QStringLiteral("_FxType"), QVariant::fromValue(ZORVAN::EffectType::kReverbHall)},
                {QStringLiteral("_ChInfo"), QVariant::fromValue(ZorvanChInfo(ZorvanChInfo::kFxRtn, 0))},
                {QStringLiteral("_FxId"), 0u}};
    }
    if (is("View_KeyboardLibrary")) {
        return {{QStringLiteral("_Mode"), QStringLiteral("storeAs")},
                {QStringLiteral("_Bank"), QVariant::fromValue(ZORVAN::LibraryItemCacheList::BankA)},
                {QStringLiteral("_ChType"), QVariant::fromValue(ZORVAN::LibraryItemCache::kChTypeCH)},
                {QStringLiteral("_Channel"), 0u},
                {QStringLiteral("_Category"), QVariant::fromValue(ZORVAN::LibraryItemCache::CategoryEnum(0))},
                {QStringLiteral("_Rating"), QVariant::fromValue(ZORVAN::LibraryItemCache::kRating0)}};
    }
    if (is("View_ConfirmCustomFaderBank")) {
        return {{QStringLiteral("_ConfirmMode"), 1}, {QStringLiteral("_FaderTop"), 0}, {QStringLiteral("_FaderEnd"), 3}};
    }
    if (is("View_ConfirmGEQLinkOn")) {
        return {{QStringLiteral("_ChInfoData"), ZorvanChInfo(ZorvanChInfo::kMix, 0).encode()}};
    }
    if (is("View_ConfirmLibrary")) {
        return {{QStringLiteral("_Mode"), QStringLiteral("recall")},
                {QStringLiteral("_Bank"), QVariant::fromValue(ZORVAN::LibraryItemCacheList::BankA)},
                {QStringLiteral("_ChType"), QVariant::fromValue(ZORVAN::LibraryItemCache::kChTypeCH)},
                {QStringLiteral("_Channel"), 0u},
                {QStringLiteral("_Destination"), QStringLiteral("CH 1")}};
    }
    if (is("View_ConfirmScene")) {
        return {{QStringLiteral("_Mode"), QStringLiteral("store")},
                {QStringLiteral("_Bank"), QVariant::fromValue(ZORVAN::SceneItemCacheList::toBank(0))},
                {QStringLiteral("_Number"), QStringLiteral("A01")},
                {QStringLiteral("_Title"), QStringLiteral("Scene 1")},
                {QStringLiteral("_Comment"), QString()}};
    }
    if (is("View_ConfirmChangePatchSelect")) {
        return {{QStringLiteral("_ConfirmMode"), QStringLiteral("ChangeInputSelect")},
                {QStringLiteral("_MMSAddress"), QStringLiteral("/Mixing/InputChannel:0/Patch:0/Select:0")},
                {QStringLiteral("_SetValue"), 1u},
                {QStringLiteral("_Message"), QStringLiteral("INPUT")}};
    }
    if (is("View_ConfirmInitializeMemory")) {
        return {{QStringLiteral("_InitMemoryType"), QStringLiteral("CurrentMemory")}};
    }
    if (is("View_ConfirmResetAllPortTrim")) {
        return {{QStringLiteral("_PortType"), QStringLiteral("Input")}, {QStringLiteral("_PortNum"), 8u}};
    }
    if (is("View_ConfirmFaderCalibration")) {
        return {{QStringLiteral("_ConfirmType"), QStringLiteral("CalibStart")}};
    }
    return {};
}

// What the screen shows when a user opens it: the scene screen a bank of
// 100 scenes, the library screen a bank of 500 items, the output page an
// output channel selected. False when it could not be set up.
bool screenPrepare(ZORVAN::ZorvanClientGUI& gui, const QString& view)
{
    if (view == QLatin1String("View_SelChOutput")) {
        // The output page shows an output channel.
        const ZORVAN::ZorvanChInfo mix(ZORVAN::ZorvanChInfo::kMix, 0);
        if (hlib_failed(gui.writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(mix.encode())))) {
            return false;
        }
    }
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

// The pictures the paints of an opening got from the picture cache's
// first paints since before: laid out ahead, laid out by the paint from a
// table, read by the paint from the file.
struct ScreenPictures {
    int laidOutAhead = 0;
    int laidOutByPaint = 0;
    int readByPaint = 0;
};
ScreenPictures screenPicturesSince(const UIWidgets::GUIResourceCache::FirstPaints& before)
{
    const UIWidgets::GUIResourceCache::FirstPaints now = UIWidgets::GUIResourceCache::instance().firstPaints();
    return {now.laidOutAhead - before.laidOutAhead, now.laidOutByPaint - before.laidOutByPaint,
            now.readByPaint - before.readByPaint};
}

double screenMs(ScreenClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(ScreenClock::now() - t0).count();
}

// The CPU time of the calling thread in ms: on a busy machine the wall time
// of an opening also holds the time the thread waited for a CPU.
double screenThreadCpuMs()
{
    timespec t{};
    (void)clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Paints the widget and every child it shows into an image made and
// touched before any timing (as a window's backing store is there before a
// screen paints into it).
void screenPaint(QWidget& widget)
{
    static QImage image = [] {
        QImage made(2048, 2048, QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::black);
        return made;
    }();
    widget.render(&image);
}

// Builds count plain widgets that paint their background in a widget of
// size where the screen was (a child of parent), shows and paints them: ms.
double screenFloorMs(QWidget* parent, QSize size, int count)
{
    const auto t0 = ScreenClock::now();
    QWidget holder(parent);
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
    if (!screenPrepare(gui, view)) {
        benchSayReady(false);
        return;
    }
    // What the stores above set in motion settles before the timing.
    QCoreApplication::processEvents();
    QWidget warm;
    warm.resize(8, 8);
    screenPaint(warm);
    // Shown by the editor's start (a screen built ahead is hidden).
    const bool builtAtStart = holder->view() != nullptr && holder->view()->isVisible();
    const double aheadMs = gui.builtAheadMs(view);
    const QString layer = holder->info().layerName();
    if (builtAtStart) {
        (void)gui.closeView(layer, view, false);
    }
    double window[2] = {0, 0};
    double cpuMs = 0;
    auto openAndPaint = [&]() -> double {
        const double cpu0 = screenThreadCpuMs();
        const auto t0 = ScreenClock::now();
        if (window[0] == 0) {
            window[0] = std::chrono::duration<double>(t0.time_since_epoch()).count();
        }
        const HResult r = gui.openView(view, screenArgs(view), false);
        UIWidgets::View* shown = holder->view();
        if (hlib_failed(r) || shown == nullptr || !shown->isVisible()) {
            return -1;
        }
        screenPaint(*shown);
        const double ms = screenMs(t0);
        cpuMs = screenThreadCpuMs() - cpu0;
        return ms;
    };
    const UIWidgets::GUIResourceCache::FirstPaints picturesBefore = UIWidgets::GUIResourceCache::instance().firstPaints();
    const double first = openAndPaint();
    const double firstCpu = cpuMs;
    const ScreenPictures pictures = screenPicturesSince(picturesBefore);
    window[1] = std::chrono::duration<double>(ScreenClock::now().time_since_epoch()).count();
    UIWidgets::View* shown = holder->view();
    const int widgets = shown != nullptr ? shown->findChildren<QWidget*>().size() : 0;
    const QSize size = shown != nullptr ? shown->size() : QSize();
    (void)gui.closeView(layer, view, false);
    const double again = first >= 0 ? openAndPaint() : -1;
    if (first < 0 || again < 0) {
        benchSayReady(false);
        return;
    }
    QWidget* parent = holder->view() != nullptr ? holder->view()->parentWidget() : nullptr;
    (void)gui.closeView(layer, view, false);
    const double floor = screenFloorMs(parent, size, widgets);
    // The first opening's span on the monotonic clock (for a profiler's
    // time filter), then the figures.
    std::printf("span %.6f %.6f\nopen %.3f %.3f %d %.3f %d %.3f %.3f %d %d %d\ndone\n", window[0], window[1], first,
                again, widgets, floor, builtAtStart ? 1 : 0, firstCpu, aheadMs, pictures.laidOutAhead,
                pictures.laidOutByPaint, pictures.readByPaint);
    std::fflush(stdout);
    // Measured: the child ends here (its parent needs nothing more of it).
    std::_Exit(0);
}

// A press at once after the console screen shows. Watches the editor's
// events from its start: the memory's readiness, then the main window's
// first paint once the login layer has closed (the console screen on
// screen). At the end of that paint the press is due: a timer due then
// opens view and paints it. Prints "early <first ms> <cpu ms> <waited ms>
// <built ahead at the press> <decoding at the press> <building ahead at
// the press> <ready ms> <memory ms> <widgets>" and "done", or "not-ready".
class EarlyPress : public QObject {
public:
    EarlyPress(ZORVAN::ZorvanClientGUI& gui, ZORVAN::ZorvanClientSystemThread& system, QString view)
        : m_gui(gui), m_system(system), m_view(std::move(view)), m_made(ScreenClock::now())
    {
        qApp->installEventFilter(this);
        // Bounded: an editor that does not start says so.
        QTimer::singleShot(kScreenReadyLimitMs, &gui, [this] {
            if (!m_due) {
                benchSayReady(false);
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_memoryMs < 0 && m_gui.mmsState() == 1) {
            m_memoryMs = screenMs(m_made);
        }
        QWidget* window = m_gui.mainWindow() != nullptr ? m_gui.mainWindow()->window() : nullptr;
        if (m_due || event->type() != QEvent::UpdateRequest || watched != window) {
            return false;
        }
        (void)watched->event(event);
        if (EditorScene::isStarted(m_gui, m_system)) {
            m_due = true;
            qApp->removeEventFilter(this);
            pressDue();
        }
        return true;
    }

private:
    void pressDue()
    {
        const auto due = ScreenClock::now();
        const double readyMs = std::chrono::duration<double, std::milli>(due - m_made).count();
        const bool building = m_gui.isBuildingAhead();
        const bool decoding = UIWidgets::GUIResourceCache::instance().isDecodingAhead();
        UIWidgets::ViewHolder* holder = m_gui.viewHolder(m_view);
        if (m_gui.mmsState() != 1 || holder == nullptr || !screenPrepare(m_gui, m_view)) {
            benchSayReady(false);
            return;
        }
        QTimer::singleShot(0, Qt::PreciseTimer, &m_gui, [this, holder, due, readyMs, building, decoding] {
            const double waited = screenMs(due);
            const bool builtAhead = holder->view() != nullptr;
            const double cpu0 = screenThreadCpuMs();
            const UIWidgets::GUIResourceCache::FirstPaints picturesBefore =
                UIWidgets::GUIResourceCache::instance().firstPaints();
            const HResult r = m_gui.openView(m_view, screenArgs(m_view), false);
            UIWidgets::View* shown = holder->view();
            if (hlib_failed(r) || shown == nullptr || !shown->isVisible()) {
                benchSayReady(false);
                return;
            }
            screenPaint(*shown);
            const double first = screenMs(due);
            const double firstCpu = screenThreadCpuMs() - cpu0;
            const ScreenPictures pictures = screenPicturesSince(picturesBefore);
            // The opening's span on the monotonic clock (for a profiler's
            // time filter), then the figures.
            std::printf("span %.6f %.6f\n", std::chrono::duration<double>(due.time_since_epoch()).count(),
                        std::chrono::duration<double>(ScreenClock::now().time_since_epoch()).count());
            std::printf("early %.3f %.3f %.3f %d %d %d %.3f %.3f %d %d %d %d\ndone\n", first, firstCpu, waited,
                        builtAhead ? 1 : 0, decoding ? 1 : 0, building ? 1 : 0, readyMs, m_memoryMs,
                        static_cast<int>(shown->findChildren<QWidget*>().size()), pictures.laidOutAhead,
                        pictures.laidOutByPaint, pictures.readByPaint);
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

    ZORVAN::ZorvanClientGUI& m_gui;
    ZORVAN::ZorvanClientSystemThread& m_system;
    const QString m_view;
    const ScreenClock::time_point m_made;
    double m_memoryMs = -1;
    bool m_due = false;
};

int runEarlyScreenEditor(const char* home, const char* view, bool buildAhead)
{
    static QString name;
    static bool ahead = true;
    name = QString::fromUtf8(view);
    ahead = buildAhead;
    ZORVAN::EditorRunOptions options = benchEditorOptions(home);
    options.started = [](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                         ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        if (!ahead) {
            gui.setViewsToBuildAhead(QStringList());
        }
        // The image the screens are painted into is made and touched before
        // the window is (as a window's backing store is there before a
        // screen paints into it).
        QWidget warm;
        warm.resize(8, 8);
        screenPaint(warm);
        new EarlyPress(gui, system, name);  // lives as long as the editor
    };
    static char program[] = "qz-editor";
    char* argv[] = {program, nullptr};
    return ZORVAN::runEditor(1, argv, options);
}

int runScreenEditor(const char* home, const char* view, bool buildAhead)
{
    static QString name;
    static bool ahead = true;
    name = QString::fromUtf8(view);
    ahead = buildAhead;
    ZORVAN::EditorRunOptions options = benchEditorOptions(home);
    options.started = [](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                         ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        if (!ahead) {
            gui.setViewsToBuildAhead(QStringList());
        }
        EditorScene::whenStarted(gui, system, [&gui](bool ready) {
            if (!ready || gui.mmsState() != 1) {
                benchSayReady(false);
                return;
            }
            // The screens built ahead are built before the user's first
            // opening.
            if (!gui.isBuildingAhead()) {
                screenMeasure(gui, name);
                return;
            }
            (void)QObject::connect(&gui, &ZORVAN::ZorvanGUISystem::viewsBuiltAhead, &gui,
                                   [&gui] { screenMeasure(gui, name); });
        });
    };
    static char program[] = "qz-editor";
    char* argv[] = {program, nullptr};
    return ZORVAN::runEditor(1, argv, options);
}

// A memory figure of this process in kB (VmRSS, the resident memory, or
// VmHWM, its peak, of /proc/self/status); 0 when it cannot be read.
long screenResidentKb(const char* field = "VmRSS:")
{
    long kb = 0;
    const std::size_t length = std::strlen(field);
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, field, length) == 0 && std::sscanf(line + length, "%ld", &kb) == 1) {
                break;
            }
        }
        std::fclose(f);
    }
    return kb;
}

// The resident memory of the started editor, then, once it has opened,
// painted and closed every screen a user opens all the time, again: prints
// "resident <started kB> <opened kB> <pictures kB> <peak kB> <ahead kB>
// <opened pictures kB> <opened ahead kB> <anonymous kB> <file kB>"
// (the pictures the cache held once started, the peak up to then, the
// pictures decoded ahead that waited then, and the resident memory once
// started told apart) and "done", or "not-ready".
void screenResident(ZORVAN::ZorvanClientGUI& gui)
{
    // What the start set in motion settles first, and what the allocator
    // holds free goes back, in both editors alike.
    QCoreApplication::processEvents();
    (void)malloc_trim(0);
    const long started = screenResidentKb();
    const long anon = screenResidentKb("RssAnon:");
    const long files = screenResidentKb("RssFile:");
    const long peak = screenResidentKb("VmHWM:");
    const UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    const long pictures = static_cast<long>(cache.pictureBytes() / 1024);
    const long ahead = static_cast<long>(cache.decodedAheadBytes() / 1024);
    for (const QString& view : ZORVAN::editorViewsToBuildAhead()) {
        UIWidgets::ViewHolder* holder = gui.viewHolder(view);
        if (holder == nullptr || !screenPrepare(gui, view) ||
            hlib_failed(gui.openView(view, screenArgs(view), false)) || holder->view() == nullptr ||
            !holder->view()->isVisible()) {
            benchSayReady(false);
            return;
        }
        screenPaint(*holder->view());
        (void)gui.closeView(holder->info().layerName(), view, false);
    }
    QCoreApplication::processEvents();
    (void)malloc_trim(0);
    std::printf("resident %ld %ld %ld %ld %ld %ld %ld %ld %ld\ndone\n", started, screenResidentKb(), pictures, peak, ahead,
                static_cast<long>(cache.pictureBytes() / 1024), static_cast<long>(cache.decodedAheadBytes() / 1024),
                anon, files);
    std::fflush(stdout);
    std::_Exit(0);
}

int runResidentEditor(const char* home, bool buildAhead)
{
    static bool ahead = true;
    ahead = buildAhead;
    ZORVAN::EditorRunOptions options = benchEditorOptions(home);
    options.started = [](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                         ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        if (!ahead) {
            gui.setViewsToBuildAhead(QStringList());
        }
        EditorScene::whenStarted(gui, system, [&gui](bool ready) {
            if (!ready || gui.mmsState() != 1) {
                benchSayReady(false);
                return;
            }
            // Measured a while after the start (and after the building
            // ahead): the start's passing work is done in both editors.
            const auto measureLater = [&gui] { QTimer::singleShot(kResidentSettleMs, &gui, [&gui] { screenResident(gui); }); };
            if (!gui.isBuildingAhead()) {
                measureLater();
                return;
            }
            (void)QObject::connect(&gui, &ZORVAN::ZorvanGUISystem::viewsBuiltAhead, &gui, measureLater);
        });
    };
    static char program[] = "qz-editor";
    char* argv[] = {program, nullptr};
    return ZORVAN::runEditor(1, argv, options);
}

// One editor's memory in kB: resident once started and once the screens
// were opened, the pictures held once started and the peak up to then.
struct ResidentFigures {
    long started = 0;
    long opened = 0;
    long pictures = 0;
    long peak = 0;
    long ahead = 0;
    long openedPictures = 0;
    long openedAhead = 0;
    long anon = 0;
    long files = 0;
};

// What an editor child run as mode said, from its line that starts with
// key on, in a fresh home of its own (what one editor leaves there changes
// the next one's start; the home is the mode's first argument, args
// follow); empty when it did not start, did not finish, or said no such
// line.
std::string screenChildSaid(const char* mode, const std::vector<std::string>& args, const char* key)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        return std::string();
    }
    (void)::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    std::vector<std::string> all{mode, home.path().toStdString()};
    all.insert(all.end(), args.begin(), args.end());
    BenchChild editor;
    if (!editor.start(all) || !editor.waitFor(kScreenReadyLimitMs, "done")) {
        return std::string();
    }
    const std::size_t at = editor.said.find(key);
    return at == std::string::npos ? std::string() : editor.said.substr(at);
}

// Those figures of one editor; false when it did not start or a screen did
// not open.
bool residentOf(bool buildAhead, ResidentFigures& figures)
{
    const std::string said = screenChildSaid(kResidentArg, {buildAhead ? "1" : "0"}, "resident ");
    return std::sscanf(said.c_str(), "resident %ld %ld %ld %ld %ld %ld %ld %ld %ld", &figures.started,
                       &figures.opened, &figures.pictures, &figures.peak, &figures.ahead, &figures.openedPictures,
                       &figures.openedAhead, &figures.anon, &figures.files) == 9 &&
           figures.started > 0 && figures.opened > 0;
}

void residentBenchmark(benchmark::State& state)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        (void)::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ResidentFigures product;
    ResidentFigures floor;
    for (auto _ : state) {
        if (!residentOf(true, product) || !residentOf(false, floor)) {
            state.SkipWithError("an editor did not start, or a screen did not open");
            return;
        }
        state.SetIterationTime(1.0);
    }
    const auto kb = [](long value) { return static_cast<double>(value); };
    state.counters["product_kb"] = kb(product.started);
    state.counters["floor_kb"] = kb(floor.started);
    state.counters["ratio"] = kb(product.started) / kb(floor.started);
    state.counters["added_kb"] = kb(product.started - floor.started);
    state.counters["added_anon_kb"] = kb(product.anon - floor.anon);
    state.counters["added_file_kb"] = kb(product.files - floor.files);
    state.counters["product_opened_kb"] = kb(product.opened);
    state.counters["floor_opened_kb"] = kb(floor.opened);
    state.counters["opened_added_kb"] = kb(product.opened - floor.opened);
    state.counters["product_peak_kb"] = kb(product.peak);
    state.counters["floor_peak_kb"] = kb(floor.peak);
    state.counters["peak_added_kb"] = kb(product.peak - floor.peak);
    state.counters["product_pictures_kb"] = kb(product.pictures);
    state.counters["floor_pictures_kb"] = kb(floor.pictures);
    state.counters["product_ahead_kb"] = kb(product.ahead);
    state.counters["product_opened_pictures_kb"] = kb(product.openedPictures);
    state.counters["floor_opened_pictures_kb"] = kb(floor.openedPictures);
    state.counters["product_opened_ahead_kb"] = kb(product.openedAhead);
}

// What the editor child says of one screen's opening ("open ...").
struct ScreenOpening {
    double first = 0;
    double again = 0;
    int widgets = 0;
    double floor = 0;
    int builtAhead = 0;
    double firstCpu = 0;
    double aheadMs = -1;
    ScreenPictures pictures;
};

// Runs the editor child with args for each iteration, reading its figures
// into o; false, with the benchmark skipped, when the child fails or says
// no figures.
bool timeScreenOpening(benchmark::State& state, const std::vector<std::string>& args, ScreenOpening& o)
{
    for (auto _ : state) {
        BenchChild editor;
        if (!editor.start(args) || !editor.waitFor(kScreenReadyLimitMs, "done")) {
            state.SkipWithError("the editor did not start, or the screen did not open");
            return false;
        }
        const std::size_t at = editor.said.find("open ");
        const int read = at == std::string::npos
                             ? 0
                             : std::sscanf(editor.said.c_str() + at, "open %lf %lf %d %lf %d %lf %lf %d %d %d",
                                           &o.first, &o.again, &o.widgets, &o.floor, &o.builtAhead, &o.firstCpu,
                                           &o.aheadMs, &o.pictures.laidOutAhead, &o.pictures.laidOutByPaint,
                                           &o.pictures.readByPaint);
        if (read < 10) {
            state.SkipWithError("no figures from the editor");
            return false;
        }
        state.SetIterationTime(o.first / 1000.0);
    }
    state.counters["product_ms"] = o.first;
    state.counters["product_cpu_ms"] = o.firstCpu;
    state.counters["again_ms"] = o.again;
    state.counters["widgets"] = o.widgets;
    state.counters["floor_ms"] = o.floor;
    state.counters["ratio"] = o.floor > 0 ? o.first / o.floor : 0;
    state.counters["ahead_ms"] = o.aheadMs;
    state.counters["pictures_laid_out_ahead"] = o.pictures.laidOutAhead;
    state.counters["pictures_laid_out_at_paint"] = o.pictures.laidOutByPaint;
    state.counters["pictures_read_at_paint"] = o.pictures.readByPaint;
    return true;
}

void screenBenchmark(benchmark::State& state, const std::string& view, bool buildAhead)
{
    QTemporaryDir home;
    if (!benchUseChildHome(home, state)) {
        return;
    }
    ScreenOpening opening;
    if (!timeScreenOpening(state, {buildAhead ? kOpenScreenArg : kOpenScreenColdArg, home.path().toStdString(), view},
                           opening)) {
        return;
    }
    if (opening.builtAhead != 0) {
        state.SetLabel("built at the editor's start; opened once more");
    }
}

// What the editor child says of a press at once after the console screen
// shows ("early ...").
struct EarlyOpening {
    double first = 0;
    double firstCpu = 0;
    double waited = 0;
    int builtAhead = 0;
    int decoding = 0;
    int building = 0;
    double readyMs = 0;
    double memoryMs = 0;
    int widgets = 0;
    ScreenPictures pictures;
};

// One editor's press; false when the editor did not start or the screen
// did not open.
bool earlyOpeningOf(const std::string& view, bool buildAhead, EarlyOpening& o)
{
    const std::string said = screenChildSaid(kOpenScreenEarlyArg, {view, buildAhead ? "1" : "0"}, "early ");
    return std::sscanf(said.c_str(), "early %lf %lf %lf %d %d %d %lf %lf %d %d %d %d", &o.first, &o.firstCpu,
                       &o.waited, &o.builtAhead, &o.decoding, &o.building, &o.readyMs, &o.memoryMs, &o.widgets,
                       &o.pictures.laidOutAhead, &o.pictures.laidOutByPaint, &o.pictures.readByPaint) == 12;
}

void earlyScreenBenchmark(benchmark::State& state, const std::string& view)
{
    QTemporaryDir home;
    if (!benchUseChildHome(home, state)) {
        return;
    }
    EarlyOpening product;
    EarlyOpening floor;
    for (auto _ : state) {
        if (!earlyOpeningOf(view, true, product) || !earlyOpeningOf(view, false, floor)) {
            state.SkipWithError("the editor did not start, or the screen did not open");
            return;
        }
        state.SetIterationTime(product.first / 1000.0);
    }
    state.counters["product_ms"] = product.first;
    state.counters["floor_ms"] = floor.first;
    state.counters["ratio"] = floor.first > 0 ? product.first / floor.first : 0;
    state.counters["product_cpu_ms"] = product.firstCpu;
    state.counters["floor_cpu_ms"] = floor.firstCpu;
    state.counters["waited_ms"] = product.waited;
    state.counters["built_ahead"] = product.builtAhead;
    state.counters["building_at_press"] = product.building;
    state.counters["decoding_ahead"] = product.decoding;
    state.counters["ready_ms"] = product.readyMs;
    state.counters["memory_ms"] = product.memoryMs;
    state.counters["widgets"] = product.widgets;
    state.counters["pictures_laid_out_ahead"] = product.pictures.laidOutAhead;
    state.counters["pictures_laid_out_at_paint"] = product.pictures.laidOutByPaint;
    state.counters["pictures_read_at_paint"] = product.pictures.readByPaint;
}

// The console screens the editor registers (not the editor's own frame).
std::vector<std::string> screenNames()
{
    std::vector<std::string> names;
    std::size_t count = 0;
    const ZORVAN::ZorvanViewRow* rows = ZORVAN::editorViewRows(&count);
    for (std::size_t i = 0; i < count; ++i) {
        // The diagnosis layer's confirmations are registered but never shown
        // by the editor.
        if (rows[i].make != nullptr && !rows[i].editorCourse && std::strcmp(rows[i].layer, "LayerDiagUpper") != 0) {
            names.emplace_back(rows[i].view);
        }
    }
    return names;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kOpenScreenArg) == 0) {
        return runScreenEditor(argv[2], argv[3], true);
    }
    if (argc == 4 && std::strcmp(argv[1], kOpenScreenColdArg) == 0) {
        return runScreenEditor(argv[2], argv[3], false);
    }
    if (argc == 5 && std::strcmp(argv[1], kOpenScreenEarlyArg) == 0) {
        return runEarlyScreenEditor(argv[2], argv[3], std::strcmp(argv[4], "1") == 0);
    }
    if (argc == 4 && std::strcmp(argv[1], kResidentArg) == 0) {
        return runResidentEditor(argv[2], std::strcmp(argv[3], "1") == 0);
    }
    for (const std::string& view : screenNames()) {
        benchmark::RegisterBenchmark(("BM_FirstOpening/" + view).c_str(),
                                     [view](benchmark::State& state) { screenBenchmark(state, view, true); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    for (const char* view :
         {"View_SelChView", "View_SelChEQ", "View_ServiceMeter", "View_ServiceScene", "View_ServiceLibrary"}) {
        const std::string name = view;
        benchmark::RegisterBenchmark(("BM_FirstOpeningNotBuiltAhead/" + name).c_str(),
                                     [name](benchmark::State& state) { screenBenchmark(state, name, false); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    for (const char* view : {"View_SelChView", "View_SelChEQ", "View_ServiceMeter"}) {
        const std::string name = view;
        benchmark::RegisterBenchmark(("BM_FirstOpeningEarly/" + name).c_str(),
                                     [name](benchmark::State& state) { earlyScreenBenchmark(state, name); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("BM_EditorResidentBuildingAhead", residentBenchmark)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
