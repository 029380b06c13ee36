/*
 * Builds the table of functions through which the editor shows dialogs, lists network adapters and
 * opens addresses, and keeps one such table for the whole process. Callers fetch the table and
 * call a member; tests assign their own function to a member and later put the defaults back. The
 * table is shared without a lock.
 */
#include "ZorvanEditorSeams.h"

#include "os_network.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <vector>

namespace ZORVAN {

namespace {

ZorvanEditorSeams zesDefaults()
{
    ZorvanEditorSeams s;
    s.question = [](QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                    int escapeIndex) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        // Kept in the order of the texts, so a button's position here is the index the caller gets
        // back. With three buttons and escapeIndex 2, a click on the second returns 1 and Escape
        // returns 2.
        QVector<QAbstractButton*> made;
        for (int i = 0; i < buttons.size(); ++i) {
            QPushButton* b = box.addButton(buttons.at(i), QMessageBox::ActionRole);
            made.push_back(b);
            if (i == 0) {
                box.setDefaultButton(b);
            }
            if (i == escapeIndex) {
                box.setEscapeButton(b);
            }
        }
        (void)box.exec();
        const int index = made.indexOf(box.clickedButton());
        // indexOf gives -1 when no listed button was clicked, and the caller then sees the escape
        // choice.
        return index >= 0 ? index : escapeIndex;
    };
    s.message = [](QWidget* parent, const QString& title, const QString& text) {
        (void)QMessageBox::critical(parent, title, text, QMessageBox::Ok);
    };
    s.notice = [](QWidget* parent, const QString& title, const QString& text) {
        (void)QMessageBox::information(parent, title, text, QMessageBox::Ok);
    };
    s.openFile = [](QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, start, filter);
    };
    s.saveFile = [](QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, start, filter);
    };
    s.chooseFolder = [](QWidget* parent, const QString& caption, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    };
    s.networkInterfaces = [] {
        QVector<EditorNetworkInterface> out;
        std::vector<OSSUPPORT::NetworkInterface> list;
        // A failed query gives an empty list, which callers cannot tell from a system without
        // suitable adapters.
        if (hlib_failed(os_getNetworkInterfaces(&list))) {
            return out;
        }
        for (const OSSUPPORT::NetworkInterface& i : list) {
            out.push_back({QString::fromStdString(i.name), QString::fromStdString(i.humanReadableName)});
        }
        return out;
    };
    s.openUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
    return s;
}

}  // namespace

ZorvanEditorSeams& ZorvanEditorSeams::instance()
{
    static ZorvanEditorSeams seams = zesDefaults();
    return seams;
}

// Assigns into the existing object, so references obtained from instance() stay valid and see the
// defaults again.
void ZorvanEditorSeams::reset() { instance() = zesDefaults(); }

}  // namespace ZORVAN
