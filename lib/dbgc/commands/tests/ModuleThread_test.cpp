#include "dbgc_ModuleTable.h"

#include "dbgc_module_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

namespace {

using dbgctest::contains;

const char kThreadError[] = "Error: Module=thread, ResultCode=-2147483648(0x80000000)\n";

class DbgcModuleThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0u, m_os.result());
    ASSERT_EQ(0u, m_console.result);
    ASSERT_EQ(0u, m_worker.begin("DbgcWorker"));
    ASSERT_EQ(0u, m_worker.getLogger().clear());
  }
  // The elapse count that the row of the worker shows in a thread list.
  static long workerElapse(const std::string& list) {
    std::smatch m;
    const std::regex row("  DbgcWorker +-?[0-9]+ +[0-9]+ +([0-9]+)   RUN\n");
    return std::regex_search(list, m, row) ? std::stol(m[1].str()) : -1;
  }

  TMS::TMSInitializer m_os;
  dbgctest::RecordingThread m_worker;
  dbgctest::TypedConsole m_console;
};

TEST_F(DbgcModuleThreadTest, ListShowsRunningThreadsAndTheLoopsSinceTheLastList) {
  TMS::AbstractMessage message;
  ASSERT_EQ(0u, message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1));
  // Passes of the worker before the first list (its start, a message).
  ASSERT_EQ(0u, message.send("DbgcWorker"));
  ASSERT_TRUE(m_worker.waitForCount(1));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (m_worker.getLoopCounter() == 0u && std::chrono::steady_clock::now() < end) {
    std::this_thread::yield();  // the pass ends just after its message was recorded
  }
  // Read before the list: the worker may still end a pass meanwhile, which
  // the list then counts as before it or as after it.
  const std::uint32_t before = m_worker.getLoopCounter();
  ASSERT_GT(before, 0u);
  const std::string first = m_console.run("/thread tlist");
  EXPECT_TRUE(contains(first, "/thread tlist\r\n  [ ThreadName ] [TaskID] [LogSize] [ElapseCount] [Status]\n"));
  ASSERT_GE(workerElapse(first), 0) << first;
  const std::uint32_t listed = m_worker.getLoopCounter();

  // Each message is one more pass of the idle worker's loop.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(0u, message.send("DbgcWorker"));
  }
  ASSERT_TRUE(m_worker.waitForCount(4));
  while (m_worker.getLoopCounter() - listed < 3u && std::chrono::steady_clock::now() < end) {
    std::this_thread::yield();
  }
  const std::string second = m_console.run("/thread tlist");
  const std::uint32_t after = m_worker.getLoopCounter();
  const long shown = workerElapse(second);
  // The passes since the first list (at least the three of the messages
  // sent after it), not since the start.
  EXPECT_GE(shown, 3) << second;
  EXPECT_LE(shown, static_cast<long>(after - before)) << second;
}

TEST_F(DbgcModuleThreadTest, LogRangesAndTheirRefusals) {
  EXPECT_EQ(m_console.run("/thread tlog DbgcWorker"), std::string("/thread tlog DbgcWorker\r\n") + kThreadError + "Top>");
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(0u, m_worker.getLogger().log("entry %d\n", i));
  }
  char byId[64];
  std::snprintf(byId, sizeof(byId), "/thread tlog %d 1 2", static_cast<int>(m_worker.getTaskId()));
  const struct {
    const char* line;
    const char* printed;  // null: the module error line
  } cases[] = {
      {"/thread tlog DbgcWorker", "[THREAD:DbgcWorker]\n00)entry 0\n01)entry 1\n02)entry 2\n03)entry 3\nTop>"},
      {"/thread tlog DbgcWorker 0 1000", "[THREAD:DbgcWorker]\n00)entry 0\n01)entry 1\n02)entry 2\n03)entry 3\nTop>"},
      {"/thread tlog DbgcWorker 2", "[THREAD:DbgcWorker]\n02)entry 2\n03)entry 3\nTop>"},
      {byId, "[THREAD:DbgcWorker]\n01)entry 1\n02)entry 2\nTop>"},
      {"/thread tlog DbgcWorker 5 2", nullptr},
      {"/thread tlog DbgcWorker 9", nullptr},  // start past the end
      {"/thread tlog DbgcWorker x", nullptr},
      {"/thread tlog DbgcWorker 1 y", nullptr},
      {"/thread tlog DbgcWorker 99999999999", nullptr},
      {"/thread tlog", nullptr},
      {"/thread tlog NoSuchThread", nullptr},  // the null thread keeps no log
      {"/thread tlog 65535", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string out = m_console.run(c.line);
    EXPECT_EQ(std::string(c.line) + "\r\n" + (c.printed != nullptr ? c.printed : std::string(kThreadError) + "Top>"),
              out);
  }
  EXPECT_EQ(m_console.run("/thread tlogc DbgcWorker"), "/thread tlogc DbgcWorker\r\n[THREAD:DbgcWorker] logs clear\nTop>");
  EXPECT_EQ(0u, m_worker.getLogger().getCount());
  EXPECT_TRUE(contains(m_console.run("/thread tlogc"), kThreadError));
}

TEST_F(DbgcModuleThreadTest, HelpAndOtherWords) {
  const std::string help = m_console.run("/thread ?");
  EXPECT_TRUE(contains(help, "Thread Command help -----------------\n (STA_IDX:start index, END_IDX:end index)\n"));
  EXPECT_TRUE(contains(help, "tlogc {ThreadName|TaskID}                               :thread log clear\n\nTop>"));
  const std::string upper = m_console.run("/thread HELP");
  EXPECT_EQ(upper.substr(upper.find("Thread Command")), help.substr(help.find("Thread Command")));
  EXPECT_EQ(m_console.run("/thread nothing"), "/thread nothing\r\nTop>");
  EXPECT_EQ(m_console.run("thread"), "thread\r\nThread>");
  EXPECT_TRUE(contains(m_console.run("TLIST"), "[Status]\n"));
}

}  // namespace
