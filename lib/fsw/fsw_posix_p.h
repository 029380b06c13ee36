#pragma once

#include "fsw.h"
#include "fsw_faultinject_p.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

// The helpers that the parts of fsw's POSIX file layer share (internal to
// fsw), by the file that defines them; each definition carries the whole
// description. Which part holds what: README.md of this folder. Helpers
// that one part alone uses stay in its anonymous namespace.

// --- fsw_paths_posix.cpp

// out = a + "/" + b; false when memory runs out.
bool fswJoin(std::string* out, const char* a, const char* b);
// Both paths given and well-formed (fsw_checkPath), source first.
HResult fswCheckPathPair(const char* source, const char* destination);

// --- fsw_files_posix.cpp

#if ZV_FAULT_INJECTION
// Marks the descriptor fd, opened for writing at path, as one whose writes
// and flushes are steps of the installed plan (path null: unmarks it).
void fswFaultMarkFd(int fd, const char* path);
// The fault plan's step kind on a handle's descriptor (a write, a flush).
HResult fswFaultHandleStep(unsigned kind, int fd);
#else
inline void fswFaultMarkFd(int, const char*) {}
inline HResult fswFaultHandleStep(unsigned, int)
{
  return FSW_OK;
}
#endif

// No write permission for the owner.
bool fswModeIsReadOnly(mode_t mode);
// A handle's descriptor: FSW_E_BAD_ARGUMENT for null or FSW_NO_FILE,
// FSW_E_INVALID_HANDLE for a value that cannot be one.
HResult fswHandleToFd(const fsw_handle* handle, int* fd);
// Opens path with the open(2) flags given, a regular file only, never
// waiting for a pipe's other end.
HResult fswOpenRegular(const char* path, int openFlags, int* fdOut);
// FSW_E_ACCESS_DENIED for a read-only file or a folder at path.
HResult fswCheckReplaceable(const char* path);
// read(2) and write(2) until size bytes are done (or the end of the file);
// *count receives the bytes done.
HResult fswReadAll(int fd, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* count);
HResult fswWriteAll(int fd, const std::uint8_t* buffer, std::uint32_t size, std::uint32_t* count);

// --- fsw_temporaries_posix.cpp

// Makes the file of fsw_createTemporary with its writer's lock held; dir
// and nameAt: the folder it is made in, held open (AT_FDCWD: by the whole
// path), and where the name in it begins in *path.
HResult fswCreateTemporaryFd(const char* stem, const char* suffix, std::string* path, int* fdOut,
                             bool countStep, mode_t mode, int dir = AT_FDCWD, std::size_t nameAt = 0);
// Removes the temporary name in the folder open as dir when its writer is
// gone (see "Temporaries and their writers" there).
HResult fswRemoveIfWriterGone(int dir, const char* name, const char* path);

// --- fsw_move_posix.cpp

// Deletes the entry name in the folder open as dir (a file or a link, never
// a folder); keepReadOnly: a read-only regular file is refused.
HResult fswDeleteStepAt(int dir, const char* name, const char* path, bool keepReadOnly);

// --- fsw_modes_posix.cpp

// The folder of target ("." for a bare name, "/" for an entry of the root);
// false when memory runs out.
bool fswFolderOf(const char* target, std::string* folder);
// Gives the descriptor of a file saved as target the mode and group.
HResult fswApplyTargetMode(int fd, unsigned mode, std::int64_t group, const char* target, const char* who);
