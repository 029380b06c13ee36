// The screenshot scene "zorvan-lists" (scripts/scenes/zorvan-lists.sh): a
// recycling list of the 200 scenes A00 to B99 scrolled by half a row with
// scene A07 selected; the compressor, expander, gate (module look, with its
// level dot) and ducker curves; and
// a drum picker of months resting on June; saved as a PNG.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "lists_test_value.h"

#include "Widget_CompCurve.h"
#include "Widget_GateCurve.h"
#include "Widget_Picker.h"
#include "ZorvanTable.h"

#include "ZorvanItemCache.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QCoreApplication>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace ZORVAN;

// Cell height, cell extent, step size and scroll offset are all taken from this one value. They
// have to agree, or rows would overlap or leave gaps.
constexpr int kScnPitch = 46;

// Hands a curve widget one parameter value directly, as if its model had changed, so the curves
// need no console memory. The wrapper lives only for the duration of the call.
void scnFeed(UIWidgets::PAWidget* w, std::uint32_t slot, const HVariant& v)
{
    ZvListsTest::Value data(v);
    (void)w->modelValueChangedEvent(slot, data);
}

// A scene list cell: number and title.
class ScnCell : public ZorvanTableCell {
public:
    using ZorvanTableCell::ZorvanTableCell;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter p(this);
        // Selection wins over the striping; otherwise odd rows get the darker shade. The fill
        // stops one pixel short of the bottom, where the next line draws the separator.
        p.fillRect(rect().adjusted(0, 0, 0, -1), QColor(isSelected() ? "#2d5a8a" : (row() % 2 ? "#20262f" : "#252c36")));
        p.fillRect(QRect(0, height() - 1, width(), 1), QColor("#12161b"));
        // A cell with no item keeps its background and separator but shows no text.
        if (item() == nullptr)
            return;
        // The text can be null and is then drawn as empty. The title beside it counts from 1, so
        // row 7 reads "A07" and "Scene title 8".
        const char* number = item()->displayValue().toString();
        (void)UIWidgets::drawText(p, QRect(12, 0, 60, height()), QString::fromUtf8(number != nullptr ? number : ""), 12,
                                  QColor("#ffffff"), Qt::AlignLeft | Qt::AlignVCenter);
        (void)UIWidgets::drawText(p, QRect(70, 0, width() - 80, height()),
                                  QStringLiteral("Scene title %1").arg(row() + 1), 11, QColor("#aab4c0"),
                                  Qt::AlignLeft | Qt::AlignVCenter);
    }
};

class ScnSceneList : public UIWidgets::PATable::ICallBack {
public:
    ScnSceneList()
    {
        // The letter changes after 100 rows and the number is padded to two digits: row 7 becomes
        // A07 and row 107 becomes B07.
        for (int i = 0; i < 200; ++i) {
            ItemCache row;
            const QByteArray name = QByteArray(i < 100 ? "A" : "B") + QByteArray::number(i % 100).rightJustified(2, '0');
            row.setDisplayValue(HVariant(name.constData(), 8));
            rows.push_back(row);
        }
    }
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override
    {
        // This check also covers the updateCell call below, which uses the index without testing
        // it.
        if (index < 0 || index >= static_cast<int>(rows.size()))
            return nullptr;
        // A new cell is filled through updateCell, the same method that refills a cell for another
        // row, so both paths give the same look.
        auto* c = new ScnCell(parent);
        c->resize(240, kScnPitch);
        (void)updateCell(table, index, c);
        return c;
    }
    HResult updateCell(UIWidgets::PATable* /*table*/, int index, UIWidgets::PATableCell* cell) override
    {
        // The cast relies on the table handing back only cells that createCell made. Row, item and
        // selection are all set again, so nothing from an earlier row remains in a reused cell.
        auto* c = static_cast<ZorvanTableCell*>(cell);
        (void)c->setRow(index);
        (void)c->setItem(&rows[static_cast<std::size_t>(index)]);
        (void)c->setSelected(rows[static_cast<std::size_t>(index)].isSelected);
        return 0;
    }
    int cellExtent(UIWidgets::PATable* /*table*/, int /*index*/) override { return kScnPitch; }
    HResult setRowSelected(UIWidgets::PATable* /*table*/, int row, bool selected) override
    {
        // A row outside the list is ignored and still reported as 0.
        if (row >= 0 && row < static_cast<int>(rows.size()))
            rows[static_cast<std::size_t>(row)].isSelected = selected;
        return 0;
    }
    bool isRowSelected(UIWidgets::PATable* /*table*/, int row) override
    {
        return row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(row)].isSelected;
    }
    // The constructor fills this once. Cells are given the addresses of its elements, so adding
    // rows after cells exist could move the storage from under them.
    std::vector<ItemCache> rows;
};

// The background is the page colour, so the label blends in. Callers may ignore the returned
// pointer, because the label is created as a child of the parent.
UIWidgets::PALabel* scnCaption(QWidget* parent, const QRect& r, const QString& text, int font = 4)
{
    auto* l = new UIWidgets::PALabel(parent);
    l->setGeometry(r);
    (void)l->setText(text);
    (void)l->setFontId(font);
    (void)l->setTextColor(QColor(QStringLiteral("#c8ced6")));
    (void)l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    (void)l->setBackground(HVariant(std::int32_t(0)), 1, "#15191f");
    return l;
}

}  // namespace

