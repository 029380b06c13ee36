// The user-defined control screens' tables built by the widget factory
// over QZ6 memory: one widget per tag of the overview, the irregular key
// grid, the page tabs writing their page, and the assignment pop-ups.

#include "setting_looks_test_support.h"

#include "Setting/UserDefinedLooks.h"

#include "gui_PALabel.h"

#include <map>

namespace {

using SettingLooksTest::LookView;
using SettingLooksTest::SettingLooks;
using ZORVAN::UserDefinedLooks;

// Two counts together prove the match between tags and widgets: each tag from 1 to kLastCellTag
// occurs once, and the total is kLastCellTag too, which leaves no room for a widget with a tag
// outside that range.
TEST_F(SettingLooks, EveryOverviewTagNamesOneWidget)
{
    LookView* view = build("View_SettingUserDefined", UserDefinedLooks::overviewTable());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->skipped, 0);
    EXPECT_TRUE(SettingLooksTest::unresolvedAddresses(*view).isEmpty())
        << SettingLooksTest::unresolvedAddresses(*view).join(QLatin1Char(' ')).toStdString();
    std::map<std::uint32_t, int> tags;
    for (const UIWidgets::PAWidget* w : view->findChildren<UIWidgets::PAWidget*>()) {
        // Looking up a tag that was never counted gives 0, so a missing widget fails below with
        // its tag in the message.
        ++tags[w->tag()];
    }
    for (int tag = 1; tag <= UserDefinedLooks::kLastCellTag; ++tag) {
        EXPECT_EQ(tags[static_cast<std::uint32_t>(tag)], 1) << tag;
    }
    EXPECT_EQ(view->findChildren<UIWidgets::PAWidget*>().size(), UserDefinedLooks::kLastCellTag);
    // The key grid is not quite regular.
    struct Place {
        std::uint32_t tag;
        QRect rect;
    };
    // Tags 27 and 28 are the function lines of two neighbouring keys and lie one pixel apart in
    // height, y 62 and 63. Positions worked out from a regular grid would fail here.
    for (const Place& p : {Place{28, QRect(527, 63, 228, 28)}, Place{40, QRect(527, 119, 228, 20)},
                           Place{25, QRect(527, 189, 228, 106)}, Place{27, QRect(287, 62, 228, 28)},
                           Place{73, QRect(483, 200, 26, 29)}, Place{44, QRect(78, 22, 76, 110)}}) {
        SCOPED_TRACE(p.tag);
        UIWidgets::PAWidget* w = SettingLooksTest::widgetTagged(*view, p.tag);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), p.rect);
    }
    // Key A's and the knobs' first three jump buttons push; the rest toggle.
    for (std::uint32_t tag = 8; tag <= 13; ++tag) {
        auto* jump = qobject_cast<UIWidgets::PAButton*>(SettingLooksTest::widgetTagged(*view, tag));
        ASSERT_NE(jump, nullptr) << tag;
        EXPECT_EQ(jump->buttonType(), tag == 8 ? 2u : 0u) << tag;
        EXPECT_EQ(jump->stateCount(), 1);
    }
}

// The view is a plain LookView built from the table, without the screen's own class, so the page
// can only be written by what the table gives the tab buttons.
TEST_F(SettingLooks, UserDefinedPageTabsWriteTheirPage)
{
    LookView* view = build("View_SettingUserDefined", UserDefinedLooks::overviewTable());
    ASSERT_NE(view, nullptr);
    show();
    const QString page = QStringLiteral("/ConsoleStatus/GUI:0/View_SettingUserDefined:0/Tab:0/Page:0");
    struct Case {
        std::uint32_t tag;
        std::int32_t page;
    };
    // Each tab stores its tag minus 5. The first click's starting page is not set here, but the
    // second and third each move to another page than the one before, 1 to 2 and 2 to 0.
    for (const Case& c : {Case{6, 1}, Case{7, 2}, Case{5, 0}}) {
        SCOPED_TRACE(c.tag);
        auto* tab = qobject_cast<UIWidgets::PAButton*>(SettingLooksTest::widgetTagged(*view, c.tag));
        ASSERT_NE(tab, nullptr);
        click(tab);
        deliver();
        EXPECT_EQ(read(page), c.page);
        // Checked after the delivery, so the tab must still be on once the written page has come
        // back to the widgets.
        EXPECT_TRUE(tab->isOn());
    }
}

TEST_F(SettingLooks, AssignmentPopupsShowLetterAndColumnTitles)
{
    struct Case {
        const char* view;
        const ZORVAN::ZorvanWidgetDescriptor* table;
        QRect letter;
        bool letterClickable;
    };
    // The letter ignores touches in the key pop-up but takes them in the knob and foot switch
    // pop-ups.
    const Case cases[] = {
        {"View_SettingUserDefinedKey", UserDefinedLooks::keyPopupTable(), QRect(363, 17, 73, 43), false},
        {"View_SettingUserDefinedKnob", UserDefinedLooks::knobPopupTable(), QRect(364, 12, 72, 67), true},
        {"View_SettingUserDefinedFootSwitch", UserDefinedLooks::footSwitchPopupTable(), QRect(364, 17, 72, 67),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        LookView* view = build(c.view, c.table);
        ASSERT_NE(view, nullptr);
        // The widgets are taken by their position in the table, the letter first and then the
        // three titles. The titles all carry tag 2, so a search by tag could not tell them apart.
        const QList<UIWidgets::PAWidget*> built = view->widgets();
        // Has to stop the test on a wrong count, because the fixed positions 0 to 3 are read
        // without further checks.
        ASSERT_EQ(built.size(), 4);
        EXPECT_EQ(built.at(0)->geometry(), c.letter);
        EXPECT_EQ(built.at(0)->clickable(), c.letterClickable);
        auto* letter = qobject_cast<UIWidgets::PALabel*>(built.at(0));
        ASSERT_NE(letter, nullptr);
        EXPECT_EQ(letter->text(), QStringLiteral("A"));
        const char* titles[] = {"TitleFunc", "TitleParam1", "TitleParam2"};
        // The leading line break belongs to the text: it leaves the label's first line empty and
        // puts the title on the second.
        const char* texts[] = {"\nFunction", "\nParameter 1", "\nParameter 2"};
        for (int t = 0; t < 3; ++t) {
            auto* title = qobject_cast<UIWidgets::PALabel*>(built.at(1 + t));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->objectName(), QLatin1String(titles[t]));
            EXPECT_EQ(title->tag(), 2u);
            EXPECT_EQ(title->text(), QLatin1String(texts[t]));
        }
    }
}

}  // namespace
