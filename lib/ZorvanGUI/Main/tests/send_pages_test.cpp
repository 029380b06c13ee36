// The send-from and send-to-AUX pages over real QZ6 and QZ2 memory: which
// strips each bus or source shows and where they stand, what their controls
// edit, the pans and pre keys by bus, following a send changed from the
// console, the All commands with partial rights, copy and paste of a bus's
// sends, and the L/R keys of a pair.

#include "model_pages_test_support.h"

#include "Main/View_SelChSendFrom.h"
#include "Main/View_SelChToAUX.h"
#include "Main/ZorvanSendStrip.h"
#include "Widget_ChNamePlate.h"

#include "gui_PAScrollArea.h"

namespace {

using ModelPagesTest::ModelPages;
using ModelPagesTest::ModelPagesQZ2;
using ZORVAN::View_SelChSendFrom;
using ZORVAN::View_SelChToAUX;
using ZORVAN::ZorvanChInfo;
using ZORVAN::sendfromNativePABase;

// Yields the text that control() appends to the object names of the fader and the pan, so it has
// to match the numbering the strips use when they name those two controls.
QString numberOf(const ZorvanChInfo& c)
{
    return QString::fromStdString(c.getText(ZorvanChInfo::kStyleNumber));
}

// Finds one control of a channel's strip by object name. The fader and the pan carry the channel
// number after an underscore, while names such as "ChOn" and "ChPrePos" are looked up as given.
// The result is null when the page has no strip for the channel or the strip has no such child.
template <class Page>
UIWidgets::PAWidget* control(Page* page, const ZorvanChInfo& stripChannel, const char* name)
{
    sendfromNativePABase* strip = page->stripOf(stripChannel);
    if (strip == nullptr) {
        return nullptr;
    }
    const QString n = QLatin1String(name);
    const QString full = n == QLatin1String("ChSlider") || n == QLatin1String("ChPan")
                             ? n + QLatin1Char('_') + numberOf(stripChannel)
                             : n;
    // The search stays among the strip's direct children, so a widget of the same name nested
    // deeper is not picked up by mistake.
    return strip->findChild<UIWidgets::PAWidget*>(full, Qt::FindDirectChildrenOnly);
}

// Counts the strips that would show if the page itself were shown. A page hidden behind another
// therefore does not turn the count to zero.
int visibleStrips(const std::vector<sendfromNativePABase*>& strips, QWidget* page)
{
    int n = 0;
    for (sendfromNativePABase* s : strips) {
        n += s->isVisibleTo(page) ? 1 : 0;
    }
    return n;
}

class SendFromPage : public ModelPages {
protected:
    // The base SetUp comes first because it provides the screen, and the page is added before
    // show(), so that it already belongs to the screen when that appears.
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SelChSendFrom>("LayerMain", "View_SelChSendFrom");
        recordTheRest();
        show();
    }
    // Selects the bus and keeps the page for the rest of the test. Tests wrap the call in
    // ASSERT_NE, which ends them before a null page can be used. A second call in the same test
    // moves to another bus.
    View_SelChSendFrom* open(const ZorvanChInfo& bus)
    {
        page = openPage<View_SelChSendFrom>("View_SelChSendFrom", bus);
        return page;
    }
    View_SelChSendFrom* page = nullptr;
};

// Runs the same setup and helpers for the smaller model; only the reported name and code differ.
class SendFromPageQZ2 : public SendFromPage {
protected:
    const char* modelName() const override { return "QZ2"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ2; }
};

