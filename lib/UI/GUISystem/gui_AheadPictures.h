#pragma once

#include "gui_PicturePalette.h"
#include "gui_ThreadAccess.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <thread>

// The pictures decoded ahead for the picture cache (GUIResourceCache owns
// one), on a thread of their own: every picture under the folders given,
// and every one named on its own, that the cache does not hold, read from
// its file, waits here until the cache takes it.
// - A picture of at most 256 pixel values (nearly every face, panel, knob
//   and meter) waits in its table (PalettePicture: an index a pixel, or
//   runs of them: a few kB for most), the first ones given also laid out
//   in the format their pixmap takes (PalettePicture::paintFormat), which
//   a paint then takes over without a copy.
// - One of more values waits as an image in that format, or not at all
//   (a paint reads its file).
// - A picture of a screen built ahead that the cache lets go of (putBack)
//   waits with its pixels, or has its table laid out by the thread, so
//   that the screen's first paint finds it as its pixmap holds it.
// The images laid out wait within a budget of bytes (setImageBytes): the
// bytes of the images waiting here, whoever laid them out; the pictures
// given first (and those given back) are laid out first. The thread reads
// each picture into memory of its own that it gives back when it ends,
// and makes a table without a copy of the picture's size, so that what it
// leaves behind is what waits here.
// The first paint that takes a picture of a group (the pictures under one
// top folder, ":/SelChView/" say) from its table sets the thread on laying
// out the group's other tables, within the budget, while the paint goes on
// (the screen shows them next); a paint that takes one the thread lays out
// right now lays it out itself.
// The thread leaves the cores to a screen being painted: it starts no
// work (a picture, a table to lay out, a block of the arena) while a paint
// asked the cache for a picture it did not hold within the last
// kPaintQuietMs, and waits no longer than kPaintYieldMs in all before one.
// It also makes the blocks of the picture arena ready, which a paint lays
// large pictures out into (PictureArena), first of its work, whenever a
// paint found no room there (none is made before a paint needs one: a
// block is 2 MB of resident memory).
//
// Threads: every public call is for the Qt main thread (the cache's). The
// decoding thread touches only what Shared holds, under its lock, and the
// atomics; the Qt main thread alone starts and joins it.
namespace UIWidgets {

class AheadPictures {
public:
    static constexpr qint64 kPaintQuietMs = 30;
    static constexpr int kPaintYieldMs = 300;

    // What waits for one picture: its table, its image laid out in the
    // format its pixmap takes, or both.
    struct Picture {
        PalettePicture table;
        QImage image;
        bool isNull() const { return table.isNull() && image.isNull(); }
        QSize size() const { return image.isNull() ? table.size() : image.size(); }
        qint64 sizeInBytes() const { return table.sizeInBytes() + image.sizeInBytes(); }
    };

    AheadPictures();
    // Ends the thread.
    ~AheadPictures();
    AheadPictures(const AheadPictures&) = delete;
    AheadPictures& operator=(const AheadPictures&) = delete;

    // Decodes the pictures under folders (and sub-folders; a path naming a
    // picture: that picture) not given before, except those in held (the
    // cache holds them), after what was given before. Starts the thread.
    void give(const QStringList& folders, const QStringList& held);
    // What waits for path, taken out (null when nothing does); from now on
    // path is the cache's: it is not decoded. forPaint: a paint asks
    // (rather than a screen built ahead, hidden), so that a picture taken
    // from its table sets the thread on its group.
    Picture take(const QString& path, bool forPaint);
    // The size of what waits for path; invalid when nothing does.
    QSize sizeOf(const QString& path);
    // Gives a picture of a screen built ahead back to wait here (the cache
    // lets go of its pixmap, the screen kept no copy): its table, with
    // image (the pixels of its pixmap) within the budget; without one, the
    // thread lays the table out, within the budget, so that the screen's
    // first paint finds it laid out. A picture not held in a table does not
    // wait (a paint reads its file).
    void putBack(const QString& path, const PalettePicture& table, QImage image = QImage());
    // A paint asked the cache for a picture it did not hold.
    void notePaintAsked();
    // Sets the thread on making a block of the picture arena ready (a paint
    // found no room there; see PictureArena): first of its work.
    void prepareArenaBlock();
    // The bytes the images laid out may take in all (kDefaultImageBytes
    // unless set; clear() sets it back).
    void setImageBytes(qint64 bytes);
    static constexpr qint64 kDefaultImageBytes = 4 * 1024 * 1024;  // 4 MB

    // True while the thread runs (any thread may ask).
    bool isDecoding() const { return m_busy.load(); }
    // Called on the thread as its last step, each time it ends with nothing
    // left to do (isDecoding false by then): it may only hand word on (post
    // an event, say); empty for nothing. stop() waits for a call under way.
    void setOnIdle(std::function<void()> onIdle);
    // Waits until the thread has nothing left to do.
    void waitIdle();
    // How many pictures wait, and the bytes they hold.
    int count();
    qint64 bytes();

    // Ends the thread (waits for it) and drops what it had left to do;
    // what waits stays.
    void stop();
    // The same, and forgets what waits, the folders given and the groups
    // laid out: a folder given again is decoded again.
    void forget();
    // The same, and forgets what the cache took: as at the start (the
    // budget back to kDefaultImageBytes, nothing called at the thread's
    // end; a picture given back or a block of the arena wanted starts the
    // thread again).
    void clear();

    // How the thread is started: std::thread's own start unless a test sets
    // another (null sets it back). A start that throws leaves nothing
    // running: what was to be decoded waits for the next give, and every
    // picture is read from its file when asked.
    using ThreadStart = std::thread (*)(std::function<void()> work);
    static void setThreadStartForTests(ThreadStart start);

private:
    // What the decoding thread and the Qt main thread share.
    struct Shared {
        QStringList queue;            // folders still to decode
        QStringList layOut;           // tables of painted groups to lay out, first
        QSet<QString> groupsLaidOut;  // the groups set on their way
        QSet<QString> given;          // every folder ever given
        QHash<QString, Picture> waiting;
        QSet<QString> taken;          // the cache's pictures: not decoded
        qint64 imageBytes = 0;        // of the images in waiting
        qint64 imageLimit = kDefaultImageBytes;
        bool arenaBlock = false;      // a block of the picture arena is wanted
        std::function<void()> onIdle;  // see setOnIdle
        bool running = false;         // the thread works (or is about to)
    };
    using SharedAccess = Guarded<Shared>::Access;

    // Starts the thread unless it runs, was stopped or has nothing to do.
    void startThread(SharedAccess& shared);
    // The thread's work: a block of the arena, the tables to lay out, every
    // folder queued; then it ends.
    void run();
    class ReadBuffer;
    void decodeFile(const QString& path, SharedAccess& shared, ReadBuffer& buffer);
    // Waits (the lock let go of) while a paint asked for a picture not held
    // within the last kPaintQuietMs, kPaintYieldMs at the most.
    void waitForPaints() const;
    // Sets the thread on laying out the tables of path's group (the first
    // time one of them is taken for a paint).
    void layOutGroup(SharedAccess& shared, const QString& path);
    // Takes path out of waiting (its image's bytes off the budget).
    static Picture takeOut(Shared& shared, const QString& path);

    Guarded<Shared> m_shared;
    std::condition_variable m_idle;  // running turned false (waited on with Shared's lock)
    std::atomic<bool> m_busy{false};  // running, readable without the lock
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_paintAskedMs{-1};  // when a paint last asked for a picture not held
    GuiThreadOnly<std::thread> m_worker;
};

}  // namespace UIWidgets
