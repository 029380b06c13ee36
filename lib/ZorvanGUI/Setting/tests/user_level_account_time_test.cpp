// The user level screen's menu (copy, paste, templates) over the user
// levels in memory, the user account screen's list selection and the views
// its edit controls open, the account button and list row, and the time
// screen's clock.
#include "Setting/SaveLoadSlotLooks.h"
#include "Setting/UserAccountLevelLooks.h"
#include "Setting/UserAccountWidgets.h"
#include "Setting/View_SettingUserAccount.h"
#include "Setting/View_SettingUserLevel.h"

#include "Main/tests/model_pages_test_support.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanCopyBuffer.h"
#include "ZorvanUserLevel.h"
#include "gui_PALabel.h"
#include "mmsf_Exclusive.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_UserLevelImplForQZ.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ZORVAN::View_SettingTime;
using ZORVAN::View_SettingUserAccount;
using ZORVAN::View_SettingUserLevel;
using ZORVAN::Widget_UserAccountButton;
using ZORVAN::Widget_UserAccountListCell;

// Row passed to memory->set and memory->get for each right. The three paths below go with it, and
// the user level picks one of the five values under a path.
constexpr std::uint32_t kSecurityRow = 5;
constexpr const char* kFileLoad = "UserAccount/QZ/UserLevel/General/FileLoad";
constexpr const char* kSlotSetup = "UserAccount/QZ/UserLevel/General/SlotSetup";
constexpr const char* kInputTarget = "UserAccount/QZ/UserLevel/InputChannel/Target";

// The user levels live, with the user data in a temporary folder.
class UserLevelScreens : public ModelPagesTest::ModelPages {
protected:
    // The order matters: the user data path must point into the temporary folder before the user
    // levels start, so that the files they write land there. finalize runs first because TearDown
    // leaves the levels initialized; its result is dropped, since on a first run there may be
    // nothing to finalize.
    void SetUp() override
    {
        ModelPages::SetUp();
        ASSERT_TRUE(userData.isValid());
        MMSFUNC::ProjectFolders::setUserDataPath(userData.path().toUtf8().constData());
        MMSFUNC::installUserLevelImplsForQZ();
        (void)ZORVAN::ZorvanUserLevel::finalize();
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
        // The copy buffer is shared by the whole process, so one that already exists is used and
        // left in place afterwards. It is cleared either way, because a level copied by an earlier
        // test would turn paste on too soon.
        if (!ZORVAN::ZorvanCopyBuffer::exists()) {
            ASSERT_EQ(ZORVAN::ZorvanCopyBuffer::create(), 0u);
            ownBuffer = true;
        }
        (void)ZORVAN::ZorvanCopyBuffer::clear();
    }
    // Destroys only a buffer that SetUp created. The path is reset last, after the base fixture
    // has taken its screens down.
    void TearDown() override
    {
        if (ownBuffer) {
            (void)ZORVAN::ZorvanCopyBuffer::destroy();
        }
        ModelPages::TearDown();
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
    }
    // The level is the third of the five indices. ASSERT_EQ returns from this helper only: a
    // refused write fails the test, but the caller runs on.
    void setRight(const char* path, std::int32_t level, std::uint32_t value)
    {
        ASSERT_EQ(memory->set(kSecurityRow, path, HVariant(value), {0, 0, static_cast<std::uint32_t>(level), 0, 0}), 0u);
    }
    // Reads back with the same index layout as setRight, so a value written for a level is found
    // under that level.
    std::uint32_t right(const char* path, std::int32_t level)
    {
        return static_cast<std::uint32_t>(memory->get(kSecurityRow, path, {0, 0, static_cast<std::uint32_t>(level), 0, 0}).toInt());
    }
    // Registers the view on first use only, then opens it without parameters and sets the account
    // by hand. The menu has to be refreshed after that, since its items do not follow a plain
    // write to accountIndex. EXPECT is used because ASSERT cannot stand in a function that returns
    // a value; the result may be null, so callers check it.
    View_SettingUserLevel* openUserLevel(std::int32_t account)
    {
        if (gui->viewHolder(QStringLiteral("View_SettingUserLevel")) == nullptr) {
            screen->add<View_SettingUserLevel>("LayerService", "View_SettingUserLevel");
        }
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingUserLevel"), QVariantMap(), false)));
        settle();
        auto* v = screen->view<View_SettingUserLevel>("View_SettingUserLevel");
        if (v != nullptr) {
            v->accountIndex = account;
            (void)v->refreshUserLevelMenu();
        }
        return v;
    }
    static bool pasteOn(View_SettingUserLevel* v)
    {
        return v->contextMenu()->item(View_SettingUserLevel::kMenuPaste)->enabled;
    }

