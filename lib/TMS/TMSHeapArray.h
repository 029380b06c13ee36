#pragma once

#include "hlib_heap.h"

#include <cstdint>

// Heap arrays of the thread system (message slots, log lines, system
// information values and flags, the repository and null-thread singletons):
// every one lives on heap 0 through the heap arrays of hlib.
namespace TMS {

template <typename T>
T* tmsNewArray(std::uint8_t heapId, std::uint32_t count, const char* tag) {
  return hlib_heapNewArray<T>(heapId, count, tag);
}

template <typename T>
T* tmsNewArrayOf(std::uint8_t heapId, std::uint32_t count, const char* tag, const T& value) {
  return hlib_heapNewArray<T>(heapId, count, tag, value);
}

template <typename T>
HResult tmsDeleteArray(T* array) {
  return hlib_heapDeleteArray<T>(array);
}

} // namespace TMS
