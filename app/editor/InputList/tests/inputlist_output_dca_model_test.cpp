// The output and DCA tables on the QZ6 memory: OMNI OUT patch cells with
// their consent question, the monitor rows, the SLOT column, the header, and
// the cells refreshed by changes made behind their back.

#include "inputlist_test_support.h"

#include "InputList/ZorvanEditorInputListChIdIndicator.h"
#include "InputList/ZorvanEditorInputListDCAModel.h"
#include "InputList/ZorvanEditorInputListInputModel.h"
#include "InputList/ZorvanEditorInputListOutputModel.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using InputListTest::cell;
using InputListTest::Editor;
using InputListTest::kMixing;
using InputListTest::kProcessing;
using InputListTest::rowOf;
using ZORVAN::ZorvanChInfo;
using OutputModel = ZORVAN::ZorvanEditorInputListOutputModel;
using DCAModel = ZORVAN::ZorvanEditorInputListDCAModel;

using InputListTest::kOff;
using InputListTest::kOn;

// The sixteen OMNI OUT columns start here, so port n (from 1) sits in column kOmni + n - 1, and
// the port 7 of the patch test is kOmni + 6.
constexpr int kOmni = OutputModel::kFirstOmniOutColumn;

// The packed form of a channel as the patch source holds it. The index counts from 0, so
// code(kMix, 3) stands for the fourth mix.
std::uint32_t code(std::int32_t kind, std::int32_t index) { return ZorvanChInfo(kind, index).encode(); }

// The number-style text of a channel. The consent question and the DCA table's CH cell are both
// compared with it, so a change of style shows up in both.
QString numberText(std::int32_t kind, std::int32_t index)
{
    return QString::fromStdString(ZorvanChInfo(kind, index).getText(ZorvanChInfo::kStyleNumber));
}

