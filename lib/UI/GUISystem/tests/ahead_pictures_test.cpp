// The picture cache's decoding ahead and the pictures it hands to screens
// built ahead: what a paint gets, what waits and in how many bytes, and a
// decoding thread that cannot start.
#include "gui_test_support.h"

#include "gui_AheadPictures.h"
#include "gui_PictureArena.h"
#include "gui_Painting.h"
#include "gui_PicturePalette.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using UIWidgets::AheadPictures;
using UIWidgets::GUIResourceCache;
using UIWidgets::PalettePicture;
using UIWidgets::PictureArena;

// A face of a few values with a soft edge: a rounded plate whose edge fades
// out in steps of alpha on a clear ground (as the knobs, faders and meters
// are drawn).
QImage aheadFace(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
            const int alpha = std::min(255, edge * 64);
            image.setPixel(x, y, qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
        }
    }
    return image;
}

bool aheadSamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<std::size_t>(a.bytesPerLine())) != 0) {
            return false;
        }
    }
    return true;
}

QStringList& aheadWarnings()
{
    static QStringList said;
    return said;
}

void aheadCatchWarning(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("[W]"))) {
        aheadWarnings().append(message);
    }
}

std::thread aheadNoThread(std::function<void()>)
{
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// The cache is process-wide: each test starts and ends with it empty and
// the decoding thread started the usual way.
class AheadPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)GuiTest::app();
        GUIResourceCache::instance().clear();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        AheadPictures::setThreadStartForTests(nullptr);
        GUIResourceCache::instance().clear();
    }
    QString save(const QString& name, const QImage& image)
    {
        const QString path = folder.filePath(name);
        return image.save(path) ? path : QString();
    }
    QTemporaryDir folder;
};

// A picture a screen built ahead copies is a 32-bit pixmap that the copy
// and the cache share (the screen repaints it as quickly as any); one it
// asked for only its size, and one it let go of, wait in their tables once
// it is built, and a paint then gets them as 32-bit pixmaps of the pixels
// of their files.
TEST_F(AheadPicturesTest, PicturesGivenToAScreenBuiltAheadPaintIn32Bits)
{
    GUIResourceCache& cache = GUIResourceCache::instance();
    const QString kept = save(QStringLiteral("kept.png"), aheadFace(120, 40, qRgb(200, 60, 20)));
    const QString sized = save(QStringLiteral("sized.png"), aheadFace(60, 60, qRgb(20, 160, 20)));
    const QString shown = save(QStringLiteral("shown.png"), aheadFace(90, 30, qRgb(20, 60, 200)));
    ASSERT_FALSE(kept.isEmpty() || sized.isEmpty() || shown.isEmpty());

    cache.setBuildingAhead(true);
    QPixmap scratch;
    const QPixmap copy = cache.pixmap(scratch, kept);
    EXPECT_EQ(cache.pictureSize(sized), QSize(60, 60));
    EXPECT_EQ(cache.pixmap(scratch, shown).size(), QSize(90, 30));
    cache.setBuildingAhead(false);

    EXPECT_EQ(copy.depth(), 32);
    EXPECT_TRUE(aheadSamePixels(copy.toImage(), UIWidgets::loadPicture(kept).toImage()));
    EXPECT_EQ(cache.pixmap(scratch, kept).cacheKey(), copy.cacheKey());
    EXPECT_EQ(cache.decodedAheadCount(), 2);
    EXPECT_EQ(cache.pictureBytes(), 120 * 40 * 4);
    EXPECT_EQ(cache.pictureSize(shown), QSize(90, 30));
    for (const QString& path : {sized, shown}) {
        SCOPED_TRACE(path.toStdString());
        const QPixmap& painted = cache.pixmap(scratch, path);
        EXPECT_EQ(painted.depth(), 32);
        EXPECT_TRUE(aheadSamePixels(painted.toImage(), UIWidgets::loadPicture(path).toImage()));
    }
    EXPECT_EQ(cache.decodedAheadCount(), 0);
}

