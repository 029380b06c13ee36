// Benchmarks of the editor's connection pop-up, library drop and Legal
// dialog: rebuilding the console list (done every 500 ms on the GUI thread
// while the pop-up is open) for 8 and 64 consoles found; storing 100
// dropped library items into a bank against their plain durable copy, and
// copying 100 files with QFile::copy; and building the Legal dialog with
// all its licence text.
// Each first checks that the timed call works.

#include "Connect/View_EditorPopupConnect.h"
#include "Dialogs/ZorvanEditorModalDlg.h"
#include "DragDrop/ZorvanEditorDragDrop.h"
#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanEditorSeams.h"

#include "ThreadRepository.h"
#include "ZorvanHSDPAbstract.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanProductInfo.h"
#include "gui_PATable.h"
#include "vsock.h"

#include "bench_floor.h"
#include "bench_qz_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

ZORVAN::ZorvanApplication& becApp()
{
    static int argc = 1;
    static char name[] = "bench_EditorConnect";
    static char* argv[] = {name, nullptr};
    static ZORVAN::ZorvanApplication* instance = nullptr;
    if (instance == nullptr) {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        instance = new ZORVAN::ZorvanApplication(argc, argv);
        static TMS::TMSInitializer* runtime = new TMS::TMSInitializer;
        (void)runtime;
        (void)vsock_startService();
    }
    return *instance;
}

std::vector<ZORVAN::ZorvanHSDPDeviceInfo> becConsoles(int count)
{
    std::vector<ZORVAN::ZorvanHSDPDeviceInfo> found;
    for (int i = 0; i < count; ++i) {
        ZORVAN::ZorvanHSDPDeviceInfo d;
        d.serviceName = "_hpax-qz";
        d.address = "192.168.1." + std::to_string(100 - i);
        d.mac[5] = static_cast<std::uint8_t>(i);
        d.manufacturer = "Halvex Corporation";
        d.model = i % 3 == 0 ? "QZ4" : "QZ6";
        d.deviceName = "Console " + std::to_string(i % 10);
        found.push_back(d);
    }
    return found;
}

void BM_ConsoleListRebuild(benchmark::State& state)
{
    (void)becApp();
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6, false);
    UIWidgets::ViewInfo info(QStringLiteral("LayerEditorPopup"), QStringLiteral("View_EditorPopupConnect"));
    ZORVAN::View_EditorPopupConnect popup(&info, nullptr);
    const std::vector<ZORVAN::ZorvanHSDPDeviceInfo> found = becConsoles(static_cast<int>(state.range(0)));
    if (popup.rebuildConsoleList(found) != 0 || popup.entries().size() != static_cast<int>(found.size()) ||
        popup.consoleList()->selectedIndex() < 0) {
        state.SkipWithError("the console list was not built");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(popup.rebuildConsoleList(found));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConsoleListRebuild)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

// 100 library files of 32 KiB on the desktop, and the banks.
class BecFiles {
public:
    BecFiles()
    {
        const QByteArray body(32 * 1024, 'q');
        for (int i = 0; i < 100; ++i) {
            const QString path = QDir(desk.path()).filePath(QStringLiteral("lib%1.qzp").arg(i));
            QFile f(path);
            ok = ok && f.open(QIODevice::WriteOnly) && f.write(body) == body.size();
            urls << QUrl::fromLocalFile(path);
        }
    }
    void emptyFolder(const QString& folder) const
    {
        for (const QString& n : QDir(folder).entryList(QDir::Files)) {
            (void)QFile::remove(QDir(folder).filePath(n));
        }
    }
    QTemporaryDir desk;
    QTemporaryDir library;
    QList<QUrl> urls;
    bool ok = true;
};

// The QZ6 memory published with the console's library rules, and a
// temporary root; null when any of it failed. The memory is unpublished
// and the root removed at exit.
struct BecWorld : QZ6LibraryBenchWorld {
    BecWorld() : QZ6LibraryBenchWorld("bench-editor-drop-") {}

    static BecWorld* get()
    {
        static BecWorld world;
        return world.ok ? &world : nullptr;
    }
};

// 100 channel library items as the console stores them (each a user's
// whole channel, some tens of KiB) in a folder of the root; their URLs,
// none when one was not stored.
QList<QUrl> becLibraryItems(const std::string& folder)
{
    BecWorld* world = BecWorld::get();
    if (world == nullptr || hlib_failed(fsw_makeDirTree(folder.c_str()))) {
        return {};
    }
    QList<QUrl> urls;
    for (int i = 0; i < 100; ++i) {
        MMSFUNC::LibraryItemImplForQZ item;
        const std::string file = "Channel" + std::to_string(i) + ".qzp";
        const std::string title = "Channel " + std::to_string(i);
        if (hlib_failed(item.init(world->memory.get(), folder.c_str())) ||
            hlib_failed(item.store("CH", static_cast<std::uint32_t>(i % 32), file.c_str(), title.c_str(), nullptr,
                                   nullptr, nullptr, 0))) {
            std::fprintf(stderr, "library %s not stored\n", file.c_str());
            return {};
        }
        urls << QUrl::fromLocalFile(QFile::decodeName((folder + "/" + file).c_str()));
    }
    return urls;
}

