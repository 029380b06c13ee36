/*
 * Tests the explorer from the conversion of single values up to whole actions of the engineer,
 * such as dragging, editing, saving and searching. The fixture tests share an explorer working on
 * a set of models in cores: they write to a model, call deliver() and then look at rows, slider or
 * messages. Answers to dialogs are set beforehand in variables such as answer, textAnswer and
 * fileAnswer, so a test must fill them before the action that asks. WriteCounter objects count the
 * writes made while they live, which shows that displaying a value does not write it back.
 */
#include "explorer_test_support.h"

#include "mmsx_ExplorerModelData.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QAction>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using MmsxTest::ExplorerFixture;

TEST(ExplorerValues, TextToValueByTypeCode)
{
    struct Case {
        const char* text;
        int code;
        HVariant::Type type;
        std::int32_t word;
    };
    // Codes 1 and 8 keep the low byte: 200 - 256 = -56 as signed, 300 - 256 = 44 as unsigned. Code
    // 2 does not wrap: 70000 does not fit and becomes 0, as does text that is no number. Code 256
    // yields an empty value.
    const Case cases[] = {
        {"65535", 16, HVariant::UInt32, 65535},   {"300", 2, HVariant::Int32, 300},
        {"abc", 4, HVariant::Int32, 0},           {"200", 1, HVariant::Int32, -56},
        {"300", 8, HVariant::UInt32, 44},         {"70000", 2, HVariant::Int32, 0},
        {"4294967295", 32, HVariant::UInt32, -1}, {"1", 256, HVariant::Empty, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " code " + std::to_string(c.code));
        const HVariant v = UI::textToValue(QString::fromLatin1(c.text), c.code);
        EXPECT_EQ(v.getType(), c.type);
        if (c.type != HVariant::Empty) {
            // toInt() hands out the same 32 bits as a signed number, so 4294967295 is expected as
            // -1.
            EXPECT_EQ(v.toInt(), c.word);
        }
    }
    EXPECT_EQ(UI::textToValue(QStringLiteral("2.5"), 128).toFloat(), 2.5f);
    EXPECT_EQ(UI::textToValue(QStringLiteral("1.5"), 128).getType(), HVariant::Float);
    // The whole text, not one byte per character.
    const HVariant text = UI::textToValue(QStringLiteral("Gr\u00fc\u00dfe"), 64);
    ASSERT_EQ(text.getType(), HVariant::String);
    // The literal is split because the "e" would otherwise be read as a further digit of the hex
    // escape before it. The two special letters take two bytes each in UTF-8: 2 + 2 + 2 + 1 = 7.
    EXPECT_STREQ(text.toString(), "Gr\xc3\xbc\xc3\x9f" "e");
    EXPECT_EQ(std::strlen(text.toString()), 7u);
}

TEST(ExplorerValues, ValueTextAndHexText)
{
    HVariant f;
    ASSERT_FALSE(hlib_failed(f.setFloat(0.1f)));
    // The shortest text that fits the float is wanted, not the digits 0.1f gets when widened to
    // double.
    EXPECT_EQ(UI::valueToText(f), QStringLiteral("0.1"));
    EXPECT_EQ(UI::valueToText(HVariant(static_cast<std::uint32_t>(4294967295u))), QStringLiteral("4294967295"));
    EXPECT_EQ(UI::valueToText(HVariant(static_cast<std::int32_t>(-2))), QStringLiteral("-2"));
    EXPECT_EQ(UI::valueToText(HVariant()), QString());
    struct Case {
        const char* decimal;
        int code;
        const char* hex;
    };
    // The number of digits follows the type code, not the value: -2 with code 2 is 65536 - 2 =
    // 0xFFFE, and 10 with code 8 is padded to 0x0A. Text, floats and unknown codes pass through
    // unchanged.
    const Case cases[] = {
        {"-2", 2, "0xFFFE"},         {"10", 8, "0x0A"},          {"-1", 4, "0xFFFFFFFF"},
        {"-1", 1, "0xFF"},           {"255", 16, "0x00FF"},      {"4294967295", 32, "0xFFFFFFFF"},
        {"2.5", 128, "2.5"},         {"abc", 64, "abc"},         {"7", 0, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimal);
        EXPECT_EQ(UI::hexText(QString::fromLatin1(c.decimal), c.code), QString::fromLatin1(c.hex));
    }
    EXPECT_EQ(UI::typeToText(2), QStringLiteral("Signed Short"));
    EXPECT_EQ(UI::typeToText(32), QStringLiteral("Unsigned Long"));
    EXPECT_EQ(UI::typeToText(0), QString());
    EXPECT_EQ(UI::typeToText(256), QString());
}

// A wrapper without model data answers every call as failed.
TEST(ExplorerValues, WrappersWithoutDataOrModelFail)
{
    auto* data = new UI::ExplorerModelData(nullptr);
    int error = 0;
    // 256 is the answer for "no type": textToValue makes an empty value of it and typeToText an
    // empty text.
    EXPECT_EQ(data->getType(&error), 256);
    EXPECT_EQ(error, static_cast<int>(0x80000000u));
    EXPECT_EQ(data->getValue(&error).getType(), HVariant::Empty);
    EXPECT_LT(data->setValue(HVariant(static_cast<std::int32_t>(1))), 0);
    EXPECT_EQ(data->getStatus(), 0);
    EXPECT_EQ(data->release(), 0);  // deletes it: no observer

    UI::ExplorerModelDataCollection none(nullptr);
    UI::ExplorerModelData* out = nullptr;
    EXPECT_LT(none.getModelData(QStringLiteral("A:0"), &out), 0);
    EXPECT_EQ(out, nullptr);
    // The name is an empty string and not null, so callers can use it without a check.
    EXPECT_STREQ(none.getName(), "");
    EXPECT_EQ(none.getChildCount(QString(), &error), 0);
    EXPECT_LT(error, 0);
    EXPECT_LT(none.loadFromFile(QStringLiteral("x")), 0);
}

