/*
 * Brings child threads up and down in stages and passes system information between parent and
 * children. onChangeStatus starts the first stage, and each later child status change enters
 * onChangeChildStatus, which moves m_CurrentStage up while starting and down while releasing.
 * release, called from another task, only sets the stage and state, wakes that loop and polls
 * m_ReleaseState until the loop reports all children released. The child list has its own mutex,
 * and calls that start or release a child work on a copy of the list, with the mutex free.
 */
#include "SystemThread.h"

#include "ThreadRepository.h"
#include "hlib_debug.h"
#include "os_support.h"

#include <algorithm>

namespace TMS {

namespace {

constexpr std::uint32_t kTmsReleasePollMs = 10;
constexpr std::uint32_t kTmsReleaseReportMs = 2000;

// Gives an empty text for a null thread or name, so the result can be passed to "%s" as it is.
const char* tmsSysName(const AbstractThread* thread) {
  const char* name = thread != nullptr ? thread->getName() : nullptr;
  return name != nullptr ? name : "";
}

} // namespace

SystemThread::SystemThread(std::uint32_t queueCapacity) : AbstractThread(queueCapacity) {}

SystemThread::~SystemThread() {
  // Virtual calls made from a destructor stop at this class, so overrides of a further derived
  // class no longer take part in this release.
  if (getTaskId() != -1) (void)release();
}

HResult SystemThread::onTimer(std::int32_t /*timerId*/, std::uint32_t /*count*/) { return TMS_OK; }

HResult SystemThread::initialize(const char* name, std::int16_t priority, std::uint8_t startStage,
                                 std::uint32_t stackSize, std::uint32_t heapSize, std::uint32_t logSize,
                                 std::uint32_t tickPeriodMs, const MessageParameterMap& parameters) {
  // Without the list mutex getChildren returns nothing and the stage checks return false, so
  // staging would never leave its first stage.
  if (!m_ChildListMutex.isValid()) return 4;
  return AbstractThread::initialize(name, priority, startStage, stackSize, heapSize, logSize, tickPeriodMs,
                                    parameters);
}

HResult SystemThread::onInitialize(const MessageParameterMap& parameters) {
  (void)AbstractThread::onInitialize(parameters);
  // Staging begins at this thread's own start stage, not at 0. Children of lower stages are
  // reached last, after the 8-bit stage has wrapped.
  m_CurrentStage.store(getStartStage());
  return TMS_OK;
}

HResult SystemThread::onChangeStatus(std::int32_t status, const MessageParameterMap& parameters) {
  (void)AbstractThread::onChangeStatus(status, parameters);
  // Starts the current stage only; the following stages come from onChangeChildStatus as the
  // children report in.
  if (status == STATUS_RUN) (void)startChildThreads(m_CurrentStage.load());
  return TMS_OK;
}

HResult SystemThread::onChangeChildStatus() {
  (void)AbstractThread::onChangeChildStatus();
  // RELEASE_ALL_STARTED and RELEASE_ALL_RELEASED have no branch here, so a child added after the
  // start-up is not started by this method.
  const std::uint32_t state = m_ReleaseState.load();
  if (state == RELEASE_STARTING) {
    std::uint8_t stage = m_CurrentStage.load();
    if (!isStageRunning(stage)) return TMS_OK;  // the next child status change comes back here
    if (areAllChildrenRunning()) {
      m_ReleaseState.store(RELEASE_ALL_STARTED);
      return TMS_OK;
    }
    // Stages without children are passed over. Some child does not run, so
    // some stage is not running: at most one turn of the 8-bit stages.
    for (int guard = 0; guard < 256; ++guard) {
      // With children at stages 0 and 5, stages 1 to 4 count as running because nobody is in them,
      // and the loop stops at 5. With a first stage of 3 and another child at 1, it runs from 4
      // through 255 and 0 to 1.
      stage = static_cast<std::uint8_t>(stage + 1);
      if (!isStageRunning(stage)) break;
    }
    m_CurrentStage.store(stage);
    (void)startChildThreads(stage);
  } else if (state == RELEASE_RELEASING) {
    const std::uint8_t releasedStage = m_CurrentStage.load();
    std::uint8_t stage = releasedStage;
    bool anyOpen = false;
    // Must be read before releaseChildThreads, which changes the very statuses tested here.
    for (AbstractThread* child : getChildren()) {
      if (child->getStartStage() == stage && child->getStatus() < STATUS_CLOSING) anyOpen = true;
    }
    (void)releaseChildThreads(stage);
    if (areAllChildrenClosed()) {
      m_ReleaseState.store(RELEASE_ALL_RELEASED);
      return TMS_OK;
    }
    // Goes down to the highest stage that still has an open child. With children at 5 and 0 and
    // the first closed, stages 5 to 1 count as released and 0 does not; stage 0 is then released
    // in the next pass.
    for (int guard = 0; guard < 256 && isStageReleased(stage); ++guard) {
      stage = static_cast<std::uint8_t>(stage - 1);
    }
    m_CurrentStage.store(stage);
    // The children released in this pass raised the bit while closing, which
    // brings the next pass, and so do children still closing. Moving on from
    // a stage that had nobody to release raised nothing: go on at once.
    if (!anyOpen && stage != releasedStage) (void)notifyChildStatus(true);
  }
  return TMS_OK;
}

HResult SystemThread::onUserEvent(std::uint32_t /*bit*/) { return TMS_OK; }

HResult SystemThread::onEventsDone() { return TMS_OK; }

HResult SystemThread::onReceiveSystemMessage(const AbstractMessage& message) {
  return AbstractThread::onReceiveSystemMessage(message);
}

std::vector<AbstractThread*> SystemThread::getChildren() {
  if (!m_ChildListMutex.isValid()) return {};
  TMSMutexLocker lock(&m_ChildListMutex);
  // Returns a copy, so callers can start or release children without holding the mutex, and a
  // removeChildThread in the meantime neither blocks on them nor breaks their iteration. The
  // pointers do not carry ownership.
  return m_Children;
}

HResult SystemThread::addChildThread(AbstractThread* child) {
  if (child == nullptr || child->isNull() || findThread(child->getName())->isNull()) return TMS_E_FAIL;
  if (!m_ChildListMutex.isValid()) return TMS_E_MUTEX;
  TMSMutexLocker lock(&m_ChildListMutex);
  if (std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end()) return TMS_E_TIMEOUT;
  // The child gets this thread's current block as both its current and its pending one, so it
  // begins with no difference between the two. The results of these calls do not undo the adding.
  m_Children.push_back(child);
  (void)child->setParent(this);
  (void)child->copySystemInfo(getCurrentSystemInfo());
  (void)child->copyPendingSystemInfo(getCurrentSystemInfo());
  (void)child->raiseSystemInfoFlag();
  return TMS_OK;
}

HResult SystemThread::removeChildThread(AbstractThread* child) {
  // The parent link is cut first, even if the child turns out not to be listed or the mutex is
  // invalid.
  if (child != nullptr) (void)child->clearParent();
  if (!m_ChildListMutex.isValid()) return TMS_E_MUTEX;
  TMSMutexLocker lock(&m_ChildListMutex);
  auto it = std::find(m_Children.begin(), m_Children.end(), child);
  if (it == m_Children.end()) return TMS_E_TIMEOUT;
  m_Children.erase(it);
  return TMS_OK;
}

bool SystemThread::areAllChildrenRunning() {
  if (!m_ChildListMutex.isValid()) return false;
  TMSMutexLocker lock(&m_ChildListMutex);
  // An empty list gives true, so a thread without children goes straight to RELEASE_ALL_STARTED.
  for (AbstractThread* child : m_Children) {
    if (child->getStatus() != STATUS_RUN) return false;
  }
  return true;
}

bool SystemThread::areAllChildrenClosed() {
  if (!m_ChildListMutex.isValid()) return false;
  TMSMutexLocker lock(&m_ChildListMutex);
  for (AbstractThread* child : m_Children) {
    const std::int32_t status = child->getStatus();
    if (status != STATUS_CLOSED && status != STATUS_DESTROY) return false;
  }
  return true;
}

bool SystemThread::isStageRunning(std::uint8_t stage) {
  if (!m_ChildListMutex.isValid()) return false;
  TMSMutexLocker lock(&m_ChildListMutex);
  for (AbstractThread* child : m_Children) {
    // A paused child counts as not running and so holds back the next stage.
    if (child->getStartStage() == stage && child->getStatus() != STATUS_RUN) return false;
  }
  return true;
}

bool SystemThread::isStageReleased(std::uint8_t stage) {
  if (!m_ChildListMutex.isValid()) return false;
  TMSMutexLocker lock(&m_ChildListMutex);
  for (AbstractThread* child : m_Children) {
    // Looks at this stage and all above it, unlike isStageRunning, so a stage cannot count as
    // released while a higher one still has an open child.
    if (child->getStartStage() >= stage && child->getStatus() < STATUS_CLOSED) return false;
  }
  return true;
}

HResult SystemThread::startChildThreads(std::uint8_t stage) {
  (void)log("[i] SystemThread[%s]::startChildThreads - (stage = %d)\n", tmsSysName(this), static_cast<int>(stage));
  HResult result = TMS_OK;
  for (AbstractThread* child : getChildren()) {
    if (child->getStartStage() != stage) continue;
    const std::int32_t status = child->getStatus();
    // Running, paused and closing children are passed over, so calling this again for the same
    // stage does not start a child twice.
    if (status != STATUS_UNINITIALIZED && status != STATUS_OPENING && status != STATUS_STOP) continue;
    (void)log("[i] SystemThread[%s]::startChildThreads - %s\n", tmsSysName(this), tmsSysName(child));
    if (hlib_failed(child->start(AbstractMessage::getEmptyParameterMap()))) {
      (void)log("[E] SystemThread[%s]::startChildThreads - Cannot start thread[%s]!\n", tmsSysName(this),
                tmsSysName(child));
      result = TMS_E_FAIL;
    }
  }
  return result;
}

HResult SystemThread::releaseChildThreads(std::uint8_t stage) {
  (void)log("[i] SystemThread[%s]::releaseChildThreads - (stage = %d)\n", tmsSysName(this),
            static_cast<int>(stage));
  HResult result = TMS_OK;
  const std::vector<AbstractThread*> children = getChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    AbstractThread* child = *it;
    // Children already closing are skipped, as each pass in onChangeChildStatus calls this again
    // for the same stage.
    if (child->getStartStage() != stage || child->getStatus() >= STATUS_CLOSING) continue;
    (void)log("[i] SystemThread[%s]::releaseChildThreads - %s\n", tmsSysName(this), tmsSysName(child));
    if (hlib_failed(child->release())) {
      (void)log("[E] SystemThread[%s]::releaseChildThreads - Cannot release thread[%s]!\n", tmsSysName(this),
                tmsSysName(child));
      result = TMS_E_FAIL;
    }
  }
  return result;
}

