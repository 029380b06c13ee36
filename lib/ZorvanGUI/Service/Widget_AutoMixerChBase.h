#pragma once

#include "Widget_Meter.h"

#include "ZorvanChInfo.h"
#include "gui_PAButton.h"
#include "gui_PAWidget.h"

#include <QObject>

#include <cstdint>

namespace UIWidgets {
class PABase;
}

namespace ZORVAN {

class Widget_ChNamePlate;
class Widget_FocusableLabel;
class Widget_PopupMenu;
struct ZorvanWidgetDescriptor;

// The one timer that makes every blinking automix on button blink in step:
// it runs (500 ms, coarse) only while at least one button blinks, counts
// them, and flips its phase and emits blink() at every tick. One instance
// for the process, made on first use; Qt main thread only.
class ZorvanAutomixerChOnBlinkTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 500;

    static ZorvanAutomixerChOnBlinkTimer* instance();
    ~ZorvanAutomixerChOnBlinkTimer() override;

    // One more or one fewer blinking button; the first starts the timer,
    // the last stops it.
    void addUser();
    void removeUser();
    bool isRunning() const { return m_timerId != 0; }
    std::int32_t users() const { return m_users; }
    bool phase() const { return m_phase; }

Q_SIGNALS:
    void blink();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    ZorvanAutomixerChOnBlinkTimer() = default;

    int m_timerId = 0;
    std::int32_t m_users = 0;
    bool m_phase = false;
};

// A channel's automix on switch. It blinks (off and on faces in step with
// every other blinking button) while the channel is on and its group's
// bypass is on. Slots: 0 on (the state), 1 group, 2 and 3 the bypasses of
// groups a and b. "#SEL_CH" in its addresses is its own channel.
class Widget_AutomixerOnButton : public UIWidgets::PAButton {
    Q_OBJECT
public:
    Widget_AutomixerOnButton(QWidget* parent, const ZorvanChInfo& channel);
    ~Widget_AutomixerOnButton() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setState(int index, bool confirm) override;

    bool isBlinking() const;
    // Registers with or leaves the blink timer as isBlinking says. 0.
    HResult updateBlink();
    bool blinkRegistered() const { return m_blinkRegistered; }
    const ZorvanChInfo& chInfo() const { return m_channel; }
    // The face painted now: the state, or the timer's phase while blinking.
    int paintedFace() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZorvanChInfo m_channel;
    bool m_blinkRegistered = false;
};

// One channel column of the automixer screen (78 x 340): on switch, gain
// meter (lit while automix is on), input level LED, weight bar and weight
// value (a focusable label that asks for the weight keyboard), group
// button with its a/b pop-up, and the channel's name plate. "#SEL_CH" in
// the children's addresses is the column's channel. Qt main thread only.
class Widget_AutoMixerChBase : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    // The one-LED input level indicator.
    class LevelMeter : public Widget_Meter {
    public:
        LevelMeter(QWidget* parent, std::int32_t meterType, std::int32_t meterPoint, std::int32_t element);
        void paintMeter(QPainter& painter, const QRect& rect) override;
        // The LED picture for a level (signed, 0 the top); dark without data.
        static const char* ledImage(std::int32_t level, bool hasData);
    };

    static constexpr std::int32_t kWeightFloor = -3000;

    Widget_AutoMixerChBase(QWidget* parent, const ZorvanChInfo& channel);
    ~Widget_AutoMixerChBase() override;

    bool expandAddress(QObject* origin, QString& address) override;
    // Brings every child up to date. 0.
    HResult refresh();
    // The group value, or -1 without a group button, binding or value.
    std::int32_t groupIndex() const;
    // "a", "b", or "?" for any other index.
    static QString groupName(std::int32_t index);
    // Where the weight bar's fill starts (the line's y) for a weight; -1
    // when the range leaves nothing to draw.
    static int weightBarTop(std::int32_t weight, std::int32_t maximum, int height);
    static const ZorvanWidgetDescriptor* columnTable();

    const ZorvanChInfo& chInfo() const { return m_channel; }
    UIWidgets::PAButton* groupButton() const { return m_group; }
    UIWidgets::PABase* weightBar() const { return m_weightBar; }
    Widget_PopupMenu* groupPopup() const { return m_popup; }
    Widget_Meter* gainMeter() const { return m_gainMeter; }
    LevelMeter* levelMeter() const { return m_levelMeter; }
    Widget_ChNamePlate* namePlate() const { return m_namePlate; }
    Widget_AutomixerOnButton* onButton() const { return m_onButton; }
    Widget_FocusableLabel* weightLabel() const { return m_weightLabel; }

Q_SIGNALS:
    void requestWeightKeyboard(Widget_FocusableLabel* label);

public Q_SLOTS:
    void delegateValueChanged(UIWidgets::PAWidget& widget, uint32_t slot, const ModelFramework::IModelData& data,
                              bool& handled);
    void delegateWeightBarPaint(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void showGroupPopup(UIWidgets::PAButton* button);
    void selectGroup(int32_t index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateGroupDisplay();
    HResult updateGainMeterFace();
    void createGroupPopup();

    ZorvanChInfo m_channel;
    UIWidgets::PAButton* m_group = nullptr;
    UIWidgets::PABase* m_weightBar = nullptr;
    Widget_PopupMenu* m_popup = nullptr;
    Widget_Meter* m_gainMeter = nullptr;
    LevelMeter* m_levelMeter = nullptr;
    Widget_ChNamePlate* m_namePlate = nullptr;
    Widget_AutomixerOnButton* m_onButton = nullptr;
    Widget_FocusableLabel* m_weightLabel = nullptr;
};

}  // namespace ZORVAN
