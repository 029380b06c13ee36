// The date and time screen over real QZ6 memory: the 12-hour layout and the
// hour read back, the minute drum, day lists that follow the month and the
// leap years, the date format's order of the drums, the year drum's ends,
// OK storing the city and summer time and handing the offset to the
// time-zone hook, Cancel, the summer-time text, an unknown city, and OK
// without the right to change the time.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_SettingDateTime.h"

#include "Widget_Picker.h"
#include "ZorvanTimeZone.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SettingDateTime;
using ZORVAN::Widget_Picker;

// The clock the screen reads, and the offsets handed to the hook.
View_SettingDateTime::LocalTime& dtsClock()
{
    // Shared by the tests and DtsScreen. The screen is created inside the framework, so a test
    // sets this value before open() instead of passing it in.
    static View_SettingDateTime::LocalTime clock;
    return clock;
}
std::vector<std::int32_t>& dtsOffsets()
{
    // Lives as long as the test program, so SetUp() empties it. Otherwise one test would see the
    // offsets of another.
    static std::vector<std::int32_t> offsets;
    return offsets;
}
// The hook is installed as a plain function and can carry no state of its own, which is why it
// stores into the shared list. It returns 0 for success.
HResult dtsHook(std::int32_t minutes)
{
    dtsOffsets().push_back(minutes);
    return 0;
}

// Replaces only the source of the time, so the drums start from the test's clock and not from the
// machine's. The rest is the real screen.
class DtsScreen : public View_SettingDateTime {
public:
    DtsScreen(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingDateTime(info, parent) {}

protected:
    LocalTime localTime() const override { return dtsClock(); }
};

// The order matters: the permission test compares the values read from these addresses by position
// with its list of stored values.
const char* const kDtsAddresses[] = {"/StaticSetup/DateTime:0/DateFormat:0", "/StaticSetup/DateTime:0/TimeFormat:0",
                                     "/StaticSetup/DateTime:0/SummerTime:0"};

class DateTimeScreen : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        // A fixed start in 24-hour time. Tests change single fields before they open the screen.
        dtsClock() = View_SettingDateTime::LocalTime{2026, 6, 15, 9, 30};
        dtsOffsets().clear();
        ZORVAN::setTimeZoneHook(&dtsHook);
        screen->add<DtsScreen>("LayerIncoming", "View_SettingDateTime");
        show();
    }
    // The hook and the write check are installed through static functions and outlive the fixture.
    // Removing them here also covers a test that stopped early on a fatal assertion.
    void TearDown() override
    {
        ZORVAN::setTimeZoneHook(nullptr);
        ZORVAN::ZorvanUserLevel::removeWriteCheck();
        ModelPages::TearDown();
    }
    View_SettingDateTime* open()
    {
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingDateTime"), QVariantMap(), false)));
        auto* view = screen->view<View_SettingDateTime>("View_SettingDateTime");
        EXPECT_NE(view, nullptr);
        if (view != nullptr) {
            // The screen slides in, so the buttons reach their places only when the animation has
            // stopped. Clicks before that could miss. The wait gives up after 20 seconds.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return view->slideAnimation().state() == QAbstractAnimation::Stopped; }, 20000));
        }
        settle();
        return view;
    }
    // Takes either OK or Cancel. Tests that open the screen in a loop need the layer empty before
    // the next pass.
    void closeAndWait(View_SettingDateTime* view, UIWidgets::PAButton* button)
    {
        ASSERT_NE(button, nullptr);
        click(button);
        deliver();
        // Closing is not immediate, so the wait is for the layer to have no view left, again for
        // up to 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return layerView("LayerIncoming").isEmpty(); }, 20000));
        (void)view;
        settle();
    }
    // A missing drum or an index outside its list gives an empty string, so the comparison fails
    // with a readable message instead of the test crashing.
    static QString shown(Widget_Picker* p)
    {
        return p != nullptr && p->currentIndex() >= 0 && p->currentIndex() < p->items().size()
                   ? p->items().at(p->currentIndex())
                   : QString();
    }
    QString text(const char* address)
    {
        // A value without text has a null pointer here and is turned into an empty string before
        // the conversion.
        const HVariant v = gui->readParameter(address);
        return v.toString() != nullptr ? QString::fromUtf8(v.toString()) : QString();
    }
};

