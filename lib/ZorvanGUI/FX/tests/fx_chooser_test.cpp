/*
 * Drives the effect type chooser through a console built on simulated core memory and checks what
 * the user sees against what lands in that memory. A test writes effect names under /FX, opens the
 * view by its name with a kind, an id and a channel, clicks or notifies it, then reads names and
 * bank values back. Effects must be named before the view opens, because the selected button and
 * scroll position follow the name found then. Closing runs on after the call that starts it, so a
 * test waits for it before reopening or ending.
 */
#include "../../Popup/tests/popup_test_support.h"
#include "zorvangui_app.h"
#include "zv_qt_wait.h"

#include "Widget_ScrollBar.h"
#include "zorvancore_test_support.h"

#include "gui_PAButton.h"
#include "gui_PAScrollArea.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ZORVAN;
using Console = PopupTest::Console<zctest::CoreMemory>;
namespace ET = ZORVAN::EffectType;

// Each test gets its own memory and console. Assertions inside the void helpers leave only the
// helper, so the test body carries on after such a failure.
class FxChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The chooser's slides in and out are waited for, never timed.
        View_AbstractIncoming::setTimesForTests(10, 0);
        (void)ZgTest::consoleApp();
        ASSERT_EQ(memory.result, 0u);
        // The console works on the memory, so the memory's result is checked first. A failed
        // assertion here skips the test body, but TearDown still runs and copes with an empty
        // console pointer.
        console = std::make_unique<Console>(memory);
        ASSERT_EQ(console->result, 0u);
    }
    void TearDown() override
    {
        // The console goes while the memory it was built on still exists. The slide times are
        // static and would outlast the fixture, so they are set again for whatever runs next.
        console.reset();
        View_AbstractIncoming::setTimesForTests(0, 0);
    }

    static QVariantMap args(int kind, unsigned id, const ZorvanChInfo& channel)
    {
        // The cast lets a test pass a number outside the accepted kinds, such as 4, with the same
        // variant type as a real kind.
        return {{QStringLiteral("_FxKind"), QVariant::fromValue(static_cast<ET::KindEnum>(kind))},
                {QStringLiteral("_FxId"), QVariant(id)},
                {QStringLiteral("_ChInfo"), QVariant::fromValue(channel)}};
    }
    // Returns null when no chooser came up. The checks in here don't stop the test, so callers
    // assert the pointer before using it.
    View_FxSelectType* open(int kind, unsigned id, const ZorvanChInfo& channel = ZorvanChInfo(ZorvanChInfo::kInput, 0))
    {
        const HResult r = console->gui->openView(QStringLiteral("View_FxSelectType"), args(kind, id, channel), false);
        EXPECT_EQ(r, 0u);
        View_FxSelectType* view = console->chooser();
        if (view != nullptr) {
            // Fully shown.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return view->slideAnimation().state() == QAbstractAnimation::Stopped; }, 20000));
        }
        return view;
    }
    void setPlugin(const char* element, const char* name)
    {
        // The length counts the terminating zero: "Echo" is written as 5 bytes.
        const std::string address = std::string("/FX/") + element + "/Param:0/PluginName:0";
        ASSERT_EQ(console->write(address.c_str(), HVariant(name, static_cast<int>(std::strlen(name) + 1))), 0u);
    }
    std::string plugin(const char* element)
    {
        return console->readText((std::string("/FX/") + element + "/Param:0/PluginName:0").c_str());
    }
    std::int32_t bank(const char* element, int i)
    {
        return console->read((std::string("/FX/") + element + "/Param:0/Bank:0/Value:" + std::to_string(i)).c_str())
            .toInt();
    }
    void setBank(const char* element, int i, std::int32_t value)
    {
        const std::string a = std::string("/FX/") + element + "/Param:0/Bank:0/Value:" + std::to_string(i);
        ASSERT_EQ(console->write(a.c_str(), HVariant(value)), 0u);
    }
    // Gives false after 20 seconds instead of failing, so callers must assert the result. With no
    // chooser at the time of the call, an empty incoming layer is enough.
    bool waitClosed()
    {
        // The layer lets the view go at once; the view slides out after.
        View_FxSelectType* view = console->chooser();
        return QTest::qWaitFor(
            [&] {
                // A stopped animation alone proves nothing, since it is also stopped while the
                // view stands fully open. The view must be hidden as well.
                return console->incomingView().isEmpty() &&
                       (view == nullptr ||
                        (view->slideAnimation().state() == QAbstractAnimation::Stopped && !view->isVisible()));
            },
            20000);
    }

    // Declared before the console so that it is destroyed after it.
    zctest::CoreMemory memory{"QZ6", ZorvanProductInfo::kModelQZ6, true};
    std::unique_ptr<Console> console;
};

