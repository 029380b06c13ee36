#pragma once

#include "hlib_result.h"

#include <sys/stat.h>
#include <sys/types.h>

// File systems that keep no modes (internal to fsw; fsw_nomodes_posix.cpp).
//
// FAT and exFAT (through the kernel or FUSE), shares and object stores
// refuse a change of mode or owner: EPERM (FUSE refusing chmod, the kernel's
// vfat for a mode it cannot keep), EOPNOTSUPP or ENOTSUP (share and object
// store mounts), ENOSYS (FUSE file systems without the call). There a file
// keeps what the file system gives it, and the save goes on: nothing is
// ever made wider than asked by it, for nothing is changed at all.

// error is one with which such a file system refuses a change.
bool fswIsNoModesError(int error);
// A mode change refused on a file of the caller's own (st_uid) with one of
// the errors above: the file system keeps no modes. EPERM on a file of
// another account is a refusal like any other.
bool fswKeepsNoModes(int error, const struct stat& st);
// fchmod / fchown / chmod, or the refusal of the installed fault plan's file
// system for path; 0 or the error number.
int fswChangeModeFd(int fd, mode_t mode, const char* path);
int fswChangeGroupFd(int fd, gid_t group, const char* path);
int fswChangeModePath(const char* path, mode_t mode);
// Changes the mode of the entry open as fd (opened without following a link,
// with O_PATH or for reading) and never of anything else: fchmod, else (a
// descriptor of O_PATH) through the descriptor's own name under
// /proc/self/fd, else where /proc is not mounted through a descriptor for
// reading opened anew at path that must hold the same entry (st: what fd
// holds). The refusal of the installed fault plan's file system for path
// first. 0 or the error number (EACCES when the entry could not be reached
// again, never by path).
int fswChangeModeOfEntry(int fd, const struct stat& st, mode_t mode, const char* path);
// Logs, once per file system for the session, that the file system of path
// (on device) keeps no modes, naming path's folder (who: the fsw function,
// error: the refusal).
void fswSayKeepsNoModes(const char* who, const char* path, int error, dev_t device);
// What a mode change on the entry st (at path) answers: FSW_OK when it was
// made (refused 0) or its file system keeps no modes (said once for that
// file system; who: the fsw function), else the refusal's code.
HResult fswModeChangeAnswer(int refused, const struct stat& st, const char* who, const char* path);
