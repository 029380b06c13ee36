// The assign page and its mute-group buttons over real QZ6 memory: the
// recall-safe and mute-safe addresses of each input-side kind, the
// recall-safe faces, DCA plates and mute-group buttons toggling the
// channel's assignments, the INPUT and FX marks, the stereo and SUB keys,
// the jump to the recall-safe screen, and what a Group shows.

#include "model_pages_test_support.h"

#include "Main/View_SelChAssign.h"
#include "Main/Widget_MuteGroupButton.h"
#include "Main/ZorvanRecallSafeButton.h"
#include "Widget_ChNamePlate.h"

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SelChAssign;
using ZORVAN::Widget_MuteGroupButton;
using ZORVAN::ZorvanChInfo;

// Fixture around one assign page. page is null until open has run, and muteButton goes through it,
// so each test opens a channel before it looks for a widget.
class AssignPage : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SelChAssign>("LayerMain", "View_SelChAssign");
        recordTheRest();
        show();
    }
    View_SelChAssign* open(const ZorvanChInfo& channel)
    {
        // Set again by each open; the tests ask for their widgets anew after changing the channel
        // instead of keeping old pointers.
        page = openPage<View_SelChAssign>("View_SelChAssign", channel);
        return page;
    }
    Widget_MuteGroupButton* muteButton(int group) const
    {
        // Finds the button by its group index, which counts from 0, and gives null when no button
        // has it.
        for (Widget_MuteGroupButton* b : page->findChildren<Widget_MuteGroupButton*>()) {
            if (b->muteGroup() == group) {
                return b;
            }
        }
        return nullptr;
    }
    View_SelChAssign* page = nullptr;
};

TEST_F(AssignPage, SafeAddressesOfEveryInputSideKind)
{
    struct Row {
        ZorvanChInfo channel;
        const char* recall;
        const char* mute;
    };
    // The second input kind continues the numbering of the first: kInput2 with index 0 is bound to
    // InputChannel:32. The other kinds keep their own index in the address.
    const Row rows[] = {
        {ZorvanChInfo(ZorvanChInfo::kInput, 3), "/Setup/RecallSafe:0/QZ:0/InputChannel:3/SafeOn:0",
         "/Setup/MuteSafe:0/InputChannel:3/On:0"},
        {ZorvanChInfo(ZorvanChInfo::kInput2, 0), "/Setup/RecallSafe:0/QZ:0/InputChannel:32/SafeOn:0",
         "/Setup/MuteSafe:0/InputChannel:32/On:0"},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 2), "/Setup/RecallSafe:0/QZ:0/StInChannel:2/SafeOn:0",
         "/Setup/MuteSafe:0/StInChannel:2/On:0"},
        {ZorvanChInfo(ZorvanChInfo::kFxRtn, 1), "/Setup/RecallSafe:0/QZ:0/FxRtnChannel:1/SafeOn:0",
         "/Setup/MuteSafe:0/FxRtnChannel:1/On:0"},
    };
    for (const Row& r : rows) {
        // Adds the row's address to a failure message, which tells the rows of the loop apart.
        SCOPED_TRACE(r.recall);
        // Fatal on purpose: the lines below dereference page. A failure here ends the whole test,
        // later rows included.
        ASSERT_NE(open(r.channel), nullptr);
        EXPECT_EQ(bound(page->widgetByTag(View_SelChAssign::kTagRecallSafe)), QLatin1String(r.recall));
        EXPECT_EQ(bound(page->widgetByTag(View_SelChAssign::kTagMuteSafe)), QLatin1String(r.mute));
    }
}

TEST_F(AssignPage, RecallSafeFacesFollowSafeOnAndTargets)
{
    // Pure cases first, without a page: a target alone does not light the switch, and a target
    // with all bits set counts like any other nonzero one.
    EXPECT_EQ(ZORVAN::RecallSafeButton::faceFor(0, 5), ZORVAN::RecallSafeButton::kOff);
    EXPECT_EQ(ZORVAN::RecallSafeButton::faceFor(1, 0), ZORVAN::RecallSafeButton::kWholeChannel);
    EXPECT_EQ(ZORVAN::RecallSafeButton::faceFor(1, 0xFFFFFFFFu), ZORVAN::RecallSafeButton::kTargets);
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kInput, 0)), nullptr);
    UIWidgets::PAWidget* safe = page->widgetByTag(View_SelChAssign::kTagRecallSafe);
    EXPECT_EQ(bound(safe, 1), QStringLiteral("/Setup/RecallSafe:0/QZ:0/InputChannel:0/Target:0"));
    // Starts from a known 0, so that the 1 read after the click can only come from the toggle.
    writeInt(QStringLiteral("/Setup/RecallSafe:0/QZ:0/InputChannel:0/SafeOn:0"), 0);
    click(safe);
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Setup/RecallSafe:0/QZ:0/InputChannel:0/SafeOn:0")), 1);
    // SafeOn is still 1 from the click, so from here Target alone decides: 0 gives the
    // whole-channel face, 6 the one for targets. Reading both values from the widget's slots also
    // checks that the slots follow the memory.
    writeInt(QStringLiteral("/Setup/RecallSafe:0/QZ:0/InputChannel:0/Target:0"), 0);
    EXPECT_EQ(ZORVAN::RecallSafeButton::faceFor(safe->intValue(0), static_cast<std::uint32_t>(safe->intValue(1))),
              ZORVAN::RecallSafeButton::kWholeChannel);
    writeInt(QStringLiteral("/Setup/RecallSafe:0/QZ:0/InputChannel:0/Target:0"), 6);
    EXPECT_EQ(ZORVAN::RecallSafeButton::faceFor(safe->intValue(0), static_cast<std::uint32_t>(safe->intValue(1))),
              ZORVAN::RecallSafeButton::kTargets);
    // Runs the drawing code once with the targets face; nothing about the picture is compared.
    safe->repaint();
}

