/*
 * Hands out memory blocks that carry an 8-byte header naming their heap, so a block can be
 * released from its data pointer alone. Allocation looks the heap id up in a registry, asks that
 * heap's manager for header plus data, fills the header and returns the address behind it. Release
 * steps back over the header, reads the id and goes to the same manager. The registry builds
 * itself at the first lookup, with the process-wide manager as entry 0. Plain blocks record their
 * byte size and come zeroed; array blocks record their element count and are left for the caller
 * to construct.
 */
#include "hlib_heap.h"

#include "hlib_string.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct HeapRegistryEntry {
    // Null marks an id as unregistered; heapEntry then answers null for it.
    HLIB::IHeapManager* manager = nullptr;
    // Atomic because the flag may be switched while other threads allocate and free.
    std::atomic<uint8_t> trace{0};
};

// Filled on first use (thread-safe static initialisation); afterwards only
// the trace flags change.
struct HeapRegistry {
    HeapRegistryEntry entries[HLIB_HEAP_COUNT];
    HeapRegistry() { entries[0].manager = &HLIB::GlobalHeapManager::getInstance(); }
};

HeapRegistry& heapRegistry()
{
    static HeapRegistry registry;
    return registry;
}

HeapRegistryEntry* heapEntry(uint8_t heapId)
{
    // Ids also come from block headers, so the range is checked before the table is indexed.
    if (heapId >= HLIB_HEAP_COUNT) {
        return nullptr;
    }
    HeapRegistryEntry& entry = heapRegistry().entries[heapId];
    return entry.manager != nullptr ? &entry : nullptr;
}

// Stores only the low 24 bits of value24, so callers bound it by HLIB_HEAP_MAX_SIZE first.
// 0x012345 becomes the bytes 01 23 45.
void heapWriteHeader(unsigned char* block, uint8_t heapId, uint32_t value24)
{
    block[0] = heapId;
    block[1] = static_cast<unsigned char>((value24 >> 16) & 0xFF);
    block[2] = static_cast<unsigned char>((value24 >> 8) & 0xFF);
    block[3] = static_cast<unsigned char>(value24 & 0xFF);
    block[4] = 0;
    block[5] = 0;
    block[6] = 0;
    block[7] = 0;
}

// Trace lines show the low 32 bits of an address.
uint32_t heapAddressLow32(uintptr_t address) { return static_cast<uint32_t>(address); }

}  // namespace

namespace HLIB {

GlobalHeapManager& GlobalHeapManager::getInstance()
{
    // Never destroyed: objects made before its first use (the memory's
    // global field factories) free into it when the process ends.
    static GlobalHeapManager* const instance = new GlobalHeapManager;
    return *instance;
}

const char* GlobalHeapManager::getName() const { return "GlobalHeapManager"; }

void* GlobalHeapManager::allocate(uint32_t size, uint8_t trace, const char* tag)
{
    void* block = std::malloc(size);
    // The printf calls here reach the member function, not the C library's. The size shown
    // includes the header: a 100-byte hlib_malloc is traced as 108.
    if (trace != 0) {
        const char* shownTag = tag != nullptr ? tag : "????";
        if (block != nullptr) {
            (void)printf("     %s::new    > 0x%08X (%12d) = %s\n", getName(),
                         heapAddressLow32(reinterpret_cast<uintptr_t>(block)), static_cast<int>(size), shownTag);
        } else {
            (void)printf("[NG] %s::new    > NULL       (%12d) = %s\n", getName(),
                         static_cast<int>(size), shownTag);
        }
    }
    return block;
}

HResult GlobalHeapManager::free(void* block, uint8_t trace)
{
    if (block == nullptr) {
        return H_FAIL;
    }
    // Traced before the release; afterwards another thread could be given the same address and log
    // its allocation first.
    if (trace != 0) {
        (void)printf("     %s::delete > 0x%08X\n", getName(), heapAddressLow32(reinterpret_cast<uintptr_t>(block)));
    }
    std::free(block);
    return H_OK;
}

HResult GlobalHeapManager::printf(const char* format, ...)
{
    // Held until the line is written out, because all threads format into the one m_Buffer.
    std::lock_guard<std::mutex> guard(m_Lock);
    va_list args;
    va_start(args, format);
    const HResult rc = hlib_vsnprintf(m_Buffer, sizeof(m_Buffer), nullptr, format, args);
    va_end(args);
    if (hlib_succeeded(rc)) {
        std::fputs(m_Buffer, stdout);
        std::fflush(stdout);
    }
    return H_OK;
}

}  // namespace HLIB

