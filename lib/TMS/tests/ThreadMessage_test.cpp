/*
 * Covers messages and the queue that carries them. A message starts out empty with the sender
 * Dummy and takes parameters only after setCommand has accepted its class; parameters are then
 * stored and found by the text of their name. The queue is created with a mutex and a capacity,
 * hands messages back in the order they were pushed, and tells through its return codes whether it
 * is full, empty or holds more.
 */
#include "ThreadMessage.h"
#include "ThreadMessageStream.h"

#include "tms_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ThreadMessageTest : public tmstest::TmsFixture {};

TEST_F(ThreadMessageTest, NewMessageRefusesSettersUntilSetUp) {
  TMS::AbstractMessage m;
  EXPECT_STREQ(m.getSenderName(), "Dummy");
  EXPECT_EQ(m.setInt32("Value", 1), 0x80000000u);
  EXPECT_TRUE(m.getParameters().empty());
  EXPECT_EQ(m.getParameter("Value").getType(), HVariant::Empty);

  ASSERT_EQ(m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0), 0u);
  EXPECT_STREQ(m.getSenderName(), "NullThread");  // the test's thread is outside the thread system
  EXPECT_EQ(m.setInt32("Value", 1), 0u);
  EXPECT_EQ(m.setInt32(nullptr, 1), 0x80000002u);
  EXPECT_EQ(m.setBinary("Blob", nullptr, 3), 0x80000002u);
  EXPECT_EQ(m.setBinary("Blob", "abc", 0), 0x80000002u);
  EXPECT_EQ(m.getParameter(nullptr).getType(), HVariant::Empty);
  EXPECT_EQ(m.getParameter("Absent").getType(), HVariant::Empty);
  // Only Value was stored: the refused setters left nothing behind, and looking up Absent did not
  // create an entry.
  EXPECT_EQ(m.getParameters().size(), 1u);
}

TEST_F(ThreadMessageTest, SetCommandWithBadClassResetsTheMessage) {
  TMS::AbstractMessage m;
  ASSERT_EQ(m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 4), 0u);
  ASSERT_EQ(m.setString("Target", "All"), 0u);
  // Class 3 is refused, and the message does not keep its earlier command either: it falls back to
  // the state of a new one, parameters included.
  EXPECT_EQ(m.setCommand(3, 7), 0x80000000u);
  EXPECT_EQ(m.getMessageClass(), 0);
  EXPECT_EQ(m.getCommandId(), 0);
  EXPECT_STREQ(m.getSenderName(), "Dummy");
  EXPECT_TRUE(m.getParameters().empty());
}

TEST_F(ThreadMessageTest, SameNameTextReplacesTheValueAndCopiesAreDeep) {
  TMS::AbstractMessage m;
  ASSERT_EQ(m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1), 0u);
  const std::string otherPointer = "Target";  // equal text, another pointer
  ASSERT_EQ(m.setString("Target", "All"), 0u);
  ASSERT_EQ(m.setString(otherPointer.c_str(), "Current"), 0u);
  ASSERT_EQ(m.getParameters().size(), 1u);
  EXPECT_STREQ(m.getParameter("Target").toString(), "Current");

  TMS::AbstractMessage copy(m);
  ASSERT_EQ(m.setString("Target", "Changed"), 0u);
  EXPECT_STREQ(copy.getParameter("Target").toString(), "Current");
  // Equal text would not prove a deep copy, so the pointers are compared too: each message must
  // hold its own string.
  EXPECT_NE(copy.getParameter("Target").toString(), m.getParameter("Target").toString());
}

