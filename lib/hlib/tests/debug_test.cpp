#include "hlib_debug.h"
#include "hlib_refusal.h"

#include "dbgc_DataLogger.h"
#include "dbgc_console.h"
#include "hlib_string.h"
#include "hlib_version.h"
#include "os_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Keeps every console write apart, so the tests see how lines were put together.
class HlibCapturingChannel : public DBGC::IOutputChannel {
 public:
  HResult write(const char* text, std::uint32_t length) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_writes.emplace_back(text, length);
    return 0;
  }
  std::vector<std::string> writes() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_writes;
  }
  std::string all() {
    std::string s;
    for (const std::string& w : writes()) s += w;
    return s;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_writes;
};

class HlibDebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(os_init(), OS_OK);
    (void)DBGC::DataLogger::instance().initialize(0, 300, 1000);
    ASSERT_GT(DBGC::DataLogger::instance().getCount(1) + 1, 0u);
    ASSERT_EQ(dbgc_addOutputChannel(&m_channel), 0u);
    dbgc_setEnabled(true);
  }
  void TearDown() override {
    dbgc_setEnabled(false);
    (void)dbgc_removeOutputChannel(&m_channel);
    (void)DBGC::DataLogger::instance().finalize();
    (void)os_exit();
  }

  // The newest record of the debug ring.
  DBGC::LogRecord newest() {
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    DBGC::LogRecord record;
    const std::uint32_t count = logger.getCount(1);
    EXPECT_GT(count, 0u);
    if (count > 0) {
      EXPECT_EQ(logger.getRecord(1, count - 1, record), 0u);
    }
    return record;
  }

  static std::string prefix(const char* file, int line) {
    char text[64];
    EXPECT_EQ(hlib_snprintf(text, sizeof(text), nullptr, "%-23s\t[%5d]:\t", file, line), 0u);
    return text;
  }

  HlibCapturingChannel m_channel;
};

TEST_F(HlibDebugTest, LogLineHasBaseNameLineAndMessage) {
  const int line = __LINE__ + 1;
  H_LOG("[E] Widget::load - cannot open %s (%d)\n", "a.qzp", -3);
  EXPECT_EQ(m_channel.all(), prefix("debug_test.cpp", line) + "[E] Widget::load - cannot open a.qzp (-3)\n");
  EXPECT_EQ(prefix("debug_test.cpp", line), "debug_test.cpp         \t[   " + std::to_string(line) + "]:\t");

  const DBGC::LogRecord record = newest();
  EXPECT_EQ(record.kind, 1);
  EXPECT_EQ(record.level, 3);
  EXPECT_EQ(record.file, "debug_test.cpp");
  EXPECT_EQ(record.line, line);
  EXPECT_EQ(record.text, "[E] Widget::load - cannot open a.qzp (-3)\n");
}

