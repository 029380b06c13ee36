/*
 * Runs the editor's GUI on top of ZorvanGUISystem: the constructor creates the main window, fills
 * an editor course and a console course with layers and view holders, and opens the splash. Later
 * the view set given to openRunModeViews decides which screens open. Memory state 1 builds the
 * editor facades, starts the input list sink and the adapter poll; state 2 and the closing of the
 * last window undo the first two. Hidden persistent views move between canvas and waiting room as
 * views open, close and hide. Input passes through eventFilter, which sends a wheel step to the
 * widget under the pointer.
 */
#include "ZorvanClientGUI.h"

#include "ZorvanClientSyncThread.h"

#include "DragDrop/ZorvanEditorDragDrop.h"
#include "Strip/faderbank_EditorFaderBank.h"

#include "ZorvanApplication.h"
#include "ZorvanCanvasProxy.h"
#include "ZorvanClientViewRegistry.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorWindow.h"
#include "Strip/widget_EditorChStrip.h"
#include "Strip/widget_EditorChStripSlider.h"
#include "Strip/widget_EditorLabelTextBox.h"
#include "ZorvanEditorSetting.h"

#include "ThreadMessage.h"
#include "devctrl_Facade.h"
#include "ThreadRepository.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanUserLevel.h"
#include "faderbank_AbstractFaderBank.h"
#include "faderbank_DCAChList.h"
#include "Widget_AbstractModuleThumb.h"
#include "Widget_FocusableLabel.h"
#include "ZorvanMeterPool.h"
#include "gui_PAMeter.h"
#include "gui_PAWidget.h"
#include "gui_View.h"
#include "hlib_debug.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>

#include <cstring>

