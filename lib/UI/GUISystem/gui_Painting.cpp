#include "gui_Painting.h"
#include "gui_PaintCaches.h"
#include "gui_PicturePalette.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/mman.h>

namespace UIWidgets {

namespace {

qint64 aheadClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The decoding thread leaves the cores to a screen being painted: it starts
// no picture while a paint asked for a picture it did not hold within the
// last kAheadPaintQuietMs (a screen's first paint asks for dozens), and
// waits no longer than kAheadPaintYieldMs in all for one picture. It keeps
// the priority of the GUI thread: it takes locks the GUI thread takes too
// (the resources', the image readers', the allocator's), and a thread of
// lower priority kept from its core on a busy machine while it holds one
// would keep the GUI thread waiting.
constexpr qint64 kAheadPaintQuietMs = 30;
constexpr int kAheadPaintYieldMs = 300;

// The pixmap of a picture decoded ahead: one byte a pixel where its table
// allows (see PalettePicture::toIndexedImage), otherwise the image taken over.
QPixmap aheadPixmap(QImage image)
{
    if (image.format() == QImage::Format_Indexed8) {
        return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
    }
    return QPixmap::fromImage(std::move(image));
}

// The memory of the large pictures laid out again from their tables while a
// screen is painted: blocks of 2 MB, aligned and given to the kernel as one
// huge page each where it has them, the pictures one after the other. The
// first writes to memory new to the process cost several ms a MB in pages
// of 4 kB (a fault and a cleared page each), a tenth of that in a huge page:
// a screen's first paint lays out a MB or two. The cache keeps its pictures
// for good, so that a block is rarely left part empty; one whose pictures
// are all gone is given back. Any thread.
class AheadPictureArena {
public:
    static AheadPictureArena& instance()
    {
        static AheadPictureArena* arena = new AheadPictureArena;  // outlives every picture
        return *arena;
    }

    // A 32-bit image of size and format over a block; a plain image for a
    // picture below kMinBytes or above a block, or when no block can be had.
    QImage image(QSize size, QImage::Format format)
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
            Block* fresh = newBlock();
            if (fresh == nullptr) {
                return QImage(size, format);
            }
            if (m_current != nullptr && m_current->live == 0) {
                dropBlock(m_current);
            }
            m_current = fresh;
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

private:
    static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
    static constexpr qint64 kMinBytes = 256 * 1024;
    struct Block {
        uchar* base = nullptr;
        std::size_t used = 0;
        int live = 0;  // images over it
    };

    static Block* newBlock()
    {
        // Twice the size mapped, then trimmed to a block on a 2 MB boundary.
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
        (void)madvise(base, kBlockBytes, MADV_HUGEPAGE);  // small pages where the kernel has none
        auto* block = new Block;
        block->base = base;
        return block;
    }

    static void dropBlock(Block* block)
    {
        (void)munmap(block->base, kBlockBytes);
        delete block;
    }

    // The cleanup of an image over a block (its last copy gone).
    static void release(void* info)
    {
        AheadPictureArena& arena = instance();
        auto* block = static_cast<Block*>(info);
        std::lock_guard<std::mutex> guard(arena.m_lock);
        if (--block->live == 0 && block != arena.m_current) {
            dropBlock(block);
        }
    }