TEST_F(FxChooserTest, GridOfTwentyPictureButtons)
{
    setPlugin("FX:0", "ReverbHall");
    View_FxSelectType* view = open(ET::kRackFx1, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), QRect(0, 46, 800, 434));
    EXPECT_EQ(view->buttonMode(), View_AbstractIncoming::kCloseOnly);
    EXPECT_TRUE(view->closeButton()->isVisibleTo(view));
    EXPECT_FALSE(view->okButton()->isVisibleTo(view));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral(":/FX/FX_ttl_type"));
    ASSERT_NE(view->scrollArea(), nullptr);
    ASSERT_NE(view->scrollBar(), nullptr);
    EXPECT_EQ(view->scrollArea()->geometry(), QRect(34, 72, 725, 346));
    EXPECT_EQ(view->layoutRowCount(), 7);
    EXPECT_TRUE(view->needsScroll());
    // 7 rows of 108 plus 69 make 825 pixels, more than the 346 of the scroll area, hence the need
    // to scroll.
    EXPECT_EQ(view->baseContents()->size(), QSize(725, 7 * 108 + 69));
    EXPECT_TRUE(view->scrollBar()->isVisibleTo(view));
    EXPECT_EQ(view->scrollBar()->buddy(), view->scrollArea());

    // Slot j of the grid: row j / 4, column j % 4.
    const int slots[20] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 11, 16, 17, 18, 19, 24, 7, 20};
    for (int type = 0; type < 20; ++type) {
        SCOPED_TRACE(type);
        UIWidgets::PAButton* b = view->typeButton(type);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), ET::pluginName(static_cast<unsigned>(type)));
        // Type 12 sits in slot 11, which is row 2, column 3, so its button starts at x = 3 * 154 +
        // 58 = 520 and y = 2 * 108 + 15 = 231. Slots 14, 15 and 21 to 23 stay empty, which is why
        // 20 types reach down to slot 24 in row 6.
        EXPECT_EQ(b->geometry(), QRect((slots[type] % 4) * 154 + 58, (slots[type] / 4) * 108 + 15, 154, 108));
        EXPECT_EQ(b->holdTime(), 300);
        EXPECT_TRUE(b->isEnabled());
        EXPECT_EQ(b->isOn(), type == ET::kReverbHall);
        EXPECT_EQ(view->rowOfType(type), slots[type] / 4);
    }
    // Types run from 0 to 19, so 20 is the first index without a button.
    EXPECT_EQ(view->typeButton(20), nullptr);

    // Closed: the buttons go.
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(view->typeButton(0), nullptr);
}