namespace ZORVAN {

namespace {

// One layer's name with its position and size, handed unchanged to the layer's init().
struct ZcgLayerRow {
    const char* name;
    int x, y, w, h;
};

// registerViews() pairs these rows with m_mainLayers by index, so the table needs a row for each
// layer of that array, in the same order. The rows fill an 800 x 480 area: most start below the 46
// high tool bar (46 + 434 = 480), while confirmation and login cover the whole.
const ZcgLayerRow kZcgMainLayers[11] = {
    {"LayerMain", 0, 46, 800, 434},        {"LayerNavigation", 0, 46, 104, 434}, {"LayerToolBar", 0, 0, 800, 46},
    {"LayerChView", 0, 46, 800, 434},      {"LayerService", 0, 46, 800, 434},    {"LayerIncoming", 0, 46, 800, 434},
    {"LayerLibrary", 0, 46, 800, 434},     {"LayerLibrarySub", 0, 46, 800, 434}, {"LayerSysMessage", 0, 417, 800, 63},
    {"LayerConfirmation", 0, 0, 800, 480}, {"LayerLogin", 0, 0, 800, 480},
};

// Paired by index with m_editorLayers. The places are those of a 1280 x 700 window, and
// resizedEditorWindow() repeats several of them as constants (961, 926, 841, 480), so a change
// here has to be made there as well.
const ZcgLayerRow kZcgEditorLayers[9] = {
    {"LayerEditorConnect", 4, 160, 114, 310},      {"LayerEditorLibraryHome", 4, 4, 114, 146},
    {"LayerEditorFaderBank", 4, 480, 114, 210},    {"LayerEditorMenu", 926, 126, 190, 344},
    {"LayerEditorMute", 926, 4, 190, 112},         {"LayerEditorChStrip", 119, 480, 841, 220},
    {"LayerEditorSendsOnFader", 1120, 4, 154, 474}, {"LayerEditorMasterStrip", 961, 480, 312, 220},
    {"LayerEditorPopup", 0, 0, 1280, 700},
};

// The views that view set 1 opens, in this order. The layer LayerEditorPopup has no view among
// them.
const char* const kZcgEditorViews[] = {"View_EditorConnect",  "View_EditorLibraryHome",  "View_EditorFaderBank",
                                       "View_EditorMute",     "View_EditorMenu",         "View_EditorSendsOnFader",
                                       "View_EditorChStrip",  "View_EditorMasterStrip"};

// Shared by the whole process and not owned here. A sink set while another one runs takes effect
// at the next start, since the running one is held in m_inputListSink.
IInputListChangeSink* g_zcgInputListSink = nullptr;

// Builds an application message with command id 0, where the text in CommandName tells the
// commands apart. onReceiveMessage() reads messages of the same form.
TMS::AbstractMessage zcgCommand(const char* name)
{
    TMS::AbstractMessage m;
    (void)m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    (void)m.setString("CommandName", name);
    return m;
}

}  // namespace

// The signals are connected before registerViews(), so views reported as built ahead during the
// set-up already reach parkHiddenViews(). The splash opens last because its layer and holder have
// to be registered first.
ZorvanClientGUI::ZorvanClientGUI()
{
    // The meters repaint while meter data arrive, and sleep offline.
    UIWidgets::PAMeter::setArrivalPool(&ZorvanMeterPool::getInstance());
    registerConsoleGUI();
    (void)connect(this, &ZorvanClientGUI::startLibraryDrag, this, &ZorvanClientGUI::onLibraryDrag);
    (void)connect(this, &ZorvanGUISystem::viewsBuiltAhead, this, &ZorvanClientGUI::parkHiddenViews);
    (void)registerViews();
    (void)openRunModeViews(0);
}

ZorvanClientGUI::~ZorvanClientGUI()
{
    stopPollTimer();
    // The window is deleted by hand here, while the courses and layers, being members, still
    // exist; their destructors run only after this body.
    delete m_window;
    m_window = nullptr;
    m_interfaces.clear();
    // The process-wide DCA member list observes this GUI system's models:
    // they go with it, and a later GUI system sets its own.
    (void)FaderBank::DCAChList::getInstance().releaseModelDataCollection(&models());
    // The pool is taken back only while it is still the one set by the constructor, so a different
    // pool set in the meantime stays in place.
    if (UIWidgets::PAMeter::arrivalPool() == &ZorvanMeterPool::getInstance()) {
        UIWidgets::PAMeter::setArrivalPool(nullptr);
    }
}

HResult ZorvanClientGUI::setDeviceName(const QString& name)
{
    // An empty name is refused and the former name stays.
    if (name.isEmpty()) {
        return 0x80000000u;
    }
    m_deviceName = name;
    return 0;
}

// ---------------------------------------------------------------------------
// Views

HResult ZorvanClientGUI::registerViews()
{
    // The window doubles as the mark that registration has been done: a second call succeeds
    // without adding courses, layers or holders twice.
    if (m_window != nullptr) {
        return 0;
    }
    m_window = new (std::nothrow) ZorvanClientWindow(this);
    if (m_window == nullptr) {
        (void)H_DBGBRK();
        return 0x80000000u;
    }
    (void)qRegisterMetaType<uint32_t>("uint32_t");
    (void)connect(this, &ZorvanClientGUI::notifySaveLoadFinished, m_window, &ZorvanClientWindow::onSaveLoadFinished);
    (void)connect(m_window, &ZorvanClientWindow::resized, this, &ZorvanClientGUI::resizedEditorWindow);
    (void)m_window->updateTitle();

    (void)m_editorCourse.init(QStringLiteral("EditorCourse"), m_window->editorArea());
    (void)addCourse(&m_editorCourse);
    (void)m_mainCourse.init(QStringLiteral("MainCourse"), m_window->consoleArea());
    (void)addCourse(&m_mainCourse);
    // Layers are added in table order, and the console course gets its layers before
    // registerRows(false) adds the holders that name them.
    for (std::size_t i = 0; i < m_mainLayers.size(); ++i) {
        const ZcgLayerRow& r = kZcgMainLayers[i];
        (void)m_mainLayers[i].init(QLatin1String(r.name), QString(), r.x, r.y, r.w, r.h);
        (void)m_mainCourse.addLayer(&m_mainLayers[i]);
    }
    std::size_t count = 0;
    const ZorvanViewRow* rows = editorViewRows(&count);
    // Goes through the same view table on each call and takes only the rows of one course. It is
    // called once per course, each time after that course's layers have been added.
    auto registerRows = [&](bool editor) {
        for (std::size_t i = 0; i < count; ++i) {
            const ZorvanViewRow& row = rows[i];
            if (row.editorCourse != editor) {
                continue;
            }
            // A row without a maker stands for a view this program does not have. It is logged and
            // skipped, so the rest of the table is still registered.
            if (row.make == nullptr) {
                H_LOG("[i] ZorvanClientGUI::registerViews() - %s is not part of this program.\n", row.view);
                continue;
            }
            // The holder is made with this object as its first argument; parkHiddenViews() later
            // looks for holders among this object's direct children.
            UIWidgets::ViewHolder* holder = row.make(this, row.layer, row.view, row.persistent);
            if (holder != nullptr) {
                (void)addViewHolder(holder);
            }
        }
    };
    registerRows(false);
    for (std::size_t i = 0; i < m_editorLayers.size(); ++i) {
        const ZcgLayerRow& r = kZcgEditorLayers[i];
        (void)m_editorLayers[i].init(QLatin1String(r.name), QString(), r.x, r.y, r.w, r.h);
        (void)m_editorCourse.addLayer(&m_editorLayers[i]);
    }
    registerRows(true);

    // Moved before it is shown, so that the window does not appear at a default place first and
    // then jump.
    m_window->move(ZorvanEditorSetting::instance().windowPos);
    m_window->show();
    return 0;
}

// Gives the view that a layer shows now, or null when the layer is missing or null, has no current
// view, or its holder has no view object. Callers can therefore test this one result.
UIWidgets::View* ZorvanClientGUI::currentViewOfLayer(const QString& layerName)
{
    UIWidgets::ViewLayer* l = layer(layerName);
    if (l == nullptr || l->isNull() || l->currentView().isEmpty()) {
        return nullptr;
    }
    UIWidgets::ViewHolder* holder = viewHolder(l->currentView());
    return holder != nullptr ? holder->view() : nullptr;
}

// Reports the size of the central widget, without menu bar and window frame. Both pointers are
// required, and on failure neither value is written.
HResult ZorvanClientGUI::getWindowSize(int* width, int* height) const
{
    if (m_window == nullptr || m_window->centralWidget() == nullptr || width == nullptr || height == nullptr) {
        return 0x80000000u;
    }
    *width = m_window->centralWidget()->width();
    *height = m_window->centralWidget()->height();
    return 0;
}

// Gives the focus widget only if it lies within the editor course's container. The focus is known
// per application, so it may just as well sit in another window, which gives null here.
QWidget* ZorvanClientGUI::focusWidget()
{
    QWidget* container = m_editorCourse.containerWidget();
    QWidget* focus = QApplication::focusWidget();
    if (container == nullptr || focus == nullptr) {
        return nullptr;
    }
    // isAncestorOf() is false for the widget itself, hence the separate test for the container.
    return container == focus || container->isAncestorOf(focus) ? focus : nullptr;
}

void ZorvanClientGUI::resizedEditorWindow(QSize oldSize, QSize newSize)
{
    // An old size without area, such as the invalid QSize (-1, -1), is no real change of size, so
    // the views keep the places they have.
    if (oldSize.width() < 1 || oldSize.height() < 1) {
        return;
    }
    // The growth over the base width of 1280, negative for a narrower window. At 1400 x 800 it is
    // 120: the channel strips become 961 wide and end at 119 + 961 = 1080, the master strip starts
    // at 1081 and both are 800 - 480 = 320 high. Only views that are current in their layers are
    // touched.
    const int dx = newSize.width() - 1280;
    if (UIWidgets::View* v = currentViewOfLayer(QStringLiteral("LayerEditorPopup"))) {
        v->resize(newSize.width(), newSize.height());
    }
    if (UIWidgets::View* v = currentViewOfLayer(QStringLiteral("LayerEditorMasterStrip"))) {
        v->move(961 + dx, 480);
        v->resize(312, newSize.height() - 480);
    }
    // Keeps its width of 154 and stays at the right edge: at a width of 1400 it starts at 1246.
    if (UIWidgets::View* v = currentViewOfLayer(QStringLiteral("LayerEditorSendsOnFader"))) {
        v->move(newSize.width() - 154, 4);
    }
    if (UIWidgets::View* v = currentViewOfLayer(QStringLiteral("LayerEditorChStrip"))) {
        v->resize(841 + dx, newSize.height() - 480);
    }
    // The menu and the mute view take half of the growth and so stay in one column: with dx = 120
    // both start at x = 986. The division drops the fraction, so dx = 121 gives the same place.
    if (UIWidgets::View* v = currentViewOfLayer(QStringLiteral("LayerEditorMenu"))) {
        v->move(926 + dx / 2, 126);
    }
    if (UIWidgets::View* v = currentViewOfLayer(QStringLiteral("LayerEditorMute"))) {
        v->move(926 + dx / 2, 4);
    }
}

HResult ZorvanClientGUI::onRunModeChanged(std::int32_t viewSet) { return openRunModeViews(viewSet); }

FaderBank::IChStripCollection* ZorvanClientGUI::createChStripCollection()
{
    // The factory is a local object and gone on return, so the collection it makes must not refer
    // back to it.
    ZorvanEditorChStripCollectionFactory factory;
    return factory.create();
}

// Opens the screens of a view set: 0 is the splash, 1 the normal console and editor screens, 2
// maintenance, 3 diagnosis. An unknown number changes nothing and still returns 0. Set 1 returns 0
// whatever its single steps return, while the others pass on the result of openView().
HResult ZorvanClientGUI::openRunModeViews(std::int32_t viewSet)
{
    const QVariantMap none;
    switch (viewSet) {
    case 0: return openView(QStringLiteral("View_OpeningSplash"), none, false);
    case 1: {
        (void)closeView(QStringLiteral("LayerLogin"), QString(), false);
        (void)writeParameter("/ConsoleStatus/GUI:0/MainView:0", HVariant(static_cast<std::int32_t>(0)));
        (void)writeParameter("/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0",
                             HVariant(static_cast<std::int32_t>(0)));
        (void)closeView(QStringLiteral("LayerLogin"), QString(), false);
        (void)openView(QStringLiteral("View_ToolBar"), none, false);
        // Only the value 3 chooses the selected channel view; with every other value the overview
        // opens.
        const HVariant home = readParameter("/StaticSetup/Preference:0/HomeKey:0/Mode:0");
        (void)openView(home.toInt() == 3 ? QStringLiteral("View_SelChView") : QStringLiteral("View_Overview"), none,
                       false);
        for (const char* view : kZcgEditorViews) {
            (void)openView(QLatin1String(view), none, false);
        }
        (void)ZorvanUserLevel::releaseConsoleLock();
        // Done after the views have been opened: resizedEditorWindow() places only views that are
        // current in their layers, so a resize caused from here has to find them there.
        if (m_window != nullptr) {
            (void)m_window->bindParameters();
            (void)m_window->applyInitialGeometry();
        }
        return 0;
    }
    case 2:
        (void)closeView(QStringLiteral("LayerLogin"), QString(), false);
        return openView(QStringLiteral("View_Maintenance"), none, false);
    case 3:
        (void)closeView(QStringLiteral("LayerLogin"), QString(), false);
        return openView(QStringLiteral("View_Diag"), none, false);
    default: return 0;
    }
}

HResult ZorvanClientGUI::onViewOpened(const QString& layerName, const QString& viewName)
{
    // The base handles the opening first and its result is what the caller gets; the results of
    // the steps below are dropped.
    const HResult r = ZorvanGUISystem::onViewOpened(layerName, viewName);
    // The opening may have left another persistent view of the layer hidden, and such a view
    // leaves the canvas here.
    parkHiddenViews();
    (void)notifyCurrentView();
    return r;
}

HResult ZorvanClientGUI::onViewClosed(const QString& layerName, const QString& viewName)
{
    const HResult r = ZorvanGUISystem::onViewClosed(layerName, viewName);
    // A view whose closing animation still runs is not hidden yet and is passed over; its later
    // Hide event brings eventFilter() to the same step.
    parkHiddenViews();
    (void)notifyCurrentView();
    return r;
}

// Null without a window or a view, or when the view's target is of another class. Parking and
// unparking are then left out and the views simply stay in the canvas.
ZorvanCanvasProxy* ZorvanClientGUI::canvasProxy() const
{
    return m_window != nullptr && m_window->view() != nullptr
               ? dynamic_cast<ZorvanCanvasProxy*>(m_window->view()->target())
               : nullptr;
}

HResult ZorvanClientGUI::raiseCourseViews(UIWidgets::ViewCourse* course)
{
    ZorvanCanvasProxy* proxy = canvasProxy();
    QWidget* container = course != nullptr ? course->containerWidget() : nullptr;
    if (proxy != nullptr && container != nullptr) {
        // Current views come back into the course's container before the base raises them, because
        // a waiting view is no child of that container and could not be stacked in it. For a view
        // that does not wait, unparkView() does nothing and returns false, so no test is needed
        // here.
        for (const UIWidgets::ViewLayer* l : course->layers()) {
            UIWidgets::ViewHolder* holder = l->currentView().isEmpty() ? nullptr : viewHolder(l->currentView());
            if (holder != nullptr && holder->view() != nullptr) {
                (void)proxy->unparkView(*holder->view(), *container);
            }
        }
    }
    return ZorvanGUISystem::raiseCourseViews(course);
}

// Moves hidden persistent views that are not current out of the canvas. It can run as often as
// wanted: parkView() refuses a widget that is not in the canvas, which includes views that wait
// already.
void ZorvanClientGUI::parkHiddenViews()
{
    ZorvanCanvasProxy* proxy = canvasProxy();
    if (proxy == nullptr || isShuttingDown()) {
        return;
    }
    // A view that closes with an animation hides at its end: a later close
    // or the next opening takes it out.
    for (UIWidgets::ViewHolder* holder : findChildren<UIWidgets::ViewHolder*>(QString(), Qt::FindDirectChildrenOnly)) {
        UIWidgets::View* view = holder->view();
        // Three conditions guard the move. The view must be persistent, hidden itself (isHidden()
        // does not count a view that is unseen merely because its parent is), and not current in
        // its layer: a view about to be shown may still be hidden while its layer already names
        // it.
        if (view != nullptr && holder->isPersistent() && view->isHidden() &&
            layer(holder->info().layerName())->currentView() != holder->info().viewName()) {
            (void)proxy->parkView(*view);
        }
    }
}

// Tells the view in LayerEditorMenu the name of the topmost console view. When the topmost view is
// in none of the console layers, for instance an editor view, nothing is sent and the result is 0.
HResult ZorvanClientGUI::notifyCurrentView()
{
    const void* top = currentView();
    if (top == nullptr) {
        return 0;
    }
    // The topmost console view is found among the console course's layers.
    for (const UIWidgets::ViewLayer& l : m_mainLayers) {
        UIWidgets::ViewHolder* holder = l.currentView().isEmpty() ? nullptr : viewHolder(l.currentView());
        // Compared by address alone, so the type that currentView() returns does not matter.
        if (holder != nullptr && static_cast<const void*>(holder->view()) == top) {
            const QVariantMap args{{QStringLiteral("_CurrentView"), holder->info().viewName()}};
            return notifyView(args, QStringLiteral("LayerEditorMenu"), QString(), true);
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Model, system information and messages

HResult ZorvanClientGUI::attachModel(TMS::AbstractThread* systemThread, TMS::AbstractThread* owner)
{
    const HResult r = ZorvanGUISystem::attachModel(systemThread, owner);
    // The editor's own facades are set up only on top of an attached base model. Their result is
    // not passed on: the caller sees that of the base.
    if (!hlib_failed(r)) {
        (void)m_editorFacades.init("GUIEDITOR", owner);
    }
    return r;
}

// State 1 builds what works on the memory and state 2 releases it; for other states only the base
// acts and the number is kept. State 1 returns the result of the editor facades, the others that
// of the base.
HResult ZorvanClientGUI::onMMSStateChanged(std::int32_t state)
{
    const HResult base = ZorvanGUISystem::onMMSStateChanged(state);
    m_lastMMSState = state;
    // Ends before the facades, the sink, the project file and the adapter poll are started, since
    // each of them comes after a model that was built.
    if (state == 1 && hlib_failed(base)) {
        return reportFailedModelBuild(base);
    }
    if (state == 1) {
        const HResult r = m_editorFacades.buildFacade(true, 2, 0x80000001u, false);
        // Remembers whether there is something to release, so that state 2 and onCloseLastWindow()
        // together call releaseFacade() once per successful build. deliverInputListChanges() also
        // reads nothing while it is false.
        m_facadesBuilt = !hlib_failed(r);
        startInputListSink();
        if (m_window != nullptr) {
            m_window->tellMemoryOrigin();
        }
        // The cast gives null under another application class, and then no file is loaded. The
        // project is loaded only here, after the model and the facades have been built.
        auto* app = qobject_cast<ZorvanApplication*>(QCoreApplication::instance());
        if (app != nullptr && !app->filePath().isEmpty() && m_window != nullptr) {
            (void)m_window->loadProjectFile(app->filePath());
        }
        (void)connect(this, &ZorvanClientGUI::changedNetworkInterfaces, this,
                      &ZorvanClientGUI::onChangedNetworkInterfaces, Qt::UniqueConnection);
        // State 1 can come more than once: this test prevents a second timer, as
        // Qt::UniqueConnection prevents a second connection.
        if (m_pollTimer == 0) {
            m_pollTimer = startTimer(kPollPeriodMs, Qt::CoarseTimer);
        }
        return r;
    }
    if (state == 2) {
        // The sink stops before the facades whose changes it is given are released.
        stopInputListSink();
        if (m_facadesBuilt) {
            (void)m_editorFacades.releaseFacade();
            m_facadesBuilt = false;
        }
    }
    return base;
}

HResult ZorvanClientGUI::reportFailedModelBuild(HResult result)
{
    // Without the GUI model nothing on screen follows the memory: no strips,
    // no console views, no warning strip. The user is told at once, in a box
    // of its own, since the strip that shows warnings needs the model too.
    H_LOG("[E] ZorvanClientGUI::onMMSStateChanged - Cannot build the GUI model (0x%08X)!\n",
          static_cast<unsigned>(result));
    (void)WMSG::showWarning("WMID_OPERATION_FAILED");
    ZorvanEditorSeams::instance().message(
        m_window, QCoreApplication::applicationName(),
        tr("The console memory could not be shown (error 0x%1).\n"
           "Channel strips and console screens stay empty and edits cannot be made. "
           "Please close the editor and start it again.")
            .arg(QString::number(static_cast<uint>(result), 16).toUpper()));
    // The caller gets the general failure code; the exact one is in the log and in the message
    // box.
    return 0x80000000u;
}

HResult ZorvanClientGUI::onChangeSystemInfo()
{
    TMS::AbstractThread* bridge = TMS::findThread("GUIBridge");
    // Without the bridge thread the editor state cannot be read, and the base is not called
    // either.
    if (bridge == nullptr || bridge->isNull()) {
        return 0;
    }
    const HResult r = ZorvanGUISystem::onChangeSystemInfo();
    if (bridge->isSystemInfoChanged("EditorState", 0, true)) {
        HVariant v;
        (void)bridge->getSystemInfo(&v, "EditorState", 0);
        const std::int32_t state = v.toInt();
        // A report that repeats the known state sends nothing, so the views hear of each change
        // once.
        if (state != m_editorState) {
            m_editorState = state;
            // States from 6 upwards count as synchronized; 5 does not yet.
            if (m_window != nullptr) {
                (void)m_window->setSynchronized(state > 5);
            }
            if (state == 0) {
                (void)markSlotPortsVirtual();
            }
            QVariantMap args{{QStringLiteral("_EditorState"), state}};
            // Why an attempt ended: the link notes it before the state
            // returns to 0.
            auto* sync = dynamic_cast<ZorvanClientSyncThread*>(TMS::findThread("Sync"));
            // The cause is added only at state 0 and only if the link noted one. Otherwise the key
            // is absent from the arguments, which a view can tell apart from a cause.
            if (state == 0 && sync != nullptr &&
                sync->lastConnectFailure() != ZorvanClientSyncThread::ConnectFailure::None) {
                args.insert(QStringLiteral("_ConnectFailure"),
                            QString::fromLatin1(ZorvanClientSyncThread::connectFailureName(sync->lastConnectFailure())));
            }
            (void)notifyView(args, QStringLiteral("LayerEditorPopup"), QStringLiteral("View_EditorPopupConnect"), true);
            (void)notifyView(args, QStringLiteral("LayerEditorConnect"), QStringLiteral("View_EditorConnect"), true);
        }
    }
    return r;
}

HResult ZorvanClientGUI::markSlotPortsVirtual()
{
    // Every input port of the slot, as many as the memory holds.
    HResult r = 0;
    // The first address that cannot be written ends the loop. If the memory holds 128 ports, the
    // writes 0 to 127 succeed, the one at 128 fails and the result is still 0.
    for (int i = 0; i < 256; ++i) {
        const QByteArray address = QStringLiteral("/Status/Slot:0/InputPort:%1/Virtual:0").arg(i).toLatin1();
        if (hlib_failed(writeParameter(address.constData(), HVariant(static_cast<std::int32_t>(1))))) {
            // Failure at the very first port means that none was marked, and only this is reported
            // as an error.
            if (i == 0) {
                r = 0x80000000u;
            }
            break;
        }
    }
    return r;
}

void ZorvanClientGUI::onReceiveMessage(TMS::AbstractMessage message)
{
    // The base sees each message first, including those that are handled below.
    ZorvanGUISystem::onReceiveMessage(message);
    // Only messages with command id 0 carry their command as text, the form that zcgCommand()
    // builds.
    if (message.getCommandId() != 0) {
        return;
    }
    const char* name = message.getParameter("CommandName").toString();
    if (name != nullptr && std::strcmp(name, "ConnectFailed") == 0) {
        // A connect refused before it started: only the waiting pop-up
        // hears it.
        const char* cause = message.getParameter("Cause").toString();
        const QVariantMap args{{QStringLiteral("_ConnectFailure"), QString::fromUtf8(cause != nullptr ? cause : "")}};
        (void)notifyView(args, QStringLiteral("LayerEditorPopup"), QStringLiteral("View_EditorPopupConnect"), true);
        return;
    }
    if (name != nullptr && std::strcmp(name, "ReceivedFilesRefused") == 0) {
        // Files the console sent that the banks did not take: told once, in
        // a box of their own, with the reason of each.
        const char* files = message.getParameter("Files").toString();
        ZorvanEditorSeams::instance().message(
            m_window, QCoreApplication::applicationName(),
            tr("Not taken from the console:\n%1").arg(QString::fromUtf8(files != nullptr ? files : "")));
        return;
    }
    // A message without a name ends here too. The null test has to come first, as strcmp() must
    // not be given a null pointer.
    if (name == nullptr || std::strcmp(name, "Disconnected") != 0) {
        return;
    }
    const char* reason = message.getParameter("Reason").toString();
    const QVariantMap args{{QStringLiteral("_DisconnectedReason"), QString::fromUtf8(reason != nullptr ? reason : "")}};
    (void)notifyView(args, QStringLiteral("LayerEditorConnect"), QStringLiteral("View_EditorConnect"), true);
    (void)notifyView(args, QStringLiteral("LayerEditorPopup"), QStringLiteral("View_EditorPopupConnect"), true);
}

void ZorvanClientGUI::onCloseLastWindow()
{
    // The closing runs once; a second call, from whatever side, returns at once.
    if (m_closed) {
        return;
    }
    m_closed = true;
    if (m_window != nullptr) {
        ZorvanEditorSetting& settings = ZorvanEditorSetting::instance();
        // pos() includes the window frame, as does the move() in registerViews() that uses this
        // value at the next start, so the window does not creep by the width of its frame.
        settings.windowPos = m_window->pos();
        // The size travels in a QPoint: x is the width and y the height.
        const QPoint content = m_window->contentSize();
        settings.windowSize = QSize(content.x(), content.y());
        (void)settings.save();
    }
    // Timer, sink and facades are shut down in this order before the base closes, so the poll and
    // the sink no longer run when the facades go.
    stopPollTimer();
    stopInputListSink();
    if (m_facadesBuilt) {
        (void)m_editorFacades.releaseFacade();
        m_facadesBuilt = false;
    }
    ZorvanGUISystem::onCloseLastWindow();
}

// ---------------------------------------------------------------------------
// GUI events and the input list's changes

void ZorvanClientGUI::setInputListSink(IInputListChangeSink* sink) { g_zcgInputListSink = sink; }

IInputListChangeSink* ZorvanClientGUI::inputListSink() { return g_zcgInputListSink; }

void ZorvanClientGUI::startInputListSink()
{
    // Does nothing while a sink runs or when none has been set, so start() is called once for each
    // stop().
    if (m_inputListSink == nullptr && g_zcgInputListSink != nullptr) {
        // The started sink is kept apart from the process-wide pointer, so stopInputListSink()
        // stops the very one that was started even if setInputListSink() was called in between.
        m_inputListSink = g_zcgInputListSink;
        (void)m_inputListSink->start();
    }
}

void ZorvanClientGUI::stopInputListSink()
{
    if (m_inputListSink != nullptr) {
        m_inputListSink->stop();
        m_inputListSink = nullptr;
    }
}

// Goes through each linked field, its facade and the facade's root names, and hands the changed
// parameters to the sink. A missing facade or an unreadable root is skipped and the rest still
// delivered. The result is the sum of what forEachDirtyParameter() returns.
std::uint32_t ZorvanClientGUI::deliverInputListChanges()
{
    if (m_inputListSink == nullptr || !m_facadesBuilt) {
        return 0;
    }
    std::uint32_t delivered = 0;
    for (std::uint32_t f = 0; f < kMMSLinkedFieldCount; ++f) {
        DeviceControl::IFacade* facade = m_editorFacades.getFacade(f);
        if (facade == nullptr) {
            continue;
        }
        // Changes are looked up under this facade's client id.
        const std::uint32_t key = facade->getClientId();
        std::uint32_t roots = 0;
        if (hlib_failed(facade->getRootCount(&roots))) {
            continue;
        }
        for (std::uint32_t r = 0; r < roots; ++r) {
            // Room for 23 characters and the closing null. The buffer lives for one pass of the
            // loop, so a sink that needs the name after notifyChange() has to copy it.
            char root[24] = {};
            if (hlib_failed(facade->getRootName(root, r))) {
                continue;
            }
            delivered += MMS::forEachDirtyParameter(
                *facade, root, key, [&](const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count) {
                    (void)m_inputListSink->notifyChange(f, root, ids, indices, count);
                });
        }
    }
    return delivered;
}

HResult ZorvanClientGUI::onMemoryChangedEvent()
{
    (void)deliverInputListChanges();
    return ZorvanGUISystem::onMemoryChangedEvent();
}

HResult ZorvanClientGUI::onRecalledEvent()
{
    // Directly connected receivers run here, before the base handles the recall. The scene list,
    // library and project events below keep the same order.
    Q_EMIT sceneRecalled();
    return ZorvanGUISystem::onRecalledEvent();
}

HResult ZorvanClientGUI::onSceneListEvent()
{
    if (m_window != nullptr) {
        Q_EMIT m_window->sceneListChanged();
    }
    return ZorvanGUISystem::onSceneListEvent();
}

HResult ZorvanClientGUI::onLibraryEvent()
{
    if (m_window != nullptr) {
        Q_EMIT m_window->libraryListChanged();
    }
    return ZorvanGUISystem::onLibraryEvent();
}

HResult ZorvanClientGUI::onProjectChangedEvent()
{
    Q_EMIT projectChanged();
    return ZorvanGUISystem::onProjectChangedEvent();
}

HResult ZorvanClientGUI::onLibraryAvailable(bool available)
{
    const QVariantMap args{{QStringLiteral("_LibraryLED"), available ? QStringLiteral("_ON") : QStringLiteral("_OFF")}};
    return notifyView(args, QStringLiteral("LayerEditorLibraryHome"), QStringLiteral("View_EditorLibraryHome"), true);
}

// ---------------------------------------------------------------------------
// Input

bool ZorvanClientGUI::eventFilter(QObject* watched, QEvent* event)
{
    // A view that closes with an animation hides at its end, after its
    // close was handled: it goes out of the canvas then (once the hide is
    // through), not at some later opening.
    if (event->type() == QEvent::Hide && !m_parkQueued && dynamic_cast<UIWidgets::View*>(watched) != nullptr) {
        // Several views may hide in one go; the flag lets them share a single parking pass.
        m_parkQueued = true;
        // A zero timer fires once control is back in the event loop, so the view is not moved to
        // another parent in the middle of its hide. With this object as context, the call is
        // dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the pass, so that a Hide event raised by the pass itself can queue
            // the next one.
            m_parkQueued = false;
            parkHiddenViews();
        });
    }
    if (!m_inputEnabled) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        // With input disabled these events skip the handling here and in the base.
        // QObject::eventFilter() returns false, so the event itself still goes on to the watched
        // object; other event types run on to the base as usual.
        case QEvent::Wheel: return QObject::eventFilter(watched, event);
        default: break;
        }
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // An event without an angle carries no step, so no target is looked for and the focus
        // stays where it is; handleWheel() ends it.
        if (wheel->angleDelta().isNull()) {
            return handleWheel(wheel);
        }
        if (!overCanvas(watched, wheel)) {
            // Other windows (the input list, the manager) scroll as usual.
            return QObject::eventFilter(watched, event);
        }
        // The step goes to what is under the pointer, never to a widget the
        // focus was left on elsewhere: over a place that takes no steps the
        // wheel does nothing.
        return wheelTarget(watched, wheel) == nullptr ? true : handleWheel(wheel);
    }
    return ZorvanGUISystem::eventFilter(watched, event);
}

