// The overview: the bars of the current fader bank, paged eight to a
// screen; the strip a change's source tag names; bank changes in place and
// to another count; the overview modes with the HOME key; drags and the
// encoder; and the channel menu.

#include "main_screens_test_support.h"

#include "Main/View_Overview.h"
#include "Widget_ChBar.h"
#include "ZorvanContextMenu.h"

#include "ZorvanCopyBuffer.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>

namespace {

using ZORVAN::View_Overview;
using ZORVAN::Widget_ChBar;
using ZORVAN::ZorvanChInfo;

// Preference that selects what the HOME key does. Tests write it while the overview stands to see
// the new mode applied.
constexpr const char* kHomeKeyMode = "/StaticSetup/Preference:0/HomeKey:0/Mode:0";

// Fixture of the overview tests. The overview itself is real, while the views it opens or closes
// are recorded, so that a test can read from the logs whether they opened and with which
// arguments.
class Overview : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        screen->addHolder(new View_Overview::ViewHolder_Overview(gui.get(), "LayerMain", "View_Overview", true));
        screen->record("LayerMain", "View_SelChView");
        screen->record("LayerNavigation", "View_SelChNavigation");
        screen->record("LayerConfirmation", "View_ConfirmReturnDefaultChSetting", false);
        show();
    }
    // Opens the overview and returns the view. It uses EXPECT because the ASSERT macros of
    // googletest can't stand in a function that returns a value; a failed open therefore shows as
    // a failure here and the caller goes on with the pointer.
    View_Overview* openOverview(const QVariantMap& args = QVariantMap())
    {
        EXPECT_EQ(open("View_Overview", args), 0u);
        View_Overview* v = screen->view<View_Overview>("View_Overview");
        EXPECT_NE(v, nullptr);
        return v;
    }
    // Sends one mouse event straight to the widget, handled before the call returns. As Qt has it,
    // a move names no button but reports the left one as held, and a release names the left button
    // with none held any more.
    static void mouse(QWidget* w, QEvent::Type type, const QPoint& pos)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent ev(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(w, &ev);
    }
    // Waits up to 20 seconds until the bars have stopped scrolling and the mode switch has ended.
    // It returns false on a timeout, so callers assert it before they read offsets.
    bool barsSettled(View_Overview* v)
    {
        return QTest::qWaitFor(
            [v] {
                for (Widget_ChBar* b : v->bars()) {
                    if (b->scrollArea().isAnimating()) {
                        return false;
                    }
                }
                return !v->isModeSwitchAnimating();
            },
            20000);
    }
    std::vector<int> visibleOffsets(View_Overview* v)
    {
        std::vector<int> out;
        // A page is 800 pixels wide and holds eight strips: a table offset of 800 gives first = 8
        // and so bars 8 to 15. On a partly filled last page the result is shorter than eight.
        const int first = (v->table()->offsetValue() / 800) * 8;
        for (int i = first; i < first + 8 && i < v->bars().size(); ++i) {
            out.push_back(v->bars().at(i)->scrollOffset());
        }
        return out;
    }
};

TEST_F(Overview, BarsOfTheBankPagedEightToAScreen)
{
    // Checks the geometry of the 40 bars and the page that a selection brings up. The outer strips
    // of a page carry 12 more pixels than the inner ones, so 2 x 109 + 6 x 97 makes exactly the
    // 800 pixels of a page.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    View_Overview* v = openOverview();
    ASSERT_NE(v->table(), nullptr);
    ASSERT_EQ(v->bars().size(), 40);
    EXPECT_EQ(v->table()->cellCount(), 40);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const Widget_ChBar* bar = v->bars().at(i);
        // The factor is the strip's source tag, counted from 'a'; the tagged selections and
        // notifications in the tests below use the same numbers.
        EXPECT_EQ(bar->factor(), 'a' + i);
        EXPECT_EQ(bar->barType(), 2);
        const int edge = i % 8;
        EXPECT_EQ(v->cellExtent(v->table(), i), edge == 0 || edge == 7 ? 109 : 97);
        EXPECT_EQ(bar->leftPadding(), edge == 0 ? 12 : 0);
        EXPECT_EQ(bar->rightPadding(), edge == 7 ? 12 : 0);
        EXPECT_EQ(bar->cornerMask(), edge == 0 ? 5 : (edge == 7 ? 10 : 0));
    }
    // Strip 8 opens page 1.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 8));
    // Strip 8 is the first of page 8 / 8 = 1, which starts at offset 800.
    EXPECT_EQ(v->table()->offsetValue(), 800);
    EXPECT_EQ(v->selectedStripIndex(), 8);
    EXPECT_TRUE(v->bars().at(8)->isSelected());
    EXPECT_FALSE(v->bars().at(0)->isSelected());
    EXPECT_EQ(v->currentBar(), v->bars().at(8));
    // Every bar stands level: the fader thumbnails at one height.
    const int height = v->bars().at(0)->contentHeight();
    for (Widget_ChBar* b : v->bars()) {
        EXPECT_EQ(b->contentHeight(), height);
    }
    QString title;
    EXPECT_EQ(v->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("OVERVIEW"));
    // The strip beside the pages closes when the overview opens.
    EXPECT_TRUE(layerView("LayerNavigation").isEmpty());
}

