/*
 * Decides, for one file step at a time, whether an installed test plan counts it, logs it, reports
 * it to a callback or makes it fail. The plan sits in one process-wide atomic pointer, and a user
 * count lets a plan be swapped only once steps inside the old one have ended. Separate checks make
 * paths behave as if on another mount or on a file system without modes or second names, and these
 * take no step number. With injection compiled out, installing answers false and the installed
 * plan is always null.
 */
#include "fsw_faultinject.h"

#include "fsw_faultinject_p.h"

#include "fsw.h"

#include <cerrno>
#include <cstring>
#include <thread>

#if ZV_FAULT_INJECTION
std::atomic<fsw_faultPlan*> g_fswFaultPlan{nullptr};
std::atomic<int> g_fswFaultUsers{0};
#endif

namespace {
// A depth rather than a flag, so leaving an inner scope keeps the outer one in force.
thread_local int t_fswFaultExempt = 0;
}  // namespace

FswFaultExemptScope::FswFaultExemptScope()
{
  ++t_fswFaultExempt;
}

FswFaultExemptScope::~FswFaultExemptScope()
{
  --t_fswFaultExempt;
}

const char* fsw_stepKindName(unsigned kind)
{
  switch (kind) {
  case FSW_STEP_CREATE:
    return "create";
  case FSW_STEP_WRITE:
    return "write";
  case FSW_STEP_RENAME:
    return "rename";
  case FSW_STEP_COPY:
    return "copy";
  case FSW_STEP_DELETE:
    return "delete";
  case FSW_STEP_DIRECTORY:
    return "directory";
  case FSW_STEP_FLUSH:
    return "flush";
  case FSW_STEP_FLUSH_FILE_SYSTEM:
    return "flushfs";
  default:
    return "?";
  }
}

void fsw_faultPlan::reset()
{
  steps.store(0);
  failures.store(0);
  std::lock_guard<std::mutex> guard(logLock);
  log.clear();
}

std::string fsw_faultPlan::logText()
{
  std::lock_guard<std::mutex> guard(logLock);
  std::string text;
  for (const std::string& line : log) {
    text += line;
    text += '\n';
  }
  return text;
}

void fsw_setNoModesFileSystem(fsw_faultPlan* plan, int modeChangeError)
{
  if (!plan)
    return;
  // With no kinds set, fswFaultStepSlow returns before it numbers anything, while
  // fswFileSystemRefusalSlow never looks at kinds and still refuses.
  plan->kinds = 0;
  plan->failAt = 0;
  plan->fileSystem.modeChangeError = modeChangeError;
  plan->fileSystem.noExclusiveRename = true;
  plan->fileSystem.noSecondNames = true;
}

bool fsw_faultInjectionAvailable()
{
  return ZV_FAULT_INJECTION != 0;
}

#if ZV_FAULT_INJECTION

bool fsw_installFaultPlan(fsw_faultPlan* plan)
{
  // Sequentially consistent like the load below: with a weaker order this thread could read a
  // count of zero while a starting step still picks up the old plan.
  g_fswFaultPlan.store(plan, std::memory_order_seq_cst);
  // A step of another thread may still be inside the plan it read before the
  // store (in its callback, say): the caller may free that plan and its
  // context as soon as this returns, so wait for such steps to end. Steps
  // that begin after the store read the new plan.
  while (g_fswFaultUsers.load(std::memory_order_seq_cst) != 0)
    std::this_thread::yield();
  return true;
}

fsw_faultPlan* fsw_installedFaultPlan()
{
  return g_fswFaultPlan.load(std::memory_order_seq_cst);
}

bool fswFaultPathMatches(const fsw_faultPlan* plan, const char* path)
{
  if (plan->pathPrefix.empty())
    return true;
  // A plain text prefix, not whole components: "/tmp/a" also matches "/tmp/ab". A null path
  // matches only an empty prefix.
  return path && std::strncmp(path, plan->pathPrefix.c_str(), plan->pathPrefix.size()) == 0;
}