    std::mutex m_lock;
    Block* m_current = nullptr;
};

// A picture held in a table laid out again as the image its pixmap keeps: in
// one byte a pixel where it may be, otherwise in 32 bits, a large one in
// the arena's memory (an opaque one in the format its pixmap takes).
QImage aheadLaidOut(const PalettePicture& table)
{
    if (table.isIndexable()) {
        return table.toIndexedImage();
    }
    const QImage::Format format = table.isOpaque() ? QImage::Format_RGB32 : table.format();
    QImage image = table.toImageIn(AheadPictureArena::instance().image(table.size(), format));
    return image.isNull() ? table.toImage() : image;
}

// A picture read from its file as the decoding ahead keeps it: in one byte
// a pixel where its values allow (see PalettePicture::toIndexedImage).
QPixmap aheadLoadPicture(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.format() == QImage::Format_ARGB32) {
        const PalettePicture table = PalettePicture::fromImage(image);
        if (table.isIndexable()) {
            return aheadPixmap(table.toIndexedImage());
        }
    }
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

}  // namespace

// The pictures decoded ahead and the thread that decodes them. The lock
// guards every member; the thread only reads the resources and fills
// decoded. The pictures given first wait there as images (a paint takes
// them over as they are), imageLimit bytes in all; the others in a table of
// their pixel values where they have few (PalettePicture: a few kB for most
// pictures), until a paint lays them out again and takes them over. The
// first paint that takes one of a group's pictures from its table (the
// group: the pictures under the same top folder, ":/SelChView/" say) sets
// the thread on laying out the group's other pictures as images while the
// paint goes on (the screen being painted shows them next): a paint that
// asks for the one the thread lays out right now lays it out itself (the
// thread's copy is dropped). The GUI thread never waits on the lock while
// the thread may hold it (a thread of low priority on a busy machine may be
// kept from its core while it holds it): a paint that finds it taken reads
// its picture from the file.
struct GUIResourceCache::AheadState {
    mutable std::mutex lock;
    std::atomic<bool> busy{false};  // running, readable without the lock
    std::atomic<qint64> paintAskedMs{-1};  // a paint last asked for a picture not in the cache
    mutable std::condition_variable idle;
    QStringList queue;          // folders still to decode
    QStringList layOut;         // pictures in tables to lay out, first
    QSet<QString> groupsLaidOut;  // the groups set on their way
    bool layOutGroups = true;   // a picture taken sets the thread on its group (GUI thread only)
    QSet<QString> given;        // every folder ever given
    QHash<QString, PalettePicture> decoded;
    QSet<QString> skip;         // pictures in the cache when the folders were given
    // Read from their files while the lock was taken: added to skip with the
    // next paint that takes the lock (GUI thread only).
    QStringList skipLater;
    // The bytes of the pictures held as images since the decoding began
    // (those taken over since too: what a screen built meanwhile took is
    // in the cache).
    qint64 imageBytes = 0;
    qint64 imageLimit = GUIResourceCache::kDecodedAheadImageBytes;
    bool running = false;       // the thread works (or is about to)
    std::atomic<bool> stop{false};
    std::thread worker;
};

GUIResourceCache& GUIResourceCache::instance()
{
    static GUIResourceCache cache;
    return cache;
}

GUIResourceCache::GUIResourceCache() : m_ahead(new AheadState) {}

GUIResourceCache::~GUIResourceCache()
{
    stopDecoding();
    delete m_ahead;
}

void GUIResourceCache::decodeAhead(const QStringList& folders)
{
    std::unique_lock<std::mutex> guard(m_ahead->lock);
    for (const QString& folder : folders) {
        if (!m_ahead->given.contains(folder)) {
            m_ahead->given.insert(folder);
            m_ahead->queue.append(folder);
        }
    }
    for (auto it = m_pixmaps.constBegin(); it != m_pixmaps.constEnd(); ++it) {
        m_ahead->skip.insert(it.key());
    }
    m_ahead->stop = false;
    startAheadThread(guard);
}

void GUIResourceCache::startAheadThread(std::unique_lock<std::mutex>& guard) const
{
    if (m_ahead->running || m_ahead->stop || (m_ahead->queue.isEmpty() && m_ahead->layOut.isEmpty())) {
        return;
    }
    // The last thread has ended (it clears running as its last step).
    if (m_ahead->worker.joinable()) {
        guard.unlock();
        m_ahead->worker.join();
        guard.lock();
    }
    m_ahead->running = true;
    m_ahead->busy = true;
    m_ahead->worker = std::thread([this] { decodeQueuedFolders(); });
}

void GUIResourceCache::decodeQueuedFolders() const
{
    std::unique_lock<std::mutex> guard(m_ahead->lock);
    while (!m_ahead->stop && (!m_ahead->queue.isEmpty() || !m_ahead->layOut.isEmpty())) {
        if (!m_ahead->layOut.isEmpty()) {
            // A picture of a group being painted, laid out again as an image
            // that its paint takes over as it is.
            const QString path = m_ahead->layOut.takeFirst();
            auto held = m_ahead->decoded.constFind(path);
            if (held == m_ahead->decoded.constEnd() || !held->isPaletted()) {
                continue;
            }
            const PalettePicture table = held.value();
            guard.unlock();
            const QImage image = aheadLaidOut(table);
            guard.lock();
            auto still = m_ahead->decoded.find(path);
            // (Gone: a paint took the table meanwhile and laid it out itself.)
            if (!image.isNull() && still != m_ahead->decoded.end() && still->isPaletted()) {
                still.value() = PalettePicture::keeping(image);
            }
            continue;
        }
        const QString folder = m_ahead->queue.takeFirst();
        guard.unlock();
        QStringList paths;
        if (QFileInfo(folder).isFile()) {
            paths.append(folder);  // one picture named on its own
        }
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            paths.append(files.next());
        }
        for (const QString& path : paths) {
            for (int waited = 0; waited < kAheadPaintYieldMs && !m_ahead->stop &&
                                 aheadClockMs() - m_ahead->paintAskedMs < kAheadPaintQuietMs;
                 waited += 5) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            guard.lock();
            const bool wanted = !m_ahead->stop && !m_ahead->decoded.contains(path) && !m_ahead->skip.contains(path);
            guard.unlock();
            if (!wanted) {
                continue;
            }
            QImageReader reader(path);
            QImage image = reader.read();
            if (image.isNull()) {
                continue;
            }
            PalettePicture held;
            // A picture of few values with soft edges (as read, before its
            // values are premultiplied) is kept in one byte a pixel: as an
            // image of its indices within the bytes given, in its table
            // beyond them.
            if (image.format() == QImage::Format_ARGB32) {
                PalettePicture table = PalettePicture::fromImage(image);
                if (table.isIndexable()) {
                    const qint64 indexedBytes = static_cast<qint64>(image.width()) * image.height();
                    guard.lock();
                    const bool asImage = m_ahead->imageBytes + indexedBytes <= m_ahead->imageLimit;
                    guard.unlock();
                    held = asImage ? PalettePicture::keeping(table.toIndexedImage()) : std::move(table);
                }
            }
            if (held.isNull()) {
                // The raster pixmap's own format: taking it over is then free.
                if (image.hasAlphaChannel() && image.format() != QImage::Format_ARGB32_Premultiplied) {
                    image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                }
                guard.lock();
                const bool asImage = m_ahead->imageBytes + image.sizeInBytes() <= m_ahead->imageLimit;
                guard.unlock();
                held = asImage ? PalettePicture::keeping(image) : PalettePicture::fromImage(image);
            }
            image = QImage();
            guard.lock();
            // A paint that asked for it meanwhile read it itself: the cache
            // holds that one, this one would only sit here.
            if (!m_ahead->stop && !m_ahead->skip.contains(path)) {
                if (!held.isPaletted()) {
                    m_ahead->imageBytes += held.sizeInBytes();
                }
                m_ahead->decoded.insert(path, std::move(held));
            }
            guard.unlock();
        }
        guard.lock();
    }
    m_ahead->running = false;
    m_ahead->busy = false;
    m_ahead->idle.notify_all();
}

