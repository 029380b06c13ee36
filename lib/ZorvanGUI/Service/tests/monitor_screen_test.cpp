// The monitor screen on the console screen over the QZ6 (and QZ-RACK)
// memory: its two pages and "_TabPage", the cue output point and oscillator
// mode pull-downs with what they write and show, the monitor source
// buttons, Clear CUE, the delay and PFL-trim keyboards with their rights,
// the oscillator's send plates and "Clear All", and the QZ-RACK source row.

#include "Main/tests/main_screens_test_support.h"
#include "Main/tests/model_pages_test_support.h"
#include "zv_one_field_collection.h"

#include "Service/View_ServiceMonitor.h"

#include "Widget_ChNamePlate.h"
#include "Widget_FocusableLabel.h"
#include "Widget_PopupMenu.h"
#include "ZorvanUserLevel.h"
#include "gui_PALabel.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"

#include "ZorvanMMSFieldDescriptor.h"
#include "mms_loader.h"
#include "mmsf_BackupFile.h"
#include "mmsf_FieldCollection.h"
#include "zv_source_dir.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

using ZORVAN::View_ServiceMonitor;
using ZORVAN::ZorvanChInfo;

// Drives the real monitor screen through mouse clicks, menu signals and memory writes, then checks
// both the memory and the widgets. A test usually writes its starting values, opens the screen
// with or without "_TabPage", acts on a widget found by its tag, and delivers the change before
// reading back. Memory is the state shared between test and screen: buttons write to it and the
// screen follows what it holds. The keyboards are only recorded, so their tests look at the
// arguments they were opened with. The QZ-RACK test runs on a fixture of its own, and the last
// test feeds the memory from a backup file written with older definitions.
constexpr const char* kSmtSource = "/Setup/Monitor:0/Source:0/Select:0";
constexpr const char* kSmtWidth = "/Setup/Oscillator:0/BurstNoise:0/Width:0";

class MonitorScreen : public MainTest::MainScreenTest {
protected:
    // Only the monitor screen is added as a real view. The other three are recorded, which lets a
    // test read from viewLogs how often a keyboard was opened and with which arguments. The page
    // is set to 0 last, so a test that opens the screen without "_TabPage" starts from the cue
    // page.
    void SetUp() override
    {
        MainScreenTest::SetUp();
        screen->add<View_ServiceMonitor>("LayerService", "View_ServiceMonitor");
        screen->record("LayerIncoming", "View_KeyboardDelayTime");
        screen->record("LayerIncoming", "View_KeyboardPFLTrim");
        screen->record("LayerLibrary", "View_ServiceAutoMixer");
        show();
        write(View_ServiceMonitor::kPageAddress, HVariant(std::int32_t(0)));
    }
    // The user level was installed through functions of the namespace and not through the fixture,
    // so it has to be taken back here or the next test would inherit the denied right. This
    // happens before the base class tears down the memory from which the rights were set.
    void TearDown() override
    {
        if (m_userLevel) {
            (void)ZORVAN::ZorvanUserLevel::finalize();
            MMSFUNC::setUserLevelImplMaker(nullptr);
            MMSFUNC::setUserLevelFilterImplMaker(nullptr);
        }
        MainScreenTest::TearDown();
    }
    // Returns the opened view, or null when it is not there, which the tests check before they use
    // it. The result of opening is checked with EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    View_ServiceMonitor* openScreen(const QVariantMap& args = QVariantMap())
    {
        EXPECT_FALSE(hlib_failed(open("View_ServiceMonitor", args)));
        settle();
        return screen->view<View_ServiceMonitor>("View_ServiceMonitor");
    }
    // The current user loses one of the general rights.
    void deny(const char* function)
    {
        // The order matters: the implementations are installed first, the right is then set to 0
        // in the memory, and initialize comes last so that it starts with the right already
        // removed. Both callers do this before they open the screen.
        MMSFUNC::installUserLevelImplsForQZ();
        const std::string path = std::string("UserAccount/QZ/UserLevel/General/") + function;
        ASSERT_EQ(memory.set(5, path.c_str(), HVariant(std::int32_t(0)), {0, 0, 0, 0, 0}), 0u);
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
        // Tells TearDown that there is a user level to finalize and two makers to reset.
        m_userLevel = true;
    }
    // Gives null both for a tag without a widget and for a widget of another class, since
    // qobject_cast passes null through. A test that asserts on the result therefore checks the
    // kind of widget along with its presence.
    template <class T>
    static T* tagged(View_ServiceMonitor* view, int tag)
    {
        return qobject_cast<T*>(view->widgetByTag(tag));
    }
    // Presses a focused label: the first press focuses it, the second asks.
    static void pressTwice(QWidget* label)
    {
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitFor([label] { return label->hasFocus(); }, 20000));
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    }

    // Stays false in tests that never call deny, and TearDown then leaves the user level alone.
    bool m_userLevel = false;
};

