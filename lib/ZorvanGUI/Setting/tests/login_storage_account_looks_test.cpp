// The looks of the login, save/load, slot, user account, user level and
// firmware update screens built by the widget factory over QZ6 memory: the
// widgets where the screens expect them, the first of two widgets of one
// name found by a lookup, the rack channel lists, the user level's
// permission masks and the general permissions' addresses in the memory.

#include "setting_looks_test_support.h"

#include "Setting/LoginLooks.h"
#include "Setting/SaveLoadSlotLooks.h"
#include "Setting/UserAccountLevelLooks.h"

#include "ZorvanChInfo.h"

#include "gui_PALabel.h"

#include <algorithm>
#include <cstring>

namespace {

using SettingLooksTest::LookView;
using SettingLooksTest::SettingLooks;
using ZORVAN::SaveLoadSlotLooks;
using ZORVAN::UserAccountLevelLooks;

// The fixture adds nothing to SettingLooks and only gives these tests a suite name of their own.
// Each test has build() make a view from one static table, then looks the widgets up by name and
// compares them with the expected values.
class ScreenLooks : public SettingLooks {};

TEST_F(ScreenLooks, EveryTableBuildsWhole)
{
    // The text of each pair is both the name the view is built under and the trace printed on a
    // failure. A table left out of this list is not checked for completeness here.
    const std::pair<const char*, const ZORVAN::ZorvanWidgetDescriptor*> tables[] = {
        {"View_LookLogin", ZORVAN::LoginLooks::table()},
        {"View_LookSaveLoad", SaveLoadSlotLooks::saveLoadTable()},
        {"View_LookFileCell", SaveLoadSlotLooks::fileListCellTable()},
        {"View_LookSlotInformation", SaveLoadSlotLooks::slotInformationTable()},
        {"View_LookSlotSetup", SaveLoadSlotLooks::slotSetupTable()},
        {"View_LookLed", SaveLoadSlotLooks::ledIndicatorTable()},
        {"View_LookKlmCell", SaveLoadSlotLooks::klmListCellTable()},
        {"View_LookUserAccount", UserAccountLevelLooks::userAccountTable()},
        {"View_LookAccountButton", UserAccountLevelLooks::userAccountButtonTable()},
        {"View_LookAccountCell", UserAccountLevelLooks::userAccountListCellTable()},
        {"View_LookUserLevelTop", UserAccountLevelLooks::userLevelTopTable()},
        {"View_LookUserLevelChannelRow", UserAccountLevelLooks::userLevelChannelRowTable()},
        {"View_LookUserLevelGeneralRow", UserAccountLevelLooks::userLevelGeneralRowTable()},
        {"View_LookFirmware", UserAccountLevelLooks::firmwareUpdateTable()},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.first);
        LookView* v = build(t.first, t.second);
        // A null view ends the whole test, so the tables after it are not tried in that run.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->built, 0u);
        EXPECT_EQ(v->skipped, 0);
        // One widget must exist for each record of the table. Together with the zero skip count
        // this catches a record that was passed over without an error code.
        EXPECT_EQ(static_cast<int>(v->widgets().size()), SettingLooksTest::recordCount(t.second));
    }
}

TEST_F(ScreenLooks, TheLoginButtonsLeadToTheLockAndTheAccounts)
{
    LookView* v = build("View_LookLogin", ZORVAN::LoginLooks::table());
    ASSERT_NE(v, nullptr);
    // The lookup uses the name exactly as spelled here, which differs from the shown text "Console
    // Lock". Changing the spelling on one side only makes the lookup miss the button.
    UIWidgets::PAButton* lock = v->button("ConsloeLock");
    UIWidgets::PAButton* account = v->button("UserAccount");
    ASSERT_TRUE(lock != nullptr && account != nullptr);
    EXPECT_EQ(lock->tag(), 1u);
    EXPECT_EQ(account->tag(), 2u);
    EXPECT_EQ(lock->text(), QStringLiteral("Console Lock"));
    // The two buttons stand symmetrically about x = 400: the left one starts at 277 and the right
    // one ends at 423 + 100 = 523, and the middle of 277 and 523 is 400.
    EXPECT_EQ(lock->geometry(), QRect(277, 363, 100, 60));
    EXPECT_EQ(account->geometry(), QRect(423, 363, 100, 60));
    EXPECT_EQ(lock->buttonType(), 2u);
}

