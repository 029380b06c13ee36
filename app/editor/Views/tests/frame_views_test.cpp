// The editor frame's views on the QZ6 memory, as the editor opens them at
// run mode 1: the strip row and the master section following the selected
// bank, the bank, mute, sends-on-fader, menu and library-home panels.

#include "frame_test_support.h"

#include "Strip/widget_EditorChStrip.h"
#include "Strip/widget_EditorChStripUnit.h"
#include "Views/view_EditorChStrip.h"
#include "Views/view_EditorMasterStrip.h"
#include "Views/view_EditorPanels.h"
#include "Strip/widget_EditorChNamePlate.h"

#include "ZorvanChStripCollection.h"
#include "ZorvanContextMenu.h"
#include "ZorvanView.h"

#include "gui_PALabel.h"
#include "gui_PanelEvents.h"

#include <QSignalSpy>

#include "gui_PAButton.h"
#include "gui_View.h"

namespace {

using ZORVAN::ZorvanChInfo;

// Drives the frame's views through console memory and mouse clicks, then checks the strips, keys
// and cues that result. A test writes a parameter with write(), which also delivers the change;
// selectBank() then updates the DCA list and runs the event queue, since a bank's strips depend on
// both. view() finds the opened view by name, and channelsOf() reduces a strip unit to pairs that
// can be compared. Two helper classes support the later tests: a console view with a context menu,
// and an event filter that records panel keys. The last test builds a strip view by hand, outside
// the GUI system.
class FrameViews : public FrameTest::EditorFixture {
protected:
    void SetUp() override
    {
        FrameTest::EditorFixture::SetUp();
        ASSERT_NE(gui->getChStripCollection(), nullptr);
        (void)gui->openRunModeViews(1);
        deliver();
    }
    // Gives null when no holder has this name, when the holder has no view yet, or when the view
    // is of another type, so a caller asserts the pointer before using it.
    template <class T>
    T* view(const char* name)
    {
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(name));
        return h != nullptr ? dynamic_cast<T*>(h->view()) : nullptr;
    }
    // The order matters: write() stores the bank and delivers the change, the DCA list is then
    // updated for the new bank, and the event queue runs last so that work posted by either step
    // is done before the caller counts strips.
    void selectBank(std::int32_t bank)
    {
        write("/ConsoleSetup/FaderBank:0/SelectedBank:0", HVariant(static_cast<std::uint8_t>(bank)));
        (void)FaderBank::DCAChList::getInstance().update();
        QCoreApplication::processEvents();
    }
    // Lists kind and index of each strip from left to right. A place without a channel comes out
    // as (0, -1), as the last places of bank 2 show.
    static std::vector<std::pair<int, int>> channelsOf(const ZORVAN::Widget_EditorChStripUnit* unit)
    {
        std::vector<std::pair<int, int>> out;
        for (const ZORVAN::Widget_EditorChStrip* s : unit->strips()) {
            out.emplace_back(s->channel().getKind(), s->channel().getIndex());
        }
        return out;
    }
};

TEST_F(FrameViews, InputBankFillsTheRowAndTheMasterSection)
{
    auto* strips = view<ZORVAN::View_EditorChStrip>("View_EditorChStrip");
    auto* master = view<ZORVAN::View_EditorMasterStrip>("View_EditorMasterStrip");
    ASSERT_NE(strips, nullptr);
    ASSERT_NE(master, nullptr);
    selectBank(0);
    const auto row = channelsOf(strips->mainUnit());
    // The 40 strips are two runs: places 0 to 31 hold kind 3 with index 0 to 31, then places 32 to
    // 39 start again at index 0 with kind 4. Checking both ends of each run catches a shifted
    // boundary.
    ASSERT_EQ(row.size(), 40u);
    EXPECT_EQ(row[0], std::make_pair(3, 0));
    EXPECT_EQ(row[31], std::make_pair(3, 31));
    EXPECT_EQ(row[32], std::make_pair(4, 0));
    EXPECT_EQ(row[39], std::make_pair(4, 7));
    EXPECT_FALSE(strips->dcaUnit()->isVisible());
    const auto m = channelsOf(master->mainUnit());
    // The first four strips step their index by two (0, 2). The fifth place is the one that
    // changes with the sends-on-fader target; here, with no target written by the test, it holds
    // (13, 0).
    const std::vector<std::pair<int, int>> expected = {{5, 0}, {5, 2}, {6, 0}, {6, 2}, {13, 0}};
    EXPECT_EQ(m, expected);
}