// "_TabPage" chooses the page (any value but 0 the oscillator); without it
// the page last shown comes back.
struct SmtPageRow {
    // Doubles as the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters, digits and underscores.
    const char* name;
    // An invalid QVariant stands for opening without the argument, which is different from passing
    // 0.
    QVariant tab;
    // What the page address holds before the screen opens; the next field is the page expected
    // afterwards.
    std::int32_t stored;
    std::int32_t page;
    const char* title;
};

// GoogleTest finds this by argument lookup when it reports a parameter, so it has to stay in the
// namespace of the row type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SmtPageRow& row, std::ostream* out) { *out << row.name; }

class MonitorPages : public MonitorScreen, public ::testing::WithParamInterface<SmtPageRow> {};

TEST_P(MonitorPages, TheTabPageChoosesThePage)
{
    const SmtPageRow& row = GetParam();
    // In the rows with a tab the stored page is the opposite of the expected one. For tab5 the
    // memory holds 0 and the screen must still come up on page 1, which proves that the argument
    // wins over the memory.
    write(View_ServiceMonitor::kPageAddress, HVariant(row.stored));
    QVariantMap args;
    // The key is left out altogether for an invalid value, so the screen has to fall back on the
    // stored page.
    if (row.tab.isValid()) {
        args.insert(QStringLiteral("_TabPage"), row.tab);
    }
    View_ServiceMonitor* view = openScreen(args);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->page(), row.page);
    // Opening also writes the chosen page back, so the address agrees with the screen even when
    // the argument overrode it: tab0 starts with 1 stored and ends with 0.
    EXPECT_EQ(read(View_ServiceMonitor::kPageAddress), row.page);
    ASSERT_NE(view->cuePage(), nullptr);
    ASSERT_NE(view->oscPage(), nullptr);
    EXPECT_EQ(view->cuePage()->isVisible(), row.page == 0);
    EXPECT_EQ(view->oscPage()->isVisible(), row.page == 1);
    QString title;
    EXPECT_EQ(view->title(title), 0u);
    EXPECT_EQ(title, QLatin1String(row.title));
    QVariantMap state;
    EXPECT_EQ(view->saveState(state), 0u);
    // The saved state holds the page and not the argument as it was given: opened with 5, the
    // screen saves 1. Passing the state back as arguments therefore leads to the same page.
    EXPECT_EQ(state.value(QStringLiteral("_TabPage")).toInt(), row.page);
    // The toolbar's tab is the same for both pages, so one value serves the whole table.
    EXPECT_EQ(read("/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0"), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, MonitorPages,
    ::testing::Values(SmtPageRow{"tab3", QVariant(3), 0, 1, "OSCILLATOR"},
                      SmtPageRow{"tab5", QVariant(5), 0, 1, "OSCILLATOR"},
                      SmtPageRow{"tab0", QVariant(0), 1, 0, "CUE/MONITOR"},
                      SmtPageRow{"last_osc", QVariant(), 1, 1, "OSCILLATOR"},
                      SmtPageRow{"last_cue", QVariant(), 0, 0, "CUE/MONITOR"}),
    [](const ::testing::TestParamInfo<SmtPageRow>& row) { return std::string(row.param.name); });

TEST_F(MonitorScreen, TheTabButtonsSwitchThePage)
{
    // No "_TabPage" is passed, so the 0 written in SetUp decides and the cue page is showing
    // before the first click.
    View_ServiceMonitor* view = openScreen();
    ASSERT_NE(view, nullptr);
    auto* osc = tagged<UIWidgets::PAButton>(view, 11);
    auto* cue = tagged<UIWidgets::PAButton>(view, 10);
    ASSERT_NE(osc, nullptr);
    ASSERT_NE(cue, nullptr);
    QTest::mouseClick(osc, Qt::LeftButton, Qt::NoModifier, QPoint(90, 20));
    deliver();
    // The click is checked at the address as well as on the pages, because the page number in
    // memory is what the saved page and later openings rely on.
    EXPECT_EQ(read(View_ServiceMonitor::kPageAddress), 1);
    EXPECT_TRUE(view->oscPage()->isVisible());
    EXPECT_FALSE(view->cuePage()->isVisible());
    QTest::mouseClick(cue, Qt::LeftButton, Qt::NoModifier, QPoint(90, 20));
    deliver();
    EXPECT_EQ(read(View_ServiceMonitor::kPageAddress), 0);
    EXPECT_TRUE(view->cuePage()->isVisible());
    // A stored page of 2 or more leaves both pages as they were.
    write(View_ServiceMonitor::kPageAddress, HVariant(std::int32_t(7)));
    // The cue page was the last valid one and stays. This differs from "_TabPage", where 3 or 5
    // selects the oscillator: a number written straight to the address is not brought into range.
    EXPECT_TRUE(view->cuePage()->isVisible());
    EXPECT_FALSE(view->oscPage()->isVisible());
}

