#pragma once

#include "View_AbstractSelCh.h"

// The selected-channel page shown when the selected channel has no page to
// show (no module, or a module the channel lacks): black, with one line of
// text. It reads no parameter of its own. Qt main thread only.
namespace ZORVAN {

class View_SelChEmpty : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr const char* kText = "This Channel has nothing to show.";

    View_SelChEmpty(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChEmpty() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ZORVAN
