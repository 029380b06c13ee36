#pragma once

#include "gui_ResourceCache.h"
#include "hlib_result.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QSet>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

class QPainter;

// The painting routines of every widget and view: backgrounds given as a
// colour or a picture, faces (background, icon and label), nine-patch
// pictures and text in one of the registered fonts, from the process-wide
// cache of fonts and pictures (gui_ResourceCache.h).
namespace UIWidgets {

// How one face is painted. The strings are not owned.
struct FaceStyle {
    std::int32_t fontId = 0;
    QColor textColor = Qt::white;
    const char* icon = nullptr;
    const char* iconHandled = nullptr;
    std::int32_t backgroundType = 0;  // 0 none, 1 colour, 2 picture, 3 nine-patch
    const char* background = nullptr;
    const char* backgroundHandled = nullptr;
};

HResult drawBackground(QPainter& painter, const QRect& rect, int type, const QString& spec);
HResult drawFace(QPainter& painter, const QRect& rect, int textFlags, const QString& text, const FaceStyle& style,
                 bool handled);
HResult drawEmptyFace(QPainter& painter, const QRect& rect);
HResult drawPixmap(QPainter& painter, const QPoint& topLeft, const QString& path);
HResult drawNinePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int left, int right, int top,
                      int bottom);
HResult drawNinePatch(QPainter& painter, const QRect& rect, const QString& path, int left, int right, int top,
                      int bottom);
HResult drawHorizontalThreePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int left, int right);
HResult drawHorizontalThreePatch(QPainter& painter, const QRect& rect, const QString& path, int left, int right);
HResult drawVerticalThreePatch(QPainter& painter, const QRect& rect, const QPixmap& picture, int top, int bottom);
HResult drawVerticalThreePatch(QPainter& painter, const QRect& rect, const QString& path, int top, int bottom);
HResult drawText(QPainter& painter, const QRect& rect, const QString& text, std::int32_t fontId, const QColor& color,
                 int flags, int lineSpacing = -1, QRect* bounding = nullptr);
QString elideText(const QString& text, std::int32_t fontId, int maxWidth, const QString& suffix);
bool textFits(const QString& text, std::int32_t fontId, int maxWidth);
// The lines of a text shown in font within maxWidth pixels, broken between
// words (after blanks, hyphens and the like) and inside a word only where
// the word alone is wider than a line; the text's own line feeds end lines
// too. Blanks at the end of a line are dropped; every character but those
// blanks and the line feeds stays, in order. An empty text gives no line, a
// width of 0 or less the text as one line.
QStringList wrapTextAtWords(const QString& text, const QFont& font, int maxWidth);
QStringList wrapTextAtWords(const QString& text, std::int32_t fontId, int maxWidth);
QSize pixmapSize(const QString& path);

// The margins that drawNinePatch uses for a rectangle of the given length:
// when the length is below first + second, they become length / 2 and the
// rest.
void fitMargins(int length, int& first, int& second);
// Number of whole tiles and the partial tile's length for a middle of
// target pixels covered by tiles of source pixels (0 tiles for source <= 0).
void tileCount(int target, int source, int& whole, int& partial);

}  // namespace UIWidgets