TEST_F(Overview, TheSourceTagNamesTheStrip)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    View_Overview* v = openOverview();
    struct Row {
        unsigned tag;
        int strip;
    };
    // Tags from 'a' (97) count up one by one, so 97 + 47 = 144 is strip 47, although the bank has
    // 40 bars. The tags 145 to 149 form a second range that starts at strip 32 and is not
    // consecutive: 146 gives 33, but 149 gives 39. Tags outside both ranges give -1.
    const Row rows[] = {{'a', 0}, {'a' + 47, 47}, {145, 32}, {146, 33}, {149, 39}, {150, -1}, {'&', -1}, {34, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tag);
        EXPECT_EQ(v->stripOfTag(static_cast<std::uint8_t>(r.tag)), r.strip);
    }
    // A selection tagged 149 shows strip 39's page and selects it.
    select(ZorvanChInfo(ZorvanChInfo::kInput2, 7), 149);
    // Strip 39 lies on page 39 / 8 = 4, so the offset is 4 x 800 = 3200.
    EXPECT_EQ(v->table()->offsetValue(), 3200);
    EXPECT_EQ(v->selectedStripIndex(), 39);
    EXPECT_TRUE(v->bars().at(39)->isSelected());
    // '&' moves nothing.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 2), '&');
    EXPECT_EQ(v->table()->offsetValue(), 3200);
    // The channel has changed to input 3, which has a strip of its own in this bank, yet the tag
    // keeps the marked strip at 39.
    EXPECT_EQ(v->selectedStripIndex(), 39);
    // An untagged change finds the channel's own strip.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 17));
    // With no tag the strip is looked up by channel: input 18 is strip 17, on page 17 / 8 = 2, at
    // offset 1600.
    EXPECT_EQ(v->table()->offsetValue(), 1600);
    EXPECT_EQ(v->selectedStripIndex(), 17);
}

// Edits the test bank in place and then reports the bank that is already shown. Strips whose
// channel is unchanged must keep their bar object, which the saved pointers prove, and a channel
// that moves must leave its old strip.
TEST_F(Overview, ABankUpdateReplacesOnlyTheStripsThatChangedAndShowsNoChannelTwice)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    View_Overview* v = openOverview();
    Widget_ChBar* first = v->bars().at(0);
    Widget_ChBar* fourth = v->bars().at(3);
    // Input 3 moves to strip 1; strip 2 gives way.
    MainTest::TestBank& bank = *MainTest::banks().bank[0];
    bank.channels[1] = ZorvanChInfo(ZorvanChInfo::kInput, 2);
    // An empty channel info has the kind kNone; the strip stays in the bank as a bar without a
    // channel, so the count remains 40.
    bank.channels[2] = ZorvanChInfo();
    ASSERT_EQ(v->onFaderBankChanged(0), 0u);
    ASSERT_EQ(v->bars().size(), 40);
    EXPECT_EQ(v->bars().at(0), first);
    EXPECT_EQ(v->bars().at(3), fourth);
    EXPECT_TRUE(v->bars().at(1)->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kInput, 2)));
    EXPECT_EQ(v->bars().at(2)->chInfo().getKind(), ZorvanChInfo::kNone);
    // Counts over the whole bank, because a moved channel could also be left standing on a strip
    // that the checks above don't look at.
    int shown = 0;
    for (Widget_ChBar* b : v->bars()) {
        shown += b->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kInput, 2)) ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
    // A swap takes both bars from the cache.
    bank.channels[1] = ZorvanChInfo(ZorvanChInfo::kInput, 1);
    bank.channels[2] = ZorvanChInfo(ZorvanChInfo::kInput, 2);
    ASSERT_EQ(v->onFaderBankChanged(0), 0u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(v->bars().at(i)->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kInput, i))) << i;
    }
}

