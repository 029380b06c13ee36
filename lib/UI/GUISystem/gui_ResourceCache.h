#pragma once

#include "gui_AheadPictures.h"
#include "gui_PicturePalette.h"
#include "gui_ThreadAccess.h"
#include "hlib_result.h"

#include <QFont>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The process-wide cache of the fonts and pictures every widget and view
// paints with. Qt main thread only (its pictures are decoded ahead on a
// thread of their own, see AheadPictures).
namespace UIWidgets {

class GUIResourceCache {
public:
    static GUIResourceCache& instance();

    // 0x80000000 when the id or path is registered already (the first stays).
    HResult addFont(std::int32_t id, const QFont& font);
    // load: the picture is read when first asked for (pixmap()); without
    // load the path stands for no picture.
    HResult addPixmap(const QString& path, bool load);
    QFont font(std::int32_t id) const;
    // The registered picture; a picture not registered yet is loaded and
    // registered, so that it is decoded once per process however many
    // screens paint it (scratch, null, for an empty path or a picture that
    // cannot be read). A picture that cannot be read logs one "[W]" line;
    // when its folder exists it is remembered as missing (null from then
    // on, never read again). Every picture is a 32-bit pixmap in the format
    // the raster engine paints quickest (ARGB32_Premultiplied, or RGB32 for
    // an opaque one), whatever form it waited in.
    const QPixmap& pixmap(QPixmap& scratch, const QString& path) const;
    // The size of the picture (invalid for none), without laying out one
    // that waits in its table.
    QSize pictureSize(const QString& path) const;
    // Forgets every font and picture: the cache as the process started. For
    // the end of the GUI and for tests; no widget may paint meanwhile and no
    // reference from pixmap() may be kept past it.
    void clear();

    // Decodes, on a thread of its own, every picture under the given
    // resource folders (":/EQ", say, and its sub-folders) and every picture
    // named on its own (":/Service/svc_bg") that was not asked for yet, so
    // that the first paint that asks for one of them does not read its
    // file (see AheadPictures: most wait in a table of their pixel values,
    // a few kB each; the first ones given laid out as their pixmaps hold
    // them, which that paint takes over as they are, up to the bytes of
    // setDecodedAheadImageBytes). The thread starts no picture while a
    // screen is being painted; a paint never waits for its work. Folders
    // given while a decoding runs are decoded after it; a folder given
    // again is not decoded again.
    void decodeAhead(const QStringList& folders);
    // The bytes of the images laid out ahead that may wait to be painted,
    // in all (kDecodedAheadImageBytes unless set; clear() sets it back):
    // what the pictures decoded ahead cost in memory beyond their tables.
    static constexpr qint64 kDecodedAheadImageBytes = AheadPictures::kDefaultImageBytes;  // 4 MB
    void setDecodedAheadImageBytes(qint64 bytes);
    // On while a screen is built ahead, hidden: the pictures its build asks
    // for are handed out as 32-bit pixmaps like any other, and set nothing
    // in motion. Turned off once the screen is built, those of them that
    // only the cache holds (the screen kept no copy) go back to wait until
    // a paint asks for them again: laid out, within the bytes of
    // setDecodedAheadImageBytes (their pixmaps' pixels, or their tables
    // laid out by the decoding thread), else in their tables; those the
    // screen copied stay as they are (their pixels are kept by the copy
    // anyway, and it paints them as quickly as a paint of the cache's own
    // would).
    void setBuildingAhead(bool on);
    // True while pictures given to decodeAhead are still being decoded.
    bool isDecodingAhead() const;
    // Called on the decoding thread each time it has nothing left to do
    // (isDecodingAhead false by then), for a caller that would otherwise
    // look again and again: it may only hand word on to its own thread
    // (post an event); empty for nothing. stopDecodingAhead() waits for a
    // call under way.
    void setOnDecodedAhead(std::function<void()> onDecoded);
    // Waits until nothing is left to decode ahead (tests and tools).
    void waitDecodedAhead() const;
    // How many pictures decoded ahead (or given back to wait, see
    // setBuildingAhead) wait to be asked for, and the bytes they hold.
    int decodedAheadCount() const;
    qint64 decodedAheadBytes() const;
    // The bytes of the pixels of every pixmap the cache holds.
    qint64 pictureBytes() const;
    // How the paints got the pictures the cache did not hold yet (each a
    // picture's first paint), since the start (clear() sets them back):
    // laid out ahead (decoded ahead, or given back by a screen built
    // ahead), laid out by the paint from its table, or read by the paint
    // from its file. For tests and benchmarks.
    struct FirstPaints {
        int laidOutAhead = 0;
        int laidOutByPaint = 0;
        int readByPaint = 0;
    };
    FirstPaints firstPaints() const;
    // Ends the decoding (waits for the thread) and forgets the pictures
    // decoded ahead that no paint took over yet, and the folders given: a
    // later decodeAhead decodes them again. What the cache holds stays.
    void stopDecodingAhead();

private:
    GUIResourceCache() = default;
    ~GUIResourceCache();
    // A picture read from its file: its pixmap, and its table where it has
    // few values and a screen built ahead asks for it.
    QPixmap readPicture(const QString& path, PalettePicture* table) const;

    struct Held {
        QMap<std::int32_t, QFont> fonts;
        QMap<QString, QPixmap> pixmaps;
        // Registered with load and not asked for yet.
        QSet<QString> unread;
        // Asked for and not readable (each logged once).
        QSet<QString> missing;
        // A screen is being built ahead (setBuildingAhead).
        bool buildingAhead = false;
        // The pictures the build of that screen was given, with their
        // tables.
        QHash<QString, PalettePicture> givenToBuild;
        FirstPaints firstPaints;
    };
    mutable GuiThreadOnly<Held> m_held;
    mutable AheadPictures m_ahead;
};

// A picture from its file or resource path (null when it cannot be read),
// decoded into the pixmap without a copy. Qt main thread.
QPixmap loadPicture(const QString& path);

}  // namespace UIWidgets
