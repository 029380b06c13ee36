// The screenshot scenes "zorvan-setting-log" (scripts/scenes/zorvan-setting-
// log.sh): the log screen on the editor's console screen of 800 x 480 with
// the tool bar over QZ6 memory, opened from the setup menu, with a few
// dozen operation-log records of the three levels, newest first; and
// "zorvan-setting-log-failures": failed saves, stores, an export and an
// extraction logged by the file layer among other records, two of them of
// names with control characters, each row leading with what failed, the
// file's name and the reason; "zorvan-setting-log-scene-failures": a scene
// store that the bank's folder refuses, one onto a full disk of a scene with
// a long title, and a recall refused for a damaged layout, made on real
// scene banks, among other records: each row whole, the scene named by its
// number and title, a title too long for the row shortened, never a reason
// (on the QZ6, and on another model's banks as "...-qzrack" and the like).
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"
#include "Setting/tests/scene_failure_rows_support.h"

#include "Main/View_ToolBar.h"
#include "Setting/View_SettingLog.h"

#include "dbgc_DataLogger.h"
#include "fsw.h"
#include "fsw_failure.h"
#include "fsw_faultinject.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

// The tool bar and the log screen registered and shown, with the data
// logger set up; false (said on stderr) when either fails.
bool slsShowWithLogger(MainTest::SceneScreen& s)
{
    s.screen->add<ZORVAN::View_ToolBar>("LayerToolBar", "View_ToolBar");
    s.screen->add<ZORVAN::View_SettingLog>("LayerService", "View_SettingLog");
    if (!s.show()) {
        return false;
    }
    if (hlib_failed(DBGC::DataLogger::instance().initialize(0, 300, 1000))) {
        std::fprintf(stderr, "no data logger\n");
        return false;
    }
    return true;
}

// The log screen opened from the setup menu (with a storage device
// connected: Save is on) and shot with caption into output; the data
// logger is finalized either way.
int slsShootLogScreen(MainTest::SceneScreen& s, DBGC::DataLogger& logger, const QString& caption, const char* output)
{
    using namespace ZORVAN;
    s.write("/StaticSetup/DateTime:0/DateFormat:0", 2);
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
    const int result = ZgScene::saveCaptioned(s.shot(300), caption, output);
    (void)logger.finalize();
    return result;
}

}  // namespace

int ZgScenes::drawSettingLog(int argc, char** argv)
{
    using namespace ZORVAN;
    if (const int failed = ZgScene::start(argc, "zorvan-setting-log")) {
        return failed;
    }
    MainTest::SceneScreen s;
    if (!slsShowWithLogger(s)) {
        return 1;
    }
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    static const char* const kTexts[] = {
        "Scene stored",         "Scene recalled",   "Phantom power on",
        "Couldn't Write File.", "Library loaded",   "Fader moved past 0 dB",
        "User logged in",       "Mix sends copied", "Storage full, scene not stored",
    };
    for (int i = 0; i < 36; ++i) {
        const int level = i % 7 == 3 ? 3 : (i % 4 == 1 ? 2 : 1);
        (void)logger.log(0, level, nullptr, 0, "%s (%d)", kTexts[i % 9], i + 1);
    }
    return slsShootLogScreen(
        s, logger, QStringLiteral("Log screen: 36 operation-log records, newest first, from the setup menu"),
        argv[argc - 1]);
}

