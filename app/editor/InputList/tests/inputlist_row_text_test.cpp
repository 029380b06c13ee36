// The clipboard row text of the input-list tables: the line a row copies,
// how a line is split, the three pastes with what they skip, and several
// lines pasted down over linked and stereo pairs.

#include "inputlist_test_support.h"

#include "InputList/ZorvanEditorInputListDCAModel.h"
#include "InputList/ZorvanEditorInputListInputModel.h"
#include "InputList/ZorvanEditorInputListOutputModel.h"
#include "InputList/ZorvanEditorInputListRowText.h"

#include "ZorvanMMSLinkControl.h"
#include "mmsf_FieldCollection.h"

#include <gtest/gtest.h>

namespace {

using InputListTest::Editor;
using InputListTest::kMixing;
using InputListTest::kProcessing;
using InputListTest::rowOf;
using ZORVAN::ZorvanChInfo;
using InputModel = ZORVAN::ZorvanEditorInputListInputModel;

QString lineOf(const ZORVAN::ZorvanEditorInputListModel& model, int row)
{
    QByteArray out("stale");
    EXPECT_EQ(model.copyRowText(row, out), 0u);
    return QString::fromUtf8(out);
}

TEST(InputListRowText, LinesSplitOnlyBeforeAKey)
{
    struct Case {
        const char* line;
        const char* entries;  // key=value joined by "|"
    };
    const Case cases[] = {
        {"icon:Kick,/name:Kick 1,/color:Red", "icon=Kick|name=Kick 1|color=Red"},
        {"name:A:B,/color:", "name=A:B|color="},
        {"name:x,/y,/color:Red", "name=x,/y|color=Red"},
        {"name:,/,/hpf:1", "name=,/|hpf=1"},
        {"name:a,/b:c,/Color:Red", "name=a,/b:c,/Color:Red"},
        {"HPF:1,/name:n", "HPF=1|name=n"},
        {",/name:n", "name=n"},
        {"noentry,/name:n", "name=n"},
        {"dca:1,0,1,0,0,0,0,0", "dca=1,0,1,0,0,0,0,0"},
        {"", ""},
        {",/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QStringList entries;
        for (const ZORVAN::InputListRowEntry& e : ZORVAN::readInputListRowText(QString::fromUtf8(c.line))) {
            entries << e.key + QLatin1Char('=') + e.value;
        }
        EXPECT_EQ(entries.join(QLatin1Char('|')), QString::fromUtf8(c.entries));
    }
}

TEST(InputListRowText, CopiedLinesOfEachTable)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel input;
    ZORVAN::ZorvanEditorInputListOutputModel output;
    ZORVAN::ZorvanEditorInputListDCAModel dca;
    // Input channel 12: on the slot, phantom power and HPF on, DCA 2 and 8.
    ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Icon", "E.Guitar", {11}), 0u);
    ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Name", "Gtr L", {11}), 0u);
    ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Color", "Orange", {11}), 0u);
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/Patch/Select", 2, {11}), 0u);
    ASSERT_EQ(editor.setNumber(kProcessing, "Slot/InputPort/HeadAmp/48V", 1, {0, 11}), 0u);
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/PEQ/Bank/HPF/On", 1, {11}), 0u);
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/DCAGroup/Assign", 1, {11, 1}), 0u);
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/DCAGroup/Assign", 1, {11, 7}), 0u);
    EXPECT_EQ(lineOf(input, 11),
              QStringLiteral("icon:E.Guitar,/name:Gtr L,/color:Orange,/patch:2,/48V:1,/hpf:1,/dca:0,1,0,0,0,0,0,1"));
    // The built-in port's phantom power on INPUT; none on USB.
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/Patch/Select", 0, {11}), 0u);
    EXPECT_TRUE(lineOf(input, 11).contains(QStringLiteral(",/patch:0,/48V:0,/")));
    ASSERT_EQ(editor.setNumber(kProcessing, "BuiltIn/InputPort/HeadAmp/48V", 1, {0, 11}), 0u);
    EXPECT_TRUE(lineOf(input, 11).contains(QStringLiteral(",/patch:0,/48V:1,/")));
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/Patch/Select", 1, {11}), 0u);
    EXPECT_TRUE(lineOf(input, 11).contains(QStringLiteral(",/patch:1,/48V:0,/")));
    // An effect return: no patch, phantom power or HPF, its eight DCA values;
    // an icon stored in another spelling copies as the stored value.
    const int fx = rowOf(input, ZorvanChInfo::kFxRtn, 1);
    ASSERT_EQ(editor.setText(kMixing, "FxRtnChannel/Label/Icon", "Effector", {1}), 0u);
    ASSERT_EQ(editor.setNumber(kMixing, "FxRtnChannel/DCAGroup/Assign", 1, {1, 0}), 0u);
    EXPECT_EQ(lineOf(input, fx), QStringLiteral("icon:Effect,/name:,/color:,/patch:0,/48V:0,/hpf:0,/dca:1,0,0,0,0,0,0,0"));
    EXPECT_EQ(InputListTest::cell(input, fx, 1), QStringLiteral("Effect"));
    // Output and DCA rows carry no DCA values.
    ASSERT_EQ(editor.setText(kMixing, "DCA/Label/Name", "Drums", {0}), 0u);
    EXPECT_EQ(lineOf(dca, 0), QStringLiteral("icon:,/name:Drums,/color:,/patch:0,/48V:0,/hpf:0,/dca:"));
    EXPECT_TRUE(lineOf(output, 28).endsWith(QStringLiteral("/dca:")));
    QByteArray out("stale");
    EXPECT_EQ(input.copyRowText(input.rowCount(), out), 0x80000000u);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(input.copyRowText(-1, out), 0x80000000u);
}

TEST(InputListRowText, NamesWithSeparatorsSurviveTheTrip)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel model;
    for (const char* name : {"A:B", "x,/y", ":,/:", ",/x:y", "Caf\xc3\xa9"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(model.setName(0, QString::fromUtf8(name)), 0u);
        ASSERT_EQ(model.setName(1, QStringLiteral("other")), 0u);
        EXPECT_EQ(model.pasteRowText(1, lineOf(model, 0)), 0u);
        EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Name", {1}), name);
    }
}

// Outside input: any program can put row lines on the clipboard. Bad
// entries are skipped, the line's other entries still apply.
TEST(InputListRowText, BadEntriesAreSkipped)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel model;
    const QString good = QStringLiteral("icon:Kick,/name:Kick 1,/color:Red,/patch:0,/48V:1,/hpf:1,/dca:1,0,1,0,0,0,0,0");
    struct Case {
        const char* what;
        const char* from;  // replaced in the good line
        const char* to;
    };
    const Case cases[] = {
        {"colour outside the table", "color:Red", "color:Mauve"},
        {"colour in another case", "color:Red", "color:red"},
        {"icon outside the table", "icon:Kick", "icon:Rocket"},
        {"patch no number", "patch:0", "patch:abc"},
        {"patch empty", "patch:0", "patch:"},
        {"patch out of range", "patch:0", "patch:3"},
        {"48V no number", "48V:1", "48V:on"},
        {"hpf no number", "hpf:1", "hpf:-"},
        {"two DCA values", "dca:1,0,1,0,0,0,0,0", "dca:1,1"},
        {"nine DCA values", "dca:1,0,1,0,0,0,0,0", "dca:1,0,1,0,0,0,0,0,1"},
        {"a DCA value no number", "dca:1,0,1,0,0,0,0,0", "dca:1,0,1,0,0,0,0,x"},
        {"name outside ISO 8859-1", "name:Kick 1", "name:\xce\x94"},
    };
    const auto reset = [&] {
        ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Icon", "Snare", {2}), 0u);
        ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Name", "old", {2}), 0u);
        ASSERT_EQ(editor.setText(kMixing, "InputChannel/Label/Color", "Blue", {2}), 0u);
        ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/Patch/Select", 2, {2}), 0u);
        ASSERT_EQ(editor.setNumber(kProcessing, "BuiltIn/InputPort/HeadAmp/48V", 0, {0, 2}), 0u);
        ASSERT_EQ(editor.setNumber(kProcessing, "Slot/InputPort/HeadAmp/48V", 0, {0, 2}), 0u);
        ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/PEQ/Bank/HPF/On", 0, {2}), 0u);
        for (std::uint32_t d = 0; d < 8; ++d) {
            ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/DCAGroup/Assign", d == 7 ? 1 : 0, {2, d}), 0u);
        }
    };
    const QString before = [&] {
        reset();
        return lineOf(model, 2);
    }();
    reset();
    ASSERT_EQ(model.pasteRowText(2, good), 0u);
    const QString after = lineOf(model, 2);
    ASSERT_EQ(after, good);
    // Each bad entry leaves its own value and takes the others from the line.
    const QStringList beforeEntries = before.split(QStringLiteral(",/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        QString line = good;
        line.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        ASSERT_NE(line, good);
        ASSERT_EQ(model.pasteRowText(2, line), 0u);
        QStringList expected = good.split(QStringLiteral(",/"));
        const QString key = QString::fromUtf8(c.from).section(QLatin1Char(':'), 0, 0);
        for (int i = 0; i < expected.size(); ++i) {
            if (expected[i].startsWith(key + QLatin1Char(':'))) {
                expected[i] = beforeEntries[i];
            }
        }
        EXPECT_EQ(lineOf(model, 2), expected.join(QStringLiteral(",/")));
    }
    // Other spellings of an icon are stored as the table's value.
    ASSERT_EQ(model.pasteRowText(2, QStringLiteral("icon:DrumKit")), 0u);
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Icon", {2}), "Drumkit");
    ASSERT_EQ(model.pasteRowText(2, QStringLiteral("icon:,/color:")), 0u);
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Icon", {2}), "");
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Color", {2}), "");
    // "48V" and "hpf" other than 1 switch off.
    ASSERT_EQ(model.pasteRowText(2, QStringLiteral("patch:0,/48V:1,/hpf:1")), 0u);
    ASSERT_EQ(model.pasteRowText(2, QStringLiteral("48V:2,/hpf:2")), 0u);
    EXPECT_EQ(editor.number(kProcessing, "BuiltIn/InputPort/HeadAmp/48V", {0, 2}), 0);
    EXPECT_EQ(editor.number(kMixing, "InputChannel/PEQ/Bank/HPF/On", {2}), 0);
    EXPECT_EQ(model.pasteRowText(model.rowCount(), good), 0x80000000u);
}

TEST(InputListRowText, PastesInLineOrderAndRefreshTheRow)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel model;
    // "48V" acts on the port of the source a "patch" before it has chosen.
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/Patch/Select", 0, {4}), 0u);
    InputListTest::ChangeRecorder changes(model);
    ASSERT_EQ(model.pasteRowText(4, QStringLiteral("patch:2,/48V:1")), 0u);
    EXPECT_EQ(editor.number(kMixing, "InputChannel/Patch/Select", {4}), 2);
    EXPECT_EQ(editor.number(kProcessing, "Slot/InputPort/HeadAmp/48V", {0, 4}), 1);
    EXPECT_EQ(editor.number(kProcessing, "BuiltIn/InputPort/HeadAmp/48V", {0, 4}), 0);
    EXPECT_EQ(changes.ranges, QStringList{QStringLiteral("4,0-4,24")});
    // An empty line changes nothing and still refreshes the row.
    changes.ranges.clear();
    ASSERT_EQ(model.pasteRowText(4, QString()), 0u);
    EXPECT_EQ(changes.ranges, QStringList{QStringLiteral("4,0-4,24")});
    // A stereo input copied on USB patches an input channel to USB; its
    // phantom power entry then has no port and is skipped.
    const int sti = rowOf(model, ZorvanChInfo::kStIn, 2);
    ASSERT_EQ(editor.setNumber(kMixing, "StInChannel/Patch/Select", 1, {2}), 0u);
    ASSERT_EQ(model.pasteRowText(5, lineOf(model, sti)), 0u);
    EXPECT_EQ(editor.number(kMixing, "InputChannel/Patch/Select", {5}), 1);
    // A DCA line into an input row: icon, name and colour; the DCA entry of
    // one piece is skipped.
    ZORVAN::ZorvanEditorInputListDCAModel dca;
    ASSERT_EQ(editor.setText(kMixing, "DCA/Label/Name", "Horns", {3}), 0u);
    ASSERT_EQ(editor.setText(kMixing, "DCA/Label/Color", "Yellow", {3}), 0u);
    ASSERT_EQ(editor.setNumber(kMixing, "InputChannel/DCAGroup/Assign", 1, {6, 4}), 0u);
    ASSERT_EQ(model.pasteRowText(6, lineOf(dca, 3)), 0u);
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Name", {6}), "Horns");
    EXPECT_EQ(editor.text(kMixing, "InputChannel/Label/Color", {6}), "Yellow");
    EXPECT_EQ(editor.number(kMixing, "InputChannel/DCAGroup/Assign", {6, 4}), 1);
}

