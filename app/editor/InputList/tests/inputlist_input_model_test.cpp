// The input channel table on the memory of the console models: its shape,
// port texts, cells, writes read back through the memory, the consent
// question of a source change, the cells refreshed by a change made behind
// its back (one real delivery pass), and its life across a stop and start
// of the facade.

#include "inputlist_test_support.h"

#include "InputList/ZorvanEditorInputListDCAModel.h"
#include "InputList/ZorvanEditorInputListInputModel.h"
#include "InputList/ZorvanEditorInputListOutputModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

using InputListTest::cell;
using InputListTest::Editor;
using InputListTest::kMixing;
using InputListTest::kProcessing;
using InputListTest::kSetup;
using InputListTest::kStatus;
using InputListTest::rowOf;
using ZORVAN::ZorvanChInfo;
using Model = ZORVAN::ZorvanEditorInputListModel;
using InputModel = ZORVAN::ZorvanEditorInputListInputModel;

using InputListTest::kOff;
using InputListTest::kOn;

// Column 15. The input table's 25 columns are: 0 channel, 1 icon, 2 name, 3 to 11 colours, 12 to
// 14 the sources INPUT, USB and SLOT, 15 phantom power, 16 HPF, 17 to 24 the DCA groups.
constexpr int kPhantom = InputModel::kPhantomColumn;

// The console model is the test's parameter; expectations that hold for one model only are picked
// inside the test by its code.
class TablesOnModel : public ::testing::TestWithParam<InputListTest::ConsoleModel> {};

