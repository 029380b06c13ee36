#pragma once

#include "TMSHeapArray.h"
#include "hlib_result.h"

#include <cstdint>
#include <cstring>

namespace HLIB {

// A ring of elements on a heap array; when full, a push drops the oldest
// element. No lock: the user serialises access (the thread logger holds its
// thread's "TMSThread" mutex).
template <typename T>
class HRingBuffer {
public:
  HRingBuffer() = default;
  virtual ~HRingBuffer() { release(); }

  HRingBuffer(const HRingBuffer&) = delete;
  HRingBuffer& operator=(const HRingBuffer&) = delete;

  // 0; 0x80000001 for capacity 0; 0x80000002 when the array cannot be had.
  [[nodiscard]] HResult allocate(std::uint8_t heapId, std::uint32_t capacity) {
    release();
    if (capacity == 0) return 0x80000001u;
    m_Storage = TMS::tmsNewArray<T>(heapId, capacity, "HLIB::HRingBuffer");
    if (m_Storage == nullptr) return 0x80000002u;
    m_Capacity = capacity;
    m_HeapId = heapId;
    m_AllocState = 2;
    return 0;
  }

  void release() {
    if (m_AllocState == 2 && m_Storage != nullptr) TMS::tmsDeleteArray(m_Storage);
    m_Storage = nullptr;
    m_Capacity = m_Count = m_Write = m_Oldest = 0;
    m_AllocState = 0;
  }

  [[nodiscard]] HResult push(const T& element) {
    if (m_Storage == nullptr) return 0x80000003u;
    if (m_Count == m_Capacity) {
      m_Oldest = (m_Oldest + 1) % m_Capacity;
      --m_Count;
    }
    m_Storage[m_Write] = element;
    m_Write = (m_Write + 1) % m_Capacity;
    ++m_Count;
    return 0;
  }

  // Element index counted from the oldest. Zeroed output with 0x80000003
  // without storage, 0x80000001 for an index at or beyond the capacity.
  [[nodiscard]] HResult get(std::uint32_t index, T* out) const {
    if (m_Storage == nullptr) {
      *out = T();
      return 0x80000003u;
    }
    if (index >= m_Capacity) {
      *out = T();
      return 0x80000001u;
    }
    *out = m_Storage[(m_Oldest + index) % m_Capacity];
    return 0;
  }

  void clear() { m_Count = m_Write = m_Oldest = 0; }

  [[nodiscard]] bool hasStorage() const { return m_Storage != nullptr; }
  [[nodiscard]] std::uint32_t getCount() const { return m_Count; }
  [[nodiscard]] std::uint32_t getCapacity() const { return m_Capacity; }

private:
  T* m_Storage = nullptr;
  std::uint32_t m_Capacity = 0;
  std::uint32_t m_Count = 0;
  std::uint32_t m_Write = 0;
  std::uint32_t m_Oldest = 0;
  std::uint32_t m_AllocState = 0;
  std::uint8_t m_HeapId = 0;
};

} // namespace HLIB