    // A member, so the folder outlives TearDown, which first points the user data path elsewhere;
    // the folder is deleted with the fixture.
    QTemporaryDir userData;
    // True only when SetUp created the copy buffer, which makes this fixture the one to destroy
    // it.
    bool ownBuffer = false;
};

TEST_F(UserLevelScreens, PasteWaitsForACopyThenServesEveryAccountAndCopiesTheLevel)
{
    View_SettingUserLevel* v = openUserLevel(2);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->contextMenu()->count(), 5);
    EXPECT_FALSE(pasteOn(v));
    // With five items and these four enabled, the disabled paste item can only be index 1.
    for (int i : {0, 2, 3, 4}) {
        EXPECT_TRUE(v->contextMenu()->item(i)->enabled) << i;
    }
    // Paste without a copied level does nothing.
    setRight(kFileLoad, 2, 0);
    v->menuPaste();
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_PASTE") + warnings->count("WMID_OPERATION_FAILED"), 0);

    // Level 1 gets zeros and is the source of the copy. Level 3 has its file right set to 1 just
    // before the paste, so the 0 read there afterwards must come from the copied level.
    setRight(kFileLoad, 1, 0);
    setRight(kSlotSetup, 1, 0);
    v->accountIndex = 1;
    v->menuCopy();
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_COPY"), 1);
    // One copy serves all five accounts, the source included. accountIndex is written directly, so
    // each round refreshes the menu before looking at it.
    for (std::int32_t account = 0; account < 5; ++account) {
        SCOPED_TRACE(account);
        v->accountIndex = account;
        ASSERT_EQ(v->refreshUserLevelMenu(), 0u);
        EXPECT_TRUE(pasteOn(v));
    }
    v->accountIndex = 3;
    setRight(kFileLoad, 3, 1);
    v->menuPaste();
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_PASTE"), 1);
    EXPECT_EQ(right(kFileLoad, 3), 0u);
    EXPECT_EQ(right(kSlotSetup, 3), 0u);
    // An account outside 0..4 takes nothing.
    v->accountIndex = 5;
    ASSERT_EQ(v->refreshUserLevelMenu(), 0u);
    EXPECT_FALSE(pasteOn(v));
    v->menuPaste();
    // Still 1 from the paste into account 3: the call for account 5 gives neither a success
    // message nor a failure message.
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_PASTE"), 1);
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 0);
}

