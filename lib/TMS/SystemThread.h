#pragma once

#include "AbstractThread.h"

#include <atomic>
#include <cstdint>
#include <vector>

// A worker thread that owns child threads and brings them up stage by stage
// (all children of the lowest stage, then the next once they all run) and
// down in reverse (highest stage first, within a stage in reverse order of
// adding). It is also the root of the system-information tree: changes
// committed anywhere are published by it to all children.
//
// The staging runs on the system thread's own task, driven by child status
// changes; release is called from another thread (the program's main thread)
// and waits, bounded, until every child is released.
namespace TMS {

class SystemThread : public AbstractThread {
public:
  enum ReleaseState : std::uint32_t {
    RELEASE_STARTING = 0,
    RELEASE_ALL_STARTED = 1,
    RELEASE_RELEASING = 2,
    RELEASE_ALL_RELEASED = 3,
  };

  explicit SystemThread(std::uint32_t queueCapacity);
  ~SystemThread() override;

  HResult onTimer(std::int32_t timerId, std::uint32_t count) override;
  // 4 when the child-list mutex is invalid; otherwise the base's.
  HResult initialize(const char* name, std::int16_t priority, std::uint8_t startStage, std::uint32_t stackSize,
                     std::uint32_t heapSize, std::uint32_t logSize, std::uint32_t tickPeriodMs,
                     const MessageParameterMap& parameters) override;
  // Releases every child (highest stage first), then the thread itself.
  // 0x80000003 when the children are not all released within the wait limit
  // (logged; the system thread then stays up and release may be tried again).
  HResult release() override;
  HResult onReceiveSystemMessage(const AbstractMessage& message) override;
  HResult onSystemInfoFlag() override;
  HResult removeChildThread(AbstractThread* child) override;

  // 0x80000000 for the null thread or an unregistered child; 0x80000004 for
  // an invalid list mutex; 0x80000003 when listed already.
  HResult addChildThread(AbstractThread* child);
  // 0, or 0x80000000 when any child failed (the others are still served).
  HResult startChildThreads(std::uint8_t stage);
  HResult releaseChildThreads(std::uint8_t stage);
  HResult defineSystemInfo(const SystemInfoDefinition* definitions, std::uint32_t count);

  bool areAllChildrenRunning();
  bool areAllChildrenClosed();
  bool isStageRunning(std::uint8_t stage);
  bool isStageReleased(std::uint8_t stage);

  std::uint32_t getReleaseState() const { return m_ReleaseState.load(); }
  std::uint8_t getCurrentStage() const { return m_CurrentStage.load(); }
  std::vector<AbstractThread*> getChildren();

protected:
  HResult onInitialize(const MessageParameterMap& parameters) override;
  HResult onChangeStatus(std::int32_t status, const MessageParameterMap& parameters) override;
  HResult onChangeChildStatus() override;
  HResult onUserEvent(std::uint32_t bit) override;
  HResult onEventsDone() override;

private:
  // Cleans up children still listed after their loops ended (their own
  // release gave up earlier), in reverse order of adding.
  void releaseEndedChildren();

  std::atomic<std::uint32_t> m_ReleaseState{RELEASE_STARTING};
  std::atomic<std::uint8_t> m_CurrentStage{0};
  std::vector<AbstractThread*> m_Children;
  TMSMutex m_ChildListMutex;
};

} // namespace TMS
