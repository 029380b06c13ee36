#pragma once

#include "ZorvanChInfo.h"

#include "gui_PAWidget.h"

#include <QTimeLine>

#include <cstdint>

class QFocusEvent;
class QPaintEvent;

namespace UIWidgets {
class PABase;
class PAButton;
}

namespace ZORVAN {

class Widget_EditorChNamePlate;
class Widget_EditorChStripSlider;
class Widget_EditorLabelTextBox;
class Widget_FaderOnButton;

// One editor channel strip, 50 x 210: on button, level box, fader, CUE and
// name plate of one channel, with a transparent overlay for the selection
// frame and the pulsing focus marks. With sends on fader (target bus 1 to
// 16) its children address the channel's send to the target instead of its
// fader, through the macros that the strip expands ("#FADER", "#CH_ELM",
// "#ELM2", "#SEND_CH_ELM"). Values written from the strip carry its
// position code as change tag ('a' + place in the bank). A strip of kind 0
// to 2 has no channel: no plate, no overlay, a no-assign face. Qt main
// thread only.
class Widget_EditorChStrip : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    Widget_EditorChStrip(QWidget* parent, std::uint32_t channelCode, bool masterSlot);
    ~Widget_EditorChStrip() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    HResult refreshStrip();
    HResult refreshMeters();

    const ZorvanChInfo& channel() const { return m_channel; }
    bool hasChannel() const;
    bool masterSlot() const { return m_masterSlot; }
    bool fxReturnToFx() const { return m_fxReturnToFx; }
    std::uint8_t positionCode() const { return m_positionCode; }
    void setPositionCode(std::uint8_t code);
    bool isSelected() const;
    std::int32_t targetBus() const;

    Widget_FaderOnButton* onButton() const { return m_onButton; }
    Widget_EditorLabelTextBox* valueBox() const { return m_valueBox; }
    Widget_EditorChStripSlider* fader() const { return m_fader; }
    UIWidgets::PAButton* cueButton() const { return m_cueButton; }
    Widget_EditorChNamePlate* namePlate() const { return m_namePlate; }
    UIWidgets::PABase* placeholder() const { return m_placeholder; }
    UIWidgets::PABase* focusOverlay() const { return m_focusOverlay; }
    QTimeLine* focusPulse() { return m_focusPulse; }
    // The fader's focus frame shows (the fader was pressed or stepped).
    bool faderFocusShown() const;

    // The send element ("ToMix:2") and send-source element ("Mix:2") for a
    // target bus; the texts the macros become.
    static QString sendElement(const ZorvanChInfo& channel, std::int32_t target);
    static QString sendSourceElement(std::int32_t target);

    // The wheel steps the fader under the pointer: the GUI system turns each
    // wheel event into an encoder step of the focus widget, so the fader
    // takes the focus when the pointer enters it or the level box (unless a
    // text entry is being typed in). True when the fader has the focus then.
    bool takeWheelFocus();

public Q_SLOTS:
    void releaseEditorChNamePlate(UIWidgets::PAButton* pEditorChNamePlate);
    void childWidgetFocusEvent(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed);
    void paintButtonChCueEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintChNamePlateBlankEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintFocusEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool disabledMaster() const { return m_fxReturnToFx && m_masterSlot; }

    ZorvanChInfo m_channel;
    Widget_FaderOnButton* m_onButton = nullptr;
    Widget_EditorLabelTextBox* m_valueBox = nullptr;
    Widget_EditorChStripSlider* m_fader = nullptr;
    UIWidgets::PAButton* m_cueButton = nullptr;
    Widget_EditorChNamePlate* m_namePlate = nullptr;
    UIWidgets::PABase* m_placeholder = nullptr;
    UIWidgets::PABase* m_focusOverlay = nullptr;
    bool m_masterSlot;
    bool m_fxReturnToFx = false;
    std::uint8_t m_positionCode = 0;
    QTimeLine* m_focusPulse = nullptr;
    // The fader has the focus only because the pointer passed over it.
    bool m_wheelFocusOnly = false;
};

}  // namespace ZORVAN
