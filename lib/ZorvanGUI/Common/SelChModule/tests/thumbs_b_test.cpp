// The compressor, delay, ducker, fader, sends-to-AUX, member, member-list,
// output, send-from, leveler and library thumbnails over the QZ6 memory,
// inside real channel bars, asserted on the memory they read and write.
#include "views_test_support.h"

#include "SelChModule/Widget_ModuleThumbAUX.h"
#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "SelChModule/Widget_ModuleThumbFader.h"
#include "SelChModule/Widget_ModuleThumbMember.h"
#include "SelChModule/ZorvanModuleThumbs2.h"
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

constexpr const char* kThbSelected = "/ConsoleSetup/Common:0/SelectedCH:0";
constexpr const char* kThbModule = "/ConsoleStatus/GUI:0/Module:0";
constexpr std::uint32_t kThbKnob = 0x20080000u;  // the panel knob (control type 8)

// Fixture over the console screen: set() and setText() write the memory and then have the GUI take
// the change in at once, so a test can check a widget on the next line. The module makers are kept
// outside the fixture object, so SetUp and TearDown work as a pair.
class ThumbsBTest : public ZvTest::ConsoleTest {
protected:
    void SetUp() override
    {
        ZvTest::ConsoleTest::SetUp();
        // The tests name these pages when they check which view the main layer shows after a
        // press. View_SelChLeveler and View_SelChDucker are not added, so for those two thumbnails
        // a test can compare the view name but not open the page.
        for (const char* v : {"View_Overview", "View_SelChComp", "View_SelChDelay", "View_SelChToAUX",
                              "View_SelChMember", "View_SelChOutput", "View_SelChSendFrom"}) {
            screen->add("LayerMain", v);
        }
        // Has to come before the first bar(), because a bar gets its thumbnails from the makers
        // registered at that time.
        registerModuleThumbMakers2();
    }
    void TearDown() override
    {
        // Overwrites the maker of module types 0 to 25 with null, so that a maker registered here
        // does not carry over into the next test. A module type numbered 26 or higher would need a
        // larger bound.
        for (int t = 0; t < 26; ++t) {
            (void)registerModuleThumbMaker(static_cast<ModuleType>(t), nullptr);
        }
        ZvTest::ConsoleTest::TearDown();
    }
    // The bar has two owners in Qt terms: the root widget as parent and the returned pointer. The
    // pointer is a local of the test, so the bar goes first and takes itself off the parent's
    // child list. It must not outlive the screen, whose root widget would delete it a second time.
    std::unique_ptr<Widget_ChBar> bar(std::int32_t kind, std::int32_t index, int type = 2)
    {
        auto b = std::make_unique<Widget_ChBar>(screen->window.rootWidget(), ZorvanChInfo(kind, index), type);
        return b;
    }
    // Gives null both when the bar has no thumbnail for the module and when the thumbnail is of
    // another class, so one comparison with null checks presence and type together. The bar keeps
    // the ownership.
    template <class T>
    T* thumb(const Widget_ChBar& b, ModuleType module)
    {
        return qobject_cast<T*>(b.thumbOfModule(module));
    }
    // Path is relative and the indices fill its levels in order: {3, 0, 0} on InputChannel/Comp/On
    // means channel 3, first Comp, first On. The call to the GUI after the write delivers the
    // change without waiting for an event loop.
    void set(const char* path, std::int32_t value, std::initializer_list<std::uint32_t> indices)
    {
        // A failed assertion leaves this helper but not the calling test, which runs on with the
        // old value in memory. The streamed path tells which write was refused.
        ASSERT_EQ(memory.set(0, path, HVariant(value), indices), 0u) << path;
        (void)gui->onMemoryChangedEvent();
    }
    void setText(const char* path, const char* text, std::initializer_list<std::uint32_t> indices)
    {
        // The length is passed without the terminating zero, so the stored text is exactly the
        // visible characters.
        ASSERT_EQ(memory.set(0, path, HVariant(text, static_cast<int>(std::strlen(text))), indices), 0u) << path;
        (void)gui->onMemoryChangedEvent();
    }
    // Returns what the event delivery returns, which the tests read as "the widget took the turn".
    // sendEvent delivers before it returns and does not take ownership, which is why the event may
    // live on the stack.
    static bool turn(QWidget* w, int delta, std::uint32_t id = kThbKnob)
    {
        UIWidgets::HUIEncoderEvent ev(UIWidgets::PanelId(id), delta, 1, false);
        return QCoreApplication::sendEvent(w, &ev);
    }
};

// ---------------------------------------------------------------------------
// In the channel bars

TEST_F(ThumbsBTest, BarsMakeTheRealThumbnailsOfEveryRegisteredModule)
{
    // Each kind of channel carries a different set of modules, so it takes four bars to meet the
    // eight thumbnail classes checked here.
    auto input = bar(ZorvanChInfo::kInput, 0);
    EXPECT_NE(thumb<Widget_ModuleThumbComp>(*input, kModuleComp), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbAUX>(*input, kModuleToAux), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbFader>(*input, kModuleFader), nullptr);
    auto stIn = bar(ZorvanChInfo::kStIn, 0);
    EXPECT_NE(thumb<Widget_ModuleThumbDelay>(*stIn, kModuleDelay), nullptr);
    auto dca = bar(ZorvanChInfo::kDCA, 2);
    EXPECT_NE(thumb<Widget_ModuleThumbMember>(*dca, kModuleMember), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbMemberList>(*dca, kModuleMemberList), nullptr);
    auto mix = bar(ZorvanChInfo::kMix, 0);
    EXPECT_NE(thumb<Widget_ModuleThumbSendFrom>(*mix, kModuleSendFrom), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbOutput>(*mix, kModuleOutput), nullptr);

    // The compressor's meter faces follow its place in the bar.
    auto group = bar(ZorvanChInfo::kGroup, 0);
    // These three kinds of bar are used so that the rule is checked wherever each of them puts its
    // compressor.
    for (Widget_ChBar* b : {group.get(), input.get(), mix.get()}) {
        auto* comp = thumb<Widget_ModuleThumbComp>(*b, kModuleComp);
        ASSERT_NE(comp, nullptr);
        // Measured from 15 pixels below the bar's top.
        const int y = comp->y() - 15;
        // Both limits belong to the upper range: 185 gives variant 0, 186 and 232 give 1, and 233
        // gives 2. Moving the modules of a bar can therefore change the meter picture of its
        // compressor.
        EXPECT_EQ(comp->imageVariant(), y >= 233 ? 2 : (y >= 186 ? 1 : 0)) << y;
    }
}

