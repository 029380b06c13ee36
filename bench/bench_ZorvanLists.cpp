// Benchmarks of the console's long lists and dynamics curves: scrolling a
// recycling table of 200 rows (the scene list A00 to B99) and of 1,000 rows
// through its whole length by half rows (each step re-binds the rows that
// come in, runs the queued clean-up and paints the view), against the same
// scroll over a framework table holding a cell for every row; and the
// compressor curve's work on a parameter change and one full repaint. Each
// first checks that the timed call does its work, then prints the product's
// time, a plain floor's measured in the same run and their ratio.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"
#include "../lib/ZorvanGUI/Common/tests/lists_test_value.h"

#include "ZorvanConsoleGUI.h"
#include "ZorvanItemCache.h"
#include "Widget_CompCurve.h"
#include "ZorvanTable.h"

#include "gui_Painting.h"
#include "bench_floor.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr int kPitch = 46;
constexpr int kViewHeight = 460;

// A list cell drawing its row's number text.
class BenchListCell : public ZORVAN::ZorvanTableCell {
public:
    using ZORVAN::ZorvanTableCell::ZorvanTableCell;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter p(this);
        p.fillRect(rect(), isSelected() ? QColor(0x2d, 0x5a, 0x8a) : QColor(0x25, 0x2c, 0x36));
        if (item() != nullptr) {
            const char* text = item()->displayValue().toString();
            p.setPen(Qt::white);
            p.drawText(rect().adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromLatin1(text != nullptr ? text : ""));
        }
    }
};

// The list's owner: rows "A00" to "B99" for 200 rows, else "Row 0" on.
class BenchListOwner : public UIWidgets::PATable::ICallBack {
public:
    explicit BenchListOwner(int count) : count(count)
    {
        for (int i = 0; i < count; ++i) {
            ZORVAN::ItemCache row;
            QByteArray text;
            if (count == 200) {
                text = QByteArray(i < 100 ? "A" : "B");
                text += QByteArray::number(i % 100).rightJustified(2, '0');
            } else {
                text = "Row " + QByteArray::number(i);
            }
            row.setDisplayValue(HVariant(text.constData(), 16));
            rows.push_back(row);
        }
    }
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override
    {
        if (index < 0 || index >= count) {
            return nullptr;
        }
        auto* c = new BenchListCell(parent);
        c->resize(770, kPitch);
        (void)updateCell(table, index, c);
        return c;
    }
    HResult updateCell(UIWidgets::PATable* /*table*/, int index, UIWidgets::PATableCell* cell) override
    {
        auto* c = static_cast<ZORVAN::ZorvanTableCell*>(cell);
        (void)c->setRow(index);
        (void)c->setItem(&rows[static_cast<std::size_t>(index)]);
        return 0;
    }
    int cellExtent(UIWidgets::PATable* /*table*/, int /*index*/) override { return kPitch; }
    int count;
    std::vector<ZORVAN::ItemCache> rows;
};

// True when every row in view at offset has one live cell showing that row
// at its place, and no live cell lies beyond the one margin row below.
bool benchCellsRight(const ZORVAN::ZorvanTable& table, const BenchListOwner& owner, int offset)
{
    const int rows = owner.count;
    const int first = offset / kPitch;
    const int lastVisible = std::min(rows - 1, (offset + kViewHeight - 1) / kPitch);
    std::vector<int> cellsOfRow(static_cast<std::size_t>(rows), 0);
    for (ZORVAN::ZorvanTableCell* c : table.liveCells()) {
        if (c->row() < first || c->row() > lastVisible + 1 || c->row() >= rows ||
            c->item() != &owner.rows[static_cast<std::size_t>(c->row())] || c->y() != c->row() * kPitch) {
            return false;
        }
        ++cellsOfRow[static_cast<std::size_t>(c->row())];
    }
    for (int r = first; r <= lastVisible; ++r) {
        if (cellsOfRow[static_cast<std::size_t>(r)] != 1) {
            return false;
        }
    }
    return true;
}

