// The channel view: stepping through the channels, what each kind shows,
// the direct out, pairs and meters, the fader, pan and on button driven
// with the mouse, the fade binding, the module bookkeeping of opening and
// closing, and the channel menu.

#include "main_screens_test_support.h"

#include "Main/View_ChView.h"
#include "Widget_AbstractModuleThumb.h"
#include "Widget_FaderOnButton.h"
#include "Widget_Meter.h"
#include "Widget_PopupMenu.h"
#include "Widget_Slider.h"
#include "ZorvanContextMenu.h"

#include "ZorvanMMSLinkControl.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PATable.h"

namespace {

using MainTest::TestPage;
using ZORVAN::View_ChView;
using ZORVAN::ZorvanChInfo;

// Module numbers held at this address are not the thumbnails' tags. The thumbnail tagged 7, for
// example, stands for module 6, so a test that mixes the two numberings checks the wrong thing.
constexpr const char* kChViewModule = "/ConsoleStatus/GUI:0/Module:0";

class ChannelView : public MainTest::MainScreenTest {
protected:
    // The base set-up comes first because the registrations below go through its screen, and
    // show() comes last, once the views a test may open are known. The channel view and two pages
    // are live objects, while the recorded ones are there for their log or their name on a layer.
    void SetUp() override
    {
        MainScreenTest::SetUp();
        screen->add<View_ChView>("LayerChView", "View_ChView");
        for (const char* p : {"View_SelChEQ", "View_SelChInput"}) {
            screen->add<TestPage>("LayerMain", p);
        }
        for (const char* v : {"View_SelChView", "View_SelChGate", "View_SelChComp", "View_SelChDelay",
                              "View_SelChEmpty", "View_SelChSendFrom", "View_SelChAssign", "View_SelChToAUX",
                              "View_SelChFx", "View_SelChOutput", "View_SelChMember", "View_SelChGEQ"}) {
            screen->record("LayerMain", v);
        }
        screen->record("LayerNavigation", "View_SelChNavigation");
        screen->record("LayerIncoming", "View_KeyboardChAttribute");
        screen->record("LayerService", "View_SettingRecallSafe");
        screen->record("LayerConfirmation", "View_ConfirmReturnDefaultChSetting", false);
        show();
    }
    // Selects before opening, so that the view comes up on the wanted channel. The checks are
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    View_ChView* openChView(const ZorvanChInfo& channel)
    {
        select(channel);
        EXPECT_EQ(open("View_ChView"), 0u);
        View_ChView* v = screen->view<View_ChView>("View_ChView");
        EXPECT_NE(v, nullptr);
        return v;
    }
    // Visibility is asked relative to the view, so the answer depends on the widget and the
    // parents between it and the view. A tag without a widget reads as hidden.
    bool shown(View_ChView* v, int tag)
    {
        QWidget* w = v->widgetByTag(tag);
        return w != nullptr && w->isVisibleTo(v);
    }
    // Returns the tags of the visible thumbnails in list order. Hidden ones are left out, so the
    // result can be shorter than the list passed in.
    std::vector<int> codes(const QList<ZORVAN::Widget_AbstractModuleThumb*>& thumbs)
    {
        std::vector<int> out;
        for (auto* t : thumbs) {
            if (t->isVisibleTo(t->window())) {
                out.push_back(static_cast<int>(t->tag()));
            }
        }
        return out;
    }
    // Moves in four equal steps before the release. From y 180 to y 60 the moves arrive at 150,
    // 120, 90 and 60, so the widget sees a gradual drag and not one jump.
    static void drag(QWidget* w, QPoint from, QPoint to)
    {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = from + (to - from) * i / 4;
            // Built by hand so that the event says the left button is held. The button that caused
            // the event is NoButton, as Qt has it for moves.
            QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            (void)QCoreApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    }
};

// The order is a ring: going back from the first input lands on the last Matrix. Between the last
// stereo Mix and the Stereo lies the Monitor, which is passed over in both directions.
TEST_F(ChannelView, SteppingSkipsTheMonitor)
{
    struct Row {
        const char* name;
        ZorvanChInfo from;
        bool next;
        ZorvanChInfo to;
    };
    // Channel numbers count from 0, so kInput 31 is the input 32 of the row's name, and the step
    // after it changes the kind to kInput2 and restarts at 0.
    const Row rows[] = {
        {"back from input 1", ZorvanChInfo(ZorvanChInfo::kInput, 0), false, ZorvanChInfo(ZorvanChInfo::kMatrix, 3)},
        {"on from the last stereo Mix", ZorvanChInfo(ZorvanChInfo::kStMix, 11), true,
         ZorvanChInfo(ZorvanChInfo::kStereo, 0)},
        {"back from the first Stereo", ZorvanChInfo(ZorvanChInfo::kStereo, 0), false,
         ZorvanChInfo(ZorvanChInfo::kStMix, 11)},
        {"on within the kind", ZorvanChInfo(ZorvanChInfo::kInput, 4), true, ZorvanChInfo(ZorvanChInfo::kInput, 5)},
        {"on from input 32 to the second block", ZorvanChInfo(ZorvanChInfo::kInput, 31), true,
         ZorvanChInfo(ZorvanChInfo::kInput2, 0)},
    };
    View_ChView* v = openChView(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row sets its own starting channel, so a wrong step in one row does not carry over
        // into the next. The view stays open throughout.
        select(r.from);
        QWidget* button = v->widgetByTag(r.next ? 104 : 103);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        deliver();
        // The step must reach both the console's selected channel and the view's own idea of it.
        // Checking one alone would miss a view that moved without writing, or wrote without
        // following.
        EXPECT_TRUE(ZorvanChInfo(readCode("/ConsoleSetup/Common:0/SelectedCH:0")).isSameChannel(r.to));
        EXPECT_TRUE(v->selectedChannel().isSameChannel(r.to));
    }
}

// One open view passes through all the rows. Each kind therefore has to bring back what the kind
// before it hid, as the Mix does with the plate after the Group.
TEST_F(ChannelView, WhatEachKindShows)
{
    struct Row {
        ZorvanChInfo channel;
        // The plate column covers tags 101 to 104, which include the two step buttons 103 and 104.
        // A Group, with plate false, can't be stepped away from with the mouse.
        bool plate, muteSafe, recallSafe, directOut, on, pan, meters;
    };
    const Row rows[] = {
        {ZorvanChInfo(ZorvanChInfo::kInput, 8), true, true, true, true, true, true, true},
        {ZorvanChInfo(ZorvanChInfo::kInput2, 2), true, true, true, false, true, true, true},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 0), true, true, true, false, true, true, true},
        {ZorvanChInfo(ZorvanChInfo::kFxRtn, 0), true, true, true, false, true, true, true},
        {ZorvanChInfo(ZorvanChInfo::kDCA, 0), true, false, true, false, true, false, false},
        {ZorvanChInfo(ZorvanChInfo::kGroup, 0), false, false, true, false, true, true, false},
        {ZorvanChInfo(ZorvanChInfo::kMix, 0), true, false, true, false, true, false, true},
        {ZorvanChInfo(ZorvanChInfo::kStMix, 0), true, false, true, false, true, true, true},
        {ZorvanChInfo(ZorvanChInfo::kMonitor, 0), true, false, false, false, false, false, false},
        {ZorvanChInfo(ZorvanChInfo::kMono, 0), true, false, true, false, true, false, true},
        {ZorvanChInfo(ZorvanChInfo::kStereo, 0), true, false, true, false, true, true, true},
        {ZorvanChInfo(ZorvanChInfo::kMatrix, 0), true, false, true, false, true, false, true},
    };
    View_ChView* v = openChView(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.channel.getText(ZorvanChInfo::kStyleNumber));
        select(r.channel);
        for (int tag : {101, 102, 103, 104}) {
            EXPECT_EQ(shown(v, tag), r.plate) << tag;
        }
        EXPECT_EQ(shown(v, 105), r.muteSafe);
        EXPECT_EQ(shown(v, 107), r.recallSafe);
        EXPECT_EQ(shown(v, 125), r.directOut);
        EXPECT_EQ(shown(v, 126), r.directOut);
        EXPECT_EQ(v->onButton()->isVisibleTo(v), r.on);
        // Tag 130 has no column because it is expected for every row, even for the Monitor, which
        // otherwise keeps only the plate.
        EXPECT_EQ(shown(v, 130), true);
        EXPECT_EQ(shown(v, 131), r.pan);
        // Either tag counts, because a channel shows 132 when it has one meter and 133 when it has
        // two. The pairing test below tells the two apart.
        EXPECT_EQ(shown(v, 132) || shown(v, 133), r.meters);
    }
}

