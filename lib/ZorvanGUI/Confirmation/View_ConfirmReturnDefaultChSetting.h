#pragma once

#include "View_AbstractConfirmationSelCh.h"

#include "ZorvanChInfo.h"

#include <QString>

#include <cstdint>

namespace ZORVAN {

// Asks before a channel, or one module of it, returns to its initial
// values ("_CopyType": 1 the whole channel, 5 EQ, 6 gate, 7 compressor,
// 10 effect, 11 graphic EQ, 17 delay; "_ChInfoData" the channel code;
// "_ViewName" the screen that asked, refreshed afterwards). OK resets
// through the copy buffer and reports "WMID_MENU_DEFAULT" or
// "WMID_OPERATION_FAILED". Opened with arguments it cannot use, it shows
// only Close, and Close then only closes. Closes unanswered when another
// channel is selected. Qt main thread only.
class View_ConfirmReturnDefaultChSetting : public View_AbstractConfirmationSelCh {
    Q_OBJECT
public:
    View_ConfirmReturnDefaultChSetting(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmReturnDefaultChSetting() override;

    // 8 (nothing asked) for arguments it cannot use.
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;

    // The subject of a copy type for a channel ("EQ", the channel's name
    // for 1); empty for a type outside the table.
    static QString subjectOf(std::uint32_t copyType, const ZorvanChInfo& channel);
    bool isUsable() const { return m_usable; }
    const QString& subject() const { return m_subject; }

private:
    ZorvanChInfo m_channel;
    std::uint32_t m_copyType = 0;
    QString m_subject;
    QString m_viewName;
    bool m_usable = false;
};

}  // namespace ZORVAN