// Follows one compressor thumbnail through its states: pressed, blinking, focused, page open. With
// the module on, a second press is not enough by itself; the thumbnail must hold the focus before
// a press opens the page.
TEST_F(ThumbsBTest, FirstPressSelectsAndBlinksSecondOpensThePageByNameAndTheKnobEditsTheFocusedOne)
{
    show();
    open("View_Overview");
    auto b = bar(ZorvanChInfo::kInput, 3);
    b->setFactor('a' + 3);
    b->show();
    auto* comp = thumb<Widget_ModuleThumbComp>(*b, kModuleComp);
    ASSERT_NE(comp, nullptr);
    set("InputChannel/Comp/On", 1, {3, 0, 0});
    set("InputChannel/Comp/Bank/Compressor/Threshold", -2000, {3, 0, 0, 0});
    // The module has to be on for the middle part of the test, since an off module opens its page
    // on the second press without the focus, as the delay test shows.
    ASSERT_TRUE(comp->isModuleOn());

    QTest::mouseClick(comp, Qt::LeftButton);
    // The press puts both halves of the choice into memory: the encoded channel and the module
    // number. The cast brings the value read back to the unsigned type of encode().
    EXPECT_EQ(static_cast<std::uint32_t>(read(kThbSelected)), ZorvanChInfo(ZorvanChInfo::kInput, 3).encode());
    EXPECT_EQ(read(kThbModule), kModuleComp);
    // The test marks the bar as selected itself. Blinking needs both this and the module number
    // the press has just written.
    ASSERT_EQ(b->setSelected(true), 0u);
    EXPECT_TRUE(comp->isBlinking());

    // Selected and on but not focused: the press selects again, no page.
    QTest::mouseClick(comp, Qt::LeftButton);
    // An opened page would show up only after pending events have run, so without this wait the
    // check that no page opened would prove nothing.
    settle();
    EXPECT_NE(layerView("LayerMain"), QStringLiteral("View_SelChComp"));

    // The overview hands the focus to the blinking one: the knob moves the
    // threshold in memory, and the next press opens the page.
    ASSERT_EQ(b->focusBlinkingThumb(-1), 0u);
    // The focus is what separates the next press from the previous one, so the test stops here if
    // the handover failed.
    ASSERT_TRUE(comp->hasFocus());
    EXPECT_TRUE(turn(comp, 2));
    // Checks the direction and not the amount, so the test does not depend on the step size of the
    // threshold. Two detents up from -2000 must end above it.
    EXPECT_GT(memory.num(0, "InputChannel/Comp/Bank/Compressor/Threshold", {3, 0, 0, 0}), -2000);
    QTest::mouseClick(comp, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChComp"));

    // The fader at the foot takes the focus on its fader; the knob moves the
    // level (the slider's own stepping).
    auto* fader = thumb<Widget_ModuleThumbFader>(*b, kModuleFader);
    ASSERT_NE(fader, nullptr);
    EXPECT_TRUE(fader->isFocusable());
    ASSERT_EQ(fader->takeFocus(), 0u);
    EXPECT_TRUE(fader->hasFocus());
    // The thumbnail reports the focus although the widget that really holds it is the slider
    // inside. Code that looks for the focused thumbnail must allow for this.
    EXPECT_EQ(QApplication::focusWidget(), fader->slider());
}

// The counterpart of the compressor test: nothing here switches the delay on or hands it the
// focus, and the second press still opens the page.
TEST_F(ThumbsBTest, AnOffDelayOpensItsPageOnTheSecondPressAndTheKnobStepsTheTime)
{
    show();
    open("View_Overview");
    auto b = bar(ZorvanChInfo::kStIn, 1);
    b->show();
    auto* delay = thumb<Widget_ModuleThumbDelay>(*b, kModuleDelay);
    ASSERT_NE(delay, nullptr);
    QTest::mouseClick(delay, Qt::LeftButton);
    EXPECT_EQ(read(kThbModule), kModuleDelay);
    ASSERT_EQ(b->setSelected(true), 0u);
    // Selected bar and chosen module are in place, which is the state the second press needs.
    // Without it the press would count as a first one.
    ASSERT_TRUE(delay->isBlinking());
    QTest::mouseClick(delay, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChDelay"));

    set("StInChannel/Delay/Time", 10000, {1, 0});
    // The event is sent straight to the thumbnail, so this checks its own handling of the knob,
    // whatever widget has the focus.
    EXPECT_TRUE(turn(delay, 1));
    EXPECT_GT(memory.num(0, "StInChannel/Delay/Time", {1, 0}), 10000);
    // Only the panel knob steps it.
    const std::int64_t before = memory.num(0, "StInChannel/Delay/Time", {1, 0});
    // Another control's id must be refused and leave the memory alone. The false result lets the
    // caller see that the turn was not used.
    EXPECT_FALSE(turn(delay, 1, 0x20070000u));
    EXPECT_EQ(memory.num(0, "StInChannel/Delay/Time", {1, 0}), before);
}

TEST_F(ThumbsBTest, SendsToAuxAndOutputOpenTheirPagesOnceSelectedAndHandedTheFocus)
{
    show();
    open("View_Overview");
    auto b = bar(ZorvanChInfo::kMix, 2);
    b->setFactor('a');
    b->show();
    // Both modules run through the same steps on one bar, so each pass has to end in the state in
    // which it began.
    for (ModuleType module : {kModuleOutput, kModuleSendFrom}) {
        Widget_AbstractModuleThumb* t = b->thumbOfModule(module);
        ASSERT_NE(t, nullptr);
        // These thumbnails have nothing for the knob to edit here, and the result of the focus
        // call further down is therefore not checked.
        EXPECT_FALSE(t->isFocusable());
        QTest::mouseClick(t, Qt::LeftButton);
        EXPECT_EQ(read(kThbModule), module);
        ASSERT_EQ(b->setSelected(true), 0u);
        ASSERT_TRUE(t->isBlinking());
        (void)b->focusBlinkingThumb(-1);
        QTest::mouseClick(t, Qt::LeftButton);
        settle();
        // Compares with the thumbnail's own view name, so the loop needs no table of pages.
        EXPECT_EQ(layerView("LayerMain"), t->viewName());
        // Back to the overview and to an unselected bar. Otherwise the next module would start
        // with the previous page open and its first press would land on a bar already selected.
        open("View_Overview");
        ASSERT_EQ(b->setSelected(false), 0u);
    }
    auto input = bar(ZorvanChInfo::kInput, 5);
    input->show();
    auto* aux = thumb<Widget_ModuleThumbAUX>(*input, kModuleToAux);
    ASSERT_NE(aux, nullptr);
    QTest::mouseClick(aux, Qt::LeftButton);
    EXPECT_EQ(read(kThbModule), kModuleToAux);
    ASSERT_EQ(input->setSelected(true), 0u);
    (void)input->focusBlinkingThumb(-1);
    QTest::mouseClick(aux, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChToAUX"));
}

// Each thumbnail keeps a drawn background and a flag that it is out of date. A change must set the
// flag on the thumbnail that shows the parameter and leave its neighbour alone, or a single fader
// move would redraw whole bars.
TEST_F(ThumbsBTest, AParameterChangeRedrawsOnlyTheCacheOfTheThumbnailThatShowsIt)
{
    show();
    auto b = bar(ZorvanChInfo::kStIn, 0);
    b->show();
    auto* delay = thumb<Widget_ModuleThumbDelay>(*b, kModuleDelay);
    auto* aux = thumb<Widget_ModuleThumbAUX>(*b, kModuleToAux);
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(aux, nullptr);
    (void)delay->grab();
    (void)aux->grab();
    // Grabbing paints the widget, which brings the background up to date. The flags must be down
    // here, or a flag left from construction would pass for the effect of the change below.
    ASSERT_FALSE(delay->isBackgroundDirty());
    ASSERT_FALSE(aux->isBackgroundDirty());

    set("StInChannel/ToMix/Level", -600, {0, 2, 0});
    // A send level belongs to the AUX thumbnail alone. It is grabbed again afterwards to lower its
    // flag, because the second half expects it to stay down while the delay changes.
    EXPECT_TRUE(aux->isBackgroundDirty());
    EXPECT_FALSE(delay->isBackgroundDirty());
    (void)aux->grab();

    set("StInChannel/Delay/On", 1, {0, 0});
    EXPECT_TRUE(delay->isBackgroundDirty());
    EXPECT_FALSE(aux->isBackgroundDirty());
}

// ---------------------------------------------------------------------------
// Compressor

TEST_F(ThumbsBTest, DeEsserShowsItsThresholdWhileTheMarkerFollowsTheCompressor)
{
    show();
    auto b = bar(ZorvanChInfo::kInput, 1);
    b->show();
    auto* comp = thumb<Widget_ModuleThumbComp>(*b, kModuleComp);
    ASSERT_NE(comp, nullptr);
    // The child is found by its object name, so renaming it in the thumbnail breaks this lookup.
    auto* label = comp->findChild<UIWidgets::PALabel*>(QStringLiteral("TextThreshold"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(comp->isCompType());
    EXPECT_EQ(label->slot(0)->resolvedAddress(),
              QStringLiteral("/Mixing/InputChannel:1/Comp:0/Bank:0/Compressor:0/Threshold:0"));

    set("InputChannel/Comp/Bank/Type", 5, {1, 0, 0});  // DE-ESSER
    EXPECT_FALSE(comp->isCompType());
    EXPECT_EQ(label->slot(0)->resolvedAddress(),
              QStringLiteral("/Mixing/InputChannel:1/Comp:0/Bank:0/DeEsser:0/Threshold:0"));
    // The slot that drives the marker has kept its address although the label has just moved to
    // the de-esser.
    EXPECT_EQ(comp->slot(Widget_ModuleThumbComp::kSlotThreshold)->resolvedAddress(),
              QStringLiteral("/Mixing/InputChannel:1/Comp:0/Bank:0/Compressor:0/Threshold:0"));

    // The marker stands at the compressor threshold's place on the meters.
    auto* marker = comp->findChild<UIWidgets::PABase*>(QStringLiteral("BaseThreshold"));
    ASSERT_NE(marker, nullptr);
    set("InputChannel/Comp/Bank/Compressor/Threshold", -7200, {1, 0, 0, 0});
    set("InputChannel/Comp/Bank/DeEsser/Threshold", 0, {1, 0, 0, 0});
    (void)comp->grab();
    // The two thresholds are set to opposite ends on purpose. The compressor's -7200 puts the
    // marker at the first position, x = 14; had it followed the de-esser's 0, it would stand at
    // the far right.
    EXPECT_EQ(marker->pos(), QPoint(14, 31));
    set("InputChannel/Comp/Bank/Compressor/Threshold", 0, {1, 0, 0, 0});
    (void)comp->grab();
    // Positions count from 0, so the top threshold of 0 lands on kMarkerPositions - 1, the last
    // one inside the scale.
    EXPECT_EQ(marker->pos(), QPoint(14 + Widget_ModuleThumbComp::kMarkerPositions - 1, 31));
}

// Switching OneKnob on swaps what the thumbnail shows and also what the knob edits: the depth
// takes the place of the threshold, while label and marker are hidden.
TEST_F(ThumbsBTest, OneKnobGivesWayToTheDepthTextAndTheKnobMovesTheDepth)
{
    show();
    auto b = bar(ZorvanChInfo::kInput, 2);
    b->show();
    auto* comp = thumb<Widget_ModuleThumbComp>(*b, kModuleComp);
    ASSERT_NE(comp, nullptr);
    auto* label = comp->findChild<UIWidgets::PALabel*>(QStringLiteral("TextThreshold"));
    auto* marker = comp->findChild<UIWidgets::PABase*>(QStringLiteral("BaseThreshold"));
    auto* knob = comp->findChild<UIWidgets::PABase*>(QStringLiteral("OneKnob"));
    // The three children are used without further checks below, so the test ends here if one is
    // missing.
    ASSERT_TRUE(label != nullptr && marker != nullptr && knob != nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(knob->isVisible());
    EXPECT_FALSE(label->isEnabled());  // compressor off
    // Grey while the compressor is off. The same marker is expected in white once the module has
    // been switched on at the end of the test.
    EXPECT_EQ(comp->markerColour(), QColor(QStringLiteral("#979797")));

    set("InputChannel/Comp/Bank/OneKnob/On", 1, {2, 0, 0, 0});
    set("InputChannel/Comp/Bank/OneKnob/Depth", 40, {2, 0, 0, 0});
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(marker->isVisible());
    EXPECT_TRUE(knob->isVisible());
    EXPECT_TRUE(turn(comp, 3));
    // The depth moves by one per detent: 40 and three detents give 43.
    EXPECT_EQ(memory.num(0, "InputChannel/Comp/Bank/OneKnob/Depth", {2, 0, 0, 0}), 43);
    // The id of a different control is refused in this mode too.
    EXPECT_FALSE(turn(comp, 3, 0x20090000u));
    EXPECT_FALSE(comp->grab().isNull());

    set("InputChannel/Comp/On", 1, {2, 0});
    EXPECT_EQ(comp->markerColour(), QColor(QStringLiteral("#FFFFFF")));
    EXPECT_TRUE(comp->grMeter()->isTimerRunning() || comp->isModuleOn());
}

// Puts one compressor thumbnail on channel after channel and looks at where its two meters read.
// The same widget is used throughout, so a meter setting left over from the previous channel would
// show.
TEST_F(ThumbsBTest, CompressorMetersUseOneNumberingAndNoBankForDcaOrAnInvalidChannel)
{
    Widget_ModuleThumbComp comp(screen->window.rootWidget(), 0, 1);
    // One channel to set, by kind and index, with the meter type and the element both meters are
    // expected to use for it.
    struct Row {
        std::int32_t kind;
        std::int32_t index;
        std::int32_t type;
        std::uint32_t element;
    };
    // The two input blocks share meter type 0, so the second is numbered on after the first: index
    // 2 of kInput2 becomes element first + 2.
    const std::uint32_t first = static_cast<std::uint32_t>(ZorvanChInfo::getInputChannelCount());
    const Row rows[] = {{ZorvanChInfo::kInput, 5, 0, 5},  {ZorvanChInfo::kInput2, 2, 0, first + 2},
                        {ZorvanChInfo::kStIn, 1, 1, 1},   {ZorvanChInfo::kMix, 4, 5, 4},
                        {ZorvanChInfo::kDCA, 0, 25, 0},   {ZorvanChInfo::kMatrix, 1, 10, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        ASSERT_EQ(comp.setChInfo(ZorvanChInfo(r.kind, r.index)), 0u);
        // This also holds for the DCA row: a DCA is a valid channel, so its meters stay in place
        // even though they have nothing to read.
        EXPECT_TRUE(comp.metersShown());
        EXPECT_EQ(comp.keyInMeter()->accessor().meterType, r.type);
        EXPECT_EQ(comp.keyInMeter()->accessor().element, r.element);
        EXPECT_EQ(comp.grMeter()->accessor().element, r.element);
        // Both meters watch the same element and differ in the point: 21 for the key-in meter, 20
        // for the gain-reduction meter.
        EXPECT_EQ(comp.keyInMeter()->accessor().meterPoint, 21);
        EXPECT_EQ(comp.grMeter()->accessor().meterPoint, 20);
        EXPECT_FALSE(comp.meterRegion().isEmpty());
    }
    // A DCA meters nothing: the accessor finds no bank.
    ASSERT_EQ(comp.setChInfo(ZorvanChInfo(ZorvanChInfo::kDCA, 1)), 0u);
    // The missing bank is what marks a channel without metering here; the meter widgets themselves
    // are not taken away.
    EXPECT_EQ(comp.keyInMeter()->accessor().bank, static_cast<std::uint32_t>(METER_ID_NONE));
    // A channel code of kind 15 or above is no channel: no meters, a
    // finite drawing and a meter tick that repaints nothing.
    ASSERT_EQ(comp.setChInfo(ZorvanChInfo(static_cast<std::uint32_t>(15u << 26))), 0u);
    EXPECT_FALSE(comp.metersShown());
    EXPECT_TRUE(comp.meterRegion().isEmpty());
    // The tick must still report success, since meters are updated without asking first whether
    // the channel is valid.
    EXPECT_EQ(comp.updateMeters(), 0u);
    EXPECT_FALSE(comp.grab().isNull());
    // The picture variant does not depend on a valid channel.
    EXPECT_EQ(comp.imageVariant(), 1);
}

// ---------------------------------------------------------------------------
// Delay

TEST_F(ThumbsBTest, DelayScaleChangesTheUnitAndExpressionOfEveryDelayThumbnailAtOnce)
{
    show();
    Widget_ModuleThumbDelay a(screen->window.rootWidget(), 0);
    Widget_ModuleThumbDelay b(screen->window.rootWidget(), 2);
    a.show();
    b.show();
    ASSERT_EQ(a.setChInfo(ZorvanChInfo(ZorvanChInfo::kStIn, 0)), 0u);
    ASSERT_EQ(b.setChInfo(ZorvanChInfo(ZorvanChInfo::kMatrix, 1)), 0u);
    auto* unitA = a.findChild<UIWidgets::PALabel*>(QStringLiteral("LabelDelayTimeScale"));
    auto* valueB = b.findChild<UIWidgets::PALabel*>(QStringLiteral("LabelDelayTimeValue"));
    ASSERT_TRUE(unitA != nullptr && valueB != nullptr);
    // The second thumbnail was made with the argument 2, which moves its value label down by 13
    // pixels to y = 40.
    EXPECT_EQ(valueB->y(), 27 + 13);  // the selected-channel overview's offset
    // Each row gives the setting written, the unit text expected and the scale index expected.
    const struct {
        std::int32_t setting;
        const char* unit;
        int scale;
    } rows[] = {{0, "meter", 0}, {1, "feet", 1}, {2, "ms", 2}, {3, "frame", 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.unit);
        // Writes through the GUI with a full address, and the notification after it reaches both
        // thumbnails before they are checked.
        ASSERT_FALSE(hlib_failed(
            gui->writeParameter("/ConsoleSetup/Preference:0/Delay:0/Scale:0", HVariant(r.setting))));
        (void)gui->onMemoryChangedEvent();
        EXPECT_EQ(a.scaleIndex(), r.scale);
        EXPECT_EQ(b.scaleIndex(), r.scale);
        EXPECT_EQ(unitA->text(), QLatin1String(r.unit));
        // The unit text alone is not enough: the value label needs the matching expression, or it
        // would show a number computed for another unit.
        EXPECT_EQ(valueB->expression(0), Widget_ModuleThumbDelay::scaleExpression(r.scale));
    }
    // Settings the memory cannot hold still map: anything but 0-2 is frames.
    EXPECT_EQ(QLatin1String(Widget_ModuleThumbDelay::unitText(7)), QLatin1String("frame"));
    // Comparing the result for 7 with that for 3 keeps the test free of the wording of the
    // expression.
    EXPECT_EQ(Widget_ModuleThumbDelay::scaleExpression(7), Widget_ModuleThumbDelay::scaleExpression(3));
    EXPECT_NE(Widget_ModuleThumbDelay::scaleExpression(0), Widget_ModuleThumbDelay::scaleExpression(2));
}

// ---------------------------------------------------------------------------
// Fader

TEST_F(ThumbsBTest, FaderMetersOneChannelOnTheRightAndAPairLowerIndexLeft)
{
    Widget_ModuleThumbFader fader(screen->window.rootWidget());
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 4)), 0u);
    EXPECT_EQ(fader.leftMeter(), nullptr);
    ASSERT_NE(fader.rightMeter(), nullptr);
    EXPECT_EQ(fader.rightMeter()->accessor().element, 4u);
    // The region is exactly the one meter's rectangle, which is what the partial repaint on a
    // meter tick relies on.
    EXPECT_EQ(fader.meterRegion(), QRegion(fader.rightMeter()->geometry()));

    // A stereo input is a pair: 0 on the left, 1 on the right, from either.
    for (std::int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        // Setting index 1 must give the same picture as index 0: the pair is worked out from the
        // channel, so left stays element 0 and right element 1.
        ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kStIn, index)), 0u);
        ASSERT_NE(fader.leftMeter(), nullptr);
        ASSERT_NE(fader.rightMeter(), nullptr);
        EXPECT_EQ(fader.leftMeter()->accessor().element, 0u);
        EXPECT_EQ(fader.rightMeter()->accessor().element, 1u);
        EXPECT_EQ(fader.leftMeter()->accessor().meterType, 1);
    }
    // The second input block counts on after the first.
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput2, 3)), 0u);
    ASSERT_NE(fader.rightMeter(), nullptr);
    // The same continued numbering as in the compressor's meters: index 3 of the second block is
    // the input count plus 3.
    EXPECT_EQ(fader.rightMeter()->accessor().element,
              static_cast<std::uint32_t>(ZorvanChInfo::getInputChannelCount() + 3));
    // A DCA has no meter bank: no meters, an empty meter region.
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kDCA, 0)), 0u);
    // The meters of the channels before are gone as well, so a fader moved onto a DCA cannot go on
    // showing another channel's level.
    EXPECT_EQ(fader.leftMeter(), nullptr);
    EXPECT_EQ(fader.rightMeter(), nullptr);
    EXPECT_TRUE(fader.meterRegion().isEmpty());
}

