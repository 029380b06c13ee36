#pragma once

#include "Widget_AbstractModuleThumb.h"
#include "Widget_Meter.h"

#include <QRegion>

#include <array>

// The assign thumbnail (stereo and SUB assignment, DCA and mute groups,
// mute and recall safe) and the automixer thumbnail (state, group, weight,
// gain meter and level LED) of input channels 1 to 8. Qt main thread.
namespace ZORVAN {

class Widget_ModuleThumbAssign : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    Widget_ModuleThumbAssign(QWidget* parent, bool tall);
    ~Widget_ModuleThumbAssign() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    bool isModuleOn() const override { return isFocusable(); }
    HResult paintContents(QPainter& painter) override;

    bool isTall() const { return m_tall; }
    // Whether the channel kind shows the ST/SUB images and the digits.
    static bool showsSends(std::int32_t kind);
    // Where the stereo (0) and the sub (1) key faces stand.
    static QRect busFaceRect(int which);
    // Which of the mute digits 1-5 are lit.
    std::array<bool, 5> litMuteDigits() const;
    // The recall-safe image of the state.
    QString recallSafeImage() const;

private:
    bool m_tall;
};

class Widget_ModuleThumbAutoMixer : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    // The level LED: red at 0 dB and above, green down to -90, else its base.
    class LevelMeter : public Widget_Meter {
    public:
        LevelMeter(QWidget* parent) : Widget_Meter(parent, 21, 27, 0) {}
        void paintMeter(QPainter& painter, const QRect& rect) override;
        static const char* imageFor(bool active, int level);
        bool active = true;
    };

    Widget_ModuleThumbAutoMixer(QWidget* parent, int style);
    ~Widget_ModuleThumbAutoMixer() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult updateContents() override;
    bool isModuleOn() const override { return isFocusable(); }
    HResult updateMeters() override;
    bool paintCustom(const QRegion& dirty) override;
    HResult paintMeters(QPainter& painter) override;
    HResult paintContents(QPainter& painter) override;

    // The group (slot 3) when numeric, else -1.
    int groupIndex() const;
    // The badge letter of a group index: "a", "b", else "?".
    static QString groupLetter(int group);
    // Top of the weight bar for weight w (73 for an empty bar).
    static int weightBarTop(std::int32_t w);
    int weightBarTop() const;
    Widget_Meter* gainMeter() const { return m_gainMeter; }
    LevelMeter* levelLed() const { return m_levelLed; }
    const QRegion& meterRegion() const { return m_meterRegion; }
    int yOffset() const { return m_yOffset; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_yOffset;
    QString m_background;
    Widget_Meter* m_gainMeter = nullptr;
    LevelMeter* m_levelLed = nullptr;
    QRect m_gainRect;
    QRect m_ledRect;
    QRegion m_meterRegion;
    bool m_inChange = false;
};

}  // namespace ZORVAN