// Scrolls the table from the top to the end by half rows, painting the view
// after each step; answers the number of steps.
int benchScrollThrough(UIWidgets::PATable& table, int rows, QImage& image, bool runQueued)
{
    int steps = 0;
    const int end = rows * kPitch - kViewHeight;
    for (int offset = 0; offset <= end; offset += kPitch / 2) {
        table.setOffsetValue(offset);
        if (runQueued) {
            QCoreApplication::sendPostedEvents(&table, QEvent::MetaCall);
        }
        table.render(&image);
        ++steps;
    }
    table.setOffsetValue(0);
    if (runQueued) {
        QCoreApplication::sendPostedEvents(&table, QEvent::MetaCall);
    }
    return steps;
}

// The floor of a scroll through: the same steps, each a plain QPainter fill
// and text of every row in view straight into the image.
void benchPlainScrollThrough(const std::vector<QString>& texts, QImage& image)
{
    const int rows = static_cast<int>(texts.size());
    const int end = rows * kPitch - kViewHeight;
    for (int offset = 0; offset <= end; offset += kPitch / 2) {
        QPainter p(&image);
        p.setPen(Qt::white);
        for (int r = offset / kPitch; r < rows && r * kPitch < offset + kViewHeight; ++r) {
            const QRect cell(0, r * kPitch - offset, 770, kPitch);
            p.fillRect(cell, QColor(0x25, 0x2c, 0x36));
            p.drawText(cell.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       texts[static_cast<std::size_t>(r)]);
        }
    }
}

double benchPlainScrollFloorNs(BenchListOwner& owner)
{
    std::vector<QString> texts;
    for (ZORVAN::ItemCache& row : owner.rows) {
        const char* text = row.displayValue().toString();
        texts.push_back(QString::fromLatin1(text != nullptr ? text : ""));
    }
    QImage image(770, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    return benchFloorNs([&] { benchPlainScrollThrough(texts, image); }, 3);
}

void BM_RecyclingTableScroll(benchmark::State& state)
{
    (void)GuiTest::app();
    ZORVAN::registerConsoleGUI();
    QWidget host;
    host.resize(770, kViewHeight);
    const int rows = static_cast<int>(state.range(0));
    BenchListOwner owner(rows);
    ZORVAN::ZorvanTable table(&host, 2, rows, &owner);
    table.setGeometry(0, 0, 770, kViewHeight);
    (void)table.createCells();
    host.show();
    QImage image(770, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    const int end = rows * kPitch - kViewHeight;
    for (int offset : {0, kPitch / 2, std::min(end, 123 * kPitch + 7), end}) {
        table.setOffsetValue(offset);
        QCoreApplication::sendPostedEvents(&table, QEvent::MetaCall);
        if (table.offsetValue() != offset || !benchCellsRight(table, owner, offset)) {
            state.SkipWithError("the live cells do not show the rows in view");
            return;
        }
    }
    table.setOffsetValue(0);
    QCoreApplication::sendPostedEvents(&table, QEvent::MetaCall);
    const double floorNs = benchPlainScrollFloorNs(owner);
    int steps = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        steps = benchScrollThrough(table, rows, image, true);
    }
    benchReportNs(state, t0, floorNs);
    state.counters["steps"] = steps;
    state.counters["live_cells"] = table.liveCells().size();
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_RecyclingTableScroll)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PlainTableScroll(benchmark::State& state)
{
    (void)GuiTest::app();
    ZORVAN::registerConsoleGUI();
    QWidget host;
    host.resize(770, kViewHeight);
    const int rows = static_cast<int>(state.range(0));
    BenchListOwner owner(rows);
    UIWidgets::PATable table(&host, 2, rows, &owner);
    table.setGeometry(0, 0, 770, kViewHeight);
    host.show();
    QImage image(770, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    table.setOffsetValue(rows * kPitch - kViewHeight);
    if (table.cellCount() != rows || table.offsetValue() != rows * kPitch - kViewHeight) {
        state.SkipWithError("the framework table does not hold every row");
        return;
    }
    table.setOffsetValue(0);
    const double floorNs = benchPlainScrollFloorNs(owner);
    int steps = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        steps = benchScrollThrough(table, rows, image, false);
    }
    benchReportNs(state, t0, floorNs);
    state.counters["steps"] = steps;
    state.counters["live_cells"] = table.cellCount();
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_PlainTableScroll)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void benchCompCurve(ZORVAN::Widget_CompCurve& curve)
{
    ZvListsTest::Value v;
    v.value = HVariant(std::int32_t(-2000));
    (void)curve.modelValueChangedEvent(ZORVAN::Widget_CompCurve::kSlotThreshold, v);
    v.value = HVariant(std::int32_t(40));
    (void)curve.modelValueChangedEvent(ZORVAN::Widget_CompCurve::kSlotRatio, v);
    v.value = HVariant(std::int32_t(1));
    (void)curve.modelValueChangedEvent(ZORVAN::Widget_CompCurve::kSlotOn, v);
    (void)curve.setLevel(-20);
}

// A threshold change: store, recompute the 181 samples and the polygon.
void BM_CompCurveParameterChange(benchmark::State& state)
{
    (void)GuiTest::app();
    ZORVAN::registerConsoleGUI();
    ZORVAN::Widget_CompCurve curve(nullptr, 1, ZORVAN::Widget_CompCurve::kCompressor, 0, 0, 180, 180);
    benchCompCurve(curve);
    ZvListsTest::Value v;
    v.value = HVariant(std::int32_t(-2000));
    (void)curve.modelValueChangedEvent(ZORVAN::Widget_CompCurve::kSlotThreshold, v);
    if (curve.threshold() != -20 || curve.polygon().size() < 100 || curve.outputAt(0.0) != -15.0) {
        state.SkipWithError("the threshold change did not reach the curve");
        return;
    }
    // Floor: the 181 samples of the same static curve (threshold and ratio
    // plainly applied) and their polygon.
    QPolygonF plain(181);
    std::int32_t plainT = 0;
    const double floorNs = benchFloorNs(
        [&] {
            const double threshold = -(plainT % 6000) / 100.0;
            plainT += 10;
            for (int i = 0; i <= 180; ++i) {
                const double in = -80.0 + i * 80.0 / 180.0;
                const double out = in > threshold ? threshold + (in - threshold) / 4.0 : in;
                plain[i] = QPointF(i, 180.0 - (out + 80.0) * 180.0 / 80.0);
            }
            benchmark::DoNotOptimize(plain.constData());
        },
        2000);
    std::int32_t t = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        v.value = HVariant(std::int32_t(-(t % 6000)));
        t += 10;
        (void)curve.modelValueChangedEvent(ZORVAN::Widget_CompCurve::kSlotThreshold, v);
        benchmark::DoNotOptimize(curve.polygon().constData());
    }
    benchReportNs(state, t0, floorNs);
}
BENCHMARK(BM_CompCurveParameterChange);

