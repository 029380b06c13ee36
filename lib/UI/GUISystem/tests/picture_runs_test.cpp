#include "gui_test_support.h"

#include "gui_Painting.h"
#include "gui_PictureRuns.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace UIWidgets;

// True when both images hold the same size, format and every pixel bit for
// bit; says the first pixel that differs otherwise.
::testing::AssertionResult prtSamePixels(const QImage& made, const QImage& wanted)
{
    if (made.size() != wanted.size() || made.format() != wanted.format()) {
        return ::testing::AssertionFailure() << "size or format differs: " << made.width() << "x" << made.height()
                                             << " format " << made.format() << " for " << wanted.width() << "x"
                                             << wanted.height() << " format " << wanted.format();
    }
    for (int y = 0; y < wanted.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(made.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(wanted.constScanLine(y));
        for (int x = 0; x < wanted.width(); ++x) {
            if (a[x] != b[x]) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << a[x] << " for " << b[x];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A face as the console's pictures are: a flat ground, an antialiased round
// frame (alpha edges of every level) and a line of text.
QImage prtFace(QSize size, QImage::Format format, QColor ground)
{
    QImage image(size, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), 6.3, 6.3);
    painter.fillPath(frame, ground);
    painter.setPen(QPen(QColor(250, 200, 40, 180), 1.7));
    painter.drawPath(frame);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("ON"));
    return image;
}

// Every pixel different from its neighbours: runs never pay.
QImage prtNoise(QSize size, QImage::Format format)
{
    QImage image(size, format);
    quint32 state = 12345u;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = format == QImage::Format_RGB32 ? (state | 0xff000000u) : state;
        }
    }
    if (format == QImage::Format_ARGB32_Premultiplied) {
        // Valid premultiplied pixels: no colour above its alpha.
        image = image.convertToFormat(QImage::Format_ARGB32).convertToFormat(format);
    }
    return image;
}

// A row pattern given as text, one letter a pixel (each letter its own
// colour, lower case half transparent), repeated on every row.
QImage prtPattern(const char* row, int height, QImage::Format format)
{
    const int width = static_cast<int>(std::strlen(row));
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const char c = row[x];
            const bool half = c >= 'a' && c <= 'z';
            const int n = half ? c - 'a' : c - 'A';
            const int alpha = format == QImage::Format_RGB32 ? 255 : (half ? 128 : 255);
            const QColor colour(10 * n, 255 - 9 * n, (n * 37 + y) % 256, alpha);
            line[x] = format == QImage::Format_ARGB32_Premultiplied ? qPremultiply(colour.rgba()) : colour.rgba();
        }
    }
    return image;
}

struct RoundTripRow {
    const char* name;
    std::function<QImage()> make;
    bool kept;  // held in runs (false: the runs would not pay, null)
};

