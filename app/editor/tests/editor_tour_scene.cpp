// Screenshot scenes "editor-tour-qz6", "editor-tour-qz4", "editor-tour-qz2"
// and "editor-tour-qzrack": the editor started offline on the model picked
// in its start dialog, in a temporary home, and taken through what an
// engineer opens first. Each scene writes six pictures:
//   <output>.png              the main window with the overview;
//   <output>-setup-menu.png   the setup menu, opened by the tool bar's
//                             System tab;
//   <output>-recall-safe.png  the recall-safe screen, opened by its tile;
//   <output>-manager.png      the library and scene manager (File > Manage
//                             Library/Scene) over bank A with four items
//                             stored from the first channels;
//   <output>-input-list.png   the input list (File > Input List);
//   <output>-input-list-end.png  the same scrolled to its last rows.
// Usage: editor_tour_scene qz6|qz4|qz2|qzrack <output.png>.

#include "editor_scene_support.h"

#include "InputList/ZorvanEditorInputListPage.h"
#include "InputList/ZorvanEditorInputListTableView.h"
#include "InputList/ZorvanEditorInputListWnd.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "ZorvanApplication.h"

#include "LibraryItemCacheList.h"
#include "Main/View_ToolBar.h"
#include "Setting/SettingMenuLooks.h"
#include "Setting/View_SettingMenu.h"
#include "gui_PAButton.h"
#include "gui_View.h"
#include "mmsf_LibraryList.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>

#include <cstdio>
#include <cstring>

namespace {

struct TourModel {
    const char* arg;
    std::int32_t modelId;  // the start dialog's button
};

const TourModel kTourModels[] = {{"qz6", 1}, {"qz4", 2}, {"qz2", 3}, {"qzrack", 4}};

// Four items in bank A, stored from CH 1 to CH 4 as the library screen
// stores them.
bool tourFillBankA()
{
    const struct {
        std::uint32_t channel;
        const char* title;
        const char* comment;
        const char* category;
        std::int32_t rating;
    } items[] = {{0, "Kick In", "tight, dry", "Drums", 3},
                 {1, "Snare Top", "", "Drums", 2},
                 {2, "Bass DI", "", "Others", 1},
                 {3, "Lead Vocal", "do not change", "Vocal", 3}};
    for (const auto& item : items) {
        if (hlib_failed(ZORVAN::LibraryItemCacheList::storeItem(ZORVAN::LibraryItemCacheList::BankA,
                                                                MMSFUNC::ListItemHandle(), 0, item.channel,
                                                                item.title, item.comment, item.category,
                                                                item.rating))) {
            return false;
        }
    }
    return true;
}

// The File menu's entry as a user reaches it: the menu opens (and brings its
// entries up to date), then the entry is chosen. Whether it was enabled.
bool tourChoose(QAction* entry)
{
    if (entry == nullptr) {
        return false;
    }
    for (QWidget* w : entry->associatedWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            Q_EMIT menu->aboutToShow();
        }
    }
    if (!entry->isEnabled()) {
        return false;
    }
    entry->trigger();
    return true;
}

template <class Window>
Window* tourTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Window*>(w)) {
            return found;
        }
    }
    return nullptr;
}

bool tourSay(const char* scene, const char* step, bool ok)
{
    std::fprintf(stderr, "%s: %s %s\n", scene, step, ok ? "ok" : "FAILED");
    return ok;
}

