#include "mms_memory.h"

#include <cstring>

namespace MMS {

void* SharedMemWrapper::allocate(std::size_t size)
{
    if (m_allocator != nullptr) {
        void* block = m_allocator->allocate(size);
        if (block != nullptr && size > 0) {
            std::memset(block, 0, size);
        }
        return block;
    }
    return mmsAlloc(size);
}

void SharedMemWrapper::free(void* block)
{
    if (block == nullptr) {
        return;
    }
    if (m_allocator != nullptr) {
        m_allocator->free(block);
    } else {
        mmsFree(block);
    }
}

void* SharedMemWrapper::reallocate(void* block, std::size_t oldSize, std::size_t newSize)
{
    if (newSize == 0) {
        free(block);
        return nullptr;
    }
    if (oldSize > newSize) {
        return nullptr;
    }
    void* fresh = allocate(newSize);
    if (fresh == nullptr) {
        return nullptr;
    }
    if (block != nullptr && oldSize > 0) {
        std::memcpy(fresh, block, oldSize);
    }
    free(block);
    return fresh;
}

HResult StringMemoryFactory::createArea(SharedMemWrapper* wrapper, std::uint32_t capacity)
{
    if (m_area != nullptr) {
        return MMS_E_ARGUMENT;
    }
    if (wrapper == nullptr) {
        return MMS_E_INTERNAL;
    }
    if (capacity == 0) {
        return MMS_OK;
    }
    m_area = static_cast<char*>(wrapper->allocate(capacity));
    if (m_area == nullptr) {
        return MMS_E_NOMEMORY;
    }
    m_capacity = capacity;
    m_used = 0;
    m_owned = true;
    return MMS_OK;
}

HResult StringMemoryFactory::copyArea(SharedMemWrapper* wrapper, const void* bytes, std::uint32_t size)
{
    if (bytes == nullptr || size == 0) {
        return MMS_OK;
    }
    const HResult r = createArea(wrapper, size);
    if (hlib_failed(r)) {
        return r;
    }
    std::memcpy(m_area, bytes, size);
    m_used = size;
    return MMS_OK;
}

HResult StringMemoryFactory::attachArea(void* area, std::uint32_t size)
{
    if (m_owned && m_area != nullptr) {
        return MMS_E_INTERNAL;
    }
    if (area == nullptr || size == 0) {
        return MMS_OK;
    }
    m_area = static_cast<char*>(area);
    m_capacity = size;
    m_used = size;
    m_owned = false;
    return MMS_OK;
}

void StringMemoryFactory::releaseArea(SharedMemWrapper* wrapper)
{
    if (m_owned && m_area != nullptr) {
        if (wrapper == nullptr) {
            return;
        }
        wrapper->free(m_area);
    }
    m_area = nullptr;
    m_capacity = 0;
    m_used = 0;
    m_owned = false;
}

HResult StringMemoryFactory::storeText(std::uint32_t* offset, std::uint32_t* length, const char* text,
                                       std::uint32_t maxLength, bool emptyAsNone)
{
    if (offset == nullptr || length == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *offset = 0;
    *length = 0;
    if (maxLength == 0) {
        return MMS_OK;
    }
    std::uint32_t stored = maxLength;
    if (text != nullptr) {
        const std::uint32_t n = static_cast<std::uint32_t>(strnlen(text, maxLength));
        if (emptyAsNone && n == 0) {
            return MMS_OK;
        }
        stored = n + 1 <= maxLength ? n + 1 : maxLength;
    }
    if (std::uint64_t(m_used) + stored > m_capacity || m_area == nullptr) {
        return MMS_E_ARGUMENT;
    }
    if (text != nullptr) {
        const std::uint32_t n = static_cast<std::uint32_t>(strnlen(text, stored));
        std::memcpy(m_area + m_used, text, n);
        std::memset(m_area + m_used + n, 0, stored - n);
    } else {
        std::memset(m_area + m_used, 0, stored);
    }
    *offset = m_used;
    *length = stored;
    m_used += stored;
    return MMS_OK;
}

SetOrderNotifyWrapper::~SetOrderNotifyWrapper()
{
    if (m_target != nullptr) {
        m_target->release();
        m_target = nullptr;
    }
}

HResult SetOrderNotifyWrapper::setTarget(ISetOrderNotify* target)
{
    if (target == nullptr || m_target != nullptr) {
        return MMS_E_FAIL;
    }
    m_target = target;
    return MMS_OK;
}

HResult SetOrderNotifyWrapper::notify(std::uint32_t value)
{
    return m_target != nullptr ? m_target->notify(value) : 0;
}

}  // namespace MMS
