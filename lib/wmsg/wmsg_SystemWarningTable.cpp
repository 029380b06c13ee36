/*
 * Holds the texts and display rules of the warnings as constant rows and hands them out as one
 * contiguous array. The system rows and the file-safety rows stay separate blocks in the source;
 * warningMessageTable() copies both into one vector on its first call and returns that same array
 * from then on. WarningManager works from rows of this type: it fills the template with the
 * arguments, takes the status or alert class from the category, and lets the display time decide
 * when update() drops the warning. The rows are constant once built, so reading them needs no
 * lock.
 */
#include "wmsg_WarningMessageTable.h"

#include <vector>

namespace WMSG {

// The system's warning table, one row per warning, in row order.
// Columns: identifier, log level, log mode, category, display time (ms),
// forward flag, formatter, template. Keep this the only copy of the rows.
static const WarningMessageEntry s_wmsgSystemRows[WMSG_SYSTEM_TABLE_ROWS] = {
    {"WMID_DEBUG", 1, 0, 0, 3000, 0, nullptr, ""},
    {"WMID_OPERATION_FAILED", 2, 0, 3, 3000, 0, nullptr, "Operation Failed!"},
    {"WMID_CORRUPTED_DATA_FIXED", 2, 0, 3, 3000, 0, nullptr, "Corrupted Data Fixed!"},
    {"WMID_OUT_OF_RANGE", 2, 0, 3, 3000, 0, nullptr, "Parameter Out of Range!"},
    {"WMID_INVALID_NAME", 2, 0, 3, 3000, 0, nullptr, "Invalid Name!"},
    {"WMID_INVALID_VALUE", 2, 0, 3, 3000, 0, nullptr, "Invalid Value!"},
    {"WMID_GENERIC_DONE", 1, 0, 1, 3000, 0, nullptr, "Done"},
    {"WMID_CAPTURE_ENABLED", 1, 0, 1, 3000, 0, nullptr, "Debug Mode"},
    {"WMID_CAPTURE_DISABLED", 1, 0, 1, 3000, 0, nullptr, "Normal Mode"},
    {"WMID_SCREEN_CAPTURED", 1, 0, 1, 3000, 0, nullptr, "Screen Captured"},
    {"WMID_UNAVAILABLE_KNOB", 2, 1, 3, 1000, 0, nullptr, "Operation Ignored"},
    {"WMID_EMPTY_SCENE", 2, 0, 3, 3000, 0, nullptr, "SCENE #%1 is Empty!"},
    {"WMID_READONLY_SCENE", 2, 0, 3, 3000, 0, nullptr, "SCENE #%1 is Read Only!"},
    {"WMID_CANNOT_STORE", 2, 0, 3, 3000, 0, nullptr, "Cannot Store!"},
    {"WMID_CANNOT_RECALL", 2, 0, 3, 3000, 0, nullptr, "Cannot Recall!"},
    {"WMID_READONLY_LIBRARY", 2, 0, 3, 3000, 0, nullptr, "LIBRARY is Read Only!"},
    {"WMID_STORED_LIBRARY", 1, 0, 1, 3000, 0, nullptr, "LIBRARY Stored"},
    {"WMID_RECALLED_LIBRARY", 1, 0, 1, 3000, 0, nullptr, "%1 Parameters are Recalled from %2 to %3."},
    {"WMID_STORED_SCENE", 1, 0, 1, 3000, 0, nullptr, "SCENE Stored"},
    {"WMID_RECALLED_SCENE", 1, 0, 1, 3000, 1, nullptr, "SCENE #%1 Recalled"},
    {"WMID_OVERED_MAX", 2, 0, 3, 3000, 0, nullptr, "Operation Failed. Library %1 Memory Full."},
    {"WMID_STORED_LIBRARY_FILE", 1, 0, 1, 3000, 0, nullptr, "Stored to Library %1"},
    {"WMID_WRONG_WC", 3, 0, 5, 3000, 1, nullptr, "Wrong Word Clock! (Slot)"},
    {"WMID_SYNC_ERROR", 3, 0, 5, 3000, 1, nullptr, "Sync Error! [%1]"},
    {"WMID_AUTO_CONFIG_ON", 2, 0, 3, 3000, 0, nullptr, "AUTO CONFIGURE is ON."},
    {"WMID_ONEKNOB_ENABLED", 2, 0, 3, 3000, 0, nullptr, "Turn Off 1-knob Mode to Adjust."},
    {"WMID_EFFECT_CUEOFF", 1, 0, 1, 3000, 0, nullptr, "EFFECT CUE: Turned Off"},
    {"WMID_RECIN_CUEOFF", 1, 0, 1, 3000, 0, nullptr, "RECORDER IN CUE: Turned Off"},
    {"WMID_PBOUT_CUEOFF", 1, 0, 1, 3000, 0, nullptr, "PLAYBACK OUT CUE: Turned Off"},
    {"WMID_MENU_COPY", 1, 0, 1, 3000, 0, nullptr, "%1 Parameters Copied"},
    {"WMID_MENU_PASTE", 1, 0, 1, 3000, 0, nullptr, "%1 Parameters Pasted"},
    {"WMID_MENU_DEFAULT", 1, 0, 1, 3000, 0, nullptr, "%1 Parameters Reset"},
    {"WMID_MENU_COMPARE", 1, 0, 1, 3000, 0, nullptr, "%1 Parameters Swapped with Copy Buffer."},
    {"WMID_MENU_NO_COPY_BUFFER", 2, 0, 3, 3000, 0, nullptr, "Nothing to Paste!"},
    {"WMID_MENU_DIFF_TYPE", 2, 0, 3, 3000, 0, nullptr, "Cannot Paste! Different Parameter Type."},
    {"WMID_MENU_CH_PASTE_PARTIALLY", 2, 0, 3, 3000, 0, nullptr, "CH Type is Different. Some Parameters are not Pasted."},
    {"WMID_MENU_GENERIC_COPY", 1, 0, 1, 3000, 0, nullptr, "Copied"},
    {"WMID_MENU_GENERIC_PASTE", 1, 0, 1, 3000, 0, nullptr, "Pasted"},
    {"WMID_MENU_GENERIC_CUT", 1, 0, 1, 3000, 0, nullptr, "Cut"},
    {"WMID_MENU_GENERIC_CLEAR", 1, 0, 1, 3000, 0, nullptr, "Cleared"},
    {"WMID_MENU_GENERIC_DELETE", 1, 0, 1, 3000, 0, nullptr, "Deleted"},
    {"WMID_MENU_GENERIC_DONE", 1, 0, 1, 3000, 0, nullptr, "Done"},
    {"WMID_MENU_PERMISSION_APPLIED", 1, 0, 1, 3000, 0, nullptr, "Access Permission Template applied"},
    {"WMID_BOOKMARKED", 1, 0, 1, 3000, 0, nullptr, "Page Bookmarked"},
    {"WMID_CANNOT_BOOKMARK", 2, 0, 3, 3000, 0, nullptr, "Cannot Bookmark This Screen."},
    {"WMID_CANNOT_OPEN_PAGE", 2, 0, 3, 3000, 0, nullptr, "Page Does not Exist."},
    {"WMID_NOT_BOOKMARKED", 2, 0, 3, 3000, 0, nullptr, "Not Bookmarked"},
    {"WMID_CANNOT_CLOSE_POPUP", 2, 0, 3, 3000, 0, nullptr, "Cannot Close This Popup."},
    {"WMID_FILE_BUSY", 2, 0, 5, 3000, 0, nullptr, "File Busy! Operation Denied"},
    {"WMID_FILE_FORMAT_ERROR", 2, 0, 20, 0, 0, nullptr, "Unsupported File Format!"},
    {"WMID_FILE_SAVE_ABORT", 2, 0, 3, 3000, 0, nullptr, "Saving Aborted"},
    {"WMID_FILE_LOAD_ABORT", 2, 0, 3, 3000, 0, nullptr, "Loading Aborted"},
    {"WMID_FILE_SAVE_FINISH", 1, 0, 1, 1000, 0, nullptr, "Saving Finished"},
    {"WMID_FILE_LOAD_FINISH", 1, 0, 1, 3000, 0, nullptr, "Loading Finished"},
    {"WMID_FILE_DATA_STRUCT_ERROR", 2, 0, 3, 3000, 0, nullptr, "Different File Format! Some Data was not Loaded"},
    {"WMID_FILE_NO_STORAGE_ERROR", 2, 0, 20, 0, 0, nullptr, "Storage Not Found!"},
    {"WMID_FILE_NOT_READY_ERROR", 2, 0, 3, 3000, 0, nullptr, "Storage Not Ready!"},
    {"WMID_FILE_WRITE_ERROR", 2, 0, 3, 3000, 0, nullptr, "Couldn't Write File."},
    {"WMID_FILE_PROTECTED_ERROR", 2, 0, 3, 3000, 0, nullptr, "File Protected!"},
    {"WMID_FILE_EXIST_ERROR", 2, 0, 3, 3000, 0, nullptr, "Already Exists!"},
    {"WMID_FILE_ACCESS_ERROR", 2, 0, 20, 0, 0, nullptr, "Couldn't Access File."},
    {"WMID_STORAGE_FULL_ERROR", 3, 0, 5, 3000, 0, nullptr, "Storage Full!"},
    {"WMID_STORAGE_ILLEGAL_ERROR", 3, 0, 5, 3000, 0, nullptr, "Illegal Storage Format!"},
    {"WMID_FILE_OTHER_ERROR", 2, 0, 20, 0, 0, nullptr, "File Error!"},
    {"WMID_STORAGE_FORMAT_ERROR", 3, 0, 5, 3000, 0, nullptr, "Format Error!"},
    {"WMID_STORAGE_FORMAT_FINISH", 1, 0, 1, 3000, 0, nullptr, "Format Completed"},
    {"WMID_RECORDER_WORD_CLOCK_ERROR", 3, 0, 5, 6000, 0, nullptr, "Word Clock Error! Recorder Stopped!"},
    {"WMID_RECORDER_USBMEM_UNMOUNT", 3, 0, 5, 3000, 0, nullptr, "USB Storage Unmounted! Recorder Stopped"},
    {"WMID_RECORDER_USBMEM_FULL_RECSTOP", 3, 0, 5, 3000, 0, nullptr, "USB Storage Full! Recorder Stopped"},
    {"WMID_RECORDER_USBMEM_PROTECTED", 2, 0, 3, 3000, 0, nullptr, "USB Storage is Protected!"},
    {"WMID_RECORDER_WRONG_AUDIO_FILE", 2, 0, 3, 3000, 0, nullptr, "Wrong Audio File Format!"},
    {"WMID_RECORDER_AUDIO_FILE_EXCEED", 2, 0, 3, 3000, 0, nullptr, "Maximum Number of Audio Files Exceeded!"},
    {"WMID_RECORDER_CODEC_ERROR", 3, 0, 5, 3000, 0, nullptr, "RECORDER: CODEC Error [0x%1]!"},
    {"WMID_RECORDER_BUSY_OPERATE_ABORT", 2, 0, 3, 3000, 0, nullptr, "Recorder Busy: Operation Aborted!"},
    {"WMID_RECORDER_USBBUSY_RECORDER_STOP", 3, 0, 30, 0, 0, nullptr, "USB Storage Busy: Recorder Stopped!"},
    {"WMID_RECORDER_UNSUPORTED_DEVICE", 2, 0, 20, 0, 0, nullptr, "Illegal Storage Format! Format USB Device with the Other USB Port."},
    {"WMID_RECORDER_UPDATE_PROGRESS", 1, 0, 1, 10000, 0, nullptr, "DEZEV UPDATING ... %1%"},
    {"WMID_RECORDER_UPDATE_FINISH", 1, 0, 10, 3000, 0, nullptr, "DEZEV UPDATE FINISH"},
    {"WMID_LOW_BATTERY", 4, 0, 30, 0, 0, nullptr, "Low Battery!"},
    {"WMID_POWERFAN_CAUTION", 4, 0, 30, 0, 0, nullptr, "Power Supply Fan has Malfunctioned!"},
    {"WMID_POWERFAN_CAUTION2", 4, 0, 6, 5000, 0, nullptr, "Power Supply Fan has Malfunctioned!"},
    {"WMID_EDITOR_FRAMING_ERROR", 2, 0, 3, 3000, 0, nullptr, "Editor: Data Framing Error!"},
    {"WMID_EDITOR_OVERRUN", 2, 0, 3, 3000, 0, nullptr, "Editor: Data Overrun!"},
    {"WMID_EDITOR_RX_FULL", 2, 0, 3, 3000, 0, nullptr, "Editor: Rx Buffer Full!"},
    {"WMID_EDITOR_TX_FULL", 2, 0, 3, 3000, 0, nullptr, "Editor: Tx Buffer Full!"},
    {"WMID_EDITOR_REFUSED", 3, 0, 5, 3000, 0, nullptr, "Connection Refused!"},
    {"WMID_EDITOR_CONNECTED", 1, 0, 1, 3000, 0, nullptr, "Connected."},
    {"WMID_EDITOR_DISCONNECTED", 1, 0, 1, 3000, 0, nullptr, "Disconnected."},
    {"WMID_SCENEOPE_REFUSED", 3, 0, 5, 3000, 0, nullptr, "Now Scene Synchronizing. Operation Refused!"},
    {"WMID_LIBRARYOPE_REFUSED", 3, 0, 5, 3000, 0, nullptr, "Now Library Synchronizing. Operation Refused!"},
    {"WMID_DORVEL_FRAMING_ERROR", 2, 0, 3, 3000, 0, nullptr, "Dorvel: Data Framing Error!"},
    {"WMID_DORVEL_OVERRUN", 2, 0, 3, 3000, 0, nullptr, "Dorvel: Data Overrun!"},
    {"WMID_DORVEL_RX_FULL", 2, 0, 3, 3000, 0, nullptr, "Dorvel: Rx Buffer Full!"},
    {"WMID_DORVEL_TX_FULL", 2, 0, 3, 3000, 0, nullptr, "Dorvel: Tx Buffer Full!"},
    {"WMID_MEMORYVERSION_ERROR", 3, 0, 7, 5000, 0, nullptr, "Version Changed. All Memories were Initialized"},
    {"WMID_MEMORYCHECKSUM_ERROR", 3, 0, 31, 0, 0, nullptr, "Console Initialized Due to Memory Mismatch."},
    {"WMID_MACADDRESS_ERROR", 3, 0, 32, 0, 0, nullptr, "Illegal MAC Address! Cannot Use Ethernet."},
    {"WMID_NETADDRESS_ERROR", 2, 0, 3, 3000, 0, nullptr, "Illegal IP Address!"},
    {"WMID_HELP_FILENOTFOUND", 2, 0, 3, 3000, 0, nullptr, "Help File Not Found!"},
    {"WMID_POWER_FLICKERED", 3, 0, 30, 0, 0, nullptr, "Power Flickered! Restart when Possible."},
    {"WMID_DPLAY_SONG_NOTFOUND_ERROR", 2, 0, 3, 3000, 0, nullptr, "Song File Not Found!"},
    {"WMID_DPLAY_PLAY_ERROR", 2, 0, 3, 3000, 0, nullptr, "PlayBack Failed: Recorder is Busy!"},
    {"WMID_DPLAY_SONG_UNIDENTIFIED", 2, 0, 3, 3000, 0, nullptr, "Some Song Files Are Unidentified."},
    {"WMID_DPLAY_CANCELED", 2, 0, 3, 3000, 0, nullptr, "Scene Playback Link Canceled!"},
    {"WMID_USB_MISMATCH_WC_44100", 3, 0, 5, 3000, 1, nullptr, "USB Sample Rate Mismatch on USB. Console:44100Hz"},
    {"WMID_USB_MISMATCH_WC_48000", 3, 0, 5, 3000, 1, nullptr, "USB Sample Rate Mismatch on USB. Console:48000Hz"},
    {"WMID_DANTE_PATCH_MODIFIED", 2, 0, 4, 3000, 0, nullptr, "Dante Patch or Setting Modified"},
    {"WMID_DANTE_SYS_INT_ERR", 2, 0, 4, 3000, 0, nullptr, "Dante Module Error!"},
    {"WMID_DANTE_SYS_MACADDR_ERR", 2, 0, 4, 3000, 0, nullptr, "Illegal Dante Module MAC Address!"},
    {"WMID_DANTE_SYS_MEM_ERR", 2, 0, 4, 3000, 0, nullptr, "Dante Module Memory Error!"},
    {"WMID_DANTE_SYS_UNITID_DUPLICATE", 2, 0, 4, 3000, 0, nullptr, "Two or More Devices Have Same Unit ID!"},
    {"WMID_DANTE_SYS_DIP_SWITCH", 2, 0, 4, 3000, 0, nullptr, "Illegal DIP Switch Setting"},
    {"WMID_DANTE_SYS_VIRSION", 2, 0, 4, 3000, 0, nullptr, "Dante Version Mismatch"},
    {"WMID_DANTE_SYS_OVERFLOW", 2, 0, 4, 3000, 0, nullptr, "Dante Audio Resource Overflow"},
    {"WMID_DANTE_SYS_SETTING_MISMATCH", 2, 0, 4, 3000, 0, nullptr, "Dante Setting Mismatch"},
    {"WMID_DANTE_SYNC_SYNC", 2, 0, 4, 3000, 0, nullptr, "Under Synchronization"},
    {"WMID_DANTE_SYNC_WORDCLOCK", 2, 0, 4, 3000, 0, nullptr, "Wrong Word Clock!"},
    {"WMID_DANTE_SYNC_WORDCLOCK_SUM", 3, 0, 5, 3000, 1, nullptr, "Wrong Word Clock! (Dante Device)"},
    {"WMID_DANTE_SYNC_CONNECT_ERROR", 2, 0, 4, 3000, 0, nullptr, "Dante Connection Error!"},
    {"WMID_DANTE_SYNC_DONOT_GIGA", 2, 0, 4, 3000, 0, nullptr, "Linked at 10/100Mbps. Check Cables or Switches."},
    {"WMID_DANTE_SYNC_SECONDARY_ERROR", 2, 0, 4, 3000, 0, nullptr, "Error on the Dante Secondary Port"},
    {"WMID_DANTE_OVER_MAXIMUM_SESSION", 2, 0, 4, 3000, 0, nullptr, "QZ Controls HAs of Maximum of %1 Dante Devices"},
    {"WMID_DANTE_SLOT_UNKNOWN_CARD", 2, 0, 30, 3000, 0, nullptr, "Unknown Option Card Installed!"},
    {"WMID_SLOTPOWEROVR", 2, 0, 30, 3000, 0, nullptr, "Overcurrent Detected (Slot)"},
    {"WMID_DANTE_SLOT_CONNECT_ERROR", 2, 0, 30, 3000, 0, nullptr, "Slot Communication Error!"},
    {"WMID_DANTE_RESTARTED", 2, 0, 3, 3000, 0, nullptr, "Dante Module Restarted!"},
    {"WMID_DANTE_DAC_ERROR", 2, 0, 30, 3000, 0, nullptr, "Dante Setting Error! Please Restart the Console."},
    {"WMID_DANTE_API_ERROR", 2, 0, 30, 3000, 0, nullptr, "Dante Setting Error! Please Restart the Console."},
    {"WMID_DANTE_EXECMODE_VSOCK", 2, 0, 30, 3000, 0, nullptr, "Dante Setting Error! Please Restart the Console."},
    {"WMID_DANTE_EXECMODE_CONMON", 2, 0, 30, 3000, 0, nullptr, "Dante Setting Error! Please Restart the Console."},
    {"WMID_DANTE_EXECMODE_ROUTING", 2, 0, 30, 3000, 0, nullptr, "Dante Setting Error! Please Restart the Console."},
    {"WMID_DANTE_EXECMODE_BROWSING", 2, 0, 30, 3000, 0, nullptr, "Dante Setting Error! Please Restart the Console."},
    {"WMID_DANTE_OVER_MAXIMUM_DEVICE", 2, 0, 4, 3000, 0, nullptr, "QZ Controls First 24 Dante Devices Found"},
    {"WMID_DANTE_SYNC_SECONDARY", 2, 0, 4, 3000, 0, nullptr, "Error on the Dante Primary Port"},
    {"WMID_DANTE_DEVICE_DISCONNECTED", 2, 0, 4, 3000, 0, nullptr, "Dante I/O Device Disconnected"},
    {"WMID_DANTE_ENCOURAGE_RESTART_PEX", 2, 0, 20, 3000, 0, nullptr, "Restart Pex to Complete Quick Config"},
    {"WMID_DANTE_PLURAL_HA_CONTROL_DEVICE", 2, 0, 20, 3000, 0, nullptr, "Two or More HA Controllers may Cause Conflict"},
    {"WMID_DANTE_NO_CARD_INSERTED", 2, 0, 4, 3000, 0, nullptr, "No Option Card Installed"},
    {"WMID_DANTE_QUICKCONFIG_LOCKED", 2, 0, 20, 3000, 0, nullptr, "Dante devices are locked. Use Dante Controller to unlock devices."},
    {"WMID_DANTE_QUICKCONFIG_DISABLED", 2, 0, 4, 3000, 0, nullptr, "This console is enrolled in a Dante Domain. Quick Config is disabled."},
    {"WMID_PERMISSION_DENIED", 2, 0, 3, 1000, 0, nullptr, "Permission Denied!"},
    {"WMID_LOGIN_ERROR", 2, 1, 3, 3000, 0, nullptr, "Operation ignored, you are not logged-in."},
    {"WMID_WRONG_PASSWORD", 2, 1, 3, 3000, 0, nullptr, "Incorrect password entered."},
    {"WMID_PASSWORD_CHANGED", 2, 1, 1, 3000, 0, nullptr, "Password Changed"},
    {"WMID_REENTER_PASSWORD", 2, 0, 3, 3000, 0, nullptr, "Re-Enter Password!"},
    {"WMID_DEBUG_BREAK", 3, 0, 30, 0, 0, nullptr, ""},
    // Scene operations that the device control and the scene lists refuse
    // or carry out.
    {"WMID_OPERATION_BUSY", 2, 0, 3, 3000, 0, nullptr, "Operation Busy! Try Again."},
    {"WMID_CANNOT_RECALLUNDO", 2, 0, 3, 3000, 0, nullptr, "Cannot Undo Recall!"},
    {"WMID_UNDORECALLED_SCENE", 1, 0, 1, 3000, 0, nullptr, "SCENE Recall Undone"},
};

// Hands out the first row of a constant array that lives as long as the program, so the pointer
// may be kept. The list has no closing marker row; a reader must stop at systemWarningRowCount().
// In WarningManager a category below 10 is a status message, 10 or more an alert, and a display
// time of 0 does not expire: WMID_FILE_FORMAT_ERROR (20, 0) stands until it is removed, while
// WMID_SLOTPOWEROVR (30, 3000) is also an alert, yet update() drops it after three seconds.
const WarningMessageEntry* systemWarningRows() { return s_wmsgSystemRows; }

// The count is the declared array bound, not a tally of the rows written. More rows than
// WMSG_SYSTEM_TABLE_ROWS do not compile, but fewer do: C++ zero-fills the rest, and such a row has
// a null template, which WarningManager::raise() refuses. Change the constant together with the
// list whenever a row is added or taken out, since warningMessageTable() copies exactly this many
// rows.
std::uint32_t systemWarningRowCount() { return WMSG_SYSTEM_TABLE_ROWS; }

// ---------------------------------------------------------------------------
// Failures that cost the user work or data: backups, the data folder, the
// start-up's recovery of interrupted operations, lists taken back from their
// folders, files of another memory layout, the settings file. Raised by the
// device-control thread and the editor; all alerts (category 20, shown until
// acknowledged), never forwarded to a console. Arguments:
//   WMID_BACKUP_WRITE_ERROR         %1 backup ("Current", "CurrentList", ...), %2 reason
//   WMID_DATA_FOLDER_UNWRITABLE     %1 reason
//   WMID_INTERRUPTED_OP_RECOVERED   %1 operation ("Project Load", ...), %2 "Finished" or "Undone"
//   WMID_LIST_FILES_TAKEN_BACK      %1 list ("Scene A", "Scene B"), %2 number of files
//   WMID_LAYOUT_CONVERTED           %1 file ("Backup Current", "Project"), %2 number of values changed
//   WMID_LAYOUT_REFUSED             %1 file
//   WMID_SETTINGS_WRITE_ERROR       %1 reason
static const WarningMessageEntry s_wmsgFileSafetyRows[] = {
    {"WMID_BACKUP_WRITE_ERROR", 3, 0, 20, 0, 0, nullptr,
     "Backup %1 Not Saved (%2)! Recent Edits May Be Lost."},
    {"WMID_DATA_FOLDER_UNWRITABLE", 3, 0, 20, 0, 0, nullptr,
     "Data Folder Cannot be Written (%1)! Edits Will Not be Kept."},
    {"WMID_INTERRUPTED_OP_RECOVERED", 2, 0, 20, 0, 0, nullptr, "Interrupted %1 %2 at Start."},
    {"WMID_LIST_FILES_TAKEN_BACK", 2, 0, 20, 0, 0, nullptr,
     "%1 List was Not Restored: %2 Files Kept and Listed Again."},
    {"WMID_LAYOUT_CONVERTED", 2, 0, 20, 0, 0, nullptr, "%1 Read from Another Layout: %2 Values Changed."},
    {"WMID_LAYOUT_REFUSED", 3, 0, 20, 0, 0, nullptr, "%1 Refused: Its Memory Layout is Unreadable!"},
    {"WMID_SETTINGS_WRITE_ERROR", 3, 0, 20, 0, 0, nullptr,
     "Settings Not Saved (%1)! Changes are Lost at the Next Start."},
};

// These rows stay up because of two columns: category 20 puts them in the alert class, and display
// time 0 makes update() pass over them. Alerts of one row with different texts are kept side by
// side, so a failed "Current" backup does not hide a failed "CurrentList" one. The formatter is
// null, so the manager substitutes the arguments itself: "Current" and "Disk Full" turn the first
// template into "Backup Current Not Saved (Disk Full)! Recent Edits May Be Lost."
const WarningMessageEntry* fileSafetyWarningRows() { return s_wmsgFileSafetyRows; }

// Unlike the system block, this count follows the list itself: the array is declared without a
// bound, so the compiler sizes it from its initialisers. A new failure needs just a new row, and
// both this count and the merged table grow with it. With the seven rows above the result is 7,
// and the merged table has WMSG_SYSTEM_TABLE_ROWS + 7 rows.
std::uint32_t fileSafetyWarningRowCount()
{
  // Bytes of the array divided by bytes of one row. This works only where the array itself is in
  // scope: fileSafetyWarningRows() yields a pointer, and sizeof on that would measure the pointer,
  // so the count has to be taken here beside the definition. sizeof yields std::size_t, which is
  // wider than 32 bits on 64-bit targets, hence the explicit cast.
  return static_cast<std::uint32_t>(sizeof(s_wmsgFileSafetyRows) / sizeof(s_wmsgFileSafetyRows[0]));
}

// ---------------------------------------------------------------------------

const WarningMessageEntry* warningMessageTable(std::uint32_t* count)
{
  // The system rows first (in their order), then the further blocks.
  static const std::vector<WarningMessageEntry> rows = [] {
    // Runs once, on the first call; since C++11 another thread arriving meanwhile waits for the
    // finished table. The two pointers form a half-open range: the second is one past the last
    // system row and is not read. Should the allocation throw, the static counts as not
    // initialised and the next call builds it again. System rows keep their index, so row 0 is
    // WMID_DEBUG in the array and in the merged table.
    std::vector<WarningMessageEntry> all(systemWarningRows(), systemWarningRows() + systemWarningRowCount());
    // Appending at the end leaves the system indexes as they are; the first row of this block,
    // WMID_BACKUP_WRITE_ERROR, lands at index systemWarningRowCount(). Identifiers are not
    // compared while copying, so a new row needs a name that neither block uses: a lookup by
    // identifier gives back a single row. A further block can be appended after this one in the
    // same way, with its own row and count functions.
    all.insert(all.end(), fileSafetyWarningRows(), fileSafetyWarningRows() + fileSafetyWarningRowCount());
    // The local vector is moved or built in place, so the rows are not copied a second time. Each
    // copied row still points at the template literal of its source row; literals last for the
    // whole program, so the merged table owns no text and has none to free.
    return all;
  }();
  // The count is optional, but the array has no end marker, so a caller that passes null must know
  // the length by other means. It is written on each call, not just on the one that builds the
  // table, and covers both blocks together.
  if (count != nullptr) {
    *count = static_cast<std::uint32_t>(rows.size());
  }
  // Each call returns the same address: the vector is const, so it cannot grow and reallocate, and
  // pointers to its rows stay valid until static objects are destroyed at exit. That matters
  // because the manager's active list holds pointers to rows rather than copies. The manager's
  // destructor frees its records without reading a row, so the order in which the two are
  // destroyed does not matter.
  return rows.data();
}

}  // namespace WMSG
