/*
 * Sets up the editor's modal dialogs and places them on the screen. The base constructor sets the
 * window flags and turns the console GUI's input off, so input goes off when a dialog is built,
 * before it is shown; nothing here turns it on again. Showing runs through the base's setVisible,
 * which fits the dialog to the screen before and after QDialog shows it. The picture dialog reads
 * its version text as it paints, while the licence dialog fills and measures its text in the
 * constructor and measures it again in showEvent.
 */
#include "ZorvanEditorModalDlg.h"

#include "ZorvanClientGUI.h"
#include "ZorvanEditorWindowPlacement.h"

#include "ZorvanLicences.h"
#include "ZorvanProductInfo.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <cmath>
#include <string>

namespace ZORVAN {

namespace {

// Counted in bytes from the start of a line: a line-feed at offset 255 is found, one at offset 256
// is not.
constexpr int kZmdLineSearch = 256;
constexpr int kZmdSeparatorWidth = 80;

}  // namespace

ZorvanEditorModalDlg::ZorvanEditorModalDlg(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    setModal(true);
    // Done before the first show, because setWindowFlags hides a widget that is already visible.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    // Looked up by object name among the application's children. Without an application or such a
    // child the dialog still works, but no input is turned off.
    auto* gui = qApp != nullptr ? qApp->findChild<ZorvanClientGUI*>(QStringLiteral("GUISystem")) : nullptr;
    if (gui != nullptr) {
        (void)gui->setInputEnabled(false, false);
    }
}

ZorvanEditorModalDlg::~ZorvanEditorModalDlg() = default;

void ZorvanEditorModalDlg::setVisible(bool visible)
{
    // Taken before QDialog::setVisible, after which isVisible() would already be true. A repeated
    // setVisible(true) on an open dialog therefore leaves it where the user moved it.
    const bool showing = visible && !isVisible();
    if (showing) {
        // Centred over the window it serves, within the screen's available
        // area; on a screen too small for its least size, that size gives
        // way to the screen.
        const QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
        ZorvanEditorWindowPlacement::centreOver(this, over, size());
        // Qt does not resize a widget below its minimum size, so the least size yields before the
        // dialog is kept on the screen.
        ZorvanEditorWindowPlacement::yieldLeastSize(this);
        ZorvanEditorWindowPlacement::keepOnScreen(this);
    }
    QDialog::setVisible(visible);
    if (showing) {
        // Again with the frame the dialog got, where it is known now.
        ZorvanEditorWindowPlacement::yieldLeastSize(this);
        ZorvanEditorWindowPlacement::keepOnScreen(this);
    }
}

// ---------------------------------------------------------------------------

ZorvanEditorAboutDlg::ZorvanEditorAboutDlg(QWidget* parent) : ZorvanEditorModalDlg(parent)
{
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(657, 251);
}

ZorvanEditorAboutDlg::~ZorvanEditorAboutDlg() = default;

QString ZorvanEditorAboutDlg::versionText() const
{
    std::string text;
    // On failure the text is empty and the picture is painted without a version.
    if (hlib_failed(ZorvanProductInfo::getInstance().getVersionText(20, &text))) {
        return QString();
    }
    return QString::fromStdString(text);
}

// The rectangle is in the picture's own pixels and relies on the fixed 657 x 251 size: the
// right-aligned text ends at x = 582 + 50 = 632, 25 pixels from the right edge.
void ZorvanEditorAboutDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), QStringLiteral(":/Editor/About/about"));
    (void)UIWidgets::drawText(p, QRect(582, 212, 50, 15), versionText(), 0, QColor(QStringLiteral("#67ff00")),
                              Qt::AlignRight | Qt::AlignVCenter);
}

// ---------------------------------------------------------------------------

