#pragma once

#include "ZorvanPEQGraph.h"

#include "gui_PAButton.h"
#include "gui_PanelEvents.h"
#include "gui_ValueMapper.h"
#include "gui_WheelStep.h"
#include "hlib_result.h"
#include "hlib_variant.h"

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimeLine>
#include <QVector>

#include <atomic>
#include <cstdint>

class QFocusEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QPropertyAnimation;
class QTimer;
class QTouchEvent;

namespace UIWidgets {
class PABase;
}  // namespace UIWidgets

namespace ZORVAN {

// What the EQ body asks of the widget that carries it (the EQ panel of the
// selected-channel overview or the EQ page).
class IZorvanEQBodyHost {
public:
    virtual ~IZorvanEQBodyHost() = default;
    // The kind (0-14) of the channel shown; another value shows no band.
    virtual std::int32_t eqChannelKind() const = 0;
    // Whether the host stands in front, so that the body may move the
    // keyboard focus among its widgets.
    virtual bool eqMayMoveFocus() const = 0;
    // The panel lamp "Shift": lit is what the focused band asks for; clear
    // asks for it off. The host decides whether it writes the lamp now.
    virtual HResult eqShiftLamp(bool clear, bool lit) = 0;
};

// Where the body draws and which slots it reads beyond the shared ones.
struct ZorvanEQLayout {
    const ZorvanPEQGraph::Geometry* graph;
    // Folder of the handle, focus and background pictures (":/EQ/" on the
    // page, ":/SelChView/EQ/" on the panel).
    const char* folder;
    // Top-left of the graph background and left edge of the piano foot.
    QPoint backgroundAt;
    int pianoX;
    // Whether the foot can show the analyser (never in the editor).
    bool rtaFoot;
    // The band remembered per kind ("/ConsoleStatus/GUI:0/PEQ:0/
    // EQBandSelect:#CATEGORY") and the RTA display offset.
    std::uint32_t bandSelectSlot;
    std::uint32_t rtaOffsetSlot;
};

// The EQ editing both the EQ panel of the selected-channel overview and the
// EQ page ("View_SelChEQ") are made of: the response graph with its curve
// image redrawn at most every 150 ms, the six band handles ("HP", "LP",
// "L", "LM", "HM", "H") placed from their parameters and dragged, tapped and
// pinched, the knob assignment (frequency, gain, Q, one-knob depth) with the
// F/G/Q labels, the panel knob and its push, the Shift key (held 500 ms it
// resets the focused band's gain), the one-knob faces and the foot (analyser
// bars or piano keyboard).
//
// The host binds the shared slots 1-29 (1 EQ on, 2-4 HPF on, frequency,
// slope, 5-7 the LPF's, 8-10 one-knob on, mode and depth, 11-15 band L's
// type, frequency, gain, Q and HPF switch, 16-19 and 20-23 bands LM and HM,
// 24-28 band H with its LPF switch, 29 the knob assignment) and the layout's
// two, builds the named children the body finds ("Graph", "HPFOn", "LPFOn",
// "OneKnobOn", "OneKnobBase", "ManualBase", "OneKnobSlider", "LabelQ",
// "LabelF", "LabelG", "BandL_HPFOn", "BandH_LPFOn" and, on the page,
// "PopupManual" and "PopupOneKnob"; a missing one is left alone), calls
// attach once and forwards its parameter changes to valueChanged.
// Qt main thread only; the object is a child of the host.
class ZorvanEQBody : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstHandleTag = 3;
    static constexpr int kNoHandleTag = 10;
    static constexpr int kCurveTimerMs = 150;
    static constexpr int kPressTimerMs = 200;
    static constexpr int kShiftHoldMs = 500;
    static constexpr int kRtaTimerMs = 50;
    static constexpr int kDragThreshold = 10;
    static constexpr int kPinchStep = 5;
    static constexpr int kRtaBank = 61;
    // Foot modes.
    static constexpr int kFootNone = 0;
    static constexpr int kFootRta = 1;
    static constexpr int kFootPiano = 2;
    // The write flag byte of the page's own switches (HPFOn, LPFOn,
    // OneKnobOn).
    static constexpr unsigned char kOwnSwitchTag = '%';

    // Analyser bar heights by level 0-126.
    static const std::uint8_t kRtaBarHeights[127];

    ZorvanEQBody(UIWidgets::PAWidget* host, IZorvanEQBodyHost* ops, const ZorvanEQLayout& layout);
    ~ZorvanEQBody() override;

    // Finds the named children, makes the six handles on "Graph" and wires
    // graph, handles, labels and switches; 0x80000000 without "Graph" (the
    // body then draws and edits nothing).
    HResult attach();

    // The whole editing state for the channel now bound: kind visibility,
    // filter extents, one-knob faces, handle placement, curve redrawn, the
    // analyser target written, labels. The host moves the focus itself.
    HResult refresh();
    // A change of one of the host's slots (the write flag byte in tag):
    // true when the slot belongs to the body. Slot 0 is the host's.
    bool valueChanged(std::uint32_t slot, const HVariant& value, unsigned char tag);

