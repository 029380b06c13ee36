// The library keyboard over real QZ6 memory and library lists in a
// temporary folder: a channel stored as an item, the item retitled and
// then recalled through the library confirmation; the lengths the boxes
// take, Enter that only moves the focus, the categories by library kind,
// and the types and modes it refuses.
#include "keyboard_views_test_support.h"
#include "Service/tests/library_lists_test_support.h"

#include "Confirmation/View_ConfirmLibrary.h"
#include "Keyboard/View_KeyboardLibrary.h"
#include "LibraryItemCacheList.h"
#include "Service/SceneItemCacheList.h"
#include "Widget_PopupMenu.h"

#include <QLineEdit>

namespace {

using ZORVAN::LibraryItemCache;
using ZORVAN::LibraryItemCacheList;
using ZORVAN::View_KeyboardLibrary;
using ZORVAN::ZorvanChInfo;

// Opens a library keyboard on a channel, types or sets a title and comment, answers it, and then
// reads the outcome from the library list, the QZ6 memory and the counted warnings. The fixture
// owns the temporary lists and builds them after the base screen, because the keyboard and the
// confirmation work on both. A case goes through openWith, presses an answer key and waits for the
// layer to empty before it reads the list or opens the keyboard again. Channel indexes count from
// 0, so InputChannel:9 is the channel the screen calls CH10.
constexpr const char* kLkbGain1 = "/Mixing/InputChannel:1/PEQ:0/Bank:0/BandL:0/Gain:0";
constexpr const char* kLkbGain9 = "/Mixing/InputChannel:9/PEQ:0/Bank:0/BandL:0/Gain:0";

class LibraryKeyboard : public KeyboardTest::KeyboardViewTest {
protected:
    // The order matters: the base fixture creates the screen that the views are added to, and the
    // lists have to be ready before a keyboard can store into them. The meta types are registered
    // before any view is opened, since the arguments carry library enums and handles inside
    // QVariants.
    void SetUp() override
    {
        KeyboardViewTest::SetUp();
        lists = std::make_unique<LibraryTest::LibraryLists>();
        ASSERT_TRUE(lists->ready);
        ZORVAN::registerLibraryMetaTypes();
        screen->add<View_KeyboardLibrary>("LayerLibrarySub", "View_KeyboardLibrary");
        screen->add<ZORVAN::View_ConfirmLibrary>("LayerConfirmation", "View_ConfirmLibrary", false);
        show();
    }
    // Undoes SetUp in reverse: the lists go first, while the screen and memory set up by the base
    // fixture still stand.
    void TearDown() override
    {
        lists.reset();
        KeyboardViewTest::TearDown();
    }
    // Builds the argument map that the keyboard opens with and returns the view, or null when it
    // did not open, so callers check the result before using it. The plain integers are cast to
    // the library enums here, which lets a case pass them as numbers.
    View_KeyboardLibrary* openWith(const QString& mode, std::int32_t chType, std::uint32_t channel, std::int32_t category,
                                   const QVariantMap& more = QVariantMap())
    {
        QVariantMap args{{QStringLiteral("_Mode"), mode},
                         {QStringLiteral("_Bank"), QVariant::fromValue(LibraryItemCacheList::BankA)},
                         {QStringLiteral("_ChType"), QVariant::fromValue(static_cast<LibraryItemCache::ChTypeEnum>(chType))},
                         {QStringLiteral("_Channel"), channel},
                         {QStringLiteral("_Category"),
                          QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(category))},
                         {QStringLiteral("_Rating"), QVariant::fromValue(LibraryItemCache::kRating1)}};
        // Inserting into a QVariantMap replaces the value under an existing key, so an entry in
        // "more" overrides the default above as well as adding new ones such as "_Handle".
        for (auto it = more.begin(); it != more.end(); ++it) {
            args.insert(it.key(), it.value());
        }
        auto* kb = openKeyboard<View_KeyboardLibrary>("View_KeyboardLibrary", args);
        if (kb != nullptr) {
            // Sets a known starting point: the keys tapped next are meant for the title, whichever
            // box had the focus after the slide.
            kb->titleEdit()->setFocus(Qt::OtherFocusReason);
        }
        return kb;
    }
    // Clicks a widget, then lets the memory notifications and the screen catch up, so the caller
    // can check the result at once. The null check ends only this helper; the calling test runs on
    // after it.
    void press(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        deliver();
        settle();
    }
    std::unique_ptr<LibraryTest::LibraryLists> lists;
};

