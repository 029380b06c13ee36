// The update accessor: slot fallback, queued requests and their message.

#include "ZorvanUpdateAccessor.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZORVAN;

namespace {

std::string textOf(const TMS::AbstractMessage& m, const char* name)
{
  const char* s = m.getParameter(name).toString();
  return s != nullptr ? s : "<none>";
}

struct UpdateSlots : ::testing::Test {
  ~UpdateSlots() override
  {
    // The slots outlive a test while the accessors put into them are its locals, so each slot is
    // emptied, the default one included.
    for (int i = 0; i <= UPDATE_SLOT_DEFAULT; ++i) (void)setUpdateAccessor(i, nullptr);
  }
};

TEST_F(UpdateSlots, TargetsFallBackToTheDefault)
{
  EXPECT_EQ(getUpdateAccessor(7), nullptr);
  ZorvanUpdateAccessor main(0), fallback(4);
  ASSERT_TRUE(setUpdateAccessor(0, &main));
  // Index 5 is no slot, so the accessor is refused and nothing is stored.
  EXPECT_FALSE(setUpdateAccessor(5, &main));
  EXPECT_EQ(getUpdateAccessor(0), &main);
  EXPECT_EQ(getUpdateAccessor(2), nullptr);
  ASSERT_TRUE(setUpdateAccessor(UPDATE_SLOT_DEFAULT, &fallback));
  // An index beyond the slots (7), a negative one (-1) and an existing but empty slot (2) all end
  // at the default accessor.
  EXPECT_EQ(getUpdateAccessor(7), &fallback);
  EXPECT_EQ(getUpdateAccessor(-1), &fallback);
  EXPECT_EQ(getUpdateAccessor(2), &fallback);
}

TEST(UpdateAccessor, QueuedRequestsCarryTargetAndType)
{
  struct Row {
    std::int32_t target;
    // Target 5 has no name of its own: its requests are still queued, with an empty "Target".
    const char* text;
  } rows[] = {{0, "MAIN"}, {1, "PNFDC"}, {2, "PIC"}, {3, "CARD"}, {5, ""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.target);
    ZorvanUpdateAccessor a(r.target);
    // With true the request is queued and answers 1, which is not an error code. The queue keeps
    // the order of the calls, so Start is at the front and Abort at the back.
    EXPECT_EQ(a.requestStart(true), 1u);
    EXPECT_EQ(a.requestAbort(true), 1u);
    const auto queue = a.queuedRequests();
    ASSERT_EQ(queue.size(), 2u);
    const QueuedRequest& first = queue.front();
    EXPECT_EQ(first.threadName, "SlotControl");
    EXPECT_EQ(first.message.getMessageClass(), 2);
    EXPECT_EQ(first.message.getCommandId(), UPDATE_COMMAND_ID);
    EXPECT_EQ(textOf(first.message, "CommandName"), "Request");
    EXPECT_EQ(textOf(first.message, "Target"), r.text);
    EXPECT_EQ(textOf(first.message, "Type"), "Start");
    EXPECT_EQ(textOf(queue.back().message, "Type"), "Abort");
  }
}

TEST(UpdateAccessor, DirectRequestOutsideUpdateRunModeIsRefused)
{
  ZorvanUpdateAccessor a(3);
  EXPECT_FALSE(ZorvanUpdateAccessor::isUpdateRunMode());
  // With false the request is to run directly. Outside update run mode it fails and leaves neither
  // a queue entry nor the busy mark behind.
  EXPECT_EQ(a.requestStart(false), 0x80000000u);
  EXPECT_TRUE(a.queuedRequests().empty());
  EXPECT_FALSE(a.isBusy());
  a.setBusy(true);
  EXPECT_TRUE(a.isBusy());
}

}  // namespace
