#pragma once

#include "View_AbstractConfirmation.h"

#include <QRect>

namespace ZORVAN {

// Shows a pending warning that needs confirming ("_Message", "_Level": 0
// information, 2 error, else warning icon) with one Close button; when it
// has closed, the warning manager drops that warning so that the next one
// can be shown. Its instance lives on between openings. Qt main thread
// only.
class View_ConfirmWarning : public View_AbstractConfirmation {
    Q_OBJECT
public:
    // The message label on the panel: wider than a confirmation's, for the
    // longest warnings of the table.
    static constexpr QRect kMessageArea{16, 69, 400, 54};

    View_ConfirmWarning(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmWarning() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onClose() override;
    // The title icon of a level (0 information, 2 error, 1 warning).
    static int iconOfLevel(const QVariant& level);
    int titleIcon() const { return m_icon; }

private:
    int m_icon = 1;
};

}  // namespace ZORVAN
