// The screenshot scenes of the library screen (scripts/scenes/<scene>.sh),
// each the editor's console screen of 800 x 480 over the QZ6 memory with a
// dozen items stored in bank A of a temporary library folder:
//   "zorvan-library-input"     the list of input channel CH5: one row
//                              selected with its long title scrolling, one
//                              locked (Kick In), every rating;
//   "zorvan-library-category"  the same with the category pull-down open;
//   "zorvan-library-eq"        opened from the EQ page, with its
//                              "Recall EQ" button;
//   "zorvan-library-comment"   Lead Vocal selected: its comment in the
//                              information label, on lines broken between
//                              words.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"
#include "Service/tests/library_lists_test_support.h"

#include "LibraryItemCacheList.h"
#include "Main/View_ToolBar.h"
#include "Service/View_ServiceLibrary.h"
#include "Service/Widget_LibraryListCell.h"
#include "ZorvanTable.h"

#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace ZORVAN;

struct LssItem {
    const char* title;
    const char* category;
    const char* comment;
    std::int32_t rating;
    bool locked;
};

const LssItem kLssItems[] = {
    {"Lead Vocal", "Vocal", "SM58, close, a little air on top", 3, false},
    {"Backing Vocals Warm Room", "Vocal", "Two singers on one mic", 2, false},
    {"Kick In", "Drums", "Beta 91 inside the shell", 3, true},
    {"Snare Top", "Drums", "", 1, false},
    {"Overheads", "Drums", "Pair, spaced", 0, false},
    {"Bass DI", "Keys", "", 2, false},
    {"Acoustic Gtr", "Guitars", "Piezo and mic blend", 1, false},
    {"Electric Gtr", "Guitars", "", 0, false},
    {"Piano L", "Keys", "", 2, false},
    {"Trumpet", "Horns", "", 1, false},
    {"Violin", "Strings", "", 0, false},
    {"MC Speech", "Spoken", "Wireless handheld", 3, false},
};

struct LssScreen : MainTest::SceneScreen {
    LssScreen()
    {
        if (screen == nullptr) {
            return;
        }
        lists = std::make_unique<LibraryTest::LibraryLists>();
        if (!lists->ready) {
            std::fprintf(stderr, "cannot open the library lists\n");
            return;
        }
        registerLibraryMetaTypes();
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->addHolder(
            new View_ServiceLibrary::ViewHolder_ServiceLibrary(&gui, "LayerLibrary", "View_ServiceLibrary", true));
        ready = show();
    }
    bool storeItems()
    {
        for (const LssItem& item : kLssItems) {
            if (hlib_failed(LibraryItemCacheList::storeItem(0, MMSFUNC::ListItemHandle(), 0, 4, item.title,
                                                            item.comment, item.category, item.rating))) {
                std::fprintf(stderr, "cannot store %s\n", item.title);
                return false;
            }
        }
        for (const MMSFUNC::ListItemHandle& h : lists->items(0)) {
            if (lists->text(0, h, "Info/Title") == QLatin1String("Kick In")) {
                MMSFUNC::ILibraryList* list = lists->list(0);
                const HVariant on(std::uint32_t(1));
                if (list == nullptr || hlib_failed(list->loadItem(h)) ||
                    hlib_failed(list->setItemValue(h, "Info/Protect", nullptr, 0, &on, 0)) ||
                    hlib_failed(list->saveItem(h))) {
                    return false;
                }
            }
        }
        return true;
    }
    View_ServiceLibrary* openLibrary(const char* page)
    {
        select(ZorvanChInfo(ZorvanChInfo::kInput, 4));
        open("View_ToolBar");
        const QVariantMap args{{QStringLiteral("_CurrentView"), QLatin1String(page)}};
        if (hlib_failed(gui.openView(QStringLiteral("View_ServiceLibrary"), args, false))) {
            std::fprintf(stderr, "the library screen did not open\n");
            return nullptr;
        }
        ZgScene::settle();
        UIWidgets::ViewHolder* h = gui.viewHolder(QStringLiteral("View_ServiceLibrary"));
        return h != nullptr ? dynamic_cast<View_ServiceLibrary*>(h->view()) : nullptr;
    }
    // Taps the row as a finger would.
    static void tap(View_ServiceLibrary& lib, int row)
    {
        auto* cell = qobject_cast<Widget_LibraryListCell*>(lib.table()->cell(row));
        if (cell == nullptr) {
            return;
        }
        const QPoint at(100, 20);
        QMouseEvent press(QEvent::MouseButtonPress, at, cell->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        (void)QCoreApplication::sendEvent(cell, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, cell->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        (void)QCoreApplication::sendEvent(cell, &release);
        ZgScene::settle();
    }

    std::unique_ptr<LibraryTest::LibraryLists> lists;
    bool ready = false;
};

int lssDraw(const char* scene, int argc, char** argv, const char* page, bool pullDown, const QString& caption,
            const char* selectTitle = nullptr)
{
    if (const int failed = ZgScene::start(argc, scene)) {
        return failed;
    }
    LssScreen s;
    if (!s.ready || !s.storeItems()) {
        return 1;
    }
    View_ServiceLibrary* lib = s.openLibrary(page);
    if (lib == nullptr || lib->table() == nullptr) {
        return 1;
    }
    // "Backing Vocals Warm Room" is the second row by title; its title
    // scrolls once selected, caught a third of the way.
    int row = 1;
    for (int r = 0; selectTitle != nullptr && r < static_cast<int>(lib->model().rows.size()); ++r) {
        if (std::strcmp(lib->model().rows[static_cast<std::size_t>(r)].title.toString(), selectTitle) == 0) {
            row = r;
        }
    }
    if (selectTitle != nullptr) {
        // The chosen row in the middle of the view.
        lib->table()->setOffsetValue(std::max(0, row - 2) * View_ServiceLibrary::kRowPitch);
        ZgScene::settle();
    }
    LssScreen::tap(*lib, row);
    if (auto* cell = qobject_cast<Widget_LibraryListCell*>(lib->table()->cell(row))) {
        (void)cell->setScrollProgress(0.3);
    }
    if (pullDown) {
        if (auto* b = qobject_cast<UIWidgets::PAButton*>(lib->widgetByTag(View_ServiceLibrary::kTagCategory))) {
            (void)b->pressExternal();
            (void)b->releaseExternal();
        }
    }
    const QPixmap shot = s.shot(300);
    s.lists.reset();
    return ZgScene::saveCaptioned(shot, caption, argv[argc - 1]);
}

}  // namespace

int ZgScenes::drawLibraryInput(int argc, char** argv)
{
    return lssDraw("zorvan-library-input", argc, argv, "View_Overview", false,
                   QStringLiteral("Library of CH5: bank A, one row selected with its title scrolling, Kick In locked"));
}

int ZgScenes::drawLibraryCategory(int argc, char** argv)
{
    return lssDraw("zorvan-library-category", argc, argv, "View_Overview", true,
                   QStringLiteral("Library of CH5 with the category pull-down open on All"));
}

int ZgScenes::drawLibraryEQ(int argc, char** argv)
{
    return lssDraw("zorvan-library-eq", argc, argv, "View_SelChEQ", false,
                   QStringLiteral("Library opened from the EQ page of CH5: Recall EQ beside Recall CH"));
}

int ZgScenes::drawLibraryComment(int argc, char** argv)
{
    return lssDraw("zorvan-library-comment", argc, argv, "View_Overview", false,
                   QStringLiteral("Library of CH5: Lead Vocal selected, its comment in whole words"), "Lead Vocal");
}
