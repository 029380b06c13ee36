#include "dbgc_console.h"

#include "dbgc_DataLogger.h"
#include "hlib_debug.h"
#include "zv_os_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

class RecordingChannel : public DBGC::IOutputChannel {
 public:
  explicit RecordingChannel(HResult answer = 0) : m_answer(answer) {}
  HResult write(const char* text, std::uint32_t length) override {
    // Detects two writers inside at the same time: the output lock must
    // serialise them.
    if (m_inside.fetch_add(1) != 0) {
      m_overlaps.fetch_add(1);
    }
    m_text.append(text, length);
    m_writes.fetch_add(1);
    m_inside.fetch_sub(1);
    return m_answer;
  }
  std::string m_text;
  std::atomic<int> m_writes{0};
  std::atomic<int> m_inside{0};
  std::atomic<int> m_overlaps{0};
  HResult m_answer;
};

class DbgcConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything);
    dbgc_setEnabled(false);
    for (RecordingChannel* c : m_registered) {
      (void)dbgc_removeOutputChannel(c);
    }
  }
  void add(RecordingChannel* c) {
    ASSERT_EQ(dbgc_addOutputChannel(c), 0u);
    m_registered.push_back(c);
  }
  std::vector<RecordingChannel*> m_registered;
};

TEST_F(DbgcConsoleTest, DisabledConsolePrintsNothingAndAnswersZero) {
  RecordingChannel channel;
  add(&channel);
  dbgc_setEnabled(false);
  EXPECT_EQ(dbgc_printf("hello %d\n", 1), 0u);
  EXPECT_EQ(dbgc_printfUnlocked("hello %d\n", 2), 0u);
  EXPECT_EQ(channel.m_writes.load(), 0);
}

TEST_F(DbgcConsoleTest, EnabledConsoleWritesToEveryChannel) {
  RecordingChannel a;
  RecordingChannel b(0x80000040u);
  add(&a);
  add(&b);
  dbgc_setEnabled(true);
  EXPECT_EQ(dbgc_printf("%-23s\t[%5d]:\t%s\n", "file.cpp", 12, "text"), 0x80000040u);
  EXPECT_EQ(a.m_text, "file.cpp               \t[   12]:\ttext\n");
  EXPECT_EQ(b.m_text, a.m_text);

  ASSERT_EQ(dbgc_removeOutputChannel(&b), 0u);
  m_registered.pop_back();
  EXPECT_EQ(dbgc_removeOutputChannel(&b), 0x80000000u);
  EXPECT_EQ(dbgc_printf("x"), 0u);
  EXPECT_EQ(b.m_writes.load(), 1);
  EXPECT_EQ(a.m_writes.load(), 2);
}

TEST_F(DbgcConsoleTest, ChannelRegistrationRefusals) {
  RecordingChannel a;
  add(&a);
  EXPECT_EQ(dbgc_addOutputChannel(&a), 0x80000000u);
  EXPECT_EQ(dbgc_addOutputChannel(nullptr), 0x80000000u);
  std::vector<RecordingChannel> more(DBGC_MAX_OUTPUT_CHANNELS);
  std::uint32_t added = 1;
  for (RecordingChannel& c : more) {
    if (dbgc_addOutputChannel(&c) == 0u) {
      m_registered.push_back(&c);
      ++added;
    }
  }
  EXPECT_EQ(added, DBGC_MAX_OUTPUT_CHANNELS);
}

TEST_F(DbgcConsoleTest, TextIsCutTo399Characters) {
  RecordingChannel a;
  add(&a);
  dbgc_setEnabled(true);
  const std::string longText(1000, 'z');
  EXPECT_EQ(dbgc_printf("%s", longText.c_str()), 0u);
  EXPECT_EQ(a.m_text, std::string(DBGC_PRINTF_BUFFER_SIZE - 1, 'z'));
}

// What the debug console and the terminal show of a name from outside: its
// control characters escaped, the format's own line feed and tab as they
// are; a line made ready before (dbgc_putsUnlocked) is written as it
// stands.
TEST_F(DbgcConsoleTest, ArgumentsShowTheirControlCharactersEscaped) {
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything);
  RecordingChannel a;
  add(&a);
  dbgc_setEnabled(true);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(dbgc_printf("name:\t%s\n", "\x1b]0;title\a\x1b[31mred\r\n[i] forged"), 0u);
  ASSERT_EQ(dbgc_lockOutput(), 0u);
  EXPECT_EQ(dbgc_putsUnlocked("ready\tline\n"), 0u);
  EXPECT_EQ(dbgc_putsUnlocked(nullptr), 0x80000000u);
  EXPECT_EQ(dbgc_unlockOutput(), 0u);
  const std::string shown = "name:\t\\x1b]0;title\\a\\x1b[31mred\\r\\n[i] forged\nready\tline\n";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), shown);
  EXPECT_EQ(a.m_text, shown);
}

