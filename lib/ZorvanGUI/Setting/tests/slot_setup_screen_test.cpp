// The slot set-up screen's handlers over a stand-in slot set-up record: the
// rack alerts by priority, the versions, the loudspeaker tab's marks,
// identify, quick config, the loudspeaker row's four-state mute with its
// permission, and the LED blink patterns; bad answers of the record fall
// back to offline, " - - - " and no alert.
#include "Setting/View_SettingSlotSetup.h"

#include "Main/tests/model_pages_test_support.h"
#include "Service/SlotKLMItemCacheList.h"

#include "CSlotSetupUiInfo_QB48K.h"
#include "gui_PALabel.h"

#include <QEasingCurve>
#include <QTimeLine>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

using ZORVAN::View_SettingSlotSetup;
using ZORVAN::Widget_LedIndicator;
using ZORVAN::Widget_SlotKLMListCell;

// A record answering from a table; identify requests are kept.
class TableRecord : public ZORVAN::ISlotSetupUiInfo_QB48K {
public:
    std::map<std::pair<int, int>, HVariant> items;
    std::vector<std::pair<int, int>> identified;

    void set(int device, int item, std::uint32_t value) { items[{device, item}] = HVariant(value); }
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
    HResult requestUnit(std::int32_t position, const HVariant& value) override
    {
        if (position == 3 || position == 4 || position < 0 || position > 28) {
            return 0x80000000u;
        }
        identified.emplace_back(position, value.toInt());
        return 0;
    }
    HResult requestSpeaker(std::int32_t, const HVariant&) override { return 0; }
    HResult rebuildSpeakerList() override { return 0; }
    HResult setListener(ZORVAN::ISlotSetupListener*) override { return 0; }
    HResult clearListener(ZORVAN::ISlotSetupListener*) override { return 0; }
};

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
        view->record = &record;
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
        record.items.clear();
        for (const auto& i : c.items) {
            record.set(1, i.first, i.second);
        }
        EXPECT_EQ(view->alertText(1), QString::fromUtf8(c.alert));
    }
    // A text where a number belongs counts as nothing.
    record.items.clear();
    record.set(0, 6, 2);
    record.items[{0, 12}] = HVariant("8", 4);
    EXPECT_TRUE(view->alertText(0).isEmpty());
    // The card, a loudspeaker and devices outside the record have no rack alert.
    for (std::int32_t device : {3, 5, 29, -1, 1000}) {
        EXPECT_TRUE(view->alertText(device).isEmpty()) << device;
        EXPECT_FALSE(view->isDeviceLocked(device)) << device;
    }
}

TEST_F(SlotSetupScreen, VersionsReadTheirBytesWhileOnlineAndDashesOffline)
{
    view->currentTab = 2;
    ASSERT_EQ(view->currentDevice(), 2);
    record.set(2, 6, 2);
    record.set(2, 14, 0x0A0B0C0Du);
    record.set(2, 15, 0x01020304u);
    record.set(2, 16, 0xFF070605u);
    EXPECT_EQ(view->versionText(2, 15), QStringLiteral("4.3.2.1"));
    EXPECT_EQ(view->versionText(2, 16), QStringLiteral("5.6.7"));
    EXPECT_EQ(view->versionText(2, 14), QStringLiteral("13.12.11.10"));
    record.items[{2, 14}] = HVariant("1.2", 4);
    EXPECT_TRUE(view->versionText(2, 14).isEmpty());
    record.set(2, 6, 1);
    for (int item : {10, 14, 15, 16}) {
        EXPECT_EQ(view->versionText(2, item), QStringLiteral(" - - - ")) << item;
    }
    EXPECT_EQ(view->versionText(4, 15), QStringLiteral(" - - - "));
    // The label paints what the pane reads, and says it did.
    record.set(2, 6, 2);
    UIWidgets::PALabel label(view);
    label.resize(78, 12);
    QPaintEvent event(label.rect());
    bool consumed = false;
    view->paintEventVerBk2Firm(label, event, consumed);
    EXPECT_TRUE(consumed);
}

