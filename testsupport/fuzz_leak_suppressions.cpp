#include <sanitizer/lsan_interface.h>

// The leak checker's own rules for every fuzz target, its replay program and
// its libFuzzer build alike, for memory kept to the end of the run on
// purpose. A target that builds a console memory builds it once for the
// whole run and keeps it to its end; the memory engine keeps its node lists
// in heap regions of its own (mmsAlloc), which the leak checker does not
// scan, so each block only they point to looks unreferenced at the exit.
// Fontconfig, under a target that draws text, keeps a cache for the life of
// the process. A target that meets neither never uses the rules. A fuzz
// folder's lsan.supp (through LSAN_OPTIONS) adds rules of its own target.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:mmsAlloc\n"
           "leak:libfontconfig.so\n";
}
