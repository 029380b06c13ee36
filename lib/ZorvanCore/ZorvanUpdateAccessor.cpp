/*
 * Builds "Request" messages for one update target and either sends them to the SlotControl thread
 * or keeps them in the accessor's own queue. A request goes straight out only when the calling
 * thread is in update run mode and SlotControl is open; a failed send falls back to the queue. One
 * mutex per accessor guards its queue and busy flag. A separate table of slots maps target numbers
 * to accessors, with a default behind them.
 */
#include "ZorvanUpdateAccessor.h"

#include "AbstractThread.h"
#include "ThreadRepository.h"

#include "hlib_debug.h"

namespace ZORVAN {

namespace {

// The slots do not own their accessors: take an accessor out with null before it is destroyed.
ZorvanUpdateAccessor* g_UpdateAccessors[5] = {};

constexpr const char* kSlotControlThread = "SlotControl";

bool updateThreadOpen(const TMS::AbstractThread* thread)
{
  return thread != nullptr && !thread->isNull() && thread->getStatus() != 0 && thread->getStatus() != 1;
}

}  // namespace

ZorvanUpdateAccessor::ZorvanUpdateAccessor(std::int32_t target) : m_Target(target) {}

const char* ZorvanUpdateAccessor::targetText() const
{
  switch (m_Target) {
    case 0: return "MAIN";
    case 1: return "PNFDC";
    case 2: return "PIC";
    case 3: return "CARD";
    default: return "";
  }
}

bool ZorvanUpdateAccessor::isBusy()
{
  if (!m_Lock.isValid()) {
    (void)hlib_logPrintf("ZorvanUpdateAccessor: no lock\n");
    return m_Busy;
  }
  const TMS::TMSMutexLocker guard(&m_Lock);
  return m_Busy;
}

void ZorvanUpdateAccessor::setBusy(bool busy)
{
  const TMS::TMSMutexLocker guard(&m_Lock);
  m_Busy = busy;
}

bool ZorvanUpdateAccessor::isUpdateRunMode()
{
  const TMS::AbstractThread* self = TMS::getCurrentThread();
  if (!updateThreadOpen(self)) return false;
  HVariant mode;
  if (hlib_failed(self->getCurrentSystemInfo().get(&mode, "RunMode", 0))) return false;
  return mode.toInt() == 3;
}

void ZorvanUpdateAccessor::enqueue(const TMS::AbstractMessage& message)
{
  const TMS::TMSMutexLocker guard(&m_Lock);
  m_Queue.push_back(QueuedRequest{kSlotControlThread, message});
}

std::list<QueuedRequest> ZorvanUpdateAccessor::queuedRequests()
{
  const TMS::TMSMutexLocker guard(&m_Lock);
  return m_Queue;
}

HResult ZorvanUpdateAccessor::request(const char* type, bool queueOnly)
{
  TMS::AbstractMessage message;
  if (hlib_failed(message.setCommand(2, UPDATE_COMMAND_ID))) return 0x80000000u;
  (void)message.setString("CommandName", "Request");
  (void)message.setString("Target", targetText());
  (void)message.setString("Type", type);
  // Queuing comes before the run-mode and thread checks, so it does not depend on the calling
  // thread or the mode.
  if (queueOnly) {
    enqueue(message);
    return 1;
  }
  if (!isUpdateRunMode()) return 0x80000000u;
  TMS::AbstractThread* slotControl = TMS::findThread(kSlotControlThread);
  if (!updateThreadOpen(slotControl)) {
    (void)hlib_logPrintf("ZorvanUpdateAccessor: thread SlotControl is not open\n");
    return 0x80000000u;
  }
  // A failed send is no error to the caller: the message is queued and 1 returned, so only 0 means
  // delivered.
  if (!hlib_failed(slotControl->sendMessageWithWaiting(message))) return 0;
  enqueue(message);
  return 1;
}

ZorvanUpdateAccessor* getUpdateAccessor(std::int32_t target)
{
  // The range test comes first because target is used as an index; -1, 4 or an empty slot all lead
  // to the default.
  if (target >= 0 && target <= 3 && g_UpdateAccessors[target] != nullptr) return g_UpdateAccessors[target];
  if (g_UpdateAccessors[UPDATE_SLOT_DEFAULT] == nullptr) {
    (void)hlib_logPrintf("getUpdateAccessor: no accessor for target %d and no default\n", target);
  }
  return g_UpdateAccessors[UPDATE_SLOT_DEFAULT];
}

bool setUpdateAccessor(std::int32_t slot, ZorvanUpdateAccessor* accessor)
{
  if (slot < 0 || slot > UPDATE_SLOT_DEFAULT) return false;
  g_UpdateAccessors[slot] = accessor;
  return true;
}

}  // namespace ZORVAN
