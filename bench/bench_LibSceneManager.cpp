// Benchmarks of the library and scene manager's PC pane on the QZ6 memory:
//   - listing a PC folder of 1,000 library files and sorting it by title
//     through a sort proxy (the title sort value of each row, as the listing
//     read it), against loading each file's header once and sorting the
//     titles; beside it, the same sort when every comparison loads the two
//     files it compares (what keeping no header values would cost);
//   - 500 library files copied into the shown folder by another thread while
//     the pane reloads at each change notice of its folder watch, counting
//     the listings that causes and their time, against one listing of the
//     same folder.
//   - the console library pane reloading a bank of 1,000 items (ten header
//     reads each), against the bank list's rescan alone;
//   - storing 100 scene files as the scenes of a bank's rows through the
//     scene pane's sort model (staged, copied, entered), against plain
//     copies of the same files through lib/fsw; one scene stored so, against
//     one durable copy;
//   - pasting one and 100 library files into a bank through the library
//     pane's sort model (one batch), against as many durable copies through
//     lib/fsw, each flushed on its own;
//   - the editor's settings saved, against a durable save of their bytes;
//   - opening the manager window over full banks (1,000 library items in
//     each bank, 100 scenes): built, shown, exposed, with bank A's items in
//     its library table, then closed, against the same widget tree built
//     plainly (Qt's own widgets, tables holding the same rows): the first
//     opening in a fresh program (each round in a child of its own) over a
//     PC folder of 0, 1,000, 5,000 and 20,000 library files, shown with
//     every file listed and taking the next event, against the plain tree
//     whose PC table lists the folder's names; and opening it again (the
//     window kept hidden between openings, as the editor keeps it, against
//     the plain tree kept the same way with its table given the rows
//     again);
//   - the first switch to the Scene tab in a fresh program (each round in a
//     child of its own), until its console table has painted its scenes,
//     against the same first switch in the plain tree;
//   - the PC pane over 20,000 library files while another thread makes and
//     removes 215 files a second in its folder: the Qt main thread's
//     longest stall in any second, against the same pane left alone;
//   - selecting all 1,000 items of bank A through the window's Select All
//     and switching to bank B and back with the bank buttons, against the
//     two banks' reloads alone (the list's rescan and the pane's reload,
//     what each switch asks of the models).
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "LibSceneManager/ZorvanEditorFileManagerLibraryPage.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorQZModelScene.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "LibraryItemCacheList.h"
#include "ZorvanEditorSetting.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanGUIResources.h"
#include "ZorvanResources.h"
#include "ZorvanSceneListFacade.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneItem.h"
#include "mmsf_SceneItemImplForQZ.h"
#include "mmsf_SceneList.h"
#include "bench_child.h"
#include "bench_floor.h"
#include "bench_qt_events.h"
#include "bench_qz_memory.h"

#include "fsw.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QWindow>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BLS_CALLGRIND 1
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using ZORVAN::ZorvanEditorAbstractFileModel;
using ZORVAN::ZorvanEditorLibraryFileModel;

QApplication& blsApp()
{
    static int argc = 1;
    static char name[] = "bench_LibSceneManager";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (app == nullptr) {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = new QApplication(argc, argv);
        // The editor registers its pictures before any window is built.
        (void)ZORVAN::registerResources();
    }
    return *app;
}

// The timed part of a child profiled alone: perf's recording turned on and
// off (benchPerfControl; with perf set the product's child alone, not its
// floor's), and under valgrind --tool=callgrind --instr-atstart=no the
// instrumentation (instruction counts are the same from run to run on a
// loaded machine, where times are not).
void blsProfile(bool on, bool perf = true)
{
    if (perf) {
        benchPerfControl(on ? "enable" : "disable");
    }
#ifdef BLS_CALLGRIND
    if (on) {
        CALLGRIND_START_INSTRUMENTATION;
    } else {
        CALLGRIND_STOP_INSTRUMENTATION;
    }
#endif
}

// Runs the Qt main thread's event loop, which sleeps while nothing is due as
// the editor's does, until check() holds (looked at every 5 ms, at most ms);
// whether it held. For what a thread of lower priority delivers (the PC
// panes' header reading): a loop that never sleeps would keep it waiting.
bool blsWaitUntil(const std::function<bool()>& check, int ms)
{
    if (check()) {
        return true;
    }
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (check()) {
            loop.quit();
        }
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    tick.start();
    (void)loop.exec();
    return check();
}

// The QZ6 memory published as the console's field list, the library rules
// and a temporary root; null when any of it failed.
// At exit the memory is unpublished and freed and the temporary root, with
// every folder the benchmarks wrote, removed. The world is made whole in its
// constructor, so that it goes before the heap its memory came from.
struct BlsWorld : QZ6LibraryBenchWorld {
    BlsWorld() : QZ6LibraryBenchWorld("bench-libscene-") {}

    static BlsWorld* get()
    {
        static BlsWorld world;
        return world.ok ? &world : nullptr;
    }
};

// Stores count library files "Item<i>.qzp" with titles in a shuffled order
// into folder (made when missing); false when one was not stored.
bool blsStoreLibraryItems(const std::string& folder, int count)
{
    BlsWorld* world = BlsWorld::get();
    if (world == nullptr) {
        return false;
    }
    (void)fsw_makeDirTree(folder.c_str());
    for (int i = 0; i < count; ++i) {
        MMSFUNC::LibraryItemImplForQZ item;
        const std::string file = "Item" + std::to_string(i) + ".qzp";
        const std::string title = "Title " + std::to_string((i * 7919) % count);
        if (hlib_failed(item.init(world->memory.get(), folder.c_str())) ||
            hlib_failed(item.store("CH", static_cast<std::uint32_t>(i % 32), file.c_str(), title.c_str(), nullptr,
                                   nullptr, nullptr, 0))) {
            std::fprintf(stderr, "library %s not stored\n", file.c_str());
            return false;
        }
    }
    return true;
}

// A folder of count library files "Item<i>.qzp" with titles in a shuffled
// order; "" when one was not stored.
std::string blsLibraryFolder(const char* name, int count)
{
    BlsWorld* world = BlsWorld::get();
    if (world == nullptr) {
        return std::string();
    }
    const std::string folder = world->root + "/" + name;
    return blsStoreLibraryItems(folder, count) ? folder : std::string();
}

// Loading each file's header once and sorting the titles.
QStringList blsLoadOnceAndSort(const QString& folder)
{
    QStringList titles;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.qzp")}, QDir::Files)) {
        titles << ZorvanEditorLibraryFileModel::readLibraryHeader(f).title.toString();
    }
    std::stable_sort(titles.begin(), titles.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return titles;
}

void BM_SortFolderOf1000ByTitle(benchmark::State& state)
{
    (void)blsApp();
    static const std::string folder8 = blsLibraryFolder("sort", 1000);
    if (folder8.empty()) {
        state.SkipWithError("no library folder");
        return;
    }
    const QString folder = QFile::decodeName(folder8.c_str());
    ZorvanEditorLibraryFileModel model;
    QSortFilterProxyModel proxy;
    proxy.setSortRole(ZorvanEditorAbstractFileModel::kSortRole);
    proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(&model);
    // The listing with every row's title read (headers may come after the
    // rows, read off the Qt main thread), then the sort.
    const auto titled = [&model] {
        for (int r = model.rowCount() - 1; r >= 0; --r) {
            if (model.index(r, ZorvanEditorLibraryFileModel::kColumnTitle).data().toString().isEmpty()) {
                return false;
            }
        }
        return true;
    };
    auto run = [&] {
        (void)model.refresh();
        (void)blsWaitUntil(titled, 60000);
        proxy.sort(-1);
        proxy.sort(ZorvanEditorLibraryFileModel::kColumnTitle);
    };
    // The call works: 1,000 rows in title order.
    if (!model.setCurrentPath(folder)) {
        state.SkipWithError("folder not shown");
        return;
    }
    run();
    const QStringList floorTitles = blsLoadOnceAndSort(folder);
    if (proxy.rowCount() != 1000 || floorTitles.size() != 1000 ||
        proxy.index(0, 2).data().toString() != floorTitles.first() ||
        proxy.index(999, 2).data().toString() != floorTitles.last()) {
        state.SkipWithError("the sorted listing is wrong");
        return;
    }
    const double floorMs = benchFloorMs([&] { (void)blsLoadOnceAndSort(folder); }, 1);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        run();
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_SortFolderOf1000ByTitle)->Unit(benchmark::kMillisecond)->Iterations(3);

