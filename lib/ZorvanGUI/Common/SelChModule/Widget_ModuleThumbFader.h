#pragma once

#include "Widget_AbstractModuleThumb.h"

#include "ZorvanMMSLinkControl.h"
#include "mmsf_FieldCollection.h"

#include <QRect>
#include <QRegion>

namespace UIWidgets {
class PALabel;
}

// The fader thumbnail at the foot of a channel bar: the channel on button,
// the level value, the fader with its scale, the channel's meters (two for
// a pair) and the cue button. While the channel's fade runs it shows and
// edits the fade's target level. Qt main thread only.
namespace ZORVAN {

class Widget_FaderOnButton;
class Widget_Meter;
class Widget_Slider;

class Widget_ModuleThumbFader : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    enum Slot : std::uint32_t { kSlotMeterPoint = 2, kSlotRelation = 3, kSlotFading = 4 };

    explicit Widget_ModuleThumbFader(QWidget* parent);
    ~Widget_ModuleThumbFader() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult updateContents() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    bool isFocusable() const override { return true; }
    HResult takeFocus() override;
    bool hasFocus() const override;
    bool paintCustom(const QRegion& dirty) override;
    HResult updateMeters() override;
    HResult paintMeters(QPainter& painter) override;
    HResult paintFrame(QPainter&) override { return 0; }

    // The metering point of a meter type for the point setting (slot 2).
    static std::int32_t meteringPoint(std::int32_t meterType, bool inputSide, bool outputSide, bool settingBound,
                                      std::int32_t setting);

    const QString& faderAddress() const { return m_faderAddress; }
    const QString& fadeTargetAddress() const { return m_fadeAddress; }
    bool isFading() const { return m_fading; }
    Widget_Meter* leftMeter() const { return m_leftBound ? m_left : nullptr; }
    Widget_Meter* rightMeter() const { return m_rightBound ? m_right : nullptr; }
    const QRegion& meterRegion() const { return m_meterRegion; }
    Widget_Slider* slider() const { return m_slider; }
    UIWidgets::PALabel* label() const { return m_label; }
    Widget_FaderOnButton* onButton() const { return m_onButton; }
    UIWidgets::PAButton* cueButton() const { return m_cue; }

public Q_SLOTS:
    void focusEvent(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed);
    void delegatePaintEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void delegatePositionChanged();

private:
    void bindFader();
    void setupMeters();
    bool bindMeter(Widget_Meter* meter, const ZorvanChInfo& channel, std::int32_t pointSetting, bool settingBound);

    Widget_FaderOnButton* m_onButton = nullptr;
    UIWidgets::PALabel* m_label = nullptr;
    UIWidgets::PAButton* m_cue = nullptr;
    Widget_Slider* m_slider = nullptr;
    Widget_Meter* m_left = nullptr;
    Widget_Meter* m_right = nullptr;
    bool m_leftBound = false;
    bool m_rightBound = false;
    QRect m_leftRect;
    QRect m_rightRect;
    QRegion m_meterRegion;
    MMSFUNC::FieldCollectionForQZ m_fields;
    ZorvanMMSLinkControl m_link;
    QString m_faderAddress;
    QString m_fadeAddress;
    bool m_fading = false;
};

}  // namespace ZORVAN
