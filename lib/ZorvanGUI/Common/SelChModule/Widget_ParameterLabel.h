#pragma once

#include "Popup/Widget_FocusableLabel.h"

#include "ZorvanChInfo.h"
#include "gui_ValueMapper.h"
#include "gui_WheelStep.h"

namespace ZORVAN {

// The two-line value label of the selected-channel module panels: a grey
// caption (the label's text) over the white value of slot 0, with the
// pulsing focus frame of the module thumbnails while it holds the focus.
// It carries its own channel and expands "#SEL_CH" itself, so the panel
// around it is never asked; until it has a valid channel its address stays
// unexpanded and unbound. Qt main thread only.
class Widget_ParameterLabel : public Widget_FocusableLabel, public UIWidgets::IWheelStepSource {
    Q_OBJECT
public:
    explicit Widget_ParameterLabel(QWidget* parent);
    ~Widget_ParameterLabel() override;

    // Takes the channel and rebinds the slots; 0.
    HResult setChInfo(const ZorvanChInfo& channel);
    const ZorvanChInfo& chInfo() const { return m_chInfo; }

    // Always true: the label's own channel decides.
    bool expandAddress(QObject* origin, QString& address) override;

    // The value text as drawn (empty without a bound parameter).
    QString valueText() const;
    // The painter opacity factor of the texts: 0.3 when disabled or unbound.
    qreal contentOpacity() const;

    // A wheel notch on the label steps slot 0 as its encoder turn does (the
    // value mapper's step, fine with Shift), to the next value it shows. A
    // label whose encoder turns an owner has taken over answers false.
    bool wheelStepFor(QWidget* control, bool fine, UIWidgets::WheelStep& step) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UIWidgets::ValueMapper m_mapper;
    ZorvanChInfo m_chInfo;
};

}  // namespace ZORVAN