// What keeping no header values would cost: each comparison of the sort
// loads both files.
void BM_SortFolderOf1000ByTitleLoadingEachComparison(benchmark::State& state)
{
    (void)blsApp();
    static const std::string folder8 = blsLibraryFolder("sort-uncached", 1000);
    if (folder8.empty()) {
        state.SkipWithError("no library folder");
        return;
    }
    const QString folder = QFile::decodeName(folder8.c_str());
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.qzp")}, QDir::Files);
    std::atomic<long> loads{0};
    auto run = [&] {
        QFileInfoList rows = files;
        std::stable_sort(rows.begin(), rows.end(), [&](const QFileInfo& a, const QFileInfo& b) {
            loads += 2;
            return ZorvanEditorLibraryFileModel::readLibraryHeader(a).title.toString().compare(
                       ZorvanEditorLibraryFileModel::readLibraryHeader(b).title.toString(), Qt::CaseInsensitive) < 0;
        });
        return rows;
    };
    const double floorMs = benchFloorMs([&] { (void)blsLoadOnceAndSort(folder); }, 1);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        const QFileInfoList sorted = run();
        benchmark::DoNotOptimize(sorted.size());
    }
    benchReport(state, t0, floorMs);
    state.counters["loads"] = static_cast<double>(loads.load()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SortFolderOf1000ByTitleLoadingEachComparison)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WatchedFolderTakes500CopiedFiles(benchmark::State& state)
{
    (void)blsApp();
    static const std::string source8 = blsLibraryFolder("outside", 500);
    BlsWorld* world = BlsWorld::get();
    if (source8.empty() || world == nullptr) {
        state.SkipWithError("no library folder");
        return;
    }
    const QString source = QFile::decodeName(source8.c_str());
    const QFileInfoList files = QDir(source).entryInfoList({QStringLiteral("*.qzp")}, QDir::Files);
    int round = 0;
    double listingMs = 0;
    double listings = 0;
    double oneListingMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString shown = QFile::decodeName((world->root + "/shown" + std::to_string(++round)).c_str());
        (void)QDir().mkpath(shown);
        ZorvanEditorLibraryFileModel model;
        int count = 0;
        double spent = 0;
        QObject::connect(&model, &ZorvanEditorAbstractFileModel::tableDataChanged, [&] {
            QElapsedTimer t;
            t.start();
            (void)model.refresh();
            spent += static_cast<double>(t.nsecsElapsed()) / 1e6;
            ++count;
        });
        (void)model.setCurrentPath(shown);
        QCoreApplication::processEvents();
        count = 0;
        spent = 0;
        state.ResumeTiming();
        std::atomic<bool> done{false};
        std::thread copier([&] {
            for (const QFileInfo& f : files) {
                const QByteArray to = QFile::encodeName(QDir(shown).filePath(f.fileName()));
                (void)fsw_copyFile(QFile::encodeName(f.absoluteFilePath()).constData(), to.constData());
            }
            done = true;
        });
        // The pane runs its event loop until the copies are done and the
        // watch has been quiet for half a second.
        auto quietSince = BenchClock::now();
        int seen = -1;
        while (!done || BenchClock::now() - quietSince < std::chrono::milliseconds(500)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (count != seen) {
                seen = count;
                quietSince = BenchClock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        copier.join();
        state.PauseTiming();
        if (model.rowCount() != 500) {
            state.SkipWithError("the pane does not list the 500 files");
            return;
        }
        listings += count;
        listingMs += spent;
        QElapsedTimer t;
        t.start();
        (void)model.refresh();
        oneListingMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["listings"] = listings / n;
    state.counters["product_ms"] = listingMs / n;
    state.counters["floor_ms"] = oneListingMs / n;
    state.counters["ratio"] = listingMs / std::max(1e-9, oneListingMs);
}
BENCHMARK(BM_WatchedFolderTakes500CopiedFiles)->Unit(benchmark::kMillisecond)->Iterations(2);

// The console's library banks opened on a folder whose bank A holds 1,000
// library items, closed again when it goes (the lists' own state outlives
// it); list is null when they could not be opened.
struct BlsConsoleLibrary {
    MMSFUNC::ILibraryList* list = nullptr;

    BlsConsoleLibrary()
    {
        static const std::string bank = blsLibraryFolder("console-library/BankA", 1000);
        BlsWorld* world = BlsWorld::get();
        if (world == nullptr || bank.empty() ||
            hlib_failed(ZORVAN::openLibraryLists((world->root + "/console-library").c_str(), nullptr))) {
            return;
        }
        ZORVAN::ZorvanLibraryListFacade facade;
        list = facade.getLibraryList(0);
    }
    ~BlsConsoleLibrary() { (void)ZORVAN::closeLibraryLists(); }
    BlsConsoleLibrary(const BlsConsoleLibrary&) = delete;
    BlsConsoleLibrary& operator=(const BlsConsoleLibrary&) = delete;
};

void BM_ConsoleLibraryPaneReloadsABankOf1000(benchmark::State& state)
{
    (void)blsApp();
    BlsConsoleLibrary banks;
    MMSFUNC::ILibraryList* list = banks.list;
    if (list == nullptr) {
        state.SkipWithError("no console library");
        return;
    }
    ZORVAN::ZorvanEditorQZModelLibrary model(0);
    // The call works: every item becomes a row.
    if (hlib_failed(list->rescan()) || hlib_failed(model.reload()) || model.rowCount() != 1000) {
        state.SkipWithError("the bank does not show its 1,000 items");
        return;
    }
    const double floorMs = benchFloorMs([&] { (void)list->rescan(); }, 1);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        (void)list->rescan();
        (void)model.reload();
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_ConsoleLibraryPaneReloadsABankOf1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 scene files "Scene<i>.qzs" in a folder of their own.
QStringList blsSceneFiles()
{
    BlsWorld* world = BlsWorld::get();
    if (world == nullptr) {
        return {};
    }
    MMSFUNC::installSceneRulesForQZ();
    const std::string folder = world->root + "/scenes-outside";
    (void)fsw_makeDirTree(folder.c_str());
    QStringList paths;
    for (int i = 0; i < 100; ++i) {
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::SceneItem item;
        const std::string name = "Scene" + std::to_string(i) + ".qzs";
        const std::string title = "Scene " + std::to_string(i);
        if (item.create(&fields, folder.c_str()) != 0 ||
            item.store(name.c_str(), "A00", title.c_str(), "", "", 0) != 0) {
            std::fprintf(stderr, "scene %s not stored\n", name.c_str());
            return {};
        }
        paths << QFile::decodeName((folder + "/" + name).c_str());
    }
    return paths;
}

void BM_Store100ScenesIntoABank(benchmark::State& state)
{
    (void)blsApp();
    BlsWorld* world = BlsWorld::get();
    static const QStringList files = blsSceneFiles();
    if (world == nullptr || files.size() != 100 ||
        hlib_failed(ZORVAN::openSceneLists((world->root + "/console-scenes").c_str(), nullptr))) {
        state.SkipWithError("no scene files or scene banks");
        return;
    }
    // The banks close when the benchmark ends (the lists' own state
    // outlives it).
    struct Closer {
        ~Closer() { (void)ZORVAN::closeSceneLists(); }
    } closer;
    QObject page;
    ZORVAN::ZorvanEditorSortFilterModelQZScene sort(&page);
    QList<ZORVAN::ZorvanEditorFileClipboard::Item> pairs;
    for (const QString& f : files) {
        pairs << ZORVAN::ZorvanEditorFileClipboard::Item(f, QString());
    }
    auto run = [&] {
        QList<std::uint32_t> stored;
        (void)sort.importScenes(0, pairs, false, stored);
        (void)sort.refresh();
        return stored.size();
    };
    // The call works: every row holds its scene.
    if (run() != 100 || sort.index(99, ZORVAN::ZorvanEditorQZModelScene::kColumnTitle).data().toString() !=
                            QStringLiteral("Scene 99")) {
        state.SkipWithError("the 100 scenes were not stored");
        return;
    }
    const std::string plain = world->root + "/scenes-plain";
    (void)fsw_makeDirTree(plain.c_str());
    const double floorMs = benchFloorMs(
        [&] {
            for (int i = 0; i < files.size(); ++i) {
                const std::string to = plain + "/" + std::to_string(i) + ".qzs";
                (void)fsw_copyFile(QFile::encodeName(files[i]).constData(), to.c_str());
            }
        },
        1);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run());
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_Store100ScenesIntoABank)->Unit(benchmark::kMillisecond)->Iterations(3);

// One scene stored into a bank through the scene pane's sort model (staged,
// copied, entered: the single store of a drop), over the same number each
// round, against one durable copy of the file through lib/fsw. Medians of
// rounds.
void BM_StoreOneSceneIntoABank(benchmark::State& state)
{
    (void)blsApp();
    BlsWorld* world = BlsWorld::get();
    static const QStringList files = blsSceneFiles();
    if (world == nullptr || files.size() != 100 ||
        hlib_failed(ZORVAN::openSceneLists((world->root + "/one-scene").c_str(), nullptr))) {
        state.SkipWithError("no scene files or scene banks");
        return;
    }
    struct Closer {
        ~Closer() { (void)ZORVAN::closeSceneLists(); }
    } closer;
    QObject page;
    ZORVAN::ZorvanEditorSortFilterModelQZScene sort(&page);
    const QList<ZORVAN::ZorvanEditorFileClipboard::Item> pair{{files.first(), QString()}};
    auto run = [&] {
        QList<std::uint32_t> stored;
        return sort.importScenes(0, pair, false, stored) == 0 && stored.size() == 1;
    };
    // The call works: row 0 holds the scene.
    if (!run() || sort.refresh() != 0 ||
        sort.index(0, ZORVAN::ZorvanEditorQZModelScene::kColumnTitle).data().toString() != QStringLiteral("Scene 0")) {
        state.SkipWithError("the scene was not stored");
        return;
    }
    const std::string plain = world->root + "/one-scene-plain.qzs";
    const QByteArray from = QFile::encodeName(files.first());
    std::vector<double> product;
    std::vector<double> floor;
    for (auto _ : state) {
        auto t0 = BenchClock::now();
        benchmark::DoNotOptimize(run());
        product.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
        t0 = BenchClock::now();
        (void)fsw_copyFile(from.constData(), plain.c_str());
        floor.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
    }
    benchReportMs(state, benchMedian(product), benchMedian(floor));
}
BENCHMARK(BM_StoreOneSceneIntoABank)->Unit(benchmark::kMillisecond)->Iterations(15);

// The console's library banks opened on empty folders of their own, closed
// again when it goes; ok when they opened.
struct BlsEmptyLibraryBanks {
    bool ok = false;
    explicit BlsEmptyLibraryBanks(const char* name)
    {
        BlsWorld* world = BlsWorld::get();
        if (world == nullptr) {
            return;
        }
        const QString root = QFile::decodeName((world->root + "/" + name).c_str());
        ok = QDir().mkpath(root + QStringLiteral("/BankA")) && QDir().mkpath(root + QStringLiteral("/BankB")) &&
             !hlib_failed(ZORVAN::openLibraryLists(QFile::encodeName(root).constData(), nullptr));
    }
    ~BlsEmptyLibraryBanks()
    {
        if (ok) {
            (void)ZORVAN::closeLibraryLists();
        }
    }
    BlsEmptyLibraryBanks(const BlsEmptyLibraryBanks&) = delete;
    BlsEmptyLibraryBanks& operator=(const BlsEmptyLibraryBanks&) = delete;
};

// range(0) library files pasted into a bank through the library pane's
// sort model (one batch: the copies written, flushed together, named, the
// bank folder flushed once), against as many durable copies through lib/fsw
// into a plain folder (each flushed on its own: what each store of a paste
// cost before it was a batch). Medians of rounds; the pasted files go again
// after each round.
void BM_PasteLibraryItemsIntoABank(benchmark::State& state)
{
    (void)blsApp();
    const int count = static_cast<int>(state.range(0));
    static const std::string source8 = blsLibraryFolder("outside", 500);
    BlsWorld* world = BlsWorld::get();
    BlsEmptyLibraryBanks banks("paste-library");
    if (source8.empty() || world == nullptr || !banks.ok) {
        state.SkipWithError("no library files or banks");
        return;
    }
    QObject page;
    ZORVAN::ZorvanEditorSortFilterModelQZLib sort(&page);
    if (sort.selectBank(1) != 0) {
        state.SkipWithError("no bank B");
        return;
    }
    const QFileInfoList files =
        QDir(QFile::decodeName(source8.c_str())).entryInfoList({QStringLiteral("*.qzp")}, QDir::Files, QDir::Name);
    QList<ZORVAN::ZorvanEditorFileClipboard::Item> pairs;
    for (int i = 0; i < count && i < files.size(); ++i) {
        pairs << ZORVAN::ZorvanEditorFileClipboard::Item(files[i].absoluteFilePath(), files[i].fileName());
    }
    auto run = [&] {
        QStringList created;
        return sort.pasteFiles(pairs, false, created) == 0 ? created : QStringList();
    };
    auto clear = [&](const QStringList& created) {
        for (const QString& f : created) {
            (void)fsw_deleteFile(QFile::encodeName(f).constData());
        }
    };
    // The call works: every file stands in the bank.
    const QStringList first = run();
    if (pairs.size() != count || first.size() != count ||
        !std::all_of(first.cbegin(), first.cend(), [](const QString& f) { return QFileInfo(f).isFile(); })) {
        state.SkipWithError("the files were not pasted");
        return;
    }
    clear(first);
    const std::string plain = world->root + "/paste-plain";
    (void)fsw_makeDirTree(plain.c_str());
    std::vector<double> product;
    std::vector<double> floor;
    for (auto _ : state) {
        auto t0 = BenchClock::now();
        const QStringList created = run();
        product.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
        clear(created);
        t0 = BenchClock::now();
        for (int i = 0; i < pairs.size(); ++i) {
            const std::string to = plain + "/" + std::to_string(i) + ".qzp";
            (void)fsw_copyFile(QFile::encodeName(pairs[i].first).constData(), to.c_str());
        }
        floor.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
    }
    benchReportMs(state, benchMedian(product), benchMedian(floor));
    state.counters["files"] = count;
}
BENCHMARK(BM_PasteLibraryItemsIntoABank)->Unit(benchmark::kMillisecond)->Iterations(9)->Arg(1)->Arg(100);

// The editor's settings in the benchmarks' root, with both manager panes
// on the PC folder pcFolder (none: an empty folder of the root); false when
// that folder could not be made.
bool blsManagerSettings(const QString& pcFolder = QString())
{
    BlsWorld* world = BlsWorld::get();
    if (world == nullptr) {
        return false;
    }
    const QString root = QFile::decodeName(world->root.c_str());
    const QString pc = pcFolder.isEmpty() ? root + QStringLiteral("/manager-pc") : pcFolder;
    if (!QDir().mkpath(pc)) {
        return false;
    }
    ZORVAN::ZorvanEditorSetting& settings =
        ZORVAN::ZorvanEditorSetting::open(root + QStringLiteral("/editor.ini"), root);
    settings.managerLibraryFolder = pc;
    settings.managerSceneFolder = pc;
    return true;
}

// Drops the settings blsManagerSettings opened, unsaved, when it goes.
struct BlsSettingsCloser {
    ~BlsSettingsCloser() { ZORVAN::ZorvanEditorSetting::close(); }
};

// The editor's settings saved (where the manager keeps its folders), one
// value changed each round, against a durable save of the file's bytes
// through lib/fsw. Medians of rounds.
void BM_SaveTheEditorsSettings(benchmark::State& state)
{
    (void)blsApp();
    if (!blsManagerSettings()) {
        state.SkipWithError("no settings");
        return;
    }
    BlsSettingsCloser closer;
    ZORVAN::ZorvanEditorSetting& settings = ZORVAN::ZorvanEditorSetting::instance();
    const QString path = settings.fileName();
    int round = 0;
    auto run = [&] {
        settings.managerSceneFolder = QStringLiteral("/folder/%1").arg(++round);
        return settings.save() == 0;
    };
    // The call works: the file holds the value.
    QFile written(path);
    if (!run() || !written.open(QIODevice::ReadOnly) || !written.readAll().contains("/folder/1")) {
        state.SkipWithError("the settings were not saved");
        return;
    }
    written.close();
    const std::string plain = QFile::encodeName(path).toStdString() + ".plain";
    std::vector<double> product;
    std::vector<double> floor;
    for (auto _ : state) {
        auto t0 = BenchClock::now();
        benchmark::DoNotOptimize(run());
        product.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        t0 = BenchClock::now();
        (void)fsw_saveFile(plain.c_str(), bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
        floor.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
    }
    benchReportMs(state, benchMedian(product), benchMedian(floor));
}
BENCHMARK(BM_SaveTheEditorsSettings)->Unit(benchmark::kMillisecond)->Iterations(15);

// Shows a window and runs events until it is exposed (at most 5 s).
bool blsShowExposed(QWidget* window)
{
    window->show();
    const auto until = BenchClock::now() + std::chrono::seconds(5);
    while (BenchClock::now() < until) {
        QCoreApplication::processEvents();
        if (window->windowHandle() != nullptr && window->windowHandle()->isExposed()) {
            return true;
        }
    }
    return false;
}

// The console's scene banks opened on an empty folder of their own, closed
// again when it goes; ok when they opened.
struct BlsEmptySceneBanks {
    bool ok = false;
    explicit BlsEmptySceneBanks(const char* name)
    {
        BlsWorld* world = BlsWorld::get();
        ok = world != nullptr && !hlib_failed(ZORVAN::openSceneLists((world->root + "/" + name).c_str(), nullptr));
    }
    ~BlsEmptySceneBanks()
    {
        if (ok) {
            (void)ZORVAN::closeSceneLists();
        }
    }
    BlsEmptySceneBanks(const BlsEmptySceneBanks&) = delete;
    BlsEmptySceneBanks& operator=(const BlsEmptySceneBanks&) = delete;
};

// Full console banks under base: "library" with 1,000 items in each of
// banks A and B, "scenes" with 100 scenes in bank A; false when they could
// not be made. The benchmark process makes them once; its children open
// them as they are.
// 100 scenes stored into bank A of the scene banks under folder (the
// memory of this process names them); false when one was not stored.
bool blsStoreSceneBank(const std::string& folder)
{
    const QStringList files = blsSceneFiles();
    if (files.size() != 100 || hlib_failed(ZORVAN::openSceneLists(folder.c_str(), nullptr))) {
        return false;
    }
    QList<std::uint32_t> stored;
    {
        QObject page;
        ZORVAN::ZorvanEditorSortFilterModelQZScene sort(&page);
        QList<ZORVAN::ZorvanEditorFileClipboard::Item> pairs;
        for (const QString& f : files) {
            pairs << ZORVAN::ZorvanEditorFileClipboard::Item(f, QString());
        }
        (void)sort.importScenes(0, pairs, false, stored);
    }
    (void)ZORVAN::closeSceneLists();
    return stored.size() == 100;
}

bool blsMakeFullBanks(const std::string& base)
{
    return blsStoreLibraryItems(base + "/library/BankA", 1000) &&
           blsStoreLibraryItems(base + "/library/BankB", 1000) && blsStoreSceneBank(base + "/scenes");
}

// The folder of the full banks of this process; "" when they were not made.
const std::string& blsFullBanks()
{
    static const std::string base = [] {
        BlsWorld* world = BlsWorld::get();
        if (world == nullptr) {
            return std::string();
        }
        const std::string made = world->root + "/full";
        if (!blsMakeFullBanks(made)) {
            return std::string();
        }
        // A user's banks hold files written long before: the header store
        // keeps no file younger than two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        return made;
    }();
    return base;
}

// The console's library and scene banks opened on the full banks under
// base, closed again when it goes; ok when both opened.
struct BlsOpenFullBanks {
    bool ok = false;
    // scenes: the scene banks' folder when not base + "/scenes".
    explicit BlsOpenFullBanks(const std::string& base, const std::string& scenes = std::string())
    {
        if (base.empty() || hlib_failed(ZORVAN::openLibraryLists((base + "/library").c_str(), nullptr))) {
            return;
        }
        if (hlib_failed(ZORVAN::openSceneLists((scenes.empty() ? base + "/scenes" : scenes).c_str(), nullptr))) {
            (void)ZORVAN::closeLibraryLists();
            return;
        }
        ok = true;
    }
    ~BlsOpenFullBanks()
    {
        if (ok) {
            (void)ZORVAN::closeSceneLists();
            (void)ZORVAN::closeLibraryLists();
        }
    }
    BlsOpenFullBanks(const BlsOpenFullBanks&) = delete;
    BlsOpenFullBanks& operator=(const BlsOpenFullBanks&) = delete;
};

// Runs events until check() holds (at most 5 s); whether it held.
bool blsRunUntil(const std::function<bool()>& check)
{
    return benchRunEventsUntil(check, 5000);
}

// Whether the manager window's library table shows bank A's 1,000 items
// with their titles.
bool blsShowsBankA(const ZORVAN::ZorvanEditorLibrarySceneManagerWnd& window)
{
    auto* page = static_cast<ZORVAN::ZorvanEditorFileManagerLibraryPage*>(window.libraryPage());
    const QAbstractItemModel* model = page != nullptr ? page->qzTable()->model() : nullptr;
    return model != nullptr && model->rowCount() == 1000 &&
           model->index(0, ZORVAN::ZorvanEditorQZModelLibrary::kColumnTitle).data().toString().startsWith(
               QStringLiteral("Title ")) &&
           model->index(999, ZORVAN::ZorvanEditorQZModelLibrary::kColumnTitle).data().toString().startsWith(
               QStringLiteral("Title "));
}

// Builds the manager window and shows it until it is exposed and its
// library table shows bank A; null when it did not.
std::unique_ptr<ZORVAN::ZorvanEditorLibrarySceneManagerWnd> blsOpenManager()
{
    auto window = std::make_unique<ZORVAN::ZorvanEditorLibrarySceneManagerWnd>();
    if (!blsShowExposed(window.get()) || window->libraryPage() == nullptr || !window->libraryPage()->isActive() ||
        !blsRunUntil([&] { return blsShowsBankA(*window); })) {
        return nullptr;
    }
    return window;
}

// The texts of the rows the manager's console tables show: bank A of the
// library (nine columns) and of the scenes (six columns).
struct BlsShownRows {
    std::vector<QStringList> library;
    std::vector<QStringList> scenes;
};

BlsShownRows blsShownRows()
{
    BlsShownRows rows;
    const ZORVAN::ZorvanEditorQZModelLibrary library(0);
    const ZORVAN::ZorvanEditorQZModelScene scenes(0);
    const auto take = [](const QAbstractItemModel& model, std::vector<QStringList>& out) {
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c) {
                cells << model.index(r, c).data().toString();
            }
            out.push_back(cells);
        }
    };
    take(library, rows.library);
    take(scenes, rows.scenes);
    return rows;
}

QTableView* blsPlainTable(QWidget* parent, const std::vector<QStringList>& rows, int columns)
{
    auto* model = new QStandardItemModel(static_cast<int>(rows.size()), columns, parent);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns && c < rows[r].size(); ++c) {
            model->setItem(static_cast<int>(r), c, new QStandardItem(rows[r][c]));
        }
    }
    auto* table = new QTableView(parent);
    table->setModel(model);
    return table;
}

