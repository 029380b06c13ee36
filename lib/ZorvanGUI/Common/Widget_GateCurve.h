#pragma once

#include "Widget_AbstractCurve.h"

#include <array>

namespace ZORVAN {

// The gate module's transfer curve, gate or ducker, computed on a 1 dB grid
// with the jump at the threshold drawn as a near-vertical step. The owner
// binds the slots below; threshold and range are divided by their
// parameter's scaling factor (a parameter with scaling 0 leaves the last
// value). Object name "widget_GateCurve". Qt main thread only.
class Widget_GateCurve : public Widget_AbstractCurve {
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType)
public:
    enum Type : int { kGate = 0, kDucker = 1 };
    enum Slot : std::uint32_t {
        kSlotSelectedChannel = 0,
        kSlotThreshold = 1,
        kSlotRange = 2,
        kSlotOn = 3,
    };
    // The range that stands for an infinite attenuation.
    static constexpr int kInfiniteRange = -70;
    // Output table entries: inputs -72 to +30 dB.
    static constexpr int kTableSize = 103;

    Widget_GateCurve(QWidget* parent, int style, int type, double x0, double y0, double w, double h);
    ~Widget_GateCurve() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult reloadParameters() override;
    QPointF thresholdPoint() const override;
    // 0x80000000 for a type other than gate and ducker: the curve stays.
    HResult recomputeCurve() override;
    HResult updateStyle() override;
    QPointF pointAt(std::int8_t level) const override;

    int type() const { return m_type; }
    // Stores the type and reloads the parameters.
    void setType(int type);

    int threshold() const { return m_threshold; }
    int range() const { return m_range; }
    bool isOn() const { return m_on; }
    // Output index (output dB + 72) per input index (input dB + 72), as of
    // the last successful recomputeCurve.
    const std::array<int, kTableSize>& outputTable() const { return m_table; }

private:
    void storeSlot(std::uint32_t slot, ModelFramework::IModelData& data);

    int m_type;
    int m_threshold = -260;
    int m_range = -56;
    bool m_on = false;
    std::array<int, kTableSize> m_table{};
    std::array<QPen, 2> m_pens;
};

}  // namespace ZORVAN
