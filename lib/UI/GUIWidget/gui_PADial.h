/*
 * Declares a dial whose input handlers all work on slot 0, while angle() and setAngle() can also
 * address other slots. The conversion between values and angles is left to m_valueMapper; the dial
 * itself keeps only the state of a running gesture. That state is shared by mouse and touch, and
 * is filled at the press and read at each move.
 */
#pragma once

#include "gui_PAWidget.h"
#include "gui_ValueMapper.h"

#include <QPoint>

// The knob of the touch GUI: changes the value of slot 0 by drags in one of
// five operation modes, by the wheel, keys and the panel encoder.
namespace UIWidgets {

class PADial : public PAWidget {
    Q_OBJECT
    Q_PROPERTY(int Angle READ angleProperty WRITE setAngleProperty)
    Q_PROPERTY(OperationMode OperationMode READ operationMode WRITE setOperationModeProperty)
public:
    enum OperationMode { Linear = 0, Vertical = 1, Horizontal = 2, Angular = 3, Circular = 4 };
    Q_ENUM(OperationMode)

    explicit PADial(QWidget* parent = nullptr);

    int angle(std::uint32_t slotIndex = 0) const;
    HResult setAngle(int angle, std::uint32_t slotIndex = 0);
    void setOperationMode(unsigned mode);
    OperationMode operationMode() const { return m_operationMode; }
    bool isOperating() const { return m_operating; }
    bool panelButtonHeld() const { return m_panelButtonHeld; }

Q_SIGNALS:
    void dialOperated(bool operating);
    void encoderAssigned(bool assigned);
    // The dial is passed by reference, so listeners need a direct connection.
    void editTriggered(UIWidgets::PAWidget& dial);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void touchBeginEvent(QTouchEvent* event) override;
    void touchUpdateEvent(QTouchEvent* event) override;
    void touchEndEvent(QTouchEvent* event) override;
    bool panelEncoderEvent(HUIEncoderEvent* event) override;
    bool panelTouchSenseOnEvent(HUIEvent* event) override;
    bool panelTouchSenseOffEvent(HUIEvent* event) override;
    bool panelButtonPressEvent(HUIButtonEvent* event) override;
    bool panelButtonReleaseEvent(HUIButtonEvent* event) override;

private:
    int angleProperty() const { return angle(0); }
    void setAngleProperty(int a) { (void)setAngle(a, 0); }
    // Sends property writes through the same range check as direct calls.
    void setOperationModeProperty(OperationMode mode) { setOperationMode(static_cast<unsigned>(mode)); }
    void stepSlot(int delta, int speed, int stepMode);
    void beginPress(const QPoint& point, Qt::KeyboardModifiers modifiers);
    void applyPosition(const QPoint& point, Qt::KeyboardModifiers modifiers);
    QPoint centre() const;
    // Null when the dial has no slots, so slot 0 is never asked for before it exists.
    ModelFramework::IModelData* data0() const { return slotCount() > 0 ? modelData(0) : nullptr; }
    Expression::IExpression* expression0() const { return slotCount() > 0 ? slot(0)->expression() : nullptr; }

    ValueMapper m_valueMapper;
    OperationMode m_operationMode = Linear;
    bool m_operating = false;
    bool m_panelButtonHeld = false;
    // Bit 1 is a mouse drag, bit 2 a touch drag; each is cleared by its own release.
    unsigned m_pressFlags = 0;
    // Fixed for the whole drag, except in Circular mode, where it follows the pointer.
    QPoint m_pressPoint;
    // Angle of slot 0 at the press; Circular mode adds m_rotation to it rather than reading the
    // value back on each move.
    int m_startAngle = 0;
    // Turn since the press in radians, clockwise positive.
    double m_rotation = 0.0;
    // Id of the finger that drives the dial, -1 while there is none.
    int m_touchId = -1;
};

}  // namespace UIWidgets
