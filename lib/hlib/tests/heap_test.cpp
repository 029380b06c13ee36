/*
 * Checks the heap functions and the HDataStream queue that takes its storage from them. A heap is
 * chosen by number and only heap 0 is registered, so heap 1 serves as the failing case throughout.
 * Each block has an 8-byte header in front of the data, which the tests read through heapHeaderOf.
 * Trace flags and the Tracked log are static state that outlives a test, so the tests using them
 * put them back before they end.
 */
#include "hlib_heap.h"

#include "hlib_datastream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Only for pointers returned by hlib_malloc or hlib_heapNewArray. The header's bytes may be read
// only until the block is freed.
const unsigned char* heapHeaderOf(const void* data)
{
    return static_cast<const unsigned char*>(data) - HLIB_HEAP_HEADER_SIZE;
}

TEST(HeapTest, MallocRefusesUnregisteredHeapsAndBadSizes)
{
    struct Row {
        const char* what;
        uint8_t heap;
        uint32_t size;
    };
    // The header keeps the size in three bytes, so 0xFFFFFF is the largest size and 0x1000000 the
    // first one refused.
    const Row rows[] = {
        {"heap 1 is not registered", 1, 16},
        {"heap 31 is not registered", 31, 16},
        {"heap 32 is outside the registry", 32, 16},
        {"heap 255 is outside the registry", 255, 16},
        {"size 0", 0, 0},
        {"size 0x1000000", 0, 0x1000000},
        {"size 0xFFFFFFFF", 0, 0xFFFFFFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(hlib_malloc(row.heap, "test", row.size), nullptr);
    }
    EXPECT_EQ(hlib_free(nullptr), H_FAIL);
}

TEST(HeapTest, MallocWritesTheHeaderAndZeroFills)
{
    // 0x123456 has three different bytes, so a wrong byte order would show: the header must read
    // 0, 0x12, 0x34, 0x56, high byte first. 0xFFFFFF is the upper limit.
    for (uint32_t size : {1u, 0x123456u, 0xFFFFFFu}) {
        SCOPED_TRACE(size);
        auto* data = static_cast<unsigned char*>(hlib_malloc(0, "HeapTest", size));
        ASSERT_NE(data, nullptr);
        const unsigned char* header = heapHeaderOf(data);
        EXPECT_EQ(header[0], 0);
        EXPECT_EQ(header[1], (size >> 16) & 0xFF);
        EXPECT_EQ(header[2], (size >> 8) & 0xFF);
        EXPECT_EQ(header[3], size & 0xFF);
        EXPECT_EQ(header[4] | header[5] | header[6] | header[7], 0);
        const std::vector<unsigned char> zeros(size, 0);
        EXPECT_EQ(std::memcmp(data, zeros.data(), size), 0);
        EXPECT_EQ(hlib_free(data), H_OK);
    }
}

TEST(HeapTest, RegistryHoldsOnlyTheGlobalHeap)
{
    HLIB::IHeapManager* global = hlib_getHeapManager(0);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global, &HLIB::GlobalHeapManager::getInstance());
    EXPECT_STREQ(global->getName(), "GlobalHeapManager");
    EXPECT_EQ(global->reserved(), -1);
    EXPECT_EQ(global->free(nullptr, 0), H_FAIL);
    EXPECT_EQ(hlib_getHeapManager(1), nullptr);
    EXPECT_EQ(hlib_getHeapManager(32), nullptr);

    // Setting a flag on an unregistered heap fails and leaves it reading 0.
    EXPECT_EQ(hlib_setHeapTraceFlag(1, 1), H_FAIL);
    EXPECT_EQ(hlib_getHeapTraceFlag(1), 0);
    EXPECT_EQ(hlib_setHeapTraceFlag(0, 0), H_OK);
    EXPECT_EQ(hlib_getHeapTraceFlag(0), 0);
}

// Keeps the low 32 bits of an address, the form the trace lines print, so on a 64-bit system the
// upper half is missing from both sides of the comparison.
std::string hex8(const void* p)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu));
    return text;
}

TEST(HeapTest, TraceLinesNameTheHeapBlockSizeAndTag)
{
    ASSERT_EQ(hlib_setHeapTraceFlag(0, 1), H_OK);
    testing::internal::CaptureStdout();
    void* data = hlib_malloc(0, "HVariant::m_Value.m_pString", 16);
    const HResult freed = hlib_free(data);
    void* untagged = hlib_malloc(0, nullptr, 1);
    (void)hlib_free(untagged);
    const std::string out = testing::internal::GetCapturedStdout();
    // Tracing goes off before the first check on the blocks, as a failing ASSERT would return and
    // leave it on for later tests.
    ASSERT_EQ(hlib_setHeapTraceFlag(0, 0), H_OK);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(freed, H_OK);

    // The manager is asked for the data plus the 8-byte header.
    const std::string block = hex8(heapHeaderOf(data));
    const std::string expected = "     GlobalHeapManager::new    > " + block +
                                 " (          24) = HVariant::m_Value.m_pString\n"
                                 "     GlobalHeapManager::delete > " + block + "\n";
    // Only the start is compared, because the lines of the untagged block follow.
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    EXPECT_NE(out.find("(           9) = ????\n"), std::string::npos) << out;
}

