// The library confirmation over real QZ6 memory and library lists in a
// temporary folder: what each mode asks, the item it stores over, recalls
// or deletes, the warnings with a title's "%" kept literally, and what
// keeps it from opening or closes it without acting.
#include "Main/tests/main_screens_test_support.h"
#include "Service/tests/library_lists_test_support.h"

#include "Confirmation/View_ConfirmLibrary.h"
#include "LibraryItemCacheList.h"
#include "Service/SceneItemCacheList.h"

#include "gui_PAButton.h"

namespace {

using ZORVAN::LibraryItemCache;
using ZORVAN::LibraryItemCacheList;
using ZORVAN::View_ConfirmLibrary;
using ZORVAN::ZorvanChInfo;

// The same gain on two input channels. The tests store from index 2 and recall into index 5, so a
// value that turns up on the second has come through a library item.
constexpr const char* kLcfEq2 = "/Mixing/InputChannel:2/PEQ:0/Bank:0/BandL:0/Gain:0";
constexpr const char* kLcfEq5 = "/Mixing/InputChannel:5/PEQ:0/Bank:0/BandL:0/Gain:0";

// Each test starts with exactly one item in list 0, stored from channel 2 with a gain of 300, and
// with the confirmation registered on the screen. The helpers open the dialog, press a key and
// wait until the confirmation layer is empty again.
class LibraryConfirmation : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        // The lists must be ready before anything is stored; a failed assertion here ends the
        // set-up.
        lists = std::make_unique<LibraryTest::LibraryLists>();
        ASSERT_TRUE(lists->ready);
        ZORVAN::registerLibraryMetaTypes();
        screen->add<View_ConfirmLibrary>("LayerConfirmation", "View_ConfirmLibrary", false);
        show();
        // Written before the store below, because the item takes the gain the channel has at that
        // moment.
        write(kLcfEq2, HVariant(std::int32_t(300)));
        // The "%3" in the title looks like a place marker, so a warning text that was filled a
        // second time would no longer match the expected one.
        ASSERT_EQ(LibraryItemCacheList::storeNewItem(0, 0, 2, "50%3 Mix", "first", "Vocal"), 0u);
        ASSERT_EQ(lists->items(0).size(), 1u);
        item = lists->items(0)[0];
    }
    void TearDown() override
    {
        // Released first, while what the base class set up still stands: the reverse of SetUp.
        lists.reset();
        MainScreenTest::TearDown();
    }
    // Null means that the opening was refused, so callers assert on the pointer before they use
    // it.
    View_ConfirmLibrary* openDialog(const QVariantMap& args)
    {
        if (hlib_failed(open("View_ConfirmLibrary", args))) {
            return nullptr;
        }
        settle();
        return screen->view<View_ConfirmLibrary>("View_ConfirmLibrary");
    }
    // A fatal assertion in here leaves only this helper, not the test that called it.
    void pressAndWait(UIWidgets::PAButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        // The panel slides out before its layer is empty, so the test waits for that instead of
        // checking at once. What the press caused is then delivered before the caller reads values
        // or warnings.
        ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
        deliver();
        settle();
    }
    // A complete set of recall arguments for the fixture's item; a test that needs a bad one
    // overwrites a single entry. "CH6" is fixed text, not derived from the channel argument, and
    // fits the index 5 that the tests pass.
    QVariantMap recallArgs(const QString& destination, std::uint32_t channel)
    {
        return {{QStringLiteral("_Mode"), QStringLiteral("recall")},
                {QStringLiteral("_Bank"), QVariant::fromValue(LibraryItemCacheList::BankA)},
                {QStringLiteral("_Handle"), QVariant::fromValue(item)},
                {QStringLiteral("_Title"), QStringLiteral("50%3 Mix")},
                {QStringLiteral("_ChType"), QVariant::fromValue(LibraryItemCache::kChTypeCH)},
                {QStringLiteral("_Channel"), channel},
                {QStringLiteral("_LibType"), QVariant::fromValue(static_cast<LibraryItemCache::LibTypeEnum>(1))},
                {QStringLiteral("_ChFilter"), 0u},
                {QStringLiteral("_Destination"), destination},
                {QStringLiteral("_TargetSelCh"), QStringLiteral("CH6")}};
    }

    std::unique_ptr<LibraryTest::LibraryLists> lists;
    MMSFUNC::ListItemHandle item;
};

TEST_F(LibraryConfirmation, RecallAsksForItsPartAndShowsTheTitleLiterally)
{
    // Starts the target at 0, so the 300 read after OK must come from the recall.
    write(kLcfEq5, HVariant(std::int32_t(0)));
    auto* d = openDialog(recallArgs(QStringLiteral("EQ"), 5));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Recall EQ Parameters from the Library?"));
    EXPECT_EQ(d->buttonMode(), 1);
    pressAndWait(d->okButton());
    EXPECT_EQ(read(kLcfEq5), 300);
    EXPECT_EQ(warnings->texts["WMID_RECALLED_LIBRARY"], "EQ Parameters are Recalled from 50%3 Mix to CH6.");

    // A recall that fails: "Cannot Recall!" and nothing more.
    QVariantMap broken = recallArgs(QStringLiteral("CH"), 5);
    // insert() replaces the entry under the same key, so only the handle differs from a good
    // recall. It names an item that is not in the list.
    broken.insert(QStringLiteral("_Handle"), QVariant::fromValue(MMSFUNC::ListItemHandle(7, "Nowhere.qzp")));
    d = openDialog(broken);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Recall CH Parameters from the Library?"));
    pressAndWait(d->okButton());
    EXPECT_EQ(warnings->texts["WMID_CANNOT_RECALL"], "Cannot Recall!");
    // Still 1, from the first recall: the failed one did not also report success.
    EXPECT_EQ(warnings->count("WMID_RECALLED_LIBRARY"), 1);

    // A long title is cut with "..".
    const QByteArray shown = View_ConfirmLibrary::shownTitle(QString(80, QLatin1Char('W')));
    // Ending in ".." and shorter than 80 bytes, the text holds at most 77 of the 80 letters, so
    // the title was really cut and not just given dots.
    EXPECT_TRUE(shown.endsWith(".."));
    EXPECT_LT(shown.size(), 80);
}

