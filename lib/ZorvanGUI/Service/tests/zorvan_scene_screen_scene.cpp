// The screenshot scenes of the scene screen (scripts/scenes/<scene>.sh),
// each the editor's console screen of 800 x 480 over the QZ6 memory with
// scenes stored in a temporary folder, under the tool bar:
//   "zorvan-scene-bank-a"       bank A with six stored scenes: A05 current,
//                               A03 protected, A04 with fade on, and A06
//                               selected with its long title scrolling;
//   "zorvan-scene-sorted-fade"  the same list sorted by fade, descending,
//                               with the header's arrow, at its end.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"
#include "Service/tests/scene_lists_test_support.h"

#include "Main/View_ToolBar.h"
#include "Service/SceneItemCacheList.h"
#include "Service/View_ServiceScene.h"
#include "ZorvanTable.h"

#include "gui_PAButton.h"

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