int ZgScenes::drawSettingLogFailures(int argc, char** argv)
{
    using namespace ZORVAN;
    if (const int failed = ZgScene::start(argc, "zorvan-setting-log-failures")) {
        return failed;
    }
    QTemporaryDir home;
    if (!home.isValid() || !fsw_faultInjectionAvailable()) {
        std::fprintf(stderr, "no temporary folder or no fault injection\n");
        return 1;
    }
    MainTest::SceneScreen s;
    if (!slsShowWithLogger(s)) {
        return 1;
    }
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    for (const char* text : {"Scene A01 stored", "Loading Finished", "Saving Finished", "Scene A02 recalled"}) {
        (void)logger.log(0, 1, nullptr, 0, "%s", text);
    }
    (void)logger.log(0, 3, nullptr, 0, "%s", "Couldn't Write File.");
    // Each failure as the editor meets it: the file layer refuses the step
    // (a full disk, a folder the user may not write, a drive that is gone)
    // and the failing place logs it.
    const std::string base = QDir(home.path()).absolutePath().toStdString();
    const struct {
        const char* who;
        const char* what;
        std::string file;
        HResult code;
    } failures[] = {
        {"ZorvanDeviceControlThread::finishProjectOperation", "cannot save", base + "/Documents/Shows/bad.qzf",
         FSW_E_ACCESS_DENIED},
        {"ZorvanSceneList::store", "cannot store a scene in", base + "/.local/share/Halvex/QZ Editor/QZ6/Scene/SceneA",
         FSW_E_DISK_FULL},
        {"LibraryItemCacheList::storeItem", "cannot store a library item in",
         base + "/.local/share/Halvex/QZ Editor/QZ6/Library/InputCh", FSW_E_DISK_FULL},
        {"View_SettingLog::saveLogFile", "cannot export", base + "/Documents/Logs/QZ_20240305_090702.log",
         FSW_E_ACCESS_DENIED},
        {"ZorvanEditorAbstractFileModel::dropMimeData", "cannot copy to",
         base + "/Documents/Shows/Festival \x1b[31mmain\x1b[0m stage\a.qzf", FSW_E_ACCESS_DENIED},
        {"ZorvanEditorExtractProjectFileDlg::onExecExtract", "cannot extract into",
         base + "/media/USB\x1b[2J\r\n", FSW_E_DISK_FULL},
        {"ZorvanDeviceControlThread::finishProjectOperation", "cannot load",
         base + "/Documents/Shows/Soundcheck Rack Festival Main Stage Friday Evening.qzf", FSW_E_ACCESS_DENIED},
    };
    for (const auto& f : failures) {
        fsw_faultPlan plan;
        plan.kinds = FSW_STEP_CREATE;
        plan.failAt = 1;
        plan.code = f.code;
        fsw_clearLastFailure();
        HResult r = 0;
        {
            FswFaultScope scope(&plan);
            r = fsw_saveFile(f.file.c_str(), "x", 1);
        }
        fsw_logFailureAt(__FILE__, __LINE__, f.who, f.what, f.file.c_str(), r);
    }
    return slsShootLogScreen(
        s, logger, QStringLiteral("Log screen: each failure's row says what failed, the file and the reason"),
        argv[argc - 1]);
}

int ZgScenes::drawSettingLogSceneFailures(int argc, char** argv)
{
    using namespace ZORVAN;
    if (const int failed = ZgScene::start(argc, "zorvan-setting-log-scene-failures")) {
        return failed;
    }
    if (!fsw_faultInjectionAvailable()) {
        std::fprintf(stderr, "no fault injection\n");
        return 1;
    }
    MainTest::SceneScreen s;
    if (!slsShowWithLogger(s)) {
        return 1;
    }
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    for (const char* text : {"Scene A01 stored", "Loading Finished", "Scene A01 recalled"}) {
        (void)logger.log(0, 1, nullptr, 0, "%s", text);
    }
    // The scene banks of the scene's model ("-qzrack" and the like).
    SceneTest::SceneLists lists(ZgScenes::sceneModel().name, ZgScenes::sceneModel().code);
    if (!lists.ready || !lists.startDeviceControl()) {
        std::fprintf(stderr, "no scene lists\n");
        (void)logger.finalize();
        return 1;
    }
    LogRowsTest::SceneFailures made;
    const std::string failed = LogRowsTest::makeSceneFailures(lists, &made);
    if (!failed.empty()) {
        std::fprintf(stderr, "%s\n", failed.c_str());
        (void)logger.finalize();
        return 1;
    }
    return slsShootLogScreen(
        s, logger,
        QStringLiteral("Log screen (%1): a refused scene store, a full disk, a refused recall: each row whole")
            .arg(QLatin1String(ZgScenes::sceneModel().name)),
        argv[argc - 1]);
}