// The pictures a screen built ahead asked for and kept no copy of wait laid
// out for its first paint, within the bytes given to the decoding ahead: a
// pixmap its build was given with the very pixels it held (not laid out
// again), a picture it only sized laid out by the decoding thread. Beyond
// the bytes given they wait in their tables, and the paint lays them out.
TEST_F(AheadPicturesTest, PicturesOfAScreenBuiltAheadWaitLaidOutForItsFirstPaint)
{
    GUIResourceCache& cache = GUIResourceCache::instance();
    const QString shown = save(QStringLiteral("shown.png"), aheadFace(90, 30, qRgb(20, 60, 200)));
    const QString sized = save(QStringLiteral("sized.png"), aheadFace(60, 60, qRgb(20, 160, 20)));
    ASSERT_FALSE(shown.isEmpty() || sized.isEmpty());
    const struct {
        const char* name;
        qint64 bytes;
        int laidOutAhead;  // of the two
    } rows[] = {
        {"room for both", 64 * 1024, 2},
        {"room for the pixmap given", 90 * 30 * 4, 1},
        {"no room", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        cache.clear();
        cache.setDecodedAheadImageBytes(row.bytes);
        cache.setBuildingAhead(true);
        QPixmap scratch;
        const std::uintptr_t pixels = reinterpret_cast<std::uintptr_t>(cache.pixmap(scratch, shown).toImage().constBits());
        EXPECT_EQ(cache.pictureSize(sized), QSize(60, 60));
        cache.setBuildingAhead(false);
        cache.waitDecodedAhead();
        EXPECT_EQ(cache.decodedAheadCount(), 2);
        EXPECT_EQ(cache.pictureBytes(), 0);

        const GUIResourceCache::FirstPaints before = cache.firstPaints();
        for (const QString& path : {shown, sized}) {
            SCOPED_TRACE(path.toStdString());
            const QPixmap& painted = cache.pixmap(scratch, path);
            EXPECT_EQ(painted.depth(), 32);
            EXPECT_TRUE(aheadSamePixels(painted.toImage(), UIWidgets::loadPicture(path).toImage()));
        }
        const GUIResourceCache::FirstPaints after = cache.firstPaints();
        EXPECT_EQ(after.laidOutAhead - before.laidOutAhead, row.laidOutAhead);
        EXPECT_EQ(after.laidOutByPaint - before.laidOutByPaint, 2 - row.laidOutAhead);
        EXPECT_EQ(after.readByPaint, before.readByPaint);
        if (row.laidOutAhead > 0) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cache.pixmap(scratch, shown).toImage().constBits()), pixels);
        }
        EXPECT_EQ(cache.decodedAheadCount(), 0);
    }
}