TEST_F(ThumbsBTest, MeteringPointFollowsTheSettingAndFallsBackToTwentySeven)
{
    // Columns: meter type, input kind, output kind, whether the setting is bound, its value, and
    // the point expected. Setting 1 gives point 23 for type 0 but 6 for type 2. An unknown setting
    // such as 10 gives 27, and so does an unbound input. Type 9, neither input nor output, gives
    // 23 without a binding.
    const struct {
        std::int32_t type;
        bool input;
        bool output;
        bool bound;
        std::int32_t setting;
        std::int32_t point;
    } rows[] = {
        {0, true, false, true, 0, 2},   {0, true, false, true, 1, 23},  {0, true, false, true, 2, 25},
        {0, true, false, true, 3, 27},  {0, true, false, true, 10, 27}, {2, true, false, true, 1, 6},
        {5, false, true, true, 0, 4},   {5, false, true, true, 1, 23},  {9, false, false, false, 0, 23},
        {0, true, false, false, 0, 27}, {7, false, false, true, 0, 27},
    };
    for (const auto& r : rows) {
        // The function is static, so the rule is tested without a widget. The message names type
        // and setting to identify the failing row.
        EXPECT_EQ(Widget_ModuleThumbFader::meteringPoint(r.type, r.input, r.output, r.bound, r.setting), r.point)
            << r.type << " " << r.setting;
    }
}

