#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QString>

#include <memory>

class QLineEdit;
class QTextCodec;
class QTextDecoder;
class QTextEdit;

namespace ZORVAN {

// A small top-level window for developers: the debug console's output in a
// text view and a command line whose lines go to the console. The debug
// console's thread finds it through the GUI system (getDebugConsoleWindow)
// and connects its output to output(QByteArray) and keyInput(QByteArray) to
// its own input; the window knows nothing of commands. Qt main thread.
class ZorvanDebugConsoleWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ZorvanDebugConsoleWindow(QWidget* parent = nullptr);
    ~ZorvanDebugConsoleWindow() override;

    QTextEdit* outputView() const { return m_outputView; }
    QLineEdit* commandLine() const { return m_commandLine; }

Q_SIGNALS:
    void keyInput(QByteArray outputData);

public Q_SLOTS:
    void newFile();
    void openFile(const QString& path = QString());
    // Console output arrives in chunks that may split a multi-byte
    // character: one decoder keeps the partial bytes for the next chunk.
    void output(const QByteArray& outputData);
    void editted();

private:
    QTextEdit* m_outputView = nullptr;
    QLineEdit* m_commandLine = nullptr;
    QTextCodec* m_codec = nullptr;
    std::unique_ptr<QTextDecoder> m_decoder;
};

}  // namespace ZORVAN