// Says whether a wheel event belongs to the canvas. Either the watched object is the canvas or a
// widget inside it, or the event came to the view, the window or its native handle while the
// pointer was over the viewport.
bool ZorvanClientGUI::overCanvas(QObject* watched, const QWheelEvent* event) const
{
    QWidget* canvas = m_window != nullptr ? m_window->canvas() : nullptr;
    ZorvanGraphicsView* view = m_window != nullptr ? m_window->view() : nullptr;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (canvas != nullptr && widget != nullptr && (widget == canvas || canvas->isAncestorOf(widget))) {
        return true;
    }
    if (view == nullptr) {
        return false;
    }
    const QPoint local = view->viewport()->mapFromGlobal(event->globalPosition().toPoint());
    // The pointer's place has to be tested as well, because the window and its handle also receive
    // wheel events made over parts outside the viewport.
    return view->viewport()->rect().contains(local) &&
           (watched == view->viewport() || watched == view || watched == m_window ||
            watched == m_window->windowHandle());
}

// Searches below parent for a control that childAt() passes over because it is transparent to the
// mouse. Returns parent itself when there is none, so the result is never null.
QWidget* ZorvanClientGUI::hitTestedChildAt(QWidget* parent, const QPoint& point)
{
    const QObjectList& children = parent->children();
    // Qt keeps the child on top last in the list, so the search runs backwards and finds the front
    // one first.
    for (int i = children.size() - 1; i >= 0; --i) {
        auto* child = qobject_cast<QWidget*>(children.at(i));
        if (child == nullptr || child->isWindow() || !child->isVisible() || !child->geometry().contains(point)) {
            continue;
        }
        // The point is turned into the child's own coordinates: (30, 20) in the parent is (20, 15)
        // in a child placed at (10, 5). The deepest match wins, and getting the child back means
        // that nothing below it fits.
        QWidget* inner = hitTestedChildAt(child, point - child->pos());
        if (inner != child) {
            return inner;
        }
        // Only an enabled control that is transparent to the mouse and accepts focus by click
        // counts; ordinary children have been found by childAt() already.
        if (child->testAttribute(Qt::WA_TransparentForMouseEvents) && (child->focusPolicy() & Qt::ClickFocus) != 0 &&
            child->isEnabled()) {
            return child;
        }
    }
    return parent;
}

