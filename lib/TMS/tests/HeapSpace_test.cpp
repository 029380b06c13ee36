/*
 * Exercises the heap of a thread at two levels: through ThreadHeapManager, which has to be
 * prepared with a name and a size before it gives out blocks, and through the plain heapSpace
 * functions. The tests follow the segment count and the footprint, which rise when a large block
 * is allocated and fall back when it is freed. A wrong free is expected to end the process, so
 * those cases run as death tests.
 */
#include "HeapSpace.h"
#include "ThreadHeapManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(ThreadHeapTest, SmallHeapTakesOneSegment) {
  TMS::ThreadHeapManager heap;
  ASSERT_EQ(heap.prepare("Worker", 20000), 0u);
  EXPECT_EQ(heap.getSegmentCount(), 1u);
  EXPECT_EQ(heap.getFootprint(), TMS::HEAPSPACE_GRANULARITY);
  EXPECT_STREQ(heap.getName(), "Worker");
  EXPECT_EQ(heap.reserved(), -1);
}

TEST(ThreadHeapTest, UnpreparedHeapGivesNothing) {
  TMS::ThreadHeapManager heap;
  EXPECT_STREQ(heap.getName(), "");
  EXPECT_EQ(heap.allocate(16, 0, nullptr), nullptr);
  EXPECT_EQ(heap.free(nullptr, 0), 0x80000000u);
  // A null name is replaced by a fixed text here, while the unprepared manager above answers an
  // empty name.
  TMS::ThreadHeapManagerImpl unnamed(nullptr, 0);
  EXPECT_STREQ(unnamed.getName(), "(Unknown)");
}

TEST(ThreadHeapTest, LargeBlockHasASegmentOfItsOwn) {
  TMS::ThreadHeapManager heap;
  ASSERT_EQ(heap.prepare("Worker", 20000), 0u);
  const std::size_t before = heap.getFootprint();
  // 300000 bytes cannot fit into the first segment of 64 KiB, so the heap has to add a second one.
  void* big = heap.allocate(300000, 0, nullptr);
  ASSERT_NE(big, nullptr);
  std::memset(big, 0xA5, 300000);
  EXPECT_EQ(heap.getSegmentCount(), 2u);
  EXPECT_GE(heap.getFootprint(), before + 300000);
  EXPECT_EQ(heap.free(big, 0), 0u);
  EXPECT_EQ(heap.getSegmentCount(), 1u);
  EXPECT_EQ(heap.getFootprint(), before);
}

// Random allocations and frees: blocks never overlap, contents survive, and
// once everything is freed the heap is back to its first segment.
TEST(ThreadHeapTest, RandomWorkloadKeepsBlocksIntactAndReturnsSegments) {
  TMS::HeapSpace* space = TMS::createHeapSpace(20000);
  ASSERT_NE(space, nullptr);
  std::mt19937 rng(12345);
  struct Block {
    std::uint8_t* data;
    std::size_t size;
    std::uint8_t fill;
  };
  std::vector<Block> live;
  for (int step = 0; step < 4000; ++step) {
    // About two steps in three allocate, so the live set grows; an empty set always allocates,
    // because a free needs a block to pick.
    if (live.empty() || rng() % 3 != 0) {
      const std::size_t size = (rng() % 4 == 0) ? 1 + rng() % 20000 : 1 + rng() % 300;
      auto* p = static_cast<std::uint8_t*>(TMS::heapSpaceAllocate(space, size));
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
      const auto fill = static_cast<std::uint8_t>(rng());
      std::memset(p, fill, size);
      live.push_back({p, size, fill});
    } else {
      const std::size_t i = rng() % live.size();
      const Block b = live[i];
      // An overlapping neighbour would have written its own fill byte into this block, so the
      // contents are compared just before the free.
      for (std::size_t k = 0; k < b.size; ++k) ASSERT_EQ(b.data[k], b.fill) << "block damaged";
      TMS::heapSpaceFree(space, b.data);
      // The order of live blocks does not matter, so the last one fills the gap.
      live[i] = live.back();
      live.pop_back();
    }
  }
  for (const Block& b : live) TMS::heapSpaceFree(space, b.data);
  EXPECT_EQ(TMS::heapSpaceSegmentCount(space), 1u);
  EXPECT_EQ(TMS::destroyHeapSpace(space), TMS::HEAPSPACE_GRANULARITY);
}

TEST(ThreadHeapDeathTest, BlockFreedToAnotherHeapStopsTheProcess) {
  // This style runs the statement in a newly started test process instead of continuing in a bare
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TMS::ThreadHeapManager a;
        TMS::ThreadHeapManager b;
        (void)a.prepare("A", 20000);
        (void)b.prepare("B", 20000);
        void* block = a.allocate(64, 0, nullptr);
        (void)b.free(block, 0);
      },
      "footer does not name this heap space");
}

TEST(ThreadHeapDeathTest, DoubleFreeStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TMS::ThreadHeapManager a;
        (void)a.prepare("A", 20000);
        void* block = a.allocate(64, 0, nullptr);
        (void)a.free(block, 0);
        (void)a.free(block, 0);
      },
      "HeapSpace");
}

} // namespace
