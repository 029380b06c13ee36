// The automixer screen on the console screen over the QZ6 memory: the focus
// on the selected input's weight, the weight bar's fill against the model
// data's range, the level LED, the group display and pop-up, the weight
// keyboard's address, the bypass switches, and the one blink timer that the
// blinking on buttons share.

#include "Main/tests/main_screens_test_support.h"

#include "Service/View_ServiceAutoMixer.h"
#include "Service/Widget_AutoMixerChBase.h"

#include "Widget_ChNamePlate.h"
#include "Widget_FocusableLabel.h"
#include "Widget_PopupMenu.h"
#include "ZorvanMeterPool.h"
#include "gui_PALabel.h"

#include <QImage>
#include <QTest>

namespace {

using ZORVAN::View_ServiceAutoMixer;
using ZORVAN::Widget_AutoMixerChBase;
using ZORVAN::ZorvanAutomixerChOnBlinkTimer;
using ZORVAN::ZorvanChInfo;

// The Master index is the group a channel joins through its Group value: 0 is group a, 1 is group
// b. The blink test depends on this pairing.
constexpr const char* kAmtBypassA = "/Setup/Automixer:0/Master:0/Bypass:0";
constexpr const char* kAmtBypassB = "/Setup/Automixer:0/Master:1/Bypass:0";

// The index counts from 0, so amtChannel(3, "On:0") gives
// "/Mixing/InputChannel:3/AutoMixer:0/On:0", the on switch of input 4. The string is returned by
// value, so a c_str() taken from it in a call lasts just until that call's full expression ends.
std::string amtChannel(int index, const char* leaf)
{
    return "/Mixing/InputChannel:" + std::to_string(index) + "/AutoMixer:0/" + leaf;
}

// Puts the automixer into one known state before each test: channels 0 to 7 off and in group a,
// both bypasses off. Weights are not reset, so a test that depends on a weight has to write it
// first.
class AutoMixerScreen : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        screen->add<View_ServiceAutoMixer>("LayerLibrary", "View_ServiceAutoMixer");
        // The keyboard view goes in through record instead of add; the keyboard test later reads
        // its openings from ZgTest::viewLogs() under this same name.
        screen->record("LayerLibrarySub", "View_KeyboardAutoMixerWeight");
        show();
        // With each channel off and both bypasses off no button has a reason to blink, which the
        // blink test asserts before it starts.
        for (int i = 0; i < 8; ++i) {
            write(amtChannel(i, "On:0").c_str(), HVariant(std::int32_t(0)));
            write(amtChannel(i, "Group:0").c_str(), HVariant(std::int32_t(0)));
        }
        write(kAmtBypassA, HVariant(std::int32_t(0)));
        write(kAmtBypassB, HVariant(std::int32_t(0)));
    }
    View_ServiceAutoMixer* openScreen()
    {
        // An ASSERT macro returns without a value and so can't stand in a function that returns a
        // pointer. The failure is recorded here, and each caller stops at its own null check.
        EXPECT_FALSE(hlib_failed(open("View_ServiceAutoMixer")));
        settle();
        return screen->view<View_ServiceAutoMixer>("View_ServiceAutoMixer");
    }
};

// The weight of the selected input 1 to 8 takes the focus; any other
// selected channel gives it to the first column.
struct AmtFocusRow {
    // Also becomes the test's name suffix, so it must be unique within the suite and hold just
    // letters, digits and underscores.
    const char* name;
    ZorvanChInfo selected;
    int column;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AmtFocusRow. Without it a failure would show the struct as raw bytes.
void PrintTo(const AmtFocusRow& row, std::ostream* out) { *out << row.name; }

class AutoMixerFocus : public AutoMixerScreen, public ::testing::WithParamInterface<AmtFocusRow> {};

TEST_P(AutoMixerFocus, TheSelectedInputsWeightTakesTheFocus)
{
    // The channel is selected before the screen opens, so the focus has to follow a selection that
    // already stands.
    select(GetParam().selected);
    View_ServiceAutoMixer* view = openScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->weightLabels().size(), 8);
    ASSERT_EQ(view->focusFirstWidget(), 0u);
    ZORVAN::Widget_FocusableLabel* expected = view->weightLabels().at(GetParam().column);
    ASSERT_NE(expected, nullptr);
    // Focus may arrive with a later event, so this polls while events run and returns as soon as
    // the label has it; the 20 seconds are just the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([expected] { return expected->hasFocus(); }, 20000));
}

