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
//     copies of the same files through lib/fsw;
//   - opening the manager window (built, shown, exposed, closed), against
//     an empty QMainWindow of the same size and modality shown the same
//     way;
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
#include "ZorvanEditorSetting.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanSceneListFacade.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneItem.h"
#include "mmsf_SceneItemImplForQZ.h"
#include "mmsf_SceneList.h"
#include "bench_floor.h"
#include "bench_qz_memory.h"

#include "fsw.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QWindow>
#include <QSortFilterProxyModel>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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
    }
    return *app;
}

// The QZ6 memory published as the console's field list, the library rules
// and a temporary root; null when any of it failed.
// At exit the memory is unpublished and freed and the temporary root, with
// every folder the benchmarks wrote, removed. The world is made whole in its
// constructor, so that it goes before the heap its memory came from.
struct BlsWorld {
    std::string root;
    std::unique_ptr<QZBenchMemory> memory;
    bool ok = false;

    BlsWorld()
    {
        std::string descriptors;
        root = qz6ProjectBenchRoot("bench-libscene-", &descriptors);
        if (root.empty()) {
            return;
        }
        memory = std::make_unique<QZBenchMemory>(descriptors);
        if (!memory->ok) {
            return;
        }
        MMS::Field* table[18] = {};
        for (std::uint32_t i = 0; i < 18; ++i) {
            table[i] = memory->getField(i);
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
        MMSFUNC::installLibraryRulesForQZ();
        ok = true;
    }

    ~BlsWorld()
    {
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        memory.reset();
        if (!root.empty()) {
            (void)fsw_removeDir(root.c_str(), true);
        }
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
    }
    BlsWorld(const BlsWorld&) = delete;
    BlsWorld& operator=(const BlsWorld&) = delete;

    static BlsWorld* get()
    {
        static BlsWorld world;
        return world.ok ? &world : nullptr;
    }
};

// A folder of count library files "Item<i>.qzp" with titles in a shuffled
// order; "" when one was not stored.
std::string blsLibraryFolder(const char* name, int count)
{
    BlsWorld* world = BlsWorld::get();
    if (world == nullptr) {
        return std::string();
    }
    const std::string folder = world->root + "/" + name;
    (void)fsw_makeDirTree(folder.c_str());
    for (int i = 0; i < count; ++i) {
        MMSFUNC::LibraryItemImplForQZ item;
        const std::string file = "Item" + std::to_string(i) + ".qzp";
        const std::string title = "Title " + std::to_string((i * 7919) % count);
        if (hlib_failed(item.init(world->memory.get(), folder.c_str())) ||
            hlib_failed(item.store("CH", static_cast<std::uint32_t>(i % 32), file.c_str(), title.c_str(), nullptr,
                                   nullptr, nullptr, 0))) {
            std::fprintf(stderr, "library %s not stored\n", file.c_str());
            return std::string();
        }
    }
    return folder;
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
    auto run = [&] {
        (void)model.refresh();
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

// The editor's settings in the benchmarks' root, with both manager panes
// on an empty PC folder; false when that folder could not be made.
bool blsManagerSettings()
{
    BlsWorld* world = BlsWorld::get();
    if (world == nullptr) {
        return false;
    }
    const QString root = QFile::decodeName(world->root.c_str());
    const QString pc = root + QStringLiteral("/manager-pc");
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

void BM_OpenTheManagerWindow(benchmark::State& state)
{
    (void)blsApp();
    BlsWorld* world = BlsWorld::get();
    if (world == nullptr || !blsManagerSettings() ||
        hlib_failed(ZORVAN::openLibraryLists((world->root + "/console-open-library").c_str(), nullptr))) {
        state.SkipWithError("no settings or library banks");
        return;
    }
    struct Closer {
        ~Closer() { (void)ZORVAN::closeLibraryLists(); }
    } closer;
    BlsSettingsCloser settings;
    BlsEmptySceneBanks scenes("console-open-scenes");
    if (!scenes.ok) {
        state.SkipWithError("no scene banks");
        return;
    }
    auto open = [] {
        auto window = std::make_unique<ZORVAN::ZorvanEditorLibrarySceneManagerWnd>();
        const bool shown = blsShowExposed(window.get());
        const bool ok = shown && window->libraryPage() != nullptr && window->libraryPage()->isActive() &&
                        window->windowTitle() == QStringLiteral("Manage Library/Scene");
        window->close();
        return ok;
    };
    // The call works: the window shows on its Library tab.
    if (!open()) {
        state.SkipWithError("the manager window did not open");
        return;
    }
    const double floorMs = benchFloorMs(
        [] {
            QMainWindow window;
            window.resize(945, 693);
            window.setWindowModality(Qt::ApplicationModal);
            (void)blsShowExposed(&window);
            window.close();
        },
        3);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(open());
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_OpenTheManagerWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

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

}  // namespace

BENCHMARK_MAIN();
