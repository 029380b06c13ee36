// The assign, automixer and name-plate thumbnails.
#include "thumb_test_support.h"

#include "SelChModule/Widget_ModuleThumbAssign.h"

#include "Widget_ChBar.h"
#include "Widget_ChNamePlate.h"
#include "ZorvanResources.h"

#include <QImage>

#include <cstdlib>

namespace {

using namespace ZORVAN;
using ZvTest::ConsoleTest;

// Checks the static helpers that turn a weight, group or level into a picture, so no console
// fixture or widget is needed.
TEST(ThumbsAutoMixer, WeightBarAndLevelLed)
{
    struct Row {
        std::int32_t weight;
        int top;
    };
    // The bar top runs linearly from 73 at -3000 to 19 at 1500 and is held at both ends. A weight
    // of -750 is halfway, 2250 of 4500, so the top moves up 27 of 54 pixels to 46.
    for (const Row& r : {Row{-10000, 73}, Row{-3000, 73}, Row{-3001, 73}, Row{1500, 19}, Row{9999, 19},
                         Row{-750, 46}}) {
        EXPECT_EQ(Widget_ModuleThumbAutoMixer::weightBarTop(r.weight), r.top) << r.weight;
    }
    EXPECT_EQ(Widget_ModuleThumbAutoMixer::groupLetter(0), QStringLiteral("a"));
    EXPECT_EQ(Widget_ModuleThumbAutoMixer::groupLetter(1), QStringLiteral("b"));
    // -1 is also what groupIndex gives for an unbound thumbnail, so the letter has to cope with
    // it.
    for (int g : {-1, 2, 99}) {
        EXPECT_EQ(Widget_ModuleThumbAutoMixer::groupLetter(g), QStringLiteral("?")) << g;
    }
    using Led = Widget_ModuleThumbAutoMixer::LevelMeter;
    // With the first argument true, 0 is red, -90 is still green and -91 falls back to the base
    // image; with false even level 0 stays on the base image.
    EXPECT_STREQ(Led::imageFor(true, 0), ":/ModuleThumb/AutoMixer/automixer_led_level_red");
    EXPECT_STREQ(Led::imageFor(true, -90), ":/ModuleThumb/AutoMixer/automixer_led_level_green");
    EXPECT_STREQ(Led::imageFor(true, -91), ":/ModuleThumb/AutoMixer/automixer_led_level_base");
    EXPECT_STREQ(Led::imageFor(false, 0), ":/ModuleThumb/AutoMixer/automixer_led_level_base");
}

class AssignThumbTest : public ConsoleTest {
protected:
    // The base set-up has to run first, because the views are added to the screen it provides. The
    // tests below navigate between View_Overview and View_ChView, so both must be known by name.
    void SetUp() override
    {
        ConsoleTest::SetUp();
        screen->add("LayerMain", "View_Overview");
        screen->add("LayerMain", "View_SelChAssign");
        screen->add("LayerMain", "View_ChView");
        screen->add("LayerService", "View_ServiceAutoMixer");
    }
};

// Writes parameters through the console memory and reads them back through the thumbnail's own
// accessors, then checks how the channel placeholder in an address resolves for other kinds of
// channel.
TEST_F(AssignThumbTest, InputSideChannelsShowSendsAndGroupsMixesOnlyTheSafeImages)
{
    show();
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 9), 2);
    bar.show();
    auto* assign = qobject_cast<Widget_ModuleThumbAssign*>(bar.thumbOfModule(kModuleAssign));
    // qobject_cast gives null for a missing thumbnail or one of another class, so the test stops
    // here before using the pointer.
    ASSERT_NE(assign, nullptr);
    EXPECT_EQ(assign->size(), QSize(97, 73));
    EXPECT_TRUE(Widget_ModuleThumbAssign::showsSends(3));
    write("/Mixing/InputChannel:9/MuteGroup:0/Assign:0", HVariant(std::int32_t(1)));
    write("/Mixing/InputChannel:9/MuteGroup:3/Assign:0", HVariant(std::int32_t(1)));
    EXPECT_EQ(assign->litMuteDigits(), (std::array<bool, 5>{true, false, true, false, false}));
    write("/Mixing/InputChannel:9/DCAGroup:7/Assign:0", HVariant(std::int32_t(1)));
    EXPECT_TRUE(assign->boolValue(8));
    write("/Setup/RecallSafe:0/QZ:0/InputChannel:9/SafeOn:0", HVariant(std::int32_t(1)));
    write("/Setup/RecallSafe:0/QZ:0/InputChannel:9/Target:0", HVariant(std::int32_t(0)));
    EXPECT_EQ(assign->recallSafeImage(), QStringLiteral(":/ModuleThumb/Assign/assign_recallsafe_all_on"));
    write("/Setup/MuteSafe:0/InputChannel:9/On:0", HVariant(std::int32_t(1)));
    // Value 15 follows the mute-safe word written just above; the mix thumbnails further down have
    // no model data at this same index.
    EXPECT_TRUE(assign->boolValue(15));
    EXPECT_FALSE(assign->grab().isNull());

    // A second-block input targets its memory index.
    Widget_ModuleThumbAssign second(screen->window.rootWidget(), false);
    (void)second.setChInfo(ZorvanChInfo(4, 1));
    QString target = QStringLiteral("/Setup/MuteSafe:0/#TARGET_CH/On:0");
    // A false result means the address was resolved. Index 1 of the second block becomes memory
    // channel 32 + 1 = 33, as the first block holds channels 0 to 31.
    EXPECT_FALSE(second.expandAddress(nullptr, target));
    EXPECT_EQ(target, QStringLiteral("/Setup/MuteSafe:0/InputChannel:33/On:0"));

    // Both kinds go through the same checks; the trace names the kind in a failure message.
    for (std::int32_t kind : {9, 14}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(Widget_ModuleThumbAssign::showsSends(kind));
        Widget_ModuleThumbAssign mix(screen->window.rootWidget(), true);
        (void)mix.setChInfo(ZorvanChInfo(kind, 0));
        QString t = QStringLiteral("/Setup/MuteSafe:0/#TARGET_CH/On:0");
        EXPECT_TRUE(mix.expandAddress(nullptr, t));  // no target: stays unbound
        // Follows from the unresolved address: with no target there is nothing to bind, and
        // drawing must still give a picture.
        EXPECT_EQ(mix.modelData(15), nullptr);
        EXPECT_FALSE(mix.grab().isNull());
    }
    // Bad channel codes (kind 15 and above) draw the fallback.
    Widget_ModuleThumbAssign bad(screen->window.rootWidget(), true);
    (void)bad.setChInfo(ZorvanChInfo(0x7fffffffu));
    EXPECT_FALSE(bad.grab().isNull());
}