TEST_F(SendFromPage, MixShowsInputsStereoInputsAndFxReturnsEightToAPage)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMix, 0)), nullptr);
    // The page holds a strip for each possible sender of any bus and hides the ones that do not
    // apply: 71 exist here, and a Mix shows 48 of them.
    EXPECT_EQ(page->strips().size(), 71u);
    EXPECT_EQ(visibleStrips(page->strips(), page), 48);
    // Eight strips make a page of 650, and the content adds 50 at the end: 48 strips give 6 pages,
    // and 6 * 650 + 50 = 3950.
    EXPECT_EQ(page->content()->width(), 3950);
    EXPECT_EQ(page->stripOf(ZorvanChInfo(ZorvanChInfo::kInput, 0))->x(), 30);
    EXPECT_EQ(page->stripOf(ZorvanChInfo(ZorvanChInfo::kInput, 8))->x(), 680);
    // Stereo input 1 is the 42nd sender, after 40 inputs and stereo input 0. That is page 5, slot
    // 1, and with 80 between strips it stands at 5 * 650 + 30 + 80 = 3360.
    EXPECT_EQ(page->stripOf(ZorvanChInfo(ZorvanChInfo::kStIn, 1))->x(), 3360);
    EXPECT_FALSE(page->stripOf(ZorvanChInfo(ZorvanChInfo::kMix, 1))->isVisibleTo(page));
    // Plates: bottom-left at each page start, bottom-right at each page end.
    EXPECT_EQ(ZORVAN::SendStrip::plateOf(page->stripOf(ZorvanChInfo(ZorvanChInfo::kInput, 8)))->cornerMask(), 4);
    EXPECT_EQ(ZORVAN::SendStrip::plateOf(page->stripOf(ZorvanChInfo(ZorvanChInfo::kInput, 7)))->cornerMask(), 8);
    EXPECT_EQ(ZORVAN::SendStrip::plateOf(page->stripOf(ZorvanChInfo(ZorvanChInfo::kFxRtn, 3)))->cornerMask(), 8);
    // The second input kind continues the numbering of the first in memory, so its channel 0 is
    // InputChannel 32.
    EXPECT_EQ(bound(control(page, ZorvanChInfo(ZorvanChInfo::kInput2, 0), "ChOn")),
              QStringLiteral("/Mixing/InputChannel:32/ToMix:0/On:0"));
    // Besides the send level, the fader is bound in slot 1 to the sender's own channel fader,
    // which belongs to no bus.
    EXPECT_EQ(bound(control(page, ZorvanChInfo(ZorvanChInfo::kInput, 2), "ChSlider"), 1),
              QStringLiteral("/Mixing/InputChannel:2/Fader:0/Level:0"));
    EXPECT_EQ(page->contextMenu()->item(View_SelChSendFrom::kMenuAllPre)->enabled, true);
}

TEST_F(SendFromPage, FxReturnShowsTheSendsToItsEffect)
{
    // The sends of an effect return are addressed by effect and not by return: return 3 leads to
    // ToFX:1.
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kFxRtn, 3)), nullptr);
    // The four effect returns drop out, since they do not send to an effect, which leaves 44 of
    // the 48. These still need six pages, so the width stays at 3950.
    EXPECT_EQ(visibleStrips(page->strips(), page), 44);
    EXPECT_EQ(page->content()->width(), 3950);
    EXPECT_EQ(bound(control(page, ZorvanChInfo(ZorvanChInfo::kInput, 11), "ChOn")),
              QStringLiteral("/Mixing/InputChannel:11/ToFX:1/On:0"));
    EXPECT_EQ(bound(control(page, ZorvanChInfo(ZorvanChInfo::kStIn, 2), "ChSlider")),
              QStringLiteral("/Mixing/StInChannel:2/ToFX:1/Level:0"));
    EXPECT_FALSE(page->stripOf(ZorvanChInfo(ZorvanChInfo::kFxRtn, 0))->isVisibleTo(page));
    EXPECT_FALSE(control(page, ZorvanChInfo(ZorvanChInfo::kInput, 0), "ChPan")->isVisibleTo(page));
}

TEST_F(SendFromPage, MonoStartsTheStereoMixesOnAPageOfTheirOwn)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMono, 0)), nullptr);
    // 48 senders fill six pages: the stereo Mixes start page 7 unpadded.
    EXPECT_EQ(page->stripOf(ZorvanChInfo(ZorvanChInfo::kStMix, 0))->x(), 6 * 650 + 30);
    // Sends to Mono have no pre/post choice. The pre key is therefore hidden and All Pre disabled,
    // while the level command All Nominal stays available.
    EXPECT_FALSE(control(page, ZorvanChInfo(ZorvanChInfo::kInput, 0), "ChPrePos")->isVisibleTo(page));
    EXPECT_FALSE(page->contextMenu()->item(View_SelChSendFrom::kMenuAllPre)->enabled);
    EXPECT_TRUE(page->contextMenu()->item(View_SelChSendFrom::kMenuAllNominal)->enabled);
}