// The manager's widget tree built plainly: a main window of the same size
// and modality, a tool bar of seven actions without pictures, two tabs of a
// splitter between a PC pane (three buttons, two text fields, a table of
// the PC folder's names, pcNames: empty without) and a console pane (two
// buttons, a text field, a table holding the shown rows) in Qt's plain
// widgets, and plain widgets up to widgets in all.
std::unique_ptr<QMainWindow> blsPlainTree(const BlsShownRows& rows, int widgets,
                                          const std::vector<QStringList>& pcNames = {})
{
    auto window = std::make_unique<QMainWindow>();
    window->resize(945, 693);
    window->setWindowModality(Qt::ApplicationModal);
    QToolBar* bar = window->addToolBar(QStringLiteral("tools"));
    for (const char* name : {"New Folder", "Extract .qzf", "Copy", "Cut", "Paste", "Delete", "SelectAll"}) {
        (void)bar->addAction(QLatin1String(name));
    }
    auto* tabs = new QTabWidget(window.get());
    window->setCentralWidget(tabs);
    QWidget* last = nullptr;
    for (int tab = 0; tab < 2; ++tab) {
        auto* page = new QWidget(tabs);
        auto* box = new QHBoxLayout(page);
        auto* split = new QSplitter(page);
        box->addWidget(split);
        auto* pc = new QWidget(split);
        auto* pcGrid = new QGridLayout(pc);
        for (int b = 0; b < 3; ++b) {
            pcGrid->addWidget(new QPushButton(pc), 1, b);
        }
        pcGrid->addWidget(new QLineEdit(pc), 0, 3);
        pcGrid->addWidget(new QLineEdit(pc), 1, 3);
        pcGrid->addWidget(blsPlainTable(pc, tab == 0 ? pcNames : std::vector<QStringList>(), tab == 0 ? 9 : 6), 2,
                          0, 1, 4);
        auto* console = new QWidget(split);
        auto* consoleGrid = new QGridLayout(console);
        consoleGrid->addWidget(new QPushButton(QStringLiteral("BANK A"), console), 0, 0);
        consoleGrid->addWidget(new QPushButton(QStringLiteral("BANK B"), console), 0, 1);
        consoleGrid->addWidget(new QLineEdit(console), 0, 2);
        consoleGrid->addWidget(blsPlainTable(console, tab == 0 ? rows.library : rows.scenes, tab == 0 ? 9 : 6), 1, 0,
                               1, 3);
        (void)tabs->addTab(page, tab == 0 ? QStringLiteral("Library") : QStringLiteral("Scene"));
        last = console;
    }
    const int missing = widgets - window->findChildren<QWidget*>().size();
    for (int i = 0; i < missing; ++i) {
        (new QWidget(last))->setGeometry(0, 0, 4, 4);
    }
    return window;
}

