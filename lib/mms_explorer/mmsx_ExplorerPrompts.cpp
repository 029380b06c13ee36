/*
 * Supplies the explorer's replaceable user prompts, its warning line and the guard around its file
 * actions. The prompts live in one shared object, filled with Qt dialogs on first use. The guard
 * turns an exception into text, logs it first and then shows it through the message prompt, so the
 * log line does not depend on the dialog.
 */
#include "mmsx_ExplorerPrompts.h"

#include "hlib_string.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDrag>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace UI {

namespace {

ExplorerPrompts mmsxDefaultPrompts()
{
    ExplorerPrompts p;
    p.fileName = [](QWidget* parent, const QString& title, const QString& dir, const QString& filter, bool save) {
        return save ? QFileDialog::getSaveFileName(parent, title, dir, filter)
                    : QFileDialog::getOpenFileName(parent, title, dir, filter);
    };
    // text is overwritten on cancel too, so callers must go by the returned bool.
    p.text = [](QWidget* parent, const QString& title, const QString& label, QString* text) {
        bool ok = false;
        *text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
        return ok;
    };
    p.message = [](QWidget* parent, const QString& title, const QString& text) {
        (void)QMessageBox::information(parent, title, text, QMessageBox::Ok);
    };
    p.run = [](QDialog* dialog) { return dialog->exec(); };
    p.drag = [](QWidget* source, QMimeData* data) {
        // Created without a delete, since Qt disposes of a QDrag after the drag; setMimeData hands
        // data over to it.
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        (void)drag->exec(Qt::MoveAction);
    };
    return p;
}

}  // namespace

void explorerWarning(const char* format, ...)
{
    char line[1024] = "[W] MMS Explorer: ";
    const std::size_t head = std::strlen(line);
    va_list args;
    // The prefix is 18 characters, so the formatter gets 1024 - 18 - 1 = 1005 bytes, and the byte
    // held back takes the newline.
    va_start(args, format);
    (void)hlib_vsnprintfLogLine(line + head, sizeof(line) - head - 1, nullptr, format, args);
    va_end(args);
    std::strcat(line, "\n");
    (void)std::fputs(line, stderr);
}

ExplorerPrompts& explorerPrompts()
{
    static ExplorerPrompts prompts = mmsxDefaultPrompts();
    return prompts;
}

// Assigns into the same object, so references from explorerPrompts stay valid.
void resetExplorerPrompts() { explorerPrompts() = mmsxDefaultPrompts(); }

bool runFileAction(QWidget* parent, const QString& title, const std::function<void()>& action)
{
    QString why;
    // bad_alloc derives from std::exception and must be caught first to get its own message.
    try {
        action();
        return true;
    } catch (const std::bad_alloc&) {
        why = QCoreApplication::translate("MMSExplorer", "There is not enough memory for this file.");
    } catch (const std::exception& e) {
        why = QCoreApplication::translate("MMSExplorer", "The file could not be handled: %1")
                  .arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        why = QCoreApplication::translate("MMSExplorer", "The file could not be handled.");
    }
    explorerWarning("%s: %s", title.toUtf8().constData(), why.toUtf8().constData());
    // Showing the message may itself run short of memory: nothing leaves.
    try {
        // An emptied prompt is skipped.
        if (explorerPrompts().message) {
            explorerPrompts().message(parent, title, why);
        }
    } catch (...) {
    }
    return false;
}

}  // namespace UI