    // Periodic timers: the curve's 150 ms tick, and the analyser's 50 ms
    // while the foot shows it. stop also ends a pending press.
    void startTimers();
    void stopTimers();
    bool isCurveTimerActive() const { return m_curveTimer.isActive(); }
    bool isRtaTimerActive() const { return m_rtaTimer.isActive(); }

    // Knob assignment (slot 29).
    // Writes 0-4 (unchanged values are not rewritten); 0x80000000 for
    // another value or when unbound.
    HResult setKnobAssign(std::int32_t value);
    // Frequency <-> gain for the focused band (gain only when "LabelG"
    // shows); 0x80000000 without a focused band.
    HResult toggleKnobAssign();
    // Corrects the assignment to what the focused band shows.
    void updateKnobAssign();
    // The F/G/Q labels and the band's own filter switch of the focused band.
    void updateBandLabels();
    // The band-type pull-down's picture and the focused band L or H
    // re-placed (a band in filter mode sits on the 0 dB line).
    void updateManualPopup();
    // One-knob faces: "OneKnobBase" or "ManualBase", and the assignment.
    void updateOneKnobBases();
    // The mode pull-down's text and which handles and the HPF switch a
    // one-knob mode leaves usable.
    void updateOneKnobState();

    // Focus among the handles.
    void setFocusedHandle(UIWidgets::PAButton* handle);
    HResult takeHandleFocus(UIWidgets::PAButton* handle);
    HResult focusSelectedBand();
    // The page's focus rule (see the EQ page); 0x80000000 while the host
    // is not in front.
    HResult moveFocusTo(QWidget* widget);

    // Shift key (panel control type 7).
    void shiftPressed();
    void shiftReleased();
    // Forgets a pushed knob and a held Shift (the host closes).
    void releasePanelKeys();
    // Whether the lamp "Shift" should be lit for the focused band.
    bool shiftLampLit() const;
    HResult updateShiftLamp(bool clear);

    // Handles.
    void placeHandle(UIWidgets::PAButton* handle);
    void placeAllHandles();
    void applyHandlePosition(UIWidgets::PAButton* handle, const QPoint& centre);
    UIWidgets::PAButton* pickHandleAt(const QPoint& point, bool enabledOnly) const;
    // What the 200 ms press timer does: grab, shake, or switch the foot.
    void grabHandleAtPress();
    void toggleGraphFoot();
    // The position count of filter f: the HPF or LPF extent, else the
    // plot's width.
    int positionCount(int filter) const;

    // Curve.
    HResult redrawCurve();
    HResult drawCurves(QPainter& painter);
    void markCurveDirty() { m_curveDirty = true; }
    // Draws the analyser bars of count levels (at most the bars a graph of
    // that size holds) with the display offset added to each level (modulo
    // 256, 127 and above counting as 126); 0x80000000 without levels or
    // foot picture.
    static HResult drawRtaBars(QPainter& painter, const QPixmap& foot, const QSize& graph,
                               const std::atomic<std::uint8_t>* levels, std::uint32_t count, int offset);
    // How many 16-pixel bars, every 20 pixels from x 13, a graph holds.
    static std::uint32_t rtaBarsThatFit(int graphWidth);

    // State for the hosts and the tests.
    UIWidgets::PABase* graph() const { return m_graph; }
    const QList<UIWidgets::PAButton*>& handles() const { return m_handles; }
    UIWidgets::PAButton* handle(int filter) const;
    UIWidgets::PAButton* handleNamed(const QString& name) const;
    int filterOf(const QObject* handle) const;
    UIWidgets::PAButton* focusedHandle() const { return m_focusedHandle; }
    UIWidgets::PAButton* previousFocusedHandle() const { return m_previousFocusedHandle; }
    UIWidgets::PAButton* grabbedHandle() const { return m_grabbedHandle; }
    bool isDragging() const { return m_dragStarted; }
    int footMode() const { return m_footMode; }
    int pinchDistance() const { return m_pinchDistance; }
    int shiftState() const { return m_shiftState; }
    int pushState() const { return m_pushState; }
    int hpfExtent() const { return m_hpfExtent; }
    int lpfExtent() const { return m_lpfExtent; }
    bool isCurveDirty() const { return m_curveDirty; }
    bool isPressTimerActive() const { return m_pressTimer.isActive(); }
    bool isShiftTimerActive() const;
    const ZorvanPEQGraph& response() const { return m_response; }
    const QPixmap& curveImage() const { return m_curveImage; }
    const QTimeLine& focusPulse() const { return m_pulse; }
    // The host's shake of its one-knob switch (played when a handle that
    // one-knob keeps is touched); the host owns it.
    void setShakeAnimation(QPropertyAnimation* shake);
    QPropertyAnimation* shakeAnimation() const;
    const ZorvanEQLayout& layout() const { return m_layout; }
    bool isChildShown(const char* name) const;
    QString typeNameOf(int filter) const;
    bool hasGain(int filter) const;
    bool isOneKnobOn() const;