// The menu's templates 1, 2, 3 are the stored templates 4, 3, 2; a template
// that cannot be read leaves the level as it was.
TEST_F(UserLevelScreens, TemplatesLoadTheirStoredLevelAndAFailureChangesNothing)
{
    // Each level gets a value of its own, 0x10 to 0x14, before the file is saved, so the value
    // found after a load tells which stored level it came from.
    for (std::int32_t level = 0; level < 5; ++level) {
        setRight(kInputTarget, level, 0x10u + static_cast<std::uint32_t>(level));
    }
    MMSFUNC::ExclusiveUserLevel* levels = ZORVAN::ZorvanUserLevel::getUserLevel();
    ASSERT_NE(levels, nullptr);
    // Must come before the menu slots run, as they load from this file. It lands in the
    // UserAccount folder of the user data, where it is overwritten further down.
    ASSERT_EQ(levels->saveUserLevelFile("Template.qzu", 3, 0), 0u);
    View_SettingUserLevel* v = openUserLevel(1);
    ASSERT_NE(v, nullptr);
    // Pairs a menu slot with the stored level it should load; the slot is called through its
    // member pointer.
    struct Case {
        void (View_SettingUserLevel::*slot)();
        std::uint32_t stored;
    };
    const Case cases[] = {{&View_SettingUserLevel::menuTemp1, 4},
                          {&View_SettingUserLevel::menuTemp2, 3},
                          {&View_SettingUserLevel::menuTemp3, 2}};
    int applied = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // 0x99 is none of the stored values, so the check below cannot pass on what the previous
        // round left. For menuTemp1 the level goes from 0x99 to 0x10 + 4 = 0x14.
        setRight(kInputTarget, 1, 0x99u);
        (v->*c.slot)();
        // The macro evaluates its arguments once, so applied counts 1, 2, 3 over the rounds. It
        // stays at 3 for the check after the failed load.
        EXPECT_EQ(warnings->count("WMID_MENU_PERMISSION_APPLIED"), ++applied);
        EXPECT_EQ(right(kInputTarget, 1), 0x10u + c.stored);
    }
    QFile broken(userData.path() + QStringLiteral("/UserAccount/Template.qzu"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(broken.write("not a template"), 14);
    // Closing flushes the 14 bytes to disk; without it menuTemp2 could still find an empty file.
    broken.close();
    // A value that no template holds, so finding it again proves the failed load wrote nothing to
    // this right.
    setRight(kInputTarget, 1, 0x77u);
    v->menuTemp2();
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    EXPECT_EQ(warnings->count("WMID_MENU_PERMISSION_APPLIED"), applied);
    EXPECT_EQ(right(kInputTarget, 1), 0x77u);
}

TEST_F(UserLevelScreens, TheAccountNameIsElidedToItsLabelAndTheIconFollowsTheAccount)
{
    View_SettingUserLevel* v = openUserLevel(0);
    ASSERT_NE(v, nullptr);
    // The factory builds the screen's top widgets as children of the view, which is why the label
    // can be found by its object name.
    ZORVAN::ZorvanWidgetFactory factory;
    (void)factory.create(v, ZORVAN::UserAccountLevelLooks::userLevelTopTable());
    auto* label = v->findChild<UIWidgets::PALabel*>(QStringLiteral("LabelUserName"));
    ASSERT_NE(label, nullptr);
    v->accountName = QStringLiteral("Monitor Engineer Stage Left");
    // shownName measures with the label's own font and width. The long name is cut and ends in two
    // dots, and the result, dots included, must fit; a short name comes back unchanged.
    const QString shown = v->shownName(*label);
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".."))) << shown.toStdString();
    EXPECT_TRUE(UIWidgets::textFits(shown, label->fontId(), label->width()));
    v->accountName = QStringLiteral("FOH");
    EXPECT_EQ(v->shownName(*label), QStringLiteral("FOH"));
    // The picture number is one below the account index: account 3 gives user2. Indices outside
    // 0..4 give an empty path.
    EXPECT_EQ(View_SettingUserLevel::accountIcon(3), QStringLiteral(":/Setting/UserAccount/list_icon_user2_sel"));
    EXPECT_TRUE(View_SettingUserLevel::accountIcon(5).isEmpty());
    EXPECT_TRUE(View_SettingUserLevel::accountIcon(-1).isEmpty());
}

// ---- User account screen -------------------------------------------------------

// The account list as a host builds it: row 0 a heading without account,
// rows 1..5 the accounts 0..4, rows 6..8 empty rows.
class AccountRows : public UIWidgets::PATable::ICallBack {
public:
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable*, int index, QWidget* parent) override
    {
        // Row 1 becomes account 0 and row 5 account 4; the heading and the empty rows get -1,
        // meaning no account. The cell belongs to its Qt parent, which deletes it.
        return new Widget_UserAccountListCell(parent, index >= 1 && index <= 5 ? index - 1 : -1);
    }
    HResult updateCell(UIWidgets::PATable*, int, UIWidgets::PATableCell*) override { return 0; }
    int cellExtent(UIWidgets::PATable*, int) override { return 45; }
};

// Replaces the refresh with a counter and does not call the base class, so the tests see how often
// a selection asks for a refresh while the refresh itself does nothing.
class CountingAccountScreen : public View_SettingUserAccount {
public:
    using View_SettingUserAccount::View_SettingUserAccount;
    int refreshes = 0;

protected:
    void refreshAccount() override { ++refreshes; }
};

// Adds the account screen under test and a table in place of the one its layout would supply. The
// views its controls open are only recorded, so a test can read the parameters they were opened
// with through log().
class UserAccountScreen : public UserLevelScreens {
protected:
    void SetUp() override
    {
        UserLevelScreens::SetUp();
        screen->add<CountingAccountScreen>("LayerService", "View_SettingUserAccount");
        screen->record("LayerIncoming", "View_KeyboardUserNameComment", false);
        screen->record("LayerIncoming", "View_KeyboardUserPassword", false);
        screen->record("LayerIncoming", "View_SettingUserLevel", false);
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingUserAccount"), QVariantMap(), false)));
        settle();
        view = screen->view<CountingAccountScreen>("View_SettingUserAccount");
        ASSERT_NE(view, nullptr);
        // The view must exist first, as it is the table's parent. The table is given the address
        // of rows, so rows is a fixture member and not a local of SetUp.
        table = new UIWidgets::PATable(view, 2, 9, &rows);
        table->setGeometry(50, 80, 320, 322);
        view->table = table;
    }
    AccountRows rows;
    UIWidgets::PATable* table = nullptr;
    CountingAccountScreen* view = nullptr;
};

