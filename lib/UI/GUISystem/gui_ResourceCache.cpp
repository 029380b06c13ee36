#include "gui_ResourceCache.h"

#include "gui_PictureArena.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <utility>

namespace UIWidgets {

namespace {

// What waited for a picture as the pixmap the cache keeps: its image taken
// over as it is, or its table laid out (for a paint, a large one into the
// arena's memory, which a first paint fills without a page fault for
// every 4 kB; a paint that finds no room there has the decoding thread
// make more).
QPixmap cachePixmapOf(AheadPictures::Picture picture, bool forPaint, AheadPictures& ahead)
{
    if (!picture.image.isNull()) {
        return QPixmap::fromImage(std::move(picture.image));
    }
    const PalettePicture& table = picture.table;
    QImage image;
    if (forPaint) {
        PictureArena& arena = PictureArena::instance();
        image = table.toImageIn(arena.image(table.size(), table.paintFormat()));
        if (arena.wantsBlock()) {
            ahead.prepareArenaBlock();
        }
    }
    if (image.isNull()) {
        image = table.toPaintImage();
    }
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

}  // namespace

GUIResourceCache& GUIResourceCache::instance()
{
    static GUIResourceCache cache;
    return cache;
}

GUIResourceCache::~GUIResourceCache()
{
    m_ahead.stop();
}

QPixmap loadPicture(const QString& path)
{
    // Decoded into an image that the pixmap then takes over: converted to the
    // pixmap's format in place, where QPixmap::load converts into a copy.
    QImageReader reader(path);
    QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

QPixmap GUIResourceCache::readPicture(const QString& path, PalettePicture* table) const
{
    QImage image = QImageReader(path).read();
    if (table != nullptr && !image.isNull()) {
        *table = PalettePicture::fromImage(image);
        if (!table->isPaletted()) {
            *table = PalettePicture();
        }
    }
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

HResult GUIResourceCache::addFont(std::int32_t id, const QFont& font)
{
    Held& held = m_held.get();
    if (held.fonts.contains(id)) {
        return 0x80000000u;
    }
    held.fonts.insert(id, font);
    return 0;
}

QFont GUIResourceCache::font(std::int32_t id) const
{
    return m_held.get().fonts.value(id, QFont());
}

HResult GUIResourceCache::addPixmap(const QString& path, bool load)
{
    Held& held = m_held.get();
    if (held.pixmaps.contains(path) || held.unread.contains(path)) {
        return 0x80000000u;
    }
    // Read when first asked for: a screen registers the pictures of every
    // look it may take and shows one.
    if (load) {
        held.unread.insert(path);
    } else {
        held.pixmaps.insert(path, QPixmap());
    }
    return 0;
}

void GUIResourceCache::clear()
{
    m_ahead.clear();
    m_held.get() = Held();
}

const QPixmap& GUIResourceCache::pixmap(QPixmap& scratch, const QString& path) const
{
    Held& held = m_held.get();
    auto it = held.pixmaps.constFind(path);
    if (it != held.pixmaps.constEnd()) {
        return it.value();
    }
    scratch = QPixmap();
    if (path.isEmpty()) {
        return scratch;
    }
    // Kept from its first paint on: the next screen that paints it, or this
    // one opened again, does not decode it again; one that cannot be read
    // is kept as missing (below). What a screen built ahead asks for holds
    // nobody up and sets nothing in motion.
    const bool forPaint = !held.buildingAhead;
    if (forPaint) {
        m_ahead.notePaintAsked();
    }
    PalettePicture table;
    QPixmap picture;
    AheadPictures::Picture ahead = m_ahead.take(path, forPaint);
    if (forPaint) {
        FirstPaints& count = held.firstPaints;
        ++(!ahead.image.isNull() ? count.laidOutAhead : !ahead.isNull() ? count.laidOutByPaint : count.readByPaint);
    }
    if (!ahead.isNull()) {
        table = ahead.table;
        picture = cachePixmapOf(std::move(ahead), forPaint, m_ahead);
    } else {
        picture = readPicture(path, forPaint ? nullptr : &table);
    }
    if (!forPaint && table.isPaletted() && !picture.isNull()) {
        held.givenToBuild.insert(path, table);
    }
    const bool registered = held.unread.remove(path);
    if (picture.isNull()) {
        // Said once, however many paints ask for it.
        if (!held.missing.contains(path)) {
            held.missing.insert(path);
            qWarning("[W] GUIResourceCache: the picture %s cannot be read", qPrintable(path));
        }
        // Its folder is there but not the picture: it stays missing, and no
        // paint tries to read it again. Without its folder (the pictures
        // not registered yet) a later paint tries again, a registered
        // picture staying registered.
        if (!QFileInfo(QFileInfo(path).path()).isDir()) {
            if (registered) {
                held.unread.insert(path);
            }
            return scratch;
        }
    }
    return held.pixmaps.insert(path, std::move(picture)).value();
}

QSize GUIResourceCache::pictureSize(const QString& path) const
{
    Held& held = m_held.get();
    auto it = held.pixmaps.constFind(path);
    if (it != held.pixmaps.constEnd()) {
        return it->isNull() ? QSize() : it->size();
    }
    const QSize waiting = m_ahead.sizeOf(path);
    if (waiting.isValid()) {
        return waiting;
    }
    // A screen built ahead that asks for a size: the picture waits in its
    // table from now on (no pixmap is laid out for a size).
    if (held.buildingAhead && !path.isEmpty()) {
        const QImage image = QImageReader(path).read();
        const PalettePicture table = PalettePicture::fromImage(image);
        if (!image.isNull() && table.isPaletted()) {
            held.unread.remove(path);
            m_ahead.putBack(path, table);
            return table.size();
        }
    }
    QPixmap scratch;
    const QPixmap& picture = pixmap(scratch, path);
    return picture.isNull() ? QSize() : picture.size();
}

void GUIResourceCache::setBuildingAhead(bool on)
{
    Held& held = m_held.get();
    held.buildingAhead = on;
    if (on) {
        return;
    }
    for (auto given = held.givenToBuild.constBegin(); given != held.givenToBuild.constEnd(); ++given) {
        auto it = held.pixmaps.find(given.key());
        if (it != held.pixmaps.end() && it->isDetached()) {
            // Its pixels wait with it (the image shares them with the
            // pixmap let go of here, and a paint's pixmap takes them over).
            QImage pixels = it->toImage();
            held.pixmaps.erase(it);
            m_ahead.putBack(given.key(), given.value(), std::move(pixels));
        }
    }
    held.givenToBuild.clear();
}

void GUIResourceCache::decodeAhead(const QStringList& folders)
{
    m_ahead.give(folders, m_held.get().pixmaps.keys());
}

void GUIResourceCache::setDecodedAheadImageBytes(qint64 bytes)
{
    m_ahead.setImageBytes(bytes);
}

bool GUIResourceCache::isDecodingAhead() const
{
    return m_ahead.isDecoding();
}

void GUIResourceCache::setOnDecodedAhead(std::function<void()> onDecoded)
{
    m_ahead.setOnIdle(std::move(onDecoded));
}

void GUIResourceCache::waitDecodedAhead() const
{
    m_ahead.waitIdle();
}

int GUIResourceCache::decodedAheadCount() const
{
    return m_ahead.count();
}

qint64 GUIResourceCache::decodedAheadBytes() const
{
    return m_ahead.bytes();
}

GUIResourceCache::FirstPaints GUIResourceCache::firstPaints() const
{
    return m_held.get().firstPaints;
}

qint64 GUIResourceCache::pictureBytes() const
{
    qint64 bytes = 0;
    for (const QPixmap& picture : qAsConst(m_held.get().pixmaps)) {
        bytes += static_cast<qint64>(picture.width()) * picture.height() * ((picture.depth() + 7) / 8);
    }
    return bytes;
}

void GUIResourceCache::stopDecodingAhead()
{
    m_ahead.forget();
}

}  // namespace UIWidgets