TEST_F(SendFromPageQZ2, MonoPadsNothingWhenTheInputsFillWholePages)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMono, 0)), nullptr);
    // This model has 8 strips fewer than the 71 of the other. Its senders before the stereo Mixes
    // number 40, exactly five pages, so the stereo Mixes start at 5 * 650 + 30 = 3280 with no
    // empty page between.
    EXPECT_EQ(page->strips().size(), 63u);
    EXPECT_EQ(page->stripOf(ZorvanChInfo(ZorvanChInfo::kStMix, 0))->x(), 5 * 650 + 30);
}

TEST_F(SendFromPage, MatrixHidesPreKeysAndDisablesTheAllCommands)
{
    const ZorvanChInfo matrix(ZorvanChInfo::kMatrix, 0);
    ASSERT_NE(open(matrix), nullptr);
    // The 23 strips of a Matrix and the 48 of a Mix add up to the 71 that the page holds.
    EXPECT_EQ(visibleStrips(page->strips(), page), 8 + 12 + 1 + 2);
    EXPECT_FALSE(control(page, ZorvanChInfo(ZorvanChInfo::kMix, 0), "ChPrePos")->isVisibleTo(page));
    for (int item : {View_SelChSendFrom::kMenuAllPre, View_SelChSendFrom::kMenuAllPost,
                     View_SelChSendFrom::kMenuAllNominal, View_SelChSendFrom::kMenuDupStereo}) {
        EXPECT_FALSE(page->contextMenu()->item(item)->enabled) << item;
    }
    EXPECT_TRUE(page->contextMenu()->item(View_SelChSendFrom::kMenuCopy)->enabled);
    // A paired Mix sending to a paired Matrix: the pan takes the balance look.
    EXPECT_FALSE(control(page, ZorvanChInfo(ZorvanChInfo::kMix, 0), "ChPan")->isVisibleTo(page));
    // Both ends get paired while the page stays open, so the pan has to react to the pairing
    // itself. The check before this one shows it was hidden until then.
    pair(matrix, ZorvanChInfo(ZorvanChInfo::kMatrix, 1));
    pair(ZorvanChInfo(ZorvanChInfo::kMix, 0), ZorvanChInfo(ZorvanChInfo::kMix, 1));
    auto* pan = qobject_cast<ZORVAN::Widget_Slider*>(control(page, ZorvanChInfo(ZorvanChInfo::kMix, 0), "ChPan"));
    ASSERT_NE(pan, nullptr);
    EXPECT_TRUE(pan->isVisibleTo(page));
    EXPECT_TRUE(pan->balance);
    // Mix 2 is not paired, so a paired Matrix alone does not bring the balance look; the sender
    // has to be paired as well.
    auto* other = qobject_cast<ZORVAN::Widget_Slider*>(control(page, ZorvanChInfo(ZorvanChInfo::kMix, 2), "ChPan"));
    EXPECT_FALSE(other->balance);
}

TEST_F(SendFromPage, PairingTheMixShowsItsPansAtOnce)
{
    const ZorvanChInfo mix(ZorvanChInfo::kMix, 2);
    ASSERT_NE(open(mix), nullptr);
    // The pointer is taken before the pairing and used after it, so the test also relies on the
    // page updating its strips in place and not building new ones.
    UIWidgets::PAWidget* pan = control(page, ZorvanChInfo(ZorvanChInfo::kInput, 0), "ChPan");
    EXPECT_FALSE(pan->isVisibleTo(page));
    pair(mix, ZorvanChInfo(ZorvanChInfo::kMix, 3));
    EXPECT_TRUE(pan->isVisibleTo(page));

    // The pan edits the send to Mix 2, the bus the page was opened on, and not the one to its
    // partner Mix 3.
    EXPECT_EQ(bound(pan), QStringLiteral("/Mixing/InputChannel:0/ToMix:2/Pan:0"));
}

