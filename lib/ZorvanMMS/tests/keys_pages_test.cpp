/*
 * Tests the keys that work with scenes, views, bookmarks and the recorder, which need services
 * beyond the console memory. The fixture hands a mocked GUI system and fake scene banks to the
 * keys through setKeyServices and takes them back after each test. A test then sets the selected
 * and last scene or the GUI expectations, makes a key and plays the button events. Several keys do
 * one thing on a short press and another on a hold, so the sequence of press, hold and release is
 * part of what is checked.
 */
#include "keys_test_support.h"

#include "ZorvanKeyPages.h"

namespace {

using keystest::FakeSceneBanks;
using keystest::KeyMemory;
using keystest::kConsoleSetup;
using keystest::kSetup;
using keystest::makeKey;
using keystest::MockGUISystem;
using keystest::MockViewHolder;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// The services hold plain pointers to the members gui and banks. Keys made in a test body are
// destroyed before TearDown, so they can still reach the services while they clean up.
class KeyPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(memory.loadResult, 0u);
        keystest::resetWarnings();
        ZORVAN::KeyServices services;
        services.gui = &gui;
        services.scenes = &banks;
        // Has to come before a key is made or pressed, since the keys get at the GUI and the scene
        // banks through these services.
        ZORVAN::setKeyServices(services);
        // Recall and store at once unless a test asks for confirmation.
        confirm("Recall", 0);
        confirm("Store", 0);
    }
    // Runs before the members are destroyed, so the global services never keep pointers to a mock
    // or to banks that are gone.
    void TearDown() override { ZORVAN::setKeyServices(ZORVAN::KeyServices()); }

    // The argument which completes the path of the preference, "Recall" or "Store"; 1 asks for
    // confirmation and 0 acts at once.
    void confirm(const char* which, std::int32_t value)
    {
        const std::string path = std::string("Preference/Confirmation/") + which;
        ASSERT_EQ(memory.set(kConsoleSetup, path.c_str(), HVariant(value), {0, 0, 0}), 0u);
    }
    // Sets both texts, because the stepping keys fall back to the last scene when the selected one
    // cannot be read.
    void scenes(const char* selected, const char* last)
    {
        ASSERT_EQ(memory.setText(kConsoleSetup, "Scene/SelectedScene", selected, {0, 0}), 0u);
        ASSERT_EQ(memory.setText(kSetup, "Scene/LastScene", last, {0, 0}), 0u);
    }
    std::string selected() { return memory.text(kConsoleSetup, "Scene/SelectedScene", {0, 0}); }

    KeyMemory memory;
    // NiceMock keeps calls without an expectation quiet, so each test states only the GUI calls it
    // cares about.
    NiceMock<MockGUISystem> gui;
    FakeSceneBanks banks;
};

TEST_F(KeyPagesTest, SceneIncAndDecWrapWithinTheBankWithoutRecalling)
{
    auto inc = makeKey(memory, 0, "SCENE", "INC");
    auto dec = makeKey(memory, 1, "SCENE", "DEC");
    ASSERT_NE(inc, nullptr);
    ASSERT_NE(dec, nullptr);
    scenes("A99", "A00");
    EXPECT_EQ(inc->press(), 0u);
    // A99 steps to A00 and not to B00: the number wraps from 99 to 0 while the bank letter stays.
    EXPECT_EQ(selected(), "A00");
    EXPECT_EQ(memory.led(0), 9);
    scenes("B00", "A00");
    EXPECT_EQ(dec->press(), 0u);
    // The same holds downwards, where B00 becomes B99 and bank A is not entered.
    EXPECT_EQ(selected(), "B99");
    // A selected text that does not parse steps from the last scene.
    scenes("junk", "B41");
    EXPECT_EQ(inc->press(), 0u);
    EXPECT_EQ(selected(), "B42");
    // INC and DEC only move the selection; nothing may have been recalled.
    EXPECT_TRUE(banks.a.recalled.empty());
    EXPECT_TRUE(banks.b.recalled.empty());
}