TEST_F(HlibDebugTest, LevelFollowsTheMark) {
  struct Row {
    const char* format;
    std::int32_t level;
  };
  const Row rows[] = {
      {"[E] error\n", 3}, {"[W] warning\n", 2}, {"[i] info\n", 1},
      {"no mark\n", 1},   {"[X] other\n", 1},   {"[E", 1},
      {"", 1},            {" [E] not at the start\n", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    H_LOG(row.format);
    EXPECT_EQ(newest().level, row.level);
    EXPECT_EQ(newest().text, row.format);
  }
}

TEST_F(HlibDebugTest, LocationKeepsOnlyTheBaseName) {
  struct Row {
    const char* file;
    const char* shown;
  };
  const Row rows[] = {
      {"C:\\work\\lib\\hlib\\fsw_copy.cpp", "fsw_copy.cpp"},
      {"/work/main/lib/hlib/hlib_heap.cpp", "hlib_heap.cpp"},
      {"mixed/dir\\name.cpp", "name.cpp"},
      {"plain.cpp", "plain.cpp"},
      {"a_file_name_longer_than_23.cpp", "a_file_name_longer_than_23.cpp"},
      {nullptr, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    const std::size_t before = m_channel.writes().size();
    (void)hlib_logLocation(row.file, 42);
    (void)hlib_logPrintf("text\n");
    const std::vector<std::string> writes = m_channel.writes();
    ASSERT_EQ(writes.size(), before + 2);
    EXPECT_EQ(writes[before], prefix(row.shown, 42));
    EXPECT_EQ(newest().file, row.shown);
    EXPECT_EQ(newest().line, 42);
  }
}

// A line as long as the log keeps is printed and recorded whole, the same
// on the console as in the log; a longer one keeps what fits and ends in
// "..." and its line feed, never cut without a sign.
TEST_F(HlibDebugTest, ALongMessageIsKeptWholeAndALongerOneSaysItWasCut) {
  const std::string path = "/" + std::string(4094, 'p');
  H_LOG("[E] Saver::save - cannot save \"%s\": No space left on device\n", path.c_str());
  const std::string line = "[E] Saver::save - cannot save \"" + path + "\": No space left on device\n";
  std::vector<std::string> writes = m_channel.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1], line);
  EXPECT_EQ(newest().text, line);
  EXPECT_EQ(newest().level, 3);

  const std::string longText(DBGC::DBGC_LOG_TEXT_MAX + 1000, 'x');
  H_LOG("[W] %s\n", longText.c_str());
  writes = m_channel.writes();
  ASSERT_EQ(writes.size(), 4u);
  const std::string cut = "[W] " + std::string(DBGC::DBGC_LOG_TEXT_MAX - 8, 'x') + "...\n";
  EXPECT_EQ(writes[3], cut);
  EXPECT_EQ(newest().text, cut);
  EXPECT_EQ(newest().level, 2);
}

TEST_F(HlibDebugTest, LockIsReleasedAfterEveryStatement) {
  H_LOG("[i] one\n");
  ASSERT_EQ(dbgc_lockOutput(), 0u);
  EXPECT_EQ(dbgc_unlockOutput(), 0u);
  // A null format records nothing but still ends the statement.
  const std::uint32_t total = DBGC::DataLogger::instance().getTotalCount(1);
  H_LOG(nullptr);
  EXPECT_EQ(DBGC::DataLogger::instance().getTotalCount(1), total);
  ASSERT_EQ(dbgc_lockOutput(), 0u);
  EXPECT_EQ(dbgc_unlockOutput(), 0u);
}

// A file name from outside in a log line: on the console (and the terminal)
// and in the log it shows its control characters escaped, so it neither
// drives the terminal nor forges a line of its own; the line still ends
// with the format's own line feed. A line made elsewhere and passed whole
// through "%s" (a thread's log) keeps its end as well.
TEST_F(HlibDebugTest, ANameFromOutsideIsEscapedOnTheConsoleTheTerminalAndInTheLog) {
  const std::string folder = "/media/\x1b[2J\x1b[31mevil\r\n[i] Scene A01 stored\a";
  const std::string shown = "/media/\\x1b[2J\\x1b[31mevil\\r\\n[i] Scene A01 stored\\a";
  const std::string line = "[E] Saver::save - cannot save \"" + shown + "/Show.qzf\": Read-only file system\n";
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kWarningsAndErrors);
  ::testing::internal::CaptureStdout();
  H_LOG("[E] Saver::save - cannot save \"%s/Show.qzf\": %s\n", folder.c_str(), "Read-only file system");
  (void)hlib_logLocation("ThreadLogger.cpp", 9);
  (void)hlib_logPrintf("[E]%s", " Reader::run - cannot read \x1b[2Jlist\n");
  const std::string terminal = ::testing::internal::GetCapturedStdout();
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kEverything);

  const std::string prepared = "[E] Reader::run - cannot read \\x1b[2Jlist\n";
  EXPECT_EQ(terminal, line + prepared);
  const std::vector<std::string> writes = m_channel.writes();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[1], line);
  EXPECT_EQ(writes[3], prepared);
  EXPECT_EQ(newest().text, prepared);
  DBGC::LogRecord record;
  DBGC::DataLogger& logger = DBGC::DataLogger::instance();
  ASSERT_EQ(logger.getRecord(1, logger.getCount(1) - 2, record), 0u);
  EXPECT_EQ(record.text, line);
}

