#pragma once

#include "hlib_result.h"

#include <mutex>

namespace VCOM {

class VComAbstractSocket;

// Routes the completions of the socket service to the socket objects by
// service socket id. One per process, built on first use. Every operation
// holds the mapper lock ("SEM_SMAP"); dispatch runs in the service's worker
// and calls the socket's completion entry points with that lock held, so
// after remove() returns no completion for that socket is running.
class VComSocketMapper {
public:
  static constexpr int kEntries = 64;

  static VComSocketMapper& getInstance();

  // The lowest free index 0..63, or 0x80000000 when full.
  [[nodiscard]] HResult add(VComAbstractSocket* socket);
  // Frees the entry of the socket whose service id matches: 0, or
  // 0x80000000 when none matches.
  [[nodiscard]] HResult remove(int serviceSocketId);
  // Hands a completion {kind, value} to the registered socket: kind 0 as
  // onAcceptResult, 1 onConnectResult, 3 and 5 onReceiveResult, 2 and 4
  // onSendResult, above 5 ignored. 0x80000000 when no socket matches.
  [[nodiscard]] HResult dispatch(int serviceSocketId, const int event[2]);

  // The completion callback given to vsock_open.
  static void serviceCallback(int serviceSocketId, const int event[2]);

  VComSocketMapper(const VComSocketMapper&) = delete;
  VComSocketMapper& operator=(const VComSocketMapper&) = delete;

private:
  VComSocketMapper() = default;

  std::mutex m_Lock;  // "SEM_SMAP"
  VComAbstractSocket* m_Entries[kEntries] = {};
  int m_HighestUsed = -1;
};

}  // namespace VCOM