TEST_F(FxChooserTest, SlotOneFollowsTheKindAndId)
{
    struct Case {
        int kind;
        unsigned id;
        const char* element;
    };
    // Four different names, so reading the wrong element shows up as a wrong name.
    setPlugin("FX:0", "ReverbRoom");
    setPlugin("FX:1", "Chorus");
    setPlugin("InsFX:3", "Echo");
    setPlugin("InsFX:0", "Phaser");
    // The id picks the element for kInsertFx and kRackFx. kRackFx1 and kRackFx2 name their rack
    // themselves, so the ids 1 and 5 given with them must have no effect.
    for (const Case& c : {Case{ET::kInsertFx, 3, "InsFX:3"}, Case{ET::kRackFx2, 5, "FX:1"},
                          Case{ET::kRackFx1, 1, "FX:0"}, Case{ET::kRackFx, 1, "FX:1"}}) {
        SCOPED_TRACE(c.element);
        View_FxSelectType* view = open(c.kind, c.id);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->fxKind(), c.kind);
        // The chooser's own copy takes the effect's name, and the button of
        // that type shows it selected.
        EXPECT_EQ(console->readText("/ConsoleStatus/GUI:0/View_FxSelectType:0/PluginName:0"), plugin(c.element));
        const int current = ET::kindFromName(QString::fromStdString(plugin(c.element)));
        ASSERT_NE(view->typeButton(current), nullptr);
        EXPECT_TRUE(view->typeButton(current)->isOn());
        EXPECT_EQ(View_FxSelectType::buttonTypeName(*view->typeButton(current)).toStdString(), plugin(c.element));
        // The view has to be gone before the next round opens it with another kind and id.
        ASSERT_EQ(console->gui->closeView(QStringLiteral("LayerIncoming"), QString(), false), 0u);
        ASSERT_TRUE(waitClosed());
    }
}

TEST_F(FxChooserTest, OpensScrolledToTheCurrentType)
{
    struct Case {
        const char* name;
        int offset;
    };
    // The last offset is the content height less the visible height, 825 - 346 = 479, the furthest
    // the content can scroll. DualPitch lands between the two ends at 378.
    for (const Case& c : {Case{"DualPitch", 378}, Case{"ReverbStage", 0}, Case{"PingPongDelay", 0},
                          Case{"MultiBandComp", 7 * 108 + 69 - 346}}) {
        SCOPED_TRACE(c.name);
        setPlugin("FX:1", c.name);
        View_FxSelectType* view = open(ET::kRackFx2, 0);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->scrollArea()->offsetValue(), c.offset);
        ASSERT_EQ(console->gui->closeView(QStringLiteral("LayerIncoming"), QString(), false), 0u);
        ASSERT_TRUE(waitClosed());
    }
}

TEST_F(FxChooserTest, PressingTheCurrentTypeClosesWithoutWriting)
{
    setPlugin("InsFX:3", "Echo");
    // A marker value: choosing a type resets the bank, so 12345 surviving shows that no reset ran.
    setBank("InsFX:3", 0, 12345);
    View_FxSelectType* view = open(ET::kInsertFx, 3);
    ASSERT_NE(view, nullptr);
    UIWidgets::PAButton* echo = view->typeButton(ET::kEcho);
    ASSERT_NE(echo, nullptr);
    QTest::mouseClick(echo, Qt::LeftButton);
    // The buttons lock with the click while the view still counts as open, so both checks must
    // come before the wait.
    EXPECT_FALSE(echo->clickable());
    EXPECT_EQ(console->incomingView(), QStringLiteral("View_FxSelectType"));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(plugin("InsFX:3"), "Echo");
    EXPECT_EQ(bank("InsFX:3", 0), 12345);
}

