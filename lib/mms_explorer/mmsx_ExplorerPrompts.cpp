#include "mmsx_ExplorerPrompts.h"

#include <QDialog>
#include <QDrag>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>

namespace UI {

namespace {

ExplorerPrompts mmsxDefaultPrompts()
{
    ExplorerPrompts p;
    p.fileName = [](QWidget* parent, const QString& title, const QString& dir, const QString& filter, bool save) {
        return save ? QFileDialog::getSaveFileName(parent, title, dir, filter)
                    : QFileDialog::getOpenFileName(parent, title, dir, filter);
    };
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
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        (void)drag->exec(Qt::MoveAction);
    };
    return p;
}

}  // namespace

ExplorerPrompts& explorerPrompts()
{
    static ExplorerPrompts prompts = mmsxDefaultPrompts();
    return prompts;
}

void resetExplorerPrompts() { explorerPrompts() = mmsxDefaultPrompts(); }

}  // namespace UI
