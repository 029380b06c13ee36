#pragma once

// The fixed tables of the factory self-test: the test categories with their
// command records, the test groups with the categories and commands each
// offers and selects by default, and the measurement set-ups. Two complete
// sets, one for the consoles and one for the rack model; a module-wide
// product kind chooses between them (4 the rack set, any other value the
// console set; 0 at start, which nothing in the editor changes).
//
// Threads: the tables are constant; the product kind is meant to be set
// before the lookups are used (Qt main thread).

#include <cstdint>

namespace ZORVAN {

// One test command of a category.
struct DiagCommandRecord {
    std::int32_t commandId;  // row of the diagnostic command table; -1 ends a list
    std::int32_t kind;       // 0 automatic, 1 operator action, 2 operator judgment, 4 special screen
    std::int32_t timeout;    // milliseconds
    const char* label;       // text of the Sub page row
    const char* prompt;      // operator prompt; may be empty
};

// One entry of a test group: category button i of the Main page.
struct DiagGroupEntry {
    std::uint32_t category;
    std::uint32_t reserved;          // always 0
    std::uint32_t enabled;           // low byte 1: the group offers the category
    std::uint32_t defaultSelection;  // TargetCategory: 2 on, 1 off, 0 not offered
};

// Whether a group offers one command of a category, and its default.
struct DiagCommandTarget {
    std::uint32_t offered;        // 1 or 0
    std::uint32_t defaultTarget;  // 2 on, 1 off, 0 not offered
};

// A category's name with the first and last command id it holds.
struct DiagCategoryName {
    const char* name;
    std::int32_t firstCommand;
    std::int32_t lastCommand;
};

// One set-up of the Measure page.
struct DiagMeasureRecord {
    std::int32_t commandId;
    const char* label;
    const char* description;
};

constexpr std::uint32_t kDiagCategoryCount = 16;
constexpr std::uint32_t kDiagGroupCount = 6;
constexpr std::uint32_t kDiagMaxCommandsPerCategory = 10;
constexpr std::uint32_t kDiagMeasureCount = 11;
// What diagCommandId answers where a category has no such command.
constexpr std::uint32_t kDiagNoCommand = 10000;
constexpr std::int32_t kDiagRackProductKind = 4;

void setDiagProductKind(std::int32_t kind);
std::int32_t diagProductKind();

// The number of records before the terminator, at most 10 and no more than
// the declared count; 0 for a category above 15.
std::uint32_t diagCategoryCommandCount(std::uint32_t category);
// The command id of a category's record, or 10000 when the category is above
// 15, the index is not below the declared count or lies past the records.
std::uint32_t diagCommandId(std::uint32_t category, std::uint32_t index);
// The first command's id; 0 when none or out of range.
std::uint32_t diagCategoryFirstCommand(std::uint32_t category);
// The records of a category, ended by a record of id -1; null above 15.
const DiagCommandRecord* diagCategoryCommands(std::uint32_t category);
// Null when the group is above 5 or the category above 15.
const DiagGroupEntry* diagGroupCategory(std::uint32_t group, std::uint32_t category);
// One record per command of the category (10 slots); null out of range.
const DiagCommandTarget* diagCommandTargets(std::uint32_t category, std::uint32_t group);
// The 11 records of the Measure page's buttons 1 to 11.
const DiagMeasureRecord* diagMeasureTable();
// The title of a test group ("QZ Total Test" .. "QZ QB48K Test"; the rack
// set's third is "QZ PLCOM Test"); null above 5. No screen shows them.
const char* diagGroupTitle(std::uint32_t group);
// The name of a category with the range of command ids its records hold
// (the rack set's own for its SWITCH, LED and ENCODER lists); null above
// 15. No screen shows them.
const DiagCategoryName* diagCategoryName(std::uint32_t category);

}  // namespace ZORVAN