TEST_F(LibraryConfirmation, StoreOverAnItemAndDeleteIt)
{
    // Differs from the 300 in the existing item, so the recall further down can tell new content
    // from old.
    write(kLcfEq2, HVariant(std::int32_t(-250)));
    const QVariantMap store{{QStringLiteral("_Mode"), QStringLiteral("store")},
                            {QStringLiteral("_Bank"), QVariant::fromValue(LibraryItemCacheList::BankA)},
                            {QStringLiteral("_ChType"), QVariant::fromValue(LibraryItemCache::kChTypeCH)},
                            {QStringLiteral("_Channel"), 2u},
                            {QStringLiteral("_Category"), QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(2))},
                            {QStringLiteral("_Rating"), QVariant::fromValue(LibraryItemCache::kRating2)},
                            {QStringLiteral("_Handle"), QVariant::fromValue(item)},
                            {QStringLiteral("_Title"), QStringLiteral("Kick In")},
                            {QStringLiteral("_Comment"), QStringLiteral("tight")}};
    auto* d = openDialog(store);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Item Already Exists. Replace it?"));
    // OK both replaces the item and closes the dialog, so the list can be read straight after
    // this.
    pressAndWait(d->okButton());
    EXPECT_EQ(warnings->count("WMID_STORED_LIBRARY"), 1);
    auto items = lists->items(0);
    // Still one item: the store replaced the old one and did not add a second.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(lists->text(0, items[0], "Info/Title"), QStringLiteral("Kick In"));
    EXPECT_EQ(lists->text(0, items[0], "Info/Category"), QStringLiteral("Drums"));
    EXPECT_EQ(lists->value(0, items[0], "Info/Rating"), 2);
    // The stored item recalls the stored setting.
    EXPECT_EQ(LibraryItemCacheList::recall(0, items[0], 0, 5, 0), 0u);
    // The recall above went straight to the list without the dialog, so its changes are delivered
    // here before the gain is read.
    deliver();
    EXPECT_EQ(read(kLcfEq5), -250);

    // The bank is a plain 0 here and the BankA enum value in the store above; the dialog takes
    // either form.
    d = openDialog({{QStringLiteral("_Mode"), QStringLiteral("delete")},
                    {QStringLiteral("_Bank"), 0},
                    {QStringLiteral("_Title"), QStringLiteral("Kick In")},
                    {QStringLiteral("_Handle"), QVariant::fromValue(items[0])}});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Delete?\nKick In"));
    pressAndWait(d->okButton());
    // The list held only this item, so an empty list shows that the handle reached the right one.
    EXPECT_TRUE(lists->items(0).empty());
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_DELETE"), 1);
}

TEST_F(LibraryConfirmation, ArgumentsThatKeepItShutAndChangesThatCloseIt)
{
    struct Row {
        const char* name;
        QVariantMap args;
    };
    // Every row must be refused at opening. The handle given as text shows that the argument's
    // type counts, and "Recall" that the mode is compared with its case.
    const Row rows[] = {
        {"store without title", {{QStringLiteral("_Mode"), QStringLiteral("store")},
                                 {QStringLiteral("_Handle"), QVariant::fromValue(item)},
                                 {QStringLiteral("_Title"), QString()}}},
        {"store without handle", {{QStringLiteral("_Mode"), QStringLiteral("store")},
                                  {QStringLiteral("_Title"), QStringLiteral("x")}}},
        {"delete with a text handle", {{QStringLiteral("_Mode"), QStringLiteral("delete")},
                                       {QStringLiteral("_Handle"), QStringLiteral("item")}}},
        {"upper-case mode", {{QStringLiteral("_Mode"), QStringLiteral("Recall")}}},
        {"no mode", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(hlib_failed(open("View_ConfirmLibrary", r.args)));
        settle();
        EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    }
    // None of the refused openings touched the fixture's item.
    EXPECT_EQ(lists->items(0).size(), 1u);

    // Another channel selected: closed, nothing stored.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    // The title "Never" is a marker: it would replace "50%3 Mix" in the list if the store ran
    // after all.
    auto* d = openDialog({{QStringLiteral("_Mode"), QStringLiteral("store")},
                          {QStringLiteral("_Bank"), 0},
                          {QStringLiteral("_ChType"), 0},
                          {QStringLiteral("_Channel"), 2u},
                          {QStringLiteral("_Handle"), QVariant::fromValue(item)},
                          {QStringLiteral("_Title"), QStringLiteral("Never")}});
    ASSERT_NE(d, nullptr);
    // No key is pressed from here on; the change from channel 2 to 3 alone has to close the
    // dialog.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
    EXPECT_EQ(lists->text(0, lists->items(0)[0], "Info/Title"), QStringLiteral("50%3 Mix"));
    // Counts cannot be negative, so a sum of 0 means that neither a successful nor a failed store
    // was reported.
    EXPECT_EQ(warnings->count("WMID_STORED_LIBRARY") + warnings->count("WMID_CANNOT_STORE"), 0);
}

}  // namespace
