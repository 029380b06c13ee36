#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <mutex>

// The memory of the large pictures a paint lays out from their tables:
// blocks of 2 MB, aligned on 2 MB, the pictures one after the other. A
// paint only writes into a block whose memory is there already: the
// decoding thread makes each block and touches every page of it
// (prepareBlock), so that the page faults and the clearing of the pages
// happen on that thread, never in a paint (a first paint that lays out a
// MB or two would otherwise pay a page fault and a cleared page for every
// 4 kB). No huge-page hint: with its pages faulted in ahead it spares a
// paint nothing, and it may have the kernel compact memory synchronously.
// No block is made before a paint needs one: a paint that finds no room
// lays its picture out in memory of its own and asks for a block
// (wantsBlock), which is then ready for the next. The cache keeps its
// pictures for good, so that a block is rarely left part empty; one whose
// pictures are all gone is given back. Any thread; a paint never waits for
// another thread's work here (the lock guards a few fields only).
namespace UIWidgets {

class PictureArena {
public:
    static PictureArena& instance();

    // A 32-bit image of size and format in the block made ready; a plain
    // image for a picture below kMinBytes or above a block, or when the
    // ready block has no room for it (a block is then wanted).
    QImage image(QSize size, QImage::Format format);
    // A paint found no room for a picture since the last block was made.
    bool wantsBlock() const;
    // Makes a new block ready when one is wanted or the one made last has
    // no room left for a large picture (or none was made), its pages
    // touched on the calling thread (never a paint's): true when it made
    // one.
    bool prepareBlock();

    static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
    static constexpr qint64 kMinBytes = 256 * 1024;

private:
    struct Block {
        uchar* base = nullptr;
        std::size_t used = 0;
        int live = 0;  // images over it
    };
    PictureArena() = default;
    static Block* newBlock();
    static void dropBlock(Block* block);
    // The cleanup of an image over a block (its last copy gone).
    static void release(void* info);

    mutable std::mutex m_lock;
    // Under m_lock:
    Block* m_current = nullptr;  // the block made ready last
    bool m_wanted = false;
};

}  // namespace UIWidgets