void* hlib_malloc(uint8_t heapId, const char* tag, uint32_t size)
{
    HeapRegistryEntry* entry = heapEntry(heapId);
    // The upper bound is what the three header bytes can hold, and it also keeps size plus header
    // within 32 bits.
    if (entry == nullptr || size == 0 || size > HLIB_HEAP_MAX_SIZE) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(
        entry->manager->allocate(size + HLIB_HEAP_HEADER_SIZE, entry->trace.load(), tag));
    if (block == nullptr) {
        return nullptr;
    }
    heapWriteHeader(block, heapId, size);
    std::memset(block + HLIB_HEAP_HEADER_SIZE, 0, size);
    return block + HLIB_HEAP_HEADER_SIZE;
}

HResult hlib_free(void* data)
{
    if (data == nullptr) {
        return H_FAIL;
    }
    unsigned char* block = static_cast<unsigned char*>(data) - HLIB_HEAP_HEADER_SIZE;
    HeapRegistryEntry* entry = heapEntry(block[0]);
    if (entry == nullptr) {
        return H_FAIL;
    }
    const HResult rc = entry->manager->free(block, entry->trace.load());
    // Keeps only bit 31, so a success code with low bits set still comes back as 0.
    return rc & H_FAIL;
}

HLIB::IHeapManager* hlib_getHeapManager(uint8_t heapId)
{
    HeapRegistryEntry* entry = heapEntry(heapId);
    return entry != nullptr ? entry->manager : nullptr;
}

uint8_t hlib_getHeapTraceFlag(uint8_t heapId)
{
    HeapRegistryEntry* entry = heapEntry(heapId);
    return entry != nullptr ? entry->trace.load() : 0;
}

HResult hlib_setHeapTraceFlag(uint8_t heapId, uint8_t flag)
{
    HeapRegistryEntry* entry = heapEntry(heapId);
    if (entry == nullptr) {
        return H_FAIL;
    }
    entry->trace.store(flag);
    return H_OK;
}

void* hlib_heapArrayAllocateBlock(uint8_t heapId, uint32_t count, std::size_t elementSize,
                                  const char* tag)
{
    HeapRegistryEntry* entry = heapEntry(heapId);
    if (entry == nullptr || count == 0 || count > HLIB_HEAP_MAX_SIZE) {
        return nullptr;
    }
    // 64-bit arithmetic: the manager takes a 32-bit size.
    const uint64_t bytes = static_cast<uint64_t>(count) * elementSize + HLIB_HEAP_HEADER_SIZE;
    // The count limit alone does not bound the product: 0xFFFFFF elements of 256 bytes need
    // 0xFFFFFF08 bytes and pass, elements of 257 bytes are refused.
    if (bytes > 0xFFFFFFFFu) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(
        entry->manager->allocate(static_cast<uint32_t>(bytes), entry->trace.load(), tag));
    if (block == nullptr) {
        return nullptr;
    }
    // Records elements, not bytes, since hlib_heapDeleteArray needs the number of destructors to
    // run.
    heapWriteHeader(block, heapId, count);
    return block + HLIB_HEAP_HEADER_SIZE;
}

// Needs a non-null array, which hlib_heapDeleteArray checks beforehand. On false both outputs keep
// their values.
bool hlib_heapArrayReadHeader(const void* array, uint8_t* heapId, uint32_t* count)
{
    const unsigned char* block = static_cast<const unsigned char*>(array) - HLIB_HEAP_HEADER_SIZE;
    if (heapEntry(block[0]) == nullptr) {
        return false;
    }
    *heapId = block[0];
    *count = (static_cast<uint32_t>(block[1]) << 16) | (static_cast<uint32_t>(block[2]) << 8) |
             static_cast<uint32_t>(block[3]);
    return true;
}

// Runs no destructors; they must have run already, as the elements are gone after this.
HResult hlib_heapArrayFreeBlock(void* array)
{
    unsigned char* block = static_cast<unsigned char*>(array) - HLIB_HEAP_HEADER_SIZE;
    HeapRegistryEntry* entry = heapEntry(block[0]);
    if (entry == nullptr) {
        return H_FAIL;
    }
    return entry->manager->free(block, entry->trace.load()) & H_FAIL;
}
