#pragma once

#include "View_AbstractMain.h"

// The base of every selected-channel page of "LayerMain" (input, EQ, gate,
// compressor, ... and the empty page): 696 pixels wide right of the
// navigation strip, "#SEL_CH" expanded to the selected channel, the strip
// opened or notified beside the page, the page recorded as the last module
// of the channel's kind, and the page that fits a newly selected channel:
// the same page rebound when the channel has its module, else the page last
// shown for the channel's kind (or the empty page).
//
// A page derives from it, sets its object name to its registered view name,
// builds its widgets with "#SEL_CH" addresses from slot 1 upward, and calls
// the base first in onOpen, modelValueChangedEvent, onClose and onNotify
// (stopping its own work when modelValueChangedEvent fails: the channel view
// covers it). Its module id comes from its registered view name (moduleId).
// Qt main thread only.
namespace ZORVAN {

class View_AbstractSelCh : public View_AbstractMain {
    Q_OBJECT
public:
    static constexpr int kNavigationWidth = 104;
    static constexpr int kPageWidth = 696;

    View_AbstractSelCh(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_AbstractSelCh() override;

    bool expandAddress(QObject* origin, QString& address) override;
    // The base opening (its result is the result), the page at x 104, the
    // navigation strip opened or notified with the arguments and "ViewType"
    // 0, then the module bookkeeping: the page's module recorded for the
    // channel's kind, or the empty page opened (posted) when the channel
    // lacks it; 0x80000000 when the console GUI system is missing.
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    // Slot 0: the page rebound to the new channel when it has the page's
    // module, else the page remembered for its kind opened. 0x80000000 when
    // the channel view covers the page (the page then skips its own work).
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    // Opens the page last shown for the channel's kind (the empty page for
    // none) and writes its module id; 0x80000000 without console GUI system.
    HResult openRememberedPage(const ZorvanChInfo& channel);
    // Writes the id (signed) to "/ConsoleStatus/GUI:0/Module:0";
    // 0x80000000 when it does not resolve.
    HResult setCurrentModule(std::int32_t moduleId);
};

}  // namespace ZORVAN
