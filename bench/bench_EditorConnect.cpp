// Benchmarks of the editor's connection pop-up, library drop and Legal
// dialog: rebuilding the console list (done every 500 ms on the GUI thread
// while the pop-up is open) for 8 and 64 consoles found; storing 100
// dropped library files into a bank against copying the same files with
// QFile::copy; and building the Legal dialog with all its licence text.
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

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <memory>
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

void BM_LibraryDrop100(benchmark::State& state)
{
    (void)becApp();
    ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
        return QVector<ZORVAN::EditorNetworkInterface>();
    };
    BecFiles files;
    auto gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
    if (!files.ok || ZORVAN::openLibraryLists(QFile::encodeName(files.library.path()).constData(), nullptr) != 0) {
        state.SkipWithError("no files or no library banks");
        return;
    }
    const QString bank = QDir(files.library.path()).filePath(QStringLiteral("BankA"));
    QMimeData data;
    data.setUrls(files.urls);
    auto dropOnce = [&] {
        QDropEvent event(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        return ZORVAN::ZorvanEditorDragDrop::instance().drop(&event);
    };
    if (dropOnce() != 0 || QDir(bank).entryList({QStringLiteral("*.qzp")}, QDir::Files).size() != 100) {
        state.SkipWithError("the drop stored nothing");
        (void)ZORVAN::closeLibraryLists();
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        files.emptyFolder(bank);
        state.ResumeTiming();
        benchmark::DoNotOptimize(dropOnce());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetBytesProcessed(state.iterations() * 100 * 32 * 1024);
    (void)ZORVAN::closeLibraryLists();
}
BENCHMARK(BM_LibraryDrop100)->Unit(benchmark::kMillisecond);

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
