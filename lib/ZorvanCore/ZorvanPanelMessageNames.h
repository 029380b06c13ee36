#pragma once

#include <cstdint>

// Display names of the codes of the messages that the console's hardware user
// interface exchanges with its panel boards: the board kinds, the common
// commands and ten tables of board-specific commands. Constant data, read by
// nothing in this program (the editor has no panel link); a reader that prints
// panel messages looks codes up here.
//
// Every table is an array of rows ended by the row {255, ""}. Names are
// fixed-width and padded with blanks: 6 characters for board kinds, 11 for
// the command tables.
namespace ZORVAN {

struct PanelMessageName {
    std::int32_t code;
    const char* name;
};

// The code that ends every table.
constexpr std::int32_t PANEL_MESSAGE_TABLE_END = 255;

extern const PanelMessageName PANEL_BOARD_KIND_NAMES[];
extern const PanelMessageName PANEL_COMMON_COMMAND_NAMES[];

// The number of board-specific command tables (numbered 1..10).
constexpr int PANEL_BOARD_COMMAND_TABLE_COUNT = 10;

// Board-specific command table number (1..10), or null for another number.
// Board-specific codes start at 16; the common commands use 1..10.
[[nodiscard]] const PanelMessageName* panelBoardCommandNames(int table);

// The name of code in table (a table ended by {255, ""}), or null when the
// table is null or has no row for code (the end row itself has no name).
[[nodiscard]] const char* panelMessageName(const PanelMessageName* table, std::int32_t code);

}  // namespace ZORVAN