// The three tables of every console model pass Qt's model tester and have
// the rows of the model's channels; the port texts follow the model.
TEST_P(TablesOnModel, ShapesPortsAndModelTester)
{
    Editor editor(GetParam());
    ASSERT_EQ(editor.result, 0u);
    // Installed before the models and testers, so that it also catches what their constructors
    // log. In Warning mode a model tester reports a broken rule as a warning instead of ending the
    // program.
    InputListTest::QtMessages messages;
    InputModel input;
    ZORVAN::ZorvanEditorInputListOutputModel output;
    ZORVAN::ZorvanEditorInputListDCAModel dca;
    QAbstractItemModelTester t1(&input, QAbstractItemModelTester::FailureReportingMode::Warning);
    QAbstractItemModelTester t2(&output, QAbstractItemModelTester::FailureReportingMode::Warning);
    QAbstractItemModelTester t3(&dca, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_TRUE(messages.lines(QtWarningMsg).isEmpty()) << messages.lines(QtWarningMsg).join('\n').toStdString();
    // A lookup of an unknown key logs a debug line, so an empty list also shows that building the
    // tables asked for no parameter outside the facade's table.
    EXPECT_TRUE(messages.lines(QtDebugMsg).isEmpty()) << messages.lines(QtDebugMsg).join('\n').toStdString();

    const std::uint32_t m = GetParam().code;
    // The two larger models have eight more input rows; the output and DCA tables have the same
    // shape on every model.
    const bool big = m == ZORVAN::ZorvanProductInfo::kModelQZ6 || m == ZORVAN::ZorvanProductInfo::kModelQZ4;
    EXPECT_EQ(input.rowCount(), big ? 48 : 40);
    EXPECT_EQ(input.columnCount(), 25);
    EXPECT_EQ(output.rowCount(), 29);
    EXPECT_EQ(output.columnCount(), 29);
    EXPECT_EQ(dca.rowCount(), 8);
    EXPECT_EQ(dca.columnCount(), 12);
    // Every row has its parameters: a name readable on every row of the
    // input table, eight DCA assignments on the input side.
    for (int r = 0; r < input.rowCount(); ++r) {
        const Model::ChannelRow* row = input.rowAt(r);
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->name.isEmpty()) << r;
        EXPECT_EQ(row->dcaAssign.size(), 8) << r;
    }

    struct Port {
        std::uint32_t model;  // 0: every model
        std::int32_t kind;
        std::int32_t index;
        int source;
        const char* text;
    };
    using PI = ZORVAN::ZorvanProductInfo;
    // Sources are 0 INPUT, 1 USB, 2 SLOT; 3 is none and gives no text. INPUT numbers start again
    // when the built-in ports run out: on QZ4, with 24 of them, row 24 gives 24 - 24 + 1 = 1, and
    // the first kInput2 channel, number 33, gives 32 - 24 + 1 = 9. On QZ6 the same channel group
    // starts again at 1.
    const Port ports[] = {
        {PI::kModelQZ6, ZorvanChInfo::kInput2, 3, 0, "4"},
        {PI::kModelQZ4, ZorvanChInfo::kInput2, 3, 0, "12"},
        {PI::kModelQZ4, ZorvanChInfo::kInput2, 0, 0, "9"},
        {PI::kModelQZ4, ZorvanChInfo::kInput, 24, 0, "1"},
        {PI::kModelQZ4, ZorvanChInfo::kInput, 23, 0, "24"},
        {PI::kModelQZ2, ZorvanChInfo::kInput, 20, 0, "5"},
        {PI::kModelQZRack, ZorvanChInfo::kInput, 15, 0, "16"},
        {PI::kModelQZRack, ZorvanChInfo::kStIn, 2, 0, "STI"},
        {PI::kModelQZ6, ZorvanChInfo::kStIn, 1, 0, "STI1"},
        {PI::kModelQZ2, ZorvanChInfo::kStIn, 2, 0, "STI2"},
        {0, ZorvanChInfo::kStIn, 3, 1, "34"},
        {0, ZorvanChInfo::kStIn, 0, 1, "iPad"},
        {0, ZorvanChInfo::kInput, 9, 1, "10"},
        {PI::kModelQZ6, ZorvanChInfo::kInput2, 2, 2, "35"},
        {0, ZorvanChInfo::kInput, 31, 2, "32"},
        {0, ZorvanChInfo::kStIn, 1, 2, ""},
        {0, ZorvanChInfo::kStIn, 2, 2, "63"},
        {0, ZorvanChInfo::kFxRtn, 0, 0, ""},
        {0, ZorvanChInfo::kInput, 0, 3, ""},
    };
    for (const Port& p : ports) {
        if (p.model != 0 && p.model != m) {
            continue;
        }
        SCOPED_TRACE(p.text);
        // Rows are found by kind and index because a kind may start at another row on another
        // model. The ASSERT stops a channel that was not found from being used as a row.
        const int r = rowOf(input, p.kind, p.index);
        ASSERT_GE(r, 0);
        EXPECT_EQ(input.portText(p.source, input.index(r, 0)), QLatin1String(p.text));
    }
    EXPECT_TRUE(input.portText(0, QModelIndex()).isEmpty());
    // The phantom power of the built-in port a channel is patched to.
    struct Phantom {
        std::uint32_t model;
        std::int32_t kind;
        std::int32_t index;
        std::int32_t port;
    };
    // Ports count from 0 here, while the texts above count from 1. The same wrap applies: kInput
    // 30 on QZ4 gives 30 - 24 = 6, and kInput 31 on QZRack, with 16 ports, gives 31 - 16 = 15.
    const Phantom phantoms[] = {
        {PI::kModelQZ4, ZorvanChInfo::kInput, 30, 6},   {PI::kModelQZ4, ZorvanChInfo::kInput2, 7, 15},
        {PI::kModelQZ6, ZorvanChInfo::kInput2, 7, 7},   {PI::kModelQZ2, ZorvanChInfo::kInput, 16, 0},
        {PI::kModelQZRack, ZorvanChInfo::kInput, 31, 15},
    };
    for (const Phantom& p : phantoms) {
        if (p.model == m) {
            SCOPED_TRACE(p.port);
            const int r = rowOf(input, p.kind, p.index);
            ASSERT_GE(r, 0);
            EXPECT_EQ(input.rowAt(r)->builtInPhantom.index(0), p.port);
        }
    }
    // Stereo inputs 2 and 3 use slot ports 62 and 63.
    EXPECT_EQ(input.rowAt(rowOf(input, ZorvanChInfo::kStIn, 3))->slotPhantom.index(0), 63);
    EXPECT_TRUE(input.rowAt(rowOf(input, ZorvanChInfo::kStIn, 1))->slotPhantom.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ConsoleModels, TablesOnModel,
                         ::testing::Values(InputListTest::kQZ6, InputListTest::kQZ4, InputListTest::kQZ2,
                                           InputListTest::kQZRack),
                         InputListTest::modelName);

// Checks how one stored colour text becomes nine check columns and a strip in column 0, and which
// writes of a colour are taken.
TEST(InputListInputModel, ColourCellsAndTheirWrites)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel model;
    // No delivery pass is needed before the cells are read: data() takes the value from the memory
    // at the time of the call.
    ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Color", "SkyBlue", {4}), 0u);
    ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Color", "Mauve", {5}), 0u);
    // SkyBlue is colour 6, column 9.
    EXPECT_EQ(cell(model, 4, 9), kOn);
    // The check state travels in Qt::UserRole as 2 for checked and 0 for unchecked. Other cells
    // answer an invalid value there when they have no check box.
    EXPECT_EQ(cell(model, 4, 9, Qt::UserRole), 2);
    EXPECT_EQ(cell(model, 4, 9, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#009aff")));
    // The neighbouring colour column must stay unchecked and grey, so that exactly the stored
    // colour is marked.
    EXPECT_EQ(cell(model, 4, 8), kOff);
    EXPECT_EQ(cell(model, 4, 8, Qt::UserRole), 0);
    EXPECT_EQ(cell(model, 4, 8, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#e0e0e0")));
    EXPECT_EQ(cell(model, 4, 0, Qt::UserRole), QStringLiteral("#009aff"));
    // An empty colour is OFF (column 11); a colour outside the table checks
    // no column and gives no colour strip.
    EXPECT_EQ(cell(model, 3, 11), kOn);
    EXPECT_EQ(cell(model, 3, 0, Qt::UserRole), QStringLiteral("#4f4f4f"));
    for (int c = 3; c <= 11; ++c) {
        EXPECT_EQ(cell(model, 5, c), kOff) << c;
    }
    EXPECT_EQ(cell(model, 5, 0, Qt::UserRole), QString());
    // Checking the current colour again is refused; OFF writes the empty text.
    EXPECT_TRUE(model.setData(model.index(4, 9), 0));
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Color", {4}), "SkyBlue");
    EXPECT_EQ(model.setColorIndex(4, 6, 0), 0x80000000u);
    EXPECT_TRUE(model.setData(model.index(4, 11), 2));
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Color", {4}), "");
    // Colour columns start at 3, so column 5 is colour 5 - 3 = 2, Red.
    EXPECT_TRUE(model.setData(model.index(4, 5), 2));
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Color", {4}), "Red");
    // A colour outside the table may be read from the memory, as row 5 shows, but cannot be
    // written. Index 9 is one past the nine colours 0 to 8, and both refusals leave Red in place.
    EXPECT_EQ(model.setColor(4, QStringLiteral("Mauve")), 0x80000000u);
    EXPECT_EQ(model.setColorIndex(4, 9, 2), 0x80000000u);
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Color", {4}), "Red");
    // Flags: CH selectable, name and icon editable, the marks checkable.
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(model.index(0, 2)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    // Column 20 is one of the DCA marks: 20 - 17 = 3, the fourth group.
    EXPECT_EQ(model.flags(model.index(0, 20)), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemFlags());
}

// A name is limited to 8 bytes of UTF-8, not 8 letters. One that is too long is shortened and
// accepted; one with characters that may not be stored is refused as a whole.
TEST(InputListInputModel, NamesAreCutOnACharacterBoundary)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel model;
    struct Case {
        const char* name;  // UTF-8
        HResult result;
        // Null means that the write is refused and the earlier name stays.
        const char* stored;
    };
    // In the fifth case G and r take 2 bytes and the next three letters 2 each, 8 in all, so the
    // last letter is dropped. The Greek literal is written in two parts because the e after \x94
    // would otherwise be read as another hex digit.
    const Case cases[] = {
        {"Kick", 0, "Kick"},
        {"Overheads", 0, "Overhead"},                           // nine letters: eight
        {"Caf\xc3\xa9", 0, "Caf\xc3\xa9"},                      // five bytes
        {"\xc3\x85ngstr\xc3\xb6m", 0, "\xc3\x85ngstr"},         // never half an "ö": 7 bytes
        {"Gr\xc3\xbc\xc3\x9f\xc3\xa9\xc3\xa8", 0, "Gr\xc3\xbc\xc3\x9f\xc3\xa9"},
        {"\xce\x94" "elta", 0x80000000u, nullptr},              // Greek: not ISO 8859-1
        {"A\nB", 0x80000000u, nullptr},                         // a line break would cut the row text
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a known name, so a refusal can be told from a write of the empty
        // name.
        ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Name", "before", {7}), 0u);
        EXPECT_EQ(model.setName(7, QString::fromUtf8(c.name)), c.result);
        EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Name", {7}), c.stored != nullptr ? c.stored : "before");
    }
    // Editing the cell takes the same way to the memory, and the display and edit roles both give
    // the plain name.
    EXPECT_TRUE(model.setData(model.index(7, 2), QStringLiteral("Snare")));
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Name", {7}), "Snare");
    EXPECT_EQ(cell(model, 7, 2), QStringLiteral("Snare"));
    EXPECT_EQ(cell(model, 7, 2, Qt::EditRole), QStringLiteral("Snare"));
    EXPECT_EQ(model.setName(-1, QStringLiteral("x")), 0x80000000u);
    EXPECT_EQ(model.setName(model.rowCount(), QStringLiteral("x")), 0x80000000u);
}

// Takes one channel through SLOT, USB and INPUT. The phantom cell follows the source: it shows and
// writes the port the channel is patched to, and each step builds on the memory left by the one
// before.
TEST(InputListInputModel, PhantomCellsFollowThePatch)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel model;
    // Channel 1 on SLOT, its slot port powered and its head amp present, the
    // console's head-amp control off: the state shows, greyed, and is locked.
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/Patch/Select", 2, {0}), 0u);
    ASSERT_EQ(editor.setNumber(kProcessing, "Slot/InputPort/HeadAmp/48V", 1, {0, 0}), 0u);
    ASSERT_EQ(editor.setNumber(kStatus, "Slot/InputPort/HeadAmp/Enable", 1, {0, 0}), 0u);
    ASSERT_EQ(editor.setNumber(kSetup, "HAControl/On", 0, {}), 0u);
    EXPECT_EQ(cell(model, 0, kPhantom), kOn);
    EXPECT_EQ(cell(model, 0, kPhantom, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#e0e0e0")));
    EXPECT_FALSE(cell(model, 0, kPhantom, Qt::UserRole).isValid());
    // While locked, the setter answers 0 but writes nothing, so the port's value has to be read
    // back to see that it is still 1.
    EXPECT_EQ(model.setPhantom(0, 0), 0u);
    EXPECT_EQ(editor.number(kProcessing, "Slot/InputPort/HeadAmp/48V", {0, 0}), 1);
    // Head-amp control on: checkable, and written.
    ASSERT_EQ(editor.setNumber(kSetup, "HAControl/On", 1, {}), 0u);
    EXPECT_EQ(cell(model, 0, kPhantom, Qt::UserRole), 2);
    EXPECT_EQ(cell(model, 0, kPhantom, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#3b99fc")));
    EXPECT_TRUE(model.setData(model.index(0, kPhantom), 0));
    EXPECT_EQ(editor.number(kProcessing, "Slot/InputPort/HeadAmp/48V", {0, 0}), 0);
    // A check box that is off but can be used has its own colour, different from the grey of the
    // locked state.
    EXPECT_EQ(cell(model, 0, kPhantom, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#80d0ff")));
    // No head amp in the slot: "-".
    ASSERT_EQ(editor.setNumber(kStatus, "Slot/InputPort/HeadAmp/Enable", 0, {0, 0}), 0u);
    EXPECT_EQ(cell(model, 0, kPhantom), QStringLiteral("-"));
    EXPECT_FALSE(cell(model, 0, kPhantom, Qt::UserRole).isValid());
    // USB: no phantom power at all.
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/Patch/Select", 1, {0}), 0u);
    EXPECT_EQ(cell(model, 0, kPhantom), QStringLiteral("-"));
    EXPECT_FALSE(cell(model, 0, kPhantom, Qt::UserRole).isValid());
    // With no phantom power on this source the setter reports an error, unlike the locked case
    // above, which answers 0.
    EXPECT_EQ(model.setPhantom(0, 2), 0x80000000u);
    // INPUT: the built-in port.
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/Patch/Select", 0, {0}), 0u);
    // The built-in port keeps its own value, still off here: nothing written to the slot port
    // carries over when the source changes.
    EXPECT_EQ(cell(model, 0, kPhantom, Qt::UserRole), 0);
    EXPECT_EQ(model.setPhantom(0, 2), 0u);
    EXPECT_EQ(editor.number(kProcessing, "BuiltIn/InputPort/HeadAmp/48V", {0, 0}), 1);
    EXPECT_EQ(cell(model, 0, kPhantom), kOn);
    // HPF and DCA check boxes.
    EXPECT_TRUE(model.setData(model.index(0, InputModel::kHpfColumn), 2));
    EXPECT_EQ(editor.number(kMixing, "InputChannel/PEQ/Bank/HPF/On", {0, 0, 0}), 1);
    EXPECT_EQ(cell(model, 0, InputModel::kHpfColumn), kOn);
    // Column 17 + 7 = 24 is the last one and belongs to group index 7; group 8 is refused below.
    EXPECT_TRUE(model.setData(model.index(0, InputModel::kFirstDcaColumn + 7), 2));
    EXPECT_EQ(editor.number(kMixing, "InputChannel/DCAGroup/Assign", {0, 7}), 1);
    EXPECT_EQ(cell(model, 0, InputModel::kFirstDcaColumn + 7, Qt::UserRole), 2);
    EXPECT_EQ(model.setDcaAssign(0, 8, 2), 0x80000000u);
    // Effect returns have no source, phantom power or HPF.
    const int fx = rowOf(model, ZorvanChInfo::kFxRtn, 0);
    // Covers columns 12 to 16, the three sources, phantom power and HPF.
    for (int c = InputModel::kFirstSourceColumn; c <= InputModel::kHpfColumn; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(cell(model, fx, c), QStringLiteral("-"));
        // 132 is Qt::AlignCenter, the horizontal centre 4 plus the vertical centre 128.
        EXPECT_EQ(cell(model, fx, c, Qt::TextAlignmentRole), 132);
        EXPECT_FALSE(cell(model, fx, c, Qt::UserRole).isValid());
    }
    EXPECT_EQ(model.setHpf(fx, 2), 0x80000000u);
    // The first stereo input has no slot port.
    const int st = rowOf(model, ZorvanChInfo::kStIn, 0);
    EXPECT_EQ(cell(model, st, 14), QStringLiteral("-"));
    EXPECT_FALSE(cell(model, st, 14, Qt::UserRole).isValid());
    // A source cell holds the mark, two spaces and the port text.
    EXPECT_EQ(cell(model, st, 12).toString(), kOn + QStringLiteral("  STI1"));
    EXPECT_FALSE(cell(model, st, 12, Qt::TextAlignmentRole).isValid());
    // Stereo inputs are in consecutive rows, so st + 2 is stereo input 2, the first one with a
    // slot port.
    EXPECT_EQ(cell(model, st + 2, 14).toString(), kOff + QStringLiteral("  63"));
    // 129 is Qt::AlignLeft, 1, plus the vertical centre 128.
    EXPECT_EQ(cell(model, st + 2, 14, Qt::TextAlignmentRole), 129);
    EXPECT_EQ(model.setPatch(st, 2, 2), 0x80000000u);
    // Channel 1 is on INPUT again, so the reset goes to built-in port 0, which was switched on
    // above.
    EXPECT_EQ(model.resetCellToDefault(model.index(0, kPhantom)), 0u);
    EXPECT_EQ(editor.number(kProcessing, "BuiltIn/InputPort/HeadAmp/48V", {0, 0}), 0);
}

// A real change of source asks a question naming the old and the new port, and it is written only
// on consent. Checking the current source again or unchecking any source asks nothing and changes
// nothing.
TEST(InputListInputModel, SourceChangesAskFirst)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel model;
    // Answers this model's questions with its answer member and keeps their texts. It is tied to
    // this one model, which the second model below relies on.
    InputListTest::Consent consent(model);
    const int ch10 = 9;
    const int sti2 = rowOf(model, ZorvanChInfo::kStIn, 2);
    const int sti0 = rowOf(model, ZorvanChInfo::kStIn, 0);
    // Channel 10 starts on USB, the source that the first question names as the old one.
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/Patch/Select", 1, {9}), 0u);
    struct Case {
        const char* what;
        int row;
        const char* path;
        std::uint32_t index;
        int column;
        int value;
        bool answer;
        // What setData returns. Of these cases only the one where the user declines gives false; a
        // change that is not needed still counts as handled.
        bool result;
        const char* question;  // null: none asked
        // The source stored in the memory after the case, whether or not the case changed it.
        std::int64_t patch;
    };
    // The cases run in order and build on each other: the first puts channel 10 on SLOT, where the
    // next four must leave it. A column is 12 plus the source, so 14 is SLOT. In the last case the
    // question has no new port to name, and the stored source stays USB even after consent.
    const Case cases[] = {
        {"USB to SLOT", ch10, "InputChannel/Patch/Select", 9, 14, 2, true, true, "Change Input Source ?\nUSB 10 -> SLOT 10", 2},
        {"refused", ch10, "InputChannel/Patch/Select", 9, 12, 2, false, false, "Change Input Source ?\nSLOT 10 -> INPUT 10", 2},
        {"the current source unchecked", ch10, "InputChannel/Patch/Select", 9, 14, 0, true, true, nullptr, 2},
        {"the current source again", ch10, "InputChannel/Patch/Select", 9, 14, 2, true, true, nullptr, 2},
        {"another source unchecked", ch10, "InputChannel/Patch/Select", 9, 13, 0, true, true, nullptr, 2},
        {"stereo INPUT to SLOT", sti2, "StInChannel/Patch/Select", 2, 14, 2, true, true, "Change Input Source ?\nSTI2 -> SLOT 63", 2},
        {"stereo INPUT to USB", sti0, "StInChannel/Patch/Select", 0, 13, 2, true, true, "Change Input Source ?\nSTI1 -> iPad", 1},
        {"no slot port", sti0, "StInChannel/Patch/Select", 0, 14, 2, true, true, "Change Input Source ?\niPad -> ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the comparison shows that this case asked exactly one question
        // or none.
        consent.questions.clear();
        consent.answer = c.answer;
        EXPECT_EQ(model.setData(model.index(c.row, c.column), c.value), c.result);
        EXPECT_EQ(consent.questions, c.question != nullptr ? QStringList{QString::fromUtf8(c.question)} : QStringList());
        EXPECT_EQ(editor.number(kMixing, c.path, {c.index}), c.patch);
    }
    // Without a receiver the change goes ahead.
    InputModel unasked;
    EXPECT_TRUE(unasked.setData(unasked.index(1, 12), 2));
    EXPECT_EQ(editor.number(kMixing, "InputChannel/Patch/Select", {1}), 0);
    EXPECT_FALSE(model.setData(QModelIndex(), 2));
}

// Changes made behind the model's back reach it after one delivery pass,
// as dataChanged of exactly the cells they touch.
TEST(InputListInputModel, ChangesRefreshTheirCells)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel model;
    const int last = model.rowCount() - 1;
    const int sti3 = rowOf(model, ZorvanChInfo::kStIn, 3);
    const int fx2 = rowOf(model, ZorvanChInfo::kFxRtn, 2);
    struct Case {
        const char* what;
        std::uint32_t field;
        const char* path;
        // The array behind each list lives as long as the cases array it initializes; a Case
        // copied out of it would not keep that array alive.
        std::initializer_list<std::uint32_t> indices;
        // Chooses the write: textValue if true, value if false.
        bool text;
        const char* textValue;
        std::uint32_t value;
        QStringList ranges;
    };
    // Formats a range as "row,column-row,column", first cell to last, for comparison with the
    // recorder's texts.
    const auto range = [](int r1, int c1, int r2, int c2) { return QStringLiteral("%1,%2-%3,%4").arg(r1).arg(c1).arg(r2).arg(c2); };
    // The ranges show what depends on what. A source change also refreshes column 15, as phantom
    // power follows the source. A built-in port refreshes column 15 from its own row to the last,
    // since later channels may share the port, while a slot port touches one row. Head-amp control
    // and slot head amps refresh the whole column. One DCA group refreshes all eight. The order
    // within a list counts: the colour columns come before the strip.
    const Case cases[] = {
        {"name", kMixing, "InputChannel/Label/Name", {5}, true, "Vox", 0, {range(5, 2, 5, 2)}},
        {"colour", kMixing, "InputChannel/Label/Color", {5}, true, "Red", 0, {range(5, 3, 5, 11), range(5, 0, 5, 0)}},
        {"icon", kMixing, "InputChannel/Label/Icon", {5}, true, "Male", 0, {range(5, 1, 5, 1)}},
        {"patch", kMixing, "InputChannel/Patch/Select", {5}, false, nullptr, 2, {range(5, 12, 5, 15)}},
        {"hpf", kMixing, "InputChannel/PEQ/Bank/HPF/On", {5, 0, 0}, false, nullptr, 1, {range(5, 16, 5, 16)}},
        {"DCA", kMixing, "InputChannel/DCAGroup/Assign", {5, 3}, false, nullptr, 1, {range(5, 17, 5, 24)}},
        {"built-in phantom", kProcessing, "BuiltIn/InputPort/HeadAmp/48V", {0, 5}, false, nullptr, 1, {range(5, 15, last, 15)}},
        {"slot phantom", kProcessing, "Slot/InputPort/HeadAmp/48V", {0, 5}, false, nullptr, 1, {range(5, 15, 5, 15)}},
        {"stereo slot phantom", kProcessing, "Slot/InputPort/HeadAmp/48V", {0, 63}, false, nullptr, 1, {range(sti3, 15, sti3, 15)}},
        {"head-amp control", kSetup, "HAControl/On", {}, false, nullptr, 0, {range(0, 15, last, 15)}},
        {"slot head amp", kStatus, "Slot/InputPort/HeadAmp/Enable", {0, 7}, false, nullptr, 1, {range(0, 15, last, 15)}},
        {"stereo patch", kMixing, "StInChannel/Patch/Select", {3}, false, nullptr, 1, {range(sti3, 12, sti3, 15)}},
        {"effect return DCA", kMixing, "FxRtnChannel/DCAGroup/Assign", {2, 7}, false, nullptr, 1, {range(fx2, 17, fx2, 24)}},
        {"a parameter not shown", kMixing, "InputChannel/ToStereo/Pan", {5}, false, nullptr, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made for each case, after the previous case has been delivered, so that it records only
        // this case's signals.
        InputListTest::ChangeRecorder changes(model);
        const HResult w = c.text ? editor.setText(c.field, c.path, c.textValue, c.indices)
                                 : editor.setNumber(c.field, c.path, c.value, c.indices);
        ASSERT_EQ(w, 0u);
        (void)editor.deliver();
        EXPECT_EQ(changes.ranges, c.ranges);
    }
}

// On QZ4 channels beyond the 24 built-in ports use these again, so switching phantom power in one
// row changes the cell of another.
TEST(InputListInputModel, SharedBuiltInPortsOnQZ4)
{
    Editor editor(InputListTest::kQZ4);
    ASSERT_EQ(editor.result, 0u);
    InputModel model;
    // Channels 1 and 25 both use INPUT 1.
    EXPECT_EQ(model.portText(0, model.index(24, 0)), QStringLiteral("1"));
    InputListTest::ChangeRecorder changes(model);
    ASSERT_EQ(model.setData(model.index(0, kPhantom), 2), true);
    EXPECT_EQ(editor.number(kProcessing, "BuiltIn/InputPort/HeadAmp/48V", {0, 0}), 1);
    // Row 24 reads the same port, so it shows the new state even before the change is delivered.
    EXPECT_EQ(cell(model, 24, kPhantom), kOn);
    editor.deliver();
    // One range over the whole column, recorded since before the write: setData adds no signal of
    // its own for the edited cell, the refresh comes with the delivery.
    EXPECT_EQ(changes.ranges, QStringList{QStringLiteral("0,15-%1,15").arg(model.rowCount() - 1)});
}

// The memory goes ("MMSState" 2) and comes back (1): meanwhile the model
// reads nothing and writes nothing; afterwards it reads and hears changes
// again without being rebuilt by hand.
TEST(InputListInputModel, ModelsFollowTheMemoryAcrossAStopAndStart)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel input;
    ZORVAN::ZorvanEditorInputListOutputModel output;
    ZORVAN::ZorvanEditorInputListDCAModel dca;
    ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Name", "Kick", {0}), 0u);
    ASSERT_EQ(editor.setText(kMixing, "DCA/Label/Name", "Drums", {0}), 0u);
    // Delivers the writes above first, so that the recorder below sees only what the stop causes.
    editor.settle();
    EXPECT_EQ(cell(input, 0, 2), QStringLiteral("Kick"));

    InputListTest::ChangeRecorder stopped(input);
    editor.setMMSState(2);
    // A single refresh of all 48 rows and 25 columns. The rows stay, so views keep their shape
    // while the cells go empty.
    EXPECT_EQ(stopped.ranges, QStringList{QStringLiteral("0,0-47,24")});
    EXPECT_EQ(cell(input, 0, 2), QString());
    EXPECT_EQ(cell(dca, 0, 2), QString());
    // The channel's label is made from its kind and number, not read from the memory, so it
    // remains.
    EXPECT_EQ(cell(input, 0, 0), QString::fromStdString(ZorvanChInfo(ZorvanChInfo::kInput, 0).getText(ZorvanChInfo::kStyleNumber)));
    EXPECT_EQ(input.setName(0, QStringLiteral("Snare")), 0x80000000u);
    EXPECT_EQ(input.setDcaAssign(0, 0, 2), 0x80000000u);
    EXPECT_EQ(output.setOmniPatch(0, 0, 2), 0x80000000u);
    // The Editor can still read the memory by path, which shows that the refused writes left the
    // name alone.
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Name", {0}), "Kick");
    QByteArray line;
    // Copying a row still succeeds while stopped: each field keeps its label, texts are empty,
    // switches and source are 0, and the DCA list has no entries.
    EXPECT_EQ(input.copyRowText(0, line), 0u);
    EXPECT_EQ(line, QByteArray("icon:,/name:,/color:,/patch:0,/48V:0,/hpf:0,/dca:"));

    editor.setMMSState(1);
    editor.settle();
    // The stored values reappear without being written again, so the model has taken new accessors
    // after the start.
    EXPECT_EQ(cell(input, 0, 2), QStringLiteral("Kick"));
    EXPECT_EQ(cell(dca, 0, 2), QStringLiteral("Drums"));
    InputListTest::ChangeRecorder inputChanges(input);
    InputListTest::ChangeRecorder outputChanges(output);
    InputListTest::ChangeRecorder dcaChanges(dca);
    ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Name", "Bass", {3}), 0u);
    ASSERT_EQ(editor.setText(kMixing, "Mix/Label/Name", "Wedge", {1}), 0u);
    ASSERT_EQ(editor.setText(kMixing, "DCA/Label/Name", "Vocals", {2}), 0u);
    editor.deliver();
    // Exactly one range for each model: every table has registered again and hears only its own
    // channels, and a second registration left over would have reported the change twice.
    EXPECT_EQ(inputChanges.ranges, QStringList{QStringLiteral("3,2-3,2")});
    EXPECT_EQ(outputChanges.ranges, QStringList{QStringLiteral("1,2-1,2")});
    EXPECT_EQ(dcaChanges.ranges, QStringList{QStringLiteral("2,2-2,2")});
    EXPECT_EQ(input.setName(0, QStringLiteral("Snare")), 0u);
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Name", {0}), "Snare");
}

// The memory comes back for another console model (a QZ6 session, then a
// QZ2 one over the same memory fields, which hold every channel of both):
// the input table takes the new model's rows in one reset, the tables whose
// shape stays only refresh their cells, and all of them read and hear the
// memory again.
TEST(InputListInputModel, AnotherConsoleModelAfterARestart)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel input;
    ZORVAN::ZorvanEditorInputListDCAModel dca;
    // Comes before the tester so that its warnings are caught. The tester watches the model
    // through the change from 48 rows to 40.
    InputListTest::QtMessages messages;
    QAbstractItemModelTester tester(&input, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(input.rowCount(), 48);
    // Attached after the models are built, so only resets caused by the restart are counted.
    QSignalSpy inputResets(&input, &QAbstractItemModel::modelReset);
    QSignalSpy dcaResets(&dca, &QAbstractItemModel::modelReset);

    // The model is switched while the facade is stopped, so the tables meet the new number of rows
    // only when the start is announced.
    editor.setMMSState(2);
    ASSERT_EQ(ZORVAN::ZorvanProductInfo::getInstance().setModel(InputListTest::kQZ2.code, false), 0u);
    // Written by path while the facade is stopped; the tables must find these names by reading
    // after the start, without a change report.
    ASSERT_EQ(editor.setText(kMixing, "StInChannel/Label/Name", "Pads", {2}), 0u);
    ASSERT_EQ(editor.setText(kMixing, "DCA/Label/Name", "Keys", {1}), 0u);
    editor.setMMSState(1);
    ASSERT_TRUE(PEEL::PeelParameterFacade::instance().isStarted());
    editor.settle();
    EXPECT_TRUE(messages.lines(QtWarningMsg).isEmpty()) << messages.lines(QtWarningMsg).join('\n').toStdString();

    // One reset for the input table, whose rows change, and none for the DCA table, which has
    // eight rows on both models and keeps its views' state.
    EXPECT_EQ(inputResets.count(), 1);
    EXPECT_EQ(dcaResets.count(), 0);
    ASSERT_EQ(input.rowCount(), 40);
    const int sti2 = rowOf(input, ZorvanChInfo::kStIn, 2);
    // 32 input channels and stereo inputs 0 and 1 come first: 32 + 2 = 34.
    ASSERT_EQ(sti2, 34);
    EXPECT_EQ(cell(input, sti2, 2), QStringLiteral("Pads"));
    EXPECT_EQ(cell(dca, 1, 2), QStringLiteral("Keys"));
    // With the 16 built-in ports of QZ2, row 20 gives 20 - 16 + 1 = 5. Row 16 below is back at
    // port 0, so the accessors follow the new model as well as the texts.
    EXPECT_EQ(input.portText(0, input.index(20, 0)), QStringLiteral("5"));
    EXPECT_EQ(input.rowAt(16)->builtInPhantom.index(0), 0);
    InputListTest::ChangeRecorder changes(input);
    ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Name", "Bass", {31}), 0u);
    editor.deliver();
    EXPECT_EQ(changes.ranges, QStringList{QStringLiteral("31,2-31,2")});
    EXPECT_EQ(input.setName(31, QStringLiteral("Sub")), 0u);
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Name", {31}), "Sub");
}

// Indexes, rows and arguments outside the tables are refused, and reads of
// them are empty.
TEST(InputListTables, BadInputIsRefused)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel input;
    ZORVAN::ZorvanEditorInputListOutputModel output;
    // One past the last row; past - 1 is an effect return, the last kind in the table.
    const int past = input.rowCount();
    // The value of a checked box, valid for every setter below, so a refusal comes from the other
    // arguments.
    const QVariant on(2);
    struct Call {
        const char* what;
        // The calls capture the models by reference and run in the loop below, while both still
        // exist.
        std::function<HResult()> call;
    };
    // Each call has one thing wrong: a row or column number just outside its range, an index that
    // is invalid or belongs to another model, or a request the table's kind cannot meet, such as a
    // DCA assignment on outputs or an output patch on inputs.
    const Call calls[] = {
        {"setName -1", [&] { return input.setName(-1, QStringLiteral("x")); }},
        {"setIcon past", [&] { return input.setIcon(past, QStringLiteral("Kick")); }},
        {"setColor past", [&] { return input.setColor(past, QStringLiteral("Red")); }},
        {"setColorIndex -1", [&] { return input.setColorIndex(0, -1, on); }},
        {"setColorIndex 9", [&] { return input.setColorIndex(0, 9, on); }},
        {"setPatch -1", [&] { return input.setPatch(0, -1, on); }},
        {"setPatch 3", [&] { return input.setPatch(0, 3, on); }},
        {"setPhantom past", [&] { return input.setPhantom(past, on); }},
        {"setHpf -1", [&] { return input.setHpf(-1, on); }},
        {"setDcaAssign -1", [&] { return input.setDcaAssign(0, -1, on); }},
        {"setDcaAssign output", [&] { return output.setDcaAssign(0, 0, on); }},
        {"setOmniPatch input", [&] { return input.setOmniPatch(0, 0, on); }},
        {"setOmniPatch -1", [&] { return output.setOmniPatch(0, -1, on); }},
        {"setIcon unknown", [&] { return input.setIcon(0, QStringLiteral("kick")); }},
        {"resetCellToDefault invalid", [&] { return input.resetCellToDefault(QModelIndex()); }},
        {"resetCellToDefault other model", [&] { return input.resetCellToDefault(output.index(0, 2)); }},
        {"resetCellToDefault phantom of an effect return", [&] { return input.resetCellToDefault(input.index(past - 1, 15)); }},
        {"copyChannelSettings invalid", [&] { return input.copyChannelSettings(QModelIndex(), input.index(0, 0)); }},
        {"copyChannelSettings without DCA", [&] { return output.copyChannelSettings(output.index(1, 0), output.index(0, 0)); }},
        {"pasteRowText -1", [&] { return input.pasteRowText(-1, QStringLiteral("name:x")); }},
        {"pasteStereoPartnerRowText past", [&] { return input.pasteStereoPartnerRowText(past, QString()); }},
        {"pasteLinkedPartnerRowText past", [&] { return input.pasteLinkedPartnerRowText(past, QString()); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), 0x80000000u);
    }
    // An index of another model is treated like an invalid one, even where its row and column
    // would fit this table.
    EXPECT_FALSE(input.data(QModelIndex()).isValid());
    EXPECT_FALSE(input.data(output.index(0, 2)).isValid());
    EXPECT_EQ(input.flags(output.index(0, 2)), Qt::ItemFlags());
    // No channel is expressed as kind -1 and index -1.
    EXPECT_EQ(input.channelOf(QModelIndex()).getKind(), -1);
    EXPECT_EQ(input.channelOf(QModelIndex()).getIndex(), -1);
    EXPECT_EQ(input.rowAt(-1), nullptr);
    EXPECT_EQ(input.rowAt(past), nullptr);
    EXPECT_TRUE(input.portText(-1, input.index(0, 0)).isEmpty());
    EXPECT_FALSE(output.setData(input.index(0, 2), QStringLiteral("x")));
    EXPECT_EQ(input.columnKind(-1), Model::kKindNone);
    // Columns run from 0 to 24, so 25 is the first one outside.
    EXPECT_EQ(input.columnKind(25), Model::kKindNone);
    // The one use of copyChannelSettings: every parameter of a row.
    ASSERT_EQ(input.setName(0, QStringLiteral("Kick")), 0u);
    ASSERT_EQ(input.setDcaAssign(0, 6, 2), 0u);
    ASSERT_EQ(input.setHpf(0, 2), 0u);
    // The destination comes first and the source second: row 1 receives the name, DCA group and
    // HPF just set on row 0.
    EXPECT_EQ(input.copyChannelSettings(input.index(1, 0), input.index(0, 0)), 0u);
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Name", {1}), "Kick");
    EXPECT_EQ(editor.number(kMixing, "InputChannel/DCAGroup/Assign", {1, 6}), 1);
    EXPECT_EQ(editor.number(kMixing, "InputChannel/PEQ/Bank/HPF/On", {1}), 1);
}

}  // namespace