// Indices count from 0. Input 8 (index 7) is the last with a column of its own; input 9 (index 8)
// falls back to column 0, as does the stereo input, although its index 1 would also be a valid
// column.
INSTANTIATE_TEST_SUITE_P(
    Channels, AutoMixerFocus,
    ::testing::Values(AmtFocusRow{"input8", ZorvanChInfo(ZorvanChInfo::kInput, 7), 7},
                      AmtFocusRow{"input5", ZorvanChInfo(ZorvanChInfo::kInput, 4), 4},
                      AmtFocusRow{"input9", ZorvanChInfo(ZorvanChInfo::kInput, 8), 0},
                      AmtFocusRow{"stereo_input", ZorvanChInfo(ZorvanChInfo::kStIn, 1), 0}),
    [](const ::testing::TestParamInfo<AmtFocusRow>& row) { return std::string(row.param.name); });

TEST_F(AutoMixerScreen, TheColumnsStandInARowAndBindTheirOwnChannel)
{
    View_ServiceAutoMixer* view = openScreen();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        Widget_AutoMixerChBase* column = view->column(i);
        ASSERT_NE(column, nullptr);
        // Columns are 78 wide at a step of 80, which leaves 2 pixels between neighbours; the last
        // one starts at 94 + 80 * 7 = 654.
        EXPECT_EQ(column->geometry(), QRect(94 + 80 * i, 76, 78, 340));
        ASSERT_NE(column->onButton(), nullptr);
        EXPECT_EQ(column->onButton()->geometry(), QRect(9, 0, 60, 30));
        ASSERT_NE(column->weightLabel(), nullptr);
        ASSERT_NE(column->weightLabel()->modelData(0), nullptr);
        EXPECT_STREQ(column->weightLabel()->modelData(0)->getAddress(), amtChannel(i, "Weight:0").c_str());
        ASSERT_NE(column->namePlate(), nullptr);
        EXPECT_EQ(column->namePlate()->chInfo().getIndex(), i);
        // The outer two name plates have a mask of their own, 4 on the left and 8 on the right;
        // the six between them have none.
        EXPECT_EQ(column->namePlate()->cornerMask(), i == 0 ? 4 : (i == 7 ? 8 : 0));
    }
    // Pressing an on button writes that channel's automix on.
    QTest::mouseClick(view->column(3)->onButton(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 15));
    deliver();
    EXPECT_EQ(read(amtChannel(3, "On:0").c_str()), 1);
    // The neighbour must stay off: a column bound to the wrong channel would pass a check of its
    // own button alone.
    EXPECT_EQ(read(amtChannel(2, "On:0").c_str()), 0);
    QString title;
    EXPECT_EQ(view->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("AUTOMIXER"));
}

// The fill of the weight bar: from the bottom (-3000 and below) to the top
// (the model data's maximum).
struct AmtWeightRow {
    const char* name;
    std::int32_t weight;
    // Row of the grey line, counted from the top of the bar, so a larger weight gives a smaller
    // number.
    int lineY;
};

void PrintTo(const AmtWeightRow& row, std::ostream* out) { *out << row.name; }

class AutoMixerWeightBar : public AutoMixerScreen, public ::testing::WithParamInterface<AmtWeightRow> {};

TEST_P(AutoMixerWeightBar, TheLineStandsWhereTheWeightReaches)
{
    const AmtWeightRow& row = GetParam();
    View_ServiceAutoMixer* view = openScreen();
    ASSERT_NE(view, nullptr);
    UIWidgets::PABase* bar = view->column(2)->weightBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->modelData(0), nullptr);
    // The expected rows are worked out for a maximum of 1500 and a height of 88. These checks stop
    // the test at once if either changes, before it reports misleading pixel differences.
    const std::int32_t maximum = bar->modelData(0)->getMaximum().toInt();
    ASSERT_EQ(maximum, 1500);
    ASSERT_EQ(bar->height(), 88);
    write(amtChannel(2, "Weight:0").c_str(), HVariant(row.weight));
    // The weight is taken back from the widget, so this also shows that the written value reached
    // the bar and not just that the formula is right.
    EXPECT_EQ(Widget_AutoMixerChBase::weightBarTop(bar->intValue(0), maximum, bar->height()), row.lineY);

    // Rendering the widget checks what is really painted: the line at its row, the fill directly
    // below it and no fill directly above.
    const QImage image = bar->grab().toImage();
    EXPECT_EQ(image.pixelColor(5, row.lineY), QColor(QStringLiteral("#808080")));
    EXPECT_EQ(image.pixelColor(15, row.lineY), QColor(QStringLiteral("#808080")));
    // At the maximum the line is on row 0 and has no row above it to sample.
    if (row.lineY > 0) {
        EXPECT_NE(image.pixelColor(10, row.lineY - 1), QColor(QStringLiteral("#6e6e6e")));
    }
    // At the floor the line is on row 87, the last of 88, so no fill row is left below it.
    if (row.lineY < 87) {
        EXPECT_EQ(image.pixelColor(10, row.lineY + 1), QColor(QStringLiteral("#6e6e6e")));
    }
}

