#pragma once

#include "hlib_result.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Fault injection for the file functions of fsw.h (tests and the crash
// driver only).
//
// Every file-changing call of fsw is one "step" of a kind below. While a plan
// is installed, each step whose kind is in the plan's mask (and whose path
// lies under the plan's prefix, when one is set) is numbered 1, 2, 3, ... and
// the plan decides whether it fails: with failAt = N the N-th step answers the
// plan's code without touching the disk, with failAfter set every later step
// too. failAt = 0 only counts, which tells a test driver how many steps an
// operation takes.
//
// Steps and what they cover:
// - FSW_STEP_CREATE    fsw_open with write access (create, truncate or open),
//                      fsw_createTemporary, fsw_link (of its new name)
// - FSW_STEP_WRITE     fsw_write on a handle whose open was counted
// - FSW_STEP_RENAME    fsw_move, fsw_moveNoReplace, fsw_moveOver (the prefix
//                      is matched on either name)
// - FSW_STEP_COPY      fsw_copyFile (one step for the whole copy)
// - FSW_STEP_DELETE    fsw_deleteFile, fsw_deleteName
// - FSW_STEP_DIRECTORY fsw_makeDir, fsw_removeEmptyDir (fsw_makeDirTree,
//                      fsw_removeDir and fsw_copyDir are made of these steps
//                      and of deletes and copies, each counted on its own)
// - FSW_STEP_FLUSH     fsw_flush, fsw_flushFile, fsw_flushDir
// - FSW_STEP_FLUSH_FILE_SYSTEM fsw_flushFileSystem (logged as "flushfs"; a
//                      plan that counts FSW_STEP_FLUSH counts it as well:
//                      it flushes every file and folder of its file system)
// Reads, enumerations, attribute queries and closes are never steps.
//
// Cost when no plan is installed: one relaxed atomic load of the plan
// pointer per step. With the CMake option ZV_FAULT_INJECTION off the check is
// compiled out and fsw_installFaultPlan answers false.
//
// Threads: a plan may be installed and removed from any thread, but only
// while no file operation runs that should not see the change; the plan must
// outlive its installation. Removing or replacing a plan returns only when no
// step of another thread is still inside the old one (its callback included),
// so the caller may free it then; never call it from inside a step's
// callback. Steps of every thread are counted in one order.

constexpr unsigned FSW_STEP_CREATE = 0x01;
constexpr unsigned FSW_STEP_WRITE = 0x02;
constexpr unsigned FSW_STEP_RENAME = 0x04;
constexpr unsigned FSW_STEP_COPY = 0x08;
constexpr unsigned FSW_STEP_DELETE = 0x10;
constexpr unsigned FSW_STEP_DIRECTORY = 0x20;
constexpr unsigned FSW_STEP_FLUSH = 0x40;
constexpr unsigned FSW_STEP_FLUSH_FILE_SYSTEM = 0x80;
constexpr unsigned FSW_STEP_ALL = 0xFF;

// Name of one step kind ("create", "write", ...), "?" for anything else.
const char* fsw_stepKindName(unsigned kind);

