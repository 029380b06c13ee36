#pragma once

#include "gui_PASlider2.h"

#include <QTimeLine>

namespace ZORVAN {

// The slider of the console screens and the editor's strips: the framework
// slider with a drawing style (groove, nominal mark, knob and the pulsing
// focus decoration). Styles: 0 plain, 1 parameter slider (default), 2
// graphic-EQ band fader (the owner draws the focus knob), 3 pan, 4 name-plate
// pan, 5 channel fader, 6 editor strip fader, 7 module-thumbnail fader;
// other values draw the groove and no knob. Encoder steps write with the
// change source 36. Qt main thread.
class Widget_Slider : public UIWidgets::PASlider2 {
    Q_OBJECT
public:
    static constexpr unsigned kEncoderWriteFlags = 36;
    // Width of the focus frame that rings a focused knob (styles 1 and 5),
    // outside the knob's rectangle.
    static constexpr int kFocusFrame = 2;

    explicit Widget_Slider(QWidget* parent = nullptr, int holdTime = 0, int style = 1);
    ~Widget_Slider() override;

    void paintBackground(QPainter& painter) override;
    void paintKnob(QPainter& painter) override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;

    // The knob rectangle of the current value in this style.
    QRect consoleKnobRect() const;
    // Position of the nominal value among the groove's positions; -1 when
    // the bound parameter has no nominal value (or none is bound).
    int nominalPosition() const;
    // The focus decoration's alphas at the pulse's current value.
    qreal knobAlpha() const;
    qreal panAlpha() const;
    QTimeLine& pulse() { return *focusPulse; }

    int style;
    bool balance = false;
    // Encoder steps applied with the opposite sign (on top of the reversal of
    // bar mode 4), so that a slider drawn reversed steps in its value's own
    // direction.
    bool encoderReverse = false;
    bool nominalMark = false;

Q_SIGNALS:
    void focuced(ZORVAN::Widget_Slider& widget, bool focusIn);
    void paintSliderFocusKnob(ZORVAN::Widget_Slider& widget, QPainter& painter, const QRect& knobRect);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void paintKnobFace(QPainter& painter, const QRect& r);
    void paintNominalMark(QPainter& painter);

    QTimeLine* focusPulse;
};

}  // namespace ZORVAN
