#pragma once

#include "View_AbstractSelCh.h"

#include "Widget_Meter.h"
#include "Widget_PopupMenu.h"

#include "ZorvanMMSLinkControl.h"
#include "mmsf_FieldCollection.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <vector>

class QTouchEvent;

namespace UIWidgets {
class PAButton;
class PALabel;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_FocusableLabel;
class Widget_Slider;

// The INPUT page of the selected channel (input channels of both blocks and
// stereo inputs): the head-amp gain, +48V and phase of the port that feeds
// the channel (built-in input, USB or expansion slot by its patch), the
// digital gain with its keyboard, the patch buttons (a change confirmed first
// while the console asks for it), the stereo link of input channels, a
// "Gain Unlink" key that unlinks a pair's gains while it is held, and a level
// "tuner" per side. A channel without the input module hides everything and
// the base opens the page of its kind. Qt main thread only.
class View_SelChInput : public View_AbstractSelCh {
    Q_OBJECT
public:
    // Parameter slots (slot 0: the selected channel; 3 is not used).
    enum Slot : std::uint32_t {
        kSlotPatch = 1,
        kSlotRelation = 2,
        kSlotHAControl = 4,
        kSlotHeadAmp = 5,
        kSlotPartnerHeadAmp = 6,
        kSlotVirtualL = 7,
        kSlotVirtualR = 8,
    };
    enum Patch : std::int32_t { kPatchInput = 0, kPatchUSB = 1, kPatchSlot = 2 };
    // Widget tags.
    enum Tag : std::uint32_t {
        kTagCommon = 10,
        kTagChInput = 11,
        kTagChStereo = 12,
        kTagMono = 13,
        kTagStereo = 14,
        kTagStLinkLabel = 15,
        kTagStLink = 16,
        kTagGainUnlink = 17,
        kTagInputButton = 18,
        kTagUSBButton = 19,
        kTagSlotButton = 20,
        kTagStereoInputButton = 21,
        kTagStereoUSBButton = 22,
        kTagChNumber = 25,
        kTagTunerHolder = 28,
        kTagMeter = 31,
        kTagLabelGain = 34,
        kTag48V = 37,
        kTagPhase = 40,
        kTagSlider = 43,
        kTagGainValue = 46,
        kTagDGainCaption = 49,
        kTagDGain = 52,
        kTagVirtual = 56,
    };
    // The page's columns: the one of an unpaired channel, the L and R sides.
    enum Column : int { kMono = 0, kLeft = 1, kRight = 2 };

    static constexpr const char* kPatchConfirmationAddress = "/ConsoleSetup/Preference:0/Confirmation:0/Patch:0";
    static constexpr int kTunerIntervalMs = 100;

    // The level tuner of one side: the meter of the channel's input drawn as
    // one lit segment over its background by level band.
    class InputTuner : public Widget_Meter {
    public:
        explicit InputTuner(QWidget* parent);
        ~InputTuner() override;

        // The segment shown for a level in dB: its picture (empty for none)
        // and x; each band holds its lower bound, not its upper one.
        static QString segmentFor(int levelDb, int* x);
        // The level the last paint showed (-126 before any).
        int paintedLevel() const { return m_paintedLevel; }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        int m_paintedLevel = -126;
    };