// A table of pictures, each held in runs and laid out again: pixel for
// pixel and bit for bit the image it was made from (alpha edges, lone
// pixels, runs of exactly the shortest length, runs that end a row), in
// less memory than its pixels; pictures that runs do not shrink are not
// held (null).
TEST(PictureRunsTest, PicturesComeBackPixelForPixel)
{
    (void)GuiTest::app();
    const RoundTripRow rows[] = {
        {"flat opaque background", [] {
             QImage i(800, 434, QImage::Format_RGB32);
             i.fill(QColor(30, 32, 36));
             return i;
         }, true},
        {"flat transparent", [] {
             QImage i(60, 60, QImage::Format_ARGB32_Premultiplied);
             i.fill(Qt::transparent);
             return i;
         }, true},
        {"button face with alpha edges", [] { return prtFace({120, 48}, QImage::Format_ARGB32_Premultiplied, QColor(70, 70, 80)); }, true},
        {"half transparent face, straight alpha", [] { return prtFace({90, 40}, QImage::Format_ARGB32, QColor(0, 120, 255, 100)); }, true},
        {"opaque face", [] { return prtFace({200, 30}, QImage::Format_RGB32, QColor(200, 0, 0)); }, true},
        {"one pixel", [] { return prtPattern("A", 1, QImage::Format_ARGB32_Premultiplied); }, false},
        {"one column", [] {
             QImage i(1, 300, QImage::Format_ARGB32_Premultiplied);
             i.fill(qPremultiply(qRgba(200, 100, 50, 77)));
             return i;
         }, false},
        {"one row of runs", [] {
             return prtPattern("AAAAAAAAAAAAAAAAAAAAbbbbbbbbbbbbbbbbbbbbCCCCCCCCCCCCCCCCCCCC", 1, QImage::Format_ARGB32);
         }, true},
        {"runs of exactly three and lone pixels between",
         [] { return prtPattern("AAABCCCDEEEFGGGHHHIJKKKLLLMMMNOOOPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP", 40, QImage::Format_ARGB32_Premultiplied); }, true},
        {"pairs, never a run", [] { return prtPattern("AABBCCDDEEFFGGHHAABBCCDDEEFFGGHH", 20, QImage::Format_ARGB32); }, false},
        {"a run ends the row, a lone pixel begins it",
         [] { return prtPattern("Baaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 25, QImage::Format_RGB32); }, true},
        {"half transparent edge pixels around a flat middle",
         [] { return prtPattern("abAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAba", 30,
                                QImage::Format_ARGB32_Premultiplied); }, true},
        {"noise, straight alpha", [] { return prtNoise({64, 32}, QImage::Format_ARGB32); }, false},
        {"noise, premultiplied", [] { return prtNoise({64, 32}, QImage::Format_ARGB32_Premultiplied); }, false},
        {"noise, opaque", [] { return prtNoise({64, 32}, QImage::Format_RGB32); }, false},
    };
    for (const RoundTripRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = row.make();
        ASSERT_FALSE(image.isNull());
        const PictureRuns runs = PictureRuns::encode(image);
        EXPECT_EQ(!runs.isNull(), row.kept);
        if (runs.isNull()) {
            EXPECT_EQ(runs.sizeInBytes(), 0);
            EXPECT_TRUE(runs.expand().isNull());
            continue;
        }
        EXPECT_EQ(runs.size(), image.size());
        EXPECT_LE(runs.sizeInBytes() * 4, image.sizeInBytes() * 3);
        EXPECT_TRUE(prtSamePixels(runs.expand(), image));
        // Laid out again as often as asked: the runs stay as they were.
        EXPECT_TRUE(prtSamePixels(runs.expand(), image));
    }
}

// What runs do not hold: other formats and a null image give a null
// object, which lays out a null image.
TEST(PictureRunsTest, OtherFormatsAndNullImagesAreNotHeld)
{
    const QImage::Format others[] = {QImage::Format_Indexed8, QImage::Format_RGB888, QImage::Format_RGB16,
                                     QImage::Format_Grayscale8, QImage::Format_RGBA8888, QImage::Format_Mono};
    for (const QImage::Format format : others) {
        SCOPED_TRACE(static_cast<int>(format));
        QImage image(40, 40, format);
        image.fill(0);
        EXPECT_TRUE(PictureRuns::encode(image).isNull());
    }
    EXPECT_TRUE(PictureRuns::encode(QImage()).isNull());
    const PictureRuns none;
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.expand().isNull());
}

// A picture decoded ahead is held in runs (a few bytes for a flat face,
// instead of its pixels) and the paint that takes it over gets every
// pixel of the file's picture, alpha edges included.
TEST(PictureRunsTest, PicturesDecodedAheadAreHeldInRunsAndPaintedExactly)
{
    (void)GuiTest::app();
    GUIResourceCache& cache = GUIResourceCache::instance();
    cache.clear();
    cache.setDecodedAheadImageBytes(0);  // every picture in runs where they pay
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char* name;
        QImage image;
    } pictures[] = {
        {"face.png", prtFace({240, 64}, QImage::Format_ARGB32, QColor(40, 40, 48))},
        {"ground.png", prtFace({800, 434}, QImage::Format_RGB32, QColor(20, 20, 24))},
        {"noise.png", prtNoise({50, 50}, QImage::Format_ARGB32)},
    };
    qint64 pixelBytes = 0;
    for (const auto& p : pictures) {
        ASSERT_TRUE(p.image.save(folder.filePath(QLatin1String(p.name))));
        pixelBytes += static_cast<qint64>(p.image.width()) * p.image.height() * 4;
    }
    cache.decodeAhead({folder.path()});
    cache.waitDecodedAhead();
    ASSERT_EQ(cache.decodedAheadCount(), 3);
    // The two faces in runs: the noise alone keeps its pixels.
    EXPECT_LT(cache.decodedAheadBytes(), 50 * 50 * 4 + pixelBytes / 8);
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        QPixmap scratch;
        const QString path = folder.filePath(QLatin1String(p.name));
        ASSERT_TRUE(QFile::remove(path));  // taken over, not read
        const QPixmap& picture = cache.pixmap(scratch, path);
        ASSERT_FALSE(picture.isNull());
        // The file's picture as the pixmap holds it (a paint draws from that).
        const QImage::Format format =
            p.image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        EXPECT_TRUE(prtSamePixels(picture.toImage().convertToFormat(format), p.image.convertToFormat(format)));
    }
    EXPECT_EQ(cache.decodedAheadCount(), 0);
    cache.clear();
}