TEST_F(Overview, AnotherBankOfAnotherCountAndBankIdsOutsideTheRange)
{
    // Mix 3 is strip 2 of bank 2, so the selection finds its strip as soon as that bank is shown.
    select(ZorvanChInfo(ZorvanChInfo::kMix, 2));
    View_Overview* v = openOverview();
    ASSERT_EQ(v->bankId(), 0);
    ASSERT_EQ(v->onFaderBankChanged(2), 0u);
    EXPECT_EQ(v->bankId(), 2);
    ASSERT_EQ(v->bars().size(), 20);
    EXPECT_EQ(v->table()->cellCount(), 20);
    EXPECT_TRUE(v->bars().at(2)->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kMix, 2)));
    EXPECT_EQ(v->selectedStripIndex(), 2);
    // The last, partial page: its last bar has no right padding.
    EXPECT_EQ(v->bars().at(19)->rightPadding(), 0);
    // With 20 strips the last page holds strips 16 to 19. Strip 16 is the left edge (16 % 8 = 0)
    // and gets its padding; strip 19 is the fourth on the page (19 % 8 = 3), not the right edge.
    EXPECT_EQ(v->bars().at(16)->leftPadding(), 12);
    // The input bars went to the cache; going back takes them from there.
    EXPECT_GE(v->cachedCellCount(), 40);
    // A refused bank id must change nothing: bank 2 and its 20 bars still stand after each of
    // these calls.
    for (const std::int32_t bad : {-1, 7, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(v->onFaderBankChanged(bad), 0x80000000u);
        EXPECT_EQ(v->bankId(), 2);
        EXPECT_EQ(v->bars().size(), 20);
    }
    ASSERT_EQ(v->onFaderBankChanged(0), 0u);
    EXPECT_EQ(v->bars().size(), 40);
}

// A strip without a channel has no name plate but a label with the word "None" in the same place.
// With the edge padding the label of strip 0 starts at x = 12 + 1 = 13, and that of strip 1 at x =
// 1.
TEST_F(Overview, UnusedStripsOfTheGroupBankSayNoneWhereANameStands)
{
    // The GROUP bank before a DCA is chosen: its member strips carry no
    // channel; DCA 1 and 2 follow.
    std::vector<ZorvanChInfo>& group = MainTest::banks().bank[3]->channels;
    group.assign(8, ZorvanChInfo(ZorvanChInfo::kNone, -1));
    group.emplace_back(ZorvanChInfo::kDCA, 0);
    group.emplace_back(ZorvanChInfo::kDCA, 1);
    View_Overview* v = openOverview();
    ASSERT_EQ(v->onFaderBankChanged(3), 0u);
    settle();
    ASSERT_EQ(v->bars().size(), 10);
    for (int i = 0; i < v->bars().size(); ++i) {
        SCOPED_TRACE(i);
        Widget_ChBar* bar = v->bars().at(i);
        // Found by its object name; for the DCA strips 8 and 9 the search must come back null,
        // since they have a real name plate.
        auto* empty = bar->findChild<UIWidgets::PALabel*>(QStringLiteral("EmptyPlate"));
        if (i >= 8) {
            EXPECT_EQ(empty, nullptr);
            EXPECT_NE(bar->namePlate(), nullptr);
            continue;
        }
        EXPECT_EQ(bar->namePlate(), nullptr);
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_EQ(empty->text(), QStringLiteral("None"));
        // In the plate's place at the foot of the bar, inset like a plate.
        EXPECT_EQ(empty->geometry(),
                  QRect(bar->leftPadding() + 1, Widget_ChBar::kPlateTop, 95, Widget_ChBar::kHeight - Widget_ChBar::kPlateTop));
        // Measured in the label's own font, so that the word is known to fit the label's width
        // without being cut.
        const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(empty->fontId()));
        EXPECT_LE(metrics.horizontalAdvance(empty->text()), empty->width());
    }
}