int ZgScenes::drawLists(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-lists")) {
        return failed;
    }
    // The root owns the widgets created below it, which is why they are made with plain new and
    // not deleted one by one.
    auto root = std::make_unique<UIWidgets::PABase>();
    root->setGeometry(0, 0, 800, 480);
    (void)root->setBackground(HVariant(std::int32_t(0)), 1, "#15191f");

    // The scene list, scrolled by half a row: A00 half out at the top.
    scnCaption(root.get(), QRect(10, 6, 240, 24), QStringLiteral("Scenes, half a row down"));
    auto* listFrame = new UIWidgets::PABase(root.get());
    listFrame->setGeometry(10, 34, 240, 414);
    // The table keeps calling back into this object, so it must live longer than the table.
    ScnSceneList scenes;
    // The 200 has to match the number of rows that ScnSceneList builds.
    auto* table = new ZorvanTable(listFrame, 2, 200, &scenes);
    table->setGeometry(0, 0, 240, 414);
    (void)table->setStepSize(kScnPitch);
    (void)table->createCells();
    (void)table->setSelected(7, false);
    // 46 / 2 = 23 pixels. The 414 pixel frame holds exactly nine rows, so the shift shows the
    // lower half of A00, all of A01 to A08 and the upper half of A09.
    table->setOffsetValue(kScnPitch / 2);

    // The curves: 144 pixels square on the page look, the gate 180 pixels
    // on the module-panel look with its level dot.
    struct CurveSpot {
        int x, y, size;
        const char* caption;
    };
    // Entries are matched by position with the curves array below, so both must keep the order
    // compressor, expander, gate, ducker.
    const CurveSpot spots[] = {{270, 34, 144, "Compressor -20 dB 4:1"}, {460, 34, 144, "Expander -40 dB 2:1"},
                               {270, 214, 180, "Gate -40 dB range -20"}, {460, 214, 144, "Ducker -30 / -15"}};
    auto* comp = new Widget_CompCurve(root.get(), 0, Widget_CompCurve::kCompressor, 0, 0, 144, 144);
    // Levels are fed in hundredths of a dB and ratios in tenths: -2000 is the -20 dB of the
    // caption, and 40 is its 4:1.
    scnFeed(comp, Widget_CompCurve::kSlotThreshold, HVariant(std::int32_t(-2000)));
    scnFeed(comp, Widget_CompCurve::kSlotRatio, HVariant(std::int32_t(40)));
    scnFeed(comp, Widget_CompCurve::kSlotKnee, HVariant("SOFT-5", 8));
    scnFeed(comp, Widget_CompCurve::kSlotGain, HVariant(std::int32_t(400)));
    scnFeed(comp, Widget_CompCurve::kSlotOn, HVariant(std::int32_t(1)));
    auto* exp = new Widget_CompCurve(root.get(), 0, Widget_CompCurve::kExpander, 0, 0, 144, 144);
    scnFeed(exp, Widget_CompCurve::kSlotThreshold, HVariant(std::int32_t(-4000)));
    scnFeed(exp, Widget_CompCurve::kSlotRatio, HVariant(std::int32_t(20)));
    scnFeed(exp, Widget_CompCurve::kSlotKnee, HVariant("HARD", 8));
    // The expander is the one curve fed as off, so the picture shows both states.
    scnFeed(exp, Widget_CompCurve::kSlotOn, HVariant(std::int32_t(0)));
    auto* gate = new Widget_GateCurve(root.get(), 1, Widget_GateCurve::kGate, 0, 0, 180, 180);
    scnFeed(gate, Widget_GateCurve::kSlotThreshold, HVariant(std::int32_t(-4000)));
    // The range uses the same hundredths as the threshold, so -2000 is the -20 in the caption.
    scnFeed(gate, Widget_GateCurve::kSlotRange, HVariant(std::int32_t(-2000)));
    scnFeed(gate, Widget_GateCurve::kSlotOn, HVariant(std::int32_t(1)));
    auto* ducker = new Widget_GateCurve(root.get(), 0, Widget_GateCurve::kDucker, 0, 0, 144, 144);
    scnFeed(ducker, Widget_GateCurve::kSlotThreshold, HVariant(std::int32_t(-3000)));
    scnFeed(ducker, Widget_GateCurve::kSlotRange, HVariant(std::int32_t(-1500)));
    scnFeed(ducker, Widget_GateCurve::kSlotOn, HVariant(std::int32_t(1)));
    (void)gate->setLevel(-50);
    UIWidgets::PAWidget* curves[] = {comp, exp, gate, ducker};
    for (int i = 0; i < 4; ++i) {
        scnCaption(root.get(), QRect(spots[i].x, spots[i].y, 180, 22), QLatin1String(spots[i].caption), 2);
        // The curves were created at 0, 0 and get their real place here. The 26 pixels clear the
        // 22 pixel caption with 4 to spare; the gate runs from y 240 to 420 and stays above the
        // bottom line at 452.
        curves[i]->setGeometry(spots[i].x, spots[i].y + 26, spots[i].size, spots[i].size);
    }

    // A picker of months resting on June.
    scnCaption(root.get(), QRect(625, 6, 165, 24), QStringLiteral("Picker"));
    auto* picker = new Widget_Picker(root.get());
    // The list is zero-based, so the 5 passed to setup means June.
    const QStringList months = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                                QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                                QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                                QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    (void)picker->setup(QRect(625, 60, 165, 200), QSize(165, 40), months, 5);

    scnCaption(root.get(), QRect(10, 452, 780, 24),
               QStringLiteral("Scene A07 selected; compressor, gate and ducker on, expander off; the gate's level dot at -32 dB"));

    root->show();
    // Handling one event can queue others, such as layout or repaint requests, so several passes
    // are made before the grab.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    const QPixmap shot = root->grab();
    // No format is named, so Qt picks it from the suffix of the path.
    const bool saved = shot.save(QString::fromLocal8Bit(argv[argc - 1]));
    // scenes is declared after root and would be destroyed first at the end of the function.
    // Deleting the widgets here makes sure the table is gone while its callback object still
    // exists.
    root.reset();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
