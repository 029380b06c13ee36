// The scene confirmation on the console screen over scene lists in a
// temporary folder and the QZ6 memory: store, recall and delete asked and
// done, the selected scene, the requesting keyboard closed, and what keeps
// it from opening or closes it unanswered.

#include "Main/tests/main_screens_test_support.h"
#include "Service/tests/scene_lists_test_support.h"

#include "Confirmation/View_ConfirmScene.h"
#include "Service/SceneItemCacheList.h"

#include "ZorvanMMSLinkControl.h"
#include "gui_PAButton.h"

namespace {

using ZORVAN::SceneItemCacheList;
using ZORVAN::View_ConfirmScene;
using ZORVAN::ZorvanChInfo;

// Address of the selected scene's text. SetUp writes A00 here, so a later B07 or A05 can only come
// from the confirmed store or recall.
constexpr const char* kScfSelectedScene = "/ConsoleSetup/Scene:0/SelectedScene:0";

// Runs the real scene dialog over real scene lists. The keyboard and the overview are only
// recorded views, so the tests can see them on a layer and watch whether the dialog takes them
// away.
class SceneConfirmation : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        // The lists must be ready before a dialog can open on them. A failed assertion here ends
        // the set-up, and the test body is then not run.
        lists = std::make_unique<SceneTest::SceneLists>();
        ASSERT_TRUE(lists->ready);
        ZORVAN::registerSceneMetaTypes();
        screen->add<View_ConfirmScene>("LayerConfirmation", "View_ConfirmScene", false);
        screen->record("LayerIncoming", "View_KeyboardScene");
        screen->record("LayerMain", "View_Overview");
        show();
        writeText(kScfSelectedScene, "A00");
    }
    void TearDown() override
    {
        // The lists go first, while what the base fixture set up still stands; the base tears that
        // down afterwards.
        lists.reset();
        MainScreenTest::TearDown();
    }
    // Gives null when the view refuses to open, so callers check the pointer before they ask the
    // dialog anything.
    View_ConfirmScene* openDialog(const QVariantMap& args)
    {
        if (hlib_failed(open("View_ConfirmScene", args))) {
            return nullptr;
        }
        return screen->view<View_ConfirmScene>("View_ConfirmScene");
    }
    // Complete arguments for a store into bank B; only the scene number varies. The two
    // _RequestClose entries name the view to be closed after the store and the layer it stands on.
    // Tests copy the map and spoil a single entry to get a refused or reduced request.
    QVariantMap storeArgs(const char* number) const
    {
        return {{QStringLiteral("_Mode"), QStringLiteral("store")},
                {QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::BankB)},
                {QStringLiteral("_Number"), QLatin1String(number)},
                {QStringLiteral("_Title"), QStringLiteral("Chorus")},
                {QStringLiteral("_Comment"), QStringLiteral("full band")},
                {QStringLiteral("_RequestCloseView"), QStringLiteral("View_KeyboardScene")},
                {QStringLiteral("_RequestCloseLayer"), QStringLiteral("LayerIncoming")}};
    }
    // The length includes the terminating zero: B07 is passed as 4 bytes, not 3.
    static HVariant label(const char* text) { return HVariant(text, static_cast<int>(std::strlen(text)) + 1); }

    std::unique_ptr<SceneTest::SceneLists> lists;
};

