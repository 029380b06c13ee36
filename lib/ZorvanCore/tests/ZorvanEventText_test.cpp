/*
 * Makers turn values into an event name and a line of KEY:value items split by blanks; appliers
 * read such a line, with the number of its sender, and act on it. Makers are checked by comparing
 * strings, appliers by what reaches the core memory, the link services, a recording thread or a
 * warning callback. setLinkServices replaces the shared services, so tests that set lambdas there
 * put back an empty set before the objects those lambdas use are gone. Failure is 0x80000000
 * throughout.
 */
#include "ZorvanEventText.h"

#include "ZorvanChInfo.h"
#include "zorvancore_test_support.h"
#include "zorvancore_warning_session.h"

#include "link_fake_lists.h"

#include "AbstractThread.h"
#include "ThreadMessage.h"
#include "mmsf_ListItemHandle.h"
#include "wmsg_WarningMessageTable.h"
#include "wmsg_WarningManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using zctest::CoreMemory;
using ZORVAN::ZorvanProductInfo;

TEST(ZorvanEventMakers, ArgumentTexts) {
  // Both strings start as "old" so the checks prove that a maker replaces them, even when the
  // event has no arguments and the text ends empty.
  std::string name = "old";
  std::string text = "old";
  ASSERT_EQ(ZORVAN::makeKeepAliveEvent(&name, &text), 0u);
  EXPECT_EQ(name, "KeepAlive");
  EXPECT_EQ(text, "");

  // Eight different values, so two swapped counters would show in the text.
  ASSERT_EQ(ZORVAN::makeNotifySyncStatusEvent(&name, &text, {1, 2, 3, 4, 5, 6, 7, 8}), 0u);
  EXPECT_EQ(name, "NotifySyncStatus");
  EXPECT_EQ(text, "SCN0INI:1 SCN0REQ:2 SCN1INI:3 SCN1REQ:4 LIB0INI:5 LIB0REQ:6 LIB1INI:7 LIB1REQ:8");

  struct Row {
    const char* what;
    HResult result;
    const char* name;
    const char* text;
  };
  // The maker call is an argument of check, so it has already filled the shared name and text when
  // the body compares them.
  const auto check = [&](const Row& row, HResult r) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(r, row.result);
    EXPECT_EQ(name, row.name);
    EXPECT_EQ(text, row.text);
  };
  check({"editor client", 0, "SetClientType", "TYPE:Editor SYNCDIR:1"},
        ZORVAN::makeSetClientTypeEvent(&name, &text, 0, 1));
  check({"second client kind", 0, "SetClientType", "TYPE:Dorvel SYNCDIR:-2"},
        ZORVAN::makeSetClientTypeEvent(&name, &text, 1, -2));
  // Kind 2 is neither 0 nor 1: the call fails, yet the name is set and the text left by the
  // previous row is emptied.
  check({"unknown client kind", 0x80000000u, "SetClientType", ""},
        ZORVAN::makeSetClientTypeEvent(&name, &text, 2, 1));
  // An empty scene number still produces its key, while the next row shows that an empty sort
  // argument leaves its item out.
  check({"empty scene number", 0, "RecallScene", "NUMBER:"}, ZORVAN::makeRecallSceneEvent(&name, &text, ""));
  check({"sort without mode", 0, "PlayList", "OPERATE:Sort"}, ZORVAN::makePlayListSortEvent(&name, &text, "", ""));
  // A blank ends an item, so one inside a value is written with a backslash before it.
  check({"folder with a blank", 0, "PlayList", "OPERATE:ChangeDirectory DIRNAME:My\\ Songs NUMBER:3"},
        ZORVAN::makePlayListChangeDirectoryEvent(&name, &text, "My Songs", "3"));
  // Colon and backslash are escaped too: x:y\z becomes x\:y\\z. The empty last argument adds no
  // NUMBER item.
  check({"mark", 0, "PlayList", "OPERATE:Mark KIND:a FILENAME:x\\:y\\\\z"},
        ZORVAN::makePlayListMarkEvent(&name, &text, "a", "x:y\\z", ""));
  // A tab becomes two characters, a backslash and the letter t, so "tab\there" in the expected
  // text ends in "here" after them.
  check({"transport", 0, "Transport", "OPERATE:Play FILENAME:tab\\there NUMBER:12"},
        ZORVAN::makeTransportEvent(&name, &text, "Play", "tab\there", "12"));
  // An item longer than 254 bytes is a format failure; the items before it stay.
  check({"item too long", 0x80000000u, "Transport", "OPERATE:Stop"},
        ZORVAN::makeTransportEvent(&name, &text, "Stop", std::string(250, 'f').c_str(), "1"));
}

