/*
 * Hands out 16-byte aligned blocks from mmapped segments, which are cut into chunks that carry
 * size and flags in a header and end at a fence. Allocation takes a free chunk from bins sorted by
 * size, or maps a new segment when none fits, and splits off what is left over; large requests get
 * a segment of their own. Freeing checks the header and the token behind the block, merges the
 * chunk with free neighbours and unmaps a segment that became wholly free. The HeapSpace record
 * lives at the start of its first segment, so destroying the space ends all its blocks at once.
 */
#include "HeapSpace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace TMS {

namespace {

constexpr std::size_t kHsAlign = 16;
constexpr std::size_t kHsHeader = 16;    // prevFoot + head
constexpr std::size_t kHsMinChunk = 32;  // header + two links
constexpr std::size_t kHsFence = 16;     // closing header of every segment
constexpr std::size_t kHsSmallLimit = 512;
constexpr int kHsBins = 32;

// Chunk sizes are multiples of 16, which leaves the low four bits of head free for these flags.
constexpr std::size_t kHsInUse = 1;      // this chunk is in use
constexpr std::size_t kHsPrevInUse = 2;  // the chunk before is in use
constexpr std::size_t kHsDirect = 4;     // chunk has a segment of its own
constexpr std::size_t kHsFlagMask = 15;

constexpr std::uint32_t kHsSegFirst = 1;
constexpr std::uint32_t kHsSegDirect = 2;

// An in-use chunk has only the first two fields; the caller's data starts where fd would be.
// prevFoot lies in this chunk but describes the one before it, which lets heapSpaceFree step
// backwards.
struct HsChunk {
  std::size_t prevFoot;  // size of the chunk before when it is free, else its footer
  std::size_t head;      // size | flags
  HsChunk* fd;           // free chunks only
  HsChunk* bk;
};

struct HsSegment {
  char* base;
  std::size_t size;
  std::uint32_t flags;
};

// The target must be a power of two: 17 rounded to 16 gives (17 + 15) & ~15 = 32, and 32 stays 32.
// The sum must not wrap, so callers bound their sizes first.
std::size_t hsRoundUp(std::size_t v, std::size_t to) { return (v + to - 1) & ~(to - 1); }

std::size_t hsCheckValue() {
  // Chosen once per process from the clock; low three bits clear, bit 3 set.
  static const std::size_t value = [] {
    const auto ticks = static_cast<std::size_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    // The token is this value XOR a page-aligned address, so it keeps bit 3 set. A free chunk's
    // size is a multiple of 16 and can therefore never equal a token in prevFoot.
    return ((ticks ^ static_cast<std::size_t>(0x5A5A5A5A5A5A5A5AULL)) & ~static_cast<std::size_t>(7)) |
           static_cast<std::size_t>(8);
  }();
  return value;
}

std::size_t hsPageSize() {
  static const std::size_t page = [] {
    const long p = ::sysconf(_SC_PAGESIZE);
    const std::size_t v = p > 0 ? static_cast<std::size_t>(p) : 4096;
    if ((v & (v - 1)) != 0) {
      std::fputs("****** HeapSpace: page size is not a power of two\n", stderr);
      std::abort();
    }
    return v;
  }();
  return page;
}

[[noreturn]] void hsCorrupted(const char* what) {
  std::fprintf(stderr, "****** HeapSpace: %s - the process stops\n", what);
  std::fflush(stderr);
  std::abort();
}

char* hsMap(std::size_t size) {
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

HsChunk* hsChunkAt(char* p) { return reinterpret_cast<HsChunk*>(p); }
char* hsBytes(HsChunk* c) { return reinterpret_cast<char*>(c); }
std::size_t hsSize(const HsChunk* c) { return c->head & ~kHsFlagMask; }

// A small bin holds one exact size (48 goes to bin 3), a large bin a power-of-two range: 600 has
// its top bit at 9 and goes to large bin 0, 1024 to large bin 1. The last bin takes everything
// from 2^40 up.
int hsBinIndex(std::size_t size, bool* small) {
  if (size < kHsSmallLimit) {
    *small = true;
    return static_cast<int>(size / kHsAlign);
  }
  *small = false;
  int bits = 0;
  for (std::size_t s = size; s > 1; s >>= 1) ++bits;
  const int idx = bits - 9;
  return idx >= kHsBins ? kHsBins - 1 : idx;
}

} // namespace

struct HeapSpace {
  std::size_t token = 0;  // this ^ check value: the footer of every in-use chunk
  HsChunk* smallBins[kHsBins] = {};
  HsChunk* largeBins[kHsBins] = {};
  std::vector<HsSegment> book;
  std::size_t footprint = 0;