void GUIResourceCache::setDecodedAheadImageBytes(qint64 bytes)
{
    std::lock_guard<std::mutex> guard(m_ahead->lock);
    m_ahead->imageLimit = bytes;
}

bool GUIResourceCache::isDecodingAhead() const
{
    return m_ahead->busy;
}

void GUIResourceCache::waitDecodedAhead() const
{
    std::unique_lock<std::mutex> guard(m_ahead->lock);
    m_ahead->idle.wait(guard, [this] { return !m_ahead->running; });
}

int GUIResourceCache::decodedAheadCount() const
{
    std::lock_guard<std::mutex> guard(m_ahead->lock);
    return m_ahead->decoded.size();
}

qint64 GUIResourceCache::decodedAheadBytes() const
{
    std::lock_guard<std::mutex> guard(m_ahead->lock);
    qint64 bytes = 0;
    for (const PalettePicture& held : m_ahead->decoded) {
        bytes += held.sizeInBytes();
    }
    return bytes;
}

qint64 GUIResourceCache::pictureBytes() const
{
    qint64 bytes = 0;
    for (const QPixmap& picture : m_pixmaps) {
        bytes += static_cast<qint64>(picture.width()) * picture.height() * ((picture.depth() + 7) / 8);
    }
    return bytes;
}

