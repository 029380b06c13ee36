// The preference, time and log-row tables built by the widget factory over
// QZ6 memory: every page binding parameters the memory has, Stand and Sit
// following the eyesight level, the ON switches' pressed pictures, the
// switches the cue link's and the fader-bank memorize names find, and the
// pull-down items.

#include "setting_looks_test_support.h"

#include "Setting/PreferenceTimeLogRowLooks.h"

#include <set>

namespace {

using SettingLooksTest::LookView;
using SettingLooksTest::SettingLooks;
using SettingLooksTest::SettingLooksQZ2;
using ZORVAN::PreferenceTimeLogRowLooks;

// The three arrays run in parallel and are indexed by page number, so a new preference page needs
// an entry in each of them, at the same position.
TEST_F(SettingLooks, PreferencePagesBindParametersTheMemoryHas)
{
    const char* titles[] = {"Auto CH Select", "Confirmation", "Help", "Key Function", "Others"};
    const char* views[] = {"Preference0", "Preference1", "Preference2", "Preference3", "Preference4"};
    const int counts[] = {11, 6, 4, 7, 12};
    for (int p = 0; p < PreferenceTimeLogRowLooks::kPreferencePageCount; ++p) {
        SCOPED_TRACE(titles[p]);
        const ZORVAN::PreferencePage* page = PreferenceTimeLogRowLooks::preferencePage(p);
        // Stops the test before the title and table are read through a null page.
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(page->title, titles[p]);
        LookView* view = build(views[p], page->table);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->skipped, 0);
        EXPECT_EQ(view->widgets().size(), counts[p]);
        // The addresses that resolve to nothing are streamed into the failure message, so a broken
        // binding is named and not just counted.
        EXPECT_TRUE(SettingLooksTest::unresolvedAddresses(*view).isEmpty())
            << SettingLooksTest::unresolvedAddresses(*view).join(QLatin1Char(' ')).toStdString();
        // Every ON switch shows the on face's pressed picture while pressed,
        // also from its off face.
        for (UIWidgets::PAButton* b : view->findChildren<UIWidgets::PAButton*>()) {
            if (b->text() == QLatin1String("ON")) {
                // Two faces must exist before faces 0 and 1 are read below. Both are expected to
                // name the same pressed picture, so pressing looks the same whichever state the
                // switch starts from.
                ASSERT_EQ(b->stateCount(), 2);
                EXPECT_STREQ(b->stateFaceAt(0)->face.backgroundHandled, ":/Common/Button/bt_on_handled");
                EXPECT_STREQ(b->stateFaceAt(1)->face.backgroundHandled, ":/Common/Button/bt_on_handled");
            }
        }
    }
    // Valid pages are 0 to 4, so 5 and -1 are the first numbers outside at each end. Both give
    // null instead of reading past the page list, and callers have to check for it.
    EXPECT_EQ(PreferenceTimeLogRowLooks::preferencePage(5), nullptr);
    EXPECT_EQ(PreferenceTimeLogRowLooks::preferencePage(-1), nullptr);
}

// Looks up two switches by their exact object names and compares the memory address each is bound
// to, so a name that finds a switch wired to another parameter fails here.
TEST_F(SettingLooks, DoubledSwitchNameFindsTheCueLink)
{
    LookView* view = build("Preference0", PreferenceTimeLogRowLooks::preferencePage(0)->table);
    ASSERT_NE(view, nullptr);
    UIWidgets::PAButton* b = view->button("BtnAutoChSelectCueSelLink");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bound(b), QStringLiteral("/ConsoleSetup/Preference:0/AutoSelect:0/Cue:0"));
    UIWidgets::PAButton* memorize = view->button("BtnAutoChSelectMemSelPosForFaderbank");
    ASSERT_NE(memorize, nullptr);
    EXPECT_EQ(bound(memorize), QStringLiteral("/ConsoleSetup/Preference:0/FaderBank:0/MemorizeSel:0"));
}

