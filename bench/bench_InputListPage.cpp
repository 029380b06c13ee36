// Benchmarks of the input list's input page (its model, main view and frozen
// view) on QZ6 memory built from the source tree's definitions, shown
// offscreen at the window's tab size:
// - fitToContents, against Qt's resize-to-contents of a plain table view
//   over a standard item model holding the same strings (a view of its own:
//   the plain view of the other benchmarks keeps Qt's default column widths
//   and row heights, so it shows fewer cells than the page);
// - the refresh after a scene recall (the whole table's dataChanged and
//   one paint of the page), against the same paint of the plain view;
// - a scene recall as the user meets it: every parameter the page shows of
//   every channel (names, colours, icons, sources, phantom power, HPF, DCA
//   assignments and the stereo links, some 700 elements) written into the
//   memory, offered one by one to the started facade as the editor's
//   delivery offers them, and the page painted; the model announces some
//   1,100 cells changed, of which some 700 show another text. Against those
//   700 cells changed in a plain standard item model under a plain table
//   view and that view painted;
// - the first opening of the input-list window (its three pages made over
//   the memory, shown and painted), against the same widget tree built
//   plainly: a main window with a tool bar and three tabs, each with two
//   plain table views over a standard item model filled with the same
//   strings;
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
#include "InputList/ZorvanEditorInputListWnd.h"
#include "ZorvanIcons.h"
#include "ZorvanMMSLinkControl.h"

#include "mmsf_MMSAddress.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPixmap>
#include <QLabel>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <array>
#include <initializer_list>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
    // The floor fits a plain view of its own: the plain view that the later
    // benchmarks paint keeps Qt's default sizes whichever benchmarks ran
    // before them.
    QTableView plain;
    plain.setModel(b.plainModel.get());
    plain.resize(kIlpPageSize);
    plain.show();
    QApplication::processEvents();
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

// One parameter element written by a recall, as the delivery offers it.
struct IlpChange {
    std::uint32_t field;
    std::array<std::uint32_t, 5> ids;
    std::array<std::uint32_t, 5> indices;
    std::uint32_t depth;
};

// The channel counts of the input page's blocks.
struct IlpBlocks {
    int inputs = 0;
    int stereoInputs = 0;
    int effectReturns = 0;
};

// Writes recall number k into the memory, as a scene recall of a whole
// console writes it: every channel of the input page gets a new name,
// colour, icon and DCA assignments; the input channels and stereo inputs a
// new source, the input channels a new HPF switch, the built-in ports a new
// phantom power; and the stereo links of the input channels move by one
// channel (pairs 1-2, 3-4 ... for even k, 2-3, 4-5 ... for odd k). Answers
// the elements written; counts the refused writes in refused.
std::vector<IlpChange> ilpRecall(InputListScratch::Memory& memory, int k, const IlpBlocks& blocks, int& refused)
{
    std::vector<IlpChange> out;
    MMSFUNC::FieldCollectionForQZ fields;
    const auto write = [&](std::uint32_t field, const char* path, const HVariant& value,
                           std::initializer_list<std::uint32_t> indices) {
        if (memory.set(field, path, value, indices) != 0) {
            ++refused;
            return;
        }
        MMSFUNC::MMSAddress a;
        if (hlib_failed(a.setAddress(&fields, field, nullptr, path))) {
            ++refused;
            return;
        }
        IlpChange c{};
        c.field = field;
        c.depth = a.depth();
        for (std::uint32_t l = 0; l < c.depth && l < 5; ++l) {
            c.ids[l] = a.getIds()[l];
        }
        std::uint32_t l = 0;
        for (std::uint32_t i : indices) {
            if (l < 5) {
                c.indices[l++] = i;
            }
        }
        out.push_back(c);
    };
    const auto text = [](const QString& s) {
        const QByteArray bytes = s.toUtf8();
        return HVariant(bytes.constData(), static_cast<int>(bytes.size()));
    };
    const auto bit = [](int on) { return HVariant(static_cast<std::uint32_t>(on % 2)); };
    const QStringList& icons = ZORVAN::channelIconNames();
    const auto label = [&](const char* block, int i) {
        const auto u = static_cast<std::uint32_t>(i);
        const std::string root(block);
        write(0, (root + "/Label/Name").c_str(), text(QStringLiteral("R%1_%2").arg(k).arg(i)), {u});
        write(0, (root + "/Label/Color").c_str(), text(ZORVAN::ZorvanEditorInputListModel::colorName((i + k) % 8)), {u});
        write(0, (root + "/Label/Icon").c_str(), text(icons[(i + k) % icons.size()]), {u});
        for (std::uint32_t g = 0; g < 8; ++g) {
            write(0, (root + "/DCAGroup/Assign").c_str(), bit(i + static_cast<int>(g) + k), {u, g});
        }
    };
    for (int i = 0; i < blocks.inputs; ++i) {
        const auto u = static_cast<std::uint32_t>(i);
        label("InputChannel", i);
        write(0, "InputChannel/Patch/Select", HVariant(static_cast<std::uint32_t>((i + k) % 3)), {u});
        write(0, "InputChannel/PEQ/Bank/HPF/On", bit(i + k), {u});
    }
    for (int i = 0; i < blocks.stereoInputs; ++i) {
        label("StInChannel", i);
        write(0, "StInChannel/Patch/Select", HVariant(static_cast<std::uint32_t>((i + k) % 2)),
              {static_cast<std::uint32_t>(i)});
    }
    for (int i = 0; i < blocks.effectReturns; ++i) {
        label("FxRtnChannel", i);
    }
    for (std::uint32_t port = 0; port < 32; ++port) {
        write(1, "BuiltIn/InputPort/HeadAmp/48V", bit(static_cast<int>(port) + k / 3), {0, port});
    }
    ZORVAN::ZorvanMMSLinkControl links;
    if (links.init(&fields) == 0) {
        for (int i = 0; i < blocks.inputs; ++i) {
            (void)links.unpair(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kInput, i));
        }
        for (int i = k % 2; i + 1 < blocks.inputs; i += 2) {
            const ZORVAN::ZorvanChInfo a(ZORVAN::ZorvanChInfo::kInput, i);
            const ZORVAN::ZorvanChInfo b(ZORVAN::ZorvanChInfo::kInput, i + 1);
            (void)links.pair(a, b);
            (void)links.pair(b, a);
        }
        MMSFUNC::MMSAddress a;
        if (hlib_failed(a.setAddress(&fields, 0, nullptr, "InputChannel/Signal/Relation"))) {
            ++refused;
        } else {
            for (int i = 0; i < blocks.inputs; ++i) {
                IlpChange c{};
                c.depth = a.depth();
                for (std::uint32_t l = 0; l < c.depth && l < 5; ++l) {
                    c.ids[l] = a.getIds()[l];
                }
                c.indices[0] = static_cast<std::uint32_t>(i);
                out.push_back(c);
            }
        }
    }
    return out;
}