TEST_F(SlotSetupScreen, TheLoudspeakerTabMarksAlertsAndLocksOfOnlineLoudspeakersAndIdentifiesNothing)
{
    view->currentTab = 3;
    ASSERT_EQ(view->currentDevice(), View_SettingSlotSetup::kAllLoudspeakers);
    record.set(5, 24, 1);
    record.set(5, 37, 1);
    record.set(5, 17, 1);
    record.set(6, 24, 2);
    EXPECT_TRUE(view->alertText(4).isEmpty());
    EXPECT_FALSE(view->isDeviceLocked(4));
    record.set(6, 37, 1);
    EXPECT_EQ(view->alertText(4), QStringLiteral("Alert occurred"));
    EXPECT_FALSE(view->isDeviceLocked(4));
    record.set(6, 17, 1);
    EXPECT_TRUE(view->isDeviceLocked(4));

    UIWidgets::PAButton identify(view);
    view->pressedButtonIdentify(&identify);
    view->releasedButtonIdentify(&identify);
    EXPECT_TRUE(record.identified.empty());
    EXPECT_EQ(identify.stateCount(), 1);
    // A rack tab identifies its rack, on then off.
    view->currentTab = 1;
    view->pressedButtonIdentify(&identify);
    view->releasedButtonIdentify(&identify);
    EXPECT_EQ(record.identified, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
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
    const Case cases[] = {{0, 0, false, 0}, {0, 0, true, 1}, {2, 0, true, 2}, {0, 1, true, 2},
                          {0, 3, true, 2},  {3, 2, false, 0}, {9, 9, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.domain << "/" << c.card << "/" << c.on);
        record.set(3, 19, c.domain);
        record.set(3, 3, c.card);
        EXPECT_EQ(view->quickConfigFace(c.on), c.face);
    }
    UIWidgets::PAButton button(view, 0);
    (void)button.setStateLinked(false);
    (void)button.addState(HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 0, nullptr, nullptr);
    (void)button.addState(HVariant(std::int32_t(1)), 13, "#181818", nullptr, nullptr, 0, nullptr, nullptr);
    (void)button.setState(1, false);
    record.set(3, 19, 0);
    view->releasedButtonQuickConfig(&button);
    EXPECT_EQ(warnings->count("WMID_DANTE_QUICKCONFIG_DISABLED"), 0);
    record.set(3, 19, 2);
    view->releasedButtonQuickConfig(&button);
    EXPECT_EQ(warnings->count("WMID_DANTE_QUICKCONFIG_DISABLED"), 1);
    (void)button.setState(0, false);
    view->releasedButtonQuickConfig(&button);
    EXPECT_EQ(warnings->count("WMID_DANTE_QUICKCONFIG_DISABLED"), 1);
}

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
    row.unitSlot = 6;
    ASSERT_EQ(cell.setItem(&row), 0u);
    Widget_SlotKLMListCell::Mute4StateButton* mute = cell.muteButton();
    ASSERT_NE(mute, nullptr);

    record.set(6, 36, 0);
    cell.pressedButtonMute(mute);
    EXPECT_EQ(mute->muteState(), 1);
    record.set(6, 36, 1);
    cell.pressedButtonMute(mute);
    EXPECT_EQ(mute->muteState(), 3);
    EXPECT_EQ(control.mutes, (std::vector<std::tuple<int, int, bool>>{{6, 1, true}, {6, 1, false}}));
    ASSERT_EQ(cell.updateMuteButton(false), 0u);
    EXPECT_EQ(mute->muteState(), 2);
    record.set(6, 36, 0);
    ASSERT_EQ(cell.updateMuteButton(false), 0u);
    EXPECT_EQ(mute->muteState(), 0);

    // State 4 does not exist: refused, the button as it was.
    ASSERT_EQ(mute->setMuteState(2), 0u);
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
    ASSERT_EQ(memory->set(5, "UserAccount/QZ/UserLevel/General/SlotSetup", HVariant(std::uint32_t(0)),
                          {0, 0, 0, 0, 0}),
              0u);
    (void)ZORVAN::ZorvanUserLevel::finalize();
    ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    (void)mute->setMuteState(0);
    cell.pressedButtonMute(mute);
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_EQ(mute->muteState(), 0);
    EXPECT_EQ(control.mutes.size(), 2u);

    // A row that is not a loudspeaker asks nothing.
    ZORVAN::SlotKLMItemCache none(&record);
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
    line.setEasingCurve(QEasingCurve(QEasingCurve::Linear));
    led.setTimeLine(&line);
    struct Case {
        int mode;
        int ms;
        bool a;
        bool b;
    };
    const Case cases[] = {{12, 500, true, false}, {12, 300, false, true}, {0, 700, false, true},
                          {5, 100, true, true},   {4, 100, false, false}, {14, 0, true, false},
                          {3, 1000, false, false}, {11, 250, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.ms);
        led.setMode(c.mode);
        led.setLeds(&a, &b, ":/Setting/Slot/slot_system_sync_off", ":/Setting/Slot/slot_system_sync_on");
        line.setCurrentTime(c.ms);
        led.animateBlinkedLED(line.currentValue());
        EXPECT_EQ(led.isLit(0), c.a);
        EXPECT_EQ(led.isLit(1), c.b);
        EXPECT_EQ(QLatin1String(b.face().face.background),
                  QLatin1String(c.b ? ":/Setting/Slot/slot_system_sync_on" : ":/Setting/Slot/slot_system_sync_off"));
    }
    // Mode 3 over its ten frames: on, off, on, off, on, then five dark.
    led.setMode(3);
    std::vector<bool> seen;
    for (int frame = 0; frame < 10; ++frame) {
        line.setCurrentTime(frame * 100 + 50);
        led.animateBlinkedLED(line.currentValue());
        seen.push_back(led.isLit(1));
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, true, false, false, false, false, false}));
    // A disabled LED goes dark; without a time line the first frame shows.
    b.setEnabled(false);
    led.setMode(5);
    led.setLeds(&a, &b, ":/Setting/Slot/slot_system_sync_off", ":/Setting/Slot/slot_system_sync_on");
    led.animateBlinkedLED(0.9);
    EXPECT_FALSE(led.isLit(1));
    EXPECT_TRUE(led.isLit(0));
    led.setTimeLine(nullptr);
    led.setMode(13);
    led.setLeds(&a, &b, ":/Setting/Slot/slot_system_sync_off", ":/Setting/Slot/slot_system_sync_on");
    led.animateBlinkedLED(0.9);
    EXPECT_TRUE(led.isLit(0));
    EXPECT_EQ(Widget_LedIndicator::pattern(15, 0), nullptr);
    EXPECT_EQ(Widget_LedIndicator::pattern(3, 2), nullptr);
}

}  // namespace
