#pragma once

#include "gui_PAWidget.h"

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <cstdint>

class QPainter;

namespace ZORVAN {

// The static transfer curve of a dynamics processor, output level over input
// level, both from -72 dB to +18 dB: the graph's geometry and scale, the
// painting over the grid picture with the area under the curve filled, and
// (module-panel look) a level dot riding on the curve. Subclasses compute the
// curve from their bound parameters; a curve never writes a parameter.
// Qt main thread only.
class Widget_AbstractCurve : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    // The graph spans 90 dB on both axes.
    static constexpr double kRangeDb = 90.0;
    static constexpr double kBottomDb = -72.0;
    // Looks: 0 the selected-channel page, 1 the module panel with the dot.
    enum Style : int { kStylePage = 0, kStyleModule = 1 };
    // One look of a curve: the line colour and the fill picture's name
    // (under the image folder).
    struct Look {
        const char* colour;
        const char* fill;
    };

    // The graph's top-left (x0, y0) and size inside the widget. A width or
    // height of 0 or less (or not a number) becomes 90, above 400 becomes
    // 400. The widget starts as large as the graph.
    Widget_AbstractCurve(QWidget* parent, int style, double x0, double y0, double w, double h);
    ~Widget_AbstractCurve() override;

    // Reads every bound parameter, recomputes and repaints. 0 in the base.
    virtual HResult reloadParameters();
    // The input level in whole dB under a pixel column.
    virtual int inputLevelAt(const QPointF& point) const;
    // Pixel point of the threshold on the curve.
    virtual QPointF thresholdPoint() const = 0;
    // Draws the curve line and, on the page look, the fill under it. Answers
    // 0x80000000 (nothing filled) for an empty curve.
    virtual HResult paintCurve(QPainter& painter);
    // Repaints; 0.
    virtual HResult invalidate();
    // Rebuilds the curve area from the parameters.
    virtual HResult recomputeCurve() = 0;
    // Chooses pen, fill picture and colour from the on flags.
    virtual HResult updateStyle() = 0;
    // Pixel point of the curve for an input level.
    virtual QPointF pointAt(std::int8_t level) const = 0;

    // The meter reading shown by the dot (input level + 18 dB). Repaints on a
    // change. 0.
    HResult setLevel(std::int8_t level);
    std::int8_t level() const { return m_level; }

    int style() const { return m_style; }
    QPointF origin() const { return m_origin; }
    QSizeF graphSize() const { return m_size; }
    // Pixels per dB along x and y.
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    // The closed curve area: the curve line plus the bottom edge.
    const QPolygonF& polygon() const { return m_polygon; }
    const QString& imageFolder() const { return m_imageFolder; }
    const QString& backgroundPath() const { return m_backgroundPath; }
    const QString& fillPath() const { return m_fillPath; }
    const QColor& colour() const { return m_colour; }
    const QPen* currentPen() const { return m_currentPen; }
    // Pixel point of an input and an output level on the graph.
    QPointF graphPoint(double inputDb, double outputDb) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The pen of one look: width 2, solid, square cap, bevel join, faded at
    // both ends of the graph.
    QPen makePen(const QColor& colour) const;
    // Registers a picture under the image folder with the resource cache.
    void registerPicture(const QString& name);
    // Sets the look: pen, fill picture name (under the image folder), colour.
    void applyLook(const QPen* pen, const QString& fillName, const QColor& colour);
    // One pen a look into pens (count of each) and the looks' fill pictures
    // registered.
    void prepareLooks(const Look* looks, QPen* pens, std::size_t count);
    // Sets looks[index] with pens[index].
    void applyLook(const Look* looks, const QPen* pens, int index);
    // Fills the area with the fill picture (top-left at the graph origin).
    void fillArea(QPainter& painter, const QPainterPath& area) const;
    // The level dot and the fill below its height (module look).
    void paintLevelOverlay(QPainter& painter);

    QPolygonF m_polygon;

private:
    int m_style;
    QPointF m_origin;
    QSizeF m_size;
    double m_scaleX;
    double m_scaleY;
    QString m_imageFolder;
    QString m_backgroundPath;
    QString m_fillPath;
    const QPen* m_currentPen = nullptr;
    QColor m_colour;
    std::int8_t m_level = -128;
};

}  // namespace ZORVAN
