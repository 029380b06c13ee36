// The slot set-up screen's handlers over a stand-in slot set-up record: the
// rack alerts by priority, the versions, the loudspeaker tab's marks,
// identify, quick config, the loudspeaker row's four-state mute with its
// permission, and the LED blink patterns; bad answers of the record fall
// back to offline, " - - - " and no alert.
#include "Setting/View_SettingSlotSetup.h"

#include "Main/tests/model_pages_test_support.h"
#include "Service/SlotKLMItemCacheList.h"
#include "Setting/SaveLoadSlotLooks.h"
#include "ZorvanTable.h"
#include "ZorvanWidgetFactory.h"

#include "CSlotSetupUiInfo_QB48K.h"
#include "gui_PALabel.h"

#include <QEasingCurve>
#include <QSignalSpy>
#include <QTimeLine>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using ZORVAN::View_SettingSlotSetup;
using ZORVAN::Widget_LedIndicator;
using ZORVAN::Widget_SlotKLMListCell;

// A record answering from a table; identify requests are kept.
class TableRecord : public ZORVAN::ISlotSetupUiInfo_QB48K {
public:
    // Keyed by device position and item number. An absent key is how a test says that the device
    // does not answer for that item, so setting an item to 0 and leaving it out are two different
    // situations.
    std::map<std::pair<int, int>, HVariant> items;
    std::vector<std::pair<int, int>> identified;

    // Stores the value as an unsigned number. Tests that need a text in place of a number write to
    // items directly.
    void set(int device, int item, std::uint32_t value) { items[{device, item}] = HVariant(value); }
    // Positions run from 0 to 28. A position outside that range and an unset item fail with
    // different codes, and on both failures *value stays untouched, so a caller has to check the
    // result before using it.
    HResult getItem(std::int32_t position, std::int32_t item, HVariant* value) override
    {
        if (position < 0 || position > 28) {
            return 0x80000003u;
        }
        const auto it = items.find({position, item});
        if (it == items.end()) {
            return 0x80000004u;
        }
        *value = it->second;
        return 0;
    }
    // Refuses positions 3 and 4 as well as those outside 0 to 28, and a refused request is not
    // kept. The identified list therefore holds accepted requests only, in the order they arrived,
    // with 1 for on and 0 for off.
    HResult requestUnit(std::int32_t position, const HVariant& value) override
    {
        if (position == 3 || position == 4 || position < 0 || position > 28) {
            return 0x80000000u;
        }
        identified.emplace_back(position, value.toInt());
        return 0;
    }
    // The remaining calls succeed without effect; no test here reads anything back from them.
    HResult requestSpeaker(std::int32_t, const HVariant&) override { return 0; }
    HResult rebuildSpeakerList() override { return 0; }
    HResult setListener(ZORVAN::ISlotSetupListener*) override { return 0; }
    HResult clearListener(ZORVAN::ISlotSetupListener*) override { return 0; }
};

// Opens the screen through the GUI and then calls its handlers directly. The tests change the
// record between calls and expect the next call to see the new value, so the view has to read the
// record afresh instead of keeping earlier answers.
class SlotSetupScreen : public ModelPagesTest::ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SettingSlotSetup>("LayerService", "View_SettingSlotSetup");
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingSlotSetup"), QVariantMap(), false)));
        settle();
        view = screen->view<View_SettingSlotSetup>("View_SettingSlotSetup");
        ASSERT_NE(view, nullptr);
        // The record is attached only after the view has opened and settled, so nothing the view
        // does while opening reads from this table.
        view->record = &record;
        // Record positions 5, 6 and 7 make up the loudspeaker group. The tests on this view never
        // give 7 an item, so it always answers with a failure and must add nothing to the group's
        // marks.
        view->loudspeakers = {5, 6, 7};
    }
    TableRecord record;
    View_SettingSlotSetup* view = nullptr;
};

