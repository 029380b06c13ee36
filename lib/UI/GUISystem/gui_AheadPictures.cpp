#include "gui_AheadPictures.h"

#include "gui_PictureArena.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>

#include <chrono>
#include <exception>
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

std::thread aheadStartThread(std::function<void()> work)
{
    return std::thread(std::move(work));
}

std::atomic<AheadPictures::ThreadStart> g_aheadThreadStart{&aheadStartThread};

// The bytes of a picture laid out in 32 bits a pixel.
qint64 aheadPaintBytes(QSize size)
{
    return static_cast<qint64>(size.width()) * 4 * size.height();
}

// A picture of many values in the format its pixmap takes, in memory of
// its own (taken over by the pixmap without a conversion): read, whose
// pixels may lie in the thread's read buffer, copied or converted.
QImage aheadOwnPaintImage(const QImage& read)
{
    const QImage::Format format =
        read.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return read.format() == format ? read.copy() : read.convertToFormat(format);
}

}  // namespace

// The memory the decoding thread reads each picture's pixels into: mapped
// for the thread alone, as large as the largest picture read so far, and
// given back when the thread ends. A picture read into memory of the heap
// instead would leave that memory to the thread's heap, resident for the
// life of the process (its top is not given back while it is smaller than
// the largest block ever freed, and the pictures' tables keep it in use).
class AheadPictures::ReadBuffer {
public:
    // Larger pictures are read into memory of their own (as a reader's
    // limit allows).
    static constexpr qint64 kMostBytes = qint64{64} << 20;

    ReadBuffer() = default;
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;
    ~ReadBuffer()
    {
        if (m_base != nullptr) {
            (void)::munmap(m_base, m_bytes);
        }
    }

    // The picture of path, read into this memory where it is 32 bits a
    // pixel and the memory can be had (its own memory otherwise): valid
    // until the next read. Null when it cannot be read.
    QImage read(const QString& path)
    {
        QImageReader reader(path);
        const QSize size = reader.size();
        const QImage::Format format = reader.imageFormat();
        const bool wide = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                          format == QImage::Format_ARGB32_Premultiplied;
        const qint64 bytes = aheadPaintBytes(size);
        uchar* memory = wide && !size.isEmpty() && bytes <= kMostBytes ? reserve(bytes) : nullptr;
        if (memory == nullptr) {
            return reader.read();
        }
        QImage image(memory, size.width(), size.height(), size.width() * 4, format);
        return reader.read(&image) ? image : QImage();
    }

private:
    uchar* reserve(qint64 bytes)
    {
        if (static_cast<quint64>(bytes) <= m_bytes) {
            return static_cast<uchar*>(m_base);
        }
        if (m_base != nullptr) {
            (void)::munmap(m_base, m_bytes);
            m_base = nullptr;
            m_bytes = 0;
        }
        void* base = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            return nullptr;
        }
        m_base = base;
        m_bytes = static_cast<std::size_t>(bytes);
        return static_cast<uchar*>(m_base);
    }

    void* m_base = nullptr;
    std::size_t m_bytes = 0;
};

AheadPictures::AheadPictures() = default;

AheadPictures::~AheadPictures()
{
    stop();
}

void AheadPictures::setThreadStartForTests(ThreadStart start)
{
    g_aheadThreadStart = start != nullptr ? start : &aheadStartThread;
}

void AheadPictures::give(const QStringList& folders, const QStringList& held)
{
    SharedAccess shared = m_shared.lock();
    for (const QString& folder : folders) {
        if (!shared->given.contains(folder)) {
            shared->given.insert(folder);
            shared->queue.append(folder);
        }
    }
    for (const QString& path : held) {
        shared->taken.insert(path);
    }
    m_stop = false;
    startThread(shared);
}

void AheadPictures::startThread(SharedAccess& shared)
{
    if (shared->running || m_stop || (shared->queue.isEmpty() && shared->layOut.isEmpty() && !shared->arenaBlock)) {
        return;
    }
    std::thread& worker = m_worker.get();
    // The last thread has ended (it clears running as its last step).
    if (worker.joinable()) {
        shared.unlock();
        worker.join();
        shared.relock();
    }
    shared->running = true;
    m_busy = true;
    try {
        worker = g_aheadThreadStart.load()([this] { run(); });
    } catch (const std::exception& e) {
        // No thread: nothing runs, and nothing waits for it. What was to be
        // done waits for the next give; a paint reads its pictures itself.
        shared->running = false;
        m_busy = false;
        m_idle.notify_all();
        qWarning("[W] GUIResourceCache: no thread decodes pictures ahead (%s); they are read when painted", e.what());
    }
}