// Index 8 is shown to the user as 9, on both direct out labels.
TEST_F(ChannelView, DirectOutNumbersMetersAndPoint)
{
    View_ChView* v = openChView(ZorvanChInfo(ZorvanChInfo::kInput, 8));
    for (int tag : {126, 127}) {
        auto* label = qobject_cast<UIWidgets::PALabel*>(v->widgetByTag(tag));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("9")) << tag;
    }
    // The second input block meters counting on after the first block.
    select(ZorvanChInfo(ZorvanChInfo::kInput2, 2));
    auto* meter = qobject_cast<ZORVAN::Widget_Meter*>(v->widgetByTag(132));
    ASSERT_NE(meter, nullptr);
    // The first block has 32 inputs, so index 2 of the second block is element 32 + 2 = 34.
    EXPECT_EQ(meter->accessor().element, 34u);
    EXPECT_EQ(meter->accessor().meterPoint, 24);
    EXPECT_EQ(meter->accessor().meterType, 0);

    // The point: the pull-down writes through the point's expression; a
    // point none of the four texts names leaves button and list alone.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 8));
    const char* point = "/Mixing/InputChannel:8/DirectOut:0/Point:0";
    QTest::mouseClick(v->directOutButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(v->directOutPopup()->isVisible());
    // The signal is emitted directly, so this checks what the view does with row 2 and not how the
    // table turns a click into a row. Row 2 has to arrive in memory as 100, not as the row number.
    Q_EMIT v->directOutPopup()->selected(2);
    deliver();
    EXPECT_EQ(read(point), 100);
    EXPECT_EQ(v->directOutButton()->text(), QStringLiteral("Pre Fader"));
    EXPECT_EQ(v->directOutPopup()->table()->selectedIndex(), 2);
    // 10 has no text of its own. Both the button and the selected row must stay at what 100 gave
    // them, or the two would disagree.
    write(point, HVariant(std::int32_t(10)));
    EXPECT_EQ(v->directOutButton()->text(), QStringLiteral("Pre Fader"));
    EXPECT_EQ(v->directOutPopup()->table()->selectedIndex(), 2);
    // The way back from memory: 20 is row 0, so a point changed elsewhere moves the text and the
    // list together.
    write(point, HVariant(std::int32_t(20)));
    EXPECT_EQ(v->directOutButton()->text(), QStringLiteral("Pre DG"));
    EXPECT_EQ(v->directOutPopup()->table()->selectedIndex(), 0);
}