TEST_F(KeyPagesTest, IncRecallSkipsEmptyScenes)
{
    // The subscript alone is enough to create an empty-titled scene in the fake bank, which makes
    // it count as stored.
    banks.a.scenes["A10"];
    banks.a.scenes["A13"];
    banks.a.scenes["A99"];
    auto key = makeKey(memory, 0, "SCENE", "INC RECALL");
    ASSERT_NE(key, nullptr);
    scenes("A10", "A10");
    EXPECT_EQ(key->press(), 0u);
    // A11 and A12 do not exist, so the step from A10 lands on A13, which is recalled and also
    // becomes the selection.
    EXPECT_EQ(banks.a.recalled, std::vector<std::string>{"A13"});
    EXPECT_EQ(selected(), "A13");
    // From A99 nothing follows.
    scenes("A99", "A99");
    EXPECT_EQ(key->press(), 0u);
    // Unlike plain INC this search does not wrap: A10 is stored but not taken up again. The press
    // returns 0 and the refusal is seen only in the warning.
    EXPECT_EQ(banks.a.recalled.size(), 1u);
    EXPECT_TRUE(keystest::warnings().raised("WMID_CANNOT_RECALL"));
}

TEST_F(KeyPagesTest, BadSceneTextsAreRefusedWithoutSideEffects)
{
    // A valid text is the capital letter A or B followed by exactly two digits. The rows break
    // this with missing digits, an unknown bank, a sign, a third digit, a small letter and a
    // single digit.
    for (const char* bad : {"A", "C05", "A-1", "A100", "", "a05", "A5"}) {
        SCOPED_TRACE(bad);
        keystest::resetWarnings();
        // These scenes are what a careless parser would hit: "A100" cut after two digits gives
        // A10, "A" read as number 0 gives A00, and "A-1" without its sign gives A01. If they did
        // not exist, a wrong recall could go unnoticed.
        banks.a.scenes["A10"];
        banks.a.scenes["A00"];
        banks.a.scenes["A01"];
        for (const char* function : {"INC", "DEC", "RECALL", "INC RECALL", "DEC RECALL"}) {
            SCOPED_TRACE(function);
            // The last scene is made bad as well, otherwise INC and DEC would fall back to it and
            // succeed.
            scenes(bad, bad);
            auto key = makeKey(memory, 0, "SCENE", function);
            ASSERT_NE(key, nullptr);
            EXPECT_TRUE(hlib_failed(key->press()));
            EXPECT_EQ(selected(), bad);
        }
        ASSERT_EQ(memory.setKey(0, "Parameter2", bad), 0u);
        auto direct = makeKey(memory, 0, "SCENE", "D RECALL STORE");
        ASSERT_NE(direct, nullptr);
        // The press only starts the gesture and succeeds even with a bad scene; the failure comes
        // from the recall at the release or the store at the hold.
        EXPECT_EQ(direct->press(), 0u);
        EXPECT_TRUE(hlib_failed(direct->release()));
        EXPECT_EQ(direct->press(), 0u);
        EXPECT_TRUE(hlib_failed(direct->hold()));
        // The hold has used up the gesture even though it failed, so this release must not try a
        // recall and returns 0.
        EXPECT_EQ(direct->release(), 0u);
        EXPECT_TRUE(banks.a.recalled.empty());
        EXPECT_TRUE(banks.a.stored.empty());
        EXPECT_TRUE(banks.b.recalled.empty());
    }
}

TEST_F(KeyPagesTest, RecallWithConfirmationOpensTheConfirmationInstead)
{
    banks.b.scenes["B07"];
    confirm("Recall", 1);
    scenes("B07", "A00");
    auto key = makeKey(memory, 0, "SCENE", "RECALL");
    ASSERT_NE(key, nullptr);
    ZORVAN::KeyViewArguments opened;
    // The arguments are copied out of the call and checked afterwards, so that each wrong value
    // gives its own failure message.
    EXPECT_CALL(gui, openView(QString("View_ConfirmScene"), _, true))
        .WillOnce([&](const QString&, const ZORVAN::KeyViewArguments& arguments, bool) {
            opened = arguments;
            return 0u;
        });
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(opened.value("_Mode").toString(), "recall");
    // The view gets the bank as an index, 1 for B, next to the full scene text.
    EXPECT_EQ(opened.value("_Bank").toInt(), 1);
    EXPECT_EQ(opened.value("_Number").toString(), "B07");
    EXPECT_TRUE(banks.b.recalled.empty());
}

