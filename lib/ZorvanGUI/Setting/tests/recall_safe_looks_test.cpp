// The recall-safe screen's data over real QZ6 and QZ2 memory: the category
// tabs and the page no tab selects, the rows each page lists on each model
// and the columns without a button, every row address resolving in memory,
// each page's header as wide as its rows' masks, and one list row.

#include "setting_looks_test_support.h"

#include "Common/Widget_ScrollBar.h"
#include "Setting/MuteGroupOmniOutNetworkLooks.h"
#include "Setting/RecallSafeLooks.h"
#include "Setting/SaveLoadSlotLooks.h"
#include "Setting/UserAccountLevelLooks.h"

#include "ZorvanChInfo.h"

#include <set>

namespace {

using SettingLooksTest::LookView;
using SettingLooksTest::SettingLooks;
using SettingLooksTest::SettingLooksQZ2;
using ZORVAN::RecallSafeLooks;
using ZORVAN::RecallSafePage;
using ZORVAN::RecallSafeRow;

// Tells whether an address leads to a model object. Both the result code and the pointer have to
// be good, so a call that succeeds without delivering an object still counts as unresolved.
bool rslResolves(MainTest::MainGUI& gui, const QString& address)
{
    // Kept in a local so that the character pointer handed to the lookup stays valid during the
    // call. The length is passed along with it.
    const QByteArray a = address.toLatin1();
    ModelFramework::IModelData* data = nullptr;
    const HResult r = gui.models().getModelDataByPath(&data, a.constData(), static_cast<unsigned>(a.size()));
    if (data != nullptr) {
        (void)data->release();
    }
    // The reference was given back above, so the pointer is only compared with null here and no
    // longer followed.
    return !hlib_failed(r) && data != nullptr;
}

// The names and page numbers are parallel arrays. Page 3 is missing from them, so writing 3 has to
// leave all six tabs dark, while each other value from 0 to 6 lights exactly one.
TEST_F(SettingLooks, CategoryTabsLightByPageAndNoneSelectsTheGroupPage)
{
    LookView* view = build("View_SettingRecallSafe", RecallSafeLooks::screenTable());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->skipped, 0);
    const char* names[] = {"ButtonCategoryCH",     "ButtonCategorySTIN",   "ButtonCategoryFXRTN",
                           "ButtonCategoryDCA",    "ButtonCategoryOutput", "ButtonCategoryOmniOut"};
    const std::int32_t pages[] = {0, 1, 2, 4, 5, 6};
    const QString page = QStringLiteral("/ConsoleStatus/GUI:0/View_SettingRecallSafe:0/Tab:0/Page:0");
    for (std::int32_t value : {0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(value);
        writeInt(page, value);
        for (int t = 0; t < 6; ++t) {
            UIWidgets::PAButton* tab = view->button(names[t]);
            ASSERT_NE(tab, nullptr) << names[t];
            EXPECT_EQ(tab->isOn(), pages[t] == value) << names[t];
        }
    }
    EXPECT_EQ(view->button("ButtonCategoryCH")->text(), QStringLiteral("CH1-40"));
    // Page 3 has rows but no tab, so its text pointer is null and the composed text is empty.
    EXPECT_EQ(RecallSafeLooks::page(3)->tabText, nullptr);
    EXPECT_TRUE(RecallSafeLooks::tabText(3, 40).isEmpty());
    // Number 6 is the reverse case: it has a tab text but no page record and no rows. Code that
    // walks the pages by tab number has to allow for a null page here.
    EXPECT_EQ(RecallSafeLooks::tabText(6, 40), QStringLiteral("OMNI OUT"));
    EXPECT_EQ(RecallSafeLooks::page(6), nullptr);
    EXPECT_EQ(RecallSafeLooks::rowCount(6, 40), 0);
    // A page number below the range also counts as having no rows.
    EXPECT_EQ(RecallSafeLooks::rowCount(-1, 40), 0);
}

// Page 0 takes its row count and tab text from the number of inputs passed in, while the other
// pages are expected to keep fixed counts.
TEST_F(SettingLooksQZ2, ChannelPageListsTheModelsInputs)
{
    const int inputs = ZORVAN::ZorvanChInfo::getInputChannelCount();
    ASSERT_EQ(inputs, 32);
    EXPECT_EQ(RecallSafeLooks::rowCount(0, inputs), 32);
    EXPECT_EQ(RecallSafeLooks::tabText(0, inputs), QStringLiteral("CH1-32"));
    // The channel page holds at most 40 rows: 32 inputs give 32 rows, but 48 inputs give 40.
    EXPECT_EQ(RecallSafeLooks::rowCount(0, 48), 40);
    struct Page {
        int page;
        int rows;
        bool scrollBar;
    };
    // The pages with two rows go without a scroll bar, and those with 8 or 20 rows have one.
    for (const Page& p : {Page{1, 2, false}, Page{2, 2, false}, Page{3, 8, true}, Page{4, 8, true},
                          Page{5, 20, true}}) {
        SCOPED_TRACE(p.page);
        EXPECT_EQ(RecallSafeLooks::rowCount(p.page, inputs), p.rows);
        EXPECT_EQ(RecallSafeLooks::page(p.page)->scrollBar, p.scrollBar);
    }
}

// Which output columns have no button, by row kind (columns in header
// order: With send, All, FX, GEQ, Processing, Fader, On, Gain/phase, Name).
TEST_F(SettingLooks, OutputRowsLeaveOutTheColumnsTheyDoNotHave)
{
    struct Case {
        std::int32_t kind;
        // Column positions counted from 0, as they index the row's masks. For kStereo the set {0,
        // 2} means no With send and no FX button.
        std::set<int> missing;
    };
    const Case cases[] = {
        {RecallSafeLooks::kMix, {2}},
        {RecallSafeLooks::kStMix, {3}},
        {RecallSafeLooks::kStereo, {0, 2}},
        {RecallSafeLooks::kMono, {2, 3}},
        {RecallSafeLooks::kMatrix, {2, 3}},
    };
    const RecallSafePage* output = RecallSafeLooks::page(5);
    ASSERT_NE(output, nullptr);
    // Collects the kinds met on the page. Without the count of five checked after the loop, a kind
    // that vanished from the page would leave its case untested unnoticed.
    std::set<std::int32_t> seen;
    for (int r = 0; r < output->rowCount; ++r) {
        const RecallSafeRow& row = output->rows[r];
        seen.insert(row.kind);
        SCOPED_TRACE(RecallSafeLooks::rowAddress(row, "SafeOn:0").toStdString());
        const Case* c = nullptr;
        for (const Case& k : cases) {
            if (k.kind == row.kind) {
                c = &k;
            }
        }
        // A row whose kind has no case above fails here, so a new kind on the output page needs an
        // entry in the table.
        ASSERT_NE(c, nullptr);
        // Nine masks must be there before they are indexed.
        ASSERT_EQ(row.maskCount, 9);
        for (int col = 0; col < row.maskCount; ++col) {
            // Compares two truth values, so the check fails both when a listed column has a button
            // and when an unlisted one has none.
            EXPECT_EQ(row.masks[col] == RecallSafeLooks::kNoButton, c->missing.count(col) == 1) << col;
        }
    }
    EXPECT_EQ(seen.size(), 5u);
    // The DCA page: All, Fader, On and Name only.
    const RecallSafePage* dca = RecallSafeLooks::page(4);
    // The DCA masks are a shorter list of their own, so a column number here does not mean the
    // same thing as on the output page.
    EXPECT_EQ(dca->rows[0].maskCount, 4);
    EXPECT_EQ(RecallSafeLooks::rowAddress(dca->rows[7], "Target:0"),
              QStringLiteral("/Setup/RecallSafe:0/QZ:0/DCA:7/Target:0"));
}

// Every address a page binds resolves in the memory of both models.
void rslExpectAddressesResolve(MainTest::MainGUI& gui)
{
    // Asks the running model for its inputs, so the channel page is tried with the rows that model
    // lists and not with addresses beyond its memory.
    const int inputs = ZORVAN::ZorvanChInfo::getInputChannelCount();
    for (int p = 0; p < RecallSafeLooks::kPageCount; ++p) {
        const RecallSafePage* page = RecallSafeLooks::page(p);
        for (int r = 0; r < RecallSafeLooks::rowCount(p, inputs); ++r) {
            const RecallSafeRow& row = page->rows[r];
            std::vector<QString> addresses = {RecallSafeLooks::rowAddress(row, "SafeOn:0"),
                                              RecallSafeLooks::rowAddress(row, "Target:0")};
            for (int m = 0; m < row.maskCount; ++m) {
                // Masks are mostly bits of the row's Target, which is already in the list. The
                // with-send column has a parameter of its own, added only for rows that have that
                // column, as other kinds need not have it in memory.
                if (row.masks[m] == RecallSafeLooks::kWithSend) {
                    addresses.push_back(RecallSafeLooks::rowAddress(row, "WithSend:0"));
                }
            }
            for (const QString& a : addresses) {
                EXPECT_TRUE(rslResolves(gui, a)) << a.toStdString();
            }
        }
    }
    EXPECT_TRUE(rslResolves(gui, RecallSafeLooks::omniOutAddress(0)));
}

TEST_F(SettingLooks, EveryRowAddressResolvesOnQZ6)
{
    rslExpectAddressesResolve(*gui);
    // A kind that does not exist, with no masks. It has to give an empty address, and a kind of -1
    // a null element name, instead of an index outside the kind table.
    const RecallSafeRow bogus = {42, 0, nullptr, 0, 0};
    EXPECT_TRUE(RecallSafeLooks::rowAddress(bogus, "SafeOn:0").isEmpty());
    EXPECT_EQ(RecallSafeLooks::kindElement(-1), nullptr);
}

TEST_F(SettingLooksQZ2, EveryRowAddressResolvesOnQZ2) { rslExpectAddressesResolve(*gui); }

TEST_F(SettingLooks, EachHeaderHasAColumnForEveryMaskOfItsRows)
{
    for (int p = 0; p < RecallSafeLooks::kPageCount; ++p) {
        SCOPED_TRACE(p);
        const RecallSafePage* page = RecallSafeLooks::page(p);
        // The header table has one record more than a row has masks: record 0 stands over the safe
        // switch and the others over the mask columns.
        const int columns = SettingLooksTest::recordCount(page->header);
        // With fewer than two records the set of x positions would stay empty, and reading its
        // first element below would be undefined.
        ASSERT_GE(columns, 2);
        EXPECT_EQ(page->header[0].tag, 1);
        EXPECT_EQ(page->header[0].x, 140);
        // A set, because the records need not stand in the table from left to right. Its size also
        // shows that no two columns share a position.
        std::set<int> xs;
        for (int c = 1; c < columns; ++c) {
            EXPECT_EQ(page->header[c].tag, 2);
            EXPECT_EQ(page->header[c].width, 60);
            xs.insert(page->header[c].x);
        }
        // Columns follow each other every 60 pixels from 209.
        EXPECT_EQ(*xs.begin(), 209);
        // With nine mask columns there are ten records, so the last column starts at 209 + 60 * 8
        // = 689. On the DCA page, with four, it starts at 209 + 60 * 3 = 389.
        EXPECT_EQ(*xs.rbegin(), 209 + 60 * (columns - 2));
        EXPECT_EQ(static_cast<int>(xs.size()), columns - 1);
        for (int r = 0; r < page->rowCount; ++r) {
            EXPECT_EQ(page->rows[r].maskCount, columns - 1) << r;
        }
    }
    // The group page lists Name (x 569) before On (x 509).
    const ZORVAN::ZorvanWidgetDescriptor* group = RecallSafeLooks::page(3)->header;
    // In column positions, 569 is 209 + 60 * 6 and 509 is 209 + 60 * 5, so these two records stand
    // in reverse order. Code that pairs header records with masks must not take the record number
    // for the place on screen.
    EXPECT_EQ(group[6].x, 569);
    EXPECT_EQ(group[7].x, 509);
}

TEST_F(SettingLooks, ListRowBuildsItsBaseAndAPlacePerColumn)
{
    LookView* view = build("Widget_RecallSafeCell", RecallSafeLooks::cellTable());
    ASSERT_NE(view, nullptr);
    QWidget* base = view->findChild<QWidget*>(QStringLiteral("CellBase"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->geometry(), QRect(0, 0, 713, 49));
    ZORVAN::ZorvanWidgetFactory factory;
    // The content is created inside the base found above and not in the view, so the positions
    // checked below are relative to the base.
    ASSERT_EQ(factory.create(base, RecallSafeLooks::cellContentTable()), 0u);
    // Direct children only, so that widgets nested inside a place do not upset the count or the
    // positions in the list. The expected 11 are the identity, the safe switch's place and nine
    // columns.
    const QList<UIWidgets::PAWidget*> places =
        base->findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // One place per column of the widest page (nine on the output page).
    ASSERT_EQ(places.size(), 11);
    EXPECT_EQ(places.at(0)->objectName(), QStringLiteral("ChID"));
    EXPECT_EQ(places.at(1)->tag(), 2u);
    EXPECT_EQ(places.at(1)->geometry(), QRect(100, 0, 68, 48));
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(places.at(2 + k)->tag(), 3u);
        // The first column starts at 169, one pixel after the safe place ends at 100 + 68 = 168.
        // The ninth starts at 169 + 480 = 649 and ends at 709, inside the 713 pixel base.
        EXPECT_EQ(places.at(2 + k)->geometry(), QRect(169 + 60 * k, 0, 60, 48));
    }
    // Container and list area.
    LookView* area = build("View_SettingRecallSafeArea", RecallSafeLooks::listAreaTable());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->skipped, 0);
    EXPECT_NE(area->findChild<QWidget*>(QStringLiteral("OnOffContentsBase")), nullptr);
    EXPECT_NE(area->findChild<QWidget*>(QStringLiteral("ScrollBarVertical")), nullptr);
    EXPECT_EQ(RecallSafeLooks::containerTable()[0].height, 316);
}

