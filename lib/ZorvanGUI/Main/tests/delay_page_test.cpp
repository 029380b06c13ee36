// The delay page over real QZ6 memory: the four displays of one delay time
// in their units, kept across channel changes, the keyboard opened in the
// unit touched, the link keys of stereo inputs and Matrixes, the slider,
// and the copy, paste and default menu.

#include "model_pages_test_support.h"

#include "Main/View_SelChDelay.h"
#include "Main/ZorvanDelayUnits.h"
#include "Widget_FocusableLabel.h"

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SelChDelay;
using ZORVAN::ZorvanChInfo;
namespace DelayUnits = ZORVAN::DelayUnits;

// One delay time in memory stands behind several displays, a slider and a menu, and these tests
// check that they agree. SetUp shows the real page among recorded views, open() opens it for a
// channel and keeps it in page, and shown() reads one display's text, so open() has to come first.
// Tests change memory or the selection, call deliver() or settle(), then look at addresses, texts
// and the arguments that reached recorded views. The unit words are tested apart, without a page.
class DelayPage : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SelChDelay>("LayerMain", "View_SelChDelay");
        recordTheRest();
        show();
    }
    View_SelChDelay* open(const ZorvanChInfo& channel)
    {
        page = openPage<View_SelChDelay>("View_SelChDelay", channel);
        return page;
    }
    QString shown(int unit) { return page->display(unit)->text(); }
    View_SelChDelay* page = nullptr;
};

TEST(DelayUnitWords, TheFirstUnitANameHoldsIgnoringCase)
{
    EXPECT_EQ(DelayUnits::unitIn(QStringLiteral("FLabelDelayFeet")), DelayUnits::kFeet);
    EXPECT_EQ(DelayUnits::unitIn(QStringLiteral("FLabelDelayMS")), DelayUnits::kMs);
    EXPECT_EQ(DelayUnits::unitIn(QStringLiteral("labeldelayframe")), DelayUnits::kFrame);
    // A name without a unit gives -1, and unitWord() accepts that -1 and answers with an empty
    // word, so the result can be passed on unchecked.
    EXPECT_EQ(DelayUnits::unitIn(QStringLiteral("Gain")), -1);
    EXPECT_STREQ(DelayUnits::unitWord(-1), "");
    EXPECT_EQ(DelayUnits::expressionForWord(QStringLiteral("yards")), DelayUnits::expression(DelayUnits::kMs));
    // Unlike unitIn(), this lookup minds case: "FEET" is as unknown as "yards", and both fall back
    // to milliseconds.
    EXPECT_EQ(DelayUnits::expressionForWord(QStringLiteral("FEET")), DelayUnits::expression(DelayUnits::kMs));
    EXPECT_EQ(DelayUnits::expressionForWord(QStringLiteral("feet")), DelayUnits::expression(DelayUnits::kFeet));
}

TEST_F(DelayPage, FourDisplaysOfOneDelayKeepTheirUnitsAcrossChannels)
{
    const ZorvanChInfo first(ZorvanChInfo::kStIn, 0);
    // Memory holds a thousand counts to the millisecond, so 40000 shows as 40.00. Sound travels
    // about 13.7 metres, or 45.1 feet, in that time.
    writeInt(QStringLiteral("/Mixing/StInChannel:0/Delay:0/Time:0"), 40000);
    // Written before the page opens, so the later switch to this Matrix must fetch a value already
    // in memory.
    writeInt(QStringLiteral("/Mixing/Matrix:1/Delay:0/Time:0"), 10000);
    ASSERT_NE(open(first), nullptr);
    EXPECT_EQ(shown(DelayUnits::kMs), QStringLiteral("40.00"));
    EXPECT_EQ(shown(DelayUnits::kMeter), QStringLiteral("13.7"));
    EXPECT_EQ(shown(DelayUnits::kFeet), QStringLiteral("45.1"));
    EXPECT_EQ(bound(page->display(DelayUnits::kFrame)), QStringLiteral("/Mixing/StInChannel:0/Delay:0/Time:0"));
    select(ZorvanChInfo(ZorvanChInfo::kMatrix, 1));
    deliver();
    // After the switch every checked display has to leave the old channel's address but keep its
    // own expression; 10000 then reads 10.00 ms and 11.3 feet.
    EXPECT_EQ(bound(page->display(DelayUnits::kFeet)), QStringLiteral("/Mixing/Matrix:1/Delay:0/Time:0"));
    EXPECT_EQ(shown(DelayUnits::kMs), QStringLiteral("10.00"));
    EXPECT_EQ(shown(DelayUnits::kFeet), QStringLiteral("11.3"));
    EXPECT_EQ(page->display(DelayUnits::kFeet)->expression(0), DelayUnits::expression(DelayUnits::kFeet));
    // The slider edits the same delay time.
    drag(page->findChild<UIWidgets::PAWidget*>(QStringLiteral("SliderDelay")), 40);
    // Only the direction is checked, because the value reached depends on the slider's travel.
    EXPECT_GT(read(QStringLiteral("/Mixing/Matrix:1/Delay:0/Time:0")), 10000);
}

