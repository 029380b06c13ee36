/*
 * Exercises the warning manager from raise to expiry, mostly through a fixture that gives it the
 * system table, a recording callback and a clock the test sets by hand. A raise looks up the row,
 * fills the template with the arguments, tells the callbacks and writes to the operation log;
 * update() later drops warnings whose display time has passed. Warnings of category 10 and above
 * are queried and removed as alerts, lower ones as messages. A table must be set before anything
 * can be raised, and release() takes it away again. Later tests build their own managers for
 * custom rows, the process-wide instance and alerts that share an identifier.
 */
#include "wmsg_WarningManager.h"

#include "dbgc_DataLogger.h"
#include "hlib_variant.h"
#include "os_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The OS layer for the semaphores and the data logger for the log entries.
class WmsgEnvironment : public ::testing::Environment {
 public:
  // Runs once before the first test. The OS layer comes up before the logger and goes down after
  // it, and a fatal failure here keeps gtest from running the tests at all.
  void SetUp() override {
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(DBGC::DataLogger::instance().initialize(0, 300, 1000), 0u);
  }
  void TearDown() override {
    (void)DBGC::DataLogger::instance().finalize();
    (void)os_exit();
  }
};
::testing::Environment* const g_wmsgEnvironment = ::testing::AddGlobalTestEnvironment(new WmsgEnvironment);

// One callback call, with id and text copied into strings so that a test can compare them long
// after the call has returned.
struct Event {
  bool expired;
  std::string id;
  int category;
  int displayTime;
  std::string text;
};

// Appends raises and expiries to one list in the order they arrive, so tests can check sequence as
// well as content. The vector has no lock of its own: with several threads it relies on the
// manager making its callback calls one at a time.
class RecordingCallback : public WMSG::IWarningMessageCallback {
 public:
  HResult onWarning(const char* id, int category, int displayTime, const char* text) override {
    events.push_back({false, id, category, displayTime, text});
    return 0;
  }
  HResult onWarningExpired(const char* id, int category, int displayTime, const char* text) override {
    events.push_back({true, id, category, displayTime, text});
    return 0;
  }
  std::vector<Event> events;
};

class WarningManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_table.init("JPN", WMSG::systemWarningRows(), WMSG::systemWarningRowCount()), 0u);
    // The manager reads time through this lambda, so nothing expires until a test moves m_now. It
    // captures the fixture, which therefore has to outlive its use by the manager.
    m_manager.setTickFunction([this] { return m_now.load(); });
    ASSERT_EQ(m_manager.setTable(&m_table), 0u);
    ASSERT_EQ(m_manager.addCallback(&m_callback), 0u);
  }
  // Releases while everything the manager points to still exists: m_callback and m_now are
  // declared after m_manager, so they are destroyed before it.
  void TearDown() override { (void)m_manager.release(); }

  std::string text(const char* id) {
    int category = -1;
    int time = -1;
    // Large enough for the longest text the manager keeps, 100 characters and the terminator, so
    // this helper never cuts a text itself.
    char buffer[128];
    if (m_manager.getActiveWarning(&category, &time, buffer, sizeof(buffer), id) != 0u) {
      return "<inactive>";
    }
    return buffer;
  }
  std::string currentAlert() {
    char buffer[64];
    return m_manager.getCurrentAlertId(buffer, sizeof(buffer)) == 0u ? buffer : "<none>";
  }
  std::string currentMessage() {
    char buffer[64];
    return m_manager.getCurrentMessageId(buffer, sizeof(buffer)) == 0u ? buffer : "<none>";
  }
  // Counts over the whole program run, since the logger is shared by all tests. Callers therefore
  // compare the difference between two readings, not the value itself.
  static std::uint32_t operationLogTotal() { return DBGC::DataLogger::instance().getTotalCount(0); }

  WMSG::WarningMessageTableStatic m_table;
  WMSG::WarningManager m_manager;
  RecordingCallback m_callback;
  std::atomic<std::uint32_t> m_now{1000};
};

// Slot 0 serves %1, slot 1 %2 and slot 2 %3. Only pointers are stored, so the HVariant objects
// must stay alive until the raise has returned.
WMSG::WarningArguments args(const HVariant* a, const HVariant* b = nullptr, const HVariant* c = nullptr) {
  WMSG::WarningArguments r;
  r.argument[0] = a;
  r.argument[1] = b;
  r.argument[2] = c;
  return r;
}

TEST_F(WarningManagerTest, ArgumentsAreSubstitutedInOrder) {
  const HVariant twelve(std::int32_t{12});
  const HVariant three(std::int32_t{3});
  const HVariant four(std::int32_t{4});
  ASSERT_EQ(m_manager.showWarning("WMID_RECALLED_LIBRARY", args(&twelve, &three, &four)), 0u);
  EXPECT_EQ(text("WMID_RECALLED_LIBRARY"), "12 Parameters are Recalled from 3 to 4.");
  ASSERT_EQ(m_callback.events.size(), 1u);
  EXPECT_FALSE(m_callback.events[0].expired);
  EXPECT_EQ(m_callback.events[0].id, "WMID_RECALLED_LIBRARY");
  EXPECT_EQ(m_callback.events[0].category, 1);
  EXPECT_EQ(m_callback.events[0].displayTime, 3000);
  EXPECT_EQ(m_callback.events[0].text, "12 Parameters are Recalled from 3 to 4.");

  // Raises the same row again with a string as the first argument. rfind with position 0 matches
  // only at the start, so this is a prefix check.
  const HVariant input("Input", 100);
  ASSERT_EQ(m_manager.showWarning("WMID_RECALLED_LIBRARY", args(&input, &three, &four)), 0u);
  EXPECT_EQ(text("WMID_RECALLED_LIBRARY").rfind("Input Parameters are Recalled from", 0), 0u);
}