// The pictures, one after the other; false at the first that fails.
bool tourDraw(ZORVAN::ZorvanClientGUI& gui, const char* scene, const QString& output)
{
    ZORVAN::ZorvanClientWindow* w = gui.mainWindow();
    w->move(0, 0);
    EditorScene::settle(800);
    const bool overview = EditorScene::shows(gui, "LayerMain", "View_Overview") && EditorScene::topViewOf(gui, "LayerService").isEmpty();
    if (!tourSay(scene, "overview", overview && EditorScene::grab(w, output))) {
        return false;
    }

    // The System tab opens the setup menu, its tile the recall-safe screen.
    const bool menuShown = EditorScene::pressTab(gui, 6) && EditorScene::shows(gui, "LayerService", "View_SettingMenu");
    EditorScene::settle(300);
    if (!tourSay(scene, "setup menu",
                 menuShown && EditorScene::grab(w, EditorScene::partPath(output, QStringLiteral("setup-menu"))))) {
        return false;
    }
    auto* menu = qobject_cast<ZORVAN::View_SettingMenu*>(gui.currentViewOfLayer(QStringLiteral("LayerService")));
    const ZORVAN::SettingMenuTile* tile = ZORVAN::SettingMenuLooks::tileNamed("Recall Safe");
    UIWidgets::PAButton* button = menu != nullptr && tile != nullptr ? menu->tile(tile->tag) : nullptr;
    if (button != nullptr) {
        EditorScene::click(button, button->rect().center());
    }
    const bool screenShown = button != nullptr && EditorScene::shows(gui, "LayerService", "View_SettingRecallSafe");
    EditorScene::settle(300);
    if (!tourSay(scene, "recall-safe screen",
                 screenShown && EditorScene::grab(w, EditorScene::partPath(output, QStringLiteral("recall-safe"))))) {
        return false;
    }
    // The System tab again: back to the overview.
    const bool back = EditorScene::pressTab(gui, 6) &&
                      EditorScene::settleUntil([&] { return EditorScene::topViewOf(gui, "LayerService").isEmpty(); }, 10000);
    if (!tourSay(scene, "back to the overview", back)) {
        return false;
    }

    // File > Manage Library/Scene over bank A with a few items.
    if (!tourSay(scene, "bank A items", tourFillBankA()) ||
        !tourSay(scene, "File > Manage Library/Scene", tourChoose(w->action(QStringLiteral("actionManager"))))) {
        return false;
    }
    auto* manager = w->findChild<ZORVAN::ZorvanEditorLibrarySceneManagerWnd*>();
    const bool managerShown =
        manager != nullptr && EditorScene::settleUntil([&] { return manager->isVisible(); }, 10000);
    if (managerShown) {
        // Widened as a user widens it, so that the bank's comment and
        // rating columns show.
        manager->resize(1500, 760);
    }
    EditorScene::settle(500);
    if (!tourSay(scene, "manager",
                 managerShown && EditorScene::grab(manager, EditorScene::partPath(output, QStringLiteral("manager"))))) {
        return false;
    }
    (void)manager->close();
    EditorScene::settle(200);

    // File > Input List.
    if (!tourSay(scene, "File > Input List", tourChoose(w->action(QStringLiteral("actionInputList"))))) {
        return false;
    }
    auto* list = tourTopLevel<ZORVAN::ZorvanEditorInputListWnd>();
    const bool listShown = list != nullptr && EditorScene::settleUntil([&] { return list->isVisible(); }, 10000);
    EditorScene::settle(500);
    if (!tourSay(scene, "input list",
                 listShown && EditorScene::grab(list, EditorScene::partPath(output, QStringLiteral("input-list"))))) {
        return false;
    }
    // Scrolled to its last rows: where the model's channel count shows.
    ZORVAN::ZorvanEditorInputListPage* page = list->page(0);
    QScrollBar* bar = page != nullptr && page->mainView() != nullptr ? page->mainView()->verticalScrollBar() : nullptr;
    if (bar != nullptr) {
        bar->setValue(bar->maximum());
    }
    EditorScene::settle(300);
    if (!tourSay(scene, "input list end",
                 bar != nullptr && EditorScene::grab(list, EditorScene::partPath(output, QStringLiteral("input-list-end"))))) {
        return false;
    }
    (void)list->close();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const TourModel* model = nullptr;
    for (const TourModel& m : kTourModels) {
        if (argc >= 3 && std::strcmp(argv[1], m.arg) == 0) {
            model = &m;
        }
    }
    if (model == nullptr) {
        std::fprintf(stderr, "usage: %s qz6|qz4|qz2|qzrack <output.png>\n", argv[0]);
        return 2;
    }
    const QString output = EditorScene::outputPath(argc, argv);
    static QByteArray scene;
    scene = QByteArray("editor-tour-") + model->arg;
    char* args[] = {argv[0], nullptr};
    int count = 1;
    int result = 1;
    const EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.modelOptions(model->modelId);
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            const bool drawn = tourSay(scene.constData(), "start", ready) && tourDraw(gui, scene.constData(), output);
            std::fprintf(stderr, "%s: ProductState %d, window %dx%d\n", scene.constData(), system.info("ProductState"),
                         gui.mainWindow()->width(), gui.mainWindow()->height());
            result = drawn ? 0 : 1;
            (void)gui.mainWindow()->close();
        });
    };
    (void)ZORVAN::runEditor(count, args, options);
    return result;
}