TEST_F(DbgcConsoleTest, UnlockedFormsWriteWhileCallerHoldsTheLock) {
  RecordingChannel a;
  add(&a);
  dbgc_setEnabled(true);
  ASSERT_EQ(dbgc_lockOutput(), 0u);
  EXPECT_EQ(dbgc_printfUnlocked("%s", "a"), 0u);
  EXPECT_EQ(dbgc_printfUnlocked("%d", 5), 0u);
  EXPECT_EQ(dbgc_unlockOutput(), 0u);
  EXPECT_EQ(a.m_text, "a5");
}

TEST_F(DbgcConsoleTest, LockSerialisesPrintingThreads) {
  RecordingChannel a;
  add(&a);
  dbgc_setEnabled(true);
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> printers;
  for (int t = 0; t < kThreads; ++t) {
    printers.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        if ((i & 1) != 0) {
          (void)dbgc_printf("%d.%d\n", t, i);
        } else {
          // The two-step form of the log macro: lock, write twice, unlock.
          if (dbgc_lockOutput() == 0u) {
            (void)dbgc_printfUnlocked("%d.", t);
            (void)dbgc_printfUnlocked("%d\n", i);
            (void)dbgc_unlockOutput();
          }
        }
      }
    });
  }
  for (std::thread& p : printers) {
    p.join();
  }
  EXPECT_EQ(a.m_overlaps.load(), 0);
  EXPECT_EQ(a.m_writes.load(), kThreads * kLines * 3 / 2);
  // Every line arrived whole: lines never interleave.
  std::size_t lines = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < a.m_text.size(); ++i) {
    if (a.m_text[i] == '\n') {
      const std::string line = a.m_text.substr(start, i - start);
      EXPECT_EQ(line.find('.'), line.rfind('.')) << line;
      ++lines;
      start = i + 1;
    }
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(kThreads * kLines));
}

// A console channel that takes a few bytes per write; it can raise a debug
// break from inside its write, as a failing socket layer would.
class SlicedLowIO : public DBGC::IDebugConsoleLowIO {
 public:
  HResult initialize(DBGC::IDebugConsoleLowIOCallback*) override { return 0; }
  HResult finalize() override { return 0; }
  HResult query() override { return 0; }
  HResult read(char*, std::uint32_t, std::uint32_t* received) override {
    *received = 0;
    return 0;
  }
  HResult write(const char* data, std::uint32_t size, std::uint32_t* written) override {
    if (failing) {
      *written = 0;
      return 0x80000000u;
    }
    if (breakInside) {
      breakInside = false;
      (void)H_DBGBRK();
    }
    const std::uint32_t n = size < 5 ? size : 5;
    text.append(data, n);
    *written = n;
    return 0;
  }
  HResult flush() override { return 0; }
  HResult process() override { return 0; }
  std::string text;
  bool breakInside = false;
  bool failing = false;
};

TEST_F(DbgcConsoleTest, ConsoleChannelsGetWholeTextsAndStandardOutputToo) {
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything);
  SlicedLowIO window;
  SlicedLowIO tcp;
  SlicedLowIO third;
  dbgc_setEnabled(false);
  EXPECT_EQ(dbgc_addLowIO(&window), 0u);  // output off: nothing listed
  EXPECT_EQ(dbgc_removeLowIO(&window), 0x80000000u);
  dbgc_setEnabled(true);
  ASSERT_EQ(dbgc_addLowIO(&window), 0u);
  EXPECT_EQ(dbgc_addLowIO(&window), 0x80000000u);
  ASSERT_EQ(dbgc_addLowIO(&tcp), 0u);
  EXPECT_EQ(dbgc_addLowIO(&third), 0x80000000u);  // two at most

  tcp.failing = true;  // a failing channel is skipped, the others still get the text
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(dbgc_printf("line %d of %s\n", 1, "text"), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "line 1 of text\n");
  EXPECT_EQ(window.text, "line 1 of text\n");
  EXPECT_EQ(tcp.text, "");

  EXPECT_EQ(dbgc_finalize(), 0u);
  EXPECT_FALSE(dbgc_isEnabled());
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(dbgc_printf("gone\n"), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(window.text, "line 1 of text\n");
}

// A debug break raised while the same thread holds the output lock (here:
// from inside a channel's write) must neither wait for the lock nor recurse
// into the channels.
TEST_F(DbgcConsoleTest, DebugBreakInsideOutputDoesNotDeadlock) {
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything);
  ASSERT_EQ(DBGC::DataLogger::instance().initialize(0, 30, 30), 0u);
  SlicedLowIO window;
  dbgc_setEnabled(true);
  ASSERT_EQ(dbgc_addLowIO(&window), 0u);
  window.breakInside = true;
  const std::uint32_t before = DBGC::DataLogger::instance().getTotalCount(1);
  ::testing::internal::CaptureStdout();
  const HResult r = dbgc_printf("outer text\n");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(window.text, "outer text\n");
  EXPECT_NE(out.find("****** H_DBGBRK"), std::string::npos);
  EXPECT_NE(out.find("outer text\n"), std::string::npos);
  EXPECT_EQ(DBGC::DataLogger::instance().getTotalCount(1), before + 1);
  // The lock is free again for another thread.
  std::thread other([] {
    EXPECT_EQ(dbgc_lockOutput(), 0u);
    EXPECT_EQ(dbgc_unlockOutput(), 0u);
  });
  other.join();
  // A log line written while this thread holds the lock does not wait either.
  ASSERT_EQ(dbgc_lockOutput(), 0u);
  ::testing::internal::CaptureStdout();
  (void)H_LOG("[i] nested %d\n", 5);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("nested 5"), std::string::npos);
  EXPECT_EQ(dbgc_unlockOutput(), 0u);
  EXPECT_EQ(dbgc_unlockOutput(), 0x80000000u);  // not held any more
  (void)dbgc_finalize();
  (void)DBGC::DataLogger::instance().finalize();
}