// Keeps the reasons in order of arrival, so that a test can check what was passed on, how often
// and in which order.
struct CountingObserver : UI::IExplorerModelDataObserver {
    int onChangeData(UI::IExplorerModelData*, unsigned reason) override
    {
        reasons.push_back(reason);
        return 0;
    }
    std::vector<unsigned> reasons;
};

TEST_F(ExplorerFixture, WrapperPassesOnlyKnownReasonsAndLivesWhileObserved)
{
    UI::ExplorerModelDataCollection mixing(core("Mixing"));
    UI::ExplorerModelData* data = nullptr;
    ASSERT_EQ(mixing.getModelData(QStringLiteral("InputChannel:0/Input:0/Gain:0"), &data), 0);
    CountingObserver a;
    ASSERT_EQ(data->addObserver(&a), 0);
    // A second entry for the same observer would make each reason show up twice in the list
    // checked below.
    ASSERT_EQ(data->addObserver(&a), 0);  // one entry
    EXPECT_LT(data->addObserver(nullptr), 0);
    // 3 and 32 are dropped and the others arrive in the order sent. 3 is not split into 1 and 2.
    for (unsigned reason : {1u, 3u, 2u, 32u, 16u}) {
        (void)data->onChangeModelData(nullptr, reason);
    }
    EXPECT_EQ(a.reasons, (std::vector<unsigned>{1, 2, 16}));
    EXPECT_EQ(data->getAddress(), QStringLiteral("/Mixing/InputChannel:0/Input:0/Gain:0"));
    EXPECT_EQ(data->getType(), 2);
    EXPECT_EQ(data->getStatus(), 3);
    // Kept while observed; a real change still reaches the observer.
    EXPECT_EQ(data->release(), 0);
    // The wrapper has already been released once here; only its observer keeps it alive, so this
    // change can still arrive.
    ASSERT_EQ(write("/Mixing/InputChannel:0/Input:0/Gain:0", HVariant(static_cast<std::int32_t>(-300))), 0u);
    deliver();
    EXPECT_EQ(a.reasons.back(), 1u);
    // Order matters: with the observer gone, the release that follows lets the wrapper go, and
    // data must not be used after it.
    EXPECT_EQ(data->removeObserver(&a), 0);
    EXPECT_EQ(data->release(), 0);
}

TEST_F(ExplorerFixture, TreeShowsEveryFieldWithParametersBeforeCollections)
{
    UI::ModelParameterList* tree = explorer->modelTree();
    ASSERT_EQ(tree->topLevelItemCount(), 18);
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Checked);
    QTreeWidgetItem* label = treeItem(QStringLiteral("Mixing/InputChannel/Label"));
    ASSERT_NE(label, nullptr);
    QStringList names;
    for (int i = 0; i < label->childCount(); ++i) {
        names.push_back(label->child(i)->text(0));
        EXPECT_EQ(label->child(i)->childCount(), 0);
    }
    EXPECT_EQ(names, (QStringList{"Name", "Color", "Icon", "Category"}));
    QTreeWidgetItem* common = treeItem(QStringLiteral("ConsoleSetup/Common"));
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->child(0)->text(0), QStringLiteral("SelectedCH"));
    EXPECT_EQ(common->child(0)->childCount(), 0);
    // Every parameter of every field can be resolved from its tree path.
    int parameters = 0;
    // Walks through the whole tree; entries with children and the fields at the top are passed
    // over, which leaves the parameters.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->childCount() != 0 || item->parent() == nullptr) {
            continue;
        }
        QStringList path;
        // Climbs from the parameter up to, but not including, the field at the top and prepends
        // each name with index 0, giving for instance "InputChannel:0/Input:0/Gain:0".
        for (QTreeWidgetItem* p = item; p->parent() != nullptr; p = p->parent()) {
            path.prepend(p->text(0) + QStringLiteral(":0"));
        }
        QTreeWidgetItem* top = item;
        while (top->parent() != nullptr) {
            top = top->parent();
        }
        UI::ExplorerModelData* data = nullptr;
        ASSERT_GE(tree->wrapperOf(top)->getModelData(path.join(QLatin1Char('/')), &data), 0)
            << path.join(QLatin1Char('/')).toStdString();
        // Nobody observes this wrapper, so the release deletes it; without it each round of the
        // loop would leak one.
        EXPECT_EQ(data->release(), 0);
        ++parameters;
    }
    // Guards against a loop that passes because it found nearly nothing to check.
    EXPECT_GT(parameters, 1000);
}

// ---------------------------------------------------------------------------
// Adding rows: the address dialog decides the indices

