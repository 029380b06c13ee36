/*
 * Answers a help word with its own lines and turns any other command line into one application
 * message for the thread named "SlotControl". The command word is not checked here, so a mistyped
 * one is sent on as well.
 */
#include "dbgc_ModuleTable.h"

#include "dbgc_ModuleSupport.h"

#include "TMSDefs.h"
#include "ThreadMessage.h"

namespace {

constexpr std::int32_t kDbgcSlotCtrlCommandId = 0x53434442;

const char* const kDbgcSlotCtrlHelp[] = {
    "scp_sever_list      : Show SCP Server (IO) List found by HSDP\n",
    "\n",
    "help | ?            : This help\n",
    "\n",
};

}  // namespace

namespace DBGC {

// The editor has no "SlotControl" thread: the post reaches the null thread.
HResult dbgc_ModuleSlotCtrl(DebugConsole* console, int argc, const StringElement* argv) {
  if (console == nullptr || argc <= 0 || argv == nullptr) {
    return 0x80000000u;
  }
  if (argv[0].equals("help") || argv[0].equals("?")) {
    return printHelpLines(console, kDbgcSlotCtrlHelp, false);
  }
  TMS::AbstractMessage message;
  // No padding: "a b" carries Parameter1 only, and words after the fourth are not passed on.
  if (hlib_failed(makeWordsMessage(&message, kDbgcSlotCtrlCommandId, argc, argv, false))) {
    return 0x80000000u;
  }
  return message.send("SlotControl");
}

}  // namespace DBGC
