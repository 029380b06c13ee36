#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QClipboard;
class QWidget;

// What the input list's window, pages and views share: the tool-bar state,
// the ways out to the system (clipboard, consent box, screens) that tests
// replace, and the pure text splitting of the clipboard's texts.
namespace InputList {

// Which of Copy, Paste and Default the current selection allows.
struct ToolBarActionState {
    bool copy = false;
    bool paste = false;
    bool reset = false;
};

// Replaceable ways out, Qt main thread only. The defaults reach the
// application's clipboard, ask with the input list's question box and list
// the real screens.
struct Seams {
    // The system clipboard, or null when there is none.
    std::function<QClipboard*()> clipboard;
    // Asks the question (an OK/Cancel box over parent): true for OK.
    std::function<bool(QWidget* parent, const QString& message)> confirm;
    // The screens' geometries, the primary screen first; empty when there is
    // no screen.
    std::function<QVector<QRect>()> screens;

    static Seams& instance();
    // Back to the real clipboard, box and screens.
    static void reset();
};

// Clipboard bytes as text: UTF-8 up to the first zero byte, and no more
// than a paste takes (kMaxPastedBytes): a longer text ends after the last
// line break within that bound (a text without one at the bound, never
// inside a character). Another program may offer any amount: only the
// bound is ever decoded and split.
QString clipboardText(const QByteArray& bytes);

// Plain text from another program, as lines: with both "\r" and "\n" every
// "\r" is dropped and the text split at "\n"; with only "\r" split there;
// with only "\n" split there; else one line. Empty parts stay.
QStringList splitPlainTextLines(const QString& text);

// Text the input list copied itself ("CH_NAME", "CH_ICON", row formats):
// split at "\n" only, empty parts stay.
QStringList splitCopiedLines(const QString& text);

// Longest text line count a paste takes in; the rest is dropped (a table
// has fewer rows).
constexpr int kMaxPastedLines = 4096;

// The longest line a paste is made for: a row the list copies, "icon:",
// ",/name:" and ",/color:" with their texts (16 bytes each in the Label
// definitions), ",/patch:", ",/48V:" and ",/hpf:" with their numbers (10
// or 11 characters) and ",/dca:" with 8 numbers and 7 commas, 212 bytes;
// a name or an icon alone is shorter.
constexpr int kMaxPastedLineBytes = 256;

// The most of the clipboard a paste reads: kMaxPastedLines of the longest
// lines, each with its line end (CR LF).
constexpr int kMaxPastedBytes = kMaxPastedLines * (kMaxPastedLineBytes + 2);

// One line of a paste of several lines and the row it is written to.
struct PasteTarget {
    int row;
    int line;
};

// Where a paste of lineCount lines goes, one line a row down from firstRow:
// lines past the last row (rowCount - 1) are dropped, and after the first
// line a row that sharesPartner names (the second of a fixed pair, which
// shows its partner's value) is passed over together with its line. Only
// rows 0 .. rowCount - 1 are answered; none when firstRow is outside them.
QVector<PasteTarget> pasteTargets(int firstRow, int lineCount, int rowCount,
                                  const std::function<bool(int row)>& sharesPartner);

}  // namespace InputList

Q_DECLARE_METATYPE(InputList::ToolBarActionState)