TEST_F(SceneConfirmation, StoreAsksStoresSelectsAndClosesTheKeyboard)
{
    // The keyboard has to stand on its layer before the dialog opens, or its closing could not be
    // seen.
    ASSERT_EQ(open("View_KeyboardScene"), 0u);
    View_ConfirmScene* d = openDialog(storeArgs("B07"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Store to Scene Memory #B07?"));
    EXPECT_EQ(d->buttonMode(), 1);
    EXPECT_EQ(d->bank(), 1);
    // Asking alone stores nothing; the file appears only after OK.
    EXPECT_TRUE(lists->files("BankB").isEmpty());
    pressAndWait(d->okButton());
    EXPECT_EQ(lists->files("BankB").size(), 1);
    // The lookup by label gives the handle needed to read the stored title back from list 1, which
    // is bank B.
    const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(label("B07"));
    ASSERT_TRUE(h.isValid());
    HVariant title;
    ASSERT_FALSE(hlib_failed(lists->list(1)->getValue(h, "Info/Title", nullptr, 0, title, 0)));
    EXPECT_STREQ(title.toString(), "Chorus");
    // The store also selects the scene: the text went from A00 to B07.
    EXPECT_EQ(readText(kScfSelectedScene), QStringLiteral("B07"));
    EXPECT_EQ(warnings->count("WMID_STORED_SCENE"), 1);
    EXPECT_EQ(warnings->texts["WMID_STORED_SCENE"], "SCENE Stored");
    EXPECT_TRUE(layerView("LayerIncoming").isEmpty());

    // Cancel: nothing stored, the keyboard stays.
    ASSERT_EQ(open("View_KeyboardScene"), 0u);
    d = openDialog(storeArgs("B08"));
    ASSERT_NE(d, nullptr);
    pressAndWait(d->cancelButton());
    EXPECT_EQ(lists->files("BankB").size(), 1);
    EXPECT_EQ(readText(kScfSelectedScene), QStringLiteral("B07"));
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));

    // A close request without its layer closes nothing else.
    QVariantMap noLayer = storeArgs("B09");
    // With the layer gone, the dialog drops the whole close request, so closeRequestView is empty
    // although _RequestCloseView is still given. The store itself goes on.
    noLayer.remove(QStringLiteral("_RequestCloseLayer"));
    d = openDialog(noLayer);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->closeRequestView().isEmpty());
    pressAndWait(d->okButton());
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
    // Two files are B07 and B09; the cancelled B08 left none.
    EXPECT_EQ(lists->files("BankB").size(), 2);
}

TEST_F(SceneConfirmation, RecallSelectsTheSceneOnlyWhenTheListRecalled)
{
    // Stored directly through the list, without the dialog. That gives a handle to recall and
    // leaves the selected scene at A00.
    ASSERT_EQ(SceneItemCacheList::store(0, "A05", "Five", ""), 0u);
    const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(label("A05"));
    ASSERT_TRUE(h.isValid());
    // The same arguments serve both attempts, so the only difference between failure and success
    // is the running device control.
    const QVariantMap args{{QStringLiteral("_Mode"), QStringLiteral("recall")},
                           {QStringLiteral("_Bank"), 0},
                           {QStringLiteral("_Number"), QStringLiteral("A05")},
                           {QStringLiteral("_Handle"), QVariant::fromValue(h)}};
    // No device-control thread to recall it: the list operation fails.
    View_ConfirmScene* d = openDialog(args);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Recall Scene #A05?"));
    pressAndWait(d->okButton());
    EXPECT_EQ(warnings->count("WMID_CANNOT_RECALL"), 1);
    // The selection follows the result of the recall, not the press of OK: a failed one leaves
    // A00.
    EXPECT_EQ(readText(kScfSelectedScene), QStringLiteral("A00"));

    ASSERT_TRUE(lists->startDeviceControl());
    d = openDialog(args);
    ASSERT_NE(d, nullptr);
    pressAndWait(d->okButton());
    // The recall is carried out on another thread, so the test waits for one to arrive before it
    // reads the selection.
    ASSERT_TRUE(lists->deviceControl->waitRecalls(1));
    EXPECT_EQ(readText(kScfSelectedScene), QStringLiteral("A05"));
    // Still 1, from the first attempt; the successful recall adds no warning.
    EXPECT_EQ(warnings->count("WMID_CANNOT_RECALL"), 1);
}