// Each argument is formatted by its own type, and an argument's text is never
// searched for the later placeholders.
TEST_F(WarningManagerTest, ArgumentsAreFormattedByTypeInOnePass) {
  HVariant real;
  real = 2.5f;
  HVariant negativeReal;
  negativeReal = -0.125f;
  const HVariant big(std::uint32_t{0xFFFFFFFFu});
  const HVariant negative(std::int32_t{-7});
  const HVariant withPlaceholder("A%2B%3", 100);
  const HVariant two(std::int32_t{2});
  const HVariant three(std::int32_t{3});
  HVariant empty;

  struct Case {
    const char* name;
    WMSG::WarningArguments arguments;
    const char* expected;
  };
  // The third case shows why one pass matters. After %1 the text begins "A%2B%3 Parameters"; a
  // search from the start for %2 would then hit the argument and give "A2B%3 Parameters are
  // Recalled from %2 to %3.". In the fourth case the null second argument leaves %2 standing while
  // the third still goes to %3.
  const Case cases[] = {
      {"float", args(&real, &negativeReal, &two), "2.5 Parameters are Recalled from -0.125 to 2."},
      {"large unsigned", args(&big, &negative, &two), "4294967295 Parameters are Recalled from -7 to 2."},
      {"placeholder in argument", args(&withPlaceholder, &two, &three), "A%2B%3 Parameters are Recalled from 2 to 3."},
      {"null argument keeps its number", args(&two, nullptr, &three), "2 Parameters are Recalled from %2 to 3."},
      {"empty value", args(&empty, &two, &three), "0 Parameters are Recalled from 2 to 3."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m_manager.showWarning("WMID_RECALLED_LIBRARY", c.arguments), 0u);
    EXPECT_EQ(text("WMID_RECALLED_LIBRARY"), c.expected);
  }
}

TEST_F(WarningManagerTest, MissingPlaceholderStopsSubstitutionButWarningStays) {
  const HVariant five(std::int32_t{5});
  const HVariant six(std::int32_t{6});
  // The first argument is already in the text when the second finds no %2. The call reports
  // failure, yet the warning is active with "5" filled in and the callback has heard of it once,
  // so a caller must not read the error as "nothing shown".
  EXPECT_EQ(m_manager.showWarning("WMID_EMPTY_SCENE", args(&five, &six)), 0x80000000u);
  EXPECT_EQ(text("WMID_EMPTY_SCENE"), "SCENE #5 is Empty!");
  EXPECT_EQ(m_callback.events.size(), 1u);

  // A template without placeholders refuses its first argument.
  EXPECT_EQ(m_manager.showWarning("WMID_CANNOT_STORE", args(&five)), 0x80000000u);
  EXPECT_EQ(text("WMID_CANNOT_STORE"), "Cannot Store!");
}

TEST_F(WarningManagerTest, SubstitutionThatWouldPassHundredCharactersFails) {
  // 41 template characters: an argument of 61 characters gives exactly 100.
  const std::string fits(61, 'x');
  const HVariant fitting(fits.c_str(), 1023);
  const HVariant one(std::int32_t{1});
  // 41 - 2 + 61 = 100, the longest text allowed. The unfilled %2 and %3 count as ordinary
  // characters.
  ASSERT_EQ(m_manager.showWarning("WMID_RECALLED_LIBRARY", args(&fitting)), 0u);
  EXPECT_EQ(text("WMID_RECALLED_LIBRARY"), fits + " Parameters are Recalled from %2 to %3.");

  // After "1" replaces %1 the text has 41 - 2 + 1 = 40 characters; putting 65 in place of %2 would
  // make 40 - 2 + 65 = 103.
  const std::string tooLong(65, 'y');
  const HVariant overflowing(tooLong.c_str(), 1023);
  EXPECT_EQ(m_manager.showWarning("WMID_RECALLED_LIBRARY", args(&one, &overflowing, &one)), 0x80000000u);
  // The failing step leaves the text as it was and ends the substitution: %3 stays too, although
  // its argument would have fitted.
  EXPECT_EQ(text("WMID_RECALLED_LIBRARY"), "1 Parameters are Recalled from %2 to %3.");
}

TEST_F(WarningManagerTest, UnknownIdentifierTellsNobody) {
  EXPECT_EQ(m_manager.showWarning("WMID_NOT_THERE", WMSG::WarningArguments()), 0x80000000u);
  EXPECT_EQ(m_manager.showWarning(nullptr, WMSG::WarningArguments()), 0x80000000u);
  EXPECT_EQ(m_manager.showWarningText("WMID_NOT_THERE", "x"), 0x80000000u);
  // The row exists here; it is the null text that is refused.
  EXPECT_EQ(m_manager.showWarningText("WMID_DEBUG", nullptr), 0x80000000u);
  EXPECT_TRUE(m_callback.events.empty());
  EXPECT_FALSE(m_manager.hasActiveWarnings());
}