// While a channel fades, its real level is on the move, so slider and label are bound to the fade
// target instead. An edit then has to reach both places, or the change would be missing from one
// of them.
TEST_F(ThumbsBTest, DuringAFadeTheFaderEditsTheTargetAndCopiesItToTheLevel)
{
    show();
    auto b = bar(ZorvanChInfo::kInput, 6);
    b->show();
    auto* fader = thumb<Widget_ModuleThumbFader>(*b, kModuleFader);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->slider()->slot(0)->resolvedAddress(), QStringLiteral("/Mixing/InputChannel:6/Fader:0/Level:0"));
    EXPECT_TRUE(fader->cueButton()->isVisibleTo(fader));
    EXPECT_EQ(fader->cueButton()->slot(0)->resolvedAddress(), QStringLiteral("/Volatile/Cue:0/InputChannel:6/On:0"));
    set("InputChannel/Fader/Level", -1000, {6, 0});

    // The target is written before the fade is switched on, so it already holds its value when the
    // slider changes over. It differs from the level of -1000, which lets the checks tell the two
    // apart.
    write("/ConsoleStatus/Fading:0/InputChannel:6/Level:0", HVariant(std::int32_t(-500)));
    write("/ConsoleStatus/Fading:0/InputChannel:6/On:0", HVariant(std::int32_t(1)));
    ASSERT_TRUE(fader->isFading());
    EXPECT_EQ(fader->slider()->slot(0)->resolvedAddress(),
              QStringLiteral("/ConsoleStatus/Fading:0/InputChannel:6/Level:0"));
    // The text has to change over together with the slider, or it would show the moving level
    // beside a slider standing at the target.
    EXPECT_EQ(fader->label()->slot(0)->resolvedAddress(), fader->slider()->slot(0)->resolvedAddress());
    ASSERT_EQ(fader->takeFocus(), 0u);
    UIWidgets::HUIEncoderEvent ev(UIWidgets::PanelId(kThbKnob), 3, 1, false);
    (void)QCoreApplication::sendEvent(fader->slider(), &ev);
    const std::int32_t target = read("/ConsoleStatus/Fading:0/InputChannel:6/Level:0");
    // First make sure that the knob moved the target at all. Then the equality below shows that
    // the level, which was -1000, has taken the new value.
    EXPECT_NE(target, -500);
    EXPECT_EQ(read("/Mixing/InputChannel:6/Fader:0/Level:0"), target);

    write("/ConsoleStatus/Fading:0/InputChannel:6/On:0", HVariant(std::int32_t(0)));
    EXPECT_FALSE(fader->isFading());
    // When the fade ends, the binding returns to the channel's own level by itself.
    EXPECT_EQ(fader->slider()->slot(0)->resolvedAddress(), QStringLiteral("/Mixing/InputChannel:6/Fader:0/Level:0"));
}

