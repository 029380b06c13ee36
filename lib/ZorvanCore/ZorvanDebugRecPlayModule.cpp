// The debug console's "RecPlay" module: the recorder's developer commands,
// run against the recorder object of the recorder facade.

#include "ZorvanDebugModules.h"

#include "ZorvanRecPlayFacade.h"

#include "RecPlayHost.h"
#include "TMSDefs.h"
#include "ThreadMessage.h"
#include "dbgc_ModuleSupport.h"
#include "hlib_debug.h"
#include "hlib_variant.h"
#include "wmsg_WarningManager.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace ZORVAN {

namespace {

constexpr HResult kZrpFail = 0x80000000u;
constexpr std::int32_t kZrpCommandId = 0xFFFF;
// Words beyond the fourth are counted in "argc" but not stored. The longest commands here, such as
// "dbg_measure start wr", use three.
constexpr int kZrpPackedWords = 4;

// Both name tables are indexed by word position and must keep one entry for each packed word.
const char* const kZrpNumbers[kZrpPackedWords] = {"argv0", "argv1", "argv2", "argv3"};
const char* const kZrpTexts[kZrpPackedWords] = {"argv0_str", "argv1_str", "argv2_str", "argv3_str"};

// The help, as the recorder's developers wrote it (the "userflag" line has
// no line end of its own).
const char* const kZrpHelp[] = {
    "format xxx          : \n",
    "set_volume_name xxx : \n",
    "get_volume_name     : \n",
    "get_storage_info    : \n",
    "\n",
    "ls|get_file_list    : \n",
    "mkdir XXX           : XXX = long_file_name\n",
    "rm xxx              : xxx = short_file_name\n",
    "rmdir xxx           : xxx = short_name\n",
    "rename XXX YYY      : XXX, YYY = long file name\n",
    "rename_dir XXX YYY  : XXX, YYY = long file name\n",
    "play xxx 0|1        : xxx = short_file_name, 0|1=playFlag\n",
    "play                : start pause file\n",
    "pause               : \n",
    "stop                : \n",
    "pos xxx             : xxx = msec\n",
    "rec                 : \n",
    "userflag xxx flag  : xxx = short_name, flag=uint32_t",
    "get_pcm_info xxx    : xxx = short_file_name\n",
    "get_mp3_info xxx    : xxx = short_file_name\n",
    "\n",
    "cd|set_dir xxx      : xxx = short_file_name\n",
    "to_ios xxx          : xxx = send_data\n",
    "version             : (print version)\n",
    "get_firm_version    : (send get_request)\n",
    "get_max_packet_len  : \n",
    "set_mode (mode)     : mode: diag | idle\n",
    "get_mfi_version     : \n",
    "set_vbus (onoff)    : onoff: 0 | 1\n",
    "get_failure_flag    : \n",
    "clear_failure_flag  : \n",
    "firmupdate          : \n",
    "msg_update_start    : \n",
    "msg_update (per)    : per = 0-100\n",
    "msg_update_finish   : \n",
    "dbg_get (cnt)       : cnt : overrun | underrun\n",
    "dbg_measure (cntl) (target) :  cntl: start | stop, target: wr | rd\n",
    "dbg_measure show    : \n",
    "\n",
    "dbgbrk|debug_break  : H_DBGBRK()\n",
    "flush|fflush        : fflush() stdout,stderr\n",
    "help | ?            : This help\n",
};

// Where a debug break of this module reports itself.
constexpr const char* kZrpBreakSource = "dbgc_ModuleRecPlay";
// A fixed number rather than __LINE__, so the reported place stays the same when this file is
// edited.
constexpr int kZrpBreakLine = 597;

// The file that "rec" records into.
constexpr const char* kZrpRecordFile = "a.wav";

// The request that the words make: the word count, the first four words as
// numbers and as texts.
HResult zrpPack(TMS::AbstractMessage* message, int argc, const DBGC::StringElement* argv) {
  HResult r = message->setCommand(TMS::MESSAGE_CLASS_APPLICATION, kZrpCommandId);
  r |= message->setUInt32("argc", static_cast<std::uint32_t>(argc));
  for (int i = 0; i < argc && i < kZrpPackedWords; ++i) {
    // A null word ends the packing, so the words after it are left out too and read back as
    // missing.
    if (argv[i].c_str() == nullptr) {
      break;
    }
    r |= message->setUInt32(kZrpNumbers[i], argv[i].toUInt());
    r |= message->setString(kZrpTexts[i], argv[i].c_str());
  }
  // One value that could not be stored fails the whole request, and debugModuleRecPlay then runs
  // nothing.
  return hlib_failed(r) ? kZrpFail : 0;
}

// One packed request being run: its words (read back from the message) and
// the recorder's two host interfaces (either may be missing).
struct ZrpRun {
  // Borrowed like the other pointers here: the run owns nothing and must not outlive the call of
  // debugModuleRecPlay that fills it. That function has checked that the console is not null.
  DBGC::DebugConsole* console;
  const TMS::AbstractMessage* message;
  // Null when the recorder object does not implement this interface; a handler checks it before
  // the call and treats a missing one as a failed request.
  RecPlay::IRecPlayHost* host;
  // Found separately from host, so either one can be null while the other is set.
  RecPlay::ExclusiveRecPlayHost* exclusive;

