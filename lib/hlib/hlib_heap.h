#pragma once

// Heaps of the utility library.
//
// The heap registry has 32 entries (heap ids 0..31), each a manager and a
// trace flag. It fills itself on first use with the process-wide
// HLIB::GlobalHeapManager as heap 0; no other heap is registered, so heap 0 is
// the only one through which `hlib_malloc` succeeds. Afterwards the registry
// is read-only (the trace flags aside), so every function here may be called
// from any thread.
//
// `hlib_malloc` blocks and heap arrays carry an 8-byte header in front of the
// data: byte 0 the heap id, bytes 1..3 a 24-bit number (the size of an
// `hlib_malloc` block, the element count of a heap array), most significant
// byte first, bytes 4..7 zero. Sizes and counts are 1..0xFFFFFF.

#include "hlib_result.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

namespace HLIB {

// Interface of a heap. Implementations: GlobalHeapManager here, the thread
// heaps of the thread system.
class IHeapManager {
public:
    // The heap's name.
    virtual const char* getName() const = 0;
    // Reserved; every implementation answers -1.
    virtual int32_t reserved() { return -1; }
    // A block of size bytes, or null. trace != 0 asks for a trace line; tag
    // names the block's use in that line (may be null).
    virtual void* allocate(uint32_t size, uint8_t trace, const char* tag) = 0;
    // Releases a block of this heap: 0, or 0x80000000 for a null block.
    virtual HResult free(void* block, uint8_t trace) = 0;
    virtual ~IHeapManager() = default;
};

class GlobalHeapManagerBase {
protected:
    GlobalHeapManagerBase() = default;
    ~GlobalHeapManagerBase() = default;
};

// The process-wide heap 0 over the runtime library's allocator. One
// instance, made at its first use and never destroyed (static objects free
// into it when the process ends).
class GlobalHeapManager final : public GlobalHeapManagerBase, public IHeapManager {
public:
    static GlobalHeapManager& getInstance();

    const char* getName() const override;
    int32_t reserved() override { return -1; }
    // With trace on prints
    //   "     GlobalHeapManager::new    > 0x%08X (%12d) = %s\n" (success) or
    //   "[NG] GlobalHeapManager::new    > NULL       (%12d) = %s\n"
    // with the low 32 bits of the block address, the size and the tag ("????"
    // when null).
    void* allocate(uint32_t size, uint8_t trace, const char* tag) override;
    // With trace on prints "     GlobalHeapManager::delete > 0x%08X\n".
    HResult free(void* block, uint8_t trace) override;
    ~GlobalHeapManager() override = default;

    // Formats (hlib_snprintf vocabulary) into a 256-byte buffer, cutting longer
    // output, and writes it to standard output; serialised. Answers 0.
    HResult printf(const char* format, ...);

    GlobalHeapManager(const GlobalHeapManager&) = delete;
    GlobalHeapManager& operator=(const GlobalHeapManager&) = delete;

private:
    GlobalHeapManager() = default;

    std::mutex m_Lock;        // serialises the trace output
    char m_Buffer[256] = {};  // trace line, guarded by m_Lock
};

}  // namespace HLIB

constexpr uint32_t HLIB_HEAP_COUNT = 32;
constexpr uint32_t HLIB_HEAP_HEADER_SIZE = 8;
constexpr uint32_t HLIB_HEAP_MAX_SIZE = 0xFFFFFF;

// A zero-filled block of size bytes (1..0xFFFFFF) from the heap, or null when
// the heap is unregistered, the size is out of range or the heap fails.
[[nodiscard]] void* hlib_malloc(uint8_t heapId, const char* tag, uint32_t size);
// Returns a block of `hlib_malloc` to its heap: 0, or 0x80000000 for null, a
// heap without manager or a failed free.
[[nodiscard]] HResult hlib_free(void* data);

// The registered manager of a heap id, or null.
[[nodiscard]] HLIB::IHeapManager* hlib_getHeapManager(uint8_t heapId);
// The trace flag of a registered heap, else 0.
[[nodiscard]] uint8_t hlib_getHeapTraceFlag(uint8_t heapId);
// 0, or 0x80000000 when the heap is not registered.
[[nodiscard]] HResult hlib_setHeapTraceFlag(uint8_t heapId, uint8_t flag);

// ---------------------------------------------------------------------------
// Heap arrays: count elements (1..0xFFFFFF) in one block of a heap, behind the
// 8-byte header. Elements are constructed in place and destroyed in order by
// `hlib_heapDeleteArray`. Element types must not throw from their
// constructors and need at most 8-byte alignment.
// ---------------------------------------------------------------------------

// Header helpers for the templates below; not for other use.
void* hlib_heapArrayAllocateBlock(uint8_t heapId, uint32_t count, std::size_t elementSize,
                                  const char* tag);
// Reads the header in front of array; false when the heap has no manager.
bool hlib_heapArrayReadHeader(const void* array, uint8_t* heapId, uint32_t* count);
HResult hlib_heapArrayFreeBlock(void* array);

template <typename T>
[[nodiscard]] T* hlib_heapNewArray(uint8_t heapId, uint32_t count, const char* tag)
{
    static_assert(alignof(T) <= HLIB_HEAP_HEADER_SIZE, "heap arrays align to 8 bytes");
    void* raw = hlib_heapArrayAllocateBlock(heapId, count, sizeof(T), tag);
    if (raw == nullptr) {
        return nullptr;
    }
    T* elements = static_cast<T*>(raw);
    for (uint32_t i = 0; i < count; ++i) {
        ::new (static_cast<void*>(elements + i)) T();
    }
    return elements;
}

// Every element a copy of value (for example a byte array filled with one
// byte).
template <typename T>
[[nodiscard]] T* hlib_heapNewArray(uint8_t heapId, uint32_t count, const char* tag,
                                   const T& value)
{
    static_assert(alignof(T) <= HLIB_HEAP_HEADER_SIZE, "heap arrays align to 8 bytes");
    void* raw = hlib_heapArrayAllocateBlock(heapId, count, sizeof(T), tag);
    if (raw == nullptr) {
        return nullptr;
    }
    T* elements = static_cast<T*>(raw);
    for (uint32_t i = 0; i < count; ++i) {
        ::new (static_cast<void*>(elements + i)) T(value);
    }
    return elements;
}

// Destroys every element in order and returns the block to its heap: 0, or
// 0x80000000 for null, a heap without manager or a failed free.
template <typename T>
[[nodiscard]] HResult hlib_heapDeleteArray(T* array)
{
    uint8_t heapId = 0;
    uint32_t count = 0;
    if (array == nullptr || !hlib_heapArrayReadHeader(array, &heapId, &count)) {
        return 0x80000000u;
    }
    for (uint32_t i = 0; i < count; ++i) {
        array[i].~T();
    }
    return hlib_heapArrayFreeBlock(array);
}