TEST_F(SendFromPage, FaderDragOnKeyAndPreKeyEditTheSend)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMix, 1)), nullptr);
    const ZorvanChInfo sender(ZorvanChInfo::kInput, 3);
    const QString send = QStringLiteral("/Mixing/InputChannel:3/ToMix:1/");
    // A known low level leaves the drag room to go up, so any higher reading must come from the
    // drag.
    writeInt(send + QStringLiteral("Level:0"), -2000);
    // Input 3 is on the first page; scrolling there and settling puts its controls in view before
    // the pointer events are sent.
    page->scrollArea()->setOffsetValue(0);
    settle();
    drag(control(page, sender, "ChSlider"), 60);
    EXPECT_GT(read(send + QStringLiteral("Level:0")), -2000);
    // The key toggles and its starting state is not fixed here, so the expected value is worked
    // out from the reading. Pre is set to 0 further down, which allows a fixed expectation of 1.
    const std::int32_t on = read(send + QStringLiteral("On:0"));
    click(control(page, sender, "ChOn"));
    deliver();
    EXPECT_EQ(read(send + QStringLiteral("On:0")), on == 0 ? 1 : 0);
    writeInt(send + QStringLiteral("Pre:0"), 0);
    click(control(page, sender, "ChPrePos"));
    deliver();
    EXPECT_EQ(read(send + QStringLiteral("Pre:0")), 1);
}

TEST_F(SendFromPage, PanGivesAnEarlyDragUpAndMovesByEncoderSteps)
{
    // A stereo Mix shows its pans without any pairing, unlike a single Mix.
    const ZorvanChInfo mix(ZorvanChInfo::kStMix, 0);
    ASSERT_NE(open(mix), nullptr);
    const ZorvanChInfo sender(ZorvanChInfo::kInput, 1);
    const QString pan = QStringLiteral("/Mixing/InputChannel:1/ToStMix:0/Pan:0");
    writeInt(pan, 0);
    UIWidgets::PAWidget* slider = control(page, sender, "ChPan");
    ASSERT_TRUE(slider->isVisibleTo(page));
    // Dragging must leave the pan at 0, so that a finger moving across the strips does not shift
    // it. The encoder steps that follow do change it, which shows that the control itself is live.
    drag(slider, 40);
    EXPECT_EQ(read(pan), 0);
    slider->setFocus();
    turn(slider, 3);
    deliver();
    EXPECT_GT(read(pan), 0);
}

TEST_F(SendFromPage, AConsoleChangeScrollsOnlyToTheFocusedStrip)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMix, 0)), nullptr);
    UIWidgets::PAWidget* slider = control(page, ZorvanChInfo(ZorvanChInfo::kInput, 19), "ChSlider");
    // Only the strip with focus is followed, so the test makes sure that the focus really arrived
    // before it changes any level.
    slider->setFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_TRUE(slider->hasFocus());
    // Input 5 is a visible sender without focus, so its change sets no target and followTarget()
    // stays at -1. It has to come before the change to input 19, which does set one.
    writeInt(QStringLiteral("/Mixing/InputChannel:5/ToMix:0/Level:0"), -1000);
    EXPECT_EQ(page->followTarget(), -1);
    writeInt(QStringLiteral("/Mixing/InputChannel:19/ToMix:0/Level:0"), -1000);
    // The target is the start of the page holding the strip: input 19 is on page 19 / 8 = 2, and 2
    // * 650 = 1300.
    EXPECT_EQ(page->followTarget(), 1300);
}

TEST_F(SendFromPage, AllPreSkipsTheSendsTheUserMayNotOperate)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMix, 0)), nullptr);
    for (int i = 0; i < 3; ++i) {
        writeInt(QStringLiteral("/Mixing/InputChannel:%1/ToMix:0/Pre:0").arg(i), 0);
    }
    // The refused input lies between two permitted ones, so the readings below show that the
    // command skips it and still carries on to input 2.
    deny("InputChannel", 1, 5);
    // The return value counts the sends that were skipped, and the single warning shows that a
    // refusal is reported.
    EXPECT_EQ(page->setAllPre(true), 1u);
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:0/ToMix:0/Pre:0")), 1);
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:1/ToMix:0/Pre:0")), 0);
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:2/ToMix:0/Pre:0")), 1);
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    page->menuAllPost();
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:0/ToMix:0/Pre:0")), 0);
}