TEST_F(ScreenLooks, TheSaveLoadHeadersDrawOnlyTheirText)
{
    LookView* v = build("View_LookSaveLoad", SaveLoadSlotLooks::saveLoadTable());
    ASSERT_NE(v, nullptr);
    for (const char* name : {"ButtonHeaderType", "ButtonHeaderName", "ButtonHeaderComment", "ButtonHeaderTimestamp"}) {
        SCOPED_TRACE(name);
        UIWidgets::PAButton* b = v->button(name);
        ASSERT_NE(b, nullptr);
        // The single state is asserted first because the next two lines dereference face 0. With
        // background type 0 and no icon, only the text is left to draw.
        ASSERT_EQ(b->stateCount(), 1);
        EXPECT_EQ(b->stateFaceAt(0)->face.backgroundType, 0);
        EXPECT_EQ(b->stateFaceAt(0)->face.icon, nullptr);
    }
    EXPECT_EQ(v->button("ButtonHeaderComment")->text(), QStringLiteral("Comment"));
    EXPECT_EQ(v->button("ButtonLoad")->geometry(), QRect(416, 371, 146, 42));
}

TEST_F(ScreenLooks, ALookupOfADoubledNameFindsTheFirst)
{
    LookView* slot = build("View_LookSlotSetup", SaveLoadSlotLooks::slotSetupTable());
    ASSERT_NE(slot, nullptr);
    // The search goes by type and object name through all levels of children, so it cannot tell
    // two labels of one name apart. The geometry below does: it belongs to the label that must be
    // found first, so a change in the order of the records can break this test.
    auto* firm = slot->findChild<UIWidgets::PALabel*>(QStringLiteral("VerPexFirm"));
    ASSERT_NE(firm, nullptr);
    EXPECT_EQ(firm->geometry(), QRect(64, 135, 71, 12));
    // Qt treats a null and an empty QString as equal, so either one passes.
    EXPECT_EQ(firm->text(), QString());
    // The info pane and the loudspeaker list stand inside their bases.
    EXPECT_EQ(firm->parentWidget()->objectName(), QStringLiteral("BasePEXInfoPane"));
    // The parent matters because a child's geometry counts from its parent's corner. A widget hung
    // on the wrong base would keep its numbers and still be drawn elsewhere.
    auto* version = slot->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->parentWidget()->objectName(), QStringLiteral("BaseListArea"));

    LookView* firmware = build("View_LookFirmware", UserAccountLevelLooks::firmwareUpdateTable());
    ASSERT_NE(firmware, nullptr);
    auto* message = firmware->findChild<UIWidgets::PALabel*>(QStringLiteral("LabelMessage_Slot"));
    ASSERT_NE(message, nullptr);
    // This rectangle again identifies which of the widgets with this name was returned.
    EXPECT_EQ(message->geometry(), QRect(218, 234, 377, 111));
    EXPECT_EQ(message->text(), QString());
}

TEST_F(ScreenLooks, TheRackChannelListsHold64ValidChannels)
{
    const SaveLoadSlotLooks::RackChannelList* lists = SaveLoadSlotLooks::rackChannelLists();
    // Expected rows for each list, in list order. The loop indexes this array with the list
    // number, so a new list needs an entry here too. The rows add up to 8, and 8 rows of 8
    // channels give the 64 checked at the end.
    const int rows[] = {2, 1, 2, 1, 1, 1};
    int total = 0;
    for (int l = 0; l < SaveLoadSlotLooks::kRackChannelListCount; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(lists[l].rows, rows[l]);
        EXPECT_EQ(lists[l].count, lists[l].rows * 8);
        for (int i = 0; i < lists[l].count; ++i) {
            // Each entry is a pair of channel kind and index, in the order the constructor takes
            // them.
            const ZORVAN::ZorvanChInfo c(lists[l].channels[i][0], lists[l].channels[i][1]);
            EXPECT_TRUE(c.isValid()) << lists[l].channels[i][0] << "/" << lists[l].channels[i][1];
            ++total;
        }
    }
    EXPECT_EQ(total, 64);
}