TEST_F(ChannelView, AMixShowsItsBalanceAndTwoMetersOnlyWhilePaired)
{
    // Opened before the pair exists, so the later checks prove that an open view follows a new
    // link without being reopened or selected again.
    View_ChView* v = openChView(ZorvanChInfo(ZorvanChInfo::kMix, 2));
    EXPECT_FALSE(v->isPaired());
    EXPECT_FALSE(shown(v, 131));
    EXPECT_TRUE(shown(v, 132));
    EXPECT_FALSE(shown(v, 133));
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanMMSLinkControl link;
    ASSERT_EQ(link.init(&fields), 0u);
    // ASSERT, because everything after this line describes a paired Mix and would only add
    // misleading failures if the link was not made.
    ASSERT_FALSE(hlib_failed(link.pair(ZorvanChInfo(ZorvanChInfo::kMix, 2), ZorvanChInfo(ZorvanChInfo::kMix, 3))));
    deliver();
    EXPECT_TRUE(v->isPaired());
    EXPECT_TRUE(v->leftChannel().isSameChannel(ZorvanChInfo(ZorvanChInfo::kMix, 2)));
    EXPECT_TRUE(v->rightChannel().isSameChannel(ZorvanChInfo(ZorvanChInfo::kMix, 3)));
    EXPECT_TRUE(shown(v, 131));
    // The same slider serves as pan and as balance, and this flag tells which. It has to change
    // with the pairing, not just the slider's visibility.
    EXPECT_TRUE(v->panSlider()->balance);
    EXPECT_FALSE(shown(v, 132));
    EXPECT_TRUE(shown(v, 133));
    EXPECT_TRUE(shown(v, 134));
    // The tags run against the sides: 134 carries the left channel, element 2, and 133 the right
    // one, element 3. Swapping them would show each level on the wrong side.
    EXPECT_EQ(qobject_cast<ZORVAN::Widget_Meter*>(v->widgetByTag(134))->accessor().element, 2u);
    EXPECT_EQ(qobject_cast<ZORVAN::Widget_Meter*>(v->widgetByTag(133))->accessor().element, 3u);
    EXPECT_EQ(v->widgetByTag(341)->x(), 550);
}

