// The self-test tables of the console and rack sets: counts, command ids,
// group entries, command targets and the measurement rows, with the bounds
// of every lookup.
#include "Diag/DiagTestTables.h"

#include "comctrl_DiagCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace ZORVAN;

class DiagTables : public ::testing::Test {
protected:
    void TearDown() override { setDiagProductKind(0); }
};

TEST_F(DiagTables, ConsoleLookupsAnswerTheListedCommands)
{
    setDiagProductKind(0);
    EXPECT_EQ(diagCategoryCommandCount(7), 3u);
    EXPECT_EQ(diagCommandId(13, 2), 87u);
    EXPECT_EQ(diagCommandId(3, 7), kDiagNoCommand);
    EXPECT_EQ(diagCommandId(16, 0), kDiagNoCommand);
    EXPECT_EQ(diagCategoryFirstCommand(10), 66u);
    EXPECT_EQ(diagCategoryFirstCommand(16), 0u);
    EXPECT_EQ(diagCategoryCommandCount(16), 0u);
    EXPECT_EQ(diagCategoryCommands(16), nullptr);
    const DiagGroupEntry* ha = diagGroupCategory(4, 14);
    ASSERT_NE(ha, nullptr);
    EXPECT_EQ(ha->category, 14u);
    EXPECT_EQ(ha->enabled & 0xFFu, 1u);
    EXPECT_EQ(ha->defaultSelection, 2u);
    EXPECT_EQ(diagCommandTargets(0, 6), nullptr);
    EXPECT_EQ(diagCommandTargets(16, 0), nullptr);
    EXPECT_EQ(diagGroupCategory(0, 16), nullptr);
    EXPECT_EQ(diagGroupCategory(6, 0), nullptr);
    const DiagMeasureRecord& stin = diagMeasureTable()[4];
    EXPECT_EQ(stin.commandId, 106);
    EXPECT_STREQ(stin.label, "[STIN]");
    EXPECT_STREQ(stin.description, "ST IN 1-2 -> OMNI OUT 1-4");
}

// Every record of every category names the command of the same id in the
// command table, or carries its own label; counts stay within 10 and the
// declared count.
TEST_F(DiagTables, RecordsMatchTheCommandTableInBothSets)
{
    for (std::int32_t kind : {0, kDiagRackProductKind}) {
        SCOPED_TRACE(kind);
        setDiagProductKind(kind);
        std::uint32_t total = 0;
        for (std::uint32_t c = 0; c < kDiagCategoryCount; ++c) {
            const DiagCommandRecord* records = diagCategoryCommands(c);
            ASSERT_NE(records, nullptr);
            const std::uint32_t n = diagCategoryCommandCount(c);
            EXPECT_LE(n, kDiagMaxCommandsPerCategory);
            EXPECT_EQ(records[n].commandId, -1) << c;
            for (std::uint32_t k = 0; k < n; ++k) {
                const char* name = DeviceControl::diagGetCommandName(records[k].commandId);
                ASSERT_NE(name, nullptr) << records[k].commandId;
                EXPECT_EQ(diagCommandId(c, k), static_cast<std::uint32_t>(records[k].commandId));
                ++total;
            }
        }
        EXPECT_EQ(total, kind == 0 ? 95u : 83u);
        for (std::uint32_t i = 0; i < kDiagMeasureCount; ++i) {
            const char* name = DeviceControl::diagGetCommandName(diagMeasureTable()[i].commandId);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ("[" + std::string(name) + "]", diagMeasureTable()[i].label);
        }
    }
}

// The rack set keeps the console's declared counts over shorter lists: an
// index past its records answers 10000, never a record past the end.
TEST_F(DiagTables, RackSetStopsAtItsOwnRecords)
{
    setDiagProductKind(kDiagRackProductKind);
    EXPECT_EQ(diagCategoryCommandCount(9), 3u);
    EXPECT_EQ(diagCommandId(9, 0), 64u);
    EXPECT_EQ(diagCommandId(9, 5), kDiagNoCommand);
    EXPECT_EQ(diagCommandId(11, 2), kDiagNoCommand);
    EXPECT_EQ(diagCommandId(12, 1), kDiagNoCommand);
    EXPECT_STREQ(diagMeasureTable()[4].description, "ST IN L/R -> OMNI OUT 9/10");
    // PLCOM offers SWITCH as the rack's group 0 does; group 3 offers nothing.
    EXPECT_EQ(diagGroupCategory(2, 9)->defaultSelection, 2u);
    EXPECT_EQ(diagCommandTargets(9, 2)[2].defaultTarget, 2u);
    for (std::uint32_t c = 0; c < kDiagCategoryCount; ++c) {
        EXPECT_EQ(diagGroupCategory(3, c)->enabled, 0u) << c;
    }
    // CH NAME and FADER are not in the rack's Total group.
    EXPECT_EQ(diagGroupCategory(0, 8)->defaultSelection, 0u);
    EXPECT_EQ(diagGroupCategory(0, 13)->defaultSelection, 0u);
    setDiagProductKind(0);
    EXPECT_EQ(diagCategoryCommandCount(9), 8u);
    EXPECT_EQ(diagCommandId(9, 5), 60u);
}

