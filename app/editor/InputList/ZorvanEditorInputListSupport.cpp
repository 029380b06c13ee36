/*
 * Holds the replaceable access to clipboard, consent box and screens, and the steps that turn
 * clipboard bytes into row writes. clipboardText bounds and decodes the bytes, one of the two line
 * splitters cuts the text, and pasteTargets assigns lines to rows. The Seams instance is the one
 * piece of shared state; the text functions depend on their arguments alone.
 */
#include "InputList/ZorvanEditorInputListSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>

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
            // The primary screen is already in front and must not be listed twice.
            if (screen != primary) {
                out << screen->geometry();
            }
        }
        return out;
    };
    return s;
}

// The text split at separator, empty parts kept: the first kMaxPastedLines
// parts only; the rest of the text is not split at all.
QStringList splitLimited(const QString& text, QChar separator)
{
    QStringList lines;
    int from = 0;
    // A separator at the end gives a last empty part: "a\n" becomes "a" and "". Empty text gives
    // one empty part.
    while (lines.size() < kMaxPastedLines) {
        const int at = text.indexOf(separator, from);
        if (at < 0) {
            lines.push_back(text.mid(from));
            break;
        }
        lines.push_back(text.mid(from, at - from));
        from = at + 1;
    }
    return lines;
}

}  // namespace

// The reference is to the one shared set, so a member replaced through it stays replaced for every
// caller until reset().
Seams& Seams::instance()
{
    static Seams seams = realSeams();
    return seams;
}

void Seams::reset() { instance() = realSeams(); }

QString clipboardText(const QByteArray& bytes)
{
    // Nothing past one byte beyond the bound is looked at.
    const int scanned = std::min(bytes.size(), kMaxPastedBytes + 1);
    const void* zero = std::memchr(bytes.constData(), 0, static_cast<std::size_t>(scanned));
    // end can pass the bound only when no zero byte lies in the scanned part and the text is
    // longer than 4096 * 258 = 1056768 bytes.
    int end = zero != nullptr ? static_cast<int>(static_cast<const char*>(zero) - bytes.constData()) : scanned;
    if (end > kMaxPastedBytes) {
        const int lineEnd = std::max(bytes.lastIndexOf('\n', kMaxPastedBytes - 1),
                                     bytes.lastIndexOf('\r', kMaxPastedBytes - 1));
        end = kMaxPastedBytes;
        if (lineEnd >= 0) {
            end = lineEnd + 1;  // the break stays: the last line is whole
        } else {
            // bytes.at(end) is the first byte dropped. If a three-byte character starts one byte
            // before the bound, end steps back once and the character is left out whole.
            while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0u) == 0x80u) {
                --end;  // a continuation byte: the character starts before the bound
            }
        }
    }
    return QString::fromUtf8(bytes.constData(), end);
}

QStringList splitPlainTextLines(const QString& text)
{
    const bool cr = text.contains(QLatin1Char('\r'));
    const bool lf = text.contains(QLatin1Char('\n'));
    if (cr && lf) {
        QString t = text;
        // A lone "\r" goes too, without splitting: "a\rb\nc" becomes "ab" and "c".
        t.remove(QLatin1Char('\r'));
        return splitLimited(t, QLatin1Char('\n'));
    }
    if (cr) {
        return splitLimited(text, QLatin1Char('\r'));
    }
    if (lf) {
        return splitLimited(text, QLatin1Char('\n'));
    }
    return QStringList{text};
}

QStringList splitCopiedLines(const QString& text) { return splitLimited(text, QLatin1Char('\n')); }

QVector<PasteTarget> pasteTargets(int firstRow, int lineCount, int rowCount,
                                  const std::function<bool(int row)>& sharesPartner)
{
    QVector<PasteTarget> out;
    if (firstRow < 0 || firstRow >= rowCount || lineCount <= 0) {
        return out;
    }
    // Subtracting, rather than adding lineCount to firstRow, cannot overflow. With firstRow 5,
    // rowCount 8 and 10 lines, last is 2 and rows 5 to 7 are written.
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
