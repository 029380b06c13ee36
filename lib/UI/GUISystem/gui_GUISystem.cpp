/*
 * Runs view requests through Qt's event system: a public request wraps its arguments in an event
 * and posts or sends it to the object itself, event() picks the matching execute step, and that
 * step's outcome goes into the event's result. The steps resolve names through the registered
 * courses, their layers and the holder map, so registration has to come first. What is open is
 * recorded as a layer's current view, which opening and closing change and which refreshing,
 * notifying, stacking and panel routing read.
 */
#include "gui_GUISystem.h"

#include "gui_Debug.h"
#include "gui_View.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

namespace UIWidgets {

namespace {
const char* const kGUISystemFile = "lib/UI/GUISystem/gui_GUISystem";
}

NullGUISystem* NullGUISystem::instance()
{
    static NullGUISystem system;
    return &system;
}

const GUIEventTypes& GUIEventTypes::get()
{
    // registerEventType() hands out a new number per call, so the static's one-time initialiser is
    // what keeps the types stable. The numbers exist only at run time, which is why event()
    // compares with if and not with a switch.
    static const GUIEventTypes types = [] {
        GUIEventTypes t{};
        t.open = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.refresh = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.close = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.notify = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }();
    return types;
}

// The application object becomes the parent and deletes its children, so it has to exist first,
// and this system must either live on the heap or be destroyed earlier. Neither collection is
// deleted here.
GUISystem::GUISystem(ModelFramework::IModelDataCollection* models, Expression::IExpressionCollection* expressions)
    : QObject(QCoreApplication::instance()), m_models(models), m_expressions(expressions)
{
    setObjectName(QStringLiteral("GUISystem"));
    (void)GUIEventTypes::get();
    (void)PanelEventTypes::get();
}

GUISystem::~GUISystem() = default;

// ---------------------------------------------------------------------------
// Registration

HResult GUISystem::addCourse(ViewCourse* course)
{
    if (course == nullptr) {
        return 0x80000000u;
    }
    // Duplicates are found by pointer, not by name: two courses with the same name are both
    // accepted, and course() then finds the one added first.
    for (ViewCourse* c : m_courses) {
        if (c == course) {
            return 0x80000000u;
        }
    }
    // The position in this list is the number that courseAt() and the course part of a panel id
    // refer to, so the order of registration matters.
    m_courses.push_back(course);
    return 0;
}

HResult GUISystem::addViewHolder(ViewHolder* holder)
{
    if (holder == nullptr) {
        return 0x80000000u;
    }
    // A second holder with the same view name replaces the first in the map.
    m_holders.insert(holder->info().viewName(), holder);
    holder->setGUISystem(this);
    return 0;
}

HResult GUISystem::setShuttingDown()
{
    // Nothing here resets the flag. Requests still waiting in the event queue are not executed
    // either, because event() tests it on delivery.
    m_shuttingDown = true;
    return 0;
}

// ---------------------------------------------------------------------------
// Requests

HResult GUISystem::openView(const QString& viewName, const QVariantMap& args, bool post)
{
    if (post) {
        // The event queue owns the heap event and deletes it after delivery, so its result is lost
        // and 0 means no more than queued.
        QCoreApplication::postEvent(this, new GUIOpenViewEvent(viewName, args));
        return 0;
    }
    // sendEvent() runs event() before it returns, so the event can live on the stack and its
    // result can be read below. This has to happen in the object's own thread.
    GUIOpenViewEvent e(viewName, args);
    if (!QCoreApplication::sendEvent(this, &e)) {
        return 0x80000000u;
    }
    return e.result;
}

HResult GUISystem::refreshView(const QString& viewName, bool post)
{
    if (post) {
        QCoreApplication::postEvent(this, new GUIRefreshViewEvent(viewName));
        return 0;
    }
    GUIRefreshViewEvent e(viewName);
    if (!QCoreApplication::sendEvent(this, &e)) {
        return 0x80000000u;
    }
    return e.result;
}

HResult GUISystem::closeView(const QString& layerName, const QString& viewName, bool post)
{
    if (post) {
        QCoreApplication::postEvent(this, new GUICloseViewEvent(layerName, viewName));
        return 0;
    }
    GUICloseViewEvent e(layerName, viewName);
    if (!QCoreApplication::sendEvent(this, &e)) {
        return 0x80000000u;
    }
    return e.result;
}

HResult GUISystem::notifyView(const QVariantMap& args, const QString& layerName, const QString& viewName, bool post)
{
    if (post) {
        QCoreApplication::postEvent(this, new GUINotificationEvent(args, layerName, viewName));
        return 0;
    }
    GUINotificationEvent e(args, layerName, viewName);
    if (!QCoreApplication::sendEvent(this, &e)) {
        return 0x80000000u;
    }
    return e.result;
}

// ---------------------------------------------------------------------------
// Lookups

HResult GUISystem::lookupObject(QObject*& out, const QString& name)
{
    out = nullptr;
    auto it = m_namedObjects.constFind(name);
    if (it == m_namedObjects.constEnd()) {
        return 0x80000000u;
    }
    out = it.value();
    return 0;
}

QVariant GUISystem::queryValue(const QVariant& /*a*/, const QVariant& /*b*/)
{
    return QVariant();
}

ViewCourse* GUISystem::course(const QString& name)
{
    for (ViewCourse* c : m_courses) {
        if (c->name() == name) {
            return c;
        }
    }
    return NullViewCourse::instance();
}

ViewCourse* GUISystem::courseAt(int number)
{
    // The range tests come first because they guard the indexing. With two courses, 0 and 1 pass,
    // while -1 and 2 get the null course.
    if (number < 0 || number >= courseCount() || m_courses[static_cast<std::size_t>(number)] == nullptr) {
        return NullViewCourse::instance();
    }
    return m_courses[static_cast<std::size_t>(number)];
}

ViewLayer* GUISystem::layer(const QString& name)
{
    // The first match in order of registration wins, so a layer name has to be unique across
    // courses, not just within one.
    for (ViewCourse* c : m_courses) {
        for (ViewLayer* l : c->layers()) {
            if (l->name() == name) {
                return l;
            }
        }
    }
    return NullViewLayer::instance();
}

ViewCourse* GUISystem::courseOfLayer(const QString& layerName)
{
    for (ViewCourse* c : m_courses) {
        for (ViewLayer* l : c->layers()) {
            if (l->name() == layerName) {
                return c;
            }
        }
    }
    return NullViewCourse::instance();
}

ViewCourse* GUISystem::courseOfView(const QString& viewName)
{
    ViewHolder* holder = viewHolder(viewName);
    if (holder == nullptr) {
        return NullViewCourse::instance();
    }
    return courseOfLayer(holder->info().layerName());
}

ViewLayer* GUISystem::layerOfView(const QString& viewName)
{
    ViewHolder* holder = viewHolder(viewName);
    if (holder == nullptr) {
        return NullViewLayer::instance();
    }
    return layer(holder->info().layerName());
}

ViewHolder* GUISystem::viewHolder(const QString& viewName)
{
    return m_holders.value(viewName, nullptr);
}

// ---------------------------------------------------------------------------
// Hooks

HResult GUISystem::reservedHook1(const QVariant& /*argument*/) { return 0x80000000u; }
HResult GUISystem::reservedHook2() { return 0x80000000u; }
// These defaults let a derived system override just what it needs. False from a panel handler
// means not handled, and event() returns it to the sender.
HResult GUISystem::onViewOpened(const QString& /*layerName*/, const QString& /*viewName*/) { return 0; }
HResult GUISystem::onViewClosed(const QString& /*layerName*/, const QString& /*viewName*/) { return 0; }
bool GUISystem::panelEncoderEvent(HUIEncoderEvent* /*event*/) { return false; }
bool GUISystem::panelPotentiometerEvent(HUIEvent* /*event*/) { return false; }
bool GUISystem::panelTouchSenseOnEvent(HUIEvent* /*event*/) { return false; }
bool GUISystem::panelTouchSenseOffEvent(HUIEvent* /*event*/) { return false; }
bool GUISystem::panelButtonPressEvent(HUIButtonEvent* /*event*/) { return false; }
bool GUISystem::panelButtonHoldEvent(HUIButtonEvent* /*event*/) { return false; }
bool GUISystem::panelButtonRepeatEvent(HUIButtonEvent* /*event*/) { return false; }
bool GUISystem::panelButtonReleaseEvent(HUIButtonEvent* /*event*/) { return false; }

HResult GUISystem::prepareCloseChildLayers(const QStringList& /*childLayers*/, const QString& /*layerName*/)
{
    // Success lets executeClose() close the child layers. An override that answers a failure makes
    // it skip them and go on with the parent.
    return 0;
}

HResult GUISystem::raiseCourseViews(ViewCourse* course)
{
    if (course == nullptr || course->isNull()) {
        (void)reportDebugBreak(kGUISystemFile, 1030);
        return 0x80000000u;
    }
    QWidget* container = course->containerWidget();
    if (container == nullptr) {
        (void)reportDebugBreak(kGUISystemFile, 1031);
        return 0x80000000u;
    }
    // Painting is held back so that intermediate stackings do not show. No path may return before
    // updates are switched on again.
    container->setUpdatesEnabled(false);
    // Raising from first to last leaves the last layer's view on top: layers A, B, C end with C
    // uppermost. routePanelEvent() walks the list backwards to match this.
    for (ViewLayer* l : course->layers()) {
        if (l->currentView().isEmpty()) {
            continue;
        }
        ViewHolder* holder = viewHolder(l->currentView());
        if (holder != nullptr && holder->view() != nullptr) {
            holder->view()->raise();
        }
    }
    container->setUpdatesEnabled(true);
    return 0;
}

// ---------------------------------------------------------------------------
// Event dispatch

bool GUISystem::ownPanelHandler(QEvent* e)
{
    const PanelEventTypes& t = PanelEventTypes::get();
    const QEvent::Type type = e->type();
    if (type == t.encoder) {
        return panelEncoderEvent(static_cast<HUIEncoderEvent*>(e));
    }
    if (type == t.potentiometer) {
        return panelPotentiometerEvent(static_cast<HUIEvent*>(e));
    }
    if (type == t.touchSenseOn) {
        return panelTouchSenseOnEvent(static_cast<HUIEvent*>(e));
    }
    if (type == t.touchSenseOff) {
        return panelTouchSenseOffEvent(static_cast<HUIEvent*>(e));
    }
    if (type == t.buttonPress) {
        return panelButtonPressEvent(static_cast<HUIButtonEvent*>(e));
    }
    if (type == t.buttonHold) {
        return panelButtonHoldEvent(static_cast<HUIButtonEvent*>(e));
    }
    if (type == t.buttonRepeat) {
        return panelButtonRepeatEvent(static_cast<HUIButtonEvent*>(e));
    }
    // Release is what remains once the other types are ruled out. A further routed type needs its
    // own branch above, or it would be cast to a button event here.
    return panelButtonReleaseEvent(static_cast<HUIButtonEvent*>(e));
}

bool GUISystem::routePanelEvent(QEvent* e)
{
    const PanelId& id = static_cast<HUIEvent*>(e)->id;
    ViewCourse* c = nullptr;
    if (static_cast<int>(id.course()) < courseCount()) {
        c = m_courses[id.course()];
    }
    switch (id.kind()) {
    case 0:
        return ownPanelHandler(e);
    case 1:
        if (c != nullptr) {
            const QList<ViewLayer*>& layers = c->layers();
            // Starts at the topmost layer and stops at the first view that accepts the event.
            // Three layers are tried as 2, 1, 0; those without an open view are passed over.
            for (int i = layers.size() - 1; i >= 0; --i) {
                const QString& current = layers.at(i)->currentView();
                if (current.isEmpty()) {
                    continue;
                }
                ViewHolder* holder = viewHolder(current);
                if (holder != nullptr && holder->view() != nullptr &&
                    QCoreApplication::sendEvent(holder->view(), e)) {
                    return true;
                }
            }
        }
        break;
    case 2:
        if (c != nullptr && c->containerWidget() != nullptr) {
            // This is the child that last received setFocus(), even if the window is inactive. Its
            // answer is final; no other widget is tried.
            QWidget* focus = c->containerWidget()->focusWidget();
            if (focus != nullptr) {
                return QCoreApplication::sendEvent(focus, e);
            }
        }
        break;
    default:
        break;
    }
    return QObject::event(e);
}

bool GUISystem::event(QEvent* e)
{
    if (e == nullptr) {
        return false;
    }
    if (m_shuttingDown) {
        return QObject::event(e);
    }
    const QEvent::Type type = e->type();
    if (type == PanelEventTypes::get().unhandled) {
        return true;
    }
    if (PanelEventTypes::isRouted(type)) {
        return routePanelEvent(e);
    }
    const GUIEventTypes& g = GUIEventTypes::get();
    if (type == g.open) {
        // Returning true says that the request was processed; whether it succeeded is in result,
        // which openView() reads back. The other requests work the same way.
        auto* o = static_cast<GUIOpenViewEvent*>(e);
        o->result = executeOpen(o->viewName, o->args);
        return true;
    }
    if (type == g.refresh) {
        auto* r = static_cast<GUIRefreshViewEvent*>(e);
        r->result = executeRefresh(r->viewName);
        return true;
    }
    if (type == g.close) {
        auto* c = static_cast<GUICloseViewEvent*>(e);
        c->result = executeClose(c->layerName, c->viewName);
        return true;
    }
    if (type == g.notify) {
        auto* n = static_cast<GUINotificationEvent*>(e);
        n->result = executeNotify(n->args, n->layerName, n->viewName);
        return true;
    }
    return QObject::event(e);
}

// ---------------------------------------------------------------------------
// Execution steps

HResult GUISystem::executeOpen(const QString& viewName, QVariantMap& args)
{
    // An unknown view, or one whose layer is in no registered course, ends the request before
    // anything has changed.
    ViewCourse* c = courseOfView(viewName);
    ViewLayer* l = layerOfView(viewName);
    ViewHolder* holder = viewHolder(viewName);
    if (c->isNull() || l->isNull() || holder == nullptr) {
        return 0x80000000u;
    }
    if (!l->currentView().isEmpty()) {
        // The name has to be taken before the close clears it. args is the event's own copy, so
        // the caller's map is untouched. If A is open and B is requested, B gets _OldViewName = A;
        // requesting A again closes and reopens it.
        args.insert(QStringLiteral("_OldViewName"), l->currentView());
        if (hlib_failed(executeClose(l->name(), QString()))) {
            return 0x80000000u;
        }
    }
    // Asked with the old view already closed, so a refusal leaves the layer empty.
    if (!holder->canOpen(args)) {
        return 0x80000000u;
    }
    if (hlib_failed(holder->instantiate())) {
        (void)reportDebugBreak(kGUISystemFile, 374);
        return 0x80000000u;
    }
    (void)l->setCurrentView(viewName);
    // The layer names the new view by now, so the raise below includes it. The results of placing
    // and raising are ignored; openView() decides the outcome.
    QRect rect;
    (void)l->centeredRect(rect, holder->info().size());
    (void)raiseCourseViews(c);
    if (hlib_failed(holder->openView(rect, args))) {
        // The layer must not name a view that did not open.
        (void)l->clearCurrentView();
        return 0x80000000u;
    }
    (void)onViewOpened(l->name(), viewName);
    return 0;
}

HResult GUISystem::executeClose(const QString& layerName, const QString& viewName)
{
    ViewLayer* l = layer(layerName);
    if (l->isNull()) {
        return 0x80000000u;
    }
    // An empty layer counts as closed whatever view name was passed, so closing twice is no error.
    if (l->currentView().isEmpty()) {
        return 0;
    }
    // An empty view name stands for whichever view is open. A given name has to match, so that a
    // late posted close cannot hit a view that has since taken the layer.
    if (!viewName.isEmpty() && viewName != l->currentView()) {
        return 0x80000000u;
    }
    const QString current = l->currentView();
    ViewHolder* holder = viewHolder(current);
    ViewCourse* c = courseOfLayer(layerName);
    if (holder == nullptr || c->isNull() || !holder->canClose()) {
        return 0x80000000u;
    }
    // Children close before their parent, by recursion: if A lists B and B lists C, the order is
    // C, B, A. A layer keeps its current view until its children are done, so the child relation
    // must not contain a cycle.
    QStringList children;
    (void)c->childLayers(children, layerName);
    if (hlib_succeeded(prepareCloseChildLayers(children, layerName))) {
        bool failed = false;
        for (const QString& child : children) {
            // A failing child does not stop the loop: its siblings are still closed, but the
            // parent then stays open.
            if (hlib_failed(executeClose(child, QString()))) {
                failed = true;
            }
        }
        if (failed) {
            (void)reportDebugBreak(kGUISystemFile, 543);
            return 0x80000000u;
        }
    }
    if (hlib_failed(holder->closeView())) {
        return 0x80000000u;
    }
    const QString closed = current;
    (void)l->clearCurrentView();
    (void)onViewClosed(layerName, closed);
    return 0;
}

HResult GUISystem::executeRefresh(const QString& viewName)
{
    HResult combined = 0;
    // The test is for null, not empty: QString() refreshes all open views, while an empty string
    // that is not null is looked up as a view name.
    if (viewName.isNull()) {
        for (ViewCourse* c : m_courses) {
            for (ViewLayer* l : c->layers()) {
                if (l->currentView().isEmpty()) {
                    continue;
                }
                ViewHolder* holder = viewHolder(l->currentView());
                if (holder != nullptr) {
                    combined |= holder->refreshView();
                }
            }
        }
    } else {
        ViewLayer* l = layerOfView(viewName);
        if (l->isNull()) {
            return 0x80000000u;
        }
        ViewHolder* holder = viewHolder(viewName);
        // A known view that is not open is no error: nothing is refreshed and the answer stays 0.
        if (l->currentView() == viewName && holder != nullptr) {
            combined = holder->refreshView();
        }
    }
    // Codes were combined by OR, so one failure survives later successes, and the mask keeps just
    // that bit: 0x80000005 and 0x00000001 give 0x80000000, while 0x00000001 alone gives 0.
    return combined & 0x80000000u;
}

HResult GUISystem::executeNotify(const QVariantMap& args, const QString& layerName, const QString& viewName)
{
    ViewLayer* l = layer(layerName);
    // A layer name that is not found turns the notification into a broadcast to all open views;
    // viewName is then ignored.
    if (l->isNull()) {
        HResult combined = 0;
        for (ViewCourse* c : m_courses) {
            for (ViewLayer* each : c->layers()) {
                if (each->currentView().isEmpty()) {
                    continue;
                }
                ViewHolder* holder = viewHolder(each->currentView());
                if (holder != nullptr) {
                    // A fresh copy per view, so that changes made to the map by one cannot reach
                    // the next.
                    QVariantMap copy = args;
                    combined |= holder->notifyView(copy);
                }
            }
        }
        return combined;
    }
    if (l->currentView().isEmpty() || (!viewName.isEmpty() && viewName != l->currentView())) {
        return 0x80000000u;
    }
    ViewHolder* holder = viewHolder(l->currentView());
    if (holder == nullptr || courseOfLayer(layerName)->isNull()) {
        return 0x80000000u;
    }
    QVariantMap copy = args;
    (void)holder->notifyView(copy);
    // The view's own answer is dropped: 0 says that the notification was delivered.
    return 0;
}

// ---------------------------------------------------------------------------
// Window

Window::Window(int width, int height, IGUISystem* guiSystem)
    : QMainWindow(nullptr), m_guiSystem(guiSystem != nullptr ? guiSystem : NullGUISystem::instance())
{
    // Closing the last visible window with this attribute ends the application, so accepting in
    // closeEvent() is what quits.
    setAttribute(Qt::WA_QuitOnClose);
    m_root.setFixedSize(width, height);
    // This makes the window the owner of m_root although it is a member, which the destructor has
    // to undo.
    setCentralWidget(&m_root);
    (void)m_root.setModels(m_guiSystem->modelCollection(), m_guiSystem->expressionCollection());
}

Window::~Window()
{
    // The root widget is a member: take it back before the main window would
    // delete it as its central widget.
    (void)takeCentralWidget();
    m_root.setParent(nullptr);
}

void Window::closeEvent(QCloseEvent* event)
{
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("GUISystem"), tr("Quit this program?"),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
    // Esc in the message box counts as Cancel, so it keeps the window open too.
    if (answer == QMessageBox::Ok) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace UIWidgets