// The warnings that the scene operations raise are shown: each becomes the
// current message with its text, the callbacks hear of it with its category
// and display time, the operation log records it with its level, and it
// expires after its display time.
TEST_F(WarningManagerTest, SceneOperationWarningsAreShownLoggedAndExpire) {
  struct Row {
    const char* id;
    const char* text;
    int category;
    int level;
  };
  const Row rows[] = {
      {"WMID_OPERATION_BUSY", "Operation Busy! Try Again.", 3, 2},
      {"WMID_CANNOT_RECALLUNDO", "Cannot Undo Recall!", 3, 2},
      {"WMID_UNDORECALLED_SCENE", "SCENE Recall Undone", 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // Every round starts from the same tick, because the expiry check at 4001 counts from a raise
    // at 1000. The events are cleared as well, since the round before left a raise and an expiry
    // behind.
    m_now = 1000;
    m_callback.events.clear();
    const std::uint32_t logged = operationLogTotal();
    ASSERT_EQ(m_manager.showWarning(row.id, WMSG::WarningArguments()), 0u);
    EXPECT_EQ(text(row.id), row.text);
    EXPECT_EQ(currentMessage(), row.id);
    ASSERT_EQ(m_callback.events.size(), 1u);
    EXPECT_FALSE(m_callback.events[0].expired);
    EXPECT_EQ(m_callback.events[0].text, row.text);
    EXPECT_EQ(m_callback.events[0].category, row.category);
    EXPECT_EQ(m_callback.events[0].displayTime, 3000);
    EXPECT_EQ(operationLogTotal() - logged, 1u);
    DBGC::LogRecord last;
    // Records are indexed from the oldest kept one, so n - 1 is the entry just written. The
    // assertion on n keeps the subtraction from wrapping when the log is empty.
    const std::uint32_t n = DBGC::DataLogger::instance().getCount(0);
    ASSERT_GT(n, 0u);
    ASSERT_EQ(DBGC::DataLogger::instance().getRecord(0, n - 1, last), 0u);
    EXPECT_EQ(last.text, row.text);
    EXPECT_EQ(last.level, row.level);
    // 3001 ms after the raise, the first tick beyond the display time of 3000.
    m_now = 4001;
    EXPECT_TRUE(m_manager.update());
    EXPECT_EQ(text(row.id), "<inactive>");
  }
}

TEST_F(WarningManagerTest, ExpiryFollowsTheInjectedClock) {
  m_now = 1000;
  ASSERT_EQ(m_manager.showWarning("WMID_GENERIC_DONE", WMSG::WarningArguments()), 0u);      // 3000 ms
  ASSERT_EQ(m_manager.showWarning("WMID_FILE_FORMAT_ERROR", WMSG::WarningArguments()), 0u); // never
  // update() returns whether the list has changed since the last call, not merely whether
  // something expired now. Reading the answer clears it, so a second call with no change in
  // between returns false.
  EXPECT_TRUE(m_manager.update());   // raises changed the list
  EXPECT_FALSE(m_manager.update());  // flag cleared

  m_now = 4000;  // exactly the display time: still active
  EXPECT_FALSE(m_manager.update());
  EXPECT_EQ(text("WMID_GENERIC_DONE"), "Done");

  m_now = 4001;
  EXPECT_TRUE(m_manager.update());
  EXPECT_EQ(text("WMID_GENERIC_DONE"), "<inactive>");
  // Two raises, then the expiry at index 2. The expiry carries the text that was shown, not the
  // bare template.
  ASSERT_EQ(m_callback.events.size(), 3u);
  EXPECT_TRUE(m_callback.events[2].expired);
  EXPECT_EQ(m_callback.events[2].id, "WMID_GENERIC_DONE");
  EXPECT_EQ(m_callback.events[2].text, "Done");

  // A display time of 0 means no expiry: even a thousand million ms later the file format alert is
  // still active.
  m_now = 4001u + 1000000000u;
  EXPECT_FALSE(m_manager.update());
  EXPECT_EQ(text("WMID_FILE_FORMAT_ERROR"), "Unsupported File Format!");
  EXPECT_TRUE(m_manager.hasActiveWarnings());
}

TEST_F(WarningManagerTest, ExpiryAcrossTickWrap) {
  // The tick counter has 32 bits. 0xFFFFFF00 is 256 ticks before the wrap, so 1000 ms later the
  // clock reads 744, and the unsigned difference 744 - 0xFFFFFF00 is still 1000. Comparing against
  // a stored end time instead would fail around the wrap.
  m_now = 0xFFFFFF00u;
  ASSERT_EQ(m_manager.showWarning("WMID_PERMISSION_DENIED", WMSG::WarningArguments()), 0u);  // 1000 ms
  m_now = 0xFFFFFF00u + 1000u;  // wrapped, elapsed 1000
  (void)m_manager.update();
  EXPECT_EQ(text("WMID_PERMISSION_DENIED"), "Permission Denied!");
  m_now = 0xFFFFFF00u + 1001u;
  EXPECT_TRUE(m_manager.update());
  EXPECT_FALSE(m_manager.hasActiveWarnings());
}

TEST_F(WarningManagerTest, ReraiseRestartsTimeMovesToEndAndLogsOnceInModeOne) {
  // Taken before the first raise, so that the difference below covers just this test's entries.
  const std::uint32_t before = operationLogTotal();
  m_now = 1000;
  ASSERT_EQ(m_manager.showWarning("WMID_LOGIN_ERROR", WMSG::WarningArguments()), 0u);   // mode 1, cat 3
  ASSERT_EQ(m_manager.showWarning("WMID_OUT_OF_RANGE", WMSG::WarningArguments()), 0u);  // mode 0, cat 3
  EXPECT_EQ(currentMessage(), "WMID_OUT_OF_RANGE");
  // Raising an active warning restarts its display time from 3500 and makes it the newest entry.
  m_now = 3500;
  ASSERT_EQ(m_manager.showWarning("WMID_LOGIN_ERROR", WMSG::WarningArguments()), 0u);
  EXPECT_EQ(currentMessage(), "WMID_LOGIN_ERROR");  // equal categories: newest wins
  EXPECT_EQ(operationLogTotal() - before, 2u);       // LOGIN_ERROR logged once
  EXPECT_EQ(m_callback.events.size(), 3u);           // but told every time

  // OUT_OF_RANGE has stood for 4000 ms, LOGIN_ERROR only 1500 ms since it was raised again;
  // counted from its first raise it would be as old as the other.
  m_now = 5000;  // OUT_OF_RANGE expires, the re-raised LOGIN_ERROR does not
  EXPECT_TRUE(m_manager.update());
  EXPECT_EQ(text("WMID_OUT_OF_RANGE"), "<inactive>");
  EXPECT_EQ(text("WMID_LOGIN_ERROR"), "Operation ignored, you are not logged-in.");

  // Mode 0 logs every raise; the entry goes to the operation log with the row's level.
  const std::uint32_t mid = operationLogTotal();
  ASSERT_EQ(m_manager.showWarning("WMID_OUT_OF_RANGE", WMSG::WarningArguments()), 0u);
  ASSERT_EQ(m_manager.showWarning("WMID_OUT_OF_RANGE", WMSG::WarningArguments()), 0u);
  EXPECT_EQ(operationLogTotal() - mid, 2u);
  DBGC::LogRecord last;
  const std::uint32_t n = DBGC::DataLogger::instance().getCount(0);
  ASSERT_GT(n, 0u);
  ASSERT_EQ(DBGC::DataLogger::instance().getRecord(0, n - 1, last), 0u);
  EXPECT_EQ(last.text, "Parameter Out of Range!");
  EXPECT_EQ(last.level, 2);
  EXPECT_EQ(last.line, 0);
  EXPECT_TRUE(last.file.empty());
}

TEST_F(WarningManagerTest, CurrentAlertIsHighestCategoryThenNewest) {
  // The five raises mix alerts (20, 30, 20) with messages (1, 5) to show that each group is ranked
  // apart. The newest raise is a message, yet it does not affect the current alert, and the
  // battery alert does not hide the current message.
  ASSERT_EQ(m_manager.showWarning("WMID_FILE_FORMAT_ERROR", WMSG::WarningArguments()), 0u);  // 20
  ASSERT_EQ(m_manager.showWarning("WMID_LOW_BATTERY", WMSG::WarningArguments()), 0u);        // 30
  ASSERT_EQ(m_manager.showWarning("WMID_FILE_ACCESS_ERROR", WMSG::WarningArguments()), 0u);  // 20
  ASSERT_EQ(m_manager.showWarning("WMID_GENERIC_DONE", WMSG::WarningArguments()), 0u);       // 1
  ASSERT_EQ(m_manager.showWarning("WMID_SYNC_ERROR", WMSG::WarningArguments()), 0u);        // 5
  EXPECT_EQ(currentAlert(), "WMID_LOW_BATTERY");
  EXPECT_EQ(currentMessage(), "WMID_SYNC_ERROR");  // 5 above 1

  // Removal takes the top entry, and the next one is found by the same rule, higher category first
  // and then newer. The three alerts leave in the order 30, second 20, first 20, and a fourth
  // removal fails.
  ASSERT_EQ(m_manager.removeCurrentAlert(), 0u);
  EXPECT_EQ(currentAlert(), "WMID_FILE_ACCESS_ERROR");  // newest of the two category-20 alerts
  ASSERT_EQ(m_manager.removeCurrentAlert(), 0u);
  EXPECT_EQ(currentAlert(), "WMID_FILE_FORMAT_ERROR");
  ASSERT_EQ(m_manager.removeCurrentAlert(), 0u);
  EXPECT_EQ(currentAlert(), "<none>");
  EXPECT_EQ(m_manager.removeCurrentAlert(), 0x80000000u);

  ASSERT_EQ(m_manager.removeCurrentMessage(), 0u);
  EXPECT_EQ(currentMessage(), "WMID_GENERIC_DONE");
  ASSERT_EQ(m_manager.removeCurrentMessage(), 0u);
  EXPECT_EQ(m_manager.removeCurrentMessage(), 0x80000000u);
  EXPECT_FALSE(m_manager.hasActiveWarnings());
  // Removal tells no callback.
  for (const Event& e : m_callback.events) {
    EXPECT_FALSE(e.expired);
  }
}

TEST_F(WarningManagerTest, CurrentIdBufferBoundaries) {
  ASSERT_EQ(m_manager.showWarning("WMID_GENERIC_DONE", WMSG::WarningArguments()), 0u);
  // 17 characters, so 18 bytes are the smallest buffer that works.
  const std::size_t length = std::strlen("WMID_GENERIC_DONE");
  char buffer[64];

  // Filling with 'q' before each call makes visible what was written and what was left alone.
  std::memset(buffer, 'q', sizeof(buffer));
  EXPECT_EQ(m_manager.getCurrentMessageId(buffer, static_cast<std::uint32_t>(length + 1)), 0u);  // just fits
  EXPECT_STREQ(buffer, "WMID_GENERIC_DONE");

  std::memset(buffer, 'q', sizeof(buffer));
  // One byte short gives an error and an empty string. An identifier is not shortened, because a
  // cut one would match no row; getActiveWarning, in contrast, does cut its display text.
  EXPECT_EQ(m_manager.getCurrentMessageId(buffer, static_cast<std::uint32_t>(length)), 0x80000000u);
  EXPECT_STREQ(buffer, "");

  std::memset(buffer, 'q', sizeof(buffer));
  // With size 0 there is no room even for a terminator, so the buffer must stay untouched.
  EXPECT_EQ(m_manager.getCurrentMessageId(buffer, 0), 0x80000000u);
  EXPECT_EQ(buffer[0], 'q');
  EXPECT_EQ(m_manager.getCurrentMessageId(nullptr, 10), 0x80000000u);
  EXPECT_EQ(m_manager.getCurrentAlertId(buffer, sizeof(buffer)), 0x80000000u);  // no alert active
}

TEST_F(WarningManagerTest, ActiveWarningQuery) {
  const HVariant n(std::int32_t{48});
  ASSERT_EQ(m_manager.showWarning("WMID_RECORDER_UPDATE_PROGRESS", args(&n)), 0u);
  int category = -1;
  int time = -1;
  // Deliberately shorter than the text: 10 bytes hold 9 characters and the terminator, and the
  // query still succeeds.
  char buffer[10];
  ASSERT_EQ(m_manager.getActiveWarning(&category, &time, buffer, sizeof(buffer), "WMID_RECORDER_UPDATE_PROGRESS"), 0u);
  EXPECT_EQ(category, 1);
  EXPECT_EQ(time, 10000);
  EXPECT_STREQ(buffer, "DEZEV UPD");  // cut to size - 1

  // Set to values the call must overwrite: for a warning that is not active, both numbers come
  // back as 0 and the text as empty, so no result of an earlier query is left standing.
  category = -1;
  time = -1;
  EXPECT_EQ(m_manager.getActiveWarning(&category, &time, buffer, sizeof(buffer), "WMID_LOW_BATTERY"), 0x80000000u);
  EXPECT_EQ(category, 0);
  EXPECT_EQ(time, 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(m_manager.getActiveWarning(&category, &time, nullptr, 5, "WMID_LOW_BATTERY"), 0x80000000u);
  EXPECT_EQ(m_manager.getActiveWarning(&category, &time, buffer, sizeof(buffer), nullptr), 0x80000000u);
}

TEST_F(WarningManagerTest, TextWarningsAreCutToHundredCharacters) {
  const std::string longText(150, 'k');
  // The given text takes the place of the row's template. One that is too long is cut and
  // accepted, unlike a substitution that would grow past 100 characters, which is refused.
  ASSERT_EQ(m_manager.showWarningText("WMID_DEBUG", longText.c_str()), 0u);
  EXPECT_EQ(text("WMID_DEBUG"), std::string(100, 'k'));
  // Text passed this way is shown as it is, without a search for placeholders.
  ASSERT_EQ(m_manager.showWarningText("WMID_DEBUG", "%1 stays"), 0u);
  EXPECT_EQ(text("WMID_DEBUG"), "%1 stays");
}

TEST_F(WarningManagerTest, CallbacksMayRaiseFromInsideTheLock) {
  // Raises a second warning from within onWarning, on the thread that is still inside the first
  // raise. This works only if the manager lets that thread enter again; a plain non-recursive lock
  // held during the callbacks would block here for good.
  class Chaining : public WMSG::IWarningMessageCallback {
   public:
    explicit Chaining(WMSG::WarningManager& m) : manager(m) {}
    HResult onWarning(const char* id, int, int, const char*) override {
      // The check on the identifier ends the chain. The nested raise calls this method again with
      // another id, and without the check it would recurse without end.
      if (std::strcmp(id, "WMID_CANNOT_STORE") == 0) {
        nested = manager.showWarning("WMID_OPERATION_FAILED", WMSG::WarningArguments());
      }
      return 0;
    }
    WMSG::WarningManager& manager;
    // Starts at 1, a value the test does not accept, so the later check for 0 also proves that the
    // nested raise took place.
    HResult nested = 1;
  } chaining(m_manager);
  ASSERT_EQ(m_manager.addCallback(&chaining), 0u);
  // A callback can be registered only once; a second entry would make it hear every warning twice.
  EXPECT_EQ(m_manager.addCallback(&chaining), 0x80000000u);
  EXPECT_EQ(m_manager.addCallback(nullptr), 0x80000000u);

  ASSERT_EQ(m_manager.showWarning("WMID_CANNOT_STORE", WMSG::WarningArguments()), 0u);
  EXPECT_EQ(chaining.nested, 0u);
  EXPECT_EQ(text("WMID_OPERATION_FAILED"), "Operation Failed!");
  EXPECT_EQ(currentMessage(), "WMID_OPERATION_FAILED");
}

TEST_F(WarningManagerTest, EverythingRefusedWithoutTable) {
  // From here the manager has no table, so raises, removals and id queries fail, while update()
  // and hasActiveWarnings() simply answer false.
  ASSERT_EQ(m_manager.release(), 0u);
  EXPECT_EQ(m_manager.showWarning("WMID_GENERIC_DONE", WMSG::WarningArguments()), 0x80000000u);
  EXPECT_EQ(m_manager.showWarningText("WMID_DEBUG", "x"), 0x80000000u);
  EXPECT_EQ(m_manager.removeCurrentMessage(), 0x80000000u);
  EXPECT_FALSE(m_manager.update());
  EXPECT_FALSE(m_manager.hasActiveWarnings());
  char buffer[32];
  EXPECT_EQ(m_manager.getCurrentMessageId(buffer, sizeof(buffer)), 0x80000000u);
  EXPECT_EQ(m_manager.setTable(nullptr), 0x80000000u);

  // A fresh table brings it back, empty.
  ASSERT_EQ(m_manager.setTable(&m_table), 0u);
  ASSERT_EQ(m_manager.showWarning("WMID_GENERIC_DONE", WMSG::WarningArguments()), 0u);
  EXPECT_TRUE(m_manager.hasActiveWarnings());
}

TEST_F(WarningManagerTest, ConcurrentRaisesAndUpdates) {
  // Two messages (categories 1 and 3) and two alerts (30 and 20), so the threads work on both
  // groups at once.
  const char* ids[] = {"WMID_GENERIC_DONE", "WMID_OUT_OF_RANGE", "WMID_LOW_BATTERY", "WMID_FILE_FORMAT_ERROR"};
  std::atomic<bool> stop{false};
  std::thread updater([&] {
    while (!stop.load()) {
      (void)m_manager.update();
      // Moves the clock on by 500 each round, so that warnings expire while others are being
      // raised. m_now is atomic because the raising threads read it through the tick function.
      m_now += 500;
    }
  });
  std::vector<std::thread> raisers;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value, since the loop variable changes while the threads run. It also
    // shifts the starting row, so the threads raise different identifiers at the same step.
    raisers.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(m_manager.showWarning(ids[(t + i) % 4], WMSG::WarningArguments()), 0u);
        (void)m_manager.removeCurrentMessage();
      }
    });
  }
  for (std::thread& r : raisers) {
    r.join();
  }
  // The updater is stopped only after the raisers are done, so expiry runs against them the whole
  // time. The events are read after the last join, when no thread can still append.
  stop = true;
  updater.join();
  std::size_t raised = 0;
  for (const Event& e : m_callback.events) {
    raised += e.expired ? 0 : 1;
  }
  // 4 threads with 300 raises each. Every raise must reach the callback exactly once, whether or
  // not the row was already active; expiries are left out because their number depends on timing.
  EXPECT_EQ(raised, 1200u);
  // Each row is active at most once: two status rows and two alert rows.
  int messages = 0;
  // Removes until the manager refuses, which counts what was left. Only an upper bound is checked,
  // because expiry and removal in the threads decide how much remains.
  while (m_manager.removeCurrentMessage() == 0u) {
    ++messages;
  }
  int alerts = 0;
  while (m_manager.removeCurrentAlert() == 0u) {
    ++alerts;
  }
  EXPECT_LE(messages, 2);
  EXPECT_LE(alerts, 2);
  EXPECT_FALSE(m_manager.hasActiveWarnings());
}

