#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>

#include <vector>

namespace UIWidgets {

// A decoded picture held in runs of equal pixels, row by row: the console's
// pictures are mostly flat faces and frames, so that a background of 1.5 MB
// of pixels fits in a few kB, and it is laid out again without a decode (at
// the speed of writing its pixels into new memory). Pixel for pixel and bit
// for bit the image it was made from. Any thread; an object is not shared
// between threads while written.
class PictureRuns {
public:
    PictureRuns() = default;

    // The runs of a 32-bit image (ARGB32, ARGB32_Premultiplied, RGB32); a
    // null object for another format, a null image, or when the runs would
    // not hold the image in three quarters of its bytes (the image is then
    // better kept as it is).
    static PictureRuns encode(const QImage& image);

    bool isNull() const { return m_words.empty(); }
    // The bytes the runs hold.
    qint64 sizeInBytes() const { return static_cast<qint64>(m_words.size() * sizeof(quint32)); }
    QSize size() const { return m_size; }
    // The image again, in the format it had; null for a null object or when
    // its pixels cannot be allocated.
    QImage expand() const;

private:
    QSize m_size;
    QImage::Format m_format = QImage::Format_Invalid;
    // Per row, words of the form (length << 1) | 1 followed by the pixel of
    // a run, or (length << 1) followed by that many pixels as they are.
    std::vector<quint32> m_words;
};

}  // namespace UIWidgets