TEST_F(ThreadMessageTest, SystemMessageCommands) {
  // Command 4 is not accepted, which leaves a message of class 0 just like a new one.
  TMS::SystemMessage bad(4, TMS::AbstractMessage::getEmptyParameterMap());
  EXPECT_EQ(bad.getMessageClass(), 0);
  EXPECT_TRUE(bad.getParameters().empty());

  TMS::AbstractMessage source;
  ASSERT_EQ(source.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0), 0u);
  ASSERT_EQ(source.setUInt32("Mode", 9u), 0u);
  TMS::SystemMessage pause(TMS::SYSTEM_COMMAND_PAUSE, source.getParameters());
  EXPECT_EQ(pause.getMessageClass(), TMS::MESSAGE_CLASS_SYSTEM);
  EXPECT_EQ(pause.getCommandId(), 2);
  // A system message keeps the sender Dummy, unlike one set up through setCommand, which takes the
  // name of the current thread.
  EXPECT_STREQ(pause.getSenderName(), "Dummy");
  EXPECT_EQ(pause.getParameter("Mode").toInt(), 9);
}

TEST_F(ThreadMessageTest, QueueOfCapacityOne) {
  TMS::TMSMutex mutex("TMSThreadMsg");
  TMS::ThreadMessageStream queue;
  ASSERT_EQ(queue.create(&mutex, 0, 1), 0u);
  TMS::AbstractMessage m;
  ASSERT_EQ(m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1), 0u);
  EXPECT_EQ(queue.push(m), 0u);
  EXPECT_EQ(queue.push(m), 0x80000008u);
  TMS::AbstractMessage out;
  EXPECT_EQ(queue.pop(&out), 0u);
  EXPECT_EQ(out.getCommandId(), 1);
  TMS::AbstractMessage untouched;
  // An empty queue leaves the output message as it was, so the return code has to be checked
  // before the message is used.
  EXPECT_EQ(queue.pop(&untouched), 0x80000007u);
  EXPECT_EQ(untouched.getMessageClass(), 0);
}

TEST_F(ThreadMessageTest, QueueWrapsAndKeepsOrder) {
  TMS::TMSMutex mutex("TMSThreadMsg");
  TMS::ThreadMessageStream queue;
  ASSERT_EQ(queue.create(&mutex, 0, 3), 0u);
  int next = 0;
  int expected = 0;
  auto pushOne = [&] {
    // The command id serves as a serial number, so any lost, repeated or reordered message shows
    // up as a mismatch with expected.
    TMS::AbstractMessage m;
    (void)m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, next++);
    return queue.push(m);
  };
  ASSERT_EQ(pushOne(), 0u);
  ASSERT_EQ(pushOne(), 0u);
  TMS::AbstractMessage out;
  // A pop returns 10 while messages remain behind it and 0 when it took the last one; both mean
  // that a message was delivered.
  EXPECT_EQ(queue.pop(&out), 10u);
  EXPECT_EQ(out.getCommandId(), expected++);
  EXPECT_EQ(queue.pop(&out), 0u);
  EXPECT_EQ(out.getCommandId(), expected++);
  // Four rounds of two bring the total to ten messages, ids 0 to 9, through a queue of three, so
  // its places must be used again and again.
  for (int round = 0; round < 4; ++round) {
    ASSERT_EQ(pushOne(), 0u);
    ASSERT_EQ(pushOne(), 0u);
    EXPECT_EQ(queue.pop(&out), 10u);
    EXPECT_EQ(out.getCommandId(), expected++);
    EXPECT_EQ(queue.pop(&out), 0u);
    EXPECT_EQ(out.getCommandId(), expected++);
  }
}

TEST_F(ThreadMessageTest, QueueOfCapacityZeroRefusesEveryPush) {
  TMS::TMSMutex mutex("TMSThreadMsg");
  TMS::ThreadMessageStream queue;
  EXPECT_EQ(queue.create(&mutex, 0, 0), 0x80000000u);
  TMS::AbstractMessage m;
  // With no room at all, push gives the same code as a full queue.
  EXPECT_EQ(queue.push(m), 0x80000008u);
  EXPECT_EQ(queue.create(nullptr, 0, 1), 0x80000004u);
}

} // namespace
