/*
 * Declares a panel that is driven from three sides: parameter changes reach modelValueChangedEvent
 * with a number from Slot, operator input arrives through the Qt slots and event overrides, and
 * the hosting page calls the public operations. The widget tree is described by static tables
 * behind panelTable() and faderPagesFor(), while this class keeps pointers to the widgets it works
 * with. Strip position, overview window and fader page are separate state for the same visible
 * stretch of bands, so a change to one has to be carried over to the others. The response curve is
 * cached behind two dirty flags.
 */
#pragma once

#include "ZorvanEQCurve.h"
#include "ZorvanGEQBandKeys.h"
#include "ZorvanGEQCurveData.h"
#include "ZorvanGEQFaderPages.h"

#include "ZorvanChInfo.h"
#include "ZorvanMMSLinkControl.h"
#include "gui_PAWidget.h"
#include "mmsf_FieldCollection.h"

#include <QMap>
#include <QPixmap>
#include <QPolygonF>
#include <QRect>
#include <QTimer>

#include <memory>

class QLinearGradient;

namespace UIWidgets {
class PABase;
class PAButton;
class PALabel;
class PAScrollArea;
class HUIEncoderEvent;
class HUIButtonEvent;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_Meter;
class Widget_Slider;
struct ZorvanWidgetDescriptor;

// The 31-band graphic EQ panel of one Mix (kind 9) or Stereo (kind 13)
// channel: band fader strip, overview graph with the response curve, the
// analyser and a draggable window, GEQ on, L/R link, recall safe, meters,
// available bands and the GEQ-on-fader pages. The hosting view expands
// "#SEL_CH"; the panel expands its own macros. Qt main thread.
class Widget_GEQ : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    class ICallBack {
    public:
        virtual ~ICallBack() = default;
        virtual int rtaOffset() = 0;
    };

    // Parameter slots.
    enum Slot : std::uint32_t {
        // The numbers run from 0 to 11 without a gap. The enum is unscoped with a std::uint32_t
        // base, so a constant converts by itself to the slot argument of modelValueChangedEvent.
        kSlotSelectedCh = 0,
        kSlotRelation = 1,
        kSlotLRLink = 2,
        kSlotSafeOn = 3,
        kSlotSafeTarget = 4,
        kSlotGEQOn = 5,
        kSlotBandGain = 6,
        kSlotFaderOn = 7,
        kSlotTargetGEQ = 8,
        kSlotStartBand = 9,
        kSlotKnobAssign = 10,
        kSlotBandSelect = 11,
    };
    static constexpr int kBands = 31;
    // Pixels from one band to the next in the fader strip. The strip table places its sliders at
    // 16, 79, 142 and so on by literal numbers, so a new pitch here needs the same change in that
    // table and in the scroll record.
    static constexpr int kColumn = 63;
    // Equals the 30 gaps between 31 bands times 18, plus one for the end point: 30 * 18 + 1 = 541.
    // The overview layout also uses 18 pixels per band, so these figures belong together.
    static constexpr int kCurvePoints = 541;

    Widget_GEQ(QWidget* parent, const ZorvanChInfo& channel, ICallBack* callback);
    ~Widget_GEQ() override;

    bool expandAddress(QObject* origin, QString& address) override;
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override;
    bool panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    // Operations of the hosting page.
    HResult setChannel(const ZorvanChInfo& channel);
    HResult updateTargetGEQ();
    HResult updateLinkButtons(bool repaint);
    HResult updateRecallSafe();
    void markCurveDirty();
    HResult updateShiftLed(bool forceOff);
    HResult setGEQOnFader(bool on);
    HResult setTargetGEQ(std::uint32_t code);
    HResult releaseGEQOnFader();
    HResult showFaderPage(std::uint32_t page, std::uint32_t startBand, std::uint32_t endBand, int focusBand);

    // Band strip.
    HResult visibleBands(int* first, int* last, bool floorFirst) const;
    HResult visibleBandRange(double* lo, double* hi) const;
    HResult styleBandSlider(Widget_Slider* fader, bool geqOn);
    HResult restyleBandSliders();
    HResult updateAvailableBands();
    HResult selectBandFromStatus(std::uint32_t band);
    HResult ensureFocusedBandVisible();
    HResult ensureFocusedBandVisibleInPage();
    HResult toggleKnobAssign();
    HResult bandGain(std::uint32_t band, HVariant& out);
    HResult updateMeters();

    // Overview.
    HResult colourOverviewLabels(int first, int last);
    HResult moveOverviewWindow(int left);
    HResult syncScrollToWindow();
    HResult collectBandParameters(std::uint32_t* block);
    HResult paintRTA(QWidget& graph, QPainter& painter);
    HResult followFaderPage();
    HResult writeStartBandToAll();
    static void setCurveGradientStops(QLinearGradient& gradient, double a, double b, const QColor& outer,
                                      const QColor& inner);
    static int rtaBarHeight(int code);