// The monitor uses the same class, but its level lies under Setup and it has neither a cue button
// nor a fade target. The empty fade address is what stands for "no fade" here.
TEST_F(ThumbsBTest, MonitorFaderHasNoCueNoFadeAndEditsTheMonitorLevel)
{
    Widget_ModuleThumbFader fader(screen->window.rootWidget());
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kMonitor, 0)), 0u);
    // Asks for visibility relative to the thumbnail. The thumbnail is never shown in this test, so
    // isVisible() would be false for a visible button too.
    EXPECT_FALSE(fader.cueButton()->isVisibleTo(&fader));
    EXPECT_TRUE(fader.fadeTargetAddress().isEmpty());
    EXPECT_EQ(fader.faderAddress(), QStringLiteral("/Setup/Monitor:0/Level:0/Level:0"));
    EXPECT_EQ(fader.slider()->slot(0)->resolvedAddress(), QStringLiteral("/Setup/Monitor:0/Level:0/Level:0"));
    EXPECT_FALSE(fader.isFading());
    QPixmap picture(fader.size());
    picture.fill(Qt::black);
    {
        // The painter lives in its own block because it has to finish before the pixmap is read.
        QPainter painter(&picture);
        EXPECT_EQ(fader.paintFrame(painter), 0u);  // no frame of its own
    }
    // The pixel near the corner keeps the black it was filled with, where a frame would have left
    // its colour.
    EXPECT_EQ(picture.toImage().pixelColor(1, 1), QColor(Qt::black));
}

// ---------------------------------------------------------------------------
// Sends to AUX

class ThumbsBAuxTest : public ThumbsBTest {
protected:
    // Works on a copy of the thumbnail's bar and computes it from memory at the time of the call,
    // so a test can change a level and look at the result without painting. An index past the last
    // bar throws.
    Widget_ModuleThumbAUX::SendBar barOf(Widget_ModuleThumbAUX& aux, std::size_t n)
    {
        Widget_ModuleThumbAUX::SendBar b = aux.sendBars().at(n);
        EXPECT_EQ(aux.computeSendBar(b), 0u);
        return b;
    }
};

TEST_F(ThumbsBAuxTest, PreFaderSendsShowTheSendLevelWithTheGreenIndicator)
{
    Widget_ModuleThumbAUX aux(screen->window.rootWidget());
    ASSERT_EQ(aux.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 2)), 0u);
    ASSERT_TRUE(aux.entriesBound());
    // One bar for each mix bus, followed by one for each stereo mix pair.
    ASSERT_EQ(aux.sendBars().size(),
              static_cast<std::size_t>(ZorvanChInfo::getMixCount() + ZorvanChInfo::getStMixCount(true)));
    set("InputChannel/ToMix/Level", 0, {2, 1, 0});
    set("InputChannel/ToMix/Pre", 1, {2, 1, 0});
    set("InputChannel/Fader/Level", -32768, {2, 0});
    // The channel fader stands at -32768, which would silence a post-fader send. The bar still has
    // a length, which shows that a pre-fader send leaves the fader out.
    const auto b = barOf(aux, 1);
    EXPECT_TRUE(b.pre);
    EXPECT_GT(b.marker, 0);
    // A level of 0 ends exactly on the marker, and that is the case reported as nominal.
    EXPECT_EQ(b.width, b.marker);
    EXPECT_TRUE(b.nominal);
    // The stereo-mix pairs read the left bus of the pair.
    set("InputChannel/ToStMix/Level", 1000, {2, 2, 0});
    set("InputChannel/ToStMix/Pre", 1, {2, 2, 0});
    const auto st = barOf(aux, static_cast<std::size_t>(ZorvanChInfo::getMixCount()) + 1);
    // The second pair has bar number getMixCount() + 1 and starts at bus 2, since each pair takes
    // up two buses.
    EXPECT_EQ(st.busIndex, 2);
    // The top level of 1000 fills the bar to its last pixel and lies beyond the marker, so it is
    // not nominal.
    EXPECT_EQ(st.width, Widget_ModuleThumbAUX::kBarWidth - 1);
    EXPECT_FALSE(st.nominal);
}