TEST_F(SlotSetupScreen, TheRackAlertIsTheHighestPriorityCodeAndOfflineRacksShowOnlyTheFirstGroup)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::uint32_t>> items;
        const char* alert;
    };
    // Item 6 is the link state, with 2 for online. The alert items are tried in the order 9, 12,
    // 13, 7, and a code without a text falls through to the next: 12 = 5 has none, so 13 = 3 gives
    // the word clock text. With link state 0 or 1 only item 9 counts, which is why 12 = 8 is
    // ignored beside 9 = 1. A link state of 5 yields no alert, even with 12 = 8 set.
    const Case cases[] = {
        {"online DIP switch over sync", {{6, 2}, {12, 8}, {13, 2}}, "Illegal DIP Switch Setting"},
        {"online 100 Mbps", {{6, 2}, {12, 0}, {13, 6}}, "Linked at 10/100Mbps. Check Cables or Switches."},
        {"offline, sync only", {{6, 1}, {9, 0}, {13, 3}}, ""},
        {"offline unit id duplicate", {{6, 0}, {9, 1}, {12, 8}}, "Two or More Devices Have Same Unit ID!"},
        {"no row for 5, word clock", {{6, 2}, {12, 5}, {13, 3}}, "Wrong Word Clock!"},
        {"patch modified last", {{6, 2}, {7, 1}}, "Dante Patch or Setting Modified"},
        {"version mismatch first group", {{6, 2}, {9, 3}, {12, 8}}, "Dante Version Mismatch"},
        {"first group out of range", {{6, 2}, {9, 7}, {13, 12}}, "Error on the Dante Secondary Port"},
        {"link state out of range", {{6, 5}, {12, 8}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, an item from the previous case would survive and could win by priority
        // over the ones under test.
        record.items.clear();
        for (const auto& i : c.items) {
            record.set(1, i.first, i.second);
        }
        EXPECT_EQ(view->alertText(1), QString::fromUtf8(c.alert));
    }
    // A text where a number belongs counts as nothing.
    record.items.clear();
    record.set(0, 6, 2);
    // As a number, 8 in item 12 would give the DIP switch text on this online rack. An empty
    // result shows that the text is not converted to a number.
    record.items[{0, 12}] = HVariant("8", 4);
    EXPECT_TRUE(view->alertText(0).isEmpty());
    // The card, a loudspeaker and devices outside the record have no rack alert.
    for (std::int32_t device : {3, 5, 29, -1, 1000}) {
        EXPECT_TRUE(view->alertText(device).isEmpty()) << device;
        EXPECT_FALSE(view->isDeviceLocked(device)) << device;
    }
}

TEST_F(SlotSetupScreen, TheTitleNamesTheScreenAsTheSetupMenuDoesInTheTitleFont)
{
    ASSERT_NE(view->titleLabel(), nullptr);
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Slot Setup"));
    EXPECT_EQ(view->titleLabel()->fontId(), View_SettingSlotSetup::kTitleFont);
    EXPECT_TRUE(view->titleLabel()->isVisibleTo(view));
}

TEST_F(SlotSetupScreen, VersionsReadTheirBytesWhileOnlineAndDashesOffline)
{
    // Tabs 1 and 2 stand for the rack at the same record position, whereas tab 3 stands for the
    // loudspeaker group.
    view->currentTab = 2;
    ASSERT_EQ(view->currentDevice(), 2);
    record.set(2, 6, 2);
    record.set(2, 14, 0x0A0B0C0Du);
    record.set(2, 15, 0x01020304u);
    record.set(2, 16, 0xFF070605u);
    EXPECT_EQ(view->versionText(2, 15), QStringLiteral("4.3.2.1"));
    EXPECT_EQ(view->versionText(2, 16), QStringLiteral("5.6.7"));
    EXPECT_EQ(view->versionText(2, 14), QStringLiteral("13.12.11.10"));
    // A text in place of the number gives an empty string while the device is online. The dashes
    // are kept for offline devices.
    record.items[{2, 14}] = HVariant("1.2", 4);
    EXPECT_TRUE(view->versionText(2, 14).isEmpty());
    // Going offline takes precedence over whatever the items hold: item 14 still contains a text
    // and item 10 was never set, yet both show dashes.
    record.set(2, 6, 1);
    for (int item : {10, 14, 15, 16}) {
        EXPECT_EQ(view->versionText(2, item), QStringLiteral(" - - - ")) << item;
    }
    // Position 4 has no link state in the record, and a failed read of it counts as offline.
    EXPECT_EQ(view->versionText(4, 15), QStringLiteral(" - - - "));
    // The label paints what the pane reads, and says it did.
    record.set(2, 6, 2);
    UIWidgets::PALabel label(view);
    label.resize(78, 12);
    QPaintEvent event(label.rect());
    // Starts as false so that the expectation below can only hold if the handler sets it itself.
    bool consumed = false;
    view->paintEventVerBk2Firm(label, event, consumed);
    EXPECT_TRUE(consumed);
}

TEST_F(SlotSetupScreen, TheLoudspeakerTabMarksAlertsAndLocksOfOnlineLoudspeakersAndIdentifiesNothing)
{
    view->currentTab = 3;
    ASSERT_EQ(view->currentDevice(), View_SettingSlotSetup::kAllLoudspeakers);
    // For a loudspeaker, item 24 = 2 means online, item 37 is the alert and item 17 the lock.
    // Loudspeaker 5 has both marks but is not online, so it must not contribute; loudspeaker 6 is
    // online and has no marks yet.
    record.set(5, 24, 1);
    record.set(5, 37, 1);
    record.set(5, 17, 1);
    record.set(6, 24, 2);
    EXPECT_TRUE(view->alertText(4).isEmpty());
    EXPECT_FALSE(view->isDeviceLocked(4));
    // One online loudspeaker with an alert is enough for the group. Alert and lock are gathered
    // separately, so the group stays unlocked until item 17 of the same online loudspeaker is set.
    record.set(6, 37, 1);
    EXPECT_EQ(view->alertText(4), QStringLiteral("Alert occurred"));
    EXPECT_FALSE(view->isDeviceLocked(4));
    record.set(6, 17, 1);
    EXPECT_TRUE(view->isDeviceLocked(4));

    UIWidgets::PAButton identify(view);
    // On the loudspeaker tab neither the press nor the release may reach the record, and the
    // button keeps its single state.
    view->pressedButtonIdentify(&identify);
    view->releasedButtonIdentify(&identify);
    EXPECT_TRUE(record.identified.empty());
    EXPECT_EQ(identify.stateCount(), 1);
    // A rack tab identifies its rack, on then off.
    view->currentTab = 1;
    view->pressedButtonIdentify(&identify);
    view->releasedButtonIdentify(&identify);
    EXPECT_EQ(record.identified, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
    // A null button is ignored even on a rack tab, where a real one would have added a third
    // request.
    view->pressedButtonIdentify(nullptr);
    EXPECT_EQ(record.identified.size(), 2u);
}

TEST_F(SlotSetupScreen, QuickConfigWarnsWhenEnrolledAndShowsTheAttentionFace)
{
    struct Case {
        std::uint32_t domain;
        std::uint32_t card;
        bool on;
        std::int32_t face;
    };
    // The face is 0 whenever quick config is off, whatever the enrolment. When on, it is 2 if the
    // domain value or the card value reports enrolment and 1 otherwise. The last case has 9 in
    // both items, which is no known enrolment value and so counts as not enrolled.
    const Case cases[] = {{0, 0, false, 0}, {0, 0, true, 1}, {2, 0, true, 2}, {0, 1, true, 2},
                          {0, 3, true, 2},  {3, 2, false, 0}, {9, 9, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.domain << "/" << c.card << "/" << c.on);
        record.set(3, 19, c.domain);
        record.set(3, 3, c.card);
        EXPECT_EQ(view->quickConfigFace(c.on), c.face);
    }
    // The button gets two states with the values 0 and 1 and starts in state 1, which the release
    // handler reads as on.
    UIWidgets::PAButton button(view, 0);
    (void)button.setStateLinked(false);
    (void)button.addState(HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 0, nullptr, nullptr);
    (void)button.addState(HVariant(std::int32_t(1)), 13, "#181818", nullptr, nullptr, 0, nullptr, nullptr);
    (void)button.setState(1, false);
    // Only the domain value is reset here. The card value is still the 9 of the last case, which
    // counts as not enrolled, so this release must not warn.
    record.set(3, 19, 0);
    view->releasedButtonQuickConfig(&button);
    EXPECT_EQ(warnings->count("WMID_DANTE_QUICKCONFIG_DISABLED"), 0);
    record.set(3, 19, 2);
    view->releasedButtonQuickConfig(&button);
    EXPECT_EQ(warnings->count("WMID_DANTE_QUICKCONFIG_DISABLED"), 1);
    (void)button.setState(0, false);
    // The domain is still enrolled, but the button is now off, so the count stays at the one
    // warning from before.
    view->releasedButtonQuickConfig(&button);
    EXPECT_EQ(warnings->count("WMID_DANTE_QUICKCONFIG_DISABLED"), 1);
}

// Keeps the requests in call order and always reports success, so a test can compare both what was
// asked and how often.
class RecordingControl : public ZORVAN::ISlotLoudspeakerControl {
public:
    std::vector<std::tuple<int, int, bool>> mutes;
    std::vector<std::tuple<int, int, bool>> identifies;
    HResult setMute(std::int32_t d, std::int32_t i, bool on) override
    {
        mutes.emplace_back(d, i, on);
        return 0;
    }
    HResult identify(std::int32_t d, std::int32_t i, bool on) override
    {
        identifies.emplace_back(d, i, on);
        return 0;
    }
};

TEST_F(SlotSetupScreen, AMutePressShowsThePendingStateAndAsksTheOppositeOfTheLoudspeakersState)
{
    Widget_SlotKLMListCell cell(view);
    RecordingControl control;
    cell.record = &record;
    cell.control = &control;
    ZORVAN::SlotKLMItemCache row(&record);
    // The slot is set before the row is handed to the cell. Slot 6 is what later arrives at the
    // control as the pair 6, 1.
    row.unitSlot = 6;
    ASSERT_EQ(cell.setItem(&row), 0u);
    Widget_SlotKLMListCell::Mute4StateButton* mute = cell.muteButton();
    ASSERT_NE(mute, nullptr);

    // Item 36 is the loudspeaker's mute. The button states are 0 for unmuted, 1 for mute pending,
    // 2 for muted and 3 for unmute pending. A press reads item 36, not the button: the reading 0
    // shows 1 and asks for true, the reading 1 shows 3 and asks for false.
    record.set(6, 36, 0);
    cell.pressedButtonMute(mute);
    EXPECT_EQ(mute->muteState(), 1);
    record.set(6, 36, 1);
    cell.pressedButtonMute(mute);
    EXPECT_EQ(mute->muteState(), 3);
    EXPECT_EQ(control.mutes, (std::vector<std::tuple<int, int, bool>>{{6, 1, true}, {6, 1, false}}));
    // With false the button shows the settled state of the current reading, which ends the pending
    // display: 3 becomes 2 for a reading of 1, and later 0 for a reading of 0.
    ASSERT_EQ(cell.updateMuteButton(false), 0u);
    EXPECT_EQ(mute->muteState(), 2);
    record.set(6, 36, 0);
    ASSERT_EQ(cell.updateMuteButton(false), 0u);
    EXPECT_EQ(mute->muteState(), 0);

    // State 4 does not exist: refused, the button as it was.
    ASSERT_EQ(mute->setMuteState(2), 0u);
    // Copied before the refused calls, so the comparison below detects a picture changed by a call
    // that returned an error.
    const QString face = QLatin1String(mute->stateFaceAt(0)->face.background);
    EXPECT_EQ(mute->setMuteState(4), 0x80000000u);
    EXPECT_EQ(mute->setMuteState(-1), 0x80000000u);
    EXPECT_EQ(mute->muteState(), 2);
    EXPECT_EQ(QLatin1String(mute->stateFaceAt(0)->face.background), face);

    // Identify reaches the loudspeaker of the row.
    cell.pressedButtonIdentify(cell.identifyButton());
    cell.releasedButtonIdentify(cell.identifyButton());
    EXPECT_EQ(control.identifies, (std::vector<std::tuple<int, int, bool>>{{6, 1, true}, {6, 1, false}}));

    // Without the slot set-up right: only the warning.
    MMSFUNC::installUserLevelImplsForQZ();
    // The right is withdrawn in the memory first and the user levels are restarted afterwards, so
    // that they start with the new value. The reverse order would leave the earlier right in
    // force.
    ASSERT_EQ(memory->set(5, "UserAccount/QZ/UserLevel/General/SlotSetup", HVariant(std::uint32_t(0)),
                          {0, 0, 0, 0, 0}),
              0u);
    (void)ZORVAN::ZorvanUserLevel::finalize();
    ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    (void)mute->setMuteState(0);
    cell.pressedButtonMute(mute);
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_EQ(mute->muteState(), 0);
    // Still the two requests from the start of the test; the denied press added none.
    EXPECT_EQ(control.mutes.size(), 2u);

    // A row that is not a loudspeaker asks nothing.
    ZORVAN::SlotKLMItemCache none(&record);
    // This row never gets a slot, so there is no mute to read. The update still succeeds, and its
    // argument true selects the pending counterpart of unmuted, which is 1.
    ASSERT_EQ(cell.setItem(&none), 0u);
    EXPECT_EQ(cell.updateMuteButton(true), 0u);
    EXPECT_EQ(mute->muteState(), 1);
}

TEST(LedIndicator, PatternsBlinkByTheTimeLinesValue)
{
    (void)ZgTest::consoleApp();
    QWidget host;
    UIWidgets::PABase a(&host);
    UIWidgets::PABase b(&host);
    Widget_LedIndicator led(&host);
    led.setLeds(&a, &b, ":/Setting/Slot/slot_system_sync_off", ":/Setting/Slot/slot_system_sync_on");
    QTimeLine line(1000);
    // A QTimeLine eases in and out by default, which would turn 300 ms into about 0.21. With the
    // linear curve the value is the time divided by 1000, so the times below map directly to
    // frames of 100 ms.
    line.setEasingCurve(QEasingCurve(QEasingCurve::Linear));
    led.setTimeLine(&line);
    struct Case {
        int mode;
        int ms;
        bool a;
        bool b;
    };
    // Mode 12 alternates: at 300 ms the second LED is lit, at 500 ms the first. Mode 3 at 1000 ms
    // covers the end of the line, where the value is 1.0: it has to give a dark frame and must not
    // wrap to frame 0, in which the second LED is lit.
    const Case cases[] = {{12, 500, true, false}, {12, 300, false, true}, {0, 700, false, true},
                          {5, 100, true, true},   {4, 100, false, false}, {14, 0, true, false},
                          {3, 1000, false, false}, {11, 250, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.ms);
        led.setMode(c.mode);
        led.setLeds(&a, &b, ":/Setting/Slot/slot_system_sync_off", ":/Setting/Slot/slot_system_sync_on");
        // Setting the time by hand updates the current value without starting the line, so the
        // test needs no event loop and no waiting.
        line.setCurrentTime(c.ms);
        led.animateBlinkedLED(line.currentValue());
        EXPECT_EQ(led.isLit(0), c.a);
        EXPECT_EQ(led.isLit(1), c.b);
        // The picture has to agree with isLit. It is compared for the second LED only.
        EXPECT_EQ(QLatin1String(b.face().face.background),
                  QLatin1String(c.b ? ":/Setting/Slot/slot_system_sync_on" : ":/Setting/Slot/slot_system_sync_off"));
    }
    // Mode 3 over its ten frames: on, off, on, off, on, then five dark.
    led.setMode(3);
    std::vector<bool> seen;
    for (int frame = 0; frame < 10; ++frame) {
        // The 50 ms offset samples the middle of a frame, from 0.05 to 0.95, so rounding cannot
        // move a sample into the neighbouring frame.
        line.setCurrentTime(frame * 100 + 50);
        led.animateBlinkedLED(line.currentValue());
        seen.push_back(led.isLit(1));
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, true, false, false, false, false, false}));
    // A disabled LED goes dark; without a time line the first frame shows.
    b.setEnabled(false);
    // Mode 5 lights both LEDs, so the dark second LED can only come from its being disabled, while
    // the first stays lit.
    led.setMode(5);
    led.setLeds(&a, &b, ":/Setting/Slot/slot_system_sync_off", ":/Setting/Slot/slot_system_sync_on");
    led.animateBlinkedLED(0.9);
    EXPECT_FALSE(led.isLit(1));
    EXPECT_TRUE(led.isLit(0));
    led.setTimeLine(nullptr);
    led.setMode(13);
    led.setLeds(&a, &b, ":/Setting/Slot/slot_system_sync_off", ":/Setting/Slot/slot_system_sync_on");
    // The value 0.9 would select a late frame, but without a time line it is disregarded.
    led.animateBlinkedLED(0.9);
    EXPECT_TRUE(led.isLit(0));
    // Modes end at 14 and the LED index is 0 or 1; anything past those has no pattern, and callers
    // must expect a null pointer.
    EXPECT_EQ(Widget_LedIndicator::pattern(15, 0), nullptr);
    EXPECT_EQ(Widget_LedIndicator::pattern(3, 2), nullptr);
}

