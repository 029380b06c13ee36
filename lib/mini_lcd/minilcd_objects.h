#pragma once

#include "hlib_heap.h"
#include "minilcd_result.h"

#include <cstdint>

// Run-time objects of the library (displays, LEDs, layers, regions) are
// arrays of count objects (1..0xFFFFFF) from heap 0, behind the heap's
// 8-byte header (byte 0 the heap id, bytes 1-3 the count, big-endian), each
// constructed in place; the tag names the class.
namespace MINILCD {

template <typename T>
[[nodiscard]] T* minilcd_newObjects(std::uint32_t count, const char* tag)
{
    if (count < 1 || count > HLIB_HEAP_MAX_SIZE) {
        return nullptr;
    }
    return hlib_heapNewArray<T>(0, count, tag);
}

// Runs the (virtual) destructor of every object in order and returns the
// block to its heap: 0, or 0x80000000 for null, an unknown heap or a failed
// release. An array of more than one object is released through its own
// type, a single object also through a base class.
template <typename T>
HResult minilcd_releaseObjects(T* objects)
{
    if (objects == nullptr) {
        return MINILCD_E_FAIL;
    }
    const HResult r = hlib_heapDeleteArray(objects);
    return r & 0x80000000u;
}

}  // namespace MINILCD
