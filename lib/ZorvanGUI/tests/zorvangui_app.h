#pragma once

// The application of the console GUI tests and scenes: the offscreen
// application of the GUI tests, with the console GUI's widgets and module
// thumbnails handed to the spine as the editor does at start, and the
// process-wide meter pool at rest. Fixtures call it in their set-up every
// time: a test may take a registration away or leave levels in the pool.

#include "ZorvanConsoleGUI.h"
#include "ZorvanMeterPool.h"

#include "gui_test_support.h"

namespace ZgTest {

inline QApplication& consoleApp()
{
    QApplication& app = GuiTest::app();
    ZORVAN::registerConsoleGUI();
    (void)ZORVAN::ZorvanMeterPool::getInstance().reset();
    return app;
}

}  // namespace ZgTest