// Finds the widget that takes a wheel step and gives it the focus on the way, so the call has an
// effect beyond its result. Null means that the place takes no steps, and eventFilter() then
// swallows the event.
QWidget* ZorvanClientGUI::wheelTarget(QObject* watched, const QWheelEvent* event)
{
    QWidget* canvas = m_window != nullptr ? m_window->canvas() : nullptr;
    ZorvanGraphicsView* view = m_window != nullptr ? m_window->view() : nullptr;
    if (canvas == nullptr) {
        return nullptr;
    }
    // The widget under the pointer: below the widget the event came to when
    // that is part of the canvas (the scene hands wheel events on to the
    // embedded widgets), else through the view's scene.
    QWidget* under = nullptr;
    QPoint inUnder;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && (widget == canvas || canvas->isAncestorOf(widget))) {
        // childAt() gives null where no child lies under the point, and then the widget itself is
        // the one under the pointer.
        under = widget->childAt(event->position().toPoint());
        under = under != nullptr ? under : widget;
        inUnder = under->mapFrom(widget, event->position().toPoint());
    } else if (view != nullptr) {
        // The event came to the view or the window, so its own position is not in canvas
        // coordinates. The way leads from the global position to the viewport, from there to the
        // scene and on to the canvas.
        const QPoint local = view->viewport()->mapFromGlobal(event->globalPosition().toPoint());
        under = view->childAtScene(view->mapToScene(local));
        if (under != nullptr) {
            inUnder = under->mapFrom(under->window(), view->canvasPointAtScene(view->mapToScene(local)));
        }
    }
    // Controls that let the mouse through to a parent doing the hit testing
    // (the band handles of the EQ graph) take the wheel where they stand.
    if (under != nullptr) {
        under = hitTestedChildAt(under, inUnder);
    }
    // Climbs from the widget under the pointer until an ancestor decides. The order of the tests
    // matters: a channel strip answers for everything inside it, and a screen's surface ends the
    // search before the canvas is reached.
    for (QWidget* w = under; w != nullptr && w != canvas; w = w->parentWidget()) {
        if (auto* strip = qobject_cast<Widget_EditorChStrip*>(w)) {
            // A strip's fader and its level box step the fader; the rest of
            // the strip takes no steps.
            const bool onLevel = strip->fader() != nullptr && strip->valueBox() != nullptr &&
                                 (under == strip->fader() || strip->fader()->isAncestorOf(under) ||
                                  under == strip->valueBox() || strip->valueBox()->isAncestorOf(under));
            return onLevel && strip->takeWheelFocus() ? strip->fader() : nullptr;
        }
        if (qobject_cast<UIWidgets::View*>(w) != nullptr) {
            return nullptr;  // the surface of a screen
        }
        // A disabled control does not block the search; the step may go to a parent that accepts
        // it.
        if (!w->isEnabled() || !w->isVisible()) {
            continue;
        }
        if (auto* thumb = qobject_cast<Widget_AbstractModuleThumb*>(w)) {
            // A module's knob: focused as a press marks it (a name plate's
            // thumbnail focuses its plate).
            if (!thumb->hasFocus()) {
                (void)thumb->takeFocus();
            }
            // The actual holder of the focus is returned and not the thumbnail, because hasFocus()
            // is also true for a widget whose focus proxy has the focus.
            return thumb->hasFocus() ? QApplication::focusWidget() : nullptr;
        }
        // Value boxes take the focus on a press whatever their focus policy;
        // sliders, dials and the other stepping widgets by their policy.
        if (qobject_cast<Widget_FocusableLabel*>(w) != nullptr ||
            (qobject_cast<UIWidgets::PAWidget*>(w) != nullptr && (w->focusPolicy() & Qt::ClickFocus) != 0)) {
            if (!w->hasFocus()) {
                w->setFocus(Qt::MouseFocusReason);
            }
            // setFocus() is a request that may not be granted, so the focus is checked again
            // before the widget is named as target.
            return w->hasFocus() ? w : nullptr;
        }
    }
    return nullptr;
}