// The first paint of a picture of a folder sets the thread on the other
// pictures of that folder (and its sub-folders): those held in runs are laid
// out again as images, which the paints that follow take over at once; the
// pictures of other folders stay in runs.
TEST(PictureRunsTest, AFolderBeingPaintedHasItsOtherPicturesLaidOutAhead)
{
    (void)GuiTest::app();
    GUIResourceCache& cache = GUIResourceCache::instance();
    cache.clear();
    cache.setDecodedAheadImageBytes(0);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("screen/panel")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("other")));
    const QSize size(200, 100);
    const qint64 pixels = static_cast<qint64>(size.width()) * size.height() * 4;
    const char* const names[] = {"screen/bg.png", "screen/title.png", "screen/panel/knob.png", "other/bg.png"};
    for (const char* name : names) {
        ASSERT_TRUE(prtFace(size, QImage::Format_ARGB32, QColor(60, 60, 70)).save(folder.filePath(QLatin1String(name))));
    }
    cache.decodeAhead({folder.path()});
    cache.waitDecodedAhead();
    ASSERT_EQ(cache.decodedAheadCount(), 4);
    EXPECT_LT(cache.decodedAheadBytes(), pixels);  // all four in runs
    QPixmap scratch;
    ASSERT_FALSE(cache.pixmap(scratch, folder.filePath(QStringLiteral("screen/bg.png"))).isNull());
    cache.waitDecodedAhead();
    ASSERT_EQ(cache.decodedAheadCount(), 3);
    // The two other pictures under "screen/" as images, "other/" in runs.
    EXPECT_GE(cache.decodedAheadBytes(), 2 * pixels);
    EXPECT_LT(cache.decodedAheadBytes(), 3 * pixels);
    const QImage wanted = prtFace(size, QImage::Format_ARGB32, QColor(60, 60, 70))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const char* name : {"screen/title.png", "screen/panel/knob.png", "other/bg.png"}) {
        SCOPED_TRACE(name);
        const QPixmap& picture = cache.pixmap(scratch, folder.filePath(QLatin1String(name)));
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(prtSamePixels(picture.toImage(), wanted));
    }
    cache.waitDecodedAhead();
    EXPECT_EQ(cache.decodedAheadCount(), 0);
    cache.clear();
}

// The pictures given first are held as images up to the bytes set (a paint
// takes them over as they are), the later ones in runs; the cleared cache
// holds them up to its default bytes again.
TEST(PictureRunsTest, ThePicturesGivenFirstAreHeldAsImagesUpToTheBytesSet)
{
    (void)GuiTest::app();
    GUIResourceCache& cache = GUIResourceCache::instance();
    cache.clear();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("later")));
    const QSize size(200, 100);
    const qint64 pixels = static_cast<qint64>(size.width()) * size.height() * 4;
    const QString first = folder.filePath(QStringLiteral("first.png"));
    ASSERT_TRUE(prtFace(size, QImage::Format_ARGB32, QColor(90, 20, 20)).save(first));
    for (const char* name : {"later/a.png", "later/b.png"}) {
        ASSERT_TRUE(prtFace(size, QImage::Format_ARGB32, QColor(20, 90, 20)).save(folder.filePath(QLatin1String(name))));
    }
    const QStringList given = {first, folder.filePath(QStringLiteral("later"))};
    cache.setDecodedAheadImageBytes(pixels);  // room for one image
    cache.decodeAhead(given);
    cache.waitDecodedAhead();
    ASSERT_EQ(cache.decodedAheadCount(), 3);
    EXPECT_GE(cache.decodedAheadBytes(), pixels);
    EXPECT_LT(cache.decodedAheadBytes(), pixels + pixels / 4);
    cache.clear();
    EXPECT_EQ(GUIResourceCache::kDecodedAheadImageBytes, 5 * 1024 * 1024);
    cache.decodeAhead(given);
    cache.waitDecodedAhead();
    ASSERT_EQ(cache.decodedAheadCount(), 3);
    EXPECT_EQ(cache.decodedAheadBytes(), 3 * pixels);
    cache.clear();
}

}  // namespace