// The rows fit 88 * (1500 - weight) / 4500, cut to a whole number and held to 87. Weight 0 gives
// 29.3, so 29; -1500 gives 58.7, so 58; -3000 gives 88, which is held to 87.
INSTANTIATE_TEST_SUITE_P(Weights, AutoMixerWeightBar,
                         ::testing::Values(AmtWeightRow{"zero", 0, 29}, AmtWeightRow{"maximum", 1500, 0},
                                           AmtWeightRow{"floor", -3000, 87}, AmtWeightRow{"below_floor", -5000, 87},
                                           AmtWeightRow{"minus_15dB", -1500, 58}),
                         [](const ::testing::TestParamInfo<AmtWeightRow>& row) { return std::string(row.param.name); });

TEST(AutoMixerWeightRange, ARangeWithNothingAboveTheFloorDrawsNoFill)
{
    // A maximum at or below the floor of -3000 leaves no span to divide by; the answer is then -1,
    // which is no row, even though the weight 0 lies above that maximum.
    EXPECT_EQ(Widget_AutoMixerChBase::weightBarTop(0, -3000, 88), -1);
    EXPECT_EQ(Widget_AutoMixerChBase::weightBarTop(0, -4000, 88), -1);
    // The smallest span with a middle value: from -3000 to -2998 is 2, so the top weight gives row
    // 0 and -2999, half way, gives 88 / 2 = 44.
    EXPECT_EQ(Widget_AutoMixerChBase::weightBarTop(-2998, -2998, 88), 0);
    EXPECT_EQ(Widget_AutoMixerChBase::weightBarTop(-2999, -2998, 88), 44);
}

