#pragma once

// The byte queues of a TCP connection: a ring of bytes that, besides copying
// in and out, lends its held bytes and its free room as at most two runs, so
// that one gathering send or one scattering receive of the socket moves them
// without a staging copy.
//
// Threads: none of its own; the owner of the connection uses it alone.

#include "vsock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace VCOM {

class VComByteRing {
public:
  // Storage for capacity bytes (what was held is dropped). false when it
  // cannot be allocated (the ring then holds nothing and takes nothing).
  bool allocate(std::uint32_t capacity)
  {
    m_pBuffer.reset(capacity > 0 ? new (std::nothrow) std::uint8_t[capacity] : nullptr);
    m_Capacity = m_pBuffer ? capacity : 0;
    reset();
    return m_pBuffer != nullptr;
  }
  void reset()
  {
    m_Read = 0;
    m_Count = 0;
  }
  [[nodiscard]] std::uint32_t getCount() const { return m_Count; }
  [[nodiscard]] std::uint32_t getFreeCount() const { return m_Capacity - m_Count; }

  // Appends as much of data as there is room for; answers the count taken.
  std::uint32_t write(const std::uint8_t* data, std::uint32_t n)
  {
    VSockBuffer room[2];
    const std::uint32_t runs = freeRuns(room);
    std::uint32_t taken = 0;
    for (std::uint32_t i = 0; i < runs && taken < n; ++i) {
      const std::uint32_t part = std::min(room[i].length, n - taken);
      std::memcpy(room[i].data, data + taken, part);
      taken += part;
    }
    commit(taken);
    return taken;
  }
  // Takes up to n of the oldest bytes into out; answers the count taken.
  std::uint32_t read(std::uint8_t* out, std::uint32_t n)
  {
    VSockBuffer held[2];
    const std::uint32_t runs = heldRuns(held);
    std::uint32_t taken = 0;
    for (std::uint32_t i = 0; i < runs && taken < n; ++i) {
      const std::uint32_t part = std::min(held[i].length, n - taken);
      std::memcpy(out + taken, held[i].data, part);
      taken += part;
    }
    consume(taken);
    return taken;
  }

  // The held bytes, oldest first, as 0, 1 or 2 runs; answers the run count.
  // The runs stay valid and unchanged until consume or reset.
  std::uint32_t heldRuns(VSockBuffer runs[2]) const
  {
    if (m_Count == 0) return 0;
    const std::uint32_t first = std::min(m_Count, m_Capacity - m_Read);
    runs[0] = VSockBuffer{m_pBuffer.get() + m_Read, first};
    if (first == m_Count) return 1;
    runs[1] = VSockBuffer{m_pBuffer.get(), m_Count - first};
    return 2;
  }
  // The free room, in the order bytes are appended, as 0, 1 or 2 runs.
  std::uint32_t freeRuns(VSockBuffer runs[2]) const
  {
    const std::uint32_t free = m_Capacity - m_Count;
    if (free == 0) return 0;
    const std::uint32_t tail = tailIndex();
    const std::uint32_t first = std::min(free, m_Capacity - tail);
    runs[0] = VSockBuffer{m_pBuffer.get() + tail, first};
    if (first == free) return 1;
    runs[1] = VSockBuffer{m_pBuffer.get(), free - first};
    return 2;
  }
  // Drops the n oldest held bytes (n at most getCount()).
  void consume(std::uint32_t n)
  {
    n = std::min(n, m_Count);
    m_Read = m_Capacity == 0 ? 0 : static_cast<std::uint32_t>((std::uint64_t{m_Read} + n) % m_Capacity);
    m_Count -= n;
  }
  // Counts the first n bytes of the free room as held (n at most
  // getFreeCount()): they were written in place through freeRuns.
  void commit(std::uint32_t n) { m_Count += std::min(n, m_Capacity - m_Count); }

private:
  [[nodiscard]] std::uint32_t tailIndex() const
  {
    return m_Capacity == 0 ? 0 : static_cast<std::uint32_t>((std::uint64_t{m_Read} + m_Count) % m_Capacity);
  }

  std::unique_ptr<std::uint8_t[]> m_pBuffer;
  std::uint32_t m_Capacity = 0;
  std::uint32_t m_Read = 0;   // oldest held byte
  std::uint32_t m_Count = 0;  // bytes held
};

}  // namespace VCOM
