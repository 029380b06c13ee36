#include "ZorvanCanvasProxy.h"

#include "gui_GUISystem.h"

#include <QBackingStore>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstddef>
#include <cstring>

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

// Whether a rectangle of a widget is shown whole in its window with no
// other widget over it: no child of the widget in it, no sibling stacked
// above the widget or above one of its parents over it, and no parent
// clipping it.
bool isCanvasAreaUncovered(const QWidget& widget, const QRect& area)
{
    for (const QObject* child : widget.children()) {
        const auto* w = child->isWidgetType() ? static_cast<const QWidget*>(child) : nullptr;
        if (w != nullptr && !w->isWindow() && w->isVisible() && w->geometry().intersects(area)) {
            return false;
        }
    }
    QRect r = area;
    for (const QWidget* at = &widget; !at->isWindow(); at = at->parentWidget()) {
        const QWidget* parent = at->parentWidget();
        if (parent == nullptr) {
            return false;
        }
        r.translate(at->pos());
        if (!parent->rect().contains(r)) {
            return false;
        }
        const QObjectList& siblings = parent->children();
        for (int i = siblings.indexOf(const_cast<QWidget*>(at)) + 1; i < siblings.size(); ++i) {
            const QObject* sibling = siblings.at(i);
            const auto* w = sibling->isWidgetType() ? static_cast<const QWidget*>(sibling) : nullptr;
            if (w != nullptr && !w->isWindow() && w->isVisible() && w->geometry().intersects(r)) {
                return false;
            }
        }
    }
    return true;
}

// Copies an opaque picture's pixels into a backing store's image as they
// are, where both hold one 32-bit word per pixel at the same scale (an
// opaque premultiplied pixel is the same word as an RGB32 one); false where
// a painter is to draw it.
bool copyCanvasBlinkPixels(QPaintDevice& device, const QRect& target, const QImage& picture, const QRect& source)
{
    if (device.devType() != QInternal::Image || picture.format() != QImage::Format_ARGB32_Premultiplied ||
        picture.devicePixelRatio() != 1.0) {
        return false;
    }
    auto& image = static_cast<QImage&>(device);
    const QImage::Format format = image.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied &&
         format != QImage::Format_ARGB32) ||
        image.devicePixelRatio() != 1.0 || !image.rect().contains(target) || !picture.rect().contains(source) ||
        target.size() != source.size()) {
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(source.width()) * 4u;
    for (int y = 0; y < source.height(); ++y) {
        std::memcpy(image.scanLine(target.y() + y) + static_cast<std::ptrdiff_t>(target.x()) * 4,
                    picture.constScanLine(source.y() + y) + static_cast<std::ptrdiff_t>(source.x()) * 4, bytes);
    }
    return true;
}

// What the view paints behind the canvas: its own background, else the
// scene's.
QBrush canvasBlinkBackground(const QGraphicsView& view)
{
    return view.backgroundBrush().style() != Qt::NoBrush ? view.backgroundBrush() : view.scene()->backgroundBrush();
}

}  // namespace

ZorvanCanvasProxy::ZorvanCanvasProxy(QGraphicsItem* parent) : QGraphicsProxyWidget(parent) {}

ZorvanCanvasProxy::~ZorvanCanvasProxy() = default;

bool ZorvanCanvasProxy::parkView(QWidget& view)
{
    auto* canvas = qobject_cast<UIWidgets::Window*>(widget());
    if (canvas == nullptr || &view == canvas || view.isWindow() || !view.isHidden() || view.window() != canvas) {
        return false;
    }
    if (m_waitingRoom == nullptr) {
        // Never shown. A waiting view asks its window for its GUI system
        // (UIWidgets::View::guiSystem), and its widgets' models come from
        // the root as the canvas's do.
        m_waitingRoom = std::make_unique<UIWidgets::Window>(canvas->width(), canvas->height(), canvas->guiSystem());
        m_waitingRoom->setObjectName(QStringLiteral("CanvasWaitingRoom"));
    }
    view.setParent(m_waitingRoom->rootWidget());
    return true;
}

bool ZorvanCanvasProxy::unparkView(QWidget& view, QWidget& container)
{
    if (!isParked(view) || widget() == nullptr || container.window() != widget()) {
        return false;
    }
    view.setParent(&container);
    return true;
}

bool ZorvanCanvasProxy::isParked(const QWidget& view) const
{
    return m_waitingRoom != nullptr && view.parentWidget() == m_waitingRoom->rootWidget();
}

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
    // Changes of the region since the last step: the one a step that let
    // the thumbnail repaint itself made does not count.
    const bool quiet = m_regionChanges <= (m_stepRepainted ? 1 : 0);
    m_regionChanges = 0;
    m_stepRepainted = true;
    m_shownKey = -1;
    m_presentAfterPaint = false;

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
        const QBrush background = canvasBlinkBackground(*view);
        m_picturesOpaque = (m_pictures.isEmpty() || m_picturesOpaque) && background.style() == Qt::SolidPattern &&
                           background.color().alpha() == 255;
        ++m_picturesMade;
        m_pictures.insert(key, std::move(picture));
    }
    m_shownKey = key;
    m_stepRepainted = false;
    m_thumbRect = thumbRect;
    if (m_canvasChanged) {
        // A repaint of the canvas is under way: the step follows its paint,
        // so that a change elsewhere is not painted together with it (and
        // does not drop the pictures); at the latest once the events now
        // waiting are handled.
        m_presentAfterPaint = true;
        QTimer::singleShot(0, this, [this] {
            if (m_presentAfterPaint) {
                m_presentAfterPaint = false;
                repaintThumbArea();
            }
        });
    } else if (!showStepOnScreen()) {
        repaintThumbArea();
    }
    return true;
}