TEST_F(DateTimeScreen, TwelveHourLayoutShowsAndReadsBackTheHour)
{
    // Format 1 is the 12-hour layout and 0 the 24-hour one.
    writeInt(QStringLiteral("/StaticSetup/DateTime:0/TimeFormat:0"), 1);
    struct Case {
        int hour;
        const char* shownHour;
        const char* amPm;
    };
    // Covers the hours where the two clocks differ most: 0 shows as 12 AM, 12 as 12 PM and 13 as 1
    // PM. Hours 11 and 23 share the same number and differ only in the AM/PM drum.
    for (const Case& c : {Case{23, "11", "PM"}, Case{11, "11", "AM"}, Case{0, "12", "AM"}, Case{12, "12", "PM"},
                          Case{13, "1", "PM"}}) {
        SCOPED_TRACE(c.hour);
        dtsClock().hour = c.hour;
        View_SettingDateTime* view = open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(shown(view->picker("Hour")), QLatin1String(c.shownHour));
        EXPECT_EQ(shown(view->picker("AMPM")), QLatin1String(c.amPm));
        EXPECT_TRUE(view->picker("AMPM")->isVisible());
        // The way back from the drums: 11 with PM has to give 23 again, and 12 with AM has to give
        // 0, not 12.
        EXPECT_EQ(view->pickedHour(), c.hour);
        // The hour drum stands at 448 beside the AM/PM drum and at 491 without it, 43 pixels
        // further right.
        EXPECT_EQ(view->picker("Hour")->x(), 448);
        closeAndWait(view, view->cancelButton());
    }
}

TEST_F(DateTimeScreen, SwitchingTheTimeFormatKeepsTheHour)
{
    dtsClock().hour = 17;
    View_SettingDateTime* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->picker("AMPM")->isVisible());
    EXPECT_EQ(shown(view->picker("Hour")), QStringLiteral("17"));
    // The format is applied to the drums as soon as it is chosen, without OK. Hour 17 becomes 5
    // PM, and pickedHour() must still return 17.
    Q_EMIT view->timeFormatPopup()->selected(1);
    EXPECT_EQ(shown(view->picker("Hour")), QStringLiteral("5"));
    EXPECT_EQ(shown(view->picker("AMPM")), QStringLiteral("PM"));
    EXPECT_EQ(view->pickedHour(), 17);
    Q_EMIT view->timeFormatPopup()->selected(0);
    EXPECT_EQ(shown(view->picker("Hour")), QStringLiteral("17"));
    EXPECT_EQ(view->picker("Hour")->x(), 491);
}

// The drum repeats the 60 minutes seven times, 7 * 60 = 420 entries, so it can be turned in both
// directions. Minute 59 in the fourth round is index 3 * 60 + 59 = 239.
TEST_F(DateTimeScreen, MinuteDrumStandsInTheFourthRound)
{
    dtsClock().minute = 59;
    View_SettingDateTime* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->picker("Minute")->items().size(), 420);
    EXPECT_EQ(view->picker("Minute")->currentIndex(), 239);
}

