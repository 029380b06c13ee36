#pragma once

#include "View_AbstractSelCh.h"

#include "SelChModule/ZorvanEQBody.h"

#include "ZorvanChInfo.h"
#include "mmsf_FieldCollection.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class QPropertyAnimation;

namespace UIWidgets {
class PAButton;
}

// The selected channel's EQ page ("View_SelChEQ", module 3): the four bands
// (L, LM, HM, H) with the high-pass and low-pass filters, the EQ switch and
// the one-knob EQ, edited on the response graph with its six band handles
// (the EQ body the EQ panel of the selected-channel overview is made of too,
// on the page's 643 x 368 geometry), the band-type and one-knob-mode
// pull-downs, the output meters and the Copy, Paste, Compare, "Gain Flat"
// and Default menu. Two faces over the same graph: the manual one (band
// type, F/G/Q knob assignment, the band's own filter switch) and the
// one-knob one (mode and depth), following the channel's one-knob switch.
//
// Parameter slots: 1-29 the EQ body's (EQ on, HPF, LPF, one-knob on, mode
// and depth, the bands, the knob assignment), 30 the channel's stereo
// relation, 31 the band remembered per channel kind ("#CATEGORY"), 32 the
// current user, 33 the RTA display offset. Qt main thread only.
namespace ZORVAN {

class Widget_Meter;
class Widget_PopupMenu;
class ZorvanMMSLinkControl;
struct ZorvanWidgetDescriptor;

class View_SelChEQ : public View_AbstractSelCh, public IZorvanEQBodyHost, public UIWidgets::IWheelStepSource {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotOneKnobMode = 9;
    static constexpr std::uint32_t kSlotDepth = 10;
    static constexpr std::uint32_t kSlotKnobAssign = 29;
    static constexpr std::uint32_t kSlotRelation = 30;
    static constexpr std::uint32_t kSlotBandSelect = 31;
    static constexpr std::uint32_t kSlotUser = 32;
    static constexpr std::uint32_t kSlotRtaOffset = 33;
    // Context menu entries.
    static constexpr int kMenuCopy = 0;
    static constexpr int kMenuPaste = 1;
    static constexpr int kMenuCompare = 2;
    static constexpr int kMenuGainFlat = 3;
    static constexpr int kMenuDefault = 4;

    View_SelChEQ(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChEQ() override;

    // "#SEL_CH" (the base), then "#CATEGORY": the selected channel's kind.
    bool expandAddress(QObject* origin, QString& address) override;
    // Slot 0 rebuilds the page; slot 30 the meters, 32 the menu; the EQ
    // body's slots go to the body. 0x80000000 while the channel view covers
    // the page.
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    // The base's opening, the curve timer (and the analyser's), the shake
    // reset, the knob on gain and the band remembered for the kind.
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    // Timers stopped, the knob push forgotten, "Shift" off; then the base.
    HResult onClose() override;
    // "_MenuCommand" "_Copy" and "_Paste" after the base.
    HResult onNotify(QVariantMap& args) override;
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    bool isChannelView() const override { return true; }
    // The Shift key (panel control type 7): pressed, held 500 ms, released.
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override;
    bool panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event) override;

    // A wheel notch on the F/G/Q readouts and the band handles: the body's.
    bool wheelStepFor(QWidget* control, bool fine, UIWidgets::WheelStep& step) override;

    // The EQ body's questions.
    std::int32_t eqChannelKind() const override;
    bool eqMayMoveFocus() const override;
    HResult eqShiftLamp(bool clear, bool lit) override;

    // Everything shown rebuilt from the parameters of the channel.
    HResult refreshPage();
    // "MeterMono" for a mono channel, "MeterStL"/"MeterStR" for a pair; a
    // kind without meters (the Group) shows none.
    HResult updateMeters();
    HResult updatePairState();
    // Copy always, Paste and Compare while the buffer holds an EQ that fits,
    // "Gain Flat" and Default with the channel's processing permission.
    HResult updateMenuState();

    // State for tests and tools.
    ZorvanEQBody& body() const { return *m_body; }
    QPropertyAnimation* shakeAnimation() const { return m_shake; }
    Widget_PopupMenu* popupMenu() const;
    bool isPaired() const { return m_paired; }
    const ZorvanChInfo& partnerChannel() const { return m_partner; }
    Widget_Meter* meter(const char* name) const;
    static const ZorvanWidgetDescriptor* pageTable();

public Q_SLOTS:
    void showManualPopup(UIWidgets::PAButton* button);
    // The band-type pull-down's face: the type's curve and its name.
    void paintManualPopup(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);
    void showOneKnobPopup(UIWidgets::PAButton* button);
    void selectedManualPopup(int32_t index);
    void selectedOneKnobPopup(int32_t index);
    void menuCopy();
    void menuPaste();
    void menuDefault();
    void menuCompare();
    void menuFlat();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HResult openPopup(const QStringList& items, int current, const char* slot);
    void writeRtaTarget();

    ZorvanEQBody* m_body = nullptr;
    QPropertyAnimation* m_shake = nullptr;
    QPointer<Widget_PopupMenu> m_popup;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<ZorvanMMSLinkControl> m_linkControl;
    bool m_paired = false;
    ZorvanChInfo m_partner;
};

}  // namespace ZORVAN