TEST_F(WarningManagerTest, LoggedTextIsNotUsedAsFormat) {
  // If the logger took this text as a printf format, %d and %s would read arguments that were not
  // passed. It has to arrive unchanged, as data.
  ASSERT_EQ(m_manager.showWarningText("WMID_DEBUG", "100% %d %s done"), 0u);
  const std::uint32_t n = DBGC::DataLogger::instance().getCount(0);
  ASSERT_GT(n, 0u);
  DBGC::LogRecord last;
  ASSERT_EQ(DBGC::DataLogger::instance().getRecord(0, n - 1, last), 0u);
  EXPECT_EQ(last.text, "100% %d %s done");
  EXPECT_EQ(last.kind, 0);
  EXPECT_EQ(last.level, 1);
}

TEST(WarningManagerStatics, Severity) {
  // Pairs of category and severity, chosen at the edges of the bands. Below 10 the severity is 0
  // up to 2, 1 for 3 and 4, and 2 from 5; from 10 on it is 0 up to 19, 1 up to 29 and 2 from 30.
  const int expected[][2] = {{0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 0}, {19, 0},
                             {20, 1}, {29, 1}, {30, 2}, {32, 2}, {100, 2}};
  for (const auto& e : expected) {
    EXPECT_EQ(WMSG::WarningManager::getSeverity(e[0]), e[1]) << "category " << e[0];
  }
}