// The loudspeaker page of the slot set-up screen as its owner would build
// it: the screen's widgets, the loudspeaker list over the stand-in record
// in a table of loudspeaker rows, header and version buttons wired to their
// handlers, a touch on a row to selectedCell.
class LoudspeakerPage : public View_SettingSlotSetup, public UIWidgets::PATable::ICallBack {
public:
    LoudspeakerPage(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingSlotSetup(info, parent)
    {
        // The widgets have to exist before the lookups below, which find them by name. Each lookup
        // tolerates a missing widget, so a page without the list area simply keeps no table, which
        // the fixture checks.
        ZORVAN::ZorvanWidgetFactory factory;
        (void)factory.create(this, ZORVAN::SaveLoadSlotLooks::slotSetupTable());
        for (const char* hidden : {"BasePEXInputPane", "BasePEXInput", "BasePEXIOutput", "BasePEXInfoPane"}) {
            if (auto* w = findChild<QWidget*>(QLatin1String(hidden))) {
                w->hide();
            }
        }
        for (const char* name : {"ButtonHeaderDevice", "ButtonHeaderPatch", "ButtonHeaderMute"}) {
            if (auto* b = findChild<UIWidgets::PAButton*>(QLatin1String(name))) {
                headerButtons << b;
                (void)connect(b, &UIWidgets::PAButton::released, this, &View_SettingSlotSetup::releaseListHeaderButton);
            }
        }
        if (auto* b = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonVersion"))) {
            (void)connect(b, &UIWidgets::PAButton::released, this, &View_SettingSlotSetup::releaseVersionButton);
        }
        if (auto* area = findChild<QWidget*>(QStringLiteral("BaseKLMList"))) {
            loudspeakerTable = new ZORVAN::ZorvanTable(area, 2, 0, this);
            // With rows of 51 pixels the height of 204 shows exactly four. Six rows take 306
            // pixels, so the list can scroll by at most 102.
            loudspeakerTable->setGeometry(0, 0, 726, 204);
        }
    }
    bool isListTable() override { return true; }
    // The cell takes the page's record pointer as it is at this moment. The page must therefore
    // have its record before the table has rows to build cells for; a later change of the pointer
    // does not reach existing cells.
    UIWidgets::PATableCell* createCell(UIWidgets::PATable*, int index, QWidget* parent) override
    {
        auto* cell = new Widget_SlotKLMListCell(parent);
        cell->record = record;
        (void)cell->setRow(index);
        (void)connect(cell, &Widget_SlotKLMListCell::released, this, &View_SettingSlotSetup::selectedCell);
        return cell;
    }
    HResult updateCell(UIWidgets::PATable*, int index, UIWidgets::PATableCell* cell) override
    {
        // The cast holds because createCell builds no other type. Index and row are both set anew,
        // since after a sort the same cell may show a different loudspeaker; an index outside the
        // list passes a null row.
        auto* c = static_cast<Widget_SlotKLMListCell*>(cell);
        (void)c->setRow(index);
        (void)c->setItem(row(index));
        return 0;
    }
    int cellExtent(UIWidgets::PATable*, int) override { return kRowPitch; }
    // The selection is stored in the list's row and not in the cell, so it moves along when the
    // rows are sorted. An index without a row is accepted and ignored.
    HResult setRowSelected(UIWidgets::PATable*, int index, bool selected) override
    {
        if (ZORVAN::SlotKLMItemCache* r = row(index)) {
            r->isSelected = selected;
        }
        return 0;
    }
    bool isRowSelected(UIWidgets::PATable*, int index) override
    {
        const ZORVAN::SlotKLMItemCache* r = row(index);
        return r != nullptr && r->isSelected;
    }
    // Returns null without a list or for an index outside it. The pointer goes into the vector of
    // rows: a sort puts another loudspeaker behind the same address and a rebuild may invalidate
    // it, so it should not be kept.
    ZORVAN::SlotKLMItemCache* row(int index) const
    {
        if (loudspeakerList == nullptr || index < 0 || static_cast<std::size_t>(index) >= loudspeakerList->rows.size()) {
            return nullptr;
        }
        return &loudspeakerList->rows[static_cast<std::size_t>(index)];
    }
};

// Shows the page with six loudspeakers in the record and operates it with simulated clicks, so a
// test passes through the table, its callbacks and the handlers together. The helpers read the
// result from the list itself.
class LoudspeakerListScreen : public ModelPagesTest::ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        // Six connected loudspeakers in the card's order; the last two have
        // no source channel.
        const std::pair<const char*, std::uint32_t> units[] = {
            {"Fill L", ZORVAN::ZorvanChInfo(9, 3).encode()}, {"Main L", ZORVAN::ZorvanChInfo(9, 0).encode()},
            {"Delay", ZORVAN::ZorvanChInfo(4, 1).encode()},  {"Sub A", ZORVAN::ZorvanChInfo(9, 1).encode()},
            {"Center", 0xFFFFFFFFu},                         {"Main R", 0xFFFFFFFFu}};
        // The loudspeaker count, which has to match the six positions 5 to 10 filled below.
        record.set(4, 22, 6);
        for (int i = 0; i < 6; ++i) {
            const int slot = 5 + i;
            record.set(slot, 24, 2);
            record.items[{slot, 30}] = HVariant("KLM25-K", 8);
            const std::string name = units[i].first;
            // The length passed includes the terminating zero, hence the added 1.
            record.items[{slot, 29}] = HVariant(name.c_str(), static_cast<int>(name.size()) + 1);
            // A loudspeaker without a source gets no item 33 at all, so reading it fails.
            if (units[i].second != 0xFFFFFFFFu) {
                record.set(slot, 33, units[i].second);
            }
        }
        screen->add<LoudspeakerPage>("LayerService", "View_SettingSlotLoudspeakers");
        show();
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingSlotLoudspeakers"), QVariantMap(), false)));
        settle();
        page = screen->view<LoudspeakerPage>("View_SettingSlotLoudspeakers");
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->loudspeakerTable, nullptr);
        // The order matters: the page gets the record first, the list is filled from the same
        // record, and only then does the page get the list and refresh, so that the cells are
        // built with both in place.
        page->record = &record;
        list = std::make_unique<ZORVAN::SlotKLMItemCacheList>(0, 0, 0, &record);
        ASSERT_EQ(list->update(nullptr), 0u);
        page->loudspeakerList = list.get();
        ASSERT_EQ(page->refreshLoudspeakerList(0, false, QString(), -1, false), 0u);
        settle();
    }
    void TearDown() override
    {
        // The page may outlive this point while the base class closes the screen, so it is
        // detached from the list first. The pointer can be null, because googletest runs TearDown
        // even after a failed assertion in SetUp.
        if (page != nullptr) {
            page->loudspeakerList = nullptr;
        }
        ModelPages::TearDown();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (ZORVAN::SlotKLMItemCache& r : list->rows) {
            // A string cannot be built from a null pointer, so a row without a display text is
            // listed as empty.
            out.emplace_back(r.displayValue().toString() != nullptr ? r.displayValue().toString() : "");
        }
        return out;
    }
    std::string selectedName() const
    {
        std::int32_t at = -1;
        // A reference is returned even when nothing is selected, so the row counts only if the
        // index came back as 0 or higher.
        ZORVAN::SlotKLMItemCache& r = list->selected(&at);
        return at >= 0 && r.displayValue().toString() != nullptr ? r.displayValue().toString() : "";
    }
    int selectedIndex() const
    {
        std::int32_t at = -1;
        (void)list->selected(&at);
        return at;
    }
    // The live cell showing the row.
    QWidget* cellOf(int index) const
    {
        // Only rows with a live cell can be found. For others the result is null, so a test should
        // touch only rows that are in view.
        for (ZORVAN::ZorvanTableCell* c : page->loudspeakerTable->liveCells()) {
            if (c->row() == index) {
                return c;
            }
        }
        return nullptr;
    }
    // A touch on the row's live cell; the list runs its snap animation after
    // every touch (to where it stands), which is waited for, so that it does
    // not pull back an offset set later.
    void touchRow(int index)
    {
        // The spy is created before the click so that an animation finishing during the click is
        // counted too.
        QSignalSpy finished(page->loudspeakerTable, &UIWidgets::PAScrollArea::animationFinished);
        click(cellOf(index), QPoint(150, 25));
        // The wait ends at the next signal or after ten seconds, so it adds the one that is
        // outstanding when the click has already produced the other.
        if (finished.count() < 2) {
            (void)finished.wait(10000);
        }
        EXPECT_GE(finished.count(), 2);
        settle();
    }
    void press(const char* button)
    {
        click(page->findChild<UIWidgets::PAButton*>(QLatin1String(button)), QPoint(20, 20));
        settle();
    }

    TableRecord record;
    LoudspeakerPage* page = nullptr;
    std::unique_ptr<ZORVAN::SlotKLMItemCacheList> list;
};

