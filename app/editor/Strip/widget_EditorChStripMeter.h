#pragma once

#include "Widget_Meter.h"

#include <QPixmap>

#include <cstdint>

class QPainter;

namespace ZORVAN {

// The 3-pixel meter of an editor strip fader: a green, yellow and red bar
// built once per size and clipped to the level on a 49-step scale, with a
// 6-pixel over indicator on top. The fader keeps it hidden and paints it
// into its own rectangles (paintMeterBackground, paintMeter); it runs no
// timer of its own. Qt main thread; the meter pool is read without a lock.
class Widget_EditorChStripMeter : public Widget_Meter {
    Q_OBJECT
public:
    static constexpr int kSteps = 49;
    static constexpr int kOverHeight = 6;

    Widget_EditorChStripMeter(QWidget* parent, int meterType, int meteringPoint, int elementIndex);
    ~Widget_EditorChStripMeter() override;

    HResult resizeMeter(int width, int height);
    void paintMeterBackground(QPainter& painter, const QRect& rect);
    void paintMeter(QPainter& painter, const QRect& rect) override;
    bool needsRepaint();

    void setShown(bool shown) { m_shown = shown; }
    bool isShown() const { return m_shown; }
    void setOverIndicator(bool on) { m_over = on; }
    bool overIndicator() const { return m_over; }
    std::uint8_t lastLevel() const { return m_lastLevel; }
    const QPixmap& colourBar() const { return m_colourBar; }

    // Lit steps out of 49 for a level 0..126 (0 outside).
    static int scaleSteps(int level);
    // Distance from the top of a bar of that length lit to level 127 - dB.
    static int meterScalePosition(int length, unsigned dB);

private:
    int currentLevel();

    bool m_shown = false;
    bool m_over = true;
    std::uint8_t m_lastLevel = 0;
    QPixmap m_colourBar;
};

}  // namespace ZORVAN
