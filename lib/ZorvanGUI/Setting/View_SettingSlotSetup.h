#pragma once

#include "View_AbstractSetting.h"
#include "ZorvanTable.h"
#include "ZorvanView.h"

#include "gui_PAButton.h"

#include "hlib_variant.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QTimeLine;

namespace ZORVAN {

class ISlotSetupUiInfo_QB48K;
class SlotKLMItemCache;
class SlotKLMItemCacheList;

// The console's slot set-up screen for the Dante card: the pane of the I/O
// rack of the current tab (link, LEDs, quick config, +48V master, versions,
// alert, lock, identify), the loudspeaker list, and the slot information
// pop-up. The editor registers neither screen; what exist are their
// handlers, the loudspeaker row with its four-state mute button and the LED
// indicator. Every value comes from the card's slot set-up record, read at
// paint time; a missing record or an answer of the wrong type or range
// counts as absent (offline, " - - - ", no alert, no lock). Qt main thread
// only.
class View_SettingSlotSetup : public View_AbstractSetting {
    Q_OBJECT
public:
    static constexpr int kRowPitch = 51;
    static constexpr std::int32_t kCardDevice = 3;
    static constexpr std::int32_t kAllLoudspeakers = 4;
    static constexpr std::int32_t kLastDevice = 28;
    static constexpr const char* kNoVersion = " - - - ";