TEST_F(ExplorerFixture, AddressRangesAddRowsLastElementFastest)
{
    // One from-to pair for each element of the path: 1 x 2 x 2 x 1 = 4 rows, with the later
    // elements changing fastest.
    answer.ranges = {{0, 0}, {2, 3}, {0, 1}, {0, 0}};
    ASSERT_EQ(list()->addParameter(QStringLiteral("ConsoleStatus"),
                                   QStringLiteral("CommSession/DirSyncFrom/SceneList/InitSyncNum"), 4),
              0);
    EXPECT_EQ(answer.offered, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(rowAddresses(),
              (QStringList{"/ConsoleStatus/CommSession:0/DirSyncFrom:2/SceneList:0/InitSyncNum:0",
                           "/ConsoleStatus/CommSession:0/DirSyncFrom:2/SceneList:1/InitSyncNum:0",
                           "/ConsoleStatus/CommSession:0/DirSyncFrom:3/SceneList:0/InitSyncNum:0",
                           "/ConsoleStatus/CommSession:0/DirSyncFrom:3/SceneList:1/InitSyncNum:0"}));
    // Re-addressing a row opens the dialog at the row's own indices.
    answer.ranges.clear();
    // Row 3 is the last of the four, DirSyncFrom:3 and SceneList:1, and these are the indices the
    // dialog must offer. With no ranges set the offer is taken as it stands, which adds one row: 4
    // + 1 = 5.
    list()->setCurrentItem(list()->row(3));
    QTest::keyClick(list(), Qt::Key_F1);
    EXPECT_EQ(answer.offered, (std::vector<std::pair<int, int>>{{0, 0}, {3, 3}, {1, 1}, {0, 0}}));
    EXPECT_EQ(list()->topLevelItemCount(), 5);
    // Cancel, an unknown model and a wrong element count add nothing.
    answer.cancel = true;
    // Cancelling is no error: the call returns 0 and only the unchanged row count shows that
    // nothing was added.
    EXPECT_EQ(list()->addParameter(QStringLiteral("Mixing"), QStringLiteral("InputChannel/Input/Gain"), 3), 0);
    answer.cancel = false;
    EXPECT_EQ(list()->addParameter(QStringLiteral("Nothing"), QStringLiteral("A/B"), 2), 0);
    // The path has three elements but the count given is 2.
    EXPECT_EQ(list()->addParameter(QStringLiteral("Mixing"), QStringLiteral("InputChannel/Input/Gain"), 2), 0);
    EXPECT_EQ(list()->topLevelItemCount(), 5);
}

TEST_F(ExplorerFixture, AddressDialogKeepsFromAtMostToWhileTheEngineerTypes)
{
    const unsigned highest[] = {39, 3};
    const unsigned start[] = {0, 0};
    int result = -1;
    UI::DecideAddressDialog dialog(1, QStringLiteral("InputChannel/Gain"), highest, start, 2, nullptr, &result);
    ASSERT_EQ(result, 0);
    dialog.show();
    QSpinBox* from = dialog.fromBox(0);
    QSpinBox* to = dialog.toBox(0);
    from->setFocus();
    ASSERT_EQ(dialog.focusWidget(), from);
    // The box with the focus leads: raising "from" to 5 pulls "to" up from 0, and lowering "to" to
    // 2 further down pulls "from" down with it.
    from->setValue(5);
    EXPECT_EQ(to->value(), 5);
    to->setFocus();
    ASSERT_EQ(dialog.focusWidget(), to);
    to->setValue(2);
    EXPECT_EQ(from->value(), 2);
    // Values set without focus on the box do not move the other.
    dialog.toBox(1)->setValue(3);
    EXPECT_EQ(dialog.fromBox(1)->value(), 0);
    // The first element has been narrowed to the single index 2, the second runs over 0 to 3.
    EXPECT_EQ(dialog.getAddresses().size(), 1 * 4);  // 2..2, 0..3
    // A parameter outside every array: boxes disabled, one address.
    const unsigned none[] = {0};
    UI::DecideAddressDialog single(1, QStringLiteral("Gain"), none, none, 1, nullptr, &result);
    EXPECT_FALSE(single.fromBox(0)->isEnabled());
    EXPECT_EQ(single.getAddresses(), QStringList{QStringLiteral("Gain:0")});
}

// ---------------------------------------------------------------------------
// Rows: values, edits, steps

TEST_F(ExplorerFixture, RowsShowAttributesAndHexFollowsEveryRow)
{
    UI::MonitoringParameterListItem* gain = monitor(QStringLiteral("Mixing/InputChannel/Fader/Level"));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->text(UI::kColAddress), QStringLiteral("/Mixing/InputChannel:0/Fader:0/Level:0"));
    EXPECT_EQ(gain->text(UI::kColMax), QStringLiteral("1000"));
    EXPECT_EQ(gain->text(UI::kColMin), QStringLiteral("-32768"));
    EXPECT_EQ(gain->text(UI::kColType), QStringLiteral("Signed Short"));
    EXPECT_EQ(gain->text(UI::kColState), QStringLiteral("3"));
    ASSERT_EQ(write("/Mixing/InputChannel:0/Fader:0/Level:0", HVariant(static_cast<std::int32_t>(-2))), 0u);
    deliver();
    EXPECT_EQ(gain->text(UI::kColCurrent), QStringLiteral("-2"));
    EXPECT_EQ(gain->foreground(UI::kColCurrent).color(), QColor(Qt::red));
    explorer->action("action_toHex")->trigger();
    // The parameter is a signed short, so -2 is shown in four digits, as 65536 - 2.
    EXPECT_EQ(gain->text(UI::kColCurrent), QStringLiteral("0xFFFE"));
    // A row added later comes in hex too.
    UI::MonitoringParameterListItem* type = monitor(QStringLiteral("Mixing/InputChannel/Signal/Type"));
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(write("/Mixing/InputChannel:0/Signal:0/Type:0", HVariant(static_cast<std::uint32_t>(2))), 0u);
    deliver();
    // The value 2 comes out in two digits, as this parameter's type is one byte wide.
    EXPECT_EQ(type->text(UI::kColCurrent), QStringLiteral("0x02"));
    UI::MonitoringParameterListItem* name = monitor(QStringLiteral("Mixing/InputChannel/Label/Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(UI::kColType), QStringLiteral("String"));
    explorer->action("action_resetColor")->trigger();
    // A default brush means that no colour is set on the cell, rather than some normal colour.
    EXPECT_EQ(gain->foreground(UI::kColCurrent), QBrush());
    // The same action switches back, and the existing row has to return to decimal without a new
    // write.
    explorer->action("action_toHex")->trigger();
    EXPECT_EQ(gain->text(UI::kColCurrent), QStringLiteral("-2"));
}

TEST_F(ExplorerFixture, KeysStepEditCopyPasteAndDelete)
{
    const char* gainAddress = "/Mixing/InputChannel:0/Fader:0/Level:0";
    UI::MonitoringParameterListItem* gain = monitor(QStringLiteral("Mixing/InputChannel/Fader/Level"));
    ASSERT_NE(gain, nullptr);
    ASSERT_EQ(write(gainAddress, HVariant(static_cast<std::int32_t>(0))), 0u);
    deliver();
    list()->setCurrentItem(gain);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Plus);
    EXPECT_EQ(read(gainAddress).toInt(), 1);
    // Two steps down from 1 go through 0 to -1, so stepping has to work across the sign.
    QTest::keyClick(list(), Qt::Key_Minus);
    QTest::keyClick(list(), Qt::Key_Minus);
    EXPECT_EQ(read(gainAddress).toInt(), -1);
    // "+" at the maximum writes nothing.
    ASSERT_EQ(write(gainAddress, HVariant(static_cast<std::int32_t>(1000))), 0u);
    deliver();
    {
        // The block limits the counter to this one key press; the write that set the maximum lies
        // before it.
        MmsxTest::WriteCounter counter;
        QTest::keyClick(list(), Qt::Key_Plus);
        EXPECT_EQ(counter.writes, 0);
    }
    EXPECT_EQ(read(gainAddress).toInt(), 1000);

    // F2 opens the value cell; typed text written on Return.
    struct Edit {
        bool hex;
        const char* typed;
        std::int32_t written;
    };
    // In decimal mode "0x10" is no number and gives 0. In hex mode the prefix decides the base:
    // "0x1F" is 31, while "017" is read as octal, 8 + 7 = 15, and not as 0x17.
    const Edit edits[] = {{false, "-450", -450}, {true, "0x1F", 31}, {false, "0x10", 0}, {true, "017", 15}};
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.typed);
        list()->toHex(e.hex);
        list()->setCurrentItem(gain);
        QTest::keyClick(list(), Qt::Key_F2);
        // Finds whichever line edit is a child of the list, so the editor of the round before must
        // be gone by now.
        auto* editor = list()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(e.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(read(gainAddress).toInt(), e.written);
        QApplication::processEvents();
        // processEvents() alone does not have to carry out deferred deletions, so they are sent
        // here explicitly; otherwise the next round could find the old, closed editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    list()->toHex(false);

    // Ctrl+C keeps the address, Ctrl+V adds a row of it.
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(list()->copiedAddress(), QString::fromLatin1(gainAddress));
    QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
    // The same address may stand in the list twice; pasting does not look for duplicates.
    EXPECT_EQ(rowAddresses(), (QStringList{gainAddress, gainAddress}));
    // Delete removes the selected rows, so the selection is first reduced to one row, leaving the
    // other behind.
    list()->clearSelection();
    list()->row(0)->setSelected(true);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(list()->topLevelItemCount(), 1);
}

// A refused write puts the memory's value back into the cell.
TEST_F(ExplorerFixture, RefusedWriteRestoresTheCell)
{
    // Refuses each write it is asked about, which stands for a model that does not take the typed
    // value.
    struct Refuser : ModelFramework::IWritePermission {
        bool isPermitted(const char*, const std::uint32_t*, const std::uint32_t*, std::uint32_t, std::uint32_t) override
        {
            return false;
        }
        void notifyPermissionDenied() override {}
    } refuser;
    UI::MonitoringParameterListItem* gain = monitor(QStringLiteral("Mixing/InputChannel/Input/Gain"));
    ASSERT_NE(gain, nullptr);
    // Set only now, after the row has been made, so that the edit alone meets the refusal.
    ModelFramework::setWritePermission(&refuser);
    list()->setCurrentItem(gain);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_F2);
    auto* editor = list()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("-700"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The refuser is a local object, so it has to be taken out again before the test returns;
    // later tests need to write as well.
    ModelFramework::setWritePermission(nullptr);
    EXPECT_EQ(gain->text(UI::kColCurrent), QStringLiteral("0"));
    EXPECT_EQ(read("/Mixing/InputChannel:0/Input:0/Gain:0").toInt(), 0);
}

// ---------------------------------------------------------------------------
// The value slider

TEST_F(ExplorerFixture, SliderShowsTheRangeAndWritesOnlyTheEngineersMoves)
{
    const char* gainAddress = "/Mixing/InputChannel:0/Fader:0/Level:0";
    UI::ParameterSlider* slider = explorer->slider();
    UI::MonitoringParameterListItem* gain = monitor(QStringLiteral("Mixing/InputChannel/Fader/Level"));
    ASSERT_NE(gain, nullptr);
    // Nothing was selected by the test: adding the row is enough to bind the slider to it.
    ASSERT_EQ(slider->bound(), gain->data());
    EXPECT_TRUE(slider->isEnabled());
    // The range is the parameter's own, the same minimum and maximum that the row shows.
    EXPECT_EQ(slider->minimum(), -32768);
    EXPECT_EQ(slider->maximum(), 1000);
    {
        MmsxTest::WriteCounter counter;
        ASSERT_EQ(write(gainAddress, HVariant(static_cast<std::int32_t>(-1200))), 0u);
        deliver();
        EXPECT_EQ(slider->value(), -1200);
        EXPECT_EQ(explorer->refresh(), 0);
        // Moving the slider to follow the model must not count as a move by the engineer, or each
        // change would be written a second time. The refresh must not write either.
        EXPECT_EQ(counter.writes, 1);  // the console-side write only
    }
    // The engineer's move writes.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    // Compared with the slider's own step instead of a fixed number, so the check holds whatever
    // step the range leads to.
    EXPECT_EQ(read(gainAddress).toInt(), -1200 + slider->singleStep());
    // A drag with the mouse writes the position reached.
    const QPoint start(slider->width() / 2, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(slider, QPoint(slider->width() - 2, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 2, slider->height() / 2));
    // Which value belongs to a pixel depends on the widget style, so the model is compared with
    // the slider's position and not with a constant.
    EXPECT_EQ(read(gainAddress).toInt(), slider->value());

    // A string row never binds it.
    UI::MonitoringParameterListItem* name = monitor(QStringLiteral("Mixing/InputChannel/Label/Name"));
    ASSERT_NE(name, nullptr);
    // Adding the string row also ends the binding to the numeric row before it.
    EXPECT_EQ(slider->bound(), nullptr);
    EXPECT_FALSE(slider->isEnabled());
}

// An unsigned 32-bit parameter above 2^31: the range is never read as
// signed; a range the slider cannot hold leaves it disabled, and nothing
// is written back.
TEST_F(ExplorerFixture, SliderOverUnsigned32BitRangeWritesNothing)
{
    const char* address = "/Setup/RecallSafe:0/QZ:0/InputChannel:0/Target:0";
    // The test says something only for an unsigned parameter, so a model with another type must
    // stop it here.
    ASSERT_EQ(read(address).getType(), HVariant::UInt32);
    const std::uint32_t before = static_cast<std::uint32_t>(read(address).toInt());
    MmsxTest::WriteCounter counter;
    answer.ranges.clear();
    ASSERT_EQ(list()->addItem(QStringLiteral("Setup"), QStringLiteral("RecallSafe:0/QZ:0/InputChannel:0/Target:0")), 0);
    UI::ParameterSlider* slider = explorer->slider();
    // Bound but disabled: the slider knows its parameter, yet its int range ends at 2147483647 and
    // cannot hold this one.
    ASSERT_NE(slider->bound(), nullptr);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(explorer->refresh(), 0);
    EXPECT_EQ(counter.writes, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(read(address).toInt()), before);
    // 0x80000001 is 2147483649, one of the values that turn negative when read as a signed 32-bit
    // number. A slider that clamped it and wrote it back would change the parameter and raise the
    // count to 2.
    ASSERT_EQ(write(address, HVariant(static_cast<std::uint32_t>(0x80000001u))), 0u);
    deliver();
    EXPECT_EQ(counter.writes, 1);
    EXPECT_EQ(static_cast<std::uint32_t>(read(address).toInt()), 0x80000001u);
}

// ---------------------------------------------------------------------------
// Drag and drop

TEST_F(ExplorerFixture, DraggedParameterDropsAsRowsAndBrokenPayloadsAreRefused)
{
    QTreeWidgetItem* gain = treeItem(QStringLiteral("Mixing/InputChannel/Input/Gain"));
    ASSERT_NE(gain, nullptr);
    explorer->modelListItemPressed(treeItem(QStringLiteral("Mixing/InputChannel")), 0);
    EXPECT_TRUE(dragged.isEmpty());  // collections are not dragged
    explorer->modelListItemPressed(gain, 0);
    ASSERT_FALSE(dragged.isEmpty());
    QString model, address, depth;
    // The payload carries the model, the address without indices and the number of path elements,
    // 3 here, as text. The indices are asked for only when the parameter is dropped.
    ASSERT_TRUE(UI::readModelNodePayload(dragged, &model, &address, &depth));
    EXPECT_EQ(model, QStringLiteral("Mixing"));
    EXPECT_EQ(address, QStringLiteral("InputChannel/Input/Gain"));
    EXPECT_EQ(depth, QStringLiteral("3"));

    const auto drop = [this](const QByteArray& payload) {
        QMimeData mime;
        mime.setData(QStringLiteral("tamrik/modelnode"), payload);
        // As a drag from another program arrives: enter, then drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &event);
    };
    // InputChannel 1 to 2 with a single index for the other two elements gives two rows.
    answer.ranges = {{1, 2}, {0, 0}, {0, 0}};
    drop(dragged);
    EXPECT_EQ(rowAddresses(), (QStringList{"/Mixing/InputChannel:1/Input:0/Gain:0",
                                           "/Mixing/InputChannel:2/Input:0/Gain:0"}));

    // The first four bytes are the length of a text: here 2147483646, with just two bytes
    // following. Reading must check it against what is there before reserving memory.
    const QByteArray huge = QByteArray::fromHex("7ffffffe0041");
    // A length of 3 is no whole number of two-byte characters.
    const QByteArray odd = QByteArray::fromHex("000000030041");
    struct Case {
        const char* name;
        QByteArray payload;
    };
    // The last depth, 4000000000, consists of digits only but does not fit a signed 32-bit int.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated", dragged.left(dragged.size() - 1)},
        {"huge length", huge},
        {"odd length", odd},
        {"depth not a number", UI::writeModelNodePayload("Mixing", "InputChannel/Input/Gain", "x")},
        {"huge depth", UI::writeModelNodePayload("Mixing", "InputChannel/Input/Gain", "4000000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drop(c.payload);
        // The two rows are those of the good drop above; a refused payload neither adds nor
        // removes any.
        EXPECT_EQ(list()->topLevelItemCount(), 2);
    }
}

// ---------------------------------------------------------------------------
// List files

TEST_F(ExplorerFixture, ListFileRoundTripSkipsUnknownLines)
{
    ASSERT_EQ(list()->addItem(QStringLiteral("Mixing"), QStringLiteral("InputChannel:3/Input:0/Gain:0")), 0);
    ASSERT_EQ(list()->addItem(QStringLiteral("ConsoleSetup"), QStringLiteral("Common:0/SelectedCH:0")), 0);
    const QStringList saved = rowAddresses();
    fileAnswer = folder.filePath(QStringLiteral("two.alf"));
    explorer->action("action_monitoring_save")->trigger();  // no list file yet: asks
    QFile file(fileAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One address per line in the order of the rows, the last line ended like the others.
    EXPECT_EQ(file.readAll(), (saved.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    file.close();

    // A second explorer with no rows on the same models, so that what it shows can only come from
    // the file.
    UI::MMSExplorer other(nullptr, folder.path());
    for (auto& c : cores) {
        ASSERT_EQ(other.addModel(c.get()), 0);
    }
    other.action("action_monitoring_open")->trigger();
    QStringList reopened;
    for (int i = 0; i < other.monitoringList()->topLevelItemCount(); ++i) {
        reopened.push_back(other.monitoringList()->topLevelItem(i)->text(0));
    }
    EXPECT_EQ(reopened, saved);
    EXPECT_EQ(other.monitoringList()->listFile(), fileAnswer);

    // Lines of an unknown model, without "/" or unresolvable are skipped.
    QFile mixed(folder.filePath(QStringLiteral("mixed.alf")));
    ASSERT_TRUE(mixed.open(QIODevice::WriteOnly));
    // Only the last of the four lines can be resolved. Opening adds to the rows already there, so
    // the count goes from 2 to 3 instead of starting again.
    mixed.write("/Nothing/A:0/B:0\nMixing\n/Mixing/InputChannel:99/Input:0/Gain:0\n"
                "/Mixing/InputChannel:1/Input:0/Gain:0\n");
    mixed.close();
    fileAnswer = mixed.fileName();
    explorer->action("action_monitoring_open")->trigger();
    EXPECT_EQ(rowAddresses().size(), 3);
    EXPECT_EQ(rowAddresses().last(), QStringLiteral("/Mixing/InputChannel:1/Input:0/Gain:0"));
}

// ---------------------------------------------------------------------------
// Field image files

TEST_F(ExplorerFixture, StoreAndLoadFieldImages)
{
    const char* gainAddress = "/Mixing/InputChannel:0/Input:0/Gain:0";
    UI::ModelParameterList* tree = explorer->modelTree();
    // Saving and loading go by the check marks. With only Mixing checked, the messages below name
    // exactly one file.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    }
    QTreeWidgetItem* mixing = treeItem(QStringLiteral("Mixing"));
    ASSERT_NE(mixing, nullptr);
    mixing->setCheckState(0, Qt::Checked);
    tree->setCurrentItem(mixing);
    QComboBox* chooser = tree->fileChooser(mixing);
    ASSERT_NE(chooser, nullptr);

    // Names that leave the data folder are refused.
    for (const char* bad : {"../t1", "a/b", "", ".."}) {
        SCOPED_TRACE(bad);
        textAnswer = QString::fromLatin1(bad);
        // Setting an index that is already current sends no change signal, so the chooser goes to
        // 0 first; only the step to 1 then asks for a name.
        chooser->setCurrentIndex(0);
        chooser->setCurrentIndex(1);
        // No file may have appeared in the data folder, not even under a changed name.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }
    // Cancel writes nothing and keeps "new..." chosen.
    textAccepted = false;
    chooser->setCurrentIndex(0);
    chooser->setCurrentIndex(1);
    EXPECT_EQ(chooser->currentIndex(), 1);
    textAccepted = true;

    // The value to be stored; it has to be in the model before the file is made and saved.
    ASSERT_EQ(write(gainAddress, HVariant(static_cast<std::int32_t>(-600))), 0u);
    textAnswer = QStringLiteral("t1");
    chooser->setCurrentIndex(0);
    chooser->setCurrentIndex(1);
    EXPECT_EQ(chooser->currentText(), QStringLiteral("t1"));
    // File names are put together from the model, " - ", the chosen name and the ending; the
    // chooser shows only the name.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Mixing - t1.hmp"))));

    explorer->saveData();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), QStringLiteral("Store data to files|Mixing - t1.hmp\n"));

    UI::MonitoringParameterListItem* gain = monitor(QStringLiteral("Mixing/InputChannel/Input/Gain"));
    ASSERT_NE(gain, nullptr);
    // Changed after saving, so that reading -600 later proves that the file was loaded.
    ASSERT_EQ(write(gainAddress, HVariant(static_cast<std::int32_t>(1200))), 0u);
    deliver();
    // Clears the red left by the write above; the red checked below then comes from the load.
    list()->resetColor();
    explorer->loadData();
    EXPECT_EQ(messages.back(), QStringLiteral("Load data from files|Mixing - t1.hmp\n"));
    EXPECT_EQ(read(gainAddress).toInt(), -600);
    EXPECT_EQ(gain->text(UI::kColCurrent), QStringLiteral("-600"));
    EXPECT_EQ(gain->foreground(UI::kColCurrent).color(), QColor(Qt::red));

    // A damaged or foreign file never reaches the field.
    QFile good(folder.filePath(QStringLiteral("Mixing - t1.hmp")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray image = good.readAll();
    good.close();
    QByteArray otherField;
    {
        const QString path = folder.filePath(QStringLiteral("scratch.bin"));
        // A valid image, but of another field. It goes through a scratch file because the model
        // writes only to a path, and that file is removed again afterwards.
        ASSERT_EQ(core("Setup")->writeFile(QFile::encodeName(path).constData()), 0u);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        otherField = f.readAll();
        f.close();
        QFile::remove(path);
    }
    QByteArray badHash = image;
    // Flipping one bit is sure to change the byte, whatever it held. It lies within the first 88
    // bytes, the part that the "header only" case keeps.
    badHash[60] = static_cast<char>(badHash[60] ^ 0x01);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each case overwrites the file that is already chosen for Mixing, so loadData() picks it up
    // without another choice.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated", image.left(image.size() / 2)},
        {"header only", image.left(88)},
        {"longer", image + QByteArray(16, '\0')},
        {"other field", otherField},
        {"changed header", badHash},
    };
    // 300 differs from the stored -600, so an image that got through even in part could be
    // noticed.
    ASSERT_EQ(write(gainAddress, HVariant(static_cast<std::int32_t>(300))), 0u);
    deliver();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(folder.filePath(QStringLiteral("Mixing - t1.hmp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        explorer->loadData();
        EXPECT_EQ(messages.back(), QStringLiteral("Load data from files|No files were loaded!"));
        EXPECT_EQ(read(gainAddress).toInt(), 300);
    }
}

// Paths and names in the explorer's warnings on standard error show their
// control characters escaped, as in every log line: a file name cannot
// clear, colour or write on the terminal.
TEST_F(ExplorerFixture, WarningsShowNamesWithTheirControlCharactersEscaped)
{
    // Holds escape sequences, a carriage return and line feed, a bell and U+202E, a character that
    // reverses the direction of the text. The last one is no ASCII control character but must be
    // escaped as well.
    const QString odd = QString::fromUtf8("\x1b[2J\x1b[31mred\r\nfake line\a\xE2\x80\xAE");
    const char* shown = "\\x1b[2J\\x1b[31mred\\r\\nfake line\\a\\u202e";

    // A file that holds no image of the field.
    const QString junk = folder.filePath(QStringLiteral("Mixing - ") + odd + QStringLiteral(".hmp"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("not an image"), 12);
    }
    UI::ExplorerModelDataCollection wrapper(core("Mixing"));
    ::testing::internal::CaptureStderr();
    EXPECT_NE(wrapper.loadFromFile(junk), 0);
    const std::string image = ::testing::internal::GetCapturedStderr();
    // Searched for instead of compared whole, because the path of the temporary folder stands
    // before the name.
    EXPECT_NE(image.find(std::string(shown) + ".hmp does not hold an image of Mixing\n"), std::string::npos) << image;

    // A new file's name that is no plain name.
    UI::ModelParameterList* tree = explorer->modelTree();
    QTreeWidgetItem* mixing = treeItem(QStringLiteral("Mixing"));
    ASSERT_NE(mixing, nullptr);
    tree->setCurrentItem(mixing);
    QComboBox* chooser = tree->fileChooser(mixing);
    ASSERT_NE(chooser, nullptr);
    // The slash is what makes the name unacceptable; the rest is there to be shown in the warning.
    textAnswer = QStringLiteral("a/") + odd;
    // Done before the capture starts, so that the captured text holds only the warning about the
    // name.
    chooser->setCurrentIndex(0);
    ::testing::internal::CaptureStderr();
    chooser->setCurrentIndex(1);
    const std::string name = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(name, "[W] MMS Explorer: \"a/" + std::string(shown) + "\" is no plain file name\n");
    // The line feed is not looked for, since each warning ends with a real one.
    for (const std::string& text : {image, name}) {
        EXPECT_EQ(text.find('\x1b'), std::string::npos);
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.find('\a'), std::string::npos);
    }
}

TEST_F(ExplorerFixture, FileChooserListsOnlyTheModelsOwnFiles)
{
    // One file of the model, one with other upper and lower case, one of another model and one
    // with another ending.
    for (const char* name : {"Mixing - a.hmp", "mixing - b.HMP", "Setup - c.hmp", "Mixing - d.txt"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Created after the files exist, as the fixture's own explorer already had its models before.
    UI::MMSExplorer fresh(nullptr, folder.path());
    ASSERT_EQ(fresh.addModel(core("Mixing")), 0);
    QComboBox* chooser = fresh.modelTree()->fileChooser(fresh.modelTree()->topLevelItem(0));
    ASSERT_NE(chooser, nullptr);
    QStringList entries;
    // Starts at 3: the entries before it are left out, among them the one for a new file at index
    // 1.
    for (int i = 3; i < chooser->count(); ++i) {
        entries.push_back(chooser->itemText(i));
    }
    EXPECT_TRUE(entries.contains(QStringLiteral("a")));
    EXPECT_FALSE(entries.contains(QStringLiteral("c")));
    EXPECT_FALSE(entries.contains(QStringLiteral("d.txt")));
}

// ---------------------------------------------------------------------------
// Search

TEST_F(ExplorerFixture, SearchFindsEntriesAndAddsParameters)
{
    UI::SearchParameterWindow window;
    window.setModelList(explorer->modelTree());
    window.setMonitoringList(list());
    window.keyword()->setText(QStringLiteral("selectedch"));
    QTest::mouseClick(window.searchButton(), Qt::LeftButton);
    QStringList lines;
    for (int i = 0; i < window.results()->count(); ++i) {
        lines.push_back(window.results()->item(i)->text());
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("[PRM] /ConsoleSetup/Common/SelectedCH")));
    // The keyword is still in lower case, so it no longer matches "SelectedCH" once case counts.
    window.caseSensitivity()->setChecked(true);
    window.searchButtonPressed();
    EXPECT_EQ(window.results()->count(), 0);

    // Looks the entry up by its text, null when there is none. The items belong to the result list
    // and are replaced by a new search, so each one is fetched again just before use.
    const auto line = [&window](const QString& text) -> QListWidgetItem* {
        for (int i = 0; i < window.results()->count(); ++i) {
            if (window.results()->item(i)->text() == text) {
                return window.results()->item(i);
            }
        }
        return nullptr;
    };
    window.caseSensitivity()->setChecked(false);
    window.keyword()->setText(QStringLiteral("Common"));
    window.searchButtonPressed();
    ASSERT_NE(line(QStringLiteral("[COL] /ConsoleSetup/Common")), nullptr);
    window.itemDoubleClicked(line(QStringLiteral("[COL] /ConsoleSetup/Common")));
    // A double click on a collection adds nothing; only entries marked as parameters become rows.
    EXPECT_EQ(list()->topLevelItemCount(), 0);

    window.keyword()->setText(QStringLiteral("SelectedCH"));
    window.searchButtonPressed();
    ASSERT_NE(line(QStringLiteral("[PRM] /ConsoleSetup/Common/SelectedCH")), nullptr);
    window.itemDoubleClicked(line(QStringLiteral("[PRM] /ConsoleSetup/Common/SelectedCH")));
    EXPECT_EQ(rowAddresses(), QStringList{QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0")});

    window.keyword()->clear();
    window.searchButtonPressed();
    int entries = 0;
    for (QTreeWidgetItemIterator it(explorer->modelTree()); *it != nullptr; ++it) {
        ++entries;
    }
    // An empty keyword matches everything, so there is one result for each entry of the tree,
    // fields and collections included.
    EXPECT_EQ(window.results()->count(), entries);
}

// ---------------------------------------------------------------------------
// The models going and coming back

TEST_F(ExplorerFixture, ReleasedModelsLeaveNothingBehindAndComeBack)
{
    UI::MonitoringParameterListItem* gain = monitor(QStringLiteral("Mixing/InputChannel/Input/Gain"));
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(explorer->slider()->bound(), nullptr);
    // Must come before the models are destroyed: rows and slider hold on to their data until this
    // call lets go of them.
    explorer->releaseModels();
    EXPECT_EQ(explorer->modelTree()->topLevelItemCount(), 0);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(explorer->slider()->bound(), nullptr);
    EXPECT_EQ(explorer->modelCount(), 0u);
    cores = {};  // the models go, as the GUI system deletes them
    makeCores();
    // The new models exist but have not been added yet, so these three calls run on an empty
    // explorer and must simply do nothing.
    explorer->saveData();
    explorer->loadData();
    EXPECT_EQ(explorer->refresh(), 0);
    for (auto& c : cores) {
        ASSERT_EQ(explorer->addModel(c.get()), 0);
    }
    EXPECT_EQ(explorer->modelTree()->topLevelItemCount(), 18);
    // The fields return to the tree, but the monitored rows do not come back by themselves.
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_NE(monitor(QStringLiteral("Mixing/InputChannel/Input/Gain")), nullptr);
}

// No store is given: the snapshot controls stay disabled and do nothing;
// a stand-in store steps through its used slots.
TEST_F(ExplorerFixture, SnapshotSteppingNeedsAStore)
{
    EXPECT_FALSE(explorer->action("action_snapshot")->isEnabled());
    EXPECT_FALSE(explorer->action("action_snapshot_store")->isEnabled());
    explorer->incbuttonPressed();
    EXPECT_EQ(explorer->snapshotLabel()->text(), QStringLiteral("------------------"));

    // Five slots, of which 1 and 3 are used. An ID is one letter counted from 'a', so slot 1 is
    // "b" and slot 3 is "d", and indexOf turns it back: 'd' - 'a' = 3.
    struct Store : UI::ISnapshotAccess {
        int getCount(int) override { return 5; }
        int indexOf(const char* id, int) override { return id[0] - 'a'; }
        bool isUsed(int slot, int) override { return slot == 1 || slot == 3; }
        int getIdLength(int) override { return 2; }
        int getId(int slot, char* buffer, int) override
        {
            buffer[0] = static_cast<char>('a' + slot);
            buffer[1] = '\0';
            return 0;
        }
        int setName(const char*, const char*) override { return 0; }
        // Room for "S-b" or "S-d", three characters and the terminator.
        int getNameLength(const char*, int) override { return 4; }
        int getName(const char* id, char* buffer, int size) override
        {
            (void)std::snprintf(buffer, static_cast<std::size_t>(size), "S-%s", id);
            return 0;
        }
        int create(int) override { return 0; }
        int recall(const char* id) override
        {
            recalled = id;
            return 0;
        }
        int store(const char*) override { return 0; }
        int remove(const char*) override { return 0; }
        std::string recalled;
    } store;
    explorer->setSnapshotStore(&store);
    // Without a current snapshot a step down finds nothing to go to, and the current one stays
    // empty.
    explorer->decbuttonPressed();  // nothing current yet
    EXPECT_EQ(explorer->currentSnapshot(), QString());
    explorer->incbuttonPressed();
    EXPECT_EQ(explorer->snapshotLabel()->text(), QStringLiteral("001: S-b"));
    // Slot 2 is free and is passed over, so the step goes from 1 to 3.
    explorer->incbuttonPressed();
    EXPECT_EQ(explorer->snapshotLabel()->text(), QStringLiteral("003: S-d"));
    // Slot 4 is free as well, so the current snapshot stays where it is; stepping does not wrap
    // round to slot 1.
    explorer->incbuttonPressed();  // none above
    EXPECT_EQ(explorer->currentSnapshot(), QStringLiteral("d"));
    explorer->decbuttonPressed();
    EXPECT_EQ(explorer->currentSnapshot(), QStringLiteral("b"));
    EXPECT_TRUE(explorer->action("action_snapshot_recall")->isEnabled());
    explorer->action("action_snapshot_recall")->trigger();
    EXPECT_EQ(store.recalled, "b");
    // The store is local to this test while the explorer belongs to the fixture and lives longer,
    // so the pointer has to be taken back here.
    explorer->setSnapshotStore(nullptr);
}

}  // namespace

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer calls this function by its fixed name and ignores leaks whose call stack
    // contains a match for the pattern.
    return "leak:libfontconfig.so\n";
}
