// The modules that pass their words on to threads the editor does not have
// ("DSP", "HUI", "SlotControl"): stand-ins under those names record what
// they would get; without them the words reach the null thread.

#include "dbgc_ModuleTable.h"

#include "dbgc_module_test_support.h"

#include "TMSDefs.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace {

using dbgctest::contains;
using dbgctest::ReceivedMessage;
using Fields = std::map<std::string, std::string>;

// The system layer is declared ahead of the console, so it is built first and destroyed last.
// Recording threads are locals of the test bodies and therefore end before both.
class DbgcModuleMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0u, m_os.result());
    ASSERT_EQ(0u, m_console.result);
  }
  TMS::TMSInitializer m_os;
  dbgctest::TypedConsole m_console;
};

TEST_F(DbgcModuleMessagesTest, WordsReachTheNamedThreadAsOneMessage) {
  dbgctest::RecordingThread dsp;
  dbgctest::RecordingThread hui;
  dbgctest::RecordingThread slot;
  ASSERT_EQ(0u, dsp.begin("DSP"));
  ASSERT_EQ(0u, hui.begin("HUI"));
  ASSERT_EQ(0u, slot.begin("SlotControl"));
  // Each row compares the whole field map, so an absent field differs from an empty one: "/dsp
  // mtrig" must carry CommandName alone, while "/hui LED ALLON" must also carry Parameter2 and
  // Parameter3 as empty strings. The fx0 row types four parameters and expects three; the "4" is
  // dropped.
  const struct {
    const char* line;
    dbgctest::RecordingThread* to;
    std::int32_t commandId;
    Fields fields;
  } cases[] = {
      {"/dsp mtrig", &dsp, 0x68838000, {{"CommandName", "mtrig"}}},
      {"/dsp fx0 1 2 3 4", &dsp, 0x68838000,
       {{"CommandName", "fx0"}, {"Parameter1", "1"}, {"Parameter2", "2"}, {"Parameter3", "3"}}},
      {"/hui LED ALLON", &hui, 0x20000000,
       {{"CommandName", "LED"}, {"Parameter1", "ALLON"}, {"Parameter2", ""}, {"Parameter3", ""}}},
      {"/slotctrl scp_sever_list a b", &slot, 0x53434442,
       {{"CommandName", "scp_sever_list"}, {"Parameter1", "a"}, {"Parameter2", "b"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Two rows go to the same DSP recorder, so the count is taken per row: 0 before mtrig, 1
    // before fx0. Waiting for one more than that keeps back() from reading the previous row's
    // message, since the recorder fills on its own thread.
    const std::size_t before = c.to->messages().size();
    EXPECT_EQ(std::string(c.line) + "\r\nTop>", m_console.run(c.line));
    ASSERT_TRUE(c.to->waitForCount(before + 1));
    const ReceivedMessage got = c.to->messages().back();
    EXPECT_EQ(c.commandId, got.commandId);
    EXPECT_EQ(TMS::MESSAGE_CLASS_APPLICATION, got.messageClass);
    EXPECT_EQ(c.fields, got.fields);
  }
}

TEST_F(DbgcModuleMessagesTest, WithoutTheThreadsEveryCommandSucceedsAndDoesNothing) {
  // No recorder is begun here, so the output must be the echo and the prompt alone, without an
  // error line.
  for (const char* line : {"/dsp mtrig", "/dsp ha_min", "/hui START", "/slotctrl anything 1"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(std::string(line) + "\r\nTop>", m_console.run(line));
  }
}

// A "DSP" thread with room for one waiting message that holds the first
// message it takes until the test opens its gate.
class GatedThread : public dbgctest::RecordingThread {
 public:
  GatedThread() : RecordingThread(1) {}
  // Ends the thread while its gate and its handler are still whole.
  ~GatedThread() override {
    // The gate opens first because a handler still waiting there could not return, and the thread
    // could not finish. This has to happen in this destructor: once it is done, the mutex, the
    // condition variable and the override are gone.
    open();
    if (getTaskId() != -1) {
      (void)release();
    }
  }
  void open() {
    {
      // The flag changes under the lock so that a handler between testing it and going to sleep
      // cannot miss the notification. It is never set back, so later messages pass straight
      // through.
      std::lock_guard<std::mutex> guard(m_gateLock);
      m_open = true;
    }
    m_gate.notify_all();
  }

 protected:
  HResult onReceiveMessage(const TMS::AbstractMessage& message) override {
    // Recording comes before the wait, so waitForCount() can return while the handler is still
    // held. The test relies on that to know the message has left the queue.
    const HResult r = RecordingThread::onReceiveMessage(message);
    std::unique_lock<std::mutex> lock(m_gateLock);
    m_gate.wait(lock, [&] { return m_open; });
    return r;
  }

 private:
  std::mutex m_gateLock;
  std::condition_variable m_gate;
  bool m_open = false;
};

TEST_F(DbgcModuleMessagesTest, DspGivesUpAfterThreeAttemptsWhileItsQueueStaysFull) {
  GatedThread dsp;
  ASSERT_EQ(0u, dsp.begin("DSP"));
  TMS::AbstractMessage held;
  ASSERT_EQ(0u, held.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1));
  ASSERT_EQ(0u, held.send("DSP"));
  // Without this wait the next send could find the first message still in the single slot and be
  // refused as busy.
  ASSERT_TRUE(dsp.waitForCount(1));  // taken, and held at the gate
  ASSERT_EQ(0u, held.send("DSP"));   // waits in the only slot
  // Confirms the queue is full before the console command is typed: one message held in the
  // handler, one waiting, and no room for a third.
  ASSERT_EQ(TMS::TMS_E_BUSY, held.send("DSP"));

  // The module prints its own line and then fails with 0x80000000, which the console shows as a
  // signed 32-bit number first, hence -2147483648.
  EXPECT_EQ("/dsp mtrig\r\n\tDSP Thread is BUSY, command aborted\n"
            "Error: Module=dsp, ResultCode=-2147483648(0x80000000)\nTop>",
            m_console.run("/dsp mtrig"));
  dsp.open();
  // Count 2 means the waiting message has been taken too, so the slot is free before the command
  // is typed again.
  ASSERT_TRUE(dsp.waitForCount(2));
  // Room again: the words are posted at the first attempt.
  EXPECT_EQ("/dsp mtrig\r\nTop>", m_console.run("/dsp mtrig"));
  ASSERT_TRUE(dsp.waitForCount(3));
  EXPECT_EQ("mtrig", dsp.messages().back().fields["CommandName"]);
  // Three in all: the held message, the waiting one and the second mtrig. The aborted command left
  // nothing behind.
  EXPECT_EQ(3u, dsp.messages().size());
}

TEST_F(DbgcModuleMessagesTest, HelpTexts) {
  // The first check starts at the line end of the echo and the second ends with the prompt, which
  // pins both ends of the text without repeating its middle.
  const std::string dsp = m_console.run("/dsp ?");
  EXPECT_TRUE(contains(dsp, "\r\nhelp | ?       : This help\nmtrig          : MUTE ON => MUTE OFF automatic\n"));
  EXPECT_TRUE(contains(dsp, "da_amute       : Test tone send to OMNI 1-16 and PHONES, DA Mute set\nTop>"));
  const std::string hui = m_console.run("/hui help");
  EXPECT_TRUE(contains(hui, "FADER [pos][duty%]    : Set motor drive duty and moving fader.\n"));
  EXPECT_TRUE(contains(hui, "MOTOR                 : Display now setting motor drive duty(%).\n"));
  EXPECT_TRUE(contains(hui, "HardPanel. \n\nTop>"));
  EXPECT_EQ("/slotctrl ?\r\nscp_sever_list      : Show SCP Server (IO) List found by HSDP\n\nhelp | ?            : "
            "This help\n\nTop>",
            m_console.run("/slotctrl ?"));
}

TEST_F(DbgcModuleMessagesTest, HandlersCalledWithoutWords) {
  dbgctest::CapturingChannel channel;
  DBGC::DebugConsole console;
  std::uint32_t count = 0;
  const DBGC::CommandModule* modules = DBGC::getCommandModules(&count);
  ASSERT_EQ(0u, console.initialize(nullptr, &channel, modules, count));
  // Zero words with a null array must be refused before any word is read.
  EXPECT_EQ(0x80000000u, DBGC::dbgc_ModuleDsp(&console, 0, nullptr));
  EXPECT_EQ(0x80000000u, DBGC::dbgc_ModuleSlotCtrl(&console, 0, nullptr));
  EXPECT_EQ(0x80000000u, DBGC::dbgc_ModuleThread(&console, 0, nullptr));
  EXPECT_EQ(0x80000000u, DBGC::dbgc_ModuleHui(&console, 0, nullptr));
  // The four handlers share this channel and the comparison is exact, so just one of them prints
  // the line and the others fail silently.
  EXPECT_EQ("Invalid Parameter\n", channel.output);
}

}  // namespace
