#pragma once

#include "mms_types.h"

#include <cstddef>
#include <cstdint>

// Memory providers of the parameter memory.
namespace MMS {

// Allocation through a caller's allocator (not owned) or the library heap.
class SharedMemWrapper {
public:
    explicit SharedMemWrapper(IAllocator* allocator = nullptr) : m_allocator(allocator) {}
    virtual ~SharedMemWrapper() = default;
    SharedMemWrapper(const SharedMemWrapper&) = delete;
    SharedMemWrapper& operator=(const SharedMemWrapper&) = delete;

    // Zero-filled block, or null (size 0 without an allocator gives null).
    [[nodiscard]] void* allocate(std::size_t size);
    void free(void* block);
    // New size 0 frees and gives null; else a zero-filled block with the old
    // contents, or null with the old block still allocated.
    [[nodiscard]] void* reallocate(void* block, std::size_t oldSize, std::size_t newSize);

private:
    IAllocator* m_allocator;
};

// The string area of a root: default and nominal texts and unit texts.
class StringMemoryFactory {
public:
    StringMemoryFactory() = default;
    virtual ~StringMemoryFactory() = default;
    StringMemoryFactory(const StringMemoryFactory&) = delete;
    StringMemoryFactory& operator=(const StringMemoryFactory&) = delete;

    [[nodiscard]] HResult createArea(SharedMemWrapper* wrapper, std::uint32_t capacity);
    [[nodiscard]] HResult copyArea(SharedMemWrapper* wrapper, const void* bytes, std::uint32_t size);
    [[nodiscard]] HResult attachArea(void* area, std::uint32_t size);
    void releaseArea(SharedMemWrapper* wrapper);
    // Stores text (or reserves a zero-filled slot when text is null).
    [[nodiscard]] HResult storeText(std::uint32_t* offset, std::uint32_t* length, const char* text,
                                    std::uint32_t maxLength, bool emptyAsNone);

    [[nodiscard]] char* area() const { return m_area; }
    [[nodiscard]] std::uint32_t capacity() const { return m_capacity; }
    [[nodiscard]] std::uint32_t used() const { return m_used; }
    [[nodiscard]] bool owned() const { return m_owned; }

private:
    bool m_owned = false;
    char* m_area = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_used = 0;
};

// Holder of a root's order notifier target (owned: released at destruction).
class SetOrderNotifyWrapper {
public:
    SetOrderNotifyWrapper() = default;
    virtual ~SetOrderNotifyWrapper();
    SetOrderNotifyWrapper(const SetOrderNotifyWrapper&) = delete;
    SetOrderNotifyWrapper& operator=(const SetOrderNotifyWrapper&) = delete;

    [[nodiscard]] HResult setTarget(ISetOrderNotify* target);
    HResult notify(std::uint32_t value);
    [[nodiscard]] bool hasTarget() const { return m_target != nullptr; }

private:
    ISetOrderNotify* m_target = nullptr;
};

}  // namespace MMS