TEST_F(LibraryKeyboard, StoreRetitleAndRecallThroughKeyboardAndConfirmation)
{
    // The two channels start with different gains, 600 in the source and 0 in the target. The 600
    // read from the target at the end can therefore have come only through the stored item.
    write(kLkbGain1, HVariant(std::int32_t(600)));
    write(kLkbGain9, HVariant(std::int32_t(0)));
    auto* kb = openWith(QStringLiteral("storeAs"), 0, 1, 2);
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->categoryButton()->text(), QStringLiteral("Drums"));
    // keyOf gives the same key code for "s" and "S", so a test cannot choose the case of the
    // letters it taps. That is why the stored title and comment are compared in lower case below.
    type(kb->keyboard(), QStringLiteral("snare top"));
    // Enter moves to the comment and stores nothing.
    tap(kb->keyboard(), Qt::Key_Enter);
    EXPECT_TRUE(kb->commentEdit()->isFocused());
    EXPECT_TRUE(lists->items(0).empty());
    type(kb->keyboard(), QStringLiteral("sm57"));
    tap(kb->keyboard(), Qt::Key_Enter);
    EXPECT_TRUE(kb->titleEdit()->isFocused());
    EXPECT_TRUE(lists->items(0).empty());
    press(kb->okButton());
    ASSERT_TRUE(waitClosed(kb, "LayerLibrarySub"));
    // Read only after the keyboard has closed. The handle in items[0] is what the edit and the
    // recall below use to name this item.
    auto items = lists->items(0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(lists->text(0, items[0], "Info/Title").toLower(), QStringLiteral("snare top"));
    EXPECT_EQ(lists->text(0, items[0], "Info/Comment").toLower(), QStringLiteral("sm57"));
    EXPECT_EQ(lists->text(0, items[0], "Info/Category"), QStringLiteral("Drums"));
    EXPECT_EQ(warnings->count("WMID_STORED_LIBRARY"), 1);

    // Retitled in edit mode, category "----" from the first entry.
    kb = openWith(QStringLiteral("edit"), 0, 1, 2,
                  {{QStringLiteral("_Handle"), QVariant::fromValue(items[0])},
                   {QStringLiteral("_Title"), QStringLiteral("snare top")},
                   {QStringLiteral("_Comment"), QStringLiteral("sm57")}});
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->titleEdit()->text(), QStringLiteral("snare top"));
    // Set directly instead of tapped, so that the mixed case is exact and can be compared without
    // folding. The box answers 0 when it takes the text.
    ASSERT_EQ(kb->titleEdit()->setText(QStringLiteral("Snare Btm")), 0u);
    press(kb->categoryButton());
    ASSERT_NE(kb->categoryPopup(), nullptr);
    EXPECT_EQ(kb->categoryPopup()->items().first(), QStringLiteral("----"));
    // The argument is a position in the popup's list, not a category number: position 0 is "----",
    // and the keyboard then reports category 9.
    kb->selectedCategory(0);
    EXPECT_EQ(kb->category(), 9);
    press(kb->okButton());
    ASSERT_TRUE(waitClosed(kb, "LayerLibrarySub"));
    items = lists->items(0);
    // Still one item: OK in edit mode changes the item named by "_Handle" and adds no second one.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(lists->text(0, items[0], "Info/Title"), QStringLiteral("Snare Btm"));
    EXPECT_EQ(lists->text(0, items[0], "Info/Category"), QStringLiteral("----"));

    // Recalled into input 10 through the confirmation.
    ASSERT_FALSE(hlib_failed(open("View_ConfirmLibrary",
                                  {{QStringLiteral("_Mode"), QStringLiteral("recall")},
                                   {QStringLiteral("_Bank"), 0},
                                   {QStringLiteral("_Handle"), QVariant::fromValue(items[0])},
                                   {QStringLiteral("_Title"), QStringLiteral("Snare Btm")},
                                   {QStringLiteral("_ChType"), 0},
                                   {QStringLiteral("_Channel"), 9u},
                                   {QStringLiteral("_LibType"), 0},
                                   {QStringLiteral("_Destination"), QStringLiteral("CH")},
                                   {QStringLiteral("_TargetSelCh"), QStringLiteral("CH10")}})));
    // The confirmation was registered on its own layer, so the wait below watches
    // LayerConfirmation and not the keyboard's layer.
    settle();
    auto* d = screen->view<ZORVAN::View_ConfirmLibrary>("View_ConfirmLibrary");
    ASSERT_NE(d, nullptr);
    press(d->okButton());
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
    deliver();
    // The gain written to InputChannel:1 at the start has travelled through the library item into
    // InputChannel:9. The message names the title given in edit mode, not the one first typed.
    EXPECT_EQ(read(kLkbGain9), 600);
    EXPECT_EQ(warnings->texts["WMID_RECALLED_LIBRARY"], "CH Parameters are Recalled from Snare Btm to CH10.");
}

