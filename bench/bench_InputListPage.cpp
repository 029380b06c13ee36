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
//   both also against a second plain view that shows the cells the page
//   shows (the page's column widths and row heights: every column in view,
//   where the plain view at Qt's default sizes shows about half of them),
//   over a standard item model of its own: floor_page_sizes_ms and
//   ratio_page_sizes; page_painted_under_cells, the share of the recalls
//   whose delivery also painted the page itself under the changed cells
//   (0: the delivery paints only the cells);
// - the first opening of the input-list window in a fresh process (each
//   round a child of its own whose Qt has shown a window and whose memory
//   and facade are up, as the editor's are): its three pages made over the
//   memory, shown and painted; against the same widget tree built plainly
//   and painted, also in a fresh process: a main window with a tool bar of
//   the same pictures and three tabs, each with two plain table views over
//   a standard item model holding the same texts, looks and icon pictures
//   as plain pixmaps, the same column widths and row heights, and the link
//   pictures drawn over the frozen view;
// - Copy and Paste of every row in the table's row format through the
//   clipboard, against splitting the copied text into lines and joining
//   them again.
// Each first checks that the timed call works, then prints product, floor
// and ratio.

#include "bench_child.h"
#include "bench_floor.h"
#include "bench_qt_events.h"

#include "../app/editor/InputList/tests/inputlist_scratch_memory.h"

#include "InputList/PeelParameterFacade.h"
#include "InputList/ZorvanEditorInputListModel.h"
#include "InputList/ZorvanEditorInputListTableParts.h"
#include "InputList/ZorvanEditorInputListTableView.h"
#include "InputList/ZorvanEditorInputListTables.h"
#include "InputList/ZorvanEditorInputListWnd.h"
#include "ZorvanIcons.h"
#include "ZorvanMMSLinkControl.h"
#include "ZorvanGUIResources.h"
#include "ZorvanProductInfo.h"
#include "ZorvanResources.h"

#include "mmsf_MMSAddress.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QFile>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QLabel>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <initializer_list>
#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
        pageSizedModel = std::make_unique<QStandardItemModel>(model->rowCount(), model->columnCount());
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                pageSizedModel->setItem(r, c, plainModel->item(r, c)->clone());
            }
        }
        pageSizedView = std::make_unique<QTableView>();
        pageSizedView->setModel(pageSizedModel.get());
        pageSizedView->resize(kIlpPageSize);
        pageSizedView->show();
        QApplication::processEvents();
    }
    ~InputPageBench()
    {
        pageSizedView.reset();
        pageSizedModel.reset();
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
    // The same texts shown at the page's sizes (ilpShowAtPageSizes).
    std::unique_ptr<QStandardItemModel> pageSizedModel;
    std::unique_ptr<QTableView> pageSizedView;
    bool ok = false;
};