  // The i-th word, or null when the request has none.
  const char* text(int i) const {
    // The bound is tested before the name table is indexed: text(4) answers null instead of
    // reading past the last name.
    return i < kZrpPackedWords ? message->getParameter(kZrpTexts[i]).toString() : nullptr;
  }
  bool is(int i, const char* word) const { return DBGC::StringElement(text(i)).equals(word); }
  // The i-th word as an unsigned decimal number; false when it is none or
  // not one.
  bool number(int i, std::uint32_t* value) const {
    // Parses the text of the word, so that a word which is no number is refused rather than taken
    // as some value.
    return !hlib_failed(DBGC::parseDecimal(DBGC::StringElement(text(i)), value));
  }
};

// Prints and answers the failure in one step, so that a handler can return it directly. It stands
// for a wrong or missing argument, while zrpInvalidDebugCommand stands for a wrong control word of
// the dbg_ commands.
HResult zrpInvalidParameter(const ZrpRun& run) {
  (void)run.console->print("[dbg] invalid parameter\n");
  return kZrpFail;
}

HResult zrpInvalidDebugCommand(const ZrpRun& run) {
  (void)run.console->print("[dbg] invalid debug command\n");
  return kZrpFail;
}

// A refused request prints "[dbg] <call> failed" (call null: nothing) and
// answers 0x80000000; an accepted one answers 0.
HResult zrpRequest(const ZrpRun& run, HResult r, const char* call) {
  // Success codes other than 0 are flattened to 0 here, so the console sees just the two outcomes.
  if (!hlib_failed(r)) {
    return 0;
  }
  if (call != nullptr) {
    (void)run.console->print("[dbg] %s failed\n", call);
  }
  return kZrpFail;
}

// The same with the request's name in the failure line.
HResult zrpRequestNamed(const ZrpRun& run, HResult r, const char* call, const char* name) {
  if (!hlib_failed(r)) {
    return 0;
  }
  if (call != nullptr) {
    (void)run.console->print("[dbg] %s %s failed\n", call, name);
  }
  return kZrpFail;
}

// --- Requests without arguments and requests on one name ---------------------

struct ZrpPlainRow {
  // The second entry is an alias, or null when there is none; zrpFind skips the null.
  const char* names[2];
  // Points to a member of IRecPlayHost, so a request that belongs to ExclusiveRecPlayHost cannot
  // be a row here and needs a handler of its own.
  HResult (RecPlay::IRecPlayHost::*call)();
  const char* failure;  // the call named by the failure line; null: none
};

// A new request without arguments needs only a row. With a null failure name a refused request
// prints no line from this module, and just the answer code tells of it.
const ZrpPlainRow kZrpPlainRows[] = {
    {{"get_volume_name", nullptr}, &RecPlay::IRecPlayHost::requestGetVolumeName, nullptr},
    {{"get_storage_info", nullptr}, &RecPlay::IRecPlayHost::requestGetStorageInfo, nullptr},
    {{"get_file_list", "ls"}, &RecPlay::IRecPlayHost::requestGetFileList, "requestGetFileList"},
    {{"pause", nullptr}, &RecPlay::IRecPlayHost::requestPause, "requestPause"},
    {{"stop", nullptr}, &RecPlay::IRecPlayHost::requestStop, "requestStop"},
    {{"get_firm_version", nullptr}, &RecPlay::IRecPlayHost::requestGetFirmwareVersion, "requestGetFirmwareVersion"},
    {{"get_max_packet_len", nullptr}, &RecPlay::IRecPlayHost::requestGetMaxPacketLen, "requestGetMaxPacketLen"},
    {{"get_mfi_version", nullptr}, &RecPlay::IRecPlayHost::requestGetMfiVersion, "requestGetMfiVersion"},
};

struct ZrpNameRow {
  const char* names[2];
  // Gets the second word as typed, with no check but that it is there.
  HResult (RecPlay::IRecPlayHost::*call)(const char*);
  const char* failure;  // the call named by the failure line; null: none
};

const ZrpNameRow kZrpNameRows[] = {
    {{"mkdir", nullptr}, &RecPlay::IRecPlayHost::requestMakeDirectory, nullptr},
    {{"rm", nullptr}, &RecPlay::IRecPlayHost::requestDeleteFile, nullptr},
    {{"rmdir", nullptr}, &RecPlay::IRecPlayHost::requestDeleteDirectory, nullptr},
    {{"get_pcm_info", nullptr}, &RecPlay::IRecPlayHost::requestGetPcmMetaData, "requestGetPcmMetaData"},
    {{"get_mp3_info", nullptr}, &RecPlay::IRecPlayHost::requestGetMp3MetaData, nullptr},
    {{"set_dir", "cd"}, &RecPlay::IRecPlayHost::requestChangeCurrentDirectory, "requestChangeCurrentDirectory"},
};

// Works for both row types because each has a names array, and takes the table by reference so
// that its length is deduced. The answer points into the constant table and stays valid; null
// tells zrpExecute to try the next table.
template <class Row, std::size_t N>
const Row* zrpFind(const ZrpRun& run, const Row (&rows)[N]) {
  for (const Row& row : rows) {
    for (const char* name : row.names) {
      // The null test has to come first, since an empty alias slot must not reach the comparison.
      if (name != nullptr && run.is(0, name)) {
        return &row;
      }
    }
  }
  return nullptr;
}

HResult zrpPlain(const ZrpRun& run, const ZrpPlainRow& row) {
  // A missing host is treated as a refused request, so it gives the same failure line. The
  // parentheses round the member access are required, because the call operator binds tighter than
  // ->*.
  const HResult r = run.host != nullptr ? (run.host->*row.call)() : kZrpFail;
  return zrpRequest(run, r, row.failure);
}

HResult zrpName(const ZrpRun& run, const ZrpNameRow& row) {
  const char* name = run.text(1);
  // Arguments are checked before the host, so a missing name is reported as such even when the
  // recorder lacks the interface.
  if (name == nullptr) {
    return zrpInvalidParameter(run);
  }
  const HResult r = run.host != nullptr ? (run.host->*row.call)(name) : kZrpFail;
  return zrpRequestNamed(run, r, row.failure, name);
}

// --- Storage, files and transport ---------------------------------------------

HResult zrpFormat(const ZrpRun& run) {
  const char* name = run.text(1);
  if (name == nullptr) {
    return zrpInvalidParameter(run);
  }
  // Formatting belongs to the exclusive interface; a recorder with only the plain host fails here
  // as if it had refused.
  const HResult r = run.exclusive != nullptr ? run.exclusive->requestFormatUsbStrage(name) : kZrpFail;
  return zrpRequest(run, r, "requestFormatUsbStrage");
}

HResult zrpSetVolumeName(const ZrpRun& run) {
  const char* name = run.text(1);
  if (name == nullptr) {
    return zrpInvalidParameter(run);
  }
  const HResult r = run.exclusive != nullptr ? run.exclusive->requestSetUsbStrageVolumeName(name) : kZrpFail;
  // Returning early on failure keeps the success line below for a request that was accepted.
  if (hlib_failed(r)) {
    return zrpRequest(run, r, "requestSetUsbStrageVolumeName");
  }
  (void)run.console->print("[dbg] requestSetUsbStrageVolumeName success: %s\n", name);
  return 0;
}

// Serves both "rename" and "rename_dir"; the flag comes from the command table. Both names are
// required. A missing host and a refused request look alike to the user, as neither prints a line
// here.
HResult zrpRename(const ZrpRun& run, bool directory) {
  const char* from = run.text(1);
  const char* to = run.text(2);
  if (from == nullptr || to == nullptr) {
    return zrpInvalidParameter(run);
  }
  if (run.host == nullptr) {
    return kZrpFail;
  }
  const HResult r = directory ? run.host->requestRenameDirectory(from, to) : run.host->requestRenameFile(from, to);
  return zrpRequest(run, r, nullptr);
}

// "play" alone plays on the paused file; "play name 0|1" starts a file.
HResult zrpPlay(const ZrpRun& run) {
  const char* name = run.text(1);
  std::uint32_t flag = 0;
  // The flag is needed only with a name. "play" gives requestPlay(nullptr, false) and "play x 1"
  // gives requestPlay("x", true), while "play x" and "play x 2" are invalid.
  if (name != nullptr && (!run.number(2, &flag) || flag > 1)) {
    return zrpInvalidParameter(run);
  }
  const HResult r = run.host != nullptr ? run.host->requestPlay(name, flag == 1) : kZrpFail;
  return zrpRequest(run, r, "requestPlay");
}

HResult zrpPosition(const ZrpRun& run) {
  std::uint32_t milliseconds = 0;
  if (!run.number(1, &milliseconds)) {
    return zrpInvalidParameter(run);
  }
  const HResult r = run.host != nullptr ? run.host->requestSetPlayPosition(milliseconds) : kZrpFail;
  // Prints its own line because the position belongs in it and zrpRequest takes only the name of a
  // call. For 1500 it reads "requestSetPlayPosition 1500 failed".
  if (hlib_failed(r)) {
    (void)run.console->print("[dbg] requestSetPlayPosition %u failed\n", milliseconds);
    return kZrpFail;
  }
  return 0;
}

HResult zrpRecord(const ZrpRun& run) {
  const HResult r = run.host != nullptr ? run.host->requestRecPcm(kZrpRecordFile) : kZrpFail;
  return zrpRequest(run, r, "requestRecPcm");
}

HResult zrpUserFlag(const ZrpRun& run) {
  const char* name = run.text(1);
  std::uint32_t flag = 0;
  // Unlike the 0 or 1 of "play", the flag has no upper limit here: any value that parses as a
  // 32-bit number is passed on.
  if (name == nullptr || !run.number(2, &flag)) {
    return zrpInvalidParameter(run);
  }
  const HResult r = run.host != nullptr ? run.host->setUserFlag(name, flag) : kZrpFail;
  return zrpRequest(run, r, "setUserFlag");
}

HResult zrpToAccessory(const ZrpRun& run) {
  const char* data = run.text(1);
  if (data == nullptr) {
    return zrpInvalidParameter(run);
  }
  // Sends the characters of the second word without the closing zero: "abc" goes out as 3 bytes.
  // Words after it are not sent.
  const HResult r =
      run.exclusive != nullptr
          ? run.exclusive->requestSendToiOS(reinterpret_cast<const std::uint8_t*>(data),
                                            static_cast<std::uint32_t>(std::strlen(data)))
          : kZrpFail;
  return zrpRequest(run, r, "requestSendToiOS");
}

// --- Versions, mode, bus power, failure flags, update --------------------------

HResult zrpVersion(const ZrpRun& run) {
  RecPlay::RecFirmwareVersion version;
  const HResult r = run.host != nullptr ? run.host->getFirmwareVersion(&version) : kZrpFail;
  if (hlib_failed(r)) {
    return zrpRequest(run, r, "getFirmwareVersion");
  }
  // The three lines are printed under one output lock. A refused lock does not stop the printing,
  // it only skips the unlock.
  const bool locked = !hlib_failed(run.console->lockOutput());
  (void)run.console->print("\n");
  (void)run.console->print("Boot : %s\n", version.boot.c_str());
  (void)run.console->print("Prog : %s\n", version.program.c_str());
  if (locked) {
    (void)run.console->unlockOutput();
  }
  return 0;
}

HResult zrpSetMode(const ZrpRun& run) {
  // Idle is preset, so the test for "idle" below serves only to refuse other words, a missing one
  // included.
  RecPlay::RecMode mode = RecPlay::RecMode::Idle;
  if (run.is(1, "diag")) {
    mode = RecPlay::RecMode::Diag;
  } else if (!run.is(1, "idle")) {
    return zrpInvalidParameter(run);
  }
  const HResult r = run.exclusive != nullptr ? run.exclusive->requestChangeMode(mode) : kZrpFail;
  return zrpRequest(run, r, "requestChangeMode");
}

HResult zrpSetBusPower(const ZrpRun& run) {
  std::uint32_t on = 0;
  // Only 0 and 1 pass, so that a mistyped number does not switch the power.
  if (!run.number(1, &on) || on > 1) {
    return zrpInvalidParameter(run);
  }
  const HResult r = run.exclusive != nullptr ? run.exclusive->requestSetVBUS(on == 1) : kZrpFail;
  return zrpRequest(run, r, "requestSetVBUS");
}

// Needs a host that is not null; both callers make sure of it before they come here.
HResult zrpPrintFailureFlags(const ZrpRun& run) {
  (void)run.console->print("[dbg] getFailureFlag 0x%X\n", run.host->getFailureFlag());
  return 0;
}

HResult zrpGetFailureFlags(const ZrpRun& run) {
  return run.host != nullptr ? zrpPrintFailureFlags(run) : kZrpFail;
}

HResult zrpClearFailureFlags(const ZrpRun& run) {
  const HResult r = run.host != nullptr ? run.host->clearFailureFlag(RecPlay::REC_FAILURE_FLAGS_ALL) : kZrpFail;
  // A missing host gives a failure code above and so leaves here, which is why the print below may
  // use the host unchecked.
  if (hlib_failed(r)) {
    return zrpRequest(run, r, "clearFailureFlag");
  }
  // Reads the flags again after the clearing, so the printed value shows what the recorder reports
  // now, not what was cleared.
  return zrpPrintFailureFlags(run);
}

HResult zrpFirmwareUpdate(const ZrpRun& run) {
  const HResult r = run.exclusive != nullptr ? run.exclusive->requestFirmwareUpdate() : kZrpFail;
  return zrpRequest(run, r, "requestFirmwareUpdate");
}

// The update warnings are raised for the warning service to show as its
// table says (it shows nothing for an identifier it does not list).
HResult zrpUpdateProgress(const ZrpRun& run) {
  std::uint32_t percent = 0;
  // 0 and 100 are both accepted. The limit also keeps the conversion to a signed number below free
  // of any change in value.
  if (!run.number(1, &percent) || percent > 100) {
    return zrpInvalidParameter(run);
  }
  const HVariant argument(static_cast<std::int32_t>(percent));
  (void)WMSG::showWarningWithArg("WMID_RECORDER_UPDATE_PROGRESS", &argument);
  // The result of the warning call is dropped, so a percentage in range answers 0 whether or not
  // anything was shown. The recorder is not involved.
  return 0;
}

// --- Debug statistics and measurements -------------------------------------------

HResult zrpDebugGet(const ZrpRun& run) {
  // This one flag picks the request, the read, the failure names and the printed word, so they all
  // speak of the same counter set.
  const bool overrun = run.is(1, "overrun");
  if (!overrun && !run.is(1, "underrun")) {
    return zrpInvalidDebugCommand(run);
  }
  RecPlay::ExclusiveRecPlayHost* host = run.exclusive;
  // Stays a failure when the exclusive interface is missing, which then takes the same path as a
  // refused request.
  HResult r = kZrpFail;
  if (host != nullptr) {
    r = overrun ? host->requestDebugGetOverrunStats() : host->requestDebugGetUnderrunStats();
  }
  // The statistics come in two steps, a request and then a read. The read is made only after the
  // request was accepted, and each step has its own failure line, so the user can tell which one
  // failed.
  if (hlib_failed(r)) {
    return zrpRequest(run, r, overrun ? "requestDebugGetOverrunStats" : "requestDebugGetUnderrunStats");
  }
  RecPlay::RecBufferStats stats;
  r = overrun ? host->getOverrunStats(&stats) : host->getUnderrunStats(&stats);
  if (hlib_failed(r)) {
    return zrpRequest(run, r, overrun ? "getOverrunStats" : "getUnderrunStats");
  }
  (void)run.console->print("[dbg] %s stats : %d - %d - %d\n", overrun ? "overrun" : "underrun",
                           static_cast<int>(stats.counter[0]), static_cast<int>(stats.counter[1]),
                           static_cast<int>(stats.counter[2]));
  return 0;
}

HResult zrpMeasureShow(const ZrpRun& run) {
  RecPlay::RecMeasureResult result;
  const HResult r = run.exclusive != nullptr ? run.exclusive->requestDebugGetMeasureResult(&result) : kZrpFail;
  if (hlib_failed(r)) {
    return zrpRequest(run, r, "requestDebugGetMeasureResult");
  }
  // The header, the samples and the line end are separate prints that form one line, so they go
  // out under one lock.
  const bool locked = !hlib_failed(run.console->lockOutput());
  (void)run.console->print("[dbg] measure result [%d:%d] : ", static_cast<int>(result.target),
                           static_cast<int>(result.samples.size()));
  // Each sample has a print call of its own, so the length of one call does not grow with the
  // number of samples. A sample of 255 shows as 0x000000FF.
  for (const std::uint32_t sample : result.samples) {
    (void)run.console->print("0x%08X ", sample);
  }
  (void)run.console->print("\n");
  if (locked) {
    (void)run.console->unlockOutput();
  }
  return 0;
}

// "dbg_measure start|stop wr|rd" and "dbg_measure show": a wrong or missing
// control word is an invalid debug command, a wrong or missing target an
// invalid parameter.
HResult zrpDebugMeasure(const ZrpRun& run) {
  // Handled first because "show" takes no target and would otherwise be refused as an unknown
  // control word.
  if (run.is(1, "show")) {
    return zrpMeasureShow(run);
  }
  const bool start = run.is(1, "start");
  if (!start && !run.is(1, "stop")) {
    return zrpInvalidDebugCommand(run);
  }
  // Write is preset, so "wr" only has to be recognised; any other word but "rd" is refused.
  // "dbg_measure start rd" therefore calls requestDebugStartMeasure with Read.
  RecPlay::RecMeasureTarget target = RecPlay::RecMeasureTarget::Write;
  if (run.is(2, "rd")) {
    target = RecPlay::RecMeasureTarget::Read;
  } else if (!run.is(2, "wr")) {
    return zrpInvalidParameter(run);
  }
  RecPlay::ExclusiveRecPlayHost* host = run.exclusive;
  HResult r = kZrpFail;
  if (host != nullptr) {
    // Start and stop both name the target, so a measurement is stopped with the same word it was
    // started with.
    r = start ? host->requestDebugStartMeasure(target) : host->requestDebugStopMeasure(target);
  }
  return zrpRequest(run, r, start ? "requestDebugStartMeasure" : "requestDebugStopMeasure");
}

// --- The commands ------------------------------------------------------------------

HResult zrpExecute(const ZrpRun& run) {
  // Help is tried first, then the two request tables, then the commands with a handler of their
  // own. No name stands in two of them, so the order does not decide which command runs.
  if (run.is(0, "help") || run.is(0, "?")) {
    return DBGC::printHelpLines(run.console, kZrpHelp, true);
  }
  if (const ZrpPlainRow* row = zrpFind(run, kZrpPlainRows)) {
    return zrpPlain(run, *row);
  }
  if (const ZrpNameRow* row = zrpFind(run, kZrpNameRows)) {
    return zrpName(run, *row);
  }
  // Commands that need parsing, the exclusive interface or no recorder at all. The lambdas capture
  // nothing, which lets them convert to the plain function pointer; what they need must come
  // through the run.
  const struct {
    const char* names[2];
    HResult (*handler)(const ZrpRun&);
  } commands[] = {
      {{"format", nullptr}, zrpFormat},
      {{"set_volume_name", nullptr}, zrpSetVolumeName},
      {{"rename", nullptr}, [](const ZrpRun& r) { return zrpRename(r, false); }},
      {{"rename_dir", nullptr}, [](const ZrpRun& r) { return zrpRename(r, true); }},
      {{"play", nullptr}, zrpPlay},
      {{"pos", nullptr}, zrpPosition},
      {{"rec", nullptr}, zrpRecord},
      {{"userflag", nullptr}, zrpUserFlag},
      {{"to_ios", nullptr}, zrpToAccessory},
      {{"version", nullptr}, zrpVersion},
      {{"set_mode", nullptr}, zrpSetMode},
      {{"set_vbus", nullptr}, zrpSetBusPower},
      {{"get_failure_flag", nullptr}, zrpGetFailureFlags},
      {{"clear_failure_flag", nullptr}, zrpClearFailureFlags},
      {{"firmupdate", nullptr}, zrpFirmwareUpdate},
      {{"msg_update_start", nullptr},
       [](const ZrpRun&) {
         (void)WMSG::showWarning("WMID_RECORDER_UPDATE_START");
         // Answers 0 whatever the warning call returned, as the finish command does.
         return HResult{0};
       }},
      {{"msg_update", nullptr}, zrpUpdateProgress},
      {{"msg_update_finish", nullptr},
       [](const ZrpRun&) {
         (void)WMSG::showWarning("WMID_RECORDER_UPDATE_FINISH");
         return HResult{0};
       }},
      {{"dbg_get", nullptr}, zrpDebugGet},
      {{"dbg_measure", nullptr}, zrpDebugMeasure},
      {{"dbgbrk", "debug_break"},
       [](const ZrpRun&) {
         (void)hlib_dbgbrk(kZrpBreakSource, kZrpBreakLine);
         return HResult{0};
       }},
      {{"flush", "fflush"},
       [](const ZrpRun&) {
         (void)std::fflush(stdout);
         (void)std::fflush(stderr);
         // This flushes the process's standard streams, not the output of the debug console.
         return HResult{0};
       }},
  };
  for (const auto& command : commands) {
    for (const char* name : command.names) {
      if (name != nullptr && run.is(0, name)) {
        return command.handler(run);
      }
    }
  }
  (void)run.console->print("[dbg] unknown command\n");
  // An unknown word gets its line here and still answers a failure.
  return kZrpFail;
}

}  // namespace

