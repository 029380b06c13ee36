// Screenshot scenes of scenes and memory that another model left, each drawn
// by the editor started offline (twice in one temporary home where the
// first session is another model's) and walked as a user walks it:
//   recall-other-model  a QZ-RACK session stores scene A02; the QZ6 started
//                       after it recalls A02 from the Scene tab: its notice
//                       ("SCENE #A02 Recalled") and the header naming A02;
//   recall-refused      on the QZ6, A01 is in force and A03 holds a scene
//                       whose file was damaged; RECALL of A03: "Cannot
//                       Recall!", A01 stays the scene in force (marked in
//                       the list; the header shows A03 blinking, drawn
//                       dimmed: selected, not recalled);
//   recall-refused-log  the same, then the Log screen with the line that
//                       says why;
//   start-notice        a QZ2 session, then the QZ-RACK started after it:
//                       the start notice (the information box).
// Usage: editor_other_model_scene <what> <output.png>.

#include "damaged_scene_support.h"
#include "editor_scene_support.h"

#include "ZorvanApplication.h"
#include "ZorvanSceneListFacade.h"

#include "Main/View_ToolBar.h"
#include "Service/SceneItemCacheList.h"
#include "Service/View_ServiceScene.h"
#include "Setting/SettingMenuLooks.h"
#include "Setting/View_SettingMenu.h"
#include "View_SystemMessage.h"
#include "fcache_MBDF.h"
#include "gui_PAButton.h"
#include "gui_View.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_MemoryLayout.h"

#include <QMessageBox>
#include <QTimeLine>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

bool omSay(const char* step, bool ok)
{
    std::fprintf(stderr, "editor-other-model: %s %s\n", step, ok ? "ok" : "FAILED");
    return ok;
}

HResult omWrite(std::uint32_t field, const char* path, const HVariant& value, std::initializer_list<std::int32_t> at)
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress address(&fields, field, nullptr, path);
    (void)address.setUnrestricted();
    std::uint32_t level = 0;
    for (std::int32_t i : at) {
        (void)address.setIndex(level++, i);
    }
    return address.isBound() ? address.setValue(value) : 0x80000000u;
}

// The file of number in bank A.
std::string omSceneFile(const char* number)
{
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    MMSFUNC::ListItemHandle item;
    if (bankA == nullptr || hlib_failed(bankA->findItem(&item, number))) {
        return std::string();
    }
    std::string folder;
    bankA->getPath(folder);
    return folder + "/" + item.getName();
}

// Opens the scene screen (when it is not up), selects number and presses
// its RECALL key (the console asks nothing first).
bool omRecall(ZORVAN::ZorvanClientGUI& gui, const char* number)
{
    // The Scene tab opens the scene screen (pressed again it closes it).
    if (EditorScene::topViewOf(gui, "LayerService") != QLatin1String("View_ServiceScene") &&
        (!EditorScene::pressTab(gui, 1) || !EditorScene::shows(gui, "LayerService", "View_ServiceScene"))) {
        return false;
    }
    (void)omWrite(15, "Preference/Confirmation/Recall", HVariant(std::int32_t{0}), {});
    (void)omWrite(15, "Scene/SelectedScene", HVariant(number, 8), {});
    (void)gui.onSceneListEvent();
    EditorScene::settle(600);
    auto* screen = qobject_cast<ZORVAN::View_ServiceScene*>(gui.currentViewOfLayer(QStringLiteral("LayerService")));
    UIWidgets::PAButton* recall = screen != nullptr ? screen->recallButton() : nullptr;
    if (recall == nullptr || !recall->isEnabled()) {
        return false;
    }
    EditorScene::click(recall, QPoint(20, 20));
    return true;
}

// Waits (up to one blink) until the header's number of a selected scene
// that is not the one in force stands dimmed, so that the picture shows it
// as selected rather than recalled.
bool omBlinkDimmed(ZORVAN::ZorvanClientGUI& gui)
{
    auto* bar = qobject_cast<ZORVAN::View_ToolBar*>(gui.currentViewOfLayer(QStringLiteral("LayerToolBar")));
    QTimeLine* blink = nullptr;
    for (QTimeLine* line : bar != nullptr ? bar->findChildren<QTimeLine*>() : QList<QTimeLine*>()) {
        if (line->duration() == ZORVAN::View_ToolBar::kBlinkMs) {
            blink = line;
        }
    }
    return blink != nullptr && bar->isSceneBlinking() &&
           EditorScene::settleUntil([blink] { return blink->currentValue() > 0.9; }, 2 * ZORVAN::View_ToolBar::kBlinkMs);
}

// Waits until the notice strip stands fully in with text (it slides in
// over 0.3 s and stays three seconds), then grabs.
bool omGrabNotice(ZORVAN::ZorvanClientGUI& gui, const char* text, const QString& output, bool dimmed = false)
{
    const bool in = EditorScene::settleUntil(
        [&] {
            auto* strip =
                qobject_cast<ZORVAN::View_SystemMessage*>(gui.currentViewOfLayer(QStringLiteral("LayerSysMessage")));
            return strip != nullptr && strip->isVisible() && strip->y() <= 417 &&
                   std::strcmp(strip->messageText(), text) == 0;
        },
        10000);
    EditorScene::settle(100);
    return omSay("notice in", in) && (!dimmed || omSay("header dimmed", omBlinkDimmed(gui))) &&
           EditorScene::grab(gui.mainWindow(), output);
}