    View_SettingSlotSetup(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingSlotSetup() override;

    // Tab (or unit button number) 1 device 1, 2 device 2, 3 device 4,
    // anything else device 0.
    static std::int32_t deviceOfTab(std::int32_t tab);
    // The record's value; empty without a record or on an error answer.
    HVariant slotInfo(std::int32_t device, std::int32_t item) const;
    // A numeric item; 0 when empty, not a number or above maximum.
    std::uint32_t itemValue(std::int32_t device, std::int32_t item, std::uint32_t maximum = 0xFFFFFFFFu) const;
    bool isOnline(std::int32_t device) const;
    QString alertText(std::int32_t device) const;
    bool isDeviceLocked(std::int32_t device) const;
    bool isDanteDomainEnrolled() const;
    // The version an item shows (10 packed firmware, 14 and 15 four bytes,
    // 16 three bytes); " - - - " unless the device is online.
    QString versionText(std::int32_t device, std::int32_t item) const;
    // The English text of a warning id; empty when none.
    static QString warningText(const char* id);
    std::int32_t currentDevice() const { return deviceOfTab(currentTab); }
    // Face 0 off, 1 on, 2 attention of the quick-config button for its on
    // state.
    std::int32_t quickConfigFace(bool on) const;

    // Set by the owner. Null record: the process-wide one.
    ISlotSetupUiInfo_QB48K* record = nullptr;
    std::int32_t currentTab = 0;
    std::vector<std::int32_t> loudspeakers;  // devices the alert and lock scans walk
    SlotKLMItemCacheList* loudspeakerList = nullptr;
    ZorvanTable* loudspeakerTable = nullptr;
    QList<UIWidgets::PAButton*> headerButtons;

    // Sorts, sizes and places the loudspeaker list keeping a row in view;
    // 0x80000000 without the table.
    HResult refreshLoudspeakerList(int offset, bool hasName, const QString& name, int relative, bool found);

public Q_SLOTS:
    void paintEventUnitIDButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventQuickConfigButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventPex48VMaster(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventVerBk2Halvex(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventVerBk2Firm(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventVerBk2Soft(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventVerPexFirm(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void changeSeleted();
    void delegatePanelButtonPress(UIWidgets::HUIButtonEvent& event, bool& isConsume);
    void paintEventPexLedBackground(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventPexLogo(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventPexQuickConfig(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressedButtonIdentify(UIWidgets::PAButton* pButton);
    void releasedButtonIdentify(UIWidgets::PAButton* pButton);
    void releasedButtonQuickConfig(UIWidgets::PAButton* pButton);
    void releasedButtonInformation(UIWidgets::PAButton* pButton);
    void releaseListHeaderButton(UIWidgets::PAButton* pButton);
    void releaseVersionButton(UIWidgets::PAButton* pButton);
    void selectedCell(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);

private:
    ISlotSetupUiInfo_QB48K* slotRecord() const;
    void paintVersion(UIWidgets::PAWidget& widget, std::int32_t item, bool& returnConsumed);
    void paintPaneImage(UIWidgets::PAWidget& widget, const char* on, const char* off, bool& returnConsumed);
    void paintPaneLabel(UIWidgets::PAWidget& widget, const QString& image, double disabledOpacity,
                        bool& returnConsumed);
    // Selected row name, its relative position and whether it was found.
    void locateSelection(QString* name, int* relative, bool* found);
    int locateLoudspeakerRow(const QString& name, bool* visible) const;
};

// The slot information pop-up (Dante Domain Manager state, device lock,
// AES67 mode).
class View_SettingSlotInformation : public ZorvanView {
    Q_OBJECT
public:
    View_SettingSlotInformation(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingSlotInformation() override;
    using ZorvanView::onClose;

public Q_SLOTS:
    void onClose(UIWidgets::PAButton* pButton);
    // The form without a button (onClose() is the view's close hook).
    void closeInformation();
};

// What the loudspeaker row asks of the loudspeakers.
class ISlotLoudspeakerControl {
public:
    virtual ~ISlotLoudspeakerControl() = default;
    virtual HResult setMute(std::int32_t device, std::int32_t index, bool on) = 0;
    virtual HResult identify(std::int32_t device, std::int32_t index, bool on) = 0;
};

// One row of the loudspeaker list: limit and signal lamps, identify, and a
// mute button of four states (0 unmuted, 1 mute asked, 2 muted, 3 unmute
// asked).
class Widget_SlotKLMListCell : public ZorvanTableCell {
    Q_OBJECT
public:
    class Mute4StateButton : public UIWidgets::PAButton {
    public:
        explicit Mute4StateButton(QWidget* parent = nullptr);
        // 0x80000000 for a state above 3 (the button unchanged).
        HResult setMuteState(std::int32_t state);
        std::int32_t muteState() const { return m_state; }

    private:
        std::int32_t m_state = 0;
    };

    explicit Widget_SlotKLMListCell(QWidget* parent = nullptr);
    ~Widget_SlotKLMListCell() override;

    SlotKLMItemCache* loudspeakerRow() const;
    // State 2 when muted (3 when pending), else 0 (1 when pending); then
    // repaint. 0x80000000 without the mute button.
    HResult updateMuteButton(bool pending);
    Mute4StateButton* muteButton() const { return m_mute; }
    UIWidgets::PAButton* identifyButton() const { return m_identify; }

    ISlotSetupUiInfo_QB48K* record = nullptr;
    ISlotLoudspeakerControl* control = nullptr;

Q_SIGNALS:
    void pressed(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void released(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);

public Q_SLOTS:
    void pressedButtonIdentify(UIWidgets::PAButton* pButton);
    void releasedButtonIdentify(UIWidgets::PAButton* pButton);
    void pressedButtonMute(UIWidgets::PAButton* pButton);
    void releasedButtonMute(UIWidgets::PAButton* pButton);

protected:
    // A touch on the row (not on its buttons) reports the row: pressed and
    // released with the cell and its row; the list still sees the touch.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool isLoudspeakerRow(std::int32_t* device, std::int32_t* index) const;
    bool isMuted(std::int32_t device) const;
    void setIdentifyFace(const char* textColor);

    Mute4StateButton* m_mute = nullptr;
    UIWidgets::PAButton* m_identify = nullptr;
};

// Two LEDs blinking by one of fifteen patterns over the indicator's time
// line.
class Widget_LedIndicator : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static constexpr int kModeCount = 15;
    struct Pattern {
        int frames;
        std::array<std::uint8_t, 12> values;
    };
    // The pattern of mode (0..14) for LED 0 (A) or 1 (B); null outside.
    static const Pattern* pattern(int mode, int led);

    explicit Widget_LedIndicator(QWidget* parent = nullptr);
    ~Widget_LedIndicator() override;

    // LED widgets and their off and on pictures (not owned).
    void setLeds(UIWidgets::PAWidget* a, UIWidgets::PAWidget* b, const char* off, const char* on);
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    void setTimeLine(QTimeLine* timeLine) { m_timeLine = timeLine; }
    // Whether the LED (0 A, 1 B) shows its on picture now.
    bool isLit(int led) const { return m_lit[static_cast<std::size_t>(led & 1)]; }

public Q_SLOTS:
    void animateBlinkedLED(double currentValue);

private:
    void updateLed(int led, double value);

    std::array<QPointer<UIWidgets::PAWidget>, 2> m_leds;
    const char* m_off = nullptr;
    const char* m_on = nullptr;
    int m_mode = 0;
    QTimeLine* m_timeLine = nullptr;
    std::array<int, 2> m_lastFrame{{-1, -1}};
    std::array<bool, 2> m_lit{{false, false}};
};

}  // namespace ZORVAN