// The decoding thread says when it has nothing left to do, as its last
// step (what it decoded waits by then, and it no longer counts as
// decoding), once for each time it runs out of work.
TEST_F(AheadPicturesTest, TheDecodingThreadSaysWhenItHasNothingLeft)
{
    GUIResourceCache& cache = GUIResourceCache::instance();
    ASSERT_FALSE(save(QStringLiteral("a.png"), aheadFace(40, 30, qRgb(200, 20, 20))).isEmpty());
    ASSERT_FALSE(save(QStringLiteral("b.png"), aheadFace(30, 20, qRgb(20, 200, 20))).isEmpty());
    std::mutex lock;
    std::condition_variable told;
    int calls = 0;
    bool decodingAtCall = true;
    cache.setOnDecodedAhead([&] {
        const bool decoding = cache.isDecodingAhead();
        std::lock_guard<std::mutex> guard(lock);
        ++calls;
        decodingAtCall = decoding;
        told.notify_all();
    });
    cache.decodeAhead({folder.path()});
    {
        std::unique_lock<std::mutex> wait(lock);
        ASSERT_TRUE(told.wait_for(wait, std::chrono::seconds(30), [&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(decodingAtCall);
    }
    cache.waitDecodedAhead();
    EXPECT_EQ(cache.decodedAheadCount(), 2);
    cache.setOnDecodedAhead(nullptr);
    cache.decodeAhead({folder.path()});  // given before: nothing to do, nothing said
    cache.waitDecodedAhead();
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(calls, 1);
}

// The pictures of a group laid out once one of them is painted wait within
// the bytes given to the decoding ahead, as those decoded first do.
TEST_F(AheadPicturesTest, AGroupLaidOutForAPaintStaysWithinTheBytesGiven)
{
    GUIResourceCache& cache = GUIResourceCache::instance();
    constexpr int kSide = 100;
    constexpr int kPictures = 8;
    QStringList paths;
    for (int i = 0; i < kPictures; ++i) {
        paths.append(save(QStringLiteral("face%1.png").arg(i), aheadFace(kSide, kSide, qRgb(10 * i, 90, 200))));
        ASSERT_FALSE(paths.last().isEmpty());
    }
    const qint64 onePicture = qint64{kSide} * kSide * 4;
    const struct {
        const char* name;
        qint64 bytes;
        int laidOut;  // pictures of the group laid out
    } rows[] = {
        {"none", 0, 0},
        {"room for one", onePicture + onePicture / 2, 1},
        {"room for three", 3 * onePicture, 3},
        {"room for all", 64 * onePicture, kPictures - 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        cache.clear();
        cache.setDecodedAheadImageBytes(0);
        cache.decodeAhead({folder.path()});
        cache.waitDecodedAhead();
        ASSERT_EQ(cache.decodedAheadCount(), kPictures);
        const qint64 tables = cache.decodedAheadBytes();
        ASSERT_LT(tables, kPictures * onePicture / 4);
        cache.setDecodedAheadImageBytes(row.bytes);
        QPixmap scratch;
        ASSERT_EQ(cache.pixmap(scratch, paths.first()).depth(), 32);
        cache.waitDecodedAhead();
        const qint64 images = cache.decodedAheadBytes() - (tables - tables / kPictures);
        EXPECT_LE(images, row.bytes + tables / kPictures);
        EXPECT_GE(images, row.laidOut * onePicture - tables / kPictures);
        EXPECT_LT(images, (row.laidOut + 1) * onePicture - tables / kPictures);
    }
}

// A paint never makes memory of the arena itself: a large picture it lays
// out with no room there goes into memory of its own and sets the decoding
// thread on making a block (its pages touched there); the next one goes
// into that block, at its start.
TEST_F(AheadPicturesTest, APaintLaysOutIntoABlockTheDecodingThreadMade)
{
    GUIResourceCache& cache = GUIResourceCache::instance();
    PictureArena& arena = PictureArena::instance();
    // A whole block each: it never fits in the rest of one.
    const QSize whole(1024, static_cast<int>(PictureArena::kBlockBytes / 4096));
    const auto inBlockStart = [](const QImage& image) {
        return reinterpret_cast<std::uintptr_t>(image.constBits()) % PictureArena::kBlockBytes == 0;
    };
    // (The arena is the process's: a block made earlier may have room.)
    std::vector<QImage> taken;
    for (int i = 0; i < 2 && !arena.wantsBlock(); ++i) {
        taken.push_back(arena.image(whole, QImage::Format_ARGB32_Premultiplied));
    }
    const QImage first = arena.image(whole, QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(arena.wantsBlock());
    ASSERT_TRUE(arena.prepareBlock());
    EXPECT_FALSE(arena.wantsBlock());
    const QImage second = arena.image(whole, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(inBlockStart(second));
    // Through the cache: two faces of a whole block each, waiting in their
    // tables; the paint of the first has the thread make a block, which
    // the paint of the second lays out into.
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        paths.append(
            save(QStringLiteral("panel%1.png").arg(i), aheadFace(whole.width(), whole.height(), qRgb(40, 50, 60 + i))));
        ASSERT_FALSE(paths.last().isEmpty());
    }
    cache.setDecodedAheadImageBytes(0);
    cache.decodeAhead({folder.path()});
    cache.waitDecodedAhead();
    ASSERT_EQ(cache.decodedAheadCount(), 2);
    QPixmap scratch;
    ASSERT_EQ(cache.pixmap(scratch, paths.at(0)).depth(), 32);
    cache.waitDecodedAhead();
    EXPECT_FALSE(arena.wantsBlock());
    const QPixmap& next = cache.pixmap(scratch, paths.at(1));
    EXPECT_TRUE(inBlockStart(next.toImage()));
    EXPECT_TRUE(aheadSamePixels(next.toImage(), UIWidgets::loadPicture(paths.at(1)).toImage()));
}

// A decoding thread that cannot start throws nothing out of the call that
// started it (a paint among them), leaves nothing running that a wait would
// wait for, is said once, and every picture is read from its file; the next
// folders given start it again.
TEST_F(AheadPicturesTest, ADecodingThreadThatCannotStartLeavesThePicturesToTheirPaints)
{
    GUIResourceCache& cache = GUIResourceCache::instance();
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("group")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("later")));
    QStringList group;
    for (int i = 0; i < 4; ++i) {
        group.append(save(QStringLiteral("group/face%1.png").arg(i), aheadFace(40, 30, qRgb(200, 20 * i, 20))));
    }
    const QString later = save(QStringLiteral("later/face.png"), aheadFace(30, 20, qRgb(1, 2, 3)));
    ASSERT_FALSE(group.contains(QString()) || later.isEmpty());
    const struct {
        const char* name;
        bool decodedFirst;  // the thread starts for the folders, then no more
    } rows[] = {
        {"folders given", false},
        {"a painted picture's group set on its way", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        cache.clear();
        if (row.decodedFirst) {
            cache.setDecodedAheadImageBytes(0);
            cache.decodeAhead({folder.filePath(QStringLiteral("group"))});
            cache.waitDecodedAhead();
            ASSERT_EQ(cache.decodedAheadCount(), 4);
        }
        aheadWarnings().clear();
        const QtMessageHandler previous = qInstallMessageHandler(&aheadCatchWarning);
        AheadPictures::setThreadStartForTests(&aheadNoThread);
        QPixmap scratch;
        EXPECT_NO_THROW({
            cache.decodeAhead({folder.filePath(QStringLiteral("group"))});
            cache.setDecodedAheadImageBytes(64 * 1024 * 1024);
            for (const QString& path : group) {
                EXPECT_EQ(cache.pixmap(scratch, path).depth(), 32);
            }
        });
        qInstallMessageHandler(previous);
        AheadPictures::setThreadStartForTests(nullptr);
        EXPECT_FALSE(cache.isDecodingAhead());
        if (!cache.isDecodingAhead()) {
            cache.waitDecodedAhead();  // returns: nothing runs
        }
        EXPECT_EQ(aheadWarnings().size(), 1);
        for (const QString& path : group) {
            EXPECT_TRUE(aheadSamePixels(cache.pixmap(scratch, path).toImage(),
                                        UIWidgets::loadPicture(path).toImage()));
        }
        cache.decodeAhead({folder.filePath(QStringLiteral("later"))});
        cache.waitDecodedAhead();
        EXPECT_EQ(cache.decodedAheadCount(), 1);
    }
}

}  // namespace