// keepMenus matters only when input is switched off: (false, true) blocks the input but leaves the
// menus usable, (false, false) turns off both. eventFilter() reads the stored flag.
HResult ZorvanClientGUI::setInputEnabled(bool enabled, bool keepMenus)
{
    if (m_window != nullptr) {
        (void)m_window->setMenusEnabled(keepMenus ? true : enabled);
    }
    m_inputEnabled = enabled;
    return 0;
}

bool ZorvanClientGUI::handleKeyCommand(QKeyEvent* event)
{
    if (event->type() == QEvent::KeyPress && (event->modifiers() & Qt::ControlModifier) != 0 &&
        (event->modifiers() & Qt::ShiftModifier) == 0) {
        int bank = -1;
        // The keys do not follow the bank numbers: Ctrl+1 to Ctrl+4 select the banks 0, 3, 2 and
        // 4. Another key leaves -1 and goes on to the base.
        switch (event->key()) {
        case Qt::Key_1: bank = 0; break;
        case Qt::Key_2: bank = 3; break;
        case Qt::Key_3: bank = 2; break;
        case Qt::Key_4: bank = 4; break;
        default: break;
        }
        if (bank >= 0) {
            // The key counts as handled even while there are no strips yet, so it does not reach
            // the base with another meaning.
            if (FaderBank::IChStripCollection* strips = getChStripCollection()) {
                (void)strips->selectBank(bank);
            }
            return true;
        }
    }
    return ZorvanGUISystem::handleKeyCommand(event);
}

