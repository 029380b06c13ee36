#pragma once

#include "gui_PAWidget.h"

#include <QEasingCurve>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>

#include <cstdint>

// The scroll container of the touch GUI: holds one content widget and
// shifts it along one axis by drags, kinetic flicks, pages, the encoder and
// animated moves. The scroll position is the property "offsetValue".
namespace UIWidgets {

class PAScrollArea : public PAWidget {
    Q_OBJECT
    Q_PROPERTY(int offsetValue READ offsetValue WRITE setOffsetValue NOTIFY offsetChanged)
public:
    explicit PAScrollArea(QWidget* parent = nullptr);
    ~PAScrollArea() override;

    virtual int offsetValue() const { return offset; }
    virtual HResult setOrientation(int orientation);
    virtual int orientation() const { return m_orientation; }
    virtual HResult setContent(QWidget* widget);
    virtual QWidget* content() const { return m_content.data(); }
    virtual HResult setStepSize(std::uint32_t step);
    virtual std::uint32_t stepSize() const { return m_stepSize; }
    virtual HResult setAnimationDuration(int ms);
    virtual int animationDuration() const { return m_animationDuration; }
    virtual HResult setEasingCurve(QEasingCurve::Type type);
    virtual QEasingCurve::Type easingCurve() const;
    virtual HResult beginScroll();
    virtual HResult endScroll();
    virtual HResult onOffsetChanged(int newOffset);

    HResult stopScrolling(bool keepAnimation);
    bool isAnimating() const;
    // The acceleration step for a count and an encoder speed.
    static int accelerationStep(int count, int speed);
    // The page the area would snap to for a release at point.
    int snapTarget(const QPoint& releasePoint, bool flick);
    int pageAtPressValue() const { return pageAtPress; }
    bool kinetic = false;
    bool pointerDown = false;
    float velocity = 0.0f;

public Q_SLOTS:
    void setOffsetValue(int32_t value);
    void setOffsetValueWithAnimated(int32_t value, int32_t duration, bool enableEmitAnimStart);
    void setOffsetValueWithAnimated(int32_t value, int32_t duration);

Q_SIGNALS:
    void offsetChanged();
    void contentResized();
    void pressed();
    void released();
    void animationStarted();
    void animationFinished();

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool panelEncoderEvent(HUIEncoderEvent* event) override;

    int along(const QPoint& p) const { return m_orientation == 1 ? p.x() : p.y(); }
    int contentLength() const;
    int nearestPage() const;

    QList<QPoint> pointHistory;
    QList<std::uint32_t> timeHistory;
    int offset = 0;
    int pageAtPress = 0;
    QPoint pressPoint;
    std::uint32_t pressTime = 0;
    int kineticTimer = 0;

private:
    QPointer<QWidget> m_content;
    int m_orientation = 1;
    std::uint32_t m_stepSize = 0;
    QPropertyAnimation m_animation;
    int m_animationDuration = 300;
};

}  // namespace UIWidgets