// Runs a session of model (the start dialog's button) in home; step runs
// once it has started and answers whether it drew. The start notice is
// kept in notice (the information box is not shown) unless showNotice.
int omSession(const EditorScene::SceneHome& home, std::int32_t model,
              const std::function<bool(ZORVAN::ZorvanClientGUI&)>& step, QString* notice = nullptr,
              bool showNotice = false)
{
    int result = 1;
    ZORVAN::EditorRunOptions options = home.modelOptions(model);
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        if (!showNotice) {
            ZORVAN::ZorvanEditorSeams::instance().notice = [notice](QWidget*, const QString&, const QString& text) {
                if (notice != nullptr) {
                    *notice = text;
                }
            };
        }
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            gui.mainWindow()->move(0, 0);
            EditorScene::settle(800);
            result = omSay("start", ready) && step(gui) ? 0 : 1;
            // A box that comes after the step (a start that took longer than
            // it waited) is closed: the run never waits for a user.
            auto* closer = new QTimer(&gui);
            QObject::connect(closer, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    box->reject();
                }
            });
            closer->start(200);
            (void)gui.mainWindow()->close();
        });
    };
    (void)EditorScene::runAs("editor_other_model_scene", options);
    return result;
}

int omRecallOtherModel(const QString& output)
{
    const EditorScene::SceneHome home;
    const int stored = omSession(home, 4, [](ZORVAN::ZorvanClientGUI&) {
        return omSay("fader", !hlib_failed(omWrite(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-1500}),
                                                   {0, 0}))) &&
               omSay("store A02 on the QZ-RACK",
                     !hlib_failed(ZORVAN::SceneItemCacheList::store(0, "A02", "Soundcheck", "stored on the rack")));
    });
    if (stored != 0) {
        return stored;
    }
    QString notice;
    const int drawn = omSession(
        home, 1,
        [&](ZORVAN::ZorvanClientGUI& gui) {
            return omSay("RECALL of A02", omRecall(gui, "A02")) && omGrabNotice(gui, "SCENE #A02 Recalled", output);
        },
        &notice);
    std::fprintf(stderr, "editor-other-model: the start said \"%s\"\n", notice.toUtf8().constData());
    return drawn;
}

int omRecallRefused(const QString& output, bool log)
{
    const EditorScene::SceneHome home;
    return omSession(home, 1, [&](ZORVAN::ZorvanClientGUI& gui) {
        // A03: a scene whose file was damaged after it was stored; A01 is
        // stored and recalled after it (the scene in force).
        ZORVAN::ZorvanSceneListFacade scenes;
        if (!omSay("store A03", !hlib_failed(ZORVAN::SceneItemCacheList::store(0, "A03", "Damaged", ""))) ||
            !omSay("damage A03", EditorScene::writeSceneWithHalfItsMixing(omSceneFile("A03"), omSceneFile("A03")) &&
                                     !hlib_failed(scenes.getSceneList(0)->rescan())) ||
            !omSay("store A01", !hlib_failed(ZORVAN::SceneItemCacheList::store(0, "A01", "Opening", ""))) ||
            !omSay("recall A01", omRecall(gui, "A01"))) {
            return false;
        }
        EditorScene::settle(3500);  // the notice of A01 goes
        if (!omSay("RECALL of A03", omRecall(gui, "A03"))) {
            return false;
        }
        if (!log) {
            return omGrabNotice(gui, "Cannot Recall!", output, true);
        }
        EditorScene::settle(3500);
        auto* menu = qobject_cast<ZORVAN::View_SettingMenu*>(
            EditorScene::pressTab(gui, 6) && EditorScene::shows(gui, "LayerService", "View_SettingMenu")
                ? gui.currentViewOfLayer(QStringLiteral("LayerService"))
                : nullptr);
        const ZORVAN::SettingMenuTile* tile = ZORVAN::SettingMenuLooks::tileNamed("Log");
        UIWidgets::PAButton* button = menu != nullptr && tile != nullptr ? menu->tile(tile->tag) : nullptr;
        if (!omSay("setup menu", button != nullptr)) {
            return false;
        }
        EditorScene::click(button, button->rect().center());
        EditorScene::settle(800);
        return omSay("Log screen", EditorScene::shows(gui, "LayerService", "View_SettingLog")) &&
               omSay("header dimmed", omBlinkDimmed(gui)) && EditorScene::grab(gui.mainWindow(), output);
    });
}

int omStartNotice(const QString& output)
{
    const EditorScene::SceneHome home;
    if (omSession(home, 3, [](ZORVAN::ZorvanClientGUI&) { return true; }) != 0) {
        return 1;
    }
    bool grabbed = false;
    const int started = omSession(
        home, 4,
        [&](ZORVAN::ZorvanClientGUI&) {
            // The notice is the window's information box, shown once the
            // memory is ready.
            const bool shown = EditorScene::settleUntil(
                [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 60000);
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!omSay("start notice", shown && box != nullptr)) {
                return false;
            }
            EditorScene::settle(300);
            grabbed = EditorScene::grab(box, output);
            box->accept();
            return omSay("grab", grabbed);
        },
        nullptr, true);
    return started == 0 && grabbed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s recall-other-model|recall-refused|recall-refused-log|start-notice <output.png>\n",
                     argv[0]);
        return 2;
    }
    const QString output = EditorScene::outputPath(argc, argv);
    if (std::strcmp(argv[1], "recall-other-model") == 0) {
        return omRecallOtherModel(output);
    }
    if (std::strcmp(argv[1], "recall-refused") == 0) {
        return omRecallRefused(output, false);
    }
    if (std::strcmp(argv[1], "recall-refused-log") == 0) {
        return omRecallRefused(output, true);
    }
    if (std::strcmp(argv[1], "start-notice") == 0) {
        return omStartNotice(output);
    }
    return omSay("unknown scene", false) ? 0 : 1;
}
