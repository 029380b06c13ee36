#pragma once

#include "View_AbstractConfirmationSelCh.h"

#include <QString>

namespace ZORVAN {

// Asks before the compressor of the selected channel goes to one-knob mode;
// OK writes 1 to the one-knob switch named by "_ModelAdrs" (nothing without
// it). Closes unanswered when another channel is selected. Qt main thread
// only.
class View_ConfirmCompOneKnob : public View_AbstractConfirmationSelCh {
    Q_OBJECT
public:
    static constexpr const char* kMessage = "Set to 1-knob COMP Mode?";

    View_ConfirmCompOneKnob(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmCompOneKnob() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;
    const QString& targetAddress() const { return m_target; }

private:
    QString m_target;
};

}  // namespace ZORVAN