// An item may use 254 bytes, escapes counted: "NUMBER:" and 247 characters
// pass, one more is refused (with an empty text, nothing to send).
TEST(ZorvanEventMakers, ItemsOf254BytesPassAnd255AreRefused) {
  struct Row {
    const char* what;
    std::string number;
    HResult result;
    std::size_t length;  // of the argument text made
  };
  // "NUMBER:" takes 7 bytes and an escaped blank takes 2, so 245 digits and a blank make 7 + 245 +
  // 2 = 254, and one more digit makes 255.
  const Row rows[] = {
      {"253 bytes", std::string(246, '7'), 0, 253},
      {"254 bytes", std::string(247, '7'), 0, 254},
      {"255 bytes", std::string(248, '7'), 0x80000000u, 0},
      {"254 bytes with an escaped blank", std::string(245, '7') + " ", 0, 254},
      {"255 bytes with an escaped blank", std::string(246, '7') + " ", 0x80000000u, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string name;
    std::string text = "old";
    EXPECT_EQ(ZORVAN::makeRecallSceneEvent(&name, &text, row.number.c_str()), row.result);
    EXPECT_EQ(name, "RecallScene");
    EXPECT_EQ(text.size(), row.length);
    // A refused row leaves the text empty, so there is no key to look for. rfind with position 0
    // matches only at the very start.
    if (row.length > 0) {
      EXPECT_EQ(text.rfind("NUMBER:", 0), 0u);
    }
  }
}

// Memory of a QZ6 for the ChangeSelectedCH maker and applier.
class ZorvanEventMemoryTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test works on a memory that did not
  // come up.
  void SetUp() override { ASSERT_EQ(memory.result, 0u); }
  std::int64_t selected() { return memory.num(15, "Common/SelectedCH", {0, 0}); }
  // This setting decides whether applyChangeSelectedChEvent may store a channel when its last
  // argument is true; with false it is not consulted.
  void setPreference(std::uint32_t on) {
    ASSERT_EQ(memory.set(4, "Editor/Synchronize/SyncSelectedCH/ConsoleToEditor", HVariant(on), {0, 0, 0, 0}), 0u);
  }
  CoreMemory memory{"QZ6", ZorvanProductInfo::kModelQZ6};
};

// The maker reads the selected channel from the core memory and the applier writes it there, so
// both are checked against the same stored value.
TEST_F(ZorvanEventMemoryTest, ChangeSelectedChFollowsOnlyChannelsOfTheModel) {
  const std::uint32_t input5 = ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kInput, 5).encode();
  const std::uint32_t mix2 = ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, 2).encode();
  ASSERT_EQ(memory.set(15, "Common/SelectedCH", HVariant(input5), {0, 0}), 0u);
  std::string name;
  std::string text;
  ASSERT_EQ(ZORVAN::makeChangeSelectedChEvent(&name, &text), 0u);
  EXPECT_EQ(name, "ChangeSelectedCH");
  // The code is written as a signed 32-bit number; one with its top bit set would appear as a
  // negative value.
  EXPECT_EQ(text, "CHINFO:" + std::to_string(static_cast<std::int32_t>(input5)));

  setPreference(1);
  const std::string mixText = "CHINFO:" + std::to_string(mix2);
  struct Row {
    const char* what;
    std::string text;
    bool preference;
    std::uint32_t expected;
  };
  // Puts the channel kind at bit 26 and 40 at bit 20. 40 is below 64, so it stays in bits 20 to 25
  // and does not disturb the kind.
  const std::uint32_t beyond = (static_cast<std::uint32_t>(ZORVAN::ZorvanChInfo::kMatrix) << 26) | (40u << 20);
  const std::vector<Row> rows = {
      {"preference off", mixText, false, input5},
      {"two characters", "CHINFO:12", true, input5},
      {"misnamed item passed over", "CHINF:" + std::to_string(mix2), true, input5},
      {"not a number", "CHINFO:abc", true, input5},
      {"no channel code", "CHINFO:123456", true, input5},
      {"channel the model lacks", "CHINFO:" + std::to_string(beyond), true, input5},
      {"short CHINFO first, then a good one", "CHINFO:1 " + mixText, true, mix2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Back to input5 before each row, so that "nothing changed" can be told from a value left by
    // the row before.
    ASSERT_EQ(memory.set(15, "Common/SelectedCH", HVariant(input5), {0, 0}), 0u);
    setPreference(row.preference ? 1 : 0);
    // The result is 0 for each row, also where the value is passed over; only the stored channel
    // tells whether the event took effect.
    EXPECT_EQ(ZORVAN::applyChangeSelectedChEvent(241, row.text.c_str(), true), 0u);
    EXPECT_EQ(selected(), static_cast<std::int64_t>(row.expected));
  }
  // Without the preference check the value is taken whatever the setting.
  ASSERT_EQ(memory.set(15, "Common/SelectedCH", HVariant(input5), {0, 0}), 0u);
  setPreference(0);
  EXPECT_EQ(ZORVAN::applyChangeSelectedChEvent(241, mixText.c_str(), false), 0u);
  EXPECT_EQ(selected(), static_cast<std::int64_t>(mix2));
}

