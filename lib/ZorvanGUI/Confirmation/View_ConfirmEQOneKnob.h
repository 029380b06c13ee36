#pragma once

#include "View_AbstractConfirmationSelCh.h"

#include <QString>

namespace ZORVAN {

// Asks before the EQ of the selected channel changes its one-knob mode
// ("Vocal", "Loudness"); OK writes the mode's name ("_Value") as text to the
// parameter "_MmsAddress". Closes unanswered when another channel is
// selected. Qt main thread only.
class View_ConfirmEQOneKnob : public View_AbstractConfirmationSelCh {
    Q_OBJECT
public:
    View_ConfirmEQOneKnob(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmEQOneKnob() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;
    const QString& modeName() const { return m_mode; }
    const QString& targetAddress() const { return m_target; }

private:
    QString m_mode;
    QString m_target;
};

}  // namespace ZORVAN
