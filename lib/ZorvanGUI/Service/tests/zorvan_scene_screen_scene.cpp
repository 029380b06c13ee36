// The screenshot scenes of the scene screen (scripts/scenes/<scene>.sh),
// each the editor's console screen of 800 x 480 over the QZ6 memory with
// scenes stored in a temporary folder, under the tool bar:
//   "zorvan-scene-bank-a"       bank A with six stored scenes: A05 current,
//                               A03 protected, A04 with fade on, and A06
//                               selected with its long title scrolling;
//   "zorvan-scene-sorted-fade"  the same list sorted by fade, descending,
//                               with the header's arrow, at its end;
//   "zorvan-scene-damaged"      bank A with the file of A04 cut short: its
//                               number "DAMAGED FILE" in red, A06 still
//                               selected;
// and "zorvan-setting-log-scene-stored-over-damaged": the log screen from
// the setup menu after Store on that number and OK on the scene keyboard
// with a new title: the row that says the damaged file could not be read,
// the one naming the Recovery folder it was set aside into, among others.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"
#include "Service/tests/scene_lists_test_support.h"

#include "Keyboard/View_KeyboardScene.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Main/View_ToolBar.h"
#include "Service/SceneItemCacheList.h"
#include "Service/View_ServiceScene.h"
#include "Setting/View_SettingLog.h"
#include "View_AbstractIncoming.h"
#include "ZorvanTable.h"

#include "dbgc_DataLogger.h"
#include "gui_PAButton.h"

#include <QFile>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using namespace ZORVAN;

constexpr const char* kZssWorkingTime = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/FadeTime:0";
constexpr const char* kZssWorkingOn = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/On:0";

struct ZssScreen : MainTest::SceneScreen {
    ZssScreen()
    {
        if (screen == nullptr) {
            return;
        }
        lists = std::make_unique<SceneTest::SceneLists>();
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<View_ServiceScene>("LayerService", "View_ServiceScene");
        ready = lists->ready && show();
    }
    ~ZssScreen() { lists.reset(); }
    bool store(const char* number, const char* title, const char* comment, std::uint32_t ms, std::uint32_t on)
    {
        write(kZssWorkingTime, HVariant(ms));
        write(kZssWorkingOn, HVariant(on));
        return SceneItemCacheList::store(0, number, title, comment) == 0;
    }
    // Six scenes of bank A; A05 the current one, A06 selected.
    View_ServiceScene* openBankA()
    {
        const bool stored = store("A00", "Doors open", "house music", 0, 0) &&
                            store("A01", "Welcome", "speech, lectern mic", 0, 0) &&
                            store("A03", "Band line check", "locked for the tour", 0, 0) &&
                            store("A04", "Verse", "fade to verse", 25000, 1) &&
                            store("A05", "Chorus", "full band", 0, 0) &&
                            store("A06", "MAIN SHOW WALK-IN MEDLEY", "walk-in music", 1500, 0);
        const MMSFUNC::ListItemHandle locked =
            SceneItemCacheList::findHandleByLabel(HVariant("A03", 4));
        if (!stored || !locked.isValid() ||
            lists->list(0)->setValue(locked, "Info/Protect", nullptr, 0, HVariant(std::uint32_t(1)), 0) != 0) {
            std::fprintf(stderr, "cannot store the scenes\n");
            return nullptr;
        }
        writeText("/Setup/Scene:0/LastScene:0", "A05");
        writeText("/ConsoleSetup/Scene:0/SelectedScene:0", "A06");
        open("View_ToolBar");
        open("View_ServiceScene");
        QTest::qWait(200);
        return screen->view<View_ServiceScene>("View_ServiceScene");
    }
    // Cuts the file of the scene of number to half its bytes (a power cut,
    // a full disk) and lets bank A read its folder again.
    bool damage(const char* number)
    {
        MMSFUNC::ISceneList* list = lists->list(0);
        const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(HVariant(number, 4));
        if (list == nullptr || !h.isValid()) {
            return false;
        }
        std::string folder;
        std::string name;
        list->getPath(folder);
        list->getFileName(name, h);
        QFile file(QString::fromStdString(folder + "/" + name));
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray whole = file.readAll();
        file.close();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(whole.left(whole.size() / 2)) < 0) {
            return false;
        }
        file.close();
        return !hlib_failed(list->rescan()) && !list->getDamagedScenes().empty();
    }

    std::unique_ptr<SceneTest::SceneLists> lists;
    bool ready = false;
};

}  // namespace