// A post-fader bar shows the sum of channel fader, send and the faders of the assigned DCAs. The
// test takes the sum through its middle, beyond both ends and through minus infinity.
TEST_F(ThumbsBAuxTest, PostFaderSumsFaderSendAndAssignedDcasWithinTheFaderRange)
{
    Widget_ModuleThumbAUX aux(screen->window.rootWidget());
    ASSERT_EQ(aux.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0)), 0u);
    set("InputChannel/ToMix/Pre", 0, {0, 0, 0});
    set("InputChannel/ToMix/Level", 0, {0, 0, 0});
    set("InputChannel/Fader/Level", 0, {0, 0});
    set("InputChannel/DCAGroup/Assign", 1, {0, 3, 0});
    set("DCA/Fader/Level", 0, {3, 0, 0});
    const auto nominal = barOf(aux, 0);
    EXPECT_FALSE(nominal.pre);
    // All three terms are 0, so the sum is 0 and the bar ends on the marker. The later widths are
    // compared with this one.
    EXPECT_EQ(nominal.width, nominal.marker);

    // Pulling the assigned DCA down shortens the bar; an unassigned one
    // changes nothing.
    set("DCA/Fader/Level", -2000, {3, 0, 0});
    // The sum falls to -2000 through the DCA alone.
    EXPECT_LT(barOf(aux, 0).width, nominal.width);
    set("DCA/Fader/Level", 0, {3, 0, 0});
    set("DCA/Fader/Level", -6000, {4, 0, 0});
    // DCA 4 is not assigned to the channel, so its -6000 must not enter the sum.
    EXPECT_EQ(barOf(aux, 0).width, nominal.width);

    // Never past the position of 1000, never below the fader's minimum.
    set("InputChannel/Fader/Level", 1000, {0, 0});
    set("InputChannel/ToMix/Level", 1000, {0, 0, 0});
    set("DCA/Fader/Level", 1000, {3, 0, 0});
    // Three times 1000 adds up to 3000, which is held at 1000, the last pixel of the bar.
    EXPECT_EQ(barOf(aux, 0).width, Widget_ModuleThumbAUX::kBarWidth - 1);
    set("InputChannel/Fader/Level", -30000, {0, 0});
    set("InputChannel/ToMix/Level", -30000, {0, 0, 0});
    // -30000 twice plus the DCA's 1000 is far below the minimum; the width must stop at 0 and not
    // turn negative.
    EXPECT_EQ(barOf(aux, 0).width, 0);

    // Minus infinity in any term is silence, whatever the send adds.
    set("DCA/Fader/Level", 0, {3, 0, 0});
    set("InputChannel/Fader/Level", -32768, {0, 0});
    set("InputChannel/ToMix/Level", 1000, {0, 0, 0});
    EXPECT_EQ(barOf(aux, 0).width, 0);
    set("InputChannel/Fader/Level", 0, {0, 0});
    set("DCA/Fader/Level", -32768, {3, 0, 0});
    // The same with the silence coming from the DCA: fader 0 and send 1000 cannot bring the bar
    // back.
    EXPECT_EQ(barOf(aux, 0).width, 0);
}

TEST_F(ThumbsBAuxTest, OffSendsShowTheDarkTrackAndTheSecondBlockReadsAcrossBothBlocks)
{
    Widget_ModuleThumbAUX aux(screen->window.rootWidget());
    ASSERT_EQ(aux.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput2, 1)), 0u);
    // Inputs of both blocks lie in one InputChannel array, so index 1 of the second block is
    // stored at the input count plus 1.
    const std::uint32_t memoryIndex = static_cast<std::uint32_t>(ZorvanChInfo::getInputChannelCount() + 1);
    set("InputChannel/ToMix/On", 0, {memoryIndex, 4, 0});
    set("InputChannel/ToMix/Pre", 1, {memoryIndex, 4, 0});
    set("InputChannel/ToMix/Level", -1000, {memoryIndex, 4, 0});
    const auto off = barOf(aux, 4);
    EXPECT_FALSE(off.on);
    // Switching a send off changes the colour and not the length, so the set level stays readable.
    EXPECT_GT(off.width, 0);
    set("InputChannel/ToMix/On", 1, {memoryIndex, 4, 0});
    EXPECT_TRUE(barOf(aux, 4).on);
    // Gives bus 4 a colour of its own, which the bar must take once the send is on.
    setText("Mix/Label/Color", "Red", {4, 0});

    // The drawn picture: the off track is dark grey, the on bar has the
    // bus colour.
    show();
    aux.show();
    set("InputChannel/ToMix/On", 0, {memoryIndex, 4, 0});
    QImage image = aux.grab().toImage();
    // The bars start at y = 6 and follow every 8 pixels, so bar 4 starts at 38. The samples are
    // taken two pixels further down, inside the bar.
    const int y = 6 + 8 * 4;
    // x = 31 lies within the filled length for a level of -1000 and x = 81 beyond it, so the pair
    // checks the off fill and the empty track.
    EXPECT_EQ(image.pixelColor(31, y + 2), QColor(QStringLiteral("#5a5a5a")));
    EXPECT_EQ(image.pixelColor(81, y + 2), QColor(QStringLiteral("#1e1e1e")));
    set("InputChannel/ToMix/On", 1, {memoryIndex, 4, 0});
    image = aux.grab().toImage();
    QColor red;
    // The expected colour comes from the lookup by name, so the test holds no colour value of its
    // own.
    ASSERT_EQ(getChannelColor(red, QStringLiteral("Red"), 0), 0u);
    EXPECT_EQ(image.pixelColor(31, y + 2), red);

    // The reads per picture stay within the bars' fixed count.
    aux.clearReadCount();
    (void)aux.invalidateBackground();
    (void)aux.grab();
    // The background was marked out of date before the grab; a picture taken from the cache would
    // read nothing and pass for no reason. The limit grows with the DCAs: with 16 of them it would
    // be 5 + 32 + 1 = 38 reads per bar.
    const std::uint64_t perBar = 5 + 2 * static_cast<std::uint64_t>(ZorvanChInfo::getDCACount()) + 1;
    EXPECT_LE(aux.readCount(), perBar * aux.sendBars().size());
}

// paintCustom() answers whether a paint request can be met by the meters alone. It may say yes
// only if the whole region lies on the meters; otherwise the rest of the area would stay
// unpainted.
TEST_F(ThumbsBTest, AMeterTickRepaintsOnlyTheMetersAlsoWhenTheViewportCutsThem)
{
    Widget_ModuleThumbFader fader(screen->window.rootWidget());
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kStIn, 0)), 0u);
    const QRegion meters = fader.meterRegion();
    ASSERT_FALSE(meters.isEmpty());
    EXPECT_TRUE(fader.paintCustom(meters));
    // A scrolled bar asks for a part of the meters. The test is for containment, so a part counts
    // just as the whole does.
    EXPECT_TRUE(fader.paintCustom(meters & QRegion(0, 0, 97, 150)));
    // Ten extra columns beside the meters are enough to need the normal painting.
    EXPECT_FALSE(fader.paintCustom(meters + QRegion(40, 0, 10, 10)));
    // An empty region lies inside any other, so it needs a case of its own.
    EXPECT_FALSE(fader.paintCustom(QRegion()));
    EXPECT_FALSE(fader.paintCustom(QRegion(0, 0, 97, 403)));

    Widget_ModuleThumbComp comp(screen->window.rootWidget(), 1, 0);
    ASSERT_EQ(comp.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0)), 0u);
    EXPECT_TRUE(comp.paintCustom(comp.meterRegion()));
    EXPECT_FALSE(comp.paintCustom(QRegion(0, 0, 97, 62)));
}

