#pragma once

#include "fsw.h"

#include <string>

// The calling thread's failed file step (fsw_lastFailure) as the file
// functions keep it (internal to fsw; fsw_failure.cpp).
//
// Every public function that is a file step runs inside an FswStep. A
// failing system call notes its error number (fswErrorOf, fswLastError) as a
// cause of the step under way; when the outermost step fails it keeps, as
// the thread's failure, its path and the cause that explains its result:
// the last one noted whose code is the result, else the last one noted (a
// step that answers another code than its system call, as a move that
// answers "busy"), else the result's own error number (a refusal of fsw's
// own or a fault plan's code). A step inside another (a commit's rename)
// notes its error as a cause of the outer one.
//
// What explains an operation's failure is its first failed step that
// changes files: what the operation does after it (deleting what it made,
// looking whether a file is there) fails as a consequence. So a kept
// failure of a changing step stays until the caller clears it; a failed
// look (an open for reading, a read, a seek, a close) is kept only while no
// step failed before it, and gives way to a changing step's failure.

// Words of fsw's own for a failure whose error number's text (strerror)
// would misname it (fsw_failure::words): the number stays the system's (the
// one open(2) or the save's own rule answers), the words tell the user what
// stood there.
enum class FswWords
{
  None = 0,
  SymbolicLink = 1,    // "Is a symbolic link": a link where none is followed
  NotRegularFile = 2,  // "Not a regular file": a device, pipe or socket
};

// Notes error (0: nothing) as a cause of the step under way. error may be a
// cause made by fswCauseWith.
void fswNoteCause(int error);
// A cause of error told in words and answered as code: code is
// fsw_mapError(error) or FSW_E_NOT_REGULAR_FILE (which no error number maps
// to).
int fswCauseWith(int error, FswWords words, HResult code);
// Notes that cause and answers its code.
HResult fswRefusal(int error, FswWords words, HResult code);
// Notes error and answers its code (fsw_mapError).
HResult fswErrorOf(int error);
// The same for errno.
HResult fswLastError();
// The error number (a cause, see fswCauseWith) that stands for a result
// code of this layer where no system call gave one.
int fswErrorNumberOf(HResult r);
// The path of an open descriptor, for a failure of a step on a handle;
// "(handle N)" where the system does not tell it.
std::string fswPathOfDescriptor(int fd);

class FswStep
{
public:
  enum class Kind { Changes, Looks };
  explicit FswStep(const char* name, Kind kind = Kind::Changes);
  ~FswStep();
  FswStep(const FswStep&) = delete;
  FswStep& operator=(const FswStep&) = delete;

  // Answers r; a failure is kept as described above. Never throws: a path
  // that cannot be copied is left out.
  HResult done(HResult r, const char* path, const char* other = nullptr) const;
  HResult doneOnHandle(HResult r, const fsw_handle* handle) const;

private:
  static int cause(HResult r);

  const char* m_name;
  Kind m_kind;
};