bool ZorvanClientGUI::handleWheel(QWheelEvent* event)
{
    if (event->angleDelta().isNull()) {
        // ignore() marks the event as not accepted, while returning true ends its way through the
        // filter.
        event->ignore();
        return true;
    }
    return ZorvanGUISystem::handleWheel(event);
}

// ---------------------------------------------------------------------------
// Services for the views

HResult ZorvanClientGUI::requestLibraryDrag(const QString& path, const QString& title)
{
    // The constructor connects this signal to onLibraryDrag(). Emitted in this object's thread,
    // the slot runs within this call, so the drag has been started by the time it returns. The
    // result says nothing about the outcome of the drag.
    Q_EMIT startLibraryDrag(path, title);
    return 0;
}

void ZorvanClientGUI::onLibraryDrag(const QString& path, const QString& title)
{
    (void)ZorvanEditorDragDrop::instance().startLibraryDrag(m_window, path, title);
}

QString ZorvanClientGUI::selectLogFileName(const QString& suggested)
{
    if (m_window == nullptr) {
        return QString();
    }
    const ZorvanEditorSetting& setting = ZorvanEditorSetting::instance();
    // filePath() joins folder and name, so the folder /data/logs and the name a.log give
    // /data/logs/a.log; an absolute name would be taken as it is.
    const QString start = QDir(setting.dialogStartFolder(setting.logFolder)).filePath(suggested);
    return ZorvanEditorSeams::instance().saveFile(m_window, tr("Save Log File"), start,
                                                  tr("Log File (*.log);;All Files (*)"));
}