// The page-sized plain view takes the page's column widths and row heights
// (the page fitted), so that it shows the cells the page shows.
void ilpShowAtPageSizes(InputPageBench& b)
{
    const ZORVAN::ZorvanEditorInputListTableView& page = *b.page->mainView();
    QTableView& plain = *b.pageSizedView;
    plain.verticalHeader()->setMinimumSectionSize(1);
    plain.horizontalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < b.page->model()->columnCount(); ++c) {
        plain.setColumnWidth(c, page.columnWidth(c));
    }
    for (int r = 0; r < b.page->model()->rowCount(); ++r) {
        plain.setRowHeight(r, page.rowHeight(r));
    }
    QApplication::processEvents();
}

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
    ilpShowAtPageSizes(b);
    const double floor = benchFloorMs([&] { benchmark::DoNotOptimize(b.plainView->grab()); }, 5);
    const double pageSizedFloor = benchFloorMs([&] { benchmark::DoNotOptimize(b.pageSizedView->grab()); }, 5);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(refresh());
    }
    benchReport(state, t0, floor);
    state.counters["floor_page_sizes_ms"] = pageSizedFloor;
    state.counters["ratio_page_sizes"] = state.counters["product_ms"] / pageSizedFloor;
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
    QStandardItemModel& pageSized = *b.pageSizedModel;
    ilpShowAtPageSizes(b);
    std::vector<double> product;
    std::vector<double> floor;
    std::vector<double> pageSizedFloor;
    // The floor's recall: the same cells changed in a plain model, its view
    // painted (ms).
    const auto plainRecall = [&](QStandardItemModel& model, QTableView& view) {
        const auto t0 = BenchClock::now();
        for (const auto& cell : cells) {
            model.setData(model.index(cell.first, cell.second), QString::number(k * 1000 + cell.first));
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.grab());
        return std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
    };
    // The page itself (the widget under its two views) painted on the
    // screen by a recall's delivery, besides its changed cells.
    BenchPaintWatch pagePaints;
    b.page->installEventFilter(&pagePaints);
    int recallsPaintingThePage = 0;
    int recalls = 0;
    for (auto _ : state) {
        const std::vector<IlpChange> changes = ilpRecall(*b.memory, k, blocks, refused);
        pagePaints.painted.clear();
        const auto t0 = BenchClock::now();
        benchmark::DoNotOptimize(deliver(changes));
        recallsPaintingThePage += pagePaints.painted.contains(b.page.get()) ? 1 : 0;
        ++recalls;
        benchmark::DoNotOptimize(b.page->grab());
        product.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
        floor.push_back(plainRecall(plain, *b.plainView));
        pageSizedFloor.push_back(plainRecall(pageSized, *b.pageSizedView));
        ++k;
    }
    b.page->removeEventFilter(&pagePaints);
    benchReportMs(state, benchMedian(product), benchMedian(floor));
    state.counters["floor_page_sizes_ms"] = benchMedian(pageSizedFloor);
    state.counters["ratio_page_sizes"] = benchMedian(product) / benchMedian(pageSizedFloor);
    state.counters["page_painted_under_cells"] = recalls > 0 ? static_cast<double>(recallsPaintingThePage) / recalls : 0;
    state.counters["elements"] = static_cast<double>(second.size());
    state.counters["announced_cells"] = static_cast<double>(announced.size());
    state.counters["shown_changed_cells"] = static_cast<double>(cells.size());
    state.counters["icons"] = static_cast<double>(b.page->frozenView()->stLinkIcons().size() +
                                                  b.page->mainView()->stLinkIcons().size());
}
BENCHMARK(BM_InputPageSceneRecallThroughChangeFeed)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- the first opening of the window in a fresh process ----

// The window's place and size as the editor's main window gives it at 100 %
// (its own position plus a fifteenth and a tenth of its size, seven eighths
// of its size).
const QRect kIlpWindowRect(85, 72, 1120, 634);

// One cell of a page as the plain replica shows it: the text, the looks the
// model gives it and, in the ICON column, the channel icon's picture.
struct IlpCell {
    QString text;
    QVariant font;
    QVariant foreground;
    QVariant background;
    QVariant alignment;
    QString picture;
};

// What one page of the window shows: its rows and columns, the header's
// texts (a title box's text over the columns it names), the columns' widths
// and the rows' heights, the frozen view's size, and where its stereo-link
// pictures stand.
struct IlpPageShape {
    int rows = 0;
    int columns = 0;
    QVector<IlpCell> cells;
    QStringList headers;
    QVector<int> widths;
    QVector<int> heights;
    QRect frozen;
    QVector<QPoint> links;
};

// What the window shows: its size once shown and its three pages.
struct IlpWindowShape {
    QSize size;
    QVector<IlpPageShape> pages;
};

QDataStream& operator<<(QDataStream& s, const IlpCell& c)
{
    return s << c.text << c.font << c.foreground << c.background << c.alignment << c.picture;
}
QDataStream& operator>>(QDataStream& s, IlpCell& c)
{
    return s >> c.text >> c.font >> c.foreground >> c.background >> c.alignment >> c.picture;
}
QDataStream& operator<<(QDataStream& s, const IlpPageShape& p)
{
    return s << p.rows << p.columns << p.cells << p.headers << p.widths << p.heights << p.frozen << p.links;
}
QDataStream& operator>>(QDataStream& s, IlpPageShape& p)
{
    return s >> p.rows >> p.columns >> p.cells >> p.headers >> p.widths >> p.heights >> p.frozen >> p.links;
}

