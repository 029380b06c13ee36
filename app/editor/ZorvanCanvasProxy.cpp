#include "ZorvanCanvasProxy.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace ZORVAN {

namespace {

// Canvas pixels kept around the thumbnail: the view widens each update by
// two viewport pixels for antialiasing, and the paint that follows a step
// must stay inside the pictures.
constexpr int kCanvasBlinkMargin = 6;
// A pulse has about ten frames; more keys mean something else varies.
constexpr int kCanvasBlinkMaxPictures = 24;

// Rounds outwards to even canvas coordinates, which land on whole viewport
// pixels at 100, 150 and 200 %.
QRect evenRectAround(const QRect& r)
{
    const int left = r.left() - (r.left() & 1);
    const int top = r.top() - (r.top() & 1);
    int right = r.x() + r.width();
    int bottom = r.y() + r.height();
    right += right & 1;
    bottom += bottom & 1;
    return QRect(left, top, right - left, bottom - top);
}

bool isWholePixel(qreal v) { return std::abs(v - std::round(v)) < 1e-6; }

}  // namespace

ZorvanCanvasProxy::ZorvanCanvasProxy(QGraphicsItem* parent) : QGraphicsProxyWidget(parent) {}

ZorvanCanvasProxy::~ZorvanCanvasProxy() = default;

void ZorvanCanvasProxy::forgetBlinkPictures()
{
    m_pictures.clear();
    m_shownKey = -1;
}

QGraphicsView* ZorvanCanvasProxy::soleView() const
{
    // With two views the pictures would have to follow two transforms.
    const QList<QGraphicsView*> views = scene() != nullptr ? scene()->views() : QList<QGraphicsView*>();
    return views.size() == 1 ? views.first() : nullptr;
}

bool ZorvanCanvasProxy::showBlinkStep(Widget_AbstractModuleThumb& thumb)
{
    // Repaints the canvas asked for since the last step: the one a step
    // that let the thumbnail repaint itself asked for does not count.
    const bool quiet = m_canvasRequests <= (m_stepRepainted ? 1 : 0);
    m_canvasRequests = 0;
    m_stepRepainted = true;
    m_shownKey = -1;

    QWidget* canvas = widget();
    QGraphicsView* view = soleView();
    if (canvas == nullptr || view == nullptr || thumb.window() != canvas || !isVisible()) {
        return false;
    }
    const QTransform device = deviceTransform(view->viewportTransform());
    if (device.type() > QTransform::TxScale) {
        return false;
    }
    const QRect thumbRect(thumb.mapTo(canvas, QPoint(0, 0)), thumb.size());
    const QRect region =
        evenRectAround(thumbRect.adjusted(-kCanvasBlinkMargin, -kCanvasBlinkMargin, kCanvasBlinkMargin,
                                          kCanvasBlinkMargin)) &
        canvas->rect();
    const QRectF deviceRect = device.mapRect(QRectF(region));
    if (region.isEmpty() || !isWholePixel(deviceRect.x()) || !isWholePixel(deviceRect.y()) ||
        !isWholePixel(deviceRect.width()) || !isWholePixel(deviceRect.height())) {
        return false;
    }
    if (m_thumb != &thumb || m_region != region || m_device != device || m_viewport != view->viewport()) {
        forgetBlinkPictures();
        m_thumb = &thumb;
        m_viewport = view->viewport();
        m_region = region;
        m_device = device;
        m_deviceRect = deviceRect.toRect();
    }
    const int key = qRound(thumb.blinkOpacity() * 1000.0);
    if (!m_pictures.contains(key)) {
        if (!quiet || m_pictures.size() >= kCanvasBlinkMaxPictures) {
            return false;
        }
        QImage picture = renderPicture(*view);
        if (picture.isNull()) {
            return false;
        }
        ++m_picturesMade;
        m_pictures.insert(key, std::move(picture));
    }
    m_shownKey = key;
    m_stepRepainted = false;
    update(QRectF(thumbRect));
    return true;
}

QImage ZorvanCanvasProxy::renderPicture(const QGraphicsView& view) const
{
    // As the view paints the proxy: its background, then the canvas through
    // QWidget::render with the item's transform and render hints.
    QImage picture(m_deviceRect.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        return picture;
    }
    const QBrush background =
        view.backgroundBrush().style() != Qt::NoBrush ? view.backgroundBrush() : scene()->backgroundBrush();
    picture.fill(background.style() == Qt::SolidPattern ? background.color() : QColor(Qt::transparent));
    QPainter painter(&picture);
    painter.setRenderHints(view.renderHints(), true);
    painter.setTransform(m_device * QTransform::fromTranslate(-m_deviceRect.x(), -m_deviceRect.y()));
    widget()->render(&painter, m_region.topLeft(), QRegion(m_region));
    return picture;
}

void ZorvanCanvasProxy::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Only the view's own paints of its viewport (not a render of the scene
    // elsewhere); the world transform maps the canvas to the viewport (the
    // viewport's own place in its window comes on top of it).
    if (m_shownKey >= 0 && option != nullptr && widget != nullptr && widget == m_viewport &&
        painter->worldTransform() == m_device) {
        const QRect exposed = (option->exposedRect & rect()).toAlignedRect();
        const auto picture = m_pictures.constFind(m_shownKey);
        if (picture != m_pictures.cend() && m_region.contains(exposed)) {
            painter->save();
            painter->resetTransform();
            painter->drawImage(m_deviceRect.topLeft(), *picture);
            painter->restore();
            ++m_pictureShows;
            return;
        }
    }
    ++m_canvasRenders;
    QGraphicsProxyWidget::paint(painter, option, widget);
}

bool ZorvanCanvasProxy::eventFilter(QObject* object, QEvent* event)
{
    // The canvas is a window of its own; every repaint any of its widgets
    // asks for reaches the proxy through its update request.
    if (object == widget() && event->type() == QEvent::UpdateRequest) {
        ++m_canvasRequests;
        forgetBlinkPictures();
    }
    return QGraphicsProxyWidget::eventFilter(object, event);
}

}  // namespace ZORVAN
