/*
 * Checks the table of command modules that a console is built from, both by reading its rows
 * directly and by typing lines and comparing what comes back. The rows must keep their number,
 * order, names and descriptions, and the top help must print them in that same order. Registration
 * is tested by filling the empty Sync row, then typing a command that has to reach the new
 * handler. The handler stays in the table after that test, so the other tests should not expect
 * Sync to be empty.
 */
#include "dbgc_ModuleTable.h"

#include "dbgc_module_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dbgctest::CapturingChannel;
using dbgctest::contains;

TEST(DbgcModuleTable, TopRowAndItsHelp) {
  std::uint32_t count = 0;
  const DBGC::CommandModule* modules = DBGC::getCommandModules(&count);
  ASSERT_NE(modules, nullptr);
  ASSERT_GE(count, 1u);
  EXPECT_STREQ(modules[0].name, "Top");

  CapturingChannel channel;
  DBGC::DebugConsole console;
  ASSERT_EQ(console.initialize(nullptr, &channel, modules, count), 0u);
  channel.input = "?\r";
  ASSERT_EQ(console.process(), 0u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(channel.output.rfind("?\r\nTop Command help -----------------\n", 0), 0u);
  EXPECT_NE(channel.output.find("Top         基本コマンド\n"), std::string::npos);
  EXPECT_NE(channel.output.find("Mms         MMSコマンド\n\nTop>"), std::string::npos);

  channel.output.clear();
  channel.input = "anything\r";
  ASSERT_EQ(console.process(), 0u);
  // An unknown word at the top level is ignored without an error line, whereas the handler called
  // with no words at all fails.
  EXPECT_EQ(channel.output, "anything\r\nTop>");
  EXPECT_EQ(DBGC::dbgc_ModuleTop(&console, 0, nullptr), 0x80000000u);
}

TEST(DbgcModuleTable, ElevenRowsInOrderAndTheTopHelpListsEachOnce) {
  std::uint32_t count = 0;
  const DBGC::CommandModule* modules = DBGC::getCommandModules(&count);
  // Stops the test on a different count, since the loop below uses it to index the eleven expected
  // rows.
  ASSERT_EQ(11u, count);
  const struct {
    const char* name;
    const char* description;
  } expected[] = {{"Top", "基本コマンド"},
                  {"Thread", "Threadコマンド"},
                  {"Dsp", "DSPコマンド"},
                  {"Hui", "HUIコマンド"},
                  {"Scene", "Sceneコマンド"},
                  {"Library", "Libraryコマンド"},
                  {"Initialize", "Initializeコマンド"},
                  {"RecPlay", "RecPlayコマンド"},
                  {"Sync", "Syncコマンド"},
                  {"SlotCtrl", "SlotControlコマンド"},
                  {"Mms", "MMSコマンド"}};
  dbgctest::TypedConsole console;
  ASSERT_EQ(0u, console.result);
  const std::string help = console.run("/top help");
  std::size_t previous = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(expected[i].name, modules[i].name);
    EXPECT_STREQ(expected[i].description, modules[i].description);
    char line[96];
    // The name is padded to 12 columns, so "Thread" gets six spaces. The leading line end ties the
    // match to a whole row, not to the same words elsewhere in the help.
    std::snprintf(line, sizeof(line), "\n%-12s%s\n", expected[i].name, expected[i].description);
    const std::size_t at = help.find(line);
    ASSERT_NE(std::string::npos, at);
    EXPECT_EQ(std::string::npos, help.find(line, at + 1));
    // Holds for the first row as well, where previous is 0, because the echoed command stands
    // before the help.
    EXPECT_GT(at, previous);  // table order
    previous = at;
  }
}

// Prints the count and first word it receives, which shows that the module name is not passed on:
// "/sync discover" arrives as one word, "discover".
HResult dbgcTestSyncHandler(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  (void)console->print("sync handler: %d %s\n", argc, argv[0].c_str());
  return 0;
}

HResult dbgcTestOtherHandler(DBGC::DebugConsole*, int, const DBGC::StringElement*) { return 0; }

TEST(DbgcModuleTable, RegistrationFillsANamedEmptyRowOnce) {
  // The order of the rows matters: the first fills Sync, and the next two depend on it being
  // filled.
  const struct {
    const char* name;
    DBGC::CommandHandler handler;
    HResult expected;
  } cases[] = {
      {"Sync", dbgcTestSyncHandler, 0},
      {"Sync", dbgcTestSyncHandler, 0},             // the same again: nothing changes
      {"Sync", dbgcTestOtherHandler, 0x80000000u},  // a row has one handler
      {"Top", dbgcTestOtherHandler, 0x80000000u},   // served here
      {"sync", dbgcTestSyncHandler, 0x80000000u},   // exact spelling
      {"Nope", dbgcTestSyncHandler, 0x80000000u},
      {nullptr, dbgcTestSyncHandler, 0x80000000u},
      {"Scene", nullptr, 0x80000000u},
  };
  for (const auto& c : cases) {
    // A null name cannot be made into trace text, so it gets a placeholder.
    SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
    EXPECT_EQ(c.expected, DBGC::registerCommandModule(c.name, c.handler));
  }
  std::uint32_t count = 0;
  // Row 8 is Sync, counting from Top at 0. It must still hold the first handler after the refused
  // attempt to replace it.
  EXPECT_EQ(DBGC::getCommandModules(&count)[8].handler, &dbgcTestSyncHandler);
  EXPECT_EQ(DBGC::getCommandModules(&count)[0].handler, &DBGC::dbgc_ModuleTop);

  dbgctest::TypedConsole console;
  EXPECT_TRUE(contains(console.run("/sync discover"), "sync handler: 1 discover\n"));
}

}  // namespace