// Opens the plain tree and shows it until it is exposed.
bool blsOpenPlain(const BlsShownRows& rows, int widgets)
{
    std::unique_ptr<QMainWindow> window = blsPlainTree(rows, widgets);
    const bool shown = blsShowExposed(window.get());
    window->close();
    return shown;
}

// The names of the PC folder's library and project files, as one plain
// listing gives them, one row each (the name in the file-name column).
std::vector<QStringList> blsPcNames(const QString& folder)
{
    std::vector<QStringList> rows;
    if (folder.isEmpty()) {
        return rows;
    }
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.qzp"), QStringLiteral("*.qzf")},
                                                     QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    rows.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        rows.push_back({QString(), name});
    }
    return rows;
}

// Runs events until a zero timer posted now has run: the window takes the
// next event (a click) by then. Whether it ran within 60 s.
bool blsTakesTheNextEvent()
{
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    return benchRunEventsUntil([&ran] { return ran; }, 60000);
}

// The manager window's PC table on the Library tab: whether it lists files
// rows, and whether every row shows its title (a header read).
bool blsPcListed(const ZORVAN::ZorvanEditorLibrarySceneManagerWnd& window, int files)
{
    auto* page = static_cast<ZORVAN::ZorvanEditorFileManagerLibraryPage*>(window.libraryPage());
    const QAbstractItemModel* model = page != nullptr ? page->fileTable()->model() : nullptr;
    return model != nullptr && model->rowCount() == files;
}
bool blsPcFilled(const ZORVAN::ZorvanEditorLibrarySceneManagerWnd& window)
{
    auto* page = static_cast<ZORVAN::ZorvanEditorFileManagerLibraryPage*>(window.libraryPage());
    const QAbstractItemModel* model = page != nullptr ? page->fileTable()->model() : nullptr;
    if (model == nullptr) {
        return false;
    }
    const int rows = model->rowCount();
    const auto titled = [model](int row) {
        return !model->index(row, ZorvanEditorLibraryFileModel::kColumnTitle).data().toString().isEmpty();
    };
    // The last row in the pane's order is read last: the rest only then.
    if (rows > 0 && !titled(rows - 1)) {
        return false;
    }
    for (int r = 0; r < rows; ++r) {
        if (!titled(r)) {
            return false;
        }
    }
    return true;
}

