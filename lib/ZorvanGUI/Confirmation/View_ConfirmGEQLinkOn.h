#pragma once

#include "View_AbstractConfirmationSelCh.h"

#include "ZorvanChInfo.h"

#include <cstdint>

// Asks before the graphic EQs of a Mix or Stereo pair are linked ("_ChInfoData"
// the channel's code), because linking copies one channel's graphic EQ onto
// the other: the message names the direction ("AUX5  <-  AUX6", "L  ->  R").
// OK switches link type 4 on for the channel it was opened for, whatever
// channel is selected meanwhile; the pair split, or its GEQ link changed
// elsewhere, closes the dialog without acting. Any other channel kind, or
// a code that is no channel, keeps it from opening. Qt main thread only.
class QLabel;

namespace ZORVAN {

class View_ConfirmGEQLinkOn : public View_AbstractConfirmationSelCh {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotRelation = 1;
    static constexpr std::uint32_t kSlotLink = 2;
    static constexpr std::uint32_t kGEQLinkType = 4;
    // The message's margin in the panel for the wider Mix texts.
    static constexpr int kMixMargin = 12;

    View_ConfirmGEQLinkOn(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmGEQLinkOn() override;

    // "#SEL_CH" becomes the dialog's own channel; the search goes on above.
    bool expandAddress(QObject* origin, QString& address) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    // Slots 1 and 2 close the dialog (posted); the selected channel does not.
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onDone() override;

    // The direction of the copy for the channel; empty for a kind without a
    // graphic-EQ link.
    static QString directionText(const ZorvanChInfo& channel);

    const ZorvanChInfo& channel() const { return m_channel; }

private:
    ZorvanChInfo m_channel;
    int m_messageWidth = 320;
};

}  // namespace ZORVAN