TEST_F(Overview, AStereoPairShowsTheSelectedSide)
{
    // StIn 3 is the second side of the pair 2 and 3, which shares strip 1 of the four. The bar
    // must carry the selected side, not the first of the pair.
    select(ZorvanChInfo(ZorvanChInfo::kStIn, 3));
    View_Overview* v = openOverview();
    ASSERT_EQ(v->onFaderBankChanged(1), 0u);
    ASSERT_EQ(v->bars().size(), 4);
    EXPECT_TRUE(v->bars().at(1)->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kStIn, 3)));
    EXPECT_TRUE(v->bars().at(1)->isSelected());
    EXPECT_EQ(v->selectedStripIndex(), 1);
}

// The first part of a drag decides its direction. Vertical drags scroll the eight visible bars and
// leave the table alone; horizontal ones page the table and leave the bar offsets alone.
TEST_F(Overview, DragsPageHorizontallyAndScrollTheVisiblePageVertically)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    View_Overview* v = openOverview();
    QWidget* table = v->table();
    // Vertical: the first move scrolls, a later one of 10 pixels or less
    // does not, a longer one does.
    mouse(table, QEvent::MouseButtonPress, QPoint(400, 200));
    // From y = 200 to 160 the finger goes up 40 pixels, so the bars scroll to 40; the one pixel
    // sideways doesn't count.
    mouse(table, QEvent::MouseMove, QPoint(401, 160));
    EXPECT_EQ(visibleOffsets(v), std::vector<int>(8, 40));
    mouse(table, QEvent::MouseMove, QPoint(401, 155));
    EXPECT_EQ(visibleOffsets(v), std::vector<int>(8, 40));
    // The ignored move to 155 loses nothing: the offset is again the whole way from the press, 200
    // - 140 = 60.
    mouse(table, QEvent::MouseMove, QPoint(401, 140));
    EXPECT_EQ(visibleOffsets(v), std::vector<int>(8, 60));
    // While the drag runs, the bars of the next page stay where they are. They take over the
    // offset on release, so that paging shows them at the same height.
    EXPECT_EQ(v->bars().at(8)->scrollOffset(), 0);
    mouse(table, QEvent::MouseButtonRelease, QPoint(401, 140));
    EXPECT_EQ(v->rememberedOffset(), 60);
    EXPECT_EQ(v->bars().at(8)->scrollOffset(), 60);
    EXPECT_EQ(v->table()->offsetValue(), 0);
    // Horizontal: the table pages.
    mouse(table, QEvent::MouseButtonPress, QPoint(600, 200));
    // Goes 300 pixels to the left with a drift of 5 downwards; the drift must not touch the offset
    // of 60 kept from the first drag.
    mouse(table, QEvent::MouseMove, QPoint(450, 203));
    mouse(table, QEvent::MouseMove, QPoint(300, 205));
    mouse(table, QEvent::MouseButtonRelease, QPoint(300, 205));
    // After the release the table still runs to the page border, so its offset is read when that
    // animation has ended.
    ASSERT_TRUE(QTest::qWaitFor([v] { return !v->table()->isAnimating(); }, 20000));
    EXPECT_EQ(v->table()->offsetValue(), 800);
    EXPECT_EQ(v->currentBar(), v->bars().at(8));
    EXPECT_EQ(v->rememberedOffset(), 60);
}

