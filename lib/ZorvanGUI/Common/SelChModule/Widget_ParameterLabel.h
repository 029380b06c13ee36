#pragma once

#include "Popup/Widget_FocusableLabel.h"

#include "ZorvanChInfo.h"
#include "gui_ValueMapper.h"

namespace ZORVAN {

// The two-line value label of the selected-channel module panels: a grey
// caption (the label's text) over the white value of slot 0, with the
// pulsing focus frame of the module thumbnails while it holds the focus.
// It carries its own channel and expands "#SEL_CH" itself, so the panel
// around it is never asked; until it has a valid channel its address stays
// unexpanded and unbound. Qt main thread only.
class Widget_ParameterLabel : public Widget_FocusableLabel {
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UIWidgets::ValueMapper m_mapper;
    ZorvanChInfo m_chInfo;
};

}  // namespace ZORVAN
