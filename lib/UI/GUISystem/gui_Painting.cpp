/*
 * Paints backgrounds, button faces, pictures and texts with a QPainter, taking pixmaps and fonts
 * from GUIResourceCache. drawFace() builds on drawBackground() and drawText(), and the three-patch
 * functions reduce to drawNinePatch() with the picture halved across the other axis. Middle pieces
 * are repeated at their own size and cut at the end, not stretched. Functions that change the pen,
 * brush or font save and restore the painter, so the caller's state survives. Text helpers that
 * take a font id measure with the font drawText() would use.
 */
#include "gui_Painting.h"
#include "gui_PaintCaches.h"
#include "gui_ResourceCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace UIWidgets {

namespace {
bool g_paintCachesEnabled = true;
}  // namespace

bool paintCachesEnabled() { return g_paintCachesEnabled; }

void setPaintCachesEnabled(bool enabled) { g_paintCachesEnabled = enabled; }

// ---------------------------------------------------------------------------

void fitMargins(int length, int& first, int& second)
{
    // Margins that do not fit are replaced by two halves that add up to the length exactly: for
    // length 5 and margins of 25 each they become 2 and 3, leaving no middle.
    if (length < first + second) {
        first = length / 2;
        second = length - first;
    }
}

void tileCount(int target, int source, int& whole, int& partial)
{
    // Keeps the division below from a zero divisor and makes callers draw no pieces when either
    // size is zero or negative.
    if (source <= 0 || target <= 0) {
        whole = 0;
        partial = 0;
        return;
    }
    // A target of 100 with a source of 30 gives 3 whole pieces and a rest of 10.
    whole = target / source;
    partial = target % source;
}

namespace {

QRect shrunk(const QRect& r)
{
    // drawRect() with a one-pixel pen covers one pixel more than the size each way, so a 10 by 10
    // area is drawn as 9 by 9 to stay inside it.
    return QRect(r.topLeft(), QPoint(r.right() - 1, r.bottom() - 1));
}

void drawPlaceholder(QPainter& painter, const QRect& rect)
{
    painter.save();
    painter.setBrush(Qt::lightGray);
    painter.setPen(QPen(Qt::darkYellow, 1));
    painter.drawRect(shrunk(rect));
    painter.restore();
}

// Draws source pieces repeated along one row or column.
void tileRow(QPainter& painter, const QPixmap& picture, int targetX, int targetY, int srcX, int srcY, int srcW,
             int srcH, int targetW)
{
    int whole = 0;
    int partial = 0;
    tileCount(targetW, srcW, whole, partial);
    int x = targetX;
    for (int i = 0; i < whole; ++i) {
        painter.drawPixmap(QPoint(x, targetY), picture, QRect(srcX, srcY, srcW, srcH));
        x += srcW;
    }
    // The last piece is cut on its right side. For a width of 100 and pieces of 30, three whole
    // ones are followed by one of 10 at offset 90.
    if (partial > 0) {
        painter.drawPixmap(QPoint(x, targetY), picture, QRect(srcX, srcY, partial, srcH));
    }
}

}  // namespace

HResult drawBackground(QPainter& painter, const QRect& rect, int type, const QString& spec)
{
    if (type == 0) {
        return 0;
    }
    // For type 1 the spec is a colour name; for the higher types it is the path of a picture.
    if (type == 1) {
        const QColor color(spec);
        painter.save();
        painter.setBrush(color);
        painter.setPen(QPen(color, 1));
        painter.drawRect(shrunk(rect));
        painter.restore();
        return 0;
    }
    QPixmap scratch;
    const QPixmap& picture = GUIResourceCache::instance().pixmap(scratch, spec);
    // A picture that cannot be had is shown as a visible placeholder, and the result is still 0.
    if (picture.isNull()) {
        drawPlaceholder(painter, rect);
        return 0;
    }
    // Type 2 paints the picture at its own size from the top left corner, whatever the size of the
    // rectangle. Type 3 fits it to the rectangle as a nine-patch, and other types paint nothing.
    if (type == 2) {
        painter.drawPixmap(rect.topLeft(), picture);
    } else if (type == 3) {
        (void)drawNinePatch(painter, rect, picture, 25, 25, 25, 25);
    }
    return 0;
}

HResult drawEmptyFace(QPainter& painter, const QRect& rect)
{
    painter.save();
    painter.setBrush(Qt::darkGray);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(shrunk(rect));
    painter.restore();
    return 0;
}

