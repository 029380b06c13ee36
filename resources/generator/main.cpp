// zv_picgen: draws the program's pictures and prepares its fonts at build time.
//
//   zv_picgen pictures <picture list> <glyph file> <output folder> <qrc file> [<words file>]
//       draws every picture of the list as <output folder>/<path>.png and
//       writes a resource collection that serves each at its ":/" path; with
//       a words file, also lists there every text a picture carries, one a
//       line: path, tab, box of its letters (x,y,w,h), tab, the text. The
//       screenshot scenes' overlap check reads it.
//   zv_picgen font <source font> <output font> <family> <style>
//       writes a copy of the font under the given family and style names.
//
// Exit code 0 on success; 1 with a message on standard error otherwise.

#include "fontrename.h"
#include "picturepainter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "zv_picgen: %s\n", qPrintable(message));
    return 1;
}

// Writes `data` to `file` through a temporary file. The file is always
// rewritten: the pictures it lists were just redrawn, so the resource step
// that reads it must run again.
bool writeFile(const QString& file, const QByteArray& data)
{
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
}

int makePictures(const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    QList<PictureEntry> entries;
    GlyphTable glyphs;
    QString error;
    if (!readPictureList(args.at(0), &entries, &error) || !readGlyphs(args.at(1), &glyphs, &error)) {
        return fail(error);
    }
    const QString outDir = args.at(2);
    const QString qrcFile = args.at(3);
    QStringList seen;
    for (const PictureEntry& e : entries) {
        seen << e.path;
    }
    seen.sort();
    for (int i = 1; i < seen.size(); ++i) {
        if (seen[i] == seen[i - 1]) {
            return fail(QStringLiteral("picture listed twice: ") + seen[i]);
        }
    }
    for (const PictureEntry& e : entries) {
        const QString file = outDir + QLatin1Char('/') + e.path.mid(2) + QStringLiteral(".png");
        if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
            return fail(QStringLiteral("cannot create the folder of ") + file);
        }
    }
    // One thread draws and writes every picture, in the list's order. QtGui's
    // font handling (font database, glyph caches) is not safe to use from
    // several threads at once, and the whole list takes well under a second.
    const QString wordsFile = args.value(4);
    QByteArray words;
    QTextStream ws(&words);
    for (const PictureEntry& e : entries) {
        QList<PictureText> texts;
        const QImage image = paintPicture(e, glyphs, &texts);
        for (const PictureText& t : texts) {
            const QRect box = t.box.toAlignedRect();
            ws << e.path << '\t' << box.x() << ',' << box.y() << ',' << box.width() << ',' << box.height() << '\t'
               << QString(t.text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
        }
        const QString file = outDir + QLatin1Char('/') + e.path.mid(2) + QStringLiteral(".png");
        QImageWriter writer(file, "png");
        writer.setQuality(60);  // light zlib level: fast to write, small enough
        if (!writer.write(image)) {
            return fail(QStringLiteral("cannot write the picture ") + e.path);
        }
    }
    QByteArray qrc;
    QTextStream ts(&qrc);
    ts << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    const QDir qrcDir = QFileInfo(qrcFile).absoluteDir();
    for (const PictureEntry& e : entries) {
        const QString file = outDir + QLatin1Char('/') + e.path.mid(2) + QStringLiteral(".png");
        ts << "  <file alias=\"" << e.path.mid(2).toHtmlEscaped() << "\">"
           << qrcDir.relativeFilePath(QFileInfo(file).absoluteFilePath()).toHtmlEscaped() << "</file>\n";
    }
    ts << "</qresource>\n</RCC>\n";
    ts.flush();
    if (!writeFile(qrcFile, qrc)) {
        return fail(QStringLiteral("cannot write ") + qrcFile);
    }
    ws.flush();
    if (!wordsFile.isEmpty() && !writeFile(wordsFile, words)) {
        return fail(QStringLiteral("cannot write ") + wordsFile);
    }
    std::printf("zv_picgen: %d pictures in %lld ms\n", int(entries.size()), static_cast<long long>(timer.elapsed()));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Painting text needs a GUI application; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if ((args.size() == 5 || args.size() == 6) && args.first() == QLatin1String("pictures")) {
        return makePictures(args.mid(1));
    }
    if (args.size() == 5 && args.first() == QLatin1String("font")) {
        QString error;
        if (!renameFont(args.at(1), args.at(2), args.at(3), args.at(4), &error)) {
            return fail(error);
        }
        return 0;
    }
    return fail(QStringLiteral("usage: zv_picgen pictures <list> <glyphs> <folder> <qrc> [<words>] | "
                               "font <source> <output> <family> <style>"));
}
