#pragma once

#include "Common/Widget_AbstractModuleThumb.h"

#include <QGraphicsProxyWidget>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTransform>

#include <memory>

class QGraphicsView;

namespace UIWidgets {
class Window;
}

namespace ZORVAN {

// The graphics proxy that shows the editor canvas in the window's view, and
// the stage of the marked module thumbnail's blink.
//
// Every render of the proxy makes Qt visit each of the canvas's two thousand
// widgets, whatever the region; a blink step (ten a second) would pay it
// each time. So the proxy keeps one picture per frame of the pulse of the
// region around the blinking thumbnail, each rendered once through the
// canvas's own render with the view's transform, and a blink step only
// switches the picture the proxy shows there: the canvas renders nothing.
// The proxy draws the pictures itself: the scene paints every item under a
// repainted area, so an item above the proxy would not spare its render.
//
// While the canvas has asked for a repaint that is not painted yet, the
// proxy renders normally, and the pictures are dropped when that paint
// reaches the region (a value shown, a pop-up or keyboard over the
// thumbnail, a move, hide or end of the mark, a resize); changes elsewhere
// keep them. They are not used after a change of the view's transform
// (zoom), of the thumbnail's place or for another thumbnail, nor for a paint
// reaching outside the region. New pictures are made only at a step after
// which the region stayed unchanged; while it keeps changing (a meter in it,
// a value moving), the thumbnail repaints itself as any widget does.
//
// A step with nothing else waiting to be painted is put on screen at once
// and directly: the proxy writes the picture of the thumbnail's area into
// the window's backing store and flushes that area, so no widget paints for
// it (neither the view's background and scene nor anything behind or
// around the thumbnail). That needs the canvas alone in the scene, no other
// widget of the window over the area, opaque pictures and the window's own
// backing store; otherwise the view repaints the area and the proxy paints
// the picture there. Qt main thread only.
//
// The screens the canvas keeps without showing them (built ahead, or
// closed and kept for their next opening) wait outside its widget tree:
// every render of the canvas first has Qt visit each widget of the tree,
// shown or not (QWidget::render sends the window's pending move and resize
// events), so that a repaint would cost what the hidden screens hold. A
// screen waits in a hidden window of the canvas's own GUI system, with its
// models, its state and its geometry, and goes back into its container
// before it opens again.
class ZorvanCanvasProxy : public QGraphicsProxyWidget, public ModuleThumbBlinkStage {
    Q_OBJECT
public:
    explicit ZorvanCanvasProxy(QGraphicsItem* parent = nullptr);
    ~ZorvanCanvasProxy() override;

    bool showBlinkStep(Widget_AbstractModuleThumb& thumb) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Drops the pictures: the next paints render the canvas.
    void forgetBlinkPictures();

    // Counters: paints that rendered the canvas, paints drawn from a
    // picture (straight into the window's backing store or through the
    // view), pictures rendered.
    int canvasRenders() const { return m_canvasRenders; }
    int pictureShows() const { return m_pictureShows; }
    int picturesMade() const { return m_picturesMade; }
    int pictureCount() const { return static_cast<int>(m_pictures.size()); }
    // The canvas region the pictures cover (empty without pictures).
    QRect pictureRegion() const { return m_pictures.isEmpty() ? QRect() : m_region; }

    // Takes view, a hidden widget of the canvas (not the canvas), out of the
    // canvas's tree into the waiting room; false (nothing done) for any
    // other widget.
    bool parkView(QWidget& view);
    // Puts a waiting view back into container, a widget of the canvas, above
    // its other children (hidden still: its opening shows it); false when
    // view does not wait here or container is not in the canvas.
    bool unparkView(QWidget& view, QWidget& container);
    bool isParked(const QWidget& view) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QGraphicsView* soleView() const;
    QImage renderPicture(const QGraphicsView& view) const;
    // The thumbnail's area in the viewport, as a step repaints it.
    QRect thumbArea() const;
    // Has the view repaint the thumbnail's area (the step's picture).
    void repaintThumbArea();
    // Puts the step's picture of the thumbnail's area on screen directly;
    // false when the view is to repaint the area.
    bool showStepOnScreen();

    // The hidden window that holds the waiting views; made at the first
    // park. It goes with the proxy, as the canvas does, and its views
    // with it.
    std::unique_ptr<UIWidgets::Window> m_waitingRoom;
    QPointer<Widget_AbstractModuleThumb> m_thumb;
    QPointer<QWidget> m_viewport;  // the view's viewport the pictures are for
    QRect m_region;        // canvas coordinates, the thumbnail with a margin
    QRect m_deviceRect;    // the region in the view's viewport
    QTransform m_device;   // canvas to viewport when the pictures were made
    QHash<int, QImage> m_pictures;  // by the frame's opacity in thousandths
    int m_shownKey = -1;   // the picture the region shows now, -1 none
    QRect m_thumbRect;     // canvas coordinates of the thumbnail at the last step
    bool m_presentAfterPaint = false;  // the last step waits for the canvas's paint
    bool m_canvasChanged = false;   // the canvas asked for a repaint not painted yet
    int m_regionChanges = 0;        // paints of a changed region since the last step
    bool m_stepRepainted = false;   // the last step let the thumbnail repaint itself
    bool m_picturesOpaque = false;  // the pictures cover every pixel of the region
    int m_canvasRenders = 0;
    int m_pictureShows = 0;
    int m_picturesMade = 0;
};

}  // namespace ZORVAN