TEST_F(AssignPage, DcaPlatesAndMuteGroupsToggleTheChannelsAssignments)
{
    const ZorvanChInfo channel(ZorvanChInfo::kInput, 6);
    ASSERT_NE(open(channel), nullptr);
    writeInt(QStringLiteral("/Mixing/InputChannel:6/DCAGroup:7/Assign:0"), 0);
    // The plates' tags count from 1 and the DCA indices from 0, so tag 8 is DCA index 7 and
    // toggles DCAGroup:7.
    auto* dca8 = qobject_cast<ZORVAN::Widget_ChNamePlate*>(page->widgetByTag(8));
    ASSERT_NE(dca8, nullptr);
    EXPECT_EQ(dca8->chInfo(), ZorvanChInfo(ZorvanChInfo::kDCA, 7));
    click(dca8);
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:6/DCAGroup:7/Assign:0")), 1);
    // Index 4 is the fifth button but assigns MuteGroup:2, because indices 0 and 1 are the INPUT
    // and FX marks: 4 - 2 = 2.
    Widget_MuteGroupButton* group5 = muteButton(4);
    ASSERT_NE(group5, nullptr);
    EXPECT_EQ(bound(group5), QStringLiteral("/Mixing/InputChannel:6/MuteGroup:2/Assign:0"));
    writeInt(QStringLiteral("/Mixing/InputChannel:6/MuteGroup:2/Assign:0"), 0);
    click(group5);
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:6/MuteGroup:2/Assign:0")), 1);
    // Pins the button's place on the page; moving the layout means changing this point too.
    EXPECT_EQ(group5->pos(), QPoint(258, 356));
    // Stereo and SUB.
    writeInt(QStringLiteral("/Mixing/InputChannel:6/ToMono:0/On:0"), 0);
    click(page->widgetByTag(View_SelChAssign::kTagSub));
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:6/ToMono:0/On:0")), 1);
    writeInt(QStringLiteral("/Mixing/InputChannel:6/ToMono:0/Level:0"), -4000);
    // Only a rise above the starting -4000 is asked for, so the test does not fix how far a drag
    // of 60 moves the level.
    drag(page->widgetByTag(View_SelChAssign::kTagSubLevel), 60);
    EXPECT_GT(read(QStringLiteral("/Mixing/InputChannel:6/ToMono:0/Level:0")), -4000);
}

TEST_F(AssignPage, InputAndFxMarksFollowTheKindAndCannotBePressed)
{
    // An FX return lights the FX mark, index 1, and leaves INPUT dark; the stereo input opened
    // below gives the reverse.
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kFxRtn, 0)), nullptr);
    EXPECT_EQ(muteButton(0)->state(), 0);
    EXPECT_EQ(muteButton(1)->state(), 1);
    EXPECT_FALSE(muteButton(0)->isEnabled());
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kStIn, 0)), nullptr);
    EXPECT_EQ(muteButton(0)->state(), 1);
    EXPECT_EQ(muteButton(1)->state(), 0);
    EXPECT_EQ(muteButton(0)->nameText(), QStringLiteral("INPUT"));
    EXPECT_EQ(muteButton(1)->nameText(), QStringLiteral("FX"));
}