// The words become a request that this module runs itself against the
// recorder object. Without one (always so in the editor) every command, its
// help included, answers 0x80000000. A command whose request the recorder
// refuses prints its failure line and answers 0x80000000 too, as do an
// unknown command and wrong arguments, so that the console shows the
// module's error line; the object is held for the whole command.
HResult debugModuleRecPlay(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  // An argc of zero or less is refused because the first word, the command's name, is needed by
  // everything that follows.
  if (console == nullptr || argc <= 0 || argv == nullptr) {
    return kZrpFail;
  }
  // Lives on the stack until the command has run, since the run keeps a pointer to it.
  TMS::AbstractMessage request;
  if (hlib_failed(zrpPack(&request, argc, argv))) {
    return kZrpFail;
  }
  // The shared pointer must stay in scope to the end: the two interface pointers below are taken
  // from it and do not keep the object alive themselves.
  const std::shared_ptr<IZorvanRecPlay> recorder = ZorvanRecPlayFacade().holdRecPlay();
  if (recorder == nullptr) {
    return kZrpFail;
  }
  // The casts ask the object at run time which of the two interfaces it has; each gives null for
  // one it lacks.
  const ZrpRun run{console, &request, dynamic_cast<RecPlay::IRecPlayHost*>(recorder.get()),
                   dynamic_cast<RecPlay::ExclusiveRecPlayHost*>(recorder.get())};
  // One interface is enough to go on, because each handler checks the one it uses. With neither,
  // even the help is refused.
  if (run.host == nullptr && run.exclusive == nullptr) {
    return kZrpFail;
  }
  return zrpExecute(run);
}

}  // namespace ZORVAN