// The selected strip is on page 1 and the table is moved away to page 3. One turn of the encoder
// must do both: bring page 1 back and change the value of the focused thumbnail.
TEST_F(Overview, TheEncoderBringsBackThePageOfTheSelectedStrip)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 12));
    // The current module decides which thumbnail of the selected bar has the focus, so it is set
    // before the overview opens.
    write("/ConsoleStatus/GUI:0/Module:0", HVariant(std::int32_t(ZORVAN::kModuleComp)));
    write("/Mixing/InputChannel:12/Comp:0/On:0", HVariant(std::int32_t(1)));
    View_Overview* v = openOverview();
    ASSERT_EQ(v->selectedStripIndex(), 12);
    v->table()->setOffsetValue(2400);
    // The selected strip's compressor thumbnail has the focus and takes
    // the turn.
    ASSERT_EQ(v->currentFocusWidget(), v->bars().at(12)->thumbOfModule(ZORVAN::kModuleComp));
    UIWidgets::PanelId id;
    (void)id.set(0, 0, 8, 0, 0);
    // One step down, sent to the view and not to the bar: the view has to pass it on to its focus
    // widget, where it lowers the threshold.
    UIWidgets::HUIEncoderEvent turn(id, -1, 1, false);
    const char* threshold = "/Mixing/InputChannel:12/Comp:0/Bank:0/Compressor:0/Threshold:0";
    const std::int32_t before = read(threshold);
    (void)QCoreApplication::sendEvent(v, &turn);
    ASSERT_TRUE(QTest::qWaitFor([v] { return !v->table()->isAnimating(); }, 20000));
    EXPECT_EQ(v->table()->offsetValue(), 800);
    EXPECT_LT(read(threshold), before);
}

TEST_F(Overview, HomeKeyInTheConsoleModes)
{
    // One case per preference value: the overview mode before the key, the mode after it, whether
    // the selected-channel overview opens, and whether the key counts as handled. Mode 4 opens
    // that view but reports the key as not handled; mode 6 opens it, reports it handled and also
    // goes to fader mode.
    struct Row {
        const char* name;
        int mode;
        View_Overview::OverviewMode from;
        View_Overview::OverviewMode to;
        bool opensSelChView;
        bool handled;
    };
    const Row rows[] = {
        {"1: to fader mode", 1, View_Overview::kModuleMode, View_Overview::kFaderMode, false, true},
        {"2: toggles", 2, View_Overview::kModuleMode, View_Overview::kFaderMode, false, true},
        {"2: toggles back", 2, View_Overview::kFaderMode, View_Overview::kModuleMode, false, true},
        {"3: nothing", 3, View_Overview::kModuleMode, View_Overview::kModuleMode, false, true},
        {"4: the selected-channel overview", 4, View_Overview::kModuleMode, View_Overview::kModuleMode, true, false},
        {"6: to fader mode after it", 6, View_Overview::kModuleMode, View_Overview::kFaderMode, true, true},
    };
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    View_Overview* v = openOverview();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ZgTest::resetLogs();
        // Sets up the starting mode under preference 0, so that neither the preference of the
        // previous row nor that of this one acts on the toggle.
        write(kHomeKeyMode, HVariant(std::int32_t(0)));
        if (r.from == View_Overview::kFaderMode) {
            ASSERT_EQ(v->toggleOverviewMode(), 0u);
            ASSERT_TRUE(barsSettled(v));
        }
        ASSERT_EQ(v->overviewMode(), r.from);
        write(kHomeKeyMode, HVariant(std::int32_t(r.mode)));
        if (r.mode == 3) {
            // Mode 3 opens the selected-channel overview as it is applied.
            settle();
            ASSERT_EQ(open("View_Overview", {{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}}), 0u);
            // Applying mode 3 has already opened the other view. The logs are cleared so that the
            // count below shows what the key alone did.
            ZgTest::resetLogs();
        }
        EXPECT_EQ(sendPanel(v, 4), r.handled);
        ASSERT_TRUE(barsSettled(v));
        settle();
        EXPECT_EQ(v->overviewMode(), r.to);
        EXPECT_EQ(ZgTest::viewLogs()[QStringLiteral("View_SelChView")].opened.size(), r.opensSelChView ? 1u : 0u);
        // Back from the selected-channel overview, the overview stands in
        // the mode it was left in.
        if (layerView("LayerMain") != QStringLiteral("View_Overview")) {
            ASSERT_EQ(open("View_Overview", {{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}}), 0u);
        }
        if (r.to == View_Overview::kFaderMode) {
            // In fader mode a bar stands at the end of its content: the offset is the content
            // height less the 418 pixels that stay in view.
            EXPECT_EQ(v->currentBar()->scrollOffset(), v->currentBar()->contentHeight() - 418);
            EXPECT_TRUE(v->currentBar()->overviewMode());
        }
        if (v->overviewMode() == View_Overview::kFaderMode) {
            // Leaves fader mode behind for the next row, whose starting mode is checked before its
            // key is sent.
            write(kHomeKeyMode, HVariant(std::int32_t(0)));
        }
    }
}