TEST_F(KeyPagesTest, RecallOfAnEmptySceneWarnsWithItsNumber)
{
    scenes("A03", "A00");
    auto key = makeKey(memory, 0, "SCENE", "RECALL");
    ASSERT_NE(key, nullptr);
    // Unlike INC RECALL with no scene to go to, a direct recall of an empty scene also returns a
    // failure.
    EXPECT_EQ(key->press(), 0x80000000u);
    EXPECT_TRUE(keystest::warnings().raised("WMID_EMPTY_SCENE"));
}

TEST_F(KeyPagesTest, DirectRecallStoreRecallsOnShortPressAndStoresOnHold)
{
    banks.a.scenes["A20"].title = "Show";
    ASSERT_EQ(memory.setKey(0, "Parameter2", "A20"), 0u);
    EXPECT_CALL(gui, isSceneStored(QString("A20"))).WillRepeatedly(Return(true));
    // The key registers for scene changes once and has to unregister once. It is destroyed at the
    // end of the body, before the mock is, so the removal is counted in time.
    EXPECT_CALL(gui, addSceneCallback(_)).Times(1);
    EXPECT_CALL(gui, removeSceneCallback(_)).Times(1);
    auto key = makeKey(memory, 0, "SCENE", "D RECALL STORE");
    ASSERT_NE(key, nullptr);
    // Lit as soon as the key is made, because the GUI reports the scene as stored.
    EXPECT_EQ(memory.led(0), 1);
    // Short press: recall at the release.
    EXPECT_EQ(key->press(), 0u);
    // At the press it is still open whether a hold will follow, so nothing may be recalled yet.
    EXPECT_TRUE(banks.a.recalled.empty());
    EXPECT_EQ(key->release(), 0u);
    EXPECT_EQ(banks.a.recalled, std::vector<std::string>{"A20"});
    // Held: store at the hold, nothing at the release.
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(key->hold(), 0u);
    EXPECT_EQ(key->release(), 0u);
    ASSERT_EQ(banks.a.stored.size(), 1u);
    EXPECT_EQ(banks.a.stored[0].scene, "A20");
    // Storing over an existing scene keeps its title.
    EXPECT_EQ(banks.a.stored[0].title, "Show");
    // Still the single recall of the short press; the release after the hold added none.
    EXPECT_EQ(banks.a.recalled.size(), 1u);
    EXPECT_TRUE(keystest::warnings().raised("WMID_STORED_SCENE"));
}

TEST_F(KeyPagesTest, DirectStoreRefusesProtectedScenesAndDatesNewOnes)
{
    banks.a.scenes["A30"].protect = 1;
    ASSERT_EQ(memory.setKey(0, "Parameter2", "A30"), 0u);
    auto key = makeKey(memory, 0, "SCENE", "D RECALL STORE");
    ASSERT_NE(key, nullptr);
    // The hold is called without a press before it, as the store depends only on Parameter2 and
    // the state of the scene.
    EXPECT_EQ(key->hold(), 0x80000000u);
    EXPECT_TRUE(keystest::warnings().raised("WMID_READONLY_SCENE"));
    EXPECT_TRUE(banks.a.stored.empty());

    ASSERT_EQ(memory.setKey(0, "Parameter2", "A31"), 0u);
    auto fresh = makeKey(memory, 0, "SCENE", "D RECALL STORE");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->hold(), 0u);
    ASSERT_EQ(banks.a.stored.size(), 1u);
    // A scene that did not exist has no title to keep, so it gets one made from the date; only its
    // length is checked, as the text changes daily.
    EXPECT_EQ(banks.a.stored[0].title.size(), 8u);  // yyyymmdd
    EXPECT_TRUE(banks.a.stored[0].comment.empty());
    // The store also makes the new scene the selected one.
    EXPECT_EQ(selected(), "A31");
}