void GUIResourceCache::stopDecodingAhead()
{
    stopDecoding();
    std::lock_guard<std::mutex> guard(m_ahead->lock);
    m_ahead->decoded.clear();
    m_ahead->imageBytes = 0;
    m_ahead->given.clear();
    m_ahead->groupsLaidOut.clear();
}

void GUIResourceCache::stopDecoding()
{
    {
        std::lock_guard<std::mutex> guard(m_ahead->lock);
        m_ahead->stop = true;
    }
    if (m_ahead->worker.joinable()) {
        m_ahead->worker.join();
    }
    std::lock_guard<std::mutex> guard(m_ahead->lock);
    m_ahead->running = false;
    m_ahead->busy = false;
    m_ahead->queue.clear();
    m_ahead->layOut.clear();
}

void GUIResourceCache::setLayingOutGroupsAhead(bool on)
{
    m_ahead->layOutGroups = on;
}

void GUIResourceCache::layOutGroupAhead(std::unique_lock<std::mutex>& guard, const QString& path) const
{
    // The group: the top folder of the path (the selected-channel view's folder
    // for any picture under it, at any depth).
    const int first = path.indexOf(QLatin1Char('/'), path.startsWith(QLatin1String(":/")) ? 2 : 1);
    if (first < 0 || m_ahead->stop || !m_ahead->layOutGroups) {
        return;
    }
    const QString group = path.left(first + 1);
    if (m_ahead->groupsLaidOut.contains(group)) {
        return;
    }
    m_ahead->groupsLaidOut.insert(group);
    for (auto it = m_ahead->decoded.constBegin(); it != m_ahead->decoded.constEnd(); ++it) {
        if (it->isPaletted() && it.key().startsWith(group)) {
            m_ahead->layOut.append(it.key());
        }
    }
    startAheadThread(guard);
}

HResult GUIResourceCache::addFont(std::int32_t id, const QFont& font)
{
    if (m_fonts.contains(id)) {
        return 0x80000000u;
    }
    m_fonts.insert(id, font);
    return 0;
}