TEST_F(ScreenLooks, PermissionMasksLeaveOutWhatARowHasNot)
{
    // Expected row count of each channel page, indexed by page number, so it must grow together
    // with kChannelPageCount.
    const int counts[] = {40, 2, 2, 8, 8, 20};
    for (int page = 0; page < UserAccountLevelLooks::kChannelPageCount; ++page) {
        int n = 0;
        ASSERT_NE(UserAccountLevelLooks::userLevelPage(page, &n), nullptr);
        EXPECT_EQ(n, counts[page]);
        // One header column after "All" for every mask of the page's rows.
        const int columns = SettingLooksTest::recordCount(UserAccountLevelLooks::userLevelHeaderTable(page)) - 1;
        EXPECT_EQ(columns, UserAccountLevelLooks::userLevelPage(page, &n)[0].maskCount) << page;
    }
    int n = 0;
    const UserAccountLevelLooks::ChannelRow* output = UserAccountLevelLooks::userLevelPage(5, &n);
    const auto has = [](const UserAccountLevelLooks::ChannelRow& r, std::int32_t mask) {
        // The search stops at maskCount, so entries past a shorter row's end are never taken for
        // masks of that row.
        return std::find(r.masks, r.masks + r.maskCount, mask) != r.masks + r.maskCount;
    };
    for (int i = 0; i < n; ++i) {
        const UserAccountLevelLooks::ChannelRow& r = output[i];
        SCOPED_TRACE(std::to_string(r.kind) + "/" + std::to_string(r.index));
        EXPECT_EQ(r.maskCount, r.kind == 8 ? 7 : 8);
        // Mono has no Other button.
        EXPECT_EQ(has(r, 0x100), r.kind != 8);
        // The FX column (second) is there on StMix rows only, the GEQ column
        // (third) is missing on StMix, Mono and Matrix rows.
        EXPECT_EQ(r.masks[1] == UserAccountLevelLooks::kNoColumn, r.kind != 5);
        EXPECT_EQ(r.masks[2] == UserAccountLevelLooks::kNoColumn, r.kind == 5 || r.kind == 8 || r.kind == 6);
        EXPECT_EQ(r.masks[0] == UserAccountLevelLooks::kWithSend, r.kind != 7);
    }
    // Page 6 is one past the last. The count still holds the 20 of page 5 here, so the 0 below
    // shows that the call resets it even when it returns null.
    EXPECT_EQ(UserAccountLevelLooks::userLevelPage(6, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(ScreenLooks, EveryGeneralPermissionIsOneBitOfItsOwnParameter)
{
    int n = 0;
    const UserAccountLevelLooks::GeneralPermission* rows = UserAccountLevelLooks::generalPermissions(&n);
    // The count is asserted before the first row is read.
    ASSERT_EQ(n, 27);
    EXPECT_STREQ(rows[0].category, "Scene A");
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[i].address);
        EXPECT_EQ(std::strncmp(rows[i].address, UserAccountLevelLooks::kGeneralPrefix,
                               std::strlen(UserAccountLevelLooks::kGeneralPrefix)),
                  0);
        ASSERT_EQ(rows[i].maskCount, 1);
        EXPECT_EQ(rows[i].masks[0], 0x1);
        // The address holds the placeholder %0 for the user level. Two levels are filled in to
        // show that the finished path, not just the pattern, resolves in the memory.
        for (const char* level : {"0", "3"}) {
            const QByteArray address = QString::fromLatin1(rows[i].address).replace(QStringLiteral("%0"),
                                                                                    QLatin1String(level)).toLatin1();
            ModelFramework::IModelData* data = nullptr;
            const HResult r = gui->models().getModelDataByPath(&data, address.constData(),
                                                               static_cast<unsigned>(address.size()));
            EXPECT_FALSE(hlib_failed(r)) << address.constData();
            // The test gives the returned object back with release() after the check, so a null
            // pointer must end the test before that call.
            ASSERT_NE(data, nullptr) << address.constData();
            (void)data->release();
        }
    }
}

}  // namespace
