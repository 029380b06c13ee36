// The screenshot scenes of the slot set-up and time screens' handlers
// (scripts/scenes/<scene>.sh), each the editor's console screen of 800 x 480
// over the QZ6 memory with hosts built around the handlers:
//   "zorvan-setting-time-clock"        the time screen's clock at 9:15:30;
//   "zorvan-setting-slot-rack-alert"   rack 1 online with the DIP switch
//                                      alert, its lamps, quick config,
//                                      +48V master and versions;
//   "zorvan-setting-slot-loudspeakers" the loudspeaker tab, its rows in the
//                                      four mute states with their outputs.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "Main/View_ToolBar.h"
#include "Service/SlotKLMItemCacheList.h"
#include "Setting/PreferenceTimeLogRowLooks.h"
#include "Setting/SaveLoadSlotLooks.h"
#include "Setting/View_SettingSlotSetup.h"
#include "Setting/View_SettingUserAccount.h"
#include "ZorvanWidgetFactory.h"

#include "CSlotSetupUiInfo_QB48K.h"
#include "ZorvanChInfo.h"
#include "gui_PALabel.h"

#include <cstdio>
#include <vector>

namespace {

using namespace ZORVAN;

// A time screen that can be drawn without the program around it: it builds its own widgets from
// the looks table, connects the clock's painting and replaces the local time with a fixed one.
class SceneTimeScreen : public View_SettingTime {
public:
    SceneTimeScreen(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingTime(info, parent)
    {
        // The widgets must be created before findChild() can see them, so the connection comes
        // second.
        ZorvanWidgetFactory factory;
        (void)factory.create(this, PreferenceTimeLogRowLooks::timeScreenTable());
        // If the table makes no "Clock", the screen is still built, just without a painted clock.
        if (auto* clock = findChild<UIWidgets::PAWidget*>(QStringLiteral("Clock"))) {
            (void)connect(clock, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SettingTime::paintClock);
        }
    }

protected:
    // A fixed time gives the same picture at each run. The override takes effect only once the
    // base constructor is done, as a virtual call made from there would still reach the base
    // version.
    QTime localTime() const override { return QTime(9, 15, 30); }
};

// The screen's tabs, which the screen's own construction would make: a
// unit button per rack and one for the loudspeakers, the current one lit.
// Tags 0 to 3 stand for tabs 0 to 3 (devices 0, 1, 2 and 4).
void addSlotTabs(View_SettingSlotSetup* view, int current)
{
    // The order is the order of the tags, so an entry's position decides which tab it stands for.
    static const char* const kTabs[4] = {"UNIT 1", "UNIT 2", "UNIT 3", "SPEAKERS"};
    for (int i = 0; i < 4; ++i) {
        auto* tab = new UIWidgets::PAButton(view, 2, QLatin1String(kTabs[i]));
        tab->setObjectName(QStringLiteral("ButtonUnit%1").arg(i + 1));
        tab->setTag(static_cast<std::uint32_t>(i));
        // Decides both the text colour and the picture, so exactly one tab looks chosen when
        // current is 0 to 3.
        const bool lit = i == current;
        (void)tab->addState(HVariant(std::int32_t(0)), 13, lit ? "#181818" : "#dadada", nullptr, nullptr, 3,
                            lit ? ":/Common/Button/bt_tab_c_on" : ":/Common/Button/bt_tab_c_off",
                            ":/Common/Button/bt_tab_c_off_handled");
        // Tabs are 104 wide at a step of 106, which leaves a gap of 2. Tab 0 starts at x = 190 and
        // tab 3 at 190 + 3 * 106 = 508.
        tab->setGeometry(190 + i * 106, 60, 104, 42);
        (void)QObject::connect(tab, &UIWidgets::PAWidget::delegatePaintEvent, view,
                               &View_SettingSlotSetup::paintEventUnitIDButton);
    }
    // Keeps the view's own idea of the current tab equal to the one drawn as lit.
    view->currentTab = current;
}

// The slot set-up screen with its pane's painting connected, the tabs and
// the alert of the current rack written under the pane.
class SceneSlotScreen : public View_SettingSlotSetup {
public:
    // Creates the widgets first, as all the lookups below depend on them. The tabs and the alert
    // come last, which stacks them above the widgets from the table.
    SceneSlotScreen(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingSlotSetup(info, parent)
    {
        ZorvanWidgetFactory factory;
        (void)factory.create(this, SaveLoadSlotLooks::slotSetupTable());
        using Delegate = void (View_SettingSlotSetup::*)(UIWidgets::PAWidget&, QPaintEvent&, bool&);
        // Pairs a widget's object name with the handler that paints it. A new pane part needs just
        // another entry here.
        const std::pair<const char*, Delegate> pane[] = {
            {"BaseLedBackground", &View_SettingSlotSetup::paintEventPexLedBackground},
            {"BasePexLogo", &View_SettingSlotSetup::paintEventPexLogo},
            {"PexQuickConfig", &View_SettingSlotSetup::paintEventPexQuickConfig},
            {"Pex48VMaster", &View_SettingSlotSetup::paintEventPex48VMaster},
            {"VerBK2Soft", &View_SettingSlotSetup::paintEventVerBk2Soft},
            {"VerBk2Firm", &View_SettingSlotSetup::paintEventVerBk2Firm},
            {"VerBk2Halvex", &View_SettingSlotSetup::paintEventVerBk2Halvex}};
        // Names that the table did not create are passed over, so a missing widget costs only its
        // own painting.
        for (const auto& p : pane) {
            if (auto* w = findChild<UIWidgets::PAWidget*>(QLatin1String(p.first))) {
                (void)connect(w, &UIWidgets::PAWidget::delegatePaintEvent, this, p.second);
            }
        }
        // The first "VerPexFirm" is the rack firmware, the second a caption.
        const QList<UIWidgets::PALabel*> firm = findChildren<UIWidgets::PALabel*>(QStringLiteral("VerPexFirm"));
        // The system and sync lamp pairs: system A lit, B dark; sync both lit.
        const std::pair<const char*, int> lamps[] = {{"BaseSysLED", 9}, {"BaseSyncLED", 5}};
        // Each place gets an indicator of its own, with the mode taken from the second number of
        // the pair: 9 for the system lamps and 5 for the sync lamps.
        for (const auto& lamp : lamps) {
            auto* place = findChild<UIWidgets::PAWidget*>(QLatin1String(lamp.first));
            if (place == nullptr) {
                continue;
            }
            // The place is the parent, so Qt deletes the indicator along with it.
            auto* pair = new Widget_LedIndicator(place);
            pair->setDebuggable(false);  // no frame of its own between the lamps
            // Uses rect(), not geometry(), because a child's position counts from its parent's
            // corner; the indicator then covers the place exactly.
            pair->setGeometry(place->rect());
            (void)factory.create(pair, SaveLoadSlotLooks::ledIndicatorTable());
            // The two lamps are looked up inside this indicator, so the equal names in the other
            // one cannot be mixed up with them. They exist only after the factory call above.
            pair->setLeds(pair->findChild<UIWidgets::PAWidget*>(QStringLiteral("LeftLED")),
                          pair->findChild<UIWidgets::PAWidget*>(QStringLiteral("RightLED")),
                          ":/Setting/Slot/slot_system_sync_off", ":/Setting/Slot/slot_system_sync_on");
            // The mode is set after the lamps are known and the blink step is then run once by
            // hand.
            pair->setMode(lamp.second);
            pair->animateBlinkedLED(0.0);
        }
        // first() must not be called on an empty list, hence the test.
        if (!firm.isEmpty()) {
            (void)connect(firm.first(), &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_SettingSlotSetup::paintEventVerPexFirm);
        }
        if (auto* qc = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonQuickConfig"))) {
            (void)connect(qc, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_SettingSlotSetup::paintEventQuickConfigButton);
        }
        // Tab 0 is UNIT 1, the rack whose status drawSettingSlotRackAlert() fills in.
        addSlotTabs(this, 0);
        // Made without a text; the scene sets one after the rack's status is in the record.
        alert = new UIWidgets::PALabel(this);
        alert->setGeometry(40, 320, 560, 30);
        (void)alert->setFontId(12);
        (void)alert->setTextColor(QColor(QStringLiteral("#ff6a4d")));
        (void)alert->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        (void)alert->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
        // Hides the list area, so that it does not lie over the rack pane and the alert.
        if (auto* list = findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseListArea"))) {
            list->hide();
        }
    }
    // Owned by the screen as its Qt parent; this pointer only lets the scene reach the label.
    UIWidgets::PALabel* alert = nullptr;
};

// The loudspeaker page: the list area shown with four rows over it, each
// with its name and the output it plays.
class SceneLoudspeakerScreen : public View_SettingSlotSetup {
public:
    // Uses the same looks table as the rack screen, then hides the rack's panes and fills the list
    // with rows of its own.
    SceneLoudspeakerScreen(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingSlotSetup(info, parent)
    {
        ZorvanWidgetFactory factory;
        (void)factory.create(this, SaveLoadSlotLooks::slotSetupTable());
        // Tab 3 is SPEAKERS.
        addSlotTabs(this, 3);
        // The rack's panes come from the shared table and would otherwise show along with the
        // list.
        for (const char* hidden : {"BasePEXInputPane", "BasePEXInput", "BasePEXIOutput", "BasePEXInfoPane"}) {
            if (auto* w = findChild<UIWidgets::PAWidget*>(QLatin1String(hidden))) {
                w->hide();
            }
        }
        // Without the list there is no parent for the rows, so the constructor stops here and
        // cells stays empty.
        auto* list = findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseKLMList"));
        if (list == nullptr) {
            return;
        }
        (void)connect(list, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_SettingSlotSetup::paintListBackground);
        // The headers are searched from the screen, and one that is missing is left out without
        // stopping the others.
        for (const char* header : {"ButtonHeaderDevice", "ButtonHeaderPatch", "ButtonHeaderMute"}) {
            if (auto* b = findChild<UIWidgets::PAButton*>(QLatin1String(header))) {
                (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this,
                              &View_SettingSlotSetup::paintListHeaderButton);
            }
        }
        // The position is also the mute state given to the row, so the names must stay in the
        // order of states 0 to 3.
        static const char* const kNames[4] = {"KLM-1 unmuted", "KLM-2 mute asked", "KLM-3 muted", "KLM-4 unmute asked"};
        // Mix 1 and 2 to the first pair, the stereo bus's two sides to the second.
        static const std::int32_t kOutputs[4][2] = {{9, 0}, {9, 1}, {13, 0}, {13, 1}};
        // Row i lies at i times the row pitch and is one pitch high, so the rows touch without
        // overlapping. Row 2, for example, starts at two pitches, is in mute state 2 and shows the
        // first side of the stereo bus.
        for (int i = 0; i < 4; ++i) {
            auto* cell = new Widget_SlotKLMListCell(list);
            cell->setGeometry(0, i * kRowPitch, 726, kRowPitch);
            (void)cell->muteButton()->setMuteState(i);
            auto* name = new UIWidgets::PALabel(cell);
            name->setGeometry(20, 0, 250, kRowPitch);
            (void)name->setFontId(12);
            (void)name->setTextColor(QColor(QStringLiteral("#dadada")));
            (void)name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            (void)name->setText(QLatin1String(kNames[i]));
            (void)name->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
            // Spans x = 455 to 613 of the row's 726, well clear of the name, which ends at 270.
            auto* output = new UIWidgets::PALabel(cell);
            output->setGeometry(455, 0, 158, kRowPitch);
            (void)output->setFontId(12);
            (void)output->setTextColor(QColor(QStringLiteral("#dadada")));
            (void)output->setAlignment(Qt::AlignCenter);
            (void)output->setText(QString::fromStdString(
                ZorvanChInfo(kOutputs[i][0], kOutputs[i][1]).getText(ZorvanChInfo::kStyleLabel)));
            (void)output->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
            // Puts the row beneath the list's other children, so that it does not cover any that
            // share its area.
            cell->lower();
            cells.push_back(cell);
        }
    }
    // The rows belong to the list as their Qt parent; these pointers must not be deleted.
    std::vector<Widget_SlotKLMListCell*> cells;
};

// Holds the scene versions of the time and slot screens in place of the plain views, so their
// constructors have already built and connected the widgets when a scene opens one.
struct SstScreen : MainTest::SceneScreen {
    SstScreen()
    {
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<SceneTimeScreen>("LayerService", "View_SettingTime");
        screen->add<SceneSlotScreen>("LayerService", "View_SettingSlotSetup");
        // A second screen on the same base class as the one above, so it needs a name of its own
        // for openView() to tell them apart.
        screen->add<SceneLoudspeakerScreen>("LayerService", "View_SettingSlotLoudspeakers");
        ready = show();
    }
    // Settles once and sends no memory event: these scenes write nothing to the memory, and take
    // their content from the constructors and the shared slot record.
    bool openScreen(const char* view)
    {
        open("View_ToolBar");
        if (hlib_failed(gui.openView(QLatin1String(view),
                                     QVariantMap{{QStringLiteral("_LeftButton"), QStringLiteral("View_SettingMenu")}},
                                     false))) {
            std::fprintf(stderr, "%s did not open\n", view);
            return false;
        }
        ZgScene::settle(8);
        return true;
    }
    bool ready = false;
};

}  // namespace

// Has nothing to prepare, since the fixed time is part of SceneTimeScreen.
int ZgScenes::drawSettingTimeClock(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-setting-time-clock")) {
        return failed;
    }
    SstScreen s;
    if (!s.ready || !s.openScreen("View_SettingTime")) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(100), QStringLiteral("Time screen: the clock at 9:15:30"), argv[argc - 1]);
}

// Puts rack 1 into the shared slot record, opens the screen over it, adds the alert text and
// clears the record after the shot.
int ZgScenes::drawSettingSlotRackAlert(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-setting-slot-rack-alert")) {
        return failed;
    }
    SstScreen s;
    // One record serves the whole process, so whatever is set here would stay for later users
    // until reset() is called.
    CSlotSetupUiInfo_QB48K& record = CSlotSetupUiInfo_QB48K::getInstance();
    IPexStatusInfo* rack = record.rackStatus(0);
    // Tested before the first value is set, as the rack pointer may be null.
    if (!s.ready || rack == nullptr) {
        return 1;
    }
    (void)rack->setRackField6(2);
    (void)rack->setSystemStatus(8);
    (void)rack->setSyncStatus(2);
    (void)rack->setPhantomMaster(1);
    (void)rack->setQuickConfig(2);
    (void)rack->setRackField10(0x56011400u);  // packed "V1.20"
    (void)rack->setVersion1(0x0A000204u);
    (void)rack->setVersion2(0x01020304u);
    (void)rack->setVersion3(0xFF070605u);
    // Opened only now, so the status, lamps, quick config and versions are in the record before
    // the first painting.
    if (!s.openScreen("View_SettingSlotSetup")) {
        return 1;
    }
    // The screen was added as a SceneSlotScreen under the base class's name, and that type is
    // needed here to reach its alert label.
    auto* slot = s.screen->view<SceneSlotScreen>("View_SettingSlotSetup");
    if (slot == nullptr) {
        return 1;
    }
    (void)slot->alert->setText(QStringLiteral("UNIT 1 alert: ") + slot->alertText(0));
    // Asks for a repaint of the screen, which takes place when the event loop runs next.
    slot->update();
    // The result is kept in a variable because the record must still hold the rack while the shot
    // is taken, and be cleared before returning.
    const int result = ZgScene::saveCaptioned(
        s.shot(100), QStringLiteral("Slot set-up: rack 1 online, DIP switch alert over the sync one, versions"),
        argv[argc - 1]);
    record.reset();
    return result;
}

// The four rows were made in the constructor of SceneLoudspeakerScreen, so opening the screen is
// all that is left to do before the shot.
int ZgScenes::drawSettingSlotLoudspeakers(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-setting-slot-loudspeakers")) {
        return failed;
    }
    SstScreen s;
    if (!s.ready || !s.openScreen("View_SettingSlotLoudspeakers")) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(100),
                                  QStringLiteral("Slot set-up: loudspeaker rows in mute states 0, 1, 2 and 3"),
                                  argv[argc - 1]);
}