HResult drawFace(QPainter& painter, const QRect& rect, int textFlags, const QString& text, const FaceStyle& style,
                 bool handled)
{
    // The handled picture is optional: without one the normal background serves in both states.
    // The icon below follows the same rule.
    const char* background =
        (handled && style.backgroundHandled != nullptr) ? style.backgroundHandled : style.background;
    (void)drawBackground(painter, rect, style.backgroundType, QString::fromUtf8(background));
    QString icon = QString::fromUtf8((handled && style.iconHandled != nullptr) ? style.iconHandled : style.icon);
    QString label = text;
    static const QRegularExpression resource(QStringLiteral("^:/.*"));
    // A text that starts with ":/" is a Qt resource path. It takes the place of the style's icon,
    // and no label is painted, even if the picture cannot be loaded.
    if (resource.match(text).hasMatch()) {
        icon = text;
        label.clear();
    }
    // Declared outside the if below, so that it lives as long as picture, which may refer to it.
    QPixmap scratch;
    const QPixmap* picture = nullptr;
    if (!icon.isEmpty()) {
        picture = &GUIResourceCache::instance().pixmap(scratch, icon);
    }
    const bool hasIcon = picture != nullptr && !picture->isNull();
    // A label whose icon is missing or failed to load is laid out as if there were no icon, with
    // the caller's flags.
    if (!label.isEmpty() && !hasIcon) {
        return drawText(painter, rect, label, style.fontId, style.textColor, textFlags, -1);
    }
    if (hasIcon && label.isEmpty()) {
        // Centres the icon: 40 pixels in a width of 100 start at offset 30. A larger picture gets
        // a negative offset and sticks out on both sides.
        painter.drawPixmap(QPoint(rect.left() + (rect.width() - picture->width()) / 2,
                                  rect.top() + (rect.height() - picture->height()) / 2),
                           *picture);
        return 0;
    }
    if (hasIcon) {
        painter.drawPixmap(QPoint(15, rect.top() + (rect.height() - picture->height()) / 2), *picture);
        const QRect labelRect(QPoint(picture->width() + 25, rect.top()), rect.bottomRight());
        // Beside an icon the label is left aligned and vertically centred; textFlags count only
        // for a label without one.
        return drawText(painter, labelRect, label, style.fontId, style.textColor, Qt::AlignLeft | Qt::AlignVCenter,
                        -1);
    }
    return 0;
}

HResult drawPixmap(QPainter& painter, const QPoint& topLeft, const QString& path)
{
    QPixmap scratch;
    // A null pixmap paints nothing, so unlike in drawBackground() no placeholder shows.
    painter.drawPixmap(topLeft, GUIResourceCache::instance().pixmap(scratch, path));
    return 0;
}

HResult drawNinePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int left, int right, int top,
                      int bottom)
{
    if (left < 0 || right < 0 || top < 0 || bottom < 0) {
        return 0x80000000u;
    }
    if (picture.isNull() || rect.width() <= 0 || rect.height() <= 0) {
        return 0;
    }
    // Has to precede the sizes below, which use the fitted margins. For a height of 30 with
    // margins of 25, top and bottom become 15 each and th is 0, so no middle row is drawn.
    fitMargins(rect.width(), left, right);
    fitMargins(rect.height(), top, bottom);
    // Computed from the fitted margins, so left + cw is where the picture's right margin begins
    // and the right pieces end at its edge; top + ch does the same for the bottom.
    const int cw = picture.width() - left - right;
    const int ch = picture.height() - top - bottom;
    const int tw = rect.width() - left - right;
    const int th = rect.height() - top - bottom;
    const int x0 = rect.left();
    const int y0 = rect.top();
    // QRect::right() is left + width - 1, hence the 1 added here and for yb.
    const int xr = rect.right() - right + 1;
    const int yb = rect.bottom() - bottom + 1;
    // Top row.
    painter.drawPixmap(QPoint(x0, y0), picture, QRect(0, 0, left, top));
    tileRow(painter, picture, x0 + left, y0, left, 0, cw, top, tw);
    painter.drawPixmap(QPoint(xr, y0), picture, QRect(left + cw, 0, right, top));
    // Middle rows.
    int whole = 0;
    int partial = 0;
    tileCount(th, ch, whole, partial);
    // Paints one band of the middle: left edge, repeated centre, right edge. h may be less than
    // ch, which cuts the band at the bottom.
    auto middleRow = [&](int y, int h) {
        painter.drawPixmap(QPoint(x0, y), picture, QRect(0, top, left, h));
        tileRow(painter, picture, x0 + left, y, left, top, cw, h, tw);
        painter.drawPixmap(QPoint(xr, y), picture, QRect(left + cw, top, right, h));
    };
    int y = y0 + top;
    for (int i = 0; i < whole; ++i) {
        middleRow(y, ch);
        y += ch;
    }
    // With th = 100 and ch = 30, three bands are followed by one of 10 at offset 90, which closes
    // the gap to the bottom row.
    if (partial > 0) {
        middleRow(y, partial);
    }
    // Bottom row.
    painter.drawPixmap(QPoint(x0, yb), picture, QRect(0, top + ch, left, bottom));
    tileRow(painter, picture, x0 + left, yb, left, top + ch, cw, bottom, tw);
    painter.drawPixmap(QPoint(xr, yb), picture, QRect(left + cw, top + ch, right, bottom));
    return 0;
}

HResult drawNinePatch(QPainter& painter, const QRect& rect, const QString& path, int left, int right, int top,
                      int bottom)
{
    QPixmap scratch;
    return drawNinePatch(painter, rect, GUIResourceCache::instance().pixmap(scratch, path), left, right, top, bottom);
}

