/*
 * Checks the code-to-name tables of the panel messages in two ways: single lookups through
 * panelMessageName, and a walk over the rows of each table up to its end row. The lookups cover
 * hits, codes without a row, the end code itself and a null table. The walk pins the row count and
 * the fixed name width of each table, so a row that is added, dropped or not padded with blanks
 * fails here.
 */
#include "ZorvanPanelMessageNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ZORVAN::PanelMessageName;

struct NameCase {
    const char* label;
    const PanelMessageName* table;
    std::int32_t code;
    const char* name;  // null: no row
};

TEST(ZorvanPanelMessageNames, LooksCodesUp)
{
    const NameCase cases[] = {
        {"board kind 67", ZORVAN::PANEL_BOARD_KIND_NAMES, 67, "TCH S "},
        {"board kind 199", ZORVAN::PANEL_BOARD_KIND_NAMES, 199, "FADER "},
        {"board kind 0", ZORVAN::PANEL_BOARD_KIND_NAMES, 0, "APP   "},
        {"common 10", ZORVAN::PANEL_COMMON_COMMAND_NAMES, 10, "App Pause  "},
        {"table 9 code 21", ZORVAN::panelBoardCommandNames(9), 21, "OnOffThrsld"},
        {"table 6 code 128", ZORVAN::panelBoardCommandNames(6), 128, "ModeChange "},
        {"table 1 code 17", ZORVAN::panelBoardCommandNames(1), 17, "SetPhamtom "},
        {"board kind 2 has no row", ZORVAN::PANEL_BOARD_KIND_NAMES, 2, nullptr},
        {"table 9 code 17 has no row", ZORVAN::panelBoardCommandNames(9), 17, nullptr},
        {"the end code is no name", ZORVAN::PANEL_COMMON_COMMAND_NAMES, 255, nullptr},
        {"null table", nullptr, 16, nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        const char* got = ZORVAN::panelMessageName(c.table, c.code);
        if (c.name == nullptr) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.name);
        }
    }
}

TEST(ZorvanPanelMessageNames, EveryTableEndsWithTheEndRowAndKeepsItsWidth)
{
    struct Table {
        const PanelMessageName* rows;
        std::size_t width;
        std::size_t count;
    };
    std::vector<Table> tables = {{ZORVAN::PANEL_BOARD_KIND_NAMES, 6, 17},
                                 {ZORVAN::PANEL_COMMON_COMMAND_NAMES, 11, 10}};
    // Entry t - 1 belongs to table t, since the board tables count from 1: table 5 has 8 rows,
    // table 10 has one. A new table needs an entry here too, or the loop below reads past the
    // array.
    const std::size_t boardCounts[] = {2, 2, 3, 1, 8, 3, 1, 4, 7, 1};
    for (int t = 1; t <= ZORVAN::PANEL_BOARD_COMMAND_TABLE_COUNT; ++t) {
        tables.push_back({ZORVAN::panelBoardCommandNames(t), 11, boardCounts[t - 1]});
    }
    EXPECT_EQ(ZORVAN::panelBoardCommandNames(0), nullptr);
    EXPECT_EQ(ZORVAN::panelBoardCommandNames(11), nullptr);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // The first two entries are not board tables, so board table t is reported as t + 1: table
        // 9 appears as "table 10".
        SCOPED_TRACE("table " + std::to_string(i));
        ASSERT_NE(tables[i].rows, nullptr);
        std::size_t n = 0;
        // The end row is the walk's only bound.
        while (tables[i].rows[n].code != ZORVAN::PANEL_MESSAGE_TABLE_END) {
            EXPECT_EQ(std::strlen(tables[i].rows[n].name), tables[i].width) << tables[i].rows[n].code;
            ++n;
        }
        EXPECT_EQ(n, tables[i].count);
        // EXPECT_STREQ tells null from "", so the end row must hold an empty string and not a null
        // pointer.
        EXPECT_STREQ(tables[i].rows[n].name, "");
    }
}

}  // namespace