// The setting screens' list scroll bars name no knob picture, so each draws
// the plain scroll bar knob; a knob naming a picture that does not exist
// would show a grey placeholder instead.
TEST_F(SettingLooks, ListScrollBarsDrawThePlainKnob)
{
    struct Case {
        const char* view;
        const ZORVAN::ZorvanWidgetDescriptor* table;
    };
    const Case cases[] = {
        {"View_SettingRecallSafeArea", RecallSafeLooks::listAreaTable()},
        {"View_SettingUserLevelArea", ZORVAN::UserAccountLevelLooks::userLevelListAreaTable(false)},
        {"View_SettingMuteGroupAssign", ZORVAN::MuteGroupOmniOutNetworkLooks::muteGroupAssignTable()},
        {"View_SettingSaveLoad", ZORVAN::SaveLoadSlotLooks::saveLoadTable()},
        {"View_SettingSlotSetup", ZORVAN::SaveLoadSlotLooks::slotSetupTable()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // The same substitution is passed for all five tables, which lets the loop treat them
        // alike.
        LookView* view = build(c.view, c.table, {{QStringLiteral("#SEL_GRP"), QStringLiteral("2")}});
        ASSERT_NE(view, nullptr);
        const QList<ZORVAN::Widget_ScrollBar*> bars = view->findChildren<ZORVAN::Widget_ScrollBar*>();
        // Without this check a view that built no scroll bar would pass, since the loop below
        // would have nothing to look at.
        ASSERT_FALSE(bars.isEmpty());
        for (const ZORVAN::Widget_ScrollBar* bar : bars) {
            EXPECT_FALSE(bar->hasKnobFace());
        }
    }
}

}  // namespace