TEST_F(SendFromPage, AllNominalAndDupStereoSetEveryVisibleLevel)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMix, 4)), nullptr);
    // The level is moved away from its start so that All Nominal has something to change. The
    // nominal value itself is not fixed by the test; it only has to differ from -3000.
    writeInt(QStringLiteral("/Mixing/StInChannel:1/ToMix:4/Level:0"), -3000);
    page->menuAllNominal();
    deliver();
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_DONE"), 1);
    const std::int32_t nominal = read(QStringLiteral("/Mixing/StInChannel:1/ToMix:4/Level:0"));
    EXPECT_NE(nominal, -3000);
    // Copying the faders takes each sender's own channel level as its send level, so the value
    // written here must turn up in ToMix:4.
    writeInt(QStringLiteral("/Mixing/StInChannel:1/Fader:0/Level:0"), -1500);
    page->menuCopyFader();
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Mixing/StInChannel:1/ToMix:4/Level:0")), -1500);
}

TEST_F(SendFromPage, PasteWithoutSendsInTheBufferWritesNothing)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMix, 0)), nullptr);
    // A distinctive level, checked at the end, shows that neither of the two failed pastes wrote
    // to the send.
    writeInt(QStringLiteral("/Mixing/InputChannel:0/ToMix:0/Level:0"), -700);
    (void)ZORVAN::ZorvanCopyBuffer::clear();
    page->menuPaste();
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    // Now the buffer holds something, but no sends. The copy has to succeed, or the second paste
    // would only repeat the empty case. The warning count runs on from 1 to 2.
    ASSERT_FALSE(hlib_failed(ZORVAN::ZorvanCopyBuffer::copy(6, ZorvanChInfo(ZorvanChInfo::kInput, 0))));
    page->menuPaste();
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 2);
    EXPECT_FALSE(page->contextMenu()->item(View_SelChSendFrom::kMenuPaste)->enabled);
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:0/ToMix:0/Level:0")), -700);
}

TEST_F(SendFromPage, CopiedSendsPasteIntoAnotherMix)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMix, 0)), nullptr);
    writeInt(QStringLiteral("/Mixing/InputChannel:4/ToMix:0/Level:0"), -1200);
    page->menuCopy();
    EXPECT_EQ(warnings->count("WMID_MENU_COPY"), 1);
    // Changing the bus between copy and paste shows that the sends are written to the bus the page
    // now shows: the level read from ToMix:0 has to arrive in ToMix:5.
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMix, 5)), nullptr);
    EXPECT_TRUE(page->contextMenu()->item(View_SelChSendFrom::kMenuPaste)->enabled);
    page->menuPaste();
    deliver();
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 0);
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:4/ToMix:5/Level:0")), -1200);
}

TEST_F(SendFromPage, ALevelAtMinusInfinityAndAnInputBusHideNothingWrongly)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMix, 0)), nullptr);
    writeInt(QStringLiteral("/Mixing/InputChannel:0/ToMix:0/Level:0"), -32768);
    // The repaint makes the strip draw its lowest level. No value is compared; the drawing only
    // has to finish.
    page->update();
    settle();
    // An input is not a bus that receives sends, so selecting one hides the whole strip area.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    EXPECT_FALSE(page->scrollArea()->isVisibleTo(page));
}

class ToAuxPage : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SelChToAUX>("LayerMain", "View_SelChToAUX");
        recordTheRest();
        show();
    }
    View_SelChToAUX* open(const ZorvanChInfo& source)
    {
        page = openPage<View_SelChToAUX>("View_SelChToAUX", source);
        return page;
    }
    View_SelChToAUX* page = nullptr;
};

