#pragma once

#include "Widget_SelChModuleAbstract.h"
#include "ZorvanEQBody.h"

#include "gui_PAButton.h"
#include "gui_PanelEvents.h"

class QPropertyAnimation;
class QTimeLine;

namespace UIWidgets {
class PABase;
}

// The parametric-EQ panel of the selected-channel overview: the channel's
// PEQ response with one drag handle per filter (HPF, LPF, four bands), the
// EQ, HPF/LPF and one-knob switches, the Q/F/G knob-assignment buttons that
// show the focused filter's values, and the one-knob depth slider. Edited by
// dragging handles, pinching two fingers for Q, the panel knob and Shift.
// The editing is the EQ body the EQ page is made of too (ZorvanEQBody, on
// the panel's geometry); the panel holds the widgets and the channel.
// Qt main thread.
namespace ZORVAN {

struct ZorvanWidgetDescriptor;

class Widget_SelChModuleEQ : public Widget_SelChModuleAbstract,
                             public IZorvanEQBodyHost,
                             public UIWidgets::IWheelStepSource {
    Q_OBJECT
public:
    static constexpr int kWidth = 443;
    static constexpr int kHeight = 335;
    static constexpr int kFirstHandleTag = ZorvanEQBody::kFirstHandleTag;
    static constexpr int kNoHandleTag = ZorvanEQBody::kNoHandleTag;
    static constexpr int kGraphTimerMs = ZorvanEQBody::kCurveTimerMs;
    static constexpr int kPressTimerMs = ZorvanEQBody::kPressTimerMs;
    static constexpr int kShiftHoldMs = ZorvanEQBody::kShiftHoldMs;
    // The panel's own slots after the shared ones (1-29).
    static constexpr std::uint32_t kSlotBandSelect = 30;
    static constexpr std::uint32_t kSlotRtaOffset = 31;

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

    // A wheel notch on the F/G/Q readouts and the band handles: the body's.
    bool wheelStepFor(QWidget* control, bool fine, UIWidgets::WheelStep& step) override
    {
        return m_body->wheelStepFor(control, fine, step);
    }

    // The EQ body's questions.
    std::int32_t eqChannelKind() const override;
    bool eqMayMoveFocus() const override;
    HResult eqShiftLamp(bool clear, bool lit) override;

    // Writes slot 29; 0x80000000 when unbound or outside 0-4.
    HResult setKnobAssign(std::int32_t value) { return m_body->setKnobAssign(value); }
    // The handle tag a changed slot moves (10: none).
    static int slotToHandleTag(std::uint32_t slot);

    // Read access for the overview, the benchmarks and the tests.
    ZorvanEQBody& body() const { return *m_body; }
    UIWidgets::PABase* graph() const { return m_body->graph(); }
    UIWidgets::PAButton* handle(int filter) const { return m_body->handle(filter); }
    UIWidgets::PAButton* handleNamed(const QString& name) const { return m_body->handleNamed(name); }
    UIWidgets::PAButton* focusedHandle() const { return m_body->focusedHandle(); }
    UIWidgets::PAButton* draggedHandle() const { return m_body->grabbedHandle(); }
    int footMode() const { return m_body->footMode(); }
    int pinchWidth() const { return m_body->pinchDistance(); }
    int shiftState() const { return m_body->shiftState(); }
    int knobPushState() const { return m_body->pushState(); }
    int hpfPixelCount() const { return m_body->hpfExtent(); }
    int lpfPixelCount() const { return m_body->lpfExtent(); }
    bool isGraphDirty() const { return m_body->isCurveDirty(); }
    bool isPressTimerActive() const { return m_body->isPressTimerActive(); }
    bool isShiftTimerActive() const { return m_body->isShiftTimerActive(); }
    const ZorvanPEQGraph& responseGraph() const { return m_body->response(); }
    QPropertyAnimation* shakeAnimation() const { return m_shake; }
    const QTimeLine& blinkTimeLine() const { return m_body->focusPulse(); }
    static const ZorvanWidgetDescriptor* panelTable();

    // The knob-assignment operations of the body.
    HResult toggleKnobAssign() { return m_body->toggleKnobAssign(); }
    void adjustKnobAssign() { m_body->updateKnobAssign(); }
    void updateKnobLabels() { m_body->updateBandLabels(); }
    HResult renderGraphCache() { return m_body->redrawCurve(); }
    // Runs the pending grab at once (what the press timer does).
    void grabAtPress() { m_body->grabHandleAtPress(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void writeRtaTarget();

    ZorvanEQBody* m_body = nullptr;
    QPropertyAnimation* m_shake = nullptr;
};

}  // namespace ZORVAN