// With preference 3 a plain open is refused and the layer stays empty; the reason "Bookmark" gets
// past that.
TEST_F(Overview, ModeThreeOpensOnlyByBookmark)
{
    write(kHomeKeyMode, HVariant(std::int32_t(3)));
    EXPECT_EQ(open("View_Overview"), 0x80000000u);
    EXPECT_TRUE(layerView("LayerMain").isEmpty());
    // The saved mode 7 is no overview mode, so the view falls back to module mode instead of
    // taking the number over.
    View_Overview* v = openOverview({{QStringLiteral("_Reason"), QStringLiteral("Bookmark")},
                                     {QStringLiteral("_OverviewMode"), 7}});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_Overview"));
    EXPECT_EQ(v->overviewMode(), View_Overview::kModuleMode);
    QVariantMap state;
    // Saves under the same key that opening reads, and as the enum type, not as a plain number.
    EXPECT_EQ(v->saveState(state), 0u);
    EXPECT_EQ(state.value(QStringLiteral("_OverviewMode")).value<View_Overview::OverviewMode>(),
              View_Overview::kModuleMode);
}

// Follows the menu through copy, paste and default. Item 2 is the paste entry: it is enabled when
// the copy buffer fits the selected channel, and its text tells whether the copy holds sends. Item
// 6 is the copy with sends, present for channels that take them.
TEST_F(Overview, ChannelMenuCopiesPastesAndAsksForTheDefault)
{
    select(ZorvanChInfo(ZorvanChInfo::kMix, 2));
    View_Overview* v = openOverview();
    ZORVAN::ZorvanContextMenu* menu = v->contextMenu();
    // A Mix takes sends: the menu with "CH Copy\nwith Sends".
    ASSERT_NE(menu->item(6), nullptr);
    EXPECT_EQ(menu->item(6)->text, QStringLiteral("CH Copy\nwith Sends"));
    EXPECT_FALSE(menu->item(2)->enabled);
    v->menuCopy();
    EXPECT_EQ(warnings->count("WMID_MENU_COPY"), 1);
    const std::string name = ZorvanChInfo(ZorvanChInfo::kMix, 2).getText(ZorvanChInfo::kStyleNumber);
    EXPECT_EQ(warnings->texts["WMID_MENU_COPY"], name + " Parameters Copied");
    EXPECT_TRUE(menu->item(2)->enabled);
    EXPECT_EQ(menu->item(2)->text, QStringLiteral("CH Paste"));
    // Copied with sends: the paste entry says so.
    v->menuCopyWithSend();
    EXPECT_EQ(menu->item(2)->text, QStringLiteral("CH Paste\nwith Sends"));
    // An input channel takes no sends: its menu has no "with Sends" entry,
    // and a copy with sends cannot go there.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    EXPECT_EQ(menu->item(6), nullptr);
    EXPECT_FALSE(menu->item(2)->enabled);
    // Called directly, past the disabled entry: the command has to check the buffer itself and
    // answer with a warning.
    v->menuPaste();
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    // A channel copy pastes onto another channel of the kind.
    v->menuCopy();
    select(ZorvanChInfo(ZorvanChInfo::kInput, 5));
    EXPECT_TRUE(menu->item(2)->enabled);
    v->menuPaste();
    EXPECT_EQ(warnings->count("WMID_MENU_PASTE"), 1);
    // The default asks first, for the whole channel.
    v->menuDefault();
    // The confirmation opens through the event loop, so its log is read after that has run.
    settle();
    ZgTest::ViewLog& ask = ZgTest::viewLogs()[QStringLiteral("View_ConfirmReturnDefaultChSetting")];
    ASSERT_EQ(ask.opened.size(), 1u);
    EXPECT_EQ(ask.opened[0].value(QStringLiteral("_ViewName")).toString(), QStringLiteral("View_Overview"));
    EXPECT_EQ(ask.opened[0].value(QStringLiteral("_ChInfoData")).toUInt(),
              ZorvanChInfo(ZorvanChInfo::kInput, 5).encode());
    EXPECT_EQ(ask.opened[0].value(QStringLiteral("_CopyType")).toUInt(), 1u);
    // The menu commands of the editor reach it by notification.
    QVariantMap copy{{QStringLiteral("_NotificationType"), QStringLiteral("_MenuCommand")},
                     {QStringLiteral("_CommandType"), QStringLiteral("_Copy")}};
    EXPECT_EQ(v->onNotify(copy), 0u);
    // The fourth copy in this test: two plain ones and one with sends came before, and they share
    // this message.
    EXPECT_EQ(warnings->count("WMID_MENU_COPY"), 4);
    QVariantMap cut{{QStringLiteral("_NotificationType"), QStringLiteral("_MenuCommand")},
                    {QStringLiteral("_CommandType"), QStringLiteral("_Cut")}};
    EXPECT_EQ(v->onNotify(cut), 0u);
    // A cut is accepted with 0 but copies nothing, so the count stays at 4.
    EXPECT_EQ(warnings->count("WMID_MENU_COPY"), 4);
}