TEST_F(DateTimeScreen, DayListFollowsTheMonthAndLeapYears)
{
    // Starts on the 31st in March of a leap year, so each shorter month has to cut the list and
    // move the chosen day back.
    dtsClock() = View_SettingDateTime::LocalTime{2028, 3, 31, 10, 0};
    View_SettingDateTime* view = open();
    ASSERT_NE(view, nullptr);
    Widget_Picker* year = view->picker("Year");
    Widget_Picker* month = view->picker("Month");
    Widget_Picker* day = view->picker("Day");
    EXPECT_EQ(day->items().size(), 31);
    EXPECT_EQ(shown(day), QStringLiteral("31"));
    (void)month->setCurrentIndex(3, false);  // April
    // The test moves the drum by index and then emits the signal itself, as it is the signal that
    // makes the screen rebuild the day list.
    Q_EMIT month->selected(3);
    EXPECT_EQ(day->items().size(), 30);
    // Day 31 does not exist in April, so the drum falls back to the last day of the new list.
    EXPECT_EQ(shown(day), QStringLiteral("30"));
    (void)month->setCurrentIndex(1, false);  // February 2028
    Q_EMIT month->selected(1);
    EXPECT_EQ(day->items().size(), 29);
    (void)year->setCurrentIndex(2032 - 2014, false);
    // The year drum begins at 2014, so an index is the year less 2014: 2032 is entry 18. It is a
    // leap year like 2028, and the list keeps its 29 days.
    Q_EMIT year->selected(2032 - 2014);
    EXPECT_EQ(day->items().size(), 29);
    (void)year->setCurrentIndex(2031 - 2014, false);
    Q_EMIT year->selected(2031 - 2014);
    // 2031 is no leap year. The list loses its last entry, and the chosen day goes from 29 to 28.
    EXPECT_EQ(day->items().size(), 28);
    EXPECT_EQ(shown(day), QStringLiteral("28"));
    struct Leap {
        int year;
        int days;
    };
    // Checks the century rule, which the drum's range cannot reach: 2100 divides by 100 but not by
    // 400 and has 28 days, while 2000 divides by 400 and has 29.
    for (const Leap& l : {Leap{2016, 29}, Leap{2015, 28}, Leap{2100, 28}, Leap{2000, 29}}) {
        EXPECT_EQ(View_SettingDateTime::daysInMonth(l.year, 2), l.days) << l.year;
    }
}

TEST_F(DateTimeScreen, DateFormatOrdersTheDrums)
{
    struct Case {
        int format;
        const char* first;
        const char* second;
        const char* third;
        const char* text;
    };
    View_SettingDateTime* view = open();
    ASSERT_NE(view, nullptr);
    // Format 0 comes last because the screen starts with it. In this order each pass is a real
    // change, and the last one shows the way back.
    for (const Case& c : {Case{1, "Day", "Month", "Year", "DD/MM/YYYY"}, Case{2, "Year", "Month", "Day", "YYYY/MM/DD"},
                          Case{0, "Month", "Day", "Year", "MM/DD/YYYY"}}) {
        SCOPED_TRACE(c.format);
        writeInt(QStringLiteral("/StaticSetup/DateTime:0/DateFormat:0"), c.format);
        // The places are fixed, 87 pixels apart at 106, 193 and 280. Only the drum standing in
        // each of them depends on the format.
        EXPECT_EQ(view->picker(c.first)->x(), 106);
        EXPECT_EQ(view->picker(c.second)->x(), 193);
        EXPECT_EQ(view->picker(c.third)->x(), 280);
        EXPECT_EQ(view->findChild<UIWidgets::PAButton*>(QStringLiteral("DateFormat"))->text(), QLatin1String(c.text));
    }
}

TEST_F(DateTimeScreen, YearsBeforeAndAfterTheDrumTakeItsEnds)
{
    // The drum runs from 2014 to 2037. A clock outside that range shows the nearest end instead of
    // an empty drum.
    for (const auto& c : {std::make_pair(2013, "2014"), std::make_pair(2040, "2037")}) {
        SCOPED_TRACE(c.first);
        dtsClock().year = c.first;
        View_SettingDateTime* view = open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(shown(view->picker("Year")), QLatin1String(c.second));
        closeAndWait(view, view->cancelButton());
    }
}

