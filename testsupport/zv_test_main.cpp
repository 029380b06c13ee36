// The main of every test program (cmake/ZvCommon.cmake, zv_add_test).
//
// Standard output shows the warnings and errors of the debug output and
// GoogleTest's own lines, not the information lines of the libraries (a
// thread started or stopped, a file read): a failing test's output is then
// its failure, not pages of routine lines. The debug output's channels
// still get every line.
//
// Every test starts with that terminal echo (dbgc_setTerminalEcho), set by a
// GoogleTest event listener before the test's fixture is made, and whatever
// the test chose for itself is undone when it ends: a test that reads what
// standard output shows (a capture of it) chooses the echo it reads in its
// body or in its fixture's SetUp (a choice made for a whole test suite does
// not reach its tests), and that choice never reaches another test, whatever
// their order.
//
// A program without the debug output (no dbgc linked) runs as GoogleTest's
// own main would.

#include "dbgc_console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// A weak reference: a program whose code never prints debug output links no
// dbgc, and the function is then null.
void dbgc_setTerminalEcho(DBGC::TerminalEcho echo) __attribute__((weak));

namespace {

// What standard output shows outside of a test's own choice.
constexpr DBGC::TerminalEcho kZvTestEcho = DBGC::TerminalEcho::kWarningsAndErrors;

void zvSetTestEcho()
{
    if (&dbgc_setTerminalEcho != nullptr) {
        dbgc_setTerminalEcho(kZvTestEcho);
    }
}

// Gives every test the same terminal echo at its start and takes back the
// test's own choice at its end.
class ZvTerminalEchoListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { zvSetTestEcho(); }
    void OnTestEnd(const ::testing::TestInfo&) override { zvSetTestEcho(); }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    zvSetTestEcho();
    // GoogleTest owns the listener from here on.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ZvTerminalEchoListener);
    return RUN_ALL_TESTS();
}