// The text every cell of the model shows, row by row.
QStringList ilpShownTexts(const ZORVAN::ZorvanEditorInputListModel& model)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            texts << model.data(model.index(r, c)).toString();
        }
    }
    return texts;
}

void BM_InputPageSceneRecallThroughChangeFeed(benchmark::State& state)
{
    InputPageBench& b = bench();
    if (!b.ok || hlib_failed(b.page->fitToContents())) {
        state.SkipWithError("the input page could not be built");
        return;
    }
    ZORVAN::ZorvanEditorInputListModel& model = *b.page->model();
    PEEL::PeelParameterFacade& facade = PEEL::PeelParameterFacade::instance();
    IlpBlocks blocks;
    for (int r = 0; r < model.rowCount(); ++r) {
        switch (model.channelOf(model.index(r, 0)).getKind()) {
        case ZORVAN::ZorvanChInfo::kInput:
        case ZORVAN::ZorvanChInfo::kInput2:
            ++blocks.inputs;
            break;
        case ZORVAN::ZorvanChInfo::kStIn:
            ++blocks.stereoInputs;
            break;
        case ZORVAN::ZorvanChInfo::kFxRtn:
            ++blocks.effectReturns;
            break;
        default:
            break;
        }
    }
    const auto deliver = [&](const std::vector<IlpChange>& changes) {
        std::size_t answered = 0;
        for (const IlpChange& c : changes) {
            answered += facade.notifyChange(c.field, c.field == 0 ? "Mixing" : "Processing", c.ids.data(),
                                            c.indices.data(), c.depth) == 0
                            ? 1
                            : 0;
        }
        QApplication::processEvents();
        return answered;
    };
    // Two recalls in a row: the second one's cells whose shown text changed
    // are the ones the floor changes; the cells the model announces changed
    // are counted as well.
    int refused = 0;
    int k = 0;
    const std::vector<IlpChange> first = ilpRecall(*b.memory, k++, blocks, refused);
    const std::size_t firstAnswered = deliver(first);
    const QStringList before = ilpShownTexts(model);
    std::set<std::pair<int, int>> announced;
    const auto connection = QObject::connect(
        &model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
            for (int r = from.row(); r <= to.row(); ++r) {
                for (int c = from.column(); c <= to.column(); ++c) {
                    announced.emplace(r, c);
                }
            }
        });
    const std::vector<IlpChange> second = ilpRecall(*b.memory, k++, blocks, refused);
    const std::size_t secondAnswered = deliver(second);
    QObject::disconnect(connection);
    const QStringList after = ilpShownTexts(model);
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < after.size() && i < before.size(); ++i) {
        if (after[i] != before[i]) {
            cells.emplace_back(i / model.columnCount(), i % model.columnCount());
        }
    }
    // A whole recall of the input channels changes some 700 texts of the
    // page (names, icons, colour, source, +48V, HPF and DCA marks).
    constexpr std::size_t kShownChangedAtLeast = 600;
    if (blocks.inputs < 2 || refused != 0 || firstAnswered != first.size() || secondAnswered != second.size() ||
        cells.size() < kShownChangedAtLeast ||
        model.data(model.index(0, kIlpNameColumn)).toString() != QStringLiteral("R1_0")) {
        const std::string why = "the recall did not reach the page: " + std::to_string(refused) +
                                " writes refused, " + std::to_string(first.size() - firstAnswered) + " and " +
                                std::to_string(second.size() - secondAnswered) + " elements unanswered, " +
                                std::to_string(cells.size()) + " shown texts changed";
        state.SkipWithError(why.c_str());
        return;
    }
    QStandardItemModel& plain = *b.plainModel;
    std::vector<double> product;
    std::vector<double> floor;
    for (auto _ : state) {
        const std::vector<IlpChange> changes = ilpRecall(*b.memory, k, blocks, refused);
        auto t0 = BenchClock::now();
        benchmark::DoNotOptimize(deliver(changes));
        benchmark::DoNotOptimize(b.page->grab());
        product.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
        t0 = BenchClock::now();
        for (const auto& cell : cells) {
            plain.setData(plain.index(cell.first, cell.second), QString::number(k * 1000 + cell.first));
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(b.plainView->grab());
        floor.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
        ++k;
    }
    benchReportMs(state, benchMedian(product), benchMedian(floor));
    state.counters["elements"] = static_cast<double>(second.size());
    state.counters["announced_cells"] = static_cast<double>(announced.size());
    state.counters["shown_changed_cells"] = static_cast<double>(cells.size());
    state.counters["icons"] = static_cast<double>(b.page->frozenView()->stLinkIcons().size() +
                                                  b.page->mainView()->stLinkIcons().size());
}
BENCHMARK(BM_InputPageSceneRecallThroughChangeFeed)->Unit(benchmark::kMillisecond)->Iterations(20);