TEST_F(UserAccountScreen, ASelectionOnARowWithoutAccountMovesToTheNearestAccountRow)
{
    struct Case {
        int row;
        int selected;
        std::int32_t account;
    };
    const Case cases[] = {{0, 1, 0}, {8, 5, 4}, {6, 5, 4}, {3, 3, 2}, {1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Account 3 is not the expected result of any case, so a match below shows that
        // changeSelected set it. Row 8, for example, moves to row 5, which is account 4.
        view->currentAccount = 3;
        (void)table->deselectAll();
        (void)table->setSelected(c.row, false);
        view->changeSelected();
        EXPECT_EQ(table->selectedIndex(), c.selected);
        EXPECT_EQ(view->currentAccount, c.account);
    }
    // The account already current refreshes nothing.
    view->refreshes = 0;
    // Row 3 is account 2, so the selection changes in the table but not the current account.
    view->currentAccount = 2;
    (void)table->deselectAll();
    (void)table->setSelected(3, false);
    view->changeSelected();
    EXPECT_EQ(view->refreshes, 0);
}

TEST_F(UserAccountScreen, ACellPressSelectsItsAccountOnceAndRowsWithoutAccountAreIgnored)
{
    (void)table->setSelected(1, false);
    view->currentAccount = 0;
    view->refreshes = 0;
    // Row 4 is account 4 - 1 = 3. The press moves the table's selection and the current account
    // together, with exactly one refresh.
    view->selectedCell(table->cell(4), 4);
    EXPECT_EQ(table->selectedIndex(), 4);
    EXPECT_EQ(view->currentAccount, 3);
    EXPECT_EQ(view->refreshes, 1);
    view->selectedCell(table->cell(4), 4);  // already selected
    view->selectedCell(table->cell(7), 7);  // no account
    // Row 2 does have an account, so it is the null cell alone that makes this call do nothing.
    view->selectedCell(nullptr, 2);
    EXPECT_EQ(table->selectedIndex(), 4);
    EXPECT_EQ(view->currentAccount, 3);
    EXPECT_EQ(view->refreshes, 1);
}

TEST_F(UserAccountScreen, TheEditControlsOpenTheirViewsWithTheCurrentAccount)
{
    view->currentAccount = 2;
    view->releasedUserName(nullptr);
    view->releasedComment(nullptr);
    view->releasedPassword(nullptr);
    view->releasedUserLevel(nullptr);
    settle();
    // User name and comment share one keyboard view, so its log holds two openings in call order,
    // told apart by _EditMode.
    const auto& names = log("View_KeyboardUserNameComment").opened;
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].value(QStringLiteral("_EditMode")).toString(), QStringLiteral("UserName"));
    EXPECT_EQ(names[1].value(QStringLiteral("_EditMode")).toString(), QStringLiteral("Comment"));
    EXPECT_EQ(names[1].value(QStringLiteral("_UserAccountIndex")).toInt(), 2);
    ASSERT_EQ(log("View_KeyboardUserPassword").opened.size(), 1u);
    const QVariantMap& password = log("View_KeyboardUserPassword").opened.back();
    EXPECT_EQ(password.value(QStringLiteral("_UserAccountIndex")).toInt(), 2);
    ASSERT_EQ(log("View_SettingUserLevel").opened.size(), 1u);
    const QVariantMap& level = log("View_SettingUserLevel").opened.back();
    EXPECT_EQ(level.value(QStringLiteral("_LeftButton")).toString(), QStringLiteral("View_SettingUserAccount"));
    EXPECT_EQ(level.value(QStringLiteral("_UserAccountIndex")).toInt(), 2);
}