namespace {

// path is the folder or lies below it (whole components).
bool fswFaultAtOrBelow(const char* path, const std::string& folder)
{
  if (!path || std::strncmp(path, folder.c_str(), folder.size()) != 0)
    return false;
  // In bounds, since the comparison above proved path at least as long as folder. For folder
  // "/mnt/a", "/mnt/a/x" gives '/' and passes, "/mnt/ab" gives 'b' and does not.
  const char next = path[folder.size()];
  return next == '\0' || next == '/';
}

}  // namespace

HResult fswFaultStepSlow(fsw_faultPlan* plan, unsigned kind, const char* path, const char* second)
{
  // Stands before the exemption and kind tests, so a mount border holds for exempt threads and
  // uncounted kinds too.
  if (kind == FSW_STEP_RENAME && second && !plan->mountPoint.empty() &&
      fswFaultAtOrBelow(path, plan->mountPoint) != fswFaultAtOrBelow(second, plan->mountPoint))
    return FSW_E_NOT_SAME_DEVICE;
  if (t_fswFaultExempt > 0)
    return 0;
  // 0x80 becomes 0xC0, so a mask of 0x40 alone catches it; a mask of 0x80 alone does not catch a
  // plain flush.
  const unsigned counted = kind == FSW_STEP_FLUSH_FILE_SYSTEM ? (kind | FSW_STEP_FLUSH) : kind;
  if ((plan->kinds & counted) == 0)
    return 0;
  // A write or a file flush carries no path: its open decided whether it
  // counts. A folder flush is matched by its path like every other step.
  const bool byHandle = kind == FSW_STEP_WRITE || (kind == FSW_STEP_FLUSH && path == nullptr);
  if (!byHandle && !fswFaultPathMatches(plan, path) &&
      !(second && fswFaultPathMatches(plan, second)))
    return 0;
  // fetch_add answers the old value, hence the 1. Numbers are unique across threads, but the log
  // lock is taken later, so lines may land out of number order.
  const std::uint32_t step = plan->steps.fetch_add(1) + 1;
  if (plan->record) {
    std::string line = std::to_string(step) + ' ' + fsw_stepKindName(kind) + ' ' + (path ? path : "(handle)");
    if (second)
      line += std::string(" -> ") + second;
    std::lock_guard<std::mutex> guard(plan->logLock);
    plan->log.push_back(std::move(line));
  }
  if (plan->onStep)
    plan->onStep(plan->context, step, kind, path);
  // With failAt 3, step 3 fails; steps 4 and up fail only with failAfter.
  const bool fail = plan->failAt != 0 && (step == plan->failAt || (plan->failAfter && step > plan->failAt));
  if (!fail)
    return 0;
  plan->failures.fetch_add(1);
  return plan->code;
}

int fswFileSystemRefusalSlow(fsw_faultPlan* plan, FswFileSystemCall call, const char* path)
{
  const fsw_faultPlan::FileSystemLike& like = plan->fileSystem;
  // Answered before the prefix test, because this query concerns the process and not a path.
  if (call == FswFileSystemCall::UmaskInStatus)
    return like.noUmaskInStatus ? ENOENT : 0;
  if (!plan->pathPrefix.empty() && !fswFaultPathMatches(plan, path))
    return 0;
  switch (call) {
  case FswFileSystemCall::ModeChange:
    return like.modeChangeError;
  case FswFileSystemCall::ExclusiveRename:
    return like.noExclusiveRename ? EINVAL : 0;
  case FswFileSystemCall::SecondName:
    return like.noSecondNames ? EPERM : 0;
  default:
    return 0;
  }
}

void fswFaultBeforeModeChangeSlow(fsw_faultPlan* plan, const char* path)
{
  if (plan->beforeModeChange && fswFaultPathMatches(plan, path))
    plan->beforeModeChange(plan->context, path);
}

std::string fswFileSystemStandInSlow(fsw_faultPlan* plan, const char* path)
{
  const fsw_faultPlan::FileSystemLike& like = plan->fileSystem;
  if (like.modeChangeError == 0 && !like.noExclusiveRename && !like.noSecondNames)
    return std::string();
  if (plan->pathPrefix.empty())
    return "/";
  return fswFaultPathMatches(plan, path) ? plan->pathPrefix : std::string();
}

#else

bool fsw_installFaultPlan(fsw_faultPlan*)
{
  return false;
}

fsw_faultPlan* fsw_installedFaultPlan()
{
  return nullptr;
}

#endif