TEST_F(Overview, ACurrentUserChangeFromElsewhereRefreshesTheMenu)
{
    // The implementations have to be in place before ZorvanUserLevel is initialized, which comes
    // after the account data is written.
    MMSFUNC::installUserLevelImplsForQZ();
    // User 1 may not operate Mix 1.
    ASSERT_EQ(memory.set(5, "UserAccount/QZ/UserLevel/Mix/Target", HVariant(std::uint32_t(0)), {0, 0, 1, 0, 0}), 0u);
    ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    select(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    View_Overview* v = openOverview();
    ZORVAN::ZorvanContextMenu* menu = v->contextMenu();
    EXPECT_TRUE(menu->item(4)->enabled);
    // Another user logs in (a change that does not come from this view's
    // model): the node binding hears it and the menu follows.
    ASSERT_EQ(memory.set(4, "UserAccount/CurrentUserIndex", HVariant(std::uint32_t(1)), {0, 0}), 0u);
    // The change is written to memory, past the view, and reaches the menu when the pending
    // notifications are delivered.
    deliver();
    EXPECT_FALSE(menu->item(4)->enabled);
    ASSERT_EQ(memory.set(4, "UserAccount/CurrentUserIndex", HVariant(std::uint32_t(0)), {0, 0}), 0u);
    deliver();
    EXPECT_TRUE(menu->item(4)->enabled);
    (void)ZORVAN::ZorvanUserLevel::finalize();
    // Takes the makers out again, since they are global and would otherwise carry over to later
    // tests in the same process.
    MMSFUNC::setUserLevelImplMaker(nullptr);
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);
}

// A focus notification needs a module in range and a real channel value; otherwise it returns the
// error code. The tag 'j' is 'a' + 9, strip 9, so the accepted one brings up page 1 at offset 800
// and marks the EQ of that bar and not of its neighbour.
TEST_F(Overview, FocusAndStripNotificationsRefuseWhatTheyCannotUse)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    View_Overview* v = openOverview();
    struct Row {
        const char* name;
        QVariantMap args;
        HResult result;
    };
    const auto focus = [](const QVariant& module, const QVariant& channel, unsigned tag) {
        return QVariantMap{{QStringLiteral("_NotificationType"), QStringLiteral("_ChangedFocus")},
                           {QStringLiteral("_ModuleType"), module},
                           {QStringLiteral("_ChInfo"), channel},
                           {QStringLiteral("_Factor"), tag}};
    };
    const QVariant input9 = QVariant::fromValue(ZorvanChInfo(ZorvanChInfo::kInput, 9));
    const Row rows[] = {
        {"module 22", focus(22, input9, 'j'), 0x80000000u},
        {"module -1", focus(-1, input9, 'j'), 0x80000000u},
        {"a number is no channel", focus(3, 9, 'j'), 0x80000000u},
        {"an invalid channel", focus(3, QVariant::fromValue(ZorvanChInfo(ZorvanChInfo::kInvalidCode)), 'j'),
         0x80000000u},
        {"EQ of input 10", focus(QVariant::fromValue(ZORVAN::kModuleEQ), input9, 'j'), 0u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // onNotify() takes arguments it may change, and the rows are const, so it gets a copy.
        QVariantMap args = r.args;
        EXPECT_EQ(v->onNotify(args), r.result);
    }
    EXPECT_EQ(v->table()->offsetValue(), 800);
    EXPECT_TRUE(v->bars().at(9)->thumbOfModule(ZORVAN::kModuleEQ)->isBlinking());
    EXPECT_FALSE(v->bars().at(10)->thumbOfModule(ZORVAN::kModuleEQ)->isBlinking());
    QVariantMap strip{{QStringLiteral("_NotificationType"), QStringLiteral("_ChangedSelectedStrip")},
                      {QStringLiteral("_Factor"), unsigned('a' + 5)}};
    // This notification carries a tag but no channel: the marked strip moves to 5 without a new
    // channel being selected.
    EXPECT_EQ(v->onNotify(strip), 0u);
    EXPECT_EQ(v->selectedStripIndex(), 5);
}