// The oscillator mode: the parameter's text, the button's text and which
// parameter group shows.
struct SmtModeRow {
    const char* name;
    // The text held in memory, which is not the text on the button: "SINE 1CH" is shown as "SINE
    // WAVE".
    const char* stored;
    const char* buttonText;
    // Stands for the widgets with tags 228 to 230, and burst for those with tags 231 to 236. Pink
    // noise has neither group, so both flags are false for it.
    bool sine;
    bool burst;
};

void PrintTo(const SmtModeRow& row, std::ostream* out) { *out << row.name; }

class MonitorOscModes : public MonitorScreen, public ::testing::WithParamInterface<SmtModeRow> {};

TEST_P(MonitorOscModes, TheModeShowsItsParameters)
{
    const SmtModeRow& row = GetParam();
    // Written before the screen opens, so the button and the groups must be right from the first
    // display and not only after a change.
    writeText(View_ServiceMonitor::kOscModeAddress, row.stored);
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 1}});
    ASSERT_NE(view, nullptr);
    auto* button = tagged<UIWidgets::PAButton>(view, View_ServiceMonitor::kTagOscModeButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QLatin1String(row.buttonText));
    // The null check comes first in each round because a missing widget would otherwise crash the
    // test instead of naming its tag.
    for (int tag = 228; tag <= 230; ++tag) {
        ASSERT_NE(view->widgetByTag(tag), nullptr) << tag;
        EXPECT_EQ(view->widgetByTag(tag)->isVisible(), row.sine) << tag;
    }
    for (int tag = 231; tag <= 236; ++tag) {
        ASSERT_NE(view->widgetByTag(tag), nullptr) << tag;
        EXPECT_EQ(view->widgetByTag(tag)->isVisible(), row.burst) << tag;
    }
}

// The last three rows fix what happens to a text that is not one of the three modes. The
// comparison is case-sensitive, so "burst" is as unknown as "SQUARE" or an empty text: the button
// goes blank and both groups are hidden.
INSTANTIATE_TEST_SUITE_P(
    Modes, MonitorOscModes,
    ::testing::Values(SmtModeRow{"sine", "SINE 1CH", "SINE WAVE", true, false},
                      SmtModeRow{"pink", "PINK", "PINK NOISE", false, false},
                      SmtModeRow{"burst", "BURST", "BURST NOISE", false, true},
                      SmtModeRow{"lower_case", "burst", "", false, false},
                      SmtModeRow{"unknown", "SQUARE", "", false, false},
                      SmtModeRow{"empty", "", "", false, false}),
    [](const ::testing::TestParamInfo<SmtModeRow>& row) { return std::string(row.param.name); });

TEST_F(MonitorScreen, ChoosingAModeWritesItsTextAndTheBurstWidthReadsInSeconds)
{
    // Starting from BURST means that the later change to PINK has a visible group to hide.
    writeText(View_ServiceMonitor::kOscModeAddress, "BURST");
    write(kSmtWidth, HVariant(std::uint32_t(2500)));
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 1}});
    ASSERT_NE(view, nullptr);
    // The width is held in milliseconds and shown in seconds with one decimal: 2500 / 1000 gives
    // "2.5", and 30000 keeps its zero as "30.0".
    EXPECT_EQ(View_ServiceMonitor::widthText(2500), QStringLiteral("2.5"));
    EXPECT_EQ(View_ServiceMonitor::widthText(500), QStringLiteral("0.5"));
    EXPECT_EQ(View_ServiceMonitor::widthText(30000), QStringLiteral("30.0"));
    // The label's own value stays the stored 2500; only the shown text is divided.
    EXPECT_EQ(static_cast<std::uint32_t>(view->widgetByTag(View_ServiceMonitor::kTagWidthLabel)->intValue(0)), 2500u);

    auto* button = tagged<UIWidgets::PAButton>(view, View_ServiceMonitor::kTagOscModeButton);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
    ASSERT_NE(view->oscModeMenu(), nullptr);
    EXPECT_TRUE(view->oscModeMenu()->isVisible());
    // The order of this list matters, because the menu reports a choice by its position and the
    // screen turns that position into the stored text.
    EXPECT_EQ(view->oscModeMenu()->items(),
              (QStringList{QStringLiteral("SINE WAVE"), QStringLiteral("PINK NOISE"), QStringLiteral("BURST NOISE")}));
    // The signal is emitted directly, so the test does not depend on where the menu draws its
    // entries. Position 1 is "PINK NOISE" and must store "PINK".
    Q_EMIT view->oscModeMenu()->selected(1);
    deliver();
    EXPECT_EQ(readText(View_ServiceMonitor::kOscModeAddress), QStringLiteral("PINK"));
    EXPECT_EQ(button->text(), QStringLiteral("PINK NOISE"));
    // One widget of each group stands for the whole: 233 belongs to the burst group and 230 to the
    // sine group, and pink noise shows neither.
    EXPECT_FALSE(view->widgetByTag(233)->isVisible());
    EXPECT_FALSE(view->widgetByTag(230)->isVisible());
    // The list has three entries, 0 to 2, so 3 is the first position outside it.
    Q_EMIT view->oscModeMenu()->selected(3);  // past the list: nothing
    deliver();
    EXPECT_EQ(readText(View_ServiceMonitor::kOscModeAddress), QStringLiteral("PINK"));
    Q_EMIT view->oscModeMenu()->selected(0);
    deliver();
    EXPECT_EQ(readText(View_ServiceMonitor::kOscModeAddress), QStringLiteral("SINE 1CH"));
    EXPECT_TRUE(view->widgetByTag(230)->isVisible());
}

