// The screenshot scenes of the touch check and the maintenance screen
// (scripts/scenes/<scene>.sh), each 800 x 480 over QZ6 memory:
//   "zorvan-diag-touch-three-dots"        the touch check on "LayerDiagUpper"
//                                         after fingers 1, 2 and 4;
//   "zorvan-maintenance-channel-colour"   the maintenance screen on its
//                                         channel-colour page, Cyan and
//                                         strip 5 chosen;
//   "zorvan-maintenance-input-port-trim"  the input port-trim page.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screens_test_support.h"
#include "views_test_support.h"

#include "Diag/View_DiagCheckScreens.h"
#include "Diag/View_Maintenance.h"
#include "Diag/Widget_Calibration.h"

#include <QApplication>
#include <QTest>
#include <QTouchDevice>
#include <QTouchEvent>

#include <cstdio>

namespace {

using ZORVAN::View_DiagTouch;
using ZORVAN::View_Maintenance;

// Registers both views but opens neither, so that a scene can first write the parameters its page
// is to show. ready turns true only when the constructor ran to its end; screen may be null
// otherwise.
struct ServiceScene {
    ServiceScene() : memory("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, true)
    {
        if (!ZgScene::memoryBuilt(memory)) {
            return;
        }
        ZgScene::attach(gui);
        screen = std::make_unique<ZvTest::ConsoleScreen>(&gui);
        (void)gui.addViewHolder(
            new UIWidgets::DefaultViewHolder<View_Maintenance>(&gui, "LayerDiag", "View_Maintenance", true));
        (void)gui.addViewHolder(
            new UIWidgets::DefaultViewHolder<View_DiagTouch>(&gui, "LayerDiagUpper", "View_DiagTouch", true));
        screen->window.show();
        QApplication::setActiveWindow(&screen->window);
        (void)QTest::qWaitForWindowActive(&screen->window);
        // The result of the wait for activation is dropped, so a window that does not become
        // active delays the scene but does not fail it.
        ready = true;
    }
    ~ServiceScene()
    {
        screen.reset();
        gui.onCloseLastWindow();
    }
    // T has to be the class registered under name: another type gives null without a message,
    // while a failed open also prints one. The holder keeps ownership of the returned view.
    template <class T>
    T* open(const char* name)
    {
        if (hlib_failed(gui.openView(QLatin1String(name), QVariantMap(), false))) {
            std::fprintf(stderr, "%s did not open\n", name);
            return nullptr;
        }
        ZgScene::settle(8);
        UIWidgets::ViewHolder* h = gui.viewHolder(QLatin1String(name));
        return h != nullptr ? dynamic_cast<T*>(h->view()) : nullptr;
    }
    void write(const char* address, std::int32_t value)
    {
        (void)gui.writeParameter(address, HVariant(value));
        (void)gui.onMemoryChangedEvent();
    }
    int save(const QString& text, const char* path)
    {
        ZgScene::settle(8);
        return ZgScene::saveCaptioned(screen->window.rootWidget()->grab(), text, path);
    }

    // Destroyed in reverse order, so the memory is still there while the window and the GUI go
    // away.
    zctest::CoreMemory memory;
    MainTest::MainGUI gui;
    std::unique_ptr<ZvTest::ConsoleScreen> screen;
    bool ready = false;
};

// Sends one finger straight to the widget as its own TouchBegin with a single pressed point. No
// release follows, so the fingers of successive calls are never lifted.
void touchAt(QWidget* w, int id, QPointF at)
{
    // The event holds only a pointer to the device; being static, it outlives the call and is the
    // same one for all fingers.
    static QTouchDevice device;
    QTouchEvent::TouchPoint p(id);
    p.setPos(at);
    // The screen position is the widget's global origin plus the local point, so both positions
    // name the same spot wherever the window lies.
    p.setScreenPos(QPointF(w->mapToGlobal(QPoint(0, 0))) + at);
    p.setState(Qt::TouchPointPressed);
    QTouchEvent ev(QEvent::TouchBegin, &device, Qt::NoModifier, Qt::TouchPointPressed, {p});
    (void)QCoreApplication::sendEvent(w, &ev);
}

// Writes the page number before the view opens, so the page is already chosen at that moment. The
// caller must have checked s.ready.
int maintenanceOn(ServiceScene& s, std::int32_t page, const QString& caption, const char* path)
{
    s.write(View_Maintenance::kPageAddress, page);
    if (s.open<View_Maintenance>("View_Maintenance") == nullptr) {
        return 1;
    }
    return s.save(caption, path);
}

}  // namespace

int ZgScenes::drawDiagTouchThreeDots(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-diag-touch-three-dots")) {
        return failed;
    }
    ServiceScene s;
    // One null test covers both a scene that was not built and a view that did not open.
    auto* v = s.ready ? s.open<View_DiagTouch>("View_DiagTouch") : nullptr;
    if (v == nullptr) {
        return 1;
    }
    // The ids 1, 2 and 4 leave a gap, so the picture shows fingers whose numbers do not run on.
    // The last call matches the point named in the caption.
    touchAt(v, 1, QPointF(200, 150));
    touchAt(v, 2, QPointF(420, 260));
    touchAt(v, 4, QPointF(600, 380));
    return s.save(QStringLiteral("Touch check: three fingers, the last at (600,380)"), argv[argc - 1]);
}

int ZgScenes::drawMaintenanceChannelColour(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-maintenance-channel-colour")) {
        return failed;
    }
    ServiceScene s;
    if (!s.ready) {
        return 1;
    }
    // Colour and strip go into memory before maintenanceOn opens the view; 6 is the value that the
    // caption calls Cyan.
    s.write(ZORVAN::Widget_ChColorCalibration::kSelectedColour, 6);
    s.write(ZORVAN::Widget_ChColorCalibration::kSelectedStrip, 5);
    return maintenanceOn(s, View_Maintenance::kChColorCalibration,
                         QStringLiteral("Maintenance: channel colour calibration, Cyan, strip 5"), argv[argc - 1]);
}

int ZgScenes::drawMaintenanceInputPortTrim(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-maintenance-input-port-trim")) {
        return failed;
    }
    ServiceScene s;
    if (!s.ready) {
        return 1;
    }
    // One trim above zero and one below give the page both signs to show. write takes a signed
    // value here, so -220 arrives as a negative number.
    s.write("/Calibration/PortTrim:0/InputPort:2/Trim:0", 150);
    s.write("/Calibration/PortTrim:0/InputPort:9/Trim:0", -220);
    return maintenanceOn(s, View_Maintenance::kInputPortTrim,
                         QStringLiteral("Maintenance: input port trim (QZ6, 32 ports)"), argv[argc - 1]);
}
