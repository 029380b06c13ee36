/*
 * Turns a console command line into a message for the thread named "DSP". The first word decides
 * the path: HELP or ? prints the help table on the console, and other words are packed into one
 * message without being compared with that table here. A full queue is met with a bounded retry
 * that blocks the caller, while other failures end the command at once.
 */
#include "dbgc_ModuleTable.h"

#include "dbgc_ModuleSupport.h"

#include "AbstractThread.h"
#include "TMSDefs.h"
#include "ThreadMessage.h"

namespace {

constexpr std::int32_t kDbgcDspCommandId = 0x68838000;
constexpr HResult kDbgcDspQueueFull = 0x80000008u;
constexpr int kDbgcDspAttempts = 3;
constexpr std::uint32_t kDbgcDspRetryMs = 100;

const char* const kDbgcDspHelp[] = {
    "help | ?       : This help\n",
    "mtrig          : MUTE ON => MUTE OFF automatic\n",
    "ha_min         : All HA - 6dB\n",
    "ha_max         : All HA +66dB\n",
    "clk_44         : Master Clock => INT44.1kHz\n",
    "clk_48         : Master Clock => INT48.0kHz\n",
    "clk_sl         : Master Clock => SLOT\n",
    "pll            : Check PLL Lock/Unlock Detection\n",
    "dump_pllpt     : Dump PLLPT all regsiter value\n",
    "pic1           : (SRC On)\n",
    "pic2           : (SRC Bypass)\n",
    "cpld_mute_on   : Mute on\n",
    "cpld_mute_off  : Mute off\n",
    "dsp_spi        : DSP SPI communication error log check\n",
    "dsp_port       : ERR_COM and HALT_COM force activate\n",
    "dsp_sdram      : DSP SDRAM R/W Check\n",
    "dsp_i2c        : DSP <-> HACPU  I2C Communication\n",
    "dsp_load(ld)   : Get DSP1-5 load\n",
    "prm            : Get DSP1-5 prm Info\n",
    "test_comm_load : Test SPI Communication load\n",
    "fx0            : Test fx type change to 0\n",
    "fx1            : Test fx type change to 1\n",
    "haad12_min     : Audio bypass INPUT 1-16 -> OMNI 1-16, HA - 6dB\n",
    "haad34_min     : Audio bypass INPUT17-32 -> OMNI 1-16, HA - 6dB\n",
    "haad12_max     : Audio bypass INPUT 1-16 -> OMNI 1-16, HA +66dB\n",
    "haad34_max     : Audio bypass INPUT17-32 -> OMNI 1-16, HA +66dB\n",
    "stin           : Audio bypass STIN1/2    -> OMNI 1-4\n",
    "da_audio       : OMNI 1-16 and PHONES are all INPUT1/2\n",
    "da_noise       : OMNI 1-16 and PHONES are all minimized\n",
    "da_max         : Test tone send to OMNI 1-16 and PHONES\n",
    "da_amute       : Test tone send to OMNI 1-16 and PHONES, DA Mute set\n",
};

}  // namespace

namespace DBGC {

// The editor has no "DSP" thread: the post reaches the null thread, which
// drops it, and the command reports success.
HResult dbgc_ModuleDsp(DebugConsole* console, int argc, const StringElement* argv) {
  if (console == nullptr || argc <= 0 || argv == nullptr) {
    return 0x80000000u;
  }
  // Help is answered before a message exists, so it does not depend on the state of the receiver's
  // queue.
  if (argv[0].equals("HELP") || argv[0].equals("?")) {
    return printHelpLines(console, kDbgcDspHelp, true);
  }
  TMS::AbstractMessage message;
  if (hlib_failed(makeWordsMessage(&message, kDbgcDspCommandId, argc, argv, false))) {
    return 0x80000000u;
  }
  // Only the queue-full result leads to another turn. Three attempts have two sleeps of 100 ms
  // between them, so a queue that stays full holds the caller for about 200 ms.
  for (int attempt = 1;; ++attempt) {
    const HResult r = message.send("DSP");
    if (r != kDbgcDspQueueFull) {
      // Results are flattened: a success code becomes 0, and a failure other than a full queue
      // becomes 0x80000000 without a retry.
      return hlib_failed(r) ? 0x80000000u : 0;
    }
    // Tested before the sleep, so the last attempt is not followed by a useless wait.
    if (attempt == kDbgcDspAttempts) {
      (void)console->print("\tDSP Thread is BUSY, command aborted\n");
      return 0x80000000u;
    }
    (void)TMS::AbstractThread::sleep(kDbgcDspRetryMs);
  }
}

}  // namespace DBGC
