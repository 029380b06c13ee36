#pragma once

#include "Widget_SelChModuleAbstract.h"

#include "Widget_Meter.h"
#include "ZorvanWidgetDescriptor.h"

#include "gui_ValueMapper.h"

#include <QPoint>
#include <QRegion>

#include <memory>

class QTimeLine;

namespace ZORVAN {

class Widget_AbstractCurve;

// What the gate and compressor panels share: the transfer curve on the graph
// base with its draggable threshold handle (a press anywhere on the graph
// grabs the handle; a move of more than 4 pixels drags it), the gain-
// reduction meter with its scale, the five value labels stacked at
// (190, 8), the input-level mark on the curve from up to two meter
// accessors, and the panel knob on the focused handle. The subclasses make
// the curve, bind the parameters and map a handle position to their
// threshold. Qt main thread only.
class Widget_SelChModuleGateComp : public Widget_SelChModuleAbstract {
    Q_OBJECT
public:
    static constexpr int kPressMs = 200;
    static constexpr int kDragDistance = 4;
    static constexpr int kHandleWidth = 72;
    static constexpr int kHandleHeight = 45;
    // The curve sits 6 pixels down in the graph base.
    static constexpr int kCurveTop = 6;
    // No meter for the channel kind.
    static constexpr std::int32_t kNoMeterType = -1;

    // One value label: caption and address.
    struct LabelSpec {
        const char* text;
        const char* address;
    };

    explicit Widget_SelChModuleGateComp(QWidget* parent);
    ~Widget_SelChModuleGateComp() override;

    // Makes the curve; the shared class makes none and answers 0.
    virtual HResult createCurve(QWidget* parent);
    virtual HResult createThresholdHandle(QWidget* parent);
    // Makes the curve re-read its parameters; 0x80000000 without a curve.
    virtual HResult updateCurve();
    // Writes the threshold for a handle centre (graph-base coordinates); the
    // shared class answers 0.
    virtual HResult setThresholdFromPoint(UIWidgets::PAButton* handle, const QPoint& centre);
    // Puts the handle's centre on the curve's threshold point; 0x80000000
    // without a curve or handle.
    virtual HResult placeThresholdHandle(UIWidgets::PAButton* handle);
    virtual std::int32_t grMeterPoint() const = 0;
    virtual std::int32_t levelMeterPoint() const = 0;
    virtual std::int32_t thirdMeterPoint() const = 0;
    // The panel knob turned on the handle: 0 (a turn while released, or the
    // first turn while pushed), 1 for further turns while pushed. Only the
    // knob (control type 8) counts; other controls answer 0x80000000.
    virtual HResult encoderHandleEvent(UIWidgets::PAWidget& handle, UIWidgets::HUIEncoderEvent& event,
                                       bool& consumed);

    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult updateMeters() override;
    HResult restoreChildFocus() override;
    HResult paintBackground(QPainter& painter) override;
    HResult refreshContents() override;
    HResult paintForeground(QPainter& painter) override;

    // Meter type of the gain-reduction meter and of the level sources for a
    // channel kind; kNoMeterType when the kind has none.
    static std::int32_t grMeterTypeForKind(std::int32_t kind);
    static std::int32_t levelMeterTypeForKind(std::int32_t kind);
    // The meter pool element of a channel: its memory index (the second
    // input block reads after the first).
    static std::int32_t meterElementOf(const ZorvanChInfo& channel);

    Widget_AbstractCurve* curve() const { return m_curve; }
    UIWidgets::PAWidget* graphBase() const { return m_graphBase; }
    UIWidgets::PAButton* thresholdHandle() const { return m_thresholdHandle; }
    const QList<Widget_ParameterLabel*>& labels() const { return m_labels; }
    Widget_Meter* meter() const { return m_meter; }
    const QRect& meterRect() const { return m_meterRect; }
    Widget_Meter::ZorvanMeterAccessor* levelSource() const { return m_levelSource.get(); }
    Widget_Meter::ZorvanMeterAccessor* levelSource2() const { return m_levelSource2.get(); }
    int knobPushState() const { return m_knobPushState; }
    UIWidgets::PAButton* blinkHandle() const { return m_blinkHandle; }
    bool isBlinking() const;
    bool isPressTimerRunning() const { return m_pressTimer != 0; }
    // The input-level mark the next meter tick gives the curve.
    std::int8_t levelMark() const;

public Q_SLOTS:
    void mouseGraph(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& consumed);
    void paintHandle(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);
    void focusHandle(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& consumed);
    void panelHandle(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool& consumed);
    void encoderHandle(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& consumed);
    void updateFocusHandle();

protected:
    // The subclass constructors' common steps after objectName, module kind
    // and view name are set: the widget table, the open button, the graph,
    // the meter and the value labels.
    void buildPanel(const ZorvanWidgetDescriptor* table, const LabelSpec* labels, int count);
    void timerEvent(QTimerEvent* event) override;
    // The grab of the threshold handle at a press; 0x80000000 without one.
    HResult grabHandle();
    void setBlinkHandle(UIWidgets::PAButton* handle);
    void stopPressTimer();

    Widget_AbstractCurve* m_curve = nullptr;
    UIWidgets::ValueMapper m_valueMapper;
    UIWidgets::PAWidget* m_graphBase = nullptr;
    UIWidgets::PAButton* m_thresholdHandle = nullptr;
    QList<Widget_ParameterLabel*> m_labels;
    int m_knobPushState = 0;
    QTimeLine* m_blinkTimeLine = nullptr;
    UIWidgets::PAButton* m_blinkHandle = nullptr;
    int m_pressTimer = 0;
    bool m_dragMoved = false;
    QPoint m_pressPos;
    QPoint m_handleStartPos;
    Widget_Meter* m_meter = nullptr;
    QRegion m_meterRegion;
    QRect m_meterRect;
    std::unique_ptr<Widget_Meter::ZorvanMeterAccessor> m_levelSource;
    std::unique_ptr<Widget_Meter::ZorvanMeterAccessor> m_levelSource2;
};

}  // namespace ZORVAN
