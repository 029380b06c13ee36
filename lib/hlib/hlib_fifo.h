#pragma once

// Element FIFO over caller memory. The write and read positions hold the
// index of the next element in bits 0..23 and a wrap count (modulo 256) in
// bits 24..31, so that a full FIFO (wraps differ by one, indices equal) and an
// empty one (wraps and indices equal) are told apart. The FIFO never
// allocates and has no lock: one writer and one reader serialised by the
// user's own lock.

#include "hlib_result.h"

#include <cstdint>

struct hlib_fifo_t {
    uint16_t elementSize;     // 1, 2 or 4 bytes
    uint32_t capacity;        // elements, at most HLIB_FIFO_MAX_CAPACITY
    void* buffer;             // caller memory of capacity elements; not owned
    uint32_t writePosition;   // wraps << 24 | index of the next element to write
    uint32_t readPosition;    // wraps << 24 | index of the next element to read
};

constexpr uint32_t HLIB_FIFO_MAX_CAPACITY = 0x1000000;

constexpr HResult HLIB_FIFO_E_PARAM = 0x80000001u;       // bad size, capacity or pointer
constexpr HResult HLIB_FIFO_E_PARTIAL = 0x80000002u;     // write: not all elements fitted
constexpr HResult HLIB_FIFO_E_EMPTY = 0x80000003u;       // read: nothing held
constexpr HResult HLIB_FIFO_W_MORE = 4;                  // read: elements remain
constexpr HResult HLIB_FIFO_E_INCONSISTENT = 0x80000005u; // positions inconsistent, or null FIFO

// Element size 1, 2 or 4, capacity at most 0x1000000, a buffer (may be null
// only with capacity 0); else 0x80000001. Both positions 0.
[[nodiscard]] HResult hlib_fifoInit(uint16_t elementSize, uint32_t capacity, void* buffer,
                                    hlib_fifo_t* fifo);
// Both positions 0; 0 (0x80000005 for a null FIFO).
[[nodiscard]] HResult hlib_fifoReset(hlib_fifo_t* fifo);
// Same as hlib_fifoReset.
[[nodiscard]] HResult hlib_fifoClear(hlib_fifo_t* fifo);
// Elements held, or 0x80000005 when the positions are inconsistent.
[[nodiscard]] uint32_t hlib_fifoGetCount(const hlib_fifo_t* fifo);
// capacity - count, or 0x80000005 when the positions are inconsistent.
[[nodiscard]] uint32_t hlib_fifoGetFreeCount(const hlib_fifo_t* fifo);
// Copies min(maxCount, held) elements to out and writes their number to count
// (may be null). 4 when elements remain, else 0; 0x80000003 (count 0) when
// empty; 0x80000005 when inconsistent (nothing moves); 0x80000001 for a null
// out with maxCount above 0.
[[nodiscard]] HResult hlib_fifoRead(uint32_t maxCount, void* out, int32_t* count,
                                    hlib_fifo_t* fifo);
// Copies min(n, free) elements in and writes their number to written (may be
// null). 0x80000002 when not all fitted, else 0; 0x80000005 when inconsistent
// (nothing moves); 0x80000001 for null data with n above 0.
[[nodiscard]] HResult hlib_fifoWrite(uint32_t n, const void* data, int32_t* written,
                                     hlib_fifo_t* fifo);