TEST(AutoMixerLevelLed, TheLedFollowsTheLevel)
{
    using LevelMeter = Widget_AutoMixerChBase::LevelMeter;
    // The levels sit on both sides of each threshold: 0 is the first red and -90 the first green.
    // The last row shows that missing data gives the base picture even at a level that would be
    // red.
    const struct {
        std::int32_t level;
        bool data;
        const char* image;
    } rows[] = {
        {5, true, ":/Service/AutoMixer/automixer_led_level_red"},
        {0, true, ":/Service/AutoMixer/automixer_led_level_red"},
        {-1, true, ":/Service/AutoMixer/automixer_led_level_green"},
        {-90, true, ":/Service/AutoMixer/automixer_led_level_green"},
        {-91, true, ":/Service/AutoMixer/automixer_led_level_base"},
        {-120, true, ":/Service/AutoMixer/automixer_led_level_base"},
        {0, false, ":/Service/AutoMixer/automixer_led_level_base"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        EXPECT_STREQ(LevelMeter::ledImage(row.level, row.data), row.image);
    }
}

// The LED reads the input's level from the meter pool.
TEST_F(AutoMixerScreen, TheLedReadsTheInputLevelFromThePool)
{
    View_ServiceAutoMixer* view = openScreen();
    ASSERT_NE(view, nullptr);
    Widget_AutoMixerChBase::LevelMeter* led = view->column(4)->levelMeter();
    ASSERT_NE(led, nullptr);
    ZORVAN::ZorvanMeterPool& pool = ZORVAN::ZorvanMeterPool::getInstance();
    const std::uint32_t bank = led->accessor().bank;
    // The bank number comes from the LED's own accessor and is checked before it is used to write
    // into the pool.
    ASSERT_LT(bank, pool.getBankCount());
    const struct {
        std::uint8_t raw;
        const char* image;
    } rows[] = {// Rising levels: a falling one is held by the pool's release.
                {6, ":/Service/AutoMixer/automixer_led_level_base"},
                {35, ":/Service/AutoMixer/automixer_led_level_base"},
                {36, ":/Service/AutoMixer/automixer_led_level_green"},
                {125, ":/Service/AutoMixer/automixer_led_level_green"},
                {126, ":/Service/AutoMixer/automixer_led_level_red"},
                {127, ":/Service/AutoMixer/automixer_led_level_red"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.raw);
        // Channel 4 of the bank belongs to column 4, whose LED is under test.
        ASSERT_EQ(pool.setLevelValue(bank, 4, row.raw, false), 0u);
        // The level is the low byte read as a signed number, so 0xA6 means -90. The thresholds fit
        // raw minus 126: raw 36 is -90, the first green, and raw 126 is 0, the first red.
        const auto level = static_cast<std::int8_t>(led->accessor().getLevel() & 0xFFu);
        EXPECT_STREQ(Widget_AutoMixerChBase::LevelMeter::ledImage(level, true), row.image);
    }
}

TEST_F(AutoMixerScreen, TheGroupButtonShowsTheGroupAndItsPopupWritesIt)
{
    // Written before the screen opens, so column 1 must show group b from its first read and not
    // from a later change.
    write(amtChannel(1, "Group:0").c_str(), HVariant(std::int32_t(1)));
    View_ServiceAutoMixer* view = openScreen();
    ASSERT_NE(view, nullptr);
    Widget_AutoMixerChBase* b = view->column(1);
    Widget_AutoMixerChBase* a = view->column(0);
    EXPECT_EQ(b->groupIndex(), 1);
    EXPECT_EQ(b->groupButton()->text(), QStringLiteral("b"));
    EXPECT_EQ(a->groupIndex(), 0);
    EXPECT_EQ(a->groupButton()->text(), QStringLiteral("a"));
    // An index outside the two groups gives a question mark, on both sides of the range.
    EXPECT_EQ(Widget_AutoMixerChBase::groupName(2), QStringLiteral("?"));
    EXPECT_EQ(Widget_AutoMixerChBase::groupName(-1), QStringLiteral("?"));

    // The pop-up of two rows stands directly above the button.
    QTest::mouseClick(a->groupButton(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    ZORVAN::Widget_PopupMenu* popup = a->groupPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    const QRect panel = popup->panelRect();
    const QPoint button = a->groupButton()->mapTo(view, QPoint(0, 0));
    EXPECT_EQ(panel.height(), 132);
    // QRect::bottom() is the last row inside the rectangle, so the panel ends on the row just
    // above the button and doesn't cover it.
    EXPECT_EQ(panel.bottom(), button.y() - 1);
    EXPECT_EQ(panel.left(), button.x() - 20);
    // The panel reaches 20 pixels past the button on each side: 20 to the left, as checked above,
    // and 40 in width.
    EXPECT_EQ(panel.width(), a->groupButton()->width() + 40);
    EXPECT_EQ(popup->items(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // Emits the menu's signal directly, so this covers what the column does with a choice and not
    // how a press finds its row.
    Q_EMIT popup->selected(1);
    deliver();
    EXPECT_EQ(read(amtChannel(0, "Group:0").c_str()), 1);
    EXPECT_EQ(a->groupButton()->text(), QStringLiteral("b"));
}

// A focused weight asks for the keyboard on its own channel's weight.
TEST_F(AutoMixerScreen, AFocusedWeightOpensTheKeyboardOnItsChannel)
{
    View_ServiceAutoMixer* view = openScreen();
    ASSERT_NE(view, nullptr);
    ZORVAN::Widget_FocusableLabel* label = view->weightLabels().at(5);
    ASSERT_NE(label, nullptr);
    // The first click just brings the focus. The wait matters because the second click must meet a
    // label that is already focused, which is what asks for the keyboard.
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    ASSERT_TRUE(QTest::qWaitFor([label] { return label->hasFocus(); }, 20000));
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !layerView("LayerLibrarySub").isEmpty(); }, 20000));
    const auto& opened = ZgTest::viewLogs()["View_KeyboardAutoMixerWeight"].opened;
    // Exactly one opening: the click that gave the focus must not have asked for the keyboard as
    // well.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back().value(QStringLiteral("_MMSAddress")).toString(),
              QStringLiteral("/Mixing/InputChannel:5/AutoMixer:0/Weight:0"));
}

TEST_F(AutoMixerScreen, TheBypassSwitchesWriteTheirGroups)
{
    View_ServiceAutoMixer* view = openScreen();
    ASSERT_NE(view, nullptr);
    auto* a = view->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonGroupBypassA"));
    auto* b = view->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonGroupBypassB"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // This QRect constructor takes both corners as inside the rectangle, so the face is 44 wide
    // and 34 high.
    EXPECT_EQ(View_ServiceAutoMixer::groupButtonFaceRect(a->size()), QRect(QPoint(4, 9), QPoint(47, 42)));
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(26, 26));
    deliver();
    EXPECT_EQ(read(kAmtBypassB), 1);
    EXPECT_EQ(read(kAmtBypassA), 0);
    // Both switches are pressed before one delivery. A goes from 0 to 1 while B goes back from 1
    // to 0, so each press toggles its own group.
    QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(26, 26));
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(26, 26));
    deliver();
    EXPECT_EQ(read(kAmtBypassA), 1);
    EXPECT_EQ(read(kAmtBypassB), 0);
}