TEST(WarningManagerStatics, ReplacePattern) {
  // The pattern stands twice, to show that one call replaces the first occurrence only. The first
  // call turns 8 characters into 9 and leaves the second %1 for the next.
  char text[12] = "ab%1cd%1";
  EXPECT_EQ(WMSG::replacePattern(text, sizeof(text), "%1", "XYZ"), 0u);
  EXPECT_STREQ(text, "abXYZcd%1");
  // 9 - 2 + 4 = 11 characters need 12 bytes: one too many.
  EXPECT_EQ(WMSG::replacePattern(text, 11, "%1", "1234"), 0x80000000u);
  EXPECT_STREQ(text, "abXYZcd%1");
  EXPECT_EQ(WMSG::replacePattern(text, sizeof(text), "%1", "1234"), 0u);
  EXPECT_STREQ(text, "abXYZcd1234");
  // A pattern that does not occur is an error, not a silent success; the substitution relies on
  // this to report an argument without a placeholder. An empty pattern is refused as well.
  EXPECT_EQ(WMSG::replacePattern(text, sizeof(text), "%2", ""), 0x80000000u);
  EXPECT_EQ(WMSG::replacePattern(nullptr, 5, "%2", ""), 0x80000000u);
  EXPECT_EQ(WMSG::replacePattern(text, sizeof(text), "", "x"), 0x80000000u);
}

