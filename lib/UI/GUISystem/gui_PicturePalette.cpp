#include "gui_PicturePalette.h"

#include <cstring>
#include <limits>

namespace UIWidgets {

namespace {

constexpr int kPaletteMaxValues = 256;
// Open addressing over twice the values at the most: short probes.
constexpr int kPaletteSlots = 512;

bool paletteFormat(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// One row laid out again. The pointers do not alias: the compiler may then
// gather several pixels at once.
void paletteExpandRow(QRgb* __restrict out, const uchar* __restrict in, const QRgb* __restrict table, int count)
{
    for (int x = 0; x < count; ++x) {
        out[x] = table[in[x]];
    }
}

// One row laid out again from its runs (count, index pairs) at in: the
// bytes of the runs read.
int paletteExpandRuns(QRgb* __restrict out, const uchar* __restrict in, const QRgb* __restrict table, int count)
{
    const uchar* start = in;
    int x = 0;
    while (x < count) {
        const int length = in[0];
        const QRgb value = table[in[1]];
        in += 2;
        QRgb* run = out + x;
        for (int i = 0; i < length; ++i) {
            run[i] = value;
        }
        x += length;
    }
    return static_cast<int>(in - start);
}

inline unsigned paletteSlotOf(QRgb value)
{
    return (static_cast<quint32>(value) * 2654435761u) >> 23;  // 9 bits
}

// The table of a picture's values being made: each value's index, found by
// open addressing over twice the values at the most (short probes).
class PaletteTable {
public:
    PaletteTable()
    {
        std::memset(m_indices, 0xff, sizeof m_indices);  // -1: empty
        m_values.reserve(kPaletteMaxValues);
    }
    // The index of value, added when it is new; -1 when the table is full.
    int indexOf(QRgb value)
    {
        unsigned slot = paletteSlotOf(value);
        while (m_indices[slot] >= 0 && m_slotValues[slot] != value) {
            slot = (slot + 1) & (kPaletteSlots - 1);
        }
        if (m_indices[slot] < 0) {
            if (m_values.size() == kPaletteMaxValues) {
                return -1;
            }
            m_slotValues[slot] = value;
            m_indices[slot] = static_cast<short>(m_values.size());
            m_values.append(value);
        }
        return m_indices[slot];
    }
    QVector<QRgb> take() { return std::move(m_values); }

private:
    QRgb m_slotValues[kPaletteSlots];
    short m_indices[kPaletteSlots];
    QVector<QRgb> m_values;
};

// Calls run(length, value) for each run of equal values of the image's
// rows, each row on its own, runs of at most 255 pixels; false as soon as a
// call answers false.
template <class Run>
bool forEachPaletteRun(const QImage& image, Run run)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < width) {
            const int start = x;
            const QRgb value = row[x];
            while (x < width && row[x] == value && x - start < 255) {
                ++x;
            }
            if (!run(x - start, value)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

PalettePicture PalettePicture::fromImage(const QImage& image)
{
    PalettePicture picture;
    picture.m_size = image.size();
    const qint64 pixels = static_cast<qint64>(image.width()) * image.height();
    if (image.isNull() || !paletteFormat(image.format()) || pixels > std::numeric_limits<int>::max()) {
        picture.m_image = image;
        return picture;
    }
    // A first walk over the rows' runs makes the table and counts the runs,
    // a second writes the indices in the form that takes less: no copy of
    // the picture's size is made on the way (a picture decoded ahead would
    // leave one in its thread's heap).
    PaletteTable table;
    qint64 runs = 0;
    if (!forEachPaletteRun(image, [&](int, QRgb value) {
            ++runs;
            return table.indexOf(value) >= 0;
        })) {
        // More values than a table holds: kept as it is.
        picture.m_image = image;
        return picture;
    }
    // Rows of few long stretches (flat faces and panels) take less as runs.
    picture.m_runs = runs * 2 < pixels;
    picture.m_indices = QByteArray(static_cast<int>(picture.m_runs ? runs * 2 : pixels), Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(picture.m_indices.data());
    (void)forEachPaletteRun(image, [&](int length, QRgb value) {
        const uchar index = static_cast<uchar>(table.indexOf(value));
        if (picture.m_runs) {
            *out++ = static_cast<uchar>(length);
            *out++ = index;
        } else {
            std::memset(out, index, static_cast<std::size_t>(length));
            out += length;
        }
        return true;
    });
    picture.m_table = table.take();
    picture.m_format = image.format();
    picture.m_pixelRatio = image.devicePixelRatio();
    picture.m_dotsPerMeterX = image.dotsPerMeterX();
    picture.m_dotsPerMeterY = image.dotsPerMeterY();
    return picture;
}

PalettePicture PalettePicture::keeping(const QImage& image)
{
    PalettePicture picture;
    picture.m_image = image;
    picture.m_size = image.size();
    return picture;
}

QImage PalettePicture::toImage() const
{
    if (m_indices.isEmpty()) {
        return m_image;
    }
    return toImageIn(QImage(m_size, m_format));
}

bool PalettePicture::isOpaque() const
{
    if (m_indices.isEmpty()) {
        return false;
    }
    for (const QRgb value : m_table) {
        if (qAlpha(value) != 255) {
            return false;
        }
    }
    return true;
}

QImage::Format PalettePicture::paintFormat() const
{
    const QImage::Format held = format();
    if (held == QImage::Format_RGB32 || isOpaque()) {
        return QImage::Format_RGB32;
    }
    if (held == QImage::Format_ARGB32 || held == QImage::Format_ARGB32_Premultiplied) {
        return QImage::Format_ARGB32_Premultiplied;
    }
    return held;
}

QImage PalettePicture::toPaintImage() const
{
    if (m_indices.isEmpty()) {
        return m_image;
    }
    return toImageIn(QImage(m_size, paintFormat()));
}

QImage PalettePicture::toImageIn(QImage image) const
{
    const bool premultiply = m_format == QImage::Format_ARGB32 && image.format() == QImage::Format_ARGB32_Premultiplied;
    const bool fits =
        image.format() == m_format || premultiply || (image.format() == QImage::Format_RGB32 && isOpaque());
    if (m_indices.isEmpty() || image.isNull() || image.size() != m_size || !fits) {
        return QImage();
    }
    // Premultiplied: each value as the image's conversion premultiplies it
    // (a table of at most 256 values, made once).
    QVector<QRgb> premultiplied;
    if (premultiply) {
        premultiplied.reserve(m_table.size());
        for (const QRgb value : m_table) {
            premultiplied.append(qPremultiply(value));
        }
    }
    const int width = m_size.width();
    const QRgb* table = premultiply ? premultiplied.constData() : m_table.constData();
    const uchar* in = reinterpret_cast<const uchar*>(m_indices.constData());
    for (int y = 0; y < m_size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (m_runs) {
            in += paletteExpandRuns(line, in, table, width);
        } else {
            paletteExpandRow(line, in, table, width);
            in += width;
        }
    }
    image.setDevicePixelRatio(m_pixelRatio);
    image.setDotsPerMeterX(m_dotsPerMeterX);
    image.setDotsPerMeterY(m_dotsPerMeterY);
    return image;
}

QImage PalettePicture::takeImage()
{
    if (!m_indices.isEmpty()) {
        return toImage();
    }
    QImage image = std::move(m_image);
    m_image = QImage();
    return image;
}

qint64 PalettePicture::sizeInBytes() const
{
    return m_image.sizeInBytes() + m_indices.size() + static_cast<qint64>(m_table.size()) * sizeof(QRgb);
}

}  // namespace UIWidgets
