// The mute-group assign, OMNI OUT and network tables built by the widget
// factory over QZ6 memory: the master switch following the selected
// group's master in memory, the OMNI OUT source grid, and the two network
// mode buttons sharing one address.

#include "setting_looks_test_support.h"

#include "Setting/MuteGroupOmniOutNetworkLooks.h"

namespace {

using SettingLooksTest::LookView;
using SettingLooksTest::SettingLooks;
using ZORVAN::MuteGroupOmniOutNetworkLooks;
using ZORVAN::ZorvanChInfo;

// The build call passes the pair #SEL_GRP and 2, and the table's address for the master switch
// comes out as MuteMaster:2. The rest of the test relies on that binding, so it is checked before
// any value is written.
TEST_F(SettingLooks, MuteGroupMasterSwitchFollowsTheSelectedGroup)
{
    LookView* view = build("View_SettingMuteGroupAssign", MuteGroupOmniOutNetworkLooks::muteGroupAssignTable(),
                           {{QStringLiteral("#SEL_GRP"), QStringLiteral("2")}});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->skipped, 0);
    EXPECT_EQ(view->widgets().size(), 7);
    UIWidgets::PAButton* master = view->button("MuteGroupMasterButton");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->geometry(), QRect(300, 109, 210, 42));
    EXPECT_EQ(master->text(), QStringLiteral("Mute Group Master"));
    EXPECT_EQ(bound(master), QStringLiteral("/Setup/MuteMaster:2/On:0"));
    // On comes before off, so the off face is reached by a real change and not just by the state
    // the switch was built with.
    for (std::int32_t value : {1, 0}) {
        SCOPED_TRACE(value);
        // Group 1 is written second and with the opposite value. In the first round group 2 gets 1
        // and group 1 then gets 0; a switch that listened to group 1 as well would end on bt_off
        // instead of bt_red.
        writeInt(QStringLiteral("/Setup/MuteMaster:2/On:0"), value);
        // Another group's master leaves the switch alone.
        writeInt(QStringLiteral("/Setup/MuteMaster:1/On:0"), 1 - value);
        EXPECT_STREQ(master->stateFaceAt(master->state())->face.background,
                     value == 1 ? ":/Common/Button/bt_red" : ":/Common/Button/bt_off");
    }
    for (const char* name : {"ChDec", "ChInc"}) {
        UIWidgets::PAButton* b = view->button(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->buttonType(), 2u);
        EXPECT_TRUE(b->text().isEmpty());
    }
    // The cast gives null both when no child has the tag and when the child is not a PAButton, so
    // one assertion covers both.
    auto* pencil = qobject_cast<UIWidgets::PAButton*>(view->findChildByTag(1, 0xFFFFFFFFu));
    ASSERT_NE(pencil, nullptr);
    EXPECT_STREQ(pencil->stateFaceAt(0)->face.background, ":/ChView/ChView_pencil_off");
    EXPECT_NE(view->findChildByTag(6, 0xFFFFFFFFu), nullptr);
}

TEST_F(SettingLooks, OmniOutGridMakesThirtySourcesWithTheEmptySourceLast)
{
    const ZorvanChInfo* grid = MuteGroupOmniOutNetworkLooks::omniOutSources();
    const int entries = MuteGroupOmniOutNetworkLooks::kOmniOutRows * MuteGroupOmniOutNetworkLooks::kOmniOutColumns;
    // The grid is a flat array read as row * 8 + column. The fixed positions checked below hold
    // only for four rows of eight, so another size stops the test here.
    ASSERT_EQ(entries, 32);
    std::vector<ZorvanChInfo> valid;
    std::vector<int> invalid;
    for (int i = 0; i < entries; ++i) {
        // Valid entries are copied in grid order, which is what lets valid.back() stand for the
        // last usable source further down.
        if (grid[i].isValid()) {
            valid.push_back(grid[i]);
        } else {
            invalid.push_back(i);
        }
    }
    EXPECT_EQ(valid.size(), 30u);
    // The eighth entry of row 3 and the seventh of row 4.
    EXPECT_EQ(invalid, (std::vector<int>{2 * 8 + 7, 3 * 8 + 6}));
    // The gaps are entries 23 and 30, so the last valid one is entry 31. It is the empty source:
    // kNone still counts as valid and is not the same as a gap in the grid.
    EXPECT_EQ(valid.back().getKind(), ZorvanChInfo::kNone);
    struct Kinds {
        std::int32_t kind;
        int count;
    };
    // These counts add up to 8 + 12 + 2 + 1 + 4 + 2 = 29. With the single kNone entry that makes
    // the 30 valid ones, so a source added to the grid needs a change both here and in the total.
    for (const Kinds& k : {Kinds{ZorvanChInfo::kMix, 8}, Kinds{ZorvanChInfo::kStMix, 12},
                           Kinds{ZorvanChInfo::kStereo, 2}, Kinds{ZorvanChInfo::kMono, 1},
                           Kinds{ZorvanChInfo::kMatrix, 4}, Kinds{ZorvanChInfo::kMonitor, 2}}) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(std::count_if(valid.begin(), valid.end(), [&](const ZorvanChInfo& c) { return c.getKind() == k.kind; }),
                  k.count);
    }
    LookView* view = build("View_SettingOmniOut", MuteGroupOmniOutNetworkLooks::omniOutTable());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->widgets().size(), 2);
    EXPECT_EQ(view->widgets().at(0)->size(), QSize(645, 221));
    EXPECT_EQ(view->widgets().at(1)->size(), QSize(1512, 120));
    EXPECT_TRUE(view->widgets().at(1)->isOpaque());
}

TEST_F(SettingLooks, NetworkModeLightsOneOfItsTwoButtons)
{
    LookView* view = build("View_SettingNetwork", MuteGroupOmniOutNetworkLooks::networkTable());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->skipped, 0);
    EXPECT_EQ(view->widgets().size(), 13);
    show();
    auto* staticIp = qobject_cast<UIWidgets::PAButton*>(view->findChildByTag(32768, 0xFFFFFFFFu));
    auto* dhcp = qobject_cast<UIWidgets::PAButton*>(view->findChildByTag(32769, 0xFFFFFFFFu));
    ASSERT_NE(staticIp, nullptr);
    ASSERT_NE(dhcp, nullptr);
    const QString mode = QStringLiteral("/ConsoleStatus/GUI:0/View_SettingNetwork:0/Mode:0");
    EXPECT_EQ(bound(staticIp), mode);
    EXPECT_EQ(bound(dhcp), mode);
    struct Case {
        std::int32_t mode;
        const char* staticText;
        const char* dhcpText;
    };
    // Mode 1 lights the fixed-address button and mode 0 the DHCP button; the lit one has the dark
    // text. The text colour is taken from the face of the current state, so the state and its look
    // are tested together.
    for (const Case& c : {Case{1, "#181818", "#dadada"}, Case{0, "#dadada", "#181818"}}) {
        SCOPED_TRACE(c.mode);
        writeInt(mode, c.mode);
        EXPECT_EQ(staticIp->stateFaceAt(staticIp->state())->face.textColor, QColor(c.staticText));
        EXPECT_EQ(dhcp->stateFaceAt(dhcp->state())->face.textColor, QColor(c.dhcpText));
    }
    // Each button writes the value of its lit face.
    click(staticIp);
    EXPECT_EQ(read(mode), 1);
    click(dhcp);
    EXPECT_EQ(read(mode), 0);
}

}  // namespace