// A row's own formatter is called once per argument with the record's text.
HResult wmsgTestBracketFormatter(char* text, std::uint32_t size, int number, const HVariant* argument) {
  // The argument is written from index 1 with a limit of 30 bytes, which leaves one byte in front
  // for '[' and one at the end for ']'.
  char replacement[32];
  // Turns the argument number into its placeholder, 1 into "%1". This holds for single digits
  // only, which is enough for the three argument slots.
  char pattern[4] = {'%', static_cast<char>('0' + number), '\0', '\0'};
  (void)WMSG::formatArgumentText(replacement + 1, sizeof(replacement) - 2, argument);
  replacement[0] = '[';
  std::strcat(replacement, "]");
  return WMSG::replacePattern(text, size, pattern, replacement);
}

TEST(WarningManagerCustom, RowFormatterAndLongTemplate) {
  const std::string longTemplate = std::string(120, 't');
  // Three special rows: one with its own formatter, one with a template of 120 characters and one
  // without a template.
  const WMSG::WarningMessageEntry rows[] = {
      {"WMID_A", 1, 2, 3, 0, 0, wmsgTestBracketFormatter, "a %1 b %2"},
      {"WMID_LONG", 1, 2, 3, 0, 0, nullptr, longTemplate.c_str()},
      {"WMID_NO_TEMPLATE", 1, 2, 3, 0, 0, nullptr, nullptr},
  };
  WMSG::WarningMessageTableStatic table;
  ASSERT_EQ(table.init("ENG", rows, 3), 0u);
  WMSG::WarningManager manager;
  ASSERT_EQ(manager.setTable(&table), 0u);

  const HVariant one(std::uint32_t{1});
  HVariant half;
  half = 0.5f;
  WMSG::WarningArguments a;
  a.argument[0] = &one;
  a.argument[1] = &half;
  EXPECT_EQ(manager.showWarning("WMID_A", a), 0u);
  char buffer[128];
  // Category and display time may be null when the caller wants only the text.
  ASSERT_EQ(manager.getActiveWarning(nullptr, nullptr, buffer, sizeof(buffer), "WMID_A"), 0u);
  EXPECT_STREQ(buffer, "a [1] b [0.5]");

  EXPECT_EQ(manager.showWarning("WMID_LONG", WMSG::WarningArguments()), 0u);
  ASSERT_EQ(manager.getActiveWarning(nullptr, nullptr, buffer, sizeof(buffer), "WMID_LONG"), 0u);
  // A template that is too long does not fail the raise; its first 100 characters are shown.
  EXPECT_EQ(std::string(buffer), std::string(100, 't'));

  // A row without a template cannot be raised at all, not even with a text supplied by the caller.
  EXPECT_EQ(manager.showWarning("WMID_NO_TEMPLATE", WMSG::WarningArguments()), 0x80000000u);
  EXPECT_EQ(manager.showWarningText("WMID_NO_TEMPLATE", "x"), 0x80000000u);
  EXPECT_EQ(manager.release(), 0u);
  // Release succeeds once; with no table set any more, the second call is refused.
  EXPECT_EQ(manager.release(), 0x80000000u);
}

