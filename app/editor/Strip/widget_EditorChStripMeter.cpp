/*
 * Draws a level meter by uncovering part of a ready-made colour bar. resizeMeter() renders the
 * whole bar once per size, and paintMeter() turns the current level into lit steps and clips the
 * bar to that height, so a repaint needs no scaling. The level last painted is remembered, and
 * needsRepaint() compares against it to skip meters that have not moved.
 */
#include "Strip/widget_EditorChStripMeter.h"

#include "gui_Painting.h"

#include <QPainter>

#include <array>

namespace ZORVAN {

namespace {

// Lit steps (of 49) for the levels 66..126; 0..65 light nothing.
constexpr std::array<std::uint8_t, 61> kEcmUpperScale = {
    1,  2,  2,  2,  3,  3,  4,  4,  4,  4,  5,  6,  6,  7,  7,  8,  8,  9,  9,  9,  10,
    11, 11, 11, 12, 12, 13, 13, 13, 13, 14, 15, 16, 17, 18, 19, 20, 21, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 31, 32, 34, 35, 37, 38, 40, 41, 43, 44, 46, 47, 48, 49};

// Put into the shared cache by the constructor, ahead of the first paint.
const char* const kEcmPictures[] = {
    ":/Editor/ChStrip/Meter/chstrip_meter_bg",          ":/Editor/ChStrip/Meter/chstrip_meter_value_red",
    ":/Editor/ChStrip/Meter/chstrip_meter_value_yellow", ":/Editor/ChStrip/Meter/chstrip_meter_value_green",
    ":/Editor/ChStrip/Meter/chstrip_meter_over_fg",     ":/Editor/ChStrip/Meter/chstrip_meter_over_bg",
};

}  // namespace

// The range check also guards the table index. Level 66 gives 1 step, 100 gives 18 and 126 gives
// 49; 127 gives 0, so paintMeter() lowers it to 126 before asking.
int Widget_EditorChStripMeter::scaleSteps(int level)
{
    if (level < 66 || level > 126) {
        return 0;
    }
    return kEcmUpperScale[static_cast<std::size_t>(level - 66)];
}

// Distance from the top of a scale of the given length to a mark that many dB down. 27 dB is level
// 100, so 18 steps up from the bottom. Values of 0, or from 62 upwards, light no step and return
// the full length. The range is tested before the cast, so a huge unsigned value can't wrap.
int Widget_EditorChStripMeter::meterScalePosition(int length, unsigned dB)
{
    const int entry = dB >= 1 && dB <= 126 ? scaleSteps(127 - static_cast<int>(dB)) : 0;
    return length - length * entry / kSteps;
}

Widget_EditorChStripMeter::Widget_EditorChStripMeter(QWidget* parent, int meterType, int meteringPoint,
                                                     int elementIndex)
    : Widget_Meter(parent, meterType, meteringPoint, elementIndex)
{
    for (const char* path : kEcmPictures) {
        (void)UIWidgets::GUIResourceCache::instance().addPixmap(QLatin1String(path), true);
    }
}

Widget_EditorChStripMeter::~Widget_EditorChStripMeter() = default;

HResult Widget_EditorChStripMeter::resizeMeter(int width, int height)
{
    resize(width, height);
    const int total = m_over ? height - kOverHeight : height;
    // With no room to draw, the null pixmap tells paintMeter() to leave the bar out.
    if (width <= 0 || total <= 0) {
        m_colourBar = QPixmap();
        return 0;
    }
    // Green and yellow are rounded down and red takes the rest, so the parts always fill the
    // total. For 82 pixels that is 36 green, 38 yellow and 8 red.
    const int green = static_cast<int>(static_cast<float>(total) * 0.45f);
    const int yellow = std::min(total - green, static_cast<int>(static_cast<float>(total) * 0.47f));
    const int red = total - green - yellow;
    // As tall as the whole widget although the colours fill only the total; with an over lamp the
    // transparent rest falls below the clip when painting.
    m_colourBar = QPixmap(width, height);
    m_colourBar.fill(Qt::transparent);
    QPainter painter(&m_colourBar);
    (void)UIWidgets::drawVerticalThreePatch(painter, QRect(0, 0, width, red),
                                            QStringLiteral(":/Editor/ChStrip/Meter/chstrip_meter_value_red"), 1, 0);
    (void)UIWidgets::drawVerticalThreePatch(painter, QRect(0, red, width, yellow),
                                            QStringLiteral(":/Editor/ChStrip/Meter/chstrip_meter_value_yellow"), 0,
                                            0);
    (void)UIWidgets::drawVerticalThreePatch(painter, QRect(0, red + yellow, width, green),
                                            QStringLiteral(":/Editor/ChStrip/Meter/chstrip_meter_value_green"), 0,
                                            1);
    return 0;
}

void Widget_EditorChStripMeter::paintMeterBackground(QPainter& painter, const QRect& rect)
{
    if (!m_shown) {
        return;
    }
    QRect r = rect;
    if (m_over) {
        (void)UIWidgets::drawPixmap(painter, r.topLeft(), QStringLiteral(":/Editor/ChStrip/Meter/chstrip_meter_over_bg"));
        r.setTop(r.top() + kOverHeight);
    }
    (void)UIWidgets::drawVerticalThreePatch(painter, r, QStringLiteral(":/Editor/ChStrip/Meter/chstrip_meter_bg"), 1,
                                            1);
}

// Bit 7 marks an over and wins against the lower bits: 0x85 reads as 127, not 5.
int Widget_EditorChStripMeter::currentLevel()
{
    const std::uint32_t raw = accessor().getRawLevel();
    return (raw & 0x80u) != 0 ? 127 : static_cast<int>(raw & 0x7Fu);
}

void Widget_EditorChStripMeter::paintMeter(QPainter& painter, const QRect& rect)
{
    if (!m_shown) {
        return;
    }
    int level = currentLevel();
    // Stored before the early return and before 127 is lowered, so that an empty or over meter
    // also counts as painted in needsRepaint().
    m_lastLevel = static_cast<std::uint8_t>(level);
    if (level == 0) {
        return;
    }
    const bool over = level == 127 && m_over;
    if (level == 127) {
        level = 126;
    }
    const int top = m_over ? rect.top() + kOverHeight : rect.top();
    if (!m_colourBar.isNull()) {
        const int lit = scaleSteps(level);
        const int bottom = rect.bottom();
        // With 49 steps, rows 0 to 81 and 18 steps lit, 18 * 82 / 49 is 30, so the lit part starts
        // at row 52 and covers 30 rows. Zero steps put the start just below the bottom, and
        // nothing is drawn.
        const int from = bottom - lit * (bottom - top + 1) / kSteps + 1;
        if (from <= bottom) {
            painter.save();
            // The bar is always drawn from the same top and only the clip moves, so each colour
            // keeps its place on the scale. The clip is undone before the over lamp, which lies
            // outside it.
            painter.setClipRect(QRect(QPoint(rect.left(), from), QPoint(rect.right(), bottom)));
            painter.drawPixmap(QPoint(rect.left(), top), m_colourBar);
            painter.restore();
        }
    }
    if (over) {
        (void)UIWidgets::drawPixmap(painter, rect.topLeft(), QStringLiteral(":/Editor/ChStrip/Meter/chstrip_meter_over_fg"));
    }
}

bool Widget_EditorChStripMeter::needsRepaint()
{
    if (!m_shown) {
        return false;
    }
    return currentLevel() != m_lastLevel;
}

}  // namespace ZORVAN