TEST_F(FxChooserTest, ChoosingWritesTheNameAndResetsThatEffectOnly)
{
    // Channel index 0: the effect at "index / 2" would be insert 0, not the
    // insert 3 whose name the chooser writes.
    setPlugin("InsFX:3", "ReverbHall");
    setPlugin("InsFX:0", "ReverbHall");
    // The same marker in both inserts: it must vanish from insert 3 and stay in insert 0.
    for (int i = 0; i < 4; ++i) {
        setBank("InsFX:3", i, 777);
        setBank("InsFX:0", i, 777);
    }
    View_FxSelectType* view = open(ET::kInsertFx, 3, ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_NE(view, nullptr);
    UIWidgets::PAButton* output = view->typeButton(ET::kSingleDelay);
    ASSERT_NE(output, nullptr);
    // Held past the hold time, then released.
    QTest::mousePress(output, Qt::LeftButton);
    // The button reports pressed only once its 300 ms hold time has run out, so the release must
    // wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output->isPressed(); }, 20000));
    EXPECT_TRUE(output->isOn());
    QTest::mouseRelease(output, Qt::LeftButton);
    // Read without waiting: the name is written by the time the release has been handled.
    EXPECT_EQ(plugin("InsFX:3"), "SingleDelay");
    // The new type's defaults, as the effect access knows them.
    FXAPI::FxModelAccess defaults;
    defaults.setModelDataCollection(console->gui->modelCollection());
    // Opened after the choice, so that it finds the new type in insert 3 and gives that type's
    // parameter rows.
    ASSERT_EQ(defaults.open(FXAPI::FxModelAccess::EffectSlot::Insert, 3, FXAPI::FxModelAccess::OpenMode::Keep), 0u);
    ASSERT_GE(defaults.getEffectType(), 0);
    for (int i = 0; i < 4; ++i) {
        const FXAPI::FxParamInfo* row = defaults.getParamInfo(i);
        // A value without a parameter row is expected to be 0, so nothing of the old 777 may
        // remain there either.
        EXPECT_EQ(bank("InsFX:3", i), row != nullptr ? row->defaultValue : 0) << i;
        EXPECT_EQ(bank("InsFX:0", i), 777) << i;
    }
    EXPECT_EQ(plugin("InsFX:0"), "ReverbHall");
    EXPECT_FALSE(output->clickable());
    ASSERT_TRUE(waitClosed());
}

TEST_F(FxChooserTest, RecallAndChannelChangeClose)
{
    setPlugin("FX:0", "Flange");
    View_FxSelectType* view = open(ET::kRackFx1, 0);
    ASSERT_NE(view, nullptr);
    // A recall re-reads the type, locks the buttons and closes 200 ms later.
    setPlugin("FX:0", "Phaser");
    // Writing the name alone doesn't stand for a recall; the notification is what makes the open
    // view read it again.
    ASSERT_EQ(console->gui->notifyView({{QStringLiteral("_NotificationType"), QStringLiteral("_Recalled")}},
                                       QStringLiteral("LayerIncoming"), QStringLiteral("View_FxSelectType"), false),
              0u);
    EXPECT_EQ(console->readText("/ConsoleStatus/GUI:0/View_FxSelectType:0/PluginName:0"), "Phaser");
    EXPECT_FALSE(view->typeButton(ET::kChorus)->clickable());
    // Still the opening direction, because the delayed close has not begun. Waiting before this
    // check would let it start.
    EXPECT_EQ(view->slideAnimation().direction(), QAbstractAnimation::Forward);
    ASSERT_TRUE(waitClosed());

    // A change of the selected channel closes at once.
    view = open(ET::kRackFx1, 0);
    ASSERT_NE(view, nullptr);
    // Input 5 differs from input 0, the channel the view was opened with.
    const std::uint32_t other = ZorvanChInfo(ZorvanChInfo::kInput, 5).encode();
    ASSERT_EQ(console->write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(other)), 0u);
    EXPECT_FALSE(view->typeButton(ET::kChorus)->clickable());
    // The buttons lock during the write itself, but the slide out is checked only after pending
    // events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->slideAnimation().direction(), QAbstractAnimation::Backward);
    ASSERT_TRUE(waitClosed());
    // Neither way of closing may change the effect's name.
    EXPECT_EQ(plugin("FX:0"), "Phaser");
}