// Runs ten thumbnails through a code of an invalid kind and through a default-made channel info.
// Updating, metering and drawing must all get through without a channel.
TEST_F(ThumbsBTest, ChannelCodesOfNoChannelGiveTheFallbacksAndAFiniteDrawing)
{
    const ZorvanChInfo bad(static_cast<std::uint32_t>(15u << 26));
    const ZorvanChInfo none;
    QWidget* root = screen->window.rootWidget();
    // Held by base pointer so that one loop can drive them all. The checks after the loop pick
    // entries 3, 4 and 7 by position, so new thumbnails belong at the end.
    std::vector<std::unique_ptr<Widget_AbstractModuleThumb>> thumbs;
    thumbs.emplace_back(new Widget_ModuleThumbComp(root, 0, 2));
    thumbs.emplace_back(new Widget_ModuleThumbDelay(root, 0));
    thumbs.emplace_back(new Widget_ModuleThumbDucker(root));
    thumbs.emplace_back(new Widget_ModuleThumbFader(root));
    thumbs.emplace_back(new Widget_ModuleThumbAUX(root));
    thumbs.emplace_back(new Widget_ModuleThumbMember(root, true));
    thumbs.emplace_back(new Widget_ModuleThumbMemberList(root));
    thumbs.emplace_back(new Widget_ModuleThumbOutput(root, true));
    thumbs.emplace_back(new Widget_ModuleThumbSendFrom(root));
    thumbs.emplace_back(new Widget_ModuleThumbLeveler(root));
    for (const ZorvanChInfo& c : {bad, none}) {
        for (auto& t : thumbs) {
            SCOPED_TRACE(t->objectName().toStdString());
            (void)t->setChInfo(c);
            // A missing channel is not an error for the update calls; both report 0.
            EXPECT_EQ(t->updateContents(), 0u);
            EXPECT_EQ(t->updateMeters(), 0u);
            EXPECT_FALSE(t->grab().isNull());
        }
    }
    auto* aux = static_cast<Widget_ModuleThumbAUX*>(thumbs[4].get());
    // The list above ends with the default-made info, so this and the checks below see the
    // thumbnails in that state.
    EXPECT_FALSE(aux->entriesBound());
    auto* fader = static_cast<Widget_ModuleThumbFader*>(thumbs[3].get());
    EXPECT_TRUE(fader->faderAddress().isEmpty());
    EXPECT_TRUE(fader->meterRegion().isEmpty());
    auto* out = static_cast<Widget_ModuleThumbOutput*>(thumbs[7].get());
    // With no channel no port can match, and the prefix stands alone.
    EXPECT_EQ(out->patchText(), QStringLiteral("OMNI "));
}

// ---------------------------------------------------------------------------
// Member, member list, output, send from, leveler, library

TEST_F(ThumbsBTest, RecallSafeFacesAndTheMemberButtonOnlyBindsForADca)
{
    // With the first argument false the face is 0. With it true, the second argument decides
    // between face 1 and face 2.
    EXPECT_EQ(recallSafeFace(false, true), 0);
    EXPECT_EQ(recallSafeFace(true, true), 1);
    EXPECT_EQ(recallSafeFace(true, false), 2);

    show();
    auto dca = bar(ZorvanChInfo::kDCA, 2);
    dca->show();
    auto* member = thumb<Widget_ModuleThumbMember>(*dca, kModuleMember);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(member->recallSafeButton(), nullptr);
    // The button makes the thumbnail 17 pixels taller than the plain one, which is 62.
    EXPECT_EQ(member->height(), 79);
    EXPECT_EQ(member->recallSafeButton()->slot(0)->resolvedAddress(),
              QStringLiteral("/Setup/RecallSafe:0/QZ:0/DCA:2/SafeOn:0"));
    write("/Setup/RecallSafe:0/QZ:0/DCA:2/SafeOn:0", HVariant(std::int32_t(1)));
    EXPECT_FALSE(member->recallSafeButton()->grab().isNull());

    // A press on the button reaches the thumbnail: the module is selected.
    QTest::mouseClick(member->recallSafeButton(), Qt::LeftButton);
    EXPECT_EQ(read(kThbModule), kModuleMember);
    // The press has chosen the module but has not toggled the button: the value is still the 1
    // written above.
    EXPECT_EQ(read("/Setup/RecallSafe:0/QZ:0/DCA:2/SafeOn:0"), 1);

    Widget_ModuleThumbMember other(screen->window.rootWidget(), true);
    ASSERT_EQ(other.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0)), 0u);
    // For an input the button exists but its slot has no data behind it, so it cannot touch a
    // DCA's setting.
    EXPECT_EQ(other.recallSafeButton()->modelData(0), nullptr);
    Widget_ModuleThumbMember plain(screen->window.rootWidget(), false);
    // Made without recall safe there is no button at all, so callers have to check for null.
    EXPECT_EQ(plain.recallSafeButton(), nullptr);
    EXPECT_EQ(plain.height(), 62);
}

TEST_F(ThumbsBTest, OutputListsTwoPatchedPortsAndShowsStAndSubOnlyForAStereoMix)
{
    show();
    auto mix = bar(ZorvanChInfo::kMix, 1);
    mix->show();
    auto* out = thumb<Widget_ModuleThumbOutput>(*mix, kModuleOutput);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->stButton()->isVisible());
    EXPECT_FALSE(out->subButton()->isVisible());
    EXPECT_EQ(out->recallSafeButton()->slot(0)->resolvedAddress(),
              QStringLiteral("/Setup/RecallSafe:0/QZ:0/Mix:1/SafeOn:0"));
    EXPECT_EQ(out->patchText(), QStringLiteral("OMNI "));
    EXPECT_FALSE(out->grab().isNull());

    // A port stores the encoded channel that feeds it; the thumbnail finds its ports by looking
    // for this code.
    const std::uint32_t code = ZorvanChInfo(ZorvanChInfo::kMix, 1).encode();
    // The patch lies in memory 1, which set() does not reach. As there, a failed assertion leaves
    // the lambda and not the test.
    auto patch = [&](std::uint32_t port, std::uint32_t source) {
        ASSERT_EQ(memory.set(1, "BuiltIn/OutputPort/Patch/Source", HVariant(source), {0, port, 0, 0}), 0u);
        (void)gui->onMemoryChangedEvent();
    };
    patch(2, code);
    patch(6, code);
    // Ports count from 0 in memory and from 1 in the text, so ports 2 and 6 read as 3.7.
    EXPECT_EQ(out->patchText(), QStringLiteral("OMNI 3.7"));
    EXPECT_TRUE(out->isBackgroundDirty() || out->grab().width() == 97);
    patch(0, code);
    patch(1, code);
    patch(4, code);
    // Five ports now carry the mix. The two lowest are named, whatever the order of patching, and
    // the plus stands for the other three.
    EXPECT_EQ(out->patchText(), QStringLiteral("OMNI 1.2 +"));

    auto stMix = bar(ZorvanChInfo::kStMix, 0);
    stMix->show();
    auto* st = thumb<Widget_ModuleThumbOutput>(*stMix, kModuleOutput);
    ASSERT_NE(st, nullptr);
    EXPECT_TRUE(st->stButton()->isVisible());
    EXPECT_TRUE(st->subButton()->isVisible());
    // The two buttons edit different parameters of the same stereo mix: its assignment to stereo
    // and its send to mono.
    EXPECT_EQ(st->stButton()->slot(0)->resolvedAddress(), QStringLiteral("/Mixing/StMix:0/ToStereo:0/Assign:0"));
    EXPECT_EQ(st->subButton()->slot(0)->resolvedAddress(), QStringLiteral("/Mixing/StMix:0/ToMono:0/On:0"));

    Widget_ModuleThumbOutput none(screen->window.rootWidget(), false);
    // Unlike the member thumbnail, this one has the button in either case and hides it.
    EXPECT_FALSE(none.recallSafeButton()->isVisibleTo(&none));
    QString text = QStringLiteral("#SEL_CH/ToStereo:0/Assign:0");
    // Without a channel the placeholder cannot be filled in. The call still reports success and
    // leaves the text as it was.
    EXPECT_TRUE(none.expandAddress(nullptr, text));
    EXPECT_EQ(text, QStringLiteral("#SEL_CH/ToStereo:0/Assign:0"));
}

