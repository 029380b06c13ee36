/*
 * Runs a ring queue of 1, 2 or 4 byte elements over a buffer the caller supplies. A position packs
 * a slot index in its low 24 bits and a wrap counter in its high 8 bits, so that equal indices
 * still tell empty from full. Reads and writes first have fifoCount validate the structure and
 * derive the number held, then copy elements one by one and advance their own position.
 * hlib_fifoInit must come first, and nothing here takes a lock.
 */
#include "hlib_fifo.h"

#include <cstring>

namespace {

constexpr uint32_t kFifoIndexMask = 0x00FFFFFF;

uint32_t fifoIndex(uint32_t position) { return position & kFifoIndexMask; }
uint32_t fifoWraps(uint32_t position) { return position >> 24; }

// Elements held, or false when the positions are inconsistent.
bool fifoCount(const hlib_fifo_t* fifo, uint32_t* count)
{
    if (fifo == nullptr || fifo->capacity > HLIB_FIFO_MAX_CAPACITY ||
        (fifo->elementSize != 1 && fifo->elementSize != 2 && fifo->elementSize != 4) ||
        (fifo->buffer == nullptr && fifo->capacity > 0)) {
        return false;
    }
    const uint32_t writeIndex = fifoIndex(fifo->writePosition);
    const uint32_t readIndex = fifoIndex(fifo->readPosition);
    if (fifo->capacity > 0 && (writeIndex >= fifo->capacity || readIndex >= fifo->capacity)) {
        return false;
    }
    // Masking to 8 bits keeps the difference right when the counter rolls over: write wraps 0 and
    // read wraps 255 give 1. The writer can be at most one lap ahead.
    const uint32_t d = (fifoWraps(fifo->writePosition) - fifoWraps(fifo->readPosition)) & 0xFF;
    if (d > 1) {
        return false;
    }
    // With capacity 8, write index 2 and read index 6 one lap apart, 2 - 6 + 8 = 4 are held. Equal
    // indices give 0 on the same lap and 8 one lap apart.
    int64_t n = static_cast<int64_t>(writeIndex) - static_cast<int64_t>(readIndex);
    if (d == 1) {
        n += fifo->capacity;
    }
    if (n < 0 || n > static_cast<int64_t>(fifo->capacity)) {
        return false;
    }
    *count = static_cast<uint32_t>(n);
    return true;
}

uint32_t fifoAdvance(uint32_t position, uint32_t capacity)
{
    uint32_t index = fifoIndex(position) + 1;
    uint32_t wraps = fifoWraps(position);
    if (index >= capacity) {
        index = 0;
        wraps = (wraps + 1) & 0xFF;
    }
    return (wraps << 24) | index;
}

}  // namespace

HResult hlib_fifoInit(uint16_t elementSize, uint32_t capacity, void* buffer, hlib_fifo_t* fifo)
{
    if (fifo == nullptr || (elementSize != 1 && elementSize != 2 && elementSize != 4) ||
        capacity > HLIB_FIFO_MAX_CAPACITY || (buffer == nullptr && capacity > 0)) {
        return HLIB_FIFO_E_PARAM;
    }
    fifo->elementSize = elementSize;
    fifo->capacity = capacity;
    fifo->buffer = buffer;
    fifo->writePosition = 0;
    fifo->readPosition = 0;
    return 0;
}

HResult hlib_fifoReset(hlib_fifo_t* fifo)
{
    if (fifo == nullptr) {
        return HLIB_FIFO_E_INCONSISTENT;
    }
    fifo->writePosition = 0;
    fifo->readPosition = 0;
    return 0;
}

HResult hlib_fifoClear(hlib_fifo_t* fifo) { return hlib_fifoReset(fifo); }

uint32_t hlib_fifoGetCount(const hlib_fifo_t* fifo)
{
    uint32_t count = 0;
    // The error code shares the return type with the count, so callers must compare against it
    // before using the number.
    return fifoCount(fifo, &count) ? count : HLIB_FIFO_E_INCONSISTENT;
}

uint32_t hlib_fifoGetFreeCount(const hlib_fifo_t* fifo)
{
    uint32_t count = 0;
    return fifoCount(fifo, &count) ? fifo->capacity - count : HLIB_FIFO_E_INCONSISTENT;
}

HResult hlib_fifoRead(uint32_t maxCount, void* out, int32_t* count, hlib_fifo_t* fifo)
{
    if (count != nullptr) {
        *count = 0;
    }
    uint32_t held = 0;
    if (!fifoCount(fifo, &held)) {
        return HLIB_FIFO_E_INCONSISTENT;
    }
    if (held == 0) {
        return HLIB_FIFO_E_EMPTY;
    }
    if (out == nullptr && maxCount > 0) {
        return HLIB_FIFO_E_PARAM;
    }
    const uint32_t n = maxCount < held ? maxCount : held;
    const auto* src = static_cast<const unsigned char*>(fifo->buffer);
    auto* dst = static_cast<unsigned char*>(out);
    const std::size_t size = fifo->elementSize;
    for (uint32_t i = 0; i < n; ++i) {
        std::memcpy(dst + i * size, src + fifoIndex(fifo->readPosition) * size, size);
        fifo->readPosition = fifoAdvance(fifo->readPosition, fifo->capacity);
    }
    if (count != nullptr) {
        *count = static_cast<int32_t>(n);
    }
    // held is the count before the read: with 5 held and maxCount 3, 3 are taken and the warning
    // tells of the 2 left. A maxCount of 0 takes nothing and also gets it.
    return held > maxCount ? HLIB_FIFO_W_MORE : 0;
}

HResult hlib_fifoWrite(uint32_t n, const void* data, int32_t* written, hlib_fifo_t* fifo)
{
    if (written != nullptr) {
        *written = 0;
    }
    uint32_t held = 0;
    if (!fifoCount(fifo, &held)) {
        return HLIB_FIFO_E_INCONSISTENT;
    }
    if (data == nullptr && n > 0) {
        return HLIB_FIFO_E_PARAM;
    }
    const uint32_t room = fifo->capacity - held;
    const uint32_t m = n < room ? n : room;
    const auto* src = static_cast<const unsigned char*>(data);
    auto* dst = static_cast<unsigned char*>(fifo->buffer);
    const std::size_t size = fifo->elementSize;
    for (uint32_t i = 0; i < m; ++i) {
        std::memcpy(dst + fifoIndex(fifo->writePosition) * size, src + i * size, size);
        fifo->writePosition = fifoAdvance(fifo->writePosition, fifo->capacity);
    }
    if (written != nullptr) {
        *written = static_cast<int32_t>(m);
    }
    // What fitted stays queued: with 2 slots free and n 5, written is 2 and the caller still has
    // the last 3 to send.
    return m < n ? HLIB_FIFO_E_PARTIAL : 0;
}
