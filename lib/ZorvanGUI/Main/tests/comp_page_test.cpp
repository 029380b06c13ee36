// The selected channel's compressor page on the QZ6 memory with the editor's
// layers: knee buttons, the one-knob switch with its confirmation and the
// processing right, the one-knob states and focus, meters by kind (none for
// a Group), the threshold mark, and the menu.
#include "selch_pages_test_support.h"

#include "Main/View_SelChComp.h"
#include "Main/ZorvanDynamicsPage.h"
#include "Widget_CompCurve.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"

#include "ZorvanCopyBuffer.h"
#include "gui_PAButton.h"

#include <climits>

namespace {

using namespace ZORVAN;

class CompPage : public SelChPagesTest::PagesFixture {
protected:
    // The compressor page is added as the real view, and its name is passed to recordPagesBut so
    // that it is left out of the recorded ones.
    void SetUp() override
    {
        SelChPagesTest::PagesFixture::SetUp();
        screen->add<View_SelChComp>("LayerMain", "View_SelChComp");
        recordPagesBut({"View_SelChComp"});
        show();
    }
    // Remembers the channel for comp() and the test bodies, then selects it before opening the
    // page. It settles before looking the page up, and the pointer is null if there is none.
    View_SelChComp* openOn(const ZorvanChInfo& ch)
    {
        channel = ch;
        select(ch);
        EXPECT_FALSE(hlib_failed(open("View_SelChComp")));
        settle();
        page = screen->view<View_SelChComp>("View_SelChComp");
        return page;
    }
    UIWidgets::PAButton* button(const char* name) { return page->findChild<UIWidgets::PAButton*>(QLatin1String(name)); }
    Widget_Slider* slider(const char* name) { return page->findChild<Widget_Slider*>(QLatin1String(name)); }
    // Reads the channel last given to openOn(), not the selected one. After a plain select() the
    // two differ.
    std::int32_t comp(const char* rest) { return readAt(channel, rest); }

    ZorvanChInfo channel;
    View_SelChComp* page = nullptr;
};

// Button, memory and lamps have to agree in both directions: a click writes the text, and a text
// written from elsewhere moves the lamps.
TEST_F(CompPage, KneeButtonsWriteTheKneeTexts)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 2)), nullptr);
    struct Case {
        const char* button;
        const char* knee;
    };
    // Soft comes twice, so it is also reached from another knee and not only from the state the
    // page opened with.
    for (const Case& c : {Case{"KneeSoft", "SOFT-5"}, Case{"KneeMed", "SOFT-2"}, Case{"KneeHard", "HARD"},
                          Case{"KneeSoft", "SOFT-5"}}) {
        SCOPED_TRACE(c.button);
        QTest::mouseClick(button(c.button), Qt::LeftButton);
        deliver();
        EXPECT_EQ(readTextAt(channel, "/Comp:0/Bank:0/Compressor:0/Knee:0"), QLatin1String(c.knee));
        for (const char* other : {"KneeSoft", "KneeMed", "KneeHard"}) {
            // Just the clicked button may be lit. The names are compared with strcmp because equal
            // literals need not share one address.
            EXPECT_EQ(button(other)->isOn(), std::strcmp(other, c.button) == 0) << other;
        }
    }
    // A knee text none of them names lights none.
    writeTextAt(channel, "/Comp:0/Bank:0/Compressor:0/Knee:0", "SOFT-1");
    for (const char* name : {"KneeSoft", "KneeMed", "KneeHard"}) {
        EXPECT_FALSE(button(name)->isOn()) << name;
    }
    QString title;
    ASSERT_EQ(page->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("COMP"));
}

