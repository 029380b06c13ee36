#pragma once

#include "View_AbstractConfirmationSelCh.h"

#include <cstdint>

namespace ZORVAN {

// Asks before the input source of a run of input channels changes
// ("_StartCh" the first channel, 0-based over both input blocks;
// "_ChNumber" how many; "_Select" 0 INPUT, 1 USB, else SLOT). OK writes the
// source to every channel of the run the current user may patch, up to the
// last input channel, and reports "WMID_PERMISSION_DENIED" once when any
// was refused, else "WMID_GENERIC_DONE". Closes unanswered when another
// channel is selected. Qt main thread only.
class View_ConfirmInput : public View_AbstractConfirmationSelCh {
    Q_OBJECT
public:
    View_ConfirmInput(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmInput() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;

    static QString sourceText(std::uint32_t select);
    std::uint32_t firstChannel() const { return m_first; }
    std::uint32_t channelCount() const { return m_count; }
    std::uint32_t sourceSelect() const { return m_select; }

private:
    std::uint32_t m_first = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_select = 0;
};

}  // namespace ZORVAN