TEST_F(FxChooserTest, QuickDragScrollsWithoutChoosing)
{
    setPlugin("FX:0", "ReverbHall");
    View_FxSelectType* view = open(ET::kRackFx1, 0);
    ASSERT_NE(view, nullptr);
    UIWidgets::PAButton* stage = view->typeButton(ET::kReverbStage);
    ASSERT_NE(stage, nullptr);
    const int before = view->scrollArea()->offsetValue();
    // The drag goes from y = 80 to y = 10, inside the button's height of 108. The release
    // therefore still hits the button, and only the scrolling can keep it from choosing.
    QTest::mousePress(stage, Qt::LeftButton, Qt::NoModifier, QPoint(70, 80));
    // Moves with the button held, as the window delivers them to the
    // widget under the press.
    for (int y : {60, 30, 10}) {
        // In a Qt move event the changed button is none, and the held one is given in the button
        // state.
        QMouseEvent move(QEvent::MouseMove, QPointF(70, y), QPointF(stage->mapToGlobal(QPoint(70, y))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        (void)QApplication::sendEvent(stage, &move);
    }
    QTest::mouseRelease(stage, Qt::LeftButton, Qt::NoModifier, QPoint(70, 10));
    EXPECT_NE(view->scrollArea()->offsetValue(), before);
    EXPECT_FALSE(stage->isPressed());
    EXPECT_FALSE(stage->isOn());
    EXPECT_TRUE(stage->clickable());
    // Past the hold time nothing is pressed either.
    ASSERT_TRUE(zvWaitPastTimers(400));
    EXPECT_FALSE(stage->isPressed());
    EXPECT_EQ(plugin("FX:0"), "ReverbHall");
    EXPECT_EQ(console->readText("/ConsoleStatus/GUI:0/View_FxSelectType:0/PluginName:0"), "ReverbHall");
    EXPECT_EQ(console->incomingView(), QStringLiteral("View_FxSelectType"));
}

TEST_F(FxChooserTest, BadArgumentsOpenNothingAndShowNoButtons)
{
    const ZorvanChInfo input(ZorvanChInfo::kInput, 0);
    std::vector<QVariantMap> cases;
    QVariantMap noKind = args(0, 0, input);
    noKind.remove(QStringLiteral("_FxKind"));
    cases.push_back(noKind);
    // The numbers 4 and -1 are both refused as kinds, while the other cases keep kind 0 so that
    // only the id or the channel is at fault.
    cases.push_back(args(4, 0, input));
    QVariantMap negative = args(0, 0, input);
    negative.insert(QStringLiteral("_FxKind"), -1);
    cases.push_back(negative);
    QVariantMap noId = args(0, 0, input);
    noId.remove(QStringLiteral("_FxId"));
    cases.push_back(noId);
    QVariantMap noChannel = args(0, 0, input);
    noChannel.remove(QStringLiteral("_ChInfo"));
    cases.push_back(noChannel);
    cases.push_back(args(0, 0, ZorvanChInfo(ZorvanChInfo::kInvalidCode)));
    QVariantMap wrongType = args(0, 0, input);
    // The key is present but holds a string instead of a channel value.
    wrongType.insert(QStringLiteral("_ChInfo"), QStringLiteral("CH 1"));
    cases.push_back(wrongType);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        UIWidgets::ViewHolder* holder = console->gui->viewHolder(QStringLiteral("View_FxSelectType"));
        ASSERT_NE(holder, nullptr);
        ASSERT_EQ(holder->instantiate(), 0u);
        auto* view = dynamic_cast<View_FxSelectType*>(holder->view());
        ASSERT_NE(view, nullptr);
        QVariantMap a = cases[i];
        // Called directly on the instantiated view, so that its own result code can be checked. It
        // gets a copy, which leaves the list of cases untouched.
        EXPECT_EQ(view->onOpen(QRect(0, 46, 800, 434), a), View_FxSelectType::kBadArguments);
        EXPECT_EQ(view->typeButton(0), nullptr);
        // A refused kind must not be kept by the view either.
        EXPECT_NE(view->fxKind(), 4);
    }
    // A grid-less rack number: no buttons, nothing to choose.
    View_FxSelectType* view = open(ET::kRackFx, 2);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->typeButton(0), nullptr);
    EXPECT_EQ(View_FxSelectType::typeLayout(ET::kRackFx, 2), nullptr);
    EXPECT_EQ(View_FxSelectType::typeLayout(ET::kInsertFx, 6), nullptr);
    // Insert 5 is the last with a grid; 6 already gives null.
    EXPECT_NE(View_FxSelectType::typeLayout(ET::kInsertFx, 5), nullptr);
    EXPECT_FALSE(View_FxSelectType::isTypeAvailable(ET::kRackFx1, 20, 0));
}

}  // namespace
