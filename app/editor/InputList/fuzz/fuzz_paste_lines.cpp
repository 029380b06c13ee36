// libFuzzer target over the input list's paste splitters: the clipboard's
// bytes as text, the split of plain text from another program and of the
// list's own copied texts ("CH_NAME", "CH_ICON", row formats) into lines,
// and the rows a paste of those lines goes to. The first byte is the
// table's row count, the second the first row (from -8), the third picks
// which rows count as the second of a fixed pair; the rest is the clipboard
// data, read in place (nothing may be read past it). Any broken rule
// aborts:
// - the text holds no zero character and is the UTF-8 of the bytes before
//   the first zero byte (of no more than InputList::kMaxPastedBytes of
//   them: a longer text is a beginning of them);
// - no line holds a line break, there are 1 to kMaxPastedLines lines, and
//   joined again they give the text (its beginning when lines were cut);
// - a paste reaches only rows 0 .. count - 1, going down one line a row
//   from the first row, skipping only the named rows after the first.
#include "InputList/ZorvanEditorInputListSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void fplCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "paste lines fuzz: %s\n", what);
        std::abort();
    }
}

// The lines split at separator, joined again, against the text they came
// from (with "\r" removed or made "\n" as the splitter did).
void fplCheckLines(const QStringList& lines, const QString& normalized)
{
    fplCheck(!lines.isEmpty() && lines.size() <= InputList::kMaxPastedLines, "line count");
    for (const QString& line : lines) {
        fplCheck(!line.contains(QLatin1Char('\n')), "line break in a line");
    }
    const QString joined = lines.join(QLatin1Char('\n'));
    if (lines.size() < InputList::kMaxPastedLines) {
        fplCheck(joined == normalized, "lines joined differ from the text");
    } else {
        fplCheck(normalized.startsWith(joined), "cut lines are not the text's beginning");
    }
}

void fplCheckTargets(int firstRow, int lineCount, int rowCount, std::uint8_t pairs)
{
    const auto sharesPartner = [pairs](int row) { return row % 2 == 1 && ((pairs >> (row / 2 % 8)) & 1) != 0; };
    const QVector<InputList::PasteTarget> targets =
        InputList::pasteTargets(firstRow, lineCount, rowCount, sharesPartner);
    if (firstRow < 0 || firstRow >= rowCount || lineCount <= 0) {
        fplCheck(targets.isEmpty(), "rows for a paste outside the table");
        return;
    }
    fplCheck(!targets.isEmpty() && targets.first().row == firstRow && targets.first().line == 0, "first row");
    int previous = -1;
    int skipped = 0;
    for (const InputList::PasteTarget& t : targets) {
        fplCheck(t.row >= 0 && t.row < rowCount, "row beyond the table");
        fplCheck(t.line >= 0 && t.line < lineCount, "line beyond the text");
        fplCheck(t.row - firstRow == t.line, "row not one line down");
        fplCheck(t.row > previous, "rows not going down");
        for (int r = previous + 1; previous >= 0 && r < t.row; ++r) {
            fplCheck(sharesPartner(r), "a row passed over that takes its line");
            ++skipped;
        }
        previous = t.row;
    }
    const int reached = std::min(lineCount, rowCount - firstRow);
    fplCheck(previous - firstRow == reached - 1 || sharesPartner(firstRow + reached - 1), "last row");
    fplCheck(targets.size() + skipped <= reached, "more rows than lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 0x7fffffff) {
        return 0;
    }
    const int rowCount = data[0];
    const int firstRow = static_cast<int>(data[1]) - 8;
    const std::uint8_t pairs = data[2];
    const char* bytes = reinterpret_cast<const char*>(data + 3);
    const int length = static_cast<int>(size - 3);
    // In place: a read past the data is a read past the fuzzer's buffer.
    const QByteArray raw = QByteArray::fromRawData(bytes, length);

    const QString text = InputList::clipboardText(raw);
    fplCheck(!text.contains(QChar(0)), "zero character in the text");
    const void* zero = length > 0 ? std::memchr(bytes, 0, static_cast<std::size_t>(length)) : nullptr;
    const int before = zero == nullptr ? length : static_cast<int>(static_cast<const char*>(zero) - bytes);
    if (before <= InputList::kMaxPastedBytes) {
        fplCheck(text == QString::fromUtf8(bytes, before), "text is not the bytes before the first zero");
    } else {
        const QByteArray utf8 = text.toUtf8();
        fplCheck(utf8.size() <= InputList::kMaxPastedBytes && std::memcmp(utf8.constData(), bytes, utf8.size()) == 0,
                 "a long text is not a beginning of the bytes within the bound");
    }

    // Plain text from another program.
    QStringList plain = InputList::splitPlainTextLines(text);
    QString normalized = text;
    if (text.contains(QLatin1Char('\n'))) {
        normalized.remove(QLatin1Char('\r'));
    } else {
        normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    fplCheckLines(plain, normalized);
    for (const QString& line : plain) {
        fplCheck(!line.contains(QLatin1Char('\r')), "carriage return in a plain-text line");
    }
    // A multi-line paste drops the empty line after the last line break.
    if (plain.size() > 1 && plain.last().isEmpty()) {
        plain.removeLast();
    }
    fplCheckTargets(firstRow, plain.size(), rowCount, pairs);

    // The list's own copied texts.
    const QStringList copied = InputList::splitCopiedLines(text);
    fplCheckLines(copied, text);
    fplCheckTargets(firstRow, copied.size(), rowCount, pairs);
    return 0;
}