TEST_F(MonitorScreen, TheCueOutputPointWritesPflOrAfl)
{
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 0}});
    ASSERT_NE(view, nullptr);
    auto* button = tagged<UIWidgets::PAButton>(view, View_ServiceMonitor::kTagCuePointButton);
    ASSERT_NE(button, nullptr);
    // Nothing has been written to the cue point in this test, so PFL comes from the default 0 of
    // the definition.
    EXPECT_EQ(button->text(), QStringLiteral("PFL"));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    ASSERT_NE(view->cuePointMenu(), nullptr);
    EXPECT_TRUE(view->cuePointMenu()->isVisible());
    // The rows run in order on the same memory. Item 2 lies outside the two choices and follows a
    // PFL, so the address must still read 0 after it; the final AFL shows that the menu goes on
    // working afterwards.
    const struct {
        int item;
        std::int32_t written;
        const char* text;
    } rows[] = {{1, 1, "AFL"}, {0, 0, "PFL"}, {2, 0, "PFL"}, {1, 1, "AFL"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        Q_EMIT view->cuePointMenu()->selected(row.item);
        deliver();
        EXPECT_EQ(read(View_ServiceMonitor::kCuePointAddress), row.written);
        EXPECT_EQ(button->text(), QLatin1String(row.text));
    }
}

// The source buttons write their source; pressing the lit one again turns
// the monitor off.
TEST_F(MonitorScreen, TheSourceButtonsWriteTheMonitorSource)
{
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 0}});
    ASSERT_NE(view, nullptr);
    // Starts with the monitor off. If source 1 were already set, the first click would land on a
    // lit button and turn it off.
    write(kSmtSource, HVariant(std::int32_t(0)));
    // Tags and sources run in parallel, the source being the tag less 103: tag 104 writes 1 and
    // tag 109 writes 6.
    const struct {
        int tag;
        std::int32_t source;
    } rows[] = {{104, 1}, {105, 2}, {106, 3}, {107, 4}, {108, 5}, {109, 6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        auto* button = tagged<UIWidgets::PAButton>(view, row.tag);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
        deliver();
        EXPECT_EQ(read(kSmtSource), row.source);
    }
    // Source 6 is still set from the last round, so this second press hits the lit button and must
    // write 0 rather than 6 again.
    QTest::mouseClick(tagged<UIWidgets::PAButton>(view, 109), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    deliver();
    EXPECT_EQ(read(kSmtSource), 0);
    // The counterpart of the QZ-RACK test below: with two stereo inputs the second button shows
    // and the first carries its number.
    EXPECT_TRUE(tagged<UIWidgets::PAButton>(view, View_ServiceMonitor::kTagStIn2)->isVisible());
    EXPECT_EQ(tagged<UIWidgets::PAButton>(view, View_ServiceMonitor::kTagStIn1)->text(), QStringLiteral("ST IN 1"));
}

TEST_F(MonitorScreen, ClearCueEndsTheActiveCue)
{
    // Needs a value other than 0, or the check after the click would pass without the button doing
    // anything.
    write(View_ServiceMonitor::kActiveCueAddress, HVariant(std::int32_t(3)));
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 0}});
    ASSERT_NE(view, nullptr);
    auto* clear = tagged<UIWidgets::PAButton>(view, View_ServiceMonitor::kTagClearCue);
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    deliver();
    EXPECT_EQ(read(View_ServiceMonitor::kActiveCueAddress), 0);
}

