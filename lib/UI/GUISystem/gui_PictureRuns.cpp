/*
 * Packs the rows of a 32-bit image into one vector of words and unpacks them again. encode cuts
 * each row into pieces, either a repeated pixel or a stretch of pixels copied as they are, and
 * gives up with a null object once the words pass a limit. expand walks the same words in the same
 * order, so the two must agree on the layout of the length word. No piece crosses a row's end,
 * which lets both work row by row.
 */
#include "gui_PictureRuns.h"

#include <algorithm>
#include <cstring>

namespace UIWidgets {

namespace {

// Shorter repeats cost more as a run (two words) than as pixels kept.
constexpr int kPrsShortestRun = 3;

// Needs from below width; the result is then at least 1, which keeps encode's loops moving
// forward.
int prsRunLength(const quint32* row, int from, int width)
{
    int length = 1;
    while (from + length < width && row[from + length] == row[from]) {
        ++length;
    }
    return length;
}

}  // namespace

PictureRuns PictureRuns::encode(const QImage& image)
{
    PictureRuns runs;
    const QImage::Format format = image.format();
    if (image.isNull() || (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied &&
                           format != QImage::Format_RGB32)) {
        return runs;
    }
    const int width = image.width();
    const qint64 pixels = static_cast<qint64>(width) * image.height();
    // Beyond three quarters of the pixels' words the runs are not worth it.
    const std::size_t limit = static_cast<std::size_t>(pixels * 3 / 4);
    std::vector<quint32>& words = runs.m_words;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        int x = 0;
        while (x < width) {
            const int run = prsRunLength(row, x, width);
            if (run >= kPrsShortestRun) {
                words.push_back((static_cast<quint32>(run) << 1) | 1u);
                words.push_back(row[x]);
                x += run;
            } else {
                // Pixels as they are, up to the next run worth its words.
                int end = x + run;
                while (end < width) {
                    const int next = prsRunLength(row, end, width);
                    if (next >= kPrsShortestRun) {
                        break;
                    }
                    // A short repeat is stepped over whole, since no longer run can start inside
                    // it.
                    end += next;
                }
                // The low bit stays 0 for copied pixels: a row A A B B B B gives 4, A, A, then 9,
                // B.
                words.push_back(static_cast<quint32>(end - x) << 1);
                words.insert(words.end(), row + x, row + end);
                x = end;
            }
            if (words.size() > limit) {
                return PictureRuns();
            }
        }
    }
    // Growth may leave spare capacity that sizeInBytes does not count.
    words.shrink_to_fit();
    runs.m_size = image.size();
    runs.m_format = format;
    return runs;
}

QImage PictureRuns::expand() const
{
    if (isNull()) {
        return QImage();
    }
    QImage image(m_size, m_format);
    if (image.isNull()) {
        return image;
    }
    const int width = m_size.width();
    std::size_t at = 0;
    const std::size_t end = m_words.size();
    // The position in the words carries over from row to row, each row starting at a length word.
    for (int y = 0; y < m_size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        int x = 0;
        while (x < width && at < end) {
            const quint32 word = m_words[at++];
            // Cut to what is left of the row, so that neither the fill nor the copy writes past
            // its end.
            const int length = std::min(static_cast<int>(word >> 1), width - x);
            if ((word & 1u) != 0) {
                if (at < end) {
                    std::fill_n(row + x, length, m_words[at++]);
                }
            } else {
                const int kept = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(length), end - at));
                std::memcpy(row + x, m_words.data() + at, static_cast<std::size_t>(kept) * sizeof(quint32));
                at += static_cast<std::size_t>(word >> 1);
            }
            x += length;
        }
    }
    return image;
}

}  // namespace UIWidgets
