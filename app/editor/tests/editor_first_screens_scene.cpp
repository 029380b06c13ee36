// Screenshot scenes of the screens a new user meets first, each drawn by the
// editor started offline on the model picked in its start dialog, in a
// temporary home, and walked as a user walks it:
//   group-bank    the GROUP key pressed once: the strip row and the overview
//                 of the group bank at its first press;
//   dca-member    the GROUP key, the DCA1 plate of the strip row, then the
//                 MEMBER thumbnail of the overview (pressed twice: the first
//                 press focuses it): the DCA member page with its title;
//   input-page    the head amp thumbnail of the first channel bar, pressed
//                 twice: the input page with its lit INPUT key;
//   omni-out      the System tab, then the OMNI OUT tile: the bus names;
//   scene-notice  the Scene tab, then the notice a scene recall raises
//                 ("SCENE #A01 Recalled") over the scene screen's keys;
//   load-notice   the notice a finished load raises ("Loading Finished")
//                 over the overview;
//   scene-words   scene A02 stored with a title of 16 characters and a long
//                 comment, the scene in force and selected, then the Scene
//                 tab: the title on the scene key's two lines and the
//                 comment in the comment box, both broken between words.
// Usage: editor_first_screens_scene <what> qz6|qz4|qz2|qzrack <output.png>.

#include "editor_scene_support.h"

#include "Strip/widget_EditorChNamePlate.h"
#include "ZorvanApplication.h"

#include "Main/View_ToolBar.h"
#include "Service/SceneItemCacheList.h"
#include "Service/View_ServiceScene.h"
#include "Widget_AbstractModuleThumb.h"
#include "Setting/SettingMenuLooks.h"
#include "Setting/View_SettingMenu.h"
#include "ZorvanChInfo.h"
#include "faderbank_DCAChList.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_View.h"
#include "wmsg_WarningManager.h"

#include <cstdio>
#include <cstring>

