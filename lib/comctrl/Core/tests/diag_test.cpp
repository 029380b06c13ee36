/*
 * Checks lookups between command names and ids in both directions, the layout of the table behind
 * them, and what sends return while no thread "Diag" exists.
 */
#include "comctrl_DiagCommands.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace DeviceControl;

TEST(Diag, LookupsByNameAndId)
{
  EXPECT_EQ(diagGetCommandId("diag_init"), 0x7FFFFFFF);
  EXPECT_EQ(diagGetCommandId("ABORT"), 0x7FFFFFFD);
  EXPECT_EQ(diagGetCommandId("NO_SUCH_ROW"), -1);
  EXPECT_EQ(diagGetCommandId(nullptr), -1);
  EXPECT_EQ(diagGetCommandId("I2C_DISABLE"), 135);
  EXPECT_EQ(diagGetCommandId("slot_det"), 24);
  // An id inside the special range can still have no row: the ids on either side, 0x7FFFFFFB and
  // 0x7FFFFFFD, both belong to named commands.
  EXPECT_EQ(diagGetCommandName(0x7FFFFFFC), nullptr);
  EXPECT_EQ(diagGetCommandName(136), nullptr);
  EXPECT_EQ(diagGetCommandName(-1), nullptr);
  EXPECT_STREQ(diagGetCommandName(0x7FFFFFFB), "DIAG_END");
  EXPECT_STREQ(diagGetCommandName(9), "PRODUCT_TYPE");
}

TEST(Diag, TableRows)
{
  const DiagCommand* t = diagGetCommandTable();
  for (int i = 0; i < DIAG_COMMAND_COUNT; ++i) {
    // A row's id is its index, which lets the checks below reach command 42 as t[42].
    ASSERT_EQ(t[i].id, i);
    ASSERT_NE(t[i].name, nullptr);
    ASSERT_NE(t[i].threads[0], nullptr);
  }
  // One closing row with id -1 and a null name follows the DIAG_COMMAND_COUNT real ones.
  EXPECT_EQ(t[DIAG_COMMAND_COUNT].id, -1);
  EXPECT_EQ(t[DIAG_COMMAND_COUNT].name, nullptr);
  EXPECT_EQ(t[42].group, 5);
  EXPECT_STREQ(t[42].name, "PIC_PORT");
  EXPECT_STREQ(t[42].threads[1], "RecPlay");
  EXPECT_EQ(t[9].threads[3], nullptr);
  EXPECT_STREQ(t[9].threads[2], "HUI");
  EXPECT_EQ(t[135].group, 22);
}

TEST(Diag, SendsWithoutDiagThread)
{
  EXPECT_EQ(diagSendCommand(nullptr), 0x80000000u);
  EXPECT_EQ(diagSendMessage(nullptr), 0x80000000u);
  EXPECT_EQ(diagSendReply(0x7FFFFFFC, 1, 0, "x"), 0x80000000u);
  // No thread "Diag" exists: delivered to the null thread.
  EXPECT_FALSE(hlib_failed(diagSendCommand("VER_BOOT")));
  EXPECT_FALSE(hlib_failed(diagSendResult(0, 0, "ok")));
}