// Elements that log their construction and destruction.
struct Tracked {
    // log must point to a live vector whenever a Tracked is constructed or destroyed, since both
    // write through it without a check.
    static std::vector<int>* log;
    static int next;
    int serial;
    int value = 7;
    Tracked() : serial(next++) { log->push_back(serial); }
    Tracked(const Tracked& other) : serial(next++), value(other.value) { log->push_back(serial); }
    Tracked& operator=(const Tracked&) = default;
    // Logs -serial - 1 rather than -serial, so that destroying serial 0 gives -1 and differs from
    // its construction.
    ~Tracked() { log->push_back(-serial - 1); }
};
std::vector<int>* Tracked::log = nullptr;
int Tracked::next = 0;

TEST(HeapTest, HeapArraysConstructAndDestroyInOrder)
{
    std::vector<int> log;
    Tracked::log = &log;
    Tracked::next = 0;

    Tracked* array = hlib_heapNewArray<Tracked>(0, 3, "Tracked");
    ASSERT_NE(array, nullptr);
    const unsigned char* header = heapHeaderOf(array);
    EXPECT_EQ(header[0], 0);
    // For an array the header's size field holds the number of elements, not bytes.
    // hlib_heapDeleteArray is given no count, yet destroys exactly these three.
    EXPECT_EQ(header[3], 3);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
    log.clear();
    EXPECT_EQ(hlib_heapDeleteArray(array), H_OK);
    // Serials 0, 1, 2 are destroyed in that same order, first element first, the opposite of what
    // delete[] does.
    EXPECT_EQ(log, (std::vector<int>{-1, -2, -3}));

    {
        // The enclosing block matters: model's destructor writes to the log, so it has to run
        // before Tracked::log is set to null below.
        Tracked model;
        model.value = 42;
        Tracked* copies = hlib_heapNewArray<Tracked>(0, 2, "Tracked", model);
        ASSERT_NE(copies, nullptr);
        // 42 shows that the elements were copied from the model; default construction would have
        // left 7.
        EXPECT_EQ(copies[0].value, 42);
        EXPECT_EQ(copies[1].value, 42);
        EXPECT_EQ(hlib_heapDeleteArray(copies), H_OK);
    }

    unsigned char* bytes = hlib_heapNewArray<unsigned char>(0, 5, "bytes", 0xA5);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[4], 0xA5);
    EXPECT_EQ(hlib_heapDeleteArray(bytes), H_OK);
    Tracked::log = nullptr;
}

TEST(HeapTest, HeapArraysRefuseBadCountsAndHeaps)
{
    EXPECT_EQ(hlib_heapNewArray<int>(0, 0, "none"), nullptr);
    // The count has the same 24-bit limit as a size in bytes.
    EXPECT_EQ(hlib_heapNewArray<int>(0, 0x1000000, "too many"), nullptr);
    EXPECT_EQ(hlib_heapNewArray<int>(1, 4, "heap 1"), nullptr);
    // Count x size beyond 32 bits is refused, not wrapped.
    struct Big {
        unsigned char bytes[1024];
    };
    // The count alone is allowed, so only the product can be refused: 0xFFFFFF x 1024 =
    // 0x3FFFFFC00, which cut to 32 bits would pass as 0xFFFFFC00.
    EXPECT_EQ(hlib_heapNewArray<Big>(0, 0xFFFFFF, "huge"), nullptr);
    EXPECT_EQ(hlib_heapDeleteArray<int>(nullptr), H_FAIL);
}

// ---------------------------------------------------------------------------
// HDataStream
// ---------------------------------------------------------------------------