// The stereo and sub keys of an input's assign thumbnail carry their words,
// lit amber while the channel is sent there and dim grey while not; never an
// empty plate.
TEST_F(AssignThumbTest, StereoAndSubKeysCarryTheirWordsLitWhenSent)
{
    // The resources are registered before the widgets are made, since this test judges the drawn
    // pixels rather than the stored values.
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));
    show();
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 9), 2);
    bar.show();
    auto* assign = qobject_cast<Widget_ModuleThumbAssign*>(bar.thumbOfModule(kModuleAssign));
    ASSERT_NE(assign, nullptr);
    // The two sends end in different words, Assign for stereo and On for mono, so the paths cannot
    // be built from one pattern.
    const char* const sends[2] = {"/Mixing/InputChannel:9/ToStereo:0/Assign:0", "/Mixing/InputChannel:9/ToMono:0/On:0"};
    // Off comes first and on second with the same widget, so the second pass also shows that a
    // redraw picks up changed values.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "sent" : "not sent");
        for (const char* send : sends) {
            write(send, HVariant(std::int32_t(on ? 1 : 0)));
        }
        (void)assign->invalidateBackground();
        // Pending work is run between the invalidation and the grab, so that the picture is taken
        // from the new state.
        settle();
        const QImage image = assign->grab().toImage();
        for (int which : {0, 1}) {
            SCOPED_TRACE(which == 0 ? "ST" : "SUB");
            const QRect face = Widget_ModuleThumbAssign::busFaceRect(which);
            // The face must lie inside the picture, or the pixel checks that follow would read
            // outside it.
            ASSERT_TRUE(image.rect().contains(face));
            ThumbsTest::expectFaceWords(image, face, on);
        }
    }
}

