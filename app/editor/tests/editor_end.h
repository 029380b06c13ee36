#pragma once

// How a test or benchmark ends an editor it made in its own process.

#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorSeams.h"

#include <memory>

namespace EdTest {

// Ends an editor a test made, in the order the program ends: its last
// window closed (which stops the System thread), then the thread, the GUI
// and the product folder, and the seams back to the program's own. Any of
// them may be null.
template <class ProductSetup>
void endEditor(std::unique_ptr<ZORVAN::ZorvanClientGUI>& gui,
               std::unique_ptr<ZORVAN::ZorvanClientSystemThread>& system, std::unique_ptr<ProductSetup>& setup)
{
    if (gui != nullptr) {
        gui->onCloseLastWindow();
    }
    system.reset();
    gui.reset();
    setup.reset();
    ZORVAN::ZorvanEditorSeams::reset();
}

}  // namespace EdTest