ZorvanEditorLegalDlg::ZorvanEditorLegalDlg(QWidget* parent) : ZorvanEditorModalDlg(parent)
{
    setObjectName(QStringLiteral("ZorvanEditorLegalDlg"));
    setWindowTitle(QStringLiteral("Legal"));
    setMinimumSize(500, 600);
    // Turns back on what the base constructor turned off, as this dialog has only a minimum size
    // and can be enlarged.
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    m_text = new QTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    QFont font = m_text->font();
    font.setPointSize(10);
    m_text->setFont(font);
    grid->addWidget(m_text, 0, 0, 1, 7);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setFixedSize(82, 40);
    // Column 3 is the middle one of the seven that the text spans.
    grid->addWidget(m_ok, 1, 3);
    (void)connect(m_ok, &QPushButton::clicked, this, &ZorvanEditorLegalDlg::onOK);
    for (const QByteArray& text : editorLicenceTexts()) {
        appendLicenceText(m_text, text);
    }
    // The licence texts come with their own line breaks: shown as they are,
    // never wrapped again, the box as wide as their longest line allows on
    // the screen (a wider line scrolls sideways).
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    m_text->document()->setDocumentMargin(4);
    // Measured only now, since the ideal width depends on the texts, the wrap mode and the
    // document margin set above.
    const QSize wanted(fittedTextWidth(), 600);
    QScreen* screen = parent != nullptr && parent->screen() != nullptr ? parent->screen()
                                                                      : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 700);
    // On a screen 1024 wide the width is capped at 984; a text needing only 400 still gets 500.
    // The lower bound is applied last, so it wins on screens narrower than 540. The height is not
    // limited here but when the dialog is placed.
    resize(qMax(500, qMin(wanted.width(), available.width() - 40)), wanted.height());
}

int ZorvanEditorLegalDlg::fittedTextWidth() const
{
    // The laid-out width of the longest line (margins included), then the
    // frame, the vertical scroll bar and the grid's margins.
    const int widest = static_cast<int>(std::ceil(m_text->document()->idealWidth()));
    // The 20 is the grid's left and right margin of 10 each, with 4 pixels added on top. A text
    // 600.2 wide, a frame of 1 and a scroll bar of 15 give 601 + 2 + 15 + 20 + 4 = 642.
    return widest + 2 * m_text->frameWidth() + m_text->verticalScrollBar()->sizeHint().width() + 20 + 4;
}

ZorvanEditorLegalDlg::~ZorvanEditorLegalDlg() = default;

void ZorvanEditorLegalDlg::appendLicenceText(QTextEdit* edit, const QByteArray& text)
{
    if (edit == nullptr) {
        return;
    }
    const QString separator(kZmdSeparatorWidth, QLatin1Char('-'));
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    // Groups the insertions into one edit, so the document is not laid out again for each
    // paragraph.
    cursor.beginEditBlock();
    bool first = edit->document()->isEmpty() && edit->document()->blockCount() == 1;
    const int size = text.size();
    int pos = 0;
    while (pos < size) {
        const int window = qMin(kZmdLineSearch, size - pos);
        const int lf = text.indexOf('\n', pos);
        QByteArray line;
        if (lf >= 0 && lf < pos + window) {
            // The line-feed itself is dropped. When it is the last byte, pos reaches size and the
            // loop ends, so no empty paragraph follows.
            line = text.mid(pos, lf - pos);
            pos = lf + 1;
        } else {
            // The rest may still hold line-feeds. insertText turns them into paragraphs, but
            // markers in them stay as they are and no blanks are added.
            line = text.mid(pos);
            pos = size;
        }
        QString paragraph;
        if (line.startsWith("##--")) {
            paragraph = separator;
        } else if (line.startsWith("##* ")) {
            // The blank is part of the marker: "##*x" is not a heading and goes to the branch
            // below.
            paragraph = QString::fromLatin1(line.mid(4));
        } else {
            paragraph = QStringLiteral("   ") + QString::fromLatin1(line);
        }
        // The first paragraph of an empty document takes its empty block.
        if (!first) {
            cursor.insertBlock();
        }
        first = false;
        cursor.insertText(paragraph);
    }
    cursor.endEditBlock();
}

void ZorvanEditorLegalDlg::onOK() { accept(); }

void ZorvanEditorLegalDlg::showEvent(QShowEvent* event)
{
    ZorvanEditorModalDlg::showEvent(event);
    // Laid out with the font it shows: wide enough for the longest line.
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 700);
    // Same bounds as in the constructor, but only ever used to widen, so a dialog that is already
    // wider keeps its width.
    const int wanted = qMax(500, qMin(fittedTextWidth(), available.width() - 40));
    if (width() < wanted) {
        resize(wanted, height());
        ZorvanEditorWindowPlacement::keepOnScreen(this);
    }
    // Comes after the resize, which can change the scroll range.
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->minimum());
}

}  // namespace ZORVAN