// Each case puts a known source on port 7, writes one cell of the table, then checks three things
// together: what setData returned, which question was asked, and which source the memory ends up
// with.
TEST(InputListOutputModel, OmniOutPatchCells)
{
    // The editor is built before the model and so outlives it, since locals are destroyed in
    // reverse order. The other tests keep the same order.
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    OutputModel model;
    // Takes the place of the user: it records the text of each question put by the model and
    // replies with whatever answer holds.
    InputListTest::Consent consent(model);
    const int mix4 = rowOf(model, ZorvanChInfo::kMix, 3);
    const int matrix2 = rowOf(model, ZorvanChInfo::kMatrix, 1);
    ASSERT_GE(mix4, 0);
    ASSERT_GE(matrix2, 0);
    const std::uint32_t mix4Code = code(ZorvanChInfo::kMix, 3);
    const std::uint32_t matrix2Code = code(ZorvanChInfo::kMatrix, 1);
    // One write to port 7's column, with the state before it and the state expected after it.
    struct Case {
        const char* what;
        std::uint32_t before;  // port 7's source
        int row;
        // A Qt check state: 0 unchecked, 1 partially checked, 2 checked.
        int value;
        bool answer;
        bool result;
        QString question;  // empty: none asked
        std::uint32_t after;
    };
    // The question names the port counted from 1, then the present source, then the new one:
    // matrix index 1 is being replaced by mix index 3.
    const QString matrixToMix = QStringLiteral("Change Output Patch ?\n[OMNI OUT 7] ") + numberText(ZorvanChInfo::kMatrix, 1) +
                                QStringLiteral(" -> ") + numberText(ZorvanChInfo::kMix, 3);
    // A question is expected just where a check would take the port from a different channel.
    // Refusing it makes setData return false and leaves the matrix code in place. Unchecking
    // clears the source to 0 if the row owns the port; otherwise the write returns true and
    // changes nothing, and so does the value 1.
    const Case cases[] = {
        {"fed by another channel", matrix2Code, mix4, 2, true, true, matrixToMix, mix4Code},
        {"refused", matrix2Code, mix4, 2, false, false, matrixToMix, matrix2Code},
        {"no source", 0x40000000u, mix4, 2, true, true, QString(), mix4Code},
        {"source 0", 0, mix4, 2, true, true, QString(), mix4Code},
        {"its own source again", mix4Code, mix4, 2, true, true, QString(), mix4Code},
        {"its own source unchecked", mix4Code, mix4, 0, true, true, QString(), 0},
        // Another row's unchecked cell: the port keeps its source.
        {"an unchecked cell unchecked", matrix2Code, mix4, 0, true, true, QString(), matrix2Code},
        {"an unchecked cell set to 1", matrix2Code, mix4, 1, true, true, QString(), matrix2Code},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing the source anew for each case keeps the result of one from leaking into the
        // next. The second index is the port counted from 0, so {0, 6} is port 7.
        ASSERT_EQ(editor.setNumber(kProcessing, "BuiltIn/OutputPort/Patch/Source", c.before, {0, 6}), 0u);
        // The questions pile up in the one consent object, so they are emptied before each write.
        consent.questions.clear();
        consent.answer = c.answer;
        // No role is passed, so the check value arrives under setData's default, Qt::EditRole.
        EXPECT_EQ(model.setData(model.index(c.row, kOmni + 6), c.value), c.result);
        // Comparing whole lists also catches a question asked twice, or one asked where none is
        // due.
        EXPECT_EQ(consent.questions, c.question.isEmpty() ? QStringList() : QStringList{c.question});
        EXPECT_EQ(editor.number(kProcessing, "BuiltIn/OutputPort/Patch/Source", {0, 6}), c.after);
    }
    // The column is a radio button across the rows.
    ASSERT_EQ(editor.setNumber(kProcessing, "BuiltIn/OutputPort/Patch/Source", matrix2Code, {0, 6}), 0u);
    // The display value and the Qt::UserRole check state have to agree in every row: on and 2 for
    // the matrix that feeds port 7, off and 0 elsewhere.
    for (int r = 0; r < model.rowCount(); ++r) {
        EXPECT_EQ(cell(model, r, kOmni + 6), r == matrix2 ? kOn : kOff) << r;
        EXPECT_EQ(cell(model, r, kOmni + 6, Qt::UserRole), r == matrix2 ? 2 : 0) << r;
    }
    EXPECT_EQ(cell(model, matrix2, kOmni + 6, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#3b99fc")));
    // A source outside the table or a code that is no channel: no row checked.
    for (const std::uint32_t source : {code(ZorvanChInfo::kInput, 3), 0x3FFFFFFFu, 0xFFFFFFFFu}) {
        // Input index 3 is a real channel but has no row among the outputs, so its code must match
        // no row, just like the two codes that are no channel.
        ASSERT_EQ(editor.setNumber(kProcessing, "BuiltIn/OutputPort/Patch/Source", source, {0, 6}), 0u);
        for (int r = 0; r < model.rowCount(); ++r) {
            EXPECT_EQ(cell(model, r, kOmni + 6), kOff) << source << " " << r;
        }
    }
    // Ports run from 0 to 15, so 16 is the first one out of range; the next call tries a row below
    // 0. Both are turned down with 0x80000000.
    EXPECT_EQ(model.setOmniPatch(0, 16, 2), 0x80000000u);
    EXPECT_EQ(model.setOmniPatch(-1, 0, 2), 0x80000000u);
    // Default leaves OMNI OUT cells alone.
    EXPECT_EQ(model.resetCellToDefault(model.index(matrix2, kOmni + 6)), 0u);
}

TEST(InputListOutputModel, RowsMonitorsAndSlotColumn)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    OutputModel model;
    // The row order of the table, kind by kind. With the counts below it gives mixes in rows 0-7,
    // stereo mixes 8-19, matrices 20-23, stereo 24-25, mono 26 and monitors 27-28.
    const std::int32_t kinds[] = {ZorvanChInfo::kMix, ZorvanChInfo::kStMix, ZorvanChInfo::kMatrix,
                                  ZorvanChInfo::kStereo, ZorvanChInfo::kMono, ZorvanChInfo::kMonitor};
    const int counts[] = {8, 12, 4, 2, 1, 2};
    // r runs on through both loops, while i starts again at 0 for each kind.
    int r = 0;
    for (int k = 0; k < 6; ++k) {
        for (int i = 0; i < counts[k]; ++i, ++r) {
            EXPECT_EQ(model.channelOf(model.index(r, 0)).getKind(), kinds[k]) << r;
            EXPECT_EQ(model.channelOf(model.index(r, 0)).getIndex(), i) << r;
        }
    }
    // The 27 rows ahead of the monitors show slots 33 to 59. The monitors do not carry on from
    // there: they show 61 and 62, leaving out 60.
    for (int row = 0; row < 27; ++row) {
        EXPECT_EQ(cell(model, row, OutputModel::kSlotColumn), QString::number(row + 33)) << row;
    }
    const int monitor = rowOf(model, ZorvanChInfo::kMonitor, 0);
    EXPECT_EQ(cell(model, monitor, OutputModel::kSlotColumn), 61);
    EXPECT_EQ(cell(model, monitor + 1, OutputModel::kSlotColumn), 62);
    // Empty flags mean the SLOT cell can be neither selected, edited nor checked.
    EXPECT_EQ(model.flags(model.index(0, OutputModel::kSlotColumn)), Qt::ItemFlags());
    // Monitors: no name, icon or colour; their OMNI OUT cells stay checkable.
    for (int c = 1; c <= 11; ++c) {
        // Columns 1 to 11 are the icon, the name, the eight colours and OFF. The monitor's cells
        // there are dashes without edit or check data, yet they can still be selected.
        SCOPED_TRACE(c);
        EXPECT_EQ(cell(model, monitor, c), QStringLiteral("-"));
        EXPECT_EQ(cell(model, monitor, c, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#e0e0e0")));
        EXPECT_FALSE(cell(model, monitor, c, Qt::EditRole).isValid());
        EXPECT_FALSE(cell(model, monitor, c, Qt::UserRole).isValid());
        EXPECT_EQ(model.flags(model.index(monitor, c)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    EXPECT_EQ(model.flags(model.index(monitor, kOmni)),
              Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    // True from setData does not prove that something was stored: setName on the same row reports
    // 0x80000000.
    EXPECT_TRUE(model.setData(model.index(monitor, 2), QStringLiteral("Mon")));
    EXPECT_EQ(model.setName(monitor, QStringLiteral("Mon")), 0x80000000u);
    // Column kOmni is port 1, hence the indices {0, 0} in the memory.
    EXPECT_TRUE(model.setData(model.index(monitor, kOmni), 2));
    EXPECT_EQ(editor.number(kProcessing, "BuiltIn/OutputPort/Patch/Source", {0, 0}),
              code(ZorvanChInfo::kMonitor, 0));
    EXPECT_EQ(cell(model, monitor, kOmni), kOn);
    // Names, icons and colours of the output channels.
    EXPECT_TRUE(model.setData(model.index(2, 2), QStringLiteral("Wedge 3")));
    EXPECT_EQ(editor.text(kMixing, "Mix/Label/Name", {2}), "Wedge 3");
    // Row 26 is the mono channel. The icon name given to the table and the one in the memory
    // differ in case, so the model has to map one to the other.
    EXPECT_TRUE(model.setData(model.index(26, 1), QStringLiteral("Subwoofer")));
    EXPECT_EQ(editor.text(kMixing, "Mono/Label/Icon", {0}), "SubWoofer");
    // A colour is chosen by checking its column: column 4 stores Pink for row 24, the first stereo
    // channel.
    EXPECT_TRUE(model.setData(model.index(24, 4), 2));
    EXPECT_EQ(editor.text(kMixing, "Stereo/Label/Color", {0}), "Pink");
}

// Each case writes to the memory directly, not through the model, and checks exactly which cells
// the model then reports as changed, and in which order.
TEST(InputListOutputModel, ChangesRefreshTheirCells)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    OutputModel model;
    const int last = model.rowCount() - 1;
    const int st = rowOf(model, ZorvanChInfo::kStereo, 1);
    const int matrix = rowOf(model, ZorvanChInfo::kMatrix, 3);
    struct Case {
        const char* what;
        const char* path;
        std::initializer_list<std::uint32_t> indices;
        const char* text;
        // Used when text is null; the text cases leave it at 0.
        std::uint32_t value;
        QStringList ranges;
    };
    // Spells a changed block as "row,column-row,column", first corner then last, the form in which
    // the recorder lists it.
    const auto range = [](int r1, int c1, int r2, int c2) { return QStringLiteral("%1,%2-%3,%4").arg(r1).arg(c1).arg(r2).arg(c2); };
    // A name or an icon touches its own cell. A colour touches columns 3 to 11 and also the CH
    // cell, which carries the colour strip. A new source for one port refreshes the OMNI OUT
    // columns 12 to 27 in all rows. Row 19 is stereo mix index 11: eight mixes come first, and 8 +
    // 11 = 19.
    const Case cases[] = {
        {"stereo name", "Stereo/Label/Name", {1}, "Main R", 0, {range(st, 2, st, 2)}},
        {"matrix colour", "Matrix/Label/Color", {3}, "Blue", 0, {range(matrix, 3, matrix, 11), range(matrix, 0, matrix, 0)}},
        {"stereo mix icon", "StMix/Label/Icon", {11}, "Wedge", 0, {range(19, 1, 19, 1)}},
        {"a port's source", "BuiltIn/OutputPort/Patch/Source", {0, 15}, nullptr, code(ZorvanChInfo::kMix, 0), {range(0, 12, last, 27)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each case, set up before the write, so that it holds the changes of
        // this case alone.
        InputListTest::ChangeRecorder changes(model);
        const HResult w = c.text != nullptr ? editor.setText(kMixing, c.path, c.text, c.indices)
                                            : editor.setNumber(kProcessing, c.path, c.value, c.indices);
        ASSERT_EQ(w, 0u);
        (void)editor.deliver();
        EXPECT_EQ(changes.ranges, c.ranges);
    }
}

TEST(InputListDCAModel, CellsWritesAndChanges)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    DCAModel model;
    ASSERT_EQ(model.rowCount(), 8);
    EXPECT_EQ(cell(model, 2, 0), numberText(ZorvanChInfo::kDCA, 2));
    InputListTest::ChangeRecorder changes(model);
    // The memory keeps eight characters of a name, so "Backing Vocals" is cut to "Backing ", with
    // the space as the eighth.
    EXPECT_TRUE(model.setData(model.index(2, 2), QStringLiteral("Backing Vocals")));
    EXPECT_EQ(editor.text(kMixing, "DCA/Label/Name", {2}), "Backing ");
    // Not before the change report comes back.
    EXPECT_TRUE(changes.ranges.isEmpty());
    editor.deliver();
    EXPECT_EQ(changes.ranges, QStringList{QStringLiteral("2,2-2,2")});
    EXPECT_EQ(cell(model, 2, 2), QStringLiteral("Backing "));
    changes.ranges.clear();
    EXPECT_TRUE(model.setData(model.index(2, 3), 2));
    EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("DrumKit")));
    editor.deliver();
    // The ranges follow the order of the writes: the colour gives the swatch columns and then the
    // CH cell, and the icon gives its own cell.
    EXPECT_EQ(changes.ranges,
              (QStringList{QStringLiteral("2,3-2,11"), QStringLiteral("2,0-2,0"), QStringLiteral("2,1-2,1")}));
    EXPECT_EQ(editor.text(kMixing, "DCA/Label/Color", {2}), "Purple");
    EXPECT_EQ(editor.text(kMixing, "DCA/Label/Icon", {2}), "Drumkit");
    EXPECT_EQ(cell(model, 2, 0, Qt::UserRole), QStringLiteral("#63188c"));
    // An icon name the model does not know leaves the stored icon as it was, though setData still
    // returns true.
    EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("Rocket")));
    EXPECT_EQ(editor.text(kMixing, "DCA/Label/Icon", {2}), "Drumkit");
    // Both indexes lie just past the end: the table has columns 0 to 11 and rows 0 to 7.
    EXPECT_FALSE(model.setData(model.index(2, 12), 2));
    EXPECT_FALSE(model.setData(model.index(8, 2), QStringLiteral("x")));
    // Defaults: the console's initial values ("DCA 3" for the third DCA's
    // name).
    EXPECT_EQ(model.resetCellToDefault(model.index(2, 2)), 0u);
    // The colour was set through column 3 and is reset through column 5: the colour columns of a
    // row share one value, so the reset works from a different one of them.
    EXPECT_EQ(model.resetCellToDefault(model.index(2, 5)), 0u);
    EXPECT_EQ(editor.text(kMixing, "DCA/Label/Name", {2}), "DCA 3");
    EXPECT_EQ(editor.text(kMixing, "DCA/Label/Color", {2}), "");
    // A reset of the CH cell returns 0, while an invalid index is refused with 0x80000000.
    EXPECT_EQ(model.resetCellToDefault(model.index(2, 0)), 0u);
    EXPECT_EQ(model.resetCellToDefault(QModelIndex()), 0x80000000u);
}

TEST(InputListTables, HeaderTexts)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    ZORVAN::ZorvanEditorInputListInputModel input;
    OutputModel output;
    DCAModel dca;
    // Joins the header texts with bars, so one comparison checks the text, the order and the
    // number of columns. The empty stretch after Name is the eight colour columns, 3 to 10, which
    // have no text.
    const auto headers = [](const QAbstractItemModel& m) {
        QStringList out;
        for (int c = 0; c < m.columnCount(); ++c) {
            out << m.headerData(c, Qt::Horizontal).toString();
        }
        return out.join(QLatin1Char('|'));
    };
    EXPECT_EQ(headers(input), QStringLiteral("CH|Icon|Name|||||||||OFF|INPUT|USB|SLOT|+48V|HPF|1|2|3|4|5|6|7|8"));
    EXPECT_EQ(headers(output),
              QStringLiteral("CH|Icon|Name|||||||||OFF|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|SLOT"));
    EXPECT_EQ(headers(dca), QStringLiteral("CH|Icon|Name|||||||||OFF"));
    EXPECT_EQ(input.headerData(9, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
              QColor(QStringLiteral("#009aff")));
    EXPECT_EQ(input.headerData(11, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(QStringLiteral("lightgray")));
    // Sums of Qt alignment flags: 196 is 128 + 64 + 4, vertical centre, bottom and horizontal
    // centre; 68 is 64 + 4, the same without the vertical centre.
    EXPECT_EQ(input.headerData(12, Qt::Horizontal, Qt::TextAlignmentRole), 196);
    EXPECT_EQ(input.headerData(3, Qt::Horizontal, Qt::TextAlignmentRole), 68);
    EXPECT_FALSE(input.headerData(-1, Qt::Horizontal).isValid());
    // The input table has 25 columns, 0 to 24, so 25 is the first section without a header.
    EXPECT_FALSE(input.headerData(25, Qt::Horizontal).isValid());
    EXPECT_FALSE(input.headerData(0, Qt::Vertical).isValid());
    // The CH header takes its width from the size hint for kind 1 but must be taller than that
    // hint.
    EXPECT_EQ(input.headerData(0, Qt::Horizontal, Qt::SizeHintRole).toSize().width(),
              ZORVAN::ZorvanEditorInputListModel::sizeHintForKind(1).width());
    EXPECT_GT(input.headerData(0, Qt::Horizontal, Qt::SizeHintRole).toSize().height(),
              ZORVAN::ZorvanEditorInputListModel::sizeHintForKind(1).height());
}

// The CH cell's delegate paints the colour strip and, on a selected row,
// the highlight.
TEST(InputListTables, ChannelIndicatorPaintsTheColourStrip)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    DCAModel model;
    ASSERT_EQ(editor.setText(kMixing, "DCA/Label/Color", "SkyBlue", {1}), 0u);
    QTableView view;
    // The view is passed as the parent because the delegate paints nothing without a parent
    // widget, as the end of this test checks.
    ZORVAN::ZorvanEditorInputListChIdIndicator delegate(&view);
    QImage image(120, 30, QImage::Format_ARGB32);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 30);
    option.state = QStyle::State_Enabled;
    // Paints row 1, the DCA coloured above, on a freshly whitened image, so no pixel of an earlier
    // pass can satisfy a check.
    const auto paint = [&](const QStyleOptionViewItem& o) {
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, o, model.index(1, 0));
    };
    paint(option);
    // x = 4 lies in the strip and x = 12 to the right of it, which stays white while the row is
    // not selected.
    EXPECT_EQ(image.pixelColor(4, 15), QColor(QStringLiteral("#009aff")));
    EXPECT_EQ(image.pixelColor(12, 15), QColor(Qt::white));
    option.state |= QStyle::State_Selected;
    paint(option);
    EXPECT_EQ(image.pixelColor(4, 15), QColor(QStringLiteral("#009aff")));
    // Selection fills the cell beside the strip with the view's own highlight colour; the strip
    // keeps the channel's colour.
    EXPECT_EQ(image.pixelColor(12, 2), view.palette().color(QPalette::Current, QPalette::Highlight));
    // Without a parent widget nothing is painted.
    ZORVAN::ZorvanEditorInputListChIdIndicator orphan;
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        orphan.paint(&painter, option, model.index(1, 0));
    }
    EXPECT_EQ(image.pixelColor(4, 15), QColor(Qt::white));
    // A null painter has to be tolerated as well.
    orphan.paint(nullptr, option, model.index(1, 0));
}

