/*
 * Exercises the event text helpers and EventMessenger on three levels. The text tests call the
 * format, parse and unescape functions on plain buffers. The fixture tests join two messengers
 * through an in-memory link, where an event sent by one side shows up in the other side's
 * recording executor once the link is pumped. The direct tests build a request packet by hand and
 * look at its bytes, or pass it to onPort to check when the executor runs and what reply comes
 * back.
 */
#include "comctrl_EventMessenger.h"

#include "comctrl_ConsoleNetworkProtocol.h"
#include "comctrl_test_link.h"
#include "comctrl_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ComControl;

namespace {

class EventTestExecutor : public IEventExecutor {
public:
  HResult execute(std::uint32_t id, const char* name, const char* args) override
  {
    // The texts are copied into strings, so a test can inspect them after the caller's buffers are
    // gone. The call is recorded even when fail is set.
    calls.push_back({id, name, args});
    return fail ? 0x80000000u : 0;
  }
  struct Call {
    std::uint32_t id;
    std::string name;
    std::string args;
  };
  std::vector<Call> calls;
  bool fail = false;
};

}  // namespace

TEST(EventText, FormatAndEscape)
{
  char buf[16];
  std::uint32_t used = 0;
  ASSERT_EQ(eventFormat(buf, sizeof buf, "CHINFO", "12", &used), 0u);
  EXPECT_EQ(std::string(buf, used), "CHINFO:12");
  // A blank in the key is refused, whereas blanks and colons in the value are escaped, as the next
  // case shows.
  EXPECT_EQ(eventFormat(buf, sizeof buf, "CH INFO", "12", &used), 0x80000004u);
  char big[64];
  ASSERT_EQ(eventFormat(big, sizeof big, "CHINFO", "a b:c", &used), 0u);
  EXPECT_EQ(std::string(big, used), "CHINFO:a\\ b\\:c");
  ASSERT_EQ(eventFormat(big, sizeof big, "K", "\t\n\r\\", &used), 0u);
  EXPECT_EQ(std::string(big, used), "K:\\t\\n\\r\\\\");
  // CHINFO:12 needs 9 characters, so 8 bytes cannot hold it.
  EXPECT_EQ(eventFormat(buf, 8, "CHINFO", "12", &used), 0x80000003u);
  EXPECT_EQ(eventFormat(nullptr, 8, "CHINFO", "12", &used), 0x80000001u);
}

TEST(EventText, ParseWalksItems)
{
  const char* text = "  A:1 B:x\\ y  ";
  const char* key = nullptr;
  const char* value = nullptr;
  std::uint32_t keyLength = 0, valueLength = 0, consumed = 0;
  // Length 0 makes the parser take the text up to its terminating zero.
  ASSERT_EQ(eventParse(&key, &keyLength, &value, &valueLength, text, 0, &consumed), 0u);
  EXPECT_EQ(std::string(key, keyLength), "A");
  EXPECT_EQ(std::string(value, valueLength), "1");
  // Two leading blanks, the three characters of A:1 and the blank after them make 6, so text +
  // consumed starts right at B.
  EXPECT_EQ(consumed, 6u);
  std::uint32_t next = 0;
  ASSERT_EQ(eventParse(&key, &keyLength, &value, &valueLength, text + consumed, 0, &next), 0u);
  EXPECT_EQ(std::string(key, keyLength), "B");
  // The parser steps over the escaped blank without ending the item, but leaves the backslash in
  // the value; eventUnescape removes it.
  EXPECT_EQ(std::string(value, valueLength), "x\\ y");
  char out[16];
  std::uint32_t written = 0;
  ASSERT_EQ(eventUnescape(out, sizeof out, value, valueLength, &written), 0u);
  EXPECT_EQ(std::string(out, written), "x y");
  // At most blanks remain here, so a loop over items ends on a failure code, not on an empty item.
  EXPECT_TRUE(hlib_failed(eventParse(&key, &keyLength, &value, &valueLength, text + consumed + next, 0, &next)));

  // A backslash with nothing after it, a key without a colon and a text of blanks each give their
  // own code.
  EXPECT_EQ(eventParse(&key, &keyLength, &value, &valueLength, "A:1\\", 0, &consumed), 0x80000004u);
  EXPECT_EQ(eventParse(&key, &keyLength, &value, &valueLength, "A B:1", 0, &consumed), 0x80000002u);
  EXPECT_EQ(eventParse(&key, &keyLength, &value, &valueLength, "   ", 3, &consumed), 0x80000003u);
}

// The executors are handed over by address, so they live in the fixture beside the messengers for
// the whole test.
struct EventLinkFixture : ::testing::Test {
  EventLinkFixture() : link(1, 4096)
  {
    EXPECT_EQ(editor.setTag("EEVT"), 0u);
    EXPECT_EQ(console.setTag("EEVT"), 0u);
    EXPECT_EQ(editor.setup("EVT", &editorExec, 240), 0u);
    EXPECT_EQ(console.setup("EVT", &consoleExec, 1), 0u);
    link.add(0, editor, console);
  }
  ComCoreMemoryLink link;
  EventMessenger editor;
  EventMessenger console;
  EventTestExecutor editorExec;
  EventTestExecutor consoleExec;
};

