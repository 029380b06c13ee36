/*
 * Builds the editor's canvas and carries input from the scaled view to the widgets inside it. The
 * canvas nests a console panel in a background panel and refits both in resizeEvent. The view maps
 * a viewport position to the scene, then through the proxy to a point of the embedded widget, and
 * looks up the child there; until setTarget supplies the proxy, no child is found. Touch points
 * also need state: a map from touch id to widget, filled on press and emptied on release or when
 * the widget is destroyed.
 */
#include "ZorvanEditorWindow.h"

#include "ZorvanClientGUI.h"

#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "gui_PALabel.h"
#include "gui_View.h"
#include "hlib_debug.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopWidget>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTouchEvent>

namespace ZORVAN {

ZorvanEditorWindow::ZorvanEditorWindow(int width, int height, UIWidgets::IGUISystem* guiSystem)
    : UIWidgets::Window(width, height, guiSystem)
{
    setWindowFlags(Qt::FramelessWindowHint);
    // Closing this window does not count towards Qt's quit when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    QWidget* central = rootWidget();
    const int desktopWidth = QApplication::desktop() != nullptr ? QApplication::desktop()->width() : width;
    central->setMinimumSize(kWidth, kHeight);
    // The maximum width never falls below the minimum: a 1024-pixel desktop still gives 1280.
    central->setMaximumSize(qMax(desktopWidth, kWidth), 850);
    m_background = new (std::nothrow) UIWidgets::PABase(central);
    // Giving up here leaves m_console null as well, so users of either panel have to allow for
    // null. Panels that were made belong to their Qt parents, and the destructor has nothing to
    // delete.
    if (m_background == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    m_background->setGeometry(0, 0, kWidth, kHeight);
    (void)m_background->setBackground(HVariant(static_cast<std::int32_t>(0)), 1, "#000000");
    m_background->setObjectName(QStringLiteral("EditorArea"));
    m_console = new (std::nothrow) UIWidgets::PABase(m_background);
    if (m_console == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    m_console->setGeometry(kConsoleX, 0, 800, 480);
    (void)m_console->setBackground(HVariant(static_cast<std::int32_t>(0)), 1, "#000000");
    m_console->setObjectName(QStringLiteral("ConsoleArea"));
}

ZorvanEditorWindow::~ZorvanEditorWindow() = default;

QWidget* ZorvanEditorWindow::editorArea() const { return m_background; }
QWidget* ZorvanEditorWindow::consoleArea() const { return m_console; }

void ZorvanEditorWindow::resizeEvent(QResizeEvent* event)
{
    // An event that brings no new size ends here, before the base class sees it.
    if (event->size() == event->oldSize()) {
        return;
    }
    UIWidgets::Window::resizeEvent(event);
    const QSize size = event->size();
    rootWidget()->resize(size);
    if (m_background != nullptr) {
        m_background->resize(size);
    }
    if (m_console != nullptr && size.width() > kWidth) {
        // The panel moves by half of the extra width: at 1600 pixels, x is (1600 - 1280) / 2 + 122
        // = 282.
        m_console->move(consoleX(size.width()), 0);
    }
}

// ---------------------------------------------------------------------------

ZorvanGraphicsView::ZorvanGraphicsView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent) {}

QWidget* ZorvanGraphicsView::childAtScene(const QPointF& scenePos) const
{
    if (m_proxy == nullptr || m_proxy->widget() == nullptr) {
        return nullptr;
    }
    const QPointF local = m_proxy->mapFromScene(scenePos);
    // childAt gives null where the point lies on the embedded widget itself, outside its children,
    // so callers must expect null even with a proxy set.
    return m_proxy->widget()->childAt(local.toPoint());
}

QPoint ZorvanGraphicsView::canvasPointAtScene(const QPointF& scenePos) const
{
    // Without a proxy the answer is (0, 0), which cannot be told from a real hit on the origin.
    return m_proxy != nullptr ? m_proxy->mapFromScene(scenePos).toPoint() : QPoint();
}

// Connected to the destroyed signal of touched widgets, so that a later move or release cannot
// send to a dead pointer. One widget may hold several touch ids, hence the walk through the whole
// map; the object is only compared, not used.
void ZorvanGraphicsView::destroyedTarget(QObject* object)
{
    for (auto it = m_touchTargets.begin(); it != m_touchTargets.end();) {
        if (it.value() == object) {
            it = m_touchTargets.erase(it);
        } else {
            ++it;
        }
    }
}

bool ZorvanGraphicsView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF scenePos = mapToScene(mouse->pos());
        QWidget* child = childAtScene(scenePos);
        // Only a hit whose deepest child is itself a View gets this direct copy; a button lying on
        // a view is the deepest child there and is left to the base class.
        if (auto* view = qobject_cast<UIWidgets::View*>(child)) {
            // m_proxy needs no check here: childAtScene returns a child only when the proxy and
            // its widget exist. The position is converted from the canvas to the view's own
            // coordinates.
            const QPointF local = view->mapFrom(m_proxy->widget(), m_proxy->mapFromScene(scenePos).toPoint());
            QMouseEvent copy(mouse->type(), local, mouse->screenPos(), mouse->button(), mouse->buttons(),
                             mouse->modifiers());
            (void)QApplication::sendEvent(view, &copy);
        }
        break;
    }
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        QWidget* child = childAtScene(mapToScene(menu->pos()));
        // The deepest child may be a part inside the line edit, so its parent is tried first and
        // the child itself second.
        auto* edit = child != nullptr ? qobject_cast<Widget_ZorvanLineEdit*>(child->parentWidget()) : nullptr;
        if (edit == nullptr) {
            edit = qobject_cast<Widget_ZorvanLineEdit*>(child);
        }
        auto* gui = qobject_cast<ZorvanClientGUI*>(
            qApp != nullptr ? qApp->findChild<QObject*>(QStringLiteral("GUISystem")) : nullptr);
        // The input calls around the menu are a pair: leaving between them would skip the call
        // that turns input on again. Returning true ends the event here, while a click elsewhere
        // goes on to the base view.
        if (edit != nullptr && gui != nullptr) {
            (void)gui->setInputEnabled(false, false);
            edit->showEditMenu(menu->globalPos(), window());
            (void)gui->setInputEnabled(true, false);
            return true;
        }
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        (void)routeTouch(event);
        break;
    default: break;
    }
    return QGraphicsView::viewportEvent(event);
}

