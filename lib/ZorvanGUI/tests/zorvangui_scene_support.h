#pragma once
// The common start of a screenshot scene program: it takes one argument, the
// PNG path to write, and draws with our pictures and the console fonts.

#include "ZorvanGUIResources.h"
#include "ZorvanResources.h"
#include "gui_test_support.h"
#include "hlib_result.h"

#include <QString>
#include <cstdio>

namespace ZgScene {

// 0 to go on, else the program's exit code (2 for a missing argument, 1 when
// the pictures cannot be registered).
inline int start(int argc, const char* program)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", program);
        return 2;
    }
    (void)GuiTest::app();
    if (hlib_failed(ZORVAN::registerResources())) {
        std::fprintf(stderr, "cannot register the pictures\n");
        return 1;
    }
    (void)ZORVAN::loadConsoleFontsFrom(QStringLiteral(ZV_SYSTEM_DATA_DIR "/QZ6/Font"));
    return 0;
}

}  // namespace ZgScene