HResult ZorvanClientGUI::setLogFileFolder(const QString& folder)
{
    return ZorvanEditorSetting::instance().setLogFolder(folder);
}

std::int32_t ZorvanClientGUI::onSaveLoadProgress(SaveLoadProgress progress)
{
    const std::int32_t r = ZorvanGUISystem::onSaveLoadProgress(progress);
    if (QThread::currentThread() != thread()) {
        // Queued by the base: this call is made again in the Qt thread.
        return r;
    }
    if (progress.stopped && progress.type == 1 && progress.result == 0 &&
        (!progress.leftOut.isEmpty() || !progress.damaged.isEmpty())) {
        // Told once, after the save's "Saving Finished", in one notice
        // (posted: the notice waits for the user, the report's delivery does
        // not): the damaged bank files it carried as they stand, and the
        // entries a project cannot hold.
        const QString file = QFileInfo(progress.fileName).fileName();
        // Up to two paragraphs, one for damaged files and one for entries left out, which are
        // joined by a blank line into a single notice.
        QStringList told;
        if (!progress.damaged.isEmpty()) {
            told << (progress.damaged.size() == 1
                         ? tr("%1 carries a damaged bank file as it stands, which its list cannot read:\n%2")
                               .arg(file, progress.damaged.first())
                         : tr("%1 carries %2 damaged bank files as they stand, which their lists cannot read:\n%3")
                               .arg(file, QString::number(progress.damaged.size()),
                                    progress.damaged.join(QLatin1Char('\n'))));
        }
        if (!progress.leftOut.isEmpty()) {
            told << tr("%1 was saved without these entries of the data folders, which a project cannot hold. "
                       "They stay where they are:\n%2")
                        .arg(file, progress.leftOut.join(QLatin1Char('\n')));
        }
        const QString text = told.join(QStringLiteral("\n\n"));
        (void)QMetaObject::invokeMethod(
            this,
            [this, text] {
                // The text is captured by value, because the progress record is gone when the
                // queued call runs.
                ZorvanEditorSeams::instance().notice(m_window, QCoreApplication::applicationName(), text);
            },
            Qt::QueuedConnection);
    }
    // Sent for each load or save that ends, failed ones included, with the result code. The notice
    // above is only queued, so directly connected listeners hear of the end before it opens.
    if (progress.stopped) {
        Q_EMIT notifySaveLoadFinished(progress.type, progress.fileName, static_cast<uint32_t>(progress.result));
    }
    return r;
}