// Each delay display opens the delay keyboard in its own unit on the
// monitor's delay time.
TEST_F(MonitorScreen, EachDelayDisplayOpensTheKeyboardInItsUnit)
{
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 0}});
    ASSERT_NE(view, nullptr);
    // In the order of the tags that start at kTagDelayFrame, since the loop adds its index to that
    // tag: i = 2 is the feet display. Reordering the tags or this list alone breaks the pairing.
    const char* const units[] = {"frame", "meter", "feet", "ms"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(units[i]);
        auto* label = tagged<ZORVAN::Widget_FocusableLabel>(view, View_ServiceMonitor::kTagDelayFrame + i);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->tag(), static_cast<std::uint32_t>(View_ServiceMonitor::kTagDelayFrame + i));
        pressTwice(label);
        // The log keeps the earlier openings of this test, so round i waits for i + 1 entries and
        // then reads the newest one.
        ASSERT_TRUE(QTest::qWaitFor(
            [i] { return ZgTest::viewLogs()["View_KeyboardDelayTime"].opened.size() == static_cast<size_t>(i + 1); },
            20000));
        const QVariantMap& args = ZgTest::viewLogs()["View_KeyboardDelayTime"].opened.back();
        EXPECT_EQ(args.value(QStringLiteral("_Unit")).toString(), QLatin1String(units[i]));
        EXPECT_EQ(args.value(QStringLiteral("_Title")).toString(), QStringLiteral("DelayTime"));
        // The address is the same in each round; the unit alone tells the keyboard which display
        // was pressed.
        EXPECT_EQ(args.value(QStringLiteral("_MMSAddress")).toString(),
                  QStringLiteral("/Setup/Monitor:0/Delay:0/Time:0"));
        // The keyboard is closed before the next round, so that the next label is pressed with the
        // monitor screen back in use.
        ASSERT_FALSE(hlib_failed(close("LayerIncoming")));
    }
    // The counterpart of the test with the right removed: here the user has it, and none of the
    // four presses may raise the refusal.
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 0);
}

// The four displays show the one delay time in their units.
TEST_F(MonitorScreen, TheDelayDisplaysShowOneTimeInFourUnits)
{
    // The time is held in microseconds: 20000 is 20.00 ms. At 30 frames a second that is 0.02 x 30
    // = 0.60 frames, and sound covers about 6.9 metres or 22.5 feet in it.
    write("/Setup/Monitor:0/Delay:0/Time:0", HVariant(std::uint32_t(20000)));
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 0}});
    ASSERT_NE(view, nullptr);
    const char* const texts[] = {"0.60", "6.9", "22.5", "20.00"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(texts[i]);
        auto* label = tagged<ZORVAN::Widget_FocusableLabel>(view, View_ServiceMonitor::kTagDelayFrame + i);
        ASSERT_NE(label, nullptr);
        // The text is trimmed because only the number matters here, not the spaces that may
        // surround it.
        EXPECT_EQ(label->text().trimmed(), QLatin1String(texts[i]));
    }
}

TEST_F(MonitorScreen, WithoutTheMonitorDelayRightOnlyTheRefusalShows)
{
    deny("MonitorDelay");
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 0}});
    ASSERT_NE(view, nullptr);
    auto* label = tagged<ZORVAN::Widget_FocusableLabel>(view, View_ServiceMonitor::kTagDelayFrame);
    ASSERT_NE(label, nullptr);
    pressTwice(label);
    // Gives a keyboard the chance to open before its log is checked for being empty; otherwise the
    // check could pass merely by being early.
    settle();
    // Two clicks but one refusal: the first press only focuses the label, and the right is asked
    // for at the second.
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_TRUE(ZgTest::viewLogs()["View_KeyboardDelayTime"].opened.empty());
    // The PFL trims ask for no right.
    pressTwice(tagged<ZORVAN::Widget_FocusableLabel>(view, View_ServiceMonitor::kTagTrimInput));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return ZgTest::viewLogs()["View_KeyboardPFLTrim"].opened.size() == 1u; }, 20000));
}

TEST_F(MonitorScreen, EachPflTrimOpensItsKeyboard)
{
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 0}});
    ASSERT_NE(view, nullptr);
    // Pairs each trim label with the parameter its keyboard must edit, so swapped addresses would
    // be noticed.
    const struct {
        int tag;
        const char* address;
    } rows[] = {{View_ServiceMonitor::kTagTrimOutput, "/Setup/Cue:0/Output:0/Trim:0"},
                {View_ServiceMonitor::kTagTrimInput, "/Setup/Cue:0/Input:0/Trim:0"}};
    size_t count = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        pressTwice(tagged<ZORVAN::Widget_FocusableLabel>(view, row.tag));
        // Raised before the lambda is created, because the lambda copies count at that moment.
        // Round one waits for 1 entry and round two for 2.
        ++count;
        ASSERT_TRUE(QTest::qWaitFor(
            [count] { return ZgTest::viewLogs()["View_KeyboardPFLTrim"].opened.size() == count; }, 20000));
        EXPECT_EQ(ZgTest::viewLogs()["View_KeyboardPFLTrim"].opened.back().value(QStringLiteral("_MMSAddress")),
                  QString::fromLatin1(row.address));
        ASSERT_FALSE(hlib_failed(close("LayerIncoming")));
    }
}

