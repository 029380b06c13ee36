/*
 * Provides a console window with an output pane above a single command line; it does not interpret
 * commands itself. Typed lines and the contents of opened files leave as raw bytes through the
 * keyInput signal. Bytes to display come in through output(), which decodes them and appends them
 * to the pane. The decoder lives as long as the window and carries state from one output() call to
 * the next.
 */
#include "ZorvanDebugConsoleWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ZORVAN {

namespace {

QFont zdcConsoleFont()
{
    QFont font;
    font.setFamily(QStringLiteral("Courier"));
    font.setFixedPitch(true);
    font.setPointSize(9);
    return font;
}

}  // namespace

ZorvanDebugConsoleWindow::ZorvanDebugConsoleWindow(QWidget* parent) : QMainWindow(parent)
{
    m_codec = QTextCodec::codecForName("Shift-JIS");
    // Qt may lack the Shift-JIS codec, and UTF-8 then takes its place, so that output() has a
    // decoder to use.
    QTextCodec* decoding = m_codec != nullptr ? m_codec : QTextCodec::codecForName("UTF-8");
    // A decoder object, unlike a plain conversion, remembers an incomplete character. If 0x82 ends
    // one block and 0xA0 starts the next, the two still become one Shift-JIS character.
    m_decoder.reset(decoding->makeDecoder());

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(1, 1, 1, 1);

    m_outputView = new QTextEdit(this);
    m_outputView->setFont(zdcConsoleFont());
    m_outputView->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(m_outputView);

    m_commandLine = new QLineEdit(this);
    m_commandLine->setFont(zdcConsoleFont());
    m_commandLine->setFocus(Qt::OtherFocusReason);
    (void)connect(m_commandLine, &QLineEdit::returnPressed, this, &ZorvanDebugConsoleWindow::editted);
    layout->addWidget(m_commandLine);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* a = file->addAction(tr("&New"));
    a->setShortcut(QKeySequence::New);
    (void)connect(a, &QAction::triggered, this, &ZorvanDebugConsoleWindow::newFile);
    a = file->addAction(tr("&Open..."));
    a->setShortcut(QKeySequence::Open);
    (void)connect(a, &QAction::triggered, this, [this] { openFile(); });
    a = file->addAction(tr("E&xit"));
    a->setShortcut(QKeySequence::Quit);
    (void)connect(a, &QAction::triggered, qApp, &QCoreApplication::quit);

    // Both widgets were created with the window as parent; setting the layout moves them under
    // central.
    central->setLayout(layout);
    // Closing this window does not end the program, and leaving it open does not keep the program
    // running once the other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setCentralWidget(central);
    setWindowTitle(tr("Debug Console"));
    setGeometry(100, 100, 800, 400);
}

ZorvanDebugConsoleWindow::~ZorvanDebugConsoleWindow() = default;

void ZorvanDebugConsoleWindow::newFile()
{
    if (m_outputView != nullptr) {
        m_outputView->clear();
    }
}

void ZorvanDebugConsoleWindow::openFile(const QString& path)
{
    if (m_outputView == nullptr) {
        return;
    }
    QString chosen = path;
    // Only a null path brings up the dialog. An empty but non-null path, like a cancelled dialog,
    // ends at the next check.
    if (chosen.isNull()) {
        chosen = QFileDialog::getOpenFileName(this, tr("Open File"), QString(),
                                              QStringLiteral("command data file (*.txt)"));
    }
    if (chosen.isEmpty()) {
        return;
    }
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    while (!file.atEnd()) {
        // Blocks ignore line and character borders: 450 bytes go out as 200, 200 and 50, so the
        // receiver has to join them.
        const QByteArray chunk = file.read(200);
        // A failed read also gives an empty block while atEnd() may stay false; without this exit
        // the loop could run forever.
        if (chunk.isEmpty()) {
            break;
        }
        Q_EMIT keyInput(chunk);
    }
    file.close();
}

void ZorvanDebugConsoleWindow::output(const QByteArray& outputData)
{
    if (m_outputView == nullptr) {
        return;
    }
    const bool overwrite = m_outputView->overwriteMode();
    QTextCursor cursor = m_outputView->textCursor();
    // The user may have clicked elsewhere in the pane, so the cursor goes to the end before the
    // text is inserted.
    cursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
    m_outputView->setTextCursor(cursor);
    m_outputView->setOverwriteMode(true);
    const QString text = m_decoder->toUnicode(outputData);
    m_outputView->insertPlainText(text);
    m_outputView->setOverwriteMode(overwrite);
    QScrollBar* bar = m_outputView->verticalScrollBar();
    bar->setValue(bar->maximum());
    if (m_commandLine != nullptr) {
        // Gives the keyboard back to the command line after output, even if the user had clicked
        // into the pane.
        m_commandLine->setFocus(Qt::OtherFocusReason);
    }
}

void ZorvanDebugConsoleWindow::editted()
{
    if (m_commandLine == nullptr) {
        return;
    }
    // Commands go out in the locale's encoding, not through m_codec. The newline marks the end, so
    // an empty line still sends one byte.
    QByteArray bytes = m_commandLine->text().toLocal8Bit();
    bytes.append('\n');
    Q_EMIT keyInput(bytes);
    m_commandLine->clear();
}

}  // namespace ZORVAN
