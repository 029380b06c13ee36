// The screenshot scenes of the diagnostic screen (scripts/scenes/<scene>.sh),
// each the screen of 800 x 480 on "LayerDiag" over the memory of its model:
//   "zorvan-diag-start"        the Start page of the console table (QZ6);
//   "zorvan-diag-start-rack"   the Start page of the rack table (QZ-RACK);
//   "zorvan-diag-main-total"   the Main page after TOTAL (QZ6);
//   "zorvan-diag-fader-calib"  the fader calibration page in state 4, two
//                              faders selected (QZ6).
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screens_test_support.h"
#include "views_test_support.h"

#include "Diag/DiagTestTables.h"
#include "Diag/View_Diag.h"

#include "gui_PAButton.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

namespace {

using ZORVAN::View_Diag;

// Builds the whole scene in the constructor. view stays null after an early return, so the draw
// functions test it before they call press, write or save, which use view or screen unchecked.
struct DiagScene {
    DiagScene(const char* model, std::uint32_t code) : memory(model, code, true)
    {
        if (!ZgScene::memoryBuilt(memory)) {
            return;
        }
        ZgScene::attach(gui);
        screen = std::make_unique<ZvTest::ConsoleScreen>(&gui);
        (void)gui.addViewHolder(new UIWidgets::DefaultViewHolder<View_Diag>(&gui, "LayerDiag", "View_Diag", true));
        screen->window.show();
        QApplication::setActiveWindow(&screen->window);
        (void)QTest::qWaitForWindowActive(&screen->window);
        if (hlib_failed(gui.openView(QStringLiteral("View_Diag"), QVariantMap(), false))) {
            std::fprintf(stderr, "View_Diag did not open\n");
            return;
        }
        ZgScene::settle(8);
        UIWidgets::ViewHolder* h = gui.viewHolder(QStringLiteral("View_Diag"));
        // A holder whose view is of another type also gives null here, which the callers treat
        // like a failed open.
        view = h != nullptr ? dynamic_cast<View_Diag*>(h->view()) : nullptr;
    }
    ~DiagScene()
    {
        // The window was built on gui, so it is released before gui is told that the last window
        // closed.
        screen.reset();
        gui.onCloseLastWindow();
        // The product kind is set through a free function and not held by the scene, so it is put
        // back to 0 for a scene that follows a rack one.
        ZORVAN::setDiagProductKind(0);
    }
    // Clicks the button found by panel and tag; view must not be null. If no PAButton is found the
    // click is skipped, but the memory event and the settling still run.
    void press(std::uint32_t panel, std::uint32_t tag)
    {
        auto* b = qobject_cast<UIWidgets::PAButton*>(view->widgetOf(panel, tag));
        if (b != nullptr) {
            QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        }
        (void)gui.onMemoryChangedEvent();
        ZgScene::settle(8);
    }
    // Delivers the memory event by hand right after the write, so the change does not depend on a
    // later turn of the event loop.
    void write(const char* address, std::uint32_t value)
    {
        (void)gui.writeParameter(address, HVariant(value));
        (void)gui.onMemoryChangedEvent();
    }
    int save(const QString& text, const char* path)
    {
        ZgScene::settle(8);
        return ZgScene::saveCaptioned(screen->window.rootWidget()->grab(), text, path);
    }

    // Declaration order matters: members are destroyed in reverse, so the memory outlives the GUI
    // and the GUI outlives the window.
    zctest::CoreMemory memory;
    MainTest::MainGUI gui;
    std::unique_ptr<ZvTest::ConsoleScreen> screen;
    // Borrowed from the view holder; the scene does not delete it.
    View_Diag* view = nullptr;
};

}  // namespace

int ZgScenes::drawDiagStart(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-diag-start")) {
        return failed;
    }
    DiagScene s("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
    if (s.view == nullptr) {
        return 1;
    }
    return s.save(QStringLiteral("Diagnostic screen: the Start page (console table, QZ6)"), argv[argc - 1]);
}

int ZgScenes::drawDiagStartRack(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-diag-start-rack")) {
        return failed;
    }
    // Must come before the scene is built, because its constructor already opens the view. The
    // scene's destructor sets the kind back to 0.
    ZORVAN::setDiagProductKind(ZORVAN::kDiagRackProductKind);
    DiagScene s("QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack);
    if (s.view == nullptr) {
        return 1;
    }
    return s.save(QStringLiteral("Diagnostic screen: the Start page (rack table, QZ-RACK)"), argv[argc - 1]);
}

int ZgScenes::drawDiagMainTotal(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-diag-main-total")) {
        return failed;
    }
    DiagScene s("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
    if (s.view == nullptr) {
        return 1;
    }
    // Panels are numbered one above the page constant, hence the 1 + here and in the fader scene.
    s.press(1 + View_Diag::kStart, 1);
    return s.save(QStringLiteral("Diagnostic screen: the Main page after TOTAL"), argv[argc - 1]);
}

int ZgScenes::drawDiagFaderCalib(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-diag-fader-calib")) {
        return failed;
    }
    DiagScene s("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
    if (s.view == nullptr) {
        return 1;
    }
    // Both selections are in memory before button 10 is pressed; the progress value follows only
    // after the press, and an explicit refresh comes before the picture is taken.
    s.write("/Calibration/FaderCalib:0/Fader:1/Selected:0", 1);
    s.write("/Calibration/FaderCalib:0/Fader:32/Selected:0", 1);
    s.press(1 + View_Diag::kStart, 10);
    s.write("/Volatile/FaderCalib:0/Progress:0", 4);
    (void)s.view->refreshView();
    return s.save(QStringLiteral("Diagnostic screen: fader calibration in state 4"), argv[argc - 1]);
}
