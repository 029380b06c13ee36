#pragma once

#include "fsw_faultinject.h"

#include <string>

// The check every file-changing fsw function makes before it acts (internal
// to fsw). FSW_OK when no plan is installed or the plan lets the step pass.

#ifndef ZV_FAULT_INJECTION
#define ZV_FAULT_INJECTION 1
#endif

#if ZV_FAULT_INJECTION
extern std::atomic<fsw_faultPlan*> g_fswFaultPlan;
// Steps under way that read the installed plan: removing or replacing a plan
// waits until none is left, so a plan is never freed under a step.
extern std::atomic<int> g_fswFaultUsers;

// Counts the step when it matches the plan; answers the failure code when it
// is to fail. second is the other name of a rename (may be null).
HResult fswFaultStepSlow(fsw_faultPlan* plan, unsigned kind, const char* path, const char* second);
// True when path is counted by plan (kind mask aside).
bool fswFaultPathMatches(const fsw_faultPlan* plan, const char* path);

inline fsw_faultPlan* fswFaultPlanNow()
{
  return g_fswFaultPlan.load(std::memory_order_relaxed);
}

// The installed plan, held for the length of one step (the fast check above
// stays a single load; only a step that found a plan takes a hold).
class FswFaultPlanUse
{
public:
  FswFaultPlanUse()
  {
    g_fswFaultUsers.fetch_add(1, std::memory_order_seq_cst);
    m_plan = g_fswFaultPlan.load(std::memory_order_seq_cst);
  }
  ~FswFaultPlanUse() { g_fswFaultUsers.fetch_sub(1, std::memory_order_seq_cst); }
  FswFaultPlanUse(const FswFaultPlanUse&) = delete;
  FswFaultPlanUse& operator=(const FswFaultPlanUse&) = delete;
  fsw_faultPlan* plan() const { return m_plan; }

private:
  fsw_faultPlan* m_plan = nullptr;
};

inline HResult fswFaultStep(unsigned kind, const char* path, const char* second = nullptr)
{
  if (!fswFaultPlanNow())
    return 0;
  FswFaultPlanUse use;
  return use.plan() ? fswFaultStepSlow(use.plan(), kind, path, second) : 0;
}

// The calls in which the installed plan's file system may differ from the
// system's (fsw_faultPlan::fileSystem).
enum class FswFileSystemCall { ModeChange, ExclusiveRename, SecondName, UmaskInStatus };

// The error number with which the plan's file system refuses call on path
// (path may be null where no file is involved); 0: the call goes to the
// system.
int fswFileSystemRefusalSlow(fsw_faultPlan* plan, FswFileSystemCall call, const char* path);

inline int fswFileSystemRefusal(FswFileSystemCall call, const char* path)
{
  if (!fswFaultPlanNow())
    return 0;
  FswFaultPlanUse use;
  return use.plan() ? fswFileSystemRefusalSlow(use.plan(), call, path) : 0;
}

// Calls the installed plan's beforeModeChange for path, when it has one.
void fswFaultBeforeModeChangeSlow(fsw_faultPlan* plan, const char* path);

inline void fswFaultBeforeModeChange(const char* path)
{
  if (!fswFaultPlanNow())
    return;
  FswFaultPlanUse use;
  if (use.plan())
    fswFaultBeforeModeChangeSlow(use.plan(), path);
}

// The folder on which the installed plan's stand-in file system lies when
// path is on it (the plan's prefix; "/" for a plan that stands for every
// path), else "": a file system of its own beside the device that really
// holds the path.
std::string fswFileSystemStandInSlow(fsw_faultPlan* plan, const char* path);

inline std::string fswFileSystemStandIn(const char* path)
{
  if (!fswFaultPlanNow())
    return std::string();
  FswFaultPlanUse use;
  return use.plan() ? fswFileSystemStandInSlow(use.plan(), path) : std::string();
}
#else
inline fsw_faultPlan* fswFaultPlanNow()
{
  return nullptr;
}
inline HResult fswFaultStep(unsigned, const char*, const char* = nullptr)
{
  return 0;
}
inline HResult fswFaultStepSlow(fsw_faultPlan*, unsigned, const char*, const char*)
{
  return 0;
}
inline bool fswFaultPathMatches(const fsw_faultPlan*, const char*)
{
  return false;
}
enum class FswFileSystemCall { ModeChange, ExclusiveRename, SecondName, UmaskInStatus };
inline int fswFileSystemRefusal(FswFileSystemCall, const char*)
{
  return 0;
}
inline std::string fswFileSystemStandIn(const char*)
{
  return std::string();
}
inline void fswFaultBeforeModeChange(const char*) {}
#endif
