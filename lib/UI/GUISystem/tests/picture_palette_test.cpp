#include "gui_test_support.h"

#include "gui_Painting.h"
#include "gui_PicturePalette.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using UIWidgets::GUIResourceCache;
using UIWidgets::PalettePicture;

// A picture with soft alpha edges: a disc on a clear ground whose edge
// fades out over a few pixels in 16 steps of alpha, a ring of another
// colour inside it; a few dozen values, alpha from 0 to 255.
QImage paletteDisc(QImage::Format format, int width, int height)
{
    QImage image(width, height, format);
    const double cx = (width - 1) / 2.0;
    const double cy = (height - 1) / 2.0;
    const double radius = std::min(width, height) / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot((x - cx) / radius, (y - cy) / radius) * radius;
            const int step = std::clamp(static_cast<int>((radius - d) * 6.0), 0, 15);
            const int alpha = step * 17;
            const bool ring = d > radius * 0.6 && d < radius * 0.75;
            QRgb value = ring ? qRgba(250, 200, 20, alpha) : qRgba(30, 90, 200, alpha);
            if (format == QImage::Format_ARGB32_Premultiplied) {
                value = qPremultiply(value);
            }
            image.setPixel(x, y, value);
        }
    }
    return image;
}

// Exactly count distinct values (alpha varying too), in any order.
QImage paletteValues(QImage::Format format, int count, int width)
{
    const int height = (count + width - 1) / width;
    QImage image(width, height, format);
    for (int i = 0; i < width * height; ++i) {
        const int v = i % count;
        const int alpha = format == QImage::Format_RGB32 ? 255 : 255 - (v % 7) * 30;
        QRgb value = qRgba((v * 37) % 256, (v * 11) % 256, v % 256, alpha);
        if (format == QImage::Format_ARGB32_Premultiplied) {
            value = qPremultiply(value);
        }
        reinterpret_cast<QRgb*>(image.scanLine(i / width))[i % width] = value;
    }
    return image;
}

QImage paletteFlat(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

bool paletteSamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format()) {
        return false;
    }
    const int bytes = a.width() * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<std::size_t>(bytes)) != 0) {
            return false;
        }
    }
    return true;
}

// The ways the widgets paint a picture: whole, a part, at an opacity (a
// disabled face), scaled up and down with and without smoothing, at a
// fractional position, copied over its ground, and as a smoothly scaled
// copy (an icon fitted into a cell).
const struct PalettePaintWay {
    const char* name;
    std::function<void(QPainter&, const QPixmap&)> paint;
} kPalettePaintWays[] = {
    {"whole", [](QPainter& p, const QPixmap& pm) { p.drawPixmap(10, 10, pm); }},
    {"a part", [](QPainter& p, const QPixmap& pm) { p.drawPixmap(QPoint(13, 7), pm, QRect(5, 9, 40, 30)); }},
    {"opacity 0.3", [](QPainter& p, const QPixmap& pm) {
         p.setOpacity(0.3);
         p.drawPixmap(10, 10, pm);
     }},
    {"scaled up", [](QPainter& p, const QPixmap& pm) { p.drawPixmap(QRect(0, 0, 150, 170), pm); }},
    {"scaled down", [](QPainter& p, const QPixmap& pm) { p.drawPixmap(QRect(3, 4, 50, 40), pm); }},
    {"scaled smoothly", [](QPainter& p, const QPixmap& pm) {
         p.setRenderHint(QPainter::SmoothPixmapTransform);
         p.drawPixmap(QRect(0, 0, 150, 170), pm);
     }},
    {"fractional position", [](QPainter& p, const QPixmap& pm) { p.drawPixmap(QPointF(10.5, 10.25), pm); }},
    {"copied over its ground", [](QPainter& p, const QPixmap& pm) {
         p.setCompositionMode(QPainter::CompositionMode_Source);
         p.drawPixmap(10, 10, pm);
     }},
    {"a smoothly scaled copy", [](QPainter& p, const QPixmap& pm) {
         p.drawPixmap(0, 0, pm.scaled(40, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation));
     }},
};