TEST_F(ThumbsBTest, LibraryShowsThePlaceholderCutsLongTitlesAndPressesTheLibraryKey)
{
    auto b = bar(ZorvanChInfo::kInput, 0);
    // The thumbnail is never given a channel here. It sits inside the bar of input 0, and the
    // title it shows is the one stored for that input.
    Widget_ModuleThumbLibrary lib(b.get());
    lib.resize(97, 62);
    // No title has been written yet, so the placeholder stands in.
    EXPECT_EQ(lib.shownTitle(), QStringLiteral("- - - - - - - -"));
    setText("InputChannel/Library/LastRecallPreset/Title", "Vocal", {0, 0, 0, 0});
    EXPECT_EQ(lib.shownTitle(), QStringLiteral("Vocal"));
    setText("InputChannel/Library/LastRecallPreset/Title", "Acoustic Guitar Bright 2", {0, 0, 0, 0});
    const QString cut = lib.shownTitle();
    // The long title is cut to end in a single ellipsis character, not in three dots.
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_FALSE(lib.grab().isNull());

    // The GUI of the tests records key presses. Earlier ones are dropped so that the count below
    // belongs to this call.
    gui->presses.clear();
    // This module has no page of its own to open here; it presses the panel's library key instead.
    ASSERT_EQ(lib.openModuleView(), 0u);
    settle();
    ASSERT_EQ(gui->presses.size(), 1u);
    EXPECT_EQ(gui->presses[0], Widget_ModuleThumbLibrary::kLibraryKey);
}

TEST_F(ThumbsBTest, SendFromAndLevelerOpenTheirPagesAndDrawTheBaseOnly)
{
    Widget_ModuleThumbSendFrom from(screen->window.rootWidget());
    Widget_ModuleThumbLeveler leveler(screen->window.rootWidget());
    Widget_ModuleThumbDucker ducker(screen->window.rootWidget());
    EXPECT_EQ(from.viewName(), QStringLiteral("View_SelChSendFrom"));
    EXPECT_EQ(leveler.viewName(), QStringLiteral("View_SelChLeveler"));
    EXPECT_EQ(ducker.viewName(), QStringLiteral("View_SelChDucker"));
    EXPECT_EQ(from.size(), QSize(97, 62));
    EXPECT_EQ(leveler.size(), QSize(97, 45));
    EXPECT_EQ(ducker.size(), QSize(97, 45));
    EXPECT_FALSE(ducker.isFocusable());
    // Opening works without a bar, a selection or a channel, since the page is found by the view
    // name.
    ASSERT_EQ(from.openModuleView(), 0u);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChSendFrom"));
}

// The member list needs the GUI system's channel-strip collection.
class ThumbsBStripGUI : public ZvTest::ConsoleGUI {
public:
    FaderBank::IChStripCollection* createChStripCollection() override
    {
        return ZorvanChStripCollectionFactory().create();
    }
};

TEST_F(ThumbsBTest, MemberListWithoutAChannelStripCollectionKeepsItsList)
{
    Widget_ModuleThumbMemberList list(screen->window.rootWidget());
    ASSERT_EQ(list.setChInfo(ZorvanChInfo(ZorvanChInfo::kDCA, 0)), 0u);
    // A refresh is forced, yet without a collection it reports failure and leaves the list as it
    // is. Callers must be ready for this code.
    EXPECT_EQ(list.refreshMembers(true), 0x80000000u);
    EXPECT_TRUE(list.members().empty());
    EXPECT_FALSE(list.clickable());
    EXPECT_EQ(list.size(), QSize(97, 539));
}

// Runs the member list over a GUI that has channel strips. The makers registered by the base SetUp
// stay in force, so bar() works as before, but the pages it added to the old screen are not added
// again.
class ThumbsBMemberListTest : public ThumbsBTest {
protected:
    void SetUp() override
    {
        ThumbsBTest::SetUp();
        // The same screen over a GUI system that makes the channel strips.
        screen.reset();
        // The screen was built on a pointer to the GUI, so it has to go before the GUI does.
        gui.reset();
        // The DCA list is a single instance that outlives the GUI. It is reset between the old GUI
        // and the new one so that it starts without members of an earlier test.
        FaderBank::DCAChList::getInstance().resetForTest();
        gui = std::make_unique<ThumbsBStripGUI>();
        screen = std::make_unique<ZvTest::ConsoleScreen>(gui.get());
        ASSERT_EQ(gui->attachModel(nullptr, bridge.get()), 0u);
        setInfo({{"MMSState", 0}});
        setInfo({{"MMSState", 1}});
        // The list thumbnail cannot fill itself without the collection, so the tests stop here if
        // it was not made.
        ASSERT_NE(gui->getChStripCollection(), nullptr);
    }
    // The DCA is fixed at index 1, the one whose bar the test opens. The members appear after the
    // next update() of the DCA list.
    void assign(std::uint32_t input, std::int32_t on)
    {
        set("InputChannel/DCAGroup/Assign", on, {input, 1, 0});
    }
};

// Checks the list from memory to picture: assignments are written, the shared DCA list gathers
// them on update(), and the thumbnail takes over the members and marks itself for drawing.
TEST_F(ThumbsBMemberListTest, ListsEveryMemberUpToTwentyNineThenTwentyEightAndDots)
{
    show();
    auto dca = bar(ZorvanChInfo::kDCA, 1);
    dca->show();
    auto* list = thumb<Widget_ModuleThumbMemberList>(*dca, kModuleMemberList);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->members().empty());
    assign(3, 1);
    setText("InputChannel/Label/Name", "Kick", {3, 0, 0});
    ASSERT_EQ(FaderBank::DCAChList::getInstance().update(), 0u);
    ASSERT_EQ(list->members().size(), 1u);
    EXPECT_EQ(list->members()[0], ZorvanChInfo(ZorvanChInfo::kInput, 3));
    EXPECT_TRUE(list->isBackgroundDirty());
    (void)list->grab();
    // The row count describes the last painting, so it needs the grab before it.
    EXPECT_EQ(list->paintedRows(), 1);
    EXPECT_FALSE(list->paintedEllipsis());

    // A name change of any input redraws the list.
    setText("InputChannel/Label/Name", "Snare", {3, 0, 0});
    // The members are the same as before; the name alone is reason enough to draw again. The grab
    // above had lowered the flag.
    EXPECT_TRUE(list->isBackgroundDirty());

    // Input 3 is already a member, so assigning 0 to 28 gives 29 members and not 30.
    for (std::uint32_t i = 0; i < 29; ++i) {
        assign(i, 1);
    }
    ASSERT_EQ(FaderBank::DCAChList::getInstance().update(), 0u);
    ASSERT_EQ(list->members().size(), 29u);
    (void)list->grab();
    // 29 members just fill the list, and no row is given up for the dots.
    EXPECT_EQ(list->paintedRows(), 29);
    EXPECT_FALSE(list->paintedEllipsis());
    assign(29, 1);
    ASSERT_EQ(FaderBank::DCAChList::getInstance().update(), 0u);
    ASSERT_EQ(list->members().size(), 30u);
    (void)list->grab();
    // The thirtieth member does not cost one row but leaves 28: the dots need the place of the
    // last row.
    EXPECT_EQ(list->paintedRows(), 28);
    EXPECT_TRUE(list->paintedEllipsis());

    // Unchanged members and no force: nothing is redrawn.
    (void)list->grab();
    // The thumbnail compares the new members with the ones it has, so a notification without a
    // change costs no redraw.
    ASSERT_EQ(list->onDCAMembersChanged(), 0u);
    EXPECT_FALSE(list->isBackgroundDirty());
}

}  // namespace