TEST_F(KeyPagesTest, StoreConfirmsAnOpenSceneKeyboardAndIgnoresLoginLayers)
{
    auto key = makeKey(memory, 0, "SCENE", "STORE");
    ASSERT_NE(key, nullptr);
    NiceMock<MockViewHolder> holder;
    EXPECT_CALL(gui, getTopmostViewName(_)).WillRepeatedly([](QString& name) {
        name = "View_KeyboardScene";
        return true;
    });
    EXPECT_CALL(gui, viewHolder(QString("View_KeyboardScene"))).WillRepeatedly(Return(&holder));
    // Two WillOnce actions mean exactly two calls, so the key must ask for the layer once per
    // press: the first press sees the incoming layer, the second the login layer.
    EXPECT_CALL(holder, layerName()).WillOnce(Return(QString("LayerIncoming"))).WillOnce(Return(QString("LayerLogin")));
    EXPECT_CALL(holder, property(QString("_StoreMode"))).WillRepeatedly(Return(QVariant(true)));
    // A keyboard that is already open in store mode is told to confirm and no second view is
    // opened. The count of one also covers the second press, which must not notify anything.
    EXPECT_CALL(gui, notifyView(_, QString("LayerIncoming"), QString("View_KeyboardScene"), true)).Times(1);
    EXPECT_CALL(gui, openView(_, _, _)).Times(0);
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(key->press(), 0u);  // login layer on top: nothing
}

TEST_F(KeyPagesTest, ClosePopupAndHelp)
{
    auto close = makeKey(memory, 0, "PAGE CHANGE", "CLOSE POPUP");
    auto help = makeKey(memory, 1, "HELP", "");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(help, nullptr);
    // A negative result means that no popup could be closed. The key turns this into a warning and
    // a lamp value of 9, and its press still returns 0.
    EXPECT_CALL(gui, closeTopPopup()).WillOnce(Return(-1));
    EXPECT_EQ(close->press(), 0u);
    EXPECT_TRUE(keystest::warnings().raised("WMID_CANNOT_CLOSE_POPUP"));
    EXPECT_EQ(memory.led(0), 9);
    EXPECT_CALL(gui, openView(QString("View_HelpTutorial"), ZORVAN::KeyViewArguments(), true)).Times(1);
    EXPECT_EQ(help->press(), 0u);
    EXPECT_EQ(help->release(), 0u);
}

TEST_F(KeyPagesTest, BookmarkStoresOnHoldAndOpensOnShortPress)
{
    auto key = makeKey(memory, 0, "PAGE CHANGE", "BOOKMARK SEL");
    ASSERT_NE(key, nullptr);
    // Nothing has been bookmarked yet, so a short press has no page to open and fails with a
    // warning.
    EXPECT_EQ(key->release(), 0x80000000u);
    EXPECT_TRUE(keystest::warnings().raised("WMID_NOT_BOOKMARKED"));

    ASSERT_EQ(memory.set(kConsoleSetup, "Common/SelectedCH", HVariant(ZORVAN::ZorvanChInfo(3, 5).encode()), {0, 0}),
              0u);
    // The mock fills the text through its reference parameter, as the key reads the bookmark from
    // there and not from the result.
    EXPECT_CALL(gui, makeBookmark(_, QString(), _)).WillOnce([](QString& text, const QString&, const auto&) {
        text = "EQ:View_EQ";
        return 0u;
    });
    EXPECT_CALL(gui, parseBookmark(_, _, _, QString("EQ:View_EQ")))
        .WillRepeatedly([](QString& title, QString& view, ZORVAN::KeyViewArguments&, const QString&) {
            title = "EQ";
            view = "View_EQ";
            return 0u;
        });
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(key->hold(), 0u);
    EXPECT_EQ(key->release(), 0u);  // the release after a hold opens nothing
    EXPECT_TRUE(keystest::warnings().raised("WMID_BOOKMARKED"));
    EXPECT_EQ(memory.text(kConsoleSetup, "UserDefinedKeys/Bank/Key/Option", {0, 0, 0, 0}), "EQ:View_EQ");
    // The selected channel is kept beside the bookmark as its decimal code in Parameter2, for the
    // later check of the page.
    EXPECT_EQ(memory.text(kConsoleSetup, "UserDefinedKeys/Bank/Key/Parameter2", {0, 0, 0, 0}),
              keystest::channelCode(3, 5));
    EXPECT_EQ(memory.led(0), 1);

    // Later, with channel 7 selected, a short press opens the page checked
    // against the stored channel 5.
    ASSERT_EQ(memory.set(kConsoleSetup, "Common/SelectedCH", HVariant(ZORVAN::ZorvanChInfo(3, 7).encode()), {0, 0}),
              0u);
    NiceMock<MockViewHolder> holder;
    EXPECT_CALL(gui, viewHolder(QString("View_EQ"))).WillRepeatedly(Return(&holder));
    EXPECT_CALL(holder, canOpen(_)).WillRepeatedly(Return(true));
    EXPECT_CALL(gui, moduleIdFromViewName(QString("View_EQ"), _)).WillRepeatedly(Return(4));
    // The expectation names channel 5 although 7 is selected, so a key that asked about the
    // current selection would fail here.
    EXPECT_CALL(gui, hasChModule(ZORVAN::ZorvanChInfo(3, 5), 4)).WillOnce(Return(true));
    ZORVAN::KeyViewArguments opened;
    EXPECT_CALL(gui, openView(QString("View_EQ"), _, true))
        .WillOnce([&](const QString&, const ZORVAN::KeyViewArguments& arguments, bool) {
            opened = arguments;
            return 0u;
        });
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(key->release(), 0u);
    EXPECT_EQ(opened.value("_Reason").toString(), "Bookmark");
    EXPECT_EQ(opened.value("_SelectedChannel").toLongLong(), ZORVAN::ZorvanChInfo(3, 5).encode());
    // Opening the page also writes the module id of the view, the 4 returned above, to the console
    // status.
    EXPECT_EQ(memory.get(keystest::kConsoleStatus, "GUI/Module", {0, 0}), 4);
}

