#include "fsw_failure.h"

#include "dbgc_DataLogger.h"
#include "dbgc_console.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "hlib_string.h"

#include <cstdio>
#include <cstring>
#include <new>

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
// The Log screen's row of a failure shows about 70 characters: its text is
// kept within fswfUserTextMax by shortening the file's name (never below
// fswfShownNameMin), so that the reason after the name stays in sight.
constexpr std::size_t fswfUserTextMax = 64;
constexpr std::size_t fswfShownNameMin = 16;
// Longest name (escaped) of another file in the row's reason.
constexpr std::size_t fswfOtherNameMax = 24;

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

}  // namespace

std::string fsw_failureReason(const char* file, HResult result)
{
  const fsw_failure failure = fsw_lastFailure();
  if (failure.error == 0) {
    char code[32];
    std::snprintf(code, sizeof code, "error 0x%08X", static_cast<unsigned>(result));
    return code;
  }
  const std::string reason = fsw_errorText(failure.error);
  if (fswfIsTheFile(failure, file ? file : ""))
    return reason;
  // Escaped, and a long path gives up its beginning: the line that holds
  // the reason keeps the file that failed as well.
  return hlib_escapedShortened(failure.path.data(), failure.path.size(), fswfOtherPathMax, 0) + ": " + reason;
}

void fsw_logFailureAt(const char* sourceFile, int sourceLine, const char* who, const char* what, const char* file,
                      HResult result)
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

    // The Log screen's row, which a long text runs out of: what failed, the
    // file's name and the reason first, in the user's words ("Cannot save
    // \"Show.qzf\": Read-only file system"); another file that the failed
    // step acted on by its name as well.
    std::string action = what ? what : "";
    if (!action.empty() && action[0] >= 'a' && action[0] <= 'z')
      action[0] = static_cast<char>(action[0] - 'a' + 'A');
    std::string userReason = reason;
    const fsw_failure failure = fsw_lastFailure();
    if (failure.error != 0 && !fswfIsTheFile(failure, path))
      userReason = fswfShownName(failure.path, fswfOtherNameMax) + ": " + fsw_errorText(failure.error);
    const std::size_t around = action.size() + userReason.size() + 5;
    const std::size_t nameMax = fswfUserTextMax > around + fswfShownNameMin ? fswfUserTextMax - around : fswfShownNameMin;
    userText = action + " \"" + fswfShownName(path, nameMax) + "\": " + userReason;
  } catch (const std::bad_alloc&) {
    return;
  }
  // The operation log (ring 0) is what the Log screen shows; its records go
  // into the debug log as well. The console line as H_LOG prints one: the
  // location, then the text, an error line (a terminal of warnings and
  // errors shows the text alone).
  (void)hlib_logLineAt(sourceFile, sourceLine, DBGC::DBGC_RING_OPERATION, text.c_str(), userText.c_str());
}
