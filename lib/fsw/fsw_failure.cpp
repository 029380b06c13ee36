#include "fsw_failure.h"

#include "dbgc_DataLogger.h"
#include "dbgc_console.h"
#include "fsw.h"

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

const char* fswfBaseName(const char* path)
{
  if (path == nullptr)
    return "";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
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
  return failure.path + ": " + reason;
}

void fsw_logFailureAt(const char* sourceFile, int sourceLine, const char* who, const char* what, const char* file,
                      HResult result)
{
  std::string text;
  try {
    const std::string head = std::string("[E] ") + (who ? who : "") + " - " + (what ? what : "") + " \"";
    const std::string tail = "\": " + fsw_failureReason(file, result) + "\n";
    std::string shown = file ? file : "";
    // The log keeps 255 characters of a line: a long path gives up its
    // beginning, never the reason.
    const std::size_t room = fswfLineMax > head.size() + tail.size() + 3 ? fswfLineMax - head.size() - tail.size() : 3;
    if (shown.size() > room)
      shown = "..." + shown.substr(shown.size() - (room - 3));
    text = head + shown + tail;
  } catch (const std::bad_alloc&) {
    return;
  }
  const char* base = fswfBaseName(sourceFile);
  // The operation log (ring 0) is what the Log screen shows; its records go
  // into the debug log as well.
  (void)DBGC::DataLogger::instance().log(DBGC::DBGC_RING_OPERATION, DBGC::DBGC_LEVEL_ERROR, base, sourceLine, "%s",
                                         text.c_str());
  // The console line as H_LOG prints one: the location, then the text, an
  // error line (a terminal of warnings and errors shows the text alone).
  if (hlib_failed(dbgc_lockOutput()))
    return;
  dbgc_setLineKind(DBGC::LineKind::kSourceLocation);
  (void)dbgc_printfUnlocked("%-23s\t[%5d]:\t", base, sourceLine);
  dbgc_setLineKind(DBGC::LineKind::kWarning);
  (void)dbgc_printfUnlocked("%s", text.c_str());
  dbgc_setLineKind(DBGC::LineKind::kFromText);
  (void)dbgc_unlockOutput();
}
