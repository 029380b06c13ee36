// The input list's paste splitters: clipboard bytes as text, plain text from
// other programs and the list's own copied texts as lines, and the rows a
// paste of several lines goes to.

#include "InputList/ZorvanEditorInputListSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, int>> iplTargets(int firstRow, int lines, int rows, const std::function<bool(int)>& skip)
{
    std::vector<std::pair<int, int>> out;
    for (const InputList::PasteTarget& t : InputList::pasteTargets(firstRow, lines, rows, skip)) {
        out.emplace_back(t.row, t.line);
    }
    return out;
}

TEST(InputListPasteLines, ClipboardTextEndsAtTheFirstZeroByte)
{
    EXPECT_EQ(InputList::clipboardText(QByteArray("Vox\0Gtr", 7)), QStringLiteral("Vox"));
    EXPECT_EQ(InputList::clipboardText(QByteArray("\xc3\x85ngstr")), QStringLiteral("\u00c5ngstr"));
    EXPECT_EQ(InputList::clipboardText(QByteArray("\0", 1)), QString());
    EXPECT_EQ(InputList::clipboardText(QByteArray()), QString());
}

// Another program may offer any amount of text: a paste decodes no more
// than its bound (the lines it takes, each as long as the longest row
// text), ending after the last whole line within it. The old reader decoded
// and split all of it (a 64 MiB clipboard became 128 MiB of text).
TEST(InputListPasteLines, ClipboardTextStopsAtWhatAPasteTakes)
{
    ASSERT_EQ(InputList::kMaxPastedBytes, 4096 * 258);
    const QByteArray row = "icon:DynamicMic,/name:Kick,/color:Red,/patch:1,/48V:0,/hpf:80,/dca:0,0,0,0,0,0,0,0\r\n";
    const QByteArray longestRow = QByteArray("icon:") + QByteArray(16, 'i') + ",/name:" + QByteArray(16, 'n') + ",/color:" +
                                  QByteArray(16, 'c') + ",/patch:4294967295,/48V:4294967295,/hpf:-2147483648,/dca:" +
                                  QByteArray("4294967295,").repeated(7) + "4294967295";
    ASSERT_EQ(longestRow.size(), 212);
    ASSERT_LE(longestRow.size(), InputList::kMaxPastedLineBytes);
    const struct {
        const char* name;
        QByteArray bytes;
        int lines;            // lines a plain-text paste splits the text into, the empty last one aside
        QString lastLine;     // the last of them
    } cases[] = {
        {"64 MiB of rows", row.repeated(64 * 1024 * 1024 / row.size()), InputList::kMaxPastedLines,
         QString::fromLatin1(row.left(row.size() - 2))},
        {"the longest rows, as many as a paste takes, and more",
         QByteArray(longestRow + "\r\n").repeated(InputList::kMaxPastedLines + 10), InputList::kMaxPastedLines,
         QString::fromLatin1(longestRow)},
        {"one line of 16 MiB", QByteArray(16 * 1024 * 1024, 'A'), 1,
         QString(InputList::kMaxPastedBytes, QLatin1Char('A'))},
        {"one line of 16 MiB of two-byte characters", QByteArray("\xc3\x85").repeated(8 * 1024 * 1024), 1,
         QString(InputList::kMaxPastedBytes / 2, QChar(0x00C5))},
        // The bound falls on the third byte of a character: it is left out.
        {"one line of three-byte characters cut inside one",
         QByteArray("x") + QByteArray("\xe3\x81\x82").repeated(InputList::kMaxPastedBytes / 3 + 1), 1,
         QLatin1Char('x') + QString(InputList::kMaxPastedBytes / 3 - 1, QChar(0x3042))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = InputList::clipboardText(c.bytes);
        EXPECT_LE(text.toUtf8().size(), InputList::kMaxPastedBytes);
        EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter)));
        QStringList lines = InputList::splitPlainTextLines(text);
        if (lines.size() > 1 && lines.last().isEmpty()) {
            lines.removeLast();
        }
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.last(), c.lastLine);
    }
}

TEST(InputListPasteLines, PlainAndCopiedTextsSplitIntoLines)
{
    const struct {
        const char* text;
        QStringList plain;
        QStringList copied;
    } cases[] = {
        {"Vox\r\nGtr\r\n", {"Vox", "Gtr", ""}, {"Vox\r", "Gtr\r", ""}},
        {"A\rB\rC", {"A", "B", "C"}, {"A\rB\rC"}},
        {"a\n\nb", {"a", "", "b"}, {"a", "", "b"}},
        {"one", {"one"}, {"one"}},
        {"", {""}, {""}},
        {"x\r\ry\n", {"xy", ""}, {"x\r\ry", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(InputList::splitPlainTextLines(QString::fromUtf8(c.text)), c.plain);
        EXPECT_EQ(InputList::splitCopiedLines(QString::fromUtf8(c.text)), c.copied);
    }
    // More lines than any table has rows: the first kMaxPastedLines are kept.
    const QString many = QStringLiteral("n\r\n").repeated(InputList::kMaxPastedLines + 50);
    const QStringList plain = InputList::splitPlainTextLines(many);
    ASSERT_EQ(plain.size(), InputList::kMaxPastedLines);
    EXPECT_EQ(plain.last(), QStringLiteral("n"));
    EXPECT_EQ(InputList::splitCopiedLines(QStringLiteral("c\n").repeated(5000)).size(), InputList::kMaxPastedLines);
}

TEST(InputListPasteLines, LinesGoDownToTheLastRowPassingOverSharedRows)
{
    const auto none = [](int) { return false; };
    const auto odd = [](int row) { return row % 2 == 1; };
    using Rows = std::vector<std::pair<int, int>>;
    EXPECT_EQ(iplTargets(2, 3, 10, none), (Rows{{2, 0}, {3, 1}, {4, 2}}));
    // Stopped at the last row.
    EXPECT_EQ(iplTargets(8, 5, 10, none), (Rows{{8, 0}, {9, 1}}));
    // The second of a pair takes no line of its own, except the first line.
    EXPECT_EQ(iplTargets(1, 4, 10, odd), (Rows{{1, 0}, {2, 1}, {4, 3}}));
    EXPECT_EQ(iplTargets(0, 4, 3, odd), (Rows{{0, 0}, {2, 2}}));
    // Nothing outside the table, and nothing without lines.
    EXPECT_EQ(iplTargets(-1, 3, 10, none), Rows{});
    EXPECT_EQ(iplTargets(10, 3, 10, none), Rows{});
    EXPECT_EQ(iplTargets(0, 0, 10, none), Rows{});
    EXPECT_EQ(iplTargets(0, 3, 0, none), Rows{});
    // No test for shared rows: every row takes its line.
    EXPECT_EQ(iplTargets(0, 2, 10, nullptr), (Rows{{0, 0}, {1, 1}}));
}

}  // namespace
