// The main of every test program (cmake/ZvCommon.cmake, zv_add_test).
//
// Standard output shows the warnings and errors of the debug output and
// GoogleTest's own lines, not the information lines of the libraries (a
// thread started or stopped, a file read): a failing test's output is then
// its failure, not pages of routine lines. The debug output's channels
// still get every line.
//
// The program is linked with three functions wrapped (-Wl,--wrap):
// - testing::internal::CaptureStdout and GetCapturedStdout: a test that
//   captures standard output reads every line, as it did before, while it
//   captures;
// - dbgc_setTerminalEcho: once a test (or the code it runs) chooses what
//   standard output shows, its choice stands for the rest of the program
//   and the capture changes nothing any more.
// A program without the debug output (no dbgc linked) runs as GoogleTest's
// own main would.

#include "dbgc_console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

// The wrapped functions under their mangled names. The debug output's are
// weak: a program whose code never prints debug output has no dbgc.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {
void __real__Z20dbgc_setTerminalEchoN4DBGC12TerminalEchoE(DBGC::TerminalEcho echo) __attribute__((weak));
void __real__ZN7testing8internal13CaptureStdoutEv();
std::string __real__ZN7testing8internal17GetCapturedStdoutB5cxx11Ev();
}

namespace {

// Set once anything but this file chose the terminal echo.
std::atomic<bool> g_zvEchoChosen{false};

void zvTestEcho(DBGC::TerminalEcho echo)
{
    if (!g_zvEchoChosen.load() && &__real__Z20dbgc_setTerminalEchoN4DBGC12TerminalEchoE != nullptr) {
        __real__Z20dbgc_setTerminalEchoN4DBGC12TerminalEchoE(echo);
    }
}

}  // namespace

extern "C" {
void __wrap__Z20dbgc_setTerminalEchoN4DBGC12TerminalEchoE(DBGC::TerminalEcho echo)
{
    g_zvEchoChosen.store(true);
    __real__Z20dbgc_setTerminalEchoN4DBGC12TerminalEchoE(echo);
}

void __wrap__ZN7testing8internal13CaptureStdoutEv()
{
    zvTestEcho(DBGC::TerminalEcho::kEverything);
    __real__ZN7testing8internal13CaptureStdoutEv();
}

std::string __wrap__ZN7testing8internal17GetCapturedStdoutB5cxx11Ev()
{
    std::string out = __real__ZN7testing8internal17GetCapturedStdoutB5cxx11Ev();
    zvTestEcho(DBGC::TerminalEcho::kWarningsAndErrors);
    return out;
}
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    zvTestEcho(DBGC::TerminalEcho::kWarningsAndErrors);
    return RUN_ALL_TESTS();
}