// 100 library items dropped from the desktop onto the main window (one
// batch into bank A: each checked and staged, copied beside its place,
// their data flushed together, named, the folder flushed once), against
// the plain durable copy of the same files into a folder (copied, one flush
// of their file system, one of the folder). The message seam answers at
// once: a refused file could not leave a dialog waiting; the drop must
// store every file and tell nothing.
void BM_LibraryDrop100(benchmark::State& state)
{
    (void)becApp();
    ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
        return QVector<ZORVAN::EditorNetworkInterface>();
    };
    QStringList told;
    ZORVAN::ZorvanEditorSeams::instance().message = [&told](QWidget*, const QString&, const QString& text) {
        told << text;
    };
    struct SeamsReset {
        ~SeamsReset() { ZORVAN::ZorvanEditorSeams::reset(); }
    } seamsReset;
    BecWorld* world = BecWorld::get();
    const QList<QUrl> urls = world != nullptr ? becLibraryItems(world->root + "/desk") : QList<QUrl>();
    const std::string library = world != nullptr ? world->root + "/library" : std::string();
    auto gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
    if (urls.size() != 100 || hlib_failed(fsw_makeDirTree((library + "/BankA").c_str())) ||
        hlib_failed(fsw_makeDirTree((library + "/BankB").c_str())) ||
        ZORVAN::openLibraryLists(library.c_str(), nullptr) != 0) {
        state.SkipWithError("no library items or no library banks");
        return;
    }
    struct Closer {
        ~Closer() { (void)ZORVAN::closeLibraryLists(); }
    } closer;
    const QString bank = QFile::decodeName((library + "/BankA").c_str());
    const auto emptyBank = [&bank] {
        for (const QString& n : QDir(bank).entryList(QDir::Files | QDir::Hidden)) {
            (void)QFile::remove(QDir(bank).filePath(n));
        }
    };
    QMimeData data;
    data.setUrls(urls);
    auto dropOnce = [&] {
        QDropEvent event(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        return ZORVAN::ZorvanEditorDragDrop::instance().drop(&event);
    };
    // The call works: every item stored, nothing told.
    if (dropOnce() != 0 || QDir(bank).entryList({QStringLiteral("*.qzp")}, QDir::Files).size() != 100 ||
        !told.isEmpty()) {
        state.SkipWithError(told.isEmpty() ? "the drop did not store the 100 items"
                                           : qPrintable(QStringLiteral("the drop refused: ") + told.first()));
        return;
    }
    const std::string plain = world->root + "/plain";
    (void)fsw_makeDirTree(plain.c_str());
    qint64 bytes = 0;
    for (const QUrl& u : urls) {
        bytes += QFileInfo(u.toLocalFile()).size();
    }
    std::vector<double> product;
    std::vector<double> floor;
    for (auto _ : state) {
        emptyBank();
        auto t0 = BenchClock::now();
        benchmark::DoNotOptimize(dropOnce());
        product.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
        t0 = BenchClock::now();
        int i = 0;
        for (const QUrl& u : urls) {
            const std::string to = plain + "/" + std::to_string(i++) + ".qzp";
            (void)fsw_copyFileUnflushed(QFile::encodeName(u.toLocalFile()).constData(), to.c_str());
        }
        (void)fsw_flushFileSystem(plain.c_str());
        (void)fsw_flushDir(plain.c_str());
        floor.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
    }
    if (QDir(bank).entryList({QStringLiteral("*.qzp")}, QDir::Files).size() != 100 || !told.isEmpty()) {
        state.SkipWithError("a timed drop did not store the 100 items");
        return;
    }
    benchReportMs(state, benchMedian(product), benchMedian(floor));
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LibraryDrop100)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_PlainCopy100(benchmark::State& state)
{
    BecFiles files;
    const QString target = files.library.path();
    if (!files.ok || !QFile::copy(files.urls.first().toLocalFile(), QDir(target).filePath(QStringLiteral("x.qzp")))) {
        state.SkipWithError("no files or no copy");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        files.emptyFolder(target);
        state.ResumeTiming();
        int i = 0;
        for (const QUrl& u : files.urls) {
            benchmark::DoNotOptimize(
                QFile::copy(u.toLocalFile(), QDir(target).filePath(QStringLiteral("%1.qzp").arg(i++))));
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetBytesProcessed(state.iterations() * 100 * 32 * 1024);
}
BENCHMARK(BM_PlainCopy100)->Unit(benchmark::kMillisecond);

void BM_LegalDialog(benchmark::State& state)
{
    (void)becApp();
    {
        ZORVAN::ZorvanEditorLegalDlg check(nullptr);
        if (check.textEdit()->document()->blockCount() < 1000) {
            state.SkipWithError("the licence texts are missing");
            return;
        }
    }
    for (auto _ : state) {
        ZORVAN::ZorvanEditorLegalDlg dialog(nullptr);
        benchmark::DoNotOptimize(dialog.textEdit()->document()->blockCount());
    }
}
BENCHMARK(BM_LegalDialog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
