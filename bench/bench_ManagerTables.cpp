// Benchmarks of the library and scene manager's tables and project-file
// extraction on the QZ6 memory:
//   - extracting a project of 200 scenes and 400 library items (saved by the
//     project file list) into a new folder, named after their titles,
//     against the container's block writer extracting the same blocks under
//     their stored names (no title reads, no renames, no swap into place);
//     beside it, the longest stretch between two progress reports (where
//     the dialog lets the event loop run);
//   - painting a screenful of the console library table with the manager's
//     delegates (pictures loaded once), against the same table painted by
//     Qt's own delegate;
//   - fitting the columns of a screenful of the console library table to
//     their contents with nothing measured yet (as when the window opens),
//     against Qt's own sizing of the same columns to the same rows in a
//     plain table.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "LibSceneManager/ZorvanEditorExtractProjectFile.h"
#include "LibSceneManager/ZorvanEditorItemDelegates.h"
#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanResources.h"
#include "bench_floor.h"
#include "bench_qz_memory.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDFFileBlock.h"
#include "fsw.h"
#include "mmsf_ProjectFile.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

QApplication& bmtApp()
{
    static int argc = 1;
    static char name[] = "bench_ManagerTables";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (app == nullptr) {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = new QApplication(argc, argv);
        (void)ZORVAN::registerResources();
    }
    return *app;
}

// The QZ6 memory published as the console's field list, the item rules, a
// temporary root and a project of 200 scenes and 400 library items in
// root + "/projects/bench.qzf".
struct BmtWorld {
    std::string root;
    std::string projects;
    std::unique_ptr<QZBenchMemory> memory;
    bool ok = false;

    BmtWorld()
    {
        std::string descriptors;
        root = qz6ProjectBenchRoot("bench-managertables-", &descriptors);
        if (root.empty()) {
            return;
        }
        projects = root + "/projects";
        memory = std::make_unique<QZBenchMemory>(descriptors);
        if (!memory->ok) {
            return;
        }
        publishWithLibraryRules(*memory);
        MMSFUNC::ProjectFolderMap folders;
        if (!fillBenchProjectFolders(memory.get(), projects, 100, 200, &folders)) {
            return;
        }
        MMSFUNC::ProjectFile project;
        if (hlib_failed(project.initialize(memory.get(), projects.c_str())) ||
            hlib_failed(project.saveWithMemory("bench.qzf"))) {
            std::fprintf(stderr, "the project was not saved\n");
            return;
        }
        ok = true;
    }
    ~BmtWorld()
    {
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        memory.reset();
        if (!root.empty()) {
            (void)fsw_removeDir(root.c_str(), true);
        }
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
    }
    BmtWorld(const BmtWorld&) = delete;
    BmtWorld& operator=(const BmtWorld&) = delete;

    static BmtWorld* get()
    {
        static BmtWorld world;
        return world.ok ? &world : nullptr;
    }
};

// Counts the files and keeps the longest stretch between two progress
// reports.
class BmtObserver : public FILECACHE::IMBDFObserver {
public:
    void onProgress(int, std::uint32_t, std::uint32_t, const char*, const char*, bool) override
    {
        const auto now = BenchClock::now();
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++reports;
    }
    void onError(int, const char*, HResult) override { ++errors; }

    BenchClock::time_point last = BenchClock::now();
    double longestMs = 0;
    int reports = 0;
    int errors = 0;
};

int bmtFilesBelow(const QString& folder)
{
    int n = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        (void)it.next();
        ++n;
    }
    return n;
}

// The floor: the blocks of the four bank keys written under their stored
// names into the four folders of destination.
int bmtBlockWriter(const std::string& path, const std::string& destination)
{
    const char* const keys[4] = {"Scene:A", "Scene:B", "Library:A", "Library:B"};
    const char* const folders[4] = {"Scene/BankA", "Scene/BankB", "Library/BankA", "Library/BankB"};
    (void)FILECACHE::MBDFFileBlock::registerFactory();
    FILECACHE::MBDF container;
    if (hlib_failed(container.load(path.c_str(), false, nullptr, nullptr))) {
        return -1;
    }
    FILECACHE::FileAccessor accessor;
    int written = 0;
    for (auto it = container.begin(); it != container.end(); ++it) {
        FILECACHE::MBDFFileBlock* block = FILECACHE::toFileBlock(container, it);
        if (block == nullptr) {
            continue;
        }
        const std::string key = block->getSubName();
        for (int k = 0; k < 4; ++k) {
            if (key == keys[k]) {
                const std::string folder = destination + "/" + folders[k];
                (void)fsw_makeDirTree(folder.c_str());
                if (!hlib_failed(container.seekTo(&accessor, it)) &&
                    !hlib_failed(block->extract(folder.c_str(), &accessor,
                                                FILECACHE::MBDFFileBlock::FolderFlush::FileAndFolderByCaller))) {
                    ++written;
                }
            }
        }
    }
    (void)accessor.close();
    return written;
}