// The answer keys' pictures carry their words ("CANCEL", "OK"): the
// keyboard writes none over them, or each key would show two words.
TEST_F(LibraryKeyboard, AnswerKeysShowOnlyTheWordsTheirPicturesCarry)
{
    auto* kb = openWith(QStringLiteral("storeAs"), 0, 1, 2);
    ASSERT_NE(kb, nullptr);
    for (UIWidgets::PAButton* key : {kb->cancelButton(), kb->okButton()}) {
        ASSERT_NE(key, nullptr);
        SCOPED_TRACE(key->objectName().toStdString());
        EXPECT_TRUE(key->isVisible());
        EXPECT_TRUE(key->text().isEmpty()) << key->text().toStdString();
    }
}

TEST_F(LibraryKeyboard, BoxLengthsEmptyTitlesAndTheFxReturnCategory)
{
    auto* kb = openWith(QStringLiteral("storeAs"), 0, 0, 1);
    ASSERT_NE(kb, nullptr);
    // Seventeen letters are tapped and sixteen stay; likewise 33 taps leave 32 characters in the
    // comment. The surplus key is dropped without closing the keyboard.
    type(kb->keyboard(), QStringLiteral("abcdefghijklmnopq"));
    EXPECT_EQ(kb->titleEdit()->text().size(), 16);
    kb->commentEdit()->setFocus(Qt::OtherFocusReason);
    type(kb->keyboard(), QString(33, QLatin1Char('x')));
    EXPECT_EQ(kb->commentEdit()->text().size(), 32);
    // An empty title: refused, the keyboard stays.
    ASSERT_EQ(kb->titleEdit()->setText(QString()), 0u);
    // The title is emptied while the comment still holds its 32 characters, so a filled comment
    // does not make up for a missing title.
    press(kb->okButton());
    EXPECT_EQ(warnings->count("WMID_INVALID_NAME"), 1);
    EXPECT_EQ(layerView("LayerLibrarySub"), QStringLiteral("View_KeyboardLibrary"));
    EXPECT_TRUE(lists->items(0).empty());
    (void)close("LayerLibrarySub");
    ASSERT_TRUE(waitClosed(kb, "LayerLibrarySub"));

    // An FX return library: "FX RTN", not to be changed, stored as "FXRTN".
    kb = openWith(QStringLiteral("storeAs"), 8, 1, 15);
    // The button shows "FX RTN" with a space, but the item's text is "FXRTN" without one; the two
    // spellings are checked separately and must not be merged.
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->categoryButton()->text(), QStringLiteral("FX RTN"));
    EXPECT_FALSE(kb->categoryButton()->isEnabled());
    ASSERT_EQ(kb->titleEdit()->setText(QStringLiteral("Plate")), 0u);
    press(kb->okButton());
    ASSERT_TRUE(waitClosed(kb, "LayerLibrarySub"));
    const auto items = lists->items(0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(lists->text(0, items[0], "Info/Category"), QStringLiteral("FXRTN"));
}

