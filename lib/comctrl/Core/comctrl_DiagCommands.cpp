/*
 * Keeps the fixed list of diagnostic commands, translates between their names and numbers, and
 * sends messages to "Diag". Lookups by name and by number both search the few control entries
 * first and then turn to the large command table. The send functions fill a message with a command
 * code and named fields and return what sendWithWaiting gives. Replies take a command number but
 * send its name, so an unknown number ends before a message is built. The tables are constant, so
 * the lookups share no changing state.
 */
#include "comctrl_DiagCommands.h"

#include "ThreadMessage.h"

#include <cstring>
#include <strings.h>

namespace DeviceControl {

namespace {

// Each row's first number is also its index, running from 0 to 135, because diagGetCommandName
// reads the row by index without a search. A new row therefore goes just before the closing row,
// with the next number, and DIAG_COMMAND_COUNT must not exceed the rows in use. The second number
// puts neighbouring rows into groups, for example 3 for rows 24 to 30. Each list of names ends
// with a null pointer, and a name may appear twice, as in PIC_PORT. The closing row has -1 and a
// null name, which stops the search by name.
const DiagCommand kDiagCommands[] = {
    {0, 0, "VER_BOOT", {"DeviceControl", "GUIBridge", nullptr}},
    {1, 0, "VER_KERNEL", {"DeviceControl", "GUIBridge", nullptr}},
    {2, 0, "VER_MAIN", {"DeviceControl", "GUIBridge", nullptr}},
    {3, 0, "VER_MAINCOM", {"DeviceControl", "GUIBridge", nullptr}},
    {4, 0, "VER_SUB_PIC", {"DeviceControl", "GUIBridge", nullptr}},
    {5, 0, "VER_SUB_PNC", {"DeviceControl", "GUIBridge", nullptr}},
    {6, 0, "VER_SUB_PNFD1", {"DeviceControl", "GUIBridge", nullptr}},
    {7, 0, "VER_SUB_HA1", {"DeviceControl", "GUIBridge", nullptr}},
    {8, 0, "MAC_ADDRESS", {"DeviceControl", "GUIBridge", nullptr}},
    {9, 0, "PRODUCT_TYPE", {"DeviceControl", "GUIBridge", "HUI", nullptr}},
    {10, 1, "RTC", {"DeviceControl", nullptr}},
    {11, 1, "USB_CONNECT", {"DeviceControl", nullptr}},
    {12, 1, "PNC_CONNECT", {"DeviceControl", nullptr}},
    {13, 1, "PNFD_CONNECT", {"DeviceControl", nullptr}},
    {14, 1, "FSW", {"DeviceControl", nullptr}},
    {15, 1, "CPU_UVLO", {"DeviceControl", nullptr}},
    {16, 1, "USB_VBUS_ON", {"DeviceControl", nullptr}},
    {17, 1, "USB_VBUS_OFF", {"DeviceControl", nullptr}},
    {18, 1, "ETHER", {"DeviceControl", nullptr}},
    {19, 1, "BATT", {"DeviceControl", nullptr}},
    {20, 2, "CPLD_CONNECT", {"DSP", nullptr}},
    {21, 2, "CPLD_CLK", {"DSP", nullptr}},
    {22, 2, "CPLD_MUTE", {"DSP", nullptr}},
    {23, 2, "PLL", {"DSP", nullptr}},
    {24, 3, "SLOT_DET", {"SlotControl", nullptr}},
    {25, 3, "SLOT_MUTE", {"SlotControl", nullptr}},
    {26, 3, "SLOT_LED", {"SlotControl", nullptr}},
    {27, 3, "SLOT_SPI", {"SlotControl", nullptr}},
    {28, 3, "SLOT_GPIO", {"SlotControl", nullptr}},
    {29, 3, "SLOT_UART", {"SlotControl", nullptr}},
    {30, 3, "SLOT_SDIO", {"SlotControl", nullptr}},
    {31, 4, "DSP_SPI", {"DSP", nullptr}},
    {32, 4, "DSP_PORT", {"DSP", nullptr}},
    {33, 4, "DSP_SDIO", {"DSP", nullptr}},
    {34, 4, "DSP_SDRAM", {"DSP", nullptr}},
    {35, 4, "DSP_I2C", {"DSP", nullptr}},
    {36, 4, "USB_TO_HOST", {"DSP", nullptr}},
    {37, 4, "DSP_UVLO", {"DSP", nullptr}},
    {38, 5, "PIC_CONNECT", {"RecPlay", nullptr}},
    {39, 5, "MFI_CONNECT", {"RecPlay", nullptr}},
    {40, 5, "IPOD_CONNECT", {"RecPlay", nullptr}},
    {41, 5, "PIC_SDIO", {"RecPlay", nullptr}},
    {42, 5, "PIC_PORT", {"DSP", "RecPlay", "DSP", nullptr}},
    {43, 5, "PIC_UVLO", {"RecPlay", nullptr}},
    {44, 5, "IPOD_VBUS_ON", {"RecPlay", nullptr}},
    {45, 5, "IPOD_VBUS_OFF", {"RecPlay", nullptr}},
    {46, 6, "AIN_AOUT", {"DSP", nullptr}},
    {47, 6, "ANA_UVLO", {"DSP", nullptr}},
    {48, 7, "LCD", {"GUIBridge", nullptr}},
    {49, 7, "BACKLIGHT", {"GUIBridge", nullptr}},
    {50, 7, "TOUCH", {"GUIBridge", nullptr}},
    {51, 8, "CH_NAME_1", {"HUI", nullptr}},
    {52, 8, "CH_NAME_2", {"HUI", nullptr}},
    {53, 8, "CH_NAME_3", {"HUI", nullptr}},
    {54, 8, "CH_NAME_4", {"HUI", nullptr}},
    {55, 9, "SW_PNL", {"HUI", nullptr}},
    {56, 9, "SW_PNC", {"HUI", nullptr}},
    {57, 9, "SW_PNFD1", {"HUI", nullptr}},
    {58, 9, "SW_PNF", {"HUI", nullptr}},
    {59, 9, "SW_FD8_1", {"HUI", nullptr}},
    {60, 9, "SW_FD8_2", {"HUI", nullptr}},
    {61, 9, "SW_FD8_3", {"HUI", nullptr}},
    {62, 9, "SW_FD8_4", {"HUI", nullptr}},
    {63, 9, "SW_PNR", {"HUI", nullptr}},
    {64, 9, "SW_PNB", {"HUI", nullptr}},
    {65, 9, "SW_KNOB", {"HUI", nullptr}},
    {66, 10, "ALL_LEDS", {"HUI", nullptr}},
    {67, 10, "ORANGE_LEDS", {"HUI", nullptr}},
    {68, 10, "RED_LEDS", {"HUI", nullptr}},
    {69, 10, "GREEN_LEDS", {"HUI", nullptr}},
    {70, 10, "BLUE_LEDS", {"HUI", nullptr}},
    {71, 10, "WHITE_LEDS", {"HUI", nullptr}},
    {72, 11, "LED_PNL", {"HUI", nullptr}},
    {73, 11, "LED_PNC", {"HUI", nullptr}},
    {74, 11, "LED_PNFD1", {"HUI", nullptr}},
    {75, 11, "LED_PNF", {"HUI", nullptr}},
    {76, 11, "LED_FD8_1", {"HUI", nullptr}},
    {77, 11, "LED_FD8_2", {"HUI", nullptr}},
    {78, 11, "LED_FD8_3", {"HUI", nullptr}},
    {79, 11, "LED_FD8_4", {"HUI", nullptr}},
    {80, 11, "LED_PNR", {"HUI", nullptr}},
    {81, 11, "LED_PNB", {"HUI", nullptr}},
    {82, 12, "ENC_PNL", {"HUI", nullptr}},
    {83, 12, "ENC_PNC", {"HUI", nullptr}},
    {84, 12, "ENC_PNR", {"HUI", nullptr}},
    {85, 13, "FD_PNFD1", {"HUI", nullptr}},
    {86, 13, "FD_PNFD8", {"HUI", nullptr}},
    {87, 13, "FD_TOTAL", {"HUI", nullptr}},
    {88, 14, "HA_GAIN_1", {"DSP", nullptr}},
    {89, 14, "HA_GAIN_2", {"DSP", nullptr}},
    {90, 14, "HA_GAIN_3", {"DSP", nullptr}},
    {91, 14, "HA_GAIN_4", {"DSP", nullptr}},
    {92, 15, "QB48K_DET", {"SlotControl", nullptr}},
    {93, 15, "QB48K_MUTE", {"SlotControl", nullptr}},
    {94, 15, "QB48K_LED", {"SlotControl", nullptr}},
    {95, 15, "QB48K_SPI", {"SlotControl", nullptr}},
    {96, 15, "QB48K_GPIO", {"SlotControl", nullptr}},
    {97, 15, "QB48K_UART", {"SlotControl", nullptr}},
    {98, 15, "QB48K_SDIO", {"SlotControl", nullptr}},
    {99, 15, "QB48K_PORT", {"SlotControl", nullptr}},
    {100, 15, "QB48K_INIT", {"SlotControl", nullptr}},
    {101, 15, "QB48K_DIAG", {"SlotControl", nullptr}},
    {102, 16, "HAAD12_MAX", {"DSP", nullptr}},
    {103, 16, "HAAD34_MAX", {"DSP", nullptr}},
    {104, 16, "HAAD12_MIN", {"DSP", nullptr}},
    {105, 16, "HAAD34_MIN", {"DSP", nullptr}},
    {106, 16, "STIN", {"DSP", nullptr}},
    {107, 17, "HAAD_48V_ON", {"DSP", nullptr}},
    {108, 17, "HAAD_48V_OFF", {"DSP", nullptr}},
    {109, 18, "DA_AUDIO", {"DSP", nullptr}},
    {110, 18, "DA_NOISE", {"DSP", nullptr}},
    {111, 18, "DA_MAX", {"DSP", nullptr}},
    {112, 18, "DA_AMUTE", {"DSP", nullptr}},
    {113, 19, "TIMER_1", {"DeviceControl", nullptr}},
    {114, 19, "TIMER_2", {"DeviceControl", nullptr}},
    {115, 19, "TIMER_3", {"DeviceControl", nullptr}},
    {116, 19, "TIMER_4", {"DeviceControl", nullptr}},
    {117, 19, "TIMER_5", {"DeviceControl", nullptr}},
    {118, 19, "TIMER_6", {"DeviceControl", nullptr}},
    {119, 19, "TIMER_7", {"DeviceControl", nullptr}},
    {120, 19, "TIMER_8", {"DeviceControl", nullptr}},
    {121, 19, "TIMER_9", {"DeviceControl", nullptr}},
    {122, 19, "TIMER_10", {"DeviceControl", nullptr}},
    {123, 20, "DBG_CALIB", {"DeviceControl", "DSP", nullptr}},
    {124, 20, "DBG_CALIB_EXIT", {"DeviceControl", "DSP", nullptr}},
    {125, 20, "IQC_CHECK", {"DeviceControl", "DSP", nullptr}},
    {126, 20, "IQC_CHECK_EXIT", {"DeviceControl", "DSP", nullptr}},
    {127, 21, "PRODUCT_QZ6", {"DeviceControl", "GUIBridge", nullptr}},
    {128, 21, "PRODUCT_QZ4", {"DeviceControl", "GUIBridge", nullptr}},
    {129, 21, "PRODUCT_QZ2", {"DeviceControl", "GUIBridge", nullptr}},
    {130, 21, "PRODUCT_QZ_RACK", {"DeviceControl", "GUIBridge", nullptr}},
    {131, 21, "PRODUCT_TESTER", {"DeviceControl", "GUIBridge", nullptr}},
    {132, 21, "PRODUCT_TEST_RACK", {"DeviceControl", "GUIBridge", nullptr}},
    {133, 21, "PRODUCT_UNKNOWN", {"DeviceControl", "GUIBridge", nullptr}},
    {134, 22, "I2C_ENABLE", {"HUI", "DSP", nullptr}},
    {135, 22, "I2C_DISABLE", {"HUI", "DSP", nullptr}},
    {-1, 0, nullptr, {nullptr}},
};

struct DiagControl {
  std::int32_t id;
  const char* name;
};

// The names are not always spelled like the constants: DIAG_ABORT goes by "ABORT", so the text
// "DIAG_ABORT" matches nothing and its lookup gives -1.
const DiagControl kDiagControls[] = {
    {DIAG_INIT, "DIAG_INIT"}, {DIAG_START, "DIAG_START"}, {DIAG_ABORT, "ABORT"}, {DIAG_END, "DIAG_END"}};

}  // namespace

// Gives the table without a length: callers walk it until they meet the row with a null name and
// the number -1.
const DiagCommand* diagGetCommandTable() { return kDiagCommands; }

// Compares without regard to case, so "ver_main" gives 2. Returns -1 for null and for a name not
// found; 0 is a valid answer, for VER_BOOT, so callers test for a negative value.
std::int32_t diagGetCommandId(const char* name)
{
  if (name == nullptr) return -1;
  for (const DiagControl& c : kDiagControls) {
    if (::strcasecmp(c.name, name) == 0) return c.id;
  }
  // The row's name is tested before it is compared, so the closing row's null never reaches
  // strcasecmp.
  for (const DiagCommand* row = kDiagCommands; row->name != nullptr; ++row) {
    if (::strcasecmp(row->name, name) == 0) return row->id;
  }
  return -1;
}

// The reverse of diagGetCommandId: 42, if no control uses that number, gives "PIC_PORT". The text
// is a constant of the program, so it stays valid and the caller must not free it.
const char* diagGetCommandName(std::int32_t id)
{
  // Negative numbers end here, which also keeps the -1 of a failed name lookup from being used as
  // an index.
  if (id < 0) return nullptr;
  // Controls come first, so a number shared with a table row would give the control's name.
  for (const DiagControl& c : kDiagControls) {
    if (c.id == id) return c.name;
  }
  return id < DIAG_COMMAND_COUNT ? kDiagCommands[id].name : nullptr;
}

// The name goes out as given, without a look at the tables; only null is refused here. The
// sequence number is fixed at 0.
HResult diagSendCommand(const char* name)
{
  if (name == nullptr) return 0x80000000u;
  TMS::AbstractMessage message;
  (void)message.setCommand(2, DIAG_MSG_COMMAND);
  (void)message.setString("CommandName", name);
  (void)message.setInt32("SequenceNo", 0);
  return message.sendWithWaiting("Diag");
}

// Uses the same receiver as commands and replies; the code DIAG_MSG_LOG sets a text message apart,
// and it carries no command name or sequence number.
HResult diagSendMessage(const char* text)
{
  if (text == nullptr) return 0x80000000u;
  TMS::AbstractMessage message;
  (void)message.setCommand(2, DIAG_MSG_LOG);
  (void)message.setString("Message", text);
  return message.sendWithWaiting("Diag");
}

// The message carries the name rather than the number, and a receiver can get the number back with
// diagGetCommandId. The name lookup covers the controls as well, so they can be answered in the
// same way.
HResult diagSendReply(std::int32_t id, std::uint32_t sequenceNo, std::int32_t result, const char* text)
{
  const char* name = diagGetCommandName(id);
  if (name == nullptr) return 0x80000000u;
  TMS::AbstractMessage message;
  (void)message.setCommand(2, DIAG_MSG_REPLY);
  (void)message.setString("CommandName", name);
  (void)message.setUInt32("SequenceNo", sequenceNo);
  (void)message.setInt32("Result", result);
  (void)message.setString("Message", text);
  return message.sendWithWaiting("Diag");
}

// A reply that carries the highest 32-bit sequence number in place of one from the caller. That
// value does not fit a signed 32-bit integer, so it relies on diagSendReply writing SequenceNo
// with setUInt32.
HResult diagSendResult(std::int32_t id, std::int32_t result, const char* text)
{
  return diagSendReply(id, 0xFFFFFFFFu, result, text);
}

}  // namespace DeviceControl