// The shape of a window shown, to be built again plainly.
IlpWindowShape ilpShapeOf(const ZORVAN::ZorvanEditorInputListWnd& window)
{
    IlpWindowShape shape;
    shape.size = window.size();
    for (int i = 0; i < 3; ++i) {
        const ZORVAN::ZorvanEditorInputListPage* page = window.page(i);
        if (page == nullptr || page->model() == nullptr || page->mainView() == nullptr) {
            return IlpWindowShape();
        }
        const ZORVAN::ZorvanEditorInputListModel& m = *page->model();
        const ZORVAN::ZorvanEditorInputListTableView& main = *page->mainView();
        const ZORVAN::ZorvanEditorInputListTableView& frozen = *page->frozenView();
        IlpPageShape p;
        p.rows = m.rowCount();
        p.columns = m.columnCount();
        for (int r = 0; r < p.rows; ++r) {
            p.heights << main.rowHeight(r);
            for (int c = 0; c < p.columns; ++c) {
                const QModelIndex index = m.index(r, c);
                IlpCell cell;
                cell.text = m.data(index, Qt::DisplayRole).toString();
                cell.font = m.data(index, Qt::FontRole);
                cell.foreground = m.data(index, Qt::ForegroundRole);
                cell.background = m.data(index, Qt::BackgroundRole);
                cell.alignment = m.data(index, Qt::TextAlignmentRole);
                if (c == 1 && (m.flags(index) & Qt::ItemIsEditable) != 0U) {
                    cell.picture = ZORVAN::channelIconPath(ZORVAN::channelIconStoredName(cell.text), 0);
                    if (!cell.picture.isEmpty()) {
                        cell.text.clear();
                    }
                }
                p.cells << cell;
            }
        }
        for (int c = 0; c < p.columns; ++c) {
            p.widths << main.columnWidth(c);
            QString header = m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            for (const ZORVAN::ZorvanEditorInputListTableLabel* label : main.titleLabels()) {
                if (label->property("firstColumn").toInt() == c) {
                    header = label->text();
                }
            }
            p.headers << header;
        }
        p.frozen = frozen.geometry();
        for (const ZORVAN::ZorvanEditorInputListStLinkIcon* icon : frozen.stLinkIcons()) {
            if (icon->showsLink()) {
                p.links << icon->pos();
            }
        }
        shape.pages << p;
    }
    return shape;
}

bool ilpWriteShape(const QString& path, const IlpWindowShape& shape)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream out(&file);
    out << shape.size << shape.pages;
    return out.status() == QDataStream::Ok && file.flush();
}

bool ilpReadShape(const QString& path, IlpWindowShape& shape)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QDataStream in(&file);
    in >> shape.size >> shape.pages;
    return in.status() == QDataStream::Ok && shape.pages.size() == 3;
}

// Pictures drawn at points over a view's cells, in one paint: the plain
// replica's stereo-link pictures.
class IlpPicturesOver : public QWidget {
public:
    IlpPicturesOver(QWidget* parent, const QPixmap& picture, const QVector<QPoint>& at)
        : QWidget(parent), m_picture(picture), m_at(at)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const QPoint& p : m_at) {
            painter.drawPixmap(p, m_picture);
        }
    }

private:
    QPixmap m_picture;
    QVector<QPoint> m_at;
};

// Runs events until every widget of views has been painted (at most 10 s).
bool ilpPainted(BenchPaintWatch& watch, const QVector<QWidget*>& views)
{
    const auto until = BenchClock::now() + std::chrono::seconds(10);
    for (;;) {
        QCoreApplication::processEvents();
        bool all = true;
        for (QWidget* v : views) {
            all = all && watch.painted.contains(v);
        }
        if (all) {
            return true;
        }
        if (BenchClock::now() >= until) {
            return false;
        }
    }
}