int ZgScenes::drawSceneBankA(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-scene-bank-a")) {
        return failed;
    }
    ZssScreen s;
    if (!s.ready || s.openBankA() == nullptr) {
        return 1;
    }
    return ZgScene::saveCaptioned(
        s.shot(1500),
        QStringLiteral("Scene bank A: A05 current, A03 locked, A04 fading 25 s, A06 selected with its title scrolling"),
        argv[argc - 1]);
}

int ZgScenes::drawSceneSortedFade(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-scene-sorted-fade")) {
        return failed;
    }
    ZssScreen s;
    View_ServiceScene* v = s.ready ? s.openBankA() : nullptr;
    if (v == nullptr || v->headerButtons().size() != 5) {
        return 1;
    }
    // Fade once (ascending), then again (descending).
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(v->headerButtons().at(2), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::qWait(50);
    }
    // Descending puts the empty numbers first: the list's end shows the
    // stored scenes.
    v->table()->setOffsetValue(95 * View_ServiceScene::kRowPitch);
    return ZgScene::saveCaptioned(
        s.shot(300),
        QStringLiteral("Bank A sorted by fade, descending: empty numbers first, fading off before on, A04 last"),
        argv[argc - 1]);
}

int ZgScenes::drawSceneDamaged(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-scene-damaged")) {
        return failed;
    }
    ZssScreen s;
    View_ServiceScene* v = s.ready ? s.openBankA() : nullptr;
    if (v == nullptr || !s.damage("A04")) {
        std::fprintf(stderr, "cannot damage A04\n");
        return 1;
    }
    // The screen reads its bank again (as at the device-control thread's
    // report of the rescan).
    (void)s.gui.refreshView(QStringLiteral("View_ServiceScene"), false);
    ZgScene::settle();
    return ZgScene::saveCaptioned(
        s.shot(1500), QStringLiteral("Scene bank A: the file of A04 cut short, its number DAMAGED FILE in red"),
        argv[argc - 1]);
}

int ZgScenes::drawSettingLogSceneStoredOverDamaged(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-setting-log-scene-stored-over-damaged")) {
        return failed;
    }
    View_AbstractIncoming::setTimesForTests(10, 10);
    ZssScreen s;
    if (!s.ready) {
        return 1;
    }
    s.screen->add<View_KeyboardScene>("LayerIncoming", "View_KeyboardScene");
    s.screen->add<View_SettingLog>("LayerService", "View_SettingLog");
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    if (hlib_failed(logger.initialize(0, 300, 1000))) {
        std::fprintf(stderr, "no data logger\n");
        return 1;
    }
    for (const char* text : {"Loading Finished", "Scene A01 recalled"}) {
        (void)logger.log(0, 1, nullptr, 0, "%s", text);
    }
    int result = 1;
    View_ServiceScene* v = s.openBankA();
    if (v != nullptr && s.damage("A04")) {
        s.writeText("/ConsoleSetup/Scene:0/SelectedScene:0", "A04");
        s.write("/ConsoleSetup/Preference:0/Confirmation:0/Store:0", 0);
        (void)v->storeButton()->pressExternal();
        (void)v->storeButton()->releaseExternal();
        ZgScene::settle(8);
        auto* kb = s.screen->view<View_KeyboardScene>("View_KeyboardScene");
        if (kb != nullptr && kb->isVisible()) {
            (void)kb->titleEdit()->setText(QStringLiteral("Verse, stored anew"));
            result = hlib_failed(kb->onDone()) ? 1 : 0;
        }
        ZgScene::settle(8);
        if (result != 0 || v->listModel().rowByLabel(HVariant("A04", 4)).state != SceneItemCache::kStored) {
            std::fprintf(stderr, "the store over A04 failed\n");
            result = 1;
        }
    }
    if (result == 0) {
        s.write("/StaticSetup/DateTime:0/DateFormat:0", 2);
        (void)s.gui.openView(QStringLiteral("View_SettingLog"),
                             QVariantMap{{QStringLiteral("_LeftButton"), QStringLiteral("View_SettingMenu")}}, false);
        ZgScene::settle(8);
        result = s.screen->view<View_SettingLog>("View_SettingLog") != nullptr
                     ? ZgScene::saveCaptioned(s.shot(300),
                                              QStringLiteral("Log screen after a store over the damaged scene A04: "
                                                             "where its file was set aside"),
                                              argv[argc - 1])
                     : 1;
    }
    (void)logger.finalize();
    View_AbstractIncoming::setTimesForTests(0, 0);
    return result;
}
