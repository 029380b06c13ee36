#pragma once

// The application of the console GUI tests and scenes: the offscreen
// application of the GUI tests, with the console's fonts registered, the
// console GUI's widgets and module thumbnails handed to the spine as the
// editor does at start, and the process-wide meter pool at rest. Fixtures
// call it in their set-up every time: a test may take a registration away
// or leave levels in the pool.

#include "ZorvanConsoleGUI.h"
#include "ZorvanGUIResources.h"
#include "ZorvanMeterPool.h"

#include "gui_test_support.h"

#include <QFile>

namespace ZgTest {

// The console's own fonts, as the console's start registers them, for a test
// that measures text: false when the font files were not built. The
// resource cache keeps the first font given for an id, and a font that was
// resolved before its file was added stays on the fallback family, so the
// application registers them once, at its start (see consoleApp).
inline bool consoleFontsLoaded()
{
    const QString fontDir = QStringLiteral(ZV_SYSTEM_DATA_DIR "/QZ6/Font");
    if (!QFile::exists(fontDir + QStringLiteral("/mplus-1c-medium.ttf"))) {
        return false;
    }
    return ZORVAN::loadConsoleFontsFrom(fontDir) == 0u;
}

inline QApplication& consoleApp()
{
    QApplication& app = GuiTest::app();
    static const bool fonts = consoleFontsLoaded();
    (void)fonts;
    ZORVAN::registerConsoleGUI();
    (void)ZORVAN::ZorvanMeterPool::getInstance().reset();
    return app;
}

}  // namespace ZgTest