HResult ZorvanClientGUI::refreshMenu() { return refreshView(QStringLiteral("View_EditorMenu"), false); }

// ---------------------------------------------------------------------------
// Network adapter

void ZorvanClientGUI::timerEvent(QTimerEvent* event)
{
    ZorvanGUISystem::timerEvent(event);
    // Zero stands for no timer, and startTimer() gives 0 only on failure, so the id is compared
    // only while a poll runs. The base has already seen the event, as it may have timers of its
    // own.
    if (m_pollTimer != 0 && event->timerId() == m_pollTimer) {
        (void)pollNetworkInterfaces();
    }
}

void ZorvanClientGUI::stopPollTimer()
{
    if (m_pollTimer != 0) {
        QObject::killTimer(m_pollTimer);
        // The reset lets the next state 1 start the poll again and makes a second stop harmless.
        m_pollTimer = 0;
    }
}

HResult ZorvanClientGUI::pollNetworkInterfaces()
{
    const QVector<EditorNetworkInterface> now = ZorvanEditorSeams::instance().networkInterfaces();
    // A different count is a change at once; with equal counts one new name is enough. From {a, b}
    // to {a, c} the name c is unknown and the signal goes out. Only names are compared, so a new
    // display name of the same adapter goes unnoticed.
    bool changed = now.size() != m_interfaces.size();
    for (const EditorNetworkInterface& i : now) {
        if (changed) {
            break;
        }
        bool known = false;
        for (const EditorNetworkInterface& j : m_interfaces) {
            known = known || j.name == i.name;
        }
        changed = !known;
    }
    // Stored before the signal, so a poll that follows compares with the new list. The list starts
    // empty, which makes the first poll that finds an adapter report a change, and this leads to
    // the first choice of one.
    m_interfaces = now;
    if (changed) {
        Q_EMIT changedNetworkInterfaces();
    }
    return 0;
}

// Chooses the adapter to use when the list has changed. Once one is in use the poll has done its
// work and is stopped.
void ZorvanClientGUI::onChangedNetworkInterfaces()
{
    if (!m_interfaceName.isEmpty()) {
        stopPollTimer();
        return;
    }
    const char* address = "/StaticSetup/Editor:0/Synchronize:0/EthernetAdapter:0";
    const HVariant saved = readParameter(address);
    const QString savedName = QString::fromUtf8(saved.toString() != nullptr ? saved.toString() : "");
    const QVector<EditorNetworkInterface> list = ZorvanEditorSeams::instance().networkInterfaces();
    QString chosen;
    // A saved adapter is waited for: if it is absent, no other one takes its place. Only without a
    // saved name is the first of the list used.
    if (!savedName.isEmpty()) {
        for (const EditorNetworkInterface& i : list) {
            if (i.name == savedName) {
                chosen = i.name;
            }
        }
    } else if (!list.isEmpty()) {
        chosen = list.first().name;
    }
    // Nothing suitable yet. The poll goes on, and the next change of the list brings another try.
    if (chosen.isEmpty()) {
        return;
    }
    if (changeNetworkInterface(chosen) == 0) {
        // The size includes the closing null, so the stored text is terminated: eth0 is written as
        // 5 bytes.
        const QByteArray bytes = chosen.toUtf8();
        (void)writeParameter(address, HVariant(bytes.constData(), bytes.size() + 1));
        stopPollTimer();
    }
}

HResult ZorvanClientGUI::changeNetworkInterface(const QString& name)
{
    // The adapter in use already: nothing to switch (a write of the same
    // name must not drop the link).
    if (!name.isEmpty() && name == m_interfaceName) {
        return 0;
    }
    // The list is asked for anew and not taken from m_interfaces, which is only as recent as the
    // last poll. An empty name gets this far as well and is refused unless an adapter has that
    // name.
    bool listed = false;
    for (const EditorNetworkInterface& i : ZorvanEditorSeams::instance().networkInterfaces()) {
        listed = listed || i.name == name;
    }
    // An adapter that is not there: the link stays as it is.
    if (!listed) {
        return 0x80000000u;
    }
    // The link is dropped before the adapter changes, and each message is waited for, so the two
    // commands cannot overtake each other.
    HResult r = zcgCommand("Disconnect").sendWithWaiting("Sync");
    TMS::AbstractMessage set = zcgCommand("SetInterface");
    const QByteArray bytes = name.toUtf8();
    // The results are joined with OR, so a failure bit set by an earlier step is still there at
    // the end. The later steps run even if the disconnect failed.
    r |= set.setString("Interface", bytes.constData());
    r |= set.sendWithWaiting("Sync");
    // The name is kept only if every step succeeded. After a failure the former name stays, so a
    // new call with the same name is not taken for the adapter in use and tries again.
    if (!hlib_failed(r)) {
        m_interfaceName = name;
    }
    return r;
}

QString ZorvanClientGUI::interfaceDisplayName(const QString& name) const
{
    for (const EditorNetworkInterface& i : ZorvanEditorSeams::instance().networkInterfaces()) {
        if (i.name == name) {
            return i.displayName;
        }
    }
    // An adapter that is not listed at the moment has an empty display name.
    return QString();
}

}  // namespace ZORVAN
