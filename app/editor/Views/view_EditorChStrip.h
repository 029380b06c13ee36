#pragma once

#include "Views/view_EditorAbstractChStrip.h"

#include <QPointer>

namespace UIWidgets {
class PAButton;
}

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
    HResult onRefresh() override;

    // INPUT pressed while the input bank is shown pages the row by eight
    // strips (after the last page back to the first). The view watches the
    // fader-bank view's INPUT key once both are open.
    bool watchInputKey();
    UIWidgets::PAButton* inputKey() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool inputBankShown() const;

    Widget_EditorChStripUnit* m_dcaUnit = nullptr;
    // Held as a plain object: the key may be on its way out when an event
    // for it passes the filter.
    QPointer<QObject> m_inputKey;
    // The input bank was shown when INPUT went down: its release pages.
    bool m_pageOnRelease = false;
};

}  // namespace ZORVAN