TEST(DataStreamTest, WriteIsAllOrNothingAndReadTakesWhatIsThere)
{
    HLIB::HDataStream<unsigned char> stream;
    ASSERT_EQ(stream.allocate(0, 8), 0u);
    const unsigned char six[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(stream.write(six, 6), 0u);
    const unsigned char three[3] = {7, 8, 9};
    // 6 held + 3 offered = 9, one more than the capacity, so none of the three is stored and the
    // count stays 6.
    EXPECT_EQ(stream.write(three, 3), HLIB::HDATASTREAM_E_FULL);
    EXPECT_EQ(stream.getCount(), 6u);

    unsigned char out[10] = {};
    int32_t count = -1;
    EXPECT_EQ(stream.read(out, 10, &count), 0u);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(std::memcmp(out, six, 6), 0);
    EXPECT_EQ(stream.read(out, 10, &count), 0u);  // empty is no error
    EXPECT_EQ(count, 0);
}

TEST(DataStreamTest, IndicesWrapAtTheCapacity)
{
    HLIB::HDataStream<unsigned char> stream;
    ASSERT_EQ(stream.allocate(0, 8), 0u);
    // A plain model of the queue: bytes go in at the back when a write succeeds and must come out
    // at the front in the same order.
    std::vector<unsigned char> expected;
    unsigned char next = 0;
    // Write 5 / read 3 repeatedly: the indices wrap many times.
    for (int round = 0; round < 20; ++round) {
        unsigned char in[5];
        for (unsigned char& b : in) {
            b = next++;
        }
        const HResult rc = stream.write(in, 5);
        // The count after each round runs 2, 4, then 4 + 5 = 9 doesn't fit and the read leaves 1,
        // then 3, 5, and a refusal again. Round 5 fills the 8 bytes exactly. The bytes of a
        // refused write are skipped in the numbering, so if any had been stored, later reads would
        // differ from the model.
        if (rc == HLIB::HDATASTREAM_E_FULL) {
            EXPECT_GT(stream.getCount() + 5, 8u);
        } else {
            ASSERT_EQ(rc, 0u);
            expected.insert(expected.end(), in, in + 5);
        }
        unsigned char out[3];
        int32_t count = 0;
        ASSERT_EQ(stream.read(out, 3, &count), 0u);
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(out[i], expected.front());
            expected.erase(expected.begin());
        }
    }
    EXPECT_EQ(stream.getCount(), expected.size());
}

TEST(DataStreamTest, RefusesWithoutStorageAndBadArguments)
{
    HLIB::HDataStream<unsigned char> stream;
    const unsigned char b = 1;
    unsigned char out = 0;
    int32_t count = -1;
    EXPECT_EQ(stream.write(&b, 1), HLIB::HDATASTREAM_E_NOBUFFER);
    EXPECT_EQ(stream.read(&out, 1, &count), HLIB::HDATASTREAM_E_NOBUFFER);
    // The count is set to 0 even when the read is refused, so a caller that ignores the code
    // doesn't use a stale number.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(stream.allocate(0, 0), HLIB::HDATASTREAM_E_PARAM);
    // Heap 1 isn't registered, so the allocation fails and the stream stays without storage.
    EXPECT_EQ(stream.allocate(1, 8), HLIB::HDATASTREAM_E_NOMEM);
    EXPECT_FALSE(stream.isAllocated());
    EXPECT_EQ(stream.getCapacity(), 0u);
    ASSERT_EQ(stream.allocate(0, 4), 0u);
    // Storage is present from here on, so these refusals come from the arguments and not from a
    // missing buffer.
    EXPECT_EQ(stream.write(nullptr, 1), HLIB::HDATASTREAM_E_PARAM);
    EXPECT_EQ(stream.write(&b, 0), HLIB::HDATASTREAM_E_PARAM);
    EXPECT_EQ(stream.read(nullptr, 1, nullptr), HLIB::HDATASTREAM_E_PARAM);
    EXPECT_EQ(stream.read(&out, 0, nullptr), HLIB::HDATASTREAM_E_PARAM);
    // A second allocate replaces the storage and empties the queue.
    ASSERT_EQ(stream.write(&b, 1), 0u);
    ASSERT_EQ(stream.allocate(0, 2), 0u);
    EXPECT_EQ(stream.getCount(), 0u);
    EXPECT_EQ(stream.getCapacity(), 2u);
}

TEST(DataStreamTest, ElementRingCopiesObjectsInAndOut)
{
    HLIB::HDataStream<std::string> ring;
    std::string one;
    EXPECT_EQ(ring.read(one), HLIB::HDATASTREAM_E_NOBUFFER);
    ASSERT_EQ(ring.allocate(0, 2), 0u);
    const std::string in[3] = {"first", "second", "third"};
    uint32_t written = 0;
    // Unlike the byte stream's write above, this one stores what fits, two of three, and returns
    // success. The caller has to look at written to notice the rest.
    EXPECT_EQ(ring.write(in, 3, &written), 0u);
    EXPECT_EQ(written, 2u);
    ASSERT_EQ(ring.read(one), 0u);
    EXPECT_EQ(one, "first");
    ASSERT_EQ(ring.read(one), 0u);
    EXPECT_EQ(one, "second");
    // Reading a single element from an empty ring is an error, whereas the block read above
    // returns 0 with a count of 0. The target keeps its old value.
    EXPECT_EQ(ring.read(one), HLIB::HDATASTREAM_E_EMPTY);
    EXPECT_EQ(one, "second");
}

}  // namespace
