/*
 * Maps input and output levels in dB to pixels and paints a transfer curve that subclasses supply
 * as a polygon. The constructor fixes origin, size and scale, and graphPoint and inputLevelAt
 * convert with them. A subclass prepares its pens and fill pictures once, then picks one look with
 * applyLook; painting uses whatever look and polygon are current. Each paint draws the background,
 * then the curve, and in the module style the level dot with its partial fill on top.
 */
#include "Widget_AbstractCurve.h"

#include "gui_Painting.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ZORVAN {

namespace {

// The negated test also catches NaN, for which every comparison is false. A size of 500 becomes
// 400, and the fallback of 90 gives exactly one pixel per dB.
double zvCurveExtent(double v)
{
    // 0 would leave the graph without a scale (every level divides by it).
    if (!(v > 0.0)) {
        return 90.0;
    }
    return v > 400.0 ? 400.0 : v;
}

// An unknown style yields an empty folder, so picture names are then used without a prefix.
QString zvCurveFolder(int style)
{
    switch (style) {
    case 0:
        return QStringLiteral(":/GateComp/");
    case 1:
        return QStringLiteral(":/SelChView/GateComp/");
    default:
        return QString();
    }
}

}  // namespace

// The scales are computed from the limited size, not from the raw arguments; a width of 180 gives
// 2 pixels per dB. This relies on m_size being declared before them.
Widget_AbstractCurve::Widget_AbstractCurve(QWidget* parent, int style, double x0, double y0, double w, double h)
    : UIWidgets::PAWidget(parent), m_style(style), m_origin(x0, y0), m_size(zvCurveExtent(w), zvCurveExtent(h)),
      m_scaleX(m_size.width() / kRangeDb), m_scaleY(m_size.height() / kRangeDb), m_imageFolder(zvCurveFolder(style))
{
    m_backgroundPath = m_imageFolder + QStringLiteral("gatecomp_graph_bg");
    (void)UIWidgets::GUIResourceCache::instance().addPixmap(m_backgroundPath, true);
    resize(static_cast<int>(std::ceil(x0 + m_size.width())), static_cast<int>(std::ceil(y0 + m_size.height())));
}

Widget_AbstractCurve::~Widget_AbstractCurve() = default;

HResult Widget_AbstractCurve::reloadParameters()
{
    return 0;
}

int Widget_AbstractCurve::inputLevelAt(const QPointF& point) const
{
    // The cast cuts toward zero and nothing is clamped: at 2 pixels per dB, 20 pixels right of the
    // origin is 10 - 72 = -62, and a point left of the graph gives less than -72.
    return static_cast<int>((point.x() - m_origin.x()) / m_scaleX + kBottomDb);
}

HResult Widget_AbstractCurve::invalidate()
{
    update();
    return 0;
}

HResult Widget_AbstractCurve::setLevel(std::int8_t level)
{
    if (level != m_level) {
        m_level = level;
        update();
    }
    return 0;
}

QPointF Widget_AbstractCurve::graphPoint(double inputDb, double outputDb) const
{
    // Pixel y grows downward, so the output level is subtracted from the bottom edge. On a 90 by
    // 90 graph at the origin, 0 dB in and out lands at (72, 18).
    return QPointF(m_origin.x() + (inputDb - kBottomDb) * m_scaleX,
                   m_origin.y() + m_size.height() - (outputDb - kBottomDb) * m_scaleY);
}

QPen Widget_AbstractCurve::makePen(const QColor& colour) const
{
    QLinearGradient gradient(QPointF(m_origin.x(), 0.0), QPointF(m_size.width(), 0.0));
    // The same colour with zero alpha, so that the fade changes only the opacity and not the hue.
    QColor clear = colour;
    clear.setAlpha(0);
    gradient.setColorAt(0.0, clear);
    gradient.setColorAt(0.05, colour);
    gradient.setColorAt(0.95, colour);
    gradient.setColorAt(1.0, clear);
    return QPen(QBrush(gradient), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void Widget_AbstractCurve::registerPicture(const QString& name)
{
    (void)UIWidgets::GUIResourceCache::instance().addPixmap(m_imageFolder + name, true);
}

void Widget_AbstractCurve::applyLook(const QPen* pen, const QString& fillName, const QColor& colour)
{
    // Only the pointer is kept, so the pen must outlive its use here. No repaint is requested; the
    // caller has to do that.
    m_currentPen = pen;
    m_fillPath = m_imageFolder + fillName;
    m_colour = colour;
}

void Widget_AbstractCurve::prepareLooks(const Look* looks, QPen* pens, std::size_t count)
{
    // Both arrays need at least count entries. The pens stay in the caller's array, where
    // applyLook later points at them.
    for (std::size_t i = 0; i < count; ++i) {
        pens[i] = makePen(QColor(QLatin1String(looks[i].colour)));
        registerPicture(QLatin1String(looks[i].fill));
    }
}

void Widget_AbstractCurve::applyLook(const Look* looks, const QPen* pens, int index)
{
    applyLook(&pens[index], QLatin1String(looks[index].fill), QColor(QLatin1String(looks[index].colour)));
}

void Widget_AbstractCurve::fillArea(QPainter& painter, const QPainterPath& area) const
{
    painter.save();
    // Replaces any clip already set, which is why the painter state is saved before and restored
    // after.
    painter.setClipPath(area, Qt::ReplaceClip);
    (void)UIWidgets::drawPixmap(painter, m_origin.toPoint(), m_fillPath);
    painter.restore();
}

HResult Widget_AbstractCurve::paintCurve(QPainter& painter)
{
    QPainterPath path;
    path.addPolygon(m_polygon);
    // Until a look has been applied there is no pen, and the painter's own one is used.
    if (m_currentPen != nullptr) {
        painter.setPen(*m_currentPen);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPath(path);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The module style leaves here, before the empty check, so an empty curve is reported only in
    // the page style.
    if (m_style != kStylePage) {
        return 0;
    }
    if (path.isEmpty()) {
        return 0x80000000u;
    }
    fillArea(painter, path);
    return 0;
}

void Widget_AbstractCurve::paintLevelOverlay(QPainter& painter)
{
    // Added as int and capped so that it fits the signed byte again: a level of 120 would give 138
    // and becomes 127.
    const int shown = std::min(127, int(m_level) + 18);
    const QPointF p = pointAt(static_cast<std::int8_t>(shown));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(m_colour);
    painter.setPen(m_colour);
    painter.drawEllipse(p, 5.0, 5.0);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The height of -60 dB output, 12 dB above the bottom edge at -72.
    const double line60 = m_origin.y() + m_size.height() - 12.0 * m_scaleY;
    if (m_level > -60 && p.y() < line60 && !m_polygon.isEmpty()) {
        QPainterPath area;
        area.addPolygon(m_polygon);
        QPainterPath above;
        // Covers the graph from its top down to the dot; taking it away from the curve area leaves
        // only the part below the dot to fill.
        above.addRect(QRectF(m_origin.x(), m_origin.y(), m_size.width(), p.y() - m_origin.y()));
        fillArea(painter, area.subtracted(above));
    }
}

void Widget_AbstractCurve::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), m_backgroundPath);
    (void)paintCurve(painter);
    if (m_style == kStyleModule) {
        paintLevelOverlay(painter);
    }
}

}  // namespace ZORVAN