void BM_ExtractProjectOf200ScenesAnd400Items(benchmark::State& state)
{
    (void)bmtApp();
    BmtWorld* world = BmtWorld::get();
    if (world == nullptr) {
        state.SkipWithError("no project");
        return;
    }
    MMSFUNC::FieldCollectionForQZ fields;
    int round = 0;
    auto run = [&](BmtObserver& observer) {
        MMSFUNC::ZorvanEditorProjectFile reader;
        const std::string destination = world->root + "/out" + std::to_string(++round);
        if (hlib_failed(reader.setup(&fields, world->projects.c_str()))) {
            return std::string();
        }
        observer.last = BenchClock::now();
        const HResult r = reader.extractFiles("bench.qzf", destination.c_str(), nullptr, &observer);
        return hlib_failed(r) ? std::string() : destination;
    };
    // The call works: 600 files in the four bank folders, no error.
    BmtObserver check;
    const std::string first = run(check);
    if (first.empty() || check.errors != 0 || bmtFilesBelow(QString::fromStdString(first)) != 600) {
        state.SkipWithError("the extraction is wrong");
        return;
    }
    const std::string floorFirst = world->root + "/floor0";
    if (bmtBlockWriter(world->projects + "/bench.qzf", floorFirst) != 600) {
        state.SkipWithError("the block writer is wrong");
        return;
    }
    int floorRound = 0;
    const double floorMs = benchFloorMs(
        [&] {
            (void)bmtBlockWriter(world->projects + "/bench.qzf",
                                 world->root + "/floor" + std::to_string(++floorRound));
        },
        1);
    double longest = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        BmtObserver observer;
        benchmark::DoNotOptimize(run(observer));
        longest = std::max(longest, observer.longestMs);
    }
    benchReport(state, t0, floorMs);
    state.counters["longest_stretch_ms"] = longest;
}
BENCHMARK(BM_ExtractProjectOf200ScenesAnd400Items)->Unit(benchmark::kMillisecond)->Iterations(3);

// The console library opened on a bank A of 30 of the project's library
// items (copied once); false when it could not be opened. The caller closes
// it (ZORVAN::closeLibraryLists).
bool bmtOpenConsoleBankA(const BmtWorld& world)
{
    const std::string library = world.root + "/console/Library";
    (void)fsw_makeDirTree((library + "/BankA").c_str());
    (void)fsw_makeDirTree((library + "/BankB").c_str());
    const QDir bankA(QString::fromStdString(library + "/BankA"));
    const QDir items(QString::fromStdString(MMSFUNC::ProjectFolders::makeFolderMap().at("Library:A")));
    int copied = static_cast<int>(bankA.entryList({QStringLiteral("*.qzp")}, QDir::Files).size());
    for (const QString& name : items.entryList({QStringLiteral("*.qzp")}, QDir::Files)) {
        if (copied < 30 && QFile::copy(items.filePath(name), bankA.filePath(name))) {
            ++copied;
        }
    }
    return !hlib_failed(ZORVAN::openLibraryLists(library.c_str(), nullptr));
}

void BM_PaintScreenfulOfConsoleLibraryTable(benchmark::State& state)
{
    (void)bmtApp();
    BmtWorld* world = BmtWorld::get();
    if (world == nullptr) {
        state.SkipWithError("no memory");
        return;
    }
    // Bank A of a console library of the project's library items.
    if (!bmtOpenConsoleBankA(*world)) {
        state.SkipWithError("no console library");
        return;
    }
    {
        QObject page;
        ZORVAN::ZorvanEditorSortFilterModelQZLib sort(&page);
        (void)sort.selectBank(0);
        using Lib = ZORVAN::ZorvanEditorQZModelLibrary;
        auto makeView = [&](bool delegates) {
            auto view = std::make_unique<ZORVAN::ZorvanEditorTableViewQZ>();
            view->setModel(&sort);
            if (delegates) {
                view->setItemDelegateForColumn(Lib::kColumnMark, new ZORVAN::ZorvanEditorCheckBoxDelegate(view.get()));
                view->setItemDelegateForColumn(Lib::kColumnProtect, new ZORVAN::ZorvanEditorLockDelegate(0, view.get()));
                view->setItemDelegateForColumn(Lib::kColumnCategory,
                                               new ZORVAN::ZorvanEditorCategoryComboBoxDelegate(view.get()));
                view->setItemDelegateForColumn(Lib::kColumnIcon, new ZORVAN::ZorvanEditorIconComboBoxDelegate(view.get()));
                view->setItemDelegateForColumn(Lib::kColumnColor,
                                               new ZORVAN::ZorvanEditorColorComboBoxDelegate(view.get()));
                view->setItemDelegateForColumn(Lib::kColumnRating, new ZORVAN::ZorvanEditorRatingDelegate(view.get()));
            }
            for (int c = 0; c < 9; ++c) {
                view->setColumnWidth(c, Lib::defaultColumnWidth(c));
            }
            view->resize(1000, 700);
            view->show();
            QApplication::processEvents();
            return view;
        };
        auto product = makeView(true);
        auto floorView = makeView(false);
        QPixmap target(product->viewport()->size());
        auto paint = [&](ZORVAN::ZorvanEditorTableViewQZ& view) {
            QPainter painter(&target);
            view.viewport()->render(&painter);
        };
        if (sort.rowCount() < 15) {
            state.SkipWithError("the table has too few rows");
        } else {
            paint(*product);
            const double floorMs = benchFloorMs([&] { paint(*floorView); }, 20);
            const auto t0 = BenchClock::now();
            for (auto _ : state) {
                paint(*product);
            }
            benchReport(state, t0, floorMs);
            state.counters["rows"] = sort.rowCount();
        }
    }
    (void)ZORVAN::closeLibraryLists();
}
BENCHMARK(BM_PaintScreenfulOfConsoleLibraryTable)->Unit(benchmark::kMillisecond)->Iterations(50);