HResult drawHorizontalThreePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int left, int right)
{
    // Top and bottom margins share the whole height, for example 12 and 13 of 25, so no middle
    // band is left to repeat. The rectangle should therefore be no taller than the picture, or the
    // rows between the halves stay unpainted.
    const int top = picture.height() / 2;
    return drawNinePatch(painter, rect, picture, left, right, top, picture.height() - top);
}

HResult drawHorizontalThreePatch(QPainter& painter, const QRect& rect, const QString& path, int left, int right)
{
    QPixmap scratch;
    return drawHorizontalThreePatch(painter, rect, GUIResourceCache::instance().pixmap(scratch, path), left, right);
}

HResult drawVerticalThreePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int top, int bottom)
{
    // The same split across the width, so here the rectangle should be no wider than the picture.
    const int left = picture.width() / 2;
    return drawNinePatch(painter, rect, picture, left, picture.width() - left, top, bottom);
}

HResult drawVerticalThreePatch(QPainter& painter, const QRect& rect, const QString& path, int top, int bottom)
{
    QPixmap scratch;
    return drawVerticalThreePatch(painter, rect, GUIResourceCache::instance().pixmap(scratch, path), top, bottom);
}

HResult drawText(QPainter& painter, const QRect& rect, const QString& text, std::int32_t fontId, const QColor& color,
                 int flags, int lineSpacing, QRect* bounding)
{
    painter.save();
    painter.setPen(QPen(color, 1));
    painter.setFont(GUIResourceCache::instance().font(fontId));
    // A negative spacing leaves the line distance to QPainter and the font; zero or more places
    // each line by hand below.
    if (lineSpacing < 0) {
        painter.drawText(rect, flags, text, bounding);
        painter.restore();
        return 0;
    }
    if (bounding != nullptr) {
        *bounding = QRect();
    }
    // Each line is placed by the top of its own rectangle, so vertical alignment is swapped for
    // top alignment; horizontal alignment and the other flags stay.
    const int lineFlags = (flags & ~(Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline)) | Qt::AlignTop;
    QRect line = rect;
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        QRect b;
        painter.drawText(line, lineFlags, part, &b);
        if (bounding != nullptr) {
            *bounding = bounding->united(b);
        }
        // Moves only the top edge while the bottom stays. From a top of 10 with a spacing of 20
        // the lines start at 10, 30 and 50.
        line.setTop(line.top() + lineSpacing);
    }
    painter.restore();
    return 0;
}

QString elideText(const QString& text, std::int32_t fontId, int maxWidth, const QString& suffix)
{
    const QFontMetrics metrics(GUIResourceCache::instance().font(fontId));
    if (metrics.horizontalAdvance(text) <= maxWidth) {
        return text;
    }
    const int suffixWidth = metrics.horizontalAdvance(suffix);
    // A shortened text loses at least two characters. For a text of one character the limit is -1,
    // the loop does not run and only the suffix is returned.
    const int limit = text.size() - 2;
    int length = limit < 0 ? 0 : limit;
    for (int n = 0; n <= limit; ++n) {
        // Finds the first prefix that is too wide and takes one character less. With characters of
        // 10, a suffix of 30 and a maximum of 80, n = 6 gives 90, so 5 characters remain. If the
        // suffix alone is too wide it is returned all the same.
        if (metrics.horizontalAdvance(text.left(n)) + suffixWidth > maxWidth) {
            length = n > 0 ? n - 1 : 0;
            break;
        }
    }
    return text.left(length) + suffix;
}

bool textFits(const QString& text, std::int32_t fontId, int maxWidth)
{
    const QFontMetrics metrics(GUIResourceCache::instance().font(fontId));
    // The same test as in elideText(), so true means that elideText() would return the text
    // unchanged.
    return metrics.horizontalAdvance(text) <= maxWidth;
}

QStringList wrapTextAtWords(const QString& text, const QFont& font, int maxWidth)
{
    // An empty text gives no lines, and without a usable width the text comes back whole as a
    // single entry.
    if (text.isEmpty() || maxWidth <= 0) {
        return text.isEmpty() ? QStringList() : QStringList{text};
    }
    // The text's own line breaks stay breaks; the layout breaks a line at a
    // word boundary and inside a word only where the word alone is wider
    // than the line, so nothing is hidden.
    QString laid = text;
    // QTextLayout breaks at a line separator, not at a newline. One character replaces one, so
    // positions in the layout match those in laid.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the text range is read, since it decides how much text
        // the line takes.
        line.setLineWidth(maxWidth);
        QString part = laid.mid(line.textStart(), line.textLength());
        // Drops the separator and the spaces at the break, which would otherwise count in the
        // line's width. A blank line in the text stays as an empty entry.
        while (!part.isEmpty() && (part.endsWith(QLatin1Char(' ')) || part.endsWith(QChar::LineSeparator))) {
            part.chop(1);
        }
        lines << part;
    }
    layout.endLayout();
    return lines;
}

QStringList wrapTextAtWords(const QString& text, std::int32_t fontId, int maxWidth)
{
    return wrapTextAtWords(text, GUIResourceCache::instance().font(fontId), maxWidth);
}

QSize pixmapSize(const QString& path)
{
    return GUIResourceCache::instance().pictureSize(path);
}

}  // namespace UIWidgets
