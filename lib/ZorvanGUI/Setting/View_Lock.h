#pragma once

#include "View_AbstractService.h"

// The console's lock screen, present only as its unlock handler: the
// editor builds and opens no lock screen. Its owner binds view parameter
// slot 2 (a text: when it holds one the authorization keyboard asks for the
// password) and slot 3 (the user account's index). Qt main thread only.
namespace ZORVAN {

class View_Lock : public View_AbstractService {
    Q_OBJECT
public:
    View_Lock(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_Lock() override;

public Q_SLOTS:
    // With a text in slot 2 opens "View_KeyboardAuthorization" (posted) with
    // "_UserAccountIndex" = slot 3 (-1 when unbound) and "_Mode" = 3; in
    // every case closes "LayerLogin" (posted).
    void unlocked();
};

}  // namespace ZORVAN
