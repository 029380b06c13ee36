/*
 * Forwards console words to the thread named "HUI" as a single message, after answering help
 * itself. The words are not compared with the help table here, so a misspelt command takes the
 * same path as a listed one. The send is one sendWithWaiting call with no retry loop around it,
 * and its result is what the command returns.
 */
#include "dbgc_ModuleTable.h"

#include "dbgc_ModuleSupport.h"

#include "TMSDefs.h"
#include "ThreadMessage.h"

namespace {

constexpr std::int32_t kDbgcHuiCommandId = 0x20000000;

// As printed: the texts' "%%" printf escapes already turned into "%".
const char* const kDbgcHuiHelp[] = {
    "HELP | ?              : This help\n",
    "START                 : Debug mode start.\n",
    "END                   : Debug mode end.\n",
    "LED xxxx nnnn [color] : LED (LED Name 'xxxx') Brightness Value(nnnn<4096) Setting. \n",
    "                      : color [RED][GREEN][BLUE][ORANGE][YELLOW][WHITE]\n",
    "                      : It will light up all LED that you set to 'ALLON' on xxxx.\n",
    "                      : It will light off all LED that you set to 'ALLOFF' on xxxx.\n",
    "FADER [pos][duty%]    : Set motor drive duty and moving fader.\n",
    "                      : pos: [ 0 ~ 1023 ] , duty% : [ 0 ~ 100 ].\n",
    "FADER_MAX_SPD [speed] : Set max speed common parameter.\n",
    "MOTOR                 : Display now setting motor drive duty(%).\n",
    "AGING [count]         : Fader aging ( default 20count ) count: [ 1 ~ 100 ].\n",
    "DUMP [func]           : Fader calibration data dump.\n",
    "                      : func 'init': initialize , 'duty': ad and pwm duty dump\n",
    "STRESS                : HUI IO Communication Stress check.\n",
    "UPDATE [cpuname][path]: SubCPU Update Check.\n",
    "                      : cpuname [PNCOM] [PNFD8_1] [PNFD8_2] [PNFD8_3] [PNFD8_4]\n",
    "                      : path    File path of SubCPU binary file.\n",
    "                      :         Specify \"1\" or \"2\" at this filed, something occurs...?\n",
    "LIGHTUP               : ALLLED ON / ALL OLED Bit ON/ LCD MAX PWM \n",
    "VERSION               : Display SubCPU version. \n",
    "PRODUCT [model]       : Write to force the model name. \n",
    "                      : You don't specify the model name, or, it is invalid, it will be to UNKNOWN.\n",
    "                      : model   [QZ6][QZ4][QZ2][UNKNOWN]\n",
    "PACKET                : Display packet that HUI send/receive to/from HardPanel. \n",
    "\n",
};

}  // namespace

namespace DBGC {

// The editor has no "HUI" thread: the message reaches the null thread.
HResult dbgc_ModuleHui(DebugConsole* console, int argc, const StringElement* argv) {
  // Tested on its own and first, because the next refusal prints through console; without a
  // console the command fails silently.
  if (console == nullptr) {
    return 0x80000000u;
  }
  // argv[0] is read below, so an empty or null word list has to stop here.
  if (argc <= 0 || argv == nullptr) {
    (void)console->print("Invalid Parameter\n");
    return 0x80000000u;
  }
  // Help ends the command before a message is built, so asking for it sends nothing.
  if (argv[0].equals("HELP") || argv[0].equals("?")) {
    return printHelpLines(console, kDbgcHuiHelp, true);
  }
  TMS::AbstractMessage message;
  if (hlib_failed(makeWordsMessage(&message, kDbgcHuiCommandId, argc, argv, true))) {
    return 0x80000000u;
  }
  // The result goes back unchanged, so the caller sees the send's own code and not a general
  // 0x80000000.
  return message.sendWithWaiting("HUI");
}

}  // namespace DBGC