// Runs with the editor's application type, read from a settings file in a
// scratch working directory; the console type comes back after.
class EditorOverview : public Overview {
protected:
    void SetUp() override
    {
        // Comes before the base set-up, so that the screen and the overview are already built
        // under the editor's application type.
        editor = std::make_unique<ZgTest::EditorApplication>(ZORVAN::ZorvanProductInfo::kModelQZ6);
        ASSERT_TRUE(editor->ok);
        Overview::SetUp();
    }
    void TearDown() override
    {
        // The reverse order of SetUp(): the screen goes while the editor type is still in force,
        // and after that the console type returns.
        Overview::TearDown();
        editor.reset();
    }
    std::unique_ptr<ZgTest::EditorApplication> editor;
};

// In the editor the preference 5 counts as 0. In module mode the key then switches between the top
// and the last thumbnail screen, and from fader mode it leads back to module mode at the top.
TEST_F(EditorOverview, HomeKeyModeFiveActsAsZero)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    write(kHomeKeyMode, HVariant(std::int32_t(5)));
    View_Overview* v = openOverview();
    EXPECT_EQ(v->effectiveHomeKeyMode(), 0);
    EXPECT_EQ(v->overviewMode(), View_Overview::kModuleMode);
    // Module mode: the first press scrolls to the top, the next one to the
    // last screen of module thumbnails.
    ASSERT_EQ(v->scrollBars(120, true, false, 0), 0u);
    // Starts from an offset that is neither the top nor the last screen, so the first press has
    // something to scroll back.
    ASSERT_EQ(v->currentBar()->scrollOffset(), 120);
    EXPECT_TRUE(sendPanel(v, 4));
    ASSERT_TRUE(barsSettled(v));
    EXPECT_EQ(visibleOffsets(v), std::vector<int>(8, 0));
    EXPECT_EQ(v->rememberedOffset(), 0);
    EXPECT_TRUE(sendPanel(v, 4));
    ASSERT_TRUE(barsSettled(v));
    // 836 is twice the 418 pixels in view, so this offset lies one screen above the place where
    // fader mode stands.
    const int last = v->currentBar()->contentHeight() - 836;
    EXPECT_EQ(visibleOffsets(v), std::vector<int>(8, last));
    EXPECT_EQ(v->rememberedOffset(), last);
    // Fader mode: back to module mode at offset 0.
    ASSERT_EQ(v->toggleOverviewMode(), 0u);
    ASSERT_TRUE(barsSettled(v));
    ASSERT_EQ(v->overviewMode(), View_Overview::kFaderMode);
    EXPECT_TRUE(sendPanel(v, 4));
    ASSERT_TRUE(barsSettled(v));
    EXPECT_EQ(v->overviewMode(), View_Overview::kModuleMode);
    EXPECT_EQ(visibleOffsets(v), std::vector<int>(8, 0));
    // The sends on fader go off with the press that would scroll.
    write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(std::int32_t(3)));
    // The bars are at offset 0, where a press would scroll to the last screen. With a target bus
    // set, the press is used up by clearing it, and the offsets stay at 0.
    EXPECT_TRUE(sendPanel(v, 4));
    EXPECT_EQ(read("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0"), 0);
    ASSERT_TRUE(barsSettled(v));
    EXPECT_EQ(visibleOffsets(v), std::vector<int>(8, 0));
}

}  // namespace