// The picture painted each way onto the grounds the widgets paint on (a
// window's premultiplied or opaque backing store) is pixel for pixel the
// wanted one painted the same way.
void palettePaintsAs(const QPixmap& picture, const QPixmap& wanted)
{
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        for (const PalettePaintWay& way : kPalettePaintWays) {
            SCOPED_TRACE(std::string(way.name) + (format == QImage::Format_RGB32 ? ", opaque ground" : ""));
            QImage got(200, 200, format);
            QImage expected(200, 200, format);
            for (QImage* ground : {&got, &expected}) {
                ground->fill(qRgba(30, 60, 90, 255));
                QPainter painter(ground);
                QLinearGradient shade(0, 0, 200, 200);
                shade.setColorAt(0, QColor(10, 50, 90, 200));
                shade.setColorAt(1, QColor(250, 200, 10, 255));
                painter.fillRect(ground->rect(), shade);
            }
            {
                QPainter painter(&got);
                way.paint(painter, picture);
            }
            {
                QPainter painter(&expected);
                way.paint(painter, wanted);
            }
            EXPECT_TRUE(paletteSamePixels(got, expected));
        }
    }
}

struct PaletteRow {
    const char* name;
    std::function<QImage()> make;
    bool paletted;  // held in a table (a quarter of the bytes, or less)
};

// Every picture comes back pixel for pixel, in its format, size, pixel
// ratio and resolution, whether it is held in a table or as it is.
TEST(PalettePicture, EveryPictureComesBackPixelForPixel)
{
    const PaletteRow rows[] = {
        {"opaque flat face", [] {
             QImage image(800, 48, QImage::Format_RGB32);
             image.fill(QColor(40, 44, 52));
             return image;
         },
         true},
        {"alpha edges, premultiplied", [] { return paletteDisc(QImage::Format_ARGB32_Premultiplied, 82, 88); }, true},
        {"alpha edges, not premultiplied", [] { return paletteDisc(QImage::Format_ARGB32, 61, 37); }, true},
        {"fully clear", [] {
             QImage image(9, 5, QImage::Format_ARGB32_Premultiplied);
             image.fill(Qt::transparent);
             return image;
         },
         true},
        {"one column", [] {
             QImage image(1, 300, QImage::Format_ARGB32_Premultiplied);
             for (int y = 0; y < 300; ++y) {
                 image.setPixel(0, y, qPremultiply(qRgba(y % 3 * 100, 10, 20, y < 150 ? 255 : 40)));
             }
             return image;
         },
         true},
        {"stretches longer than a run", [] {
             QImage image(1000, 3, QImage::Format_ARGB32_Premultiplied);
             image.fill(Qt::transparent);
             for (int x = 0; x < 1000; ++x) {
                 image.setPixel(x, 1, x < 620 ? qRgba(5, 5, 5, 255) : qPremultiply(qRgba(200, 30, 30, 128)));
             }
             return image;
         },
         true},
        {"one pixel", [] {
             QImage image(1, 1, QImage::Format_ARGB32);
             image.setPixel(0, 0, qRgba(1, 2, 3, 4));
             return image;
         },
         true},
        {"256 values", [] { return paletteValues(QImage::Format_ARGB32_Premultiplied, 256, 33); }, true},
        {"256 opaque values", [] { return paletteValues(QImage::Format_RGB32, 256, 17); }, true},
        {"257 values", [] { return paletteValues(QImage::Format_ARGB32_Premultiplied, 257, 33); }, false},
        {"a gradient", [] {
             QImage image(300, 20, QImage::Format_ARGB32_Premultiplied);
             for (int x = 0; x < 300; ++x) {
                 for (int y = 0; y < 20; ++y) {
                     image.setPixel(x, y, qPremultiply(qRgba(x % 256, y * 10, (x * 3) % 256, 255 - y)));
                 }
             }
             return image;
         },
         false},
        {"24-bit pixels", [] { return paletteDisc(QImage::Format_ARGB32, 20, 20).convertToFormat(QImage::Format_RGB888); },
         false},
        {"pixel ratio 2", [] {
             QImage image = paletteDisc(QImage::Format_ARGB32_Premultiplied, 48, 48);
             image.setDevicePixelRatio(2.0);
             image.setDotsPerMeterX(5000);
             image.setDotsPerMeterY(6000);
             return image;
         },
         true},
    };
    for (const PaletteRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = row.make();
        ASSERT_FALSE(image.isNull());
        const PalettePicture picture = PalettePicture::fromImage(image);
        EXPECT_FALSE(picture.isNull());
        EXPECT_EQ(picture.isPaletted(), row.paletted);
        EXPECT_EQ(picture.size(), image.size());
        if (row.paletted) {
            EXPECT_LE(picture.sizeInBytes(), image.sizeInBytes() / 4 + 256 * 4);
        }
        const QImage back = picture.toImage();
        EXPECT_EQ(back.format(), image.format());
        EXPECT_TRUE(paletteSamePixels(back, image));
        EXPECT_EQ(back.devicePixelRatio(), image.devicePixelRatio());
        EXPECT_EQ(back.dotsPerMeterX(), image.dotsPerMeterX());
        EXPECT_EQ(back.dotsPerMeterY(), image.dotsPerMeterY());
        // Laid out into an image of the caller's, in the picture's format (or
        // as opaque pixels, when it has no others); null when it does not fit.
        if (row.paletted) {
            EXPECT_TRUE(paletteSamePixels(picture.toImageIn(QImage(image.size(), image.format())), image));
            EXPECT_TRUE(picture.toImageIn(QImage(image.size() + QSize(1, 0), image.format())).isNull());
            const QImage opaque = picture.toImageIn(QImage(image.size(), QImage::Format_RGB32));
            EXPECT_EQ(opaque.isNull(), !picture.isOpaque());
            if (!opaque.isNull()) {
                EXPECT_EQ(opaque, image.convertToFormat(QImage::Format_RGB32));
            }
        }
        // Laid out again as often as asked, each time the same; taken out
        // once.
        EXPECT_TRUE(paletteSamePixels(picture.toImage(), image));
        PalettePicture taken = picture;
        EXPECT_TRUE(paletteSamePixels(taken.takeImage(), image));
        // Held as it is, the image is given up without a copy of its pixels.
        PalettePicture kept = PalettePicture::keeping(image);
        EXPECT_FALSE(kept.isPaletted());
        const QImage out = kept.takeImage();
        EXPECT_EQ(out.constBits(), image.constBits());
        EXPECT_TRUE(kept.isNull());
    }
    EXPECT_TRUE(PalettePicture::fromImage(QImage()).isNull());
    EXPECT_TRUE(PalettePicture().toImage().isNull());
}