// A name typed into a bare table view's NAME cell reaches the memory; the
// cell shows it once the change report comes back.
TEST(InputListTables, NameTypedIntoABareTableView)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    DCAModel model;
    QTableView view;
    view.setModel(&model);
    // The view does not take ownership of a delegate set on a column, so the parent passed here is
    // what deletes it.
    view.setItemDelegateForColumn(0, new ZORVAN::ZorvanEditorInputListChIdIndicator(&view));
    view.resize(800, 400);
    view.show();
    // The cell positions and mouse events below need a window that is laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QModelIndex name = model.index(4, 2);
    const QPoint at = view.visualRect(name).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // An item view creates its cell editor as a child of the viewport, so the double click is
    // expected to have left a line edit there.
    auto* line = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // Selecting the old text makes the typed name replace it instead of being added to it.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Brass & Horns"));
    // The delegate commits the editor's text on its next turn of the loop.
    QPointer<QLineEdit> closing(line);
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 10000));
    EXPECT_EQ(editor.text(kMixing, "DCA/Label/Name", {4}), "Brass & ");
    // Set up after the commit, so the single range it records comes from the delivered change
    // report and not from the typing.
    InputListTest::ChangeRecorder changes(model);
    editor.deliver();
    EXPECT_EQ(changes.ranges, QStringList{QStringLiteral("4,2-4,2")});
    EXPECT_EQ(cell(model, 4, 2), QStringLiteral("Brass & "));
    // The CH column is neither editable nor checkable.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(model.index(4, 0)).center());
    // The first editor is already gone, so a count of 0 shows that this double click opened none.
    EXPECT_EQ(view.viewport()->findChildren<QLineEdit*>().size(), 0);
}

}  // namespace
