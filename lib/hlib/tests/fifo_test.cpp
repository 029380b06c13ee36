/*
 * Checks a ring buffer of 1, 2 or 4 byte elements whose state is a write and a read position. Each
 * position packs a wrap count and an index, and the number of elements held follows from comparing
 * the two. Writes and reads move as many elements as they can and report the number through a
 * pointer, with the return code telling a full transfer from a partial one. Some tests read or set
 * the positions directly, so they depend on this packing.
 */
#include "hlib_fifo.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The top 8 bits count wraps modulo 256 and the low 24 hold the index. That is why the largest
// capacity is 0x1000000: its last index, 0xFFFFFF, still fits.
uint32_t wrapsOf(uint32_t position) { return position >> 24; }
uint32_t indexOf(uint32_t position) { return position & 0xFFFFFF; }

TEST(FifoTest, InitRefusesBadSizesAndCapacities)
{
    uint32_t storage[4] = {};
    hlib_fifo_t fifo{};
    struct Row {
        const char* what;
        uint16_t elementSize;
        uint32_t capacity;
        void* buffer;
        HResult want;
    };
    // The largest-capacity row passes a buffer of only 16 bytes. That works because the test only
    // initialises the FIFO and never moves data through it.
    const Row rows[] = {
        {"size 1", 1, 4, storage, 0},
        {"size 2", 2, 4, storage, 0},
        {"size 4", 4, 4, storage, 0},
        {"size 3", 3, 4, storage, HLIB_FIFO_E_PARAM},
        {"size 8", 8, 4, storage, HLIB_FIFO_E_PARAM},
        {"size 0", 0, 4, storage, HLIB_FIFO_E_PARAM},
        {"largest capacity", 1, 0x1000000, storage, 0},
        {"capacity above the largest", 1, 0x1000001, storage, HLIB_FIFO_E_PARAM},
        {"no buffer", 1, 4, nullptr, HLIB_FIFO_E_PARAM},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(hlib_fifoInit(row.elementSize, row.capacity, row.buffer, &fifo), row.want);
    }
    EXPECT_EQ(hlib_fifoInit(1, 4, storage, nullptr), HLIB_FIFO_E_PARAM);
}

TEST(FifoTest, CapacityFourWalkthrough)
{
    uint16_t storage[4] = {};
    hlib_fifo_t fifo{};
    ASSERT_EQ(hlib_fifoInit(2, 4, storage, &fifo), 0u);

    const uint16_t in[6] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
    int32_t written = -1;
    // Six offered, four fit: the first four are kept and the rest dropped, with the count telling
    // the caller where to resume.
    EXPECT_EQ(hlib_fifoWrite(6, in, &written, &fifo), HLIB_FIFO_E_PARTIAL);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(hlib_fifoGetFreeCount(&fifo), 0u);
    EXPECT_EQ(hlib_fifoGetCount(&fifo), 4u);
    // Full: indices equal, wraps one apart.
    EXPECT_EQ(wrapsOf(fifo.writePosition), 1u);
    EXPECT_EQ(indexOf(fifo.writePosition), 0u);

    uint16_t out[4] = {};
    int32_t count = -1;
    // Three of four are taken, so the code says one is still waiting. The next read asks for
    // three, gets the last one and returns 0: a short read is no error unless nothing was there.
    EXPECT_EQ(hlib_fifoRead(3, out, &count, &fifo), HLIB_FIFO_W_MORE);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[0], 0x1111);
    EXPECT_EQ(out[2], 0x3333);
    EXPECT_EQ(hlib_fifoRead(3, out, &count, &fifo), 0u);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(out[0], 0x4444);
    EXPECT_EQ(hlib_fifoRead(3, out, &count, &fifo), HLIB_FIFO_E_EMPTY);
    EXPECT_EQ(count, 0);

    // After 4 writes and 4 reads both positions show wrap 1, index 0.
    EXPECT_EQ(fifo.writePosition, 0x01000000u);
    EXPECT_EQ(fifo.readPosition, 0x01000000u);
    EXPECT_EQ(hlib_fifoGetCount(&fifo), 0u);
}