  HsChunk** binFor(std::size_t size) {
    bool small = false;
    const int idx = hsBinIndex(size, &small);
    return small ? &smallBins[idx] : &largeBins[idx];
  }

  // The bin is chosen from head, so the size must be written there before the call.
  void link(HsChunk* c) {
    HsChunk** bin = binFor(hsSize(c));
    c->bk = nullptr;
    c->fd = *bin;
    if (*bin != nullptr) (*bin)->bk = c;
    *bin = c;
  }

  // Both neighbours must point back to c before a link is changed. A null bk means c leads its
  // list; the bin is then found from head, which must still hold the size c was linked with.
  void unlink(HsChunk* c) {
    if (c->fd != nullptr && c->fd->bk != c) hsCorrupted("damaged free list");
    if (c->bk != nullptr) {
      if (c->bk->fd != c) hsCorrupted("damaged free list");
      c->bk->fd = c->fd;
    } else {
      HsChunk** bin = binFor(hsSize(c));
      if (*bin != c) hsCorrupted("damaged free list");
      *bin = c->fd;
    }
    if (c->fd != nullptr) c->fd->bk = c->bk;
    c->fd = c->bk = nullptr;
  }

  // Marks c (of size) free, writes the size into the next chunk and bins it.
  void makeFree(HsChunk* c, std::size_t size) {
    c->head = size | (c->head & kHsPrevInUse);
    HsChunk* next = hsChunkAt(hsBytes(c) + size);
    next->prevFoot = size;
    next->head &= ~kHsPrevInUse;
    link(c);
  }

  // Hands out c (free, unlinked, of size >= want), splitting off the rest.
  void* use(HsChunk* c, std::size_t want) {
    const std::size_t size = hsSize(c);
    std::size_t taken = size;
    // A remainder too small to be a chunk stays with the block. From a chunk of 96, a want of 48
    // splits off 48, while a want of 80 would leave 16 and so takes all 96.
    if (size - want >= kHsMinChunk) {
      taken = want;
      HsChunk* rest = hsChunkAt(hsBytes(c) + want);
      // makeFree keeps this bit from the old head, and the bytes here may be leftover block data,
      // so head is set first. The chunk before the rest is c, which is about to be in use.
      rest->head = kHsPrevInUse;
      makeFree(rest, size - want);
    }
    c->head = taken | kHsInUse | (c->head & kHsPrevInUse);
    HsChunk* next = hsChunkAt(hsBytes(c) + taken);
    next->prevFoot = token;
    next->head |= kHsPrevInUse;
    return hsBytes(c) + kHsHeader;
  }

  HsChunk* findFree(std::size_t want) {
    bool small = false;
    int idx = hsBinIndex(want, &small);
    if (small) {
      // All chunks of a small bin have the same size, so the first chunk of the lowest filled bin
      // is the tightest fit.
      for (int i = idx; i < kHsBins; ++i) {
        if (smallBins[i] != nullptr) return smallBins[i];
      }
      idx = 0;
    }
    // Best fit within the first large bin that can hold the request; any
    // chunk of a higher bin is larger than every request of a lower one.
    for (int i = idx; i < kHsBins; ++i) {
      HsChunk* best = nullptr;
      for (HsChunk* c = largeBins[i]; c != nullptr; c = c->fd) {
        const std::size_t s = hsSize(c);
        if (s >= want && (best == nullptr || s < hsSize(best))) best = c;
      }
      if (best != nullptr) return best;
    }
    return nullptr;
  }

