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

// Calls run(length, index) for each run of the indices, each row on its own,
// runs of at most 255.
template <class Run>
void forEachPaletteRun(const uchar* indices, int width, int height, Run run)
{
    for (int y = 0; y < height; ++y) {
        const uchar* row = indices + static_cast<qint64>(y) * width;
        int x = 0;
        while (x < width) {
            const int start = x;
            while (x < width && row[x] == row[start] && x - start < 255) {
                ++x;
            }
            run(x - start, row[start]);
        }
    }
}

// The bytes of the runs of the indices: two a run.
qint64 paletteRunBytes(const uchar* indices, int width, int height)
{
    qint64 bytes = 0;
    forEachPaletteRun(indices, width, height, [&](int, uchar) { bytes += 2; });
    return bytes;
}

QByteArray paletteRuns(const uchar* indices, int width, int height, qint64 bytes)
{
    QByteArray runs(static_cast<int>(bytes), Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(runs.data());
    forEachPaletteRun(indices, width, height, [&](int length, uchar index) {
        *out++ = static_cast<uchar>(length);
        *out++ = index;
    });
    return runs;
}

inline unsigned paletteSlotOf(QRgb value)
{
    return (static_cast<quint32>(value) * 2654435761u) >> 23;  // 9 bits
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
    const int width = image.width();
    const int height = image.height();
    QByteArray indices(static_cast<int>(pixels), Qt::Uninitialized);
    QVector<QRgb> table;
    table.reserve(kPaletteMaxValues);
    QRgb slotValues[kPaletteSlots];
    short slotIndices[kPaletteSlots];
    std::memset(slotIndices, 0xff, sizeof slotIndices);  // -1: empty
    // Most pictures hold long stretches of one value: the last one found is
    // tried first.
    QRgb last = 0;
    uchar lastIndex = 0;
    bool haveLast = false;
    uchar* out = reinterpret_cast<uchar*>(indices.data());
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb value = line[x];
            if (haveLast && value == last) {
                *out++ = lastIndex;
                continue;
            }
            unsigned slot = paletteSlotOf(value);
            while (slotIndices[slot] >= 0 && slotValues[slot] != value) {
                slot = (slot + 1) & (kPaletteSlots - 1);
            }
            if (slotIndices[slot] < 0) {
                if (table.size() == kPaletteMaxValues) {
                    // More values than a table holds: kept as it is.
                    picture.m_image = image;
                    return picture;
                }
                slotValues[slot] = value;
                slotIndices[slot] = static_cast<short>(table.size());
                table.append(value);
            }
            last = value;
            lastIndex = static_cast<uchar>(slotIndices[slot]);
            haveLast = true;
            *out++ = lastIndex;
        }
    }
    // Rows of few long stretches (flat faces and panels) take less as runs.
    const uchar* all = reinterpret_cast<const uchar*>(indices.constData());
    const qint64 runBytes = paletteRunBytes(all, width, height);
    if (runBytes < pixels) {
        picture.m_indices = paletteRuns(all, width, height, runBytes);
        picture.m_runs = true;
    } else {
        picture.m_indices = std::move(indices);
    }
    picture.m_table = std::move(table);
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