TEST_F(DateTimeScreen, OkStoresCityAndSummerTimeAndAppliesTheZone)
{
    View_SettingDateTime* view = open();
    ASSERT_NE(view, nullptr);
    // Tokyo is the city in memory at the start of a test. The cancel and permission tests rely on
    // it as the unchanged value.
    EXPECT_EQ(view->timeZoneName(), QStringLiteral("Tokyo"));
    // The search gives an index, and a negative one when the city is not found. The index is what
    // the popup reports, so it is checked before it is used.
    const std::int32_t kathmandu = ZORVAN::findTimeZoneCity("Kathmandu");
    ASSERT_GE(kathmandu, 0);
    Q_EMIT view->timeZonePopup()->selected(kathmandu);
    EXPECT_EQ(view->findChild<UIWidgets::PAButton*>(QStringLiteral("TimeZone"))->text(), QStringLiteral("Kathmandu"));
    // The text beside the box toggles it.
    auto* label = view->findChild<UIWidgets::PALabel*>(QStringLiteral("DSTLabel"));
    ASSERT_NE(label, nullptr);
    // Three clicks on the text: on, off and on again. The box is left checked, so OK has a changed
    // summer-time flag to store.
    click(label);
    EXPECT_EQ(view->dstCheckbox()->state(), 1);
    click(label);
    EXPECT_EQ(view->dstCheckbox()->state(), 0);
    click(label);
    ASSERT_EQ(view->dstCheckbox()->state(), 1);
    Q_EMIT view->dateFormatPopup()->selected(2);
    closeAndWait(view, view->okButton());
    EXPECT_EQ(text("/StaticSetup/DateTime:0/CityName:0"), QStringLiteral("Kathmandu"));
    EXPECT_EQ(read(QStringLiteral("/StaticSetup/DateTime:0/SummerTime:0")), 1);
    EXPECT_EQ(read(QStringLiteral("/StaticSetup/DateTime:0/DateFormat:0")), 2);
    // Comparing the whole list also shows that OK calls the hook exactly once and that the choices
    // made before it do not call it.
    EXPECT_EQ(dtsOffsets(), (std::vector<std::int32_t>{360}));
}

// City, date format and summer time are all changed in the open screen. They must stay there and
// neither reach memory nor the hook when it is closed with Cancel.
TEST_F(DateTimeScreen, CancelStoresNothing)
{
    View_SettingDateTime* view = open();
    ASSERT_NE(view, nullptr);
    Q_EMIT view->timeZonePopup()->selected(ZORVAN::findTimeZoneCity("Kathmandu"));
    Q_EMIT view->dateFormatPopup()->selected(1);
    click(view->findChild<UIWidgets::PALabel*>(QStringLiteral("DSTLabel")));
    closeAndWait(view, view->cancelButton());
    EXPECT_EQ(text("/StaticSetup/DateTime:0/CityName:0"), QStringLiteral("Tokyo"));
    EXPECT_EQ(read(QStringLiteral("/StaticSetup/DateTime:0/SummerTime:0")), 0);
    EXPECT_EQ(read(QStringLiteral("/StaticSetup/DateTime:0/DateFormat:0")), 0);
    EXPECT_TRUE(dtsOffsets().empty());
}

TEST_F(DateTimeScreen, AnUnknownCityKeepsItsNameAndLeavesTheZone)
{
    // A name that the city search does not know, stored before the screen opens.
    writeText(QStringLiteral("/StaticSetup/DateTime:0/CityName:0"), "Atlantis");
    View_SettingDateTime* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->timeZoneName(), QStringLiteral("Atlantis"));
    // The popup must open even though no entry matches the current name. It is hidden again before
    // OK is pressed.
    click(view->findChild<UIWidgets::PAButton*>(QStringLiteral("TimeZone")));
    EXPECT_TRUE(view->timeZonePopup()->isVisible());
    view->timeZonePopup()->hide();
    closeAndWait(view, view->okButton());
    EXPECT_EQ(text("/StaticSetup/DateTime:0/CityName:0"), QStringLiteral("Atlantis"));
    // Without a known city there is no offset to apply, so OK writes the name back unchanged and
    // leaves the time zone alone.
    EXPECT_TRUE(dtsOffsets().empty());
}

