// The screenshot scene "zorvan-setting-log" (scripts/scenes/zorvan-setting-
// log.sh): the log screen on the editor's console screen of 800 x 480 with
// the tool bar over QZ6 memory, opened from the setup menu, with a few
// dozen operation-log records of the three levels, newest first.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "Main/View_ToolBar.h"
#include "Setting/View_SettingLog.h"

#include "dbgc_DataLogger.h"

#include <cstdio>

int ZgScenes::drawSettingLog(int argc, char** argv)
{
    using namespace ZORVAN;
    if (const int failed = ZgScene::start(argc, "zorvan-setting-log")) {
        return failed;
    }
    MainTest::SceneScreen s;
    s.screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
    s.screen->add<View_SettingLog>("LayerService", "View_SettingLog");
    if (!s.show()) {
        return 1;
    }
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    if (hlib_failed(logger.initialize(0, 300, 1000))) {
        std::fprintf(stderr, "no data logger\n");
        return 1;
    }
    static const char* const kTexts[] = {
        "Scene stored",         "Scene recalled",   "Phantom power on",
        "Couldn't Write File.", "Library loaded",   "Fader moved past 0 dB",
        "User logged in",       "Mix sends copied", "Storage full, scene not stored",
    };
    for (int i = 0; i < 36; ++i) {
        const int level = i % 7 == 3 ? 3 : (i % 4 == 1 ? 2 : 1);
        (void)logger.log(0, level, nullptr, 0, "%s (%d)", kTexts[i % 9], i + 1);
    }
    s.write("/StaticSetup/DateTime:0/DateFormat:0", 2);
    // A storage device is connected: Save is on.
    s.write("/Status/USBStorage:0/ConnectStatus:0", 2);
    s.open("View_ToolBar");
    (void)s.gui.openView(QStringLiteral("View_SettingLog"),
                         QVariantMap{{QStringLiteral("_LeftButton"), QStringLiteral("View_SettingMenu")}}, false);
    ZgScene::settle(8);
    if (s.screen->view<View_SettingLog>("View_SettingLog") == nullptr) {
        std::fprintf(stderr, "no log screen\n");
        (void)logger.finalize();
        return 1;
    }
    const int result = ZgScene::saveCaptioned(
        s.shot(300), QStringLiteral("Log screen: 36 operation-log records, newest first, from the setup menu"),
        argv[argc - 1]);
    (void)logger.finalize();
    return result;
}
