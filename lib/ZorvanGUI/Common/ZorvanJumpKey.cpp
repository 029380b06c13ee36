/*
 * Finds the key inside the jump picture by its opaque pixels and paints just that part, centred in
 * the rectangle a widget gives. paintJumpKey takes the picture from the shared resource cache and
 * asks jumpKeyBounds for the part to draw, which scans a picture once and remembers the answer
 * under the pixmap's cache key.
 */
#include "ZorvanJumpKey.h"

#include "gui_Painting.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <map>

namespace ZORVAN {

QRect jumpKeyBounds(const QPixmap& picture)
{
    static std::map<qint64, QRect> known;
    const auto found = known.find(picture.cacheKey());
    if (found != known.end()) {
        return found->second;
    }
    // The scan below reads each line as QRgb values, so the image must have 32 bits a pixel.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    if (bounds.isEmpty()) {
        bounds = picture.rect();
    }
    known[picture.cacheKey()] = bounds;
    return bounds;
}

void paintJumpKey(QPainter& painter, const QRect& rect, bool pressed)
{
    const QString path = pressed ? QStringLiteral(":/Common/Button/bt_jump_off_handled")
                                 : QStringLiteral(":/Common/Button/bt_jump_off");
    QPixmap scratch;
    const QPixmap& picture = UIWidgets::GUIResourceCache::instance().pixmap(scratch, path);
    if (picture.isNull()) {
        (void)UIWidgets::drawBackground(painter, rect, 3, path);
        return;
    }
    const QRect key = jumpKeyBounds(picture);
    QSize size = key.size();
    if (size.width() > rect.width() || size.height() > rect.height()) {
        // A key of 60 by 40 in a rect of 30 by 30 becomes 30 by 20 and starts 5 below the top.
        size.scale(rect.size(), Qt::KeepAspectRatio);
    }
    const QRect target(QPoint(rect.x() + (rect.width() - size.width()) / 2,
                              rect.y() + (rect.height() - size.height()) / 2),
                       size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(target, picture, key);
    painter.restore();
}

}  // namespace ZORVAN
