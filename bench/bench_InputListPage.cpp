// Benchmarks of the input list's input page (its model, main view and frozen
// view) on QZ6 memory built from the source tree's definitions, shown
// offscreen at the window's tab size:
// - fitToContents, against Qt's resize-to-contents of a plain table view
//   over a standard item model holding the same strings;
// - the refresh after a scene recall (the whole table's dataChanged and
//   one paint of the page), against the same paint of the plain view;
// - Copy and Paste of every row in the table's row format through the
//   clipboard, against splitting the copied text into lines and joining
//   them again.
// Each first checks that the timed call works, then prints product, floor
// and ratio.

#include "bench_floor.h"

#include "../app/editor/InputList/tests/inputlist_scratch_memory.h"

#include "InputList/PeelParameterFacade.h"
#include "InputList/ZorvanEditorInputListModel.h"
#include "InputList/ZorvanEditorInputListTableView.h"
#include "InputList/ZorvanEditorInputListTables.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr int kIlpNameColumn = 2;
const QSize kIlpPageSize(1272, 711);

struct InputPageBench {
    InputPageBench()
    {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "bench_InputListPage";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        memory = std::make_unique<InputListScratch::Memory>("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
        ok = memory->result == 0 && !hlib_failed(PEEL::PeelParameterFacade::instance().start());
        if (!ok) {
            return;
        }
        page = std::make_unique<ZORVAN::ZorvanEditorInputListInputTablePage>();
        page->resize(kIlpPageSize);
        page->show();
        ZORVAN::ZorvanEditorInputListModel* model = page->model();
        ok = model != nullptr && page->mainView() != nullptr && model->rowCount() > 0;
        if (!ok) {
            return;
        }
        // The same strings in a plain model, in a plain view of the same size.
        plainModel = std::make_unique<QStandardItemModel>(model->rowCount(), model->columnCount());
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                plainModel->setItem(r, c, new QStandardItem(model->data(model->index(r, c)).toString()));
            }
        }
        plainView = std::make_unique<QTableView>();
        plainView->setModel(plainModel.get());
        plainView->resize(kIlpPageSize);
        plainView->show();
        QApplication::processEvents();
    }
    ~InputPageBench()
    {
        plainView.reset();
        plainModel.reset();
        page.reset();
        PEEL::PeelParameterFacade::instance().stop();
        memory.reset();
    }
    InputPageBench(const InputPageBench&) = delete;
    InputPageBench& operator=(const InputPageBench&) = delete;

    std::unique_ptr<QApplication> app;
    std::unique_ptr<InputListScratch::Memory> memory;
    std::unique_ptr<ZORVAN::ZorvanEditorInputListInputTablePage> page;
    std::unique_ptr<QStandardItemModel> plainModel;
    std::unique_ptr<QTableView> plainView;
    bool ok = false;
};

InputPageBench& bench()
{
    static auto* b = new InputPageBench();
    return *b;
}

void BM_InputPageFitToContents(benchmark::State& state)
{
    InputPageBench& b = bench();
    if (!b.ok || hlib_failed(b.page->fitToContents())) {
        state.SkipWithError("the input page could not be built or fitted");
        return;
    }
    QTableView& plain = *b.plainView;
    const double floor = benchFloorMs(
        [&] {
            plain.resizeRowsToContents();
            plain.resizeColumnsToContents();
        },
        5);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.page->fitToContents());
    }
    benchReport(state, t0, floor);
    state.counters["rows"] = b.page->model()->rowCount();
    state.counters["columns"] = b.page->model()->columnCount();
}
BENCHMARK(BM_InputPageFitToContents)->Unit(benchmark::kMillisecond);

void BM_InputPageRefreshAfterRecall(benchmark::State& state)
{
    InputPageBench& b = bench();
    if (!b.ok || hlib_failed(b.page->fitToContents())) {
        state.SkipWithError("the input page could not be built");
        return;
    }
    const auto refresh = [&] {
        b.page->updateParams();
        return b.page->grab();
    };
    if (refresh().isNull() || b.plainView->grab().isNull()) {
        state.SkipWithError("the page or the plain view paints nothing");
        return;
    }
    const double floor = benchFloorMs([&] { benchmark::DoNotOptimize(b.plainView->grab()); }, 5);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(refresh());
    }
    benchReport(state, t0, floor);
}
BENCHMARK(BM_InputPageRefreshAfterRecall)->Unit(benchmark::kMillisecond);

void BM_InputTableCopyPasteAllRows(benchmark::State& state)
{
    InputPageBench& b = bench();
    if (!b.ok) {
        state.SkipWithError("the input page could not be built");
        return;
    }
    ZORVAN::ZorvanEditorInputListPage& page = *b.page;
    ZORVAN::ZorvanEditorInputListModel& model = *page.model();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The whole table, as a press on the "CH" title selects it (hidden
    // columns included).
    page.mainView()->selectionModel()->select(
        QItemSelection(model.index(0, 0), model.index(model.rowCount() - 1, model.columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
    const QString key = page.rowMimeKey();
    const QModelIndex name = model.index(0, kIlpNameColumn);
    const QString kept = model.data(name).toString();
    page.copy();
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    const QByteArray copied = mime != nullptr ? mime->data(key) : QByteArray();
    // The paste brings back a name changed after the copy.
    (void)model.setData(name, QStringLiteral("Zz"), Qt::EditRole);
    page.paste();
    if (copied.count('\n') != model.rowCount() - 1 || model.data(name).toString() != kept) {
        state.SkipWithError("copying and pasting every row does not give the rows back");
        return;
    }
    std::size_t joined = 0;
    const double floor = benchFloorMs(
        [&] {
            const QList<QByteArray> lines = copied.split('\n');
            joined += QByteArrayList(lines).join('\n').size();
        },
        20);
    benchmark::DoNotOptimize(joined);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        page.copy();
        page.paste();
    }
    benchReport(state, t0, floor);
    state.counters["rows"] = model.rowCount();
    state.counters["bytes"] = copied.size();
}
BENCHMARK(BM_InputTableCopyPasteAllRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    (void)bench();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &bench();
    return 0;
}
