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
