#pragma once

#include "Widget_SelChModuleGateComp.h"

namespace ZORVAN {

// The gate panel of the selected-channel overview (module kind 6): the gate
// curve with its threshold handle, the gain-reduction meter, the on switch
// and the labels THRESH, RANGE, ATTACK, HOLD and DECAY. A drag on the graph
// writes the threshold from the handle's x position; the panel knob on the
// focused handle steps it. Qt main thread only.
class Widget_SelChModuleGate : public Widget_SelChModuleGateComp {
    Q_OBJECT
public:
    enum Slot : std::uint32_t { kSlotThreshold = 1, kSlotRange = 2 };

    explicit Widget_SelChModuleGate(QWidget* parent);
    ~Widget_SelChModuleGate() override;

    HResult createCurve(QWidget* parent) override;
    // The threshold (slot 1) := the curve's level under the centre times the
    // slot's scaling; 0x80000000 (nothing written) without curve, parameter
    // or scaling.
    HResult setThresholdFromPoint(UIWidgets::PAButton* handle, const QPoint& centre) override;
    std::int32_t grMeterPoint() const override { return 15; }
    std::int32_t levelMeterPoint() const override { return 14; }
    std::int32_t thirdMeterPoint() const override { return 17; }
    HResult encoderHandleEvent(UIWidgets::PAWidget& handle, UIWidgets::HUIEncoderEvent& event,
                               bool& consumed) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
};

}  // namespace ZORVAN
