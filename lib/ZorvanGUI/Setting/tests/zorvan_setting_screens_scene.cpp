// The screenshot scenes of the setting screens (scripts/scenes/<scene>.sh),
// each the editor's console screen of 800 x 480 over the QZ6 memory:
//   "zorvan-setting-about-version"  the version page in debug state, every
//                                   version row shown;
//   "zorvan-setting-about-licence"  the licence page scrolled half way;
//   "zorvan-setting-bus"            AUX 1/2 stereo with its pan link on,
//                                   AUX 3/4 two mono buses, AUX 5/6 pre EQ;
//   "zorvan-setting-date-time"      the 12-hour layout with the time-zone
//                                   list open;
//   "zorvan-setting-dca"            the DCA grid with DCA 3 chosen and a few
//                                   members;
//   "zorvan-setting-fader-bank"     the custom bank with a ROLL OUT run;
//   "zorvan-setting-menu"           the setup menu as the editor shows it
//                                   (eight tiles disabled);
//   "zorvan-setting-user-defined-keys"    the key page of the user-defined
//                                   controls with six assignments;
//   "zorvan-setting-user-defined-picker"  the function picker of key B over
//                                   the key page, its focus on Parameter 2.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "Main/View_ToolBar.h"
#include "CSlotSetupUiInfo_QB48K.h"
#include "Setting/View_SettingAbout.h"
#include "Setting/View_SettingBus.h"
#include "Setting/View_SettingDCA.h"
#include "Setting/View_SettingDateTime.h"
#include "Setting/View_SettingFaderBank.h"
#include "Setting/View_SettingMenu.h"
#include "Setting/View_SettingUserDefined.h"
#include "Setting/View_SettingUserDefinedCore.h"
#include "ZorvanGUIBridgeThread.h"
#include "ZorvanMMSLinkControl.h"
#include "ZorvanWidgetFactory.h"
#include "mmsf_FieldCollection.h"

#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using namespace ZORVAN;

// Holds every setting screen these scenes draw. All of them are added before show(), and a scene
// then opens just the ones it needs by name. Memory values are written between the test of ready
// and the call of openScreen().
struct SssScreen : MainTest::SceneScreen {
    SssScreen()
    {
        // With no screen the constructor ends early and ready stays false, so the scenes return 1
        // without touching memory.
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<View_SettingAbout>("LayerService", "View_SettingAbout");
        screen->add<View_SettingBus>("LayerService", "View_SettingBus");
        screen->add<View_SettingDCA>("LayerService", "View_SettingDCA");
        screen->add<View_SettingFaderBank>("LayerService", "View_SettingFaderBank");
        screen->add<View_SettingMenu>("LayerService", "View_SettingMenu");
        screen->add<View_SettingUserDefined>("LayerService", "View_SettingUserDefined");
        // The key picker and the date-time screen go on another layer than the rest. That is how
        // the picker can stand over the key page, which stays open on LayerService.
        screen->add<View_SettingUserDefinedKey>("LayerIncoming", "View_SettingUserDefinedKey");
        screen->add<View_SettingDateTime>("LayerIncoming", "View_SettingDateTime");
        ready = show();
    }
    // Opens the tool bar and then the view, and reports a refusal on stderr. The arguments are the
    // view's own, such as "_TabPage" or "_Index", and may be left out.
    bool openScreen(const char* view, const QVariantMap& args = QVariantMap())
    {
        open("View_ToolBar");
        if (hlib_failed(gui.openView(QLatin1String(view), args, false))) {
            std::fprintf(stderr, "%s did not open\n", view);
            return false;
        }
        // The view settles before the memory event and again after it, so the event reaches an
        // opened view and the shot shows the result.
        ZgScene::settle(8);
        (void)gui.onMemoryChangedEvent();
        ZgScene::settle(8);
        return true;
    }
    // T must be the type the view was added with under that name. Callers test the result for null
    // before using it.
    template <class T>
    T* view(const char* name)
    {
        return screen->view<T>(name);
    }

