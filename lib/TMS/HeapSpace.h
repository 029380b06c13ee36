#pragma once

#include <cstddef>
#include <cstdint>

// Independent heap spaces: a boundary-tag allocator over segments taken from
// the virtual memory of the process (mmap). One heap space belongs to one
// thread; it has no lock, and memory is never shared between heap spaces.
//
// Every segment the space maps is written into the space's own book of
// regions; a region is returned to the system only after it is found there
// with the expected base and size.
//
// A segment other than the first that becomes wholly free goes back to the
// system at once; the first segment (which holds the space's own record)
// stays for the life of the space.
//
// Chunk sizes are multiples of 16 bytes; every in-use chunk is followed by a
// footer word holding the space's address XOR a per-process check value, so
// that a free finds and verifies the owning space. A footer or header that
// does not check out (a block freed to the wrong space, a corrupted header)
// stops the process at once.

namespace TMS {

struct HeapSpace;

// Fixed parameters of every heap space of the process.
constexpr std::size_t HEAPSPACE_GRANULARITY = 0x10000;       // 64 KiB segments
constexpr std::size_t HEAPSPACE_DIRECT_THRESHOLD = 0x40000;  // 256 KiB: own segment

// Creates a heap space able to hand out about capacity bytes from its first
// segment (the granularity itself for a capacity of 0). Null when the
// capacity leaves no room in the address space or the memory cannot be had.
[[nodiscard]] HeapSpace* createHeapSpace(std::size_t capacity);

// A block of at least size bytes (16-byte aligned), or null.
[[nodiscard]] void* heapSpaceAllocate(HeapSpace* space, std::size_t size);

// Returns a block of this space. A block of another space, or one whose
// header or footer is damaged, stops the process. A null block is ignored.
void heapSpaceFree(HeapSpace* space, void* block);

// Returns every segment to the system; the bytes released.
std::size_t destroyHeapSpace(HeapSpace* space);

// Bytes currently mapped by the space (all its segments) and number of
// segments in its book of regions.
[[nodiscard]] std::size_t heapSpaceFootprint(const HeapSpace* space);
[[nodiscard]] std::size_t heapSpaceSegmentCount(const HeapSpace* space);

} // namespace TMS
