#pragma once

#include "gui_PAButton.h"

#include <QString>

#include <cstdint>
#include <map>

namespace ZORVAN {

// An on/off button that stands for a bit mask in one or more parameters at
// once: each bound parameter slot carries its own mask. The button shows on
// (face 1) when every bound mask is fully set, off (face 0) when none is,
// and partial (face 2) otherwise; a press on a button that is on clears the
// masks in every bound parameter, otherwise it sets them. A mask of 0 stands
// for the whole value: on when the value is 0, and any press writes 0.
// A toggle button at release; its type cannot be changed. Qt main thread
// only.
class WidgetButtonForMultiBits : public UIWidgets::PAButton {
    Q_OBJECT
public:
    static constexpr int kFaceCount = 3;

    // Style 0 the plain nine-patch button; 1 and 5 the right-arrow and arrow
    // pictures of the user-level screen; 2 the safe switch, 3 the column
    // header arrow, 4 the round row button of the recall-safe list; 6 the
    // round user-level button (any other style: 2). holdTime 0 presses at
    // once; the list rows use 300 ms so that a drag scrolls the list.
    WidgetButtonForMultiBits(QWidget* parent, int style, int holdTime);
    ~WidgetButtonForMultiBits() override;

    // Binds address to parameter slot (0-39) with mask, replacing the
    // slot's earlier address and mask. The binding's result.
    HResult addBits(const QString& address, std::int32_t mask, std::uint32_t slot, bool update);

    // 0 off, 1 on, 2 partial (also without any bound parameter).
    int state() const override;
    bool isOn() const override;
    // Sets (state 1 or 2) or clears (state 0) every bound mask; a mask-0
    // entry takes 0 whatever the state. 0x80000000 and no write for a
    // state outside 0-2; the confirm flag is ignored.
    HResult setState(int index, bool confirm) override;
    // The button stays a toggle at release whose state comes from its
    // parameters: both refuse with 0x80000000.
    HResult setButtonType(std::uint32_t type) override;
    HResult setStateLinked(bool linked) override;

    int style() const { return m_style; }
    const std::map<std::uint32_t, std::int32_t>& bits() const { return m_bits; }

private:
    int m_style;
    std::map<std::uint32_t, std::int32_t> m_bits;
};

}  // namespace ZORVAN