TEST_F(FrameViews, GroupBankSplitsTheRowAndSwitchingBackRestoresIt)
{
    auto* strips = view<ZORVAN::View_EditorChStrip>("View_EditorChStrip");
    ASSERT_NE(strips, nullptr);
    selectBank(3);
    EXPECT_EQ(strips->currentBank(), 3);
    const auto members = channelsOf(strips->mainUnit());
    ASSERT_EQ(members.size(), 24u);
    const auto dcas = channelsOf(strips->dcaUnit());
    ASSERT_EQ(dcas.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(dcas[static_cast<std::size_t>(i)], std::make_pair(7, i));
        // The 24 member strips take position codes 0 to 23, so the DCA masters carry on from
        // there: master 0 has the letter for 24 and master 7 the letter for 31.
        EXPECT_EQ(strips->dcaUnit()->strips()[static_cast<std::size_t>(i)]->positionCode(),
                  ZORVAN::indexToLetter(static_cast<std::uint32_t>(24 + i)));
    }
    EXPECT_TRUE(strips->dcaUnit()->isVisible());
    // The two units share the row without gap or overlap: with a row 841 wide, the members get 841
    // - 416 = 425 pixels and the masters start at x = 425.
    EXPECT_EQ(strips->mainUnit()->width(), strips->width() - 416);
    EXPECT_EQ(strips->dcaUnit()->geometry(), QRect(strips->width() - 416, 0, 416, strips->height()));

    selectBank(2);
    const auto output = channelsOf(strips->mainUnit());
    ASSERT_EQ(output.size(), 24u);
    // Bank 2 keeps 24 places although the last ones have no channel. They stay in the list as (0,
    // -1), so the size alone does not tell how many channels are shown.
    EXPECT_EQ(output[20], std::make_pair(0, -1));
    EXPECT_EQ(output[23], std::make_pair(0, -1));
    EXPECT_FALSE(strips->dcaUnit()->isVisible());
    // The width must be given back when the masters are hidden, or the row would keep an empty
    // area of 416 pixels on the right.
    EXPECT_EQ(strips->mainUnit()->width(), strips->width());
}

TEST_F(FrameViews, MasterSectionFollowsTheTargetAndClearEndsTheCue)
{
    auto* master = view<ZORVAN::View_EditorMasterStrip>("View_EditorMasterStrip");
    ASSERT_NE(master, nullptr);
    selectBank(0);
    write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(static_cast<std::uint8_t>(5)));
    (void)FaderBank::DCAChList::getInstance().update();
    ASSERT_EQ(master->reloadStrips(), 0u);
    // Target numbers start at 1 and channel indexes at 0, so target 5 puts index 4 in the last
    // place.
    EXPECT_EQ(channelsOf(master->mainUnit()).back(), std::make_pair(9, 4));

    write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(static_cast<std::uint8_t>(15)));
    ASSERT_EQ(master->reloadStrips(), 0u);
    const std::vector<std::pair<int, int>> fx = {{5, 0}, {5, 2}, {6, 0}, {6, 2}, {6, 4}};
    EXPECT_EQ(channelsOf(master->mainUnit()), fx);
    // Fetched after the reload, so that the pointer belongs to the strip list just compared. Place
    // 4 is the fifth and last one, the slot that follows the target.
    const ZORVAN::Widget_EditorChStrip* slot = master->mainUnit()->strips()[4];
    EXPECT_TRUE(slot->masterSlot());
    EXPECT_TRUE(slot->fxReturnToFx());

    // Sets a cue category other than 0 first; without it the read after the click would give 0
    // even if the clear key did nothing.
    write("/Volatile/Cue:0/ActiveCategory:0", HVariant(static_cast<std::uint8_t>(2)));
    ASSERT_NE(master->clearButton(), nullptr);
    QTest::mouseClick(master->clearButton(), Qt::LeftButton);
    EXPECT_EQ(read("/Volatile/Cue:0/ActiveCategory:0"), 0);

    // The layout follows the height: at 300 the clear key starts at 218, which is 82 above the
    // bottom edge, and the meter scale is 139 high.
    master->resize(master->width(), 300);
    EXPECT_EQ(master->clearButton()->y(), 218);
    EXPECT_EQ(master->meterScale()->height(), 139);
    EXPECT_EQ(ZORVAN::View_EditorMasterStrip::scaleMarkY(49, 0), 6);
}