AheadPictures::Picture AheadPictures::takeOut(Shared& shared, const QString& path)
{
    auto it = shared.waiting.find(path);
    if (it == shared.waiting.end()) {
        return Picture();
    }
    Picture picture = std::move(it.value());
    shared.waiting.erase(it);
    shared.imageBytes -= picture.image.sizeInBytes();
    return picture;
}

AheadPictures::Picture AheadPictures::take(const QString& path, bool forPaint)
{
    SharedAccess shared = m_shared.lock();
    shared->taken.insert(path);
    Picture picture = takeOut(*shared, path);
    if (forPaint && picture.image.isNull() && picture.table.isPaletted()) {
        layOutGroup(shared, path);
    }
    return picture;
}

QSize AheadPictures::sizeOf(const QString& path)
{
    SharedAccess shared = m_shared.lock();
    auto it = shared->waiting.constFind(path);
    return it == shared->waiting.constEnd() ? QSize() : it->size();
}

void AheadPictures::putBack(const QString& path, const PalettePicture& table, QImage image)
{
    SharedAccess shared = m_shared.lock();
    shared->taken.remove(path);
    if (shared->waiting.contains(path) || !table.isPaletted()) {
        return;
    }
    Picture picture;
    picture.table = table;
    const qint64 bytes = image.sizeInBytes();
    if (!image.isNull() && shared->imageBytes + bytes <= shared->imageLimit) {
        picture.image = std::move(image);
        shared->imageBytes += bytes;
    }
    const bool layOut = picture.image.isNull();
    shared->waiting.insert(path, std::move(picture));
    // Its screen shows it when it opens: laid out here, within the budget,
    // rather than by that first paint.
    if (layOut) {
        shared->layOut.append(path);
        startThread(shared);
    }
}

void AheadPictures::notePaintAsked()
{
    m_paintAskedMs = aheadClockMs();
}

void AheadPictures::prepareArenaBlock()
{
    SharedAccess shared = m_shared.lock();
    shared->arenaBlock = true;
    startThread(shared);
}

void AheadPictures::setOnIdle(std::function<void()> onIdle)
{
    SharedAccess shared = m_shared.lock();
    shared->onIdle = std::move(onIdle);
}

void AheadPictures::setImageBytes(qint64 bytes)
{
    SharedAccess shared = m_shared.lock();
    shared->imageLimit = bytes;
}

void AheadPictures::waitIdle()
{
    SharedAccess shared = m_shared.lock();
    m_idle.wait(shared.lock(), [&shared] { return !shared->running; });
}

int AheadPictures::count()
{
    SharedAccess shared = m_shared.lock();
    return shared->waiting.size();
}

qint64 AheadPictures::bytes()
{
    SharedAccess shared = m_shared.lock();
    qint64 all = 0;
    for (const Picture& picture : qAsConst(shared->waiting)) {
        all += picture.sizeInBytes();
    }
    return all;
}

void AheadPictures::stop()
{
    m_stop = true;
    std::thread& worker = m_worker.get();
    if (worker.joinable()) {
        worker.join();
    }
    SharedAccess shared = m_shared.lock();
    shared->running = false;
    m_busy = false;
    shared->queue.clear();
    shared->layOut.clear();
    shared->arenaBlock = false;
}

void AheadPictures::forget()
{
    stop();
    SharedAccess shared = m_shared.lock();
    shared->waiting.clear();
    shared->imageBytes = 0;
    shared->given.clear();
    shared->groupsLaidOut.clear();
}

void AheadPictures::clear()
{
    forget();
    SharedAccess shared = m_shared.lock();
    shared->taken.clear();
    shared->imageLimit = kDefaultImageBytes;
    shared->onIdle = nullptr;
    m_stop = false;  // as at the start: a picture given back sets the thread going
}

void AheadPictures::layOutGroup(SharedAccess& shared, const QString& path)
{
    // The group: the top folder of the path (the selected-channel view's
    // folder for any picture under it, at any depth).
    const int first = path.indexOf(QLatin1Char('/'), path.startsWith(QLatin1String(":/")) ? 2 : 1);
    if (first < 0 || m_stop) {
        return;
    }
    const QString group = path.left(first + 1);
    if (shared->groupsLaidOut.contains(group)) {
        return;
    }
    shared->groupsLaidOut.insert(group);
    for (auto it = shared->waiting.constBegin(); it != shared->waiting.constEnd(); ++it) {
        if (it->image.isNull() && it->table.isPaletted() && it.key().startsWith(group)) {
            shared->layOut.append(it.key());
        }
    }
    startThread(shared);
}