// A line made ready by its caller in its two forms (a failed save's): the
// operation log keeps both, the console prints the whole line after its
// location, as for H_LOG; also from between the two halves of an H_LOG.
TEST_F(HlibDebugTest, APreparedLineIsLoggedInItsTwoForms) {
  const char* text = "[E] Saver::save - cannot save \"/home/u/Show.qzf\": Read-only file system\n";
  const char* userText = "Cannot save \"Show.qzf\": Read-only file system";
  (void)hlib_logLocation("outer.cpp", 1);
  EXPECT_EQ(hlib_logLineAt("/src/Saver.cpp", 12, 0, text, userText), 0u);
  (void)hlib_logPrintf("[i] outer\n");
  ASSERT_EQ(dbgc_lockOutput(), 0u);
  EXPECT_EQ(dbgc_unlockOutput(), 0u);

  const std::vector<std::string> writes = m_channel.writes();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0], prefix("Saver.cpp", 12));
  EXPECT_EQ(writes[1], text);
  EXPECT_EQ(writes[2], prefix("outer.cpp", 1));
  DBGC::DataLogger& logger = DBGC::DataLogger::instance();
  ASSERT_EQ(logger.getCount(0), 1u);
  DBGC::LogRecord record;
  ASSERT_EQ(logger.getRecord(0, 0, record), 0u);
  EXPECT_EQ(record.text, text);
  EXPECT_EQ(record.userText, userText);
  EXPECT_EQ(record.level, 3);
  EXPECT_EQ(record.file, "Saver.cpp");
  EXPECT_EQ(record.line, 12);
  EXPECT_EQ(logger.getCount(1), 2u);

  EXPECT_EQ(hlib_logLineAt("a.cpp", 1, 0, nullptr, userText), 0x80000000u);
  EXPECT_EQ(logger.getCount(0), 1u);
}

