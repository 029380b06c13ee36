#pragma once

// The questions the explorer asks the engineer, each a replaceable call so
// that tests answer them without a modal loop. The defaults run the Qt
// dialogs. Qt main thread only.

#include <QString>

#include <functional>

class QDialog;
class QMimeData;
class QWidget;

namespace UI {

struct ExplorerPrompts {
    // A file name for opening (save false) or saving; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& dir, const QString& filter,
                          bool save)>
        fileName;
    // A free text; false when cancelled.
    std::function<bool(QWidget* parent, const QString& title, const QString& label, QString* text)> text;
    // An information message with one OK button.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> message;
    // Runs a dialog modally; its QDialog::DialogCode.
    std::function<int(QDialog* dialog)> run;
    // Starts a drag of the data (taking them) from the source; returns when
    // the drag ends.
    std::function<void(QWidget* source, QMimeData* data)> drag;
};

// The process-wide prompts; resetExplorerPrompts brings back the defaults.
ExplorerPrompts& explorerPrompts();
void resetExplorerPrompts();

// A warning line on standard error ("[W] MMS Explorer: " and the text): the
// format takes the log formatter's conversions (hlib_vsnprintfLogLine), and
// the text of every %s and %c argument (a path, a file name the engineer
// typed) shows its control characters escaped, as in every log line. At
// most 1023 characters. Any thread.
void explorerWarning(const char* format, ...);

// Runs one of the explorer's file actions (a slot): an exception that
// leaves it (memory running out while a file is read or written) ends
// there, is shown to the engineer with the prompts' message under title,
// and the program goes on. Every slot that reads or writes a file runs
// its work through this. False when the action ended by an exception.
bool runFileAction(QWidget* parent, const QString& title, const std::function<void()>& action);

}  // namespace UI
