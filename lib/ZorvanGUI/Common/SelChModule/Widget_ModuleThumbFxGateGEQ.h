#pragma once

#include "Widget_AbstractModuleThumb.h"
#include "Widget_Meter.h"

#include "gui_PALabel.h"
#include "gui_ValueMapper.h"

#include <QRegion>

// The effect, gate and graphic-EQ module thumbnails. Qt main thread.
namespace ZORVAN {

// One effect of a channel: a send to send effect 1 or 2 (kinds 0, 1), the
// channel's insert effect (kind 2) or the effect feeding an FX return
// (kind 3): its title, type, and the send level with the level it reaches
// after the faders, or the dry/wet balance.
class Widget_ModuleThumbFX : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    Widget_ModuleThumbFX(QWidget* parent, int fxKind, const QString& name, int index, int style);
    ~Widget_ModuleThumbFX() override;

    bool expandAddress(QObject* origin, QString& address) override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    bool isFocusable() const override;
    bool isModuleOn() const override { return isFocusable(); }
    HResult paintContents(QPainter& painter) override;

    HResult bindAddresses();
    // Effect type of the bound plug-in name (21 when unknown).
    int effectType() const;
    // Position 0-62 of the level the send reaches, worked out as the
    // sends-to-AUX thumbnail works out its bars: pre-fader the send level's
    // own position; post-fader the sum of send, fader and assigned DCA
    // levels (sumLevels), minus infinity when any of them is.
    int actualSendPosition() const;
    // Opacity of the title, type and value texts: 0.3 while bypassed.
    qreal textOpacity() const { return boolValue(4) ? 0.3 : 1.0; }
    // The send-level image suffix for the thumbnail's state.
    QString sendLevelImage() const;
    static QString sendLevelImageFor(const QString& t);

    int fxKind() const { return m_fxKind; }
    const QString& name() const { return m_name; }
    bool isSend() const { return m_isSend; }
    int fxIndex() const { return m_fxIndex; }

private:
    UIWidgets::ValueMapper m_mapper;
    int m_fxKind;
    QString m_name;
    bool m_isSend;
    int m_fxIndex;
};

class Widget_ModuleThumbGate : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    // The gain-reduction indicator: one of four pictures by the reduction.
    class GateGrMeter : public Widget_Meter {
    public:
        GateGrMeter(QWidget* parent, bool chViewImages);
        void paintMeter(QPainter& painter, const QRect& rect) override;
        // "off", "low", "mid" or "high" for a level (-126..0) while running.
        static const char* stateFor(bool running, int level, std::int32_t range);
        HResult startMeter();
        HResult stopMeter();
        bool running() const { return m_running; }
        std::int32_t range = 0;
        bool chViewImages;

    private:
        bool m_running = false;
    };

    Widget_ModuleThumbGate(QWidget* parent, int style);
    ~Widget_ModuleThumbGate() override;

    bool expandAddress(QObject* origin, QString& address) override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult updateContents() override;
    bool isFocusable() const override { return true; }
    bool paintCustom(const QRegion& dirty) override;
    HResult updateMeters() override;
    HResult paintMeters(QPainter& painter) override;

    UIWidgets::PALabel* thresholdLabel() const { return m_thresholdLabel; }
    GateGrMeter* grMeter() const { return m_grMeter; }
    const QRegion& meterRegion() const { return m_meterRegion; }
    // Meter type of a channel kind (25: none).
    static std::int32_t meterTypeForKind(std::int32_t kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    UIWidgets::ValueMapper m_mapper;
    UIWidgets::PALabel* m_thresholdLabel = nullptr;
    GateGrMeter* m_grMeter = nullptr;
    QRect m_meterRect;
    QRegion m_meterRegion;
};

class Widget_ModuleThumbGEQ : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    Widget_ModuleThumbGEQ(QWidget* parent, int index);
    ~Widget_ModuleThumbGEQ() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    bool isModuleOn() const override { return isFocusable(); }
    HResult paintContents(QPainter& painter) override;

    // y of a band's dot for gain g between min (< 0) and max (> 0); 30 when
    // min or max is 0.
    static int dotY(std::int32_t g, std::int32_t minimum, std::int32_t maximum);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace ZORVAN
