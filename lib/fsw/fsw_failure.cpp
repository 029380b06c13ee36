#include "fsw_failure.h"

#include "dbgc_DataLogger.h"
#include "dbgc_console.h"
#include "fsw.h"
#include "fsw_failure_p.h"
#include "hlib_debug.h"
#include "hlib_string.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

// --- The calling thread's failed file step ------------------------------------
//
// What fsw_failure_p.h describes: the causes noted by the step under way and
// the failure kept since the thread's last fsw_clearLastFailure.

namespace {

constexpr int kFswCauseSlots = 8;

struct FswFailureTrack
{
  int depth = 0;
  int causes[kFswCauseSlots] = {};
  int causeCount = 0;  // noted since the outermost step began (may exceed the slots)
  fsw_failure last;
  bool lastChanges = false;  // last is a failure of a step that changes files
};

thread_local FswFailureTrack t_fswFailure;

// A cause is the system's error number, with fsw's own words (FswWords) and
// a mark for FSW_E_NOT_REGULAR_FILE above it: error numbers stay far below
// kFswCauseWordsShift.
constexpr int kFswCauseErrorMask = 0xFFFF;
constexpr int kFswCauseWordsShift = 16;
constexpr int kFswCauseWordsMask = 0xF;
constexpr int kFswCauseNotRegular = 1 << 20;

int fswErrorOfCause(int cause)
{
  return cause & kFswCauseErrorMask;
}

const char* fswWordsOfCause(int cause)
{
  switch (static_cast<FswWords>((cause >> kFswCauseWordsShift) & kFswCauseWordsMask)) {
  case FswWords::SymbolicLink:
    return "Is a symbolic link";
  case FswWords::NotRegularFile:
    return "Not a regular file";
  case FswWords::None:
    break;
  }
  return nullptr;
}

// The result code a cause stands for.
HResult fswCodeOfCause(int cause)
{
  return (cause & kFswCauseNotRegular) != 0 ? FSW_E_NOT_REGULAR_FILE : fsw_mapError(fswErrorOfCause(cause));
}

}  // namespace

int fswCauseWith(int error, FswWords words, HResult code)
{
  return (error & kFswCauseErrorMask) | (static_cast<int>(words) << kFswCauseWordsShift) |
         (code == FSW_E_NOT_REGULAR_FILE ? kFswCauseNotRegular : 0);
}

HResult fswRefusal(int error, FswWords words, HResult code)
{
  fswNoteCause(fswCauseWith(error, words, code));
  return code;
}

void fswNoteCause(int error)
{
  if (error == 0)
    return;
  FswFailureTrack& t = t_fswFailure;
  t.causes[t.causeCount % kFswCauseSlots] = error;
  ++t.causeCount;
}

HResult fswErrorOf(int error)
{
  fswNoteCause(error);
  return fsw_mapError(error);
}

HResult fswLastError()
{
  return fswErrorOf(errno);
}

int fswErrorNumberOf(HResult r)
{
  switch (r) {
  case FSW_E_NOT_FOUND:
    return ENOENT;
  case FSW_E_EXISTS:
    return EEXIST;
  case FSW_E_INVALID_HANDLE:
    return EBADF;
  case FSW_E_INVALID_NAME:
    return EILSEQ;
  case FSW_E_ACCESS_DENIED:
    return EACCES;
  case FSW_E_BUSY:
    return EBUSY;
  case FSW_E_NAME_TOO_LONG:
    return ENAMETOOLONG;
  case FSW_E_TOO_MANY_OPEN_FILES:
    return EMFILE;
  case FSW_E_BEYOND_32_BITS:
    return EFBIG;
  case FSW_E_DISK_FULL:
    return ENOSPC;
  case FSW_E_NOT_SAME_DEVICE:
    return EXDEV;
  case FSW_E_NOT_REGULAR_FILE:
    return fswCauseWith(EPERM, FswWords::NotRegularFile, FSW_E_NOT_REGULAR_FILE);
  case FSW_E_MEMORY_DAMAGED:
    return EFAULT;
  case FSW_E_OUT_OF_MEMORY:
    return ENOMEM;
  case FSW_E_BAD_ARGUMENT:
    return EINVAL;
  default:
    return EIO;
  }
}

std::string fswPathOfDescriptor(int fd)
{
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0)
    return "(handle " + std::to_string(fd) + ")";
  return std::string(target, static_cast<std::size_t>(n));
}