// The manager's fitting of the console library table's columns (the
// table as the Library page sets it up, at the pane's width when the window
// opens), from nothing measured; against a plain table over the same rows
// sized by Qt to the contents of its rows in view and its headers.
void BM_FitColumnsOfAScreenfulOfTheConsoleLibraryTable(benchmark::State& state)
{
    (void)bmtApp();
    BmtWorld* world = BmtWorld::get();
    if (world == nullptr) {
        state.SkipWithError("no memory");
        return;
    }
    if (!bmtOpenConsoleBankA(*world)) {
        state.SkipWithError("no console library");
        return;
    }
    {
        using Lib = ZORVAN::ZorvanEditorQZModelLibrary;
        QObject page;
        ZORVAN::ZorvanEditorSortFilterModelQZLib sort(&page);
        (void)sort.selectBank(0);
        ZORVAN::ZorvanEditorTableViewQZ product;
        product.setModel(&sort);
        product.setItemDelegateForColumn(Lib::kColumnMark, new ZORVAN::ZorvanEditorCheckBoxDelegate(&product));
        product.setItemDelegateForColumn(Lib::kColumnCategory,
                                         new ZORVAN::ZorvanEditorCategoryComboBoxDelegate(&product));
        product.setItemDelegateForColumn(Lib::kColumnIcon, new ZORVAN::ZorvanEditorIconComboBoxDelegate(&product));
        product.setItemDelegateForColumn(Lib::kColumnColor, new ZORVAN::ZorvanEditorColorComboBoxDelegate(&product));
        product.setItemDelegateForColumn(Lib::kColumnTitle, new ZORVAN::ZorvanEditorStringDelegate(&product, 16, 0));
        product.setItemDelegateForColumn(Lib::kColumnProtect, new ZORVAN::ZorvanEditorLockDelegate(0, &product));
        product.setItemDelegateForColumn(Lib::kColumnRating, new ZORVAN::ZorvanEditorRatingDelegate(&product));
        product.setItemDelegateForColumn(Lib::kColumnComment, new ZORVAN::ZorvanEditorStringDelegate(&product, 32, 1));
        for (int c : {Lib::kColumnMark, Lib::kColumnProtect}) {
            product.horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        }
        for (int c = 0; c <= Lib::kColumnDate; ++c) {
            product.setColumnWidth(c, Lib::defaultColumnWidth(c));
        }
        product.setLeastContentText(Lib::kColumnDate, QStringLiteral("00/00/0000"));
        product.setNameColumns({Lib::kColumnTitle});
        product.sortRows(Lib::kColumnTitle, Qt::AscendingOrder);
        // The console pane's width in the window as it opens.
        product.resize(420, 520);
        product.show();
        QTableView plain;
        plain.setModel(&sort);
        plain.resize(420, 520);
        plain.show();
        QApplication::processEvents();
        const auto fit = [&] {
            product.fitColumnsWhereRoom();
            QApplication::processEvents();
        };
        // The call works: every title in view shows whole in a pane of
        // room for the titles.
        fit();
        int widestTitle = 0;
        for (int r = 0; r < sort.rowCount() && r < 10; ++r) {
            widestTitle = std::max(
                widestTitle, product.fontMetrics().horizontalAdvance(sort.index(r, Lib::kColumnTitle).data().toString()));
        }
        if (sort.rowCount() < 15 || widestTitle == 0 || product.columnWidth(Lib::kColumnTitle) < widestTitle) {
            state.SkipWithError("the titles do not show whole");
        } else {
            const double floorMs = benchFloorMs([&] { plain.resizeColumnsToContents(); }, 10);
            const auto t0 = BenchClock::now();
            for (auto _ : state) {
                fit();
            }
            benchReport(state, t0, floorMs);
            state.counters["rows"] = sort.rowCount();
        }
    }
    (void)ZORVAN::closeLibraryLists();
}
BENCHMARK(BM_FitColumnsOfAScreenfulOfTheConsoleLibraryTable)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