// A picture held in its table and laid out in the format its pixmap takes
// (premultiplied for one with alpha, RGB32 for an opaque one) is what the
// pixmap made of the picture holds, pixel for pixel, and paints as it does
// every way the widgets paint one: the pixmap takes it over without a
// conversion, and paints it by the raster engine's 32-bit routines.
TEST(PalettePicture, PicturesLaidOutForPaintingPaintAsTheirImages)
{
    (void)GuiTest::app();
    const struct {
        const char* name;
        QImage image;
        QImage::Format paintFormat;
    } rows[] = {
        {"soft edges", paletteDisc(QImage::Format_ARGB32, 82, 88), QImage::Format_ARGB32_Premultiplied},
        {"values of seven alphas", paletteValues(QImage::Format_ARGB32, 256, 40), QImage::Format_ARGB32_Premultiplied},
        {"nearly opaque flat face", paletteFlat(120, 30, QColor(20, 22, 26, 250)), QImage::Format_ARGB32_Premultiplied},
        {"pixel ratio 2", [] {
             QImage image = paletteDisc(QImage::Format_ARGB32, 48, 48);
             image.setDevicePixelRatio(2.0);
             return image;
         }(),
         QImage::Format_ARGB32_Premultiplied},
        {"opaque", paletteValues(QImage::Format_ARGB32, 200, 40).convertToFormat(QImage::Format_RGB32)
                       .convertToFormat(QImage::Format_ARGB32),
         QImage::Format_RGB32},
        {"opaque pixels", paletteValues(QImage::Format_RGB32, 200, 40), QImage::Format_RGB32},
        {"premultiplied", paletteDisc(QImage::Format_ARGB32_Premultiplied, 82, 88),
         QImage::Format_ARGB32_Premultiplied},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const PalettePicture picture = PalettePicture::fromImage(row.image);
        ASSERT_TRUE(picture.isPaletted());
        EXPECT_EQ(picture.paintFormat(), row.paintFormat);
        const QImage laidOut = picture.toPaintImage();
        ASSERT_EQ(laidOut.format(), row.paintFormat);
        EXPECT_EQ(laidOut.devicePixelRatio(), row.image.devicePixelRatio());
        const QPixmap wanted = QPixmap::fromImage(row.image);
        EXPECT_TRUE(paletteSamePixels(laidOut, wanted.toImage()));
        const QPixmap kept = QPixmap::fromImage(laidOut);
        EXPECT_EQ(kept.depth(), 32);
        EXPECT_EQ(kept.hasAlphaChannel(), wanted.hasAlphaChannel());
        // Taken over as it is.
        EXPECT_EQ(kept.toImage().constBits(), laidOut.constBits());
        palettePaintsAs(kept, wanted);
    }
    // A picture held as it is gives its image.
    const QImage many = paletteValues(QImage::Format_ARGB32, 257, 33);
    EXPECT_EQ(PalettePicture::fromImage(many).toPaintImage(), many);
}

