/*
 * Splits the GUI system into an interface for its users, a do-nothing implementation and the real
 * one. A call on the real one travels as an event object that carries the arguments in and the
 * result out, and the protected execute steps do the work when event() receives it. Derived
 * systems adapt the flow through the virtual hooks, which run inside those steps. The window holds
 * a system pointer and passes its collections to the root widget.
 */
#pragma once

#include "gui_PAWidget.h"
#include "gui_PanelEvents.h"
#include "gui_ViewCourse.h"

#include "IModelData.h"
#include "expr_ExpressionCollection.h"
#include "hlib_result.h"

#include <QEvent>
#include <QMainWindow>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <vector>

class QCloseEvent;

// The root of the parameter-bound GUI: the registry of courses, layers and
// view holders, the open, refresh, close and notify requests (Qt events,
// posted or sent), and the routing of panel events.
namespace UIWidgets {

// A forward declaration is enough because the header uses nothing but pointers to it;
// gui_GUISystem.cpp includes gui_View.h for the calls.
class ViewHolder;

// In both implementations here, a course or layer lookup that misses answers a null object, to be
// tested with isNull(), whereas viewHolder() answers nullptr and has to be checked before use.
class IGUISystem {
public:
    virtual ~IGUISystem() = default;
    virtual ModelFramework::IModelDataCollection* modelCollection() = 0;
    virtual Expression::IExpressionCollection* expressionCollection() = 0;
    // A sent request (post false) answers the outcome of the request; a
    // posted one answers 0 at once.
    virtual HResult openView(const QString& viewName, const QVariantMap& args, bool post) = 0;
    // A null name refreshes all open views. A known view that is not open is left alone, and a
    // sent request still answers 0.
    virtual HResult refreshView(const QString& viewName, bool post) = 0;
    // The layer has to exist; an empty view name closes whatever it shows. Open child layers are
    // normally closed first.
    virtual HResult closeView(const QString& layerName, const QString& viewName, bool post) = 0;
    // An unknown layer name broadcasts to all open views. With a known layer, its view has to be
    // open and has to match viewName unless that is empty.
    virtual HResult notifyView(const QVariantMap& args, const QString& layerName, const QString& viewName,
                               bool post) = 0;
    // Check out as well as the result: NullGUISystem answers 0 and still sets out to nullptr.
    virtual HResult lookupObject(QObject*& out, const QString& name) = 0;
    virtual QVariant queryValue(const QVariant& a, const QVariant& b) = 0;
    virtual ViewCourse* course(const QString& name) = 0;
    virtual ViewCourse* courseAt(int number) = 0;
    virtual ViewLayer* layer(const QString& name) = 0;
    virtual ViewCourse* courseOfLayer(const QString& layerName) = 0;
    virtual ViewCourse* courseOfView(const QString& viewName) = 0;
    virtual ViewLayer* layerOfView(const QString& viewName) = 0;
    virtual ViewHolder* viewHolder(const QString& viewName) = 0;
};

// Lets a holder of an IGUISystem pointer work without null checks. Requests answer 0 although
// nothing is done, so success here does not mean that a view was opened. It has no state, so one
// shared instance will do.
class NullGUISystem : public IGUISystem {
public:
    static NullGUISystem* instance();
    ModelFramework::IModelDataCollection* modelCollection() override { return nullptr; }
    Expression::IExpressionCollection* expressionCollection() override { return nullptr; }
    HResult openView(const QString&, const QVariantMap&, bool) override { return 0; }
    HResult refreshView(const QString&, bool) override { return 0; }
    HResult closeView(const QString&, const QString&, bool) override { return 0; }
    HResult notifyView(const QVariantMap&, const QString&, const QString&, bool) override { return 0; }
    HResult lookupObject(QObject*& out, const QString&) override
    {
        out = nullptr;
        return 0;
    }
    QVariant queryValue(const QVariant&, const QVariant&) override { return QVariant(); }
    ViewCourse* course(const QString&) override { return NullViewCourse::instance(); }
    ViewCourse* courseAt(int) override { return NullViewCourse::instance(); }
    ViewLayer* layer(const QString&) override { return NullViewLayer::instance(); }
    ViewCourse* courseOfLayer(const QString&) override { return NullViewCourse::instance(); }
    ViewCourse* courseOfView(const QString&) override { return NullViewCourse::instance(); }
    ViewLayer* layerOfView(const QString&) override { return NullViewLayer::instance(); }
    ViewHolder* viewHolder(const QString&) override { return nullptr; }
};

// The request events. Their types are registered once on first use.
class GUIEvent : public QEvent {
public:
    explicit GUIEvent(QEvent::Type type) : QEvent(type) {}
    virtual const char* className() const { return "???"; }
};

// The numbers are fetched through get(), which registers them on the first call, so an event may
// be constructed before any GUISystem exists.
struct GUIEventTypes {
    QEvent::Type open;
    QEvent::Type refresh;
    QEvent::Type close;
    QEvent::Type notify;
    static const GUIEventTypes& get();
};

// Name and arguments are held by value because a posted event outlives the call that made it. args
// is not const since executeOpen() adds the name of the replaced view to it. result is of use to a
// sender that keeps the event on its own stack.
class GUIOpenViewEvent : public GUIEvent {
public:
    GUIOpenViewEvent(const QString& name, const QVariantMap& arguments)
        : GUIEvent(GUIEventTypes::get().open), viewName(name), args(arguments)
    {
    }
    QString viewName;
    QVariantMap args;
    HResult result = 0;
};

// Copying a QString keeps a null name null, which executeRefresh() depends on to tell a refresh of
// all views from a named one.
class GUIRefreshViewEvent : public GUIEvent {
public:
    explicit GUIRefreshViewEvent(const QString& name) : GUIEvent(GUIEventTypes::get().refresh), viewName(name) {}
    QString viewName;
    HResult result = 0;
};

class GUICloseViewEvent : public GUIEvent {
public:
    GUICloseViewEvent(const QString& layer, const QString& name)
        : GUIEvent(GUIEventTypes::get().close), layerName(layer), viewName(name)
    {
    }
    QString layerName;
    QString viewName;
    HResult result = 0;
};

class GUINotificationEvent : public GUIEvent {
public:
    GUINotificationEvent(const QVariantMap& arguments, const QString& layer, const QString& name)
        : GUIEvent(GUIEventTypes::get().notify), args(arguments), layerName(layer), viewName(name)
    {
    }
    QVariantMap args;
    QString layerName;
    QString viewName;
    HResult result = 0;
};

// Courses, holders and collections are raw pointers that the defaulted destructor does not delete.
// There is no call to unregister, so they have to stay valid for as long as lookups or requests
// can reach them. QObject has to stay the first base, as moc requires.
class GUISystem : public QObject, public IGUISystem {
    Q_OBJECT
public:
    GUISystem(ModelFramework::IModelDataCollection* models, Expression::IExpressionCollection* expressions);
    ~GUISystem() override;

