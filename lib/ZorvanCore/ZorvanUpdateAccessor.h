#pragma once

// The requester of firmware updates for one update target ("MAIN", "PNFDC",
// "PIC", "CARD"): start and abort requests to the slot-control thread,
// delivered at once in update run mode or queued for the accessor's owner.
// Five accessor slots (the four targets and a default) are filled by their
// owner; none are filled in this program.

#include "TMSMutex.h"
#include "ThreadMessage.h"

#include "hlib_result.h"

#include <cstdint>
#include <list>
#include <string>

namespace ZORVAN {

struct QueuedRequest {
  std::string threadName;
  TMS::AbstractMessage message;
};

constexpr std::int32_t UPDATE_COMMAND_ID = 0x20000000;
constexpr std::int32_t UPDATE_SLOT_DEFAULT = 4;

class ZorvanUpdateAccessor {
public:
  // target 0 "MAIN", 1 "PNFDC", 2 "PIC", 3 "CARD"; any other an empty text.
  explicit ZorvanUpdateAccessor(std::int32_t target);
  ZorvanUpdateAccessor(const ZorvanUpdateAccessor&) = delete;
  ZorvanUpdateAccessor& operator=(const ZorvanUpdateAccessor&) = delete;

  // 1 queued, 0 delivered, 0x80000000 refused (not in update run mode, or
  // the slot-control thread is not open).
  [[nodiscard]] HResult requestStart(bool queueOnly) { return request("Start", queueOnly); }
  [[nodiscard]] HResult requestAbort(bool queueOnly) { return request("Abort", queueOnly); }
  [[nodiscard]] bool isBusy();
  void setBusy(bool busy);
  // True when the calling thread is open and its "RunMode" reads 3.
  [[nodiscard]] static bool isUpdateRunMode();

  [[nodiscard]] std::int32_t target() const { return m_Target; }
  [[nodiscard]] const char* targetText() const;
  // The queued requests, oldest first (a copy taken under the lock).
  [[nodiscard]] std::list<QueuedRequest> queuedRequests();

private:
  [[nodiscard]] HResult request(const char* type, bool queueOnly);
  void enqueue(const TMS::AbstractMessage& message);
  std::int32_t m_Target;
  bool m_Busy = false;
  TMS::TMSMutex m_Lock{"ZorvanUpdateAccessor"};
  std::list<QueuedRequest> m_Queue;
};

// The accessor of a target 0-3 whose slot is filled, else the default
// slot's; null (with a debug report) when that is empty too.
[[nodiscard]] ZorvanUpdateAccessor* getUpdateAccessor(std::int32_t target);
// Fills (or empties, with null) slot 0-4; false for another slot.
bool setUpdateAccessor(std::int32_t slot, ZorvanUpdateAccessor* accessor);

}  // namespace ZORVAN