namespace {

struct FirstModel {
    const char* arg;
    std::int32_t modelId;  // the start dialog's button
};

const FirstModel kFirstModels[] = {{"qz6", 1}, {"qz4", 2}, {"qz2", 3}, {"qzrack", 4}};

bool firstSay(const char* step, bool ok)
{
    std::fprintf(stderr, "editor-first-screens: %s %s\n", step, ok ? "ok" : "FAILED");
    return ok;
}

// The member lists follow at the GUI system's next 200 ms processing; the
// scene does not wait for that timer.
void firstDeliver(ZORVAN::ZorvanClientGUI& gui)
{
    (void)gui.onMemoryChangedEvent();
    (void)FaderBank::DCAChList::getInstance().update();
    EditorScene::settle(300);
}

bool firstPressGroup(ZORVAN::ZorvanClientGUI& gui)
{
    UIWidgets::ViewHolder* holder = gui.viewHolder(QStringLiteral("View_EditorFaderBank"));
    QWidget* keys = holder != nullptr ? holder->view() : nullptr;
    auto* group = keys != nullptr ? keys->findChild<QWidget*>(QStringLiteral("Button_Group")) : nullptr;
    if (group == nullptr) {
        return false;
    }
    EditorScene::click(group, QPoint(20, 10));
    firstDeliver(gui);
    return true;
}

// The strip row's name plate of channel (the first visible one).
QWidget* firstStripPlate(ZORVAN::ZorvanClientGUI& gui, const ZORVAN::ZorvanChInfo& channel)
{
    UIWidgets::View* row = gui.currentViewOfLayer(QStringLiteral("LayerEditorChStrip"));
    if (row == nullptr) {
        return nullptr;
    }
    for (auto* plate : row->findChildren<ZORVAN::Widget_EditorChNamePlate*>()) {
        if (plate->isVisible() && plate->channel().isSameChannel(channel)) {
            return plate;
        }
    }
    return nullptr;
}

// A widget named name that shows in layer's top view.
QWidget* firstNamed(ZORVAN::ZorvanClientGUI& gui, const char* layer, const char* name)
{
    UIWidgets::View* v = gui.currentViewOfLayer(QLatin1String(layer));
    if (v == nullptr) {
        return nullptr;
    }
    // The leftmost one that stands in the view (a scrolled table holds
    // others out of sight).
    QWidget* found = nullptr;
    int left = 0;
    for (QWidget* w : v->findChildren<QWidget*>(QLatin1String(name))) {
        const QRect at(w->mapTo(v, QPoint(0, 0)), w->size());
        if (w->isVisible() && v->rect().contains(at) && (found == nullptr || at.x() < left)) {
            found = w;
            left = at.x();
        }
    }
    return found;
}

bool firstGrab(ZORVAN::ZorvanClientGUI& gui, const QString& output)
{
    EditorScene::settle(500);
    return EditorScene::grab(gui.mainWindow(), output);
}

// Waits until the notice strip stands fully in, then grabs: the notice
// stays three seconds, the strip takes 0.3 s to slide in. The strip is
// looked for while waiting: on a loaded machine the notice may come a
// moment after the load is told done.
bool firstGrabNotice(ZORVAN::ZorvanClientGUI& gui, const QString& output)
{
    const bool in = EditorScene::settleUntil(
        [&] {
            UIWidgets::View* strip = gui.currentViewOfLayer(QStringLiteral("LayerSysMessage"));
            return strip != nullptr && strip->isVisible() && strip->y() <= 417;
        },
        2500);
    EditorScene::settle(100);
    return firstSay("notice in", in) && EditorScene::grab(gui.mainWindow(), output);
}

bool firstDraw(ZORVAN::ZorvanClientGUI& gui, const QString& what, const QString& output)
{
    gui.mainWindow()->move(0, 0);
    EditorScene::settle(800);
    if (!firstSay("overview", EditorScene::shows(gui, "LayerMain", "View_Overview"))) {
        return false;
    }
    using ZORVAN::ZorvanChInfo;
    if (what == QLatin1String("group-bank")) {
        return firstSay("GROUP key", firstPressGroup(gui)) && firstSay("grab", firstGrab(gui, output));
    }
    if (what == QLatin1String("dca-member")) {
        if (!firstSay("GROUP key", firstPressGroup(gui))) {
            return false;
        }
        QWidget* dca1 = firstStripPlate(gui, ZorvanChInfo(ZorvanChInfo::kDCA, 0));
        if (!firstSay("DCA1 plate", dca1 != nullptr)) {
            return false;
        }
        EditorScene::click(dca1, dca1->rect().center());
        firstDeliver(gui);
        QWidget* member = firstNamed(gui, "LayerMain", "Member");
        if (!firstSay("MEMBER thumbnail", member != nullptr)) {
            return false;
        }
        // The first press focuses the module, the second opens its page.
        EditorScene::click(member, member->rect().center());
        firstDeliver(gui);
        if (EditorScene::topViewOf(gui, "LayerMain") != QLatin1String("View_SelChMember")) {
            EditorScene::click(member, member->rect().center());
            firstDeliver(gui);
        }
        std::fprintf(stderr, "editor-first-screens: pressed %s, LayerMain shows %s\n",
                     member->metaObject()->className(), EditorScene::topViewOf(gui, "LayerMain").toUtf8().constData());
        if (EditorScene::topViewOf(gui, "LayerMain") != QLatin1String("View_SelChMember")) {
            auto* thumb = qobject_cast<ZORVAN::Widget_AbstractModuleThumb*>(member);
            (void)firstSay("the thumbnail opens its page itself", thumb != nullptr && !hlib_failed(thumb->openModuleView()));
        }
        return firstSay("member page", EditorScene::shows(gui, "LayerMain", "View_SelChMember")) &&
               firstSay("grab", firstGrab(gui, output));
    }
    if (what == QLatin1String("input-page")) {
        // The head amp thumbnail of the first channel bar: the first press
        // focuses it, the second opens the input page (its lit INPUT key).
        QWidget* input = firstNamed(gui, "LayerMain", "Input");
        if (!firstSay("INPUT thumbnail", input != nullptr)) {
            return false;
        }
        EditorScene::click(input, input->rect().center());
        firstDeliver(gui);
        if (EditorScene::topViewOf(gui, "LayerMain") != QLatin1String("View_SelChInput")) {
            EditorScene::click(input, input->rect().center());
            firstDeliver(gui);
        }
        if (EditorScene::topViewOf(gui, "LayerMain") != QLatin1String("View_SelChInput")) {
            auto* thumb = qobject_cast<ZORVAN::Widget_AbstractModuleThumb*>(input);
            (void)firstSay("the thumbnail opens its page itself", thumb != nullptr && !hlib_failed(thumb->openModuleView()));
        }
        return firstSay("input page", EditorScene::shows(gui, "LayerMain", "View_SelChInput")) &&
               firstSay("grab", firstGrab(gui, output));
    }
    if (what == QLatin1String("omni-out")) {
        const bool menu = EditorScene::pressTab(gui, 6) && EditorScene::shows(gui, "LayerService", "View_SettingMenu");
        auto* screen = qobject_cast<ZORVAN::View_SettingMenu*>(gui.currentViewOfLayer(QStringLiteral("LayerService")));
        const ZORVAN::SettingMenuTile* tile = ZORVAN::SettingMenuLooks::tileNamed("OMNI OUT");
        UIWidgets::PAButton* button = screen != nullptr && tile != nullptr ? screen->tile(tile->tag) : nullptr;
        if (!firstSay("setup menu", menu && button != nullptr)) {
            return false;
        }
        EditorScene::click(button, button->rect().center());
        return firstSay("OMNI OUT", EditorScene::shows(gui, "LayerService", "View_SettingOmniOut")) &&
               firstSay("grab", firstGrab(gui, output));
    }
    if (what == QLatin1String("scene-notice")) {
        if (!firstSay("scene screen", EditorScene::pressTab(gui, 1) && EditorScene::shows(gui, "LayerService", "View_ServiceScene"))) {
            return false;
        }
        EditorScene::settle(300);
        const HVariant scene("A01", 8);
        return firstSay("recall notice", !hlib_failed(WMSG::showWarningWithArg("WMID_RECALLED_SCENE", &scene))) &&
               firstGrabNotice(gui, output);
    }
    if (what == QLatin1String("scene-words")) {
        const bool stored =
            !hlib_failed(ZORVAN::SceneItemCacheList::store(ZORVAN::SceneItemCacheList::BankA, "A01", "Doors open",
                                                           "house music")) &&
            !hlib_failed(ZORVAN::SceneItemCacheList::store(ZORVAN::SceneItemCacheList::BankA, "A02",
                                                           "Soundcheck Rack1", "long reverb tails on the toms X"));
        if (!firstSay("scenes stored", stored)) {
            return false;
        }
        for (const char* address : {"/Setup/Scene:0/LastScene:0", "/ConsoleSetup/Scene:0/SelectedScene:0"}) {
            (void)gui.writeParameter(address, HVariant("A02", 4));
        }
        firstDeliver(gui);
        if (!firstSay("scene screen", EditorScene::pressTab(gui, 1) && EditorScene::shows(gui, "LayerService", "View_ServiceScene"))) {
            return false;
        }
        auto* scenes = qobject_cast<ZORVAN::View_ServiceScene*>(gui.currentViewOfLayer(QStringLiteral("LayerService")));
        auto* bar = qobject_cast<ZORVAN::View_ToolBar*>(gui.currentViewOfLayer(QStringLiteral("LayerToolBar")));
        EditorScene::settle(300);
        const bool shown = scenes != nullptr && scenes->commentLabel() != nullptr &&
                           scenes->commentLabel()->text().contains(QLatin1Char('\n')) && bar != nullptr &&
                           bar->sceneTitle() == QLatin1String("Soundcheck Rack1");
        return firstSay("title and comment", shown) && firstSay("grab", firstGrab(gui, output));
    }
    if (what == QLatin1String("load-notice")) {
        return firstSay("load notice", !hlib_failed(WMSG::showWarning("WMID_FILE_LOAD_FINISH"))) &&
               firstGrabNotice(gui, output);
    }
    return firstSay("unknown scene", false);
}

}  // namespace

int main(int argc, char** argv)
{
    const FirstModel* model = nullptr;
    for (const FirstModel& m : kFirstModels) {
        if (argc >= 4 && std::strcmp(argv[2], m.arg) == 0) {
            model = &m;
        }
    }
    if (model == nullptr) {
        std::fprintf(stderr,
                     "usage: %s group-bank|dca-member|input-page|omni-out|scene-notice|load-notice|scene-words "
                     "qz6|qz4|qz2|qzrack <output.png>\n",
                     argv[0]);
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString output = EditorScene::outputPath(argc, argv);
    char* args[] = {argv[0], nullptr};
    int count = 1;
    int result = 1;
    const EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.modelOptions(model->modelId);
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            result = firstSay("start", ready) && firstDraw(gui, what, output) ? 0 : 1;
            (void)gui.mainWindow()->close();
        });
    };
    (void)ZORVAN::runEditor(count, args, options);
    return result;
}
