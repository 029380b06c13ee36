#pragma once

#include "View_AbstractSelCh.h"

#include <cstdint>

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

// The selected channel's assign page ("View_SelChAssign", "ASSIGN", module
// 16) of the input channels (both blocks), stereo inputs and FX returns:
// recall safe (with the jump to "View_SettingRecallSafe") and mute safe,
// membership of the eight DCA groups on name plates, the mute groups (the
// fixed INPUT and FX groups 1 and 2 as marks, groups 3 to 6 as toggles that
// show their names), and the stereo and SUB assignment with the SUB level.
// A Group (which has the module) or no channel shows an empty black page.
//
// "#SEL_RECALL_SAFE" stands for the channel's recall-safe element
// ("/Setup/RecallSafe:0/QZ:0/InputChannel:32" for the first input of the
// second block on a model with 32 first-block inputs), "#SEL_MUTE_SAFE" for
// its mute-safe element ("InputChannel:32"). Qt main thread only.
namespace ZORVAN {

struct ZorvanWidgetDescriptor;

class View_SelChAssign : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr int kTagFirstDCA = 1;
    static constexpr int kTagFirstMuteGroup = 9;
    static constexpr int kTagRecallSafe = 15;
    static constexpr int kTagRecallSafeJump = 16;
    static constexpr int kTagMuteSafe = 17;
    static constexpr int kTagStereo = 18;
    static constexpr int kTagSub = 19;
    static constexpr int kTagSubLevel = 20;
    static constexpr int kModuleBit = 16;

    View_SelChAssign(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChAssign() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onRefresh() override;
    bool isChannelView() const override { return false; }
    HResult title(QString& out) const override;
    // "assign_slider_level" takes the focus; 0x80000000 while the page is
    // not in front or the slider is hidden.
    HResult focusFirstWidget() override;

    // Whether the page shows its controls for the selected channel.
    bool showsControls() const;
    UIWidgets::PAWidget* widgetByTag(int tag) const;
    static const ZorvanWidgetDescriptor* pageTable();

public Q_SLOTS:
    void releasedJumpButton(UIWidgets::PAButton* button);
    void paintRecallMuteSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintRecallSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setUpWidgets();
    HResult createMuteGroupButtons();
    void updateVisibility();
    void invalidatePlates();
    void updateClassMarks();
};

}  // namespace ZORVAN
