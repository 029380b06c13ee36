#pragma once

#include "Widget_AbstractCurve.h"

#include <array>

namespace ZORVAN {

// The compressor module's transfer curve in its four processor types. The
// owner binds the parameter slots below (any may stay unbound: its value
// keeps) and feeds the level dot; the curve recomputes on every bound
// change. Object name "widget_GateCurve". Qt main thread only.
class Widget_CompCurve : public Widget_AbstractCurve {
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType)
public:
    enum Type : int { kCompressor = 0, kExpander = 1, kDeEsser = 2, kLeveler = 3 };
    // Parameter slots. Threshold and gain are read in hundredths of a dB,
    // the ratio in tenths (255 or more: infinite), the knee as its text
    // ("HARD", "SOFT-2", "SOFT-5"; anything else counts as knee 2).
    enum Slot : std::uint32_t {
        kSlotSelectedChannel = 0,
        kSlotThreshold = 1,
        kSlotRatio = 2,
        kSlotKnee = 3,
        kSlotGain = 4,
        kSlotOneKnobOn = 5,
        kSlotOn = 6,
    };

    Widget_CompCurve(QWidget* parent, int style, int type, double x0, double y0, double w, double h);
    ~Widget_CompCurve() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult reloadParameters() override;
    QPointF thresholdPoint() const override;
    HResult recomputeCurve() override;
    HResult updateStyle() override;
    QPointF pointAt(std::int8_t level) const override;

    int type() const { return m_type; }
    // Stores the type and reloads the parameters.
    void setType(int type);

    // The output level (dB) of the curve's type for an input level (dB).
    double outputAt(double inputDb) const;
    // The same with the compressor formula whatever the type (the level dot).
    double compressorOutputAt(double inputDb) const;
    // The knee number of a knee text.
    static int kneeOfText(const char* text);

    int threshold() const { return m_threshold; }
    int ratio() const { return m_ratio; }
    int knee() const { return m_knee; }
    int gain() const { return m_gain; }
    bool isOneKnob() const { return m_oneKnob; }
    bool isOn() const { return m_on; }
    // The look index: one-knob flag + 2 x on flag.
    int lookIndex() const { return (m_oneKnob ? 1 : 0) + (m_on ? 2 : 0); }

private:
    void storeSlot(std::uint32_t slot, ModelFramework::IModelData& data);
    // The values a type does not read: the de-esser has an infinite ratio,
    // a hard knee and no gain, the leveler 1.5:1 with knee 5, whatever its
    // slots deliver.
    void applyFixedValues();
    // Slope and knee half-width shared by every type.
    double slope() const;
    double kneeWidth() const;

    int m_type;
    int m_threshold = -800;
    int m_ratio = 25;
    int m_knee = 2;
    int m_gain = 0;
    bool m_oneKnob = false;
    bool m_on = false;
    std::array<QPen, 4> m_pens;
};

}  // namespace ZORVAN