    bool ready = false;
};

// A GUI bridge whose "DebugState" is on, as the about screen reads it.
struct SssDebugBridge {
    // Each step depends on the one before: the bridge is initialized, a system info is defined and
    // handed to it, and only then is "DebugState" changed. Any failure returns early and leaves ok
    // false.
    SssDebugBridge()
    {
        bridge = std::make_unique<ZorvanGUIBridgeThread>();
        if (bridge->initialize("GUIBridge", 0, 3, 20000, 20000, 100, 100,
                               TMS::AbstractMessage::getEmptyParameterMap()) != 0) {
            return;
        }
        // Declared before the info that attaches to it, so it is destroyed after the info when the
        // constructor ends.
        TMS::TMSMutex mutex("SceneInfo");
        TMS::SystemInfo info;
        // The calls run from left to right and stop at the first non-zero result, so nothing is
        // defined on an info that did not attach.
        if (info.attach(&mutex) != 0 || info.define(ZvTest::testInfo(), 4) != 0 ||
            bridge->copySystemInfo(info) != 0) {
            return;
        }
        // The value is an explicit unsigned 32-bit 1, since a plain 1 would make the variant from
        // a signed int.
        std::vector<TMS::SystemInfoChange> changes{{"DebugState", 0, HVariant(std::uint32_t(1))}};
        ok = bridge->updateSystemInfo(changes) == 0;
    }
    // Lives as long as the struct, so the debug state holds while the scene opens its screen and
    // takes the shot.
    std::unique_ptr<ZorvanGUIBridgeThread> bridge;
    bool ok = false;
};

// Takes the scene name first, the reverse of ZgScene::start(). A non-zero result is the exit code
// the scene must return at once.
int sssStart(const char* scene, int argc)
{
    return ZgScene::start(argc, scene);
}

}  // namespace

// Needs two helpers, the screen and the debug bridge, and gives up with a message if either is not
// ready.
int ZgScenes::drawSettingAboutVersion(int argc, char** argv)
{
    if (const int failed = sssStart("zorvan-setting-about-version", argc)) {
        return failed;
    }
    SssScreen s;  // its memory starts the OS layer the bridge runs on
    SssDebugBridge debug;
    if (!s.ready || !debug.ok) {
        std::fprintf(stderr, "cannot set the debug state\n");
        return 1;
    }
    // The card's type and versions go to the shared record behind getInstance(), not to the
    // scene's memory. They are set before the screen opens so that its rows have them from the
    // start.
    IQzStatusInfo* card = CSlotSetupUiInfo_QB48K::getInstance().consoleStatus();
    (void)card->setCardType(1);
    (void)card->setVersion1(0x0102030Au);
    (void)card->setVersion2(0x00000104u);
    (void)card->setVersion3(0x00020B0Cu);
    if (!s.openScreen("View_SettingAbout", {{QStringLiteral("_LeftButton"), QStringLiteral("View_SettingMenu")}})) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(100),
                                  QStringLiteral("About in debug state: every version row (no stamps here: ------) and a card's versions"),
                                  argv[argc - 1]);
}

int ZgScenes::drawSettingAboutLicence(int argc, char** argv)
{
    if (const int failed = sssStart("zorvan-setting-about-licence", argc)) {
        return failed;
    }
    SssScreen s;
    // The screen is opened only if it is ready, as the second test is skipped otherwise. Tab page
    // 1 is the licence page.
    if (!s.ready || !s.openScreen("View_SettingAbout", {{QStringLiteral("_TabPage"), 1}})) {
        return 1;
    }
    auto* about = s.view<View_SettingAbout>("View_SettingAbout");
    if (about == nullptr || about->licenceScrollArea() == nullptr) {
        return 1;
    }
    // Half the view's own content height, so the picture stays half way down when that constant
    // changes with the text.
    about->licenceScrollArea()->setOffsetValue(View_SettingAbout::kLicenceContentHeight / 2);
    return ZgScene::saveCaptioned(s.shot(100), QStringLiteral("About, licence page scrolled half way"),
                                  argv[argc - 1]);
}

