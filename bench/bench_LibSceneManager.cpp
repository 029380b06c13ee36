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
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "bench_floor.h"
#include "bench_qz_memory.h"

#include "fsw.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

}  // namespace

BENCHMARK_MAIN();
