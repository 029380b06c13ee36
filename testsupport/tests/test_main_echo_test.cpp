// The test programs' main (testsupport/zv_test_main.cpp): every test starts
// with standard output narrowed to warnings and errors, and a test's own
// choice of what it shows ends with the test.

#include "dbgc_console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EchoRow {
    const char* name;
    DBGC::TerminalEcho chosen;
};

class TestMainEcho : public ::testing::TestWithParam<EchoRow> {};

// Each row finds the narrowed terminal whatever ran before it in this
// process (shuffled or not), then makes a choice of its own.
TEST_P(TestMainEcho, EveryTestStartsNarrowedWhateverTheOthersChose)
{
    EXPECT_EQ(dbgc_getTerminalEcho(), DBGC::TerminalEcho::kWarningsAndErrors);
    dbgc_setTerminalEcho(GetParam().chosen);
    EXPECT_EQ(dbgc_getTerminalEcho(), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(Choices, TestMainEcho,
                         ::testing::Values(EchoRow{"everything", DBGC::TerminalEcho::kEverything},
                                           EchoRow{"narrowed", DBGC::TerminalEcho::kWarningsAndErrors},
                                           EchoRow{"everything_again", DBGC::TerminalEcho::kEverything}),
                         [](const ::testing::TestParamInfo<EchoRow>& row) { return std::string(row.param.name); });

// A fixture's choice in SetUp holds for its test's body.
class TestMainEchoFixture : public ::testing::Test {
protected:
    void SetUp() override { dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything); }
};

TEST_F(TestMainEchoFixture, TheFixturesChoiceHoldsInTheBody)
{
    EXPECT_EQ(dbgc_getTerminalEcho(), DBGC::TerminalEcho::kEverything);
}

}  // namespace