HResult SystemThread::release() {
  if (m_ReleaseState.load() == RELEASE_ALL_RELEASED) {
    // The children's loops are over; only the clean-up of a child whose own
    // release gave up earlier, and the thread itself, may be left.
    releaseEndedChildren();
    return getTaskId() != -1 ? AbstractThread::release() : TMS_OK;
  }
  if (getTaskId() == -1 || getStatus() >= STATUS_CLOSING) {
    // No loop that could drive the children's release: take them down here.
    for (int stage = 255; stage >= 0; --stage) (void)releaseChildThreads(static_cast<std::uint8_t>(stage));
    m_ReleaseState.store(RELEASE_ALL_RELEASED);
    return AbstractThread::release();
  }
  {
    if (!m_ChildListMutex.isValid()) return TMS_E_MUTEX;
    TMSMutexLocker lock(&m_ChildListMutex);
    std::uint8_t stage = m_CurrentStage.load();
    // Release has to begin at the highest stage in the list, even if start-up never got there.
    // Starting at 1 with an open child at 4, isStageReleased(1) would stay false and stage 4 would
    // never be served.
    for (AbstractThread* child : m_Children) stage = std::max(stage, child->getStartStage());
    m_CurrentStage.store(stage);
  }
  // The state is set before the wake-up, or the loop could use up the notification in its starting
  // branch.
  m_ReleaseState.store(RELEASE_RELEASING);
  (void)notifyChildStatus(true);

  // Bounded: the measurement starts again whenever a child has gone, so a
  // long chain of children is not cut short while it makes progress.
  std::uint32_t start = 0;
  (void)os_getTickCount(&start);
  std::uint32_t lastReport = start;
  // Counts listed children, so the wait limit starts anew when one leaves the list, not when its
  // status merely changes. The report timer is not reset.
  std::size_t childrenLeft = getChildren().size();
  while (m_ReleaseState.load() != RELEASE_ALL_RELEASED) {
    (void)os_sleep(kTmsReleasePollMs);
    std::uint32_t now = 0;
    (void)os_getTickCount(&now);
    const std::size_t left = getChildren().size();
    if (left < childrenLeft) {
      childrenLeft = left;
      start = now;
    }
    // Unsigned subtraction survives a wrap of the tick counter: now = 5 and lastReport =
    // 0xFFFFFFFB give 10.
    if (now - lastReport >= kTmsReleaseReportMs) {
      (void)log("[E] SystemThread[%s]::release() - no response for status change!\n", tmsSysName(this));
      lastReport = now;
    }
    // The state is read again because the loop may have finished since the while condition. After
    // giving up it stays RELEASE_RELEASING, so the loop keeps working on later notifications and
    // another release call can pick up from there.
    if (now - start >= getStatusWaitLimit() && m_ReleaseState.load() != RELEASE_ALL_RELEASED) {
      (void)log("[E] SystemThread[%s]::release() - children not released, gave up!\n", tmsSysName(this));
      return TMS_E_TIMEOUT;
    }
  }
  releaseEndedChildren();
  return AbstractThread::release();
}