  // Lays out a fresh normal segment as one free chunk and a closing fence.
  HsChunk* addSegment(char* base, std::size_t size, std::size_t offset, std::uint32_t flags) {
    // The entry comes first: if push_back throws, the space is unchanged and the caller can simply
    // unmap the region.
    book.push_back(HsSegment{base, size, flags});
    footprint += size;
    HsChunk* fence = hsChunkAt(base + size - kHsFence);
    // A fence has size 0 and counts as in use, so merging forward stops here. It is written before
    // makeFree, which clears a flag in it.
    fence->head = kHsInUse;
    HsChunk* c = hsChunkAt(base + offset);
    // Nothing lies before the first chunk; this flag keeps heapSpaceFree from stepping back out of
    // the segment.
    c->head = kHsPrevInUse;
    makeFree(c, size - kHsFence - offset);
    return c;
  }

  // A result of book.size() means not found. Flags of 0 accept any segment with this base.
  std::size_t findSegment(const char* base, std::uint32_t flags) const {
    for (std::size_t i = 0; i < book.size(); ++i) {
      if (book[i].base == base && (book[i].flags & flags) == flags) return i;
    }
    return book.size();
  }

  void releaseSegment(std::size_t i) {
    // Copied because erase shifts later entries into this slot. Indexes found earlier are stale
    // afterwards.
    const HsSegment seg = book[i];
    book.erase(book.begin() + static_cast<std::ptrdiff_t>(i));
    footprint -= seg.size;
    ::munmap(seg.base, seg.size);
  }
};

namespace {

std::size_t hsStateSize() { return hsRoundUp(sizeof(HeapSpace), kHsAlign); }

} // namespace

HeapSpace* createHeapSpace(std::size_t capacity) {
  const std::size_t overhead = hsStateSize() + kHsFence + kHsHeader;
  if (capacity > std::numeric_limits<std::size_t>::max() / 2 - overhead - HEAPSPACE_GRANULARITY) {
    return nullptr;
  }
  (void)hsPageSize();
  // The sum is rounded to whole granules: a capacity of 65536 plus the overhead becomes 131072.
  const std::size_t size =
      capacity == 0 ? HEAPSPACE_GRANULARITY : hsRoundUp(capacity + overhead, HEAPSPACE_GRANULARITY);
  char* base = hsMap(size);
  if (base == nullptr) return nullptr;
  HeapSpace* space = nullptr;
  try {
    space = new (base) HeapSpace();
    space->token = reinterpret_cast<std::size_t>(space) ^ hsCheckValue();
    space->book.reserve(8);
    space->addSegment(base, size, hsStateSize(), kHsSegFirst);
  } catch (const std::bad_alloc&) {
    // The record lies inside the mapping, so its destructor, which frees the book's buffer, must
    // run before the pages go.
    if (space != nullptr) space->~HeapSpace();
    ::munmap(base, size);
    return nullptr;
  }
  return space;
}

void* heapSpaceAllocate(HeapSpace* space, std::size_t size) {
  if (space == nullptr || size > std::numeric_limits<std::size_t>::max() / 2) return nullptr;
  // Header included, sizes 0 to 16 need 32 bytes; 20 becomes 36 and then 48.
  std::size_t want = hsRoundUp(size + kHsHeader, kHsAlign);
  if (want < kHsMinChunk) want = kHsMinChunk;

  try {
    if (size >= HEAPSPACE_DIRECT_THRESHOLD) {
      // A request of 262144 gives a want of 262160 and a region of 327680, whose single chunk is
      // 327664 bytes long.
      const std::size_t regionSize = hsRoundUp(want + kHsFence + 31, HEAPSPACE_GRANULARITY);
      char* base = hsMap(regionSize);
      if (base == nullptr) return nullptr;
      try {
        space->book.push_back(HsSegment{base, regionSize, kHsSegDirect});
      } catch (const std::bad_alloc&) {
        ::munmap(base, regionSize);
        return nullptr;
      }
      space->footprint += regionSize;
      HsChunk* c = hsChunkAt(base);
      c->prevFoot = 0;
      c->head = (regionSize - kHsFence) | kHsInUse | kHsPrevInUse | kHsDirect;
      HsChunk* fence = hsChunkAt(base + regionSize - kHsFence);
      // The same footer as behind any other in-use chunk, so heapSpaceFree can check it before it
      // looks at kHsDirect.
      fence->prevFoot = space->token;
      fence->head = kHsInUse;
      return base + kHsHeader;
    }

    HsChunk* c = space->findFree(want);
    if (c == nullptr) {
      const std::size_t segSize = hsRoundUp(want + 48 + kHsFence, HEAPSPACE_GRANULARITY);
      char* base = hsMap(segSize);
      if (base == nullptr) return nullptr;
      try {
        c = space->addSegment(base, segSize, 0, 0);
      } catch (const std::bad_alloc&) {
        ::munmap(base, segSize);
        return nullptr;
      }
    }
    // Must precede use, which may shrink the size in head and would send unlink to the wrong bin.
    space->unlink(c);
    return space->use(c, want);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void heapSpaceFree(HeapSpace* space, void* block) {
  if (space == nullptr || block == nullptr) return;
  if ((reinterpret_cast<std::uintptr_t>(block) & (kHsAlign - 1)) != 0) hsCorrupted("misaligned block");
  HsChunk* c = hsChunkAt(static_cast<char*>(block) - kHsHeader);
  if ((c->head & kHsInUse) == 0) hsCorrupted("block is not in use");
  std::size_t size = hsSize(c);
  HsChunk* next = hsChunkAt(hsBytes(c) + size);
  if (next->prevFoot != space->token) hsCorrupted("footer does not name this heap space");

  if ((c->head & kHsDirect) != 0) {
    const std::size_t i = space->findSegment(hsBytes(c), kHsSegDirect);
    // The header alone does not decide what is unmapped: base and size must both match an entry of
    // the book.
    if (i == space->book.size() || space->book[i].size != size + kHsFence) {
      hsCorrupted("direct segment not in the book of regions");
    }
    space->releaseSegment(i);
    return;
  }

  // Two free chunks never touch, because each free merges both ways and the rest of a split is
  // followed by a chunk in use. One step in each direction is therefore enough.
  if ((c->head & kHsPrevInUse) == 0) {
    const std::size_t prevSize = c->prevFoot;
    HsChunk* prev = hsChunkAt(hsBytes(c) - prevSize);
    if (prevSize < kHsMinChunk || (prev->head & kHsInUse) != 0 || hsSize(prev) != prevSize) {
      hsCorrupted("damaged chunk before the block");
    }
    space->unlink(prev);
    c = prev;
    size += prevSize;
  }
  if ((next->head & kHsInUse) == 0) {
    space->unlink(next);
    size += hsSize(next);
  }

  // A segment (other than the first, which holds this record) that is free
  // from start to fence goes back to the system.
  const std::size_t i = space->findSegment(hsBytes(c), 0);
  // A 65536-byte segment is wholly free when its chunk has grown to 65520, as the fence takes the
  // other 16. The chunk is in no bin at this point, so no list still points into the unmapped
  // pages.
  if (i < space->book.size() && (space->book[i].flags & (kHsSegFirst | kHsSegDirect)) == 0 &&
      space->book[i].size == size + kHsFence) {
    space->releaseSegment(i);
    return;
  }
  c->head = size | (c->head & kHsPrevInUse);
  space->makeFree(c, size);
}

std::size_t destroyHeapSpace(HeapSpace* space) {
  if (space == nullptr) return 0;
  std::vector<HsSegment> book;
  // Moved to a local first, because the record and its book end before the segments are walked.
  book.swap(space->book);
  space->~HeapSpace();
  std::size_t released = 0;
  // The first segment holds the record itself: it goes last.
  for (auto it = book.rbegin(); it != book.rend(); ++it) {
    if ((it->flags & kHsSegFirst) != 0) continue;
    released += it->size;
    ::munmap(it->base, it->size);
  }
  for (const HsSegment& seg : book) {
    if ((seg.flags & kHsSegFirst) != 0) {
      released += seg.size;
      ::munmap(seg.base, seg.size);
    }
  }
  return released;
}

std::size_t heapSpaceFootprint(const HeapSpace* space) { return space == nullptr ? 0 : space->footprint; }

std::size_t heapSpaceSegmentCount(const HeapSpace* space) {
  return space == nullptr ? 0 : space->book.size();
}

} // namespace TMS
