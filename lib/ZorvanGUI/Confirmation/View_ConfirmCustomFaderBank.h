#pragma once

#include "View_AbstractConfirmation.h"

#include <cstdint>

// Asks before the custom fader bank changes: "_ConfirmMode" 1 assigns the
// strips "_FaderTop" to "_FaderEnd" (0-based, inclusive) to the rollout
// entry, 2 clears every strip. OK writes the channel code (rollout, or no
// channel) to the strip sources of the model's custom bank and raises
// "WMID_MENU_GENERIC_DONE" or "WMID_MENU_GENERIC_CLEAR". A mode or strip
// that does not read as a number, or a reversed range, keeps the dialog
// from opening. Selecting another channel leaves it open. Qt main thread
// only.
namespace ZORVAN {

class View_ConfirmCustomFaderBank : public View_AbstractConfirmation {
    Q_OBJECT
public:
    View_ConfirmCustomFaderBank(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmCustomFaderBank() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;

    // The strip-source address pattern ("%0" the strip) of a model code.
    static const char* stripAddress(std::uint32_t model);

    std::uint32_t mode() const { return m_mode; }
    std::uint32_t stripCount() const { return m_stripCount; }

private:
    std::uint32_t m_mode = 0;
    std::uint32_t m_faderTop = 0;
    std::uint32_t m_faderEnd = 0;
    std::uint32_t m_stripCount = 0;
};

}  // namespace ZORVAN