// One full repaint of a 180-pixel module-panel curve: background, curve
// line, level dot and the fill below the dot.
void BM_CompCurveRepaint(benchmark::State& state)
{
    (void)GuiTest::app();
    ZORVAN::registerConsoleGUI();
    ZORVAN::Widget_CompCurve curve(nullptr, 1, ZORVAN::Widget_CompCurve::kCompressor, 0, 0, 180, 180);
    benchCompCurve(curve);
    curve.resize(180, 180);
    QImage image(180, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    curve.render(&image);
    if (image.pixelColor(179, 0) == QColor(Qt::black) && image.pixelColor(90, 90) == QColor(Qt::black)) {
        state.SkipWithError("the curve painted nothing");
        return;
    }
    // Floor: a plain QPainter fill of the same 180 x 180 area, the curve's
    // own polygon drawn as a line and a dot, into an image of the same size.
    QImage plain(180, 180, QImage::Format_ARGB32_Premultiplied);
    const QPolygonF line = curve.polygon();
    const double floorNs = benchFloorNs(
        [&] {
            QPainter p(&plain);
            p.fillRect(plain.rect(), QColor(0x18, 0x1c, 0x22));
            p.setPen(Qt::white);
            p.drawPolyline(line);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(90, 90), 4, 4);
            benchmark::DoNotOptimize(plain.constBits());
        },
        200);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        curve.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    benchReportNs(state, t0, floorNs);
}
BENCHMARK(BM_CompCurveRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