TEST(ZorvanEventAppliers, NotifySyncStatusWritesTheNamedCountersOfTheUnit) {
  std::vector<std::pair<std::uint32_t, ZORVAN::ZorvanSyncCounters>> writes;
  ZORVAN::ZorvanLinkServices services;
  // Records each write instead of sending it on. The lambda refers to the local vector, which is
  // why the services are emptied at the end of the test.
  services.writeSyncStatus = [&](std::uint32_t unit, const ZORVAN::ZorvanSyncCounters& counters) {
    writes.emplace_back(unit, counters);
    return HResult{0};
  };
  ZORVAN::setLinkServices(services);
  // 239 and 255 lie just outside the accepted sender numbers, and a refused sender must not cause
  // a write.
  EXPECT_EQ(ZORVAN::applyNotifySyncStatusEvent(239, "SCN0INI:5"), 0x80000000u);
  EXPECT_EQ(ZORVAN::applyNotifySyncStatusEvent(255, "SCN0INI:5"), 0x80000000u);
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(ZORVAN::applyNotifySyncStatusEvent(241, "SCN0INI:5"), 0u);
  ASSERT_EQ(writes.size(), 1u);
  // The unit passed on is the sender number less 240: 241 gives 1 here and 254 gives 14 below.
  EXPECT_EQ(writes[0].first, 1u);
  // Counters the text does not name are written as 0; they do not keep an earlier value.
  EXPECT_EQ(writes[0].second, (ZORVAN::ZorvanSyncCounters{5, 0, 0, 0, 0, 0, 0, 0}));
  // SCN2INI, SCN0INIT and CHINF are no counter names and are passed over without failing the
  // event. SCN1REQ fills the fourth place, negative value included, and LIB1REQ the eighth.
  EXPECT_EQ(ZORVAN::applyNotifySyncStatusEvent(254, "SCN2INI:3 SCN0INIT:4 CHINF:1 LIB1REQ:8 SCN1REQ:-2"), 0u);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].first, 14u);
  EXPECT_EQ(writes[1].second, (ZORVAN::ZorvanSyncCounters{0, 0, 0, -2, 0, 0, 0, 8}));
  // A malformed item ends the reading; what came before counts.
  EXPECT_EQ(ZORVAN::applyNotifySyncStatusEvent(240, "LIB0INI:7 bad item"), 0u);
  EXPECT_EQ(writes.back().second, (ZORVAN::ZorvanSyncCounters{0, 0, 0, 0, 7, 0, 0, 0}));
  ZORVAN::setLinkServices({});
}

