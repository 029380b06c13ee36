#include "InputList/ZorvanEditorInputListSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace InputList {

namespace {

Seams realSeams()
{
    Seams s;
    s.clipboard = []() -> QClipboard* { return QGuiApplication::clipboard(); };
    s.confirm = nullptr;  // the window's own box answers while unset
    s.screens = [] {
        QVector<QRect> out;
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary != nullptr) {
            out << primary->geometry();
        }
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen != primary) {
                out << screen->geometry();
            }
        }
        return out;
    };
    return s;
}

QStringList limited(QStringList lines)
{
    if (lines.size() > kMaxPastedLines) {
        lines.erase(lines.begin() + kMaxPastedLines, lines.end());
    }
    return lines;
}

}  // namespace

Seams& Seams::instance()
{
    static Seams seams = realSeams();
    return seams;
}

void Seams::reset() { instance() = realSeams(); }

QString clipboardText(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

QStringList splitPlainTextLines(const QString& text)
{
    const bool cr = text.contains(QLatin1Char('\r'));
    const bool lf = text.contains(QLatin1Char('\n'));
    if (cr && lf) {
        QString t = text;
        t.remove(QLatin1Char('\r'));
        return limited(t.split(QLatin1Char('\n')));
    }
    if (cr) {
        return limited(text.split(QLatin1Char('\r')));
    }
    if (lf) {
        return limited(text.split(QLatin1Char('\n')));
    }
    return QStringList{text};
}

QStringList splitCopiedLines(const QString& text) { return limited(text.split(QLatin1Char('\n'))); }

QVector<PasteTarget> pasteTargets(int firstRow, int lineCount, int rowCount,
                                  const std::function<bool(int row)>& sharesPartner)
{
    QVector<PasteTarget> out;
    if (firstRow < 0 || firstRow >= rowCount || lineCount <= 0) {
        return out;
    }
    const int last = std::min(rowCount - 1 - firstRow, lineCount - 1);
    for (int i = 0; i <= last; ++i) {
        const int row = firstRow + i;
        if (i > 0 && sharesPartner && sharesPartner(row)) {
            continue;
        }
        out.push_back(PasteTarget{row, i});
    }
    return out;
}

}  // namespace InputList