TEST_F(AssignPage, AGroupShowsAnEmptyPageAndTheJumpOpensRecallSafe)
{
    // The page opens for a Group as well, but with its controls hidden, and focusFirstWidget
    // answers with the failure code.
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kGroup, 0)), nullptr);
    EXPECT_FALSE(page->showsControls());
    EXPECT_FALSE(page->widgetByTag(View_SelChAssign::kTagSubLevel)->isVisibleTo(page));
    EXPECT_EQ(page->focusFirstWidget(), 0x80000000u);
    const ZorvanChInfo channel(ZorvanChInfo::kInput, 2);
    ASSERT_NE(open(channel), nullptr);
    click(page->widgetByTag(View_SelChAssign::kTagRecallSafeJump));
    settle();
    // Fatal, because the next line reads the first entry, which would not exist if the click had
    // opened nothing.
    ASSERT_EQ(log("View_SettingRecallSafe").opened.size(), 1u);
    EXPECT_EQ(log("View_SettingRecallSafe").opened[0].value(QStringLiteral("_ChInfo")).value<ZorvanChInfo>(), channel);
}

// The mute-group button on its own, on a plain view of the GUI model.
class MuteGroupButtons : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SelChAssign>("LayerMain", "View_SelChAssign");
        recordTheRest();
        show();
        host = openPage<View_SelChAssign>("View_SelChAssign", ZorvanChInfo(ZorvanChInfo::kInput, 0));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use host as
        // the buttons' parent without testing it.
        ASSERT_NE(host, nullptr);
    }
    View_SelChAssign* host = nullptr;
};

TEST_F(MuteGroupButtons, LabelsNamesAndBindingsByGroup)
{
    auto* b = new Widget_MuteGroupButton(host, 5, Widget_MuteGroupButton::kLarge, 0, false,
                                         QStringLiteral(":/Common/ChNamePlate/cnp_normal"), 0);
    b->show();
    (void)b->refreshParameters(true);
    EXPECT_EQ(b->size(), QSize(88, 76));
    EXPECT_EQ(b->stateCount(), 1);
    // The name address takes the group index as it is, 5 here, unlike the assign address on the
    // page, which is two lower.
    EXPECT_EQ(bound(b, Widget_MuteGroupButton::kSlotName), QStringLiteral("/Setup/MuteMaster:5/Name:0"));
    writeText(QStringLiteral("/Setup/MuteMaster:5/Name:0"), "");
    // With an empty name the label falls back to the number counted from 1: index 5 shows MUTE6.
    EXPECT_EQ(b->labelText(), QStringLiteral("MUTE6"));
    writeText(QStringLiteral("/Setup/MuteMaster:5/Name:0"), "VOX");
    // Preset to the opposite of the expected answer, so the false below proves that drawnName
    // wrote it. The long name then has to turn it back to true.
    bool left = true;
    EXPECT_EQ(b->drawnName(&left), QStringLiteral("VOX"));
    EXPECT_FALSE(left);
    writeText(QStringLiteral("/Setup/MuteMaster:5/Name:0"), "WWWWWWWWWWWWWWW");
    const QString shown = b->drawnName(&left);
    // Only the two closing dots are checked; how many letters fit before them depends on the font.
    EXPECT_TRUE(shown.endsWith(QLatin1String(".."))) << shown.toStdString();
    EXPECT_TRUE(left);
    b->repaint();
    EXPECT_EQ(b->lastPaintedState(), 0);
    (void)b->setMuteGroup(3);
    EXPECT_EQ(bound(b, Widget_MuteGroupButton::kSlotName), QStringLiteral("/Setup/MuteMaster:3/Name:0"));
    (void)b->setMuteGroup(6);
    // Index 6 is the mute-safe button: it has a fixed label and no name.
    EXPECT_EQ(b->labelText(), QStringLiteral("Mute Safe"));
    EXPECT_EQ(b->nameText(), QString());
    // Indices past mute safe show nothing and crash nothing.
    for (int group : {7, 12, -1}) {
        (void)b->setMuteGroup(group);
        // 7 is the first index past mute safe, 12 lies further out and -1 below the range. The
        // repaint takes the drawing code through the same values.
        EXPECT_EQ(b->labelText(), QString());
        EXPECT_EQ(b->nameText(), QString());
        b->repaint();
    }
    delete b;
}

TEST_F(MuteGroupButtons, SmallVariantTogglesWithTwoFaces)
{
    auto* b = new Widget_MuteGroupButton(host, 0, Widget_MuteGroupButton::kSmall, 15, false,
                                         QStringLiteral(":/Common/ChNamePlate/cnp_small"), 0);
    EXPECT_EQ(b->size(), QSize(78, 53));
    EXPECT_EQ(b->stateCount(), 2);
    EXPECT_EQ(b->buttonType(), 0u);
    // The label counts from 1, so index 0 shows MUTE1, while its name is INPUT although this test
    // writes no name to memory.
    EXPECT_EQ(b->labelText(), QStringLiteral("MUTE1"));
    EXPECT_EQ(b->nameText(), QStringLiteral("INPUT"));
    EXPECT_EQ(b->textColour(), QColor(QStringLiteral("#dfdfdf")));
    b->show();
    b->repaint();
    // Deleted here rather than left to host, so the button is gone before the fixture is taken
    // down.
    delete b;
}

}  // namespace
