#pragma once

#include "View_AbstractConfirmationSelCh.h"

#include <QStringList>

#include <cstdint>

namespace ZORVAN {

// Asks before a patch is changed: a new source for an output patch
// ("_ConfirmMode" "ChangeOutputPatch"), a new input source of a channel
// ("ChangeInputSelect"), each with one address in "_MMSAddress", the value
// in "_SetValue" and the change in "_Message" ("INPUT 5 -> SLOT 5"); or the
// clearing of every OMNI OUT patch ("ClearOmniOutSetting", "_MMSAddress" a
// list of addresses). OK writes the value (unsigned 32-bit) to the one
// address, or the code of no channel to every address of the list in order
// and then raises "WMID_MENU_GENERIC_CLEAR" once. An address that does not
// resolve is skipped. It does not open (nothing written) without a mode it
// knows, without an address, or, for a change, without a value it can read.
// Like every selected-channel confirmation it closes unanswered when another
// channel is selected. Qt main thread only.
class View_ConfirmChangePatchSelect : public View_AbstractConfirmationSelCh {
    Q_OBJECT
public:
    enum Mode : int { kModeNone = 0, kModeOutputPatch = 1, kModeInputSelect = 2, kModeClearOmniOut = 3 };

    View_ConfirmChangePatchSelect(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmChangePatchSelect() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;

    int mode() const { return m_mode; }
    const QStringList& addresses() const { return m_addresses; }
    std::uint32_t value() const { return m_value; }

private:
    int m_mode = kModeNone;
    QStringList m_addresses;
    std::uint32_t m_value = 0;
};

}  // namespace ZORVAN
