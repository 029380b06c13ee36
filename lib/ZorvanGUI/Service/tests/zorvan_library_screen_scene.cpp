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
//                              words;
//   "zorvan-library-damaged-selected"
//                              the files of Snare Top and Trumpet cut
//                              short: two rows "DAMAGED FILE", the first
//                              selected, why in the information label,
//                              Edit and the recalls greyed, Store on;
//   "zorvan-library-stored-over-damaged"
//                              the same after Store on that row, the
//                              keyboard's OK with the title and comment
//                              the user typed: the new item in its place,
//                              selected, and "LIBRARY Stored".
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"
#include "Service/tests/library_lists_test_support.h"

#include "Keyboard/View_KeyboardLibrary.h"
#include "Keyboard/Widget_LineEdit.h"
#include "LibraryItemCacheList.h"
#include "Main/View_ToolBar.h"
#include "View_AbstractIncoming.h"
#include "View_SystemMessage.h"
#include "Service/View_ServiceLibrary.h"
#include "Service/Widget_LibraryListCell.h"
#include "ZorvanTable.h"

#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>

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

    // Cuts the file of the item titled title to half its bytes (a power
    // cut, a full disk) and lets the bank read its folder again.
    bool damage(const char* title)
    {
        MMSFUNC::ILibraryList* list = lists->list(0);
        for (const MMSFUNC::ListItemHandle& h : lists->items(0)) {
            if (list == nullptr || lists->text(0, h, "Info/Title") != QLatin1String(title)) {
                continue;
            }
            QFile file(QString::fromStdString(list->getFolder() + "/" + h.getName()));
            if (!file.open(QIODevice::ReadOnly)) {
                break;
            }
            const QByteArray whole = file.readAll();
            file.close();
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(whole.left(whole.size() / 2)) < 0) {
                break;
            }
            file.close();
            return !hlib_failed(list->rescan()) && !list->getDamagedItems().empty();
        }
        std::fprintf(stderr, "cannot damage %s\n", title);
        return false;
    }
    // The row showing title; -1 when none.
    static int rowOf(View_ServiceLibrary& lib, const char* title)
    {
        for (std::size_t r = 0; r < lib.model().rows.size(); ++r) {
            const char* text = lib.model().rows[r].title.toString();
            if (text != nullptr && std::strcmp(text, title) == 0) {
                return static_cast<int>(r);
            }
        }
        return -1;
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

// The library of CH5 with the files of Snare Top and Trumpet cut short and
// the first of their rows selected; with store, Store on it and the
// keyboard's OK with the user's words, the message strip's "LIBRARY Stored"
// shown.
int lssDrawDamaged(const char* scene, int argc, char** argv, bool store, const QString& caption)
{
    if (const int failed = ZgScene::start(argc, scene)) {
        return failed;
    }
    View_AbstractIncoming::setTimesForTests(10, 10);
    LssScreen s;
    if (!s.ready || !s.storeItems() || !s.damage("Snare Top") || !s.damage("Trumpet")) {
        return 1;
    }
    s.screen->add<View_KeyboardLibrary>("LayerLibrarySub", "View_KeyboardLibrary");
    s.screen->add<View_SystemMessage>("LayerSysMessage", "View_SystemMessage");
    s.open("View_SystemMessage");
    View_ServiceLibrary* lib = s.openLibrary("View_Overview");
    const int row = lib != nullptr && lib->table() != nullptr ? LssScreen::rowOf(*lib, LibraryItemCache::kDamagedTitle) : -1;
    if (row < 0) {
        std::fprintf(stderr, "no damaged row\n");
        return 1;
    }
    // Both damaged rows in view, the first second from the top.
    lib->table()->setOffsetValue(std::max(0, row - 1) * View_ServiceLibrary::kRowPitch);
    ZgScene::settle();
    LssScreen::tap(*lib, row);
    if (store) {
        if (auto* b = qobject_cast<UIWidgets::PAButton*>(lib->widgetByTag(View_ServiceLibrary::kTagStore))) {
            (void)b->pressExternal();
            (void)b->releaseExternal();
        }
        ZgScene::settle(8);
        UIWidgets::ViewHolder* h = s.gui.viewHolder(QStringLiteral("View_KeyboardLibrary"));
        auto* kb = h != nullptr ? dynamic_cast<View_KeyboardLibrary*>(h->view()) : nullptr;
        if (kb == nullptr || !kb->isVisible()) {
            std::fprintf(stderr, "Store opened no keyboard\n");
            return 1;
        }
        (void)kb->titleEdit()->setText(QStringLiteral("Snare Top Mk2"));
        (void)kb->commentEdit()->setText(QStringLiteral("SM57 again, stored anew"));
        if (hlib_failed(kb->onDone())) {
            std::fprintf(stderr, "the store failed\n");
            return 1;
        }
        ZgScene::settle(8);
        if (LssScreen::rowOf(*lib, "Snare Top Mk2") < 0) {
            std::fprintf(stderr, "the list does not show the new item\n");
            return 1;
        }
        UIWidgets::ViewHolder* m = s.gui.viewHolder(QStringLiteral("View_SystemMessage"));
        if (auto* strip = m != nullptr ? dynamic_cast<View_SystemMessage*>(m->view()) : nullptr) {
            QSignalSpy finished(&strip->animation(), &QAbstractAnimation::finished);
            (void)s.gui.pollWarnings();
            (void)finished.wait(2000);
        }
        ZgScene::settle();
    }
    const QPixmap shot = s.shot(300);
    s.lists.reset();
    View_AbstractIncoming::setTimesForTests(0, 0);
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

int ZgScenes::drawLibraryDamagedSelected(int argc, char** argv)
{
    return lssDrawDamaged("zorvan-library-damaged-selected", argc, argv, false,
                          QStringLiteral("Library of CH5: a damaged item selected, why in Information, Edit "
                                         "greyed"));
}

int ZgScenes::drawLibraryStoredOverDamaged(int argc, char** argv)
{
    return lssDrawDamaged("zorvan-library-stored-over-damaged", argc, argv, true,
                          QStringLiteral("Library of CH5 after Store over the damaged item: the user's title in "
                                         "its place, LIBRARY Stored"));
}