// Without the "Time" right the screen still writes the formats, the city
// and the summer-time flag and only the clock is refused; where the memory's
// user-level write check is in place (the console's), it refuses those
// writes too, so nothing is stored. Either way "Permission Denied!" shows.
TEST_F(DateTimeScreen, ALongCityNameIsCutWithTwoDots)
{
    writeText(QStringLiteral("/StaticSetup/DateTime:0/CityName:0"), "Llanfairpwllgwyngyllgogerych");
    View_SettingDateTime* view = open();
    ASSERT_NE(view, nullptr);
    const QString shownName = view->findChild<UIWidgets::PAButton*>(QStringLiteral("TimeZone"))->text();
    // Only the button's text is shortened. The full name stays in timeZoneName(), so the cut text
    // must not be used as the city.
    EXPECT_TRUE(shownName.endsWith(QStringLiteral(".."))) << shownName.toStdString();
    EXPECT_LT(shownName.size(), view->timeZoneName().size());
    EXPECT_EQ(view->timeZoneName(), QStringLiteral("Llanfairpwllgwyngyllgogerych"));
}

// Runs the same changes twice without the right to set the time, once with the memory's write
// check and once without it. The warning is expected both times, but only the second pass stores
// the settings.
TEST_F(DateTimeScreen, WithoutTheTimeRightOkSaysPermissionDenied)
{
    MMSFUNC::installUserLevelImplsForQZ();
    ASSERT_EQ(memory->set(5, "UserAccount/QZ/UserLevel/General/Time", HVariant(std::uint32_t(0)), {0, 0, 0, 0, 0}),
              0u);
    (void)ZORVAN::ZorvanUserLevel::finalize();
    ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    // Makes sure that the right is really gone before the loop. Otherwise a missing warning could
    // not be told from a failed setup.
    ASSERT_FALSE(ZORVAN::ZorvanUserLevelFacade().isFunctionPermitted(View_SettingDateTime::kTimeFunction, 0));
    // The pass with the write check comes first because it stores nothing. The second pass then
    // starts from the same values, and Tokyo is still the city in the first comparison.
    for (bool writeCheck : {true, false}) {
        SCOPED_TRACE(writeCheck ? "with the write check" : "without the write check");
        if (writeCheck) {
            ZORVAN::ZorvanUserLevel::installWriteCheck();
        }
        // The warnings are counted over the whole test, so each pass compares with the count
        // before it.
        const int deniedBefore = warnings->count("WMID_PERMISSION_DENIED");
        std::vector<std::int32_t> before;
        for (const char* a : kDtsAddresses) {
            before.push_back(read(QLatin1String(a)));
        }
        View_SettingDateTime* view = open();
        ASSERT_NE(view, nullptr);
        Q_EMIT view->timeZonePopup()->selected(ZORVAN::findTimeZoneCity("Kathmandu"));
        Q_EMIT view->dateFormatPopup()->selected(2);
        Q_EMIT view->timeFormatPopup()->selected(1);
        click(view->findChild<UIWidgets::PALabel*>(QStringLiteral("DSTLabel")));
        closeAndWait(view, view->okButton());
        // Taken out once the screen has closed and its writes are done, so that the next pass runs
        // without it. Removing it when it was not installed does no harm here.
        ZORVAN::ZorvanUserLevel::removeWriteCheck();
        // In the order of kDtsAddresses: date format 2, 12-hour time and summer time on, as chosen
        // above.
        const std::vector<std::int32_t> stored = {2, 1, 1};
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(read(QLatin1String(kDtsAddresses[i])), writeCheck ? before[i] : stored[i]) << kDtsAddresses[i];
        }
        EXPECT_EQ(text("/StaticSetup/DateTime:0/CityName:0"),
                  writeCheck ? QStringLiteral("Tokyo") : QStringLiteral("Kathmandu"));
        EXPECT_GT(warnings->count("WMID_PERMISSION_DENIED"), deniedBefore);
        EXPECT_EQ(warnings->texts["WMID_PERMISSION_DENIED"], "Permission Denied!");
    }
}

}  // namespace
