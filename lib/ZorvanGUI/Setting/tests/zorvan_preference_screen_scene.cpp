// The screenshot scenes of the preference screen (scripts/scenes/<scene>.sh),
// the editor's console screen of 800 x 480 over the QZ6 memory with the
// preference screen's page widget built by its menu handler:
//   "zorvan-setting-preference-key-function"  the key function page, home
//                                   key on CH Strip and Selected Channel;
//   "zorvan-setting-preference-frame-rate"    the others page with the
//                                   frame-rate list open on 29.97D.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "Main/View_ToolBar.h"
#include "Setting/View_SettingPreference.h"
#include "Setting/Widget_SettingPreference.h"

#include "gui_PAButton.h"

#include <QTest>

#include <cstdio>

namespace {

using namespace ZORVAN;

struct PssScreen : MainTest::SceneScreen {
    PssScreen()
    {
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<View_SettingPreference>("LayerService", "View_SettingPreference");
        ready = show();
    }
    // The screen on the page of that index; null when it did not open.
    View_SettingPreference* openPage(std::uint32_t page)
    {
        open("View_ToolBar");
        if (hlib_failed(gui.openView(QStringLiteral("View_SettingPreference"), QVariantMap(), false))) {
            std::fprintf(stderr, "the preference screen did not open\n");
            return nullptr;
        }
        ZgScene::settle(8);
        auto* view = screen->view<View_SettingPreference>("View_SettingPreference");
        if (view == nullptr) {
            return nullptr;
        }
        (void)view->setTitle(QStringLiteral("Preference"));
        view->selectedCell(page);
        (void)gui.onMemoryChangedEvent();
        ZgScene::settle(8);
        return view->pageWidget() != nullptr ? view : nullptr;
    }

    bool ready = false;
};

}  // namespace

int ZgScenes::drawSettingPreferenceKeyFunction(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-setting-preference-key-function")) {
        return failed;
    }
    PssScreen s;
    if (!s.ready) {
        return 1;
    }
    s.write("/StaticSetup/Preference:0/HomeKey:0/Mode:0", 4);
    s.write("/ConsoleSetup/Preference:0/TapBlink:0/On:0", 1);
    if (s.openPage(3) == nullptr) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(100),
                                  QStringLiteral("Preference, Key Function: [TAP] blink on, Home key on CH Strip and "
                                                 "Selected Channel"),
                                  argv[argc - 1]);
}

int ZgScenes::drawSettingPreferenceFrameRate(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-setting-preference-frame-rate")) {
        return failed;
    }
    PssScreen s;
    if (!s.ready) {
        return 1;
    }
    s.write("/ConsoleSetup/Preference:0/Delay:0/Frame:0", 3);
    s.write("/ConsoleSetup/Preference:0/Delay:0/Scale:0", 2);
    s.write("/Setup/Usb_1_2_Output:0/Select:0", 5);
    View_SettingPreference* view = s.openPage(4);
    if (view == nullptr) {
        return 1;
    }
    auto* frame = view->pageWidget()->findChild<UIWidgets::PAButton*>(QStringLiteral("PopupmenuDelayFrame"));
    if (frame == nullptr) {
        return 1;
    }
    view->pageWidget()->showPopup(frame);
    return ZgScene::saveCaptioned(s.shot(300),
                                  QStringLiteral("Preference, Others: the frame-rate list open on 29.97D, delay scale "
                                                 "ms, USB 1/2 output MTRX 2 Mono"),
                                  argv[argc - 1]);
}