// A comment as long as the box takes (32 characters) shows whole in its
// box while it is edited, its first letter at the box's left edge: never
// scrolled out of sight to make room for its end. The widest letters
// included.
TEST_F(LibraryKeyboard, ACommentOfThirtyTwoCharactersShowsWholeWhileEdited)
{
    // The first two are ordinary texts of exactly 32 characters; the size check in the loop guards
    // that count if someone rewords them. The row of W stands for the widest case, since the font
    // is proportional and a count alone says nothing about the width.
    const QString comments[] = {
        QStringLiteral("Lead vocal: more gain for verses"),
        QStringLiteral("MD441 & SM7B, HPF 80 Hz, 4 dB up"),
        QString(32, QLatin1Char('W')),
    };
    for (const QString& comment : comments) {
        SCOPED_TRACE(comment.toStdString());
        ASSERT_EQ(comment.size(), 32);
        auto* kb = openWith(QStringLiteral("edit"), 0, 1, 2,
                            {{QStringLiteral("_Title"), QStringLiteral("Lead Vocal")},
                             {QStringLiteral("_Comment"), comment}});
        ASSERT_NE(kb, nullptr);
        // The measurement needs the inner QLineEdit, because its font, text margins and contents
        // rectangle decide what is visible, not the size of the widget around it.
        QLineEdit* editor = kb->commentEdit()->lineEdit()->editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), comment);
        // The whole text fits the edit's room for text (its width less its
        // text margins and the two pixels it keeps free at either side):
        // an edit scrolls a wider text to keep the cursor in sight.
        const QMargins margins = editor->textMargins();
        EXPECT_LE(editor->fontMetrics().horizontalAdvance(comment) + 4,
                  editor->contentsRect().width() - margins.left() - margins.right());
        // Cancel closes without storing, so the loop can open the keyboard again for the next
        // comment. No "_Handle" is passed, as nothing here is meant to reach the list.
        press(kb->cancelButton());
        ASSERT_TRUE(waitClosed(kb, "LayerLibrarySub"));
    }
}

TEST_F(LibraryKeyboard, TypesModesAndAnotherChannelKeepItFromStoring)
{
    // The mode is a valid one in this loop, so the channel type is what makes the opening fail.
    // The layer must stay empty too: a refused view may not be left standing on it.
    for (std::int32_t type : {2, 3, 9, 10, 12, -1}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(hlib_failed(open("View_KeyboardLibrary", {{QStringLiteral("_Mode"), QStringLiteral("storeAs")},
                                                              {QStringLiteral("_ChType"), type}})));
        settle();
        EXPECT_TRUE(layerView("LayerLibrarySub").isEmpty());
    }
    // Here the type is 0, which the other cases open with, so the mode alone is at fault. Modes
    // are matched exactly: "storeAs" opens, while other capitals, an added space or an empty text
    // do not.
    for (const char* mode : {"STORE", "store as", ""}) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(hlib_failed(open("View_KeyboardLibrary", {{QStringLiteral("_Mode"), QLatin1String(mode)},
                                                              {QStringLiteral("_ChType"), 0}})));
        settle();
    }
    // The vector comparison covers the order as well as the contents, and the order is what a
    // position passed to selectedCategory depends on.
    EXPECT_EQ(View_KeyboardLibrary::categoriesOfKind(1), (std::vector<std::int32_t>{13, 11, 12}));

    // The channel is selected before the keyboard opens for it, so that the later selection of
    // input index 2 is a real change while it stands open.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    auto* kb = openWith(QStringLiteral("storeAs"), 0, 1, 1);
    ASSERT_NE(kb, nullptr);
    ASSERT_EQ(kb->titleEdit()->setText(QStringLiteral("Never")), 0u);
    // Positions outside the list, below and above, are ignored: the category stays at the 1 it was
    // opened with.
    kb->selectedCategory(-1);
    kb->selectedCategory(40);
    EXPECT_EQ(kb->category(), 1);
    // Selecting another channel closes the keyboard as Cancel would. A valid title was waiting in
    // the box, so the empty list shows that closing did not store it.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    ASSERT_TRUE(waitClosed(kb, "LayerLibrarySub"));
    EXPECT_TRUE(lists->items(0).empty());
}

}  // namespace
