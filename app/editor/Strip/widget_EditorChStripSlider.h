#pragma once

#include "ZorvanChInfo.h"
#include "Widget_Slider.h"
#include "ZorvanMMSLinkControl.h"

#include "mmsf_FieldCollection.h"

#include <QPixmap>
#include <QRegion>
#include <QStringList>

#include <array>
#include <memory>

namespace ZORVAN {

class Widget_EditorChStripMeter;

// The fader of an editor strip: moves slot 0 ("#FADER/Level:0", expanded by
// the strip), draws the channel name upwards, one meter for a mono channel
// or two for a stereo pair, and a knob coloured by the sends-on-fader
// target. The background, groove, bar and meter backgrounds are kept in a
// cached picture; a meter refresh repaints only the meters whose level
// changed. Qt main thread only.
class Widget_EditorChStripSlider : public Widget_Slider {
    Q_OBJECT
public:
    Widget_EditorChStripSlider(QWidget* parent, const ZorvanChInfo& channel, bool masterSlot);
    ~Widget_EditorChStripSlider() override;

    HResult refreshFader();
    HResult refreshMeters();
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    bool fxReturnToFx() const { return m_fxReturnToFx; }
    bool masterSlot() const { return m_masterSlot; }
    // Meter 0 mono, 1 and 2 the left and right of a pair; null without meters.
    Widget_EditorChStripMeter* meter(int index) const;
    const QRegion& meterRegion() const { return m_meterRegion; }
    bool backgroundStale() const { return m_backgroundStale; }
    QString knobPath() const { return QString::fromUtf8(knobFace.background != nullptr ? knobFace.background : ""); }
    // How many times the channel name was drawn (a meter-only repaint skips it).
    int namePaintCount() const { return m_namePaints; }
    // Where the channel name is written upwards: the column right of the
    // knob (whose picture keeps the last column of its travel clear), so the
    // knob never covers it; its letters end before the strip's focus frame
    // (a line kFrameBand pixels wide along the right edge).
    QRect nameColumn() const;
    static constexpr int kFrameBand = 2;
    QRect knobRect() const { return consoleKnobRect(); }
    static constexpr int kNameFont = 0;

    // Meter type of a channel kind 0..14 (25 no meter); metering point for
    // the side and the slot-5 value.
    static int meterTypeOfKind(int kind);
    static int meteringPoint(const ZorvanChInfo& channel, int type, bool pointBound, int pointValue);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool hasChannel() const;
    bool disabledMaster() const { return m_fxReturnToFx && m_masterSlot; }
    HResult setupMeters();
    HResult setupKnob();
    void paintStatic(QPainter& painter);
    void paintName(QPainter& painter);
    QRect meterRectIn(const Widget_EditorChStripMeter* meter) const;
    std::int32_t targetBus() const;

    ZorvanChInfo m_channel;
    std::array<Widget_EditorChStripMeter*, 3> m_meters{};
    QRegion m_meterRegion;
    QStringList m_knobImages;
    QByteArray m_knobPath;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<ZorvanMMSLinkControl> m_linkControl;
    bool m_masterSlot;
    bool m_fxReturnToFx = false;
    std::unique_ptr<QPixmap> m_background;
    bool m_backgroundStale = false;
    int m_namePaints = 0;
};

}  // namespace ZORVAN