// The send plates bind the oscillator's assignments to the buses: mixes,
// the twelve stereo mixes (one each), stereo L/R and mono.
TEST_F(MonitorScreen, TheSendPlatesBindEveryBusAndClearAllTurnsThemOff)
{
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 1}});
    ASSERT_NE(view, nullptr);
    // The first and last plate of each run of buses are clicked: 205 to 212 are mixes 0 to 7, 213
    // to 224 the stereo mixes 0 to 11, 225 and 226 stereo, 227 mono. A shift by one anywhere shows
    // at an end of a run.
    const struct {
        int tag;
        const char* address;
    } rows[] = {{205, "/Setup/Oscillator:0/SendAssign:0/Mix:0"},   {212, "/Setup/Oscillator:0/SendAssign:0/Mix:7"},
                {213, "/Setup/Oscillator:0/SendAssign:0/StMix:0"}, {224, "/Setup/Oscillator:0/SendAssign:0/StMix:11"},
                {225, "/Setup/Oscillator:0/SendAssign:0/Stereo:0"}, {226, "/Setup/Oscillator:0/SendAssign:0/Stereo:1"},
                {227, "/Setup/Oscillator:0/SendAssign:0/Mono:0"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        auto* plate = tagged<ZORVAN::Widget_ChNamePlate>(view, row.tag);
        ASSERT_NE(plate, nullptr);
        ASSERT_NE(plate->modelData(0), nullptr);
        EXPECT_STREQ(plate->modelData(0)->getAddress(), row.address);
        // Cleared first, since a click toggles the assignment and the expected 1 only follows from
        // a 0.
        write(row.address, HVariant(std::int32_t(0)));
        QTest::mouseClick(plate, Qt::LeftButton, Qt::NoModifier, QPoint(39, 26));
        deliver();
        EXPECT_EQ(read(row.address), 1);
    }
    std::vector<std::string> all;
    for (int tag = View_ServiceMonitor::kTagFirstSendPlate; tag <= View_ServiceMonitor::kTagLastSendPlate; ++tag) {
        auto* plate = tagged<ZORVAN::Widget_ChNamePlate>(view, tag);
        ASSERT_NE(plate, nullptr) << tag;
        ASSERT_NE(plate->modelData(0), nullptr) << tag;
        all.emplace_back(plate->modelData(0)->getAddress());
        // Each assignment is switched on, so that each one has something for "Clear All" to turn
        // off.
        write(all.back().c_str(), HVariant(std::int32_t(1)));
    }
    // 8 mixes, 12 stereo mixes, 2 stereo sides and 1 mono make 23. A plate added to the range has
    // to be counted here as well.
    ASSERT_EQ(all.size(), 23u);

    ZORVAN::ZorvanContextMenuItem* item = view->contextMenu()->item(View_ServiceMonitor::kMenuClearAll);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text, QStringLiteral("Clear All"));
    EXPECT_TRUE(item->enabled);
    EXPECT_TRUE(view->hasContextMenu());
    // Emits the entry's own signal, as choosing it in the menu would, without opening the menu.
    Q_EMIT item->invoke();
    deliver();
    for (const std::string& address : all) {
        EXPECT_EQ(read(address.c_str()), 0) << address;
    }
    // One message for the whole action, not one for each of the 23 plates.
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_CLEAR"), 1);
    EXPECT_EQ(warnings->texts["WMID_MENU_GENERIC_CLEAR"], "Cleared");

    // On the other page the entry is empty and disabled.
    write(View_ServiceMonitor::kPageAddress, HVariant(std::int32_t(0)));
    // The item pointer taken on the oscillator page is still used here: the entry remains in the
    // menu and only its text and enabled state follow the page.
    EXPECT_FALSE(view->hasContextMenu());
    EXPECT_TRUE(item->text.isEmpty());
    EXPECT_FALSE(item->enabled);
}

TEST_F(MonitorScreen, ClearAllFollowsTheOscillatorRight)
{
    deny("Oscillator");
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 1}});
    ASSERT_NE(view, nullptr);
    ZORVAN::ZorvanContextMenuItem* item = view->contextMenu()->item(View_ServiceMonitor::kMenuClearAll);
    ASSERT_NE(item, nullptr);
    // Without the right the entry keeps its text and is only disabled, unlike on the cue page,
    // where the text goes too.
    EXPECT_EQ(item->text, QStringLiteral("Clear All"));
    EXPECT_FALSE(item->enabled);
}