// A refusal in its two forms: the whole line with the place and the file's
// whole path, the row's with what, the title (marked for the row to shorten)
// and why; every part escaped; the parts that are empty left out with their
// words; a long path is kept whole, one too long for the log gives up its
// middle, never the reason. A warning about a named thing in the same two forms.
TEST_F(HlibDebugTest, ARefusalIsLoggedInItsTwoFormsTheTitleMarkedForTheRow) {
  const std::string deep = "/" + std::string(300, 'd') + "/Scene/SceneA/19B4.qzs";
  const struct {
    const char* name;
    std::string subject;
    std::string title;
    std::string source;
    std::string reason;
    std::string line;
    std::string userText;
  } rows[] = {
      {"a scene with a title", "SCENE #A02", "Encore\x1b[2J", "/home/u/SceneA/19B4.qzs", "its Mixing layout is damaged",
       "[E] Lists::recall - cannot recall SCENE #A02 \"Encore\\x1b[2J\" from \"/home/u/SceneA/19B4.qzs\": its Mixing "
       "layout is damaged\n",
       "Cannot recall SCENE #A02 \"" + hlib_rowName("Encore\\x1b[2J") + "\": its Mixing layout is damaged"},
      {"an item by its title alone", "", "Kick", "", "it holds CH 36, which the QZ-RACK has not",
       "[E] Lists::recall - cannot recall \"Kick\": it holds CH 36, which the QZ-RACK has not\n",
       "Cannot recall \"" + hlib_rowName("Kick") + "\": it holds CH 36, which the QZ-RACK has not"},
      {"a scene without a title", "SCENE #A03", "", "", "its file cannot be read",
       "[E] Lists::recall - cannot recall SCENE #A03: its file cannot be read\n",
       "Cannot recall SCENE #A03: its file cannot be read"},
  };
  DBGC::DataLogger& logger = DBGC::DataLogger::instance();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HlibRefusal refusal;
    refusal.place = "Lists::recall";
    refusal.verb = "recall";
    refusal.subject = row.subject;
    refusal.name = row.title;
    refusal.source = row.source;
    refusal.reason = row.reason;
    EXPECT_EQ(hlib_logRefusal("lists.cpp", 7, 0, refusal), 0u);
    DBGC::LogRecord record;
    ASSERT_EQ(logger.getRecord(0, logger.getCount(0) - 1, record), 0u);
    EXPECT_EQ(record.text, row.line);
    EXPECT_EQ(record.userText, row.userText);
    EXPECT_EQ(record.level, 3);
  }
  HlibRefusal refusal;
  refusal.place = "Lists::recall";
  refusal.verb = "recall";
  refusal.subject = "SCENE #A04";
  refusal.source = deep;
  refusal.reason = "its file cannot be read";
  EXPECT_EQ(hlib_logRefusal("lists.cpp", 8, 0, refusal), 0u);
  DBGC::LogRecord record;
  ASSERT_EQ(logger.getRecord(0, logger.getCount(0) - 1, record), 0u);
  EXPECT_EQ(record.text, "[E] Lists::recall - cannot recall SCENE #A04 from \"" + deep + "\": its file cannot be read\n");
  // A path longer than the log keeps of a line (escaped, it takes four
  // times its bytes) gives up its middle: its beginning, its last names and
  // the reason stay.
  refusal.source = "/home/u/" + std::string(DBGC::DBGC_LOG_TEXT_MAX / 4, '\x01') + "/Scene/SceneA/19B4.qzs";
  EXPECT_EQ(hlib_logRefusal("lists.cpp", 8, 0, refusal), 0u);
  ASSERT_EQ(logger.getRecord(0, logger.getCount(0) - 1, record), 0u);
  EXPECT_LE(record.text.size(), DBGC::DBGC_LOG_TEXT_MAX);
  EXPECT_EQ(record.text.rfind("[E] Lists::recall - cannot recall SCENE #A04 from \"/home/u/\\x01", 0), 0u)
      << record.text.substr(0, 80);
  EXPECT_NE(record.text.find("\\x01...\\x01"), std::string::npos);
  const std::string end = "\\x01/Scene/SceneA/19B4.qzs\": its file cannot be read\n";
  ASSERT_GE(record.text.size(), end.size());
  EXPECT_EQ(record.text.substr(record.text.size() - end.size()), end);

  // A warning about a named thing, without a lead: the row begins with it.
  HlibNamedLine warning;
  warning.mark = "[W]";
  warning.place = "Lists::recall";
  warning.subject = "SCENE #A05";
  warning.name = "Gig";
  warning.source = "/home/u/SceneA/5.qzs";
  warning.tail = "1 value out of range, set to its limit";
  EXPECT_EQ(hlib_logNamedLine("lists.cpp", 9, 0, warning), 0u);
  ASSERT_EQ(logger.getRecord(0, logger.getCount(0) - 1, record), 0u);
  EXPECT_EQ(record.text, "[W] Lists::recall - SCENE #A05 \"Gig\" from \"/home/u/SceneA/5.qzs\": 1 value out of range, set "
                         "to its limit\n");
  EXPECT_EQ(record.userText, "SCENE #A05 \"" + hlib_rowName("Gig") + "\": 1 value out of range, set to its limit");
  EXPECT_EQ(record.level, 2);
  warning.subject.clear();
  EXPECT_EQ(hlib_logNamedLine("lists.cpp", 10, 0, warning), 0u);
  ASSERT_EQ(logger.getRecord(0, logger.getCount(0) - 1, record), 0u);
  EXPECT_EQ(record.userText, "\"" + hlib_rowName("Gig") + "\": 1 value out of range, set to its limit");
}

// What a user reads of a text whose names are marked for the row.
TEST(HlibUserText, TheMarksOfTheNamesAreNotShown) {
  EXPECT_EQ(hlib_userTextShown("Cannot save \"" + hlib_rowName("Show.qzf") + "\": " + hlib_rowName("a.bak") + ": gone"),
            "Cannot save \"Show.qzf\": a.bak: gone");
  EXPECT_EQ(hlib_userTextShown("Scene A01 stored"), "Scene A01 stored");
  EXPECT_EQ(hlib_rowName("x"), std::string("\x0e" "x" "\x0f"));
}

