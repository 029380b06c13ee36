#pragma once

#include "Views/view_EditorAbstractChStrip.h"

#include <QRect>

namespace UIWidgets {
class PABase;
class PAButton;
}

namespace ZORVAN {

// The master section right of the strips: the last (up to) five channels of
// the selected bank's master part, a meter scale and CLEAR, which ends every
// cue. With an effect send as sends-on-fader target the fifth place is the
// disabled effect-send strip. Qt main thread only.
class View_EditorMasterStrip : public View_EditorAbstractChStrip {
    Q_OBJECT
public:
    View_EditorMasterStrip(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorMasterStrip() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    // 0, or 0x80000000 without collection or with fewer than 8 strips.
    HResult reloadStrips() override;

    UIWidgets::PAButton* clearButton() const { return m_clear; }
    UIWidgets::PABase* meterScale() const { return m_meterScale; }
    // The y of the scale marks 6, 12, 20, 30 and 60 dB for a scale height.
    static int scaleMarkY(int height, int markIndex);

public Q_SLOTS:
    void releasedCueClearButton(UIWidgets::PAButton* button);
    void paintMeterScaleEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    UIWidgets::PAButton* m_clear = nullptr;
    UIWidgets::PABase* m_meterScale = nullptr;
    QRect m_clearRect;
    QRect m_meterScaleRect;
};

}  // namespace ZORVAN