TEST(InputListRowText, PartnerPastesAndLinesPastedDown)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    InputModel model;
    const QString line = QStringLiteral("icon:Piano,/name:Keys,/color:Green,/patch:0,/48V:1,/hpf:1,/dca:1,1,1,1,1,1,1,1");
    ASSERT_EQ(model.pasteStereoPartnerRowText(0, line), 0u);
    EXPECT_EQ(lineOf(model, 0), QStringLiteral("icon:,/name:,/color:,/patch:0,/48V:1,/hpf:0,/dca:0,0,0,0,0,0,0,0"));
    ASSERT_EQ(model.pasteLinkedPartnerRowText(1, line), 0u);
    EXPECT_EQ(lineOf(model, 1), QStringLiteral("icon:,/name:Keys,/color:,/patch:0,/48V:1,/hpf:0,/dca:0,0,0,0,0,0,0,0"));

    // Channels 3 and 4 linked: pasted down from channel 3, channel 4 takes
    // only name and phantom power; stereo input 2 (index 1) only phantom
    // power... on the slot, its only phantom power, so nothing.
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanMMSLinkControl links;
    ASSERT_EQ(links.init(&fields), 0u);
    // This memory runs no link plug-in that would pair the partner: each
    // side is paired from its own end.
    const ZorvanChInfo ch3(ZorvanChInfo::kInput, 2);
    const ZorvanChInfo ch4(ZorvanChInfo::kInput, 3);
    ASSERT_FALSE(hlib_failed(links.pair(ch3, ch4)));
    ASSERT_FALSE(hlib_failed(links.pair(ch4, ch3)));
    ZorvanChInfo partner;
    ASSERT_TRUE(links.isPaired(ch3));
    ASSERT_EQ(links.getPartnerChannel(ch4, &partner), 0u);
    ASSERT_EQ(partner.getIndex(), 2);
    const QStringList lines{line, line, line};
    ASSERT_EQ(model.pasteRowLines(2, lines, links), 0u);
    EXPECT_EQ(lineOf(model, 2), line);
    EXPECT_EQ(lineOf(model, 3), QStringLiteral("icon:,/name:Keys,/color:,/patch:0,/48V:1,/hpf:0,/dca:0,0,0,0,0,0,0,0"));
    EXPECT_EQ(lineOf(model, 4), line);
    const int sti1 = rowOf(model, ZorvanChInfo::kStIn, 1);
    ASSERT_EQ(model.pasteRowLines(sti1 - 1, lines, links), 0u);
    EXPECT_EQ(editor.text(kMixing, "StInChannel/Label/Name", {0}), "Keys");
    EXPECT_EQ(editor.text(kMixing, "StInChannel/Label/Name", {1}), "");
    EXPECT_EQ(editor.text(kMixing, "StInChannel/Label/Name", {2}), "Keys");
    // The last rows: lines past the end are dropped; a row outside is refused.
    const int last = model.rowCount() - 1;
    ASSERT_EQ(model.pasteRowLines(last, lines, links), 0u);
    EXPECT_EQ(editor.text(kMixing, "FxRtnChannel/Label/Name", {3}), "Keys");
    EXPECT_EQ(model.pasteRowLines(last + 1, lines, links), 0x80000000u);
    // One line goes to its row whole, whatever the link.
    ASSERT_EQ(model.pasteRowLines(3, QStringList{line}, links), 0u);
    EXPECT_EQ(lineOf(model, 3), line);
}

}  // namespace