// The QZ-RACK has one stereo input: its button reads "ST IN", the second is
// hidden, and OFF is lit for the sources that have no signal there (0 and 4).
class MonitorScreenQZRack : public ModelPagesTest::ModelPages {
protected:
    // The name and the code below must describe the same model, since the fixture takes the model
    // from both.
    const char* modelName() const override { return "QZ-RACK"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZRack; }
};

TEST_F(MonitorScreenQZRack, OneStereoInputAndTheOffButtonLitForItsSecond)
{
    screen->add<View_ServiceMonitor>("LayerService", "View_ServiceMonitor");
    show();
    writeInt(QLatin1String(View_ServiceMonitor::kPageAddress), 0);
    // Opened through the gui directly, because this fixture derives from ModelPages and does not
    // have openScreen.
    ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_ServiceMonitor"), QVariantMap(), false)));
    settle();
    auto* view = screen->view<View_ServiceMonitor>("View_ServiceMonitor");
    ASSERT_NE(view, nullptr);
    auto* stIn1 = qobject_cast<UIWidgets::PAButton*>(view->widgetByTag(View_ServiceMonitor::kTagStIn1));
    auto* stIn2 = qobject_cast<UIWidgets::PAButton*>(view->widgetByTag(View_ServiceMonitor::kTagStIn2));
    ASSERT_NE(stIn1, nullptr);
    ASSERT_NE(stIn2, nullptr);
    EXPECT_EQ(stIn1->text(), QStringLiteral("ST IN"));
    EXPECT_FALSE(stIn2->isVisible());
    // Source 4 is the second stereo input, which has no button here, so OFF lights for it as it
    // does for 0. The sources 1, 3 and 6 are tried as ones that leave it unlit.
    const struct {
        std::int32_t source;
        bool lit;
    } rows[] = {{0, true}, {4, true}, {1, false}, {3, false}, {6, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(View_ServiceMonitor::isMonitorOffLit(row.source), row.lit);
    }
    // The button paints lit for 0 and 4 alike, and unlit otherwise.
    UIWidgets::PAWidget* off = view->widgetByTag(View_ServiceMonitor::kTagSourceOff);
    ASSERT_NE(off, nullptr);
    // Sets the source and returns the button as painted, so the comparisons below work on pixels
    // and not on a flag of the widget.
    auto look = [this, off](std::int32_t source) {
        writeInt(QLatin1String(kSmtSource), source);
        return off->grab().toImage();
    };
    const QImage lit0 = look(0);
    const QImage lit4 = look(4);
    const QImage unlit1 = look(1);
    const QImage unlit3 = look(3);
    // Confirms that the writes reached the memory; otherwise equal pictures could simply mean that
    // the source never changed.
    EXPECT_EQ(read(QLatin1String(kSmtSource)), 3);
    EXPECT_EQ(lit0, lit4);
    EXPECT_EQ(unlit1, unlit3);
    // The two equalities above would also hold for a button that never changes its look, so lit
    // and unlit must differ as well.
    EXPECT_NE(lit0, unlit1);
}

// Memory saved before the cue output point became a PFL/AFL choice and the
// oscillator mode a text (a patch point 10-140 and a mode byte 0-3) still
// loads: the backup's layout block lets the reader match both by name. The
// point, out of the new range, comes back as AFL (every old point, 10 to
// 140, lies above it and the old range held it, so it is brought to the
// nearest end); the byte cannot become a text, so the mode keeps what the
// memory held before the load (in a fresh memory its default, a sine wave).
class SmtOlderSetup : public zvtest::OneFieldCollection {
public:
    // The older and the current memory are both wrapped under the same name, "Setup", which lets
    // the file written from one be read into the other.
    explicit SmtOlderSetup(MMS::Field* field) : OneFieldCollection(field, "Setup") {}
};

TEST_F(MonitorScreen, MemorySavedWithTheOlderPointAndModeStillLoads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The older definition is made from the current QZ6 one by exchanging two parameters, so the
    // rest of the layout is the same on both sides.
    QFile current(QString::fromStdString(zvDescriptorDir("QZ6")) + QStringLiteral("/mms_Setup.xml"));
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(current.readAll());
    const QString point = QStringLiteral(
        "<parameter name=\"Point\" type=\"uint8_t\"><minimum>0</minimum><maximum>1</maximum><default>0</default>"
        "<step>1</step></parameter>");
    const QString mode =
        QStringLiteral("<parameter name=\"Mode\" type=\"string\"><maximum>16</maximum><default>SINE 1CH</default>"
                       "</parameter>");
    // Each text must occur exactly once. If the definition file changes its wording or order of
    // attributes, the test stops here instead of replacing nothing and saving with the current
    // layout.
    ASSERT_EQ(xml.count(point), 1);
    ASSERT_EQ(xml.count(mode), 1);
    xml.replace(point, QStringLiteral("<parameter name=\"Point\" type=\"uint8_t\"><minimum>10</minimum><maximum>140"
                                      "</maximum><default>10</default><step>10</step><kind>34</kind></parameter>"));
    xml.replace(mode, QStringLiteral("<parameter name=\"Mode\" type=\"uint8_t\"><minimum>0</minimum><maximum>3"
                                     "</maximum><default>0</default><step>1</step></parameter>"));
    {
        // The file lives in a block of its own, so that it is closed and its contents are on disk
        // before the definition is loaded from it.
        QFile older(dir.filePath(QStringLiteral("mms_Setup.xml")));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        ASSERT_EQ(older.write(xml.toUtf8()), xml.toUtf8().size());
    }
    // Declared before the field that is given its address, so it is destroyed after the field.
    DeviceControl::MMSMutex lock;
    MMS::Field older(nullptr, &lock);
    const std::string folder = dir.path().toStdString();
    // The lengths count the terminating zero: "Setup" has 5 letters and passes 6, "mms_Setup.xml"
    // has 13 and passes 14, and the folder passes its size plus 1.
    ASSERT_EQ(MMS::loadDefinitionFile(&older, "Setup", 6, "Setup", 6, folder.c_str(),
                                      static_cast<std::uint32_t>(folder.size() + 1), "mms_Setup.xml", 14,
                                      MMS::LOAD_START),
              0u);
    // Both values are valid in the older ranges and not its defaults: 30 lies within 10 to 140 in
    // steps of 10, and 2 within 0 to 3.
    const struct {
        const char* path;
        std::uint32_t value;
    } saved[] = {{"Cue/Output/Point", 30}, {"Oscillator/Mode", 2}};
    for (const auto& row : saved) {
        std::uint32_t ids[8] = {};
        std::uint32_t count = 0;
        // Zero at each level picks the first instance, matching the ":0" parts of the addresses
        // used by the screen.
        const std::uint32_t indices[MMS::MAX_LEVELS] = {};
        ASSERT_EQ(older.resolvePath(ids, &count, 8, nullptr, row.path,
                                    static_cast<std::uint32_t>(std::strlen(row.path) + 1)),
                  0u);
        ASSERT_FALSE(hlib_failed(
            older.setValue(HVariant(row.value), nullptr, ids, indices, count, 0, true, 0, 0, nullptr)));
    }
    SmtOlderSetup olderFields(&older);
    MMSFUNC::BackupFile writer;
    ASSERT_EQ(writer.initialize(1, &olderFields, folder.c_str()), 0u);
    ASSERT_EQ(writer.writeFile("Setup.bup"), 0u);

    // The editor's memory (the current definitions) reads it.
    std::uint32_t setupIndex = ZORVAN::kMMSFieldCount;
    for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
        if (std::strcmp(ZORVAN::getMMSFieldDescriptor(i)->name, "Setup") == 0) {
            setupIndex = i;
        }
    }
    ASSERT_LT(setupIndex, ZORVAN::kMMSFieldCount);
    // Must differ from the default "SINE 1CH". Only then can a mode that was kept be told from one
    // that was reset to its default by the load.
    writeText(View_ServiceMonitor::kOscModeAddress, "BURST");
    SmtOlderSetup currentFields(memory.field(setupIndex));
    MMSFUNC::BackupFile reader;
    ASSERT_EQ(reader.initialize(1, &currentFields, folder.c_str()), 0u);
    ASSERT_EQ(reader.readFile("Setup.bup"), 0u);
    // Shows that the reader noticed the different layout; a load without conversion would make the
    // two checks below meaningless.
    EXPECT_TRUE(reader.lastLayoutReport().converted);
    deliver();
    // The saved 30 lies above the new maximum of 1 and is brought down to it, and 1 is AFL.
    EXPECT_EQ(read(View_ServiceMonitor::kCuePointAddress), 1);
    EXPECT_EQ(readText(View_ServiceMonitor::kOscModeAddress), QStringLiteral("BURST"));

    // The screen is opened only after the load, so its buttons show the converted values as a user
    // would first see them.
    View_ServiceMonitor* view = openScreen({{QStringLiteral("_TabPage"), 0}});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(tagged<UIWidgets::PAButton>(view, View_ServiceMonitor::kTagCuePointButton)->text(), QStringLiteral("AFL"));
    write(View_ServiceMonitor::kPageAddress, HVariant(std::int32_t(1)));
    EXPECT_EQ(tagged<UIWidgets::PAButton>(view, View_ServiceMonitor::kTagOscModeButton)->text(),
              QStringLiteral("BURST NOISE"));
}

}  // namespace