// Switching on goes through a confirmation because it takes the single knobs out of use. Switching
// off has no such step.
TEST_F(CompPage, OneKnobAsksFirstOffActsAtOnceAndTakesTheKnobsAway)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 3)), nullptr);
    UIWidgets::PAButton* oneKnob = button("OneKnobOn");
    ASSERT_NE(oneKnob, nullptr);
    QTest::mouseClick(oneKnob, Qt::LeftButton);
    deliver();
    settle();
    EXPECT_EQ(comp("/Comp:0/Bank:0/OneKnob:0/On:0"), 0);  // asked, not written
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmCompOneKnob"));
    auto* confirm = screen->view<View_ConfirmCompOneKnob>("View_ConfirmCompOneKnob");
    ASSERT_NE(confirm, nullptr);
    // Stands for the user's agreement. The parameter may turn to 1 only after this call.
    ASSERT_EQ(confirm->onDone(), 0u);
    deliver();
    settle();
    EXPECT_EQ(comp("/Comp:0/Bank:0/OneKnob:0/On:0"), 1);

    // The five sliders stay on the page but lose their knobs and are disabled, so they can neither
    // be dragged nor take part in the one-knob setting.
    for (const char* name : {"SliderThreshold", "SliderRatio", "SliderAttack", "SliderRelease", "SliderGain"}) {
        Widget_Slider* s = slider(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_FALSE(s->knobVisible) << name;
        EXPECT_FALSE(s->isEnabled()) << name;
    }
    Widget_Slider* depth = slider("SliderDepth");
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->isVisibleTo(page));
    // The focus has to move, since the slider that had it is now disabled and the encoder would
    // otherwise have no usable target.
    EXPECT_TRUE(depth->hasFocus());
    EXPECT_FALSE(button("KneeHard")->isEnabled());
    EXPECT_TRUE(page->curve()->isVisibleTo(page));

    // Off: at once, the knobs and the last focused control come back.
    QTest::mouseClick(oneKnob, Qt::LeftButton);
    deliver();
    settle();
    EXPECT_EQ(comp("/Comp:0/Bank:0/OneKnob:0/On:0"), 0);
    EXPECT_TRUE(slider("SliderRatio")->knobVisible);
    EXPECT_TRUE(slider("SliderRatio")->isEnabled());
    EXPECT_FALSE(depth->isVisibleTo(page));
    // The test itself never focuses a slider, so the control to come back to is the threshold.
    EXPECT_TRUE(slider("SliderThreshold")->hasFocus());
}

TEST_F(CompPage, WithoutTheProcessingRightTheOneKnobSwitchAndItsParameterStay)
{
    // The right is taken away before the page opens, so the page meets the denial from its first
    // state on.
    denyProcessing("Mix", 3);
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kMix, 3)), nullptr);
    UIWidgets::PAButton* oneKnob = button("OneKnobOn");
    // Both states are needed because the click takes different paths: from 0 it would ask first,
    // from 1 it would write at once. The right has to stop each of them.
    for (std::int32_t state : {0, 1}) {
        SCOPED_TRACE(state);
        writeAt(channel, "/Comp:0/Bank:0/OneKnob:0/On:0", state);
        QTest::mouseClick(oneKnob, Qt::LeftButton);
        deliver();
        settle();
        EXPECT_EQ(comp("/Comp:0/Bank:0/OneKnob:0/On:0"), state);
        // The button must not keep a toggled look after a refused click, or it would contradict
        // the parameter.
        EXPECT_EQ(oneKnob->state(), state);
        EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    }
    // One message for each of the two clicks.
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 2);
    EXPECT_FALSE(page->contextMenu()->item(View_SelChComp::kMenuDefault)->enabled);
}

TEST_F(CompPage, TheRatioKnobStepsTheRatioInItsOwnDirection)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 4)), nullptr);
    writeAt(channel, "/Comp:0/Bank:0/Compressor:0/Ratio:0", 40);
    Widget_Slider* ratio = slider("SliderRatio");
    // The reverse flag is checked along with its effect: a turn of +1 still has to raise the
    // stored ratio above 40.
    ASSERT_TRUE(ratio->encoderReverse);
    auto up = SelChPagesTest::encoderTurn(1);
    (void)QCoreApplication::sendEvent(ratio, &up);
    deliver();
    EXPECT_GT(comp("/Comp:0/Bank:0/Compressor:0/Ratio:0"), 40);
}

// ---------------------------------------------------------------------------
// Meters and the threshold mark