// The account button's labels read their own account; a missing comment
// shows "---"; bound to the password, the button answers only whether one
// is set, and the text shows up nowhere on it.
TEST_F(UserAccountScreen, TheAccountButtonShowsItsAccountAndNeverThePassword)
{
    // Account 2 has a name but an empty comment and account 3 has a comment, which covers both
    // results of commentText.
    writeText(QStringLiteral("/Security/UserAccount:0/QZ:0/Account:2/UserName:0"), "Stage");
    writeText(QStringLiteral("/Security/UserAccount:0/QZ:0/Account:2/Comment:0"), "");
    writeText(QStringLiteral("/Security/UserAccount:0/QZ:0/Account:3/Comment:0"), "Band");
    writeText(QStringLiteral("/Security/UserAccount:0/QZ:0/Account:2/Password:0"), "s3cretDigest");
    auto* two = new Widget_UserAccountButton(view, 2, 2);
    auto* three = new Widget_UserAccountButton(view, 3, 3);
    ZORVAN::ZorvanWidgetFactory factory;
    for (Widget_UserAccountButton* b : {two, three}) {
        (void)factory.create(b, ZORVAN::UserAccountLevelLooks::userAccountButtonTable());
    }
    auto* comment2 = two->findChild<UIWidgets::PALabel*>(QStringLiteral("UserComment"));
    auto* comment3 = three->findChild<UIWidgets::PALabel*>(QStringLiteral("UserComment"));
    auto* name2 = two->findChild<UIWidgets::PALabel*>(QStringLiteral("UserName"));
    ASSERT_TRUE(comment2 != nullptr && comment3 != nullptr && name2 != nullptr);
    EXPECT_EQ(bound(comment2), QStringLiteral("/Security/UserAccount:0/QZ:0/Account:2/Comment:0"));
    EXPECT_EQ(Widget_UserAccountButton::commentText(*comment2), QStringLiteral("---"));
    EXPECT_EQ(Widget_UserAccountButton::commentText(*comment3), QStringLiteral("Band"));
    EXPECT_EQ(name2->displayText(), QStringLiteral("Stage"));
    // A label bound to no parameter gives empty text; the dashes are only for a bound comment that
    // is empty.
    UIWidgets::PALabel unbound(view);
    EXPECT_TRUE(Widget_UserAccountButton::commentText(unbound).isEmpty());

    // The button puts its own account in place of #ACCOUNT, so this binds to account 2. The writes
    // below then switch hasBoundText off and on, which shows that it reads the memory on each
    // call.
    ASSERT_EQ(two->setParameterName(QStringLiteral("/Security/UserAccount:0/QZ:0/#ACCOUNT/Password:0"), 0, true), 0u);
    EXPECT_TRUE(two->hasBoundText());
    writeText(QStringLiteral("/Security/UserAccount:0/QZ:0/Account:2/Password:0"), "");
    EXPECT_FALSE(two->hasBoundText());
    writeText(QStringLiteral("/Security/UserAccount:0/QZ:0/Account:2/Password:0"), "s3cretDigest");
    EXPECT_TRUE(two->hasBoundText());
    EXPECT_FALSE(three->hasBoundText());  // nothing bound
    // Looks through each label under the button, then the button's own text and tool tip, for a
    // piece of the stored password text.
    for (const UIWidgets::PALabel* l : two->findChildren<UIWidgets::PALabel*>()) {
        EXPECT_FALSE(l->displayText().contains(QStringLiteral("s3cret"))) << l->objectName().toStdString();
    }
    EXPECT_FALSE(two->text().contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(two->toolTip().contains(QStringLiteral("s3cret")));

    EXPECT_EQ(Widget_UserAccountButton::iconPicture(3, true), QStringLiteral(":/Setting/Login/icon_user2_handled"));
    EXPECT_TRUE(Widget_UserAccountButton::iconPicture(5, false).isEmpty());
}

TEST_F(UserAccountScreen, TheListRowDrawsItsAccountIconAndNameBySelection)
{
    auto* row = qobject_cast<Widget_UserAccountListCell*>(table->cell(3));
    ASSERT_NE(row, nullptr);
    UIWidgets::PALabel name(row);
    QPaintEvent event(QRect(0, 0, 1, 1));
    // Starts as true, so the check below shows that paintUserName itself cleared it.
    bool consumed = true;
    (void)row->setSelected(true);
    row->paintUserName(name, event, consumed);
    EXPECT_FALSE(consumed);
    EXPECT_EQ(name.fontId(), 11);
    EXPECT_EQ(name.textColor(), QColor(QStringLiteral("#FFFFFF")));
    // Row 3 is account 2, hence user1; selection only adds the _sel ending, while font and colour
    // are set on the label by paintUserName.
    EXPECT_EQ(row->iconPicture(), QStringLiteral(":/Setting/UserAccount/list_icon_user1_sel"));
    (void)row->setSelected(false);
    row->paintUserName(name, event, consumed);
    EXPECT_EQ(name.fontId(), 10);
    EXPECT_EQ(name.textColor(), QColor(QStringLiteral("#808080")));
    EXPECT_EQ(row->iconPicture(), QStringLiteral(":/Setting/UserAccount/list_icon_user1"));
    auto* none = qobject_cast<Widget_UserAccountListCell*>(table->cell(0));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->iconPicture().isEmpty());
}