TEST_F(FrameViews, BankKeysLightTheirBankAndInputAlwaysSelectsTheFirst)
{
    auto* keys = view<ZORVAN::View_EditorFaderBank>("View_EditorFaderBank");
    ASSERT_NE(keys, nullptr);
    auto* input = keys->findChild<UIWidgets::PAButton*>(QStringLiteral("Button_Input"));
    auto* group = keys->findChild<UIWidgets::PAButton*>(QStringLiteral("Button_Group"));
    auto* output = keys->findChild<UIWidgets::PAButton*>(QStringLiteral("Button_Output"));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(input->stateCount(), 3);

    // Bank 1 lights the input key just as bank 0 does, yet a press there goes to bank 0. The key
    // therefore shows a group of banks but selects a fixed one.
    selectBank(1);
    deliver();
    EXPECT_TRUE(input->isOn());
    QTest::mouseClick(input, Qt::LeftButton);
    deliver();
    EXPECT_EQ(read("/ConsoleSetup/FaderBank:0/SelectedBank:0"), 0);
    EXPECT_TRUE(input->isOn());

    selectBank(3);
    deliver();
    EXPECT_TRUE(group->isOn());
    EXPECT_FALSE(input->isOn());
    QTest::mouseClick(output, Qt::LeftButton);
    EXPECT_EQ(read("/ConsoleSetup/FaderBank:0/SelectedBank:0"), 2);

    auto* mute = view<ZORVAN::View_EditorMute>("View_EditorMute");
    ASSERT_NE(mute, nullptr);
    const QList<UIWidgets::PAButton*> mutes = mute->findChildren<UIWidgets::PAButton*>();
    ASSERT_EQ(mutes.size(), 2);
    // Starts from a known 0, so the 1 read afterwards can come from the click alone. The second
    // button found must act on mute master 1, not 0.
    write("/Setup/MuteMaster:1/On:0", HVariant(static_cast<std::uint8_t>(0)));
    QTest::mouseClick(mutes.at(1), Qt::LeftButton);
    EXPECT_EQ(read("/Setup/MuteMaster:1/On:0"), 1);
}

TEST_F(FrameViews, SendsOnFaderTargetsMoveTheMixCueOnlyForMixes)
{
    auto* sends = view<ZORVAN::View_EditorSendsOnFader>("View_EditorSendsOnFader");
    ASSERT_NE(sends, nullptr);
    ASSERT_NE(sends->scrollArea(), nullptr);
    ASSERT_NE(sends->scrollArea()->content(), nullptr);
    EXPECT_EQ(sends->scrollArea()->content()->height(), 510);
    const QList<ZORVAN::Widget_EditorChNamePlate*> plates =
        sends->findChildren<ZORVAN::Widget_EditorChNamePlate*>();
    EXPECT_EQ(plates.size(), 16);

    // With this link on, choosing a target moves an existing cue. The test then follows one cue:
    // Mix:4 stays on for targets 15 and 16, passes to StMix:2 at target 10, and goes out at target
    // 0.
    const char* link = "/ConsoleSetup/Preference:0/AutoSelect:0/SelCueLink:0";
    write(link, HVariant(static_cast<std::uint8_t>(1)));
    write("/Volatile/Cue:0/Mix:4/On:0", HVariant(static_cast<std::uint8_t>(1)));
    for (std::uint8_t fx : {15, 16}) {
        write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(fx));
        // The cast makes a failure print the target as a number; a std::uint8_t would be streamed
        // as a character.
        EXPECT_EQ(read("/Volatile/Cue:0/Mix:4/On:0"), 1) << int(fx);
    }
    write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(static_cast<std::uint8_t>(10)));
    EXPECT_EQ(read("/Volatile/Cue:0/Mix:4/On:0"), 0);
    EXPECT_EQ(read("/Volatile/Cue:0/StMix:2/On:0"), 1);
    write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(static_cast<std::uint8_t>(0)));
    EXPECT_EQ(read("/Volatile/Cue:0/StMix:2/On:0"), 0);

    // Nothing cued: a new target leaves the cues alone.
    write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(static_cast<std::uint8_t>(3)));
    // Mix:2 is the mix of target 3, as indexes are one below target numbers. It stays off because
    // the step to target 0 had already ended the last cue, leaving nothing to move.
    EXPECT_EQ(read("/Volatile/Cue:0/Mix:2/On:0"), 0);
}