    View_SelChInput(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChInput() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    // Lets a held "Gain Unlink" go (the pair links again), then closes.
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    bool isChannelView() const override;
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;

    // The channel's side of a stereo pair: 2 the lower index (L), 1 the
    // higher (R), 0 unpaired or another kind; with the partner and the
    // kind's offset of slot ports (0, 32 or 60).
    int pairSide(ZorvanChInfo* partner = nullptr, int* slotPortOffset = nullptr);
    // The gain works on an analog head amp ("A.Gain") rather than on the
    // digital gain ("D.Gain").
    bool hasHeadAmp();
    // The console may set the head amp (always, but for a slot whose head
    // amps it may not control).
    bool isHeadAmpControllable();
    // The selected channel's patch (1 USB, 2 SLOT, anything else INPUT).
    std::int32_t patch() const;
    // The block of input channels that the select-all commands treat
    // together: 0..6, 7 for a stereo input, 9 for others.
    static int inputPortGroup(const ZorvanChInfo& channel, std::uint32_t model);
    // The head-amp port's address for the channel's patch (empty for USB or
    // no port).
    QString portAddress(const ZorvanChInfo& channel) const;
    // The text of a patch button: "INPUT 5", "USB 5&6", "SLOT 63&64",
    // "Playback"; the short form without its prefix.
    QString patchText(std::uint32_t tag, bool shortForm);
    // "/Volatile/<kind>:<n>/GainUnlink:0" of an input channel or stereo
    // input; empty for other kinds.
    static QString gainUnlinkAddress(const ZorvanChInfo& channel);

    const ZorvanChInfo& channelEntry(int column) const { return m_channels[column < 0 || column > 2 ? 0 : column]; }
    const ZorvanChInfo& unlinkChannel() const { return m_unlinkChannel; }
    bool isGainUnlinkHeld() const { return m_unlinkChannel.getKind() >= ZorvanChInfo::kInput; }
    InputTuner* tuner(int column) const;
    UIWidgets::PAWidget* widgetByTag(std::uint32_t tag) const;
    // The column widget of a tag base (kTagSlider, ...): mono, L or R.
    UIWidgets::PAWidget* columnWidget(std::uint32_t tagBase, int column) const;
    Widget_PopupMenu* stereoLinkPopup() const { return m_stLinkPopup; }
    const QStringList& stereoLinkItems() const { return m_stLinkItems; }
    const std::vector<int>& stereoLinkValues() const { return m_stLinkValues; }
    int sideRequest() const { return m_sideRequest; }
    bool isActive() const { return m_active; }

public Q_SLOTS:
    void selectedStLink(int32_t selectedIndex);
    void releaseButtonStLink(UIWidgets::PAButton* button);
    void paintBaseBackground(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void releaseFocusLabelEvent(ZORVAN::Widget_FocusableLabel* label);
    void paintSelectInputButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void confirmStateChangeEvent(UIWidgets::PAButton* button, bool& returnConsumed);
    void pressedButtonGainUnlink(UIWidgets::PAButton* button);
    void releasedButtonGainUnlink(UIWidgets::PAButton* button);
    void touchGainSlider(UIWidgets::PAWidget& widget, QTouchEvent& event, bool& returnConsumed);
    void menuSelectInput();
    void menuSelectUSB();
    void menuSelectSlot();

private:
    void hideContents();
    void showContents();
    void bindPortStatus();
    void rebindControls();
    void rebuildStereoLink();
    void refreshMenuItems();
    void selectAll(std::uint32_t selection);
    // Writes on to the unlink flag of channel (unsigned 8-bit).
    void writeUnlink(const ZorvanChInfo& channel, std::uint32_t on);
    void holdGainUnlink();
    void releaseGainUnlink();
    void restoreFocus(QWidget* previous);
    void createTuners();
    void deleteTuners();
    static QString parkedAddress(int n);

    ZorvanChInfo m_channels[3];
    ZorvanChInfo m_unlinkChannel;
    int m_sideRequest = -1;
    bool m_active = false;
    QPointer<InputTuner> m_tuners[3];
    QPointer<Widget_PopupMenu> m_stLinkPopup;
    QStringList m_stLinkItems;
    std::vector<int> m_stLinkValues;
    MMSFUNC::FieldCollectionForQZ m_fields;
    ZorvanMMSLinkControl m_linkControl;
    UIWidgets::PAWidget* m_containers[5] = {};  // tags 10 to 14
    UIWidgets::PAButton* m_gainUnlink = nullptr;
    UIWidgets::PAButton* m_stLink = nullptr;
    UIWidgets::PAWidget* m_stLinkLabel = nullptr;
    Widget_FocusableLabel* m_dgainLabels[3] = {};
};

}  // namespace ZORVAN
