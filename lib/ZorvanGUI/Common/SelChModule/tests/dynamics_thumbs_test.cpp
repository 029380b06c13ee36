// The compressor, de-esser and delay thumbnails over the QZ6 memory: the
// threshold and one-knob texts, the compressor meters and the delay scale,
// asserted on the memory they read and write.
#include "thumb_test_support.h"

#include "SelChModule/Widget_ModuleThumbAUX.h"
#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "SelChModule/Widget_ModuleThumbFader.h"
#include "SelChModule/Widget_ModuleThumbMember.h"
#include "Widget_ChBar.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"
#include "ZorvanGUIResources.h"

#include "ZorvanChInfo.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanMeterPool.h"
#include "gui_PALabel.h"
#include "gui_PanelEvents.h"

#include <QPainter>
#include <QSignalSpy>

namespace {

using namespace ZORVAN;
using ZgTest::viewLogs;

using DynamicsThumbs = ThumbsTest::BarThumbTest;

// Type 5 rebinds the text label to the de-esser threshold, while the marker's own slot stays on
// the compressor's. The two thresholds are then set to opposite ends, -7200 and 0, so a marker
// that followed the de-esser would stand at the wrong end of the meters.
TEST_F(DynamicsThumbs, DeEsserShowsItsThresholdWhileTheMarkerFollowsTheCompressor)
{
    show();
    auto b = bar(ZorvanChInfo::kInput, 1);
    b->show();
    auto* comp = thumb<Widget_ModuleThumbComp>(*b, kModuleComp);
    ASSERT_NE(comp, nullptr);
    auto* label = comp->findChild<UIWidgets::PALabel*>(QStringLiteral("TextThreshold"));
    ASSERT_NE(label, nullptr);
    // A bar over fresh memory starts with the compressor type, so the label's first address is the
    // starting point that the type change below is measured against.
    EXPECT_TRUE(comp->isCompType());
    EXPECT_EQ(label->slot(0)->resolvedAddress(),
              QStringLiteral("/Mixing/InputChannel:1/Comp:0/Bank:0/Compressor:0/Threshold:0"));

    set("InputChannel/Comp/Bank/Type", 5, {1, 0, 0});  // DE-ESSER
    EXPECT_FALSE(comp->isCompType());
    EXPECT_EQ(label->slot(0)->resolvedAddress(),
              QStringLiteral("/Mixing/InputChannel:1/Comp:0/Bank:0/DeEsser:0/Threshold:0"));
    EXPECT_EQ(comp->slot(Widget_ModuleThumbComp::kSlotThreshold)->resolvedAddress(),
              QStringLiteral("/Mixing/InputChannel:1/Comp:0/Bank:0/Compressor:0/Threshold:0"));

    // The marker stands at the compressor threshold's place on the meters.
    auto* marker = comp->findChild<UIWidgets::PABase*>(QStringLiteral("BaseThreshold"));
    ASSERT_NE(marker, nullptr);
    set("InputChannel/Comp/Bank/Compressor/Threshold", -7200, {1, 0, 0, 0});
    set("InputChannel/Comp/Bank/DeEsser/Threshold", 0, {1, 0, 0, 0});
    (void)comp->grab();
    // The compressor's -7200 puts the marker on its first place, x = 14, although the de-esser
    // holds 0.
    EXPECT_EQ(marker->pos(), QPoint(14, 31));
    set("InputChannel/Comp/Bank/Compressor/Threshold", 0, {1, 0, 0, 0});
    (void)comp->grab();
    // A threshold of 0 is the last place. kMarkerPositions places starting at x = 14 end at 14 +
    // kMarkerPositions - 1, hence the minus one.
    EXPECT_EQ(marker->pos(), QPoint(14 + Widget_ModuleThumbComp::kMarkerPositions - 1, 31));
}

// With the one-knob on, the threshold text and its marker are hidden, the knob is shown, and
// encoder turns go to the depth parameter. Visibility and the enabled state are separate here: the
// first follows the one-knob, the second the compressor's on switch.
TEST_F(DynamicsThumbs, OneKnobGivesWayToTheDepthTextAndTheKnobMovesTheDepth)
{
    show();
    auto b = bar(ZorvanChInfo::kInput, 2);
    b->show();
    auto* comp = thumb<Widget_ModuleThumbComp>(*b, kModuleComp);
    ASSERT_NE(comp, nullptr);
    auto* label = comp->findChild<UIWidgets::PALabel*>(QStringLiteral("TextThreshold"));
    auto* marker = comp->findChild<UIWidgets::PABase*>(QStringLiteral("BaseThreshold"));
    auto* knob = comp->findChild<UIWidgets::PABase*>(QStringLiteral("OneKnob"));
    // The three children are looked up by object name, so renaming one in the thumbnail gives null
    // here and ends the test before it is dereferenced.
    ASSERT_TRUE(label != nullptr && marker != nullptr && knob != nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(knob->isVisible());
    // The text is visible yet disabled at this point, which is why both states are asserted.
    EXPECT_FALSE(label->isEnabled());  // compressor off
    EXPECT_EQ(comp->markerColour(), QColor(QStringLiteral("#979797")));

    set("InputChannel/Comp/Bank/OneKnob/On", 1, {2, 0, 0, 0});
    set("InputChannel/Comp/Bank/OneKnob/Depth", 40, {2, 0, 0, 0});
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(marker->isVisible());
    EXPECT_TRUE(knob->isVisible());
    EXPECT_TRUE(turn(comp, 3));
    // Each encoder step moves the depth by one: 40 plus 3 steps reads back as 43 in bank 0 of
    // channel 2.
    EXPECT_EQ(memory.num(0, "InputChannel/Comp/Bank/OneKnob/Depth", {2, 0, 0, 0}), 43);
    // The same three steps under another code are declined. A false return means that the
    // thumbnail did not take the event.
    EXPECT_FALSE(turn(comp, 3, 0x20090000u));
    EXPECT_FALSE(comp->grab().isNull());

    set("InputChannel/Comp/On", 1, {2, 0});
    // Switching the compressor on turns the marker from grey to white, even though the one-knob
    // still hides it.
    EXPECT_EQ(comp->markerColour(), QColor(QStringLiteral("#FFFFFF")));
    EXPECT_TRUE(comp->grMeter()->isTimerRunning() || comp->isModuleOn());
}

// One thumbnail is moved from channel to channel with setChInfo(), so a type, element or region
// left over from the row before would show up as a mismatch in the next.
TEST_F(DynamicsThumbs, CompressorMetersUseOneNumberingAndNoBankForDcaOrAnInvalidChannel)
{
    // The thumbnail hangs directly on the root widget with no channel bar around it; setChInfo()
    // alone decides what it meters.
    Widget_ModuleThumbComp comp(screen->window.rootWidget(), 0, 1);
    struct Row {
        std::int32_t kind;
        std::int32_t index;
        std::int32_t type;
        std::uint32_t element;
    };
    // Elements of the second input block count on after the first block, so index 2 of kInput2 is
    // expected at the input count plus 2.
    const std::uint32_t first = static_cast<std::uint32_t>(ZorvanChInfo::getInputChannelCount());
    const Row rows[] = {{ZorvanChInfo::kInput, 5, 0, 5},  {ZorvanChInfo::kInput2, 2, 0, first + 2},
                        {ZorvanChInfo::kStIn, 1, 1, 1},   {ZorvanChInfo::kMix, 4, 5, 4},
                        {ZorvanChInfo::kDCA, 0, 25, 0},   {ZorvanChInfo::kMatrix, 1, 10, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        ASSERT_EQ(comp.setChInfo(ZorvanChInfo(r.kind, r.index)), 0u);
        EXPECT_TRUE(comp.metersShown());
        EXPECT_EQ(comp.keyInMeter()->accessor().meterType, r.type);
        // The key-in and gain reduction meters share one element and differ in the meter point
        // alone, 21 against 20.
        EXPECT_EQ(comp.keyInMeter()->accessor().element, r.element);
        EXPECT_EQ(comp.grMeter()->accessor().element, r.element);
        EXPECT_EQ(comp.keyInMeter()->accessor().meterPoint, 21);
        EXPECT_EQ(comp.grMeter()->accessor().meterPoint, 20);
        EXPECT_FALSE(comp.meterRegion().isEmpty());
    }
    // A DCA meters nothing: the accessor finds no bank.
    ASSERT_EQ(comp.setChInfo(ZorvanChInfo(ZorvanChInfo::kDCA, 1)), 0u);
    // metersShown() is true for the DCA row above, so the bank is what tells that a DCA has
    // nothing to read. An invalid channel differs: there the meters are not shown.
    EXPECT_EQ(comp.keyInMeter()->accessor().bank, static_cast<std::uint32_t>(METER_ID_NONE));
    // A channel code of kind 15 or above is no channel: no meters, a
    // finite drawing and a meter tick that repaints nothing.
    ASSERT_EQ(comp.setChInfo(ZorvanChInfo(static_cast<std::uint32_t>(15u << 26))), 0u);
    EXPECT_FALSE(comp.metersShown());
    EXPECT_TRUE(comp.meterRegion().isEmpty());
    EXPECT_EQ(comp.updateMeters(), 0u);
    EXPECT_FALSE(comp.grab().isNull());
    EXPECT_EQ(comp.imageVariant(), 1);
}

// The two thumbnails sit on different channels and differ in their second constructor argument,
// yet one write of the shared scale setting has to reach both.
TEST_F(DynamicsThumbs, DelayScaleChangesTheUnitAndExpressionOfEveryDelayThumbnailAtOnce)
{
    show();
    Widget_ModuleThumbDelay a(screen->window.rootWidget(), 0);
    Widget_ModuleThumbDelay b(screen->window.rootWidget(), 2);
    a.show();
    // Both must be shown before the loop, because a hidden thumbnail keeps its old unit until it
    // is shown again.
    b.show();
    ASSERT_EQ(a.setChInfo(ZorvanChInfo(ZorvanChInfo::kStIn, 0)), 0u);
    ASSERT_EQ(b.setChInfo(ZorvanChInfo(ZorvanChInfo::kMatrix, 1)), 0u);
    auto* unitA = a.findChild<UIWidgets::PALabel*>(QStringLiteral("LabelDelayTimeScale"));
    auto* valueB = b.findChild<UIWidgets::PALabel*>(QStringLiteral("LabelDelayTimeValue"));
    ASSERT_TRUE(unitA != nullptr && valueB != nullptr);
    EXPECT_EQ(valueB->y(), 27 + 13);  // the selected-channel overview's offset
    const struct {
        std::int32_t setting;
        const char* unit;
        int scale;
    } rows[] = {{0, "meter", 0}, {1, "feet", 1}, {2, "ms", 2}, {3, "frame", 3}};
    // Each pass writes the setting and then runs the memory change handler by hand, so the
    // thumbnails have been told before they are asserted.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.unit);
        ASSERT_FALSE(hlib_failed(
            gui->writeParameter("/ConsoleSetup/Preference:0/Delay:0/Scale:0", HVariant(r.setting))));
        (void)gui->onMemoryChangedEvent();
        EXPECT_EQ(a.scaleIndex(), r.scale);
        EXPECT_EQ(b.scaleIndex(), r.scale);
        // The unit is read from one thumbnail and the value expression from the other, so an
        // update that reached just one of them fails the row.
        EXPECT_EQ(unitA->text(), QLatin1String(r.unit));
        EXPECT_EQ(valueB->expression(0), Widget_ModuleThumbDelay::scaleExpression(r.scale));
    }
    // A thumbnail hidden while the setting changes catches up when shown.
    a.hide();
    ASSERT_FALSE(hlib_failed(gui->writeParameter("/ConsoleSetup/Preference:0/Delay:0/Scale:0", HVariant(1))));
    (void)gui->onMemoryChangedEvent();
    // The hidden thumbnail still says "frame" from the loop's last row, although the memory
    // already holds 1. Showing it is what brings in "feet".
    EXPECT_EQ(unitA->text(), QLatin1String("frame"));
    a.show();
    EXPECT_EQ(unitA->text(), QLatin1String("feet"));

    // Settings the memory cannot hold still map: anything but 0-2 is frames.
    EXPECT_EQ(QLatin1String(Widget_ModuleThumbDelay::unitText(7)), QLatin1String("frame"));
    EXPECT_EQ(Widget_ModuleThumbDelay::scaleExpression(7), Widget_ModuleThumbDelay::scaleExpression(3));
    EXPECT_NE(Widget_ModuleThumbDelay::scaleExpression(0), Widget_ModuleThumbDelay::scaleExpression(2));
}

}  // namespace