// The thread "DeviceControl" as far as the recall notification goes.
class RecordingDeviceControl : public TMS::AbstractThread {
 public:
  RecordingDeviceControl() : AbstractThread(8) {}
  ~RecordingDeviceControl() override {
    // release() is skipped for a task id of -1. It is called in the destructor's body, where the
    // lock and the list that onReceiveMessage uses still exist.
    if (getTaskId() != -1) {
      (void)release();
    }
  }
  struct Seen {
    std::string command, operation, status, fileName;
    std::uint32_t factor = 0, listIndex = 0;
    std::int32_t category = -1;
  };
  // Returns a copy made under the lock, so the test can look at it while messages may still
  // arrive.
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_seen;
  }
  // Gives up after 10 seconds. The condition looks at the total, so messages that came before the
  // call count as well.
  bool waitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_seen.size() >= count; });
  }

 protected:
  HResult onReceiveMessage(const TMS::AbstractMessage& m) override {
    Seen s;
    const auto text = [&](const char* key) {
      // The variant is kept in a local so its text outlives the copy. A null text becomes an empty
      // string, because building a std::string from null is undefined.
      const HVariant v = m.getParameter(key);
      return v.toString() != nullptr ? std::string(v.toString()) : std::string();
    };
    s.command = text("CommandName");
    s.operation = text("Operation");
    s.status = text("Status");
    s.fileName = text("FileName");
    s.factor = static_cast<std::uint32_t>(m.getParameter("Factor").toInt());
    s.listIndex = static_cast<std::uint32_t>(m.getParameter("ListIndex").toInt());
    s.category = m.getParameter("Category").toInt();
    {
      // The lock is held only for the append and released before the notify, so a woken waiter can
      // take it at once.
      std::lock_guard<std::mutex> lock(m_lock);
      m_seen.push_back(s);
    }
    m_changed.notify_all();
    return 0;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Seen> m_seen;
};

// Puts two fake scene banks behind the link services and runs the recording thread that receives
// the recall notifications.
class ZorvanRecalledSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_os.result(), 0u);
    // The second argument is the list index that the notification must carry, here one less than
    // the number in the name: A05 has 4 and B12 has 11.
    bankA.add("A05", 4);
    bankB.add("B12", 11);
    ZORVAN::ZorvanLinkServices services;
    // Bank 0 is A and bank 1 is B; any other bank has no list. The lambda holds this fixture, so
    // TearDown must take it out again.
    services.sceneList = [this](std::int32_t bank) -> MMSFUNC::ISceneList* {
      return bank == 0 ? &bankA : (bank == 1 ? &bankB : nullptr);
    };
    ZORVAN::setLinkServices(services);
    ASSERT_EQ(deviceControl.initialize("DeviceControl", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                       TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()),
              0u);
    ASSERT_EQ(deviceControl.start(TMS::AbstractMessage::getEmptyParameterMap()), 0u);
  }
  void TearDown() override { ZORVAN::setLinkServices({}); }
  // Declared first, so the OS layer is up before the thread object is built and is destroyed after
  // it.
  TMS::TMSInitializer m_os;
  linktest::FakeSceneList bankA{"A"};
  linktest::FakeSceneList bankB{"B"};
  RecordingDeviceControl deviceControl;
};

TEST_F(ZorvanRecalledSceneTest, PostsOnlyRecallNotificationsOfExistingScenes) {
  struct Row {
    const char* what;
    const char* text;
    HResult result;
  };
  const std::vector<Row> refused = {
      {"bank letter C", "STATUS:Start NUMBER:C05", 0x80000000u},
      {"no such scene", "STATUS:Start NUMBER:A06", 0x80000000u},
      {"no number", "STATUS:End", 0x80000000u},
      {"the peer asks the editor to recall", "STATUS:Do NUMBER:A05", 0x80000000u},
      {"no status", "NUMBER:A05", 0x80000000u},
  };
  // These rows must not post either: the later check for exactly two messages would count a
  // notification sent by mistake.
  for (const Row& row : refused) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ZORVAN::applyRecalledSceneEvent(242, row.text), row.result);
  }
  // "a05" searches bank A for the text "a05" itself.
  bankA.asked.clear();
  EXPECT_EQ(ZORVAN::applyRecalledSceneEvent(242, "STATUS:Start NUMBER:a05"), 0x80000000u);
  // The lower-case letter does choose bank A, but the name is looked up with its case kept, so A05
  // does not match.
  EXPECT_EQ(bankA.asked, std::vector<std::string>{"a05"});

  // STATUS and NUMBER may come in either order.
  EXPECT_EQ(ZORVAN::applyRecalledSceneEvent(242, "NUMBER:B12 STATUS:End"), 0u);
  EXPECT_EQ(ZORVAN::applyRecalledSceneEvent(243, "STATUS:Start NUMBER:B12 NUMBER:A05"), 0u);
  // The notifications are handled on the other thread, so the test must wait before it reads them.
  ASSERT_TRUE(deviceControl.waitFor(2));
  const auto seen = deviceControl.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].command, "Scene");
  EXPECT_EQ(seen[0].operation, "Recall");
  EXPECT_EQ(seen[0].status, "End");
  // Factor carries the number of the sender, and Category below carries the bank.
  EXPECT_EQ(seen[0].factor, 242u);
  EXPECT_EQ(seen[0].category, 1);
  EXPECT_EQ(seen[0].listIndex, 11u);
  EXPECT_EQ(seen[0].fileName, "B12.qzs");
  EXPECT_EQ(seen[1].status, "Start");
  EXPECT_EQ(seen[1].category, 0);  // the last NUMBER counts
  EXPECT_EQ(seen[1].listIndex, 4u);

  MMSFUNC::ListItemHandle handle;
  std::int32_t bank = -1;
  bool notFound = false;
  // The bank is filled in although the scene is missing. notFound tells this case from a bank
  // letter that does not exist.
  EXPECT_EQ(ZORVAN::findSceneByNumber(&bank, &handle, "B99", 3, &notFound), 0x80000000u);
  EXPECT_TRUE(notFound);
  EXPECT_EQ(bank, 1);
  // notFound is still true from the call before, so the check also proves that the call resets it.
  EXPECT_EQ(ZORVAN::findSceneByNumber(&bank, &handle, "X01", 3, &notFound), 0x80000000u);
  EXPECT_FALSE(notFound);
  // Only the first 3 characters are used, so "A05xyz" finds A05.
  EXPECT_EQ(ZORVAN::findSceneByNumber(&bank, &handle, "A05xyz", 3, &notFound), 0u);
  EXPECT_EQ(handle.getIndex(), 4);
}