TEST(WarningManagerCApi, ForwardsToTheProcessManager) {
  WMSG::WarningMessageTableStatic table;
  ASSERT_EQ(table.init("JPN", WMSG::systemWarningRows(), WMSG::systemWarningRowCount()), 0u);
  // The free functions below take no manager and work on this one instance, so the table has to be
  // set on it first. It outlives the test while the table is local, which is why release() comes
  // at the end.
  WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
  ASSERT_EQ(manager.setTable(&table), 0u);
  const HVariant seven(std::int32_t{7});
  const HVariant eight(std::int32_t{8});
  EXPECT_EQ(WMSG::showWarning("WMID_GENERIC_DONE"), 0u);
  EXPECT_EQ(WMSG::showWarningWithArg("WMID_RECALLED_SCENE", &seven), 0u);
  EXPECT_EQ(WMSG::showWarningWithArgs("WMID_RECALLED_LIBRARY", &seven, nullptr, &eight), 0u);
  EXPECT_EQ(WMSG::showWarningWithText("WMID_DEBUG", "hello"), 0u);
  char buffer[128];
  ASSERT_EQ(manager.getActiveWarning(nullptr, nullptr, buffer, sizeof(buffer), "WMID_RECALLED_SCENE"), 0u);
  EXPECT_STREQ(buffer, "SCENE #7 Recalled");
  ASSERT_EQ(manager.getActiveWarning(nullptr, nullptr, buffer, sizeof(buffer), "WMID_RECALLED_LIBRARY"), 0u);
  EXPECT_STREQ(buffer, "7 Parameters are Recalled from %2 to 8.");
  ASSERT_EQ(manager.getActiveWarning(nullptr, nullptr, buffer, sizeof(buffer), "WMID_DEBUG"), 0u);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(manager.release(), 0u);
}

}  // namespace

