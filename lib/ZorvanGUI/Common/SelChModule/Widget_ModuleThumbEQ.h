#pragma once

#include "Widget_AbstractModuleThumb.h"
#include "ZorvanPEQResponse.h"

#include "gui_ValueMapper.h"

// The EQ module thumbnail: the channel's PEQ response (high-pass, low-pass
// and four bands) over three grid lines, with the one-knob badge and depth.
// Focusable while the one-knob is on; encoder turns step its depth.
// Qt main thread.
namespace ZORVAN {

class Widget_ModuleThumbEQ : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    static constexpr int kWidth = 97;
    static constexpr int kHeight = 62;
    static constexpr std::int32_t kSampleRate = 48000;
    static constexpr std::uint32_t kPoints = 81;

    explicit Widget_ModuleThumbEQ(QWidget* parent);
    ~Widget_ModuleThumbEQ() override;

    bool expandAddress(QObject* origin, QString& address) override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    bool isFocusable() const override { return boolValue(9); }
    bool isModuleOn() const override { return isFocusable(); }
    HResult paintContents(QPainter& painter) override;

    // Gathers the bound EQ parameters into a zeroed block.
    HResult gatherParameters(PEQRawParameters& raw) const;
    // Recomputes both response sets from memory (what a repaint does).
    HResult computeCurves();
    const PEQResponseSet& bandSet() const { return m_bands; }
    const PEQResponseSet& filterSet() const { return m_filters; }
    // How many times the responses were computed (a repaint of the cache).
    std::uint32_t computeCount() const { return m_computeCount; }

    // The curves of the last repaint in drawing order: which response
    // (0 the total, 1 the high-pass, 2 the low-pass) and whether it was
    // drawn in the "on" colours.
    struct DrawnCurve {
        int source;
        bool on;
        bool operator==(const DrawnCurve& o) const { return source == o.source && on == o.on; }
    };
    const std::vector<DrawnCurve>& drawnCurves() const { return m_drawn; }

    // Colours of a curve by state.
    static QColor curvePen(bool on, bool oneKnob);
    static QColor curveFill(bool on, bool oneKnob);

private:
    void paintCurves(QPainter& painter);
    void drawCurve(QPainter& painter, int source, std::uint32_t count, bool on, bool oneKnob);

    UIWidgets::ValueMapper m_mapper;
    ZorvanPEQCurve m_curve;
    PEQResponseSet m_bands;
    PEQResponseSet m_filters;
    std::uint32_t m_computeCount = 0;
    std::vector<DrawnCurve> m_drawn;
};

}  // namespace ZORVAN