// ---- Time screen -----------------------------------------------------------------

TEST(TimeScreenClock, HandsStandAtTheirAnglesFromTwelve)
{
    struct Case {
        int h, m, s;
        double hour, minute, second;
    };
    // At 9:15:30 the hour hand stands at 9 * 30 + 15 * 0.5 = 277.5, the minute hand at 15 * 6 + 30
    // * 0.1 = 93 and the second hand at 30 * 6 = 180. Seconds do not move the hour hand. 12 counts
    // as 0, and 21 gives the same angles as 9.
    const Case cases[] = {{9, 15, 30, 277.5, 93.0, 180.0}, {3, 30, 15, 105.0, 181.5, 90.0},
                          {12, 0, 0, 0.0, 0.0, 0.0},       {21, 15, 30, 277.5, 93.0, 180.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s);
        // The result is ordered hour, minute, second.
        const auto hands = View_SettingTime::hands(c.h, c.m, c.s, QPoint(129, 129));
        EXPECT_NEAR(hands[0].degrees, c.hour, 1e-4);
        EXPECT_NEAR(hands[1].degrees, c.minute, 1e-4);
        EXPECT_NEAR(hands[2].degrees, c.second, 1e-4);
    }
    // 9:15:30: the second hand straight down, the hour hand to the left,
    // ends rounded toward zero.
    const auto hands = View_SettingTime::hands(9, 15, 30, QPoint(129, 129));
    // At 180 degrees only y grows, from 129 to 203, a length of 74. The hour hand, about 50 long,
    // ends near (79.4, 122.5), which is cut to (79, 122).
    EXPECT_EQ(hands[2].end, QPoint(129, 203));
    EXPECT_EQ(hands[0].end, QPoint(79, 122));
    EXPECT_EQ(hands[1].end.y(), 132);
}

class FixedTimeScreen : public View_SettingTime {
public:
    using View_SettingTime::View_SettingTime;

protected:
    // A fixed time makes the painted picture repeatable; it is the 9:15:30 whose angles are
    // checked above.
    QTime localTime() const override { return QTime(9, 15, 30); }
};

TEST_F(UserAccountScreen, TheClockIsPaintedAtTheTimeItReadsAndSettingOpensTheDateScreen)
{
    screen->add<FixedTimeScreen>("LayerService", "View_SettingTime");
    screen->record("LayerIncoming", "View_SettingDateTime", false);
    ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingTime"), QVariantMap(), false)));
    settle();
    auto* time = screen->view<FixedTimeScreen>("View_SettingTime");
    ASSERT_NE(time, nullptr);
    UIWidgets::PAWidget clock(time);
    // Same size as the image below, so pixel positions in the image are positions in the widget.
    clock.setGeometry(270, 70, 260, 260);
    // paintClock draws on a widget that is not its own: render() makes the clock paint, and its
    // delegatePaintEvent signal hands the drawing over to the time screen.
    QObject::connect(&clock, &UIWidgets::PAWidget::delegatePaintEvent, time, &View_SettingTime::paintClock);
    QImage image(260, 260, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the colour limits below count on a dark ground
    // wherever no hand is drawn.
    image.fill(Qt::black);
    clock.render(&image);
    // The second hand runs straight down in green, the hour hand to the left
    // and the minute hand to the right in white; nothing up to the right.
    const QColor down = image.pixelColor(129, 185);
    EXPECT_GT(down.green(), 100);
    EXPECT_LT(down.red(), 60);
    // Each probe lies on a hand: at x = 100, 29 left of the centre, the hour hand has risen about
    // 4 pixels to y = 125; at x = 170 the minute hand has dropped about 2 to y = 131.
    EXPECT_GT(image.pixelColor(100, 125).red(), 100);
    EXPECT_GT(image.pixelColor(170, 131).red(), 100);
    EXPECT_LT(image.pixelColor(160, 90).red(), 60);
    time->releaseButton(nullptr);
    settle();
    EXPECT_EQ(log("View_SettingDateTime").opened.size(), 1u);
}

}  // namespace