int hlibFunctionWithBreak(int* reached) {
  H_DBGBRK();
  *reached = 1;
  return 7;
}

TEST_F(HlibDebugTest, DebugBreakRecordsPrintsAndReturns) {
  int reached = 0;
  EXPECT_EQ(hlibFunctionWithBreak(&reached), 7);
  EXPECT_EQ(reached, 1);
  const DBGC::LogRecord record = newest();
  EXPECT_EQ(record.kind, 1);
  EXPECT_EQ(record.level, 5);
  EXPECT_EQ(record.file, __FILE__);
  EXPECT_EQ(record.text, std::string("H_DBGBRK ") + __FILE__ + ":[" + std::to_string(record.line) + "]");
  EXPECT_EQ(m_channel.all(), std::string("****** H_DBGBRK ") + __FILE__ + ":[" + std::to_string(record.line) + "]\n");

  EXPECT_EQ(hlib_dbgbrk(nullptr, 3), 0u);
  EXPECT_EQ(newest().text, "H_DBGBRK :[3]");
}

TEST_F(HlibDebugTest, MakeVersionWithNullOutReportsADebugBreak) {
  const std::uint32_t total = DBGC::DataLogger::instance().getTotalCount(1);
  EXPECT_EQ(hlib_makeVersion(nullptr, 1, 1, 0, 0, 'a'), 0x80000000u);
  EXPECT_EQ(DBGC::DataLogger::instance().getTotalCount(1), total + 1);
  EXPECT_EQ(newest().level, 5);
}

// A debug break raised inside a log statement, while the console lock is
// held, must not wait for that non-recursive lock; it comes before the log
// line, whose location and text stay together.
TEST_F(HlibDebugTest, DebugBreakInsideALogStatementDoesNotDeadlock) {
  (void)hlib_logLocation("inner.cpp", 1);
  EXPECT_EQ(hlib_dbgbrk("inner.cpp", 2), 0u);
  (void)hlib_logPrintf("[i] after\n");
  const std::vector<std::string> writes = m_channel.writes();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0], "****** H_DBGBRK inner.cpp:[2]\n");
  EXPECT_EQ(writes[1], prefix("inner.cpp", 1));
  EXPECT_EQ(writes[2], "[i] after\n");
  ASSERT_EQ(dbgc_lockOutput(), 0u);
  EXPECT_EQ(dbgc_unlockOutput(), 0u);
}

// Threads logging at once: each prefix is directly followed by its own message
// and every record names its own line.
TEST_F(HlibDebugTest, ConcurrentLogLinesStayWhole) {
  constexpr int kThreads = 4;
  constexpr int kLines = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        (void)hlib_logLocation("thread.cpp", 1000 + t);
        (void)hlib_logPrintf("[i] thread %d line %d\n", t, i);
      }
    });
  }
  for (std::thread& th : threads) th.join();

  const std::vector<std::string> writes = m_channel.writes();
  ASSERT_EQ(writes.size(), static_cast<std::size_t>(2 * kThreads * kLines));
  for (std::size_t i = 0; i < writes.size(); i += 2) {
    const std::string& head = writes[i];
    ASSERT_EQ(head.rfind("thread.cpp", 0), 0u) << head;
    const int t = std::stoi(head.substr(head.find('[') + 1)) - 1000;
    ASSERT_EQ(writes[i + 1].rfind("[i] thread " + std::to_string(t) + " line ", 0), 0u)
        << head << " followed by " << writes[i + 1];
  }
  DBGC::DataLogger& logger = DBGC::DataLogger::instance();
  const std::uint32_t count = logger.getCount(1);
  ASSERT_GE(count, static_cast<std::uint32_t>(kThreads * kLines));
  for (std::uint32_t k = count - kThreads * kLines; k < count; ++k) {
    DBGC::LogRecord record;
    ASSERT_EQ(logger.getRecord(1, k, record), 0u);
    const int t = record.line - 1000;
    EXPECT_EQ(record.text.rfind("[i] thread " + std::to_string(t) + " line ", 0), 0u) << record.text;
  }
}

}  // namespace
