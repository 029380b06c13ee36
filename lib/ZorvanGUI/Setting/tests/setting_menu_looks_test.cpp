// The setup menu's and the per-user menu's tables built by the widget
// factory over QZ6 memory: every tile where the menu expects it, the +48V
// switch following the phantom master in memory, the tiles the editor
// disables, and the tile record of each button.

#include "setting_looks_test_support.h"

#include "Setting/SettingMenuLooks.h"

#include <cstring>
#include <set>

namespace {

using SettingLooksTest::LookView;
using SettingLooksTest::SettingLooks;
using ZORVAN::SettingMenuLooks;

// What one tile must look like; the position in an array of these is also the expected build
// order.
struct SmlTileCase {
    const char* name;
    int tag;
    QRect rect;
    const char* text;
};

// Listed in build order, which is not tag order: the first entry has tag 16, yet the tags 1 to 16
// each occur once. The tiles of a block touch without gaps, so a changed width must be carried on
// to its neighbour: Slot, Recall Safe and Mute Group start at 414, 527 and 640 and end at 754, the
// right edge of OMNI OUT above them (584 + 170).
const SmlTileCase kSmlMenuTiles[] = {
    {"About", 16, QRect(591, 355, 80, 70), "About"},
    {"Network", 12, QRect(218, 355, 80, 70), "Network"},
    {"Log", 14, QRect(415, 355, 80, 70), "Log"},
    {"Time", 13, QRect(306, 355, 80, 70), "Time"},
    {"+48VMaster", 10, QRect(325, 291, 150, 42), "+48V Master"},
    {"SaveLoad", 1, QRect(45, 93, 170, 88), "Save/Load"},
    {"Preference", 2, QRect(215, 93, 170, 88), "Preference"},
    {"UserDefined", 3, QRect(45, 183, 170, 88), "User Defined Controls"},
    {"CustomFaderBank", 4, QRect(215, 183, 170, 88), "Custom Fader Bank"},
    {"Bus", 5, QRect(414, 93, 170, 88), "Bus Setup"},
    {"OMNI OUT", 6, QRect(584, 93, 170, 88), "OMNI OUT"},
    {"Slot", 7, QRect(414, 183, 113, 88), "Slot Setup"},
    {"Recall Safe", 8, QRect(527, 183, 113, 88), "Recall Safe"},
    {"Help", 15, QRect(503, 355, 80, 70), "Help"},
    {"Brightness", 11, QRect(130, 355, 80, 70), "Brightness"},
    {"Mute Group", 9, QRect(640, 183, 114, 88), "Mute Group"},
};

// The tags are numbered separately from those of the setup menu: Preference is 1 here and 2 there,
// so a tag means something only together with its own table. Longer labels carry their line break
// in the text.
const SmlTileCase kSmlUserTiles[] = {
    {"Preference", 1, QRect(230, 192, 140, 90), "Preference"},
    {"UserDefined", 2, QRect(60, 98, 140, 90), "User Defined\nControls"},
    {"SaveLoad", 3, QRect(600, 144, 140, 90), "Save/Load"},
    {"Brightness", 5, QRect(60, 192, 140, 90), "Brightness"},
    {"CustomFaderBank", 6, QRect(230, 98, 140, 90), "Custom Fader\nBank"},
    {"Lock", 7, QRect(297, 352, 90, 75), "Lock"},
    {"Help", 8, QRect(412, 352, 90, 75), "Help"},
    {"UserAccount", 4, QRect(430, 144, 140, 90), "User Account"},
    {"SwitchUser", 9, QRect(658, 352, 100, 75), "Switch User"},
};

// Every tile but the +48V switch: one face, state 0, white on light grey,
// cyan while pressed, a push button that takes no focus.
void smlExpectTileLook(const UIWidgets::PAButton* b)
{
    // A failed ASSERT leaves only this helper; the calling loop goes on to the next tile.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->buttonType(), 2u);
    ASSERT_EQ(b->stateCount(), 1);
    const UIWidgets::StateFace* face = b->stateFaceAt(0);
    EXPECT_TRUE(face->value.isEqual(HVariant(std::int32_t(0))));
    EXPECT_EQ(face->face.backgroundType, 1);
    EXPECT_STREQ(face->face.background, "lightgray");
    EXPECT_STREQ(face->face.backgroundHandled, "cyan");
    EXPECT_EQ(face->face.textColor, QColor("white"));
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(b->clickable());
    // A plain tile is tied to no parameter: it has either no slot at all or a first slot without
    // data. The count is asked first so that slot 0 is not read when there is none.
    EXPECT_EQ(b->slotCount() > 0 ? b->modelData(0) : nullptr, nullptr);
}

TEST_F(SettingLooks, SetupMenuBuildsSixteenTilesInTableOrder)
{
    LookView* view = build("View_SettingMenu", SettingMenuLooks::menuTable());
    ASSERT_NE(view, nullptr);
    // A skipped record would shift the tiles behind it, and the comparison by index below would
    // then report the wrong ones.
    EXPECT_EQ(view->skipped, 0);
    const QList<UIWidgets::PAWidget*> built = view->widgets();
    // Has to stop the test on a mismatch, because the loop runs over the built widgets and uses
    // the same index in the 16 entries of kSmlMenuTiles.
    ASSERT_EQ(built.size(), 16);
    for (int i = 0; i < built.size(); ++i) {
        const SmlTileCase& c = kSmlMenuTiles[i];
        SCOPED_TRACE(c.name);
        auto* b = qobject_cast<UIWidgets::PAButton*>(built.at(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), QLatin1String(c.name));
        EXPECT_EQ(static_cast<int>(b->tag()), c.tag);
        EXPECT_EQ(b->geometry(), c.rect);
        EXPECT_EQ(b->text(), QString::fromUtf8(c.text));
        EXPECT_LT(c.tag, 17);
        // Tag 10 is the +48V switch, which has two faces and a bound parameter; the next test
        // covers it.
        if (c.tag != 10) {
            smlExpectTileLook(b);
        }
    }
}

TEST_F(SettingLooks, PhantomMasterSwitchIsRedExactlyWhenTheMasterIsOn)
{
    LookView* view = build("View_SettingMenu", SettingMenuLooks::menuTable());
    ASSERT_NE(view, nullptr);
    UIWidgets::PAButton* b = view->button("+48VMaster");
    ASSERT_NE(b, nullptr);
    // Type 0, where the other tiles have type 2: the switch shows a value from memory instead of
    // only being pushed.
    EXPECT_EQ(b->buttonType(), 0u);
    EXPECT_EQ(bound(b), QStringLiteral("/Setup/PhantomMaster:0/On:0"));
    ASSERT_EQ(b->stateCount(), 2);
    struct Case {
        std::int32_t value;
        const char* picture;
    };
    // On, off and on again, so that the face is seen changing in both directions whatever value
    // the memory started with.
    for (const Case& c : {Case{1, ":/Common/Button/bt_red"}, Case{0, ":/Common/Button/bt_off"},
                          Case{1, ":/Common/Button/bt_red"}}) {
        SCOPED_TRACE(c.value);
        writeInt(QStringLiteral("/Setup/PhantomMaster:0/On:0"), c.value);
        // Makes sure that the write arrived before the face is judged; otherwise a lost write
        // would look like a wrong picture.
        ASSERT_EQ(read(QStringLiteral("/Setup/PhantomMaster:0/On:0")), c.value);
        // state() is the index of the face that matches the value in memory, so the picture is
        // looked up through it and not by a fixed position.
        const UIWidgets::StateFace* face = b->stateFaceAt(b->state());
        ASSERT_NE(face, nullptr);
        EXPECT_STREQ(face->face.background, c.picture);
        EXPECT_EQ(b->isOn(), c.value == 1);
    }
}

TEST_F(SettingLooks, EditorDisablesEightTilesAndLeavesTheWorkingOnes)
{
    LookView* view = build("View_SettingMenu", SettingMenuLooks::menuTable());
    ASSERT_NE(view, nullptr);
    // The answer is the number of buttons found and disabled, which is why the bare widget at the
    // end gives 0.
    EXPECT_EQ(SettingMenuLooks::disableEditorEntries(*view), 8);
    const std::set<std::string> off = {"Brightness", "Preference", "SaveLoad", "Help",
                                       "Network",    "Time",       "About",    "Slot"};
    // Goes through all the tiles and not just the disabled names, so a tile disabled by mistake
    // fails as well.
    for (const SmlTileCase& c : kSmlMenuTiles) {
        SCOPED_TRACE(c.name);
        UIWidgets::PAButton* b = view->button(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->isEnabled(), off.count(c.name) == 0);
    }
    // A view without those children disables nothing.
    QWidget bare;
    EXPECT_EQ(SettingMenuLooks::disableEditorEntries(bare), 0);
}

TEST_F(SettingLooks, EveryMenuButtonHasItsTileRecord)
{
    const ZORVAN::ZorvanWidgetDescriptor* table = SettingMenuLooks::menuTable();
    // The loop indexes the table up to kTileCount, so the two lengths must agree before it starts.
    ASSERT_EQ(SettingLooksTest::recordCount(table), SettingMenuLooks::kTileCount);
    std::set<std::string> opened;
    for (int i = 0; i < SettingMenuLooks::kTileCount; ++i) {
        SCOPED_TRACE(table[i].objectName);
        const ZORVAN::SettingMenuTile* tile = SettingMenuLooks::tileNamed(table[i].objectName);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->tag, table[i].tag);
        // Must hold before the next line, which builds a std::string from the pointer.
        ASSERT_NE(tile->opens, nullptr);
        // insert() answers false for a name already in the set, so this fails when two tiles open
        // the same view.
        EXPECT_TRUE(opened.insert(tile->opens).second) << tile->opens;
        // Only the switch goes without an icon.
        EXPECT_EQ(tile->icon == nullptr, table[i].tag == 10);
        if (tile->icon != nullptr) {
            // 21 is the length of the prefix, so only the start is compared and the rest of the
            // icon's name is free.
            EXPECT_EQ(std::strncmp(tile->icon, ":/Setting/Setup/icon_", 21), 0);
        }
    }
    // An unknown name and a null name both answer null, so callers may pass a name without
    // checking it first.
    EXPECT_EQ(SettingMenuLooks::tileNamed("Nothing"), nullptr);
    EXPECT_EQ(SettingMenuLooks::tileNamed(nullptr), nullptr);
    EXPECT_STREQ(SettingMenuLooks::tileNamed("Time")->opens, "View_SettingDateTime");
    EXPECT_STREQ(SettingMenuLooks::tileNamed("CustomFaderBank")->opens, "View_SettingFaderBank");
}

TEST_F(SettingLooks, UserMenuBuildsNineTiles)
{
    LookView* view = build("View_UserSettingMenu", SettingMenuLooks::userMenuTable());
    ASSERT_NE(view, nullptr);
    const QList<UIWidgets::PAWidget*> built = view->widgets();
    // As for the setup menu, the size guards the index into the expected tiles, here nine of them.
    ASSERT_EQ(built.size(), 9);
    for (int i = 0; i < built.size(); ++i) {
        const SmlTileCase& c = kSmlUserTiles[i];
        SCOPED_TRACE(c.name);
        auto* b = qobject_cast<UIWidgets::PAButton*>(built.at(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), QLatin1String(c.name));
        EXPECT_EQ(static_cast<int>(b->tag()), c.tag);
        EXPECT_EQ(b->geometry(), c.rect);
        EXPECT_EQ(b->text(), QString::fromUtf8(c.text));
        // Called without an exception for any tag, because this menu has no switch among its
        // tiles.
        smlExpectTileLook(b);
    }
}

}  // namespace
