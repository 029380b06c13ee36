// The screenshot scenes of the GEQ link, custom fader bank and library
// confirmations (scripts/scenes/<scene>.sh), each the editor's console
// screen of 800 x 480 over the QZ6 memory:
//   "zorvan-confirm-geq-link"     linking the graphic EQs of MIX 5 and 6
//                                 from MIX 6 ("AUX5  <-  AUX6");
//   "zorvan-confirm-custom-bank"  faders 3 to 6 of the custom bank to the
//                                 rollout;
//   "zorvan-confirm-library"      recalling the EQ of an item titled
//                                 "50%3 Mix".
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "Confirmation/View_ConfirmCustomFaderBank.h"
#include "Confirmation/View_ConfirmGEQLinkOn.h"
#include "Confirmation/View_ConfirmLibrary.h"
#include "LibraryItemCacheList.h"
#include "Main/View_ToolBar.h"
#include "Service/SceneItemCacheList.h"

#include <QPropertyAnimation>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using namespace ZORVAN;

// The screen that the three scenes share: the tool bar plus the three confirmation views. The
// views are only added here; lcsDraw opens the one it needs by name, so the name strings given to
// add must match those the scene functions pass.
struct LcsScreen : MainTest::SceneScreen {
    LcsScreen()
    {
        // Without a base screen the constructor leaves ready false, and lcsDraw gives up before it
        // touches a view.
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<View_ConfirmGEQLinkOn>("LayerConfirmation", "View_ConfirmGEQLinkOn", false);
        screen->add<View_ConfirmCustomFaderBank>("LayerConfirmation", "View_ConfirmCustomFaderBank", false);
        screen->add<View_ConfirmLibrary>("LayerConfirmation", "View_ConfirmLibrary", false);
        ready = show();
    }
    void home()
    {
        // Channel numbers count from 0, so kMix with 5 selects MIX 6.
        select(ZorvanChInfo(ZorvanChInfo::kMix, 5));
        open("View_ToolBar");
    }

    bool ready = false;
};

// Runs a whole scene: starts it, builds the screen, opens the named view with its arguments, waits
// for the panel and hands the shot to saveCaptioned with the last command line argument. A
// non-zero result from start is passed on unchanged; a screen that is not ready, or a view that
// does not open or arrive, gives 1.
int lcsDraw(const char* scene, int argc, char** argv, const char* view, const QVariantMap& args, const QString& caption)
{
    if (const int failed = ZgScene::start(argc, scene)) {
        return failed;
    }
    LcsScreen s;
    if (!s.ready) {
        return 1;
    }
    registerLibraryMetaTypes();
    s.home();
    if (hlib_failed(s.gui.openView(QLatin1String(view), args, false))) {
        std::fprintf(stderr, "%s did not open\n", view);
        return 1;
    }
    // The panel slides up; the shot waits for it to arrive, however busy
    // the machine.
    auto* confirmation = s.screen->view<View_AbstractConfirmation>(view);
    // Stopped alone would not do, since a Qt animation that has not started yet is also Stopped,
    // at time 0. Requiring the current time to have reached the duration tells a finished slide
    // from one still to begin. qWaitFor keeps processing events, so the slide can advance, and
    // gives up after 20000 ms.
    if (confirmation == nullptr ||
        !QTest::qWaitFor(
            [confirmation] {
                const QAbstractAnimation* slide = confirmation->slideAnimation();
                return slide->state() == QAbstractAnimation::Stopped && slide->currentTime() >= slide->duration();
            },
            20000)) {
        std::fprintf(stderr, "%s did not come up\n", view);
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(100), caption, argv[argc - 1]);
}

}  // namespace

int ZgScenes::drawConfirmGEQLink(int argc, char** argv)
{
    return lcsDraw("zorvan-confirm-geq-link", argc, argv, "View_ConfirmGEQLinkOn",
                   {{QStringLiteral("_ChInfoData"), ZorvanChInfo(ZorvanChInfo::kMix, 5).encode()}},
                   QStringLiteral("GEQ link confirmation from MIX 6: the copy runs AUX5 <- AUX6"));
}

int ZgScenes::drawConfirmCustomBank(int argc, char** argv)
{
    // Top and end count from 0 and are both included: 2 to 5 means the four faders 3, 4, 5 and 6.
    return lcsDraw("zorvan-confirm-custom-bank", argc, argv, "View_ConfirmCustomFaderBank",
                   {{QStringLiteral("_ConfirmMode"), 1u}, {QStringLiteral("_FaderTop"), 2u},
                    {QStringLiteral("_FaderEnd"), 5u}},
                   QStringLiteral("Custom fader bank confirmation: faders 3 to 6 to the rollout"));
}

int ZgScenes::drawConfirmLibrary(int argc, char** argv)
{
    // The title contains "%3", which QString::arg would take for a place marker if the title were
    // inserted before a later arg call. _Channel counts from 0, so 5 goes with the name CH6.
    return lcsDraw("zorvan-confirm-library", argc, argv, "View_ConfirmLibrary",
                   {{QStringLiteral("_Mode"), QStringLiteral("recall")},
                    {QStringLiteral("_Bank"), 0},
                    {QStringLiteral("_Handle"), QVariant::fromValue(MMSFUNC::ListItemHandle(0, "Item.qzp"))},
                    {QStringLiteral("_Title"), QStringLiteral("50%3 Mix")},
                    {QStringLiteral("_ChType"), 0},
                    {QStringLiteral("_Channel"), 5u},
                    {QStringLiteral("_LibType"), 1},
                    {QStringLiteral("_Destination"), QStringLiteral("EQ")},
                    {QStringLiteral("_TargetSelCh"), QStringLiteral("CH6")}},
                   QStringLiteral("Library confirmation: recall the EQ of \"50%3 Mix\" into CH6"));
}