FswStep::FswStep(const char* name, Kind kind) : m_name(name), m_kind(kind)
{
  FswFailureTrack& t = t_fswFailure;
  if (t.depth++ == 0)
    t.causeCount = 0;
}

FswStep::~FswStep()
{
  --t_fswFailure.depth;
}

HResult FswStep::done(HResult r, const char* path, const char* other) const
{
  if (!hlib_failed(r))
    return r;
  FswFailureTrack& t = t_fswFailure;
  const int error = cause(r);
  if (t.depth > 1) {
    fswNoteCause(error);
    return r;
  }
  if (t.last.error != 0 && (t.lastChanges || m_kind == Kind::Looks))
    return r;
  t.lastChanges = m_kind == Kind::Changes;
  t.last.error = fswErrorOfCause(error);
  t.last.words = fswWordsOfCause(error);
  t.last.step = m_name;
  try {
    t.last.path.assign(path ? path : "");
    t.last.other.assign(other ? other : "");
  } catch (const std::bad_alloc&) {
    t.last.path.clear();
    t.last.other.clear();
  }
  return r;
}

HResult FswStep::doneOnHandle(HResult r, const fsw_handle* handle) const
{
  if (!hlib_failed(r))
    return r;
  std::string path;
  try {
    if (handle && *handle >= 0 && *handle <= INT_MAX)
      path = fswPathOfDescriptor(static_cast<int>(*handle));
  } catch (const std::bad_alloc&) {
    path.clear();
  }
  return done(r, path.c_str());
}

int FswStep::cause(HResult r)
{
  const FswFailureTrack& t = t_fswFailure;
  const int noted = t.causeCount < kFswCauseSlots ? t.causeCount : kFswCauseSlots;
  for (int i = 1; i <= noted; ++i) {
    const int error = t.causes[(t.causeCount - i) % kFswCauseSlots];
    if (fswCodeOfCause(error) == r)
      return error;
  }
  return noted > 0 ? t.causes[(t.causeCount - 1) % kFswCauseSlots] : fswErrorNumberOf(r);
}

fsw_failure fsw_lastFailure()
{
  try {
    return t_fswFailure.last;
  } catch (const std::bad_alloc&) {
    fsw_failure none;
    none.error = t_fswFailure.last.error;
    none.words = t_fswFailure.last.words;
    none.step = t_fswFailure.last.step;
    return none;
  }
}

void fsw_clearLastFailure()
{
  fsw_failure& last = t_fswFailure.last;
  last.error = 0;
  last.words = nullptr;
  t_fswFailure.lastChanges = false;
  last.step = "";
  last.path.clear();
  last.other.clear();
}