// Gives a plain table a new model holding rows (what a re-read of a bank
// asks of a table), filled before the table takes it; the old one goes.
void blsRefillPlain(QTableView* table, const std::vector<QStringList>& rows)
{
    QAbstractItemModel* old = table->model();
    const int columns = old->columnCount();
    auto* model = new QStandardItemModel(static_cast<int>(rows.size()), columns, table->parent());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns && c < rows[r].size(); ++c) {
            model->setItem(static_cast<int>(r), c, new QStandardItem(rows[r][c]));
        }
    }
    table->setModel(model);
    delete old;
}

// Shows a window kept from an earlier opening until it is exposed and its
// library table shows bank A again; false when it did not.
bool blsShowManagerAgain(ZORVAN::ZorvanEditorLibrarySceneManagerWnd& window)
{
    return blsShowExposed(&window) && window.libraryPage() != nullptr && window.libraryPage()->isActive() &&
           blsRunUntil([&] { return blsShowsBankA(window); });
}

// Opening the window again over full banks, as the editor does: the window
// of the first opening is kept (hidden) and shown again, its bank table
// reading bank A again; shown, exposed, bank A's items shown, closed;
// against the same widget tree built plainly, also kept and shown again
// with its library table given a new model of the same rows. Medians of
// interleaved rounds. anew_product_ms and anew_floor_ms: a window built
// anew for every opening (closed and deleted after it), against the plain
// tree built anew.
void BM_OpenTheManagerWindow(benchmark::State& state)
{
    (void)blsApp();
    const std::string& base = blsFullBanks();
    BlsOpenFullBanks banks(base);
    if (!banks.ok || !blsManagerSettings()) {
        state.SkipWithError("no full banks or settings");
        return;
    }
    BlsSettingsCloser settings;
    // The call works: the window shows on its Library tab with bank A, and
    // again after it was closed.
    std::unique_ptr<ZORVAN::ZorvanEditorLibrarySceneManagerWnd> kept = blsOpenManager();
    if (kept == nullptr || kept->windowTitle() != QStringLiteral("Manage Library/Scene")) {
        state.SkipWithError("the manager window did not show bank A");
        return;
    }
    const int widgets = kept->findChildren<QWidget*>().size();
    kept->close();
    if (!blsShowManagerAgain(*kept)) {
        state.SkipWithError("the manager window did not show bank A again");
        return;
    }
    kept->close();
    const BlsShownRows rows = blsShownRows();
    if (rows.library.size() != 1000 || rows.scenes.size() != 100) {
        state.SkipWithError("the banks are not full");
        return;
    }
    std::unique_ptr<QMainWindow> plain = blsPlainTree(rows, widgets);
    QTableView* plainLibrary = nullptr;
    for (QTableView* table : plain->findChildren<QTableView*>()) {
        if (plainLibrary == nullptr && table->model()->rowCount() == 1000) {
            plainLibrary = table;
        }
    }
    if (plainLibrary == nullptr || !blsShowExposed(plain.get())) {
        state.SkipWithError("the plain tree did not show");
        return;
    }
    plain->close();
    bool ok = true;
    BenchMedians m;
    BenchMedians anew;
    for (auto _ : state) {
        m = benchInterleaved<std::milli>(
            [&](int) {
                ok = blsShowManagerAgain(*kept) && ok;
                kept->close();
            },
            [&](int) {
                blsRefillPlain(plainLibrary, rows.library);
                ok = blsShowExposed(plain.get()) && ok;
                plain->close();
            },
            1, static_cast<int>(state.range(0)));
        anew = benchInterleaved<std::milli>(
            [&](int) {
                std::unique_ptr<ZORVAN::ZorvanEditorLibrarySceneManagerWnd> window = blsOpenManager();
                ok = ok && window != nullptr;
                if (window != nullptr) {
                    window->close();
                }
            },
            [&](int) { ok = blsOpenPlain(rows, widgets) && ok; }, 1, static_cast<int>(state.range(0)));
    }
    if (!ok || plainLibrary->model()->rowCount() != 1000) {
        state.SkipWithError("an opening failed");
        return;
    }
    benchReportMs(state, m.product, m.floor);
    state.counters["widgets"] = widgets;
    state.counters["anew_product_ms"] = anew.product;
    state.counters["anew_floor_ms"] = anew.floor;
}
BENCHMARK(BM_OpenTheManagerWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(7);

// The editor's main window is up when the user opens the manager: Qt has
// shown a plain window with a table and a picture, painted.
void blsWarmUp()
{
    // The editor has its console fonts from its start.
    (void)ZORVAN::loadConsoleFonts();
    QMainWindow warm;
    warm.resize(300, 200);
    auto* label = new QLabel(&warm);
    label->setPixmap(QPixmap(QStringLiteral(":/Service/Library/lib_bt_bankA_on")));
    auto* table = new QTableView(&warm);
    warm.setCentralWidget(table);
    BenchPaintWatch watch;
    table->viewport()->installEventFilter(&watch);
    (void)blsShowExposed(&warm);
    (void)blsRunUntil([&] { return watch.painted.contains(table->viewport()); });
    warm.close();
}

// The child's side of BM_FirstOpenOfTheManagerWindow: in a fresh process
// whose Qt has shown a plain window with a table and a picture already (as
// the editor's main window is shown when the user opens the manager), opens
// over the full banks under base and the PC folder pc holding files
// library files, for the first time in the process, either the manager
// (mode "ahead": once the banks' headers were read into the header store,
// as the editor does in idle time when it builds the library screen ahead,
// timed apart; mode "cold": nothing read ahead) or the same widget tree
// built plainly (mode "plain", its console rows taken before the timing,
// its PC table given the names of one listing of the folder, timed). The
// time runs until the window is exposed with the bank's items and the PC
// folder's files listed and the next event is taken; then, for the
// manager, until every PC row shows its title, the event loop sleeping
// while nothing is due as the editor's does. Prints "first <ms>
// <widgets> <ahead ms> <filled ms>" or "failed".
int blsFirstOpenChild(const char* base, const std::string& mode, const QString& pc, int files)
{
    (void)blsApp();
    if (BlsWorld::get() == nullptr) {
        std::printf("failed\n");
        return 1;
    }
    blsWarmUp();
    BlsOpenFullBanks banks(base);
    if (!banks.ok || !blsManagerSettings(pc)) {
        std::printf("failed\n");
        return 1;
    }
    BlsSettingsCloser settings;
    double aheadMs = 0;
    int widgets = 0;
    double ms = 0;
    double filledMs = 0;
    if (mode == "plain") {
        // The manager's tree holds this many widgets (BM_OpenTheManagerWindow
        // checks it).
        widgets = 145;
        const BlsShownRows rows = blsShownRows();
        if (rows.library.size() != 1000) {
            std::printf("failed\n");
            return 1;
        }
        blsProfile(true, false);
        const auto t0 = BenchClock::now();
        const std::vector<QStringList> names = blsPcNames(pc);
        std::unique_ptr<QMainWindow> window = blsPlainTree(rows, widgets, names);
        const bool shown = blsShowExposed(window.get()) && blsTakesTheNextEvent();
        ms = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
        blsProfile(false, false);
        filledMs = ms;
        window->close();
        if (!shown || static_cast<int>(names.size()) != files) {
            std::printf("failed\n");
            return 1;
        }
    } else {
        if (mode == "ahead") {
            const auto a0 = BenchClock::now();
            (void)ZORVAN::LibraryItemCacheList::storeBankHeaders(ZORVAN::LibraryItemCacheList::BankA);
            (void)ZORVAN::LibraryItemCacheList::storeBankHeaders(ZORVAN::LibraryItemCacheList::BankB);
            aheadMs = std::chrono::duration<double, std::milli>(BenchClock::now() - a0).count();
        }
        if (mode == "ahead") {
            blsProfile(true);
        }
        const auto t0 = BenchClock::now();
        std::unique_ptr<ZORVAN::ZorvanEditorLibrarySceneManagerWnd> window = blsOpenManager();
        const bool listed = window != nullptr &&
                            benchRunEventsUntil([&] { return blsPcListed(*window, files); }, 60000) &&
                            blsTakesTheNextEvent();
        ms = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
        if (mode == "ahead") {
            blsProfile(false);
        }
        const bool filled = listed && blsWaitUntil([&] { return blsPcFilled(*window); }, 60000);
        filledMs = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
        if (!filled) {
            std::printf("failed\n");
            return 1;
        }
        widgets = window->findChildren<QWidget*>().size();
        window->close();
    }
    std::printf("first %.3f %d %.3f %.3f\n", ms, widgets, aheadMs, filledMs);
    std::fflush(stdout);
    return 0;
}

// The child's side of BM_FirstSwitchToTheSceneTab: in a fresh process whose
// Qt has shown a window already, over the full banks under base, opens the
// manager window once the banks' headers were read ahead (mode "window")
// or the plain tree (mode "plain") and runs its events; then switches to
// the Scene tab for the first time in the process and runs events until
// that tab's console table has painted, showing the 100 scenes of bank A.
// Prints "switch <ms> <ms the opening took> <CPU ms>" or "failed".
int blsFirstSwitchChild(const char* base, const std::string& mode)
{
    (void)blsApp();
    if (BlsWorld::get() == nullptr) {
        std::printf("failed: no memory\n");
        return 1;
    }
    blsWarmUp();
    // The memory names the scenes of a bank: this process stores its own
    // 100 into a bank of its own (the library banks are folders, shared).
    const std::string ownScenes = BlsWorld::get()->root + "/scenes";
    if (!blsStoreSceneBank(ownScenes)) {
        std::printf("failed: no scene bank\n");
        return 1;
    }
    BlsOpenFullBanks banks(base, ownScenes);
    if (!banks.ok || !blsManagerSettings()) {
        std::printf("failed: no banks\n");
        return 1;
    }
    BlsSettingsCloser settings;
    BenchPaintWatch watch;
    QTabWidget* tabs = nullptr;
    QTableView* scenes = nullptr;
    std::unique_ptr<QMainWindow> kept;
    const auto o0 = BenchClock::now();
    if (mode == "plain") {
        const BlsShownRows rows = blsShownRows();
        kept = blsPlainTree(rows, 145);
        if (!blsShowExposed(kept.get())) {
            std::printf("failed: the plain tree did not show\n");
            return 1;
        }
        tabs = static_cast<QTabWidget*>(kept->centralWidget());
        for (QTableView* table : tabs->widget(1)->findChildren<QTableView*>()) {
            if (table->model()->rowCount() == 100) {
                scenes = table;
            }
        }
    } else {
        (void)ZORVAN::LibraryItemCacheList::storeBankHeaders(ZORVAN::LibraryItemCacheList::BankA);
        (void)ZORVAN::LibraryItemCacheList::storeBankHeaders(ZORVAN::LibraryItemCacheList::BankB);
        std::unique_ptr<ZORVAN::ZorvanEditorLibrarySceneManagerWnd> window = blsOpenManager();
        if (window == nullptr) {
            std::printf("failed: the manager did not show bank A\n");
            return 1;
        }
        tabs = window->form().tabLibraryScene;
        scenes = window->form().scene.page->findChild<QTableView*>(QStringLiteral("QZTableView"));
        kept = std::move(window);
    }
    const double openMs = std::chrono::duration<double, std::milli>(BenchClock::now() - o0).count();
    if (scenes == nullptr) {
        std::printf("failed: no scene table\n");
        return 1;
    }
    // What the opening posted runs before the switch, as it does while the
    // user moves to the tab.
    QCoreApplication::processEvents();
    scenes->viewport()->installEventFilter(&watch);
    blsProfile(true);
    const double cpu0 = benchProcessCpuMs();
    const auto t0 = BenchClock::now();
    tabs->setCurrentIndex(1);
    const bool painted = blsRunUntil([&] {
        const QAbstractItemModel* model = scenes->model();
        return watch.painted.contains(scenes->viewport()) && model != nullptr && model->rowCount() == 100 &&
               model->index(0, ZORVAN::ZorvanEditorQZModelScene::kColumnTitle).data().toString() ==
                   QStringLiteral("Scene 0");
    });
    const double ms = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
    const double cpu = benchProcessCpuMs() - cpu0;
    blsProfile(false);
    kept->close();
    if (!painted) {
        const QAbstractItemModel* model = scenes->model();
        std::printf("failed: the scene table did not paint its scenes (painted %d, %d rows, first \"%s\")\n",
                    watch.painted.contains(scenes->viewport()) ? 1 : 0, model != nullptr ? model->rowCount() : -1,
                    model != nullptr ? model->index(0, ZORVAN::ZorvanEditorQZModelScene::kColumnTitle)
                                           .data()
                                           .toString()
                                           .toLocal8Bit()
                                           .constData()
                                     : "");
        return 1;
    }
    std::printf("switch %.3f %.3f %.3f\n", ms, openMs, cpu);
    std::fflush(stdout);
    return 0;
}

// Runs this program with args and answers what it printed (at most 120 s).
std::string blsRunChild(const std::vector<std::string>& args)
{
    BenchChild child;
    if (!child.start(args)) {
        return std::string();
    }
    return child.readToEnd(120000);
}

// A PC folder of count library files "Item<i>.qzp" (copies of one stored
// item) in the benchmarks' root, made once per count; "" when it could not
// be made.
std::string blsPcFolderOf(int count)
{
    BlsWorld* world = BlsWorld::get();
    if (world == nullptr) {
        return std::string();
    }
    const std::string folder = world->root + "/pc-" + std::to_string(count);
    const std::string source = world->root + "/pc-item";
    if (QFileInfo::exists(QFile::decodeName(folder.c_str()))) {
        return folder;
    }
    if (!QFileInfo::exists(QFile::decodeName((source + "/Item0.qzp").c_str())) &&
        !blsStoreLibraryItems(source, 1)) {
        return std::string();
    }
    (void)fsw_makeDirTree(folder.c_str());
    const QString item = QFile::decodeName((source + "/Item0.qzp").c_str());
    const QDir pc(QFile::decodeName(folder.c_str()));
    for (int i = 0; i < count; ++i) {
        if (!QFile::copy(item, pc.filePath(QStringLiteral("Item%1.qzp").arg(i)))) {
            return std::string();
        }
    }
    return folder;
}

// The first opening of the manager window in a fresh program over full
// banks and a PC folder of range(1) library files, each in a child of its
// own: medians of product and floor, the floor the first opening of the
// same widget tree built plainly, its PC table given one listing's names,
// also in a child of its own. The product is the opening once the editor
// has read the banks' headers in idle time (ahead_ms: what that reading
// cost), until the window shows with every PC file listed and takes the
// next event; filled_ms is the time until every PC row also shows its
// title (the Qt main thread idle in its event loop meanwhile, as the
// editor's is); cold_ms is the first opening in a child that read nothing
// ahead.
void BM_FirstOpenOfTheManagerWindow(benchmark::State& state)
{
    (void)blsApp();
    const std::string& base = blsFullBanks();
    if (base.empty()) {
        state.SkipWithError("no full banks");
        return;
    }
    const int files = static_cast<int>(state.range(1));
    const std::string pc = blsPcFolderOf(files);
    if (pc.empty()) {
        state.SkipWithError("no PC folder");
        return;
    }
    std::vector<double> product;
    std::vector<double> floor;
    std::vector<double> ahead;
    std::vector<double> cold;
    std::vector<double> filled;
    int widgets = 0;
    for (auto _ : state) {
        for (int round = 0; round < state.range(0); ++round) {
            for (const std::string& mode : benchChildOrder({"ahead", "plain", "cold"}, round)) {
                const std::string said = blsRunChild({"--first-open", base, mode, pc, std::to_string(files)});
                const std::size_t at = said.find("first ");
                double ms = 0;
                double a = 0;
                double f = 0;
                int w = 0;
                if (at == std::string::npos ||
                    std::sscanf(said.c_str() + at, "first %lf %d %lf %lf", &ms, &w, &a, &f) != 4) {
                    state.SkipWithError("a child did not open its window");
                    return;
                }
                if (mode == "ahead") {
                    product.push_back(ms);
                    ahead.push_back(a);
                    filled.push_back(f);
                    widgets = w;
                } else if (mode == "plain") {
                    floor.push_back(ms);
                } else {
                    cold.push_back(ms);
                }
            }
        }
    }
    if (widgets != 145) {
        state.SkipWithError("the manager's widget tree changed: the plain tree must follow it");
        return;
    }
    benchReportMs(state, benchMedian(product), benchMedian(floor));
    state.counters["files"] = files;
    state.counters["widgets"] = widgets;
    state.counters["ahead_ms"] = benchMedian(ahead);
    state.counters["cold_ms"] = benchMedian(cold);
    state.counters["filled_ms"] = benchMedian(filled);
}
BENCHMARK(BM_FirstOpenOfTheManagerWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Args({5, 0})
    ->Args({5, 1000})
    ->Args({5, 5000})
    ->Args({5, 20000});

// The first switch to the Scene tab of the manager window, the first in a
// fresh process, each round in a child of its own (blsFirstSwitchChild):
// the window opened over full banks once the editor has read their headers
// ahead, then the switch timed until the Scene tab's console table has
// painted its 100 scenes; against the same switch in the plain tree, also
// the first in a fresh process. Medians of the rounds, in the time the
// user waits and in the CPU time the children spent on it; open_ms: the
// window's opening before the switch.
void BM_FirstSwitchToTheSceneTab(benchmark::State& state)
{
    (void)blsApp();
    const std::string& base = blsFullBanks();
    if (base.empty()) {
        state.SkipWithError("no full banks");
        return;
    }
    std::vector<double> product;
    std::vector<double> floor;
    std::vector<double> productCpu;
    std::vector<double> floorCpu;
    std::vector<double> opened;
    for (auto _ : state) {
        for (int round = 0; round < state.range(0); ++round) {
            for (const std::string& mode : benchChildOrder({"window", "plain"}, round)) {
                const std::string said = blsRunChild({"--first-switch", base, mode});
                const std::size_t at = said.find("switch ");
                double ms = 0;
                double open = 0;
                double cpu = 0;
                if (at == std::string::npos ||
                    std::sscanf(said.c_str() + at, "switch %lf %lf %lf", &ms, &open, &cpu) != 3) {
                    const std::string why = "a child (" + mode + ") did not switch to its Scene tab: " + said;
                    state.SkipWithError(why.c_str());
                    return;
                }
                if (mode == "window") {
                    product.push_back(ms);
                    productCpu.push_back(cpu);
                    opened.push_back(open);
                } else {
                    floor.push_back(ms);
                    floorCpu.push_back(cpu);
                }
            }
        }
    }
    benchReportMs(state, benchMedian(product), benchMedian(floor));
    // The same in CPU time of the child: on a machine shared with other
    // work the waits for a core fall out.
    state.counters["product_cpu_ms"] = benchMedian(productCpu);
    state.counters["floor_cpu_ms"] = benchMedian(floorCpu);
    state.counters["open_ms"] = benchMedian(opened);
}
BENCHMARK(BM_FirstSwitchToTheSceneTab)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(9);

void BM_SelectAllAndBankSwitchOver1000Items(benchmark::State& state)
{
    (void)blsApp();
    BlsConsoleLibrary banks;
    BlsEmptySceneBanks scenes("console-switch-scenes");
    if (banks.list == nullptr || !scenes.ok || !blsManagerSettings()) {
        state.SkipWithError("no console banks or settings");
        return;
    }
    BlsSettingsCloser settings;
    ZORVAN::ZorvanEditorLibrarySceneManagerWnd window;
    window.show();
    window.activateWindow();
    const auto until = BenchClock::now() + std::chrono::seconds(5);
    while (QApplication::activeWindow() != &window && BenchClock::now() < until) {
        QCoreApplication::processEvents();
    }
    auto* page = static_cast<ZORVAN::ZorvanEditorFileManagerLibraryPage*>(window.libraryPage());
    const ZORVAN::ZorvanEditorLibrarySceneManagerDesign& form = window.form();
    if (page == nullptr || QApplication::activeWindow() != &window) {
        state.SkipWithError("the manager window is not active");
        return;
    }
    ZORVAN::ZorvanEditorTableViewQZ* table = page->qzTable();
    (void)page->refreshQZList();
    table->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    auto run = [&] {
        form.actionSelect_All->trigger();
        const int selected = table->selectionModel()->selectedRows(0).size();
        form.library.bankB->click();
        const int inB = table->model()->rowCount();
        form.library.bankA->click();
        return selected == 1000 && inB == 0 && table->model()->rowCount() == 1000 && table->hasFocus();
    };
    // The call works: all 1,000 rows selected, bank B empty, bank A back.
    if (!run()) {
        state.SkipWithError("select-all or the bank switch failed");
        return;
    }
    ZORVAN::ZorvanEditorQZModelLibrary bankA(0);
    ZORVAN::ZorvanEditorQZModelLibrary bankB(1);
    ZORVAN::ZorvanLibraryListFacade facade;
    MMSFUNC::ILibraryList* listB = facade.getLibraryList(1);
    if (listB == nullptr) {
        state.SkipWithError("no bank B");
        return;
    }
    const double floorMs = benchFloorMs(
        [&] {
            (void)listB->rescan();
            (void)bankB.reload();
            (void)banks.list->rescan();
            (void)bankA.reload();
        },
        1);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run());
    }
    benchReport(state, t0, floorMs);
    window.close();
}
BENCHMARK(BM_SelectAllAndBankSwitchOver1000Items)->Unit(benchmark::kMillisecond)->Iterations(3);