// Takes every child still listed, without the stage and status filter of releaseChildThreads.
void SystemThread::releaseEndedChildren() {
  const std::vector<AbstractThread*> children = getChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (hlib_failed((*it)->release())) {
      (void)log("[E] SystemThread[%s]::releaseChildThreads - Cannot release thread[%s]!\n", tmsSysName(this),
                tmsSysName(*it));
    }
  }
}

HResult SystemThread::onSystemInfoFlag() {
  // A thread with a parent only hands its pending block upwards and flags the parent; its own
  // current block is untouched here. The root publishes first and flags its children last, so that
  // they find the new values in its current block.
  AbstractThread* parent = getParent();
  if (parent != nullptr) {
    (void)parent->copyPendingSystemInfo(getPendingSystemInfo());
    (void)parent->raiseSystemInfoFlag();
    return TMS_OK;
  }
  (void)copySystemInfo(getPendingSystemInfo());
  (void)getCurrentSystemInfo().dump(true);
  (void)onChangeSystemInfo();
  if (m_ChildListMutex.isValid()) {
    TMSMutexLocker lock(&m_ChildListMutex);
    for (AbstractThread* child : m_Children) (void)child->raiseSystemInfoFlag();
  }
  return TMS_OK;
}

HResult SystemThread::defineSystemInfo(const SystemInfoDefinition* definitions, std::uint32_t count) {
  HResult current = TMS_OK;
  HResult pending = TMS_OK;
  // Both blocks get the same definitions, since merge rejects an item whose definition differs.
  // The second define runs even if the first failed, and the first error is the one returned; only
  // when both succeed are the items passed on through onSystemInfoFlag, on the caller's task.
  current = currentSystemInfo().define(definitions, count);
  pending = pendingSystemInfo().define(definitions, count);
  if (hlib_failed(current)) return current;
  if (hlib_failed(pending)) return pending;
  return onSystemInfoFlag();
}

} // namespace TMS