// A console view with a menu of seven entries, a gap at 3.
class MenuView : public ZORVAN::ZorvanView {
public:
    MenuView(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::ZorvanView(info, parent)
    {
        // Static, so the rows outlive the constructor. Rows 0 to 6 are the seven places of the
        // menu, with row 3 as the gap; the row starting with 3 comes after them and gets no
        // button.
        static const ZORVAN::ZorvanContextMenuEntry entries[] = {
            {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", nullptr},
            {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", nullptr},
            {1, "Two\nLines", 1, 1, nullptr, nullptr},
            {0, nullptr, 0, 0, nullptr, nullptr},
            {1, "Four", 1, 1, nullptr, nullptr},
            {1, "Five", 1, 1, nullptr, nullptr},
            {1, "Six", 1, 1, nullptr, nullptr},
            {3, nullptr, 0, 0, nullptr, nullptr},
        };
        (void)contextMenu()->setItems(nullptr, entries);
    }
};

TEST_F(FrameViews, MenuShowsTheCurrentScreensEntriesAndLibraryKeyFollowsItsLED)
{
    auto* holder = new UIWidgets::DefaultViewHolder<MenuView>(gui.get(), "LayerMain", "View_FrameMenuTest", true);
    ASSERT_EQ(gui->addViewHolder(holder), 0u);
    // Creates the view without opening it. The menu panel needs an existing view under this name
    // before the notification below can bind its menu.
    ASSERT_EQ(holder->instantiate(), 0u);
    auto* menu = view<ZORVAN::View_EditorMenu>("View_EditorMenu");
    ASSERT_NE(menu, nullptr);
    QVariantMap args{{QStringLiteral("_CurrentView"), QStringLiteral("View_FrameMenuTest")}};
    ASSERT_EQ(menu->onNotify(args), 0u);
    ASSERT_EQ(menu->buttons().size(), 10);
    for (int i = 0; i < 10; ++i) {
        // The panel has ten buttons for seven places: 0, 1, 2, 4, 5 and 6 are shown, while 3 is
        // the gap and 7 to 9 have no entry.
        const bool shown = i != 3 && i < 7;
        // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
        // false while a parent is not shown.
        EXPECT_EQ(!menu->buttons().at(i)->isHidden(), shown) << i;
    }
    EXPECT_EQ(menu->buttons().at(0)->text(), QStringLiteral("Copy"));
    EXPECT_FALSE(menu->buttons().at(1)->isEnabled());
    QSignalSpy invoked(menu->menu()->item(0), &ZORVAN::ZorvanContextMenuItem::invoke);
    QTest::mouseClick(menu->buttons().at(0), Qt::LeftButton);
    EXPECT_EQ(invoked.count(), 1);
    // An unknown view name fails and leaves the earlier binding in place, which the next check
    // confirms by comparing with the test view's own menu.
    EXPECT_EQ(menu->bindMenu(QStringLiteral("View_NoSuchView")), 0x80000000u);
    EXPECT_EQ(menu->menu(), holder->view() != nullptr ? dynamic_cast<ZORVAN::ZorvanView*>(holder->view())->contextMenu()
                                                      : nullptr);
    // Closing must cut the buttons off from the menu: the same click that invoked the item before
    // now leaves the count at 1.
    ASSERT_EQ(menu->onClose(), 0u);
    QTest::mouseClick(menu->buttons().at(0), Qt::LeftButton);
    EXPECT_EQ(invoked.count(), 1);

    auto* home = view<ZORVAN::View_EditorLibraryHome>("View_EditorLibraryHome");
    ASSERT_NE(home, nullptr);
    // The LED state reaches the panel as a text value. It governs the library key and its label
    // together and leaves the home key enabled.
    QVariantMap off{{QStringLiteral("_LibraryLED"), QStringLiteral("_OFF")}};
    ASSERT_EQ(home->onNotify(off), 0u);
    EXPECT_FALSE(home->libraryButton()->isEnabled());
    EXPECT_FALSE(home->libraryLabel()->isEnabled());
    EXPECT_TRUE(home->homeButton()->isEnabled());
    QVariantMap on{{QStringLiteral("_LibraryLED"), QStringLiteral("_ON")}};
    ASSERT_EQ(home->onNotify(on), 0u);
    EXPECT_TRUE(home->libraryButton()->isEnabled());
}

// Records the panel-key presses posted to the GUI system.
class KeyRecorder : public QObject {
public:
    // Keeps the number of a key press and returns true, which stops the event before the GUI
    // system acts on it. Other events pass on unchanged.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == UIWidgets::PanelEventTypes::get().buttonPress) {
            // The cast relies on the type check above. The number is copied out because Qt deletes
            // a posted event once it has been delivered.
            keys.push_back(static_cast<UIWidgets::HUIButtonEvent*>(event)->id.value());
            return true;
        }
        return false;
    }
    std::vector<std::uint32_t> keys;
};

TEST_F(FrameViews, HomeAndLibraryPostThePanelKeys)
{
    auto* home = view<ZORVAN::View_EditorLibraryHome>("View_EditorLibraryHome");
    ASSERT_NE(home, nullptr);
    KeyRecorder recorder;
    gui->installEventFilter(&recorder);
    home->releaseHomeButtonEvent(home->homeButton());
    home->releaseLibraryButtonEvent(home->libraryButton());
    // The presses are posted, not sent, so the recorder sees them when the queue runs. The filter
    // must stay installed until then; the expected order is home, then library.
    QCoreApplication::processEvents();
    gui->removeEventFilter(&recorder);
    const std::vector<std::uint32_t> expected = {0x40000u, 0x50000u};
    EXPECT_EQ(recorder.keys, expected);
}

TEST_F(FrameViews, LibraryKeyLightsWhileTheLibraryCanOpen)
{
    auto* home = view<ZORVAN::View_EditorLibraryHome>("View_EditorLibraryHome");
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(gui->onLibraryAvailable(true), 0u);
    // The key may change some time after the call has returned, so the test polls with a limit
    // instead of checking at once.
    EXPECT_TRUE(EdTest::waitFor([&] { return home->libraryButton()->isEnabled(); }, 20000));
    ASSERT_EQ(gui->onLibraryAvailable(false), 0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return !home->libraryButton()->isEnabled(); }, 20000));
    EXPECT_TRUE(home->homeButton()->isEnabled());
}

TEST_F(FrameViews, StripViewWithoutCollectionStaysEmpty)
{
    // Declared before the view, so that it is destroyed after the view that was given its address.
    UIWidgets::ViewInfo info(QStringLiteral("LayerEditorChStrip"), QStringLiteral("View_EditorChStrip"));
    ZORVAN::View_EditorChStrip orphan(&info, nullptr);
    EXPECT_EQ(orphan.collection(), nullptr);
    QVariantMap none;
    // Without a strip collection both opening and reloading report failure, and the unit still
    // exists with an empty strip list, so callers can read it without a null check.
    EXPECT_EQ(orphan.onOpen(QRect(0, 0, 841, 220), none), 0x80000000u);
    EXPECT_EQ(orphan.reloadStrips(), 0x80000000u);
    EXPECT_TRUE(orphan.mainUnit()->strips().empty());
}

}  // namespace
