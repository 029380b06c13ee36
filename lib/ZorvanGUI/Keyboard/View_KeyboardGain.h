#pragma once

#include "View_AbstractKeyboardNumeric.h"

#include "ZorvanChInfo.h"

namespace ZORVAN {

// The gain keyboards of one channel: the channel comes from "_ChInfo" (its
// 32-bit code) at an opening and stays until a valid one replaces it;
// "#SEL_CH" in the view's addresses stands for that channel. Slot 0 watches
// the console's selected channel: when another channel is selected the
// keyboard closes without writing. Slot 1 is the edited gain. Qt main thread
// only.
class View_AbstractKeyboardChannelGain : public View_AbstractKeyboardNumeric {
    Q_OBJECT
public:
    static constexpr const char* kSelectedChannelAddress = "/ConsoleSetup/Common:0/SelectedCH:0";

    View_AbstractKeyboardChannelGain(UIWidgets::ViewInfo* info, QWidget* parent, const char* titleImage,
                                     const char* gainAddress);
    ~View_AbstractKeyboardChannelGain() override;

    // "#SEL_CH" becomes the channel's address; true always, so that no
    // ancestor expands this view's addresses.
    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;

    const ZorvanChInfo& channel() const { return m_channel; }

private:
    ZorvanChInfo m_channel;
};

// "View_KeyboardInputGain": the digital gain "#SEL_CH/Input:0/Gain:0", opened
// by the input page.
class View_KeyboardInputGain : public View_AbstractKeyboardChannelGain {
    Q_OBJECT
public:
    View_KeyboardInputGain(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardInputGain() override;
};

// "View_KeyboardOutGain": the output gain "#SEL_CH/Output:0/Gain:0", opened
// by the output page.
class View_KeyboardOutGain : public View_AbstractKeyboardChannelGain {
    Q_OBJECT
public:
    View_KeyboardOutGain(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardOutGain() override;
};

}  // namespace ZORVAN