TEST_F(SceneConfirmation, DeleteAsksByTitleAndRemovesTheScene)
{
    ASSERT_EQ(SceneItemCacheList::store(0, "A11", "Eleven", ""), 0u);
    const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(label("A11"));
    ASSERT_TRUE(h.isValid());
    // Delete needs the handle but no _Number, and the question shows the title in place of a
    // number.
    View_ConfirmScene* d = openDialog({{QStringLiteral("_Mode"), QStringLiteral("delete")},
                                       {QStringLiteral("_Bank"), 0},
                                       {QStringLiteral("_Title"), QStringLiteral("Eleven")},
                                       {QStringLiteral("_Handle"), QVariant::fromValue(h)}});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Delete?\nEleven"));
    pressAndWait(d->okButton());
    EXPECT_TRUE(lists->files("BankA").isEmpty());
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_DELETE"), 1);
    // The same handle again: the list has nothing to delete.
    d = openDialog({{QStringLiteral("_Mode"), QStringLiteral("delete")},
                    {QStringLiteral("_Handle"), QVariant::fromValue(h)}});
    ASSERT_NE(d, nullptr);
    pressAndWait(d->okButton());
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
}

TEST_F(SceneConfirmation, ArgumentsItCannotUseKeepItClosed)
{
    QVariantMap emptyNumber = storeArgs("");
    // Everything here would do for a store except the capital letter: the mode is compared with
    // its case.
    QVariantMap capital = storeArgs("A01");
    capital.insert(QStringLiteral("_Mode"), QStringLiteral("Store"));
    // In order: an empty number, a mode in the wrong case, a delete without a handle, one with an
    // invalid handle, one with text as handle, an unknown mode, and no arguments at all.
    const QVariantMap rows[] = {
        emptyNumber,
        capital,
        {{QStringLiteral("_Mode"), QStringLiteral("delete")}, {QStringLiteral("_Title"), QStringLiteral("X")}},
        {{QStringLiteral("_Mode"), QStringLiteral("delete")},
         {QStringLiteral("_Handle"), QVariant::fromValue(MMSFUNC::ListItemHandle())}},
        {{QStringLiteral("_Mode"), QStringLiteral("delete")}, {QStringLiteral("_Handle"), QStringLiteral("A01")}},
        {{QStringLiteral("_Mode"), QStringLiteral("rename")}, {QStringLiteral("_Number"), QStringLiteral("A01")}},
        {},
    };
    for (const QVariantMap& args : rows) {
        SCOPED_TRACE(args.value(QStringLiteral("_Mode")).toString().toStdString());
        EXPECT_TRUE(hlib_failed(open("View_ConfirmScene", args)));
        // Lets pending events run first, so a view that came up late would still be caught on the
        // layer.
        settle();
        EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    }
    EXPECT_TRUE(lists->files("BankA").isEmpty());
    // A bank given as text falls back to bank 0, while the integer 1 and the enum value BankB both
    // give 1.
    EXPECT_EQ(SceneItemCacheList::bankOfArgument(QVariant(QStringLiteral("B"))), 0);
    EXPECT_EQ(SceneItemCacheList::bankOfArgument(QVariant(1)), 1);
    EXPECT_EQ(SceneItemCacheList::bankOfArgument(QVariant::fromValue(SceneItemCacheList::BankB)), 1);
    // A number is not turned into a handle; the result is an invalid one, which the delete rows
    // above show to be refused.
    EXPECT_FALSE(SceneItemCacheList::handleOfArgument(QVariant(3)).isValid());
}

TEST_F(SceneConfirmation, PairingWhileTheStoreQuestionStandsClosesItWithoutStoring)
{
    ASSERT_EQ(open("View_KeyboardScene"), 0u);
    View_ConfirmScene* d = openDialog(storeArgs("B03"));
    ASSERT_NE(d, nullptr);
    // Another selected channel leaves it open.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 7));
    settle();
    // The scene dialog does not depend on the selected channel, unlike the confirmations derived
    // from the selected-channel base.
    EXPECT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmScene"));
    // Declared before the link, which is given its address, so it is destroyed after it.
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanMMSLinkControl link;
    ASSERT_EQ(link.init(&fields), 0u);
    ASSERT_FALSE(hlib_failed(link.pair(ZorvanChInfo(ZorvanChInfo::kInput, 2), ZorvanChInfo(ZorvanChInfo::kInput, 3))));
    deliver();
    // Pairing has to clear both layers, the question and the keyboard that asked for it, within
    // three seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return layerView("LayerConfirmation").isEmpty() && layerView("LayerIncoming").isEmpty(); }, 3000));
    EXPECT_TRUE(lists->files("BankB").isEmpty());
}

}  // namespace