TEST(FifoTest, WrapCountRollsOverAt256AndFullStaysFull)
{
    uint32_t storage[1] = {};
    hlib_fifo_t fifo{};
    ASSERT_EQ(hlib_fifoInit(4, 1, storage, &fifo), 0u);
    const uint32_t value = 0xCAFEBABE;
    uint32_t out = 0;
    int32_t n = 0;
    // With capacity 1 each write moves the index from 0 back to 0 and adds one wrap, so 255 rounds
    // bring both positions to 0xFF000000.
    for (int i = 0; i < 255; ++i) {
        ASSERT_EQ(hlib_fifoWrite(1, &value, &n, &fifo), 0u);
        ASSERT_EQ(hlib_fifoRead(1, &out, &n, &fifo), 0u);
    }
    EXPECT_EQ(fifo.writePosition, 0xFF000000u);
    // Writing now wraps the write count to 0 while the read count is 255:
    // still one element held, not an empty FIFO.
    ASSERT_EQ(hlib_fifoWrite(1, &value, &n, &fifo), 0u);
    EXPECT_EQ(fifo.writePosition, 0u);
    EXPECT_EQ(hlib_fifoGetCount(&fifo), 1u);
    // A full FIFO reports a partial write of 0 elements.
    EXPECT_EQ(hlib_fifoWrite(1, &value, &n, &fifo), HLIB_FIFO_E_PARTIAL);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(hlib_fifoRead(1, &out, &n, &fifo), 0u);
    EXPECT_EQ(out, value);
    EXPECT_EQ(fifo.readPosition, 0u);
}

TEST(FifoTest, InconsistentPositionsMoveNothing)
{
    unsigned char storage[4] = {};
    struct Row {
        const char* what;
        uint32_t writePosition;
        uint32_t readPosition;
    };
    // With capacity 4 the rows would mean 2 x 4 = 8 held, 4 + 1 = 5 held, -1 held, and an index of
    // 9 where 3 is the last.
    const Row rows[] = {
        {"wraps two apart", 0x02000000, 0x00000000},
        {"more held than the capacity", 0x01000001, 0x00000000},
        {"write behind read in the same wrap", 0x00000001, 0x00000002},
        {"index beyond the capacity", 0x00000009, 0x00000000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        hlib_fifo_t fifo{};
        ASSERT_EQ(hlib_fifoInit(1, 4, storage, &fifo), 0u);
        fifo.writePosition = row.writePosition;
        fifo.readPosition = row.readPosition;
        unsigned char data[2] = {1, 2};
        int32_t n = -1;
        // The error comes back in the same return value as a count, so a caller must compare with
        // it before using the number.
        EXPECT_EQ(hlib_fifoGetCount(&fifo), HLIB_FIFO_E_INCONSISTENT);
        EXPECT_EQ(hlib_fifoGetFreeCount(&fifo), HLIB_FIFO_E_INCONSISTENT);
        EXPECT_EQ(hlib_fifoWrite(2, data, &n, &fifo), HLIB_FIFO_E_INCONSISTENT);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(hlib_fifoRead(2, data, &n, &fifo), HLIB_FIFO_E_INCONSISTENT);
        EXPECT_EQ(fifo.writePosition, row.writePosition);
        EXPECT_EQ(fifo.readPosition, row.readPosition);
        // Reset is the way out of a state in which reads and writes refuse to move anything.
        EXPECT_EQ(hlib_fifoReset(&fifo), 0u);
        EXPECT_EQ(hlib_fifoGetCount(&fifo), 0u);
    }
    EXPECT_EQ(hlib_fifoGetCount(nullptr), HLIB_FIFO_E_INCONSISTENT);
    EXPECT_EQ(hlib_fifoRead(1, storage, nullptr, nullptr), HLIB_FIFO_E_INCONSISTENT);
}

}  // namespace
