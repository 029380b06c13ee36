#pragma once

#include "Views/view_EditorAbstractChStrip.h"

namespace ZORVAN {

// The strips of the selected fader bank under the console screen, without
// the bank's last eight (the master section). For the group bank the DCA
// member strips scroll on the left and the eight DCA masters stand fixed on
// the right in a second unit. Qt main thread only.
class View_EditorChStrip : public View_EditorAbstractChStrip {
    Q_OBJECT
public:
    static constexpr int kDcaUnitWidth = 416;

    View_EditorChStrip(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorChStrip() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    // 0, or 0x80000000 without collection or for a group bank of fewer
    // than 16 strips (nothing changes then).
    HResult reloadStrips() override;
    Widget_EditorChStripUnit* dcaUnit() const { return m_dcaUnit; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Widget_EditorChStripUnit* m_dcaUnit = nullptr;
};

}  // namespace ZORVAN
