#pragma once

#include "hlib_heap.h"
#include "hlib_result.h"

#include <cstdint>

// The private heap of a thread: an HLIB::IHeapManager over a heap space of
// the segment allocator (HeapSpace.h). It has no lock: only its thread
// allocates from it and frees to it. It is not entered into the heap
// registry; the allocations of the thread system go to heap 0.
namespace TMS {

struct HeapSpace;

class ThreadHeapManagerImpl : public HLIB::IHeapManager {
public:
  ThreadHeapManagerImpl(const char* name, std::uint32_t heapSize);
  ~ThreadHeapManagerImpl() override;

  ThreadHeapManagerImpl(const ThreadHeapManagerImpl&) = delete;
  ThreadHeapManagerImpl& operator=(const ThreadHeapManagerImpl&) = delete;

  // The name; "(Unknown)" for a null name.
  const char* getName() const override;
  std::int32_t reserved() override { return -1; }
  // Null without heap space; trace and tag are not used.
  void* allocate(std::uint32_t size, std::uint8_t trace, const char* tag) override;
  // 0; 0x80000000 without heap space or for a null block. A block of another
  // heap (or a damaged one) stops the process.
  HResult free(void* block, std::uint8_t trace) override;

  bool hasHeapSpace() const { return m_Space != nullptr; }
  std::size_t getFootprint() const;
  std::size_t getSegmentCount() const;

private:
  const char* m_Name;
  HeapSpace* m_Space;
};

class ThreadHeapManager : public HLIB::IHeapManager {
public:
  ThreadHeapManager() = default;
  ~ThreadHeapManager() override;

  ThreadHeapManager(const ThreadHeapManager&) = delete;
  ThreadHeapManager& operator=(const ThreadHeapManager&) = delete;

  // Replaces an earlier heap with a new one of heapSize bytes. 0, or
  // 0x80000000 when the implementation cannot be had (a failed heap space
  // leaves one whose allocate answers null).
  HResult prepare(const char* name, std::uint32_t heapSize);
  HResult release();

  // The implementation's name; "" before prepare.
  const char* getName() const override;
  std::int32_t reserved() override;
  void* allocate(std::uint32_t size, std::uint8_t trace, const char* tag) override;
  HResult free(void* block, std::uint8_t trace) override;

  bool isPrepared() const { return m_Impl != nullptr; }
  // Bytes mapped by the heap (0 before prepare) and its number of segments.
  std::size_t getFootprint() const;
  std::size_t getSegmentCount() const;

private:
  ThreadHeapManagerImpl* m_Impl = nullptr;
};

} // namespace TMS