TEST_F(ToAuxPage, AnInputShowsMixStereoMixAndMonoOnThreePages)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kInput, 0)), nullptr);
    EXPECT_EQ(visibleStrips(page->strips(), page), 15);
    // Each kind of bus starts a page of its own. The 15 strips would fit on two pages but take
    // three: 3 * 650 + 50 = 2000, with stereo Mix 0 at 650 + 30 and Mono at 2 * 650 + 30.
    EXPECT_EQ(page->content()->width(), 2000);
    EXPECT_EQ(page->stripOf(ZorvanChInfo(ZorvanChInfo::kStMix, 0))->x(), 680);
    EXPECT_EQ(page->stripOf(ZorvanChInfo(ZorvanChInfo::kMono, 0))->x(), 1330);
    EXPECT_FALSE(page->sideKey(false)->isVisibleTo(page));
    EXPECT_EQ(bound(control(page, ZorvanChInfo(ZorvanChInfo::kStMix, 2), "ChOn")),
              QStringLiteral("/Mixing/InputChannel:0/ToStMix:2/On:0"));
    EXPECT_FALSE(control(page, ZorvanChInfo(ZorvanChInfo::kMono, 0), "ChPrePos")->isVisibleTo(page));
    EXPECT_TRUE(control(page, ZorvanChInfo(ZorvanChInfo::kStMix, 0), "ChPan")->isVisibleTo(page));
}

TEST_F(ToAuxPage, AGroupShowsTheMixesOnlyWithTheOffsetClamped)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kInput, 0)), nullptr);
    // The third page exists for an input but not for a group, whose content is one page wide (650
    // + 50). An offset left at 1300 would show an empty area, so it must return to 0.
    page->scrollArea()->setOffsetValue(1300);
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kGroup, 0)), nullptr);
    EXPECT_EQ(visibleStrips(page->strips(), page), 8);
    EXPECT_EQ(page->content()->width(), 700);
    EXPECT_EQ(page->scrollArea()->offsetValue(), 0);
    EXPECT_EQ(bound(control(page, ZorvanChInfo(ZorvanChInfo::kMix, 3), "ChSlider")),
              QStringLiteral("/Mixing/Group:0/ToMix:3/Level:0"));
}

TEST_F(ToAuxPage, PairingAMixShowsItsPansAtOnce)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kInput, 2)), nullptr);
    UIWidgets::PAWidget* pan = control(page, ZorvanChInfo(ZorvanChInfo::kMix, 4), "ChPan");
    EXPECT_FALSE(pan->isVisibleTo(page));
    // Here the destination is paired and not the selected source; the pan depends on the Mix
    // having two sides.
    pair(ZorvanChInfo(ZorvanChInfo::kMix, 4), ZorvanChInfo(ZorvanChInfo::kMix, 5));
    EXPECT_TRUE(pan->isVisibleTo(page));
}

TEST_F(ToAuxPage, LeftAndRightSelectTheSidesOfAPair)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kStIn, 1)), nullptr);
    EXPECT_TRUE(page->sideKey(true)->isVisibleTo(page));
    // The argument true stands for the odd channel of the pair, so with stereo input 1 selected
    // that key is lit.
    EXPECT_EQ(page->sideKey(true)->state(), 1);
    EXPECT_EQ(page->sideKey(false)->state(), 0);
    // Pressing the key that is already lit keeps the selection. Only the other key moves it to
    // stereo input 0.
    click(page->sideKey(true));
    deliver();
    EXPECT_EQ(selectedCode(), ZorvanChInfo(ZorvanChInfo::kStIn, 1).encode());
    click(page->sideKey(false));
    deliver();
    EXPECT_EQ(selectedCode(), ZorvanChInfo(ZorvanChInfo::kStIn, 0).encode());
}

TEST_F(ToAuxPage, FaderAndEncoderEditTheSendOfTheSelectedSource)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kFxRtn, 1)), nullptr);
    const QString level = QStringLiteral("/Mixing/FxRtnChannel:1/ToMix:2/Level:0");
    writeInt(level, -2000);
    drag(control(page, ZorvanChInfo(ZorvanChInfo::kMix, 2), "ChSlider"), 60);
    EXPECT_GT(read(level), -2000);
    // The drag result is read back as the base for the encoder, since the exact level it reaches
    // is not fixed.
    const std::int32_t before = read(level);
    UIWidgets::PAWidget* slider = control(page, ZorvanChInfo(ZorvanChInfo::kMix, 2), "ChSlider");
    slider->setFocus();
    turn(slider, -2);
    deliver();
    EXPECT_LT(read(level), before);
    // Changed from the console while focused: its page is already the first.
    writeInt(level, -900);
    EXPECT_EQ(page->followTarget(), 0);
}

}  // namespace