    // Band letters: the font, the letter of filter 0-5 ("HPF", "LPF", "L",
    // "LM", "HM", "H"), where a handle's letter stands in the graph (null
    // for a handle not shown), the layer above the handles that draws them,
    // and its painting. A letter stands on its handle's disc; where the
    // letter of a handle higher in the stack already stands there (handles
    // at one place), it stands above the disc, else below it, inside the
    // graph. The places of all shown handles, the top of the stack first.
    static constexpr std::int32_t kHandleLetterFont = 13;
    static QString handleLetter(int filter);
    QRect handleLetterRect(const UIWidgets::PAButton* handle) const;
    QVector<QPair<const UIWidgets::PAButton*, QRect>> handleLetterPlaces() const;
    QWidget* handleLetters() const { return m_letters; }
    void paintHandleLetters(QPainter& painter);
    // The knob assignment (1 F, 2 G, 3 Q) of the readout "LabelF", "LabelG"
    // or "LabelQ"; 0 for any other widget.
    int readoutAssign(const QWidget* widget) const;
    // What one wheel notch on a readout or a band handle steps, as their
    // encoder turns do (encoderLabel, encoderHandle): false for any other
    // control, and for a handle while the panel knob is pushed (its turn
    // then decides itself). A question: nothing changes; a readout's step
    // takes the knob assignment when it is carried out (step.prepare), as
    // the readout's turn does.
    bool wheelStepFor(QWidget* control, bool fine, UIWidgets::WheelStep& step);
    // The slot of filter's band that a knob assignment (1 F, 2 G, 3 Q)
    // steps: 0 for another assignment, and for the gain of a filter without
    // one.
    std::uint32_t knobSlot(int filter, int assign) const;

Q_SIGNALS:
    // After each redraw of the curve image.
    void curveRedrawn();

public Q_SLOTS:
    void paintGraph(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);
    void mouseGraph(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& consumed);
    void touchGraph(UIWidgets::PAWidget& widget, QTouchEvent& event, bool& consumed);
    void paintHandle(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);
    void focusHandle(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& consumed);
    void encoderHandle(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& consumed);
    void panelHandle(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool& consumed);
    void updateFocusHandle();
    void paintQFG(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);
    // The F/G/Q readouts under the wheel or the encoder step the focused
    // band's frequency, gain or Q.
    void encoderLabel(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& consumed);
    void focusLabel(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& consumed);
    void panelShiftHolded();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct FilterSlots {
        std::uint32_t type;  // 0: none
        std::uint32_t frequency;
        std::uint32_t gain;
        std::uint32_t q;
        const char* image;  // below the layout's folder
    };
    static const FilterSlots kFilterSlots[ZorvanPEQGraph::kFilters];

    std::int32_t kind() const;
    QWidget* child(const char* name) const;
    void setChildShown(const char* name, bool shown);
    void setShown(QWidget* widget, bool shown);
    static void parkFocus(QWidget* widget);
    void applyKindVisibility();
    void updateFrequencyExtents();
    void buildParameterBlock(PEQRawParameters& raw) const;
    void paintFoot(QPainter& painter, const QWidget& graph);
    QString picture(const char* name) const;
    void clearFocusedHandle();
    // The widget holding the focus in the host's window.
    QWidget* focusNow() const;
    void raiseHandleLetters();
    // A change written by the named switch of the host ("HPFOn", "LPFOn",
    // "OneKnobOn"): the flag byte '%' and that switch pressed last.
    bool isOwnSwitchChange(const char* name, unsigned char tag) const;

    UIWidgets::PAWidget* m_host;
    IZorvanEQBodyHost* m_ops;
    ZorvanEQLayout m_layout;
    ZorvanPEQGraph m_response;
    UIWidgets::ValueMapper m_mapper;
    UIWidgets::PABase* m_graph = nullptr;
    QPixmap m_curveImage;
    bool m_curveDirty = true;
    QList<UIWidgets::PAButton*> m_handles;
    QPointer<UIWidgets::PAButton> m_focusedHandle;
    QPointer<UIWidgets::PAButton> m_previousFocusedHandle;
    QPointer<UIWidgets::PAButton> m_grabbedHandle;
    QPointer<UIWidgets::PAButton> m_shiftHandle;
    QPointer<UIWidgets::PAButton> m_lastOwnSwitch;
    bool m_dragStarted = false;
    QPoint m_pressPoint;
    QPoint m_grabPosition;
    int m_pinchDistance = -1;
    int m_pushState = 0;
    int m_shiftState = 0;
    int m_footMode = kFootRta;
    int m_hpfExtent = 0;
    int m_lpfExtent = 0;
    QTimeLine m_pulse;
    QPointer<QPropertyAnimation> m_shake;
    QBasicTimer m_curveTimer;
    QBasicTimer m_rtaTimer;
    QBasicTimer m_pressTimer;
    QTimer* m_shiftTimer = nullptr;
    QWidget* m_letters = nullptr;
};

}  // namespace ZORVAN