// The assertions compare against the value before the gesture or against a limit, since the exact
// result of a drag depends on the slider's geometry.
TEST_F(ChannelView, FaderPanAndOnDrivenWithTheMouse)
{
    View_ChView* v = openChView(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    const char* level = "/Mixing/InputChannel:3/Fader:0/Level:0";
    const char* on = "/Mixing/InputChannel:3/Fader:0/On:0";
    const char* pan = "/Mixing/InputChannel:3/ToStereo:0/Pan:0";
    const std::int32_t before = read(level);
    ZORVAN::Widget_Slider* fader = v->faderSlider();
    ASSERT_NE(fader, nullptr);
    // Widget coordinates grow downwards, so going from y 180 to y 60 is a push up and the level
    // has to rise.
    drag(fader, QPoint(22, 180), QPoint(22, 60));
    deliver();
    EXPECT_GT(read(level), before);
    // Without a fade the slider is bound to the fader level itself, which is why the drag shows up
    // there directly.
    EXPECT_FALSE(v->isFadingBinding());
    const std::int32_t onBefore = read(on);
    QTest::mouseClick(v->onButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    deliver();
    EXPECT_NE(read(on), onBefore);
    drag(v->panSlider(), QPoint(39, 15), QPoint(70, 15));
    deliver();
    EXPECT_GT(read(pan), 0);
}

TEST_F(ChannelView, AFadeMovesTheFaderAndTheUsersMoveCopiesTheFadeLevel)
{
    View_ChView* v = openChView(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    const char* level = "/Mixing/InputChannel:4/Fader:0/Level:0";
    const char* fadeOn = "/ConsoleStatus/Fading:0/InputChannel:4/On:0";
    const char* fadeLevel = "/ConsoleStatus/Fading:0/InputChannel:4/Level:0";
    // Both levels are set before the fade is switched on and differ from each other, so the
    // binding changes over with known values and a mix-up of the two addresses shows.
    write(level, HVariant(std::int32_t(-2000)));
    write(fadeLevel, HVariant(std::int32_t(-1000)));
    write(fadeOn, HVariant(std::int32_t(1)));
    ASSERT_TRUE(v->isFadingBinding());
    ASSERT_NE(v->faderSlider()->modelData(0), nullptr);
    // The binding is checked by address, because a slider position alone would not tell which of
    // the two parameters it follows.
    EXPECT_STREQ(v->faderSlider()->modelData(0)->getAddress(), fadeLevel);
    // The fade runs: the fader follows the fade level, the fader level
    // stays until the user moves the fader.
    write(fadeLevel, HVariant(std::int32_t(-500)));
    EXPECT_EQ(read(level), -2000);
    // The slider writes to the fade level, its bound parameter, and the view has to copy that
    // value to the fader level. Without the copy the fader would fall back to -2000 when the fade
    // ends.
    drag(v->faderSlider(), QPoint(22, 150), QPoint(22, 90));
    deliver();
    EXPECT_NE(read(fadeLevel), -500);
    EXPECT_EQ(read(level), read(fadeLevel));
    // The fade ends: back to the fader level.
    write(fadeOn, HVariant(std::int32_t(0)));
    EXPECT_FALSE(v->isFadingBinding());
    EXPECT_STREQ(v->faderSlider()->modelData(0)->getAddress(), level);
}

TEST_F(ChannelView, OpeningKeepsThePageModuleAndClosingRestoresIt)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    // 7 is not the EQ page's number, so the 3 read after opening must have been written by the
    // opening itself.
    write(kChViewModule, HVariant(std::int32_t(7)));
    ASSERT_EQ(open("View_ChView"), 0u);
    EXPECT_EQ(read(kChViewModule), 3);
    // Stands for the user marking another module while the view is open. Closing has to put back
    // the number of the page underneath, which is 3 again.
    write(kChViewModule, HVariant(std::int32_t(6)));
    ASSERT_EQ(close("LayerChView"), 0u);
    EXPECT_EQ(read(kChViewModule), 3);
    // Over the selected-channel overview: 17.
    ASSERT_EQ(open("View_SelChView"), 0u);
    ASSERT_EQ(open("View_ChView"), 0u);
    ASSERT_EQ(close("LayerChView"), 0u);
    EXPECT_EQ(read(kChViewModule), 17);
}

// The lists hold thumbnail tags, not module numbers, and their order matters because the vectors
// are compared element by element.
TEST_F(ChannelView, ModuleRowsByKind)
{
    struct Row {
        ZorvanChInfo channel;
        std::vector<int> main;
        std::vector<int> sub;
        int meters;
    };
    // Two inputs are listed because the rows differ within a kind: input index 2 has a thumbnail
    // tagged 20 and index 8 does not. The DCA and the Monitor cover an empty second and an empty
    // first row.
    const Row rows[] = {
        {ZorvanChInfo(ZorvanChInfo::kInput, 2), {0, 1, 4, 7, 8}, {10, 11, 13, 17, 20}, 4},
        {ZorvanChInfo(ZorvanChInfo::kInput, 8), {0, 1, 4, 7, 8}, {10, 11, 13, 17}, 4},
        {ZorvanChInfo(ZorvanChInfo::kDCA, 1), {2}, {}, 0},
        {ZorvanChInfo(ZorvanChInfo::kMonitor, 0), {}, {16}, 0},
        {ZorvanChInfo(ZorvanChInfo::kStereo, 0), {4, 5, 8}, {16}, 4},
        {ZorvanChInfo(ZorvanChInfo::kMix, 1), {3, 4, 5, 8}, {16}, 4},
    };
    View_ChView* v = openChView(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.channel.getText(ZorvanChInfo::kStyleNumber));
        select(r.channel);
        EXPECT_EQ(codes(v->mainThumbs()), r.main);
        EXPECT_EQ(codes(v->subThumbs()), r.sub);
        EXPECT_EQ(v->thumbMeters().size(), r.meters);
    }
    // A DCA's only thumbnail carries its "ASSIGN" name above it.
    select(ZorvanChInfo(ZorvanChInfo::kDCA, 1));
    EXPECT_TRUE(shown(v, 111));
    EXPECT_FALSE(shown(v, 112));
    // The Stereo's EQ thumbnail carries two meters, the left one at point 4.
    select(ZorvanChInfo(ZorvanChInfo::kStereo, 0));
    // Searches the whole list, so the check does not depend on where the EQ's left meter stands
    // among the four.
    bool left4 = false;
    for (ZORVAN::Widget_Meter* m : v->thumbMeters()) {
        left4 = left4 || (m->accessor().meterPoint == 4 && m->accessor().meterType == 7);
    }
    EXPECT_TRUE(left4);
    // Another channel of the kind keeps the rows and re-targets the meters.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    // A copy of the pointers. Comparing it after the next selection shows that the same widgets
    // are still in use, not equal ones built anew.
    const auto firstRow = v->mainThumbs();
    select(ZorvanChInfo(ZorvanChInfo::kInput, 5));
    EXPECT_EQ(v->mainThumbs(), firstRow);
    for (ZORVAN::Widget_Meter* m : v->thumbMeters()) {
        EXPECT_EQ(m->accessor().element, 5u);
    }
}

TEST_F(ChannelView, APressMarksTheModuleTheSecondOpensItsPage)
{
    // The gate is module 6, so starting from 3 leaves it unmarked and the first click below can
    // only mark it.
    write(kChViewModule, HVariant(std::int32_t(3)));
    View_ChView* v = openChView(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    ZORVAN::Widget_AbstractModuleThumb* gate = nullptr;
    for (auto* t : v->mainThumbs()) {
        // Keeps the thumbnail tagged 7 and passes over the others. If the row has none, the
        // pointer stays null and the ASSERT below stops the test.
        gate = t->tag() == 7 ? t : gate;
    }
    ASSERT_NE(gate, nullptr);
    QTest::mouseClick(gate, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    deliver();
    EXPECT_EQ(read(kChViewModule), 6);
    EXPECT_TRUE(gate->isBlinking());
    EXPECT_EQ(layerView("LayerChView"), QStringLiteral("View_ChView"));
    QTest::mouseClick(gate, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    deliver();
    settle();
    // The second press does two things: the channel view leaves its layer and the gate page comes
    // up on the main layer.
    EXPECT_TRUE(layerView("LayerChView").isEmpty());
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChGate"));
}

TEST_F(ChannelView, AModuleWithoutAThumbnailGivesWayToTheFirstOne)
{
    // Input index 2 has no thumbnail for module 15, so the view writes 0 in its place; otherwise
    // the stored module would have nothing to mark.
    write(kChViewModule, HVariant(std::int32_t(15)));
    View_ChView* v = openChView(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    deliver();
    EXPECT_EQ(read(kChViewModule), 0);
    ASSERT_FALSE(v->mainThumbs().isEmpty());
    // Module ids past the table mark nothing and write nothing.
    write(kChViewModule, HVariant(std::int32_t(40)));
    EXPECT_EQ(read(kChViewModule), 40);
    // The two directions report a miss differently: a module past the table gives -1, and code 21
    // gives 22, the very module that has no code. Module 21 is the last valid one and maps to code
    // 0.
    EXPECT_EQ(View_ChView::codeOfModule(22), -1);
    EXPECT_EQ(View_ChView::codeOfModule(21), 0);
    EXPECT_EQ(View_ChView::moduleOfCode(21), 22);
}

TEST_F(ChannelView, ChannelMenuRefusesASendsCopyWhereNoSendsGo)
{
    View_ChView* v = openChView(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    // Item 6 depends on the kind: a Mix has it and an Input does not, so the menu has to be
    // rebuilt when the selection changes.
    ASSERT_NE(v->contextMenu()->item(6), nullptr);
    // The menu handlers are called directly, without opening the menu, so the message counts come
    // from the handlers alone.
    v->menuCopyWithSend();
    EXPECT_EQ(warnings->count("WMID_MENU_COPY"), 1);
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    EXPECT_EQ(v->contextMenu()->item(6), nullptr);
    v->menuPaste();
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    EXPECT_EQ(warnings->texts["WMID_OPERATION_FAILED"], "Operation Failed!");
    v->menuDefault();
    settle();
    // Looking up the log creates an empty one if the confirmation never opened, so the size is
    // asserted before the first entry is read.
    ZgTest::ViewLog& ask = ZgTest::viewLogs()[QStringLiteral("View_ConfirmReturnDefaultChSetting")];
    ASSERT_EQ(ask.opened.size(), 1u);
    // The confirmation is told which view asked, so the caller's name has to be passed along when
    // it is opened.
    EXPECT_EQ(ask.opened[0].value(QStringLiteral("_ViewName")).toString(), QStringLiteral("View_ChView"));
    QString title;
    EXPECT_EQ(v->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("CH VIEW"));
}

}  // namespace