// A terminal that takes warnings and errors only: the information lines
// (plain texts and H_LOG lines whose text is no warning) reach the channels
// but not standard output; warnings, errors and debug breaks reach both, an
// H_LOG line with its location prefix.
TEST_F(DbgcConsoleTest, TerminalOfWarningsShowsOnlyWarningAndErrorLines) {
  ASSERT_EQ(DBGC::DataLogger::instance().initialize(0, 30, 30), 0u);
  RecordingChannel channel;
  add(&channel);
  dbgc_setEnabled(true);
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kWarningsAndErrors);
  const struct {
    const char* name;
    void (*print)();
    const char* text;  // what every channel gets (an H_LOG line's text part)
    bool shown;
  } rows[] = {
      {"plain information", [] { (void)dbgc_printf("ServerUnit::onConnected unitId = %d\n", 0); },
       "ServerUnit::onConnected unitId = 0\n", false},
      {"thread state", [] { (void)dbgc_printf("[i] disconnected - UnitId = %d\n", 0); },
       "[i] disconnected - UnitId = 0\n", false},
      {"plain warning", [] { (void)dbgc_printf("[W] disk %s\n", "full"); }, "[W] disk full\n", true},
      {"plain error", [] { (void)dbgc_printf("[E] gone\n"); }, "[E] gone\n", true},
      {"debug break", [] { (void)hlib_dbgbrk("a.cpp", 7); }, "****** H_DBGBRK a.cpp:[7]\n", true},
      {"logged information", [] { (void)H_LOG("memory backuped %d\n", 2); }, "memory backuped 2\n", false},
      {"logged warning", [] { (void)H_LOG("[W] Reader - [%s] left out\n", "x"); }, "[W] Reader - [x] left out\n",
       true},
      {"logged error", [] { (void)H_LOG("[E] Reader - cannot open\n"); }, "[E] Reader - cannot open\n", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    channel.m_text.clear();
    ::testing::internal::CaptureStdout();
    row.print();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(channel.m_text.find(row.text), std::string::npos) << channel.m_text;
    if (row.shown) {
      // The text alone: a logged line's location, and a debug break's
      // file and line, stay on the channels.
      EXPECT_EQ(out, std::strncmp(row.text, "****** H_DBGBRK", 15) == 0 ? std::string("****** H_DBGBRK\n")
                                                                      : std::string(row.text));
    } else {
      EXPECT_EQ(out, "");
    }
  }
  // Everything again once the terminal takes everything.
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything);
  channel.m_text.clear();
  ::testing::internal::CaptureStdout();
  (void)H_LOG("memory backuped %d\n", 3);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), channel.m_text);
  EXPECT_NE(channel.m_text.find("memory backuped 3\n"), std::string::npos);
  (void)DBGC::DataLogger::instance().finalize();
}

}  // namespace

namespace {

// After the OS layer is shut down and started again, ids are handed out
// afresh: the output lock must never wait on or signal an object that now
// belongs to someone else under its old id. The program's layer
// (zv_os_layer.h) is taken down and brought up again twice.
TEST(DbgcOutputLockLife, OldIdIsNotUsedAfterTheLayerRestarts) {
  ASSERT_EQ(os_exit(), 0u);
  ASSERT_EQ(os_init(), 0u);
  ASSERT_EQ(dbgc_lockOutput(), 0u);
  ASSERT_EQ(dbgc_unlockOutput(), 0u);
  ASSERT_EQ(os_exit(), 0u);
  ASSERT_EQ(os_init(), 0u);

  // Someone else's semaphore, empty, created first in the new life.
  os_semaphoreAttr_t record {};
  record.initialCount = 0;
  record.name = "Other";
  std::uint16_t other = 0;
  ASSERT_EQ(os_createSemaphore(&other, &record), 0u);

  EXPECT_EQ(dbgc_lockOutput(), 0u);
  EXPECT_EQ(dbgc_unlockOutput(), 0u);
  EXPECT_TRUE(hlib_failed(os_waitSemaphoreTimeout(other, 0))) << "the other semaphore was signalled";
  (void)os_deleteSemaphore(other);
}

}  // namespace