struct fsw_faultPlan
{
  // What counts.
  unsigned kinds = FSW_STEP_ALL;
  std::string pathPrefix;  // empty: every path; else only paths beginning with it
  // What fails: 0 = nothing (counting mode), else the failAt-th counted step.
  std::uint32_t failAt = 0;
  bool failAfter = false;   // every counted step after failAt fails as well
  HResult code = 0x80000014u;  // FSW_E_DISK_FULL
  // Called for every counted step before the decision (may end the process:
  // the crash driver kills itself here). step is the step's number.
  void (*onStep)(void* context, std::uint32_t step, unsigned kind, const char* path) = nullptr;
  void* context = nullptr;
  // Called for a path under the prefix by fsw_giveMode between its look at
  // the entry and its change of the entry's mode (no numbered step): a test
  // swaps another entry in at path there, as another program could.
  void (*beforeModeChange)(void* context, const char* path) = nullptr;
  // When set, every counted step is written to log as "<n> <kind> <path>".
  bool record = false;
  // A stand-in for another file system mounted on this folder (absolute, no
  // "/" at its end): while set, a rename (fsw_move, fsw_moveNoReplace) with
  // one name at or below it and the other outside answers
  // FSW_E_NOT_SAME_DEVICE without touching the disk, as the kernel answers
  // EXDEV across a mount's border (fsw_move then copies a file as it does
  // across real file systems). Such a rename is no numbered step; every
  // other step is counted and failed as above.
  std::string mountPoint;
  // How the file system under pathPrefix (every path when it is empty)
  // answers where it differs from a local POSIX disk: a stand-in for FAT,
  // exFAT, shares and object stores mounted through FUSE. Not numbered
  // steps: every call that meets such a difference answers as that file
  // system would, whatever the kinds, failAt and exempt scopes say.
  struct FileSystemLike
  {
    // The error number with which every change of a mode or an owner
    // (chmod, fchmod, fchown) is refused: 0 (the default) changes them;
    // EPERM as a FUSE share that refuses chmod, EOPNOTSUPP as an object
    // store or share mount, ENOSYS as a FAT image through FUSE.
    int modeChangeError = 0;
    // renameat2 with RENAME_NOREPLACE or RENAME_EXCHANGE answers EINVAL
    // (FUSE FAT and exFAT).
    bool noExclusiveRename = false;
    // link answers EPERM: the file system keeps no second names.
    bool noSecondNames = false;
    // fsw_currentUmask finds no "Umask:" line in /proc/self/status (a
    // kernel before 4.7): it answers the umask read at the start.
    bool noUmaskInStatus = false;
  } fileSystem;

  // Results, read after the operation.
  std::atomic<std::uint32_t> steps{0};
  std::atomic<std::uint32_t> failures{0};
  std::mutex logLock;
  std::vector<std::string> log;

  // Clears the results (counts and log) for the next run with the same plan.
  void reset();
  // The log joined with new lines (under the lock).
  std::string logText();
};

// A plan that counts and fails nothing and whose file system keeps no
// modes (every mode or owner change refused with modeChangeError) and no
// second names, nor renames without replacing: a FAT or exFAT stick
// through FUSE, a share or an object store. pathPrefix as for any plan.
void fsw_setNoModesFileSystem(fsw_faultPlan* plan, int modeChangeError);

// Installs plan (nullptr removes the installed one). Answers false when fault
// injection is compiled out; then nothing is installed.
bool fsw_installFaultPlan(fsw_faultPlan* plan);
// The installed plan or nullptr.
fsw_faultPlan* fsw_installedFaultPlan();
// True when the build carries the fault-injection check.
bool fsw_faultInjectionAvailable();

// Repeatable unique ids for tests that compare whole folders byte for byte:
// with a seed other than 0, os_generateUniqueId answers a fixed sequence of
// version-4 ids that starts again at each call with the same seed; 0 returns
// to random ids. Answers false (and changes nothing) when fault injection is
// compiled out.
bool fsw_setUniqueIdSeed(std::uint64_t seed);

// Steps of the calling thread inside this scope are neither counted nor
// failed by an installed plan (a plan's stand-in mount point still answers
// across its border): for the taking back of a change that keeps no record,
// which has no later chance to be made whole, so that a plan which fails
// "every later step" models the change's own steps failing, not its way
// back. Scopes nest. Cost without a plan: none (the plan is looked at
// first).
class FswFaultExemptScope
{
public:
  FswFaultExemptScope();
  ~FswFaultExemptScope();
  FswFaultExemptScope(const FswFaultExemptScope&) = delete;
  FswFaultExemptScope& operator=(const FswFaultExemptScope&) = delete;
};

// Sets plan up so that every step of kinds on a path under prefix fails
// with code, from the first on (a full disk under a folder, say).
inline void fsw_failEveryStepUnder(fsw_faultPlan* plan, const std::string& prefix, unsigned kinds, HResult code)
{
  plan->pathPrefix = prefix;
  plan->kinds = kinds;
  plan->failAt = 1;
  plan->failAfter = true;
  plan->code = code;
}

// Installs a plan for the lifetime of the scope, then removes it.
class FswFaultScope
{
public:
  explicit FswFaultScope(fsw_faultPlan* plan) : m_installed(fsw_installFaultPlan(plan)) {}
  ~FswFaultScope() { (void)fsw_installFaultPlan(nullptr); }
  FswFaultScope(const FswFaultScope&) = delete;
  FswFaultScope& operator=(const FswFaultScope&) = delete;
  bool installed() const { return m_installed; }

private:
  bool m_installed;
};