TEST_F(DelayPage, TouchingAFocusedDisplayOpensTheKeyboardInItsUnit)
{
    const ZorvanChInfo channel(ZorvanChInfo::kStIn, 2);
    ASSERT_NE(open(channel), nullptr);
    ZORVAN::Widget_FocusableLabel* feet = page->display(DelayUnits::kFeet);
    click(feet);
    settle();
    // The first click only gives the display the focus; the second, on the focused display, opens
    // the keyboard.
    EXPECT_TRUE(log("View_KeyboardDelayTime").opened.empty());
    click(feet);
    settle();
    ASSERT_EQ(log("View_KeyboardDelayTime").opened.size(), 1u);
    const QVariantMap& args = log("View_KeyboardDelayTime").opened[0];
    // The unit travels as a lower-case word, the form expressionForWord() recognises.
    EXPECT_EQ(args.value(QStringLiteral("_Unit")).toString(), QStringLiteral("feet"));
    EXPECT_EQ(args.value(QStringLiteral("_Title")).toString(), QStringLiteral("DelayTime"));
    EXPECT_EQ(args.value(QStringLiteral("_MMSAddress")).toString(),
              QStringLiteral("/Mixing/StInChannel:2/Delay:0/Time:0"));
    // The channel is passed as its encoded number here, so it is compared with encode().
    EXPECT_EQ(args.value(QStringLiteral("_ChInfo")).toUInt(), channel.encode());
}

TEST_F(DelayPage, KeyboardRefusedWithoutProcessingRights)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kStIn, 1)), nullptr);
    // The right is taken away after the page opened, so the menu state is refreshed before it is
    // checked.
    deny("StInChannel", 1, 4);
    (void)page->refreshMenuState();
    EXPECT_FALSE(page->contextMenu()->item(View_SelChDelay::kMenuDefault)->enabled);
    // Called directly, so the refusal is tested without the two clicks and the focus they need.
    page->releasedDelayTime(page->display(DelayUnits::kMs));
    settle();
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_TRUE(log("View_KeyboardDelayTime").opened.empty());
}