    // Read access for the hosting page and the tests.
    const ZorvanChInfo& channel() const { return m_channel; }
    const QRect& overviewWindow() const { return m_window; }
    bool isDraggingWindow() const { return m_draggingWindow; }
    const ZorvanGEQCurveData& curveData() const { return m_curveData; }
    const QPolygonF& curvePolygon() const { return m_polygon; }
    Widget_Slider* bandSlider(int band) const;
    UIWidgets::PALabel* bandLabel(int band) const;
    UIWidgets::PAScrollArea* faderScroll() const { return m_faderScroll; }
    UIWidgets::PABase* graphOverview() const { return m_graphOverview; }
    std::uint32_t faderPageIndex() const { return m_faderPageIndex; }
    const ZorvanGEQFaderPageTable* faderPageTable() const { return m_faderPageTable; }
    int knobPushState() const { return m_keys.pushState(); }
    int curveComputations() const { return m_curveComputations; }
    double visibleLo() const { return m_visibleLo; }
    double visibleHi() const { return m_visibleHi; }
    static const ZorvanWidgetDescriptor* panelTable();
    static const ZorvanGEQFaderPageTable* faderPagesFor(std::uint32_t model);

Q_SIGNALS:
    void requestViewOpen(const QString& viewName);

public Q_SLOTS:
    // The answer goes back through the handled reference, so these slots need a direct connection:
    // a queued call runs after the sender has gone on, when the event object and the flag may no
    // longer exist.
    void paintRecallSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintGraphOverview(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void mouseGraphOverview(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& handled);
    void faderScrolled();
    // The argument type is written with its namespace because string-based SIGNAL and SLOT
    // connections compare type names as text, so the spelling has to match the signal's.
    void faderFocuced(ZORVAN::Widget_Slider& fader, bool focusIn);
    void paintFaderRange(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void releaseButtonRecallSafe(UIWidgets::PAButton* button);
    void releaseButtonLinkOn(UIWidgets::PAButton* button);
    void releaseButtonLinkL(UIWidgets::PAButton* button);
    void releaseButtonLinkR(UIWidgets::PAButton* button);
    void releaseButtonFaderAssign(UIWidgets::PAButton* button);
    void panelShiftHolded();
    void paintSliderKnobEvent(ZORVAN::Widget_Slider& fader, QPainter& painter, const QRect& knobRect);
    void encoderEventSlider(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& handled);
    void panelButtonEventSlider(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool& handled);

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The null defaults matter in the map below: QMap returns a default-built value for a band
    // that has no entry, so a lookup miss yields two null pointers instead of stray ones.
    struct BandWidgets {
        Widget_Slider* slider = nullptr;
        UIWidgets::PALabel* label = nullptr;
    };
    bool isEditor() const;
    HResult handleBandChange(ModelFramework::IModelData& data);
    HResult paintCurveLayer(QPainter& painter, int height);
    HResult recomputeResponse();
    void paintResponseCurve(QPainter& painter, const QPolygonF& polygon, bool on);
    HResult paintBandPoints(QPainter& painter, int drawCount, int height);
    void setLinkOnState(bool repaint);
    void scrollTo(int offset, bool animated);
    QWidget* faderBase() const;
    Widget_Slider* focusedSlider() const;

    ZorvanChInfo m_channel;
    // Doubles, because a visible edge can lie between two bands: the fader pages in the layout
    // tables use edges such as 7.5 and 24.5, which an int would lose.
    double m_visibleLo = 0.0;
    double m_visibleHi = 0.0;
    ICallBack* m_callback;
    std::unique_ptr<QPixmap> m_curveCache;
    bool m_curveDirty = true;
    // The band responses change only with the gains and GEQ on; a window
    // move only recolours the cached curve.
    bool m_responseDirty = true;
    std::unique_ptr<ZorvanGEQCurve> m_responseCalculator;
    std::uint32_t m_sampleRate = 48000;
    ZorvanGEQCurveData m_curveData;
    QPolygonF m_polygon;
    bool m_curveOn = false;
    int m_drawCount = 0;
    int m_curveComputations = 0;
    UIWidgets::PABase* m_graphOverview = nullptr;
    UIWidgets::PAScrollArea* m_faderScroll = nullptr;
    UIWidgets::PABase* m_faderRangeBar = nullptr;
    UIWidgets::PAButton* m_linkOnButton = nullptr;
    UIWidgets::PAButton* m_linkLButton = nullptr;
    UIWidgets::PAButton* m_linkRButton = nullptr;
    UIWidgets::PAButton* m_faderAssignButton = nullptr;
    UIWidgets::PALabel* m_recallSafeLabel = nullptr;
    QRect m_window{0, 0, 0, 0};
    bool m_draggingWindow = false;
    // Zero can stand for no running timer: Qt's startTimer gives non-zero ids and returns 0 on
    // failure, so 0 can't clash with a live one.
    int m_rtaTimerId = 0;
    QPoint m_pressPoint;
    QPoint m_pressWindowTopLeft;
    MMSFUNC::FieldCollectionForQZ m_fields;
    ZorvanMMSLinkControl m_linkControl;
    QMap<std::uint32_t, BandWidgets> m_bandWidgets;
    Widget_Meter* m_meterMono = nullptr;
    Widget_Meter* m_meterStL = nullptr;
    Widget_Meter* m_meterStR = nullptr;
    // Meant for one of the static tables from faderPagesFor(), which must not be freed. It is null
    // until set, and m_faderPageIndex has to stay below the page count of that table, for example
    // 0 to 2 for the three-page one.
    const ZorvanGEQFaderPageTable* m_faderPageTable = nullptr;
    std::uint32_t m_faderPageIndex = 0;
    ZorvanGEQBandKeys m_keys;
    int m_knobAssign = 0;
    bool m_shown = false;
    bool m_built = false;
};

}  // namespace ZORVAN