// The window's tree built plainly from shape: a main window with a tool bar
// of the same four pictures and the switch's label, three tabs, each with a
// table view and a frozen view over it (columns after the third hidden)
// over one standard item model holding the same texts, fonts, colours and
// icon pictures, the same column widths and row heights, and the link
// pictures drawn over the frozen view. Pictures are loaded once each.
std::unique_ptr<QMainWindow> ilpPlainWindow(const IlpWindowShape& shape, QVector<QWidget*>& firstViews)
{
    QHash<QString, QPixmap> pictures;
    const auto picture = [&](const QString& path) {
        auto found = pictures.find(path);
        if (found == pictures.end()) {
            found = pictures.insert(path, QPixmap(path));
        }
        return found.value();
    };
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Input List"));
    auto* bar = new QToolBar(window.get());
    for (const char* path : {":/Editor/InputList/btn_copy_disable", ":/Editor/InputList/btn_paste_disable",
                             ":/Editor/InputList/btn_dataDefault_disable", ":/Editor/InputList/check_on"}) {
        bar->addAction(QIcon(picture(QLatin1String(path))), QString());
    }
    bar->addWidget(new QLabel(QStringLiteral("Enable Confirmation "), bar));
    window->addToolBar(bar);
    auto* tabs = new QTabWidget(window.get());
    for (int i = 0; i < shape.pages.size(); ++i) {
        const IlpPageShape& p = shape.pages[i];
        auto* page = new QWidget(tabs);
        auto* model = new QStandardItemModel(p.rows, p.columns, page);
        model->setHorizontalHeaderLabels(p.headers);
        for (int r = 0; r < p.rows; ++r) {
            for (int c = 0; c < p.columns; ++c) {
                const IlpCell& cell = p.cells[r * p.columns + c];
                auto* item = new QStandardItem(cell.text);
                for (const auto& role : {std::make_pair(Qt::FontRole, &cell.font),
                                         std::make_pair(Qt::ForegroundRole, &cell.foreground),
                                         std::make_pair(Qt::BackgroundRole, &cell.background),
                                         std::make_pair(Qt::TextAlignmentRole, &cell.alignment)}) {
                    if (role.second->isValid()) {
                        item->setData(*role.second, role.first);
                    }
                }
                if (!cell.picture.isEmpty()) {
                    item->setData(picture(cell.picture), Qt::DecorationRole);
                }
                model->setItem(r, c, item);
            }
        }
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(0, 0, 0, 0);
        auto* main = new QTableView(page);
        grid->addWidget(main, 0, 0);
        auto* frozen = new QTableView(page);
        for (QTableView* view : {main, frozen}) {
            view->setModel(model);
            view->verticalHeader()->hide();
            for (int c = 0; c < p.columns; ++c) {
                view->setColumnWidth(c, p.widths[c]);
            }
            for (int r = 0; r < p.rows; ++r) {
                view->setRowHeight(r, p.heights[r]);
            }
        }
        for (int c = 3; c < p.columns; ++c) {
            frozen->setColumnHidden(c, true);
        }
        frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen->setSelectionModel(main->selectionModel());
        frozen->setGeometry(p.frozen);
        frozen->raise();
        if (!p.links.isEmpty()) {
            auto* links =
                new IlpPicturesOver(frozen->viewport(), picture(QStringLiteral(":/Editor/InputList/link_on")), p.links);
            links->resize(p.frozen.size());
        }
        static const char* const names[] = {"Input", "Output", "DCA"};
        tabs->addTab(page, QLatin1String(names[i % 3]));
        if (i == 0) {
            firstViews = {main->viewport(), frozen->viewport()};
        }
    }
    window->setCentralWidget(tabs);
    return window;
}

// The editor's main window is up when the user opens the input list: Qt
// has shown a window with a table and a picture. Shows such a window and
// runs events until it is painted.
void ilpWarmUp()
{
    QMainWindow warm;
    warm.resize(300, 200);
    auto* label = new QLabel(&warm);
    label->setPixmap(QPixmap(QStringLiteral(":/Service/Library/lib_bt_bankA_on")));
    auto* table = new QTableView(&warm);
    warm.setCentralWidget(table);
    BenchPaintWatch watch;
    table->viewport()->installEventFilter(&watch);
    warm.show();
    (void)ilpPainted(watch, {table->viewport()});
    warm.close();
}

// The child's side of BM_InputListWindowFirstOpen: in a fresh process whose
// Qt has shown a window already and whose memory and input-list facade are
// up (as the editor's are when the user picks File > Input List), opens
// for the first time in the process either the input-list window (mode
// "window") or its tree built plainly from the shape in file (mode
// "plain"), each shown at the place the editor gives it until the Input
// tab's two tables are painted. Prints "first <ms> <widgets> <CPU ms>" or
// "failed".
int ilpFirstOpenChild(const std::string& mode, const char* file)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int argc = 1;
    char name[] = "bench_InputListPage";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    if (hlib_failed(ZORVAN::registerResources())) {
        std::printf("failed\n");
        return 1;
    }
    InputListScratch::Memory memory("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
    if (memory.result != 0 || hlib_failed(PEEL::PeelParameterFacade::instance().start())) {
        std::printf("failed\n");
        return 1;
    }
    // The editor has its console fonts from its start.
    (void)ZORVAN::loadConsoleFonts();
    ilpWarmUp();
    IlpWindowShape shape;
    if (mode == "plain" && !ilpReadShape(QString::fromLocal8Bit(file), shape)) {
        std::printf("failed\n");
        return 1;
    }
    BenchPaintWatch watch;
    QVector<QWidget*> views;
    int widgets = 0;
    bool shown = false;
    double ms = 0;
    benchPerfControl("enable");
    const double cpu0 = benchProcessCpuMs();
    if (mode == "plain") {
        const auto t0 = BenchClock::now();
        std::unique_ptr<QMainWindow> window = ilpPlainWindow(shape, views);
        for (QWidget* v : views) {
            v->installEventFilter(&watch);
        }
        window->setGeometry(QRect(kIlpWindowRect.topLeft(), shape.size));
        window->show();
        shown = ilpPainted(watch, views);
        ms = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
        widgets = window->findChildren<QWidget*>().size();
    } else {
        const auto t0 = BenchClock::now();
        auto window = std::make_unique<ZORVAN::ZorvanEditorInputListWnd>();
        ZORVAN::ZorvanEditorInputListPage* page = window->page(0);
        if (page != nullptr && page->mainView() != nullptr) {
            views = {page->mainView()->viewport(), page->frozenView()->viewport()};
        }
        for (QWidget* v : views) {
            v->installEventFilter(&watch);
        }
        window->setGeometry(kIlpWindowRect);
        window->show();
        shown = !views.isEmpty() && ilpPainted(watch, views);
        ms = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
        widgets = window->findChildren<QWidget*>().size();
    }
    const double cpu = benchProcessCpuMs() - cpu0;
    benchPerfControl("disable");
    PEEL::PeelParameterFacade::instance().stop();
    if (!shown) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("first %.3f %d %.3f\n", ms, widgets, cpu);
    std::fflush(stdout);
    return 0;
}

