#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// One line of the picture list: the resource path, its size and its family.
struct PictureEntry {
    QString path;
    int width = 0;
    int height = 0;
    QString family;
};

// Reads the picture list (path,width,height,family; "#" starts a comment).
// False with the line number and reason in `error` on a malformed line.
bool readPictureList(const QString& file, QList<PictureEntry>* entries, QString* error);

// The line glyphs (name -> primitive list) of the glyph file.
using GlyphTable = QHash<QString, QStringList>;
bool readGlyphs(const QString& file, GlyphTable* glyphs, QString* error);

// A text that a picture carries: its words and the box their letters take
// in the picture.
struct PictureText {
    QRectF box;
    QString text;
};

// Draws one picture of the list in the house look. The state endings of the
// name (_on, _off, _handled, _selected, _focus, _fg, _bg, colour words, ...)
// choose the variant. Paints into an image of its own; call it from one
// thread at a time (it uses QtGui's font handling). With texts, the words
// drawn into the picture are appended there.
QImage paintPicture(const PictureEntry& entry, const GlyphTable& glyphs, QList<PictureText>* texts = nullptr);

// The words a title picture (family "title") shows, by its file name (no
// folder, no extension, any letter case); empty for a name the table does
// not hold.
QString titleWords(const QString& pictureName);
