#pragma once

#include "Widget_SelChModuleAbstract.h"
#include "ZorvanGEQOverview.h"

#include "GEQ/Widget_GEQ.h"
#include "GEQ/ZorvanGEQBandKeys.h"
#include "GEQ/ZorvanGEQFaderPages.h"

#include "ZorvanMMSLinkControl.h"
#include "mmsf_FieldCollection.h"

#include <QMap>
#include <QPoint>
#include <QTimer>

namespace UIWidgets {
class PABase;
class PAButton;
class PALabel;
class PAScrollArea;
class HUIEncoderEvent;
class HUIButtonEvent;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_Slider;

// The graphic-EQ panel of the selected-channel overview (244 x 212, shown for
// Mix and Stereo channels): GEQ on, the count of bands that may still leave
// flat, the overview graph with the highlight over the bands in view, and a
// strip of the 31 band faders of which five are visible. Highlight and strip
// move together. It answers the panel knob (gain or band selection) and the
// Shift key (held: nominal gain; short: knob assignment), and carries the
// console's GEQ-on-fader key (not in the editor nor on QZ-RACK).
// Qt main thread only.
class Widget_SelChModuleGEQ : public Widget_SelChModuleAbstract {
    Q_OBJECT
public:
    enum Slot : std::uint32_t {
        kSlotGEQOn = 2,
        kSlotBandGain = 3,
        kSlotFaderOn = 4,
        kSlotTargetGEQ = 5,
        kSlotStartBand = 6,
        kSlotKnobAssign = 8,
        kSlotBandSelect = 9,
    };
    static constexpr int kBands = 31;

    explicit Widget_SelChModuleGEQ(QWidget* parent);
    ~Widget_SelChModuleGEQ() override;

    bool expandAddress(QObject* origin, QString& address) override;
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override;
    bool panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult restoreChildFocus() override;
    HResult openModuleView() override;
    HResult paintBackground(QPainter& painter) override;
    HResult refreshContents() override;
    HResult updateShiftLamp(bool forceOff) override;

    // Operations of the strip and the overview.
    HResult updateAvailableBands();
    HResult styleBandSlider(Widget_Slider* fader, bool geqOn);
    HResult styleBandSliders();
    HResult scrollBandIntoView(bool animated);
    HResult focusSelectedBand(bool animated);
    HResult toggleKnobAssign();
    HResult followFaderPage();
    HResult writeStartBands();
    HResult applyFaderAssignTarget();
    HResult releaseGEQOnFader();
    void invalidateOverview();
    HResult colourOverviewLabels(int first, int last);

    // Read access for the overview, the tests and the benchmark.
    Widget_Slider* bandSlider(int band) const;
    UIWidgets::PALabel* bandLabel(int band) const;
    UIWidgets::PAScrollArea* faderScroll() const { return m_faderScroll; }
    UIWidgets::PABase* graphOverview() const { return m_graphOverview; }
    UIWidgets::PAButton* faderAssignButton() const { return m_faderAssignButton; }
    const ZorvanGEQOverview& overview() const { return m_overview; }
    const ZorvanGEQFaderPageTable* pageTable() const { return m_pageTable; }
    std::uint32_t currentPage() const { return m_currentPage; }
    double visibleFirst() const { return m_visibleFirst; }
    double visibleLast() const { return m_visibleLast; }
    int encoderPushState() const { return m_keys.pushState(); }
    bool isEditor() const;

public Q_SLOTS:
    void mouseEventFaderAssignWrapper(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& consumed);
    void releaseButtonFaderAssign(UIWidgets::PAButton* button);
    void faderScrolled();
    void faderFocuced(ZORVAN::Widget_Slider& fader, bool focused);
    void mouseGraphOverview(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& consumed);
    void paintGraphOverview(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);
    void paintFaderRange(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);
    void encoderEventSlider(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& consumed);
    void panelButtonEventSlider(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool& consumed);
    void panelShiftHolded();
    void paintSliderKnobEvent(ZORVAN::Widget_Slider& fader, QPainter& painter, const QRect& knobRect);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct BandWidgets {
        Widget_Slider* fader = nullptr;
        UIWidgets::PALabel* label = nullptr;
    };
    HResult setupFaderAssign();
    HResult bindBandWidgets();
    HResult handleBandChange(ModelFramework::IModelData& data);
    QWidget* faderBase() const;
    Widget_Slider* focusedFader() const;
    int scrollRange() const;
    void scrollTo(int offset, bool animated);
    void gatherBandState(ZorvanGEQOverview::BandState& state);
    bool slotOn(std::uint32_t slot) const;

    UIWidgets::PAButton* m_faderAssignButton = nullptr;
    UIWidgets::PABase* m_graphOverview = nullptr;
    UIWidgets::PAScrollArea* m_faderScroll = nullptr;
    UIWidgets::PABase* m_faderRangeBar = nullptr;
    ZorvanGEQOverview m_overview;
    double m_visibleFirst = 0.0;
    double m_visibleLast = 0.0;
    MMSFUNC::FieldCollectionForQZ m_fields;
    ZorvanMMSLinkControl m_linkControl;
    QMap<std::uint32_t, BandWidgets> m_bands;
    const ZorvanGEQFaderPageTable* m_pageTable = nullptr;
    std::uint32_t m_currentPage = 0;
    ZorvanGEQBandKeys m_keys;
    std::int32_t m_knobAssign = 0;
    bool m_openingPage = false;
    bool m_built = false;
};

}  // namespace ZORVAN
