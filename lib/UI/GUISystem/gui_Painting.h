#pragma once

#include "hlib_result.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QSet>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>

class QPainter;

// The painting routines of every widget and view: backgrounds given as a
// colour or a picture, faces (background, icon and label), nine-patch
// pictures and text in one of the registered fonts, with the process-wide
// cache of fonts and pictures.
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
    // on, never read again).
    const QPixmap& pixmap(QPixmap& scratch, const QString& path) const;
    // Forgets every font and picture: the cache as the process started. For
    // the end of the GUI and for tests; no widget may paint meanwhile and no
    // reference from pixmap() may be kept past it.
    void clear();

    // Decodes, on a thread of its own, every picture under the given
    // resource folders (":/EQ", say, and its sub-folders) and every picture
    // named on its own (":/Service/svc_bg") that was not asked for yet, so
    // that the first paint that asks for one of them does not read its
    // file. The pictures given first are held as images, which that paint
    // takes over as they are, up to the bytes of setDecodedAheadImageBytes;
    // the others in a table of their pixel values where they have few
    // (PalettePicture: a few kB for most faces and panels, where the image
    // takes 4 bytes a pixel), laid out again pixel for pixel by that paint.
    // A picture of few values with soft edges is kept in one byte a pixel,
    // as an image and as the pixmap made of it (PalettePicture::
    // toIndexedImage): it paints as its file does. The thread starts no
    // picture while a screen is being painted; a paint never waits for it.
    // Folders given while a decoding runs are decoded after it; a folder
    // given again is not decoded again. Qt main thread.
    void decodeAhead(const QStringList& folders);
    // The bytes of pixels the pictures decoded ahead may hold as images, in
    // all, until stopDecodingAhead or clear (kDecodedAheadImageBytes unless
    // set; clear() sets it back): what they cost in memory beyond their
    // tables. Any thread; it holds for the pictures decoded after it.
    static constexpr qint64 kDecodedAheadImageBytes = 5 * 512 * 1024;  // 2.5 MB
    void setDecodedAheadImageBytes(qint64 bytes);
    // The first paint that takes a picture of a group (the pictures under
    // one top folder, ":/SelChView/" say) from its table sets the thread on
    // laying out the group's other pictures as images while the paint goes
    // on; a paint that asks for the one the thread lays out right now lays
    // it out itself. Off while screens are built ahead, not
    // shown: what their build asks for sets nothing in motion. On unless
    // set (clear() sets it back). Qt main thread.
    void setLayingOutGroupsAhead(bool on);
    // True while pictures given to decodeAhead are still being decoded.
    bool isDecodingAhead() const;
    // Waits until nothing is left to decode ahead (tests and tools).
    void waitDecodedAhead() const;
    // How many pictures decoded ahead wait to be asked for, and the bytes
    // they hold.
    int decodedAheadCount() const;
    qint64 decodedAheadBytes() const;
    // The bytes of the pixels of every picture the cache holds. Qt main
    // thread.
    qint64 pictureBytes() const;
    // Ends the decoding (waits for the thread) and forgets the pictures
    // decoded ahead that no paint took over yet, and the folders given: a
    // later decodeAhead decodes them again. What the cache holds stays. Qt
    // main thread.
    void stopDecodingAhead();

private:
    struct AheadState;
    GUIResourceCache();
    ~GUIResourceCache();
    // Starts the thread unless it runs, was stopped or has nothing to do
    // (guard holds the lock of the pictures decoded ahead).
    void startAheadThread(std::unique_lock<std::mutex>& guard) const;
    // The thread's work: the pictures to lay out, every folder of the
    // queue, then it ends.
    void decodeQueuedFolders() const;
    // Sets the thread on laying out the pictures in tables of path's group
    // (the first time one of them is taken over; guard as above).
    void layOutGroupAhead(std::unique_lock<std::mutex>& guard, const QString& path) const;
    // Ends the decoding thread (what it decoded stays).
    void stopDecoding();
    QMap<std::int32_t, QFont> m_fonts;
    mutable QMap<QString, QPixmap> m_pixmaps;
    // Registered with load and not asked for yet.
    mutable QSet<QString> m_unread;
    // Asked for and not readable (each logged once).
    mutable QSet<QString> m_missing;
    AheadState* m_ahead;
};

// How one face is painted. The strings are not owned.
struct FaceStyle {
    std::int32_t fontId = 0;
    QColor textColor = Qt::white;
    const char* icon = nullptr;
    const char* iconHandled = nullptr;
    std::int32_t backgroundType = 0;  // 0 none, 1 colour, 2 picture, 3 nine-patch
    const char* background = nullptr;
    const char* backgroundHandled = nullptr;
};

// A picture from its file or resource path (null when it cannot be read),
// decoded into the pixmap without a copy. Qt main thread.
QPixmap loadPicture(const QString& path);

HResult drawBackground(QPainter& painter, const QRect& rect, int type, const QString& spec);
HResult drawFace(QPainter& painter, const QRect& rect, int textFlags, const QString& text, const FaceStyle& style,
                 bool handled);
HResult drawEmptyFace(QPainter& painter, const QRect& rect);
HResult drawPixmap(QPainter& painter, const QPoint& topLeft, const QString& path);
HResult drawNinePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int left, int right, int top,
                      int bottom);
HResult drawNinePatch(QPainter& painter, const QRect& rect, const QString& path, int left, int right, int top,
                      int bottom);
HResult drawHorizontalThreePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int left, int right);
HResult drawHorizontalThreePatch(QPainter& painter, const QRect& rect, const QString& path, int left, int right);
HResult drawVerticalThreePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int top, int bottom);
HResult drawVerticalThreePatch(QPainter& painter, const QRect& rect, const QString& path, int top, int bottom);
HResult drawText(QPainter& painter, const QRect& rect, const QString& text, std::int32_t fontId, const QColor& color,
                 int flags, int lineSpacing = -1, QRect* bounding = nullptr);
QString elideText(const QString& text, std::int32_t fontId, int maxWidth, const QString& suffix);
bool textFits(const QString& text, std::int32_t fontId, int maxWidth);
QSize pixmapSize(const QString& path);

// The margins that drawNinePatch uses for a rectangle of the given length:
// when the length is below first + second, they become length / 2 and the
// rest.
void fitMargins(int length, int& first, int& second);
// Number of whole tiles and the partial tile's length for a middle of
// target pixels covered by tiles of source pixels (0 tiles for source <= 0).
void tileCount(int target, int source, int& whole, int& partial);

}  // namespace UIWidgets