void AheadPictures::waitForPaints() const
{
    for (int waited = 0; waited < kPaintYieldMs && !m_stop && aheadClockMs() - m_paintAskedMs < kPaintQuietMs;
         waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void AheadPictures::run()
{
    ReadBuffer buffer;
    SharedAccess shared = m_shared.lock();
    while (!m_stop && (!shared->queue.isEmpty() || !shared->layOut.isEmpty() || shared->arenaBlock)) {
        // Every piece of work waits for the paints: a screen's first paint
        // that set it in motion (a block of the arena, a group's tables)
        // goes on without it.
        shared.unlock();
        waitForPaints();
        shared.relock();
        if (m_stop) {
            break;
        }
        if (shared->arenaBlock) {
            // Memory for the pictures a paint lays out, made here, so that
            // no paint waits for the kernel to make it.
            shared->arenaBlock = false;
            shared.unlock();
            (void)PictureArena::instance().prepareBlock();
            shared.relock();
            continue;
        }
        if (!shared->layOut.isEmpty()) {
            // A table of a group being painted, laid out as the image that
            // its paint takes over as it is, within the budget.
            const QString path = shared->layOut.takeFirst();
            auto held = shared->waiting.constFind(path);
            if (held == shared->waiting.constEnd() || !held->image.isNull() || !held->table.isPaletted()) {
                continue;
            }
            const qint64 bytes = aheadPaintBytes(held->table.size());
            if (shared->imageBytes + bytes > shared->imageLimit) {
                continue;
            }
            shared->imageBytes += bytes;  // kept for it while it is laid out
            const PalettePicture table = held->table;
            shared.unlock();
            QImage image = table.toPaintImage();
            shared.relock();
            auto still = shared->waiting.find(path);
            // (Gone: a paint took the table meanwhile and laid it out itself.)
            if (!image.isNull() && still != shared->waiting.end() && still->image.isNull()) {
                still->image = std::move(image);
            } else {
                shared->imageBytes -= bytes;
            }
            continue;
        }
        const QString folder = shared->queue.takeFirst();
        shared.unlock();
        QStringList paths;
        if (QFileInfo(folder).isFile()) {
            paths.append(folder);  // one picture named on its own
        }
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            paths.append(files.next());
        }
        for (const QString& path : qAsConst(paths)) {
            waitForPaints();
            shared.relock();
            if (!m_stop && !shared->waiting.contains(path) && !shared->taken.contains(path)) {
                decodeFile(path, shared, buffer);
            }
            shared.unlock();
        }
        shared.relock();
    }
    shared->running = false;
    m_busy = false;
    m_idle.notify_all();
    const std::function<void()> onIdle = shared->onIdle;
    shared.unlock();
    if (onIdle) {
        onIdle();
    }
}

void AheadPictures::decodeFile(const QString& path, SharedAccess& shared, ReadBuffer& buffer)
{
    shared.unlock();
    // Its pixels may lie in the read buffer: the table holds copies of its
    // values, and one of many values is copied out below.
    QImage image = buffer.read(path);
    Picture held;
    if (!image.isNull()) {
        held.table = PalettePicture::fromImage(image);
        if (!held.table.isPaletted()) {
            held.table = PalettePicture();
        }
    }
    const qint64 bytes = aheadPaintBytes(image.size());
    shared.relock();
    if (image.isNull()) {
        return;
    }
    const bool asImage = shared->imageBytes + bytes <= shared->imageLimit;
    if (asImage) {
        shared->imageBytes += bytes;  // kept for it while it is laid out
    }
    shared.unlock();
    if (asImage) {
        held.image = held.table.isPaletted() ? held.table.toPaintImage() : aheadOwnPaintImage(image);
    }
    image = QImage();
    shared.relock();
    // A paint that asked for it meanwhile read it itself: the cache holds
    // that one, this one would only sit here. One of many values beyond
    // the budget is read by its paint.
    const bool keep = !held.isNull() && !m_stop && !shared->taken.contains(path) && !shared->waiting.contains(path);
    if (asImage && (!keep || held.image.isNull())) {
        shared->imageBytes -= bytes;
    }
    if (keep) {
        shared->waiting.insert(path, std::move(held));
    }
}

}  // namespace UIWidgets
