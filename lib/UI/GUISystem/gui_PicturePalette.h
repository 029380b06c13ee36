#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QVector>

// A decoded picture held in fewer bytes while it waits to be painted. A
// picture of 32-bit pixels (RGB32, ARGB32 or ARGB32_Premultiplied) with at
// most 256 distinct pixel values is held as a table of those values and,
// for each pixel, its value's index: one byte a pixel, or, where that takes
// less, each row's runs of equal indices as (length, index) byte pairs (the
// console's faces and panels have a few dozen values in long flat
// stretches: a few kB for a whole screen's background). Any other picture
// is held as it is. toImage() gives back the same picture pixel for pixel: the same
// format, size, pixel ratio and resolution, every pixel's 32 bits (alpha
// included, premultiplied or not, as given). The text entries of the image
// are not kept.
// A value type (copies share their bytes); any thread may make and read
// one, as a QImage.
namespace UIWidgets {

class PalettePicture {
public:
    PalettePicture() = default;
    // The picture of image; image itself when it cannot be held in a table.
    static PalettePicture fromImage(const QImage& image);
    // The picture of image held as it is (toImage() gives image back).
    static PalettePicture keeping(const QImage& image);
    // The picture laid out again (its own copy each time for a picture held
    // in a table; the image given for one held as it is).
    QImage toImage() const;
    // The same laid out into target, an image of the picture's size the
    // caller made (over memory of its own, say) in the picture's format, in
    // paintFormat(), or, for a picture held in a table of opaque values
    // only, in RGB32: target, or null when it does not fit or the picture
    // is not held in a table.
    QImage toImageIn(QImage target) const;
    // The format of the image toImage gives.
    QImage::Format format() const { return m_indices.isEmpty() ? m_image.format() : m_format; }
    // The format a pixmap made of the picture keeps it in (the raster
    // pixmap's own): RGB32 for a picture of opaque values only or of RGB32
    // pixels, ARGB32_Premultiplied for any other (its values premultiplied
    // as QImage::convertToFormat premultiplies them). Laid out in it, the
    // picture is taken over by its pixmap without a conversion and paints
    // by the raster engine's quickest routines.
    QImage::Format paintFormat() const;
    // The picture laid out in paintFormat(): what QPixmap::fromImage(
    // toImage()) holds, pixel for pixel (its own copy each time); for a
    // picture held as it is, its image.
    QImage toPaintImage() const;
    // Held in a table whose values are all opaque.
    bool isOpaque() const;
    // The same, taken out: a picture held as it is gives its image up
    // without a copy (a pixmap made of it then takes its pixels over) and
    // is null after it.
    QImage takeImage();
    bool isNull() const { return m_image.isNull() && m_indices.isEmpty(); }
    // Held as indices (or runs of them) into a table of pixel values.
    bool isPaletted() const { return !m_indices.isEmpty(); }
    QSize size() const { return m_size; }
    // The bytes it holds (indices and table, or the image's pixels).
    qint64 sizeInBytes() const;

private:
    QImage m_image;            // when it is held as it is
    QByteArray m_indices;      // width * height, row by row, or the rows' runs
    bool m_runs = false;       // m_indices holds runs
    QVector<QRgb> m_table;     // the pixel values the indices name
    QSize m_size;
    QImage::Format m_format = QImage::Format_Invalid;
    qreal m_pixelRatio = 1.0;
    int m_dotsPerMeterX = 0;
    int m_dotsPerMeterY = 0;
};

}  // namespace UIWidgets