    // Registration
    HResult addCourse(ViewCourse* course);
    HResult addViewHolder(ViewHolder* holder);
    HResult setShuttingDown();
    bool isShuttingDown() const { return m_shuttingDown; }

    // IGUISystem
    ModelFramework::IModelDataCollection* modelCollection() override { return m_models; }
    Expression::IExpressionCollection* expressionCollection() override { return m_expressions; }
    HResult openView(const QString& viewName, const QVariantMap& args, bool post) override;
    HResult refreshView(const QString& viewName, bool post) override;
    HResult closeView(const QString& layerName, const QString& viewName, bool post) override;
    HResult notifyView(const QVariantMap& args, const QString& layerName, const QString& viewName,
                       bool post) override;
    HResult lookupObject(QObject*& out, const QString& name) override;
    QVariant queryValue(const QVariant& a, const QVariant& b) override;
    ViewCourse* course(const QString& name) override;
    ViewCourse* courseAt(int number) override;
    ViewLayer* layer(const QString& name) override;
    ViewCourse* courseOfLayer(const QString& layerName) override;
    ViewCourse* courseOfView(const QString& viewName) override;
    ViewLayer* layerOfView(const QString& viewName) override;
    ViewHolder* viewHolder(const QString& viewName) override;

    // Signed, so that courseAt() and the panel routing can compare it with int course numbers.
    int courseCount() const { return static_cast<int>(m_courses.size()); }

    // Hooks for derived GUI systems.
    virtual HResult reservedHook1(const QVariant& argument);
    virtual HResult reservedHook2();
    // Called after the holder's openView() has succeeded, when the layer already names the view.
    // The result is ignored, so an override cannot veto the opening.
    virtual HResult onViewOpened(const QString& layerName, const QString& viewName);
    // Called once the layer no longer names the view; the result is ignored here too.
    virtual HResult onViewClosed(const QString& layerName, const QString& viewName);
    // This and the other panel handlers receive events whose panel id has kind 0. Return true to
    // mark the event as handled.
    virtual bool panelEncoderEvent(HUIEncoderEvent* event);
    virtual bool panelPotentiometerEvent(HUIEvent* event);
    virtual bool panelTouchSenseOnEvent(HUIEvent* event);
    virtual bool panelTouchSenseOffEvent(HUIEvent* event);
    virtual bool panelButtonPressEvent(HUIButtonEvent* event);
    virtual bool panelButtonHoldEvent(HUIButtonEvent* event);
    virtual bool panelButtonRepeatEvent(HUIButtonEvent* event);
    virtual bool panelButtonReleaseEvent(HUIButtonEvent* event);
    // Runs during each open just before the holder's openView(); a failure does not stop the
    // opening.
    virtual HResult raiseCourseViews(ViewCourse* course);
    virtual HResult prepareCloseChildLayers(const QStringList& childLayers, const QString& layerName);

protected:
    bool event(QEvent* event) override;

    // The execution steps of the requests.
    HResult executeOpen(const QString& viewName, QVariantMap& args);
    // Calls itself for child layers, and executeOpen() uses it to empty an occupied layer.
    HResult executeClose(const QString& layerName, const QString& viewName);
    HResult executeRefresh(const QString& viewName);
    HResult executeNotify(const QVariantMap& args, const QString& layerName, const QString& viewName);

private:
    bool routePanelEvent(QEvent* event);
    bool ownPanelHandler(QEvent* event);

    ModelFramework::IModelDataCollection* m_models;
    Expression::IExpressionCollection* m_expressions;
    // The index is the course number in panel ids, so entries must not be reordered.
    std::vector<ViewCourse*> m_courses;
    // The key is the view name read at registration; a holder renamed later would still be found
    // under the old one.
    QMap<QString, ViewHolder*> m_holders;
    QMap<QString, QObject*> m_namedObjects;
    bool m_shuttingDown = false;
};

// The top-level window that carries the GUI system; its root widget hands
// the GUI system's models to every parameter-bound widget below it.
class Window : public QMainWindow {
    Q_OBJECT
public:
    // guiSystem may be nullptr; the shared NullGUISystem then takes its place.
    Window(int width, int height, IGUISystem* guiSystem);
    ~Window() override;

    IGUISystem* guiSystem() const { return m_guiSystem; }
    PAWidget* rootWidget() { return &m_root; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Not owned and not null after construction, so it must outlive its use by the window.
    IGUISystem* m_guiSystem;
    PAWidget m_root;
};

}  // namespace UIWidgets