// The Qt main thread's stalls while the manager window's Library tab shows
// the PC folder pc (its rows listed and every header read) for seconds:
// the lateness of a 10 ms timer, the worst of each second (ms). With
// churn, another thread meanwhile makes a library file (a copy of item's
// bytes) in the folder every 1/rate s and removes the one it made 64 steps
// before: rate files made and rate removed a second; the files it left go
// once the seconds are over (not timed). The churn's files are named after
// round, so that no round meets another's.
struct BlsStalls {
    std::vector<double> worstPerSecond;
    // The same in the Qt main thread's own processor time between two of
    // the timer's calls, less the 10 ms: the work of one stall alone, which
    // a machine whose processors are taken by others does not lengthen.
    std::vector<double> worstCpuPerSecond;
    int made = 0;
};

double blsThreadCpuMs()
{
    timespec now{};
    (void)::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

BlsStalls blsStallsWhileShown(const QString& pc, const QByteArray& item, int seconds, bool churn, int rate,
                              int round)
{
    BlsStalls stalls;
    stalls.worstPerSecond.assign(static_cast<std::size_t>(seconds), 0.0);
    stalls.worstCpuPerSecond.assign(static_cast<std::size_t>(seconds), 0.0);
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    const auto nameOf = [&pc, round](int i) {
        return QFile::encodeName(QDir(pc).filePath(QStringLiteral("Churn%1-%2.qzp").arg(round).arg(i)));
    };
    std::thread churner;
    const auto t0 = BenchClock::now();
    if (churn) {
        churner = std::thread([&] {
            constexpr int kKept = 64;
            const auto step = std::chrono::duration<double>(1.0 / rate);
            for (int i = 0; !stop.load(); ++i) {
                std::this_thread::sleep_until(t0 + std::chrono::duration_cast<BenchClock::duration>(step * i));
                if (stop.load()) {
                    break;
                }
                const QByteArray name = nameOf(i);
                const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    (void)!::write(fd, item.constData(), static_cast<std::size_t>(item.size()));
                    (void)::close(fd);
                    made.store(i + 1);
                }
                if (i >= kKept) {
                    (void)::unlink(nameOf(i - kKept).constData());
                }
            }
        });
    }
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    auto last = BenchClock::now();
    double lastCpu = blsThreadCpuMs();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const auto now = BenchClock::now();
        const double cpu = blsThreadCpuMs();
        const double late = std::chrono::duration<double, std::milli>(now - last).count() - 10.0;
        const double busy = cpu - lastCpu - 10.0;
        last = now;
        lastCpu = cpu;
        const auto second = static_cast<std::size_t>(std::chrono::duration<double>(now - t0).count());
        if (second < stalls.worstPerSecond.size()) {
            stalls.worstPerSecond[second] = std::max(stalls.worstPerSecond[second], late);
            stalls.worstCpuPerSecond[second] = std::max(stalls.worstCpuPerSecond[second], busy);
        } else {
            loop.quit();
        }
    });
    tick.start();
    (void)loop.exec();
    stop = true;
    if (churner.joinable()) {
        churner.join();
    }
    stalls.made = made.load();
    for (int i = std::max(0, stalls.made - 64); i < stalls.made; ++i) {
        (void)::unlink(nameOf(i).constData());
    }
    return stalls;
}

