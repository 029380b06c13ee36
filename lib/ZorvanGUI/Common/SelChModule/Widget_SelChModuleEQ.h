#pragma once

#include "Widget_SelChModuleAbstract.h"
#include "ZorvanPEQGraph.h"

#include "gui_PAButton.h"
#include "gui_PanelEvents.h"
#include "gui_ValueMapper.h"

#include <QBasicTimer>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QTimeLine>
#include <QTimer>

#include <memory>

class QPropertyAnimation;

namespace UIWidgets {
class PABase;
}

// The parametric-EQ panel of the selected-channel overview: the channel's
// PEQ response with one drag handle per filter (HPF, LPF, four bands), the
// EQ, HPF/LPF and one-knob switches, the Q/F/G knob-assignment buttons that
// show the focused filter's values, and the one-knob depth slider. Edited by
// dragging handles, pinching two fingers for Q, the panel knob and Shift.
// Shares its handle picking and state readers with the EQ page
// (ZorvanEQPageOps). Qt main thread.
namespace ZORVAN {

struct ZorvanWidgetDescriptor;

class Widget_SelChModuleEQ : public Widget_SelChModuleAbstract {
    Q_OBJECT
public:
    static constexpr int kWidth = 443;
    static constexpr int kHeight = 335;
    static constexpr int kFirstHandleTag = 3;
    static constexpr int kNoHandleTag = 10;
    static constexpr int kGraphTimerMs = 150;
    static constexpr int kPressTimerMs = 200;
    static constexpr int kShiftHoldMs = 500;
    static constexpr int kRtaTimerMs = 50;

    explicit Widget_SelChModuleEQ(QWidget* parent);
    ~Widget_SelChModuleEQ() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override;
    bool panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event) override;
    HResult restoreChildFocus() override;
    HResult paintBackground(QPainter& painter) override;
    HResult refreshContents() override;
    HResult updateShiftLamp(bool forceOff) override;

    // Writes slot 29; 0x80000000 when unbound.
    HResult setKnobAssign(std::int32_t value);
    // The handle tag a changed slot moves (10: none).
    static int slotToHandleTag(std::uint32_t slot);

    // Read access for the overview and the tests.
    UIWidgets::PABase* graph() const { return m_graph; }
    UIWidgets::PAButton* handle(int filter) const;
    UIWidgets::PAButton* handleNamed(const QString& name) const;
    UIWidgets::PAButton* focusedHandle() const { return m_focusedHandle; }
    UIWidgets::PAButton* draggedHandle() const { return m_draggedHandle; }
    int footMode() const { return m_footMode; }
    int pinchWidth() const { return m_pinchWidth; }
    int shiftState() const { return m_shiftState; }
    int knobPushState() const { return m_knobPushState; }
    int hpfPixelCount() const { return m_hpfPixelCount; }
    int lpfPixelCount() const { return m_lpfPixelCount; }
    bool isGraphDirty() const { return m_graphDirty; }
    bool isPressTimerActive() const { return m_pressTimer.isActive(); }
    bool isShiftTimerActive() const { return m_shiftTimer->isActive(); }
    const ZorvanPEQGraph& responseGraph() const { return m_response; }
    QPropertyAnimation* shakeAnimation() const { return m_shake; }
    const QTimeLine& blinkTimeLine() const { return m_blink; }
    static const ZorvanWidgetDescriptor* panelTable();

    // The knob-assignment operations (also used by the EQ page).
    HResult toggleKnobAssign();
    void adjustKnobAssign();
    void updateKnobLabels();
    HResult renderGraphCache();
    // Runs the pending grab at once (what the press timer does).
    void grabAtPress();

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
    void panelShiftHolded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct FilterSlots {
        const char* name;
        std::uint32_t type;  // 0: none
        std::uint32_t frequency;
        std::uint32_t gain;
        std::uint32_t q;
        const char* image;
    };
    static const FilterSlots kFilterSlots[ZorvanPEQGraph::kFilters];

    void setupGraph();
    void createHandles();
    std::int32_t kind() const;
    int filterOf(const UIWidgets::PAWidget* handle) const;
    bool hasGain(int filter) const;
    QString typeName(int filter) const;
    bool isVisibleChild(const char* name) const;
    void setChildVisible(const char* name, bool on);
    void applyKindVisibility();
    void applyOneKnobLayout();
    void applyHandleEnabling();
    void placeHandle(UIWidgets::PAButton* handle);
    void placeAllHandles();
    void applyPointToValues(UIWidgets::PAButton* handle, const QPoint& centre);
    int positionsOf(int filter) const;
    void setFocusedHandle(UIWidgets::PAButton* handle);
    HResult focusHandleWidget(UIWidgets::PAButton* handle);
    HResult focusChoice(QWidget* proposed);
    UIWidgets::PAButton* bandSelectHandle() const;
    void advanceFootMode();
    void updateFrequencyExtents();
    void writeRtaTarget();
    bool isOneKnob() const { return boolValue(8); }

    ZorvanPEQGraph m_response;
    UIWidgets::ValueMapper m_mapper;
    UIWidgets::PABase* m_graph = nullptr;
    QPixmap m_graphCache;
    bool m_graphDirty = true;
    QList<UIWidgets::PAButton*> m_handles;
    QPointer<UIWidgets::PAButton> m_focusedHandle;
    QPointer<UIWidgets::PAButton> m_previousFocusedHandle;
    QPointer<UIWidgets::PAButton> m_draggedHandle;
    QPointer<UIWidgets::PAButton> m_shiftTarget;
    bool m_dragMoved = false;
    QPoint m_pressPos;
    QPoint m_handleStartPos;
    int m_pinchWidth = -1;
    QPropertyAnimation* m_shake = nullptr;
    int m_footMode = 1;
    int m_hpfPixelCount = 0;
    int m_lpfPixelCount = 0;
    int m_knobPushState = 0;
    int m_shiftState = 0;
    QTimeLine m_blink;
    QBasicTimer m_rtaTimer;
    QBasicTimer m_graphTimer;
    QBasicTimer m_pressTimer;
    QTimer* m_shiftTimer = nullptr;
};

}  // namespace ZORVAN