// Buttons blink while on with their group's bypass on; all share one timer
// that runs while any blinks and stops with the last.
TEST_F(AutoMixerScreen, BlinkingButtonsShareOneTimerThatStopsWithTheLast)
{
    View_ServiceAutoMixer* view = openScreen();
    ASSERT_NE(view, nullptr);
    ZorvanAutomixerChOnBlinkTimer* timer = ZorvanAutomixerChOnBlinkTimer::instance();
    // The timer is shared through instance(), so a button still counted from an earlier screen
    // would show up here and spoil the counts below.
    ASSERT_FALSE(timer->isRunning());
    ASSERT_EQ(timer->users(), 0);

    // Three channels are on, two in group a and one in group b, but being on isn't enough: without
    // a bypass the timer must stay idle.
    write(amtChannel(0, "On:0").c_str(), HVariant(std::int32_t(1)));
    write(amtChannel(1, "On:0").c_str(), HVariant(std::int32_t(1)));
    write(amtChannel(2, "On:0").c_str(), HVariant(std::int32_t(1)));
    write(amtChannel(2, "Group:0").c_str(), HVariant(std::int32_t(1)));
    EXPECT_FALSE(timer->isRunning());

    write(kAmtBypassA, HVariant(std::int32_t(1)));
    EXPECT_TRUE(view->column(0)->onButton()->isBlinking());
    EXPECT_TRUE(view->column(1)->onButton()->isBlinking());
    EXPECT_FALSE(view->column(2)->onButton()->isBlinking());  // group b is not bypassed
    EXPECT_FALSE(view->column(3)->onButton()->isBlinking());  // off
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->users(), 2);
    // Repeated changes count a button once.
    write(amtChannel(0, "Weight:0").c_str(), HVariant(std::int32_t(100)));
    // A refresh goes over the buttons again; one that already blinks must not register a second
    // time, or the count would never get back to 0 and the timer would keep running.
    EXPECT_EQ(view->onRefresh(), 0u);
    EXPECT_EQ(timer->users(), 2);

    // A blinking button paints the timer's phase, the others their state.
    const bool phase = timer->phase();
    // Waits for a real change of phase, so the faces are compared after the timer has ticked at
    // least once.
    ASSERT_TRUE(QTest::qWaitFor([timer, phase] { return timer->phase() != phase; }, 20000));
    EXPECT_EQ(view->column(0)->onButton()->paintedFace(), timer->phase() ? 1 : 0);
    EXPECT_EQ(view->column(1)->onButton()->paintedFace(), timer->phase() ? 1 : 0);
    EXPECT_EQ(view->column(2)->onButton()->paintedFace(), 1);

    // Switching column 0 off removes one user; column 1 still blinks and so must keep the timer
    // running.
    QTest::mouseClick(view->column(0)->onButton(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 15));
    deliver();
    EXPECT_EQ(read(amtChannel(0, "On:0").c_str()), 0);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->users(), 1);

    write(kAmtBypassA, HVariant(std::int32_t(0)));
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(timer->users(), 0);

    // Column 1 is still on, but in group a, whose bypass is now off. Column 2 is therefore the
    // single user, and the stopped timer must start again for it.
    write(kAmtBypassB, HVariant(std::int32_t(1)));
    EXPECT_TRUE(view->column(2)->onButton()->isBlinking());
    EXPECT_EQ(timer->users(), 1);
    write(kAmtBypassB, HVariant(std::int32_t(0)));
    EXPECT_FALSE(timer->isRunning());
}

}  // namespace