// Sends one event for each pressed, moved or released point that has a target. It always returns
// false, and the caller passes the original event on to the base view as well.
bool ZorvanGraphicsView::routeTouch(QEvent* event)
{
    auto* touch = static_cast<QTouchEvent*>(event);
    QList<QTouchEvent::TouchPoint> points = touch->touchPoints();
    // All points are converted before any is sent, because every routed event carries the complete
    // list. At half scale with no scrolling, viewport (100, 50) becomes (200, 100).
    for (QTouchEvent::TouchPoint& p : points) {
        const QPointF scene = mapToScene(p.pos().toPoint());
        p.setPos(QPointF(qRound(scene.x()), qRound(scene.y())));
    }
    for (const QTouchEvent::TouchPoint& p : points) {
        QWidget* target = nullptr;
        QEvent::Type type = QEvent::TouchUpdate;
        if (p.state() == Qt::TouchPointPressed) {
            target = childAtScene(p.pos());
            if (target != nullptr) {
                // The press fixes the target for this id, so a finger that slides off the widget
                // still reports to it. The unique connection keeps repeated presses from stacking
                // up connections.
                m_touchTargets.insert(p.id(), target);
                (void)connect(target, &QObject::destroyed, this, &ZorvanGraphicsView::destroyedTarget,
                              Qt::UniqueConnection);
            }
            type = QEvent::TouchBegin;
        } else if (p.state() == Qt::TouchPointMoved) {
            target = m_touchTargets.value(p.id(), nullptr);
        } else if (p.state() == Qt::TouchPointReleased) {
            // take looks up the target and removes the entry in one step, so the id can be used
            // again by a new press.
            target = m_touchTargets.take(p.id());
            type = QEvent::TouchEnd;
        }
        // Null covers a press on no child, an id without an entry, and a stationary point, which
        // sets no target.
        if (target != nullptr) {
            QTouchEvent routed(type, nullptr, Qt::NoModifier, p.state(), points);
            routed.setTimestamp(touch->timestamp());
            routed.setAccepted(true);
            (void)QApplication::sendEvent(target, &routed);
        }
    }
    return false;
}

}  // namespace ZORVAN
