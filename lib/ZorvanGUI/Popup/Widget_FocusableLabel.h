#pragma once

#include "gui_PALabel.h"
#include "gui_ValueMapper.h"

#include <QMetaType>
#include <QTimeLine>

namespace ZORVAN {

// The text box that shows a parameter's value and can hold the focus of the
// panel encoder. A first press gives it the focus (a pulsing frame); the
// encoder then steps slot 0; a press and release on the focused box emit
// releasedOnFocus, on which the owner opens its entry view. Made over an
// existing parameter widget, it takes that widget's size and addresses.
// Qt main thread only.
class Widget_FocusableLabel : public UIWidgets::PALabel {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 2000;
    static constexpr int kPulseUpdateMs = 100;

    explicit Widget_FocusableLabel(QWidget* parent);
    ~Widget_FocusableLabel() override;

    // In value display the value of slot 0 formatted by the value mapper,
    // otherwise the label's own text.
    QString text() const override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;

    // The frame's opacity factor for a pulse value (0.3 to 1.0).
    static qreal focusOpacity(qreal pulseValue) { return (1.0 - pulseValue) * 0.7 + 0.3; }
    const QTimeLine& pulse() const { return m_pulse; }

Q_SIGNALS:
    void releasedOnFocus(Widget_FocusableLabel* label);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        const char* background;
        const char* backgroundHandled;
        int backgroundType;
        const char* focusFrame;
        const char* focusFrameHandled;
    };

    QTimeLine m_pulse;
    bool m_pressedOnFocus = false;
    Look m_look;
    UIWidgets::ValueMapper m_mapper;
};

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::Widget_FocusableLabel*)