std::string fsw_errorText(int errorNumber)
{
  char buffer[256];
  // The GNU strerror_r: answers the text, in buffer or a static one.
  return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

std::string fsw_failureText(const fsw_failure& failure)
{
  return failure.words ? std::string(failure.words) : fsw_errorText(failure.error);
}

// --- The log line of a failed operation -------------------------------------------

namespace {

// The folder part of path ("" for a bare name) and its last name.
void fswfSplit(const std::string& path, std::string* folder, std::string* name)
{
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder->clear();
    *name = path;
    return;
  }
  folder->assign(path, 0, slash);
  name->assign(path, slash + 1, std::string::npos);
}

// The failed step acted on file itself, or on a temporary beside it (the
// name a save or a copy writes first: hidden, or file's name and more).
bool fswfIsTheFile(const fsw_failure& failure, const std::string& file)
{
  if (failure.path.empty() || failure.path == file || failure.other == file)
    return true;
  std::string folder;
  std::string name;
  std::string fileFolder;
  std::string fileName;
  fswfSplit(failure.path, &folder, &name);
  fswfSplit(file, &fileFolder, &fileName);
  return folder == fileFolder && !name.empty() && (name[0] == '.' || name.compare(0, fileName.size(), fileName) == 0);
}

constexpr std::size_t fswfLineMax = DBGC::DBGC_LOG_TEXT_MAX;
// Longest path of another file in a reason (escaped).
constexpr std::size_t fswfOtherPathMax = 120;
// Longest names (escaped) in the Log screen's row: the file's (or the name
// the user knows it by) and another file's in the reason. The row itself
// shortens them further to its width (they are marked, hlib_rowName); these
// keep the row's text well within what the log keeps of a line.
constexpr std::size_t fswfShownNameMax = 48;
constexpr std::size_t fswfOtherNameMax = 32;

// The last name of path (a folder's given with a '/' at its end too),
// escaped and, when longer than maxLength, shortened in its middle.
std::string fswfShownName(const std::string& path, std::size_t maxLength)
{
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/')
    --end;
  const std::size_t slash = end > 1 ? path.rfind('/', end - 1) : std::string::npos;
  const std::size_t begin = slash == std::string::npos || end == 1 ? 0 : slash + 1;
  return hlib_escapedShortened(path.data() + begin, end - begin, maxLength, maxLength / 2);
}

// text with its first letter a capital one.
std::string fswfCapitalised(const char* text)
{
  std::string out = text ? text : "";
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

}  // namespace

std::string fsw_failureReason(const char* file, HResult result)
{
  const fsw_failure failure = fsw_lastFailure();
  if (failure.error == 0) {
    char code[32];
    std::snprintf(code, sizeof code, "error 0x%08X", static_cast<unsigned>(result));
    return code;
  }
  const std::string reason = fsw_failureText(failure);
  if (fswfIsTheFile(failure, file ? file : ""))
    return reason;
  // Escaped, and a long path gives up its beginning: the line that holds
  // the reason keeps the file that failed as well.
  return hlib_escapedShortened(failure.path.data(), failure.path.size(), fswfOtherPathMax, 0) + ": " + reason;
}

namespace {

// The two forms of the line (fsw_failure.h). nameIsPath: userName is the
// file's path, of which the row shows the last name.
void fswfLog(const char* sourceFile, int sourceLine, const char* who, const char* what, const char* file,
             const char* userWhat, const char* userName, bool nameIsPath, HResult result)
{
  std::string text;
  std::string userText;
  try {
    const std::string path = file ? file : "";
    const std::string reason = fsw_failureReason(file, result);
    // The whole line, for the terminal and the log export: the place, what
    // failed, the whole path and the reason. The log keeps 255 characters
    // of a line: a long path gives up its beginning, never the reason.
    const std::string head = std::string("[E] ") + (who ? who : "") + " - " + (what ? what : "") + " \"";
    const std::string tail = "\": " + reason + "\n";
    const std::size_t room = fswfLineMax > head.size() + tail.size() + 3 ? fswfLineMax - head.size() - tail.size() : 3;
    text = head + hlib_escapedShortened(path.data(), path.size(), room, 0) + tail;

    // The Log screen's row, in the user's words: what failed, the name the
    // user knows (marked: the row shortens it first), the reason ("Cannot
    // save \"Show.qzf\": Read-only file system"); another file that the
    // failed step acted on by its name as well.
    std::string userReason = reason;
    const fsw_failure failure = fsw_lastFailure();
    if (failure.error != 0 && !fswfIsTheFile(failure, path))
      userReason = hlib_rowName(fswfShownName(failure.path, fswfOtherNameMax)) + ": " + fsw_failureText(failure);
    const std::string name = userName ? userName : "";
    userText = userWhat ? userWhat : "";
    if (!name.empty()) {
      const std::string shown = nameIsPath ? fswfShownName(name, fswfShownNameMax)
                                           : hlib_escapedShortened(name.data(), name.size(), fswfShownNameMax,
                                                                   fswfShownNameMax / 2);
      userText += " \"" + hlib_rowName(shown) + "\"";
    }
    userText += ": " + userReason;
  } catch (const std::bad_alloc&) {
    return;
  }
  // The operation log (ring 0) is what the Log screen shows; its records go
  // into the debug log as well. The console line as H_LOG prints one: the
  // location, then the text, an error line (a terminal of warnings and
  // errors shows the text alone).
  (void)hlib_logLineAt(sourceFile, sourceLine, DBGC::DBGC_RING_OPERATION, text.c_str(), userText.c_str());
}

}  // namespace

void fsw_logFailureAt(const char* sourceFile, int sourceLine, const char* who, const char* what, const char* file,
                      HResult result)
{
  std::string userWhat;
  std::string userName;
  try {
    userWhat = fswfCapitalised(what);
    userName = file ? file : "";
  } catch (const std::bad_alloc&) {
    return;
  }
  fswfLog(sourceFile, sourceLine, who, what, file, userWhat.c_str(), userName.c_str(), true, result);
}

void fsw_logFailureAsAt(const char* sourceFile, int sourceLine, const char* who, const char* what, const char* file,
                        const char* userWhat, const char* userName, HResult result)
{
  fswfLog(sourceFile, sourceLine, who, what, file, userWhat, userName, false, result);
}