namespace {

TEST_F(WarningManagerTest, RemovedCallbackIsToldNothingMore) {
  ASSERT_EQ(m_manager.showWarning("WMID_OPERATION_FAILED", WMSG::WarningArguments()), 0u);
  // Remembered so that the later raise can be shown to add nothing, although it succeeds itself.
  const std::size_t told = m_callback.events.size();
  EXPECT_GT(told, 0u);
  EXPECT_EQ(m_manager.removeCallback(&m_callback), 0u);
  EXPECT_EQ(m_manager.removeCallback(&m_callback), 0x80000000u);
  EXPECT_EQ(m_manager.removeCallback(nullptr), 0x80000000u);
  ASSERT_EQ(m_manager.showWarning("WMID_OPERATION_FAILED", WMSG::WarningArguments()), 0u);
  EXPECT_EQ(m_callback.events.size(), told);
  // Registered again after removal.
  EXPECT_EQ(m_manager.addCallback(&m_callback), 0u);
}

TEST(WarningMessageTable, RegisteredTableIsTheSystemTableThenTheFileSafetyRows) {
  std::uint32_t count = 0;
  const WMSG::WarningMessageEntry* rows = WMSG::warningMessageTable(&count);
  ASSERT_EQ(count, WMSG::systemWarningRowCount() + WMSG::fileSafetyWarningRowCount());
  // The count pointer is optional, and repeated calls return the same array.
  EXPECT_EQ(WMSG::warningMessageTable(nullptr), rows);
  for (std::uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const WMSG::WarningMessageEntry& expected =
        i < WMSG::systemWarningRowCount() ? WMSG::systemWarningRows()[i]
                                          : WMSG::fileSafetyWarningRows()[i - WMSG::systemWarningRowCount()];
    EXPECT_STREQ(rows[i].identifier, expected.identifier);
    EXPECT_STREQ(rows[i].messageTemplate, expected.messageTemplate);
  }
  // The manager raises the new rows with their arguments, as alerts.
  WMSG::WarningMessageTableStatic table;
  ASSERT_EQ(table.init("JPN", rows, count), 0u);
  WMSG::WarningManager manager;
  ASSERT_EQ(manager.setTable(&table), 0u);
  const HVariant which("Current", 32);
  const HVariant reason("Storage Full", 32);
  WMSG::WarningArguments arguments;
  arguments.argument[0] = &which;
  arguments.argument[1] = &reason;
  // Fills %1 with "Current" and %2 with "Storage Full". Category 20 then makes the warning the
  // current alert, and its display time of 0 keeps it until it is removed.
  ASSERT_EQ(manager.showWarning("WMID_BACKUP_WRITE_ERROR", arguments), 0u);
  int category = 0;
  int displayTime = -1;
  char text[WMSG::WMSG_TEXT_SIZE] = {};
  ASSERT_EQ(manager.getActiveWarning(&category, &displayTime, text, sizeof text, "WMID_BACKUP_WRITE_ERROR"), 0u);
  EXPECT_STREQ(text, "Backup Current Not Saved (Storage Full)! Recent Edits May Be Lost.");
  EXPECT_EQ(category, 20);
  EXPECT_EQ(displayTime, 0);
  char alert[40] = {};
  ASSERT_EQ(manager.getCurrentAlertId(alert, sizeof alert), 0u);
  EXPECT_STREQ(alert, "WMID_BACKUP_WRITE_ERROR");
  (void)manager.release();
}

// Alerts of one type that say different things stand together and are shown
// one after the other, the newest first; the same alert raised again stays
// one alert. A status message of a type keeps its newest text only.
TEST(WarningManagerAlertsOfOneType, EachDifferentAlertIsShownInTurn) {
  std::uint32_t count = 0;
  const WMSG::WarningMessageEntry* rows = WMSG::warningMessageTable(&count);
  WMSG::WarningMessageTableStatic table;
  ASSERT_EQ(table.init("JPN", rows, count), 0u);
  WMSG::WarningManager manager;
  ASSERT_EQ(manager.setTable(&table), 0u);
  // The two HVariant objects live until showWarning has returned, which is long enough because
  // args() stores just their addresses.
  const auto raise = [&manager](const char* id, const char* first, const char* second) {
    const HVariant a(first, 32);
    const HVariant b(second, 32);
    return manager.showWarning(id, args(&a, &b));
  };
  // Goes from the current alert's identifier to its text. Several active alerts may share that
  // identifier, so this also checks that the text lookup picks the same one, the newest.
  const auto shown = [&manager]() -> std::string {
    char id[40] = {};
    char text[WMSG::WMSG_TEXT_SIZE] = {};
    if (manager.getCurrentAlertId(id, sizeof id) != 0u ||
        manager.getActiveWarning(nullptr, nullptr, text, sizeof text, id) != 0u) {
      return "<none>";
    }
    return text;
  };
  const std::string current = "Backup Current Not Saved (Disk Full)! Recent Edits May Be Lost.";
  const std::string list = "Backup CurrentList Not Saved (Disk Full)! Recent Edits May Be Lost.";
  ASSERT_EQ(raise("WMID_BACKUP_WRITE_ERROR", "Current", "Disk Full"), 0u);
  ASSERT_EQ(raise("WMID_BACKUP_WRITE_ERROR", "CurrentList", "Disk Full"), 0u);
  ASSERT_EQ(raise("WMID_BACKUP_WRITE_ERROR", "CurrentList", "Disk Full"), 0u);  // the same again
  EXPECT_EQ(shown(), list);
  // One removal uncovers the "Current" alert, which proves that the repeated "CurrentList" raise
  // added no second entry.
  ASSERT_EQ(manager.removeCurrentAlert(), 0u);  // acknowledged
  EXPECT_EQ(shown(), current);
  ASSERT_EQ(manager.removeCurrentAlert(), 0u);
  EXPECT_EQ(shown(), "<none>");

  // Many different alerts of one type: every one is kept while records
  // last, then the oldest of the type gives way; none is refused.
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(raise("WMID_BACKUP_WRITE_ERROR", ("Backup" + std::to_string(i)).c_str(), "Disk Full"), 0u) << i;
  }
  // Whatever had to give way during the 100 raises, the latest alert must be the one shown.
  EXPECT_NE(shown().find("Backup99 "), std::string::npos);

  // A status message: the newest text replaces the one before.
  const HVariant first(std::int32_t{10});
  const HVariant second(std::int32_t{20});
  ASSERT_EQ(manager.showWarning("WMID_RECORDER_UPDATE_PROGRESS", args(&first)), 0u);
  ASSERT_EQ(manager.showWarning("WMID_RECORDER_UPDATE_PROGRESS", args(&second)), 0u);
  // Both raises together left a single message: after one removal the query below finds none.
  ASSERT_EQ(manager.removeCurrentMessage(), 0u);
  char id[40] = {};
  EXPECT_EQ(manager.getCurrentMessageId(id, sizeof id), 0x80000000u);
  (void)manager.release();
}

}  // namespace