// A bookmark carries the title, the view name and every view argument (the
// reason, the selected channel and the view's saved state): the key's and
// the foot switch's Option hold it whole, and a short press reopens it.
TEST_F(KeyPagesTest, BookmarkOfAPageWithItsStateFitsTheOption)
{
    const QString stored = QStringLiteral(
        "CUE/MONITOR:View_ServiceMonitor&_Block=3&_Reason=Bookmark&_SelectedChannel=4293918720&_TabPage=1");
    for (std::uint32_t slot : {0u, 6u}) {
        SCOPED_TRACE(slot);
        keystest::resetWarnings();
        auto key = makeKey(memory, slot, "PAGE CHANGE", "BOOKMARK");
        ASSERT_NE(key, nullptr);
        // The expectations are set anew for each slot and cleared at the end of the pass, so this
        // single call is counted per slot.
        EXPECT_CALL(gui, makeBookmark(_, QString(), _)).WillOnce([&](QString& text, const QString&, const auto&) {
            text = stored;
            return 0u;
        });
        EXPECT_CALL(gui, parseBookmark(_, _, _, stored))
            .WillRepeatedly([](QString& title, QString& view, ZORVAN::KeyViewArguments&, const QString&) {
                title = "CUE/MONITOR";
                view = "View_ServiceMonitor";
                return 0u;
            });
        EXPECT_EQ(key->press(), 0u);
        const HResult held = key->hold();
        if (slot < 6) {
            EXPECT_EQ(held, 0u);  // the foot switch has no lamp to light: its result is the lamp's failure
        }
        EXPECT_TRUE(keystest::warnings().raised("WMID_BOOKMARKED"));
        // Together with the text comparison below, this shows that the long bookmark was neither
        // refused nor cut short.
        EXPECT_FALSE(keystest::warnings().raised("WMID_CANNOT_BOOKMARK"));
        const char* path = slot < 6 ? "UserDefinedKeys/Bank/Key/Option" : "FootSwitch/Bank/Port/Option";
        // The foot switch has its own path with a single port, so its index is 0 and not the slot
        // number 6.
        EXPECT_EQ(memory.text(kConsoleSetup, path, {0, 0, slot < 6 ? slot : 0u, 0}), stored.toStdString());
        ::testing::Mock::VerifyAndClearExpectations(&gui);
    }
}

TEST_F(KeyPagesTest, RecorderWithoutRecorderStaysDark)
{
    // SetUp supplies only a GUI and scene banks, so the services contain no recorder for this key.
    ASSERT_EQ(memory.setKey(0, "Parameter2", "Play/Pause"), 0u);
    auto key = makeKey(memory, 0, "RECORDER", "TRANSPORT");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(memory.led(0), 0);
    // Without a recorder the key still exists and its press succeeds, but it does nothing and
    // raises no warning.
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(memory.led(0), 0);
    EXPECT_TRUE(keystest::warnings().ids.empty());
}

}  // namespace