// The name tables of both sets: the group titles, and category names whose
// ranges hold every command of their category (and the first and last of
// them), so that a name never describes commands another category holds.
TEST_F(DiagTables, NamesAndRangesAgreeWithTheCategoriesInBothSets)
{
    const char* const consoleTitles[] = {"QZ Total Test", "QZ MAINCOM Test", "QZ PNCOM Test",
                                         "QZ PNFDCOM Test", "QZ HACOM Test", "QZ QB48K Test"};
    const char* const names[] = {"VERSION", "CPU PORT", "CPLD",    "SLOT",    "DSP",   "iPod",
                                 "AIN/AOUT", "LCD",     "CH NAME", "SWITCH",  "ALL LED", "LED",
                                 "ENCODER",  "FADER",   "HA GAIN", "QB48-K"};
    for (std::int32_t kind : {0, kDiagRackProductKind}) {
        SCOPED_TRACE(kind);
        setDiagProductKind(kind);
        for (std::uint32_t g = 0; g < kDiagGroupCount; ++g) {
            ASSERT_NE(diagGroupTitle(g), nullptr) << g;
            EXPECT_STREQ(diagGroupTitle(g), g == 2 && kind == kDiagRackProductKind ? "QZ PLCOM Test"
                                                                                     : consoleTitles[g]);
        }
        EXPECT_EQ(diagGroupTitle(kDiagGroupCount), nullptr);
        EXPECT_EQ(diagCategoryName(kDiagCategoryCount), nullptr);
        std::int32_t previousLast = -1;
        for (std::uint32_t c = 0; c < kDiagCategoryCount; ++c) {
            SCOPED_TRACE(c);
            const DiagCategoryName* name = diagCategoryName(c);
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name->name, names[c]);
            const std::uint32_t n = diagCategoryCommandCount(c);
            ASSERT_GT(n, 0u);
            std::int32_t low = diagCategoryCommands(c)[0].commandId;
            std::int32_t high = low;
            for (std::uint32_t k = 0; k < n; ++k) {
                const std::int32_t id = diagCategoryCommands(c)[k].commandId;
                EXPECT_GE(id, name->firstCommand) << id;
                EXPECT_LE(id, name->lastCommand) << id;
                low = std::min(low, id);
                high = std::max(high, id);
            }
            EXPECT_EQ(name->firstCommand, low);
            EXPECT_EQ(name->lastCommand, high);
            // The ranges follow one another without overlap.
            EXPECT_GT(name->firstCommand, previousLast);
            previousLast = name->lastCommand;
        }
    }
    setDiagProductKind(0);
    EXPECT_EQ(diagCategoryName(9)->lastCommand, 62);
    EXPECT_EQ(diagCategoryName(15)->firstCommand, 92);
    EXPECT_EQ(diagCategoryName(15)->lastCommand, 100);
}

// The groups' defaults as the Start page applies them (console set).
TEST_F(DiagTables, GroupDefaultsOfTheConsoleSet)
{
    setDiagProductKind(0);
    struct Row {
        std::uint32_t group, category, selection;
    };
    const Row rows[] = {{0, 0, 2}, {0, 2, 1}, {0, 6, 0}, {0, 13, 1}, {0, 15, 0}, {1, 6, 2},
                        {2, 1, 1}, {3, 13, 2}, {4, 0, 2}, {4, 1, 0}, {5, 0, 2}, {5, 15, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.group) + "/" + std::to_string(r.category));
        EXPECT_EQ(diagGroupCategory(r.group, r.category)->defaultSelection, r.selection);
    }
    EXPECT_EQ(diagGroupCategory(5, 0)->category, 15u);
    // Total: RTC on, PNC_CONNECT offered but off, USB_VBUS_ON not offered.
    const DiagCommandTarget* cpu = diagCommandTargets(1, 0);
    EXPECT_EQ(cpu[0].defaultTarget, 2u);
    EXPECT_EQ(cpu[2].offered, 1u);
    EXPECT_EQ(cpu[2].defaultTarget, 1u);
    EXPECT_EQ(cpu[6].offered, 0u);
    // HACOM: only HA_GAIN_4 of HA GAIN.
    const DiagCommandTarget* ha = diagCommandTargets(14, 4);
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(ha[k].defaultTarget, k == 3 ? 2u : 0u) << k;
    }
}

}  // namespace
