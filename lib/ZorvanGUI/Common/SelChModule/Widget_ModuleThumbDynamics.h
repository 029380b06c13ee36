#pragma once

#include "Widget_AbstractModuleThumb.h"

#include "gui_ValueMapper.h"

#include <QRect>
#include <QRegion>

namespace Expression {
class IExpression;
}
namespace UIWidgets {
class PABase;
class PALabel;
}

// The compressor, delay and ducker thumbnails of the channel bars, the
// channel view and the selected-channel overview. Qt main thread only.
namespace ZORVAN {

class Widget_Meter;

// The meter element of a channel in the meter pool: the memory index, so
// that the second input block counts on after the first block's channels
// (the numbering the strips and every thumbnail meter read).
std::int32_t moduleThumbMeterElement(const ZorvanChInfo& channel);
// The channel has a memory collection (the none channel and kinds without
// parameters have none): only then are its addresses bound.
bool moduleThumbHasChannel(const ZorvanChInfo& channel);

// Threshold (or one-knob depth) with the key-in and gain-reduction meters;
// the encoder changes the threshold or the depth while it has the focus.
class Widget_ModuleThumbComp : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    // Slots of the thumbnail's own parameters.
    enum Slot : std::uint32_t { kSlotOn = 2, kSlotType = 3, kSlotOneKnob = 4, kSlotDepth = 5, kSlotThreshold = 6 };
    static constexpr int kMarkerPositions = 69;

    // variant: 0, 1 or 2, the meter faces by the thumbnail's place in a bar.
    Widget_ModuleThumbComp(QWidget* parent, int style, int variant);
    ~Widget_ModuleThumbComp() override;

    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult updateContents() override;
    bool isFocusable() const override { return true; }
    bool isModuleOn() const override { return boolValue(kSlotOn); }
    bool paintCustom(const QRegion& dirty) override;
    HResult updateMeters() override;
    HResult paintMeters(QPainter& painter) override;
    HResult paintContents(QPainter& painter) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;

    // The dynamics type is a compressor (its text ends in "COMP").
    bool isCompType() const;
    int imageVariant() const { return m_variant; }
    const QRegion& meterRegion() const { return m_meterRegion; }
    Widget_Meter* keyInMeter() const { return m_keyIn; }
    Widget_Meter* grMeter() const { return m_gr; }
    bool metersShown() const { return m_metersShown; }
    QColor markerColour() const { return m_markerColour; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString channelText() const;
    void placeMeters();

    UIWidgets::ValueMapper m_mapper;
    int m_variant;
    Widget_Meter* m_keyIn = nullptr;
    Widget_Meter* m_gr = nullptr;
    UIWidgets::PABase* m_oneKnob = nullptr;
    UIWidgets::PALabel* m_threshold = nullptr;
    UIWidgets::PABase* m_marker = nullptr;
    QRect m_keyInRect;
    QRect m_grRect;
    QRegion m_meterRegion;
    bool m_metersShown = false;
    QColor m_markerColour;
};

// The channel delay time in the unit chosen in the preferences.
class Widget_ModuleThumbDelay : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    enum Slot : std::uint32_t { kSlotScale = 0, kSlotOn = 1 };

    Widget_ModuleThumbDelay(QWidget* parent, int style);
    ~Widget_ModuleThumbDelay() override;

    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult updateContents() override;
    bool isFocusable() const override { return true; }
    bool isModuleOn() const override { return boolValue(kSlotOn); }
    HResult paintContents(QPainter& painter) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;

    // 0 meter, 1 feet, 2 ms, 3 frame (any other setting).
    int scaleIndex() const;
    static const char* unitText(int scale);
    static Expression::IExpression* scaleExpression(int scale);

private:
    UIWidgets::ValueMapper m_mapper;
    UIWidgets::PALabel* m_title = nullptr;
    UIWidgets::PALabel* m_unit = nullptr;
    UIWidgets::PALabel* m_value = nullptr;
};

// Marks the ducker module and opens its page.
class Widget_ModuleThumbDucker : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    explicit Widget_ModuleThumbDucker(QWidget* parent);
    ~Widget_ModuleThumbDucker() override;
};

}  // namespace ZORVAN