// Covers both directions of the binding: a level written to memory lights the matching button, and
// a click on a button writes its own level back.
TEST_F(SettingLooks, StandAndSitFollowTheEyesightLevel)
{
    LookView* view = build("Preference4", PreferenceTimeLogRowLooks::preferencePage(4)->table);
    ASSERT_NE(view, nullptr);
    UIWidgets::PAButton* stand = view->button("BtnStand");
    UIWidgets::PAButton* sit = view->button("BtnSit");
    ASSERT_NE(stand, nullptr);
    ASSERT_NE(sit, nullptr);
    const QString level = QStringLiteral("/StaticSetup/Preference:0/TouchPanel:0/EyesightLevel:0");
    struct Case {
        std::int32_t level;
        bool stand;
        bool sit;
    };
    // The level 2 case shows that Sit is not simply the opposite of Stand: with a level that
    // belongs to neither button, both are off.
    for (const Case& c : {Case{1, true, false}, Case{0, false, true}, Case{2, false, false}}) {
        SCOPED_TRACE(c.level);
        writeInt(level, c.level);
        EXPECT_EQ(stand->isOn(), c.stand);
        EXPECT_EQ(sit->isOn(), c.sit);
    }
    // Stand's off face is in font 11, Sit's in font 13.
    EXPECT_EQ(stand->stateFaceAt(0)->face.fontId, 11);
    EXPECT_EQ(sit->stateFaceAt(0)->face.fontId, 13);
    show();
    // The loop above left the level at 2, so both clicks change the stored value: 2 to 1 by Stand,
    // then 1 to 0 by Sit.
    click(stand);
    EXPECT_EQ(read(level), 1);
    click(sit);
    EXPECT_EQ(read(level), 0);
}