TEST_F(EventLinkFixture, EventTravelsAndEmptyArgumentIsQueued)
{
  // KeepAlive has an empty argument text; it must not be dropped.
  ASSERT_EQ(editor.sendEvent("KeepAlive", ""), 0u);
  link.pump();
  ASSERT_EQ(consoleExec.calls.size(), 1u);
  EXPECT_EQ(consoleExec.calls[0].name, "KeepAlive");
  EXPECT_EQ(consoleExec.calls[0].args, "");
  EXPECT_EQ(consoleExec.calls[0].id, 1u);
  EXPECT_FALSE(editor.hasPendingEvent());
}

TEST_F(EventLinkFixture, PendingEventWaitsForRoom)
{
  link.sa.capacity = 0;  // the connection takes nothing now
  ASSERT_EQ(editor.sendEvent("ChangeSelectedCH", "CHINFO:3"), 0u);
  // The frame sits in the multiplexer's queue; the messenger is free again
  // or still pending, but the event is delivered once room returns.
  EXPECT_EQ(editor.sendEvent("Other", "x"), editor.hasPendingEvent() ? 0x80000005u : 0u);
  // Room must be back before pump runs, or the waiting frame could not move.
  link.sa.capacity = 15000;
  link.pump();
  // At least one, because the second event may have been accepted and delivered as well.
  ASSERT_GE(consoleExec.calls.size(), 1u);
  EXPECT_EQ(consoleExec.calls[0].name, "ChangeSelectedCH");
  EXPECT_EQ(consoleExec.calls[0].args, "CHINFO:3");
}

TEST_F(EventLinkFixture, ArgumentsChecked)
{
  EXPECT_EQ(editor.sendEvent(nullptr, ""), 0x80000001u);
  EXPECT_EQ(editor.sendEvent("", ""), 0x80000002u);
  EXPECT_EQ(editor.sendEvent(std::string(24, 'n').c_str(), ""), 0x80000002u);
  EXPECT_EQ(editor.sendEvent("E", std::string(1024, 'a').c_str()), 0x80000002u);
  EventMessenger detached;
  EXPECT_EQ(detached.sendEvent("E", ""), 0x80000005u);
  EXPECT_EQ(detached.setup(std::string(24, 'x').c_str(), nullptr, 0), 0x80000001u);
}

TEST(EventMessengerDirect, EmptyArgumentIsAStringOfCountOne)
{
  std::uint8_t packet[64];
  std::uint32_t len = 0;
  ASSERT_EQ(cnpBuildEvent(packet, sizeof packet, &len, CNP_EVENT_REQ, 0, 0, "KeepAlive", ""), 0u);
  // The count of 1 covers just the terminating zero, which is the packet's last byte.
  EXPECT_EQ(ComCoreBytes(packet + len - 6, packet + len), (ComCoreBytes{0x31, 0, 0, 0, 1, 0}));
}

TEST(EventMessengerDirect, RequestHeldUntilResponseFits)
{
  EventMessenger m;
  EventTestExecutor exec;
  ASSERT_EQ(m.setup("EVT", &exec, 240), 0u);
  std::uint8_t packet[128];
  std::uint32_t len = 0;
  ASSERT_EQ(cnpBuildEvent(packet, sizeof packet, &len, CNP_EVENT_REQ, 0, 5, "Ping", "A:1"), 0u);
  // 5 and 4 are the lengths of Ping and A:1 with their terminating zeros; 37 is the rest of the
  // response, giving 46 bytes.
  const std::uint32_t needed = 37 + 5 + 4;
  std::uint8_t reply[128];
  std::uint32_t replyLength = 0;
  std::uint8_t flags = 0;
  // With 38 bytes the response does not fit, so the request is turned away before the executor
  // runs. The same packet can then be offered again without executing the event twice.
  EXPECT_EQ(m.onPort(reply, needed - 8, &replyLength, packet, len, &flags), 0x80000001u);  // busy
  EXPECT_TRUE(exec.calls.empty());
  EXPECT_EQ(m.onPort(reply, needed, &replyLength, packet, len, &flags), 0u);
  ASSERT_EQ(exec.calls.size(), 1u);
  cnpEventMsg msg;
  ASSERT_EQ(cnpParseEvent(reply, replyLength, CNP_EVENT_RES, &msg), 0u);
  EXPECT_EQ(msg.id, 5u);
  EXPECT_STREQ(msg.name, "Ping");
  EXPECT_STREQ(msg.args, "A:1");

  exec.fail = true;
  // The full buffer rules out lack of room. onPort still returns 0, so a failing executor shows
  // only in the empty reply.
  EXPECT_EQ(m.onPort(reply, sizeof reply, &replyLength, packet, len, &flags), 0u);
  EXPECT_EQ(replyLength, 0u);  // not executed: no response
}
