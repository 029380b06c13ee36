/*
 * Declares a slider that shows a mapped value as a knob on a groove and lets mouse and encoder
 * change it. Settings and drag state are plain public fields, so writing one neither repaints nor
 * updates the travel; setters such as setKnobSize do that work. Painting is split into three
 * virtual steps, run in the order groove, bar, knob, so a derived class can replace a single
 * layer. The event handlers drive the private drag helpers, which share the anchor, speed and
 * detent fields.
 */
#pragma once

#include "gui_PAWidget.h"
#include "gui_Painting.h"
#include "gui_ValueMapper.h"

#include <QPoint>
#include <QString>

// The fader and slider of the touch GUI: maps the value of slot 0 to a knob
// position along a groove, drags with fine control and a detent at the
// nominal value, steps with the panel encoder.
namespace UIWidgets {

class PASlider2 : public PAWidget {
    Q_OBJECT
    Q_PROPERTY(int Position READ position WRITE setPosition)
    Q_PROPERTY(QPoint KnobPoint READ knobPointProperty WRITE setKnobPoint)
    Q_PROPERTY(int Orientation READ orientation WRITE setOrientationProperty)
public:
    PASlider2(QWidget* parent = nullptr, int holdTime = 0);
    ~PASlider2() override;

    virtual HResult setOrientation(int orientation);
    virtual void paintBackground(QPainter& painter);
    virtual void paintBar(QPainter& painter);
    virtual void paintKnob(QPainter& painter);

    HResult setKnobSize(int width, int height);
    HResult setKnobVisible(bool visible);
    HResult setKnobStyle(std::int32_t fontId, const char* textColor, const char* icon, const char* iconHandled,
                         std::int32_t backgroundType, const char* background, const char* backgroundHandled);
    HResult setBarFace(std::int32_t type, const char* background);
    HResult setBackgroundFace(std::int32_t type, const char* background);
    HResult setHoldTime(int ms);
    int travelLength() const { return travel; }
    int orientation() const { return m_orientation; }
    int position() const;
    void setPosition(int p);
    QPoint knobPointProperty();
    void setKnobPoint(const QPoint& point);
    HResult stepBy(int delta, int speed, int stepMode, bool alwaysSignal, unsigned flags);
    bool hasNominal(ModelFramework::IModelData* data) const;
    int dragPhaseValue() const { return dragPhase; }

    // Public fields that derived console widgets rely on.
    bool knobVisible = true;
    int knobWidth = 0;
    int knobHeight = 0;
    QString knobText;
    int knobTextFlags = 132;
    FaceStyle knobFace;
    FaceStyle barFace;
    FaceStyle grooveFace;
    bool draggable = true;
    QPoint pressPoint;
    // Knob position at the anchor; it moves along with pressPoint when the refinement factor
    // changes.
    int pressPosition = 0;
    bool knobOnly = false;
    // Derived by recomputeTravel and at least 2; positions are mapped over travel + 1.
    int travel = 2;
    QPoint knobPoint{15, 0};
    int dragPhase = 0;
    // Milliseconds; below 1 a press acts at once without a timer.
    int holdTime = 0;
    // Timer id, with 0 meaning that none is running.
    int holdTimer = 0;
    bool accelerationEnabled = true;
    float scale = 1.0f;
    // Refinement factor of the current drag: a higher value needs more pixels for the same change.
    // Each accepted press resets it to 1.
    float speed = 1.0f;
    int detentPosition = 0;
    // Zone that snaps to nominal, both ends included; low above high means no zone.
    int detentLow = 0;
    int detentHigh = 0;
    int barMode = 1;
    // When false, slot 0 is ignored and missing data does not dim the slider.
    bool bound = true;
    bool doubleClickResets = false;
    ValueMapper valueMapper;
    int direction = 0;

Q_SIGNALS:
    void pressed(UIWidgets::PAWidget& slider);
    void released(UIWidgets::PAWidget& slider);
    void positionChanged();

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool panelEncoderEvent(HUIEncoderEvent* event) override;

    ModelFramework::IModelData* boundData() const;
    Expression::IExpression* boundExpression() const;

private:
    void setOrientationProperty(int o) { (void)setOrientation(o); }
    void recomputeTravel();
    int knobLength() const;
    void computeDetent(int anchor);
    void beginDrag();
    void dragTo(const QPoint& point);
    void updateRefinement(const QPoint& point);
    void resetToDefault();
    QRect knobRect() const;
    void paintFace(QPainter& painter, std::int32_t type, const char* background);
    void stopHoldTimer();

    // 1 is horizontal; other values are treated as vertical.
    int m_orientation = 2;
};

}  // namespace UIWidgets
