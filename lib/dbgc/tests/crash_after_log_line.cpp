// A program that logs one error line and crashes at once: the child process
// of the test of what a redirected standard output keeps through a crash
// (redirected_output_test.cpp). Its argument is the text of the line after
// "[E] "; the output is as the editor has it (warnings and errors shown).
#include "dbgc_console.h"
#include "hlib_debug.h"
#include "os_support.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (os_init() != OS_OK) {
        return 2;
    }
    dbgc_setTerminalEcho(DBGC::TerminalEcho::kWarningsAndErrors);
    dbgc_setEnabled(true);
    H_LOG("[E] %s\n", argc > 1 ? argv[1] : "");
    std::abort();
}