// The stereo pair is made through the link control rather than by single writes; only the send
// point of AUX 5 is written directly.
int ZgScenes::drawSettingBus(int argc, char** argv)
{
    if (const int failed = sssStart("zorvan-setting-bus", argc)) {
        return failed;
    }
    SssScreen s;
    if (!s.ready) {
        return 1;
    }
    // The link control is given a pointer to these fields, so they are declared first and outlive
    // it.
    MMSFUNC::FieldCollectionForQZ fields;
    ZorvanMMSLinkControl link;
    // init() reports success as 0 while the other two give results for hlib_failed(). The order
    // matters: the control needs its fields before it can pair, and the pan link is set on a pair
    // that already exists. Mix 0 and 1 are AUX 1 and 2.
    if (link.init(&fields) != 0 ||
        hlib_failed(link.pair(ZorvanChInfo(ZorvanChInfo::kMix, 0), ZorvanChInfo(ZorvanChInfo::kMix, 1))) ||
        hlib_failed(link.setPanLinkOn(ZorvanChInfo(ZorvanChInfo::kMix, 0)))) {
        std::fprintf(stderr, "cannot pair AUX 1/2\n");
        return 1;
    }
    // Mix 4 is AUX 5, the first of the pair 5/6, and 50 is the value shown as pre EQ. Mix 2 and 3
    // are left alone, which keeps AUX 3/4 as two mono buses.
    s.write("/Mixing/Mix:4/SendPoint:0/Pre:0", 50);
    if (!s.openScreen("View_SettingBus", {{QStringLiteral("_LeftButton"), QStringLiteral("View_SettingMenu")}})) {
        return 1;
    }
    return ZgScene::saveCaptioned(
        s.shot(100), QStringLiteral("Bus setup: AUX 1/2 stereo with pan link, AUX 3/4 mono x2, AUX 5/6 pre EQ"),
        argv[argc - 1]);
}

// The format and city are written first, so that the list opens on a city already chosen.
int ZgScenes::drawSettingDateTime(int argc, char** argv)
{
    if (const int failed = sssStart("zorvan-setting-date-time", argc)) {
        return failed;
    }
    SssScreen s;
    if (!s.ready) {
        return 1;
    }
    // The value 1 selects the 12-hour layout.
    s.write("/StaticSetup/DateTime:0/TimeFormat:0", 1);
    s.writeText("/StaticSetup/DateTime:0/CityName:0", "Kathmandu");
    if (!s.openScreen("View_SettingDateTime")) {
        return 1;
    }
    // Runs the event loop for 400 ms more before the button is looked up and its list opened.
    QTest::qWait(400);
    auto* view = s.view<View_SettingDateTime>("View_SettingDateTime");
    // Guards against a missing view and a missing button with the one null test that follows.
    auto* zone = view != nullptr ? view->findChild<UIWidgets::PAButton*>(QStringLiteral("TimeZone")) : nullptr;
    if (zone == nullptr) {
        return 1;
    }
    // Calls the view's release handler directly, so the list opens without any mouse event being
    // sent.
    view->releaseButton(zone);
    return ZgScene::saveCaptioned(s.shot(300),
                                  QStringLiteral("Date and time, 12-hour layout, the time-zone list open on Kathmandu"),
                                  argv[argc - 1]);
}

// The chosen DCA and the assignments must name the same group, or the members would not be lit.
int ZgScenes::drawSettingDCA(int argc, char** argv)
{
    if (const int failed = sssStart("zorvan-setting-dca", argc)) {
        return failed;
    }
    SssScreen s;
    if (!s.ready) {
        return 1;
    }
    // Zero-based: 2 is DCA3, the same number as in "DCAGroup:2" below.
    s.write("/ConsoleStatus/GUI:0/View_SettingDCA:0/SelectedDCA:0", 2);
    // These are CH1, CH2, CH5, CH10, CH11 and CH18.
    for (int ch : {0, 1, 4, 9, 10, 17}) {
        const QByteArray a = QStringLiteral("/Mixing/InputChannel:%1/DCAGroup:2/Assign:0").arg(ch).toLatin1();
        s.write(a.constData(), 1);
    }
    if (!s.openScreen("View_SettingDCA")) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(100), QStringLiteral("DCA assign on QZ6: DCA3 chosen, six members lit"),
                                  argv[argc - 1]);
}

