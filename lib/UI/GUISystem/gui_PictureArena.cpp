#include "gui_PictureArena.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace UIWidgets {

PictureArena& PictureArena::instance()
{
    static PictureArena* arena = new PictureArena;  // outlives every picture
    return *arena;
}

QImage PictureArena::image(QSize size, QImage::Format format)
{
    const qint64 bytesPerLine = static_cast<qint64>(size.width()) * 4;
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < kMinBytes || bytes > static_cast<qint64>(kBlockBytes) ||
        QImage::toPixelFormat(format).bitsPerPixel() != 32) {
        return QImage(size, format);
    }
    const std::size_t taken = (static_cast<std::size_t>(bytes) + 63u) & ~std::size_t{63};
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_current == nullptr || m_current->used + taken > kBlockBytes) {
        m_wanted = true;
        return QImage(size, format);
    }
    uchar* data = m_current->base + m_current->used;
    QImage image(data, size.width(), size.height(), static_cast<int>(bytesPerLine), format, &release, m_current);
    if (image.isNull()) {
        return QImage(size, format);
    }
    m_current->used += taken;
    ++m_current->live;
    return image;
}

bool PictureArena::wantsBlock() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_wanted;
}

bool PictureArena::prepareBlock()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const bool roomy = m_current != nullptr && kBlockBytes - m_current->used >= static_cast<std::size_t>(kMinBytes);
        if (!m_wanted && roomy) {
            return false;
        }
    }
    Block* fresh = newBlock();
    if (fresh == nullptr) {
        return false;
    }
    // Every page written once: faulted in (and cleared) now, on this
    // thread.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    for (std::size_t at = 0; at < kBlockBytes; at += page) {
        static_cast<volatile uchar*>(fresh->base)[at] = 0;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_current != nullptr && m_current->live == 0) {
        dropBlock(m_current);
    }
    m_current = fresh;
    m_wanted = false;
    return true;
}

PictureArena::Block* PictureArena::newBlock()
{
    // Twice the size mapped, then trimmed to a block on a 2 MB boundary
    // (one huge page where the kernel makes them of its own accord).
    void* raw = mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kBlockBytes - 1) & ~(std::uintptr_t{kBlockBytes} - 1);
    if (aligned > start) {
        (void)munmap(raw, aligned - start);
    }
    const std::uintptr_t end = start + 2 * kBlockBytes;
    if (end > aligned + kBlockBytes) {
        (void)munmap(reinterpret_cast<void*>(aligned + kBlockBytes), end - aligned - kBlockBytes);
    }
    auto* base = reinterpret_cast<uchar*>(aligned);
    // No huge-page hint: its pages are all faulted in by prepareBlock, off
    // the paints, so that a huge page would spare a paint nothing, and the
    // kernel (defrag=madvise) may compact memory synchronously to find one.
    auto* block = new Block;
    block->base = base;
    return block;
}

void PictureArena::dropBlock(Block* block)
{
    (void)munmap(block->base, kBlockBytes);
    delete block;
}

void PictureArena::release(void* info)
{
    PictureArena& arena = instance();
    auto* block = static_cast<Block*>(info);
    std::lock_guard<std::mutex> guard(arena.m_lock);
    if (--block->live == 0 && block != arena.m_current) {
        dropBlock(block);
    }
}

}  // namespace UIWidgets
