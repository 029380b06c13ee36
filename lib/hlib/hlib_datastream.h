#pragma once

// HLIB::HDataStream<T>: a ring of elements in one heap array (tag
// "HLIB::HDataStream") on a heap of the registry. HDataStream<unsigned char>
// is the byte queue of the socket classes; the thread system's message queue
// derives from HDataStream<message>.
//
// No lock: the user serialises access (one writer and one reader under the
// user's own lock).
//
// Result codes: 0 success, 0x80000001 bad argument (capacity 0, null data,
// count 0), 0x80000002 no storage could be had, 0x80000003 no storage
// allocated, 0x80000004 not enough free room (nothing written), 0x80000007
// nothing held (single-element read).

#include "hlib_heap.h"
#include "hlib_result.h"

#include <algorithm>
#include <cstdint>

namespace HLIB {

constexpr HResult HDATASTREAM_E_PARAM = 0x80000001u;
constexpr HResult HDATASTREAM_E_NOMEM = 0x80000002u;
constexpr HResult HDATASTREAM_E_NOBUFFER = 0x80000003u;
constexpr HResult HDATASTREAM_E_FULL = 0x80000004u;
constexpr HResult HDATASTREAM_E_EMPTY = 0x80000007u;

template <typename T>
class HDataStream {
public:
    HDataStream() = default;
    virtual ~HDataStream() { freeBuffer(); }

    HDataStream(const HDataStream&) = delete;
    HDataStream& operator=(const HDataStream&) = delete;

    // Frees storage the stream owns and clears every member, then allocates
    // capacity elements (1..0xFFFFFF) on the heap and empties the queue.
    [[nodiscard]] HResult allocate(uint8_t heapId, uint32_t capacity)
    {
        freeBuffer();
        if (capacity == 0) {
            return HDATASTREAM_E_PARAM;
        }
        T* buffer = hlib_heapNewArray<T>(heapId, capacity, "HLIB::HDataStream");
        if (buffer == nullptr) {
            return HDATASTREAM_E_NOMEM;
        }
        m_pBuffer = buffer;
        m_Capacity = capacity;
        m_AllocState = kAllocated;
        m_HeapId = heapId;
        return 0;
    }

    // Appends all n elements or none: 0x80000004 when fewer than n are free.
    [[nodiscard]] HResult write(const T* data, uint32_t n)
    {
        if (m_pBuffer == nullptr) {
            return HDATASTREAM_E_NOBUFFER;
        }
        if (data == nullptr || n == 0) {
            return HDATASTREAM_E_PARAM;
        }
        if (n > m_Capacity - m_Count) {
            return HDATASTREAM_E_FULL;
        }
        push(data, n);
        return 0;
    }

    // Appends as many of the n elements as there is room for and writes that
    // number to written (may be null); 0 also when not all fitted.
    [[nodiscard]] HResult write(const T* data, uint32_t n, uint32_t* written)
    {
        if (written != nullptr) {
            *written = 0;
        }
        if (m_pBuffer == nullptr) {
            return HDATASTREAM_E_NOBUFFER;
        }
        if (data == nullptr || n == 0) {
            return HDATASTREAM_E_PARAM;
        }
        const uint32_t room = m_Capacity - m_Count;
        const uint32_t take = n < room ? n : room;
        push(data, take);
        if (written != nullptr) {
            *written = take;
        }
        return 0;
    }

    // Takes up to n elements (fewer when fewer are held) and writes the number
    // taken to count (may be null; set to 0 first). 0 also when empty.
    [[nodiscard]] HResult read(T* out, uint32_t n, int32_t* count)
    {
        if (count != nullptr) {
            *count = 0;
        }
        if (m_pBuffer == nullptr) {
            return HDATASTREAM_E_NOBUFFER;
        }
        if (out == nullptr || n == 0) {
            return HDATASTREAM_E_PARAM;
        }
        const uint32_t take = n < m_Count ? n : m_Count;
        // At most two runs: up to the end of the storage, then from its start.
        const uint32_t first = take < m_Capacity - m_ReadIndex ? take : m_Capacity - m_ReadIndex;
        std::copy(m_pBuffer + m_ReadIndex, m_pBuffer + m_ReadIndex + first, out);
        std::copy(m_pBuffer, m_pBuffer + (take - first), out + first);
        m_ReadIndex += take;
        if (m_ReadIndex >= m_Capacity) {
            m_ReadIndex -= m_Capacity;
        }
        m_Count -= take;
        if (count != nullptr) {
            *count = static_cast<int32_t>(take);
        }
        return 0;
    }

    // Takes the oldest element. Without storage: out becomes T() and the
    // answer is 0x80000003; when empty: out is left alone, 0x80000007.
    [[nodiscard]] HResult read(T& out)
    {
        if (m_pBuffer == nullptr) {
            out = T();
            return HDATASTREAM_E_NOBUFFER;
        }
        if (m_Count == 0) {
            return HDATASTREAM_E_EMPTY;
        }
        out = m_pBuffer[m_ReadIndex];
        m_ReadIndex = (m_ReadIndex + 1 == m_Capacity) ? 0 : m_ReadIndex + 1;
        --m_Count;
        return 0;
    }

    // Empties the queue; the storage stays.
    void reset()
    {
        m_Count = 0;
        m_WriteIndex = 0;
        m_ReadIndex = 0;
    }

    [[nodiscard]] bool isAllocated() const { return m_pBuffer != nullptr; }
    [[nodiscard]] uint32_t getCapacity() const { return m_Capacity; }
    [[nodiscard]] uint32_t getCount() const { return m_Count; }
    [[nodiscard]] uint32_t getFreeCount() const { return m_Capacity - m_Count; }

protected:
    static constexpr uint32_t kAllocated = 2;

    // Destroys the elements and returns the storage when the stream owns it,
    // then clears every member.
    void freeBuffer()
    {
        if (m_pBuffer != nullptr && m_AllocState == kAllocated) {
            (void)hlib_heapDeleteArray(m_pBuffer);
        }
        m_pBuffer = nullptr;
        m_Capacity = 0;
        m_Count = 0;
        m_WriteIndex = 0;
        m_ReadIndex = 0;
        m_AllocState = 0;
        m_HeapId = 0;
    }

    // n must fit.
    void push(const T* data, uint32_t n)
    {
        // At most two runs: up to the end of the storage, then from its start.
        const uint32_t first = n < m_Capacity - m_WriteIndex ? n : m_Capacity - m_WriteIndex;
        std::copy(data, data + first, m_pBuffer + m_WriteIndex);
        std::copy(data + first, data + n, m_pBuffer);
        m_WriteIndex += n;
        if (m_WriteIndex >= m_Capacity) {
            m_WriteIndex -= m_Capacity;
        }
        m_Count += n;
    }

    T* m_pBuffer = nullptr;     // ring storage, a heap array; null before allocate
    uint32_t m_Capacity = 0;    // elements
    uint32_t m_Count = 0;       // elements held
    uint32_t m_WriteIndex = 0;  // slot the next write fills
    uint32_t m_ReadIndex = 0;   // slot the next read empties
    uint32_t m_AllocState = 0;  // kAllocated while the stream owns m_pBuffer
    uint8_t m_HeapId = 0;       // heap of m_pBuffer
};

}  // namespace HLIB