// Strips, channels and the selected fader all count from 0 here and from 1 in the caption.
int ZgScenes::drawSettingFaderBank(int argc, char** argv)
{
    if (const int failed = sssStart("zorvan-setting-fader-bank", argc)) {
        return failed;
    }
    SssScreen s;
    if (!s.ready) {
        return 1;
    }
    // Strip i gets input channel i, so strips 1 to 4 play CH1 to CH4. The address comes from the
    // view, for the QZ6 model that the scene shows.
    for (int i = 0; i < 4; ++i) {
        const QByteArray a = View_SettingFaderBank::stripAddress(ZorvanProductInfo::kModelQZ6, i).toLatin1();
        s.write(a.constData(), HVariant(ZorvanChInfo(ZorvanChInfo::kInput, i).encode()));
    }
    // ROLL OUT is encoded with the number -1 in place of a channel, so one code serves all the
    // strips of the run.
    const std::uint32_t rollOut = ZorvanChInfo(ZorvanChInfo::kRollOut, -1).encode();
    // Indexes 4, 5 and 6 are strips 5 to 7.
    for (int i = 4; i < 7; ++i) {
        const QByteArray a = View_SettingFaderBank::stripAddress(ZorvanProductInfo::kModelQZ6, i).toLatin1();
        s.write(a.constData(), HVariant(rollOut));
    }
    // Fader 6 is strip 7, the last of the ROLL OUT run.
    s.write("/ConsoleStatus/GUI:0/View_SettingFaderBank:0/Bank:0/SelectedFader:0", 6);
    if (!s.openScreen("View_SettingFaderBank",
                      {{QStringLiteral("_LeftButton"), QStringLiteral("View_SettingMenu")}})) {
        return 1;
    }
    return ZgScene::saveCaptioned(
        s.shot(100), QStringLiteral("Custom fader bank: CH1-4 on strips 1-4, ROLL OUT on strips 5-7 (7 selected)"),
        argv[argc - 1]);
}

// The menu is drawn as the editor shows it, which is why an editor application is set up around
// the screen.
int ZgScenes::drawSettingMenu(int argc, char** argv)
{
    if (const int failed = sssStart("zorvan-setting-menu", argc)) {
        return failed;
    }
    // Comes before the screen, so it is in place while the views are built and is destroyed after
    // them.
    ZgTest::EditorApplication editor(ZorvanProductInfo::kModelQZ6);
    SssScreen s;
    if (!editor.ok || !s.ready || !s.openScreen("View_SettingMenu")) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(100),
                                  QStringLiteral("Setup menu in the editor: eight tiles disabled, +48V Master on"),
                                  argv[argc - 1]);
}

