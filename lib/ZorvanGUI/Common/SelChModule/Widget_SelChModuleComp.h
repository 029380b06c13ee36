#pragma once

#include "Widget_SelChModuleGateComp.h"

namespace ZORVAN {

// The compressor panel of the selected-channel overview (module kind 7): the
// compressor curve with its threshold handle, the gain-reduction meter, the
// on and one-knob switches and the labels THRESH, RATIO, ATTACK, RELEASE and
// O.GAIN. With one-knob on the handle writes the one-knob depth instead of
// the threshold and the labels are disabled. Switching one-knob on asks
// first ("View_ConfirmCompOneKnob"); a user without the processing right
// (group 4) is warned and the switch stays. Qt main thread only.
class Widget_SelChModuleComp : public Widget_SelChModuleGateComp {
    Q_OBJECT
public:
    enum Slot : std::uint32_t {
        kSlotOn = 1,
        kSlotOneKnobOn = 2,
        kSlotThreshold = 3,
        kSlotGain = 4,
        kSlotDepth = 5,
    };
    // The control group a user needs to switch one-knob.
    static constexpr std::int32_t kPermissionGroup = 4;

    explicit Widget_SelChModuleComp(QWidget* parent);
    ~Widget_SelChModuleComp() override;

    HResult createCurve(QWidget* parent) override;
    HResult setThresholdFromPoint(UIWidgets::PAButton* handle, const QPoint& centre) override;
    std::int32_t grMeterPoint() const override { return 20; }
    std::int32_t levelMeterPoint() const override { return 19; }
    std::int32_t thirdMeterPoint() const override { return 22; }
    HResult encoderHandleEvent(UIWidgets::PAWidget& handle, UIWidgets::HUIEncoderEvent& event,
                               bool& consumed) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult refreshContents() override;

    bool isOneKnob() const { return boolValue(kSlotOneKnobOn); }
    // The slot the handle and the knob write: the depth while one-knob is on.
    std::uint32_t thresholdSlot() const { return isOneKnob() ? kSlotDepth : kSlotThreshold; }
    // The depth written for a raw threshold value; 0x80000000 without the
    // depth, its range or the threshold's expression.
    HResult depthForThreshold(std::int32_t rawThreshold, std::int32_t& depth) const;
    UIWidgets::PAButton* oneKnobButton() const { return m_oneKnobButton; }

public Q_SLOTS:
    void confirmStateChangeEvent(UIWidgets::PAButton* button, bool& allow);

private:
    void applyLabelEnabling();

    UIWidgets::PAButton* m_oneKnobButton = nullptr;
};

}  // namespace ZORVAN
