// What a terminal of warnings and errors shows of a log line: its text, never
// the source file and line that the debug console and the log keep with it.

#include "dbgc_console.h"

#include "dbgc_DataLogger.h"
#include "hlib_debug.h"
#include "zv_os_layer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EchoChannel : public DBGC::IOutputChannel {
 public:
  HResult write(const char* text, std::uint32_t length) override {
    m_text.append(text, length);
    return 0;
  }
  std::string m_text;
};

class TerminalEcho : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DBGC::DataLogger::instance().initialize(0, 30, 30), 0u);
    ASSERT_EQ(dbgc_addOutputChannel(&m_channel), 0u);
    dbgc_setEnabled(true);
  }
  void TearDown() override {
    dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything);
    dbgc_setEnabled(false);
    (void)dbgc_removeOutputChannel(&m_channel);
    (void)DBGC::DataLogger::instance().finalize();
  }
  EchoChannel m_channel;
};

// Each row prints once on a terminal of warnings and errors: the channels
// get the console line (the location first), the terminal the text alone
// or nothing.
TEST_F(TerminalEcho, AWarningsTerminalShowsLogLinesWithoutTheirSourceLocation) {
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kWarningsAndErrors);
  const struct {
    const char* name;
    void (*print)();
    const char* console;  // what the channels get
    const char* terminal;
  } rows[] = {
      {"logged warning",
       [] {
         (void)hlib_logLocation("/src/Reader.cpp", 51);
         (void)hlib_logPrintf("[W] Reader - %s left out\n", "x");
       },
       "Reader.cpp             \t[   51]:\t[W] Reader - x left out\n", "[W] Reader - x left out\n"},
      {"logged error",
       [] {
         (void)hlib_logLocation("C:\\src\\Writer.cpp", 7);
         (void)hlib_logPrintf("[E] Writer - cannot open\n");
       },
       "Writer.cpp             \t[    7]:\t[E] Writer - cannot open\n", "[E] Writer - cannot open\n"},
      {"logged information",
       [] {
         (void)hlib_logLocation("Backup.cpp", 3);
         (void)hlib_logPrintf("[i] memory backed up\n");
       },
       "Backup.cpp             \t[    3]:\t[i] memory backed up\n", ""},
      {"debug break", [] { (void)hlib_dbgbrk("/src/Table.cpp", 12); }, "****** H_DBGBRK /src/Table.cpp:[12]\n",
       "****** H_DBGBRK\n"},
      {"plain warning", [] { (void)dbgc_printf("[W] disk %s\n", "full"); }, "[W] disk full\n", "[W] disk full\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    m_channel.m_text.clear();
    ::testing::internal::CaptureStdout();
    row.print();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(m_channel.m_text, row.console);
    EXPECT_EQ(out, row.terminal);
  }
}

// Standard output that takes everything (a developer's console) is the
// console line itself, location and all.
TEST_F(TerminalEcho, AnEverythingTerminalShowsTheWholeConsoleLine) {
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything);
  for (const bool brk : {false, true}) {
    SCOPED_TRACE(brk ? "debug break" : "logged warning");
    m_channel.m_text.clear();
    ::testing::internal::CaptureStdout();
    if (brk) {
      (void)hlib_dbgbrk("Table.cpp", 12);
    } else {
      (void)H_LOG("[W] Reader - %s left out\n", "x");
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(m_channel.m_text.empty());
    EXPECT_EQ(out, m_channel.m_text);
  }
}

}  // namespace