// Whether the pane's rows are the folder's library files, sorted as the
// pane sorts them (folders aside: the folder holds none) by file name
// without regard to case.
bool blsPaneShowsTheFolder(const QAbstractItemModel& pane, const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.qzp")}, QDir::Files);
    if (pane.rowCount() != names.size()) {
        return false;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (int row = 0; row < names.size(); ++row) {
        if (pane.index(row, ZorvanEditorLibraryFileModel::kColumnFileName).data().toString() != names[row]) {
            return false;
        }
    }
    return true;
}

// The manager window's PC pane open over a folder of range(0) library
// files, every header read, while another thread makes range(1) library
// files a second in that folder and removes as many (blsStallsWhileShown)
// for five seconds: the longest stall of the Qt main thread (a 10 ms
// timer's lateness) in any second, against the same pane left alone as
// long (the floor); product_cpu_ms and floor_cpu_ms are the same in the
// main thread's own processor time (what a loaded machine does not
// lengthen); median_second_ms is the median of the seconds' worst
// stalls under churn, seconds_over_50ms how many seconds stalled 50 ms or
// more. Checked: the churn ran at its rate, and within 10 s of its end the
// pane lists exactly the folder's files in the order of their names.
void BM_PcPaneUnderChurn(benchmark::State& state)
{
    (void)blsApp();
    const int files = static_cast<int>(state.range(0));
    const int rate = static_cast<int>(state.range(1));
    constexpr int kSeconds = 5;
    const std::string pc8 = blsPcFolderOf(files);
    BlsEmptyLibraryBanks banks("churn-library");
    BlsEmptySceneBanks scenes("churn-scenes");
    const QString pc = QFile::decodeName(pc8.c_str());
    QFile itemFile(QDir(pc).filePath(QStringLiteral("Item0.qzp")));
    const QByteArray item = itemFile.open(QIODevice::ReadOnly) ? itemFile.readAll() : QByteArray();
    if (pc8.empty() || !banks.ok || !scenes.ok || item.isEmpty() || !blsManagerSettings(pc)) {
        state.SkipWithError("no PC folder, banks or settings");
        return;
    }
    BlsSettingsCloser settings;
    ZORVAN::ZorvanEditorLibrarySceneManagerWnd window;
    auto* page = static_cast<ZORVAN::ZorvanEditorFileManagerLibraryPage*>(window.libraryPage());
    if (!blsShowExposed(&window) || page == nullptr ||
        !benchRunEventsUntil([&] { return blsPcListed(window, files); }, 60000) ||
        !blsWaitUntil([&] { return blsPcFilled(window); }, 120000)) {
        state.SkipWithError("the pane did not list and read the folder");
        return;
    }
    const QAbstractItemModel& pane = *page->fileTable()->model();
    // The pane sorted by file name, as a user sorts it.
    page->fileTable()->sortByColumn(ZorvanEditorLibraryFileModel::kColumnFileName, Qt::AscendingOrder);
    QCoreApplication::processEvents();
    std::vector<double> product;
    std::vector<double> floor;
    std::vector<double> productCpu;
    std::vector<double> floorCpu;
    std::vector<double> seconds;
    int over = 0;
    int round = 0;
    for (auto _ : state) {
        const BlsStalls idle = blsStallsWhileShown(pc, item, kSeconds, false, rate, ++round);
        const BlsStalls churned = blsStallsWhileShown(pc, item, kSeconds, true, rate, round);
        if (churned.made < rate * (kSeconds - 1)) {
            state.SkipWithError("the churn did not keep its rate");
            return;
        }
        if (!blsWaitUntil([&] { return blsPaneShowsTheFolder(pane, pc); }, 10000)) {
            state.SkipWithError("the pane does not show the folder's files after the churn");
            return;
        }
        floor.push_back(*std::max_element(idle.worstPerSecond.begin(), idle.worstPerSecond.end()));
        product.push_back(*std::max_element(churned.worstPerSecond.begin(), churned.worstPerSecond.end()));
        floorCpu.push_back(*std::max_element(idle.worstCpuPerSecond.begin(), idle.worstCpuPerSecond.end()));
        productCpu.push_back(*std::max_element(churned.worstCpuPerSecond.begin(), churned.worstCpuPerSecond.end()));
        for (const double worst : churned.worstPerSecond) {
            seconds.push_back(worst);
            over += worst >= 50.0 ? 1 : 0;
        }
    }
    window.close();
    benchReportMs(state, benchMedian(product), benchMedian(floor));
    state.counters["product_cpu_ms"] = benchMedian(productCpu);
    state.counters["floor_cpu_ms"] = benchMedian(floorCpu);
    state.counters["median_second_ms"] = benchMedian(seconds);
    state.counters["seconds_over_50ms"] = over;
    state.counters["files"] = files;
    state.counters["rate"] = rate;
}
BENCHMARK(BM_PcPaneUnderChurn)->Unit(benchmark::kMillisecond)->Iterations(3)->Args({20000, 215});

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--first-open") == 0) {
        return blsFirstOpenChild(argv[2], argv[3], QFile::decodeName(argv[4]), std::atoi(argv[5]));
    }
    if (argc == 4 && std::strcmp(argv[1], "--first-switch") == 0) {
        return blsFirstSwitchChild(argv[2], argv[3]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