// The first opening of the input-list window in a fresh process, shown at
// the place the editor gives it and painted, each round in a child of its
// own: medians of product and floor, the floor the same tree built plainly
// (Qt's own widgets: the same tables, texts, columns, rows and pictures as
// plain pixmaps) and painted, also in a fresh process. The children take
// turns, the order changing from round to round. Besides the time the user
// waits, the CPU time the children spent on it (product_cpu_ms,
// floor_cpu_ms, cpu_ratio).
void BM_InputListWindowFirstOpen(benchmark::State& state)
{
    InputPageBench& b = bench();
    if (!b.ok) {
        state.SkipWithError("the QZ6 memory or the facade could not be built");
        return;
    }
    (void)ZORVAN::registerResources();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("window.shape"));
    {
        // The call works: the window shows its three pages with their rows;
        // what it shows is what the plain replica builds.
        ZORVAN::ZorvanEditorInputListWnd window;
        window.setGeometry(kIlpWindowRect);
        window.show();
        QApplication::processEvents();
        const IlpWindowShape shape = ilpShapeOf(window);
        if (!dir.isValid() || shape.pages.size() != 3 || shape.pages[0].rows == 0 || shape.pages[0].links.isEmpty() ||
            !ilpWriteShape(file, shape)) {
            state.SkipWithError("the window has a page without rows or links");
            return;
        }
    }
    const std::string path = file.toLocal8Bit().toStdString();
    std::vector<double> product;
    std::vector<double> floor;
    std::vector<double> productCpu;
    std::vector<double> floorCpu;
    int widgets = 0;
    int plainWidgets = 0;
    for (auto _ : state) {
        for (int round = 0; round < state.range(0); ++round) {
            for (const std::string& mode : benchChildOrder({"window", "plain"}, round)) {
                BenchChild child;
                const std::string said =
                    child.start({"--first-open", mode, path}) ? child.readToEnd(120000) : std::string();
                const std::size_t at = said.find("first ");
                double ms = 0;
                double cpu = 0;
                int w = 0;
                if (at == std::string::npos ||
                    std::sscanf(said.c_str() + at, "first %lf %d %lf", &ms, &w, &cpu) != 3) {
                    const std::string why = "a child (" + mode + ") did not open its window: " + said;
                    state.SkipWithError(why.c_str());
                    return;
                }
                (mode == "window" ? product : floor).push_back(ms);
                (mode == "window" ? productCpu : floorCpu).push_back(cpu);
                (mode == "window" ? widgets : plainWidgets) = w;
            }
        }
    }
    benchReportMs(state, benchMedian(product), benchMedian(floor));
    // The same in CPU time of the child: on a machine shared with other
    // work the waits for a core fall out.
    state.counters["product_cpu_ms"] = benchMedian(productCpu);
    state.counters["floor_cpu_ms"] = benchMedian(floorCpu);
    state.counters["cpu_ratio"] = benchMedian(productCpu) / std::max(1e-9, benchMedian(floorCpu));
    state.counters["widgets"] = widgets;
    state.counters["plain_widgets"] = plainWidgets;
}
BENCHMARK(BM_InputListWindowFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(9);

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
    if (argc == 4 && std::strcmp(argv[1], "--first-open") == 0) {
        return ilpFirstOpenChild(argv[2], argv[3]);
    }
    (void)bench();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &bench();
    return 0;
}