TEST_F(DelayPage, StereoInputLinkKeysSelectThePairsSides)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kStIn, 3)), nullptr);
    UIWidgets::PAButton* left = page->linkButton("LinkL");
    UIWidgets::PAButton* right = page->linkButton("LinkR");
    // Stereo channels 2 and 3 form the second pair, since 3 / 2 + 1 = 2 in whole numbers; the even
    // channel is the left side.
    EXPECT_EQ(left->text(), QStringLiteral("STIN2L"));
    EXPECT_EQ(right->text(), QStringLiteral("STIN2R"));
    // A key's state marks the side that is selected, here the odd channel 3.
    EXPECT_EQ(right->state(), 1);
    EXPECT_EQ(left->state(), 0);
    // Pressing the key of the side already selected must leave the selection alone and not toggle
    // to the other side.
    click(right);
    deliver();
    EXPECT_EQ(selectedCode(), ZorvanChInfo(ZorvanChInfo::kStIn, 3).encode());
    click(left);
    deliver();
    settle();
    EXPECT_EQ(selectedCode(), ZorvanChInfo(ZorvanChInfo::kStIn, 2).encode());
    EXPECT_EQ(left->state(), 1);
    click(right);
    deliver();
    settle();
    EXPECT_EQ(selectedCode(), ZorvanChInfo(ZorvanChInfo::kStIn, 3).encode());
    // The delay link of the pair.
    const QString link = QStringLiteral("/Mixing/StInChannel:3/Delay:0/LRLink:0");
    // The starting value isn't set by the test, so it is read first and only a change is asserted.
    const std::int32_t before = read(link);
    click(page->linkButton("LinkOn"));
    deliver();
    EXPECT_NE(read(link), before);
}

TEST_F(DelayPage, AMonoMatrixHidesTheLinkKeysAStereoOneNamesItsSides)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMatrix, 0)), nullptr);
    // Matrix 0 has not been paired in this test, so none of the three keys may show.
    for (const char* name : {"LinkL", "LinkOn", "LinkR"}) {
        EXPECT_FALSE(page->linkButton(name)->isVisibleTo(page)) << name;
    }
    // The pair is made before the selection, so the page meets a stereo Matrix when it changes
    // channel. Key names count from 1: codes 2 and 3 read MTRX3 and MTRX4.
    pair(ZorvanChInfo(ZorvanChInfo::kMatrix, 2), ZorvanChInfo(ZorvanChInfo::kMatrix, 3));
    select(ZorvanChInfo(ZorvanChInfo::kMatrix, 2));
    deliver();
    EXPECT_TRUE(page->linkButton("LinkL")->isVisibleTo(page));
    EXPECT_EQ(page->linkButton("LinkL")->text(), QStringLiteral("MTRX3"));
    EXPECT_EQ(page->linkButton("LinkR")->text(), QStringLiteral("MTRX4"));
}

TEST_F(DelayPage, CopyPasteAndDefaultOfTheDelay)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kStIn, 0)), nullptr);
    EXPECT_EQ(page->contextMenu()->count(), 5);
    for (ZORVAN::ZorvanContextMenuItem* item : page->contextMenu()->items()) {
        // The item list may hold null entries, so the pointer is tested before its text is read.
        EXPECT_TRUE(item == nullptr || item->text != QLatin1String("Compare"));
    }
    writeInt(QStringLiteral("/Mixing/StInChannel:0/Delay:0/Time:0"), 25000);
    // Paste stays disabled until something has been copied; after the copy it is enabled on the
    // next channel opened.
    EXPECT_FALSE(page->contextMenu()->item(View_SelChDelay::kMenuPaste)->enabled);
    page->menuCopy();
    EXPECT_EQ(warnings->texts["WMID_MENU_COPY"], "Delay Parameters Copied");
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kStIn, 1)), nullptr);
    EXPECT_TRUE(page->contextMenu()->item(View_SelChDelay::kMenuPaste)->enabled);
    page->menuPaste();
    deliver();
    // The value copied from stereo input 0 arrives on input 1, so the copy outlives the change of
    // channel.
    EXPECT_EQ(read(QStringLiteral("/Mixing/StInChannel:1/Delay:0/Time:0")), 25000);
    // Default asks first: what is checked is that the confirmation view opens once and is told the
    // copy type and the page's name.
    page->menuDefault();
    settle();
    ASSERT_EQ(log("View_ConfirmReturnDefaultChSetting").opened.size(), 1u);
    const QVariantMap& args = log("View_ConfirmReturnDefaultChSetting").opened[0];
    EXPECT_EQ(args.value(QStringLiteral("_CopyType")).toInt(), 17);
    EXPECT_EQ(args.value(QStringLiteral("_ViewName")).toString(), QStringLiteral("View_SelChDelay"));
}

}  // namespace