// Pictures decoded ahead paint as the picture read from its file does: the
// same pixels, alpha edges included, for faces with few values and for
// those with many, whether they waited laid out (within the bytes given),
// in tables (beyond them) or were laid out by the thread once a picture of
// their group was painted (within the bytes given too); each is a 32-bit
// pixmap in the format the picture's own pixmap takes.
TEST(PalettePicture, PicturesDecodedAheadPaintAsTheirFiles)
{
    (void)GuiTest::app();
    GUIResourceCache& cache = GUIResourceCache::instance();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char* name;
        QImage image;
    } files[] = {
        {"knob.png", paletteDisc(QImage::Format_ARGB32, 82, 88)},
        {"face.png", paletteValues(QImage::Format_RGB32, 40, 120)},
        {"flat.png", paletteFlat(800, 60, QColor(20, 22, 26, 250))},
        {"many.png", paletteValues(QImage::Format_ARGB32, 1000, 50)},
        {"clear.png", paletteDisc(QImage::Format_ARGB32, 3, 3)},
        // A screen's opaque ground, laid out by its paint into the arena.
        {"ground.png", [] {
             QImage image(700, 400, QImage::Format_RGB32);
             for (int y = 0; y < 400; ++y) {
                 for (int x = 0; x < 700; ++x) {
                     image.setPixel(x, y, qRgb(20 + (y / 50) * 10, x < 350 ? 30 : 60, 40));
                 }
             }
             return image;
         }()},
    };
    for (const auto& file : files) {
        ASSERT_TRUE(file.image.save(folder.filePath(QLatin1String(file.name))));
    }
    constexpr qint64 kAll = 64 * 1024 * 1024;
    // The 32-bit bytes of the pictures of few values but the knob (the
    // first painted): what the thread lays out of the group once the knob
    // is painted from its table.
    constexpr qint64 kGroupRest = 4 * (120 + 800 * 60 + 3 * 3 + 700 * 400);
    const struct {
        const char* name;
        qint64 decodeBytes;  // while decoded
        qint64 paintBytes;   // once the first is painted
        int waiting;         // pictures that wait once decoded
        qint64 minHeld;      // bytes they hold at least
        qint64 maxHeld;      // and at most
        qint64 minAfterFirst;  // bytes the others hold once the first is painted
        qint64 maxAfterFirst;
    } budgets[] = {
        // The one of many values beyond the bytes given is read by its
        // paint; nothing is laid out, the group neither.
        {"all in tables", 0, 0, 5, 1, 40000, 1, 40000},
        {"tables, the group laid out", 0, kAll, 5, 1, 40000, kGroupRest, kGroupRest + 40000},
        {"all laid out", kAll, kAll, 6, kGroupRest + 4 * (82 * 88 + 50 * 20), kAll, kGroupRest, kAll},
    };
    for (const auto& budget : budgets) {
        SCOPED_TRACE(budget.name);
        cache.clear();
        cache.setDecodedAheadImageBytes(budget.decodeBytes);
        cache.decodeAhead({folder.path()});
        cache.waitDecodedAhead();
        ASSERT_EQ(cache.decodedAheadCount(), budget.waiting);
        EXPECT_GE(cache.decodedAheadBytes(), budget.minHeld);
        EXPECT_LE(cache.decodedAheadBytes(), budget.maxHeld);
        cache.setDecodedAheadImageBytes(budget.paintBytes);
        bool first = true;
        for (const auto& file : files) {
            SCOPED_TRACE(file.name);
            const QString path = folder.filePath(QLatin1String(file.name));
            const QPixmap wanted = UIWidgets::loadPicture(path);
            QPixmap scratch;
            const QPixmap& picture = cache.pixmap(scratch, path);
            ASSERT_FALSE(picture.isNull());
            palettePaintsAs(picture, wanted);
            EXPECT_EQ(picture.hasAlphaChannel(), wanted.hasAlphaChannel());
            EXPECT_EQ(picture.depth(), 32);
            EXPECT_EQ(picture.toImage().format(), wanted.toImage().format());
            if (first) {
                cache.waitDecodedAhead();
                EXPECT_GE(cache.decodedAheadBytes(), budget.minAfterFirst);
                EXPECT_LE(cache.decodedAheadBytes(), budget.maxAfterFirst);
            }
            first = false;
        }
        EXPECT_EQ(cache.decodedAheadCount(), 0);
    }
    cache.clear();
}

}  // namespace