TEST(DynamicsThresholdMark, TheIndexStaysInsideTheScale)
{
    const std::uint32_t n = 127;
    // Worked through, -3599 / 100 gives -35, cut towards zero, and the index is 127 - 1 - 35 = 91,
    // which is n - 36. Results outside the scale are held at 0 or n - 1: 500 gives 5 and stays at
    // 126, -20000 gives -200 and becomes 0.
    struct Case {
        std::int32_t raw;
        std::int32_t scaling;
        std::uint32_t index;
    };
    // A scaling of 0 or below counts as 1, so -35 with 0 is still -35. INT_MIN with INT_MIN shows
    // the difference: a real division would give 1 and the top entry, but 0 is expected.
    const Case cases[] = {
        {-3500, 100, n - 36},  {-3599, 100, n - 36}, {-2000, 100, n - 21}, {-2050, 100, n - 21},
        {0, 100, n - 1},       {500, 100, n - 1},    {-7200, 100, n - 73}, {-20000, 100, 0},
        {-35, 0, n - 36},      {-35, -4, n - 36},    {INT_MIN, 1, 0},      {INT_MAX, 1, n - 1},
        {INT_MIN, INT_MIN, 0}, {-1, INT_MAX, n - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DynamicsPage::thresholdMarkIndex(c.raw, c.scaling, n), c.index) << c.raw << "/" << c.scaling;
    }
    // With no entries there is no last index to hold on to. Computing n - 1 on an unsigned 0 would
    // wrap round, so the answer has to be 0.
    EXPECT_EQ(DynamicsPage::thresholdMarkIndex(-3500, 100, 0), 0u);
    // A short scale: the gate's default of -72 dB stays at its first entry.
    EXPECT_EQ(DynamicsPage::thresholdMarkIndex(-7200, 100, 40), 0u);
}

TEST_F(CompPage, TheThresholdMarkStandsBesideTheInputMeterAtTheThreshold)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 5)), nullptr);
    QWidget* mark = page->widgetByTag(View_SelChComp::kTagThresholdMark);
    ASSERT_NE(mark, nullptr);
    const MeterStyle& scale = Widget_Meter::getMeterScale(View_SelChComp::kMarkScale);
    // The literal 127 in the index sums below rests on this size, so a scale of another length
    // stops the test here.
    ASSERT_EQ(scale.positionCount, 127u);
    const Widget_Meter* in = page->meters().inMono;
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height. The
    // added 1 gives the meter's lower edge.
    const int bottom = in->geometry().bottom() + 1;
    // (The memory keeps thresholds in steps of 0.1 dB: -35.9 dB is the
    // lowest value of -35 dB it holds; -35.99 is in the table above.)
    for (std::int32_t raw : {-3500, -3590}) {
        writeAt(channel, "/Comp:0/Bank:0/Compressor:0/Threshold:0", raw);
        EXPECT_EQ(mark->x(), in->x() - 12);
        // Both thresholds come to -35 and so to entry 127 - 36 = 91. Scale positions count upwards
        // from the meter's foot and are therefore subtracted from the bottom.
        EXPECT_EQ(mark->y(), bottom - 5 - scale.positions[127 - 36]) << raw;
    }
    // The lowest threshold of the range stays on the scale.
    writeAt(channel, "/Comp:0/Bank:0/Compressor:0/Threshold:0", -7200);
    EXPECT_EQ(mark->y(), bottom - 5 - scale.positions[127 - 73]);
    EXPECT_LE(mark->y(), bottom);
}

TEST_F(CompPage, MetersFollowThePairTheRelationAndShowNothingForAGroup)
{
    // The pair is named with the higher input first and opened on it, yet input index 10 has to be
    // the left meter. The order of the call must not decide the sides.
    pair(ZorvanChInfo(ZorvanChInfo::kInput, 11), ZorvanChInfo(ZorvanChInfo::kInput, 10));
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 11)), nullptr);
    // A reference to the page's own set, kept over the selections below, so the same widgets are
    // expected to be re-targeted and not replaced.
    const DynamicsPage::Meters& m = page->meters();
    ASSERT_TRUE(m.inMono && m.inLeft && m.inRight && m.reduction && m.outMono && m.outLeft && m.outRight);
    EXPECT_TRUE(page->isPaired());
    EXPECT_FALSE(m.inMono->isVisibleTo(page));
    EXPECT_TRUE(m.inLeft->isVisibleTo(page));
    EXPECT_EQ(m.inLeft->accessor().element, 10u);
    EXPECT_EQ(m.inRight->accessor().element, 11u);
    // The pair has two input and two output meters but one reduction meter, which follows the
    // selected channel, here 11.
    EXPECT_EQ(m.reduction->accessor().element, 11u);
    EXPECT_EQ(m.outRight->accessor().element, 11u);
    EXPECT_EQ(m.inLeft->accessor().meterPoint, 18);
    EXPECT_EQ(m.reduction->accessor().meterPoint, 20);
    EXPECT_EQ(m.outLeft->accessor().meterPoint, 22);
    // The mark stands beside the pair's left meter.
    EXPECT_EQ(page->widgetByTag(View_SelChComp::kTagThresholdMark)->x(), m.inLeft->x() - 12);

    // A Mix with relation 0: the mono meters.
    select(ZorvanChInfo(ZorvanChInfo::kMix, 5));
    EXPECT_TRUE(m.inMono->isVisibleTo(page));
    EXPECT_FALSE(m.inLeft->isVisibleTo(page));
    EXPECT_EQ(m.inMono->accessor().meterType, 5);
    EXPECT_EQ(m.inMono->accessor().element, 5u);

    // A Group after an input: no level anywhere.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 11));
    select(ZorvanChInfo(ZorvanChInfo::kGroup, 2));
    ASSERT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChComp"));
    for (Widget_Meter* meter : {m.inMono, m.inLeft, m.inRight, m.reduction, m.outMono, m.outLeft, m.outRight}) {
        EXPECT_FALSE(meter->isVisibleTo(page)) << qPrintable(meter->objectName());
        // Hiding is not enough: the accessor must be cleared too, or a hidden meter would stay
        // attached to the previous channel's level.
        EXPECT_EQ(meter->accessor().bank, static_cast<std::uint32_t>(METER_ID_NONE));
    }
    // The controls still work on a Group.
    EXPECT_TRUE(slider("SliderThreshold")->isVisibleTo(page));
}