TEST_F(SettingLooks, PullDownItemsInMenuOrder)
{
    struct Case {
        const char* name;
        // Each getter returns the first item of its table and reports the table's length through
        // the reference, so the pointer may only be indexed below that count.
        const ZORVAN::SettingMenuItem* (*items)(int&);
        int count;
        std::int32_t firstValue;
        const char* firstText;
        const char* lastText;
    };
    const Case cases[] = {
        {"delay scale", &PreferenceTimeLogRowLooks::delayScaleItems, 4, 3, "frame", "ms"},
        {"frame rate", &PreferenceTimeLogRowLooks::frameRateItems, 6, 0, "30", "24"},
        {"USB output", &PreferenceTimeLogRowLooks::usbOutputItems, 8, 0, "Ch 1/2 Direct", "MTRX 4 Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int count = 0;
        const ZORVAN::SettingMenuItem* items = c.items(count);
        // An assertion, because the checks below index the first and last item and a wrong count
        // would take them outside the table.
        ASSERT_EQ(count, c.count);
        EXPECT_EQ(items[0].value, c.firstValue);
        EXPECT_STREQ(items[0].text, c.firstText);
        EXPECT_STREQ(items[count - 1].text, c.lastText);
        // The set drops duplicates. If its size equals the count, its smallest value is 0 and its
        // largest is count - 1, the values are exactly 0 to count - 1 in whatever order the menu
        // lists them. The delay scale has four items and starts with value 3, so the other three
        // must hold 0, 1 and 2.
        std::set<std::int32_t> values;
        for (int i = 0; i < count; ++i) {
            values.insert(items[i].value);
        }
        EXPECT_EQ(static_cast<int>(values.size()), count);
        EXPECT_EQ(*values.begin(), 0);
        EXPECT_EQ(*values.rbegin(), count - 1);
    }
}

// Every item of the three pull-downs of the "Others" page, written through
// the pull-down's own binding as its menu writes it, is stored as it stands:
// the memory takes the whole range the menu offers.
template <class Looks>
class PullDownItems : public Looks {
protected:
    // The shared body for both models. For each pull-down it takes the address the button is bound
    // to, writes the items through the button, and compares memory and button with the item after
    // each delivery.
    void expectEveryItemStored()
    {
        // The explicit this is needed because the base class depends on the template parameter,
        // and the compiler does not look up plain names in such a base.
        LookView* view = this->build("Preference4", PreferenceTimeLogRowLooks::preferencePage(4)->table);
        ASSERT_NE(view, nullptr);
        struct Case {
            const char* button;
            const ZORVAN::SettingMenuItem* (*items)(int&);
        };
        const Case cases[] = {
            {"PopupmenuDelayScale", &PreferenceTimeLogRowLooks::delayScaleItems},
            {"PopupmenuDelayFrame", &PreferenceTimeLogRowLooks::frameRateItems},
            {"PopupmenuUSBOutput", &PreferenceTimeLogRowLooks::usbOutputItems},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            UIWidgets::PAButton* button = view->button(c.button);
            ASSERT_NE(button, nullptr);
            // Makes sure the button has a binding in slot 0 before its address is taken and
            // written through.
            ASSERT_NE(button->modelData(0), nullptr);
            // The address comes from the button itself, so the value is read back from the very
            // parameter the button writes.
            const QString address = Looks::bound(button);
            int count = 0;
            const ZORVAN::SettingMenuItem* items = c.items(count);
            // Last item first, so that every write changes the stored value.
            for (int i = count - 1; i >= 0; --i) {
                SCOPED_TRACE(items[i].text);
                // A parameter with a narrower range would show up here. The USB output menu runs
                // from 0 to 7, so its first write is 7, and a memory that stopped at a lower value
                // would read back something else.
                EXPECT_FALSE(hlib_failed(button->setValue(HVariant(items[i].value), 0)));
                this->deliver();
                EXPECT_EQ(this->read(address), items[i].value);
                EXPECT_EQ(button->intValue(0), items[i].value);
            }
        }
    }
};

using PullDownItemsQZ6 = PullDownItems<SettingLooks>;
using PullDownItemsQZ2 = PullDownItems<SettingLooksQZ2>;

// The fixture goes in under its alias because TEST_F pastes the name into a class name, which a
// template with angle brackets cannot form.
TEST_F(PullDownItemsQZ6, EveryItemOfTheOthersPageIsStored) { expectEveryItemStored(); }
TEST_F(PullDownItemsQZ2, EveryItemOfTheOthersPageIsStored) { expectEveryItemStored(); }

TEST_F(SettingLooks, TimeScreenAndLogRowTables)
{
    LookView* time = build("View_SettingTime", PreferenceTimeLogRowLooks::timeScreenTable());
    ASSERT_NE(time, nullptr);
    UIWidgets::PAButton* setting = time->button("Setting");
    ASSERT_NE(setting, nullptr);
    // The button's centre is 350 + 50 = 400 and the clock's below is 270 + 130 = 400, so the two
    // share one vertical axis. Moving one of them alone breaks that.
    EXPECT_EQ(setting->geometry(), QRect(350, 360, 100, 42));
    EXPECT_EQ(setting->buttonType(), 2u);
    QWidget* clock = time->findChild<QWidget*>(QStringLiteral("Clock"));
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->geometry(), QRect(270, 70, 260, 260));
    LookView* row = build("Widget_LogListCell", PreferenceTimeLogRowLooks::logRowTable());
    ASSERT_NE(row, nullptr);
    // The row's two texts are found by tag, 100 for the comment and 101 for the stamp, so these
    // tags have to stay distinct within the row.
    UIWidgets::PAWidget* comment = row->findChildByTag(100, 0xFFFFFFFFu);
    UIWidgets::PAWidget* stamp = row->findChildByTag(101, 0xFFFFFFFFu);
    ASSERT_NE(comment, nullptr);
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(comment->objectName(), QStringLiteral("Comment"));
    EXPECT_EQ(comment->geometry(), QRect(190, 1, 528, 24));
    // The stamp covers x 1 to 190 and the comment starts at 190, so they share one pixel column.
    // The comment ends at 190 + 528 = 718.
    EXPECT_EQ(stamp->geometry(), QRect(1, 1, 190, 24));
    EXPECT_EQ(PreferenceTimeLogRowLooks::preferencePageRect(), QRect(380, 74, 396, 322));
    LookView* screen = build("View_SettingPreference", PreferenceTimeLogRowLooks::preferenceScreenTable());
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("BasePreferenceMenuList")), nullptr);
}

}  // namespace
