#pragma once

#include "gui_GUISystem.h"

#include <QGraphicsView>
#include <QMap>
#include <QPointer>

class QGraphicsProxyWidget;

namespace UIWidgets {
class PABase;
}

namespace ZORVAN {

// The editor canvas: a 1280 x 700 logical surface (it grows with the window
// up to the desktop width x 850) with a black background panel, the parent
// of the editor course, and the 800 x 480 console area inside it at
// (122, 0), the parent of the console course, kept horizontally centred with
// its 122-pixel offset when the canvas is wider than 1280.
class ZorvanEditorWindow : public UIWidgets::Window {
    Q_OBJECT
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 700;
    static constexpr int kConsoleX = 122;

    ZorvanEditorWindow(int width, int height, UIWidgets::IGUISystem* guiSystem);
    ~ZorvanEditorWindow() override;

    QWidget* editorArea() const;
    QWidget* consoleArea() const;
    // x of the console area for a canvas of the given width.
    static int consoleX(int width) { return width > kWidth ? (width - kWidth) / 2 + kConsoleX : kConsoleX; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    UIWidgets::PABase* m_background = nullptr;
    UIWidgets::PABase* m_console = nullptr;
};

// The view that shows the canvas scaled. Mouse events over a view's own
// background go straight to that view; right clicks over a line edit open
// its edit pop-up; touch points are routed to the widget that took their
// press.
class ZorvanGraphicsView : public QGraphicsView {
    Q_OBJECT
public:
    ZorvanGraphicsView(QGraphicsScene* scene, QWidget* parent);
    void setTarget(QGraphicsProxyWidget* proxy) { m_proxy = proxy; }
    QGraphicsProxyWidget* target() const { return m_proxy; }
    // The canvas's deepest child at a scene position, or null.
    QWidget* childAtScene(const QPointF& scenePos) const;
    // The point of the embedded widget (the proxy's) at a scene position.
    QPoint canvasPointAtScene(const QPointF& scenePos) const;

public Q_SLOTS:
    void destroyedTarget(QObject* object);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    bool routeTouch(QEvent* event);

    QGraphicsProxyWidget* m_proxy = nullptr;
    QMap<int, QWidget*> m_touchTargets;
};

}  // namespace ZORVAN