TEST_F(LoudspeakerListScreen, HeaderPressesSortTheRowsAndKeepTheSelectedLoudspeakerWhereItStood)
{
    EXPECT_EQ(names(), (std::vector<std::string>{"Fill L", "Main L", "Delay", "Sub A", "Center", "Main R"}));
    EXPECT_EQ(page->loudspeakerTable->cellCount(), 6);
    // A touch on the second row selects it.
    touchRow(1);
    EXPECT_EQ(selectedName(), "Main L");
    EXPECT_EQ(page->loudspeakerTable->selectedIndex(), 1);

    struct Step {
        const char* header;
        std::int32_t column;
        bool descending;
        std::vector<std::string> order;
        int selected;
        int offset;  // keeps "Main L" 51 pixels below the list's top
    };
    // Another column starts ascending and a second press on the same header turns the order round.
    // Loudspeakers without a source stay last in both directions. The offset is the new index
    // times 51 minus the 51 pixels at which "Main L" stood: index 3 gives 153 - 51 = 102, index 1
    // gives 0.
    const Step steps[] = {
        {"ButtonHeaderDevice", 1, false, {"Center", "Delay", "Fill L", "Main L", "Main R", "Sub A"}, 3, 102},
        {"ButtonHeaderDevice", 1, true, {"Sub A", "Main R", "Main L", "Fill L", "Delay", "Center"}, 2, 51},
        // Output: by channel kind then index, units without a source last.
        {"ButtonHeaderPatch", 2, false, {"Delay", "Main L", "Sub A", "Fill L", "Main R", "Center"}, 1, 0},
        {"ButtonHeaderPatch", 2, true, {"Fill L", "Sub A", "Main L", "Delay", "Main R", "Center"}, 2, 51},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.header << (s.descending ? " descending" : " ascending"));
        press(s.header);
        EXPECT_EQ(list->sortColumn(), s.column);
        EXPECT_EQ(list->sortDirection(), s.descending);
        EXPECT_EQ(names(), s.order);
        EXPECT_EQ(selectedName(), "Main L");
        EXPECT_EQ(selectedIndex(), s.selected);
        EXPECT_EQ(page->loudspeakerTable->selectedIndex(), s.selected);
        EXPECT_EQ(page->loudspeakerTable->offsetValue(), s.offset);
        // Only the selected row is selected, and its live cell shows it.
        int count = 0;
        for (const ZORVAN::SlotKLMItemCache& r : list->rows) {
            count += r.isSelected ? 1 : 0;
        }
        EXPECT_EQ(count, 1);
        auto* cell = dynamic_cast<Widget_SlotKLMListCell*>(cellOf(s.selected));
        ASSERT_NE(cell, nullptr);
        // Comparing addresses shows that the cell is bound to the row now at this index, and not
        // to the place where the loudspeaker stood before the sort.
        EXPECT_EQ(cell->loudspeakerRow(), &list->rows[static_cast<std::size_t>(s.selected)]);
    }
    // Ties on the output (the two without a source) keep the older name key:
    // "Main R" before "Center" came from the descending name order.
    // Without a selection a press sorts and leaves the offset.
    ASSERT_EQ(page->loudspeakerTable->deselectAll(), 0u);
    page->loudspeakerTable->setOffsetValue(0);
    // The device column was last sorted descending, but the patch column was used in between, so
    // this press starts ascending again.
    press("ButtonHeaderDevice");
    EXPECT_EQ(names(), (std::vector<std::string>{"Center", "Delay", "Fill L", "Main L", "Main R", "Sub A"}));
    EXPECT_EQ(selectedIndex(), -1);
    EXPECT_EQ(page->loudspeakerTable->offsetValue(), 0);
}