namespace {

// Six key assignments of bank 1 (key F one the tables do not know) and the
// controls screen opened from the setup menu on its key page.
bool sssKeyPage(SssScreen& s)
{
    // One row for each key, A to F, with its columns in the order of the names array below:
    // function, first parameter, second parameter.
    const char* const keys[6][3] = {{"SCENE", "D RECALL STORE", "B07"},
                                    {"MONITOR", "SOURCE SELECT", "USB 33/34"},
                                    {"EFFECT", "BYPASS", "FX 1"},
                                    {"PAGE CHANGE", "CLOSE POPUP", ""},
                                    {"CH ON", "SPECIFIC CH", "1"},
                                    {"LAYER FLIP", "", ""}};
    const char* const names[3] = {"Function", "Parameter1", "Parameter2"};
    // A channel parameter is stored as the decimal text of its encoded channel, not as its visible
    // number. Input 4 is CH5.
    const QByteArray ch5 = QByteArray::number(ZorvanChInfo(ZorvanChInfo::kInput, 4).encode());
    // Bank 1 counted from 0 is bank 2 of the caption, and it must match the "Bank:1" in the
    // addresses below.
    s.write("/ConsoleSetup/UserDefinedKeys:0/BankSelect:0", 1);
    for (int k = 0; k < 6; ++k) {
        for (int i = 0; i < 3; ++i) {
            // For k = 1 and i = 2 this gives
            // "/ConsoleSetup/UserDefinedKeys:0/Bank:1/Key:1/Parameter2:0", which receives "USB
            // 33/34".
            const QByteArray address =
                QStringLiteral("/ConsoleSetup/UserDefinedKeys:0/Bank:1/Key:%1/%2:0").arg(k).arg(QLatin1String(names[i]))
                    .toLatin1();
            // Key 4, the CH ON key, takes the encoded channel as its second parameter in place of
            // the table's text.
            s.writeText(address.constData(), k == 4 && i == 2 ? ch5.constData() : keys[k][i]);
        }
    }
    // Page 0 of the tab is the key page, set before opening so the screen starts there.
    s.write("/ConsoleStatus/GUI:0/View_SettingUserDefined:0/Tab:0/Page:0", 0);
    return s.openScreen("View_SettingUserDefined", {{QStringLiteral("_LeftButton"), QStringLiteral("View_SettingMenu")}});
}

}  // namespace

// sssKeyPage() does the work of both user-defined scenes; this one takes the shot as soon as the
// page is open.
int ZgScenes::drawSettingUserDefinedKeys(int argc, char** argv)
{
    if (const int failed = sssStart("zorvan-setting-user-defined-keys", argc)) {
        return failed;
    }
    ZgTest::EditorApplication editor(ZorvanProductInfo::kModelQZ6);
    SssScreen s;
    if (!editor.ok || !s.ready || !sssKeyPage(s)) {
        return 1;
    }
    return ZgScene::saveCaptioned(
        s.shot(100), QStringLiteral("User-defined keys of bank 2: six assignments, key F one of another version"),
        argv[argc - 1]);
}

// Starts from the same key page as the scene before and opens the picker over it.
int ZgScenes::drawSettingUserDefinedPicker(int argc, char** argv)
{
    if (const int failed = sssStart("zorvan-setting-user-defined-picker", argc)) {
        return failed;
    }
    ZgTest::EditorApplication editor(ZorvanProductInfo::kModelQZ6);
    SssScreen s;
    if (!editor.ok || !s.ready || !sssKeyPage(s)) {
        return 1;
    }
    // Index 1 is key B, whose row in sssKeyPage() is Monitor, Source Select, USB 33/34, the values
    // the picker shows.
    if (hlib_failed(s.gui.openView(QStringLiteral("View_SettingUserDefinedKey"), {{QStringLiteral("_Index"), 1}},
                                   false))) {
        std::fprintf(stderr, "the key picker did not open\n");
        return 1;
    }
    auto* picker = s.view<View_SettingUserDefinedKey>("View_SettingUserDefinedKey");
    // The picker slides in, and a shot during the slide would catch it part of the way. The wait
    // ends as soon as the animation stops and fails after 3000 ms. The null test must come first,
    // because the wait uses the picker.
    if (picker == nullptr ||
        !QTest::qWaitFor([&] { return picker->slideAnimation().state() == QAbstractAnimation::Stopped; }, 3000)) {
        return 1;
    }
    // The focus is set once the picker is at rest, on the Parameter 2 list that the caption names.
    ZgScene::settle(8);
    (void)picker->setFocusTo(picker->parameter2Picker());
    return ZgScene::saveCaptioned(
        s.shot(300), QStringLiteral("Key B's function picker: Monitor, Source Select, USB 33/34; focus on Parameter 2"),
        argv[argc - 1]);
}
