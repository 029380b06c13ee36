#pragma once

#include "View_AbstractMain.h"

// The base of the navigation strip of "LayerNavigation": a main-layer view
// of its layer's size that expands "#SEL_CH" in its addresses to the
// selected channel and whose closing leaves the context-menu layer alone.
// Qt main thread only.
namespace ZORVAN {

// Every occurrence of "#SEL_CH" (case-sensitive) in address replaced by the
// channel's address text ("/Mixing/InputChannel:5"; "/Setup/Monitor:0" for
// a monitor; empty for kinds 0 to 2 and "??" for an invalid channel, so that
// the address binds to nothing).
void expandSelectedChannelMacro(QString& address, const ZorvanChInfo& channel);

class View_AbstractNavigation : public View_AbstractMain {
    Q_OBJECT
public:
    View_AbstractNavigation(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_AbstractNavigation() override;

    // "#SEL_CH"; answers true whether or not it replaced anything, which
    // ends the expansion at this view.
    bool expandAddress(QObject* origin, QString& address) override;
    // Closes nothing; 0.
    HResult onClose() override;
};

}  // namespace ZORVAN