// Follows one automixer channel from memory to its group and weight bar, then repeats the reads on
// a thumbnail that was given no channel.
TEST_F(AssignThumbTest, AutomixerGroupWeightAndItsStateSwitchTheGainFace)
{
    show();
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 2), 2);
    bar.show();
    auto* am = qobject_cast<Widget_ModuleThumbAutoMixer*>(bar.thumbOfModule(kModuleAutoMixer));
    ASSERT_NE(am, nullptr);
    EXPECT_EQ(am->size(), QSize(97, 84));
    // The gain meter's element equals the channel index, 2 for the third input.
    EXPECT_EQ(am->gainMeter()->accessor().element, 2u);
    EXPECT_EQ(am->levelLed()->accessor().meterType, 21);
    write("/Mixing/InputChannel:2/AutoMixer:0/Group:0", HVariant(std::int32_t(1)));
    EXPECT_EQ(am->groupIndex(), 1);
    write("/Mixing/InputChannel:2/AutoMixer:0/Weight:0", HVariant(std::int32_t(1500)));
    // The same end points as in the static test, now reached through the bound weight: 1500 gives
    // the top 19 and -10000 is held at 73.
    EXPECT_EQ(am->weightBarTop(), 19);
    write("/Mixing/InputChannel:2/AutoMixer:0/Weight:0", HVariant(std::int32_t(-10000)));
    EXPECT_EQ(am->weightBarTop(), 73);
    EXPECT_FALSE(am->grab().isNull());

    // Built without a channel, so the accessors must give their fallbacks instead of reading
    // memory.
    Widget_ModuleThumbAutoMixer loose(screen->window.rootWidget(), 2);
    EXPECT_EQ(loose.yOffset(), 4);
    EXPECT_EQ(loose.groupIndex(), -1);   // unbound
    EXPECT_EQ(loose.weightBarTop(), 73); // unbound: empty bar
    EXPECT_FALSE(loose.grab().isNull());

    // Input 9 has no automixer thumbnail.
    Widget_ChBar nine(screen->window.rootWidget(), ZorvanChInfo(3, 8), 2);
    EXPECT_EQ(nine.thumbOfModule(kModuleAutoMixer), nullptr);
}

// Calls openModuleView on a monitor plate and on an input plate; the first changes a toolbar tab
// and leaves the main layer alone, the second changes the main layer's view.
TEST_F(AssignThumbTest, MonitorNamePlateSelectsTheMonitorTabInsteadOfOpeningTheChannelView)
{
    show();
    // Opened first so that the later check has a known view that must stay in place.
    open("View_Overview");
    Widget_ChBar monitor(screen->window.rootWidget(), ZorvanChInfo(ZorvanChInfo::kMonitor, 0), 2);
    monitor.show();
    auto* plate = monitor.findChild<Widget_ModuleThumbChNamePlate*>();
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->isFocusable());
    // Cleared beforehand, so the 5 read below can come from the plate's action and not from an
    // earlier value.
    write("/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0", HVariant(std::int32_t(0)));
    EXPECT_EQ(plate->openModuleView(), 0u);
    // The call's result reports acceptance; the effects are read after pending work has run.
    settle();
    EXPECT_EQ(read("/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0"), 5);
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_Overview"));

    Widget_ChBar in(screen->window.rootWidget(), ZorvanChInfo(3, 0), 2);
    in.show();
    auto* inPlate = in.findChild<Widget_ModuleThumbChNamePlate*>();
    ASSERT_NE(inPlate, nullptr);
    // Asserted rather than expected, because the focus checks mean nothing if the call itself
    // failed.
    ASSERT_EQ(inPlate->takeFocus(), 0u);
    EXPECT_TRUE(inPlate->hasFocus());
    ASSERT_EQ(inPlate->clearFocusAll(), 0u);
    EXPECT_FALSE(inPlate->hasFocus());
    EXPECT_EQ(inPlate->openModuleView(), 0u);
    settle();
    // View_Overview was still in the layer before this call, so the input plate is what replaced
    // it.
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_ChView"));
}

}  // namespace