QPixmap loadPicture(const QString& path)
{
    // Decoded into an image that the pixmap then takes over: converted to the
    // pixmap's format in place, where QPixmap::load converts into a copy.
    QImageReader reader(path);
    QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

HResult GUIResourceCache::addPixmap(const QString& path, bool load)
{
    if (m_pixmaps.contains(path) || m_unread.contains(path)) {
        return 0x80000000u;
    }
    // Read when first asked for: a screen registers the pictures of every
    // look it may take and shows one.
    if (load) {
        m_unread.insert(path);
    } else {
        m_pixmaps.insert(path, QPixmap());
    }
    return 0;
}

void GUIResourceCache::clear()
{
    stopDecoding();
    {
        std::lock_guard<std::mutex> guard(m_ahead->lock);
        m_ahead->decoded.clear();
        m_ahead->imageBytes = 0;
        m_ahead->imageLimit = kDecodedAheadImageBytes;
        m_ahead->given.clear();
        m_ahead->skip.clear();
        m_ahead->groupsLaidOut.clear();
        m_ahead->layOutGroups = true;
    }
    m_fonts.clear();
    m_pixmaps.clear();
    m_unread.clear();
    m_missing.clear();
}

QFont GUIResourceCache::font(std::int32_t id) const
{
    return m_fonts.value(id, QFont());
}

const QPixmap& GUIResourceCache::pixmap(QPixmap& scratch, const QString& path) const
{
    auto it = m_pixmaps.constFind(path);
    if (it != m_pixmaps.constEnd()) {
        return it.value();
    }
    scratch = QPixmap();
    if (path.isEmpty()) {
        return scratch;
    }
    // Kept from its first paint on: the next screen that paints it, or this
    // one opened again, does not decode it again; one that cannot be read
    // is kept as missing (below).
    QPixmap picture;
    // Decoded ahead: taken over as it is, or laid out again into an image
    // the pixmap takes over without a copy. One the thread lays out right
    // now is laid out here too (the thread's copy is dropped, as it finds
    // the entry gone): a paint never waits for the thread.
    // (What a screen built ahead asks for holds nobody up.)
    if (m_ahead->layOutGroups) {
        m_ahead->paintAskedMs = aheadClockMs();
    }
    std::unique_lock<std::mutex> guard(m_ahead->lock, std::try_to_lock);
    if (guard.owns_lock()) {
        for (const QString& read : qAsConst(m_ahead->skipLater)) {
            m_ahead->skip.insert(read);
            m_ahead->decoded.remove(read);
        }
        m_ahead->skipLater.clear();
        auto ahead = m_ahead->decoded.find(path);
        if (ahead != m_ahead->decoded.end()) {
            PalettePicture held = std::move(ahead.value());
            m_ahead->decoded.erase(ahead);
            m_ahead->skip.insert(path);  // the cache holds it from now on
            if (held.isPaletted()) {
                layOutGroupAhead(guard, path);
            }
            guard.unlock();
            // A screen built ahead lays out what it asks for in memory of its
            // own; a paint into the arena's.
            picture = aheadPixmap(held.isPaletted() && m_ahead->layOutGroups ? aheadLaidOut(held)
                                  : held.isIndexable()                      ? held.toIndexedImage()
                                                                            : held.takeImage());
        }
    }
    if (picture.isNull()) {
        // A screen built ahead asks in idle time: what it asks for is kept as
        // the decoding ahead keeps it (one byte a pixel where its values
        // allow), as the screen may wait long before it is shown.
        picture = m_ahead->layOutGroups ? loadPicture(path) : aheadLoadPicture(path);
        // Not decoded ahead any more: it is in the cache from now on.
        if (guard.owns_lock()) {
            m_ahead->skip.insert(path);
        } else {
            m_ahead->skipLater.append(path);
        }
    }
    if (guard.owns_lock()) {
        guard.unlock();
    }
    const bool registered = m_unread.remove(path);
    if (picture.isNull()) {
        // Said once, however many paints ask for it.
        if (!m_missing.contains(path)) {
            m_missing.insert(path);
            qWarning("[W] GUIResourceCache: the picture %s cannot be read", qPrintable(path));
        }
        // Its folder is there but not the picture: it stays missing, and no
        // paint tries to read it again. Without its folder (the pictures
        // not registered yet) a later paint tries again.
        if (!registered && !QFileInfo(QFileInfo(path).path()).isDir()) {
            return scratch;
        }
    }
    return m_pixmaps.insert(path, std::move(picture)).value();
}

namespace {
bool g_paintCachesEnabled = true;
}  // namespace

bool paintCachesEnabled() { return g_paintCachesEnabled; }

void setPaintCachesEnabled(bool enabled) { g_paintCachesEnabled = enabled; }

// ---------------------------------------------------------------------------

void fitMargins(int length, int& first, int& second)
{
    if (length < first + second) {
        first = length / 2;
        second = length - first;
    }
}

void tileCount(int target, int source, int& whole, int& partial)
{
    if (source <= 0 || target <= 0) {
        whole = 0;
        partial = 0;
        return;
    }
    whole = target / source;
    partial = target % source;
}

namespace {

QRect shrunk(const QRect& r)
{
    return QRect(r.topLeft(), QPoint(r.right() - 1, r.bottom() - 1));
}

void drawPlaceholder(QPainter& painter, const QRect& rect)
{
    painter.save();
    painter.setBrush(Qt::lightGray);
    painter.setPen(QPen(Qt::darkYellow, 1));
    painter.drawRect(shrunk(rect));
    painter.restore();
}

// Draws source pieces repeated along one row or column.
void tileRow(QPainter& painter, const QPixmap& picture, int targetX, int targetY, int srcX, int srcY, int srcW,
             int srcH, int targetW)
{
    int whole = 0;
    int partial = 0;
    tileCount(targetW, srcW, whole, partial);
    int x = targetX;
    for (int i = 0; i < whole; ++i) {
        painter.drawPixmap(QPoint(x, targetY), picture, QRect(srcX, srcY, srcW, srcH));
        x += srcW;
    }
    if (partial > 0) {
        painter.drawPixmap(QPoint(x, targetY), picture, QRect(srcX, srcY, partial, srcH));
    }
}

}  // namespace

HResult drawBackground(QPainter& painter, const QRect& rect, int type, const QString& spec)
{
    if (type == 0) {
        return 0;
    }
    if (type == 1) {
        const QColor color(spec);
        painter.save();
        painter.setBrush(color);
        painter.setPen(QPen(color, 1));
        painter.drawRect(shrunk(rect));
        painter.restore();
        return 0;
    }
    QPixmap scratch;
    const QPixmap& picture = GUIResourceCache::instance().pixmap(scratch, spec);
    if (picture.isNull()) {
        drawPlaceholder(painter, rect);
        return 0;
    }
    if (type == 2) {
        painter.drawPixmap(rect.topLeft(), picture);
    } else if (type == 3) {
        (void)drawNinePatch(painter, rect, picture, 25, 25, 25, 25);
    }
    return 0;
}

HResult drawEmptyFace(QPainter& painter, const QRect& rect)
{
    painter.save();
    painter.setBrush(Qt::darkGray);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(shrunk(rect));
    painter.restore();
    return 0;
}

HResult drawFace(QPainter& painter, const QRect& rect, int textFlags, const QString& text, const FaceStyle& style,
                 bool handled)
{
    const char* background =
        (handled && style.backgroundHandled != nullptr) ? style.backgroundHandled : style.background;
    (void)drawBackground(painter, rect, style.backgroundType, QString::fromUtf8(background));
    QString icon = QString::fromUtf8((handled && style.iconHandled != nullptr) ? style.iconHandled : style.icon);
    QString label = text;
    static const QRegularExpression resource(QStringLiteral("^:/.*"));
    if (resource.match(text).hasMatch()) {
        icon = text;
        label.clear();
    }
    QPixmap scratch;
    const QPixmap* picture = nullptr;
    if (!icon.isEmpty()) {
        picture = &GUIResourceCache::instance().pixmap(scratch, icon);
    }
    const bool hasIcon = picture != nullptr && !picture->isNull();
    if (!label.isEmpty() && !hasIcon) {
        return drawText(painter, rect, label, style.fontId, style.textColor, textFlags, -1);
    }
    if (hasIcon && label.isEmpty()) {
        painter.drawPixmap(QPoint(rect.left() + (rect.width() - picture->width()) / 2,
                                  rect.top() + (rect.height() - picture->height()) / 2),
                           *picture);
        return 0;
    }
    if (hasIcon) {
        painter.drawPixmap(QPoint(15, rect.top() + (rect.height() - picture->height()) / 2), *picture);
        const QRect labelRect(QPoint(picture->width() + 25, rect.top()), rect.bottomRight());
        return drawText(painter, labelRect, label, style.fontId, style.textColor, Qt::AlignLeft | Qt::AlignVCenter,
                        -1);
    }
    return 0;
}

HResult drawPixmap(QPainter& painter, const QPoint& topLeft, const QString& path)
{
    QPixmap scratch;
    painter.drawPixmap(topLeft, GUIResourceCache::instance().pixmap(scratch, path));
    return 0;
}

HResult drawNinePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int left, int right, int top,
                      int bottom)
{
    if (left < 0 || right < 0 || top < 0 || bottom < 0) {
        return 0x80000000u;
    }
    if (picture.isNull() || rect.width() <= 0 || rect.height() <= 0) {
        return 0;
    }
    fitMargins(rect.width(), left, right);
    fitMargins(rect.height(), top, bottom);
    const int cw = picture.width() - left - right;
    const int ch = picture.height() - top - bottom;
    const int tw = rect.width() - left - right;
    const int th = rect.height() - top - bottom;
    const int x0 = rect.left();
    const int y0 = rect.top();
    const int xr = rect.right() - right + 1;
    const int yb = rect.bottom() - bottom + 1;
    // Top row.
    painter.drawPixmap(QPoint(x0, y0), picture, QRect(0, 0, left, top));
    tileRow(painter, picture, x0 + left, y0, left, 0, cw, top, tw);
    painter.drawPixmap(QPoint(xr, y0), picture, QRect(left + cw, 0, right, top));
    // Middle rows.
    int whole = 0;
    int partial = 0;
    tileCount(th, ch, whole, partial);
    auto middleRow = [&](int y, int h) {
        painter.drawPixmap(QPoint(x0, y), picture, QRect(0, top, left, h));
        tileRow(painter, picture, x0 + left, y, left, top, cw, h, tw);
        painter.drawPixmap(QPoint(xr, y), picture, QRect(left + cw, top, right, h));
    };
    int y = y0 + top;
    for (int i = 0; i < whole; ++i) {
        middleRow(y, ch);
        y += ch;
    }
    if (partial > 0) {
        middleRow(y, partial);
    }
    // Bottom row.
    painter.drawPixmap(QPoint(x0, yb), picture, QRect(0, top + ch, left, bottom));
    tileRow(painter, picture, x0 + left, yb, left, top + ch, cw, bottom, tw);
    painter.drawPixmap(QPoint(xr, yb), picture, QRect(left + cw, top + ch, right, bottom));
    return 0;
}