TEST_F(LoudspeakerListScreen, TheVersionButtonRebuildsTheRowsInTheirSortAndKeepsTheSelection)
{
    press("ButtonHeaderDevice");
    ASSERT_EQ(names(), (std::vector<std::string>{"Center", "Delay", "Fill L", "Main L", "Main R", "Sub A"}));
    touchRow(2);
    ASSERT_EQ(selectedName(), "Fill L");
    // A unit renamed on the card shows after the rebuild, in its sorted place.
    record.items[{5, 29}] = HVariant("Alpha", 6);
    auto* version = page->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonVersion"));
    ASSERT_NE(version, nullptr);
    press("ButtonVersion");
    EXPECT_TRUE(list->mode);
    EXPECT_EQ(version->isOn(), list->mode);
    for (const ZORVAN::SlotKLMItemCache& r : list->rows) {
        EXPECT_TRUE(r.listMode);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Center", "Delay", "Main L", "Main R", "Sub A"}));
    // The selected loudspeaker is found again by its name: "Fill L" is gone,
    // so nothing is selected and the list stays where it was.
    EXPECT_EQ(selectedIndex(), -1);
    EXPECT_EQ(page->loudspeakerTable->offsetValue(), 0);

    // A second press goes back and keeps a selection that still exists.
    touchRow(3);
    // Row 3 covers the pixels 153 to 204, the last row fully in view at offset 0, so it can be
    // touched and the offset has no need to change after the rebuild.
    ASSERT_EQ(selectedName(), "Main L");
    press("ButtonVersion");
    EXPECT_FALSE(list->mode);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Center", "Delay", "Main L", "Main R", "Sub A"}));
    EXPECT_EQ(selectedName(), "Main L");
    EXPECT_EQ(page->loudspeakerTable->selectedIndex(), 3);
    EXPECT_EQ(page->loudspeakerTable->offsetValue(), 0);
}

TEST_F(LoudspeakerListScreen, TheHandlersWithoutATableOrListDoNothing)
{
    // The pointer is kept so that the table can be put back for the second half of the test.
    ZORVAN::ZorvanTable* table = page->loudspeakerTable;
    page->loudspeakerTable = nullptr;
    EXPECT_EQ(page->refreshLoudspeakerList(0, true, QStringLiteral("Main L"), -1, true), 0x80000000u);
    auto* header = page->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonHeaderDevice"));
    page->releaseListHeaderButton(header);
    // The header handler must not leave a sort key behind when there is no table to refresh;
    // otherwise list and display would disagree.
    EXPECT_TRUE(list->sortKeys().empty());
    // With the table back, the null button is the only thing missing in the next two calls.
    page->loudspeakerTable = table;
    page->releaseListHeaderButton(nullptr);
    page->releaseVersionButton(nullptr);
    EXPECT_TRUE(list->sortKeys().empty());
    EXPECT_FALSE(list->mode);
    // selectedCell selects a row the list does not have selected yet.
    page->selectedCell(nullptr, 4);
    EXPECT_EQ(selectedIndex(), 4);
    page->selectedCell(nullptr, 4);
    EXPECT_EQ(selectedIndex(), 4);
}

}  // namespace