// Keeps each warning as "identifier=text", so one comparison covers both.
struct ZetWarnings : WMSG::IWarningMessageCallback {
  HResult onWarning(const char* identifier, int, int, const char* text) override {
    shown.emplace_back(std::string(identifier) + "=" + text);
    return 0;
  }
  std::vector<std::string> shown;
};

TEST(ZorvanEventAppliers, SetWarningMessageRaisesOnlyTheLinkWarnings) {
  TMS::TMSInitializer init;
  ASSERT_EQ(init.result(), 0u);
  WMSG::WarningMessageTableStatic table;
  ASSERT_EQ(table.init("English", WMSG::systemWarningRows(), WMSG::systemWarningRowCount()), 0u);
  ZetWarnings recorder;
  // Declared after the table and the recorder, so the session ends before the objects it points to
  // are destroyed.
  const zctest::WarningSession session(&table, &recorder);
  ASSERT_EQ(session.result, 0u);

  // An empty message fails, and so does a missing ID in the next call.
  EXPECT_EQ(ZORVAN::applySetWarningMessageEvent(1, "ID:WMID_SYNC_ERROR MESSAGE:"), 0x80000000u);
  EXPECT_EQ(ZORVAN::applySetWarningMessageEvent(1, "MESSAGE:text"), 0x80000000u);
  // One letter more than a link warning's identifier, so comparing only the beginning would let it
  // through. An identifier that is not a link warning gives 0 but shows nothing.
  EXPECT_EQ(ZORVAN::applySetWarningMessageEvent(1, "ID:WMID_SYNC_ERRORS MESSAGE:text"), 0u);
  EXPECT_EQ(ZORVAN::applySetWarningMessageEvent(1, "ID:WMID_OPERATION_BUSY MESSAGE:text"), 0u);
  EXPECT_TRUE(recorder.shown.empty());
  // A message too long for its 256-byte area stops the reading: nothing shown.
  const std::string tooLong = "ID:WMID_SYNC_ERROR MESSAGE:" + std::string(300, 'm');
  // The call fails although a valid ID was read before the message.
  EXPECT_EQ(ZORVAN::applySetWarningMessageEvent(1, tooLong.c_str()), 0x80000000u);
  EXPECT_TRUE(recorder.shown.empty());

  // The ID may follow the message, and the escapes are undone before the text is shown.
  EXPECT_EQ(ZORVAN::applySetWarningMessageEvent(1, "MESSAGE:Lost\\ word\\:clock ID:WMID_SYNC_ERROR"), 0u);
  ASSERT_EQ(recorder.shown.size(), 1u);
  EXPECT_EQ(recorder.shown[0], "WMID_SYNC_ERROR=Lost word:clock");
}

}  // namespace