HResult drawNinePatch(QPainter& painter, const QRect& rect, const QString& path, int left, int right, int top,
                      int bottom)
{
    QPixmap scratch;
    return drawNinePatch(painter, rect, GUIResourceCache::instance().pixmap(scratch, path), left, right, top, bottom);
}

HResult drawHorizontalThreePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int left, int right)
{
    const int top = picture.height() / 2;
    return drawNinePatch(painter, rect, picture, left, right, top, picture.height() - top);
}

HResult drawHorizontalThreePatch(QPainter& painter, const QRect& rect, const QString& path, int left, int right)
{
    QPixmap scratch;
    return drawHorizontalThreePatch(painter, rect, GUIResourceCache::instance().pixmap(scratch, path), left, right);
}

HResult drawVerticalThreePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int top, int bottom)
{
    const int left = picture.width() / 2;
    return drawNinePatch(painter, rect, picture, left, picture.width() - left, top, bottom);
}

HResult drawVerticalThreePatch(QPainter& painter, const QRect& rect, const QString& path, int top, int bottom)
{
    QPixmap scratch;
    return drawVerticalThreePatch(painter, rect, GUIResourceCache::instance().pixmap(scratch, path), top, bottom);
}

HResult drawText(QPainter& painter, const QRect& rect, const QString& text, std::int32_t fontId, const QColor& color,
                 int flags, int lineSpacing, QRect* bounding)
{
    painter.save();
    painter.setPen(QPen(color, 1));
    painter.setFont(GUIResourceCache::instance().font(fontId));
    if (lineSpacing < 0) {
        painter.drawText(rect, flags, text, bounding);
        painter.restore();
        return 0;
    }
    if (bounding != nullptr) {
        *bounding = QRect();
    }
    const int lineFlags = (flags & ~(Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline)) | Qt::AlignTop;
    QRect line = rect;
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        QRect b;
        painter.drawText(line, lineFlags, part, &b);
        if (bounding != nullptr) {
            *bounding = bounding->united(b);
        }
        line.setTop(line.top() + lineSpacing);
    }
    painter.restore();
    return 0;
}

QString elideText(const QString& text, std::int32_t fontId, int maxWidth, const QString& suffix)
{
    const QFontMetrics metrics(GUIResourceCache::instance().font(fontId));
    if (metrics.horizontalAdvance(text) <= maxWidth) {
        return text;
    }
    const int suffixWidth = metrics.horizontalAdvance(suffix);
    const int limit = text.size() - 2;
    int length = limit < 0 ? 0 : limit;
    for (int n = 0; n <= limit; ++n) {
        if (metrics.horizontalAdvance(text.left(n)) + suffixWidth > maxWidth) {
            length = n > 0 ? n - 1 : 0;
            break;
        }
    }
    return text.left(length) + suffix;
}

bool textFits(const QString& text, std::int32_t fontId, int maxWidth)
{
    const QFontMetrics metrics(GUIResourceCache::instance().font(fontId));
    return metrics.horizontalAdvance(text) <= maxWidth;
}

QSize pixmapSize(const QString& path)
{
    QPixmap scratch;
    const QPixmap& picture = GUIResourceCache::instance().pixmap(scratch, path);
    return picture.isNull() ? QSize() : picture.size();
}

}  // namespace UIWidgets
