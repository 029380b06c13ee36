#pragma once

#include "View_AbstractConfirmation.h"

namespace ZORVAN {

// Asks before the +48 V phantom master switch changes; OK switches it to
// the other state. Opened by the setup menu after its permission check.
// Qt main thread only.
class View_ConfirmPhantomMaster : public View_AbstractConfirmation {
    Q_OBJECT
public:
    static constexpr const char* kMessage = "Are you sure you want to change +48V Phantom Master?";
    static constexpr const char* kPhantomMasterAddress = "/Setup/PhantomMaster:0/On:0";

    View_ConfirmPhantomMaster(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmPhantomMaster() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;
};

}  // namespace ZORVAN