// The strings of one page's table, row by row.
struct IlpTable {
    int rows = 0;
    int columns = 0;
    QStringList cells;
};

void BM_InputListWindowFirstOpen(benchmark::State& state)
{
    InputPageBench& b = bench();
    if (!b.ok) {
        state.SkipWithError("the QZ6 memory or the facade could not be built");
        return;
    }
    const QSize size(1280, 760);
    const auto open = [&] {
        auto window = std::make_unique<ZORVAN::ZorvanEditorInputListWnd>();
        window->resize(size);
        window->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window->grab());
        return window;
    };
    std::vector<IlpTable> tables;
    {
        const std::unique_ptr<ZORVAN::ZorvanEditorInputListWnd> first = open();
        for (int i = 0; i < 3; ++i) {
            ZORVAN::ZorvanEditorInputListPage* page = first->page(i);
            if (page == nullptr || page->model() == nullptr || page->model()->rowCount() == 0) {
                state.SkipWithError("the window has a page without rows");
                return;
            }
            const ZORVAN::ZorvanEditorInputListModel& m = *page->model();
            IlpTable t;
            t.rows = m.rowCount();
            t.columns = m.columnCount();
            for (int r = 0; r < t.rows; ++r) {
                for (int c = 0; c < t.columns; ++c) {
                    t.cells << m.data(m.index(r, c)).toString();
                }
            }
            tables.push_back(t);
        }
    }
    // Floor: the same tree built plainly.
    const auto plain = [&] {
        QMainWindow window;
        auto* bar = new QToolBar(&window);
        for (const char* text : {"Copy", "Paste", "Default", "Confirm"}) {
            bar->addAction(QString::fromLatin1(text));
        }
        bar->addWidget(new QLabel(QStringLiteral("Enable Confirmation "), bar));
        window.addToolBar(bar);
        auto* tabs = new QTabWidget(&window);
        std::vector<std::unique_ptr<QStandardItemModel>> models;
        for (const IlpTable& t : tables) {
            models.push_back(std::make_unique<QStandardItemModel>(t.rows, t.columns));
            QStandardItemModel& m = *models.back();
            for (int r = 0; r < t.rows; ++r) {
                for (int c = 0; c < t.columns; ++c) {
                    m.setItem(r, c, new QStandardItem(t.cells[r * t.columns + c]));
                }
            }
            auto* pageWidget = new QWidget(tabs);
            auto* main = new QTableView(pageWidget);
            auto* frozen = new QTableView(pageWidget);
            main->setModel(&m);
            frozen->setModel(&m);
            tabs->addTab(pageWidget, QStringLiteral("Page"));
        }
        window.setCentralWidget(tabs);
        window.resize(size);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.grab());
        // The views go before their models.
        delete tabs;
    };
    std::vector<double> product;
    std::vector<double> floor;
    for (auto _ : state) {
        auto t0 = BenchClock::now();
        std::unique_ptr<ZORVAN::ZorvanEditorInputListWnd> window = open();
        product.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
        window.reset();
        QApplication::processEvents();
        t0 = BenchClock::now();
        plain();
        floor.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
        QApplication::processEvents();
    }
    benchReportMs(state, benchMedian(product), benchMedian(floor));
}
BENCHMARK(BM_InputListWindowFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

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