bool ZorvanCanvasProxy::showStepOnScreen()
{
    if (!m_picturesOpaque || m_viewport == nullptr || scene() == nullptr) {
        return false;
    }
    // The canvas alone on the scene: a pop-up window of a canvas widget is
    // shown by a proxy of its own, above this one, that only the view
    // paints (it stays, hidden, once the pop-up closes).
    for (const QGraphicsItem* item : scene()->items()) {
        if (item != this && item->isVisible()) {
            return false;
        }
    }
    // The window's own backing store, flushed to the window while it is
    // exposed: not for a viewport in a native child window.
    QWidget* window = m_viewport->window();
    QBackingStore* store = window->backingStore();
    if (store == nullptr || store->paintDevice() == nullptr || window->windowHandle() == nullptr ||
        !window->windowHandle()->isExposed() || m_viewport->nativeParentWidget() != window) {
        return false;
    }
    const QRect area = thumbArea();
    if (!isCanvasAreaUncovered(*m_viewport, area)) {
        return false;
    }
    const QRect target = area.translated(m_viewport->mapTo(window, QPoint(0, 0)));
    if (!QRect(QPoint(0, 0), store->size()).contains(target)) {
        return false;
    }
    const auto picture = m_pictures.constFind(m_shownKey);
    if (picture == m_pictures.cend()) {
        return false;
    }
    const QRect source = area.translated(-m_deviceRect.topLeft());
    store->beginPaint(target);
    if (!copyCanvasBlinkPixels(*store->paintDevice(), target, *picture, source)) {
        QPainter painter(store->paintDevice());
        painter.drawImage(target, *picture, source);
    }
    store->endPaint();
    store->flush(target, window->windowHandle());
    ++m_pictureShows;
    return true;
}

QRect ZorvanCanvasProxy::thumbArea() const
{
    // The area is widened as the view widens an item's update (edges drawn
    // antialiased at 150 % reach the pixels around it); the pictures' margin
    // holds it.
    return m_device.mapRect(QRectF(m_thumbRect)).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void ZorvanCanvasProxy::repaintThumbArea()
{
    // Straight to the viewport: the scene's dirty-item pass has nothing to
    // add for an area no item changed in.
    if (m_viewport != nullptr) {
        m_viewport->update(thumbArea());
    }
}

QImage ZorvanCanvasProxy::renderPicture(const QGraphicsView& view) const
{
    // As the view paints the proxy: its background, then the canvas through
    // QWidget::render with the item's transform and render hints.
    QImage picture(m_deviceRect.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        return picture;
    }
    const QBrush background = canvasBlinkBackground(view);
    picture.fill(background.style() == Qt::SolidPattern ? background.color() : QColor(Qt::transparent));
    QPainter painter(&picture);
    painter.setRenderHints(view.renderHints(), true);
    painter.setTransform(m_device * QTransform::fromTranslate(-m_deviceRect.x(), -m_deviceRect.y()));
    widget()->render(&painter, m_region.topLeft(), QRegion(m_region));
    return picture;
}

void ZorvanCanvasProxy::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    const QRect exposed = ((option != nullptr ? option->exposedRect : boundingRect()) & rect()).toAlignedRect();
    // The view's own paint of its viewport on screen (not a grab of it nor a
    // render of the scene elsewhere).
    const bool onScreen = widget != nullptr && widget == m_viewport && painter->device() == widget;
    // Pictures only while the canvas has no repaint under way; the world
    // transform maps the canvas to the viewport (the viewport's own place in
    // its window comes on top of it).
    if (!m_canvasChanged && m_shownKey >= 0 && onScreen && painter->worldTransform() == m_device &&
        m_region.contains(exposed)) {
        const auto picture = m_pictures.constFind(m_shownKey);
        if (picture != m_pictures.cend()) {
            painter->save();
            painter->resetTransform();
            painter->drawImage(m_deviceRect.topLeft(), *picture);
            painter->restore();
            ++m_pictureShows;
            return;
        }
    }
    if (m_canvasChanged) {
        // The first paint on screen after the canvas asked for a repaint
        // holds what it asked for (the scene hands the canvas's dirty areas
        // to the view before the view's next paint); what any paint renders
        // of the region may have changed.
        if (exposed.intersects(m_region)) {
            forgetBlinkPictures();
            ++m_regionChanges;
        }
        m_canvasChanged = !onScreen;
    }
    ++m_canvasRenders;
    QGraphicsProxyWidget::paint(painter, option, widget);
    if (m_presentAfterPaint && !m_canvasChanged) {
        m_presentAfterPaint = false;
        repaintThumbArea();
    }
}

bool ZorvanCanvasProxy::eventFilter(QObject* object, QEvent* event)
{
    // The canvas is a window of its own: every repaint any of its widgets
    // asks for comes as its update request, which hands the dirty areas to
    // the proxy's update.
    if (object == widget() && event->type() == QEvent::UpdateRequest) {
        m_canvasChanged = true;
    }
    return QGraphicsProxyWidget::eventFilter(object, event);
}

}  // namespace ZORVAN