TEST_F(CompPage, AChannelWithoutACompressorHidesEveryControl)
{
    // Opening on an Input first means that controls have been shown, so hiding them on the next
    // selection is a real change.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 0)), nullptr);
    select(ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    // The page gives way to the stereo input's own page; what stays of it
    // shows nothing.
    for (UIWidgets::PAWidget* w : page->findChildren<UIWidgets::PAWidget*>()) {
        EXPECT_FALSE(w->isVisibleTo(page)) << qPrintable(w->objectName());
    }
    EXPECT_NE(layerView("LayerMain"), QStringLiteral("View_SelChComp"));
}

// ---------------------------------------------------------------------------
// Menu

TEST_F(CompPage, PasteAndCompareNeedACompressorCopyThatFits)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 6)), nullptr);
    // Type 6 is not the page's own type, which is 7 as the last check shows. A filled buffer of
    // the wrong type must therefore leave Paste and Compare disabled.
    ASSERT_FALSE(hlib_failed(ZorvanCopyBuffer::copy(6, ZorvanChInfo(ZorvanChInfo::kInput, 1))));  // a gate
    (void)page->refreshMenuState();
    EXPECT_FALSE(page->contextMenu()->item(View_SelChComp::kMenuPaste)->enabled);
    EXPECT_FALSE(page->contextMenu()->item(View_SelChComp::kMenuCompare)->enabled);
    EXPECT_EQ(page->contextMenu()->item(3), nullptr);  // the separator
    EXPECT_TRUE(page->contextMenu()->item(View_SelChComp::kMenuDefault)->enabled);

    writeAt(channel, "/Comp:0/Bank:0/Compressor:0/Threshold:0", -2400);
    page->menuCopy();
    EXPECT_EQ(warnings->texts["WMID_MENU_COPY"], "Comp Parameters Copied");
    EXPECT_TRUE(page->contextMenu()->item(View_SelChComp::kMenuPaste)->enabled);
    const ZorvanChInfo other(ZorvanChInfo::kInput, 7);
    // A different value on the target, so the -2400 found after pasting can only have come from
    // the copy.
    writeAt(other, "/Comp:0/Bank:0/Compressor:0/Threshold:0", -600);
    ASSERT_NE(openOn(other), nullptr);
    page->menuPaste();
    deliver();
    EXPECT_EQ(readAt(other, "/Comp:0/Bank:0/Compressor:0/Threshold:0"), -2400);
    EXPECT_EQ(warnings->texts["WMID_MENU_PASTE"], "Comp Parameters Pasted");
    // Moves the channel away from the copied value, so that Compare has something to do: it brings
    // the -2400 back.
    writeAt(other, "/Comp:0/Bank:0/Compressor:0/Threshold:0", -900);
    page->menuCompare();
    deliver();
    EXPECT_EQ(readAt(other, "/Comp:0/Bank:0/Compressor:0/Threshold:0"), -2400);
    page->menuDefault();
    settle();
    const auto& asked = ZgTest::viewLogs()[QStringLiteral("View_ConfirmReturnDefaultChSetting")].opened;
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value(QStringLiteral("_ViewName")).toString(), QStringLiteral("View_SelChComp"));
    // The confirmation also needs the copy type, because the page's name alone is not the whole
    // request: 7 limits the reset to the compressor's part.
    EXPECT_EQ(asked[0].value(QStringLiteral("_CopyType")).toInt(), 7);
}

}  // namespace
